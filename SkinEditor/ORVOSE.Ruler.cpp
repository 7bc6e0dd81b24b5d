/*
 * Draws a pixel ruler in axis terms, along and across, so that one Paint serves both orientations;
 * AxisRect swaps the coordinates for a vertical ruler. The setters store a value and invalidate
 * when it differs, and Paint rebuilds the picture from the stored range, selection, cursor and
 * style. The style object reports its changes through OnChange, which the ruler hooks to repaint
 * itself. Selection and cursor count from the start of the range, not from the ruler's edge.
 */
#include "SkinEditor/ORVOSE.Ruler.h"

#include <algorithm>

#include "platform/gfx/DC.h"
#include "platform/gfx/DrawText.h"
#include "platform/rtl/Geometry.h"
#include "platform/rtl/NumberText.h"
#include "platform/vcl/Graphics.h"

IMPLEMENT_CLASS(TORVOSERulerOptionStyle)
IMPLEMENT_CLASS(TORVOSERuler)

namespace {

constexpr Integer RulerTickStep = 5;
constexpr Integer RulerSelectionBand = 30;
constexpr Integer RulerEndLabelWidth = 50;

void FillRulerRect(TCanvas* ACanvas, const TRect& R, TColor AColor)
{
    // DrawAxisText leaves the brush clear, so the solid style has to be set again before a fill.
    ACanvas->Brush()->SetStyle(bsSolid);
    ACanvas->Brush()->SetColor(AColor);
    ACanvas->FillRect(R);
}

} // namespace

// --- TORVOSERulerOptionStyle --------------------------------------------------------

TORVOSERulerOptionStyle::TORVOSERulerOptionStyle()
    : FColors{TColor(0xFCF4F3), TColor(0xFFFFFF), TColor(0x808080), TColor(0x808080),
              TColor(0xD2E4FF), TColor(0xFF9933), TColor(0xE1FFFF)}
{
}

void TORVOSERulerOptionStyle::Assign(TPersistent* ASource)
{
    auto* source = dynamic_cast<TORVOSERulerOptionStyle*>(ASource);
    // A null source or one of another class fails the cast and goes to the base class.
    if (!source) {
        TPersistent::Assign(ASource);
        return;
    }
    std::copy(std::begin(source->FColors), std::end(source->FColors), std::begin(FColors));
    FBorders = source->FBorders;
    Changed();
}

void TORVOSERulerOptionStyle::SetBorders(TORVOSERulerBorders AValue)
{
    if (AValue == FBorders)
        return;
    FBorders = AValue;
    Changed();
}

void TORVOSERulerOptionStyle::SetColor(Integer AIndex, TColor AValue)
{
    // AIndex must lie between 0 and ColorCount - 1; it goes straight into the array.
    if (FColors[AIndex] == AValue)
        return;
    FColors[AIndex] = AValue;
    Changed();
}

void TORVOSERulerOptionStyle::Changed()
{
    if (OnChange)
        OnChange(this);
}

// --- TORVOSERuler -------------------------------------------------------------------

TORVOSERuler::TORVOSERuler(TComponent* AOwner) : TCustomControl(AOwner)
{
    FOptionsStyle = New<TORVOSERulerOptionStyle>();
    // SetOptionsStyle copies into this object instead of replacing it, so the hook stays in place
    // for the ruler's lifetime.
    FOptionsStyle->OnChange = TNotifyEvent(this, &TORVOSERuler::StyleChanged);
    SetDoubleBuffered(true);
    SetShowHint(true);
}

TORVOSERuler::~TORVOSERuler() { Free(FOptionsStyle); }

void TORVOSERuler::SetRulerCursor(Integer AValue)
{
    if (AValue == FCursor)
        return;
    FCursor = AValue;
    Invalidate();
}

void TORVOSERuler::SetOrientation(TORVOSERulerOrientation AValue)
{
    if (AValue == FOrientation)
        return;
    FOrientation = AValue;
    Invalidate();
}

void TORVOSERuler::SetRange(const TORVOSERulerRange& AValue)
{
    if (AValue.Compare(FRange))
        return;
    FRange = AValue;
    Invalidate();
}

void TORVOSERuler::SetSelection(const TORVOSERulerRange& AValue)
{
    if (AValue.Compare(FSelection))
        return;
    FSelection = AValue;
    // The second number is the length, not the end: Start 10 with Length 50 gives "10 - 50".
    SetHint(FSelection.Length > 0 ? IntToStr(FSelection.Start) + u" - " + IntToStr(FSelection.Length)
                                  : UnicodeString());
    Invalidate();
}

// Along 10 to 40 and across 0 to 5 gives {10, 0, 40, 5} on a horizontal ruler and {0, 10, 5, 40}
// on a vertical one.
TRect TORVOSERuler::AxisRect(Integer AAlong1, Integer AAcross1, Integer AAlong2, Integer AAcross2) const
{
    if (FOrientation == mroHorizontal)
        return {AAlong1, AAcross1, AAlong2, AAcross2};
    return {AAcross1, AAlong1, AAcross2, AAlong2};
}

Integer TORVOSERuler::AxisTextLength(const UnicodeString& AText)
{
    TCanvas* canvas = Canvas();
    if (FOrientation == mroHorizontal)
        return canvas->TextWidth(AText);
    Integer length = 0;
    // Spaces take no room, and other characters count their height less 2, the same step
    // DrawAxisText advances by; if the two differ, centred and right-aligned text shifts. With a
    // height of 13, "25 px" measures 4 * 11 = 44.
    for (char16_t c : AText)
        if (c != u' ')
            length += canvas->TextHeight(UnicodeString(1, c)) - 2;
    return length;
}

void TORVOSERuler::DrawAxisText(const TRect& AAxisRect, const UnicodeString& AText, UINT AFormat)
{
    TCanvas* canvas = Canvas();
    canvas->Brush()->SetStyle(bsClear);
    canvas->Font()->SetColor(FOptionsStyle->ColorBorder());
    AFormat |= DT_SINGLELINE | DT_NOPREFIX;
    if (FOrientation == mroHorizontal) {
        RECT r = ToRECT(AAxisRect);
        DrawText(canvas->Handle(), AText.c_str(), Integer(AText.size()), &r, AFormat);
        return;
    }
    // Upright characters one below the other: there are no rotated fonts.
    const Integer length = AxisTextLength(AText);
    Integer at = AAxisRect.Left;
    if ((AFormat & DT_RIGHT) != 0)
        at = AAxisRect.Right - length;
    else if ((AFormat & DT_CENTER) != 0)
        at = AAxisRect.Left + (AAxisRect.Width() - length) / 2;
    for (char16_t c : AText) {
        if (c == u' ')
            continue;
        const UnicodeString glyph(1, c);
        const Integer h = canvas->TextHeight(glyph) - 2;
        // The cell reaches one pixel past the step h at both ends, giving back the 2 taken off: a
        // height of 13 steps 11 but draws in 13. Top and Bottom lie across the axis, so here they
        // are the x bounds.
        RECT r{AAxisRect.Top, at - 1, AAxisRect.Bottom, at + h + 1};
        DrawText(canvas->Handle(), glyph.c_str(), 1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        at += h;
    }
}

// Paints background, cursor label, active range, selection, cursor line, ticks with numbers, then
// borders. The label comes early because its size limits the active range.
void TORVOSERuler::Paint()
{
    TCanvas* canvas = Canvas();
    const TRect client = ClientRect();
    const bool horizontal = FOrientation == mroHorizontal;
    const Integer length = horizontal ? client.Width() : client.Height();
    const Integer across = horizontal ? client.Height() : client.Width();
    const TORVOSERulerOptionStyle* style = FOptionsStyle;
    FillRulerRect(canvas, client, style->ColorBackground());

    const HDC dc = canvas->Handle();
    const int saved = SaveDC(dc);
    // The cursor label at the far end, kept out of everything drawn later.
    Integer labelStart = length;
    if (FCursor >= 0) {
        const UnicodeString label = IntToStr(FCursor) + u" px";
        // The 8 extra pixels leave room around the centred text: on a ruler 400 long, a text of 30
        // starts the label at 362.
        labelStart = length - (AxisTextLength(label) + 8);
        FillRulerRect(canvas, AxisRect(labelStart, 1, length, across - 1), style->ColorCursorLabel());
        FillRulerRect(canvas, AxisRect(labelStart, 1, labelStart + 1, across - 1), style->ColorBorder());
        DrawAxisText(TRect{labelStart + 1, 1, length, across - 1}, label, DT_CENTER | DT_VCENTER);
        const TRect box = AxisRect(labelStart, 1, length, across - 1);
        ExcludeClipRect(dc, box.Left, box.Top, box.Right, box.Bottom);
    }

    const Integer activeStart = FRange.Start;
    // The active stretch stops at the label: with labelStart 362, a start of 20 and a length of
    // 500 it ends at 362, not 520. If the range starts beyond the label, activeEnd falls below
    // activeStart and the tick loop does not run.
    const Integer activeEnd = std::min(labelStart, FRange.Start + FRange.Length);
    FillRulerRect(canvas, AxisRect(activeStart, 0, activeEnd, across), style->ColorBackgroundActive());
    // The band is not cut at activeEnd; the clipping set above keeps it off the label.
    if (FSelection.Length > 0) {
        const Integer start = activeStart + FSelection.Start;
        FillRulerRect(canvas, AxisRect(start, across - RulerSelectionBand, start + FSelection.Length, across),
                      style->ColorSelection());
    }
    if (FCursor >= 0)
        FillRulerRect(canvas, AxisRect(activeStart + FCursor, 0, activeStart + FCursor + 1, across),
                      style->ColorCursor());

    for (Integer d = 0; activeStart + d <= activeEnd; d += RulerTickStep) {
        const Integer at = activeStart + d;
        // On a ruler 20 across, the tick at 200 is 20 long, the one at 75 is 20 / 3 = 6 and the
        // one at 80 is 20 / 5 = 4.
        const Integer tick = d % 100 == 0 ? across : d % 25 == 0 ? across / 3 : across / 5;
        FillRulerRect(canvas, AxisRect(at, across - tick, at + 1, across), style->ColorSeparator());
        if (d % 100 != 0)
            continue;
        // A number after the closing tick would leave the active stretch, so it goes before the
        // tick, right-aligned.
        if (at == activeEnd)
            DrawAxisText(TRect{at - RulerEndLabelWidth, 1, at - 2, across}, IntToStr(d), DT_RIGHT | DT_TOP);
        else
            DrawAxisText(TRect{at + 3, 1, at + 3 + RulerEndLabelWidth, across}, IntToStr(d), DT_LEFT | DT_TOP);
    }
    // Lifts the label's exclusion before the borders; otherwise the border at the far end would be
    // missing where it crosses the label.
    RestoreDC(dc, saved);

    const TORVOSERulerBorders borders = style->Borders();
    const TColor border = style->ColorBorder();
    if (borders.Contains(rbLeft))
        FillRulerRect(canvas, {0, 0, 1, client.Bottom}, border);
    if (borders.Contains(rbTop))
        FillRulerRect(canvas, {0, 0, client.Right, 1}, border);
    if (borders.Contains(rbRight))
        FillRulerRect(canvas, {client.Right - 1, 0, client.Right, client.Bottom}, border);
    if (borders.Contains(rbBottom))
        FillRulerRect(canvas, {0, client.Bottom - 1, client.Right, client.Bottom}, border);
}
