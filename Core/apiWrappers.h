#pragma once
// How the program's own code talks to plug-in objects: the core kept for the
// core's initialized life, objects created through it, and string values of
// property lists.
#include <string_view>

#include "Core/ORVO.Core.Services.Adapters.h"

struct IORVOCore;

inline constexpr const char16_t* SCannotCreateObject = u"Cannot create object (%d)";
inline constexpr const char16_t* SCannotSetDataToString = u"Cannot set data to IORVOString (%d)";

class TORVOAPIWrappers {
public:
    TORVOAPIWrappers() = delete;
    // Called by the core when it is initialized and before it finalizes.
    static void Initialize(IORVOCore* ACore);
    static void Finalize();
    // Nil outside the core's initialized life.
    static IORVOCore* Core();
};

// The value when it is not negative; else raises Exception with the format
// applied to the code as a decimal number.
HRESULT CheckResult(HRESULT AValue, std::u16string_view AMessageFormat);

// The core's CreateObject; raises "Cannot create object (%d)".
void CoreCreateObject(const TGUID& IID, void** AObject);
template <Interface I>
TComPtr<I> CoreCreateObject()
{
    void* p = nullptr;
    CoreCreateObject(I::IID, &p);
    TComPtr<I> result;
    result.Attach(static_cast<I*>(p));
    return result;
}
// True when a core is held and answers the interface.
bool CoreGetService(const TGUID& IID, void** AService);

// A string object made by the core; raises when it cannot be made or filled.
void MakeORVOString(const char16_t* AChars, Integer ALength, TComPtr<IORVOString>& AString);

Double PropertyListGetFloat(IORVOPropertyList* AList, Integer AID, Double ADefault);
// The id's string object's text (empty for nil); false when the list has none.
bool PropertyListGetString(IORVOPropertyList* AList, Integer AID, UnicodeString& AText);
// Raises with the code when the list refuses it.
void PropertyListSetString(IORVOPropertyList* AList, Integer AID, const UnicodeString& AText);
