#pragma once
// Properties of any object by name, by dotted path, as text or as a variant,
// over the platform's property registry. Published properties are found by
// name ignoring case, public ones by their exact name. Text always goes
// through the invariant format settings ("." decimal separator), whatever
// the user's locale.
#include <span>
#include <string_view>
#include <vector>

#include "platform/classes/Object.h"
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Variant.h"

class TRTTI {
public:
    TRTTI() = delete;

    // The published properties, ancestors' first; False (and nothing in the
    // list) for nil or a class that publishes none.
    static bool EnumProperties(TObject* AObject, std::vector<const TPropInfo*>& AList, Integer& ACount);
    // The class with its full property table; raises EInvalidOperation
    // "The %s has no RTTI info" for a class that describes no property, and
    // EArgumentNilException for nil.
    static TClass GetType(TObject* AObject);
    // Any property of the class or an ancestor, by exact name.
    static bool FindPropertyByName(TClass AType, std::u16string_view AName, const TPropInfo*& AProperty);
    // With more than published in AVisibility: the exact name, when its
    // visibility is in the set; with published only: the name ignoring case.
    static const TPropInfo* GetPropInfo(TObject* AObject, std::u16string_view AName, TMemberVisibilities AVisibility);
    // Walks a dotted path ("Font.Size") through object properties: AObject
    // becomes the owner of the last property and ANamePath its name. A name
    // on the way that is missing or not an object raises EPropertyError
    // "Invalid property type: %s"; one that holds nil raises EPropertyError
    // "The %s is nil", so callers never get a nil owner (WalkPropPath).
    static void ResolvePath(TObject*& AObject, UnicodeString& ANamePath, TMemberVisibilities AVisibility);

    // Type tests; False for nil.
    static bool IsBoolean(const TPropInfo* APropInfo);
    static bool IsFloat(const TPropInfo* APropInfo);
    static bool IsString(const TPropInfo* APropInfo);
    // An integer property over the full 32-bit unsigned range (Cardinal and
    // its aliases, such as colours).
    static bool IsUnsignedInt(const TPropInfo* APropInfo);
    static bool IsSameType(const TPropInfo* APropInfo, const TTypeInfo* ATypeInfo);
    // Stored by its rule, not an event, and not at its default.
    static bool IsStored(TObject* AObject, const TPropInfo* APropInfo);

    // Null for a nil object (and, by name, for a missing published
    // property); enumerations and sets by name when PreferStrings; unsigned
    // integers as Cardinal.
    static Variant GetPropValueAsVariant(TObject* AObject, const TPropInfo* APropInfo, bool PreferStrings);
    static Variant GetPropValueAsVariant(TObject* AObject, std::u16string_view AName, bool PreferStrings);
    // The value as invariant text: numbers in decimal, floats with ".",
    // enumerations and Booleans by name, sets as names joined by ",".
    // False for nil information.
    static bool GetPropValue(TObject* AObject, const TPropInfo* APropInfo, UnicodeString& AValue);
    static UnicodeString GetPropValue(TObject* AObject, const TPropInfo* APropInfo);
    // IsStored, and then the value as GetPropValue gives it, reading the
    // property once; False (and `AValue` unspecified) when not stored.
    static bool GetStoredPropValue(TObject* AObject, const TPropInfo* APropInfo, UnicodeString& AValue);
    // Empty for a nil object or a missing published property.
    static UnicodeString GetPropValue(TObject* AObject, std::u16string_view AName);

    // From invariant text; nothing for nil information or a missing
    // published property. Conversion errors of the platform pass on.
    static void SetPropValue(TObject* AObject, const TPropInfo* APropInfo, const UnicodeString& AValue);
    static void SetPropValue(TObject* AObject, std::u16string_view AName, const UnicodeString& AValue);
    // SetPropValue that may move from `AValue` (what is left is unspecified),
    // so that a string property takes the made text over instead of a copy.
    static void TakePropValue(TObject* AObject, const TPropInfo* APropInfo, UnicodeString& AValue);
    // SetPropValue of ASCII text, one unit a byte: a plain integer is set
    // without a string made.
    static void SetPropValueFromAscii(TObject* AObject, const TPropInfo* APropInfo, std::string_view AValue);
    // A value name, else a decimal number within the type's range; else
    // EPropertyConvertError "Can't set "<value>" to "<property>"".
    static void SetEnumPropValue(TObject* AObject, const TPropInfo* APropInfo, const UnicodeString& AValue);
    // Raises EPropReadOnly "The %s is read only" without a setter; a number
    // sets a Boolean to True when its integer part is not 0. By name,
    // nothing happens for a missing published property.
    static void SetPropValueAsVariant(TObject* AObject, const TPropInfo* APropInfo, const Variant& AValue);
    static void SetPropValueAsVariant(TObject* AObject, std::u16string_view AName, const Variant& AValue);
};

// Sets the values of one object's published properties by their place in
// GetPropList(object), as TRTTI::SetPropValueFromAscii and TakePropValue set
// them. The object is of the class whose list it is, so a string or integer
// property with a setter takes its value without the instance's class checked
// again at each set; any other goes through TRTTI.
class TRTTIObjectWriter {
public:
    explicit TRTTIObjectWriter(TObject* AObject) : FObject(AObject), FProperties(GetPropList(AObject)) {}
    TObject* Object() const { return FObject; }
    std::span<const TPropInfo* const> Properties() const { return FProperties; }

    void SetFromAscii(size_t AIndex, std::string_view AValue) const;
    // May move from `AValue`.
    void Take(size_t AIndex, UnicodeString& AValue) const
    {
        const TPropInfo& property = *FProperties[AIndex];
        if (property.PropType->Kind == tkUString && property.Access->Writable)
            property.Access->Take(property, FObject, &AValue);
        else
            TRTTI::TakePropValue(FObject, &property, AValue);
    }

private:
    TObject* FObject;
    std::span<const TPropInfo* const> FProperties;
};
