#pragma once
// ORVO3SE's links to objects it does not own: the listener list that lets a
// listener remove itself while it is called, component references kept up
// with free notifications, weak object links and the remove notificator.
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "platform/classes/Component.h"
#include "platform/classes/Units.h"
#include "platform/rtl/Unknown.h"
#include "version3/NUX/NUX.Threading.h"

namespace v3 {

class TNUXListenerList : public TObject {
    DECLARE_CLASS(TNUXListenerList, TObject)
public:
    void Add(IUnknown* AListener);
    void Remove(IUnknown* AListener);
    Integer Count() const { return Integer(FItems.size()); }
    // Calls AProc for each listener under the list's lock. A listener that
    // removes itself during its call does not make the walk skip the next
    // one; enumerations may nest.
    void Enum(const std::function<void(IUnknown*)>& AProc);

private:
    TNUXCriticalSection FLock;
    std::vector<TComPtr<IUnknown>> FItems;
    IUnknown* FCurrent = nullptr;
};

// Replaces ARef by AComponent when they differ, moving AOwner's free
// notification from the old one to the new; true when ARef changed.
bool UpdateComponentReference(TComponent*& ARef, TComponent* AOwner, TComponent* AComponent);

// One reference to an object that Release clears.
class TNUXObjectLink : public TObject {
    DECLARE_CLASS(TNUXObjectLink, TObject)
public:
    explicit TNUXObjectLink(TObject* AObject) : FObject(AObject) {}
    TObject* Object() const { return FObject; }
    TComponent* Component() const { return dynamic_cast<TComponent*>(FObject); }

private:
    friend class TNUXObjectLinks;
    TObject* FObject;
};

class TNUXObjectLinks : public TObject {
    DECLARE_CLASS(TNUXObjectLinks, TObject)
public:
    TNUXObjectLink* Add(TObject* AObject);
    // Removes and frees the link and sets the variable to nil.
    void Remove(TNUXObjectLink*& ALink);
    // Every link to AObject becomes nil; destructors of linked objects call it.
    void Release(TObject* AObject);

private:
    TNUXCriticalSection FLock;
    std::vector<std::unique_ptr<TNUXObjectLink>> FLinks;
    // Read without the lock, so that objects freed in bulk pass quickly.
    std::atomic<size_t> FCount{0};
};
// Created on first use, freed by the unit's shutdown.
TNUXObjectLinks* ObjectLinks();
// ObjectLinks()->Release, for destructors that may run on any thread, also
// before the links exist or after they are gone.
void ReleaseObjectLinks(TObject* AObject);

struct INUXRemoveNotificationListener : virtual IUnknown {
    DECLARE_INTERFACE(INUXRemoveNotificationListener, IUnknown, "{06B4A6EF-0665-471F-971C-AB22333900C0}")
    virtual void RemoveNotification(TComponent* AComponent) = 0;
};

// Tells its listeners, the last first, when a watched component goes.
class TNUXRemoveNotificator : public TComponent {
    DECLARE_CLASS(TNUXRemoveNotificator, TComponent)
public:
    TNUXRemoveNotificator() : TComponent(nullptr) {}

    // Ignored when either is nil; one entry per call.
    void AddListener(TComponent* AComponent, INUXRemoveNotificationListener* AListener);
    // Removes the first entry of the pair; the free notification goes with
    // the component's last entry.
    void RemoveListener(TComponent* AComponent, INUXRemoveNotificationListener* AListener);

protected:
    // Every listener hears of a watched component's end; the component's
    // entries go with it, so that their listeners are not held or told
    // again.
    void Notification(TComponent* AComponent, TOperation AOperation) override;

private:
    struct TEntry {
        TComponent* Component;
        TComPtr<INUXRemoveNotificationListener> Listener;
    };
    bool Watches(TComponent* AComponent) const;

    std::vector<TEntry> FEntries;
};
// Created on first use, freed by the unit's shutdown.
TNUXRemoveNotificator* RemoveNotificator();

extern const TUnit NUXClassesLinksUnit;

} // namespace v3
