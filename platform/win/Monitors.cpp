/*
 * Finds the monitor for a point, rectangle or window, answers its bounds and DPI, and tells
 * top-level windows when these change. Queries read one cached table, filled from the back end on
 * first use and replaced by MonitorsChanged. Searches by position end in FromRect, which takes the
 * largest overlap and otherwise falls back by the flags; the DPI of a window builds on that.
 * WindowLock() guards the table and is taken again by nested calls on the same thread, so it must
 * stay re-entrant. Messages and callbacks go out after the lock is released, working from copied
 * handles.
 */
#include "platform/win/Monitors.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <unordered_map>

#include "platform/gfx/DC.h"
#include "platform/rtl/RtlMath.h"
#include "platform/win/DesktopServices.h"
#include "platform/win/Messages.h"
#include "platform/win/SystemSettings.h"
#include "platform/win/WindowSystem.h"

namespace {
struct TMonitor {
    HMONITOR Handle;
    TMonitorDesc Desc;
};

struct TMonitorTable {
    bool Loaded = false;
    std::vector<TMonitor> Monitors;
    std::unordered_map<UInt64, HMONITOR> Handles; // back-end id -> handle, for good
};

// Guarded by WindowLock(), like every call into the back end.
TMonitorTable& MonitorTable()
{
    // Never deleted, so the table stays usable while static objects are destroyed at exit.
    static TMonitorTable* table = new TMonitorTable;
    return *table;
}

// Replaces the monitor list but keeps the id-to-handle map, so a monitor that comes back under the
// same id gets its old handle.
void Load(TMonitorTable& table)
{
    std::vector<TMonitorDesc> descs = WindowBackend().Monitors();
    table.Monitors.clear();
    for (TMonitorDesc& desc : descs) {
        // operator[] inserts 0 for an id not seen before, which the next test takes as "no handle
        // yet".
        HMONITOR& handle = table.Handles[desc.Id];
        if (!handle)
            handle = NewHandleValue();
        table.Monitors.push_back(TMonitor{handle, std::move(desc)});
    }
    table.Loaded = true;
}

// The reference points into the table, and Load rewrites that vector: use it only under the lock,
// and copy what must outlive a reload.
const std::vector<TMonitor>& Monitors()
{
    TMonitorTable& table = MonitorTable();
    if (!table.Loaded)
        Load(table);
    return table.Monitors;
}

const TMonitor* Find(HMONITOR handle)
{
    for (const TMonitor& m : Monitors())
        if (m.Handle == handle)
            return &m;
    return nullptr;
}

// Without a monitor marked primary the first one stands in; nullptr only when there are no
// monitors.
const TMonitor* Primary()
{
    const auto& all = Monitors();
    for (const TMonitor& m : all)
        if (m.Desc.Primary)
            return &m;
    return all.empty() ? nullptr : &all.front();
}

// Shared area in pixels. The product is taken in 64 bits, as two int sides could overflow.
Int64 Overlap(const RECT& a, const RECT& b)
{
    const RECT r = detail::IntersectRects(a, b);
    return detail::RectIsEmpty(r) ? 0 : Int64(r.right - r.left) * (r.bottom - r.top);
}

// Squared distance between two rectangles (0 when they touch or overlap).
Int64 Distance(const RECT& a, const RECT& b)
{
    // Right and bottom are exclusive, so the gap counts from the last pixel inside: right 100
    // against left 150 gives 51, and against left 100 gives 1. Widening before subtracting avoids
    // int overflow.
    const Int64 dx = std::max<Int64>({0, Int64(b.left) - a.right + 1, Int64(a.left) - b.right + 1});
    const Int64 dy = std::max<Int64>({0, Int64(b.top) - a.bottom + 1, Int64(a.top) - b.bottom + 1});
    return dx * dx + dy * dy;
}

// Chooses when nothing overlaps. MONITOR_DEFAULTTONULL and unknown flags give 0, as does an empty
// monitor list. At equal distance the earlier monitor in back-end order wins.
HMONITOR Fallback(const RECT& r, DWORD flags)
{
    if (flags == MONITOR_DEFAULTTOPRIMARY) {
        const TMonitor* primary = Primary();
        return primary ? primary->Handle : 0;
    }
    if (flags != MONITOR_DEFAULTTONEAREST)
        return 0;
    HMONITOR best = 0;
    Int64 bestDistance = LLONG_MAX;
    for (const TMonitor& m : Monitors())
        if (Int64 d = Distance(r, m.Desc.Bounds); d < bestDistance) {
            bestDistance = d;
            best = m.Handle;
        }
    return best;
}

// Starting from 0 with a strict comparison leaves `best` at 0 when nothing overlaps, and gives a
// tie to the earlier monitor.
HMONITOR FromRect(const RECT& r, DWORD flags)
{
    HMONITOR best = 0;
    Int64 bestOverlap = 0;
    for (const TMonitor& m : Monitors())
        if (Int64 overlap = Overlap(r, m.Desc.Bounds); overlap > bestOverlap) {
            bestOverlap = overlap;
            best = m.Handle;
        }
    return best ? best : Fallback(r, flags);
}

// One pixel in size, since an empty rectangle would overlap nothing.
RECT PointRect(POINT p) { return RECT{p.x, p.y, p.x + 1, p.y + 1}; }

// Handles are copied under the lock and served without it: SendMessage can block on another
// thread, which may need the lock to answer. A handler may destroy later windows in the list,
// hence the IsWindow test.
void SendToTopLevels(UINT msg, WPARAM wParam, LPARAM lParam)
{
    std::vector<HWND> all;
    {
        TWindowGuard lock(WindowLock());
        for (TWnd* top : TopLevels())
            all.push_back(top->Handle);
    }
    for (HWND wnd : all)
        if (IsWindow(wnd))
            SendMessage(wnd, msg, wParam, lParam);
}
} // namespace

HMONITOR MonitorFromPoint(POINT point, DWORD flags)
{
    TWindowGuard lock(WindowLock());
    return FromRect(PointRect(point), flags);
}

HMONITOR MonitorFromRect(const RECT* rect, DWORD flags)
{
    if (!rect)
        return 0;
    TWindowGuard lock(WindowLock());
    RECT r = detail::NormalizedRect(*rect);
    if (r.right == r.left)
        ++r.right; // an empty rectangle still lies somewhere
    if (r.bottom == r.top)
        ++r.bottom;
    return FromRect(r, flags);
}

HMONITOR MonitorFromWindow(HWND handle, DWORD flags)
{
    auto wnd = Lookup(handle);
    if (!wnd) {
        errno = EINVAL;
        // An unknown window is treated as the point 0,0, so the other flags still yield a monitor.
        return flags == MONITOR_DEFAULTTONULL ? 0 : MonitorFromPoint(POINT{0, 0}, flags);
    }
    RECT r;
    {
        TWindowGuard lock(WindowLock());
        TWnd& root = RootOf(*wnd);
        r = root.ShowCmd == SW_SHOWMINIMIZED ? root.NormalRect : root.Rect;
    }
    return MonitorFromRect(&r, flags);
}

bool MonitorWorkAreaForBars(HMONITOR monitor, RECT& area)
{
    TWindowGuard lock(WindowLock());
    const TMonitor* m = Find(monitor);
    if (!m)
        return false;
    // The output is written only for a known monitor; an empty bar area means the ordinary work
    // area applies.
    area = detail::RectIsEmpty(m->Desc.WorkAreaForBars) ? m->Desc.WorkArea : m->Desc.WorkAreaForBars;
    return true;
}

BOOL GetMonitorInfo(HMONITOR monitor, MONITORINFO* info)
{
    if (!info || (info->cbSize != sizeof(MONITORINFO) && info->cbSize != sizeof(MONITORINFOEX))) {
        errno = EINVAL;
        return 0;
    }
    TWindowGuard lock(WindowLock());
    const TMonitor* m = Find(monitor);
    if (!m) {
        errno = EINVAL;
        return 0;
    }
    info->rcMonitor = m->Desc.Bounds;
    info->rcWork = m->Desc.WorkArea;
    info->dwFlags = m->Desc.Primary ? MONITORINFOF_PRIMARY : 0;
    // The size checked above is what tells the larger record apart and permits the cast. Longer
    // names are cut to 31 characters plus the terminator.
    if (info->cbSize == sizeof(MONITORINFOEX)) {
        auto* ex = static_cast<MONITORINFOEX*>(info);
        const size_t n = std::min<size_t>(m->Desc.Name.size(), CCHDEVICENAME - 1);
        std::copy_n(m->Desc.Name.data(), n, ex->szDevice);
        ex->szDevice[n] = 0;
    }
    return 1;
}

BOOL EnumDisplayMonitors(HDC hdc, const RECT* clip, MONITORENUMPROC callback, LPARAM lParam)
{
    if (hdc || !callback) {
        errno = EINVAL;
        return 0;
    }
    // The callback runs on a snapshot without the lock, so it may call back in here. Stopping
    // early still returns 1.
    std::vector<std::pair<HMONITOR, RECT>> list;
    {
        TWindowGuard lock(WindowLock());
        for (const TMonitor& m : Monitors())
            if (!clip || Overlap(*clip, m.Desc.Bounds) > 0)
                list.emplace_back(m.Handle, clip ? detail::IntersectRects(*clip, m.Desc.Bounds) : m.Desc.Bounds);
    }
    for (auto& [handle, rect] : list)
        if (!callback(handle, 0, &rect, lParam))
            break;
    return 1;
}

HRESULT GetDpiForMonitor(HMONITOR monitor, MONITOR_DPI_TYPE, UINT* dpiX, UINT* dpiY)
{
    if (!dpiX || !dpiY)
        return E_POINTER;
    TWindowGuard lock(WindowLock());
    const TMonitor* m = Find(monitor);
    if (!m)
        return E_INVALIDARG;
    *dpiX = *dpiY = m->Desc.Dpi;
    return S_OK;
}

UINT GetDpiForWindow(HWND handle)
{
    auto wnd = Lookup(handle);
    if (!wnd)
        return 0;
    TWindowGuard lock(WindowLock());
    TWnd& root = RootOf(*wnd);
    // 0 means not determined yet. Once stored, the value stays until CheckWindowDpi replaces it,
    // even if the window has moved meanwhile.
    if (!root.Dpi)
        root.Dpi = DpiAtRect(root.ShowCmd == SW_SHOWMINIMIZED ? root.NormalRect : root.Rect);
    return root.Dpi;
}

UINT GetDpiForSystem()
{
    const HDC screen = CreateCompatibleDC(0);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    DeleteDC(screen);
    return UINT(dpi);
}

UINT DpiAtRect(const RECT& screen)
{
    TWindowGuard lock(WindowLock());
    const TMonitor* m = Find(MonitorFromRect(&screen, MONITOR_DEFAULTTONEAREST));
    // The nearest monitor is missing only when there are none at all.
    return m ? m->Desc.Dpi : GetDpiForSystem();
}

void CheckWindowDpi(HWND handle)
{
    auto wnd = Lookup(handle);
    if (!wnd)
        return;
    RECT suggested;
    UINT dpi;
    {
        TWindowGuard lock(WindowLock());
        if (wnd->ParentWnd)
            return;
        const RECT r = wnd->ShowCmd == SW_SHOWMINIMIZED ? wnd->NormalRect : wnd->Rect;
        dpi = DpiAtRect(r);
        const UINT old = wnd->Dpi;
        // Stored before the message goes out, so a handler asking GetDpiForWindow gets the new
        // value.
        wnd->Dpi = dpi;
        if (dpi == old || old == 0) // the first look announces nothing
            return;
        // From 96 to 144 DPI, a window from 100 to 900 across is suggested 100 to 1300: the width
        // 800 becomes 1200.
        suggested = RECT{r.left, r.top, r.left + MulDiv(r.right - r.left, Integer(dpi), Integer(old)),
                         r.top + MulDiv(r.bottom - r.top, Integer(dpi), Integer(old))};
    }
    // `suggested` lives on this stack, so the receiver must not keep the pointer after handling
    // the message.
    SendMessage(handle, WM_DPICHANGED, MAKEWPARAM(WORD(dpi), WORD(dpi)), reinterpret_cast<LPARAM>(&suggested));
}

void CompositionChanged() { SendToTopLevels(WM_DWMCOMPOSITIONCHANGED, 0, 0); }

void MonitorsChanged()
{
    std::vector<TMonitor> before;
    RECT primary{};
    bool changed, workAreas = false;
    {
        TWindowGuard lock(WindowLock());
        TMonitorTable& table = MonitorTable();
        // A copy, because Load clears the vector. The table is reloaded before any message is
        // sent, so handlers already see the new monitors.
        before = Monitors();
        Load(table);
        const auto& after = table.Monitors;
        changed = before.size() != after.size();
        for (size_t i = 0; i < after.size(); ++i) {
            const TMonitor* was = nullptr;
            for (const TMonitor& b : before)
                if (b.Handle == after[i].Handle)
                    was = &b;
            // Swapping one monitor for another keeps the count equal, but the new handle finds no
            // match and so counts as a change.
            if (!was || was->Desc.Bounds != after[i].Desc.Bounds || was->Desc.Dpi != after[i].Desc.Dpi ||
                was->Desc.Primary != after[i].Desc.Primary)
                changed = true;
            if (!was || was->Desc.WorkArea != after[i].Desc.WorkArea)
                workAreas = true;
        }
        if (const TMonitor* p = Primary())
            primary = p->Desc.Bounds;
    }
    if (changed)
        SendToTopLevels(WM_DISPLAYCHANGE, 32,
                        MAKELPARAM(WORD(primary.right - primary.left), WORD(primary.bottom - primary.top)));
    if (workAreas) {
        SendToTopLevels(WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
        AppBarsWorkAreaChanged();
    }
    // Listed afresh, since the handlers above may have created or closed windows. CheckWindowDpi
    // skips handles that no longer exist and windows whose DPI is the same.
    std::vector<HWND> all;
    {
        TWindowGuard lock(WindowLock());
        for (TWnd* top : TopLevels())
            all.push_back(top->Handle);
    }
    for (HWND wnd : all)
        CheckWindowDpi(wnd);
}
