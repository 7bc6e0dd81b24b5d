#pragma once
// The desktop geometry of skin windows: magnets that snap a form to other
// forms' bodies and to the monitors' edges, the screen and toolbar-zone
// arithmetic, and the window settings every skin window shares (the
// minimise/maximise animation, the layered style, the region and the blur).
#include "platform/rtl/Types.h"
#include "platform/win/Windows.h"
#include "version3/Bridge/Bridge.Desktop.h"

namespace v3 {

class TNUXAlphaLayer;

// Sides of a toolbar zone; a set of them is a mask with bit N for side N.
inline constexpr Byte tsLeft = 0, tsRight = 1, tsTop = 2, tsBottom = 3;
inline constexpr Byte ToolbarSideBit(Byte ASide) { return Byte(1u << ASide); }
inline constexpr bool IsVerticalToolbarSide(Byte ASide) { return ASide == tsLeft || ASide == tsRight; }

// An edge of a monitor in the screen list.
struct TPYXToolbarZone {
    Integer Monitor = 0;
    Byte Side = tsLeft;
    friend bool operator==(const TPYXToolbarZone&, const TPYXToolbarZone&) = default;
};

// Kinds: where a snapped rectangle lies against its target.
inline constexpr Byte gkNone = 0, gkLeftOf = 1, gkAbove = 2, gkRightOf = 3, gkBelow = 4;

class TPYXMagnet {
public:
    TPYXMagnet() = delete;
    // Edges at most this far apart snap.
    static constexpr Integer Distance = 6;

    static Byte MagnetToRect(TRect& R, const TRect& ATarget);
    // The rectangle of ASize at P; P takes the snapped position.
    static Byte MagnetToRect(TPoint& P, const TSize& ASize, const TRect& ATarget);
    static void MagnetToEdges(TPoint& P, Integer AWidth, Integer AHeight, const TRect& AArea);
    // Every monitor in order: its bounds, then its work area.
    static void MagnetToScreenEdges(TPoint& P, const TRect& R);
};

class TPYXScreenHelper {
public:
    TPYXScreenHelper() = delete;
    // The larger distance reached the mouse's drag threshold.
    static bool CanStartDragging(const TPoint& P, const TPoint& AOrigin);
    // ABounds moved (same size) so that its body, less AMargins, lies in the
    // work area of the monitor holding its centre.
    static TRect MakeFullyVisible(const TRect& ABounds, const TRect& AMargins);
    // The index of the monitor holding P in the screen list (the primary's
    // when none does); -1 without monitors.
    static Integer MonitorIndexAt(const TPoint& P);
    // The monitor of that index in the screen list, else the primary one.
    static TNUXMonitor MonitorOrPrimary(Integer AIndex);
};

class TPYXToolbarHelper {
public:
    TPYXToolbarHelper() = delete;
    // False while P lies inside its monitor's work area less AMargin.
    static bool DetectZone(const TPoint& P, Integer AMargin, TPYXToolbarZone& AZone);
    static bool DetectZone(const TPoint& P, TPYXToolbarZone& AZone) { return DetectZone(P, 5, AZone); }
    // The strip of ASize along the zone's edge: of the monitor's bounds, or
    // of its work area grown by AMargins (the primary's for an index that is
    // gone).
    static TRect CalculateBounds(const TPYXToolbarZone& AZone, const TRect& AMargins, const TSize& ASize,
                                 bool AUseMonitorBounds);
    // An arrow of ASize along the zone's edge, beside the cursor.
    static TRect CalculateFloatArrowBounds(const TPoint& ACursor, const TPYXToolbarZone& AZone, const TSize& ASize);
};

class TPYXWindowHelper {
public:
    TPYXWindowHelper() = delete;
    // The system's minimise/maximise animation (in-process here).
    static bool GetMinMaxAnimation();
    static void SetMinMaxAnimation(bool AValue);
    static void UpdateLayeredStyle(HWND AWnd, bool APerPixelSemitransparency);
    // Layered: no region; else the layer's pixels of alpha 128 and more.
    static void UpdateRegion(HWND AWnd, TNUXAlphaLayer* ALayer, bool APerPixelSemitransparency);
    // Blur behind needs the desktop composition of a system that has it;
    // with none active, the blur is switched off for the window.
    static void UpdateBlurBehind(HWND AWnd, TNUXAlphaLayer* ALayer, bool ABlurActive, Byte AMaskSensitivity);
};

} // namespace v3
