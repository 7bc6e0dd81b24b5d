/*
 * Keeps INI text in memory as a list of sections, each a list of raw lines, and reads, changes,
 * merges and saves it. Loading decodes a stream by its byte order mark and hands the text line by
 * line to the parser, which opens a section at each header and appends other lines to the last
 * one. Typed reads and writes convert to and from text and pass through ReadStringEx and
 * WriteString, which split or build "key=value" lines. Lookups compare hashes before names, and
 * the section found last is remembered, so whatever removes sections must forget it. Changes are
 * reported through Changed(), and UpdateFile writes the file only while FModified is set.
 */
#include "version3/NUX/NUX.INI.h"

#include <algorithm>

#include "Common/Common.Hashes.h"
#include "Common/Common.IniText.h"
#include "platform/classes/SavedStream.h"
#include "platform/os/CodePages.h"
#include "platform/os/Files.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NumberText.h"
#include "version3/NUX/NUX.FileUtils.h"
#include "version3/NUX/NUX.StreamUtils.h"
#include "version3/NUX/NUX.StringsUtils.Encoding.h"
#include "version3/NUX/NUX.SysUtils.h"

namespace v3 {

IMPLEMENT_CLASS(TNUXIniFileSection)
IMPLEMENT_CLASS(TNUXIniFile)

namespace {

// Only a filter: equal hashes are always confirmed with WideSameText, so collisions cost time but
// never give a wrong match.
Cardinal NameHashOf(std::u16string_view AName) { return ElfHash(AName.data(), Integer(AName.size()), true); }

// The first "=" divides the line and nothing is trimmed: "a=b=c" has key "a" and value "b=c".
// Without "=" the key is empty and ValueOf gives the whole line. Both return views into the line,
// valid only while it is unchanged.
std::u16string_view KeyOf(std::u16string_view ALine)
{
    const size_t p = ALine.find(u'=');
    return p == ALine.npos ? std::u16string_view() : ALine.substr(0, p);
}

std::u16string_view ValueOf(std::u16string_view ALine)
{
    const size_t p = ALine.find(u'=');
    return p == ALine.npos ? ALine : ALine.substr(p + 1);
}

} // namespace

// --- Sections -----------------------------------------------------------------------------------

void TNUXIniFileSection::SetName(const UnicodeString& AName)
{
    FName = AName;
    // Zero means not computed; NameHash fills it in on the next lookup. A name whose hash really
    // is 0 is merely hashed each time.
    FNameHash = 0;
}

Cardinal TNUXIniFileSection::NameHash()
{
    if (FNameHash == 0)
        FNameHash = NameHashOf(FName);
    return FNameHash;
}

void TNUXIniFileSection::SetString(Integer AIndex, const UnicodeString& S)
{
    TNUXStringList::SetString(AIndex, S);
    // The object slot holds the hash of the line's key. Left in place after a change of text, it
    // would make IndexOfKey miss the new key.
    SetObject(AIndex, nullptr);
}

Integer TNUXIniFileSection::IndexOfKey(std::u16string_view AKey)
{
    // A cached hash is stored with a bit above its 32 so that a hash of 0
    // still reads as computed.
    static_assert(sizeof(uintptr_t) > sizeof(Cardinal));
    constexpr uintptr_t hashed = uintptr_t(1) << 32;
    const Cardinal hash = NameHashOf(AKey);
    for (size_t i = 0; i < FItems.size(); ++i) {
        TItem& line = FItems[i];
        const std::u16string_view key = KeyOf(line.Text);
        // The slot holds a tagged number and not an object, so nothing may dereference or free it.
        if (!line.Object)
            line.Object = reinterpret_cast<TObject*>(hashed | NameHashOf(key));
        // The cast to Cardinal drops the tag bit. With duplicate keys the first line wins.
        if (Cardinal(reinterpret_cast<uintptr_t>(line.Object)) == hash && WideSameText(key, AKey))
            return Integer(i);
    }
    return -1;
}

// --- Files --------------------------------------------------------------------------------------

TNUXIniFile::TNUXIniFile() = default;

TNUXIniFile::TNUXIniFile(const UnicodeString& AFileName, bool AAutoSave) : AutoSave(AAutoSave)
{
    LoadFromFile(AFileName);
}

void TNUXIniFile::BeforeDestruction()
{
    // Saved here and not in a destructor, while the sections are still whole.
    if (AutoSave)
        UpdateFile();
    TNUXUnknownObject::BeforeDestruction();
}

void TNUXIniFile::LoadFromFile(const UnicodeString& AFileName)
{
    Clear();
    FFileName = AFileName;
    // Without a stream the object stays empty but keeps the name, so a later UpdateFile can create
    // the file.
    if (std::unique_ptr<TNUXFileStream> stream{OpenFileForRead(AFileName)})
        LoadFromStream(stream.get());
    // LoadFromStream ends with Changed(), so the flag is cleared after it: a file just read has
    // nothing to write back.
    FModified = false;
}

void TNUXIniFile::LoadFromStream(TStream* AStream)
{
    Clear();
    // Reads from the current position to the end, so a caller that has just written the stream
    // must rewind it first.
    const Int64 count = std::max<Int64>(AStream->Size() - AStream->Position(), 0);
    // Checked before the buffer is allocated, so an oversized stream costs no memory.
    if (count > MaxStreamTextBytes)
        throw EReadError(u"The INI text of " + IntToStr(count) + u" bytes is over the limit");
    AnsiString bytes(size_t(count), '\0');
    StreamReadBuffer(AStream, bytes.data(), count);
    Integer bomSize;
    // The detected encoding is kept in the member, and UpdateFile later saves in the same one.
    DetectBOM(bytes.data(), Integer(bytes.size()), bomSize, Encoding);
    const std::string_view body = std::string_view(bytes).substr(size_t(bomSize));
    UnicodeString text;
    // The halved count drops an odd last byte.
    if (Encoding == teUnicode)
        text.assign(reinterpret_cast<const char16_t*>(body.data()), body.size() / 2);
    else if (Encoding == teUTF8)
        text = DecodeUTF8(body, true);
    else
        text = AnsiToUnicode(body, CP_ACP);
    ParseText(text.data(), Integer(text.size()));
    Changed();
}

bool TNUXIniFile::SaveToFile(const UnicodeString& AFileName, TNUXTextEncoding AEncoding)
{
    TMemoryStream data;
    // The whole text is built in memory before the target file is touched. Only failures of the
    // file write become false; an exception from SaveToStream passes on to the caller.
    SaveToStream(&data, AEncoding);
    try {
        SaveStreamAtomically(AFileName, data);
    } catch (const Exception&) {
        return false;
    }
    return true;
}

void TNUXIniFile::SaveToStream(TStream* AStream, TNUXTextEncoding AEncoding)
{
    StreamWriteBOM(AStream, AEncoding);
    UnicodeString text;
    for (Integer s = 0; s < GetSectionCount(); ++s) {
        const TNUXIniFileSection* section = Section(s);
        AppendIniSectionText(text, section->Name(), section->Count(), [&](Integer i) { return section->Line(i); });
    }
    // Characters that the system's ANSI code page lacks do not survive this branch.
    if (AEncoding == teAnsi)
        StreamWriteAnsiString(AStream, UnicodeToAnsi(text, CP_ACP));
    else
        StreamWriteString(AStream, text, AEncoding);
}

bool TNUXIniFile::UpdateFile()
{
    // True means there is nothing left to write, also when nothing had changed. After a failed
    // save FModified stays set, so the next call tries again.
    if (FFileName.empty())
        return false;
    if (FModified) {
        if (!SaveToFile(FFileName, Encoding))
            return false;
        FModified = false;
    }
    return true;
}

void TNUXIniFile::SetFileName(const UnicodeString& AName)
{
    // A name that WideSameText finds equal keeps the old spelling. A different one counts as a
    // change, so that UpdateFile writes the content to the new file.
    if (!WideSameText(AName, FFileName)) {
        FFileName = AName;
        Changed();
    }
}

void TNUXIniFile::Assign(TNUXIniFile* ASource)
{
    Clear();
    if (!ASource)
        return;
    TMemoryStream data;
    // A copy by way of text: teUnicode carries characters that an ANSI form could lose. The file
    // name is not taken over.
    ASource->SaveToStream(&data, teUnicode);
    data.SetPosition(0);
    LoadFromStream(&data);
}

void TNUXIniFile::Merge(TNUXIniFile* ASource, bool AOverwriteExisting)
{
    for (Integer s = 0; s < ASource->GetSectionCount(); ++s) {
        const TNUXIniFileSection* source = ASource->Section(s);
        TNUXIniFileSection* own = FindSection(source->Name());
        if (!own) {
            // A section missing here is taken over whole, whatever AOverwriteExisting says.
            SetSectionData(source->Name(), ASource->GetSectionData(source->Name()));
            continue;
        }
        for (Integer i = 0; i < source->Count(); ++i) {
            const UnicodeString& line = source->Line(i);
            if (line.find(u'=') == UnicodeString::npos) {
                // A line without a key comes over as it is, once.
                if (own->IndexOf(line) < 0) {
                    own->Add(line);
                    Changed();
                }
                continue;
            }
            const std::u16string_view key = KeyOf(line);
            // With "a=1" here and "a=2" in the source, overwriting gives "a=2"; otherwise "a=1"
            // stays and only new keys are added.
            if (AOverwriteExisting || own->IndexOfKey(key) < 0)
                WriteString(own->Name(), key, ValueOf(line));
        }
    }
}

// --- Queries ------------------------------------------------------------------------------------

TNUXIniFileSection* TNUXIniFile::FindSection(std::u16string_view ASection)
{
    if (GetSectionCount() == 0)
        return nullptr;
    // Makes a run of reads from one section cheap. The name is compared afresh each time, so a
    // renamed section needs no reset, but a deleted one does.
    if (FLastFound && WideSameText(FLastFound->Name(), ASection))
        return FLastFound;
    const Cardinal hash = NameHashOf(ASection);
    for (Integer s = 0; s < GetSectionCount(); ++s)
        if (TNUXIniFileSection* section = Section(s);
            section->NameHash() == hash && WideSameText(section->Name(), ASection))
            return FLastFound = section;
    return nullptr;
}

TNUXIniFileSection* TNUXIniFile::AddSection(const UnicodeString& AName)
{
    // Neither looks for an existing section of that name nor reports a change; both are left to
    // the callers.
    auto* section = New<TNUXIniFileSection>(AName);
    FSections.Add(section);
    return section;
}

TNUXIniFileSection* TNUXIniFile::FindOrAddSection(std::u16string_view ASection)
{
    if (TNUXIniFileSection* section = FindSection(ASection))
        return section;
    return AddSection(UnicodeString(ASection));
}

bool TNUXIniFile::ExistsSection(std::u16string_view ASection) { return FindSection(ASection) != nullptr; }

bool TNUXIniFile::ExistsKey(std::u16string_view ASection, std::u16string_view AKey)
{
    TNUXIniFileSection* section = FindSection(ASection);
    return section && section->IndexOfKey(AKey) >= 0;
}

bool TNUXIniFile::ReadStringEx(std::u16string_view ASection, std::u16string_view AKey, UnicodeString& AValue)
{
    TNUXIniFileSection* section = FindSection(ASection);
    const Integer index = section ? section->IndexOfKey(AKey) : -1;
    // AValue is untouched when the key is missing. A key with nothing after "=" counts as found,
    // so ReadString then returns an empty text and not the default.
    if (index < 0)
        return false;
    AValue = UnicodeString(ValueOf(section->Line(index)));
    return true;
}

UnicodeString TNUXIniFile::ReadString(std::u16string_view ASection, std::u16string_view AKey,
                                      const UnicodeString& ADefault)
{
    UnicodeString value;
    return ReadStringEx(ASection, AKey, value) ? value : ADefault;
}

Integer TNUXIniFile::ReadInteger(std::u16string_view ASection, std::u16string_view AKey, Integer ADefault)
{
    UnicodeString value;
    return ReadStringEx(ASection, AKey, value) ? StrToIntDef(value, ADefault) : ADefault;
}

bool TNUXIniFile::ReadBool(std::u16string_view ASection, std::u16string_view AKey, bool ADefault)
{
    // Any number but 0 is true; text that is not a number gives the default.
    return ReadInteger(ASection, AKey, ADefault ? 1 : 0) != 0;
}

void TNUXIniFile::ReadRect(std::u16string_view ASection, std::u16string_view AKey, TRect& ARect,
                           const TRect& ADefault)
{
    UnicodeString value;
    // The default serves only a missing key; a value that is present goes to StringToRect as it
    // stands.
    ARect = ReadStringEx(ASection, AKey, value) ? StringToRect(value) : ADefault;
}

TColor TNUXIniFile::ReadColor(std::u16string_view ASection, std::u16string_view AKey, TColor ADefault)
{
    Integer parts[3] = {};
    const Integer count = WideExplodeStringAsIntegerArray(ReadString(ASection, AKey, {}), u',', parts, 3);
    if (count == 0)
        return ADefault;
    // A single number is taken as a whole TColor, while "255,128,0" is red, green, blue and gives
    // 0x0080FF. With two numbers blue stays 0.
    if (count == 1)
        return TColor(parts[0]);
    return TColor((parts[0] & 0xFF) | (parts[1] & 0xFF) << 8 | (parts[2] & 0xFF) << 16);
}

bool TNUXIniFile::ReadFont(std::u16string_view ASection, std::u16string_view AKey, TFont* AFont)
{
    const UnicodeString value = ReadString(ASection, AKey, {});
    // A missing or empty value leaves AFont as it was.
    if (value.empty())
        return false;
    StringToFont(value, AFont);
    return true;
}

bool TNUXIniFile::ReadStream(std::u16string_view ASection, std::u16string_view AKey, TStream* AStream)
{
    return TNUXHexcode::DecodeString(ReadString(ASection, AKey, {}), AStream);
}

bool TNUXIniFile::ReadObject(std::u16string_view ASection, std::u16string_view AKey,
                             const std::function<void(TStream*)>& ALoad)
{
    try {
        TMemoryStream data;
        // A missing key decodes an empty text, so the size is checked as well: ALoad is never
        // called with an empty stream.
        if (!ReadStream(ASection, AKey, &data) || data.Size() == 0)
            return false;
        data.SetPosition(0);
        ALoad(&data);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TNUXIniFile::ReadKeys(std::u16string_view ASection, TStrings* AList)
{
    TNUXIniFileSection* section = FindSection(ASection);
    if (!section)
        return;
    // Keys are appended to what AList already holds; lines without a key are passed over and
    // duplicates kept.
    AList->SetCapacity(AList->Count() + section->Count());
    for (Integer i = 0; i < section->Count(); ++i)
        if (const std::u16string_view key = KeyOf(section->Line(i)); !key.empty())
            AList->Add(UnicodeString(key));
}

UnicodeString TNUXIniFile::GetSectionData(std::u16string_view ASection)
{
    UnicodeString text;
    if (TNUXIniFileSection* section = FindSection(ASection))
        for (Integer i = 0; i < section->Count(); ++i)
            text += section->Line(i) + u"\r\n";
    return text;
}

// --- Changes ------------------------------------------------------------------------------------

void TNUXIniFile::WriteString(std::u16string_view ASection, std::u16string_view AKey, std::u16string_view AValue)
{
    TNUXIniFileSection* section = FindOrAddSection(ASection);
    // Built as a string of its own before the section changes, since AKey or AValue may be views
    // into one of its lines.
    const UnicodeString line = UnicodeString(AKey) + u"=" + UnicodeString(AValue);
    const Integer index = section->IndexOfKey(AKey);
    if (index >= 0)
        section->SetString(index, line);
    else
        section->Add(line);
    Changed();
}

void TNUXIniFile::WriteInteger(std::u16string_view ASection, std::u16string_view AKey, Integer AValue)
{
    WriteString(ASection, AKey, IntToStr(AValue));
}

void TNUXIniFile::WriteBool(std::u16string_view ASection, std::u16string_view AKey, bool AValue)
{
    WriteString(ASection, AKey, AValue ? u"1" : u"0");
}

void TNUXIniFile::WriteRect(std::u16string_view ASection, std::u16string_view AKey, const TRect& AValue)
{
    WriteString(ASection, AKey, RectToString(AValue));
}

void TNUXIniFile::WriteColor(std::u16string_view ASection, std::u16string_view AKey, TColor AValue)
{
    // A system colour is stored as its present RGB value. 0x0080FF is written as "255,128,0", the
    // form ReadColor takes apart.
    const COLORREF rgb = ColorToRGB(AValue);
    WriteString(ASection, AKey,
                IntToStr(rgb & 0xFF) + u"," + IntToStr(rgb >> 8 & 0xFF) + u"," + IntToStr(rgb >> 16 & 0xFF));
}

void TNUXIniFile::WriteStream(std::u16string_view ASection, std::u16string_view AKey, TStream* AStream)
{
    WriteString(ASection, AKey, TNUXHexcode::Encode(AStream));
}

bool TNUXIniFile::DeleteKey(std::u16string_view ASection, std::u16string_view AKey)
{
    TNUXIniFileSection* section = FindSection(ASection);
    const Integer index = section ? section->IndexOfKey(AKey) : -1;
    if (index < 0)
        return false;
    // Removes the first match only; a duplicate further down then becomes the one that is read.
    section->Delete(index);
    Changed();
    return true;
}

bool TNUXIniFile::DeleteSection(std::u16string_view ASection)
{
    TNUXIniFileSection* section = FindSection(ASection);
    if (!section)
        return false;
    // Forgotten before the removal, or FindSection would look into a section that is gone.
    if (FLastFound == section)
        FLastFound = nullptr;
    FSections.Remove(section);
    Changed();
    return true;
}

void TNUXIniFile::RenameKey(std::u16string_view ASection, std::u16string_view AKey, std::u16string_view ANewKey)
{
    RenameKey(ASection, AKey, ANewKey, ASection);
}

void TNUXIniFile::RenameKey(std::u16string_view ASection, std::u16string_view AKey, std::u16string_view ANewKey,
                            std::u16string_view ANewSection)
{
    UnicodeString value;
    const UnicodeString section(ASection), newSection(ANewSection);
    if (!ReadStringEx(section, AKey, value))
        return;
    // The value is already copied, so the old line can go first. The renamed key is added at the
    // end of its section, or replaces the line of a key that already has the new name.
    DeleteKey(section, AKey);
    WriteString(newSection, ANewKey, value);
}

void TNUXIniFile::RenameSection(std::u16string_view ASection, const UnicodeString& ANewName)
{
    if (TNUXIniFileSection* section = FindSection(ASection)) {
        // Does not look for another section called ANewName; if there is one, a search from the
        // start finds whichever comes first.
        section->SetName(ANewName);
        Changed();
    }
}

void TNUXIniFile::SetSectionData(std::u16string_view ASection, std::u16string_view AText)
{
    TNUXIniFileSection* section = FindOrAddSection(ASection);
    // The old lines are replaced, not added to. Each line of AText is stored as it is, even one
    // beginning with "[", which would become a header once saved and loaded again.
    section->Clear();
    WideSplitLines(AText, [&](std::u16string_view line) {
        if (!line.empty())
            section->AddLine(line);
    });
    Changed();
}

void TNUXIniFile::Clear()
{
    // Must not outlive the sections. The file name and Encoding are kept, and no change is
    // reported.
    FLastFound = nullptr;
    FSections.Clear();
}

// --- Parsing ------------------------------------------------------------------------------------

void TNUXIniFile::ParseText(const char16_t* AChars, Integer ACount)
{
    WideSplitLines(std::u16string_view(AChars, size_t(std::max(ACount, 0))),
                   [&](std::u16string_view line) { ParseLine(line); });
}

void TNUXIniFile::ParseLine(std::u16string_view ALine)
{
    if (ALine.empty())
        return;
    // Nothing is trimmed, so a space before "[" makes the line an ordinary one.
    if (ALine[0] == u'[') {
        // The last char goes whatever it is: "[Main" names "Mai".
        const size_t length = ALine.size() >= 2 ? ALine.size() - 2 : 0;
        // "[Main]" has 6 characters and gives the 4 from position 1. A header that repeats opens a
        // second section of the same name, and the lines below it go there.
        AddSection(UnicodeString(ALine.substr(1, length)));
        return;
    }
    // Lines before the first header belong to no section and are dropped.
    if (GetSectionCount() > 0)
        Section(GetSectionCount() - 1)->AddLine(ALine);
}

} // namespace v3
