/*
 * Gives the runtime slider, scroll bar and gauge their behaviour as elements on the editor's
 * design surface. Each class takes its look from an existing control in AssignParameters, offers
 * it for editing in GetProperties, takes edits back in ApplyProperty and writes itself out in
 * Save. Painting runs the runtime control first and then adds the selection marks. A mouse press
 * selects the element as well as reaching the runtime code, though the slider holds the mouse back
 * in some states so that it can be handled as an element.
 */
#include "version2/SkinEditor/ORVOSESliders.h"

#include <algorithm>

#include "platform/rtl/StringUtils.h"
#include "version2/SkinEditor/ORVOSEDesignHelper.h"

namespace v2 {

IMPLEMENT_CLASS(TORVOSESlider, [](TClassBuilder<TORVOSESlider>& c) {
    c.Implements<IORVOSESkinObject>();
    c.Implements<IORVOSESaveable>();
    c.Implements<IORVOSEHideable>();
})
IMPLEMENT_CLASS(TORVOSEScroll, [](TClassBuilder<TORVOSEScroll>& c) {
    c.Implements<IORVOSESkinObject>();
    c.Implements<IORVOSESaveable>();
    c.Implements<IORVOSEHideable>();
})
IMPLEMENT_CLASS(TORVOSEGauge, [](TClassBuilder<TORVOSEGauge>& c) {
    c.Implements<IORVOSESkinObject>();
    c.Implements<IORVOSESaveable>();
    c.Implements<IORVOSEHideable>();
})

namespace {

// Wraps a picture in a texture property and passes it to the sink; nothing here frees it
// afterwards. The property receives the picture's pointer and the host element, not a copy made
// here.
void AddPicture(IORVOSEPropertySink* ASink, const UnicodeString& AName, TORVOSkinBmp32* APicture, Byte AOptions,
                IORVOSESkinObject* AHost)
{
    ASink->AddProperty(New<TORVOSETextureProperty>(AName, APicture, AOptions, AHost));
}

// Both option bits together, used for the pictures that offer view parameters and margins; 0 at
// the other calls sets neither.
constexpr Byte StretchAndMargins = tpoViewParams | tpoMargins;

} // namespace

// --- Slider ------------------------------------------------------------------------------

void TORVOSESlider::AssignParameters(TControl* ASource)
{
    // The cast is to the runtime class, so a plain slider and an editor slider both serve as
    // source. A null pointer or another kind of control changes nothing.
    auto* source = dynamic_cast<TORVOSlider*>(ASource);
    if (!source)
        return;
    SetAlignCode(source->GetAlignCode());
    AssignSkinBitmap(Image(), source->Image());
    AssignSkinBitmap(Thumb(), source->Thumb());
    AssignSkinBitmap(Selection(), source->Selection());
    SetHorizontal(source->Horizontal());
    Invalidate();
}

void TORVOSESlider::GetProperties(IORVOSEPropertySink* ASink)
{
    AddParentProperty(ASink, this);
    AddAlignmentProperty(ASink, this);
    AddPicture(ASink, u"Skin", Image(), StretchAndMargins, this);
    AddPicture(ASink, u"SkinProgress", Selection(), StretchAndMargins, this);
    AddPicture(ASink, u"SkinThumb", Thumb(), 0, this);
    // Properties carry integers, so the flag travels as 1 or 0, and ApplyProperty reads any
    // nonzero value as true.
    ASink->AddProperty(New<TORVOSEProperty>(u"Horizontal", pkBoolean, Horizontal() ? 1 : 0, this));
}

void TORVOSESlider::ApplyProperty(TORVOSEProperty* AProperty)
{
    // The shared properties get the first chance, and a true result means the work is done. Only
    // what is the slider's own is matched by name below, ignoring case.
    if (ApplyCommonProperty(this, AProperty))
        return;
    if (SameText(AProperty->Name(), u"Horizontal"))
        SetHorizontal(AProperty->Value() != 0);
}

void TORVOSESlider::Save(IORVOSESaveHelper* AHelper)
{
    WriteCommonPlacement(this, AHelper);
    // The suffixes keep the three pictures apart: a slider named "vol" saves as "vol", "vol_thumb"
    // and "vol_sel".
    SaveSkinBitmap(AHelper, Name(), Image());
    SaveSkinBitmap(AHelper, Name() + u"_thumb", Thumb());
    SaveSkinBitmap(AHelper, Name() + u"_sel", Selection());
    AHelper->WriteInteger(Name(), u"Orientation", Horizontal() ? 1 : 0);
}

void TORVOSESlider::Hide()
{
    // HideElement is given only the main picture, so the other two have to be cleared here.
    Thumb()->Clear();
    Selection()->Clear();
    HideElement(this, Image(), false);
}

TControl* TORVOSESlider::MakeClone(const UnicodeString& AName, TWinControl* AParent)
{
    // The qualified call runs the runtime version; an unqualified one would call this method again
    // without end. It may yield null, which is passed on before anything is copied.
    auto* clone = static_cast<TORVOSlider*>(TORVOSlider::MakeClone(AName, AParent));
    if (!clone)
        return nullptr;
    AssignSkinBitmap(clone->Image(), Image());
    AssignSkinBitmap(clone->Thumb(), Thumb());
    AssignSkinBitmap(clone->Selection(), Selection());
    // Shifted by 4 pixels each way so that the copy does not cover the original exactly: a slider
    // at 10, 20 gives a clone at 14, 24 of the same size.
    clone->SetBounds(Left() + 4, Top() + 4, Width(), Height());
    return clone;
}

void TORVOSESlider::Paint()
{
    // The marks are drawn second, or the control's own painting would cover them.
    TORVOSlider::Paint();
    TORVOSEDesignHelper::DrawSelection(Canvas(), ClientRect(), this);
}

// Decides whether the runtime slider sees a mouse event. An unselected slider always does; a
// selected one does only when the shift state allows it or a drag is already under way.
bool TORVOSESlider::PassesMouse(TShiftState AShift)
{
    // A drag the runtime started ends in the runtime, whatever is held then.
    return !TORVOSEDesignHelper::IsSelected(this) || SliderAcceptsMouse(AShift) || Tracking();
}

void TORVOSESlider::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    // Must be asked before SelectElement, which can change the answer. The first press on an
    // unselected slider passes and can move the thumb; asked afterwards, the slider would count as
    // selected and the press could be lost.
    const bool passes = PassesMouse(Shift);
    SelectElement(this);
    if (passes)
        TORVOSlider::MouseDown(Button, Shift, X, Y);
}

void TORVOSESlider::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    if (PassesMouse(Shift))
        TORVOSlider::MouseMove(Shift, X, Y);
}

void TORVOSESlider::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    // The runtime slider has to see the release that ends its drag; the Tracking test in
    // PassesMouse lets it through even when the keys have changed since the press.
    if (PassesMouse(Shift))
        TORVOSlider::MouseUp(Button, Shift, X, Y);
}

// --- Scroll bar --------------------------------------------------------------------------

void TORVOSEScroll::AssignParameters(TControl* ASource)
{
    auto* source = dynamic_cast<TORVOScroll*>(ASource);
    if (!source)
        return;
    AssignSkinBitmap(Image(), source->Image());
    AssignSkinBitmap(TopButton(), source->TopButton());
    AssignSkinBitmap(BottomButton(), source->BottomButton());
    AssignSkinBitmap(Thumb(), source->Thumb());
    Invalidate();
}

void TORVOSEScroll::GetProperties(IORVOSEPropertySink* ASink)
{
    // Only pictures are offered for the scroll bar, with no parent or alignment property. The
    // track alone gets the stretch and margin options.
    AddPicture(ASink, u"Skin", Image(), StretchAndMargins, this);
    AddPicture(ASink, u"SkinButtonDown", BottomButton(), 0, this);
    AddPicture(ASink, u"SkinButtonUp", TopButton(), 0, this);
    AddPicture(ASink, u"SkinThumb", Thumb(), 0, this);
}

// Whichever property was edited, the width is taken again from the track picture, so a new track
// of 14 pixels makes the bar 14 wide. The height is left alone.
void TORVOSEScroll::ApplyProperty(TORVOSEProperty*) { SetWidth(Image()->Width()); }

void TORVOSEScroll::Save(IORVOSESaveHelper* AHelper)
{
    SaveSkinBitmap(AHelper, Name(), Image());
    SaveSkinBitmap(AHelper, Name() + u"_down", TopButton());
    SaveSkinBitmap(AHelper, Name() + u"_up", BottomButton());
    SaveSkinBitmap(AHelper, Name() + u"_thumb", Thumb());
}

void TORVOSEScroll::Hide()
{
    // As with the slider, the extra pictures are cleared here, and the track goes to HideElement.
    TopButton()->Clear();
    BottomButton()->Clear();
    Thumb()->Clear();
    HideElement(this, Image(), false);
}

void TORVOSEScroll::Paint()
{
    TORVOScroll::Paint();
    TORVOSEDesignHelper::DrawSelection(Canvas(), ClientRect(), this);
}

void TORVOSEScroll::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    // There is no PassesMouse test here: the runtime bar gets every press, selected or not, before
    // the element is selected.
    TORVOScroll::MouseDown(Button, Shift, X, Y);
    SelectElement(this);
}

// --- Gauge -------------------------------------------------------------------------------

void TORVOSEGauge::AssignParameters(TControl* ASource)
{
    // A source that is not a runtime gauge, or is null, leaves style and texture as they were.
    auto* source = dynamic_cast<TORVOGaugeV*>(ASource);
    if (!source)
        return;
    SetStyle(source->Style());
    Texture()->Assign(source->Texture());
    Invalidate();
}

void TORVOSEGauge::GetProperties(IORVOSEPropertySink* ASink)
{
    // The gauge has a single texture, so the property is made directly instead of through
    // AddPicture, which takes a skin bitmap.
    ASink->AddProperty(New<TORVOSETextureProperty>(u"Skin", Texture(), 0, this));
    AddParentProperty(ASink, this);
    ASink->AddProperty(New<TORVOSEProperty>(u"Style", pkStyle, Style(), this));
}

void TORVOSEGauge::ApplyProperty(TORVOSEProperty* AProperty)
{
    if (ApplyCommonProperty(this, AProperty))
        return;
    // Limited to 0..2 before the cast to Byte, which would otherwise wrap: -1 becomes 0 rather
    // than 255, and 7 becomes 2.
    if (SameText(AProperty->Name(), u"Style"))
        SetStyle(Byte(std::clamp(AProperty->Value(), 0, 2)));
}

void TORVOSEGauge::Save(IORVOSESaveHelper* AHelper)
{
    WriteCommonPlacement(this, AHelper);
    // The picture and the style number are both stored under the element's name, so renaming the
    // gauge moves both.
    AHelper->SaveTexture(Name(), Texture(), false);
    AHelper->WriteInteger(Name(), u"Style", Style());
}

void TORVOSEGauge::Hide()
{
    // The texture is cleared here because HideElement is handed no picture for a gauge.
    Texture()->Clear();
    HideElement(this, nullptr, false);
}

void TORVOSEGauge::Paint()
{
    TORVOGaugeV::Paint();
    TORVOSEDesignHelper::DrawSelection(Canvas(), ClientRect(), this);
}

void TORVOSEGauge::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    // Runtime handling first, selection second, in the same order as the scroll bar.
    TORVOGaugeV::MouseDown(Button, Shift, X, Y);
    SelectElement(this);
}

} // namespace v2
