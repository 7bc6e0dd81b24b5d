/*
 * Loads skin pictures with their sizing and paints textures into rects of another size. Loading
 * clamps the tile spans to the picture, and Draw uses them if there are any, otherwise the
 * margins. For spans, picture and target are split by the same function into five parts that match
 * pair by pair: the ends and the centre keep their picture width, while the two spans between them
 * take up the difference.
 */
#include "version2/SkinEditor/ORVOSkinTexture.h"

#include <algorithm>

#include "Common/Common.TextureGuides.h"
#include "platform/gfx/Gdi.h"

namespace v2 {

IMPLEMENT_CLASS(TORVOTexture)
IMPLEMENT_CLASS(TORVOSkinBmp32)

// --- Texture -------------------------------------------------------------------------

void TORVOTexture::Assign(TPersistent* ASource)
{
    // Any other source supplies just the picture, and the present sizing stays.
    if (auto* source = dynamic_cast<TORVOTexture*>(ASource)) {
        StretchMode = source->StretchMode;
        Margins = source->Margins;
        TileLeft = source->TileLeft;
        TileLeftWidth = source->TileLeftWidth;
        TileRight = source->TileRight;
        TileRightWidth = source->TileRightWidth;
    }
    TMyCustomBitmap::Assign(ASource);
}

void TORVOTexture::LoadFromStream(TStream* AStream, const TORVOTextureLoadParams& AParams)
{
    // The picture comes first because the clamping below needs its Width().
    TMyCustomBitmap::LoadFromStream(AStream);
    Margins = AParams.Margins;
    StretchMode = AParams.StretchMode;
    // A skin's spans may reach past the picture; unclamped they would give
    // parts of negative width.
    const TORVOTileSpans spans = ClampTileSpans(
        {AParams.TileLeft, AParams.TileLeftWidth, AParams.TileRight, AParams.TileRightWidth}, Width());
    TileLeft = spans.TileLeft;
    TileLeftWidth = spans.TileLeftWidth;
    TileRight = spans.TileRight;
    TileRightWidth = spans.TileRightWidth;
}

void TORVOTexture::Draw(TCanvas* ACanvas, const TRect& ARect)
{
    if (HasTileSpans())
        DrawTiled(ACanvas, this, StretchMode == 0, TileSpans(), GetClientRect(), ARect);
    else
        DrawFramed(ACanvas, ARect, Margins);
}

// --- 32-bit picture ----------------------------------------------------------------

Integer TORVOSkinBmp32::HitTest(Integer X, Integer Y)
{
    // Only frame 0 counts: 0 is outside it, 1 a pixel with alpha up to 49, 2 one with 50 or more.
    const TRect frame = GetFrameRect(0);
    if (X < frame.Left || Y < frame.Top || X >= frame.Right || Y >= frame.Bottom)
        return 0;
    return GetAlpha(X, Y) >= 50 ? 2 : 1;
}

void TORVOSkinBmp32::LoadFromStream(TStream* AStream, const TORVOTextureLoadParams& AParams)
{
    TDrelvoBitmap32::LoadFromStream(AStream);
    // Stored one higher than in the settings and capped: 0 gives 1, 1 gives 2, and 2 or more gives
    // 3.
    StretchMode = Byte(std::min<Integer>(AParams.StretchMode, 2) + 1);
    Margins = AParams.Margins;
}

// --- Tiled rows ------------------------------------------------------------------------

TORVOTileSpans ClampTileSpans(const TORVOTileSpans& ASpans, Integer APictureWidth)
{
    const TTextureTileSections s = ClampTextureTileSections(
        {ASpans.TileLeft, ASpans.TileLeftWidth, ASpans.TileRight, ASpans.TileRightWidth}, APictureWidth);
    return {s.Start1, s.Length1, s.Start2, s.Length2};
}

// For a picture 100 wide with spans 20 to 30 and 60 to 70, both the centre and the right end are
// 30 wide. In a target from 0 to 200 the left end is 0 to 20, the right 170 to 200 and the centre
// (30 + 160 - 30) / 2 = 80 to 110, so the spans grow to 20 to 80 and 110 to 170.
TORVOTileRow SplitTileRow(const TRect& R, const TORVOTileSpans& ASpans, Integer APictureWidth)
{
    TORVOTileRow row;
    const Integer rightWidth = APictureWidth - ASpans.TileRight - ASpans.TileRightWidth;
    const Integer centreWidth = ASpans.TileRight - ASpans.TileLeft - ASpans.TileLeftWidth;
    row.Left = {R.Left, R.Top, R.Left + ASpans.TileLeft, R.Bottom};
    row.Right = {R.Right - rightWidth, R.Top, R.Right, R.Bottom};
    row.Centre = {row.Left.Right, R.Top, row.Right.Left, R.Bottom};
    // Without a left span the centre sticks to the left end and the right span alone takes the
    // difference; the next case mirrors this.
    if (ASpans.TileLeftWidth <= 0) {
        row.Centre.Right = row.Centre.Left + centreWidth;
    } else if (ASpans.TileRightWidth <= 0) {
        row.Centre.Left = row.Centre.Right - centreWidth;
    } else {
        const Integer spaceLeft = row.Left.Right + ASpans.TileLeftWidth;
        const Integer spaceRight = row.Right.Left - ASpans.TileRightWidth;
        row.Centre.Left = (spaceLeft + spaceRight - centreWidth) / 2;
        row.Centre.Right = row.Centre.Left + centreWidth;
    }
    row.LeftSpan = {row.Left.Right, R.Top, row.Centre.Left, R.Bottom};
    row.RightSpan = {row.Centre.Right, R.Top, row.Right.Left, R.Bottom};
    return row;
}

void DrawTiled(TCanvas* ACanvas, TMyCustomBitmap* ATexture, bool AStretchSpans, const TORVOTileSpans& ASpans,
               const TRect& ASrc, const TRect& ADest)
{
    if (ATexture->Empty())
        return;
    const TORVOTileRow src = SplitTileRow(ASrc, ASpans, ATexture->Width());
    // Uses the picture's width for the target too, which is what keeps the ends and the centre
    // unscaled.
    const TORVOTileRow dest = SplitTileRow(ADest, ASpans, ATexture->Width());
    HDC destDC = ACanvas->Handle(), srcDC = ATexture->Canvas()->Handle();
    auto copy = [&](const TRect& ADestPart, const TRect& ASrcPart) {
        if (ADestPart.Width() > 0 && ADestPart.Height() > 0 && ASrcPart.Width() > 0)
            BitBlt(destDC, ADestPart.Left, ADestPart.Top, ADestPart.Width(), ADestPart.Height(), srcDC,
                   ASrcPart.Left, ASrcPart.Top, SRCCOPY);
    };
    // The left part is painted last of the three, so it wins where a narrow target makes them
    // overlap.
    copy(dest.Right, src.Right);
    copy(dest.Centre, src.Centre);
    copy(dest.Left, src.Left);
    // Here 0 stretches a span and 1 tiles it.
    const Byte mode = AStretchSpans ? 0 : 1;
    DrawRectWithMode(destDC, srcDC, dest.RightSpan, mode, src.RightSpan);
    DrawRectWithMode(destDC, srcDC, dest.LeftSpan, mode, src.LeftSpan);
}

} // namespace v2
