/*
 * Keeps a skin package in memory as a list of named byte blocks plus a list of aliases, and
 * converts it to and from its binary form. Loading checks the header, inflates the body unless it
 * is the plain container, appends the entries and then builds the aliases from one of them. Saving
 * runs the other way: BeforeSave turns the aliases back into an entry, the body is collected in
 * memory, and the header and the compressed body follow. Lookups go through Find, which tries real
 * entries before aliases at each step.
 */
#include "version2/SkinEditor/ORVOSkinPackage.h"

#include <algorithm>
#include <cstring>

#include "Common/Common.Formats.h"
#include "Common/Common.Packing.h"
#include "platform/classes/SavedStream.h"
#include "version2/Toolkit/ORVOUtils.h"

namespace v2 {

IMPLEMENT_CLASS(TORVOSkinPackageMappedStream)
IMPLEMENT_CLASS(TORVOSkinPackageFileEntry)
IMPLEMENT_CLASS(TORVOSkinPackageFiles)
IMPLEMENT_CLASS(TORVOSkinCustomPackage)

namespace {

constexpr Integer HeaderSize = 76;
constexpr Integer NameFieldSize = 32;
constexpr Integer AliasRecordSize = 2 * NameFieldSize;
constexpr size_t MaxEntryNameLength = 255;

Cardinal NameHashOf(std::string_view AName) { return ElfHashA(AName, true); }

bool SameName(std::string_view A, std::string_view B)
{
    return WideSameText(AnsiToWide(A), AnsiToWide(B));
}

// The text of a zero-padded field: up to its first zero byte.
AnsiString FieldText(const char* AField, size_t ASize)
{
    return AnsiString(AField, std::find(AField, AField + ASize, '\0') - AField);
}

// Cuts out the first "_skin" and leaves later ones: "a_skin_skin.bmp" becomes "a_skin.bmp". The
// search is case-sensitive.
AnsiString WithoutFirstSkin(AnsiString AName)
{
    const size_t at = AName.find("_skin");
    if (at != AnsiString::npos)
        AName.erase(at, 5);
    return AName;
}

// Appends exactly 32 bytes: shorter text is padded with zeros and longer text is cut. A text of 32
// bytes has no closing zero, which FieldText accepts by stopping at the field's end.
void PutField(std::string& AOut, std::string_view AText)
{
    std::string field(NameFieldSize, '\0');
    field.replace(0, std::min<size_t>(AText.size(), NameFieldSize), AText.substr(0, NameFieldSize));
    AOut += field;
}

// The entry records of a body; false when they run past its end.
class TBodyReader {
public:
    TBodyReader(TStream* ASource, Byte AVersion) : FSource(ASource), FVersion(AVersion) {}

    bool ReadEntry(AnsiString& AName, std::string& AData)
    {
        if (!ReadName(AName))
            return false;
        Cardinal size;
        // The size is compared with the bytes left before the buffer grows, so a damaged size
        // field fails here instead of causing a huge allocation.
        if (FSource->Read(&size, 4) != 4 || Int64(size) > Left())
            return false;
        AData.resize(size);
        return FSource->Read(AData.data(), size) == Int64(size);
    }

private:
    Int64 Left() { return FSource->Size() - FSource->Position(); }

    bool ReadName(AnsiString& AName)
    {
        // The current version stores a length byte and then the name; the older ones use a
        // zero-padded 32-byte field.
        if (FVersion == SkinPackageOVKPCurrent) {
            Byte length;
            if (FSource->Read(&length, 1) != 1)
                return false;
            AName.resize(length);
            return FSource->Read(AName.data(), length) == length;
        }
        char field[NameFieldSize];
        if (FSource->Read(field, NameFieldSize) != NameFieldSize)
            return false;
        AName = FieldText(field, NameFieldSize);
        if (FVersion == SkinPackageOVKPFixedNames)
            AName = WithoutFirstSkin(AName);
        return true;
    }

    TStream* FSource;
    Byte FVersion;
};

} // namespace

// --- Mapped stream ---------------------------------------------------------------

Int64 TORVOSkinPackageMappedStream::Read(void* ABuffer, Int64 ACount)
{
    // A negative count or a position at the end gives 0, and a request past the end is shortened
    // to what is left.
    const Int64 count = std::max<Int64>(0, std::min(ACount, FSize - FPosition));
    if (count > 0)
        std::memcpy(ABuffer, FData + FPosition, size_t(count));
    FPosition += count;
    return count;
}

Int64 TORVOSkinPackageMappedStream::Seek(Int64 AOffset, TSeekOrigin AOrigin)
{
    const Int64 base = AOrigin == soBeginning ? 0 : AOrigin == soCurrent ? FPosition : FSize;
    FPosition = std::clamp<Int64>(base + AOffset, 0, FSize);
    return FPosition;
}

// --- Entries ---------------------------------------------------------------------

void TORVOSkinPackageFileEntry::SetName(const AnsiString& AName)
{
    FName = AName;
    // Zero marks the hash as not computed. Without this reset, Find would go on comparing the hash
    // of the old name.
    FNameHash = 0;
}

Cardinal TORVOSkinPackageFileEntry::NameHash()
{
    if (FNameHash == 0)
        FNameHash = NameHashOf(FName);
    return FNameHash;
}

// Looks for an entry first and then follows one alias per round, remembering the names already
// tried. With aliases A to B and B to A and no such entries, the second round meets A again and
// the search ends with a null AEntry.
bool TORVOSkinPackageFiles::Find(std::string_view AName, TORVOSkinPackageFileEntry*& AEntry)
{
    std::vector<AnsiString> followed;
    AnsiString name(AName);
    for (;;) {
        const Cardinal hash = NameHashOf(name);
        for (const auto& entry : FEntries)
            if (entry->NameHash() == hash && SameName(entry->Name(), name)) {
                AEntry = entry.get();
                return true;
            }
        // The links entry itself is not looked up through aliases, so an alias of that name cannot
        // redirect reading or removing the list.
        if (SameName(name, SkinPackageLinksName))
            break;
        followed.push_back(name);
        auto alias = std::find_if(FAliases.begin(), FAliases.end(), [&](const TORVOSkinPackageAlias& a) {
            return a.AliasHash == hash && SameName(a.Alias, name);
        });
        if (alias == FAliases.end() || std::any_of(followed.begin(), followed.end(), [&](const AnsiString& seen) {
                return SameName(seen, alias->Target);
            }))
            break;
        name = alias->Target;
    }
    AEntry = nullptr;
    return false;
}

void TORVOSkinPackageFiles::Append(AnsiString AName, std::string AData)
{
    FEntries.push_back(std::make_unique<TORVOSkinPackageFileEntry>(std::move(AName), std::move(AData)));
}

// The new entry goes to the end of the list, so replacing one shifts the indexes of those after it
// and destroys the old entry object. Empty data stops after the removal.
void TORVOSkinPackageFiles::Add(std::string_view AName, std::string AData)
{
    // An alias of that name goes, not the entry it points to.
    const AnsiString name(AName);
    std::erase_if(FAliases, [&](const TORVOSkinPackageAlias& a) { return SameName(a.Alias, name); });
    std::erase_if(FEntries, [&](const auto& e) { return SameName(e->Name(), name); });
    if (!AData.empty())
        Append(AnsiString(AName), std::move(AData));
}

void TORVOSkinPackageFiles::Add(std::string_view AName, TStream* AStream)
{
    std::string data;
    if (AStream) {
        data.resize(size_t(std::max<Int64>(0, AStream->Size() - AStream->Position())));
        AStream->ReadBuffer(data.data(), Int64(data.size()));
    }
    Add(AName, std::move(data));
}

void TORVOSkinPackageFiles::Remove(std::string_view AName)
{
    TORVOSkinPackageFileEntry* entry;
    if (!Find(AName, entry))
        return;
    // Find may have come here through an alias, so the entry is located by its address and not by
    // AName. Pointers to it and streams opened over its data end with it.
    FEntries.erase(std::find_if(FEntries.begin(), FEntries.end(), [&](const auto& e) { return e.get() == entry; }));
}

void TORVOSkinPackageFiles::Rename(std::string_view AName, std::string_view ANewName)
{
    TORVOSkinPackageFileEntry* entry;
    if (Find(AName, entry))
        entry->SetName(AnsiString(ANewName));
}

void TORVOSkinPackageFiles::AddAlias(std::string_view ATarget, std::string_view AAlias)
{
    FAliases.push_back({AnsiString(AAlias), AnsiString(ATarget), NameHashOf(AAlias)});
}

std::unique_ptr<TStream> TORVOSkinPackageFiles::OpenStream(TORVOSkinPackageFileEntry* AEntry)
{
    return std::make_unique<TORVOSkinPackageMappedStream>(AEntry->Data().data(), AEntry->Size());
}

void TORVOSkinPackageFiles::Clear()
{
    FEntries.clear();
    FAliases.clear();
}

// The entries must be in place before this runs. Each record is 64 bytes, alias first and target
// second, while AddAlias takes the target first. An incomplete record at the end is ignored: 150
// bytes give two aliases.
void TORVOSkinPackageFiles::ReadAliases()
{
    FAliases.clear();
    TORVOSkinPackageFileEntry* links;
    if (!Find(SkinPackageLinksName, links))
        return;
    const std::string& records = links->Data();
    for (size_t at = 0; at + AliasRecordSize <= records.size(); at += AliasRecordSize)
        AddAlias(WithoutFirstSkin(FieldText(records.data() + at + NameFieldSize, NameFieldSize)),
                 WithoutFirstSkin(FieldText(records.data() + at, NameFieldSize)));
}

// Without aliases the record text stays empty, and Add then stores no entry. Names longer than 32
// bytes are cut in the records.
void TORVOSkinPackageFiles::WriteAliases()
{
    Remove(SkinPackageLinksName);
    std::string records;
    for (const TORVOSkinPackageAlias& alias : FAliases) {
        PutField(records, alias.Alias);
        PutField(records, alias.Target);
    }
    Add(SkinPackageLinksName, std::move(records));
}

// --- Package ---------------------------------------------------------------------

TORVOSkinCustomPackage::TORVOSkinCustomPackage() : FVersion(SkinPackageOVKPCurrent) {}

// AfterLoad is virtual and is called here, not in the constructor, so that a derived class's
// override runs and sets up its state for a new, empty package too.
void TORVOSkinCustomPackage::AfterConstruction()
{
    TObject::AfterConstruction();
    AfterLoad();
}

void TORVOSkinCustomPackage::Clear()
{
    FVersion = SkinPackageOVKPCurrent;
    FFiles.Clear();
    FSkinName.clear();
    FAuthor.clear();
    Changed();
}

bool TORVOSkinCustomPackage::LoadFromFile(const UnicodeString& AFileName)
{
    TFileStreamW stream(AFileName, WideFileModeRead);
    return stream.Handle() >= 0 && LoadFromStream(&stream);
}

// Appends entries as it reads them, so a failure midway leaves the earlier ones in FFiles and the
// caller has to clear them. The inflated stream is declared outside the branch because the reader
// uses it until the end.
bool TORVOSkinCustomPackage::ReadBody(TStream* AStream, Byte AVersion, Cardinal ACount)
{
    std::unique_ptr<TMemoryStream> inflated;
    TStream* body = AStream;
    if (AVersion != SkinPackageOVKPPlain) {
        try {
            inflated = InflateStreamScrambled(AStream, nullptr, 0);
        } catch (const EUnpackError&) {
            return false;
        } catch (const EZDecompressionError&) {
            return false;
        }
        body = inflated.get();
    }
    TBodyReader reader(body, AVersion);
    for (Cardinal i = 0; i < ACount; ++i) {
        AnsiString name;
        std::string data;
        if (!reader.ReadEntry(name, data))
            return false;
        FFiles.Append(std::move(name), std::move(data));
    }
    return true;
}

bool TORVOSkinCustomPackage::LoadFromStream(TStream* AStream)
{
    char header[HeaderSize];
    if (AStream->Read(header, HeaderSize) != HeaderSize)
        return false;
    // Clearing waits until the whole header has been read, so a short stream leaves the package as
    // it was. From here on the old content is gone, whatever the result.
    Clear();
    bool loaded = false;
    const Byte version = Byte(header[4]);
    if (std::memcmp(header, SkinPackageIDOVKP, 4) == 0 && version >= SkinPackageOVKPPlain &&
        version <= SkinPackageOVKPCurrent) {
        // The header holds the magic at 0, the version at 4, the skin name at 5, the author at 37
        // and the entry count at 72. Bytes 69 to 71 are not used.
        FSkinName = FieldText(header + 5, NameFieldSize);
        FAuthor = FieldText(header + 37, NameFieldSize);
        Cardinal count;
        std::memcpy(&count, header + 72, 4);
        if (ReadBody(AStream, version, count)) {
            FFiles.ReadAliases();
            // Set after the body has been read, so a failed load keeps the current version that
            // Clear put there. A package with no entries counts as not loaded.
            FVersion = version;
            loaded = FFiles.Count() > 0;
        } else
            FFiles.Clear();
    }
    // Runs after a failed load as well, because Clear has already emptied what a derived class
    // built from the old entries.
    AfterLoad();
    return loaded;
}

void TORVOSkinCustomPackage::SaveToFile(const UnicodeString& AFileName)
{
    // The whole image is built in memory first, so an exception from SaveToStream comes before the
    // target file is touched.
    TMemoryStream image;
    SaveToStream(&image);
    SaveStreamAtomically(AFileName, image);
}

void TORVOSkinCustomPackage::SaveToStream(TStream* AStream)
{
    // Must come before the loop and the count, since it adds and removes entries.
    BeforeSave();
    TMemoryStream body;
    for (Integer i = 0; i < FFiles.Count(); ++i) {
        TORVOSkinPackageFileEntry* entry = FFiles.Items(i);
        if (entry->Name().size() > MaxEntryNameLength)
            throw EORVOSkinPackageError(u"The skin package entry name is longer than 255 bytes: " +
                                        AnsiToWide(entry->Name()));
        const Byte length = Byte(entry->Name().size());
        const Cardinal size = Cardinal(entry->Size());
        body.WriteBuffer(&length, 1);
        body.WriteBuffer(entry->Name().data(), length);
        body.WriteBuffer(&size, 4);
        body.WriteBuffer(entry->Data().data(), entry->Size());
    }
    // The header goes out uncompressed in front of the body. Its skin name and author fields stay
    // zero.
    char header[HeaderSize] = {};
    std::memcpy(header, SkinPackageIDOVKP, 4);
    header[4] = char(SkinPackageOVKPCurrent);
    const Cardinal count = Cardinal(FFiles.Count());
    std::memcpy(header + 72, &count, 4);
    AStream->WriteBuffer(header, HeaderSize);
    DeflateStreamScrambled(&body, AStream, nullptr);
}

} // namespace v2
