/*
 * Checks the provider for the track being played: lyrics that follow the position, text templates
 * with the running line, and a waveform drawn as regions. There is one provider, created and
 * destroyed with its unit, so the fixture starts the units, borrows the instance and detaches its
 * client before stopping them. The position goes through the test player and a message, while
 * lyrics and waveform are calculated by tasks that the tests wait for. The waveform fake writes a
 * plain ramp, so the edges of a region can be worked out by hand.
 */
#include "SkinEngine/Providers/PYX.Providers.PlayingFileInfo.h"

#include <filesystem>
#include <fstream>

#include "Core/ORVO.Core.Services.Adapters.Classes.h"
#include "Media/ORVO.FileManager.Formats.h"
#include "Media/QEM.Core.h"
#include "Media/QEM.FileFormats.MP3.h"
#include "Media/QEM.Tags.ID3v2.h"
#include "NUX/Base/NUX.Threading.Pool.h"
#include "SkinEngine/Controls/PYX.Controls.RunningLine.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/Region.h"
#include "tests/SkinEngine/Providers/PYX.ProvidersTestSupport.h"
#include "tests/support/TestData.h"

namespace {

constexpr Cardinal PlayingTestPosition = 4113;

// Answers every album-art request at once with its picture.
class TPlayingTestAlbumArt : public TInterfacedObjectEx, public virtual IORVOAlbumArtManager {
    DECLARE_CLASS(TPlayingTestAlbumArt, TInterfacedObjectEx)
public:
    TORVOAlbumArtRequest RequestAlbumArtForFileInfo(TKUBCustomFileInfo*, IORVOAlbumArtReceiver* AReceiver,
                                                    TORVOAlbumArtManagerOptions*) override
    {
        // Answered within the call, so the 0 returned next leaves no request pending.
        AReceiver->ReceiveAlbumArt(Picture.Get(), nullptr);
        return 0;
    }
    void RequestAlbumArt(const UnicodeString&, TKUBCustomFileInfo*, Integer, TORVOAlbumArtManagerOptions*,
                         IORVOAlbumArtReceiver*) override
    {
    }
    void CancelRequest(TORVOAlbumArtRequest, IUnknown*) override {}
    TORVOAlbumArtManagerOptions* GetOptions() override { return nullptr; }
    TComPtr<IORVOImage> Picture;
};

// Fills a ramp (record i: i up, i / 2 down) or fails; counts its calls.
class TPlayingTestWaveform : public TComObject<IORVOExtensionWaveformProvider> {
public:
    explicit TPlayingTestWaveform(HRESULT AResult) : Result(AResult) {}
    HRESULT Calculate(IORVOString* AFileName, IORVOTaskOwner* AOwner, TORVOWaveformPeakInfo* APeaks,
                      Integer ACount) override
    {
        ++Calls;
        FileName = IORVOStringToString(AFileName);
        // With a failing Result the loop never starts and the peaks stay untouched. Otherwise
        // record 100 holds 50 down and 100 up, and the last record has the highest peak, ACount -
        // 1.
        for (Integer i = 0; i < ACount && Succeeded(Result); ++i)
            APeaks[i] = TORVOWaveformPeakInfo{Word(i / 2), Word(i)};
        AOwner->IsCanceled();
        return Result;
    }
    HRESULT Result;
    // Atomic because the calculation runs in a task while the test reads the count on its own
    // thread.
    std::atomic<int> Calls{0};
    UnicodeString FileName;
};

TComPtr<IORVOImage> PlayingTestPicture()
{
    // Twelve pixels for the 4 x 3 picture; the cover test recognises it by this size.
    std::vector<TRGBQuad> bits(12, TRGBQuad{1, 2, 3, 255});
    TComPtr<IORVOImage2> image(New<TORVOImageAdapter>());
    image->LoadFromBits(bits.data(), 4, 3);
    return TComPtr<IORVOImage>(image.Get());
}

} // namespace

IMPLEMENT_CLASS(TPlayingTestAlbumArt, [](TClassBuilder<TPlayingTestAlbumArt>& c) {
    c.Implements<IORVOAlbumArtManager>();
})

class PYXPlayingFileInfoTest : public PYXProvidersTest {
protected:
    void SetUp() override
    {
        PYXProvidersTest::SetUp();
        StartUnits({&NUXUtilsCommonUnit, &NUXThreadingUnit, &NUXThreadingPoolUnit, &ORVOCoreServicesAdaptersUnit,
                    &ORVOCoreServicesAdaptersClassesUnit, &ORVOCoreServicesAdaptersImagesUnit, &KUBSubTitlesUnit,
                    &QEMCoreUnit, &QEMTagsID3v2Unit, &QEMFileFormatsMP3Unit, &ORVOFileManagerServicesAdaptersUnit,
                    &ORVOFileManagerUnit, &ORVOLyricsServiceUnit, &PYXProvidersPlayingFileInfoUnit});
        AlbumArt = TComPtr<TPlayingTestAlbumArt>(New<TPlayingTestAlbumArt>());
        AlbumArt->Picture = PlayingTestPicture();
        CoreInstance()->RegisterService(static_cast<IORVOAlbumArtManager*>(AlbumArt.Get()));
        // The instance exists only once its unit has started, hence after StartUnits. The fixture
        // does not own it and must not free it.
        Provider = TPYXProviderPlayingFileInfo::Instance();
        ASSERT_TRUE(Provider);
        Provider->ListenerAdd(&Client);
    }
    void TearDown() override
    {
        Provider->ListenerRemove(&Client);
        StopUnits(); // the provider goes with its unit
        // Only now, with the provider gone, is the manager taken away, so the provider has it for
        // as long as it lives.
        CoreInstance()->UnregisterService(static_cast<IORVOAlbumArtManager*>(AlbumArt.Get()));
        AlbumArt = nullptr;
        PYXProvidersTest::TearDown();
    }

    std::unique_ptr<TKUBFileInfo> Track(const UnicodeString& AFileName, const UnicodeString& ALyrics = {})
    {
        auto info = std::make_unique<TKUBFileInfo>();
        info->SetFileName(AFileName);
        info->SetArtist(u"Artist");
        info->SetTitle(u"Title");
        info->SetLyrics(ALyrics);
        info->StreamInfo.Duration = 320000;
        return info;
    }
    void At(Single ASeconds)
    {
        // The value goes first: the message makes the provider look up the current line for it.
        Player->SetFloat(PlayingTestPosition, ASeconds);
        Send(ORVO_EVENT_POSITION_CHANGED_EX);
    }
    // The waveform's calculation asked for and waited for.
    void Calculate()
    {
        TComPtr<IPYXBindingServiceAccessibility> service;
        ASSERT_TRUE(Provider->Helper()->GetService(u"Waveform", service));
        // Called for its effect, not its result: asking whether the waveform is there is what
        // starts the calculation.
        service->IsAccessible();
        // The handle is 0 when nothing is running, for instance when the peaks are already known.
        if (const TNUXTaskHandle task = Provider->Waveform()->TaskHandle())
            TaskDispatcher()->WaitFor(task);
    }
    // The caller owns the region it gets and must pass it to DeleteObject. 0 means that there is
    // nothing to draw.
    HRGN Region(const TRect& R, bool AVertical)
    {
        TComPtr<IPYXBindingServiceDataRegion> service;
        EXPECT_TRUE(Provider->Helper()->GetService(u"Waveform", service));
        return service ? service->DataGetAsRegion(R, AVertical) : HRGN(0);
    }

    TComPtr<TPlayingTestAlbumArt> AlbumArt;
    TPYXProviderPlayingFileInfo* Provider = nullptr;
    TProviderTestClient Client;
    TTestFolder Folder{"orvo-playing"};
};

// The current row is the last line whose time has been reached, or -1 before the first. The format
// is applied to that line alone, and an invisible mark (U+200B) is put in front of it in the full
// text.
TEST_F(PYXPlayingFileInfoTest, LiveLyricsMarkTheCurrentLine)
{
    EXPECT_EQ(Provider->Name(), u"prvPlayingFileInfo");
    auto plain = Track(Folder.Path("plain.mp3"));
    Provider->LoadFileInfoFromTag(plain.get());
    // Without lyrics in the tag a search starts; it is waited for so that it cannot end in the
    // middle of the later checks.
    TaskDispatcher()->WaitFor(Provider->LyricsRequest());
    EXPECT_EQ(PinText(Provider, u"LiveLyrics"), u"");
    EXPECT_EQ(PinText(Provider, u"LiveLyricsCurrentLine"), u"");
    At(5);
    EXPECT_EQ(Provider->LyricsController()->CurrentRow(), -1);

    auto timed = Track(Folder.Path("timed.mp3"), u"[00:01.00]one\r\n[00:03.00]two");
    Provider->LoadFileInfoFromTag(timed.get());
    const std::u16string mark = u"\u200B";
    // Before the first timed line: the mark stands at the start.
    EXPECT_EQ(PinText(Provider, u"LiveLyrics", u"<%v>"), mark + u"one\r\ntwo\r\n");
    EXPECT_EQ(PinText(Provider, u"LiveLyricsCurrentLine"), u"");
    // With lines at 1 and 3 seconds, 1.5 gives row 0 and 3.2 gives row 1. The last step goes back
    // to 0.5 and must give -1 again, so the row has to follow the position both ways.
    struct {
        Single Position;
        Integer Row;
        const char16_t* Lyrics;
        const char16_t* Current;
    } steps[] = {
        {1.5f, 0, u"\u200B<one>\r\ntwo\r\n", u"<one>"},
        {3.2f, 1, u"one\r\n\u200B<two>\r\n", u"<two>"},
        {0.5f, -1, u"\u200Bone\r\ntwo\r\n", u""},
    };
    for (const auto& s : steps) {
        At(s.Position);
        EXPECT_EQ(Provider->LyricsController()->CurrentRow(), s.Row) << s.Position;
        EXPECT_EQ(PinText(Provider, u"LiveLyrics", u"<%v>"), s.Lyrics) << s.Position;
        EXPECT_EQ(PinText(Provider, u"LiveLyricsCurrentLine", u"<%v>"), s.Current) << s.Position;
    }
    // The loop ended at row -1, so this moves to row 1 before the notices are counted.
    At(3.5f);
    const size_t notices = Client.Count(u"LiveLyricsCurrentLine");
    At(3.9f); // the same row: no second notice
    EXPECT_EQ(Client.Count(u"LiveLyricsCurrentLine"), notices);
    // A format without %v is returned as it stands; the line itself is not added.
    EXPECT_EQ(PinText(Provider, u"LiveLyricsCurrentLine", u"no value"), u"no value");
    EXPECT_EQ(PinText(Provider, u"LiveLyricsCurrentLine"), u"two");

    // Two lines give rows 0 and 1, so 7 ends at 1.
    Provider->LyricsController()->SetCurrentRow(7); // clamped to the last line
    EXPECT_EQ(Provider->LyricsController()->CurrentRow(), 1);
}

TEST_F(PYXPlayingFileInfoTest, TemplatesRunningLineAndTheChangeEvent)
{
    EXPECT_EQ(Provider->GetTemplateUserDefined(0), u"%IF(%Title,%Title,%FileName)");
    EXPECT_EQ(Provider->GetTemplateUserDefined(3), u"%Artist%IF(%Artist,%IF(%Album, - ,),)%Album");
    EXPECT_EQ(Provider->TemplateRunningLine(),
              u".:: %Duration :: %Artist - %Title :: %FileFormat :: %SampleRate, %BitRate, %FileSize ::.");

    auto track = Track(Folder.Path("song.mp3"));
    const size_t events = Player->Count(ORVO_EVENT_PLAYING_FILE_INFO_CHANGED);
    Provider->LoadFileInfoFromTag(track.get());
    EXPECT_GT(Player->Count(ORVO_EVENT_PLAYING_FILE_INFO_CHANGED), events);
    // The macros count from 1 and the methods from 0: %UserTemplate2 is the template with index 1,
    // which is set below.
    EXPECT_EQ(PinText(Provider, u"FileInfo", u"%UserTemplate2 | %UserTemplate1"), u"Artist | Title");
    EXPECT_EQ(Provider->AppBarTrackTitle(), u"Artist - Title");
    EXPECT_NE(RunningLineController()->TrackingInfo().find(u"Artist - Title"), UnicodeString::npos);

    // A new user template re-reads bound texts but sends no event.
    const size_t before = Player->Count(ORVO_EVENT_PLAYING_FILE_INFO_CHANGED);
    const size_t texts = Client.Count(u"FileInfo");
    Provider->SetTemplateUserDefined(1, u"[%Artist]");
    EXPECT_GT(Client.Count(u"FileInfo"), texts);
    EXPECT_EQ(Player->Count(ORVO_EVENT_PLAYING_FILE_INFO_CHANGED), before);
    EXPECT_EQ(PinText(Provider, u"FileInfo", u"%UserTemplate2"), u"[Artist]");

    // No message is sent: the time code takes the position from the core when the text is built.
    // 65.25 seconds begin with "1:05", and only those four characters are compared.
    Player->SetFloat(PlayingTestPosition, 65.25f);
    EXPECT_EQ(PinText(Provider, u"FileInfo", u"%TimeCode").substr(0, 4), u"1:05");

    // Suppressed notifications.
    Provider->LoadFileInfoFromTag(track.get(), u"MP3", true, 4);
    EXPECT_EQ(Player->Count(ORVO_EVENT_PLAYING_FILE_INFO_CHANGED), before);
    EXPECT_EQ(Provider->FileIndex(), 4);

    // A URL takes the radio template; the other one then changes nothing.
    auto radio = Track(u"http://radio.example/live");
    Provider->LoadFileInfoFromTag(radio.get());
    const UnicodeString line = RunningLineController()->TrackingInfo();
    EXPECT_TRUE(line.starts_with(u"[URL] Artist - Title")) << StringToUtf8(line);
    // The local template is stored, but the running line is rebuilt only from the one that fits
    // the current track.
    Provider->SetTemplateRunningLine(u"local %Title");
    EXPECT_EQ(RunningLineController()->TrackingInfo(), line);
    Provider->SetTemplateRunningLineRadio(u"radio %Title");
    EXPECT_EQ(RunningLineController()->TrackingInfo(), u"radio Title");

    TNUXIniFile ini;
    // Only values that differ from their defaults are written, so template 1, changed above, is
    // there and template 0 is not.
    Provider->ConfigSave(&ini);
    EXPECT_TRUE(ini.ExistsKey(SPlayerConfigSection, u"FmtRunStr"));
    EXPECT_TRUE(ini.ExistsKey(SPlayerConfigSection, u"FmtUserDefined1"));
    EXPECT_FALSE(ini.ExistsKey(SPlayerConfigSection, u"FmtUserDefined0")); // a default: removed
    EXPECT_FALSE(ini.ExistsKey(SPlayerConfigSection, u"WaveformForNavigator"));
    ini.WriteBool(SPlayerConfigSection, u"WaveformForNavigator", false);
    // Loading brings back the changed template and takes over the waveform switch written just
    // before.
    Provider->ConfigLoad(&ini);
    EXPECT_FALSE(Provider->Waveform()->Enabled());
    EXPECT_EQ(Provider->GetTemplateUserDefined(1), u"[%Artist]");
}

// Goes from finding an extension, through its peaks, to regions in both directions, then switches
// the waveform off and on and changes the file.
TEST_F(PYXPlayingFileInfoTest, WaveformRegions)
{
    auto track = Track(Folder.Path("wave.mp3"));
    Provider->LoadFileInfoFromTag(track.get());
    TComPtr<IPYXBindingServiceAccessibility> service;
    ASSERT_TRUE(Provider->Helper()->GetService(u"Waveform", service));

    // No extension: asked once, nothing runs; registering one asks again.
    EXPECT_FALSE(service->IsAccessible());
    // The failed attempt is remembered, so asking again would not repeat the search. Registering
    // an extension clears this state.
    EXPECT_EQ(Provider->Waveform()->PeaksState(), TPYXProviderPlayingFileInfoWaveformStates{pfiwsChecked});
    auto failing = MakeCom<TPlayingTestWaveform>(E_FAIL);
    auto ramp = MakeCom<TPlayingTestWaveform>(S_OK);
    // The order matters: the newest extension is asked first, so the failing one is registered
    // last. Its failure then has to lead on to the ramp.
    CoreInstance()->RegisterExtension(IORVOServiceWaveform::IID, static_cast<IORVOExtensionWaveformProvider*>(ramp.Get()));
    CoreInstance()->RegisterExtension(IORVOServiceWaveform::IID,
                                      static_cast<IORVOExtensionWaveformProvider*>(failing.Get()));
    EXPECT_TRUE(Provider->Waveform()->PeaksState().Empty());
    Calculate();
    EXPECT_EQ(failing->Calls, 1); // the newest first
    EXPECT_EQ(ramp->Calls, 1);
    EXPECT_EQ(ramp->FileName, Folder.Path("wave.mp3"));
    EXPECT_TRUE(service->IsAccessible());
    // The ramp's highest value is its last index, so 4096 records were asked for.
    EXPECT_EQ(Provider->Waveform()->PeaksMaxValue(), 4095);

    // A side of 15 pixels is too small, whether it is the width or the height.
    EXPECT_EQ(Region(TRect{0, 0, 15, 40}, false), HRGN(0));
    EXPECT_EQ(Region(TRect{0, 0, 300, 15}, false), HRGN(0));

    // 300 x 40 at (10, 5): centre row 25; the last column reaches the top.
    HRGN region = Region(TRect{10, 5, 310, 45}, false);
    ASSERT_NE(region, HRGN(0));
    RECT box{};
    GetRgnBox(region, &box);
    // The ramp's first columns are lower than half a pixel: empty up to
    // column 8 (records up to 109, 20 * 109 / 4095 rounds to 1).
    EXPECT_EQ(box.left, 18);
    // The right and bottom edges of a region's box are exclusive: 310 means that column 309 is the
    // last one filled.
    EXPECT_EQ(box.right, 310);
    EXPECT_EQ(box.top, 5);
    EXPECT_TRUE(PtInRegion(region, 309, 5));
    // The last record is 2047 down against 4095 up, about 10 of the 20 rows below the centre: rows
    // 25 to 34.
    EXPECT_TRUE(PtInRegion(region, 309, 34)); // half as deep below
    EXPECT_FALSE(PtInRegion(region, 309, 36));
    // Column 160 is 150 columns in, near record 2048, so it rises about 10 rows from centre row
    // 25. Row 16 is inside and row 5 far above it.
    EXPECT_FALSE(PtInRegion(region, 160, 5)); // half way: half as high
    EXPECT_TRUE(PtInRegion(region, 160, 16));
    DeleteObject(region);

    // Wider than the records: columns without records are empty.
    region = Region(TRect{0, 0, 8192, 40}, false);
    EXPECT_FALSE(PtInRegion(region, 8188, 19)); // reaches no record beyond its neighbour's
    EXPECT_TRUE(PtInRegion(region, 8187, 19));
    DeleteObject(region);

    // Vertical: the file's start at the bottom row, its end at the top.
    region = Region(TRect{0, 10, 40, 110}, true);
    GetRgnBox(region, &box);
    EXPECT_EQ(box.top, 10);
    EXPECT_EQ(box.bottom, 107); // rows 109 to 107 hold the ramp's flat start
    // The centre is column 20 here, and the full peak at the end of the file reaches the left
    // edge.
    EXPECT_TRUE(PtInRegion(region, 0, 10));
    EXPECT_TRUE(PtInRegion(region, 20, 100));
    DeleteObject(region);

    // Off hides the region and keeps the peaks.
    Provider->Waveform()->SetEnabled(false);
    EXPECT_FALSE(service->IsAccessible());
    TComPtr<IPYXBindingServiceDataBoolean> enabled;
    ASSERT_TRUE(Provider->Helper()->GetService(u"WaveformEnabled", enabled));
    EXPECT_FALSE(enabled->DataGetAsBoolean());
    EXPECT_EQ(Provider->Waveform()->PeaksMaxValue(), 4095);
    Provider->Waveform()->SetEnabled(true);
    // Available at once from the peaks that were kept.
    EXPECT_TRUE(service->IsAccessible());

    // Another file starts over.
    auto other = Track(Folder.Path("other.mp3"));
    Provider->LoadFileInfoFromTag(other.get());
    EXPECT_EQ(Provider->Waveform()->PeaksMaxValue(), 0);
    Calculate();
    // One call for each file: switching off and on again did not calculate anew.
    EXPECT_EQ(ramp->Calls, 2);
    CoreInstance()->UnregisterExtension(static_cast<IORVOExtensionWaveformProvider*>(ramp.Get()));
    CoreInstance()->UnregisterExtension(static_cast<IORVOExtensionWaveformProvider*>(failing.Get()));
}

// Runs a real MP3 file through tag reading, lyrics search, cover and waveform together.
TEST_F(PYXPlayingFileInfoTest, ATaggedSongWithLyricsCoverAndWaveform)
{
    // The file manager has to know the extensions as audio before it is asked about the file.
    FileManagerInstance()->KnownFormats()->Add(u"Audio", TagsManager()->SupportExts(), ffcAudio);
    const std::string song = Folder.Native("Song.mp3");
    // A copy in the test's own folder, so that a lyrics file can be placed beside it.
    std::filesystem::copy_file(TestDataFolder() + "/media/v24.mp3", song);
    std::ofstream(Folder.Native("Song.lrc"), std::ios::binary) << "[00:02.00]first line\r\n[00:04.00]second line\r\n";
    TComPtr<IKUBFileInfo> info = FileManagerInstance()->FileGetInfo(Utf8ToString(song), fgioAll);
    ASSERT_TRUE(info);
    // Lyrics in the tag would be used without a search, and Song.lrc would never be looked for.
    info->GetData()->SetLyrics({});
    info->GetData()->SetArtist(u"x/../../Song"); // a tag with "/" finds nothing outside the folder

    auto ramp = MakeCom<TPlayingTestWaveform>(S_OK);
    CoreInstance()->RegisterExtension(IORVOServiceWaveform::IID, static_cast<IORVOExtensionWaveformProvider*>(ramp.Get()));
    Provider->LoadFileInfoFromTag(info->GetData());
    TaskDispatcher()->WaitFor(Provider->LyricsRequest());
    ASSERT_EQ(Provider->Lyrics()->Count(), 2);
    At(2.5f);
    EXPECT_EQ(PinText(Provider, u"LiveLyricsCurrentLine"), u"first line");
    At(4.5f);
    EXPECT_EQ(PinText(Provider, u"LiveLyricsCurrentLine"), u"second line");

    TComPtr<IPYXBindingServiceImage> cover;
    ASSERT_TRUE(Provider->Helper()->GetService(u"CoverArt", cover));
    EXPECT_TRUE(cover->IsAccessible());
    // This is the size of the fake manager's picture, so the cover came through the album-art
    // service.
    EXPECT_EQ(cover->ImageGetSize(), (TSize{4, 3}));

    Calculate();
    HRGN region = Region(TRect{0, 0, 300, 40}, false);
    ASSERT_NE(region, HRGN(0));
    RECT box{};
    GetRgnBox(region, &box);
    EXPECT_EQ(box.left, 8);
    EXPECT_EQ(box.right, 300);
    EXPECT_EQ(box.top, 0);
    // Centre row 20 plus the 10 rows of the deepest peak, as an exclusive edge.
    EXPECT_EQ(box.bottom, 30);
    DeleteObject(region);

    // The artist's "/" stays in the name: the mask finds no "Song" above.
    ORVOLyricsSearchOptions()->SetFindInFoldersMasks(u"%artist%");
    Provider->LoadFileInfoFromTag(info->GetData());
    TaskDispatcher()->WaitFor(Provider->LyricsRequest());
    EXPECT_EQ(Provider->Lyrics()->Count(), 0);
    CoreInstance()->UnregisterExtension(static_cast<IORVOExtensionWaveformProvider*>(ramp.Get()));
}
