#pragma once
// The selection frame around the selected element of the design desktop,
// with its sizing handles, and the drag helper that turns mouse and key
// movements into a skin control's new place: axis lock with Shift,
// snapping to the current form's guidelines, size limits and cancel.
#include <array>

#include "Common/Common.DesignDesktopDrag.h"
#include "platform/vcl/Controls.h"
#include "version3/SkinEngine/PYX.Controls.h"

namespace v3 {

class TORVOSEDesignDesktop;

// Which part of the control follows the pointer.
DECLARE_ENUM(TORVOSEDragKind, dkMove, dkTop, dkBottom, dkLeft, dkTopLeft, dkBottomLeft, dkRight, dkTopRight,
             dkBottomRight)
DECLARE_ENUM(TORVOSEDragState, dsIdle, dsPressed, dsDragging)
// In the order of TDragAxisLock::TAxis.
DECLARE_ENUM(TORVOSEDragAxis, daFree, daHorizontal, daVertical)

class TORVOSEDesignDesktopDragHelper : public TObject {
    DECLARE_CLASS(TORVOSEDesignDesktopDragHelper, TObject)
public:
    explicit TORVOSEDesignDesktopDragHelper(TORVOSEDesignDesktop* ADesktop) : FDesktop(ADesktop) {}
    ~TORVOSEDesignDesktopDragHelper() override;

    // Without a control the helper stays idle. Not immediate: the drag
    // starts once the pointer passes the system's drag threshold.
    void BeginDrag(const TPoint& P, TORVOSEDragKind AKind, bool AImmediate, TPYXControl* AControl);
    void DragTo(const TPoint& P);
    void EndDrag();
    // Only while dragging: the saved place goes back, then the drag ends.
    void CancelDrag();
    // Reads Shift again; a new press chooses the axis anew.
    void UpdateShiftState();

    TPYXControl* Control() const { return FControl; }
    TORVOSEDragKind Kind() const { return FKind; }
    TORVOSEDragState State() const { return FState; }
    TORVOSEDragAxis Axis() const;
    bool Dragging() const { return FState == dsDragging; }

private:
    // The shift toward a guideline found within 10 pixels ahead.
    Integer Snap(Integer ADelta, bool AVertical) const;
    void Apply(Integer DX, Integer DY);

    TDragAxisLock FAxisLock;
    TRect FStartBounds{};
    TPoint FStartPoint{};
    TPYXControl* FControl = nullptr;
    TORVOSEDesignDesktop* FDesktop;
    TORVOSEDragKind FKind = dkMove;
    TPYXPlaceInfo* FSavedPlace = nullptr;
    TORVOSEDragState FState = dsIdle;
};

class TORVOSEDesignDesktopSelection : public TCustomControl {
    DECLARE_CLASS(TORVOSEDesignDesktopSelection, TCustomControl)
public:
    static constexpr Integer HandleSize = 7;
    static constexpr Integer HandleCount = SizingHandleCount;
    // Handle groups.
    static constexpr Byte SideHandles = 1;
    static constexpr Byte TopBottomHandles = 2;

    explicit TORVOSEDesignDesktopSelection(TORVOSEDesignDesktop* ADesktop);
    ~TORVOSEDesignDesktopSelection() override;

    // ABounds in desktop client coordinates; handles only for a control
    // whose size can change.
    void Show(const TRect& ABounds, TComponent* AElement);

    TComponent* Element() const { return FElement; }
    Byte HandleGroups() const { return FHandleGroups; }
    // Client coordinates; empty for handles not shown.
    const TRect& HandleRect(Integer AIndex) const { return FHandles[size_t(AIndex)]; }
    // -1 when P (client coordinates) is on no handle.
    Integer HandleAt(const TPoint& P) const;
    static TORVOSEDragKind HandleKind(Integer AIndex);
    static TCursor HandleCursor(Integer AIndex);
    TORVOSEDesignDesktopDragHelper* DragHelper() const { return FDragHelper; }

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Paint() override;
    void Resize() override;
    void WndProc(TMessage& Message) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

private:
    void CalculateHandles();
    void UpdateRegion();

    TORVOSEDesignDesktop* FDesktop;
    TORVOSEDesignDesktopDragHelper* FDragHelper;
    TComponent* FElement = nullptr;
    Byte FHandleGroups = SideHandles | TopBottomHandles;
    TSizingHandles FHandles{};
};

} // namespace v3
