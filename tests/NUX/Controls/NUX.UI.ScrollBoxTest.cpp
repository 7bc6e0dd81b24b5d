/*
 * Checks how a scroll box derives its client area, content size and view point from its borders
 * and children, and how it paints and takes mouse input. The fixture places a 200 by 100 box at
 * (10, 10) on a host whose client area starts at (100, 100) on the screen, so box pixels are read
 * from (110, 110) on. Layout is settled with Pump before results are read.
 */
#include "NUX/Controls/NUX.UI.ScrollBox.h"

#include <gtest/gtest.h>

#include "platform/rtl/Geometry.h"
#include "tests/NUX/UI/UITestSupport.h"

namespace {

class TNUXScrollBoxTest : public TNUXUITest {
public:
    // Claims the drawing as handled but paints nothing, so a test can tell that the default
    // content is gone. It is public because the tests, which are derived classes, could not form a
    // pointer to a protected member through this class's name.
    void CustomDraw(TObject*, TCanvas* ACanvas, const TRect& R, bool& AHandled)
    {
        ++CustomDraws;
        AHandled = true;
    }

protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        MakeHost(400, 300);
        Box = New<TNUXScrollBox>(Host);
        Box->SetParent(Host);
        Box->SetBounds(10, 10, 200, 100);
        Pump();
    }
    // R is in the parent's client coordinates, so with a scrolled box it is relative to the
    // current view point. Without AParent the child goes into the box.
    TWinControl* Child(const TRect& R, TAlign AAlign = alNone, TAnchors AAnchors = TAnchors{akLeft, akTop},
                       TWinControl* AParent = nullptr)
    {
        auto* c = New<TWinControl>(Host);
        c->SetParent(AParent ? AParent : Box);
        c->SetAnchors(AAnchors);
        c->SetBounds(R.Left, R.Top, R.Width(), R.Height());
        c->SetAlign(AAlign);
        Pump();
        return c;
    }
    static uint32_t Pixel(Integer x, Integer y) { return Headless().ScreenImage(RECT{x, y, x + 1, y + 1}).Pixels[0]; }

    TNUXScrollBox* Box = nullptr;
    int CustomDraws = 0;
};

TEST_F(TNUXScrollBoxTest, ClientAreaIsWindowLessBordersAndBars)
{
    EXPECT_EQ(Box->ClientRect(), (TRect{0, 0, 196, 96}));
    Box->SetBorders(TNUXBorders{mLeft});
    Pump();
    EXPECT_EQ(Box->ClientRect(), (TRect{0, 0, 198, 100}));
    EXPECT_EQ(Box->ClientOrigin(), (TPoint{100 + 10 + 2, 100 + 10}));

    // A child taller than the client brings the vertical bar, which the
    // client area gives way to.
    Box->SetBorders(TNUXBorders{mLeft, mTop, mRight, mBottom});
    Child({0, 0, 50, 300});
    const Integer bar = Box->ViewInfo()->ScrollBarVert()->MeasureSize();
    ASSERT_GT(bar, 0);
    EXPECT_EQ(Box->ViewInfo()->ScrollBarHorz()->MeasureSize(), 0);
    EXPECT_EQ(Box->ClientRect(), (TRect{0, 0, 196 - bar, 96}));
}

TEST_F(TNUXScrollBoxTest, ContentSizeCountsLeftRightAndAnchoredChildren)
{
    Child({0, 0, 150, 20}, alLeft);
    Child({0, 0, 80, 20}, alRight);
    // The aligned children sit side by side, so their widths add up: 150 + 80 = 230.
    EXPECT_EQ(Box->ViewInfo()->ContentSize().cx, 230);
    // Stretching and client-aligned children follow the box, so they add nothing.
    Child({0, 0, 400, 20}, alNone, TAnchors{akLeft, akTop, akRight});
    Child({0, 0, 10, 10}, alClient);
    EXPECT_EQ(Box->ViewInfo()->ContentSize().cx, 230);
    // An unaligned child anchored top-left counts by its far edges.
    Child({10, 150, 30, 170});
    EXPECT_EQ(Box->ViewInfo()->ContentSize().cy, 170);
}

TEST_F(TNUXScrollBoxTest, ViewPointMovesChildrenAndIsClamped)
{
    TWinControl* wide = Child({0, 0, 500, 20});
    Child({0, 0, 20, 300});
    const TRect client = Box->ClientRect();
    Box->SetViewPoint({50, 30});
    EXPECT_EQ(Box->ViewPoint(), (TPoint{50, 30}));
    EXPECT_EQ(wide->Left(), -50);
    EXPECT_EQ(wide->Top(), -30);
    // The content size is unchanged by scrolling.
    EXPECT_EQ(Box->ViewInfo()->ContentSize(), (TSize{500, 300}));
    Box->SetViewPoint({10000, -5});
    // The furthest view point is the content size less the client area, which the two bars have
    // already made smaller; a negative coordinate becomes 0.
    EXPECT_EQ(Box->ViewPoint(), (TPoint{500 - client.Width(), 0}));
}

TEST_F(TNUXScrollBoxTest, MakeVisibleScrollsOnlyWhatFits)
{
    Box->SetBorders({});
    ASSERT_EQ(Box->ClientWidth(), 200);
    Child({0, 0, 600, 20});
    TWinControl* target = Child({250, 0, 300, 20});
    struct {
        TRect R;
        TPoint Expected;
    } cases[] = {
        // In order, each from the view point the one before left.
        {{250, 0, 300, 20}, {100, 0}},  // sticks out right
        {{-30, 0, 10, 20}, {70, 0}},    // sticks out left
        {{-10, 0, 500, 20}, {70, 0}},   // out on both sides
        {{100, 0, 400, 20}, {70, 0}},   // wider than the client
    };
    for (const auto& c : cases) {
        // The rectangles are relative to the client area as scrolled so far. The first ends at 300
        // in a client 200 wide, so the view moves by 100; the second starts 30 left of the edge,
        // so it goes back to 70. The last two are wider than 200 and move nothing.
        Box->MakeVisible(c.R);
        EXPECT_EQ(Box->ViewPoint(), c.Expected) << c.R.Left;
    }

    Box->SetViewPoint({0, 0});
    Box->MakeVisible(target);
    EXPECT_EQ(Box->ViewPoint(), (TPoint{100, 0}));

    // Through an intermediate parent, and never for controls elsewhere.
    Box->SetViewPoint({0, 0});
    TWinControl* panel = Child({100, 0, 500, 20});
    TWinControl* inner = Child({200, 0, 250, 20}, alNone, TAnchors{akLeft, akTop}, panel);
    // The panel's offset counts too: 100 + 250 puts the right edge of inner at 350 in the box.
    Box->MakeVisible(inner);
    EXPECT_EQ(Box->ViewPoint(), (TPoint{350 - Box->ClientWidth(), 0}));
    Box->SetViewPoint({0, 0});
    Box->MakeVisible(Child({300, 0, 400, 20}, alNone, TAnchors{akLeft, akTop}, Host));
    Box->MakeVisible(nullptr);
    EXPECT_EQ(Box->ViewPoint(), (TPoint{0, 0}));
}

TEST_F(TNUXScrollBoxTest, CustomDrawReplacesContentButNotFrame)
{
    Box->Style()->ColorContent1()->SetAsColor(clRed);
    Box->Style()->ColorContent2()->SetAsColor(clRed);
    Box->Style()->ColorBorder1()->SetAsColor(clLime);
    Box->Repaint();
    Pump();
    EXPECT_EQ(Pixel(110 + 100, 110 + 50), Shown(RGB(255, 0, 0)));

    Box->SetOnCustomDraw(TNUXCustomDrawEvent(this, &TNUXScrollBoxTest::CustomDraw));
    // Only the client area is invalidated. The frame pixel at x = 110, the box's first column,
    // must still be lime afterwards.
    Box->InvalidateRect(Box->ClientRect());
    Pump();
    EXPECT_GT(CustomDraws, 0);
    EXPECT_NE(Pixel(110 + 100, 110 + 50), Shown(RGB(255, 0, 0)));
    EXPECT_EQ(Pixel(110, 110 + 50), Shown(RGB(0, 255, 0)));
}

TEST_F(TNUXScrollBoxTest, FrameMouseDrivesBarsOutsideDesignMode)
{
    Child({0, 0, 20, 300});
    const TRect down = Box->ViewInfo()->ScrollBarVert()->ButtonDown()->Bounds();
    // The button's bounds count from the window corner of the box, hence the 110; 3 more pixels
    // put the point inside the button.
    const TPoint at{110 + down.Left + 3, 110 + down.Top + 3};
    EXPECT_EQ(Box->Perform(WM_NCHITTEST, 0, MAKELPARAM(WORD(at.X), WORD(at.Y))), 19);
    Headless().Click(ToPOINT(at));
    Pump();
    EXPECT_GT(Box->ViewPoint().Y, 0);
    EXPECT_TRUE(Box->IsMouseAtControl());

    Box->SetViewPoint({0, 0});
    Box->SetDesigning(true);
    EXPECT_NE(Box->Perform(WM_NCHITTEST, 0, MAKELPARAM(WORD(at.X), WORD(at.Y))), 19);
    // The messages go straight to the box, so this shows that in design mode the box itself leaves
    // the bar alone, whatever the hit test answered.
    Box->Perform(WM_NCLBUTTONDOWN, 0, MAKELPARAM(WORD(at.X), WORD(at.Y)));
    Box->Perform(WM_NCLBUTTONUP, 0, MAKELPARAM(WORD(at.X), WORD(at.Y)));
    EXPECT_EQ(Box->ViewPoint().Y, 0);
}

} // namespace
