/*
 * Serves interface callers with file, folder, input, message and progress dialogs and answers in
 * HRESULTs. The file, folder, input and message calls are modal and refuse any thread but the main
 * one with E_ACCESSDENIED, while a dismissed file, folder or input dialog answers E_FAIL. The
 * progress dialog instead accepts calls from other threads: it parks its data in fields under a
 * lock and runs each step on the main thread. Its order of calls is Started, any number of
 * Progress, then Finished, after which Started may open a new one.
 */
#include "Core/ORVO.Core.Services.GUI.Dialogs.h"

#include "NUX/Base/NUX.Classes.StringList.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Controls/NUX.UI.Dialogs.File.h"
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Controls/NUX.UI.ShellBrowseDialog.h"
#include "NUX/Controls/NUX.UI.ShellTreeView.h"
#include "platform/vcl/Forms.h"

IMPLEMENT_CLASS(TORVOUIFileDialogs, [](TClassBuilder<TORVOUIFileDialogs>& c) {
    c.Implements<IORVOUIBrowseFolderDialog, IORVOUIFileDialogs>();
})
IMPLEMENT_CLASS(TORVOUIInputDialog, [](TClassBuilder<TORVOUIInputDialog>& c) { c.Implements<IORVOUIInputDialog>(); })
IMPLEMENT_CLASS(TORVOUIMessageBox, [](TClassBuilder<TORVOUIMessageBox>& c) { c.Implements<IORVOUIMessageDialog>(); })
IMPLEMENT_CLASS(TORVOUIProgressDialog,
                [](TClassBuilder<TORVOUIProgressDialog>& c) { c.Implements<IORVOUIProgressDialog>(); })

namespace {

// The given owner, else the main form's window.
HWND DialogOwner(HWND AOwnerWnd)
{
    if (AOwnerWnd)
        return AOwnerWnd;
    // Without an application object or a main form the dialog gets window 0, that is, no owner.
    TForm* main = Application ? Application->MainForm() : nullptr;
    return main ? main->Handle() : HWND(0);
}

// The text of a string object; empty for nil or anything else.
UnicodeString ObjectText(IUnknown* AObject)
{
    UnicodeString text;
    return ExtractString(AObject, text) ? text : UnicodeString();
}

// Hands the reference over to the caller, who must release it. The old content of AOut is
// overwritten without a release, so a caller with an in-out string has to release that first.
template <class I>
void SetOut(I** AOut, TComPtr<I> AValue)
{
    *AOut = AValue.Detach();
}

} // namespace

// --- File dialogs and the folder browser ----------------------------------------

TORVOUIFileDialogs::~TORVOUIFileDialogs() { Free(FFileDialog); }

// One dialog object, created on first use and owned by the adapter, serves every call. All
// settings are therefore written anew each time; otherwise the multi-select option or the file
// name of an earlier call would carry over. Callers change options or the name only after this
// returns.
TNUXFileDialog* TORVOUIFileDialogs::Prepare(IORVOString* Caption, IORVOString* Filter)
{
    if (!FFileDialog)
        FFileDialog = New<TNUXFileDialog>(nullptr);
    FFileDialog->SetTitle(IORVOStringToString(Caption));
    FFileDialog->SetFilter(IORVOStringToString(Filter));
    FFileDialog->SetFilterIndex(0);
    FFileDialog->SetOptions({ofOverwritePrompt, ofHideReadOnly, ofEnableSizing});
    FFileDialog->SetSaveDialogAutoExt(true);
    FFileDialog->SetFileName({});
    return FFileDialog;
}

// FileName is cleared before the first exit, so a refused or cancelled call leaves nil and never a
// stale pointer.
HRESULT TORVOUIFileDialogs::ExecuteOpenDialog(HWND OwnerWnd, IORVOString* Caption, IORVOString* Filter,
                                              IORVOString** FileName)
{
    *FileName = nullptr;
    if (!IsMainThread())
        return E_ACCESSDENIED;
    return Guarded([&] {
        TNUXFileDialog* dialog = Prepare(Caption, Filter);
        if (!dialog->Execute(false, DialogOwner(OwnerWnd)))
            return E_FAIL;
        SetOut(FileName, ORVOString(dialog->FileName()));
        return S_OK;
    });
}

// Answers a copy of the dialog's file list, because the dialog and its own list are reused by the
// next call while the caller may still hold the result.
HRESULT TORVOUIFileDialogs::ExecuteOpenDialog2(HWND OwnerWnd, IORVOString* Caption, IORVOString* Filter,
                                               IORVOObjectList** Files)
{
    *Files = nullptr;
    if (!IsMainThread())
        return E_ACCESSDENIED;
    return Guarded([&] {
        TNUXFileDialog* dialog = Prepare(Caption, Filter);
        dialog->SetOptions(dialog->Options().Include(ofAllowMultiSelect));
        if (!dialog->Execute(false, DialogOwner(OwnerWnd)))
            return E_FAIL;
        *Files = static_cast<IORVOObjectList*>(TORVOStringListAdapter::CreateCopy(dialog->Files()));
        (*Files)->_AddRef();
        return S_OK;
    });
}

// FileName goes in as the suggested name and comes out as the chosen one; on refusal or cancel
// both it and FilterIndex stay as they were. The filter index is answered counted from zero: a
// dialog index of 3 gives 2, and 0 stays 0.
HRESULT TORVOUIFileDialogs::ExecuteSaveDialog(HWND OwnerWnd, IORVOString* Caption, IORVOString* Filter,
                                              IORVOString** FileName, Integer* FilterIndex)
{
    if (!IsMainThread())
        return E_ACCESSDENIED;
    return Guarded([&] {
        TNUXFileDialog* dialog = Prepare(Caption, Filter);
        dialog->SetFileName(IORVOStringToString(*FileName));
        if (!dialog->Execute(true, DialogOwner(OwnerWnd)))
            return E_FAIL;
        // The new string is made before the old one is released, so a failure while making it
        // leaves the caller's reference intact.
        TComPtr<IORVOString> chosen = ORVOString(dialog->FileName());
        if (*FileName)
            (*FileName)->_Release();
        SetOut(FileName, std::move(chosen));
        *FilterIndex = std::max(dialog->FilterIndex() - 1, 0);
        return S_OK;
    });
}

HRESULT TORVOUIFileDialogs::Execute(HWND OwnerWnd, Cardinal Flags, IORVOString* DefaultPath,
                                    IORVOObjectList** Selection)
{
    *Selection = nullptr;
    if (!IsMainThread())
        return E_ACCESSDENIED;
    // Lives outside the guarded block so that the Free below is reached after a cancel or failure
    // as well as after success.
    TNUXShellTreePaths* paths = New<TNUXShellTreePaths>();
    HRESULT result = Guarded([&] {
        TNUXShellSelectOptions options;
        // Flags is a bit set: 1 allows a custom path, 2 several paths, and 3 turns on both.
        if (Flags & 1)
            options.Include(ssoCustomPath);
        if (Flags & 2)
            options.Include(ssoMultiPath);
        // The browse call needs this variable, but its answer isn't passed on to the caller.
        bool recursive = false;
        if (!ShellBrowseFolders(IORVOStringToString(DefaultPath), paths, recursive, DialogOwner(OwnerWnd), options))
            return E_FAIL;
        *Selection = static_cast<IORVOObjectList*>(New<TORVOStringListAdapter>(paths->CreatePathList()));
        (*Selection)->_AddRef();
        return S_OK;
    });
    Free(paths);
    return result;
}

// --- Input dialog -----------------------------------------------------------------

HRESULT TORVOUIInputDialog::Execute(HWND OwnerWnd, IORVOString* Caption, IUnknown* EventsHandler, IORVOString* Text,
                                    Variant* Value)
{
    // A single value is treated as a list of one, so both entry points share the checks and
    // validation of Execute2.
    TComPtr<IORVOObjectList> texts(static_cast<IORVOObjectList*>(New<TORVOObjectListAdapter>()));
    texts->Add(Text);
    return Execute2(OwnerWnd, Caption, EventsHandler, texts.Get(), Value, 1);
}

HRESULT TORVOUIInputDialog::Execute2(HWND OwnerWnd, IORVOString* Caption, IUnknown* EventsHandler,
                                     IORVOObjectList* TextForValues, Variant* Values, Integer ValueCount)
{
    // The count must match the prompts exactly, since it also sets how many Variants are read from
    // and written to Values.
    if (!TextForValues || !Values || ValueCount <= 0 || ValueCount != TextForValues->GetCount())
        return E_INVALIDARG;
    if (!IsMainThread())
        return E_ACCESSDENIED;
    // Nested dialogs keep the outer handler for when they end.
    TComPtr<IUnknown> outer = std::exchange(FHandler, TComPtr<IUnknown>(EventsHandler));
    HRESULT result = Guarded([&] {
        std::vector<UnicodeString> prompts(ValueCount);
        // A prompt that is nil or no string object leaves an empty text at its index, which keeps
        // prompts and values aligned.
        for (Integer i = 0; i < ValueCount; ++i) {
            TComPtr<IORVOString> prompt;
            if (Succeeded(TextForValues->GetObject(i, IORVOString::IID, reinterpret_cast<void**>(&prompt))) &&
                prompt)
                prompts[i] = IORVOStringToString(prompt.Get());
        }
        // The dialog edits a copy that is written back only on success, so a cancel leaves the
        // caller's Values untouched.
        std::vector<Variant> values(Values, Values + ValueCount);
        TComponent* owner = OwnerWnd ? FindControl(OwnerWnd) : nullptr;
        if (!TNUXInputQueryDialog::Execute(IORVOStringToString(Caption), prompts, values, owner,
                                           [this](TObject* Sender, Integer AIndex, const UnicodeString& AText,
                                                  bool& AValid) { Validate(Sender, AIndex, AText, AValid); }))
            return E_FAIL;
        std::copy(values.begin(), values.end(), Values);
        return S_OK;
    });
    FHandler = std::move(outer);
    return result;
}

// Called by the running dialog with the index of the value being checked. A failure code from
// OnValidate rejects the text; without a handler that answers the event interface, AValid keeps
// what the dialog passed in.
void TORVOUIInputDialog::Validate(TObject*, Integer AIndex, const UnicodeString& AText, bool& AValid)
{
    TComPtr<IORVOUIInputDialogEvents> events;
    if (FHandler && Supports(FHandler.Get(), events))
        AValid = Succeeded(events->OnValidate(Variant(AText), AIndex));
}

// --- Message box -------------------------------------------------------------------

HRESULT TORVOUIMessageBox::Execute(HWND OwnerWnd, IORVOString* Caption, IORVOString* Text, Cardinal Flags)
{
    if (!IsMainThread())
        return E_ACCESSDENIED;
    if (!Text)
        return E_INVALIDARG;
    return Guarded([&] {
        UnicodeString message = IORVOStringToString(Text);
        // The message ends at its first null character: u"ab\0cd" shows as "ab".
        if (auto nul = message.find(u'\0'); nul != UnicodeString::npos)
            message.resize(nul);
        // The box's integer answer is itself the HRESULT, so callers must compare the number; an
        // answer of 6 counts as success yet isn't S_OK.
        return HRESULT(NUXMessageBox(DialogOwner(OwnerWnd), message, IORVOStringToString(Caption), Integer(Flags)));
    });
}

// --- Progress dialog -----------------------------------------------------------------

TORVOUIProgressDialog::TORVOUIProgressDialog(IUnknown* AEventsHandler)
{
    // The event interface is asked for once, here; if the handler doesn't answer it, Started
    // installs no cancel event.
    if (AEventsHandler)
        Supports(AEventsHandler, FEvents);
}

void TORVOUIProgressDialog::BeforeDestruction()
{
    // Closes a dialog still open while the object is whole, since the step uses its fields. If
    // none is open, the E_UNEXPECTED is ignored.
    Finished();
    TORVOSimpleObjectAdapter::BeforeDestruction();
}

// Runs AStep directly on the main thread, or has it run there from another. The step writes to the
// local result by reference, so the call has to wait until it is done.
HRESULT TORVOUIProgressDialog::OnMainThread(const std::function<void()>& AStep)
{
    HRESULT result = S_OK;
    auto run = [&] { result = Guarded([&] { AStep(); return S_OK; }); };
    if (IsMainThread())
        run();
    else
        TNUXMainThread::Run(TNUXThreadProc(run), true, this);
    return result;
}

HRESULT TORVOUIProgressDialog::Started()
{
    if (FDialog)
        return E_UNEXPECTED;
    return OnMainThread([this] {
        // Tested again because two threads may both pass the check above; the later step then
        // finds the dialog and creates no second one.
        if (FDialog)
            return;
        auto* dialog = New<TNUXProgressDialog>(nullptr);
        {
            // The texts are copied into the dialog here, so property changes made later show only
            // after the next Started.
            std::lock_guard lock(FLock);
            dialog->SetTextCaption(ObjectText(FTextCaption.Get()));
            dialog->SetTextProgress(ObjectText(FTextMessage.Get()));
            dialog->SetShowOnTaskBar(FShowOnTaskBar);
            FDialog = dialog;
        }
        if (FEvents)
            dialog->SetOnCancel(TNotifyEvent(this, &TORVOUIProgressDialog::Canceled));
        dialog->Show();
    });
}

HRESULT TORVOUIProgressDialog::Progress(Int64 Position, Int64 Total, IORVOString* Text)
{
    if (!FDialog)
        return E_UNEXPECTED;
    {
        // Steps read the newest stored values, not their own: if one thread stores 10 and another
        // 20 before the first step runs, both steps show 20.
        std::lock_guard lock(FLock);
        FSyncPosition = Position;
        FSyncTotal = Total;
        FSyncText = TComPtr<IORVOString>(Text);
    }
    return OnMainThread([this] {
        Int64 position, total;
        UnicodeString text;
        {
            std::lock_guard lock(FLock);
            position = FSyncPosition;
            total = FSyncTotal;
            text = IORVOStringToString(FSyncText.Get());
        }
        // Finished may have run since the check at the top; the update is then dropped and the
        // call still answers S_OK.
        if (FDialog)
            FDialog->Progress(position, total, text);
    });
}

HRESULT TORVOUIProgressDialog::Finished()
{
    if (!FDialog)
        return E_UNEXPECTED;
    return OnMainThread([this] {
        TNUXProgressDialog* dialog;
        {
            std::lock_guard lock(FLock);
            // Taking the pointer and clearing it in one go means a second Finished waiting its
            // turn finds nil and releases nothing.
            dialog = std::exchange(FDialog, nullptr);
        }
        if (dialog) {
            // The event points at this object, so it is cleared first; a late cancel must not
            // reach an adapter that is gone.
            dialog->SetOnCancel({});
            dialog->Release();
        }
    });
}

void TORVOUIProgressDialog::Canceled(TObject*)
{
    if (FEvents)
        FEvents->OnCanceled();
}

// Property 3 is the taskbar flag, read as 1 or 0; the setter takes any nonzero value as true.
void TORVOUIProgressDialog::DoGetValueAsInt32(Integer AID, Integer& AValue, HRESULT& AResult)
{
    if (AID == 3)
        AValue = FShowOnTaskBar ? 1 : 0;
    else
        TORVOSimpleObjectAdapter::DoGetValueAsInt32(AID, AValue, AResult);
}

TComPtr<IUnknown> TORVOUIProgressDialog::DoGetValueAsObject(Integer AID)
{
    // The returned pointer takes its own reference under the lock, so a setter on another thread
    // can't release the object in between.
    std::lock_guard lock(FLock);
    if (AID == 1)
        return FTextCaption;
    if (AID == 2)
        return FTextMessage;
    return TORVOSimpleObjectAdapter::DoGetValueAsObject(AID);
}

void TORVOUIProgressDialog::DoSetValueAsInt32(Integer AID, Integer AValue, HRESULT& AResult)
{
    if (AID == 3)
        FShowOnTaskBar = AValue != 0;
    else
        TORVOSimpleObjectAdapter::DoSetValueAsInt32(AID, AValue, AResult);
}

void TORVOUIProgressDialog::DoSetValueAsObject(Integer AID, IUnknown* AValue, HRESULT& AResult)
{
    std::lock_guard lock(FLock);
    if (AID == 1)
        FTextCaption = TComPtr<IUnknown>(AValue);
    else if (AID == 2)
        FTextMessage = TComPtr<IUnknown>(AValue);
    else
        TORVOSimpleObjectAdapter::DoSetValueAsObject(AID, AValue, AResult);
}
