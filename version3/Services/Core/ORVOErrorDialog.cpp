/*
 * Builds a modal error window in code and shows a report in it. The constructor makes an icon, a
 * read-only memo and one button; SetReport fills the memo, keeps the unwrapped text in FReport,
 * wraps it and fits the form. A resize of the inner memo wraps again, starting from FReport rather
 * than from lines already wrapped. ShowErrorDialog runs the whole sequence: create, set caption
 * and report, show, free.
 */
#include "version3/Services/Core/ORVOErrorDialog.h"

#include "Common/Common.FormRules.h"
#include "Common/Common.ReportText.h"
#include "platform/classes/Resources.h"
#include "platform/win/DesktopServices.h"
#include "platform/win/MessageBoxFlags.h"
#include "version3/Controls/NUX.Buttons.h"
#include "version3/Controls/NUX.Editors.Memo.h"
#include "version3/NUX/NUX.MUI.h"

namespace v3 {

// --- TORVOErrorIcon ----------------------------------------------------------------

TORVOErrorIcon::TORVOErrorIcon(TComponent* AOwner) : TGraphicControl(AOwner), FIcon(New<TNUXSkinImage>())
{
    FIcon->LoadFromResource(HInstance, u"ERRORDIALOG_WARNING");
}

TORVOErrorIcon::~TORVOErrorIcon() { Free(FIcon); }

void TORVOErrorIcon::Paint()
{
    const Integer side = FIcon->Width();
    FIcon->Draw(Canvas()->Handle(), {0, 0, side, FIcon->Height()}, 0);
}

IMPLEMENT_CLASS(TORVOErrorIcon)

// --- TORVOErrorDialog -----------------------------------------------------------------

TORVOErrorDialog::TORVOErrorDialog(TComponent* AOwner) : TNUXForm(AOwner, 0)
{
    SetCaption(u"Error");
    SetKeyPreview(true);
    SetBorderIcons({biSystemMenu});
    SetDoubleBuffered(true);
    SetPosition(poMainFormCenter);
    Font()->SetName(u"Tahoma");
    Font()->SetHeight(-11);
    SetClientWidth(378);
    SetClientHeight(142);
    Constraints()->SetMinWidth(300);
    Constraints()->SetMinHeight(180);

    imIcon = New<TORVOErrorIcon>(this);
    imIcon->SetParent(this);
    imIcon->SetWidth(32);
    imIcon->SetAlignWithMargins(true);
    imIcon->Margins()->SetBounds(8, 8, 0, 80);
    imIcon->SetAlign(alLeft);

    seReport = New<TNUXMemo>(this);
    seReport->SetParent(this);
    seReport->SetAlignWithMargins(true);
    // The bottom margin of 40 leaves room for the button, which takes 25 plus the 8 below it, 33
    // in all.
    seReport->Margins()->SetBounds(8, 8, 8, 40);
    seReport->SetAlign(alClient);
    seReport->SetReadOnly(true);
    seReport->SetBorders(false);
    seReport->SetScrollBars(sstVertical);
    seReport->Font()->SetName(u"Tahoma");
    seReport->Font()->SetHeight(-11);
    seReport->Font()->SetColor(clBlack);
    // The report reads like a label on the form.
    seReport->Style()->SetColor(1, Color());
    seReport->Style()->SetColor(3, clBlack);
    seReport->InnerMemo()->SetOnResize(TNotifyEvent(this, &TORVOErrorDialog::WrapReport));

    btnOk = New<TNUXButton>(this);
    btnOk->SetParent(this);
    // With the client width of 378 the left edge is (378 - 98) / 2 = 140.
    btnOk->SetBounds((ClientWidth() - 98) / 2, ClientHeight() - 8 - 25, 98, 25);
    // Bottom only: the button keeps its share of the width, so it stays centred.
    btnOk->SetAnchors({akBottom});
    btnOk->SetModalResult(mrOk);
    btnOk->SetDefault(true);
    btnOk->SetCaption(ReadLocalizedString(u"CommonDialogs", u"B1", u"Ok"));
}

void TORVOErrorDialog::SetReport(const UnicodeString& AValue)
{
    seReport->SetText(AValue);
    // This has to come before WrapReport, which wraps from FReport and not from the memo's text.
    // The fit comes last so that it works on the wrapped memo.
    FReport = seReport->GetText(); // each line ending with a line break, as the memo has it
    WrapReport();
    FitReportForm(this, seReport->InnerMemo());
}

void TORVOErrorDialog::WrapReport(TObject*) { WrapReportLines(seReport->InnerMemo(), FReport); }

void TORVOErrorDialog::DoShow()
{
    TNUXForm::DoShow();
    MessageBeep(MB_ICONWARNING);
}

void TORVOErrorDialog::KeyDown(Word& Key, TShiftState Shift)
{
    // Return is OK's, the one button's, as in any message.
    if ((Key == VK_RETURN && Shift.Empty()) || TakeFormDialogKey(this, Key, CanCloseByEscape())) {
        // Return can get here with a modifier held too, when TakeFormDialogKey accepts it, and
        // then it also means OK. The key is zeroed to mark it as handled.
        if (Key == VK_RETURN)
            SetModalResult(mrOk);
        Key = 0;
        return;
    }
    TNUXForm::KeyDown(Key, Shift);
}

IMPLEMENT_CLASS(TORVOErrorDialog)

void ShowErrorDialog(const UnicodeString& AText, const UnicodeString& ACaption, TComponent* AOwner)
{
    auto* dialog = New<TORVOErrorDialog>(AOwner);
    try {
        dialog->SetCaption(ACaption);
        dialog->SetReport(AText);
        dialog->ShowModal();
    } catch (...) {
        // The dialog is freed on this path as well, and the exception goes on to the caller.
        Free(dialog);
        throw;
    }
    Free(dialog);
}

void ShowErrorDialog(const UnicodeString& AText, TComponent* AOwner)
{
    // Without a main form the caption is empty.
    TForm* mainForm = Application->MainForm();
    ShowErrorDialog(AText, mainForm ? mainForm->Caption() : UnicodeString(), AOwner);
}

} // namespace v3
