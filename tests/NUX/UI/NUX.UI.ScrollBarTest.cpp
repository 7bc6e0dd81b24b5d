/*
 * Drives a scroll bar on a headless host with simulated mouse, keys and time, and checks its
 * geometry, scroll events and drawn pixels. Input reaches the bar when messages are pumped; the
 * bar then moves its position, reports each step to a log through OnScroll and lays the thumb out
 * again. Repeat delays and fades depend on a test clock that the tests advance by hand, so the
 * order of move, press, pump and advance matters. The test textures fix the sizes: buttons as long
 * as the bar is thick, and a minimum thumb length.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "NUX/UI/NUX.UI.ScrollBar.h"
#include "tests/NUX/UI/ScrollTestSupport.h"
#include "tests/NUX/UI/UITestSupport.h"

using namespace scrolltest;

namespace {

// Fades run on the test clock.
Int64 FakeAnimationClock()
{
    return TimeToTickCount(Int64(FakeNow));
}

// Records each scroll event. The position arrives by reference, so the handler can also replace
// it, as an application might.
struct TScrollLog {
    std::vector<std::pair<TScrollCode, Integer>> Calls;
    // A negative value leaves the position alone; zero or more replaces it before it is logged, so
    // Calls then shows the replacement and not what the bar proposed.
    Integer Override = -1;
    void Scroll(TObject*, TScrollCode ScrollCode, Integer& ScrollPos)
    {
        if (Override >= 0)
            ScrollPos = Override;
        Calls.push_back({ScrollCode, ScrollPos});
    }
    std::vector<TScrollCode> Codes() const
    {
        std::vector<TScrollCode> codes;
        for (auto& c : Calls)
            codes.push_back(c.first);
        return codes;
    }
};

// The bar lies at (10, 10) of the host's client area, which starts at screen
// (100, 100); a horizontal bar 232 wide has a track of 200 pixels.
class NUXScrollBarTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        SetAnimationClock(&FakeAnimationClock);
        MakeHost(400, 300);
    }
    void TearDown() override
    {
        // The base class tears down first, so that whatever still runs an animation at that point
        // sees the test clock; only then is the clock taken away.
        TNUXUITest::TearDown();
        SetAnimationClock(nullptr);
    }

    // A bar of length 232 with two buttons of 16 leaves the 200-pixel track the tests calculate
    // with. Bar is overwritten on each call, so a test that makes several bars frees the previous
    // one first.
    TNUXScrollBar* MakeBar(TScrollBarKind AKind, Integer ALength = 232, TNUXStretchMode AThumbMode = isStretch)
    {
        Bar = New<TNUXScrollBar>(Host);
        // The textures determine the thickness, so they are set before the bounds. The 50 passed
        // across the axis below is only a request, which the bar replaces with its own thickness.
        SetTestTextures(Bar->Style(), AThumbMode);
        Bar->SetKind(AKind);
        Bar->SetParent(Host);
        if (AKind == sbVertical)
            Bar->SetBounds(10, 10, 50, ALength);
        else
            Bar->SetBounds(10, 10, ALength, 50);
        // Connected last, so the log holds nothing from setting the bar up.
        Bar->SetOnScroll(TScrollEvent(&Log, &TScrollLog::Scroll));
        Pump();
        return Bar;
    }
    // Screen point of a point of the bar.
    static POINT At(Integer x, Integer y) { return POINT{110 + x, 110 + y}; }
    // The thumb's start along the axis, relative to the track.
    Integer ThumbOffset() const
    {
        // Bounds are relative to the bar. The up button fills the first Thickness pixels of the
        // axis, so subtracting it makes 0 the start of the track.
        const TRect& r = Bar->ViewInfo()->Thumbnail()->Bounds();
        return (Bar->Kind() == sbVertical ? r.Top : r.Left) - Thickness;
    }
    Integer ThumbSize() const
    {
        const TRect& r = Bar->ViewInfo()->Thumbnail()->Bounds();
        return Bar->Kind() == sbVertical ? r.Height() : r.Width();
    }
    uint32_t PixelAt(Integer x, Integer y) const
    {
        return Headless().ScreenImage(RECT{110 + x, 110 + y, 111 + x, 111 + y}).Pixels[0];
    }
    void Repaint()
    {
        Bar->Repaint();
        Pump();
    }

    TNUXScrollBar* Bar = nullptr;
    TScrollLog Log;
};

TEST_F(NUXScrollBarTest, ConstructionAndPublishedDefaults)
{
    TNUXScrollBar* bar = New<TNUXScrollBar>(Host);
    EXPECT_EQ(bar->Width(), 200);
    EXPECT_EQ(bar->Kind(), sbHorizontal);
    EXPECT_TRUE(bar->ControlStyle().Contains(csOpaque));
    const TPropInfo* smallChange = GetPropInfo(bar, u"SmallChange");
    ASSERT_NE(smallChange, nullptr);
    EXPECT_EQ(GetOrdProp(bar, smallChange), 1);
    for (const char16_t* name : {u"Align", u"Anchors", u"Constraints", u"Enabled", u"Kind", u"ParentShowHint",
                                 u"PopupMenu", u"ShowHint", u"Style", u"Visible", u"OnScroll"})
        EXPECT_NE(GetPropInfo(bar, name), nullptr) << StringToUtf8(name);
    EXPECT_EQ(GetPropInfo(bar->Style(), u"TextureThumbVert")->Index, 5);
    // A step of 0 would leave the arrows without effect; the smallest accepted value is 1.
    bar->SetSmallChange(0);
    EXPECT_EQ(bar->SmallChange(), 1);
    Free(bar);
}

TEST_F(NUXScrollBarTest, ThicknessFollowsTheTexturesForBothKinds)
{
    MakeBar(sbHorizontal);
    EXPECT_EQ(Bar->Height(), Thickness);
    EXPECT_EQ(Bar->Width(), 232);
    // Changing the kind moves the fixed thickness from the height to the width, with no new bounds
    // needed. A later SetBounds cannot widen the bar either, while its length is taken as given.
    Bar->SetKind(sbVertical);
    EXPECT_EQ(Bar->Width(), Thickness);
    Bar->SetBounds(10, 10, 50, 50);
    EXPECT_EQ(Bar->Width(), Thickness);
    EXPECT_EQ(Bar->Height(), 50);
    const TRect up = Bar->ViewInfo()->ButtonUp()->Bounds();
    const TRect down = Bar->ViewInfo()->ButtonDown()->Bounds();
    EXPECT_EQ(up, (TRect{0, 0, Thickness, Thickness}));
    EXPECT_EQ(down, (TRect{0, 50 - Thickness, Thickness, 50}));
}

TEST_F(NUXScrollBarTest, ThumbAndPositionFollowTheParameters)
{
    struct Case {
        Integer Min, Max, Position, Page;
        Integer StoredPosition, Size, Offset;
    };
    // Thumb size is Page x track / (Max - Min + 1), rounded and no smaller than ThumbLength. The
    // offset spreads the position over the space left: in the first row 91 of 91 positions gives
    // all 180 pixels. With page 500 the page becomes 100, the size 100 x 200 / 101 = 198, and the
    // last position 1.
    const Case cases[] = {
        {0, 100, 95, 10, 91, 20, 180},   // position limited to Max - Page + 1
        {0, 100, 0, 10, 0, 20, 0},       // 10 x 200 / 101 rounded
        {0, 100, 50, 0, 50, ThumbLength, 95},
        {0, 1000, 0, 1, 0, ThumbLength, 0}, // the minimum size wins
        {0, 100, -5, 10, 0, 20, 0},
        {0, 100, 50, 500, 1, 198, 2},       // the page is at most the range
        {5, 5, 5, 0, 5, 0, 0},              // Max = Min: no thumb
        {7, 3, 9, 0, 7, 0, 0},              // Max below Min becomes Min
    };
    for (TScrollBarKind kind : {sbHorizontal, sbVertical}) {
        MakeBar(kind);
        for (const Case& c : cases) {
            Bar->SetScrollParams(c.Min, c.Max, c.Position, c.Page);
            EXPECT_EQ(Bar->ScrollInfo().Position, c.StoredPosition) << c.Max << "/" << c.Position << "/" << c.Page;
            EXPECT_EQ(ThumbSize(), c.Size) << c.Max << "/" << c.Position << "/" << c.Page;
            // A size of 0 means that no thumb is shown, so there is no offset to compare.
            if (c.Size) {
                EXPECT_EQ(ThumbOffset(), c.Offset) << c.Max << "/" << c.Position << "/" << c.Page;
            }
        }
        // The next round makes a new bar in the same place and overwrites the pointer, so this one
        // has to go first.
        FreeAndNil(Bar);
    }
}

TEST_F(NUXScrollBarTest, FixedSizeThumbDropsThePage)
{
    MakeBar(sbHorizontal, 232, isCenter);
    EXPECT_FALSE(Bar->IsThumbResizable());
    // A thumb that cannot stretch cannot show a page, so the page is taken off the range: Max
    // becomes 100 - 10 = 90 and the position 95 is limited to it.
    Bar->SetScrollParams(0, 100, 95, 10);
    EXPECT_EQ(Bar->ScrollInfo().Max, 90);
    EXPECT_EQ(Bar->ScrollInfo().Page, 0);
    EXPECT_EQ(Bar->ScrollInfo().Position, 90);
    EXPECT_EQ(ThumbSize(), ThumbLength);
}

TEST_F(NUXScrollBarTest, SetScrollParamsAnswersWhetherThePositionMoved)
{
    MakeBar(sbHorizontal);
    EXPECT_TRUE(Bar->SetScrollParams(0, 100, 10, 10));
    // The answer concerns the position alone: doubling the range leaves it at 10, so the result is
    // false although the bar has changed.
    EXPECT_FALSE(Bar->SetScrollParams(0, 200, 10, 10));
    SCROLLINFO info;
    info.nMin = 0;
    info.nMax = 50;
    info.nPage = 5;
    info.nPos = 70;
    // The last position is 50 - 5 + 1 = 46, so 70 is limited to that; since it was 10 before, the
    // answer is true.
    EXPECT_TRUE(Bar->SetScrollParams(info));
    EXPECT_EQ(Bar->ScrollInfo().Position, 46);
}

TEST_F(NUXScrollBarTest, ArrowScrollsOnceThenRepeatsAfter400AndEvery60)
{
    MakeBar(sbHorizontal);
    Bar->SetScrollParams(0, 100, 0, 10);
    // The down button covers 216 to 232 on the axis, so 224 is its middle.
    Headless().MoveMouse(At(224, 8));
    Headless().PressButton();
    Pump();
    EXPECT_EQ(Log.Calls, (std::vector<std::pair<TScrollCode, Integer>>{{scLineDown, 1}}));
    EXPECT_EQ(Bar->ViewInfo()->ButtonDown()->State(), msbsPressed);
    // The press itself scrolled once. Nothing more may come before 400 ms, so the count holds at
    // 390 and rises with the next 10; from then on each 60 ms adds one line.
    Advance(390);
    EXPECT_EQ(Log.Calls.size(), 1u);
    Advance(10);
    EXPECT_EQ(Log.Calls.size(), 2u);
    Advance(60);
    Advance(60);
    EXPECT_EQ(Log.Calls.size(), 4u);
    EXPECT_EQ(Bar->ScrollInfo().Position, 4);
    // Off the button the repeat pauses; back on it, it goes on.
    Headless().MoveMouse(At(100, 8));
    Pump();
    Advance(200);
    EXPECT_EQ(Log.Calls.size(), 4u);
    Headless().MoveMouse(At(224, 8));
    Pump();
    Advance(60);
    EXPECT_EQ(Log.Calls.size(), 5u);
    Log.Calls.clear();
    Headless().ReleaseButton();
    Pump();
    EXPECT_EQ(Log.Codes(), std::vector<TScrollCode>{scEndScroll});
    EXPECT_EQ(Bar->ViewInfo()->ButtonDown()->State(), msbsHover);
    // Releasing the button stops the repeat, so the end event stays the only entry however much
    // time passes.
    Advance(500);
    EXPECT_EQ(Log.Calls.size(), 1u);
}

TEST_F(NUXScrollBarTest, PageAreaRepeatsUntilTheThumbReachesTheCursor)
{
    MakeBar(sbHorizontal);
    Bar->SetScrollParams(0, 100, 0, 10);
    // The thumb covers 0 to 20 of the track, so a press at 150 lands on the page area after it and
    // scrolls by a page of 10.
    Headless().MoveMouse(At(Thickness + 150, 8));
    Headless().PressButton();
    Pump();
    EXPECT_EQ(Bar->ScrollInfo().Position, 10);
    Advance(400);
    EXPECT_EQ(Bar->ScrollInfo().Position, 20);
    // More rounds than are needed. At 60 the thumb covers 119 to 139 and is still short of 150, so
    // one more page follows; at 70 it reaches the cursor and the remaining rounds change nothing.
    for (int i = 0; i < 10; ++i)
        Advance(60);
    // 70 puts the thumb (138..158 of the track) under the cursor.
    EXPECT_EQ(Bar->ScrollInfo().Position, 70);
    EXPECT_EQ(Bar->ViewInfo()->HitTest(TPoint{Thickness + 150, 8}), sbpThumbnail);
    Headless().ReleaseButton();
    Pump();
    std::vector<TScrollCode> expected(7, scPageDown);
    expected.push_back(scEndScroll);
    EXPECT_EQ(Log.Codes(), expected);
}

TEST_F(NUXScrollBarTest, ThumbDragTracksAndSnapsBackFarFromTheBar)
{
    MakeBar(sbHorizontal);
    Bar->SetScrollParams(0, 100, 0, 10);
    // The thumb is gripped 5 pixels from its start and keeps that distance from the cursor, so
    // moving to 95 puts its start at 90.
    Headless().MoveMouse(At(Thickness + 5, 8));
    Headless().PressButton();
    Pump();
    Headless().MoveMouse(At(Thickness + 95, 8));
    Pump();
    EXPECT_EQ(ThumbOffset(), 90);
    EXPECT_EQ(Bar->ScrollInfo().Position, 46); // 91 x 90 / 180 rounded
    // 121 pixels below the bar the thumb returns to where the drag began.
    Headless().MoveMouse(At(Thickness + 95, Thickness + 121));
    Pump();
    EXPECT_EQ(ThumbOffset(), 0);
    EXPECT_EQ(Bar->ScrollInfo().Position, 0);
    // Going back within the limit resumes the same drag with no new press: the thumb returns under
    // the cursor and the position to 46.
    Headless().MoveMouse(At(Thickness + 95, Thickness + 119));
    Pump();
    EXPECT_EQ(Bar->ScrollInfo().Position, 46);
    // Past the end the thumb stops at the down button.
    Headless().MoveMouse(At(Thickness + 300, 8));
    Pump();
    EXPECT_EQ(ThumbOffset(), 180);
    EXPECT_EQ(Bar->ScrollInfo().Position, 91);
    Headless().ReleaseButton();
    Pump();
    const std::vector<TScrollCode> codes = Log.Codes();
    // The checks below read the first entry and the last two, so a shorter log has to end the test
    // here.
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes.front(), scTrack);
    EXPECT_EQ(std::vector<TScrollCode>(codes.end() - 2, codes.end()),
              (std::vector<TScrollCode>{scPosition, scEndScroll}));
    // Each move is reported as scTrack; releasing adds scPosition for the final place and then
    // scEndScroll. Writing i + 2 on the left avoids subtracting from an unsigned size.
    for (size_t i = 0; i + 2 < codes.size(); ++i)
        EXPECT_EQ(codes[i], scTrack);
    EXPECT_EQ(Bar->ScrollInfo().Position, 91);
}

TEST_F(NUXScrollBarTest, MiddleClickOrShiftJumpsTheThumbCentreToThePoint)
{
    for (bool shift : {false, true}) {
        MakeBar(sbVertical);
        Bar->SetScrollParams(0, 100, 0, 10);
        // Shift goes down before the button and comes up after it, so that it is held at the
        // moment of the press, when the bar decides between paging and jumping.
        if (shift)
            Headless().PressKey(VK_SHIFT);
        Headless().MoveMouse(At(8, Thickness + 100));
        Headless().PressButton(shift ? TPointerButton::Left : TPointerButton::Middle);
        Pump();
        EXPECT_EQ(ThumbOffset(), 90); // centre at 100
        // After the jump the thumb counts as pressed, not the page area, and this is why the next
        // move drags it by another 10 pixels.
        EXPECT_EQ(Bar->ViewInfo()->PressedPart(), sbpThumbnail);
        EXPECT_EQ(Bar->ScrollInfo().Position, 46);
        // Tracking goes on from there.
        Headless().MoveMouse(At(8, Thickness + 110));
        Pump();
        EXPECT_EQ(ThumbOffset(), 100);
        Headless().ReleaseButton(shift ? TPointerButton::Left : TPointerButton::Middle);
        if (shift)
            Headless().ReleaseKey(VK_SHIFT);
        Pump();
        EXPECT_EQ(Bar->ViewInfo()->PressedPart(), sbpNone);
        EXPECT_EQ(Log.Codes().back(), scEndScroll);
        // The log belongs to the fixture and outlives the bar, so it is emptied before the second
        // gesture is tried.
        Log.Calls.clear();
        FreeAndNil(Bar);
    }
}

TEST_F(NUXScrollBarTest, OnScrollMayChangeThePositionWithinTheRange)
{
    MakeBar(sbHorizontal);
    Bar->SetScrollParams(0, 100, 0, 0);
    // The handler's answer is limited like any other position: with no page the last one is 100,
    // so 1000 ends there. The 40 given next lies within the range and wins over the 0 that scTop
    // asks for.
    Log.Override = 1000;
    Bar->Controller()->Scroll(scLineDown);
    EXPECT_EQ(Bar->ScrollInfo().Position, 100);
    Log.Override = 40;
    Bar->Controller()->Scroll(scTop);
    EXPECT_EQ(Bar->ScrollInfo().Position, 40);
}

TEST_F(NUXScrollBarTest, ScrollMessagesReachTheController)
{
    MakeBar(sbVertical);
    Bar->SetScrollParams(0, 100, 20, 10);
    Bar->SetSmallChange(3);
    struct Case {
        WORD Code;
        Integer Position;
    };
    // Each row starts where the one before it ended: 20 + 3 = 23, back to 20, a page of 10 to 30,
    // back to 20, then the end at 100 - 10 + 1 = 91 and the start at 0.
    const Case cases[] = {{SB_LINEDOWN, 23}, {SB_LINEUP, 20}, {SB_PAGEDOWN, 30}, {SB_PAGEUP, 20},
                          {SB_BOTTOM, 91},   {SB_TOP, 0},     {SB_THUMBTRACK, 0}};
    for (const Case& c : cases) {
        // CN_VSCROLL is the form in which a parent passes WM_VSCROLL back to the control. The
        // scroll code sits in the low word, so it can be passed as it is.
        Bar->Perform(CN_VSCROLL, c.Code);
        EXPECT_EQ(Bar->ScrollInfo().Position, c.Position) << c.Code;
    }
}

TEST_F(NUXScrollBarTest, DrawsPartsInTheirStatesAndDisabledWithoutThumb)
{
    MakeBar(sbHorizontal);
    Bar->SetScrollParams(0, 100, 50, 10);
    Repaint();
    EXPECT_EQ(PixelAt(4, 8), StateColors[msbsNormal]);
    EXPECT_EQ(PixelAt(224, 8), DownButtonColors[msbsNormal]);
    // At position 50 the thumb starts at 50 x 180 / 91, rounded to 99, so this reads its first
    // column; 20 lies on the bare track before it.
    EXPECT_EQ(PixelAt(Thickness + 99, 8), ThumbColors[msbsNormal]);
    EXPECT_EQ(PixelAt(Thickness + 20, 8), BackgroundColor);

    Headless().MoveMouse(At(4, 8));
    Pump();
    Advance(60); // hover tracking
    Repaint();
    EXPECT_EQ(Bar->ViewInfo()->ButtonUp()->State(), msbsHover);
    EXPECT_EQ(PixelAt(4, 8), StateColors[msbsHover]);
    // Leaving the button fades it back to normal.
    TNUXAnimation* fade = nullptr;
    Headless().MoveMouse(At(40, 8));
    Pump();
    // The state changes at once, and only the picture fades. The running animation is found under
    // the button's view object and must be gone once its duration has passed.
    EXPECT_EQ(Bar->ViewInfo()->ButtonUp()->State(), msbsNormal);
    EXPECT_TRUE(GetAnimationManager()->Find(Bar->ViewInfo()->ButtonUp(), fade));
    Advance(NUXButtonFadingDuration + 20);
    EXPECT_FALSE(GetAnimationManager()->Find(Bar->ViewInfo()->ButtonUp(), fade));
    Repaint();
    EXPECT_EQ(PixelAt(4, 8), StateColors[msbsNormal]);

    // Disabling removes the thumb, so the pixel that showed it now shows the background, and a
    // click on an arrow must not raise a scroll event.
    Bar->SetEnabled(false);
    Repaint();
    EXPECT_EQ(ThumbSize(), 0);
    EXPECT_EQ(PixelAt(4, 8), StateColors[msbsDisabled]);
    EXPECT_EQ(PixelAt(224, 8), DownButtonColors[msbsDisabled]);
    EXPECT_EQ(PixelAt(Thickness + 99, 8), BackgroundColor);
    Headless().Click(At(224, 8));
    Pump();
    EXPECT_TRUE(Log.Calls.empty());
}

TEST_F(NUXScrollBarTest, TheBuiltInStyleGivesEveryTexture)
{
    // Indexed by the bar kind, whose two values are 0 and 1.
    TNUXScrollBar* bars[2];
    for (TScrollBarKind kind : {sbHorizontal, sbVertical}) {
        TNUXScrollBar* bar = bars[kind] = New<TNUXScrollBar>(Host);
        bar->SetKind(kind);
        bar->SetParent(Host);
        bar->SetBounds(10, 40, 150, 150);
        bar->SetScrollParams(0, 100, 30, 20);
        for (TNUXResourceTexture* t : {bar->Style()->GetTextureBackground(kind), bar->Style()->GetTextureButtons(kind),
                                       bar->Style()->GetTextureThumb(kind)})
            EXPECT_FALSE(t->ImageSet()->Items(0)->Empty()) << StringToUtf8(t->ID());
        EXPECT_EQ(bar->Style()->GetTextureButtons(kind)->FrameCount(), 8);
        EXPECT_GT(bar->GetScrollBarSize(), 0);
    }
    // Both bars were placed at the same spot; moving one aside lets both be painted. Nothing is
    // compared after this: the painting only has to run through.
    bars[sbVertical]->SetLeft(200);
    Host->Repaint();
    Pump();
}

TEST_F(NUXScrollBarTest, At144DpiThePartsFollowTheScaledTextures)
{
    MakeBar(sbHorizontal);
    Bar->SetScrollParams(0, 100, 0, 10);
    Host->ScaleForPPI(144);
    Pump();
    EXPECT_EQ(Bar->Height(), Thickness * 3 / 2);
    EXPECT_EQ(Bar->ViewInfo()->ButtonUp()->Bounds().Width(), Thickness * 3 / 2);
    // Measured from the actual width, so it holds however the host rounds. For a width of 348 the
    // track is 348 - 2 x 24 = 300 and the thumb 10 x 300 / 101, rounded to 30, above the scaled
    // minimum of 15.
    const Integer track = Bar->Width() - 2 * (Thickness * 3 / 2);
    EXPECT_EQ(ThumbSize(), std::max(MulDiv(10, track, 101), ThumbLength * 3 / 2));
}

} // namespace
