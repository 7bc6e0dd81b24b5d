// Measuring, placing and drawing text.
#include <algorithm>
#include <limits>
#include <vector>

#include "Common/Common.Paths.h"
#include "NUX/Graphics/NUX.Graphics.h"
#include "platform/os/Files.h"

namespace {

// The width of the text in the DC's font, without corrections.
Integer TextWidth(HDC DC, std::u16string_view text)
{
    // Starts at zero, so a failed measurement gives a width of 0.
    SIZE s{};
    GetTextExtentPoint32W(DC, text.data(), int(text.size()), &s);
    return s.cx;
}

// What an italic font adds to a text's width: half its average character.
Integer ItalicCorrection(HDC DC)
{
    // A failed query counts as not italic. An italic font with an average width of 7 adds 3, as
    // the division drops the half.
    TEXTMETRICW tm;
    return GetTextMetricsW(DC, &tm) && tm.tmItalic ? tm.tmAveCharWidth / 2 : 0;
}

void AddItalicCorrection(HDC DC, TSize& ASize)
{
    ASize.cx += ItalicCorrection(DC);
}

// The italic correction and the end ellipsis's width of the DC's font, kept
// for the font measured last on the thread: captions are placed one after
// another in few fonts, and a font's handle is never given to another font.
// So is the last cut text's size: captions of one style cut to a few texts.
struct TFontMeasures {
    HGDIOBJ Font = 0;
    Integer Italic = 0;
    Integer Ellipsis = -1; // measured at the first cut
    UnicodeString Cut;
    TSize CutSize;
};

TFontMeasures& MeasuresOf(HDC DC)
{
    thread_local TFontMeasures last;
    const HGDIOBJ font = GetCurrentObject(DC, OBJ_FONT);
    // A change of font drops the ellipsis width and the cut text along with the correction, since
    // all of them hold for one font only. With no font to identify, nothing is reused.
    if (!font || font != last.Font)
        last = TFontMeasures{font, ItalicCorrection(DC), -1, {}, {}};
    return last;
}

// Runs fn(dc) with the font selected into the screen canvas.
template <class F>
void WithFontOnScreen(TFont* AFont, F&& fn)
{
    TNUXScreenCanvas* canvas = ScreenCanvas();
    HDC dc = canvas->Handle();
    // The screen canvas is shared, so its former font goes back in before the release.
    HGDIOBJ old = SelectObject(dc, AFont->Handle());
    fn(dc);
    SelectObject(dc, old);
    canvas->Release();
}

bool NeedsPosition(TAlignment AHorzAlign, TVerticalAlignment AVertAlign, bool AEndEllipsis)
{
    // Left and top without an ellipsis put the text at the rectangle's corner, so callers can skip
    // measuring altogether.
    return AHorzAlign != taLeftJustify || AVertAlign != taAlignTop || AEndEllipsis;
}

void WriteText(HDC DC, const TPoint& P, const TRect& R, std::u16string_view text)
{
    RECT clip = ToRECT(R);
    ExtTextOutW(DC, P.X, P.Y, ETO_CLIPPED, &clip, text.data(), UINT(text.size()), nullptr);
}

} // namespace

void MeasureText(HDC DC, std::u16string_view AText, TSize& ASize)
{
    SIZE s{};
    GetTextExtentPoint32W(DC, AText.data(), int(AText.size()), &s);
    ASize = {s.cx, s.cy};
    AddItalicCorrection(DC, ASize);
}

void MeasureTextEx(HDC DC, std::u16string_view AText, UINT AFlags, Integer AMaxWidth, TSize& ASize)
{
    // DT_CALCRECT draws nothing and only adjusts this rectangle. With DT_WORDBREAK in AFlags,
    // AMaxWidth is the width at which lines break.
    RECT r{0, 0, AMaxWidth, 2};
    DrawTextW(DC, AText.data(), int(AText.size()), &r, AFlags | DT_CALCRECT);
    ASize = {r.right - r.left, r.bottom - r.top};
    AddItalicCorrection(DC, ASize);
}

void MeasureTextWithFont(TFont* AFont, std::u16string_view AText, TSize& ASize)
{
    WithFontOnScreen(AFont, [&](HDC dc) { MeasureText(dc, AText, ASize); });
}

void MeasureTextWithFontEx(TFont* AFont, std::u16string_view AText, UINT AFlags, Integer AMaxWidth, TSize& ASize)
{
    WithFontOnScreen(AFont, [&](HDC dc) { MeasureTextEx(dc, AText, AFlags, AMaxWidth, ASize); });
}

Integer MeasureTextHeight(HDC DC)
{
    TSize size;
    MeasureText(DC, u"Qq", size);
    return size.cy;
}

Integer MeasureFontTextHeight(TFont* AFont)
{
    Integer height = 0;
    WithFontOnScreen(AFont, [&](HDC dc) { height = MeasureTextHeight(dc); });
    return height;
}

// Measures the text, cuts it if asked and too wide, adds the margins and then places the result.
// AText is changed in place by a cut; the return value is the number of its original characters
// left, without the ellipsis, which DrawTextWithHighlight needs to limit its range.
Integer CalculateTextPosition(HDC DC, const TRect& R, bool AEndEllipsis, TAlignment AHorzAlign,
                              TVerticalAlignment AVertAlign, UnicodeString& AText, TSize& ASize, TPoint& APoint,
                              const TRect& AMargins)
{
    // With the ellipsis, the text's extents come with its size, for the cut
    // that a text too wide needs.
    TFontMeasures& font = MeasuresOf(DC);
    const Integer italic = font.Italic;
    auto measure = [&](int* AExtents) {
        SIZE s{};
        // With no fit count asked for, the limit of 0 is ignored and the extents of the whole text
        // are filled in; each is the width from the start through that character.
        GetTextExtentExPointW(DC, AText.data(), int(AText.size()), 0, nullptr, AExtents, &s);
        ASize = {s.cx + italic, s.cy};
    };
    // Past any room until measured: a DC that measures nothing keeps nothing.
    thread_local std::vector<int> extents;
    extents.assign(AEndEllipsis ? AText.size() : 0, std::numeric_limits<int>::max());
    measure(extents.empty() ? nullptr : extents.data());
    Integer kept = Integer(AText.size());
    if (AEndEllipsis && ASize.cx > RectWidth(R)) {
        static constexpr char16_t ellipsis[] = u"\u2026";
        if (font.Ellipsis < 0)
            font.Ellipsis = TextWidth(DC, ellipsis);
        // The cut text is measured with the italic correction too.
        const Integer room = std::max(RectWidth(R) - font.Ellipsis - italic, 0);
        Integer fit = 0;
        while (fit < kept && extents[size_t(fit)] <= room)
            ++fit;
        kept = fit;
        AText.resize(size_t(fit));
        AText += ellipsis;
        // Cut starts out empty while a cut text ends in the ellipsis, so the first one never
        // matches by accident. The size is stored before the margins are added, because those
        // differ from call to call.
        if (AText == font.Cut) {
            ASize = font.CutSize;
        } else {
            measure(nullptr);
            font.Cut = AText;
            font.CutSize = ASize;
        }
    }
    // Margins enlarge the size and leave R alone, so they move right, bottom and centred text but
    // not left or top. A text 40 wide with margins of 5 and 5, right-aligned in 0 to 100, starts
    // at 50.
    ASize.cx += AMargins.Left + AMargins.Right;
    ASize.cy += AMargins.Top + AMargins.Bottom;
    switch (AVertAlign) {
    case taAlignTop: APoint.Y = R.Top; break;
    case taAlignBottom: APoint.Y = R.Bottom - ASize.cy; break;
    default: APoint.Y = (R.Top + R.Bottom - ASize.cy) / 2; break;
    }
    switch (AHorzAlign) {
    case taLeftJustify: APoint.X = R.Left; break;
    case taRightJustify: APoint.X = R.Right - ASize.cx; break;
    // A text wider than R starts left of it: 120 in 0 to 100 gives -10. DrawSingleLineText can
    // pull such a point back to the edge.
    default: APoint.X = (R.Left + R.Right - ASize.cx) / 2; break;
    }
    return kept;
}

Integer CalculateTextPosition(HDC DC, const TRect& R, bool AEndEllipsis, TAlignment AHorzAlign,
                              TVerticalAlignment AVertAlign, UnicodeString& AText, TSize& ASize, TPoint& APoint)
{
    return CalculateTextPosition(DC, R, AEndEllipsis, AHorzAlign, AVertAlign, AText, ASize, APoint, TRect{});
}

void DrawSingleLineText(HDC DC, const UnicodeString& AText, const TRect& R, TAlignment AHorzAlign,
                        TVerticalAlignment AVertAlign, bool AEndEllipsis, bool APreventTopLeftExceed)
{
    RECT r = ToRECT(R);
    if (RectWidth(R) <= 0 || RectHeight(R) <= 0 || AText.empty() || !RectVisible(DC, &r))
        return;
    if (!NeedsPosition(AHorzAlign, AVertAlign, AEndEllipsis)) {
        WriteText(DC, {R.Left, R.Top}, R, AText);
        return;
    }
    // Positioning may cut the text, so it works on a copy and the caller's string stays whole.
    UnicodeString text = AText;
    TSize size;
    TPoint p;
    CalculateTextPosition(DC, R, AEndEllipsis, AHorzAlign, AVertAlign, text, size, p);
    // Text too large for R then shows its beginning and loses its end to the clipping, instead of
    // losing both sides.
    if (APreventTopLeftExceed)
        p = {std::max(p.X, R.Left), std::max(p.Y, R.Top)};
    WriteText(DC, p, R, text);
}

UINT AlignmentFlags(TAlignment AAlignment)
{
    return AAlignment == taRightJustify ? DT_RIGHT : AAlignment == taCenter ? DT_CENTER : DT_LEFT;
}

void DrawTextInRect(HDC DC, const UnicodeString& AText, const TRect& R, UINT AFlags)
{
    if (RectWidth(R) <= 0 || RectHeight(R) <= 0)
        return;
    if (NeedsPlatformDrawText(AText, AFlags)) {
        // DrawText honours vertical centring and bottom alignment only for a single line, so the
        // flag is added when neither word wrap nor a carriage return asks for more lines.
        if (!(AFlags & DT_WORDBREAK) && AText.find(u'\r') == UnicodeString::npos)
            AFlags |= DT_SINGLELINE;
        RECT r = ToRECT(R);
        DrawTextW(DC, AText.data(), int(AText.size()), &r, AFlags);
        return;
    }
    TAlignment horz;
    TVerticalAlignment vert;
    AlignmentsOfFormat(AFlags, horz, vert);
    DrawSingleLineText(DC, AText, R, horz, vert, AFlags & DT_END_ELLIPSIS);
}

void DrawTextWithHighlight(HDC DC, const UnicodeString& AText, const TRect& R, TAlignment AHorzAlign,
                           TVerticalAlignment AVertAlign, bool AEndEllipsis, Integer AHighlightStart,
                           Integer AHighlightFinish, TColor ABackColor, TColor ATextColor)
{
    RECT r = ToRECT(R);
    // With nothing to highlight the plain drawing does the job; it also makes its own checks for
    // an empty or hidden rectangle.
    if (AHighlightStart >= AHighlightFinish || RectWidth(R) <= 0 || RectHeight(R) <= 0 || AText.empty() ||
        !RectVisible(DC, &r)) {
        DrawSingleLineText(DC, AText, R, AHorzAlign, AVertAlign, AEndEllipsis);
        return;
    }
    UnicodeString text = AText;
    TPoint p{R.Left, R.Top};
    Integer kept = Integer(text.size());
    if (NeedsPosition(AHorzAlign, AVertAlign, AEndEllipsis)) {
        TSize size;
        kept = CalculateTextPosition(DC, R, AEndEllipsis, AHorzAlign, AVertAlign, text, size, p);
    }
    // The characters [start, finish) of those kept.
    const Integer start = std::clamp(AHighlightStart, 0, kept), finish = std::clamp(AHighlightFinish, 0, kept);
    const std::u16string_view view(text);
    const Integer left = p.X + TextWidth(DC, view.substr(0, size_t(start)));
    const TRect highlight{left, R.Top, left + TextWidth(DC, view.substr(size_t(start), size_t(finish - start))),
                          R.Bottom};

    // The whole text is drawn twice from the same point, first outside the highlight and then
    // inside it, so a glyph that crosses the border changes colour there without moving. An empty
    // highlight excludes nothing, and the first pass alone shows the text.
    int saved = SaveDC(DC);
    ExcludeClipRectByRect(DC, highlight);
    WriteText(DC, p, R, text);
    RestoreDC(DC, saved);
    if (start >= finish)
        return;
    // The fill must come between the passes, or it would cover the highlighted characters.
    FillRectWithColor(DC, highlight, ABackColor);
    saved = SaveDC(DC);
    IntersectClipRectByRect(DC, highlight);
    const COLORREF oldColor = SetTextColor(DC, ColorToRGB(ATextColor));
    WriteText(DC, p, R, text);
    SetTextColor(DC, oldColor);
    RestoreDC(DC, saved);
}

void DrawVerticalText(HDC DC, const UnicodeString& AText, const TRect& R, TAlignment AHorzAlign,
                      TVerticalAlignment AVertAlign, bool AEndEllipsis)
{
    if (RectWidth(R) <= 0 || RectHeight(R) <= 0)
        return;
    TNUXBitmap bitmap(R, pf32bit);
    HDC dc = bitmap.Canvas()->Handle();
    // The bitmap starts with what the DC already shows, so the text is drawn over the real
    // background and copying the whole rectangle back keeps it.
    BitBlt(dc, 0, 0, bitmap.Width(), bitmap.Height(), DC, R.Left, R.Top, SRCCOPY);
    // Turning the background first lets the text be drawn as a normal horizontal line: a rectangle
    // of 20 by 100 becomes 100 by 20, so AHorzAlign acts along the height of R. The opposite turn
    // later sets background and text upright together.
    bitmap.Rotate(br270, false);
    dc = bitmap.Canvas()->Handle();
    // Font, colours and background mode belong to a DC, so the bitmap's own DC needs the caller's
    // settings before the text is drawn.
    SelectObject(dc, GetCurrentObject(DC, OBJ_BRUSH));
    SelectObject(dc, GetCurrentObject(DC, OBJ_FONT));
    SetTextColor(dc, GetTextColor(DC));
    SetBkColor(dc, GetBkColor(DC));
    SetBkMode(dc, GetBkMode(DC));
    DrawSingleLineText(dc, AText, bitmap.ClientRect(), AHorzAlign, AVertAlign, AEndEllipsis);
    bitmap.Rotate(br90, false);
    BitBlt(DC, R.Left, R.Top, bitmap.Width(), bitmap.Height(), bitmap.Canvas()->Handle(), 0, 0, SRCCOPY);
}

void TextOutAt(HDC DC, Integer X, Integer Y, std::u16string_view AText, UINT AOptions)
{
    ExtTextOutW(DC, X, Y, AOptions, nullptr, AText.data(), UINT(AText.size()), nullptr);
}

void ShortenFileNameToWidth(TCanvas* ACanvas, Integer AMaxWidth, UnicodeString& AFileName)
{
    // The callback measures with ACanvas, so its font must be set before the call for the width to
    // hold.
    ShortenPathToWidth(AFileName, AMaxWidth, [&](const UnicodeString& text) { return ACanvas->TextWidth(text); });
}
