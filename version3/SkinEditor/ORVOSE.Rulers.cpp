/*
 * Paints one ruler strip along a horizontal or vertical edge and keeps its colours in a style
 * object whose change notice repaints the strip. State comes in through SetRulerState or the
 * single setters, which store it, refresh the hint and invalidate; nothing is drawn until Paint
 * reads the stored fields. Paint works in distances along and across the strip, and Oriented turns
 * them into client rectangles, so one drawing path serves both orientations. The ruler owns its
 * style object.
 */
#include "version3/SkinEditor/ORVOSE.Rulers.h"

#include "Common/Common.Drawing.h"
#include "platform/rtl/Format.h"

namespace v3 {
namespace {

// Has to divide 25 and 100, or the loop in Paint would step over the distances that get the longer
// ticks and the numbers.
constexpr Integer TickStep = 5;
// The selection band reaches this far from the outer edge at most.
constexpr Integer SelectionDepth = 30;

} // namespace

IMPLEMENT_CLASS(TORVOSERulerOptionStyle, [](TClassBuilder<TORVOSERulerOptionStyle>& c) {
    using S = TORVOSERulerOptionStyle;
    // These defaults hold the same values as the field initializers in the class, so the two are
    // changed together. A TColor keeps red in its low byte: 0xFF9933 is blue FF, green 99, red 33.
    c.Property(u"Borders", &S::Borders, &S::SetBorders).Default(TNUXBorders{mLeft, mTop, mRight, mBottom});
    c.Property(u"ColorBackground", &S::ColorBackground, &S::SetColorBackground).Default(TColor(0xFCF4F3));
    c.Property(u"ColorBackgroundActive", &S::ColorBackgroundActive, &S::SetColorBackgroundActive)
        .Default(TColor(0xFFFFFF));
    c.Property(u"ColorSeparator", &S::ColorSeparator, &S::SetColorSeparator).Default(TColor(0x808080));
    c.Property(u"ColorBorder", &S::ColorBorder, &S::SetColorBorder).Default(TColor(0x808080));
    c.Property(u"ColorSelection", &S::ColorSelection, &S::SetColorSelection).Default(TColor(0xD2E4FF));
    c.Property(u"ColorCursor", &S::ColorCursor, &S::SetColorCursor).Default(TColor(0xFF9933));
    c.Property(u"ColorCursorLabel", &S::ColorCursorLabel, &S::SetColorCursorLabel).Default(TColor(0xE1FFFF));
})

void TORVOSERulerOptionStyle::Assign(TPersistent* Source)
{
    auto* source = dynamic_cast<TORVOSERulerOptionStyle*>(Source);
    if (!source) {
        TPersistent::Assign(Source);
        return;
    }
    // The fields are written directly, past the setters, so a full copy gives one OnChange below
    // instead of up to eight. The receiver keeps its own OnChange.
    FBorders = source->FBorders;
    FColorBackground = source->FColorBackground;
    FColorBackgroundActive = source->FColorBackgroundActive;
    FColorSeparator = source->FColorSeparator;
    FColorBorder = source->FColorBorder;
    FColorSelection = source->FColorSelection;
    FColorCursor = source->FColorCursor;
    FColorCursorLabel = source->FColorCursorLabel;
    if (OnChange)
        OnChange(this);
}

IMPLEMENT_CLASS(TORVOSERuler, [](TClassBuilder<TORVOSERuler>& c) {
    using S = TORVOSERuler;
    c.Property(u"Orientation", &S::Orientation, &S::SetOrientation).Default(mroHorizontal);
    c.Property(u"OptionsStyle", &S::OptionsStyle, &S::SetOptionsStyle);
})

TORVOSERuler::TORVOSERuler(TComponent* AOwner)
    : TNUXCustomControl(AOwner), FOptionsStyle(New<TORVOSERulerOptionStyle>())
{
    // Ties the style to the ruler: a setter or Assign that reports a change ends in Invalidate.
    // SetOptionsStyle copies into this same object, so the link outlives a change of style.
    FOptionsStyle->OnChange = TNotifyEvent(this, &TORVOSERuler::StyleChanged);
    SetDoubleBuffered(true);
    SetShowHint(true);
}

TORVOSERuler::~TORVOSERuler()
{
    Free(FOptionsStyle);
}

void TORVOSERuler::SetOrientation(TORVOSERulerOrientation AValue)
{
    Change(FOrientation, AValue);
}

void TORVOSERuler::SetSelection(Integer AStart, Integer ALength)
{
    // The pair is stored together, so one call gives one repaint, and an unchanged pair gives
    // none.
    if (FSelectionStart == AStart && FSelectionLength == ALength)
        return;
    FSelectionStart = AStart;
    FSelectionLength = ALength;
    UpdateHint();
    Invalidate();
}

void TORVOSERuler::SetRulerState(const TORVOSERulerState& AState)
{
    FOrigin = AState.Origin;
    FLength = AState.Length;
    FCursorPosition = AState.Cursor;
    FSelectionStart = AState.SelectionStart;
    FSelectionLength = AState.SelectionLength;
    UpdateHint();
    Invalidate();
}

void TORVOSERuler::UpdateHint()
{
    SetHint(FSelectionLength > 0 ? Format(u"%d - %d", {FSelectionStart, FSelectionLength}) : UnicodeString());
}

Integer TORVOSERuler::RulerLength() const
{
    return FOrientation == mroHorizontal ? ClientWidth() : ClientHeight();
}

Integer TORVOSERuler::Thickness() const
{
    return FOrientation == mroHorizontal ? ClientHeight() : ClientWidth();
}

TRect TORVOSERuler::Oriented(Integer AAlong1, Integer AAlong2, Integer AAcross1, Integer AAcross2) const
{
    // With a thickness of 20, Oriented(10, 11, 16, 20) is the rectangle 10, 16, 11, 20 on a
    // horizontal ruler and 16, 10, 20, 11 on a vertical one.
    if (FOrientation == mroHorizontal)
        return {AAlong1, AAcross1, AAlong2, AAcross2};
    return {AAcross1, AAlong1, AAcross2, AAlong2};
}

void TORVOSERuler::Paint()
{
    TCanvas* canvas = Canvas();
    const HDC dc = canvas->Handle();
    const TORVOSERulerOptionStyle* style = FOptionsStyle;
    const Integer length = RulerLength(), thickness = Thickness();
    FillRectWithColor(dc, ClientRect(), style->ColorBackground());
    canvas->Font()->Assign(Font());
    canvas->Brush()->SetStyle(bsClear);

    // The mouse position in a box at the far end; the rest is clipped to
    // leave it alone.
    Integer labelStart = length;
    // Saved so that the clip set below can be undone before the border is drawn.
    const int saved = SaveDC(dc);
    if (FCursorPosition != -1) {
        const UnicodeString text = IntToStr(FCursorPosition) + u" px";
        const Integer labelWidth = canvas->TextWidth(text) + 8;
        labelStart = length - labelWidth;
        const TRect box = Oriented(labelStart, length, 1, thickness - 1);
        FillRectWithColor(dc, box, style->ColorCursorLabel());
        FillRectWithColor(dc, Oriented(labelStart, labelStart + 1, 1, thickness - 1), style->ColorBorder());
        canvas->Font()->SetColor(style->ColorBorder());
        const TSize extent = canvas->TextExtent(text);
        canvas->TextOut(box.Left + (box.Width() - extent.cx) / 2, box.Top + (box.Height() - extent.cy) / 2, text);
        const TRect rest = Oriented(0, labelStart, 0, thickness);
        IntersectClipRect(dc, rest.Left, rest.Top, rest.Right, rest.Bottom);
    }

    // The active span stops at the label: origin 20, length 500 and a label starting at 400 give
    // 400, and the tick loop ends there too. A span that is empty or begins past the label gets
    // neither background nor ticks.
    const Integer activeEnd = std::min(FOrigin + FLength, labelStart);
    if (activeEnd > FOrigin)
        FillRectWithColor(dc, Oriented(FOrigin, activeEnd, 0, thickness), style->ColorBackgroundActive());
    if (FSelectionLength > 0)
        FillRectWithColor(dc,
                          Oriented(FOrigin + FSelectionStart, FOrigin + FSelectionStart + FSelectionLength, 0,
                                   std::min(thickness, SelectionDepth)),
                          style->ColorSelection());
    if (FCursorPosition != -1)
        FillRectWithColor(dc, Oriented(FOrigin + FCursorPosition, FOrigin + FCursorPosition + 1, 0, thickness),
                          style->ColorCursor());

    // Ticks grow from the desktop's side.
    canvas->Font()->SetColor(style->ColorSeparator());
    for (Integer distance = 0; FOrigin + distance < activeEnd; distance += TickStep) {
        const Integer at = FOrigin + distance;
        // The divisor sets the tick length: on a ruler 20 thick, distance 100 gets 20 pixels, 25
        // gets 20 / 3 = 6 and 5 gets 4. The test for 100 comes first because its multiples are
        // multiples of 25 as well.
        const Integer divisor = distance % 100 == 0 ? 1 : distance % 25 == 0 ? 3 : 5;
        FillRectWithColor(dc, Oriented(at, at + 1, thickness - thickness / divisor, thickness),
                          style->ColorSeparator());
        if (divisor != 1)
            continue;
        const UnicodeString text = IntToStr(distance);
        const TSize extent = canvas->TextExtent(text);
        // The number stands 3 pixels after its tick, or before it when it would run into the
        // label: with the tick at 390, a text 20 wide and the label at 400, 413 is too far, so the
        // text starts at 370.
        const Integer textStart = at + 3 + extent.cx <= labelStart ? at + 3 : at - extent.cx;
        const TRect r = Oriented(textStart, textStart + extent.cx, 1, thickness);
        canvas->TextOut(r.Left, r.Top, text);
    }
    // Lifts the clip, so the border drawn last can run round the whole client area, the label
    // included.
    RestoreDC(dc, saved);

    const TRect client = ClientRect();
    FillRectBorders(dc, client, style->ColorBorder(), style->Borders(), 1);
}

} // namespace v3
