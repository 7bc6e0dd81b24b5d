/*
 * Implements fields, lists of fields, file name and first-letter helpers, and a two-way table
 * between texts and integer indexes. A field turns a cell's value into display text, an index
 * letter and a hash. TYOXIndexedStrings links each entry into two chains, one by text hash and one
 * by index; both tables have the same number of slots and share one mask, so they must grow
 * together. Index 0 stands for the empty text and needs no entry. Changes to the table are
 * reported through DoAdded, DoRemoved and DoRenamed.
 */
#include "MusicLibrary/DataLibrary/YOX.Core.h"

#include <algorithm>

#include "NUX/Base/NUX.Hashes.h"
#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "platform/os/Locale.h"
#include "platform/rtl/Format.h"

IMPLEMENT_CLASS(TYOXField)
IMPLEMENT_CLASS(TYOXFields)
IMPLEMENT_CLASS(TYOXIndexedStrings)

namespace {
// Atomic, so that fields constructed on different threads still draw different numbers; the first
// field gets 1.
std::atomic<Cardinal> YOXFieldSerial{0};

// Hashes the UTF-16 units as bytes, two per unit and case-sensitively.
// TYOXIndexedStrings::HashOfValue hashes UTF-8 instead, so the two hashes are not interchangeable.
Cardinal HashOfUnits(std::u16string_view text)
{
    return BobJenkinsHash(text.data(), text.size() * sizeof(char16_t), 0);
}
} // namespace

// --- File names, alphabetic index ------------------------------------------

UnicodeString TYOXFileNames::NamePart(std::u16string_view fileName) { return WideExtractFileName(fileName); }

UnicodeString TYOXFileNames::FolderPart(std::u16string_view fileName) { return WideExtractFilePath(fileName); }

Cardinal TYOXFileNames::Hash(std::u16string_view fileName) { return HashOfUnits(fileName); }

bool TYOXAlphabeticIndex::IsPunctuation(char16_t c)
{
    static constexpr std::u16string_view punctuation = u" -=*~#?.\"<>,)(_!@$%^&+:;\"`";
    return punctuation.find(c) != std::u16string_view::npos;
}

// Only the first unit counts: "abba" gives 'A', while "(abba" and an empty text both fall under
// '!'. Digits are not in the punctuation list and stand for themselves.
char16_t TYOXAlphabeticIndex::GetChar(std::u16string_view text)
{
    if (text.empty() || IsPunctuation(text[0]))
        return u'!';
    return CharUpper(text[0]);
}

// --- TYOXField -------------------------------------------------------------

TYOXField::TYOXField(const UnicodeString& name)
    : FAttributes{dfaCanGroup}, FCaption(name), FName(name), FIdentityHash(++YOXFieldSerial)
{
}

// TYOXDataProvider::ReadRows comes here for fields whose NumberReader is ncNone; for the others it
// calls ReadNumber itself with the reader it asked for once.
TYOXNumberCell TYOXField::FetchNumber(TYOXDataSelection* selection, Integer column, Double& value)
{
    return selection->ReadNumber(NumberReader(), column, value);
}

// Tests equality and gives no order: true means the values are equal.
bool TYOXField::CompareValues(const Variant& value1, const Variant& value2) { return value1 == value2; }

char16_t TYOXField::GetAlphabeticIndexChar(const Variant& value)
{
    return TYOXAlphabeticIndex::GetChar(GetDisplayValue(value));
}

// A display text provider, when set, takes precedence over the default formatting, and through
// this method it also decides the letter in GetAlphabeticIndexChar.
UnicodeString TYOXField::GetDisplayValue(const Variant& value)
{
    if (FDisplayTextProvider)
        return FDisplayTextProvider->GetDisplayText(value);
    return VarToStr(value, DefaultFormatSettings());
}

Cardinal TYOXField::GetValueHash(const Variant& value)
{
    // An integer, as the index of an indexed text, hashes its decimal text
    // without making a string of it.
    if (value.VarType() == varInteger) {
        const Integer number = value.AsInteger();
        // Eleven units hold the longest case, -2147483648. Digits are written from the end
        // backwards, and the do loop makes 0 yield one digit.
        char16_t digits[11];
        char16_t* first = std::end(digits);
        // Widened before the negation, because the lowest Integer has no positive counterpart in
        // its own type.
        UInt64 rest = number < 0 ? UInt64(-Int64(number)) : UInt64(number);
        do
            *--first = char16_t(u'0' + rest % 10);
        while (rest /= 10);
        if (number < 0)
            *--first = u'-';
        return HashOfUnits({first, size_t(std::end(digits) - first)});
    }
    return HashOfUnits(VarToStr(value, DefaultFormatSettings()));
}

// --- TYOXFields ------------------------------------------------------------

void TYOXFields::Assign(const TYOXFields* source)
{
    // Copies pointers, not fields. The list is emptied first, so source must be a different list.
    Clear();
    SetCapacity(source->Count());
    for (TYOXField* field : *source)
        Add(field);
}

bool TYOXFields::ContainsOneOf(const TYOXFields* fields) const
{
    for (TYOXField* field : *fields)
        if (IndexOf(field) >= 0)
            return true;
    return false;
}

TYOXField* TYOXFields::FindField(std::u16string_view name) const
{
    for (TYOXField* field : *this)
        if (WideSameText(field->Name(), name))
            return field;
    return nullptr;
}

// Keeps the first occurrence of each field and the order of those kept: A, B, A, B becomes A, B.
// Going backwards, a deletion shifts only positions already visited. TYOXDataProvider::ReadRows
// uses the positions in the resulting list as column numbers.
void TYOXFields::RemoveDuplicates()
{
    for (Integer i = Count() - 1; i > 0; --i)
        if (IndexOf(Items(i)) < i)
            Delete(i);
}

// --- TYOXIndexedStrings ----------------------------------------------------

namespace {
// Must be a power of two, since the slot mask is this number less one.
constexpr Cardinal YOXIndexedStringsFirstSlots = 64;

// Splits each chain of a table of `slots.size()` slots over twice as many,
// keeping the order of the entries of each chain.
template <TYOXIndexedString* TYOXIndexedString::*Next, class SlotOf>
std::vector<TYOXIndexedString*> YOXSplitChains(const std::vector<TYOXIndexedString*>& slots, SlotOf slotOf)
{
    // One more mask bit sends an entry of slot s either to s or to s + half. With 64 slots growing
    // to 128, hash 69 moves from slot 5 to slot 69, while hash 5 stays.
    const size_t half = slots.size();
    std::vector<TYOXIndexedString*> grown(half * 2, nullptr);
    for (size_t slot = 0; slot < half; ++slot) {
        TYOXIndexedString** low = &grown[slot];
        TYOXIndexedString** high = &grown[slot + half];
        for (TYOXIndexedString* e = slots[slot]; e; e = e->*Next) {
            TYOXIndexedString**& tail = slotOf(e) == slot ? low : high;
            *tail = e;
            // The link still holds the old successor, which the loop reads next; it is overwritten
            // when another entry is appended to this chain, or by the final null.
            tail = &(e->*Next);
        }
        *low = *high = nullptr;
    }
    return grown;
}
} // namespace

TYOXIndexedStrings::TYOXIndexedStrings()
    : FHashTable(YOXIndexedStringsFirstSlots, nullptr), FIndexTable(YOXIndexedStringsFirstSlots, nullptr),
      FSlotMask(YOXIndexedStringsFirstSlots - 1)
{
}

TYOXIndexedStrings::~TYOXIndexedStrings() { Clear(); }

// Both ways must give the same hash for the same text, or FindByValue would miss entries.
Cardinal TYOXIndexedStrings::HashOfValue(std::u16string_view value)
{
    // Short ASCII texts, most of a library's, are their own UTF-8 bytes:
    // no allocation on a lookup.
    char ascii[128];
    if (value.size() <= sizeof ascii) {
        size_t i = 0;
        for (; i < value.size() && value[i] < 0x80; ++i)
            ascii[i] = char(value[i]);
        if (i == value.size())
            return BobJenkinsHash(ascii, value.size(), 0);
    }
    RawByteString bytes = StringToUtf8(value);
    return BobJenkinsHash(bytes.data(), bytes.size(), 0);
}

// The bytes are laid out lowest first whatever the machine's byte order: 258 is hashed as 2, 1, 0,
// 0.
Cardinal TYOXIndexedStrings::HashOfIndex(Integer index)
{
    Byte bytes[4] = {Byte(index), Byte(index >> 8), Byte(index >> 16), Byte(index >> 24)};
    return BobJenkinsHash(bytes, sizeof bytes, 0);
}

TYOXIndexedString* TYOXIndexedStrings::FindByIndex(Integer index) const
{
    for (TYOXIndexedString* e = FIndexTable[IndexSlot(index)]; e; e = e->NextByIndex)
        if (e->Index == index)
            return e;
    return nullptr;
}

// The hash must come from HashOfValue. Comparing it first spares most text comparisons within a
// chain.
TYOXIndexedString* TYOXIndexedStrings::FindByValue(std::u16string_view value, Cardinal hash) const
{
    for (TYOXIndexedString* e = FHashTable[HashSlot(hash)]; e; e = e->NextByHash)
        if (e->ValueHash == hash && e->Value == value)
            return e;
    return nullptr;
}

// Finds the text or adds it under the next free number. FMaxIndex does not drop on removal, so
// after 3, the highest, is removed, the next text gets 4. DoAdded runs once the entry can be
// found.
Integer TYOXIndexedStrings::GetIndex(const UnicodeString& value)
{
    if (value.empty())
        return 0;
    Cardinal hash = HashOfValue(value);
    if (TYOXIndexedString* e = FindByValue(value, hash))
        return e->Index;
    Integer index = FMaxIndex + 1;
    AddWithIndex(index, value, hash);
    DoAdded(index);
    return index;
}

// Looks up without adding. An unknown text also sets index to 0, so only the result tells it from
// the empty text.
bool TYOXIndexedStrings::GetIndex(std::u16string_view value, Integer& index) const
{
    index = 0;
    if (value.empty())
        return true;
    TYOXIndexedString* e = FindByValue(value, HashOfValue(value));
    if (e)
        index = e->Index;
    return e != nullptr;
}

// The pointer leads into the entry itself: it survives Grow, which only relinks entries, but not a
// Remove, Rename or Clear that deletes the entry.
const UnicodeString* TYOXIndexedStrings::FindValue(Integer index) const
{
    if (index <= 0)
        return nullptr;
    TYOXIndexedString* e = FindByIndex(index);
    return e ? &e->Value : nullptr;
}

UnicodeString TYOXIndexedStrings::GetValue(Integer index) const
{
    const UnicodeString* value = FindValue(index);
    return value ? *value : UnicodeString();
}

// Does not check whether the index or the text is already present; that is up to the caller. A
// hash of 0 means not yet computed.
void TYOXIndexedStrings::AddWithIndex(Integer index, const UnicodeString& value, Cardinal hash)
{
    if (hash == 0)
        hash = HashOfValue(value);
    // Growing comes before the slots are chosen, as they depend on the mask. The 65th entry causes
    // the first growth.
    if (FCount >= FHashTable.size())
        Grow();
    auto* e = new TYOXIndexedString{index, nullptr, nullptr, value, hash, ++FSerial};
    TYOXIndexedString*& byHash = FHashTable[HashSlot(hash)];
    e->NextByHash = byHash;
    byHash = e;
    TYOXIndexedString*& byIndex = FIndexTable[IndexSlot(index)];
    e->NextByIndex = byIndex;
    byIndex = e;
    ++FCount;
    // Entries may arrive with indexes of their own; GetIndex must number above them.
    FMaxIndex = std::max(FMaxIndex, index);
}

void TYOXIndexedStrings::Grow()
{
    // 63 becomes 127. Both splits need the new mask, while FSlotMask keeps the old one until both
    // tables are done.
    const Cardinal mask = FSlotMask * 2 + 1;
    FHashTable = YOXSplitChains<&TYOXIndexedString::NextByHash>(
        FHashTable, [mask](const TYOXIndexedString* e) { return e->ValueHash & mask; });
    FIndexTable = YOXSplitChains<&TYOXIndexedString::NextByIndex>(
        FIndexTable, [mask](const TYOXIndexedString* e) { return Cardinal(e->Index) & mask; });
    FSlotMask = mask;
}

// Walks the links rather than the entries, so the head of a chain needs no special case. Reports
// nothing; the callers do.
bool TYOXIndexedStrings::DeleteIndex(Integer index)
{
    TYOXIndexedString** link = &FIndexTable[IndexSlot(index)];
    while (*link && (*link)->Index != index)
        link = &(*link)->NextByIndex;
    TYOXIndexedString* e = *link;
    if (!e)
        return false;
    *link = e->NextByIndex;
    link = &FHashTable[HashSlot(e->ValueHash)];
    // Needs no test for the end, as AddWithIndex puts each entry into both tables.
    while (*link != e)
        link = &(*link)->NextByHash;
    *link = e->NextByHash;
    delete e;
    --FCount;
    return true;
}

void TYOXIndexedStrings::Remove(Integer index)
{
    // The entry is gone by the time DoRemoved runs, so its text can no longer be looked up there.
    if (index > 0 && DeleteIndex(index))
        DoRemoved(index);
}

// The check for the text comes before any change, so a throw leaves the table as it was; renaming
// an entry to its present text throws too. An index not in the table is simply added. DoRenamed
// runs while the index has no entry.
void TYOXIndexedStrings::Rename(Integer index, const UnicodeString& value)
{
    if (index <= 0)
        return;
    Cardinal hash = HashOfValue(value);
    if (FindByValue(value, hash))
        throw EInvalidOperation(Format(u"The %s is already exists in the table.", {value}));
    DeleteIndex(index);
    DoRenamed(index, value, hash);
    AddWithIndex(index, value, hash);
}

// Entries are collected first, so proc may not delete any of them during the run.
void TYOXIndexedStrings::Enum(const TEnumProc& proc) const
{
    std::vector<const TYOXIndexedString*> entries;
    entries.reserve(FCount);
    for (TYOXIndexedString* chain : FHashTable)
        for (TYOXIndexedString* e = chain; e; e = e->NextByHash)
            if (e->Index != 0)
                entries.push_back(e);
    // Orders by slot in a table of TableSize slots, newest first within a slot, so the sequence
    // does not depend on how far FHashTable has grown.
    std::sort(entries.begin(), entries.end(), [](const TYOXIndexedString* a, const TYOXIndexedString* b) {
        const Cardinal slotA = a->ValueHash % TableSize, slotB = b->ValueHash % TableSize;
        return slotA != slotB ? slotA < slotB : a->Serial > b->Serial;
    });
    for (const TYOXIndexedString* e : entries)
        proc(e->Index, e->Value, e->ValueHash);
}

// FMaxIndex and the grown tables stay as they are, so texts added later get numbers not used
// before.
void TYOXIndexedStrings::Clear()
{
    // By index: in the order the entries were made, neighbours in memory.
    for (TYOXIndexedString*& chain : FIndexTable)
        for (TYOXIndexedString* e = std::exchange(chain, nullptr); e;)
            delete std::exchange(e, e->NextByIndex);
    // The entries were freed through the index chains; here only the leftover pointers are
    // cleared.
    std::fill(FHashTable.begin(), FHashTable.end(), nullptr);
    FCount = 0;
}
