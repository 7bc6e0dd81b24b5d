#pragma once
// The skin package: a flat collection of named entries behind a 76-byte
// header, the body plain (container 1) or one zlib stream (2 and 3); aliases
// from "links.system" let several names share one entry.
#include <memory>
#include <string>
#include <vector>

#include "platform/classes/Stream.h"
#include "platform/rtl/Exceptions.h"

namespace v2 {

// A package that cannot be written as asked (a name too long for its field).
DECLARE_EXCEPTION(EORVOSkinPackageError, Exception);

inline constexpr char SkinPackageLinksName[] = "links.system";

// Reads over a block it does not own; writes nothing.
class TORVOSkinPackageMappedStream : public TStream {
    DECLARE_CLASS(TORVOSkinPackageMappedStream, TStream)
public:
    TORVOSkinPackageMappedStream(const void* AData, Int64 ASize) : FData(static_cast<const Byte*>(AData)), FSize(ASize) {}
    Int64 Read(void* ABuffer, Int64 ACount) override;
    Int64 Write(const void*, Int64) override { return 0; }
    // Clamped to 0..size.
    Int64 Seek(Int64 AOffset, TSeekOrigin AOrigin) override;
    Int64 GetSize() override { return FSize; }

private:
    const Byte* FData;
    Int64 FSize;
    Int64 FPosition = 0;
};

class TORVOSkinPackageFileEntry : public TObject {
    DECLARE_CLASS(TORVOSkinPackageFileEntry, TObject)
public:
    TORVOSkinPackageFileEntry(AnsiString AName, std::string AData) : FName(std::move(AName)), FData(std::move(AData)) {}
    const AnsiString& Name() const { return FName; }
    void SetName(const AnsiString& AName);
    const std::string& Data() const { return FData; }
    Int64 Size() const { return Int64(FData.size()); }
    // The case-ignoring name hash, computed on first use.
    Cardinal NameHash();

private:
    AnsiString FName;
    std::string FData;
    Cardinal FNameHash = 0;
};

struct TORVOSkinPackageAlias {
    AnsiString Alias;
    AnsiString Target;
    Cardinal AliasHash;
};

// Names are found by their hash and then compared ignoring case, so two
// names that only share a hash stay two entries.
class TORVOSkinPackageFiles : public TObject {
    DECLARE_CLASS(TORVOSkinPackageFiles, TObject)
public:
    Integer Count() const { return Integer(FEntries.size()); }
    TORVOSkinPackageFileEntry* Items(Integer AIndex) const { return FEntries[size_t(AIndex)].get(); }
    const std::vector<TORVOSkinPackageAlias>& Aliases() const { return FAliases; }

    // An alias reaches its target; each name is followed once, so an alias
    // cycle finds nothing.
    bool Find(std::string_view AName, TORVOSkinPackageFileEntry*& AEntry);
    // Replaces the entry of that name with the stream's bytes from its
    // position; an empty or missing stream only removes it. An alias of that
    // name is replaced, its target kept.
    void Add(std::string_view AName, TStream* AStream);
    void Add(std::string_view AName, std::string AData);
    void Remove(std::string_view AName);
    void Rename(std::string_view AName, std::string_view ANewName);
    void AddAlias(std::string_view ATarget, std::string_view AAlias);
    // A new stream over the entry's bytes; the entry must outlive it.
    static std::unique_ptr<TStream> OpenStream(TORVOSkinPackageFileEntry* AEntry);

    void Clear();
    // The alias list from "links.system" (its first "_skin"s removed).
    void ReadAliases();
    // "links.system" again from the alias list, or gone without aliases.
    void WriteAliases();

private:
    friend class TORVOSkinCustomPackage;
    void Append(AnsiString AName, std::string AData);

    std::vector<std::unique_ptr<TORVOSkinPackageFileEntry>> FEntries;
    std::vector<TORVOSkinPackageAlias> FAliases;
};

class TORVOSkinCustomPackage : public TObject {
    DECLARE_CLASS(TORVOSkinCustomPackage, TObject)
public:
    TORVOSkinCustomPackage();
    void AfterConstruction() override;

    TORVOSkinPackageFiles* Files() { return &FFiles; }
    // 1 to 3; 3 for a new or cleared package.
    Byte Version() const { return FVersion; }
    const AnsiString& SkinName() const { return FSkinName; }
    const AnsiString& Author() const { return FAuthor; }

    virtual void Changed() {}
    virtual void Clear();
    // False, with the package unchanged, when the file cannot be opened.
    bool LoadFromFile(const UnicodeString& AFileName);
    // False for a short header, a wrong magic or version, or a damaged body
    // (then without entries); nothing is raised for bad bytes.
    virtual bool LoadFromStream(TStream* AStream);
    // Through a temporary file renamed over the target: a failed save keeps
    // the old file and raises.
    void SaveToFile(const UnicodeString& AFileName);
    // Always container 3; EORVOSkinPackageError before anything is written
    // when a name does not fit its length byte.
    virtual void SaveToStream(TStream* AStream);

protected:
    virtual void AfterLoad() {}
    virtual void BeforeSave() { FFiles.WriteAliases(); }

private:
    bool ReadBody(TStream* AStream, Byte AVersion, Cardinal ACount);

    TORVOSkinPackageFiles FFiles;
    Byte FVersion;
    AnsiString FSkinName, FAuthor;
};

} // namespace v2
