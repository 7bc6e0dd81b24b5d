#pragma once
// Native objects of the program handed out through the plug-in interface:
// property-list adapters bound weakly to one object (at most one adapter per
// object), adapters that serve property ids from declared properties, the
// map that finds the adapter of an object by its class or nearest registered
// ancestor, the object-list view of a native string list, and the ways back
// from an interface to the native object.
#include <memory>
#include <unordered_map>

#include "Core/ORVO.Core.Services.Adapters.h"
#include "NUX/Base/NUX.Classes.Maps.h"
#include "NUX/Base/NUX.Classes.StringList.h"
#include "platform/classes/TypeInfo.h"
#include "platform/classes/Units.h"

// Start-up registers the string-list view for TNUXStringList; shutdown frees
// the adapter map.
extern const TUnit ORVOCoreServicesAdaptersClassesUnit;

// The native object behind an interface.
struct IObject : virtual IUnknown {
    DECLARE_INTERFACE(IObject, IUnknown, "{4944656C-7068-6954-6167-4F626A656374}")
    virtual TObject* GetObject() = 0;
};

// Answered by the program's class adapters only.
struct IORVOCoreClassAdapter : virtual IUnknown {
    DECLARE_INTERFACE(IORVOCoreClassAdapter, IUnknown, "{6F72766F-436C-6173-7341-646170746572}")
};

inline constexpr const char16_t* SAdapterNotFound = u"Adapter for %s was not found";
inline constexpr const char16_t* SAdapterNotIdentified = u"Adapter for %s is not identified";
inline constexpr const char16_t* SMappedPropertyNotFound = u"The %s.%s was not found";

// A property list that names the native object behind it (itself).
class TORVOSimpleObjectAdapter : public TORVOPropertyList, public virtual IObject {
    DECLARE_CLASS(TORVOSimpleObjectAdapter, TORVOPropertyList)
public:
    TObject* GetObject() override { return this; }
};

// Bound weakly to one native object, which it may own. Calls from other
// threads than the main thread get E_ACCESSDENIED unless the adapter is
// thread-safe; calls after the object has gone get E_HANDLE.
class TORVOCustomObjectAdapter : public TORVOSimpleObjectAdapter, public virtual IORVOCoreClassAdapter {
    DECLARE_CLASS(TORVOCustomObjectAdapter, TORVOSimpleObjectAdapter)
public:
    // The object (nil allowed) is bound once the adapter is complete.
    explicit TORVOCustomObjectAdapter(TObject* AObject, TStreamOwnership AOwnership = soReference);
    ~TORVOCustomObjectAdapter() override;
    void AfterConstruction() override;

    TObject* GetObject() override { return FObjectRef; }

    // A new adapter of class T over the object: the procedure Register binds
    // to a native class.
    template <class T>
    static TComPtr<IUnknown> CreateAdapter(TObject* AObject, TStreamOwnership AOwnership)
    {
        return TComPtr<IUnknown>(static_cast<IORVOPropertyList*>(New<T>(AObject, AOwnership)));
    }

protected:
    bool CheckCall(HRESULT& AResult) override;
    // Links the object weakly and attaches the adapter to it as its data.
    virtual void BindObject(TObject* AObject);
    virtual HRESULT CheckAccess();

    bool FIsThreadSafe = false;
    TStreamOwnership FObjectOwnership;
    TObject* FObjectRef = nullptr;

private:
    TObject* FObjectToBind;
};

// Converts the values of a mapped property; the base copies them.
class TORVOMappedObjectPropertyConverter {
public:
    virtual ~TORVOMappedObjectPropertyConverter() = default;
    // The interface's value as the property's.
    virtual Variant Decode(const Variant& AValue) const { return AValue; }
    // The property's value as the interface's.
    virtual Variant Encode(const Variant& AValue) const { return AValue; }
    // The one instance of the base.
    static const TORVOMappedObjectPropertyConverter* Default();
};

// Serves property ids from declared properties of native objects.
class TORVOMappedObjectAdapter : public TORVOCustomObjectAdapter {
    DECLARE_CLASS(TORVOMappedObjectAdapter, TORVOCustomObjectAdapter)
public:
    using TORVOCustomObjectAdapter::TORVOCustomObjectAdapter;

    struct TLocalPropInfo {
        const TORVOMappedObjectPropertyConverter* Converter;
        TObject* Instance;
        const TPropInfo* PropInfo;
    };

    // Maps the id to the public or published property of that name; a name
    // the instance lacks stays unmapped, with a debugger message, or raises
    // EPropertyError with it while mapping is strict.
    void MapProperty(Integer AID, const UnicodeString& APropertyName, TObject* AInstance);
    void MapProperty(Integer AID, const UnicodeString& APropertyName,
                     const TORVOMappedObjectPropertyConverter* AConverter, TObject* AInstance);

    // Strict in debug builds, so that a misspelt name fails where it is
    // mapped instead of leaving an id that answers E_INVALIDARG.
    static bool StrictMapping();
    static void SetStrictMapping(bool AValue);

protected:
    TComPtr<IUnknown> DoGetValueAsObject(Integer AID) override;
    void DoGetValueAsVariant(Integer AID, Variant& AValue, HRESULT& AResult) override;
    void DoSetValueAsObject(Integer AID, IUnknown* AValue, HRESULT& AResult) override;
    void DoSetValueAsVariant(Integer AID, const Variant& AValue, HRESULT& AResult) override;

private:
    const TLocalPropInfo* Find(Integer AID) const;

    std::unique_ptr<std::unordered_map<Integer, TLocalPropInfo>> FMap;
};

using TORVOCoreAdapterCreateProc = TComPtr<IUnknown> (*)(TObject* AObject, TStreamOwnership AOwnership);

// The adapter procedures by native class. Filled during module start-up and
// only read afterwards.
class TORVOCoreAdaptersMap {
public:
    TORVOCoreAdaptersMap() = delete;
    // Raises EListError "Duplicates not allowed" for a class registered twice.
    static void Register(TClass AClass, TORVOCoreAdapterCreateProc AProc);
    template <class TAdapter>
    static void Register(TClass AClass)
    {
        Register(AClass, &TAdapter::template CreateAdapter<TAdapter>);
    }
    // Nil for nil; the adapter attached to the object, else a new one from
    // the procedure of its class or nearest registered ancestor. Raises
    // "Adapter for %s was not found" / "... is not identified".
    static TComPtr<IUnknown> GetAdapter(TObject* AObject, TStreamOwnership AOwnership);
    // With reference ownership; E_NOINTERFACE when there is none.
    static HRESULT GetAdapter(TObject* AObject, const TGUID& IID, void** AAdapter);
    // Frees the dictionary (module shutdown).
    static void Finalize();
};

// The native object behind an interface: nil is S_OK when allowed, else
// E_INVALIDARG; no IObject or a wrong class E_INVALIDARG; a gone object
// E_HANDLE. True when the result is no failure.
bool ExtractObject(IUnknown* AInterface, TClass AClass, TObject*& AObject, bool ANilAllowed, HRESULT& AResult);
// Nil allowed; raises EInvalidCast with the class name otherwise.
TObject* ExtractObjectOrRaise(IUnknown* AInterface, TClass AClass);
// Nil gives nil and S_OK; true for S_OK.
bool QueryInterfaceOrNil(IUnknown* AInterface, const TGUID& IID, void** AObject, HRESULT& AResult);

// An object-list view of a native string list, each item a new string
// object. Takes no lock.
class TORVOStringListAdapter : public TInterfacedObjectEx,
                               public virtual IORVOObjectList,
                               public virtual IORVOCoreClassAdapter {
    DECLARE_CLASS(TORVOStringListAdapter, TInterfacedObjectEx)
public:
    // Takes the list over.
    explicit TORVOStringListAdapter(TNUXStringList* AList) : TORVOStringListAdapter(AList, soOwned) {}
    TORVOStringListAdapter(TNUXStringList* AList, TStreamOwnership AOwnership);
    ~TORVOStringListAdapter() override;
    // Over an owned copy of the source.
    static TORVOStringListAdapter* CreateCopy(TNUXStringList* ASource);
    // The map's procedure for TNUXStringList.
    static TComPtr<IUnknown> CreateAdapter(TObject* AObject, TStreamOwnership AOwnership);

    HRESULT Add(IUnknown* AObject) override;
    HRESULT Clear() override;
    HRESULT Delete(Integer AIndex) override;
    HRESULT Insert(Integer AIndex, IUnknown* AObject) override;
    Integer GetCount() override { return FList->Count(); }
    HRESULT GetObject(Integer AIndex, const TGUID& IID, void** AObject) override;
    HRESULT SetObject(Integer AIndex, IUnknown* AObject) override;

    TNUXStringList* List() const { return FList; }

private:
    TNUXStringList* FList;
    bool FOwned;
};

// A new list (the caller's): a copy of a string-list view's list, else the
// text of every item that is a string, in order.
TNUXStringList* ObjectListToStringList(IORVOObjectList* AList);
