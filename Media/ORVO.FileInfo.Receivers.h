#pragma once
// The base of the receivers that searches about one track (album art,
// lyrics) answer: a weak link to the object that asked, cut when it no
// longer wants the answer, so that a late result is dropped.
#include <atomic>

#include "Core/ORVO.Core.Services.Adapters.h"

template <class TOwner>
class TORVOFileInfoCustomReceiver : public TInterfacedObjectEx {
public:
    explicit TORVOFileInfoCustomReceiver(TOwner* AOwner) : FOwner(AOwner) {}

    // Nil once released.
    TOwner* Owner() const { return FOwner.load(); }
    void Release() { FOwner.store(nullptr); }

private:
    std::atomic<TOwner*> FOwner;
};
