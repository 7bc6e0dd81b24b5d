#pragma once
// Weak references and free notifications between objects: a process-wide
// registry ties data and reference variables to an object and cleans them up
// when the object goes. Reference variables bound to it become nil, receivers
// bound with BindFreeNotify hear Removing, last bound first.
//
// An object enters the registry only when it implements
// INUXObjectLinksSupport (and so calls Release with itself before it is
// destroyed, as TNUXComponent and TNUXCollectionItem do) or is a component,
// whose free notification releases it. The registry is shared by all threads;
// Release tells the receivers outside its lock, so they may bind and unbind.
#include <cstddef>
#include <type_traits>

#include "platform/classes/Object.h"
#include "platform/classes/Units.h"
#include "platform/rtl/Unknown.h"

// Start-up creates the registry's lock, dictionary and free notifier;
// shutdown frees them in reverse order (releasing what is still bound).
extern const TUnit NUXObjectLinksUnit;

inline constexpr const char16_t* SObjectLinksSupportRequired =
    u"Object must implement the INUXObjectLinksSupport interface";

// The promise to call TNUXObjectLinks::Release(this) before destruction.
struct INUXObjectLinksSupport : virtual IUnknown {
    DECLARE_INTERFACE(INUXObjectLinksSupport, IUnknown, "{D42C92DE-D79D-42F0-9D1D-0301F0DD0F16}")
};

struct INUXObjectRemoveNotify : virtual IUnknown {
    DECLARE_INTERFACE(INUXObjectRemoveNotify, IUnknown, "{05A1E546-86A9-4CDB-9D3F-9608A7B58034}")
    virtual void Removing(TObject* object) = 0;
};

class TNUXObjectLinks {
public:
    TNUXObjectLinks() = delete;

    // Stores `object` in `weakReference`, which becomes nil when the object
    // is released; optionally attaches data. Pass nullptr as the reference to
    // attach data only. Binding an object that neither implements
    // INUXObjectLinksSupport nor is a component raises Exception
    // "Object must implement the INUXObjectLinksSupport interface".
    template <class T, class R>
        requires std::is_convertible_v<T*, R*>
    static void Bind(T* object, R*& weakReference)
    {
        DoBind(object, {&weakReference, &ClearReference<R>}, nullptr, nullptr);
        weakReference = object;
    }
    template <class T, class R>
        requires std::is_convertible_v<T*, R*>
    static void Bind(T* object, R*& weakReference, IUnknown* data)
    {
        DoBind(object, {&weakReference, &ClearReference<R>}, data, nullptr);
        weakReference = object;
    }
    template <class T, class R>
        requires std::is_convertible_v<T*, R*>
    static void Bind(T* object, R*& weakReference, TObject* data)
    {
        DoBind(object, {&weakReference, &ClearReference<R>}, nullptr, data);
        weakReference = object;
    }
    static void Bind(TObject* object, std::nullptr_t, IUnknown* data) { DoBind(object, {}, data, nullptr); }
    static void Bind(TObject* object, std::nullptr_t, TObject* data) { DoBind(object, {}, nullptr, data); }
    // The receiver hears Removing(object) when the object is released.
    static void BindFreeNotify(TObject* object, INUXObjectRemoveNotify* notify)
    {
        DoBind(object, {}, notify, nullptr);
    }

    // The first attached interface, then object, that supports `iid`; false
    // when none does or the object is not registered.
    static bool GetData(TObject* object, const TGUID& iid, void** obj);
    template <Interface I>
    static bool GetData(TObject* object, TComPtr<I>& obj)
    {
        void* p = nullptr;
        bool ok = GetData(object, I::IID, &p);
        obj.Attach(static_cast<I*>(p));
        return ok;
    }

    // Drops the object's record: bound variables become nil and receivers
    // hear Removing. Nothing for an object that is not registered.
    static void Release(TObject* object);

    // Detaches attached data (an interface or an object) from every record.
    static void UnbindData(IUnknown* data);
    static void UnbindData(TObject* data);
    static void UnbindFreeNotify(INUXObjectRemoveNotify* notify) { UnbindData(static_cast<IUnknown*>(notify)); }
    // Unregisters a variable that is not nil from its object, and sets it to nil.
    template <class R>
    static void Unbind(R*& weakReference)
    {
        if (!weakReference)
            return;
        UnbindReference(ObjectOf(weakReference), &weakReference);
        weakReference = nullptr;
    }

    // A registered reference variable and how to set it to nil.
    struct TWeakReference {
        void* Address = nullptr;
        void (*Clear)(void* address) = nullptr;
        friend bool operator==(const TWeakReference& a, const TWeakReference& b) { return a.Address == b.Address; }
    };

private:
    template <class R>
    static void ClearReference(void* address)
    {
        *static_cast<R**>(address) = nullptr;
    }
    template <class R>
    static TObject* ObjectOf(R* p)
    {
        if constexpr (std::is_base_of_v<TObject, R>)
            return p;
        else
            return dynamic_cast<TObject*>(p);
    }
    static void DoBind(TObject* object, TWeakReference reference, IUnknown* intfData, TObject* objData);
    static void UnbindReference(TObject* object, void* address);
};
