/*
 * Runs the window layer on an X display, turning the server's events into TBackendEvents and the
 * layer's wishes into X requests. The connection, a wake eventfd and a state timer hang on one
 * epoll descriptor; when it reports, Read drains Xlib's queue through Dispatch, which passes each
 * event to the drag, selection and tray handlers, to the window concerned or to Post. TGuard holds
 * the lock around use of the display, and its last release flushes the requests and wakes the loop
 * for events left in the queue. Drag messages wait in FDeferred until Read has let go of the lock.
 */
#include "platform/win/x11/X11Backend.h"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/classes/Threads.h"
#include "platform/gfx/PixRegion.h"
#include "platform/os/SystemInfo.h"
#include "platform/rtl/Exceptions.h"
#include "platform/win/Cursors.h"
#include "platform/win/Input.h"
#include "platform/win/Timers.h"
#include "platform/win/x11/X11Internal.h"
#include "platform/win/x11/X11Keys.h"
#include "platform/win/x11/X11Touch.h"

#include <X11/XKBlib.h>
#include <X11/Xcursor/Xcursor.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/Xrender.h>
#include <X11/extensions/shape.h>

namespace {
// Errors of requests on windows that went away meanwhile (other programs'
// windows, a focus on a window being unmapped) are expected; Xlib's own
// handler would end the program.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// The order must be that of the fields of TX11Atoms: the constructor lets XInternAtoms write the
// atoms straight into that struct as if it were an array.
constexpr const char* AtomNames[] = {
    "WM_PROTOCOLS", "WM_DELETE_WINDOW", "UTF8_STRING", "_NET_WM_NAME", "_NET_WM_PID", "_NET_WM_STATE",
    "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_ABOVE",
    "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_WINDOW_TYPE_DIALOG", "_NET_WM_WINDOW_TYPE_UTILITY", "_NET_WM_WINDOW_TYPE_POPUP_MENU",
    "_NET_WM_WINDOW_OPACITY", "_NET_ACTIVE_WINDOW", "_NET_WORKAREA", "_NET_CURRENT_DESKTOP",
    "_NET_SUPPORTING_WM_CHECK", "CLIPBOARD", "TARGETS", "TIMESTAMP", "INCR",
    "ORVO_TRANSFER", "ORVO_TIME", "XdndAware", "XdndProxy", "XdndEnter", "XdndPosition", "XdndStatus", "XdndLeave",
    "XdndDrop", "XdndFinished", "XdndSelection", "XdndTypeList", "XdndActionCopy", "XdndActionMove",
    "XdndActionLink", "XdndActionAsk", "_NET_WM_ICON", "_NET_SYSTEM_TRAY_OPCODE", "_XEMBED_INFO", "MANAGER",
    "WM_STATE", "_NET_WM_STRUT", "_NET_WM_STRUT_PARTIAL", "_NET_WM_WINDOW_TYPE_DOCK", "_NET_CLIENT_LIST",
    "_MOTIF_WM_HINTS",
};
// Compares sizes, so a name without a field (or the reverse) stops the build. Two names in the
// wrong order pass it.
static_assert(sizeof(TX11Atoms) == std::size(AtomNames) * sizeof(Atom));

// Xcursor theme names (the current name, then the older one) and the font
// cursor when the theme has neither.
struct TCursorNames {
    TCursorShape Shape;
    const char* Name;
    const char* OldName;
    unsigned Font;
};
// The arrow has to stay first: CursorFor starts from entry 0 and keeps it for a shape that the
// table does not list.
constexpr TCursorNames CursorNames[] = {
    {IDC_ARROW, "default", "left_ptr", XC_left_ptr},
    {IDC_IBEAM, "text", "xterm", XC_xterm},
    {IDC_WAIT, "wait", "watch", XC_watch},
    {IDC_CROSS, "crosshair", "cross", XC_crosshair},
    {IDC_UPARROW, "up-arrow", "center_ptr", XC_center_ptr},
    {IDC_SIZENWSE, "nwse-resize", "bottom_right_corner", XC_bottom_right_corner},
    {IDC_SIZENESW, "nesw-resize", "bottom_left_corner", XC_bottom_left_corner},
    {IDC_SIZEWE, "ew-resize", "sb_h_double_arrow", XC_sb_h_double_arrow},
    {IDC_SIZENS, "ns-resize", "sb_v_double_arrow", XC_sb_v_double_arrow},
    {IDC_SIZEALL, "move", "fleur", XC_fleur},
    {IDC_NO, "not-allowed", "crossed_circle", XC_X_cursor},
    {IDC_HAND, "pointer", "hand2", XC_hand2},
    {IDC_APPSTARTING, "progress", "left_ptr_watch", XC_watch},
    {IDC_HELP, "help", "question_arrow", XC_question_arrow},
};

// Xft.dpi from the resource database text; 0 when absent or unusable.
UINT ParseXftDpi(std::string_view text)
{
    // A match counts at the start of a line, so the same words inside a longer resource name are
    // passed over and the search goes on behind them. The first line that matches decides, even
    // when its value turns out unusable.
    constexpr std::string_view key = "Xft.dpi:";
    size_t at = 0;
    while ((at = text.find(key, at)) != std::string_view::npos) {
        if (at == 0 || text[at - 1] == '\n') {
            size_t i = at + key.size();
            while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
                ++i;
            // At most five digits are read, so the value cannot overflow however long the number
            // is.
            unsigned value = 0, digits = 0;
            while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 5)
                value = value * 10 + unsigned(text[i++] - '0'), ++digits;
            // The first decimal rounds: "95.5" gives 96, "119.4" gives 119.
            if (i < text.size() && text[i] == '.' && i + 1 < text.size() && text[i + 1] >= '5' && text[i + 1] <= '9')
                ++value;
            // Values outside half to ten times 96 count as unusable. The 0 makes Dpi fall back to
            // 96.
            return value >= 48 && value <= 960 ? value : 0;
        }
        at += key.size();
    }
    return 0;
}

// The first TrueColor visual of the depth whose masks are those of 0xRRGGBB pixels, or nullptr.
// With alpha, XRender must also know an alpha channel for it, since depth 32 alone does not say
// that the top byte means anything. The caller holds the display lock. The visual belongs to the
// display, so it outlives the list freed here.
Visual* FindVisual(Display* dpy, int screen, int depth, bool alpha)
{
    XVisualInfo want{};
    want.screen = screen;
    want.depth = depth;
    want.c_class = TrueColor;
    int n = 0;
    XVisualInfo* infos = XGetVisualInfo(dpy, VisualScreenMask | VisualDepthMask | VisualClassMask, &want, &n);
    Visual* found = nullptr;
    for (int i = 0; i < n && !found; ++i) {
        if (infos[i].red_mask != 0xFF0000 || infos[i].green_mask != 0xFF00 || infos[i].blue_mask != 0xFF)
            continue;
        if (alpha) {
            XRenderPictFormat* format = XRenderFindVisualFormat(dpy, infos[i].visual);
            if (!format || format->type != PictTypeDirect || !format->direct.alphaMask)
                continue;
        }
        found = infos[i].visual;
    }
    if (infos)
        XFree(infos);
    return found;
}

std::unique_ptr<IWindowBackend> MakeX11Backend()
{
    // The handler counts for the whole process, not for this connection alone. It is set first so
    // that the constructor's own requests are covered.
    XSetErrorHandler(IgnoreXError);
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy)
        throw EInvalidOperation(u"Cannot open the X display \"" + GetEnvironmentVariable(u"DISPLAY") + u"\"");
    std::unique_ptr<TX11Backend> backend;
    try {
        // Once built, the back end owns the connection and its destructor closes it. When the
        // constructor throws, that destructor does not run, so the connection is closed below.
        backend = std::make_unique<TX11Backend>(dpy);
    } catch (...) {
        XCloseDisplay(dpy);
        throw;
    }
    SetMessageSource(backend.get());
    return backend;
}
} // namespace

// Registering stores the factory under its name; the display is opened when the factory is called.
const TUnit X11Unit{"X11", [] { RegisterWindowBackend(u"x11", MakeX11Backend); }, nullptr};

// Answers 0 for an index past the end or a property that is not of 32-bit items, so callers can
// read without checking first. Items lie in Data as longs: with 8-byte longs, 16 bytes hold items
// 0 and 1, and Long(2) would need 24 bytes and gives 0. The copy is by memcpy because character
// data promises no alignment for a long.
long TX11Property::Long(size_t i) const
{
    long v = 0;
    if (Format == 32 && (i + 1) * sizeof(long) <= Data.size())
        std::memcpy(&v, Data.data() + i * sizeof(long), sizeof v);
    return v;
}

// The depth is changed with the lock held, so it needs no protection of its own. It tells the
// outermost guard from those nested inside it.
TX11Backend::TGuard::TGuard(TX11Backend& b) : B(b)
{
    B.FLock.lock();
    ++B.FDepth;
}

// The requests made under the guard may still sit in Xlib's output buffer. The outermost guard
// sends them, so nested calls cost no extra writes.
TX11Backend::TGuard::~TGuard()
{
    if (--B.FDepth == 0) {
        XFlush(B.Dpy);
        // A call that waits for a reply can read events off the socket into Xlib's queue, where
        // epoll no longer sees them. Without this wake they would lie there until the server
        // happens to send more.
        if (XQLength(B.Dpy) > 0 || !B.FDeferred.empty())
            B.Wake();
    }
    B.FLock.unlock();
}

TX11Backend::TX11Backend(Display* display)
    : Dpy(display), Screen(DefaultScreen(display)), Root(RootWindow(display, DefaultScreen(display)))
{
    TGuard guard(*this);
    // One round trip for all names. False creates the atoms that the server does not know yet, so
    // none comes back as None for being new.
    XInternAtoms(Dpy, const_cast<char**>(AtomNames), int(std::size(AtomNames)), False, reinterpret_cast<Atom*>(&A));
    OpaqueVisual = DefaultVisual(Dpy, Screen);
    OpaqueDepth = DefaultDepth(Dpy, Screen);
    OpaqueColormap = DefaultColormap(Dpy, Screen);
    // The default visual serves when it has 24 bits with red on top and blue at the bottom.
    // Otherwise another visual of that layout is looked for, and without one the back end cannot
    // be made.
    if (OpaqueDepth != 24 || OpaqueVisual->red_mask != 0xFF0000 || OpaqueVisual->blue_mask != 0xFF) {
        OpaqueVisual = FindVisual(Dpy, Screen, 24, false);
        if (!OpaqueVisual)
            throw EInvalidOperation(u"The X display has no 24-bit true colour visual");
        OpaqueDepth = 24;
        // A window whose visual differs from its parent's needs a colormap made for that visual,
        // or the server refuses to create it. The same holds for the ARGB visual below.
        OpaqueColormap = XCreateColormap(Dpy, Root, OpaqueVisual, AllocNone);
    }
    int base = 0, error = 0;
    if (XRenderQueryExtension(Dpy, &base, &error))
        ArgbVisual = FindVisual(Dpy, Screen, 32, true);
    if (ArgbVisual)
        ArgbColormap = XCreateColormap(Dpy, Root, ArgbVisual, AllocNone);
    HasShape = XShapeQueryExtension(Dpy, &base, &error);
    // XIQueryVersion takes the version wanted and writes back the one the server speaks. Touch
    // events exist from 2.2 on: an answer of 2.1 does not set HasTouch, and Generic then drops the
    // events.
    int xiMajor = 2, xiMinor = 2;
    if (XQueryExtension(Dpy, "XInputExtension", &XiOpcode, &base, &error) &&
        XIQueryVersion(Dpy, &xiMajor, &xiMinor) == Success && (xiMajor > 2 || (xiMajor == 2 && xiMinor >= 2)))
        HasTouch = true;
    // FRandrEvent is the extension's first event number, to which Dispatch adds the kind. The -1
    // marks the extension as absent, which Monitors and Dispatch test with >= 0.
    if (XRRQueryExtension(Dpy, &FRandrEvent, &error))
        XRRSelectInput(Dpy, Root, RRScreenChangeNotifyMask);
    else
        FRandrEvent = -1;
    // A compositing manager owns a selection named after its screen, "_NET_WM_CM_S0" for screen 0.
    // The three masks below cover an owner that changes, one whose window is destroyed and one
    // whose connection ends, so a manager that crashes is noticed too.
    FCompositorSelection = XInternAtom(Dpy, ("_NET_WM_CM_S" + std::to_string(Screen)).c_str(), False);
    if (XFixesQueryExtension(Dpy, &FFixesEvent, &error))
        for (Atom selection : {A.CLIPBOARD, FCompositorSelection})
            XFixesSelectSelectionInput(Dpy, Root, selection,
                                       XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                           XFixesSelectionClientCloseNotifyMask);
    else
        FFixesEvent = -1;
    Bool detectable = False;
    // Without this a held key arrives as release and press pairs that look like repeated typing.
    // With it the repeats are presses and the one release is the real one.
    XkbSetDetectableAutoRepeat(Dpy, True, &detectable);

    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.event_mask = PropertyChangeMask;
    // A window outside the screen that this constructor does not map. Its property changes are
    // reported, which ServerTime relies on, and override_redirect keeps a window manager from
    // handling it.
    Util = XCreateWindow(Dpy, Root, -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent,
                         CWOverrideRedirect | CWEventMask, &attributes);
    // StructureNotify: a tray's arrival comes as MANAGER to the root window.
    XSelectInput(Dpy, Root, PropertyChangeMask | StructureNotifyMask);
    TraySelection = XInternAtom(Dpy, ("_NET_SYSTEM_TRAY_S" + std::to_string(Screen)).c_str(), False);
    // Read after property changes of the root were selected: a window manager that starts in
    // between still causes a PropertyNotify, on which Dispatch checks again.
    CheckWindowManager();

    // The empty string takes the input method that the user's environment names. When it cannot be
    // opened, "@im=none" asks for Xlib's built-in one. Should that fail as well, Im stays null,
    // FocusInput does nothing and Key reads plain Latin-1 text.
    XSetLocaleModifiers("");
    Im = XOpenIM(Dpy, nullptr, nullptr, nullptr);
    if (!Im) {
        XSetLocaleModifiers("@im=none");
        Im = XOpenIM(Dpy, nullptr, nullptr, nullptr);
    }

    // The eventfd and the timer do not block, because Read reads both each time, whether or not
    // they have anything to tell.
    FWakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    FStateTimer = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    FEpoll = epoll_create1(EPOLL_CLOEXEC);
    if (FWakeFd < 0 || FStateTimer < 0 || FEpoll < 0)
        RaiseLastOSError(errno, u"Watching the X display");
    // The watch is level-triggered: a descriptor goes on reporting until its data has been read,
    // so a pump that comes late loses nothing.
    for (int fd : {ConnectionNumber(Dpy), FWakeFd, FStateTimer}) {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.fd = fd;
        epoll_ctl(FEpoll, EPOLL_CTL_ADD, fd, &ev);
    }
    FClipboard = MakeClipboardStore();
}

TX11Backend::~TX11Backend()
{
    {
        // The inner block ends the guard before the descriptors and the display are closed, since
        // its release flushes the display and may write to FWakeFd. Inside it the input context
        // goes before the input method that it belongs to.
        TGuard guard(*this);
        FClipboard.reset();
        if (FIc)
            XDestroyIC(FIc);
        if (Im)
            XCloseIM(Im);
        for (auto& [shape, cursor] : FCursors)
            XFreeCursor(Dpy, cursor);
        XDestroyWindow(Dpy, Util);
    }
    close(FEpoll);
    close(FWakeFd);
    close(FStateTimer);
    XCloseDisplay(Dpy);
}

// A window manager announces itself by a root property that holds one window. Dispatch calls this
// again when the property changes. The result decides whether Monitors works out WorkAreaForBars.
void TX11Backend::CheckWindowManager()
{
    const TX11Property check = GetProperty(Root, A._NET_SUPPORTING_WM_CHECK, 16);
    WindowManager = check.Type == XA_WINDOW && check.Count() == 1 && check.Long(0) != 0;
}

std::unique_ptr<INativeWindow> TX11Backend::CreateNativeWindow(const TNativeWindowInfo& info)
{
    TGuard guard(*this);
    return std::make_unique<TX11Window>(*this, info);
}

// Gives nullptr for other programs' windows and for ids no longer registered, so Dispatch can ask
// for whatever window an event names. The caller holds the lock.
TX11Window* TX11Backend::WindowOfXid(Window w)
{
    auto it = Windows.find(w);
    return it == Windows.end() ? nullptr : it->second;
}

// Finds the window whose earlier X window this was. The focus code asks it so that a rebuild does
// not look like the program losing the focus.
TX11Window* TX11Backend::RetiredOwner(Window w)
{
    auto it = Retired.find(w);
    return it == Retired.end() ? nullptr : it->second;
}

void TX11Backend::Restack(std::span<INativeWindow* const> topFirst)
{
    TGuard guard(*this);
    std::vector<Window> stack;
    // Windows without an X window at the moment are left out of the order.
    for (INativeWindow* w : topFirst)
        if (Window xid = static_cast<TX11Window*>(w)->Xid())
            stack.push_back(xid);
    // The order last sent is kept, so a repeated call costs no requests. WindowGone takes
    // destroyed windows out of FStack, which keeps the comparison true.
    if (stack == FStack)
        return;
    FStack = stack;
    XRestackWindows(Dpy, stack.data(), int(stack.size()));
}

UINT TX11Backend::Dpi()
{
    // Read afresh: the resource database changes with the desktop's settings.
    const TX11Property resources = GetProperty(Root, XA_RESOURCE_MANAGER, 1 << 20);
    // GetProperty gives an empty result for a text above its limit of 1 MiB, so that case ends at
    // 96 like a missing resource.
    const UINT dpi = resources.Format == 8 ? ParseXftDpi(resources.Data) : 0;
    return dpi ? dpi : 96;
}

// Bounds come from RandR, or from the whole screen when it reports nothing. The work area is the
// window manager's rectangle for the current desktop, cut to each monitor. The result has at least
// one monitor and at least one primary.
std::vector<TMonitorDesc> TX11Backend::Monitors()
{
    TGuard guard(*this);
    const UINT dpi = Dpi();
    RECT work{};
    bool haveWork = false;
    const TX11Property area = GetProperty(Root, A._NET_WORKAREA, 4096);
    if (area.Format == 32 && area.Count() >= 4) {
        const TX11Property desktop = GetProperty(Root, A._NET_CURRENT_DESKTOP, 16);
        // The property has four items (x, y, width, height) for each desktop. Desktop 1 uses items
        // 4 to 7 and needs a count of 8; when the list is too short, the first desktop's entry is
        // taken.
        size_t index = desktop.Count() == 1 ? size_t(desktop.Long(0)) : 0;
        if ((index + 1) * 4 > area.Count())
            index = 0;
        const long x = area.Long(index * 4), y = area.Long(index * 4 + 1);
        // Width and height become far edges: 0, 27, 1920, 1053 gives the rectangle 0, 27, 1920,
        // 1080.
        work = RECT{LONG(x), LONG(y), LONG(x + area.Long(index * 4 + 2)), LONG(y + area.Long(index * 4 + 3))};
        haveWork = true;
    }
    std::vector<TMonitorDesc> monitors;
    int count = 0;
    XRRMonitorInfo* infos = FRandrEvent >= 0 ? XRRGetMonitors(Dpy, Root, True, &count) : nullptr;
    for (int i = 0; i < count; ++i) {
        const XRRMonitorInfo& m = infos[i];
        if (m.width <= 0 || m.height <= 0)
            continue;
        TMonitorDesc d;
        std::string name = m.name ? AtomName(m.name) : std::string();
        if (name.empty())
            name = "MONITOR-" + std::to_string(i + 1);
        d.Name = Utf8ToString(name);
        d.Bounds = RECT{m.x, m.y, m.x + m.width, m.y + m.height};
        d.Primary = m.primary;
        monitors.push_back(d);
        // emplace leaves a known name alone, so a monitor that is unplugged and comes back gets
        // its former Id. The counter moves on by the bool, that is by 1 for a new name and by 0
        // otherwise.
        auto [it, added] = FMonitorIds.emplace(name, FNextMonitorId);
        FNextMonitorId += added;
        monitors.back().Id = it->second;
    }
    if (infos)
        XRRFreeMonitors(infos);
    if (monitors.empty()) {
        TMonitorDesc d;
        d.Name = u"SCREEN";
        d.Bounds = RECT{0, 0, DisplayWidth(Dpy, Screen), DisplayHeight(Dpy, Screen)};
        auto [it, added] = FMonitorIds.emplace("SCREEN", FNextMonitorId);
        FNextMonitorId += added;
        d.Id = it->second;
        monitors.push_back(d);
    }
    // The list cannot be empty here, because the fallback above has filled it, so front() is
    // valid.
    if (std::none_of(monitors.begin(), monitors.end(), [](const TMonitorDesc& m) { return m.Primary; }))
        monitors.front().Primary = true;
    for (TMonitorDesc& m : monitors) {
        m.Dpi = dpi;
        m.WorkArea = m.Bounds;
        if (haveWork) {
            // One rectangle spans all monitors. With two of 1920 x 1080 side by side and a work
            // area of 3840 x 1040, each gets a bottom of 1040. A monitor that lies wholly outside
            // the rectangle keeps its full bounds.
            const RECT inside = detail::IntersectRects(m.Bounds, work);
            if (!detail::RectIsEmpty(inside))
                m.WorkArea = inside;
        }
    }
    if (WindowManager)
        TakeForeignStruts(monitors);
    return monitors;
}

// WorkAreaForBars: each monitor less the struts of other programs' windows
// (the window manager's work area counts ours too). Display lock held.
void TX11Backend::TakeForeignStruts(std::vector<TMonitorDesc>& monitors)
{
    const long width = DisplayWidth(Dpy, Screen), height = DisplayHeight(Dpy, Screen);
    // Starts from the full bounds, not from WorkArea, which has the strips of this program's
    // windows taken off already.
    for (TMonitorDesc& m : monitors)
        m.WorkAreaForBars = m.Bounds;
    const TX11Property clients = GetProperty(Root, A._NET_CLIENT_LIST, 1 << 18);
    for (size_t i = 0; clients.Format == 32 && i < clients.Count(); ++i) {
        const Window client = Window(clients.Long(i));
        // Own windows are skipped, or a bar would make room for its own strip.
        if (Windows.count(client))
            continue;
        // Items 0 to 3 are the widths at the left, right, top and bottom edge. Items 4 to 11 are
        // the first and last pixel of each strip along its edge, in the same order.
        TX11Property strut = GetProperty(client, A._NET_WM_STRUT_PARTIAL, 12 * sizeof(long));
        std::vector<long> s(12, 0);
        if (strut.Format == 32 && strut.Count() >= 12) {
            for (size_t k = 0; k < 12; ++k)
                s[k] = strut.Long(k);
        } else {
            // The older property has the four widths alone. The first pixels stay 0 and the last
            // ones are set to the end of the screen.
            strut = GetProperty(client, A._NET_WM_STRUT, 4 * sizeof(long));
            if (strut.Format != 32 || strut.Count() < 4)
                continue;
            for (size_t k = 0; k < 4; ++k)
                s[k] = strut.Long(k);
            s[5] = s[7] = height - 1; // the whole edge
            s[9] = s[11] = width - 1;
        }
        for (TMonitorDesc& m : monitors) {
            RECT& area = m.WorkAreaForBars;
            const RECT& b = m.Bounds;
            // The last pixel of a strip belongs to it, while the far edge of a monitor does not. A
            // top strip over 0 to 1919 therefore leaves a monitor alone that starts at 1920.
            auto spans = [](long first, long last, LONG from, LONG to) { return first < to && last >= from; };
            // Widths count from the edge of the whole X screen, not of the monitor. On a screen
            // 3840 wide, a right strut of 40 ends at 3800: the right monitor loses 40 pixels, and
            // the left one, whose right edge is 1920, is not touched.
            if (s[0] > b.left && spans(s[4], s[5], b.top, b.bottom))
                area.left = std::max<LONG>(area.left, LONG(s[0]));
            if (width - s[1] < b.right && spans(s[6], s[7], b.top, b.bottom))
                area.right = std::min<LONG>(area.right, LONG(width - s[1]));
            if (s[2] > b.top && spans(s[8], s[9], b.left, b.right))
                area.top = std::max<LONG>(area.top, LONG(s[2]));
            if (height - s[3] < b.bottom && spans(s[10], s[11], b.left, b.right))
                area.bottom = std::min<LONG>(area.bottom, LONG(height - s[3]));
        }
    }
    // A strut measured from the screen's edge can reach right through a monitor. With 1960 from
    // the right of a 3840 screen, the monitor from 1920 to 3840 would end at 1880, left of its
    // start, so it falls back to its ordinary work area.
    for (TMonitorDesc& m : monitors)
        if (detail::RectIsEmpty(m.WorkAreaForBars))
            m.WorkAreaForBars = m.WorkArea;
}

bool TX11Backend::QueryPointer(POINT& pos)
{
    TGuard guard(*this);
    Window root, child;
    int rx, ry, wx, wy;
    unsigned mask;
    // The call answers False when the pointer is on another screen of the display. pos is then
    // left as it was.
    if (!XQueryPointer(Dpy, Root, &root, &child, &rx, &ry, &wx, &wy, &mask))
        return false;
    pos = POINT{rx, ry};
    return true;
}

// The result has the size of the area asked for, with opaque black where it lies outside the
// screen. An area of negative size counts as empty.
bool TX11Backend::CaptureScreen(const RECT& area, std::vector<uint32_t>& pixels)
{
    const int width = std::max(0, int(area.right - area.left)), height = std::max(0, int(area.bottom - area.top));
    pixels.assign(size_t(width) * size_t(height), 0xFF000000u);
    TGuard guard(*this);
    // The request is cut to the screen, because the server refuses to read an image beyond the
    // root window. An area wholly outside succeeds and stays black.
    const int left = std::max(int(area.left), 0), top = std::max(int(area.top), 0);
    const int right = std::min(int(area.right), DisplayWidth(Dpy, Screen));
    const int bottom = std::min(int(area.bottom), DisplayHeight(Dpy, Screen));
    if (right <= left || bottom <= top)
        return true;
    XImage* image = XGetImage(Dpy, Root, left, top, unsigned(right - left), unsigned(bottom - top), AllPlanes, ZPixmap);
    if (!image)
        return false;
    // The masks say where each channel lies; XGetPixel copes with every depth.
    auto channel = [](unsigned long pixel, unsigned long mask) -> uint32_t {
        // Without a bit set, the loop below would not end and the division would be by zero.
        if (!mask)
            return 0;
        // Moves the channel down to bit 0 and scales it to 0..255. A red mask of 0xF800 shifts by
        // 11 and becomes 31, so a value of 31 gives 255 and 16 gives 16 * 255 / 31 = 131.
        int shift = 0;
        while (!(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        return uint32_t(((pixel >> shift) & mask) * 255 / mask);
    };
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const unsigned long p = XGetPixel(image, x - left, y - top);
            // Indexed from the corner of the area, not of the cut part: with area.left at -10,
            // screen column 0 lands in column 10 and the ten before it stay black.
            pixels[size_t(y - area.top) * size_t(width) + size_t(x - area.left)] =
                0xFF000000u | (channel(p, image->red_mask) << 16) | (channel(p, image->green_mask) << 8) |
                channel(p, image->blue_mask);
        }
    XDestroyImage(image);
    return true;
}

void TX11Backend::WarpPointer(POINT pos)
{
    TGuard guard(*this);
    XWarpPointer(Dpy, None, Root, 0, 0, 0, 0, pos.x, pos.y);
}

void TX11Backend::GrabPointer(INativeWindow* window)
{
    TGuard guard(*this);
    // The window wanted is remembered apart from whether the grab succeeded. X refuses a grab on a
    // window that is not viewable yet, and Dispatch tries again when its MapNotify comes.
    FGrabWindow = window ? static_cast<TX11Window*>(window)->Xid() : 0;
    FGrabbed = false;
    if (FGrabWindow)
        TryGrab();
    else
        XUngrabPointer(Dpy, CurrentTime);
}

void TX11Backend::TryGrab()
{
    // The True lets this program's other windows go on getting their own pointer events during the
    // grab. The asynchronous modes keep events flowing instead of freezing them until released.
    FGrabbed = XGrabPointer(Dpy, FGrabWindow, True,
                            ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask,
                            GrabModeAsync, GrabModeAsync, None, None, CurrentTime) == GrabSuccess;
}

// Cursors are cached by shape alone and live until the back end ends. A shape value must therefore
// stand for one picture: a second picture under the same value is not looked at. The caller holds
// the lock.
Cursor TX11Backend::CursorFor(TCursorShape shape, const TCursorPicture* picture)
{
    if (auto it = FCursors.find(shape); it != FCursors.end())
        return it->second;
    Cursor cursor = 0;
    // A picture whose pixel count does not fit its size is passed over, as if there were none,
    // since the copy below trusts the count.
    if (picture && picture->Width > 0 && picture->Height > 0 &&
        picture->Pixels.size() == size_t(picture->Width) * size_t(picture->Height)) {
        // Xcursor's pixels are premultiplied 0xAARRGGBB too.
        if (XcursorImage* image = XcursorImageCreate(picture->Width, picture->Height)) {
            // A hotspot outside the picture would make the server refuse the cursor, so it is
            // moved to the nearest pixel inside.
            image->xhot = XcursorDim(std::clamp(int(picture->Hotspot.x), 0, picture->Width - 1));
            image->yhot = XcursorDim(std::clamp(int(picture->Hotspot.y), 0, picture->Height - 1));
            std::copy(picture->Pixels.begin(), picture->Pixels.end(), image->pixels);
            cursor = XcursorImageLoadCursor(Dpy, image);
            XcursorImageDestroy(image);
        }
        // The arrow is returned without being stored under this shape, so the next call tries the
        // picture again.
        if (!cursor)
            return CursorFor(IDC_ARROW);
    } else if (shape == 0) {
        // No cursor: a blank one of one pixel.
        static const char blank = 0;
        Pixmap pixmap = XCreateBitmapFromData(Dpy, Root, &blank, 1, 1);
        XColor black{};
        cursor = XCreatePixmapCursor(Dpy, pixmap, pixmap, &black, &black, 0, 0);
        XFreePixmap(Dpy, pixmap);
    } else {
        // An unlisted shape keeps the arrow's names and is then cached under its own value, which
        // spares the search next time.
        const TCursorNames* names = &CursorNames[0];
        for (const TCursorNames& n : CursorNames)
            if (n.Shape == shape)
                names = &n;
        cursor = XcursorLibraryLoadCursor(Dpy, names->Name);
        if (!cursor)
            cursor = XcursorLibraryLoadCursor(Dpy, names->OldName);
        if (!cursor)
            cursor = XCreateFontCursor(Dpy, names->Font);
    }
    FCursors[shape] = cursor;
    return cursor;
}

void TX11Backend::SetCursor(TCursorShape shape, const TCursorPicture* picture)
{
    TGuard guard(*this);
    const Cursor cursor = CursorFor(shape, picture);
    // X keeps the cursor per window, so a change costs a request for each window. An unchanged
    // cursor stops here.
    if (cursor == CurrentCursor)
        return;
    CurrentCursor = cursor;
    for (auto& [xid, window] : Windows)
        window->ApplyCursor(cursor);
}

// One descriptor stands for the connection, the wake event and the timer, so a loop has a single
// thing to wait on.
int TX11Backend::PollFd() { return FEpoll; }

// Takes no lock, as writing to an eventfd works from any thread. The result can be ignored: the
// write fails when the counter is full, and then the descriptor is readable anyway.
void TX11Backend::Wake()
{
    const uint64_t one = 1;
    (void)!write(FWakeFd, &one, sizeof one);
}

// One read sets the counter back to zero, however many wakes it has gathered.
void TX11Backend::ClearWake()
{
    uint64_t count;
    (void)!read(FWakeFd, &count, sizeof count);
}

// Fires once at an absolute time, and at once if that has passed. There is one timer, so a later
// call replaces an earlier one.
void TX11Backend::WakeAt(std::chrono::steady_clock::time_point when)
{
    // The steady clock is CLOCK_MONOTONIC.
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch()).count();
    itimerspec at{};
    // 5250000000 ns becomes 5 s and 250000000 ns; the nanosecond field must stay below a second.
    at.it_value.tv_sec = time_t(ns / 1000000000);
    at.it_value.tv_nsec = long(ns % 1000000000);
    timerfd_settime(FStateTimer, TFD_TIMER_ABSTIME, &at, nullptr);
}

void TX11Backend::Read()
{
    std::deque<XEvent> later;
    {
        TGuard guard(*this);
        // Cleared before the draining, so that a wake coming in meanwhile stays set and brings
        // another round.
        ClearWake();
        Drain();
        uint64_t expired;
        // The read gives its eight bytes when the timer has run out since the last time, and fails
        // at once otherwise.
        if (read(FStateTimer, &expired, sizeof expired) == sizeof expired)
            for (auto& [xid, window] : Windows)
                window->StateWaitOver();
        // Taken while the lock is still held: the guard then finds FDeferred empty and does not
        // wake the loop for messages that are handled right below.
        later.swap(FDeferred);
    }
    for (XEvent& e : later)
        DndMessage(e.xclient);
}

// Input does not come back through msg. It is read and posted as back-end events, so the answer is
// false even when something was read. A mere peek leaves the display alone.
bool TX11Backend::PeekInput(MSG&, HWND, UINT, UINT, bool remove)
{
    if (!remove)
        return false;
    bool pending;
    {
        TGuard guard(*this);
        pollfd p{ConnectionNumber(Dpy), POLLIN, 0};
        // Looks at what Xlib has queued, what was put aside and what waits on the socket, without
        // waiting itself.
        pending = XQLength(Dpy) > 0 || !FDeferred.empty() || poll(&p, 1, 0) > 0;
    }
    if (pending)
        Read();
    return false;
}

// Stamps the event with the clock and the last known pointer position, so callers must bring
// FPointer up to date before they post.
void TX11Backend::Post(TBackendEvent e)
{
    e.Time = TimerClock();
    e.Point = FPointer;
    PostBackendEvent(e);
}

void TX11Backend::Drain()
{
    while (XPending(Dpy)) {
        XEvent e;
        XNextEvent(Dpy, &e);
        // The input method sees each event first and keeps those it needs for composing. Handling
        // those as well would type their keys twice.
        if (XFilterEvent(&e, None))
            continue;
        if (e.type == MotionNotify) {
            // Only the last of the moves queued matters.
            XEvent next;
            // Merges moves that follow each other directly, for the same window, as far as Xlib
            // has read them already. Move, move, press, move becomes move, press, move, so a press
            // keeps its place and position.
            while (XQLength(Dpy) > 0 && (XPeekEvent(Dpy, &next), next.type == MotionNotify) &&
                   next.xmotion.window == e.xmotion.window)
                XNextEvent(Dpy, &e);
        }
        Dispatch(e);
    }
    // Held back until the queue is empty, because an EnterNotify clears it. Crossing from one
    // window of the program to the next then does not report that the pointer left.
    if (FLeavePending) {
        FLeavePending = false;
        TBackendEvent e;
        e.Kind = TBackendEventKind::PointerLeft;
        Post(e);
    }
    // The same for the focus: a FocusIn that follows the FocusOut cancels the check, and the
    // server is asked when none came.
    if (FFocusCheck)
        FocusChange();
}

// Handles events until done() holds or the time is up. Draining comes first, so done() is asked
// once even with a timeout of 0, and once more after the last wait. An interrupted poll goes on
// with the time left to the fixed end. Like Drain, it takes no lock itself.
bool TX11Backend::WaitUntil(const std::function<bool()>& done, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        Drain();
        if (done())
            return true;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return false;
        pollfd p{ConnectionNumber(Dpy), POLLIN, 0};
        if (poll(&p, 1, int(left)) < 0 && errno != EINTR)
            return false;
    }
}

void TX11Backend::Dispatch(XEvent& e)
{
    // These come first because their structure has no window where other events have one, so the
    // lookup below would read something else.
    if (e.type == GenericEvent) {
        Generic(e.xcookie);
        return;
    }
    if (FDragOut && DragEvent(e))
        return;
    if (SelectionEvent(e) || TrayEvent(e))
        return;
    TX11Window* window = WindowOfXid(e.xany.window);
    TBackendEvent out;
    switch (e.type) {
    case ButtonPress:
    case ButtonRelease: Button(e.xbutton, e.type == ButtonPress); break;
    case MotionNotify:
        LastTime = e.xmotion.time;
        FPointer = POINT{e.xmotion.x_root, e.xmotion.y_root};
        out.Kind = TBackendEventKind::MouseMove;
        Post(out);
        break;
    case EnterNotify:
        FLeavePending = false;
        // Crossings that the start or end of a grab causes are left out; the pointer did not move
        // for them.
        if (window && e.xcrossing.mode == NotifyNormal) {
            FPointer = POINT{e.xcrossing.x_root, e.xcrossing.y_root};
            out.Kind = TBackendEventKind::MouseMove;
            Post(out);
        }
        break;
    case LeaveNotify:
        // NotifyInferior means that the pointer went into a child X window, so it is still inside
        // this one.
        if (window && e.xcrossing.mode == NotifyNormal && e.xcrossing.detail != NotifyInferior)
            FLeavePending = true;
        break;
    case KeyPress:
    case KeyRelease:
        if (!HotkeyEvent(e.xkey))
            Key(e.xkey, e.type == KeyPress);
        break;
    case FocusIn: {
        // The focus on an X window that a rebuild replaced is its
        // successor's, which takes it once shown.
        TX11Window* focused = window ? window : RetiredOwner(e.xfocus.window);
        // Keyboard grabs, the focus following the pointer and moves to or from a child X window do
        // not change which window is active.
        if (!focused || e.xfocus.mode == NotifyGrab || e.xfocus.mode == NotifyUngrab ||
            e.xfocus.detail == NotifyPointer || e.xfocus.detail == NotifyInferior)
            break;
        if (window)
            FocusInput(e.xfocus.window);
        else
            focused->FocusedWhileRetired();
        FAppActive = true;
        FFocusCheck = false;
        out.Kind = TBackendEventKind::Activated;
        out.Wnd = focused->Wnd();
        Post(out);
        break;
    }
    case FocusOut:
        // This just notes the loss. Drain settles it once the events behind it have been seen.
        if (window && e.xfocus.mode != NotifyGrab && e.xfocus.mode != NotifyUngrab &&
            e.xfocus.detail != NotifyPointer && e.xfocus.detail != NotifyInferior)
            FFocusCheck = true;
        break;
    case ConfigureNotify:
        // The event also reaches a parent that listens for its children. Only a window's report
        // about itself counts here.
        if (window && e.xconfigure.window == e.xconfigure.event)
            window->Configured(e.xconfigure);
        break;
    case MapNotify:
        if (window)
            window->Mapped(true);
        // A capture asked for while the window was still on its way.
        if (FGrabWindow && !FGrabbed && e.xmap.window == FGrabWindow)
            TryGrab();
        break;
    case UnmapNotify:
        if (window)
            window->Mapped(false);
        break;
    case Expose:
        if (window)
            window->Exposed(e.xexpose);
        break;
    case PropertyNotify:
        if (window && (e.xproperty.atom == A._NET_WM_STATE || e.xproperty.atom == A.WM_STATE))
            window->StateProperty();
        else if (e.xproperty.window == Root && e.xproperty.atom == A._NET_WORKAREA) {
            out.Kind = TBackendEventKind::MonitorsChanged;
            Post(out);
        } else if (e.xproperty.window == Root && e.xproperty.atom == A._NET_SUPPORTING_WM_CHECK)
            CheckWindowManager();
        break;
    case ClientMessage: {
        const XClientMessageEvent& c = e.xclient;
        // This is a request: the X window stays until the program decides to close it.
        if (window && c.message_type == A.WM_PROTOCOLS && c.format == 32 && Atom(c.data.l[0]) == A.WM_DELETE_WINDOW) {
            out.Kind = TBackendEventKind::CloseRequest;
            out.Wnd = window->Wnd();
            Post(out);
        } else if (window && c.format == 32 &&
                   (c.message_type == A.XdndEnter || c.message_type == A.XdndPosition ||
                    c.message_type == A.XdndLeave || c.message_type == A.XdndDrop))
            FDeferred.push_back(e); // the drop sink is called outside the lock
        break;
    }
    case MappingNotify:
        XRefreshKeyboardMapping(&e.xmapping);
        break;
    default:
        if (FRandrEvent >= 0 && e.type == FRandrEvent + RRScreenChangeNotify) {
            // Xlib keeps its own record of the screen's size. Without this call DisplayWidth and
            // DisplayHeight, which Monitors and CaptureScreen use, would stay at the old values.
            XRRUpdateConfiguration(&e);
            out.Kind = TBackendEventKind::MonitorsChanged;
            Post(out);
        }
        break;
    }
}

void TX11Backend::Generic(XGenericEventCookie& cookie)
{
    // Fetching the data is the last test, so the early return has nothing to free. Once fetched,
    // the data must be released below even when the event is not used.
    if (!HasTouch || cookie.extension != XiOpcode || !XGetEventData(Dpy, &cookie))
        return;
    const auto& device = *static_cast<const XIDeviceEvent*>(cookie.data);
    TBackendEvent out;
    if (WindowOfXid(device.event) && MapX11Touch(device, out)) {
        LastTime = device.time;
        FPointer = out.Point; // a finger moves the pointer too
        Post(out);
    }
    XFreeEventData(Dpy, &cookie);
}

void TX11Backend::FocusInput(Window w)
{
    if (!Im)
        return;
    // One input context serves the whole program and is tied to the X window with the focus, so a
    // change of window makes a new one. If that fails FIcWindow is 0, the next focus tries again
    // and Key does without it meanwhile.
    if (FIcWindow != w) {
        if (FIc)
            XDestroyIC(FIc);
        FIc = XCreateIC(Im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, w, XNFocusWindow, w,
                        nullptr);
        FIcWindow = FIc ? w : 0;
    }
    if (FIc)
        XSetICFocus(FIc);
}

void TX11Backend::WindowGone(Window w)
{
    // The context must not outlive the window it is tied to, and a later window could be given the
    // same id.
    if (FIcWindow == w) {
        if (FIc)
            XDestroyIC(FIc);
        FIc = nullptr;
        FIcWindow = 0;
    }
    std::erase(FStack, w);
}

void TX11Backend::FocusChange()
{
    FFocusCheck = false;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(Dpy, &focus, &revert);
    // Focus on one of the program's windows, or on one that a rebuild has replaced, is no loss.
    // FAppActive sees to it that one loss is reported once.
    if (WindowOfXid(focus) || RetiredOwner(focus) || !FAppActive)
        return;
    FAppActive = false;
    if (FIc)
        XUnsetICFocus(FIc);
    TBackendEvent e;
    e.Kind = TBackendEventKind::Deactivated;
    Post(e);
}

void TX11Backend::Button(const XButtonEvent& e, bool down)
{
    LastTime = e.time;
    FPointer = POINT{e.x_root, e.y_root};
    TBackendEvent out;
    out.Kind = down ? TBackendEventKind::ButtonDown : TBackendEventKind::ButtonUp;
    switch (e.button) {
    case Button1: out.Button = TPointerButton::Left; break;
    case Button2: out.Button = TPointerButton::Middle; break;
    case Button3: out.Button = TPointerButton::Right; break;
    case 8: out.Button = TPointerButton::X1; break;
    case 9: out.Button = TPointerButton::X2; break;
    case Button4:
    case Button5:
    case 6:
    case 7:
        // Wheel notches come as presses (and releases, which say nothing).
        if (!down)
            return;
        // Buttons 4 and 5 are the vertical wheel, 6 and 7 the horizontal one. 4 gives +120, 5
        // gives -120, 6 gives -120 and 7 gives +120, where 120 is one notch on Windows.
        out.Kind = e.button <= Button5 ? TBackendEventKind::Wheel : TBackendEventKind::HWheel;
        out.Delta = e.button == Button4 || e.button == 7 ? 120 : -120;
        break;
    default: return;
    }
    Post(out);
}

void TX11Backend::Key(XKeyEvent& e, bool down)
{
    LastTime = e.time;
    FPointer = POINT{e.x_root, e.y_root};
    KeySym typed = NoSymbol;
    std::string text;
    // The context is asked for presses in its own window, since the lookup through it is defined
    // for presses alone. Releases, and windows without a context, take the plain lookup.
    if (down && FIc && FIcWindow == e.window) {
        char buffer[64];
        Status status = 0;
        int n = Xutf8LookupString(FIc, &e, buffer, sizeof buffer, &typed, &status);
        // On overflow n is the size needed and nothing usable was written, so the same event is
        // looked up again with room enough.
        if (status == XBufferOverflow && n > 0) {
            std::string big(size_t(n), '\0');
            n = Xutf8LookupString(FIc, &e, big.data(), n, &typed, &status);
            text.assign(big.data(), size_t(std::max(0, n)));
        } else if (status == XLookupChars || status == XLookupBoth) {
            text.assign(buffer, size_t(std::max(0, n)));
        }
        // The lookup sets the key symbol with these two statuses alone; with the others typed
        // holds nothing meaningful.
        if (status != XLookupKeySym && status != XLookupBoth)
            typed = NoSymbol;
    } else {
        char buffer[32];
        const int n = XLookupString(&e, buffer, sizeof buffer, &typed, nullptr);
        // Each byte is one character, turned into UTF-8 to match the other branch: 0xE9 becomes
        // the two bytes C3 A9. A release types nothing.
        if (down)
            for (int i = 0; i < n; ++i) // Latin-1
                text += StringToUtf8(UnicodeString(1, char16_t(Byte(buffer[i]))));
    }
    TBackendEvent out;
    const UnicodeString typedText = Utf8ToString(text);
    if (e.keycode == 0 || (typed == NoSymbol && XLookupKeysym(&e, 0) == NoSymbol)) {
        // Committed by an input method, without a key of its own.
        if (!down || typedText.empty())
            return;
        out.Kind = TBackendEventKind::Text;
        out.Text = typedText;
        Post(out);
        return;
    }
    // The symbol without modifiers, beside the one typed: on a US layout Shift+1 has the base 1
    // and types an exclamation mark.
    const KeySym base = XLookupKeysym(&e, 0);
    if (typed == NoSymbol)
        typed = base;
    const TX11Key key = MapX11Key(base, typed, e.keycode);
    // A key without a Windows counterpart sends its text alone, with neither key down nor key up.
    if (!key.VirtualKey) {
        if (down && !typedText.empty()) {
            out.Kind = TBackendEventKind::Text;
            out.Text = typedText;
            Post(out);
        }
        return;
    }
    out.Kind = down ? TBackendEventKind::KeyDown : TBackendEventKind::KeyUp;
    out.VirtualKey = key.VirtualKey;
    out.ScanCode = key.ScanCode;
    out.Extended = key.Extended;
    // Delete types nothing on Windows; X gives it DEL.
    if (down && key.VirtualKey != VK_DELETE)
        out.Text = typedText;
    Post(out);
}

// Reads a property piece by piece and gives it whole or not at all: an error, a size above
// maxBytes or a change between two pieces gives an empty result. A missing property is empty too.
// It is deleted, when asked for, after the last piece has arrived, so a failed read leaves it in
// place.
TX11Property TX11Backend::GetProperty(Window w, Atom property, size_t maxBytes, bool remove)
{
    TX11Property result;
    long offset = 0; // in 32-bit units
    for (;;) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // Counted in units of four bytes, with one more than allowed so that a property too long
        // shows itself: 16 bytes ask for 5 units. A single request is held to 65536 units, or 256
        // KiB.
        const long want = long(std::min<size_t>(maxBytes / 4 + 1, 1 << 16));
        if (XGetWindowProperty(Dpy, w, property, offset, want, False, AnyPropertyType, &type, &format, &count,
                               &after, &data) != Success) {
            if (data)
                XFree(data);
            return TX11Property{};
        }
        if (format != 8 && format != 16 && format != 32) {
            if (data)
                XFree(data);
            if (type != None) // a property without items is not an error
                return TX11Property{};
            break;
        }
        // Xlib hands 32-bit items as longs and 16-bit ones as shorts.
        const size_t unit = format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1;
        const size_t wire = size_t(format / 8);
        // Another type or format than the first piece had means that the property was replaced
        // between the requests, so the pieces do not belong together.
        if (result.Format && (result.Format != format || result.Type != type)) {
            XFree(data);
            return TX11Property{};
        }
        result.Type = type;
        result.Format = format;
        // The limit counts bytes as the server holds them, not as Xlib widens them. With 8-byte
        // longs, two 32-bit items take 16 bytes in Data but count as 16 / 8 * 4 = 8.
        if (result.Data.size() / unit * wire + count * wire > maxBytes) {
            XFree(data);
            return TX11Property{};
        }
        result.Data.append(reinterpret_cast<const char*>(data), count * unit);
        XFree(data);
        offset += long(count * wire / 4);
        if (after == 0)
            break;
        if (count * wire % 4 != 0) // a partial unit in the middle: not a property Xlib serves
            return TX11Property{};
    }
    if (remove)
        XDeleteProperty(Dpy, w, property);
    return result;
}

// The receiver and the window the message speaks of can differ, as when the root window is told
// about another one. A mask of 0 sends it to the program that created the receiver.
void TX11Backend::SendClient(Window to, Window about, Atom type, long l0, long l1, long l2, long l3, long l4,
                             long mask)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = about;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = l0;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(Dpy, to, False, mask, &e);
}

std::string TX11Backend::AtomName(Atom a)
{
    // Atom 0 names nothing, and asking the server for it would be an error.
    if (!a)
        return {};
    char* name = XGetAtomName(Dpy, a);
    std::string s = name ? name : "";
    if (name)
        XFree(name);
    return s;
}

Time TX11Backend::ServerTime()
{
    // A zero-length append to our own window: its PropertyNotify carries the
    // server's time.
    XChangeProperty(Dpy, Util, A.ORVO_TIME, XA_INTEGER, 32, PropModeAppend, nullptr, 0);
    Time stamp = CurrentTime;
    XEvent e;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    XFlush(Dpy);
    // Gives up after a second and then returns CurrentTime, which leaves LastTime alone. Callers
    // must reckon with that value.
    while (stamp == CurrentTime && std::chrono::steady_clock::now() < end) {
        // Takes property events of the helper window out of the queue and leaves the rest, in
        // order, for Drain.
        if (XCheckTypedWindowEvent(Dpy, Util, PropertyNotify, &e)) {
            // An event about another property has left the queue by now, so it goes to the
            // selection code here or would be lost.
            if (e.xproperty.atom == A.ORVO_TIME)
                stamp = e.xproperty.time;
            else
                SelectionEvent(e);
            continue;
        }
        pollfd p{ConnectionNumber(Dpy), POLLIN, 0};
        poll(&p, 1, 50);
        XEventsQueued(Dpy, QueuedAfterReading);
    }
    if (stamp != CurrentTime)
        LastTime = stamp;
    return stamp;
}

// Gives 0 when another back end is in use or the handle has no native window. The lock ends with
// the return, and a rebuild gives a window a new X window, so the id should not be kept for long.
unsigned long X11WindowOf(HWND wnd)
{
    auto* backend = dynamic_cast<TX11Backend*>(&WindowBackend());
    if (!backend)
        return 0;
    TX11Backend::TGuard guard(*backend);
    auto it = backend->ByHandle.find(wnd);
    return it == backend->ByHandle.end() ? 0 : it->second->Xid();
}

// Answers from what CheckWindowManager last found, without asking the server.
bool X11WindowManagerRuns()
{
    auto* backend = dynamic_cast<TX11Backend*>(&WindowBackend());
    if (!backend)
        return false;
    TX11Backend::TGuard guard(*backend);
    return backend->WindowManager;
}
