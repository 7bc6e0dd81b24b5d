/*
 * Turns property values into text and back by switching on the property's type kind. SetPropValue
 * and the GetPropValue overload that returns text are the centre: the other overload and
 * SetPropValueFromAscii end in them, the latter with a shortcut for plain integers. Records are
 * told apart by type name in GetRecordKind, which reading, writing and the default test share, so
 * a new record type has to be added there and in each of those switches.
 */
#include "version3/NUX/NUX.RTTI.h"

#include <charconv>

#include "Common/Common.PlainInteger.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/NumberText.h"
#include "version3/NUX/NUX.StringsUtils.h"
#include "version3/NUX/NUX.SysUtils.h"

namespace v3 {

namespace {
// The shortest text that reads back to the same value.
template <class F>
UnicodeString ShortestFloatText(F AValue)
{
    char buffer[64];
    // to_chars ignores the locale and writes no terminator, so the text is built from the range up
    // to result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), AValue);
    return UnicodeString(buffer, result.ptr);
}

Int64 DecimalOrZero(const UnicodeString& AValue)
{
    return StrToInt64Def(AValue, 0);
}

void SetEnumeration(TObject* AObject, const TPropInfo* AProperty, const UnicodeString& AValue)
{
    const TTypeInfo* type = AProperty->PropType;
    Int64 value = GetEnumValue(type, AValue);
    // A negative result means that the name is unknown, and the text is then tried as a number.
    // The range is tested on that path alone; a value found by name is taken as it is.
    if (value < 0 && !(TryStrToInt64(AValue, value) && value >= type->MinValue && value <= type->MaxValue))
        throw EPropertyConvertError(Format(u"Can't set \"%s\" to \"%s\"", {AValue, UnicodeString(AProperty->Name)}));
    SetOrdProp(AObject, AProperty, value);
}
} // namespace

const TTypeInfo* TGpColorTypeInfo()
{
    // A copy of the Cardinal type under another name: the values behave as plain numbers, while
    // IsAlphaColor can recognise the type by that name. The static gives callers one lasting
    // address.
    static const TTypeInfo info = TypeInfo<Cardinal>()->WithName(u"TGpColor");
    return &info;
}

bool TRTTIHelper::GetPropList(TObject* AObject, std::vector<const TPropInfo*>& AList, Integer& ACount)
{
    // A null object gives an empty list and False instead of a failure.
    const auto properties = AObject ? ::GetPropList(AObject) : std::span<const TPropInfo* const>{};
    AList.assign(properties.begin(), properties.end());
    ACount = Integer(AList.size());
    return ACount > 0;
}

bool TRTTIHelper::GetPropValue(TObject* AObject, const TPropInfo* AProperty, UnicodeString& AValue)
{
    // False covers both a kind without a text form and a string property that is empty.
    AValue = GetPropValue(AObject, AProperty);
    return !AValue.empty();
}

UnicodeString TRTTIHelper::GetPropValue(TObject* AObject, const TPropInfo* AProperty)
{
    switch (AProperty->PropType->Kind) {
    case tkInteger:
    case tkInt64:
        return IntToStr(GetOrdProp(AObject, AProperty));
    case tkEnumeration:
        return GetEnumProp(AObject, AProperty);
    case tkSet:
        return GetSetProp(AObject, AProperty, false);
    case tkFloat:
        // The value is narrowed before it is written, because the shortest text depends on the
        // type: a Single 0.1 gives "0.1", but the same value as a Double would give
        // "0.10000000149011612".
        if (AProperty->PropType->FloatType == ftSingle)
            return ShortestFloatText(Single(GetFloatProp(AObject, AProperty)));
        return ShortestFloatText(GetFloatProp(AObject, AProperty));
    case tkUString:
        return GetStrProp(AObject, AProperty);
    case tkRecord:
        switch (GetRecordKind(AProperty)) {
        case rrkRect: return RectToString(GetRecordProp<TRect>(AObject, AProperty));
        case rrkSize: return SizeToString(GetRecordProp<TSize>(AObject, AProperty));
        case rrkNone: break;
        }
        break;
    default:
        break;
    }
    return {};
}

void TRTTIHelper::SetPropValue(TObject* AObject, const TPropInfo* AProperty, const UnicodeString& AValue)
{
    switch (AProperty->PropType->Kind) {
    case tkInteger:
    case tkInt64:
        SetOrdProp(AObject, AProperty, DecimalOrZero(AValue));
        break;
    case tkEnumeration:
        SetEnumeration(AObject, AProperty, AValue);
        break;
    case tkSet:
        SetSetProp(AObject, AProperty, AValue);
        break;
    case tkFloat:
        // Text that is no number is written as 0, so the old value is not kept.
        SetFloatProp(AObject, AProperty, StrToFloatDef(AValue, 0, InvariantFormatSettings()));
        break;
    case tkUString:
        SetStrProp(AObject, AProperty, AValue);
        break;
    case tkRecord:
        switch (GetRecordKind(AProperty)) {
        case rrkRect: SetRecordProp(AObject, AProperty, StringToRect(AValue)); break;
        case rrkSize: SetRecordProp(AObject, AProperty, StringToSize(AValue)); break;
        case rrkNone: break;
        }
        break;
    default:
        break;
    }
}

void TRTTIHelper::SetPropValueFromAscii(TObject* AObject, const TPropInfo* AProperty, std::string_view AValue)
{
    const TTypeKind kind = AProperty->PropType->Kind;
    Int64 plain;
    // The shortcut is limited to integer kinds. Other kinds, and integers that IsPlainInteger
    // refuses, take the longer way through SetPropValue and follow its rules for bad input.
    if ((kind == tkInteger || kind == tkInt64) && IsPlainInteger<18>(AValue, plain))
        SetOrdProp(AObject, AProperty, plain);
    else
        SetPropValue(AObject, AProperty, UnicodeString(AValue.begin(), AValue.end()));
}

bool TRTTIHelper::IsDefaultValue(TObject* AObject, const TPropInfo* AProperty)
{
    // Kinds other than records give rrkNone here and go on to the declared default.
    switch (GetRecordKind(AProperty)) {
    case rrkRect: return GetRecordProp<TRect>(AObject, AProperty) == TRect{};
    case rrkSize: return GetRecordProp<TSize>(AObject, AProperty) == TSize{};
    case rrkNone: break;
    }
    return IsDefaultPropValue(AObject, AProperty);
}

bool TRTTIHelper::IsColor(const TPropInfo* AProperty)
{
    return AProperty->PropType->Name == u"TColor";
}

bool TRTTIHelper::IsAlphaColor(const TPropInfo* AProperty)
{
    return AProperty->PropType->Name == u"TGpColor";
}

TRTTIRecordKind TRTTIHelper::GetRecordKind(const TPropInfo* AProperty)
{
    const TTypeInfo* type = AProperty->PropType;
    // The kind is tested before the name, so a type of another kind that happens to be called
    // TRect is not read as a rectangle.
    if (type->Kind != tkRecord)
        return rrkNone;
    if (type->Name == u"TRect")
        return rrkRect;
    if (type->Name == u"TSize" || type->Name == u"tagSIZE")
        return rrkSize;
    return rrkNone;
}

} // namespace v3
