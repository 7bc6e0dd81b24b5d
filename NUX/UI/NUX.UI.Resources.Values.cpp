// The value kinds: colour, margins and integer.
#include <algorithm>

#include "NUX/UI/NUX.UI.Resources.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/NumberText.h"

// --- Colour ------------------------------------------------------------------------------

IMPLEMENT_CLASS(TNUXResourceColor, [](TClassBuilder<TNUXResourceColor>& c) {
    c.Property(u"AllowColoration", &TNUXResourceColor::AllowColoration, &TNUXResourceColor::SetAllowColoration)
        .Stored(&TNUXResourceColor::IsAllowColorationStored);
    // The type info is the key under which InitializeResourcesUnit registers colour names, so
    // streams can hold an identifier here.
    c.Property(u"Value", &TNUXResourceColor::Value, &TNUXResourceColor::SetValue)
        .Type(AlphaColorTypeInfo())
        .Stored(&TNUXResource::IsValueStored);
    c.Property(u"AsColor", &TNUXResourceColor::AsColor, &TNUXResourceColor::SetAsColor).Public();
    c.Property(u"IsAlphaSupported", &TNUXResourceColor::IsAlphaSupported).Public();
    c.Implements<INUXColorSchema>();
})

void TNUXResourceColor::InitailizeDefaults(const UnicodeString& DefaultID, bool AIsAlphaSupported)
{
    TNUXResourceSimple::InitailizeDefaults(DefaultID, GetEmptyValue());
    FIsAlphaSupported = AIsAlphaSupported;
}

// TColor carries no alpha, so the default is made opaque and alpha support is switched off.
void TNUXResourceColor::InitailizeDefaults(const UnicodeString& DefaultID, TColor DefaultValue)
{
    TNUXResourceSimple::InitailizeDefaults(DefaultID, AlphaColorFromColor(DefaultValue, 255));
    FIsAlphaSupported = false;
}

void TNUXResourceColor::InitailizeDefaults(const UnicodeString& DefaultID, const TAlphaColor& DefaultValue)
{
    FIsAlphaSupported = true;
    TNUXResourceSimple::InitailizeDefaults(DefaultID, DefaultValue);
}

// A linked colour is left to its master; writing a recoloured value here would turn it into an own
// one.
void TNUXResourceColor::ApplyColorSchema(const TNUXColorSchema& AValue)
{
    if (!AllowColoration() || !AValue.IsAssigned() || !IsValueStored())
        return;
    TAlphaColor color = Value();
    TNUXPixel::ApplyColorSchema(color, AValue);
    SetValue(color);
}

// The swatch is a square as wide as the row is high: in (0,0,100,20) it takes x from 0 to 20, and
// the text gets 20 to 100.
void TNUXResourceColor::DrawPreview(TCanvas* ACanvas, const TRect& R)
{
    const Integer side = RectHeight(R);
    DrawColorSwatch(ACanvas, TRect{R.Left, R.Top, R.Left + side, R.Bottom}, Value());
    TNUXResource::DrawPreview(ACanvas, TRect{R.Left + side, R.Top, R.Right, R.Bottom});
}

bool TNUXResourceColor::AllowColoration() const
{
    return FMaster ? static_cast<const TNUXResourceColor*>(FMaster)->AllowColoration() : FAllowColoration;
}

// Writes the shown colour back as the own one, which breaks a link; otherwise AllowColoration
// would go on returning the master's flag and the new setting would have no effect.
void TNUXResourceColor::SetAllowColoration(bool Value)
{
    BeginUpdate();
    try {
        FAllowColoration = Value;
        SetValue(this->Value());
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TNUXResourceColor::SetAsColor(TColor Value)
{
    SetValue(AlphaColorFromColor(Value, 255));
}

// The flag is taken as the source shows it, through its master if linked, and counts as part of
// the value: DoEqualsValues compares it too.
void TNUXResourceColor::DoAssignValue(TNUXResource* Source)
{
    FAllowColoration = static_cast<TNUXResourceColor*>(Source)->AllowColoration();
    TNUXResourceSimple::DoAssignValue(Source);
}

bool TNUXResourceColor::DoEqualsValues(TNUXResource* Other)
{
    return AllowColoration() == static_cast<TNUXResourceColor*>(Other)->AllowColoration() &&
           TNUXResourceSimple::DoEqualsValues(Other);
}

void TNUXResourceColor::DoInitialize()
{
    // Set here and not in DoReset, so Reset keeps the alpha support chosen by InitailizeDefaults.
    FIsAlphaSupported = true;
    TNUXResourceSimple::DoInitialize();
}

void TNUXResourceColor::DoReset()
{
    FAllowColoration = true;
    TNUXResourceSimple::DoReset();
}

UnicodeString TNUXResourceColor::GetValueAsString() const
{
    return AlphaColorToString(Value());
}

// --- Margins and integer ---------------------------------------------------------------

IMPLEMENT_CLASS(TNUXResourceMargins, [](TClassBuilder<TNUXResourceMargins>& c) {
    // A linked resource shows its master's sides; storing them would unlink
    // it when read back.
    c.Property(u"All", &TNUXResourceMargins::All, &TNUXResourceMargins::SetAll).Stored(&TNUXResource::IsValueStored);
    // The index numbers are those of SideOf and follow the order left, top, right, bottom.
    c.Property(u"Bottom", &TNUXResourceMargins::GetSide, &TNUXResourceMargins::SetSide)
        .Index(3)
        .Stored(&TNUXResource::IsValueStored);
    c.Property(u"Left", &TNUXResourceMargins::GetSide, &TNUXResourceMargins::SetSide)
        .Index(0)
        .Stored(&TNUXResource::IsValueStored);
    c.Property(u"Right", &TNUXResourceMargins::GetSide, &TNUXResourceMargins::SetSide)
        .Index(2)
        .Stored(&TNUXResource::IsValueStored);
    c.Property(u"Top", &TNUXResourceMargins::GetSide, &TNUXResourceMargins::SetSide)
        .Index(1)
        .Stored(&TNUXResource::IsValueStored);
})

namespace {
// Returns a reference so that one mapping serves reading and writing. Anything but 0 to 2 means
// the bottom, so callers check the range first.
Integer& SideOf(TRect& r, Integer index)
{
    switch (index) {
    case 0: return r.Left;
    case 1: return r.Top;
    case 2: return r.Right;
    default: return r.Bottom;
    }
}
} // namespace

Integer TNUXResourceMargins::All() const
{
    const TRect r = Value();
    // (4,4,4,4) gives 4, while (4,4,4,2) gives 0, so 0 can mean either no margins or mixed ones.
    return r.Left == r.Top && r.Left == r.Right && r.Left == r.Bottom ? r.Left : 0;
}

void TNUXResourceMargins::SetAll(Integer Value)
{
    Value = std::max(Value, 0);
    const TRect r{Value, Value, Value, Value};
    // Compared as a whole rectangle and not through All(): with (4,4,4,2) All() is already 0, yet
    // setting 0 must still clear the sides. Setting what is already shown does nothing and keeps a
    // link.
    if (r != this->Value())
        SetValue(r);
}

Integer TNUXResourceMargins::GetSide(Integer Index) const
{
    TRect r = Value();
    // The cast turns a negative index into a huge number, so one comparison rejects both ends.
    return size_t(Index) < 4 ? SideOf(r, Index) : 0;
}

void TNUXResourceMargins::SetSide(Integer Index, Integer Value)
{
    if (size_t(Index) >= 4)
        return;
    Value = std::max(Value, 0);
    // Starts from the shown rectangle, so changing one side of a linked resource keeps the
    // master's other three.
    TRect r = this->Value();
    if (SideOf(r, Index) == Value)
        return;
    SideOf(r, Index) = Value;
    SetValue(r);
}

UnicodeString TNUXResourceMargins::GetValueAsString() const
{
    const TRect r = Value();
    return Format(u"%d,%d,%d,%d", {r.Left, r.Top, r.Right, r.Bottom});
}

IMPLEMENT_CLASS(TNUXResourceInteger)

UnicodeString TNUXResourceInteger::GetValueAsString() const
{
    return IntToStr(Value());
}

