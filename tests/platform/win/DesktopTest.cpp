/*
 * Exercises what a program asks of the desktop around its windows: bells, window icons, hotkeys,
 * tray icons, window animation and system settings. A test makes the call, pumps messages where an
 * answer comes as one, and compares the headless backend's record with what the window received.
 * Several tests switch a condition of the backend on, such as a notification area, a compositing
 * manager or another holder of a hotkey. They switch it off again at their end, because later
 * tests count on the plain state.
 */
#include <cerrno>

#include "tests/platform/win/WindowingTestSupport.h"

namespace {
class DesktopTest : public TWindowingTest {};

TEST_F(DesktopTest, BeepsRingTheDisplaysBell)
{
    // The list of bells may already hold entries, so the test counts from its present length. The
    // refused Beep must add none, which is why exactly two more are expected.
    const size_t before = Headless().Bells().size();
    EXPECT_TRUE(MessageBeep(MB_ICONEXCLAMATION));
    EXPECT_TRUE(Beep(440, 200));
    errno = 0;
    EXPECT_FALSE(Beep(20, 200)) << "below what a bell can ring";
    EXPECT_EQ(errno, EINVAL);
    const auto bells = Headless().Bells();
    ASSERT_EQ(bells.size(), before + 2);
    EXPECT_EQ(bells[before], (std::pair<DWORD, DWORD>{0, 0})) << "the display's own sound";
    EXPECT_EQ(bells[before + 1], (std::pair<DWORD, DWORD>{440, 200}));
}

TEST_F(DesktopTest, IconsReachTheNativeWindowBeforeAndAfterItIsShown)
{
    TProbe wnd(WS_OVERLAPPEDWINDOW, RECT{10, 10, 110, 90});
    const HICON big = HICON(0x1234), small = HICON(0x5678); // the window layer keeps them, never reads them
    // Set while the window is still hidden, so the icon has to be kept until the native window
    // shows. The answer is the icon replaced, 0 for the first.
    EXPECT_EQ(SendMessage(wnd.Handle, WM_SETICON, ICON_BIG, LPARAM(big)), 0);
    ShowWindow(wnd.Handle, SW_SHOW);
    PumpPending();
    THeadlessBackend::TWindowState state;
    ASSERT_TRUE(Headless().Window(wnd.Handle, state));
    EXPECT_EQ(state.IconBig, big);
    EXPECT_EQ(SendMessage(wnd.Handle, WM_SETICON, ICON_SMALL, LPARAM(small)), 0);
    // Passing 0 takes the big icon away and leaves the small one, which the checks below read
    // separately.
    EXPECT_EQ(SendMessage(wnd.Handle, WM_SETICON, ICON_BIG, 0), LRESULT(big)) << "answers the one it replaces";
    ASSERT_TRUE(Headless().Window(wnd.Handle, state));
    EXPECT_EQ(state.IconBig, HICON(0));
    EXPECT_EQ(state.IconSmall, small);
    EXPECT_EQ(SendMessage(wnd.Handle, WM_GETICON, ICON_SMALL, 0), LRESULT(small));
}

TEST_F(DesktopTest, HotkeysComeToTheirWindowUntilUnregistered)
{
    TProbe wnd(WS_POPUP, RECT{0, 0, 10, 10});
    ASSERT_TRUE(RegisterHotKey(wnd.Handle, 7, MOD_CONTROL | MOD_ALT, 'K'));
    EXPECT_TRUE(Headless().HotkeyGrabbed(MOD_CONTROL | MOD_ALT, 'K'));
    Headless().PressHotkey(MOD_CONTROL | MOD_ALT, 'K');
    PumpPending();
    ASSERT_EQ(wnd.Count(WM_HOTKEY), 1);
    EXPECT_EQ(wnd.Last(WM_HOTKEY)->WParam, 7u);
    // The low word of LParam carries the modifiers and the high word the key.
    EXPECT_EQ(wnd.Last(WM_HOTKEY)->LParam, MAKELPARAM(MOD_CONTROL | MOD_ALT, 'K'));

    // Each row breaks one rule, and errno tells which. The first two rows depend on id 7 with K
    // being registered above, the third on the hold placed just before the loop.
    struct TCase {
        HWND Wnd;
        int Id;
        UINT Modifiers, Key;
        int Errno;
    } refused[] = {
        {wnd.Handle, 7, MOD_SHIFT, 'L', EEXIST},            // the id again
        {0, 1, MOD_CONTROL | MOD_ALT, 'K', EEXIST},          // the combination again
        {wnd.Handle, 8, MOD_WIN, 'M', EBUSY},                // another program holds it
        {HWND(0x7FFFFFF0), 9, 0, 'N', EINVAL},               // no such window
        {wnd.Handle, 10, 0, 0, EINVAL},                      // no key
    };
    Headless().HoldHotkeyElsewhere(MOD_WIN, 'M');
    for (const TCase& c : refused) {
        errno = 0;
        EXPECT_FALSE(RegisterHotKey(c.Wnd, c.Id, c.Modifiers, c.Key)) << c.Id;
        EXPECT_EQ(errno, c.Errno) << c.Id;
    }
    // Released again, so that the combination is free for whatever runs after this test.
    Headless().HoldHotkeyElsewhere(MOD_WIN, 'M', false);

    // Id 7 is still registered after the refusals, because a failed RegisterHotKey changes nothing
    // for it. Unregistering also gives up the grab on the display, and a second try finds nothing.
    EXPECT_TRUE(UnregisterHotKey(wnd.Handle, 7));
    EXPECT_FALSE(Headless().HotkeyGrabbed(MOD_CONTROL | MOD_ALT, 'K'));
    errno = 0;
    EXPECT_FALSE(UnregisterHotKey(wnd.Handle, 7));
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(DesktopTest, HotkeysOfNoWindowComeToTheRegisteringThread)
{
    ASSERT_TRUE(RegisterHotKey(0, 3, 0, 0xB3 /* media play/pause */));
    Headless().PressHotkey(0, 0xB3);
    // A message posted with no window reaches no window procedure, so a probe could not record it.
    // The loop empties the whole queue, because other messages may lie before the hotkey.
    MSG msg{};
    bool got = false;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
        got |= msg.message == WM_HOTKEY && msg.hwnd == 0 && msg.wParam == 3;
    EXPECT_TRUE(got);
    EXPECT_TRUE(UnregisterHotKey(0, 3));
}
} // namespace

namespace {
// Fills in an icon whose events come to the owner as WM_APP + 1, with the id in WParam and the
// mouse message in LParam. The tip is copied without its terminator; the zeroed structure supplies
// it, so the text must be shorter than szTip.
NOTIFYICONDATAW IconData(HWND owner, UINT id, const char16_t* tip)
{
    NOTIFYICONDATAW data{};
    data.hWnd = owner;
    data.uID = id;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = WM_APP + 1;
    data.hIcon = HICON(0x4242);
    std::char_traits<char16_t>::copy(data.szTip, tip, std::char_traits<char16_t>::length(tip));
    return data;
}
} // namespace

TEST_F(DesktopTest, TrayIconsShowWhileThereIsANotificationArea)
{
    TProbe owner(WS_POPUP, RECT{0, 0, 1, 1});
    // Registering the same text gives the same message number, so this is the number that the
    // notification area's arrival is announced with.
    const UINT created = RegisterWindowMessage(u"TaskbarCreated");
    NOTIFYICONDATAW data = IconData(owner.Handle, 4, u"Playing");
    EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &data)) << "no notification area yet";
    Headless().SetTrayPresent(true);
    PumpPending();
    EXPECT_EQ(owner.Count(created), 1) << "told when one appears";

    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
    EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &data)) << "added already";
    THeadlessBackend::TTrayState state;
    ASSERT_TRUE(Headless().TrayIcon(owner.Handle, 4, state));
    EXPECT_EQ(state.Icon, HICON(0x4242));
    EXPECT_EQ(state.Tip, u"Playing");

    Headless().PointAtTrayIcon(owner.Handle, 4, WM_RBUTTONUP);
    PumpPending();
    ASSERT_NE(owner.Last(WM_APP + 1), nullptr);
    EXPECT_EQ(owner.Last(WM_APP + 1)->WParam, 4u);
    EXPECT_EQ(owner.Last(WM_APP + 1)->LParam, LPARAM(WM_RBUTTONUP));

    // A balloon of our own beside the icon; a click on it reaches the owner.
    data.uFlags = NIF_INFO;
    // The counts take in the terminator: four letters and one for the title, five and one for the
    // text.
    std::char_traits<char16_t>::copy(data.szInfoTitle, u"Skin", 5);
    std::char_traits<char16_t>::copy(data.szInfo, u"Saved", 6);
    ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &data));
    // The balloon is an ordinary window of this program, found by its class name, so the test can
    // click it by sending it a message directly.
    const HWND balloon = FindWindow(u"OrvoTrayBalloon", nullptr);
    ASSERT_TRUE(IsWindowVisible(balloon));
    RECT r{};
    GetWindowRect(balloon, &r);
    EXPECT_LE(r.bottom, 1048) << "above the icon, in the work area";
    SendMessage(balloon, WM_LBUTTONUP, 0, 0);
    PumpPending();
    EXPECT_EQ(owner.Last(WM_APP + 1)->LParam, LPARAM(NIN_BALLOONUSERCLICK));
    EXPECT_FALSE(IsWindow(balloon));

    // Only the owner and the id matter for finding the icon, so the structure last used for the
    // balloon serves here too.
    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));
    EXPECT_FALSE(Headless().TrayIcon(owner.Handle, 4, state));
    EXPECT_FALSE(Shell_NotifyIconW(NIM_DELETE, &data));
    Headless().SetTrayPresent(false);
}

namespace {
// A timer clock that moves 30 ms on every reading and notes what the
// animated window's native window shows at each.
struct TAnimationSamples {
    // All static, because the clock is handed over as a plain function that cannot carry an
    // object. Wnd at 0 turns the sampling off while the clock goes on counting.
    static inline UInt64 Now = 0;
    static inline HWND Wnd = 0;
    static inline std::vector<THeadlessBackend::TWindowState> States;
    // Takes the sample before moving the time on, so a state is what the animation left after its
    // previous step. At 30 ms a reading, an animation of 150 ms is over in a handful of readings
    // without real waiting.
    static UInt64 Clock()
    {
        THeadlessBackend::TWindowState state;
        if (Wnd && HeadlessBackend().Window(Wnd, state))
            States.push_back(state);
        return Now += 30;
    }
};
} // namespace

TEST_F(DesktopTest, AnimateWindowBlendsAndSlidesThroughTheNativeLook)
{
    BOOL on = 0;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETMENUANIMATION, 0, &on, 0));
    EXPECT_TRUE(on) << "menus animate";
    ASSERT_TRUE(SystemParametersInfo(SPI_GETMENUFADE, 0, &on, 0));
    EXPECT_FALSE(on) << "no compositing manager shows opacity here: menus slide";

    TProbe wnd(WS_POPUP, RECT{100, 200, 200, 250}, 0, RGB(255, 0, 0), WS_EX_NOACTIVATE);
    TAnimationSamples::Wnd = wnd.Handle;
    TAnimationSamples::States.clear();
    SetTimerClock(TAnimationSamples::Clock);
    ASSERT_TRUE(AnimateWindow(wnd.Handle, 150, AW_BLEND));
    // A reference to the static list, so clearing it below makes room for the samples of the
    // second animation.
    auto& states = TAnimationSamples::States;
    ASSERT_GE(states.size(), 3u);
    std::vector<int> alphas;
    for (const auto& s : states)
        alphas.push_back(s.Look.Alpha);
    EXPECT_TRUE(std::is_sorted(alphas.begin(), alphas.end())) << "opacity only grows";
    EXPECT_LT(alphas[1], 128) << "starts nearly transparent";
    THeadlessBackend::TWindowState end;
    ASSERT_TRUE(Headless().Window(wnd.Handle, end));
    EXPECT_TRUE(end.Visible);
    EXPECT_EQ(end.Look.Alpha, 255);
    EXPECT_FALSE(end.Look.Shaped);
    EXPECT_GT(end.Presents, 0) << "painted before it showed";
    errno = 0;
    EXPECT_FALSE(AnimateWindow(wnd.Handle, 150, AW_BLEND)) << "shown already";
    EXPECT_EQ(errno, EINVAL);

    // Hiding reverses the showing, which comes in from the right and the
    // bottom: the left and top part of the content shows at the far edges.
    states.clear();
    ASSERT_TRUE(AnimateWindow(wnd.Handle, 150, AW_HIDE | AW_SLIDE | AW_HOR_NEGATIVE | AW_VER_NEGATIVE));
    bool midway = false;
    for (const auto& s : states) {
        // Samples taken without a single clipping rectangle say nothing about the slide and are
        // passed over.
        if (!s.Look.Shaped || s.Look.Shape.size() != 1)
            continue;
        const RECT clip = s.Look.Shape[0];
        // The window is 100 wide and starts at 100. With 40 pixels showing, the clip runs from 0
        // to 40 and the window stands at 100 + 60 = 160, so the shown part ends at 200.
        const LONG shown = clip.right - clip.left;
        if (shown <= 0 || shown >= 100)
            continue;
        midway = true;
        EXPECT_EQ(clip.left, 0) << "the left part of the content shows";
        EXPECT_EQ(s.Bounds.left, 100 + (100 - shown)) << "moved right by what is hidden";
        EXPECT_EQ(s.Bounds.left + shown, 200) << "the shown part ends at the window's right edge";
    }
    // Without this the loop could skip every sample and the test would still pass.
    EXPECT_TRUE(midway);
    ASSERT_TRUE(Headless().Window(wnd.Handle, end));
    EXPECT_FALSE(end.Visible);
    // The slide moved the native window, so its bounds have to be put back once it is hidden.
    EXPECT_EQ(end.Bounds, (RECT{100, 200, 200, 250})) << "back in its place";
    EXPECT_FALSE(IsWindowVisible(wnd.Handle));
    // Both are undone here, or later timers would run on the jumping clock and sample a window
    // that is gone.
    TAnimationSamples::Wnd = 0;
    SetTimerClock(nullptr);
}

TEST_F(DesktopTest, CompositionFollowsTheCompositingManagerAndBlurIsNotThere)
{
    // Starts at 1 so that the FALSE below must have been written by the call; menuFade starts at 0
    // for the same reason.
    BOOL on = 1;
    ASSERT_EQ(DwmIsCompositionEnabled(&on), S_OK);
    EXPECT_FALSE(on);
    Headless().SetComposited(true);
    ASSERT_EQ(DwmIsCompositionEnabled(&on), S_OK);
    EXPECT_TRUE(on);
    BOOL menuFade = 0;
    // The menu setting is worked out from the compositing manager at the time of asking, so nobody
    // has to set it.
    ASSERT_TRUE(SystemParametersInfo(SPI_GETMENUFADE, 0, &menuFade, 0));
    EXPECT_TRUE(menuFade);
    Headless().SetComposited(false);
    EXPECT_EQ(DwmIsCompositionEnabled(nullptr), E_INVALIDARG);
    DWM_BLURBEHIND blur;
    blur.dwFlags = DWM_BB_ENABLE;
    blur.fEnable = 1;
    EXPECT_EQ(DwmEnableBlurBehindWindow(0, &blur), E_NOTIMPL);
}

TEST_F(DesktopTest, TheWindowAnimationSwitchLastsAndTheFrameHasAWidth)
{
    ANIMATIONINFO info;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETANIMATION, sizeof(info), &info, 0));
    EXPECT_EQ(info.iMinAnimate, 0);
    info.iMinAnimate = 5;
    ASSERT_TRUE(SystemParametersInfo(SPI_SETANIMATION, sizeof(info), &info, 0));
    ANIMATIONINFO read;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETANIMATION, sizeof(read), &read, 0));
    // The setting is kept as a switch: the 5 written above reads back as 1.
    EXPECT_EQ(read.iMinAnimate, 1);
    // Puts the setting back to the 0 it had at the start, as it outlasts the calls that change it.
    read.iMinAnimate = 0;
    ASSERT_TRUE(SystemParametersInfo(SPI_SETANIMATION, sizeof(read), &read, 0));
    read.cbSize = 3;
    EXPECT_FALSE(SystemParametersInfo(SPI_GETANIMATION, 0, &read, 0)) << "another structure size";
    EXPECT_EQ(GetSystemMetrics(SM_CXFRAME), 4);
}
