/*
 * Keeps INI text in memory as an ordered list of sections, each a list of raw lines, and reads and
 * writes typed values as "key=value" strings. Loading goes from file or stream to text, then line
 * by line into sections; saving joins the same lines again. Lookups go through FindSection and
 * IndexOfKey, which compare cached hashes before names. String writes and loads run inside an
 * update bracket, so nested changes end in one OnChanged call. Changes set FModified, which
 * UpdateFile checks before it saves, while FLoadFailed blocks that save after a failed read.
 */
#include "NUX/Base/NUX.FileFormats.INI.h"

#include <exception>
#include <memory>

#include "NUX/Base/NUX.Hashes.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Base/NUX.Utils.Stream.h"
#include "NUX/Base/NUX.Utils.Strings.Transcode.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "platform/os/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/NumberText.h"
#include "platform/vcl/Graphics.h"

IMPLEMENT_CLASS(TNUXIniFileSection)
IMPLEMENT_CLASS(TNUXIniFile)

namespace {

// Names that SameName takes as equal must get equal hashes, or the lookups would skip a match
// before comparing the names.
Cardinal HashOf(std::u16string_view s) { return ElfHash(s.data(), Integer(s.size()), true); }

// The exact comparison comes first because it is cheap and settles the usual case; only names that
// differ go on to the one that ignores case.
bool SameName(std::u16string_view a, std::u16string_view b) { return a == b || WideSameText(a, b); }

// The object slot of a section's line holds the hash of its key as a plain number, with 0 for "not
// computed yet". It must never be used or freed as an object.
Cardinal CachedHash(const TNUXStringListItem& item) { return Cardinal(reinterpret_cast<uintptr_t>(item.FObject)); }

void CacheHash(TNUXStringListItem& item, Cardinal hash) { item.FObject = reinterpret_cast<TObject*>(uintptr_t(hash)); }

// U+2028 is the Unicode line separator; it ends a line here just as CR and LF do.
bool IsLineBreak(char16_t c) { return c == u'\n' || c == u'\r' || c == u'\u2028'; }

// An update bracket that also closes when an exception passes; the
// exception in flight then wins over one from the change report.
class TIniUpdate {
public:
    // The count of exceptions in flight is kept so that the destructor can tell a new one from one
    // that was already passing when the bracket opened.
    explicit TIniUpdate(TNUXIniFile* ini) : FIni(ini), FExceptions(std::uncaught_exceptions()) { ini->BeginUpdate(); }
    // Destructors are noexcept by default, so without noexcept(false) an exception from an
    // OnChanged handler would end the program.
    ~TIniUpdate() noexcept(false)
    {
        // A bracket opened during unwinding starts with a count of 1; closing normally it still
        // sees 1 and lets errors out. If a second exception passes, the count is 2 and the branch
        // below swallows them.
        if (std::uncaught_exceptions() <= FExceptions) {
            FIni->EndUpdate();
            return;
        }
        // A second exception leaving a destructor during unwinding would call std::terminate, so
        // it stops here; the lock count has still been lowered.
        try {
            FIni->EndUpdate();
        } catch (...) {
        }
    }
    // A copy would close the same bracket twice and lower the lock count once too often.
    TIniUpdate(const TIniUpdate&) = delete;
    TIniUpdate& operator=(const TIniUpdate&) = delete;

private:
    TNUXIniFile* FIni;
    int FExceptions;
};

struct TIniFileFree {
    void operator()(TNUXIniFile* ini) const { Free(ini); }
};

} // namespace

// --- TNUXIniFileSection ---------------------------------------------------

void TNUXIniFileSection::SetName(UnicodeString value)
{
    FName = std::move(value);
    // Zero marks the hash as stale, so NameHash computes it again for the new name.
    FNameHash = 0;
}

Cardinal TNUXIniFileSection::NameHash()
{
    // A name whose hash really is 0 is merely hashed again on each call; the result stays right.
    if (FNameHash == 0)
        FNameHash = HashOf(FName);
    return FNameHash;
}

std::u16string_view TNUXIniFileSection::KeyOf(std::u16string_view line)
{
    // The first "=" divides the line, so "a=b=c" has the key "a". No blanks are trimmed: "a =b"
    // has the key "a ".
    size_t p = line.find(u'=');
    return p == line.npos ? std::u16string_view() : line.substr(0, p);
}

// Tells a line with an empty key, such as "=x", from one with no key at all; KeyOf returns an
// empty view for both.
bool TNUXIniFileSection::HasKey(std::u16string_view line) { return line.find(u'=') != line.npos; }

// Returns the first line with this key, or -1, so later duplicates stay hidden. Hashes are filled
// in during the search, and the name is still compared after a hash match because different keys
// can share a hash.
Integer TNUXIniFileSection::IndexOfKey(std::u16string_view key)
{
    const Cardinal hash = HashOf(key);
    for (size_t i = 0; i < FList.size(); ++i) {
        TNUXStringListItem& item = FList[i];
        Cardinal cached = CachedHash(item);
        if (cached == 0) {
            // Lines without "=" have no key and stay uncached.
            if (!HasKey(item.FString))
                continue;
            cached = HashOf(KeyOf(item.FString));
            CacheHash(item, cached);
        }
        if (cached == hash && SameName(KeyOf(item.FString), key))
            return Integer(i);
    }
    return -1;
}

void TNUXIniFileSection::AddLine(UnicodeString line)
{
    // Both pointers start as null, which leaves the hash to be computed by the first search.
    // Nothing is reported to the INI object from here; the caller's update bracket does that.
    FList.push_back(TNUXStringListItem{nullptr, nullptr, std::move(line)});
}

void TNUXIniFileSection::SetString(Integer index, const UnicodeString& value)
{
    // The new text may carry another key, so the cached hash is dropped after the change. Keeping
    // it would make IndexOfKey miss the line or stop at a wrong candidate.
    TNUXStringList::SetString(index, value);
    if (IsValid(index))
        CacheHash(FList[size_t(index)], 0);
}

// --- TNUXIniFile: lifetime --------------------------------------------------

TNUXIniFile::TNUXIniFile(UnicodeString fileName, bool autoSave)
    : FSections(true), FAutoSave(autoSave), FEncoding(TEncoding::Unicode()), FFileName(std::move(fileName))
{
}

TNUXIniFile::~TNUXIniFile() = default;

void TNUXIniFile::AfterConstruction()
{
    // Loading waits until the object is fully constructed. With an empty file name the object
    // simply starts without sections.
    inherited::AfterConstruction();
    if (!FFileName.empty())
        LoadFromFile(FFileName);
}

void TNUXIniFile::BeforeDestruction()
{
    // Saving happens while the sections still exist. Errors are swallowed so that destruction can
    // finish; a caller who needs to know the outcome must call UpdateFile beforehand.
    if (FAutoSave) {
        try {
            UpdateFile();
        } catch (...) {
        }
    }
    inherited::BeforeDestruction();
}

void TNUXIniFile::EndUpdate()
{
    // The test for a positive count keeps an unmatched call from pushing it below zero. Only the
    // outermost EndUpdate reports, and it does so even if nothing was altered in between.
    if (FChangeLockCount > 0 && --FChangeLockCount == 0)
        Changed();
}

void TNUXIniFile::Changed()
{
    // The flag is set even while updates are locked; only the event waits for the last EndUpdate.
    FModified = true;
    if (FChangeLockCount == 0)
        CallNotifyEvent(this, OnChanged);
}

void TNUXIniFile::SetFileName(const UnicodeString& value)
{
    // Names are case-sensitive here, so any difference is another file.
    if (value == FFileName)
        return;
    FFileName = value;
    // The failed load concerned the old file, so it must not block saving under the new name.
    FLoadFailed = false;
    Changed();
}

UnicodeString TNUXIniFile::Sections(Integer index) const
{
    return index >= 0 && index < FSections.Count() ? FSections[index]->Name() : UnicodeString();
}

// --- Sections ---------------------------------------------------------------

TNUXIniFileSection* TNUXIniFile::FindSection(std::u16string_view name)
{
    // The last section found is tried first, since calls often stay within one section. Otherwise
    // the list is searched in order, so the first of several sections with the same name wins.
    // Whoever removes or renames a section must reset FPrevSection.
    if (FSections.Count() == 0)
        return nullptr;
    if (FPrevSection && SameName(FPrevSection->Name(), name))
        return FPrevSection;
    const Cardinal hash = HashOf(name);
    for (TNUXIniFileSection* section : FSections)
        if (section->NameHash() == hash && SameName(section->Name(), name))
            return FPrevSection = section;
    return nullptr;
}

TNUXIniFileSection* TNUXIniFile::AddSection(std::u16string_view name)
{
    // No check for an existing name is made and no change is reported; both are up to the caller.
    // The parser relies on this to keep repeated headers as separate sections.
    TNUXIniFileSection* section = New<TNUXIniFileSection>(UnicodeString(name));
    try {
        FSections.Add(section);
    } catch (...) {
        // The list did not take the section over, so it has to be freed here.
        Free(section);
        throw;
    }
    return section;
}

TNUXIniFileSection* TNUXIniFile::FindOrAddSection(std::u16string_view name)
{
    TNUXIniFileSection* section = FindSection(name);
    return section ? section : AddSection(name);
}

// --- Reads ------------------------------------------------------------------

bool TNUXIniFile::ExistsSection(std::u16string_view section) { return FindSection(section) != nullptr; }

bool TNUXIniFile::ExistsKey(std::u16string_view section, std::u16string_view key)
{
    TNUXIniFileSection* found = FindSection(section);
    return found && found->IndexOfKey(key) >= 0;
}

// Tells a missing key from an empty value: "a=" returns true with an empty string, while a missing
// key returns false and leaves `value` untouched.
bool TNUXIniFile::ReadStringEx(std::u16string_view section, std::u16string_view key, UnicodeString& value)
{
    TNUXIniFileSection* found = FindSection(section);
    Integer index = found ? found->IndexOfKey(key) : -1;
    if (index < 0)
        return false;
    value = found->ValueFromIndex(index);
    return true;
}

UnicodeString TNUXIniFile::ReadString(std::u16string_view section, std::u16string_view key, const UnicodeString& def)
{
    // The default stands in only for a missing key; a key with an empty value yields the empty
    // string.
    UnicodeString value;
    return ReadStringEx(section, key, value) ? value : def;
}

Integer TNUXIniFile::ReadInteger(std::u16string_view section, std::u16string_view key, Integer def)
{
    // A missing key gives an empty string, which is no number, so missing and malformed values
    // both end in `def`.
    return StrToIntDef(ReadString(section, key, {}), def);
}

Int64 TNUXIniFile::ReadInt64(std::u16string_view section, std::u16string_view key, Int64 def)
{
    return StrToInt64Def(ReadString(section, key, {}), def);
}

bool TNUXIniFile::ReadBool(std::u16string_view section, std::u16string_view key, bool def)
{
    Integer value;
    // Only numbers count: "2" is true and "0" is false, while a word such as "true" gives `def`.
    return TryStrToInt(ReadString(section, key, {}), value) ? value != 0 : def;
}

Double TNUXIniFile::ReadFloat(std::u16string_view section, std::u16string_view key, Double def)
{
    const UnicodeString text = ReadString(section, key, {});
    Extended value;
    // The invariant format that WriteFloat uses is tried first. The default settings come second,
    // so "1,5" can still be read where the comma is the decimal sign.
    if (TryStrToFloat(text, value, InvariantFormatSettings()) || TryStrToFloat(text, value, DefaultFormatSettings()))
        return value;
    return def;
}

TRect TNUXIniFile::ReadRect(std::u16string_view section, std::u16string_view key) { return ReadRect(section, key, {}); }

TRect TNUXIniFile::ReadRect(std::u16string_view section, std::u16string_view key, const TRect& def)
{
    UnicodeString value;
    return ReadStringEx(section, key, value) ? StringToRect(value) : def;
}

TSize TNUXIniFile::ReadSize(std::u16string_view section, std::u16string_view key)
{
    UnicodeString value;
    return ReadStringEx(section, key, value) ? StringToSize(value) : TSize{};
}

Integer TNUXIniFile::ReadColor(std::u16string_view section, std::u16string_view key, Integer def)
{
    Integer parts[3] = {0, 0, 0};
    // The number of parts picks the format: none gives the default, one is a whole colour number,
    // and more are red, green and blue. "255,128,0" gives 255 + 128 * 256 = 33023. Byte() keeps
    // the low 8 bits of a part, so 256 counts as 0.
    switch (WideExplodeStringAsIntegerArray(ReadString(section, key, {}), u',', parts, 3)) {
    case 0:
        return def;
    case 1:
        return parts[0];
    default: // a missing blue part is 0
        return Integer(Byte(parts[0]) | Byte(parts[1]) << 8 | Byte(parts[2]) << 16);
    }
}

bool TNUXIniFile::ReadFont(std::u16string_view section, std::u16string_view key, UnicodeString& name, Integer& color,
                           Integer& height, Byte& style)
{
    const UnicodeString value = ReadString(section, key, {});
    // On a missing or empty value the four outputs keep what the caller put in them.
    if (value.empty())
        return false;
    StringToFont(value, name, color, height, style);
    return true;
}

bool TNUXIniFile::ReadStream(std::u16string_view section, std::u16string_view key, TStream* stream)
{
    if (!TNUXHexcode::Decode(ReadString(section, key, {}), stream))
        return false;
    // Decoding leaves the position behind the data, so it is set back for the caller to read from
    // the start.
    stream->SetPosition(0);
    return true;
}

bool TNUXIniFile::ReadObject(std::u16string_view section, std::u16string_view key, const TStreamProc& loadProc)
{
    // Every exception ends as false, including one from loadProc, which may by then have loaded
    // part of its object. With no data, loadProc is not called at all.
    try {
        TMemoryStream stream;
        if (!ReadStream(section, key, &stream) || stream.Size() < 1)
            return false;
        loadProc(&stream);
        return true;
    } catch (...) {
        return false;
    }
}

void TNUXIniFile::ReadKeys(std::u16string_view section, TNUXStringList* keys)
{
    ReadKeys(section, [keys](const UnicodeString& key) { keys->AddEx(key); });
}

void TNUXIniFile::ReadKeys(std::u16string_view section, const TKeyProc& proc)
{
    TNUXIniFileSection* found = FindSection(section);
    if (!found)
        return;
    for (Integer i = 0; i < found->Count(); ++i) {
        // The line is copied because `key` points into it and the callback may alter the section's
        // lines. The callback must not delete the section itself, as `found` is used again on the
        // next round.
        const UnicodeString line = found->Strings(i);
        std::u16string_view key = TNUXIniFileSection::KeyOf(line);
        if (!key.empty())
            proc(UnicodeString(key));
    }
}

// --- Writes -----------------------------------------------------------------

void TNUXIniFile::WriteString(std::u16string_view section, std::u16string_view key, const UnicodeString& value)
{
    // The bracket closes after the line is stored, so OnChanged handlers see the new value. It
    // also supplies the report that AddSection and AddLine do not make.
    TIniUpdate update(this);
    TNUXIniFileSection* target = FindOrAddSection(section);
    // The whole line is built before the section is touched, since `key` or `value` may refer to
    // text that the change replaces.
    UnicodeString line;
    line.reserve(key.size() + 1 + value.size());
    line.append(key).append(1, u'=').append(value);
    Integer index = target->IndexOfKey(key);
    if (index >= 0)
        target->SetString(index, line);
    else
        target->AddLine(std::move(line));
}

void TNUXIniFile::WriteString(std::u16string_view section, std::u16string_view key, const UnicodeString& value,
                              const UnicodeString& def)
{
    // A value equal to the default is not stored, and an older entry is removed. Reading with the
    // same default then gives the same result.
    if (value == def)
        DeleteKey(section, key);
    else
        WriteString(section, key, value);
}

void TNUXIniFile::WriteInteger(std::u16string_view section, std::u16string_view key, Integer value)
{
    WriteString(section, key, IntToStr(value));
}

void TNUXIniFile::WriteInteger(std::u16string_view section, std::u16string_view key, Integer value, Integer def)
{
    if (value == def)
        DeleteKey(section, key);
    else
        WriteInteger(section, key, value);
}

void TNUXIniFile::WriteInt64(std::u16string_view section, std::u16string_view key, Int64 value)
{
    WriteString(section, key, IntToStr(value));
}

void TNUXIniFile::WriteInt64(std::u16string_view section, std::u16string_view key, Int64 value, Int64 def)
{
    if (value == def)
        DeleteKey(section, key);
    else
        WriteInt64(section, key, value);
}

void TNUXIniFile::WriteBool(std::u16string_view section, std::u16string_view key, bool value)
{
    WriteString(section, key, value ? u"1" : u"0");
}

void TNUXIniFile::WriteBool(std::u16string_view section, std::u16string_view key, bool value, bool def)
{
    if (value == def)
        DeleteKey(section, key);
    else
        WriteBool(section, key, value);
}

void TNUXIniFile::WriteFloat(std::u16string_view section, std::u16string_view key, Double value)
{
    // The invariant format keeps the file readable under other regional settings; ReadFloat tries
    // it first.
    WriteString(section, key, FloatToStr(value, InvariantFormatSettings()));
}

void TNUXIniFile::WriteRect(std::u16string_view section, std::u16string_view key, const TRect& value)
{
    WriteString(section, key, RectToString(value));
}

void TNUXIniFile::WriteSize(std::u16string_view section, std::u16string_view key, const TSize& value)
{
    WriteString(section, key, SizeToString(value));
}

void TNUXIniFile::WriteColor(std::u16string_view section, std::u16string_view key, Integer color)
{
    // A system colour is stored as what it shows now; the none and default
    // colours keep their number, which no "r,g,b" could hold.
    const Cardinal value = color < 0 ? Cardinal(ColorToRGB(TColor(color))) : Cardinal(color);
    // Anything above 24 bits is written as a single number, which ReadColor returns unchanged
    // through its one-part case.
    if (value > 0xFFFFFF) {
        WriteString(section, key, IntToStr(color));
        return;
    }
    // Red is the lowest byte: 33023 is 0x0080FF and is written as "255,128,0". No mask is needed
    // for blue, because the value is at most 0xFFFFFF here.
    WriteString(section, key,
                IntToStr(value & 0xFF) + u',' + IntToStr(value >> 8 & 0xFF) + u',' + IntToStr(value >> 16));
}

void TNUXIniFile::WriteFont(std::u16string_view section, std::u16string_view key, std::u16string_view name,
                            Integer color, Integer height, Byte style)
{
    WriteString(section, key, FontToString(name, color, height, style));
}

void TNUXIniFile::WriteStream(std::u16string_view section, std::u16string_view key, TStream* stream)
{
    // The empty default makes an empty encoding delete the key instead of storing "key=".
    WriteString(section, key, TNUXHexcode::Encode(stream), UnicodeString());
}

void TNUXIniFile::WriteObject(std::u16string_view section, std::u16string_view key, const TStreamProc& saveProc)
{
    TMemoryStream stream;
    saveProc(&stream);
    // If saveProc writes nothing, the key is left as it was, with any older value.
    if (stream.Size() > 0)
        WriteStream(section, key, &stream);
}

bool TNUXIniFile::DeleteKey(std::u16string_view section, std::u16string_view key)
{
    TNUXIniFileSection* found = FindSection(section);
    Integer index = found ? found->IndexOfKey(key) : -1;
    if (index < 0)
        return false;
    // Only the first line with this key goes; a later duplicate then becomes the one that lookups
    // find.
    found->Delete(index);
    Changed();
    return true;
}

bool TNUXIniFile::DeleteSection(std::u16string_view section)
{
    TNUXIniFileSection* found = FindSection(section);
    if (!found)
        return false;
    // The list owns its sections, so `found` is gone after Remove. The cache is cleared first so
    // that it cannot point to a freed section.
    FPrevSection = nullptr;
    FSections.Remove(found);
    Changed();
    return true;
}

void TNUXIniFile::RenameSection(std::u16string_view section, const UnicodeString& newName)
{
    TNUXIniFileSection* found = FindSection(section);
    if (!found)
        return;
    // Sections are not merged: if another one already has the new name, both remain and lookups
    // find the earlier one.
    found->SetName(newName);
    // An earlier section may now bear the name the cache answers for.
    FPrevSection = nullptr;
    Changed();
}

void TNUXIniFile::RenameKey(std::u16string_view section, std::u16string_view key, std::u16string_view newKey)
{
    RenameKey(section, key, section, newKey);
}

void TNUXIniFile::RenameKey(std::u16string_view section, std::u16string_view key, std::u16string_view newSection,
                            std::u16string_view newKey)
{
    TNUXIniFileSection* found = FindSection(section);
    Integer index = found ? found->IndexOfKey(key) : -1;
    if (index < 0)
        return;
    const UnicodeString value = found->ValueFromIndex(index);
    // The names may point into the line that goes.
    const UnicodeString targetSection(newSection), targetKey(newKey);
    // The delete makes no report of its own; WriteString sends a single one for the whole move.
    // The entry replaces an existing target key or else goes to the end of the target section,
    // even when only its name changes.
    found->Delete(index);
    WriteString(targetSection, targetKey, value);
}

void TNUXIniFile::Clear()
{
    // The cached pointer has to go before the sections it may point to are freed.
    FPrevSection = nullptr;
    FSections.Clear();
    Changed();
}

UnicodeString TNUXIniFile::GetSectionData(std::u16string_view section)
{
    TNUXIniFileSection* found = FindSection(section);
    return found ? found->GetAsText(u"\r\n", false) : UnicodeString();
}

void TNUXIniFile::SetSectionData(std::u16string_view section, std::u16string_view data)
{
    TIniUpdate update(this);
    FindOrAddSection(section)->SetText(data);
}

// --- Parsing ----------------------------------------------------------------

bool TNUXIniFile::DoParseLine(std::u16string_view line, TNUXIniFileSection*& currentSection)
{
    // Blank lines are dropped, and so are lines ahead of the first header, as they have no section
    // to go to. Other lines are kept as they are, with or without "=".
    if (line.empty())
        return true;
    // "[abc]" has 5 characters, and the 3 from position 1 give "abc". A lone "[" starts a section
    // with an empty name; the length test keeps size() - 2 from wrapping around to a huge number.
    if (line[0] == u'[')
        currentSection = AddSection(line.size() >= 2 ? line.substr(1, line.size() - 2) : std::u16string_view());
    else if (currentSection)
        currentSection->AddLine(UnicodeString(line));
    return true;
}

// Splits the text at line ends and hands over each piece without them; `current` carries the open
// section from one line to the next. The rest after the last line end is passed too, even if
// empty. A false from DoParseLine stops the parse.
void TNUXIniFile::DoParseText(std::u16string_view text)
{
    TNUXIniFileSection* current = nullptr;
    const size_t length = text.size();
    size_t start = 0;
    while (true) {
        size_t end = start;
        while (end < length && !IsLineBreak(text[end]))
            ++end;
        if (!DoParseLine(text.substr(start, end - start), current) || end == length)
            return;
        // One line end: CR LF, CR, LF, or U+2028 with any of them behind it.
        char16_t c = text[end++];
        if (c == u'\u2028' && end < length && (text[end] == u'\r' || text[end] == u'\n'))
            c = text[end++];
        // CR LF counts as one line end, so "a\r\nb" gives two lines with no empty one between
        // them.
        if (c == u'\r' && end < length && text[end] == u'\n')
            ++end;
        start = end;
    }
}

// --- Loading and saving -----------------------------------------------------

void TNUXIniFile::LoadFromFile(const UnicodeString& fileName)
{
    {
        TIniUpdate update(this);
        // Old content goes first, so a missing file leaves an empty object bound to the new name.
        Clear();
        SetFileName(fileName);
        // SetFileName returns early for an unchanged name, so a reload has to reset the flag here.
        FLoadFailed = false;
        std::unique_ptr<TNUXBufferedFileStream> stream;
        if (TryOpenBufferedFileForReading(fileName, stream)) {
            try {
                LoadFromStream(stream.get());
            } catch (...) {
                FLoadFailed = true;
                throw;
            }
        } else
            FLoadFailed = FileGetAttr(fileName) != faInvalid;
    }
    // This must follow the closing of the bracket, whose report sets FModified again. When loading
    // throws, this line is not reached, but FLoadFailed then blocks the save.
    FModified = false;
}

void TNUXIniFile::LoadFromStream(TStream* stream)
{
    // Only the part from the current position on counts. The check runs before any reading and
    // before LoadFromString clears the old sections.
    const Int64 remaining = stream->Size() - stream->Position();
    if (remaining > MaxIniDataSize)
        throw EReadError(Format(SIniDataTooLarge, {remaining, MaxIniDataSize}));
    TEncoding* encoding = nullptr;
    UnicodeString text;
    StreamReadText(stream, nullptr, encoding, text);
    // The encoding found is kept so that UpdateFile writes the file back in the same one.
    FEncoding = encoding;
    LoadFromString(text);
}

void TNUXIniFile::LoadFromString(std::u16string_view text)
{
    // `text` must not point into this object's own lines, because Clear drops them before the
    // parse. The content counts as modified afterwards; only LoadFromFile resets that.
    TIniUpdate update(this);
    Clear();
    DoParseText(text);
}

void TNUXIniFile::LoadFromResources(HINSTANCE instance, std::u16string_view name, std::u16string_view type)
{
    TResourceStream stream(instance, name, type);
    LoadFromStream(&stream);
}

UnicodeString TNUXIniFile::SaveToText() const
{
    // The first pass adds up the exact length so that the text is allocated once. The 6 covers
    // "[", "]" and two CR LF pairs: section "A" with the line "x=1" needs 1 + 6 + 3 + 2 = 12
    // characters. Both passes must skip the same sections.
    size_t length = 0;
    for (TNUXIniFileSection* section : FSections) {
        if (section->Count() == 0)
            continue;
        length += section->Name().size() + 6;
        for (Integer i = 0; i < section->Count(); ++i)
            length += section->List()[i].FString.size() + 2;
    }
    UnicodeString text;
    text.reserve(length);
    for (TNUXIniFileSection* section : FSections) {
        // Sections without lines are not written, so they are gone after saving and loading again.
        if (section->Count() == 0)
            continue;
        text.append(1, u'[').append(section->Name()).append(u"]\r\n");
        for (Integer i = 0; i < section->Count(); ++i)
            text.append(section->List()[i].FString).append(u"\r\n");
        text.append(u"\r\n");
    }
    return text;
}

void TNUXIniFile::SaveToStream(TStream* stream, TEncoding* encoding)
{
    StreamWriteText(stream, SaveToText(), encoding ? encoding : TEncoding::Unicode(), true);
}

bool TNUXIniFile::SaveToFile(const UnicodeString& fileName, TEncoding* encoding)
{
    // Separates two kinds of failure. An error before the callback runs, such as a file that
    // cannot be opened, returns false; once writing has begun, errors are passed on to the caller.
    bool writing = false;
    try {
        SaveBufferedFile(fileName, [&](TStream* stream) {
            writing = true;
            SaveToStream(stream, encoding);
        });
        return true;
    } catch (...) {
        if (writing)
            throw;
        return false;
    }
}

bool TNUXIniFile::UpdateFile()
{
    // Without a name there is no target, and after a failed load the file may hold data this
    // object never saw.
    if (FFileName.empty() || FLoadFailed)
        return false;
    if (!FModified)
        return true;
    if (!SaveToFile(FFileName, FEncoding))
        return false;
    // The flag is cleared only after a successful save, so a failed one can be tried again.
    FModified = false;
    return true;
}

void TNUXIniFile::Assign(TNUXIniFile* source)
{
    // Clear would empty the source as well if both were the same object.
    if (source == this)
        return;
    TIniUpdate update(this);
    Clear();
    if (!source)
        return;
    // The copy goes through saved text, so empty sections are not carried over and the size limit
    // of LoadFromStream applies. The file name of this object stays as it is.
    TMemoryStream stream;
    source->SaveToStream(&stream, TEncoding::Unicode());
    stream.SetPosition(0);
    LoadFromStream(&stream);
}

void TNUXIniFile::Merge(TNUXIniFile* source, bool overwriteExisting)
{
    if (!source)
        return;
    for (Integer i = 0; i < source->FSections.Count(); ++i) {
        TNUXIniFileSection* from = source->FSections[i];
        const UnicodeString name = from->Name();
        if (!FindSection(name)) {
            // A section missing here is taken over whole, including lines without a key; an
            // existing one gets only the lines with keys below.
            SetSectionData(name, from->GetAsText(u"\r\n", false));
            continue;
        }
        for (Integer j = 0; j < from->Count(); ++j) {
            const UnicodeString line = from->Strings(j);
            std::u16string_view key = TNUXIniFileSection::KeyOf(line);
            // "a=b" has a key of length 1, so its value starts at position 2. For repeated keys in
            // the source, the last one wins when overwriting; otherwise the first one added blocks
            // the rest.
            if (!key.empty() && (overwriteExisting || !ExistsKey(name, key)))
                WriteString(name, key, line.substr(key.size() + 1));
        }
    }
}

void TNUXIniFile::Merge(const UnicodeString& fileName, bool overwriteExisting)
{
    // Auto-save is off, so the source file is not written back when the temporary object is freed.
    std::unique_ptr<TNUXIniFile, TIniFileFree> source(New<TNUXIniFile>(fileName, false));
    Merge(source.get(), overwriteExisting);
}

bool TNUXIniFile::Equals(TObject* obj)
{
    auto* other = dynamic_cast<TNUXIniFile*>(obj);
    // Compares what would be saved: the order of sections and lines and the case of letters
    // matter, while empty sections, file name and encoding do not.
    return other && (other == this || other->SaveToText() == SaveToText());
}
