#pragma once
// The scan's progress window: it opens once a scan has run for a second,
// follows the progress, and cancels the scan through the task dispatcher.
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "version3/Controls/NUX.Buttons.h"
#include "version3/Controls/NUX.ProgressBar.h"
#include "version3/Services/Files/ORVO.FilesScanner.h"

namespace v3 {

class TfrmFilesScannerDialog : public TForm {
    DECLARE_CLASS(TfrmFilesScannerDialog, TForm)
public:
    explicit TfrmFilesScannerDialog(TComponent* AOwner);

    // Caption "[Index/Count] ACaption", the bar at Index of Count.
    void UpdateProgress(const UnicodeString& ACaption, const UnicodeString& AFileName, Integer ACount, Integer AIndex);

    TNUXButton* CancelButton() const { return btnCancel; }
    const UnicodeString& FileName() const { return FFileName; }
    TPaintBox* FileNameBox() const { return pbFileName; }
    TNUXProgressBar* ProgressBar() const { return pbProgress; }

protected:
    void Dispatch(TMessage& AMessage) override;

private:
    // Cancels instead of closing: the receiver frees the window at the end.
    void FormClose(TObject* ASender, TCloseAction& AAction);
    void pbFileNamePaint(TObject* ASender);
    void LoadTexts();

    TPaintBox* pbFileName;
    TNUXProgressBar* pbProgress;
    TNUXButton* btnCancel;
    UnicodeString FFileName;
};

// No file reports; the dialog once the scan has run for more than a second.
class TfrmFilesScannerDialogHelper : public TORVOFilesScannerUIReceiver {
    DECLARE_CLASS(TfrmFilesScannerDialogHelper, TORVOFilesScannerUIReceiver)
public:
    explicit TfrmFilesScannerDialogHelper(const UnicodeString& ACaption);
    // Releases the dialog in the main thread, from whichever thread frees it.
    ~TfrmFilesScannerDialogHelper() override;

    TfrmFilesScannerDialog* Dialog() const { return FDialog; }

protected:
    void DoScanFinished(bool ACanceled) override;
    void DoProgress(const UnicodeString& AName, Integer AIndex, Integer ACount) override;
    void DoScanStarted(TNUXTask* ATask) override;

private:
    void CancelClick(TObject*);

    UnicodeString FCaption;
    TfrmFilesScannerDialog* FDialog = nullptr;
    UInt64 FStartTick = 0; // TimerClock
};

} // namespace v3
