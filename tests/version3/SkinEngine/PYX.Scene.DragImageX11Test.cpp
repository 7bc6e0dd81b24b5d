// The move and resize previews on a real X display over a grey window (the
// frame shows the window through its middle, the filled preview covers it),
// and the float arrow at a screen edge.
// Runs with ORVO_BACKEND=x11 on the display ORVO_TEST_DISPLAY names.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/win/x11/X11Backend.h"
#include "tests/platform/vcl/FormTestSupport.h"
#include "tests/support/ScreenPixel.h"
#include "tests/support/TestOwned.h"
#include "tests/support/X11TestSupport.h"
#include "version3/Controls/NUX.Controls.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.SkinImage.h"
#include "version3/NUX/NUX.Threading.h"
#include "version3/SkinEngine/PYX.Scene.DragImage.h"
#include "version3/SkinEngine/PYX.Scene.FloatArrow.h"
#include "version3/SkinEngine/PYX.Scene.Forms.h"

namespace v3 {
namespace {

// Messages handled until the screen shows AColor at (X, Y), for a second at most.
uint32_t PixelOnceShown(Integer X, Integer Y, uint32_t AColor)
{
    // The last pixel read is returned even when the wait runs out, so a failing comparison shows
    // the colour that was really there.
    uint32_t pixel = 0;
    for (int i = 0; i < 50; ++i) {
        Application->ProcessMessages();
        pixel = ScreenPixel(X, Y);
        if (pixel == AColor)
            break;
        // Fifty rounds of 20 milliseconds make up the one second limit.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return pixel;
}

TEST(PYXDragImageX11Test, TheFrameAndTheFilledPreviewOverAWindow)
{
    ORVO_SKIP_WITHOUT_X11();
    StartUnits({&X11Unit, &FormsUnit});
    {
        TOwned<TTestForm> back(New<TTestForm>(nullptr));
        back->SetBorderStyle(bsNone);
        // Grey has equal red, green and blue, so the differing byte order of TColor and the screen
        // pixel doesn't matter.
        back->SetColor(TColor(0x606060));
        back->SetBoundsRect({100, 100, 500, 400});
        back->Show();
        // The window has to be on the screen before the previews go over it, or the later pixels
        // would prove nothing.
        ASSERT_EQ(PixelOnceShown(110, 110, 0x606060), 0x606060u);

        TOwned<TPYXDragImage> frame(New<TPYXDragImage>(false, back->Handle()));
        frame->ShowAt({120, 120, 280, 300});
        TOwned<TPYXDragImage> filled(New<TPYXDragImage>(true, back->Handle()));
        filled->ShowAt({320, 120, 480, 300});
        // The frame starts at 120 and is four pixels wide, so 122 lies on its left bar, while 125
        // below is already past it.
        EXPECT_EQ(PixelOnceShown(122, 200, 0x000000), 0x000000u) << "the frame";
        X11Screenshot("v3-drag-images");

        EXPECT_EQ(ScreenPixel(125, 200), 0x606060u) << "the window through the frame's middle";
        EXPECT_EQ(ScreenPixel(200, 200), 0x606060u);
        const uint32_t inner = ScreenPixel(400, 200);
        EXPECT_NE(inner, 0x606060u) << "the filled preview covers the window";
        // Compares the lowest byte, blue, with the third, red. The exact colour depends on
        // blending with the grey behind, so only the tint is checked.
        EXPECT_GT(inner & 0xFF, (inner >> 16) & 0xFF) << "blue inside: " << std::hex << inner;
    }
    StopUnits();
}

TEST(PYXFloatArrowX11Test, TheStartSidesFrameAtTheLeftEdge)
{
    ORVO_SKIP_WITHOUT_X11();
    StartUnits({&X11Unit, &FormsUnit, &NUXClassesLinksUnit, &NUXThreadingUnit, &NUXGraphicsUnit, &NUXControlsUnit});
    {
        // Frame 0 orange, frame 1 green, 16 x 24 each.
        TOwned<TBitmap> picture(New<TBitmap>());
        // With 32 bits per pixel, each scan line can be filled as an array of Cardinal values.
        picture->SetPixelFormat(pf32bit);
        picture->SetSize(32, 24);
        for (Integer y = 0; y < 24; ++y) {
            auto* row = static_cast<Cardinal*>(picture->ScanLine(y));
            for (Integer x = 0; x < 32; ++x)
                row[x] = x < 16 ? 0xFFF08020 : 0xFF20C040;
        }
        TOwned<TNUXSkinImage> image(New<TNUXSkinImage>());
        image->LoadFromBitmap(picture.get());
        // Two frames split the 32 pixel wide picture into halves of 16, one for each colour.
        image->SetFrameCount(2);
        TOwned<TPYXForm> toolbar(New<TPYXForm>(nullptr, 0));
        // The toolbar lies flush with the left screen edge, and the cursor is put beside that
        // edge, halfway down the bar, before the arrow is shown.
        toolbar->SetBoundsRect({0, 0, 60, 600});
        SetCursorPos(1, 300);
        TOwned<TPYXFloatArrow> arrow(New<TPYXFloatArrow>(nullptr));
        arrow->ShowAt(toolbar.get(), {0, tsLeft}, image.get(), true);
        ASSERT_TRUE(arrow->ArrowShown());
        const TRect r = arrow->BoundsRect();
        // The arrow is one frame wide, not the width of the whole picture, and stays on the screen
        // at its left edge.
        EXPECT_EQ(r.Width(), 16);
        EXPECT_EQ(r.Left, 0);
        // The middle of the 16 x 24 frame must be orange, which shows that frame 0 was picked for
        // this side; green would mean frame 1.
        EXPECT_EQ(PixelOnceShown(r.Left + 8, r.Top + 12, 0xF08020), 0xF08020u);
        X11Screenshot("v3-float-arrow");
    }
    StopUnits();
}

} // namespace
} // namespace v3
