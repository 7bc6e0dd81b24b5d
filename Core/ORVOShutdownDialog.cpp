/*
 * Shows a stay-on-top count-down and then carries out a shutdown mode unless the user cancels.
 * Shutdown creates and fills the form and starts the timer; tmTimerTimer counts in the timer's Tag
 * and ends in btnOkClick, which the OK button also calls. The timer's enabled state doubles as the
 * mark that nothing has been decided yet: both the OK and the cancel path switch it off before
 * Close, and FormClose treats a timer still running as a cancel.
 */
#include "Core/ORVOShutdownDialog.h"

#include "Core/ORVO.Core.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "platform/rtl/Format.h"
#include "platform/vcl/Forms.h"

IMPLEMENT_CLASS(TORVOShutdownDialogForm, [](TClassBuilder<TORVOShutdownDialogForm>& c) {
    // These declared defaults repeat what the constructor sets; change both together.
    c.Property(u"BorderIcons").Default(TBorderIcons{biSystemMenu}.Bits());
    c.Property(u"BorderStyle").Default(bsSingle);
    c.Property(u"Position").Default(poScreenCenter);
})

namespace {
constexpr Integer CountdownSeconds = 10;
constexpr Integer MessageCountdown = 139;
} // namespace

TORVOShutdownDialogForm::TORVOShutdownDialogForm(TComponent* AOwner) : TNUXLocalizableForm(AOwner, 0)
{
    SetBorderStyle(bsSingle);
    SetBorderIcons(TBorderIcons{biSystemMenu});
    SetPosition(poScreenCenter);
    SetClientWidth(370);
    SetClientHeight(103);
    Font()->SetName(u"Segoe UI");
    Font()->SetHeight(-11);
    SetDoubleBuffered(true);
    SetOnClose(TCloseEvent(this, &TORVOShutdownDialogForm::FormClose));

    Actions = New<TActionList>(this);
    acCancel = New<TAction>(this);
    acCancel->SetActionList(Actions);
    acCancel->SetShortCut(VK_ESCAPE);
    acCancel->SetOnExecute(TNotifyEvent(this, &TORVOShutdownDialogForm::acCancelExecute));

    imLogo = New<TNUXImage>(this);
    imLogo->SetPictureClass(TNUXImagePictureGlyph::StaticClass());
    imLogo->SetBounds(8, 8, 48, 48);
    imLogo->SetParent(this);

    lbText = New<TNUXLabel>(this);
    lbText->Style()->SetWordWrap(true);
    lbText->SetAlignmentVert(taAlignTop);
    lbText->SetBounds(64, 8, 298, 56);
    lbText->SetParent(this);

    btnOk = New<TNUXButton>(this);
    btnOk->SetCaption(u"OK");
    btnOk->SetModalResult(mrOk);
    btnOk->SetOnClick(TNotifyEvent(this, &TORVOShutdownDialogForm::btnOkClick));
    btnOk->SetBounds(184, 70, 86, 25);
    btnOk->SetAnchors(TAnchors{akRight, akBottom});
    btnOk->SetParent(this);

    btnCancel = New<TNUXButton>(this);
    btnCancel->SetAction(acCancel);
    // Enter cancels as well as Escape, so a stray key press does not confirm the shutdown.
    btnCancel->SetDefault(true);
    btnCancel->SetModalResult(mrCancel);
    btnCancel->SetBounds(276, 70, 86, 25);
    btnCancel->SetAnchors(TAnchors{akRight, akBottom});
    btnCancel->SetParent(this);
    SetActiveControl(btnCancel);

    tmTimer = New<TNUXTimer>(this);
    tmTimer->SetEnabled(false);
    tmTimer->SetInterval(1000);
    tmTimer->SetOnTimer(TNotifyEvent(this, &TORVOShutdownDialogForm::tmTimerTimer));
}

TORVOShutdownDialogForm* TORVOShutdownDialogForm::Shutdown(TShellShutdownMode AMode, bool AShutdownApplication)
{
    // Application owns the form until it closes, so the returned pointer must not be used after
    // that.
    auto* form = New<TORVOShutdownDialogForm>(Application);
    form->SetFormStyle(fsStayOnTop);
    form->ShutdownMode = AMode;
    form->ShutdownApplication = AShutdownApplication;
    form->UpdateCountdown(CountdownSeconds);
    form->tmTimer->SetTag(CountdownSeconds);
    form->tmTimer->SetEnabled(true);
    form->Show();
    return form;
}

void TORVOShutdownDialogForm::Localize()
{
    TNUXLocalizableForm::Localize();
    acCancel->SetCaption(ReadLocalizedString(GetLangSection(), u"btnCancel", {}));
    if (TForm* main = Application ? Application->MainForm() : nullptr)
        SetCaption(main->Caption());
}

void TORVOShutdownDialogForm::UpdateCountdown(Integer ASeconds)
{
    const UnicodeString seconds = IntToStr(ASeconds);
    lbText->SetCaption(Format(ReadLocalizedMessage(MessageCountdown), {seconds}));
    btnOk->SetCaption(u"OK (" + seconds + u")");
}

void TORVOShutdownDialogForm::tmTimerTimer(TObject*)
{
    // Tag holds the number this tick shows. It starts at 10 and drops by one a tick; the tick that
    // finds 0 confirms.
    const NativeInt left = tmTimer->Tag();
    if (left != 0)
        UpdateCountdown(Integer(left));
    else
        btnOkClick(btnOk);
    tmTimer->SetTag(left - 1);
}

void TORVOShutdownDialogForm::btnOkClick(TObject*)
{
    // Must come before Close, or FormClose would run the cancel action. The form has to outlive
    // Close, because its fields are read below and tmTimerTimer still writes the Tag afterwards.
    tmTimer->SetEnabled(false);
    Close();
    if (ShutdownApplication)
        TORVOCore::ShutdownApplication(ShutdownMode); // once the program has closed, with its questions
    else
        ShellShutdown(ShutdownMode);
}

void TORVOShutdownDialogForm::acCancelExecute(TObject*)
{
    tmTimer->SetEnabled(false);
    Close();
}

void TORVOShutdownDialogForm::FormClose(TObject*, TCloseAction& Action)
{
    // Reached with the timer running when the window is closed by its system menu. The action
    // stops the timer and calls Close again; that nested call finds the timer off, so the
    // recursion ends there.
    if (tmTimer->Enabled())
        acCancel->Execute();
    Action = caFree;
}
