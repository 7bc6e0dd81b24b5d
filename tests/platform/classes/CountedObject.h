#pragma once
// An object that counts how many of its kind are alive.
#include "platform/classes/Object.h"

class TCounted : public TObject {
public:
    static inline int Alive = 0;
    TCounted() { ++Alive; }
    ~TCounted() override { --Alive; }
};
