/*
 * Drives a file-info provider through its pins and bound services, with fakes standing behind it
 * for the cover search and the music library. The fixture registers both fakes before it creates
 * the provider, and each test then loads a track and reads back figures, texts, mark, cover or
 * lyrics. Covers and lyrics can arrive after the load has returned, so the tests hold back
 * answers, wait for tasks or pump the main thread to fix the order of events. A listening client
 * counts the notices sent for each pin.
 */
#include "SkinEngine/Providers/PYX.Providers.FileInfo.h"

#include <filesystem>
#include <fstream>
#include <thread>

#include "Core/ORVO.Core.Services.Adapters.Classes.h"
#include "NUX/Base/NUX.Threading.Pool.h"
#include "platform/win/Windows.h"
#include "tests/SkinEngine/Providers/PYX.ProvidersTestSupport.h"
#include "tests/support/TestErrors.h"

namespace {

// Keeps each request's receiver for the test to answer; answers at once
// with Immediate set.
class TFileInfoTestAlbumArt : public TInterfacedObjectEx, public virtual IORVOAlbumArtManager {
    DECLARE_CLASS(TFileInfoTestAlbumArt, TInterfacedObjectEx)
public:
    TORVOAlbumArtRequest RequestAlbumArtForFileInfo(TKUBCustomFileInfo* AFileInfo, IORVOAlbumArtReceiver* AReceiver,
                                                    TORVOAlbumArtManagerOptions*) override
    {
        // Recorded on both paths, so a test can tell from the size of Asked whether a load
        // searched at all.
        Asked.push_back(AFileInfo->FileName());
        if (Immediate) {
            // The receiver is called before this method returns, so the caller has its picture
            // before it sees the request number. The 0 returned next stands for nothing pending.
            AReceiver->ReceiveAlbumArt(Immediate.Get(), nullptr);
            return 0;
        }
        Receivers.push_back(TComPtr<IORVOAlbumArtReceiver>(AReceiver));
        // The number is the count after the push, so it is never 0 and request n has its receiver
        // at index n - 1: the first request is 1 and is answered through Receivers[0].
        return TORVOAlbumArtRequest(Receivers.size());
    }
    void RequestAlbumArt(const UnicodeString&, TKUBCustomFileInfo*, Integer, TORVOAlbumArtManagerOptions*,
                         IORVOAlbumArtReceiver*) override
    {
    }
    // Only noted: the receiver stays in Receivers, which lets a test deliver an answer after the
    // cancellation.
    void CancelRequest(TORVOAlbumArtRequest ARequest, IUnknown*) override { Cancelled.push_back(ARequest); }
    TORVOAlbumArtManagerOptions* GetOptions() override { return nullptr; }

    std::vector<UnicodeString> Asked;
    std::vector<TComPtr<IORVOAlbumArtReceiver>> Receivers;
    std::vector<TORVOAlbumArtRequest> Cancelled;
    TComPtr<IORVOImage> Immediate;
};

// Marks by file name; counts the reads.
class TFileInfoTestLibrary : public TComObject<IORVOMusicLibrary> {
public:
    bool FileGetInfo(const UnicodeString&, TKUBCustomFileInfo*) override { return false; }
    bool FileGetMark(const UnicodeString& AFileName, TORVOFileMark& AMark) override
    {
        // Counted before the lookup, so a file without a mark counts as a read too.
        ++Reads;
        auto it = Marks.find(AFileName);
        if (it == Marks.end())
            return false;
        AMark.Value = it->second;
        AMark.ValueIsAutoSet = AutoSet;
        return true;
    }
    bool FileGetStats(const UnicodeString&, TORVOFileStatistics&) override { return false; }
    // Kept apart from Marks, so a written rating does not come back through FileGetMark.
    void FileSetMark(const UnicodeString& AFileName, Single AValue) override { Written[AFileName] = AValue; }
    void FileUpdate(TKUBCustomFileInfo*) override {}

    std::map<UnicodeString, Single> Marks, Written;
    bool AutoSet = false;
    int Reads = 0;
};

// One colour throughout, since the tests tell pictures apart by their size alone.
TComPtr<IORVOImage> FileInfoTestImage(Integer AWidth, Integer AHeight)
{
    std::vector<TRGBQuad> bits(size_t(AWidth * AHeight), TRGBQuad{10, 20, 30, 255});
    TComPtr<IORVOImage2> image(New<TORVOImageAdapter>());
    image->LoadFromBits(bits.data(), AWidth, AHeight);
    return TComPtr<IORVOImage>(image.Get());
}

} // namespace

IMPLEMENT_CLASS(TFileInfoTestAlbumArt, [](TClassBuilder<TFileInfoTestAlbumArt>& c) {
    c.Implements<IORVOAlbumArtManager>();
})

class PYXFileInfoTest : public PYXProvidersTest {
protected:
    void SetUp() override
    {
        PYXProvidersTest::SetUp();
        // The services and the file manager used below belong to these units, so they start first.
        StartUnits({&NUXUtilsCommonUnit, &NUXThreadingUnit, &NUXThreadingPoolUnit, &ORVOCoreServicesAdaptersUnit,
                    &ORVOCoreServicesAdaptersClassesUnit, &ORVOCoreServicesAdaptersImagesUnit, &KUBSubTitlesUnit,
                    &ORVOFileManagerServicesAdaptersUnit, &ORVOFileManagerUnit, &ORVOLyricsServiceUnit});
        AlbumArt = TComPtr<TFileInfoTestAlbumArt>(New<TFileInfoTestAlbumArt>());
        // TearDown makes the same cast, so the core is given the same interface pointer to remove.
        CoreInstance()->RegisterService(static_cast<IORVOAlbumArtManager*>(AlbumArt.Get()));
        Library = MakeCom<TFileInfoTestLibrary>();
        FileManagerInstance()->SetMusicLibrary(Library.Get());
        Provider = New<TPYXProviderFileInfo>(nullptr);
        Provider->ListenerAdd(&Client);
    }
    void TearDown() override
    {
        // The client is a fixture member and the provider a raw pointer owned here: detach first,
        // then free, and only then take away the library and the manager that the provider works
        // with.
        Provider->ListenerRemove(&Client);
        Free(Provider);
        FileManagerInstance()->SetMusicLibrary(nullptr);
        CoreInstance()->UnregisterService(static_cast<IORVOAlbumArtManager*>(AlbumArt.Get()));
        AlbumArt = nullptr;
        Library = nullptr;
        PYXProvidersTest::TearDown();
    }

    std::unique_ptr<TKUBFileInfo> Track(const UnicodeString& AFileName)
    {
        auto info = std::make_unique<TKUBFileInfo>();
        info->SetFileName(AFileName);
        return info;
    }
    // Runs the main thread's queued calls at least once, until the condition
    // holds (5 s at most).
    template <class F>
    static bool PumpUntil(F&& ACondition)
    {
        for (int i = 0; i < 500; ++i) {
            // Queued calls run first, then window messages, and the condition is tested last. A
            // condition that is true from the start therefore still gets one full pass.
            TNUXMainThread::CheckSynchronize();
            MSG msg;
            while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
                DispatchMessage(&msg);
            if (ACondition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    TComPtr<TFileInfoTestAlbumArt> AlbumArt;
    TComPtr<TFileInfoTestLibrary> Library;
    TPYXProviderFileInfo* Provider = nullptr;
    TProviderTestClient Client;
    TTestFolder Folder{"orvo-fileinfo"};
};

// Sample rates are shown in whole kHz, padded to three digits: 8000 gives 8 and "008". Durations
// come in milliseconds and are cut, not rounded, to seconds: 59999 gives 59. The bit rate passes
// through unchanged.
TEST_F(PYXFileInfoTest, StreamFiguresAndTheirTexts)
{
    struct {
        Cardinal SampleRate, Duration;
        Integer Rate;
        const char16_t* RateText;
        Integer Seconds;
        const char16_t* DurationText;
    } cases[] = {
        {44100, 320000, 44, u"044", 320, u"00:05:20"},
        {8000, 59999, 8, u"008", 59, u"00:00:59"},
        {192000, 3600000, 192, u"192", 3600, u"01:00:00"},
    };
    for (const auto& c : cases) {
        auto info = Track(Folder.Path("a.flac"));
        info->StreamInfo.SampleRate = c.SampleRate;
        info->StreamInfo.Duration = c.Duration;
        info->StreamInfo.BitRate = 320;
        Provider->LoadFileInfoFromTag(info.get());
        EXPECT_EQ(PinInteger(Provider, u"SampleRate"), c.Rate);
        EXPECT_EQ(PinText(Provider, u"SampleRate"), c.RateText);
        EXPECT_EQ(PinInteger(Provider, u"Duration"), c.Seconds);
        EXPECT_EQ(PinText(Provider, u"Duration"), c.DurationText);
        EXPECT_EQ(PinInteger(Provider, u"Bitrate"), 320);
        EXPECT_EQ(PinInteger(Provider, u"Source"), 0);
    }
    auto radio = Track(u"http://radio.example/stream");
    Provider->LoadFileInfoFromTag(radio.get());
    EXPECT_EQ(PinInteger(Provider, u"Source"), 2);
    EXPECT_EQ(Provider->FileInfo()->Title(), u"http://radio.example/stream"); // a URL keeps its name
    EXPECT_EQ(PinText(Provider, u"FileInfo", u"%Title"), u"http://radio.example/stream");

    // With no title in the tag, the file name stands in without its folder and extension.
    auto untitled = Track(Folder.Path("My Song.mp3"));
    Provider->LoadFileInfoFromTag(untitled.get());
    EXPECT_EQ(Provider->FileInfo()->Title(), u"My Song");
    EXPECT_EQ(PinText(Provider, u"FileInfo", u"[%Title]"), u"[My Song]");

    Provider->LoadFileInfoFromProvider(nullptr);
    EXPECT_FALSE(Provider->FileInfoAssigned());
    // With no file the whole text is empty; the literal brackets of the format are dropped as
    // well.
    EXPECT_EQ(PinText(Provider, u"FileInfo", u"[%Title]"), u"");
    EXPECT_EQ(PinInteger(Provider, u"Duration"), 0);
}

// The provider keeps the mark it has read until a message tells it to read again. A message for
// all marks always drops it, one naming a file only if that is the loaded file.
TEST_F(PYXFileInfoTest, MarkIsCachedRoundedAndResetByTheFileManagersMessages)
{
    const UnicodeString file = Folder.Path("rated.mp3");
    auto info = Track(file);
    Provider->LoadFileInfoFromTag(info.get());
    // Marks are rounded and held within 0 to 5: 4.6 gives 5, -0.3 gives 0 and 7 gives 5. The half
    // in 2.5 goes to the even number, 2.
    for (auto [stored, shown] : {std::pair{4.6f, 5}, {-0.3f, 0}, {7.0f, 5}, {2.5f, 2}}) {
        Library->Marks[file] = stored;
        // Without this message the pin would go on showing the mark of the previous round.
        Send(ORVO_EVENT_FILE_MARKS_CHANGED);
        EXPECT_EQ(PinInteger(Provider, u"Mark"), shown) << stored;
    }
    // Taken after the loop, so any later read of the library shows up as a difference.
    const int reads = Library->Reads;
    EXPECT_EQ(PinInteger(Provider, u"Mark"), 2); // cached
    std::u16string other = Folder.Path("other.mp3");
    Send(ORVO_EVENT_FILE_MARK_CHANGED, 0, other.data());
    EXPECT_EQ(PinInteger(Provider, u"Mark"), 2);
    EXPECT_EQ(Library->Reads, reads);
    // Changed in the library only; the pin can show 3 only after a message has dropped the cached
    // 2.
    Library->Marks[file] = 3;
    std::u16string same = file;
    for (char16_t& c : same)
        c = char16_t(std::toupper(c));
    Send(ORVO_EVENT_FILE_MARK_CHANGED, 0, same.data()); // names compared ignoring case
    EXPECT_EQ(PinInteger(Provider, u"Mark"), 3);
    EXPECT_GE(Client.Count(u"Mark"), 2u);

    TComPtr<IPYXBindingServiceRating> rating;
    ASSERT_TRUE(Provider->Helper()->GetService(u"Mark", rating));
    rating->RatingSet(3); // unchanged and not automatic: nothing written
    EXPECT_TRUE(Library->Written.empty());
    rating->RatingSet(4);
    EXPECT_EQ(Library->Written[file], 4.0f);
    Library->AutoSet = true;
    // The automatic flag is cached along with the mark, so the change of AutoSet needs a reset to
    // be seen.
    Send(ORVO_EVENT_FILE_MARKS_CHANGED);
    bool automatic = false;
    // Still 3 although 4 was set above: the fake put the 4 in Written, and this read takes the
    // value from Marks.
    EXPECT_EQ(rating->RatingGet(automatic), 3.0f);
    EXPECT_TRUE(automatic);

    TComPtr<IPYXBindingServiceDataBoolean> available;
    ASSERT_TRUE(Provider->Helper()->GetService(u"MarkAvailable", available));
    EXPECT_TRUE(available->DataGetAsBoolean());
    auto radio = Track(u"http://radio.example/stream");
    Provider->LoadFileInfoFromTag(radio.get());
    EXPECT_FALSE(available->DataGetAsBoolean());
    // Back to a local file, so that only the missing library can make the mark unavailable.
    Provider->LoadFileInfoFromTag(info.get());
    FileManagerInstance()->SetMusicLibrary(nullptr);
    EXPECT_FALSE(available->DataGetAsBoolean());
}

// Follows one provider through a pending, a cancelled, a threaded, a copied and an immediate
// cover. The pictures differ in size, so the size shows which answer was accepted.
TEST_F(PYXFileInfoTest, AlbumArtSearchesCancelsLateResultsAndOtherThreads)
{
    auto first = Track(Folder.Path("first.mp3"));
    Provider->LoadFileInfoFromTag(first.get());
    ASSERT_EQ(AlbumArt->Receivers.size(), 1u);
    EXPECT_EQ(Client.Count(u"CoverArt"), 0u); // pending: not yet
    TComPtr<IPYXBindingServiceImage> cover;
    ASSERT_TRUE(Provider->Helper()->GetService(u"CoverArt", cover));
    EXPECT_FALSE(cover->IsAccessible());
    EXPECT_EQ(cover->ImageGetSize(), (TSize{0, 0}));

    // A second load cancels the first search; its late answer changes nothing.
    auto second = Track(Folder.Path("second.mp3"));
    Provider->LoadFileInfoFromTag(second.get());
    EXPECT_EQ(AlbumArt->Cancelled, std::vector<TORVOAlbumArtRequest>{1});
    // Index 0 belongs to request 1, the one just cancelled.
    AlbumArt->Receivers[0]->ReceiveAlbumArt(FileInfoTestImage(3, 3).Get(), nullptr);
    EXPECT_FALSE(cover->IsAccessible());

    // An answer from a worker thread reaches the provider on the main thread.
    std::thread worker([&] { AlbumArt->Receivers[1]->ReceiveAlbumArt(FileInfoTestImage(5, 4).Get(), nullptr); });
    // Once joined, the worker has handed over its answer completely. The next check thus proves
    // that the answer is waiting for the main thread, not that it is still on its way.
    worker.join();
    EXPECT_FALSE(cover->IsAccessible()); // not before the main thread runs it
    ASSERT_TRUE(PumpUntil([&] { return cover->IsAccessible(); }));
    EXPECT_EQ(cover->ImageGetSize(), (TSize{5, 4}));
    // One notice in all: the late answer to the first search sent none.
    EXPECT_EQ(Client.Count(u"CoverArt"), 1u);

    // Loading from another provider takes its picture without a search.
    TPYXProviderFileInfo* copy = New<TPYXProviderFileInfo>(nullptr);
    TProviderTestClient copyClient;
    copy->ListenerAdd(&copyClient);
    const size_t asked = AlbumArt->Asked.size();
    copy->LoadFileInfoFromProvider(Provider);
    EXPECT_EQ(AlbumArt->Asked.size(), asked);
    EXPECT_EQ(copy->AlbumArt(), Provider->AlbumArt());
    EXPECT_EQ(copyClient.Count(u"CoverArt"), 1u);
    EXPECT_EQ(copy->FileInfo()->FileName(), Folder.Path("second.mp3"));
    // The client is a local object, so it is detached before the copy is freed.
    copy->ListenerRemove(&copyClient);
    Free(copy);

    // A manager that answers at once.
    AlbumArt->Immediate = FileInfoTestImage(2, 2);
    auto third = Track(Folder.Path("third.mp3"));
    Provider->LoadFileInfoFromTag(third.get());
    // The answer came during the request itself, and no request number may be left behind as
    // pending.
    EXPECT_EQ(Provider->AlbumArtRequest(), 0u);
    EXPECT_EQ(cover->ImageGetSize(), (TSize{2, 2}));

    CoreInstance()->UnregisterService(static_cast<IORVOAlbumArtManager*>(AlbumArt.Get()));
    EXPECT_EQ(ErrorOf<Exception>([&] { Provider->LoadFileInfoFromTag(third.get()); }), u"IORVOAlbumArtManager was not registered");
    // Registered again because TearDown unregisters it.
    CoreInstance()->RegisterService(static_cast<IORVOAlbumArtManager*>(AlbumArt.Get()));
}

TEST_F(PYXFileInfoTest, LyricsFromTheTagOrFromAFileBesideTheTrack)
{
    // Covers are answered at once, so that only the lyrics search can be pending in this test.
    AlbumArt->Immediate = FileInfoTestImage(1, 1);
    auto tagged = Track(Folder.Path("tagged.mp3"));
    tagged->SetLyrics(u"[00:01.00]one\r\n[00:02.00]two");
    Provider->LoadFileInfoFromTag(tagged.get());
    // Lyrics in the tag are parsed during the load, so no task is started for them.
    EXPECT_EQ(Provider->LyricsRequest(), 0u); // no search
    EXPECT_EQ(Provider->Lyrics()->Count(), 2);
    EXPECT_TRUE(Provider->Lyrics()->IsSynced());

    // Binary mode keeps "\r\n" from becoming "\r\r\n" on Windows. The temporary stream closes at
    // the end of the statement, so the file is complete before the load looks for it.
    std::ofstream(Folder.Native("Song.lrc"), std::ios::binary) << "[00:03.00]three\r\n[00:04.00]four\r\n";
    auto song = Track(Folder.Path("Song.mp3"));
    Provider->LoadFileInfoFromTag(song.get());
    EXPECT_EQ(Provider->Lyrics()->Count(), 0);
    // Kept in a variable because the provider's own value returns to 0 once the search is done.
    const TNUXTaskHandle task = Provider->LyricsRequest();
    ASSERT_NE(task, 0u);
    const size_t before = Client.Count(u"FileInfo");
    EXPECT_TRUE(TaskDispatcher()->WaitFor(task));
    // Checked without pumping: when the wait returns, the result has already been delivered.
    EXPECT_EQ(Provider->Lyrics()->Count(), 2);
    EXPECT_EQ(Provider->LyricsRequest(), 0u);
    // The file info receives the plain text, without time stamps and without the last line break.
    EXPECT_EQ(Provider->FileInfo()->Lyrics(), u"three\r\nfour");
    EXPECT_GT(Client.Count(u"FileInfo"), before);

    // A load while the search runs cancels it: the old lyrics never arrive.
    auto other = Track(Folder.Path("Other.mp3"));
    // Song.lrc exists, so a result that slipped through would show as two lines instead of none.
    Provider->LoadFileInfoFromTag(song.get());
    Provider->LoadFileInfoFromTag(other.get());
    TaskDispatcher()->WaitFor(Provider->LyricsRequest());
    PumpUntil([] { return true; }); // what was queued for the main thread has run
    EXPECT_EQ(Provider->Lyrics()->Count(), 0);
    EXPECT_EQ(Provider->FileInfo()->FileName(), Folder.Path("Other.mp3"));
}
