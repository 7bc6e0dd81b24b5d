#pragma once
// The editor's about box: what the editor stands on, and history and licence
// files in the interface's language.
#include "SkinEditor/Dialogs/ORVO.About.h"

class TORVOSEAboutForm : public TORVOAboutForm {
    DECLARE_CLASS(TORVOSEAboutForm, TORVOAboutForm)
public:
    explicit TORVOSEAboutForm(TComponent* AOwner);

    UnicodeString HistoryFileName() override;
    UnicodeString LicenseFileName() override;

    TNUXLabel* lbPoweredBy;
};

// Modal, without owner, freed when closed; the options dialog's About button
// calls it too.
void ORVOSEShowAbout();
