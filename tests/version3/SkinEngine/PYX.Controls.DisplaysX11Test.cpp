// A few displays and a running line as their layout paints them, on a
// layered window of a real X display: the sample a person looks at
// (ORVO_SCREENSHOT_DIR keeps it) and the screen showing what they chose.
// Runs with ORVO_BACKEND=x11 on the display ORVO_TEST_DISPLAY names.
#include <gtest/gtest.h>

#include <memory>

#include "platform/vcl/Forms.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/support/ScreenPixel.h"
#include "tests/support/X11TestSupport.h"
#include "tests/version3/SkinEngine/PYX.AnimatedControlsTestSupport.h"
#include "tests/version3/SkinEngine/PYX.ControlsX11Support.h"
#include "tests/version3/X11LayeredSample.h"
#include "version3/Services/Core/ORVO.Core.Messages.h"
#include "version3/SkinEngine/PYX.Controls.Displays.h"
#include "version3/SkinEngine/PYX.Controls.RunningLine.h"

using namespace v3;

namespace {

// The glyph strip "0123456789:- ": digits from dark to light blue, the
// colon orange, the minus red, the blank the panel's colour.
std::initializer_list<uint32_t> GlyphColours()
{
    static const std::initializer_list<uint32_t> colours{0x102040, 0x183060, 0x204080, 0x2850A0, 0x3060C0, 0x3870E0,
                                                         0x5088F0, 0x70A0F0, 0x90B8F8, 0xB0D0FF, 0xF0A030, 0xE03030,
                                                         0x283040};
    return colours;
}

class PYXDisplaysX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        ORVO_SKIP_WITHOUT_X11();
        StartUnits({&X11Unit, &FormsUnit, &ORVOCoreMessagesUnit, &ORVOCoreUnit, &PYXRunningLineUnit});
        Stage = std::make_unique<TPYXControlsStage>(TRect{100, 100, 420, 220});
    }
    void TearDown() override
    {
        Stage.reset();
        StopUnits();
    }

    std::unique_ptr<TPYXControlsStage> Stage;
};

TEST_F(PYXDisplaysX11Test, DigitsTimeRatingTextAndARunningLine)
{
    TPYXTestHost* host = Stage->Host.get();
    TFakeProvider* provider = Stage->Provider;
    TPYXLayoutContainer* container = Stage->Container;
    provider->State->Value = -125;

    auto* digits = host->AddControl<TPYXDigitsDisplay>(container, {12, 12, 72, 36});
    PaintFrames(digits->Skin(), 14, 24, GlyphColours());
    digits->SetIndentBetweenDigits(2);
    digits->SetDigits(4);
    digits->Bindings()->LinkAdd(provider, u"State", u"DisplayValue");
    auto* time = host->AddControl<TPYXTimeDisplay>(container, {100, 12, 196, 36});
    PaintFrames(time->Skin(), 14, 24, GlyphColours());
    time->SetIndentBetweenDigits(2);
    time->Bindings()->LinkAdd(provider, u"State", u"DisplayValue");

    auto* rating = host->AddControl<TPYXRating>(container, {210, 14, 310, 34});
    PaintFrames(rating->Skin(), 20, 20, {0x404850, 0xF0C020, 0xF08020, 0x606060});
    rating->Bindings()->LinkAdd(provider, u"State", u"DisplayValue");

    auto* text = host->AddControl<TPYXTextDisplay>(container, {12, 48, 308, 70});
    text->SetTemplate(u"Plain words in a text display");
    text->Font()->SetColor(TColor(0xF0F0F0));
    text->SetAlignment(taCenter);

    RunningLineController()->Animation()->SetCyclic(true);
    RunningLineController()->Animation()->SetRunning(rraLeft);
    RunningLineController()->SetText(u"Artist - A title that runs across the line");
    auto* line = host->AddControl<TPYXRunningLine>(container, {12, 82, 308, 104});
    PaintFrames(line->Skin(), 296, 22, {0x182028});
    line->Font()->SetColor(TColor(0x60E0A0));
    host->Realign();
    provider->Notify(u"State");
    provider->State->Value = 3;
    provider->Notify(u"State");

    TTestSurface sample(320, 120);
    sample.Fill(Argb(0xFF, 0x28, 0x30, 0x40));
    TCanvas canvas;
    canvas.SetHandle(sample.DC);
    host->Layout()->Paint(&canvas);
    canvas.SetHandle(0);
    // Text drawn through GDI leaves the alpha byte alone: the sample is opaque.
    for (Integer i = 0; i < sample.Width * sample.Height; ++i)
        sample.Bits[i] |= 0xFF000000u;

    TLayeredSample window(sample, 100, 100);
    ASSERT_TRUE(window.Updated);
    X11Screenshot("v3-skin-displays");

    auto screen = [](Integer X, Integer Y) { return ScreenPixel(100 + X, 100 + Y); };
    // "   3" in four cells 16 pixels apart, the time " 00:03" in six.
    EXPECT_EQ(screen(12 + 7, 24), 0x283040u);
    EXPECT_EQ(screen(12 + 3 * 16 + 7, 24), 0x2850A0u);
    EXPECT_EQ(screen(100 + 3 * 16 + 7, 24), 0xF0A030u) << "the colon";
    EXPECT_EQ(screen(100 + 5 * 16 + 7, 24), 0x2850A0u);
    // Three of five stars.
    EXPECT_EQ(screen(210 + 2 * 20 + 10, 24), 0xF0C020u);
    EXPECT_EQ(screen(210 + 3 * 20 + 10, 24), 0x404850u);
    // The running line's text shows on its skin.
    Integer lit = 0;
    for (Integer x = 14; x < 306; ++x)
        for (Integer y = 84; y < 102; ++y)
            lit += screen(x, y) != 0x182028u && screen(x, y) != 0x0C1014u;
    EXPECT_GT(lit, 50);
}

} // namespace
