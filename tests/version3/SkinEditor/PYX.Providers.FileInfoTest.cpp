// The file-information providers through their pins, over the real file
// manager and formatter, with an album-art manager that answers at once.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/os/Files.h"
#include "tests/platform/os/XdgTestSupport.h"
#include "version3/Bridge/Bridge.FileManager.h"
#include "version3/NUX/NUX.Threading.Tasks.h"
#include "version3/Services/Core/ORVO.Core.Adapters.h"
#include "version3/Services/Files/KUB.FileInfo.Formatter.h"
#include "version3/Services/Files/ORVO.FileInfo.Formatter.h"
#include "version3/Services/Files/ORVO.FileManager.h"
#include "version3/Services/Tags/ORVO.TagLibraryService.h"
#include "version3/Services/Tags/QEM.Core.h"
#include "version3/SkinEditor/PYX.Providers.FileInfo.h"
#include "version3/SkinEngine/PYX.Controls.RunningLine.h"

#include "ORVOSE.PreviewTestSupport.h"

namespace v3 {

namespace {

// The eight bytes of the PNG signature and then plain text that is no picture. The test that opens
// the cover expects a .png name and exactly these bytes in the file.
const std::string PngBytes = std::string("\x89PNG\r\n\x1a\n", 8) + "cover";

// Encoded bytes as the manager hands them out.
class TFakeContainer : public TNUXInterfacedObject, public virtual IORVOImageContainer {
    DECLARE_CLASS(TFakeContainer, TNUXInterfacedObject)
public:
    explicit TFakeContainer(const std::string& ABytes) : Bytes(ABytes) {}
    // Always fails, as GetInfo does, so the encoded cover can only be had as raw bytes. GetData
    // points into Bytes and holds only as long as the container lives.
    HRESULT CreateImage(IORVOImage** AImage) override
    {
        *AImage = nullptr;
        return E_FAIL;
    }
    HRESULT GetInfo(TSize*, Integer*) override { return E_FAIL; }
    void* GetData() override { return Bytes.data(); }
    Integer GetDataSize() override { return Integer(Bytes.size()); }
    HRESULT SetDataSize(Integer) override { return E_FAIL; }
    std::string Bytes;
};
IMPLEMENT_CLASS(TFakeContainer, [](TClassBuilder<TFakeContainer>& c) { c.Implements<IORVOImageContainer>(); })

// Flags 15 answer a cover image (while Cover holds), flags 82 the encoded
// cover; every request is numbered and kept.
class TFakeAlbumArtManager : public TNUXInterfacedObject, public virtual IORVOAlbumArtManager {
    DECLARE_CLASS(TFakeAlbumArtManager, TNUXInterfacedObject)
public:
    // Answers inside the call, before the caller has the request's number. The number is the count
    // of requests so far, so the first is 1 and none is 0.
    TORVOAlbumArtRequest RequestAlbumArt(TKUBCustomFileInfo*, IORVOAlbumArtReceiver* AReceiver, Byte AFlags) override
    {
        Requests.push_back(AFlags);
        // The container or image is a temporary that lives until the call ends, so the receiver
        // has to take its own reference to keep it. With Cover off, the answer still comes but
        // carries no image.
        if (Answer && AFlags == 82)
            AReceiver->ReceiveAlbumArt(nullptr, TComPtr<IORVOImageContainer>(New<TFakeContainer>(Encoded)).Get());
        else if (Answer)
            AReceiver->ReceiveAlbumArt(Cover ? TComPtr<IORVOImage>(New<TORVOImageAdapter>()).Get() : nullptr, nullptr);
        return TORVOAlbumArtRequest(Requests.size());
    }
    void CancelRequest(TORVOAlbumArtRequest ARequest) override { Cancelled.push_back(ARequest); }

    // When false, requests are numbered and kept but stay pending, which is what makes a
    // cancellation visible.
    bool Answer = true;
    bool Cover = true;
    std::string Encoded = PngBytes;
    std::vector<Byte> Requests;
    std::vector<TORVOAlbumArtRequest> Cancelled;
};
IMPLEMENT_CLASS(TFakeAlbumArtManager, [](TClassBuilder<TFakeAlbumArtManager>& c) {
    c.Implements<IORVOAlbumArtManager>();
})

// Every file has the same mark, set by the library itself; stored marks are
// kept.
class TTestMarks : public TNUXInterfacedObject, public virtual IORVOFileStatisticsLibrary {
    DECLARE_CLASS(TTestMarks, TNUXInterfacedObject)
public:
    // The file name is ignored. AIsSetByUser is false, so a provider can tell this mark from one
    // the user gave.
    bool FileGetMark(const UnicodeString&, Single& AMark, bool& AIsSetByUser) override
    {
        AMark = Mark;
        AIsSetByUser = false;
        return true;
    }
    bool FileGetStats(const UnicodeString&, TORVOFileStatistics&) override { return false; }
    // Only records the call. Mark does not change, so a later read still gives the value the test
    // has set.
    void FileSetMark(const UnicodeString& AFileName, Single AMark) override { Stored.emplace_back(AFileName, AMark); }
    Single Mark = 4.5f;
    std::vector<std::pair<UnicodeString, Single>> Stored;
};
IMPLEMENT_CLASS(TTestMarks, [](TClassBuilder<TTestMarks>& c) { c.Implements<IORVOFileStatisticsLibrary>(); })

class PYXProvidersFileInfoTest : public PreviewCoreTest {
protected:
    void SetUp() override
    {
        // Points temporary files into the sandbox before anything starts, so the cover that a test
        // saves lands there.
        Sandbox.Set("TMPDIR", Sandbox.Root);
        PreviewCoreTest::SetUp();
        StartUnits({&NUXThreadingTasksUnit, &ORVOCoreAdaptersUnit, &ORVOCoreAdaptersImagesUnit, &QEMCoreUnit,
                    &ORVOTagLibraryServiceUnit, &ORVOFileManagerBridgeUnit, &ORVOFileManagerUnit,
                    &ORVOFileInfoFormatterUnit, &PYXRunningLineUnit, &PYXProvidersFileInfoUnit});
        Manager = New<TFakeAlbumArtManager>();
        CoreRegisterService(static_cast<IORVOAlbumArtManager*>(Manager.Get()));
        Library = New<TTestMarks>();
        // Needs the file manager's unit, started above. The provider's marks come from this
        // library.
        FileManagerInstance()->SetStatisticsLibrary(Library.Get());
        // Borrowed: TearDown does not free it, unlike the quick-info provider, which its test
        // creates and frees itself.
        Provider = PlayingFileInfo();
    }
    void TearDown() override
    {
        // Taken out while the core still runs; the base TearDown comes after it.
        CoreUnregisterService(static_cast<IORVOAlbumArtManager*>(Manager.Get()));
        PreviewCoreTest::TearDown();
    }
    template <Interface I>
    TComPtr<I> Service(TPYXProviderFileInfo* AProvider, const UnicodeString& APin)
    {
        void* service = nullptr;
        TComPtr<I> result;
        if (AProvider->GetService(APin, I::IID, &service))
            result.Attach(static_cast<I*>(service));
        return result;
    }
    // Without a provider argument this and the next two helpers ask the playing file's provider;
    // the quick-info test passes its own.
    Integer IntegerOf(const UnicodeString& APin, TPYXProviderFileInfo* AProvider = nullptr)
    {
        return Service<IPYXBindingServiceDataInteger>(AProvider ? AProvider : Provider, APin)->DataGetAsInteger();
    }
    UnicodeString TextOf(const UnicodeString& APin, TPYXProviderFileInfo* AProvider = nullptr)
    {
        UnicodeString text;
        Service<IPYXBindingServiceDataText>(AProvider ? AProvider : Provider, APin)->DataGetAsText(text);
        return text;
    }
    bool CoverAccessible(TPYXProviderFileInfo* AProvider = nullptr)
    {
        return Service<IPYXBindingServiceActionAccessibility>(AProvider ? AProvider : Provider, u"CoverArt")
            ->IsAccessible();
    }
    // The preview record dies when this returns, yet the tests read the pins afterwards, so the
    // provider has to keep its own copy.
    void LoadDemo(const UnicodeString& AFileName = u"/music/DemoTrack.mp3", const UnicodeString& ATitle = u"Title")
    {
        TKUBFileInfoPreview demo;
        demo.SetFileName(AFileName);
        demo.SetTitle(ATitle);
        Provider->LoadFileInfoFromTag(&demo);
    }

    TXdgSandbox Sandbox;
    TComPtr<TFakeAlbumArtManager> Manager;
    TComPtr<TTestMarks> Library;
    TPYXProviderPlayingFileInfo* Provider = nullptr;
};

} // namespace

TEST_F(PYXProvidersFileInfoTest, WithoutAFileEveryPinIsEmpty)
{
    // Starts as "x" so that a call which leaves the text untouched would fail the test.
    UnicodeString text = u"x";
    Provider->DataGetAsTextEx(u"%T", text);
    EXPECT_EQ(text, u"");
    EXPECT_FALSE(Service<IPYXBindingServiceDataBoolean>(Provider, u"MarkAvailable")->DataGetAsBoolean());
    EXPECT_FALSE(CoverAccessible());
    EXPECT_EQ(IntegerOf(u"Mark"), 0);
    EXPECT_EQ(IntegerOf(u"Bitrate"), 0);
}

TEST_F(PYXProvidersFileInfoTest, TheDemoTrackShowsItsTextsAndCover)
{
    LoadDemo();
    EXPECT_EQ(TextOf(u"Duration"), u"00:05:20");
    // The same length in seconds: 5 * 60 + 20 = 320.
    EXPECT_EQ(IntegerOf(u"Duration"), 320);
    // The text is padded to three digits, while the number below is plain 44.
    EXPECT_EQ(TextOf(u"SampleRate"), u"044");
    EXPECT_EQ(IntegerOf(u"SampleRate"), 44);
    EXPECT_EQ(IntegerOf(u"Source"), 0);
    EXPECT_TRUE(Service<IPYXBindingServiceDataBoolean>(Provider, u"MarkAvailable")->DataGetAsBoolean());
    EXPECT_TRUE(CoverAccessible());
    // Loading asks once, for the image only. The encoded cover, flags 82, is not asked for until
    // the cover is opened.
    EXPECT_EQ(Manager->Requests, std::vector<Byte>{15});
    UnicodeString text;
    Provider->DataGetAsTextEx(u"%T", text);
    EXPECT_EQ(text, u"Title");
    // A local file and an address use different templates for the running line; the stream below
    // gets the [URL] one.
    EXPECT_EQ(RunningLineController()->Text(), Provider->FormatFileInfo(u".:: %L :: %R - %T :: %E :: %H, %B, %S ::."));
    EXPECT_FALSE(RunningLineController()->Text().empty());
    EXPECT_EQ(EventsOf(8212).size(), 2u); // the record, then its cover

    // The player's news of new tags: no event of its own, the option passed.
    TKUBFileInfoPreview tags;
    tags.SetFileName(u"http://radio.example/stream");
    CoreSendMessage(Provider->UpdateTagsMessage(), 0, &tags);
    EXPECT_EQ(EventsOf(8212).size(), 2u);
    EXPECT_EQ(RunningLineController()->Text(), Provider->FormatFileInfo(u"[URL] %IF(%R,%R - %T,%T) <%H, %C, %B>"));

    // The cover switched off: the next load has none.
    Manager->Cover = false;
    LoadDemo();
    EXPECT_FALSE(CoverAccessible());
    EXPECT_EQ(Manager->Cancelled, std::vector<TORVOAlbumArtRequest>{}); // answered requests are not pending
}

TEST_F(PYXProvidersFileInfoTest, ATitleComesFromTheFileOrTheAddressWhenMissing)
{
    LoadDemo(u"/music/Some Song.mp3", u"");
    // The file's name without its folder and extension; for an address, below, the whole address
    // is the title.
    EXPECT_EQ(Provider->FileInfo()->Title(), u"Some Song");
    LoadDemo(u"http://radio.example/stream", u"");
    EXPECT_EQ(Provider->FileInfo()->Title(), u"http://radio.example/stream");
    // Source is 2 for an address and 0 for the local demo track.
    EXPECT_EQ(IntegerOf(u"Source"), 2);
    // The library would give a mark for any name, so it is the provider that offers none for a
    // stream.
    EXPECT_FALSE(Service<IPYXBindingServiceDataBoolean>(Provider, u"MarkAvailable")->DataGetAsBoolean());
}

TEST_F(PYXProvidersFileInfoTest, AnUnansweredRequestIsCancelledByTheNextLoad)
{
    Manager->Answer = false;
    LoadDemo();
    // The first load leaves request 1 pending. The second cancels it and makes request 2, which
    // stays unanswered, so there is no cover yet.
    LoadDemo();
    EXPECT_EQ(Manager->Cancelled, std::vector<TORVOAlbumArtRequest>{1});
    EXPECT_FALSE(CoverAccessible());
}

TEST_F(PYXProvidersFileInfoTest, TheMarkRoundsHalvesToEvenWithinZeroToFive)
{
    LoadDemo();
    struct Case {
        Single Mark;
        Integer Expected;
    };
    // 4.5 lies between 4 and 5 and goes to the even 4, where rounding halves up would give 5; 3.5
    // goes up to 4 by the same rule. 6 and -1 are held to the ends, 5 and 0.
    for (const Case& c : {Case{4.5f, 4}, Case{3.5f, 4}, Case{6, 5}, Case{-1, 0}, Case{2.4f, 2}}) {
        SCOPED_TRACE(c.Mark);
        Library->Mark = c.Mark;
        CoreSendMessage(8206, 0, nullptr); // marks reset: read again
        EXPECT_EQ(IntegerOf(u"Mark"), c.Expected);
    }
    // Starts as true, so that the false below proves the call has written it.
    bool userSet = true;
    Library->Mark = 4.5f;
    CoreSendMessage(8206, 0, nullptr);
    // The rating service passes the mark on unrounded, while the integer pin gives 4 for the same
    // 4.5.
    EXPECT_EQ(Service<IPYXBindingServiceRating>(Provider, u"Mark")->RatingGet(userSet), 4.5f);
    EXPECT_FALSE(userSet); // the library's own

    // The library's own mark is stored even when the user gives the same.
    Service<IPYXBindingServiceRating>(Provider, u"Mark")->RatingSet(4.5f);
    ASSERT_EQ(Library->Stored.size(), 1u);
    EXPECT_EQ(Library->Stored[0].second, 4.5f);
}

TEST_F(PYXProvidersFileInfoTest, AMarkChangeOfAnotherFileLeavesTheMark)
{
    LoadDemo();
    // Set after the load and without any message, yet the pin gives 2 and not the 4 that the
    // default 4.5 would round to. The mark is thus read when first asked for, not when the file is
    // loaded.
    Library->Mark = 2;
    EXPECT_EQ(IntegerOf(u"Mark"), 2);
    Library->Mark = 5;
    UnicodeString other = u"/music/Other.mp3";
    CoreSendMessage(8204, 0, other.data());
    // The library already says 5, but the mark read before is kept until a message for this file
    // arrives.
    EXPECT_EQ(IntegerOf(u"Mark"), 2);
    // The same path in other letter case still counts as the playing file, so the mark is read
    // again.
    UnicodeString same = u"/MUSIC/demotrack.mp3";
    CoreSendMessage(8204, 0, same.data());
    EXPECT_EQ(IntegerOf(u"Mark"), 5);
}

TEST_F(PYXProvidersFileInfoTest, TheQuickInfoFollowsThePlayingFileAndNamesItsFile)
{
    // Created before any file is loaded: copying the file is not offered yet, but closing is.
    auto* quick = New<TORVOSEQuickFileInfoProvider>(nullptr);
    EXPECT_FALSE(Service<IPYXBindingServiceActionAccessibility>(quick, u"ActionCopyFile")->IsAccessible());
    EXPECT_TRUE(Service<IPYXBindingServiceActionAccessibility>(quick, u"ActionClose")->IsAccessible());
    LoadDemo(u"/music/a.mp3");
    EXPECT_EQ(TextOf(u"FileName", quick), u"a.mp3");
    EXPECT_EQ(Service<IPYXBindingServiceHint>(quick, u"FileName")->GetHint(), u"/music/a.mp3");
    EXPECT_EQ(Service<IPYXBindingServiceHint>(quick, u"ActionEditInfo")->GetHint(), u"ActionEditInfo");
    EXPECT_TRUE(Service<IPYXBindingServiceActionAccessibility>(quick, u"ActionCopyInfo")->IsAccessible());
    EXPECT_TRUE(CoverAccessible(quick)); // the playing file's cover, not asked again
    // Still only the request made by the playing file's provider.
    EXPECT_EQ(Manager->Requests.size(), 1u);
    LoadDemo(u"http://radio.example/stream");
    // An address names no file on disk that could be copied.
    EXPECT_FALSE(Service<IPYXBindingServiceActionAccessibility>(quick, u"ActionCopyFile")->IsAccessible());
    Free(quick);
}

TEST_F(PYXProvidersFileInfoTest, TheCoverOpensFromAPrivateFileThatNoPlantedLinkRedirects)
{
    // The colon and the question mark are there for the saved name, which has "_" in their place.
    // It is built from the file's name, not from the title, which is "Title" here.
    LoadDemo(u"/music/Cover: Song?.mp3");
    // The folder has to exist already when this returns, since the symlink below is put straight
    // into it.
    const UnicodeString folder = GetPrivateTempPath(u"orvo3se-cover");
    const std::string cover = StringToUtf8(folder + u"Cover_ Song_.png");
    // Something planted at the name beforehand is replaced, not written through.
    const std::string victim = Sandbox.Root + "/victim";
    std::ofstream(victim) << "keep";
    ASSERT_EQ(symlink(victim.c_str(), cover.c_str()), 0);

    Service<IPYXBindingServiceAction>(Provider, u"CoverArt")->Execute();
    EXPECT_EQ(Manager->Requests.back(), 82);
    // Exactly one file is opened, the saved cover under its expected path.
    EXPECT_EQ(Sandbox.WaitForOpened(), std::vector<std::string>{cover});
    struct stat info;
    // lstat looks at the entry itself. stat would follow a link and describe the victim, so a link
    // left in place would pass as a regular file.
    ASSERT_EQ(lstat(cover.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    // The mask drops the file type bits. 0600 lets only the owner read and write, and 0700 below
    // keeps other users out of the folder.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::ifstream written(cover, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), PngBytes);
    std::ifstream kept(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep");
    ASSERT_EQ(lstat(StringToUtf8(folder).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(PYXProvidersFileInfoTest, WithoutAnAlbumArtManagerLoadingSaysSo)
{
    CoreUnregisterService(static_cast<IORVOAlbumArtManager*>(Manager.Get()));
    TKUBFileInfoPreview demo;
    try {
        Provider->LoadFileInfoFromTag(&demo);
        // Reached only when loading did not throw; without it a missing error would pass
        // unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"IORVOAlbumArtManager is not registered");
    }
    // Registered again because TearDown unregisters the manager in every test.
    CoreRegisterService(static_cast<IORVOAlbumArtManager*>(Manager.Get()));
}

} // namespace v3
