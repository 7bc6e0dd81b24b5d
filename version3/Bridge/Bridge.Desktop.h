#pragma once
// The screen as ORVO3SE's forms, menus and hints see it: monitors, the mouse
// cursor and the window under it, answered by ORVOSE's screen helper.
#include "platform/rtl/Types.h"
#include "platform/win/Monitors.h"

namespace v3 {

// Starts the ORVOSE units the bridge reaches (none registers a class name
// this generation uses); the program and the tests start them before their
// own units.
void StartBridgeUnits();

// A monitor as it was when asked: the screen helper replaces its own
// objects on display changes, so this generation keeps values.
struct TNUXMonitor {
    HMONITOR Handle = 0;
    TRect Bounds;
    TRect WorkArea;
    bool Primary = false;

    TRect GetBoundsRect() const { return Bounds; }
    // Empty when the monitor's information cannot be read.
    TRect GetWorkareaRect() const { return WorkArea; }
};

// (-1, -1) when the position cannot be read.
TPoint MouseCursorPos();
inline TPoint GetMouseCursorPos() { return MouseCursorPos(); }
TSize MouseCursorSize();
HWND WindowFromCursor();
// The monitor holding P, else the primary one; Handle 0 when no monitor is
// known.
TNUXMonitor MonitorGetByPoint(const TPoint& P);
// Its bounds; empty when no monitor is known.
TRect MonitorGetBoundsByPoint(const TPoint& P);
// The monitor holding the window, else the primary one.
TRect MonitorGetBounds(HWND AWnd);
// The monitor at the rectangle's centre (the nearest one off every monitor).
TNUXMonitor MonitorGetByRect(const TRect& R);
// The bounds of the monitor at P less the taskbar's side when the taskbar
// lies on them.
TRect MonitorGetDesktopArea(const TPoint& P);
TRect MonitorGetPrimaryBounds();
// The work area of the monitor at P; empty when there is none.
TRect MonitorGetWorkareaAt(const TPoint& P);
Integer MonitorCount();
// Handle 0 outside the list.
TNUXMonitor GetMonitor(Integer AIndex);

} // namespace v3
