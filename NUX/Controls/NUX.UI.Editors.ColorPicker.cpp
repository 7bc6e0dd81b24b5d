/*
 * Keeps one colour as alpha plus hue, saturation and lightness, and makes it the state shared by a
 * picker control and its parts. The sub-class owns the colour, the options and the styles; the
 * control forwards to it, so its properties work only once AfterConstruction has made the
 * sub-class. A write that alters the colour raises an event that refreshes the cells through
 * ProcessChanges and then reaches the outside handler. Option and border changes take another
 * path, since they can alter the size the control needs.
 */
#include "NUX/Controls/NUX.UI.Editors.ColorPicker.h"

#include "NUX/Controls/NUX.UI.Editors.Spin.h"

IMPLEMENT_CLASS(TNUXColorPickerColorInfo)
IMPLEMENT_CLASS(TNUXColorPickerOptions, [](TClassBuilder<TNUXColorPickerOptions>& c) {
    c.Property(u"AllowEditAlpha", &TNUXColorPickerOptions::AllowEditAlpha, &TNUXColorPickerOptions::SetAllowEditAlpha)
        .Default(true);
})
IMPLEMENT_CLASS(TNUXColorPickerSubClassPainter)
IMPLEMENT_CLASS(TNUXColorPickerSubClass)
IMPLEMENT_CLASS(TNUXCustomColorPicker, [](TClassBuilder<TNUXCustomColorPicker>& c) {
    using T = TNUXCustomColorPicker;
    c.Property(u"Color", &T::Color, &T::SetColor).Type(AlphaColorTypeInfo()).Public();
    c.Property(u"AutoSize").Default(true);
})
IMPLEMENT_CLASS(TNUXColorPicker, [](TClassBuilder<TNUXColorPicker>& c) {
    using T = TNUXColorPicker;
    c.Property(u"Borders", &T::Borders, &T::SetBorders).Default(TNUXBorders{mLeft, mTop, mRight, mBottom});
    c.Property(u"Options", &T::Options, &T::SetOptions);
    c.Property(u"Style", &T::Style, &T::SetStyle);
    c.Property(u"StyleEdit", &T::StyleEdit, &T::SetStyleEdit);
    c.Property(u"StyleEditButton", &T::StyleEditButton, &T::SetStyleEditButton);
})

// --- Colour information ------------------------------------------------------------------

void TNUXColorPickerColorInfo::SetAlpha(Byte AValue)
{
    if (AValue != FAlpha) {
        FAlpha = AValue;
        Changed();
    }
}

// The exact comparison ends the chain of events when the value already held is written again.
// AValue is stored as given, so callers must keep it within 0..1.
void TNUXColorPickerColorInfo::SetComponent(Single& AField, Single AValue)
{
    if (AValue != AField) {
        AField = AValue;
        Changed();
    }
}

// RGB is not stored but worked out from H, S and L on each call, so R(), G() and B() cost one
// conversion apiece.
TColor TNUXColorPickerColorInfo::Color() const
{
    return TNUXColorSpaceConverter::HSLtoRGB(FH, FS, FL);
}

void TNUXColorPickerColorInfo::SetColor(TColor AValue)
{
    SetAlphaColor(AlphaColorFromColor(AValue, FAlpha));
}

TAlphaColor TNUXColorPickerColorInfo::AlphaColor() const
{
    return AlphaColorFromARGB(FAlpha, R(), G(), B());
}

void TNUXColorPickerColorInfo::SetAlphaColor(TAlphaColor AValue)
{
    // The comparison is made on the 8-bit ARGB result, not on H, S and L. Writing back the grey
    // already shown therefore returns here and keeps the hue, which a conversion from RGB could
    // not recover.
    if (AValue == AlphaColor())
        return;
    // The fields are set directly, so a new colour gives one Changed() instead of four. For
    // 0x80FF0000 byte 3 gives alpha 0x80, and bytes 2, 1 and 0 give red 0xFF, green 0 and blue 0.
    FAlpha = AlphaColorGetByte(AValue, 3);
    if (AValue == TAlphaColorNone || AlphaColorIsDefault(AValue))
        FH = FS = FL = 0;
    else
        TNUXColorSpaceConverter::RGBtoHSL(AlphaColorGetByte(AValue, 2), AlphaColorGetByte(AValue, 1),
                                          AlphaColorGetByte(AValue, 0), FH, FS, FL);
    Changed();
}

void TNUXColorPickerColorInfo::Changed()
{
    if (OnChanged)
        OnChanged(this);
}

// --- Options -----------------------------------------------------------------------------

void TNUXColorPickerOptions::Assign(TPersistent* Source)
{
    if (auto* options = dynamic_cast<TNUXColorPickerOptions*>(Source))
        SetAllowEditAlpha(options->AllowEditAlpha());
    else
        TPersistent::Assign(Source);
}

void TNUXColorPickerOptions::SetAllowEditAlpha(bool AValue)
{
    if (AValue != FAllowEditAlpha) {
        FAllowEditAlpha = AValue;
        if (OnChanged)
            OnChanged(this);
    }
}

// --- Painter -----------------------------------------------------------------------------

void TNUXColorPickerSubClassPainter::DrawBorder(TCanvas* ACanvas, const TRect& R)
{
    static_cast<TNUXColorPickerSubClass*>(SubClass())
        ->Style()
        ->DrawBorder(ACanvas, R, TNUXBorders{mLeft, mTop, mRight, mBottom});
}

// --- Sub-class ---------------------------------------------------------------------------

namespace {

// A press on a part moves its cursor at once; the drag object takes over.
class TNUXColorPickerSubClassController : public TNUXCompoundControlSubClassController {
    DECLARE_CLASS(TNUXColorPickerSubClassController, TNUXCompoundControlSubClassController)
public:
    using TNUXCompoundControlSubClassController::TNUXCompoundControlSubClassController;

protected:
    void ProcessMouseDown(TMouseButton Button, TShiftState Shift) override
    {
        // The base class handles the press first. Cells that do not override DragMove, such as the
        // preview and the edits, inherit its empty body, so a press on them changes no colour
        // here.
        TNUXCompoundControlSubClassController::ProcessMouseDown(Button, Shift);
        if (auto* cell = dynamic_cast<TNUXColorPickerSubClassColorModifierCell*>(HitTest()->HitObject()))
            cell->DragMove(HitTest()->HitPoint().X, HitTest()->HitPoint().Y);
    }
};
IMPLEMENT_CLASS(TNUXColorPickerSubClassController)

} // namespace

TNUXColorPickerSubClass::TNUXColorPickerSubClass(TComponent* AOwner) : TNUXCompoundControlSubClass(AOwner)
{
    FColor = New<TNUXColorPickerColorInfo>();
    FColor->OnChanged = TNotifyEvent(this, &TNUXColorPickerSubClass::ColorChanged);
    FOptions = New<TNUXColorPickerOptions>();
    FOptions->OnChanged = TNotifyEvent(this, &TNUXColorPickerSubClass::OptionsChanged);
    FStyle = New<TNUXStyleContent>(this);
    FStyleEdit = New<TNUXStyleEditor>(this);
    FStyleEditButton = New<TNUXSpinButtonStyle>(this);
}

TNUXColorPickerSubClass::~TNUXColorPickerSubClass()
{
    Free(FPainter);
    Free(FStyleEditButton);
    Free(FStyleEdit);
    Free(FStyle);
    Free(FOptions);
    Free(FColor);
}

void TNUXColorPickerSubClass::AfterConstruction()
{
    FPainter = New<TNUXColorPickerSubClassPainter>(this);
    TNUXCompoundControlSubClass::AfterConstruction();
}

TNUXCompoundControlSubClassController* TNUXColorPickerSubClass::CreateController()
{
    return New<TNUXColorPickerSubClassController>(this);
}

TNUXCompoundControlSubClassCustomViewInfo* TNUXColorPickerSubClass::CreateViewInfo()
{
    return New<TNUXColorPickerSubClassViewInfo>(this);
}

// The incoming sizes are ignored: the result is what the cells need, without the control's
// borders, which SetBounds adds itself.
bool TNUXColorPickerSubClass::CalculateAutoSize(Integer& AWidth, Integer& AHeight)
{
    const TSize size = View()->MeasureSize();
    AWidth = size.cx;
    AHeight = size.cy;
    return true;
}

void TNUXColorPickerSubClass::SetTargetDPI(Integer AValue)
{
    FTargetDPI = AValue;
    FStyle->SetTargetDPI(AValue);
    TNUXCompoundControlSubClass::SetTargetDPI(AValue);
}

void TNUXColorPickerSubClass::ProcessChanges(TNUXCompoundControlChanges AChanges)
{
    // cpcColorChanged is a bit of this class, so it is handled here and masked out before the base
    // class sees the rest: 16 | 1 goes on as 1.
    if (AChanges & cpcColorChanged)
        View()->RefreshCells();
    TNUXCompoundControlSubClass::ProcessChanges(AChanges & ~cpcColorChanged);
}

void TNUXColorPickerSubClass::ColorChanged(TObject*)
{
    // The outside handler comes last, after the change has been passed to the cells, and gets the
    // colour object as its argument, not the control.
    Changed(cpcColorChanged);
    Update();
    if (OnColorChanged)
        OnColorChanged(FColor);
}

void TNUXColorPickerSubClass::OptionsChanged(TObject*)
{
    Changed(sccStruct | sccLayout);
    if (auto* control = dynamic_cast<TNUXCustomColorPicker*>(Owner())) {
        control->AdjustSize();
        control->Realign();
    }
}

// --- Control -----------------------------------------------------------------------------

TNUXCustomColorPicker::TNUXCustomColorPicker(TComponent* AOwner) : TNUXCompoundControl(AOwner)
{
    SetFocusOnClick(true);
    SetAutoSize(true);
}

void TNUXCustomColorPicker::AfterConstruction()
{
    TNUXCompoundControl::AfterConstruction();
    AdjustSize();
}

TNUXCompoundControlSubClass* TNUXCustomColorPicker::CreateSubClass()
{
    return New<TNUXColorPickerSubClass>(this);
}

TAlphaColor TNUXCustomColorPicker::Color() const
{
    // The stored alpha is left alone: a stored 0x40102030 reads 0xFF102030 while alpha editing is
    // off, and 0x40102030 again once it is on.
    const TAlphaColor color = SubClass()->Color()->AlphaColor();
    return Options()->AllowEditAlpha() ? color : (color | 0xFF000000u);
}

void TNUXCustomColorPicker::SetColor(TAlphaColor AValue)
{
    SubClass()->Color()->SetAlphaColor(AValue);
}

void TNUXCustomColorPicker::SetBorders(TNUXBorders AValue)
{
    if (FBorders == AValue)
        return;
    FBorders = AValue;
    // The size comes first, as it depends on the new borders; then the sub-class gets its place
    // inside them, and the child controls are aligned after that.
    AdjustSize();
    UpdateSubClassBounds();
    Realign();
    Invalidate();
}

void TNUXCustomColorPicker::SetStyle(TNUXStyleContent* AValue)
{
    Style()->Assign(AValue);
}

void TNUXCustomColorPicker::SetStyleEdit(TNUXStyleEditor* AValue)
{
    StyleEdit()->Assign(AValue);
}

void TNUXCustomColorPicker::SetStyleEditButton(TNUXSpinButtonStyle* AValue)
{
    StyleEditButton()->Assign(AValue);
}

void TNUXCustomColorPicker::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight)
{
    // Before AfterConstruction there is no sub-class to measure, so the size passes unchanged.
    // Later, content of 300 x 200 with all borders at an unscaled inset of 2 raises a requested
    // 250 x 250 to 304 x 250.
    if (!AutoSize() && SubClass()) {
        Integer w = 0, h = 0;
        SubClass()->CalculateAutoSize(w, h);
        TRect offsets;
        GetContentOffsets(offsets);
        AWidth = std::max(AWidth, w + offsets.Left + offsets.Right);
        AHeight = std::max(AHeight, h + offsets.Top + offsets.Bottom);
    }
    TNUXCompoundControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TNUXCustomColorPicker::DrawOpaqueBackground(TCanvas* ACanvas, const TRect& R)
{
    Style()->DrawContent(ACanvas, R);
}

void TNUXCustomColorPicker::GetContentOffsets(TRect& R)
{
    const Integer inset = ScaleFactor()->Apply(TNUXColorPickerSubClassPainter::BorderSize);
    R = {FBorders.Contains(mLeft) ? inset : 0, FBorders.Contains(mTop) ? inset : 0,
         FBorders.Contains(mRight) ? inset : 0, FBorders.Contains(mBottom) ? inset : 0};
}

void TNUXCustomColorPicker::Paint()
{
    // The embedded edits paint themselves.
    HDC dc = Canvas()->Handle();
    // Excluding the children must come before any drawing, or the border and content would be
    // painted over the edits. Hidden children are skipped, so the area below them is painted.
    for (Integer i = 0; i < ControlCount(); ++i)
        if (TControl* c = Controls(i); c->Visible())
            ExcludeClipRect(dc, c->Left(), c->Top(), c->Left() + c->Width(), c->Top() + c->Height());
    Style()->DrawBorder(Canvas(), ClientRect(), FBorders);
    TNUXCompoundControl::Paint();
}
