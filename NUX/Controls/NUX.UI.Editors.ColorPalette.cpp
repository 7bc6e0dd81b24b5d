/*
 * Lays out, paints and hit-tests a grid of colour cells from which the user picks one. Items hold
 * the base colours and the options hold cell size, spacing and style; a change in either ends in
 * the palette's FullRefresh, which goes through SetBounds to the view info's Calculate. That
 * rebuilds the flat list of cells, tints included, and the control takes the size the cells need.
 * Draw and HitTest read only this list, so it must be rebuilt whenever colours or options change.
 * Picking a cell alters the palette's Color alone and needs a repaint, not a new layout.
 */
#include "NUX/Controls/NUX.UI.Editors.ColorPalette.h"

#include <algorithm>

#include "NUX/Graphics/NUX.Graphics.Gdiplus.h"
#include "platform/gfx/Palette.h"
#include "platform/vcl/Forms.h"

IMPLEMENT_CLASS(TNUXColorPaletteItem, [](TClassBuilder<TNUXColorPaletteItem>& c) {
    using I = TNUXColorPaletteItem;
    c.Property(u"Color", &I::Color, &I::SetColor).Type(AlphaColorTypeInfo()).Stored(&I::IsColorStored);
})
IMPLEMENT_CLASS(TNUXColorPaletteItems)
IMPLEMENT_CLASS(TNUXColorPaletteOptionsView, [](TClassBuilder<TNUXColorPaletteOptionsView>& c) {
    using O = TNUXColorPaletteOptionsView;
    // A value equal to its declared default is not streamed, so each default here has to match
    // what a new options object starts with.
    c.Property(u"CellSize", &O::CellSize, &O::SetCellSize).Default(16);
    c.Property(u"CellSpacing", &O::CellSpacing, &O::SetCellSpacing).Default(-1);
    c.Property(u"Style", &O::Style, &O::SetStyle).Default(cpsOffice);
    c.Property(u"StyleOfficeTintCount", &O::StyleOfficeTintCount, &O::SetStyleOfficeTintCount).Default(5);
})
IMPLEMENT_CLASS(TNUXStyleColorPalette, [](TClassBuilder<TNUXStyleColorPalette>& c) {
    using S = TNUXStyle;
    // The four colours share one getter and setter and are told apart by their index alone.
    c.Property(u"ColorBorder1", &S::GetColor, &S::SetColor).Index(0).Stored(&S::IsColorStored);
    c.Property(u"ColorBorder2", &S::GetColor, &S::SetColor).Index(1).Stored(&S::IsColorStored);
    c.Property(u"ColorSelectedBorder1", &S::GetColor, &S::SetColor).Index(2).Stored(&S::IsColorStored);
    c.Property(u"ColorSelectedBorder2", &S::GetColor, &S::SetColor).Index(3).Stored(&S::IsColorStored);
})
IMPLEMENT_CLASS(TNUXColorPaletteViewInfo)
IMPLEMENT_CLASS(TNUXColorPalette, [](TClassBuilder<TNUXColorPalette>& c) {
    using P = TNUXColorPalette;
    c.Property(u"Color", &P::Color, &P::SetColor).Type(AlphaColorTypeInfo()).Stored(&P::IsColorStored);
    c.Property(u"FocusOnClick").Default(false);
    c.Property(u"Items", &P::Items, &P::SetItems);
    c.Property(u"OptionsView", &P::OptionsView, &P::SetOptionsView);
    c.Property(u"Style", &P::Style, &P::SetStyle);
    c.Property(u"OnColorChanged", &P::FOnColorChanged);
})

namespace {

// Alpha first, then red, green and blue, all opaque. With 15 entries the office layout is 15
// columns wide.
constexpr TAlphaColor OfficeColors[] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFF00, 0xFFFF00FF,
                                        0xFF00FFFF, 0xFF000080, 0xFF008000, 0xFF800000, 0xFF808000,
                                        0xFF800080, 0xFF008080, 0xFFFFFFFF, 0xFF808080, 0xFF000000};

const TNUXBorders AllBorders{mLeft, mTop, mRight, mBottom};

// Light colours stay light and dark ones dark; the first tint is the lightest.
TAlphaColor OfficeTint(TAlphaColor AColor, Integer AIndex, Integer ACount)
{
    Single h, s, l;
    TNUXColorSpaceConverter::RGBtoHSL(Byte(AColor >> 16), Byte(AColor >> 8), Byte(AColor), h, s, l);
    // With five tints f runs 5/6, 4/6 and so on down to 1/6. Dividing by the count plus one keeps
    // it strictly between 0 and 1, so no tint lands on either end of its lightness band.
    const Single f = 1 - Single(AIndex + 1) / Single(ACount + 1);
    // Each band has its own range, shown here for five tints. White (l = 1) gives about 0.97 down
    // to 0.83, pure blue (l = 0.5) about 0.92 down to 0.58, and black (l = 0) about 0.41 down to
    // 0.08.
    if (l >= 0.8f)
        l = 0.8f + 0.2f * f;
    else if (l >= 0.5f)
        l = 0.5f + 0.5f * f;
    else
        l = 0.49f * f;
    Byte r, g, b;
    TNUXColorSpaceConverter::HSLtoRGB(h, s, l, r, g, b);
    // The tint keeps the alpha of its base colour; only the lightness was changed.
    return AlphaColorFromARGB(Byte(AColor >> 24), r, g, b);
}

// The tints of one colour read as a single strip: inner tints get side borders only, so no line
// crosses the strip between them.
TNUXBorders OfficeTintBorders(Integer AIndex, Integer ACount)
{
    if (AIndex == 0)
        return {mLeft, mTop, mRight};
    if (AIndex == ACount - 1)
        return {mLeft, mRight, mBottom};
    return {mLeft, mRight};
}

} // namespace

// --- Items ---------------------------------------------------------------------------------

void TNUXColorPaletteItem::Assign(TPersistent* Source)
{
    if (auto* source = dynamic_cast<TNUXColorPaletteItem*>(Source))
        SetColor(source->Color());
    else
        TNUXCollectionItem::Assign(Source);
}

void TNUXColorPaletteItem::SetColor(TAlphaColor AValue)
{
    // std::exchange stores the new value and returns the old one, so setting the same colour again
    // causes no layout.
    if (std::exchange(FColor, AValue) != AValue)
        Changed(false);
}

TNUXColorPaletteItems::TNUXColorPaletteItems(TNUXColorPalette* AOwner)
    : TNUXCollection(TNUXColorPaletteItem::StaticClass()), FOwner(AOwner)
{
}

TNUXColorPaletteItem* TNUXColorPaletteItems::Add(TAlphaColor AColor)
{
    // Adding and colouring count as one change, so the palette is laid out once, with the final
    // colour. The bracket nests inside the one in Populate.
    BeginUpdate();
    auto* item = static_cast<TNUXColorPaletteItem*>(TCollection::Add());
    item->SetColor(AColor);
    EndUpdate();
    return item;
}

void TNUXColorPaletteItems::Populate(TNUXColorPaletteStyle AStyle)
{
    // Without this bracket Clear would trigger a layout of no cells, whose width is 0, and the
    // width the automatic spacing is worked out from would be lost before the new items arrive.
    BeginUpdate();
    Clear();
    if (AStyle == cpsOffice) {
        for (TAlphaColor color : OfficeColors)
            Add(color);
    } else {
        // The palette entries carry no alpha, so each colour is made opaque here.
        for (const PALETTEENTRY& e : DefaultPaletteEntries)
            Add(AlphaColorFromARGB(0xFF, e.peRed, e.peGreen, e.peBlue));
    }
    EndUpdate();
}

TPersistent* TNUXColorPaletteItems::GetOwner() const
{
    return FOwner;
}

// A changed item is laid out again too: the cells carry the colours and tints.
void TNUXColorPaletteItems::DoUpdate(TCollectionItem*)
{
    FOwner->FullRefresh();
}

// --- Options -------------------------------------------------------------------------------

void TNUXColorPaletteOptionsView::Assign(TPersistent* Source)
{
    auto* source = dynamic_cast<TNUXColorPaletteOptionsView*>(Source);
    if (!source) {
        TPersistent::Assign(Source);
        return;
    }
    // The fields are copied directly rather than through the setters, so that four values cost one
    // layout.
    FStyle = source->FStyle;
    FCellSize = source->FCellSize;
    FCellSpacing = source->FCellSpacing;
    FStyleOfficeTintCount = source->FStyleOfficeTintCount;
    Changed();
}

void TNUXColorPaletteOptionsView::Changed()
{
    FOwner->FullRefresh();
}

void TNUXColorPaletteOptionsView::SetCellSize(Integer AValue)
{
    // Spacing takes the width modulo the scaled cell size, so a size of zero must not be stored.
    AValue = std::max(AValue, 1);
    if (std::exchange(FCellSize, AValue) != AValue)
        Changed();
}

void TNUXColorPaletteOptionsView::SetCellSpacing(Integer AValue)
{
    // -1 asks for automatic spacing and everything below it is folded into -1. Zero is a real
    // value: cells that touch.
    AValue = std::max(AValue, -1);
    if (std::exchange(FCellSpacing, AValue) != AValue)
        Changed();
}

void TNUXColorPaletteOptionsView::SetStyle(TNUXColorPaletteStyle AValue)
{
    // Switches the layout only; the items keep their colours, as Populate is not called.
    if (std::exchange(FStyle, AValue) != AValue)
        Changed();
}

void TNUXColorPaletteOptionsView::SetStyleOfficeTintCount(Integer AValue)
{
    AValue = std::clamp(AValue, 1, 10);
    if (std::exchange(FStyleOfficeTintCount, AValue) != AValue)
        Changed();
}

// --- Style ---------------------------------------------------------------------------------

void TNUXStyleColorPalette::InitializeResources()
{
    TNUXStyle::InitializeResources();
    ColorBorder1()->InitailizeDefaults(u"Common.Colors.Border1", false);
    ColorBorder2()->InitailizeDefaults(u"Common.Colors.Border2", false);
    // The selection frame differs from the plain one in its first colour, which comes from the
    // text colour; the second is the same resource.
    ColorSelectedBorder1()->InitailizeDefaults(u"Common.Colors.Text", false);
    ColorSelectedBorder2()->InitailizeDefaults(u"Common.Colors.Border2", false);
}

// --- View info -----------------------------------------------------------------------------

bool TNUXColorPaletteItemViewInfo::Selected() const
{
    // Compared by value at drawing time, so a new selection needs no layout, and every cell with
    // the chosen colour is framed, duplicates included.
    return Color == ViewInfo->Owner()->Color();
}

TNUXColorPaletteItems* TNUXColorPaletteViewInfo::Items() const
{
    return FOwner->Items();
}

TNUXColorPaletteOptionsView* TNUXColorPaletteViewInfo::Options() const
{
    return FOwner->OptionsView();
}

TNUXScaleFactor* TNUXColorPaletteViewInfo::ScaleFactor() const
{
    return FOwner->ScaleFactor();
}

void TNUXColorPaletteViewInfo::AddCell(const TRect& R, TAlphaColor AColor, TNUXBorders ABorders)
{
    FCells.push_back({ABorders, R, AColor, this});
}

Integer TNUXColorPaletteViewInfo::Spacing(Integer AWidth, Integer S) const
{
    if (Options()->CellSpacing() >= 0)
        return ScaleFactor()->Apply(Options()->CellSpacing());
    const Integer n = Items()->Count();
    if (n < 2)
        return 0;
    // Office style shares out what the n cells leave of the width: 300 wide with 15 cells of 16
    // gives (300 - 240) / 14 = 4. Classic style shares out only what is left after whole cells in
    // a row. In a width too small for the office row the result is negative and becomes 0.
    const Integer g = Options()->Style() == cpsOffice ? (AWidth - S * n) / (n - 1) : (AWidth % S) / (n - 1);
    return std::max(g, 0);
}

void TNUXColorPaletteViewInfo::Calculate(const TRect& ABounds)
{
    FCells.clear();
    FWidth = 0;
    FHeight = 0;
    const Integer s = ScaleFactor()->Apply(Options()->CellSize());
    const Integer g = Spacing(RectWidth(ABounds), s);
    if (Options()->Style() == cpsOffice)
        CalculateOffice(ABounds, s, g);
    else
        CalculateClassic(ABounds, s, g);
}

void TNUXColorPaletteViewInfo::CalculateOffice(const TRect& ABounds, Integer S, Integer G)
{
    const Integer n = Items()->Count();
    if (n == 0)
        return;
    const Integer t = Options()->StyleOfficeTintCount();
    FCells.reserve(size_t(n * (t + 1)));
    // The row never wraps. In the example of Spacing this is 16 * 15 + 4 * 14 = 296, and the same
    // spacing of 4 comes out again when 296 is laid out next.
    FWidth = S * n + G * (n - 1);
    // Tints step by S - 2, each overlapping the one above by two pixels. For S = 16, G = 4 and
    // five tints: 16 + 4 + 80 - 10 + 2 = 92.
    FHeight = S + G + S * t - 2 * t + 2;
    for (Integer k = 0; k < n; ++k) {
        const TAlphaColor color = Items()->Items(k)->Color();
        const Integer x = ABounds.Left + k * (S + G);
        AddCell(TRect{x, ABounds.Top, x + S, ABounds.Top + S}, color, AllBorders);
        // The empty colour has no tints; its column stays blank below the top cell, and the height
        // is not reduced.
        if (color == TAlphaColorNone)
            continue;
        Integer y = ABounds.Top + S + G;
        for (Integer i = 0; i < t; ++i, y += S - 2)
            AddCell(TRect{x, y, x + S, y + S}, OfficeTint(color, i, t), OfficeTintBorders(i, t));
    }
}

void TNUXColorPaletteViewInfo::CalculateClassic(const TRect& ABounds, Integer S, Integer G)
{
    const Integer n = Items()->Count();
    if (n == 0)
        return;
    FCells.reserve(size_t(n));
    Integer x = ABounds.Left;
    Integer y = ABounds.Top;
    Integer right = x;
    for (Integer i = 0; i < n; ++i) {
        // A cell wider than the bounds still gets a row of its own, never an empty one.
        if (x > ABounds.Left && x + S > ABounds.Right) {
            x = ABounds.Left;
            y += S + G;
        }
        AddCell(TRect{x, y, x + S, y + S}, Items()->Items(i)->Color(), AllBorders);
        right = std::max(right, x + S);
        x += S + G;
    }
    // The widest row, so that the next layout in this width keeps the rows.
    FWidth = right - ABounds.Left;
    // Cells are added row by row, so the last one lies in the lowest row. The list cannot be empty
    // here because n is not 0.
    FHeight = FCells.back().Bounds.Bottom - ABounds.Top;
}

void TNUXColorPaletteViewInfo::Draw(TCanvas* ACanvas)
{
    HDC dc = ACanvas->Handle();
    TNUXStyleColorPalette* style = FOwner->Style();
    const TColor border1 = style->ColorBorder1()->AsColor();
    const TColor border2 = style->ColorBorder2()->AsColor();
    const Integer checker = ScaleFactor()->Apply(4);
    // Saved because the loop cuts selected cells out of the clip region, which must not outlast
    // this call.
    const int saved = SaveDC(dc);
    for (const TNUXColorPaletteItemViewInfo& cell : FCells) {
        // A translucent colour is blended over the checkerboard, which makes its transparency
        // visible.
        if (Byte(cell.Color >> 24) != 0xFF)
            FillRectCheckerboard(dc, cell.Bounds, checker);
        FillRectGdip(dc, cell.Bounds, cell.Color);
        DrawTwoColorBorders(dc, cell.Bounds, border1, border2, cell.Borders);
        if (cell.Selected()) {
            DrawTwoColorBorders(dc, cell.Bounds, style->ColorSelectedBorder1()->AsColor(),
                                style->ColorSelectedBorder2()->AsColor(), AllBorders);
            // Overlapping tints drawn later must not cover the selection frame.
            ExcludeClipRect(dc, cell.Bounds.Left, cell.Bounds.Top, cell.Bounds.Right, cell.Bounds.Bottom);
        }
    }
    RestoreDC(dc, saved);
}

const TNUXColorPaletteItemViewInfo* TNUXColorPaletteViewInfo::HitTest(const TPoint& P) const
{
    // Where two tints overlap, the upper one wins because it comes first in the list. Points in
    // the gaps hit nothing.
    for (const TNUXColorPaletteItemViewInfo& cell : FCells)
        if (PtInRect(cell.Bounds, P))
            return &cell;
    return nullptr;
}

// --- Palette -------------------------------------------------------------------------------

TNUXColorPalette::TNUXColorPalette(TComponent* AOwner) : TNUXCustomControl(AOwner)
{
    FStyle = New<TNUXStyleColorPalette>(this);
    FItems = New<TNUXColorPaletteItems>(this);
    FViewInfo = New<TNUXColorPaletteViewInfo>(this);
    FOptionsView = New<TNUXColorPaletteOptionsView>(this);
    // Must come last: filling the items triggers a layout, which needs the view info and the
    // options.
    FItems->Populate(FOptionsView->Style());
}

TNUXColorPalette::~TNUXColorPalette()
{
    // The items' clearing reports to the palette: keep the rest alive until then.
    Free(FItems);
    Free(FOptionsView);
    Free(FViewInfo);
    Free(FStyle);
}

void TNUXColorPalette::AdjustSize()
{
    // Setting the unchanged bounds is enough to run the layout again, since SetBounds recalculates
    // on every call.
    SetBounds(Left(), Top(), Width(), Height());
}

void TNUXColorPalette::FullRefresh()
{
    AdjustSize();
    // A changed colour can leave the size as it was, so the repaint is requested explicitly.
    Invalidate();
}

void TNUXColorPalette::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight)
{
    // Until the helpers exist, and again during destruction, the bounds pass through without a
    // layout.
    if (FViewInfo && FItems && FOptionsView && !ComponentState().Contains(csDestroying)) {
        // Points into the cell list that Calculate is about to clear, so it has to be dropped
        // first.
        FHoveredCell = nullptr;
        FViewInfo->Calculate(TRect{0, 0, AWidth, AHeight});
        // The requested width only guides spacing and wrapping, and the requested height is not
        // used at all; the cells decide the final size.
        AWidth = FViewInfo->Width();
        AHeight = FViewInfo->Height();
    }
    TNUXCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TNUXColorPalette::SetColor(TAlphaColor AValue)
{
    if (std::exchange(FColor, AValue) == AValue)
        return;
    // The field already holds the new value, so a handler reading Color sees the new one.
    // Assignments from code report here just as clicks do.
    FOnColorChanged(this);
    Invalidate();
}

void TNUXColorPalette::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TNUXCustomControl::MouseDown(Button, Shift, X, Y);
    // Any mouse button picks a colour; a press in a gap leaves the current one.
    if (const TNUXColorPaletteItemViewInfo* cell = FViewInfo->HitTest(TPoint{X, Y}))
        SetColor(cell->Color);
}

void TNUXColorPalette::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    TNUXCustomControl::MouseMove(Shift, X, Y);
    const TNUXColorPaletteItemViewInfo* cell = FViewInfo->HitTest(TPoint{X, Y});
    // Moves within one cell stop here, so the hint is cancelled only when the pointer enters
    // another cell or a gap.
    if (cell == FHoveredCell)
        return;
    FHoveredCell = cell;
    Application->CancelHint();
    SetHint(cell ? AlphaColorToString(cell->Color) : UnicodeString());
}

void TNUXColorPalette::Paint()
{
    FViewInfo->Draw(Canvas());
}

void TNUXColorPalette::SetTargetDPI(Integer AValue)
{
    TNUXCustomControl::SetTargetDPI(AValue);
    FStyle->SetTargetDPI(AValue);
}
