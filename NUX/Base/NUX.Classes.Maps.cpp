/*
 * Keeps strings unique in two ways. The hash set is really a sorted array: Find does a binary
 * search, and its index serves as the place to delete or to insert, which keeps the order intact.
 * The shared table hashes text into chained buckets and hands out one stored string for equal
 * text.
 */
#include "NUX/Base/NUX.Classes.Maps.h"

#include <cstring>

#include "NUX/Base/NUX.Hashes.h"
#include "platform/os/Locale.h"

// --- TNUXStringHashSet -------------------------------------------------------

IMPLEMENT_CLASS(TNUXStringHashSet)

bool TNUXStringHashSet::Find(const char16_t* chars, Integer length, Integer& index) const
{
    // Items are ordered by length, then by content. In {"b", "aa", "ab"}, looking for "c" meets
    // the longer "aa", then "b", and ends with index 1, the place to insert. The content order
    // depends on FIgnoreCase, so items must have been inserted under the setting used to search.
    Integer lo = 0, hi = FData.Count() - 1;
    while (lo <= hi) {
        Integer mid = (lo + hi) / 2;
        const UnicodeString& item = FData[mid];
        Integer c;
        if (Integer(item.size()) != length)
            c = Integer(item.size()) < length ? -1 : 1;
        else if (FIgnoreCase)
            c = LocaleCompare(item.data(), item.size(), chars, size_t(length), true);
        else
            c = std::memcmp(item.data(), chars, size_t(length) * sizeof(char16_t));
        if (c == 0) {
            index = mid;
            return true;
        }
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    index = lo;
    return false;
}

bool TNUXStringHashSet::Contains(const char16_t* chars, Integer length) const
{
    Integer index;
    return Find(chars, length, index);
}

bool TNUXStringHashSet::Exclude(const char16_t* chars, Integer length)
{
    Integer index;
    if (!Find(chars, length, index))
        return false;
    FData.Delete(index);
    return true;
}

bool TNUXStringHashSet::Include(const UnicodeString& value)
{
    Integer index;
    if (Find(value.data(), Integer(value.size()), index))
        return false;
    FData.Insert(index, value);
    return true;
}

bool TNUXStringHashSet::Include(const char16_t* chars, Integer length)
{
    Integer index;
    if (Find(chars, length, index))
        return false;
    FData.Insert(index, UnicodeString(chars, size_t(length)));
    return true;
}

bool TNUXStringHashSet::Include(TNUXCustomHashSet<UnicodeString>* other, bool autoFree)
{
    if (!other)
        return false;
    bool added = false;
    try {
        // Include stands before the || so that it still runs for the remaining strings once one
        // was added. If it throws, those already added stay.
        for (const UnicodeString& s : other->ToArray())
            added = Include(s) || added;
    } catch (...) {
        if (autoFree)
            Free(other);
        throw;
    }
    if (autoFree)
        Free(other);
    return added;
}

std::vector<UnicodeString> TNUXStringHashSet::ToArray() const { return {FData.begin(), FData.end()}; }

// --- TNUXStringSharedTable ---------------------------------------------------

IMPLEMENT_CLASS(TNUXStringSharedTable)

TNUXStringSharedTable::TNUXStringSharedTable() : FTable(new TItem*[TableSize]()) {}

TNUXStringSharedTable::~TNUXStringSharedTable()
{
    // The exchange steps to the next item before the current one is deleted.
    for (Cardinal i = 0; i < TableSize; ++i)
        for (TItem* item = FTable[i]; item;)
            delete std::exchange(item, item->Next);
}

// A given source must hold the same text as chars, since it is stored under their hash. The
// reference points into the table's own item, so it must not outlive the table.
const UnicodeString& TNUXStringSharedTable::Share(const char16_t* chars, Integer length, const UnicodeString* source)
{
    size_t bytes = size_t(std::max(length, 0)) * sizeof(char16_t);
    Cardinal hash = BobJenkinsHash(chars, bytes, 0);
    TItem** link = &FTable[hash % TableSize];
    // When nothing matches, link ends at the chain's final null pointer, where the new item is
    // attached.
    for (; *link; link = &(*link)->Next) {
        const TItem& item = **link;
        if (item.ValueHash == hash && item.Value.size() * sizeof(char16_t) == bytes &&
            std::memcmp(item.Value.data(), chars, bytes) == 0)
            return item.Value;
    }
    *link = new TItem{nullptr, source ? *source : UnicodeString(chars, bytes / sizeof(char16_t)), hash};
    return (*link)->Value;
}
