/*
 * Carries the listener list's changes and the untyped pointer lists. Removing or clearing
 * listeners corrects the position of each enumeration linked through FEnumerations, under the lock
 * those enumerations hold. In the pointer lists a change passes through a chain of Notify
 * overrides: the component list tells its nexus, the object list frees a deleted object it owns,
 * and the base list fires OnChanged last.
 */
#include "NUX/Base/NUX.Classes.Collections.h"

#include "NUX/Base/NUX.Classes.h"
#include "platform/rtl/StringUtils.h"

void detail::RaiseArgumentOutOfRange()
{
    throw EArgumentOutOfRangeException(SArgumentOutOfRange);
}

void detail::RaiseOutOfMemory()
{
    throw EOutOfMemory(SOutOfMemory);
}

// --- TNUXListenerList --------------------------------------------------------

IMPLEMENT_CLASS(TNUXListenerList)

void TNUXListenerList::Add(IUnknown* listener)
{
    std::lock_guard lock(FLock);
    FData.Add(TComPtr<IUnknown>(listener));
}

void TNUXListenerList::Remove(IUnknown* listener)
{
    std::lock_guard lock(FLock);
    Integer index = FData.IndexOf(TComPtr<IUnknown>(listener));
    if (index < 0)
        return;
    // Running enumerations keep their place: the visited listener leaving
    // lets the next one slide into its slot, an earlier one shifts the rest.
    for (TEnumeration* e = FEnumerations; e; e = e->Outer) {
        // While slot 2 is visited, removing slot 2 keeps Index at 2 without advancing, so the
        // former slot 3 comes next. Removing slot 0 instead lowers Index to 1, and the usual step
        // brings it back to 2.
        if (index == e->Index)
            e->Advance = false;
        else if (index < e->Index)
            --e->Index;
    }
    FData.Delete(index);
}

void TNUXListenerList::Clear()
{
    std::lock_guard lock(FLock);
    for (TEnumeration* e = FEnumerations; e; e = e->Outer) {
        // The enumeration ends when its callback returns, unless that callback adds listeners
        // after clearing; those are then visited from slot 0.
        e->Index = 0;
        e->Advance = false;
    }
    FData.Clear();
}

Integer TNUXListenerList::Count()
{
    std::lock_guard lock(FLock);
    return FData.Count();
}

// --- Untyped lists -----------------------------------------------------------

TClass TNUXList<void>::StaticClass()
{
    static const TMetaClass meta(u"TNUXList", TList::StaticClass(), detail::ConstructorOf<TNUXList<>>());
    return &meta;
}

bool TNUXList<void>::ChangePlace(Integer oldIndex, Integer newIndex)
{
    if (!IsValid(oldIndex) || !IsValid(newIndex))
        return false;
    Move(oldIndex, newIndex);
    OnChanged(this);
    return true;
}

void TNUXList<void>::Exchange(Integer index1, Integer index2)
{
    TList::Exchange(index1, index2);
    OnChanged(this);
}

void TNUXList<void>::Notify(void* item, TListNotification action)
{
    TList::Notify(item, action);
    OnChanged(this);
}

TClass TNUXObjectList<void>::StaticClass()
{
    static const TMetaClass meta(u"TNUXObjectList", TNUXList<>::StaticClass(),
                                 detail::ConstructorOf<TNUXObjectList<>>());
    return &meta;
}

// The list must be emptied here: once this destructor ends, Notify no longer dispatches to this
// class and owned objects would not be freed.
TNUXObjectList<void>::~TNUXObjectList()
{
    // Reached without Free's Clear only when deleted directly.
    Clear();
}

TObject* TNUXObjectList<void>::Extract(Integer index)
{
    if (!IsValid(index))
        return nullptr;
    TObject* item = Items(index);
    // A nil slot is deleted without a notification of its own.
    List()[index] = nullptr;
    // With the slot nil, the owned object is not freed; the caller gets it back alive.
    Delete(index);
    Notify(item, lnExtracted);
    return item;
}

void TNUXObjectList<void>::Notify(void* item, TListNotification action)
{
    // Freeing comes before OnChanged, so from here on a deleted item is only an address and must
    // not be dereferenced.
    if (FOwnsObjects && action == lnDeleted && item)
        Free(static_cast<TObject*>(item));
    TNUXList::Notify(item, action);
}

// --- TNUXComponentList -------------------------------------------------------

IMPLEMENT_CLASS(TNUXComponentList)

TNUXComponentList::TNUXComponentList(bool ownsObjects)
    : TNUXObjectList(ownsObjects), FNexus(New<TFreeNotificationSink>([this](TComponent* c) { Extract(c); }))
{
}

TNUXComponentList::~TNUXComponentList()
{
    // The items are gone when Free ran first; otherwise they go now, while
    // the nexus still stands.
    Clear();
    // The callback captures this list, so it is cut before the nexus goes.
    FNexus->OnFreed = nullptr;
    Free(FNexus);
}

void TNUXComponentList::Notify(void* item, TListNotification action)
{
    // The nexus hears of the change first, while a deleted component still exists; the inherited
    // call may free it.
    FNexus->ListChanged(item, action);
    TNUXObjectList::Notify(item, action);
}

TComponent* TNUXComponentList::Find(std::u16string_view name, bool recursive) const
{
    // Otherwise an empty name would match the first unnamed component.
    if (name.empty())
        return nullptr;
    for (Integer i = 0; i < Count(); ++i) {
        TComponent* component = Items(i);
        if (SameText(component->Name(), name))
            return component;
        if (recursive)
            if (TComponent* found = FindComponentRecursive(component, name, true))
                return found;
    }
    return nullptr;
}
