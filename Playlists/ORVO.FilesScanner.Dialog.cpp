/*
 * Shows a progress window for a scan, but only once the scan has lasted a second. The helper
 * receives the scan's events: the start arms a one-shot timer, the tick creates the dialog,
 * progress reaches it while it exists, and the finish removes both timer and dialog. Cancelling in
 * the dialog cancels the scan's task.
 */
#include "Playlists/ORVO.FilesScanner.Dialog.h"

#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/UI/NUX.UI.Labels.h"
#include "NUX/Graphics/NUX.Graphics.h"
#include "NUX/Graphics/NUX.MUI.h"

IMPLEMENT_CLASS(TfrmFilesScannerDialog)
IMPLEMENT_CLASS(TfrmFilesScannerDialogHelper)

namespace {
constexpr Cardinal ScannerDialogDelay = 1000; // ms
constexpr Integer ScannerProgressMessage = 36;
} // namespace

TfrmFilesScannerDialog::TfrmFilesScannerDialog(TComponent* AOwner) : TNUXProgressDialog(AOwner)
{
    SetTextProgress(ReadLocalizedMessage(ScannerProgressMessage));
    SetShowProgressInCaption(true);
}

void TfrmFilesScannerDialog::Progress(Int64 APosition, Int64 ATotal, const UnicodeString& AText)
{
    // The shortening edits the text in place, so it works on a copy, measured with the dialog's
    // own font.
    UnicodeString text = AText;
    TCanvas* canvas = ScreenCanvas();
    canvas->Font()->Assign(Font());
    ShortenFileNameToWidth(canvas, TextLabel()->ClientWidth(), text);
    TNUXProgressDialog::Progress(APosition, ATotal, text);
}

TfrmFilesScannerDialogHelper::TfrmFilesScannerDialogHelper(const UnicodeString& ACaption)
    : FCaption(ACaption),
      FDelayTimer(TNUXTimer::CreateEx(TNotifyEvent(this, &TfrmFilesScannerDialogHelper::DelayTimerTick),
                                      ScannerDialogDelay, false))
{
    // Turns off the per-file calls, which spares the scan a switch to the main thread for every
    // file.
    FCallProcess = false;
}

TfrmFilesScannerDialogHelper::~TfrmFilesScannerDialogHelper()
{
    // The timer goes first, so no tick can create a dialog after FreeDialog.
    FreeAndNil(FDelayTimer);
    FreeDialog();
}

void TfrmFilesScannerDialogHelper::DoScanStarted(TNUXTaskHandle ATaskHandle)
{
    TORVOFilesScannerUIReceiver::DoScanStarted(ATaskHandle);
    if (FDelayTimer)
        FDelayTimer->SetEnabled(true);
}

void TfrmFilesScannerDialogHelper::DelayTimerTick(TObject*)
{
    // One tick is enough; the next scan start enables the timer again.
    FDelayTimer->SetEnabled(false);
    if (FDialog)
        return;
    FDialog = New<TfrmFilesScannerDialog>(nullptr);
    FDialog->SetTextCaption(FCaption);
    FDialog->SetOnCancel(TNotifyEvent(this, &TfrmFilesScannerDialogHelper::DialogCancel));
    FDialog->Show();
}

void TfrmFilesScannerDialogHelper::DialogCancel(TObject*) { TaskDispatcher()->Cancel(FTaskHandle, false); }

void TfrmFilesScannerDialogHelper::DoScanProgress(const UnicodeString& AFileName, Integer APosition, Integer ATotal)
{
    // Progress that comes before the tick has no window and is dropped.
    if (FDialog)
        FDialog->Progress(APosition, ATotal, AFileName);
}

void TfrmFilesScannerDialogHelper::DoScanFinished(bool)
{
    // A scan shorter than the delay never shows the dialog.
    FreeAndNil(FDelayTimer);
    FreeDialog();
}

void TfrmFilesScannerDialogHelper::FreeDialog()
{
    if (!FDialog)
        return;
    // Detached first, so the dialog can no longer call this helper once it has been let go.
    FDialog->SetOnCancel(nullptr);
    FDialog->Release();
    FDialog = nullptr;
}
