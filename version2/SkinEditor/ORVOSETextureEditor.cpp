/*
 * Stateless geometry behind the texture dialog's guides: the dialog paints the rectangles computed
 * here and finds the grabbed guide by testing the mouse against the same ones, so a guide is
 * caught where it is drawn.
 */
#include "version2/SkinEditor/ORVOSETextureEditor.h"

#include "Common/Common.TextureGuides.h"

namespace v2 {

TRect ClampMargins(const TRect& AMargins, Integer AWidth, Integer AHeight)
{
    return ClampTextureMargins(AMargins, AWidth, AHeight);
}

TRect MarginLineRect(TORVOTextureGuide AGuide, const TRect& AMargins, const TSize& ASize)
{
    const Integer left = AMargins.Left, top = AMargins.Top;
    // Right and bottom margins count from the far edge: at width 100 a right margin of 10 gives
    // 90, and its line fills column 89.
    const Integer right = ASize.cx - AMargins.Right, bottom = ASize.cy - AMargins.Bottom;
    switch (AGuide) {
    case tgLeftMargin:
        return {left, 0, left + 1, ASize.cy};
    case tgTopMargin:
        return {0, top, ASize.cx, top + 1};
    case tgRightMargin:
        return {right - 1, 0, right, ASize.cy};
    case tgBottomMargin:
        return {0, bottom - 1, ASize.cx, bottom};
    default:
        return {};
    }
}

TRect TileSpanRect(Integer AStart, Integer ALength, const TSize& ASize)
{
    return {AStart, 0, AStart + ALength, ASize.cy};
}

TORVOTextureGuide HitTestGuides(const TPoint& APoint, const TSize& ASize, const TRect& AMargins,
                                const TORVOTileSpans& ASpans, const TORVOTextureParts& AParts)
{
    TORVOTextureGuide hit = tgNone;
    if (AParts.TileParams) {
        // The right span wins where the two overlap; a span of length 0 is an empty rectangle and
        // is not hit.
        if (PtInRect(TileSpanRect(ASpans.TileRight, ASpans.TileRightWidth, ASize), APoint))
            hit = tgRightTile;
        else if (PtInRect(TileSpanRect(ASpans.TileLeft, ASpans.TileLeftWidth, ASize), APoint))
            hit = tgLeftTile;
    }
    // Where lines cross, the later guide in this list wins, so bottom beats left.
    if (AParts.Margins)
        for (TORVOTextureGuide guide : {tgTopMargin, tgRightMargin, tgLeftMargin, tgBottomMargin})
            if (PtInRect(RectInflate(MarginLineRect(guide, AMargins, ASize), 2, 2), APoint))
                hit = guide;
    if (AParts.ViewParams && PtInRect(TRect{ASize.cx - 7, ASize.cy - 7, ASize.cx, ASize.cy}, APoint))
        hit = tgSizeGrip;
    return hit;
}

} // namespace v2
