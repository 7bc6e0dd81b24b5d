#pragma once
// The "Name Property" dialog: a new name for a skin component, accepted only
// when it is an identifier that nothing else of the running skin has (the
// edited component's own name in another letter case counts as free).
#include "NUX/UI/NUX.UI.Forms.h"

class TNUXButton;
class TNUXEdit;
class TNUXLabel;

class TORVOSEEditNameForm : public TNUXLocalizableForm {
    DECLARE_CLASS(TORVOSEEditNameForm, TNUXLocalizableForm)
public:
    explicit TORVOSEEditNameForm(TComponent* AOwner);

    // True on OK, and then AName is the edited name.
    static bool Execute(TComponent* AOwner, UnicodeString& AName);

    void Load(const UnicodeString& AName);
    // Shows the warning and enables OK by the edited name.
    void Validate();
    // Not empty, and letters, digits and "_" only, not led by a digit.
    static bool IsValidName(const UnicodeString& AName);

    TNUXLabel* lbPrompt;
    TNUXEdit* edName;
    TNUXLabel* lbWarning;
    TNUXButton* bOk;
    TNUXButton* bCancel;

protected:
    void Localize() override;

private:
    void NameChange(TObject*) { Validate(); }

    UnicodeString FOriginalName;
};
