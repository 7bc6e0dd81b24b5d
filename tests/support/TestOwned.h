#pragma once
// An object a test owns, freed as the program frees it when the test ends.
#include <memory>

#include "platform/classes/Object.h"

struct TFreeObject {
    void operator()(TObject* obj) const { Free(obj); }
};
template <class T>
using TOwned = std::unique_ptr<T, TFreeObject>;
