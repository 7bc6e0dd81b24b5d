/*
 * Checks how a scrolling view lays out its bars and moves its view port, both through direct calls
 * and through simulated wheel, button, track and thumb input. SetContent gives the view a new
 * content size and signals a layout change, after which bars, client area and view port can be
 * read back. The expected numbers rest on a 200 x 150 engine, bars 16 pixels thick and a line step
 * of 5 pixels. Repeating actions run on the test clock through Advance, and simulated input takes
 * effect in Pump.
 */
#include <gtest/gtest.h>

#include "NUX/UI/NUX.UI.CompoundControl.SubClass.Scrollbox.h"
#include "tests/NUX/UI/ScrollTestSupport.h"
#include "tests/NUX/UI/UITestSupport.h"

using namespace scrolltest;

namespace {

// A 200 x 150 engine at (10, 10) of the host's client area (screen 110, 110).
class NUXScrollContainerTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        MakeHost(400, 300);
        Control = New<TTestScrollControl>(Host);
        Control->SetParent(Host);
        Control->SetBounds(10, 10, 200, 150);
        Pump();
    }
    TTestScrollView* View() const { return Control->View(); }
    // The layout change is signalled by hand after the assignment, so the bars and the view port
    // limits already fit the new size when this returns.
    void SetContent(Integer AWidth, Integer AHeight)
    {
        View()->Content = {AWidth, AHeight};
        Control->Engine()->Changed(sccLayout);
    }
    static POINT At(Integer x, Integer y) { return POINT{110 + x, 110 + y}; }
    // Screen point of a point inside a view info.
    static POINT In(const TRect& r, Integer dx, Integer dy) { return At(r.Left + dx, r.Top + dy); }

    TTestScrollControl* Control = nullptr;
};

TEST_F(NUXScrollContainerTest, BarsShowWhenTheContentExceedsTheClient)
{
    struct Case {
        TSize Content;
        bool Horz, Vert;
        TRect Client;
    };
    // A bar takes 16 pixels from the client: 150 - 16 = 134 and 200 - 16 = 184. In the last case
    // 190 would fit into 200, but the vertical bar leaves only 184, so the horizontal bar appears
    // too.
    const Case cases[] = {
        {{200, 150}, false, false, {0, 0, 200, 150}},
        {{201, 150}, false, false, {0, 0, 200, 150}}, // scrollable by one pixel, but no bar
        {{202, 100}, true, false, {0, 0, 200, 134}},
        {{180, 300}, false, true, {0, 0, 184, 150}},
        {{190, 300}, true, true, {0, 0, 184, 134}}, // the vertical bar makes the horizontal one needed
    };
    for (const Case& c : cases) {
        SetContent(c.Content.cx, c.Content.cy);
        EXPECT_EQ(View()->ScrollBarHorz()->Visible(), c.Horz) << c.Content.cx << "x" << c.Content.cy;
        EXPECT_EQ(View()->ScrollBarVert()->Visible(), c.Vert) << c.Content.cx << "x" << c.Content.cy;
        EXPECT_EQ(View()->ClientBounds(), c.Client) << c.Content.cx << "x" << c.Content.cy;
    }
    // Scrollable by one pixel, but no bar (from a state without bars).
    TNUXScrollContainerScrollInfo info;
    SetContent(10, 10);
    SetContent(201, 150);
    EXPECT_EQ(View()->VisibleScrollBars(), TNUXVisibleScrollBars{});
    EXPECT_TRUE(View()->GetScrollInfo(sbHorizontal, info));
    EXPECT_EQ(info, (TNUXScrollContainerScrollInfo{0, 200, 5, 200, 0}));
    SetContent(190, 300);
    // With both bars showing, the 16 x 16 corner between them goes to the size grip, and each bar
    // stops at its edge.
    EXPECT_EQ(View()->SizeGripArea(), (TRect{184, 134, 200, 150}));
    EXPECT_EQ(View()->ScrollBarVert()->Bounds(), (TRect{184, 0, 200, 134}));
    EXPECT_EQ(View()->ScrollBarHorz()->Bounds(), (TRect{0, 134, 184, 150}));
}

TEST_F(NUXScrollContainerTest, ViewPortIsClampedToTheContent)
{
    SetContent(400, 400);
    // The largest offset is the content less the client area. Both bars show, so that is 400 - 184
    // = 216 across and 400 - 134 = 266 down.
    View()->SetViewPort({1000, 1000});
    EXPECT_EQ(View()->ViewPort(), (TPoint{400 - 184, 400 - 134}));
    // Each axis is clamped by itself: -5 becomes 0 while 20 stays.
    View()->SetViewPort({-5, 20});
    EXPECT_EQ(View()->ViewPort(), (TPoint{0, 20}));
    View()->SetViewPort({1000, 1000});
    // Shrinking the content pulls the view port back without another SetViewPort, from (216, 266)
    // to (116, 166).
    SetContent(300, 300);
    EXPECT_EQ(View()->ViewPort(), (TPoint{300 - 184, 300 - 134}));
    SetContent(100, 100);
    EXPECT_EQ(View()->ViewPort(), (TPoint{0, 0}));
    EXPECT_EQ(View()->VisibleScrollBars(), TNUXVisibleScrollBars{});
}

TEST_F(NUXScrollContainerTest, ScrollCodesMoveTheViewPort)
{
    SetContent(100, 600);
    struct Case {
        TScrollCode Code;
        Integer Y;
    };
    // Each row goes on from the one before. A page is the client height of 150, so 10 + 150 = 160
    // and 155 - 150 = 5; the bottom is 600 - 150 = 450, and scTrack leaves the position as it is.
    const Case cases[] = {{scLineDown, 5}, {scLineDown, 10}, {scPageDown, 160}, {scLineUp, 155},
                          {scPageUp, 5},   {scBottom, 450},  {scTrack, 450},    {scTop, 0}};
    for (const Case& c : cases) {
        Control->Engine()->ScrollVertically(c.Code);
        EXPECT_EQ(View()->ViewPortY(), c.Y) << int(c.Code);
    }
    // Content 100 wide fits into the client, so there is no way to go sideways.
    Control->Engine()->ScrollHorizontally(scLineDown);
    EXPECT_EQ(View()->ViewPortX(), 0);
}

TEST_F(NUXScrollContainerTest, WheelScrollsAndTheThumbFollows)
{
    SetContent(100, 600);
    Headless().MoveMouse(At(50, 50));
    Pump();
    Headless().TurnWheel(-120);
    Pump();
    // The expected offset is worked out from the number of wheel calls the controller logged, 5
    // pixels each, so the test does not depend on how many calls one notch makes.
    EXPECT_EQ(View()->ViewPortY(), 5 * Integer(Control->Engine()->TestController()->Wheel.size()));
    // Without this, the check above would also pass with no wheel call and no movement at all.
    EXPECT_GT(View()->ViewPortY(), 0);
    const TNUXCompoundControlSubClassScrollBarViewInfo* bar = View()->ScrollBarVert();
    EXPECT_EQ(bar->ScrollInfo().Position, View()->ViewPortY());
    // The content moved with the view port.
    EXPECT_EQ(View()->CellView->Bounds().Top, 20 - View()->ViewPortY());
}

TEST_F(NUXScrollContainerTest, LineButtonsScrollFivePixelsAndRepeat)
{
    SetContent(100, 600);
    const TRect down = View()->ScrollBarVert()->ButtonDown()->Bounds();
    EXPECT_EQ(down, (TRect{184, 150 - Thickness, 200, 150}));
    Headless().MoveMouse(In(down, 5, 5));
    Headless().PressButton();
    Pump();
    EXPECT_EQ(View()->ViewPortY(), 5);
    EXPECT_EQ(View()->ScrollBarVert()->ButtonDown()->State(), msbsPressed);
    // The press scrolled one line at once. The first repeat comes after 400 ms and the next ones
    // 60 ms apart, which gives 5, 10, 15 and 20.
    Advance(400);
    EXPECT_EQ(View()->ViewPortY(), 10);
    Advance(60);
    Advance(60);
    EXPECT_EQ(View()->ViewPortY(), 20);
    Headless().ReleaseButton();
    Pump();
    Advance(200);
    EXPECT_EQ(View()->ViewPortY(), 20);
    EXPECT_EQ(View()->ScrollBarVert()->ButtonDown()->Timer(), nullptr);
    // A click on the up button scrolls back one line.
    Headless().Click(In(View()->ScrollBarVert()->ButtonUp()->Bounds(), 5, 5));
    Pump();
    EXPECT_EQ(View()->ViewPortY(), 15);
}

TEST_F(NUXScrollContainerTest, TrackPressPagesTowardsThePoint)
{
    SetContent(100, 600);
    // The bar is 150 high, and its two 16-pixel buttons leave a track of 118. 118 * 150 / 600 =
    // 29.5, which rounds to 30.
    TNUXCompoundControlSubClassScrollBarViewInfo* bar = View()->ScrollBarVert();
    // Track 118 pixels; page 150 of 600: 30 pixels per page.
    EXPECT_EQ(bar->PageSizeInPixels(), 30);
    Headless().MoveMouse(At(190, 110));
    Headless().PressButton();
    Pump();
    // Reads the bounds anew at each call, because the thumb moves between the checks.
    auto centre = [&] {
        const TRect r = bar->Thumbnail()->Bounds();
        return (r.Top + r.Bottom) / 2;
    };
    const Integer first = centre();
    EXPECT_GT(View()->ViewPortY(), 0);
    Advance(400);
    EXPECT_GT(centre(), first);
    // The track holds about four pages of 30 pixels, so ten more repeats are enough to reach the
    // pressed point.
    for (int i = 0; i < 10; ++i)
        Advance(60);
    // It stops with the centre on the pressed point.
    EXPECT_LE(std::abs(centre() - 110), 1);
    const Integer settled = View()->ViewPortY();
    // The button is still down for two more repeat intervals, and the thumb must neither run past
    // the point nor swing back.
    Advance(120);
    EXPECT_EQ(View()->ViewPortY(), settled);
    Headless().ReleaseButton();
    Pump();
    EXPECT_EQ(bar->ScrollTimer(), nullptr);
}

TEST_F(NUXScrollContainerTest, ThumbDragScrollsRestoresFarAwayAndEscapeCancels)
{
    SetContent(100, 600);
    TNUXCompoundControlSubClassScrollBarViewInfo* bar = View()->ScrollBarVert();
    const TRect thumb = bar->Thumbnail()->Bounds();
    Headless().MoveMouse(In(thumb, 5, 5));
    Headless().PressButton();
    Pump();
    Headless().MoveMouse(In(thumb, 5, 45));
    Pump();
    EXPECT_TRUE(Control->Engine()->Controller()->DragAndDropController()->IsActive());
    const Integer dragged = View()->ViewPortY();
    // The scroll range of 600 - 150 = 450 is spread over the height of TrackArea, and the thumb
    // was pulled 40 pixels along it.
    EXPECT_EQ(dragged, MulDiv(450, 40, bar->TrackArea().Height()));
    // More than 120 pixels to the left of the bar: back to the start.
    Headless().MoveMouse(At(184 - 125, thumb.Top + 45));
    Pump();
    EXPECT_EQ(View()->ViewPortY(), 0);
    // Coming back near the bar brings the dragged position back, so moving away only suspends the
    // drag.
    Headless().MoveMouse(In(thumb, 5, 45));
    Pump();
    EXPECT_EQ(View()->ViewPortY(), dragged);
    // Escape finishes the drag cancelled: the start position comes back.
    Control->SetFocus();
    Headless().TypeKey(VK_ESCAPE);
    Pump();
    EXPECT_FALSE(Control->Engine()->Controller()->DragAndDropController()->IsActive());
    EXPECT_EQ(View()->ViewPortY(), 0);
    // The late release must not apply the dragged position again.
    Headless().ReleaseButton();
    Pump();
    EXPECT_EQ(View()->ViewPortY(), 0);
}

TEST_F(NUXScrollContainerTest, FreeingTheControlDuringAThumbDragIsSafe)
{
    SetContent(100, 600);
    const TRect thumb = View()->ScrollBarVert()->Thumbnail()->Bounds();
    Headless().MoveMouse(In(thumb, 5, 5));
    Headless().PressButton();
    Pump();
    Headless().MoveMouse(In(thumb, 5, 45));
    Pump();
    ASSERT_TRUE(Control->Engine()->Controller()->DragAndDropController()->IsActive());
    // The bar, its thumb and the running drag go with the control. No check follows: the test
    // passes by getting through the release with their owner gone.
    FreeAndNil(Control);
    Headless().ReleaseButton();
    Pump();
}

TEST_F(NUXScrollContainerTest, ShiftPressJumpsTheThumbCentre)
{
    SetContent(100, 600);
    TNUXCompoundControlSubClassScrollBarViewInfo* bar = View()->ScrollBarVert();
    Headless().PressKey(VK_SHIFT);
    // With Shift held, one click takes the thumb there directly. No timer is left, unlike the
    // paging of a plain press.
    Headless().Click(At(190, 100));
    Headless().ReleaseKey(VK_SHIFT);
    Pump();
    const TRect r = bar->Thumbnail()->Bounds();
    EXPECT_LE(std::abs((r.Top + r.Bottom) / 2 - 100), 1);
    EXPECT_EQ(bar->ScrollTimer(), nullptr);
}

TEST_F(NUXScrollContainerTest, DrawsContentGripAndBars)
{
    SetContent(400, 400);
    View()->SetViewPort({10, 10});
    Control->Repaint();
    Pump();
    // The captured area is exactly the control's 200 x 150 pixels on the screen, so pixel() takes
    // control coordinates.
    const TImageData image = Headless().ScreenImage(RECT{110, 110, 310, 260});
    auto pixel = [&](Integer x, Integer y) { return image.Row(y)[x]; };
    EXPECT_EQ(pixel(192, 142), GripColor);
    EXPECT_EQ(pixel(192, 5), StateColors[msbsNormal]);                 // up button
    EXPECT_EQ(pixel(192, 134 - 5), DownButtonColors[msbsNormal]);      // down button
    EXPECT_EQ(pixel(5, 142), StateColors[msbsNormal]);                 // left button
    EXPECT_EQ(pixel(20, 20), Shown(0x00A000));                         // the cell, scrolled by 10
    // Scrolled by 10, the cell covers 10..50 instead of 20..60, so (55, 55) has lost its colour.
    EXPECT_NE(pixel(55, 55), Shown(0x00A000));
}

} // namespace
