/*
 * Joins components to the system's drag and drop through one shared hook per window control.
 * Setting Target registers the component with the control's hook, creating the hook for the first
 * one. During a drag the hook finds the component under the mouse, sends it enter, over, drop and
 * leave calls, and answers its questions about the dragged data. Settings go the other way: the
 * active component's Config is written into the data object and cleared on leave. Counted
 * references keep the hook alive, while its list of components holds plain pointers, so a
 * component must unregister before it goes.
 */
#include "NUX/UI/NUX.UI.DragDrop.Target.h"

#include "NUX/Base/NUX.Utils.Clipboard.h"
#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/UI/NUX.UI.DragDrop.Source.h"
#include "NUX/UI/NUX.UI.HintWindow.h"
#include "NUX/UI/NUX.Utils.Desktop.h"
#include "platform/vcl/Forms.h"

IMPLEMENT_CLASS(TNUXDropTarget, [](TClassBuilder<TNUXDropTarget>& c) {
    // The default given here has to match the field's initial value, because streaming leaves out
    // a property that stands at its default.
    c.Property(u"AllowReturnURLAsFiles", &TNUXDropTarget::AllowReturnURLAsFiles,
               &TNUXDropTarget::SetAllowReturnURLAsFiles)
        .Default(true);
    c.Property(u"Target", &TNUXDropTarget::Target, &TNUXDropTarget::SetTarget);
    c.Property(u"OnDrop", &TNUXDropTarget::FOnDrop);
    c.Property(u"OnEnter", &TNUXDropTarget::FOnEnter);
    c.Property(u"OnLeave", &TNUXDropTarget::FOnLeave);
    c.Property(u"OnOver", &TNUXDropTarget::FOnOver);
    c.Property(u"OnScroll", &TNUXDropTarget::FOnScroll);
    c.Implements<INUXDropTarget>();
})
IMPLEMENT_CLASS(TNUXDropTargetHook, [](TClassBuilder<TNUXDropTargetHook>& c) {
    c.Implements<IDropTarget>();
    c.Implements<INUXDropTargetHook>();
})

// --- TNUXDropTarget ----------------------------------------------------------------

TNUXDropTarget::TNUXDropTarget(TComponent* AOwner) : TComponent(AOwner), FConfig(New<TNUXIniFile>())
{
    FConfig->OnChanged = TNotifyEvent(this, &TNUXDropTarget::ConfigChanged);
}

TNUXDropTarget::~TNUXDropTarget() { Free(FConfig); }

void TNUXDropTarget::BeforeDestruction()
{
    // Detaching may call the virtual DoLeave and run OnLeave, so it happens here, while the object
    // is still whole, and not in the destructor.
    SetTarget(nullptr);
    inherited::BeforeDestruction();
}

void TNUXDropTarget::SetTarget(TWinControl* AValue)
{
    // The first callback undoes the old binding and the second makes the new one. The second reads
    // FTarget, so FTarget must hold the new control by then.
    SetDropTargetControl(
        this, FTarget, AValue,
        [this] {
            // Moving the reference out empties FHook first, so a DoLeave raised by Unregister
            // sends nothing to the data object. The local reference keeps the hook alive until the
            // call returns.
            TComPtr<INUXDropTargetHook> hook = std::move(FHook);
            TNUXDropTargetHookManager::Unregister(hook.Get(), this);
        },
        [this] { FHook = TNUXDropTargetHookManager::Register(FTarget, this); });
}

void TNUXDropTarget::Notification(TComponent* AComponent, TOperation AOperation)
{
    inherited::Notification(AComponent, AOperation);
    // The control may be freed before this component, and FTarget would then point at freed
    // memory.
    if (AOperation == opRemove && AComponent == FTarget)
        SetTarget(nullptr);
}

bool TNUXDropTarget::GetData(Word AFormat, STGMEDIUM& AMedium) { return FHook && FHook->GetData(AFormat, AMedium); }

bool TNUXDropTarget::GetDataAsString(Word AFormat, UnicodeString& AString)
{
    return FHook && FHook->GetDataAsString(AFormat, AString);
}

bool TNUXDropTarget::HasData(Word AFormat) { return FHook && FHook->HasData(AFormat); }

bool TNUXDropTarget::GetText(UnicodeString& AString)
{
    return GetDataAsString(CF_UNICODETEXT, AString) || GetDataAsString(CF_TEXT, AString);
}

bool TNUXDropTarget::HasText() { return HasData(CF_UNICODETEXT) || HasData(CF_TEXT); }

bool TNUXDropTarget::GetFiles(TNUXStringList*& AFiles)
{
    AFiles = nullptr;
    // File URIs are asked for first and win when a source offers both formats. The first format on
    // offer decides: if reading it fails, the other one is not tried.
    for (Word format : {Word(CF_FILEURIS), Word(CF_HDROP)}) {
        if (!format || !HasData(format))
            continue;
        STGMEDIUM medium;
        if (!GetData(format, medium))
            return false;
        auto* files = New<TNUXStringList>();
        const bool found = GetFilesFromHDROP(medium.hGlobal, files);
        ReleaseStgMedium(&medium);
        if (!found) {
            Free(files);
            return false;
        }
        AFiles = files;
        return true;
    }
    UnicodeString text;
    if (!FAllowReturnURLAsFiles || !GetText(text) || !WideIsURL(text))
        return false;
    AFiles = New<TNUXStringList>(text, true);
    // Runs from the end because Delete moves the later lines up. Of the three lines URL, note,
    // URL, index 1 goes and two stay.
    for (Integer i = AFiles->Count() - 1; i >= 0; --i)
        if (!WideIsURL(AFiles->Strings(i)))
            AFiles->Delete(i);
    return true;
}

bool TNUXDropTarget::HasFiles()
{
    // Asks for formats without reading data. With URLs allowed, text alone gives true here, though
    // GetFiles still refuses text that is no URL.
    return HasData(CF_HDROP) || (CF_FILEURIS && HasData(CF_FILEURIS)) || (FAllowReturnURLAsFiles && HasText());
}

bool TNUXDropTarget::GetConfig(TNUXIniFile*& AConfig)
{
    AConfig = nullptr;
    STGMEDIUM medium;
    // GetData comes last, so the medium is filled, and has to be released, only past this test.
    if (!CF_CONFIG || !HasData(CF_CONFIG) || !GetData(CF_CONFIG, medium))
        return false;
    auto* config = New<TNUXIniFile>();
    try {
        LoadConfigFromHGlobal(medium.hGlobal, config);
    } catch (...) {
        // A failed load gives back both the half-filled object and the medium; AConfig stays nil.
        Free(config);
        ReleaseStgMedium(&medium);
        throw;
    }
    ReleaseStgMedium(&medium);
    AConfig = config;
    return true;
}

TRect TNUXDropTarget::GetTargetClientRect() { return FTarget ? FTarget->ClientRect() : TRect(); }

TPoint TNUXDropTarget::ScreenToClient(const TPoint& P) { return FTarget ? FTarget->ScreenToClient(P) : P; }

// Both helpers are virtual, so a derived class can narrow the active area. Without a Target the
// rectangle is empty and no point lies inside it.
bool TNUXDropTarget::IsInTarget(const TPoint& P) { return PtInRect(GetTargetClientRect(), ScreenToClient(P)); }

void TNUXDropTarget::DoEnter()
{
    // Set before OnEnter, so that changes the handler makes to Config already pass through
    // ConfigChanged. The call at the end sends the settings even when nothing changed.
    FTargetIsActive = true;
    if (FOnEnter)
        FOnEnter(this);
    if (FHook)
        FHook->SendConfig(FConfig);
}

void TNUXDropTarget::DoLeave()
{
    // Cleared first, so edits made to Config in OnLeave no longer reach the data object.
    FTargetIsActive = false;
    if (FHook)
        FHook->SendConfig(nullptr);
    if (FOnLeave)
        FOnLeave(this);
}

void TNUXDropTarget::DoOver(TShiftState Shift, const TPoint& P, TNUXDropAction& Action, bool& Allow,
                            UnicodeString& Hint)
{
    const TPoint client = ScreenToClient(P);
    // Scrolling comes before OnOver, so the handler judges the point after the scroll step.
    if (const Integer speed = GetVScrollSpeed(client, GetTargetClientRect()))
        DoScroll(speed, client);
    if (FOnOver)
        FOnOver(this, Shift, client, Hint, Allow, Action);
}

void TNUXDropTarget::DoDrop(TShiftState Shift, const TPoint& P, TNUXDropAction Action)
{
    if (FOnDrop)
        FOnDrop(this, Shift, ScreenToClient(P), Action);
}

void TNUXDropTarget::DoScroll(Integer ASpeed, const TPoint& P)
{
    AutoScrollDropTarget(FOnScroll, this, FTarget, P, ASpeed);
}

void TNUXDropTarget::ConfigChanged(TObject*)
{
    if (FTargetIsActive && FHook)
        FHook->SendConfig(FConfig);
}

// --- TNUXDropTargetHookManager -----------------------------------------------------

TComPtr<INUXDropTargetHook> TNUXDropTargetHookManager::Register(TWinControl* AControl, INUXDropTarget* AHandler)
{
    // The hook's constructor enters it in TControlHooks, where Find meets it when the next
    // component binds to the same control.
    TComPtr<TNUXDropTargetHook> hook = Find(AControl);
    if (!hook)
        hook = New<TNUXDropTargetHook>(AControl);
    hook->FTargets.Add(AHandler);
    return TComPtr<INUXDropTargetHook>(hook.Get());
}

void TNUXDropTargetHookManager::Unregister(INUXDropTargetHook* AHook, INUXDropTarget* AHandler)
{
    if (!AHook)
        return;
    // Ending the active target runs DoLeave and with it event handlers; this reference keeps the
    // hook alive meanwhile.
    TComPtr<INUXDropTargetHook> keep(AHook);
    auto* hook = dynamic_cast<TNUXDropTargetHook*>(AHook);
    if (!hook)
        return;
    // Off the list before DoLeave runs, so FindTarget cannot choose this handler again.
    hook->FTargets.Remove(AHandler);
    if (hook->FActiveTarget == AHandler)
        hook->SetActiveTarget(nullptr);
}

// --- TNUXDropTargetHook ------------------------------------------------------------

TNUXDropTargetHook::TNUXDropTargetHook(TWinControl* AControl) : FControl(AControl)
{
    FControlWndProc = FControl->WindowProc();
    FControl->SetWindowProc([this](TMessage& AMessage) { WndProc(AMessage); });
    TControlHooks<TNUXDropTargetHook>::Add(FControl, this);
    // A control that has no window yet is registered by WndProc on WM_CREATE.
    if (FControl->HandleAllocated())
        RegisterWindow();
}

TNUXDropTargetHook::~TNUXDropTargetHook()
{
    if (FControl->HandleAllocated())
        RevokeDragDrop(FControl->WindowHandle());
    TControlHooks<TNUXDropTargetHook>::Remove(FControl);
    // The installed procedure captures this object, so the saved one must be back before the hook
    // is gone.
    FControl->SetWindowProc(FControlWndProc);
    ShowDropHint({});
}

void TNUXDropTargetHook::RegisterWindow() { RegisterDragDrop(FControl->WindowHandle(), this); }

void TNUXDropTargetHook::WndProc(TMessage& AMessage)
{
    // Revoking on WM_DESTROY may drop the last reference while this runs.
    TComPtr<IDropTarget> keep(this);
    // The control handles the message first. A re-created window is a new one to the system and
    // needs its own registration.
    FControlWndProc(AMessage);
    if (AMessage.Msg == WM_CREATE)
        RegisterWindow();
    else if (AMessage.Msg == WM_DESTROY)
        RevokeDragDrop(FControl->WindowHandle());
}

INUXDropTarget* TNUXDropTargetHook::FindTarget(const TPoint& P)
{
    // Backwards, so where areas overlap the component registered last wins.
    for (Integer i = FTargets.Count() - 1; i >= 0; --i)
        if (FTargets[i]->IsInTarget(P))
            return FTargets[i];
    return nullptr;
}

void TNUXDropTargetHook::SetActiveTarget(INUXDropTarget* AValue)
{
    if (AValue == FActiveTarget)
        return;
    // Cleared before the call, so a nested SetActiveTarget(nullptr) from a leave handler returns
    // at once and no second leave is sent.
    if (INUXDropTarget* old = std::exchange(FActiveTarget, nullptr))
        old->DoLeave();
    FActiveTarget = AValue;
    if (FActiveTarget)
        FActiveTarget->DoEnter();
}

bool TNUXDropTargetHook::OverTarget(TShiftState AShift, const TPoint& P, TNUXDropAction& AAction, bool& AAllow,
                                    UnicodeString& AHint)
{
    // Looked up again on each call: moving between two components of one control gives leave,
    // enter and over, in that order.
    SetActiveTarget(FindTarget(P));
    if (FActiveTarget)
        FActiveTarget->DoOver(AShift, P, AAction, AAllow, AHint);
    return FActiveTarget != nullptr;
}

bool TNUXDropTargetHook::DropOnTarget(TShiftState AShift, const TPoint& P, TNUXDropAction AAction)
{
    // Goes to the component chosen by the last OverTarget call; the drop point is not looked up
    // again.
    if (!FActiveTarget)
        return false;
    FIsDropping = true;
    try {
        FActiveTarget->DoDrop(AShift, P, AAction);
    } catch (...) {
        FIsDropping = false;
        throw;
    }
    FIsDropping = false;
    return true;
}

bool TNUXDropTargetHook::GetData(Word AFormat, STGMEDIUM& AMedium)
{
    if (!DataObject())
        return false;
    FORMATETC format = MakeFormatEtc(AFormat);
    AMedium = STGMEDIUM();
    return DataObject()->GetData(&format, &AMedium) == S_OK;
}

bool TNUXDropTargetHook::HasData(Word AFormat)
{
    if (!DataObject())
        return false;
    FORMATETC format = MakeFormatEtc(AFormat);
    return DataObject()->QueryGetData(&format) == S_OK;
}

bool TNUXDropTargetHook::GetDataAsString(Word AFormat, UnicodeString& AString)
{
    STGMEDIUM medium;
    if (!GetData(AFormat, medium))
        return false;
    // The requested format decides how the block is read; formats other than these two are taken
    // as non-Unicode text.
    if (AFormat == CF_UNICODETEXT)
        AString = GetTextFromHGlobal(medium.hGlobal, true);
    else if (AFormat == CF_HDROP)
        AString = GetFilesAsText(medium.hGlobal);
    else
        AString = GetTextFromHGlobal(medium.hGlobal, false);
    ReleaseStgMedium(&medium);
    return true;
}

void TNUXDropTargetHook::SendConfig(TNUXIniFile* AConfig)
{
    if (!DataObject() || !CF_CONFIG)
        return;
    FORMATETC format = MakeFormatEtc(CF_CONFIG);
    // SetData gets true as its last argument, so a data object that accepts the block also takes
    // over freeing it.
    STGMEDIUM medium;
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = SaveConfigToHGlobal(AConfig);
    // Data objects of other programs take no data; the block stays ours then.
    if (Failed(DataObject()->SetData(&format, &medium, true)))
        ReleaseStgMedium(&medium);
}

void TNUXDropTargetHook::ShowDropHint(const UnicodeString& AText)
{
    if (AText.empty()) {
        FreeAndNil(FHintWindow);
        return;
    }
    if (!FHintWindow)
        FHintWindow = New<TNUXHintWindow>(nullptr);
    // Beside the cursor, so the hint never covers the drop point.
    const TPoint cursor = MouseCursorPos();
    const TSize size = GetCursorSize();
    FHintWindow->ShowFloatHint(AText, TPoint{cursor.X + size.cx, cursor.Y + size.cy});
}
