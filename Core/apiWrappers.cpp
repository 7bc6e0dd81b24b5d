/*
 * Keeps one reference to the core and wraps its calls, and those of property lists, for the
 * program's own code. Initialize must run before objects are created; after Finalize, creation
 * raises and service queries give false. Creating and writing turn a failed result into an
 * exception through CheckResult, while reading falls back to a default or false.
 */
#include "Core/apiWrappers.h"

#include "Core/ORVO.Core.h"
#include "platform/rtl/Format.h"

namespace {
TComPtr<IORVOCore>& HeldCore()
{
    static TComPtr<IORVOCore> core;
    return core;
}
} // namespace

void TORVOAPIWrappers::Initialize(IORVOCore* ACore) { HeldCore() = ACore; }

void TORVOAPIWrappers::Finalize() { HeldCore().Reset(); }

IORVOCore* TORVOAPIWrappers::Core() { return HeldCore().Get(); }

HRESULT CheckResult(HRESULT AValue, std::u16string_view AMessageFormat)
{
    if (Failed(AValue))
        throw Exception(Format(AMessageFormat, {AValue}));
    return AValue;
}

void CoreCreateObject(const TGUID& IID, void** AObject)
{
    *AObject = nullptr;
    IORVOCore* core = TORVOAPIWrappers::Core();
    // Without a core the same exception is raised, with E_UNEXPECTED as its code.
    CheckResult(core ? core->CreateObject(IID, AObject) : E_UNEXPECTED, SCannotCreateObject);
}

bool CoreGetService(const TGUID& IID, void** AService)
{
    *AService = nullptr;
    IORVOCore* core = TORVOAPIWrappers::Core();
    return core && Succeeded(core->QueryInterface(IID, AService));
}

void MakeORVOString(const char16_t* AChars, Integer ALength, TComPtr<IORVOString>& AString)
{
    AString = CoreCreateObject<IORVOString>();
    CheckResult(AString->SetData(AChars, ALength), SCannotSetDataToString);
}

Double PropertyListGetFloat(IORVOPropertyList* AList, Integer AID, Double ADefault)
{
    Double value = 0;
    return AList && Succeeded(AList->GetValueAsFloat(AID, &value)) ? value : ADefault;
}

bool PropertyListGetString(IORVOPropertyList* AList, Integer AID, UnicodeString& AText)
{
    // Cleared first, so a false result leaves no old text behind.
    AText.clear();
    void* p = nullptr;
    if (!AList || Failed(AList->GetValueAsObject(AID, IORVOString::IID, &p)))
        return false;
    TComPtr<IORVOString> text;
    // The list hands over a counted reference; Attach takes it without adding another.
    text.Attach(static_cast<IORVOString*>(p));
    AText = IORVOStringToString(text.Get());
    return true;
}

void PropertyListSetString(IORVOPropertyList* AList, Integer AID, const UnicodeString& AText)
{
    TComPtr<IORVOString> text;
    MakeORVOString(AText.data(), Integer(AText.size()), text);
    CheckResult(AList->SetValueAsObject(AID, text.Get()), u"%d");
}
