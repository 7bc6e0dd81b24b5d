#pragma once
// The root classes of the program: objects that answer interface queries
// without counting (their owner frees them), the counted base for objects
// handed out through interfaces, the persistent object whose update lock
// reports collected changes once, collection, item and component bases that
// release their object links, and the progress calculator of long staged
// operations.
#include <atomic>
#include <string_view>
#include <type_traits>

#include "Common/Common.Unknown.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "platform/classes/Component.h"
#include "platform/classes/Object.h"
#include "platform/classes/Persistent.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/Set.h"
#include "platform/rtl/Unknown.h"

// Sender and a percentage.
using TNUXProgressEvent = TEvent<void(TObject* Sender, Single AProgress)>;

struct INUXUpdateLock : virtual IUnknown {
    DECLARE_INTERFACE(INUXUpdateLock, IUnknown, "{7D4A7E68-7D1A-4D48-915D-287DC1D0EE9C}")
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
};

#define NUX_NONCOUNTED_UNKNOWN NONCOUNTED_UNKNOWN

// Declared again in version 3, which registers its own classes of these names.
class TNUXUnknownObject : public TObject, public virtual IUnknown {
    DECLARE_CLASS(TNUXUnknownObject, TObject)
    NUX_NONCOUNTED_UNKNOWN
};

class TNUXUnknownPersistent : public TPersistent, public virtual IUnknown {
    DECLARE_CLASS(TNUXUnknownPersistent, TPersistent)
    NUX_NONCOUNTED_UNKNOWN
};

// Freed by its last released reference. The count is 1 until
// AfterConstruction, so an object that hands itself out from its
// constructor survives it; freeing it while references remain raises
// Exception "Invalid Pointer".
class TNUXInterfacedObject : public TObject, public virtual IUnknown {
    DECLARE_CLASS(TNUXInterfacedObject, TObject)
public:
    HRESULT QueryInterface(const TGUID& iid, void** obj) override
    {
        return GetInterface(iid, obj) ? S_OK : E_NOINTERFACE;
    }
    Integer _AddRef() override { return FRefCount.fetch_add(1, std::memory_order_relaxed) + 1; }
    Integer _Release() override
    {
        Integer count = FRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (count == 0)
            Free(this);
        return count;
    }
    Integer RefCount() const { return FRefCount.load(std::memory_order_relaxed); }

    void AfterConstruction() override;
    void BeforeDestruction() override;

private:
    std::atomic<Integer> FRefCount{1};
};

DECLARE_ENUM(TNUXSortDirection, sdDefault, sdAscending, sdDescending)

DECLARE_ENUM(TNUXPersistentChange, apcStruct, apcLayout, apcContent)
using TNUXPersistentChanges = TSet<TNUXPersistentChange>;

// Changes made under the update lock are collected and reported once, with
// their union, when the last lock goes; CancelUpdate drops them.
class TNUXLockablePersistent : public TNUXUnknownPersistent, public virtual INUXUpdateLock {
    DECLARE_CLASS(TNUXLockablePersistent, TNUXUnknownPersistent)
public:
    // Nothing for the object itself; otherwise DoAssign under one lock, so
    // an assignment reports at most once.
    void Assign(TPersistent* source) override;
    void BeginUpdate() override;
    void EndUpdate() override;
    virtual void CancelUpdate();

protected:
    // The base asks the source to assign itself to this object.
    virtual void DoAssign(TPersistent* source);
    virtual void DoChanged(TNUXPersistentChanges changes) = 0;
    // Reports the changes, with those pending, unless locked.
    void Changed(TNUXPersistentChanges changes);

private:
    TNUXPersistentChanges FChanges;
    Integer FLockCount = 0;
};

// A collection with its own update lock: changes under it are reported once,
// through DoUpdate(nil), when the last lock goes.
class TNUXCollection : public TCollection, public virtual INUXUpdateLock {
    DECLARE_CLASS(TNUXCollection, TCollection)
    NUX_NONCOUNTED_UNKNOWN
public:
    using TCollection::TCollection;

    void BeginUpdate() override;
    void EndUpdate() override;
    void CancelUpdate();

protected:
    void Update(TCollectionItem* item) override;
    virtual void DoUpdate(TCollectionItem* item) {}

private:
    void UpdateNow(TCollectionItem* item);

    bool FHasChanges = false;
    Integer FUpdateCount = 0;
};

class TNUXCollectionItem : public TCollectionItem, public virtual INUXObjectLinksSupport {
    DECLARE_CLASS(TNUXCollectionItem, TCollectionItem)
    NUX_NONCOUNTED_UNKNOWN
public:
    using TCollectionItem::TCollectionItem;
    // Releases the item's object links.
    void BeforeDestruction() override;
};

class TNUXComponent : public TComponent, public virtual INUXObjectLinksSupport {
    DECLARE_CLASS(TNUXComponent, TComponent)
public:
    using TComponent::TComponent;
    // After the free notifications, releases the component's object links.
    void BeforeDestruction() override;
};

// Overall progress of an operation in stages, each split into tasks:
// (task / tasks + stage - 1) * 100 / stages, reported when it changes.
class TNUXProgressCalculator : public TObject {
    DECLARE_CLASS(TNUXProgressCalculator, TObject)
public:
    explicit TNUXProgressCalculator(Integer stageCount, TNUXProgressEvent event = {});
    // Reports 100.
    void BeforeDestruction() override;

    // Raises EInvalidOperation with the class name past the last stage (the
    // stage stays counted).
    void NextStage(Integer taskCount);
    void NextTask(Integer skipCount = 1);
    void Reset();
    // Kept within 0..tasks - 1, and never below 0.
    void SetStageTaskNumber(Integer value);
    // A progress handler for the current stage's own work (a percentage).
    void SetStageProgress(TObject* sender, Single value);

    Single Progress() const { return FProgress; }
    Integer Stage() const { return FStage; }
    Integer StageCount() const { return FStageCount; }
    void SetStageCount(Integer value);
    // Percent of the current stage done; 0 for a stage without tasks.
    Single StageProgress() const;

    TNUXProgressEvent OnProgress;

protected:
    virtual void DoProgress();

private:
    void Recalculate();
    void SetProgress(Single value);

    Single FProgress = 0;
    Integer FStage = 0;
    Integer FStageCount = 0;
    Integer FStageTaskCount = 1;
    Integer FStageTaskNumber = 0;
};

// Calls the event when it is assigned.
void CallNotifyEvent(TObject* sender, const TNotifyEvent& event);
// Reports position / total as a percentage; 100 for a total of 0.
void CallProgressEvent(TObject* sender, const TNUXProgressEvent& event, Int64 position, Int64 total);

// Moves `field` to `component`, keeping the owner's free notification on the
// referenced component; false when it is already there.
bool UpdateComponentReferenceCore(TComponent*& field, TComponent* owner, TComponent* component);
template <class T>
    requires std::is_base_of_v<TComponent, T>
bool UpdateComponentReference(T*& field, TComponent* owner, T* component)
{
    TComponent* current = field;
    bool changed = UpdateComponentReferenceCore(current, owner, component);
    field = static_cast<T*>(current);
    return changed;
}

// The owner's own component of that name, else (when `recursive`) the first
// found depth first through the owned components.
TComponent* FindComponentRecursive(TComponent* owner, std::u16string_view name, bool recursive);
// A name no other component under the component's root bears: the base name
// cleaned to identifier chars, prefixed by the class-derived stem when it
// would start with a digit or be empty, numbered from 1 when taken.
UnicodeString CreateUniqueComponentName(TComponent* component, std::u16string_view classPrefix,
                                        std::u16string_view baseName);
