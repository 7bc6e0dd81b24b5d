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
TSize MouseCursorSize();
HWND WindowFromCursor();
// The monitor holding P, else the primary one; Handle 0 when no monitor is
// known.
TNUXMonitor MonitorGetByPoint(const TPoint& P);
// Its bounds; empty when no monitor is known.
TRect MonitorGetBoundsByPoint(const TPoint& P);

} // namespace v3
