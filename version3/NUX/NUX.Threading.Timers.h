#pragma once
// ORVO3SE's timers: window timers of the message window, one per timer
// object, and timer lists whose items share one timer.
#include "platform/classes/Component.h"
#include "platform/rtl/Event.h"
#include "version3/NUX/NUX.Classes.h"
#include "version3/NUX/NUX.Threading.h"

namespace v3 {

// Runs while CanSetTimer holds and the message window exists. Every change
// of Enabled, Interval or OnTimer sets the timer anew, which starts its
// period again. The interval is rounded to tens of milliseconds (halves to
// the even ten), at least 10. Main thread only.
class TNUXTimer : public TComponent {
    DECLARE_CLASS(TNUXTimer, TComponent)
public:
    explicit TNUXTimer(TComponent* AOwner);
    // Without owner.
    static TNUXTimer* CreateEx(Cardinal AInterval, const TNotifyEvent& AOnTimer, bool AEnabled = true);
    void BeforeDestruction() override;

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool AValue);
    Cardinal Interval() const { return FInterval; }
    void SetInterval(Cardinal AValue);
    const TNotifyEvent& OnTimer() const { return FOnTimer; }
    void SetOnTimer(const TNotifyEvent& AValue);

protected:
    // An interval, Enabled and OnTimer.
    virtual bool CanSetTimer();
    virtual void DoTimer();
    void UpdateTimer();

private:
    void HandleMessage(TMessage& AMessage, bool& AHandled);

    bool FEnabled = true;
    Cardinal FInterval = 1000;
    TNotifyEvent FOnTimer;
};

// Items sharing one timer: it runs while the list holds items (and Enabled
// and an interval are set), and each tick visits every item, the last first,
// so that an item may remove itself.
class TNUXTimerList : public TNUXTimer {
    DECLARE_CLASS(TNUXTimerList, TNUXTimer)
public:
    explicit TNUXTimerList(bool AOwnsItems);
    ~TNUXTimerList() override;

    // Added when CanAdd allows; the timer is then enabled.
    void Add(TObject* AItem);
    // Takes out every occurrence (an owned item is freed once); the timer is
    // disabled when the list becomes empty.
    virtual void Remove(TObject* AItem);
    Integer Count() const { return FItems->Count(); }
    TObject* Items(Integer AIndex) const { return FItems->GetItem(AIndex); }

protected:
    bool CanSetTimer() override;
    void DoTimer() override;
    virtual bool CanAdd(TObject* AItem) { return true; }
    virtual void DoTimerItem(TObject* AItem) = 0;

private:
    TNUXObjectList* FItems;
};

} // namespace v3
