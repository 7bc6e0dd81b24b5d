// Top-level windows on an X server of the test's own, once under a real
// window manager (openbox, which reparents, places, focuses and decorates)
// and once without one. The display back end serves one display per
// process, so these tests skip when another test of the process made it
// first: ctest runs each test by itself. Without Xvfb or openbox they skip.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/win/DesktopServices.h"
#include "platform/win/Windows.h"
#include "platform/win/WindowSystem.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/platform/win/WindowingTestSupport.h"
#include "tests/platform/win/x11/X11TestSupport.h"

namespace {
// Runs this thread's message loop until done() holds or Guard milliseconds have passed. The queue
// is emptied before each look, so done() sees the effect of messages already delivered. Many
// callers assign a variable inside the lambda, which then keeps the value from the last look.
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
        // State held by the X server can change without a message for this thread, so the wait
        // ends after 10 ms at the latest and done() is asked again.
        MsgWaitForMultipleObjects(0, nullptr, false, 10, QS_ALLINPUT);
    }
    // One more look after the deadline, for a condition that came true during the last wait.
    return done();
}

bool OnPath(const char* program)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    size_t at = 0;
    while (at <= dirs.size()) {
        // With "/usr/bin:/bin" the first pass has at 0 and end 8, the second at 9 and end 13 (find
        // gives npos, cut down to the size); then at is 14 and the loop ends.
        const size_t end = std::min(dirs.find(':', at), dirs.size());
        if (access((dirs.substr(at, end - at) + "/" + program).c_str(), X_OK) == 0)
            return true;
        at = end + 1;
    }
    return false;
}

// The program's files go under home.
pid_t Spawn(const std::vector<std::string>& args, const std::filesystem::path& home)
{
    // The parent returns here with the child's id, or with -1 when fork fails. What follows runs
    // in the child alone.
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    // All three standard streams go to /dev/null, so the program neither reads the terminal nor
    // mixes its messages into the test's output.
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    // execvp wants an array of pointers that ends in a null. They point into args, which stays
    // alive until the process image is replaced.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached when execvp fails. _exit leaves out the static destructors inherited from the
    // parent: gDisplay's would delete Home, which still belongs to the parent.
    _exit(127);
}

// True once the window manager manages a window the peer maps. Holding the
// root window's redirection is not enough: openbox turns down the windows
// mapped while it is still starting ("Trying to manage unmapped window"),
// so a probe is mapped again until one is managed.
bool ManagesNewWindows(UInt64 end)
{
    // A window manager sets WM_STATE on a window it takes charge of, so a value on the probe is
    // the sign looked for.
    const Atom wmState = Intern("WM_STATE");
    while (GetTickCount64() < end) {
        const Window probe = XCreateSimpleWindow(gPeer, DefaultRootWindow(gPeer), 0, 0, 10, 10, 0, 0, 0);
        XMapWindow(gPeer, probe);
        XFlush(gPeer);
        // A probe gets half a second, less when the overall deadline comes first; within it the
        // property is read about every 10 ms.
        const UInt64 retry = std::min(end, GetTickCount64() + 500);
        std::string state;
        bool managed = false;
        while (!managed && GetTickCount64() < retry) {
            usleep(10000);
            managed = ReadProperty(probe, wmState, false, state) && !state.empty();
        }
        // The probe goes whether it was managed or not. XSync waits until the server has handled
        // that, so none is left beside the windows of the tests.
        XDestroyWindow(gPeer, probe);
        XSync(gPeer, False);
        if (managed)
            return true;
    }
    return false;
}

// The test's own X server (it ends with its last client, this process) and
// its window manager.
struct TOwnDisplay {
    // A colon and the number Xvfb chose, such as ":5".
    std::string Name;
    // 0 until openbox is spawned, -1 when its fork failed.
    pid_t WindowManager = 0;
    std::filesystem::path Home; // where openbox keeps its files
    // Empty while all is well, else the reason SetUp gives for skipping.
    std::string Problem;

    // Starts the server, connects the peer and, if asked, starts openbox; each needs the one
    // before it. A failure returns at once, mostly with its reason in Problem. A failed pipe()
    // leaves Problem empty, and SetUp then goes by gPeer being null.
    void Start(bool withWindowManager)
    {
        if (BackendIfAny()) {
            Problem = "the display back end serves another display in this process: run the test by itself";
            return;
        }
        if (!OnPath("Xvfb") || (withWindowManager && !OnPath("openbox"))) {
            Problem = withWindowManager ? "Xvfb or openbox is not installed" : "Xvfb is not installed";
            return;
        }
        int fds[2];
        if (pipe(fds) != 0)
            return;
        const pid_t server = fork();
        if (server == 0) {
            // The child keeps the write end, which stays open across exec, and passes its number
            // as -displayfd. Given no display number, Xvfb picks a free one and writes it there.
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
                   "-terminate", static_cast<char*>(nullptr));
            _exit(127);
        }
        // The read below meets end of file when the last writer is gone. With the parent's copy
        // still open it would wait forever for an Xvfb that could not be started.
        close(fds[1]);
        char number[32] = {};
        ssize_t got = 0, n;
        // Reads one byte at a time up to the newline: "5" and a newline leave got at 1 and give
        // the name ":5". At most 31 bytes are taken, so the buffer keeps a zero at its end.
        while (got < ssize_t(sizeof number) - 1 && (n = read(fds[0], number + got, 1)) > 0 && number[got] != '\n')
            ++got;
        close(fds[0]);
        if (got <= 0) {
            Problem = "Xvfb did not start";
            return;
        }
        Name = ":" + std::string(number, size_t(got));
        setenv("ORVO_TEST_DISPLAY", Name.c_str(), 1);
        if (!OpenPeer()) {
            Problem = "the test's own X server does not answer";
            return;
        }
        if (!withWindowManager)
            return;
        // mkdtemp creates the folder and replaces the six X's in place, so pattern holds the real
        // path afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "orvo-wm-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            Problem = "no temporary folder for openbox";
            return;
        }
        Home = pattern;
        // openbox finds its server through DISPLAY, which the child inherits, so it is set before
        // the fork.
        setenv("DISPLAY", Name.c_str(), 1);
        WindowManager = Spawn({"openbox", "--sm-disable"}, Home);
        // Running once it names its check window on the root window.
        const UInt64 end = GetTickCount64() + Guard;
        // Keeps the last value read; if it is still empty after the loop, the deadline passed
        // first.
        std::string check;
        while (GetTickCount64() < end &&
               !(ReadProperty(DefaultRootWindow(gPeer), Intern("_NET_SUPPORTING_WM_CHECK"), false, check) &&
                 !check.empty()))
            usleep(20000);
        if (check.empty()) {
            Problem = "openbox did not start";
            return;
        }
        // Works against the same deadline, so openbox has Guard milliseconds in all to start and
        // to manage a first window.
        if (!ManagesNewWindows(end))
            Problem = "openbox does not manage new windows";
    }

    ~TOwnDisplay() { Stop(); } // once, at exit: every suite of the process shares it

    void Stop()
    {
        // A failed fork left -1 here, and kill with -1 would signal every process this user is
        // allowed to signal.
        if (WindowManager > 0) {
            kill(WindowManager, SIGTERM);
            // Waited for before the files go, so that openbox cannot write into Home while
            // remove_all empties it.
            waitpid(WindowManager, nullptr, 0);
        }
        if (!Home.empty())
            std::filesystem::remove_all(Home);
    }
};


TOwnDisplay gDisplay;

class X11WindowManagerTest : public testing::TestWithParam<bool> {
protected:
    // Starts nothing: GetParam() has a value only while a test runs, so the first SetUp does the
    // work.
    static void SetUpTestSuite() {}
    void SetUp() override
    {
        // The first test of the process decides by its parameter whether there is a window
        // manager. Later ones share that display, or skip when they need the other kind.
        static bool started = false;
        if (!started) {
            started = true;
            // The server and the peer are up before X11Unit starts; after a problem the unit is
            // not started at all.
            gDisplay.Start(GetParam());
            if (gDisplay.Problem.empty() && gPeer)
                StartUnits({&X11Unit});
            FWithWindowManager = GetParam();
        }
        if (!gDisplay.Problem.empty() || !gPeer)
            GTEST_SKIP() << (gDisplay.Problem.empty() ? "no X server of its own" : gDisplay.Problem);
        if (FWithWindowManager != GetParam())
            GTEST_SKIP() << "the display was started " << (FWithWindowManager ? "with" : "without")
                         << " a window manager: run the test by itself";
    }

    bool Managed() const { return GetParam(); }

    // The root window for an unframed window, a window of the window manager's for a framed one,
    // and 0 when the query fails.
    static Window Parent(Window w)
    {
        Window root, parent;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(gPeer, w, &root, &parent, &children, &count))
            return 0;
        // Xlib allocates the list of children although it is not wanted here; it is null when
        // there are none.
        if (children)
            XFree(children);
        return parent;
    }
    // The window's own place in root coordinates, without its frame. XGetGeometry gives x and y
    // relative to the parent, which is the frame once the window is reparented, so they are
    // replaced by translating its corner 0,0 to the root. An empty RECT when the query fails.
    static RECT Geometry(Window w)
    {
        Window root, child;
        int x, y;
        unsigned width, height, border, depth;
        if (!XGetGeometry(gPeer, w, &root, &x, &y, &width, &height, &border, &depth))
            return RECT{};
        XTranslateCoordinates(gPeer, w, root, 0, 0, &x, &y, &child);
        return RECT{x, y, LONG(x + width), LONG(y + height)};
    }
    static bool HasState(Window w, const char* name)
    {
        // An Atom is an unsigned long, the property's items have 32 bits, hence the cast before
        // comparing.
        const auto atoms = ReadItems(w, Intern("_NET_WM_STATE"));
        return std::find(atoms.begin(), atoms.end(), uint32_t(Intern(name))) != atoms.end();
    }
    // What a pager or task bar sends to the window manager about a window.
    static void AskRoot(Window about, const char* type, std::vector<long> data)
    {
        // The event names the window it is about but goes to the root, where the two substructure
        // masks pass it on to the client that redirects the root's children: the window manager.
        // Values after the fifth are dropped and missing ones are zero.
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = about;
        e.xclient.message_type = Intern(type);
        e.xclient.format = 32;
        for (size_t i = 0; i < data.size() && i < 5; ++i)
            e.xclient.data.l[i] = data[i];
        XSendEvent(gPeer, DefaultRootWindow(gPeer), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        XFlush(gPeer);
    }
    // Waits for a viewable X window and returns its id. When the wait runs out the id is returned
    // all the same, and it is 0, with no failure added, when there is no X window. Callers that
    // need the window on the screen therefore assert Viewable.
    static Window Shown(HWND wnd)
    {
        Window xid = 0;
        // The id is looked up anew on each pass, since the X window may not be there at the first.
        PumpUntil([&] { return Viewable(xid = X11WindowOf(wnd)); });
        XWindowAttributes a{};
        if (xid && !Viewable(xid) && XGetWindowAttributes(gPeer, xid, &a))
            ADD_FAILURE() << "not viewable: map state " << a.map_state << ", framed "
                          << (Parent(xid) != DefaultRootWindow(gPeer));
        return xid;
    }

    // The kind of display this process started, compared with the parameter of each later test.
    static inline bool FWithWindowManager = false;
};

} // namespace

// Activation is tried from inside, where SetForegroundWindow must also reach the window manager's
// _NET_ACTIVE_WINDOW if there is one, and then from outside, where another client's request must
// reach GetActiveWindow and WM_ACTIVATE.
TEST_P(X11WindowManagerTest, ActivationGoesThroughTheWindowManagerBothWays)
{
    TProbe first(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{100, 100, 400, 300}, 0, RGB(0, 0, 255));
    TProbe second(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{500, 150, 800, 350}, 0, RGB(0, 255, 0));
    const Window a = Shown(first.Handle), b = Shown(second.Handle);
    ASSERT_TRUE(Viewable(a) && Viewable(b));
    SetForegroundWindow(first.Handle);
    EXPECT_TRUE(PumpUntil([&] { return GetActiveWindow() == first.Handle; }));
    if (Managed()) {
        // Xlib hands out a property of 32-bit items as an array of long, so the window id takes
        // sizeof(long) bytes of this string.
        std::string active;
        PumpUntil([&] {
            return ReadProperty(DefaultRootWindow(gPeer), Intern("_NET_ACTIVE_WINDOW"), false, active) &&
                   active.size() >= sizeof(long) && Window(*reinterpret_cast<const long*>(active.data())) == a;
        });
        // The wait's result is not looked at, so the string may still be too short to read as a
        // long.
        ASSERT_GE(active.size(), sizeof(long));
        EXPECT_EQ(Window(*reinterpret_cast<const long*>(active.data())), a) << "the window manager made it active";
        // A task bar asks for the other one.
        AskRoot(b, "_NET_ACTIVE_WINDOW", {2 /* a pager */, CurrentTime, 0});
    } else {
        XSetInputFocus(gPeer, b, RevertToParent, CurrentTime); // another program gives the focus away
        XFlush(gPeer);
    }
    EXPECT_TRUE(PumpUntil([&] { return GetActiveWindow() == second.Handle; })) << "activated from outside";
    EXPECT_GT(second.Count(WM_ACTIVATE), 0);
}

// Per-pixel alpha needs a new X window (of the ARGB visual). The keyboard
// goes straight to it: a window manager that saw the focus fall from the old
// one would give it to another window.
TEST_P(X11WindowManagerTest, AWindowTakingPerPixelAlphaKeepsTheKeyboard)
{
    TProbe other(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{100, 100, 400, 300}, 0, RGB(0, 0, 255));
    TProbe skinned(WS_POPUP | WS_VISIBLE, RECT{500, 150, 503, 151}, 0, RGB(0, 255, 0));
    const Window otherXid = Shown(other.Handle), old = Shown(skinned.Handle);
    ASSERT_TRUE(Viewable(otherXid) && Viewable(old));
    // Asks the X server who has the keyboard, whereas GetActiveWindow gives the library's own
    // view; the test wants the two to agree.
    auto focused = [](Window w) {
        Window focus;
        int revert;
        XGetInputFocus(gPeer, &focus, &revert);
        return focus == w;
    };
    SetForegroundWindow(other.Handle);
    ASSERT_TRUE(PumpUntil([&] { return focused(otherXid); }));
    SetForegroundWindow(skinned.Handle);
    ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == skinned.Handle && focused(old); }));
    // Listens for the other window's FocusIn from here on, when the focus has already left it.
    // Selected earlier, the event of its own activation above would fail the check at the end.
    // XSync puts the selection in force before the X window is exchanged.
    XSelectInput(gPeer, otherXid, FocusChangeMask);
    XSync(gPeer, False);
    const int activations = other.Count(WM_ACTIVATE);

    // Three pixels in one row, as large as the pop-up: 500 to 503 across and 150 to 151 down.
    TPicture picture({0x80800000u, 0xFF00FF00u, 0u}, 3);
    const POINT at{500, 150}, origin{0, 0};
    const SIZE size{3, 1};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    // UpdateLayeredWindow works on windows with WS_EX_LAYERED, so that bit is added to the others
    // first.
    SetWindowLongPtr(skinned.Handle, GWL_EXSTYLE, GetWindowLongPtr(skinned.Handle, GWL_EXSTYLE) | WS_EX_LAYERED);
    ASSERT_TRUE(UpdateLayeredWindow(skinned.Handle, 0, &at, &size, picture.DC, &origin, 0, &blend, ULW_ALPHA));
    Window now = 0;
    // The id must differ from old, or the window about to be replaced would satisfy the wait. The
    // new id stays in now for the checks that follow.
    EXPECT_TRUE(PumpUntil([&] { return (now = X11WindowOf(skinned.Handle)) != old && Viewable(now) && focused(now); }))
        << "the new X window has the keyboard";
    XWindowAttributes a{};
    ASSERT_TRUE(XGetWindowAttributes(gPeer, now, &a));
    // 24 bits of colour and 8 of alpha.
    EXPECT_EQ(a.depth, 32);
    EXPECT_EQ(GetActiveWindow(), skinned.Handle);
    // Brings the events sent so far into the peer's queue, as the check below does not wait for
    // one.
    XSync(gPeer, False);
    XEvent e;
    EXPECT_FALSE(XCheckTypedWindowEvent(gPeer, otherXid, FocusIn, &e)) << "the other window never had it meanwhile";
    EXPECT_EQ(other.Count(WM_ACTIVATE), activations);
}

// Redraw off while a window is rescaled takes only its visible bit: it stays
// on the screen with the keyboard, as a dialog shown by a command must.
TEST_P(X11WindowManagerTest, AWindowResizedWithRedrawOffStaysShownWithTheKeyboard)
{
    TProbe main(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{100, 100, 400, 300}, 0, RGB(0, 0, 255));
    TProbe dialog(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{500, 150, 700, 300}, 0, RGB(0, 255, 0));
    const Window mainXid = Shown(main.Handle), xid = Shown(dialog.Handle);
    ASSERT_TRUE(Viewable(mainXid) && Viewable(xid));
    auto focused = [](Window w) {
        Window focus;
        int revert;
        XGetInputFocus(gPeer, &focus, &revert);
        return focus == w;
    };
    SetForegroundWindow(dialog.Handle);
    // The dialog must have the keyboard before redraw goes off, else the checks at the end would
    // prove nothing.
    ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == dialog.Handle && focused(xid); }));
    SendMessage(dialog.Handle, WM_SETREDRAW, 0, 0);
    // From 200 by 150 to 300 by 225, one and a half times, as in a change from 96 to 144 DPI.
    SetWindowPos(dialog.Handle, 0, 500, 150, 300, 225, SWP_NOZORDER | SWP_NOACTIVATE);
    PumpPending();
    EXPECT_TRUE(Viewable(xid)) << "still on the screen while it does not paint";
    SendMessage(dialog.Handle, WM_SETREDRAW, 1, 0);
    XSync(gPeer, False);
    PumpPending();
    // The same id shows that no new X window was made on the way.
    EXPECT_EQ(X11WindowOf(dialog.Handle), xid);
    EXPECT_TRUE(Viewable(xid));
    EXPECT_TRUE(focused(xid)) << "the keyboard stayed with it";
    EXPECT_EQ(GetActiveWindow(), dialog.Handle);
}

// Places are given for the window itself, not for its frame. The request from outside names
// StaticGravity for the same reason: 300,220 is then the corner of the window proper. Its 0xF sets
// the four bits saying that x, y, width and height are all given.
TEST_P(X11WindowManagerTest, ConfigureEventsOfAReparentedWindowGiveItsOwnPlace)
{
    TProbe window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{200, 150, 500, 350}, 0, RGB(255, 0, 0));
    const Window xid = Shown(window.Handle);
    ASSERT_TRUE(Viewable(xid));
    if (Managed()) {
        EXPECT_NE(Parent(xid), DefaultRootWindow(gPeer)) << "framed by the window manager";
    }
    // The wait's result is ignored on purpose: the comparison below fails with the actual
    // rectangle shown, which tells more than a bare false.
    PumpUntil([&] { return Geometry(xid) == RECT{200, 150, 500, 350}; });
    EXPECT_EQ(Geometry(xid), (RECT{200, 150, 500, 350})) << "the frame goes around the window's own place";

    // 320 by 240 at 260,180 ends at 580,420.
    SetWindowPos(window.Handle, 0, 260, 180, 320, 240, SWP_NOZORDER | SWP_NOACTIVATE);
    PumpUntil([&] { return Geometry(xid) == RECT{260, 180, 580, 420}; });
    EXPECT_EQ(Geometry(xid), (RECT{260, 180, 580, 420}));

    // Moved and sized from outside.
    if (Managed())
        AskRoot(xid, "_NET_MOVERESIZE_WINDOW",
                {long(StaticGravity) | (0xF << 8) | (2 << 12) /* from a pager */, 300, 220, 350, 250});
    else
        XMoveResizeWindow(gPeer, xid, 300, 220, 350, 250);
    XFlush(gPeer);
    RECT r{};
    // 350 by 250 at 300,220 ends at 650,470, which the library's rectangle and the server's must
    // both show.
    PumpUntil([&] { return GetWindowRect(window.Handle, &r) && r == RECT{300, 220, 650, 470}; });
    EXPECT_EQ(r, (RECT{300, 220, 650, 470}));
    EXPECT_EQ(Geometry(xid), (RECT{300, 220, 650, 470}));
}

// Minimizing shows differently on the two displays: openbox marks the window hidden, and without a
// window manager the X window is unmapped. Restoring must undo either, which is why restored looks
// at both signs.
TEST_P(X11WindowManagerTest, StatesChangeFromEitherSide)
{
    TProbe window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{200, 150, 500, 350}, 0, RGB(255, 0, 0));
    const Window xid = Shown(window.Handle);
    ASSERT_TRUE(Viewable(xid));
    auto restored = [&] { return Viewable(xid) && !HasState(xid, "_NET_WM_STATE_HIDDEN"); };
    ShowWindow(window.Handle, SW_MINIMIZE);
    if (Managed()) {
        EXPECT_TRUE(PumpUntil([&] { return HasState(xid, "_NET_WM_STATE_HIDDEN"); })) << "iconified";
    } else {
        EXPECT_TRUE(PumpUntil([&] { return !Viewable(xid); })) << "nothing keeps it: unmapped";
    }
    ShowWindow(window.Handle, SW_RESTORE);
    EXPECT_TRUE(PumpUntil(restored));
    EXPECT_FALSE(IsIconic(window.Handle));

    // Back to back, before the window manager has iconified the window.
    ShowWindow(window.Handle, SW_MINIMIZE);
    ShowWindow(window.Handle, SW_RESTORE);
    // A late answer to the minimize could still hide the window, so messages are pumped for a full
    // half second first. Waiting on restored() itself would stop at the first moment it held.
    const UInt64 settled = GetTickCount64() + 500;
    PumpUntil([&] { return GetTickCount64() > settled; });
    EXPECT_TRUE(restored()) << "restored after all";
    EXPECT_FALSE(IsIconic(window.Handle));
}

TEST_P(X11WindowManagerTest, MaximizedAndRestoredFromEitherSide)
{
    if (!Managed())
        GTEST_SKIP() << "maximizing is the window manager's to do";
    TProbe window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{200, 150, 500, 350}, 0, RGB(255, 0, 0));
    const Window xid = Shown(window.Handle);
    ASSERT_TRUE(Viewable(xid));
    auto restored = [&] { return Viewable(xid) && !HasState(xid, "_NET_WM_STATE_HIDDEN"); };
    RECT r{};
    // 0 when there is no rectangle, which meets neither condition below. The screen is 1280 wide
    // and the window 300, so 1000 lies well between maximized and normal.
    auto width = [&] { return GetWindowRect(window.Handle, &r) ? r.right - r.left : 0; };
    ShowWindow(window.Handle, SW_MAXIMIZE);
    // The state and the new size arrive separately, so each has a wait of its own.
    EXPECT_TRUE(PumpUntil([&] { return HasState(xid, "_NET_WM_STATE_MAXIMIZED_VERT"); }));
    EXPECT_TRUE(PumpUntil([&] { return width() > 1000; })) << "the window manager gave it the screen's width";
    // Restored from the title bar's button, as the user would.
    AskRoot(xid, "_NET_WM_STATE",
            {0 /* remove */, long(Intern("_NET_WM_STATE_MAXIMIZED_VERT")), long(Intern("_NET_WM_STATE_MAXIMIZED_HORZ")),
             2});
    EXPECT_TRUE(PumpUntil([&] { return !IsZoomed(window.Handle); })) << "restored from outside";
    EXPECT_TRUE(PumpUntil([&] { return width() == 300; })) << "to the place it had";

    // Maximized, minimized, restored to maximized, then restored here.
    ShowWindow(window.Handle, SW_MAXIMIZE);
    ShowWindow(window.Handle, SW_MINIMIZE);
    ShowWindow(window.Handle, SW_RESTORE);
    // Holds at once, without pumping: restoring a minimized window brings back the state before
    // it, here maximized. The next SW_RESTORE is the one that ends maximizing.
    EXPECT_TRUE(IsZoomed(window.Handle));
    EXPECT_TRUE(PumpUntil([&] { return restored() && HasState(xid, "_NET_WM_STATE_MAXIMIZED_VERT"); }));
    EXPECT_TRUE(PumpUntil([&] { return width() > 1000; }));
    ShowWindow(window.Handle, SW_RESTORE);
    // Compared as a whole, so that a window of the right size but shifted by its frame does not
    // pass.
    const RECT normal{200, 150, 500, 350};
    EXPECT_TRUE(PumpUntil([&] { return !HasState(xid, "_NET_WM_STATE_MAXIMIZED_VERT") && Geometry(xid) == normal; }));
    EXPECT_TRUE(GetWindowRect(window.Handle, &r));
    EXPECT_EQ(r, normal);
    EXPECT_EQ(Geometry(xid), normal) << "the server's place as well";
}

// The window is made without WS_VISIBLE, so it first appears maximized and was not shown at its
// normal place before. That place, 300 wide at 200,150, must come back all the same.
TEST_P(X11WindowManagerTest, AWindowShownMaximizedFirstRestoresToItsOwnPlace)
{
    if (!Managed())
        GTEST_SKIP() << "maximizing is the window manager's to do";
    TProbe window(WS_OVERLAPPEDWINDOW, RECT{200, 150, 500, 350}, 0, RGB(255, 0, 0));
    ShowWindow(window.Handle, SW_SHOWMAXIMIZED);
    const Window xid = Shown(window.Handle);
    RECT r{};
    auto width = [&] { return GetWindowRect(window.Handle, &r) ? r.right - r.left : 0; };
    EXPECT_TRUE(PumpUntil([&] { return HasState(xid, "_NET_WM_STATE_MAXIMIZED_VERT") && width() > 1000; }));
    // Restored from the title bar's button: the window manager puts it back
    // where it was first made.
    AskRoot(xid, "_NET_WM_STATE",
            {0 /* remove */, long(Intern("_NET_WM_STATE_MAXIMIZED_VERT")), long(Intern("_NET_WM_STATE_MAXIMIZED_HORZ")),
             2});
    EXPECT_TRUE(PumpUntil([&] { return !IsZoomed(window.Handle) && width() == 300; }));
    // The server follows once the window manager has passed our place on.
    PumpUntil([&] { return Geometry(xid) == RECT{200, 150, 500, 350}; });
    EXPECT_EQ(Geometry(xid), (RECT{200, 150, 500, 350}));
}

// A close asked for from outside must arrive as WM_SYSCOMMAND with SC_CLOSE and as exactly one
// WM_CLOSE, which the window may turn down.
TEST_P(X11WindowManagerTest, TheCloseRequestComesAsTheSystemMenusClose)
{
    TProbe window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{200, 150, 500, 350}, 0, RGB(255, 0, 0));
    window.Handler = [](TMessage& m) { return m.Msg == WM_CLOSE; }; // asks the user first
    const Window xid = Shown(window.Handle);
    ASSERT_TRUE(Viewable(xid));
    if (Managed()) {
        AskRoot(xid, "_NET_CLOSE_WINDOW", {CurrentTime, 2});
    } else {
        // Here the test plays the window manager: WM_DELETE_WINDOW in a WM_PROTOCOLS message is
        // how one asks a client to close its window.
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = xid;
        e.xclient.message_type = Intern("WM_PROTOCOLS");
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(Intern("WM_DELETE_WINDOW"));
        e.xclient.data.l[1] = CurrentTime;
        // With an empty event mask the event goes to the client that created the window.
        XSendEvent(gPeer, xid, False, NoEventMask, &e);
        XFlush(gPeer);
    }
    EXPECT_TRUE(PumpUntil([&] { return window.Count(WM_CLOSE) == 1; }));
    const TRecorded* command = window.Last(WM_SYSCOMMAND);
    ASSERT_NE(command, nullptr);
    // The system uses the low four bits of this WParam itself, so they are masked off before
    // comparing.
    EXPECT_EQ(command->WParam & 0xFFF0, WPARAM(SC_CLOSE));
    EXPECT_TRUE(IsWindow(window.Handle)) << "the window decides";
}

// Follows a bar through ABM_NEW, ABM_SETPOS, ABM_QUERYPOS and ABM_REMOVE. Its X properties are
// checked on both displays, the changed work area under openbox alone.
TEST_P(X11WindowManagerTest, AnApplicationBarIsADockWhoseStrutTheWorkAreaLeavesOut)
{
    constexpr UINT callback = WM_APP + 41;
    TProbe other(WS_POPUP | WS_VISIBLE, RECT{600, 300, 700, 400}, 0, RGB(0, 0, 255));
    TProbe bar(WS_POPUP | WS_VISIBLE, RECT{0, 0, 120, 800}, 0, RGB(255, 128, 0));
    Shown(bar.Handle);
    auto work = [] {
        MONITORINFO info;
        GetMonitorInfo(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
        return info.rcWork;
    };
    // Taken before the bar registers: it gives the expected edges below and the area that must be
    // back at the end.
    const RECT before = work();
    APPBARDATA data;
    data.hWnd = bar.Handle;
    data.uCallbackMessage = callback;
    ASSERT_EQ(SHAppBarMessage(ABM_NEW, &data), 1u);
    data.uEdge = ABE_LEFT;
    data.rc = RECT{0, 0, 120, 800};
    ASSERT_EQ(SHAppBarMessage(ABM_SETPOS, &data), 1u);
    // The full height was asked for, 0 to 800. The answer keeps the width of 120 and takes top and
    // bottom from the work area.
    EXPECT_EQ(data.rc, (RECT{0, before.top, 120, before.bottom}));

    Window xid = 0;
    PumpUntil([&] { return Viewable(xid = X11WindowOf(bar.Handle)) && !ReadItems(xid, Intern("_NET_WM_STRUT_PARTIAL")).empty(); });
    const auto strut = ReadItems(xid, Intern("_NET_WM_STRUT_PARTIAL"));
    // The widths at left, right, top and bottom, then a start and an end for each of these edges.
    // Items 4 and 5 are the rows the left strut covers, the end included: a bottom of 800 gives
    // 799.
    ASSERT_EQ(strut.size(), 12u);
    EXPECT_EQ(strut[0], 120u) << "the left edge, 120 pixels in";
    EXPECT_EQ(strut[4], uint32_t(before.top));
    EXPECT_EQ(strut[5], uint32_t(before.bottom - 1));
    // The older form with the four widths alone, which must agree with the first four items above.
    EXPECT_EQ(ReadItems(xid, Intern("_NET_WM_STRUT")), (std::vector<uint32_t>{120, 0, 0, 0}));
    EXPECT_EQ(ReadItems(xid, Intern("_NET_WM_WINDOW_TYPE")),
              (std::vector<uint32_t>{uint32_t(Intern("_NET_WM_WINDOW_TYPE_DOCK"))}));
    if (Managed()) {
        EXPECT_TRUE(PumpUntil([&] { return work().left == 120; })) << "the window manager took the strut off";
        EXPECT_EQ(work(), (RECT{120, before.top, before.right, before.bottom}));
        const auto area = ReadItems(DefaultRootWindow(gPeer), Intern("_NET_WORKAREA"));
        ASSERT_GE(area.size(), 4u);
        EXPECT_EQ(area[0], 120u);
        EXPECT_TRUE(PumpUntil([&] { return bar.Count(callback) > 0; })) << "the bar hears that the work area changed";
        // Asked again now that the work area begins at 120. If the bar's own strut counted, left
        // would come back as 120 instead of 0.
        data.rc = RECT{0, 0, 120, 800};
        ASSERT_EQ(SHAppBarMessage(ABM_QUERYPOS, &data), 1u);
        EXPECT_EQ(data.rc.left, 0) << "its own strut does not push it inward";
        EXPECT_EQ(Geometry(xid), (RECT{0, 0, 120, 800})) << "the dock stays where it was put";
    }
    EXPECT_TRUE(Viewable(X11WindowOf(bar.Handle)));

    ASSERT_EQ(SHAppBarMessage(ABM_REMOVE, &data), 1u);
    PumpUntil([&] { return ReadItems(X11WindowOf(bar.Handle), Intern("_NET_WM_STRUT_PARTIAL")).empty(); });
    EXPECT_TRUE(ReadItems(X11WindowOf(bar.Handle), Intern("_NET_WM_STRUT_PARTIAL")).empty());
    if (Managed()) {
        EXPECT_TRUE(PumpUntil([&] { return work() == before; })) << "the strip given back";
    }
}

// The Motif hints ask for the frame and the operations the style has. The
// window manager answers in the allowed actions: openbox takes moving and
// resizing from them (and no maximizing without resizing), but keeps
// minimize and close on every framed window whatever a client asks.
TEST_P(X11WindowManagerTest, TheMotifHintsAskForTheFrameAndOperationsOfTheStyle)
{
    // Bits of the first item, telling which of the others count. The property has five: flags,
    // functions, decorations, input mode and status, the last two 0 here.
    constexpr uint32_t Functions = 1, Decorations = 2;
    // The value 1 is missing here and among the decorations: in Motif it means everything except
    // what is listed, while these hints name what is wanted.
    constexpr uint32_t FuncResize = 2, FuncMove = 4, FuncMinimize = 8, FuncMaximize = 16, FuncClose = 32;
    constexpr uint32_t Border = 2, ResizeHandle = 4, Title = 8, Menu = 16, MinimizeButton = 32, MaximizeButton = 64;
    struct TCase {
        const char* What;
        DWORD Style, ExStyle;
        uint32_t Functions, Decorations;
    };
    // The last two columns follow from the style: WS_CAPTION gives moving, border and title,
    // WS_SYSMENU closing and the menu, WS_THICKFRAME resizing and its handle. The minimize and
    // maximize boxes in WS_OVERLAPPEDWINDOW add a function and a button each.
    const TCase cases[] = {
        {"a dialog with a system menu", WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME, FuncMove | FuncClose,
         Border | Title | Menu},
        {"a sizeable tool window", WS_CAPTION | WS_THICKFRAME | WS_SYSMENU, WS_EX_TOOLWINDOW,
         FuncMove | FuncResize | FuncClose, Border | Title | ResizeHandle | Menu},
        {"a main window", WS_OVERLAPPEDWINDOW, 0, FuncMove | FuncResize | FuncMinimize | FuncMaximize | FuncClose,
         Border | Title | ResizeHandle | Menu | MinimizeButton | MaximizeButton},
        {"a captioned pop-up without a system menu", WS_POPUP | WS_CAPTION, 0, FuncMove, Border | Title},
    };
    const Atom hintsAtom = Intern("_MOTIF_WM_HINTS"), allowedAtom = Intern("_NET_WM_ALLOWED_ACTIONS");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TProbe window(c.Style | WS_VISIBLE, RECT{200, 150, 500, 350}, 0, RGB(0, 128, 255), c.ExStyle);
        const Window xid = Shown(window.Handle);
        ASSERT_TRUE(Viewable(xid));
        // For the dialog with a system menu this is 3, 36 (4 + 32), 26 (2 + 8 + 16), 0, 0.
        EXPECT_EQ(ReadItems(xid, hintsAtom),
                  (std::vector<uint32_t>{Functions | Decorations, c.Functions, c.Decorations, 0, 0}));
        if (!Managed())
            continue;
        auto allows = [&](const char* AAction) {
            const auto actions = ReadItems(xid, allowedAtom);
            return std::find(actions.begin(), actions.end(), uint32_t(Intern(AAction))) != actions.end();
        };
        // All four cases ask for moving, so this action shows that openbox has written its list.
        // Without the wait, the checks for missing actions could pass on a list not yet there.
        ASSERT_TRUE(PumpUntil([&] { return allows("_NET_WM_ACTION_MOVE"); })) << "the window manager answered";
        const bool resizes = c.Functions & FuncResize;
        EXPECT_EQ(allows("_NET_WM_ACTION_RESIZE"), resizes);
        // No maximizing without resizing; a maximize box asks for it.
        if (!resizes || (c.Functions & FuncMaximize)) {
            // The tool window does not come here: it can be resized but asks for no maximizing,
            // and what openbox allows it is left open.
            EXPECT_EQ(allows("_NET_WM_ACTION_MAXIMIZE_HORZ"), resizes);
        }
    }
}

// Both suites run the same tests. In a process that runs them together, the first test settles the
// kind of display and the other suite skips.
INSTANTIATE_TEST_SUITE_P(UnderOpenbox, X11WindowManagerTest, testing::Values(true));
INSTANTIATE_TEST_SUITE_P(WithoutWindowManager, X11WindowManagerTest, testing::Values(false));
