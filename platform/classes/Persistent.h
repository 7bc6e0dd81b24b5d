#pragma once
// TPersistent (assignable objects with a place in an ownership path) and the
// collections: TCollection holds TCollectionItem objects of one item class,
// which it creates through the class's virtual constructor.
#include <vector>

#include "platform/classes/Object.h"

class TFiler;

class TPersistent : public TObject {
    DECLARE_CLASS(TPersistent, TObject)
public:
    // Copies from the source; the base asks the source to assign itself to
    // this object, whose base raises EConvertError "Cannot assign a %s to a %s"
    // (the source's class name or "nil", then this class's name).
    virtual void Assign(TPersistent* source);
    virtual void AssignTo(TPersistent* dest);
    // Adds properties that the component streams write beside the declared
    // ones (binary data, values kept in another form).
    virtual void DefineProperties(TFiler* filer) {}
    // The object this one belongs to in name paths; nil in the base.
    virtual TPersistent* GetOwner() const { return nullptr; }
    // "Owner path.ClassName", or the class name without an owner.
    virtual UnicodeString GetNamePath() const;
};

class TCollection;

enum TCollectionNotification : Byte { cnAdded, cnExtracting, cnDeleting };

class TCollectionItem : public TPersistent {
    DECLARE_CLASS(TCollectionItem, TPersistent)
public:
    // Joins the collection, when one is given; the collection checks the
    // item's class and is told of it once the item is fully constructed.
    explicit TCollectionItem(TCollection* collection);
    ~TCollectionItem() override;
    void AfterConstruction() override;

    TCollection* Collection() const { return FCollection; }
    // Moves the item to another collection (nil: out of any).
    virtual void SetCollection(TCollection* value);
    // Unique in its collection, never reused.
    Integer ID() const { return FID; }
    // The position in the collection; -1 outside one. Setting it moves the item.
    Integer Index() const;
    virtual void SetIndex(Integer value);
    UnicodeString DisplayName() const { return GetDisplayName(); }
    virtual UnicodeString GetDisplayName() const { return ClassName(); }
    virtual void SetDisplayName(const UnicodeString& value);

    TPersistent* GetOwner() const override;
    // "Collection path[Index]".
    UnicodeString GetNamePath() const override;

protected:
    // Tells the collection of a change of this item, or of all items.
    void Changed(bool allItems);

private:
    friend class TCollection;
    TCollection* FCollection = nullptr;
    Integer FID = 0;
};

class TCollection : public TPersistent {
    DECLARE_CLASS(TCollection, TPersistent)
public:
    // The item class must derive from TCollectionItem (EInvalidCast otherwise).
    explicit TCollection(TClass itemClass);
    ~TCollection() override;

    // A new item of the item class at the end, or at an index.
    TCollectionItem* Add();
    TCollectionItem* Insert(Integer index);
    // Frees the item at the index.
    void Delete(Integer index);
    void Clear();
    // Updates nest; the last EndUpdate reports one change.
    virtual void BeginUpdate();
    virtual void EndUpdate();
    // From another collection: a copy of each item, assigned from the source's.
    void Assign(TPersistent* source) override;

    Integer Count() const { return Integer(FItems.size()); }
    TClass ItemClass() const { return FItemClass; }
    // Index 0..Count-1, else EListError "List index out of bounds (%d)".
    TCollectionItem* Items(Integer index) const;
    // Assigns the value to the item at the index.
    void SetItem(Integer index, TCollectionItem* value);
    TCollectionItem* FindItemID(Integer id) const;
    TPersistent* Owner() const { return GetOwner(); }
    Integer UpdateCount() const { return FUpdateCount; }
    // The name of the owner's published property that holds this collection.
    UnicodeString PropName() const;
    void SetPropName(const UnicodeString& value) { FPropName = value; }
    // "Owner path.PropName", or the class name.
    UnicodeString GetNamePath() const override;

protected:
    // An item was added, or is being extracted or deleted.
    virtual void Notify(TCollectionItem* item, TCollectionNotification action) {}
    // Reports a change of all items unless updates are running.
    void Changed();
    // A change of the item (nil: of all items or of the item list).
    virtual void Update(TCollectionItem* item) {}
    virtual void SetItemName(TCollectionItem* item) {}

private:
    friend class TCollectionItem;
    // Insertion is in two steps, so that the second sees the item's own class
    // when the item joins from its constructor.
    void AttachItem(TCollectionItem* item);
    void ItemAdded(TCollectionItem* item);
    void RemoveItem(TCollectionItem* item);
    void CheckIndex(Integer index) const;

    TClass FItemClass;
    std::vector<TCollectionItem*> FItems;
    Integer FUpdateCount = 0;
    Integer FNextID = 0;
    mutable UnicodeString FPropName;
};

// A collection that names its owner.
class TOwnedCollection : public TCollection {
    DECLARE_CLASS(TOwnedCollection, TCollection)
public:
    TOwnedCollection(TPersistent* owner, TClass itemClass) : TCollection(itemClass), FOwner(owner) {}
    TPersistent* GetOwner() const override { return FOwner; }

private:
    TPersistent* FOwner;
};
