#pragma once
// Glyph coverage of shaped text, shared by GDI and GDI+ text. Internal.
#include "platform/gfx/FontEngine.h"
#include "platform/gfx/GdiObjects.h"

namespace detail {

TCoverage RenderCoverage(const TFontFace& face, const TTextLine& line, bool underline, bool strikeOut);

// Mixes color into the DC's bitmap by coverage placed with its pen start at
// (x, baseline) in bitmap pixels; touched pixels get alpha 0. clip (bitmap
// pixels) narrows the DC's own clip when given.
void BlendCoverage(TGdiDC& dc, const TCoverage& cov, int x, int baseline, COLORREF color, const RECT* clip);

// Writes a shaped line with the DC's font, colours and background mode;
// (x, y) is the top-left of the text cell in logical coordinates. plain is
// the line's coverage when known (for a font without underline or
// strike-out).
void DrawTextLine(TGdiDC& dc, int x, int y, const TTextLine& line, const RECT* clipLogical,
                  const TCoverage* plain = nullptr);

// Text split at line breaks and, with wrap, broken into lines no wider than
// maxWidth as DrawText's DT_WORDBREAK does.
std::vector<std::u16string> LayoutTextLines(const TFontFace& face, std::u16string_view text, int maxWidth, bool wrap);

} // namespace detail
