#pragma once
// What both editors' design desktops do alike when a skin control is moved
// or resized: the edges each drag kind moves, the Shift axis lock, the snap
// to a guideline ahead of a moving edge, the control's new place within its
// size limits, and the selection frame's eight sizing handles and window
// region. Each desktop keeps its own kinds, controls and guidelines.
#include <array>
#include <functional>

#include "platform/gfx/Region.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Controls.h"

// The drag kinds of both desktops, in their common order: move, top,
// bottom, left, left-top, left-bottom, right, right-top, right-bottom.
struct TDragEdges {
    bool Move = false;
    bool Left = false, Top = false, Right = false, Bottom = false;
};
TDragEdges DragEdgesOfKind(Integer AKind);

// The handles in index order: left, left-top, top, right-top, right,
// right-bottom, left-bottom, bottom; each with the drag kind (as above) and
// the cursor it shows.
constexpr Integer SizingHandleCount = 8;
struct TSizingHandleKind {
    Integer DragKind;
    TCursor Cursor;
};
const TSizingHandleKind& SizingHandleKind(Integer AIndex);

using TSizingHandles = std::array<TRect, SizingHandleCount>;

// The handles of ASize pixels inside a frame's client area: the middle ones
// centred (rounding down), left and right only when the width may change,
// top and bottom only when the height may, the corners when both may;
// empty where not shown.
TSizingHandles SizingHandleRects(Integer AWidth, Integer AHeight, Integer ASize, bool AWidthSizable,
                                 bool AHeightSizable);
// -1 when P lies on no handle shown.
Integer SizingHandleAt(const TSizingHandles& AHandles, const TPoint& P);
// The dotted ring (the client area inset by (ASize - 1) / 2, one pixel
// wide) and the handles: elsewhere the mouse reaches the skin below.
HRGN SelectionFrameRegion(Integer AWidth, Integer AHeight, Integer ASize, const TSizingHandles& AHandles);

// With Shift held, the first move picks the axis (the larger one of the
// deltas, vertical when equal) and the other delta stays 0; a change of
// Shift picks anew.
class TDragAxisLock {
public:
    enum TAxis { Free, Horizontal, Vertical };

    void Start(bool AShift)
    {
        FShift = AShift;
        FAxis = Free;
    }
    void SetShift(bool AShift)
    {
        if (AShift != FShift)
            FAxis = Free;
        FShift = AShift;
    }
    void Apply(Integer& DX, Integer& DY);
    TAxis Axis() const { return FAxis; }

private:
    bool FShift = false;
    TAxis FAxis = Free;
};

// How far ahead of a moving edge a guideline catches it.
constexpr Integer GuidelineSnapReach = 10;

// AHit answers whether a guideline lies under a desktop point, with its
// thickness: moving along x meets the vertical ones, along y the horizontal.
using TGuidelineHit = std::function<bool(const TPoint& APoint, Integer& AThickness)>;

// The shift toward the middle of the first guideline within reach ahead of
// the leading edge (left or top of ABounds, in desktop coordinates, moved by
// ADelta), else of the trailing one; 0 without one or without a delta.
Integer GuidelineSnapAdjustment(const TRect& ABounds, Integer ADelta, bool AAlongX, const TGuidelineHit& AHit);

// A control's place dragged from AStart by DX, DY: a left or top edge
// stops where the size limits hold the other edge (AClampWidth and
// AClampHeight give the nearest size the limits allow).
struct TDraggedPlace {
    TPoint TopLeft;
    TSize Size;
};
TDraggedPlace DraggedPlace(const TRect& AStart, Integer AKind, Integer DX, Integer DY,
                           const std::function<Integer(Integer)>& AClampWidth,
                           const std::function<Integer(Integer)>& AClampHeight);
