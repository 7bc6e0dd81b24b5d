/*
 * Turns mouse input into drags and, on request, into OLE drags. MouseDown records the press,
 * MouseMove waits for the threshold and has StartDragging fetch a drag object from the hit test,
 * later moves go to that object, and FinishDragging frees it. Once StartDropSource has set
 * FDropSourceOperation, mouse moves and releases no longer steer the drag, and DropSourceEnd ends
 * it instead. Drag objects reach the timer, cursor, drop target and OLE start through their
 * controller, so SetController must come before any of those calls. The pop-up windows show copies
 * of bitmaps, so callers may free theirs at once.
 */
#include "NUX/UI/NUX.UI.CompoundControl.SubClass.DragAndDrop.h"

#include <algorithm>
#include <cstdlib>

#include "NUX/Graphics/NUX.Graphics.h"
#include "NUX/UI/NUX.UI.DragDrop.Target.h"
#include "platform/classes/Resources.h"
#include "platform/rtl/Geometry.h"
#include "platform/win/Layered.h"
#include "platform/win/MessageCore.h"
#include "platform/win/WindowTree.h"

IMPLEMENT_CLASS(TNUXCompoundControlSubClassDragWindow)
IMPLEMENT_CLASS(TNUXCompoundControlSubClassDragAndDropController,
                [](TClassBuilder<TNUXCompoundControlSubClassDragAndDropController>& c) {
                    c.Implements<INUXDropSourceOperation, INUXObjectLinksSupport>();
                })
IMPLEMENT_CLASS(TNUXCompoundControlSubClassDragObject)

namespace {

// The arrow indicator is filled with this colour before the arrows are drawn, so whatever they
// leave uncovered is cut away by the mask.
constexpr TColor MaskColor = 0xFF00FF; // magenta: cut out of drag windows

} // namespace

// --- TNUXCompoundControlSubClassDragWindow ------------------------------------------------

TNUXCompoundControlSubClassDragWindow::TNUXCompoundControlSubClassDragWindow(TWinControl* AControl)
    : TNUXForm(AControl, 0), FBitmap(New<TBitmap>()), FControl(AControl)
{
    SetAlphaBlend(true);
    // 200 of 255 leaves the window about 78 percent opaque.
    SetAlphaBlendValue(200);
    SetBorderStyle(bsNone);
}

TNUXCompoundControlSubClassDragWindow::~TNUXCompoundControlSubClassDragWindow()
{
    Free(FBitmap);
}

void TNUXCompoundControlSubClassDragWindow::CreateParams(TCreateParams& Params)
{
    TNUXForm::CreateParams(Params);
    // The parent of a WS_POPUP window is its owner, and Windows keeps an owned window above its
    // owner. Style and ExStyle are assigned rather than combined, so none of the bits set by the
    // inherited call remain; that call therefore has to come first.
    Params.WndParent = FControl->Handle();
    Params.Style = WS_POPUP;
    Params.ExStyle = WS_EX_NOACTIVATE;
}

void TNUXCompoundControlSubClassDragWindow::PaintWindow(HDC DC)
{
    BitBlt(DC, 0, 0, FBitmap->Width(), FBitmap->Height(), FBitmap->Canvas()->Handle(), 0, 0, SRCCOPY);
}

void TNUXCompoundControlSubClassDragWindow::SetBitmap(TBitmap* ABitmap, bool AMaskByBitmap)
{
    FBitmap->SetPixelFormat(ABitmap->PixelFormat());
    FBitmap->SetSize(ABitmap->Width(), ABitmap->Height());
    BitBlt(FBitmap->Canvas()->Handle(), 0, 0, ABitmap->Width(), ABitmap->Height(), ABitmap->Canvas()->Handle(), 0, 0,
           SRCCOPY);
    SetBounds(Left(), Top(), FBitmap->Width(), FBitmap->Height());
    // After a successful SetWindowRgn the system owns the region, so it must not be deleted here.
    // The last argument asks for no redraw, which is why Invalidate follows.
    if (AMaskByBitmap)
        SetWindowRgn(Handle(), CreateRegionFromBitmap(FBitmap), 0);
    Invalidate();
}

void TNUXCompoundControlSubClassDragWindow::SetVisible(bool Value)
{
    SetWindowPos(Handle(), 0, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
                     (Value ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void TNUXCompoundControlSubClassDragWindow::Dispatch(TMessage& Message)
{
    TNUXForm::Dispatch(Message);
    switch (Message.Msg) {
    case WM_ACTIVATE:
        // The window that lost activation keeps its active caption.
        if (LOWORD(Message.WParam) != WA_INACTIVE && Message.LParam)
            SendMessage(HWND(Message.LParam), WM_NCACTIVATE, 1, 0);
        break;
    case WM_NCHITTEST:
        // HTTRANSPARENT makes Windows go on to the windows of the same thread below this one, so
        // the image under the pointer does not hide the place being pointed at. It is set after
        // the inherited Dispatch, whose own answer would otherwise stand.
        Message.Result = HTTRANSPARENT;
        break;
    default:
        break;
    }
}

// --- TNUXCompoundControlSubClassDragAndDropController -------------------------------------

TNUXCompoundControlSubClassDragAndDropController::TNUXCompoundControlSubClassDragAndDropController(
    TNUXCompoundControlSubClass* ASubClass)
    : TNUXCompoundControlSubClassPersistent(ASubClass), FDropSourceConfig(New<TNUXIniFile>())
{
}

TNUXCompoundControlSubClassDragAndDropController::~TNUXCompoundControlSubClassDragAndDropController()
{
    Free(FDragObject);
    Free(FAutoScrollTimer);
    Free(FDropTarget);
    Free(FDropSourceConfig);
}

void TNUXCompoundControlSubClassDragAndDropController::BeforeDestruction()
{
    // Ending the drag has to come before destruction proper, because DragFinished and
    // DoDropSourceFinish may still use the controller and its sub-class. The links are released
    // again below because Cancel returns early when no drag is active.
    Cancel();
    TNUXObjectLinks::Release(this);
    TNUXCompoundControlSubClassPersistent::BeforeDestruction();
}

TNUXHitTestInfo* TNUXCompoundControlSubClassDragAndDropController::HitTest() const
{
    return FSubClass->Controller()->HitTest();
}

void TNUXCompoundControlSubClassDragAndDropController::AutoScrollTimerHandler(TObject* Sender)
{
    // The tag carries the signed count from SetAutoScrollSteps: -3 gives three mwdDown steps per
    // tick, 2 gives two mwdUp steps.
    const Integer steps = Integer(FAutoScrollTimer->Tag());
    for (Integer i = 0; i < std::abs(steps); ++i)
        FSubClass->MouseWheel(steps < 0 ? mwdDown : mwdUp, {});
}

void TNUXCompoundControlSubClassDragAndDropController::CreateAutoScrollTimer()
{
    if (!FAutoScrollTimer)
        FAutoScrollTimer = TNUXTimer::CreateEx(
            TNotifyEvent(this, &TNUXCompoundControlSubClassDragAndDropController::AutoScrollTimerHandler), 100, false);
}

void TNUXCompoundControlSubClassDragAndDropController::SetAutoScrollSteps(Integer ASteps)
{
    if (!FAutoScrollTimer)
        return;
    FAutoScrollTimer->SetTag(ASteps);
    FAutoScrollTimer->SetEnabled(ASteps != 0);
}

bool TNUXCompoundControlSubClassDragAndDropController::DoDropSourceStart(TNUXDropSourceActions& AAllowAction,
                                                                          TObject* ASourceObject)
{
    return !FSubClass->DoDropSourceStart(AAllowAction, FDropSourceConfig);
}

void TNUXCompoundControlSubClassDragAndDropController::DropSourceBegin()
{
    // Takes the hit test back to the last point the drag consumed before the operation learns of
    // the start.
    FSubClass->Controller()->UpdateHitTest(FLastPoint);
    if (FDropSourceOperation)
        FDropSourceOperation->DropSourceBegin();
}

void TNUXCompoundControlSubClassDragAndDropController::DropSourceDrop(bool& AAllowDrop)
{
    if (INUXDropSourceOperation* operation = FDropSourceOperation)
        operation->DropSourceDrop(AAllowDrop);
}

void TNUXCompoundControlSubClassDragAndDropController::DropSourceEnd(TNUXDropSourceActions AActions,
                                                                     TShiftState AShiftState)
{
    // A cancelled OLE drag has ended already.
    INUXDropSourceOperation* operation = FDropSourceOperation;
    if (!operation)
        return;
    // The operation hears of the end while the drag object still exists, since FinishDragging
    // frees that object and the operation may depend on it. The fields are cleared in between, so
    // a second call finds no operation and returns. An empty action set counts as a cancelled
    // drag.
    operation->DropSourceEnd(AActions, AShiftState);
    FDropSourceOperation = nullptr;
    FDropSourceObject = nullptr;
    FinishDragging(AActions.Empty());
    FSubClass->DoDropSourceFinish(AActions.Empty(), AShiftState);
}

void TNUXCompoundControlSubClassDragAndDropController::Cancel()
{
    if (!FIsActive)
        return;
    TNUXObjectLinks::Release(this);
    // An OLE drag has to end through DropSourceEnd, which also informs the operation and the
    // sub-class. FinishDragging alone would leave FDropSourceOperation set, and later mouse moves
    // and releases would be ignored.
    if (IsDropSourceOperation())
        DropSourceEnd({}, {});
    else
        FinishDragging(true);
}

void TNUXCompoundControlSubClassDragAndDropController::MouseDown(TShiftState Shift, Integer X, Integer Y)
{
    FStarted = false;
    // FMouseCapturePoint keeps the press for the whole gesture, while FLastPoint advances with the
    // movement the drag object consumes.
    FMouseCapturePoint = FLastPoint = {X, Y};
}

void TNUXCompoundControlSubClassDragAndDropController::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    // FLastPoint stays at the press until a drag runs, so small moves add up. With a threshold of
    // 4 and a press at X = 100, a move to 102 gives 2 and does nothing, and one to 104 gives 4 and
    // starts the drag. The same call then hands the full 4 to DragMove.
    Integer dx = X - FLastPoint.X;
    Integer dy = Y - FLastPoint.Y;
    const TShiftState buttons = Shift & TShiftState{ssLeft, ssRight, ssMiddle};
    if (FSubClass->MouseCapture() && !FIsActive && !FStarted && buttons == TShiftState{ssLeft} &&
        std::max(std::abs(dx), std::abs(dy)) >= Mouse.DragThreshold()) {
        // Set before the attempt, so a refused drag is not tried again on each further move;
        // MouseDown clears it.
        FStarted = true;
        TNUXCompoundControlSubClassController* controller = FSubClass->Controller();
        // The pointer has already left the press point, so the hit test is put back there. The
        // drag starts only if the object found is still the pressed one.
        controller->UpdateHitTest(FLastPoint);
        if (controller->PressedObject() != controller->HitTest()->HitObject() || !StartDragging())
            Cancel();
    }
    if (!FIsActive || IsDropSourceOperation() || !FDragObject)
        return;
    // DragMove may reduce the deltas, and FLastPoint advances by what is left. If FLastPoint.Y is
    // 50, the mouse is at 80 and the object accepts 10, FLastPoint.Y becomes 60. The object then
    // stays at its limit until the pointer comes back past 60.
    FDragObject->DragMove(TPoint{X, Y}, dx, dy);
    FLastPoint.X += dx;
    FLastPoint.Y += dy;
}

void TNUXCompoundControlSubClassDragAndDropController::MouseUp(TShiftState Shift, Integer X, Integer Y)
{
    // During an OLE drag the release belongs to the drop; finishing here would free the drag
    // object before DropSourceEnd arrives.
    if (!IsDropSourceOperation())
        FinishDragging(false);
}

bool TNUXCompoundControlSubClassDragAndDropController::StartDragging()
{
    TNUXCompoundControlSubClassDragObject* dragObject = HitTest()->CreateDragObject();
    if (!dragObject)
        return false;
    // The controller must be set before DragStart, because the object's accessors, SubClass among
    // them, go through it without a null check.
    dragObject->SetController(this);
    FDragObject = dragObject;
    bool started = false;
    try {
        started = dragObject->DragStart();
    } catch (...) {
        FDragObject = nullptr;
        Free(dragObject);
        throw;
    }
    if (!started) {
        FDragObject = nullptr;
        Free(dragObject);
        return false;
    }
    // Set only after DragStart has agreed. Until then Cancel and FinishDragging do nothing, and a
    // refused object is freed without a DragFinished call.
    FIsActive = true;
    SetCursor(HitTest()->Cursor());
    return true;
}

void TNUXCompoundControlSubClassDragAndDropController::FinishDragging(bool ACanceled)
{
    if (!FIsActive)
        return;
    // Cleared first, so a nested Cancel or FinishDragging from within DragFinished returns at
    // once. The timer goes before DragFinished too, so no further tick can scroll. The drag object
    // is freed on both the normal and the exception path.
    FIsActive = false;
    FreeAndNil(FAutoScrollTimer);
    try {
        if (FDragObject)
            FDragObject->DragFinished(ACanceled);
        SetCursor(crDefault);
    } catch (...) {
        FreeAndNil(FDragObject);
        throw;
    }
    FreeAndNil(FDragObject);
}

void TNUXCompoundControlSubClassDragAndDropController::SetCursor(TCursor Value)
{
    if (Value == FCursor)
        return;
    FCursor = Value;
    FSubClass->UpdateCursor();
}

void TNUXCompoundControlSubClassDragAndDropController::SetDropTarget(TNUXDropTarget* ATarget)
{
    if (!ATarget)
        ATarget = CreateDefaultDropTarget();
    // Passing the current target again must stop here, or it would be freed and then kept. With
    // nil and no default, the old target is freed and none remains.
    if (ATarget == FDropTarget)
        return;
    Free(FDropTarget);
    FDropTarget = ATarget;
}

void TNUXCompoundControlSubClassDragAndDropController::StartDropSource(TNUXDropSourceActions AActions,
                                                                       INUXDropSourceOperation* ASource,
                                                                       TObject* ASourceObject)
{
    FDropSourceConfig->Clear();
    // The actions are tested after the call, because it takes them by reference and may empty
    // them.
    if (!DoDropSourceStart(AActions, ASourceObject) || AActions.Empty())
        return;
    FDropSourceObject = ASourceObject;
    // From here on IsDropSourceOperation is true, so the catch block below must clear both fields,
    // or the controller would go on waiting for a DropSourceEnd.
    FDropSourceOperation = ASource;
    // The proxy lets the drag notice when this controller goes away.
    TComPtr<IUnknown> proxy(static_cast<IUnknown*>(New<TNUXDropSourceOwnerProxy>(this)));
    // Freed here only if preparing it fails; once ExecuteInThread is called, this method does not
    // touch it again.
    auto* source = New<TNUXDropSource>(proxy.Get());
    try {
        source->SetAllowedActions(AActions);
        source->DataProviders()->Add(New<TNUXDragDropDataProviderConfig>(FDropSourceConfig));
        FSubClass->DoDropSourceGetData(source, FDropSourceConfig);
    } catch (...) {
        Free(source);
        FDropSourceOperation = nullptr;
        FDropSourceObject = nullptr;
        throw;
    }
    source->ExecuteInThread();
}

// --- TNUXCompoundControlSubClassDragObject ---------------------------------------------------

TNUXCompoundControlSubClassDragObject::~TNUXCompoundControlSubClassDragObject()
{
    Free(FDragTargetZoneWindow);
    Free(FDragWindow);
}

void TNUXCompoundControlSubClassDragObject::StartDropSource(TNUXDropSourceActions AActions,
                                                             INUXDropSourceOperation* ASource, TObject* ASourceObject)
{
    FController->StartDropSource(AActions, ASource, ASourceObject);
}

void TNUXCompoundControlSubClassDragObject::CreateAutoScrollTimer()
{
    FController->CreateAutoScrollTimer();
}

void TNUXCompoundControlSubClassDragObject::UpdateAutoScrollDirection(Integer ASteps)
{
    FController->SetAutoScrollSteps(ASteps);
}

void TNUXCompoundControlSubClassDragObject::UpdateDropTarget(TNUXDropTarget* ATarget)
{
    FController->SetDropTarget(ATarget);
}

void TNUXCompoundControlSubClassDragObject::CreateDragImage(TNUXCompoundControlSubClassCustomViewInfo* AViewInfo)
{
    if (!FDragWindow)
        FDragWindow = New<TNUXCompoundControlSubClassDragWindow>(SubClass()->Container()->GetControl());
    const TRect& bounds = AViewInfo->Bounds();
    TBitmap* bitmap = New<TBitmap>();
    try {
        bitmap->SetPixelFormat(pf24bit);
        bitmap->SetSize(bounds.Width(), bounds.Height());
        AViewInfo->DrawTo(bitmap->Canvas(), 0, 0);
        FDragWindow->SetBitmap(bitmap, true);
    } catch (...) {
        Free(bitmap);
        throw;
    }
    Free(bitmap);
    const TRect screen = SubClass()->ClientToScreen(bounds);
    // SetBitmap has already given the window its size, so this call just moves it. It comes before
    // SetVisible, so the image does not appear at an earlier place first.
    FDragWindow->SetBounds(screen.Left, screen.Top, FDragWindow->Width(), FDragWindow->Height());
    FDragWindow->SetVisible(true);
}

void TNUXCompoundControlSubClassDragObject::UpdateDragTargetZoneWindow(const TRect& ATargetScreenRect, bool AVertical)
{
    const TRect& r = ATargetScreenRect;
    if (r == FDragTargetScreenBounds && FDragTargetZoneWindow)
        return;
    if (!FDragTargetZoneWindow)
        FDragTargetZoneWindow = New<TNUXCompoundControlSubClassDragWindow>(SubClass()->Container()->GetControl());
    if (!IsEmptyRect(r)) {
        // A down arrow over the near edge and an up arrow under the far one;
        // the magenta between them is cut away.
        TBitmap* down = New<TBitmap>();
        TBitmap* up = New<TBitmap>();
        TNUXBitmap* indicator = New<TNUXBitmap>();
        try {
            down->LoadFromResourceName(HInstance, u"CCDW_DOWN");
            up->LoadFromResourceName(HInstance, u"CCDW_UP");
            indicator->SetPixelFormat(pf24bit);
            // Long enough for both arrows plus the zone. For a vertical zone 30 high and arrows 9
            // high the height is 9 + 9 + 30 = 48. The centring below puts it at r.Top + ((30 - 48)
            // >> 1), which is 9 above the zone, so one arrow ends at the top edge and the other
            // begins at the bottom edge.
            indicator->SetSize(std::max(down->Width(), up->Width()),
                               down->Height() + up->Height() + (AVertical ? r.Height() : r.Width()));
            indicator->Canvas()->Brush()->SetColor(MaskColor);
            indicator->Canvas()->FillRect(indicator->ClientRect());
            indicator->Canvas()->Draw(0, 0, down);
            indicator->Canvas()->Draw(0, indicator->Height() - up->Height(), up);
            // The strip is built upright with the zone's width as its gap, then turned. The turn
            // swaps width and height, so both are read afterwards, and before the bitmap is freed.
            if (!AVertical)
                indicator->Rotate(br270, false);
            FDragTargetZoneWindow->SetBitmap(indicator, true);
        } catch (...) {
            Free(indicator);
            Free(up);
            Free(down);
            throw;
        }
        const Integer width = indicator->Width();
        const Integer height = indicator->Height();
        Free(indicator);
        Free(up);
        Free(down);
        FDragTargetZoneWindow->SetBounds(r.Left + ((r.Width() - width) >> 1), r.Top + ((r.Height() - height) >> 1),
                                         width, height);
    }
    FDragTargetZoneWindow->SetVisible(!IsEmptyRect(r));
    // Stored last, so if loading or drawing throws, the next call with the same rectangle tries
    // again.
    FDragTargetScreenBounds = r;
}
