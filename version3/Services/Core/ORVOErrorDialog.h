#pragma once
// The editor's error report: the warning icon, the report as read-only text
// that scrolls and can be copied, and one OK button. The report wraps to the
// text's width (a long path between characters) and the dialog grows to
// show it within the screen.
#include "platform/vcl/Controls.h"
#include "version3/Controls/NUX.Forms.h"
#include "version3/NUX/NUX.SkinImage.h"

namespace v3 {

class TNUXButton;
class TNUXMemo;

// The warning icon of the program's resources.
class TORVOErrorIcon : public TGraphicControl {
    DECLARE_CLASS(TORVOErrorIcon, TGraphicControl)
public:
    explicit TORVOErrorIcon(TComponent* AOwner);
    ~TORVOErrorIcon() override;

protected:
    void Paint() override;

private:
    TNUXSkinImage* FIcon;
};

class TORVOErrorDialog : public TNUXForm {
    DECLARE_CLASS(TORVOErrorDialog, TNUXForm)
public:
    explicit TORVOErrorDialog(TComponent* AOwner);

    // Its lines as given (each ending with a line break), without the
    // breaks that wrap them.
    UnicodeString Report() const { return FReport; }
    void SetReport(const UnicodeString& AValue);

    TORVOErrorIcon* Icon() const { return imIcon; }
    TNUXMemo* ReportMemo() const { return seReport; }
    TNUXButton* OkButton() const { return btnOk; }

protected:
    bool CanCloseByEscape() override { return true; }
    void DoShow() override;
    // The report takes every key: the form's Return, Escape and Ctrl+Enter
    // come first.
    void KeyDown(Word& Key, TShiftState Shift) override;

private:
    void WrapReport(TObject* = nullptr);

    TORVOErrorIcon* imIcon;
    TNUXMemo* seReport;
    TNUXButton* btnOk;
    UnicodeString FReport;
};

// Shown modally over AOwner and freed.
void ShowErrorDialog(const UnicodeString& AText, const UnicodeString& ACaption, TComponent* AOwner);
// With the caption of the application's main form.
void ShowErrorDialog(const UnicodeString& AText, TComponent* AOwner);

} // namespace v3
