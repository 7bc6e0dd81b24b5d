#pragma once
// The texture editor: the dialog that edits every picture property of the
// skin elements (the picture itself, its stretch mode, the four margins of
// nine-part drawing and the two tile spans), and its guides, kept inside the
// picture and found under a point of the canvas.
#include "platform/rtl/Geometry.h"
#include "platform/rtl/Types.h"
#include "version2/SkinEditor/ORVOSEDesktop.h"
#include "version2/SkinEditor/ORVOSkinTexture.h"

class TPaintBox;
class TScrollBox;

namespace v2 {

// What a mouse-down takes; the numbers are the drag kinds the canvas keeps.
enum TORVOTextureGuide : Integer {
    tgNone,
    tgLeftTile,
    tgRightTile,
    tgLeftMargin,
    tgTopMargin,
    tgRightMargin,
    tgBottomMargin,
    tgSizeGrip,
};

// Which parts of the editor the edited property shows.
struct TORVOTextureParts {
    bool ViewParams = false, TileParams = false, Margins = false;
};

// The tile spans are kept inside the picture by ClampTileSpans.

// Each margin within the picture, the right one within what the left one
// leaves, the bottom one within what the top one leaves.
TRect ClampMargins(const TRect& AMargins, Integer AWidth, Integer AHeight);
// The 1-pixel line of a margin guide on a canvas of ASize.
TRect MarginLineRect(TORVOTextureGuide AGuide, const TRect& AMargins, const TSize& ASize);
TRect TileSpanRect(Integer AStart, Integer ALength, const TSize& ASize);
// Later tests override earlier hits: tiles, then the margin guides (2
// pixels of slack each), then the size grip.
TORVOTextureGuide HitTestGuides(const TPoint& APoint, const TSize& ASize, const TRect& AMargins,
                                const TORVOTileSpans& ASpans, const TORVOTextureParts& AParts);

class TDrelvoButton;
class TDrelvoButtonEx;
class TDrelvoComboBox;
class TDrelvoGroupBox;
class TDrelvoLabel;
class TDrelvoPanel;
class TDrelvoSpin;
class TORVOSETextureProperty;

// The canvas colour of every texture dialog of the program run.
TColor& TexturePreviewColor();

class TORVOBitmapProperty : public TORVOSEDialogForm {
    DECLARE_CLASS(TORVOBitmapProperty, TORVOSEDialogForm)
public:
    explicit TORVOBitmapProperty(TComponent* AOwner);
    ~TORVOBitmapProperty() override;

    // The parts the property's option bits show, a copy of its picture and
    // its sizing.
    void LoadTextureProperty(TORVOSETextureProperty* AProperty);
    // Unless the dialog is writing its spin boxes: clamped, stored, shown.
    void SetMargins(const TRect& AMargins);
    void SetTileSpans(const TORVOTileSpans& ASpans);

    TORVOTexture* Texture() const { return FTexture; }
    const TRect& Margins() const { return FMargins; }
    const TORVOTileSpans& TileSpans() const { return FSpans; }
    Byte StretchMode() const;
    bool UseAlpha() const { return FUseAlpha; }
    TORVOTextureParts Parts() const;
    TORVOTextureGuide DragKind() const { return FDragKind; }

    // A BMP, PNG, JPEG or GIF file by the open dialog; an unreadable one
    // is reported and the picture kept.
    void LoadPicture();
    // By the save dialog's filter: PNG, BMP or JPEG, the extension made the
    // filter's.
    void SavePicture();
    void CopyPicture();
    // Nothing without a bitmap on the clipboard.
    void PastePicture();
    void DeletePicture();

    TPaintBox* Image() const { return FImage; }
    TScrollBox* ScrollBox() const { return FScrollBox; }
    TDrelvoPanel* ViewParams() const { return FViewParams; }
    TDrelvoGroupBox* MarginsBox() const { return FMarginsBox; }
    TDrelvoGroupBox* TileBox() const { return FTileBox; }
    TDrelvoLabel* SizeLabel() const { return FSizeLabel; }
    TDrelvoLabel* Warning() const { return FWarning; }
    TDrelvoComboBox* StretchBox() const { return FStretchBox; }
    // Left, top, right, bottom.
    TDrelvoSpin* MarginSpin(Integer ASide) const { return FMarginSpins[ASide]; }
    // Left start, left length, right start, right length.
    TDrelvoSpin* TileSpin(Integer AIndex) const { return FTileSpins[AIndex]; }
    TDrelvoButton* LoadButton() const { return FLoadButton; }
    TDrelvoButton* SaveButton() const { return FSaveButton; }
    TDrelvoButton* DeleteButton() const { return FDeleteButton; }
    TDrelvoButton* CopyButton() const { return FCopyButton; }
    TDrelvoButton* PasteButton() const { return FPasteButton; }
    TDrelvoButtonEx* ColorButton() const { return FColorButton; }
    TDrelvoButton* OkButton() const { return FOkButton; }

protected:
    void Dispatch(TMessage& Message) override;

private:
    void BuildToolBar();
    void BuildViewParams();
    // After the picture changed: buttons, size, canvas.
    void RefreshPicture();
    void UpdateImageInfo();
    void ShowMargins();
    void ShowTileSpans();
    void MarginChanged(TObject*);
    void TileChanged(TObject*);
    void ResetMarginsClick(TObject*);
    void StretchSelected(TObject*);
    void ColorClick(TObject*);
    void ButtonClick(TObject* ASender);
    void FormKeyDown(TObject*, Word& AKey, TShiftState AShift);
    void PaintImage(TObject*);
    void ImageMouseDown(TObject*, TMouseButton AButton, TShiftState, Integer X, Integer Y);
    void ImageMouseMove(TObject*, TShiftState, Integer X, Integer Y);
    void ImageMouseUp(TObject*, TMouseButton, TShiftState, Integer, Integer);
    // The guide moved by the delta, which comes back as what the clamping
    // let through.
    void DragGuide(Integer& ADX, Integer& ADY);
    void DragGrip(Integer& ADX, Integer& ADY);
    bool PaintsGuides() const;

    TORVOTexture* FTexture;
    UnicodeString FSizeFormat = u"Size (%d x %d)";
    TRect FMargins{};
    TORVOTileSpans FSpans;
    bool FUseAlpha = false;
    TORVOTextureGuide FDragKind = tgNone;
    TPoint FLastPoint{};
    bool FUpdating = false;

    TDrelvoLabel* FSizeLabel;
    TDrelvoLabel* FWarning;
    TDrelvoPanel* FToolBar;
    TDrelvoButton* FLoadButton;
    TDrelvoButton* FSaveButton;
    TDrelvoButton* FDeleteButton;
    TDrelvoButton* FCopyButton;
    TDrelvoButton* FPasteButton;
    TDrelvoButtonEx* FColorButton;
    TDrelvoButton* FOkButton;
    TDrelvoPanel* FViewParams;
    TDrelvoGroupBox* FMarginsBox;
    TDrelvoGroupBox* FStretchGroup;
    TDrelvoGroupBox* FTileBox;
    TDrelvoComboBox* FStretchBox;
    TDrelvoSpin* FMarginSpins[4];
    TDrelvoSpin* FTileSpins[4];
    TScrollBox* FScrollBox;
    TPaintBox* FImage;
};

// The dialog on the property; on Ok the property takes the picture and its
// sizing and is applied. False on anything else, with nothing changed.
bool EditTextureProperty(TORVOSEProperty* AProperty);
void RegisterTexturePropertyEditor();

} // namespace v2
