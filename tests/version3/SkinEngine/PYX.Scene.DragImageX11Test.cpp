// The move and resize previews on a real X display over a grey window: the
// frame shows the window through its middle, the filled preview covers it.
// Runs with ORVO_BACKEND=x11 on the display ORVO_TEST_DISPLAY names.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/win/x11/X11Backend.h"
#include "tests/platform/vcl/FormTestSupport.h"
#include "tests/support/ScreenPixel.h"
#include "tests/support/TestOwned.h"
#include "tests/support/X11TestSupport.h"
#include "version3/SkinEngine/PYX.Scene.DragImage.h"

namespace v3 {
namespace {

// Messages handled until the screen shows AColor at (X, Y), for a second at most.
uint32_t PixelOnceShown(Integer X, Integer Y, uint32_t AColor)
{
    uint32_t pixel = 0;
    for (int i = 0; i < 50; ++i) {
        Application->ProcessMessages();
        pixel = ScreenPixel(X, Y);
        if (pixel == AColor)
            break;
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
        back->SetColor(TColor(0x606060));
        back->SetBoundsRect({100, 100, 500, 400});
        back->Show();
        ASSERT_EQ(PixelOnceShown(110, 110, 0x606060), 0x606060u);

        TOwned<TPYXDragImage> frame(New<TPYXDragImage>(false, back->Handle()));
        frame->ShowAt({120, 120, 280, 300});
        TOwned<TPYXDragImage> filled(New<TPYXDragImage>(true, back->Handle()));
        filled->ShowAt({320, 120, 480, 300});
        EXPECT_EQ(PixelOnceShown(122, 200, 0x000000), 0x000000u) << "the frame";
        X11Screenshot("v3-drag-images");

        EXPECT_EQ(ScreenPixel(125, 200), 0x606060u) << "the window through the frame's middle";
        EXPECT_EQ(ScreenPixel(200, 200), 0x606060u);
        const uint32_t inner = ScreenPixel(400, 200);
        EXPECT_NE(inner, 0x606060u) << "the filled preview covers the window";
        EXPECT_GT(inner & 0xFF, (inner >> 16) & 0xFF) << "blue inside: " << std::hex << inner;
    }
    StopUnits();
}

} // namespace
} // namespace v3
