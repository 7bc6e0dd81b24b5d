#pragma once
// Small queries on windows and on the messages waiting in the calling
// thread's queue.
#include "platform/rtl/Geometry.h"
#include "platform/rtl/System.h"
#include "platform/win/Window.h"
#include "platform/win/WindowTree.h"

// MapWindowPoints of one point, and of both corners of a rectangle.
inline TPoint MapWindowPoint(HWND from, HWND to, const TPoint& point)
{
    POINT p = ToPOINT(point);
    MapWindowPoints(from, to, &p, 1);
    return ToPoint(p);
}
inline TRect MapWindowRect(HWND from, HWND to, const TRect& rect)
{
    POINT corners[2] = {{rect.Left, rect.Top}, {rect.Right, rect.Bottom}};
    MapWindowPoints(from, to, corners, 2);
    return {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

// At most 64 characters.
UnicodeString GetWindowClassName(HWND handle);
// The empty rectangle when the window is unknown.
TRect GetWindowRectSafe(HWND handle);
HWND FindWindowByClassName(const UnicodeString& className);
// The program file of the process that owns the window; "" when unknown.
UnicodeString GetWindowProcessFileName(HWND handle);

// Messages waiting in the calling thread's queue, for one window (0: any).
class TMessagesHelper {
public:
    // Looks without taking anything.
    static bool IsInQueue(HWND wnd, UINT message);
    // Dispatches every waiting message fromMessage..toMessage.
    static void Process(UINT fromMessage, UINT toMessage, HWND wnd);
    static void Process(UINT message, HWND wnd) { Process(message, message, wnd); }
    // Drops every waiting message of that number.
    static void Remove(UINT message, HWND wnd);
};
