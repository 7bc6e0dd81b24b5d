#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/PixRegion.h"
#include "platform/rtl/Geometry.h"
#include "platform/win/DesktopServices.h"
#include "platform/win/x11/X11Internal.h"

#include <X11/Xatom.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/shape.h>

namespace {
XRectangle ToX(const RECT& r)
{
    auto clamp = [](LONG v, LONG lo, LONG hi) { return std::clamp<LONG>(v, lo, hi); };
    const LONG left = clamp(r.left, -32768, 32767), top = clamp(r.top, -32768, 32767);
    return XRectangle{short(left), short(top), (unsigned short)clamp(r.right - left, 0, 65535),
                      (unsigned short)clamp(r.bottom - top, 0, 65535)};
}

// X windows cannot be empty.
unsigned Extent(LONG from, LONG to) { return unsigned(std::max<LONG>(1, to - from)); }

// How long a state request waits for the window manager's answer before the
// next one goes out regardless: a window manager may turn one down.
constexpr auto StateAnswerWait = std::chrono::seconds(1);
} // namespace

TX11Window::TX11Window(TX11Backend& backend, const TNativeWindowInfo& info)
    : B(backend), FInfo(info), FPopup(IsPopupWindow(info.Style)), FBounds(info.Bounds)
{
    B.ByHandle[FInfo.Wnd] = this;
    Build();
}

TX11Window::~TX11Window()
{
    TX11Backend::TGuard guard(B);
    Unbuild();
    B.ByHandle.erase(FInfo.Wnd);
}

void TX11Window::Build()
{
    FArgb = FLook.PerPixelAlpha && B.ArgbVisual;
    XSetWindowAttributes a{};
    a.background_pixmap = None; // no flash of a background before the first picture
    a.border_pixel = 0;
    a.colormap = FArgb ? B.ArgbColormap : B.OpaqueColormap;
    a.override_redirect = Unmanaged();
    a.bit_gravity = NorthWestGravity;
    a.event_mask = ExposureMask | StructureNotifyMask | PropertyChangeMask | FocusChangeMask | KeyPressMask |
                   KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask |
                   LeaveWindowMask;
    a.cursor = B.CurrentCursor;
    FXid = XCreateWindow(B.Dpy, B.Root, FBounds.left, FBounds.top, Extent(FBounds.left, FBounds.right),
                         Extent(FBounds.top, FBounds.bottom), 0, FArgb ? 32 : B.OpaqueDepth, InputOutput,
                         FArgb ? B.ArgbVisual : B.OpaqueVisual,
                         CWBackPixmap | CWBorderPixel | CWColormap | CWOverrideRedirect | CWBitGravity | CWEventMask |
                             CWCursor,
                         &a);
    B.Windows[FXid] = this;
    if (B.HasTouch) {
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_TouchBegin);
        XISetMask(bits, XI_TouchUpdate);
        XISetMask(bits, XI_TouchEnd);
        XIEventMask mask{XIAllMasterDevices, int(sizeof bits), bits};
        XISelectEvents(B.Dpy, FXid, &mask, 1);
    }
    FGc = XCreateGC(B.Dpy, FXid, 0, nullptr);
    Atom protocols[] = {B.A.WM_DELETE_WINDOW};
    XSetWMProtocols(B.Dpy, FXid, protocols, 1);
    std::string name = program_invocation_short_name ? program_invocation_short_name : "orvo";
    std::string cls = name;
    if (!cls.empty())
        cls[0] = char(std::toupper(Byte(cls[0])));
    XClassHint hint{name.data(), cls.data()};
    XSetClassHint(B.Dpy, FXid, &hint);
    const long pid = long(getpid());
    XChangeProperty(B.Dpy, FXid, B.A._NET_WM_PID, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    if (auto owner = B.ByHandle.find(FInfo.Owner); FInfo.Owner && owner != B.ByHandle.end())
        XSetTransientForHint(B.Dpy, FXid, owner->second->Xid());
    const Atom type = FDock                                 ? B.A._NET_WM_WINDOW_TYPE_DOCK
                      : FPopup                              ? B.A._NET_WM_WINDOW_TYPE_POPUP_MENU
                      : (FInfo.ExStyle & WS_EX_TOOLWINDOW) ? B.A._NET_WM_WINDOW_TYPE_UTILITY
                      : FInfo.Owner                        ? B.A._NET_WM_WINDOW_TYPE_DIALOG
                                                           : B.A._NET_WM_WINDOW_TYPE_NORMAL;
    XChangeProperty(B.Dpy, FXid, B.A._NET_WM_WINDOW_TYPE, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&type), 1);
    if (!FPopup) { // menus, hints and drag images take no drops
        const long version = 5;
        XChangeProperty(B.Dpy, FXid, B.A.XdndAware, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&version), 1);
    }
    SetTitle(FInfo.Title);
    ApplyIcons();
    ApplyHints();
    ApplyFunctions();
    ApplyNetState();
    ApplyLook();
    ApplyStrut();
    SyncMap();
}

void TX11Window::Unbuild()
{
    if (!FXid)
        return;
    XDestroyWindow(B.Dpy, Detach());
    DropRetired();
}

Window TX11Window::Detach()
{
    const Window old = FXid;
    B.Windows.erase(FXid);
    B.WindowGone(FXid);
    XFreeGC(B.Dpy, FGc);
    FXid = 0;
    FGc = nullptr;
    FMapped = FViewable = false;
    return old;
}

void TX11Window::DropRetired()
{
    if (!FRetired)
        return;
    B.Retired.erase(FRetired);
    XDestroyWindow(B.Dpy, FRetired);
    FRetired = 0;
}

void TX11Window::SetIcons(HICON big, HICON small)
{
    TX11Backend::TGuard guard(B);
    FIcons.clear();
    AppendNetWmIcon(big, FIcons);
    if (small != big)
        AppendNetWmIcon(small, FIcons);
    ApplyIcons();
}

void TX11Window::ApplyIcons()
{
    if (FIcons.empty())
        XDeleteProperty(B.Dpy, FXid, B.A._NET_WM_ICON);
    else
        XChangeProperty(B.Dpy, FXid, B.A._NET_WM_ICON, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(FIcons.data()), int(FIcons.size()));
}

void TX11Window::ApplyHints()
{
    XSizeHints* size = XAllocSizeHints();
    // Placed by us: the window manager keeps the position of the window
    // itself (static gravity), its frame goes around it.
    size->flags = USPosition | USSize | PPosition | PSize | PWinGravity;
    size->x = FBounds.left;
    size->y = FBounds.top;
    size->width = int(Extent(FBounds.left, FBounds.right));
    size->height = int(Extent(FBounds.top, FBounds.bottom));
    size->win_gravity = StaticGravity;
    if (!(FInfo.Style & WS_THICKFRAME)) {
        size->flags |= PMinSize | PMaxSize;
        size->min_width = size->max_width = size->width;
        size->min_height = size->max_height = size->height;
    }
    XSetWMNormalHints(B.Dpy, FXid, size);
    XFree(size);
    XWMHints* wm = XAllocWMHints();
    wm->flags = InputHint | StateHint;
    wm->input = !(FInfo.ExStyle & WS_EX_NOACTIVATE);
    wm->initial_state = FState == TNativeState::Minimized ? IconicState : NormalState;
    XSetWMHints(B.Dpy, FXid, wm);
    XFree(wm);
}

// The frame and the operations the style asks for, in the Motif hints that
// window managers read: a dialog with only a system menu asks for a close
// button and no minimize or maximize. What a window manager grants it shows
// in _NET_WM_ALLOWED_ACTIONS (openbox takes only moving and resizing).
void TX11Window::ApplyFunctions()
{
    enum : long {
        FunctionsFlag = 1, DecorationsFlag = 2,
        FuncResize = 2, FuncMove = 4, FuncMinimize = 8, FuncMaximize = 16, FuncClose = 32,
        DecorBorder = 2, DecorResizeHandle = 4, DecorTitle = 8, DecorMenu = 16, DecorMinimize = 32, DecorMaximize = 64,
    };
    const DWORD style = FInfo.Style;
    // As on Windows, an overlapped window always has a caption.
    const bool caption = !(style & WS_POPUP) || (style & WS_CAPTION) == WS_CAPTION;
    long functions = FuncMove, decorations = 0;
    if (caption)
        decorations |= DecorBorder | DecorTitle;
    else if (style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME))
        decorations |= DecorBorder;
    if (style & WS_THICKFRAME) {
        functions |= FuncResize;
        decorations |= DecorResizeHandle;
    }
    if (caption && (style & WS_SYSMENU)) {
        functions |= FuncClose;
        decorations |= DecorMenu;
    }
    if (caption && (style & WS_MINIMIZEBOX)) {
        functions |= FuncMinimize;
        decorations |= DecorMinimize;
    }
    if (caption && (style & WS_MAXIMIZEBOX)) {
        functions |= FuncMaximize;
        decorations |= DecorMaximize;
    }
    const long hints[5] = {FunctionsFlag | DecorationsFlag, functions, decorations, 0, 0};
    XChangeProperty(B.Dpy, FXid, B.A._MOTIF_WM_HINTS, B.A._MOTIF_WM_HINTS, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(hints), 5);
}

void TX11Window::ApplyNetState()
{
    std::vector<Atom> atoms;
    if (FLook.Topmost)
        atoms.push_back(B.A._NET_WM_STATE_ABOVE);
    if (FState == TNativeState::Maximized) {
        atoms.push_back(B.A._NET_WM_STATE_MAXIMIZED_VERT);
        atoms.push_back(B.A._NET_WM_STATE_MAXIMIZED_HORZ);
    }
    // As on Windows: tool windows and owned windows have no taskbar button.
    if ((FInfo.ExStyle & WS_EX_TOOLWINDOW) || (FInfo.Owner && !(FInfo.ExStyle & WS_EX_APPWINDOW)))
        atoms.push_back(B.A._NET_WM_STATE_SKIP_TASKBAR);
    XChangeProperty(B.Dpy, FXid, B.A._NET_WM_STATE, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms.data()), int(atoms.size()));
}

// A managed window that is shown asks the window manager; otherwise the
// property is what the window manager reads when it maps the window.
bool TX11Window::AskWindowManager() const { return FMapped && B.WindowManager && !Unmanaged(); }

void TX11Window::SendNetState(bool on, Atom first, Atom second)
{
    B.SendClient(B.Root, FXid, B.A._NET_WM_STATE, on ? 1 : 0, long(first), long(second), 1, 0,
                 SubstructureRedirectMask | SubstructureNotifyMask);
}

void TX11Window::ApplyLook()
{
    if (FLook.Alpha < 255) {
        const unsigned long opacity = 0x01010101ul * FLook.Alpha;
        XChangeProperty(B.Dpy, FXid, B.A._NET_WM_WINDOW_OPACITY, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&opacity), 1);
    } else {
        XDeleteProperty(B.Dpy, FXid, B.A._NET_WM_WINDOW_OPACITY);
    }
    ApplyShape();
}

void TX11Window::ApplyShape()
{
    if (!B.HasShape)
        return;
    if (!FLook.Shaped && !FLook.ColorKey) {
        XShapeCombineMask(B.Dpy, FXid, ShapeBounding, 0, 0, None, ShapeSet);
    } else {
        std::vector<XRectangle> rects;
        if (FLook.Shaped)
            for (const RECT& r : FLook.Shape)
                rects.push_back(ToX(r));
        else
            rects.push_back(ToX(RECT{0, 0, FBounds.right - FBounds.left, FBounds.bottom - FBounds.top}));
        XShapeCombineRectangles(B.Dpy, FXid, ShapeBounding, 0, 0, rects.data(), int(rects.size()), ShapeSet,
                                Unsorted);
        if (FLook.ColorKey)
            XShapeCombineRectangles(B.Dpy, FXid, ShapeBounding, 0, 0, FKeyShape.data(), int(FKeyShape.size()),
                                    ShapeIntersect, YXBanded);
    }
    if (FLook.PassThrough)
        XShapeCombineRectangles(B.Dpy, FXid, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    else
        XShapeCombineMask(B.Dpy, FXid, ShapeInput, 0, 0, None, ShapeSet);
}

bool TX11Window::ShouldMap() const
{
    // Without a window manager nothing keeps a minimized window: it is unmapped.
    return FWantVisible && FPresented && (B.WindowManager || FState != TNativeState::Minimized);
}

void TX11Window::SyncMap()
{
    const bool map = ShouldMap();
    if (map == FMapped)
        return;
    FMapped = map;
    if (map) {
        // The window manager takes the state from the properties; it answers
        // once it manages the window.
        FShownState = FAsked = FState;
        FAsking = AskWindowManager();
        FAskedAt = std::chrono::steady_clock::now();
        XMapWindow(B.Dpy, FXid);
        return;
    }
    DropRetired(); // hidden before it took over
    if (Unmanaged() || !B.WindowManager)
        XUnmapWindow(B.Dpy, FXid);
    else
        XWithdrawWindow(B.Dpy, FXid, B.Screen);
}

void TX11Window::SetBounds(const RECT& bounds)
{
    TX11Backend::TGuard guard(B);
    // A reported place coming back after a later request of ours is stale:
    // sent out, it would undo the request (a restore sized back to the
    // maximized size). The window layer is told the requested place again.
    const bool echo = bounds == FReported;
    if (echo)
        FReported = RECT{};
    if (bounds == FBounds)
        return;
    if (echo && FReportedSerial < FConfigureSerial) {
        ReportBounds(FBounds);
        return;
    }
    const bool resized =
        bounds.right - bounds.left != FBounds.right - FBounds.left || bounds.bottom - bounds.top != FBounds.bottom - FBounds.top;
    FBounds = bounds;
    if (resized && FLook.ColorKey && !FLook.Shaped)
        ApplyShape();
    if (PlacedByWindowManager())
        FBoundsDeferred = true;
    else
        SendBounds();
}

void TX11Window::SendBounds()
{
    FBoundsDeferred = false;
    ApplyHints();
    FConfigureSerial = NextRequest(B.Dpy);
    XMoveResizeWindow(B.Dpy, FXid, FBounds.left, FBounds.top, Extent(FBounds.left, FBounds.right),
                      Extent(FBounds.top, FBounds.bottom));
}

// A maximized window, or one on its way there, is where the window manager
// puts it. Our place for it waits until it is restored: sent before, the
// window manager would take it for the place to restore to. That holds for
// one still to be mapped maximized as well: it keeps the place it was made
// at.
bool TX11Window::PlacedByWindowManager() const
{
    if (!B.WindowManager || Unmanaged())
        return false;
    if (!FMapped)
        return FState == TNativeState::Maximized;
    return FState == TNativeState::Maximized || FShownState == TNativeState::Maximized ||
           (FAsking && FAsked == TNativeState::Maximized);
}

void TX11Window::SetVisible(bool visible)
{
    TX11Backend::TGuard guard(B);
    FWantVisible = visible;
    SyncMap();
}

void TX11Window::SetState(TNativeState state)
{
    TX11Backend::TGuard guard(B);
    if (state == FState)
        return;
    FState = state;
    if (!AskWindowManager()) {
        ApplyHints();
        ApplyNetState();
        SyncMap();
        return;
    }
    AskState();
}

// One request at a time, each from the state the window manager answered
// last: a map meant to de-iconify a window it has not iconified yet asks
// nothing, and the window would stay iconified.
void TX11Window::AskState()
{
    const auto now = std::chrono::steady_clock::now();
    if (FState == FShownState || (FAsking && now < FAskedAt + StateAnswerWait))
        return;
    FAsking = true;
    FAsked = FState;
    FAskedFrom = FShownState;
    FAskedAt = now;
    B.WakeAt(now + StateAnswerWait);
    if (FState == TNativeState::Minimized)
        XIconifyWindow(B.Dpy, FXid, B.Screen);
    else if (FShownState == TNativeState::Minimized)
        XMapWindow(B.Dpy, FXid); // de-iconifies, maximized again if it was
    else
        SendNetState(FState == TNativeState::Maximized, B.A._NET_WM_STATE_MAXIMIZED_VERT,
                     B.A._NET_WM_STATE_MAXIMIZED_HORZ);
}

// A new X window (its exposure brings the pixels back). The keyboard goes
// along: the old window, when it has it, stays until the new one takes it.
// Gone first, it would hand the focus to the root, and a window manager
// would then give it to another window of its choice.
void TX11Window::Rebuild()
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(B.Dpy, &focus, &revert);
    if (focus != FXid) {
        Unbuild();
        Build();
        return;
    }
    const Window old = Detach();
    DropRetired();
    B.Retired[FRetired = old] = this;
    Build();
    FActivatePending = true;
}

void TX11Window::ReserveEdge(UINT edge, const RECT& strip)
{
    TX11Backend::TGuard guard(B);
    FStripEdge = edge;
    FStrip = strip;
    const bool dock = !detail::RectIsEmpty(strip);
    // Whether the window manager manages a window, and as what, is read
    // when it is mapped.
    if (dock != FDock) {
        FDock = dock;
        Rebuild();
    } else {
        ApplyStrut();
    }
    XFlush(B.Dpy);
}

// _NET_WM_STRUT_PARTIAL: left, right, top, bottom (from the screen's
// edges), then the first and last row or column of each.
void TX11Window::ApplyStrut()
{
    if (!FDock) {
        XDeleteProperty(B.Dpy, FXid, B.A._NET_WM_STRUT_PARTIAL);
        XDeleteProperty(B.Dpy, FXid, B.A._NET_WM_STRUT);
        return;
    }
    const long width = DisplayWidth(B.Dpy, B.Screen), height = DisplayHeight(B.Dpy, B.Screen);
    const RECT& r = FStrip;
    long strut[12] = {};
    switch (FStripEdge) {
    case ABE_LEFT: strut[0] = r.right, strut[4] = r.top, strut[5] = r.bottom - 1; break;
    case ABE_RIGHT: strut[1] = width - r.left, strut[6] = r.top, strut[7] = r.bottom - 1; break;
    case ABE_TOP: strut[2] = r.bottom, strut[8] = r.left, strut[9] = r.right - 1; break;
    default: strut[3] = height - r.top, strut[10] = r.left, strut[11] = r.right - 1; break;
    }
    for (long& v : strut)
        v = std::max(v, 0L);
    XChangeProperty(B.Dpy, FXid, B.A._NET_WM_STRUT_PARTIAL, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(strut), 12);
    XChangeProperty(B.Dpy, FXid, B.A._NET_WM_STRUT, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(strut), 4);
}

void TX11Window::SetOwner(HWND owner)
{
    TX11Backend::TGuard guard(B);
    FInfo.Owner = owner;
    if (auto found = B.ByHandle.find(owner); owner && found != B.ByHandle.end())
        XSetTransientForHint(B.Dpy, FXid, found->second->Xid());
    else
        XDeleteProperty(B.Dpy, FXid, XA_WM_TRANSIENT_FOR);
    XFlush(B.Dpy);
}

void TX11Window::SetTitle(const UnicodeString& title)
{
    TX11Backend::TGuard guard(B);
    FInfo.Title = title;
    const std::string utf8 = StringToUtf8(title);
    for (Atom property : {B.A._NET_WM_NAME, Atom(XA_WM_NAME)})
        XChangeProperty(B.Dpy, FXid, property, B.A.UTF8_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(utf8.data()), int(utf8.size()));
}

void TX11Window::SetLook(const TNativeLook& look)
{
    TX11Backend::TGuard guard(B);
    const TNativeLook old = FLook;
    FLook = look;
    if ((look.PerPixelAlpha && B.ArgbVisual) != FArgb) {
        // The visual is fixed at creation: a new window with the other one.
        Rebuild();
        return;
    }
    if (look.Topmost != old.Topmost) {
        if (AskWindowManager())
            SendNetState(look.Topmost, B.A._NET_WM_STATE_ABOVE);
        else
            ApplyNetState();
    }
    ApplyLook();
}

void TX11Window::Present(HBITMAP surface, const RECT& area)
{
    TX11Backend::TGuard guard(B);
    DIBSECTION dib{};
    if (!surface || GetObject(surface, sizeof dib, &dib) != sizeof dib || !dib.dsBm.bmBits)
        return;
    const int width = dib.dsBm.bmWidth, height = std::abs(int(dib.dsBmih.biHeight));
    auto* bits = static_cast<uint32_t*>(dib.dsBm.bmBits);
    if (FLook.ColorKey) {
        // What is not the key colour shows: runs of each row.
        const uint32_t key = (uint32_t(GetRValue(FLook.KeyColor)) << 16) | (uint32_t(GetGValue(FLook.KeyColor)) << 8) |
                             GetBValue(FLook.KeyColor);
        // What is not the key colour shows: runs of each row, a row like the
        // one above it making that one's rectangles taller.
        FKeyShape.clear();
        size_t above = 0, aboveCount = 0;
        for (int y = 0; y < height && y < 32768; ++y) {
            const uint32_t* row = bits + size_t(y) * size_t(width);
            const size_t first = FKeyShape.size();
            for (int x = 0; x < width && x < 32768;) {
                while (x < width && (row[x] & 0xFFFFFF) == key)
                    ++x;
                const int start = x;
                while (x < width && (row[x] & 0xFFFFFF) != key)
                    ++x;
                if (x > start)
                    FKeyShape.push_back(ToX(RECT{start, y, x, y + 1}));
            }
            const size_t count = FKeyShape.size() - first;
            const bool same =
                count == aboveCount && count > 0 &&
                std::equal(FKeyShape.begin() + first, FKeyShape.end(), FKeyShape.begin() + above,
                           [](const XRectangle& a, const XRectangle& b) { return a.x == b.x && a.width == b.width; });
            if (same) {
                FKeyShape.resize(first);
                for (size_t i = above; i < above + aboveCount; ++i)
                    ++FKeyShape[i].height;
            } else {
                above = first;
                aboveCount = count;
            }
        }
        ApplyShape();
    }
    if (!FPresented) {
        FPresented = true;
        SyncMap();
    }
    const RECT r = detail::IntersectRects(area, RECT{0, 0, width, height});
    if (detail::RectIsEmpty(r))
        return;
    XImage image{};
    image.width = width;
    image.height = height;
    image.format = ZPixmap;
    image.data = reinterpret_cast<char*>(bits);
    image.byte_order = LSBFirst;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = LSBFirst;
    image.bitmap_pad = 32;
    image.depth = FArgb ? 32 : B.OpaqueDepth;
    image.bytes_per_line = width * 4;
    image.bits_per_pixel = 32;
    image.red_mask = 0xFF0000;
    image.green_mask = 0xFF00;
    image.blue_mask = 0xFF;
    if (!XInitImage(&image))
        return;
    XPutImage(B.Dpy, FXid, FGc, &image, r.left, r.top, r.left, r.top, unsigned(r.right - r.left),
              unsigned(r.bottom - r.top));
}

void TX11Window::Activate()
{
    TX11Backend::TGuard guard(B);
    XRaiseWindow(B.Dpy, FXid);
    if (FInfo.ExStyle & WS_EX_NOACTIVATE)
        return;
    if (AskWindowManager()) {
        B.SendClient(B.Root, FXid, B.A._NET_ACTIVE_WINDOW, 1, long(B.LastTime), 0, 0, 0,
                     SubstructureRedirectMask | SubstructureNotifyMask);
        return;
    }
    // The focus can go only to a viewable window: when it is, or once it is.
    FActivatePending = !FViewable;
    if (FViewable)
        XSetInputFocus(B.Dpy, FXid, RevertToParent, CurrentTime);
}

void TX11Window::Mapped(bool viewable)
{
    FViewable = viewable;
    if (viewable && FActivatePending) {
        FActivatePending = false;
        XSetInputFocus(B.Dpy, FXid, RevertToParent, CurrentTime);
    }
    if (viewable)
        DropRetired();
    StateProperty(!viewable); // an iconified window counts once it is off the screen
}

void TX11Window::Configured(const XConfigureEvent& e)
{
    // Pop-ups are where we put them; reports older than our last request
    // are stale.
    if (Unmanaged() || e.serial < FConfigureSerial)
        return;
    // Restoring: our own place goes out once the window manager answers.
    if (FBoundsDeferred && FState != TNativeState::Maximized)
        return;
    int x = e.x, y = e.y;
    if (!e.send_event) { // real events are relative to the window manager's frame
        Window child;
        XTranslateCoordinates(B.Dpy, FXid, B.Root, 0, 0, &x, &y, &child);
        // The position is today's, the size the event's: with a later
        // report queued (the round trip read it in), that one tells.
        if (ConfigureQueued())
            return;
    }
    const RECT r{x, y, x + e.width, y + e.height};
    const RECT shown{FBounds.left, FBounds.top, FBounds.left + LONG(Extent(FBounds.left, FBounds.right)),
                     FBounds.top + LONG(Extent(FBounds.top, FBounds.bottom))};
    if (r == shown)
        return;
    FBounds = r;
    FReported = r;
    FReportedSerial = e.serial;
    ReportBounds(r);
}

void TX11Window::ReportBounds(const RECT& r)
{
    TBackendEvent out;
    out.Kind = TBackendEventKind::Moved;
    out.Wnd = FInfo.Wnd;
    out.Rect = r;
    out.State = FState; // the state the place belongs to
    B.Post(out);
}

bool TX11Window::ConfigureQueued() const
{
    // The predicate only looks: it takes no event.
    struct TLook {
        Window W;
        bool Found;
    } look{FXid, false};
    XEvent none;
    XCheckIfEvent(
        B.Dpy, &none,
        [](Display*, XEvent* e, XPointer arg) {
            auto* l = reinterpret_cast<TLook*>(arg);
            l->Found |= e->type == ConfigureNotify && e->xconfigure.window == l->W && e->xconfigure.event == l->W;
            return False;
        },
        reinterpret_cast<XPointer>(&look));
    return look.Found;
}

bool TX11Window::ShownState(TNativeState& state)
{
    const TX11Property icccm = B.GetProperty(FXid, B.A.WM_STATE, 64);
    if (icccm.Format != 32 || icccm.Count() < 1 || icccm.Long(0) == WithdrawnState)
        return false; // not managed (yet)
    bool hidden = icccm.Long(0) == IconicState, vert = false, horz = false;
    const TX11Property net = B.GetProperty(FXid, B.A._NET_WM_STATE, 4096);
    for (size_t i = 0; net.Format == 32 && i < net.Count(); ++i) {
        const Atom a = Atom(net.Long(i));
        hidden |= a == B.A._NET_WM_STATE_HIDDEN;
        vert |= a == B.A._NET_WM_STATE_MAXIMIZED_VERT;
        horz |= a == B.A._NET_WM_STATE_MAXIMIZED_HORZ;
    }
    // Iconified once it is off the screen as well: a map before that
    // de-iconifies nothing.
    state = hidden && !FViewable ? TNativeState::Minimized
            : vert && horz      ? TNativeState::Maximized
                                : TNativeState::Normal;
    return true;
}

void TX11Window::StateProperty(bool unmapped)
{
    TNativeState shown;
    if (!AskWindowManager() || !ShownState(shown))
        return;
    // Unmapped while asked to iconify: the window manager did, though the
    // properties may show it restored again already (activated meanwhile).
    if (unmapped && FAsking && FAsked == TNativeState::Minimized)
        shown = TNativeState::Minimized;
    if (FAsking && std::chrono::steady_clock::now() < FAskedAt + StateAnswerWait) {
        const bool answered = FAsked == TNativeState::Minimized || FAskedFrom != TNativeState::Minimized
                                  ? shown == FAsked
                                  : shown != TNativeState::Minimized;
        if (!answered)
            return; // on its way: what shows meanwhile tells nothing
        FAsking = false;
        FShownState = shown;
        AskState(); // what the window layer asked for meanwhile
    } else {
        FAsking = false;
        const bool changed = shown != FShownState;
        FShownState = shown;
        if (changed && shown != FState) // the user, through the window manager
            ReportState(shown);
    }
    if (FShownState == TNativeState::Maximized && FState == TNativeState::Maximized)
        FBoundsDeferred = false; // placed by the window manager, as asked
    else if (FBoundsDeferred && !PlacedByWindowManager())
        SendBounds();
}

void TX11Window::StateWaitOver()
{
    if (!FAsking || std::chrono::steady_clock::now() < FAskedAt + StateAnswerWait)
        return;
    FAsking = false;
    if (!AskWindowManager() || FState == FShownState)
        return;
    if (FState != FAsked)
        AskState(); // asked anew meanwhile
    else
        ReportState(FShownState); // turned down: the window stays as it is shown
}

void TX11Window::ReportState(TNativeState state)
{
    FState = state;
    FBoundsDeferred = false; // the window layer places it anew
    TBackendEvent out;
    out.Kind = TBackendEventKind::StateChanged;
    out.Wnd = FInfo.Wnd;
    out.State = state;
    B.Post(out);
}

void TX11Window::Exposed(const XExposeEvent& e)
{
    const RECT r{e.x, e.y, e.x + e.width, e.y + e.height};
    FExposed = detail::RectIsEmpty(FExposed) ? r
                                             : RECT{std::min(FExposed.left, r.left), std::min(FExposed.top, r.top),
                                                    std::max(FExposed.right, r.right),
                                                    std::max(FExposed.bottom, r.bottom)};
    if (e.count > 0)
        return;
    TBackendEvent out;
    out.Kind = TBackendEventKind::Exposed;
    out.Wnd = FInfo.Wnd;
    out.Rect = FExposed;
    FExposed = RECT{};
    B.Post(out);
}

void TX11Window::ApplyCursor(Cursor cursor) { XDefineCursor(B.Dpy, FXid, cursor); }
