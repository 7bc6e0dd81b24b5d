#pragma once
// The texture editor: the dialog in which a picture is loaded into a skin
// image and its frames, hit test, stretch mode, margins or tile sections are
// set, on a working copy written back on OK; and its guides, kept inside the
// picture and found under a point of the preview.
#include <optional>

#include "Common/Common.TextureGuides.h"
#include "version3/Controls/NUX.Forms.h"
#include "version3/SkinEditor/ORVOSE.ObjectInspector.h"
#include "version3/NUX/NUX.SkinImage.h"

class TPaintBox;
class TScrollBox;

namespace v3 {

class TNUXButton;
class TNUXCheckBox;
class TNUXComboBox;
class TNUXGroupBox;
class TNUXLabel;
class TNUXPanel;
class TNUXRadioBox;
class TNUXSpinEdit;

// The drag kinds: what a mouse-down on the preview takes.
enum TORVOSETextureHit : Integer {
    thNone,
    thTile1,
    thTile2,
    thGrip,
    thLeftMargin,
    thTopMargin,
    thRightMargin,
    thBottomMargin,
};

// The guides over the preview: the first frame's rectangle in the paint box,
// what is shown and the working values.
struct TORVOSETextureGuides {
    TRect Frame;
    TSize Box;
    bool ShowMargins = false, ShowTiles = false;
    TRect Margins;
    TTextureTileSections Tiles;
    bool VerticalTiles = false;
};

// The 1-pixel line of a margin guide, across the whole paint box.
TRect TextureMarginLine(TORVOSETextureHit ASide, const TORVOSETextureGuides& AGuides);
// Tile section 1 or 2: the frame with its extent along the tile direction
// replaced by the section.
TRect TextureTileSection(Integer AIndex, const TORVOSETextureGuides& AGuides);
// Section 2 over 1 (each inflated by 1), the margin lines (inflated by 2:
// top, else right, else left, else bottom) over the sections, the 7 x 7 grip
// at the paint box's bottom-right corner over everything.
TORVOSETextureHit HitTestTextureGuides(const TPoint& APoint, const TORVOSETextureGuides& AGuides);

// A horizontal strip of frames laid out as a vertical one, frame by frame
// top to bottom.
void OptimizeSkinImage(TNUXSkinImage* AImage);

// What the dialog keeps for the whole program: the two preview check boxes
// (the main window loads and stores them) and its bounds after the first run.
struct TORVOSETextureEditorSettings {
    bool PreviewShowAllFrames = false;
    bool PreviewShowGrid = true;
    TColor DesktopColor = TColor(0x808080);
    std::optional<TRect> Bounds;
};
TORVOSETextureEditorSettings& TextureEditorSettings();

class TORVOSESkinImagePropertyEditor : public TNUXLocalizableForm {
    DECLARE_CLASS(TORVOSESkinImagePropertyEditor, TNUXLocalizableForm)
public:
    explicit TORVOSESkinImagePropertyEditor(TComponent* AOwner);
    ~TORVOSESkinImagePropertyEditor() override;
    // Puts the check boxes back into the settings and records the bounds.
    void BeforeDestruction() override;

    // The dialog on the image; on OK the image takes the working copy.
    static bool Execute(TNUXSkinImage* AImage);

    void LoadImage(TNUXSkinImage* AImage);
    // The controls into the working image, as before painting and on OK.
    void PushControls();
    // Clamped, shown in the spin edits, painted.
    void SetMargins(const TRect& AMargins);
    void SetTiles(const TTextureTileSections& ATiles);

    TNUXSkinImage* WorkingImage() const { return FImage; }
    const TRect& Margins() const { return FMargins; }
    const TTextureTileSections& Tiles() const { return FTiles; }
    TORVOSETextureHit DragKind() const { return FDragKind; }
    TORVOSETextureGuides Guides() const;

    bool OpenPicture();
    void SavePicture();
    void CopyPicture();
    // Nothing without a bitmap on the clipboard.
    void PastePicture();
    void DeletePicture();
    void Optimize();

    TPaintBox* Preview() const { return FPreview; }
    TScrollBox* ScrollBox() const { return FScrollBox; }
    TNUXCheckBox* ShowGrid() const { return FShowGrid; }
    TNUXCheckBox* PreviewAllFrames() const { return FPreviewAllFrames; }
    TNUXLabel* SizeLabel() const { return FSizeLabel; }
    TNUXSpinEdit* FrameEdit() const { return FFrame; }
    TNUXSpinEdit* FramesTotalEdit() const { return FFramesTotal; }
    TNUXSpinEdit* HitTestMaskEdit() const { return FHitTestMask; }
    TNUXRadioBox* LayoutRadio(TNUXSkinImageLayout ALayout) const { return FLayoutRadios[ALayout]; }
    TNUXRadioBox* HitTestRadio(TNUXSkinImageHitTestMode AMode) const { return FHitTestRadios[AMode]; }
    TNUXLabel* MaskLabel() const { return FMaskLabel; }
    TNUXComboBox* StretchModeBox() const { return FStretchMode; }
    TNUXComboBox* SizeModeBox() const { return FSizeMode; }
    TNUXComboBox* TileModeBox() const { return FTileMode; }
    TNUXPanel* MarginsPanel() const { return FMarginsPanel; }
    TNUXPanel* TilePanel() const { return FTilePanel; }
    // Left, top, right, bottom.
    TNUXSpinEdit* MarginEdit(Integer ASide) const { return FMarginEdits[ASide]; }
    // Start 1, length 1, start 2, length 2.
    TNUXSpinEdit* TileEdit(Integer AIndex) const { return FTileEdits[AIndex]; }
    TNUXButton* Button(const UnicodeString& AName) const;
    TNUXButton* OkButton() const { return FOk; }

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;

private:
    void BuildPreview();
    void BuildFrames(TWinControl* AParent);
    void BuildHitTest(TWinControl* AParent);
    void BuildSizeParams(TWinControl* AParent);
    void RefreshFrameControls();
    void RefreshButtons();
    void RefreshSize();
    void ShowSizeMode();
    void SizeNatural();
    void FramesChanged(TObject*);
    void LayoutClick(TObject*);
    void HitTestMaskChanged(TObject*);
    void HitTestClick(TObject* ASender);
    void SizeModeSelect(TObject*);
    void TileModeSelect(TObject*);
    void MarginChanged(TObject*);
    void TileChanged(TObject*);
    void ResetClick(TObject*);
    void RepaintClick(TObject*);
    void ButtonClick(TObject* ASender);
    void PaintPreview(TObject*);
    void PreviewMouseDown(TObject*, TMouseButton AButton, TShiftState, Integer X, Integer Y);
    void PreviewMouseMove(TObject*, TShiftState, Integer X, Integer Y);
    void PreviewMouseUp(TObject*, TMouseButton, TShiftState, Integer, Integer);
    // The part of the delta that the clamping let through.
    TPoint DragGuide(const TPoint& ADelta);
    TPoint DragGrip(const TPoint& ADelta);

    TNUXSkinImage* FImage;
    TRect FMargins{};
    TTextureTileSections FTiles;
    TORVOSETextureHit FDragKind = thNone;
    TPoint FLastPoint{};
    Integer FUpdating = 0;

    TScrollBox* FScrollBox;
    TPaintBox* FPreview;
    TNUXCheckBox* FShowGrid;
    TNUXLabel* FSizeLabel;
    TNUXSpinEdit* FFrame;
    TNUXSpinEdit* FFramesTotal;
    TNUXRadioBox* FLayoutRadios[2];
    TNUXCheckBox* FPreviewAllFrames;
    TNUXRadioBox* FHitTestRadios[3];
    TNUXLabel* FMaskLabel;
    TNUXSpinEdit* FHitTestMask;
    TNUXComboBox* FStretchMode;
    TNUXComboBox* FSizeMode;
    TNUXComboBox* FTileMode;
    TNUXPanel* FMarginsPanel;
    TNUXPanel* FTilePanel;
    TNUXSpinEdit* FMarginEdits[4];
    TNUXSpinEdit* FTileEdits[4];
    TNUXButton* FOk;
};

// Skin-image properties: "(TPYXSkinImage)", grey while the image is empty;
// writing from text does nothing.
class TORVOSESkinImagePropertyInfo : public TORVOSEDialogPropertyInfo {
    DECLARE_CLASS(TORVOSESkinImagePropertyInfo, TORVOSEDialogPropertyInfo)
public:
    using TORVOSEDialogPropertyInfo::TORVOSEDialogPropertyInfo;
    static bool IsSupported(const TPropInfo* APropInfo, TObject* AInstance);
    UnicodeString GetValue() override { return u"(TPYXSkinImage)"; }
    void SetValue(const UnicodeString&) override {}
    bool DrawValue(TCanvas* ACanvas, const TRect& R) override;
    bool Execute() override;

protected:
    // The image the dialog edits.
    virtual TNUXSkinImage* Image();
};

// A style's texture: opening it gives an inherited texture an image of its
// own (empty, stretched) first.
class TORVOSEacTexturePropertyInfo : public TORVOSESkinImagePropertyInfo {
    DECLARE_CLASS(TORVOSEacTexturePropertyInfo, TORVOSESkinImagePropertyInfo)
public:
    using TORVOSESkinImagePropertyInfo::TORVOSESkinImagePropertyInfo;
    static bool IsSupported(const TPropInfo* APropInfo, TObject* AInstance);
    bool DrawValue(TCanvas* ACanvas, const TRect& R) override;

protected:
    TNUXSkinImage* Image() override;
};

// Registers the skin-image row, then the texture row.
extern const TUnit ORVOSETextureEditorUnit;

} // namespace v3
