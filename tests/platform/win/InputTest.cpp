/*
 * Checks how pointer, wheel, key and activation events from the display turn into window messages,
 * and how activation, focus, capture and hooks steer them. A test creates TProbe windows, scripts
 * the display through Headless() and then pumps the queue so that the input is delivered. The
 * probes record what arrives, and Seen filters that record in order of arrival, so one expected
 * list proves both order and absence. A probe's Handler sees each message and returns false to
 * leave it to default processing. Ordinary windows created visible become active, so the order of
 * the probes sets the starting state.
 */
#include "tests/platform/win/PaintTestSupport.h"
#include "tests/platform/win/WindowingTestSupport.h"

namespace {
class InputTest : public TWindowingTest {};

// The time in milliseconds that FakeInputClock reports. It moves only when a test adds to it, so
// the gap between two clicks is exact.
UInt64 gInputNow = 1000;
UInt64 FakeInputClock() { return gInputNow; }

// Builds a handler that answers one message with a fixed result and leaves the others to default
// processing. Both values are captured by copy, so the handler stays valid after this call
// returns.
TProbe::THandler Answer(UINT msg, LRESULT result)
{
    return [msg, result](TMessage& m) {
        if (m.Msg != msg)
            return false;
        m.Result = result;
        return true;
    };
}
} // namespace

TEST_F(InputTest, AClickActivatesFocusesAndArrivesInClientCoordinates)
{
    // The form comes first and the other window second, so the other one is active and the click
    // has an activation to take away.
    TProbe form(WS_POPUP | WS_CAPTION | WS_VISIBLE, WinRect(100, 100, 300, 300));
    TProbe other(WS_POPUP | WS_CAPTION | WS_VISIBLE, WinRect(400, 100, 600, 300));
    ASSERT_EQ(GetActiveWindow(), other.Handle);
    DWORD posAtPress = 0;
    // Samples GetMessagePos while the press is being handled, since its value belongs to the
    // message last taken and the release would replace it. Returning false keeps the default
    // handling that moves the focus.
    form.Handler = [&](TMessage& m) {
        if (m.Msg == WM_LBUTTONDOWN)
            posAtPress = GetMessagePos();
        return false;
    };
    ASSERT_EQ(GetFocus(), other.Handle) << "DefWindowProc focuses the window it activates";
    // Creation already sent activation and focus messages; without clearing them the lists below
    // would hold both rounds.
    form.Clear();
    other.Clear();

    Headless().Click(POINT{150, 160});
    PumpPending();
    // Activation and focus are complete before WM_LBUTTONDOWN arrives, so a press handler already
    // runs in the active, focused window. The cursor is asked for again ahead of the release.
    EXPECT_EQ(form.Seen({WM_SETCURSOR, WM_MOUSEACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_LBUTTONDOWN, WM_LBUTTONUP}),
              (std::vector<UINT>{WM_SETCURSOR, WM_SETCURSOR, WM_MOUSEACTIVATE, WM_ACTIVATE, WM_SETFOCUS,
                                 WM_LBUTTONDOWN, WM_SETCURSOR, WM_LBUTTONUP}));
    EXPECT_EQ(LOWORD(form.Last(WM_ACTIVATE)->WParam), WA_CLICKACTIVE);
    EXPECT_EQ(form.Last(WM_ACTIVATE)->LParam, LPARAM(other.Handle)) << "names the window that lost it";
    EXPECT_EQ(form.Last(WM_LBUTTONDOWN)->WParam, MK_LBUTTON);
    // The click at (150, 160) minus the window's corner (100, 100) gives (50, 60). The caption
    // style takes no room from the client area here.
    EXPECT_EQ(form.Last(WM_LBUTTONDOWN)->LParam, MAKELPARAM(50, 60));
    // The flags describe the buttons after the event, so the released left button is no longer
    // among them.
    EXPECT_EQ(form.Last(WM_LBUTTONUP)->WParam, 0u);
    EXPECT_EQ(form.Last(WM_SETCURSOR)->LParam, MAKELPARAM(HTCLIENT, WM_LBUTTONUP));
    EXPECT_EQ(other.Seen({WM_NCACTIVATE, WM_ACTIVATE, WM_KILLFOCUS}),
              (std::vector<UINT>{WM_NCACTIVATE, WM_ACTIVATE, WM_KILLFOCUS}));
    EXPECT_EQ(GetActiveWindow(), form.Handle);
    EXPECT_EQ(GetFocus(), form.Handle);
    EXPECT_EQ(posAtPress, DWORD(MAKELONG(150, 160))) << "screen coordinates of the message";
    EXPECT_EQ(Headless().Stacking().front(), form.Handle) << "activation raises";
}

TEST_F(InputTest, MouseActivationAnswersDecideActivationAndTheClick)
{
    struct TCase {
        LRESULT Answer;
        bool Activates;
        bool Clicks;
    };
    // Activation and delivery of the press are independent, so the table covers all four
    // combinations. For example, MA_ACTIVATEANDEAT makes the window active but its WM_LBUTTONDOWN
    // count stays 0.
    const TCase cases[] = {
        {MA_ACTIVATE, true, true},
        {MA_ACTIVATEANDEAT, true, false},
        {MA_NOACTIVATE, false, true},
        {MA_NOACTIVATEANDEAT, false, false},
    };
    for (const TCase& c : cases) {
        TProbe active(WS_POPUP | WS_VISIBLE, WinRect(300, 0, 400, 100));
        TProbe menu(WS_POPUP | WS_VISIBLE, WinRect(0, 0, 100, 100));
        // The menu was created last and would already be active; handing activation back makes
        // each case start with the clicked window inactive.
        SetActiveWindow(active.Handle);
        menu.Clear();
        menu.Handler = Answer(WM_MOUSEACTIVATE, c.Answer);
        Headless().Click(POINT{10, 10});
        PumpPending();
        EXPECT_EQ(GetActiveWindow() == menu.Handle, c.Activates) << c.Answer;
        EXPECT_EQ(menu.Count(WM_LBUTTONDOWN), c.Clicks ? 1 : 0) << c.Answer;
        // A window can therefore get a WM_LBUTTONUP with no WM_LBUTTONDOWN before it, and its
        // handler must cope with that.
        EXPECT_EQ(menu.Count(WM_LBUTTONUP), 1) << "only the press is eaten";
    }
}

// An activation handler that looks at the queue (as a form's activation
// may) takes no later input ahead of the press that activated it.
TEST_F(InputTest, APeekWhileAClickActivatesLeavesThePressBeforeTheRelease)
{
    TProbe other(WS_POPUP | WS_CAPTION | WS_VISIBLE, WinRect(400, 100, 600, 300));
    TProbe form(WS_POPUP | WS_CAPTION | WS_VISIBLE, WinRect(100, 100, 300, 300));
    SetActiveWindow(other.Handle);
    form.Handler = [](TMessage& m) {
        // The low word tells gaining from losing activation; only the gain happens inside the
        // click being tested.
        if (m.Msg == WM_ACTIVATE && LOWORD(m.WParam) != WA_INACTIVE) {
            MSG msg;
            // PM_NOREMOVE leaves what it finds in the queue, so the peek can disturb the order of
            // the input but not use any of it up.
            PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE);
        }
        return false;
    };
    form.Clear();
    Headless().Click(POINT{150, 160});
    PumpPending();
    EXPECT_EQ(form.Seen({WM_LBUTTONDOWN, WM_LBUTTONUP}), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

// The display may report the keyboard gone (focus reverted as a dialog
// closed) while an activation of ours runs its handlers, before it asks the
// display for the focus: the activation still ends with the window active.
TEST_F(InputTest, TheProgramLosingTheKeyboardDuringAnActivationOfOursLeavesItActive)
{
    TProbe other(WS_POPUP | WS_CAPTION | WS_VISIBLE, WinRect(400, 100, 600, 300));
    TProbe form(WS_POPUP | WS_CAPTION | WS_VISIBLE, WinRect(100, 100, 300, 300));
    SetActiveWindow(other.Handle);
    // The program must be inactive first: WM_ACTIVATEAPP with a nonzero WParam comes when
    // activation returns to the program, not when it moves between two of its own windows.
    Headless().DeactivateProgram();
    PumpPending();
    ASSERT_EQ(GetActiveWindow(), 0u);
    form.Handler = [](TMessage& m) {
        if (m.Msg == WM_ACTIVATEAPP && m.WParam) {
            Headless().DeactivateProgram();
            // Pumping here delivers the loss while the SetActiveWindow call below is still
            // running, which is the overlap under test.
            PumpPending();
        }
        return false;
    };
    SetActiveWindow(form.Handle);
    PumpPending();
    EXPECT_EQ(GetActiveWindow(), form.Handle);
    EXPECT_EQ(GetForegroundWindow(), form.Handle);
}

TEST_F(InputTest, APopupThatTakesNoFocus)
{
    TProbe form(WS_POPUP | WS_CAPTION | WS_VISIBLE, WinRect(0, 0, 400, 400));
    ASSERT_EQ(GetActiveWindow(), form.Handle);
    // Hints and drag images: shown topmost, without activation.
    TProbe hint(WS_POPUP, WinRect(50, 50, 150, 80), form.Handle, TProbe::NoFill, WS_EX_NOACTIVATE);
    // The hint was created hidden, and SWP_NOACTIVATE covers this first showing. The plain SW_SHOW
    // that follows carries no such flag, so there the window's extended style alone has to keep
    // the form active.
    SetWindowPos(hint.Handle, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    ShowWindow(hint.Handle, SW_SHOW);
    EXPECT_EQ(GetActiveWindow(), form.Handle);
    EXPECT_EQ(GetFocus(), form.Handle);

    Headless().Click(POINT{60, 60});
    PumpPending();
    // For a WS_EX_NOACTIVATE window the question is not even asked, yet the press is delivered as
    // usual.
    EXPECT_EQ(hint.Count(WM_MOUSEACTIVATE), 0);
    EXPECT_EQ(hint.Count(WM_LBUTTONDOWN), 1) << "it still gets the mouse";
    EXPECT_EQ(GetActiveWindow(), form.Handle);

    // Looks at the back end's side: it must know the style, owner and topmost state to present the
    // window properly, and must not have been asked to activate it.
    THeadlessBackend::TWindowState state;
    ASSERT_TRUE(Headless().Window(hint.Handle, state));
    EXPECT_TRUE(IsPopupWindow(state.Info.Style));
    EXPECT_TRUE(state.Info.ExStyle & WS_EX_NOACTIVATE);
    EXPECT_EQ(state.Info.Owner, form.Handle);
    EXPECT_TRUE(state.Look.Topmost);
    EXPECT_EQ(state.Activations, 0);

    // Hiding a window that was not active must leave activation where it is.
    ShowWindow(hint.Handle, SW_HIDE);
    EXPECT_EQ(GetActiveWindow(), form.Handle);
}

TEST_F(InputTest, CaptureTakesTheMouseWhereverItGoes)
{
    TProbe top(WS_POPUP | WS_VISIBLE, WinRect(0, 0, 200, 200));
    TProbe button(WS_CHILD | WS_VISIBLE, WinRect(10, 10, 50, 50), top.Handle);
    TProbe elsewhere(WS_POPUP | WS_VISIBLE, WinRect(300, 0, 400, 100));
    // Behaves like a push button: it holds the capture from press to release. Releasing inside the
    // WM_LBUTTONUP handler is what puts WM_CAPTURECHANGED last in the list below.
    button.Handler = [&](TMessage& m) {
        if (m.Msg == WM_LBUTTONDOWN)
            SetCapture(button.Handle);
        if (m.Msg == WM_LBUTTONUP)
            ReleaseCapture();
        return false;
    };
    Headless().MoveMouse(POINT{20, 20});
    Headless().PressButton();
    PumpPending();
    ASSERT_EQ(GetCapture(), button.Handle);
    EXPECT_EQ(Headless().PointerGrab(), top.Handle) << "the back end grabs the pointer for the top-level window";

    button.Clear();
    elsewhere.Clear();
    // This point lies inside the other top-level window, which would get the mouse if there were
    // no capture.
    Headless().MoveMouse(POINT{350, 5});
    Headless().ReleaseButton();
    PumpPending();
    EXPECT_EQ(elsewhere.Record.size(), 0u) << "nothing reaches the window under the mouse";
    // While a window holds the capture, no cursor is asked for.
    EXPECT_EQ(button.Count(WM_SETCURSOR), 0);
    // The button's corner is at (10, 10) on the screen, so (350, 5) becomes (340, -5). Captured
    // coordinates can be negative, and the WORD cast packs -5 into its 16 bits.
    EXPECT_EQ(button.Last(WM_MOUSEMOVE)->LParam, MAKELPARAM(340, WORD(-5)));
    EXPECT_EQ(button.Seen({WM_MOUSEMOVE, WM_LBUTTONUP, WM_CAPTURECHANGED}),
              (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONUP, WM_CAPTURECHANGED}));
    EXPECT_EQ(GetCapture(), 0u);
    EXPECT_EQ(Headless().PointerGrab(), 0u);
}

TEST_F(InputTest, LeavingATrackedWindowPostsMouseLeave)
{
    TProbe top(WS_POPUP | WS_VISIBLE, WinRect(0, 0, 200, 100));
    TProbe left(WS_CHILD | WS_VISIBLE, WinRect(0, 0, 100, 100), top.Handle);
    TProbe right(WS_CHILD | WS_VISIBLE, WinRect(100, 0, 200, 100), top.Handle);
    // Asks for tracking again on each move, because one request ends with the one WM_MOUSELEAVE it
    // brings. The probe is held by reference and must outlive the handler.
    auto trackOnMove = [](TProbe& probe) {
        return [&probe](TMessage& m) {
            if (m.Msg == WM_MOUSEMOVE) {
                TRACKMOUSEEVENT track;
                track.dwFlags = TME_LEAVE;
                track.hwndTrack = probe.Handle;
                TrackMouseEvent(&track);
            }
            return false;
        };
    };
    left.Handler = trackOnMove(left);
    right.Handler = trackOnMove(right);

    Headless().MoveMouse(POINT{50, 50});
    PumpPending();
    TRACKMOUSEEVENT query;
    // TME_QUERY fills the structure with the tracking in force instead of starting a new one.
    query.dwFlags = TME_QUERY;
    TrackMouseEvent(&query);
    EXPECT_EQ(query.hwndTrack, left.Handle);

    // Crossing x = 100 moves from the left child to the right one without leaving the top-level
    // window, so the leave has to be worked out per child.
    Headless().MoveMouse(POINT{150, 50});
    PumpPending();
    EXPECT_EQ(left.Count(WM_MOUSELEAVE), 1);
    EXPECT_EQ(right.Count(WM_MOUSEMOVE), 1);
    Headless().MoveMouse(POINT{160, 50});
    PumpPending();
    EXPECT_EQ(left.Count(WM_MOUSELEAVE), 1) << "once per tracking";

    Headless().LeavePointer();
    PumpPending();
    EXPECT_EQ(right.Count(WM_MOUSELEAVE), 1) << "leaving the program's windows";

    // The pointer is outside the windows by now, so this request can't wait for a later move. The
    // message is posted, not sent, hence the pump before the count goes from 1 to 2.
    TRACKMOUSEEVENT track;
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = left.Handle;
    TrackMouseEvent(&track);
    PumpPending();
    EXPECT_EQ(left.Count(WM_MOUSELEAVE), 2) << "not under the mouse: at once";
}

TEST_F(InputTest, DoubleClicksNeedTheClassStyleTheTimeAndThePlace)
{
    SetTimerClock(FakeInputClock);
    TProbe dbl(WS_POPUP | WS_VISIBLE, WinRect(0, 0, 100, 100));
    // Made with a different window class from the first probe; the last case expects no double
    // click from it, however quick and close the second press is.
    TProbe plain(WS_POPUP | WS_VISIBLE, WinRect(200, 0, 300, 100), 0, TProbe::NoFill, 0, TestClassName());
    struct TCase {
        const TProbe* Wnd;
        // The second click in screen coordinates, and below it the milliseconds between the
        // clicks. Presses lists both presses, the first included.
        POINT Second;
        UInt64 Later;
        std::vector<UINT> Presses;
    };
    // The first click lands 10 pixels in from the window's corner. A second one at (12, 11) after
    // 200 ms is near and quick enough. At the same spot 501 ms is just past the usual 500 ms
    // limit, and at (13, 10) the 3 pixels sideways are one too many.
    const TCase cases[] = {
        {&dbl, {12, 11}, 200, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}},
        {&dbl, {10, 10}, 501, {WM_LBUTTONDOWN, WM_LBUTTONDOWN}},
        {&dbl, {13, 10}, 100, {WM_LBUTTONDOWN, WM_LBUTTONDOWN}}, // outside the 4 x 4 box
        {&plain, {210, 10}, 100, {WM_LBUTTONDOWN, WM_LBUTTONDOWN}},
    };
    for (const TCase& c : cases) {
        TProbe& wnd = const_cast<TProbe&>(*c.Wnd);
        RECT r;
        GetWindowRect(wnd.Handle, &r);
        // A long pause keeps the first click from pairing with the last click of the case before.
        gInputNow += 10000;
        Headless().Click(POINT{r.left + 10, 10});
        // The clock moves on before the first click is pumped. The 501 ms case holds only if a
        // click carries the time it was made; timed on delivery, both clicks would fall together
        // and count as a double click.
        gInputNow += c.Later;
        PumpPending();
        wnd.Clear();
        Headless().Click(c.Second);
        PumpPending();
        // The first press was cleared from the record along with its other messages, so it is put
        // back by hand.
        std::vector<UINT> presses = {WM_LBUTTONDOWN};
        for (UINT m : wnd.Seen({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}))
            presses.push_back(m);
        EXPECT_EQ(presses, c.Presses) << c.Second.x << " after " << c.Later;
    }
    // A third click after a double click starts over.
    gInputNow += 10000;
    // All three clicks share one time and place, so neither can be what separates the third; the
    // second click has used up the first, and the third has no partner.
    Headless().Click(POINT{10, 10});
    Headless().Click(POINT{10, 10});
    Headless().Click(POINT{10, 10});
    dbl.Clear();
    PumpPending();
    EXPECT_EQ(dbl.Seen({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN}));
}

TEST_F(InputTest, TheWheelGoesToTheWindowUnderTheMouseAndUpToItsParents)
{
    TProbe top(WS_POPUP | WS_VISIBLE, WinRect(0, 0, 200, 200));
    TProbe list(WS_CHILD | WS_VISIBLE, WinRect(10, 10, 100, 100), top.Handle);
    // With the focus on the parent, a wheel message in the list shows that the mouse position
    // decides, not the focus.
    SetFocus(top.Handle);
    Headless().MoveMouse(POINT{20, 30});
    Headless().PressKey(VK_CONTROL);
    Headless().TurnWheel(-WHEEL_DELTA);
    // Control is up again before anything is pumped. MK_CONTROL in the message must therefore
    // reflect the keys as they stood at the wheel's place in the input.
    Headless().ReleaseKey(VK_CONTROL);
    PumpPending();
    const TRecorded* wheel = list.Last(WM_MOUSEWHEEL);
    ASSERT_NE(wheel, nullptr);
    // The delta is the signed high word of the WParam; turning the other way makes it negative.
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel->WParam), -120);
    EXPECT_EQ(GET_KEYSTATE_WPARAM(wheel->WParam), MK_CONTROL);
    EXPECT_EQ(wheel->LParam, MAKELPARAM(20, 30)) << "screen coordinates";
    EXPECT_EQ(top.Count(WM_MOUSEWHEEL), 1) << "DefWindowProc passed it on";

    // The second argument makes the turn horizontal, which arrives as WM_MOUSEHWHEEL with its own
    // message number.
    Headless().TurnWheel(WHEEL_DELTA, true);
    PumpPending();
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(list.Last(WM_MOUSEHWHEEL)->WParam), 120);
}

TEST_F(InputTest, KeysGoToTheFocusAndAltMakesThemSystemKeys)
{
    TProbe form(WS_POPUP | WS_VISIBLE, WinRect(0, 0, 100, 100));
    TProbe edit(WS_CHILD | WS_VISIBLE, WinRect(0, 0, 50, 20), form.Handle);
    SetFocus(edit.Handle);
    std::int16_t shiftDuringChar = 0;
    // By the time this runs the release of Shift is already queued. GetKeyState must follow the
    // messages taken so far, so it still reports Shift as down through a negative value.
    edit.Handler = [&](TMessage& m) {
        if (m.Msg == WM_CHAR && m.WParam == 'A')
            shiftDuringChar = GetKeyState(VK_SHIFT);
        return false;
    };
    edit.Clear();
    Headless().TypeKey('A');
    Headless().PressKey(VK_SHIFT);
    Headless().TypeKey('A');
    Headless().ReleaseKey(VK_SHIFT);
    Pump();
    // Shift gives a key down and a key up but no character, so two WM_KEYDOWN stand side by side:
    // Shift's, then that of the second letter.
    EXPECT_EQ(edit.Seen({WM_KEYDOWN, WM_CHAR, WM_KEYUP}),
              (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_KEYDOWN, WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_KEYUP}));
    std::vector<WPARAM> chars;
    for (const TRecorded& r : edit.Record)
        if (r.Msg == WM_CHAR)
            chars.push_back(r.WParam);
    EXPECT_EQ(chars, (std::vector<WPARAM>{'a', 'A'}));
    EXPECT_LT(shiftDuringChar, 0);
    EXPECT_EQ(GetKeyState(VK_SHIFT), 0);
    const TRecorded& down = edit.Record[0];
    // Key messages carry the key's code, which is the capital letter even when the character typed
    // is the small one.
    EXPECT_EQ(down.WParam, WPARAM('A'));
    // The mask keeps the repeat count in the low 16 bits and the top three flags: Alt down, key
    // was down before, key being released. The scan code between them is left out of the check.
    EXPECT_EQ(DWORD(down.LParam) & 0xE000FFFF, 1u) << "repeat 1, key was up, not released";
    // A release has both top bits set: the key was down before, and it is going up now.
    EXPECT_EQ(DWORD(edit.Last(WM_KEYUP)->LParam) & 0xC0000000, 0xC0000000u);

    edit.Clear();
    Headless().PressKey(VK_MENU);
    Headless().TypeKey('X', u"x");
    Headless().ReleaseKey(VK_MENU);
    // F10 is a system key without Alt, so it adds the last WM_SYSKEYDOWN and WM_SYSKEYUP after Alt
    // has been released. WM_KEYDOWN and WM_CHAR are in the filter to prove that neither comes.
    Headless().TypeKey(VK_F10);
    Pump();
    EXPECT_EQ(edit.Seen({WM_SYSKEYDOWN, WM_SYSCHAR, WM_SYSKEYUP, WM_KEYDOWN, WM_CHAR}),
              (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSCHAR, WM_SYSKEYUP, WM_SYSKEYUP, WM_SYSKEYDOWN,
                                 WM_SYSKEYUP}));
    EXPECT_TRUE(DWORD(edit.Last(WM_SYSCHAR)->LParam) & (1u << 29)) << "Alt was down";

    edit.Clear();
    // Text handed in without key presses brings one WM_CHAR per character, here two.
    Headless().CommitText(u"\u00E9\u20AC");
    Pump();
    EXPECT_EQ(edit.Count(WM_CHAR), 2);
    EXPECT_EQ(edit.Last(WM_CHAR)->WParam, WPARAM(0x20AC));

    // The low bit of the key state is the toggle, apart from the high bit for being held. The
    // second stroke turns it off again, so later tests do not start with Caps Lock on.
    Headless().TypeKey(VK_CAPITAL);
    Pump();
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1) << "toggled";
    Headless().TypeKey(VK_CAPITAL);
    Pump();
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 0);
}

TEST_F(InputTest, WithoutAFocusKeysGoToTheActiveWindowAsSystemKeys)
{
    TProbe form(WS_POPUP | WS_VISIBLE, WinRect(0, 0, 100, 100));
    ASSERT_EQ(GetActiveWindow(), form.Handle);
    // Takes the focus away but leaves the window active, the one state in which keys have an
    // active window and no focus to go to.
    SetFocus(0);
    form.Clear();
    Headless().TypeKey(VK_RETURN);
    Pump();
    EXPECT_EQ(form.Seen({WM_KEYDOWN, WM_SYSKEYDOWN, WM_SYSKEYUP}), (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSKEYUP}));
}

// Return pressed for one dialog and held as the next one opens: its repeats
// and release stay away from the next; its next press reaches it.
TEST_F(InputTest, AKeyHeldAsTheActiveWindowChangesStaysWithTheWindowBefore)
{
    TProbe first(WS_POPUP | WS_CAPTION | WS_VISIBLE, WinRect(0, 0, 100, 100));
    SetFocus(first.Handle);
    // Neither key is released, so both are still held when the next window opens.
    Headless().PressKey(VK_RETURN, u"\r");
    Headless().PressKey(VK_SHIFT);
    Pump();
    EXPECT_EQ(first.Count(WM_KEYDOWN), 2);
    // Showing the second window activates it in the middle of the held Return.
    TProbe next(WS_POPUP | WS_CAPTION | WS_VISIBLE, WinRect(10, 10, 50, 50));
    ASSERT_EQ(GetActiveWindow(), next.Handle);
    SetFocus(next.Handle);
    next.Clear();
    Headless().PressKey(VK_RETURN, u"\r"); // the display's repeat
    Headless().ReleaseKey(VK_RETURN);
    Pump();
    EXPECT_EQ(next.Seen({WM_KEYDOWN, WM_CHAR, WM_KEYUP}), std::vector<UINT>{});
    EXPECT_EQ(GetKeyState(VK_RETURN), 0) << "the key's state follows it all the same";
    EXPECT_LT(GetKeyState(VK_SHIFT), 0) << "a modifier held stays down for the next keys";

    // The release above was withheld from the window but still ended the hold, so this stroke
    // counts as new and arrives complete.
    Headless().TypeKey(VK_RETURN, u"\r");
    Headless().ReleaseKey(VK_SHIFT);
    Pump();
    EXPECT_EQ(next.Seen({WM_KEYDOWN, WM_CHAR, WM_KEYUP}), (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
    EXPECT_EQ(GetKeyState(VK_SHIFT), 0);
}

TEST_F(InputTest, FocusMovesWithMessagesAndLeavesWindowsThatGo)
{
    TProbe form(WS_POPUP | WS_VISIBLE, WinRect(0, 0, 100, 100));
    TProbe a(WS_CHILD | WS_VISIBLE, WinRect(0, 0, 10, 10), form.Handle);
    TProbe b(WS_CHILD | WS_VISIBLE, WinRect(20, 0, 30, 10), form.Handle);
    // SetFocus returns the window that had the focus before, here the form that got it on
    // activation.
    EXPECT_EQ(SetFocus(a.Handle), form.Handle);
    a.Clear();
    EXPECT_EQ(SetFocus(b.Handle), a.Handle);
    // Each side's message names the other: the loser learns who gets the focus, the gainer who had
    // it.
    EXPECT_EQ(a.Last(WM_KILLFOCUS)->WParam, WPARAM(b.Handle));
    EXPECT_EQ(b.Last(WM_SETFOCUS)->WParam, WPARAM(a.Handle));

    ShowWindow(b.Handle, SW_HIDE);
    EXPECT_EQ(GetFocus(), b.Handle) << "hiding a child keeps its focus, as on Windows";
    DestroyWindow(b.Handle);
    EXPECT_EQ(GetFocus(), form.Handle) << "a destroyed child leaves the focus to its parent";

    SetFocus(a.Handle);
    a.Clear();
    // Unlike destroying, disabling the focused window hands the focus to nobody, and WM_KILLFOCUS
    // comes before WM_ENABLE.
    EnableWindow(a.Handle, 0);
    EXPECT_EQ(GetFocus(), 0u);
    EXPECT_EQ(a.Seen({WM_KILLFOCUS, WM_ENABLE}), (std::vector<UINT>{WM_KILLFOCUS, WM_ENABLE}));
}

TEST_F(InputTest, ActivationPassesOnWhenTheActiveWindowGoes)
{
    TProbe main(WS_POPUP | WS_CAPTION | WS_VISIBLE, WinRect(0, 0, 100, 100));
    // A visible window that must be passed over whenever a new active window is looked for.
    TProbe tool(WS_POPUP | WS_VISIBLE, WinRect(0, 0, 10, 10), 0, TProbe::NoFill, WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE);
    TProbe dialog(WS_POPUP | WS_CAPTION | WS_VISIBLE, WinRect(10, 10, 50, 50), main.Handle);
    ASSERT_EQ(GetActiveWindow(), dialog.Handle);
    ShowWindow(dialog.Handle, SW_HIDE);
    EXPECT_EQ(GetActiveWindow(), main.Handle) << "the owner takes it";
    SetActiveWindow(dialog.Handle);
    ShowWindow(dialog.Handle, SW_SHOW);
    // Destroying an owner destroys the windows it owns, so the dialog goes too. Only the tool
    // window remains, and WS_EX_NOACTIVATE rules it out.
    DestroyWindow(main.Handle);
    EXPECT_EQ(GetActiveWindow(), 0u) << "no other window can take it";
    EXPECT_EQ(GetForegroundWindow(), 0u);
}

TEST_F(InputTest, TheProgramGainsAndLosesTheKeyboardAsAWhole)
{
    TProbe form(WS_POPUP | WS_CAPTION | WS_VISIBLE, WinRect(0, 0, 100, 100));
    TProbe other(WS_POPUP | WS_CAPTION | WS_VISIBLE, WinRect(200, 0, 300, 100));
    form.Clear();
    other.Clear();
    Headless().DeactivateProgram();
    PumpPending();
    EXPECT_EQ(GetForegroundWindow(), 0u);
    EXPECT_EQ(other.Seen({WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS}),
              (std::vector<UINT>{WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS}));
    // The form was not active, so it gets no share of the activation change itself, but it is
    // still told that the program lost the keyboard.
    EXPECT_EQ(form.Last(WM_ACTIVATEAPP)->WParam, 0u) << "every top-level window hears it";

    // Counts the activations asked of the back end. One that came from outside must not be asked
    // for again, so the count stays the same.
    THeadlessBackend::TWindowState before;
    Headless().Window(form.Handle, before);
    Headless().ActivateFromOutside(form.Handle);
    PumpPending();
    EXPECT_EQ(GetForegroundWindow(), form.Handle);
    EXPECT_EQ(form.Last(WM_ACTIVATEAPP)->WParam, 1u);
    THeadlessBackend::TWindowState after;
    Headless().Window(form.Handle, after);
    EXPECT_EQ(after.Activations, before.Activations) << "the window manager did it already";
    SetForegroundWindow(other.Handle);
    Headless().Window(other.Handle, after);
    EXPECT_GT(after.Activations, 0);
}

TEST_F(InputTest, DisabledWindowsAndFramesGetTheirOwnMouseMessages)
{
    TProbe framed(WS_POPUP | WS_BORDER | WS_VISIBLE, WinRect(0, 0, 100, 100));
    framed.Clear();
    // At x = 0 the point lies on the border, not in the client area. The press then comes as a
    // non-client message, with the hit code in its WParam.
    Headless().Click(POINT{0, 50});
    PumpPending();
    const TRecorded* down = framed.Last(WM_NCLBUTTONDOWN);
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(down->WParam, WPARAM(HTBORDER));
    EXPECT_EQ(down->LParam, MAKELPARAM(0, 50));
    EXPECT_EQ(framed.Count(WM_LBUTTONDOWN), 0);

    EnableWindow(framed.Handle, 0);
    framed.Clear();
    Headless().Click(POINT{50, 50});
    PumpPending();
    EXPECT_EQ(framed.Count(WM_LBUTTONDOWN), 0);
    ASSERT_NE(framed.Last(WM_SETCURSOR), nullptr);
    // HTERROR is negative, so the unsigned low word must be turned back into a signed 16-bit value
    // before comparing.
    EXPECT_EQ(std::int16_t(LOWORD(framed.Last(WM_SETCURSOR)->LParam)), HTERROR);
}

TEST_F(InputTest, TheWindowManagerCloseRequestClosesTheWindow)
{
    TProbe form(WS_POPUP | WS_CAPTION | WS_VISIBLE, WinRect(0, 0, 100, 100));
    // Copied now so that the last check does not depend on what the probe holds once its window is
    // destroyed.
    const HWND handle = form.Handle;
    Headless().RequestClose(handle);
    PumpPending();
    // Default processing turns the system command into WM_CLOSE and that into destruction, so a
    // window can still refuse at either step.
    EXPECT_EQ(form.Seen({WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}),
              (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
    EXPECT_FALSE(IsWindow(handle));
}

TEST_F(InputTest, RightClickAsksForAContextMenu)
{
    TProbe top(WS_POPUP | WS_VISIBLE, WinRect(100, 100, 200, 200));
    TProbe child(WS_CHILD | WS_VISIBLE, WinRect(0, 0, 50, 50), top.Handle);
    Headless().Click(POINT{110, 120}, TPointerButton::Right);
    PumpPending();
    ASSERT_NE(top.Last(WM_CONTEXTMENU), nullptr) << "the child's default passed it on";
    // The WParam keeps naming the child that was clicked while the message climbs to its parent,
    // and the position stays in screen coordinates.
    EXPECT_EQ(top.Last(WM_CONTEXTMENU)->WParam, WPARAM(child.Handle));
    EXPECT_EQ(top.Last(WM_CONTEXTMENU)->LParam, MAKELPARAM(110, 120));
}

namespace {
// Pairs of hook number and message, in the order the hooks ran.
std::vector<std::pair<int, UINT>> gHookLog;
HHOOK gFirstHook = 0, gSecondHook = 0;

LRESULT FirstHook(int code, WPARAM wParam, LPARAM lParam)
{
    // Logs each message it is shown; for this kind of hook the LPARAM points to a CWPSTRUCT
    // describing the call.
    gHookLog.emplace_back(1, reinterpret_cast<const CWPSTRUCT*>(lParam)->message);
    return CallNextHookEx(gFirstHook, code, wParam, lParam);
}

LRESULT SecondHook(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    // Logs only activation, and does so before passing on, so its entry stands ahead of the one
    // the older hook adds for the same message.
    if (call->message == WM_ACTIVATE)
        gHookLog.emplace_back(2, call->message);
    return CallNextHookEx(gSecondHook, code, wParam, lParam);
}
} // namespace

TEST_F(InputTest, CallWndProcHooksSeeSentMessagesNewestFirst)
{
    TProbe menu(WS_POPUP | WS_VISIBLE, WinRect(0, 0, 50, 50), 0, TProbe::NoFill, WS_EX_NOACTIVATE);
    TProbe form(WS_POPUP | WS_VISIBLE, WinRect(100, 0, 200, 100));
    gHookLog.clear();
    gFirstHook = SetWindowsHookEx(WH_CALLWNDPROC, FirstHook, 0, 0);
    gSecondHook = SetWindowsHookEx(WH_CALLWNDPROC, SecondHook, 0, 0);
    ASSERT_NE(gFirstHook, 0u);
    EXPECT_EQ(SetWindowsHookEx(13, FirstHook, 0, 0), 0u) << "no low-level hooks";

    // Delivers what creation left queued, so that the log below holds the two test messages'
    // traces and nothing older.
    PumpPending();
    gHookLog.clear();
    SendMessage(menu.Handle, WM_USER, 0, 0);
    PostMessage(menu.Handle, WM_USER + 1, 0, 0);
    PumpPending();
    EXPECT_EQ(gHookLog, (std::vector<std::pair<int, UINT>>{{1, WM_USER}})) << "sent, not posted";

    gHookLog.clear();
    SetActiveWindow(0);
    EXPECT_NE(std::find(gHookLog.begin(), gHookLog.end(), std::pair<int, UINT>{2, WM_ACTIVATE}), gHookLog.end())
        << "activating another window can close an open menu";
    auto second = std::find(gHookLog.begin(), gHookLog.end(), std::pair<int, UINT>{2, WM_ACTIVATE});
    const std::pair<int, UINT> passedOn{1, WM_ACTIVATE};
    // The entry right behind the second hook's must be the first hook's for the same message; the
    // end test comes first because there may be none.
    EXPECT_TRUE(second + 1 != gHookLog.end() && second[1] == passedOn)
        << "the newest hook first, then the one it passes on to";

    EXPECT_TRUE(UnhookWindowsHookEx(gSecondHook));
    EXPECT_TRUE(UnhookWindowsHookEx(gFirstHook));
    // The handle went with the first removal, so removing it again fails.
    EXPECT_FALSE(UnhookWindowsHookEx(gFirstHook));
    gHookLog.clear();
    SendMessage(menu.Handle, WM_USER, 0, 0);
    EXPECT_TRUE(gHookLog.empty());
}

namespace {
HHOOK gKeyHook = 0, gMouseHook = 0;
std::vector<std::pair<UINT, int>> gInputHookLog; // key or message, wheel delta

// Drops F1 and keeps a log of the keys it saw.
LRESULT DroppingKeyHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION) {
        // The top bit of the LPARAM is set on a release, so the logged number is 1 for a key going
        // up and 0 for one going down.
        gInputHookLog.emplace_back(UINT(wParam), (lParam & LPARAM(0x80000000u)) ? 1 : 0);
        if (wParam == VK_F1)
            return 1;
    }
    return CallNextHookEx(gKeyHook, code, wParam, lParam);
}

// Drops the wheel.
LRESULT DroppingWheelHook(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* info = reinterpret_cast<const MOUSEHOOKSTRUCTEX*>(lParam);
    if (code == HC_ACTION && wParam == WM_MOUSEWHEEL) {
        // The wheel's delta is the signed high word of mouseData; without the cast a turn of -120
        // would be logged as 65416.
        gInputHookLog.emplace_back(UINT(wParam), int(std::int16_t(HIWORD(info->mouseData))));
        return 1;
    }
    return CallNextHookEx(gMouseHook, code, wParam, lParam);
}
} // namespace

TEST_F(InputTest, KeyboardAndMouseHooksSeeInputAsItIsTakenAndCanDropIt)
{
    TProbe form(WS_POPUP | WS_VISIBLE, WinRect(0, 0, 100, 100));
    SetFocus(form.Handle);
    gInputHookLog.clear();
    gKeyHook = SetWindowsHookEx(WH_KEYBOARD, DroppingKeyHook, 0, 0);
    gMouseHook = SetWindowsHookEx(WH_MOUSE, DroppingWheelHook, 0, 0);
    ASSERT_NE(gKeyHook, 0u);
    ASSERT_NE(gMouseHook, 0u);
    Headless().TypeKey(VK_F1);
    Headless().TypeKey((VK_F1 + 1));
    Headless().MoveMouse(POINT{20, 30});
    Headless().TurnWheel(-WHEEL_DELTA);
    PumpPending();
    // Both strokes are logged, the dropped one included, since the log is written before the
    // decision. The mouse move passes through the other hook without leaving an entry.
    EXPECT_EQ(gInputHookLog, (std::vector<std::pair<UINT, int>>{
                                 {VK_F1, 0}, {VK_F1, 1}, {(VK_F1 + 1), 0}, {(VK_F1 + 1), 1}, {WM_MOUSEWHEEL, -120}}));
    ASSERT_NE(form.Last(WM_KEYDOWN), nullptr);
    EXPECT_EQ(form.Count(WM_KEYDOWN), 1) << "F1 was dropped";
    EXPECT_EQ(form.Last(WM_KEYDOWN)->WParam, WPARAM((VK_F1 + 1)));
    EXPECT_EQ(form.Count(WM_MOUSEWHEEL), 0);
    EXPECT_TRUE(UnhookWindowsHookEx(gKeyHook));
    EXPECT_TRUE(UnhookWindowsHookEx(gMouseHook));
    // With the hooks gone the same key gets through, taking the count from 1 to 2.
    Headless().TypeKey(VK_F1);
    PumpPending();
    EXPECT_EQ(form.Count(WM_KEYDOWN), 2);
}
