#pragma once
// Event handlers for tests: a counter of notify events and an adapter that
// gives any callable the form of an event.
#include <functional>
#include <utility>

#include "platform/rtl/Event.h"

// Counts the calls of a notify event and keeps the last sender.
struct TEventCounter {
    int Count = 0;
    TObject* Sender = nullptr;

    void Hit(TObject* sender)
    {
        ++Count;
        Sender = sender;
    }
    TNotifyEvent Event() { return TNotifyEvent(this, &TEventCounter::Hit); }
};

// Calls a lambda as an event of type E while the adapter lives:
//     TEventFunction<TNotifyEvent> close([&](TObject*) { form->Close(); });
//     button->SetOnClick(close.Event());
template <class E>
class TEventFunction;

template <class R, class... Args>
class TEventFunction<TEvent<R(Args...)>> {
public:
    explicit TEventFunction(std::function<R(Args...)> fn) : FFn(std::move(fn)) {}
    TEventFunction(const TEventFunction&) = delete;
    TEventFunction& operator=(const TEventFunction&) = delete;

    TEvent<R(Args...)> Event() { return TEvent<R(Args...)>(this, &TEventFunction::Call); }

private:
    R Call(Args... args) { return FFn(std::forward<Args>(args)...); }
    std::function<R(Args...)> FFn;
};
