/*
 * Keeps a window's layered look (colour key, alpha, flags) and its shape in the window record,
 * changed under WindowLock and then handed on with PushNativeLook. LayeredContent tells which of
 * two modes a layered window is in: painted by itself, or filled by UpdateLayeredWindow, which
 * copies the caller's pixels into the window's surface and presents them.
 * SetLayeredWindowAttributes switches back to painting by clearing that flag and invalidating the
 * window. LayeredStyleChanged resets the state when WS_EX_LAYERED goes away, so that either mode
 * can be chosen after the style is set again.
 */
#include "platform/win/Layered.h"

#include <cerrno>

#include "platform/gfx/Gdi.h"
#include "platform/win/WindowSystem.h"

namespace {
// Stands for the whole window, whatever its size, so callers need not work out its bounds first.
TPixRegion Everything() { return TPixRegion(RECT{-32768, -32768, 32767, 32767}); }

// Pixels drawn without alpha become opaque: what the window shows.
void MakeOpaque(HBITMAP surface)
{
    DIBSECTION dib{};
    // GetObject fills a complete DIBSECTION only for a DIB section; a bitmap of another kind is
    // left as it is.
    if (GetObject(surface, sizeof dib, &dib) != sizeof dib)
        return;
    auto* pixel = static_cast<uint32_t*>(dib.dsBm.bmBits);
    // The surface must be a top-down DIB: its biHeight is negative, so width 4 and biHeight -3
    // make 12 pixels. Rows of 32-bit pixels have no padding, so one flat loop covers them.
    const size_t count = size_t(dib.dsBm.bmWidth) * size_t(-dib.dsBmih.biHeight);
    for (size_t i = 0; i < count; ++i)
        pixel[i] |= 0xFF000000u;
}

// A copy of width x height from `from` of the memory DC's 32-bit bitmap
// writes every byte of a surface of that size: a new one need not be
// cleared first.
bool CopiesWhole(HDC source, POINT from, int width, int height)
{
    BITMAP bm{};
    POINT origin{};
    // The origin must be 0,0 because from is in logical coordinates and is compared with bitmap
    // pixels here. For a 100 x 50 bitmap and from (10, 0), 90 x 50 passes and 91 x 50 does not.
    // The sums are 64-bit so that a huge from.x cannot wrap around and pass.
    return width > 0 && height > 0 && from.x >= 0 && from.y >= 0 && GetObjectType(source) == OBJ_MEMDC &&
           GetWindowOrgEx(source, &origin) && origin.x == 0 && origin.y == 0 &&
           GetObject(GetCurrentObject(source, OBJ_BITMAP), sizeof bm, &bm) == sizeof bm && bm.bmBitsPixel == 32 &&
           Int64(from.x) + width <= bm.bmWidth && Int64(from.y) + height <= bm.bmHeight;
}
} // namespace

BOOL SetLayeredWindowAttributes(HWND handle, COLORREF key, BYTE alpha, DWORD flags)
{
    auto wnd = Lookup(handle);
    if (!wnd || !(ExStyleOf(*wnd) & WS_EX_LAYERED))
        return Fail<BOOL>(EINVAL);
    TWindowGuard lock(WindowLock());
    wnd->ColorKey = key;
    wnd->Alpha = alpha;
    // Flags left non-zero here make a later UpdateLayeredWindow fail; with 0 it is still accepted.
    wnd->LayeredFlags = flags & (LWA_COLORKEY | LWA_ALPHA);
    if (wnd->LayeredContent) {
        wnd->LayeredContent = false; // painted again from now on
        wnd->PerPixelAlpha = false;
        InvalidateLocked(*wnd, Everything(), true, true);
    }
    PushNativeLook(*wnd);
    return 1;
}

BOOL GetLayeredWindowAttributes(HWND handle, COLORREF* key, BYTE* alpha, DWORD* flags)
{
    auto wnd = Lookup(handle);
    // While UpdateLayeredWindow supplies the pixels there are no attributes to report, so this
    // fails too. Each output pointer may be null.
    if (!wnd || !(ExStyleOf(*wnd) & WS_EX_LAYERED) || wnd->LayeredContent)
        return Fail<BOOL>(EINVAL);
    TWindowGuard lock(WindowLock());
    if (key)
        *key = wnd->ColorKey;
    if (alpha)
        *alpha = wnd->Alpha;
    if (flags)
        *flags = wnd->LayeredFlags;
    return 1;
}

BOOL UpdateLayeredWindow(HWND handle, HDC, const POINT* position, const SIZE* size, HDC source, const POINT* sourcePos,
                         COLORREF key, const BLENDFUNCTION* blend, DWORD flags)
{
    auto wnd = Lookup(handle);
    if (!wnd || !(ExStyleOf(*wnd) & WS_EX_LAYERED) || (StyleOf(*wnd) & WS_CHILD))
        return Fail<BOOL>(EINVAL);
    {
        TWindowGuard lock(WindowLock());
        // Flags alone do not decide: an earlier UpdateLayeredWindow may have set them too, but
        // then LayeredContent is also set and the call goes on.
        if (wnd->LayeredFlags && !wnd->LayeredContent)
            return Fail<BOOL>(EINVAL); // painted by the window itself
        wnd->LayeredContent = true;
        ValidateLocked(*wnd, nullptr, true);
    }
    // Runs without the lock taken above, as moving and sizing can send messages to the window
    // procedure. That procedure may destroy the window, hence the IsWindow test afterwards.
    if (position || size)
        SetWindowPos(handle, 0, position ? position->x : 0, position ? position->y : 0, size ? size->cx : 0,
                     size ? size->cy : 0,
                     SWP_NOZORDER | SWP_NOACTIVATE | (position ? 0 : SWP_NOMOVE) | (size ? 0 : SWP_NOSIZE));
    TWindowGuard lock(WindowLock());
    if (!IsWindow(handle))
        return Fail<BOOL>(EINVAL);
    // The size is read back from the window, since size may be null.
    const int width = wnd->Rect.right - wnd->Rect.left;
    const int height = wnd->Rect.bottom - wnd->Rect.top;
    const POINT from = sourcePos ? *sourcePos : POINT{0, 0};
    HBITMAP surface = EnsureSurface(*wnd, source && CopiesWhole(source, from, width, height));
    if (!surface)
        return Fail<BOOL>(ENOMEM);
    if (source) {
        HDC target = CreateSurfaceDC(surface, POINT{0, 0}, 0);
        BitBlt(target, 0, 0, width, height, source, from.x, from.y, SRCCOPY);
        DeleteDC(target);
    }
    // Per-pixel alpha needs ULW_ALPHA, a blend and AC_SRC_ALPHA together. With ULW_ALPHA,
    // AlphaFormat 0 and SourceConstantAlpha 128 the pixels are made opaque and the whole window
    // gets alpha 128.
    const bool perPixel = (flags & ULW_ALPHA) && blend && (blend->AlphaFormat & AC_SRC_ALPHA);
    if (!perPixel)
        MakeOpaque(surface);
    wnd->PerPixelAlpha = perPixel;
    wnd->Alpha = (flags & ULW_ALPHA) && blend ? blend->SourceConstantAlpha : 255;
    wnd->ColorKey = key;
    wnd->LayeredFlags = ((flags & ULW_ALPHA) ? LWA_ALPHA : 0) | ((flags & ULW_COLORKEY) ? LWA_COLORKEY : 0);
    PushNativeLook(*wnd);
    PresentLocked(*wnd, RECT{0, 0, width, height});
    return 1;
}

int SetWindowRgn(HWND handle, HRGN rgn, BOOL redraw)
{
    auto wnd = Lookup(handle);
    if (!wnd)
        return Fail<int>(EINVAL);
    // The shape is copied out before the handle is deleted. When the lookup above fails, rgn is
    // not deleted and stays with the caller.
    TPixRegion shape = RegionOf(rgn);
    if (rgn)
        DeleteObject(rgn);
    TWindowGuard lock(WindowLock());
    const bool onScreen = IsOnScreen(*wnd);
    // The parent is invalidated over the child's whole rectangle while the old shape still holds,
    // as a smaller new shape uncovers parts of the parent.
    if (onScreen && wnd->ParentWnd)
        InvalidateExposed(wnd->ParentWnd, TPixRegion(wnd->Rect));
    if (rgn)
        wnd->Shape = std::make_unique<TPixRegion>(std::move(shape));
    else
        wnd->Shape.reset();
    if (onScreen && redraw)
        InvalidateLocked(*wnd, Everything(), true, true);
    PushNativeLook(*wnd);
    return 1;
}

int GetWindowRgn(HWND handle, HRGN rgn)
{
    auto wnd = Lookup(handle);
    if (!wnd || !rgn)
        return Fail<int>(EINVAL, ERROR);
    TWindowGuard lock(WindowLock());
    if (!wnd->Shape)
        return ERROR;
    StoreRegion(rgn, *wnd->Shape);
    // The result is the region's type, as with other GDI region calls.
    return wnd->Shape->Type();
}

void LayeredStyleChanged(TWnd& wnd, DWORD oldExStyle, DWORD newExStyle)
{
    const DWORD looks = WS_EX_LAYERED | WS_EX_TRANSPARENT;
    // Other extended style bits do not affect the look, so a change in them costs nothing here.
    if ((oldExStyle & looks) == (newExStyle & looks))
        return;
    TWindowGuard lock(WindowLock());
    if (!(newExStyle & WS_EX_LAYERED) && (oldExStyle & WS_EX_LAYERED)) {
        const bool hadContent = wnd.LayeredContent;
        wnd.LayeredContent = false;
        wnd.PerPixelAlpha = false;
        wnd.LayeredFlags = 0;
        wnd.Alpha = 255;
        if (hadContent)
            InvalidateLocked(wnd, Everything(), true, true);
    }
    PushNativeLook(wnd);
}
