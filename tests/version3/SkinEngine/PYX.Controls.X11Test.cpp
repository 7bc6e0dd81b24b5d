// Buttons in their four looks, a slider, a scroll bar and a gauge as their
// layout paints them, on a layered window of a real X display: the sample a
// person looks at (ORVO_SCREENSHOT_DIR keeps it) and the screen showing the
// frames the controls chose. Runs with ORVO_BACKEND=x11 on the display
// ORVO_TEST_DISPLAY names.
#include <gtest/gtest.h>

#include <memory>

#include "platform/vcl/Forms.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/support/ScreenPixel.h"
#include "tests/support/X11TestSupport.h"
#include "tests/version3/SkinEngine/PYX.AnimatedControlsTestSupport.h"
#include "tests/version3/SkinEngine/PYX.ControlsX11Support.h"
#include "tests/version3/X11LayeredSample.h"
#include "version3/SkinEngine/PYX.Controls.Buttons.h"
#include "version3/SkinEngine/PYX.Controls.Gauge.h"
#include "version3/SkinEngine/PYX.Controls.ScrollBar.h"
#include "version3/SkinEngine/PYX.Controls.Sliders.h"

using namespace v3;

namespace {

constexpr uint32_t Panel = 0x283040;

class PYXControlsX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        ORVO_SKIP_WITHOUT_X11();
        StartUnits({&X11Unit, &FormsUnit});
        Stage = std::make_unique<TPYXControlsStage>(TRect{100, 100, 420, 300});
    }
    void TearDown() override
    {
        Stage.reset();
        StopUnits();
    }

    std::unique_ptr<TPYXControlsStage> Stage;
};

TEST_F(PYXControlsX11Test, StandardControlsOnALayeredWindow)
{
    TPYXTestHost* host = Stage->Host.get();
    TFakeProvider* provider = Stage->Provider;
    TPYXLayoutContainer* container = Stage->Container;
    // Normal, hot, pressed and disabled buttons.
    TPYXButton* buttons[4];
    for (Integer i = 0; i < 4; ++i) {
        buttons[i] = host->AddControl<TPYXButton>(container, {12 + i * 70, 12, 72 + i * 70, 36});
        PaintFrames(buttons[i]->Skin(), 60, 24, {0x3070C0, 0x50A0F0, 0x183860, 0x707070});
    }
    buttons[3]->SetEnabled(false);
    // Hot by its "Flashing" pin; pressed by the pointer, which stays down.
    buttons[1]->Bindings()->LinkAdd(provider, u"Flashing", u"Flashing");
    provider->Flashing->Value = true;
    provider->Notify(u"Flashing");
    host->MouseMove({180, 24});
    host->MouseDown(mbLeft, {180, 24});

    auto* slider = host->AddControl<TPYXSliderHorizontal>(container, {12, 60, 212, 72});
    PaintFrames(slider->Skin(), 200, 12, {0x505860, 0x30A0E0});
    PaintFrames(slider->SkinThumb(), 12, 12, {0xF0F0F0});
    slider->Bindings()->LinkAdd(provider, u"Slider", u"Action");
    provider->Slider->Progress = 60;
    provider->Notify(u"Slider");

    auto* gauge = host->AddControl<TPYXGauge>(container, {12, 96, 212, 110});
    PaintFrames(gauge->Skin(), 200, 14, {0x202020, 0x40C040});
    gauge->Bindings()->LinkAdd(provider, u"State", u"DisplayValue");
    provider->State->Value = 70;
    provider->Notify(u"State");

    auto* bar = host->AddControl<TPYXScrollBar>(container, {290, 12, 304, 182});
    PaintFrames(bar->Skin(), 14, 20, {0x384048});
    PaintFrames(bar->SkinButtonUp(), 14, 14, {0xA0A0A0, 0xD0D0D0, 0x606060, 0x505050});
    PaintFrames(bar->SkinButtonDown(), 14, 14, {0xA0A0A0, 0xD0D0D0, 0x606060, 0x505050});
    PaintFrames(bar->SkinThumb(), 14, 24, {0xC08030, 0xE0A050, 0x805020, 0x505050});
    bar->Bindings()->LinkAdd(provider, u"Scroll", u"Action");
    provider->Scroll->Position = 45;
    provider->Notify(u"Scroll");
    host->Realign();

    TTestSurface sample(320, 200);
    sample.Fill(Argb(0xFF, 0x28, 0x30, 0x40));
    TCanvas canvas;
    canvas.SetHandle(sample.DC);
    host->Layout()->Paint(&canvas);
    canvas.SetHandle(0);

    TLayeredSample window(sample, 100, 100);
    ASSERT_TRUE(window.Updated);
    X11Screenshot("v3-skin-controls");

    auto screen = [](Integer X, Integer Y) { return ScreenPixel(100 + X, 100 + Y); };
    // The buttons' looks: normal, hot, pressed, disabled.
    EXPECT_EQ(screen(40, 24), 0x3070C0u);
    EXPECT_EQ(screen(110, 24), 0x50A0F0u);
    EXPECT_EQ(screen(180, 24), 0x183860u);
    EXPECT_EQ(screen(250, 24), 0x707070u);
    // The slider fills up to its thumb at 60 %, the gauge to 70 %.
    const Integer thumb = 12 + slider->PositionFromProgress(60);
    EXPECT_EQ(screen(30, 66), 0x30A0E0u);
    EXPECT_EQ(screen(thumb, 66), 0xF0F0F0u);
    EXPECT_EQ(screen(190, 66), 0x505860u);
    EXPECT_EQ(screen(12 + 130, 103), 0x40C040u);
    EXPECT_EQ(screen(12 + 150, 103), 0x202020u);
    // The scroll bar's arrows at both ends, its thumb between.
    EXPECT_EQ(screen(297, 19), 0xA0A0A0u);
    EXPECT_EQ(screen(297, 175), 0xA0A0A0u);
    const TRect thumbRect = bar->ViewInfo()->Thumbnail()->Bounds();
    EXPECT_EQ(screen(297, 12 + (thumbRect.Top + thumbRect.Bottom) / 2), 0xC08030u);
    EXPECT_EQ(screen(310, 190), Panel);
}

} // namespace
