/*
 * Passes bells, the search for another program's window and the composition query to the back end,
 * and answers the remaining services with a fixed failure or nothing at all.
 */
#include "platform/win/DesktopServices.h"

#include <cerrno>

#include "platform/win/Backend.h"

void NotifyWinEvent(DWORD, HWND, LONG, LONG) {}

BOOL MessageBeep(UINT) { return WindowBackend().Bell(0, 0); }

DWORD FindForeignWindowProcess(const UnicodeString& className) { return WindowBackend().ForeignWindowProcess(className); }

BOOL Beep(DWORD frequency, DWORD durationMs)
{
    // Refused here, before the back end is asked, so a tone never reaches Bell with the frequency
    // 0 that MessageBeep passes.
    if (frequency < 37 || frequency > 32767) {
        errno = EINVAL;
        return 0;
    }
    return WindowBackend().Bell(frequency, durationMs);
}

BOOL PlaySound(const char16_t*, HINSTANCE, DWORD) { return 0; }

HRESULT DwmIsCompositionEnabled(BOOL* enabled)
{
    if (!enabled)
        return E_INVALIDARG;
    *enabled = WindowBackend().Composited();
    return S_OK;
}

HRESULT DwmEnableBlurBehindWindow(HWND, const DWM_BLURBEHIND*) { return E_NOTIMPL; }

HRESULT DwmSetWindowAttribute(HWND, DWORD, const void*, DWORD) { return E_NOTIMPL; }

HRESULT DwmSetIconicThumbnail(HWND, HBITMAP, DWORD) { return E_NOTIMPL; }

HRESULT DwmSetIconicLivePreviewBitmap(HWND, HBITMAP, const POINT*, DWORD) { return E_NOTIMPL; }

HRESULT DwmInvalidateIconicBitmaps(HWND) { return E_NOTIMPL; }

HRESULT CoCreateInstance(const TGUID&, IUnknown*, DWORD, const TGUID&, void** obj)
{
    // Cleared so that a caller that tests the pointer instead of the result also finds no object.
    if (obj)
        *obj = nullptr;
    return REGDB_E_CLASSNOTREG;
}
