// The signal displays fed with synthetic records: the spectrum's columns and
// caps, the history displays' columns and scrolling, and the visual display's
// states, pictures and clicks, painted on the headless back end.
#include <cmath>
#include <limits>

#include "NUX/Graphics/NUX.Graphics.Gdiplus.h"
#include "SkinEngine/Controls/PYX.Controls.Displays.SignalVisuals.h"
#include "SkinEngine/Runtime/PYX.Scene.Host.h"
#include "tests/SkinEngine/Controls/PYX.SkinControlsTestSupport.h"

namespace {
// The engine switches as a test sets them.
class TSignalTestHost : public TPYXSceneHost {
public:
    // Settings other than these two keep the caller's default. A test can flip the fields midway,
    // and the displays follow at their next query.
    bool SettingBool(const UnicodeString& AName, bool ADefault) override
    {
        return AName == u"UseSpectrumAnimation" ? Spectrum : AName == u"UseVisualDisplayAnimation" ? Visual : ADefault;
    }
    bool Spectrum = true;
    bool Visual = true;
};

// A bound visualization that records what the display asks of it: size changes, full screen
// switches and clicks are counted or stored for the test to compare.
class TSignalTestVisual : public TNUXUnknownObject, public virtual IPYXBindingServiceVisual {
    DECLARE_CLASS(TSignalTestVisual, TNUXUnknownObject)
public:
    bool IsAccessible() override { return Accessible; }
    void ImageClientDisplaySizeChanged() override { ++SizeChanges; }
    // One opaque colour makes a fade measurable: a half faded picture over black has a green of
    // 0x80.
    void ImageDraw(HDC ADC, const TRect& ARect) override { FillRectGdip(ADC, ARect, 0xFF00FF00); }
    TSize ImageGetSize() override { return TSize{40, 20}; }
    void SwitchFullScreen() override { ++FullScreenSwitches; }
    void ClickAt(TMouseButton AButton, Single AX, Single AY) override { Clicks.push_back({AButton, AX, AY}); }

    struct TClick {
        TMouseButton Button;
        Single X, Y;
        // Comparing whole click lists with EXPECT_EQ needs this operator.
        bool operator==(const TClick&) const = default;
    };
    bool Accessible = true;
    Integer SizeChanges = 0;
    Integer FullScreenSwitches = 0;
    std::vector<TClick> Clicks;
};

// ln(1 + v) x 0.25 = AFraction: the spectrum value that fills that part of
// the height.
Single SpectrumFor(Double AFraction) { return Single(std::exp(4 * AFraction) - 1); }

class PYXSignalVisualsTest : public PYXSkinControlsTest {
protected:
    void SetUp() override
    {
        PYXSkinControlsTest::SetUp();
        StartUnits({&PYXControlsDisplaysSignalVisualsUnit});
        // The previous host is kept, because Host is a member of the fixture and must not stay
        // installed after it is destroyed.
        PreviousHost = PYXSetSceneHost(&Host);
    }
    void TearDown() override
    {
        PYXSetSceneHost(PreviousHost);
        // One test lowers this global to imitate an older skin, so it is put back here for the
        // tests that follow.
        PYXRunningSkinVersion = PYXCurrentSkinVersion;
        PYXSkinControlsTest::TearDown();
    }
    // A record with every mixed spectrum value AValue.
    static TORVOVisualData Record(Single AValue, bool ASignal = true)
    {
        // Zeroing the record leaves the waveform and the other spectrum channels silent, so a
        // result can come from nothing but the values set below.
        TORVOVisualData data{};
        std::fill(std::begin(data.Spectrum[2]), std::end(data.Spectrum[2]), AValue);
        // The spectrum display reads a nonzero Reserved as "there is a signal". With 0 it ignores
        // the values and lets the columns sink.
        data.Reserved = ASignal ? 1 : 0;
        return data;
    }
    static TORVOVisualData Wave(Single ALeft, Single ARight = 0)
    {
        TORVOVisualData data{};
        // Setting just the first sample of either channel is enough to determine the waveform
        // column. Reserved stays 0, which does not stop the waveform display.
        data.Waveform[0][0] = ALeft;
        data.Waveform[1][0] = ARight;
        return data;
    }
    // The pixels of column X from the top, as one of '.' (transparent),
    // 'b' (black), 'w' (white), 'y' (yellow), '?' (anything else).
    std::string Column(Integer X, Integer AHeight)
    {
        // Painting first makes the string show the current state. Its index is y, so a row can be
        // read off the expected text.
        PaintRoot();
        std::string s;
        for (Integer y = 0; y < AHeight; ++y) {
            const TAlphaColor c = Pixel(X, y);
            s += c == 0 ? '.' : c == 0xFF000000 ? 'b' : c == 0xFFFFFFFF ? 'w' : c == 0xFFFFFF00 ? 'y' : '?';
        }
        return s;
    }

    TSignalTestHost Host;
    TPYXSceneHost* PreviousHost = nullptr;
};
} // namespace

IMPLEMENT_CLASS(TSignalTestVisual, [](TClassBuilder<TSignalTestVisual>& c) {
    c.Implements<IPYXBindingServiceImage>();
    c.Implements<IPYXBindingServiceVisual>();
})

TEST_F(PYXSignalVisualsTest, SpectrumPropertiesAreKeptInTheirRanges)
{
    auto* spectrum = Place<TPYXSpectrumDisplay>(TSize{100, 40});
    // Setter and getter are paired as member pointers so that one loop covers the properties. Out
    // of range values are clamped to the nearer bound: 0 to 255 columns, 0 to 10 for the indent, 1
    // to 100 for both segmentations.
    struct {
        void (TPYXSpectrumDisplay::*Set)(Integer);
        Integer (TPYXSpectrumDisplay::*Get)() const;
        Integer Asked, Kept;
    } cases[] = {
        {&TPYXSpectrumDisplay::SetColumnsCount, &TPYXSpectrumDisplay::ColumnsCount, 300, 255},
        {&TPYXSpectrumDisplay::SetColumnsCount, &TPYXSpectrumDisplay::ColumnsCount, -5, 0},
        {&TPYXSpectrumDisplay::SetColumnsIndent, &TPYXSpectrumDisplay::ColumnsIndent, 15, 10},
        {&TPYXSpectrumDisplay::SetColumnsIndent, &TPYXSpectrumDisplay::ColumnsIndent, -1, 0},
        {&TPYXSpectrumDisplay::SetPeakColumnsSegmentation, &TPYXSpectrumDisplay::PeakColumnsSegmentation, 0, 1},
        {&TPYXSpectrumDisplay::SetPeakColumnsSegmentation, &TPYXSpectrumDisplay::PeakColumnsSegmentation, 100, 100},
        {&TPYXSpectrumDisplay::SetPeakLimitsSegmentation, &TPYXSpectrumDisplay::PeakLimitsSegmentation, 101, 100},
        {&TPYXSpectrumDisplay::SetPeakLimitsSegmentation, &TPYXSpectrumDisplay::PeakLimitsSegmentation, 1, 1},
    };
    for (const auto& c : cases) {
        (spectrum->*c.Set)(c.Asked);
        EXPECT_EQ((spectrum->*c.Get)(), c.Kept) << c.Asked;
    }
    // The name used in stored skins differs from the C++ identifier, so renaming the enumerator
    // must not change the stored text.
    EXPECT_EQ(GetEnumName(TypeInfo<TPYXSignalSource>(), ssSignalRight), u"ssRight");
    const std::string xml = SaveControl(spectrum);
    EXPECT_NE(xml.find("\"Source\" value=\"ssCommon\""), std::string::npos) << "always stored: " << xml;
}

// The pitch is the width divided by the column count, here 100 / 20 = 5, of which one pixel is the
// gap. Offsets holds the first spectrum entry of each column plus one closing entry, so column i
// covers the entries from Offsets[i] up to Offsets[i + 1].
TEST_F(PYXSignalVisualsTest, SpectrumColumnsAreLaidOutOverTheWidth)
{
    auto* spectrum = Place<TPYXSpectrumDisplay>(TSize{100, 40});
    EXPECT_EQ(spectrum->ColumnsWidthTotal(), 5);
    EXPECT_EQ(spectrum->ColumnsWidth(), 4);
    EXPECT_EQ(spectrum->Offsets()[0], 0);
    EXPECT_EQ(spectrum->Offsets()[19], 243);
    EXPECT_EQ(spectrum->Offsets()[20], 255) << "ends the last column";
    // With more columns than pixels the integer pitch is 100 / 255 = 0. The offsets must still be
    // filled up to the closing entry at index 255.
    spectrum->SetColumnsCount(255);
    EXPECT_EQ(spectrum->Offsets()[255], 255) << "the last column ends at entry 254";
    EXPECT_EQ(spectrum->ColumnsWidthTotal(), 0);

    PYXRunningSkinVersion = TPYXSkinVersion::Create(300, 0);
    // A pitch of 3 leaves 10 of the 100 pixels unused at 30 columns, so the count is recalculated
    // as 100 / 3 = 33.
    spectrum->SetColumnsCount(30); // pitch 3, width 2
    EXPECT_EQ(spectrum->ColumnsCount(), 33) << "older skins fill the width";
    spectrum->SetColumnsCount(0);
    // This value would fill the whole height if there were a column, so the empty pixel is due to
    // the count of 0.
    spectrum->VisualDataChanged(Record(100));
    PaintRoot();
    EXPECT_EQ(Pixel(1, 39), 0u) << "no columns, nothing drawn";
}

// A column jumps up to its value at once and falls by 5 per record. Its cap gets a speed from the
// rise, 20 / 3 - 1 = 5, and goes on climbing while the speed drops by one per record, then sinks
// slowly.
TEST_F(PYXSignalVisualsTest, ColumnsJumpAndFallWhileCapsAreThrownAndSink)
{
    auto* spectrum = Place<TPYXSpectrumDisplay>(TSize{100, 40});
    spectrum->VisualDataChanged(Record(SpectrumFor(0.5)));
    EXPECT_EQ(spectrum->Peaks()[0], 20);
    EXPECT_EQ(spectrum->PeaksLimit()[0], 20);
    EXPECT_EQ(spectrum->PeaksLimitSpeed()[0], 5) << "a third of the rise, slowed by one";
    // The column is 20 high and covers rows 20 to 39. The cap is drawn over its top row, which
    // leaves 19 white pixels.
    EXPECT_EQ(Column(1, 40), std::string(20, '.') + "y" + std::string(19, 'w'));
    EXPECT_EQ(Column(4, 40), std::string(40, '.')) << "the gap between columns";

    std::vector<std::pair<Integer, Integer>> ticks; // column, cap
    for (Integer i = 0; i < 8; ++i) {
        spectrum->VisualDataChanged(Record(0));
        ticks.push_back({spectrum->Peaks()[0], spectrum->PeaksLimit()[0]});
    }
    // The cap moves by 5, 4, 3, 2, 1, 0 and then by -1 twice: from 20 it climbs to 35, pauses and
    // sinks to 33. In the upper half the fall stays at 1 per record.
    EXPECT_EQ(ticks, (std::vector<std::pair<Integer, Integer>>{
                         {15, 25}, {10, 29}, {5, 32}, {0, 34}, {0, 35}, {0, 35}, {0, 34}, {0, 33}}));

    spectrum->VisualDataChanged(Record(SpectrumFor(0.5)));
    // These records carry a value but no signal, so the value is ignored and the column goes from
    // 20 to 20 - 3 * 2 = 14.
    for (Integer i = 0; i < 3; ++i)
        spectrum->VisualDataChanged(Record(SpectrumFor(0.5), false));
    EXPECT_EQ(spectrum->Peaks()[0], 14) << "without a signal columns sink by 2";
    // 40 records are enough for both the column and its cap to reach the bottom, where they must
    // stop at 0 and not go negative.
    for (Integer i = 0; i < 40; ++i)
        spectrum->VisualDataChanged(Record(0, false));
    EXPECT_EQ(spectrum->Peaks()[0], 0);
    EXPECT_EQ(spectrum->PeaksLimit()[0], 0);
    EXPECT_EQ(spectrum->PeaksLimitSpeed()[0], -2) << "the lower half sinks by 2";
}

TEST_F(PYXSignalVisualsTest, UnusableSpectrumValuesCountAsSilence)
{
    auto* spectrum = Place<TPYXSpectrumDisplay>(TSize{100, 40});
    // NaN and both infinities give height 0, while the largest finite value is clamped to the full
    // 40. Infinity is therefore not treated as very loud.
    const std::pair<Single, Integer> cases[] = {{std::numeric_limits<Single>::quiet_NaN(), 0},
                                                {std::numeric_limits<Single>::infinity(), 0},
                                                {-std::numeric_limits<Single>::infinity(), 0},
                                                {std::numeric_limits<Single>::max(), 40},
                                                {-SpectrumFor(0.5), 20}}; // the magnitude of a negative value
    for (auto [v, height] : cases) {
        spectrum->VisualDataChanged(Record(v));
        EXPECT_EQ(spectrum->Peaks()[3], height) << v;
        // Columns sink by 2 without a signal, so these 31 records empty even a full column of 40
        // before the next case. A leftover height would hide a wrong result.
        spectrum->VisualDataChanged(Record(0, false));
        for (Integer i = 0; i < 30; ++i)
            spectrum->VisualDataChanged(Record(0, false));
    }
}

TEST_F(PYXSignalVisualsTest, SegmentationAndTexturesShapeTheColumns)
{
    auto* spectrum = Place<TPYXSpectrumDisplay>(TSize{100, 40});
    // Heights are rounded down to a multiple of the segment size: 20 becomes 3 * 6 = 18. The cap
    // uses its own size of 3, of which 18 is a multiple already.
    spectrum->SetPeakColumnsSegmentation(6);
    spectrum->SetPeakLimitsSegmentation(3);
    spectrum->SetDisablePeaks(true);
    FillFrameTexture(spectrum->PeakColumns(), 1, TSize{100, 40});
    spectrum->VisualDataChanged(Record(SpectrumFor(0.5)));
    EXPECT_EQ(spectrum->Peaks()[0], 18);
    EXPECT_EQ(spectrum->PeaksLimit()[0], 18);
    PaintRoot();
    // A height of 18 starts at row 40 - 18 = 22. That row shows the texture and not the cap
    // colour, and the row above stays empty. The cap position is still tracked while caps are
    // disabled.
    EXPECT_EQ(Pixel(1, 22), SkinTestFrameColor(0)) << "the texture revealed by the column";
    EXPECT_EQ(Pixel(1, 21), 0u) << "no cap";
}

TEST_F(PYXSignalVisualsTest, TheSpectrumSwitchShowsOnlyTheBackground)
{
    auto* spectrum = Place<TPYXSpectrumDisplay>(TSize{100, 40});
    Host.Spectrum = false;
    spectrum->VisualDataChanged(Record(SpectrumFor(0.5)));
    EXPECT_EQ(spectrum->Peaks()[0], 0) << "data is ignored";
    FillFrameTexture(spectrum->Skin(), 1, TSize{100, 40});
    // The '?' in all 40 rows means that the skin shows through everywhere, without white column
    // pixels or a cap.
    EXPECT_EQ(Column(1, 40), std::string(40, '?'));
    EXPECT_EQ(Pixel(1, 39), SkinTestFrameColor(0));
    Host.Spectrum = true;
    // The switch is looked up again for new data, so the display resumes without being recreated.
    spectrum->VisualDataChanged(Record(SpectrumFor(0.5)));
    EXPECT_EQ(spectrum->Peaks()[0], 20);
}

TEST_F(PYXSignalVisualsTest, WaveformColumnsAreCentredBandsThatScroll)
{
    auto* wave = Place<TPYXWaveFormDisplay>(TSize{10, 20});
    // The band height is the sample's magnitude times 20 rows, centred: 0.75 gives 15 rows
    // starting at row (20 - 15) / 2 = 2. For ssCommon the greater signed sample is taken before
    // the magnitude, so of -0.9 and -0.25 the latter counts and gives 5 rows. NaN draws nothing
    // and huge values fill the column.
    struct {
        Single Left, Right;
        TPYXSignalSource Source;
        const char* Column;
    } cases[] = {
        {1.0f, 0, ssCommon, "wwwwwwwwwwwwwwwwwwww"},
        {0, 0, ssCommon, "bbbbbbbbbbbbbbbbbbbb"},
        {0.5f, 0, ssSignalLeft, "bbbbbwwwwwwwwwwbbbbb"},
        {0.5f, -0.75f, ssSignalRight, "bbwwwwwwwwwwwwwwwbbb"},
        {-0.9f, -0.25f, ssCommon, "bbbbbbbwwwwwbbbbbbbb"},
        {std::numeric_limits<Single>::quiet_NaN(), 0, ssSignalLeft, "bbbbbbbbbbbbbbbbbbbb"},
        {1e30f, 0, ssSignalLeft, "wwwwwwwwwwwwwwwwwwww"},
    };
    for (const auto& c : cases) {
        wave->SetSource(c.Source);
        wave->VisualDataChanged(Wave(c.Left, c.Right));
        // New data enters at the right edge, which is column 9 of 10.
        EXPECT_EQ(Column(9, 20), c.Column) << c.Left << " " << c.Right;
    }
    // The last case filled its column, so after one silent record that white column must be found
    // at 8.
    wave->VisualDataChanged(Wave(0));
    EXPECT_EQ(Column(8, 20), std::string(20, 'w')) << "the history moved one pixel left";
}

TEST_F(PYXSignalVisualsTest, HistoriesStopOnceEveryColumnIsEmptyAndKeepTheirRightEdge)
{
    auto* wave = Place<TPYXWaveFormDisplay>(TSize{10, 20});
    wave->VisualDataChanged(Wave(1));
    EXPECT_EQ(wave->EmptyColumnCount(), 0);
    // The counter grows with silent records but stops at 11, one more than the 10 columns,
    // although 15 records arrive.
    for (Integer i = 0; i < 15; ++i)
        wave->VisualDataChanged(Wave(0));
    EXPECT_EQ(wave->EmptyColumnCount(), 11) << "one beyond the width: nothing left to show";
    // One full column followed by a silent one leaves a white mark one pixel from the right edge,
    // at 8 of 10. After widening to 15 it must be at 13, again one pixel from the edge.
    wave->VisualDataChanged(Wave(1));
    wave->VisualDataChanged(Wave(0));
    wave->PlaceInfo()->Size()->SetValue(TSize{15, 20});
    // The new size takes effect through the layout, so the root is resized before the buffer is
    // checked.
    Root->Resize(TRect{0, 0, 200, 100});
    ASSERT_EQ(wave->ContentBuffer()->Width(), 15);
    EXPECT_EQ(Column(13, 20), std::string(20, 'w')) << "the history stays at the right edge";
    EXPECT_EQ(Column(2, 20), std::string(20, 'b')) << "the new area is background";

    TNUXRect offsets;
    offsets.SetValue(TRect{2, 3, 4, 5});
    wave->SetContentOffsets(&offsets);
    // Offsets are taken from the sides of the 15 x 20 display: right is 15 - 4 = 11 and bottom 20
    // - 5 = 15. The buffer shrinks to the content width, 11 - 2 = 9.
    EXPECT_EQ(wave->ContentRect(), (TRect{2, 3, 11, 15}));
    EXPECT_EQ(wave->ContentBuffer()->Width(), 9);
    EXPECT_EQ(Column(1, 20), std::string(20, '.')) << "outside the content rectangle";
}

TEST_F(PYXSignalVisualsTest, SpectrogramRowsShowTheirBinsHighFrequenciesOnTop)
{
    auto* gram = Place<TPYXSpectrogramDisplay>(TSize{10, 4});
    // With 256 entries on 4 rows a row shows a single entry, picked at steps of about 64 down from
    // 255. Setting just these four entries shows that the right ones are read.
    TORVOVisualData data{};
    data.Spectrum[2][255] = SpectrumFor(2);                                  // row 0
    data.Spectrum[2][191] = std::numeric_limits<Single>::infinity();         // row 1: 255 - 64
    data.Spectrum[2][127] = SpectrumFor(0.5);                                // row 2: 255 - 128
    data.Spectrum[2][64] = -3;                                               // row 3: 255 - 191
    gram->VisualDataChanged(data);
    PaintRoot();
    EXPECT_EQ(Pixel(9, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(9, 1), 0xFF000000u) << "infinity counts as 0";
    // A level of 0.5 becomes 0.5 * 255 = 127, or 0x7F in each channel. Levels above 1, as in row
    // 0, are cut to full brightness, and the negative value in row 3 counts as 0, unlike in the
    // spectrum columns.
    EXPECT_EQ(Pixel(9, 2), 0xFF7F7F7Fu);
    EXPECT_EQ(Pixel(9, 3), 0xFF000000u);
    EXPECT_EQ(gram->EmptyColumnCount(), 0);

    gram->ColorContent()->SetValue(0x80FF0000);
    gram->ColorBackground()->SetValue(0x00000000);
    gram->VisualDataChanged(data);
    // Index 9 is the last pixel of the top row in a buffer 10 wide, the newest and loudest one.
    // Its red of 255 at alpha 128 must be stored as 128.
    const TRGBQuad top = gram->ContentBuffer()->Colors()[9];
    EXPECT_EQ(std::vector<Integer>({top.rgbRed, top.rgbGreen, top.rgbReserved}), std::vector<Integer>({128, 0, 128}))
        << "premultiplied content";
    PaintRoot();
    // Row 3 has level 0 and so takes the background colour, which is now fully transparent.
    EXPECT_EQ(Pixel(9, 3), 0u) << "a translucent history is blended";
}

TEST_F(PYXSignalVisualsTest, VisualDisplayFollowsItsStateTable)
{
    auto* display = Place<TPYXVisualDisplay>(TSize{40, 20});
    // The cases run on one display, and each starts from the state the previous one ended in, so
    // their order matters. During is the state right after the event, After the one once a
    // possible animation has ended.
    struct {
        bool Animations;
        void (*Event)(TPYXVisualDisplay*);
        TPYXVisualDisplayState During, After;
    } cases[] = {
        {true, [](TPYXVisualDisplay* d) { d->VisualizationModeChanged(1); }, dtExpanding, dtVisual},
        {true, [](TPYXVisualDisplay* d) { d->VisualizationChanged(); }, dtVisualChoosing, dtVisual},
        {true, [](TPYXVisualDisplay* d) { d->VisualizationModeChanged(1); }, dtVisual, dtVisual},
        {true, [](TPYXVisualDisplay* d) { d->VisualizationModeChanged(0); }, dtCollapsing, dtLogo},
        {false, [](TPYXVisualDisplay* d) { d->VisualizationModeChanged(1); }, dtVisual, dtVisual},
        {false, [](TPYXVisualDisplay* d) { d->VisualizationChanged(); }, dtVisual, dtVisual},
        {false, [](TPYXVisualDisplay* d) { d->VisualizationModeChanged(0); }, dtLogo, dtLogo},
    };
    Integer step = 0;
    for (const auto& c : cases) {
        Host.Visual = c.Animations;
        c.Event(display);
        EXPECT_EQ(display->State(), c.During) << "step " << step;
        TNUXAnimation* running = nullptr;
        // An animation has to be registered exactly when the event leads through an intermediate
        // state. Repeating the current mode, or having animations off, starts none.
        EXPECT_EQ(GetAnimationManager()->Find(display, running), c.During != c.After) << "step " << step;
        Advance(150);
        EXPECT_EQ(display->State(), c.During) << "halfway, step " << step;
        // 150 + 200 ms is past the end of the transition, so the final state must be reached.
        Advance(200);
        EXPECT_EQ(display->State(), c.After) << "step " << step;
        ++step;
    }
}

TEST_F(PYXSignalVisualsTest, VisualDisplayShowsTheLogoThenTheBoundPicture)
{
    auto& visual = *New<TSignalTestVisual>();
    // The service is linked but not yet accessible, so the display must stay on its logo.
    visual.Accessible = false;
    Source->Provider->RegisterService(u"Visual", &visual);
    auto* display = Place<TPYXVisualDisplay>(TSize{40, 20});
    FillFrameTexture(display->Skin(), 1, TSize{40, 20});
    display->Bindings()->LinkAdd(Source, u"Visual", u"DisplayValue");
    PaintRoot();
    EXPECT_EQ(Pixel(10, 10), SkinTestFrameColor(0)) << "the logo";

    visual.Accessible = true;
    // The changed flag alone tells the display nothing. The notification makes it ask the service
    // again and start expanding.
    Source->Provider->NotifyPinChanged(u"Visual");
    EXPECT_TRUE(display->VisualMode());
    EXPECT_EQ(display->State(), dtExpanding);
    Advance(150);
    PaintRoot();
    // Halfway through, the logo has moved up 10 of its 20 rows. Row 19 is uncovered and shows the
    // picture at half strength, green 0x80 instead of 0xFF, while row 5 is still logo.
    EXPECT_EQ(Pixel(10, 19), 0xFF008000u) << "the picture fades in under the sliding logo";
    EXPECT_EQ(Pixel(10, 5), SkinTestFrameColor(0)) << "the logo moved up by half its height";
    Advance(200);
    PaintRoot();
    EXPECT_EQ(Pixel(10, 10), 0xFF00FF00u);

    // The width changes from 40 to 50, so the click positions below are fractions of the new size.
    display->PlaceInfo()->Size()->SetValue(TSize{50, 20});
    Root->Resize(TRect{0, 0, 200, 100});
    EXPECT_GE(visual.SizeChanges, 1);

    display->MouseUp(mbLeft, {}, 10, 5);
    display->MouseUp(mbRight, {}, 10, 5);
    display->MouseUp(mbMiddle, {}, 25, 10);
    // Clicks are passed on as fractions of the display: (10, 5) in 50 x 20 gives 0.2 and 0.25. The
    // right click is missing because it is not forwarded.
    EXPECT_EQ(visual.Clicks, (std::vector<TSignalTestVisual::TClick>{{mbLeft, 0.2f, 0.25f}, {mbMiddle, 0.5f, 0.5f}}));
    display->MouseDblClick(mbRight);
    // Of the two double clicks the left one alone switches to full screen, so the count is 1.
    display->MouseDblClick(mbLeft);
    EXPECT_EQ(visual.FullScreenSwitches, 1);
    EXPECT_TRUE(display->MouseGetSupportedButtons().Contains(mbMiddle));
    Integer w = 0, h = 0;
    display->GetDisplaySize(w, h);
    EXPECT_EQ(TSize(w, h), (TSize{50, 20}));

    // Removing the link must end the visual mode at once, since the display has no service left to
    // draw from.
    display->Bindings()->LinksClear();
    EXPECT_FALSE(display->VisualMode()) << "no service, no visualization";
}
