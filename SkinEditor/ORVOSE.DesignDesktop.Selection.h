#pragma once
// The selection frame around the selected object of the design desktop,
// with up to eight sizing points, and the drag helper through which every
// mouse and keyboard move or resize of a skin control goes: size
// constraints, snapping to the current form's guidelines, an axis lock with
// Shift, and cancelling back to the saved placement.
#include <array>

#include "Common/Common.DesignDesktopDrag.h"
#include "SkinEngine/Controls/PYX.Controls.h"
#include "SkinEngine/Document/PYX.Skins.h"
#include "SkinEngine/Runtime/PYX.Scene.Forms.h"

class TORVOSEDesignDesktop;
class TORVOSEDesignDesktopFormGuidelines;

DECLARE_ENUM(TORVOSEDesignerDragMode, ddmMove, ddmTop, ddmBottom, ddmLeft, ddmLeftTop, ddmLeftBottom, ddmRight,
             ddmRightTop, ddmRightBottom)
DECLARE_ENUM(TORVOSEDesignerDragState, ddsNone, ddsCaptured, ddsDragging)
// In the order of TDragAxisLock::TAxis.
DECLARE_ENUM(TORVOSEDesignerMoveAlongAxesMode, maamUndefined, maamHorizontal, maamVertical)

class TORVOSEDesignDesktopDragHelper : public TObject {
    DECLARE_CLASS(TORVOSEDesignDesktopDragHelper, TObject)
public:
    explicit TORVOSEDesignDesktopDragHelper(TORVOSEDesignDesktop* ADesktop);

    // P in screen coordinates; without a control nothing starts. Not
    // immediately: the drag begins past the system drag threshold.
    void DragStart(const TPoint& P, TORVOSEDesignerDragMode AMode, TPYXControl* AControl, bool AImmediately);
    void DragMove(const TPoint& P);
    void DragEnd();
    // Gives the control back its saved placement.
    void DragCancel();
    void KeyDown(Word AKey);
    void KeyUp(Word AKey);

    bool Active() const { return FDragState != ddsNone; }
    TPYXControl* Control() const { return FControl; }
    TORVOSEDesignerDragMode DragMode() const { return FDragMode; }
    TORVOSEDesignerDragState DragState() const { return FDragState; }
    TORVOSEDesignerMoveAlongAxesMode MoveAlongAxesMode() const;
    TORVOSEDesignDesktopFormGuidelines* Guidelines() const;

private:
    void Apply(Integer DX, Integer DY);
    // The shift toward a guideline within 10 pixels ahead of the moving edge.
    Integer SnapAdjustment(Integer ADelta, bool AHorizontalAxis) const;
    void ReadShiftState();

    TPYXControl* FControl = nullptr;
    TORVOSEDesignDesktop* FDesktop;
    TORVOSEDesignerDragMode FDragMode = ddmMove;
    TPoint FDragPoint;
    TORVOSEDesignerDragState FDragState = ddsNone;
    TDragAxisLock FAxisLock;
    TRect FPrevBounds;
    TPYXObjectPtr<TPYXPlaceInfo> FPrevPlace;
};

class TORVOSEDesignDesktopSelection : public TCustomControl {
    DECLARE_CLASS(TORVOSEDesignDesktopSelection, TCustomControl)
public:
    static constexpr Integer SizingPointCount = SizingHandleCount;
    TORVOSEDesignDesktopSelection(TORVOSEDesignDesktop* ADesktop);
    ~TORVOSEDesignDesktopSelection() override;

    // AControlBounds in desktop coordinates; no control (a layout item or a
    // form) shows no sizing points.
    void PlaceFor(const TRect& AControlBounds, TPYXControl* AControl);

    TPYXControl* Control() const { return FControl; }
    TORVOSEDesignDesktopDragHelper* DragHelper() const { return FDragHelper; }
    TPYXFormSizeTypes SizeTypes() const { return FSizeTypes; }
    // In client coordinates; empty for the points the size types leave out.
    const TRect& SizingPointBounds(Integer AIndex) const { return FSizingPointBounds[size_t(AIndex)]; }
    // The sizing point under a client point, or -1.
    Integer SizingPointAt(const TPoint& P) const;

protected:
    void CreateParams(TCreateParams& Params) override;
    void Paint() override;
    void Resize() override;
    void WndProc(TMessage& Message) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

private:
    void CalculateSizingPoints();
    void UpdateRegion();

    TPYXControl* FControl = nullptr;
    TORVOSEDesignDesktop* FDesktop;
    TORVOSEDesignDesktopDragHelper* FDragHelper;
    Integer FSize = 7;
    TPYXFormSizeTypes FSizeTypes{fstWidth, fstHeight};
    TSizingHandles FSizingPointBounds{};
};

// The dotted red frames of a selected scene, over its window: the caption
// area and the body shrunk by the sizing width. Shaped to its lines, it lets
// the mouse through everywhere.
class TORVOSEDesignDesktopSceneFrame : public TCustomControl {
    DECLARE_CLASS(TORVOSEDesignDesktopSceneFrame, TCustomControl)
public:
    using TCustomControl::TCustomControl;

    // AContent in desktop coordinates; a caption height of 0 shows no
    // caption frame.
    void PlaceFor(const TRect& AContent, Integer ACaptionHeight, Integer ASizingWidth);
    // In client coordinates; the caption frame is empty without a caption.
    TRect CaptionFrame() const;
    TRect SizingFrame() const;

protected:
    void CreateParams(TCreateParams& Params) override;
    void Paint() override;
    void WndProc(TMessage& Message) override;

private:
    void UpdateRegion();

    Integer FCaptionHeight = 0;
    Integer FSizingWidth = 0;
};
