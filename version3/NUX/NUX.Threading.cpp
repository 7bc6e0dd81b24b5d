#include "version3/NUX/NUX.Threading.h"

#include "platform/os/Sync.h"

namespace v3 {

IMPLEMENT_CLASS(TNUXCriticalSection)
IMPLEMENT_CLASS(TNUXEvent)

void TNUXCriticalSection::Enter()
{
    const std::thread::id self = std::this_thread::get_id();
    if (FOwner.load(std::memory_order_acquire) == self) {
        ++FRecursion;
        return;
    }
    for (;;) {
        Byte expected = 0;
        if (FLock.compare_exchange_strong(expected, 1, std::memory_order_acquire))
            break;
        Sleep(0);
        expected = 0;
        if (FLock.compare_exchange_strong(expected, 1, std::memory_order_acquire))
            break;
        Sleep(1);
    }
    FOwner.store(self, std::memory_order_release);
    FRecursion = 1;
}

void TNUXCriticalSection::Leave()
{
    if (FOwner.load(std::memory_order_acquire) != std::this_thread::get_id())
        return;
    if (--FRecursion == 0) {
        FOwner.store(std::thread::id(), std::memory_order_release);
        FLock.store(0, std::memory_order_release);
    }
}

TNUXEvent::TNUXEvent(bool AManualReset, bool AInitialState) : FHandle(CreateEvent(AManualReset, AInitialState)) {}

TNUXEvent::~TNUXEvent() { CloseHandle(FHandle); }

bool TNUXEvent::WaitFor(DWORD ATimeout) { return WaitForSingleObject(FHandle, ATimeout) == WAIT_OBJECT_0; }

void TNUXEvent::SetEvent() { ::SetEvent(FHandle); }

void TNUXEvent::ResetEvent() { ::ResetEvent(FHandle); }

} // namespace v3
