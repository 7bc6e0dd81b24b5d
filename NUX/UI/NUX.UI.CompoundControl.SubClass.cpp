// The compound-control sub-class: update protocol, painting, input
// forwarding and cursor of the windowless engine.
#include "NUX/UI/NUX.UI.CompoundControl.SubClass.h"

#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.CompoundControl.SubClass.DragAndDrop.h"
#include "NUX/UI/NUX.UI.ScrollBar.h"

// Connects a host control, reached through FContainer, with a controller for input and a view info
// for layout and painting. Changes are collected as flags in FChanges and wait there while
// FLockCount is above zero. The last EndUpdate passes them to Changed, which lets the controller
// react, recalculates the view info, refreshes the hit test and invalidates. Draw applies pending
// flags first and paints only if none remain. Construction itself runs under a lock that
// AfterConstruction releases, once the objects needed for processing exist.
IMPLEMENT_CLASS(TNUXCompoundControlSubClass, [](TClassBuilder<TNUXCompoundControlSubClass>& c) {
    c.Implements<INUXResourceChangeListener, INUXScaleFactor>();
})

namespace {
inline constexpr const char16_t* SContainerNotSupported =
    u"INUXCompoundControlSubClassContainer is not supported by specified owner";
} // namespace

TNUXCompoundControlSubClass::TNUXCompoundControlSubClass(TComponent* AOwner) : TComponent(AOwner)
{
    // Held until AfterConstruction, because the view info and controller do not exist yet; a
    // change signalled in between is only recorded.
    BeginUpdate();
    if (!AOwner || !Supports(AOwner, FContainer))
        throw Exception(SContainerNotSupported);
}

TNUXCompoundControlSubClass::~TNUXCompoundControlSubClass()
{
    FreeAndNil(FStyleHint);
    FreeAndNil(FStyleScrollBox);
    FreeAndNil(FController);
    FreeAndNil(FViewInfo);
}

void TNUXCompoundControlSubClass::AfterConstruction()
{
    FViewInfo = CreateViewInfo();
    FController = CreateController();
    FStyleHint = New<TNUXStyleHint>(this);
    FStyleScrollBox = CreateStyleScrollBox();
    inherited::AfterConstruction();
    EndUpdate();
}

void TNUXCompoundControlSubClass::BeforeDestruction()
{
    // Dropped before the inherited teardown, so lock changes during it no longer reach the
    // handler.
    FOnUpdateState = {};
    inherited::BeforeDestruction();
}

HRESULT TNUXCompoundControlSubClass::QueryInterface(const TGUID& iid, void** obj)
{
    HRESULT result = inherited::QueryInterface(iid, obj);
    // An interface this object lacks is looked up on the owner, so a successful query may return
    // the owner's implementation.
    if (result != S_OK && Owner())
        result = Owner()->QueryInterface(iid, obj);
    return result;
}

TNUXCompoundControlSubClassController* TNUXCompoundControlSubClass::CreateController()
{
    return New<TNUXCompoundControlSubClassController>(this);
}

TNUXStyleScrollBox* TNUXCompoundControlSubClass::CreateStyleScrollBox()
{
    return New<TNUXStyleScrollBox>(this);
}

// --- Update protocol --------------------------------------------------------------------

void TNUXCompoundControlSubClass::BeginUpdate()
{
    // Only the step from 0 to 1 is reported; nested calls just raise the count.
    if (FLockCount++ == 0)
        CallNotifyEvent(this, FOnUpdateState);
}

void TNUXCompoundControlSubClass::EndUpdate()
{
    // An unbalanced call would leave the next BeginUpdate unlocked.
    if (FLockCount == 0)
        return;
    if (--FLockCount == 0) {
        // The count must already be 0 here, or Changed would take the update as still locked and
        // return. Changed also takes a lock of its own: BeginUpdate, Changed(sccLayout), EndUpdate
        // calls FOnUpdateState four times, twice for the outer pair and twice for the inner one.
        Changed(FChanges);
        CallNotifyEvent(this, FOnUpdateState);
    }
}

void TNUXCompoundControlSubClass::Changed(TNUXCompoundControlChanges AChanges)
{
    if (IsDestroying())
        return;
    // Merged before the lock test, so a change signalled under a lock is kept for the last
    // EndUpdate.
    FChanges |= AChanges;
    if (IsUpdateLocked() || FChanges == 0)
        return;
    BeginUpdate();
    // Emptied under the lock, so flags signalled during processing gather separately and do not
    // start a nested pass in the middle of this one.
    const TNUXCompoundControlChanges changes = std::exchange(FChanges, 0);
    try {
        ProcessChanges(changes);
    } catch (...) {
        // Without this the count would stay raised and later changes would pile up unprocessed.
        EndUpdate();
        throw;
    }
    // Changes signalled while processing are applied by this EndUpdate.
    EndUpdate();
    // Raised only after a layout or structure pass with nothing left pending, and not while the
    // host control is loading. A follow-up pass run by the EndUpdate above raises its own event
    // before this one.
    if (FChanges == 0 && (changes & (sccLayout | sccStruct))) {
        TWinControl* control = FContainer->GetControl();
        if (!control || !control->ComponentState().Contains(csLoading))
            CallNotifyEvent(this, FOnCalculated);
    }
}

void TNUXCompoundControlSubClass::ProcessChanges(TNUXCompoundControlChanges AChanges)
{
    // sccContent alone needs just a repaint, as when SetEnabledContent toggles; any other flag
    // brings the full pass.
    if (AChanges & ~sccContent) {
        FController->ProcessChanges(AChanges);
        FViewInfo->Calculate(FBounds, AChanges);
        // Comes last because Calculate may have moved or replaced the view infos the previous hit
        // test found.
        FController->UpdateHitTest();
    }
    Invalidate();
}

void TNUXCompoundControlSubClass::Draw(TCanvas* ACanvas)
{
    // The painting about to happen settles a content change, so that flag needs no further
    // invalidation.
    FChanges &= ~sccContent;
    if (FChanges != 0)
        Changed(0);
    // Under a lock Changed(0) leaves the flags set, and drawing is skipped because the layout may
    // be out of date.
    if (FChanges == 0)
        FViewInfo->Draw(ACanvas);
}

void TNUXCompoundControlSubClass::InvalidateRect(const TRect& R)
{
    FContainer->InvalidateRect(R);
}

void TNUXCompoundControlSubClass::Update()
{
    if (!IsUpdateLocked())
        FContainer->Update();
}

void TNUXCompoundControlSubClass::ResourceChanged(TNUXResource* ASender)
{
    FullRefresh();
}

TNUXScaleFactor* TNUXCompoundControlSubClass::GetScaleFactor()
{
    return FContainer->GetScaleFactor();
}

void TNUXCompoundControlSubClass::SetBounds(const TRect& R)
{
    if (R != FBounds) {
        FBounds = R;
        BoundsChanged();
    }
}

void TNUXCompoundControlSubClass::SetEnabledContent(bool Value)
{
    if (Value != FEnabledContent) {
        FEnabledContent = Value;
        Changed(sccContent);
    }
}

void TNUXCompoundControlSubClass::SetStyleHint(TNUXStyleHint* Value)
{
    // The style object created in AfterConstruction stays in place; Value is only handed to its
    // Assign.
    FStyleHint->Assign(Value);
}

void TNUXCompoundControlSubClass::SetStyleScrollBox(TNUXStyleScrollBox* Value)
{
    FStyleScrollBox->Assign(Value);
}

void TNUXCompoundControlSubClass::SetTargetDPI(Integer AValue)
{
    // Both styles get the new DPI before the refresh, so the layout does not use the old scale.
    FStyleScrollBox->SetTargetDPI(AValue);
    FStyleHint->SetTargetDPI(AValue);
    FullRefresh();
}

void TNUXCompoundControlSubClass::RecreateControllerAndViewInfo()
{
    // The controller is freed before the view info and created after it, so it does not outlive
    // the view info it works with.
    FreeAndNil(FController);
    FreeAndNil(FViewInfo);
    FViewInfo = CreateViewInfo();
    FController = CreateController();
    FullRefresh();
}

// --- Input ----------------------------------------------------------------------------------

void TNUXCompoundControlSubClass::ContextPopup(const TPoint& P, bool& AHandled)
{
    if (FEnabledContent)
        FController->ContextPopup(P, AHandled);
}

void TNUXCompoundControlSubClass::Gesture(const TGestureEventInfo& AEventInfo, bool& AHandled)
{
    if (FEnabledContent)
        FController->Gesture(AEventInfo, AHandled);
}

void TNUXCompoundControlSubClass::KeyDown(Word& Key, TShiftState Shift)
{
    if (FEnabledContent)
        FController->KeyDown(Key, Shift);
}

void TNUXCompoundControlSubClass::KeyPress(char16_t& Key)
{
    if (FEnabledContent)
        FController->KeyPress(Key);
}

void TNUXCompoundControlSubClass::KeyUp(Word& Key, TShiftState Shift)
{
    if (FEnabledContent)
        FController->KeyUp(Key, Shift);
}

bool TNUXCompoundControlSubClass::WantSpecialKey(Word Key, TShiftState Shift)
{
    // Disabled content wants no special keys, and the controller is not asked.
    return FEnabledContent && FController->WantSpecialKey(Key, Shift);
}

void TNUXCompoundControlSubClass::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    if (FEnabledContent)
        FController->MouseDown(Button, Shift, X, Y);
}

void TNUXCompoundControlSubClass::MouseLeave()
{
    if (FEnabledContent)
        FController->MouseLeave();
}

void TNUXCompoundControlSubClass::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    if (FEnabledContent)
        FController->MouseMove(Shift, X, Y);
}

void TNUXCompoundControlSubClass::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    if (FEnabledContent)
        FController->MouseUp(Button, Shift, X, Y);
}

void TNUXCompoundControlSubClass::MouseWheel(TNUXMouseWheelDirection ADirection, TShiftState AShift)
{
    // Unlike the input handlers above, the wheel and the two scroll methods below do not test
    // FEnabledContent, so scrolling still reaches the controller while the content is disabled.
    FController->MouseWheel(ADirection, AShift);
}

void TNUXCompoundControlSubClass::ScrollHorizontally(TScrollCode AScrollCode)
{
    FController->ScrollHorizontally(AScrollCode);
    // The content may have moved under a resting pointer, so the controller is given a mouse move
    // to catch up.
    FController->SimulateMouseMove();
}

void TNUXCompoundControlSubClass::ScrollVertically(TScrollCode AScrollCode)
{
    FController->ScrollVertically(AScrollCode);
    FController->SimulateMouseMove();
}

// --- Cursor, focus, coordinates -----------------------------------------------------------------

void TNUXCompoundControlSubClass::BeginLongOperation()
{
    if (FLongOperationCount++ == 0)
        UpdateCursor();
}

void TNUXCompoundControlSubClass::EndLongOperation()
{
    // Each call pairs with one BeginLongOperation. After two begins the first end leaves the count
    // at 1, and the hourglass stays until the second.
    if (--FLongOperationCount == 0)
        UpdateCursor();
}

TCursor TNUXCompoundControlSubClass::GetCursor(const TPoint& P)
{
    // The order sets the priority: a long operation beats a drag, and a running drag beats the
    // disabled or locked state.
    if (FLongOperationCount > 0)
        return crHourGlass;
    TNUXCompoundControlSubClassDragAndDropController* dragAndDrop = FController->DragAndDropController();
    if (dragAndDrop->IsActive())
        return dragAndDrop->Cursor();
    // Under a lock the layout may be stale, so no hit test is made.
    if (!FEnabledContent || IsUpdateLocked())
        return crDefault;
    FController->UpdateHitTest(P);
    // The handler runs between the hit test and the reading of its cursor, so it can still change
    // the result.
    DoGetCursor(FController->HitTest());
    return FController->HitTest()->Cursor();
}

void TNUXCompoundControlSubClass::UpdateCursor()
{
    FContainer->UpdateCursor();
}

void TNUXCompoundControlSubClass::SetFocus()
{
    if (FContainer->CanFocus()) {
        try {
            FContainer->SetFocus();
        } catch (...) {
            // A host that cannot take focus right now is left as it is.
        }
    }
}

TPoint TNUXCompoundControlSubClass::ClientToScreen(const TPoint& P)
{
    return FContainer->ClientToScreen(P);
}

TRect TNUXCompoundControlSubClass::ClientToScreen(const TRect& R)
{
    const TPoint topLeft = FContainer->ClientToScreen({R.Left, R.Top});
    const TPoint bottomRight = FContainer->ClientToScreen({R.Right, R.Bottom});
    return {topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y};
}

TPoint TNUXCompoundControlSubClass::ScreenToClient(const TPoint& P)
{
    return FContainer->ScreenToClient(P);
}

// --- Localization and events ----------------------------------------------------------------------

UnicodeString TNUXCompoundControlSubClass::LangSection()
{
    // Looked up on first use and then cached, unless Localize(ASection) has set a section before;
    // an empty section is looked up again on the next call.
    if (FLangSection.empty())
        FLangSection = GetComponentLanguageSection(this);
    return FLangSection;
}

void TNUXCompoundControlSubClass::Localize()
{
    const UnicodeString section = LangSection();
    const size_t dot = section.rfind(u'.');
    // Keeps the part up to and including the last dot: for "Demo.Grid" the dot is at 4, and
    // substr(0, 5) gives "Demo.". A section without a dot gives an empty prefix.
    ApplyLocalizationToComponent(dot == UnicodeString::npos ? UnicodeString() : section.substr(0, dot + 1), this);
}

void TNUXCompoundControlSubClass::Localize(const UnicodeString& ASection)
{
    // Only stores the section; nothing is translated until the overload without arguments runs.
    FLangSection = ASection;
}

bool TNUXCompoundControlSubClass::DoDropSourceStart(TNUXDropSourceActions& AAllowAction, TNUXIniFile* AConfig)
{
    // Without a handler the result is false and AAllowAction stays as the caller passed it.
    bool handled = false;
    if (FOnDropSourceStart)
        FOnDropSourceStart(this, handled, AAllowAction);
    return handled;
}

void TNUXCompoundControlSubClass::DoDropSourceFinish(bool ACanceled, TShiftState AShiftState)
{
    if (FOnDropSourceFinish)
        FOnDropSourceFinish(this, ACanceled, AShiftState);
}

void TNUXCompoundControlSubClass::DoDropSourceGetData(TNUXDropSource* ASource, TNUXIniFile* AConfig)
{
    if (FOnDropSourceData)
        FOnDropSourceData(this, ASource);
}

void TNUXCompoundControlSubClass::DoGetCursor(TNUXHitTestInfo* AHitTest)
{
    if (FOnGetCursor)
        FOnGetCursor(this, AHitTest);
}
