#pragma once
// Drag gestures inside compound controls. One controller per sub-class
// decides when a press becomes a drag, asks the hit test for a drag object,
// feeds it the mouse movements, auto-scrolls, and can turn the drag into an
// OLE drag whose data leaves the program. Drag objects may show a floating
// translucent image and a target-zone indicator, both small top-level windows.
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/UI/NUX.UI.CompoundControl.SubClass.h"
#include "NUX/UI/NUX.UI.DragDrop.Source.h"
#include "NUX/UI/NUX.UI.Forms.h"

class TNUXDropTarget;
class TNUXCompoundControlSubClassDragObject;

// A borderless, never activated pop-up that shows a bitmap at alpha 200 and
// lets the mouse through.
class TNUXCompoundControlSubClassDragWindow : public TNUXForm {
    DECLARE_CLASS(TNUXCompoundControlSubClassDragWindow, TNUXForm)
public:
    // Owned by, and above the window of, AControl.
    explicit TNUXCompoundControlSubClassDragWindow(TWinControl* AControl);
    ~TNUXCompoundControlSubClassDragWindow() override;

    // A copy, sized to the window at its current place; with AMaskByBitmap
    // the magenta pixels are cut out of the window.
    void SetBitmap(TBitmap* ABitmap, bool AMaskByBitmap);
    // The window is shown or hidden in place, keeping the z-order, never
    // activated; the form's own showing (and Visible) is left out.
    void SetVisible(bool Value) override;

    TBitmap* Bitmap() const { return FBitmap; }
    TWinControl* Control() const { return FControl; }

protected:
    void CreateParams(TCreateParams& Params) override;
    // The bitmap at (0, 0).
    void PaintWindow(HDC DC) override;
    void Dispatch(TMessage& Message) override;

private:
    TBitmap* FBitmap;
    TWinControl* FControl;
};

// Idle, armed (after a left press), started (the threshold was crossed:
// active, or refused until the next press), active (a drag object runs) and
// OLE (the end comes from DropSourceEnd). Every way back to idle goes
// through FinishDragging.
class TNUXCompoundControlSubClassDragAndDropController : public TNUXCompoundControlSubClassPersistent,
                                                         public virtual INUXDropSourceOperation,
                                                         public virtual INUXObjectLinksSupport {
    DECLARE_CLASS(TNUXCompoundControlSubClassDragAndDropController, TNUXCompoundControlSubClassPersistent)
public:
    explicit TNUXCompoundControlSubClassDragAndDropController(TNUXCompoundControlSubClass* ASubClass);
    ~TNUXCompoundControlSubClassDragAndDropController() override;
    // Cancels a running drag and releases the object links.
    void BeforeDestruction() override;

    // Each tick: |steps| wheel steps, down for negative steps.
    virtual void AutoScrollTimerHandler(TObject* Sender);
    // Once: disabled, 100 ms.
    virtual void CreateAutoScrollTimer();
    // Whether the OLE drag may start: not handled by OnDropSourceStart.
    virtual bool DoDropSourceStart(TNUXDropSourceActions& AAllowAction, TObject* ASourceObject);
    // INUXDropSourceOperation, forwarded to the operation of the running OLE drag.
    void DropSourceBegin() override;
    void DropSourceDrop(bool& AAllowDrop) override;
    void DropSourceEnd(TNUXDropSourceActions AActions, TShiftState AShiftState) override;
    virtual TNUXDropTarget* CreateDefaultDropTarget() { return nullptr; }
    // Only while a drag is active; finishes it as cancelled.
    virtual void Cancel();
    virtual void MouseDown(TShiftState Shift, Integer X, Integer Y);
    virtual void MouseMove(TShiftState Shift, Integer X, Integer Y);
    virtual void MouseUp(TShiftState Shift, Integer X, Integer Y);
    virtual void ProcessChanges(TNUXCompoundControlChanges AChanges) {}

    // The hit test's drag object; answers whether a drag started.
    bool StartDragging();
    void FinishDragging(bool ACanceled);
    // The container's cursor follows at once.
    void SetCursor(TCursor Value);
    // Owned; nil takes CreateDefaultDropTarget.
    void SetDropTarget(TNUXDropTarget* ATarget);
    // Runs in the drag source's own thread; nothing without actions or when
    // OnDropSourceStart handled it.
    void StartDropSource(TNUXDropSourceActions AActions, INUXDropSourceOperation* ASource, TObject* ASourceObject);
    // Only once the timer exists; 0 stops it.
    void SetAutoScrollSteps(Integer ASteps);

    TNUXTimer* AutoScrollTimer() const { return FAutoScrollTimer; }
    TCursor Cursor() const { return FCursor; }
    TNUXCompoundControlSubClassDragObject* DragObject() const { return FDragObject; }
    TNUXIniFile* DropSourceConfig() const { return FDropSourceConfig; }
    TNUXDropTarget* DropTarget() const { return FDropTarget; }
    TNUXHitTestInfo* HitTest() const;
    bool IsActive() const { return FIsActive; }
    bool IsDropping() const { return FIsDropping; }
    void SetIsDropping(bool Value) { FIsDropping = Value; }
    bool IsDropSourceOperation() const { return FDropSourceOperation != nullptr; }
    const TPoint& LastPoint() const { return FLastPoint; }
    const TPoint& MouseCapturePoint() const { return FMouseCapturePoint; }

private:
    TNUXTimer* FAutoScrollTimer = nullptr;
    TNUXCompoundControlSubClassDragObject* FDragObject = nullptr;
    TNUXIniFile* FDropSourceConfig;
    TObject* FDropSourceObject = nullptr;
    INUXDropSourceOperation* FDropSourceOperation = nullptr;
    TNUXDropTarget* FDropTarget = nullptr;
    bool FIsActive = false;
    bool FIsDropping = false;
    TPoint FLastPoint;
    TPoint FMouseCapturePoint;
    bool FStarted = false;
    TCursor FCursor = crDefault;
};

// What is being dragged. The controller sets itself before DragStart and
// frees the object when the drag finishes.
class TNUXCompoundControlSubClassDragObject : public TNUXUnknownObject {
    DECLARE_CLASS(TNUXCompoundControlSubClassDragObject, TNUXUnknownObject)
public:
    TNUXCompoundControlSubClassDragObject() = default;
    ~TNUXCompoundControlSubClassDragObject() override;

    // Turns the drag into an OLE drag.
    virtual void StartDropSource(TNUXDropSourceActions AActions, INUXDropSourceOperation* ASource,
                                 TObject* ASourceObject);
    virtual void DragFinished(bool ACanceled) {}
    // The deltas are the movement since the last consumed point; the object
    // may change them, and the controller advances by what it leaves.
    virtual void DragMove(const TPoint& P, Integer& ADeltaX, Integer& ADeltaY) = 0;
    // False refuses the drag.
    virtual bool DragStart() = 0;

    void CreateAutoScrollTimer();
    // Signed wheel steps per tick; 0 stops.
    void UpdateAutoScrollDirection(Integer ASteps);
    // A translucent picture of the view info over its place on the screen.
    void CreateDragImage(TNUXCompoundControlSubClassCustomViewInfo* AViewInfo);
    // Arrows just outside R's two edges along the axis (screen coordinates);
    // hidden for an empty R.
    void UpdateDragTargetZoneWindow(const TRect& ATargetScreenRect, bool AVertical);
    void UpdateDropTarget(TNUXDropTarget* ATarget);

    TNUXCompoundControlSubClassDragAndDropController* Controller() const { return FController; }
    void SetController(TNUXCompoundControlSubClassDragAndDropController* Value) { FController = Value; }
    TCursor Cursor() const { return FController->Cursor(); }
    void SetCursor(TCursor Value) { FController->SetCursor(Value); }
    const TRect& DragTargetScreenBounds() const { return FDragTargetScreenBounds; }
    TNUXCompoundControlSubClassDragWindow* DragTargetZoneWindow() const { return FDragTargetZoneWindow; }
    TNUXCompoundControlSubClassDragWindow* DragWindow() const { return FDragWindow; }
    const TPoint& MouseCapturePoint() const { return FController->MouseCapturePoint(); }
    TNUXScaleFactor* ScaleFactor() const { return FController->GetScaleFactor(); }
    TNUXCompoundControlSubClass* SubClass() const { return FController->SubClass(); }

private:
    TRect FDragTargetScreenBounds;
    TNUXCompoundControlSubClassDragWindow* FDragTargetZoneWindow = nullptr;
    TNUXCompoundControlSubClassDragWindow* FDragWindow = nullptr;
    TNUXCompoundControlSubClassDragAndDropController* FController = nullptr;
};
