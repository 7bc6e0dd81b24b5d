#pragma once
// Skin controls are windowless: the scene controller turns a floating
// scene window's messages into calls on the visual items under the mouse or
// holding the focus. The global controller keeps the interaction state all
// scenes share (focus, hover, capture, touch, the open context menu); each
// change goes through a setter that tells the items involved exactly once.
#include "NUX/UI/NUX.UI.DragDrop.Target.h"
#include "SkinEngine/Runtime/PYX.Layout.h"
#include "SkinEngine/Runtime/PYX.Scene.Forms.h"
#include "platform/vcl/Forms.h"

class TPYXController : public TComponent {
    DECLARE_CLASS(TPYXController, TComponent)
public:
    TPYXController() : TComponent(nullptr) {}
    ~TPYXController() override;

    // Not nil, really visible, enabled and with a focus handler.
    static bool CanFocus(TPYXCustomVisualItem* AItem);
    // The focused item wants the key of a key message for itself.
    bool KeyPreview(const TMessage& AMessage);
    // Drops the items that became hidden or disabled.
    void ValidateState();

    // The context-menu invoker, else the mouse capture, else the hovered item.
    TPYXCustomVisualItem* ActiveItem() const;
    TPYXCustomVisualItem* ContextMenuInvoker() const { return FContextMenuInvoker; }
    void SetContextMenuInvoker(TPYXCustomVisualItem* AValue) { FContextMenuInvoker = AValue; }
    TPYXCustomVisualItem* FocusedItem() const { return FFocusedItem; }
    void SetFocusedItem(TPYXCustomVisualItem* AValue);
    TPYXCustomVisualItem* HoveredItem() const { return FHoveredItem; }
    void SetHoveredItem(TPYXCustomVisualItem* AValue);
    TPYXCustomVisualItem* MouseCapture() const { return FMouseCapture; }
    void SetMouseCapture(TPYXCustomVisualItem* AValue);
    TPYXCustomVisualItem* TouchItem() const { return FTouchItem; }
    void SetTouchItem(TPYXCustomVisualItem* AValue);
    // A press on the open menu's invoker that is not the right button.
    bool InvokerPress() const { return FInvokerPress; }
    void SetInvokerPress(bool AValue) { FInvokerPress = AValue; }

protected:
    void Notification(TComponent* AComponent, TOperation AOperation) override;

private:
    void Hold(TPYXCustomVisualItem*& AField, TPYXCustomVisualItem* AValue);

    TPYXCustomVisualItem* FContextMenuInvoker = nullptr;
    TPYXCustomVisualItem* FFocusedItem = nullptr;
    TPYXCustomVisualItem* FHoveredItem = nullptr;
    TPYXCustomVisualItem* FMouseCapture = nullptr;
    TPYXCustomVisualItem* FTouchItem = nullptr;
    bool FInvokerPress = false;
};

// Made on first use; the unit's shutdown frees it.
TPYXController* SkinEngineController();
extern const TUnit PYXSceneControllerUnit;

class TPYXSceneController;

// The scene window as a system drop target; its target rectangle is the
// item under the drag (in the window's client coordinates).
class TPYXSceneControllerDropTarget : public TNUXDropTarget {
    DECLARE_CLASS(TPYXSceneControllerDropTarget, TNUXDropTarget)
public:
    explicit TPYXSceneControllerDropTarget(TPYXSceneController* AHook);
    TRect GetTargetClientRect() override;

private:
    TPYXSceneController* FHook;
};

// The input routing of one floating scene.
class TPYXSceneController : public TComponent {
    DECLARE_CLASS(TPYXSceneController, TComponent)
public:
    TPYXSceneController(TPYXForm* AForm, TPYXLayoutCustomItem* AItem);
    ~TPYXSceneController() override;

    // Nothing on a sizing border of the form.
    TPYXHitTestInfo HitTest(const TPoint& P, TPYXHitTestMode AModes);
    // The touch item's gestures; false without a touch item that takes gestures.
    bool GetGestureOptions(TInteractiveGestures& AGestures, TInteractiveGestureOptions& AOptions);
    // True when the message was handled and the window must not see it.
    virtual bool ProcessMessage(TMessage& AMessage);

    // Every focusable item of the scene in Tab order (docked scenes included).
    void GetFocusableItems(std::vector<TPYXCustomVisualItem*>& AItems);
    TPYXForm* Form() const { return FForm; }
    TNUXDropTarget* DropController() const { return FDropController; }
    // The item under a system drag: only one with a drop handler that is
    // active takes it; the old one is told it was left.
    TObject* DropTarget() const { return FDropTarget; }
    void SetDropTarget(TObject* AValue);

protected:
    void Notification(TComponent* AComponent, TOperation AOperation) override;

private:
    TPoint ContentPoint(LPARAM ALParam);
    TPoint ItemPoint(TPYXCustomVisualItem* AItem, const TPoint& AContentPoint);
    bool MouseOverScene();
    void TrackMouse();
    void TrackHint(TMessage& AMessage, const TPoint& P);
    void ReleaseStaleCapture();
    bool MouseMove(TMessage& AMessage);
    bool MouseDown(TMouseButton AButton, TShiftState AShift, const TPYXHitTestInfo& AHit);
    bool MouseUp(TMouseButton AButton, TShiftState AShift, const TPoint& P);
    bool ContextMenu(TMouseButton AButton, TPYXCustomVisualItem* AItem, const TPoint& P);
    bool ContextMenuMessage(TMessage& AMessage);
    bool HintShow(TMessage& AMessage);
    void GestureNotify(const TMessage& AMessage);
    void FocusNext(bool ABackward);
    void SetPrevFocusedItem(TPYXCustomVisualItem* AValue);
    TPoint DropPoint(const TPoint& AClientPoint);
    void DropEnter(TObject* Sender);
    void DropLeave(TObject* Sender);
    void DropOver(TObject* Sender, TShiftState AShift, const TPoint& P, UnicodeString& AHint, bool& AAllow,
                  TNUXDropAction& AAction);
    void DropScroll(TObject* Sender, const TPoint& P, Integer ASpeed, bool& AHandled);
    void DropDrop(TObject* Sender, TShiftState AShift, const TPoint& P, TNUXDropAction AAction);

    TPYXSceneControllerDropTarget* FDropController;
    TObject* FDropTarget = nullptr;
    TComPtr<IPYXDropTarget> FDropTargetInterface;
    TPYXForm* FForm;
    TPoint FHintCursorPos{-1, -1};
    TPYXLayoutCustomItem* FItem;
    TPYXCustomVisualItem* FPrevFocusedItem = nullptr;
    bool FTrackingMouse = false;
};
