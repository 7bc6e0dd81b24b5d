/*
 * Turns mouse moves, slider moves, swatch clicks and typed numbers into one colour value and shows
 * that value in all the parts of the editor. A change in a child control reaches the editor
 * through an event handler, which works out the new colour and passes it to ApplyColor directly or
 * through SetColorValue. Writing the result back to the children fires their events again, so the
 * handlers that compute a colour do nothing while FUpdating is set. The gripper and the palette
 * also work alone, each with its own OnChanged. The layout has an order: the palette needs its
 * colours before it can size itself, and the editor takes its width from the placed children.
 */
#include "version2/Toolkit/DrelvoColorCtrls.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/Blit.h"
#include "platform/gfx/DC.h"
#include "platform/os/Locale.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/NumberText.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/Painting.h"

namespace v2 {

IMPLEMENT_CLASS(TDrelvoColorGripper, [](TClassBuilder<TDrelvoColorGripper>& c) {
    // The default has to match the initial FColor: a property that equals its default is not
    // streamed, so a different initial value would come back after loading.
    c.Property(u"Color", &TDrelvoColorGripper::Color, &TDrelvoColorGripper::SetColor).Default(255);
    c.Property(u"OnChanged", &TDrelvoColorGripper::OnChanged);
})
IMPLEMENT_CLASS(TDrelvoColorPaletteItem, [](TClassBuilder<TDrelvoColorPaletteItem>& c) {
    c.Property(u"Color", &TDrelvoColorPaletteItem::Color, &TDrelvoColorPaletteItem::SetColor).Default(clNone);
})
IMPLEMENT_CLASS(TDrelvoColorPaletteCollection)
IMPLEMENT_CLASS(TDrelvoColorPalette, [](TClassBuilder<TDrelvoColorPalette>& c) {
    c.Property(u"OnChanged", &TDrelvoColorPalette::OnChanged);
    c.Property(u"Value", &TDrelvoColorPalette::Value, &TDrelvoColorPalette::SetValue);
})
IMPLEMENT_CLASS(TDrelvoColorEditor, [](TClassBuilder<TDrelvoColorEditor>& c) {
    using S = TDrelvoColorEditor;
    c.Property(u"ColorValue", &S::ColorValue, &S::SetColorValue);
    c.Property(u"OnChanged", &S::OnChanged);
    c.Property(u"ShowPalette", &S::ShowPalette, &S::SetShowPalette).Default(true);
})

namespace {

constexpr Integer PlaneSize = 80;
// One plane cell in hue or saturation, 1/80. The last column therefore has hue 79 * 0.0125 =
// 0.9875, and the last row has saturation 0.0125.
constexpr Single PlaneStep = 0.0125f;
// Three times PlaneSize, so a plane pixel covers a 3 x 3 block on the screen.
constexpr Integer GripperSize = 240;
constexpr Integer CrossHalf = 3;
constexpr Integer CrossArm = 7; // 15-pixel lines
constexpr Integer CellSize = 20;
constexpr Integer SliderLeft = 245;
constexpr Integer SliderWidth = 20;
constexpr Integer PaletteLeft = 266;
constexpr Integer PaletteWidth = 80;
constexpr Integer EditorHeight = 300;
constexpr Integer BandHeight = 53;
constexpr Integer EditLeft = 148;
constexpr Integer EditStep = 37;
constexpr Integer EditTop = 251;
constexpr Integer HexTop = 274;

constexpr TColor StandardColors[36] = {
    TColor(0x000000), TColor(0x808080), TColor(0xC0C0C0), TColor(0xFFFFFF), TColor(0x404000), TColor(0x808000),
    TColor(0xFFFF00), TColor(0xFFFFC0), TColor(0x004000), TColor(0x008000), TColor(0x00FF00), TColor(0x80FF80),
    TColor(0x004040), TColor(0x008080), TColor(0x00FFFF), TColor(0x80FFFF), TColor(0x004080), TColor(0x0080FF),
    TColor(0x40A0FF), TColor(0x80C0FF), TColor(0x000080), TColor(0x0000FF), TColor(0x8080FF), TColor(0xC0C0FF),
    TColor(0x800040), TColor(0xFF0080), TColor(0xFF80C0), TColor(0xFFC0FF), TColor(0x400040), TColor(0x800080),
    TColor(0xFF00FF), TColor(0xF080FF), TColor(0x800000), TColor(0xFF0000), TColor(0xFF8080), TColor(0xFFC0C0),
};

// Owned by the reference count below: it is non-null only while GPlaneReferences is above 0.
TMyCustomBitmap* GPlane = nullptr;
Integer GPlaneReferences = 0;

void FillPixels(HDC DC, Integer X, Integer Y, Integer W, Integer H, TColor AColor)
{
    FillRectWithColor(DC, {X, Y, X + W, Y + H}, AColor);
}

} // namespace

// --- Shared plane --------------------------------------------------------------------------

TMyCustomBitmap* TDrelvoColorGripperResources::Acquire()
{
    // Only the step from 0 to 1 builds the bitmap; later callers share it. Each Acquire needs one
    // Release.
    if (GPlaneReferences++ == 0) {
        TMyPixels pixels(PlaneSize * PlaneSize);
        for (Integer r = 0; r < PlaneSize; ++r)
            for (Integer c = 0; c < PlaneSize; ++c) {
                Byte red, green, blue;
                // Hue grows to the right and saturation falls downwards, the same directions that
                // ColorAt and MoveCrossHair use. If one changes, the other two must follow, or the
                // cross-hair no longer sits on its colour.
                HSLToRGB(c * PlaneStep, 1 - r * PlaneStep, 0.5f, red, green, blue);
                // The pixel is laid out blue, green, red, alpha, the reverse of the order HSLToRGB
                // gives.
                pixels[size_t(r * PlaneSize + c)] = TMyPixel{blue, green, red, 255};
            }
        GPlane = New<TMyCustomBitmap>(PlaneSize, pf32bit, PlaneSize);
        GPlane->SetPixels(pixels, true);
    }
    return GPlane;
}

void TDrelvoColorGripperResources::Release()
{
    // A call at count 0 does nothing, so the count never goes negative and the next Acquire still
    // builds the plane.
    if (GPlaneReferences > 0 && --GPlaneReferences == 0)
        FreeAndNil(GPlane);
}

Integer TDrelvoColorGripperResources::References() { return GPlaneReferences; }

// --- Gripper ------------------------------------------------------------------------------------

TDrelvoColorGripper::TDrelvoColorGripper(TComponent* AOwner)
    : TDrelvoCustom(AOwner), FPicture(TDrelvoColorGripperResources::Acquire())
{
    // Paint covers the whole client area, so the control declares itself opaque and spares the
    // parent from painting beneath it.
    TControlStyle style = ControlStyle();
    style.Include(csOpaque);
    SetControlStyle(style);
    SetBounds(0, 0, 0, 0);
    // The initial colour 255 is pure red, hue 0 and saturation 1, so with all four borders the
    // cross-hair starts at (2, 2).
    MoveCrossHair();
}

TDrelvoColorGripper::~TDrelvoColorGripper() { TDrelvoColorGripperResources::Release(); }

// The size passed in is ignored. With borders on both sides it is 240 + 2 + 2 = 244, without
// borders 240.
void TDrelvoColorGripper::SetBounds(Integer ALeft, Integer ATop, Integer, Integer)
{
    TDrelvoCustom::SetBounds(ALeft, ATop, GripperSize + Margin(mLeft) + Margin(mRight),
                             GripperSize + Margin(mTop) + Margin(mBottom));
}

void TDrelvoColorGripper::SetBorders(TMyBorders AValue)
{
    // The margins come from FBorders, so the new set must be stored first; then the size, the
    // inner area and the cross-hair are worked out again from it.
    FBorders = AValue;
    SetBounds(Left(), Top(), Width(), Height());
    MoveCrossHair();
    Invalidate();
}

TRect TDrelvoColorGripper::InnerRect() const
{
    return {Margin(mLeft), Margin(mTop), Margin(mLeft) + GripperSize, Margin(mTop) + GripperSize};
}

TColor TDrelvoColorGripper::ColorAt(const TPoint& APoint) const
{
    const TRect inner = InnerRect();
    // A point 120 pixels right of and 60 below the inner corner gives hue 0.5 and saturation 1 -
    // 0.25 = 0.75. The point is not clamped here; SetPosition does that before it calls.
    return HSLToColor(Single(APoint.X - inner.Left) / GripperSize, 1 - Single(APoint.Y - inner.Top) / GripperSize,
                      0.5f);
}

// The inverse of ColorAt, except that the lightness of FColor is dropped: light and dark shades of
// one hue and saturation share a point. The fractions are cut to whole pixels, so a trip through
// both may shift by one.
void TDrelvoColorGripper::MoveCrossHair()
{
    Single h, s, l;
    ColorToHSL(FColor, h, s, l);
    const TRect inner = InnerRect();
    FCrossHair = {inner.Left + Integer(h * GripperSize), inner.Top + Integer((1 - s) * GripperSize)};
}

void TDrelvoColorGripper::SetColor(TColor AValue)
{
    // Besides saving work, this stops endless calls when an OnChanged handler sets the same colour
    // again.
    if (FColor == AValue)
        return;
    FColor = AValue;
    MoveCrossHair();
    Invalidate();
    if (OnChanged)
        OnChanged(this);
}

void TDrelvoColorGripper::SetPosition(TPoint APoint)
{
    const TRect inner = InnerRect();
    // The upper limits are the inner area's right and bottom edges themselves, not one pixel less,
    // so that offset 240 can be reached and hue 1 and saturation 0 can be picked.
    APoint.X = std::clamp(APoint.X, inner.Left, Width() - Margin(mRight));
    APoint.Y = std::clamp(APoint.Y, inner.Top, Height() - Margin(mBottom));
    // Compares points, not colours: a click on the spot where the cross-hair already stands keeps
    // FColor, even when its lightness is not 0.5.
    if (APoint == FCrossHair)
        return;
    // The point is stored as given rather than derived from the new colour, so the cross-hair
    // stays exactly under the mouse despite rounding.
    FCrossHair = APoint;
    FColor = ColorAt(APoint);
    Invalidate();
    if (OnChanged)
        OnChanged(this);
}

void TDrelvoColorGripper::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TDrelvoCustom::MouseDown(Button, Shift, X, Y);
    // The second press of a double click does not start another drag.
    if (Button == mbLeft && !Shift.Contains(ssDouble)) {
        FTracking = true;
        SetPosition({X, Y});
    }
}

void TDrelvoColorGripper::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    TDrelvoCustom::MouseMove(Shift, X, Y);
    if (FTracking)
        SetPosition({X, Y});
}

void TDrelvoColorGripper::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TDrelvoCustom::MouseUp(Button, Shift, X, Y);
    // Takes the point of release too, which may differ from the last reported move, before the
    // drag ends.
    SetPosition({X, Y});
    FTracking = false;
}

void TDrelvoColorGripper::Paint()
{
    HDC dc = Canvas()->Handle();
    TDrelvoCustomTheme* theme = GetTheme();
    DrawBorders2(dc, ClientRect(), theme->GetColor(8), FBorders, theme->GetColor(3));
    const TRect inner = InnerRect();
    StretchBlt(dc, inner.Left, inner.Top, GripperSize, GripperSize, FPicture->Canvas()->Handle(), 0, 0, PlaneSize,
               PlaneSize, SRCCOPY);
    // A cross with a hollow centre: the square's frame, then the lines
    // outside it.
    const Integer x = FCrossHair.X, y = FCrossHair.Y;
    // Seven pixels wide, x - 3 to x + 3, since the right and bottom edges are exclusive.
    const TRect square{x - CrossHalf, y - CrossHalf, x + CrossHalf + 1, y + CrossHalf + 1};
    FrameRectSolid(dc, square, clBlack);
    const int saved = SaveDC(dc);
    // With the square cut out of the clip region, the 15-pixel lines show only 4 pixels on each
    // side of it. SaveDC and RestoreDC keep that cut from affecting later drawing on this DC.
    ExcludeClipRect(dc, square.Left, square.Top, square.Right, square.Bottom);
    FillPixels(dc, x - CrossArm, y, 2 * CrossArm + 1, 1, clBlack);
    FillPixels(dc, x, y - CrossArm, 1, 2 * CrossArm + 1, clBlack);
    RestoreDC(dc, saved);
}

// --- Palette ---------------------------------------------------------------------------------

void TDrelvoColorPaletteItem::SetColor(TColor AValue)
{
    if (FColor == AValue)
        return;
    FColor = AValue;
    // Goes through the collection's Update to ColorsChanged, which lays out the swatches again and
    // repaints them.
    Changed(false);
}

void TDrelvoColorPaletteItem::Assign(TPersistent* ASource)
{
    // Only the colour is copied. CellRect belongs to the layout of the receiving palette, and
    // PlaceCells fills it in.
    if (auto* item = dynamic_cast<TDrelvoColorPaletteItem*>(ASource))
        SetColor(item->Color());
    else
        TCollectionItem::Assign(ASource);
}

TDrelvoColorPaletteCollection::TDrelvoColorPaletteCollection(TDrelvoColorPalette* APalette)
    : TOwnedCollection(APalette, TDrelvoColorPaletteItem::StaticClass()), FPalette(APalette)
{
}

void TDrelvoColorPaletteCollection::SetSelected(TDrelvoColorPaletteItem* AItem)
{
    if (FSelected == AItem)
        return;
    FSelected = AItem;
    FPalette->Invalidate();
}

void TDrelvoColorPaletteCollection::Notify(TCollectionItem* AItem, TCollectionNotification AAction)
{
    TOwnedCollection::Notify(AItem, AAction);
    // A selected item that leaves the collection must not stay in FSelected, because Paint and
    // later selections would compare against a dead pointer.
    if (AAction != cnAdded && AItem == FSelected)
        SetSelected(nullptr);
}

void TDrelvoColorPaletteCollection::Update(TCollectionItem*) { FPalette->ColorsChanged(); }

TDrelvoColorPalette::TDrelvoColorPalette(TComponent* AOwner)
    : TDrelvoCustom(AOwner), FColors(New<TDrelvoColorPaletteCollection>(this))
{
}

TDrelvoColorPalette::~TDrelvoColorPalette() { FreeAndNil(FColors); }

void TDrelvoColorPalette::ColorsChanged()
{
    // Passes the present width back in, so a changed number of colours gives a new column and row
    // count.
    SetBounds(Left(), Top(), Width(), Height());
    Invalidate();
}

void TDrelvoColorPalette::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight)
{
    // A null collection counts as empty; the requested size is then kept and PlaceCells does
    // nothing.
    const Integer count = FColors ? FColors->Count() : 0;
    if (count > 0) {
        // For 36 colours and a width of 80: 4 columns, (36 + 3) / 4 = 9 rows and a height of 180.
        // A width of 50 fits only 2 columns but is raised to 3, while 2 colours give 2 columns and
        // a width of 40.
        const Integer columns = std::min(count, std::max(3, AWidth / CellSize));
        AWidth = columns * CellSize;
        AHeight = (count + columns - 1) / columns * CellSize;
    }
    TDrelvoCustom::SetBounds(ALeft, ATop, AWidth, AHeight);
    // Comes after the base call because the cells wrap at the width that was really set.
    PlaceCells();
}

void TDrelvoColorPalette::PlaceCells()
{
    if (!FColors)
        return;
    Integer x = 0, y = 0;
    for (Integer i = 0; i < FColors->Count(); ++i) {
        // At width 80 the fifth cell would end at 100, so it moves to x = 0, y = 20. The test x >
        // 0 keeps a first cell in its row even when the control is narrower than one cell.
        if (x > 0 && x + CellSize > Width()) {
            x = 0;
            y += CellSize;
        }
        FColors->GetItem(i)->CellRect = {x, y, x + CellSize, y + CellSize};
        x += CellSize;
    }
}

TDrelvoColorPaletteItem* TDrelvoColorPalette::ItemAt(const TPoint& APoint) const
{
    for (Integer i = 0; i < FColors->Count(); ++i)
        if (PtInRect(FColors->GetItem(i)->CellRect, APoint))
            return FColors->GetItem(i);
    return nullptr;
}

void TDrelvoColorPalette::SetValue(TColor AValue)
{
    if (FValue == AValue)
        return;
    FValue = AValue;
    TDrelvoColorPaletteItem* match = nullptr;
    for (Integer i = 0; i < FColors->Count() && !match; ++i)
        if (FColors->GetItem(i)->Color() == AValue)
            match = FColors->GetItem(i);
    // Selected before OnChanged fires, so a handler that reads Selected sees the swatch that fits
    // the new value.
    FColors->SetSelected(match);
    if (OnChanged)
        OnChanged(this);
    Invalidate();
}

void TDrelvoColorPalette::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TDrelvoCustom::MouseUp(Button, Shift, X, Y);
    TDrelvoColorPaletteItem* item = ItemAt({X, Y});
    SetValue(item ? item->Color() : clNone);
    // SetValue picks the first swatch of the colour, or returns early if the value is unchanged.
    // This call then marks the swatch really clicked, which matters when two share a colour.
    FColors->SetSelected(item);
}

void TDrelvoColorPalette::Paint()
{
    HDC dc = Canvas()->Handle();
    TDrelvoCustomTheme* theme = GetTheme();
    FillRectWithColor(dc, ClientRect(), theme->GetColor(0));
    for (Integer i = 0; i < FColors->Count(); ++i) {
        TDrelvoColorPaletteItem* item = FColors->GetItem(i);
        const TRect& cell = item->CellRect;
        // From the outside in: one pixel that shows the selection, one pixel of theme colour, then
        // a 16 x 16 field of the swatch's colour.
        FrameRectSolid(dc, cell, item == FColors->Selected() ? clBlack : theme->GetColor(2));
        FrameRectSolid(dc, RectInflate(cell, -1, -1), theme->GetColor(3));
        FillRectWithColor(dc, RectInflate(cell, -2, -2), item->Color());
    }
}

// --- Editor -----------------------------------------------------------------------------------

TColor HexTextToColor(const UnicodeString& AText)
{
    TColor named;
    // Names come first, because the letters a to f in a name would otherwise be read as digits.
    if (IdentToColor(AText, named))
        return TColor(ColorToRGB(named));
    UnicodeString digits;
    for (char16_t ch : AnsiLowerCase(AText))
        if ((ch >= u'0' && ch <= u'9') || (ch >= u'a' && ch <= u'f'))
            digits += ch;
    // "abc" becomes "0abc" here and "0abc00" below, so red is 0x0A, green 0xBC and blue 0.
    // Characters that are not hex digits are already gone: "#FF8000" gives 255, 128, 0.
    if (digits.size() % 2 == 1)
        digits.insert(digits.begin(), u'0');
    // Ensures three full pairs, so stoi below gets two valid digits each time. Empty text gives
    // black, and digits after the sixth are ignored.
    if (digits.size() < 6)
        digits.append(6 - digits.size(), u'0');
    auto pair = [&](size_t i) { return Byte(std::stoi(StringToUtf8(digits.substr(2 * i, 2)), nullptr, 16)); };
    return TColor(RGB(pair(0), pair(1), pair(2)));
}

TDrelvoColorEditor::TDrelvoColorEditor(TComponent* AOwner) : TDrelvoContainer(AOwner)
{
    FPalette = New<TDrelvoColorPalette>(this);
    FPalette->SetParent(this);
    FPalette->OnChanged = TNotifyEvent(this, &TDrelvoColorEditor::PaletteChanged);
    FGripper = New<TDrelvoColorGripper>(this);
    FGripper->SetParent(this);
    FGripper->OnChanged = TNotifyEvent(this, &TDrelvoColorEditor::GripperOrSliderChanged);
    FGripper->SetOnMouseDown(TMouseEvent(this, &TDrelvoColorEditor::GripperMouseDown));
    FSlider = New<TDrelvoThumbSlider>(this);
    FSlider->SetParent(this);
    FSlider->SetOrientation(st1Vertical);
    // The slider has as many steps as the gripper has pixels, so the same constant converts a
    // position to a lightness.
    FSlider->SetCount(GripperSize);
    FSlider->SetPageSize(10);
    FSlider->SetTransparent(true);
    FSlider->SetShowMarks(false);
    FSlider->SetDoubleBuffered(true);
    FSlider->OnChange = TNotifyEvent(this, &TDrelvoColorEditor::GripperOrSliderChanged);
    FSlider->OnDrawBackground = TDrelvoOnDraw(this, &TDrelvoColorEditor::DrawSliderBackground);
    for (Integer i = 0; i < 3; ++i) {
        TDrelvoEdit* edit = FComponentEdits[i] = New<TDrelvoEdit>(this);
        edit->SetParent(this);
        // The three edits start at 148, 185 and 222 with a one-pixel gap and end at 258, where the
        // 110-pixel hex edit ends too.
        edit->SetBounds(EditLeft + EditStep * i, EditTop, 36, 20);
        edit->SetNumericOnly(true);
        edit->SetMaxLength(3);
        edit->SetOnChange(TNotifyEvent(this, &TDrelvoColorEditor::ComponentEditChanged));
    }
    FHexEdit = New<TDrelvoEdit>(this);
    FHexEdit->SetParent(this);
    FHexEdit->SetBounds(EditLeft, HexTop, 110, 20);
    FHexEdit->SetMaxLength(6);
    FHexEdit->SetOnChange(TNotifyEvent(this, &TDrelvoColorEditor::HexEditChanged));
    FHexEdit->SetOnExit(TNotifyEvent(this, &TDrelvoColorEditor::HexEditExit));
}

void TDrelvoColorEditor::AfterConstruction()
{
    TDrelvoContainer::AfterConstruction();
    // FillPalette is virtual; called from the constructor, it would not reach a derived class's
    // override. It also has to precede the palette's SetBounds, which computes the height from the
    // number of colours.
    FillPalette();
    FGripper->SetBounds(0, 0, 0, 0);
    // Reads the gripper's height, so the gripper must have its bounds by now.
    FSlider->SetBounds(SliderLeft, 0, SliderWidth, FGripper->Height());
    FPalette->SetBounds(PaletteLeft, 0, PaletteWidth, 0);
    SetBounds(Left(), Top(), Width(), Height());
    WriteTexts(true);
}

void TDrelvoColorEditor::BeforeDestruction()
{
    // Before the class library frees the windowed children.
    FreeAndNil(FSlider);
    FreeAndNil(FGripper);
    TDrelvoContainer::BeforeDestruction();
}

void TDrelvoColorEditor::FillPalette()
{
    for (TColor color : StandardColors)
        FPalette->Colors()->Add()->SetColor(color);
}

void TDrelvoColorEditor::SetBounds(Integer ALeft, Integer ATop, Integer, Integer)
{
    // With the standard colours the palette ends at 266 + 80 = 346; with the palette hidden the
    // slider's edge, 265, counts. The width and height passed in are ignored.
    const Integer right = FShowPalette && FPalette ? FPalette->Left() + FPalette->Width()
                          : FSlider                ? FSlider->Left() + FSlider->Width()
                                                   : 0;
    // Its parts grow when the window is scaled: it holds them all.
    Integer bottom = EditorHeight;
    for (Integer i = 0; i < ControlCount(); ++i)
        if (Controls(i)->Visible())
            bottom = std::max(bottom, Controls(i)->Top() + Controls(i)->Height());
    TDrelvoContainer::SetBounds(ALeft, ATop, right, bottom);
}

void TDrelvoColorEditor::SetShowPalette(bool AValue)
{
    if (FShowPalette == AValue)
        return;
    FShowPalette = AValue;
    FPalette->SetVisible(AValue);
    // Reads FShowPalette and the children's visibility, so both are set before this call.
    SetBounds(Left(), Top(), Width(), Height());
}

TRect TDrelvoColorEditor::PreviewRect() const
{
    // At height 300 the band is 53 pixels high from y = 247. Inside its 2-pixel border lies a
    // square of 49, and inside the square's own border the preview of 45, from (4, 251) to (49,
    // 296). Paint repeats the band's formula, so the two must change together.
    const TRect band{0, Height() - BandHeight, SliderLeft + SliderWidth - 3, Height()};
    const TRect inner = RectInflate(band, -2, -2);
    return RectInflate(TRect{inner.Left, inner.Top, inner.Left + inner.Height(), inner.Bottom}, -2, -2);
}

void TDrelvoColorEditor::Paint()
{
    TCanvas* canvas = Canvas();
    HDC dc = canvas->Handle();
    TDrelvoCustomTheme* theme = GetTheme();
    FillRectWithColor(dc, ClientRect(), theme->GetColor(0));
    const TRect band{0, Height() - BandHeight, SliderLeft + SliderWidth - 3, Height()};
    const TMyBorders all{mLeft, mTop, mRight, mBottom};
    DrawBorders2(dc, band, theme->GetColor(8), all, theme->GetColor(3));
    const TRect preview = PreviewRect();
    DrawBorders2(dc, RectInflate(preview, 2, 2), theme->GetColor(2), all, theme->GetColor(3));
    FillRectWithColor(dc, preview, FColorValue);
    canvas->Font()->Assign(Font());
    // Lets the labels be drawn without a filled box behind them.
    canvas->Brush()->SetStyle(bsClear);
    canvas->TextOut(120, 254, u"RGB: ");
    canvas->TextOut(120, 278, u"HEX: ");
}

void TDrelvoColorEditor::DrawSliderBackground(TObject*, TCanvas* ACanvas, const TRect& R)
{
    HDC dc = ACanvas->Handle();
    Single h, s, l;
    // Hue and saturation come from the gripper, so the strip must be repainted whenever the
    // gripper's colour changes; ApplyColor sees to that.
    ColorToHSL(FGripper->Color(), h, s, l);
    // Keeps the divisor above 0 for an empty rectangle. In a strip of 240 rows, row 0 is white and
    // row 120 has lightness 0.5.
    const Integer height = std::max(R.Height(), 1);
    for (Integer row = 0; row < R.Height(); ++row)
        FillPixels(dc, R.Left, R.Top + row, R.Width(), 1, HSLToColor(h, s, 1 - Single(row) / height));
    TDrelvoCustomTheme* theme = GetTheme();
    DrawBorders2(dc, R, theme->GetColor(8), {mLeft, mTop, mRight, mBottom}, theme->GetColor(3));
}

// Callers set FUpdating first, since the palette's SetValue fires PaletteChanged. OnChanged runs
// before the texts are written and, when called from SetColorValue, before the gripper and slider
// move: a handler should read ColorValue, not the children.
void TDrelvoColorEditor::ApplyColor(TColor AColor)
{
    // Asking for Handle could create the window too early, so an editor without a window skips
    // this.
    if (HandleAllocated()) {
        const RECT r = ToRECT(PreviewRect());
        InvalidateRect(Handle(), &r, false);
    }
    FColorValue = AColor;
    FPalette->SetValue(AColor);
    // This only queues a repaint, so the strip is drawn later, after SetColorValue has given the
    // gripper its new hue.
    FSlider->Invalidate();
    if (OnChanged)
        OnChanged(this);
    WriteTexts(false);
}

void TDrelvoColorEditor::SetColorValue(TColor AValue)
{
    if (FColorValue == AValue)
        return;
    // Only the call that found the flag clear may clear it; a nested call leaves it to the outer
    // one. WriteTexts uses the same pattern.
    const bool outer = !FUpdating;
    FUpdating = true;
    ApplyColor(AValue);
    FGripper->SetColor(AValue);
    Single h, s, l;
    ColorToHSL(AValue, h, s, l);
    // Lightness 1 is at the top: 0.25 gives position 180.
    FSlider->SetPosition(Integer((1 - l) * GripperSize));
    if (outer)
        FUpdating = false;
}

void TDrelvoColorEditor::WriteTexts(bool AWithHex)
{
    const bool outer = !FUpdating;
    // Without the flag, the first SetText would start ComponentEditChanged, which would read a mix
    // of new and old parts.
    FUpdating = true;
    const COLORREF rgb = COLORREF(FColorValue);
    const Byte parts[3] = {GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)};
    for (Integer i = 0; i < 3; ++i)
        FComponentEdits[i]->SetText(IntToStr(parts[i]));
    // A hex edit in use is left alone: after typing "12" the colour is 120000 and the red edit
    // shows 18, but the text stays "12" until the edit loses the focus.
    if (AWithHex || !FHexEdit->Focused())
        FHexEdit->SetText(Format(u"%.2X%.2X%.2X", {Integer(parts[0]), Integer(parts[1]), Integer(parts[2])}));
    if (outer)
        FUpdating = false;
}

void TDrelvoColorEditor::GripperOrSliderChanged(TObject*)
{
    if (FUpdating)
        return;
    FUpdating = true;
    Single h, s, l;
    ColorToHSL(FGripper->Color(), h, s, l);
    // Uses ApplyColor instead of SetColorValue, so the control the user is dragging is not moved
    // again by rounding. Position 60 gives lightness 0.75; the gripper supplies only hue and
    // saturation.
    ApplyColor(HSLToColor(h, s, 1 - Single(FSlider->Position()) / GripperSize));
    FUpdating = false;
}

void TDrelvoColorEditor::ComponentEditChanged(TObject*)
{
    if (FUpdating)
        return;
    Integer parts[3];
    for (Integer i = 0; i < 3; ++i)
        parts[i] = StrToIntDef(FComponentEdits[i]->Text(), 0) & 0xFF;
    SetColorValue(TColor(RGB(Byte(parts[0]), Byte(parts[1]), Byte(parts[2]))));
}

void TDrelvoColorEditor::HexEditChanged(TObject*)
{
    if (!FUpdating)
        SetColorValue(HexTextToColor(FHexEdit->Text()));
}

// Completes what was left half typed: "12" turns into "120000".
void TDrelvoColorEditor::HexEditExit(TObject*) { WriteTexts(true); }

void TDrelvoColorEditor::PaletteChanged(TObject*)
{
    if (!FUpdating)
        SetColorValue(FPalette->Value());
}

void TDrelvoColorEditor::GripperMouseDown(TObject*, TMouseButton, TShiftState, Integer, Integer)
{
    // Moving the focus to the editor takes it from the hex edit, whose text can then follow the
    // drag.
    if (CanFocus())
        SetFocus();
}

} // namespace v2
