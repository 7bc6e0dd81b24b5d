/*
 * Keeps lists of strings, each with an optional object, and converts them to and from line text,
 * delimited text, name and value pairs, streams and files. TStrings builds this on a few virtual
 * primitives such as Get, GetCount, Insert, Delete and Clear; TStringList supplies them over a
 * vector. Bulk work runs between BeginUpdate and EndUpdate, whose shared counter silences the
 * Changing and Changed calls inside. Changes by index in TStringList check their arguments, call
 * Changing, alter FList, then call Changed. While FSorted is set, Find places new items and looks
 * up text by binary search, which relies on the order CompareStrings defines.
 */
#include "platform/classes/Strings.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/os/Locale.h"

IMPLEMENT_CLASS(TStrings)
IMPLEMENT_CLASS(TStringList)

namespace {
// Runs `change` inside BeginUpdate / EndUpdate, closing the bracket also when
// it raises.
template <class F>
void Updating(TStrings* strings, F&& change)
{
    // Stays outside the try: if BeginUpdate raises, say from an OnChanging handler, the count has
    // not gone up yet and there is nothing to close.
    strings->BeginUpdate();
    try {
        change();
    } catch (...) {
        strings->EndUpdate();
        throw;
    }
    strings->EndUpdate();
}

bool NeedsQuotes(std::u16string_view s, char16_t delimiter, char16_t quote)
{
    // Blanks and control characters count because a non-strict SplitDelimited ends an unquoted
    // item at them. An empty string needs no quotes here; JoinDelimited treats a lone empty item
    // itself.
    for (char16_t c : s)
        if (c <= u' ' || c == quote || c == delimiter)
            return true;
    return false;
}

// The quoted part that starts at text[p]: doubled quotes inside stand for
// one; without a closing quote it runs to the end. Leaves p behind it.
UnicodeString ExtractQuoted(const UnicodeString& text, size_t& p, char16_t quote)
{
    UnicodeString out;
    for (++p; p < text.size(); ++p) {
        if (text[p] == quote) {
            // For "a""b",c the pair in the middle adds one quote, the next single quote ends the
            // part, and p stops on the comma with a"b as the result.
            if (p + 1 < text.size() && text[p + 1] == quote) {
                ++p;
            } else {
                ++p;
                break;
            }
        }
        out += text[p];
    }
    return out;
}
} // namespace

// TStrings

void TStrings::Error(const char16_t* message, Integer data)
{
    throw EStringListError(detail::ListErrorMessage(message, data));
}

Integer TStrings::Add(const UnicodeString& s)
{
    // The count before the insert is the new index, which holds only where Insert puts the item at
    // the place asked for. TStringList overrides Add because a sorted list picks the place itself.
    Integer index = GetCount();
    Insert(index, s);
    return index;
}

Integer TStrings::AddObject(const UnicodeString& s, TObject* object)
{
    Integer index = Add(s);
    PutObject(index, object);
    return index;
}

void TStrings::AddStrings(TStrings* strings)
{
    Updating(this, [&] {
        // The count is read once, so adding a list to itself stops after the original items
        // instead of chasing its own growth.
        for (Integer i = 0, n = strings->GetCount(); i < n; ++i)
            AddObject(strings->Get(i), strings->GetObject(i));
    });
}

void TStrings::Assign(TPersistent* persistent)
{
    auto* source = dynamic_cast<TStrings*>(persistent);
    if (!source)
        return TPersistent::Assign(persistent);
    // Without this test, Clear would empty the source before its items are copied.
    if (source == this)
        return;
    Updating(this, [&] {
        Clear();
        FDelimiter = source->FDelimiter;
        FQuoteChar = source->FQuoteChar;
        FNameValueSeparator = source->FNameValueSeparator;
        FStrictDelimiter = source->FStrictDelimiter;
        FWriteBOM = source->FWriteBOM;
        FEncoding = source->FEncoding;
        AddStrings(source);
    });
}

void TStrings::InsertObject(Integer index, const UnicodeString& s, TObject* object)
{
    Insert(index, s);
    PutObject(index, object);
}

void TStrings::Put(Integer index, const UnicodeString& s)
{
    // Fetched before Delete takes the item away, so the new text goes in with the old object.
    TObject* object = GetObject(index);
    Delete(index);
    InsertObject(index, s, object);
}

void TStrings::Exchange(Integer index1, Integer index2)
{
    Updating(this, [&] {
        UnicodeString s = Get(index1);
        TObject* object = GetObject(index1);
        Put(index1, Get(index2));
        PutObject(index1, GetObject(index2));
        Put(index2, s);
        PutObject(index2, object);
    });
}

void TStrings::Move(Integer curIndex, Integer newIndex)
{
    if (curIndex == newIndex)
        return;
    Updating(this, [&] {
        UnicodeString s = Get(curIndex);
        TObject* object = GetObject(curIndex);
        // Detached first, so a Delete that frees the item's object cannot destroy the one about to
        // be inserted again. newIndex counts positions after the removal: moving item 0 of a, b, c
        // to 2 gives b, c, a.
        PutObject(curIndex, nullptr);
        Delete(curIndex);
        InsertObject(newIndex, s, object);
    });
}

Integer TStrings::CompareStrings(std::u16string_view s1, std::u16string_view s2) const
{
    return LocaleCompare(s1, s2, true);
}

Integer TStrings::IndexOf(const UnicodeString& s) const
{
    for (Integer i = 0, n = GetCount(); i < n; ++i)
        if (CompareStrings(Get(i), s) == 0)
            return i;
    return -1;
}

Integer TStrings::IndexOfName(const UnicodeString& name) const
{
    for (Integer i = 0, n = GetCount(); i < n; ++i) {
        UnicodeString s = Get(i);
        size_t p = s.find(FNameValueSeparator);
        // Only the text before the first separator is the name: a=b=c has the name a. An item
        // without a separator never matches, even if its whole text equals the name.
        if (p != UnicodeString::npos && CompareStrings(std::u16string_view(s).substr(0, p), name) == 0)
            return i;
    }
    return -1;
}

Integer TStrings::IndexOfObject(TObject* object) const
{
    for (Integer i = 0, n = GetCount(); i < n; ++i)
        if (GetObject(i) == object)
            return i;
    return -1;
}

UnicodeString TStrings::Names(Integer index) const
{
    UnicodeString s = Get(index);
    size_t p = s.find(FNameValueSeparator);
    return p == UnicodeString::npos ? UnicodeString() : s.substr(0, p);
}

UnicodeString TStrings::Values(const UnicodeString& name) const
{
    Integer index = IndexOfName(name);
    return index < 0 ? UnicodeString() : ValueFromIndex(index);
}

void TStrings::SetValues(const UnicodeString& name, const UnicodeString& value)
{
    Integer index = IndexOfName(name);
    if (!value.empty()) {
        // A new pair is added whole, so a sorted list takes it at its place.
        if (index < 0)
            Add(name + FNameValueSeparator + value);
        else
            Put(index, name + FNameValueSeparator + value);
    } else if (index >= 0) {
        Delete(index);
    }
}

UnicodeString TStrings::ValueFromIndex(Integer index) const
{
    if (index < 0)
        return {};
    UnicodeString s = Get(index);
    size_t p = s.find(FNameValueSeparator);
    return p == UnicodeString::npos ? UnicodeString() : s.substr(p + 1);
}

void TStrings::SetValueFromIndex(Integer index, const UnicodeString& value)
{
    if (!value.empty()) {
        // With no item to change, the value is added under an empty name, as "=value". An existing
        // item without a separator also has an empty name, so its old text is replaced whole.
        if (index < 0)
            Add(FNameValueSeparator + value);
        else
            Put(index, Names(index) + FNameValueSeparator + value);
    } else if (index >= 0) {
        Delete(index);
    }
}

UnicodeString TStrings::GetTextStr() const
{
    UnicodeString text;
    // The last item gets a break too, so a trailing empty item survives SetTextStr. An item that
    // itself holds a break comes back as several.
    for (Integer i = 0, n = GetCount(); i < n; ++i) {
        text += Get(i);
        text += sLineBreak;
    }
    return text;
}

void TStrings::SetTextStr(const UnicodeString& text)
{
    Updating(this, [&] {
        Clear();
        // Each round takes one line and the break behind it. CR is tested before LF, so CR LF
        // counts as one break but LF CR as two, with an empty item between. A break at the very
        // end adds no item: "a" CR LF gives just "a".
        for (size_t p = 0, n = text.size(); p < n;) {
            size_t start = p;
            while (p < n && text[p] != u'\r' && text[p] != u'\n')
                ++p;
            Add(text.substr(start, p - start));
            if (p < n && text[p] == u'\r')
                ++p;
            if (p < n && text[p] == u'\n')
                ++p;
        }
    });
}

UnicodeString TStrings::JoinDelimited(char16_t delimiter, char16_t quote, bool strict) const
{
    Integer n = GetCount();
    // A lone empty item would otherwise give an empty text, which SplitDelimited reads as no items
    // at all.
    if (n == 1 && Get(0).empty())
        return UnicodeString(2, quote);
    UnicodeString text;
    for (Integer i = 0; i < n; ++i) {
        if (i > 0)
            text += delimiter;
        UnicodeString s = Get(i);
        if (strict || !NeedsQuotes(s, delimiter, quote)) {
            text += s;
            continue;
        }
        // Quotes inside are doubled so ExtractQuoted can tell them from the closing one: a"b
        // becomes "a""b".
        text += quote;
        for (char16_t c : s) {
            if (c == quote)
                text += quote;
            text += c;
        }
        text += quote;
    }
    return text;
}

void TStrings::SplitDelimited(const UnicodeString& text, char16_t delimiter, char16_t quote, bool strict)
{
    size_t n = text.size();
    auto blank = [&](size_t p) { return !strict && p < n && text[p] <= u' '; };
    Updating(this, [&] {
        Clear();
        size_t p = 0;
        while (blank(p))
            ++p;
        while (p < n) {
            // A quote opens a quoted part only at the start of an item, in strict mode too;
            // further in, as in ab"c, it is plain text.
            if (text[p] == quote) {
                Add(ExtractQuoted(text, p, quote));
            } else {
                size_t start = p;
                while (p < n && (strict || text[p] > u' ') && text[p] != delimiter)
                    ++p;
                Add(text.substr(start, p - start));
            }
            while (blank(p))
                ++p;
            if (p < n && text[p] == delimiter) {
                // The loop ends at the end of the text, so the empty item behind a final delimiter
                // is added here: "a," gives "a" and "".
                if (p + 1 == n)
                    Add(UnicodeString());
                do
                    ++p;
                while (blank(p));
            }
        }
    });
}

UnicodeString TStrings::DelimitedText() const
{
    return JoinDelimited(FDelimiter, FQuoteChar, FStrictDelimiter);
}

void TStrings::SetDelimitedText(const UnicodeString& text)
{
    SplitDelimited(text, FDelimiter, FQuoteChar, FStrictDelimiter);
}

UnicodeString TStrings::CommaText() const
{
    return JoinDelimited(u',', u'"', false);
}

void TStrings::SetCommaText(const UnicodeString& text)
{
    SplitDelimited(text, u',', u'"', false);
}

void TStrings::LoadFromStream(TStream* stream, TEncoding* encoding)
{
    Updating(this, [&] {
        Int64 size = stream->Size() - stream->Position();
        TBytes bytes(size_t(size > 0 ? size : 0), 0);
        // Read may deliver fewer bytes than asked for; the buffer is cut to what arrived, with a
        // negative result counting as 0, so leftover zero bytes are not decoded as text.
        bytes.resize(size_t(std::max<Int64>(stream->Read(bytes.data(), Int64(bytes.size())), 0)));
        TEncoding* found = nullptr;
        Integer skip = TEncoding::GetBufferEncoding(bytes, found, encoding);
        // The old items go only once the bytes have been read and decoded, so an error before that
        // leaves them in place.
        SetTextStr(found->GetString(TByteView(bytes).substr(size_t(skip))));
        // After loading with an encoding that is not a standard one, this is null and a later save
        // without an argument uses TEncoding::Default.
        FEncoding = TEncoding::IsStandardEncoding(found) ? found : nullptr;
    });
}

void TStrings::SaveToStream(TStream* stream, TEncoding* encoding) const
{
    if (!encoding)
        encoding = FEncoding ? FEncoding : TEncoding::Default();
    TBytes bytes = FWriteBOM ? encoding->GetPreamble() : TBytes();
    // The whole output is built before the one write, so a conversion that raises leaves the
    // stream untouched.
    bytes += encoding->GetBytes(GetTextStr());
    stream->WriteBuffer(bytes.data(), Int64(bytes.size()));
}

void TStrings::LoadFromFile(const UnicodeString& fileName, TEncoding* encoding)
{
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&file, encoding);
}

void TStrings::SaveToFile(const UnicodeString& fileName, TEncoding* encoding) const
{
    TFileStream file(fileName, fmCreate);
    SaveToStream(&file, encoding);
}

void TStrings::BeginUpdate()
{
    // Reported while the count is still 0, because TStringList::Changing stays silent at any other
    // count.
    if (FUpdateCount == 0)
        SetUpdateState(true);
    ++FUpdateCount;
}

void TStrings::EndUpdate()
{
    // Lowered before the test so that Changed sees 0. Two nested pairs take the count through 1,
    // 2, 1, 0, and only the last step reports. Each call needs its own earlier BeginUpdate.
    --FUpdateCount;
    if (FUpdateCount == 0)
        SetUpdateState(false);
}

// TStringList

TStringList::~TStringList()
{
    // Handlers are dropped first, so none is called on a list being destroyed if freeing an object
    // touches it.
    OnChange = nullptr;
    OnChanging = nullptr;
    if (FOwnsObjects)
        for (TStringItem& item : FList)
            Free(item.FObject);
}

void TStringList::CheckIndex(Integer index) const
{
    // The unsigned cast turns a negative index into a huge value, so one comparison covers both
    // ends of the range.
    if (Cardinal(index) >= FList.size())
        Error(SListIndexError, index);
}

void TStringList::Changing()
{
    if (UpdateCount() == 0 && OnChanging)
        OnChanging(this);
}

void TStringList::Changed()
{
    if (UpdateCount() == 0 && OnChange)
        OnChange(this);
}

void TStringList::SetUpdateState(bool updating)
{
    if (updating)
        Changing();
    else
        Changed();
}

Integer TStringList::CompareStrings(std::u16string_view s1, std::u16string_view s2) const
{
    return LocaleCompare(s1, s2, !FCaseSensitive);
}

UnicodeString TStringList::Get(Integer index) const
{
    CheckIndex(index);
    return FList[index].FString;
}

TObject* TStringList::GetObject(Integer index) const
{
    CheckIndex(index);
    return FList[index].FObject;
}

void TStringList::Put(Integer index, const UnicodeString& s)
{
    // Text written by index could break the order Find relies on. SetValues therefore also raises
    // here when it changes an existing name in a sorted list.
    if (FSorted)
        Error(SSortedListError, 0);
    CheckIndex(index);
    Changing();
    FList[index].FString = s;
    Changed();
}

void TStringList::PutObject(Integer index, TObject* object)
{
    CheckIndex(index);
    Changing();
    FList[index].FObject = object;
    Changed();
}

void TStringList::DoSetCapacity(Integer capacity)
{
    if (capacity < GetCount() || capacity > MaxListSize)
        Error(SListCapacityError, capacity);
    if (size_t(capacity) > FList.capacity()) {
        FList.reserve(size_t(capacity));
    } else if (capacity < FCapacity) {
        // Reserve never shrinks a vector, so the items move to a new one with the smaller
        // capacity.
        std::vector<TStringItem> list;
        list.reserve(size_t(capacity));
        std::move(FList.begin(), FList.end(), std::back_inserter(list));
        FList.swap(list);
    }
    // Holds the capacity asked for, which the vector may exceed; InsertItem grows by this figure.
    FCapacity = capacity;
}

void TStringList::InsertItem(Integer index, const UnicodeString& s, TObject* object)
{
    Changing();
    // From empty the capacity runs 4, 8, 12, 28, 44, 60, 76, then grows by a quarter, to 95.
    if (GetCount() == FCapacity)
        DoSetCapacity(FCapacity + (FCapacity > 64 ? FCapacity / 4 : FCapacity > 8 ? 16 : 4));
    FList.insert(FList.begin() + index, TStringItem{s, object});
    Changed();
}

Integer TStringList::Add(const UnicodeString& s)
{
    return AddObject(s, nullptr);
}

Integer TStringList::AddObject(const UnicodeString& s, TObject* object)
{
    Integer index = GetCount();
    // Find overwrites index even when it returns false, giving the insert position. With dupAccept
    // it gives the first equal item, so a new one lands before its equals.
    if (FSorted && Find(s, index)) {
        if (FDuplicates == dupIgnore)
            return index;
        if (FDuplicates == dupError)
            Error(SDuplicateString, 0);
    }
    InsertItem(index, s, object);
    return index;
}

void TStringList::Assign(TPersistent* source)
{
    TStrings::Assign(source);
    if (auto* list = dynamic_cast<TStringList*>(source)) {
        FCaseSensitive = list->FCaseSensitive;
        FDuplicates = list->FDuplicates;
        FSorted = list->FSorted;
    }
}

void TStringList::Insert(Integer index, const UnicodeString& s)
{
    InsertObject(index, s, nullptr);
}

void TStringList::InsertObject(Integer index, const UnicodeString& s, TObject* object)
{
    if (FSorted)
        Error(SSortedListError, 0);
    // An index equal to the count is valid and appends.
    if (index < 0 || index > GetCount())
        Error(SListIndexError, index);
    InsertItem(index, s, object);
}

void TStringList::Delete(Integer index)
{
    CheckIndex(index);
    Changing();
    // Remembered here and freed after the erase, so an object that looks at the list while being
    // freed no longer finds its item.
    TObject* object = FOwnsObjects ? FList[index].FObject : nullptr;
    FList.erase(FList.begin() + index);
    Free(object);
    Changed();
}

void TStringList::Clear()
{
    if (FList.empty())
        return;
    Changing();
    // Taken out first: a freed object may look at the list.
    std::vector<TStringItem> items;
    items.swap(FList);
    FCapacity = 0;
    if (FOwnsObjects)
        for (TStringItem& item : items)
            Free(item.FObject);
    Changed();
}

void TStringList::Exchange(Integer index1, Integer index2)
{
    CheckIndex(index1);
    CheckIndex(index2);
    Changing();
    std::swap(FList[index1], FList[index2]);
    Changed();
}

void TStringList::Move(Integer curIndex, Integer newIndex)
{
    if (curIndex == newIndex)
        return;
    // Checked before anything moves, so a bad index never loses the item.
    if (FSorted)
        Error(SSortedListError, 0);
    CheckIndex(curIndex);
    CheckIndex(newIndex);
    Changing();
    auto at = FList.begin();
    // Rotating shifts only the items between the two places. In a, b, c, d, moving 1 to 3 gives a,
    // c, d, b; moving 3 to 1 gives a, d, b, c.
    if (curIndex < newIndex)
        std::rotate(at + curIndex, at + curIndex + 1, at + newIndex + 1);
    else
        std::rotate(at + newIndex, at + curIndex, at + curIndex + 1);
    Changed();
}

Integer TStringList::IndexOf(const UnicodeString& s) const
{
    if (FSorted) {
        Integer index;
        return Find(s, index) ? index : -1;
    }
    for (size_t i = 0; i < FList.size(); ++i)
        if (CompareStrings(FList[i].FString, s) == 0)
            return Integer(i);
    return -1;
}

Integer TStringList::IndexOfName(const UnicodeString& name) const
{
    char16_t separator = NameValueSeparator();
    for (size_t i = 0; i < FList.size(); ++i) {
        // A view of the stored string, which saves the copy per item that the inherited version
        // makes through Get.
        std::u16string_view s = FList[i].FString;
        size_t p = s.find(separator);
        if (p != s.npos && CompareStrings(s.substr(0, p), name) == 0)
            return Integer(i);
    }
    return -1;
}

bool TStringList::Find(const UnicodeString& s, Integer& index) const
{
    bool found = false;
    Integer l = 0, h = GetCount() - 1;
    while (l <= h) {
        // Added as unsigned values, so the sum of two large indexes does not overflow a signed
        // Integer.
        Integer i = Integer((Cardinal(l) + Cardinal(h)) >> 1);
        Integer c = CompareStrings(FList[i].FString, s);
        if (c < 0) {
            l = i + 1;
        } else {
            h = i - 1;
            if (c == 0) {
                found = true;
                // Setting l to i ends the loop at once, as h is already i - 1. With dupAccept the
                // search goes on to the left: for b in a, b, b, c it hits index 1, then sees a at
                // 0 and ends with l = 1, the first b.
                if (FDuplicates != dupAccept)
                    l = i;
            }
        }
    }
    index = l;
    return found;
}

template <class Compare>
void TStringList::SortWith(Compare& compare)
{
    // A sorted list is left alone, so CustomSort cannot replace its order with one Find does not
    // expect.
    if (FSorted || FList.size() < 2)
        return;
    Changing();
    auto exchange = [this](Integer i, Integer j) { std::swap(FList[i], FList[j]); };
    // The sort works on indexes only: both callbacks look at FList afresh, so a comparison sees
    // the items where earlier swaps put them.
    detail::QuickSort(0, GetCount() - 1, compare, exchange);
    Changed();
}

void TStringList::Sort()
{
    auto compare = [this](Integer i, Integer j) { return CompareStrings(FList[i].FString, FList[j].FString); };
    SortWith(compare);
}

void TStringList::CustomSort(TStringListSortCompare compare)
{
    auto compareAt = [this, compare](Integer i, Integer j) { return compare(this, i, j); };
    SortWith(compareAt);
}

void TStringList::SetSorted(bool value)
{
    if (FSorted == value)
        return;
    // Must run before FSorted is set, since SortWith does nothing on a sorted list. Turning the
    // flag off keeps the current order.
    if (value)
        Sort();
    FSorted = value;
}

void TStringList::SetCaseSensitive(bool value)
{
    if (FCaseSensitive == value)
        return;
    FCaseSensitive = value;
    if (FSorted) {
        // Cleared first, because both SetSorted and SortWith return early while it is set and the
        // items would keep the order of the old comparison.
        FSorted = false;
        SetSorted(true);
    }
}
