// The message box on the task dialog, whose window is a dialog of our own
// label and buttons, the dialog keys and the shared captions.
#include "NUX/Controls/NUX.UI.Dialogs.h"

#include <algorithm>

#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/Controls/NUX.UI.Images.h"
#include "NUX/Controls/NUX.UI.ProgressBars.h"
#include "NUX/UI/NUX.UI.ImageList.h"
#include "NUX/UI/NUX.UI.AeroPeek.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Labels.h"
#include "platform/rtl/Format.h"
#include "platform/win/Input.h"

// Puts windows of our own behind message boxes, task dialogs and unhandled exceptions.
// InitializeDialogs sets the built-in captions, then registers PresentTaskDialog as the task
// dialog's presenter and ShowExceptionMessage as the application's exception hook. The presenter
// shows a TNUXTaskDialogForm and stores its modal result in the task dialog, where NUXMessageBox
// reads it. Captions are shared statics read while a dialog is built, so a change of language
// shows in dialogs created afterwards. The progress dialog stands apart: its owner feeds it
// through Progress and hears of a cancel through an event.
IMPLEMENT_CLASS(TNUXMessageTaskDialog)
IMPLEMENT_CLASS(TNUXCustomDialog)
IMPLEMENT_CLASS(TNUXProgressDialog, [](TClassBuilder<TNUXProgressDialog>& c) {
    c.Property(u"BorderStyle").Default(bsToolWindow);
    c.Property(u"KeyPreview").Default(true);
    c.Property(u"Position").Default(poMainFormCenter);
})

// --- Captions ----------------------------------------------------------------------------

UnicodeString TNUXDialogsStrs::FolderBrowserCaption;
UnicodeString TNUXDialogsStrs::SubFoldersCaption;
UnicodeString TNUXDialogsStrs::NewFolderCaption;
std::array<UnicodeString, 12> TNUXDialogsStrs::ButtonCaptions;
std::array<UnicodeString, 5> TNUXDialogsStrs::MsgBoxCaptions;

namespace {

inline constexpr const char16_t* DialogsSection = u"CommonDialogs";

// One localized string holds a whole row of captions, and part i replaces entry i. A missing or
// empty part leaves its entry alone: a string with three parts changes entries 0 to 2 of twelve
// and keeps 3 to 11.
template <size_t N>
void ApplyParts(std::u16string_view AKey, std::array<UnicodeString, N>& ATexts)
{
    const UnicodeString value = ReadLocalizedString(DialogsSection, AKey, UnicodeString());
    for (size_t i = 0; i < N; ++i)
        if (UnicodeString part = ExtractTextVariant(value, Integer(i)); !part.empty())
            ATexts[i] = part;
}

} // namespace

// Gives every caption a text. It has to run before ApplyLocalization, which passes the present
// texts as its fallbacks.
void TNUXDialogsStrs::ResetLocalization()
{
    FolderBrowserCaption = u"Browse Folder";
    SubFoldersCaption = u"With SubFolders";
    NewFolderCaption = u"New Folder";
    ButtonCaptions = DefaultMessageBoxCaptions().Buttons;
    MsgBoxCaptions = DefaultMessageBoxCaptions().Kinds;
}

void TNUXDialogsStrs::ApplyLocalization()
{
    // An incomplete language file leaves the built-in or previous text.
    FolderBrowserCaption = ReadLocalizedString(DialogsSection, u"L1", FolderBrowserCaption);
    SubFoldersCaption = ReadLocalizedString(DialogsSection, u"L2", SubFoldersCaption);
    NewFolderCaption = ReadLocalizedString(DialogsSection, u"B3", NewFolderCaption);
    ApplyParts(u"BS", ButtonCaptions);
    ApplyParts(u"MsgBoxCaptions", MsgBoxCaptions);
}

// --- Message task dialog -----------------------------------------------------------------

TNUXMessageTaskDialog::TNUXMessageTaskDialog(const UnicodeString& AMessage, const UnicodeString& ACaption,
                                             Integer AFlags)
    : TTaskDialog(nullptr)
{
    // Takes the captions as they are now, so a language loaded later does not reach this dialog.
    const TMessageBoxCaptions captions{TNUXDialogsStrs::ButtonCaptions, TNUXDialogsStrs::MsgBoxCaptions};
    FKind = SetupMessageBoxDialog(this, AMessage, ACaption, UINT(AFlags), captions);
}

Integer NUXMessageBox(HWND AOwner, const UnicodeString& AMessage, const UnicodeString& ACaption, Integer AFlags)
{
    // Without an application nothing can be shown.
    if (!Application)
        return 0;
    // A main form without a window is passed over, because asking for its Handle would create the
    // window.
    if (!AOwner && Application->MainForm() && Application->MainForm()->HandleAllocated())
        AOwner = Application->MainForm()->Handle();
    // ModalStarted and ModalFinished must stay paired, so both the normal way out and the catch
    // block call ModalFinished, after the dialog is freed.
    Application->ModalStarted();
    Integer result = 0;
    // Null until New returns, so the catch block does not see an uninitialized pointer when the
    // constructor throws.
    TNUXMessageTaskDialog* dialog = nullptr;
    try {
        dialog = New<TNUXMessageTaskDialog>(AMessage, ACaption, AFlags);
        // The result stays 0 when the dialog could not be executed.
        if (dialog->Execute(AOwner))
            result = dialog->ModalResult();
    } catch (...) {
        Free(dialog);
        Application->ModalFinished();
        throw;
    }
    Free(dialog);
    Application->ModalFinished();
    return result;
}

// --- Exception display -------------------------------------------------------------------

namespace {

// Steps into the exception nested in E, if any: the inner message replaces
// the outer one when it is not empty.
void FindInnermost(const std::exception& E, UnicodeString& AText)
{
    // rethrow_if_nested does nothing when E carries no nested exception, which ends the recursion.
    // The deepest message that is not empty wins: "Save failed" around "Disk full" around an empty
    // one gives "Disk full". Exception has to be caught before std::exception, its base, or its
    // own Message would not be used. A nested object of some other type ends the search and keeps
    // the text found so far.
    try {
        std::rethrow_if_nested(E);
    } catch (const Exception& inner) {
        if (!inner.Message().empty())
            AText = inner.Message();
        FindInnermost(inner, AText);
    } catch (const std::exception& inner) {
        if (*inner.what())
            AText = Utf8ToString(inner.what());
        FindInnermost(inner, AText);
    } catch (...) {
    }
}

void ShowExceptionMessage(const Exception& E)
{
    // The active form comes before the main form, so the message appears over the window the user
    // is working in. A form without a window handle is skipped.
    HWND owner = 0;
    if (TForm* form = Screen->ActiveForm(); form && form->HandleAllocated())
        owner = form->Handle();
    else if (TForm* main = Application->MainForm(); main && main->HandleAllocated())
        owner = main->Handle();
    NUXMessageBox(owner, TNUXExceptionMessageDialog::InnermostMessage(E), Application->Title(), MB_ICONERROR);
}

} // namespace

UnicodeString TNUXExceptionMessageDialog::InnermostMessage(const Exception& E)
{
    // Starting from the outer message means an exception with nothing nested shows its own text.
    UnicodeString text = E.Message();
    FindInnermost(E, text);
    return text;
}

void TNUXExceptionMessageDialog::Register() { TApplication::SetShowExceptionHook(ShowExceptionMessage); }

// --- Dialog keys -------------------------------------------------------------------------

void TNUXCustomDialog::CMDialogKey(TMessage& Message)
{
    if (Message.WParam == VK_RETURN) {
        // CanApply may do work of its own, as the file dialog does when it opens a typed folder.
        // Enter counts as handled even when it refuses, so the key goes no further and the dialog
        // stays open.
        if (CanApply())
            SetModalResult(mrOk);
        Message.Result = 1;
        return;
    }
    if (Message.WParam == VK_ESCAPE) {
        SetModalResult(mrCancel);
        Message.Result = 1;
        return;
    }
    TNUXForm::CMDialogKey(Message);
}

bool TNUXCustomDialog::IsShortCut(TMessage& Message)
{
    // The base's answer is returned unchanged: setting a modal result here does not report the key
    // as a shortcut. Enter needs Ctrl and no other modifier and must pass CanApply, while Esc
    // cancels without asking.
    const bool result = TNUXForm::IsShortCut(Message);
    if (Message.Msg == WM_KEYDOWN) {
        const TShiftState shift = KeyboardStateToShiftState();
        if (Message.WParam == VK_RETURN && ShiftStateEquals({ssCtrl}, shift) && CanApply())
            SetModalResult(mrOk);
        else if (Message.WParam == VK_ESCAPE)
            SetModalResult(mrCancel);
    }
    return result;
}

void TNUXCustomDialog::CreateParams(TCreateParams& Params)
{
    TNUXForm::CreateParams(Params);
    // Makes the owner's form the parent window, so this dialog stays above it. An owner that is no
    // control, such as the application, or a form without a handle leaves the base's choice.
    if (auto* owner = dynamic_cast<TWinControl*>(Owner()))
        if (TCustomForm* form = GetParentForm(owner); form && form->HandleAllocated())
            Params.WndParent = form->Handle();
}

// --- Progress ------------------------------------------------------------------------------

Integer NUXProgressPercent(Int64 APosition, Int64 ATotal)
{
    // Avoids a division by zero, so 0 of 0, which DoShow reports, gives 0 percent.
    if (ATotal < 1)
        ATotal = 1;
    // 100 x position needs more than 64 bits near the top of the range.
    const __int128 percent = __int128(APosition) * 100 / ATotal;
    // The division truncates and the clamp catches the rest: 1 of 3 gives 33, 5 of 4 gives 125 and
    // becomes 100, a negative position becomes 0.
    return Integer(std::clamp<__int128>(percent, 0, 100));
}

TNUXProgressDialog::TNUXProgressDialog(TComponent* AOwner) : TNUXForm(AOwner, 0)
{
    SetKeyPreview(true);
    SetPosition(poMainFormCenter);
    SetBorderStyle(bsToolWindow);
    SetClientWidth(ScaleFactor()->Apply(502));
    SetClientHeight(ScaleFactor()->Apply(87));
    const Integer pad = ScaleFactor()->Apply(5);
    Padding()->SetBounds(pad, pad, pad, pad);
    FTextLabel = New<TNUXLabel>(this);
    FTextLabel->SetParent(this);
    FTextLabel->SetAlignWithMargins(true);
    FTextLabel->SetAlign(alTop);
    FTextLabel->SetHeight(ScaleFactor()->Apply(15));
    FProgressBar = New<TNUXProgressBar>(this);
    FProgressBar->SetParent(this);
    FProgressBar->SetAlignWithMargins(true);
    // Alignment to the top goes by position, so the bar is first put below the label, which is 15
    // high.
    FProgressBar->SetTop(ScaleFactor()->Apply(30));
    FProgressBar->SetAlign(alTop);
    FProgressBar->SetHeight(ScaleFactor()->Apply(18));
    // Matches the 0 to 100 that NUXProgressPercent returns.
    FProgressBar->SetMax(100);
    FCancelButton = New<TNUXButton>(this);
    FCancelButton->SetParent(this);
    FCancelButton->SetBounds(ScaleFactor()->Apply(195), ScaleFactor()->Apply(54), ScaleFactor()->Apply(115),
                             ScaleFactor()->Apply(25));
    FCancelButton->SetCaption(TNUXDialogsStrs::ButtonCaptions[mbCancel]);
    FCancelButton->SetOnClick(TNotifyEvent(this, &TNUXProgressDialog::CancelClick));
}

TNUXProgressDialog::~TNUXProgressDialog() { FreeAndNil(FAeroPeak); }

void TNUXProgressDialog::DoShow()
{
    SetCaption(FTextCaption);
    // Needs the window handle, so it is made on showing rather than in the constructor, and kept
    // when the dialog is shown again.
    if (ShowOnTaskBar() && !FAeroPeak)
        FAeroPeak = New<TNUXAeroPeek>(Handle());
    // Without a cancel handler the button is disabled, and with it Esc and the window's close
    // button, which both go through the button.
    FCancelButton->SetEnabled(bool(FOnCancel));
    TNUXForm::DoShow();
    // Clears what an earlier run left: the bar returns to 0 and the empty text brings
    // FTextProgress back.
    Progress(0, 0, UnicodeString());
}

void TNUXProgressDialog::Progress(Int64 APosition, Int64 ATotal, const UnicodeString& AText)
{
    // The caption shows the raw numbers, not the percentage: 3 of 10 under "Copying" reads "[3/10]
    // Copying".
    if (FShowProgressInCaption)
        SetCaption(Format(u"[%d/%d] %s", {APosition, ATotal, FTextCaption}));
    FProgressBar->SetProgress(Single(NUXProgressPercent(APosition, ATotal)));
    // Repaint draws at once, so progress is visible even while the caller works without handling
    // messages in between.
    FProgressBar->Repaint();
    FTextLabel->SetCaption(AText.empty() ? FTextProgress : AText);
    FTextLabel->Repaint();
    if (FAeroPeak)
        FAeroPeak->UpdateProgress(APosition, ATotal);
}

void TNUXProgressDialog::CancelClick(TObject*)
{
    // Disabled before the event is raised, so a second click, Esc or the close button cannot
    // cancel again. DoShow enables it for the next run.
    FCancelButton->SetEnabled(false);
    if (FOnCancel)
        FOnCancel(this);
}

void TNUXProgressDialog::DoClose(TCloseAction& Action)
{
    // The window's close button cancels; the owner closes the dialog.
    if (FCancelButton->Enabled())
        FCancelButton->Click();
    // Closing is refused here even after a cancel, since the work may still be running and calling
    // Progress.
    Action = caNone;
}

void TNUXProgressDialog::KeyDown(Word& Key, TShiftState Shift)
{
    TNUXForm::KeyDown(Key, Shift);
    // KeyPreview lets the form see Esc before the focused control does. The key is cleared even
    // when the button is disabled, so it has no other effect.
    if (Key == VK_ESCAPE && ShiftStateEquals({}, Shift)) {
        if (FCancelButton->Enabled())
            FCancelButton->Click();
        Key = 0;
    }
}

// --- The task dialog's window --------------------------------------------------------------

namespace {

// The message above a right-aligned row of buttons; the default one has the
// focus, Esc answers Cancel when there is such a button.
class TNUXTaskDialogForm : public TNUXCustomDialog {
    // Lays itself out once, in the constructor, from the task dialog's caption, text, icon and
    // buttons. The modal results of the buttons become the answer that PresentTaskDialog hands
    // back.
    DECLARE_CLASS(TNUXTaskDialogForm, TNUXCustomDialog)
public:
    TNUXTaskDialogForm(TComponent* AOwner, TCustomTaskDialog* ADialog) : TNUXCustomDialog(AOwner, 0)
    {
        SetCaption(ADialog->Caption());
        SetBorderStyle(bsDialog);
        SetPosition(poOwnerFormCenter);
        const Integer pad = ScaleFactor()->Apply(12);
        const Integer bw = ScaleFactor()->Apply(88), bh = ScaleFactor()->Apply(25), gap = ScaleFactor()->Apply(6);
        const Integer count = ADialog->Buttons()->Count();
        // The last button has no gap after it. Unscaled, three buttons need 3 * 94 - 6 + 24 = 300
        // and the minimum of 320 holds, while four need 394 and widen the window.
        const Integer width = std::max(ScaleFactor()->Apply(320), count * (bw + gap) - gap + 2 * pad);
        SetClientWidth(width);
        // The kind's picture on the left of the message.
        Integer textLeft = pad, iconBottom = 0;
        // A negative index means no picture: no image is created and the text starts at the left
        // margin.
        if (const Integer icon = IconIndex(ADialog->MainIcon()); icon >= 0) {
            auto* images = New<TNUXImageList>(this);
            images->SetSize(32, 32);
            images->LoadFromResource(HInstance, MessageIconsResourceName);
            auto* image = New<TNUXImage>(this);
            image->SetParent(this);
            const Integer side = ScaleFactor()->Apply(32);
            image->SetBounds(pad, pad, side, side);
            image->SetPictureClass(TNUXImagePictureImageList::StaticClass());
            auto* picture = static_cast<TNUXImagePictureImageList*>(image->Picture());
            picture->SetImages(images);
            picture->SetImageIndex(icon);
            FIcon = image;
            textLeft = pad + side + pad;
            iconBottom = pad + side;
        }
        auto* label = New<TNUXLabel>(this);
        label->SetParent(this);
        label->Style()->SetWordWrap(true);
        // The bounds fix the width at which the text wraps. Auto-size comes after the caption, so
        // the height read below is that of the wrapped message.
        label->SetBounds(textLeft, pad, width - textLeft - pad, ScaleFactor()->Apply(15));
        label->SetCaption(ADialog->Text());
        label->SetAutoSize(true);
        // A message shorter than the picture is centred beside it. Unscaled, the picture ends at
        // 44, so a label 15 high moves to 12 + (44 - 12 - 15) / 2 = 20.
        if (iconBottom > label->Top() + label->Height())
            label->SetTop(pad + (iconBottom - pad - label->Height()) / 2);
        // The buttons go below the taller of message and picture. Without a picture iconBottom is
        // 0 and the message decides.
        const Integer top = std::max(label->Top() + label->Height(), iconBottom) + pad;
        // The start that makes the last button end at the right margin. Unscaled, two buttons in a
        // width of 320 start at 126 and 220, and the second ends at 308 = 320 - 12.
        Integer left = width - pad - count * (bw + gap) + gap;
        for (Integer i = 0; i < count; ++i) {
            TTaskDialogButtonItem* item = ADialog->Buttons()->GetItem(i);
            auto* button = New<TNUXButton>(this);
            button->SetParent(this);
            button->SetBounds(left, top, bw, bh);
            button->SetCaption(item->Caption());
            button->SetModalResult(item->ModalResult());
            button->SetTabOrder(i);
            if (item->Default()) {
                button->SetDefault(true);
                SetActiveControl(button);
            }
            // Remembered for CMDialogKey, which lets Esc through only when one of the buttons
            // answers Cancel.
            if (item->ModalResult() == mrCancel)
                FHasCancel = true;
            left += bw + gap;
        }
        SetClientHeight(top + bh + pad);
    }

protected:
    // Enter presses the focused button, as buttons do.
    bool CanApply() override { return false; }
    // Enter goes past TNUXCustomDialog straight to TNUXForm, because the handler between them
    // would ask CanApply, get false and swallow the key before a button saw it. Esc without a
    // Cancel button is marked as handled and gives no answer from here. Other keys take the usual
    // way.
    void CMDialogKey(TMessage& Message) override
    {
        if (Message.WParam == VK_ESCAPE && !FHasCancel) {
            Message.Result = 1;
            return;
        }
        if (Message.WParam == VK_RETURN) {
            TNUXForm::CMDialogKey(Message);
            return;
        }
        TNUXCustomDialog::CMDialogKey(Message);
    }

public:
    // The kind's picture; nil for none.
    TNUXImage* Icon() const { return FIcon; }

private:
    // The numbers are positions in the image list loaded from the message icon resource, so they
    // must follow the order of its pictures.
    static Integer IconIndex(TTaskDialogIcon AIcon)
    {
        switch (AIcon) {
            case tdiWarning:
                return 0;
            case tdiError:
                return 1;
            case tdiInformation:
                return 2;
            default:
                return -1;
        }
    }

    bool FHasCancel = false;
    TNUXImage* FIcon = nullptr;
};

IMPLEMENT_CLASS(TNUXTaskDialogForm)

bool PresentTaskDialog(TCustomTaskDialog* ADialog, HWND AParent)
{
    // A parent handle that belongs to none of our controls finds no owner, and the application
    // takes its place.
    TComponent* owner = AParent ? FindControl(AParent) : nullptr;
    TNUXTaskDialogForm* form = New<TNUXTaskDialogForm>(owner ? owner : Application, ADialog);
    try {
        // The result goes into the task dialog before the form is freed, since the form does not
        // outlive this call.
        ADialog->SetModalResult(form->ShowModal());
    } catch (...) {
        Free(form);
        throw;
    }
    Free(form);
    return true;
}

void InitializeDialogs()
{
    // The captions come first, so that a dialog opened through the hooks set below finds its
    // texts.
    TNUXDialogsStrs::ResetLocalization();
    TCustomTaskDialog::SetPresenter(PresentTaskDialog);
    TNUXExceptionMessageDialog::Register();
}

void FinalizeDialogs()
{
    // Empties both hooks, so that neither the application nor the task dialog calls into this unit
    // once it is shut down.
    TApplication::SetShowExceptionHook({});
    TCustomTaskDialog::SetPresenter({});
}

} // namespace

const TUnit NUXUIDialogsUnit = {"NUX.UI.Dialogs", InitializeDialogs, FinalizeDialogs};
