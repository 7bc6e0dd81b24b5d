#pragma once
// The texture editor's preview of a skin image at its natural size, with
// handles on it: the four margin lines, the two tile parts of a tile-point
// image and a size grip that stretches the image. The preview never changes
// the image: it proposes margins and tile points through its events and the
// dialog decides what the image takes.
#include "NUX/Graphics/NUX.Graphics.SkinImage.h"
#include "NUX/UI/NUX.UI.BaseControls.h"

DECLARE_ENUM(TORVOSESkinImagePreviewHitTest, sihtNone, sihtTile1, sihtTile2, sihtSizeGrip, sihtMarginLeft,
             sihtMarginTop, sihtMarginRight, sihtMarginBottom)

using TORVOSEEditMarginsEvent = TEvent<void(TObject* Sender, TRect& AMargins)>;
using TORVOSEEditTilePointEvent = TEvent<void(TObject* Sender, TNUXSkinImageTilePoint& ATilePoint)>;

class TORVOSESkinImagePreview : public TNUXCustomControl {
    DECLARE_CLASS(TORVOSESkinImagePreview, TNUXCustomControl)
public:
    explicit TORVOSESkinImagePreview(TComponent* AOwner);

    TORVOSESkinImagePreviewHitTest HitTest(const TPoint& P) const;
    // One frame, or the whole image when all frames are shown.
    TSize NaturalSize() const;
    // Where frame 0 is drawn.
    TRect Frame0Rect() const;
    // The 1-pixel handle lines and rectangles, in client coordinates.
    TRect MarginLineRect(TORVOSESkinImagePreviewHitTest AKind) const;
    TRect TilePartRect(Integer APart) const;
    TRect SizeGripRect() const;
    TCursor GetCursor(const TPoint& P) override;

    TORVOSESkinImagePreviewHitTest DragKind() const { return FDragKind; }
    Integer FrameIndex() const { return FFrameIndex; }
    void SetFrameIndex(Integer AValue);
    // Not owned; the preview repaints and takes its natural size.
    TNUXSkinImage* Image() const { return FImage; }
    void SetImage(TNUXSkinImage* AValue);
    bool ShowAllFrames() const { return FShowAllFrames; }
    void SetShowAllFrames(bool AValue);
    bool ShowGrid() const { return FShowGrid; }
    void SetShowGrid(bool AValue);
    // The image's data changed: new natural size and a repaint.
    void ImageChanged();

    const TORVOSEEditMarginsEvent& OnEditMargins() const { return FOnEditMargins; }
    void SetOnEditMargins(const TORVOSEEditMarginsEvent& e) { FOnEditMargins = e; }
    const TORVOSEEditTilePointEvent& OnEditTilePoint() const { return FOnEditTilePoint; }
    void SetOnEditTilePoint(const TORVOSEEditTilePointEvent& e) { FOnEditTilePoint = e; }

protected:
    bool CanAutoSize(Integer& NewWidth, Integer& NewHeight) override;
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

private:
    bool IsTilePointImage() const;
    void DrawHandles(HDC DC);
    // The consumed part of the delta along the dragged handle's axis.
    Integer DragTilePart(Integer APart, const TPoint& ADelta);
    Integer DragMargin(const TPoint& ADelta);
    TPoint DragSizeGrip(const TPoint& ADelta);

    TORVOSESkinImagePreviewHitTest FDragKind = sihtNone;
    TPoint FDragLastPoint;
    Integer FFrameIndex = 0;
    TNUXSkinImage* FImage = nullptr;
    bool FShowAllFrames = false;
    bool FShowGrid = true;
    TORVOSEEditMarginsEvent FOnEditMargins;
    TORVOSEEditTilePointEvent FOnEditTilePoint;
};

// The frame shown while the size grip is dragged: a black outline with an
// inverted dotted outline on it, and a 5 x 5 square at each corner (cream
// outline, black centre).
void ORVOSEDrawDragFrame(HDC DC, const TRect& R);

// The image written as PNG, atomically.
void ORVOSESaveImageAsPNGFile(TNUXSkinImage* AImage, const UnicodeString& AFileName);
// Asks for a file name; true when the image was saved.
bool SaveImageAsPNG(TNUXSkinImage* AImage, TComponent* AOwner = nullptr);
