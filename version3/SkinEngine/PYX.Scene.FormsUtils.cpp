/*
 * Does the geometry for dragging and docking skin windows and applies their native window
 * settings. The helpers keep no state: they work on the rectangles, points and handles passed in
 * and on the current monitor list. A drag point becomes a zone in DetectZone, and CalculateBounds
 * turns that zone into a strip on the monitor, which CalculateFloatArrowBounds then narrows to an
 * arrow near the cursor. Zones carry a monitor index instead of a handle, so the index is resolved
 * again at each use.
 */
#include "version3/SkinEngine/PYX.Scene.FormsUtils.h"

#include <algorithm>
#include <cstdlib>

#include "Common/Common.Geometry.h"
#include "Common/Common.Magnets.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/Region.h"
#include "platform/rtl/Geometry.h"
#include "platform/vcl/Controls.h"
#include "platform/win/DesktopServices.h"
#include "platform/win/Layered.h"
#include "platform/win/Painting.h"
#include "platform/win/SystemSettings.h"
#include "platform/win/Window.h"
#include "version3/Bridge/Bridge.Desktop.h"
#include "version3/Bridge/Bridge.SkinRuntime.h"

namespace v3 {

namespace {
constexpr Byte LayerMaskThreshold = 128;
} // namespace

// --- TPYXMagnet ---------------------------------------------------------------------

Byte TPYXMagnet::MagnetToRect(TRect& R, const TRect& ATarget) { return MagnetRectToRect(R, ATarget, Distance); }

Byte TPYXMagnet::MagnetToRect(TPoint& P, const TSize& ASize, const TRect& ATarget)
{
    TRect R{P.X, P.Y, P.X + ASize.cx, P.Y + ASize.cy};
    const Byte kind = MagnetToRect(R, ATarget);
    P = {R.Left, R.Top};
    return kind;
}

void TPYXMagnet::MagnetToEdges(TPoint& P, Integer AWidth, Integer AHeight, const TRect& AArea)
{
    MagnetRectToEdges(P, AWidth, AHeight, AArea, Distance);
}

// Only the size of R counts; the position is P. Each call starts from the P left by the one
// before, so a later monitor or work area can move a point that has already snapped.
void TPYXMagnet::MagnetToScreenEdges(TPoint& P, const TRect& R)
{
    for (Integer i = 0; i < MonitorCount(); ++i) {
        const TNUXMonitor monitor = GetMonitor(i);
        MagnetToEdges(P, RectWidth(R), RectHeight(R), monitor.Bounds);
        MagnetToEdges(P, RectWidth(R), RectHeight(R), monitor.WorkArea);
    }
}

// --- TPYXScreenHelper ---------------------------------------------------------------

bool TPYXScreenHelper::CanStartDragging(const TPoint& P, const TPoint& AOrigin)
{
    // The axes are compared separately, not as a diagonal: with a threshold of 4, a move of (3, 3)
    // does not start a drag, but (0, 4) does.
    return std::max(std::abs(P.X - AOrigin.X), std::abs(P.Y - AOrigin.Y)) >= Mouse.DragThreshold();
}

TRect TPYXScreenHelper::MakeFullyVisible(const TRect& ABounds, const TRect& AMargins)
{
    const TRect area = MonitorGetByPoint(RectCenterPoint(ABounds)).WorkArea;
    const Integer w = RectWidth(ABounds), h = RectHeight(ABounds);
    // The far edge is limited first and the near edge last, so a window larger than the area keeps
    // its left and top in view. Margins may hang outside: with the area's right at 1000, a right
    // margin of 10 and a width of 300, a left of 900 becomes 710 and the window ends at 1010.
    Integer left = std::min(ABounds.Left, area.Right + AMargins.Right - w);
    left = std::max(left, area.Left - AMargins.Left);
    Integer top = std::min(ABounds.Top, area.Bottom + AMargins.Bottom - h);
    top = std::max(top, area.Top - AMargins.Top);
    return {left, top, left + w, top + h};
}

Integer TPYXScreenHelper::MonitorIndexAt(const TPoint& P)
{
    const HMONITOR handle = MonitorGetByPoint(P).Handle;
    for (Integer i = 0; i < MonitorCount(); ++i)
        if (GetMonitor(i).Handle == handle)
            return i;
    return -1;
}

TNUXMonitor TPYXScreenHelper::MonitorOrPrimary(Integer AIndex)
{
    // A monitor without a handle counts as missing. If no primary is found either, the caller gets
    // an empty monitor, so the bounds derived from it are empty too.
    if (TNUXMonitor monitor = GetMonitor(AIndex); monitor.Handle)
        return monitor;
    for (Integer i = 0; i < MonitorCount(); ++i)
        if (GetMonitor(i).Primary)
            return GetMonitor(i);
    return {};
}

// --- TPYXToolbarHelper --------------------------------------------------------------

bool TPYXToolbarHelper::DetectZone(const TPoint& P, Integer AMargin, TPYXToolbarZone& AZone)
{
    const Integer index = TPYXScreenHelper::MonitorIndexAt(P);
    if (index < 0)
        return false;
    // AZone is written only on a hit. For a work area of 0 to 1920 and a margin of 5, inner runs
    // from 5 to 1915 with the right end excluded, so X = 1915 already belongs to the right zone.
    const TRect inner = RectInflate(GetMonitor(index).WorkArea, -AMargin, -AMargin);
    if (P.X >= inner.Left && P.X < inner.Right && P.Y >= inner.Top && P.Y < inner.Bottom)
        return false;
    AZone.Monitor = index;
    // Left and right are tested before top and bottom, so the corners go to the vertical sides:
    // (2, 2) gives left, not top.
    if (P.X <= inner.Left)
        AZone.Side = tsLeft;
    else if (P.X >= inner.Right)
        AZone.Side = tsRight;
    else if (P.Y > inner.Top)
        AZone.Side = tsBottom;
    else
        AZone.Side = tsTop;
    return true;
}

TRect TPYXToolbarHelper::CalculateBounds(const TPYXToolbarZone& AZone, const TRect& AMargins, const TSize& ASize,
                                         bool AUseMonitorBounds)
{
    const TNUXMonitor monitor = TPYXScreenHelper::MonitorOrPrimary(AZone.Monitor);
    // Only the dimension across the edge is taken from ASize; the strip spans the whole edge. A
    // right zone on bounds of 0 to 1920 with cx = 60 covers 1860 to 1920.
    TRect R = AUseMonitorBounds ? monitor.Bounds : RectGrowByMargins(monitor.WorkArea, AMargins);
    switch (AZone.Side) {
    case tsLeft: R.Right = R.Left + ASize.cx; break;
    case tsRight: R.Left = R.Right - ASize.cx; break;
    case tsTop: R.Bottom = R.Top + ASize.cy; break;
    default: R.Top = R.Bottom - ASize.cy; break;
    }
    return R;
}

TRect TPYXToolbarHelper::CalculateFloatArrowBounds(const TPoint& ACursor, const TPYXToolbarZone& AZone,
                                                   const TSize& ASize)
{
    TRect R = CalculateBounds(AZone, {}, ASize, false);
    if (IsVerticalToolbarSide(AZone.Side)) {
        // The arrow goes 6 pixels plus its own height below the cursor, or as far above it when it
        // would run past the end. With cy = 32 and R.Bottom = 1040, a cursor at 500 gives a top of
        // 538; at 980 the top would be 1018, past the limit of 1008, so it becomes 910 and the
        // arrow ends at 942.
        Integer top = ACursor.Y + ASize.cy + 6;
        if (top >= R.Bottom - ASize.cy)
            top = ACursor.Y - 2 * ASize.cy - 6;
        R.Top = top;
        R.Bottom = top + ASize.cy;
    } else {
        Integer left = ACursor.X + ASize.cx + 6;
        if (left >= R.Right - ASize.cx)
            left = ACursor.X - 2 * ASize.cx - 6;
        R.Left = left;
        R.Right = left + ASize.cx;
    }
    return R;
}

// --- TPYXWindowHelper ---------------------------------------------------------------

bool TPYXWindowHelper::GetMinMaxAnimation()
{
    ANIMATIONINFO info;
    return SystemParametersInfo(SPI_GETANIMATION, info.cbSize, &info, 0) && info.iMinAnimate != 0;
}

void TPYXWindowHelper::SetMinMaxAnimation(bool AValue)
{
    ANIMATIONINFO info;
    info.iMinAnimate = AValue ? 1 : 0;
    SystemParametersInfo(SPI_SETANIMATION, info.cbSize, &info, 0);
}

void TPYXWindowHelper::UpdateLayeredStyle(HWND AWnd, bool APerPixelSemitransparency)
{
    const LONG_PTR style = GetWindowLongPtr(AWnd, GWL_EXSTYLE);
    // Only the layered bit changes; the other extended styles are kept, and nothing is written
    // when the bit is already right.
    const LONG_PTR wanted = APerPixelSemitransparency ? (style | WS_EX_LAYERED) : (style & ~LONG_PTR(WS_EX_LAYERED));
    if (wanted != style)
        SetWindowLongPtr(AWnd, GWL_EXSTYLE, wanted);
}

void TPYXWindowHelper::UpdateRegion(HWND AWnd, TNUXAlphaLayer* ALayer, bool APerPixelSemitransparency)
{
    if (APerPixelSemitransparency) {
        SetWindowRgn(AWnd, 0, 1);
        return;
    }
    // The system owns the region once it is set, so it must not be deleted here, unlike the blur
    // region below.
    SetWindowRgn(AWnd, TPYXMaskHelper::CreateLayerMask(ALayer, LayerMaskThreshold), 1);
    RedrawWindow(AWnd, nullptr, 0, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void TPYXWindowHelper::UpdateBlurBehind(HWND AWnd, TNUXAlphaLayer* ALayer, bool ABlurActive, Byte AMaskSensitivity)
{
    BOOL composited = 0;
    if (DwmIsCompositionEnabled(&composited) < 0 || !composited)
        return;
    DWM_BLURBEHIND blur;
    blur.dwFlags = DWM_BB_ENABLE | DWM_BB_BLURREGION;
    if (ABlurActive)
        blur.hRgnBlur = TPYXMaskHelper::CreateBlurMask(ALayer, AMaskSensitivity);
    // Enabling follows the region, so an active blur whose mask comes back null is switched off
    // instead of covering the whole window.
    blur.fEnable = blur.hRgnBlur != 0;
    DwmEnableBlurBehindWindow(AWnd, &blur);
    if (blur.hRgnBlur)
        DeleteObject(blur.hRgnBlur);
}

} // namespace v3
