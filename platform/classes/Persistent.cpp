/*
 * Implements assignment and name paths for persistent objects, and collections that own their
 * items and free them. An item enters in two steps: its constructor calls AttachItem, which lists
 * it and gives it an ID, and AfterConstruction calls ItemAdded, which checks its class and
 * announces it. It leaves through RemoveItem, which its destructor reaches, so freeing an item
 * also takes it off the list. Changes are reported through Update only while FUpdateCount is zero,
 * so each BeginUpdate needs its EndUpdate, on failure too.
 */
#include "platform/classes/Persistent.h"

#include <algorithm>

namespace {
[[noreturn]] void RaiseAssignError(const TPersistent* source, const TPersistent* dest)
{
    // Either side may be nil: assigning nil to a TCollection gives "Cannot assign a nil to a
    // TCollection".
    UnicodeString from = source ? source->ClassName() : u"nil";
    UnicodeString to = dest ? dest->ClassName() : u"nil";
    throw EConvertError(u"Cannot assign a " + from + u" to a " + to);
}
} // namespace

IMPLEMENT_CLASS(TPersistent)

void TPersistent::Assign(TPersistent* source)
{
    if (!source)
        RaiseAssignError(nullptr, this);
    source->AssignTo(this);
}

void TPersistent::AssignTo(TPersistent* dest) { RaiseAssignError(this, dest); }

UnicodeString TPersistent::GetNamePath() const
{
    UnicodeString path = ClassName();
    if (TPersistent* owner = GetOwner()) {
        UnicodeString ownerPath = owner->GetNamePath();
        if (!ownerPath.empty())
            path = ownerPath + u"." + path;
    }
    return path;
}

IMPLEMENT_CLASS(TCollectionItem)

TCollectionItem::TCollectionItem(TCollection* collection)
{
    if (collection)
        collection->AttachItem(this);
}

void TCollectionItem::AfterConstruction()
{
    inherited::AfterConstruction();
    if (FCollection)
        FCollection->ItemAdded(this);
}

// By now the derived part is gone and the call is bound to this class, so the collection's Notify
// sees a plain TCollectionItem.
TCollectionItem::~TCollectionItem() { TCollectionItem::SetCollection(nullptr); }

void TCollectionItem::SetCollection(TCollection* value)
{
    if (FCollection == value)
        return;
    // Leaving comes first, so when the new collection refuses the item's class, the item ends up
    // in no collection. A move also gives a new ID.
    if (FCollection)
        FCollection->RemoveItem(this);
    if (value) {
        value->AttachItem(this);
        value->ItemAdded(this);
    }
}

Integer TCollectionItem::Index() const
{
    if (!FCollection)
        return -1;
    const auto& items = FCollection->FItems;
    return Integer(std::find(items.begin(), items.end(), this) - items.begin());
}

void TCollectionItem::SetIndex(Integer value)
{
    Integer current = Index();
    if (current < 0 || current == value)
        return;
    // Checked before the list is touched, so a bad index changes nothing. The target counts
    // positions after the removal: moving A to 2 in A B C D leaves B C D, then gives B C A D.
    FCollection->CheckIndex(value);
    auto& items = FCollection->FItems;
    items.erase(items.begin() + current);
    items.insert(items.begin() + value, this);
    Changed(true);
}

void TCollectionItem::SetDisplayName(const UnicodeString&) { Changed(false); }

void TCollectionItem::Changed(bool allItems)
{
    // A change during an update is dropped here; the last EndUpdate reports the whole list
    // instead.
    if (FCollection && FCollection->FUpdateCount == 0)
        FCollection->Update(allItems ? nullptr : this);
}

TPersistent* TCollectionItem::GetOwner() const { return FCollection; }

UnicodeString TCollectionItem::GetNamePath() const
{
    if (!FCollection)
        return ClassName();
    return FCollection->GetNamePath() + u"[" + IntToStr(Index()) + u"]";
}

IMPLEMENT_CLASS(TCollection)

TCollection::TCollection(TClass itemClass) : FItemClass(itemClass)
{
    if (!itemClass || !itemClass->InheritsFrom(TCollectionItem::StaticClass()))
        throw EInvalidCast(SInvalidCast);
}

TCollection::~TCollection()
{
    // Held above zero so that the BeginUpdate and EndUpdate in Clear go from 1 to 2 and back to 1,
    // and no Update is sent from a collection being destroyed.
    FUpdateCount = 1;
    Clear();
}

TCollectionItem* TCollection::Add()
{
    // The item class's constructor adds the item to this collection.
    return static_cast<TCollectionItem*>(CreateObject(FItemClass, this));
}

TCollectionItem* TCollection::Insert(Integer index)
{
    TCollectionItem* item = Add();
    item->SetIndex(index);
    return item;
}

void TCollection::Delete(Integer index)
{
    CheckIndex(index);
    TCollectionItem* item = FItems[size_t(index)];
    // The item is told of twice: cnDeleting here, then cnExtracting from RemoveItem when its
    // destructor runs.
    Notify(item, cnDeleting);
    Free(item);
}

void TCollection::Clear()
{
    if (FItems.empty())
        return;
    BeginUpdate();
    try {
        // Each destructor removes its item from FItems, which ends the loop; taken from the back,
        // no other items shift.
        while (!FItems.empty())
            Free(FItems.back());
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TCollection::BeginUpdate() { ++FUpdateCount; }

void TCollection::EndUpdate()
{
    --FUpdateCount;
    Changed();
}

void TCollection::Changed()
{
    if (FUpdateCount == 0)
        Update(nullptr);
}

void TCollection::Assign(TPersistent* source)
{
    auto* other = dynamic_cast<TCollection*>(source);
    if (!other) {
        inherited::Assign(source);
        return;
    }
    BeginUpdate();
    try {
        Clear();
        for (TCollectionItem* item : other->FItems)
            Add()->Assign(item);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

TCollectionItem* TCollection::Items(Integer index) const
{
    CheckIndex(index);
    return FItems[size_t(index)];
}

void TCollection::SetItem(Integer index, TCollectionItem* value) { Items(index)->Assign(value); }

TCollectionItem* TCollection::FindItemID(Integer id) const
{
    for (TCollectionItem* item : FItems)
        if (item->FID == id)
            return item;
    return nullptr;
}

UnicodeString TCollection::PropName() const
{
    TPersistent* owner = GetOwner();
    if (!FPropName.empty() || !owner)
        return FPropName;
    for (const TPropInfo* prop : GetPropList(owner))
        if (prop->PropType->Kind == tkClass && GetObjectProp(owner, prop) == this)
            FPropName = prop->Name;
    return FPropName;
}

UnicodeString TCollection::GetNamePath() const
{
    TPersistent* owner = GetOwner();
    if (!owner)
        return ClassName();
    UnicodeString ownerPath = owner->GetNamePath(), prop = PropName();
    if (ownerPath.empty() || prop.empty())
        return ClassName();
    return ownerPath + u"." + prop;
}

void TCollection::AttachItem(TCollectionItem* item)
{
    FItems.push_back(item);
    item->FCollection = this;
    item->FID = FNextID++;
}

void TCollection::ItemAdded(TCollectionItem* item)
{
    if (!item->InheritsFrom(FItemClass)) {
        // Undone without Notify, since cnAdded was not sent. When this runs from New, the item is
        // then deleted and its destructor finds no collection to leave.
        FItems.erase(std::find(FItems.begin(), FItems.end(), item));
        item->FCollection = nullptr;
        throw EListError(u"Invalid property value");
    }
    SetItemName(item);
    Notify(item, cnAdded);
    Changed();
}

void TCollection::RemoveItem(TCollectionItem* item)
{
    // Sent while the item is still listed, so a handler can read its Index.
    Notify(item, cnExtracting);
    FItems.erase(std::find(FItems.begin(), FItems.end(), item));
    item->FCollection = nullptr;
    Changed();
}

void TCollection::CheckIndex(Integer index) const
{
    if (index < 0 || index >= Count())
        throw EListError(u"List index out of bounds (" + IntToStr(index) + u")");
}

IMPLEMENT_CLASS(TOwnedCollection)
