#pragma once
// GDI fills and copies that both editor generations paint with: solid and
// gradient fills, two-colour cell patterns, tiling, turning pixels by right
// angles, and the runs of pixels that a window shape is built from.
#include <vector>

#include "Common/Common.Geometry.h"
#include "platform/classes/TypeInfo.h"
#include "platform/gfx/Gdi.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Graphics.h"

// A top-down 32-bit section bitmap and its pixels; EOutOfMemory when the
// platform makes none. Not zeroed, memory taken again keeps what it held: for
// a caller that writes every pixel before it reads any.
HBITMAP CreateSection32(Integer AWidth, Integer AHeight, RGBQUAD*& ABits, bool AZeroed = true);

void FillRectSolid(HDC DC, const TRect& R, COLORREF AColor);
// In platform colours, resolved with ColorToRGB; clNone draws nothing.
void FillRectWithColor(HDC DC, const TRect& R, TColor AColor);
// Transparent black on 32-bit surfaces.
void FillRectBlack(HDC DC, const TRect& R);
// ACount nested one-pixel frames, from R inward.
void FrameRectWithColor(HDC DC, const TRect& R, TColor AColor, Integer ACount = 1);
// Strips AWidth wide inside R on the chosen sides.
void FillRectBorders(HDC DC, const TRect& R, TColor AColor, TNUXBorders ABorders, Integer AWidth);
// One line (a row, or with AHorizontal a column) at a time, each channel
// starting at AColor1's and growing by the difference over the line count,
// truncated.
void FillRectGradientLines(HDC DC, const TRect& R, COLORREF AColor1, COLORREF AColor2, bool AHorizontal);
// Cells of ACellSize in two colours, AColor2 at the top left, tiled from the
// DC's brush origin; sizes beyond the largest surface draw nothing.
void FillRectCellPattern(HDC DC, const TRect& R, COLORREF AColor1, COLORREF AColor2, Integer ACellSize);
// Whether the text needs the platform's DrawTextW for the format (line
// breaks, tabs, prefixes); else one line drawn by hand does, aligned by
// AlignmentsOfFormat.
bool NeedsPlatformDrawText(std::u16string_view AText, UINT AFormat);
void AlignmentsOfFormat(UINT AFormat, TAlignment& AHorzAlign, TVerticalAlignment& AVertAlign);

// With per-pixel alpha the source must be premultiplied.
void AlphaBlendDC(HDC DC, HDC SourceDC, const TRect& R, const TRect& ASource, Byte AAlpha, bool APerPixelAlpha);
// Makes the window layered when it is not, and gives it R's position and
// size with the premultiplied pixels of the source DC from (0, 0) at the
// constant alpha.
void UpdateLayeredWindowFromDC(HWND Wnd, HDC SourceDC, const TRect& R, Byte AAlpha);
// Moves the region by minus the DC's window origin.
void OffsetRegionByWindowOrg(HDC DC, HRGN ARegion);

// Copies of ASource at its own size from R's top-left corner, clipped to R;
// nothing when either is empty.
void TileBlt(HDC DC, HDC SourceDC, const TRect& R, const TRect& ASource);
// The runs, one pixel high, of the pixels whose colour (alpha aside) is not
// AKey, row by row from the top.
std::vector<TRect> PixelRunsExcept(const RGBQUAD* APixels, Integer AWidth, Integer AHeight, RGBQUAD AKey);

DECLARE_ENUM(TNUXBitmapRotation, br0, br90, br180, br270)
// AWidth x AHeight top-down pixels turned by the rotation (br90 counter-
// clockwise) into ATarget, AHeight x AWidth for br90 and br270; then, with
// AFlipVertically, mirrored top to bottom. The buffers must not overlap.
void RotatePixels(const RGBQUAD* ASource, Integer AWidth, Integer AHeight, TNUXBitmapRotation ARotation,
                  bool AFlipVertically, RGBQUAD* ATarget);
