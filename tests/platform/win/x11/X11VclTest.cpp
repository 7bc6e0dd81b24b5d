// The class library on a real X server (the one ORVO_TEST_DISPLAY names):
// forms, controls, the popup menu, modal forms, hints, layered forms, the
// clipboard and drag and drop with other programs. Without a display (or
// without XTest on it) every test skips.
//
// A second connection ("the peer") is the user and the other programs: it
// moves the pointer, clicks and types through XTest, so that the server
// routes the input by its own focus and grabs; it reads the pixels back, owns
// selections and talks XDND.
#include <atomic>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "platform/gfx/Gdi.h"
#include "platform/ole/Clipboard.h"
#include "platform/ole/DragDrop.h"
#include "platform/vcl/Docking.h"
#include "platform/vcl/Menus.h"
#include "platform/win/ClipboardFormats.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/platform/vcl/FormTestSupport.h"

// After the class library: Xlib's macros (None, Status...) would hit its
// names, and its Screen type the global Screen.
#define Screen XlibScreen
#include "tests/platform/win/x11/X11TestSupport.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef Screen

namespace {
// Runs the application's loop as a program does (keys take their dialog-key
// way, idle time hides hints) until done() holds; the tests' 10 ms timer
// wakes it.
bool PumpUntil(const std::function<bool()>& done)
{
    const UInt64 end = GetTickCount64() + Guard;
    while (GetTickCount64() < end) {
        if (done())
            return true;
        Application->HandleMessage();
    }
    return done();
}

// Steps run from a timer inside whatever loop runs (modal forms, menus); a
// step answers true when it is done, false to be asked again next tick.
std::deque<std::function<bool()>> gScript;
void RunScript(HWND, UINT, UINT_PTR, DWORD)
{
    // Consecutive finished steps run in the same tick. A step stays at the front while it runs, so
    // one that pumped messages would be entered again by the next tick; the steps here just ask
    // the server and send input.
    while (!gScript.empty() && gScript.front()())
        gScript.pop_front();
}

// Ends a nested loop that a fault would leave running, and says so.
std::function<void()> gWatchdog;
bool gTimedOut = false;
void RunWatchdog(HWND, UINT, UINT_PTR, DWORD)
{
    // Set before the way out is taken, so that the code the ended loop returns to can tell a
    // time-out from a normal end.
    gTimedOut = true;
    if (gWatchdog)
        gWatchdog();
}

// --- What the peer sees and does ---

bool HasFocus(Window w)
{
    Window focus;
    int revert;
    XGetInputFocus(gPeer, &focus, &revert);
    // Without the check on w, a control with no X window (0) would match a server where nothing
    // has the focus, as None is 0 too.
    return w && focus == w;
}

// The colour (0xRRGGBB) the screen shows at a point.
uint32_t ScreenPixel(TPoint p)
{
    // Read from the root window, so it is whatever lies on top at that point, whoever owns it. The
    // value for a failed read has more than 24 bits and so equals no colour from Rgb.
    const std::vector<uint32_t> pixel = Pixels(DefaultRootWindow(gPeer), p.X, p.Y, 1);
    return pixel.empty() ? 0xDEADBEEF : pixel[0] & 0xFFFFFF;
}

uint32_t Rgb(TColor c)
{
    // A COLORREF keeps red in its low byte and the server's pixel keeps it in the high one: clRed,
    // 0x0000FF, becomes 0xFF0000. ColorToRGB first turns system colours into real ones.
    const COLORREF r = ColorToRGB(c);
    return (uint32_t(GetRValue(r)) << 16) | (uint32_t(GetGValue(r)) << 8) | GetBValue(r);
}

void MoveTo(TPoint p)
{
    XTestFakeMotionEvent(gPeer, DefaultScreen(gPeer), p.X, p.Y, CurrentTime);
    XSync(gPeer, False);
}

void ClickAt(TPoint p)
{
    // A fake button acts where the pointer is, so the move goes first. The sync at the end means
    // that the server has handled the click, not that our side has: tests pump for its effect.
    MoveTo(p);
    XTestFakeButtonEvent(gPeer, Button1, True, CurrentTime);
    XTestFakeButtonEvent(gPeer, Button1, False, CurrentTime);
    XSync(gPeer, False);
}

void TypeKey(KeySym sym, bool shift = false)
{
    // The key code names the key and not the character: XK_a types "a", and with Shift held around
    // it "A".
    const KeyCode code = XKeysymToKeycode(gPeer, sym), shiftCode = XKeysymToKeycode(gPeer, XK_Shift_L);
    if (shift)
        XTestFakeKeyEvent(gPeer, shiftCode, True, CurrentTime);
    XTestFakeKeyEvent(gPeer, code, True, CurrentTime);
    XTestFakeKeyEvent(gPeer, code, False, CurrentTime);
    if (shift)
        XTestFakeKeyEvent(gPeer, shiftCode, False, CurrentTime);
    XSync(gPeer, False);
}

TPoint Centre(TControl* control)
{
    return control->ClientToScreen(TPoint{control->Width() / 2, control->Height() / 2});
}

// A window control that fills itself with its colour and keeps what it hears.
class TSwatch : public TCustomControl {
public:
    TSwatch(TWinControl* parent, TColor color, TAlign align = alNone) : TCustomControl(parent)
    {
        // Click events are needed for Clicks to count, and the capture on a press is what the
        // text-dragging test waits for. The tab stop lets Tab reach the swatch.
        SetControlStyle(ControlStyle() | TControlStyle{csClickEvents, csCaptureMouse});
        SetTabStop(true);
        SetColor(color);
        SetParent(parent);
        SetAlign(align);
        SetOnClick(TNotifyEvent(this, &TSwatch::Clicked));
        SetOnKeyPress(TKeyPressEvent(this, &TSwatch::Pressed));
    }
    int Clicks = 0;
    UnicodeString Typed;

protected:
    void Paint() override
    {
        Canvas()->Brush()->SetColor(Color());
        const RECT r = ToRECT(ClientRect());
        FillRect(Canvas()->Handle(), &r, Canvas()->Brush()->Handle());
    }

private:
    void Clicked(TObject*) { ++Clicks; }
    void Pressed(TObject*, char16_t& key) { Typed += key; }
};

// A swatch that does not align, at the given bounds in its parent.
TSwatch* NewSwatch(TWinControl* parent, TColor color, TRect bounds)
{
    auto* swatch = New<TSwatch>(parent, color);
    swatch->SetBoundsRect(bounds);
    return swatch;
}

// A typed "a" reaches the control, which had nothing typed yet.
bool TypingReaches(TSwatch* control)
{
    TypeKey(XK_a);
    return PumpUntil([&] { return control->Typed == u"a"; });
}

class X11VclTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The lambda captures nothing because OpenPeer takes a plain function pointer. Without a
        // peer neither the units nor OLE start, and SetUp skips the tests.
        if (!OpenPeer([](Display* display) {
                int event, error, major, minor;
                return bool(XTestQueryExtension(display, &event, &error, &major, &minor));
            }))
            return;
        StartUnits({&X11Unit, &MenusUnit, &FormsUnit});
        OleInitialize(nullptr);
    }
    void SetUp() override
    {
        if (!gPeer)
            GTEST_SKIP() << "no X display with XTest: ORVO_TEST_DISPLAY names none that answers";
        MoveTo(TPoint{1910, 1070}); // away from every window
        FTimer = SetTimer(0, 0, 10, RunScript);
        gTimedOut = false;
        // The watchdog counts from here for the whole test, waits included, and not from the start
        // of a nested loop.
        FWatchdog = SetTimer(0, 0, Guard, RunWatchdog);
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown after a skipped SetUp as well, when there are no timers or
        // forms to undo.
        if (!gPeer)
            return;
        // Timers stop before the forms go, and the steps and the watchdog are dropped, because
        // they hold references to forms and to locals of a test that has ended.
        KillTimer(0, FTimer);
        KillTimer(0, FWatchdog);
        gScript.clear();
        gWatchdog = nullptr;
        for (TForm* form : FForms)
            Free(form);
        Application->ProcessMessages();
    }

    // A form at the given screen bounds; shown, it waits until it is on the
    // screen with the keyboard.
    TTestForm* NewForm(TRect bounds, TFormBorderStyle border = bsSizeable)
    {
        auto* form = New<TTestForm>(Application);
        form->SetBorderStyle(border);
        form->SetBoundsRect(bounds);
        form->SetColor(clWhite);
        FForms.push_back(form);
        return form;
    }
    // To be asked for anew after a change of style: a form that becomes layered gets a new X
    // window.
    static Window Xid(TWinControl* control) { return X11WindowOf(control->Handle()); }
    static bool ShowAndWait(TCustomForm* form)
    {
        form->Show();
        // The server's focus and our Active() are two things: our side learns of the focus from an
        // event and can lag behind, so a test that types at once needs both.
        return PumpUntil([&] { return Viewable(Xid(form)) && HasFocus(Xid(form)) && form->Active(); });
    }

    std::vector<TForm*> FForms;
    UINT_PTR FTimer = 0;
    UINT_PTR FWatchdog = 0;
};
} // namespace

TEST_F(X11VclTest, AFormShowsItsAlignedControlsPaintsAgainWhenUncoveredAndFollowsTheServer)
{
    TTestForm* form = NewForm({100, 100, 400, 300});
    auto* top = New<TSwatch>(form, clRed, alTop);
    top->SetHeight(30);
    auto* bottom = New<TSwatch>(form, clBlue, alBottom);
    bottom->SetHeight(20);
    auto* left = New<TSwatch>(form, clLime, alLeft);
    left->SetWidth(40);
    auto* client = New<TSwatch>(form, clYellow, alClient);
    ASSERT_TRUE(ShowAndWait(form));

    // Down a column through the left one and across the middle.
    TPoint origin = form->ClientOrigin();
    const Integer h = form->ClientHeight();
    struct TSample {
        TPoint At; // client coordinates
        TSwatch* Expected;
    };
    // Takes origin by reference, so the samples follow when it is set to the moved form's place
    // below.
    auto check = [&](std::initializer_list<TSample> samples) {
        for (const TSample& s : samples) {
            const TPoint p{origin.X + s.At.X, origin.Y + s.At.Y};
            PumpUntil([&] { return ScreenPixel(p) == Rgb(s.Expected->Color()); });
            EXPECT_EQ(ScreenPixel(p), Rgb(s.Expected->Color())) << s.At.X << "," << s.At.Y;
        }
    };
    // Samples sit on both sides of the edges: the top swatch is 30 high, so row 29 is its last and
    // row 30 belongs to the left one; that is 40 wide, so column 39 is its last; the bottom one
    // starts 20 above the client height h.
    check({{{20, 5}, top}, {{20, 29}, top}, {{20, 30}, left}, {{39, 100}, left}, {{40, 100}, client},
           {{20, h - 21}, left}, {{20, h - 20}, bottom}, {{20, h - 1}, bottom}, {{250, 100}, client}});

    // Covered by another program's window and uncovered: painted again.
    XSetWindowAttributes a{};
    a.override_redirect = True;
    a.background_pixel = 0x000000;
    const Window cover = XCreateWindow(gPeer, DefaultRootWindow(gPeer), origin.X, origin.Y, 300, 200, 0,
                                       CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel,
                                       &a);
    XMapRaised(gPeer, cover);
    XSync(gPeer, False);
    EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(TPoint{origin.X + 250, origin.Y + 100}) == 0; }));
    XDestroyWindow(gPeer, cover);
    XSync(gPeer, False);
    check({{{20, 5}, top}, {{250, 100}, client}, {{20, h - 1}, bottom}});

    // Moved and made taller from outside, as a window manager does: the
    // form follows, and the bottom one follows the new bottom edge.
    RECT r;
    GetWindowRect(form->Handle(), &r);
    XMoveResizeWindow(gPeer, Xid(form), r.left + 50, r.top + 40, unsigned(r.right - r.left),
                      unsigned(r.bottom - r.top + 100));
    XSync(gPeer, False);
    // The move and the new size may reach our side separately, so the wait asks for one sign of
    // each before the rest is compared.
    ASSERT_TRUE(PumpUntil([&] { return form->ClientHeight() == h + 100 && form->Left() == r.left + 50; }));
    EXPECT_EQ(form->Top(), r.top + 40);
    EXPECT_EQ(bottom->Top(), h + 100 - 20);
    const TPoint moved = form->ClientOrigin();
    EXPECT_EQ(moved, (TPoint{origin.X + 50, origin.Y + 40}));
    origin = moved;
    // Row h - 10 was in the bottom swatch before the form grew and is now in the left one, while h
    // + 90 lies in the bottom one's new rows, h + 80 to h + 99.
    check({{{20, h + 100 - 10}, bottom}, {{20, h - 10}, left}, {{250, h}, client}});
}

TEST_F(X11VclTest, AMinimizedFormLeavesTheScreenAndComesBackWithTheKeyboard)
{
    TTestForm* form = NewForm({200, 150, 500, 350});
    auto* edit = NewSwatch(form, clRed, {20, 20, 120, 60});
    ASSERT_TRUE(ShowAndWait(form));
    form->SetWindowState(wsMinimized);
    EXPECT_TRUE(PumpUntil([&] { return !Viewable(Xid(form)); })) << "no window manager keeps it";
    form->SetWindowState(wsNormal);
    // The focus has to come back with the window, with no click to help it; TypingReaches then
    // proves that key presses go the whole way to the control.
    EXPECT_TRUE(PumpUntil([&] { return Viewable(Xid(form)) && HasFocus(Xid(form)); }));
    EXPECT_TRUE(TypingReaches(edit));
}

TEST_F(X11VclTest, AClickReachesTheControlUnderThePointer)
{
    TTestForm* form = NewForm({200, 150, 500, 350});
    auto* one = NewSwatch(form, clRed, {20, 20, 120, 60});
    auto* two = NewSwatch(form, clBlue, {140, 20, 240, 60});
    ASSERT_TRUE(ShowAndWait(form));

    ClickAt(Centre(two));
    EXPECT_TRUE(PumpUntil([&] { return two->Clicks == 1; }));
    EXPECT_EQ(one->Clicks, 0);
}

TEST_F(X11VclTest, AClickOnAnInactiveFormActivatesItAndTakesTheKeyboard)
{
    TTestForm* back = NewForm({100, 100, 400, 300});
    auto* edit = NewSwatch(back, clRed, {20, 20, 120, 60});
    ASSERT_TRUE(ShowAndWait(back));
    TTestForm* front = NewForm({600, 100, 900, 300});
    ASSERT_TRUE(ShowAndWait(front));
    // Without this the click below could pass on a form that was active all along.
    ASSERT_FALSE(back->Active());

    ClickAt(Centre(edit));
    EXPECT_TRUE(PumpUntil([&] { return edit->Clicks == 1; })) << "the click goes on to the control";
    EXPECT_TRUE(PumpUntil([&] { return back->Active() && HasFocus(Xid(back)); }));
    EXPECT_FALSE(front->Active());
    EXPECT_TRUE(TypingReaches(edit));
}

TEST_F(X11VclTest, TypedKeysReachTheFocusedControlAndTabMovesTheFocus)
{
    TTestForm* form = NewForm({200, 150, 500, 350});
    auto* first = NewSwatch(form, clRed, {20, 20, 120, 60});
    auto* second = NewSwatch(form, clBlue, {20, 80, 120, 120});
    ASSERT_TRUE(ShowAndWait(form));
    ASSERT_TRUE(first->Focused());

    TypeKey(XK_a);
    TypeKey(XK_a, true);
    EXPECT_TRUE(PumpUntil([&] { return first->Typed == u"aA"; })) << StringToUtf8(first->Typed);
    // Tab is a dialog key, handled in the application's loop before the control sees a character.
    // Had it come through as text, Pressed would have added it to Typed.
    TypeKey(XK_Tab);
    EXPECT_TRUE(PumpUntil([&] { return second->Focused(); }));
    EXPECT_EQ(form->ActiveControl(), second);
    TypeKey(XK_b);
    EXPECT_TRUE(PumpUntil([&] { return second->Typed == u"b"; })) << StringToUtf8(second->Typed);
    EXPECT_EQ(first->Typed, u"aA") << "Tab types nothing";
}

namespace {
struct TMenuLog : TObject {
    std::string Log;
    // The cast holds because the handler is set on menu items alone. The caption keeps its
    // ampersand, hence "&Two;" in the cases.
    void Clicked(TObject* sender) { Log += StringToUtf8(static_cast<TMenuItem*>(sender)->Caption()) + ";"; }
};

// The X window of the open popup menu, once the server shows it.
Window OpenMenuWindow()
{
    HWND wnd = FindWindow(PopupMenuWindowClass, nullptr);
    // Gives 0 for a menu that doesn't exist, is hidden on our side or isn't mapped by the server
    // yet, so callers need a single test.
    const Window xid = wnd && IsWindowVisible(wnd) ? X11WindowOf(wnd) : 0;
    return Viewable(xid) ? xid : 0;
}
} // namespace

TEST_F(X11VclTest, APopupMenuRunsTheClickedItemAfterPopupAndClosesOnAnOutsideClickOrEscape)
{
    TTestForm* form = NewForm({200, 150, 500, 350});
    ASSERT_TRUE(ShowAndWait(form));
    auto* menu = New<TPopupMenu>(form);
    TMenuLog log;
    for (const char16_t* caption : {u"&One", u"&Two"}) {
        auto* item = New<TMenuItem>(menu);
        item->SetCaption(caption);
        item->SetOnClick(TNotifyEvent(&log, &TMenuLog::Clicked));
        menu->Items()->Add(item);
    }

    // The user acts once the menu shows, and a tick later, when our side has
    // seen it mapped too (and grabbed the pointer).
    auto whenOpen = [](std::function<void(Window)> act) {
        auto seen = std::make_shared<int>(0);
        // The count moves on just in ticks that find the menu open: the first answers false, the
        // second true. It is shared because the step outlives this call and std::function may copy
        // it.
        gScript.push_back([seen] { return OpenMenuWindow() && ++*seen == 2; });
        gScript.push_back([act] {
            act(OpenMenuWindow());
            return true;
        });
    };
    struct TCase {
        const char* Name;
        std::function<void(Window)> Act;
        const char* Log;
    };
    const TCase cases[] = {
        {"the second item",
         [](Window menuXid) {
             // The size comes from the server, as the menu's width and height depend on its text.
             // With a height of 40 the click lands 30 down, in the second item's 20 to 39.
             XWindowAttributes a;
             XGetWindowAttributes(gPeer, menuXid, &a);
             Window child;
             int x, y;
             XTranslateCoordinates(gPeer, menuXid, DefaultRootWindow(gPeer), 0, 0, &x, &y, &child);
             ClickAt(TPoint{x + a.width / 2, y + a.height * 3 / 4}); // two items alike: the lower half
         },
         "&Two;"},
        {"outside every window of ours", [](Window) { ClickAt(TPoint{1500, 900}); }, ""},
        {"on the form", [form](Window) { ClickAt(form->ClientToScreen(TPoint{250, 150})); }, ""},
        {"Escape", [](Window) { TypeKey(XK_Escape); }, ""},
    };
    // A menu stuck open would keep Popup from returning; cancelling its mode lets the call end,
    // and gTimedOut then fails the case.
    gWatchdog = [] {
        if (HWND wnd = FindWindow(PopupMenuWindowClass, nullptr))
            SendMessage(wnd, WM_CANCELMODE, 0, 0);
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        log.Log.clear();
        gTimedOut = false;
        whenOpen(c.Act);
        const int formClicks = form->Counts[WM_LBUTTONDOWN];
        menu->Popup(300, 200); // returns when the menu closes (the guard ends a hung one)
        // The chosen item's command is posted, so the log stays empty after Popup returns and
        // fills when ProcessMessages handles it. An item that ran from inside the menu's loop
        // would be caught here.
        EXPECT_EQ(log.Log, "") << "nothing runs while the menu is open";
        EXPECT_FALSE(gTimedOut) << "closed by the user, not by the guard";
        Application->ProcessMessages(); // the posted command
        EXPECT_EQ(log.Log, c.Log);
        EXPECT_EQ(form->Counts[WM_LBUTTONDOWN], formClicks) << "the closing click goes nowhere";
    }
    EXPECT_TRUE(HasFocus(Xid(form)) && form->Active()) << "the menu never took the keyboard";
}

TEST_F(X11VclTest, AModalFormEndsWithTheClickedButtonAndGivesTheKeyboardBack)
{
    TTestForm* main = NewForm({100, 100, 400, 300});
    ASSERT_TRUE(ShowAndWait(main));
    TTestForm* dialog = NewForm({500, 300, 800, 500});
    auto* ok = New<TTestButton>(dialog, TRect{20, 20, 120, 50});
    ok->ModalResult = mrOk;
    int mainClicks = 0;
    // ShowModal blocks, so what the user does is queued beforehand and waits for the dialog to be
    // up with the keyboard.
    gScript.push_back([&] { return Viewable(Xid(dialog)) && HasFocus(Xid(dialog)); });
    gScript.push_back([&] {
        mainClicks = main->Counts[WM_LBUTTONDOWN];
        // Goes before the click on OK, so that a main form that still took input would have
        // counted it by the time ShowModal returns.
        ClickAt(main->ClientToScreen(TPoint{100, 100})); // disabled meanwhile
        ClickAt(Centre(ok));
        return true;
    });
    gWatchdog = [dialog] { dialog->SetModalResult(mrAbort); };

    EXPECT_EQ(dialog->ShowModal(), mrOk) << (gTimedOut ? "ended by the guard" : "");
    EXPECT_EQ(main->Counts[WM_LBUTTONDOWN], mainClicks) << "the other forms are disabled";
    EXPECT_TRUE(PumpUntil([&] { return !Viewable(Xid(dialog)); })) << "hidden";
    EXPECT_TRUE(PumpUntil([&] { return HasFocus(Xid(main)) && main->Active(); })) << "the main form has the keyboard";
}

TEST_F(X11VclTest, AHintShowsAfterHintPauseAsAPopupThatLeavesTheKeyboardAlone)
{
    TTestForm* form = NewForm({200, 150, 500, 350});
    auto* control = NewSwatch(form, clRed, {20, 20, 120, 60});
    control->SetHint(u"Tip");
    control->SetShowHint(true);
    ASSERT_TRUE(ShowAndWait(form));
    const Integer pause = Application->HintPause();
    Application->SetHintPause(50);

    MoveTo(Centre(control));
    THintWindow* hint = nullptr;
    const bool shown = PumpUntil([&] {
        hint = Application->HintWindow();
        // HandleAllocated() goes before Handle(), which creates the window when there is none and
        // would change what is being watched.
        return hint && hint->HandleAllocated() && IsWindowVisible(hint->Handle()) && Viewable(Xid(hint));
    });
    // Put back before the ASSERT: a failure there leaves the test at once, and the following tests
    // would run with a pause of 50.
    Application->SetHintPause(pause);
    ASSERT_TRUE(shown);
    EXPECT_EQ(hint->Caption(), u"Tip");
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(gPeer, Xid(hint), &a));
    EXPECT_TRUE(a.override_redirect) << "placed by us, above everything";
    Window child;
    int x, y;
    XTranslateCoordinates(gPeer, Xid(hint), DefaultRootWindow(gPeer), 0, 0, &x, &y, &child);
    EXPECT_EQ((TRect{x, y, x + a.width, y + a.height}), hint->BoundsRect()) << "where the hint says it is";
    EXPECT_TRUE(HasFocus(Xid(form))) << "the form keeps the keyboard";

    MoveTo(TPoint{1910, 1070});
    EXPECT_TRUE(PumpUntil([&] { return !Viewable(Xid(hint)); })) << "gone with the pointer";
}

TEST_F(X11VclTest, TheWindowManagerReadsTheFormsIconElseTheApplications)
{
    auto netWmIcon = [](Window w) { return ReadItems(w, Intern("_NET_WM_ICON")); };
    const std::vector<uint32_t> blue{2, 2, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF};
    // The icon set below is premultiplied, 0x80800000: red 128 * 255 / 128 = 255 under the same
    // alpha.
    const std::vector<uint32_t> halfRed{1, 1, 0x80FF0000}; // straight alpha
    Application->Icon()->SetHandle(SolidIcon(2, 0xFF0000FF));
    TTestForm* form = NewForm({200, 150, 500, 350});
    ASSERT_TRUE(ShowAndWait(form));
    EXPECT_EQ(netWmIcon(Xid(form)), blue) << "the application's, from the start";

    form->Icon()->SetHandle(SolidIcon(1, 0x80800000));
    EXPECT_TRUE(PumpUntil([&] { return netWmIcon(Xid(form)) == halfRed; })) << "its own";
    form->Icon()->SetHandle(0);
    EXPECT_TRUE(PumpUntil([&] { return netWmIcon(Xid(form)) == blue; })) << "the application's again";
    // None: the property goes. A window manager may then set a default icon
    // of its own there, so the peer watches for the deletion itself.
    XSelectInput(gPeer, Xid(form), PropertyChangeMask);
    // The server must know that the peer listens before our side deletes the property over its own
    // connection, or the notice could be missed.
    XSync(gPeer, False);
    Application->Icon()->SetHandle(0);
    EXPECT_TRUE(PumpUntil([&] {
        XEvent e;
        while (XCheckTypedWindowEvent(gPeer, Xid(form), PropertyNotify, &e))
            if (e.xproperty.atom == Intern("_NET_WM_ICON") && e.xproperty.state == PropertyDelete)
                return true;
        return false;
    })) << "none";
    EXPECT_NE(netWmIcon(Xid(form)), blue);
}

TEST_F(X11VclTest, LayeredFormsShowTheirAlphaAndKeepTheKeyboard)
{
    // Constant alpha: the opacity a compositor applies.
    TTestForm* blended = NewForm({100, 100, 300, 200});
    // The byte is repeated to fill 32 bits: 128 = 0x80 becomes 0x80808080, as 255 would become
    // 0xFFFFFFFF, fully opaque.
    blended->SetAlphaBlendValue(128);
    blended->SetAlphaBlend(true);
    ASSERT_TRUE(ShowAndWait(blended));
    unsigned long opacity = 0;
    std::string property;
    Atom type;
    if (ReadProperty(Xid(blended), Intern("_NET_WM_WINDOW_OPACITY"), false, property, &type) && type == XA_CARDINAL &&
        property.size() == sizeof opacity) {
        std::memcpy(&opacity, property.data(), sizeof opacity);
        // Where a long has 64 bits, an item with its top bit set, as this one has, may come
        // sign-extended; the mask leaves the item itself.
        opacity &= 0xFFFFFFFFul; // 32 bits in a long
    }
    EXPECT_EQ(opacity, 0x80808080ul);

    // Per-pixel alpha, as a skinned form draws itself: the premultiplied
    // picture on an ARGB visual; the form keeps the keyboard.
    TTestForm* layered = NewForm({400, 100, 403, 101}, bsNone);
    auto* edit = NewSwatch(layered, clRed, {0, 0, 3, 1});
    ASSERT_TRUE(ShowAndWait(layered));
    ASSERT_TRUE(edit->Focused());
    // Premultiplied half-covered red, opaque green and a fully transparent pixel: the three must
    // come back unchanged, as an ARGB window holds premultiplied colours.
    const std::initializer_list<uint32_t> drawn = {0x80800000u, 0xFF00FF00u, 0u};
    TPicture picture(drawn, 3);
    const POINT at{400, 100}, origin{0, 0};
    const SIZE size{3, 1};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    // UpdateLayeredWindow refuses a window without this style, so it is set first.
    SetWindowLongPtr(layered->Handle(), GWL_EXSTYLE, GetWindowLongPtr(layered->Handle(), GWL_EXSTYLE) | WS_EX_LAYERED);
    ASSERT_TRUE(UpdateLayeredWindow(layered->Handle(), 0, &at, &size, picture.DC, &origin, 0, &blend, ULW_ALPHA));
    std::vector<uint32_t> pixels;
    // Read from the form's own X window and not the root, where the alpha would be lost in what
    // the screen shows. Xid is asked in each round because the X window changes.
    PumpUntil([&] { return (pixels = Pixels(Xid(layered), 0, 0, 3)) == std::vector<uint32_t>(drawn); });
    EXPECT_EQ(pixels, std::vector<uint32_t>(drawn));
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(gPeer, Xid(layered), &a));
    EXPECT_EQ(a.depth, 32);

    EXPECT_TRUE(PumpUntil([&] { return HasFocus(Xid(layered)); })) << "the new X window has the keyboard";
    EXPECT_TRUE(layered->Active());
    EXPECT_TRUE(TypingReaches(edit));
}

namespace {
// The other program owning a selection, and serving it.
class TServingPeer : public TPeerWindow {
public:
    // The thread reads FStop and answers for the base class's window, so it has to end before
    // either goes; a std::thread destroyed while joinable would also end the program.
    ~TServingPeer() { StopServing(); }

    // Answers what other programs ask of the selections it owns, on a
    // thread of its own (our side meanwhile never touches the peer).
    void Serve(std::map<Atom, std::string> offered)
    {
        // Takes a copy of offered, as the thread outlives the call. Between events it looks at
        // FStop about every 20 ms, the poll time of NextPeerEvent.
        FServer = std::thread([this, offered] {
            const Atom targets = Intern("TARGETS");
            XEvent e;
            while (NextPeerEvent(e, [this] { return !FStop; })) {
                if (e.type != SelectionRequest)
                    continue;
                const XSelectionRequestEvent& r = e.xselectionrequest;
                const auto it = offered.find(r.target);
                if (r.target == targets) {
                    // TARGETS lists the formats on offer, itself among them, as the selection
                    // convention wants.
                    std::vector<long> list{long(targets)};
                    for (auto& [target, bytes] : offered)
                        list.push_back(long(target));
                    PutLongs(r.requestor, r.property, XA_ATOM, list);
                } else if (it != offered.end()) {
                    // The data must be in the requester's property before the answer goes out,
                    // because the answer is the sign to read it.
                    PutBytes(r.requestor, r.property, r.target, it->second);
                }
                AnswerSelection(r, r.target == targets || it != offered.end());
            }
        });
    }
    void StopServing()
    {
        // FStop stays set, so an object can serve once. A second call finds the thread no longer
        // joinable and does nothing more.
        FStop = true;
        if (FServer.joinable())
            FServer.join();
    }

private:
    std::thread FServer;
    std::atomic<bool> FStop{false};
};

TBytes Bytes(std::string_view s) { return TBytes(s.begin(), s.end()); }
} // namespace

TEST_F(X11VclTest, TheOleClipboardTradesTextAndImagesWithAnotherProgram)
{
    const UINT png = RegisterClipboardFormat(u"PNG");
    // 17 bytes: the eight of the PNG signature, the eight of "-pixels-" and the closing zero, so
    // the transfer must also carry a zero byte.
    const std::string image("\x89PNG\r\n\x1a\n-pixels-", 17);
    TComPtr<IDataObject> data(New<TDataObject>());
    FORMATETC text{CF_UNICODETEXT}, picture{CLIPFORMAT(png)};
    STGMEDIUM medium;
    ASSERT_EQ(MediumFromBytes(text, StringToUnicodeText(u"Grüße"), medium), S_OK);
    // With true the data object takes over the medium, so it is not released here and the variable
    // can be used again.
    ASSERT_EQ(data->SetData(&text, &medium, true), S_OK);
    ASSERT_EQ(MediumFromBytes(picture, Bytes(image), medium), S_OK);
    ASSERT_EQ(data->SetData(&picture, &medium, true), S_OK);
    ASSERT_EQ(OleSetClipboard(data.Get()), S_OK);

    TServingPeer peer;
    const Atom clipboard = Intern("CLIPBOARD");
    std::string got;
    ASSERT_TRUE(peer.Read(clipboard, Intern("UTF8_STRING"), got));
    EXPECT_EQ(got, "Grüße");
    ASSERT_TRUE(peer.Read(clipboard, Intern("image/png"), got));
    EXPECT_EQ(got, image);

    // Now the other program copies text.
    const DWORD before = GetClipboardSequenceNumber();
    XSetSelectionOwner(gPeer, clipboard, peer.Handle, CurrentTime);
    XSync(gPeer, False);
    peer.Serve({{Intern("UTF8_STRING"), "from the peer ✓"}});
    EXPECT_TRUE(PumpUntil([&] { return GetClipboardSequenceNumber() != before; }));
    EXPECT_EQ(OleIsCurrentClipboard(data.Get()), S_FALSE) << "ours no more";
    IDataObject* raw = nullptr;
    ASSERT_EQ(OleGetClipboard(&raw), S_OK);
    TComPtr<IDataObject> pasted;
    // OleGetClipboard hands over a reference already counted, so it is attached and not counted
    // again.
    pasted.Attach(raw);
    ASSERT_EQ(pasted->GetData(&text, &medium), S_OK);
    TBytes bytes;
    EXPECT_TRUE(BytesFromMedium(medium, bytes));
    ReleaseStgMedium(&medium);
    EXPECT_EQ(UnicodeTextToString(bytes), u"from the peer ✓");
    EXPECT_NE(pasted->GetData(&picture, &medium), S_OK) << "not offered";
    peer.StopServing();
}

namespace {
// Keeps what a drag over its window brought.
class TX11DropTarget : public TInterfacedObject, public IDropTarget {
    DECLARE_CLASS(TX11DropTarget, TInterfacedObject)
public:
    HRESULT DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override
    {
        Calls += "enter;";
        *effect &= DROPEFFECT_COPY;
        return S_OK;
    }
    HRESULT DragOver(DWORD, POINTL, DWORD* effect) override
    {
        Calls += "over;";
        *effect &= DROPEFFECT_COPY;
        return S_OK;
    }
    HRESULT DragLeave() override
    {
        Calls += "leave;";
        return S_OK;
    }
    HRESULT Drop(IDataObject* data, DWORD, POINTL point, DWORD* effect) override
    {
        Calls += "drop;";
        DropPoint = point;
        FORMATETC files{CF_HDROP};
        STGMEDIUM medium;
        if (data->GetData(&files, &medium) == S_OK) {
            char16_t name[260];
            for (UINT i = 0; i < DragQueryFile(medium.hGlobal, 0xFFFFFFFF, nullptr, 0); ++i)
                if (DragQueryFile(medium.hGlobal, i, name, 260))
                    Files.push_back(name);
            ReleaseStgMedium(&medium);
        }
        *effect &= DROPEFFECT_COPY;
        return S_OK;
    }
    std::string Calls;
    std::vector<UnicodeString> Files;
    POINTL DropPoint;
};
} // namespace

IMPLEMENT_CLASS(TX11DropTarget, [](TClassBuilder<TX11DropTarget>& c) { c.Implements<IDropTarget>(); })

TEST_F(X11VclTest, FilesDroppedByAnotherProgramReachTheControlsDropTarget)
{
    TTestForm* form = NewForm({300, 300, 600, 500});
    auto* control = NewSwatch(form, clRed, {150, 20, 250, 100});
    ASSERT_TRUE(ShowAndWait(form));
    TComPtr<TX11DropTarget> target(New<TX11DropTarget>());
    // Registered on the control, while the peer sends its messages to the form's X window: our
    // side has to find the control from the position.
    ASSERT_EQ(RegisterDragDrop(control->Handle(), target.Get()), S_OK);

    // The other program's side, on its own thread: the messages, and the
    // files when asked.
    TPeerWindow source;
    const Window to = Xid(form);
    const Atom uriList = Intern("text/uri-list"), copy = Intern("XdndActionCopy"), status = Intern("XdndStatus"),
               finished = Intern("XdndFinished"), selection = Intern("XdndSelection");
    const TPoint onForm = form->ClientToScreen(TPoint{50, 150}), onControl = Centre(control);
    XSetSelectionOwner(gPeer, selection, source.Handle, CurrentTime);
    XSync(gPeer, False);
    std::vector<XClientMessageEvent> answers;
    RunPeerWhilePumping([&] {
        auto send = [&](const char* type, long l1, long l2 = 0, long l3 = 0, long l4 = 0) {
            SendXdnd(to, Intern(type), source.Handle, l1, l2, l3, l4);
        };
        // Waiting also serves the files, because our side may ask for them before it answers.
        auto waitFor = [&](Atom type) {
            AwaitXdndAnswer(type, uriList, "file:///tmp/a.txt\r\nfile:///tmp/b%20c.png\r\n", answers);
        };
        // The top byte of item 1 is the protocol version, 5, and its lowest bit, 0 here, says that
        // the types, three at most, stand in the message itself.
        send("XdndEnter", 5L << 24, long(uriList));
        // A screen point is packed into one item, x above y: 700, 400 would be 0x02BC0190. The
        // next position waits for the status of this one, as XDND asks of a source.
        send("XdndPosition", 0, (long(onForm.X) << 16) | onForm.Y, CurrentTime, long(copy));
        waitFor(status);
        send("XdndPosition", 0, (long(onControl.X) << 16) | onControl.Y, CurrentTime, long(copy));
        waitFor(status);
        send("XdndDrop", 0, CurrentTime);
        waitFor(finished);
    });
    RevokeDragDrop(control->Handle());

    ASSERT_EQ(answers.size(), 3u);
    // Bit 0 of item 1 says whether the drop is taken. The action is item 4 in a status but item 2
    // in the finish.
    EXPECT_EQ(answers[0].data.l[1] & 1, 0) << "nothing takes it over the form";
    EXPECT_EQ(answers[1].data.l[1] & 1, 1) << "the control takes it";
    EXPECT_EQ(Atom(answers[1].data.l[4]), copy);
    EXPECT_EQ(answers[2].data.l[1] & 1, 1) << "dropped";
    EXPECT_EQ(Atom(answers[2].data.l[2]), copy);
    // The first position was over the form alone, so the control hears nothing of it; the second
    // brings the enter, and the drop comes with no further move.
    EXPECT_EQ(target->Calls, "enter;drop;");
    EXPECT_EQ(target->Files, (std::vector<UnicodeString>{u"/tmp/a.txt", u"/tmp/b c.png"}));
    EXPECT_EQ((TPoint{target->DropPoint.x, target->DropPoint.y}), onControl);
}

namespace {
// Drops when the button is up, cancels on Escape.
class TX11DropSource : public TInterfacedObject, public IDropSource {
    DECLARE_CLASS(TX11DropSource, TInterfacedObject)
public:
    HRESULT QueryContinueDrag(BOOL escape, DWORD keys) override
    {
        // Escape wins over the button; with neither an Escape nor a released button the drag goes
        // on.
        return escape ? DRAGDROP_S_CANCEL : !(keys & MK_LBUTTON) ? DRAGDROP_S_DROP : S_OK;
    }
    HRESULT GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};
} // namespace

IMPLEMENT_CLASS(TX11DropSource, [](TClassBuilder<TX11DropSource>& c) { c.Implements<IDropSource>(); })

TEST_F(X11VclTest, TextDraggedFromAControlDropsOnAnotherProgramsWindow)
{
    TTestForm* form = NewForm({100, 100, 400, 300});
    auto* control = NewSwatch(form, clRed, {20, 20, 120, 60});
    ASSERT_TRUE(ShowAndWait(form));

    // The other program's window, aware of drops.
    const Window target = NewDropAwareWindow(1200, 600, 200, NoEventMask);
    const Atom position = Intern("XdndPosition"), drop = Intern("XdndDrop"), status = Intern("XdndStatus"),
               finished = Intern("XdndFinished"), copy = Intern("XdndActionCopy"), utf8 = Intern("UTF8_STRING"),
               property = Intern("PEER_DATA");
    XSync(gPeer, False);

    // The user presses on the control; the program starts the drag.
    MoveTo(Centre(control));
    // Pressed and not released: the button has to stay down through the start of the drag, or the
    // source would drop at once. The peer's thread lets it go later.
    XTestFakeButtonEvent(gPeer, Button1, True, CurrentTime);
    XSync(gPeer, False);
    ASSERT_TRUE(PumpUntil([&] { return GetCapture() == control->Handle(); }));

    // The user (and the other program) on a thread of its own: moves onto
    // the window until the drag reaches it, releases there, takes the text.
    std::string text;
    std::atomic<bool> released{false};
    // DoDragDrop holds this thread until the drag ends, so the other side must already be running
    // on its own.
    std::thread peer([&] {
        Window source = 0;
        int step = 0;
        auto nudge = [&] { // moves the pointer along until the drag sees it
            // x runs from 1250 to 1299 and y is 650, inside the 200-pixel window at 1200, 600, so
            // a move follows at each idle round until the button is up.
            if (!released)
                XTestFakeMotionEvent(gPeer, DefaultScreen(gPeer), 1250 + step++ % 50, 650, CurrentTime);
            XFlush(gPeer);
        };
        XEvent e;
        while (NextPeerEvent(e, WithinGuard(), nudge)) {
            // The converted text has arrived. It is read before the finish is sent, as the source
            // may stop serving it after that.
            if (e.type == SelectionNotify && e.xselection.property == property) {
                ReadProperty(target, property, true, text);
                SendXdnd(source, finished, target, 1, long(copy));
                return;
            }
            if (e.type != ClientMessage)
                continue;
            // Item 0 of the XDND messages from a source is its window, the address for the
            // answers.
            source = Window(e.xclient.data.l[0]);
            if (e.xclient.message_type == position) {
                // Accepts the drop with the copy action; the empty rectangle in items 2 and 3 lets
                // the source go on sending positions.
                SendXdnd(source, status, target, 1, 0, 0, long(copy));
                if (!released) {
                    released = true;
                    XTestFakeButtonEvent(gPeer, Button1, False, CurrentTime);
                    XFlush(gPeer);
                }
            } else if (e.xclient.message_type == drop) {
                // The text is asked for with the time from the drop message, so the source can
                // match it to this drop.
                XConvertSelection(gPeer, Intern("XdndSelection"), utf8, property, target, Time(e.xclient.data.l[2]));
                XFlush(gPeer);
            }
        }
    });
    TComPtr<IDataObject> data(New<TDataObject>());
    FORMATETC format{CF_UNICODETEXT};
    STGMEDIUM medium;
    MediumFromBytes(format, StringToUnicodeText(u"dragged ✓"), medium);
    data->SetData(&format, &medium, true);
    TComPtr<IDropSource> dropSource(New<TX11DropSource>());
    DWORD effect = DROPEFFECT_NONE;
    const HRESULT hr = DoDragDrop(data.Get(), dropSource.Get(), DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect);
    peer.join();
    if (!released)
        XTestFakeButtonEvent(gPeer, Button1, False, CurrentTime); // for the tests after a failure
    XDestroyWindow(gPeer, target);
    XSync(gPeer, False);

    EXPECT_EQ(hr, DRAGDROP_S_DROP);
    EXPECT_EQ(effect, DROPEFFECT_COPY);
    EXPECT_EQ(text, "dragged ✓");
    EXPECT_EQ(GetCapture(), HWND(0)) << "the mouse is let go";
}

TEST_F(X11VclTest, AFormDockedIntoAnotherFormsWindowShowsThereAndFloatsOutOnItsOwn)
{
    TTestForm* host = NewForm({100, 100, 500, 400}, bsNone);
    auto* site = NewSwatch(host, clWhite, {50, 50, 350, 250});
    ASSERT_TRUE(ShowAndWait(host));
    TTestForm* form = NewForm({800, 500, 920, 580}, bsNone);
    New<TSwatch>(form, clRed, alClient);
    ASSERT_TRUE(ShowAndWait(form));

    // Moved over the site first, so that the dock keeps its screen place.
    form->SetBounds(200, 200, 120, 80);
    ASSERT_TRUE(ManualDock(form, site));
    // Both forms are borderless: the site starts at 100 + 50 = 150 on the screen, so the form at
    // 200, 200 lands at 50, 50 in it and with its 120 x 80 ends at 170, 130.
    EXPECT_EQ(form->BoundsRect(), (TRect{50, 50, 170, 130}));
    EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(TPoint{260, 240}) == Rgb(clRed); })) << "shown inside the site";
    // 400, 300 is inside the site, which ends at 450, 350, but outside the docked form, which ends
    // at 320, 280.
    EXPECT_EQ(ScreenPixel(TPoint{400, 300}), Rgb(clWhite));

    ASSERT_TRUE(ManualFloat(form, {900, 600, 1020, 680}));
    EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(TPoint{960, 640}) == Rgb(clRed); })) << "a window of its own";
    EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(TPoint{260, 240}) == Rgb(clWhite); })) << "gone from the site";
    EXPECT_TRUE(Viewable(Xid(form)));
    EXPECT_EQ(HostDockSite(form), nullptr);
}
