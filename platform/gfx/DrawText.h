#pragma once
// DrawText: formatted text in a rectangle with the DC's font and colours.
//
// - Lines end at CR, LF or CR LF unless DT_SINGLELINE, where those characters
//   take no room. Line height is the font's cell height, plus its external
//   leading with DT_EXTERNALLEADING.
// - DT_WORDBREAK breaks lines at spaces (the spaces at a break are dropped);
//   a word wider than the rectangle breaks between characters, or, with
//   DT_END_ELLIPSIS, stays whole and is cut with the ellipsis.
// - DT_END_ELLIPSIS cuts every line wider than the rectangle to the characters
//   that fit before "...".
// - DT_EXPANDTABS sets tab stops every 8 average character widths; without it
//   tabs take no room.
// - "&x" underlines x and "&&" is "&", unless DT_NOPREFIX; DT_HIDEPREFIX hides
//   the underlines, DT_PREFIXONLY draws only them.
// - DT_CENTER and DT_RIGHT align each line; DT_VCENTER and DT_BOTTOM place a
//   DT_SINGLELINE line, centred lines rounding toward the top.
// - Drawing is clipped to the rectangle unless DT_NOCLIP.
// - DT_CALCRECT draws nothing and sets the rectangle's right to left plus the
//   widest line and its bottom to top plus the height of all lines (an empty
//   text is one empty line).
// Answers the height of the text, or with DT_VCENTER / DT_BOTTOM the offset
// from the rectangle's top to the bottom of the text; 0 on failure.
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/GdiTypes.h"

int DrawTextW(HDC hdc, const WideChar* text, int count, RECT* rect, UINT format);
inline int DrawText(HDC hdc, const WideChar* text, int count, RECT* rect, UINT format)
{
    return DrawTextW(hdc, text, count, rect, format);
}

// The lines that DrawText with DT_WORDBREAK | DT_NOPREFIX makes of the text
// in a rectangle `width` wide, with the DC's font; none for a bad DC.
std::vector<std::u16string> WordBreakLines(HDC hdc, std::u16string_view text, int width);
