#pragma once
// The menu icons of the skin theme: one strip of square frames per DPI, one
// frame per standard menu command; and their editor, which previews the
// icons beside the command names as the menu style draws them.
#include "NUX/Controls/NUX.UI.ObjectInspector.PropertyEditors.h"
#include "NUX/Graphics/NUX.Graphics.SkinImage.h"
#include "NUX/UI/NUX.UI.Forms.h"
#include "SkinEngine/Runtime/PYX.Manager.Classes.h"

class TNUXButton;
class TNUXComboBox;
class TNUXScrollBar;
class TNUXSkinImageSet;
class TNUXSkinImageSetImage;
class TPYXSkinThemeStyleMenu;
class TORVOSEPropertyEditorMenuImagesForm;

inline constexpr Integer ORVOSEMenuItemCount = 54;

// Square frames after the image changed: an empty image has one frame;
// otherwise the strip runs along its longer side (vertical when at least as
// high as wide) with long side div short side frames.
void ORVOSERecomputeMenuImageFrames(TNUXSkinImage* AImage);
// The program's default strip (resource "DEFAULT_IMAGE_LIST"), framed.
void ORVOSEResetMenuImage(TNUXSkinImage* AImage);

// The preview's surface: the form paints it.
class TORVOSEMenuImagesPreview : public TCustomControl {
    DECLARE_CLASS(TORVOSEMenuImagesPreview, TCustomControl)
public:
    using TCustomControl::TCustomControl;
    TORVOSEPropertyEditorMenuImagesForm* Form = nullptr;

protected:
    void Paint() override;
};

class TORVOSEPropertyEditorMenuImagesForm : public TNUXLocalizableForm {
    DECLARE_CLASS(TORVOSEPropertyEditorMenuImagesForm, TNUXLocalizableForm)
public:
    explicit TORVOSEPropertyEditorMenuImagesForm(TComponent* AOwner);
    ~TORVOSEPropertyEditorMenuImagesForm() override;
    void BeforeDestruction() override;

    // Edits a copy whose images are its own; on OK the set takes the copy.
    static bool Execute(TNUXSkinImageSet* AImageSet);
    // The copy of AImageSet, showing its 96 DPI image.
    void Load(TNUXSkinImageSet* AImageSet);

    TNUXSkinImageSet* ImageSet() const { return FImageSet; }
    TNUXSkinImageSetImage* Image() const { return FImage; }
    TPYXSkinThemeStyleMenu* MenuStyle() const { return FMenuStyle; }
    Integer MenuItemCount() const { return ORVOSEMenuItemCount; }
    Integer MenuItemHeight() const;

    // The shown image; the menu style takes its DPI.
    void SelectImage(TNUXSkinImageSetImage* AImage);
    void UpdateControls();
    void PaintPreview(TCanvas* ACanvas, const TRect& R);

    // The commands: the shown image from a picture, from the program's strip,
    // cleared; an image added for a scale factor the set lacks; the list's
    // entry deleted.
    void LoadPicture(TNUXSkinImage* APicture);
    void ResetImage();
    void RemoveImage();
    void AddImage(TPYXScalingFactor AFactor);
    void DeleteSelectedImage();

    TORVOSEMenuImagesPreview* pbPreview;
    TNUXScrollBar* sbScroll;
    TNUXComboBox* cbImageSet;
    TNUXButton *btnLoad, *btnSave, *btnReset, *btnRemove, *btnOK, *btnCancel;

protected:
    UnicodeString GetLangSection() override { return u"ORVOSEPropertyEditorMenuImages"; }
    void Localize() override;
    void Resize() override;

private:
    void ImageSetChanged(TObject*);
    void ImageSetSelect(TObject*);
    void ImageSetAddClick(TObject*);
    void ImageSetDeleteClick(TObject*) { DeleteSelectedImage(); }
    void LoadClick(TObject*);
    void SaveClick(TObject*);
    void ResetClick(TObject*) { ResetImage(); }
    void RemoveClick(TObject*) { RemoveImage(); }
    void Scroll(TObject*, TScrollCode, Integer&);
    void EditImage(void (*AEdit)(TNUXSkinImage*));

    TNUXSkinImageSet* FImageSet = nullptr;
    TPYXSkinThemeStyleMenu* FMenuStyle = nullptr;
    TNUXSkinImageSetImage* FImage = nullptr;
    bool FSelecting = false;
};

// The inspector's editor of the context-menu preview's menu icons.
class TORVOSEMenuImageListPropertyEditor : public TNUXObjectPropertyEditor, public INUXPropertyEditorDialog {
    DECLARE_CLASS(TORVOSEMenuImageListPropertyEditor, TNUXObjectPropertyEditor)
public:
    using TNUXObjectPropertyEditor::TNUXObjectPropertyEditor;
    void Edit() override;
};
