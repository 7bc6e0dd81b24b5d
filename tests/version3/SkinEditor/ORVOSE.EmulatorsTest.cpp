// The preview's emulated player: its core protocol, its statistics library,
// the built-in oscilloscope and the recorded frames it plays in a loop.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/classes/Resources.h"
#include "platform/rtl/DateTime.h"
#include "tests/version3/SkinEditor/ORVOSE.PreviewTestSupport.h"
#include "tests/support/TestFolder.h"
#include "tools/preview-resources/PreviewResources.h"
#include "version3/Bridge/Bridge.FileManager.h"
#include "version3/Bridge/Bridge.Shell.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.Threading.Tasks.h"
#include "version3/Services/Core/ORVO.Core.Config.h"
#include "version3/Services/Files/ORVO.FileManager.h"
#include "version3/Services/Playlists/ORVO.Playlists.Controller.h"
#include "version3/Services/Playlists/ORVO.Playlists.Formats.ORVOPL.h"
#include "version3/Services/Playlists/ORVO.Playlists.Formats.h"
#include "version3/Services/Playlists/ORVO.Playlists.Settings.h"
#include "version3/Services/Playlists/ORVO.Playlists.Storage.Helpers.h"

namespace v3 {

// Registers the message hook interface with the recorder's class, so that it can be found when the
// object is asked for it. The same is done for the binding client below.
IMPLEMENT_CLASS(TCoreRecorder, [](TClassBuilder<TCoreRecorder>& c) { c.Implements<IORVOMessageHook>(); })
IMPLEMENT_CLASS(TPinRecorder, [](TClassBuilder<TPinRecorder>& c) { c.Implements<IPYXBindingClient>(); })

namespace {

// Not null, so it passes a null check, but it lies in the lowest page of memory, which is not
// mapped. Using it tests how the emulator handles a pointer that faults.
void* const Unreadable = reinterpret_cast<void*>(std::uintptr_t(16));

// The band sits in the upper 16 bits and the action in the lower 16, where 1 sets and 0 gets: band
// 17 with action 1 gives 0x110001. Shifting as Cardinal keeps band 0xFFFF from overflowing a
// signed integer.
Integer BandParam(Integer ABand, Integer AAction) { return Integer(Cardinal(ABand) << 16 | Cardinal(AAction)); }

using ORVOSEPlayerEmulatorTest = PreviewCoreTest;

TEST_F(ORVOSEPlayerEmulatorTest, EqualizerBandsAreKeptAndAnnounced)
{
    // The first and the last of the 18 bands. Their values, 6.5 and 23.5, are exact in a Single,
    // so they can be compared for equality.
    for (Integer band : {0, 17}) {
        Single value = 6.5f + Single(band);
        EXPECT_EQ(CoreSendMessage(CorePropertyEqualizerBand, BandParam(band, 1), &value), S_OK);
        Single read = 0;
        EXPECT_EQ(CoreSendMessage(CorePropertyEqualizerBand, BandParam(band, 0), &read), S_OK);
        EXPECT_EQ(read, value) << band;
    }
    const std::vector<TCoreEvent> events = EventsOf(CoreEventPropertyChanged);
    // Two events for two sets; the reads add none. An event names the property but carries no
    // pointer, so a listener has to ask for the band values itself.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].Param1, Integer(CorePropertyEqualizerBand));
    EXPECT_EQ(events[0].Param2, nullptr);
}

// Refused requests change nothing and announce nothing.
TEST_F(ORVOSEPlayerEmulatorTest, EqualizerRequestsItCannotServe)
{
    struct TCase {
        const char* Name;
        Integer Param1;
        void* Pointer;
        HRESULT Result;
    };
    // Differs from the bands' initial 0, so a refused set that still got through would show in the
    // check at the end.
    Single value = 3;
    // A faulting pointer gives E_INVALIDARG when setting but E_POINTER when getting. An action
    // other than get and set is answered with S_OK and does nothing.
    const TCase cases[] = {
        {"band 18 set", BandParam(18, 1), &value, E_INVALIDARG},
        {"band 18 get", BandParam(18, 0), &value, E_INVALIDARG},
        {"band 65535 set", BandParam(0xFFFF, 1), &value, E_INVALIDARG},
        {"set without a value", BandParam(2, 1), nullptr, E_INVALIDARG},
        {"set through a bad pointer", BandParam(2, 1), Unreadable, E_INVALIDARG},
        {"get without a cell", BandParam(2, 0), nullptr, E_INVALIDARG},
        {"get into a bad pointer", BandParam(2, 0), Unreadable, E_POINTER},
        {"another action", BandParam(2, 2), &value, S_OK},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(CoreSendMessage(CorePropertyEqualizerBand, c.Param1, c.Pointer), c.Result) << c.Name;
    for (Integer band = 0; band < EmulatorBandCount; ++band)
        EXPECT_EQ(Emulator->Band(band), 0) << band;
    EXPECT_TRUE(EventsOf(CoreEventPropertyChanged).empty());
}

TEST_F(ORVOSEPlayerEmulatorTest, PositionIsStoredAsSentAndAnnouncedWithItsValue)
{
    // The -1 is what the caller gets back if nobody answers, so reading 0 shows that the emulator
    // did.
    EXPECT_EQ(CorePropertyGetFloat(CorePropertyTrackPosition, -1), 0);
    // 400 lies beyond the emulated track's 320 seconds on purpose.
    EXPECT_TRUE(CorePropertySetFloat(CorePropertyTrackPosition, 400));
    EXPECT_EQ(CorePropertyGetFloat(CorePropertyTrackPosition, -1), 400) << "nothing limits it here";
    const std::vector<TCoreEvent> events = EventsOf(CoreEventPropertyChanged);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Param1, Integer(CorePropertyTrackPosition));
    // Unlike an equalizer event, this one carries the new value.
    EXPECT_EQ(events[0].Value, 400);

    EXPECT_EQ(CoreSendMessage(CorePropertyTrackPosition, 1, nullptr), E_INVALIDARG);
    // Setting the position through a faulting pointer gives E_POINTER, where the equalizer answers
    // E_INVALIDARG.
    EXPECT_EQ(CoreSendMessage(CorePropertyTrackPosition, 1, Unreadable), E_POINTER);
    EXPECT_EQ(CoreSendMessage(CorePropertyTrackPosition, 0, nullptr), E_INVALIDARG);
    EXPECT_EQ(CoreSendMessage(CorePropertyTrackPosition, 7, nullptr), E_NOTIMPL) << "left as the dispatcher set it";
    // None of the four failed requests moved the position or added an event to the one from the
    // successful set.
    EXPECT_EQ(Emulator->Position(), 400);
    EXPECT_EQ(EventsOf(CoreEventPropertyChanged).size(), 1u);
}

TEST_F(ORVOSEPlayerEmulatorTest, DurationIsAlways320Seconds)
{
    EXPECT_EQ(CorePropertyGetFloat(CorePropertyTrackDuration, -1), 320);
    // Setting reports success although the value is dropped, so a caller cannot tell from the
    // result that nothing changed.
    EXPECT_TRUE(CorePropertySetFloat(CorePropertyTrackDuration, 10));
    EXPECT_EQ(CorePropertyGetFloat(CorePropertyTrackDuration, -1), 320);
    EXPECT_EQ(CoreSendMessage(CorePropertyTrackDuration, 0, nullptr), E_INVALIDARG);
    EXPECT_EQ(CoreSendMessage(4097, 0, nullptr), E_NOTIMPL) << "other properties stay unanswered";
}

TEST(ORVOSEFileLibraryEmulatorTest, EveryFileHasTheSameMarkAndHistory)
{
    TComPtr<IORVOFileStatisticsLibrary> library(New<TORVOSEFileLibraryEmulator>());
    // Both variables start with the opposite of what is expected, so the call must really write
    // them.
    Single mark = 0;
    bool byUser = true;
    EXPECT_TRUE(library->FileGetMark(u"/music/a.mp3", mark, byUser));
    EXPECT_EQ(mark, 4.5f);
    EXPECT_FALSE(byUser);
    TORVOFileStatistics stats;
    // Times count in days: adding lies one day back and the last play 0.2 days, or 4.8 hours. The
    // tolerance of 0.001 days, about 86 seconds, covers the time between this reading and the
    // library's own.
    const TDateTime before = Now();
    EXPECT_TRUE(library->FileGetStats(u"/music/a.mp3", stats));
    EXPECT_NEAR(stats.AddingTime, before - 1, 0.001);
    EXPECT_NEAR(stats.LastPlayTime, before - 0.2, 0.001);
    EXPECT_EQ(stats.PlayCount, 80);
    EXPECT_DOUBLE_EQ(stats.Rating, 0.8);
    // The mark inside the statistics stays 0, apart from the 4.5 that FileGetMark reports.
    EXPECT_EQ(stats.Mark, 0);
}

// --- Demo data ------------------------------------------------------------------------------

class ORVOSEDemoDataTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The configuration is set up in the test's own folder before any unit starts, so the
        // units find it there.
        const Integer kinds[] = {1};
        CoreConfigInitialize(Folder.Dir(), kinds, 0);
        StartUnits({&NUXThreadingUnit, &NUXThreadingTasksUnit, &ORVOCoreMessagesUnit, &ORVOCoreUnit,
                    &ORVOFileManagerBridgeUnit, &ORVOFileManagerUnit, &ORVOPlaylistsSettingsUnit,
                    &ORVOPlaylistsFormatsUnit, &ORVOPlaylistsFormatsORVOPLUnit, &ORVOPlaylistsStorageUnit,
                    &ORVOPlaylistsControllerUnit});
    }
    void TearDown() override
    {
        // The reverse of the set-up: the playlist controller, started last, is finalized first,
        // and the core, set up before the units, goes last.
        ORVOPlaylistsControllerUnit.Finalize();
        StopUnits();
        CoreFinalize();
    }
    TTestFolder Folder;
};

TEST_F(ORVOSEDemoDataTest, FivePlaylistsOfTheDemoTrackTheLastActive)
{
    // The emulators come first because the demo data is built on the player and file library they
    // provide.
    TORVOSEProviders::InitializeEmulators();
    TORVOSEProviders::InitializeDemoData();
    EXPECT_TRUE(FileManagerInstance()->KnownFormats()->IsSupported(u"/music/a.mp3", {ffcAudio}));
    EXPECT_EQ(CorePropertyGetFloat(CorePropertyTrackDuration, -1), 320) << "the player is hooked";

    TORVOPlaylistController* controller = PlaylistController();
    // Stops here on a wrong count, since the checks below fetch storages up to index 4.
    ASSERT_EQ(controller->GetStorageCount(), 5);
    for (Integer i = 0; i < 5; ++i)
        EXPECT_EQ(controller->GetStorage(i)->Name(), u"Playlist " + IntToStr(i + 1));
    // The storage at index 4, "Playlist 5", is the active one; names count from 1 and indexes from
    // 0.
    EXPECT_EQ(controller->ActiveStorage(), controller->GetStorage(4));

    TORVOPlaylistStorage* list = controller->GetStorage(0);
    ASSERT_EQ(list->GetCount(), 10);
    EXPECT_EQ(list->GetPlayingItem(), list->GetItem(2));
    struct TCase {
        Integer Index;
        Single Mark;
        bool ByUser, Missing;
    };
    // Items 0 and 9 have the default look: 2.5 and not set by the user. Item 1 has the user's own
    // mark. Item 3 shows that a mark of 0 can also be the user's, and it is the one flagged as
    // missing.
    for (const TCase& c : {TCase{0, 2.5f, false, false}, TCase{1, 5, true, false}, TCase{3, 0, true, true},
                           TCase{9, 2.5f, false, false}}) {
        TORVOPlaylistItem* item = list->GetItem(c.Index);
        EXPECT_EQ(item->GetMark(), c.Mark) << c.Index;
        EXPECT_EQ(item->IsMarkSetByUser(), c.ByUser) << c.Index;
        EXPECT_EQ(item->HasFlag(pifDead), c.Missing) << c.Index;
    }
    EXPECT_EQ(list->GetItem(0)->FileName(), ShellGetMyMusic() + u"DemoTrack.mp3");
    EXPECT_EQ(list->GetItem(0)->Title(), u"Title");

    // Marks the playlist has not set come from the emulated library.
    Single mark = 0;
    bool byUser = true;
    EXPECT_TRUE(FileManagerInstance()->FileGetMark(u"/music/b.mp3", mark, byUser));
    EXPECT_EQ(mark, 4.5f);
}

// --- Oscilloscope ---------------------------------------------------------------------------

class ORVOSEVisualPluginTest : public testing::Test {
protected:
    // The trace is drawn in grey, with red equal to green and above 0; the black that fades the
    // picture has 0 and does not count.
    static bool IsTrace(const TRGBQuad& APixel) { return APixel.rgbRed > 0 && APixel.rgbGreen == APixel.rgbRed; }
    // The bits are stored row by row from the top, so pixel (400, 449) of a layer 800 wide is at
    // 449 x 800 + 400 = 359600.
    static TRGBQuad Pixel(TNUXAlphaLayer* ALayer, Integer X, Integer Y) { return ALayer->Bits()[Y * ALayer->Width() + X]; }
    static Integer TracePixelsInRow(TNUXAlphaLayer* ALayer, Integer Y)
    {
        Integer count = 0;
        for (Integer x = 0; x < ALayer->Width(); ++x)
            count += IsTrace(Pixel(ALayer, x, Y));
        return count;
    }
    static TORVOVisualData Constant(Single AValue)
    {
        // The braces clear the whole frame, so every part except the first waveform channel stays
        // silent.
        TORVOVisualData data{};
        for (Single& sample : data.Waveform[0])
            sample = AValue;
        return data;
    }
    static void Draw(TORVOSEVisualPlugin& APlugin, HDC DC, const TORVOVisualData& AData)
    {
        APlugin.Visualization()->Draw(DC, &AData);
    }
};

// The visualization service reaches it by its interface, answered by the
// plug-in object.
TEST_F(ORVOSEVisualPluginTest, IsAVisualPluginAnsweringTheEmbeddedVisualization)
{
    TORVOSEVisualPlugin* plugin = New<TORVOSEVisualPlugin>();
    EXPECT_EQ(plugin->GetCategories(), 4);
    EXPECT_EQ(plugin->MainInterface(), static_cast<IORVOPlugin*>(plugin)) << "its own main interface";
    TComPtr<IORVOExtensionEmbeddedVisualization> visual;
    ASSERT_EQ(plugin->QueryInterface(IORVOExtensionEmbeddedVisualization::IID, reinterpret_cast<void**>(&visual)), S_OK);
    EXPECT_EQ(visual.Get(), plugin->Visualization());
    EXPECT_EQ(visual->GetFlags(), 1) << "the waveform only";
    Integer width = 0, height = 0;
    EXPECT_EQ(visual->GetMaxDisplaySize(width, height), S_OK);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    // Starts as a value that is not null, so the check below proves that GetName clears the result
    // even though it is not implemented.
    IORVOString* name = reinterpret_cast<IORVOString*>(1);
    EXPECT_EQ(visual->GetName(&name), E_NOTIMPL);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(visual->Initialize(320, 200), S_OK);
    EXPECT_EQ(plugin->Width(), 320);
    // Resizing replaces the size given to Initialize without a new Initialize call.
    visual->Resize(640, 480);
    EXPECT_EQ(plugin->Height(), 480);
    // The reference is dropped before the plug-in is freed; otherwise the smart pointer would
    // release an object that no longer exists at the end of the test.
    visual = nullptr;
    Free(plugin);
}

TEST_F(ORVOSEVisualPluginTest, DrawsTheLeftChannelOverTheFadingLastFrame)
{
    TNUXAlphaLayer layer(800, 600);
    // Clears the layer to alpha 0, so anything drawn before Initialize would show in the check
    // below.
    layer.Reset();
    TORVOSEVisualPlugin plugin;
    Draw(plugin, layer.Handle(), Constant(1));
    EXPECT_EQ(Pixel(&layer, 400, 100).rgbReserved, 0) << "nothing before it is initialized";

    plugin.Visualization()->Initialize(800, 600);
    Draw(plugin, layer.Handle(), Constant(1));
    // A sample of 1 is stored as 127, which is then scaled to half the layer's height. Positive
    // samples lie below the middle, since rows count from the top.
    EXPECT_EQ(plugin.WaveForm()[0], 127);
    // 300 + 127 x 300 / 255, rounded.
    const Integer high = 449;
    EXPECT_TRUE(IsTrace(Pixel(&layer, 400, high)));
    EXPECT_EQ(Pixel(&layer, 400, 100).rgbRed, 0);
    EXPECT_EQ(Pixel(&layer, 400, 100).rgbReserved, 100) << "black at alpha 100";
    const Byte first = Pixel(&layer, 400, high).rgbRed;

    Draw(plugin, layer.Handle(), Constant(-0.5f));
    EXPECT_EQ(plugin.WaveForm()[0], -63) << "truncated toward zero";
    // -0.5 x 127 = -63.5 is cut to -63, and 63 x 300 / 255 is about 74, so this trace runs 74 rows
    // above the middle, at row 226.
    EXPECT_TRUE(IsTrace(Pixel(&layer, 400, 300 - 74)));
    // The same pixel as in the first frame. The second frame has its trace elsewhere, so what
    // remains here is the old one, darkened but not erased.
    const TRGBQuad faded = Pixel(&layer, 400, high);
    EXPECT_TRUE(IsTrace(faded)) << "the last trace stays visible";
    EXPECT_LT(faded.rgbRed, first);
}

// At half a pixel per sample only every other sample has a column of its
// own: the odd samples are never drawn.
TEST_F(ORVOSEVisualPluginTest, SamplesSharingAColumnAreSkipped)
{
    TNUXAlphaLayer layer(256, 100);
    layer.Reset();
    TORVOSEVisualPlugin plugin;
    // 512 samples across 256 columns make half a column each: samples 2 and 3, at 1.0 and 1.5,
    // both fall into column 1, and the second is skipped.
    plugin.Visualization()->Initialize(256, 100);
    TORVOVisualData data{};
    for (Integer i = 0; i < 512; ++i)
        data.Waveform[0][i] = i % 2 == 0 ? 1.0f : -1.0f;
    Draw(plugin, layer.Handle(), data);
    // The middle is row 50 and 127 x 50 / 255 is about 25, so the even samples draw at row 75. The
    // odd ones would appear at row 25, which must stay empty.
    EXPECT_GT(TracePixelsInRow(&layer, 75), 200);
    EXPECT_EQ(TracePixelsInRow(&layer, 25), 0);
}

// --- Recorded frames ------------------------------------------------------------------------

TEST(ORVOSEDemoFramesTest, PlaysTheRecordedFramesInALoop)
{
    const auto resource = FindResourceData(HInstance, u"DEFAULTVISUALDATA", RT_RCDATA);
    ASSERT_TRUE(resource.has_value());
    // 133 x 7176 = 954408. The size is checked first because the loop below compares memory up to
    // the last frame.
    ASSERT_EQ(resource->size(), 954408u) << "133 frames of 7176 bytes";
    TORVOSEDemoFrames frames;
    TORVOVisualData data;
    for (Integer i = 0; i < 133; ++i) {
        frames.ReadFrame(data);
        // Frame i begins i frame sizes into the resource, so the second starts at byte 7176. The
        // comparison is byte for byte, as the reader must not change the recording.
        ASSERT_EQ(std::memcmp(&data, resource->data() + size_t(i) * sizeof(data), sizeof(data)), 0) << i;
    }
    // The 134th read has to wrap to the first frame instead of running past the end.
    frames.ReadFrame(data);
    EXPECT_EQ(std::memcmp(&data, resource->data(), sizeof(data)), 0) << "after the last frame comes the first";
}

// cmake --build <dir> --target preview_resources rewrites the file.
TEST(ORVOSEDemoFramesTest, CommittedFramesMatchTheGenerator)
{
    const std::vector<TPreviewResourceFile> files = PreviewV3ResourceFiles();
    ASSERT_EQ(files.size(), 1u);
    const auto committed = FindResourceData(HInstance, u"DEFAULTVISUALDATA", RT_RCDATA);
    ASSERT_TRUE(committed.has_value());
    // The loop reads both buffers at the same offsets, so different sizes must stop the test here.
    ASSERT_EQ(committed->size(), files[0].Bytes.size());
    // Floating-point results of another build may differ in the last bits.
    Integer differing = 0;
    // The bytes are taken as 4-byte floats, 238602 in all, and copied out with memcpy because
    // neither buffer is known to be aligned for them.
    for (size_t i = 0; i < committed->size() / 4; ++i) {
        Single made, kept;
        std::memcpy(&made, files[0].Bytes.data() + i * 4, 4);
        std::memcpy(&kept, committed->data() + i * 4, 4);
        // The tolerance is 0.0001 for values up to 1 and grows with larger ones: a value of 50 may
        // differ by 0.005. Each value outside it adds one to the count.
        differing += std::fabs(made - kept) > 1e-4f * std::max(1.0f, std::fabs(made));
    }
    EXPECT_EQ(differing, 0);
    Single peak;
    std::memcpy(&peak, committed->data(), 4);
    // Two silent recordings would also match each other, so the first value must be above zero.
    EXPECT_GT(peak, 0) << "the frames carry a signal";
}

} // namespace
} // namespace v3
