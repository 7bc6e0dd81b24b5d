/*
 * Wraps the raw window and queue calls so that callers get strings, rectangles and plain loops
 * instead of buffers and result codes.
 */
#include "platform/win/WindowQueries.h"

#include <algorithm>

#include "platform/os/Modules.h"
#include "platform/win/MessageCore.h"

UnicodeString GetWindowClassName(HWND handle)
{
    char16_t buffer[65];
    const int length = GetClassName(handle, buffer, 65);
    // A negative length would turn into a huge size_t, so it is raised to 0.
    return UnicodeString(buffer, size_t(std::max(length, 0)));
}

TRect GetWindowRectSafe(HWND handle)
{
    RECT rect;
    if (!GetWindowRect(handle, &rect))
        return TRect{};
    return ToRect(rect);
}

HWND FindWindowByClassName(const UnicodeString& className) { return FindWindow(className.c_str(), nullptr); }

UnicodeString GetWindowProcessFileName(HWND handle)
{
    DWORD processId = 0;
    if (!GetWindowThreadProcessId(handle, &processId))
        return {};
    return GetProcessImageFileName(processId);
}

bool TMessagesHelper::IsInQueue(HWND wnd, UINT message)
{
    MSG msg;
    return PeekMessage(&msg, wnd, message, message, PM_NOREMOVE);
}

void TMessagesHelper::Process(UINT fromMessage, UINT toMessage, HWND wnd)
{
    MSG msg;
    // Peeks afresh after each dispatch, so a message in the range that a handler posts to this
    // queue is handled too; the loop ends only once none is waiting.
    while (PeekMessage(&msg, wnd, fromMessage, toMessage, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

void TMessagesHelper::Remove(UINT message, HWND wnd)
{
    MSG msg;
    while (PeekMessage(&msg, wnd, message, message, PM_REMOVE)) {
    }
}
