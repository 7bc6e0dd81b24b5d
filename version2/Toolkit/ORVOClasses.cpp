/*
 * Keeps lines of wide text, each with a data pointer, and builds an INI file on them: a file
 * object holds a list of sections, and each section is a string list of raw "name=value" lines.
 * Loading decodes the bytes to UTF-16, splits them into lines and hands each to the section opened
 * last; saving joins the sections into one text and encodes it once. Lookups go by section, then
 * by key, comparing cached name hashes before the names themselves. The typed reads and writes all
 * pass through ReadString and WriteString. Changes stay in memory until UpdateFile runs, which
 * destruction does by itself when AutoSave is set.
 */
#include "version2/Toolkit/ORVOClasses.h"

#include <algorithm>

#include "Common/Common.IniText.h"
#include "Common/Common.UTF8.h"
#include "platform/classes/SavedStream.h"
#include "platform/os/Files.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NumberText.h"

namespace v2 {

IMPLEMENT_CLASS(TORVOUnknownObject)
IMPLEMENT_CLASS(TORVOObjectList)
IMPLEMENT_CLASS(TORVOStringListW, [](TClassBuilder<TORVOStringListW>& c) {
    c.Implements<IORVOStringListW>();
    c.Implements<IStringReceiver>();
})
IMPLEMENT_CLASS(TORVOIniFileWSection)
IMPLEMENT_CLASS(TORVOIniFileW)

namespace {

// Sections and keys share this hash. It has to give the same number for names that WideSameText
// takes as equal, since the lookups compare hashes first and skip a name whose hash differs.
Cardinal NameHashOf(std::u16string_view AName) { return ElfHash(AName, true); }

// Gives an empty name for a line without the separator, so such a line looks the same as one that
// begins with it.
std::u16string_view NameOfLine(std::u16string_view ALine, char16_t ASeparator)
{
    const size_t at = ALine.find(ASeparator);
    return at == std::u16string_view::npos ? std::u16string_view() : ALine.substr(0, at);
}

// The bytes from the stream's start to its size.
std::string ReadWhole(TStream* AStream)
{
    std::string bytes(size_t(AStream->Size()), '\0');
    AStream->ReadBuffer(bytes.data(), Int64(bytes.size()));
    return bytes;
}

void WriteBytes(TStream* AStream, std::string_view ABytes) { AStream->WriteBuffer(ABytes.data(), Int64(ABytes.size())); }

void WriteText(TStream* AStream, std::u16string_view AText, bool AAnsi)
{
    if (AAnsi) {
        WriteBytes(AStream, WideToAnsi(AText));
        return;
    }
    // The mark FF FE announces little-endian UTF-16; both loaders here look for it. The length
    // below is doubled because the stream counts bytes, not characters.
    WriteBytes(AStream, "\xFF\xFE");
    AStream->WriteBuffer(AText.data(), Int64(AText.size() * 2));
}

} // namespace

// --- Object list ---------------------------------------------------------------------------

TObject* TORVOObjectList::ExtractAt(Integer AIndex)
{
    // Extract takes the item out without freeing it, so the caller owns the result. An index
    // outside the list gives nil.
    return AIndex >= 0 && AIndex < Count() ? Extract(Items(AIndex)) : nullptr;
}

void TORVOObjectList::Notify(void* AItem, TListNotification AAction)
{
    // The base class handles the item first, so OnChange runs after that and should not count on a
    // removed item still being alive.
    TObjectList::Notify(AItem, AAction);
    if (OnChange)
        OnChange(this);
}

// --- String list ---------------------------------------------------------------------------

HRESULT TORVOStringListW::QueryInterface(const TGUID& iid, void** obj)
{
    if (obj)
        *obj = nullptr;
    return S_FALSE;
}

void TORVOStringListW::InsertItem(Integer AIndex, const UnicodeString& AText, void* AData)
{
    // Grows the storage by hand to limit spare room: from empty the capacity goes 4, 8, 12, 28,
    // 44, 60, 76 and then up by a quarter, so 76 becomes 95.
    if (FItems.size() == FItems.capacity()) {
        const size_t capacity = FItems.capacity();
        FItems.reserve(capacity + (capacity > 64 ? capacity / 4 : capacity > 8 ? 16 : 4));
    }
    Changing();
    FItems.insert(FItems.begin() + AIndex, TItem{AText, AData});
    Changed();
}

// A negative index means append; one past Count() is dropped silently by Insert.
void TORVOStringListW::Add(const UnicodeString& AText, void* AData, Integer AIndex)
{
    if (AIndex < 0)
        Add(AText, AData);
    else
        Insert(AIndex, AText, AData);
}

void TORVOStringListW::Add(const UnicodeString& AText, void* AData) { InsertItem(Count(), AText, AData); }

// An invalid index is refused without a notification. WriteString relies on this when it passes
// the -1 of a key that was not found.
bool TORVOStringListW::Delete(Integer AIndex)
{
    if (!IsValid(AIndex))
        return false;
    Changing();
    FItems.erase(FItems.begin() + AIndex);
    Changed();
    return true;
}

void TORVOStringListW::Insert(Integer AIndex, const UnicodeString& AText, void* AData)
{
    // An index equal to Count() is valid here and appends.
    if (AIndex >= 0 && AIndex <= Count())
        InsertItem(AIndex, AText, AData);
}

UnicodeString TORVOStringListW::GetString(Integer AIndex) const
{
    return IsValid(AIndex) ? FItems[size_t(AIndex)].Text : UnicodeString();
}

void* TORVOStringListW::GetObject(Integer AIndex) const { return IsValid(AIndex) ? FItems[size_t(AIndex)].Data : nullptr; }

void TORVOStringListW::PutString(Integer AIndex, const UnicodeString& AText)
{
    if (IsValid(AIndex))
        FItems[size_t(AIndex)].Text = AText;
}

void TORVOStringListW::PutObject(Integer AIndex, void* AData)
{
    if (IsValid(AIndex))
        FItems[size_t(AIndex)].Data = AData;
}

UnicodeString TORVOStringListW::GetName(Integer AIndex) const
{
    return UnicodeString(NameOfLine(GetString(AIndex), NameValueSeparator));
}

// A line without the separator is returned whole, although GetName gives an empty name for it.
// Only the first separator counts: with "=" as separator, "a=b=c" has the name "a" and the value
// "b=c".
UnicodeString TORVOStringListW::GetValue(Integer AIndex) const
{
    if (!IsValid(AIndex))
        return {};
    const std::u16string_view line = FItems[size_t(AIndex)].Text;
    const size_t at = line.find(NameValueSeparator);
    return UnicodeString(at == std::u16string_view::npos ? line : line.substr(at + 1));
}

// Searches from the end, so of several equal lines the last one is found; IndexOfObject and
// IndexOfName find the first.
Integer TORVOStringListW::IndexOf(std::u16string_view AText) const
{
    for (Integer i = Count() - 1; i >= 0; --i)
        if (WideSameText(FItems[size_t(i)].Text, AText))
            return i;
    return -1;
}

Integer TORVOStringListW::IndexOfObject(void* AData) const
{
    for (Integer i = 0; i < Count(); ++i)
        if (FItems[size_t(i)].Data == AData)
            return i;
    return -1;
}

// Uses each item's Data as a cache for the hash of its name, which is why a search is not const. A
// null Data is filled in on the way and any other value is taken as the hash, so a list searched
// by name must not keep objects in Data.
Integer TORVOStringListW::IndexOfName(std::u16string_view AName)
{
    const Cardinal hash = NameHashOf(AName);
    for (size_t i = 0; i < FItems.size(); ++i) {
        TItem& item = FItems[i];
        // The line's name is looked for only to hash it once or to confirm a hash.
        auto cached = Cardinal(reinterpret_cast<uintptr_t>(item.Data));
        // Zero stands for "not hashed yet". A name that really hashes to zero is just hashed again
        // on each search.
        if (cached == 0) {
            cached = NameHashOf(NameOfLine(item.Text, NameValueSeparator));
            item.Data = reinterpret_cast<void*>(uintptr_t(cached));
        }
        // Different names can share a hash, so a match is confirmed on the text.
        if (cached == hash && WideSameText(NameOfLine(item.Text, NameValueSeparator), AName))
            return Integer(i);
    }
    return -1;
}

void TORVOStringListW::SetNameValue(Integer AIndex, std::u16string_view AName, std::u16string_view AValue)
{
    if (!IsValid(AIndex))
        return;
    // Data goes back to null because it may hold the hash of the old name; the next IndexOfName
    // then hashes the new one.
    FItems[size_t(AIndex)] = {UnicodeString(AName).append(u"=").append(AValue), nullptr};
}

// The separator follows every line, the last one too: "a" and "b" joined with ";" give "a;b;".
UnicodeString TORVOStringListW::GetTextStr(std::u16string_view ASeparator) const
{
    UnicodeString text;
    for (const TItem& item : FItems)
        text.append(item.Text).append(ASeparator);
    return text;
}

void TORVOStringListW::SetTextBuf(const char16_t* ABuffer, Integer ALength)
{
    SetText(std::u16string_view(ABuffer, size_t(std::max(ALength, 0))));
}

// Replaces all lines and sets their Data to null, so earlier objects and cached hashes are gone.
// One Changing and Changed pair covers the whole load.
void TORVOStringListW::SetText(std::u16string_view AText)
{
    Changing();
    FItems.clear();
    WideSplitLines(AText, [&](std::u16string_view line) { FItems.push_back({UnicodeString(line), nullptr}); });
    Changed();
}

// Copies the texts and the Data pointers, not what the pointers refer to. A source of another
// class, or the list itself, is ignored without an error.
void TORVOStringListW::Assign(TPersistent* ASource)
{
    auto* source = dynamic_cast<TORVOStringListW*>(ASource);
    if (!source || source == this)
        return;
    Changing();
    FItems = source->FItems;
    Changed();
}

// The encoding found in the bytes wins; AEncoding is used only when detection ends at ANSI and the
// caller named one. An empty stream counts as success and leaves the list empty with IsUnicode as
// it was.
bool TORVOStringListW::LoadFromStream(TStream* AStream, TTextEncoding AEncoding)
{
    Clear();
    const std::string bytes = ReadWhole(AStream);
    if (bytes.empty())
        return true;
    Integer bomSize = 0;
    TTextEncoding encoding = teAnsi;
    DetectTextEncoding(bytes.data(), Int64(bytes.size()), bomSize, encoding);
    if (encoding == teAnsi && AEncoding != teNone)
        encoding = AEncoding;
    IsUnicode = encoding != teAnsi;
    const std::string_view rest = std::string_view(bytes).substr(size_t(bomSize));
    UnicodeString text;
    // Halving the size drops an odd last byte, which cannot form a UTF-16 unit.
    if (encoding == teUTF16)
        text.assign(reinterpret_cast<const char16_t*>(rest.data()), rest.size() / 2);
    else if (encoding == teUTF8)
        text = DecodeUTF8(rest, true);
    else
        text = AnsiToWide(rest);
    SetText(text);
    return true;
}

// Only AAnsi decides the format, not IsUnicode: text that was loaded as UTF-8 is written as UTF-16
// or ANSI.
bool TORVOStringListW::SaveToStream(TStream* AStream, bool AAnsi)
{
    WriteText(AStream, GetText(), AAnsi);
    return true;
}

void TORVOStringListW::Clear()
{
    Changing();
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    std::vector<TItem>().swap(FItems);
    Changed();
}

bool TORVOStringListW::LoadFromFile(const UnicodeString& AFileName, TTextEncoding AEncoding)
{
    TFileStreamW stream(AFileName, WideFileModeRead);
    // A negative handle means the file did not open; the list then keeps its old lines, since
    // clearing happens only in LoadFromStream.
    return stream.Handle() >= 0 && LoadFromStream(&stream, AEncoding);
}

// --- INI file ------------------------------------------------------------------------------

void TORVOIniFileWSection::SetName(const UnicodeString& AName)
{
    FName = AName;
    // Zero makes NameHash compute the hash afresh; a stale one would hide the section from
    // FindSection.
    FNameHash = 0;
}

Cardinal TORVOIniFileWSection::NameHash()
{
    if (FNameHash == 0)
        FNameHash = NameHashOf(FName);
    return FNameHash;
}

TORVOIniFileW::TORVOIniFileW(const UnicodeString& AFileName, bool AAutoSave)
    : AutoSave(AAutoSave), FFileName(AFileName)
{
}

// Loads the file once the object is fully constructed. A file that does not exist is no error: the
// object starts without sections and keeps the name for saving.
void TORVOIniFileW::AfterConstruction()
{
    inherited::AfterConstruction();
    if (WideFileExists(FFileName))
        LoadFromFile(FFileName);
}

void TORVOIniFileW::BeforeDestruction()
{
    // Saving has to happen while the sections still exist, so it comes before the inherited step.
    if (AutoSave)
        UpdateFile();
    inherited::BeforeDestruction();
}

// Blank lines, and lines before the first header, are dropped and so are missing from the next
// save. Other lines are kept as they stand, even without a "=". A repeated header starts a second
// section of the same name, and FindSection then finds the first.
bool TORVOIniFileW::ProcessLine(std::u16string_view ALine, TORVOIniFileWSection*& ACurrentSection)
{
    if (ALine.empty())
        return true;
    if (ALine[0] == u'[') {
        // Whatever the last character is, as stored files were read.
        ACurrentSection = New<TORVOIniFileWSection>(UnicodeString(ALine.substr(1, ALine.size() > 1 ? ALine.size() - 2 : 0)));
        FSections.Add(ACurrentSection);
    } else if (ACurrentSection) {
        ACurrentSection->Add(UnicodeString(ALine));
    }
    return true;
}

void TORVOIniFileW::ParseText(const char16_t* AText, Integer ALength)
{
    TORVOIniFileWSection* current = nullptr;
    bool going = true;
    // Once ProcessLine returns false the remaining lines are still split but no longer handled.
    WideSplitLines(std::u16string_view(AText, size_t(std::max(ALength, 0))), [&](std::u16string_view line) {
        going = going && ProcessLine(line, current);
    });
}

Integer TORVOIniFileW::FindSection(std::u16string_view AName, TORVOIniFileWSection*& ASection)
{
    const Cardinal hash = NameHashOf(AName);
    void** sections = FSections.List();
    for (Integer i = 0; i < FSections.Count(); ++i) {
        // The list stores untyped pointers that were put in as TObject, so the cast goes back
        // through TObject before going down to the section class.
        auto* section = static_cast<TORVOIniFileWSection*>(static_cast<TObject*>(sections[i]));
        if (section->NameHash() == hash && WideSameText(section->Name(), AName)) {
            ASection = section;
            return i;
        }
    }
    ASection = nullptr;
    return -1;
}

// Does not look for an existing section of that name; FindOrAddSection does.
TORVOIniFileWSection* TORVOIniFileW::AddSection(const UnicodeString& AName)
{
    auto* section = New<TORVOIniFileWSection>(AName);
    FSections.Add(section);
    Changed();
    return section;
}

TORVOIniFileWSection* TORVOIniFileW::FindOrAddSection(std::u16string_view AName)
{
    TORVOIniFileWSection* section;
    if (FindSection(AName, section) < 0)
        section = AddSection(UnicodeString(AName));
    return section;
}

// AFound is set only when both the section and the key exist; with a result of -1 it is nil, so
// callers need to test just the index.
Integer TORVOIniFileW::FindKey(std::u16string_view ASection, std::u16string_view AKey, TORVOIniFileWSection*& AFound)
{
    if (FindSection(ASection, AFound) < 0)
        return -1;
    const Integer index = AFound->IndexOfName(AKey);
    if (index < 0)
        AFound = nullptr;
    return index;
}

// The default stands in for a missing key only. A key present with nothing after its separator
// gives an empty string.
void TORVOIniFileW::ReadString(std::u16string_view ASection, std::u16string_view AKey, UnicodeString& AValue,
                               bool ARemove, const UnicodeString& ADefault)
{
    TORVOIniFileWSection* section;
    const Integer index = FindKey(ASection, AKey, section);
    if (index < 0) {
        AValue = ADefault;
        return;
    }
    AValue = section->GetValue(index);
    if (ARemove)
        section->Delete(index);
}

Integer TORVOIniFileW::ReadInteger(std::u16string_view ASection, std::u16string_view AKey, bool ARemove,
                                   Integer ADefault)
{
    UnicodeString value;
    // The empty default cannot be read as a number, so a missing key and a malformed value both
    // end at ADefault.
    ReadString(ASection, AKey, value, ARemove, {});
    return WideStrToIntDef(value, ADefault);
}

bool TORVOIniFileW::ReadBool(std::u16string_view ASection, std::u16string_view AKey, bool ARemove, bool ADefault)
{
    UnicodeString value;
    ReadString(ASection, AKey, value, ARemove, ADefault ? u"1" : u"0");
    // Only the exact text "1" is true; "true" or "01" reads as false, whatever ADefault is.
    return value == u"1";
}

void TORVOIniFileW::ReadRect(std::u16string_view ASection, std::u16string_view AKey, TRect& ARect)
{
    UnicodeString value;
    ReadString(ASection, AKey, value, false, {});
    Integer parts[4] = {0, 0, 0, 0};
    const std::vector<UnicodeString> texts = WideExplode(value, u',');
    // Parts that are missing or not numbers become 0 and parts after the fourth are ignored:
    // "10,20,300" gives left 10, top 20, right 300 and bottom 0.
    for (size_t i = 0; i < std::min<size_t>(texts.size(), 4); ++i)
        parts[i] = WideStrToIntDef(texts[i], 0);
    ARect = {parts[0], parts[1], parts[2], parts[3]};
}

// The value holds two hex digits per byte, so "0AFF" gives the bytes 0A and FF, and an odd last
// digit is ignored. A missing or empty value returns false and leaves the stream untouched.
bool TORVOIniFileW::ReadStream(std::u16string_view ASection, std::u16string_view AKey, bool ARemove,
                               TStream* AStream)
{
    UnicodeString value;
    ReadString(ASection, AKey, value, ARemove, {});
    if (value.empty())
        return false;
    const Int64 start = AStream->Position();
    AStream->SetSize(Int64(value.size() / 2));
    AStream->SetPosition(start);
    std::string bytes(value.size() / 2, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(HexToByte(value[2 * i], value[2 * i + 1]));
    WriteBytes(AStream, bytes);
    return true;
}

bool TORVOIniFileW::ValueExists(std::u16string_view ASection, std::u16string_view AKey)
{
    UnicodeString value;
    // The default serves as a marker for "not found", so a key that stores this very text counts
    // as missing.
    ReadString(ASection, AKey, value, false, u"__DEMOSTR");
    return value != u"__DEMOSTR";
}

// AList is emptied even when the section does not exist. Lines without a name are left out, so
// positions in AList may differ from those in the section.
void TORVOIniFileW::ReadSection(std::u16string_view ASection, TORVOStringListW* AList)
{
    AList->Clear();
    TORVOIniFileWSection* section;
    if (FindSection(ASection, section) < 0)
        return;
    for (Integer i = 0; i < section->Count(); ++i)
        if (const UnicodeString name = section->GetName(i); !name.empty())
            AList->Add(name);
}

UnicodeString TORVOIniFileW::ReadSectionText(std::u16string_view ASection)
{
    TORVOIniFileWSection* section;
    return FindSection(ASection, section) < 0 ? UnicodeString() : section->GetText();
}

// Removes the key's first line and appends a new one, so a rewritten key moves to the end: after
// writing "a", the keys a, b stand as b, a. AKey and AValue must not be views into the old line,
// which is gone before they are used.
void TORVOIniFileW::WriteString(std::u16string_view ASection, std::u16string_view AKey, std::u16string_view AValue)
{
    TORVOIniFileWSection* section = FindOrAddSection(ASection);
    section->Delete(section->IndexOfName(AKey));
    section->Add(UnicodeString(AKey).append(u"=").append(AValue));
    Changed();
}

void TORVOIniFileW::WriteInteger(std::u16string_view ASection, std::u16string_view AKey, Integer AValue)
{
    WriteString(ASection, AKey, IntToStr(AValue));
}

void TORVOIniFileW::WriteBool(std::u16string_view ASection, std::u16string_view AKey, bool AValue)
{
    WriteString(ASection, AKey, AValue ? u"1" : u"0");
}

void TORVOIniFileW::WriteRect(std::u16string_view ASection, std::u16string_view AKey, const TRect& AValue)
{
    // The order left, top, right, bottom is the one ReadRect expects.
    WriteString(ASection, AKey,
                IntToStr(AValue.Left) + u"," + IntToStr(AValue.Top) + u"," + IntToStr(AValue.Right) + u"," +
                    IntToStr(AValue.Bottom));
}

void TORVOIniFileW::WriteStream(std::u16string_view ASection, std::u16string_view AKey, TStream* AStream)
{
    WriteString(ASection, AKey, AnsiToWide(StreamRestToHex(AStream)));
}

// Replaces all lines of the section, creating it if needed. Headers are not interpreted here: a
// line "[x]" stays an ordinary line until the saved file is read again, when it opens a section.
void TORVOIniFileW::WriteSectionText(std::u16string_view ASection, std::u16string_view AText)
{
    FindOrAddSection(ASection)->SetText(AText);
    Changed();
}

void TORVOIniFileW::RenameKey(std::u16string_view ASection, std::u16string_view AOldKey, std::u16string_view ANewKey)
{
    TORVOIniFileWSection* section;
    const Integer index = FindKey(ASection, AOldKey, section);
    if (index < 0)
        return;
    // The line is changed in place, so the key keeps its position and value. An existing key named
    // ANewKey is not removed; lookups then find whichever comes first.
    section->SetNameValue(index, ANewKey, section->GetValue(index));
    Changed();
}

void TORVOIniFileW::Clear()
{
    Changed();
    FSections.Clear();
}

// Returns true when there was nothing to write, false without a file name or after a failed save.
// FModified is cleared only after success, so a later call tries again.
bool TORVOIniFileW::UpdateFile()
{
    if (FFileName.empty())
        return false;
    if (FModified) {
        if (!SaveToFile(FFileName, SaveAsAnsi))
            return false;
        FModified = false;
    }
    return true;
}

// The sections go and the new name is taken before the file is opened; if that fails, the object
// stays empty and UpdateFile will write to the new name.
void TORVOIniFileW::LoadFromFile(const UnicodeString& AFileName)
{
    FSections.Clear();
    FFileName = AFileName;
    TFileStreamW stream(AFileName, WideFileModeRead);
    if (stream.Handle() >= 0)
        LoadFromStream(&stream);
}

void TORVOIniFileW::LoadFromStream(TStream* AStream)
{
    FSections.Clear();
    FIsUnicode = false;
    // Two bytes or fewer are treated as empty; a byte order mark alone is already two.
    if (AStream->Size() > 2) {
        const std::string bytes = ReadWhole(AStream);
        FIsUnicode = Byte(bytes[0]) == 0xFF && Byte(bytes[1]) == 0xFE;
        UnicodeString text;
        // The mark takes one of the 16-bit units, hence the minus one: 10 bytes give 4 characters,
        // and an odd last byte is dropped.
        if (FIsUnicode)
            text.assign(reinterpret_cast<const char16_t*>(bytes.data() + 2), bytes.size() / 2 - 1);
        else
            text = AnsiToWide(bytes);
        ParseText(text.data(), Integer(text.size()));
    }
    // What was just read matches its source, so UpdateFile has nothing to write until the next
    // change.
    FModified = false;
}

// The whole output is built in memory before the target is touched. A failed write becomes a false
// result, which UpdateFile passes on, instead of an exception leaving the destruction path.
bool TORVOIniFileW::SaveToFile(const UnicodeString& AFileName, bool AAnsi)
{
    TMemoryStream data;
    SaveToStream(&data, AAnsi);
    try {
        SaveStreamAtomically(AFileName, data);
    } catch (const Exception&) {
        return false;
    }
    return true;
}

void TORVOIniFileW::SaveToStream(TStream* AStream, bool AAnsi)
{
    UnicodeString text;
    for (Integer i = 0; i < FSections.Count(); ++i) {
        TORVOIniFileWSection* section = Section(i);
        AppendIniSectionText(text, section->Name(), section->Count(), [&](Integer line) { return section->GetString(line); });
    }
    // All sections are encoded in one go so that the byte order mark is written once, at the
    // front.
    WriteText(AStream, text, AAnsi);
}

} // namespace v2
