/*
 * Stores texts with an attached object and interface in one array, and builds text conversion,
 * file access, sorting and name=value lookup on top of it. Add, Append and SetText all end in the
 * virtual Insert, where the sorted descendant finds the place by binary search and refuses
 * duplicates. Loading runs from file or resource to stream to SetText, and saving turns the items
 * back into CR LF lines. Bulk changes such as Assign, SetText and Sort run between BeginUpdate and
 * EndUpdate.
 */
#include "NUX/Base/NUX.Classes.StringList.h"

#include <algorithm>

#include "Common/Common.IniText.h"
#include "NUX/Base/NUX.Threading.Sorting.h"
#include "NUX/Base/NUX.Utils.Stream.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "platform/classes/Strings.h"
#include "platform/rtl/Format.h"

IMPLEMENT_CLASS(TNUXStringList,
                [](TClassBuilder<TNUXStringList>& c) { c.Implements<IStringReceiver, INUXUpdateLock>(); })
IMPLEMENT_CLASS(TNUXSortedStrings)

namespace {

Integer CompareTextCaseSensitive(const TNUXStringListItem& item1, const TNUXStringListItem& item2)
{
    return WideCompare(item1.FString, item2.FString, false);
}

Integer CompareLogicalIgnoringCase(const TNUXStringListItem& item1, const TNUXStringListItem& item2)
{
    return WideCompareLogical(item1.FString, item2.FString, true);
}

// At least the line count of SetText, and rarely more.
Integer CountLineBreaks(std::u16string_view text)
{
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        // A CR counts only when no LF follows, so "a\r\nb" gives 1. U+2028 followed by CR LF gives
        // 2 although it ends a single line, which merely reserves one item too many.
        count += c == u'\n' || c == u'\u2028' || (c == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n'));
    }
    // Capped one below the maximum because SetText adds 1 for an unterminated last line.
    return Integer(std::min<size_t>(count, INT32_MAX - 1));
}

// Brackets a bulk change with the list's update lock.
class TStringListUpdate {
public:
    // Brackets nest: Assign holds one while Append opens another, so a descendant that overrides
    // the pair has to allow for that. The destructor also closes the bracket when an exception
    // leaves the scope.
    explicit TStringListUpdate(TNUXStringList* list) : FList(list) { FList->BeginUpdate(); }
    ~TStringListUpdate() { FList->EndUpdate(); }
    TStringListUpdate(const TStringListUpdate&) = delete;
    TStringListUpdate& operator=(const TStringListUpdate&) = delete;

private:
    TNUXStringList* FList;
};

} // namespace

// --- TNUXStringList -------------------------------------------------------

TNUXStringList::TNUXStringList(const UnicodeString& text, bool splitText)
{
    // Virtual calls made during construction stop at this class, so a descendant's Insert takes no
    // part here. Without splitting, even an empty text becomes one item.
    if (splitText)
        TNUXStringList::SetText(text);
    else
        AddEx(text);
}

void TNUXStringList::Grow()
{
    size_t capacity = FList.capacity();
    // Starting from 0, the requested capacities run 4, 8, 12, 28, 44, 60, 76, and from there grow
    // by a quarter, to 95 next.
    FList.reserve(capacity + (capacity > 64 ? capacity / 4 : capacity > 8 ? 16 : 4));
}

Integer TNUXStringList::Add(const UnicodeString& s, TObject* object, IUnknown* intf)
{
    return Insert(Count(), s, object, intf);
}

Integer TNUXStringList::Add(const UnicodeString& s, TObject* object) { return Insert(Count(), s, object, nullptr); }

void TNUXStringList::AddEx(const UnicodeString& s) { Insert(Count(), s, nullptr, nullptr); }

Integer TNUXStringList::Insert(Integer index, const UnicodeString& s, TObject* object, IUnknown* intf)
{
    if (index < 0 || index > Count())
        return -1;
    if (FList.size() == FList.capacity())
        Grow();
    FList.insert(FList.begin() + index, TNUXStringListItem{TComPtr<IUnknown>(intf), object, s});
    return index;
}

void TNUXStringList::Append(TNUXStringList* source)
{
    TStringListUpdate update(this);
    AdjustCapacity(source->Count());
    // Goes through the virtual Insert, so a sorted destination puts each text in its place and
    // skips those it already has.
    for (const TNUXStringListItem& item : source->FList)
        Add(item.FString, item.FObject, item.FInterface.Get());
}

void TNUXStringList::Assign(TPersistent* source)
{
    auto* list = dynamic_cast<TNUXStringList*>(source);
    if (!list) {
        inherited::Assign(source);
        return;
    }
    // Clear would otherwise empty the source before Append reads it.
    if (list == this)
        return;
    // Only the items are replaced; the delimiter, the case flag and Data keep this list's own
    // values.
    TStringListUpdate update(this);
    Clear();
    Append(list);
}

void TNUXStringList::AssignTo(TPersistent* dest)
{
    auto* strings = dynamic_cast<TStrings*>(dest);
    if (!strings) {
        inherited::AssignTo(dest);
        return;
    }
    strings->BeginUpdate();
    try {
        strings->Clear();
        strings->SetCapacity(Count());
        for (const TNUXStringListItem& item : FList)
            strings->AddObject(item.FString, item.FObject);
    } catch (...) {
        strings->EndUpdate();
        throw;
    }
    strings->EndUpdate();
}

TNUXStringList* TNUXStringList::Clone()
{
    auto* clone = static_cast<TNUXStringList*>(CreateObject(ClassType()));
    try {
        clone->Assign(this);
    } catch (...) {
        Free(clone);
        throw;
    }
    return clone;
}

bool TNUXStringList::Delete(Integer index) { return DeleteRange(index, 1); }

bool TNUXStringList::DeleteRange(Integer index, Integer count)
{
    // Subtracting avoids the overflow that index + count could cause. With 5 items, index 3 allows
    // a count of 2 at most.
    if (!IsValid(index) || count <= 0 || count > Count() - index)
        return false;
    FList.erase(FList.begin() + index, FList.begin() + index + count);
    return true;
}

// Keeps the capacity for refilling, whereas Clear swaps in an empty array to release the memory.
void TNUXStringList::DeleteAll() { FList.clear(); }

void TNUXStringList::Clear() { std::vector<TNUXStringListItem>().swap(FList); }

Integer TNUXStringList::Remove(const UnicodeString& s)
{
    Integer index = IndexOf(s);
    // When nothing was found the index is -1, which DeleteRange rejects.
    Delete(index);
    return index;
}

Integer TNUXStringList::Remove(TObject* object)
{
    Integer index = IndexOfObject(object);
    Delete(index);
    return index;
}

Integer TNUXStringList::IndexOf(const UnicodeString& s)
{
    for (size_t i = 0; i < FList.size(); ++i)
        if (WideCompare(FList[i].FString, s, FIgnoryCase) == 0)
            return Integer(i);
    return -1;
}

Integer TNUXStringList::IndexOfObject(TObject* object) const
{
    for (size_t i = 0; i < FList.size(); ++i)
        if (FList[i].FObject == object)
            return Integer(i);
    return -1;
}

Integer TNUXStringList::IndexOfName(std::u16string_view name) const
{
    for (Integer i = Count() - 1; i >= 0; --i) {
        std::u16string_view s = FList[size_t(i)].FString;
        // The length test comes first because it guards the read at name.size(). For the name "a",
        // "a=1" matches, but "ab=1" has 'b' where the delimiter must be. Among items with the same
        // name the last one wins.
        if (s.size() > name.size() && s[name.size()] == FDelimiter &&
            WideCompare(s.substr(0, name.size()), name, FIgnoryCase) == 0)
            return i;
    }
    return -1;
}

void TNUXStringList::Exchange(Integer index1, Integer index2)
{
    if (index1 != index2 && IsValid(index1) && IsValid(index2))
        std::swap(FList[size_t(index1)], FList[size_t(index2)]);
}

void TNUXStringList::AdjustCapacity(Integer countOfItemsToAdd)
{
    if (countOfItemsToAdd > 0)
        FList.reserve(FList.size() + size_t(countOfItemsToAdd));
}

void TNUXStringList::SetCapacity(Integer capacity)
{
    // A negative request counts as 0, and the result is raised to the item count: with 5 items,
    // asking for 2 gives 5.
    size_t wanted = std::max(size_t(std::max(capacity, 0)), FList.size());
    if (wanted > FList.capacity()) {
        FList.reserve(wanted);
    } else if (wanted < FList.capacity()) {
        // A vector's reserve never shrinks it, so the items move into a smaller one that takes its
        // place.
        std::vector<TNUXStringListItem> list;
        list.reserve(wanted);
        std::move(FList.begin(), FList.end(), std::back_inserter(list));
        FList.swap(list);
    }
}

UnicodeString TNUXStringList::GetAsText(std::u16string_view delimiter, bool endDelimiter) const
{
    // Besides answering "", this keeps the unsigned size() - 1 below from wrapping round.
    if (FList.empty())
        return {};
    size_t length = delimiter.size() * (FList.size() - (endDelimiter ? 0 : 1));
    for (const TNUXStringListItem& item : FList)
        length += item.FString.size();
    UnicodeString text;
    text.reserve(length);
    for (size_t i = 0; i < FList.size(); ++i) {
        text += FList[i].FString;
        if (endDelimiter || i + 1 < FList.size())
            text += delimiter;
    }
    return text;
}

void TNUXStringList::SetText(std::u16string_view value)
{
    TStringListUpdate update(this);
    // Releases the old items before splitting, so `value` must not view the text of one of them.
    Clear();
    AdjustCapacity(CountLineBreaks(value) + 1);
    WideSplitLines(value, [&](std::u16string_view line) { AddEx(UnicodeString(line)); });
}

void TNUXStringList::LoadFromStream(TStream* stream, TEncoding* encoding)
{
    TStringListUpdate update(this);
    // The whole text is read before SetText clears anything, so an exception while reading leaves
    // the items untouched.
    UnicodeString text;
    StreamReadText(stream, encoding, text);
    SetText(text);
}

bool TNUXStringList::LoadFromFile(const UnicodeString& fileName, TEncoding* encoding)
{
    std::unique_ptr<TNUXBufferedFileStream> stream;
    if (!TryOpenBufferedFileForReading(fileName, stream))
        return false;
    LoadFromStream(stream.get(), encoding);
    return true;
}

void TNUXStringList::LoadFromResource(HINSTANCE instance, std::u16string_view name, std::u16string_view type)
{
    TResourceStream stream(instance, name, type);
    LoadFromStream(&stream);
}

void TNUXStringList::SaveToStream(TStream* stream, TEncoding* encoding)
{
    StreamWriteText(stream, Text(), encoding, true);
}

bool TNUXStringList::SaveToFile(const UnicodeString& fileName, TEncoding* encoding)
{
    // The temporary file replaces the old one by renaming, which a read-only
    // file allows too; its permissions are kept.
    try {
        SaveBufferedFile(fileName, [&](TStream* stream) { SaveToStream(stream, encoding); });
        return true;
    } catch (const EWriteError&) {
        // A write failure reaches the caller as an exception; false is kept for EFCreateError and
        // EOSError, and other exception types pass through as well.
        throw;
    } catch (const EFCreateError&) {
        return false;
    } catch (const EOSError&) {
        return false;
    }
}

void TNUXStringList::Sort() { Sort(&CompareTextCaseSensitive, true); }

void TNUXStringList::Sort(TNUXStringListCompareProc compare, bool useThreading)
{
    TStringListUpdate update(this);
    TNUXMultiThreadStringListSorter::Sort(this, compare, useThreading);
}

void TNUXStringList::SortLogical() { Sort(&CompareLogicalIgnoringCase, Count() > 1000); }

Integer TNUXStringList::RemoveDuplicates()
{
    TStringListUpdate update(this);
    Integer deleted = 0;
    // Going backwards, a deletion does not shift the items still to be checked, and the earliest
    // of equal items survives. With "a", "B", "A" and case ignored, IndexOf answers 0 for item 2,
    // which goes, and 1 for item 1, which stays. Each step searches from the start, so the time
    // grows with the square of the count.
    for (Integer i = Count() - 1; i > 0; --i)
        if (IndexOf(FList[size_t(i)].FString) < i) {
            Delete(i);
            ++deleted;
        }
    return deleted;
}

void TNUXStringList::SetString(Integer index, const UnicodeString& value)
{
    if (IsValid(index))
        FList[size_t(index)].FString = value;
}

void TNUXStringList::SetObject(Integer index, TObject* object)
{
    if (IsValid(index))
        FList[size_t(index)].FObject = object;
}

TComPtr<IUnknown> TNUXStringList::Interfaces(Integer index) const
{
    return IsValid(index) ? FList[size_t(index)].FInterface : nullptr;
}

void TNUXStringList::SetInterface(Integer index, IUnknown* intf)
{
    if (IsValid(index))
        FList[size_t(index)].FInterface = intf;
}

UnicodeString TNUXStringList::Names(Integer index) const
{
    const UnicodeString s = Strings(index);
    size_t p = s.find(FDelimiter);
    return p == s.npos ? UnicodeString() : s.substr(0, p);
}

UnicodeString TNUXStringList::ValueFromIndex(Integer index) const
{
    const UnicodeString s = Strings(index);
    // Only the first delimiter splits: "a=b=c" has the name "a" and the value "b=c".
    size_t p = s.find(FDelimiter);
    return p == s.npos ? s : s.substr(p + 1);
}

UnicodeString TNUXStringList::ValueFromName(std::u16string_view name) const
{
    Integer index = IndexOfName(name);
    return index < 0 ? UnicodeString() : ValueFromIndex(index);
}

void TNUXStringList::SetValueFromName(const UnicodeString& name, const UnicodeString& value)
{
    // An empty value is stored as "name=" and does not remove the item. When the name exists only
    // the text is replaced, so the item's object and interface remain.
    UnicodeString item = name + FDelimiter + value;
    Integer index = IndexOfName(name);
    if (index < 0)
        AddEx(item);
    else
        SetString(index, item);
}

// --- TNUXSortedStrings ----------------------------------------------------

bool TNUXSortedStrings::Find(std::u16string_view s, Integer& index) const
{
    bool found = false;
    Integer lo = 0, hi = Count() - 1;
    while (lo <= hi) {
        Integer mid = (lo + hi) / 2;
        Integer c = WideCompare(FList[size_t(mid)].FString, s, FIgnoryCase);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            // On a match, lo = mid with hi already at mid - 1 ends the loop there. Without one, lo
            // stops at the insertion place: for "d" in "a", "c", "e", lo goes from 0 to 2, hi
            // drops to 1 and the index is 2.
            if (c == 0) {
                found = true;
                lo = mid;
            }
        }
    }
    index = lo;
    return found;
}

Integer TNUXSortedStrings::IndexOf(const UnicodeString& s)
{
    Integer index;
    return Find(s, index) ? index : -1;
}

Integer TNUXSortedStrings::Insert(Integer index, const UnicodeString& s, TObject* object, IUnknown* intf)
{
    // Find overwrites the caller's index with the sorted place. A text already present leaves the
    // existing item as it was, including its object and interface.
    if (Find(s, index))
        return -1;
    return TNUXStringList::Insert(index, s, object, intf);
}

void TNUXSortedStrings::SetString(Integer index, const UnicodeString& value)
{
    TNUXStringList::SetString(index, value);
    // The item may move, so the caller cannot count on `index` still naming it afterwards.
    Sort();
}
