#pragma once
// The "Texture Property" dialog: every framed image of a skin (control
// textures, theme texture resources, glyphs, bare image sets, bitmaps) set up
// on a private copy held by a value adapter; only Apply (or OK) writes it
// back to the edited value.
#include <functional>

#include "NUX/UI/NUX.UI.Forms.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.TextureEditor.Adapters.h"

class TNUXButton;
class TNUXCheckBox;
class TNUXComboBox;
class TNUXGroupBox;
class TNUXLabel;
class TNUXPanel;
class TNUXScrollBox;
class TNUXSpinEdit;
class TORVOSESkinImagePreview;

class TORVOSETextureEditorForm : public TNUXLocalizableForm {
    DECLARE_CLASS(TORVOSETextureEditorForm, TNUXLocalizableForm)
public:
    static constexpr const char16_t* SConfigSection = u"ORVOSETextureEditorForm";

    explicit TORVOSETextureEditorForm(TComponent* AOwner);
    ~TORVOSETextureEditorForm() override;
    // Saves the settings.
    void BeforeDestruction() override;

    // The adapter for the value (EInvalidArgument for a value no adapter
    // serves), then the dialog on it; true when closed with OK.
    static bool Execute(TPersistent* AValue);
    // Owns the adapter.
    static bool Execute(TORVOSETextureEditorValueAdapter* AValue);

    // Takes the adapter (owned from now on) and fills the dialog from it.
    void LoadValue(TORVOSETextureEditorValueAdapter* AValue);
    void Apply();

    // Every change of the image's data: on the private texture, reported once.
    void EditImage(const std::function<void(TNUXSkinImageSetImage* AImage)>& AProc);
    // Clamped to the frame before the image takes them.
    void EditMargins(TRect AMargins);
    void EditTilePoint(TNUXSkinImageTilePoint ATilePoint);
    // The picture of the file, or the picture, into the current image: an
    // empty 96 DPI image takes its frames from the picture's shape, an empty
    // image of another DPI the settings of the 96 DPI one.
    void LoadImageFile(const UnicodeString& AFileName);
    void LoadPicture(TNUXSkinImage* APicture);
    // A new image for the factor's DPI, scaled from the 96 DPI one on request.
    void AddImageForScaleFactor(TPYXScalingFactor AFactor, bool AAutoAdjust);
    void SelectImage(Integer AIndex);
    void SwapFrameOrder();
    void CopyToClipboard();
    void PasteFromClipboard();

    TNUXSkinImageSetImage* CurrentImage() const;
    TPYXTextureImageSet* CurrentImageSet() const;
    bool Modified() const { return FModified; }
    TORVOSETextureEditorValueAdapter* Value() const { return FValue; }

    TNUXButton* btnOk;
    TNUXButton* btnCancel;
    TNUXButton* btnApply;
    TNUXScrollBox* sbPreview;
    TORVOSESkinImagePreview* siPreview;
    TNUXCheckBox* cbShowGrid;
    TNUXCheckBox* cbPreviewAllFrames;
    TNUXSpinEdit* seFrame;
    TNUXCheckBox* cbAllowColoration;
    TNUXGroupBox* gbFrames;
    TNUXSpinEdit* seFramesTotal;
    TNUXComboBox* cbFrameLayout;
    TNUXButton* bOpen;
    TNUXButton* bPaste;
    TNUXButton* bCopy;
    TNUXButton* bSave;
    TNUXButton* btnClear;
    TNUXComboBox* cbImageSet;
    TNUXGroupBox* gbContentOffsets;
    TNUXSpinEdit* seContentOffsetLeft;
    TNUXSpinEdit* seContentOffsetTop;
    TNUXSpinEdit* seContentOffsetRight;
    TNUXSpinEdit* seContentOffsetBottom;
    TNUXButton* btnReset1;
    TNUXGroupBox* gbSizingParams;
    TNUXComboBox* cbSizeMode;
    TNUXComboBox* cbStretchMode;
    TNUXPanel* pMargins;
    TNUXSpinEdit* seMargineLeft;
    TNUXSpinEdit* seMargineTop;
    TNUXSpinEdit* seMargineRight;
    TNUXSpinEdit* seMargineBottom;
    TNUXButton* btnReset2;
    TNUXPanel* pTilePoint;
    TNUXComboBox* cbTileMode;
    TNUXSpinEdit* seTile1;
    TNUXSpinEdit* seTile1Width;
    TNUXSpinEdit* seTile2;
    TNUXSpinEdit* seTile2Width;
    TNUXButton* btnReset3;
    TNUXCheckBox* cbScalable;
    TNUXGroupBox* gbResources;
    TNUXComboBox* cbResources;
    TNUXPanel* pnlRight;
    TNUXGroupBox* gbHitTest;
    TNUXComboBox* cbbHitTestMode;
    TNUXSpinEdit* seHitTestMask;
    TNUXLabel* L1;
    TNUXGroupBox* gbMask;
    TNUXSpinEdit* seMaskLayer;
    TNUXComboBox* ccbMaskMode;
    TNUXGroupBox* gbCover;
    TNUXSpinEdit* seCoverLayer;

protected:
    void Localize() override;
    bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos) override;

private:
    void CreateControls();
    void LoadControls(TObject* Sender = nullptr);
    void LoadFrames(TNUXSkinImageSetImage* AImage);
    void LoadLayers(TNUXSkinImageSetImage* AImage);
    void LoadFlags(TNUXSkinImageSetImage* AImage);
    void LoadSizing(TNUXSkinImageSetImage* AImage);
    void UpdateCapabilities();
    void UpdatePreviewToolbar();
    void UpdateStates();
    void SetModifiedState();
    void PopulateImageSet();
    void PopulateResources();

    // Control handlers.
    void AllowColorationClick(TObject*);
    void ScalableClick(TObject*);
    void FramesTotalChange(TObject*);
    void FrameLayoutSelect(TObject*);
    void ClearClick(TObject*);
    void ResetContentOffsetsClick(TObject*);
    void ContentOffsetChange(TObject*);
    void SizeModeSelect(TObject*);
    void StretchModeSelect(TObject*);
    void TileModeSelect(TObject*);
    void MarginChange(TObject*);
    void TileChange(TObject*);
    void ResetSizingClick(TObject*);
    void HitTestModeSelect(TObject*);
    void HitTestMaskChange(TObject*);
    void LayersChange(TObject*);
    void ImageSetSelect(TObject*);
    void ImageSetAddClick(TObject*);
    void ImageSetDeleteClick(TObject*);
    void ResourcesSelect(TObject*);
    void ResourcesCreateClick(TObject*);
    void OpenClick(TObject*);
    void SaveClick(TObject*);
    void CopyClick(TObject*) { CopyToClipboard(); }
    void PasteClick(TObject*) { PasteFromClipboard(); }
    void ApplyClick(TObject*) { Apply(); }
    void SwapClick(TObject*) { SwapFrameOrder(); }
    void PreviewToolbarChange(TObject*);
    void FrameChange(TObject*);
    void PreviewEditMargins(TObject*, TRect& AMargins) { EditMargins(AMargins); }
    void PreviewEditTilePoint(TObject*, TNUXSkinImageTilePoint& APoint) { EditTilePoint(APoint); }

    TORVOSETextureEditorValueAdapter* FValue = nullptr;
    bool FModified = false;
    Integer FLoadingLock = 0;
};
