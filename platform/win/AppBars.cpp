// Application bars: this program's bars are placed against each other and
// the monitor here; each one's strip is reserved on its native window, so
// the display's work area leaves it out for every other window.
#include <algorithm>
#include <vector>

#include "platform/win/Backend.h"
#include "platform/win/DesktopServices.h"
#include "platform/win/MessageCore.h"
#include "platform/win/Monitors.h"
#include "platform/win/WindowSystem.h"

namespace {
struct TAppBar {
    HWND Wnd = 0;
    UINT Callback = 0;
    UINT Edge = ABE_LEFT;
    RECT Strip{}; // as last set; empty before the first ABM_SETPOS
};

// In the order of registration: an earlier bar lies nearer its edge.
std::vector<TAppBar>& Bars()
{
    static auto* bars = new std::vector<TAppBar>;
    return *bars;
}

std::vector<TAppBar>::iterator Find(HWND wnd)
{
    return std::find_if(Bars().begin(), Bars().end(), [&](const TAppBar& b) { return b.Wnd == wnd; });
}

void DropClosedWindows()
{
    std::erase_if(Bars(), [](const TAppBar& b) { return !IsWindow(b.Wnd); });
}

void Reserve(HWND handle, UINT edge, const RECT& strip)
{
    auto wnd = Lookup(handle);
    if (!wnd)
        return;
    TWindowGuard lock(WindowLock());
    TWnd& root = RootOf(*wnd);
    root.ReservedEdge = edge;
    root.ReservedStrip = strip;
    if (root.Native)
        root.Native->ReserveEdge(edge, strip);
}

void NotifyOthers(HWND changed)
{
    for (const TAppBar& b : Bars())
        if (b.Wnd != changed)
            PostMessage(b.Wnd, b.Callback, ABN_POSCHANGED, 0);
}

// [from, to) kept inside [lo, hi).
void Clamp(LONG& from, LONG& to, LONG lo, LONG hi)
{
    from = std::max(from, lo);
    to = std::max(from, std::min(to, hi));
}

// A span of `size` at the low end of [lo, hi), or at its high end, cut to it.
void AtEnd(LONG& from, LONG& to, LONG size, LONG lo, LONG hi, bool atLow)
{
    if (atLow) {
        from = lo;
        to = std::max(lo, std::min(lo + size, hi));
    } else {
        to = hi;
        from = std::min(hi, std::max(hi - size, lo));
    }
}

// rc moved to the edge of its monitor, inside what the bars before `bar`
// leave of the monitor's area for bars; its thickness kept where it fits.
RECT Place(std::vector<TAppBar>::const_iterator bar, UINT edge, RECT rc)
{
    const HMONITOR monitor = MonitorFromRect(&rc, MONITOR_DEFAULTTONEAREST);
    RECT area{};
    if (!MonitorWorkAreaForBars(monitor, area))
        return rc;
    for (auto b = Bars().cbegin(); b != bar; ++b) {
        if (detail::RectIsEmpty(b->Strip) || MonitorFromRect(&b->Strip, MONITOR_DEFAULTTONEAREST) != monitor)
            continue;
        switch (b->Edge) {
        case ABE_LEFT: area.left = std::max(area.left, b->Strip.right); break;
        case ABE_TOP: area.top = std::max(area.top, b->Strip.bottom); break;
        case ABE_RIGHT: area.right = std::min(area.right, b->Strip.left); break;
        default: area.bottom = std::min(area.bottom, b->Strip.top); break;
        }
    }
    const LONG width = std::max<LONG>(rc.right - rc.left, 0), height = std::max<LONG>(rc.bottom - rc.top, 0);
    if (edge == ABE_LEFT || edge == ABE_RIGHT) {
        Clamp(rc.top, rc.bottom, area.top, area.bottom);
        AtEnd(rc.left, rc.right, width, area.left, area.right, edge == ABE_LEFT);
    } else {
        Clamp(rc.left, rc.right, area.left, area.right);
        AtEnd(rc.top, rc.bottom, height, area.top, area.bottom, edge == ABE_TOP);
    }
    return rc;
}
} // namespace

UINT_PTR SHAppBarMessage(DWORD message, APPBARDATA* data)
{
    if (!data || data->cbSize < sizeof(APPBARDATA))
        return 0;
    DropClosedWindows();
    auto bar = Find(data->hWnd);
    switch (message) {
    case ABM_NEW:
        if (bar != Bars().end() || !IsWindow(data->hWnd))
            return 0;
        Bars().push_back(TAppBar{data->hWnd, data->uCallbackMessage});
        return 1;
    case ABM_REMOVE: {
        if (bar == Bars().end())
            return 0;
        const bool held = !detail::RectIsEmpty(bar->Strip);
        Bars().erase(bar);
        if (held) {
            Reserve(data->hWnd, ABE_LEFT, RECT{});
            NotifyOthers(data->hWnd);
        }
        return 1;
    }
    case ABM_QUERYPOS:
    case ABM_SETPOS:
        if (bar == Bars().end() || data->uEdge > ABE_BOTTOM)
            return 0;
        data->rc = Place(bar, data->uEdge, data->rc);
        if (message == ABM_SETPOS && (data->rc != bar->Strip || data->uEdge != bar->Edge)) {
            bar->Edge = data->uEdge;
            bar->Strip = data->rc;
            Reserve(data->hWnd, bar->Edge, bar->Strip);
            NotifyOthers(data->hWnd);
        }
        return 1;
    default: return 0;
    }
}

void AppBarsWorkAreaChanged()
{
    DropClosedWindows();
    NotifyOthers(0);
}
