/*
 * Links windows into a tree of raw pointers, each sibling list running from the top of the z-order
 * down, and works out positions and paintable areas from it. Rect counts from the parent's client
 * area (the screen for a top-level window) and Client from the window's own corner, so geometry
 * comes from walking up ParentWnd. Clipping regions are built in top-level window coordinates.
 * Style and ExStyle have the record's own lock, which is taken briefly while the tree lock is
 * held. At the end of a window's life ForgetWindowState takes it out of this shared state.
 */
#include "platform/win/WindowSystem.h"

#include <algorithm>

#include "platform/gfx/DC.h"
#include "platform/gfx/Region.h"

// Recursive, because functions such as ForgetWindowState take it themselves and may also run on a
// thread that already holds it.
std::recursive_mutex& WindowLock()
{
    static std::recursive_mutex* lock = new std::recursive_mutex; // never destroyed: windows may outlive statics
    return *lock;
}

// The shared pointer keeps the record alive while a caller works on it, even when a message
// handler destroys the window meanwhile; callers that send messages test IsWindow again
// afterwards.
std::shared_ptr<TWnd> Lookup(HWND wnd) { return wnd ? FindWnd(wnd) : nullptr; }

DWORD StyleOf(TWnd& wnd)
{
    std::lock_guard guard(wnd.Lock);
    return wnd.Style;
}

DWORD ExStyleOf(TWnd& wnd)
{
    std::lock_guard guard(wnd.Lock);
    return wnd.ExStyle;
}

void SetStyleBits(TWnd& wnd, DWORD bits, bool on)
{
    std::lock_guard guard(wnd.Lock);
    wnd.Style = on ? wnd.Style | bits : wnd.Style & ~bits;
}

TPixRegion RegionOf(HRGN rgn)
{
    TPixRegion region;
    // The first call only asks for the size in bytes. The second has to fill exactly that many,
    // otherwise the region stays empty.
    const DWORD size = rgn ? GetRegionData(rgn, 0, nullptr) : 0;
    if (size == 0)
        return region;
    std::vector<std::uint64_t> buffer((size + 7) / 8); // aligned for the header and the rectangles
    auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
    if (GetRegionData(rgn, size, data) != size)
        return region;
    const auto* rects = reinterpret_cast<const RECT*>(data->Buffer);
    std::vector<pixman_box32_t> boxes(data->rdh.nCount);
    for (DWORD i = 0; i < data->rdh.nCount; ++i)
        boxes[i] = pixman_box32_t{rects[i].left, rects[i].top, rects[i].right, rects[i].bottom};
    region.SetBoxes(boxes);
    return region;
}

namespace {
std::vector<std::uint64_t> RegionData(const TPixRegion& region)
{
    auto boxes = region.Boxes();
    const size_t bytes = sizeof(RGNDATAHEADER) + boxes.size() * sizeof(RECT);
    std::vector<std::uint64_t> buffer((bytes + 7) / 8);
    auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
    data->rdh = RGNDATAHEADER{};
    data->rdh.nCount = DWORD(boxes.size());
    data->rdh.rcBound = region.Bounds();
    auto* rects = reinterpret_cast<RECT*>(data->Buffer);
    for (size_t i = 0; i < boxes.size(); ++i)
        rects[i] = RECT{boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2};
    return buffer;
}
} // namespace

HRGN NewRegion(const TPixRegion& region)
{
    if (region.IsEmpty())
        return CreateRectRgn(0, 0, 0, 0);
    auto buffer = RegionData(region);
    auto* data = reinterpret_cast<const RGNDATA*>(buffer.data());
    // The size is counted from the rectangles again, because the buffer was rounded up to whole
    // 8-byte words.
    return ExtCreateRegion(nullptr, DWORD(sizeof(RGNDATAHEADER) + data->rdh.nCount * sizeof(RECT)), data);
}

void StoreRegion(HRGN rgn, const TPixRegion& region)
{
    // The caller's handle must stay the same, so the new shape is copied into it and the temporary
    // region deleted.
    HRGN made = NewRegion(region);
    CombineRgn(rgn, made, 0, RGN_COPY);
    DeleteObject(made);
}

// --- Tree ---

std::vector<TWnd*>& TopLevels()
{
    static std::vector<TWnd*>* list = new std::vector<TWnd*>;
    return *list;
}

std::vector<TWnd*>& Siblings(TWnd& wnd) { return wnd.ParentWnd ? wnd.ParentWnd->Children : TopLevels(); }

TWnd& RootOf(TWnd& wnd)
{
    TWnd* w = &wnd;
    while (w->ParentWnd)
        w = w->ParentWnd;
    return *w;
}

bool IsDescendant(TWnd& ancestor, TWnd& wnd)
{
    for (TWnd* w = &wnd; w; w = w->ParentWnd)
        if (w == &ancestor)
            return true;
    return false;
}

void LinkWindow(TWnd& wnd, TWnd* parent, bool atTop)
{
    // ParentWnd is set first because Siblings picks the list by it. The window must not be in a
    // list already: nothing here removes an earlier entry.
    wnd.ParentWnd = parent;
    wnd.Parent = parent ? parent->Handle : 0;
    std::vector<TWnd*>& list = Siblings(wnd);
    if (!parent) {
        // Topmost windows come first; a window joins the top of its band.
        const bool topmost = ExStyleOf(wnd) & WS_EX_TOPMOST;
        // With T for topmost and N for others, in the list T1 T2 N1 N2 a topmost window goes
        // before T1 or before N1, another one before N1 or after N2.
        auto bandStart = topmost ? list.begin() : std::find_if(list.begin(), list.end(), [](TWnd* w) {
            return !(ExStyleOf(*w) & WS_EX_TOPMOST);
        });
        auto bandEnd = topmost ? std::find_if(list.begin(), list.end(), [](TWnd* w) {
            return !(ExStyleOf(*w) & WS_EX_TOPMOST);
        })
                               : list.end();
        list.insert(atTop ? bandStart : bandEnd, &wnd);
        return;
    }
    list.insert(atTop ? list.begin() : list.end(), &wnd);
}

void UnlinkWindow(TWnd& wnd)
{
    // Erased while ParentWnd is still set, since Siblings would otherwise search the top-level
    // list.
    std::erase(Siblings(wnd), &wnd);
    wnd.ParentWnd = nullptr;
}

bool IsShown(TWnd& wnd)
{
    for (TWnd* w = &wnd; w; w = w->ParentWnd)
        if (!(StyleOf(*w) & WS_VISIBLE))
            return false;
    return true;
}

bool IsOnScreen(TWnd& wnd) { return IsShown(wnd) && RootOf(wnd).ShowCmd != SW_SHOWMINIMIZED; }

bool ActivatesOnShow(TWnd& wnd) { return !wnd.ParentWnd && !(ExStyleOf(wnd) & WS_EX_NOACTIVATE); }

// --- Geometry ---

POINT ScreenOrigin(TWnd& wnd)
{
    POINT p{wnd.Rect.left, wnd.Rect.top};
    for (TWnd* parent = wnd.ParentWnd; parent; parent = parent->ParentWnd) {
        // Each parent adds its own corner and its client offset: a child at 10,20 in a top-level
        // window at 100,100 whose client area starts at 2,2 lies at 112,122 on the screen.
        p.x += parent->Rect.left + parent->Client.left;
        p.y += parent->Rect.top + parent->Client.top;
    }
    return p;
}

RECT ScreenRectOf(TWnd& wnd)
{
    const POINT p = ScreenOrigin(wnd);
    return RECT{p.x, p.y, p.x + (wnd.Rect.right - wnd.Rect.left), p.y + (wnd.Rect.bottom - wnd.Rect.top)};
}

RECT ScreenClientOf(TWnd& wnd)
{
    const POINT p = ScreenOrigin(wnd);
    return RECT{p.x + wnd.Client.left, p.y + wnd.Client.top, p.x + wnd.Client.right, p.y + wnd.Client.bottom};
}

POINT OriginInRoot(TWnd& wnd)
{
    const POINT p = ScreenOrigin(wnd);
    const TWnd& root = RootOf(wnd);
    return POINT{p.x - root.Rect.left, p.y - root.Rect.top};
}

namespace {
RECT Offset(RECT r, POINT by) { return RECT{r.left + by.x, r.top + by.y, r.right + by.x, r.bottom + by.y}; }

RECT WindowArea(TWnd& wnd) { return RECT{0, 0, wnd.Rect.right - wnd.Rect.left, wnd.Rect.bottom - wnd.Rect.top}; }

// Cuts what the window's shape leaves out; origin is the window's top-left.
void ApplyShape(TWnd& wnd, POINT origin, TPixRegion& region)
{
    if (!wnd.Shape)
        return;
    TPixRegion shape(*wnd.Shape);
    shape.Offset(origin.x, origin.y);
    region.Intersect(shape);
}

void SubtractWindow(TWnd& wnd, TPixRegion& region)
{
    if (!(StyleOf(wnd) & WS_VISIBLE))
        return;
    TPixRegion area(Offset(WindowArea(wnd), OriginInRoot(wnd)));
    ApplyShape(wnd, OriginInRoot(wnd), area);
    region.Subtract(area);
}
} // namespace

TPixRegion VisibleRegion(TWnd& wnd, bool client, bool clipChildren)
{
    if (!IsOnScreen(wnd))
        return TPixRegion();
    const POINT origin = OriginInRoot(wnd);
    TPixRegion region(Offset(client ? wnd.Client : WindowArea(wnd), origin));
    ApplyShape(wnd, origin, region);
    // Every level up cuts the region to that parent's client area and shape, so a grandchild
    // cannot paint outside its grandparent. The walk ends at the top-level window, whose own
    // siblings are not subtracted.
    for (TWnd* w = &wnd; w->ParentWnd; w = w->ParentWnd) {
        TWnd& parent = *w->ParentWnd;
        const POINT parentOrigin = OriginInRoot(parent);
        region.Intersect(Offset(parent.Client, parentOrigin));
        ApplyShape(parent, parentOrigin, region);
        if (StyleOf(*w) & WS_CLIPSIBLINGS)
            for (TWnd* sibling : parent.Children) {
                // The list runs top first, so the siblings before w lie above it and those after
                // it cover nothing.
                if (sibling == w)
                    break;
                SubtractWindow(*sibling, region);
            }
    }
    TWnd& root = RootOf(wnd);
    region.Intersect(WindowArea(root));
    if (clipChildren)
        for (TWnd* child : wnd.Children)
            SubtractWindow(*child, region);
    return region;
}

RECT FrameOf(DWORD style, DWORD exStyle)
{
    // Captions and sizing frames of top-level windows are the display's
    // own, outside the window; these frames are drawn by the window layer.
    int width = 0;
    // WS_CAPTION contains WS_BORDER, so the comparison is true for a plain border only. A border
    // with WS_EX_CLIENTEDGE gives 1 + 2 = 3 on each side; a caption with the same edge gives 2.
    if ((style & WS_CAPTION) == WS_BORDER)
        width += 1;
    if (exStyle & WS_EX_CLIENTEDGE)
        width += 2;
    if (exStyle & WS_EX_STATICEDGE)
        width += 1;
    return RECT{width, width, width, width};
}

void ForgetWindowState(TWnd& wnd)
{
    TWindowGuard lock(WindowLock());
    DropCaretOf(wnd);
    // The queue counts this window as waiting for a paint; the count must drop with it, or the
    // queue would go on expecting a WM_PAINT for a window that is gone.
    if (wnd.PaintCounted) {
        wnd.PaintCounted = false;
        --wnd.Queue->PaintPending;
    }
    // The children hold raw pointers to this record, which must be cleared before it goes.
    for (TWnd* child : wnd.Children) // left only by a thread that ended with its windows
        child->ParentWnd = nullptr;
    wnd.Children.clear();
    if (!wnd.MessageOnly)
        UnlinkWindow(wnd);
    wnd.Native.reset();
    if (wnd.Surface) {
        DeleteObject(wnd.Surface);
        wnd.Surface = 0;
    }
    wnd.Shape.reset();
    RestackNatives();
}
