#pragma once
// The "Color Picker" dialog of a colour resource: its own colour, or a link
// to a named colour of the skin's theme (the combo's text), and whether it
// follows the skin's coloration. Apply and OK write into the resource.
#include "NUX/UI/NUX.UI.Forms.h"
#include "NUX/UI/NUX.UI.Resources.h"

class TNUXButton;
class TNUXCheckBox;
class TNUXColorPalette;
class TNUXColorPicker;
class TNUXComboBox;

class TORVOSEColorPickerForm : public TNUXLocalizableForm {
    DECLARE_CLASS(TORVOSEColorPickerForm, TNUXLocalizableForm)
public:
    explicit TORVOSEColorPickerForm(TComponent* AOwner);

    // Applies on OK.
    static void Execute(TNUXResourceColor* AResource);

    void Load(TNUXResourceColor* AResource);
    void Apply();
    // A new colour resource of the theme with the dialog's values, which the
    // edited one then links to; false when none was made.
    bool CreateResource();

    bool Modified() const { return FModified; }

    TNUXComboBox* cbResources;
    TNUXCheckBox* cbAllowColoration;
    TNUXColorPalette* ColorPalette;
    TNUXColorPicker* ColorPicker;
    TNUXButton* btnApply;
    TNUXButton* btnOK;
    TNUXButton* btnCancel;

protected:
    void Localize() override;

private:
    void PopulateResources();
    void SetModified();
    void UpdateButtons();

    void ResourcesSelect(TObject*);
    void ResourcesChange(TObject*) { UpdateButtons(); }
    void ResourcesCreateClick(TObject*) { CreateResource(); }
    void ResourcesDrawItem(TObject*, TCanvas* ACanvas, const TRect& R, Integer AIndex, bool& AHandled);
    void PickerColorChanged(TObject*);
    void PaletteColorChanged(TObject*);
    void AllowColorationClick(TObject*) { SetModified(); }
    void ApplyClick(TObject*) { Apply(); }

    TNUXResourceColor* FResource = nullptr;
    bool FModified = false;
    // Set while the dialog itself moves the picker.
    Integer FColorLock = 0;
};
