#pragma once
// Events: method pointers (an object and one of its member functions) that
// compare equal when both the object and the member function are the same.
//
//     FOnChange = TNotifyEvent(this, &TMyForm::FontChanged);
//     if (FOnChange)
//         FOnChange(this);
//
// TMethod is the untyped form in which property storage hands events around.
// Closures that are not methods of an object are std::function.
#include <cstring>
#include <cstddef>
#include <type_traits>
#include <utility>

class TObject;

struct TMethod {
    // The member function, as the bytes of its pointer.
    alignas(void*) unsigned char Code[16] = {};
    // The object it is called on.
    void* Data = nullptr;
    // Calls Code on Data; its signature is that of the event type.
    void (*Invoker)() = nullptr;

    bool Assigned() const noexcept { return Invoker != nullptr; }
    friend bool operator==(const TMethod& a, const TMethod& b) noexcept
    {
        return a.Data == b.Data && a.Invoker == b.Invoker && std::memcmp(a.Code, b.Code, sizeof a.Code) == 0;
    }
};

template <class Signature>
class TEvent;

template <class R, class... Args>
class TEvent<R(Args...)> {
public:
    TEvent() noexcept = default;
    TEvent(std::nullptr_t) noexcept {}
    template <class C, class M>
        requires std::is_member_function_pointer_v<M> && std::is_invocable_r_v<R, M, C*, Args...>
    TEvent(C* obj, M method) noexcept
    {
        static_assert(sizeof(M) <= sizeof FMethod.Code, "member function pointers are two words");
        if (!obj || !method)
            return;
        std::memcpy(FMethod.Code, &method, sizeof method);
        FMethod.Data = obj;
        FMethod.Invoker = reinterpret_cast<void (*)()>(&Invoke<C, M>);
    }
    // Takes back a method read from property storage of this event type.
    explicit TEvent(const TMethod& method) noexcept : FMethod(method) {}

    explicit operator bool() const noexcept { return FMethod.Assigned(); }
    bool Assigned() const noexcept { return FMethod.Assigned(); }
    const TMethod& Method() const noexcept { return FMethod; }
    void* Data() const noexcept { return FMethod.Data; }

    // Does nothing (and returns R()) when the event is not assigned.
    R operator()(Args... args) const
    {
        if (!FMethod.Invoker) {
            if constexpr (!std::is_void_v<R>)
                return R();
            else
                return;
        }
        auto invoke = reinterpret_cast<R (*)(const TMethod&, Args...)>(FMethod.Invoker);
        return invoke(FMethod, std::forward<Args>(args)...);
    }

    friend bool operator==(const TEvent& a, const TEvent& b) noexcept { return a.FMethod == b.FMethod; }
    friend bool operator==(const TEvent& a, std::nullptr_t) noexcept { return !a.FMethod.Assigned(); }

private:
    template <class C, class M>
    static R Invoke(const TMethod& m, Args... args)
    {
        M method;
        std::memcpy(&method, m.Code, sizeof method);
        return (static_cast<C*>(m.Data)->*method)(std::forward<Args>(args)...);
    }

    TMethod FMethod;
};

using TNotifyEvent = TEvent<void(TObject* Sender)>;
