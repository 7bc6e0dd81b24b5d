// The move and resize previews: their window, the frame's region, and the
// active caption they leave to the window the user works in.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gfx/Region.h"
#include "platform/win/Layered.h"
#include "platform/win/Window.h"
#include "tests/platform/vcl/FormTestSupport.h"
#include "tests/support/TestOwned.h"
#include "version3/SkinEngine/PYX.Scene.DragImage.h"

namespace v3 {
namespace {

using PYXDragImageTest = TFormsTest;

// Remembers what every WM_NCACTIVATE told it.
class TCaptionForm : public TTestForm {
public:
    using TTestForm::TTestForm;
    // One entry per message, in order: nonzero means the caption is drawn active, 0 inactive.
    std::vector<WPARAM> Captions;

protected:
    void Dispatch(TMessage& Message) override
    {
        if (Message.Msg == WM_NCACTIVATE)
            Captions.push_back(Message.WParam);
        // The message still goes to the form after it is recorded, so its caption behaves as
        // usual.
        TTestForm::Dispatch(Message);
    }
};

TEST_F(PYXDragImageTest, FilledIsTranslucentAndTheOutlineAFourPixelFrame)
{
    TOwned<TTestForm> owner(New<TTestForm>(nullptr));
    owner->SetBoundsRect({100, 100, 300, 300});
    owner->Show();
    for (bool filled : {true, false}) {
        SCOPED_TRACE(filled ? "filled" : "outline");
        TOwned<TPYXDragImage> image(New<TPYXDragImage>(filled, owner->Handle()));
        image->ShowAt({120, 130, 220, 190});
        Pump();
        HWND wnd = image->Handle();
        EXPECT_TRUE(image->ImageShown());
        EXPECT_EQ(image->BoundsRect(), (TRect{120, 130, 220, 190}));
        EXPECT_EQ(GetWindow(wnd, GW_OWNER), owner->Handle());
        // The mask also covers the caption and the sizing border, so equality proves that the
        // window is a bare popup.
        EXPECT_EQ(GetWindowLongPtr(wnd, GWL_STYLE) & (WS_POPUP | WS_CAPTION | WS_THICKFRAME), LONG_PTR(WS_POPUP));
        const LONG_PTR ex = GetWindowLongPtr(wnd, GWL_EXSTYLE);
        for (LONG_PTR flag : {WS_EX_TOOLWINDOW, WS_EX_TOPMOST, WS_EX_NOACTIVATE})
            EXPECT_TRUE(ex & flag) << std::hex << flag;
        EXPECT_EQ(GetActiveWindow(), owner->Handle()) << "showing takes no focus";

        BYTE alpha = 0;
        DWORD flags = 0;
        const bool layered = (ex & WS_EX_LAYERED) && GetLayeredWindowAttributes(wnd, nullptr, &alpha, &flags);
        // Holds in both directions: the filled preview must use a window-wide alpha, and the
        // outline must not.
        EXPECT_EQ(layered && (flags & LWA_ALPHA), filled);
        if (filled) {
            EXPECT_EQ(alpha, 150);
        }

        // GetWindowRgn copies into a region that already exists, hence the empty one made here;
        // the copy belongs to the test, which deletes it below.
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        // ERROR here means that the window has no region set, so its whole rectangle shows.
        const int kind = GetWindowRgn(wnd, region);
        if (filled) {
            EXPECT_EQ(kind, ERROR) << "the whole rectangle";
        } else {
            ASSERT_NE(kind, ERROR);
            // The image is 100 x 60, so a four pixel frame covers 0 to 3 and 96 to 99 across, and
            // 0 to 3 and 56 to 59 down. The points inside the hole, 4,4 and 95,55, are its
            // outermost corners.
            for (TPoint p : {TPoint{0, 0}, TPoint{3, 30}, TPoint{96, 30}, TPoint{50, 56}})
                EXPECT_TRUE(PtInRegion(region, p.X, p.Y)) << p.X << "," << p.Y;
            for (TPoint p : {TPoint{4, 4}, TPoint{50, 30}, TPoint{95, 55}})
                EXPECT_FALSE(PtInRegion(region, p.X, p.Y)) << p.X << "," << p.Y;
            // A new size cuts the frame again.
            image->ShowAt({120, 130, 320, 330});
            Pump();
            ASSERT_NE(GetWindowRgn(wnd, region), ERROR);
            // At 200 x 200 the right bar starts at 196, so 197 is on it; the earlier region ended
            // at 100 and could not contain that point.
            EXPECT_TRUE(PtInRegion(region, 197, 150));
            EXPECT_FALSE(PtInRegion(region, 95, 55));
        }
        DeleteObject(region);
        image->HideImage();
        EXPECT_FALSE(image->ImageShown());
    }
}

TEST_F(PYXDragImageTest, ActivatedItKeepsTheUsersCaptionAndHidesWhenLeft)
{
    TOwned<TCaptionForm> owner(New<TCaptionForm>(nullptr));
    owner->SetBoundsRect({100, 100, 300, 300});
    owner->Show();
    Pump();
    TOwned<TPYXDragImage> image(New<TPYXDragImage>(true, owner->Handle()));
    image->ShowAt({120, 130, 220, 190});
    Pump();

    // The window manager may still hand it the activation.
    Headless().ActivateFromOutside(image->Handle());
    Pump();
    EXPECT_EQ(image->PreviousActiveWindow(), owner->Handle());
    // Stops the test here if nothing was recorded, because back() on an empty vector is undefined.
    ASSERT_FALSE(owner->Captions.empty());
    // Activating the image would normally turn the owner's caption inactive. The last message it
    // got must say active, so the user's window still looks like the one in use.
    EXPECT_EQ(owner->Captions.back(), 1u) << "the owner's caption stays active";
    EXPECT_TRUE(image->ImageShown());

    Headless().DeactivateProgram();
    Pump();
    EXPECT_EQ(owner->Captions.back(), 0u) << "the program went to the background";
    EXPECT_FALSE(image->ImageShown());

    // Shown again because the image hid when the program was deactivated; this time the activation
    // goes to the owner instead of leaving the program.
    image->ShowAt({120, 130, 220, 190});
    Headless().ActivateFromOutside(image->Handle());
    Pump();
    ASSERT_TRUE(image->ImageShown());
    Headless().ActivateFromOutside(owner->Handle());
    Pump();
    EXPECT_FALSE(image->ImageShown()) << "losing the activation hides it";
}

} // namespace
} // namespace v3
