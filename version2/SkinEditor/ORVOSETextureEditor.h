#pragma once
// The texture editor's guides: the four margins of nine-part drawing and the
// two tile spans over a picture, kept inside it, and which guide lies under
// a point of the canvas.
#include "platform/rtl/Geometry.h"
#include "platform/rtl/Types.h"
#include "version2/SkinEditor/ORVOSkinTexture.h"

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

} // namespace v2
