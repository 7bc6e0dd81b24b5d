/*
 * Draws what lies behind a control into a memory bitmap and reads single pixels back. A blue
 * parent holds a lime sibling below a red control, so the colour found tells which window was
 * painted there and whether it was shifted correctly.
 */
#include <gtest/gtest.h>

#include "Common/Common.ParentBackground.h"
#include "platform/gfx/Gdi.h"
#include "tests/platform/win/WindowingTestSupport.h"
#include "tests/support/TestOwned.h"

namespace {

// A windowed control that paints its colour.
class TSolid : public TCustomControl {
public:
    TSolid(TComponent* AOwner, TColor AColor) : TCustomControl(AOwner) { SetColor(AColor); }

protected:
    void Paint() override
    {
        Canvas()->Brush()->SetColor(Color());
        Canvas()->FillRect(ClientRect());
    }
};

// A 32-bit memory DC, zero-filled.
struct TSurface {
    TSurface(Integer w, Integer h) : Width(w)
    {
        BITMAPINFO info{};
        // The negative height makes the rows run top-down, which At relies on when it computes y *
        // Width + x.
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB};
        Bitmap = CreateDIBSection(0, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&Bits));
        DC = CreateCompatibleDC(0);
        SelectObject(DC, Bitmap);
    }
    ~TSurface()
    {
        // The DC goes first, because a bitmap still selected into a DC cannot be deleted.
        DeleteDC(DC);
        DeleteObject(Bitmap);
    }
    Cardinal At(Integer x, Integer y) const { return Bits[y * Width + x]; }

    Integer Width;
    Cardinal* Bits = nullptr;
    HBITMAP Bitmap;
    HDC DC;
};

// GDI fills write the colour with alpha 0.
Cardinal Gdi(TColor c)
{
    // A COLORREF keeps red in its low byte, while the bitmap's pixels keep blue there, so the
    // channels are reassembled.
    const COLORREF rgb = ColorToRGB(c);
    return (Cardinal(GetRValue(rgb)) << 16) | (Cardinal(GetGValue(rgb)) << 8) | GetBValue(rgb);
}

TEST(CommonParentBackgroundTest, TheControlsCornerLandsOnTheOrigin)
{
    TProbe host(WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 300});
    auto* parent = New<TSolid>(nullptr, clBlue);
    parent->SetBounds(0, 0, 300, 300);
    parent->SetParentWindow(host.Handle);
    auto* below = New<TSolid>(parent, clLime);
    below->SetBounds(20, 20, 40, 100);
    below->SetParent(parent);
    auto* control = New<TSolid>(parent, clRed);
    control->SetBounds(10, 10, 100, 100);
    control->SetParent(parent);

    TSurface s(60, 60);
    // The control's corner maps to (30, 30). The sibling starts at 20 - 10 = 10 within the
    // control, so it appears from 40 on, and (45, 45) is inside it.
    DrawParentBackground(control, s.DC, {30, 30, 60, 60}, true, {30, 30});
    EXPECT_EQ(s.At(35, 35), Gdi(clBlue)) << "the control's (5, 5)";
    EXPECT_EQ(s.At(45, 45), Gdi(clLime)) << "the sibling's corner is the control's (10, 10)";
    EXPECT_EQ(s.At(25, 45), 0u) << "nothing outside the clip";
    // The other two controls were created with parent as their owner and go with it.
    Free(parent);
}

} // namespace
