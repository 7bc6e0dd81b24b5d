// The screen canvas, and measuring and writing Unicode text.
#include <algorithm>

#include "platform/win/Painting.h"
#include "version3/NUX/NUX.Graphics.h"

namespace v3 {

IMPLEMENT_CLASS(TNUXScreenCanvas)

namespace {

// Created by the first call of ScreenCanvas and freed by FinalizeScreenCanvas, which also resets
// the pointer; a later call would create a new canvas.
TNUXScreenCanvas* gScreenCanvas = nullptr;

constexpr std::u16string_view Ellipsis = u"...";

TSize PlainExtent(HDC DC, std::u16string_view AText)
{
    // The zeros remain as the result if GDI fails to measure.
    SIZE s{};
    GetTextExtentPoint32W(DC, AText.data(), int(AText.size()), &s);
    return {s.cx, s.cy};
}

void WriteClipped(HDC DC, const TPoint& P, const TRect& R, std::u16string_view AText)
{
    RECT clip = ToRECT(R);
    ExtTextOutW(DC, P.X, P.Y, ETO_CLIPPED, &clip, AText.data(), UINT(AText.size()), nullptr);
}

} // namespace

void FinalizeScreenCanvas()
{
    FreeAndNil(gScreenCanvas);
}

TNUXScreenCanvas::~TNUXScreenCanvas() { Release(); }

// DCX_LOCKWINDOWUPDATE gives a DC that can be drawn on even while LockWindowUpdate is in force.
void TNUXScreenCanvas::CreateHandle() { SetHandle(GetDCEx(0, 0, DCX_CACHE | DCX_LOCKWINDOWUPDATE)); }

void TNUXScreenCanvas::Release()
{
    if (!HandleAllocated())
        return;
    // The canvas gives up the handle before the DC goes back to the system, so it does not keep
    // one that is no longer its own. A second call finds no handle and does nothing.
    HDC dc = FHandle;
    SetHandle(0);
    ReleaseDC(0, dc);
}

TNUXScreenCanvas* ScreenCanvas()
{
    if (!gScreenCanvas)
        gScreenCanvas = New<TNUXScreenCanvas>();
    return gScreenCanvas;
}

void WideTextExtent(HDC DC, std::u16string_view AText, TSize& ASize)
{
    ASize = PlainExtent(DC, AText);
    TEXTMETRICW metrics;
    // Slanted letters can lean past their advance width, so an italic font gets two extra pixels.
    if (GetTextMetricsW(DC, &metrics) && metrics.tmItalic)
        ASize.cx += 2;
}

void MeasureTextWithFont(TFont* AFont, std::u16string_view AText, TSize& ASize)
{
    TNUXScreenCanvas* canvas = ScreenCanvas();
    HDC dc = canvas->Handle();
    HGDIOBJ old = SelectObject(dc, AFont->Handle());
    WideTextExtent(dc, AText, ASize);
    // The old font is selected again before the DC is released, so that AFont's handle does not
    // stay selected in it.
    SelectObject(dc, old);
    canvas->Release();
}

Integer FontTextHeight(TFont* AFont)
{
    TSize size;
    MeasureTextWithFont(AFont, u"Qq", size);
    return size.cy;
}

// Measures the text and places it in R, shortening AText itself when it is too wide and an
// ellipsis is wanted. The result counts the characters kept from the original, without the dots,
// which the highlighting code needs to limit its range.
Integer WideTextLayout(HDC DC, const TRect& R, bool AEndEllipsis, TAlignment AHorzAlign,
                       TVerticalAlignment AVertAlign, UnicodeString& AText, TSize& ASize, TPoint& AOrigin)
{
    WideTextExtent(DC, AText, ASize);
    Integer kept = Integer(AText.size());
    if (AEndEllipsis && RectWidth(R) < ASize.cx) {
        const TSize ellipsis = PlainExtent(DC, Ellipsis);
        // With R 50 wide and dots 9 wide, the text may take 42 pixels. If the dots alone are wider
        // than R, the room is 0 rather than negative.
        const Integer room = std::max(RectWidth(R) - ellipsis.cx + 1, 0);
        int fit = 0;
        SIZE s;
        GetTextExtentExPointW(DC, AText.data(), int(AText.size()), room, &fit, nullptr, &s);
        kept = fit;
        AText.resize(size_t(fit));
        AText += Ellipsis;
        // The size is taken again, since the alignment below must work with the shortened text.
        WideTextExtent(DC, AText, ASize);
    }
    switch (AVertAlign) {
    case taAlignTop: AOrigin.Y = R.Top; break;
    case taAlignBottom: AOrigin.Y = R.Bottom - ASize.cy; break;
    // Text larger than R gets an origin outside it: 20 high in a rectangle from 0 to 10 starts at
    // -5. The clipping when writing cuts off the rest.
    default: AOrigin.Y = (R.Top + R.Bottom - ASize.cy) / 2; break;
    }
    switch (AHorzAlign) {
    case taLeftJustify: AOrigin.X = R.Left; break;
    case taRightJustify: AOrigin.X = R.Right - ASize.cx; break;
    default: AOrigin.X = (R.Left + R.Right - ASize.cx) / 2; break;
    }
    return kept;
}

void WideTextOut(HDC DC, std::u16string_view AText, const TRect& R, TAlignment AHorzAlign,
                 TVerticalAlignment AVertAlign, bool AEndEllipsis)
{
    if (IsEmptyRect(R))
        return;
    // Text at the left top corner needs no measuring, so it is written straight away without a
    // copy.
    if (AHorzAlign == taLeftJustify && AVertAlign == taAlignTop && !AEndEllipsis) {
        WriteClipped(DC, {R.Left, R.Top}, R, AText);
        return;
    }
    UnicodeString text(AText);
    TSize size;
    TPoint origin;
    WideTextLayout(DC, R, AEndEllipsis, AHorzAlign, AVertAlign, text, size, origin);
    WriteClipped(DC, origin, R, text);
}

void WideDrawText(HDC DC, std::u16string_view AText, const TRect& R, UINT AFormat)
{
    if (IsEmptyRect(R))
        return;
    if (NeedsPlatformDrawText(AText, AFormat)) {
        // DrawTextW honours vertical centring and bottom alignment only for single lines, so the
        // flag is added when the text neither wraps nor contains a carriage return.
        if (!(AFormat & DT_WORDBREAK) && AText.find(u'\r') == std::u16string_view::npos)
            AFormat |= DT_SINGLELINE;
        RECT r = ToRECT(R);
        DrawTextW(DC, AText.data(), int(AText.size()), &r, AFormat);
        return;
    }
    TAlignment horz;
    TVerticalAlignment vert;
    AlignmentsOfFormat(AFormat, horz, vert);
    WideTextOut(DC, AText, R, horz, vert, AFormat & DT_END_ELLIPSIS);
}

void WideTextOutHighlighted(HDC DC, std::u16string_view AText, const TRect& R, TAlignment AHorzAlign,
                            TVerticalAlignment AVertAlign, bool AEndEllipsis, Integer AHighlightStart,
                            Integer AHighlightFinish, TColor AHighlightBackground, TColor AHighlightText)
{
    if (AHighlightStart >= AHighlightFinish) {
        WideTextOut(DC, AText, R, AHorzAlign, AVertAlign, AEndEllipsis);
        return;
    }
    UnicodeString text(AText);
    TSize size;
    TPoint origin;
    const Integer fit = WideTextLayout(DC, R, AEndEllipsis, AHorzAlign, AVertAlign, text, size, origin);
    // Characters beyond those kept have no place on screen.
    const Integer start = std::clamp(AHighlightStart, 0, fit);
    // Both ends are held within the kept characters, so the dots are not highlighted. With 5 kept,
    // 3 to 9 becomes 3 to 5, and 7 to 9 becomes the empty range 5 to 5.
    const Integer finish = std::clamp(std::min(fit, AHighlightFinish), start, fit);
    const std::u16string_view view(text);
    // The left edge is found by measuring the text before the highlight, without the italic
    // allowance, which would shift it by two pixels.
    const Integer left = origin.X + PlainExtent(DC, view.substr(0, size_t(start))).cx;
    const TRect highlight{left, R.Top, left + PlainExtent(DC, view.substr(size_t(start), size_t(finish - start))).cx,
                          R.Bottom};
    // The text is written twice from the same origin, first outside the highlight and then inside
    // it, so the letters meet at the edges. The first clip must be undone before the second is
    // set, or the two would leave nothing to draw on.
    int saved = SaveDC(DC);
    ExcludeClipRectR(DC, highlight);
    WriteClipped(DC, origin, R, text);
    RestoreDC(DC, saved);
    saved = SaveDC(DC);
    IntersectClipRectR(DC, highlight);
    FillRectWithColor(DC, highlight, AHighlightBackground);
    const COLORREF oldColor = SetTextColor(DC, ColorToRGB(AHighlightText));
    WriteClipped(DC, origin, R, text);
    SetTextColor(DC, oldColor);
    RestoreDC(DC, saved);
}

void WideTextOutVertical(HDC DC, std::u16string_view AText, const TRect& R, TAlignment AHorzAlign,
                         TVerticalAlignment AVertAlign, bool AEndEllipsis)
{
    if (IsEmptyRect(R))
        return;
    const Integer w = RectWidth(R), h = RectHeight(R);
    // Drawn across a layer turned on its side: its width is R's height.
    TNUXAlphaLayer upright(w, h), sideways(h, w);
    // The present background is copied in first, so that the text is drawn over it and the pixels
    // around the letters return unchanged.
    BitBlt(upright.Handle(), 0, 0, w, h, DC, R.Left, R.Top, SRCCOPY);
    RotatePixels(upright.Bits(), w, h, br270, false, sideways.Bits());
    HDC dc = sideways.Handle();
    // A new layer's DC has its own defaults, so brush, font, colours and background mode are taken
    // over from the target DC.
    SelectObject(dc, GetCurrentObject(DC, OBJ_BRUSH));
    SelectObject(dc, GetCurrentObject(DC, OBJ_FONT));
    SetTextColor(dc, GetTextColor(DC));
    SetBkMode(dc, GetBkMode(DC));
    SetBkColor(dc, GetBkColor(DC));
    WideTextOut(dc, AText, sideways.GetClientRect(), AHorzAlign, AVertAlign, AEndEllipsis);
    // GDI may hold back drawing calls in a batch; they must be finished before the layer's pixels
    // are read directly.
    GdiFlush();
    RotatePixels(sideways.Bits(), h, w, br90, false, upright.Bits());
    upright.DrawCopy(DC, {R.Left, R.Top});
}

void TextOutAt(HDC DC, Integer X, Integer Y, std::u16string_view AText, UINT AOptions)
{
    // No rectangle is passed, so unlike WriteClipped only the clip region of the DC limits the
    // text.
    ExtTextOutW(DC, X, Y, AOptions, nullptr, AText.data(), UINT(AText.size()), nullptr);
}

} // namespace v3
