#pragma once
// The screen as forms, menus, hints and drag windows see it: monitors with
// their bounds, work areas and DPI, the taskbar, full-screen applications in
// front, and the mouse cursor. One cached monitor list refreshes itself when
// the display configuration changes; monitor objects are replaced then, so
// callers never keep them across messages.
#include "NUX/Base/NUX.Classes.Collections.h"
#include "platform/classes/Units.h"
#include "platform/rtl/Types.h"
#include "platform/win/Messages.h"
#include "platform/win/Monitors.h"

// Shutdown frees the global screen helper.
extern const TUnit NUXUtilsDesktopUnit;

class TNUXMonitor : public TObject {
    DECLARE_CLASS(TNUXMonitor, TObject)
public:
    TNUXMonitor(HMONITOR AHandle, Integer AIndex) : FHandle(AHandle), FIndex(AIndex) {}

    // Empty when the monitor's information cannot be read.
    TRect BoundsRect() const;
    TRect WorkareaRect() const;
    HMONITOR Handle() const { return FHandle; }
    bool HandleIsValid() const;
    Integer Index() const { return FIndex; }
    // The effective DPI where the system has per-monitor DPI, else the screen's.
    Integer PixelsPerInch() const;
    bool Primary() const;

private:
    HMONITOR FHandle;
    Integer FIndex;
};

class TNUXScreenHelper : public TObject {
    DECLARE_CLASS(TNUXScreenHelper, TObject)
public:
    TNUXScreenHelper();
    ~TNUXScreenHelper() override;

    void Refresh();
    // A miss on a handle other than 0 refreshes the list once.
    TNUXMonitor* FindByHandle(HMONITOR AHandle);
    // The nearest monitor.
    TNUXMonitor* FindByPoint(const TPoint& P);
    TNUXMonitor* FindByWnd(HWND AWnd);
    // nil outside the list.
    TNUXMonitor* GetMonitor(Integer AIndex) const;
    Integer MonitorCount() const { return FMonitors.Count(); }
    TNUXMonitor* GetPrimaryMonitor();

private:
    TNUXMonitor* PrimaryOfList() const;
    // Display and setting changes refresh the list; never marks them handled.
    void HandleMessage(TMessage& AMessage, bool& AHandled);

    TNUXObjectList<TNUXMonitor> FMonitors;
};

// The taskbar record: the system's screen-edge numbers (0 left, 1 top,
// 2 right, 3 bottom).
struct TNUXTaskbarInfo {
    bool AutoHide = false;
    TRect Bounds;
    UINT Edge = 0;
};

TNUXScreenHelper* ScreenHelper();

TNUXMonitor* MonitorGetDefault();
TRect MonitorGetDefaultBounds();
// These fall back to the primary monitor.
TNUXMonitor* MonitorGetByWindow(HWND AWnd);
TNUXMonitor* MonitorGetByPoint(const TPoint& P);
TNUXMonitor* MonitorGet(Integer AIndex);
// The monitor of the rectangle's centre.
TNUXMonitor* MonitorGetByRect(const TRect& R);
// Empty rectangles when there is no monitor.
TRect MonitorGetBoundsByIndex(Integer AIndex);
TRect MonitorGetBounds(HWND AWnd);
TRect MonitorGetBoundsAt(const TPoint& P);
TRect MonitorGetWorkArea(const TPoint& P);
// The monitor's bounds less a visible taskbar on it.
TRect MonitorGetDesktopArea(const TPoint& P);
// A window at least as large as its monitor is in the foreground (on
// AMonitor when one is given).
bool MonitorIsFullScreenApplicationRunning(TNUXMonitor* AMonitor = nullptr);
bool IsDesktopWindow(HWND AWnd);
// All zero without a taskbar window.
TNUXTaskbarInfo GetTaskbarInfo();
HWND WindowFromCursor();
TSize GetCursorSize();
// (-1, -1) when the position cannot be read.
TPoint MouseCursorPos();

namespace detail {
// The bounds less the taskbar's side when it lies on them and does not hide.
TRect DesktopAreaWithTaskbar(TRect ABounds, const TNUXTaskbarInfo& ATaskbar);
} // namespace detail
