#pragma once
// TObject, its metaclass and object creation.
//
// Every class of the system's code derives from TObject and describes itself
// with DECLARE_CLASS in its header and IMPLEMENT_CLASS in its .cpp. The
// metaclass (TClass) gives the class name, the parent, creation by class name
// (the virtual constructor), and, for classes that declare them in
// IMPLEMENT_CLASS, properties, published methods and implemented interfaces:
//
//     IMPLEMENT_CLASS(TFont, [](TClassBuilder<TFont>& c) {
//         c.Property(u"Size", &TFont::GetSize, &TFont::SetSize).Default(8);
//         c.Method(u"Scale", &TFont::Scale); c.Implements<IFontListener>();
//     })
//
// (see platform/classes/TypeInfo.h and docs/registry.md).
//
// Objects are made with New<T>(args...), which runs AfterConstruction after the
// constructor, and freed with Free(obj) (nil-safe), which runs
// BeforeDestruction before the destructor.
#include <atomic>
#include <mutex>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Unknown.h"

class TObject;
class TPersistent;
class TComponent;
class TCollection;

namespace detail {
struct TClassTable;
}

struct TMetaClass {
    TMetaClass(const char16_t* name, TClass parent, TObject* (*construct)(TObject* owner),
               detail::TDescribeProc describe = nullptr);
    TMetaClass(const TMetaClass&) = delete;
    TMetaClass& operator=(const TMetaClass&) = delete;

    const char16_t* Name;
    TClass Parent;
    // Creates an instance by class name; nullptr for abstract classes. The
    // argument is the owner of components and persistents and the collection
    // of collection items, and is ignored by other classes.
    TObject* (*Construct)(TObject* owner);

    UnicodeString ClassName() const { return Name; }
    bool InheritsFrom(TClass ancestor) const;
    // The tkClass type information of the class.
    const TTypeInfo* ClassInfo() const { return &FClassInfo; }

    // All properties, public and published, in declaration order with the
    // ancestors' first; a property declared again keeps its place.
    std::span<const TPropInfo* const> Properties() const;
    std::span<const TPropInfo* const> PublishedProperties() const;
    // Any property by its exact name.
    const TPropInfo* FindProperty(std::u16string_view name) const;
    // A published property by name, ignoring ASCII case.
    const TPropInfo* FindPublishedProperty(std::u16string_view name) const;

    // Published methods, in declaration order with the ancestors' first; a
    // method declared again by name takes the place of the ancestor's.
    std::span<const TMethodInfo* const> Methods() const;
    // A published method by name, ignoring ASCII case.
    const TMethodInfo* FindMethod(std::u16string_view name) const;

    // The interfaces the class itself declares; FindInterface also searches
    // the ancestors, nearest first.
    std::span<const TInterfaceEntry> Interfaces() const;
    const TInterfaceEntry* FindInterface(const TGUID& iid) const;

private:
    const detail::TClassTable& Table() const;

    detail::TDescribeProc FDescribe;
    TTypeInfo FClassInfo;
    mutable std::once_flag FTableBuilt;
    mutable const detail::TClassTable* FTable = nullptr;
};

#define DECLARE_CLASS(Name, Base)                              \
public:                                                        \
    using inherited = Base;                                    \
    static TClass StaticClass();                               \
    TClass ClassType() const override { return StaticClass(); } \
                                                               \
private:

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;

    static TClass StaticClass();
    virtual TClass ClassType() const { return StaticClass(); }
    UnicodeString ClassName() const { return ClassType()->Name; }
    bool InheritsFrom(TClass ancestor) const { return ClassType()->InheritsFrom(ancestor); }
    const TTypeInfo* ClassInfo() const { return ClassType()->ClassInfo(); }
    virtual UnicodeString ToString() const { return ClassName(); }

    // Called by New after the constructor and by Free before the destructor,
    // so that virtual calls have a place at both ends of the lifetime.
    virtual void AfterConstruction() {}
    virtual void BeforeDestruction() {}

    // A published method bound to this object, as an event of the method's
    // signature (unassigned when the class has none of that name), and the
    // name of the published method an event calls on this object ("" when
    // none).
    TMethod MethodAddress(std::u16string_view name);
    UnicodeString MethodName(const TMethod& method) const;

    // The object as the interface from its class's interface table (nearest
    // class first), with a reference added; nil and false when not there.
    bool GetInterface(const TGUID& iid, void** obj);
};

// Creates a T, then runs AfterConstruction; a failure there frees the object.
template <class T, class... Args>
T* New(Args&&... args)
{
    T* obj = new T(std::forward<Args>(args)...);
    try {
        obj->AfterConstruction();
    } catch (...) {
        delete obj;
        throw;
    }
    return obj;
}

// Runs BeforeDestruction, then destroys the object; nothing for nil.
void Free(TObject* obj);

template <class T>
void FreeAndNil(T*& obj)
{
    T* old = obj;
    obj = nullptr;
    Free(old);
}

namespace detail {
[[noreturn]] void RaiseWrongOwner();

template <class Owner, class T>
TObject* ConstructWithOwner(TObject* owner)
{
    auto* typed = dynamic_cast<Owner*>(owner);
    if (owner && !typed)
        RaiseWrongOwner();
    return New<T>(typed);
}

// A constructor taking TPersistent* accepts any persistent owner; the tests
// run from the widest owner type to the narrowest.
template <class T>
TObject* ConstructInstance(TObject* owner)
{
    if constexpr (std::is_constructible_v<T, TPersistent*>)
        return ConstructWithOwner<TPersistent, T>(owner);
    else if constexpr (std::is_constructible_v<T, TComponent*>)
        return ConstructWithOwner<TComponent, T>(owner);
    else if constexpr (std::is_constructible_v<T, TCollection*>)
        return ConstructWithOwner<TCollection, T>(owner);
    else
        return New<T>();
}

template <class T>
constexpr TObject* (*ConstructorOf())(TObject*)
{
    if constexpr (std::is_abstract_v<T> ||
                  !(std::is_constructible_v<T, TPersistent*> || std::is_constructible_v<T, TComponent*> ||
                    std::is_constructible_v<T, TCollection*> || std::is_default_constructible_v<T>))
        return nullptr;
    else
        return &ConstructInstance<T>;
}
} // namespace detail

// Every class's StaticClass is also listed in one linker section, so that the
// classes a program holds can be enumerated without start-up code. Entries are
// numbered by __COUNTER__, which stays unique where units are compiled as one.
#define ORVO_CLASS_SECTION "orvo_classes"
#define ORVO_CLASS_ENTRY_NAME(n) orvoClassEntry##n
#define ORVO_CLASS_ENTRY(n) ORVO_CLASS_ENTRY_NAME(n)
#define ORVO_LIST_CLASS(Name)                                                                   \
    [[gnu::used, gnu::retain, gnu::section(ORVO_CLASS_SECTION)]] static TClass (*const ORVO_CLASS_ENTRY( \
        __COUNTER__))() = &Name::StaticClass;

// Defines Name::StaticClass for a class declared with DECLARE_CLASS, with an
// optional description of its properties, methods and interfaces.
#define IMPLEMENT_CLASS(Name, ...)                                                                          \
    TClass Name::StaticClass()                                                                              \
    {                                                                                                       \
        static const TMetaClass meta(u"" #Name, Name::inherited::StaticClass(), detail::ConstructorOf<Name>(), \
                                     detail::DescriberOf<Name>(__VA_ARGS__));                               \
        return &meta;                                                                                       \
    }                                                                                                       \
    ORVO_LIST_CLASS(Name)

// Every class of the program declared with IMPLEMENT_CLASS (and TObject), in
// no particular order. Static libraries add only the objects that a program
// links in.
std::vector<TClass> DeclaredClasses();

// Classes known by name, for creation from stored documents and streams.
void RegisterClass(TClass cls);
void UnRegisterClass(TClass cls);
TClass GetClass(const UnicodeString& name);  // nullptr when unknown
TClass FindClass(const UnicodeString& name); // raises EClassNotFound "Class %s not found"

// Creates an instance of a class known only at run time; raises
// EInvalidOperation for an abstract class.
TObject* CreateObject(TClass cls, TObject* owner = nullptr);

// A reference-counted object: freed when its last interface reference goes.
// The count starts at 1 until AfterConstruction, so an object that hands
// itself out from its constructor survives it; freeing it while references
// remain raises EInvalidPointer "Invalid Pointer".
class TInterfacedObject : public TObject, public virtual IUnknown {
    DECLARE_CLASS(TInterfacedObject, TObject)
public:
    HRESULT QueryInterface(const TGUID& iid, void** obj) override;
    Integer _AddRef() override;
    Integer _Release() override;
    Integer RefCount() const { return FRefCount.load(); }

    void AfterConstruction() override;
    void BeforeDestruction() override;

private:
    std::atomic<Integer> FRefCount{1};
};

// Whether an object supports an interface: through its QueryInterface when it
// implements IUnknown, else through its interface table. As with the class
// library, asking a counted object that no reference holds frees it.
bool Supports(TObject* obj, const TGUID& iid, void** intf);
// Whether a class's interface table (or an ancestor's) holds the interface.
bool Supports(TClass cls, const TGUID& iid);
// Supports for an object (nil: false) that leaves `out` nil on failure.
bool SupportsObjectEx(TObject* obj, const TGUID& iid, void** out);
template <Interface I>
bool SupportsObjectEx(TObject* obj, TComPtr<I>& out)
{
    void* p = nullptr;
    const bool ok = SupportsObjectEx(obj, I::IID, &p);
    out.Attach(static_cast<I*>(p));
    return ok;
}

template <class T>
    requires std::is_base_of_v<TObject, T>
bool Supports(T* obj, const TGUID& iid, void** intf)
{
    return Supports(static_cast<TObject*>(obj), iid, intf);
}

template <Interface I, class T>
    requires std::is_base_of_v<TObject, T>
bool Supports(T* obj, TComPtr<I>& intf)
{
    void* p = nullptr;
    bool ok = Supports(static_cast<TObject*>(obj), I::IID, &p);
    intf.Attach(static_cast<I*>(p));
    return ok;
}

template <Interface I, class T>
    requires std::is_base_of_v<TObject, T>
bool Supports(T* obj)
{
    TComPtr<I> intf;
    return Supports(obj, intf);
}
