// The 23 textures of the default style source, every frame, on a layered
// window of a real X display: the picture a person looks at
// (ORVO_SCREENSHOT_DIR keeps it), and the screen showing what the textures
// drew. Runs with ORVO_BACKEND=x11 on the display ORVO_TEST_DISPLAY names.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/win/x11/X11Backend.h"
#include "tests/support/ScreenPixel.h"
#include "tests/support/X11TestSupport.h"
#include "tests/version3/X11LayeredSample.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.Styles.h"

using namespace v3;

TEST(V3StylesX11Test, TheDefaultTexturesOnALayeredWindow)
{
    ORVO_SKIP_WITHOUT_X11();
    StartUnits({&X11Unit, &NUXClassesLinksUnit, &NUXGraphicsUnit, &NUXStylesUnit});
    TNUXStyleSource* d = DefaultStyleSource();
    TNUXTexture* textures[] = {
        d->StyleButton()->GetTexture(0),     d->StyleCheckBox()->GetTexture(0),
        d->StyleRadioBox()->GetTexture(0),   d->StyleEditorButton()->GetTexture(0),
        d->StyleEditorButtonSpin()->GetTexture(0), d->StylePopup()->GetTexture(0),
        d->StylePopup()->GetTexture(1),      d->StylePopup()->GetTexture(2),
        d->StyleProgress()->GetTexture(0),   d->StyleScrollBar()->GetTexture(0),
        d->StyleScrollBar()->GetTexture(2),  d->StyleScrollBar()->GetTexture(1),
        d->StyleSlider()->GetTexture(0),     d->StyleSlider()->GetTexture(1),
        d->StyleTabControl()->GetTexture(0), d->StyleTable()->GetTexture(0),
        d->StyleTable()->GetTexture(1),      d->StyleTreeList()->GetTexture(0),
        d->StyleTreeList()->GetTexture(1),   d->StyleTree()->GetTexture(0),
        d->StyleTree()->GetTexture(1),       d->StyleTreeList()->GetTexture(2),
        d->StyleTreeList()->GetTexture(3)};
    // One row per texture: every frame at its size, twice as large, then
    // frame 0 stretched through its margins.
    TTestSurface sheet(1500, 23 * 44 + 8);
    sheet.Fill(Argb(0xFF, 0xE8, 0xE8, 0xE8));
    Integer y = 4;
    for (TNUXTexture* texture : textures) {
        const TSize frame = texture->GetFrameSize();
        const Integer scale = frame.cy * 2 <= 40 ? 2 : 1;
        Integer x = 4;
        for (Integer i = 0; i < texture->FrameCount(); ++i) {
            texture->Draw(sheet.DC, {x, y, x + frame.cx * scale, y + frame.cy * scale}, i);
            x += frame.cx * scale + 4;
        }
        texture->Draw(sheet.DC, {x + 10, y, x + 10 + std::max(frame.cx * 4, 80), y + std::min(frame.cy * 2, 40)}, 0);
        y += 44;
    }
    TLayeredSample window(sheet, 40, 20);
    ASSERT_TRUE(window.Updated);
    X11Screenshot("v3-default-textures");

    // Where the sheet is opaque the screen shows it as drawn.
    Integer checked = 0;
    for (Integer py = 4; py < sheet.Height && checked < 8; py += 37)
        for (Integer px = 5; px < 300 && checked < 8; px += 29)
            if (const uint32_t p = sheet.At(px, py); p >> 24 == 0xFF && p != Argb(0xFF, 0xE8, 0xE8, 0xE8)) {
                EXPECT_EQ(ScreenPixel(40 + px, 20 + py), p & 0xFFFFFF) << px << "," << py;
                ++checked;
            }
    EXPECT_EQ(checked, 8);
    StopUnits();
}
