#pragma once
// ORVO3SE's re-entrant spin lock and its event over the platform's kernel
// objects.
#include <atomic>
#include <thread>

#include "platform/classes/Object.h"
#include "platform/os/Sync.h"
#include "platform/rtl/WinTypes.h"

namespace v3 {

// Re-entrant for its owner; Leave from another thread is ignored.
class TNUXCriticalSection : public TObject {
    DECLARE_CLASS(TNUXCriticalSection, TObject)
public:
    void Enter();
    void Leave();

private:
    std::atomic<Byte> FLock{0};
    std::atomic<std::thread::id> FOwner{};
    Cardinal FRecursion = 0;
};

class TNUXEvent : public TObject {
    DECLARE_CLASS(TNUXEvent, TObject)
public:
    TNUXEvent(bool AManualReset, bool AInitialState);
    ~TNUXEvent() override;

    // True when signalled within ATimeout milliseconds (INFINITE: no limit).
    bool WaitFor(DWORD ATimeout);
    void SetEvent();
    void ResetEvent();
    HANDLE Handle() const { return FHandle; }

private:
    HANDLE FHandle;
};

} // namespace v3
