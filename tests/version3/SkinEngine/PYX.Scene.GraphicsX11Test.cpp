// Skin-font text on a layered window of a real X display: the sample that a
// person looks at (ORVO_SCREENSHOT_DIR keeps it), and the screen showing the
// pixels the renderer made. Runs with ORVO_BACKEND=x11 on the display
// ORVO_TEST_DISPLAY names.
#include <gtest/gtest.h>

#include "platform/win/x11/X11Backend.h"
#include "tests/support/ScreenPixel.h"
#include "tests/support/X11TestSupport.h"
#include "tests/version3/NUX/Text32TestSupport.h"
#include "tests/version3/X11LayeredSample.h"
#include "version3/NUX/NUX.Graphics.Text32.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/SkinEngine/PYX.Scene.Graphics.h"

using namespace v3;

TEST(PYXFontX11Test, ATextSampleOnALayeredWindow)
{
    ORVO_SKIP_WITHOUT_X11();
    StartUnits({&X11Unit, &NUXGraphicsUnit, &NUXGraphicsText32Unit});
    TTestSurface sample(460, 170);
    sample.Fill(Argb(0xFF, 0x28, 0x30, 0x40));
    TPYXFont font;
    font.SetName(u"DejaVu Sans");
    font.SetHeight(-22);
    font.SetColor(clWhite);
    font.SetShadowColor(clBlack);
    DrawTextWithShadow(sample.DC, {12, 8, 448, 40}, u"Skin caption with a shadow", &font, taLeftJustify,
                       taAlignTop, false, clDefault);
    font.SetShadowColor(clNone);
    DrawText32(sample.DC, {12, 44, 448, 76}, u"Centred, in orange", &font, taCenter, taAlignTop, false, 0x0080FF);
    DrawText32(sample.DC, {12, 80, 200, 112}, u"A caption far too long for its box", &font, taLeftJustify,
               taAlignTop, true, 0xFFC040);
    font.SetHeight(-16);
    DrawTextDuplicated32(sample.DC, {12, 120, 448, 160}, u"Scrolling title", {-40, 8}, 200, &font, 0x80FF80);

    TLayeredSample window(sample, 100, 100);
    ASSERT_TRUE(window.Updated);
    X11Screenshot("v3-text-sample");

    // Every pixel is opaque, so the screen shows exactly what was drawn: the
    // white text, its black shadow and the panel.
    Integer checked = 0;
    for (Integer x = 12; x < 300 && checked < 6; x += 3)
        for (Integer y = 8; y < 40 && checked < 6; ++y) {
            if (sample.At(x, y) == 0xFFFFFFFFu) {
                EXPECT_EQ(ScreenPixel(100 + x, 100 + y), 0xFFFFFFu) << x << "," << y;
                ++checked;
            }
        }
    EXPECT_EQ(checked, 6);
    EXPECT_EQ(ScreenPixel(100 + 455, 100 + 165), 0x283040u) << "the panel";
    StopUnits();
}
