// The dock engine driven with a dockable form of the tests' own, on the
// headless back end's default monitor (work area 0, 0, 1920, 1040) and the
// test clock.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ole/Clipboard.h"
#include "platform/ole/DataObject.h"
#include "platform/ole/DragDrop.h"
#include "platform/ole/GlobalMemory.h"
#include "platform/win/ClipboardFormats.h"
#include "platform/win/Messages.h"
#include "tests/platform/vcl/FormTestSupport.h"
#include "tests/support/TestBytes.h"
#include "version2/SkinEditor/ORVODockEngine.h"

namespace v2 {
namespace {

// Drives the dock list with pointer moves, clock steps and window messages, and reads the outcome
// from the forms and the arrow window. A test lists a hidden form with DockedForm; PointAt then
// moves the pointer and advances the clock so that a poll runs, which shows the arrow or slides
// the form in, depending on UseArrow. With the arrow up, a click or files held over it end in
// RevealFromEdge, which this form counts. The form also records the two dock messages before
// passing them on, so tests can compare which forms heard what.
class TTestDockForm : public TORVODockableForm {
public:
    explicit TTestDockForm(TComponent* AOwner) : TORVODockableForm(AOwner)
    {
        SetBorderStyle(bsNone);
        SetPosition(poDesigned);
        // At 150 wide the form is narrower than the 200 pixels a docked strip gets, so the tests
        // can see its width being raised.
        SetBounds(300, 300, 150, 400);
    }
    Integer Reveals = 0;
    std::vector<std::pair<UINT, WPARAM>> Messages;
    void RevealFromEdge() override
    {
        // The base method is not called: the form counts the request and then shows itself through
        // SetDockedFormVisible, so Reveals tells how often this route was taken.
        ++Reveals;
        SetDockedFormVisible(this, true);
    }

protected:
    void WndProc(TMessage& Message) override
    {
        if (Message.Msg == DockMsgAppActivate || Message.Msg == DockMsgNotify)
            Messages.push_back({Message.Msg, Message.WParam});
        TORVODockableForm::WndProc(Message);
    }
};

class V2DockEngineTest : public THostFormTest {
protected:
    void SetUp() override
    {
        THostFormTest::SetUp();
        StartUnits({&ORVODropTargetUnit, &ORVODockEngineUnit});
        // Starts the pointer well away from both side edges, so no form is hot before a test moves
        // it there.
        MoveTo({900, 500});
        Pump();
    }
    void TearDown() override
    {
        // Each form leaves the dock list before it is freed, so the list does not keep a pointer
        // to a dead form. Forms may also hold one that was never listed, as in the first test, so
        // Remove has to accept that.
        for (TTestDockForm* form : Forms) {
            DockForms->Remove(form);
            Free(form);
        }
        THostFormTest::TearDown();
    }
    // Side 1 is the left edge and 2 the right. The settings are complete before the form is
    // listed, and it stays hidden, because a visible form is not considered when the pointer
    // touches an edge.
    TTestDockForm* DockedForm(Byte ASide, bool AUseArrow)
    {
        auto* form = New<TTestDockForm>(nullptr);
        Forms.push_back(form);
        form->DockSettings.Enabled = true;
        form->DockSettings.Side = ASide;
        form->UseArrow = AUseArrow;
        DockForms->Add(form);
        return form;
    }
    // The pointer moves there and the next poll sees it.
    static void PointAt(TPoint APoint)
    {
        MoveTo(APoint);
        Advance(100);
    }
    static TORVODockFloatArrow* Arrow() { return DockForms->Arrow(); }
    // HandleAllocated is asked first because the VCL's Handle creates the window on demand; this
    // way the question itself does not create one.
    static bool ArrowShown() { return Arrow()->HandleAllocated() && IsWindowVisible(Arrow()->Handle()); }

    std::vector<TTestDockForm*> Forms;
};

TEST_F(V2DockEngineTest, TheProgramsEngineRunsWithNoFormAndTheArrowWaitsForDrops)
{
    ASSERT_NE(DockForms, nullptr);
    EXPECT_EQ(DockForms->Count(), 0);
    EXPECT_TRUE(DockForms->Polling());
    // A plain form beside the engine hears nothing of it.
    auto* form = New<TTestDockForm>(nullptr);
    Forms.push_back(form);
    form->Show();
    // Touches the left edge, the last pixel column on the right (1919 of 1920) and a spot by the
    // top left corner.
    for (TPoint p : {TPoint{0, 500}, TPoint{1919, 500}, TPoint{2, 2}})
        PointAt(p);
    SendMessage(Application->Handle(), WM_ACTIVATEAPP, 1, 0);
    // Activation notices are posted, so the queue has to be emptied before an empty Messages
    // proves anything.
    Pump();
    EXPECT_FALSE(ArrowShown());
    EXPECT_EQ(DockForms->HotForm(), nullptr);
    EXPECT_TRUE(form->Messages.empty());
    // Registered for drops while hidden.
    ASSERT_TRUE(Arrow()->HandleAllocated());
    // OLE accepts one drop target per window, so a refused second registration shows that the
    // arrow has already made its own.
    EXPECT_EQ(RegisterDragDrop(Arrow()->Handle(), Arrow()->DropTarget()), DRAGDROP_E_ALREADYREGISTERED);
}

TEST_F(V2DockEngineTest, TouchingTheLeftEdgeShowsTheArrowUntilThePointerLeavesItsZone)
{
    TTestDockForm* form = DockedForm(1, true);
    PointAt({2, 400});
    ASSERT_TRUE(ArrowShown());
    EXPECT_EQ(DockForms->HotForm(), form);
    // The arrow is 26 pixels square and sits against the edge, with its top 32 below the pointer:
    // 400 + 32 = 432.
    EXPECT_EQ(Arrow()->BoundsRect(), (TRect{0, 432, 26, 458}));
    EXPECT_FALSE(Arrow()->PointsLeft());
    EXPECT_TRUE(Arrow()->Pulsing());
    EXPECT_TRUE(GetWindowLongPtr(Arrow()->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    PointAt({20, 400}); // on the way to the arrow
    EXPECT_TRUE(ArrowShown());
    // x 20 was still within the arrow's width of 26, though above its top; x 30 is past it, and
    // the arrow goes.
    PointAt({30, 400});
    EXPECT_FALSE(ArrowShown());
    EXPECT_FALSE(Arrow()->Pulsing());
    EXPECT_EQ(form->Reveals, 0);
    EXPECT_FALSE(form->Visible());
}

TEST_F(V2DockEngineTest, ArrowAtTheRightEdgeGoesAboveThePointerNearTheBottomAndPointsLeft)
{
    DockedForm(2, true);
    PointAt({1919, 1030}); // 10 pixels above the work area's bottom
    ASSERT_TRUE(ArrowShown());
    // Below the pointer the arrow would run from 1062 to 1088, past the bottom at 1040, so its top
    // is 32 above instead: 1030 - 32 = 998. Its left is 1920 - 26 = 1894.
    EXPECT_EQ(Arrow()->BoundsRect(), (TRect{1894, 998, 1920, 1024}));
    EXPECT_TRUE(Arrow()->PointsLeft());
}

TEST_F(V2DockEngineTest, TheArrowPulsesGreyEvery600Milliseconds)
{
    DockedForm(1, true);
    PointAt({1, 100});
    ASSERT_TRUE(Arrow()->Pulsing());
    std::vector<Integer> greys;
    for (int i = 0; i < 12; ++i) {
        Advance(100);
        const TColor c = Arrow()->Colour();
        EXPECT_TRUE(GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c));
        greys.push_back(GetRValue(c));
    }
    // The grey falls by 25 with each 100 ms step. From one 140 to the next are six steps, which is
    // the 600 ms period; the first run begins lower, at 103.
    EXPECT_EQ(greys, (std::vector<Integer>{103, 78, 53, 28, 3, 140, 115, 90, 65, 40, 15, 140}));
}

TEST_F(V2DockEngineTest, WithoutTheArrowTheFormSlidesInAtOnceFocusedAndEveryFormHearsIt)
{
    // Listed on the other side and not touched by the pointer, this form shows that the notice
    // goes to the whole list and not just to the form that moved.
    TTestDockForm* other = DockedForm(2, true);
    TTestDockForm* form = DockedForm(1, false);
    PointAt({2, 500});
    EXPECT_TRUE(form->Visible());
    EXPECT_FALSE(ArrowShown());
    EXPECT_FALSE(form->DockSettings.Sliding);
    EXPECT_FALSE(form->DockSettings.FirstShow);
    // A full-height strip, at least 200 wide.
    EXPECT_EQ(form->BoundsRect(), (TRect{0, 0, 200, 1040}));
    EXPECT_EQ(GetForegroundWindow(), form->Handle());
    EXPECT_TRUE(form->Focused());
    // Activation changes come in beside it as the form takes the focus.
    const std::pair<UINT, WPARAM> notify{DockMsgNotify, DockNotifyVisibility};
    EXPECT_EQ(std::count(form->Messages.begin(), form->Messages.end(), notify), 1);
    EXPECT_EQ(std::count(other->Messages.begin(), other->Messages.end(), notify), 1);

    // Visible forms no longer count: the pointer at the edge again finds nothing.
    PointAt({600, 500});
    PointAt({2, 500});
    EXPECT_EQ(DockForms->HotForm(), nullptr);
    EXPECT_EQ(std::count(form->Messages.begin(), form->Messages.end(), notify), 1);
}

TEST_F(V2DockEngineTest, ActivationOfTheProgramIsPostedToEveryListedForm)
{
    TTestDockForm* first = DockedForm(1, true);
    TTestDockForm* second = DockedForm(2, true);
    SendMessage(Application->Handle(), WM_ACTIVATEAPP, 1, 0);
    EXPECT_TRUE(first->Messages.empty()); // posted, not sent
    Pump();
    // The WParam of 1 is the one sent with WM_ACTIVATEAPP, passed through unchanged. The whole
    // record is compared, so a second message would fail the test too.
    const std::vector<std::pair<UINT, WPARAM>> activated{{DockMsgAppActivate, 1}};
    EXPECT_EQ(first->Messages, activated);
    EXPECT_EQ(second->Messages, activated);
    EXPECT_TRUE(Application->Active()); // the hook leaves the message to the application
}

class V2DockEngineDropTest : public V2DockEngineTest {
protected:
    // Calls the drop target directly, with no real drag loop, and holds the pointer there in steps
    // of 100 ms; with AMs 0 it just enters. It never leaves, so the hover lasts until the caller
    // sends DragLeave. A failed ASSERT in here returns from this helper and not from the calling
    // test.
    void HoldFilesOverArrow(UInt64 AMs)
    {
        TComPtr<IDataObject> data(New<TDataObject>());
        FORMATETC format{CLIPFORMAT(CF_HDROP)};
        STGMEDIUM medium;
        ASSERT_EQ(MediumFromBytes(format, MakeDropFiles({u"/srv/a.png"}), medium), S_OK);
        // The last argument hands the medium to the data object, which then has to release it; it
        // must not be released here as well.
        ASSERT_EQ(data->SetData(&format, &medium, true), S_OK);
        // The middle of the 26 pixel arrow.
        const TPoint at = Arrow()->ClientToScreen({13, 13});
        DWORD effect = DROPEFFECT_COPY;
        Arrow()->DropTarget()->DragEnter(data.Get(), 0, POINTL{at.X, at.Y}, &effect);
        EXPECT_TRUE(Arrow()->Hover());
        for (UInt64 t = 0; t < AMs; t += 100) {
            MoveTo(at); // the pointer stays on the arrow
            Advance(100);
        }
    }
};

TEST_F(V2DockEngineDropTest, TheArrowIsAGreyGlyphOnAGradientAndATickWhileFilesHover)
{
    DockedForm(1, true);
    PointAt({2, 400});
    ASSERT_TRUE(ArrowShown());
    // By the pulse test this step gives 103, against the frame's 0x80 or 128, so the two letters
    // cannot be confused.
    Advance(100); // a grey darker than the frame's
    const TRect r = Arrow()->BoundsRect();
    // One letter a pixel: F frame, G glyph, anything else '.'.
    auto row = [&](int y) {
        std::string map;
        // Reads one screen row across the arrow, using the bounds taken above, so the arrow must
        // not move between calls.
        const TImageData image = Headless().ScreenImage(RECT{r.Left, r.Top + y, r.Right, r.Top + y + 1});
        for (int x = 0; x < image.Width; ++x)
            map += image.Row(0)[x] == Shown(Arrow()->Colour()) ? 'G' : image.Row(0)[x] == Shown(0x808080) ? 'F' : '.';
        return map;
    };
    // Pointing right: the shaft from x 6 to 14, the head from 15 to 22 (rows 6..19 at its base).
    EXPECT_EQ(row(12), "F.....GGGGGGGGGGGGGGGG...F");
    // Row 7 misses the shaft and meets just the wide base of the head, at x 15 and 16.
    EXPECT_EQ(row(7), "F..............GG........F");
    EXPECT_EQ(row(0), std::string(26, 'F'));
    EXPECT_EQ(row(25), "..........................") << "the last row is left out of the frame";

    HoldFilesOverArrow(0);
    // The hover changes the glyph, but the screen shows it only once the repaint has been
    // processed.
    Pump();
    // The tick's short stroke starts at (6, 12).
    EXPECT_EQ(row(12).substr(0, 10), "F.....GGG.");
    Arrow()->DropTarget()->DragLeave();
}

TEST_F(V2DockEngineDropTest, FilesHeldOverTheArrowForTwoSecondsRevealTheForm)
{
    TTestDockForm* form = DockedForm(1, true);
    PointAt({2, 400});
    ASSERT_TRUE(ArrowShown());

    HoldFilesOverArrow(1500);
    Arrow()->DropTarget()->DragLeave();
    EXPECT_FALSE(Arrow()->Hover());
    // 1500 and 1000 ms together exceed the two seconds, so no reveal here means that leaving
    // stopped the count.
    Advance(1000);
    EXPECT_EQ(form->Reveals, 0);

    HoldFilesOverArrow(2000);
    EXPECT_EQ(form->Reveals, 1);
    EXPECT_TRUE(form->Visible());
    // Hiding the arrow is left to the next poll, hence one more step after the reveal.
    Advance(100);
    EXPECT_FALSE(ArrowShown()); // the shown form no longer counts
}

TEST_F(V2DockEngineTest, ClickingTheArrowRevealsTheHotForm)
{
    TTestDockForm* form = DockedForm(2, true);
    PointAt({1919, 300});
    ASSERT_TRUE(ArrowShown());
    ClickAt(Arrow()->ClientToScreen({13, 13}));
    Pump();
    EXPECT_EQ(form->Reveals, 1);
    EXPECT_TRUE(form->Visible());
    // On the right the strip is set back from the edge by its width: 1920 - 200 = 1720.
    EXPECT_EQ(form->BoundsRect(), (TRect{1720, 0, 1920, 1040}));
}

TEST_F(V2DockEngineTest, DockedWidthAndMonitorIndex)
{
    TMonitorDesc second = THeadlessBackend::DefaultMonitor();
    second.Id = 9;
    second.Bounds = RECT{1920, 0, 3840, 1080};
    // With no part reserved, docked forms on this monitor are 1080 high, against 1040 on the
    // first, so the rectangles below show which one was used.
    second.WorkArea = second.Bounds;
    second.Primary = false;
    Headless().SetMonitors({THeadlessBackend::DefaultMonitor(), second});
    Application->ProcessMessages();
    ASSERT_EQ(Screen->MonitorCount(), 2);

    TTestDockForm* form = DockedForm(2, false);
    // With two monitors 5 is out of range. The call answers 0 and also writes it back into the
    // settings, which the next lines check.
    form->DockSettings.MonitorIndex = 5;
    EXPECT_EQ(DockMonitorIndex(form->DockSettings), 0);
    EXPECT_EQ(form->DockSettings.MonitorIndex, 0);
    EXPECT_EQ(DockMonitorIndex(form->DockSettings), 0);

    struct TCase {
        Integer Width, MinWidth, Docked;
    };
    // In turn: raised to the floor of 200, raised to the form's own minimum, kept, and cut to 960,
    // half of the monitor's 1920.
    for (const TCase c : {TCase{150, 0, 200}, TCase{150, 320, 320}, TCase{500, 0, 500}, TCase{1200, 0, 960}}) {
        form->Constraints()->SetMinWidth(c.MinWidth);
        form->SetWidth(c.Width);
        EXPECT_EQ(DockWidth(form), c.Docked) << c.Width << " " << c.MinWidth;
    }
    form->DockSettings.MonitorIndex = 1;
    // The arguments are monitor, side and width: 3840 - 300 = 3540.
    EXPECT_EQ(DockRect(1, 2, 300), (TRect{3540, 0, 3840, 1080}));
    EXPECT_EQ(DockRect(0, 1, 300), (TRect{0, 0, 300, 1040}));
    // Puts the single monitor back, so that the forms are torn down on the desktop the fixture
    // began with.
    Headless().SetMonitors({THeadlessBackend::DefaultMonitor()});
    Application->ProcessMessages();
}

} // namespace
} // namespace v2
