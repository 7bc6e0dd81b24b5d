// The colour picker's parts: their sizes, layout, drawing and how dragging
// and typing in them change the shared colour.
#include <algorithm>
#include <cmath>
#include <functional>

#include "NUX/Controls/NUX.UI.Editors.ColorPicker.h"
#include "NUX/Controls/NUX.UI.Editors.Spin.h"
#include "NUX/Controls/NUX.UI.Editors.Text.h"
#include "NUX/Graphics/NUX.Graphics.Gdiplus.h"
#include "NUX/Graphics/NUX.Graphics.Layers.h"
#include "NUX/UI/NUX.UI.CompoundControl.SubClass.DragAndDrop.h"
#include "platform/gfx/DrawText.h"

// The draggable interface is registered on this common base; the gamut, slider and edit cells
// below name no interface of their own.
IMPLEMENT_CLASS(TNUXColorPickerSubClassColorModifierCell, [](TClassBuilder<TNUXColorPickerSubClassColorModifierCell>& c) {
    c.Implements<INUXDraggableObject>();
})
IMPLEMENT_CLASS(TNUXColorPickerSubClassVisualColorModifierCell)
IMPLEMENT_CLASS(TNUXColorPickerSubClassGamutCell)
IMPLEMENT_CLASS(TNUXColorPickerSubClassSliderCell)
IMPLEMENT_CLASS(TNUXColorPickerSubClassLightnessSliderCell)
IMPLEMENT_CLASS(TNUXColorPickerSubClassAlphaSliderCell)
IMPLEMENT_CLASS(TNUXColorPickerSubClassPreviewCell)
IMPLEMENT_CLASS(TNUXColorPickerSubClassCustomEditCell)
IMPLEMENT_CLASS(TNUXColorPickerSubClassCustomSpinEditCell)
IMPLEMENT_CLASS(TNUXColorPickerSubClassSpinEditCell)
IMPLEMENT_CLASS(TNUXColorPickerSubClassHexCodeEditCell)
IMPLEMENT_CLASS(TNUXColorPickerSubClassViewInfo)

namespace {

// Taken from the painter so that the inset of the content and the frame drawn around it cannot
// drift apart.
constexpr Integer BorderSize = TNUXColorPickerSubClassPainter::BorderSize;

// Every drag move goes to the cell.
class TNUXColorPickerDragObject : public TNUXCompoundControlSubClassDragObject {
    DECLARE_CLASS(TNUXColorPickerDragObject, TNUXCompoundControlSubClassDragObject)
public:
    explicit TNUXColorPickerDragObject(TNUXColorPickerSubClassColorModifierCell* ACell) : FCell(ACell) {}
    // No condition is checked, so a drag may begin from wherever the cell was pressed.
    bool DragStart() override { return true; }
    // The cell gets the absolute point and clamps it itself; the two by-reference arguments are
    // left as they came.
    void DragMove(const TPoint& P, Integer&, Integer&) override { FCell->DragMove(P.X, P.Y); }

private:
    // Borrowed: the cell must outlive the drag.
    TNUXColorPickerSubClassColorModifierCell* FCell;
};
IMPLEMENT_CLASS(TNUXColorPickerDragObject)

TRGBQuad Opaque(TColor AColor)
{
    // TRGBQuad stores blue first, hence the reversed order. Alpha is a full 255 because a TColor
    // carries none that could be used here.
    return {GetBValue(AColor), GetGValue(AColor), GetRValue(AColor), 255};
}

// From A at the top row to B at the bottom row of rows [ATop, ABottom).
TRGBQuad Mix(const TRGBQuad& A, const TRGBQuad& B, Integer AStep, Integer ASteps)
{
    // The difference is taken in signed integers so that a channel can fall as well as rise: from
    // 200 to 100, step 1 of 4 gives 200 + (-100 * 1 / 4) = 175. Step ASteps gives exactly B. A
    // one-row area passes 0 steps, and the max with 1 turns that division by zero into plain A.
    auto mix = [&](Byte a, Byte b) { return Byte(a + (Integer(b) - Integer(a)) * AStep / std::max(ASteps, 1)); };
    return {mix(A.rgbBlue, B.rgbBlue), mix(A.rgbGreen, B.rgbGreen), mix(A.rgbRed, B.rgbRed),
            mix(A.rgbReserved, B.rgbReserved)};
}

void FillRow(TNUXAlphaLayer* ALayer, Integer AY, const TRGBQuad& AColor)
{
    // Pixels lie row after row without gaps, so row AY starts at AY * Width. AY is not checked and
    // must be inside the layer.
    std::fill_n(ALayer->Colors() + AY * ALayer->Width(), ALayer->Width(), AColor);
}

} // namespace

// --- Colour modifier cell ------------------------------------------------------------------

TNUXColorPickerSubClassColorModifierCell::TNUXColorPickerSubClassColorModifierCell(TNUXColorPickerSubClass* ASubClass)
    : TNUXCompoundControlSubClassCustomViewInfo(ASubClass)
{
}

TNUXColorPickerSubClass* TNUXColorPickerSubClassColorModifierCell::PickerSubClass() const
{
    // Unchecked, but the constructor accepts nothing other than a TNUXColorPickerSubClass.
    return static_cast<TNUXColorPickerSubClass*>(FSubClass);
}

TNUXColorPickerColorInfo* TNUXColorPickerSubClassColorModifierCell::ColorInfo() const
{
    // One colour object is shared by the cells: they read it to draw and write it when dragged or
    // typed into, and hold no colour themselves.
    return PickerSubClass()->Color();
}

bool TNUXColorPickerSubClassColorModifierCell::IsActive()
{
    // True while the mouse holds this cell. RefreshCells skips active cells, so the one being
    // dragged keeps its exact cursor instead of one recomputed from the rounded colour. Without a
    // controller nothing can be pressed.
    return FSubClass->Controller() && FSubClass->Controller()->PressedObject() == this;
}

TNUXCompoundControlSubClassDragObject* TNUXColorPickerSubClassColorModifierCell::CreateDragObject(TNUXHitTestInfo*)
{
    return New<TNUXColorPickerDragObject>(this);
}

// --- Visual cell ---------------------------------------------------------------------------

TNUXColorPickerSubClassVisualColorModifierCell::~TNUXColorPickerSubClassVisualColorModifierCell()
{
    // The cached bitmap belongs to the cell.
    Free(FContent);
}

TRect TNUXColorPickerSubClassVisualColorModifierCell::ContentBounds() const
{
    return RectInflate(FBounds, -BorderSize, -BorderSize);
}

TRect TNUXColorPickerSubClassVisualColorModifierCell::ContentFrameRect() const
{
    // Built from the virtual ContentBounds and not from FBounds, so that a slider's frame hugs its
    // narrow strip and leaves the arrow outside.
    return RectInflate(ContentBounds(), BorderSize, BorderSize);
}

void TNUXColorPickerSubClassVisualColorModifierCell::SetCursorPosition(const TPoint& AValue)
{
    // An unchanged position costs no repaint, which matters as drag moves often land on the same
    // clamped point.
    if (AValue != FCursorPosition) {
        FCursorPosition = AValue;
        Invalidate();
    }
}

void TNUXColorPickerSubClassVisualColorModifierCell::DropContent()
{
    // The next DoDraw builds the bitmap again, since it tests for null.
    FreeAndNil(FContent);
}

// The bitmap may depend on the colour, so it is dropped even if the cursor stays put. The last
// Invalidate is needed for that case: a new hue changes the lightness strip without moving its
// cursor, and SetCursorPosition would then repaint nothing.
void TNUXColorPickerSubClassVisualColorModifierCell::RefreshFromColor()
{
    SetCursorPosition(CalculateCursorPosition());
    DropContent();
    Invalidate();
}

void TNUXColorPickerSubClassVisualColorModifierCell::DoCalculate(TNUXCompoundControlChanges AChanges)
{
    const TRect content = ContentBounds();
    // The bitmap survives a layout that leaves its size alone and is dropped when the structure
    // changed or the content was resized, as it is drawn unscaled.
    if ((AChanges & sccStruct) ||
        (FContent && (FContent->Width() != content.Width() || FContent->Height() != content.Height())))
        DropContent();
    // Set directly, without SetCursorPosition, so that a layout pass does not ask for a repaint of
    // its own.
    FCursorPosition = CalculateCursorPosition();
}

void TNUXColorPickerSubClassVisualColorModifierCell::DoDraw(TCanvas* ACanvas)
{
    const TRect content = ContentBounds();
    // A cell squeezed below its borders has an empty or negative content area, for which no layer
    // may be made. Its frame and cursor are still drawn.
    if (content.Width() > 0 && content.Height() > 0) {
        if (!FContent) {
            FContent = New<TNUXAlphaLayer>(content.Width(), content.Height());
            DrawContent(FContent);
        }
        FContent->Draw(ACanvas->Handle(), TPoint{content.Left, content.Top});
    }
    // The frame comes after the content and the cursor last, so that each lies on top of the one
    // before.
    PickerSubClass()->Painter()->DrawBorder(ACanvas, ContentFrameRect());
    DrawCursor(ACanvas);
}

// --- Gamut ---------------------------------------------------------------------------------

TSize TNUXColorPickerSubClassGamutCell::MeasureSize()
{
    // Only a least size: the view info enlarges the square to the height of the edit column when
    // that is taller.
    const Integer side = GetScaleFactor()->Apply(200);
    return {side, side};
}

TPoint TNUXColorPickerSubClassGamutCell::CalculateCursorPosition()
{
    const TRect content = ContentBounds();
    // Hue runs from left to right and saturation from bottom to top. In a content area 200 wide
    // and high, H 0.25 and S 0.75 put the cursor at (50, 50). The result is relative to the
    // content, not to the cell.
    return {Integer(std::lround(content.Width() * ColorInfo()->H())),
            Integer(std::lround(content.Height() * (1 - ColorInfo()->S())))};
}

void TNUXColorPickerSubClassGamutCell::DragMove(Integer X, Integer Y)
{
    const TRect content = ContentBounds();
    const Integer w = content.Width(), h = content.Height();
    // A picker laid out smaller than its borders has nothing to drag in.
    if (w <= 0 || h <= 0)
        return;
    // The upper limits are w and h themselves, not one less, so the right edge reaches H = 1 and
    // the bottom edge S = 0 exactly. A mouse dragged outside the cell keeps working at the nearest
    // edge.
    const Integer x = std::clamp(X - content.Left, 0, w), y = std::clamp(Y - content.Top, 0, h);
    // The cursor has to be moved by hand, because RefreshCells leaves a pressed cell alone.
    SetCursorPosition({x, y});
    ColorInfo()->SetH(Single(x) / w);
    ColorInfo()->SetS(1 - Single(y) / h);
}

void TNUXColorPickerSubClassGamutCell::DrawContent(TNUXAlphaLayer* ALayer)
{
    // The picture uses a fixed lightness of 0.5 and nothing of the current colour; only the cursor
    // shows where that lies.
    const Integer w = ALayer->Width(), h = ALayer->Height();
    TRGBQuad* pixels = ALayer->Colors();
    const TRGBQuad grey = Opaque(TNUXColorSpaceConverter::HSLtoRGB(0, 0, 0.5f));
    // Columns form the outer loop because the hue conversion is then needed once per column and
    // the rows below only mix towards grey. With h - 1 steps the last row is pure grey.
    for (Integer x = 0; x < w; ++x) {
        const TRGBQuad top = Opaque(TNUXColorSpaceConverter::HSLtoRGB(Single(x) / w, 1, 0.5f));
        for (Integer y = 0; y < h; ++y)
            pixels[y * w + x] = Mix(top, grey, y, h - 1);
    }
}

void TNUXColorPickerSubClassGamutCell::DrawCursor(TCanvas* ACanvas)
{
    const TRect content = ContentBounds();
    // The cross fills a 19 by 19 box with the cursor point as its centre, 9 pixels from each side.
    // midX works out as left + 8, so the 3 pixel wide arms cover left + 8 to left + 10 and are
    // centred on left + 9. The arms are 5 long, which leaves the middle 9 pixels open to show the
    // colour.
    const Integer left = content.Left + CursorPosition().X - 9, top = content.Top + CursorPosition().Y - 9;
    const Integer right = left + 19, bottom = top + 19;
    const Integer midX = (left + right - 3) / 2, midY = (top + bottom - 3) / 2;
    HDC dc = ACanvas->Handle();
    // Near an edge the cross would run over the frame, so it is clipped to the content. The saved
    // state brings back the caller's clip region.
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, content.Left, content.Top, content.Right, content.Bottom);
    for (const TRect& bar : {TRect{left, midY, left + 5, midY + 3}, TRect{right - 5, midY, right, midY + 3},
                             TRect{midX, top, midX + 3, top + 5}, TRect{midX, bottom - 5, midX + 3, bottom}})
        FillRectWithColor(dc, bar, clBlack);
    RestoreDC(dc, saved);
}

// --- Sliders -------------------------------------------------------------------------------

TSize TNUXColorPickerSubClassSliderCell::MeasureSize()
{
    // Matters mostly as a width: CalculateSubCells stretches the slider over the full height.
    const Integer side = GetScaleFactor()->Apply(20);
    return {side, side};
}

TRect TNUXColorPickerSubClassSliderCell::ArrowBounds() const
{
    // The cursor's Y counts from the content top, which is 5 below FBounds.Top, while the arrow's
    // middle row is 4 below its own top. So the tip travels from the row just above the strip at Y
    // = 0 to the strip's last row at Y = height.
    const Integer top = FBounds.Top + CursorPosition().Y;
    return {FBounds.Right - 5, top, FBounds.Right, top + 9};
}

TRect TNUXColorPickerSubClassSliderCell::ContentBounds() const
{
    // The 5 pixels above and below leave room for half an arrow at either end. On the right, 5 are
    // for the arrow and 4 separate it from the strip, so a cell 20 wide has a strip of 9. These
    // numbers are not scaled.
    return {FBounds.Left + 2, FBounds.Top + 5, FBounds.Right - 5 - 4, FBounds.Bottom - 5};
}

void TNUXColorPickerSubClassSliderCell::DragMove(Integer, Integer Y)
{
    const TRect content = ContentBounds();
    const Integer h = content.Height();
    // DragTo divides by the height, so an empty strip must not get that far. X plays no part: the
    // mouse may wander sideways during a drag.
    if (h <= 0 || content.Width() <= 0)
        return;
    DragTo(std::clamp(Y - content.Top, 0, h), h);
}

void TNUXColorPickerSubClassSliderCell::DrawCursor(TCanvas* ACanvas)
{
    const TRect arrow = ArrowBounds();
    const TColor color = PickerSubClass()->Style()->ColorText()->AsColor();
    HDC dc = ACanvas->Handle();
    const Integer middle = arrow.Top + 4;
    // Draws a triangle column by column from the right edge: the first is 9 rows tall (half = 4),
    // the fifth a single pixel (half = 0), so the tip points left at the strip.
    for (Integer i = 0; i < 5; ++i) {
        const Integer x = arrow.Right - 1 - i, half = 4 - i;
        FillRectWithColor(dc, TRect{x, middle - half, x + 1, middle + half + 1}, color);
    }
}

TPoint TNUXColorPickerSubClassLightnessSliderCell::CalculateCursorPosition()
{
    // Light is at the top: L = 0.75 on a strip 200 high gives 50. DragTo is the inverse, and both
    // must keep the same direction.
    return {0, Integer(std::lround((1 - ColorInfo()->L()) * ContentBounds().Height()))};
}

void TNUXColorPickerSubClassLightnessSliderCell::DragTo(Integer Y, Integer H)
{
    SetCursorPosition({0, Y});
    ColorInfo()->SetL(1 - Single(Y) / H);
}

void TNUXColorPickerSubClassLightnessSliderCell::DrawContent(TNUXAlphaLayer* ALayer)
{
    const Integer h = ALayer->Height(), half = h / 2;
    const TRGBQuad white = Opaque(clWhite), black = Opaque(clBlack);
    // Takes hue and saturation only, so the strip shows what each lightness would give and looks
    // the same wherever the cursor stands.
    const TRGBQuad middle = Opaque(TNUXColorSpaceConverter::HSLtoRGB(ColorInfo()->H(), ColorInfo()->S(), 0.5f));
    // Two gradients meet at row half. The first stops one step short of the middle colour and the
    // second begins with it, so that it is not drawn twice. For h = 5, rows 0 and 1 come from
    // white, row 2 is the middle colour and row 4 is black.
    for (Integer y = 0; y < half; ++y)
        FillRow(ALayer, y, Mix(white, middle, y, half));
    for (Integer y = half; y < h; ++y)
        FillRow(ALayer, y, Mix(middle, black, y - half, h - half - 1));
}

TPoint TNUXColorPickerSubClassAlphaSliderCell::CalculateCursorPosition()
{
    // Runs opposite to lightness: transparent is at the top and opaque at the bottom. Alpha 51 on
    // a strip 200 high gives 40.
    return {0, MulDiv(ContentBounds().Height(), ColorInfo()->Alpha(), 255)};
}

void TNUXColorPickerSubClassAlphaSliderCell::DragTo(Integer Y, Integer H)
{
    SetCursorPosition({0, Y});
    // Y lies within 0 to H, so the result stays within 0 to 255 and the cast to Byte cannot wrap:
    // 40 of 200 gives back 51.
    ColorInfo()->SetAlpha(Byte(std::lround(Double(Y) * 255 / H)));
}

void TNUXColorPickerSubClassAlphaSliderCell::DrawContent(TNUXAlphaLayer* ALayer)
{
    const Integer w = ALayer->Width(), h = ALayer->Height();
    // The checkerboard has to be painted first, since the loop below reads each pixel back and
    // mixes the colour into it.
    FillRectCheckerboard(ALayer->Handle(), ALayer->ClientRect(), 2);
    const TRGBQuad color = Opaque(ColorInfo()->Color());
    TRGBQuad* pixels = ALayer->Colors();
    for (Integer y = 0; y < h; ++y)
        for (Integer x = 0; x < w; ++x) {
            TRGBQuad& p = pixels[y * w + x];
            // Mix blends the fourth channel as well, so it is set to 255 whatever the checkerboard
            // left there; with both ends at 255 every row of the layer is opaque.
            p.rgbReserved = 255;
            p = Mix(p, color, y, h - 1);
        }
}

// --- Preview -------------------------------------------------------------------------------

TSize TNUXColorPickerSubClassPreviewCell::MeasureSize()
{
    const Integer side = GetScaleFactor()->Apply(48);
    return {side, side};
}

void TNUXColorPickerSubClassPreviewCell::DoDraw(TCanvas* ACanvas)
{
    // Painted from back to front. The colour keeps its alpha here, so the checkerboard shows
    // through as far as it is transparent.
    PickerSubClass()->Painter()->DrawBorder(ACanvas, FBounds);
    const TRect inner = RectInflate(FBounds, -BorderSize, -BorderSize);
    FillRectCheckerboard(ACanvas->Handle(), inner, 2);
    FillRectGdip(ACanvas->Handle(), inner, ColorInfo()->AlphaColor());
}

// --- Edit cells ----------------------------------------------------------------------------

TNUXColorPickerSubClassCustomEditCell::TNUXColorPickerSubClassCustomEditCell(TNUXColorPickerSubClass* ASubClass,
                                                                             const UnicodeString& ALabel)
    : TNUXColorPickerSubClassColorModifierCell(ASubClass), FLabel(ALabel)
{
}

TNUXColorPickerSubClassCustomEditCell::~TNUXColorPickerSubClassCustomEditCell()
{
    // A picker being destroyed frees its child windows before its sub-class.
    for (Integer i = 0; FEditParent && i < FEditParent->ControlCount(); ++i)
        if (FEditParent->Controls(i) == FEdit) {
            // FEdit may already be dangling on entry. The loop therefore compares the pointer and
            // follows it only once the parent still lists it as a child. Freeing changes that
            // list, hence the break.
            Free(FEdit);
            break;
        }
}

void TNUXColorPickerSubClassCustomEditCell::AfterConstruction()
{
    TNUXColorPickerSubClassColorModifierCell::AfterConstruction();
    // CreateEdit is virtual and could not reach the derived class from the base constructor. By
    // now the derived fields are set too, which RefreshFromColor needs to pick its component.
    FEdit = CreateEdit();
    FEditParent = FSubClass->Container()->GetControl();
    FEdit->SetParent(FEditParent);
    RefreshFromColor();
}

// Only the edit the colour comes from keeps its text: a colour set from
// elsewhere (a palette, the gamut) shows in the focused edit too.
bool TNUXColorPickerSubClassCustomEditCell::IsActive()
{
    return TNUXColorPickerSubClassColorModifierCell::IsActive() || FApplying;
}

void TNUXColorPickerSubClassCustomEditCell::ApplyEdit(const std::function<void()>& AApply)
{
    // While the flag is up IsActive returns true, so a RefreshCells set off by the new colour
    // passes over this cell and does not rewrite the text under the caret. It must come down on an
    // exception as well, or the edit would stop following the colour.
    FApplying = true;
    try {
        AApply();
    } catch (...) {
        FApplying = false;
        throw;
    }
    FApplying = false;
}

Integer TNUXColorPickerSubClassCustomEditCell::DigitWidth() const
{
    TCanvas* canvas = ScreenCanvas();
    // The screen canvas is shared, so its font is set before each measurement and not assumed.
    canvas->Font()->Assign(FSubClass->Font());
    Integer width = 0;
    // Digits differ in width in proportional fonts and hex letters may be typed in either case, so
    // the widest of them all counts.
    for (char16_t c : std::u16string_view(u"0123456789ABCDEFabcdef"))
        width = std::max(width, canvas->TextWidth(UnicodeString(1, c)));
    return width;
}

TSize TNUXColorPickerSubClassCustomEditCell::MeasureSize()
{
    TCanvas* canvas = ScreenCanvas();
    canvas->Font()->Assign(FSubClass->Font());
    // Needs FEdit, so the cell can be measured only after AfterConstruction. The edit dictates the
    // height.
    return {canvas->TextWidth(FLabel) + GetScaleFactor()->Apply(6) + EditWidth(), FEdit->Height()};
}

void TNUXColorPickerSubClassCustomEditCell::RefreshFromColor()
{
    // Filling the edit can raise its change event. The lock makes EditChanged ignore it, or a
    // rounded display value would flow back into the colour: H = 0.5 shows as 128, and 128 / 255
    // is about 0.502.
    FUpdateLocked = true;
    try {
        UpdateEdit();
    } catch (...) {
        FUpdateLocked = false;
        throw;
    }
    FUpdateLocked = false;
}

void TNUXColorPickerSubClassCustomEditCell::DoCalculate(TNUXCompoundControlChanges)
{
    const Integer width = EditWidth();
    // The edit is a child window placed at the right end; the label is painted by the cell in the
    // space left of it.
    FEdit->SetBounds(FBounds.Right - width, FBounds.Top, width, FBounds.Height());
}

void TNUXColorPickerSubClassCustomEditCell::DoDraw(TCanvas* ACanvas)
{
    TNUXStyleContent* style = PickerSubClass()->Style();
    ACanvas->Font()->Assign(FSubClass->Font());
    ACanvas->Font()->SetColor(
        (FSubClass->EnabledContent() ? style->ColorText() : style->ColorTextDisabled())->AsColor());
    HDC dc = ACanvas->Handle();
    SetBkMode(dc, TRANSPARENT);
    RECT r = ToRECT(FBounds);
    DrawText(dc, FLabel.c_str(), Integer(FLabel.size()), &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

TNUXSpinEdit* TNUXColorPickerSubClassCustomSpinEditCell::SpinEdit() const
{
    // Valid because CreateEdit of this class makes a TNUXSpinEdit.
    return static_cast<TNUXSpinEdit*>(Edit());
}

TNUXCustomEdit* TNUXColorPickerSubClassCustomSpinEditCell::CreateEdit()
{
    // Made without an owner, so it is freed by its parent window or by the cell's destructor,
    // whichever comes first.
    auto* edit = New<TNUXSpinEdit>(nullptr);
    edit->OptionsValue()->SetMaxValue(255);
    edit->OptionsValue()->SetMinValue(0);
    edit->SetStyle(PickerSubClass()->StyleEdit());
    edit->SetStyleButton(PickerSubClass()->StyleEditButton());
    edit->SetOnChange(TNotifyEvent(this, &TNUXColorPickerSubClassCustomSpinEditCell::EditChanged));
    return edit;
}

Integer TNUXColorPickerSubClassCustomSpinEditCell::EditWidth()
{
    const Integer frame = PickerSubClass()->StyleEditButton()->Texture()->FrameWidth();
    // Three digits for 255, room for two button frames and 8 pixels of margin. With digits 7 wide
    // and frames of 16 that is 21 + 32 + 8 = 61.
    return 3 * DigitWidth() + 2 * frame + 8;
}

void TNUXColorPickerSubClassCustomSpinEditCell::UpdateEdit()
{
    SpinEdit()->SetValue(GetValue());
}

void TNUXColorPickerSubClassCustomSpinEditCell::EditChanged(TObject*)
{
    // Clamped again here because SetValue casts to Byte, where 256 would wrap to 0.
    if (!FUpdateLocked)
        ApplyEdit([this] { SetValue(std::clamp(SpinEdit()->Value().AsInteger(), 0, 255)); });
}

TNUXColorPickerSubClassSpinEditCell::TNUXColorPickerSubClassSpinEditCell(TNUXColorPickerSubClass* ASubClass,
                                                                         TNUXColorPickerColorComponent AComponent)
    : TNUXColorPickerSubClassCustomSpinEditCell(ASubClass, UnicodeString(1, u"ARGBHSL"[AComponent]) + u":"),
      FComponent(AComponent)
{
}

Integer TNUXColorPickerSubClassSpinEditCell::GetValue()
{
    TNUXColorPickerColorInfo* color = ColorInfo();
    // Halves to even, as the picker's numbers always rounded.
    auto scaled = [](Single AValue) { return Integer(std::nearbyint(Double(AValue) * 255)); };
    // Each component is shown on the scale 0 to 255, hue included, and not in degrees or percent.
    switch (FComponent) {
    case cpccA: return color->Alpha();
    case cpccR: return color->R();
    case cpccG: return color->G();
    case cpccB: return color->B();
    case cpccH: return scaled(color->H());
    case cpccS: return scaled(color->S());
    case cpccL: return scaled(color->L());
    }
    return 0;
}

// Expects 0 to 255. Bytes pass straight through, while hue, saturation and lightness become
// fractions: 51 gives 0.2.
void TNUXColorPickerSubClassSpinEditCell::SetValue(Integer AValue)
{
    TNUXColorPickerColorInfo* color = ColorInfo();
    switch (FComponent) {
    case cpccA: color->SetAlpha(Byte(AValue)); break;
    case cpccR: color->SetR(Byte(AValue)); break;
    case cpccG: color->SetG(Byte(AValue)); break;
    case cpccB: color->SetB(Byte(AValue)); break;
    case cpccH: color->SetH(AValue / 255.0f); break;
    case cpccS: color->SetS(AValue / 255.0f); break;
    case cpccL: color->SetL(AValue / 255.0f); break;
    }
}

TNUXColorPickerSubClassHexCodeEditCell::TNUXColorPickerSubClassHexCodeEditCell(TNUXColorPickerSubClass* ASubClass)
    : TNUXColorPickerSubClassCustomEditCell(ASubClass, u"#")
{
}

TNUXEdit* TNUXColorPickerSubClassHexCodeEditCell::HexEdit() const
{
    return static_cast<TNUXEdit*>(Edit());
}

TNUXCustomEdit* TNUXColorPickerSubClassHexCodeEditCell::CreateEdit()
{
    auto* edit = New<TNUXEdit>(nullptr);
    edit->SetStyle(PickerSubClass()->StyleEdit());
    // Read once, when the edit is made, so a changed alpha option takes effect only after the
    // cells are recreated.
    edit->SetMaxLength(PickerSubClass()->Options()->AllowEditAlpha() ? 8 : 6);
    edit->SetOnChange(TNotifyEvent(this, &TNUXColorPickerSubClassHexCodeEditCell::EditChanged));
    edit->SetOnKeyPress(TKeyPressEvent(this, &TNUXColorPickerSubClassHexCodeEditCell::EditKeyPress));
    return edit;
}

Integer TNUXColorPickerSubClassHexCodeEditCell::EditWidth()
{
    // Eight digits wide even if only six may be typed.
    return 8 * DigitWidth() + 12;
}

void TNUXColorPickerSubClassHexCodeEditCell::UpdateEdit()
{
    // The string begins with alpha, so dropping its first two digits leaves the colour: FF336699
    // becomes 336699. A text of another length is left whole.
    UnicodeString text = AlphaColorToString(ColorInfo()->AlphaColor());
    // Without alpha editing the VCL colour: RRGGBB.
    if (!PickerSubClass()->Options()->AllowEditAlpha() && text.size() == 8)
        text.erase(0, 2);
    HexEdit()->SetText(text);
}

void TNUXColorPickerSubClassHexCodeEditCell::EditChanged(TObject*)
{
    // Runs on every change, so half-typed codes are converted as well. ApplyEdit keeps the typed
    // text from being replaced by the full code meanwhile.
    if (!FUpdateLocked)
        ApplyEdit([this] { ColorInfo()->SetAlphaColor(AlphaColorFromString(HexEdit()->Text())); });
}

void TNUXColorPickerSubClassHexCodeEditCell::EditKeyPress(TObject*, char16_t& Key)
{
    const bool hex = (Key >= u'0' && Key <= u'9') || (Key >= u'A' && Key <= u'F') || (Key >= u'a' && Key <= u'f');
    // Codes below 32 pass, so that Backspace and the Ctrl shortcuts keep working. Zeroing the key
    // discards the character.
    if (Key >= 32 && !hex)
        Key = 0;
}

// --- View info -----------------------------------------------------------------------------

void TNUXColorPickerSubClassViewInfo::RecreateSubCells()
{
    auto* subClass = static_cast<TNUXColorPickerSubClass*>(FSubClass);
    const bool alpha = subClass->Options()->AllowEditAlpha();
    // Cells that are not created this time must read as null, since measuring and layout test
    // these pointers; after alpha editing is turned off they would otherwise keep their old
    // values.
    Edits.fill(nullptr);
    Slider2 = nullptr;
    AddCell(New<TNUXColorPickerSubClassPreviewCell>(subClass), Preview);
    AddCell(New<TNUXColorPickerSubClassGamutCell>(subClass), Gamut);
    AddCell(New<TNUXColorPickerSubClassLightnessSliderCell>(subClass), Slider1);
    if (alpha)
        AddCell(New<TNUXColorPickerSubClassAlphaSliderCell>(subClass), Slider2);
    // Relies on the components being numbered A, R, G, B, H, S, L, the same order as the label
    // letters of the spin cells. Without alpha the loop starts at R and the first slot stays null.
    for (Integer c = alpha ? cpccA : cpccR; c <= cpccL; ++c)
        AddCell(New<TNUXColorPickerSubClassSpinEditCell>(subClass, TNUXColorPickerColorComponent(c)), Edits[size_t(c)]);
    AddCell(New<TNUXColorPickerSubClassHexCodeEditCell>(subClass), HexCode);
}

namespace {

// The groups A; R G B; H S L stand apart.
bool EndsGroup(size_t AComponent)
{
    return AComponent == cpccA || AComponent == cpccB || AComponent == cpccL;
}

} // namespace

TSize TNUXColorPickerSubClassViewInfo::MeasureColumn()
{
    // Uses the stored indent, so the caller has to set it first, as MeasureSize and
    // CalculateSubCells do.
    const Integer I = IndentBetweenElements;
    TSize column{0, 0};
    auto add = [&](const TSize& ASize, bool AExtra) {
        column.cx = std::max(column.cx, ASize.cx);
        // Each part brings its gap below it, and a group's last part a second one: with an indent
        // of 6, an edit 21 high takes 27, or 33 at the end of a group.
        column.cy += ASize.cy + I + (AExtra ? I : 0);
    };
    for (size_t c = 0; c < Edits.size(); ++c)
        if (Edits[c])
            add(Edits[c]->MeasureSize(), EndsGroup(c));
    if (HexCode)
        add(HexCode->MeasureSize(), false);
    // Comes last although it is placed on top: it is a square as wide as the column, and that
    // width is known only after the edits were measured.
    if (Preview) {
        column.cx = std::max(column.cx, Preview->MeasureSize().cx);
        column.cy += column.cx + I;
    }
    if (column.cy > 0)
        column.cy += I;
    return column;
}

TSize TNUXColorPickerSubClassViewInfo::MeasureSize()
{
    IndentBetweenElements = GetScaleFactor()->Apply(6);
    const Integer I = IndentBetweenElements;
    Integer W = 0, H = 0;
    auto add = [&](const TSize& ASize) {
        // A part without area adds no gap either.
        if (ASize.cx > 0 && ASize.cy > 0) {
            W += ASize.cx + I;
            H = std::max(H, Integer(ASize.cy));
        }
    };
    for (TNUXColorPickerSubClassSliderCell* slider : {static_cast<TNUXColorPickerSubClassSliderCell*>(Slider1),
                                                      static_cast<TNUXColorPickerSubClassSliderCell*>(Slider2)})
        if (slider)
            add(slider->MeasureSize());
    add(MeasureColumn());
    // Must follow the column, because the gamut grows to the height reached so far: with a column
    // 300 high it asks for a 300 square, not its own 200.
    if (Gamut) {
        const Integer side = std::max(Integer(Gamut->MeasureSize().cx), H);
        add({side, side});
    }
    return {W + 2 * I, H + 2 * I};
}

// Space is handed out from the right: the edit column, then the sliders, and the gamut gets what
// remains. The steps down the column must match MeasureColumn, or the measured size would no
// longer fit.
void TNUXColorPickerSubClassViewInfo::CalculateSubCells(TNUXCompoundControlChanges AChanges)
{
    IndentBetweenElements = GetScaleFactor()->Apply(6);
    const Integer I = IndentBetweenElements;
    TRect rest = RectInflate(FBounds, -I, -I);
    const Integer columnWidth = MeasureColumn().cx;
    TRect column{rest.Right - columnWidth, rest.Top, rest.Right, rest.Bottom};
    Integer y = column.Top;
    if (Preview) {
        Preview->Calculate(TRect{column.Left, y, column.Right, y + columnWidth}, AChanges);
        y += columnWidth + I;
    }
    for (size_t c = 0; c < Edits.size(); ++c)
        if (Edits[c]) {
            const Integer h = Edits[c]->MeasureSize().cy;
            Edits[c]->Calculate(TRect{column.Left, y, column.Right, y + h}, AChanges);
            y += h + I + (EndsGroup(c) ? I : 0);
        }
    if (HexCode)
        HexCode->Calculate(TRect{column.Left, y, column.Right, y + HexCode->MeasureSize().cy}, AChanges);
    rest.Right = column.Left - I;
    // The reverse of the measuring order, since placement goes leftwards: the alpha slider ends up
    // next to the column and lightness next to the gamut.
    for (TNUXColorPickerSubClassSliderCell* slider : {static_cast<TNUXColorPickerSubClassSliderCell*>(Slider2),
                                                      static_cast<TNUXColorPickerSubClassSliderCell*>(Slider1)})
        if (slider) {
            const Integer w = slider->MeasureSize().cx;
            // Three pixels beyond the row at each end, for the arrow. With the slider's own inset
            // of 5 the strip starts 2 below rest.Top and ends 2 above rest.Bottom.
            slider->Calculate(TRect{rest.Right - w, rest.Top - 3, rest.Right, rest.Bottom + 3}, AChanges);
            rest.Right -= w + I;
        }
    if (Gamut)
        Gamut->Calculate(rest, AChanges);
}

void TNUXColorPickerSubClassViewInfo::RefreshCells()
{
    // The cast passes over children of other kinds. Active cells are left out because they are the
    // source of the change and already show it.
    for (Integer i = 0; i < ChildCount(); ++i)
        if (auto* cell = dynamic_cast<TNUXColorPickerSubClassColorModifierCell*>(GetChild(i)); cell && !cell->IsActive())
            cell->RefreshFromColor();
}
