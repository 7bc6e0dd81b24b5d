/*
 * Routes a scene window's messages, hints, gestures and drags to the skin controls laid out in it.
 * One input controller, shared by all scenes, remembers which control has the focus, hover,
 * capture, gesture or open menu, while each scene controller hit-tests its own layout, updates
 * that shared state and then calls the control. Both ask for free notifications from the
 * components they point to, and clear the pointers when one goes. A press captures its target,
 * later moves go to that target wherever the pointer is, and the release ends the capture before
 * the control is told.
 */
#include "version3/SkinEngine/PYX.Scene.Controller.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/rtl/Geometry.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Cursors.h"
#include "platform/win/Gestures.h"
#include "platform/win/Input.h"
#include "platform/win/WindowTree.h"
#include "version3/SkinEngine/PYX.Layout.Container.h"
#include "version3/SkinEngine/PYX.Layout.DockSite.h"
#include "version3/SkinEngine/PYX.Manager.Theme.h"
#include "version3/SkinEngine/PYX.Scene.Forms.h"

namespace v3 {

IMPLEMENT_CLASS(TPYXController)
IMPLEMENT_CLASS(TPYXSceneControllerDropTarget)
IMPLEMENT_CLASS(TPYXSceneController,
                [](TClassBuilder<TPYXSceneController>& c) { c.Implements<INUXMouseTracking>(); })

namespace {

// Created on first use and freed by the unit's finalization. Being single, it allows one focused,
// one hovered and one captured control across all scenes.
TPYXController* GInputController = nullptr;

// The hint follows the pointer until it is this far from where the hint was
// prepared.
constexpr Integer HintMoveTolerance = 5;

// Arrows, all keys, characters.
constexpr LRESULT DialogCodeAllKeys = 133;

TPoint MessagePoint(const TMessage& AMessage)
{
    // The macros sign-extend each half, which keeps the negative coordinates that arrive when a
    // captured mouse is left of or above the window.
    return {GET_X_LPARAM(AMessage.LParam), GET_Y_LPARAM(AMessage.LParam)};
}

// Null for a missing control and for one outside a container, so callers can pass their fields
// unchecked.
TWinControl* SceneOf(TPYXControl* AControl)
{
    return AControl && AControl->Container() ? AControl->Container()->GetScene() : nullptr;
}

bool AcceptsButton(TPYXControl* AControl, TMouseButton AButton)
{
    switch (AButton) {
    case mbLeft: return AControl->MouseCapabilities().Contains(mcLeft);
    case mbMiddle: return AControl->MouseCapabilities().Contains(mcMiddle);
    // The right button needs no declared capability.
    default: return true;
    }
}

// Focusable controls in layout order, docked forms' layouts included.
void CollectFocusable(TPYXLayoutCustomItem* AItem, std::vector<TPYXControl*>& AList)
{
    // An invisible item cuts off everything below it, so its controls cannot be reached by Tab.
    if (!AItem->Visible())
        return;
    // A container's own controls are listed before those of its docked form and child items; this
    // order is the Tab order.
    if (auto* container = dynamic_cast<TPYXLayoutContainer*>(AItem))
        for (Integer i = 0; i < container->ControlCount(); ++i)
            if (TPYXController::CanFocus(container->GetControl(i)))
                AList.push_back(container->GetControl(i));
    if (auto* site = dynamic_cast<TPYXLayoutDockSite*>(AItem)) {
        TComPtr<IPYXLayout> layout;
        if (site->Form() && SupportsObjectEx(site->Form(), layout) && layout->GetLayout())
            CollectFocusable(layout->GetLayout(), AList);
    }
    for (Integer i = 0; i < AItem->Count(); ++i)
        CollectFocusable(AItem->GetItem(i), AList);
}

// The first of AFrom and its parents that ends the walk towards ATo: ATo
// itself, AFrom containing ATo at any depth, or a parent holding ATo as a
// direct child.
TPYXLayoutCustomItem* StopItemFrom(TPYXLayoutCustomItem* AFrom, TPYXLayoutCustomItem* ATo)
{
    // The deep search is made on the first step alone. With a null ATo nothing matches and the
    // answer is null, which makes the caller switch the whole chain.
    for (TPYXLayoutCustomItem* item = AFrom; item; item = item->Parent())
        if (item == ATo || (ATo && item->IsParentOf(ATo, item == AFrom)))
            return item;
    return nullptr;
}

void SetContainersActive(TPYXLayoutCustomItem* AFrom, TPYXLayoutCustomItem* AStop, bool AValue)
{
    // AStop itself keeps its state; a null AStop lets the walk run to the root.
    for (TPYXLayoutCustomItem* item = AFrom; item && item != AStop; item = item->Parent())
        if (auto* container = dynamic_cast<TPYXLayoutContainer*>(item))
            container->SetIsActive(AValue);
}

void DispatchTo(TObject* AObject, TMessage& AMessage)
{
    if (auto* control = dynamic_cast<TPYXControl*>(AObject))
        control->Dispatch(AMessage);
    else if (auto* window = dynamic_cast<TControl*>(AObject))
        window->WindowProc()(AMessage);
}

} // namespace

// --- Input controller -----------------------------------------------------------------------

TPYXController* InputController()
{
    if (!GInputController) {
        GInputController = New<TPYXController>();
        // The platform's input code gets the same instance; the finalization withdraws it before
        // the object is freed.
        SetControlInput(GInputController);
    }
    return GInputController;
}

TPYXController::TPYXController(TComponent* AOwner) : TComponent(AOwner) {}

void TPYXController::BeforeDestruction()
{
    // The fields are emptied here without the setters, so no control hears a leave or a change
    // while the controller is being torn down.
    for (TComponent* reference : std::initializer_list<TComponent*>{FPopupControl, FFocusedControl, FHoverControl,
                                                                    FHoverItem, FCaptureControl, FGestureControl})
        if (reference)
            reference->RemoveFreeNotification(this);
    FPopupControl = FFocusedControl = FHoverControl = FCaptureControl = FGestureControl = nullptr;
    FHoverItem = nullptr;
    TComponent::BeforeDestruction();
}

bool TPYXController::CanUse(TPYXControl* AControl)
{
    return AControl && AControl->Enabled() && AControl->IsReallyVisible();
}

bool TPYXController::CanFocus(TPYXControl* AControl)
{
    return CanUse(AControl) && AControl->Style().Contains(csFocusable);
}

// Swaps one held pointer and keeps the free notifications in step. The search runs after the
// assignment, so the old component is found only if a field still holds it: when a control that is
// both hovered and captured loses the capture, FHoverControl keeps its notification alive. Setting
// the same value again changes nothing for the same reason.
template <class T>
void TPYXController::Reference(T*& AField, T* AValue)
{
    TComponent* old = AField;
    AField = AValue;
    if (AValue)
        AValue->FreeNotification(this);
    // A component held by another reference keeps its notification.
    const TComponent* held[] = {FFocusedControl, FHoverControl, FHoverItem, FCaptureControl, FGestureControl,
                                FPopupControl};
    if (old && std::find(std::begin(held), std::end(held), old) == std::end(held))
        old->RemoveFreeNotification(this);
}

void TPYXController::Notification(TComponent* AComponent, TOperation AOperation)
{
    TComponent::Notification(AComponent, AOperation);
    if (AOperation != opRemove)
        return;
    // The loop doesn't stop at a match, since one control can be hovered, focused and captured at
    // once. The fields are cleared directly because the setters would call into a control that is
    // being destroyed.
    for (TPYXControl** field : {&FPopupControl, &FFocusedControl, &FHoverControl, &FCaptureControl, &FGestureControl})
        if (*field == AComponent)
            *field = nullptr;
    if (FHoverItem == AComponent)
        FHoverItem = nullptr;
}

void TPYXController::SetFocusedControl(TPYXControl* AControl)
{
    // An unusable control counts as null, here and in the hover and capture setters. Validate
    // relies on it: it passes the current control back in, and one that has been disabled or
    // hidden meanwhile is let go.
    if (!CanUse(AControl))
        AControl = nullptr;
    if (AControl == FFocusedControl)
        return;
    if (TPYXControl* old = FFocusedControl) {
        // Emptied before the old control is told, so that it no longer finds itself focused when
        // it reacts to the change.
        Reference(FFocusedControl, static_cast<TPYXControl*>(nullptr));
        old->Changed({ccContent});
    }
    // A usable control that is not focusable still takes the focus away from the old one; the
    // result is then no focus at all.
    if (!CanFocus(AControl))
        return;
    // SetFocus sends its messages before it returns. The window losing the focus finds no focused
    // control to remember, and this scene may restore its pending one; assigning AControl
    // afterwards makes it the final holder. The handle test keeps a window from being created just
    // to be focused.
    if (TWinControl* scene = SceneOf(AControl); scene && scene->HandleAllocated() && GetFocus() != scene->Handle())
        SetFocus(scene->Handle());
    Reference(FFocusedControl, AControl);
    AControl->Changed({ccContent});
}

void TPYXController::SetHoverControl(TPYXControl* AControl)
{
    if (!CanUse(AControl))
        AControl = nullptr;
    if (AControl == FHoverControl)
        return;
    // A hint on show or about to appear belongs to the control being left.
    if (Application)
        Application->CancelHint();
    if (TPYXControl* old = FHoverControl) {
        // The old control hears MouseLeave with the field already empty, and before the new one
        // hears MouseEnter.
        Reference(FHoverControl, static_cast<TPYXControl*>(nullptr));
        old->MouseLeave();
    }
    if (AControl) {
        Reference(FHoverControl, AControl);
        AControl->MouseEnter();
    }
}

void TPYXController::SetHoverItem(TPYXLayoutCustomItem* AItem)
{
    if (AItem == FHoverItem)
        return;
    TPYXLayoutCustomItem* old = FHoverItem;
    TPYXLayoutCustomItem* stop = StopItemFrom(old, AItem);
    // Let a root R hold A and B, and A hold A1. From A1 to B the first walk stops at R, which has
    // B as a direct child. From B to A1 it finds nothing, as A1 is no direct child of R, and the
    // walk from A1 back towards B stops at R. Either way R keeps its state. If both walks fail,
    // the two chains are switched up to the root, off first and then on, so shared containers end
    // up active.
    if (!stop)
        stop = StopItemFrom(AItem, old);
    SetContainersActive(old, stop, false);
    Reference(FHoverItem, AItem);
    SetContainersActive(AItem, stop, true);
}

void TPYXController::SetCaptureControl(TPYXControl* AControl)
{
    if (!CanUse(AControl))
        AControl = nullptr;
    if (AControl == FCaptureControl)
        return;
    if (FCaptureControl) {
        // Dropped before ReleaseCapture, which notifies the window at once; a handler running then
        // already sees no captured control.
        Reference(FCaptureControl, static_cast<TPYXControl*>(nullptr));
        ReleaseCapture();
    }
    if (!AControl)
        return;
    // The scene's window takes the mouse on the control's behalf. The leading :: matters: without
    // it the name would resolve to this very method.
    if (TWinControl* scene = SceneOf(AControl))
        ::SetCaptureControl(scene);
    if (AControl->Style().Contains(csFocusable))
        SetFocusedControl(AControl);
    // Set last, so the messages caused by the capture and focus changes above still find this
    // field empty. Callers that need the capture compare the field afterwards, as Press does.
    Reference(FCaptureControl, AControl);
}

void TPYXController::SetGestureControl(TPYXControl* AControl) { Reference(FGestureControl, AControl); }

void TPYXController::SetPopupControl(TPYXControl* AControl) { Reference(FPopupControl, AControl); }

void TPYXController::Validate()
{
    // Each setter returns early for an unchanged usable control, so this costs nothing while all
    // is well. The capture goes first, as GetInputControl prefers it to the hover.
    SetCaptureControl(FCaptureControl);
    SetHoverControl(FHoverControl);
    SetFocusedControl(FFocusedControl);
}

TPYXControl* TPYXController::GetInputControl() const
{
    // A control with an open menu comes before the captured one, and that before the hovered one;
    // a pressed control therefore keeps receiving moves after the pointer has left it.
    if (FPopupControl)
        return FPopupControl;
    return FCaptureControl ? FCaptureControl : FHoverControl;
}

bool TPYXController::WantsKey(const TMessage& AKeyMessage)
{
    bool want = false;
    // The answer comes back through want, which stays false if the control doesn't raise it or
    // nothing is focused.
    if (FFocusedControl)
        FFocusedControl->WantSpecialKey(Word(AKeyMessage.WParam), KeyDataToShiftState(AKeyMessage.LParam), want);
    return want;
}

// --- Drop target ----------------------------------------------------------------------------

TPYXSceneControllerDropTarget::TPYXSceneControllerDropTarget(TPYXSceneController* AController)
    : TNUXDropTarget(AController), FController(AController)
{
}

void TPYXSceneControllerDropTarget::GetTargetBounds(TRect& R)
{
    // The cast fails when the scene itself is the drop target; that case and a control without a
    // scene use the inherited bounds.
    auto* control = dynamic_cast<TPYXControl*>(FController->DropTargetObject());
    TWinControl* scene = SceneOf(control);
    if (!scene) {
        TNUXDropTarget::GetTargetBounds(R);
        return;
    }
    // A control of a docked form has bounds relative to that form's window. If that window lies at
    // (100, 40) in this scene, a control at (10, 5) is moved to (110, 45); for a control of this
    // scene the offset is (0, 0).
    const TPoint origin = FController->Scene()->ScreenToClient(scene->ClientToScreen({0, 0}));
    R = RectOffset(control->Bounds(), origin.X, origin.Y);
}

// --- Scene controller -----------------------------------------------------------------------

TPYXSceneController::TPYXSceneController(TWinControl* AScene, TPYXLayout* ALayout)
    : TComponent(AScene), FScene(AScene), FLayout(ALayout)
{
    // Called for its side effect: the shared controller exists and is registered before this scene
    // handles input.
    InputController();
    FDropTarget = New<TPYXSceneControllerDropTarget>(this);
    FDropTarget->SetOnOver(TNUXDropTargetOverEvent(this, &TPYXSceneController::DragOver));
    FDropTarget->SetOnScroll(TNUXDropTargetScrollEvent(this, &TPYXSceneController::DragScroll));
    FDropTarget->SetOnLeave(TNotifyEvent(this, &TPYXSceneController::DragLeave));
    FDropTarget->SetOnEnter(TNotifyEvent(this, &TPYXSceneController::DragEnter));
    FDropTarget->SetOnDrop(TNUXDropTargetDropEvent(this, &TPYXSceneController::DragDrop));
    // Attached last, when all handlers are in place, so that no drag meets a half-connected
    // target.
    FDropTarget->SetTarget(FScene);
}

void TPYXSceneController::BeforeDestruction()
{
    MouseTrackingRemove(this);
    SetPendingFocus(nullptr);
    // Must come before FDropTarget is freed, because the target being left receives it in
    // DragLeave.
    SetDropTargetObject(nullptr);
    FreeAndNil(FDropTarget);
    TComponent::BeforeDestruction();
}

TPYXSceneController::~TPYXSceneController() = default;

void TPYXSceneController::Notification(TComponent* AComponent, TOperation AOperation)
{
    TComponent::Notification(AComponent, AOperation);
    if (AOperation != opRemove)
        return;
    if (AComponent == FPendingFocus)
        FPendingFocus = nullptr;
    // Object and interface form a pair and are cleared together. No DragLeave is sent, since the
    // object is already on its way out.
    if (AComponent == FDropTargetObject) {
        FDropTargetObject = nullptr;
        FDropTargetIntf = nullptr;
    }
}

void TPYXSceneController::SetPendingFocus(TPYXControl* AControl)
{
    if (FPendingFocus == AControl)
        return;
    if (FPendingFocus)
        FPendingFocus->RemoveFreeNotification(this);
    FPendingFocus = AControl;
    if (FPendingFocus)
        FPendingFocus->FreeNotification(this);
}

void TPYXSceneController::HitTest(const TPoint& APoint, bool AIncludeDisabled, bool AForHint, TPYXHitTestInfo& AInfo)
{
    // Reset as a whole, so that a hit object from an earlier use can't outlive a miss.
    AInfo = {};
    AInfo.IncludeDisabled = AIncludeDisabled;
    AInfo.ForHint = AForHint;
    AInfo.Point = APoint;
    FLayout->HitTest(AInfo);
}

TPYXControl* TPYXSceneController::ControlAt(const TPoint& APoint, bool AIncludeDisabled, bool AForHint)
{
    TPYXHitTestInfo info;
    HitTest(APoint, AIncludeDisabled, AForHint, info);
    // Null for a miss and also for a hit on something other than a control, such as a bare layout
    // item.
    return dynamic_cast<TPYXControl*>(info.HitObject);
}

TPoint TPYXSceneController::ToControl(TPYXControl* AControl, const TPoint& APoint) const
{
    TWinControl* scene = SceneOf(AControl);
    // Within this scene subtracting the control's corner is enough: (50, 30) on a control at (40,
    // 20) becomes (10, 10).
    if (scene == FScene || !scene)
        return {APoint.X - AControl->Bounds().Left, APoint.Y - AControl->Bounds().Top};
    // A control of a docked form.
    return AControl->ScreenToClient(FScene->ClientToScreen(APoint));
}

bool TPYXSceneController::GetGestureOptions(TInteractiveGestures& AGestures, TInteractiveGestureOptions& AOptions)
{
    // The control was chosen by WM_GESTURENOTIFY; without one there, no options are given.
    TPYXControl* control = InputController()->GestureControl();
    if (!control)
        return false;
    control->GetGestureOptions(AGestures, AOptions);
    return true;
}

bool TPYXSceneController::IsMouseAtControl()
{
    POINT cursor{};
    GetCursorPos(&cursor);
    // The handle test comes first so that asking doesn't create the window. Another window
    // covering this spot makes the answer false.
    return FScene->HandleAllocated() && WindowFromPoint(cursor) == FScene->Handle();
}

void TPYXSceneController::MouseEnter()
{
    if (auto* form = dynamic_cast<TPYXForm*>(FScene))
        form->GetAnimation()->Hover();
}

void TPYXSceneController::MouseLeave()
{
    // The hover is shared between scenes. If the pointer has already reached an item of another
    // scene, a late leave from this one must not clear it.
    TPYXLayoutCustomItem* item = InputController()->HoverItem();
    if (!item || item->GetScene() == FScene)
        UpdateHover(nullptr);
}

// The answer tells whether the message was handled here; where the sender expects a reply, it is
// put into AMessage.Result.
bool TPYXSceneController::WindowProcHook(TMessage& AMessage)
{
    TPYXController* input = InputController();
    switch (AMessage.Msg) {
    case WM_SETFOCUS:
        if (TPYXControl* pending = FPendingFocus) {
            // Cleared before the control gets its focus back, so that one WM_SETFOCUS uses it up
            // and its notification is released.
            SetPendingFocus(nullptr);
            input->SetFocusedControl(pending);
        }
        return true;
    case WM_KILLFOCUS:
        SetPendingFocus(nullptr);
        // The focus is shared, so it is remembered and dropped only when the focused control
        // belongs to this window. The next WM_SETFOCUS then gives it back.
        if (SceneOf(input->FocusedControl()) == FScene) {
            SetPendingFocus(input->FocusedControl());
            input->SetFocusedControl(nullptr);
        }
        return true;
    case WM_SETCURSOR:
        // Restricted to the client area of this very window and to a hovered control with a cursor
        // of its own; cursor 0 is the default and is left to the normal handling. The result 1
        // stops further processing of the message.
        if (HWND(AMessage.WParam) == FScene->Handle() && LOWORD(AMessage.LParam) == HTCLIENT &&
            input->HoverControl() && input->HoverControl()->Cursor() != 0) {
            SetCursor(Screen->Cursors(input->HoverControl()->Cursor()));
            AMessage.Result = 1;
            return true;
        }
        return false;
    case WM_GETDLGCODE:
        if (!input->FocusedControl() || !input->FocusedControl()->Enabled())
            return false;
        AMessage.Result = DialogCodeAllKeys;
        return true;
    case WM_KEYDOWN:
    case WM_KEYUP: {
        TPYXControl* focused = input->FocusedControl();
        if (!focused || !focused->Enabled())
            return false;
        Word key = Word(AMessage.WParam);
        if (AMessage.Msg == WM_KEYDOWN)
            focused->KeyDown(key, KeyDataToShiftState(AMessage.LParam));
        else
            focused->KeyUp(key, KeyDataToShiftState(AMessage.LParam));
        // Written back so that a change the handler made to the key reaches whoever reads the
        // message next.
        AMessage.WParam = key;
        return true;
    }
    case WM_CHAR: {
        TPYXControl* focused = input->FocusedControl();
        if (!focused || !focused->Enabled())
            return false;
        WideChar key = WideChar(AMessage.WParam);
        focused->KeyPress(key);
        AMessage.WParam = key;
        return true;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
        // Scrolling follows the mouse: the control with the menu, capture or hover gets the
        // message, not the focused one.
        if (TPYXControl* target = input->GetInputControl()) {
            target->Dispatch(AMessage);
            return true;
        }
        return false;
    case WM_GESTURENOTIFY: {
        const auto& notify = *reinterpret_cast<const GESTURENOTIFYSTRUCT*>(AMessage.LParam);
        // Logical and physical pixels are the same here.
        const TPoint p = FScene->ScreenToClient({notify.ptsLocation.x, notify.ptsLocation.y});
        // The control under the gesture's start stays the target until the gesture ends or a mouse
        // button is released. Answering false leaves the notification to the default handling as
        // well.
        input->SetGestureControl(ControlAt(p, false, false));
        return false;
    }
    case WM_MOUSEMOVE: {
        // The mouse is captured, but not for a skin control, so the move belongs to some other
        // operation and must not change the hover.
        if (GetCapture() && !input->CaptureControl())
            return false;
        const bool handled = MouseMoveAt(MouseKeysToShiftState(AMessage.WParam), MessagePoint(AMessage));
        if (handled && Application)
            Application->HintMouseMessage(FScene, AMessage);
        return handled;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        try {
            if (FScene->CanFocus() && GetFocus() != FScene->Handle())
                SetFocus(FScene->Handle());
        } catch (...) {
            // Pressing still works without the keyboard focus.
        }
        return Press(AMessage.Msg == WM_LBUTTONDOWN   ? mbLeft
                     : AMessage.Msg == WM_RBUTTONDOWN ? mbRight
                                                      : mbMiddle,
                     MouseKeysToShiftState(AMessage.WParam), MessagePoint(AMessage));
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        return Release(AMessage.Msg == WM_LBUTTONUP ? mbLeft : AMessage.Msg == WM_RBUTTONUP ? mbRight : mbMiddle,
                       MouseKeysToShiftState(AMessage.WParam), MessagePoint(AMessage));
    case WM_LBUTTONDBLCLK: {
        TShiftState shift = MouseKeysToShiftState(AMessage.WParam);
        // The message's key flags say nothing of a double click; Press reads this flag to choose
        // between DblClick and MouseDown.
        shift.Include(ssDouble);
        if (Press(mbLeft, shift, MessagePoint(AMessage)))
            return true;
        // A second hit test, now with disabled controls: a double click on one of them counts as
        // handled, so that it isn't taken for a click on the bare window.
        TPYXControl* control = ControlAt(MessagePoint(AMessage), true, false);
        return control && !control->Enabled();
    }
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK: {
        TShiftState shift = MouseKeysToShiftState(AMessage.WParam);
        shift.Include(ssDouble);
        return Press(AMessage.Msg == WM_RBUTTONDBLCLK ? mbRight : mbMiddle, shift, MessagePoint(AMessage));
    }
    case WM_MOUSEWHEEL: return MouseWheel(AMessage);
    case CM_DIALOGKEY:
        if (AMessage.WParam != VK_TAB)
            return false;
        SelectNextControl();
        AMessage.Result = 1;
        return true;
    case CM_HINTSHOW:
        if (!PrepareHint(*reinterpret_cast<THintInfo*>(AMessage.LParam)))
            return false;
        // For this message zero means that the hint may be shown.
        AMessage.Result = 0;
        return true;
    case CM_GESTURE: {
        const auto& event = *reinterpret_cast<const TGestureEventInfo*>(AMessage.LParam);
        // The control gets the end event too, as the reference is dropped only afterwards.
        if (TPYXControl* control = input->GestureControl())
            control->Gesture(event);
        if (event.GestureID == igiEnd)
            input->SetGestureControl(nullptr);
        AMessage.Result = 1;
        return true;
    }
    default: return false;
    }
}

void TPYXSceneController::CleanupStaleCapture(TShiftState AShift)
{
    TPYXController* input = InputController();
    // The button-up can miss this window, for instance when another one took the mouse. Both tests
    // are needed: during a right or middle drag the left button is up as well, but the platform
    // still reports a capturing control.
    if (input->CaptureControl() && !AShift.Contains(ssLeft) && !GetCaptureControl())
        input->SetCaptureControl(nullptr);
}

void TPYXSceneController::TrackMouse()
{
    // Called on every handled move and on drag enter, so the test keeps this controller from being
    // listed twice.
    if (!GetMouseTracking()->Contains(this))
        GetMouseTracking()->Add(this);
}

bool TPYXSceneController::Press(TMouseButton AButton, TShiftState AShift, const TPoint& APoint)
{
    TPYXController* input = InputController();
    CleanupStaleCapture(AShift);
    // An existing capture beats the hit test, so a second button pressed during a drag goes to the
    // same control.
    TPYXControl* target = input->CaptureControl() ? input->CaptureControl() : ControlAt(APoint, false, false);
    if (target && !AcceptsButton(target, AButton))
        target = nullptr;
    // Without an acceptable target this ends an earlier capture. The field is compared afterwards
    // because the setter refuses a control that can't be used, and the focus change inside it runs
    // other code.
    input->SetCaptureControl(target);
    if (!target || input->CaptureControl() != target)
        return false;
    // A left or middle press on the control whose menu is open must not bring the menu up again on
    // release; a right press may.
    FSuppressMenuOnRelease = target == input->PopupControl() && AButton != mbRight;
    if (AShift.Contains(ssDouble) && target->MouseCapabilities().Contains(mcDoubleClick)) {
        if (AButton == mbLeft)
            target->DblClick();
        // The double click is complete here, so the button-up that follows finds no capture and
        // Release answers false. A control without mcDoubleClick takes the other branch and gets a
        // second MouseDown, which keeps fast clicks counting one by one.
        input->SetCaptureControl(nullptr);
    } else {
        const TPoint p = ToControl(target, APoint);
        target->MouseDown(AButton, AShift, p.X, p.Y);
    }
    return true;
}

bool TPYXSceneController::Release(TMouseButton AButton, TShiftState AShift, const TPoint& APoint)
{
    TPYXController* input = InputController();
    input->SetGestureControl(nullptr);
    TPYXControl* control = input->CaptureControl();
    if (!control)
        return false;
    // Ended before any handler runs, so a menu or a MouseUp handler starts with the mouse free.
    input->SetCaptureControl(nullptr);
    const TPoint p = ToControl(control, APoint);
    if (PtInRect(control->GetClientRect(), p) && !FSuppressMenuOnRelease && control->CanShowContextMenu(AButton)) {
        input->SetPopupControl(control);
        bool alive;
        try {
            control->PopupContextMenu(AButton, FScene->ClientToScreen(APoint));
            // PopupControl doubles as a sign of life: if the control is freed while its menu is
            // open, Notification empties the field and the comparison fails. Just the pointers are
            // compared, so a freed control isn't touched.
            alive = input->PopupControl() == control;
        } catch (...) {
            // Left set, the field would make GetInputControl send all further input to this
            // control.
            input->SetPopupControl(nullptr);
            throw;
        }
        input->SetPopupControl(nullptr);
        // A menu command may have freed the control.
        if (!alive)
            return true;
    }
    control->MouseUp(AButton, AShift, p.X, p.Y);
    POINT cursor{};
    GetCursorPos(&cursor);
    // The pointer may have moved while the menu was open, and the capture kept other controls from
    // being hovered. A move made up from the current position and keys brings the hover up to
    // date; control isn't used any more, since MouseUp may have freed it.
    MouseMoveAt(KeyboardStateToShiftState(), FScene->ScreenToClient({cursor.x, cursor.y}));
    return true;
}

bool TPYXSceneController::MouseMoveAt(TShiftState AShift, const TPoint& APoint)
{
    // One axis is enough: with the hint prepared at (100, 100), a move to (104, 104) keeps it and
    // one to (105, 100) cancels it.
    if (Application && (std::abs(APoint.X - FHintPoint.X) >= HintMoveTolerance ||
                        std::abs(APoint.Y - FHintPoint.Y) >= HintMoveTolerance))
        Application->CancelHint();
    CleanupStaleCapture(AShift);
    TrackMouse();
    TPYXHitTestInfo info;
    HitTest(APoint, false, false, info);
    // Must precede GetInputControl, which answers the hovered control when there is no menu or
    // capture.
    UpdateHover(info.HitObject);
    TPYXControl* control = InputController()->GetInputControl();
    if (!control)
        return false;
    const TPoint p = ToControl(control, APoint);
    control->MouseMove(AShift, p.X, p.Y);
    return true;
}

bool TPYXSceneController::MouseWheel(TMessage& AMessage)
{
    // Unlike the button and move messages, the wheel message carries screen coordinates.
    const TPoint p = FScene->ScreenToClient(MessagePoint(AMessage));
    TPYXControl* target = InputController()->GetInputControl();
    if (!target)
        target = ControlAt(p, false, false);
    // The high word is signed: a notch towards the user arrives as -120, which would read as 65416
    // without the cast. The low word holds the keys. A control that declines the wheel leaves the
    // message unhandled.
    if (!target ||
        !target->MouseWheel(MouseKeysToShiftState(LOWORD(AMessage.WParam)), std::int16_t(HIWORD(AMessage.WParam)), p.X,
                            p.Y))
        return false;
    AMessage.Result = 1;
    return true;
}

void TPYXSceneController::UpdateHover(TObject* AObject)
{
    TPYXController* input = InputController();
    auto* control = dynamic_cast<TPYXControl*>(AObject);
    // While one control holds the capture, others under the pointer don't become hovered.
    if (control && input->CaptureControl() && input->CaptureControl() != control)
        control = nullptr;
    input->SetHoverControl(control);
    TPYXControl* inputControl = input->GetInputControl();
    // The container follows the control that receives input, even if the pointer is elsewhere.
    // With no such control, a hit layout item becomes the hover item itself.
    input->SetHoverItem(inputControl ? inputControl->Container() : dynamic_cast<TPYXLayoutCustomItem*>(AObject));
}

void TPYXSceneController::SelectNextControl()
{
    std::vector<TPYXControl*> controls;
    // Collected anew each time, so controls hidden, disabled or docked since the last Tab are
    // taken into account.
    CollectFocusable(FLayout, controls);
    if (controls.empty())
        return;
    const auto current = std::find(controls.begin(), controls.end(), InputController()->FocusedControl());
    // Wraps around: of three controls, the third follows the second, and the first follows the
    // third. The first is also chosen when nothing in this list has the focus.
    const auto next = current == controls.end() || current + 1 == controls.end() ? controls.begin() : current + 1;
    InputController()->SetFocusedControl(*next);
}

TPYXControl* TPYXSceneController::HintControlAt(const TPoint& APoint, UnicodeString& AHint)
{
    // Enabled controls are asked first; the second round lets a disabled one still show its hint.
    for (const bool includeDisabled : {false, true}) {
        if (TPYXControl* control = ControlAt(APoint, includeDisabled, true)) {
            control->GetHint(AHint);
            if (!AHint.empty())
                return control;
        }
    }
    AHint.clear();
    // The hovered control is answered even if its hint is empty, so null means that nothing is
    // hovered either.
    TPYXControl* hover = InputController()->HoverControl();
    if (hover)
        hover->GetHint(AHint);
    return hover;
}

bool TPYXSceneController::PrepareHint(THintInfo& AHintInfo)
{
    // No hint while a control holds the mouse, as during a drag.
    if (InputController()->CaptureControl())
        return false;
    UnicodeString hint;
    TPYXControl* control = HintControlAt(AHintInfo.CursorPos, hint);
    if (!control)
        return false;
    // MouseMoveAt measures the pointer's distance from this point to decide when the hint goes.
    FHintPoint = AHintInfo.CursorPos;
    AHintInfo.HintWindowClass = TPYXSkinHint::StaticClass();
    AHintInfo.HintData = control;
    AHintInfo.HintStr = hint;
    return true;
}

// --- Drag and drop --------------------------------------------------------------------------

void TPYXSceneController::SetDropTargetObject(TObject* AObject)
{
    // Each change sends one DragLeave to the old target and then one DragEnter to the new; an
    // unchanged target hears neither.
    if (AObject == FDropTargetObject)
        return;
    if (FDropTargetIntf) {
        // The interface is moved into a local and both fields are emptied before DragLeave, so a
        // callback that gets back here finds no old target, while the local keeps the reference
        // for the call.
        TComPtr<IPYXDropTarget> previous = std::move(FDropTargetIntf);
        if (auto* component = dynamic_cast<TComponent*>(FDropTargetObject))
            component->RemoveFreeNotification(this);
        FDropTargetObject = nullptr;
        previous->DragLeave(FDropTarget);
    }
    FDropTargetObject = nullptr;
    TComPtr<IPYXDropTarget> target;
    // An object without the drop interface is treated like null: the old target has been left and
    // no new one is set.
    if (!AObject || !SupportsObjectEx(AObject, target))
        return;
    FDropTargetObject = AObject;
    FDropTargetIntf = target;
    if (auto* component = dynamic_cast<TComponent*>(AObject))
        component->FreeNotification(this);
    // Called when the fields are set, so a query for the target's bounds from within DragEnter
    // already finds the new object.
    target->DragEnter(FDropTarget);
}

void TPYXSceneController::DragOver(TObject*, TShiftState AShift, const TPoint& APoint, UnicodeString&, bool& AAccept,
                                   TNUXDropAction& AEffect)
{
    TPYXHitTestInfo info;
    HitTest(APoint, false, false, info);
    TComPtr<IPYXDropTarget> probe;
    // The scene takes what nothing under the pointer takes; the choice is
    // made before the change, so that an unchanged target hears no leave.
    TObject* target = info.HitObject && SupportsObjectEx(info.HitObject, probe) ? info.HitObject
                      : SupportsObjectEx(FScene, probe)                        ? static_cast<TObject*>(FScene)
                                                                               : nullptr;
    SetDropTargetObject(target);
    // Acceptance and effect are the target's decision; with no target the drop is refused.
    if (FDropTargetIntf)
        FDropTargetIntf->DragOver(FDropTarget, AShift, AAccept, AEffect, FScene->ClientToScreen(APoint));
    else
        AAccept = false;
}

void TPYXSceneController::DragScroll(TObject*, const TPoint&, Integer ADelta, bool& AHandled)
{
    AHandled = true;
    // One line message for each step: -3 sends three SB_LINEUP, 2 sends two SB_LINEDOWN, 0 sends
    // none. The target is tested each time round because handling a message may free it.
    for (Integer i = 0; i < std::abs(ADelta) && FDropTargetObject; ++i) {
        TMessage message{WM_VSCROLL, WPARAM(ADelta < 1 ? SB_LINEUP : SB_LINEDOWN), 0, 0};
        DispatchTo(FDropTargetObject, message);
    }
}

// A drag can enter the scene with no ordinary mouse move before it, so tracking starts here too.
void TPYXSceneController::DragEnter(TObject*) { TrackMouse(); }

void TPYXSceneController::DragLeave(TObject*) { SetDropTargetObject(nullptr); }

void TPYXSceneController::DragDrop(TObject*, TShiftState, const TPoint& APoint, TNUXDropAction)
{
    // The drop goes to the target chosen by the last DragOver; no new hit test is made.
    if (FDropTargetIntf)
        FDropTargetIntf->Drop(FDropTarget, APoint);
}

// --- Unit -----------------------------------------------------------------------------------

const TUnit PYXSceneControllerUnit{"PYX.Scene.Controller", [] {},
                                   [] {
                                       if (!GInputController)
                                           return;
                                       // Withdrawn only while this controller is still the
                                       // registered one, and before it is freed, so that the
                                       // platform isn't left with a dangling pointer.
                                       if (ControlInput() == GInputController)
                                           SetControlInput(nullptr);
                                       FreeAndNil(GInputController);
                                   }};

} // namespace v3
