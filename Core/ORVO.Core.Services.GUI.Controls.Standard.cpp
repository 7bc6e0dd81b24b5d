/*
 * Implements the plug-in adapters over the NUX controls, and the paint box that two of them draw
 * on. For an adapter, CreateControl() builds the wrapped control, MapProperties() ties numeric ids
 * to published properties by name, and Hook() and Unhook() attach and detach events. Ids left out
 * of the mapping are answered by DoGetValue and DoSetValue overrides, which pass ids they don't
 * know to the base class. User changes leave through ControlChanged(), painting through the
 * handler's OnDraw. Control() is cast without a run-time check, so CreateControl() and the other
 * methods of a class must agree on the control's type.
 */
#include "Core/ORVO.Core.Services.GUI.Controls.Standard.h"

#include "Core/ORVO.UI.Background.h"
#include "NUX/Controls/NUX.UI.Editors.Spin.h"
#include "NUX/Controls/NUX.UI.Labels.BB.h"
#include "NUX/Controls/NUX.UI.ProgressBars.h"
#include "NUX/Controls/NUX.UI.ScrollBox.h"
#include "NUX/Controls/NUX.UI.Slider.h"
#include "NUX/Controls/NUX.UI.Splitter.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Groups.h"
#include "NUX/UI/NUX.UI.Labels.h"

// Each adapter entry registers a class with the interface it stands for; the paint box registers a
// property instead, tying the name OnPaint to its event field. TORVOUICustomSpinEdit names no
// interface because it is the shared base of the spin and time edits, which register their own.
IMPLEMENT_CLASS(TNUXPaintBox, [](TClassBuilder<TNUXPaintBox>& c) { c.Property(u"OnPaint", &TNUXPaintBox::FOnPaint); })
IMPLEMENT_CLASS(TORVOUIBBCControl, [](TClassBuilder<TORVOUIBBCControl>& c) { c.Implements<IORVOUIBBCBox>(); })
IMPLEMENT_CLASS(TORVOUIBrandBox, [](TClassBuilder<TORVOUIBrandBox>& c) { c.Implements<IORVOUIBrandBox>(); })
IMPLEMENT_CLASS(TORVOUIBevelControl, [](TClassBuilder<TORVOUIBevelControl>& c) { c.Implements<IORVOUIBevel>(); })
IMPLEMENT_CLASS(TORVOUIButtonControl, [](TClassBuilder<TORVOUIButtonControl>& c) { c.Implements<IORVOUIButton>(); })
IMPLEMENT_CLASS(TORVOUICategoryControl,
                [](TClassBuilder<TORVOUICategoryControl>& c) { c.Implements<IORVOUICategory>(); })
IMPLEMENT_CLASS(TORVOUICheckBoxControl,
                [](TClassBuilder<TORVOUICheckBoxControl>& c) { c.Implements<IORVOUICheckBox>(); })
IMPLEMENT_CLASS(TORVOUIRadioBoxControl,
                [](TClassBuilder<TORVOUIRadioBoxControl>& c) { c.Implements<IORVOUIRadioBox>(); })
IMPLEMENT_CLASS(TORVOUIGroupBoxControl,
                [](TClassBuilder<TORVOUIGroupBoxControl>& c) { c.Implements<IORVOUIGroupBox>(); })
IMPLEMENT_CLASS(TORVOUILabelControl, [](TClassBuilder<TORVOUILabelControl>& c) { c.Implements<IORVOUILabel>(); })
IMPLEMENT_CLASS(TORVOUIValidationLabelControl,
                [](TClassBuilder<TORVOUIValidationLabelControl>& c) { c.Implements<IORVOUIValidationLabel>(); })
IMPLEMENT_CLASS(TORVOUIPanelControl, [](TClassBuilder<TORVOUIPanelControl>& c) { c.Implements<IORVOUIPanel>(); })
IMPLEMENT_CLASS(TORVOUIProgressBarControl,
                [](TClassBuilder<TORVOUIProgressBarControl>& c) { c.Implements<IORVOUIProgressBar>(); })
IMPLEMENT_CLASS(TORVOUIPaintBoxControl,
                [](TClassBuilder<TORVOUIPaintBoxControl>& c) { c.Implements<IORVOUIPaintBox>(); })
IMPLEMENT_CLASS(TORVOUIImageControl, [](TClassBuilder<TORVOUIImageControl>& c) { c.Implements<IORVOUIImage>(); })

IMPLEMENT_CLASS(TORVOUIScrollBoxControl,
                [](TClassBuilder<TORVOUIScrollBoxControl>& c) { c.Implements<IORVOUIScrollBox>(); })
IMPLEMENT_CLASS(TORVOUISliderControl, [](TClassBuilder<TORVOUISliderControl>& c) { c.Implements<IORVOUISlider>(); })
IMPLEMENT_CLASS(TORVOUICustomSpinEdit)
IMPLEMENT_CLASS(TORVOUISpinEdit, [](TClassBuilder<TORVOUISpinEdit>& c) { c.Implements<IORVOUISpinEdit>(); })
IMPLEMENT_CLASS(TORVOUITimeEdit, [](TClassBuilder<TORVOUITimeEdit>& c) { c.Implements<IORVOUITimeEdit>(); })
IMPLEMENT_CLASS(TORVOUISplitterControl,
                [](TClassBuilder<TORVOUISplitterControl>& c) { c.Implements<IORVOUISplitter>(); })

// --- TNUXPaintBox ------------------------------------------------------------------

TNUXPaintBox::TNUXPaintBox(TComponent* AOwner) : TNUXGraphicControl(AOwner) { UpdateTransparency(); }

void TNUXPaintBox::Paint()
{
    // Font and brush colour are set afresh at each paint and ahead of the event, so a handler
    // starts from the control's current look even if the previous call left another font or brush
    // colour on the canvas.
    Canvas()->Font()->Assign(Font());
    Canvas()->Brush()->SetColor(Color());
    // The event is empty until SetOnPaint() gives it a target, and again after an adapter's
    // Unhook(), so it has to be tested before the call.
    if (FOnPaint)
        FOnPaint(this);
}

// --- Bevel, category, progress bar --------------------------------------------------

TObject* TORVOUIBevelControl::CreateControl(TComponent* AOwner) { return New<TNUXBevel>(AOwner); }

void TORVOUIBevelControl::MapProperties()
{
    // The base maps its ids first and this class continues at 21. The third argument is the object
    // that publishes the property: here the bevel's Style(), not the bevel itself.
    TORVOUIControl::MapProperties();
    MapProperty(21, u"Borders", static_cast<TNUXBevel*>(Control())->Style());
}

TObject* TORVOUICategoryControl::CreateControl(TComponent* AOwner) { return New<TNUXCategory>(AOwner); }

// The category adds two mapped properties and no event of its own, so it has no Hook() or Unhook()
// override.
void TORVOUICategoryControl::MapProperties()
{
    TORVOUIWinControl::MapProperties();
    MapProperty(31, u"AutoSize", Control());
    MapProperty(32, u"Caption", Control());
}

TObject* TORVOUIProgressBarControl::CreateControl(TComponent* AOwner) { return New<TNUXProgressBar>(AOwner); }

void TORVOUIProgressBarControl::MapProperties()
{
    // The ids below start at 31 although the bevel and the label continue this same base at 21.
    // Plug-ins address properties by these numbers, so renumbering them for symmetry would break
    // callers.
    TORVOUIControl::MapProperties();
    MapProperty(31, u"WaitingMode", Control());
    MapProperty(32, u"Max", Control());
    MapProperty(33, u"Min", Control());
    MapProperty(34, u"Progress", Control());
}

// --- Buttons and boxes ----------------------------------------------------------------

TNUXButton* TORVOUIButtonControl::Button() const { return static_cast<TNUXButton*>(Control()); }

TObject* TORVOUIButtonControl::CreateControl(TComponent* AOwner) { return New<TNUXButton>(AOwner); }

void TORVOUIButtonControl::MapProperties()
{
    TORVOUIWinControl::MapProperties();
    // All eight properties are published by the button itself. They are named by strings, so the
    // compiler does not notice a misspelt or renamed property.
    TNUXButton* button = Button();
    MapProperty(31, u"Caption", button);
    MapProperty(32, u"FocusOnClick", button);
    MapProperty(33, u"Default", button);
    MapProperty(34, u"DropDownMenu", button);
    MapProperty(35, u"ImageIndex", button);
    MapProperty(36, u"Images", button);
    MapProperty(37, u"ModalResult", button);
    MapProperty(38, u"Kind", button);
}

void TORVOUIButtonControl::Hook()
{
    // The base attaches its events first and the click follows; Unhook() undoes the two steps in
    // reverse order.
    TORVOUIWinControl::Hook();
    // The event keeps this adapter as its target, so the control can call into the adapter from
    // here until Unhook() clears it.
    Control()->SetOnClick(TNotifyEvent(this, &TORVOUIButtonControl::ControlChanged));
}

void TORVOUIButtonControl::Unhook()
{
    // Assigning an empty event takes the adapter out of the button; without this a later click
    // would still call ControlChanged() on this object.
    Control()->SetOnClick({});
    TORVOUIWinControl::Unhook();
}

HRESULT TORVOUIButtonControl::ShowDropDownMenu()
{
    // CheckAccess() is an argument, so it is evaluated before any of the body can run, and its
    // result is handed to CheckedCall() together with the body.
    return CheckedCall(CheckAccess(), [&] {
        if (!Button()->DropDownMenu())
            return E_FAIL;
        Button()->ShowDropDownMenu();
        return S_OK;
    });
}

TObject* TORVOUICheckBoxControl::CreateControl(TComponent* AOwner) { return New<TNUXCheckBox>(AOwner); }

// 33 is mapped through the virtual MapStateProperty() and not inline, which lets the radio box
// inherit 31, 32 and 34 while answering 33 by itself.
void TORVOUICheckBoxControl::MapProperties()
{
    TORVOUIWinControl::MapProperties();
    MapProperty(31, u"AutoSize", Control());
    MapProperty(32, u"Caption", Control());
    MapStateProperty();
    MapProperty(34, u"WordWrap", Control());
}

void TORVOUICheckBoxControl::MapStateProperty() { MapProperty(33, u"State", Control()); }

void TORVOUICheckBoxControl::Hook()
{
    TORVOUIWinControl::Hook();
    // The radio box inherits this hook unchanged. That works because the event is set through
    // Control() without a cast to the check box class.
    Control()->SetOnClick(TNotifyEvent(this, &TORVOUICheckBoxControl::ControlChanged));
}

void TORVOUICheckBoxControl::Unhook()
{
    Control()->SetOnClick({});
    TORVOUIWinControl::Unhook();
}

TObject* TORVOUIRadioBoxControl::CreateControl(TComponent* AOwner) { return New<TNUXRadioBox>(AOwner); }

void TORVOUIRadioBoxControl::DoGetValueAsInt32(Integer AID, Integer& AValue, HRESULT& AResult)
{
    // MapStateProperty() is empty for this class, so no published property stands behind 33 and
    // the answer is taken from Checked() as 1 or 0.
    if (AID == 33)
        AValue = static_cast<TNUXRadioBox*>(Control())->Checked() ? 1 : 0;
    else
        TORVOUICheckBoxControl::DoGetValueAsInt32(AID, AValue, AResult);
}

void TORVOUIRadioBoxControl::DoSetValueAsInt32(Integer AID, Integer AValue, HRESULT& AResult)
{
    // Writing 1 checks the box and 0 unchecks it. Any other number, say 2 or -1, ends in
    // E_INVALIDARG and leaves the box as it was. For 33, AResult is written just on that refusal,
    // so on success the caller's own initial value stands.
    if (AID != 33)
        TORVOUICheckBoxControl::DoSetValueAsInt32(AID, AValue, AResult);
    else if (AValue == 0 || AValue == 1)
        static_cast<TNUXRadioBox*>(Control())->SetChecked(AValue == 1);
    else
        AResult = E_INVALIDARG;
}

TObject* TORVOUIGroupBoxControl::CreateControl(TComponent* AOwner) { return New<TNUXGroupBox>(AOwner); }

void TORVOUIGroupBoxControl::MapProperties()
{
    TORVOUIWinControl::MapProperties();
    MapProperty(31, u"AutoSize", Control());
    MapProperty(32, u"Borders", Control());
    MapProperty(33, u"Transparent", Control());
    MapProperty(34, u"CheckBoxMode", Control());
    MapProperty(35, u"CheckBoxState", Control());
    MapProperty(36, u"Caption", Control());
}

void TORVOUIGroupBoxControl::Hook()
{
    TORVOUIWinControl::Hook();
    // The event is the state change of the group's check box, not OnClick as in the button and
    // check box adapters, so this hook does not report a plain click on the group.
    static_cast<TNUXGroupBox*>(Control())
        ->SetOnCheckBoxStateChanged(TNotifyEvent(this, &TORVOUIGroupBoxControl::ControlChanged));
}

void TORVOUIGroupBoxControl::Unhook()
{
    static_cast<TNUXGroupBox*>(Control())->SetOnCheckBoxStateChanged({});
    TORVOUIWinControl::Unhook();
}

// --- Labels -------------------------------------------------------------------------------

TObject* TORVOUILabelControl::CreateControl(TComponent* AOwner) { return New<TNUXLabel>(AOwner); }

void TORVOUILabelControl::MapProperties()
{
    TORVOUIControl::MapProperties();
    // 26 and 27 are missing from the list because the two Int32 overrides below answer them.
    // ShowLine and WordWrap are published by the label's Style(), the other properties by the
    // label.
    auto* label = static_cast<TNUXLabel*>(Control());
    MapProperty(21, u"AutoSize", label);
    MapProperty(22, u"ShowLine", label->Style());
    MapProperty(23, u"Caption", label);
    MapProperty(24, u"Alignment", label);
    MapProperty(25, u"AlignmentVert", label);
    MapProperty(28, u"Transparent", label);
    MapProperty(29, u"URL", label);
    MapProperty(30, u"WordWrap", label->Style());
}

// 26 is the style's text colour, not the font's; 27 the font's style bits.
void TORVOUILabelControl::DoGetValueAsInt32(Integer AID, Integer& AValue, HRESULT& AResult)
{
    auto* label = static_cast<TNUXLabel*>(Control());
    // The colour travels as the bit pattern of a signed 32-bit number: 0xFF000000 reads as
    // -16777216, and writing that number back gives the same colour.
    if (AID == 26)
        AValue = Integer(label->Style()->ColorText()->Value());
    else if (AID == 27)
        AValue = Integer(label->Font()->Style().Bits());
    else
        TORVOUIControl::DoGetValueAsInt32(AID, AValue, AResult);
}

void TORVOUILabelControl::DoSetValueAsInt32(Integer AID, Integer AValue, HRESULT& AResult)
{
    auto* label = static_cast<TNUXLabel*>(Control());
    // For 27 the mask keeps the low four style bits: 18 (binary 10010) becomes 2, and -1 becomes
    // 15, which sets all four. Higher bits are dropped without an error in AResult.
    if (AID == 26)
        label->Style()->ColorText()->SetValue(TAlphaColor(AValue));
    else if (AID == 27)
        label->Font()->SetStyle(TFontStyles::FromBits(UInt64(AValue) & 15));
    else
        TORVOUIControl::DoSetValueAsInt32(AID, AValue, AResult);
}

TObject* TORVOUIValidationLabelControl::CreateControl(TComponent* AOwner)
{
    // The inherited label code casts this control to TNUXLabel, so the class created here has to
    // derive from it.
    return New<TNUXValidationLabel>(AOwner);
}

void TORVOUIValidationLabelControl::MapProperties()
{
    TORVOUILabelControl::MapProperties();
    // 41 stays clear of the ids 21 to 30 that the label uses, two of which are not visible in its
    // MapProperties().
    MapProperty(41, u"Icon", Control());
}

// --- Panel and paint box --------------------------------------------------------------------

TObject* TORVOUIPanelControl::CreateControl(TComponent* AOwner) { return New<TNUXPanel>(AOwner); }

void TORVOUIPanelControl::MapProperties()
{
    TORVOUIWinControl::MapProperties();
    MapProperty(31, u"AutoSize", Control());
    MapProperty(32, u"Borders", Control());
}

// 33 the panel's opacity, 34 its inner spacing on all sides.
void TORVOUIPanelControl::DoGetValueAsInt32(Integer AID, Integer& AValue, HRESULT& AResult)
{
    auto* panel = static_cast<TNUXPanel*>(Control());
    // 33 runs opposite to csOpaque: a panel holding that style reads 0, and one without it reads
    // -1. True therefore means that the panel does not claim to cover what lies behind it.
    if (AID == 33)
        AValue = panel->ControlStyle().Contains(csOpaque) ? 0 : -1;
    else if (AID == 34)
        AValue = Revert(panel->Padding()->All());
    else
        TORVOUIWinControl::DoGetValueAsInt32(AID, AValue, AResult);
}

void TORVOUIPanelControl::DoSetValueAsInt32(Integer AID, Integer AValue, HRESULT& AResult)
{
    auto* panel = static_cast<TNUXPanel*>(Control());
    if (AID == 33) {
        // The style set is copied, changed and assigned back as a whole, which keeps the panel's
        // other style flags as they were.
        TControlStyle style = panel->ControlStyle();
        // Any non-zero value counts as true and removes csOpaque, so a plug-in that writes 1 reads
        // back -1.
        if (AValue)
            style.Exclude(csOpaque);
        else
            style.Include(csOpaque);
        panel->SetControlStyle(style);
        // The flag affects how the panel's area has to be painted, so a repaint is requested along
        // with the change.
        panel->Invalidate();
    } else if (AID == 34) {
        // The getter applies Revert() where this applies Scale(). The two must stay paired, or a
        // plug-in would read its spacing back in other units than it wrote.
        panel->Padding()->SetAll(Scale(AValue));
    } else {
        TORVOUIWinControl::DoSetValueAsInt32(AID, AValue, AResult);
    }
}

void TORVOUIPanelControl::Hook()
{
    TORVOUIWinControl::Hook();
    static_cast<TNUXPanel*>(Control())->SetOnPaint(TNotifyEvent(this, &TORVOUIPanelControl::PanelPaint));
}

void TORVOUIPanelControl::Unhook()
{
    static_cast<TNUXPanel*>(Control())->SetOnPaint({});
    TORVOUIWinControl::Unhook();
}

void TORVOUIPanelControl::PanelPaint(TObject*)
{
    // Without a draw-event interface from the handler nothing is called, and the panel keeps just
    // what it paints itself.
    if (auto events = Events<IORVOUIDrawEvents>()) {
        auto* panel = static_cast<TNUXPanel*>(Control());
        events->OnDraw(Sender(), panel->Canvas()->Handle(), panel->ClientRect());
    }
}

TObject* TORVOUIPaintBoxControl::CreateControl(TComponent* AOwner) { return New<TNUXPaintBox>(AOwner); }

void TORVOUIPaintBoxControl::Hook()
{
    TORVOUIControl::Hook();
    static_cast<TNUXPaintBox*>(Control())->SetOnPaint(TNotifyEvent(this, &TORVOUIPaintBoxControl::BoxPaint));
}

void TORVOUIPaintBoxControl::Unhook()
{
    static_cast<TNUXPaintBox*>(Control())->SetOnPaint({});
    TORVOUIControl::Unhook();
}

void TORVOUIPaintBoxControl::BoxPaint(TObject*)
{
    auto* box = static_cast<TNUXPaintBox*>(Control());
    // Draw() is virtual, so the image adapter reuses this box and its hooks and replaces only what
    // is drawn.
    Draw(box->Canvas()->Handle(), box->ClientRect());
}

void TORVOUIPaintBoxControl::Draw(HDC ADC, const TRect& R)
{
    if (auto events = Events<IORVOUIDrawEvents>())
        events->OnDraw(Sender(), ADC, R);
}

// --- Image -----------------------------------------------------------------------------------

namespace {
// These ids are served wholly by the overrides below, as the image adapter maps no published
// properties. 31 and 34 go through the object pair, 32 and 33 through the variant pair.
constexpr Integer ImagePropImage = 31;
constexpr Integer ImagePropStretchMode = 32;
constexpr Integer ImagePropIndex = 33;
constexpr Integer ImagePropList = 34;
} // namespace

void TORVOUIImageControl::Draw(HDC ADC, const TRect& R)
{
    // An image wins over the list: with both set, the list is kept but not drawn, and it shows
    // again at the next paint after the image is cleared. The last argument of DrawEx() follows
    // the enabled state, -1 when enabled and 0 when disabled.
    if (FImage)
        FImage->Draw(ADC, R, FImageStretchMode, nullptr);
    else if (FImageList)
        FImageList->DrawEx(ADC, FImageIndex, R, Control()->Enabled() ? -1 : 0);
    // The handler is called last so that its drawing lands on top of the picture. With neither
    // image nor list set, this is the only drawing done.
    TORVOUIPaintBoxControl::Draw(ADC, R);
}

TComPtr<IUnknown> TORVOUIImageControl::DoGetValueAsObject(Integer AID)
{
    // The pointers kept by the setter are returned as IUnknown; a slot that holds nothing reads as
    // null.
    if (AID == ImagePropImage)
        return TComPtr<IUnknown>(FImage);
    if (AID == ImagePropList)
        return TComPtr<IUnknown>(FImageList);
    return TORVOUIPaintBoxControl::DoGetValueAsObject(AID);
}

void TORVOUIImageControl::DoGetValueAsVariant(Integer AID, Variant& AValue, HRESULT& AResult)
{
    if (AID == ImagePropStretchMode)
        AValue = Variant(FImageStretchMode);
    else if (AID == ImagePropIndex)
        AValue = Variant(FImageIndex);
    else
        TORVOUIPaintBoxControl::DoGetValueAsVariant(AID, AValue, AResult);
}

void TORVOUIImageControl::DoSetValueAsObject(Integer AID, IUnknown* AValue, HRESULT& AResult)
{
    if (AID != ImagePropImage && AID != ImagePropList) {
        TORVOUIPaintBoxControl::DoSetValueAsObject(AID, AValue, AResult);
        return;
    }
    // A value without the interface clears what was there.
    bool found = false;
    // The chosen slot is emptied before Supports() tries to fill it, so the old reference never
    // survives a failed write. A null value takes that path as well: the slot ends empty and
    // AResult becomes E_FAIL. The other slot is not touched.
    if (AID == ImagePropImage) {
        FImage = nullptr;
        found = AValue && Supports(AValue, FImage);
    } else {
        FImageList = nullptr;
        found = AValue && Supports(AValue, FImageList);
    }
    if (found)
        Control()->Invalidate();
    else
        AResult = E_FAIL;
}

void TORVOUIImageControl::DoSetValueAsVariant(Integer AID, const Variant& AValue, HRESULT& AResult)
{
    if (AID == ImagePropStretchMode)
        FImageStretchMode = AValue.AsInteger();
    else if (AID == ImagePropIndex)
        FImageIndex = AValue.AsInteger();
    else {
        TORVOUIPaintBoxControl::DoSetValueAsVariant(AID, AValue, AResult);
        // Leaving here limits the repaint below to the two ids this class owns.
        return;
    }
    Control()->Invalidate();
}

// --- Scroll box, slider, spin and time edits, splitter ----------------------------------------

TObject* TORVOUIScrollBoxControl::CreateControl(TComponent* AOwner) { return New<TNUXScrollBox>(AOwner); }

void TORVOUIScrollBoxControl::MapProperties()
{
    TORVOUIWinControl::MapProperties();
    MapProperty(31, u"Borders", Control());
}

HRESULT TORVOUIScrollBoxControl::MakeVisible(IORVOUIControl* ChildControl)
{
    return CheckedCall(CheckAccess(), [&] {
        // The plug-in passes an adapter's interface, while the scroll box works with controls, so
        // the TControl behind the interface is extracted first. Asking for that class is what
        // makes the cast valid.
        auto* child = static_cast<TControl*>(ExtractObjectOrRaise(ChildControl, TControl::StaticClass()));
        if (!child)
            return E_UNEXPECTED;
        static_cast<TNUXScrollBox*>(Control())->MakeVisible(child);
        return S_OK;
    });
}

TObject* TORVOUISliderControl::CreateControl(TComponent* AOwner) { return New<TNUXSlider>(AOwner); }

void TORVOUISliderControl::MapProperties()
{
    TORVOUIWinControl::MapProperties();
    // The slider publishes its orientation, transparency and position itself, while marks, page
    // size, default and range live in Options(). Each id must name the object that really has the
    // property.
    auto* slider = static_cast<TNUXSlider*>(Control());
    MapProperty(31, u"Orientation", slider);
    MapProperty(32, u"MarkVisible", slider->Options());
    MapProperty(33, u"PageSize", slider->Options());
    MapProperty(34, u"Transparent", slider);
    MapProperty(35, u"Position", slider);
    MapProperty(36, u"ValueDefault", slider->Options());
    MapProperty(37, u"ValueMax", slider->Options());
    MapProperty(38, u"ValueMin", slider->Options());
}

void TORVOUISliderControl::Hook()
{
    TORVOUIWinControl::Hook();
    auto* slider = static_cast<TNUXSlider*>(Control());
    slider->SetOnChange(TNotifyEvent(this, &TORVOUISliderControl::ControlChanged));
    slider->SetOnDrawBackground(TNUXCustomDrawEvent(this, &TORVOUISliderControl::SliderDrawBackground));
}

void TORVOUISliderControl::Unhook()
{
    auto* slider = static_cast<TNUXSlider*>(Control());
    slider->SetOnChange({});
    slider->SetOnDrawBackground({});
    TORVOUIWinControl::Unhook();
}

void TORVOUISliderControl::SliderDrawBackground(TObject*, TCanvas* ACanvas, const TRect& R, bool& AHandled)
{
    auto events = Events<IORVOUIDrawEvents>();
    // The flag is written on both paths, so the value it came in with never matters. It is set
    // ahead of the drawing call and depends on the handler having draw events, not on what OnDraw
    // does.
    AHandled = events != nullptr;
    if (events)
        events->OnDraw(Sender(), ACanvas->Handle(), R);
}

void TORVOUICustomSpinEdit::Hook()
{
    TORVOUIWinControl::Hook();
    // The cast goes to the common edit class so that one hook serves both the spin and the time
    // edit; a new descendant must create a TNUXCustomEdit too.
    static_cast<TNUXCustomEdit*>(Control())
        ->SetOnChange(TNotifyEvent(this, &TORVOUICustomSpinEdit::ControlChanged));
}

void TORVOUICustomSpinEdit::Unhook()
{
    static_cast<TNUXCustomEdit*>(Control())->SetOnChange({});
    TORVOUIWinControl::Unhook();
}

TObject* TORVOUISpinEdit::CreateControl(TComponent* AOwner) { return New<TNUXSpinEdit>(AOwner); }

void TORVOUISpinEdit::MapProperties()
{
    TORVOUIWinControl::MapProperties();
    // Value belongs to the edit itself; format, step, limits and value type belong to its
    // OptionsValue().
    auto* edit = static_cast<TNUXSpinEdit*>(Control());
    MapProperty(31, u"DisplayFormat", edit->OptionsValue());
    MapProperty(32, u"IncCount", edit->OptionsValue());
    MapProperty(33, u"MaxValue", edit->OptionsValue());
    MapProperty(34, u"MinValue", edit->OptionsValue());
    MapProperty(35, u"Value", edit);
    MapProperty(36, u"ValueType", edit->OptionsValue());
}

TObject* TORVOUITimeEdit::CreateControl(TComponent* AOwner) { return New<TNUXTimeEdit>(AOwner); }

// Change reporting comes from TORVOUICustomSpinEdit, which leaves only the value to map.
void TORVOUITimeEdit::MapProperties()
{
    TORVOUIWinControl::MapProperties();
    MapProperty(31, u"Time", Control());
}

TObject* TORVOUISplitterControl::CreateControl(TComponent* AOwner) { return New<TNUXSplitter>(AOwner); }

void TORVOUISplitterControl::MapProperties()
{
    TORVOUIControl::MapProperties();
    MapProperty(31, u"CanToggle", Control());
}

void TORVOUISplitterControl::Hook()
{
    TORVOUIControl::Hook();
    static_cast<TNUXSplitter*>(Control())->SetOnPaint(TNotifyEvent(this, &TORVOUISplitterControl::SplitterPaint));
}

void TORVOUISplitterControl::Unhook()
{
    static_cast<TNUXSplitter*>(Control())->SetOnPaint({});
    TORVOUIControl::Unhook();
}

void TORVOUISplitterControl::SplitterPaint(TObject*)
{
    if (auto events = Events<IORVOUIDrawEvents>()) {
        auto* splitter = static_cast<TNUXSplitter*>(Control());
        events->OnDraw(Sender(), splitter->Canvas()->Handle(), splitter->ClientRect());
    }
}

TComPtr<IUnknown> TORVOUISplitterControl::DoGetValueAsObject(Integer AID)
{
    // The answer is the interface remembered by the setter; the splitter itself is not asked.
    return AID == 32 ? FControl : TORVOUIControl::DoGetValueAsObject(AID);
}

void TORVOUISplitterControl::DoSetValueAsObject(Integer AID, IUnknown* AValue, HRESULT& AResult)
{
    if (AID != 32) {
        TORVOUIControl::DoSetValueAsObject(AID, AValue, AResult);
        return;
    }
    TObject* object = nullptr;
    // When extraction fails, the method leaves before either assignment, so the splitter and
    // FControl both keep the earlier control, and AResult is whatever ExtractObject() put there.
    if (!ExtractObject(AValue, TControl::StaticClass(), object, true, AResult))
        return;
    // The splitter gets the control and FControl the interface it came from. Both must change
    // together, or 32 would read back something other than what the splitter works on.
    static_cast<TNUXSplitter*>(Control())->SetControl(static_cast<TControl*>(object));
    FControl = TComPtr<IUnknown>(AValue);
}

// --- BB-code box and brand box ---------------------------------------------------------------

TObject* TORVOUIBBCControl::CreateControl(TComponent* AOwner) { return New<TNUXBBLabel>(AOwner); }

// The marked-up text is published as Text, not Caption as on the plain label. This class attaches
// no events.
void TORVOUIBBCControl::MapProperties()
{
    TORVOUIWinControl::MapProperties();
    MapProperty(31, u"Borders", Control());
    MapProperty(32, u"Text", Control());
    MapProperty(33, u"Transparent", Control());
    MapProperty(34, u"WordWrap", Control());
}

TObject* TORVOUIBrandBox::CreateControl(TComponent* AOwner) { return New<TORVOBackground>(AOwner); }

void TORVOUIBrandBox::MapProperties()
{
    TORVOUIWinControl::MapProperties();
    // The caption is the one property added here; the rest of what a plug-in can set on this box
    // comes from the base mapping.
    MapProperty(31, u"Caption", Control());
}
