/*
 * Keeps references usable when the things they point to can disappear. The listener list adjusts
 * its walk when the listener being called is removed, object links are cleared when their target
 * reports its end, and the remove notificator turns the free notification of a watched component
 * into calls to its listeners. The links and the notificator are each reached through one shared
 * instance, built on first request and freed by the function handed to the unit record.
 */
#include "version3/NUX/NUX.Classes.Links.h"

#include <algorithm>

namespace v3 {

IMPLEMENT_CLASS(TNUXListenerList)
IMPLEMENT_CLASS(TNUXObjectLink)
IMPLEMENT_CLASS(TNUXObjectLinks)
IMPLEMENT_CLASS(TNUXRemoveNotificator)

namespace {

std::atomic<TNUXObjectLinks*> ObjectLinksInstance = nullptr;
TNUXRemoveNotificator* RemoveNotificatorInstance = nullptr;

void FinalizeLinks()
{
    FreeAndNil(RemoveNotificatorInstance);
    // The exchange empties the pointer before Free starts, so a destructor that calls
    // ReleaseObjectLinks from then on finds null and does nothing.
    Free(ObjectLinksInstance.exchange(nullptr));
}

// Holds a critical section for a scope.
class TLockScope {
public:
    explicit TLockScope(TNUXCriticalSection& ALock) : FLock(ALock) { FLock.Enter(); }
    ~TLockScope() { FLock.Leave(); }

private:
    TNUXCriticalSection& FLock;
};

} // namespace

const TUnit NUXClassesLinksUnit{"v3.NUX.Classes.Links", nullptr, &FinalizeLinks};

// --- Listener list ------------------------------------------------------------------------------

void TNUXListenerList::Add(IUnknown* AListener)
{
    TLockScope lock(FLock);
    FItems.emplace_back(AListener);
}

void TNUXListenerList::Remove(IUnknown* AListener)
{
    TLockScope lock(FLock);
    const auto it = std::find_if(FItems.begin(), FItems.end(), [&](const auto& l) { return l.Get() == AListener; });
    if (it == FItems.end())
        return;
    // Tells a running Enum that its current item is gone. Remove can be reached from AProc on the
    // same thread, so FLock has to be re-entrant.
    if (FCurrent == AListener)
        FCurrent = nullptr;
    FItems.erase(it);
}

void TNUXListenerList::Enum(const std::function<void(IUnknown*)>& AProc)
{
    TLockScope lock(FLock);
    IUnknown* saved = FCurrent;
    for (size_t i = 0; i < FItems.size();) {
        // Kept alive for its call, also when it removes itself.
        const TComPtr<IUnknown> listener = FItems[i];
        FCurrent = listener.Get();
        AProc(FCurrent);
        // Removing the current listener moves the next one into slot i, so i must stay. With A, B,
        // C, when B removes itself at i = 1, C is found at 1 in the next round.
        if (FCurrent)
            ++i;
    }
    // A nested walk hands the outer one its marker back; the outermost walk restores null.
    FCurrent = saved;
}

// --- Component references -----------------------------------------------------------------------

bool UpdateComponentReference(TComponent*& ARef, TComponent* AOwner, TComponent* AComponent)
{
    if (ARef == AComponent)
        return false;
    // Without an owner the pointer still changes, but no notification is moved.
    if (ARef && AOwner)
        ARef->RemoveFreeNotification(AOwner);
    ARef = AComponent;
    if (ARef && AOwner)
        ARef->FreeNotification(AOwner);
    return true;
}

// --- Object links -------------------------------------------------------------------------------

TNUXObjectLink* TNUXObjectLinks::Add(TObject* AObject)
{
    TLockScope lock(FLock);
    // Each link is its own allocation, so the returned pointer stays valid when the vector grows.
    // The list owns the link until Remove.
    FLinks.push_back(std::make_unique<TNUXObjectLink>(AObject));
    FCount = FLinks.size();
    return FLinks.back().get();
}

void TNUXObjectLinks::Remove(TNUXObjectLink*& ALink)
{
    TLockScope lock(FLock);
    std::erase_if(FLinks, [&](const auto& link) { return link.get() == ALink; });
    FCount = FLinks.size();
    // Reset only after the search, because the comparison above reads ALink through the same
    // reference.
    ALink = nullptr;
}

void TNUXObjectLinks::Release(TObject* AObject)
{
    if (FCount == 0)
        return;
    TLockScope lock(FLock);
    for (const auto& link : FLinks)
        if (link->FObject == AObject)
            link->FObject = nullptr;
}

TNUXObjectLinks* ObjectLinks()
{
    if (!ObjectLinksInstance)
        ObjectLinksInstance = New<TNUXObjectLinks>();
    return ObjectLinksInstance;
}

void ReleaseObjectLinks(TObject* AObject)
{
    // Reads the pointer directly, since ObjectLinks would create the list just to find nothing in
    // it.
    if (TNUXObjectLinks* links = ObjectLinksInstance)
        links->Release(AObject);
}

// --- Remove notificator -----------------------------------------------------------------------

bool TNUXRemoveNotificator::Watches(TComponent* AComponent) const
{
    return std::any_of(FEntries.begin(), FEntries.end(), [&](const TEntry& e) { return e.Component == AComponent; });
}

void TNUXRemoveNotificator::AddListener(TComponent* AComponent, INUXRemoveNotificationListener* AListener)
{
    if (!AComponent || !AListener)
        return;
    // Checked before the new entry is pushed, so the free notification is requested once per
    // component, however many entries it gets.
    if (!Watches(AComponent))
        AComponent->FreeNotification(this);
    FEntries.push_back({AComponent, AListener});
}

void TNUXRemoveNotificator::RemoveListener(TComponent* AComponent, INUXRemoveNotificationListener* AListener)
{
    if (!AComponent || !AListener)
        return;
    const auto it = std::find_if(FEntries.begin(), FEntries.end(), [&](const TEntry& e) {
        return e.Component == AComponent && e.Listener.Get() == AListener;
    });
    if (it == FEntries.end())
        return;
    FEntries.erase(it);
    if (!Watches(AComponent))
        AComponent->RemoveFreeNotification(this);
}

void TNUXRemoveNotificator::Notification(TComponent* AComponent, TOperation AOperation)
{
    TComponent::Notification(AComponent, AOperation);
    if (AOperation != opRemove || !Watches(AComponent))
        return;
    // A copy: listeners may add or remove entries while they are told.
    const std::vector<TEntry> entries = FEntries;
    // Dropped before anyone is told, so a RemoveListener called from a listener finds no entry for
    // this component and returns early. The copy keeps the interfaces referenced during the calls.
    std::erase_if(FEntries, [&](const TEntry& e) { return e.Component == AComponent; });
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        it->Listener->RemoveNotification(AComponent);
}

TNUXRemoveNotificator* RemoveNotificator()
{
    if (!RemoveNotificatorInstance)
        RemoveNotificatorInstance = New<TNUXRemoveNotificator>();
    return RemoveNotificatorInstance;
}

} // namespace v3
