#pragma once
// The editor's error report: a warning picture, the report as read-only text
// that scrolls and can be copied, and one OK button. The report's lines
// break at word breaks to the text's width (a word wider than it between
// characters), again whenever the width changes; the dialog grows to show
// the whole report as far as the screen lets it, and beyond that it scrolls.
#include "NUX/UI/NUX.UI.Forms.h"

class TNUXButton;
class TNUXImage;
class TNUXMemo;

class TORVOErrorDialog : public TNUXForm {
    DECLARE_CLASS(TORVOErrorDialog, TNUXForm)
public:
    explicit TORVOErrorDialog(TComponent* AOwner);

    // Its lines as given (each ending with a line break), without the
    // breaks that wrap them.
    UnicodeString Report() const { return FReport; }
    void SetReport(const UnicodeString& AValue);

    TNUXButton* OkButton() const { return btnOk; }
    TNUXMemo* ReportMemo() const { return seReport; }

protected:
    bool CanCloseByEscape() override { return true; }
    void DoShow() override;
    void KeyDown(Word& Key, TShiftState Shift) override;

private:
    void WrapReport(TObject* = nullptr);
    void FitReport();

    TNUXImage* imIcon;
    TNUXMemo* seReport;
    TNUXButton* btnOk;
    UnicodeString FReport;
};

// Shown modally and freed; the warning sound plays as it opens.
void ShowErrorDialog(const UnicodeString& AReport, const UnicodeString& ACaption, TComponent* AOwner);
// With the main form's caption.
void ShowErrorDialog(const UnicodeString& AReport, TComponent* AOwner = nullptr);
