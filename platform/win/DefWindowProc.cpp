/*
 * Gives the default answer to messages that a window procedure does not handle itself.
 * DefWindowProc picks the case by message and leaves the longer ones to the helpers above it,
 * which find the window's state with Lookup. Text and icons are read and written under the
 * window's own Lock; parent, native window and redraw state under WindowLock. Several defaults
 * send further messages, so one input can pass through here more than once: Alt+F4 becomes
 * WM_SYSCOMMAND, then WM_CLOSE, then DestroyWindow.
 */
#include <algorithm>

#include "platform/gfx/Gdi.h"
#include "platform/win/Cursors.h"
#include "platform/win/Gestures.h"
#include "platform/win/Input.h"
#include "platform/win/Painting.h"
#include "platform/win/SystemSettings.h"
#include "platform/win/WindowSystem.h"

namespace {
// Both halves are read as signed, so a point left of or above the origin stays negative: a low
// word of 0xFFFF is x = -1.
POINT Unpack(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

// Windows without a system menu close as before.
bool CloseCommandEnabled(HWND wnd)
{
    const UINT state = GetMenuState(GetSystemMenu(wnd, false), SC_CLOSE, MF_BYCOMMAND);
    // UINT(-1) means there is no such item. It has every bit set, so without the first test it
    // would read as greyed.
    return state == UINT(-1) || !(state & (MF_GRAYED | MF_DISABLED));
}

// Answers 0 for an unknown handle and while ParentWnd is not set, whatever Parent holds. The lock
// ends with the return, so callers send to the parent without holding it.
HWND ChildParent(HWND wnd)
{
    auto w = Lookup(wnd);
    if (!w)
        return 0;
    TWindowGuard lock(WindowLock());
    return w->ParentWnd ? w->Parent.load() : 0;
}

LRESULT HitTest(HWND wnd, POINT p)
{
    RECT window, client;
    GetWindowRect(wnd, &window);
    GetClientRect(wnd, &client);
    MapWindowPoints(wnd, 0, reinterpret_cast<POINT*>(&client), 2);
    // Both rectangles are in screen coordinates here. The client area lies inside the window, so
    // it has to be tested first; what is left of the window is its frame.
    if (Contains(client, p))
        return HTCLIENT;
    return Contains(window, p) ? HTBORDER : HTNOWHERE;
}

void FillSide(HDC dc, int left, int top, int right, int bottom, int color)
{
    const RECT r{left, top, right, bottom};
    FillRect(dc, &r, GetSysColorBrush(color));
}

// A sunken edge one pixel wide just inside r, and r shrunk past it.
void SunkenEdge(HDC dc, RECT& r, int dark, int light)
{
    FillSide(dc, r.left, r.top, r.right, r.top + 1, dark);
    FillSide(dc, r.left, r.top, r.left + 1, r.bottom, dark);
    // The light sides come after the dark ones and so own the top-right and bottom-left corner
    // pixels.
    FillSide(dc, r.left, r.bottom - 1, r.right, r.bottom, light);
    FillSide(dc, r.right - 1, r.top, r.right, r.bottom, light);
    r = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
}

// The frames that FrameOf measures, drawn into a DC whose origin is the
// window's top-left corner.
void DrawFrame(HWND wnd, HDC dc)
{
    RECT r;
    GetWindowRect(wnd, &r);
    r = RECT{0, 0, r.right - r.left, r.bottom - r.top};
    const DWORD style = DWORD(GetWindowLongPtr(wnd, GWL_STYLE));
    const DWORD ex = DWORD(GetWindowLongPtr(wnd, GWL_EXSTYLE));
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so this holds for a plain border only; a
    // window with both bits gets no line here.
    if ((style & WS_CAPTION) == WS_BORDER) {
        FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
        r = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    }
    // Each edge is drawn in what the one before left of r, from the outside in. A client edge
    // takes two pixels a side: 100 by 50 becomes 96 by 46.
    if (ex & WS_EX_CLIENTEDGE) {
        SunkenEdge(dc, r, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
        SunkenEdge(dc, r, COLOR_3DDKSHADOW, COLOR_3DLIGHT);
    }
    if (ex & WS_EX_STATICEDGE)
        SunkenEdge(dc, r, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
}

LRESULT EraseBackground(HWND wnd, HDC dc)
{
    auto w = Lookup(wnd);
    if (!w)
        return 0;
    HBRUSH brush = w->Class->Background;
    // A class background of 1 to 31 is a system colour number plus one, so 6 picks colour 5. Other
    // values are taken as brush handles, and 0 leaves the background unerased, which the answer 0
    // reports.
    if (brush > 0 && brush <= 31)
        brush = GetSysColorBrush(int(brush) - 1);
    if (!brush)
        return 0;
    RECT box;
    GetClipBox(dc, &box);
    FillRect(dc, &box, brush);
    return 1;
}

// WM_PRINT: the frame, the background and the client area, then the visible
// children at their places, all into the given DC.
void Print(HWND wnd, HDC dc, LPARAM flags)
{
    if ((flags & PRF_CHECKVISIBLE) && !IsWindowVisible(wnd))
        return;
    RECT window, client;
    GetWindowRect(wnd, &window);
    GetClientRect(wnd, &client);
    POINT clientOrigin{0, 0};
    MapWindowPoints(wnd, 0, &clientOrigin, 1);
    const POINT offset{clientOrigin.x - window.left, clientOrigin.y - window.top};
    if (flags & PRF_NONCLIENT)
        DrawFrame(wnd, dc);
    const int saved = SaveDC(dc);
    // Moves the origin from the window's corner to the client area's. With the window at x 100 and
    // its client area at 103 the offset is 3, and logical 0 then lands three pixels further right.
    // The frame must be drawn before this.
    OffsetWindowOrgEx(dc, -offset.x, -offset.y, nullptr);
    IntersectClipRect(dc, 0, 0, client.right, client.bottom);
    if (flags & PRF_ERASEBKGND)
        SendMessage(wnd, WM_ERASEBKGND, WPARAM(dc), 0);
    if (flags & PRF_CLIENT)
        SendMessage(wnd, WM_PRINTCLIENT, WPARAM(dc), flags);
    if (flags & PRF_CHILDREN) {
        std::vector<HWND> children;
        for (HWND child = GetWindow(wnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            children.push_back(child);
        // GetWindow walks from the top of the stacking order down, so the list is drawn backwards
        // and upper siblings cover lower ones.
        for (auto it = children.rbegin(); it != children.rend(); ++it) { // bottom first
            if (!(GetWindowLongPtr(*it, GWL_STYLE) & WS_VISIBLE))
                continue;
            RECT r;
            GetWindowRect(*it, &r);
            const int childSaved = SaveDC(dc);
            // The origin is already at this window's client corner, so the child is shifted only
            // by its distance from there.
            OffsetWindowOrgEx(dc, -(r.left - clientOrigin.x), -(r.top - clientOrigin.y), nullptr);
            IntersectClipRect(dc, 0, 0, r.right - r.left, r.bottom - r.top);
            // The child's own visible bit was tested above. PRF_CHECKVISIBLE would also ask about
            // its ancestors and drop the children of a hidden window that is being printed.
            SendMessage(*it, WM_PRINT, WPARAM(dc), flags & ~PRF_CHECKVISIBLE);
            RestoreDC(dc, childSaved);
        }
    }
    RestoreDC(dc, saved);
}

UINT_PTR CursorForHit(LRESULT hit)
{
    switch (hit) {
    case HTLEFT:
    case HTRIGHT: return IDC_SIZEWE;
    case HTTOP:
    case HTBOTTOM: return IDC_SIZENS;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: return IDC_SIZENWSE;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: return IDC_SIZENESW;
    // HTBORDER, which HitTest answers for the frame, also ends here and shows the arrow.
    default: return IDC_ARROW;
    }
}

LRESULT SetCursorDefault(HWND wnd, WPARAM wParam, LPARAM lParam)
{
    // The parent is asked first, and its own default asks the next one up, so the outermost
    // ancestor decides first. An answer other than 0 ends the search before this window's class
    // cursor is set.
    if (HWND parent = ChildParent(wnd))
        if (SendMessage(parent, WM_SETCURSOR, wParam, lParam))
            return 1;
    const LRESULT hit = std::int16_t(LOWORD(lParam));
    if (hit == HTCLIENT) {
        auto w = Lookup(wnd);
        // A class without a cursor leaves the current one showing.
        if (w && w->Class->Cursor)
            SetCursor(w->Class->Cursor);
        return 0;
    }
    SetCursor(LoadCursor(0, CursorForHit(hit)));
    return 0;
}

LRESULT SetText(HWND wnd, const char16_t* text)
{
    auto w = Lookup(wnd);
    if (!w)
        return 0;
    const UnicodeString value = text ? text : u"";
    {
        // The guard ends before WindowLock is taken, so the two locks are not held together here;
        // the title is therefore set from the local copy and not from w->Text.
        std::lock_guard guard(w->Lock);
        w->Text = value;
    }
    TWindowGuard lock(WindowLock());
    if (w->Native)
        w->Native->SetTitle(value);
    return 1;
}

// Answers the icon it replaces.
LRESULT SetIcon(HWND wnd, WPARAM which, HICON icon)
{
    auto w = Lookup(wnd);
    if (!w || which > ICON_BIG)
        return 0;
    HICON old, big, small;
    {
        std::lock_guard guard(w->Lock);
        HICON& slot = which == ICON_BIG ? w->IconBig : w->IconSmall;
        old = slot;
        slot = icon;
        // The native window takes both icons at once, so the pair is copied while the lock still
        // holds.
        big = w->IconBig;
        small = w->IconSmall;
    }
    TWindowGuard lock(WindowLock());
    if (w->Native)
        w->Native->SetIcons(big, small);
    return LRESULT(old);
}

LRESULT GetIcon(HWND wnd, WPARAM which)
{
    auto w = Lookup(wnd);
    if (!w)
        return 0;
    std::lock_guard guard(w->Lock);
    return LRESULT(which == ICON_BIG ? w->IconBig : which == ICON_SMALL ? w->IconSmall : 0);
}

LRESULT GetText(HWND wnd, WPARAM maxCount, char16_t* buffer)
{
    auto w = Lookup(wnd);
    if (!w || !buffer || maxCount == 0)
        return 0;
    std::lock_guard guard(w->Lock);
    // maxCount includes the closing zero: "hello" with a maxCount of 4 copies "hel" and answers 3.
    // A maxCount of 0 has to be turned away above, since subtracting 1 would wrap round.
    const size_t n = std::min(w->Text.size(), size_t(maxCount) - 1);
    std::copy_n(w->Text.data(), n, buffer);
    buffer[n] = 0;
    return LRESULT(n);
}

void SetRedraw(HWND wnd, bool on)
{
    auto w = Lookup(wnd);
    if (!w)
        return;
    TWindowGuard lock(WindowLock());
    // As on Windows: the visible bit goes, nothing is hidden or repainted.
    if (!on && (StyleOf(*w) & WS_VISIBLE)) {
        SetStyleBits(*w, WS_VISIBLE, false);
        // Remembers that the visible bit was taken away here, so that turning redraw on does not
        // show a window that was hidden by other means.
        w->RedrawOff = true;
    } else if (on && w->RedrawOff) {
        SetStyleBits(*w, WS_VISIBLE, true);
        w->RedrawOff = false;
    }
}

// WM_MOVE and WM_SIZE are sent from here, so a window procedure that keeps WM_WINDOWPOSCHANGED to
// itself does not get them this way.
void WindowPosChanged(HWND wnd, const WINDOWPOS& pos)
{
    if (!(pos.flags & SWP_NOCLIENTMOVE)) {
        POINT p{0, 0};
        MapWindowPoints(wnd, GetAncestor(wnd, GA_PARENT), &p, 1);
        // The cast to WORD keeps the low 16 bits, so -5 travels as 0xFFFB and is -5 again when
        // read as signed.
        SendMessage(wnd, WM_MOVE, 0, MAKELPARAM(WORD(p.x), WORD(p.y)));
    }
    if (!(pos.flags & SWP_NOCLIENTSIZE)) {
        RECT c;
        GetClientRect(wnd, &c);
        const WPARAM kind = IsIconic(wnd) ? SIZE_MINIMIZED : IsZoomed(wnd) ? SIZE_MAXIMIZED : SIZE_RESTORED;
        SendMessage(wnd, WM_SIZE, kind, MAKELPARAM(WORD(c.right), WORD(c.bottom)));
    }
}

void ContextMenu(HWND wnd, LPARAM screen)
{
    SendMessage(wnd, WM_CONTEXTMENU, WPARAM(wnd), screen);
}
} // namespace

LRESULT DefWindowProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_NCCREATE: return 1;
    // The default owns the gesture handle once the message arrives here and closes it.
    case WM_GESTURE: CloseGestureInfoHandle(HGESTUREINFO(lParam)); return 0;
    case WM_NCCALCSIZE: {
        RECT* r = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
        const RECT frame = FrameOf(DWORD(GetWindowLongPtr(wnd, GWL_STYLE)), DWORD(GetWindowLongPtr(wnd, GWL_EXSTYLE)));
        r->left += frame.left;
        r->top += frame.top;
        // Keeps the client area from turning inside out: a window 3 wide with 2 pixels of frame a
        // side has left 2 and right 1, which becomes 2, a width of 0.
        r->right = std::max(r->left, r->right - frame.right);
        r->bottom = std::max(r->top, r->bottom - frame.bottom);
        return 0;
    }
    case WM_NCHITTEST: return HitTest(wnd, Unpack(lParam));
    case WM_NCPAINT: {
        HDC dc = GetWindowDC(wnd);
        DrawFrame(wnd, dc);
        ReleaseDC(wnd, dc);
        return 0;
    }
    case WM_NCACTIVATE: return 1;
    case WM_PAINT:
        if (!wParam) {
            PAINTSTRUCT ps;
            // BeginPaint validates the update region; without it WM_PAINT would keep coming.
            BeginPaint(wnd, &ps);
            EndPaint(wnd, &ps);
        }
        return 0;
    case WM_ERASEBKGND: return EraseBackground(wnd, HDC(wParam));
    case WM_PRINT: Print(wnd, HDC(wParam), lParam); return 0;
    case WM_SETTEXT: return SetText(wnd, reinterpret_cast<const char16_t*>(lParam));
    case WM_GETTEXT: return GetText(wnd, wParam, reinterpret_cast<char16_t*>(lParam));
    case WM_SETICON: return SetIcon(wnd, wParam, HICON(lParam));
    case WM_GETICON: return GetIcon(wnd, wParam);
    case WM_GETTEXTLENGTH: {
        auto w = Lookup(wnd);
        if (!w)
            return 0;
        std::lock_guard guard(w->Lock);
        return LRESULT(w->Text.size());
    }
    case WM_SETREDRAW: SetRedraw(wnd, wParam != 0); return 0;
    case WM_WINDOWPOSCHANGED: WindowPosChanged(wnd, *reinterpret_cast<const WINDOWPOS*>(lParam)); return 0;
    case WM_SETCURSOR: return SetCursorDefault(wnd, wParam, lParam);
    case WM_MOUSEACTIVATE:
        if (HWND parent = ChildParent(wnd))
            if (LRESULT answer = SendMessage(parent, WM_MOUSEACTIVATE, wParam, lParam))
                return answer;
        return MA_ACTIVATE;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_CONTEXTMENU:
        // Passed from parent to parent until a window handles it; at a window without a parent it
        // ends with 0.
        if (HWND parent = ChildParent(wnd))
            return SendMessage(parent, msg, wParam, lParam);
        return 0;
    case WM_RBUTTONUP: {
        POINT p = Unpack(lParam);
        ClientToScreen(wnd, &p);
        ContextMenu(wnd, MAKELPARAM(WORD(p.x), WORD(p.y)));
        return 0;
    }
    case WM_KEYUP:
        // A position of -1 tells the receiver that the menu was asked for by keyboard.
        if (wParam == VK_APPS)
            ContextMenu(wnd, -1);
        return 0;
    case WM_SYSKEYDOWN:
        // Bit 29 is set while Alt is held. The command goes to the root window, so Alt+F4 in a
        // child closes the whole window.
        if (wParam == VK_F4 && (lParam & (1 << 29)))
            SendMessage(GetAncestor(wnd, GA_ROOT), WM_SYSCOMMAND, SC_CLOSE, 0);
        else if (wParam == VK_F10 && (GetKeyState(VK_SHIFT) & 0x8000))
            ContextMenu(wnd, -1);
        return 0;
    case WM_ACTIVATE:
        // The high word is set for a minimized window, which is activated without taking the
        // focus.
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam))
            SetFocus(wnd);
        return 0;
    case WM_CANCELMODE:
        if (GetCapture() == wnd)
            ReleaseCapture();
        return 0;
    case WM_CLOSE: DestroyWindow(wnd); return 0;
    case WM_SYSCOMMAND:
        // The low four bits of a system command are not part of its number: 0xF063 counts as
        // 0xF060, SC_CLOSE.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            // Alt+F4 comes through here as well, so a greyed Close item stops it too.
            if (CloseCommandEnabled(wnd))
                SendMessage(wnd, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE: ShowWindow(wnd, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(wnd, SW_MAXIMIZE); break;
        case SC_RESTORE: ShowWindow(wnd, SW_RESTORE); break;
        default: break;
        }
        return 0;
    default: return 0;
    }
}
