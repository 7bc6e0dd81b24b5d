#pragma once
// Unit start-up and shutdown. Each module that needs work at start-up exposes
// one TUnit; a program lists its units in order and starts them with
// StartUnits. StopUnits runs the shutdown routines in reverse order. Nothing
// runs from static initialisers.
#include <atomic>
#include <initializer_list>
#include <mutex>

#include "platform/classes/Object.h"

struct TUnit {
    const char* Name;
    void (*Initialize)(); // may be nullptr
    void (*Finalize)();   // may be nullptr
};

// Starts each unit not yet started, in the order given. When a start-up routine
// throws, the units already started are stopped again and the error passes on.
void StartUnits(std::initializer_list<const TUnit*> units);
// Stops every started unit, the last started first.
void StopUnits();
bool IsUnitStarted(const TUnit* unit);

// A unit's global object, made on first use (from any thread) and freed by
// the unit's shutdown. It stays reachable while it is being freed, so that
// work it waits for then reaches it rather than a new one.
template <class T>
class TUnitGlobal {
public:
    T* Get()
    {
        if (T* object = FObject.load())
            return object;
        std::lock_guard guard(FCreation);
        if (!FObject.load())
            FObject.store(New<T>());
        return FObject.load();
    }
    void Free()
    {
        ::Free(FObject.load());
        FObject.store(nullptr);
    }

private:
    std::atomic<T*> FObject{nullptr};
    std::mutex FCreation;
};
