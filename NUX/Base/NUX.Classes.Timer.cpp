/*
 * Turns property changes of timers into registrations with one manager, and ticks back into event
 * calls. A setter stores its value and calls UpdateTimer, which takes the timer off the manager
 * and puts it back if it may run. RegisterTimer then chooses a window timer or the polling thread,
 * and both routes meet in HandleMessage, which looks the id up in FTimers and calls DoTimer.
 */
#include "NUX/Base/NUX.Classes.Timer.h"

#include <algorithm>
#include <vector>

#include "NUX/Base/NUX.Utils.Common.h"
#include "platform/win/MessageCore.h"
#include "platform/win/Timers.h"

IMPLEMENT_CLASS(TNUXTimer, [](TClassBuilder<TNUXTimer>& c) {
    c.Property(u"Enabled", &TNUXTimer::Enabled, &TNUXTimer::SetEnabled).Default(true);
    c.Property(u"Interval", &TNUXTimer::Interval, &TNUXTimer::SetInterval).Default(1000);
    c.Property(u"HiResolution", &TNUXTimer::HiResolution, &TNUXTimer::SetHiResolution).Default(false);
    c.Property(u"OnTimer", &TNUXTimer::OnTimer, &TNUXTimer::SetOnTimer);
})
IMPLEMENT_CLASS(TNUXTimerManager)

// Sends the ticks of the high-resolution timers; blocks while there are none.
class TNUXTimerManagerHiResThread : public TNUXPauseableThread {
    DECLARE_CLASS(TNUXTimerManagerHiResThread, TNUXPauseableThread)
public:
    TNUXTimerManagerHiResThread(TNUXTimerManager* owner, HWND window) : FOwner(owner), FWindow(window) {}

protected:
    void Execute() override;

private:
    TNUXTimerManager* FOwner;
    const HWND FWindow;
};

IMPLEMENT_CLASS(TNUXTimerManagerHiResThread)

namespace {
TNUXTimerManager* gGlobalTimerManager = nullptr;

// The inner list of a thread list, locked for the guard's life.
class TLockedTimers {
public:
    explicit TLockedTimers(TNUXThreadList<TNUXTimer*>& list) : FList(list), Timers(list.LockList()) {}
    ~TLockedTimers() { FList.UnlockList(); }
    TLockedTimers(const TLockedTimers&) = delete;
    TLockedTimers& operator=(const TLockedTimers&) = delete;

private:
    TNUXThreadList<TNUXTimer*>& FList;

public:
    TNUXList<TNUXTimer*>& Timers;
};

constexpr Cardinal HiResolutionLimit = 1000; // intervals from here use window timers

void InitializeTimers() { gGlobalTimerManager = New<TNUXTimerManager>(); }

// Leaves the pointer null, so a timer changed or destroyed later finds no manager in UpdateTimer
// and skips registration.
void FinalizeTimers() { FreeAndNil(gGlobalTimerManager); }
} // namespace

const TUnit NUXClassesTimerUnit{"NUX.Classes.Timer", &InitializeTimers, &FinalizeTimers};

TNUXTimerManager* GlobalTimerManager() { return gGlobalTimerManager; }

// --- TNUXTimer -------------------------------------------------------------------

TNUXTimer::TNUXTimer(TComponent* owner) : TComponent(owner), FId(UINT_PTR(NewHandleValue())) {}

TNUXTimer* TNUXTimer::CreateEx(const TNotifyEvent& timerEvent, Cardinal interval, bool enabled, bool hiResolution)
{
    auto* timer = New<TNUXTimer>(nullptr);
    timer->SetHiResolution(hiResolution);
    timer->SetInterval(interval);
    timer->SetEnabled(enabled);
    timer->SetOnTimer(timerEvent);
    return timer;
}

void TNUXTimer::BeforeDestruction()
{
    // Unregisters while the object is still whole; a timer already disabled is not registered, so
    // the early return in SetEnabled loses nothing.
    SetEnabled(false);
    inherited::BeforeDestruction();
}

void TNUXTimer::Restart()
{
    // Switched off first because SetEnabled ignores an unchanged value; a disabled timer comes out
    // of this enabled.
    SetEnabled(false);
    SetEnabled(true);
}

void TNUXTimer::SetEnabled(bool value)
{
    if (value == FEnabled)
        return;
    FEnabled = value;
    UpdateTimer();
}

void TNUXTimer::SetInterval(Cardinal value)
{
    value = std::max<Cardinal>(value, 1);
    if (value == Interval())
        return;
    FInterval.store(value, std::memory_order_relaxed);
    UpdateTimer();
}

void TNUXTimer::SetHiResolution(bool value)
{
    if (value == FHiResolution)
        return;
    FHiResolution = value;
    UpdateTimer();
}

void TNUXTimer::SetOnTimer(const TNotifyEvent& value)
{
    // There is no comparison with the old event, so assigning even the same one registers the
    // timer again.
    FOnTimer = value;
    UpdateTimer();
}

bool TNUXTimer::CanSetTimer() { return Interval() != 0 && FEnabled && FOnTimer; }

void TNUXTimer::DoTimer()
{
    if (FOnTimer)
        FOnTimer(this);
}

void TNUXTimer::UpdateTimer()
{
    TNUXTimerManager* manager = GlobalTimerManager();
    if (!manager)
        return;
    // Removed first in every case: the old registration may be of the other kind or interval, and
    // adding without removing would list the timer twice.
    manager->UnregisterTimer(this);
    if (CanSetTimer())
        manager->RegisterTimer(this);
}

// --- TNUXTimerManager ------------------------------------------------------------

TNUXTimerManager::~TNUXTimerManager() { Free(FHiResThread); }

void TNUXTimerManager::RegisterTimer(TNUXTimer* timer)
{
    std::lock_guard lock(FLock);
    FTimers.Add(timer);
    if (timer->HiResolution() && timer->Interval() < HiResolutionLimit) {
        FHiResTimers.Add(timer);
        if (FHiResThread)
            FHiResThread->SetPaused(false);
        else
            FHiResThread = New<TNUXTimerManagerHiResThread>(this, Handle());
    } else
        SetTimer(Handle(), timer->FId, WindowTimerInterval(timer->Interval()), nullptr);
}

void TNUXTimerManager::UnregisterTimer(TNUXTimer* timer)
{
    std::lock_guard lock(FLock);
    // Also called for a timer on the thread, for which the window has no timer; KillTimer then
    // just fails.
    if (FTimers.Remove(timer) >= 0)
        KillTimer(Handle(), timer->FId);
    // Held to the end, so the thread cannot be walking the list during the removal, and afterwards
    // it has no pointer to the timer.
    TLockedTimers hiRes(FHiResTimers);
    if (hiRes.Timers.Remove(timer) >= 0 && hiRes.Timers.Count() == 0)
        FHiResThread->SetPaused(true);
}

bool TNUXTimerManager::HandleMessage(TMessage& message)
{
    if (message.Msg != WM_TIMER)
        return false;
    // A tick sent just before its timer went is dropped here.
    auto found = std::find_if(FTimers.begin(), FTimers.end(),
                              [&](const TNUXTimer* timer) { return timer->FId == message.WParam; });
    if (found != FTimers.end())
        (*found)->DoTimer();
    return true;
}

void TNUXTimerManagerHiResThread::Execute()
{
    // Ids, not pointers: once the list is unlocked, the main thread may free a timer before its
    // tick is sent.
    std::vector<UINT_PTR> due;
    while (!Terminated()) {
        due.clear();
        {
            // Held only for this block: a tick handler that changes a timer needs the same lock in
            // UnregisterTimer, and sending under it would stall both threads until the timeout.
            TLockedTimers hiRes(FOwner->FHiResTimers);
            const Int64 now = GetExactTickCount();
            // Due again one interval after firing: late ticks are not caught up.
            for (TNUXTimer* timer : hiRes.Timers)
                if (timer->FHiResTarget <= now) {
                    // An interval of 20 ms due at 100 but seen at 107 is next due at 127, not 120.
                    timer->FHiResTarget = now + TimeToTickCount(timer->Interval());
                    due.push_back(timer->FId);
                }
        }
        // A tick the main thread does not take at once is lost.
        for (UINT_PTR id : due)
            SendMessageTimeout(FWindow, WM_TIMER, id, 0, SMTO_ABORTIFHUNG, 10, nullptr);
        WaitForUnpause(INFINITE);
        Sleep(1);
    }
}
