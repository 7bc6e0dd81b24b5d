#pragma once
// The dialog that edits every font and colour property of the skin
// elements: face, size, style and colour of a font, or a colour alone.
#include "version2/SkinEditor/ORVOSEDesktop.h"

namespace v2 {

class TDrelvoButton;
class TDrelvoCheckBox;
class TDrelvoColorEditor;
class TDrelvoComboBox;
class TDrelvoEdit;
class TDrelvoGroupBox;
class TDrelvoLabel;
class TDrelvoPanel;
class TORVOVirtualListView;
class TORVOVirtualLVItem;
class TORVOSEProperty;

// The installed families and the Windows names the platform draws, at most
// 32 characters each, sorted, without duplicates.
std::vector<UnicodeString> FontFaceNames();

class TORVOFontPropertyEditor : public TORVOSEDialogForm {
    DECLARE_CLASS(TORVOFontPropertyEditor, TORVOSEDialogForm)
public:
    explicit TORVOFontPropertyEditor(TComponent* AOwner);

    // The font being edited.
    TFont* EditedFont() const;
    void LoadFont(TFont* AFont);
    // The font part hidden and the dialog narrower by its width less 5.
    void SetColorOnly();

    TDrelvoEdit* NameEdit() const { return FNameEdit; }
    TDrelvoComboBox* SizeBox() const { return FSizeBox; }
    TORVOVirtualListView* FaceList() const { return FFaceList; }
    TDrelvoLabel* Preview() const { return FPreview; }
    TDrelvoCheckBox* StyleBox(TFontStyle AStyle) const;
    TDrelvoColorEditor* ColorEditor() const { return FColorEditor; }
    TDrelvoPanel* FontPanel() const { return FFontPanel; }
    TDrelvoGroupBox* FontBox() const { return FFontBox; }
    TDrelvoButton* OkButton() const { return FOkButton; }
    TDrelvoButton* CancelButton() const { return FCancelButton; }

private:
    void FillFontList();
    // The first face starting with the text, ignoring case; -1 for none.
    Integer FindFontItem(const UnicodeString& AText) const;
    void FaceSelected(TObject*, TORVOVirtualLVItem* AItem);
    void NameChanged(TObject*);
    void SizeSelected(TObject*);
    void StyleClicked(TObject*);
    void ColorChanged(TObject*);
    void DrawFace(TCanvas* ACanvas, TRect& R, Integer ARow, TORVOVirtualLVItem* AItem);

    TDrelvoGroupBox* FFontBox;
    TDrelvoPanel* FFontPanel;
    TDrelvoEdit* FNameEdit;
    TDrelvoComboBox* FSizeBox;
    TORVOVirtualListView* FFaceList;
    TDrelvoLabel* FPreview;
    TDrelvoCheckBox* FBold;
    TDrelvoCheckBox* FItalic;
    TDrelvoCheckBox* FUnderline;
    TDrelvoCheckBox* FStrikeOut;
    TDrelvoColorEditor* FColorEditor;
    TDrelvoButton* FOkButton;
    TDrelvoButton* FCancelButton;
    bool FLoading = false;
};

// True on Ok: the font then takes name, size, style and colour.
bool EditFont(TFont* AFont, bool AColorOnly);
bool EditFontProperty(TORVOSEProperty* AProperty);
bool EditColorProperty(TORVOSEProperty* AProperty);
// The editors of font and colour properties.
void RegisterFontPropertyEditors();

} // namespace v2
