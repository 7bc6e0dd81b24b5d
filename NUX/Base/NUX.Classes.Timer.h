#pragma once
// The timers of the whole program. One timer manager, a hidden message
// window, serves them all: ordinary timers are window timers of its window;
// timers that ask for high resolution with an interval under 1000 ms are
// driven by one background thread on the performance counter. Every tick
// arrives on the main thread as a WM_TIMER of the manager's window, whose
// wParam is the timer's id (unique for the process's life, so a tick still in
// flight for a freed timer never reaches a new one).
#include <atomic>

#include "NUX/Base/NUX.Classes.Collections.h"
#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Threading.h"
#include "platform/classes/Component.h"
#include "platform/classes/Units.h"
#include "platform/rtl/Event.h"

// Creates the global timer manager; starts after NUXClassesMessageWindowUnit.
extern const TUnit NUXClassesTimerUnit;

// A timer is registered with the manager exactly while CanSetTimer holds and
// the manager exists; each change of a property registers it again, which
// starts its period anew. Ticks run on the main thread with the manager's
// lock held; a tick may change or free its own timer.
class TNUXTimer : public TComponent {
    DECLARE_CLASS(TNUXTimer, TComponent)
public:
    explicit TNUXTimer(TComponent* owner);
    // A timer without owner, set up in this order: high resolution, interval,
    // enabled, event; it starts with the last step that makes it eligible.
    static TNUXTimer* CreateEx(const TNotifyEvent& timerEvent, Cardinal interval, bool enabled = true,
                               bool hiResolution = false);
    void BeforeDestruction() override;

    // Starts the period again from now.
    void Restart();

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    // Milliseconds, at least 1. Ordinary timers tick in steps of 10 ms: 25
    // ticks every 20 ms, 35 every 40 ms, anything up to 14 every 10 ms.
    Cardinal Interval() const { return FInterval.load(std::memory_order_relaxed); }
    void SetInterval(Cardinal value);
    bool HiResolution() const { return FHiResolution; }
    void SetHiResolution(bool value);
    const TNotifyEvent& OnTimer() const { return FOnTimer; }
    void SetOnTimer(const TNotifyEvent& value);

protected:
    // Enabled, an interval, and an event to call.
    virtual bool CanSetTimer();
    virtual void DoTimer();
    void UpdateTimer();

private:
    friend class TNUXTimerManager;
    friend class TNUXTimerManagerHiResThread;

    const UINT_PTR FId;
    Int64 FHiResTarget = 0; // next due count of GetExactTickCount; high-resolution thread only
    bool FEnabled = true;
    std::atomic<Cardinal> FInterval{1000}; // also read by the high-resolution thread
    bool FHiResolution = false;
    TNotifyEvent FOnTimer;
};

class TNUXTimerManagerHiResThread;

class TNUXTimerManager : public TNUXCustomMessageWindow {
    DECLARE_CLASS(TNUXTimerManager, TNUXCustomMessageWindow)
public:
    // Ends the high-resolution thread; the window has gone before.
    ~TNUXTimerManager() override;

    void RegisterTimer(TNUXTimer* timer);
    void UnregisterTimer(TNUXTimer* timer);

protected:
    // Calls the timer that a WM_TIMER names if it is still registered; every
    // WM_TIMER counts as handled.
    bool HandleMessage(TMessage& message) override;

private:
    friend class TNUXTimerManagerHiResThread;

    // Lock order: FLock, then the list's own lock. The thread takes only the
    // list's, and never while it sends a tick.
    TNUXTimerManagerHiResThread* FHiResThread = nullptr;
    TNUXThreadList<TNUXTimer*> FHiResTimers;
    TNUXList<TNUXTimer*> FTimers; // every registered timer
};

// nullptr before the unit's start-up and after its shutdown.
TNUXTimerManager* GlobalTimerManager();

// Ticks every object of its list (no duplicates, in order of addition), and
// runs exactly while the list holds objects. Needs no OnTimer.
template <class T>
class TNUXTimerList : public TNUXTimer {
    DECLARE_CLASS(TNUXTimerList, TNUXTimer)
public:
    // Stopped, as its list is empty.
    TNUXTimerList() : TNUXTimer(nullptr) { SetEnabled(false); }

    void Add(const T& item)
    {
        if (FList.Contains(item))
            return;
        DoAdding(item);
        FList.Add(item);
        UpdateEnabled();
    }
    void Remove(const T& item)
    {
        const Integer index = FList.IndexOf(item);
        if (index < 0)
            return;
        DoRemoving(item);
        FList.Delete(index);
        UpdateEnabled();
    }

protected:
    virtual void DoAdding(const T& item) {}
    virtual void DoRemoving(const T& item) {}
    // One tick for one object.
    virtual void TimerObject(const T& item) = 0;

    bool CanSetTimer() override { return Enabled() && Interval() != 0; }
    // From the last object to the first, so that an object may remove itself.
    void DoTimer() override
    {
        for (Integer i = FList.Count() - 1; i >= 0; --i) {
            if (i >= FList.Count())
                continue; // a tick took several out
            const T item = FList[i];
            TimerObject(item);
        }
    }
    void UpdateEnabled() { SetEnabled(FList.Count() > 0); }

    TNUXList<T> FList;
};

template <class T>
TClass TNUXTimerList<T>::StaticClass()
{
    static const TMetaClass meta(u"TNUXTimerList", TNUXTimer::StaticClass(), nullptr,
                                 detail::DescriberOf<TNUXTimerList>([](TClassBuilder<TNUXTimerList>& c) {
                                     c.Property(u"Enabled").Default(false);
                                 }));
    return &meta;
}
