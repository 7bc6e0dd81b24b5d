#pragma once
// The language dialog: the installed language files with their icons; the
// chosen one becomes the program's language.
#include "version3/Controls/NUX.Buttons.h"
#include "version3/Controls/NUX.Controls.h"
#include "version3/Controls/NUX.Editors.DropDown.h"
#include "version3/Controls/NUX.Forms.h"

namespace v3 {

class TNUXCustomLanguageDialog : public TNUXForm {
    DECLARE_CLASS(TNUXCustomLanguageDialog, TNUXForm)
public:
    using TNUXForm::TNUXForm;
    ~TNUXCustomLanguageDialog() override;

    TNUXImageComboBox* ComboBox() const { return FComboBox; }
    TNUXImageList* Images() const { return FImages; }
    TNUXButton* ButtonOK() const { return FButtonOK; }

protected:
    void Initialize() override;
    void CreateWnd() override;

private:
    TNUXImageComboBox* FComboBox = nullptr;
    TNUXImageList* FImages = nullptr;
    TNUXButton* FButtonOK = nullptr;
};

class TNUXLanguageDialog : public TNUXCustomLanguageDialog {
    DECLARE_CLASS(TNUXLanguageDialog, TNUXCustomLanguageDialog)
public:
    using TNUXCustomLanguageDialog::TNUXCustomLanguageDialog;
    ~TNUXLanguageDialog() override;

    // The language files, sorted; each item's Tag is its file's place.
    TNUXStringList* Files() const { return FFiles; }
    // The chosen item's file; empty when none is chosen.
    UnicodeString SelectedFile() const;

protected:
    void Initialize() override;

private:
    void Fill();
    void Preselect();

    TNUXStringList* FFiles = nullptr;
};

// Shows the dialog modally over AOwner; a chosen language is loaded into the
// program's localization.
void SelectLanguage(HWND AOwner);

} // namespace v3
