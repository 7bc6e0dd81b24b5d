/*
 * Hands native objects to plug-ins as interfaces and finds the native object behind an interface
 * again. GetAdapter first asks the object's links for an attached adapter and otherwise runs the
 * creation procedure that Register stored for its class, so registration must come before the
 * first lookup. A custom adapter links itself to its object once constructed, and CheckCall then
 * refuses calls when the object is gone or the thread is wrong. Mapped adapters turn property ids
 * into reads and writes through type information, while the string-list view works on its list
 * directly and exchanges items as string objects.
 */
#include "Core/ORVO.Core.Services.Adapters.Classes.h"

#include <atomic>
#include <cmath>

#include "Core/apiWrappers.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Utils.Common.h" // E_HANDLE
#include "platform/os/DebugOutput.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/NumberText.h"

IMPLEMENT_CLASS(TORVOSimpleObjectAdapter, [](TClassBuilder<TORVOSimpleObjectAdapter>& c) { c.Implements<IObject>(); })
IMPLEMENT_CLASS(TORVOCustomObjectAdapter, [](TClassBuilder<TORVOCustomObjectAdapter>& c) {
    // GetAdapter rejects a new adapter that does not answer this interface.
    c.Implements<IORVOCoreClassAdapter>();
})
IMPLEMENT_CLASS(TORVOMappedObjectAdapter)
IMPLEMENT_CLASS(TORVOStringListAdapter, [](TClassBuilder<TORVOStringListAdapter>& c) {
    c.Implements<IORVOObjectList>();
    c.Implements<IORVOCoreClassAdapter>();
})

// --- TORVOCustomObjectAdapter ----------------------------------------------------

TORVOCustomObjectAdapter::TORVOCustomObjectAdapter(TObject* AObject, TStreamOwnership AOwnership)
    : FObjectOwnership(AOwnership), FObjectToBind(AObject)
{
}

// BindObject is virtual, so it is called here and not in the constructor, where an override in a
// derived class would not run yet.
void TORVOCustomObjectAdapter::AfterConstruction()
{
    if (FObjectToBind)
        BindObject(FObjectToBind);
    inherited::AfterConstruction();
}

TORVOCustomObjectAdapter::~TORVOCustomObjectAdapter()
{
    // FObjectRef is nil if the object went first, so an owned object is not freed twice.
    if (FObjectOwnership == soOwned && FObjectRef)
        Free(FObjectRef); // releasing its links clears FObjectRef
    // Matters when the object outlives the adapter: a link left behind would later clear a field
    // in freed memory.
    TNUXObjectLinks::Unbind(FObjectRef);
    // Takes the adapter off the object, so that GetAdapter does not find a destroyed one.
    TNUXObjectLinks::UnbindData(static_cast<TObject*>(this));
}

void TORVOCustomObjectAdapter::BindObject(TObject* AObject)
{
    // The third argument is what GetAdapter later gets from GetData; the destructor must pass the
    // same TObject pointer to UnbindData.
    TNUXObjectLinks::Bind(AObject, FObjectRef, static_cast<TObject*>(this));
}

HRESULT TORVOCustomObjectAdapter::CheckAccess()
{
    // The thread is tested before the reference: a call from a wrong thread gets E_ACCESSDENIED
    // even if the object is gone, and FObjectRef is not read there.
    if (!FIsThreadSafe && !IsMainThread())
        return E_ACCESSDENIED;
    return FObjectRef ? S_OK : E_HANDLE;
}

bool TORVOCustomObjectAdapter::CheckCall(HRESULT& AResult)
{
    AResult = CheckAccess();
    return Succeeded(AResult);
}

// --- TORVOMappedObjectAdapter ----------------------------------------------------

const TORVOMappedObjectPropertyConverter* TORVOMappedObjectPropertyConverter::Default()
{
    // Built on first use and shared by the mappings made without a converter; map entries hold
    // converters as plain pointers, so a converter must outlive the adapters using it.
    static const TORVOMappedObjectPropertyConverter converter;
    return &converter;
}

void TORVOMappedObjectAdapter::MapProperty(Integer AID, const UnicodeString& APropertyName, TObject* AInstance)
{
    MapProperty(AID, APropertyName, TORVOMappedObjectPropertyConverter::Default(), AInstance);
}

void TORVOMappedObjectAdapter::MapProperty(Integer AID, const UnicodeString& APropertyName,
                                           const TORVOMappedObjectPropertyConverter* AConverter, TObject* AInstance)
{
    const TPropInfo* prop =
        AInstance ? GetPropInfo(AInstance->ClassType(), APropertyName, TMemberVisibilities{mvPublic, mvPublished})
                  : nullptr;
    // A nil instance takes the same path as an unknown name and appears as "nil" in the message.
    if (!prop) {
        const UnicodeString message =
            Format(SMappedPropertyNotFound, {AInstance ? AInstance->ClassName() : UnicodeString(u"nil"), APropertyName});
        // Sent before the exception, so the text reaches the debugger even if a caller swallows
        // the error.
        OutputDebugString(message);
        if (StrictMapping())
            throw EPropertyError(message);
        return;
    }
    // Created with the first mapping; Find treats a missing map as an empty one. Mapping an id
    // again replaces its entry. The instance is kept as a plain pointer and CheckAccess watches
    // just FObjectRef, so an instance other than the bound object must live as long as its ids are
    // served.
    if (!FMap)
        FMap = std::make_unique<std::unordered_map<Integer, TLocalPropInfo>>();
    (*FMap)[AID] = {AConverter, AInstance, prop};
}

namespace {
#ifdef NDEBUG
std::atomic<bool> MappedAdapterStrictMapping{false};
#else
std::atomic<bool> MappedAdapterStrictMapping{true};
#endif
} // namespace

bool TORVOMappedObjectAdapter::StrictMapping() { return MappedAdapterStrictMapping; }

void TORVOMappedObjectAdapter::SetStrictMapping(bool AValue) { MappedAdapterStrictMapping = AValue; }

const TORVOMappedObjectAdapter::TLocalPropInfo* TORVOMappedObjectAdapter::Find(Integer AID) const
{
    if (!FMap)
        return nullptr;
    // The returned pointer stays valid when further ids are mapped, since an unordered_map does
    // not move its elements on insertion.
    auto it = FMap->find(AID);
    return it == FMap->end() ? nullptr : &it->second;
}

namespace {
bool IsObjectProperty(const TPropInfo* AProp) { return AProp->PropType->Kind == tkClass; }
} // namespace

TComPtr<IUnknown> TORVOMappedObjectAdapter::DoGetValueAsObject(Integer AID)
{
    // Id 0 is the custom object slot and is answered before the map is searched, so a property
    // mapped to 0 is not reached by the two object methods.
    if (AID == 0)
        return FCustomObject;
    const TLocalPropInfo* info = Find(AID);
    if (!info)
        return nullptr;
    // The object still belongs to its instance, hence soReference. A nil property gives nil, and a
    // class without a registered adapter raises.
    if (IsObjectProperty(info->PropInfo))
        return TORVOCoreAdaptersMap::GetAdapter(GetObjectProp(info->Instance, info->PropInfo), soReference);
    const Variant value = info->Converter->Encode(GetVariantProp(info->Instance, info->PropInfo));
    // Invariant settings keep the text independent of the user's locale: 1.5 gives "1.5" even
    // where the decimal sign is a comma, and DoSetValueAsObject parses with the same settings.
    return TComPtr<IUnknown>(ORVOString(VarToStr(value, InvariantFormatSettings())));
}

void TORVOMappedObjectAdapter::DoGetValueAsVariant(Integer AID, Variant& AValue, HRESULT& AResult)
{
    AValue = Variant();
    // Booleans, enumerations and sets read as numbers (true as -1), not as names.
    if (const TLocalPropInfo* info = Find(AID))
        AValue = info->Converter->Encode(GetVariantProp(info->Instance, info->PropInfo, false));
    else
        AResult = E_INVALIDARG;
}

void TORVOMappedObjectAdapter::DoSetValueAsObject(Integer AID, IUnknown* AValue, HRESULT& AResult)
{
    if (AID == 0) {
        FCustomObject = AValue;
        return;
    }
    const TLocalPropInfo* info = Find(AID);
    if (!info) {
        AResult = E_INVALIDARG;
        return;
    }
    // Nil is accepted and clears the property; an interface without a suitable native object
    // raises EInvalidCast instead of setting AResult.
    if (IsObjectProperty(info->PropInfo)) {
        SetObjectProp(info->Instance, info->PropInfo, ExtractObjectOrRaise(AValue, TObject::StaticClass()));
        return;
    }
    UnicodeString text;
    // On failure AResult already holds the reason and the property keeps its value.
    if (!ExtractStringEx(AValue, text, AResult))
        return;
    SetVariantProp(info->Instance, info->PropInfo, info->Converter->Decode(Variant(text)), InvariantFormatSettings());
}

void TORVOMappedObjectAdapter::DoSetValueAsVariant(Integer AID, const Variant& AValue, HRESULT& AResult)
{
    const TLocalPropInfo* info = Find(AID);
    if (!info) {
        AResult = E_INVALIDARG;
        return;
    }
    Variant value = info->Converter->Decode(AValue);
    // A Boolean reads as -1: any number that is nonzero once rounded toward
    // zero writes true.
    const TTypeInfo* type = info->PropInfo->PropType;
    // The name is compared because other enumerations share tkEnumeration and must keep their
    // number. For a Boolean, -1 writes true and 0.9 is cut to 0 and writes false; values of other
    // variant types go on unchanged.
    if (type->Kind == tkEnumeration && type->Name == u"Boolean" &&
        (value.VarType() == varInteger || value.VarType() == varInt64 || value.VarType() == varDouble))
        value = Variant(std::trunc(value.AsDouble()) != 0);
    SetVariantProp(info->Instance, info->PropInfo, value, InvariantFormatSettings());
}

// --- TORVOCoreAdaptersMap --------------------------------------------------------

namespace {
// Returns the pointer by reference so that Register can create the map and Finalize can free it.
std::unique_ptr<TNUXClassMap<TORVOCoreAdapterCreateProc>>& AdaptersMap()
{
    static std::unique_ptr<TNUXClassMap<TORVOCoreAdapterCreateProc>> map;
    return map;
}
} // namespace

void TORVOCoreAdaptersMap::Register(TClass AClass, TORVOCoreAdapterCreateProc AProc)
{
    auto& map = AdaptersMap();
    if (!map)
        map = std::make_unique<TNUXClassMap<TORVOCoreAdapterCreateProc>>();
    map->Add(AClass, AProc);
}

void TORVOCoreAdaptersMap::Finalize() { AdaptersMap().reset(); }

TComPtr<IUnknown> TORVOCoreAdaptersMap::GetAdapter(TObject* AObject, TStreamOwnership AOwnership)
{
    if (!AObject)
        return nullptr;
    TComPtr<IORVOCoreClassAdapter> attached;
    // An attached adapter wins and AOwnership is then ignored: an object first adapted by
    // reference is not taken over by a later request with soOwned.
    if (TNUXObjectLinks::GetData(AObject, attached))
        return TComPtr<IUnknown>(attached);
    TORVOCoreAdapterCreateProc proc = nullptr;
    // After Finalize the map is gone, and a lookup fails like one for an unregistered class.
    if (!AdaptersMap() || !AdaptersMap()->TryGetValue(AObject, proc))
        throw Exception(Format(SAdapterNotFound, {AObject->ClassName()}));
    // A custom adapter attaches itself during construction and is found next time; the string-list
    // view does not, so each request for a list makes a new view.
    TComPtr<IUnknown> adapter = proc(AObject, AOwnership);
    if (!Supports<IORVOCoreClassAdapter>(adapter))
        throw Exception(Format(SAdapterNotIdentified, {AObject->ClassName()}));
    return adapter;
}

HRESULT TORVOCoreAdaptersMap::GetAdapter(TObject* AObject, const TGUID& IID, void** AAdapter)
{
    if (!AAdapter)
        return E_POINTER;
    *AAdapter = nullptr;
    TComPtr<IUnknown> adapter = GetAdapter(AObject, soReference);
    // QueryInterface takes the caller's reference; the local one ends here, which frees a newly
    // made adapter that lacks the interface.
    return adapter ? adapter->QueryInterface(IID, AAdapter) : E_NOINTERFACE;
}

// --- Object extraction -----------------------------------------------------------

bool ExtractObject(IUnknown* AInterface, TClass AClass, TObject*& AObject, bool ANilAllowed, HRESULT& AResult)
{
    // Set first, so that each failing branch leaves nil. An allowed nil also returns true, so
    // callers that allow it must still test AObject.
    AObject = nullptr;
    TComPtr<IObject> native;
    if (!AInterface)
        AResult = ANilAllowed ? S_OK : E_INVALIDARG;
    else if (!Supports(AInterface, native))
        AResult = E_INVALIDARG;
    else if (TObject* object = native->GetObject(); !object)
        AResult = E_HANDLE;
    else if (!object->InheritsFrom(AClass))
        AResult = E_INVALIDARG;
    else {
        AObject = object;
        AResult = S_OK;
    }
    return Succeeded(AResult);
}

TObject* ExtractObjectOrRaise(IUnknown* AInterface, TClass AClass)
{
    TObject* object;
    HRESULT result;
    // Nil passes as allowed; the different failure codes all become the same exception.
    if (!ExtractObject(AInterface, AClass, object, true, result))
        throw EInvalidCast(AClass->ClassName());
    return object;
}

bool QueryInterfaceOrNil(IUnknown* AInterface, const TGUID& IID, void** AObject, HRESULT& AResult)
{
    *AObject = nullptr;
    AResult = AInterface ? AInterface->QueryInterface(IID, AObject) : S_OK;
    // Compares with S_OK itself, so another success code such as S_FALSE returns false.
    return AResult == S_OK;
}

// --- TORVOStringListAdapter ------------------------------------------------------

TORVOStringListAdapter::TORVOStringListAdapter(TNUXStringList* AList, TStreamOwnership AOwnership)
    : FList(AList), FOwned(AOwnership == soOwned)
{
}

TORVOStringListAdapter::~TORVOStringListAdapter()
{
    if (FOwned)
        Free(FList);
}

TORVOStringListAdapter* TORVOStringListAdapter::CreateCopy(TNUXStringList* ASource)
{
    // The one-argument constructor takes ownership, so the clone is freed with the adapter and the
    // source stays untouched.
    return New<TORVOStringListAdapter>(ASource->Clone());
}

TComPtr<IUnknown> TORVOStringListAdapter::CreateAdapter(TObject* AObject, TStreamOwnership AOwnership)
{
    auto* list = dynamic_cast<TNUXStringList*>(AObject);
    if (!list)
        return nullptr;
    return TComPtr<IUnknown>(static_cast<IORVOObjectList*>(New<TORVOStringListAdapter>(list, AOwnership)));
}

HRESULT TORVOStringListAdapter::Add(IUnknown* AObject)
{
    return Guarded([&] {
        UnicodeString text;
        HRESULT result;
        // An object without text adds nothing, and its error code is returned.
        if (ExtractStringEx(AObject, text, result))
            FList->AddEx(text);
        return result;
    });
}

HRESULT TORVOStringListAdapter::Clear()
{
    return Guarded([&] {
        FList->Clear();
        return S_OK;
    });
}

HRESULT TORVOStringListAdapter::Delete(Integer AIndex)
{
    return Guarded([&] {
        if (!FList->IsValid(AIndex))
            return E_INVALIDARG;
        FList->Delete(AIndex);
        return S_OK;
    });
}

HRESULT TORVOStringListAdapter::GetObject(Integer AIndex, const TGUID& IID, void** AObject)
{
    if (!AObject)
        return E_POINTER;
    *AObject = nullptr;
    return Guarded([&] {
        if (!FList->IsValid(AIndex))
            return E_INVALIDARG;
        const UnicodeString text = FList->Strings(AIndex);
        TComPtr<IORVOString> item;
        MakeORVOString(text.data(), Integer(text.size()), item);
        // The caller gets its own reference; if the string object does not support the requested
        // interface, it is freed on return.
        return item->QueryInterface(IID, AObject);
    });
}

HRESULT TORVOStringListAdapter::Insert(Integer AIndex, IUnknown* AObject)
{
    return Guarded([&] {
        // The count itself is allowed and appends: a list of 3 items accepts 0 to 3.
        if (AIndex < 0 || AIndex > FList->Count())
            return E_INVALIDARG;
        UnicodeString text;
        HRESULT result;
        if (ExtractStringEx(AObject, text, result))
            FList->Insert(AIndex, text, nullptr, nullptr);
        return result;
    });
}

HRESULT TORVOStringListAdapter::SetObject(Integer AIndex, IUnknown* AObject)
{
    return Guarded([&] {
        if (!FList->IsValid(AIndex))
            return E_INVALIDARG;
        UnicodeString text;
        HRESULT result;
        if (ExtractStringEx(AObject, text, result))
            FList->SetString(AIndex, text);
        return result;
    });
}

TNUXStringList* ObjectListToStringList(IORVOObjectList* AList)
{
    // A view is copied directly, without a string object per item. A nil list fails this cast too
    // and ends up as an empty new list.
    if (auto* view = dynamic_cast<TORVOStringListAdapter*>(AList))
        return view->List()->Clone();
    auto* list = New<TNUXStringList>();
    if (!AList)
        return list;
    // AList may be a plug-in's own implementation that raises; the half-filled list is then freed
    // before the exception goes on.
    try {
        for (Integer i = 0, count = AList->GetCount(); i < count; ++i) {
            void* p = nullptr;
            // Items that are not strings are skipped, so indexes can shift: text, image, text
            // gives two entries.
            if (Succeeded(AList->GetObject(i, IORVOString::IID, &p))) {
                TComPtr<IORVOString> text;
                // Attach takes over the reference GetObject returned without adding another, so it
                // is released exactly once.
                text.Attach(static_cast<IORVOString*>(p));
                list->AddEx(IORVOStringToString(text.Get()));
            }
        }
    } catch (...) {
        Free(list);
        throw;
    }
    return list;
}

// --- Unit ----------------------------------------------------------------------

const TUnit ORVOCoreServicesAdaptersClassesUnit = {
    "ORVO.Core.Services.Adapters.Classes",
    [] { TORVOCoreAdaptersMap::Register(TNUXStringList::StaticClass(), &TORVOStringListAdapter::CreateAdapter); },
    [] { TORVOCoreAdaptersMap::Finalize(); },
};
