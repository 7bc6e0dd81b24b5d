/*
 * These tests check when a hint appears, where it is placed, how it looks and when it goes away. A
 * controller takes an owner, a point and hint data, waits for the delay, creates the hint window
 * and removes it after the application's hide pause. Time moves on through Advance, so the delays
 * can be checked just before and just after they run out. Other tests use a hint window directly
 * for placement, scaling and painting, or reach one through a drop target during a drag.
 */
#include <gtest/gtest.h>

#include "NUX/UI/NUX.UI.DragDrop.Target.h"
#include "NUX/UI/NUX.UI.HintWindow.h"
#include "NUX/UI/NUX.Utils.Desktop.h"
#include "platform/ole/DataObject.h"
#include "tests/NUX/UI/UITestSupport.h"

namespace {

// A controller that follows a form, as the compound controls' do.
class TFormHintController : public TNUXHintController {
public:
    // Null means that no form limits the hint, which is how the timing tests run. Once set, the
    // hint depends on this form being active.
    TCustomForm* Form = nullptr;

protected:
    TCustomForm* GetOwnerForm() override { return Form; }
};

// The base class is set up first and torn down last, so the desktop outlives the controller and
// any window it still holds.
class NUXHintWindowTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        StartUnits({&NUXUtilsDesktopUnit, &NUXUIHintWindowUnit});
        Controller = New<TFormHintController>();
    }
    void TearDown() override
    {
        // The controller goes before the owner object, because it may still refer to that owner
        // and have a hint on the screen.
        FreeAndNil(Controller);
        FreeAndNil(Owner);
        TNUXUITest::TearDown();
    }

    // Sets only the text and the delay; the other fields keep the defaults of a new data record.
    static TNUXHintData Data(const UnicodeString& AText, Integer ADelay)
    {
        TNUXHintData data;
        data.Text = AText;
        data.DelayBeforeShow = ADelay;
        return data;
    }
    // The controller has no window at all before the delay ends and after hiding, so the null
    // check comes first, and the handle is asked for only once it is allocated.
    bool Showing() const
    {
        TNUXHintWindow* w = Controller->HintWindow();
        return w && w->HandleAllocated() && IsWindowVisible(w->WindowHandle());
    }
    // Needs a hint window to exist, so callers check Showing first.
    TRect ShownBounds() const
    {
        RECT r;
        GetWindowRect(Controller->HintWindow()->WindowHandle(), &r);
        return {r.left, r.top, r.right, r.bottom};
    }

    TFormHintController* Controller = nullptr;
    // A plain object is enough, since the controller is given the owner only as an identity and
    // not as a control.
    TObject* Owner = New<TObject>();
};

TEST_F(NUXHintWindowTest, StartUpSetsTheHidePause) { EXPECT_EQ(Application->HintHidePause(), 10000); }

TEST_F(NUXHintWindowTest, DataEqualityAndReset)
{
    TNUXHintData a = Data(u"x", 5), b = a;
    EXPECT_TRUE(a == b);
    b.ScreenBounds = {1, 2, 3, 4};
    EXPECT_TRUE(a != b);
    b.Reset();
    EXPECT_EQ(b.AlignHorz, hwhaLeft);
    EXPECT_EQ(b.AlignVert, hwvaOver);
    // Reset takes the delay from the application's current setting and does not put it to zero.
    EXPECT_EQ(b.DelayBeforeShow, Application->HintPause());
    EXPECT_EQ(b.ScreenBounds, TRect{});
    EXPECT_TRUE(b.Text.empty());
}

TEST_F(NUXHintWindowTest, ShowsAfterTheDelayAtThePointAndHidesAfterThePause)
{
    Controller->Update(Owner, {300, 200}, Data(u"Hello", 300));
    // The delay is 300, so nothing may exist at 290, while at 310 the hint is up and the
    // controller already waits for the hide pause.
    Advance(290);
    EXPECT_EQ(Controller->HintWindow(), nullptr);
    Advance(20);
    ASSERT_TRUE(Showing());
    EXPECT_EQ(Controller->PauseMode(), hpmBeforeHide);
    const TRect r = ShownBounds();
    EXPECT_EQ(r.Left, 300);
    EXPECT_EQ(r.Top, 200);
    // The same owner, data and point change nothing.
    Controller->Update(Owner, {300, 200}, Data(u"Hello", 300));
    EXPECT_TRUE(Showing());
    // The hide pause is 10000: after 9990 the hint must still be there, and 20 more take it past
    // the end.
    Advance(9990);
    EXPECT_TRUE(Showing());
    Advance(20);
    EXPECT_EQ(Controller->HintWindow(), nullptr);
}

TEST_F(NUXHintWindowTest, ZeroDelayShowsOnTheNextTick)
{
    Controller->Update(Owner, {10, 10}, Data(u"Now", 0));
    // A delay of zero still goes through the timer, so the hint needs one step of 10 before it
    // shows.
    Advance(10);
    EXPECT_TRUE(Showing());
}

TEST_F(NUXHintWindowTest, AnotherPointRearmsTheDelay)
{
    Controller->Update(Owner, {10, 10}, Data(u"Same", 100));
    Advance(110);
    ASSERT_TRUE(Showing());
    // The text is the same and the point only 2 pixels away, yet the visible hint goes at once and
    // the full delay of 100 starts again.
    Controller->Update(Owner, {12, 10}, Data(u"Same", 100));
    EXPECT_EQ(Controller->HintWindow(), nullptr);
    Advance(110);
    ASSERT_TRUE(Showing());
    EXPECT_EQ(ShownBounds().Left, 12);
}

TEST_F(NUXHintWindowTest, RefusedWithoutOwnerOrText)
{
    Controller->Update(nullptr, {10, 10}, Data(u"x", 0));
    Controller->Update(Owner, {10, 10}, Data(u"", 0));
    Advance(50);
    EXPECT_EQ(Controller->HintWindow(), nullptr);
    // A refused update leaves no trace: even the call that passed a valid owner does not store it.
    EXPECT_EQ(Controller->HintOwner(), nullptr);
}

TEST_F(NUXHintWindowTest, DeactivatedOwnerFormHidesTheHintWithin10Ms)
{
    MakeHost();
    // The form has to be active before the first update, otherwise the hint would be refused from
    // the start and the test could not see it being hidden.
    SetActiveWindow(Host->Handle());
    Pump();
    ASSERT_TRUE(Host->Active());
    Controller->Form = Host;
    Controller->Update(Owner, {10, 10}, Data(u"x", 0));
    Advance(10);
    ASSERT_TRUE(Showing());
    Headless().DeactivateProgram();
    Pump();
    Advance(10);
    EXPECT_EQ(Controller->HintWindow(), nullptr);
    // An inactive form refuses new hints.
    Controller->Update(Owner, {20, 20}, Data(u"y", 0));
    Advance(10);
    EXPECT_EQ(Controller->HintWindow(), nullptr);
}

TEST_F(NUXHintWindowTest, FloatHintBesideARectangle)
{
    TNUXHintWindow* w = New<TNUXHintWindow>(nullptr);
    // The size is measured first, so the expected positions below hold for any font. The first
    // argument is the widest the text may become.
    const TRect size = w->CalcHintRect(Screen->Width() / 3, u"Beside", nullptr);
    struct TCase {
        TNUXHintWindowVertAlignment Vert;
        TNUXHintWindowHorzAlignment Horz;
        Integer X, Y;
    };
    const TRect anchor{400, 300, 600, 340};
    // With a hint of 60 by 20, below gives 392, 345, above gives 540, 275 and over gives 470, 310.
    // The sums 1000 and 640 are left plus right and top plus bottom of the anchor, so halving them
    // finds its centre.
    const TCase cases[] = {
        {hwvaBelow, hwhaLeft, 400 - 8, 340 + 5},
        {hwvaAbove, hwhaRight, 600 - size.Width(), 300 - size.Height() - 5},
        {hwvaOver, hwhaCenter, (1000 - size.Width()) / 2, (640 - size.Height()) / 2},
    };
    // Shown one after another with the same text: the window moves each time.
    for (const TCase& c : cases) {
        w->ShowFloatHint(u"Beside", anchor, c.Vert, c.Horz);
        RECT r;
        GetWindowRect(w->Handle(), &r);
        EXPECT_EQ(r.left, c.X);
        EXPECT_EQ(r.top, c.Y);
        EXPECT_EQ(r.right - r.left, size.Width());
        // ActivateHint adds 4 to the height.
        EXPECT_EQ(r.bottom - r.top, size.Height() + 4);
    }
    Free(w);
}

TEST_F(NUXHintWindowTest, KeptInsideTheMonitorAndHiddenByTheWheel)
{
    TNUXHintWindow* w = New<TNUXHintWindow>(nullptr);
    // This rectangle reaches past the 1920 by 1080 monitor on both axes. The window is moved back
    // until its right and bottom edges lie on the monitor's.
    w->ActivateHint(TRect{1900, 1070, 2000, 1100}, u"Edge");
    RECT r;
    GetWindowRect(w->Handle(), &r);
    EXPECT_EQ(r.right, 1920);
    EXPECT_EQ(r.bottom, 1080);
    EXPECT_TRUE(IsWindowVisible(w->Handle()));
    // The wheel delta travels in the high word of the first parameter; -120 is one notch towards
    // the user.
    w->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), 0);
    EXPECT_FALSE(IsWindowVisible(w->Handle()));
    Free(w);
}

TEST_F(NUXHintWindowTest, RescalesToTheMonitorDpi)
{
    // A second monitor of the same size stands to the right of the first, with twice the usual 96
    // DPI.
    TMonitorDesc right = THeadlessBackend::DefaultMonitor();
    right.Id = 2;
    right.Name = u"HEADLESS-2";
    right.Bounds = RECT{1920, 0, 3840, 1080};
    right.WorkArea = right.Bounds;
    right.Dpi = 192;
    right.Primary = false;
    Headless().SetMonitors({THeadlessBackend::DefaultMonitor(), right});
    Pump();
    // The screen helper is refreshed after the monitors change, so that it knows the new one
    // before a hint is placed there.
    ScreenHelper()->Refresh();
    TNUXHintWindow* w = New<TNUXHintWindow>(nullptr);
    // Size and font height are taken before the window is shown, while it still has the scale of
    // the first monitor.
    const TRect small = w->CalcHintRect(1000, u"Scaled text", nullptr);
    const Integer fontHeight = w->Font()->Height();
    // The x of 2000 lies between 1920 and 3840, on the second monitor, so showing the hint there
    // rescales it by 192 / 96 = 2 / 1.
    w->ShowFloatHint(u"Scaled text", TPoint{2000, 100});
    EXPECT_EQ(w->ScaleFactor()->Numerator(), 2);
    EXPECT_EQ(w->ScaleFactor()->Denominator(), 1);
    EXPECT_EQ(w->Style()->TargetDPI(), 192);
    EXPECT_EQ(w->Font()->Height(), 2 * fontHeight);
    const TRect big = w->CalcHintRect(1000, u"Scaled text", nullptr);
    // Text widths need not double exactly when the font does, so the test asks only for a clear
    // growth.
    EXPECT_GT(big.Width(), small.Width() + 16);
    Free(w);
}

TEST_F(NUXHintWindowTest, PaintsTheStyle)
{
    TNUXHintWindow* w = New<TNUXHintWindow>(nullptr);
    // With a radius of zero the corners are square, so the pixel at 1, 1 already belongs to the
    // gradient and not to a rounded frame.
    EXPECT_EQ(w->Style()->Radius(), 0);
    w->ActivateHint(TRect{100, 100, 200, 130}, u"Painted");
    Pump();
    const TImageData image = Headless().WindowImage(w->Handle());
    ASSERT_EQ(image.Width, 100);
    // The frame in the border colour around a gradient from white to E6.
    EXPECT_EQ(image.Row(0)[50], Shown(RGB(0x96, 0x96, 0x96)));
    EXPECT_EQ(image.Row(image.Height - 1)[50], Shown(RGB(0x96, 0x96, 0x96)));
    // The low byte is the blue channel. The first row inside the frame must be nearly white and
    // the last one close to E6, with a little room for the gradient's steps.
    EXPECT_GE(image.Row(1)[1] & 0xFF, 0xFCu);
    EXPECT_LE(image.Row(image.Height - 2)[1] & 0xFF, 0xEAu);
    EXPECT_GE(image.Row(image.Height - 2)[1] & 0xFF, 0xE6u);
    Free(w);
}

// The hint a drop target asks for floats beside the cursor while the drag is
// over it and goes with the drag.
TEST_F(NUXHintWindowTest, DropTargetShowsItsHintBesideTheCursor)
{
    MakeHost();
    struct TOver {
        void Over(TObject*, TShiftState, const TPoint&, UnicodeString& Hint, bool& Allow, TNUXDropAction&)
        {
            Hint = u"Drop here";
            Allow = true;
        }
    } over;
    auto* target = New<TNUXDropTarget>(Host);
    target->SetOnOver(TNUXDropTargetOverEvent(&over, &TOver::Over));
    target->SetTarget(Host);
    // Setting the target control registers a hook for it. The test calls that hook directly, in
    // the order OLE uses: enter, over, leave.
    TNUXDropTargetHook* hook = TNUXDropTargetHookManager::Find(Host);
    ASSERT_NE(hook, nullptr);
    // The drop target does not hand out its hint window here, so it is looked for among the
    // desktop's windows by its text.
    auto hintWindows = [] {
        std::vector<HWND> found;
        for (HWND wnd : Headless().Stacking()) {
            char16_t text[32] = {};
            GetWindowText(wnd, text, 32);
            if (UnicodeString(text) == u"Drop here")
                found.push_back(wnd);
        }
        return found;
    };
    TComPtr<IDataObject> data(New<TDataObject>());
    // The real cursor is put where the drag claims to be, so both agree whichever of them places
    // the hint.
    Headless().MoveMouse(POINT{200, 200});
    DWORD effect = DROPEFFECT_COPY;
    hook->DragEnter(data.Get(), 0, POINTL{200, 200}, &effect);
    hook->DragOver(0, POINTL{200, 200}, &effect);
    Pump();
    const std::vector<HWND> shown = hintWindows();
    // Entering and moving both ask for the hint, but only one window may come of it.
    ASSERT_EQ(shown.size(), 1u);
    RECT r;
    GetWindowRect(shown[0], &r);
    const TSize cursor = GetCursorSize();
    // The hint is offset by the cursor's full size, so the cursor does not cover it.
    EXPECT_EQ(r.left, 200 + cursor.cx);
    EXPECT_EQ(r.top, 200 + cursor.cy);
    hook->DragLeave();
    Pump();
    EXPECT_TRUE(hintWindows().empty());
    Free(target);
}

} // namespace
