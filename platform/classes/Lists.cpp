/*
 * Manages a growing array of untyped pointers and, in the owning descendant, frees the objects
 * that leave it by deletion. Remove, SetCount and Clear take items out through Delete, which
 * closes the gap before calling Notify, and the owning override acts there; Extract blanks the
 * slot first so that the same path stays silent. Exchange, Move, Pack and Sort rearrange the array
 * without Notify.
 */
#include "platform/classes/Lists.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

IMPLEMENT_CLASS(TList)
IMPLEMENT_CLASS(TObjectList)

UnicodeString detail::ListErrorMessage(const char16_t* message, Integer data)
{
    UnicodeString text = message;
    if (size_t at = text.find(u"%d"); at != UnicodeString::npos)
        text.replace(at, 2, AsciiToString(std::to_string(data)));
    return text;
}

// TList

TList::~TList()
{
    // Only the block goes here: in a base destructor virtual calls no longer reach a descendant's
    // Notify, so the items must have been reported earlier.
    std::free(FList);
}

void TList::BeforeDestruction()
{
    Clear();
}

void TList::Error(const char16_t* message, Integer data)
{
    throw EListError(detail::ListErrorMessage(message, data));
}

void TList::CheckIndex(Integer index) const
{
    // As unsigned, a negative index is larger than any count, so one comparison covers both ends;
    // an empty list refuses every index.
    if (Cardinal(index) >= Cardinal(FCount))
        Error(SListIndexError, index);
}

void TList::Grow()
{
    // From empty the capacities run 4, 8, 12, 28, 44, 60, 76, 95.
    Integer delta = FCapacity > 64 ? FCapacity / 4 : FCapacity > 8 ? 16 : 4;
    SetCapacity(FCapacity + delta);
}

void TList::SetCapacity(Integer capacity)
{
    // Refusing a capacity below the count keeps items from vanishing without Notify.
    if (capacity < FCount || capacity > MaxListSize)
        Error(SListCapacityError, capacity);
    if (capacity == FCapacity)
        return;
    if (capacity == 0) {
        std::free(FList);
        FList = nullptr;
    } else {
        // On failure realloc leaves the old block alive, so FList is replaced only after the
        // check.
        void* list = std::realloc(FList, size_t(capacity) * sizeof(void*));
        if (!list)
            throw EOutOfMemory(SOutOfMemory);
        FList = static_cast<void**>(list);
    }
    FCapacity = capacity;
}

void TList::SetCount(Integer count)
{
    if (count < 0 || count > MaxListSize)
        Error(SListCountError, count);
    if (count > FCapacity)
        SetCapacity(count);
    if (count > FCount) {
        std::fill(FList + FCount, FList + count, nullptr);
        FCount = count;
    } else {
        // From the end, one at a time: an item's deletion may take others
        // out of the list (an owned component freeing the ones it owns).
        while (FCount > count)
            Delete(FCount - 1);
    }
}

TList* TList::Expand()
{
    if (FCount == FCapacity)
        Grow();
    return this;
}

Integer TList::Add(void* item)
{
    Integer index = FCount;
    if (index == FCapacity)
        Grow();
    FList[index] = item;
    ++FCount;
    if (item)
        Notify(item, lnAdded);
    return index;
}

void TList::Insert(Integer index, void* item)
{
    if (index < 0 || index > FCount)
        Error(SListIndexError, index);
    if (FCount == FCapacity)
        Grow();
    std::memmove(FList + index + 1, FList + index, size_t(FCount - index) * sizeof(void*));
    FList[index] = item;
    ++FCount;
    if (item)
        Notify(item, lnAdded);
}

void TList::Delete(Integer index)
{
    CheckIndex(index);
    void* item = FList[index];
    // Counting down first gives the number of items to shift: deleting index 1 of 5 moves 3.
    --FCount;
    std::memmove(FList + index, FList + index + 1, size_t(FCount - index) * sizeof(void*));
    if (item)
        Notify(item, lnDeleted);
}

Integer TList::Remove(void* item)
{
    Integer index = IndexOf(item);
    if (index >= 0)
        Delete(index);
    return index;
}

void* TList::Extract(void* item)
{
    Integer index = IndexOf(item);
    if (index < 0)
        return nullptr;
    FList[index] = nullptr; // so Delete reports nothing
    Delete(index);
    Notify(item, lnExtracted);
    return item;
}

Integer TList::IndexOf(void* item) const
{
    void** end = FList + FCount;
    void** found = std::find(FList, end, item);
    return found == end ? -1 : Integer(found - FList);
}

void TList::Exchange(Integer index1, Integer index2)
{
    CheckIndex(index1);
    CheckIndex(index2);
    std::swap(FList[index1], FList[index2]);
}

void TList::Move(Integer curIndex, Integer newIndex)
{
    if (curIndex == newIndex)
        return;
    CheckIndex(newIndex);
    CheckIndex(curIndex);
    // The new index is the final position: moving 0 to 2 in A B C D shifts B and C down and gives
    // B C A D.
    void* item = FList[curIndex];
    if (curIndex < newIndex)
        std::memmove(FList + curIndex, FList + curIndex + 1, size_t(newIndex - curIndex) * sizeof(void*));
    else
        std::memmove(FList + newIndex + 1, FList + newIndex, size_t(curIndex - newIndex) * sizeof(void*));
    FList[newIndex] = item;
}

void TList::Pack()
{
    FCount = Integer(std::remove(FList, FList + FCount, nullptr) - FList);
}

void TList::Sort(TListSortCompare compare)
{
    if (FCount < 2)
        return;
    void** list = FList;
    auto compareAt = [list, compare](Integer i, Integer j) { return compare(list[i], list[j]); };
    auto exchange = [list](Integer i, Integer j) { std::swap(list[i], list[j]); };
    // Both lambdas work on the block taken above, so the comparison must not resize the list.
    detail::QuickSort(0, FCount - 1, compareAt, exchange);
}

void TList::Clear()
{
    // The count must reach 0 first, since SetCapacity refuses a value below it.
    SetCount(0);
    SetCapacity(0);
}

void* TList::Items(Integer index) const
{
    CheckIndex(index);
    return FList[index];
}

void TList::SetItems(Integer index, void* item)
{
    CheckIndex(index);
    void* old = FList[index];
    // Without this, setting the same object again would make an owning list free it and keep the
    // dangling pointer.
    if (item == old)
        return;
    FList[index] = item;
    if (old)
        Notify(old, lnDeleted);
    if (item)
        Notify(item, lnAdded);
}

// TObjectList

TObjectList::~TObjectList()
{
    // Reached without Free's Clear only when deleted directly.
    Clear();
}

void TObjectList::Notify(void* item, TListNotification action)
{
    if (FOwnsObjects && action == lnDeleted)
        Free(static_cast<TObject*>(item));
    // By now an owned item may be freed, so the inherited call gets it as an address only.
    TList::Notify(item, action);
}
