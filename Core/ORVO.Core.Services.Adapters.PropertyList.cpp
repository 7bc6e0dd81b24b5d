/*
 * Gives property lists their typed get and set calls by integer id. A public call first passes
 * CheckCall, then runs its Do method inside Guarded, which turns exceptions into E_UNEXPECTED. The
 * Do methods for numbers convert to or from Variant and go through the variant pair, which here
 * only answers E_NOTIMPL, so a descendant that overrides that pair serves the other types too. Id
 * 0 is special for objects: it holds FCustomObject and bypasses the variants.
 */
#include "Core/ORVO.Core.Services.Adapters.h"

IMPLEMENT_CLASS(TInterfacedObjectEx)
IMPLEMENT_CLASS(TORVOPropertyList, [](TClassBuilder<TORVOPropertyList>& c) {
    c.Implements<IORVOPropertyList>();
    c.Implements<IORVOPropertyList2>();
})

namespace {
// The frame of every property-list call: access check, S_OK preset, the
// operation, and E_UNEXPECTED for whatever it raises.
template <class F>
HRESULT Guarded(HRESULT& AResult, F&& AFunc)
{
    try {
        // AResult is usually the same variable that the operation writes its own code to, so the
        // preset must come before the call; an operation that reports nothing counts as a success.
        AResult = S_OK;
        AFunc();
    } catch (...) {
        AResult = E_UNEXPECTED;
    }
    return AResult;
}
} // namespace

// Admits every call. A version that returns false must also set AResult, since callers return it
// unchanged; after true, Guarded resets it to S_OK.
bool TORVOPropertyList::CheckCall(HRESULT& AResult)
{
    AResult = S_OK;
    return true;
}

void TORVOPropertyList::BeginUpdate()
{
    // The method returns nothing, so a refusal or an exception in DoBeginUpdate ends here unseen
    // by the caller.
    HRESULT result;
    if (CheckCall(result))
        Guarded(result, [&] { DoBeginUpdate(); });
}

void TORVOPropertyList::EndUpdate()
{
    HRESULT result;
    if (CheckCall(result))
        Guarded(result, [&] { DoEndUpdate(); });
}

HRESULT TORVOPropertyList::Reset()
{
    HRESULT result;
    if (!CheckCall(result))
        return result;
    return Guarded(result, [&] { result = DoReset(); });
}

// The output is set to the type's default before the access check, so a refused call still leaves
// a defined value, such as 0 for Int32.
#define ORVO_PROPERTY_GETTER(Name, Type)                                       \
    HRESULT TORVOPropertyList::GetValueAs##Name(Integer AID, Type* AValue)     \
    {                                                                          \
        if (!AValue)                                                           \
            return E_POINTER;                                                  \
        *AValue = Type();                                                      \
        HRESULT result;                                                        \
        if (!CheckCall(result))                                                \
            return result;                                                     \
        return Guarded(result, [&] { DoGetValueAs##Name(AID, *AValue, result); }); \
    }
// The Do method receives result by reference and reports failure there; an exception overrides
// whatever it had stored.
#define ORVO_PROPERTY_SETTER(Name, Type)                                       \
    HRESULT TORVOPropertyList::SetValueAs##Name(Integer AID, Type AValue)      \
    {                                                                          \
        HRESULT result;                                                        \
        if (!CheckCall(result))                                                \
            return result;                                                     \
        return Guarded(result, [&] { DoSetValueAs##Name(AID, AValue, result); }); \
    }

ORVO_PROPERTY_GETTER(Float, Double)
ORVO_PROPERTY_GETTER(Int32, Integer)
ORVO_PROPERTY_GETTER(Int64, Int64)
ORVO_PROPERTY_GETTER(Variant, Variant)
ORVO_PROPERTY_SETTER(Float, Double)
ORVO_PROPERTY_SETTER(Int32, Integer)
ORVO_PROPERTY_SETTER(Int64, Int64)
ORVO_PROPERTY_SETTER(Object, IUnknown*)
ORVO_PROPERTY_SETTER(Variant, const Variant&)

#undef ORVO_PROPERTY_GETTER
#undef ORVO_PROPERTY_SETTER

HRESULT TORVOPropertyList::GetValueAsObject(Integer AID, const TGUID& IID, void** AValue)
{
    if (!AValue)
        return E_POINTER;
    *AValue = nullptr;
    HRESULT result;
    if (!CheckCall(result))
        return result;
    // The value's own QueryInterface decides the outcome, so an unsupported interface returns its
    // code, while a nil value gives E_INVALIDARG.
    return Guarded(result, [&] {
        TComPtr<IUnknown> value = DoGetValueAsObject(AID);
        result = value ? value->QueryInterface(IID, AValue) : E_INVALIDARG;
    });
}

// Reads the variant and converts it only on success. With a stored Integer 42 the caller gets
// 42.0; if the conversion raises, AValue keeps its preset and Guarded reports E_UNEXPECTED.
void TORVOPropertyList::DoGetValueAsFloat(Integer AID, Double& AValue, HRESULT& AResult)
{
    Variant value;
    DoGetValueAsVariant(AID, value, AResult);
    if (Succeeded(AResult))
        AValue = value.AsDouble();
}

void TORVOPropertyList::DoGetValueAsInt32(Integer AID, Integer& AValue, HRESULT& AResult)
{
    Variant value;
    DoGetValueAsVariant(AID, value, AResult);
    if (Succeeded(AResult))
        AValue = value.AsInteger();
}

void TORVOPropertyList::DoGetValueAsInt64(Integer AID, Int64& AValue, HRESULT& AResult)
{
    Variant value;
    DoGetValueAsVariant(AID, value, AResult);
    if (Succeeded(AResult))
        AValue = value.AsInt64();
}

// Ids other than 0 are returned as a new string object holding the variant's text, so an integer
// 42 arrives as "42". A failed read gives nil, and its code is not passed on.
TComPtr<IUnknown> TORVOPropertyList::DoGetValueAsObject(Integer AID)
{
    if (AID == 0)
        return FCustomObject;
    Variant value;
    HRESULT result = S_OK;
    DoGetValueAsVariant(AID, value, result);
    if (Failed(result))
        return nullptr;
    return TComPtr<IUnknown>(ORVOString(VarToStr(value)));
}

void TORVOPropertyList::DoGetValueAsVariant(Integer, Variant&, HRESULT& AResult) { AResult = E_NOTIMPL; }

void TORVOPropertyList::DoSetValueAsFloat(Integer AID, Double AValue, HRESULT& AResult)
{
    DoSetValueAsVariant(AID, Variant(AValue), AResult);
}

void TORVOPropertyList::DoSetValueAsInt32(Integer AID, Integer AValue, HRESULT& AResult)
{
    DoSetValueAsVariant(AID, Variant(AValue), AResult);
}

void TORVOPropertyList::DoSetValueAsInt64(Integer AID, Int64 AValue, HRESULT& AResult)
{
    DoSetValueAsVariant(AID, Variant(AValue), AResult);
}

// Id 0 takes any object, and nil clears it. Other ids need an object that supplies IORVOString,
// whose text is stored as a variant; nil or any other object gives E_NOTIMPL.
void TORVOPropertyList::DoSetValueAsObject(Integer AID, IUnknown* AValue, HRESULT& AResult)
{
    if (AID == 0) {
        FCustomObject = AValue;
        return;
    }
    TComPtr<IORVOString> text;
    if (AValue && Supports(AValue, text))
        DoSetValueAsVariant(AID, Variant(IORVOStringToString(text.Get())), AResult);
    else
        AResult = E_NOTIMPL;
}

void TORVOPropertyList::DoSetValueAsVariant(Integer, const Variant&, HRESULT& AResult) { AResult = E_NOTIMPL; }
