/*
 * Turns the window messages of a form into calls on the visual items laid out inside it, so that
 * items get focus, hover, capture, menus, hints, gestures and drops much as windows do. One shared
 * TPYXController remembers which item holds which role, while a TPYXSceneController serves one
 * form and its layout root. ProcessMessage is the entry: it hit-tests the point or takes the
 * remembered item, asks that item for a handler interface, and calls it in item coordinates.
 * Handlers can change the shared state or destroy items, so the code updates fields before calling
 * out and reads them again afterwards. Free notifications clear remembered items that are
 * destroyed.
 */
#include "SkinEngine/Runtime/PYX.Scene.Controller.h"

#include <cmath>

#include "SkinEngine/Controls/PYX.Controls.h"
#include "SkinEngine/Runtime/PYX.Layout.DockSite.h"
#include "SkinEngine/Runtime/PYX.Manager.Theme.h"
#include "platform/vcl/HintWindow.h"
#include "platform/win/Cursors.h"
#include "platform/win/Gestures.h"
#include "platform/win/Input.h"
#include "platform/win/MessageCore.h"
#include "platform/win/WindowTree.h"

IMPLEMENT_CLASS(TPYXController)
IMPLEMENT_CLASS(TPYXSceneController)
IMPLEMENT_CLASS(TPYXSceneControllerDropTarget)

namespace {
// Created by the first call of SkinEngineController and shared by the scene controllers of
// different forms, so a remembered item need not belong to the form now handling a message.
TPYXController* GController = nullptr;

// The DLGC_WANTARROWS | DLGC_WANTALLKEYS | DLGC_WANTCHARS of a keyboard item.
constexpr LRESULT SceneKeyboardDlgCode = 133;
// Keyboard context menus open this far (96 DPI) into an item the cursor is not over.
constexpr Integer SceneKeyboardMenuOffset = 64;
// A hint follows the mouse once it moved this far.
constexpr double SceneHintDistance = 5;

template <Interface I>
bool SceneItemAs(TObject* AItem, TComPtr<I>& AIntf)
{
    // A null item gives false, which lets callers pass a hit object or the focused item without
    // checking it first.
    return AItem && Supports(AItem, AIntf);
}

// The search starts with the item itself, so an item that has the interface is its own answer. A
// null start or a chain without the interface gives null.
template <Interface I>
TPYXCustomVisualItem* SceneParentWith(TPYXCustomVisualItem* AItem)
{
    for (; AItem; AItem = AItem->GetParent()) {
        TComPtr<I> intf;
        if (Supports(AItem, intf))
            return AItem;
    }
    return nullptr;
}

// A control counts as disabled when it or a control above it is disabled: an enabled button on a
// disabled panel gives nuxFalse. An item that is not a TPYXControl gives nuxTrue without its
// parents being looked at, and null gives nuxDefault.
TNUXBoolean SceneItemEnabled(TPYXCustomVisualItem* AItem)
{
    if (!AItem)
        return nuxDefault;
    if (auto* control = dynamic_cast<TPYXControl*>(AItem)) {
        for (TPYXCustomVisualItem* item = control; item; item = item->GetParent())
            if (auto* c = dynamic_cast<TPYXControl*>(item); c && !c->Enabled())
                return nuxFalse;
    }
    return nuxTrue;
}

// The comparison with nuxTrue matters because the enabled state has three values. This is the
// common condition for taking focus or mouse capture.
bool SceneItemUsable(TPYXCustomVisualItem* AItem)
{
    return AItem && AItem->GetRealVisible() && SceneItemEnabled(AItem) == nuxTrue;
}

TCursor SceneItemCursor(TPYXCustomVisualItem* AItem)
{
    if (auto* control = dynamic_cast<TPYXControl*>(AItem))
        return control->Cursor();
    return 0;
}

UnicodeString SceneItemHint(TObject* AItem)
{
    UnicodeString hint;
    TComPtr<IPYXHandlersHint> handler;
    if (SceneItemAs(AItem, handler))
        handler->GetHint(hint);
    return hint;
}

// Declared ahead because the two collectors call each other: layout items hold controls, and a
// control can hold further controls.
void SceneCollectControls(TPYXControls* AControls, std::vector<TPYXCustomVisualItem*>& AItems);

// Adds focusable controls in tree order, an item's own controls before those of its child items.
// FocusNext walks the list as built, so the order here is the Tab order. An invisible item cuts
// off its whole branch.
void SceneCollectFocusable(TPYXLayoutCustomItem* AItem, std::vector<TPYXCustomVisualItem*>& AItems)
{
    if (!AItem->Visible())
        return;
    TComPtr<IPYXControlContainer> container;
    if (Supports(AItem, container))
        SceneCollectControls(container->GetControls(), AItems);
    // The control in a dock site has a layout tree of its own, which the child loop below would
    // not reach.
    if (auto* site = dynamic_cast<TPYXLayoutDockSite*>(AItem)) {
        TComPtr<IPYXLayout> layout;
        if (site->Control() && Supports(site->Control(), layout))
            SceneCollectFocusable(layout->GetLayout(), AItems);
    }
    for (Integer i = 0; i < AItem->Count(); ++i)
        SceneCollectFocusable(AItem->GetItem(i), AItems);
}

void SceneCollectControls(TPYXControls* AControls, std::vector<TPYXCustomVisualItem*>& AItems)
{
    for (Integer i = 0; i < AControls->Count(); ++i) {
        TPYXControl* control = AControls->GetItem(i);
        if (!control->Visible())
            continue;
        // A control that cannot take focus is left out, but its inner controls are still visited,
        // so a plain container does not hide the focusable controls inside it.
        if (TPYXController::CanFocus(control))
            AItems.push_back(control);
        TComPtr<IPYXControlContainer> inner;
        if (Supports(control, inner))
            SceneCollectControls(inner->GetControls(), AItems);
    }
}
} // namespace

TPYXController* SkinEngineController()
{
    // The check and the creation are not synchronized, so this belongs on the thread that handles
    // the window messages.
    if (!GController)
        GController = New<TPYXController>();
    return GController;
}

// The last function runs at unit shutdown. Clearing the pointer after the free keeps
// SkinEngineController from returning a destroyed object.
const TUnit PYXSceneControllerUnit{"PYX.Scene.Controller", [] {}, [] {
                                       Free(GController);
                                       GController = nullptr;
                                   }};

// --- global state -------------------------------------------------------------------

TPYXController::~TPYXController()
{
    // Going through the setters, rather than just dropping the fields, tells the focus, hover and
    // capture handlers and withdraws the free notifications that would otherwise point at a dead
    // controller.
    SetFocusedItem(nullptr);
    SetHoveredItem(nullptr);
    SetMouseCapture(nullptr);
    SetTouchItem(nullptr);
}

void TPYXController::Notification(TComponent* AComponent, TOperation AOperation)
{
    TComponent::Notification(AComponent, AOperation);
    if (AOperation != opRemove)
        return;
    // One item can hold several roles at once, so the loop does not stop at the first match. The
    // fields are cleared directly because the setters would call handlers on an item that is being
    // destroyed.
    for (TPYXCustomVisualItem** field : {&FMouseCapture, &FFocusedItem, &FHoveredItem, &FTouchItem})
        if (*field == AComponent)
            *field = nullptr;
    if (FContextMenuInvoker == AComponent)
        FContextMenuInvoker = nullptr;
}

// Changes one role field and keeps the free notification in step. The roles share one registration
// per item, so it is withdrawn only when none of the four fields still names the old item. If an
// item is both hovered and captured, losing the hover must leave the registration in place for the
// capture.
void TPYXController::Hold(TPYXCustomVisualItem*& AField, TPYXCustomVisualItem* AValue)
{
    TPYXCustomVisualItem* old = AField;
    // The field is written before the test below; otherwise the old item would still be found in
    // its own field and never be unregistered.
    AField = AValue;
    if (old && old != FMouseCapture && old != FFocusedItem && old != FHoveredItem && old != FTouchItem)
        old->RemoveFreeNotification(this);
    if (AValue)
        AValue->FreeNotification(this);
}

// An item needs the focus interface besides being visible and enabled. Null gives false, so
// callers need not check.
bool TPYXController::CanFocus(TPYXCustomVisualItem* AItem)
{
    TComPtr<IPYXHandlersFocus> focus;
    return SceneItemUsable(AItem) && Supports(AItem, focus);
}

bool TPYXController::KeyPreview(const TMessage& AMessage)
{
    TComPtr<IPYXHandlersKeyboard> keyboard;
    if (!SceneItemAs(FFocusedItem, keyboard))
        return false;
    // Starts as false, so an item that leaves the variable alone does not claim the key.
    // ProcessMessage asks this before it hands over system keys.
    bool want = false;
    keyboard->WantSpecialKey(Word(AMessage.WParam), KeyDataToShiftState(AMessage.LParam), want);
    return want;
}

void TPYXController::ValidateState()
{
    // Handing the current capture and focus back to their setters is not idle: an item that has
    // become hidden or disabled is turned into null there, differs from the field, and so loses
    // its role.
    SetMouseCapture(FMouseCapture);
    SetHoveredItem(FHoveredItem);
    SetFocusedItem(FFocusedItem);
}

// An open context menu outranks the capture, and the capture outranks the hover. Mouse moves,
// scrolling and the wheel use this order to pick their receiver.
TPYXCustomVisualItem* TPYXController::ActiveItem() const
{
    if (FContextMenuInvoker)
        return FContextMenuInvoker;
    return FMouseCapture ? FMouseCapture : FHoveredItem;
}

// Takes focus from the old item, moves the window focus where needed, then gives focus to the new
// item. An unusable item counts as null, so asking for a disabled control clears the focus.
void TPYXController::SetFocusedItem(TPYXCustomVisualItem* AValue)
{
    if (AValue && !SceneItemUsable(AValue))
        AValue = nullptr;
    if (AValue == FFocusedItem)
        return;
    if (TPYXCustomVisualItem* old = FFocusedItem) {
        // The field is emptied before FocusChanged runs, so the old item already sees itself
        // without focus when it looks.
        Hold(FFocusedItem, nullptr);
        TComPtr<IPYXHandlersFocus> focus;
        if (Supports(old, focus))
            focus->FocusChanged();
    }
    // A usable item without the focus interface ends here: the old item has lost the focus and
    // nothing has taken it.
    if (!CanFocus(AValue))
        return;
    if (TWinControl* container = AValue->GetContainer()) {
        TWinControl* root = container;
        // For an item in a layered window, the keyboard focus goes to that window's root window
        // instead of the layered window itself.
        if (auto* window = dynamic_cast<TPYXLayeredWindow*>(container))
            root = window->GetRootWindow();
        if (root->HandleAllocated() && GetFocus() != root->Handle() && root->CanFocus())
            ::SetFocus(root->Handle());
    }
    // The field is set after the window focus has moved, since ::SetFocus sends focus messages
    // synchronously and their handling in ProcessMessage can itself change the focused item.
    Hold(FFocusedItem, AValue);
    TComPtr<IPYXHandlersFocus> focus;
    if (Supports(AValue, focus))
        focus->FocusChanged();
}

// Tells the items on the way up from the old and the new item, stopping at their common parent.
// Moving between two buttons on one panel sends a leave to the first and an enter to the second,
// while the panel hears nothing because the mouse never left it.
void TPYXController::SetHoveredItem(TPYXCustomVisualItem* AValue)
{
    if (AValue == FHoveredItem)
        return;
    if (Application)
        Application->CancelHint();
    TPYXCustomVisualItem* common = TPYXCustomVisualItem::FindCommonParent(FHoveredItem, AValue);
    auto tell = [common](TPYXCustomVisualItem* AItem, bool AEnter) {
        for (; AItem && AItem != common; AItem = AItem->GetParent()) {
            TComPtr<IPYXHandlersMouseHover> hover;
            if (Supports(AItem, hover))
                hover->MouseHover(AEnter);
        }
    };
    TPYXCustomVisualItem* old = FHoveredItem;
    // The hover is null while the leave calls run, so handlers do not find the item they are
    // leaving still hovered.
    Hold(FHoveredItem, nullptr);
    tell(old, false);
    Hold(FHoveredItem, AValue);
    tell(AValue, true);
}

// Ends the old capture completely before starting a new one. A hidden or disabled item counts as
// null, so callers that need to know whether the capture was granted must read MouseCapture
// afterwards.
void TPYXController::SetMouseCapture(TPYXCustomVisualItem* AValue)
{
    if (AValue && !SceneItemUsable(AValue))
        AValue = nullptr;
    if (AValue == FMouseCapture)
        return;
    if (TPYXCustomVisualItem* old = FMouseCapture) {
        // With the field already null, a nested SetMouseCapture(nullptr) from the handler or from
        // a message sent by ReleaseCapture returns at once.
        Hold(FMouseCapture, nullptr);
        TComPtr<IPYXHandlersMouseCapture> capture;
        if (Supports(old, capture))
            capture->MouseCaptureChanged();
        ReleaseCapture();
    }
    if (!AValue)
        return;
    // For an item in a layered window, the root window receives the real mouse capture. For other
    // containers no window capture is set here.
    if (auto* window = dynamic_cast<TPYXLayeredWindow*>(AValue->GetContainer()))
        SetCaptureControl(window->GetRootWindow());
    // This is how a click moves the focus: MouseDown asks for the capture, and a focusable item
    // gets the focus before the capture field is set and its handler runs.
    if (CanFocus(AValue))
        SetFocusedItem(AValue);
    Hold(FMouseCapture, AValue);
    TComPtr<IPYXHandlersMouseCapture> capture;
    if (Supports(AValue, capture))
        capture->MouseCaptureChanged();
}

void TPYXController::SetTouchItem(TPYXCustomVisualItem* AValue) { Hold(FTouchItem, AValue); }

// --- scene controller ---------------------------------------------------------------

TPYXSceneController::TPYXSceneController(TPYXForm* AForm, TPYXLayoutCustomItem* AItem)
    : TComponent(nullptr), FDropController(New<TPYXSceneControllerDropTarget>(this)), FForm(AForm), FItem(AItem)
{
    // The handlers are connected before SetTarget attaches the form, so a drag finds them in place
    // from the start.
    FDropController->SetOnEnter(TNotifyEvent(this, &TPYXSceneController::DropEnter));
    FDropController->SetOnOver(TNUXDropTargetOverEvent(this, &TPYXSceneController::DropOver));
    FDropController->SetOnScroll(TNUXDropTargetScrollEvent(this, &TPYXSceneController::DropScroll));
    FDropController->SetOnLeave(TNotifyEvent(this, &TPYXSceneController::DropLeave));
    FDropController->SetOnDrop(TNUXDropTargetDropEvent(this, &TPYXSceneController::DropDrop));
    FDropController->SetTarget(AForm);
}

TPYXSceneController::~TPYXSceneController()
{
    SetPrevFocusedItem(nullptr);
    // Must come before the drop controller is freed, because leaving the current target passes
    // FDropController to its DragLeave.
    SetDropTarget(nullptr);
    FDropController->SetTarget(nullptr);
    Free(FDropController);
}

void TPYXSceneController::Notification(TComponent* AComponent, TOperation AOperation)
{
    TComponent::Notification(AComponent, AOperation);
    if (AOperation != opRemove)
        return;
    if (AComponent == FPrevFocusedItem)
        FPrevFocusedItem = nullptr;
    // The interface is dropped together with the object and without DragLeave, since the target is
    // already being destroyed.
    if (AComponent == FDropTarget) {
        FDropTarget = nullptr;
        FDropTargetInterface = nullptr;
    }
    if (AComponent == FDropController)
        FDropController = nullptr;
}

// Remembers the item that should get the focus back when the window does. The free notification
// clears it if the item is destroyed in the meantime.
void TPYXSceneController::SetPrevFocusedItem(TPYXCustomVisualItem* AValue)
{
    if (FPrevFocusedItem)
        FPrevFocusedItem->RemoveFreeNotification(this);
    FPrevFocusedItem = AValue;
    if (AValue)
        AValue->FreeNotification(this);
}

TPYXHitTestInfo TPYXSceneController::HitTest(const TPoint& P, TPYXHitTestMode AModes)
{
    TPYXHitTestInfo info;
    info.Mode = AModes;
    info.HitPoint = P;
    const TPoint client = FForm->ContentToClient(P);
    // Over the form's sizing area the layout is not searched, so items reaching to the edge do not
    // take the mouse from window resizing.
    if (FForm->GetSizingHitTest(client.X, client.Y) == stNone)
        FItem->HitTest(info);
    return info;
}

TPoint TPYXSceneController::ContentPoint(LPARAM ALParam) { return FForm->ClientToContent(ALParam); }

TPoint TPYXSceneController::ItemPoint(TPYXCustomVisualItem* AItem, const TPoint& AContentPoint)
{
    return AItem->ScreenToClient(FForm->ContentToScreen(AContentPoint));
}

// Child windows of the form count as part of the scene. The answer comes from the real cursor
// position, not from a message, because a captured mouse also reports moves outside the window.
bool TPYXSceneController::MouseOverScene()
{
    POINT cursor;
    GetCursorPos(&cursor);
    HWND under = WindowFromPoint(cursor);
    return under && FForm->HandleAllocated() && (under == FForm->Handle() || IsChild(FForm->Handle(), under));
}

// A TME_LEAVE request is used up by one WM_MOUSELEAVE. The flag avoids asking again on every move,
// and the leave message resets it so the next move over the form starts tracking anew.
void TPYXSceneController::TrackMouse()
{
    if (FTrackingMouse || !FForm->HandleAllocated())
        return;
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, FForm->Handle(), 0};
    FTrackingMouse = TrackMouseEvent(&track) != 0;
    if (FTrackingMouse)
        FForm->AlphaBlendAnimation()->SetHovered(true);
}

// Drops a capture whose button-up message never arrived. GetKeyState is negative while a key is
// down, so the item keeps the capture as long as the left button is held or a control still has
// the window capture.
void TPYXSceneController::ReleaseStaleCapture()
{
    TPYXController* c = SkinEngineController();
    if (c->MouseCapture() && !(GetKeyState(VK_LBUTTON) < 0) && !GetCaptureControl())
        c->SetMouseCapture(nullptr);
}

void TPYXSceneController::TrackHint(TMessage& AMessage, const TPoint& P)
{
    const double dx = P.X - FHintCursorPos.X, dy = P.Y - FHintCursorPos.Y;
    // The distance is measured from the point of the last hint request, so slow moves add up. From
    // (10, 10), a move to (12, 14) is about 4.5 and does nothing, while (13, 14) is exactly 5 and
    // asks for a new hint.
    if (std::sqrt(dx * dx + dy * dy) < SceneHintDistance || !Application)
        return;
    Application->CancelHint();
    FHintCursorPos = P;
    Application->HintMouseMessage(FForm, AMessage);
}

bool TPYXSceneController::MouseMove(TMessage& AMessage)
{
    TPYXController* c = SkinEngineController();
    // Some other window holds the capture and neither an item nor a control of ours does, so the
    // move is not meant for the scene.
    if (GetCapture() && !c->MouseCapture() && !GetCaptureControl())
        return false;
    ReleaseStaleCapture();
    // During a capture, moves arrive from outside the form too. Asking for leave tracking then
    // would bring a WM_MOUSELEAVE straight away.
    if (MouseOverScene())
        TrackMouse();
    const TPoint P = ContentPoint(AMessage.LParam);
    const TPYXHitTestInfo hit = HitTest(P, {});
    auto* item = dynamic_cast<TPYXCustomVisualItem*>(hit.HitObject);
    // While an item holds the capture, no other item may become hovered: the captured one is
    // hovered when the mouse is over it, and otherwise nothing is.
    c->SetHoveredItem(c->MouseCapture() && item != c->MouseCapture() ? nullptr : item);
    bool result = false;
    // The hover and the receiver can differ. A hovered label without mouse handling passes the
    // move up to the nearest parent that has it, and an item with an open menu or the capture
    // comes first.
    if (TPYXCustomVisualItem* target = SceneParentWith<IPYXHandlersMouse>(c->ActiveItem())) {
        TComPtr<IPYXHandlersMouse> mouse;
        Supports(target, mouse);
        const TPoint local = ItemPoint(target, P);
        mouse->MouseMove(MouseKeysToShiftState(AMessage.WParam), local.X, local.Y);
        result = true;
    }
    TrackHint(AMessage, P);
    return result;
}

// Finds the receiver of a press, gives it the capture, and then delivers the press or double
// click. If no item takes it, a left press may start dragging the container instead. The result
// tells ProcessMessage whether the press was used.
bool TPYXSceneController::MouseDown(TMouseButton AButton, TShiftState AShift, const TPYXHitTestInfo& AHit)
{
    TPYXController* c = SkinEngineController();
    ReleaseStaleCapture();
    TPYXCustomVisualItem* start = c->MouseCapture();
    if (!start)
        start = dynamic_cast<TPYXCustomVisualItem*>(AHit.HitObject);
    TPYXCustomVisualItem* target = SceneParentWith<IPYXHandlersMouse>(start);
    TComPtr<IPYXHandlersMouse> mouse;
    if (target && Supports(target, mouse)) {
        TMouseButtons buttons = mouse->MouseGetSupportedButtons();
        // The right button is accepted for every mouse item, whether it lists it or not, because
        // MouseUp opens the context menu through the captured item.
        buttons.Include(mbRight);
        if (!buttons.Contains(AButton))
            target = nullptr;
    }
    c->SetMouseCapture(target);
    // Read back because the setter refuses a hidden or disabled item, and the focus and capture
    // handlers it runs may already have given the capture away.
    target = c->MouseCapture();
    if (target) {
        // Marks a press on the item whose menu is open. MouseUp then does not open the menu again,
        // so a second click on a drop-down button can close it.
        c->SetInvokerPress(target == c->ContextMenuInvoker() && AButton != mbRight);
        TComPtr<IPYXHandlersMouseDblClick> dbl;
        if (AShift.Contains(ssDouble) && Supports(target, dbl)) {
            dbl->MouseDblClick(AButton);
            // The capture ends with the double click, so the button-up that follows finds no
            // captured item. An item without the double-click interface gets an ordinary MouseDown
            // with ssDouble in the shift state.
            c->SetMouseCapture(nullptr);
        } else {
            Supports(target, mouse);
            const TPoint local = ItemPoint(target, AHit.HitPoint);
            mouse->MouseDown(AButton, AShift, local.X, local.Y);
        }
        return true;
    }
    // A press that no item wants can move the whole container. Double clicks are excluded so that
    // their second press does not start a drag.
    if (AButton == mbLeft && !AShift.Contains(ssDouble) && AHit.HitObject) {
        auto* item = dynamic_cast<TPYXCustomVisualItem*>(AHit.HitObject);
        TComPtr<IPYXSceneDragHelper> drag;
        if (item && Supports(item->GetContainer(), drag)) {
            drag->StartDrag(FForm->ContentToScreen(AHit.HitPoint));
            return true;
        }
    }
    return false;
}

bool TPYXSceneController::MouseUp(TMouseButton AButton, TShiftState AShift, const TPoint& P)
{
    TPYXController* c = SkinEngineController();
    c->SetTouchItem(nullptr);
    TPYXCustomVisualItem* capture = c->MouseCapture();
    if (!capture) {
        // Without a capture there was no item to release, but a right click can still open the
        // menu of the item under the mouse or of one of its parents.
        if (AButton != mbRight)
            return false;
        const TPYXHitTestInfo hit = HitTest(P, {});
        return ContextMenu(AButton, dynamic_cast<TPYXCustomVisualItem*>(hit.HitObject), P);
    }
    auto release = [&] {
        TComPtr<IPYXHandlersMouse> mouse;
        if (Supports(capture, mouse)) {
            const TPoint local = ItemPoint(capture, P);
            mouse->MouseUp(AButton, AShift, local.X, local.Y);
        }
        // The MouseUp handler may have moved the capture to another item, which must then keep it.
        if (c->MouseCapture() == capture)
            c->SetMouseCapture(nullptr);
    };
    auto menu = [&] {
        // A menu opens only if the button is released over the pressed item, that item still has
        // the capture, and the press did not land on an item whose menu was already open.
        if (!c->InvokerPress() && c->MouseCapture() == capture && PtInRect(capture->BoundsRect(), P))
            ContextMenu(AButton, capture, P);
    };
    // The capture may go while its handlers run.
    TPYXCustomVisualItem* held = nullptr;
    // The link is there to tell whether the item survived: held is tested before each later use of
    // capture, which would otherwise be a dangling pointer.
    TNUXObjectLinks::Bind(capture, held);
    struct TUnbind {
        TPYXCustomVisualItem*& Held;
        ~TUnbind() { TNUXObjectLinks::Unbind(Held); }
    } unbind{held};
    // The left button opens the menu first, while the item is still pressed, and releases it
    // afterwards. Other buttons release first, which ends the capture, so the menu conditions are
    // repeated below without the capture test.
    if (AButton == mbLeft) {
        menu();
        if (held)
            release();
    } else {
        release();
        if (held && PtInRect(capture->BoundsRect(), P) && !c->InvokerPress())
            ContextMenu(AButton, capture, P);
    }
    // During the capture no other item could be hovered. A move made up from the current cursor
    // position lets the item now under the mouse become hovered without waiting for a real move.
    if (!c->MouseCapture() && FForm->HandleAllocated()) {
        POINT cursor;
        GetCursorPos(&cursor);
        const TPoint client = FForm->ScreenToClient(TPoint{cursor.x, cursor.y});
        TMessage move{WM_MOUSEMOVE, 0, MAKELPARAM(client.X, client.Y), 0};
        if (GetKeyState(VK_LBUTTON) < 0)
            move.WParam |= MK_LBUTTON;
        MouseMove(move);
    }
    return true;
}

// Opens the menu of an item. A right click searches from the item up through its parents, while
// other buttons ask the item alone. The result is true when the click was used.
bool TPYXSceneController::ContextMenu(TMouseButton AButton, TPYXCustomVisualItem* AItem, const TPoint& P)
{
    TPYXController* c = SkinEngineController();
    TPYXCustomVisualItem* found = nullptr;
    TComPtr<IPYXHandlersContextMenu> menu;
    if (AButton == mbRight) {
        for (TPYXCustomVisualItem* item = AItem; item; item = item->GetParent()) {
            TComPtr<IPYXHandlersSpecialActionOnRMC> special;
            // An item with a special right-click action ends the search even without a menu. The
            // method then returns true, and neither a parent's menu nor the form's own is opened.
            if ((Supports(item, menu) && menu->HasContextMenu(AButton)) || Supports(item, special)) {
                found = item;
                break;
            }
        }
    } else if (AItem && Supports(AItem, menu) && menu->HasContextMenu(AButton))
        found = AItem;
    if (found && Supports(found, menu) && menu->HasContextMenu(AButton)) {
        c->SetMouseCapture(nullptr);
        c->SetContextMenuInvoker(found);
        // The invoker must stay set for as long as ShowContextMenu runs and be cleared however it
        // ends, so a local object's destructor does the reset, also when an exception passes
        // through.
        struct TReset {
            TPYXController* C;
            ~TReset() { C->SetContextMenuInvoker(nullptr); }
        } reset{c};
        menu->ShowContextMenu(AButton, FForm->ContentToScreen(P));
        return true;
    }
    // No item wanted the right click, so the form gets the standard WM_CONTEXTMENU in screen
    // coordinates and can show a menu of its own.
    if (!found && AButton == mbRight) {
        c->SetMouseCapture(nullptr);
        const TPoint screen = FForm->ContentToScreen(P);
        if (FForm->HandleAllocated())
            SendMessage(FForm->Handle(), WM_CONTEXTMENU, WPARAM(FForm->Handle()), MAKELPARAM(screen.X, screen.Y));
        return true;
    }
    return found != nullptr;
}

bool TPYXSceneController::ContextMenuMessage(TMessage& AMessage)
{
    TPYXController* c = SkinEngineController();
    // An LParam of -1 means the menu was asked for from the keyboard. For a mouse request nothing
    // is shown here: the result just says whether the item under the point has a menu, which
    // MouseUp opens through ContextMenu.
    if (AMessage.LParam != LPARAM(-1)) {
        const TPoint screen{GET_X_LPARAM(AMessage.LParam), GET_Y_LPARAM(AMessage.LParam)};
        const TPYXHitTestInfo hit = HitTest(FForm->ScreenToContent(screen), {});
        TComPtr<IPYXHandlersContextMenu> menu;
        return SceneItemAs(hit.HitObject, menu) && menu->HasContextMenu(mbRight);
    }
    TPYXCustomVisualItem* focused = c->FocusedItem();
    TComPtr<IPYXHandlersContextMenu> menu;
    if (!SceneItemAs(focused, menu) || !menu->HasContextMenu(mbRight))
        return false;
    const TRect R = focused->ClientRectOnScreen();
    POINT cursor;
    GetCursorPos(&cursor);
    TPoint at{cursor.x, cursor.y};
    // The menu opens at the cursor if that is over the focused item, and otherwise at a scaled
    // offset from the item's corner. With a corner at (200, 100) and a scale of 150 %, 64 becomes
    // 96 and the menu opens at (296, 196).
    if (!PtInRect(R, at)) {
        const Integer offset = FForm->ScaleFactor()->Apply(SceneKeyboardMenuOffset);
        at = TPoint{R.Left + offset, R.Top + offset};
    }
    c->SetContextMenuInvoker(focused);
    struct TReset {
        TPYXController* C;
        ~TReset() { C->SetContextMenuInvoker(nullptr); }
    } reset{c};
    menu->ShowContextMenu(mbRight, at);
    return true;
}

// Looks for a hint in three steps: a hit test for hints, the same including disabled items, then
// the hovered item. The first non-empty text wins. If the last step still yields an item without
// text, the info is filled in with an empty string.
bool TPYXSceneController::HintShow(TMessage& AMessage)
{
    TPYXController* c = SkinEngineController();
    if (c->MouseCapture())
        return false;
    auto* info = reinterpret_cast<THintInfo*>(AMessage.LParam);
    const TPoint P = FForm->ClientToContent(info->CursorPos);
    TObject* item = HitTest(P, {htmCheckForHint}).HitObject;
    UnicodeString hint = SceneItemHint(item);
    if (hint.empty()) {
        item = HitTest(P, {htmCheckDisabled, htmCheckForHint}).HitObject;
        hint = SceneItemHint(item);
    }
    if (hint.empty()) {
        item = c->HoveredItem();
        hint = SceneItemHint(item);
    }
    if (!item)
        return false;
    info->HintWindowClass = TPYXSkinHintWindow::StaticClass();
    info->HintStr = hint;
    info->HintData = item;
    return true;
}

void TPYXSceneController::GetFocusableItems(std::vector<TPYXCustomVisualItem*>& AItems)
{
    SceneCollectFocusable(FItem, AItems);
}

void TPYXSceneController::FocusNext(bool ABackward)
{
    std::vector<TPYXCustomVisualItem*> items;
    GetFocusableItems(items);
    if (items.empty())
        return;
    const Integer count = Integer(items.size());
    TPYXController* c = SkinEngineController();
    // A focused item that is not in the list, such as one on another form, gives end() and is
    // treated like having no focus.
    const auto it = std::find(items.begin(), items.end(), c->FocusedItem());
    Integer next;
    if (it == items.end())
        next = ABackward ? count - 1 : 0; // from no focus: the first, or with Shift the last
    else {
        const Integer i = Integer(it - items.begin());
        // Both directions wrap around. With four items, Tab on index 3 gives 4 % 4 = 0, and
        // Shift+Tab on index 0 gives (0 + 4 - 1) % 4 = 3. Adding count keeps the value from going
        // negative.
        next = ABackward ? (i + count - 1) % count : (i + 1) % count;
    }
    c->SetFocusedItem(items[size_t(next)]);
}

// --- gestures -----------------------------------------------------------------------

bool TPYXSceneController::GetGestureOptions(TInteractiveGestures& AGestures, TInteractiveGestureOptions& AOptions)
{
    TComPtr<IPYXHandlersGestures> gestures;
    // Answers for the item chosen by GestureNotify, so that must have run for this touch. Without
    // such an item both arguments stay unchanged.
    if (!SceneItemAs(SkinEngineController()->TouchItem(), gestures))
        return false;
    gestures->GetGestureInfo(AGestures, AOptions);
    return true;
}

// The touch goes to the first item up from the one touched that takes
// gestures; an item without gesture handling keeps the touch item as it was.
void TPYXSceneController::GestureNotify(const TMessage& AMessage)
{
    const auto& notify = *reinterpret_cast<const GESTURENOTIFYSTRUCT*>(AMessage.LParam);
    const TPoint P = FForm->ScreenToContent(TPoint{notify.ptsLocation.x, notify.ptsLocation.y});
    auto* item = dynamic_cast<TPYXCustomVisualItem*>(HitTest(P, {}).HitObject);
    for (; item; item = item->GetParent()) {
        TComPtr<IPYXHandlersGestures> gestures;
        if (!Supports(item, gestures))
            return;
        TInteractiveGestures wanted;
        TInteractiveGestureOptions options;
        gestures->GetGestureInfo(wanted, options);
        // An item that handles gestures but currently wants none lets its parent have the touch.
        if (!wanted.Empty()) {
            SkinEngineController()->SetTouchItem(item);
            return;
        }
    }
}

// --- drag and drop ------------------------------------------------------------------

TPYXSceneControllerDropTarget::TPYXSceneControllerDropTarget(TPYXSceneController* AHook)
    : TNUXDropTarget(AHook), FHook(AHook)
{
}

// Narrows the target area from the whole form to the item under the drag, in the form's client
// coordinates. A target that is not a visual item, such as the form itself, uses the inherited
// rectangle.
TRect TPYXSceneControllerDropTarget::GetTargetClientRect()
{
    auto* item = dynamic_cast<TPYXCustomVisualItem*>(FHook->DropTarget());
    if (!item || !FHook->Form()->HandleAllocated())
        return TNUXDropTarget::GetTargetClientRect();
    const TRect R = item->ClientRectOnScreen();
    const TPoint topLeft = FHook->Form()->ScreenToClient(TPoint{R.Left, R.Top});
    const TPoint bottomRight = FHook->Form()->ScreenToClient(TPoint{R.Right, R.Bottom});
    return TRect{topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y};
}

// Leaves the old target, then enters the new one if it accepts drops. A refused object leaves
// FDropTarget null, which DropOver uses to fall back to the form.
void TPYXSceneController::SetDropTarget(TObject* AValue)
{
    if (AValue == FDropTarget)
        return;
    if (FDropTargetInterface) {
        // Moved out of the field first, so a nested call during DragLeave cannot send a second
        // leave to the same target.
        TComPtr<IPYXDropTarget> old = std::move(FDropTargetInterface);
        old->DragLeave(FDropController);
    }
    if (auto* old = dynamic_cast<TComponent*>(FDropTarget))
        old->RemoveFreeNotification(this);
    FDropTarget = nullptr;
    TComPtr<IPYXDropTarget> target;
    TComPtr<IPYXDropTarget2> active;
    if (!AValue || !Supports(AValue, target) || (Supports(AValue, active) && !active->IsDropTargetActive()))
        return;
    FDropTarget = AValue;
    if (auto* component = dynamic_cast<TComponent*>(AValue))
        component->FreeNotification(this);
    FDropTargetInterface = target;
    // Entered last, when the object, the interface and the free notification are all in place,
    // because DragEnter may call back into this controller.
    target->DragEnter(FDropController);
}

// A point of the scene window's client area in the drop target's client coordinates.
TPoint TPYXSceneController::DropPoint(const TPoint& AClientPoint)
{
    // Needs a current drop target interface; both callers test for it before they call.
    return FDropTargetInterface->ScreenToContent(FForm->ClientToScreen(AClientPoint));
}

void TPYXSceneController::DropEnter(TObject*) { TrackMouse(); }

void TPYXSceneController::DropLeave(TObject*) { SetDropTarget(nullptr); }

void TPYXSceneController::DropOver(TObject*, TShiftState AShift, const TPoint& P, UnicodeString&, bool& AAllow,
                                   TNUXDropAction& AAction)
{
    // Runs for each drag move, but the setter returns at once while the object stays the same, so
    // a target is not entered again on every move.
    SetDropTarget(HitTest(FForm->ClientToContent(P), {}).HitObject);
    if (!FDropTarget)
        SetDropTarget(FForm);
    // Dropping is forbidden unless the target allows it in DragOver.
    AAllow = false;
    if (FDropTargetInterface)
        FDropTargetInterface->DragOver(FDropController, AShift, AAllow, AAction, DropPoint(P));
}

void TPYXSceneController::DropScroll(TObject*, const TPoint&, Integer ASpeed, bool& AHandled)
{
    AHandled = true;
    // The sign of the speed gives the direction and its size the number of lines: -3 sends three
    // SB_LINEUP messages. The target is read again on each pass because scrolling may change it.
    for (Integer i = 0; i < std::abs(ASpeed); ++i) {
        TMessage scroll{WM_VSCROLL, WPARAM(ASpeed > 0 ? SB_LINEDOWN : SB_LINEUP), 0, 0};
        if (auto* control = dynamic_cast<TPYXControl*>(FDropTarget))
            control->Dispatch(scroll);
        else if (auto* window = dynamic_cast<TControl*>(FDropTarget))
            window->Dispatch(scroll);
        else
            break;
    }
}

void TPYXSceneController::DropDrop(TObject*, TShiftState, const TPoint& P, TNUXDropAction)
{
    if (FDropTargetInterface)
        FDropTargetInterface->DragDrop(FDropController, DropPoint(P));
}

// --- messages -----------------------------------------------------------------------

bool TPYXSceneController::ProcessMessage(TMessage& AMessage)
{
    TPYXController* c = SkinEngineController();
    // True means the message was dealt with here. Several cases do their work and still return
    // false, so that the normal handling of the message goes on.
    switch (AMessage.Msg) {
    case WM_SETFOCUS:
    case CM_ACTIVATE:
        // Gives the focus back to the item saved by WM_KILLFOCUS. Both messages can arrive for one
        // activation; the first one uses up the saved item and the second finds nothing to do.
        if (FPrevFocusedItem) {
            c->SetFocusedItem(FPrevFocusedItem);
            SetPrevFocusedItem(nullptr);
        }
        return false;
    case WM_KILLFOCUS:
        if (TPYXCustomVisualItem* focused = c->FocusedItem()) {
            // The focused item is shared between forms, so it is saved and cleared only if it
            // belongs to this one. If nothing is focused at all, an older saved item is forgotten,
            // so it does not regain the focus later.
            if (focused->GetContainer() == FForm || FItem->IsChild(focused, true)) {
                SetPrevFocusedItem(focused);
                c->SetFocusedItem(nullptr);
            }
        } else
            SetPrevFocusedItem(nullptr);
        return false;
    case WM_CANCELMODE: c->SetMouseCapture(nullptr); return false;
    case WM_MOUSELEAVE:
        FTrackingMouse = false;
        FForm->AlphaBlendAnimation()->SetHovered(false);
        // The hover may already have moved to an item of another form, which this form's leave
        // message must not clear.
        if (TPYXCustomVisualItem* hovered = c->HoveredItem(); hovered && FItem->IsChild(hovered, true))
            c->SetHoveredItem(nullptr);
        return false;
    case WM_SETCURSOR:
        // Limited to the client area of the form's own window, so resize cursors on the border and
        // the cursors of child windows stay as they are.
        if (HWND(AMessage.WParam) == FForm->Handle() && LOWORD(AMessage.LParam) == HTCLIENT) {
            if (const TCursor cursor = SceneItemCursor(c->HoveredItem()); cursor != 0) {
                ::SetCursor(Screen->Cursors(cursor));
                AMessage.Result = 1;
                return true;
            }
        }
        return false;
    case WM_CONTEXTMENU: return ContextMenuMessage(AMessage);
    case WM_GETDLGCODE: {
        TComPtr<IPYXHandlersKeyboard> keyboard;
        // Without a keyboard item in focus the default answer stands, so arrow keys keep their
        // usual dialog meaning.
        if (!SceneItemAs(c->FocusedItem(), keyboard))
            return false;
        AMessage.Result = SceneKeyboardDlgCode;
        return true;
    }
    case WM_KEYDOWN:
    case WM_KEYUP: {
        TComPtr<IPYXHandlersKeyboard> keyboard;
        if (!SceneItemAs(c->FocusedItem(), keyboard))
            return false;
        Word key = Word(AMessage.WParam);
        const TShiftState shift = KeyDataToShiftState(AMessage.LParam);
        AMessage.Msg == WM_KEYDOWN ? keyboard->KeyDown(key, shift) : keyboard->KeyUp(key, shift);
        // The key is written back, so a change made by the handler reaches whoever reads the
        // message next. WM_CHAR does the same with its character.
        AMessage.WParam = key;
        return true;
    }
    case WM_CHAR: {
        TComPtr<IPYXHandlersKeyboard> keyboard;
        if (!SceneItemAs(c->FocusedItem(), keyboard))
            return false;
        char16_t ch = char16_t(AMessage.WParam);
        keyboard->KeyChar(ch);
        AMessage.WParam = ch;
        return true;
    }
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP: {
        TComPtr<IPYXHandlersKeyboard> keyboard;
        // Alt combinations go to the item only if it asks for them through KeyPreview. Otherwise
        // they stay with the window, which needs them for menus and system commands.
        if (!c->KeyPreview(AMessage) || !SceneItemAs(c->FocusedItem(), keyboard))
            return false;
        Word key = Word(AMessage.WParam);
        const TShiftState shift = KeyDataToShiftState(AMessage.LParam);
        AMessage.Msg == WM_SYSKEYDOWN ? keyboard->KeyDown(key, shift) : keyboard->KeyUp(key, shift);
        return true;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
        if (auto* control = dynamic_cast<TPYXControl*>(c->ActiveItem())) {
            control->Dispatch(AMessage);
            return true;
        }
        return false;
    case WM_MOUSEMOVE: return MouseMove(AMessage);
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK: {
        const bool dbl = AMessage.Msg == WM_LBUTTONDBLCLK || AMessage.Msg == WM_RBUTTONDBLCLK ||
                         AMessage.Msg == WM_MBUTTONDBLCLK;
        const TMouseButton button = AMessage.Msg == WM_LBUTTONDOWN || AMessage.Msg == WM_LBUTTONDBLCLK ? mbLeft
                                    : AMessage.Msg == WM_RBUTTONDOWN || AMessage.Msg == WM_RBUTTONDBLCLK
                                        ? mbRight
                                        : mbMiddle;
        TShiftState shift = MouseKeysToShiftState(AMessage.WParam);
        if (dbl)
            shift.Include(ssDouble);
        if (Application)
            Application->CancelHint();
        // Forgets where the last hint was requested, so that releasing the button at the same spot
        // can ask for a hint again through TrackHint.
        FHintCursorPos = TPoint{-1, -1};
        const TPoint P = ContentPoint(AMessage.LParam);
        const TPYXHitTestInfo hit = HitTest(P, {});
        if (MouseDown(button, shift, hit))
            return true;
        // A left double click that nobody took is tested again with disabled items included. If it
        // hit a disabled one it is reported as used, which keeps it from being treated as a double
        // click on empty form area.
        if (AMessage.Msg == WM_LBUTTONDBLCLK) {
            auto* item = dynamic_cast<TPYXCustomVisualItem*>(HitTest(P, {htmCheckDisabled}).HitObject);
            return item && SceneItemEnabled(item) == nuxFalse;
        }
        return false;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
        const TMouseButton button = AMessage.Msg == WM_LBUTTONUP   ? mbLeft
                                    : AMessage.Msg == WM_RBUTTONUP ? mbRight
                                                                   : mbMiddle;
        const TPoint P = ContentPoint(AMessage.LParam);
        const bool result = MouseUp(button, MouseKeysToShiftState(AMessage.WParam), P);
        TrackHint(AMessage, P);
        return result;
    }
    case WM_MOUSEWHEEL: {
        // Unlike the other mouse messages, the wheel message carries screen coordinates, so
        // ContentPoint cannot be used here.
        POINT cursor{GET_X_LPARAM(AMessage.LParam), GET_Y_LPARAM(AMessage.LParam)};
        const TPoint P = FForm->ScreenToContent(TPoint{cursor.x, cursor.y});
        TPYXCustomVisualItem* target = c->ActiveItem();
        if (!target)
            target = dynamic_cast<TPYXCustomVisualItem*>(HitTest(P, {}).HitObject);
        for (; target; target = target->GetParent()) {
            TComPtr<IPYXHandlersMouseWheel> wheel;
            // Items without wheel handling are passed over, but the first one that has it decides
            // alone: if it declines, the search ends and its parents are not asked.
            if (!Supports(target, wheel))
                continue;
            if (wheel->MouseWheel(MouseKeysToShiftState(LOWORD(AMessage.WParam)),
                                  GET_WHEEL_DELTA_WPARAM(AMessage.WParam), P)) {
                AMessage.Result = 1;
                return true;
            }
            break;
        }
        return false;
    }
    case CM_DIALOGKEY:
        if (AMessage.WParam != VK_TAB)
            return false;
        // Tab moves forward and Shift+Tab backward. The key counts as used even if the scene has
        // no item to focus.
        FocusNext(GetKeyState(VK_SHIFT) < 0);
        AMessage.Result = 1;
        return true;
    case CM_HINTSHOW: return HintShow(AMessage);
    case WM_GESTURENOTIFY: GestureNotify(AMessage); return false;
    case CM_GESTURE: {
        const auto& info = *reinterpret_cast<const TGestureEventInfo*>(AMessage.LParam);
        TComPtr<IPYXHandlersGestures> gestures;
        // The handler runs before the touch item is dropped, so the item also receives the igiEnd
        // that closes its gesture.
        if (SceneItemAs(c->TouchItem(), gestures))
            gestures->Gesture(info);
        if (info.GestureID == igiEnd)
            c->SetTouchItem(nullptr);
        AMessage.Result = 1;
        return true;
    }
    default: return false;
    }
}
