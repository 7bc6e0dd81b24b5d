#pragma once
// The "Font Property" dialog of a font resource: face, styles, size,
// quality, colour and (for skin fonts) the text shadow, each group switched
// on where the font overrides it; or a link to a named font of the theme.
// The edits go into a value adapter; Apply and OK write it into the font.
#include "NUX/UI/NUX.UI.Forms.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.FontPicker.Adapters.h"

class TNUXButton;
class TNUXCheckBox;
class TNUXComboBox;
class TNUXGroupBox;
class TNUXPanel;
class TNUXRadioBox;
class TNUXSpinEdit;
class TNUXTreeList;
class TNUXTreeListColumn;
class TNUXTreeListNode;

class TORVOFontPickerForm : public TNUXLocalizableForm {
    DECLARE_CLASS(TORVOFontPickerForm, TNUXLocalizableForm)
public:
    explicit TORVOFontPickerForm(TComponent* AOwner);
    ~TORVOFontPickerForm() override;

    // "Class is not supported" before anything shows for fonts no adapter
    // serves; true when closed with OK.
    static bool Execute(TNUXResourceFont* AFont);

    // Takes the adapter (owned from now on) and fills the dialog from it.
    void LoadValue(TORVOFontPickerValueAdapter* AValue);
    void Apply();
    // The font of a theme resource: its values, and every group off.
    void LinkResource(TNUXResourceFont* AResource);
    // A new theme resource with the dialog's values, which the font then
    // links to; false when none was made.
    bool CreateResource();
    // Minus the typed number; -1 for text that is not one.
    static Integer ParseSize(const UnicodeString& AText);

    TORVOFontPickerValueAdapter* Value() const { return FValue; }
    bool Modified() const { return FIsModified; }

    TNUXGroupBox* lbFontName;
    TNUXTreeList* lvFontList;
    TNUXGroupBox* lbFontStyles;
    TNUXCheckBox* cbBold;
    TNUXCheckBox* cbItalic;
    TNUXCheckBox* cbUnderline;
    TNUXCheckBox* cbStrikeOut;
    TNUXGroupBox* lbFontSize;
    TNUXComboBox* cbFontSize;
    TNUXGroupBox* lbQuality;
    TNUXComboBox* cbbQuality;
    TNUXGroupBox* lbColor;
    TNUXPanel* pbColor;
    TNUXGroupBox* gbShadow;
    TNUXPanel* pbShadowColor;
    TNUXSpinEdit* seShadowSize;
    TNUXSpinEdit* seBluring;
    TNUXRadioBox* SD[9];
    TNUXGroupBox* gbResources;
    TNUXComboBox* cbResources;
    TNUXCheckBox* cbAllowColoration;
    TNUXButton* bOk;
    TNUXButton* bCancel;
    TNUXButton* btnApply;

protected:
    void Localize() override;
    bool CanCloseByEscape() override { return true; }

private:
    void CreateControls();
    void PopulateFonts();
    void PopulateResources();
    void LoadControls();
    void SelectFontName();
    void SetModified();
    void UpdateButtons();
    TPYXFontAssignedValues GroupValues() const;

    void FontFocused(TObject*);
    void FontNameGroupChanged(TObject*);
    void GroupChanged(TObject*) { SetModified(); }
    void StyleClick(TObject*);
    void SizeChange(TObject*);
    void QualitySelect(TObject*);
    void ColorClick(TObject*);
    void ShadowColorClick(TObject*);
    void ShadowChange(TObject*);
    void AllowColorationClick(TObject*);
    void ResourcesSelect(TObject*);
    void ResourcesChange(TObject*) { UpdateButtons(); }
    void ResourcesCreateClick(TObject*) { CreateResource(); }
    void ResourcesDrawItem(TObject*, TCanvas* ACanvas, const TRect& R, Integer AIndex, bool& AHandled);
    void ColorPaint(TObject*);
    void ShadowColorPaint(TObject*);
    void FontDrawCell(TObject*, TCanvas* ACanvas, const TRect& R, TNUXTreeListNode* ANode,
                      TNUXTreeListColumn* AColumn, bool& AHandled);
    void ApplyClick(TObject*) { Apply(); }

    TORVOFontPickerValueAdapter* FValue = nullptr;
    bool FIsModified = false;
    Integer FLoading = 0;
};
