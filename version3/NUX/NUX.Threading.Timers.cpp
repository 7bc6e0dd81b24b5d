/*
 * Turns window timers of the shared message window into OnTimer calls. The property setters lead
 * to UpdateTimer, which drops the old window timer and starts a new one when CanSetTimer allows;
 * WM_TIMER then returns through HandleMessage to DoTimer. The list replaces CanSetTimer and
 * DoTimer, so it needs no OnTimer and passes each tick to its items.
 */
#include "version3/NUX/NUX.Threading.Timers.h"

#include "platform/vcl/ExtCtrls.h"
#include "platform/win/Timers.h"

namespace v3 {

IMPLEMENT_CLASS(TNUXTimer, [](TClassBuilder<TNUXTimer>& c) {
    c.Property(u"Enabled", &TNUXTimer::Enabled, &TNUXTimer::SetEnabled).Default(true);
    c.Property(u"Interval", &TNUXTimer::Interval, &TNUXTimer::SetInterval).Default(1000);
    c.Property(u"OnTimer", &TNUXTimer::OnTimer, &TNUXTimer::SetOnTimer);
})
IMPLEMENT_CLASS(TNUXTimerList)

TNUXTimer::TNUXTimer(TComponent* AOwner) : TComponent(AOwner) {}

TNUXTimer* TNUXTimer::CreateEx(Cardinal AInterval, const TNotifyEvent& AOnTimer, bool AEnabled)
{
    auto* timer = New<TNUXTimer>(nullptr);
    timer->SetInterval(AInterval);
    timer->SetEnabled(AEnabled);
    // Set last: without OnTimer CanSetTimer is false, so the setters above start nothing and the
    // timer starts once.
    timer->SetOnTimer(AOnTimer);
    return timer;
}

void TNUXTimer::BeforeDestruction()
{
    // Takes the handler, which points to this object, out of the window before the destructors
    // run.
    SetEnabled(false);
    inherited::BeforeDestruction();
}

void TNUXTimer::SetEnabled(bool AValue)
{
    if (AValue == FEnabled)
        return;
    FEnabled = AValue;
    UpdateTimer();
}

void TNUXTimer::SetInterval(Cardinal AValue)
{
    if (AValue == FInterval)
        return;
    FInterval = AValue;
    UpdateTimer();
}

void TNUXTimer::SetOnTimer(const TNotifyEvent& AValue)
{
    FOnTimer = AValue;
    UpdateTimer();
}

bool TNUXTimer::CanSetTimer() { return FInterval != 0 && FEnabled && FOnTimer; }

void TNUXTimer::DoTimer() { FOnTimer(this); }

void TNUXTimer::UpdateTimer()
{
    TNUXMessageWindow* window = MessageWindow();
    if (!window)
        return;
    // The window timer's identifier is the timer object itself.
    const auto id = UINT_PTR(this);
    const TNUXMessageHandler handler(this, &TNUXTimer::HandleMessage);
    // Cleared before the test, so a timer that may no longer run is stopped and a restarted one
    // has its handler in the chain once.
    KillTimer(window->Handle(), id);
    window->HandlerRemove(handler);
    if (!CanSetTimer())
        return;
    window->HandlerAdd(handler);
    if (!SetTimer(window->Handle(), id, WindowTimerInterval(FInterval), nullptr)) {
        window->HandlerRemove(handler);
        throw EOutOfResources(SNoTimers);
    }
}

void TNUXTimer::HandleMessage(TMessage& AMessage, bool& AHandled)
{
    // All timers share the window, so another timer's tick is left unhandled for its own handler.
    if (AMessage.Msg != WM_TIMER || AMessage.WParam != UINT_PTR(this))
        return;
    AHandled = true;
    DoTimer();
}

TNUXTimerList::TNUXTimerList(bool AOwnsItems) : TNUXTimer(nullptr), FItems(New<TNUXObjectList>(AOwnsItems))
{
    // Nothing to tick yet.
    SetEnabled(false);
}

TNUXTimerList::~TNUXTimerList() { Free(FItems); }

void TNUXTimerList::Add(TObject* AItem)
{
    if (!CanAdd(AItem))
        return;
    FItems->Add(AItem);
    SetEnabled(true);
}

void TNUXTimerList::Remove(TObject* AItem)
{
    bool found = false;
    while (FItems->Extract(AItem))
        found = true;
    if (found && FItems->OwnsObjects())
        Free(AItem);
    if (FItems->Count() == 0)
        SetEnabled(false);
}

bool TNUXTimerList::CanSetTimer() { return Enabled() && Interval() != 0; }

void TNUXTimerList::DoTimer()
{
    // With three items, if the tick of item 2 removes two, one is left: index 1 is skipped and
    // index 0 still gets its tick.
    for (Integer i = FItems->Count() - 1; i >= 0; --i)
        if (i < FItems->Count()) // an item's tick may take others out
            DoTimerItem(FItems->GetItem(i));
}

} // namespace v3
