#pragma once
// The editor's error report: a warning picture, the report as read-only text
// that scrolls and can be copied, and one OK button.
#include "NUX/UI/NUX.UI.Forms.h"

class TNUXButton;
class TNUXImage;
class TNUXMemo;

class TORVOErrorDialog : public TNUXForm {
    DECLARE_CLASS(TORVOErrorDialog, TNUXForm)
public:
    explicit TORVOErrorDialog(TComponent* AOwner);

    UnicodeString Report() const;
    void SetReport(const UnicodeString& AValue);

    TNUXButton* OkButton() const { return btnOk; }
    TNUXMemo* ReportMemo() const { return seReport; }

protected:
    bool CanCloseByEscape() override { return true; }
    void DoShow() override;
    void KeyDown(Word& Key, TShiftState Shift) override;

private:
    TNUXImage* imIcon;
    TNUXMemo* seReport;
    TNUXButton* btnOk;
};

// Shown modally and freed; the warning sound plays as it opens.
void ShowErrorDialog(const UnicodeString& AReport, const UnicodeString& ACaption, TComponent* AOwner);
// With the main form's caption.
void ShowErrorDialog(const UnicodeString& AReport, TComponent* AOwner = nullptr);
