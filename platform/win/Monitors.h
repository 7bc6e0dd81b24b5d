#pragma once
// Monitors and DPI: the back end's monitors, each with bounds, work area and
// its own DPI (Backend.h). HMONITOR values are never reused: a monitor that
// reappears under a new back-end id gets a new handle.
//
// When the monitors change, every top-level window gets WM_DISPLAYCHANGE
// (wParam 32, lParam the primary monitor's size), WM_SETTINGCHANGE with
// SPI_SETWORKAREA when a work area changed, and WM_DPICHANGED when the
// monitor it lies on now has another DPI. Moving a top-level window onto a
// monitor of another DPI sends WM_DPICHANGED too: wParam the new DPI in both
// words, lParam a RECT* suggestion (the same top-left, the size scaled).
// The system DPI (GetDpiForSystem) is the screen DPI of the graphics layer.
#include "platform/gfx/GdiTypes.h"
#include "platform/rtl/Unknown.h"
#include "platform/win/Window.h"

inline constexpr DWORD MONITOR_DEFAULTTONULL = 0;
inline constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;
inline constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;
inline constexpr DWORD MONITORINFOF_PRIMARY = 1;
inline constexpr int CCHDEVICENAME = 32;

struct MONITORINFO {
    DWORD cbSize = sizeof(MONITORINFO);
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags = 0;
};

struct MONITORINFOEX : MONITORINFO {
    MONITORINFOEX() { cbSize = sizeof(MONITORINFOEX); }
    char16_t szDevice[CCHDEVICENAME] = {};
};

using MONITORENUMPROC = BOOL (*)(HMONITOR, HDC, RECT*, LPARAM);

enum MONITOR_DPI_TYPE { MDT_EFFECTIVE_DPI = 0, MDT_ANGULAR_DPI = 1, MDT_RAW_DPI = 2, MDT_DEFAULT = 0 };

// A point on no monitor, or a rectangle over none, gives 0 or, by the flags,
// the primary or the nearest monitor. A rectangle over several gives the one
// it overlaps most. A window's monitor is the one of its top-level window
// (of its normal rectangle while minimized).
HMONITOR MonitorFromPoint(POINT point, DWORD flags);
HMONITOR MonitorFromRect(const RECT* rect, DWORD flags);
HMONITOR MonitorFromWindow(HWND wnd, DWORD flags);
// Takes a MONITORINFO or, by cbSize, a MONITORINFOEX.
BOOL GetMonitorInfo(HMONITOR monitor, MONITORINFO* info);
// In the back end's order; clip (screen coordinates) keeps the monitors it
// touches. hdc must be 0.
BOOL EnumDisplayMonitors(HDC hdc, const RECT* clip, MONITORENUMPROC callback, LPARAM lParam);
// Every DPI type answers the monitor's DPI in both directions.
HRESULT GetDpiForMonitor(HMONITOR monitor, MONITOR_DPI_TYPE type, UINT* dpiX, UINT* dpiY);
// The DPI of the window's monitor as last announced to it.
UINT GetDpiForWindow(HWND wnd);
UINT GetDpiForSystem();
