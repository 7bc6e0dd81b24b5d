/*
 * The geometry behind moving and resizing a control with the mouse. A handle index found under the
 * pointer leads through one table to a drag kind, and the kind through another to the edges that
 * move; the edges then decide how the deltas change position and size. Nothing here moves a
 * control: the functions return rectangles, shifts and a region, and only the axis lock keeps
 * state between calls.
 */
#include "Common/Common.DesignDesktopDrag.h"

#include <cstdlib>

#include "platform/gfx/DC.h"

namespace {

// Indexed by drag kind without a range check, so a kind must be 0 to 8. The flags run move, left,
// top, right, bottom.
constexpr TDragEdges KindEdges[] = {
    {true, false, false, false, false}, // move
    {false, false, true, false, false}, // top
    {false, false, false, false, true}, // bottom
    {false, true, false, false, false}, // left
    {false, true, true, false, false},  // left-top
    {false, true, false, false, true},  // left-bottom
    {false, false, false, true, false}, // right
    {false, false, true, true, false},  // right-top
    {false, false, false, true, true},  // right-bottom
};

// The first number is a row of KindEdges: handle 3 (right-top) has kind 7, which moves the top and
// right edges.
constexpr TSizingHandleKind HandleKinds[SizingHandleCount] = {
    {3, crSizeWE}, {4, crSizeNWSE}, {1, crSizeNS}, {7, crSizeNESW},
    {6, crSizeWE}, {8, crSizeNWSE}, {5, crSizeNESW}, {2, crSizeNS},
};

bool IsEmpty(const TRect& R) { return R.Right <= R.Left || R.Bottom <= R.Top; }

} // namespace

TDragEdges DragEdgesOfKind(Integer AKind) { return KindEdges[AKind]; }

const TSizingHandleKind& SizingHandleKind(Integer AIndex) { return HandleKinds[AIndex]; }

TSizingHandles SizingHandleRects(Integer AWidth, Integer AHeight, Integer ASize, bool AWidthSizable,
                                 bool AHeightSizable)
{
    const Integer s = ASize, w = AWidth, h = AHeight;
    // With a width of 100 and handles of 5 pixels, the middle ones start at 47 and the right ones
    // at 95.
    const Integer cx = (w - s) / 2, cy = (h - s) / 2;
    const bool corners = AWidthSizable && AHeightSizable;
    auto handle = [s](bool AShown, Integer X, Integer Y) { return AShown ? TRect{X, Y, X + s, Y + s} : TRect{}; };
    return {
        handle(AWidthSizable, 0, cy),  handle(corners, 0, 0),          handle(AHeightSizable, cx, 0),
        handle(corners, w - s, 0),     handle(AWidthSizable, w - s, cy), handle(corners, w - s, h - s),
        handle(corners, 0, h - s),     handle(AHeightSizable, cx, h - s),
    };
}

Integer SizingHandleAt(const TSizingHandles& AHandles, const TPoint& P)
{
    // Where shown handles overlap in a small frame, the lower index wins.
    for (Integer i = 0; i < SizingHandleCount; ++i)
        if (!IsEmpty(AHandles[size_t(i)]) && PtInRect(AHandles[size_t(i)], P))
            return i;
    return -1;
}

HRGN SelectionFrameRegion(Integer AWidth, Integer AHeight, Integer ASize, const TSizingHandles& AHandles)
{
    // Puts the ring through the middle of the handles: size 5 gives 2, the centre of pixels 0 to
    // 4.
    const Integer grow = (ASize - 1) / 2;
    HRGN region = CreateRectRgn(grow, grow, AWidth - grow, AHeight - grow);
    HRGN inside = CreateRectRgn(grow + 1, grow + 1, AWidth - grow - 1, AHeight - grow - 1);
    CombineRgn(region, region, inside, RGN_DIFF);
    DeleteObject(inside);
    for (const TRect& handle : AHandles)
        if (!IsEmpty(handle)) {
            HRGN part = CreateRectRgn(handle.Left, handle.Top, handle.Right, handle.Bottom);
            CombineRgn(region, region, part, RGN_OR);
            DeleteObject(part);
        }
    // The region passes to the caller, who must delete it unless SetWindowRgn takes it over.
    return region;
}

void TDragAxisLock::Apply(Integer& DX, Integer& DY)
{
    if (!FShift)
        return;
    // Once picked, the axis stays, even if the other delta later grows larger. Deltas of 0 and 0
    // pick the vertical one.
    if (FAxis == Free)
        FAxis = std::abs(DY) < std::abs(DX) ? Horizontal : Vertical;
    (FAxis == Horizontal ? DY : DX) = 0;
}

Integer GuidelineSnapAdjustment(const TRect& ABounds, Integer ADelta, bool AAlongX, const TGuidelineHit& AHit)
{
    if (ADelta == 0)
        return 0;
    const Integer sign = ADelta > 0 ? 1 : -1;
    // Each edge is probed along a line from one corner only: the top-left for the first, the
    // bottom-right for the second.
    const TPoint edges[] = {
        AAlongX ? TPoint{ABounds.Left + ADelta, ABounds.Top} : TPoint{ABounds.Left, ABounds.Top + ADelta},
        AAlongX ? TPoint{ABounds.Right + ADelta, ABounds.Bottom} : TPoint{ABounds.Right, ABounds.Bottom + ADelta}};
    for (const TPoint& edge : edges)
        for (Integer i = 0; i < GuidelineSnapReach; ++i) {
            const TPoint probe = AAlongX ? TPoint{edge.X + sign * i, edge.Y} : TPoint{edge.X, edge.Y + sign * i};
            Integer thickness = 0;
            if (AHit(probe, thickness))
                return sign * (i + thickness / 2);
        }
    return 0;
}

TDraggedPlace DraggedPlace(const TRect& AStart, Integer AKind, Integer DX, Integer DY,
                           const std::function<Integer(Integer)>& AClampWidth,
                           const std::function<Integer(Integer)>& AClampHeight)
{
    const TDragEdges edges = DragEdgesOfKind(AKind);
    const Integer width = AStart.Width(), height = AStart.Height();
    // The limit applies to the size, which is then turned back into a delta: width 100, DX 80 and
    // a minimum of 50 give DX = 50, so the right edge stays put.
    if (edges.Left)
        DX = width - AClampWidth(width - DX);
    if (edges.Top)
        DY = height - AClampHeight(height - DY);
    // Sizes changed at the right or bottom edge are returned without going through the clamps.
    return {{AStart.Left + (edges.Move || edges.Left ? DX : 0), AStart.Top + (edges.Move || edges.Top ? DY : 0)},
            {width + (edges.Right ? DX : edges.Left ? -DX : 0), height + (edges.Bottom ? DY : edges.Top ? -DY : 0)}};
}
