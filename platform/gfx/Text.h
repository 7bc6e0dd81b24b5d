#pragma once
// GDI text: fonts from LOGFONT, text metrics, extents and fit counts, and
// ExtTextOut. Text is written in the text colour with alpha 0, anti-aliased
// (the colour mixed into each pixel by the glyph's coverage); the reference
// point is the top-left of the text cell. See FontEngine.h for how faces are
// found and why widths are sums of character widths.
#include "platform/gfx/GdiTypes.h"

HFONT CreateFontIndirectW(const LOGFONTW* font);
inline HFONT CreateFontIndirect(const LOGFONTW* font)
{
    return CreateFontIndirectW(font);
}
BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* metrics);
inline BOOL GetTextMetrics(HDC hdc, TEXTMETRICW* metrics)
{
    return GetTextMetricsW(hdc, metrics);
}
// Width of the text and the font's cell height.
BOOL GetTextExtentPoint32W(HDC hdc, const WideChar* text, int count, SIZE* size);
inline BOOL GetTextExtentPoint32(HDC hdc, const WideChar* text, int count, SIZE* size)
{
    return GetTextExtentPoint32W(hdc, text, count, size);
}
// With fit: how many characters fit in maxExtent, and dx (when given) the
// extents of those; without fit, dx receives every extent. Extent i is the
// width of characters 0 .. i.
BOOL GetTextExtentExPointW(HDC hdc, const WideChar* text, int count, int maxExtent, int* fit, int* dx, SIZE* size);
inline BOOL GetTextExtentExPoint(HDC hdc, const WideChar* text, int count, int maxExtent, int* fit, int* dx, SIZE* size)
{
    return GetTextExtentExPointW(hdc, text, count, maxExtent, fit, dx, size);
}
// ETO_OPAQUE fills rect with the background colour; ETO_CLIPPED clips the
// text to rect. Without ETO_OPAQUE, the OPAQUE background mode fills the text
// cell. dx, when given, sets the advance of each character.
BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, const WideChar* text, UINT count,
                 const int* dx);
inline BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, const WideChar* text, UINT count,
                       const int* dx)
{
    return ExtTextOutW(hdc, x, y, options, rect, text, count, dx);
}
BOOL TextOutW(HDC hdc, int x, int y, const WideChar* text, int count);
inline BOOL TextOut(HDC hdc, int x, int y, const WideChar* text, int count)
{
    return TextOutW(hdc, x, y, text, count);
}

// What a font's text is drawn with: fonts of the same drawing write the same
// pixels whatever their handles. The face is resolved now if it was not yet;
// faces are never freed, so one never takes another's address. Empty for a
// handle that is not a font.
struct TFontDrawing {
    const void* Face = nullptr;
    bool Underline = false;
    bool StrikeOut = false;
    bool operator==(const TFontDrawing&) const = default;
};
TFontDrawing FontDrawing(HFONT font);

// Private fonts from memory (fonts carried inside skins): the handle removes
// them again; count receives the number of faces. 0 when the data holds no font.
HANDLE AddFontMemResourceEx(const void* data, DWORD size, void* reserved, DWORD* count);
BOOL RemoveFontMemResourceEx(HANDLE fonts);
