#pragma once
// The about box: the program's version and build date, who makes it and
// what it is built on.
#include "version3/Controls/NUX.Forms.h"

namespace v3 {

class TNUXButton;
class TNUXLabel;
class TNUXPanel;

class TORVOSEAbout : public TNUXLocalizableForm {
    DECLARE_CLASS(TORVOSEAbout, TNUXLocalizableForm)
public:
    explicit TORVOSEAbout(TComponent* AOwner);

    // Modal over the main window, then freed.
    static void Execute();

    TNUXLabel* VersionLabel() const { return lbVersion; }
    TNUXLabel* BuildDateLabel() const { return lbBuildDate; }
    TNUXLabel* CreditLabel() const { return lbCredit; }
    TNUXLabel* WebLabel() const { return lbWeb; }
    TNUXButton* OkButton() const { return bOk; }

protected:
    // The box keeps its own grey over the style's background.
    void Initialize() override;
    void SkinDataChanged() override;

private:
    TNUXLabel* MakeLabel(TWinControl* AParent, const char16_t* AName, const TRect& ABounds,
                         const UnicodeString& ACaption);

    TNUXLabel* lbVersion;
    TNUXLabel* lbBuildDate;
    TNUXPanel* pnContent;
    TNUXLabel* L1;
    TNUXLabel* L2;
    TNUXLabel* lbMaker;
    TNUXLabel* lbSupport;
    TNUXLabel* lbWeb;
    TNUXLabel* lbCredit;
    TNUXButton* bOk;
};

} // namespace v3
