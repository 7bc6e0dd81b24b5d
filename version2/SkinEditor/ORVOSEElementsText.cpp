/*
 * Gives the text elements of a skin their design-time side: labels, the drop-down box, quick
 * search, the running line and number labels. The drop-down box and quick search extend the text
 * label, so their methods handle their own colour or font and leave the rest to the inherited
 * version. Fonts and textures are offered as live objects, while plain values come back through
 * ApplyProperty by name. Text and number labels use a demo status controller as their source, and
 * the running line gets a fixed demo text.
 */
#include "version2/SkinEditor/ORVOSEElementsText.h"

#include <algorithm>

#include "platform/rtl/StringUtils.h"
#include "version2/SkinEditor/ORVOSEDesktop.h"

namespace v2 {

// Builds the registration lambda of one class. The drop-down box and quick search are registered
// without it and add no interfaces of their own.
#define DESIGNABLE(Class, ...)                            \
    [](TClassBuilder<Class>& c) {                         \
        c.Implements<IORVOSESkinObject>();                \
        c.Implements<IORVOSESaveable>();                  \
        c.Implements<IORVOSEHideable>();                  \
        __VA_ARGS__                                       \
    }
IMPLEMENT_CLASS(TORVOSETextLabel, DESIGNABLE(TORVOSETextLabel, c.Implements<IORVOSEResizable>();))
IMPLEMENT_CLASS(TORVOSECombo)
IMPLEMENT_CLASS(TORVOSEQuickSearch)
IMPLEMENT_CLASS(TORVOSERunStr, DESIGNABLE(TORVOSERunStr))
IMPLEMENT_CLASS(TORVOSENumLabel, DESIGNABLE(TORVOSENumLabel))
#undef DESIGNABLE

namespace {

constexpr Integer MaxDigits = 255;

void AddFontProperty(IORVOSEPropertySink* ASink, const UnicodeString& AName, TFont* AFont, IORVOSESkinObject* AElement)
{
    ASink->AddProperty(New<TORVOSEProperty>(AName, pkFont, AFont, AElement));
}

void AddBooleanProperty(IORVOSEPropertySink* ASink, const UnicodeString& AName, bool AValue,
                        IORVOSESkinObject* AElement)
{
    // A boolean travels as an integer, 1 or 0; the receiving ApplyProperty compares it with 0.
    ASink->AddProperty(New<TORVOSEProperty>(AName, pkBoolean, AValue ? 1 : 0, AElement));
}

} // namespace

// --- Text label ----------------------------------------------------------------------------

TORVOSETextLabel::TORVOSETextLabel(TComponent* AOwner) : TORVOSEElement(AOwner)
{
    SetController(DemoStatusController());
}

void TORVOSETextLabel::AssignParameters(TControl* ASource)
{
    auto* source = dynamic_cast<TORVOSETextLabel*>(ASource);
    if (!source)
        return;
    SetAlignCode(source->GetAlignCode());
    TextAlign = source->TextAlign;
    Font()->Assign(source->Font());
    Invalidate();
}

void TORVOSETextLabel::GetProperties(IORVOSEPropertySink* ASink)
{
    AddParentProperty(ASink, this);
    AddAlignmentProperty(ASink, this);
    AddFontProperty(ASink, u"Font", Font(), this);
    ASink->AddProperty(New<TORVOSEProperty>(u"TextAlign", pkTextAlign, TextAlign, this));
}

void TORVOSETextLabel::ApplyProperty(TORVOSEProperty* AProperty)
{
    // "Font" has no branch: the property was given the label's own font object, so a repaint is
    // what remains to be done.
    if (!ApplyCommonProperty(this, AProperty) && SameText(AProperty->Name(), u"TextAlign"))
        TextAlign = AProperty->Value();
    Invalidate();
}

void TORVOSETextLabel::Save(IORVOSESaveHelper* AHelper)
{
    WriteCommonPlacement(this, AHelper);
    AHelper->WriteFont(Name(), u"Font", Font());
    AHelper->WriteInteger(Name(), u"TextAlign", TextAlign);
}

void TORVOSETextLabel::StatusChanged(Byte AFlags)
{
    // A label without a source keeps its text when the status changes.
    if (Source() != tlsNone)
        TORVOSEElement::StatusChanged(AFlags);
}

// --- Drop-down box -------------------------------------------------------------------------

TORVOSECombo::TORVOSECombo(TComponent* AOwner) : TORVOSETextLabel(AOwner), FPopupFont(new TFont) {}

void TORVOSECombo::AssignParameters(TControl* ASource)
{
    auto* source = dynamic_cast<TORVOSECombo*>(ASource);
    if (!source)
        return;
    // The box's own values are copied first, because the inherited method ends with the repaint.
    // Its cast succeeds for this source too, as a TORVOSECombo is also a TORVOSETextLabel.
    PopupColor = source->PopupColor;
    FPopupFont->Assign(source->PopupFont());
    TORVOSETextLabel::AssignParameters(ASource);
}

void TORVOSECombo::GetProperties(IORVOSEPropertySink* ASink)
{
    TORVOSETextLabel::GetProperties(ASink);
    AddFontProperty(ASink, u"PopupFont", FPopupFont.get(), this);
    AddColorProperty(ASink, u"PopupWndColor", &FPopupColorHolder, PopupColor, this);
}

void TORVOSECombo::ApplyProperty(TORVOSEProperty* AProperty)
{
    if (SameText(AProperty->Name(), u"PopupWndColor"))
        PopupColor = PropertyColor(AProperty);
    // Called for "PopupWndColor" as well: the inherited method knows no such name, but it does the
    // repaint.
    TORVOSETextLabel::ApplyProperty(AProperty);
}

void TORVOSECombo::Save(IORVOSESaveHelper* AHelper)
{
    TORVOSETextLabel::Save(AHelper);
    // The saved keys differ from the property names: "PopupWndColor" is stored as "FontBk" and
    // "PopupFont" as "FontPopup". LoadFromSkin reads the same two keys.
    AHelper->WriteColor(Name(), u"FontBk", PopupColor);
    AHelper->WriteFont(Name(), u"FontPopup", FPopupFont.get());
}

void TORVOSECombo::LoadFromSkin(IORVOSkinPackageInfo* ASettings)
{
    TORVOSETextLabel::LoadFromSkin(ASettings);
    // Without a saved colour the popup colour falls back to TColor(0).
    PopupColor = ASettings->ReadColor(Name(), u"FontBk", TColor(0));
    ASettings->ReadFont(Name(), u"FontPopup", FPopupFont.get());
}

// --- Quick search --------------------------------------------------------------------------

void TORVOSEQuickSearch::AssignParameters(TControl* ASource)
{
    auto* source = dynamic_cast<TORVOSEQuickSearch*>(ASource);
    if (!source)
        return;
    SetColor(source->Color());
    TORVOSETextLabel::AssignParameters(ASource);
}

void TORVOSEQuickSearch::GetProperties(IORVOSEPropertySink* ASink)
{
    TORVOSETextLabel::GetProperties(ASink);
    // Has to follow the inherited call, which adds the property. Offering it would be pointless,
    // as Paint sets the alignment back to 0.
    ASink->DeleteProperty(u"TextAlign");
    AddColorProperty(ASink, u"Color", &FColorHolder, Color(), this);
}

void TORVOSEQuickSearch::ApplyProperty(TORVOSEProperty* AProperty)
{
    if (SameText(AProperty->Name(), u"Color"))
        SetColor(PropertyColor(AProperty));
    TORVOSETextLabel::ApplyProperty(AProperty);
}

void TORVOSEQuickSearch::Save(IORVOSESaveHelper* AHelper)
{
    TORVOSETextLabel::Save(AHelper);
    AHelper->WriteColor(Name(), u"Color", Color());
}

void TORVOSEQuickSearch::LoadFromSkin(IORVOSkinPackageInfo* ASettings)
{
    TORVOSETextLabel::LoadFromSkin(ASettings);
    SetColor(ASettings->ReadColor(Name(), u"Color", TColor(0)));
}

void TORVOSEQuickSearch::Paint()
{
    // The background is filled before the inherited Paint, which would otherwise have its text
    // covered.
    Canvas()->Brush()->SetStyle(bsSolid);
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(ClientRect());
    // Set on each paint, so an alignment that was loaded or copied from another control does not
    // show. Once painted, the field holds 0, and that is the value Save writes.
    TextAlign = 0;
    TORVOSETextLabel::Paint();
}

// --- Running line --------------------------------------------------------------------------

void TORVOSERunStr::AssignParameters(TControl* ASource)
{
    auto* source = dynamic_cast<TORVOSERunStr*>(ASource);
    if (!source)
        return;
    SetAlignCode(source->GetAlignCode());
    Texture()->Assign(source->Texture());
    Font()->Assign(source->Font());
    Invalidate();
}

void TORVOSERunStr::GetProperties(IORVOSEPropertySink* ASink)
{
    AddParentProperty(ASink, this);
    AddAlignmentProperty(ASink, this);
    ASink->AddProperty(New<TORVOSETextureProperty>(u"Skin", Texture(), tpoViewParams | tpoMargins, this));
    AddFontProperty(ASink, u"Font", Font(), this);
}

void TORVOSERunStr::Save(IORVOSESaveHelper* AHelper)
{
    WriteCommonPlacement(this, AHelper);
    AHelper->WriteFont(Name(), u"Font", Font());
    AHelper->SaveTexture(Name(), Texture(), false);
}

void TORVOSERunStr::Resize()
{
    TORVOSEElement::Resize();
    // Each resize puts the demo text back, replacing whatever text the line held, after the
    // inherited resize is done.
    SetText(UnicodeString(DemoRunningText));
}

// --- Number label --------------------------------------------------------------------------

TORVOSENumLabel::TORVOSENumLabel(TComponent* AOwner) : TORVOSEElement(AOwner)
{
    SetController(DemoStatusController());
}

void TORVOSENumLabel::AssignParameters(TControl* ASource)
{
    auto* source = dynamic_cast<TORVOSENumLabel*>(ASource);
    if (!source)
        return;
    SetFramesVisible(source->FramesVisible());
    SetAlignCode(source->GetAlignCode());
    Image()->Assign(source->Image());
    // Asks for this label's own format, not that of the source. A timer takes over both flags; a
    // label of another format keeps its own.
    if (SourceFormat() == nlsTimer) {
        Reverse = source->Reverse;
        Static = source->Static;
    }
    // The picture object was changed in place, so the label is told of it before the repaint.
    ImageChanged();
    Invalidate();
}

void TORVOSENumLabel::GetProperties(IORVOSEPropertySink* ASink)
{
    ASink->AddProperty(New<TORVOSEProperty>(u"Digits", pkInteger, FramesVisible(), this));
    AddParentProperty(ASink, this);
    AddAlignmentProperty(ASink, this);
    ASink->AddProperty(New<TORVOSETextureProperty>(u"Skin", Image(), 0, this));
    // Both flags are offered for timers alone, matching the test in AssignParameters.
    if (SourceFormat() == nlsTimer) {
        AddBooleanProperty(ASink, u"Reverse", Reverse, this);
        AddBooleanProperty(ASink, u"Static", Static, this);
    }
}

void TORVOSENumLabel::ApplyProperty(TORVOSEProperty* AProperty)
{
    // A common property ends here, without the status refresh at the end.
    if (ApplyCommonProperty(this, AProperty))
        return;
    // Beyond any window's width a typed count would only make the caption
    // and the label's size overflow.
    if (SameText(AProperty->Name(), u"Digits"))
        SetFramesVisible(std::clamp(AProperty->Value(), 0, MaxDigits));
    else if (SameText(AProperty->Name(), u"Reverse"))
        Reverse = AProperty->Value() != 0;
    else if (SameText(AProperty->Name(), u"Static"))
        Static = AProperty->Value() != 0;
    // A plain repaint would not do: the digit count and the flags affect the caption itself, so
    // the label goes through a full status update. A changed "Skin" matches none of the names
    // above and arrives here too.
    StatusChanged(scAll);
}

void TORVOSENumLabel::Save(IORVOSESaveHelper* AHelper)
{
    WriteCommonPlacement(this, AHelper);
    SaveSkinBitmap(AHelper, Name(), Image());
    AHelper->WriteInteger(Name(), u"Digits", FramesVisible());
    // Both flags are written for labels of any format, even where GetProperties does not offer
    // them.
    AHelper->WriteInteger(Name(), u"Reverse", Reverse ? 1 : 0);
    AHelper->WriteInteger(Name(), u"Static", Static ? 1 : 0);
}

} // namespace v2
