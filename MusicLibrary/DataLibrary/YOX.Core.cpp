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
std::atomic<Cardinal> YOXFieldSerial{0};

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

bool TYOXField::CompareValues(const Variant& value1, const Variant& value2) { return value1 == value2; }

char16_t TYOXField::GetAlphabeticIndexChar(const Variant& value)
{
    return TYOXAlphabeticIndex::GetChar(GetDisplayValue(value));
}

UnicodeString TYOXField::GetDisplayValue(const Variant& value)
{
    if (FDisplayTextProvider)
        return FDisplayTextProvider->GetDisplayText(value);
    return VarToStr(value, DefaultFormatSettings());
}

Cardinal TYOXField::GetValueHash(const Variant& value)
{
    return HashOfUnits(VarToStr(value, DefaultFormatSettings()));
}

// --- TYOXFields ------------------------------------------------------------

void TYOXFields::Assign(const TYOXFields* source)
{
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

void TYOXFields::RemoveDuplicates()
{
    for (Integer i = Count() - 1; i > 0; --i)
        if (IndexOf(Items(i)) < i)
            Delete(i);
}

// --- TYOXIndexedStrings ----------------------------------------------------

TYOXIndexedStrings::TYOXIndexedStrings()
    : FHashTable(new TYOXIndexedString*[TableSize]()), FIndexTable(new TYOXIndexedString*[TableSize]())
{
}

TYOXIndexedStrings::~TYOXIndexedStrings() { Clear(); }

Cardinal TYOXIndexedStrings::HashOfValue(std::u16string_view value)
{
    // Short ASCII texts, most of a library's, are their own UTF-8 bytes:
    // no allocation on a lookup.
    char ascii[128];
    if (value.size() <= sizeof ascii &&
        std::all_of(value.begin(), value.end(), [](char16_t c) { return c < 0x80; })) {
        std::copy(value.begin(), value.end(), ascii);
        return BobJenkinsHash(ascii, value.size(), 0);
    }
    RawByteString bytes = StringToUtf8(value);
    return BobJenkinsHash(bytes.data(), bytes.size(), 0);
}

Cardinal TYOXIndexedStrings::HashOfIndex(Integer index)
{
    Byte bytes[4] = {Byte(index), Byte(index >> 8), Byte(index >> 16), Byte(index >> 24)};
    return BobJenkinsHash(bytes, sizeof bytes, 0);
}

TYOXIndexedString* TYOXIndexedStrings::FindByIndex(Integer index) const
{
    for (TYOXIndexedString* e = FIndexTable[HashOfIndex(index) % TableSize]; e; e = e->NextByIndex)
        if (e->Index == index)
            return e;
    return nullptr;
}

TYOXIndexedString* TYOXIndexedStrings::FindByValue(std::u16string_view value, Cardinal hash) const
{
    for (TYOXIndexedString* e = FHashTable[hash % TableSize]; e; e = e->NextByHash)
        if (e->ValueHash == hash && e->Value == value)
            return e;
    return nullptr;
}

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

void TYOXIndexedStrings::AddWithIndex(Integer index, const UnicodeString& value, Cardinal hash)
{
    if (hash == 0)
        hash = HashOfValue(value);
    auto* e = new TYOXIndexedString{index, nullptr, nullptr, value, hash};
    TYOXIndexedString*& byHash = FHashTable[hash % TableSize];
    e->NextByHash = byHash;
    byHash = e;
    TYOXIndexedString*& byIndex = FIndexTable[HashOfIndex(index) % TableSize];
    e->NextByIndex = byIndex;
    byIndex = e;
    FMaxIndex = std::max(FMaxIndex, index);
}

bool TYOXIndexedStrings::DeleteIndex(Integer index)
{
    TYOXIndexedString** link = &FIndexTable[HashOfIndex(index) % TableSize];
    while (*link && (*link)->Index != index)
        link = &(*link)->NextByIndex;
    TYOXIndexedString* e = *link;
    if (!e)
        return false;
    *link = e->NextByIndex;
    link = &FHashTable[e->ValueHash % TableSize];
    while (*link != e)
        link = &(*link)->NextByHash;
    *link = e->NextByHash;
    delete e;
    return true;
}

void TYOXIndexedStrings::Remove(Integer index)
{
    if (index > 0 && DeleteIndex(index))
        DoRemoved(index);
}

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

void TYOXIndexedStrings::Enum(const TEnumProc& proc) const
{
    for (Cardinal slot = 0; slot < TableSize; ++slot)
        for (TYOXIndexedString* e = FHashTable[slot]; e; e = e->NextByHash)
            if (e->Index != 0)
                proc(e->Index, e->Value, e->ValueHash);
}

void TYOXIndexedStrings::Clear()
{
    for (Cardinal slot = 0; slot < TableSize; ++slot) {
        for (TYOXIndexedString* e = FHashTable[slot]; e;)
            delete std::exchange(e, e->NextByHash);
        FHashTable[slot] = nullptr;
        FIndexTable[slot] = nullptr;
    }
}
