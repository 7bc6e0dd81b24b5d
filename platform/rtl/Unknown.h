#pragma once
// Interfaces: HRESULT, IUnknown, interface identifiers, counted references
// (TComPtr) and Supports.
//
// An interface is a struct that derives virtually from IUnknown (directly or
// through its parent interface) and names itself with DECLARE_INTERFACE:
//
//     struct INUXUpdateLock : virtual IUnknown {
//         DECLARE_INTERFACE(INUXUpdateLock, IUnknown, "{7D4A7E68-7D1A-4D48-915D-287DC1D0EE9C}")
//         virtual void BeginUpdate() = 0;
//         virtual void EndUpdate() = 0;
//     };
//
// The virtual base lets one object implement several interfaces with a single
// QueryInterface/_AddRef/_Release. Objects answer QueryInterface from their
// class's interface table (platform/classes/Object.h).
#include <atomic>
#include <concepts>
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/rtl/Guid.h"
#include "platform/rtl/System.h"

using HRESULT = Integer;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = HRESULT(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = HRESULT(0x80004002);
inline constexpr HRESULT E_POINTER = HRESULT(0x80004003);
inline constexpr HRESULT E_ABORT = HRESULT(0x80004004);
inline constexpr HRESULT E_FAIL = HRESULT(0x80004005);
inline constexpr HRESULT E_UNEXPECTED = HRESULT(0x8000FFFF);
inline constexpr HRESULT E_ACCESSDENIED = HRESULT(0x80070005);
inline constexpr HRESULT E_HANDLE = HRESULT(0x80070006);
inline constexpr HRESULT E_OUTOFMEMORY = HRESULT(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057);

constexpr bool Succeeded(HRESULT hr) { return hr >= 0; }
constexpr bool Failed(HRESULT hr) { return hr < 0; }

// Names an interface: its parent interface, its identifier and its name.
#define DECLARE_INTERFACE(Name, Parent, Guid)                        \
    using InterfaceParent = Parent;                                  \
    static constexpr TGUID IID = TGUID::FromText(Guid);              \
    static constexpr const char16_t* InterfaceName() { return u"" #Name; }

struct IUnknown {
    using InterfaceParent = void;
    static constexpr TGUID IID = TGUID::FromText("{00000000-0000-0000-C000-000000000046}");
    static constexpr const char16_t* InterfaceName() { return u"IInterface"; }

    // S_OK and the interface with a reference added, or E_NOINTERFACE and nil.
    virtual HRESULT QueryInterface(const TGUID& iid, void** obj) = 0;
    // The new count; -1 for objects that are not counted.
    virtual Integer _AddRef() = 0;
    virtual Integer _Release() = 0;

protected:
    // Interfaces are released, never deleted.
    ~IUnknown() = default;
};
using IInterface = IUnknown;

template <class I>
concept Interface = std::is_base_of_v<IUnknown, I> && requires { I::IID; };

// A counted interface reference: adds a reference when it takes a pointer or
// is copied, releases it when reset or destroyed.
template <class I>
class TComPtr {
public:
    TComPtr() noexcept = default;
    TComPtr(std::nullptr_t) noexcept {}
    TComPtr(I* p) noexcept : FPtr(p) { AddRef(); }
    TComPtr(const TComPtr& other) noexcept : TComPtr(other.FPtr) {}
    TComPtr(TComPtr&& other) noexcept : FPtr(std::exchange(other.FPtr, nullptr)) {}
    template <class J>
        requires std::is_convertible_v<J*, I*>
    TComPtr(const TComPtr<J>& other) noexcept : TComPtr(static_cast<I*>(other.Get()))
    {
    }
    ~TComPtr() { Release(); }

    TComPtr& operator=(TComPtr other) noexcept
    {
        std::swap(FPtr, other.FPtr);
        return *this;
    }

    I* Get() const noexcept { return FPtr; }
    I* operator->() const noexcept { return FPtr; }
    I& operator*() const noexcept { return *FPtr; }
    explicit operator bool() const noexcept { return FPtr != nullptr; }

    void Reset() noexcept { TComPtr().Swap(*this); }
    // Takes over a reference that was already added (from QueryInterface).
    void Attach(I* p) noexcept
    {
        Release();
        FPtr = p;
    }
    // Hands the reference to the caller, leaving this nil.
    I* Detach() noexcept { return std::exchange(FPtr, nullptr); }
    void Swap(TComPtr& other) noexcept { std::swap(FPtr, other.FPtr); }

    template <class J>
    friend bool operator==(const TComPtr& a, const TComPtr<J>& b) noexcept
    {
        return a.Get() == b.Get();
    }
    friend bool operator==(const TComPtr& a, std::nullptr_t) noexcept { return a.FPtr == nullptr; }
    friend bool operator==(const TComPtr& a, const I* b) noexcept { return a.FPtr == b; }

private:
    void AddRef() noexcept
    {
        if (FPtr)
            FPtr->_AddRef();
    }
    void Release() noexcept
    {
        if (I* p = std::exchange(FPtr, nullptr))
            p->_Release();
    }

    I* FPtr = nullptr;
};

// Asks an interface for another one; nil and false when it is not supported.
bool Supports(IUnknown* intf, const TGUID& iid, void** obj);
// The same for any success code; on failure `out` is left nil whatever the
// query wrote.
bool SupportsEx(IUnknown* intf, const TGUID& iid, void** out);
// E_NOINTERFACE (and nil) for a nil interface, else its QueryInterface.
HRESULT SafeQueryInterface(IUnknown* intf, const TGUID& iid, void** out);

// A plain counted object that implements interfaces without a metaclass
// (enumerators, data objects, streams handed to interface callers). It is
// born with its creator's reference: hand it out with `*out = new T(...)` or
// keep it with MakeCom. Answers IUnknown and each listed interface.
template <Interface... Is>
class TComObject : public Is... {
public:
    HRESULT QueryInterface(const TGUID& iid, void** obj) override
    {
        if (!obj)
            return E_POINTER;
        *obj = nullptr;
        if (iid == IUnknown::IID)
            *obj = static_cast<IUnknown*>(static_cast<FirstInterface*>(this));
        else
            ((iid == Is::IID && (*obj = static_cast<Is*>(this))) || ...);
        if (!*obj)
            return E_NOINTERFACE;
        _AddRef();
        return S_OK;
    }
    Integer _AddRef() override { return ++FRefCount; }
    Integer _Release() override
    {
        Integer count = --FRefCount;
        if (count == 0)
            delete this;
        return count;
    }

protected:
    virtual ~TComObject() = default;

private:
    using FirstInterface = std::tuple_element_t<0, std::tuple<Is...>>;
    std::atomic<Integer> FRefCount{1};
};

template <class T, class... Args>
TComPtr<T> MakeCom(Args&&... args)
{
    TComPtr<T> ptr;
    ptr.Attach(new T(std::forward<Args>(args)...));
    return ptr;
}

class TObject;

template <Interface I, class T>
    requires std::is_base_of_v<IUnknown, T> && (!std::is_base_of_v<TObject, T>)
bool Supports(T* intf, TComPtr<I>& obj)
{
    void* p = nullptr;
    bool ok = Supports(static_cast<IUnknown*>(intf), I::IID, &p);
    obj.Attach(static_cast<I*>(p));
    return ok;
}

template <Interface I, class T>
    requires std::is_base_of_v<IUnknown, T> && (!std::is_base_of_v<TObject, T>)
bool Supports(T* intf)
{
    TComPtr<I> obj;
    return Supports(intf, obj);
}

template <Interface I, class T>
bool Supports(const TComPtr<T>& intf, TComPtr<I>& obj)
{
    return Supports(intf.Get(), obj);
}

template <Interface I, class T>
bool Supports(const TComPtr<T>& intf)
{
    TComPtr<I> obj;
    return Supports(intf.Get(), obj);
}

template <Interface I>
bool SupportsEx(IUnknown* intf, TComPtr<I>& out)
{
    void* p = nullptr;
    const bool ok = SupportsEx(intf, I::IID, &p);
    out.Attach(static_cast<I*>(p));
    return ok;
}
