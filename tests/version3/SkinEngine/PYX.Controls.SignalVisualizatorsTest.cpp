// The signal displays fed by a visualization provider: the spectrum's column
// layout, bands, falls and segments, the histories of the spectrogram and
// the waveform, and the visual display's slides.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/version3/SkinEngine/PYX.AnimatedControlsTestSupport.h"
#include "version3/SkinEngine/PYX.Controls.SignalVisualizators.h"

namespace v3 {
namespace {

// Hands every block to its clients, as the preview's provider does.
class TFakeVisualProvider {
public:
    // The displays are not owned here; AddDisplay enters them as it creates them.
    std::vector<IPYXBindingVisualClient*> Clients;
    // The block persists between calls, so a test can call Fill, change single entries and then
    // Send.
    TPYXVisualData Data{};

    // Clients are called directly, one after another, so their state can be checked as soon as
    // this returns.
    void Send()
    {
        for (IPYXBindingVisualClient* client : Clients)
            client->VisualDataChanged(Data);
    }
    // Every band of every spectrum at the value, and the first samples.
    void Fill(Single ASpectrum, Single ASample = 0)
    {
        for (Integer i = 0; i < 256; ++i)
            Data.SpectrumLeft[i] = Data.SpectrumRight[i] = Data.SpectrumCommon[i] = ASpectrum;
        // Both channels get the value in their first sample; the other samples keep what they had.
        Data.WaveFormLeft[0] = Data.WaveFormRight[0] = ASample;
    }
};

// A visualization that paints itself red; calls are counted.
class TFakeVisualization : public TNUXUnknownObject, public virtual IPYXBindingVisualService {
    DECLARE_CLASS(TFakeVisualization, TNUXUnknownObject)
public:
    // Read by the display when the service notifies it, which is why SetAvailable sets this first.
    bool Available = false;
    Integer Toggles = 0;
    // Positions as the display passes them on, in fractions of its size.
    std::vector<std::pair<Single, Single>> Clicks;
    bool ImageIsAvailable() override { return Available; }
    void ImageDisplaySizeChanged() override {}
    void ImageDraw(HDC DC, const TRect& R) override
    {
        HBRUSH brush = CreateSolidBrush(RGB(200, 0, 0));
        const RECT r{R.Left, R.Top, R.Right, R.Bottom};
        FillRect(DC, &r, brush);
        DeleteObject(brush);
    }
    void VisualToggleMode() override { ++Toggles; }
    void VisualClick(TMouseButton, Single X, Single Y) override { Clicks.push_back({X, Y}); }
};
// Both interfaces are registered, so the object can be found as an image and as a visualization.
IMPLEMENT_CLASS(TFakeVisualization, [](TClassBuilder<TFakeVisualization>& c) {
    c.Implements<IPYXBindingServiceImage>();
    c.Implements<IPYXBindingVisualService>();
})

// The spectrum value that shows as AHeight pixels of AClient.
Single LevelFor(Integer AHeight, Integer AClient) { return Single(std::exp(4.0 * AHeight / AClient) - 1); }

// Displays added through AddDisplay receive the blocks of Visuals. A test fills a block, sends it
// and then checks either the display's numbers or a picture painted from it.
class PYXSignalDisplaysTest : public TPYXAnimatedControlsTest {
protected:
    template <class T>
    T* AddDisplay(const TRect& R)
    {
        T* display = Add<T>(R);
        Visuals.Clients.push_back(display);
        return display;
    }
    TFakeVisualProvider Visuals;
};

TEST_F(PYXSignalDisplaysTest, SpectrumColumnsAreFittedToTheWidth)
{
    struct TCase {
        Integer Width, Count, Indent;
        Integer Step, Columns;
    };
    // The step is the width divided by the count asked for, rounded down, and the width divided by
    // the step then gives the real count. For 230 and 20 that is a step of 11 and 21 columns; 215
    // gives 21.5, which goes to the even 22.
    const TCase cases[] = {
        {230, 20, 1, 11, 21}, // 20.9 columns of 11
        {205, 20, 1, 10, 20}, // 20.5 goes to the even 20
        {215, 20, 1, 10, 22},
        {640, 100, 1, 10, 64}, // at most 64
        {100, 10, 12, 10, 10}, // the indent is at most 10: no room, the count stays
    };
    for (const TCase& c : cases) {
        auto* spectrum = Add<TPYXSpectrumDisplay>({0, 0, c.Width, 50});
        // The count is set last, so the fitting already knows the indent.
        spectrum->SetColumnsIndent(c.Indent);
        spectrum->SetColumnsCount(c.Count);
        EXPECT_EQ(spectrum->ColumnStep(), c.Step) << c.Width << " px, " << c.Count;
        EXPECT_EQ(spectrum->ColumnsCount(), c.Columns) << c.Width << " px, " << c.Count;
        EXPECT_LE(spectrum->ColumnsIndent(), 10);
        const std::vector<Byte>& map = spectrum->BinMap();
        // One entry more than there are columns: column k takes the bins from map[k] up to map[k +
        // 1], so the entries have to rise strictly.
        ASSERT_EQ(map.size(), size_t(spectrum->ColumnsCount()) + 1);
        EXPECT_EQ(map.front(), 0);
        for (size_t k = 0; k + 1 < map.size(); ++k)
            EXPECT_GT(map[k + 1], map[k]) << "column " << k << " has a bin of its own";
        EXPECT_GE(map.back(), 250) << "the columns reach the top of the spectrum";
        Free(spectrum);
    }
    auto* spectrum = Add<TPYXSpectrumDisplay>({0, 0, 200, 50});
    spectrum->SetColumnsIndent(12);
    EXPECT_EQ(spectrum->ColumnsIndent(), 10);
    // Values out of range are brought to the nearest limit: a count of -3 becomes 0, and a
    // segmentation of 300 becomes 100.
    spectrum->SetColumnsCount(-3);
    EXPECT_EQ(spectrum->ColumnsCount(), 0);
    EXPECT_TRUE(spectrum->Columns().empty()) << "no columns left to draw";
    spectrum->SetPeakSegmentation(300);
    EXPECT_EQ(spectrum->PeakSegmentation(), 100);
}

TEST_F(PYXSignalDisplaysTest, SpectrumColumnsJumpUpAndFall)
{
    constexpr Integer H = 100;
    auto* spectrum = AddDisplay<TPYXSpectrumDisplay>({0, 0, 200, H});
    const Integer count = spectrum->ColumnsCount();
    EXPECT_FALSE(spectrum->Active()) << "nothing before the first block";

    Visuals.Fill(LevelFor(4, 1)); // e^4 - 1: full height
    Visuals.Send();
    EXPECT_TRUE(spectrum->Active());
    EXPECT_EQ(spectrum->Columns(), std::vector<Word>(size_t(count), H));
    EXPECT_EQ(spectrum->Peaks(), std::vector<Word>(size_t(count), H));
    Visuals.Fill(1e9f);
    Visuals.Send();
    EXPECT_EQ(spectrum->Columns()[0], H) << "clamped to the height";

    struct TStep {
        Single Value;
        Word Column, Peak;
    };
    // A column falls 5 pixels a block and a peak 1. NaN, infinity and negative values count as
    // silence, so 100 goes to 95, 90, 85 and 80. A level of 83 then lifts the column at once,
    // while the peak, still above it, sinks on to 95.
    const TStep steps[] = {
        {0, 95, 99},
        {std::numeric_limits<Single>::quiet_NaN(), 90, 98},
        {std::numeric_limits<Single>::infinity(), 85, 97},
        {-5, 80, 96},
        {LevelFor(83, H), 83, 95},
    };
    for (const TStep& s : steps) {
        Visuals.Fill(s.Value);
        Visuals.Send();
        EXPECT_EQ(spectrum->Columns()[0], s.Column) << "value " << s.Value;
        EXPECT_EQ(spectrum->Peaks()[0], s.Peak) << "value " << s.Value;
    }

    spectrum->SetPeakSegmentation(4);
    Visuals.Fill(0);
    // 20 silent blocks take the column from 83 down to 0 at 5 a block, or the old height would
    // hide the new level.
    for (Integer i = 0; i < 20; ++i)
        Visuals.Send();
    Visuals.Fill(LevelFor(13, H));
    Visuals.Send();
    // Heights are cut down to whole segments: 13 / 4 is 3, and 3 * 4 = 12.
    EXPECT_EQ(spectrum->Columns()[0], 12) << "13 pixels in segments of 4";
}

TEST_F(PYXSignalDisplaysTest, ATallSpectrumKeepsItsFullHeight)
{
    auto* spectrum = AddDisplay<TPYXSpectrumDisplay>({0, 0, 200, 300});
    // LevelFor(4, 1) is exp(16) - 1, which maps to four times the height of whatever display
    // receives it, so the column is clamped to 300. That is more than a byte holds.
    Visuals.Fill(LevelFor(4, 1));
    Visuals.Send();
    EXPECT_EQ(spectrum->Columns()[0], 300);
    EXPECT_EQ(spectrum->Peaks()[0], 300);
    const TPicture picture(spectrum);
    EXPECT_EQ(picture.At(2, 5).rgbRed, 0xFF) << "the column reaches the top";
}

TEST_F(PYXSignalDisplaysTest, SpectrumPaintsColumnsAndPeaksThroughTheirRegions)
{
    constexpr Integer H = 40;
    auto* spectrum = AddDisplay<TPYXSpectrumDisplay>({0, 0, 40, H});
    FillStrip(spectrum->Skin(), 1, 40, H);
    spectrum->SetColumnsCount(4); // columns of 9 every 10 pixels
    spectrum->SetColor(TColor(0x0000FF)); // red
    // The first block raises columns and peaks to 20. The second asks for 10, but the column falls
    // only to 15 and the peak to 19.
    Visuals.Fill(LevelFor(20, H));
    Visuals.Send();
    Visuals.Fill(LevelFor(10, H));
    Visuals.Send(); // columns 15, peaks 19
    {
        const TPicture picture(spectrum);
        // Columns stand on the bottom row: 15 pixels fill rows 25 to 39, so row 24 shows the skin.
        // The peak at height 19 is row 40 - 19 = 21.
        EXPECT_EQ(picture.At(2, H - 1).rgbRed, 0xFF) << "column";
        EXPECT_EQ(picture.At(2, H - 1).rgbReserved, 0xFF) << "opaque";
        EXPECT_EQ(picture.Blue(2, H - 16), FrameLabel(0)) << "above the column: the skin";
        EXPECT_EQ(picture.Blue(9, H - 1), FrameLabel(0)) << "the indent between columns";
        EXPECT_EQ(picture.At(2, H - 19).rgbGreen, 0xFF) << "the peak in its colour";
        EXPECT_EQ(picture.At(2, H - 19).rgbRed, 0xFF);
        EXPECT_EQ(picture.Blue(2, H - 20), FrameLabel(0));
    }
    FillStrip(spectrum->PeakColumns(), 1, 40, H, 100);
    // Turned over, the column fills rows 0 to 14 and the peak lies in row 18, one less than its
    // height of 19.
    spectrum->SetOrientation(guvBottom);
    {
        const TPicture picture(spectrum);
        EXPECT_EQ(picture.Blue(2, 0), FrameLabel(0, 100)) << "the column image, hanging from the top";
        EXPECT_EQ(picture.Blue(2, 15), FrameLabel(0));
        EXPECT_EQ(picture.At(2, 18).rgbGreen, 0xFF) << "the peak at the column's end";
    }
    spectrum->SetDisablePeaks(true);
    EXPECT_EQ(TPicture(spectrum).Blue(2, 18), FrameLabel(0));
}

TEST_F(PYXSignalDisplaysTest, SpectrogramAddsAColumnABlock)
{
    auto* spectrogram = AddDisplay<TPYXSpectrogramDisplay>({0, 0, 20, 10});
    Visuals.Fill(0);
    // Only bins 128 to 255 are loud, so the top of the picture can be told from the bottom.
    for (Integer i = 0; i < 128; ++i)
        Visuals.Data.SpectrumCommon[128 + i] = 1000; // the upper half loud
    Visuals.Send();
    Visuals.Fill(0);
    // The silent second block pushes the loud column from x = 19 to x = 18.
    Visuals.Send();
    const TPicture picture(spectrogram);
    const TRGBQuad loud = picture.At(18, 0);
    // 255 * 255 / 256 is 254 in whole numbers.
    EXPECT_EQ(loud.rgbRed, 254) << "full opaque white on black, divided by 256";
    EXPECT_EQ(loud.rgbGreen, 254);
    EXPECT_EQ(loud.rgbBlue, 254);
    EXPECT_EQ(picture.At(18, 9).rgbRed, 0) << "low frequencies at the bottom: silent";
    EXPECT_EQ(picture.At(19, 0).rgbRed, 0) << "the newest block, silent, on the right";
    EXPECT_EQ(picture.At(17, 0).rgbRed, 0) << "nothing before the first block";
    EXPECT_EQ(picture.At(17, 0).rgbReserved, 255) << "the opaque background";
}

TEST_F(PYXSignalDisplaysTest, WaveformStopsAfterAWidthOfSilence)
{
    constexpr Integer W = 10;
    auto* waveform = AddDisplay<TPYXWaveFormDisplay>({0, 0, W, 10});
    Visuals.Fill(0, 0.5f);
    Visuals.Send();
    {
        const TPicture picture(waveform);
        // A sample of 0.5 on 10 rows gives a bar of 5, starting at (10 - 5) / 2 = 2 and so filling
        // rows 2 to 6.
        for (Integer y = 0; y < 10; ++y)
            EXPECT_EQ(picture.At(W - 1, y).rgbRed, y >= 2 && y < 7 ? 255 : 0) << "a centred bar, row " << y;
    }
    // The scene's own list of invalidated areas; it is cleared before each block, so an entry
    // means that this block caused a repaint.
    auto& repaints = Host->Scene()->Invalidated;
    Visuals.Fill(0, 0);
    Integer repainted = 0;
    // Three widths of silence are sent, but only the first ten blocks, enough to push the bar out,
    // may repaint.
    for (Integer i = 0; i < 3 * W; ++i) {
        repaints.clear();
        Visuals.Send();
        repainted += repaints.empty() ? 0 : 1;
    }
    EXPECT_EQ(repainted, W) << "silence scrolls one full width, then rests";
    EXPECT_EQ(TPicture(waveform).At(W - 1, 4).rgbRed, 0) << "the bar has scrolled out";

    Visuals.Fill(0, -0.8f);
    // Set after Fill, which gives both channels the same sample. The larger value, 0.2, makes a
    // bar of 2 pixels in rows 4 and 5.
    Visuals.Data.WaveFormRight[0] = 0.2f;
    repaints.clear();
    Visuals.Send();
    EXPECT_FALSE(repaints.empty()) << "a sound moves it again";
    EXPECT_EQ(TPicture(waveform).At(W - 1, 0).rgbRed, 0) << "the larger signed sample: 0.2";
    EXPECT_EQ(TPicture(waveform).At(W - 1, 4).rgbRed, 255);
}

TEST_F(PYXSignalDisplaysTest, HistoryKeepsItsNewestColumnsOnResize)
{
    auto* waveform = AddDisplay<TPYXWaveFormDisplay>({0, 0, 20, 10});
    waveform->SetColorBackground(0); // transparent
    Visuals.Fill(0, 1);
    Visuals.Send();
    // The display turns from 20 x 10 into 10 x 20 with a full bar in its newest column, which has
    // to survive the cut and be stretched to the new height.
    Host->Place(waveform, Container, {0, 0, 10, 20});
    Host->Realign();
    Visuals.Fill(0, 0);
    Visuals.Send();
    const TNUXAlphaLayer* history = waveform->History();
    ASSERT_EQ(history->Width(), 10);
    ASSERT_EQ(history->Height(), 20);
    // Row 19, column 8: the silent block has moved the bar one column away from the right edge.
    EXPECT_EQ(history->Bits()[19 * 10 + 8].rgbRed, 255) << "the full bar, stretched, one column in";
    EXPECT_EQ(history->Bits()[19 * 10 + 9].rgbReserved, 0) << "the silent block on a transparent background";
}

class PYXVisualDisplayTest : public PYXSignalDisplaysTest {
protected:
    // The service is registered before the display is linked to it by name.
    TPYXVisualDisplay* AddVisual()
    {
        auto* display = AddDisplay<TPYXVisualDisplay>({0, 0, 30, 30});
        FillStrip(display->Skin(), 1, 30, 30);
        Provider->Provider()->RegisterService(u"Visual", Visualization);
        Link(display, u"Visual", u"DisplayValue");
        return display;
    }
    void SetAvailable(bool AValue)
    {
        // The flag changes before the notification, because the display asks for it in response.
        Visualization->Available = AValue;
        Provider->Notify(u"Visual");
    }
    // Created with the fixture, so each test starts with no clicks or toggles counted.
    TFakeVisualization* Visualization = New<TFakeVisualization>();
};

TEST_F(PYXVisualDisplayTest, TheSkinSlidesAwayAndBack)
{
    auto* display = AddVisual();
    EXPECT_EQ(display->State(), vdsIdle);
    EXPECT_EQ(TPicture(display).Blue(5, 5), FrameLabel(0));

    SetAvailable(true);
    EXPECT_EQ(display->State(), vdsAppearing);
    Ticks(1);
    // The slide takes 15 steps: 255 / 15 = 17 of alpha and 30 / 15 = 2 pixels a tick.
    EXPECT_EQ(display->Alpha(), 17);
    EXPECT_EQ(display->Offset(), -2) << "a fifteenth of the height";
    {
        const TPicture picture(display);
        EXPECT_EQ(picture.Blue(5, 27), FrameLabel(0)) << "the skin moved up by 2";
        EXPECT_EQ(picture.At(5, 29).rgbBlue, 0) << "the visualization shows below it";
    }
    // The 15 steps end one tick earlier; the last tick changes the state.
    Ticks(15);
    EXPECT_EQ(display->State(), vdsShowing);
    EXPECT_EQ(TPicture(display).At(5, 5).rgbRed, 200);

    SetAvailable(false);
    EXPECT_EQ(display->State(), vdsDisappearing);
    EXPECT_EQ(display->Offset(), -30);
    for (Integer step = 1; step <= 15; ++step) {
        Ticks(1);
        EXPECT_FLOAT_EQ(display->Offset(), -30 + 2.0f * step) << "step " << step;
        // Alpha reaches 0 and the offset 0 together at step 15, while the state changes only with
        // the tick after it.
        EXPECT_EQ(display->Alpha(), std::max(255 - 17 * step, 0)) << "step " << step;
    }
    EXPECT_EQ(display->State(), vdsDisappearing);
    Ticks(1);
    EXPECT_EQ(display->State(), vdsIdle);
    // The finished slide leaves no animation running in the manager.
    EXPECT_EQ(AnimationManager()->Count(), 0);
}

TEST_F(PYXVisualDisplayTest, ChangesFadeAndClicksReachTheVisualization)
{
    auto* display = AddVisual();
    SetAvailable(true);
    // More than the 16 ticks the slide needs, so the change starts from the showing state.
    Ticks(20);
    display->VisualizationChanged();
    EXPECT_EQ(display->State(), vdsChanging);
    Ticks(15);
    EXPECT_EQ(display->Alpha(), 255);
    Ticks(1);
    EXPECT_EQ(display->State(), vdsShowing);

    Host->Click({15, 6});
    ASSERT_EQ(Visualization->Clicks.size(), 1u);
    // The click at (15, 6) on a 30 x 30 display is passed on as 15 / 30 and 6 / 30.
    EXPECT_FLOAT_EQ(Visualization->Clicks[0].first, 0.5f);
    EXPECT_FLOAT_EQ(Visualization->Clicks[0].second, 0.2f);
    Host->Click({15, 6}, mbRight);
    EXPECT_EQ(Visualization->Clicks.size(), 1u) << "not the right button";
    display->DblClick();
    EXPECT_EQ(Visualization->Toggles, 1);
}

} // namespace
} // namespace v3
