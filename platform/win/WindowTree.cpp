/*
 * Implements the window calls that read and change the tree, the z-order and window positions.
 * Handles are looked up first, then the records are used under WindowLock(). Most position changes
 * go through SetWindowPos, which alternates between locked steps and messages sent without the
 * lock, and so tests after the early messages whether the window still exists. Calls that run
 * callbacks or hit tests first copy the handles under the lock and then work on the copy. Failures
 * set errno and return 0, which can also be a valid answer, and success does not clear errno.
 */
#include "platform/win/WindowTree.h"

#include <algorithm>
#include <cerrno>
#include <unordered_map>

#include "platform/gfx/DC.h"
#include "platform/win/WindowSystem.h"

namespace {
RECT SizedRect(int x, int y, int cx, int cy) { return RECT{x, y, x + cx, y + cy}; }

// Shape is kept in window coordinates, so the screen point is moved first: for a window at 100,50
// the point 105,60 is tested as 5,10. A window without a shape takes its whole rectangle.
bool ShapeContains(TWnd& wnd, POINT screen)
{
    if (!wnd.Shape)
        return true;
    const POINT origin = ScreenOrigin(wnd);
    return wnd.Shape->Contains(screen.x - origin.x, screen.y - origin.y);
}

// The z-order place: wnd goes right below `after` (HWND_TOP, HWND_BOTTOM or
// a sibling); topmost top-level windows stay in their band.
void Restack(TWnd& wnd, HWND after)
{
    std::vector<TWnd*>& list = Siblings(wnd);
    const bool topLevel = !wnd.ParentWnd;
    // The bit changes before the window is placed, because LinkWindow reads it to choose the band.
    // The guard ends with this block, before LinkWindow takes the same lock through ExStyleOf. For
    // a child both values just mean the top.
    if (topLevel && (after == HWND_TOPMOST || after == HWND_NOTOPMOST)) {
        std::lock_guard guard(wnd.Lock);
        wnd.ExStyle = after == HWND_TOPMOST ? wnd.ExStyle | WS_EX_TOPMOST : wnd.ExStyle & ~WS_EX_TOPMOST;
    }
    // Only the list entry goes; ParentWnd stays, so LinkWindow can be given the same parent again.
    std::erase(list, &wnd);
    if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
        LinkWindow(wnd, wnd.ParentWnd, true);
        return;
    }
    if (after == HWND_BOTTOM) {
        LinkWindow(wnd, wnd.ParentWnd, false);
        return;
    }
    // The window itself is already out of the list, so its own handle, like that of a window with
    // another parent, is not found and puts it at the top.
    auto it = std::find_if(list.begin(), list.end(), [after](TWnd* w) { return w->Handle == after; });
    if (it == list.end()) {
        LinkWindow(wnd, wnd.ParentWnd, true);
        return;
    }
    // A topmost window placed after a normal one lands at the bottom of the topmost band, and a
    // normal one placed after a topmost one at the top of the normal band.
    if (topLevel && bool(ExStyleOf(**it) & WS_EX_TOPMOST) != bool(ExStyleOf(wnd) & WS_EX_TOPMOST)) {
        LinkWindow(wnd, nullptr, !(ExStyleOf(wnd) & WS_EX_TOPMOST)); // nearest place inside its band
        return;
    }
    list.insert(it + 1, &wnd);
}

// Owned windows stay right above their owner, in their own order.
void RaiseOwned(TWnd& owner)
{
    std::vector<TWnd*>& list = TopLevels();
    // Collected before anything moves, since the loop below changes the list it would be walking.
    std::vector<TWnd*> owned;
    for (TWnd* w : list)
        if (w->Owner == owner.Handle)
            owned.push_back(w);
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
        TWnd& w = **it;
        if (bool(ExStyleOf(w) & WS_EX_TOPMOST) != bool(ExStyleOf(owner) & WS_EX_TOPMOST))
            continue;
        std::erase(list, &w);
        list.insert(std::find(list.begin(), list.end(), &owner), &w);
        // Brings along the windows that w owns in turn. The recursion ends only because ownership
        // has no cycles, which SetWindowOwner refuses to make.
        RaiseOwned(w);
    }
}

// Sends WM_NCCALCSIZE and answers the client area in window coordinates.
RECT CalcClient(HWND handle, const RECT& newRect, const RECT& oldRect, const RECT& oldClient, WINDOWPOS* pos)
{
    // All three rectangles go out in the coordinates of Rect: the proposed window, the old window
    // and the old client area. The window procedure replaces the first with the new client area,
    // so this must run without the lock.
    NCCALCSIZE_PARAMS params{};
    params.rgrc[0] = newRect;
    params.rgrc[1] = oldRect;
    params.rgrc[2] = RECT{oldRect.left + oldClient.left, oldRect.top + oldClient.top, oldRect.left + oldClient.right,
                          oldRect.top + oldClient.bottom};
    params.lppos = pos;
    SendMessage(handle, WM_NCCALCSIZE, 1, reinterpret_cast<LPARAM>(&params));
    RECT c = params.rgrc[0];
    // Turns the answer into window coordinates and keeps it inside the window. For a window
    // 100,100 to 300,200 the answer 102,102 to 298,198 becomes 2,2 to 198,98. Right and bottom are
    // held at or above left and top, so a reversed answer gives an empty client area, not a
    // negative size.
    c.left = std::clamp(c.left - newRect.left, LONG(0), LONG(Width(newRect)));
    c.top = std::clamp(c.top - newRect.top, LONG(0), LONG(Height(newRect)));
    c.right = std::clamp(c.right - newRect.left, c.left, LONG(Width(newRect)));
    c.bottom = std::clamp(c.bottom - newRect.top, c.top, LONG(Height(newRect)));
    return c;
}

// Windows under a screen point in the order the mouse looks at them: within
// a window its children (top first) before itself; the top-level windows top
// first. Hidden and minimized windows, disabled children and pass-through
// layered windows are left out.
void CollectUnder(TWnd& wnd, POINT p, std::vector<HWND>& out)
{
    // A point on the frame reaches no child, since children show only inside the client area.
    if (Contains(ScreenClientOf(wnd), p))
        for (TWnd* child : wnd.Children) {
            const DWORD style = StyleOf(*child);
            if ((style & WS_VISIBLE) && !(style & WS_DISABLED) && Contains(ScreenRectOf(*child), p) &&
                ShapeContains(*child, p))
                CollectUnder(*child, p, out);
        }
    out.push_back(wnd.Handle);
}

} // namespace

std::vector<HWND> WindowsUnderPoint(POINT p)
{
    std::vector<HWND> out;
    TWindowGuard lock(WindowLock());
    for (TWnd* top : TopLevels()) {
        // Disabled top-level windows stay in the list, unlike disabled children. Only both
        // extended bits together let the mouse through; WS_EX_TRANSPARENT alone does not.
        const DWORD ex = ExStyleOf(*top);
        if (!IsOnScreen(*top) || !Contains(top->Rect, p) || !ShapeContains(*top, p) ||
            (ex & (WS_EX_LAYERED | WS_EX_TRANSPARENT)) == (WS_EX_LAYERED | WS_EX_TRANSPARENT))
            continue;
        CollectUnder(*top, p, out);
    }
    return out;
}

HWND GetParent(HWND handle)
{
    auto wnd = Lookup(handle);
    if (!wnd)
        return Fail<HWND>(EINVAL);
    TWindowGuard lock(WindowLock());
    if (wnd->ParentWnd)
        return wnd->Parent;
    // A top-level window names its owner only with WS_POPUP. Without it the answer is 0 and errno
    // stays untouched, which tells it from a bad handle.
    return (StyleOf(*wnd) & WS_POPUP) ? wnd->Owner : 0;
}

HWND SetParent(HWND handle, HWND parentHandle)
{
    auto wnd = Lookup(handle);
    auto parent = Lookup(parentHandle);
    if (!wnd || (parentHandle && !parent))
        return Fail<HWND>(EINVAL);
    HWND old;
    {
        TWindowGuard lock(WindowLock());
        if (parent && IsDescendant(*wnd, *parent))
            return Fail<HWND>(EINVAL); // would make a cycle
        // The old parent, area and visibility are read before the window is unlinked, because the
        // exposed area is in the old parent's client coordinates. Rect itself is not converted:
        // the same numbers now count from the new parent.
        old = wnd->Parent;
        const bool wasOnScreen = IsOnScreen(*wnd);
        TPixRegion oldArea(wnd->Rect);
        TWnd* oldParent = wnd->ParentWnd;
        UnlinkWindow(*wnd);
        LinkWindow(*wnd, parent.get(), true);
        if (!parent)
            wnd->Owner = 0;
        if (wasOnScreen)
            InvalidateExposed(oldParent, oldArea);
        if (IsOnScreen(*wnd))
            InvalidateLocked(*wnd, TPixRegion(RECT{0, 0, 32767, 32767}), true, true);
        if (!parent)
            SyncNative(*wnd);
        else if (wnd->Native) {
            // A child paints on the surface of its top-level window, so the native window and
            // surface it had as a top-level window are given up.
            wnd->Native.reset();
            if (wnd->Surface) {
                DeleteObject(wnd->Surface);
                wnd->Surface = 0;
            }
        }
        RestackNatives();
    }
    return old;
}

HWND SetWindowOwner(HWND handle, HWND ownerHandle)
{
    auto wnd = Lookup(handle);
    auto owner = Lookup(ownerHandle);
    if (!wnd || (ownerHandle && !owner))
        return Fail<HWND>(EINVAL);
    TWindowGuard lock(WindowLock());
    if (wnd->ParentWnd)
        return Fail<HWND>(EINVAL);
    // A child given as owner stands for its top-level window, so owners are top-level windows.
    const HWND newOwner = owner ? RootOf(*owner).Handle : 0;
    // Follows the owners upwards from the new one. If A owns B, making B the owner of A goes from
    // B to A, finds the window itself and fails. Owner 0 skips the loop and clears the owner.
    for (auto w = Lookup(newOwner); w; w = Lookup(w->Owner))
        if (w.get() == wnd.get())
            return Fail<HWND>(EINVAL); // would make a cycle
    const HWND old = wnd->Owner;
    wnd->Owner = newOwner;
    if (wnd->Native) {
        auto native = Lookup(newOwner);
        wnd->Native->SetOwner(native && native->Native ? newOwner : 0);
    }
    return old;
}

HWND GetAncestor(HWND handle, UINT flags)
{
    auto wnd = Lookup(handle);
    if (!wnd)
        return Fail<HWND>(EINVAL);
    TWindowGuard lock(WindowLock());
    switch (flags) {
    case GA_PARENT: return wnd->Parent;
    case GA_ROOT: return RootOf(*wnd).Handle;
    case GA_ROOTOWNER: {
        TWnd* w = &RootOf(*wnd);
        // Climbs by turns to the owner and to that owner's top-level window. For a button in a
        // dialog owned by a main window GA_ROOT gives the dialog and GA_ROOTOWNER the main window.
        // WS_POPUP plays no part here, unlike in GetParent.
        for (auto owner = Lookup(w->Owner); owner; owner = Lookup(w->Owner))
            w = &RootOf(*owner);
        return w->Handle;
    }
    default: return Fail<HWND>(EINVAL);
    }
}

HWND GetWindow(HWND handle, UINT cmd)
{
    auto wnd = Lookup(handle);
    if (!wnd)
        return Fail<HWND>(EINVAL);
    TWindowGuard lock(WindowLock());
    if (cmd == GW_OWNER)
        return wnd->ParentWnd ? 0 : wnd->Owner;
    if (cmd == GW_CHILD)
        return wnd->Children.empty() ? 0 : wnd->Children.front()->Handle;
    if (wnd->MessageOnly)
        return 0;
    const std::vector<TWnd*>& list = Siblings(*wnd);
    auto it = std::find(list.begin(), list.end(), wnd.get());
    // The window can have been destroyed between the lookup and the lock, and is then in no list.
    if (it == list.end())
        return 0;
    switch (cmd) {
    case GW_HWNDFIRST: return list.front()->Handle;
    case GW_HWNDLAST: return list.back()->Handle;
    // Next means one lower in the z-order: in the list A B C the next of B is C and the previous
    // is A. Past either end the answer is 0.
    case GW_HWNDNEXT: return it + 1 == list.end() ? 0 : (*(it + 1))->Handle;
    case GW_HWNDPREV: return it == list.begin() ? 0 : (*(it - 1))->Handle;
    default: return Fail<HWND>(EINVAL);
    }
}

HWND GetTopWindow(HWND handle)
{
    if (!handle) {
        TWindowGuard lock(WindowLock());
        return TopLevels().empty() ? 0 : TopLevels().front()->Handle;
    }
    return GetWindow(handle, GW_CHILD);
}

// 0 means the screen to MapWindowPoints and the top-level windows to SetParent and GetTopWindow.
// Calls that need a record, such as GetWindowRect, fail with EINVAL for it.
HWND GetDesktopWindow() { return 0; }

BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM lParam)
{
    auto wnd = Lookup(parent);
    if (!wnd)
        return Fail<BOOL>(EINVAL);
    std::vector<HWND> all;
    {
        TWindowGuard lock(WindowLock());
        // Each window comes before its own children: with A holding A1, followed by B, the order
        // is A, A1, B. The lambda is passed to itself because it cannot name itself.
        auto walk = [&all](auto& self, TWnd& w) -> void {
            for (TWnd* child : w.Children) {
                all.push_back(child->Handle);
                self(self, *child);
            }
        };
        walk(walk, *wnd);
    }
    // The callback runs without the lock and may destroy windows, so each handle is tested again;
    // windows created meanwhile are not visited. A callback that returns 0 ends the walk, and the
    // result is still 1.
    for (HWND child : all)
        if (IsWindow(child) && !callback(child, lParam))
            break;
    return 1;
}

BOOL SetWindowPos(HWND handle, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    auto wnd = Lookup(handle);
    if (!wnd || wnd->MessageOnly)
        return Fail<BOOL>(EINVAL);
    // These two flags are results worked out below for WM_WINDOWPOSCHANGED, so what the caller
    // passed is dropped. SWP_STATECHANGED is let through.
    WINDOWPOS pos{handle, insertAfter, x, y, cx, cy, flags & ~(SWP_NOCLIENTSIZE | SWP_NOCLIENTMOVE)};
    {
        TWindowGuard lock(WindowLock());
        // Fills in the present place and size, so the handler of WM_WINDOWPOSCHANGING and the
        // comparison below see real numbers instead of the ignored arguments.
        if (flags & SWP_NOMOVE) {
            pos.x = wnd->Rect.left;
            pos.y = wnd->Rect.top;
        }
        if (flags & SWP_NOSIZE) {
            pos.cx = Width(wnd->Rect);
            pos.cy = Height(wnd->Rect);
        }
    }
    if (!(flags & SWP_NOSENDCHANGING)) {
        SendMessage(handle, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
        if (!IsWindow(handle))
            return Fail<BOOL>(EINVAL);
    }
    // CalcClient clamps between 0 and the width and height, which needs them not to be negative.
    pos.cx = std::max(pos.cx, 0);
    pos.cy = std::max(pos.cy, 0);
    const RECT newRect = SizedRect(pos.x, pos.y, pos.cx, pos.cy);
    RECT oldRect, oldClient;
    {
        TWindowGuard lock(WindowLock());
        // Read only now, because the message handler may have moved the window with a call of its
        // own.
        oldRect = wnd->Rect;
        oldClient = wnd->Client;
    }
    const bool moved = newRect.left != oldRect.left || newRect.top != oldRect.top;
    const bool sized = Width(newRect) != Width(oldRect) || Height(newRect) != Height(oldRect);
    if (!moved)
        pos.flags |= SWP_NOMOVE;
    if (!sized)
        pos.flags |= SWP_NOSIZE;
    RECT client = oldClient;
    // Client counts from the window's corner, so a plain move leaves it valid and WM_NCCALCSIZE is
    // not sent.
    if (sized || (pos.flags & SWP_FRAMECHANGED))
        client = CalcClient(handle, newRect, oldRect, oldClient, &pos);
    if (!IsWindow(handle))
        return Fail<BOOL>(EINVAL);

    bool shown = false, hidden = false;
    {
        TWindowGuard lock(WindowLock());
        // Taken before the style bits change; it decides whether the parent has an old area to
        // repaint.
        const bool wasOnScreen = IsOnScreen(*wnd);
        const bool wasVisible = StyleOf(*wnd) & WS_VISIBLE;
        if ((pos.flags & SWP_SHOWWINDOW) && !wasVisible) {
            SetStyleBits(*wnd, WS_VISIBLE, true);
            shown = true;
        } else if ((pos.flags & SWP_HIDEWINDOW) && wasVisible) {
            SetStyleBits(*wnd, WS_VISIBLE, false);
            hidden = true;
        }
        // True whenever SWP_NOZORDER is missing, even if the window ends up in the same place.
        const bool restacked = !(pos.flags & SWP_NOZORDER);
        if (restacked) {
            Restack(*wnd, pos.hwndInsertAfter);
            if (!wnd->ParentWnd && !(pos.flags & SWP_NOOWNERZORDER))
                RaiseOwned(*wnd);
        }
        const bool frameShifted = client.left != oldClient.left || client.top != oldClient.top;
        // A plain move sets SWP_NOCLIENTSIZE but not SWP_NOCLIENTMOVE. A change of show state
        // holds back SWP_NOCLIENTSIZE even when the size stayed the same.
        const bool clientMoved = frameShifted || moved;
        const bool clientSized = Width(client) != Width(oldClient) || Height(client) != Height(oldClient);
        if (!clientMoved)
            pos.flags |= SWP_NOCLIENTMOVE;
        if (!clientSized && !(pos.flags & SWP_STATECHANGED))
            pos.flags |= SWP_NOCLIENTSIZE;
        wnd->Rect = newRect;
        wnd->Client = client;
        // Only the normal state is remembered, so a minimized or maximized rectangle does not
        // replace the one to restore.
        if (wnd->ShowCmd == SW_SHOWNORMAL)
            wnd->NormalRect = newRect;

        const bool onScreen = IsOnScreen(*wnd);
        if (hidden || !onScreen)
            ValidateLocked(*wnd, nullptr, true);
        if (!(pos.flags & SWP_NOREDRAW)) {
            const bool changed = moved || sized || restacked || shown || hidden || (pos.flags & SWP_FRAMECHANGED);
            // A child shares its surface with its relatives, so any change repaints its old area
            // in the parent and all of the child. A top-level window has its own surface and can
            // keep the pixels that are still valid.
            if (wnd->ParentWnd) {
                if (wasOnScreen && changed)
                    InvalidateExposed(wnd->ParentWnd, TPixRegion(oldRect));
                if (onScreen && changed) {
                    InvalidateLocked(*wnd, TPixRegion(RECT{0, 0, 32767, 32767}), true, true);
                    wnd->FrameNeeded = true;
                }
            } else if (onScreen) {
                const UINT classStyle = wnd->Class->Style;
                const bool whole = shown || (pos.flags & SWP_FRAMECHANGED) || frameShifted ||
                                   ((classStyle & CS_HREDRAW) && Width(client) != Width(oldClient)) ||
                                   ((classStyle & CS_VREDRAW) && Height(client) != Height(oldClient)) ||
                                   (pos.flags & SWP_NOCOPYBITS);
                TPixRegion area(RECT{0, 0, Width(client), Height(client)});
                // Only the newly gained part is left: growing the client area from 200x100 to
                // 250x100 invalidates x from 200 to 250, and shrinking or just moving invalidates
                // nothing.
                if (!whole)
                    area.Subtract(TPixRegion(RECT{0, 0, Width(oldClient), Height(oldClient)}));
                InvalidateLocked(*wnd, area, true, true);
                if (whole || sized)
                    wnd->FrameNeeded = true;
            }
            UpdatePaintState(*wnd);
        }
        if (!wnd->ParentWnd) {
            SyncNative(*wnd);
            if (restacked)
                PushNativeLook(*wnd); // the topmost band may have changed
            if (restacked || shown || hidden)
                RestackNatives();
        }
    }
    // The lock is released by now, because these calls and the messages after them run window
    // procedures.
    if (hidden)
        WindowGoingAway(handle, false);
    else if (!(pos.flags & SWP_NOACTIVATE) && (shown || !(pos.flags & SWP_NOZORDER)) && ActivatesOnShow(*wnd) &&
             IsWindowEnabled(handle) && IsWindowVisible(handle))
        Activate(handle, WA_ACTIVE, false);
    SendMessage(handle, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    if ((moved || sized || shown) && !wnd->ParentWnd)
        CheckWindowDpi(handle);
    return 1;
}

BOOL MoveWindow(HWND wnd, int x, int y, int width, int height, BOOL repaint)
{
    return SetWindowPos(wnd, 0, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND wnd) { return SetWindowPos(wnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

namespace {
struct TDeferred {
    std::vector<WINDOWPOS> Positions;
};

// A lock of its own, apart from WindowLock(); it guards the table of Deferred().
std::mutex& DeferLock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

std::unordered_map<HDWP, TDeferred>& Deferred()
{
    static auto* table = new std::unordered_map<HDWP, TDeferred>;
    return *table;
}
} // namespace

HDWP BeginDeferWindowPos(int count)
{
    // The count only reserves room and more positions may follow. A negative one would turn into a
    // huge size_t.
    if (count < 0)
        return Fail<HDWP>(EINVAL);
    const HDWP info = NewHandleValue();
    std::lock_guard guard(DeferLock());
    Deferred()[info].Positions.reserve(size_t(count));
    return info;
}

HDWP DeferWindowPos(HDWP info, HWND wnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    if (!IsWindow(wnd))
        return Fail<HDWP>(EINVAL);
    std::lock_guard guard(DeferLock());
    auto it = Deferred().find(info);
    if (it == Deferred().end())
        return Fail<HDWP>(EINVAL);
    // Only stored here; nothing moves before EndDeferWindowPos. A failed call returns 0 but leaves
    // the batch in the table under its handle.
    it->second.Positions.push_back(WINDOWPOS{wnd, insertAfter, x, y, cx, cy, flags});
    return info;
}

BOOL EndDeferWindowPos(HDWP info)
{
    TDeferred deferred;
    {
        std::lock_guard guard(DeferLock());
        auto it = Deferred().find(info);
        if (it == Deferred().end())
            return Fail<BOOL>(EINVAL);
        // Taken out of the table so that the lock is free while SetWindowPos sends messages: a
        // handler that defers positions itself would otherwise lock this non-recursive mutex
        // twice.
        deferred = std::move(it->second);
        Deferred().erase(it);
    }
    BOOL ok = 1;
    // Applied one by one in the order they were added. A failure does not stop or undo the others,
    // it only makes the result 0.
    for (const WINDOWPOS& p : deferred.Positions)
        if (!SetWindowPos(p.hwnd, p.hwndInsertAfter, p.x, p.y, p.cx, p.cy, p.flags))
            ok = 0;
    return ok;
}

BOOL GetWindowRect(HWND handle, RECT* rect)
{
    auto wnd = Lookup(handle);
    if (!wnd || !rect)
        return Fail<BOOL>(EINVAL);
    TWindowGuard lock(WindowLock());
    *rect = ScreenRectOf(*wnd);
    return 1;
}

BOOL GetClientRect(HWND handle, RECT* rect)
{
    auto wnd = Lookup(handle);
    if (!wnd || !rect)
        return Fail<BOOL>(EINVAL);
    TWindowGuard lock(WindowLock());
    *rect = RECT{0, 0, Width(wnd->Client), Height(wnd->Client)};
    return 1;
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL, DWORD exStyle)
{
    if (!rect)
        return Fail<BOOL>(EINVAL);
    // Grows a client rectangle to the window around it, with the menu argument ignored. With
    // WS_BORDER and WS_EX_CLIENTEDGE the rectangle 0,0 to 100,50 becomes -3,-3 to 103,53.
    const RECT frame = FrameOf(style, exStyle);
    rect->left -= frame.left;
    rect->top -= frame.top;
    rect->right += frame.right;
    rect->bottom += frame.bottom;
    return 1;
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count)
{
    auto source = Lookup(from);
    auto target = Lookup(to);
    if ((from && !source) || (to && !target)) {
        errno = EINVAL;
        return 0;
    }
    // One shift serves all the points, with handle 0 adding nothing. From a client area at 100,100
    // to one at 30,40 it is 70,60, so the point 5,5 becomes 75,65.
    POINT d{0, 0};
    {
        TWindowGuard lock(WindowLock());
        if (source) {
            const RECT c = ScreenClientOf(*source);
            d.x += c.left;
            d.y += c.top;
        }
        if (target) {
            const RECT c = ScreenClientOf(*target);
            d.x -= c.left;
            d.y -= c.top;
        }
    }
    for (UINT i = 0; i < count; ++i) {
        points[i].x += d.x;
        points[i].y += d.y;
    }
    // The shift is packed as x in the low word and y in the high word, each cut to 16 bits. Two
    // client areas at the same place also give 0, so only errno marks a failure.
    return MAKELONG(WORD(d.x), WORD(d.y));
}

BOOL ClientToScreen(HWND wnd, POINT* point)
{
    if (!IsWindow(wnd) || !point)
        return Fail<BOOL>(EINVAL);
    // The result is not checked, because a shift of 0 would look like a failure; the handle was
    // tested above.
    MapWindowPoints(wnd, 0, point, 1);
    return 1;
}

BOOL ScreenToClient(HWND wnd, POINT* point)
{
    if (!IsWindow(wnd) || !point)
        return Fail<BOOL>(EINVAL);
    MapWindowPoints(0, wnd, point, 1);
    return 1;
}

HWND WindowFromPoint(POINT point)
{
    // Asks each candidate without the lock. HTTRANSPARENT passes the point on to the next one,
    // which may be the parent or a lower top-level window.
    for (HWND candidate : WindowsUnderPoint(point))
        if (IsWindow(candidate) &&
            SendMessage(candidate, WM_NCHITTEST, 0, MAKELPARAM(WORD(point.x), WORD(point.y))) != HTTRANSPARENT)
            return candidate;
    return 0;
}

HWND ChildWindowFromPoint(HWND parent, POINT point) { return ChildWindowFromPointEx(parent, point, CWP_ALL); }

HWND ChildWindowFromPointEx(HWND parent, POINT point, UINT flags)
{
    auto wnd = Lookup(parent);
    if (!wnd)
        return Fail<HWND>(EINVAL);
    TWindowGuard lock(WindowLock());
    // The point is in the parent's client coordinates, the same ones that child rectangles use.
    // Outside the client area the answer is 0, inside it but over no child the parent itself.
    if (!Contains(RECT{0, 0, Width(wnd->Client), Height(wnd->Client)}, point))
        return 0;
    for (TWnd* child : wnd->Children) {
        const DWORD style = StyleOf(*child);
        const DWORD ex = ExStyleOf(*child);
        if (((flags & CWP_SKIPINVISIBLE) && !(style & WS_VISIBLE)) ||
            ((flags & CWP_SKIPDISABLED) && (style & WS_DISABLED)) ||
            ((flags & CWP_SKIPTRANSPARENT) && (ex & WS_EX_TRANSPARENT)))
            continue;
        if (Contains(child->Rect, point)) {
            // The list runs top first, so the first hit is the uppermost child; its own children
            // are not searched. A point in a gap of the shape falls through to the next sibling.
            if (!child->Shape || child->Shape->Contains(point.x - child->Rect.left, point.y - child->Rect.top))
                return child->Handle;
        }
    }
    return parent;
}
