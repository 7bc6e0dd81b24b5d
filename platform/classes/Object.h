#pragma once
// TObject, its metaclass and object creation.
//
// Every class of the system's code derives from TObject and describes itself
// with DECLARE_CLASS in its header and IMPLEMENT_CLASS in its .cpp. The
// metaclass (TClass) gives the class name, the parent, creation by class name
// (the virtual constructor) and, for classes that declare them, published
// properties and implemented interfaces.
//
// Objects are made with New<T>(args...), which runs AfterConstruction after the
// constructor, and freed with Free(obj) (nil-safe), which runs
// BeforeDestruction before the destructor.
#include <type_traits>
#include <utility>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/System.h"

class TObject;
class TComponent;
class TCollection;
struct TMetaClass;
using TClass = const TMetaClass*;

struct TMetaClass {
    const char16_t* Name;
    TClass Parent;
    // Creates an instance by class name; nullptr for abstract classes. The
    // argument is the owner of components and the collection of collection
    // items, and is ignored by other classes.
    TObject* (*Construct)(TObject* owner);

    UnicodeString ClassName() const { return Name; }
    bool InheritsFrom(TClass ancestor) const;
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

    // Called by New after the constructor and by Free before the destructor,
    // so that virtual calls have a place at both ends of the lifetime.
    virtual void AfterConstruction() {}
    virtual void BeforeDestruction() {}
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

template <class T>
TObject* ConstructInstance(TObject* owner)
{
    if constexpr (std::is_constructible_v<T, TComponent*>) {
        auto* component = dynamic_cast<TComponent*>(owner);
        if (owner && !component)
            RaiseWrongOwner();
        return New<T>(component);
    } else if constexpr (std::is_constructible_v<T, TCollection*>) {
        auto* collection = dynamic_cast<TCollection*>(owner);
        if (owner && !collection)
            RaiseWrongOwner();
        return New<T>(collection);
    } else {
        return New<T>();
    }
}

template <class T>
constexpr TObject* (*ConstructorOf())(TObject*)
{
    if constexpr (std::is_abstract_v<T> ||
                  !(std::is_constructible_v<T, TComponent*> || std::is_constructible_v<T, TCollection*> ||
                    std::is_default_constructible_v<T>))
        return nullptr;
    else
        return &ConstructInstance<T>;
}
} // namespace detail

// Defines Name::StaticClass for a class declared with DECLARE_CLASS.
#define IMPLEMENT_CLASS(Name)                                                                   \
    TClass Name::StaticClass()                                                                  \
    {                                                                                           \
        static const TMetaClass meta{u"" #Name, Name::inherited::StaticClass(),                  \
                                     detail::ConstructorOf<Name>()};                            \
        return &meta;                                                                           \
    }

// Classes known by name, for creation from stored documents and streams.
void RegisterClass(TClass cls);
void UnRegisterClass(TClass cls);
TClass GetClass(const UnicodeString& name);  // nullptr when unknown
TClass FindClass(const UnicodeString& name); // raises EClassNotFound "Class %s not found"

// Creates an instance of a class known only at run time; raises
// EInvalidOperation for an abstract class.
TObject* CreateObject(TClass cls, TObject* owner = nullptr);
