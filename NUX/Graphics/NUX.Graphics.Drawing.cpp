// Fills, frames, arrows, blits, memory DCs and clip helpers.
#include <algorithm>
#include <cmath>

#include "Common/Common.Drawing.h"
#include "NUX/Graphics/NUX.Graphics.h"
#include "NUX/Graphics/NUX.Graphics.Gdiplus.h"
#include "platform/gfx/GdiLimits.h"
#include "platform/rtl/Geometry.h"
#include "platform/win/Layered.h"

// Paints simple shapes with GDI, copies or blends bitmaps between device contexts, and handles
// clip regions and off-screen DCs. The functions keep no state of their own: they work on the DC
// or canvas passed in, and many only settle special colours or source rectangles before handing
// over to a more general helper. Two pairs belong together, CreateMemoryDC with FreeMemoryDC and
// GetClipRegionCopy with SelectAndFreeClipRegion, because the second of each frees what the first
// created. Some calls leave the DC's clip or origin changed for whatever is drawn next.
void FillRectGradient(HDC DC, const TRect& R, TColor AColor1, TColor AColor2)
{
    if (RectHeight(R) <= 0)
        return;
    // clNone stands for a missing end colour: the other colour then fills the rectangle flat, and
    // clNone never reaches the gradient code.
    if (AColor1 == clNone)
        FillRectWithColor(DC, R, AColor2);
    else if (AColor2 == clNone || AColor2 == AColor1)
        FillRectWithColor(DC, R, AColor1);
    else
        FillRectGradientLines(DC, R, ColorToRGB(AColor1), ColorToRGB(AColor2), false);
}

void FillRectGradientHorizontal(HDC DC, const TRect& R, TColor AColor1, TColor AColor2)
{
    if (RectWidth(R) <= 0)
        return;
    if (AColor1 == clNone)
        FillRectWithColor(DC, R, AColor2);
    else if (AColor2 == clNone)
        FillRectWithColor(DC, R, AColor1);
    else
        FillRectGradientLines(DC, R, ColorToRGB(AColor1), ColorToRGB(AColor2), true);
}

void FillRectCheckerboard(HDC DC, const TRect& R, Integer ACellSize)
{
    FillRectPattern(DC, R, 0xFFFFFF, 0xBFBFBF, ACellSize);
}

void FillRectPattern(HDC DC, const TRect& R, TColor AColor1, TColor AColor2, Integer ACellSize)
{
    FillRectCellPattern(DC, R, ColorToRGB(AColor1), ColorToRGB(AColor2), ACellSize);
}

void FillFramedRect(TCanvas* ACanvas, const TRect& R, Integer AWidth)
{
    HDC dc = ACanvas->Handle();
    // The whole rectangle goes black first and the centre is painted over it, so the frame is what
    // stays uncovered. With AWidth 2, a 10 by 10 rectangle keeps a 6 by 6 centre.
    FillRectWithColor(dc, R, clBlack);
    FillRectWithColor(dc, RectInflate(R, -AWidth, -AWidth), 0x8F2929);
}

void DrawTwoColorBorders(HDC DC, const TRect& R, TColor AOuterColor, TColor AInnerColor, TNUXBorders ABorders)
{
    FillRectBorders(DC, R, AOuterColor, ABorders, 1);
    // The second line moves inwards only on the sides named in ABorders, so on a side without a
    // border it still runs to the edge of R.
    FillRectBorders(DC, RectShrinkByMarginsOn(R, {1, 1, 1, 1}, ABorders), AInnerColor, ABorders, 1);
}

void DrawArrow(HDC DC, const TRect& R, TColor AColor, Integer AKind, const TNUXScaleFactor* AScaleFactor)
{
    if (AColor == clNone)
        return;
    const Integer a = AScaleFactor ? AScaleFactor->Apply(2) : 2;
    // The odd side 2a + 1 gives the arrow a middle pixel; a = 2 makes a square of 5 by 5.
    const TRect sq = RectCenter(R, 2 * a + 1, 2 * a + 1);
    const Integer midX = sq.Left + a, midY = sq.Top + a;
    HBRUSH brush = CreateSolidBrush(ColorToRGB(AColor));
    // Each step draws one line across the arrow, 2i + 1 pixels long, starting at the tip: a = 2
    // gives lines of 1, 3 and 5 pixels.
    for (Integer i = 0; i <= a; ++i) {
        RECT line;
        switch (AKind) {
        case 0: line = {sq.Left + i, midY - i, sq.Left + i + 1, midY + i + 1}; break;
        case 1: line = {sq.Right - i, midY - i, sq.Right - i + 1, midY + i + 1}; break;
        case 2: line = {midX - i, sq.Top + i, midX + i + 1, sq.Top + i + 1}; break;
        default: line = {midX - i, sq.Bottom - i, midX + i + 1, sq.Bottom - i + 1}; break;
        }
        FillRect(DC, &line, brush);
    }
    DeleteObject(brush);
}

void FillDownTriangle(HDC DC, const TRect& R, TColor AColor, const TSize& ASize)
{
    if (AColor == clNone)
        return;
    const TRect box = RectCenter(R, ASize.cx, ASize.cy + 1);
    HBRUSH brush = CreateSolidBrush(ColorToRGB(AColor));
    // Each row is a pixel shorter at both ends than the one above. A size of 7 by 3 gives rows of
    // 7, 5, 3 and 1 pixels; the second test stops the loop when a narrow box runs out of width
    // first.
    for (Integer j = 0; j <= ASize.cy && box.Left + j < box.Right - j; ++j) {
        RECT line{box.Left + j, box.Top + j, box.Right - j, box.Top + j + 1};
        FillRect(DC, &line, brush);
    }
    DeleteObject(brush);
}

void DrawColorSwatch(TCanvas* ACanvas, const TRect& R, TAlphaColor AColor)
{
    HDC dc = ACanvas->Handle();
    const TRect frame = RectInflate(R, -1, -1);
    FrameRectWithColor(dc, frame, 0x808080);
    TRect swatch = RectInflate(frame, -1, -1);
    if (AColor == TAlphaColorDefault) {
        RECT r = ToRECT(swatch);
        DrawTextW(dc, u"?", 1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    } else {
        // The checkerboard goes down first so that it shows through a translucent AColor.
        FillRectCheckerboard(dc, swatch, 4);
        FillRectGdip(dc, swatch, AColor);
    }
    // Keeps later painting on this canvas off the finished swatch; the caller has to restore the
    // clip if it needs that area again.
    ExcludeClipRectByRect(dc, frame);
}

void DrawDottedFrame(HDC DC, const TRect& R, TColor AColor)
{
    DrawDottedRect(DC, R, AlphaColorFromColor(AColor == clDefault ? clBlack : AColor, 255));
}

void DrawDottedFrame(TCanvas* ACanvas, const TRect& R)
{
    DrawDottedFrame(ACanvas->Handle(), R, ACanvas->Font()->Color());
}

// --- Blits -----------------------------------------------------------------------

void BitBltRect(HDC DC, HDC SrcDC, const TRect& R, const TPoint& ASrcPoint)
{
    BitBlt(DC, R.Left, R.Top, RectWidth(R), RectHeight(R), SrcDC, ASrcPoint.X, ASrcPoint.Y, SRCCOPY);
}

void StretchBltRect(HDC DC, HDC SrcDC, const TRect& R, const TRect& ASrcRect)
{
    StretchBlt(DC, R.Left, R.Top, RectWidth(R), RectHeight(R), SrcDC, ASrcRect.Left, ASrcRect.Top,
               RectWidth(ASrcRect), RectHeight(ASrcRect), SRCCOPY);
}

void DrawBitmapAt(HDC DC, TBitmap* ABitmap, const TRect& R)
{
    // Only the top left corner of R is used; the size copied is the bitmap's own, so a smaller R
    // does not crop it.
    BitBlt(DC, R.Left, R.Top, ABitmap->Width(), ABitmap->Height(), ABitmap->Canvas()->Handle(), 0, 0, SRCCOPY);
}

void StretchOrTileRect(HDC DC, HDC SrcDC, const TRect& R, const TRect& ASrcRect, TNUXStretchMode AMode)
{
    if (AMode != isTile) {
        StretchBltRect(DC, SrcDC, R, ASrcRect);
        return;
    }
    TileBlt(DC, SrcDC, R, ASrcRect);
}

void AlphaBlendBitmap(HDC DC, TBitmap* ABitmap, const TRect& R, Byte AAlpha, bool APerPixelAlpha)
{
    AlphaBlendBitmap(DC, ABitmap, R, {0, 0, ABitmap->Width(), ABitmap->Height()}, AAlpha, APerPixelAlpha);
}

void AlphaBlendBitmap(HDC DC, TBitmap* ABitmap, const TRect& R, const TRect& ASrcRect, Byte AAlpha,
                      bool APerPixelAlpha)
{
    AlphaBlendDC(DC, ABitmap->Canvas()->Handle(), R, ASrcRect, AAlpha, APerPixelAlpha);
}

HDC CreateMemoryDC(HDC DC, const TRect& R, HBITMAP& ABitmap)
{
    HDC mem = CreateCompatibleDC(DC);
    ABitmap = CreateCompatibleBitmap(DC, RectWidth(R), RectHeight(R));
    SelectObject(mem, ABitmap);
    // With the origin at R's corner, callers draw in the same coordinates as on DC, and the point
    // (R.Left, R.Top) lands on the bitmap's pixel (0, 0).
    SetWindowOrgEx(mem, R.Left, R.Top, nullptr);
    RECT box;
    // Carries over the bounding box of DC's clip, so drawing outside it is skipped here too.
    if (GetClipBox(DC, &box) != ERROR)
        IntersectClipRect(mem, box.left, box.top, box.right, box.bottom);
    return mem;
}

void FreeMemoryDC(HDC AMemDC, HBITMAP ABitmap)
{
    // The DC goes first because GDI does not delete a bitmap that is still selected into a DC.
    DeleteDC(AMemDC);
    DeleteObject(ABitmap);
}

// --- Clipping and regions --------------------------------------------------------

void IntersectClipRectByRect(HDC DC, const TRect& R)
{
    IntersectClipRect(DC, R.Left, R.Top, R.Right, R.Bottom);
}

void ExcludeClipRectByRect(HDC DC, const TRect& R)
{
    ExcludeClipRect(DC, R.Left, R.Top, R.Right, R.Bottom);
}

HRGN GetClipRegionCopy(HDC DC)
{
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn returns 1 only when the DC has a clip region. Without one, or on failure, the
    // result is 0, which SelectAndFreeClipRegion turns into "no clipping".
    if (GetClipRgn(DC, rgn) == 1)
        return rgn;
    DeleteObject(rgn);
    return 0;
}

void SelectAndFreeClipRegion(HDC DC, HRGN ARegion)
{
    // SelectClipRgn works with a copy of the region, so the handle can be deleted straight
    // afterwards. A null handle removes the clip.
    SelectClipRgn(DC, ARegion);
    if (ARegion)
        DeleteObject(ARegion);
}

void MoveWindowOrgBy(HDC DC, const TPoint& P)
{
    // The signs are reversed because moving the window origin back by P moves the drawing forward
    // by P.
    OffsetWindowOrgEx(DC, -P.X, -P.Y, nullptr);
}

HRGN CreateRegionFromBitmap(TBitmap* ABitmap)
{
    TRGBColors colors;
    GetBitmapColors(ABitmap, colors);
    // The colour left out of the region: white for 1-bit bitmaps, magenta for the rest.
    const TRGBQuad key = ABitmap->PixelFormat() == pf1bit ? TRGBQuad{255, 255, 255, 0} : TRGBQuad{255, 0, 255, 0};
    const Integer w = ABitmap->Width(), h = ABitmap->Height();
    const std::vector<TRect> runs = colors.empty() ? std::vector<TRect>{} : PixelRunsExcept(colors.data(), w, h, key);
    if (runs.empty())
        return 0;
    TNUXRegionData data(Integer(runs.size()));
    for (size_t i = 0; i < runs.size(); ++i)
        data.SetRects(Integer(i), runs[i]);
    // The bounds span the full width but only the rows from the first run to the last, which
    // relies on the runs being ordered from top to bottom.
    return data.CreateHandle({0, runs.front().Top, w, runs.back().Bottom});
}

