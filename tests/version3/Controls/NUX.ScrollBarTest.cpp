// The scroll bar under real pointer input on the default style (16-pixel
// bar, buttons and thumb): the range rules, the thumb layout, auto-repeat
// timed on the fake clock, Shift+click, thumb dragging and what a disabled
// bar draws.
#include "version3/Controls/NUX.ScrollBar.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tests/version3/Controls/ControlsTestSupport.h"

namespace v3 {
namespace {

// Records the scroll codes with their positions and the parts drawn; may
// force the position an OnScroll handler would set.
class TRecordingScrollBar : public TNUXScrollBar {
public:
    using TNUXScrollBar::TNUXScrollBar;
    // Notes the part before handing on to the base class, so the bar still paints as usual while
    // it is recorded.
    void DrawPart(TCanvas* ACanvas, const TRect& R, TNUXScrollBarPart APart, Byte AState) override
    {
        Drawn.push_back({APart, AState});
        TNUXScrollBar::DrawPart(ACanvas, R, APart, AState);
    }

    // Kept in drawing order and never emptied by the bar itself; a test clears it before the
    // repaint it wants to look at.
    std::vector<std::pair<TNUXScrollBarPart, Byte>> Drawn;
};

// The target of the bar's OnScroll event. The events pile up over a whole test, so checks look at
// the end of the list or count one code.
struct TScrollLog {
    std::vector<std::pair<TScrollCode, Integer>> Events;
    // A negative value leaves positions alone; 0 and above replaces the position of scLineDown
    // events only.
    Integer Forced = -1;
    // Pos is a reference, so writing to it hands the bar another position. The log gets the value
    // after that change and before the bar limits it.
    void Scrolled(TObject*, TScrollCode Code, Integer& Pos)
    {
        if (Forced >= 0 && Code == scLineDown)
            Pos = Forced;
        Events.push_back({Code, Pos});
    }
    size_t Count(TScrollCode Code) const
    {
        size_t n = 0;
        for (const auto& e : Events)
            n += e.first == Code;
        return n;
    }
};

class V3ScrollBarTest : public TV3ControlsTest {
protected:
    // A 200 x 16 horizontal bar at (20, 20): buttons 16 wide, track 16..184.
    TRecordingScrollBar* MakeBar(TScrollBarKind AKind = sbHorizontal)
    {
        TForm* host = MakeHost();
        Bar = New<TRecordingScrollBar>(host);
        Bar->SetParent(host);
        // The kind is set before the bounds because the bar forces its thickness to 16: a bar
        // still horizontal would cut a height of 200 down to 16.
        Bar->SetKind(AKind);
        Bar->SetBounds(20, 20, AKind == sbHorizontal ? 200 : 16, AKind == sbHorizontal ? 16 : 200);
        Bar->SetOnScroll(TScrollEvent(&Log, &TScrollLog::Scrolled));
        Pump();
        return Bar;
    }
    // The pointer is moved in screen coordinates, while the tests give points within the bar.
    TPoint At(TPoint P) const { return Bar->ClientToScreen(P); }
    // The move is pumped on its own, so the bar has seen the pointer arrive before the button goes
    // down. The button stays down until Release, which lets a test hold it or drag.
    void PressAt(TPoint P)
    {
        MoveTo(At(P));
        Pump();
        Headless().PressButton();
        Pump();
    }
    void Release()
    {
        Headless().ReleaseButton();
        Pump();
    }
    // In the bar's client coordinates, and empty when the bar has no thumb.
    TRect Thumb() const { return Bar->ViewInfo()->Thumbnail()->Bounds(); }

    TRecordingScrollBar* Bar = nullptr;
    TScrollLog Log;
};

TEST_F(V3ScrollBarTest, TheRangeIsKeptConsistentAndTheThumbLaidOutFromIt)
{
    MakeBar();
    struct TCase {
        Integer Min, Max, Position, Page;
        // Listed as Max, Min, Page, Position, which is not the order of the four inputs before it.
        TNUXScrollInfo Stored; // Max, Min, Page, Position
        TRect Thumb;
    } cases[] = {
        {0, 100, 50, 0, {100, 0, 0, 50}, {92, 0, 108, 16}},       // fixed thumb at MulDiv(152, 50, 100)
        {10, 5, 7, 0, {10, 10, 0, 10}, {16, 0, 32, 16}},          // Max < Min; the thumb at the track's start
        {0, 10, 3, 50, {10, 0, 10, 1}, {31, 0, 184, 16}},         // page cut to the range, position to Max - Page + 1
        {0, 99, 200, 25, {99, 0, 25, 75}, {142, 0, 184, 16}},     // a 42-pixel thumb at the end
        {0, 999, 0, 1, {999, 0, 1, 0}, {16, 0, 32, 16}},          // the minimum length
        {0, 100, -5, -3, {100, 0, 0, 0}, {16, 0, 32, 16}},        // negative page and position
    };
    // A thumb with a page takes its share of the 168-pixel track: page 25 of the 100 values 0 to
    // 99 gives 42 pixels, so at the last position, 99 - 25 + 1 = 75, it starts at 184 - 42 = 142.
    // Page 1 of 1000 would give less than a pixel, so the 16-pixel minimum applies.
    for (const TCase& c : cases) {
        Bar->SetScrollParams(c.Min, c.Max, c.Position, c.Page);
        const TNUXScrollInfo& si = Bar->GetScrollInfo();
        EXPECT_EQ((std::vector<Integer>{si.Max, si.Min, si.Page, si.Position}),
                  (std::vector<Integer>{c.Stored.Max, c.Stored.Min, c.Stored.Page, c.Stored.Position}))
            << c.Min << ".." << c.Max << " at " << c.Position << " page " << c.Page;
        EXPECT_EQ(Thumb(), c.Thumb) << c.Min << ".." << c.Max << " at " << c.Position << " page " << c.Page;
    }
}

TEST_F(V3ScrollBarTest, ABarTooShortForItsThumbHasNoThumbAndItsTrackIgnoresClicks)
{
    MakeBar();
    Bar->SetBounds(20, 20, 40, 16); // an 8-pixel track
    // Page 0 asks for the fixed thumb and page 10 for a proportional one; neither fits into 8
    // pixels.
    for (Integer page : {0, 10}) {
        Bar->SetScrollParams(0, 100, 50, page);
        EXPECT_TRUE(IsEmptyRect(Thumb())) << "page " << page;
        EXPECT_TRUE(IsEmptyRect(Bar->ViewInfo()->GetPageUpRect()));
        PressAt({20, 8});
        Release();
        // Not even scEndScroll is reported, since the press started no scrolling.
        EXPECT_TRUE(Log.Events.empty()) << "page " << page;
    }
}

TEST_F(V3ScrollBarTest, HoldingAButtonStepsAtThePressAfter400MsThenEvery60WhileOnTheButton)
{
    MakeBar();
    Bar->SetScrollParams(0, 1000, 0, 0);
    // The line-down button covers 184 to 200.
    PressAt({192, 8});
    EXPECT_EQ(Bar->GetScrollInfo().Position, 1) << "one step at the press";
    // Stops 10 ms short of the first repeat; the next 20 ms carry the clock past it to 410.
    Advance(390);
    EXPECT_EQ(Bar->GetScrollInfo().Position, 1);
    Advance(20);
    EXPECT_EQ(Bar->GetScrollInfo().Position, 2) << "the second after 400 ms";
    Advance(60);
    Advance(60);
    EXPECT_EQ(Bar->GetScrollInfo().Position, 4) << "then every 60 ms";

    MoveTo(At({100, 8}));
    Pump();
    // Long enough for five repeats if the timer still stepped the position here.
    Advance(300);
    EXPECT_EQ(Bar->GetScrollInfo().Position, 4) << "paused off the button";
    MoveTo(At({190, 8}));
    Pump();
    Advance(60);
    EXPECT_EQ(Bar->GetScrollInfo().Position, 5) << "resumed back on it";

    Release();
    Advance(300);
    EXPECT_EQ(Bar->GetScrollInfo().Position, 5);
    // One event for each of the five steps, so the time off the button and after the release added
    // none.
    EXPECT_EQ(Log.Count(scLineDown), 5u);
    EXPECT_EQ(Log.Events.back().first, scEndScroll);
}

TEST_F(V3ScrollBarTest, PageClicksMoveByThePageAndAtLeastBySmallChange)
{
    MakeBar();
    Bar->SetSmallChange(0);
    EXPECT_EQ(Bar->SmallChange(), 1) << "0 is stored as 1";
    Bar->SetSmallChange(7);
    // With page 0 the thumb lies at 92 to 108, so a press at 170 lands on the track behind it and
    // one at 20 would land before it.
    Bar->SetScrollParams(0, 100, 50, 0);
    PressAt({170, 8});
    // The button is let go at once, so no repeat adds a second step to the click.
    Release();
    EXPECT_EQ(Bar->GetScrollInfo().Position, 57) << "page 0: SmallChange";
    Bar->SetScrollParams(0, 100, 50, 20);
    PressAt({20, 8});
    Release();
    EXPECT_EQ(Bar->GetScrollInfo().Position, 30) << "up by the page";
    EXPECT_EQ(Log.Count(scPageUp), 1u);
    EXPECT_EQ(Log.Count(scPageDown), 1u);
}

TEST_F(V3ScrollBarTest, ShiftClickCentresTheThumbUnderThePointerAndReportsTrackThenPosition)
{
    MakeBar(sbVertical);
    Bar->SetScrollParams(0, 100, 0, 0);
    // Shift has to be down before the press, because the press decides between a page step and
    // jumping to the pointer.
    Headless().PressKey(VK_SHIFT);
    PressAt({8, 120});
    EXPECT_EQ(Thumb(), (TRect{0, 112, 16, 128})) << "centred under the pointer";
    EXPECT_EQ(Bar->ViewInfo()->PressedPart(), sbpThumbnail);
    // The thumb's top at 112 is 96 pixels into the track, and a 16-pixel thumb can travel 168 - 16
    // = 152 pixels.
    EXPECT_EQ(Log.Events.back(), std::make_pair(scTrack, 63)); // MulDiv(100, 96, 152)
    Release();
    Headless().ReleaseKey(VK_SHIFT);
    Pump();
    // Letting go reports the final position and then the end of scrolling, so the last two events
    // are compared as a pair.
    const std::vector<std::pair<TScrollCode, Integer>> tail(Log.Events.end() - 2, Log.Events.end());
    EXPECT_EQ(tail, (std::vector<std::pair<TScrollCode, Integer>>{{scPosition, 63}, {scEndScroll, 63}}));
    EXPECT_EQ(Bar->GetScrollInfo().Position, 63);

    Headless().PressKey(VK_SHIFT);
    // Centring on 182 would put the thumb at 174 to 190, over the line-down button. It stops at
    // 168 instead, the end of its travel, which is position 100.
    PressAt({8, 182});
    EXPECT_EQ(Thumb(), (TRect{0, 168, 16, 184})) << "kept within the track";
    Release();
    Headless().ReleaseKey(VK_SHIFT);
    EXPECT_EQ(Bar->GetScrollInfo().Position, 100);
}

TEST_F(V3ScrollBarTest, DraggingTheThumbFollowsThePointerWithinTheTrack)
{
    MakeBar();
    // The range equals the thumb's travel of 152 pixels, so one pixel of dragging is one position.
    Bar->SetScrollParams(0, 152, 0, 0);
    // Takes the thumb 4 pixels from its left edge. That offset is kept during the drag, so the
    // pointer at 60 puts the edge at 56, which is 40 pixels along.
    PressAt({20, 8});
    MoveTo(At({60, 8}));
    Pump();
    EXPECT_EQ(Thumb(), (TRect{56, 0, 72, 16}));
    EXPECT_EQ(Log.Events.back(), std::make_pair(scTrack, 40));
    MoveTo(At({-100, 8}));
    Pump();
    EXPECT_EQ(Thumb(), (TRect{16, 0, 32, 16})) << "stops at the line-up button";
    Release();
    EXPECT_EQ(Bar->GetScrollInfo().Position, 0);
    EXPECT_EQ(Log.Events.back().first, scEndScroll);
}

TEST_F(V3ScrollBarTest, AThumbThatFillsItsTrackShowsTheStartAndDraggingItReportsNothingNew)
{
    MakeBar();
    Bar->SetBounds(20, 20, 48, 16); // a 16-pixel track, as long as the thumb
    Bar->SetScrollParams(0, 100, 0, 10);
    ASSERT_EQ(Thumb(), (TRect{16, 0, 32, 16}));
    PressAt({24, 8});
    // A thumb with no room to travel has no proportion to work from, so the position is the start
    // of the range.
    EXPECT_EQ(Bar->Controller()->GetPositionFromThumbnail(), 0);
    MoveTo(At({40, 8}));
    // The pointer moves 16 pixels, but the thumb and with it the position cannot change, so no
    // further scTrack follows.
    Pump();
    EXPECT_EQ(Log.Count(scTrack), 1u) << "the press alone";
    Release();
    const std::vector<std::pair<TScrollCode, Integer>> tail(Log.Events.end() - 2, Log.Events.end());
    EXPECT_EQ(tail, (std::vector<std::pair<TScrollCode, Integer>>{{scPosition, 0}, {scEndScroll, 0}}));
}

TEST_F(V3ScrollBarTest, TheOnScrollHandlersPositionIsClampedToTheRange)
{
    MakeBar();
    Bar->SetScrollParams(0, 100, 10, 0);
    Log.Forced = 1000;
    // The step alone would give 11; the handler turns it into 1000, and the bar limits that to Max
    // before storing it.
    PressAt({192, 8});
    Release();
    EXPECT_EQ(Bar->GetScrollInfo().Position, 100);
}

TEST_F(V3ScrollBarTest, TheThicknessComesFromTheBackgroundTextureInEitherKind)
{
    MakeBar();
    // The length is free, but the asked height of 60 gives way to the thickness of 16.
    Bar->SetBounds(20, 20, 150, 60);
    EXPECT_EQ(Bar->Height(), 16);
    EXPECT_EQ(Bar->Width(), 150);
    Bar->SetKind(sbVertical);
    EXPECT_EQ(Bar->Width(), 16) << "the thickness forced, width and height not swapped";
    EXPECT_EQ(Bar->Height(), 16);
}

TEST_F(V3ScrollBarTest, ADisabledBarDrawsEveryPartDisabledAndHasNoThumb)
{
    MakeBar();
    Bar->SetScrollParams(0, 100, 50, 0);
    Bar->SetEnabled(false);
    // Cleared after disabling, so that anything drawn while the bar was still enabled does not
    // count.
    Bar->Drawn.clear();
    Bar->Repaint();
    Pump();
    EXPECT_TRUE(IsEmptyRect(Thumb()));
    // Stops the test before the two indexed reads below if fewer parts were drawn.
    ASSERT_GE(Bar->Drawn.size(), 2u);
    EXPECT_EQ(Bar->Drawn[0], std::make_pair(sbpLineUp, Byte(sbsDisabled)));
    EXPECT_EQ(Bar->Drawn[1], std::make_pair(sbpLineDown, Byte(sbsDisabled)));
    for (const auto& drawn : Bar->Drawn)
        EXPECT_NE(drawn.first, sbpThumbnail);
}

TEST_F(V3ScrollBarTest, LeavingAHotButtonFadesItBackWhileAnimationsAreEnabled)
{
    MakeBar();
    MoveTo(At({8, 8}));
    Pump();
    EXPECT_EQ(Bar->ViewInfo()->LineUpButton()->State(), sbsHot);
    // This point is below the 16-pixel bar, so the pointer leaves the whole control and not just
    // the button.
    MoveTo(At({100, 100}));
    Advance(60);
    TNUXAnimation* fade = nullptr;
    EXPECT_TRUE(GetAnimationManager()->Find(Bar->ViewInfo()->LineUpButton(), fade));
    // The state is normal already while the fade is still running, so it does not wait for the
    // animation to end.
    EXPECT_EQ(Bar->ViewInfo()->LineUpButton()->State(), sbsNormal);
}

} // namespace
} // namespace v3
