/*
 * Builds the error report window in code and shows it modally. SetReport puts the text into the
 * memo, keeps its unwrapped form in FReport, and then wraps the lines and fits the form to them.
 * Each later resize of the inner memo wraps again from FReport, so earlier wrapping breaks do not
 * pile up.
 */
#include "SkinEditor/ORVOSE.ErrorDialog.h"

#include "Common/Common.ReportText.h"
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Controls/NUX.UI.Editors.Memo.h"
#include "NUX/Controls/NUX.UI.Images.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.ImageList.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Forms.h"
#include "platform/win/DesktopServices.h"
#include "platform/win/Input.h"
#include "platform/win/MessageBoxFlags.h"

IMPLEMENT_CLASS(TORVOErrorDialog)

namespace {
// The warning picture's place in the message box's strip.
constexpr Integer ErrorDialogWarningIcon = 0;
} // namespace

TORVOErrorDialog::TORVOErrorDialog(TComponent* AOwner) : TNUXForm(AOwner, 0)
{
    SetCaption(u"Error");
    // Lets the form's KeyDown see Enter and Escape before the focused control does.
    SetKeyPreview(true);
    SetPosition(poMainFormCenter);
    SetBorderStyle(bsSizeable);
    SetBorderIcons({biSystemMenu});
    const Integer pad = ScaleFactor()->Apply(8);
    const Integer side = ScaleFactor()->Apply(32);
    Constraints()->SetMinWidth(ScaleFactor()->Apply(300));
    Constraints()->SetMinHeight(ScaleFactor()->Apply(180));
    SetClientWidth(ScaleFactor()->Apply(480));
    SetClientHeight(ScaleFactor()->Apply(260));

    auto* images = New<TNUXImageList>(this);
    // The strip's pictures are 32 pixels unscaled, while the control that shows one takes the
    // scaled side.
    images->SetSize(32, 32);
    images->LoadFromResource(HInstance, MessageIconsResourceName);
    imIcon = New<TNUXImage>(this);
    imIcon->SetParent(this);
    imIcon->SetBounds(pad, pad, side, side);
    imIcon->SetPictureClass(TNUXImagePictureImageList::StaticClass());
    // The cast holds only because SetPictureClass has just chosen this class.
    auto* picture = static_cast<TNUXImagePictureImageList*>(imIcon->Picture());
    picture->SetImages(images);
    picture->SetImageIndex(ErrorDialogWarningIcon);

    const Integer buttonWidth = ScaleFactor()->Apply(88), buttonHeight = ScaleFactor()->Apply(25);
    btnOk = New<TNUXButton>(this);
    btnOk->SetParent(this);
    // Unscaled, a client area of 480 by 260 puts the button at (480 - 88) / 2 = 196 and 260 - 8 -
    // 25 = 227. Anchored to neither side, it stays centred as the form widens.
    btnOk->SetBounds((ClientWidth() - buttonWidth) / 2, ClientHeight() - pad - buttonHeight, buttonWidth, buttonHeight);
    btnOk->SetAnchors({akBottom});
    btnOk->SetCaption(TNUXDialogsStrs::ButtonCaptions[mbOK]);
    btnOk->SetDefault(true);
    btnOk->SetModalResult(mrOk);

    const Integer textLeft = pad + side + pad;
    seReport = New<TNUXMemo>(this);
    seReport->SetParent(this);
    // One pad above the memo and one between it and the button: with the button at 227 the height
    // is 211, so the memo ends at 219.
    seReport->SetBounds(textLeft, pad, ClientWidth() - textLeft - pad, btnOk->Top() - 2 * pad);
    seReport->SetAnchors({akLeft, akTop, akRight, akBottom});
    seReport->SetReadOnly(true);
    seReport->SetScrollBars(sstVertical);
    seReport->SetBorders(false);
    // The report reads like a label on the form.
    seReport->Style()->ColorContent()->SetAsColor(Color());
    // Attached to the inner memo, as it is the width of the text area that decides the breaks.
    seReport->InnerMemo()->SetOnResize(TNotifyEvent(this, &TORVOErrorDialog::WrapReport));
}

void TORVOErrorDialog::SetReport(const UnicodeString& AValue)
{
    // The text must be read back before WrapReport runs, or FReport would take in the wrapping
    // breaks.
    seReport->SetText(AValue);
    FReport = seReport->Text(); // each line ending with a line break, as the memo has it
    WrapReport();
    // Fitting follows wrapping, so that it works from the lines as shown. If it changes the memo's
    // size, OnResize wraps them once more.
    FitReport();
}

void TORVOErrorDialog::WrapReport(TObject*) { WrapReportLines(seReport->InnerMemo(), FReport); }

void TORVOErrorDialog::FitReport() { FitReportForm(this, seReport->InnerMemo()); }

void TORVOErrorDialog::DoShow()
{
    TNUXForm::DoShow();
    MessageBeep(MB_ICONWARNING);
}

void TORVOErrorDialog::KeyDown(Word& Key, TShiftState Shift)
{
    // Either key closes the dialog as OK would; zeroing Key keeps it from being handled further.
    if (Key == VK_RETURN || Key == VK_ESCAPE) {
        SetModalResult(mrOk);
        Key = 0;
        return;
    }
    TNUXForm::KeyDown(Key, Shift);
}

void ShowErrorDialog(const UnicodeString& AReport, const UnicodeString& ACaption, TComponent* AOwner)
{
    // Without an owner the application takes that role, but the dialog is still freed here on both
    // paths.
    auto* dialog = New<TORVOErrorDialog>(AOwner ? AOwner : Application);
    try {
        dialog->SetCaption(ACaption);
        dialog->SetReport(AReport);
        dialog->ShowModal();
    } catch (...) {
        Free(dialog);
        throw;
    }
    Free(dialog);
}

void ShowErrorDialog(const UnicodeString& AReport, TComponent* AOwner)
{
    // There may be no main form, for example when an error comes up early; the application title
    // then serves as caption.
    TForm* mainForm = Application->MainForm();
    ShowErrorDialog(AReport, mainForm ? mainForm->Caption() : Application->Title(), AOwner);
}
