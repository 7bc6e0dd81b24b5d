#pragma once
// Skin controls have no windows: the input of a scene arrives at the scene
// window, and its scene controller routes it to the right control. Which
// control has the focus, the mouse, the capture, its context menu open or
// the touch gesture is held once for the whole program by the input
// controller, so that only one control anywhere is focused or pressed.
#include "platform/vcl/Controls.h"
#include "platform/vcl/HintWindow.h"
#include "version3/Controls/NUX.Controls.h"
#include "version3/Controls/NUX.DropTarget.h"
#include "version3/SkinEngine/PYX.Controls.h"
#include "version3/SkinEngine/PYX.Layout.h"

namespace v3 {

class TPYXSceneController;

// Every reference is dropped when its object is freed (the popup control's
// too, so that a menu command may free the control it came from).
class TPYXController : public TComponent, public TPYXControlInput {
    DECLARE_CLASS(TPYXController, TComponent)
public:
    explicit TPYXController(TComponent* AOwner = nullptr);
    void BeforeDestruction() override;

    // Exists, enabled and really visible; to focus, also csFocusable.
    static bool CanUse(TPYXControl* AControl);
    static bool CanFocus(TPYXControl* AControl);

    // An unusable control counts as nil.
    void SetFocusedControl(TPYXControl* AControl) override;
    void SetHoverControl(TPYXControl* AControl);
    // The containers between the old and the new item learn IsActive.
    void SetHoverItem(TPYXLayoutCustomItem* AItem);
    void SetCaptureControl(TPYXControl* AControl);
    void SetGestureControl(TPYXControl* AControl);
    // Set only while the control's context menu is shown.
    void SetPopupControl(TPYXControl* AControl);
    // Drops the capture, hover and focus of controls no longer usable.
    void Validate();
    void ValidateReferences() override { Validate(); }
    // PopupControl, else CaptureControl, else HoverControl.
    TPYXControl* GetInputControl() const;
    // The focused control's WantSpecialKey for a key message; false
    // without focus.
    bool WantsKey(const TMessage& AKeyMessage);

    TPYXControl* FocusedControl() override { return FFocusedControl; }
    TPYXControl* HoverControl() override { return FHoverControl; }
    TPYXControl* CaptureControl() override { return FCaptureControl; }
    TPYXLayoutCustomItem* HoverItem() const { return FHoverItem; }
    TPYXControl* GestureControl() const { return FGestureControl; }
    TPYXControl* PopupControl() const { return FPopupControl; }

protected:
    void Notification(TComponent* AComponent, TOperation AOperation) override;

private:
    // Kept with a free notification (or none for nil).
    template <class T>
    void Reference(T*& AField, T* AValue);

    TPYXControl* FPopupControl = nullptr;
    TPYXControl* FFocusedControl = nullptr;
    TPYXControl* FHoverControl = nullptr;
    TPYXLayoutCustomItem* FHoverItem = nullptr;
    TPYXControl* FCaptureControl = nullptr;
    TPYXControl* FGestureControl = nullptr;
};

// Made on first use, freed when the unit shuts down.
TPYXController* InputController();

// The scene's drop target: the drag goes to the control under the pointer.
class TPYXSceneControllerDropTarget : public TNUXDropTarget {
    DECLARE_CLASS(TPYXSceneControllerDropTarget, TNUXDropTarget)
public:
    explicit TPYXSceneControllerDropTarget(TPYXSceneController* AController);
    // A control's bounds on this scene window; otherwise the base's.
    void GetTargetBounds(TRect& R) override;
    TPYXSceneController* Controller() const { return FController; }

private:
    TPYXSceneController* FController;
};

class TPYXSceneController : public TComponent, public virtual INUXMouseTracking {
    DECLARE_CLASS(TPYXSceneController, TComponent)
public:
    // AScene: the scene window, which owns the controller.
    TPYXSceneController(TWinControl* AScene, TPYXLayout* ALayout);
    void BeforeDestruction() override;
    ~TPYXSceneController() override;

    // True: handled, the scene skips its own processing of the message.
    bool WindowProcHook(TMessage& AMessage);
    // The control found, if any, is Info.HitObject.
    void HitTest(const TPoint& APoint, bool AIncludeDisabled, bool AForHint, TPYXHitTestInfo& AInfo);
    // False without gesture control.
    bool GetGestureOptions(TInteractiveGestures& AGestures, TInteractiveGestureOptions& AOptions);

    // INUXMouseTracking
    bool IsMouseAtControl() override;
    void MouseEnter() override;
    void MouseLeave() override;

    TWinControl* Scene() const { return FScene; }
    TPYXLayout* Layout() const { return FLayout; }
    TPYXSceneControllerDropTarget* DropTarget() const { return FDropTarget; }
    TObject* DropTargetObject() const { return FDropTargetObject; }
    TPYXControl* PendingFocus() const { return FPendingFocus; }
    const TPoint& HintPoint() const { return FHintPoint; }

protected:
    void Notification(TComponent* AComponent, TOperation AOperation) override;

private:
    friend class TPYXSceneControllerDropTarget;

    bool Press(TMouseButton AButton, TShiftState AShift, const TPoint& APoint);
    bool Release(TMouseButton AButton, TShiftState AShift, const TPoint& APoint);
    bool MouseMoveAt(TShiftState AShift, const TPoint& APoint);
    bool MouseWheel(TMessage& AMessage);
    void UpdateHover(TObject* AObject);
    void CleanupStaleCapture(TShiftState AShift);
    void TrackMouse();
    TPYXControl* ControlAt(const TPoint& APoint, bool AIncludeDisabled, bool AForHint);
    // Scene client coordinates to the control's.
    TPoint ToControl(TPYXControl* AControl, const TPoint& APoint) const;
    void SelectNextControl();
    bool PrepareHint(THintInfo& AHintInfo);
    // The control under the point with a hint (enabled ones first), else
    // the hovered control.
    TPYXControl* HintControlAt(const TPoint& APoint, UnicodeString& AHint);
    void SetPendingFocus(TPYXControl* AControl);

    // The drop target's events.
    void DragOver(TObject* Sender, TShiftState AShift, const TPoint& APoint, UnicodeString& AHint, bool& AAccept,
                  TNUXDropAction& AEffect);
    void DragScroll(TObject* Sender, const TPoint& APoint, Integer ADelta, bool& AHandled);
    void DragEnter(TObject* Sender);
    void DragLeave(TObject* Sender);
    void DragDrop(TObject* Sender, TShiftState AShift, const TPoint& APoint, TNUXDropAction AAction);
    void SetDropTargetObject(TObject* AObject);

    TWinControl* FScene;
    TPYXLayout* FLayout;
    TPYXSceneControllerDropTarget* FDropTarget = nullptr;
    TObject* FDropTargetObject = nullptr;
    TComPtr<IPYXDropTarget> FDropTargetIntf;
    TPoint FHintPoint{-1, -1};
    TPYXControl* FPendingFocus = nullptr;
    bool FSuppressMenuOnRelease = false;
};

// Frees the input controller at shutdown.
extern const TUnit PYXSceneControllerUnit;

} // namespace v3
