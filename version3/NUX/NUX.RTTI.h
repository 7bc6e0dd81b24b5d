#pragma once
// Declared properties as text, over the platform's property registry: what
// the skin schema writes into and reads from its XML. Numbers are decimal and
// floating-point values use the invariant format, so a skin reads the same
// whatever the user's locale.
#include <string_view>
#include <vector>

#include "platform/classes/Object.h"
#include "platform/classes/TypeInfo.h"

namespace v3 {

// The record types that have a text form.
enum TRTTIRecordKind { rrkNone, rrkRect, rrkSize };

// The type of alpha-colour properties (0xAARRGGBB).
const TTypeInfo* TGpColorTypeInfo();

class TRTTIHelper {
public:
    TRTTIHelper() = delete;

    // The declared (published) properties in declaration order, ancestors'
    // first; False when there are none.
    static bool GetPropList(TObject* AObject, std::vector<const TPropInfo*>& AList, Integer& ACount);

    // Integers and 64-bit integers in decimal, enumerations by value name,
    // sets as member names joined by ",", rectangles as "l,t,r,b", sizes as
    // "w,h"; other kinds give empty text. True when the text is not empty.
    static bool GetPropValue(TObject* AObject, const TPropInfo* AProperty, UnicodeString& AValue);
    static UnicodeString GetPropValue(TObject* AObject, const TPropInfo* AProperty);
    // The reverse; a number that is not one reads as 0, an enumeration takes
    // a value name or a number within its range and raises
    // EPropertyConvertError "Can't set "<text>" to "<property>"" otherwise.
    // Other kinds are ignored.
    static void SetPropValue(TObject* AObject, const TPropInfo* AProperty, const UnicodeString& AValue);
    // The same from ASCII text, a plain number without making the text.
    static void SetPropValueFromAscii(TObject* AObject, const TPropInfo* AProperty, std::string_view AValue);

    // The zero rectangle or size for those records, else the declared default.
    static bool IsDefaultValue(TObject* AObject, const TPropInfo* AProperty);
    static bool IsColor(const TPropInfo* AProperty);
    static bool IsAlphaColor(const TPropInfo* AProperty);
    // By the record type's name: "TRect"; "TSize" or "tagSIZE".
    static TRTTIRecordKind GetRecordKind(const TPropInfo* AProperty);
};

} // namespace v3
