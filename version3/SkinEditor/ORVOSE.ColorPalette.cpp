/*
 * Implements two graphic controls for colours: a palette of clickable cells, and a picker that
 * joins round colour notes to picked points with lines. Each control owns a collection whose items
 * report changes through Changed, which reaches the control by the collection's Update. The
 * palette then fits its size to whole cells and lays them out again, while the picker forgets its
 * hot item and repaints. Mouse events search the same rectangles that Paint draws, and the result
 * goes out through OnChanged or OnItemClick.
 */
#include "version3/SkinEditor/ORVOSE.ColorPalette.h"

#include <algorithm>

#include "platform/gfx/GdiPlus.h"
#include "platform/rtl/Geometry.h"
#include "version3/NUX/NUX.GdiPlus.h"
#include "version3/NUX/NUX.RTTI.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.Styles.h"

namespace v3 {

IMPLEMENT_CLASS(TORVOSEPaletteItem, [](TClassBuilder<TORVOSEPaletteItem>& c) {
    // The palette stores colours with alpha, so the default 0 is fully transparent black.
    c.Property(u"Color", &TORVOSEPaletteItem::Color, &TORVOSEPaletteItem::SetColor).Type(TGpColorTypeInfo()).Default(0);
})
IMPLEMENT_CLASS(TORVOSEPaletteCollection)
IMPLEMENT_CLASS(TORVOSEPalette, [](TClassBuilder<TORVOSEPalette>& c) {
    c.Property(u"Colors", &TORVOSEPalette::Colors);
    c.Property(u"Value", &TORVOSEPalette::Value, &TORVOSEPalette::SetValue).Type(TGpColorTypeInfo());
    c.Property(u"OnChanged", &TORVOSEPalette::OnChanged);
})
IMPLEMENT_CLASS(TORVOSEPickerItem, [](TClassBuilder<TORVOSEPickerItem>& c) {
    using I = TORVOSEPickerItem;
    // A TColor has red in its low byte and no alpha, so 0x0000FF is pure red.
    c.Property(u"Color", &I::Color, &I::SetColor).Type(TColorTypeInfo()).Default(0x0000FF);
    c.Property(u"NoteX", &I::NoteX, &I::SetNoteX).Default(0);
    c.Property(u"NoteY", &I::NoteY, &I::SetNoteY).Default(0);
    c.Property(u"PickX", &I::PickX, &I::SetPickX).Default(0);
    c.Property(u"PickY", &I::PickY, &I::SetPickY).Default(0);
    c.Property(u"NoteSize", &I::NoteSize, &I::SetNoteSize).Default(15);
})
IMPLEMENT_CLASS(TORVOSEPickerItems)
IMPLEMENT_CLASS(TORVOSEPicker, [](TClassBuilder<TORVOSEPicker>& c) {
    using P = TORVOSEPicker;
    c.Property(u"ColorLines", &P::ColorLines, &P::SetColorLines).Type(TColorTypeInfo()).Default(0x808080);
    c.Property(u"ColorLinesFocused", &P::ColorLinesFocused, &P::SetColorLinesFocused).Type(TColorTypeInfo()).Default(0);
    c.Property(u"ColorNoteBackground", &P::ColorNoteBackground, &P::SetColorNoteBackground)
        .Type(TColorTypeInfo())
        .Default(0xFFFFFF);
    c.Property(u"Items", &P::Items);
    c.Property(u"OnItemClick", &P::OnItemClick);
    c.Property(u"OnPaint", &P::OnPaint);
})

namespace {

// GDI+ drawing on a DC with anti-aliasing, released with the scope.
class TSmoothGraphics {
public:
    // The DC is only borrowed and has to outlive this object.
    explicit TSmoothGraphics(HDC DC)
    {
        GdipCreateFromHDC(DC, &FGraphics);
        GdipSetSmoothingMode(FGraphics, SmoothingModeAntiAlias);
    }
    ~TSmoothGraphics() { GdipDeleteGraphics(FGraphics); }
    void Line(TColor AColor, const TPoint& A, const TPoint& B)
    {
        GpPen* pen = nullptr;
        GdipCreatePen1(MakeGpColor(AColor, 255), 1, UnitPixel, &pen);
        GdipDrawLineI(FGraphics, pen, A.X, A.Y, B.X, B.Y);
        GdipDeletePen(pen);
    }
    void FillEllipse(TColor AColor, const TRect& R)
    {
        GpSolidFill* brush = nullptr;
        GdipCreateSolidFill(MakeGpColor(AColor, 255), &brush);
        GdipFillEllipseI(FGraphics, brush, R.Left, R.Top, R.Width(), R.Height());
        GdipDeleteBrush(brush);
    }
    void FrameEllipse(TColor AColor, const TRect& R)
    {
        GpPen* pen = nullptr;
        GdipCreatePen1(MakeGpColor(AColor, 255), 1, UnitPixel, &pen);
        GdipDrawEllipseI(FGraphics, pen, R.Left, R.Top, R.Width(), R.Height());
        GdipDeletePen(pen);
    }

private:
    GpGraphics* FGraphics = nullptr;
};

// Inside the ellipse that fills R.
bool InEllipse(const TRect& R, const TPoint& P)
{
    // An empty rectangle holds no point, and leaving here also avoids a division by zero below.
    if (R.Width() <= 0 || R.Height() <= 0)
        return false;
    const double rx = R.Width() / 2.0, ry = R.Height() / 2.0;
    // Adding 0.5 tests the pixel's centre. In a 15 by 15 rectangle at 0,0 the pixel 2,2 gives
    // -0.67 twice and a sum of 0.89, which is inside; 1,1 gives -0.8 twice and 1.28, which is
    // outside.
    const double dx = (P.X + 0.5 - R.Left - rx) / rx, dy = (P.Y + 0.5 - R.Top - ry) / ry;
    return dx * dx + dy * dy <= 1.0;
}

} // namespace

void DrawColorSwatch(HDC DC, const TRect& R, TGpColor AColor)
{
    FillRectWithColor(DC, R, clWhite);
    // Lays grey 2 by 2 squares on white as a chequerboard: the first row starts at x offsets 0, 4,
    // 8, the next at 2, 6, 10. The min calls cut the last squares at the edge. The colour is then
    // blended over it, so the pattern shows through as far as its alpha lets it.
    for (Integer y = R.Top; y < R.Bottom; y += 2)
        for (Integer x = R.Left + ((y - R.Top) / 2 % 2) * 2; x < R.Right; x += 4)
            FillRectWithColor(DC, {x, y, std::min(x + 2, R.Right), std::min(y + 2, R.Bottom)}, TColor(0xBFBFBF));
    GpFillRectARGB(DC, R, AColor);
}

// --- Palette -------------------------------------------------------------------------------------

void TORVOSEPaletteItem::SetColor(TGpColor AValue)
{
    if (FColor == AValue)
        return;
    FColor = AValue;
    Changed(false);
}

TORVOSEPaletteCollection::TORVOSEPaletteCollection(TORVOSEPalette* AOwner)
    : TCollection(TORVOSEPaletteItem::StaticClass()), FOwner(AOwner)
{
}

TORVOSEPaletteItem* TORVOSEPaletteCollection::Add(TGpColor AColor)
{
    // The bracket joins the insertion and the colour change into one Update, so the palette is
    // laid out once and with the final colour.
    BeginUpdate();
    auto* item = static_cast<TORVOSEPaletteItem*>(TCollection::Add());
    item->SetColor(AColor);
    EndUpdate();
    return item;
}

TPersistent* TORVOSEPaletteCollection::GetOwner() const { return FOwner; }

void TORVOSEPaletteCollection::Update(TCollectionItem*) { FOwner->ColorsChanged(); }

TORVOSEPalette::TORVOSEPalette(TComponent* AOwner)
    : TNUXGraphicControl(AOwner), FColors(New<TORVOSEPaletteCollection>(this))
{
}

TORVOSEPalette::~TORVOSEPalette() { Free(FColors); }

void TORVOSEPalette::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight)
{
    if (const Integer count = FColors ? FColors->Count() : 0) {
        // At least three columns, but not more than there are colours. Ten colours in a width of
        // four and a half cells give 4 columns and (10 + 3) / 4 = 3 rows; two colours give 2
        // columns at any width. An empty palette keeps the requested size.
        const Integer columns = std::min(std::max(AWidth / CellSize, 3), count);
        AWidth = columns * CellSize;
        AHeight = (count + columns - 1) / columns * CellSize;
    }
    TNUXGraphicControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    CalculateCells();
}

void TORVOSEPalette::ColorsChanged()
{
    // Passing the current size makes SetBounds fit it to the new count. The width was already cut
    // to whole columns, so colours added one by one settle at three columns until a wider size is
    // set.
    SetBounds(Left(), Top(), Width(), Height());
    Invalidate();
}

void TORVOSEPalette::CalculateCells()
{
    TPoint p{0, 0};
    for (Integer i = 0; i < FColors->Count(); ++i) {
        // The test for p.X > 0 keeps the first cell of a row in place even when the control is
        // narrower than a cell; without it the top row would stay empty.
        if (p.X > 0 && p.X + CellSize > Width())
            p = {0, p.Y + CellStep};
        FColors->GetItem(i)->Rect = {p.X, p.Y, p.X + CellSize, p.Y + CellSize};
        p.X += CellStep;
    }
}

void TORVOSEPalette::SetValue(TGpColor AValue)
{
    if (FValue == AValue)
        return;
    FValue = AValue;
    // The first cell with the colour is selected, or none when no cell has it. The index is
    // settled before OnChanged, so a handler sees value and selection in agreement.
    FSelectedIndex = -1;
    for (Integer i = 0; i < FColors->Count(); ++i)
        if (FColors->GetItem(i)->Color() == AValue) {
            FSelectedIndex = i;
            break;
        }
    OnChanged(this);
    Invalidate();
}

void TORVOSEPalette::Paint()
{
    HDC dc = Canvas()->Handle();
    TNUXStyleEditor style(nullptr);
    FillRectWithColor(dc, ClientRect(), style.GetContentColor(true));
    CalculateCells();
    const int saved = SaveDC(dc);
    // The selected cell first, so that its black frame stays on top.
    auto paintCell = [&](Integer AIndex) {
        // The swatch is inset by 2 on each side, which leaves white between it and the frame.
        const TRect& r = FColors->GetItem(AIndex)->Rect;
        FillRectWithColor(dc, r, clWhite);
        FrameRectWithColor(dc, r, AIndex == FSelectedIndex ? clBlack : TColor(0xC0C0C0));
        DrawColorSwatch(dc, RectInflate(r, -2, -2), FColors->GetItem(AIndex)->Color());
    };
    // The upper bound matters because colours can be removed after a cell was selected.
    if (FSelectedIndex >= 0 && FSelectedIndex < FColors->Count()) {
        paintCell(FSelectedIndex);
        const TRect& r = FColors->GetItem(FSelectedIndex)->Rect;
        // Clips the selected cell out, so neighbours painted later cannot cover its frame;
        // RestoreDC lifts the clipping again.
        ExcludeClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
    }
    for (Integer i = 0; i < FColors->Count(); ++i)
        if (i != FSelectedIndex)
            paintCell(i);
    RestoreDC(dc, saved);
}

void TORVOSEPalette::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TNUXGraphicControl::MouseUp(Button, Shift, X, Y);
    for (Integer i = 0; i < FColors->Count(); ++i)
        if (PtInRect(FColors->GetItem(i)->Rect, {X, Y})) {
            // The cell is passed on by its colour, so with two equal cells a click on the second
            // selects the first.
            SetValue(FColors->GetItem(i)->Color());
            return;
        }
    // Between the cells: no colour and no cell, even where a cell holds 0.
    SetValue(0);
    // Needed on its own as well, because SetValue returns early when the value is already 0.
    FSelectedIndex = -1;
    Invalidate();
}

// --- Picker --------------------------------------------------------------------------------------

void TORVOSEPickerItem::Set(Integer& AField, Integer AValue)
{
    if (AField == AValue)
        return;
    AField = AValue;
    Changed(false);
}

void TORVOSEPickerItem::SetColor(TColor AValue)
{
    if (FColor == AValue)
        return;
    FColor = AValue;
    Changed(false);
}

void TORVOSEPickerItem::SetNoteX(Integer AValue) { Set(FNoteX, AValue); }
void TORVOSEPickerItem::SetNoteY(Integer AValue) { Set(FNoteY, AValue); }
void TORVOSEPickerItem::SetPickX(Integer AValue) { Set(FPickX, AValue); }
void TORVOSEPickerItem::SetPickY(Integer AValue) { Set(FPickY, AValue); }
void TORVOSEPickerItem::SetNoteSize(Integer AValue) { Set(FNoteSize, AValue); }

TRect TORVOSEPickerItem::NoteRect() const
{
    // With size 15 and centre 50 the rectangle runs from 43 to 58, so pixel 50 is the middle one.
    // An even size has no middle pixel and lies half a pixel to the left and up.
    const Integer left = FNoteX - FNoteSize / 2, top = FNoteY - FNoteSize / 2;
    return {left, top, left + FNoteSize, top + FNoteSize};
}

TORVOSEPickerItems::TORVOSEPickerItems(TORVOSEPicker* AOwner)
    : TCollection(TORVOSEPickerItem::StaticClass()), FOwner(AOwner)
{
}

TPersistent* TORVOSEPickerItems::GetOwner() const { return FOwner; }

void TORVOSEPickerItems::Update(TCollectionItem*)
{
    // The hot item may be the one just removed, so the pointer is dropped on any change. The
    // highlight returns with the next mouse move.
    FOwner->FHotItem = nullptr;
    FOwner->Invalidate();
}

TORVOSEPicker::TORVOSEPicker(TComponent* AOwner) : TNUXGraphicControl(AOwner), FItems(New<TORVOSEPickerItems>(this)) {}

TORVOSEPicker::~TORVOSEPicker() { Free(FItems); }

void TORVOSEPicker::SetColorLines(TColor AValue)
{
    FColorLines = AValue;
    Invalidate();
}

void TORVOSEPicker::SetColorLinesFocused(TColor AValue)
{
    FColorLinesFocused = AValue;
    Invalidate();
}

void TORVOSEPicker::SetColorNoteBackground(TColor AValue)
{
    FColorNoteBackground = AValue;
    Invalidate();
}

TORVOSEPickerItem* TORVOSEPicker::ItemAt(const TPoint& P) const
{
    // Where notes overlap, the lowest index wins. The corners outside the circle do not count as a
    // hit.
    for (Integer i = 0; i < FItems->Count(); ++i)
        if (InEllipse(FItems->GetItem(i)->NoteRect(), P))
            return FItems->GetItem(i);
    return nullptr;
}

TCursor TORVOSEPicker::GetCursor(const TPoint& P) { return ItemAt(P) ? crHandPoint : crDefault; }

void TORVOSEPicker::SetHotItem(TORVOSEPickerItem* AItem)
{
    // MouseMove calls this for each movement, so the control repaints only when the item really
    // changes.
    if (FHotItem == AItem)
        return;
    FHotItem = AItem;
    Invalidate();
}

void TORVOSEPicker::MouseLeave()
{
    TNUXGraphicControl::MouseLeave();
    SetHotItem(nullptr);
}

void TORVOSEPicker::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    TNUXGraphicControl::MouseMove(Shift, X, Y);
    SetHotItem(ItemAt({X, Y}));
}

void TORVOSEPicker::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TNUXGraphicControl::MouseUp(Button, Shift, X, Y);
    // Looked up again at the release point, since an Update may have cleared the hot item after
    // the last move.
    SetHotItem(ItemAt({X, Y}));
    if (FHotItem)
        OnItemClick(this, FHotItem);
}

void TORVOSEPicker::Paint()
{
    HDC dc = Canvas()->Handle();
    FillRectWithColor(dc, ClientRect(), Color());
    // Runs after the background and before the items, so whatever a handler draws lies beneath
    // lines and notes.
    OnPaint(this);
    TSmoothGraphics graphics(dc);
    for (Integer i = 0; i < FItems->Count(); ++i) {
        TORVOSEPickerItem* item = FItems->GetItem(i);
        const TColor line = item == FHotItem ? FColorLinesFocused : FColorLines;
        const TRect note = item->NoteRect();
        // The line ends at the note's centre and goes first, so the note covers that end. A note
        // of size 15 then shows a coloured disc 11 wide inside a ring of the background colour.
        graphics.Line(line, {item->PickX(), item->PickY()}, {item->NoteX(), item->NoteY()});
        graphics.FillEllipse(FColorNoteBackground, note);
        graphics.FillEllipse(item->Color(), RectInflate(note, -2, -2));
        graphics.FrameEllipse(line, note);
    }
}

} // namespace v3
