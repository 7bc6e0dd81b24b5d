#pragma once
// Glyph coverage of shaped text, shared by GDI and GDI+ text. Internal.
#include "platform/gfx/FontEngine.h"
#include "platform/gfx/GdiObjects.h"

namespace detail {

// One byte of coverage per pixel; X and Y place its top-left relative to the
// pen start on the baseline.
struct TCoverage {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    std::vector<Byte> Alpha;
};

TCoverage RenderCoverage(const TFontFace& face, const TTextLine& line, bool underline, bool strikeOut);

// Mixes color into the DC's bitmap by coverage placed with its pen start at
// (x, baseline) in bitmap pixels; touched pixels get alpha 0. clip (bitmap
// pixels) narrows the DC's own clip when given.
void BlendCoverage(TGdiDC& dc, const TCoverage& cov, int x, int baseline, COLORREF color, const RECT* clip);

// Writes a shaped line with the DC's font, colours and background mode;
// (x, y) is the top-left of the text cell in logical coordinates.
void DrawTextLine(TGdiDC& dc, int x, int y, const TTextLine& line, const RECT* clipLogical);

// Text split at line breaks and, with wrap, broken into lines no wider than
// maxWidth as DrawText's DT_WORDBREAK does.
std::vector<std::u16string> LayoutTextLines(const TFontFace& face, std::u16string_view text, int maxWidth, bool wrap);

} // namespace detail
