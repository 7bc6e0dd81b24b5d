#pragma once
// Threading of the base library: the re-entrant spin lock that guards shared
// data everywhere, and the main-thread tests.
#include <atomic>
#include <string_view>

#include "platform/classes/Object.h"
#include "platform/os/Sync.h"    // InterlockedCompareExchange8, Sleep
#include "platform/classes/Threads.h" // GetCurrentThreadId, MainThreadID

inline constexpr const char16_t* SSectionNotOwned = u"Section is not owned";
inline constexpr const char16_t* SRecursionCountBelowZero = u"RecursionCount < 0";
inline constexpr const char16_t* SMustBeCalledFromMainThread = u"Must be called from main thread only";

// True on the process's first thread, which owns every window.
inline bool IsMainThread() { return GetCurrentThreadId() == MainThreadID(); }
// Raises Exception "Must be called from main thread only" on any other thread.
void CheckIsMainThread();

// A re-entrant spin lock without a kernel object, for short sections. The
// owner may enter again and must leave as often; waiters yield, then sleep
// 1 ms per failed round. Not fair.
class TNUXCriticalSection : public TObject {
    DECLARE_CLASS(TNUXCriticalSection, TObject)
public:
    // Owner and name only label the lock for its creator; neither is kept.
    explicit TNUXCriticalSection(TObject* owner = nullptr, std::u16string_view name = {}) {}

    void Enter()
    {
        DWORD id = GetCurrentThreadId();
        if (id != FOwningThreadID.load(std::memory_order_relaxed)) {
            while (!TryLock()) {
                Sleep(0);
                if (TryLock())
                    break;
                Sleep(1);
            }
            FOwningThreadID.store(id, std::memory_order_relaxed);
        }
        ++FRecursionCount;
    }

    // As Enter, but gives up after `maxTryCount` further tries, 1 ms apart;
    // 0 tries once and never sleeps.
    bool TryEnter(Integer maxTryCount)
    {
        DWORD id = GetCurrentThreadId();
        if (id != FOwningThreadID.load(std::memory_order_relaxed)) {
            while (!TryLock()) {
                if (maxTryCount <= 0)
                    return false;
                --maxTryCount;
                Sleep(1);
            }
            FOwningThreadID.store(id, std::memory_order_relaxed);
        }
        ++FRecursionCount;
        return true;
    }

    // Raises EInvalidOperation "Section is not owned" on a thread that does not
    // hold the lock.
    void Leave()
    {
        if (GetCurrentThreadId() != FOwningThreadID.load(std::memory_order_relaxed))
            RaiseNotOwned();
        if (--FRecursionCount < 0)
            RaiseRecursionCount();
        if (FRecursionCount == 0) {
            // The id is cleared before the flag frees the lock for the next owner.
            FOwningThreadID.store(0, std::memory_order_relaxed);
            FLocked.store(0, std::memory_order_release);
        }
    }

private:
    // The one-byte compare-exchange of InterlockedCompareExchange8, inlined.
    bool TryLock()
    {
        Byte expected = 0;
        return FLocked.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed);
    }
    [[noreturn]] static void RaiseNotOwned();
    [[noreturn]] static void RaiseRecursionCount();

    std::atomic<Byte> FLocked{0}; // 1 while taken
    // Read by every thread that enters, written by the owner only.
    std::atomic<DWORD> FOwningThreadID{0};
    Integer FRecursionCount = 0;
};
