/*
 * Checks the album-art options and ShowAlbumArt against a fake manager that answers inside the
 * request call, so no test has to wait for a search. The fixture points TMPDIR into a sandbox, and
 * a test calls Register once it wants a manager in the core; before that, making search options or
 * showing a picture held in memory throws. Shown pictures are followed through three traces: the
 * file names the fake was asked for, the paths the sandbox saw opened, and the files left on disk.
 * Each test starts with a new sandbox and no manager.
 */
#include "MusicLibrary/ORVO.AlbumArt.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "Core/ORVO.Core.h"
#include "platform/os/Files.h"
#include "tests/platform/os/XdgTestSupport.h"

namespace {

// A manager that answers at once with what the test gives it.
class TAlbumArtTestManager : public TInterfacedObjectEx, public virtual IORVOAlbumArtManager {
    DECLARE_CLASS(TAlbumArtTestManager, TInterfacedObjectEx)
public:
    // Gives back a request id and never calls the receiver; the tests here reach the manager
    // through RequestAlbumArt.
    TORVOAlbumArtRequest RequestAlbumArtForFileInfo(TKUBCustomFileInfo*, IORVOAlbumArtReceiver*,
                                                    TORVOAlbumArtManagerOptions*) override
    {
        return 1;
    }
    // Records the file name, checks what kind of search is asked for, and calls the receiver
    // before returning. A failed ASSERT_TRUE leaves this void function at once, so options of
    // another class are never dereferenced and the receiver gets no answer.
    void RequestAlbumArt(const UnicodeString& AFileName, TKUBCustomFileInfo*, Integer AFlags,
                         TORVOAlbumArtManagerOptions* AOptions, IORVOAlbumArtReceiver* AReceiver) override
    {
        Requests.push_back(AFileName);
        auto* search = dynamic_cast<TORVOAlbumArtManagerSearchOptions*>(AOptions);
        ASSERT_TRUE(search);
        EXPECT_EQ(AFlags, 0);
        // Showing wants the full-size picture from the tags or the folder next to the track; cache
        // and internet must be off.
        EXPECT_TRUE(search->FindInTags() && search->FindInFolder() && search->OriginalResolution());
        EXPECT_FALSE(search->FindInCache() || search->FindInInternet());
        // Both pointers may be null, and no test sets Image. With nothing found, the picture given
        // to ShowAlbumArt is the one written to disk.
        AReceiver->ReceiveAlbumArt(Image.Get(), Container.Get());
    }
    void CancelRequest(TORVOAlbumArtRequest, IUnknown*) override {}
    TORVOAlbumArtManagerOptions* GetOptions() override { return Options; }

    std::vector<UnicodeString> Requests;
    TComPtr<IORVOImage> Image;
    TComPtr<IORVOImageContainer> Container;
    // Not owned: the test that sets it also frees it, and sets it back to null to play a manager
    // without options.
    TORVOAlbumArtManagerOptions* Options = nullptr;
};

// Bytes that look like a PNG file.
class TAlbumArtTestContainer : public TInterfacedObjectEx, public virtual IORVOImageContainer {
    DECLARE_CLASS(TAlbumArtTestContainer, TInterfacedObjectEx)
public:
    // Only GetData and GetDataSize give an answer, so a caller that tried to decode the container
    // instead of copying its bytes would get E_NOTIMPL.
    HRESULT CreateImage(IORVOImage**) override { return E_NOTIMPL; }
    HRESULT GetInfo(TSize*, Integer*) override { return E_NOTIMPL; }
    void* GetData() override { return FData.data(); }
    Integer GetDataSize() override { return Integer(FData.size()); }
    HRESULT SetDataSize(Integer) override { return E_NOTIMPL; }

private:
    // Eight bytes of PNG signature and four of filler. There is no NUL among them, so building the
    // string from a char pointer keeps all 12.
    std::string FData = "\x89PNG\r\n\x1a\nrest";
};

TComPtr<IORVOImage> AlbumArtTestImage()
{
    // LoadFromBits is told 2 x 2 pixels, so the vector must hold four; keep both in step when
    // changing the size.
    std::vector<TRGBQuad> bits(4, TRGBQuad{10, 20, 30, 255});
    TComPtr<IORVOImage2> image(New<TORVOImageAdapter>());
    image->LoadFromBits(bits.data(), 2, 2);
    return TComPtr<IORVOImage>(image.Get());
}

} // namespace

IMPLEMENT_CLASS(TAlbumArtTestManager, [](TClassBuilder<TAlbumArtTestManager>& c) {
    c.Implements<IORVOAlbumArtManager>();
})
IMPLEMENT_CLASS(TAlbumArtTestContainer, [](TClassBuilder<TAlbumArtTestContainer>& c) {
    c.Implements<IORVOImageContainer>();
})

class AlbumArtTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The temp folder is derived from TMPDIR, so setting it here keeps written pictures inside
        // the sandbox, under Root/home.
        StartUnits({&NUXObjectLinksUnit, &ORVOCoreServicesAdaptersUnit, &ORVOCoreServicesAdaptersImagesUnit});
        Sandbox.Set("TMPDIR", Sandbox.Root + "/home");
    }
    void TearDown() override
    {
        // The manager is unregistered and released while the units still run. A test that never
        // called Register has none, hence the check.
        if (Manager)
            CoreInstance()->UnregisterService(static_cast<IORVOAlbumArtManager*>(Manager.Get()));
        Manager = nullptr;
        StopUnits();
    }
    void Register()
    {
        Manager = TComPtr<TAlbumArtTestManager>(New<TAlbumArtTestManager>());
        // The cast picks the interface pointer that is registered; TearDown uses the same cast so
        // that it unregisters the same pointer.
        CoreInstance()->RegisterService(static_cast<IORVOAlbumArtManager*>(Manager.Get()));
    }

    TXdgSandbox Sandbox;
    TComPtr<TAlbumArtTestManager> Manager;
};

TEST_F(AlbumArtTest, OptionsDefaultsSettersAndSettings)
{
    TORVOAlbumArtManagerOptions* options = New<TORVOAlbumArtManagerOptions>();
    EXPECT_TRUE(options->Caching());
    EXPECT_EQ(options->CachingMaxAge(), 30);
    EXPECT_EQ(options->FindInFolderExts(), u"*.bmp;*.png;*.jpeg;*.jpg;*.gif;");
    EXPECT_EQ(options->FindInFolderMasks(), u"*%filename%*;*folder*;*front*;*cover*;Cover\\*folder*;Cover\\*front*;"
                                            u"Cover\\*cover*;Scans\\*folder*;Scans\\*front*;Scans\\*cover*;*;");
    EXPECT_FALSE(options->FindInInternet());
    EXPECT_EQ(options->FindInInternetMaxFileSize(), 524288);
    EXPECT_TRUE(options->FindInTags());

    TNUXIniFile ini;
    options->ConfigSave(&ini);
    EXPECT_FALSE(ini.ExistsSection(SAlbumArtManagerSection)); // defaults write nothing

    // Line breaks, as a memo control yields them, turn into semicolons, and no semicolon is added
    // at the end.
    options->SetFindInFolderMasks(u"*cover*\r\n*front*\r\n*");
    EXPECT_EQ(options->FindInFolderMasks(), u"*cover*;*front*;*");
    // A negative size is clamped to 0 instead of being stored.
    options->SetFindInInternetMaxFileSize(-1);
    EXPECT_EQ(options->FindInInternetMaxFileSize(), 0);
    options->SetCaching(false);
    options->ConfigSave(&ini);
    // The second object starts from the defaults, so the changed masks, size and caching flag can
    // only have come through the ini.
    TORVOAlbumArtManagerOptions* loaded = New<TORVOAlbumArtManagerOptions>();
    loaded->ConfigLoad(&ini);
    EXPECT_EQ(loaded->FindInFolderMasks(), u"*cover*;*front*;*");
    EXPECT_EQ(loaded->FindInInternetMaxFileSize(), 0);
    EXPECT_FALSE(loaded->Caching());
    loaded->Assign(nullptr); // nothing
    EXPECT_FALSE(loaded->Caching());
    Free(loaded);
    Free(options);
}

TEST_F(AlbumArtTest, SearchOptionsStartFromTheManagersOwn)
{
    // No manager is registered yet, and the constructor needs one to start from.
    EXPECT_THROW(New<TORVOAlbumArtManagerSearchOptions>(), Exception);
    Register();
    TORVOAlbumArtManagerOptions* global = New<TORVOAlbumArtManagerOptions>();
    // Both values differ from the defaults (caching on, 30 days), so finding them in the search
    // options proves that they were copied.
    global->SetCaching(false);
    global->SetCachingMaxAge(7);
    Manager->Options = global;
    TORVOAlbumArtManagerSearchOptions* search = New<TORVOAlbumArtManagerSearchOptions>();
    EXPECT_EQ(search->CachingMaxAge(), 7);
    EXPECT_FALSE(search->FindInCache()); // follows Caching
    EXPECT_FALSE(search->OriginalResolution());
    // Reset switches off all four places to search, so a caller can then turn on just those it
    // wants.
    search->Reset();
    EXPECT_FALSE(search->FindInFolder() || search->FindInInternet() || search->FindInTags() || search->FindInCache());

    TORVOAlbumArtManagerSearchOptions* copy = New<TORVOAlbumArtManagerSearchOptions>();
    // OriginalResolution belongs to the search options alone; Assign has to carry it over besides
    // the inherited settings.
    search->SetOriginalResolution(true);
    copy->Assign(search);
    EXPECT_TRUE(copy->OriginalResolution());
    Manager->Options = nullptr; // the manager has none: the defaults stay
    TORVOAlbumArtManagerSearchOptions* plain = New<TORVOAlbumArtManagerSearchOptions>();
    EXPECT_EQ(plain->CachingMaxAge(), 30);
    EXPECT_TRUE(plain->FindInCache());
    // Manager->Options was set to null above, so freeing global leaves no dangling pointer in the
    // manager.
    for (TObject* o : std::initializer_list<TObject*>{plain, copy, search, global})
        Free(o);
}

TEST_F(AlbumArtTest, ShowingOpensThePictureFileOrWhatTheManagerFinds)
{
    TKUBFileInfo track;
    track.SetFileName(u"/music/Album/Song.mp3");
    TComPtr<IORVOImage> image = AlbumArtTestImage();
    // Both calls come before Register: the null picture must return without needing a manager,
    // while a real one must throw.
    ShowAlbumArt(&track, nullptr); // no picture: nothing
    EXPECT_THROW(ShowAlbumArt(&track, image.Get()), Exception); // no manager

    Register();
    // An image without a container is written as PNG and opened.
    ShowAlbumArt(&track, image.Get());
    // The folder carries the effective user id, so users who share a temp directory get separate
    // folders.
    const std::string folder = Sandbox.Root + "/home/orvo-albumart-" + std::to_string(geteuid());
    EXPECT_EQ(StringToUtf8(TAlbumArtReceiveHelper::TempFolder()), folder + "/");
    // Exactly owner read, write and search: group and others get nothing.
    EXPECT_EQ(std::filesystem::status(folder).permissions(), std::filesystem::perms::owner_all);
    const std::string png = folder + "/Song.png";
    EXPECT_EQ(Sandbox.WaitForOpened(), std::vector<std::string>{png});
    EXPECT_EQ(Manager->Requests, std::vector<UnicodeString>{u"/music/Album/Song.mp3"});
    std::ifstream in(png, std::ios::binary);
    // Four bytes are enough to tell the PNG signature; the string is sized first because read
    // fills it in place.
    std::string head(4, '\0');
    in.read(head.data(), 4);
    EXPECT_EQ(head, "\x89PNG");

    // A container of a known format goes to disk as it is.
    Manager->Container = TComPtr<IORVOImageContainer>(New<TAlbumArtTestContainer>());
    track.SetFileName(u"/music/.mp3"); // no base name: a GUID names the file
    ShowAlbumArt(&track, image.Get());
    // The GUID can't be foreseen, so only the shape is checked: an absolute path in the folder,
    // named "{...}.png". The extension comes from the container's bytes.
    const std::vector<std::string> opened = Sandbox.WaitForOpened();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].front(), '/');
    EXPECT_NE(opened[0].find(folder + "/{"), std::string::npos);
    EXPECT_TRUE(opened[0].ends_with("}.png"));

    // A picture that is a file on disk opens without a search.
    TComPtr<IORVOImage2> fromFile(New<TORVOImageAdapter>());
    // Reuses Song.png written by the first step, which gives the image a file name of its own.
    ASSERT_EQ(fromFile->LoadFromFile(ORVOString(Utf8ToString(png)).Get()), S_OK);
    ShowAlbumArt(u"/music/Album/Other.mp3", static_cast<IORVOImage*>(fromFile.Get()));
    EXPECT_EQ(Sandbox.WaitForOpened(), std::vector<std::string>{png});
    // Still the two requests of the earlier steps: the third picture was opened from its own path.
    EXPECT_EQ(Manager->Requests.size(), 2u);

    // The folder and the extension are dropped, then "?" and "*" each become "_": "a?b*" gives
    // "a_b_".
    EXPECT_EQ(TAlbumArtReceiveHelper::TempBaseName(u"/x/a?b*.flac"), u"a_b_");
}

TEST_F(AlbumArtTest, PicturesAreWrittenOnlyIntoAPrivateFolderAndNeverThroughALink)
{
    Register();
    TKUBFileInfo track;
    track.SetFileName(u"/music/Album/Song.mp3");
    TComPtr<IORVOImage> image = AlbumArtTestImage();
    const std::string folder = Sandbox.Root + "/home/orvo-albumart-" + std::to_string(geteuid());
    const std::string victim = Sandbox.Root + "/victim.txt";
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // anything reads it.
    std::ofstream(victim) << "keep";
    // Reads the file afresh at each call, so every check sees its current content.
    auto victimText = [&] {
        std::ifstream in(victim);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };

    // A link planted in the folder under the picture's name is replaced, not followed.
    std::filesystem::create_directories(folder);
    // create_directories leaves the mode to the umask. Owner-only is set outright so that the
    // folder is accepted and only the link is under test.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    std::filesystem::create_symlink(victim, folder + "/Song.png");
    ShowAlbumArt(&track, image.Get());
    EXPECT_EQ(Sandbox.WaitForOpened(), std::vector<std::string>{folder + "/Song.png"});
    EXPECT_EQ(victimText(), "keep");
    EXPECT_FALSE(std::filesystem::is_symlink(folder + "/Song.png"));

    // A folder others may write into, or a link in its place, is refused.
    std::filesystem::permissions(folder, std::filesystem::perms::all);
    EXPECT_THROW(ShowAlbumArt(&track, image.Get()), EInOutError);
    // Removes the folder with its open permissions, so that the link can take its name.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(Sandbox.Root + "/elsewhere");
    std::filesystem::create_directory_symlink(Sandbox.Root + "/elsewhere", folder);
    EXPECT_THROW(ShowAlbumArt(&track, image.Get()), EInOutError);
    // The refusal has to come before any write: nothing may have gone through the link into the
    // other folder.
    EXPECT_TRUE(std::filesystem::is_empty(Sandbox.Root + "/elsewhere"));
    EXPECT_EQ(victimText(), "keep");
}
