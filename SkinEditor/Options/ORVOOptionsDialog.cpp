/*
 * Ties one modeless form to the program-wide frame list. The unit's start makes the list, and
 * ShowOptionsDialog makes the form on first use and reuses it while it is open. Changes in pages
 * arrive as core messages that enable Apply, and that enabled state is what OK checks to decide
 * whether to save. Saving runs through the frame list in two passes, first asking and then saving,
 * before the settings file is written. Two counters steer this: one mutes change messages while
 * pages load or save, the other keeps the form from closing.
 */
#include "SkinEditor/Options/ORVOOptionsDialog.h"

#include "Core/ORVO.Core.Config.h"
#include "Core/ORVO.Dialogs.Data.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Labels.h"
#include "Playlists/ORVOToolsHelper.h"
#include "SkinEditor/ORVOSE.ErrorDialog.h"
#include "platform/rtl/Format.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Input.h"
#include "platform/win/MessageCore.h"

IMPLEMENT_CLASS(TORVOOptionsDialogFrames)
IMPLEMENT_CLASS(TORVOOptionsForm, [](TClassBuilder<TORVOOptionsForm>& c) {
    c.Implements<IORVOOptionsDialog>();
    c.Implements<IORVOMessageHook>();
})

inline constexpr const char16_t* SOptionsSettingsNotWritten = u"The settings could not be written to \"%s\".";
inline constexpr const char16_t* SOptionsPageNotSaved = u"The page \"%s\" could not be saved: %s";

namespace {
TORVOOptionsDialogFrames* OptionsFramesInstance = nullptr;
// Set by the form's constructor and cleared by its destructor, so it is null whenever no dialog is
// open.
TORVOOptionsForm* OptionsDialogInstance = nullptr;
void (*OptionsAboutHandler)() = nullptr;
TORVOOptionsDialogErrorProc OptionsErrorProc;

void StartOptionsDialog() { OptionsFramesInstance = New<TORVOOptionsDialogFrames>(); }

void StopOptionsDialog()
{
    // The dialog goes first because its menu was initialized with the frame list and is finalized
    // during destruction. The form's destructor resets OptionsDialogInstance itself.
    Free(OptionsDialogInstance);
    FreeAndNil(OptionsFramesInstance);
    OptionsAboutHandler = nullptr;
    OptionsDialogLastFocusedID = -1;
}

// Rethrows the stored exception so that the catch clauses can sort it by type. AError must hold an
// exception. Text from a standard exception is read as UTF-8, and a thrown object of any other
// type gives "Unknown error".
UnicodeString OptionsExceptionText(const std::exception_ptr& AError)
{
    try {
        std::rethrow_exception(AError);
    } catch (const Exception& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return Utf8ToString(e.what());
    } catch (...) {
        return u"Unknown error";
    }
}
} // namespace

const TUnit ORVOOptionsDialogUnit = {"ORVOOptionsDialog", StartOptionsDialog, StopOptionsDialog};

TORVOOptionsDialogFrames* OptionsFrames()
{
    if (!OptionsFramesInstance)
        throw Exception(SOptionsFramesNil);
    return OptionsFramesInstance;
}

TORVOOptionsForm* OptionsDialog() { return OptionsDialogInstance; }

TORVOOptionsForm* ShowOptionsDialog(Integer AID)
{
    // The result of New is not needed, since the constructor stores the form in
    // OptionsDialogInstance.
    if (!OptionsDialogInstance)
        New<TORVOOptionsForm>(Application);
    TORVOOptionsForm* dialog = OptionsDialogInstance;
    dialog->SelectPage(AID < 0 ? OptionsDialogLastFocusedID : AID);
    dialog->BringForward();
    return dialog;
}

void SetOptionsDialogAboutHandler(void (*AHandler)())
{
    // Kept even while no dialog is open; AfterConstruction reads it to set the button's state.
    OptionsAboutHandler = AHandler;
    if (OptionsDialogInstance)
        OptionsDialogInstance->btnAbout->SetEnabled(AHandler != nullptr);
}

void SetOptionsDialogErrorProc(TORVOOptionsDialogErrorProc AProc) { OptionsErrorProc = std::move(AProc); }

void ShowOptionsDialogError(const UnicodeString& AText)
{
    if (OptionsErrorProc)
        OptionsErrorProc(AText);
    else
        ShowErrorDialog(AText, u"Options", OptionsDialogInstance);
}

// Exceptions are turned into a result code here and do not reach the caller. With the dialog
// closed and AForceShow false nothing happens and the result is still S_OK. A frame without a menu
// item still brings the dialog forward, on whatever page is focused.
HRESULT TORVOOptionsDialogFrames::FrameShow(IORVOOptionsDialogFrame* AFrame, bool AForceShow)
{
    if (!IsMainThread())
        return E_ACCESSDENIED;
    try {
        if (OptionsDialogInstance || AForceShow) {
            TORVOOptionsForm* dialog = OptionsDialogInstance ? OptionsDialogInstance : ShowOptionsDialog(-1);
            if (TORVOOptionsMenuItem* item = dialog->FindPage(AFrame))
                dialog->SelectPage(item->ID());
            dialog->BringForward();
        }
        return S_OK;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

// --- Dialog ------------------------------------------------------------------------------

TORVOOptionsForm::TORVOOptionsForm(TComponent* AOwner) : TORVOOptionsCustomForm(AOwner, 0)
{
    OptionsDialogInstance = this;
    SetName(u"ORVOOptionsForm");
    SetCaption(u"Options");
    SetBorderStyle(bsSizeable);
    SetPosition(poScreenCenter);
    SetClientWidth(ScaleFactor()->Apply(720));
    SetClientHeight(ScaleFactor()->Apply(500));
    Constraints()->SetMinWidth(ScaleFactor()->Apply(560));
    Constraints()->SetMinHeight(ScaleFactor()->Apply(400));
    SetKeyPreview(true);
    const auto s = [this](Integer v) { return ScaleFactor()->Apply(v); };

    auto* bottom = New<TNUXPanel>(this);
    bottom->SetParent(this);
    bottom->SetAlign(alBottom);
    bottom->SetHeight(s(41));
    bottom->SetBorders({});
    // Builds one button of the bottom bar and stores it in the member passed by reference, so each
    // call below both creates and assigns.
    auto button = [&](TNUXButton*& AButton, const char16_t* AName, const char16_t* ACaption, TAlign AAlign,
                      void (TORVOOptionsForm::*AClick)(TObject*)) {
        AButton = New<TNUXButton>(this);
        AButton->SetName(AName);
        AButton->SetParent(bottom);
        AButton->SetAlign(AAlign);
        AButton->SetAlignWithMargins(true);
        AButton->Margins()->SetMargins(TRect{s(4), s(8), s(4), s(8)});
        AButton->SetWidth(s(84));
        AButton->SetCaption(ACaption);
        AButton->SetOnClick(TNotifyEvent(this, AClick));
    };
    button(btnApply, u"btnApply", u"Apply", alRight, &TORVOOptionsForm::ApplyClick);
    button(btnCancel, u"btnCancel", u"Cancel", alRight, &TORVOOptionsForm::CancelClick);
    button(btnOk, u"btnOk", u"OK", alRight, &TORVOOptionsForm::OkClick);
    button(btnAbout, u"btnAbout", u"About", alLeft, &TORVOOptionsForm::AboutClick);
    button(btnLang, u"btnLang", u"Language", alLeft, &TORVOOptionsForm::LangClick);
    btnOk->SetDefault(true);
    // Apply's enabled state doubles as the dialog's "has changes" flag: Modified sets it, a
    // successful SaveChanges clears it and OkClick reads it.
    btnApply->SetEnabled(false);
    lbProfile = New<TNUXLabel>(this);
    lbProfile->SetName(u"lbProfile");
    lbProfile->SetParent(bottom);
    lbProfile->SetAlign(alClient);
    lbProfile->SetAlignWithMargins(true);
    lbProfile->Margins()->SetMargins(TRect{s(8), s(8), s(8), s(8)});
    lbProfile->SetAlignmentVert(taVerticalCenter);
    lbProfile->SetCaption(u"");

    Menu = New<TORVOOptionsMenu>(this);
    Menu->SetName(u"Menu");
    Menu->SetParent(this);
    Menu->SetAlign(alLeft);
    Menu->SetAlignWithMargins(true);
    Menu->Margins()->SetMargins(TRect{s(8), s(8), 0, 0});
    Menu->SetWidth(s(190));
    Menu->SetOnFocusedNodeChanged(TNotifyEvent(this, &TORVOOptionsForm::MenuFocusedNodeChanged));

    Background = New<TNUXCategory>(this);
    Background->SetName(u"Background");
    Background->SetParent(this);
    Background->SetAlign(alClient);
    Background->SetAlignWithMargins(true);
    Background->Margins()->SetMargins(TRect{s(8), s(8), s(8), 0});
    Container = New<TORVOOptionsDialogFrameContainer>(this);
    Container->SetName(u"Container");
    Container->SetParent(Background);
    Container->SetAlign(alClient);
    Container->SetBorders({});
}

void TORVOOptionsForm::AfterConstruction()
{
    // Pages that report changes while they are being set up must not enable Apply, so Modified is
    // locked until this method ends, on the failure path too.
    ++FLockCount;
    try {
        TORVOOptionsCustomForm::AfterConstruction();
        Menu->SetFocusedNode(nullptr);
        Menu->Initialize(OptionsFrames(), Container);
        btnAbout->SetEnabled(OptionsAboutHandler != nullptr);
        if (TORVOCore* core = CoreInstance(); core && core->Dispatcher())
            FHooked = Succeeded(core->Dispatcher()->Hook(this));
        try {
            LoadPosition(CoreConfigFile());
        } catch (const Exception&) {
            // No settings file yet: the designed place.
        }
    } catch (...) {
        --FLockCount;
        throw;
    }
    --FLockCount;
    UpdateBackgroundCaption();
}

// Works from the outside in: the position is saved while the window still exists, then the hook is
// removed so that core messages stop reaching the form, and only then are the pages finalized. A
// failure to save the position is swallowed so that it cannot stop the form from going away.
// FFinalized tells the destructor that the menu is already done.
void TORVOOptionsForm::BeforeDestruction()
{
    try {
        SavePosition(CoreConfigFile());
    } catch (const Exception&) {
    }
    if (FHooked)
        if (TORVOCore* core = CoreInstance(); core && core->Dispatcher())
            core->Dispatcher()->Unhook(this);
    FHooked = false;
    Menu->Finalize();
    FFinalized = true;
    TORVOOptionsCustomForm::BeforeDestruction();
}

TORVOOptionsForm::~TORVOOptionsForm()
{
    // Made but never constructed whole: the page windows lie on the
    // container, so their frames free them first.
    if (!FFinalized)
        Menu->Finalize();
    if (OptionsDialogInstance == this)
        OptionsDialogInstance = nullptr;
}

void TORVOOptionsForm::Localize()
{
    TORVOOptionsCustomForm::Localize();
    if (OptionsFramesInstance)
        OptionsFramesInstance->SendNotify(ORVO_OFN_LANGUAGE);
    lbProfile->SetCaption(ReadLocalizedMessage(74));
    try {
        lbProfile->SetURL(CoreConfigGetPath(ORVO_PATH_ROOT));
    } catch (const Exception&) {
        lbProfile->SetURL({});
    }
    // The caption is refreshed through a posted message, so it is read after the current language
    // change has run its course. The handle check keeps Handle() from creating a window just for
    // this.
    if (HandleAllocated())
        PostMessage(Handle(), WM_USER, 0, 0);
}

void TORVOOptionsForm::Dispatch(TMessage& Message)
{
    if (Message.Msg == WM_USER) {
        UpdateBackgroundCaption();
        return;
    }
    TORVOOptionsCustomForm::Dispatch(Message);
}

void TORVOOptionsForm::UpdateImageLists()
{
    TORVOOptionsCustomForm::UpdateImageLists();
    // Without the data module the buttons get no image list.
    TCustomImageList* images = dmDialogsData ? dmDialogsData->GetSmallImages(this) : nullptr;
    btnApply->SetImages(images);
    btnOk->SetImages(images);
}

void TORVOOptionsForm::DPIChanged()
{
    TORVOOptionsCustomForm::DPIChanged();
    Menu->Reload();
}

void TORVOOptionsForm::BringForward()
{
    // A form's own SetFocus would ask it to focus itself as a control.
    Show();
    SetForegroundWindow(Handle());
}

// An unknown ID leaves the focused page as it is; the first visible page is taken only when
// nothing is focused. The result is false in both cases.
bool TORVOOptionsForm::SelectPage(Integer AID)
{
    if (Menu->SelectByID(AID))
        return true;
    if (!Menu->FocusedNode())
        Menu->MakeFirstVisibleFocused();
    return false;
}

// Commands are joined with single spaces: "a" followed by "b" gives "a b". SaveChanges runs the
// whole string in one call.
void TORVOOptionsForm::AddCommandForElevator(const UnicodeString& ACommand)
{
    if (!FCommandsForElevator.empty())
        FCommandsForElevator += u' ';
    FCommandsForElevator += ACommand;
}

void TORVOOptionsForm::CoreMessage(Cardinal AMessage, Integer AParam1, void*, HRESULT&)
{
    if (AMessage == ORVO_EVENT_OPTIONS_FRAMES_CHANGED)
        Menu->Reload();
    else if (AMessage == ORVO_EVENT_OPTIONS_FRAME_MODIFIED)
        Modified(AParam1 != 0);
}

void TORVOOptionsForm::Modified(bool AFlag)
{
    if (FLockCount != 0)
        return;
    // Apply is enabled even when AFlag is false; the flag only decides whether the buttons also
    // get the modified image.
    btnApply->SetEnabled(true);
    if (AFlag)
        SetModifiedImages(dsiModified);
}

void TORVOOptionsForm::SetModifiedImages(Integer AIndex)
{
    btnApply->SetImageIndex(AIndex);
    btnOk->SetImageIndex(AIndex);
}

bool TORVOOptionsForm::SaveFailed(const UnicodeString& AText)
{
    ShowOptionsDialogError(AText);
    return false;
}

bool TORVOOptionsForm::SaveChanges()
{
    // While this is above zero CloseQuery refuses and DoClose answers caNone, so a page that shows
    // a message during saving cannot lose the dialog beneath it.
    ++FLockDialogClosingCount;
    // Modified ignores messages whenever the counter is not zero, so going from 0 to -1 locks it
    // just as 1 would. Changes reported while pages save and reload therefore leave Apply alone.
    --FLockCount;
    // Puts both counters back on every way out, early returns and exceptions included.
    struct TRestore {
        TORVOOptionsForm* Form;
        ~TRestore()
        {
            --Form->FLockDialogClosingCount;
            ++Form->FLockCount;
        }
    } restore{this};
    TORVOOptionsDialogFrames* frames = OptionsFrames();
    // A page that fails is shown with its reason, so the user sees what to
    // change; nothing further is saved and Apply stays enabled.
    auto sendToEach = [&](Integer AID) {
        for (Integer i = 0; i < frames->Count(); ++i) {
            TORVOOptionsDialogFrameInfo* info = frames->Frames(i);
            try {
                info->Notification(AID);
            } catch (...) {
                const UnicodeString reason = OptionsExceptionText(std::current_exception());
                TORVOOptionsMenuItem* item = Menu->FindByFrame(info->Dialog());
                if (item)
                    Menu->SetFocusedNode(item);
                // An objection from the checking pass is shown in the page's own words, while a
                // failed save is prefixed with the page's caption. A reason "Disk full" on the
                // page "General" reads "Disk full" in the first pass and The page "General" could
                // not be saved: Disk full in the second. Without a menu item there is no caption
                // to add.
                if (AID == ORVO_OFN_CAN_SAVE || !item)
                    return SaveFailed(reason);
                return SaveFailed(Format(SOptionsPageNotSaved, {item->Caption(), reason}));
            }
        }
        return true;
    };
    // Every page is asked before any page saves, so an objection from the last one still leaves
    // all of them unsaved.
    if (!sendToEach(ORVO_OFN_CAN_SAVE))
        return false;
    // Drops commands left over from an earlier attempt that failed, so they are not run along with
    // those added during this save.
    FCommandsForElevator.clear();
    if (!sendToEach(ORVO_OFN_SAVE))
        return false;
    TORVOConfigFile* config = nullptr;
    try {
        config = CoreConfigFile();
    } catch (const Exception& e) {
        return SaveFailed(e.Message());
    }
    // Comes after the whole save pass, so a page that fails keeps this write from happening.
    if (!config->UpdateFile())
        return SaveFailed(Format(SOptionsSettingsNotWritten, {config->FileName()}));
    btnApply->SetEnabled(false);
    SetModifiedImages(-1);
    if (!FCommandsForElevator.empty()) {
        // The settings are already written at this point, so a failure here is shown but does not
        // turn the result into false.
        try {
            TORVOElevator::Execute(FCommandsForElevator);
        } catch (...) {
            SaveFailed(OptionsExceptionText(std::current_exception()));
        }
    }
    // Runs with Modified still locked, because loading changes the controls and would otherwise
    // enable Apply again.
    frames->SendNotify(ORVO_OFN_LOAD);
    CoreSendMessage(ORVO_EVENT_OPTIONS_SAVED, 1, nullptr);
    return true;
}

void TORVOOptionsForm::MenuFocusedNodeChanged(TObject*) { UpdateBackgroundCaption(); }

// Shows the focused page's caption above the container, or an empty one when no page is focused.
void TORVOOptionsForm::UpdateBackgroundCaption()
{
    TNUXTreeListNode* focused = Menu->FocusedNode();
    Background->SetCaption(focused ? focused->Caption() : UnicodeString());
}

void TORVOOptionsForm::OkClick(TObject*)
{
    // With nothing modified the dialog closes without saving, and a failed save keeps it open.
    // SaveChanges has released its closing lock by the time it returns, so Close is not refused on
    // its account.
    if (!btnApply->Enabled() || SaveChanges())
        Close();
}

void TORVOOptionsForm::CancelClick(TObject*) { Close(); }

void TORVOOptionsForm::ApplyClick(TObject*) { SaveChanges(); }

void TORVOOptionsForm::AboutClick(TObject*)
{
    if (OptionsAboutHandler)
        OptionsAboutHandler();
}

void TORVOOptionsForm::LangClick(TObject*) { SelectPage(1); }

bool TORVOOptionsForm::CloseQuery()
{
    return FLockDialogClosingCount <= 0 && TORVOOptionsCustomForm::CloseQuery();
}

void TORVOOptionsForm::DoClose(TCloseAction& Action)
{
    TORVOOptionsCustomForm::DoClose(Action);
    // Set after the inherited call so that it overrides its choice. Closing frees the form, and
    // the next ShowOptionsDialog builds a new one.
    Action = FLockDialogClosingCount > 0 ? caNone : caFree;
}
