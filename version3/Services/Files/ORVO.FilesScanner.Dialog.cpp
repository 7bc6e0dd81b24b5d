/*
 * Shows how far a file scan has got and lets the user cancel it. The helper receives the scan's
 * reports in the main thread: the start stores the task and a clock value, and later progress
 * reports create the window or refresh it. The cancel button and the window's close button both
 * end in CancelClick, which passes the stored task to the dispatcher. The window does not close
 * itself, but lives until the helper's destructor releases it.
 */
#include "version3/Services/Files/ORVO.FilesScanner.Dialog.h"

#include "platform/rtl/RtlMath.h"
#include "platform/win/Timers.h"
#include "version3/NUX/NUX.FileUtils.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.MUI.h"
#include "version3/NUX/NUX.Threading.h"

namespace v3 {

IMPLEMENT_CLASS(TfrmFilesScannerDialog)
IMPLEMENT_CLASS(TfrmFilesScannerDialogHelper)

namespace {
constexpr UInt64 DialogDelay = 1000; // ms
} // namespace

// --- Dialog ---------------------------------------------------------------------------------

TfrmFilesScannerDialog::TfrmFilesScannerDialog(TComponent* AOwner) : TForm(AOwner, 0)
{
    SetBorderStyle(bsToolWindow);
    SetPosition(poMainFormCenter);
    SetDoubleBuffered(true);
    Font()->SetName(u"Tahoma");
    Font()->SetSize(8);
    SetClientWidth(502);
    SetClientHeight(87);
    Padding()->SetBounds(5, 5, 5, 5);
    SetOnClose(TCloseEvent(this, &TfrmFilesScannerDialog::FormClose));

    pbFileName = New<TPaintBox>(this);
    pbFileName->SetParent(this);
    pbFileName->SetBounds(0, 0, 100, 15);
    pbFileName->SetAlignWithMargins(true);
    pbFileName->SetAlign(alTop);
    pbFileName->SetOnPaint(TNotifyEvent(this, &TfrmFilesScannerDialog::pbFileNamePaint));

    pbProgress = New<TNUXProgressBar>(this);
    pbProgress->SetParent(this);
    pbProgress->SetBounds(0, 30, 100, TNUXProgressBar::BarHeight);
    pbProgress->SetAlignWithMargins(true);
    pbProgress->SetAlign(alTop);
    pbProgress->SetMax(100);

    btnCancel = New<TNUXButton>(this);
    btnCancel->SetParent(this);
    // Left is 382 and top 57, which leaves 5 pixels to the right and bottom edges, the same as the
    // padding.
    btnCancel->SetBounds(502 - 5 - 115, 87 - 5 - 25, 115, 25);
    btnCancel->SetAnchors({akRight, akBottom});
    btnCancel->SetCursor(crHandPoint);
    btnCancel->SetCaption(u"Cancel");
    LoadTexts();
}

void TfrmFilesScannerDialog::LoadTexts()
{
    // The present caption is passed in as the last argument, so the constructor sets "Cancel"
    // before its first call.
    btnCancel->SetCaption(ReadLocalizedString(u"CommonDialogs", u"B2", btnCancel->Caption()));
}

void TfrmFilesScannerDialog::Dispatch(TMessage& AMessage)
{
    if (AMessage.Msg == WM_NUX_LANGCHANGED)
        LoadTexts();
    TForm::Dispatch(AMessage);
}

void TfrmFilesScannerDialog::UpdateProgress(const UnicodeString& ACaption, const UnicodeString& AFileName,
                                            Integer ACount, Integer AIndex)
{
    // Stored before the Invalidate below, because the paint handler takes its text from this
    // field.
    FFileName = AFileName;
    SetCaption(u"[" + IntToStr(AIndex) + u"/" + IntToStr(ACount) + u"] " + ACaption);
    // Entry 1 of 4 gives 25. A count of 0 is replaced by 1 so that there is no division by zero.
    pbProgress->SetProgress(MulDiv(AIndex, 100, ACount == 0 ? 1 : ACount));
    pbFileName->Invalidate();
}

void TfrmFilesScannerDialog::FormClose(TObject*, TCloseAction& AAction)
{
    // Closing counts as a click on Cancel. The click comes first, while the button is still
    // enabled, and caNone then keeps the window open.
    btnCancel->Click();
    btnCancel->SetEnabled(false);
    AAction = caNone;
}

void TfrmFilesScannerDialog::pbFileNamePaint(TObject*)
{
    TCanvas* canvas = pbFileName->Canvas();
    canvas->Font()->Assign(Font());
    canvas->Brush()->SetStyle(bsClear);
    // Works on a copy, so each paint shortens the full path afresh for the box's current width.
    // The font is assigned earlier because the canvas is used for the shortening too.
    UnicodeString text = FFileName;
    WideShortenPathForDisplay(canvas, pbFileName->Width(), text);
    WideTextOut(canvas->Handle(), text, pbFileName->ClientRect(), taLeftJustify, taVerticalCenter, true);
}

// --- Receiver -------------------------------------------------------------------------------

TfrmFilesScannerDialogHelper::TfrmFilesScannerDialogHelper(const UnicodeString& ACaption) : FCaption(ACaption)
{
    // With this off, FileFound returns at once and the worker does not wait for the main thread on
    // each file.
    SetReportFiles(false);
}

TfrmFilesScannerDialogHelper::~TfrmFilesScannerDialogHelper()
{
    if (!FDialog)
        return;
    RunInMainThread(
        [this] {
            // The handler is bound to this helper, which is about to go, so it is detached before
            // the window is released.
            FDialog->CancelButton()->SetOnClick(nullptr);
            FDialog->Release();
            FDialog = nullptr;
        },
        true);
}

void TfrmFilesScannerDialogHelper::DoScanStarted(TNUXTask* ATask)
{
    TORVOFilesScannerUIReceiver::DoScanStarted(ATask);
    FStartTick = TimerClock();
}

void TfrmFilesScannerDialogHelper::DoProgress(const UnicodeString& AName, Integer AIndex, Integer ACount)
{
    // Only progress reports open the window, and the collecting phase sends none. With a start at
    // 5000, a report at 6000 opens nothing and one at 6001 does. The texts are filled in before
    // Show, so the window never appears empty.
    if (!FDialog && TimerClock() - FStartTick > DialogDelay) {
        FDialog = New<TfrmFilesScannerDialog>(nullptr);
        FDialog->CancelButton()->SetOnClick(TNotifyEvent(this, &TfrmFilesScannerDialogHelper::CancelClick));
        FDialog->UpdateProgress(FCaption, AName, ACount, AIndex);
        FDialog->Show();
    } else if (FDialog)
        FDialog->UpdateProgress(FCaption, AName, ACount, AIndex);
}

void TfrmFilesScannerDialogHelper::DoScanFinished(bool)
{
    // The dispatcher frees the task once it ends: a later click cancels nothing.
    FTask = nullptr;
}

void TfrmFilesScannerDialogHelper::CancelClick(TObject*)
{
    if (TNUXTask* task = FTask)
        TaskDispatcher()->Cancel(task, false);
}

} // namespace v3
