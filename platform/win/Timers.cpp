/*
 * Keeps the timers of a thread's queue and hands them out as WM_TIMER messages on request; nothing
 * here runs in the background. The free SetTimer and KillTimer find the queue, its members change
 * FTimers under FLock, and the owner's pump takes due entries through TakeTimer or sleeps for
 * TimeToNextTimer. Deadlines are absolute times on TimerClock, so setting and checking must use
 * that same clock.
 */
#include <algorithm>
#include <atomic>
#include <cerrno>

#include "platform/os/Clock.h"
#include "platform/win/ThreadQueue.h"

namespace {
std::atomic<TTimerClock> gTimerClock{nullptr};
}

UInt64 TimerClock()
{
    TTimerClock clock = gTimerClock.load();
    return clock ? clock() : GetTickCount64();
}

void SetTimerClock(TTimerClock clock) { gTimerClock.store(clock); }

// Worked through: 25 gives 20 and 35 gives 40, as halves go to the even ten; 3 gives 0 tens and is
// raised to 10. The tens are 64 bits wide because the rounded product can pass the 32-bit range:
// 4294967295 becomes 4294967300 before the clamp.
UINT WindowTimerInterval(Cardinal interval)
{
    UInt64 tens = interval / 10;
    const Cardinal rest = interval % 10;
    if (rest > 5 || (rest == 5 && (tens & 1)))
        ++tens;
    return UINT(std::clamp<UInt64>(std::max<UInt64>(tens, 1) * 10, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM));
}

bool TThreadQueue::SetTimer(HWND wnd, UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    {
        std::lock_guard guard(FLock);
        if (FDead)
            return false;
        const UInt64 due = TimerClock() + elapse;
        auto it = std::find_if(FTimers.begin(), FTimers.end(),
                               [&](const TWindowTimer& t) { return t.Wnd == wnd && t.Id == id; });
        if (it != FTimers.end())
            *it = TWindowTimer{wnd, id, elapse, due, proc};
        else
            FTimers.push_back(TWindowTimer{wnd, id, elapse, due, proc});
        ++TimerChanges;
    }
    // The owner may sleep with an older deadline.
    Signal->Wake();
    return true;
}

bool TThreadQueue::KillTimer(HWND wnd, UINT_PTR id)
{
    std::lock_guard guard(FLock);
    return std::erase_if(FTimers, [&](const TWindowTimer& t) { return t.Wnd == wnd && t.Id == id; }) > 0;
}

bool TThreadQueue::HasThreadTimer(UINT_PTR id)
{
    std::lock_guard guard(FLock);
    return std::any_of(FTimers.begin(), FTimers.end(), [&](const TWindowTimer& t) { return t.Wnd == 0 && t.Id == id; });
}

// The caller holds FLock. Picks the longest overdue match; on a tie the earlier entry in FTimers
// stays. Matches may look up windows under the window table's lock, so FLock must not be requested
// while that lock is held.
bool TThreadQueue::DueTimerLocked(const TMessageFilter& filter, UInt64 now, TWindowTimer** found)
{
    TWindowTimer* first = nullptr;
    for (TWindowTimer& timer : FTimers)
        if (timer.Due <= now && (!first || timer.Due < first->Due) && filter.Matches(timer.Wnd, WM_TIMER))
            first = &timer;
    *found = first;
    return first != nullptr;
}

bool TThreadQueue::TakeTimer(MSG& msg, const TMessageFilter& filter, bool remove)
{
    std::lock_guard guard(FLock);
    const UInt64 now = TimerClock();
    TWindowTimer* timer;
    if (!DueTimerLocked(filter, now, &timer))
        return false;
    // A look without removal leaves Due alone, so the same tick is found again. With an interval
    // of 100, due at 1000 and taken at 1350, the next is due at 1450.
    msg = MSG{timer->Wnd, WM_TIMER, timer->Id, reinterpret_cast<LPARAM>(timer->Proc), GetTickCount(), {}};
    // From now, not from the missed due time: late ticks are not caught up.
    if (remove)
        timer->Due = now + timer->Elapse;
    return true;
}

bool TThreadQueue::HasDueTimer(const TMessageFilter& filter)
{
    std::lock_guard guard(FLock);
    TWindowTimer* timer;
    return DueTimerLocked(filter, TimerClock(), &timer);
}

DWORD TThreadQueue::TimeToNextTimer(const TMessageFilter& filter)
{
    std::lock_guard guard(FLock);
    const UInt64 now = TimerClock();
    UInt64 wait = INFINITE;
    for (const TWindowTimer& timer : FTimers)
        if (filter.Matches(timer.Wnd, WM_TIMER))
            wait = std::min(wait, timer.Due <= now ? 0 : timer.Due - now);
    return DWORD(wait);
}

TIMERPROC TThreadQueue::TimerProc(HWND wnd, UINT_PTR id)
{
    std::lock_guard guard(FLock);
    for (const TWindowTimer& timer : FTimers)
        if (timer.Wnd == wnd && timer.Id == id)
            return timer.Proc;
    return nullptr;
}

UINT_PTR SetTimer(HWND wnd, UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    elapse = std::clamp(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    if (!wnd) {
        TThreadQueue& queue = *CurrentQueue();
        if (!id || !queue.HasThreadTimer(id))
            id = UINT_PTR(NewHandleValue());
        return queue.SetTimer(0, id, elapse, proc) ? id : 0;
    }
    std::shared_ptr<TWnd> target = FindWnd(wnd);
    if (!target || !target->Queue->SetTimer(wnd, id, elapse, proc)) {
        errno = EINVAL;
        return 0;
    }
    // 0 means failure, so id 0 answers 1; the timer itself is still kept and reported under id 0.
    return id ? id : 1;
}

BOOL KillTimer(HWND wnd, UINT_PTR id)
{
    TThreadQueue* queue = CurrentQueueIfAny();
    // Holds the window's record, and with it the queue, while the raw pointer is in use.
    std::shared_ptr<TWnd> target;
    if (wnd) {
        target = FindWnd(wnd);
        queue = target ? target->Queue.get() : nullptr;
    }
    if (!queue || !queue->KillTimer(wnd, id)) {
        errno = EINVAL;
        return 0;
    }
    return 1;
}
