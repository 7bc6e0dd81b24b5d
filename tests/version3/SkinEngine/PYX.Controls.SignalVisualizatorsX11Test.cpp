// One frame of each signal display, fed a run of data blocks, as their
// layout paints it on a layered window of a real X display: the sample a
// person looks at (ORVO_SCREENSHOT_DIR keeps it) and the screen showing it.
// Runs with ORVO_BACKEND=x11 on the display ORVO_TEST_DISPLAY names.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/vcl/Forms.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/support/ScreenPixel.h"
#include "tests/support/X11TestSupport.h"
#include "tests/version3/SkinEngine/PYX.AnimatedControlsTestSupport.h"
#include "tests/version3/SkinEngine/PYX.ControlsX11Support.h"
#include "tests/version3/X11LayeredSample.h"
#include "version3/SkinEngine/PYX.Controls.SignalVisualizators.h"

using namespace v3;

namespace {

// Bars of three colours across the display.
class TStripedVisualization : public TNUXUnknownObject, public virtual IPYXBindingVisualService {
    DECLARE_CLASS(TStripedVisualization, TNUXUnknownObject)
public:
    bool ImageIsAvailable() override { return true; }
    void ImageDisplaySizeChanged() override {}
    void ImageDraw(HDC DC, const TRect& R) override
    {
        const COLORREF colours[] = {RGB(0xC0, 0x30, 0x60), RGB(0x30, 0x90, 0xC0), RGB(0x90, 0xC0, 0x30)};
        for (Integer i = 0; i < 3; ++i) {
            HBRUSH brush = CreateSolidBrush(colours[i]);
            // Multiplying before dividing lets neighbouring stripes share an edge and the last one
            // end exactly at R.Right: a width of 140 splits at 0, 46, 93 and 140, with no gap from
            // rounding.
            const RECT r{R.Left + R.Width() * i / 3, R.Top, R.Left + R.Width() * (i + 1) / 3, R.Bottom};
            FillRect(DC, &r, brush);
            DeleteObject(brush);
        }
    }
    void VisualToggleMode() override {}
    void VisualClick(TMouseButton, Single, Single) override {}
};
IMPLEMENT_CLASS(TStripedVisualization, [](TClassBuilder<TStripedVisualization>& c) {
    c.Implements<IPYXBindingServiceImage>();
    c.Implements<IPYXBindingVisualService>();
})

// Loud low bands that move with the block; a slowly swelling waveform.
void FillBlock(TPYXVisualData& AData, Integer ABlock)
{
    for (Integer i = 0; i < 256; ++i) {
        // Band 0 swings between 20 and 60 as the block number changes, while band 255 stays near
        // 0.01, so the low bands are loud and the high ones practically silent in every block.
        const double level = 40 * std::exp(-i / 30.0) * (1 + 0.5 * std::sin(0.3 * ABlock + 0.15 * i));
        AData.SpectrumLeft[i] = AData.SpectrumRight[i] = AData.SpectrumCommon[i] = Single(level);
    }
    // Only element 0 of each channel is written; the rest keep the caller's values. The level
    // stays within 0 to 0.8 and is about 0.23 at block 160.
    AData.WaveFormLeft[0] = AData.WaveFormRight[0] = Single(0.8 * std::fabs(std::sin(0.1 * ABlock)));
}

class PYXSignalDisplaysX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        ORVO_SKIP_WITHOUT_X11();
        StartUnits({&X11Unit, &FormsUnit});
        // The stage's 320 x 190 size and its origin at (100, 100) are repeated by the sample
        // surface, the layered window and the screen probes, so they must change together.
        Stage = std::make_unique<TPYXControlsStage>(TRect{100, 100, 420, 290});
    }
    void TearDown() override
    {
        // The stage was built after the units started, so it goes before they stop. After a
        // skipped SetUp it is still null, which reset accepts.
        Stage.reset();
        StopUnits();
    }

    std::unique_ptr<TPYXControlsStage> Stage;
};

TEST_F(PYXSignalDisplaysX11Test, OneFrameOfEachSignalDisplay)
{
    TPYXTestHost* host = Stage->Host.get();
    TPYXLayoutContainer* container = Stage->Container;
    auto* spectrum = host->AddControl<TPYXSpectrumDisplay>(container, {10, 10, 150, 90});
    // TColor keeps red in the low byte, so this value reads back from the screen as 0xF0C020; the
    // ARGB colours below keep their order.
    spectrum->SetColor(TColor(0x20C0F0));
    spectrum->SetColumnsCount(16);
    auto* spectrogram = host->AddControl<TPYXSpectrogramDisplay>(container, {170, 10, 310, 90});
    spectrogram->SetColorContent(0xFF60E0A0);
    auto* waveform = host->AddControl<TPYXWaveFormDisplay>(container, {10, 100, 150, 180});
    waveform->SetColorBackground(0xFF101820);
    waveform->SetColorContent(0xFF40A0FF);
    auto* visual = host->AddControl<TPYXVisualDisplay>(container, {170, 100, 310, 180});
    PaintFrames(visual->Skin(), 140, 80, {0x505860});
    Stage->Provider->Provider()->RegisterService(u"Visual", New<TStripedVisualization>());
    host->Realign();
    visual->Bindings()->LinkAdd(Stage->Provider, u"Visual", u"DisplayValue");
    // The manager's steps until the skin has slid away.
    while (visual->Animate()) {
    }
    // The loop also ends if no animation ever began, so the state is what shows that the
    // visualization has replaced the skin.
    ASSERT_EQ(visual->State(), vdsShowing);

    // Zeroed once, because FillBlock leaves most of the waveform untouched.
    TPYXVisualData data{};
    for (Integer block = 1; block <= 160; ++block) {
        FillBlock(data, block);
        // The four controls have different classes, so each is cast to the shared interface to
        // give the list one element type.
        for (IPYXBindingVisualClient* client : {static_cast<IPYXBindingVisualClient*>(spectrum),
                                                static_cast<IPYXBindingVisualClient*>(spectrogram),
                                                static_cast<IPYXBindingVisualClient*>(waveform),
                                                static_cast<IPYXBindingVisualClient*>(visual)})
            client->VisualDataChanged(data);
    }

    TTestSurface sample(320, 190);
    sample.Fill(0xFF283040);
    TCanvas canvas;
    canvas.SetHandle(sample.DC);
    host->Layout()->Paint(&canvas);
    canvas.SetHandle(0);
    // GDI fills such as the stripes leave the alpha byte at 0, which a window with per-pixel alpha
    // would show as transparent, so every pixel is made opaque first.
    for (Integer i = 0; i < sample.Width * sample.Height; ++i)
        sample.Bits[i] |= 0xFF000000u;

    TLayeredSample window(sample, 100, 100);
    ASSERT_TRUE(window.Updated);
    X11Screenshot("v3-signal-displays");

    auto screen = [](Integer X, Integer Y) { return ScreenPixel(100 + X, 100 + Y); };
    EXPECT_EQ(screen(12, 88), 0xF0C020u) << "the lowest column rises from the bottom";
    // The last pixel of the first column's step lies in the gap, where the sample's own fill shows
    // through.
    EXPECT_EQ(screen(10 + spectrum->ColumnStep() - 1, 88), 0x283040u) << "the indent between columns";
    EXPECT_NE(screen(305, 88), 0x000000u) << "the spectrogram's loud low bands";
    EXPECT_EQ(screen(305, 12), 0x000000u) << "its silent top";
    EXPECT_EQ(screen(145, 140), 0x40A0FFu) << "the waveform's centred bar";
    EXPECT_EQ(screen(145, 101), 0x101820u);
    // This is 10 pixels into the display, inside the first stripe, which ends at 46; the skin
    // would read 0x505860 here.
    EXPECT_EQ(screen(180, 140), 0xC03060u) << "the visualization in place of the skin";
}

} // namespace
