#pragma once
// The scan's progress window: it shows itself when a scan has run for one
// second, follows the progress, and cancels the scan through the task
// dispatcher.
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "Playlists/ORVO.FilesScanner.h"

class TNUXTimer;

class TfrmFilesScannerDialog : public TNUXProgressDialog {
    DECLARE_CLASS(TfrmFilesScannerDialog, TNUXProgressDialog)
public:
    explicit TfrmFilesScannerDialog(TComponent* AOwner);
    // The name is shortened to the label's width, folders first.
    void Progress(Int64 APosition, Int64 ATotal, const UnicodeString& AText) override;
};

// No per-file reports; the dialog once the scan has run for a second.
class TfrmFilesScannerDialogHelper : public TORVOFilesScannerUIReceiver {
    DECLARE_CLASS(TfrmFilesScannerDialogHelper, TORVOFilesScannerUIReceiver)
public:
    explicit TfrmFilesScannerDialogHelper(const UnicodeString& ACaption);
    ~TfrmFilesScannerDialogHelper() override;

    TfrmFilesScannerDialog* Dialog() const { return FDialog; }

protected:
    void DoScanFinished(bool ACanceled) override;
    void DoScanProgress(const UnicodeString& AFileName, Integer APosition, Integer ATotal) override;
    void DoScanStarted(TNUXTaskHandle ATaskHandle) override;

private:
    void DelayTimerTick(TObject*);
    void DialogCancel(TObject*);
    void FreeDialog();

    UnicodeString FCaption;
    TNUXTimer* FDelayTimer;
    TfrmFilesScannerDialog* FDialog = nullptr;
};
