/*
 * GDI helpers for solid, framed, gradient and patterned fills, tiling, alpha blending and layered
 * windows, with some work on raw 32-bit pixel arrays. The functions that take a TColor resolve it
 * with ColorToRGB and draw nothing for clNone; the others take a plain COLORREF. Pixel arrays hold
 * their rows one after another without padding. Brushes made here are deleted before the function
 * returns, while the section from CreateSection32 passes to the caller.
 */
#include "Common/Common.Drawing.h"

#include "platform/gfx/GdiLimits.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Geometry.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/Layered.h"
#include "platform/win/Window.h"

HBITMAP CreateSection32(Integer AWidth, Integer AHeight, RGBQUAD*& ABits, bool AZeroed)
{
    BITMAPINFO info{};
    InitBitmapInfoHeader32(info.bmiHeader, AWidth, AHeight);
    void* bits = nullptr;
    // With AZeroed false the pixels cannot be relied on to start at zero, so the caller must write
    // them before reading. ABits stays valid only as long as the bitmap does.
    HBITMAP bitmap = AZeroed ? CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits)
                             : CreateDIBSectionForOverwrite(&info, &bits);
    if (!bitmap)
        throw EOutOfMemory(SOutOfMemory);
    ABits = static_cast<RGBQUAD*>(bits);
    return bitmap;
}

void FillRectSolid(HDC DC, const TRect& R, COLORREF AColor)
{
    HBRUSH brush = CreateSolidBrush(AColor);
    RECT r = ToRECT(R);
    FillRect(DC, &r, brush);
    DeleteObject(brush);
}

void FillRectWithColor(HDC DC, const TRect& R, TColor AColor)
{
    if (AColor != clNone)
        FillRectSolid(DC, R, ColorToRGB(AColor));
}

void FillRectBlack(HDC DC, const TRect& R)
{
    RECT r = ToRECT(R);
    // A stock brush belongs to the system and is not deleted.
    FillRect(DC, &r, GetStockObject(BLACK_BRUSH));
}

void FrameRectWithColor(HDC DC, const TRect& R, TColor AColor, Integer ACount)
{
    if (AColor == clNone)
        return;
    HBRUSH brush = CreateSolidBrush(ColorToRGB(AColor));
    RECT r = ToRECT(R);
    // Each round draws a one-pixel frame and steps inwards, so ACount is the thickness of the
    // border.
    for (Integer i = 0; i < ACount; ++i) {
        FrameRect(DC, &r, brush);
        r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    }
    DeleteObject(brush);
}

void FillRectBorders(HDC DC, const TRect& R, TColor AColor, TNUXBorders ABorders, Integer AWidth)
{
    if (AColor == clNone)
        return;
    const COLORREF rgb = ColorToRGB(AColor);
    // The strips lie inside R and overlap in the corners, which does not show because they share
    // one solid colour.
    if (ABorders.Contains(mLeft))
        FillRectSolid(DC, {R.Left, R.Top, R.Left + AWidth, R.Bottom}, rgb);
    if (ABorders.Contains(mRight))
        FillRectSolid(DC, {R.Right - AWidth, R.Top, R.Right, R.Bottom}, rgb);
    if (ABorders.Contains(mTop))
        FillRectSolid(DC, {R.Left, R.Top, R.Right, R.Top + AWidth}, rgb);
    if (ABorders.Contains(mBottom))
        FillRectSolid(DC, {R.Left, R.Bottom - AWidth, R.Right, R.Bottom}, rgb);
}

bool NeedsPlatformDrawText(std::u16string_view AText, UINT AFormat)
{
    // An ampersand counts only without DT_NOPREFIX, when DrawText reads it as a prefix mark: "R&D"
    // gives true for format 0 and false for DT_NOPREFIX.
    return AText.find(u'\r') != std::u16string_view::npos ||
           (AFormat & (DT_WORDBREAK | DT_EXPANDTABS | DT_EXTERNALLEADING | DT_HIDEPREFIX | DT_PREFIXONLY)) ||
           (!(AFormat & DT_NOPREFIX) && AText.find(u'&') != std::u16string_view::npos);
}

void AlignmentsOfFormat(UINT AFormat, TAlignment& AHorzAlign, TVerticalAlignment& AVertAlign)
{
    // DT_LEFT and DT_TOP are 0 and cannot be tested, so they are what remains. If several flags
    // are set, right wins over centre and bottom over middle.
    AHorzAlign = AFormat & DT_RIGHT ? taRightJustify : AFormat & DT_CENTER ? taCenter : taLeftJustify;
    AVertAlign = AFormat & DT_BOTTOM ? taAlignBottom : AFormat & DT_VCENTER ? taVerticalCenter : taAlignTop;
}

void FillRectGradientLines(HDC DC, const TRect& R, COLORREF AColor1, COLORREF AColor2, bool AHorizontal)
{
    const Integer lines = AHorizontal ? R.Right - R.Left : R.Bottom - R.Top;
    double ch[3] = {double(GetRValue(AColor1)), double(GetGValue(AColor1)), double(GetBValue(AColor1))};
    // Divides by the number of lines, so the last line stays one step short of AColor2: a channel
    // going from 0 to 100 over 4 lines takes 0, 25, 50, 75. Doubles keep the fractions that bytes
    // would lose at each step.
    const double step[3] = {(double(GetRValue(AColor2)) - ch[0]) / lines, (double(GetGValue(AColor2)) - ch[1]) / lines,
                            (double(GetBValue(AColor2)) - ch[2]) / lines};
    for (Integer i = 0; i < lines; ++i) {
        const TRect line = AHorizontal ? TRect{R.Left + i, R.Top, R.Left + i + 1, R.Bottom}
                                       : TRect{R.Left, R.Top + i, R.Right, R.Top + i + 1};
        FillRectSolid(DC, line, RGB(Byte(ch[0]), Byte(ch[1]), Byte(ch[2])));
        for (int k = 0; k < 3; ++k)
            ch[k] += step[k];
    }
}

void FillRectCellPattern(HDC DC, const TRect& R, COLORREF AColor1, COLORREF AColor2, Integer ACellSize)
{
    // The tile is two cells wide and high, so a cell may take at most half the largest side; other
    // sizes draw nothing.
    if (ACellSize <= 0 || ACellSize > kMaxSurfaceSide / 2)
        return;
    TBitmap pattern;
    pattern.SetPixelFormat(pf24bit);
    pattern.SetSize(2 * ACellSize, 2 * ACellSize);
    HDC dc = pattern.Canvas()->Handle();
    FillRectSolid(dc, {0, 0, 2 * ACellSize, 2 * ACellSize}, AColor1);
    // AColor2 goes into the top-left and bottom-right cells, which gives a checkerboard when the
    // tile repeats.
    FillRectSolid(dc, {0, 0, ACellSize, ACellSize}, AColor2);
    FillRectSolid(dc, {ACellSize, ACellSize, 2 * ACellSize, 2 * ACellSize}, AColor2);
    HBRUSH brush = CreatePatternBrush(pattern.Handle());
    RECT r = ToRECT(R);
    // The pattern is aligned to the DC's brush origin, not to the corner of R.
    FillRect(DC, &r, brush);
    DeleteObject(brush);
}

void AlphaBlendDC(HDC DC, HDC SourceDC, const TRect& R, const TRect& ASource, Byte AAlpha, bool APerPixelAlpha)
{
    // AAlpha fades the source as a whole. With per-pixel alpha, the source colours must already be
    // multiplied by their alpha, as AC_SRC_ALPHA requires.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, AAlpha, APerPixelAlpha ? AC_SRC_ALPHA : Byte(0)};
    AlphaBlend(DC, R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top, SourceDC, ASource.Left, ASource.Top,
               ASource.Right - ASource.Left, ASource.Bottom - ASource.Top, blend);
}

void UpdateLayeredWindowFromDC(HWND Wnd, HDC SourceDC, const TRect& R, Byte AAlpha)
{
    const LONG_PTR exStyle = GetWindowLongPtr(Wnd, GWL_EXSTYLE);
    // UpdateLayeredWindow fails for a window without this style, so it is added first.
    if (!(exStyle & WS_EX_LAYERED))
        SetWindowLongPtr(Wnd, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
    const POINT position{R.Left, R.Top}, source{0, 0};
    const SIZE size{R.Right - R.Left, R.Bottom - R.Top};
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, AAlpha, AC_SRC_ALPHA};
    // Also moves and sizes the window to R; the picture is read from 0, 0 of SourceDC.
    UpdateLayeredWindow(Wnd, 0, &position, &size, SourceDC, &source, 0, &blend, ULW_ALPHA);
}

void OffsetRegionByWindowOrg(HDC DC, HRGN ARegion)
{
    POINT org;
    GetWindowOrgEx(DC, &org);
    // Turns logical coordinates into device ones, which clip regions use: with the origin at 10,
    // 20, a region at 15, 25 moves to 5, 5.
    OffsetRgn(ARegion, -org.x, -org.y);
}

void TileBlt(HDC DC, HDC SourceDC, const TRect& R, const TRect& ASource)
{
    // An empty source would also give the loops below a step of 0, and they would not end.
    if (IsEmptyRect(R) || IsEmptyRect(ASource))
        return;
    const Integer sw = ASource.Right - ASource.Left, sh = ASource.Bottom - ASource.Top;
    const int saved = SaveDC(DC);
    // Cuts the tiles that reach past R: a width of 25 with tiles of 10 starts them at 0, 10 and
    // 20, and the last shows only 5 pixels. RestoreDC brings the old clipping back.
    IntersectClipRect(DC, R.Left, R.Top, R.Right, R.Bottom);
    for (Integer y = R.Top; y < R.Bottom; y += sh)
        for (Integer x = R.Left; x < R.Right; x += sw)
            BitBlt(DC, x, y, sw, sh, SourceDC, ASource.Left, ASource.Top, SRCCOPY);
    RestoreDC(DC, saved);
}

std::vector<TRect> PixelRunsExcept(const RGBQUAD* APixels, Integer AWidth, Integer AHeight, RGBQUAD AKey)
{
    auto isKey = [&](const RGBQUAD& q) {
        // The fourth byte is ignored, so a pixel that differs from the key only there still counts
        // as key.
        return q.rgbRed == AKey.rgbRed && q.rgbGreen == AKey.rgbGreen && q.rgbBlue == AKey.rgbBlue;
    };
    std::vector<TRect> runs;
    for (Integer y = 0; y < AHeight; ++y) {
        const RGBQUAD* row = APixels + size_t(y) * size_t(AWidth);
        for (Integer x = 0; x < AWidth;) {
            if (isKey(row[x])) {
                ++x;
                continue;
            }
            const Integer start = x;
            while (x < AWidth && !isKey(row[x]))
                ++x;
            // The right end is exclusive: key, other, other, key gives a run from 1 to 3. Runs are
            // not joined across rows.
            runs.push_back({start, y, x, y + 1});
        }
    }
    return runs;
}

void RotatePixels(const RGBQUAD* ASource, Integer AWidth, Integer AHeight, TNUXBitmapRotation ARotation,
                  bool AFlipVertically, RGBQUAD* ATarget)
{
    const Integer w = AWidth, h = AHeight;
    const bool swap = ARotation == br90 || ARotation == br270;
    // A quarter turn exchanges the sides, so target rows are then h pixels long. ATarget needs
    // room for w * h pixels and must not overlap ASource, which is still being read while the
    // target is written.
    const Integer nw = swap ? h : w, nh = swap ? w : h;
    for (Integer y = 0; y < h; ++y) {
        const RGBQUAD* row = ASource + size_t(y) * size_t(w);
        for (Integer x = 0; x < w; ++x) {
            Integer tx = x, ty = y;
            switch (ARotation) {
            // Turns counter-clockwise: in a 3 by 2 picture the top-right pixel 2, 0 goes to 0, 0.
            // br270 turns clockwise, taking 0, 0 to 1, 0.
            case br90: tx = y, ty = w - 1 - x; break;
            case br180: tx = w - 1 - x, ty = h - 1 - y; break;
            case br270: tx = h - 1 - y, ty = x; break;
            default: break;
            }
            // The flip follows the turn, so it counts in the target's height.
            if (AFlipVertically)
                ty = nh - 1 - ty;
            ATarget[size_t(ty) * size_t(nw) + size_t(tx)] = row[x];
        }
    }
}
