/*
 * Keeps the list of options pages and manages the life of their windows. The list passes each
 * notification to its entries, an entry passes it to its frame, and the adapter here turns it into
 * loading or saving on a page form that it creates and frees. Changes travel the other way as core
 * messages, which the dialog listens to. The list registers itself as a core service, so
 * extensions that offer the frame interface become pages too. Page windows exist only between
 * InitializeFrames and FinalizeFrames, while the entries stay.
 */
#include "SkinEditor/Options/ORVOOptionsDialogClasses.h"

#include "NUX/Base/NUX.Hashes.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Graphics/NUX.Graphics.h"
#include "platform/vcl/Forms.h"
#include "platform/win/MessageCore.h"

IMPLEMENT_CLASS(TORVOOptionsDialogCustomFrameWindow)
IMPLEMENT_CLASS(TORVOCustomOptionsDialogFrame,
                [](TClassBuilder<TORVOCustomOptionsDialogFrame>& c) { c.Implements<IORVOOptionsDialogFrame>(); })
IMPLEMENT_CLASS(TORVOOptionsDialogFrame, [](TClassBuilder<TORVOOptionsDialogFrame>& c) {
    c.Implements<IORVOOptionsDialogFrame>();
    c.Implements<IORVOBuiltInOptionsDialogFrame>();
})
IMPLEMENT_CLASS(TORVOOptionsDialogFrameInfo)
IMPLEMENT_CLASS(TORVOCustomOptionsDialogFrames, [](TClassBuilder<TORVOCustomOptionsDialogFrames>& c) {
    c.Implements<IORVOServiceOptionsDialog>();
    c.Implements<IORVOServiceAttrExtendable>();
})

// --- Page window -------------------------------------------------------------------

TORVOOptionsDialogCustomFrameWindow::TORVOOptionsDialogCustomFrameWindow(TComponent* AOwner)
    : TNUXLocalizableForm(AOwner, 0)
{
}

// The ID depends on the class name alone, so renaming a page class changes its ID.
Integer TORVOOptionsDialogCustomFrameWindow::ClassFrameID(TClass AClass)
{
    const UnicodeString name = AClass->ClassName();
    return Integer(ElfHash(name.c_str(), Integer(name.size()), true));
}

void TORVOOptionsDialogCustomFrameWindow::DoModified(bool AFlag)
{
    // Silent while LoadConfig runs, since filling the controls is not a change by the user.
    if (FLockModified == 0)
        CoreSendMessage(ORVO_EVENT_OPTIONS_FRAME_MODIFIED, AFlag ? 1 : 0, nullptr);
}

void TORVOOptionsDialogCustomFrameWindow::LoadConfig()
{
    ++FLockModified;
    try {
        FConfigLoaded = true;
        ConfigLoad();
    } catch (...) {
        --FLockModified;
        throw;
    }
    --FLockModified;
}

void TORVOOptionsDialogCustomFrameWindow::SetParent(TWinControl* AParent)
{
    TNUXLocalizableForm::SetParent(AParent);
    // Cleared first, so a page that is moved or taken off its parent does not keep the former
    // dialog. It stays null when the new parent's form does not offer the interface.
    FDialog = nullptr;
    if (AParent)
        if (TCustomForm* form = GetParentForm(AParent))
            Supports(static_cast<IUnknown*>(form), FDialog);
}

void TORVOOptionsDialogCustomFrameWindow::CMShowingChanged(TMessage& Message)
{
    if (Showing()) {
        BeforeShow();
        // A page marked ofaLoadOnDemand reads its settings here, the first time it is shown;
        // FConfigLoaded keeps later showings from loading again and overwriting edits. Other pages
        // are loaded by ORVO_OFN_LOAD.
        if (!FConfigLoaded && FFrameClass.Attributes &&
            FFrameClass.Attributes(FFrameClass.Class).Contains(ofaLoadOnDemand))
            LoadConfig();
    }
    TNUXLocalizableForm::CMShowingChanged(Message);
}

void TORVOOptionsDialogCustomFrameWindow::WMEraseBkgnd(TMessage& Message)
{
    // The page shows the container's background, so it looks transparent.
    DrawParentBackground(this, HDC(Message.WParam), ClientRect(), false);
    // Tells Windows that the background is already erased.
    Message.Result = 1;
}

void TORVOOptionsDialogCustomFrameWindow::PaintWindow(HDC DC)
{
    DrawParentBackground(this, DC, ClientRect(), false);
    TNUXLocalizableForm::PaintWindow(DC);
}

// --- Frame adapter -------------------------------------------------------------------

TORVOCustomOptionsDialogFrame::TORVOCustomOptionsDialogFrame(const TORVOOptionsFrameClass& AFormClass)
    : FFormClass(AFormClass)
{
}

TORVOCustomOptionsDialogFrame::~TORVOCustomOptionsDialogFrame() { DestroyFrame(); }

// The name is the page form's caption, so it is available only while the window exists; before
// CreateFrame and after DestroyFrame the result is E_FAIL. Detach hands the string's reference to
// the caller.
HRESULT TORVOCustomOptionsDialogFrame::GetName(IORVOString** AName)
{
    if (!AName)
        return E_POINTER;
    *AName = nullptr;
    if (!FFormInstance)
        return E_FAIL;
    *AName = ORVOString(FFormInstance->Caption()).Detach();
    return S_OK;
}

HWND TORVOCustomOptionsDialogFrame::CreateFrame(HWND AParentWnd)
{
    // A second call replaces the earlier window instead of leaving two.
    DestroyFrame();
    TObject* object = CreateObject(FFormClass.Class, nullptr);
    FFormInstance = dynamic_cast<TORVOOptionsDialogCustomFrameWindow*>(object);
    if (!FFormInstance) {
        Free(object);
        throw EInvalidOperation(FFormClass.Class->ClassName() + u" is not an options page");
    }
    // Must come before the page gets a parent, because showing it reads the attributes from the
    // frame class.
    FFormInstance->SetFrameClass(FFormClass);
    FFormInstance->SetBorderStyle(bsNone);
    FFormInstance->SetDoubleBuffered(true);
    // A handle that belongs to a control goes through SetParent, which also looks up the page's
    // dialog. Any other handle serves as a plain window parent.
    if (TWinControl* parent = FindControl(AParentWnd))
        FFormInstance->SetParent(parent);
    else
        FFormInstance->SetParentWindow(AParentWnd);
    return FFormInstance->Handle();
}

void TORVOCustomOptionsDialogFrame::DestroyFrame() { FreeAndNil(FFormInstance); }

void TORVOCustomOptionsDialogFrame::Notification(Integer AID)
{
    if (!FFormInstance)
        return;
    switch (AID) {
    case ORVO_OFN_LOAD:
        // Pages loaded on demand skip this, also when the dialog reloads after saving; they load
        // when first shown.
        if (!FFormClass.Attributes(FFormClass.Class).Contains(ofaLoadOnDemand))
            FFormInstance->LoadConfig();
        break;
    case ORVO_OFN_SAVE:
        // An on-demand page that was never shown holds no loaded values, so saving it would write
        // defaults over the real settings.
        if (FFormInstance->ConfigLoaded())
            FFormInstance->ConfigSave();
        break;
    default:
        break;
    }
}

TORVOOptionsDialogFrame::TORVOOptionsDialogFrame(const TORVOOptionsFrameClass& AFormClass, bool AChild)
    : TORVOCustomOptionsDialogFrame(AFormClass), FChild(AChild)
{
}

// --- Frame info -------------------------------------------------------------------------

void TORVOOptionsDialogFrameInfo::CreateHandle(HWND AParentWnd)
{
    if (FHandle)
        return;
    FHandle = FDialog->CreateFrame(AParentWnd);
    // A new page is told the language and then to load, the same notifications an open page gets
    // later.
    Notification(ORVO_OFN_LANGUAGE);
    Notification(ORVO_OFN_LOAD);
}

void TORVOOptionsDialogFrameInfo::FreeHandle()
{
    if (!FHandle)
        return;
    FDialog->DestroyFrame();
    FHandle = 0;
}

void TORVOOptionsDialogFrameInfo::Notification(Integer AID)
{
    if (Initialized())
        FDialog->Notification(AID);
}

// --- Frame list ------------------------------------------------------------------------------

TORVOCustomOptionsDialogFrames::TORVOCustomOptionsDialogFrames()
    : FFrames(New<TNUXObjectList<TORVOOptionsDialogFrameInfo>>(true))
{
}

void TORVOCustomOptionsDialogFrames::AfterConstruction()
{
    TNUXUnknownObject::AfterConstruction();
    if (TORVOCore* core = CoreInstance())
        FRegistered = Succeeded(core->RegisterService(static_cast<IORVOServiceOptionsDialog*>(this)));
}

// Unregisters before the windows are freed, so the service is withdrawn while the list is still
// whole. The entries themselves go with the list in the destructor.
void TORVOCustomOptionsDialogFrames::BeforeDestruction()
{
    if (FRegistered)
        if (TORVOCore* core = CoreInstance())
            core->UnregisterService(static_cast<IORVOServiceOptionsDialog*>(this));
    FRegistered = false;
    FinalizeFrames();
    TNUXUnknownObject::BeforeDestruction();
}

TORVOCustomOptionsDialogFrames::~TORVOCustomOptionsDialogFrames() { Free(FFrames); }

void TORVOCustomOptionsDialogFrames::AddFrame(IORVOOptionsDialogFrame* AFrame)
{
    if (!AFrame)
        return;
    FFrames->Add(New<TORVOOptionsDialogFrameInfo>(AFrame));
    // An open dialog answers this message by reloading its page tree.
    CoreSendMessage(ORVO_EVENT_OPTIONS_FRAMES_CHANGED, 0, nullptr);
}

void TORVOCustomOptionsDialogFrames::AddFrame(const TORVOOptionsFrameClass& AFormClass, bool AChild)
{
    TComPtr<IORVOOptionsDialogFrame> frame(New<TORVOOptionsDialogFrame>(AFormClass, AChild));
    AddFrame(frame.Get());
}

// Frees the window before the entry that tracks it is deleted. Only the first match is removed,
// and a frame that is not in the list causes no message.
void TORVOCustomOptionsDialogFrames::RemoveFrame(IORVOOptionsDialogFrame* AFrame)
{
    for (Integer i = 0; i < FFrames->Count(); ++i) {
        TORVOOptionsDialogFrameInfo* info = FFrames->Items(i);
        if (info->Dialog() == AFrame) {
            info->FreeHandle();
            FFrames->Delete(i);
            CoreSendMessage(ORVO_EVENT_OPTIONS_FRAMES_CHANGED, 0, nullptr);
            return;
        }
    }
}

// An exception from one page ends the loop, so the pages after it are not notified. The dialog's
// SaveChanges walks the list itself in order to know which page failed.
void TORVOCustomOptionsDialogFrames::SendNotify(Integer AID)
{
    for (Integer i = 0; i < FFrames->Count(); ++i)
        FFrames->Items(i)->Notification(AID);
}

void TORVOCustomOptionsDialogFrames::InitializeFrames(HWND AContainerWindowHandle)
{
    FInitialized = true;
    for (Integer i = 0; i < FFrames->Count(); ++i)
        FFrames->Items(i)->CreateHandle(AContainerWindowHandle);
}

void TORVOCustomOptionsDialogFrames::FinalizeFrames()
{
    FInitialized = false;
    for (Integer i = 0; i < FFrames->Count(); ++i)
        FFrames->Items(i)->FreeHandle();
}

void TORVOCustomOptionsDialogFrames::SetTargetDPI(Integer ADPI)
{
    // Without page windows there is nothing to tell. Multiplying by 65537 puts the DPI into both
    // halves of the parameter, as WM_DPICHANGED expects: 96 becomes 6291552, which is 0x00600060.
    if (!FInitialized)
        return;
    for (Integer i = 0; i < FFrames->Count(); ++i)
        if (HWND handle = FFrames->Items(i)->Handle())
            SendMessage(handle, WM_DPICHANGED, WPARAM(Cardinal(ADPI) * 65537u), 0);
}

HRESULT TORVOCustomOptionsDialogFrames::FrameModified(IORVOOptionsDialogFrame*)
{
    if (!IsMainThread())
        return E_ACCESSDENIED;
    // The 0 makes the dialog enable Apply without showing the modified image. The frame is not
    // passed on, as the change counts for the dialog as a whole.
    CoreSendMessage(ORVO_EVENT_OPTIONS_FRAME_MODIFIED, 0, nullptr);
    return S_OK;
}

// The plain list knows no dialog; TORVOOptionsDialogFrames overrides this with one that does.
HRESULT TORVOCustomOptionsDialogFrames::FrameShow(IORVOOptionsDialogFrame*, bool)
{
    if (!IsMainThread())
        return E_ACCESSDENIED;
    return E_NOTIMPL;
}

HRESULT TORVOCustomOptionsDialogFrames::RegisterExtension(IUnknown* AExtension)
{
    TComPtr<IORVOOptionsDialogFrame> frame;
    // An extension that is null or offers no page is passed over, and the result is still S_OK.
    if (AExtension && Supports(AExtension, frame))
        AddFrame(frame.Get());
    return S_OK;
}

HRESULT TORVOCustomOptionsDialogFrames::UnregisterExtension(IUnknown* AExtension)
{
    TComPtr<IORVOOptionsDialogFrame> frame;
    // RemoveFrame compares pointers, so the page interface is obtained here in the same way as on
    // registration.
    if (AExtension && Supports(AExtension, frame))
        RemoveFrame(frame.Get());
    return S_OK;
}
