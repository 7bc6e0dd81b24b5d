// The compound-control controller and its hint controller.
#include "NUX/Base/NUX.Threading.h"
#include "NUX/UI/NUX.UI.CompoundControl.SubClass.DragAndDrop.h"
#include "NUX/UI/NUX.UI.CompoundControl.SubClass.h"
#include "platform/vcl/Forms.h"

IMPLEMENT_CLASS(TNUXCompoundControlSubClassController)
IMPLEMENT_CLASS(TNUXCompoundControlSubClassHintController)
IMPLEMENT_CLASS(TNUXCompoundControlSubClassHintControllerWindow)

namespace {

// The kind of input being processed, for the duration of one entry point.
class TActionScope {
public:
    // Sets the field for the life of the scope, so code called below an entry point can read which
    // kind of input caused it.
    TActionScope(TNUXCompoundControlActionType& AField, TNUXCompoundControlActionType AValue) : FField(AField)
    {
        FField = AValue;
    }
    // Resets to ccatNone and not to the earlier value, also when an exception leaves the scope.
    // Scopes on the same field should therefore follow one another and not nest.
    ~TActionScope() { FField = ccatNone; }
    // A copy would reset the field a second time, at the end of its own life.
    TActionScope(const TActionScope&) = delete;
    TActionScope& operator=(const TActionScope&) = delete;

private:
    TNUXCompoundControlActionType& FField;
};

// Hit objects belong to their engine: the reference is not kept.
template <Interface I>
TComPtr<I> As(TObject* AObject)
{
    // Stays null when AObject is null or lacks the interface, so callers can pass any pointer and
    // just test the result.
    TComPtr<I> result;
    if (AObject)
        Supports(AObject, result);
    return result;
}

// Runs f inside one update bracket of the sub-class.
template <class F>
void Locked(TNUXCompoundControlSubClass* ASubClass, F&& f)
{
    // Stands outside the try block: if BeginUpdate itself raises, no EndUpdate follows a bracket
    // that was never opened.
    ASubClass->BeginUpdate();
    try {
        f();
    } catch (...) {
        ASubClass->EndUpdate();
        throw;
    }
    // Also outside the try block, so an exception raised by EndUpdate does not lead to a second
    // EndUpdate.
    ASubClass->EndUpdate();
}

TShiftState Without(TShiftState AShift, TShiftStateItem AItem)
{
    return AShift.Exclude(AItem);
}

} // namespace

// --- TNUXCompoundControlSubClassController -------------------------------------------------

TNUXCompoundControlSubClassController::~TNUXCompoundControlSubClassController()
{
    // The helpers that are given hit-test data go first and the hit-test object last.
    FreeAndNil(FDragAndDropController);
    FreeAndNil(FHintController);
    FreeAndNil(FHitTest);
}

void TNUXCompoundControlSubClassController::AfterConstruction()
{
    inherited::AfterConstruction();
    // The three factories are virtual. Called from here rather than from the constructor, they
    // reach the overrides of descendants.
    FHitTest = CreateHitTest();
    FDragAndDropController = CreateDragAndDropController();
    FHintController = CreateHintController();
}

TNUXCompoundControlSubClassDragAndDropController* TNUXCompoundControlSubClassController::CreateDragAndDropController()
{
    return New<TNUXCompoundControlSubClassDragAndDropController>(FSubClass);
}

TNUXCompoundControlSubClassHintController* TNUXCompoundControlSubClassController::CreateHintController()
{
    return New<TNUXCompoundControlSubClassHintController>(FSubClass);
}

TNUXHitTestInfo* TNUXCompoundControlSubClassController::CreateHitTest()
{
    return New<TNUXHitTestInfo>();
}

void TNUXCompoundControlSubClassController::Gesture(const TGestureEventInfo& AEventInfo, bool& AHandled)
{
    TActionScope scope(FActionType, ccatGesture);
    ProcessGesture(AEventInfo, AHandled);
}

void TNUXCompoundControlSubClassController::KeyDown(Word& Key, TShiftState Shift)
{
    TActionScope scope(FActionType, ccatKeyboard);
    // Escape ends a drag, but the key still goes on to ProcessKeyDown.
    if (Key == VK_ESCAPE)
        FDragAndDropController->Cancel();
    ProcessKeyDown(Key, Shift);
}

void TNUXCompoundControlSubClassController::KeyPress(char16_t& Key)
{
    TActionScope scope(FActionType, ccatKeyboard);
    ProcessKeyPress(Key);
}

void TNUXCompoundControlSubClassController::KeyUp(Word& Key, TShiftState Shift)
{
    TActionScope scope(FActionType, ccatKeyboard);
    ProcessKeyUp(Key, Shift);
}

void TNUXCompoundControlSubClassController::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TActionScope scope(FActionType, ccatMouse);
    // Each press starts afresh; a skip left by an earlier double click must not swallow the next
    // click.
    FSkipClick = false;
    FDragAndDropController->Cancel();
    FHintController->Cancel();
    UpdateHitTest(X, Y);
    // Read after the hit test for this press. MouseUp compares this object with the one under the
    // pointer to decide whether the press was a click.
    FPressedObject = FHitTest->HitObject();
    if (Shift.Contains(ssDouble)) {
        ProcessMouseDblClick(Button, Without(Shift, ssDouble));
        // The release that ends a double click must not count as another click. On an unchecked
        // box the first click checks it, the double click unchecks it, and without this flag the
        // second release would check it again.
        FSkipClick = true;
    } else {
        // With the capture, the release reaches this control even when the pointer has left it.
        FSubClass->SetMouseCapture(true);
        ProcessMouseDown(Button, Shift);
    }
}

void TNUXCompoundControlSubClassController::MouseLeave()
{
    FHitTest->Reset();
    FHintController->Cancel();
    SetHoveredObject(nullptr);
}

void TNUXCompoundControlSubClassController::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    TActionScope scope(FActionType, ccatMouse);
    // Comes first, because the hover and hint code below read the result.
    UpdateHitTest(X, Y);
    FDragAndDropController->MouseMove(Shift, X, Y);
    // Tested after the drag controller has seen the move, so a drag that starts with this very
    // move already holds back hover and hints.
    if (!FDragAndDropController->IsActive()) {
        ProcessMouseMove(Shift, X, Y);
        if (!FSubClass->MouseCapture())
            FHintController->Update(FHitTest);
    }
}

void TNUXCompoundControlSubClassController::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TActionScope scope(FActionType, ccatMouse);
    UpdateHitTest(X, Y);
    // Has to be read before the drag controller handles the release, which can end the drag.
    // Otherwise dropping an object could also count as a click on it.
    const bool wasDragging = FDragAndDropController->IsActive();
    FDragAndDropController->MouseUp(Shift, X, Y);
    if (!wasDragging && !FSkipClick && FPressedObject == FHitTest->HitObject())
        ProcessMouseClick(Button, Shift);
    ProcessMouseUp(Button, Shift);
    FSubClass->SetMouseCapture(false);
    FPressedObject = nullptr;
}

void TNUXCompoundControlSubClassController::MouseWheel(TNUXMouseWheelDirection ADirection, TShiftState AShift)
{
    {
        // The inner braces close this scope before SimulateMouseMove, whose MouseMove opens one of
        // its own.
        TActionScope scope(FActionType, ccatMouse);
        Locked(FSubClass, [&] { ProcessMouseWheel(ADirection, AShift); });
    }
    // Scrolling can put another object under a pointer that has not moved, so the hit test and the
    // hover are brought up to date.
    SimulateMouseMove();
}

void TNUXCompoundControlSubClassController::ContextPopup(const TPoint& P, bool& AHandled)
{
    UpdateHitTest(P);
    if (FHitTest->IsScrollBarArea()) {
        // Reporting the request as handled keeps the context menu from opening over a scroll bar.
        AHandled = true;
        return;
    }
    // A menu can take the release that belongs to this press, so the press is dropped here and
    // cannot turn into a click later.
    FSubClass->SetMouseCapture(false);
    FPressedObject = nullptr;
    ProcessContextPopup(AHandled);
}

void TNUXCompoundControlSubClassController::ProcessChanges(TNUXCompoundControlChanges AChanges)
{
    if (AChanges & sccStruct) {
        // The objects are gone: no Leave for the hovered one.
        FPressedObject = nullptr;
        FHoveredObject = nullptr;
    }
    // The drag controller is told of every change, not just of structural ones, as it may hold
    // objects of its own.
    FDragAndDropController->ProcessChanges(AChanges);
}

void TNUXCompoundControlSubClassController::UpdateHitTest(const TPoint& P)
{
    // Clears the previous result before the new point is stored, so nothing from an earlier
    // position is left when the view fills it in.
    FHitTest->Reset();
    FHitTest->SetHitPoint(P);
    FSubClass->ViewInfo()->CalculateHitTest(FHitTest);
}

void TNUXCompoundControlSubClassController::UpdateHitTest()
{
    UpdateHitTest(FSubClass->ScreenToClient(Mouse.CursorPos()));
}

void TNUXCompoundControlSubClassController::SimulateMouseMove()
{
    const TPoint p = FSubClass->ScreenToClient(Mouse.CursorPos());
    // Passes the current keyboard state, so modifier keys count as they would in a real move.
    MouseMove(KeyboardStateToShiftState(), p.X, p.Y);
}

void TNUXCompoundControlSubClassController::ToggleChecked(TObject* AObject)
{
    Locked(FSubClass, [&] {
        // Objects that are null, have no check state or refuse a change at present are passed
        // over.
        if (auto checkable = As<INUXCheckableObject>(AObject); checkable && checkable->CanCheck())
            checkable->SetChecked(!checkable->GetChecked());
    });
}

void TNUXCompoundControlSubClassController::ToggleExpanded(TObject* AObject)
{
    Locked(FSubClass, [&] {
        if (auto expandable = As<INUXExpandableObject>(AObject))
            expandable->SetExpanded(!expandable->GetExpanded());
    });
}

void TNUXCompoundControlSubClassController::SetHoveredObject(TObject* AObject)
{
    // Without this test, each move inside one object would send it Leave and Enter again.
    if (AObject == FHoveredObject)
        return;
    // The field changes before either call, so code run from Leave or Enter already sees the new
    // object.
    TObject* previous = std::exchange(FHoveredObject, AObject);
    if (auto hotTrack = As<INUXHotTrackObject>(previous))
        hotTrack->Leave();
    if (auto hotTrack = As<INUXHotTrackObject>(AObject))
        hotTrack->Enter();
}

void TNUXCompoundControlSubClassController::ProcessMouseClick(TMouseButton Button, TShiftState Shift)
{
    if (Button != mbLeft)
        return;
    // A single click does one thing: an object that is both checkable and expandable is checked. A
    // double click handles both, expanding first.
    if (FHitTest->IsCheckable())
        ToggleChecked(FHitTest->HitObject());
    else if (FHitTest->IsExpandable())
        ToggleExpanded(FHitTest->HitObject());
}

void TNUXCompoundControlSubClassController::ProcessMouseDblClick(TMouseButton Button, TShiftState Shift)
{
    // The object gets its press and release together, and the drag controller is not told, so a
    // double press does not begin a drag.
    if (auto pressable = As<INUXPressableObject>(FPressedObject)) {
        pressable->MouseDown(Button, Shift, FHitTest);
        pressable->MouseUp(Button, Shift, FHitTest);
    }
    if (Button == mbLeft) {
        if (FHitTest->IsExpandable())
            ToggleExpanded(FHitTest->HitObject());
        if (FHitTest->IsCheckable())
            ToggleChecked(FHitTest->HitObject());
    }
}

void TNUXCompoundControlSubClassController::ProcessMouseDown(TMouseButton Button, TShiftState Shift)
{
    if (auto pressable = As<INUXPressableObject>(FPressedObject))
        pressable->MouseDown(Button, Shift, FHitTest);
    if (Button == mbLeft)
        FDragAndDropController->MouseDown(Shift, FHitTest->HitPoint().X, FHitTest->HitPoint().Y);
}

void TNUXCompoundControlSubClassController::ProcessMouseMove(TShiftState Shift, Integer X, Integer Y)
{
    // Uses the hit test that MouseMove has just refreshed; X and Y are there for overrides.
    SetHoveredObject(FHitTest->HitObject());
}

void TNUXCompoundControlSubClassController::ProcessMouseUp(TMouseButton Button, TShiftState Shift)
{
    if (auto pressable = As<INUXPressableObject>(FPressedObject)) {
        // Cleared before the call, so whatever the object does on release, even a rebuild of the
        // structure, finds no press pending.
        FPressedObject = nullptr;
        pressable->MouseUp(Button, Shift, FHitTest);
    }
}

// --- Hints --------------------------------------------------------------------------------

TNUXCompoundControlSubClassHintController::TNUXCompoundControlSubClassHintController(
    TNUXCompoundControlSubClass* ASubClass)
    : FSubClass(ASubClass)
{
}

TNUXCompoundControlSubClassHintController::~TNUXCompoundControlSubClassHintController()
{
    // Postponed calls registered under this object hold a bare pointer to it, so they have to be
    // withdrawn before it goes.
    TNUXMainThread::Unsubscribe(this);
}

void TNUXCompoundControlSubClassHintController::Update(TNUXHitTestInfo* AHitTest)
{
    // The hit point is relative to the control, while the hint window is placed on the screen.
    Update(AHitTest->HitObject(), FSubClass->ClientToScreen(AHitTest->HitPoint()), AHitTest->HintData);
}

TNUXHintWindow* TNUXCompoundControlSubClassHintController::CreateHintWindow()
{
    // The window gets no component owner, so its lifetime rests with the hint controller.
    auto* window = New<TNUXCompoundControlSubClassHintControllerWindow>(nullptr, this);
    window->Font()->Assign(FSubClass->Font());
    window->SetStyle(FSubClass->StyleHint());
    return window;
}

TCustomForm* TNUXCompoundControlSubClassHintController::GetOwnerForm()
{
    // The second argument asks VCL for the outermost form, not for a form nested inside another.
    return GetParentForm(FSubClass->Container()->GetControl(), true);
}

TNUXCompoundControlSubClassHintControllerWindow::TNUXCompoundControlSubClassHintControllerWindow(
    TComponent* AOwner, TNUXCompoundControlSubClassHintController* AController)
    : TNUXHintWindow(AOwner), FController(AController)
{
}

void TNUXCompoundControlSubClassHintControllerWindow::CreateParams(TCreateParams& Params)
{
    inherited::CreateParams(Params);
    TWinControl* control = FController->SubClass()->Container()->GetControl();
    // Ties the hint to the window of its control. While that window does not exist, the parent
    // chosen by the inherited call remains.
    if (control->HandleAllocated())
        Params.WndParent = control->WindowHandle();
}

// WM_ACTIVATEAPP with a zero WParam says that another application is coming to the front, where an
// open hint would be in the way.
void TNUXCompoundControlSubClassHintControllerWindow::Dispatch(TMessage& Message)
{
    inherited::Dispatch(Message);
    // Cancelling frees this window, so it runs after the message is done.
    if (Message.Msg == WM_ACTIVATEAPP && !Message.WParam) {
        // A local copy for the lambda: capturing this window instead would leave a dangling
        // pointer if the window is freed before the call runs.
        TNUXCompoundControlSubClassHintController* controller = FController;
        TNUXMainThread::RunPostponed(TNUXThreadProc([controller] { controller->Cancel(); }), controller);
    }
}
