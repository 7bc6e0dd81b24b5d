#pragma once
// The class library's pointer list TList and the owning TObjectList.
//
// Descendants see every insertion and removal of a non-nil item through the
// virtual Notify, called after the list is consistent again. Free runs Clear
// from BeforeDestruction, so those overrides also see the items of a list
// being freed.
#include "platform/classes/Object.h"

enum TListNotification { lnAdded, lnExtracted, lnDeleted };

// <0, 0 or >0 as item1 sorts before, with or after item2.
using TListSortCompare = Integer (*)(void* item1, void* item2);

inline constexpr Integer MaxListSize = 0x7FFFFFFF / 16;
inline constexpr const char16_t* SListIndexError = u"List index out of bounds (%d)";
inline constexpr const char16_t* SListCapacityError = u"List capacity out of bounds (%d)";
inline constexpr const char16_t* SListCountError = u"List count out of bounds (%d)";

class TList : public TObject {
    DECLARE_CLASS(TList, TObject)
public:
    TList() = default;
    ~TList() override;
    void BeforeDestruction() override;

    Integer Add(void* item);
    // Index 0..Count.
    void Insert(Integer index, void* item);
    void Delete(Integer index);
    // Deletes the first occurrence; its former index, or -1.
    Integer Remove(void* item);
    // Takes the first occurrence out, notifying lnExtracted instead of
    // lnDeleted; nil when absent.
    void* Extract(void* item);
    Integer IndexOf(void* item) const;
    void Exchange(Integer index1, Integer index2);
    // Moves without notifications.
    void Move(Integer curIndex, Integer newIndex);
    // Removes the nil items, keeping the order of the others.
    void Pack();
    // Quicksort, not stable.
    void Sort(TListSortCompare compare);
    virtual void Clear();
    TList* Expand();

    void* First() const { return Items(0); }
    void* Last() const { return Items(FCount - 1); }
    void* Items(Integer index) const;
    // Notifies the old item as deleted, then the new one as added.
    void SetItems(Integer index, void* item);
    Integer Count() const { return FCount; }
    // Growing fills with nil; shrinking deletes from the end.
    void SetCount(Integer count);
    Integer Capacity() const { return FCapacity; }
    void SetCapacity(Integer capacity);
    void** List() const { return FList; }

protected:
    virtual void Notify(void* item, TListNotification action) {}
    // By 4 up to a capacity of 8, by 16 up to 64, then by a quarter.
    virtual void Grow();
    [[noreturn]] static void Error(const char16_t* message, Integer data);

private:
    void CheckIndex(Integer index) const;

    void** FList = nullptr;
    Integer FCount = 0;
    Integer FCapacity = 0;
};

// A list of objects that, while OwnsObjects is set, frees every object deleted
// from it (Delete, Remove, Clear, SetItems, SetCount, freeing the list) and
// never one that is extracted.
class TObjectList : public TList {
    DECLARE_CLASS(TObjectList, TList)
public:
    TObjectList() = default;
    explicit TObjectList(bool ownsObjects) : FOwnsObjects(ownsObjects) {}
    template <class T>
    TObjectList(T*) = delete; // not an owner: keeps pointers from passing as the flag
    ~TObjectList() override;

    Integer Add(TObject* object) { return TList::Add(object); }
    void Insert(Integer index, TObject* object) { TList::Insert(index, object); }
    Integer Remove(TObject* object) { return TList::Remove(object); }
    TObject* Extract(TObject* object) { return static_cast<TObject*>(TList::Extract(object)); }
    Integer IndexOf(TObject* object) const { return TList::IndexOf(object); }
    TObject* First() const { return static_cast<TObject*>(TList::First()); }
    TObject* Last() const { return static_cast<TObject*>(TList::Last()); }
    TObject* Items(Integer index) const { return static_cast<TObject*>(TList::Items(index)); }
    void SetItems(Integer index, TObject* object) { TList::SetItems(index, object); }
    bool OwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(bool value) { FOwnsObjects = value; }

protected:
    void Notify(void* item, TListNotification action) override;

private:
    bool FOwnsObjects = true;
};

namespace detail {
// "%d" of a list error message filled with `data`.
UnicodeString ListErrorMessage(const char16_t* message, Integer data);

// Sorts the items l..r in the class library's quicksort order: compare(i, p)
// compares the items at i and at the pivot index p, exchange(i, j) swaps two
// items. The scans are bounded, so a comparison that contradicts itself can
// misorder but never reach outside the range; the smaller part is sorted by
// recursion, so the depth stays logarithmic.
template <class Compare, class Exchange>
void QuickSort(Integer l, Integer r, Compare& compare, Exchange& exchange)
{
    while (l < r) {
        Integer i = l, j = r;
        Integer p = Integer((Cardinal(l) + Cardinal(r)) >> 1);
        do {
            while (i < r && compare(i, p) < 0)
                ++i;
            while (j > l && compare(j, p) > 0)
                --j;
            if (i <= j) {
                if (i != j)
                    exchange(i, j);
                if (p == i)
                    p = j;
                else if (p == j)
                    p = i;
                ++i;
                --j;
            }
        } while (i <= j);
        if (j - l < r - i) {
            QuickSort(l, j, compare, exchange);
            l = i;
        } else {
            QuickSort(i, r, compare, exchange);
            r = j;
        }
    }
}
} // namespace detail
