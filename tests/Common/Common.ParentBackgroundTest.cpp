#include <gtest/gtest.h>

#include "Common/Common.ParentBackground.h"
#include "platform/gfx/Gdi.h"
#include "tests/platform/win/WindowingTestSupport.h"
#include "tests/support/TestOwned.h"
#include "tests/support/TestSurface.h"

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

// GDI fills write the colour with alpha 0.
Cardinal Gdi(TColor c)
{
    const COLORREF rgb = ColorToRGB(c);
    return (Cardinal(GetRValue(rgb)) << 16) | (Cardinal(GetGValue(rgb)) << 8) | GetBValue(rgb);
}

// A blue parent with a lime sibling below the red control and a yellow one
// above it.
class CommonParentBackgroundTest : public testing::Test {
protected:
    CommonParentBackgroundTest()
    {
        Parent = New<TSolid>(nullptr, clBlue);
        Parent->SetBounds(0, 0, 300, 300);
        Parent->SetParentWindow(Host.Handle);
        auto* below = New<TSolid>(Parent, clLime);
        below->SetBounds(20, 20, 40, 100);
        below->SetParent(Parent);
        Control = New<TSolid>(Parent, clRed);
        Control->SetBounds(10, 10, 100, 100);
        Control->SetParent(Parent);
        auto* above = New<TSolid>(Parent, clYellow); // comes after the control: not drawn
        above->SetBounds(60, 10, 20, 20);
        above->SetParent(Parent);
    }
    ~CommonParentBackgroundTest() override { Free(Parent); }

    TProbe Host{WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 300}};
    TSolid* Parent;
    TSolid* Control;
};

TEST_F(CommonParentBackgroundTest, TheParentAndTheWindowedSiblingsBelowShow)
{
    for (bool siblings : {true, false}) {
        TTestSurface s(100, 100);
        DrawParentBackground(Control, s.DC, {0, 0, 100, 100}, siblings);
        EXPECT_EQ(s.At(5, 5), Gdi(clBlue)) << siblings;
        EXPECT_EQ(s.At(15, 15), siblings ? Gdi(clLime) : Gdi(clBlue)) << "the sibling below, in control coordinates";
        EXPECT_EQ(s.At(55, 5), Gdi(clBlue)) << "never the sibling above";
    }
    TTestSurface clipped(100, 100);
    DrawParentBackground(Control, clipped.DC, {0, 0, 10, 10}, true);
    EXPECT_EQ(clipped.At(5, 5), Gdi(clBlue));
    EXPECT_EQ(clipped.At(50, 50), 0u) << "only the clip is drawn";
}

TEST_F(CommonParentBackgroundTest, TheControlsCornerLandsOnTheOrigin)
{
    TTestSurface s(60, 60);
    DrawParentBackground(Control, s.DC, {30, 30, 60, 60}, true, {30, 30});
    EXPECT_EQ(s.At(35, 35), Gdi(clBlue)) << "the control's (5, 5)";
    EXPECT_EQ(s.At(45, 45), Gdi(clLime)) << "the sibling's corner is the control's (10, 10)";
    EXPECT_EQ(s.At(25, 45), 0u) << "nothing outside the clip";
}

} // namespace
