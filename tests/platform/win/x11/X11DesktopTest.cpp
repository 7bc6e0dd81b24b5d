// The bell, window icons and system-wide hotkeys against a real X server;
// the peer holds grabs as another program and presses keys through XTest.
#include <functional>
#include <string>

#include "platform/gfx/Bitmap.h"
#include "platform/win/Windows.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/platform/win/WindowingTestSupport.h"
#include "tests/platform/win/x11/X11TestSupport.h"

#include <X11/XF86keysym.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {
// Drains the queue before it asks done(), so that a message dispatched in this round already
// counts. After the guard it asks once more, and a condition met during the last wait still
// passes.
bool PumpUntil(const std::function<bool()>& done)
{
    const UInt64 end = GetTickCount64() + Guard;
    while (GetTickCount64() < end) {
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        if (done())
            return true;
        // The wait ends after 10 ms even with no input, because done() often asks the server about
        // something that brings our side no message.
        MsgWaitForMultipleObjects(0, nullptr, false, 10, QS_ALLINPUT);
    }
    return done();
}

bool HasXTest(Display* dpy)
{
    int event, error, major, minor;
    return XTestQueryExtension(dpy, &event, &error, &major, &minor);
}

// The peer's requests that failed while it ran.
int PeerErrors(const std::function<void()>& requests)
{
    static int errors;
    errors = 0;
    // Errors arrive later than the requests that cause them. This round trip leaves those of
    // earlier requests to the old handler; the one after requests() brings in the counted ones
    // before the old handler returns.
    XSync(gPeer, False);
    XErrorHandler before = XSetErrorHandler([](Display*, XErrorEvent*) {
        ++errors;
        return 0;
    });
    requests();
    XSync(gPeer, False);
    XSetErrorHandler(before);
    return errors;
}

// Presses in the given order and releases in reverse, so modifiers listed first enclose the key:
// Control down, Shift down, J down, J up, Shift up, Control up.
void Tap(const std::vector<KeySym>& keys)
{
    for (KeySym k : keys)
        XTestFakeKeyEvent(gPeer, XKeysymToKeycode(gPeer, k), True, 0);
    for (auto it = keys.rbegin(); it != keys.rend(); ++it)
        XTestFakeKeyEvent(gPeer, XKeysymToKeycode(gPeer, *it), False, 0);
    XFlush(gPeer);
}

class X11DesktopTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (OpenPeer(HasXTest))
            StartUnits({&X11Unit});
    }
    void SetUp() override
    {
        if (!gPeer)
            GTEST_SKIP() << "no X display with XTest: ORVO_TEST_DISPLAY names none that answers";
    }
};
} // namespace

TEST_F(X11DesktopTest, TheBellRings)
{
    // The core bell takes its pitch and length from keyboard settings that all clients of the
    // server share. A tone of 880 Hz for 120 ms that changed them has to put them back, which the
    // two snapshots compare.
    XKeyboardState before;
    XGetKeyboardControl(gPeer, &before);
    EXPECT_TRUE(MessageBeep(MB_OK));
    EXPECT_TRUE(Beep(880, 120));
    XKeyboardState after;
    XGetKeyboardControl(gPeer, &after);
    EXPECT_EQ(after.bell_pitch, before.bell_pitch) << "the tone leaves the bell as it was";
    EXPECT_EQ(after.bell_duration, before.bell_duration);
}

TEST_F(X11DesktopTest, TheWindowsIconsStandInNetWmIconStraightAlpha)
{
    TProbe wnd(WS_OVERLAPPEDWINDOW, RECT{30, 30, 130, 100}, 0, RGB(0, 0, 255));
    // The icon's colour is premultiplied, while the property wants it straight: red 0x40 under
    // alpha 0x80 is 64 * 255 / 128 = 127.5, rounded to 0x80. Opaque green stays as it is.
    HICON big = SolidIcon(2, 0x80400000u), small = SolidIcon(1, 0xFF00FF00u); // half-covered red, green
    SendMessage(wnd.Handle, WM_SETICON, ICON_BIG, LPARAM(big));
    ShowWindow(wnd.Handle, SW_SHOWNA);
    Window xid = 0;
    PumpUntil([&] { return Viewable(xid = X11WindowOf(wnd.Handle)); });
    ASSERT_TRUE(Viewable(xid));
    const Atom netWmIcon = Intern("_NET_WM_ICON");
    // Each image in the property is its width, its height and then its pixels row by row, so the 2
    // x 2 icon takes six items and the 1 x 1 one adds three.
    const std::vector<uint32_t> bigOnly{2, 2, 0x80800000, 0x80800000, 0x80800000, 0x80800000};
    EXPECT_EQ(ReadItems(xid, netWmIcon), bigOnly) << "made with the window";

    SendMessage(wnd.Handle, WM_SETICON, ICON_SMALL, LPARAM(small));
    std::vector<uint32_t> both = bigOnly;
    both.insert(both.end(), {1, 1, 0xFF00FF00u});
    // The server takes our side's requests in its own time.
    PumpUntil([&] { return ReadItems(xid, netWmIcon) == both; });
    EXPECT_EQ(ReadItems(xid, netWmIcon), both) << "both sizes for the window manager to choose";
    DestroyWindow(wnd.Handle);
    DeleteObject(big);
    DeleteObject(small);
}

TEST_F(X11DesktopTest, AHotkeyComesWhateverHasTheKeyboardAndWithLockKeysOn)
{
    TProbe wnd(WS_POPUP, RECT{0, 0, 1, 1});
    ASSERT_TRUE(RegisterHotKey(wnd.Handle, 5, MOD_CONTROL | MOD_SHIFT, 'J'));
    XSync(gPeer, False);
    Tap({XK_Control_L, XK_Shift_L, XK_j});
    EXPECT_TRUE(PumpUntil([&] { return wnd.Count(WM_HOTKEY) == 1; }));
    // A tap flips a lock for the whole server. The test takes both to be off at the start and taps
    // them again later, so that the following tests don't type with them on.
    Tap({XK_Num_Lock}); // on
    Tap({XK_Caps_Lock});
    Tap({XK_Control_L, XK_Shift_L, XK_j});
    EXPECT_TRUE(PumpUntil([&] { return wnd.Count(WM_HOTKEY) == 2; })) << "with Num Lock and Caps Lock on";
    Tap({XK_Num_Lock});
    Tap({XK_Caps_Lock});
    ASSERT_NE(wnd.Last(WM_HOTKEY), nullptr);
    EXPECT_EQ(wnd.Last(WM_HOTKEY)->WParam, 5u);
    // Modifiers go in the low word and the key in the high one: 2 | 4 = 6 and 'J' = 0x4A make
    // 0x004A0006.
    EXPECT_EQ(wnd.Last(WM_HOTKEY)->LParam, MAKELPARAM(MOD_CONTROL | MOD_SHIFT, 'J'));

    ASSERT_TRUE(UnregisterHotKey(wnd.Handle, 5));
    XSync(gPeer, False);
    const KeyCode j = XKeysymToKeycode(gPeer, XK_j);
    // The server refuses a grab with BadAccess while another client holds the same key and
    // modifiers. The peer asks for the one with both locks on, so an error here would mean our
    // side still holds it.
    EXPECT_EQ(PeerErrors([&] { XGrabKey(gPeer, j, ControlMask | ShiftMask | LockMask | Mod2Mask, DefaultRootWindow(gPeer),
                                        False, GrabModeAsync, GrabModeAsync); }),
              0)
        << "every lock combination was given back";
    XUngrabKey(gPeer, j, ControlMask | ShiftMask | LockMask | Mod2Mask, DefaultRootWindow(gPeer));
    XSync(gPeer, False);
}

TEST_F(X11DesktopTest, AKeyAnotherProgramHoldsIsRefusedAndMediaKeysGoByTheirSymbols)
{
    TProbe wnd(WS_POPUP, RECT{0, 0, 1, 1});
    const KeyCode f9 = XKeysymToKeycode(gPeer, XK_F9);
    XGrabKey(gPeer, f9, Mod1Mask, DefaultRootWindow(gPeer), False, GrabModeAsync, GrabModeAsync);
    XSync(gPeer, False);
    // Cleared so that an EBUSY left by an earlier call can't pass for this one's.
    errno = 0;
    // VK_F1 + 8 is 0x70 + 8 = 0x78, F9, the key the peer holds with Alt.
    EXPECT_FALSE(RegisterHotKey(wnd.Handle, 1, MOD_ALT, VK_F1 + 8));
    EXPECT_EQ(errno, EBUSY);
    XUngrabKey(gPeer, f9, Mod1Mask, DefaultRootWindow(gPeer));
    // Requests on two connections have no order between them, so the peer's release must have
    // reached the server before our side tries again.
    XSync(gPeer, False);
    EXPECT_TRUE(RegisterHotKey(wnd.Handle, 1, MOD_ALT, VK_F1 + 8)) << "free again";
    EXPECT_TRUE(UnregisterHotKey(wnd.Handle, 1));

    if (!XKeysymToKeycode(gPeer, XF86XK_AudioPlay))
        GTEST_SKIP() << "the display's keyboard has no media keys";
    ASSERT_TRUE(RegisterHotKey(wnd.Handle, 2, 0, 0xB3 /* media play/pause */));
    XSync(gPeer, False);
    Tap({XF86XK_AudioPlay});
    EXPECT_TRUE(PumpUntil([&] { return wnd.Count(WM_HOTKEY) == 1; }));
    EXPECT_TRUE(UnregisterHotKey(wnd.Handle, 2));
}

namespace {
// The notification area's side: owns the tray selection on a grey window of
// its own in the screen's bottom right corner, whatever the screen's size, and
// embeds the icons that ask to dock.
class TFakeTray {
public:
    // On a 1920 x 1080 screen the tray stands at 1700, 1040. It owns the selection before it sends
    // MANAGER, since a program that hears the message looks up the owner to find the tray.
    TFakeTray()
        : X(DisplayWidth(gPeer, DefaultScreen(gPeer)) - 220), Y(DisplayHeight(gPeer, DefaultScreen(gPeer)) - 40)
    {
        XSetWindowAttributes a{};
        a.override_redirect = True;
        a.background_pixel = 0x808080;
        Handle = XCreateWindow(gPeer, DefaultRootWindow(gPeer), X, Y, 200, 40, 0, CopyFromParent, InputOutput,
                               CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
        XMapRaised(gPeer, Handle);
        const Atom selection = Intern("_NET_SYSTEM_TRAY_S0");
        XSetSelectionOwner(gPeer, selection, Handle, CurrentTime);
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = DefaultRootWindow(gPeer);
        e.xclient.message_type = Intern("MANAGER");
        e.xclient.format = 32;
        e.xclient.data.l[0] = CurrentTime;
        e.xclient.data.l[1] = long(selection);
        e.xclient.data.l[2] = long(Handle);
        XSendEvent(gPeer, DefaultRootWindow(gPeer), False, StructureNotifyMask, &e);
        XSync(gPeer, False);
    }
    ~TFakeTray()
    {
        XDestroyWindow(gPeer, Handle);
        XSync(gPeer, False);
    }
    // Waits for a dock request while our side pumps and embeds the icon at x.
    Window Dock(int x)
    {
        Window icon = 0;
        PumpUntil([&] {
            XEvent e;
            // Takes the queued client messages until none is left; the last dock request wins.
            // Item 1 is the opcode, 0 for docking, and item 2 the icon's window.
            while (XCheckTypedEvent(gPeer, ClientMessage, &e))
                if (e.xclient.message_type == Intern("_NET_SYSTEM_TRAY_OPCODE") && e.xclient.data.l[1] == 0)
                    icon = Window(e.xclient.data.l[2]);
            return icon != 0;
        });
        if (!icon)
            return 0;
        XReparentWindow(gPeer, icon, Handle, x, 8);
        XResizeWindow(gPeer, icon, 24, 24);
        XMapWindow(gPeer, icon);
        XSync(gPeer, False);
        return icon;
    }
    const int X, Y;
    Window Handle;
};
} // namespace

TEST_F(X11DesktopTest, ATrayIconDocksInTheTrayShowsItsPictureAndTakesClicks)
{
    TProbe owner(WS_POPUP, RECT{0, 0, 1, 1});
    const UINT created = RegisterWindowMessage(u"TaskbarCreated");
    HICON red = SolidIcon(16, 0xFFFF0000u);
    NOTIFYICONDATAW data{};
    data.hWnd = owner.Handle;
    data.uID = 1;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = WM_APP + 2;
    data.hIcon = red;
    // Counts include the closing zero: 11 characters and one more here, 10 + 1 and 35 + 1 in the
    // balloon's texts.
    std::char_traits<char16_t>::copy(data.szTip, u"Skin editor", 12);
    EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &data)) << "no tray yet";

    TFakeTray tray;
    EXPECT_TRUE(PumpUntil([&] { return owner.Count(created) == 1; })) << "the tray's arrival is announced";
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
    const Window icon = tray.Dock(10);
    ASSERT_NE(icon, 0u) << "asked to dock";
    std::string info;
    ASSERT_TRUE(ReadProperty(icon, Intern("_XEMBED_INFO"), false, info));
    EXPECT_EQ(info.size(), 2 * sizeof(long));
    PumpUntil([&] { return Pixels(icon, 12, 12, 1) == std::vector<uint32_t>{0xFF0000}; });
    EXPECT_EQ(Pixels(icon, 12, 12, 1), std::vector<uint32_t>{0xFF0000}) << "the icon scaled to the tray's size";

    // The icon stands at 10, 8 in the tray and is 24 wide, so 12 more each way is its middle.
    // Screen -1 means the one the pointer is on.
    XTestFakeMotionEvent(gPeer, -1, tray.X + 10 + 12, tray.Y + 8 + 12, 0);
    XTestFakeButtonEvent(gPeer, 1, True, 0);
    XTestFakeButtonEvent(gPeer, 1, False, 0);
    XFlush(gPeer);
    // Moves and the press may come through the same callback message, so the test waits until the
    // release is the last one recorded.
    ASSERT_TRUE(PumpUntil([&] {
        const TRecorded* last = owner.Last(WM_APP + 2);
        return last && last->LParam == WM_LBUTTONUP;
    })) << "the click reaches the owner";
    EXPECT_EQ(owner.Last(WM_APP + 2)->WParam, 1u);

    data.uFlags = NIF_INFO;
    std::char_traits<char16_t>::copy(data.szInfoTitle, u"Skin saved", 11);
    std::char_traits<char16_t>::copy(data.szInfo, u"The skin was written to its folder.", 36);
    ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &data));
    const HWND balloon = FindWindow(u"OrvoTrayBalloon", nullptr);
    ASSERT_TRUE(IsWindowVisible(balloon));
    RECT r{};
    GetWindowRect(balloon, &r);
    EXPECT_LE(r.bottom, tray.Y + 8) << "above the icon";
    EXPECT_LE(r.left, tray.X + 10 + 12);
    EXPECT_GE(r.right, tray.X + 10 + 12);
    EXPECT_TRUE(PumpUntil([&] { return Viewable(X11WindowOf(balloon)); }));

    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));
    EXPECT_FALSE(IsWindow(balloon));
    DeleteObject(red);
}
