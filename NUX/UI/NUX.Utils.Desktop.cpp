/*
 * Answers questions about monitors, the taskbar, the foreground window and the cursor by asking
 * Windows. The free routines go through one helper, made on first use, which maps a system monitor
 * handle to an object in its cached list; most then fall back to the primary monitor or to an
 * empty rectangle. A monitor object stores just its handle and index and reads bounds, work area
 * and DPI anew at each call. The list is rebuilt on a display or setting message, on a handle it
 * does not know, and when it is empty or shows no primary monitor.
 */
#include "NUX/UI/NUX.Utils.Desktop.h"

#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "platform/rtl/Geometry.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/DesktopServices.h"
#include "platform/win/Input.h"
#include "platform/win/SystemSettings.h"
#include "platform/win/Windows.h"

IMPLEMENT_CLASS(TNUXMonitor)
IMPLEMENT_CLASS(TNUXScreenHelper)

namespace {
TNUXScreenHelper* gScreenHelper = nullptr;

void FinalizeDesktop() { FreeAndNil(gScreenHelper); }

// AInfo may be read only after a true result. False covers both a null handle and one that the
// system no longer knows, which is how a monitor object outlives its screen without giving old
// bounds.
bool ReadInfo(HMONITOR AHandle, MONITORINFO& AInfo) { return AHandle && GetMonitorInfo(AHandle, &AInfo); }

TRect BoundsOf(TNUXMonitor* AMonitor) { return AMonitor ? AMonitor->BoundsRect() : TRect(); }

// The primary monitor can be missing too, so callers still have to check the result for null.
TNUXMonitor* OrPrimary(TNUXMonitor* AMonitor) { return AMonitor ? AMonitor : MonitorGetDefault(); }
} // namespace

const TUnit NUXUtilsDesktopUnit{"NUX.Utils.Desktop", nullptr, &FinalizeDesktop};

// --- TNUXMonitor -----------------------------------------------------------------

TRect TNUXMonitor::BoundsRect() const
{
    MONITORINFO info;
    return ReadInfo(FHandle, info) ? ToRect(info.rcMonitor) : TRect();
}

TRect TNUXMonitor::WorkareaRect() const
{
    MONITORINFO info;
    return ReadInfo(FHandle, info) ? ToRect(info.rcWork) : TRect();
}

bool TNUXMonitor::HandleIsValid() const
{
    MONITORINFO info;
    return ReadInfo(FHandle, info);
}

bool TNUXMonitor::Primary() const
{
    MONITORINFO info;
    return ReadInfo(FHandle, info) && (info.dwFlags & MONITORINFOF_PRIMARY);
}

Integer TNUXMonitor::PixelsPerInch() const
{
    // Per-monitor DPI came with Windows 8.1, which the version flags do not
    // tell apart from 8.0: only systems of version 10 ask for it.
    UINT dpiX = 0, dpiY = 0;
    // One axis is enough, as Windows reports the same value for both. A failed call or a zero
    // falls through to the screen's DPI, and without a Screen object to the system's.
    if (IsWin10OrLater && Succeeded(GetDpiForMonitor(FHandle, MDT_EFFECTIVE_DPI, &dpiX, &dpiY)) && dpiX)
        return Integer(dpiX);
    return Screen ? Screen->PixelsPerInch() : Integer(GetDpiForSystem());
}

// --- TNUXScreenHelper ------------------------------------------------------------

TNUXScreenHelper::TNUXScreenHelper()
{
    // Without a message window the helper gets no change messages, and the list is renewed only by
    // lookups that miss. The destructor builds its handler from the same object and method, so
    // that it matches the one added here.
    if (TNUXMessageWindow* window = GlobalMessageWindow())
        window->HandlerAdd(TNUXMessageWindowHandler(this, &TNUXScreenHelper::HandleMessage));
}

TNUXScreenHelper::~TNUXScreenHelper()
{
    if (TNUXMessageWindow* window = GlobalMessageWindow())
        window->HandlerRemove(TNUXMessageWindowHandler(this, &TNUXScreenHelper::HandleMessage));
}

void TNUXScreenHelper::Refresh()
{
    // All monitor pointers handed out before this call are out of date after it.
    FMonitors.Clear();
    EnumDisplayMonitors(
        0, nullptr,
        [](HMONITOR AMonitor, HDC, RECT*, LPARAM AData) -> BOOL {
            // A lambda without captures is needed for the system callback, so the list travels in
            // the data parameter. The count before adding serves as the index: the first monitor
            // gets 0, the second 1.
            auto* list = reinterpret_cast<TNUXObjectList<TNUXMonitor>*>(AData);
            list->Add(New<TNUXMonitor>(AMonitor, list->Count()));
            return true;
        },
        reinterpret_cast<LPARAM>(&FMonitors));
}

TNUXMonitor* TNUXScreenHelper::FindByHandle(HMONITOR AHandle)
{
    // The first pass searches the cached list; a miss rebuilds it and the second pass searches
    // once more. This also fills the list on first use. The limit of two keeps a handle that
    // Windows does not list from causing endless rebuilds.
    for (int attempt = 0; attempt < 2; ++attempt) {
        for (TNUXMonitor* monitor : FMonitors)
            if (monitor->Handle() == AHandle)
                return monitor;
        if (!AHandle || attempt > 0)
            break;
        Refresh();
    }
    return nullptr;
}

TNUXMonitor* TNUXScreenHelper::FindByPoint(const TPoint& P)
{
    // A point outside all screens still gives the closest monitor's handle.
    return FindByHandle(MonitorFromPoint(ToPOINT(P), MONITOR_DEFAULTTONEAREST));
}

TNUXMonitor* TNUXScreenHelper::FindByWnd(HWND AWnd)
{
    return FindByHandle(MonitorFromWindow(AWnd, MONITOR_DEFAULTTONEAREST));
}

TNUXMonitor* TNUXScreenHelper::GetMonitor(Integer AIndex) const
{
    return AIndex >= 0 && AIndex < FMonitors.Count() ? FMonitors[AIndex] : nullptr;
}

TNUXMonitor* TNUXScreenHelper::PrimaryOfList() const
{
    for (TNUXMonitor* monitor : FMonitors)
        if (monitor->Primary())
            return monitor;
    return nullptr;
}

TNUXMonitor* TNUXScreenHelper::GetPrimaryMonitor()
{
    if (TNUXMonitor* monitor = PrimaryOfList())
        return monitor;
    // Reached while the list is still empty, or when no cached handle answers as primary any more.
    Refresh();
    return PrimaryOfList();
}

void TNUXScreenHelper::HandleMessage(TMessage& AMessage, bool&)
{
    if (AMessage.Msg == WM_SETTINGCHANGE || AMessage.Msg == WM_DISPLAYCHANGE)
        Refresh();
}

// --- Free routines ---------------------------------------------------------------

TNUXScreenHelper* ScreenHelper()
{
    if (!gScreenHelper)
        gScreenHelper = New<TNUXScreenHelper>();
    return gScreenHelper;
}

TNUXMonitor* MonitorGetDefault() { return ScreenHelper()->GetPrimaryMonitor(); }

TRect MonitorGetDefaultBounds() { return BoundsOf(MonitorGetDefault()); }

TNUXMonitor* MonitorGetByWindow(HWND AWnd) { return OrPrimary(ScreenHelper()->FindByWnd(AWnd)); }

TNUXMonitor* MonitorGetByPoint(const TPoint& P) { return OrPrimary(ScreenHelper()->FindByPoint(P)); }

TNUXMonitor* MonitorGet(Integer AIndex)
{
    TNUXScreenHelper* helper = ScreenHelper();
    // GetMonitor never fills the list itself, so an unused helper is refreshed first. With two
    // monitors, indexes 0 and 1 are found and 5 gives the primary one.
    if (helper->MonitorCount() == 0)
        helper->Refresh();
    return OrPrimary(helper->GetMonitor(AIndex));
}

// A window across two screens belongs to the one under its centre: Left 1900 and Right 2100 give
// 2000, which lies on a second monitor that starts at 1920.
TNUXMonitor* MonitorGetByRect(const TRect& R)
{
    // Integer division rounds toward zero, as the centre is defined.
    return MonitorGetByPoint(Point((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2));
}

TRect MonitorGetBoundsByIndex(Integer AIndex) { return BoundsOf(MonitorGet(AIndex)); }

TRect MonitorGetBounds(HWND AWnd) { return BoundsOf(MonitorGetByWindow(AWnd)); }

TRect MonitorGetBoundsAt(const TPoint& P) { return BoundsOf(MonitorGetByPoint(P)); }

TRect MonitorGetWorkArea(const TPoint& P)
{
    TNUXMonitor* monitor = MonitorGetByPoint(P);
    return monitor ? monitor->WorkareaRect() : TRect();
}

TRect detail::DesktopAreaWithTaskbar(TRect ABounds, const TNUXTaskbarInfo& ATaskbar)
{
    const TRect& bar = ATaskbar.Bounds;
    // Rectangles that merely touch do not intersect. The last two tests reject an empty bar, which
    // is what GetTaskbarInfo returns without a taskbar.
    const bool intersects = bar.Left < ABounds.Right && ABounds.Left < bar.Right && bar.Top < ABounds.Bottom &&
                            ABounds.Top < bar.Bottom && bar.Left < bar.Right && bar.Top < bar.Bottom;
    if (!intersects || ATaskbar.AutoHide)
        return ABounds;
    // Just the side that holds the bar moves, up to the bar's inner edge. Bounds of 0, 0, 1920,
    // 1080 with a bottom bar from 1040 to 1080 end at Bottom 1040.
    switch (ATaskbar.Edge) {
    case ABE_LEFT:
        ABounds.Left = bar.Right;
        break;
    case ABE_TOP:
        ABounds.Top = bar.Bottom;
        break;
    case ABE_RIGHT:
        ABounds.Right = bar.Left;
        break;
    case ABE_BOTTOM:
        ABounds.Bottom = bar.Top;
        break;
    }
    return ABounds;
}

TRect MonitorGetDesktopArea(const TPoint& P)
{
    // Starts from the full bounds and not the work area, so space reserved by docked bars other
    // than the taskbar stays included.
    return detail::DesktopAreaWithTaskbar(MonitorGetBoundsAt(P), GetTaskbarInfo());
}

bool MonitorIsFullScreenApplicationRunning(TNUXMonitor* AMonitor)
{
    const HWND wnd = GetForegroundWindow();
    // The desktop's own windows can cover a whole monitor and would otherwise count as a
    // full-screen application.
    if (!wnd || IsDesktopWindow(wnd))
        return false;
    TNUXMonitor* monitor = ScreenHelper()->FindByWnd(wnd);
    if (!monitor || (AMonitor && monitor->Handle() != AMonitor->Handle()))
        return false;
    RECT r;
    if (!GetWindowRect(wnd, &r))
        return false;
    const TRect bounds = monitor->BoundsRect();
    // Size alone is compared, not position. On a 1920 by 1080 monitor a window of that size
    // passes, and one of 1920 by 1040 that leaves room for the taskbar does not.
    return r.right - r.left >= bounds.Width() && r.bottom - r.top >= bounds.Height();
}

bool IsDesktopWindow(HWND AWnd)
{
    // A longer class name is cut to fit, which does no harm because both names compared below are
    // far shorter.
    char16_t name[64];
    const int length = GetClassName(AWnd, name, 64);
    if (length <= 0)
        return false;
    const std::u16string_view className(name, size_t(length));
    return WideCompare(className, u"progman", true) == 0 || WideCompare(className, u"WorkerW", true) == 0;
}

TNUXTaskbarInfo GetTaskbarInfo()
{
    TNUXTaskbarInfo result;
    HWND wnd = FindWindow(u"ShellTrayWnd", nullptr);
    // Shell_TrayWnd is the class of Explorer's taskbar; it is looked up when the first name finds
    // no window.
    if (!wnd)
        wnd = FindWindow(u"Shell_TrayWnd", nullptr);
    if (!wnd)
        return result;
    APPBARDATA data;
    data.hWnd = wnd;
    SHAppBarMessage(ABM_GETTASKBARPOS, &data);
    result.Edge = data.uEdge;
    result.Bounds = ToRect(data.rc);
    // The state comes back as a set of bits, so the auto-hide bit is masked out; other bits leave
    // AutoHide false.
    result.AutoHide = SHAppBarMessage(ABM_GETSTATE, &data) & ABS_AUTOHIDE;
    return result;
}

HWND WindowFromCursor()
{
    POINT p;
    // Both calls use screen coordinates, so the point needs no conversion.
    return GetCursorPos(&p) ? WindowFromPoint(p) : 0;
}

TSize GetCursorSize() { return TSize{GetSystemMetrics(SM_CXCURSOR), GetSystemMetrics(SM_CYCURSOR)}; }

TPoint MouseCursorPos()
{
    POINT p;
    return GetCursorPos(&p) ? Point(p.x, p.y) : Point(-1, -1);
}
