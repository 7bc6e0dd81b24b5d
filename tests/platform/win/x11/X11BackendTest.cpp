// The X11 back end against a real X server: the one ORVO_TEST_DISPLAY names
// (build.sh test starts an Xvfb for it). Without one every test skips.
//
// A second connection ("the peer") plays the other programs and the window
// manager's part: it reads back what the back end made, sends input and
// owns selections.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <tuple>

#include "platform/classes/Resources.h"
#include "platform/win/ClipboardFormats.h"
#include "platform/win/Windows.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/platform/win/WindowingTestSupport.h"
#include "tests/platform/win/x11/X11TestSupport.h"

#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>

namespace {
// Dispatches our messages (reading the display) until done() holds.
bool PumpUntil(const std::function<bool()>& done)
{
    // Guard caps the whole wait, so a condition that stays false ends in a false result and not in
    // a hung test run.
    const UInt64 end = GetTickCount64() + Guard;
    while (GetTickCount64() < end) {
        MSG msg;
        // The queue is drained before done() is asked, so messages posted while dispatching, such
        // as the WM_CHAR that TranslateMessage makes from a WM_KEYDOWN, are already recorded when
        // the condition looks.
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        if (done())
            return true;
        // Many conditions read the server's state through the peer connection, and a change there
        // need not put a message in our queue. The wait therefore ends after 10 ms at the latest
        // and done() is asked again.
        MsgWaitForMultipleObjects(0, nullptr, false, 10, QS_ALLINPUT);
    }
    // One last look after the deadline: the condition may have come true during the final wait.
    return done();
}

// Fixture that shares one peer connection, gPeer, among all its tests. The static helpers ask the
// server through that connection, so what they return is the server's view and not the back end's
// own bookkeeping.
class X11Test : public testing::Test {
protected:
    // googletest runs this once, before the first test of the suite. The back end's unit is
    // started only when the peer could connect; otherwise gPeer stays null and SetUp skips each
    // test.
    static void SetUpTestSuite()
    {
        if (OpenPeer())
            StartUnits({&X11Unit});
    }
    // A skip raised in SetUp keeps the test body from running, which is why the bodies use gPeer
    // without checking it.
    void SetUp() override
    {
        if (!gPeer)
            GTEST_SKIP() << "no X display: ORVO_TEST_DISPLAY names none that answers";
    }

    // Where the server has the window, in root coordinates.
    static RECT Geometry(Window w)
    {
        // A window the server cannot describe gives an empty RECT, which no expected geometry in
        // these tests equals, so polling simply goes on.
        Window root, child;
        int x, y;
        unsigned width, height, border, depth;
        if (!XGetGeometry(gPeer, w, &root, &x, &y, &width, &height, &border, &depth))
            return RECT{};
        // XGetGeometry gives x and y relative to the parent, and a window manager may have put the
        // window inside a frame of its own. Translating the window's 0, 0 to the root overwrites
        // both with root coordinates.
        XTranslateCoordinates(gPeer, w, root, 0, 0, &x, &y, &child);
        return RECT{x, y, LONG(x + width), LONG(y + height)};
    }

    // Shows a window and waits until the server shows it.
    static Window ShownWindow(HWND wnd)
    {
        // The X window is looked up again on each poll, as it may not exist at the first one. The
        // result of the wait is dropped: after a timeout the last id found is returned, so callers
        // assert Viewable themselves.
        Window xid = 0;
        PumpUntil([&] { return Viewable(xid = X11WindowOf(wnd)); });
        return xid;
    }
};
} // namespace

// The window is made 1 x 1 at 0, 0 and gets its real place, size and content from
// UpdateLayeredWindow alone, before it is shown. The geometry check thus proves that `at` and
// `size` reached the server: 40 + 3 = 43 and 50 + 1 = 51.
TEST_F(X11Test, ALayeredWindowShowsItsPremultipliedPixels)
{
    TProbe layered(WS_POPUP, RECT{0, 0, 1, 1}, 0, TProbe::NoFill, WS_EX_LAYERED | WS_EX_NOACTIVATE);
    // Premultiplied means that each colour channel is already scaled by alpha: full red 0xFF at
    // alpha 0x80 is stored as 0x80. The other two are opaque green and a fully transparent pixel.
    const std::initializer_list<uint32_t> drawn = {0x80800000u /* half-covered red */, 0xFF00FF00u, 0u};
    TPicture picture(drawn, 3);
    const POINT at{40, 50}, origin{0, 0};
    const SIZE size{3, 1};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ASSERT_TRUE(UpdateLayeredWindow(layered.Handle, 0, &at, &size, picture.DC, &origin, 0, &blend, ULW_ALPHA));
    ShowWindow(layered.Handle, SW_SHOWNA);
    const Window xid = ShownWindow(layered.Handle);
    ASSERT_TRUE(Viewable(xid));

    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(gPeer, xid, &a));
    EXPECT_EQ(a.depth, 32) << "an ARGB visual";
    EXPECT_TRUE(a.override_redirect) << "pop-ups are placed by us";
    EXPECT_EQ(Geometry(xid), (RECT{40, 50, 43, 51}));
    std::vector<uint32_t> pixels;
    // The condition stores each reading in `pixels`, so a failure after the timeout prints what
    // the server last showed.
    PumpUntil([&] { return (pixels = Pixels(xid, 0, 0, 3)) == std::vector<uint32_t>(drawn); });
    EXPECT_EQ(pixels, std::vector<uint32_t>(drawn)) << "the premultiplied pixels as drawn";
}

// Follows one window through both directions of change: first ours reaching the server (position,
// paint, SetWindowPos), then the server's reaching us (a resize by the peer), and last the title
// and the close protocol as properties.
TEST_F(X11Test, ANormalWindowAndTheServerAgreeOnItsGeometry)
{
    constexpr COLORREF Blue = RGB(0, 0, 255);
    TProbe window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{100, 120, 400, 320}, 0, Blue);
    const Window xid = ShownWindow(window.Handle);
    ASSERT_TRUE(Viewable(xid));
    EXPECT_EQ(Geometry(xid), (RECT{100, 120, 400, 320}));
    // COLORREF keeps red in the low byte, so RGB(0, 0, 255) is 0xFF0000, while the server's pixel
    // has blue in the low byte and reads 0x0000FF.
    PumpUntil([&] { return Pixels(xid, 5, 5, 1) == std::vector<uint32_t>{0x0000FF}; });
    EXPECT_EQ(Pixels(xid, 5, 5, 1), std::vector<uint32_t>{0x0000FF}) << "painted blue";

    // SetWindowPos takes a width and a height, while the expected RECT holds edges: 150 + 320 =
    // 470 and 160 + 240 = 400.
    SetWindowPos(window.Handle, 0, 150, 160, 320, 240, SWP_NOZORDER | SWP_NOACTIVATE);
    PumpUntil([&] { return Geometry(xid) == RECT{150, 160, 470, 400}; });
    EXPECT_EQ(Geometry(xid), (RECT{150, 160, 470, 400}));

    // Moved and sized from outside, as a window manager does.
    XMoveResizeWindow(gPeer, xid, 200, 210, 250, 150);
    // Xlib buffers requests, and the condition below asks only our own side, so nothing in it
    // would send the peer's resize. XSync sends it and waits until the server has processed it.
    XSync(gPeer, False);
    RECT r{};
    PumpUntil([&] { return GetWindowRect(window.Handle, &r) && r == RECT{200, 210, 450, 360}; });
    EXPECT_EQ(r, (RECT{200, 210, 450, 360}));

    // The ü and ß take two bytes each in UTF-8, so a title stored in another encoding would not
    // compare equal below.
    SetWindowText(window.Handle, u"Grüße");
    std::string title;
    PumpUntil([&] {
        XTextProperty p{};
        // Cleared on each poll, so that a property which cannot be read leaves an empty title and
        // not the one from an earlier round.
        title.clear();
        if (XGetTextProperty(gPeer, xid, &p, Intern("_NET_WM_NAME")) && p.value) {
            title.assign(reinterpret_cast<char*>(p.value), p.nitems);
            XFree(p.value);
        }
        return title == "Grüße";
    });
    EXPECT_EQ(title, "Grüße") << "UTF-8 title";
    Atom protocols[] = {Intern("WM_DELETE_WINDOW")};
    Atom* got = nullptr;
    int count = 0;
    ASSERT_TRUE(XGetWMProtocols(gPeer, xid, &got, &count));
    EXPECT_TRUE(count == 1 && got[0] == protocols[0]) << "asks to be told of close requests";
    // Xlib allocates the list of protocols, and the caller has to release it with XFree.
    XFree(got);
}

// The hint is checked in all three states: absent for two unrelated pop-ups, naming the owner once
// one is set, and absent again after the owner is taken away.
TEST_F(X11Test, ChangingAWindowsOwnerChangesItsTransientHint)
{
    TProbe owner(WS_POPUP | WS_VISIBLE, RECT{100, 100, 300, 300}, 0, RGB(0, 0, 255));
    TProbe bar(WS_POPUP | WS_VISIBLE, RECT{100, 320, 300, 340}, 0, RGB(255, 0, 0));
    const Window ownerXid = ShownWindow(owner.Handle), barXid = ShownWindow(bar.Handle);
    ASSERT_TRUE(ownerXid && barXid);
    // Returns 0 when the property does not exist, so a missing hint and a hint of no window
    // compare alike.
    auto transientFor = [&] {
        Window w = 0;
        return XGetTransientForHint(gPeer, barXid, &w) ? w : Window(0);
    };
    EXPECT_EQ(transientFor(), Window(0));
    // For a top-level window GWLP_HWNDPARENT sets the owner, not a parent: the bar stays a window
    // of its own on the root.
    SetWindowLongPtr(bar.Handle, GWLP_HWNDPARENT, LONG_PTR(owner.Handle));
    PumpUntil([&] { return transientFor() == ownerXid; });
    EXPECT_EQ(transientFor(), ownerXid);
    SetWindowLongPtr(bar.Handle, GWLP_HWNDPARENT, 0);
    PumpUntil([&] { return transientFor() == 0; });
    EXPECT_EQ(transientFor(), Window(0)) << "no owner, no hint";
}

TEST_F(X11Test, AKeySentToTheFocusedWindowArrivesAsKeyDownAndChar)
{
    TProbe window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{60, 60, 260, 160}, 0, RGB(255, 255, 255));
    const Window xid = ShownWindow(window.Handle);
    ASSERT_TRUE(Viewable(xid));
    // Focus arrives in two steps, at the server and then in our own state once the event is read.
    // Sending keys before both agree could find no focused window to deliver them to.
    PumpUntil([&] {
        Window focus;
        int revert;
        XGetInputFocus(gPeer, &focus, &revert);
        return focus == xid && GetFocus() == window.Handle;
    });
    ASSERT_EQ(GetFocus(), window.Handle);

    struct TCase {
        KeySym Sym;
        WPARAM Vk;
        WPARAM Char; // 0: types nothing
        bool Extended;
    };
    for (const TCase& c : {TCase{XK_a, 'A', 'a', false}, TCase{XK_Left, VK_LEFT, 0, true}}) {
        // Without this the WM_CHAR of the first case would still be on record in the second, where
        // Last(WM_CHAR) has to be null, and its WM_KEYUP would end the wait at once.
        window.Clear();
        for (int type : {KeyPress, KeyRelease}) {
            XEvent e{};
            e.xkey.type = type;
            e.xkey.display = gPeer;
            e.xkey.window = xid;
            e.xkey.root = DefaultRootWindow(gPeer);
            e.xkey.time = CurrentTime;
            // Key codes depend on the server's keyboard map, so the code is looked up from the
            // symbol and not written as a number.
            e.xkey.keycode = XKeysymToKeycode(gPeer, c.Sym);
            e.xkey.same_screen = True;
            XSendEvent(gPeer, xid, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e);
        }
        XSync(gPeer, False);
        // The release is sent last, so its WM_KEYUP shows that the press has been handled too.
        PumpUntil([&] { return window.Count(WM_KEYUP) > 0; });
        const TRecorded* down = window.Last(WM_KEYDOWN);
        ASSERT_NE(down, nullptr) << c.Sym;
        EXPECT_EQ(down->WParam, c.Vk);
        // Bit 24 of a key message's LParam is the extended-key flag. It tells the separate arrow
        // keys from those on the numeric pad, hence true for XK_Left and false for the letter.
        EXPECT_EQ(bool(down->LParam & (1 << 24)), c.Extended) << c.Sym;
        const TRecorded* typed = window.Last(WM_CHAR);
        if (c.Char)
            EXPECT_TRUE(typed && typed->WParam == c.Char) << c.Sym;
        else
            EXPECT_EQ(typed, nullptr) << c.Sym;
    }
}

namespace {
// Turns the raw bytes of a TARGETS answer into atom names. Xlib hands out 32-bit property items as
// C longs, so the step is sizeof(long): with 8-byte longs, 16 bytes give two names. An empty list
// gives none, and an incomplete item at the end is left out.
std::vector<std::string> AtomNames(const std::string& list)
{
    std::vector<std::string> names;
    for (size_t i = 0; i + sizeof(long) <= list.size(); i += sizeof(long)) {
        long atom;
        // Copied and not cast, because the bytes of a string need not be aligned for a long.
        std::memcpy(&atom, list.data() + i, sizeof atom);
        char* name = XGetAtomName(gPeer, Atom(atom));
        names.push_back(name ? name : "");
        XFree(name);
    }
    return names;
}
} // namespace

// Here our side owns the selection and the peer asks for it, first for the list of targets and
// then for the data. One text format is offered under several target names, and a format of our
// own appears as its name behind "application/x-".
TEST_F(X11Test, TheClipboardServesItsFormatsToOtherPrograms)
{
    IClipboardStore& clipboard = WindowBackend().Clipboard();
    const DWORD before = clipboard.SequenceNumber();
    const std::string big(700 * 1024, 'x'); // more than one request carries: INCR
    ASSERT_TRUE(clipboard.SetContent({{FormatUnicodeText, StringToUnicodeText(u"Grüße")},
                                      {u"OrvoSkin", TBytes(big.begin(), big.end())}}));
    EXPECT_GT(clipboard.SequenceNumber(), before);

    TPeerWindow peer;
    const Atom clip = Intern("CLIPBOARD");
    std::string data;
    ASSERT_TRUE(peer.Read(clip, Intern("TARGETS"), data));
    const std::vector<std::string> targets = AtomNames(data);
    for (const char* name : {"TARGETS", "UTF8_STRING", "text/plain;charset=utf-8", "application/x-OrvoSkin"})
        EXPECT_NE(std::find(targets.begin(), targets.end(), name), targets.end()) << name;

    ASSERT_TRUE(peer.Read(clip, Intern("UTF8_STRING"), data));
    EXPECT_EQ(data, "Grüße");
    ASSERT_TRUE(peer.Read(clip, Intern("application/x-OrvoSkin"), data));
    // Size first, then equality as a plain truth value, so a mismatch does not print 700 KiB of
    // text.
    EXPECT_EQ(data.size(), big.size());
    EXPECT_TRUE(data == big);
    EXPECT_FALSE(peer.Read(clip, Intern("image/png"), data)) << "not offered";
}

// The reverse direction: the peer owns CLIPBOARD, and the back end has to notice the new owner,
// map its targets to formats and fetch the data, the large one in pieces.
TEST_F(X11Test, TheClipboardReadsWhatAnotherProgramOffers)
{
    IClipboardStore& clipboard = WindowBackend().Clipboard();
    // Read before the peer takes the selection; the wait below needs a number from before the
    // change to compare with.
    const DWORD before = clipboard.SequenceNumber();
    const std::string big(600 * 1024, 'y');
    const Atom clip = Intern("CLIPBOARD"), targets = Intern("TARGETS"), utf8 = Intern("UTF8_STRING"),
               skin = Intern("application/x-OrvoSkin"), incr = Intern("INCR");
    TPeerWindow owner;
    XSetSelectionOwner(gPeer, clip, owner.Handle, CurrentTime);
    ASSERT_EQ(XGetSelectionOwner(gPeer, clip), owner.Handle);
    XSync(gPeer, False);

    // The other program answers on its own thread, as another process would.
    std::atomic<bool> stop{false};
    // GetData on the main thread waits for an answer, so the owner has to reply from another
    // thread. Until the join the main thread makes no direct use of gPeer.
    std::thread server([&] {
        // State of the one incremental transfer under way: which property on which window is being
        // filled, and how many bytes of `big` have gone out.
        struct TSending {
            Window To = 0;
            Atom Property = 0;
            size_t Sent = 0;
        } sending;
        XEvent e;
        while (NextPeerEvent(e, [&] { return !stop; })) {
            // In an INCR transfer the receiver deletes the property to say that it has taken the
            // last piece. Each deletion is the request for the next one.
            if (e.type == PropertyNotify && e.xproperty.window == sending.To && e.xproperty.atom == sending.Property &&
                e.xproperty.state == PropertyDelete) {
                // The 614,400 bytes go out as six pieces of 100,000 and one of 14,400. At the next
                // deletion n is 0, and the empty property written then is what tells the receiver
                // that the transfer is complete.
                const size_t n = std::min<size_t>(big.size() - sending.Sent, 100000);
                PutBytes(sending.To, sending.Property, skin, std::string_view(big).substr(sending.Sent, n));
                sending.Sent += n;
                XFlush(gPeer);
                continue;
            }
            if (e.type != SelectionRequest)
                continue;
            const XSelectionRequestEvent& r = e.xselectionrequest;
            bool given = true;
            if (r.target == targets) {
                PutLongs(r.requestor, r.property, XA_ATOM, {long(targets), long(utf8), long(skin)});
            } else if (r.target == utf8) {
                PutBytes(r.requestor, r.property, utf8, "Hello wörld");
            } else if (r.target == skin) {
                // Has to come before the answer is sent: the receiver may delete the property as
                // soon as it hears of it, and without this mask that first deletion would raise no
                // event and the transfer would stall.
                XSelectInput(gPeer, r.requestor, PropertyChangeMask);
                sending = TSending{r.requestor, r.property, 0};
                // The INCR property carries no data, only the size to expect; the pieces follow as
                // the receiver deletes it.
                PutLongs(r.requestor, r.property, incr, {long(big.size())});
            } else {
                // Unknown targets are answered as well, as not given, so the asking side learns of
                // the refusal and need not wait for a timeout.
                given = false;
            }
            AnswerSelection(r, given);
        }
    });

    std::vector<UnicodeString> formats;
    EXPECT_TRUE(PumpUntil([&] { return clipboard.SequenceNumber() > before; })) << "a new owner is a new content";
    formats = clipboard.Formats();
    // TARGETS itself is offered by the owner but is no content, so it must not show up as a
    // format. The other two arrive under our names, without the "application/x-" in front.
    EXPECT_EQ(formats, (std::vector<UnicodeString>{FormatUnicodeText, u"OrvoSkin"}));
    TBytes data;
    ASSERT_TRUE(clipboard.GetData(FormatUnicodeText, data));
    EXPECT_EQ(UnicodeTextToString(data), u"Hello wörld");
    ASSERT_TRUE(clipboard.GetData(u"OrvoSkin", data));
    EXPECT_EQ(data.size(), big.size());
    EXPECT_TRUE(std::equal(data.begin(), data.end(), big.begin(), big.end()));
    EXPECT_FALSE(clipboard.GetData(FormatPng, data)) << "not offered";
    stop = true;
    server.join();
}

namespace {
// Records what a drag over our windows told it; takes copies.
class TRecordingSink final : public IDropSink {
public:
    // Bit 1 is the copy effect, so the sink accepts a copy when the source allows one and
    // otherwise returns 0, a refusal.
    DWORD DragOver(HWND wnd, POINT screen, DWORD allowed, DWORD keys, IDragData& data) override
    {
        Over.push_back(screen);
        Wnd = wnd;
        return allowed & 1;
    }
    void DragLeave(HWND) override { ++Leaves; }
    // Everything is read out of `data` during the call and kept as copies, since the reference is
    // only lent for the drop.
    DWORD Drop(HWND wnd, POINT screen, DWORD allowed, DWORD keys, IDragData& data) override
    {
        Formats = data.Formats();
        TBytes bytes;
        if (data.GetData(FormatUnicodeText, bytes))
            Text = UnicodeTextToString(bytes);
        DropPoint = screen;
        return allowed & 1;
    }
    std::vector<POINT> Over;
    HWND Wnd = 0;
    int Leaves = 0;
    std::vector<UnicodeString> Formats;
    UnicodeString Text;
    POINT DropPoint{};
};
} // namespace

TEST_F(X11Test, AnotherProgramDropsTextOnAWindow)
{
    TProbe window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{300, 300, 500, 400}, 0, RGB(255, 255, 255));
    const Window xid = ShownWindow(window.Handle);
    ASSERT_TRUE(Viewable(xid));
    TRecordingSink sink;
    // The back end is handed a pointer to a local object, so it has to be taken back before the
    // test can return; that happens ahead of the first assertion that could leave early.
    WindowBackend().SetDropSink(&sink);

    TPeerWindow source;
    const Atom utf8 = Intern("UTF8_STRING"), selection = Intern("XdndSelection"), copy = Intern("XdndActionCopy"),
               status = Intern("XdndStatus"), finished = Intern("XdndFinished");
    auto send = [&](const char* type, long l1, long l2 = 0, long l3 = 0, long l4 = 0) {
        SendXdnd(xid, Intern(type), source.Handle, l1, l2, l3, l4);
    };
    // The dropped data travels as a selection: the target asks the owner of XdndSelection for it,
    // so the source has to own it before the drop.
    XSetSelectionOwner(gPeer, selection, source.Handle, CurrentTime);

    // The source's side, on its own thread: the messages, and the data when asked.
    std::vector<XClientMessageEvent> answers;
    RunPeerWhilePumping([&] {
        auto waitFor = [&](Atom type) { AwaitXdndAnswer(type, utf8, "dropped ✓", answers); };
        // A position packs the root x into the high 16 bits and y into the low ones: (350 << 16) |
        // 320 is the point 350, 320, inside the window at 300, 300.
        send("XdndPosition", 0, (350 << 16) | 320, CurrentTime, long(copy)); // before any Enter: ignored
        // The top byte holds the protocol version, 5. The lowest bit is clear, meaning that the
        // types are listed in the message itself, here just one.
        send("XdndEnter", 5L << 24, long(utf8));
        send("XdndPosition", 0, (350 << 16) | 320, CurrentTime, long(copy));
        // The source waits for the status before it drops, as the protocol demands: only the
        // answer tells it whether the target accepts.
        waitFor(status);
        send("XdndDrop", 0, CurrentTime);
        waitFor(finished);
    });
    WindowBackend().SetDropSink(nullptr);

    // One status and one finished. Had the position before the enter been answered as well, there
    // would be three.
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(Window(answers[0].data.l[0]), xid);
    EXPECT_EQ(answers[0].data.l[1] & 1, 1) << "accepted";
    EXPECT_EQ(Atom(answers[0].data.l[4]), copy);
    EXPECT_EQ(answers[1].data.l[1] & 1, 1) << "finished with success";
    // The performed action sits in l[2] of a finished message, but in l[4] of a status.
    EXPECT_EQ(Atom(answers[1].data.l[2]), copy);
    EXPECT_EQ(sink.Over, (std::vector<POINT>{POINT{350, 320}})) << "one position after the enter";
    EXPECT_EQ(sink.Wnd, window.Handle);
    EXPECT_EQ(sink.Formats, std::vector<UnicodeString>{FormatUnicodeText});
    EXPECT_EQ(sink.Text, u"dropped ✓");
    EXPECT_EQ(sink.DropPoint, (POINT{350, 320}));
}

// Plays the desktop by writing two root properties, reads the monitors once, and removes the
// properties before any check. A failed assertion thus leaves nothing on the root window for later
// tests.
TEST_F(X11Test, MonitorsComeFromRandRWithTheWorkAreaAndTheResourceDpi)
{
    const Window root = DefaultRootWindow(gPeer);
    const int width = DisplayWidth(gPeer, DefaultScreen(gPeer)), height = DisplayHeight(gPeer, DefaultScreen(gPeer));
    const Atom workArea = Intern("_NET_WORKAREA");
    // A panel at the bottom; a second desktop.
    PutLongs(root, workArea, XA_CARDINAL, {0, 0, width, height - 40, 0, 0, 1, 1});
    // One resource per line, name and value parted by a colon and a tab. Xft.dpi stands second, so
    // the reader has to search past another entry.
    PutBytes(root, XA_RESOURCE_MANAGER, XA_STRING, "Xft.antialias:\t1\nXft.dpi:\t120\n");
    XSync(gPeer, False);

    const std::vector<TMonitorDesc> monitors = WindowBackend().Monitors();
    XDeleteProperty(gPeer, root, workArea);
    XDeleteProperty(gPeer, root, XA_RESOURCE_MANAGER);
    XSync(gPeer, False);
    ASSERT_EQ(monitors.size(), 1u);
    EXPECT_EQ(monitors[0].Bounds, (RECT{0, 0, width, height}));
    EXPECT_EQ(monitors[0].WorkArea, (RECT{0, 0, width, height - 40})) << "the current desktop's (the first)";
    EXPECT_EQ(monitors[0].Dpi, 120u);
    EXPECT_TRUE(monitors[0].Primary);
    // A second query after the properties are gone: the dpi falls back to 96, so the earlier 120
    // must not be remembered.
    EXPECT_EQ(WindowBackend().Monitors()[0].Dpi, 96u) << "without Xft.dpi";
}

namespace {
// The source side of an outgoing drag: a single text format, with `data` left untouched and false
// returned for any other.
class TTextDragData final : public IDragData {
public:
    std::vector<UnicodeString> Formats() override { return {FormatUnicodeText}; }
    bool GetData(const UnicodeString& format, TBytes& data) override
    {
        if (format != FormatUnicodeText)
            return false;
        data = StringToUnicodeText(u"dragged ✓");
        return true;
    }
};
} // namespace

// The pointer's button is already up when the drag comes to the back end: it
// drops at once on the other program's window beneath.
TEST_F(X11Test, DraggingOutDropsOnTheAwareWindowOfAnotherProgram)
{
    const Window target = NewDropAwareWindow(650, 650, 100, PropertyChangeMask);
    XWarpPointer(gPeer, None, DefaultRootWindow(gPeer), 0, 0, 0, 0, 700, 700);
    const Atom enter = Intern("XdndEnter"), position = Intern("XdndPosition"), drop = Intern("XdndDrop"),
               status = Intern("XdndStatus"), finished = Intern("XdndFinished"), copy = Intern("XdndActionCopy"),
               utf8 = Intern("UTF8_STRING"), selection = Intern("XdndSelection"), property = Intern("PEER_DATA");
    // The peer and the back end use different connections, whose requests have no order between
    // them. XSync makes sure that the window and the pointer are in place before DragOut looks for
    // a target.
    XSync(gPeer, False);

    // The other program's side: accepts copies, reads the text when dropped.
    std::vector<Atom> offered;
    POINT at{};
    std::string text;
    // DragOut keeps the main thread busy until the drag is over, so the target has to answer from
    // a thread of its own. The order is enter, position, drop, then the SelectionNotify that
    // brings the text.
    std::thread peer([&] {
        Window source = 0;
        XEvent e;
        while (NextPeerEvent(e, WithinGuard())) {
            // Comes in reply to the XConvertSelection made at the drop. Only after the text has
            // been read is the source told that the drop is finished, since it may discard its
            // data from then on.
            if (e.type == SelectionNotify && e.xselection.property == property) {
                ReadProperty(target, property, true, text);
                SendXdnd(source, finished, target, 1, 0, 0, long(copy));
                return;
            }
            if (e.type != ClientMessage)
                continue;
            const XClientMessageEvent& c = e.xclient;
            if (c.message_type == enter) {
                source = Window(c.data.l[0]);
                // An enter message has room for three types in l[2] to l[4]; unused places are 0.
                for (int i = 2; i <= 4; ++i)
                    if (c.data.l[i])
                        offered.push_back(Atom(c.data.l[i]));
            } else if (c.message_type == position) {
                // Takes the packed root position apart again: x in the high 16 bits, y in the low
                // 16, both 700 here.
                at = POINT{LONG(c.data.l[2] >> 16), LONG(c.data.l[2] & 0xFFFF)};
                SendXdnd(source, status, target, 1, 0, 0, long(copy));
            } else if (c.message_type == drop) {
                // The conversion uses the time stamp sent with the drop, so that it refers to the
                // selection as it was owned at that moment.
                XConvertSelection(gPeer, selection, utf8, property, target, Time(c.data.l[2]));
                XFlush(gPeer);
            }
        }
    });
    TTextDragData data;
    // 1 | 2 allows copy and move. The target answers with the copy action, so the effect that
    // comes back is 1 alone.
    const DWORD effect = WindowBackend().DragOut(data, 1 | 2);
    peer.join();
    // Only after the join, because the peer's thread still sends messages in the name of this
    // window.
    XDestroyWindow(gPeer, target);
    XSync(gPeer, False);

    EXPECT_EQ(effect, 1u) << "copied";
    EXPECT_NE(std::find(offered.begin(), offered.end(), utf8), offered.end());
    EXPECT_EQ(at, (POINT{700, 700}));
    EXPECT_EQ(text, "dragged ✓");
}

TEST_F(X11Test, ButtonsWheelsAndCloseRequestsArriveAsTheirMessages)
{
    TProbe window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{500, 100, 700, 200}, 0, RGB(255, 255, 255));
    const Window xid = ShownWindow(window.Handle);
    ASSERT_TRUE(Viewable(xid));
    // Both coordinate pairs name the same point: the window's corner at 500, 100 plus 30, 40 gives
    // 530, 140 on the root. The checks below can therefore tell client from screen coordinates.
    auto sendButton = [&](int type, unsigned button) {
        XEvent e{};
        e.xbutton.type = type;
        e.xbutton.display = gPeer;
        e.xbutton.window = xid;
        e.xbutton.root = DefaultRootWindow(gPeer);
        e.xbutton.x = 30;
        e.xbutton.y = 40;
        e.xbutton.x_root = 530;
        e.xbutton.y_root = 140;
        e.xbutton.button = button;
        e.xbutton.same_screen = True;
        XSendEvent(gPeer, xid, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
    };
    // A Delta of 0 marks a real button, which has a release message to check; the wheel cases have
    // none.
    struct TCase {
        unsigned Button;
        UINT Msg;
        int Delta; // wheels
    };
    // X reports wheel steps as button presses: 4 is up, 5 is down and 7 is to the right. Xlib
    // defines names only up to Button5, hence the bare 7.
    for (const TCase& c : {TCase{Button1, WM_LBUTTONDOWN, 0}, TCase{Button3, WM_RBUTTONDOWN, 0},
                           TCase{Button4, WM_MOUSEWHEEL, 120}, TCase{Button5, WM_MOUSEWHEEL, -120},
                           TCase{7, WM_MOUSEHWHEEL, 120}}) {
        window.Clear();
        sendButton(ButtonPress, c.Button);
        sendButton(ButtonRelease, c.Button);
        XSync(gPeer, False);
        // For the left and right buttons the up message is the down message plus one, so c.Msg + 1
        // is the release. Wheels are done with their single message.
        PumpUntil([&] { return window.Count(c.Msg) > 0 && (c.Delta || window.Count(c.Msg + 1) > 0); });
        const TRecorded* got = window.Last(c.Msg);
        ASSERT_NE(got, nullptr) << c.Button;
        if (c.Delta) {
            // HIWORD is unsigned, so a step of -120 reads as 65416; the cast to 16 signed bits
            // restores it.
            EXPECT_EQ(int16_t(HIWORD(got->WParam)), c.Delta) << c.Button;
            EXPECT_EQ(got->LParam, MAKELPARAM(530, 140)) << "wheels: screen coordinates";
        } else {
            EXPECT_EQ(got->LParam, MAKELPARAM(30, 40)) << "client coordinates";
            EXPECT_EQ(window.Count(c.Msg + 1), 1) << "and the release";
        }
    }

    // What a window manager sends when the close box is clicked: a client message of type
    // WM_PROTOCOLS whose first item names the protocol, WM_DELETE_WINDOW.
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = xid;
    close.xclient.message_type = Intern("WM_PROTOCOLS");
    close.xclient.format = 32;
    close.xclient.data.l[0] = long(Intern("WM_DELETE_WINDOW"));
    close.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window, whatever events that client selected.
    XSendEvent(gPeer, xid, False, NoEventMask, &close);
    XSync(gPeer, False);
    EXPECT_TRUE(PumpUntil([&] { return window.Count(WM_CLOSE) > 0; })) << "the close box asks to close";
}

namespace {
// Rectangles of one shape of a window, with width and height turned into exclusive edges: x 10 and
// width 20 give right 30. An empty result means that the shape covers nothing.
std::vector<RECT> ShapeOf(Window w, int kind)
{
    std::vector<RECT> rects;
    int count = 0, ordering = 0;
    XRectangle* got = XShapeGetRectangles(gPeer, w, kind, &count, &ordering);
    for (int i = 0; i < count; ++i)
        rects.push_back(RECT{got[i].x, got[i].y, got[i].x + got[i].width, got[i].y + got[i].height});
    if (got)
        XFree(got);
    return rects;
}
} // namespace

TEST_F(X11Test, RegionsColourKeysAndPassThroughShapeTheWindow)
{
    TProbe shaped(WS_POPUP | WS_VISIBLE, RECT{10, 400, 110, 440}, 0, RGB(0, 0, 255), WS_EX_NOACTIVATE);
    // SetWindowRgn takes over the region, so it is not deleted here.
    SetWindowRgn(shaped.Handle, CreateRectRgn(0, 0, 50, 20), true);
    constexpr COLORREF Key = RGB(255, 0, 255);
    // Created hidden, so that the paint handler and the key colour are both set before the window
    // is first shown.
    TProbe keyed(WS_POPUP, RECT{200, 400, 240, 410}, 0, TProbe::NoFill,
                 WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_NOACTIVATE);
    // TProbe asks its handler first; returning true ends the message there, so DefWindowProc does
    // not see a WM_PAINT already answered by BeginPaint and EndPaint.
    keyed.Handler = [&](TMessage& m) {
        if (m.Msg != WM_PAINT)
            return false;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(keyed.Handle, &ps);
        // Key colour from 0 to 10 and from 30 to 40, blue between them. With the key cut out only
        // 10 to 30 remains, the single rectangle expected below.
        for (auto [left, right, color] : {std::tuple{0, 10, Key}, std::tuple{10, 30, RGB(0, 0, 255)},
                                          std::tuple{30, 40, Key}}) {
            const RECT r{left, 0, right, 10};
            HBRUSH brush = CreateSolidBrush(color);
            FillRect(dc, &r, brush);
            DeleteObject(brush);
        }
        EndPaint(keyed.Handle, &ps);
        return true;
    };
    // The alpha of 0 has no effect, because LWA_ALPHA is not among the flags.
    SetLayeredWindowAttributes(keyed.Handle, Key, 0, LWA_COLORKEY);
    ShowWindow(keyed.Handle, SW_SHOWNA);
    const Window shapedXid = ShownWindow(shaped.Handle), keyedXid = ShownWindow(keyed.Handle);
    ASSERT_TRUE(Viewable(shapedXid) && Viewable(keyedXid));

    const std::vector<RECT> region{RECT{0, 0, 50, 20}};
    PumpUntil([&] { return ShapeOf(shapedXid, ShapeBounding) == region; });
    EXPECT_EQ(ShapeOf(shapedXid, ShapeBounding), region);
    const std::vector<RECT> unkeyed{RECT{10, 0, 30, 10}};
    PumpUntil([&] { return ShapeOf(keyedXid, ShapeBounding) == unkeyed; });
    EXPECT_EQ(ShapeOf(keyedXid, ShapeBounding), unkeyed) << "the key colour does not show";
    // The input shape is separate from the visible one. WS_EX_TRANSPARENT empties it, while the
    // window without that style keeps a shape that takes the mouse.
    EXPECT_TRUE(ShapeOf(keyedXid, ShapeInput).empty()) << "the mouse passes through";
    EXPECT_FALSE(ShapeOf(shapedXid, ShapeInput).empty());
}

TEST_F(X11Test, ACaptureTakenAsAPopupShowsGrabsThePointerOnceTheServerMapsIt)
{
    // Menus show themselves and capture the mouse in one go, before the
    // server has mapped the window: the grab must follow the mapping.
    TProbe popup(WS_POPUP, RECT{300, 300, 400, 360}, 0, RGB(255, 255, 255), WS_EX_TOPMOST | WS_EX_NOACTIVATE);
    ShowWindow(popup.Handle, SW_SHOWNOACTIVATE);
    SetCapture(popup.Handle);
    ASSERT_TRUE(Viewable(ShownWindow(popup.Handle)));
    XSync(gPeer, False);
    const Window root = DefaultRootWindow(gPeer);
    // The server has no request that tells who holds the pointer, so the peer tries to grab it:
    // AlreadyGrabbed means that another client has it. A grab that succeeds is given up at once,
    // or the probe itself would keep our capture out.
    auto peerGrab = [&] {
        int result = XGrabPointer(gPeer, root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None,
                                  CurrentTime);
        if (result == GrabSuccess)
            XUngrabPointer(gPeer, CurrentTime);
        XSync(gPeer, False);
        return result;
    };
    EXPECT_TRUE(PumpUntil([&] { return peerGrab() == AlreadyGrabbed; })) << "our capture holds the pointer";
    ReleaseCapture();
    EXPECT_TRUE(PumpUntil([&] { return peerGrab() == GrabSuccess; })) << "and lets it go";
}

TEST_F(X11Test, ACursorResourceShowsItsPictureAsTheServersCursor)
{
    int event, error;
    ASSERT_TRUE(XFixesQueryExtension(gPeer, &event, &error));
    int major = 4, minor = 0;
    // A client has to announce its XFixes version before it uses the extension's other requests,
    // such as reading the cursor image.
    XFixesQueryVersion(gPeer, &major, &minor);
    const HCURSOR remove = LoadCursor(HInstance, u"CR_REMOVE");
    ASSERT_NE(remove, 0u);
    TProbe target(WS_POPUP, RECT{500, 400, 600, 480}, 0, RGB(255, 255, 255), WS_EX_NOACTIVATE);
    // Chooses the cursor when the window is asked for one; the result of 1 says that the question
    // is settled, so no default replaces it.
    target.Handler = [&](TMessage& m) {
        if (m.Msg != WM_SETCURSOR)
            return false;
        SetCursor(remove);
        m.Result = 1;
        return true;
    };
    ShowWindow(target.Handle, SW_SHOWNOACTIVATE);
    ASSERT_TRUE(Viewable(ShownWindow(target.Handle)));
    // The point 550, 440 lies inside the window; moving the pointer there is what makes the window
    // get WM_SETCURSOR.
    XWarpPointer(gPeer, None, DefaultRootWindow(gPeer), 0, 0, 0, 0, 550, 440);
    XSync(gPeer, False);

    // Rows top-down of premultiplied 0xAARRGGBB, as the file draws them.
    const auto shown = [&](int x, int y) -> unsigned long {
        XFixesCursorImage* image = XFixesGetCursorImage(gPeer);
        if (!image)
            return 1;
        unsigned long pixel = 1;
        if (image->width == 32 && image->height == 32 && image->xhot == 0 && image->yhot == 0)
            pixel = image->pixels[y * 32 + x] & 0xFFFFFFFFu;
        XFree(image);
        return pixel;
    };
    // Only the first pixel needs a wait; once it matches, the new cursor is in place and the
    // others can be read directly.
    EXPECT_TRUE(PumpUntil([&] { return shown(0, 0) == 0xFFFFFFFFu; })) << "the arrow's tip, hotspot at 0, 0";
    EXPECT_EQ(shown(16, 16), 0xFFDC1E1Eu) << "the red cross";
    EXPECT_EQ(shown(31, 0), 0u) << "transparent";
    EXPECT_EQ(shown(1, 3), 0xFF000000u) << "the arrow's black";
    // The chosen cursor outlives this window, so the arrow is put back for whatever runs next.
    SetCursor(LoadCursor(0, IDC_ARROW));
}
