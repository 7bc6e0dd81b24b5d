#pragma once
// Unit start-up and shutdown. Each module that needs work at start-up exposes
// one TUnit; a program lists its units in order and starts them with
// StartUnits. StopUnits runs the shutdown routines in reverse order. Nothing
// runs from static initialisers.
#include <initializer_list>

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
