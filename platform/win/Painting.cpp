/*
 * Turns invalidations into pending paint work and hands out the DCs that carry it out.
 * Invalidating and validating calls funnel through RedrawWindow into the update region and flags
 * of a window, and UpdatePaintState keeps its queue's count of waiting windows in step. FindPaint
 * makes WM_PAINT from that count; BeginPaint then empties the update region and answers a DC
 * clipped to what it held. Window DCs draw into the surface of the top-level window, and releasing
 * one presents its area. State changes under WindowLock, which is let go before a message is sent,
 * as handlers call back into these functions.
 */
#include "platform/win/Painting.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_map>

#include "platform/gfx/Gdi.h"
#include "platform/os/Clock.h"
#include "platform/win/WindowSystem.h"

namespace {
constexpr int MaxSurfaceSide = 16384;

RECT ClientArea(const TWnd& wnd) { return RECT{0, 0, Width(wnd.Client), Height(wnd.Client)}; }

// A window showing pixels given by UpdateLayeredWindow is painted only
// where it was invalidated on purpose: its frame and exposures are kept by
// the pixels it was given.
bool NeedsPaint(TWnd& wnd)
{
    if (RootOf(wnd).LayeredContent)
        return !wnd.Update.IsEmpty();
    // A waiting frame is reason enough for WM_PAINT, because BeginPaint is where the pending
    // WM_NCPAINT goes out. InternalPaint asks for the message even with an empty update region.
    return !wnd.Update.IsEmpty() || wnd.FrameNeeded || wnd.InternalPaint;
}

// Client is measured from the window's own corner, so a gap on one side is frame. A 100 by 80
// window with client {0, 20, 100, 80} has one, as its top is 20.
bool HasFrame(const TWnd& wnd)
{
    return wnd.Client.left > 0 || wnd.Client.top > 0 || wnd.Client.right < Width(wnd.Rect) ||
           wnd.Client.bottom < Height(wnd.Rect);
}

// Children take part in an invalidation unless told otherwise or the window
// clips them.
bool WithChildren(TWnd& wnd, UINT flags)
{
    // Tested first, so RDW_ALLCHILDREN wins when both flags are given.
    if (flags & RDW_ALLCHILDREN)
        return true;
    if (flags & RDW_NOCHILDREN)
        return false;
    return !(StyleOf(wnd) & WS_CLIPCHILDREN);
}

// Drawing of windows that cannot be seen goes here: a DC with nothing visible.
HBITMAP NullSurface()
{
    // Made on the first call and then shared by the DCs that have nothing to show.
    static const HBITMAP surface = [] {
        BITMAPINFO info{};
        info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 1, -1, 1, 32, BI_RGB};
        void* bits = nullptr;
        return CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits);
    }();
    return surface;
}

// Window DCs handed out by GetDC and BeginPaint: where their pixels go.
struct TWindowDC {
    // A handle rather than a pointer: when the window is gone by the time of the release, Lookup
    // finds nothing to present and the DC is still deleted.
    HWND Root;
    RECT Area; // top-level window coordinates
};

// Used under WindowLock, which the callers of MakeWindowDC and ReleaseWindowDC hold. The map is
// never deleted, so it outlasts the destruction of statics.
std::unordered_map<HDC, TWindowDC>& WindowDCs()
{
    static auto* table = new std::unordered_map<HDC, TWindowDC>;
    return *table;
}

// A DC drawing into the window's part of its top-level surface; visible is
// in top-level window coordinates, origin the DC's (0, 0) there.
HDC MakeWindowDC(TWnd& wnd, const TPixRegion& visible, POINT origin)
{
    TWnd& root = RootOf(wnd);
    // With nothing visible or no surface, the caller gets a DC with an empty clip. It is not
    // entered in the table, so releasing it presents nothing.
    if (visible.IsEmpty() || !EnsureSurface(root)) {
        HRGN none = CreateRectRgn(0, 0, 0, 0);
        HDC dc = CreateSurfaceDC(NullSurface(), POINT{0, 0}, none);
        DeleteObject(none);
        return dc;
    }
    TPixRegion device(visible);
    // The clip is given relative to the DC's own (0, 0). With origin (10, 30), a visible rectangle
    // {10, 30, 60, 50} becomes {0, 0, 50, 20}.
    device.Offset(-origin.x, -origin.y);
    HRGN rgn = NewRegion(device);
    HDC dc = CreateSurfaceDC(root.Surface, origin, rgn);
    DeleteObject(rgn);
    // Only the bounding box is remembered, so the release presents all of it, gaps in the visible
    // region included.
    if (dc)
        WindowDCs()[dc] = TWindowDC{root.Handle, visible.Bounds()};
    return dc;
}

void ReleaseWindowDC(HDC dc)
{
    // DCs without an entry, such as those on the null surface or the one GetDCEx answers for
    // window 0, are simply deleted.
    auto it = WindowDCs().find(dc);
    if (it != WindowDCs().end()) {
        if (auto root = Lookup(it->second.Root))
            PresentLocked(*root, it->second.Area);
        WindowDCs().erase(it);
    }
    DeleteDC(dc);
}

// The surface is shared by all the windows of a top-level window; copying
// the old pixels keeps what does not need painting again.
HBITMAP ResizeSurface(HBITMAP old, int width, int height, bool overwritten)
{
    BITMAPINFO info{};
    // The negative height makes rows run top-down. At 32 bits a row needs no padding, so with
    // width 100 row 2 starts at byte 800.
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB};
    void* bits = nullptr;
    // An old surface rules out the overwrite variant even when overwritten is set, since the copy
    // below fills just the part both sizes share.
    HBITMAP surface = overwritten && !old ? CreateDIBSectionForOverwrite(&info, &bits)
                                          : CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits);
    if (!surface)
        return 0;
    DIBSECTION was{};
    // GetObject fills a whole DIBSECTION only for a bitmap created as one, so the size check comes
    // before its bits are used.
    if (old && GetObject(old, sizeof was, &was) == sizeof was) {
        // The old height is negative too, hence the minus. Going from 100 by 50 to 80 by 60 copies
        // 50 rows of 320 bytes each.
        const int rows = std::min(height, int(-was.dsBmih.biHeight));
        const size_t bytes = size_t(std::min(width, int(was.dsBm.bmWidth))) * 4;
        for (int y = 0; y < rows; ++y)
            std::memcpy(static_cast<Byte*>(bits) + size_t(y) * size_t(width) * 4,
                        static_cast<const Byte*>(was.dsBm.bmBits) + size_t(y) * size_t(was.dsBm.bmWidthBytes), bytes);
    }
    return surface;
}

// Sends the pending WM_NCPAINT and answers whether the window still exists.
bool PaintFrame(HWND handle)
{
    auto wnd = Lookup(handle);
    if (!wnd)
        return false;
    bool frame;
    {
        TWindowGuard lock(WindowLock());
        frame = wnd->FrameNeeded;
        // Cleared before the message goes out, so a frame invalidated by the WM_NCPAINT handler
        // stays pending. It is also cleared when there is no frame or the window is off screen;
        // then no message follows.
        wnd->FrameNeeded = false;
        UpdatePaintState(*wnd);
        frame = frame && HasFrame(*wnd) && IsOnScreen(*wnd);
    }
    if (frame)
        SendMessage(handle, WM_NCPAINT, 1, 0);
    // The handler may have destroyed the window, and BeginPaint must not go on with it then.
    return IsWindow(handle);
}

TPixRegion ClientRegion(TWnd& wnd, const RECT* rect)
{
    return TPixRegion(rect ? detail::NormalizedRect(*rect) : ClientArea(wnd));
}

// Adds to the update regions of the window and, with all children, of its
// descendants; region in client coordinates.
void AddToUpdate(TWnd& wnd, const TPixRegion& rgn, bool erase, bool allChildren)
{
    if (!IsOnScreen(wnd))
        return;
    TPixRegion area(rgn);
    // Only the part inside the client area counts; a region that misses it leaves EraseNeeded as
    // it was. Once set, EraseNeeded is not taken back by a later invalidation without erase.
    area.Intersect(ClientArea(wnd));
    if (!area.IsEmpty()) {
        wnd.Update.Union(area);
        wnd.EraseNeeded = wnd.EraseNeeded || erase;
        UpdatePaintState(wnd);
    }
    if (!allChildren)
        return;
    for (TWnd* child : wnd.Children) {
        if (!(StyleOf(*child) & WS_VISIBLE))
            continue;
        TPixRegion part(rgn);
        // Moves the region from the parent's client coordinates to the child's. For a child at
        // (20, 10) whose client starts at (2, 2), the point (30, 30) becomes (8, 18).
        part.Offset(-(child->Rect.left + child->Client.left), -(child->Rect.top + child->Client.top));
        AddToUpdate(*child, part, erase, true);
        // Tested against the whole window rectangle: a region touching just the child's border
        // adds nothing to its update region, yet the frame must be drawn again.
        if (TPixRegion(rgn).Overlaps(child->Rect)) {
            child->FrameNeeded = child->FrameNeeded || HasFrame(*child);
            UpdatePaintState(*child);
        }
    }
}

// Invalidation or validation of windows under the lock, for RedrawWindow and
// friends; region in client coordinates. An invalidation asked for reaches a
// window showing layered pixels too: its paint gives it new ones.
void Redraw(TWnd& wnd, const TPixRegion& region, UINT flags)
{
    const bool children = WithChildren(wnd, flags);
    // Requests are handled before their opposites, so a call carrying both ends with the
    // cancelling one: RDW_NOERASE undoes the RDW_ERASE applied here.
    if (flags & RDW_INVALIDATE)
        AddToUpdate(wnd, region, flags & RDW_ERASE, children);
    if (flags & RDW_VALIDATE)
        ValidateLocked(wnd, &region, children);
    if (flags & RDW_NOERASE)
        wnd.EraseNeeded = false;
    // RDW_FRAME counts only together with RDW_INVALIDATE, and RDW_NOFRAME only with RDW_VALIDATE.
    // Both act here on this window alone.
    if ((flags & RDW_INVALIDATE) && (flags & RDW_FRAME) && IsOnScreen(wnd))
        wnd.FrameNeeded = true;
    if ((flags & RDW_VALIDATE) && (flags & RDW_NOFRAME))
        wnd.FrameNeeded = false;
    if ((flags & RDW_INTERNALPAINT) && IsOnScreen(wnd))
        wnd.InternalPaint = true;
    if (flags & RDW_NOINTERNALPAINT)
        wnd.InternalPaint = false;
    // The flags above were written directly, so the queue's count is brought in line once at the
    // end.
    UpdatePaintState(wnd);
}

// Paints now what the window (and, with children, its descendants) waits for.
void PaintNow(HWND handle, bool children, bool eraseOnly)
{
    auto wnd = Lookup(handle);
    if (!wnd)
        return;
    bool paint, erase;
    // Handles are collected under the lock because the messages sent below may destroy children;
    // PaintNow skips a handle that Lookup no longer finds.
    std::vector<HWND> kids;
    {
        TWindowGuard lock(WindowLock());
        paint = NeedsPaint(*wnd);
        erase = wnd->EraseNeeded;
        if (children)
            for (TWnd* child : wnd->Children)
                kids.push_back(child->Handle);
    }
    if (eraseOnly && erase) {
        HDC dc = GetDCEx(handle, 0, DCX_CACHE | DCX_CLIPCHILDREN);
        {
            // The request is dropped before the message, so one made by the handler survives. The
            // update region is left alone, and WM_PAINT still follows for it.
            TWindowGuard lock(WindowLock());
            wnd->EraseNeeded = false;
        }
        SendMessage(handle, WM_ERASEBKGND, WPARAM(dc), 0);
        ReleaseDC(handle, dc);
    } else if (!eraseOnly && paint) {
        SendMessage(handle, WM_PAINT, 0, 0);
    }
    // Reached even when this window had nothing to do, since a child can be waiting on its own.
    for (HWND child : kids)
        PaintNow(child, true, eraseOnly);
}
} // namespace

// PaintCounted records whether the window is included in its queue's PaintPending, so the count
// moves only when the answer changes. Call this after changing Update, FrameNeeded or
// InternalPaint; otherwise FindPaint would miss the window or keep finding it.
void UpdatePaintState(TWnd& wnd)
{
    const bool needs = NeedsPaint(wnd);
    if (needs == wnd.PaintCounted)
        return;
    wnd.PaintCounted = needs;
    if (needs) {
        ++wnd.Queue->PaintPending;
        wnd.Queue->Signal->Wake();
    } else {
        --wnd.Queue->PaintPending;
    }
}

// Exposures: a window showing layered pixels keeps them.
void InvalidateLocked(TWnd& wnd, const TPixRegion& rgn, bool erase, bool allChildren)
{
    if (!RootOf(wnd).LayeredContent)
        AddToUpdate(wnd, rgn, erase, allChildren);
}

// Takes a region in the parent's window coordinates and moves it to its client area, to be erased
// and repainted with all children. A null parent is ignored.
void InvalidateExposed(TWnd* parent, const TPixRegion& rgn)
{
    if (parent) {
        TPixRegion area(rgn);
        area.Offset(-parent->Client.left, -parent->Client.top);
        InvalidateLocked(*parent, area, true, true);
    }
}

// A null rgn validates everything, the frame and internal paint included; a region touches only
// the client area.
void ValidateLocked(TWnd& wnd, const TPixRegion* rgn, bool allChildren)
{
    if (rgn)
        wnd.Update.Subtract(*rgn);
    else
        wnd.Update.Clear();
    // Erasing stays due as long as some of the update region is left.
    if (wnd.Update.IsEmpty())
        wnd.EraseNeeded = false;
    if (!rgn) {
        wnd.FrameNeeded = false;
        wnd.InternalPaint = false;
    }
    UpdatePaintState(wnd);
    if (!allChildren)
        return;
    for (TWnd* child : wnd.Children) {
        if (rgn) {
            TPixRegion part(*rgn);
            part.Offset(-(child->Rect.left + child->Client.left), -(child->Rect.top + child->Client.top));
            ValidateLocked(*child, &part, true);
        } else {
            ValidateLocked(*child, nullptr, true);
        }
    }
}

HBITMAP EnsureSurface(TWnd& root, bool overwritten)
{
    // Keeps the surface between 1 and MaxSurfaceSide on each side: an empty window gets 1 by 1,
    // and a width of 20000 becomes 16384.
    const int width = std::clamp(Width(root.Rect), 1, MaxSurfaceSide);
    const int height = std::clamp(Height(root.Rect), 1, MaxSurfaceSide);
    if (root.Surface) {
        BITMAP bm{};
        GetObject(root.Surface, sizeof bm, &bm);
        if (bm.bmWidth == width && bm.bmHeight == height)
            return root.Surface;
    }
    HBITMAP surface = ResizeSurface(root.Surface, width, height, overwritten);
    if (!surface)
        return root.Surface; // out of memory: the old pixels stay
    if (root.Surface)
        DeleteObject(root.Surface);
    root.Surface = surface;
    return surface;
}

void PresentLocked(TWnd& root, const RECT& area)
{
    if (!root.Native || !root.Surface)
        return;
    // The area was recorded when the DC was made, and the window may have shrunk since.
    const RECT r = detail::IntersectRects(area, RECT{0, 0, Width(root.Rect), Height(root.Rect)});
    if (!detail::RectIsEmpty(r))
        root.Native->Present(root.Surface, r);
}

bool FindPaint(TThreadQueue& queue, MSG& msg, const TMessageFilter& filter)
{
    // Checked before taking the lock, so a pump with nothing to paint leaves early. The search
    // under the lock has the final word.
    if (queue.PaintPending.load() <= 0 || !filter.InRange(WM_PAINT))
        return false;
    TWindowGuard lock(WindowLock());
    // The lambda is passed to itself to recurse. It also descends through windows of other
    // threads, as a child may belong to this one.
    auto search = [&](auto& self, TWnd& wnd) -> TWnd* {
        if (wnd.ThreadId == queue.ThreadId && wnd.PaintCounted && filter.Matches(wnd.Handle, WM_PAINT))
            return &wnd;
        for (TWnd* child : wnd.Children)
            if (TWnd* found = self(self, *child))
                return found;
        return nullptr;
    };
    for (TWnd* top : TopLevels())
        if (TWnd* found = search(search, *top)) {
            msg = MSG{found->Handle, WM_PAINT, 0, 0, GetTickCount(), {}};
            return true;
        }
    return false;
}

BOOL InvalidateRect(HWND handle, const RECT* rect, BOOL erase)
{
    return RedrawWindow(handle, rect, 0, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL InvalidateRgn(HWND handle, HRGN rgn, BOOL erase)
{
    return RedrawWindow(handle, nullptr, rgn, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL ValidateRect(HWND handle, const RECT* rect) { return RedrawWindow(handle, rect, 0, RDW_VALIDATE); }

BOOL ValidateRgn(HWND handle, HRGN rgn) { return RedrawWindow(handle, nullptr, rgn, RDW_VALIDATE); }

BOOL GetUpdateRect(HWND handle, RECT* rect, BOOL erase)
{
    auto wnd = Lookup(handle);
    if (!wnd)
        return Fail<BOOL>(EINVAL);
    // Done before the lock is taken, because the WM_ERASEBKGND handler may change the update
    // region that is read afterwards.
    if (erase)
        PaintNow(handle, false, true);
    TWindowGuard lock(WindowLock());
    if (rect)
        *rect = wnd->Update.Bounds();
    return wnd->Update.IsEmpty() ? 0 : 1;
}

int GetUpdateRgn(HWND handle, HRGN rgn, BOOL erase)
{
    auto wnd = Lookup(handle);
    if (!wnd || !rgn)
        return Fail<int>(EINVAL, ERROR);
    if (erase)
        PaintNow(handle, false, true);
    TWindowGuard lock(WindowLock());
    StoreRegion(rgn, wnd->Update);
    return wnd->Update.Type();
}

BOOL UpdateWindow(HWND handle)
{
    if (!IsWindow(handle))
        return Fail<BOOL>(EINVAL);
    // WM_PAINT goes straight to the window, past the queue, and children are left out.
    PaintNow(handle, false, false);
    return 1;
}

BOOL RedrawWindow(HWND handle, const RECT* rect, HRGN rgn, UINT flags)
{
    if (!handle) {
        // Handles are copied first, since each call below takes the lock itself and may send
        // messages. A rect is then read in every window's own client coordinates.
        std::vector<HWND> all;
        {
            TWindowGuard lock(WindowLock());
            for (TWnd* top : TopLevels())
                all.push_back(top->Handle);
        }
        for (HWND top : all)
            RedrawWindow(top, rect, rgn, flags | RDW_ALLCHILDREN);
        return 1;
    }
    auto wnd = Lookup(handle);
    if (!wnd)
        return Fail<BOOL>(EINVAL);
    bool children;
    {
        TWindowGuard lock(WindowLock());
        // A region wins over rect when both are given.
        TPixRegion region = rgn ? RegionOf(rgn) : ClientRegion(*wnd, rect);
        Redraw(*wnd, region, flags);
        children = WithChildren(*wnd, flags);
    }
    // RDW_UPDATENOW makes RDW_ERASENOW needless, since BeginPaint sends WM_ERASEBKGND itself.
    if (flags & RDW_UPDATENOW)
        PaintNow(handle, children, false);
    else if (flags & RDW_ERASENOW)
        PaintNow(handle, children, true);
    return 1;
}

HDC BeginPaint(HWND handle, PAINTSTRUCT* paint)
{
    auto wnd = Lookup(handle);
    if (!wnd || !paint)
        return Fail<HDC>(EINVAL);
    if (!PaintFrame(handle))
        return Fail<HDC>(EINVAL);
    bool erase;
    {
        TWindowGuard lock(WindowLock());
        TWnd& root = RootOf(*wnd);
        HideCaretForPaint(root);
        // Copied and emptied under one lock, so whatever is invalidated while the window paints
        // collects for the next WM_PAINT.
        TPixRegion update(wnd->Update);
        update.Intersect(ClientArea(*wnd));
        erase = wnd->EraseNeeded;
        wnd->Update.Clear();
        wnd->EraseNeeded = false;
        wnd->InternalPaint = false;
        UpdatePaintState(*wnd);
        const POINT origin = OriginInRoot(*wnd);
        const POINT clientOrigin{origin.x + wnd->Client.left, origin.y + wnd->Client.top};
        TPixRegion visible = VisibleRegion(*wnd, true, StyleOf(*wnd) & WS_CLIPCHILDREN);
        if (root.LayeredContent)
            visible.Clear(); // drawing would not show: the layered pixels stay
        TPixRegion clip(update);
        // From client to top-level coordinates, to match visible. With clientOrigin (108, 80), {0,
        // 0, 10, 10} becomes {108, 80, 118, 90}.
        clip.Offset(clientOrigin.x, clientOrigin.y);
        visible.Intersect(clip);
        *paint = PAINTSTRUCT{};
        paint->hdc = MakeWindowDC(*wnd, visible, clientOrigin);
        // Taken from the update region, not from visible, so it may include parts that other
        // windows cover.
        paint->rcPaint = update.Bounds();
    }
    paint->fErase = erase ? 1 : 0;
    // Sent with the paint DC, which keeps the erasing within the update region.
    if (erase && SendMessage(handle, WM_ERASEBKGND, WPARAM(paint->hdc), 0))
        paint->fErase = 0;
    return paint->hdc;
}

BOOL EndPaint(HWND handle, const PAINTSTRUCT* paint)
{
    if (!paint)
        return Fail<BOOL>(EINVAL);
    TWindowGuard lock(WindowLock());
    ReleaseWindowDC(paint->hdc);
    // Undoes HideCaretForPaint from BeginPaint, after the release has presented the painted
    // pixels.
    if (auto wnd = Lookup(handle))
        ShowCaretAfterPaint(RootOf(*wnd));
    return 1;
}

HDC GetDC(HWND handle) { return GetDCEx(handle, 0, DCX_CACHE); }

HDC GetWindowDC(HWND handle) { return GetDCEx(handle, 0, DCX_CACHE | DCX_WINDOW); }

HDC GetDCEx(HWND handle, HRGN clip, DWORD flags)
{
    if (!handle)
        return CreateCompatibleDC(0);
    auto wnd = Lookup(handle);
    if (!wnd)
        return Fail<HDC>(EINVAL);
    TWindowGuard lock(WindowLock());
    const bool client = !(flags & DCX_WINDOW);
    const DWORD style = StyleOf(*wnd);
    const bool clipChildren = (flags & DCX_CLIPCHILDREN) || (style & WS_CLIPCHILDREN);
    TPixRegion visible = VisibleRegion(*wnd, client, clipChildren);
    // A clip without either flag is ignored, and DCX_INTERSECTRGN wins over DCX_EXCLUDERGN.
    if (clip && (flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN))) {
        TPixRegion region = RegionOf(clip);
        const TWnd& root = RootOf(*wnd);
        // From screen to top-level coordinates: with the top-level window at x 200, screen x 250
        // becomes 50.
        region.Offset(-root.Rect.left, -root.Rect.top);
        if (flags & DCX_INTERSECTRGN)
            visible.Intersect(region);
        else
            visible.Subtract(region);
    }
    POINT origin = OriginInRoot(*wnd);
    if (client) {
        origin.x += wnd->Client.left;
        origin.y += wnd->Client.top;
    }
    return MakeWindowDC(*wnd, visible, origin);
}

// The window handle is not needed, because the table knows which top-level window the DC draws
// into.
int ReleaseDC(HWND, HDC hdc)
{
    TWindowGuard lock(WindowLock());
    ReleaseWindowDC(hdc);
    return 1;
}
