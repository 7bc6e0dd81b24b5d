// The font resource.
#include <cstdlib>

#include "NUX/Graphics/NUX.Utils.DPIAware.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/RtlMath.h"

// --- Font --------------------------------------------------------------------------------

namespace {
// The values that a font resource falls back to on a reset and is compared with when deciding what
// to store. Colour and height have constants of their own.
struct TDefaultFont {
    UnicodeString Name;
    TFontQuality Quality;
    TFontStyles Style;
};

// What the class library's new font has.
const TDefaultFont& DefaultFont()
{
    // Read from a temporary font on first use and kept from then on, so comparisons do not create
    // a font each time.
    static const TDefaultFont font = [] {
        TFont* f = New<TFont>();
        TDefaultFont d{f->Name(), f->Quality(), f->Style()};
        Free(f);
        return d;
    }();
    return font;
}

constexpr Integer DefaultFontHeight = -11;

} // namespace

IMPLEMENT_CLASS(TNUXResourceFont, [](TClassBuilder<TNUXResourceFont>& c) {
    c.Property(u"AllowColoration", &TNUXResourceFont::AllowColoration, &TNUXResourceFont::SetAllowColoration)
        .Default(true);
    // Not stored, because the setters of the single values raise these flags again when the values
    // are read.
    c.Property(u"AssignedValues", &TNUXResourceFont::AssignedValues, &TNUXResourceFont::SetAssignedValues)
        .Stored(false);
    c.Property(u"Color", &TNUXResourceFont::Color, &TNUXResourceFont::SetColor)
        .Type(AlphaColorTypeInfo())
        .Stored(&TNUXResourceFont::IsColorStored);
    c.Property(u"Height", &TNUXResourceFont::Height, &TNUXResourceFont::SetHeight)
        .Stored(&TNUXResourceFont::IsHeightStored);
    c.Property(u"Name", &TNUXResourceFont::Name, &TNUXResourceFont::SetName).Stored(&TNUXResourceFont::IsNameStored);
    c.Property(u"Quality", &TNUXResourceFont::Quality, &TNUXResourceFont::SetQuality)
        .Stored(&TNUXResourceFont::IsQualityStored);
    // Not stored, as it is only another view of Height.
    c.Property(u"Size", &TNUXResourceFont::Size, &TNUXResourceFont::SetSize).Stored(false);
    c.Property(u"Style", &TNUXResourceFont::Style, &TNUXResourceFont::SetStyle)
        .Stored(&TNUXResourceFont::IsStyleStored);
    c.Property(u"AsColor", &TNUXResourceFont::AsColor).Public();
    c.Implements<INUXColorSchema>();
})

void TNUXResourceFont::Assign(TPersistent* Source)
{
    if (Source == this)
        return;
    if (auto* font = dynamic_cast<TFont*>(Source)) {
        detail::InUpdate(this, [&] {
            // Each of these setters marks its value as the font's own, so after taking over a
            // TFont nothing comes from the master any more. The colour is given full opacity.
            SetColor(AlphaColorFromColor(font->Color(), 255));
            SetHeight(font->Height());
            SetStyle(font->Style());
            SetQuality(font->Quality());
            SetName(font->Name());
        });
    } else if (auto* resource = dynamic_cast<TNUXResourceFont*>(Source)) {
        detail::InUpdate(this, [&] {
            SetID(resource->ID());
            DoAssignValue(resource);
        });
    }
}

void TNUXResourceFont::AssignTo(TPersistent* Dest)
{
    if (auto* font = dynamic_cast<TFont*>(Dest))
        AssignToFont(font);
    else
        inherited::AssignTo(Dest);
}

void TNUXResourceFont::AssignToFont(TFont* AFont)
{
    AFont->SetName(Name());
    AFont->SetStyle(Style());
    AFont->SetColor(AsColor());
    const TFontQuality quality = Quality();
    // fqClearTypeNatural is handed over as plain fqClearType; other qualities pass unchanged.
    AFont->SetQuality(quality == fqClearTypeNatural ? fqClearType : quality);
    SetFontHeightScaled(AFont, Height(), FTargetDPI);
}

void TNUXResourceFont::ApplyColorSchema(const TNUXColorSchema& AValue)
{
    if (FAllowColoration && AValue.IsAssigned())
        DoApplyColorSchema(AValue);
}

void TNUXResourceFont::DoApplyColorSchema(const TNUXColorSchema& Schema)
{
    // A colour that is not stored is left alone. With a master this matters: SetColor below would
    // turn an inherited colour into the font's own and cut it off from the master.
    if (!IsColorStored())
        return;
    TAlphaColor color = Color();
    TNUXPixel::ApplyColorSchema(color, Schema);
    SetColor(color);
}

void TNUXResourceFont::DrawPreview(TCanvas* ACanvas, const TRect& R)
{
    // The swatch is a square as high as the row. In a rectangle 100 wide and 16 high it takes 0 to
    // 16, and the inherited preview gets 16 to 100.
    const Integer side = RectHeight(R);
    DrawColorSwatch(ACanvas, TRect{R.Left, R.Top, R.Left + side, R.Bottom}, Color());
    TNUXResource::DrawPreview(ACanvas, TRect{R.Left + side, R.Top, R.Right, R.Bottom});
}

bool TNUXResourceFont::IsDefault()
{
    return FID == FIDDefault && FAssignedValues.Empty();
}

bool TNUXResourceFont::IsValueStored()
{
    return IsHeightStored() || IsStyleStored() || IsNameStored() || IsColorStored();
}

void TNUXResourceFont::DefineProperties(TFiler* Filer)
{
    inherited::DefineProperties(Filer);
    Filer->DefineProperty(
        u"ID", [this](TReader* reader) { SetID(reader->ReadString()); },
        [this](TWriter* writer) { writer->WriteString(FID); }, IsIDStored());
}

void TNUXResourceFont::SetAllowColoration(bool Value)
{
    if (FAllowColoration == Value)
        return;
    FAllowColoration = Value;
    Changed({apcStruct});
}

void TNUXResourceFont::SetAssignedValues(TNUXResourceFontAssignedValues Value)
{
    if (FAssignedValues == Value)
        return;
    // Only flags that are taken away reset their field. Going from name and colour to colour and
    // height resets the name, keeps the colour and makes the height own with whatever FHeight
    // holds.
    const TNUXResourceFontAssignedValues removed = FAssignedValues - Value;
    for (auto v : {rfavName, rfavColor, rfavHeight, rfavQuality, rfavStyle})
        if (removed.Contains(v))
            ResetValue(v);
    FAssignedValues = Value;
    Changed({apcStruct});
}

TAlphaColor TNUXResourceFont::Color() const
{
    // An inherited value is asked of the master on each call, and the master may ask its own
    // master in turn. The other getters work the same way.
    return IsOwn(rfavColor) ? FColor : MasterFont()->Color();
}

Integer TNUXResourceFont::Height() const
{
    return IsOwn(rfavHeight) ? FHeight : MasterFont()->Height();
}

UnicodeString TNUXResourceFont::Name() const
{
    return IsOwn(rfavName) ? FName : MasterFont()->Name();
}

TFontQuality TNUXResourceFont::Quality() const
{
    return IsOwn(rfavQuality) ? FQuality : MasterFont()->Quality();
}

TFontStyles TNUXResourceFont::Style() const
{
    return IsOwn(rfavStyle) ? FStyle : MasterFont()->Style();
}

// Flags the value as the font's own and stores it; a change of the field or
// of what the font shows is signalled.
template <class V>
void TNUXResourceFont::SetOwnValue(TNUXResourceFontAssignedValue AFlag, V& AField, const V& AValue,
                                   V (TNUXResourceFont::*AGetter)() const)
{
    detail::InUpdate(this, [&] {
        // Read before the flag is raised, since the flag alone can change the result. If the
        // master shows -13 and FHeight is already -11, setting -11 leaves the field as it is, yet
        // the font now shows -11 and the change has to be signalled.
        const V shown = (this->*AGetter)();
        FAssignedValues.Include(AFlag);
        const bool fieldChanged = !(AField == AValue);
        AField = AValue;
        if (fieldChanged || !(shown == (this->*AGetter)()))
            Changed({apcStruct});
    });
}

void TNUXResourceFont::SetColor(TAlphaColor Value)
{
    detail::InUpdate(this, [&] {
        const TAlphaColor shown = Color();
        FAssignedValues.Include(rfavColor);
        FColor = Value;
        // Only the visible colour counts here. Setting the colour that the master already shows
        // makes it the font's own without a signal.
        if (shown != Value)
            Changed({apcStruct});
    });
}

void TNUXResourceFont::SetHeight(Integer Value)
{
    SetOwnValue(rfavHeight, FHeight, Value, &TNUXResourceFont::Height);
}

void TNUXResourceFont::SetName(const UnicodeString& Value)
{
    SetOwnValue(rfavName, FName, Value, &TNUXResourceFont::Name);
}

void TNUXResourceFont::SetQuality(TFontQuality Value)
{
    SetOwnValue(rfavQuality, FQuality, Value, &TNUXResourceFont::Quality);
}

void TNUXResourceFont::SetStyle(TFontStyles Value)
{
    SetOwnValue(rfavStyle, FStyle, Value, &TNUXResourceFont::Style);
}

Integer TNUXResourceFont::Size() const
{
    // Converts a height at 96 pixels per inch to points of 72 per inch, with the sign turned
    // because character heights are negative. The default height of -11 gives 8.25, rounded to 8.
    return -MulDiv(Height(), 72, 96);
}

void TNUXResourceFont::SetSize(Integer Value)
{
    // The reverse of Size(): 8 points give 10.67, rounded to 11 and stored as -11.
    SetHeight(-MulDiv(Value, 96, 72));
}

bool TNUXResourceFont::IsStored(TNUXResourceFontAssignedValue AValue, bool ADiffersFromDefault) const
{
    // With a master the flag decides, because an own value must be written even if it equals the
    // default: a height of -11 may override a master's -13. Without a master only a difference
    // from the default is written, so -11 is left out.
    return FMaster ? FAssignedValues.Contains(AValue) : ADiffersFromDefault;
}

bool TNUXResourceFont::IsColorStored() const
{
    return IsStored(rfavColor, FColor != TAlphaColorDefault);
}

bool TNUXResourceFont::IsHeightStored() const
{
    return IsStored(rfavHeight, FHeight != DefaultFontHeight);
}

bool TNUXResourceFont::IsNameStored() const
{
    return IsStored(rfavName, FName != DefaultFont().Name);
}

bool TNUXResourceFont::IsQualityStored() const
{
    return IsStored(rfavQuality, FQuality != DefaultFont().Quality);
}

bool TNUXResourceFont::IsStyleStored() const
{
    return IsStored(rfavStyle, FStyle != DefaultFont().Style);
}

// Touches the field only. The callers adjust the flags and signal the change once they are done
// with the fields.
void TNUXResourceFont::ResetValue(TNUXResourceFontAssignedValue AValue)
{
    switch (AValue) {
    case rfavName: FName = DefaultFont().Name; break;
    case rfavColor: FColor = TAlphaColorDefault; break;
    case rfavHeight: FHeight = DefaultFontHeight; break;
    case rfavQuality: FQuality = DefaultFont().Quality; break;
    case rfavStyle: FStyle = DefaultFont().Style; break;
    }
}

void TNUXResourceFont::DoAssignValue(TNUXResource* Source)
{
    auto* source = static_cast<TNUXResourceFont*>(Source);
    // The getters are used rather than the fields, so values the source inherits arrive as it
    // shows them. The flags are copied as well, so what was inherited there stays marked as
    // inherited here.
    FColor = source->Color();
    FHeight = source->Height();
    FName = source->Name();
    FQuality = source->Quality();
    FStyle = source->Style();
    FAssignedValues = source->FAssignedValues;
    FAllowColoration = source->FAllowColoration;
    Changed({apcStruct});
}

bool TNUXResourceFont::DoEqualsValues(TNUXResource* Other)
{
    auto* other = static_cast<TNUXResourceFont*>(Other);
    // Compares what the two fonts show, not where it comes from: an inherited height equals the
    // same height set directly. IDs and flags play no part.
    return FAllowColoration == other->FAllowColoration && Color() == other->Color() && Height() == other->Height() &&
           Name() == other->Name() && Quality() == other->Quality() && Style() == other->Style();
}

void TNUXResourceFont::DoReset()
{
    TNUXResource::DoReset();
    FAllowColoration = true;
    for (auto v : {rfavName, rfavColor, rfavHeight, rfavQuality, rfavStyle})
        ResetValue(v);
    // Cleared after the fields are back at their defaults, and followed by a single signal for the
    // whole reset.
    FAssignedValues = {};
    Changed({apcStruct});
}

UnicodeString TNUXResourceFont::GetValueAsString() const
{
    // A positive Height makes Size() negative, so the sign is dropped. A height of -11 reads as
    // the name followed by ", 8pt".
    return Format(u"%s, %dpt", {Name(), std::abs(Size())});
}

