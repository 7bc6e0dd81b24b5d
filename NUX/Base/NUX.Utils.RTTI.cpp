/*
 * Moves property values between objects and text or variants. The overloads that take a name look
 * up the property information and hand it to the overload that takes that information, so each
 * rule is kept in one place. Reading and writing branch on the kind of the property's type:
 * Unicode strings and integers have direct ways, written enumerations go through SetEnumPropValue,
 * and other kinds pass through a variant with invariant format settings, so their text does not
 * follow the user's locale. GetStoredPropValue joins the stored test, the default test and the
 * reading in one call.
 */
#include "NUX/Base/NUX.Utils.RTTI.h"

#include <cmath>
#include <limits>
#include <string_view>

#include "Common/Common.PlainInteger.h"
#include "platform/rtl/NumberText.h"

namespace {
UnicodeString Str(std::u16string_view s) { return UnicodeString(s); }

// A variant of another type, a string for instance, gives False and so takes the general
// conversion in SetPropValueAsVariant.
bool IsNumber(const Variant& value)
{
    switch (value.VarType()) {
    case varShortInt: case varInteger: case varDouble: case varUInt32: case varInt64: case varUInt64: return true;
    default: return false;
    }
}
// Up to 15 digits are exact as a double, so read as the variant's
// conversion reads them.
constexpr size_t PlainDigits = 15;
} // namespace

bool TRTTI::EnumProperties(TObject* AObject, std::vector<const TPropInfo*>& AList, Integer& ACount)
{
    auto props = GetPropList(AObject);
    AList.assign(props.begin(), props.end());
    ACount = Integer(AList.size());
    return ACount > 0;
}

// The result is never nil and has at least one property, since both other cases raise.
TClass TRTTI::GetType(TObject* AObject)
{
    if (!AObject)
        throw EArgumentNilException(u"Argument must not be nil");
    TClass cls = AObject->ClassType();
    if (cls->Properties().empty())
        throw EInvalidOperation(u"The " + cls->ClassName() + u" has no RTTI info");
    return cls;
}

bool TRTTI::FindPropertyByName(TClass AType, std::u16string_view AName, const TPropInfo*& AProperty)
{
    // AProperty is overwritten on failure too, with nil.
    AProperty = AType ? AType->FindProperty(AName) : nullptr;
    return AProperty != nullptr;
}

const TPropInfo* TRTTI::GetPropInfo(TObject* AObject, std::u16string_view AName, TMemberVisibilities AVisibility)
{
    // The leading "::" is needed: the plain name would find this class's own overloads, which take
    // an object and not a class.
    return AObject ? ::GetPropInfo(AObject->ClassType(), AName, AVisibility) : nullptr;
}

// Both arguments go in and out: a path from a starting object becomes the object that owns the
// last property and that property's name. They are assigned after the switch, so a path that fails
// raises before these assignments.
void TRTTI::ResolvePath(TObject*& AObject, UnicodeString& ANamePath, TMemberVisibilities AVisibility)
{
    const TPropPathEnd end = WalkPropPath(AObject, ANamePath, AVisibility);
    // A copy, so that the name stays whole while ANamePath is overwritten, even if end.Name points
    // into that text.
    UnicodeString name(end.Name);
    switch (end.Error) {
    case TPropPathError::None: break;
    case TPropPathError::Nil: throw EPropertyError(u"The " + name + u" is nil");
    default: throw EPropertyError(u"Invalid property type: " + name);
    }
    AObject = end.Owner;
    ANamePath = std::move(name);
}

// Compares the type itself and not its kind, so another enumeration with two values is not a
// Boolean here.
bool TRTTI::IsBoolean(const TPropInfo* APropInfo) { return APropInfo && APropInfo->PropType == TypeInfo<bool>(); }

bool TRTTI::IsFloat(const TPropInfo* APropInfo) { return APropInfo && APropInfo->PropType->Kind == tkFloat; }

bool TRTTI::IsString(const TPropInfo* APropInfo)
{
    if (!APropInfo)
        return false;
    TTypeKind kind = APropInfo->PropType->Kind;
    return kind == tkString || kind == tkLString || kind == tkWString || kind == tkUString;
}

// Unsigned means that the range passes 2147483647. A type of 0 to 255 gives False although it has
// no negative values.
bool TRTTI::IsUnsignedInt(const TPropInfo* APropInfo)
{
    return APropInfo && APropInfo->PropType->Kind == tkInteger &&
           APropInfo->PropType->MaxValue > std::numeric_limits<Integer>::max();
}

bool TRTTI::IsSameType(const TPropInfo* APropInfo, const TTypeInfo* ATypeInfo)
{
    return APropInfo && APropInfo->PropType == ATypeInfo;
}

// IsStoredProp must come first: it refuses nil information before PropType is read. Method
// properties never count as stored.
bool TRTTI::IsStored(TObject* AObject, const TPropInfo* APropInfo)
{
    return IsStoredProp(AObject, APropInfo) && APropInfo->PropType->Kind != tkMethod &&
           !IsDefaultPropValue(AObject, APropInfo);
}

Variant TRTTI::GetPropValueAsVariant(TObject* AObject, const TPropInfo* APropInfo, bool PreferStrings)
{
    return AObject ? GetVariantProp(AObject, APropInfo, PreferStrings) : Variant::Null();
}

Variant TRTTI::GetPropValueAsVariant(TObject* AObject, std::u16string_view AName, bool PreferStrings)
{
    const TPropInfo* prop = ::GetPropInfo(AObject, AName);
    return prop ? GetPropValueAsVariant(AObject, prop, PreferStrings) : Variant::Null();
}

namespace {
// An integer property's value as text; unsigned over the full 32-bit range.
UnicodeString IntegerText(const TTypeInfo& AType, Int64 AValue)
{
    // The cast picks the reading of the same 32 bits: an ordinal of -1 gives "4294967295" for an
    // unsigned type and "-1" for a signed one.
    return AType.MaxValue > std::numeric_limits<Integer>::max() ? IntToStr(Int64(Cardinal(AValue)))
                                                                : IntToStr(Int64(Integer(AValue)));
}
} // namespace

// False means nil property information, with AValue emptied. A nil object still returns True, with
// the text of a Null variant.
bool TRTTI::GetPropValue(TObject* AObject, const TPropInfo* APropInfo, UnicodeString& AValue)
{
    AValue.clear();
    if (!APropInfo)
        return false;
    // Strings and integers, most of what a skin stores, skip the variant.
    const TTypeInfo& type = *APropInfo->PropType;
    if (AObject && type.Kind == tkUString)
        AValue = GetStrProp(AObject, APropInfo);
    else if (AObject && type.Kind == tkInteger)
        AValue = IntegerText(type, GetOrdProp(AObject, APropInfo));
    else
        AValue = VarToStr(GetPropValueAsVariant(AObject, APropInfo, true), InvariantFormatSettings());
    return true;
}

bool TRTTI::GetStoredPropValue(TObject* AObject, const TPropInfo* APropInfo, UnicodeString& AValue)
{
    // A string or an integer is read once with its stored rule, its default
    // told from the value read, as IsDefaultPropValue tells it; the string
    // goes straight into AValue's room. Nil information goes on to
    // IsStoredProp, which refuses it.
    const TTypeKind kind = APropInfo ? APropInfo->PropType->Kind : tkUnknown;
    // An empty string counts as the default. AValue may have been written even when the result is
    // False, so it has meaning only after True.
    if (kind == tkUString)
        return GetStoredStrProp(AObject, APropInfo, AValue) && !AValue.empty();
    if (kind == tkInteger) {
        Int64 value;
        // Default counts only when HasDefault is set; without it a stored 0 is delivered as "0".
        if (!GetStoredOrdProp(AObject, APropInfo, value) || (APropInfo->HasDefault && value == APropInfo->Default))
            return false;
        AValue = IntegerText(*APropInfo->PropType, value);
        return true;
    }
    if (!IsStoredProp(AObject, APropInfo) || kind == tkMethod)
        return false;
    // The default is tested before the conversion, so a default value costs no text and leaves
    // AValue as it was.
    return !IsDefaultPropValue(AObject, APropInfo) && GetPropValue(AObject, APropInfo, AValue);
}

// "" stands both for nil information and for an empty value; the overload returning bool tells
// them apart.
UnicodeString TRTTI::GetPropValue(TObject* AObject, const TPropInfo* APropInfo)
{
    UnicodeString value;
    GetPropValue(AObject, APropInfo, value);
    return value;
}

UnicodeString TRTTI::GetPropValue(TObject* AObject, std::u16string_view AName)
{
    return GetPropValue(AObject, ::GetPropInfo(AObject, AName));
}

// Nil information is ignored silently, so setting an unknown name does nothing. SetEnumPropValue,
// called directly, raises instead.
void TRTTI::SetPropValue(TObject* AObject, const TPropInfo* APropInfo, const UnicodeString& AValue)
{
    if (!APropInfo)
        return;
    Int64 plain;
    switch (APropInfo->PropType->Kind) {
    case tkEnumeration: SetEnumPropValue(AObject, APropInfo, AValue); return;
    // The text is the value, or a plain decimal that the variant's conversion
    // would read the same: no variant in between.
    case tkUString: SetStrProp(AObject, APropInfo, AValue); return;
    case tkInteger:
        // A text such as "42" is set at once; one that is not a plain decimal of at most 15 digits
        // goes on to the variant below.
        if (IsPlainInteger<PlainDigits>(std::u16string_view(AValue), plain)) {
            SetOrdProp(AObject, APropInfo, plain);
            return;
        }
        break;
    default: break;
    }
    SetVariantProp(AObject, APropInfo, Variant(AValue), InvariantFormatSettings());
}

// AValue itself is handed to TakeStrProp for a Unicode string, so callers should not rely on its
// content afterwards. For other kinds it stays unchanged.
void TRTTI::TakePropValue(TObject* AObject, const TPropInfo* APropInfo, UnicodeString& AValue)
{
    if (APropInfo && APropInfo->PropType->Kind == tkUString)
        TakeStrProp(AObject, APropInfo, AValue);
    else
        SetPropValue(AObject, APropInfo, AValue);
}

namespace {
// Out of line, so that a plain number's way saves no registers.
[[gnu::noinline]] void SetPropValueOfAscii(TObject* AObject, const TPropInfo* APropInfo, std::string_view AValue)
{
    // Each byte becomes one char, with no UTF-8 decoding, so the text must be ASCII.
    TRTTI::SetPropValue(AObject, APropInfo, UnicodeString(AValue.begin(), AValue.end()));
}
} // namespace

void TRTTI::SetPropValueFromAscii(TObject* AObject, const TPropInfo* APropInfo, std::string_view AValue)
{
    Int64 plain;
    if (APropInfo && APropInfo->PropType->Kind == tkInteger && IsPlainInteger<PlainDigits>(AValue, plain))
        SetOrdProp(AObject, APropInfo, plain);
    else
        SetPropValueOfAscii(AObject, APropInfo, AValue);
}

void TRTTI::SetPropValue(TObject* AObject, std::u16string_view AName, const UnicodeString& AValue)
{
    SetPropValue(AObject, ::GetPropInfo(AObject, AName), AValue);
}

void TRTTI::SetEnumPropValue(TObject* AObject, const TPropInfo* APropInfo, const UnicodeString& AValue)
{
    if (!APropInfo)
        throw EArgumentNilException(u"Argument must not be nil");
    const TTypeInfo& type = *APropInfo->PropType;
    Int64 value = GetEnumValue(&type, AValue);
    // A negative value means that no name matched, and the text is then tried as an ordinal. With
    // a range of 0 to 4, "3" is set while "7" raises, as does a text that is no number.
    if (value < 0 && (!TryStrToInt64(AValue, value) || value < type.MinValue || value > type.MaxValue))
        throw EPropertyConvertError(u"Can't set \"" + AValue + u"\" to \"" + Str(APropInfo->Name) + u"\"");
    SetOrdProp(AObject, APropInfo, value);
}

void TRTTI::SetPropValueAsVariant(TObject* AObject, const TPropInfo* APropInfo, const Variant& AValue)
{
    if (APropInfo && !APropInfo->IsWritable())
        throw EPropReadOnly(u"The " + Str(APropInfo->Name) + u" is read only");
    if (IsBoolean(APropInfo) && IsNumber(AValue)) {
        // The fraction is cut first, so 0.5 becomes False, while 2 and -1 become True and are
        // stored as 1.
        SetOrdProp(AObject, APropInfo, std::trunc(AValue.AsDouble()) != 0 ? 1 : 0);
    } else {
        SetVariantProp(AObject, APropInfo, AValue, InvariantFormatSettings());
    }
}

void TRTTI::SetPropValueAsVariant(TObject* AObject, std::u16string_view AName, const Variant& AValue)
{
    if (const TPropInfo* prop = ::GetPropInfo(AObject, AName))
        SetPropValueAsVariant(AObject, prop, AValue);
}

// AIndex must be a valid index of FProperties, as it is not checked.
void TRTTIObjectWriter::SetFromAscii(size_t AIndex, std::string_view AValue) const
{
    const TPropInfo& property = *FProperties[AIndex];
    const TTypeInfo& type = *property.PropType;
    Int64 plain;
    // The direct call of the setter passes by SetOrdProp, so writability and range are tested
    // here. With a range of 0 to 255, "200" is set directly and "300" takes the general way, as
    // does a property that is not writable.
    if (type.Kind == tkInteger && property.Access->Writable && IsPlainInteger<PlainDigits>(AValue, plain) &&
        plain >= type.MinValue && plain <= type.MaxValue)
        property.Access->Set(property, FObject, &plain);
    else
        TRTTI::SetPropValueFromAscii(FObject, &property, AValue);
}
