#pragma once
// Kernel objects that input on a descriptor sets (change notifications).
#include <memory>

#include "platform/os/Sync.h"

// A source that sets kernel objects from what a descriptor delivers (change
// notifications): waits on an object it feeds also poll Fd and call Drain
// when it is readable; Drain reads without blocking and sets the objects the
// input concerns.
class IKernelFeed {
public:
    virtual int Fd() const = 0;
    virtual void Drain() = 0;

protected:
    ~IKernelFeed() = default;
};

// A manual-reset event, not signalled, that `feed` sets.
HANDLE CreateFedEvent(std::shared_ptr<IKernelFeed> feed);
