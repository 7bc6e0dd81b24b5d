/*
 * Shows a skin image at its natural or stretched size and turns mouse drags on its handles into
 * proposed edits. A left press runs HitTest and fixes FDragKind for the whole drag; each later
 * move hands the distance from FDragLastPoint to one of three drag methods. Those return how much
 * of the distance took effect, and FDragLastPoint advances by that much only, so a refused handle
 * waits until the pointer comes back to it. Margin and tile drags go out through events and are
 * read back from the image, while the size grip changes the control's own bounds. Releasing the
 * button clears FDragKind before the natural size is restored.
 */
#include "SkinEditor/ORVOSE.ImagePreview.h"

#include <algorithm>

#include "NUX/Controls/NUX.UI.Dialogs.File.h"
#include "NUX/Graphics/NUX.Graphics.Layers.h"
#include "platform/gfx/Gdi.h"
#include "platform/os/Files.h"

IMPLEMENT_CLASS(TORVOSESkinImagePreview)

namespace {
constexpr Integer PreviewSizeGripSide = 7;
constexpr Integer PreviewTileHitMargin = 1;
// A margin line is one pixel wide, so growing it by 2 on both sides gives a band of 5 pixels to
// grab.
constexpr Integer PreviewMarginHitMargin = 2;
constexpr Integer DragFrameCornerSide = 5;
// A COLORREF holds blue in its high byte and red in its low one, so this is red 255, green 251,
// blue 240.
constexpr COLORREF DragFrameCornerColor = 0xF0FBFF;
constexpr COLORREF PreviewHandleColor = RGB(255, 0, 0);

// Inverts the pixels of ALayer that lie under the dots and leaves their alpha byte alone. On a
// black outline an inverted pixel goes from 0 to 255, which is white.
void InvertDottedOutline(TNUXAlphaLayer* ALayer)
{
    // The dots drawn white on a blank layer mark the pixels to invert.
    TNUXAlphaLayer dots(ALayer->Width(), ALayer->Height());
    HDC dc = dots.Handle();
    HPEN pen = CreatePen(PS_DOT, 1, RGB(255, 255, 255));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, 0, 0, dots.Width(), dots.Height());
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    // GDI may still hold drawing calls in its batch; the loop below reads the pixels from memory,
    // so they have to be there first.
    GdiFlush();
    for (Integer i = 0; i < dots.Pixels(); ++i)
        if (dots.Colors()[i].rgbRed) {
            TRGBQuad& p = ALayer->Colors()[i];
            p.rgbRed = Byte(~p.rgbRed);
            p.rgbGreen = Byte(~p.rgbGreen);
            p.rgbBlue = Byte(~p.rgbBlue);
        }
}
} // namespace

// Composes the frame on a copy of the target area and puts it back in one blit, so the half-drawn
// stages do not show. The order matters: the inversion needs the black outline under it, and the
// corner squares come last so that they are not inverted.
void ORVOSEDrawDragFrame(HDC DC, const TRect& R)
{
    if (IsEmptyRect(R))
        return;
    const int saved = SaveDC(DC);
    // Clipping is lifted so that the frame is drawn whole; RestoreDC brings the caller's clip
    // region back.
    SelectClipRgn(DC, 0);
    TNUXAlphaLayer layer(R);
    HDC dc = layer.Handle();
    BitBlt(dc, 0, 0, layer.Width(), layer.Height(), DC, R.Left, R.Top, SRCCOPY);
    const Integer w = layer.Width(), h = layer.Height();

    HPEN black = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, black);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, 0, 0, w, h);
    // InvertDottedOutline changes this layer's pixels directly, so the black outline must have
    // reached them.
    GdiFlush();
    InvertDottedOutline(&layer);

    HPEN cream = CreatePen(PS_SOLID, 1, DragFrameCornerColor);
    SelectObject(dc, cream);
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    const Integer s = DragFrameCornerSide;
    // Rectangle leaves out its right and bottom edge, so side 5 gives a cream border around 3 x 3
    // black pixels. In a frame 100 wide the right squares cover x 95 to 99.
    Rectangle(dc, 0, 0, s, s);
    Rectangle(dc, w - s, 0, w, s);
    Rectangle(dc, w - s, h - s, w, h);
    Rectangle(dc, 0, h - s, s, h);
    SelectObject(dc, oldBrush);
    // Both own pens are out of the DC after this, which GDI requires before they can be deleted.
    SelectObject(dc, oldPen);
    DeleteObject(cream);
    DeleteObject(black);

    BitBlt(DC, R.Left, R.Top, w, h, dc, 0, 0, SRCCOPY);
    RestoreDC(DC, saved);
}

void ORVOSESaveImageAsPNGFile(TNUXSkinImage* AImage, const UnicodeString& AFileName)
{
    SaveFileAtomically(AFileName, [AImage](const UnicodeString& tempName) { AImage->SaveToImageFile(tempName, ifPNG); });
}

// False means the user cancelled the dialog. A failed write leaves as an exception, so it cannot
// be mistaken for a cancel.
bool SaveImageAsPNG(TNUXSkinImage* AImage, TComponent* AOwner)
{
    auto* dialog = New<TNUXFileDialog>(AOwner);
    bool saved = false;
    try {
        dialog->SetFilter(u"Portable Network Graphics (*.png)|*.png;");
        dialog->SetSaveDialogAutoExt(true);
        if (dialog->Execute(true)) {
            ORVOSESaveImageAsPNGFile(AImage, dialog->FileName());
            saved = true;
        }
    } catch (...) {
        // With the default null owner nothing else would free the dialog, so it goes on the
        // failure path too.
        Free(dialog);
        throw;
    }
    Free(dialog);
    return saved;
}

// --- TORVOSESkinImagePreview ------------------------------------------------------------

TORVOSESkinImagePreview::TORVOSESkinImagePreview(TComponent* AOwner) : TNUXCustomControl(AOwner)
{
    SetAutoSize(true);
    SetFocusOnClick(true);
    // Capturing the mouse lets a drag go on when the pointer leaves the control.
    SetControlStyle(ControlStyle() | TControlStyle{csCaptureMouse});
}

// Only the pointer is kept, so the image has to outlive the preview or be replaced first. A null
// image gives a natural size of 0 x 0 and paints nothing. There is no test for an unchanged
// pointer: setting the same image again still resizes and repaints.
void TORVOSESkinImagePreview::SetImage(TNUXSkinImage* AValue)
{
    FImage = AValue;
    ImageChanged();
}

void TORVOSESkinImagePreview::ImageChanged()
{
    // While the grip is dragged the bounds are the user's; adjusting here would snap the image
    // back in mid-drag.
    if (FDragKind != sihtSizeGrip)
        AdjustSize();
    Invalidate();
}

void TORVOSESkinImagePreview::SetFrameIndex(Integer AValue)
{
    if (FFrameIndex != AValue) {
        FFrameIndex = AValue;
        Invalidate();
    }
}

void TORVOSESkinImagePreview::SetShowAllFrames(bool AValue)
{
    if (FShowAllFrames != AValue) {
        FShowAllFrames = AValue;
        // One frame and the whole strip differ in natural size, so a repaint alone would not do.
        ImageChanged();
    }
}

void TORVOSESkinImagePreview::SetShowGrid(bool AValue)
{
    if (FShowGrid != AValue) {
        FShowGrid = AValue;
        Invalidate();
    }
}

bool TORVOSESkinImagePreview::IsTilePointImage() const
{
    return FImage && FImage->ActualSizingMode() == ismTilePoint;
}

TSize TORVOSESkinImagePreview::NaturalSize() const
{
    if (!FImage || FImage->Empty())
        return {};
    if (FShowAllFrames)
        return {FImage->Width(), FImage->Height()};
    return FImage->FrameSize();
}

// Refusing during a grip drag keeps automatic sizing by any other route from undoing the stretch.
bool TORVOSESkinImagePreview::CanAutoSize(Integer& NewWidth, Integer& NewHeight)
{
    if (FDragKind == sihtSizeGrip)
        return false;
    const TSize size = NaturalSize();
    NewWidth = size.cx;
    NewHeight = size.cy;
    return true;
}

// Divides the client area as Paint does, so the handles stay on the drawn frame. Four frames
// across 130 pixels give 130 / 4 = 32 each, and the last 2 pixels belong to no frame.
TRect TORVOSESkinImagePreview::Frame0Rect() const
{
    TRect r = ClientRect();
    if (FShowAllFrames && FImage && FImage->FrameCount() > 0) {
        if (FImage->Layout() == ilHorizontal)
            r.Right = r.Left + RectWidth(r) / FImage->FrameCount();
        else
            r.Bottom = r.Top + RectHeight(r) / FImage->FrameCount();
    }
    return r;
}

// The position comes from frame 0, but the line runs across the whole client area. Margins are not
// scaled with a stretched image. In a frame 100 wide a right margin of 10 puts the line at x 89,
// the last pixel inside the margin.
TRect TORVOSESkinImagePreview::MarginLineRect(TORVOSESkinImagePreviewHitTest AKind) const
{
    if (!FImage || IsTilePointImage())
        return {};
    const TRect client = ClientRect();
    const TRect r = RectShrinkByMargins(Frame0Rect(), FImage->Margins());
    switch (AKind) {
    case sihtMarginLeft: return {r.Left, client.Top, r.Left + 1, client.Bottom};
    case sihtMarginTop: return {client.Left, r.Top, client.Right, r.Top + 1};
    case sihtMarginRight: return {r.Right - 1, client.Top, r.Right, client.Bottom};
    case sihtMarginBottom: return {client.Left, r.Bottom - 1, client.Right, r.Bottom};
    default: return {};
    }
}

// Start and width count along the tiling axis; the other axis spans frame 0. Start 12 and width 5
// in horizontal mode cover x 12 to 16. A width of 0 gives an empty rectangle, which is neither
// drawn nor hit.
TRect TORVOSESkinImagePreview::TilePartRect(Integer APart) const
{
    if (!IsTilePointImage())
        return {};
    const TNUXSkinImageTilePoint& tp = FImage->TilePoint();
    const Integer start = APart == 1 ? tp.Part1TileStart : tp.Part2TileStart;
    const Integer width = APart == 1 ? tp.Part1TileWidth : tp.Part2TileWidth;
    TRect r = Frame0Rect();
    if (FImage->TilePointMode() == tpmVertical) {
        r.Top = start;
        r.Bottom = start + width;
    } else {
        r.Left = start;
        r.Right = start + width;
    }
    return r;
}

TRect TORVOSESkinImagePreview::SizeGripRect() const
{
    const TRect c = ClientRect();
    return {c.Right - PreviewSizeGripSide, c.Bottom - PreviewSizeGripSide, c.Right, c.Bottom};
}

// Later tests overwrite earlier ones, so where handles overlap the last match wins. The size grip
// is tested last and stays within reach even where margin lines run through its corner.
TORVOSESkinImagePreviewHitTest TORVOSESkinImagePreview::HitTest(const TPoint& P) const
{
    if (!FImage)
        return sihtNone;
    auto inside = [&P](const TRect& r, Integer grow) {
        // The empty test must come before the growing: an empty rectangle at 0,0 inflated by 2
        // would become a 4 x 4 box that catches the pointer at the origin.
        return !IsEmptyRect(r) && PtInRect(RectInflate(r, grow, grow), P);
    };
    TORVOSESkinImagePreviewHitTest result = sihtNone;
    if (inside(TilePartRect(1), PreviewTileHitMargin))
        result = sihtTile1;
    if (inside(TilePartRect(2), PreviewTileHitMargin))
        result = sihtTile2;
    for (TORVOSESkinImagePreviewHitTest kind : {sihtMarginTop, sihtMarginRight, sihtMarginLeft, sihtMarginBottom})
        if (inside(MarginLineRect(kind), PreviewMarginHitMargin))
            result = kind;
    if (PtInRect(SizeGripRect(), P))
        result = sihtSizeGrip;
    return result;
}

TCursor TORVOSESkinImagePreview::GetCursor(const TPoint& P)
{
    // During a drag the cursor follows the dragged handle, even when the pointer has run ahead of
    // it.
    switch (FDragKind != sihtNone ? FDragKind : HitTest(P)) {
    case sihtTile1:
    case sihtTile2: return crSizeAll;
    case sihtSizeGrip: return crSizeNWSE;
    case sihtMarginLeft:
    case sihtMarginRight: return crHSplit;
    case sihtMarginTop:
    case sihtMarginBottom: return crVSplit;
    default: return crDefault;
    }
}

void TORVOSESkinImagePreview::Paint()
{
    if (!FImage)
        return;
    HDC dc = Canvas()->Handle();
    const TRect client = ClientRect();
    // At least one frame, as the count divides the client size below.
    const Integer count = std::max(1, FImage->FrameCount());
    if (FShowAllFrames) {
        const bool horizontal = FImage->Layout() == ilHorizontal;
        const Integer step = (horizontal ? RectWidth(client) : RectHeight(client)) / count;
        for (Integer i = 0; i < count; ++i) {
            const TRect r = horizontal ? TRect{client.Left + i * step, client.Top, client.Left + (i + 1) * step, client.Bottom}
                                       : TRect{client.Left, client.Top + i * step, client.Right, client.Top + (i + 1) * step};
            FImage->Draw(dc, r, i);
        }
    } else {
        FImage->Draw(dc, client, FFrameIndex);
    }
    if (FShowGrid)
        DrawHandles(dc);
}

void TORVOSESkinImagePreview::DrawHandles(HDC DC)
{
    // The drag frame stands in for all other handles while the image is being stretched.
    if (FDragKind == sihtSizeGrip) {
        ORVOSEDrawDragFrame(DC, ClientRect());
        return;
    }
    HBRUSH red = CreateSolidBrush(PreviewHandleColor);
    if (IsTilePointImage()) {
        for (Integer part : {1, 2}) {
            const TRect r = TilePartRect(part);
            if (!IsEmptyRect(r)) {
                const RECT rr = ToRECT(r);
                FrameRect(DC, &rr, red);
            }
        }
    } else {
        for (TORVOSESkinImagePreviewHitTest kind : {sihtMarginLeft, sihtMarginTop, sihtMarginRight, sihtMarginBottom}) {
            const RECT rr = ToRECT(MarginLineRect(kind));
            FillRect(DC, &rr, red);
        }
    }
    DeleteObject(red);
    if (FImage->ContentOffsets() != TRect{}) {
        const TRect r = RectShrinkByMargins(Frame0Rect(), FImage->ContentOffsets());
        HPEN pen = CreatePen(PS_DOT, 1, PreviewHandleColor);
        HGDIOBJ oldPen = SelectObject(DC, pen);
        HGDIOBJ oldBrush = SelectObject(DC, GetStockObject(NULL_BRUSH));
        Rectangle(DC, r.Left, r.Top, r.Right, r.Bottom);
        SelectObject(DC, oldBrush);
        SelectObject(DC, oldPen);
        DeleteObject(pen);
    }
}

void TORVOSESkinImagePreview::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TNUXCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button == mbLeft) {
        FDragLastPoint = {X, Y};
        FDragKind = HitTest(FDragLastPoint);
        // Shows the drag frame at once instead of at the first move.
        if (FDragKind == sihtSizeGrip)
            Invalidate();
    }
}

void TORVOSESkinImagePreview::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TNUXCustomControl::MouseUp(Button, Shift, X, Y);
    if (Button == mbLeft && FDragKind != sihtNone) {
        // Cleared first: ImageChanged skips the resize while the kind is sihtSizeGrip, and the
        // preview would keep its stretched size.
        FDragKind = sihtNone;
        ImageChanged();
    }
}

void TORVOSESkinImagePreview::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    TNUXCustomControl::MouseMove(Shift, X, Y);
    if (FDragKind == sihtNone || !FImage)
        return;
    const TPoint delta{X - FDragLastPoint.X, Y - FDragLastPoint.Y};
    TPoint consumed;
    switch (FDragKind) {
    case sihtTile1:
    case sihtTile2: {
        const Integer along = DragTilePart(FDragKind == sihtTile1 ? 1 : 2, delta);
        (FImage->TilePointMode() == tpmVertical ? consumed.Y : consumed.X) = along;
        break;
    }
    case sihtSizeGrip: consumed = DragSizeGrip(delta); break;
    case sihtMarginLeft:
    case sihtMarginRight: consumed.X = DragMargin(delta); break;
    default: consumed.Y = DragMargin(delta); break;
    }
    // Only the part that took effect is added. With the last point at 50 and the pointer at 58, a
    // handle that moved by 3 leaves the point at 53, and the other 5 pixels are tried again at the
    // next move.
    FDragLastPoint.X += consumed.X;
    FDragLastPoint.Y += consumed.Y;
    if (consumed.X || consumed.Y)
        Invalidate();
}

// Proposes a tile point with one start moved, then reads what the image really took. From start 10
// with a delta of 5 the wanted start is 15; if the image ends up at 13, the result is 5 + (13 -
// 15) = 3, and at 10 it is 0.
Integer TORVOSESkinImagePreview::DragTilePart(Integer APart, const TPoint& ADelta)
{
    const Integer d = FImage->TilePointMode() == tpmVertical ? ADelta.Y : ADelta.X;
    if (!d)
        return 0;
    TNUXSkinImageTilePoint proposed = FImage->TilePoint();
    Integer& start = APart == 1 ? proposed.Part1TileStart : proposed.Part2TileStart;
    start += d;
    // Copied before the event, because start refers into the proposed value, which the handler may
    // change.
    const Integer wanted = start;
    FOnEditTilePoint(this, proposed);
    const Integer actual = APart == 1 ? FImage->TilePoint().Part1TileStart : FImage->TilePoint().Part2TileStart;
    return d + (actual - wanted);
}

// Right and bottom margins count from the far edge, so they shrink as the pointer moves right or
// down, hence the sign of -1. A right margin of 10 dragged by 4 proposes 6; if the image takes 8,
// the result is 4 - (8 - 6) = 2.
Integer TORVOSESkinImagePreview::DragMargin(const TPoint& ADelta)
{
    TRect proposed = FImage->Margins();
    Integer d = 0;
    Integer TRect::*side = nullptr;
    Integer sign = 1;
    switch (FDragKind) {
    case sihtMarginLeft: side = &TRect::Left, d = ADelta.X; break;
    case sihtMarginTop: side = &TRect::Top, d = ADelta.Y; break;
    case sihtMarginRight: side = &TRect::Right, d = ADelta.X, sign = -1; break;
    default: side = &TRect::Bottom, d = ADelta.Y, sign = -1; break;
    }
    if (!d)
        return 0;
    proposed.*side += sign * d;
    const Integer wanted = proposed.*side;
    FOnEditMargins(this, proposed);
    return d + sign * (FImage->Margins().*side - wanted);
}

// The image can be stretched but not made smaller than its natural size, and a tile-point image
// stretches along its tiling axis only. At a natural width of 100, a delta of -20 gives 100 again
// and consumes nothing.
TPoint TORVOSESkinImagePreview::DragSizeGrip(const TPoint& ADelta)
{
    const TSize natural = NaturalSize();
    const bool tilePoint = IsTilePointImage();
    const bool fixedWidth = tilePoint && FImage->TilePointMode() == tpmVertical;
    const bool fixedHeight = tilePoint && FImage->TilePointMode() == tpmHorizontal;
    const Integer w = fixedWidth ? natural.cx : std::max(natural.cx, Width() + ADelta.X);
    const Integer h = fixedHeight ? natural.cy : std::max(natural.cy, Height() + ADelta.Y);
    // Worked out before SetBounds, after which Width and Height return the new size.
    const TPoint consumed{w - Width(), h - Height()};
    SetBounds(Left(), Top(), w, h);
    return consumed;
}
