#pragma once
// The frame of the tag library: the tag (a track record that knows its place
// in the file), the tags container that reads one audio file's tags and
// stream parameters and writes changed tags back, and the tags manager, the
// registry of container formats that finds the container for a file by its
// extension or by trying the formats on the content; with the genre list and
// the text routines the tag formats share.
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "Common/Common.FileEdits.h"
#include "Common/Common.Genres.h"
#include "platform/classes/Units.h"
#include "platform/rtl/Set.h"
#include "version3/Services/Files/KUB.FileInfo.h"

namespace v3 {

enum TQEMTagAttribute { atoPlacedAtFileBeginning, atoAnsiEncoding, atoAdditionalFields, atoCueSheetField, atoImageField };
using TQEMTagAttributes = TSet<TQEMTagAttribute>;

enum TQEMTagsContainerAttribute { tcaVirtual, tcaReadOnly, tcaCanCheckByContent };
using TQEMTagsContainerAttributes = TSet<TQEMTagsContainerAttribute>;

class TQEMTag : public TKUBFileInfo {
    DECLARE_CLASS(TQEMTag, TKUBFileInfo)
public:
    TQEMTag() = default;
    // A tag of a format limited to an ANSI code page answers teAnsi.
    TNUXTextEncoding GetTextEncoding() const override;

    bool Deleted = false; // removed from the file on the next save
    TQEMTagAttributes Attributes{atoAdditionalFields, atoCueSheetField, atoImageField};
    UnicodeString TagName; // "ID3v1", "ID3v2", "APE", "Vorbis", "M4A", "WMA"
    Integer TagSize = 0;   // bytes in the file, 0 when absent

protected:
    TKUBCustomFileInfo* CreateNew() const override { return new TQEMTag(); }
    void DoAssign(const TKUBCustomFileInfo* ASource) override;
};

class TQEMTagsContainer;

// The class reference of a container format: its constructor (the format's
// tags added, nothing read) and its class attributes.
struct TQEMTagsContainerClass {
    const char16_t* Name;
    std::function<TQEMTagsContainer*()> Create;
    TQEMTagsContainerAttributes Attributes{tcaCanCheckByContent};
    const char16_t* SupportedExts = u""; // "*.flac;*.fla;"
};

using TQEMProgressEvent = TEvent<void(TObject* ASender, Integer APercent)>;

class TQEMTagsContainer : public TNUXUnknownObject {
    DECLARE_CLASS(TQEMTagsContainer, TNUXUnknownObject)
public:
    // Read from the file through a read-only mapped stream, closed again
    // before this returns; a file that does not open leaves it not loaded.
    static std::unique_ptr<TQEMTagsContainer> Create(const TQEMTagsContainerClass* AClass,
                                                     const UnicodeString& AFileName, Cardinal AFlags);
    // Read from the stream's start; FileName stays empty.
    static std::unique_ptr<TQEMTagsContainer> Create(const TQEMTagsContainerClass* AClass, TStream* AStream,
                                                     Cardinal AFlags);

    // False when the content is not of this format.
    virtual bool Load(TStream* AStream) { return false; }
    // Reads the file's current bytes from AStream and tells, as edits, what
    // writing every tag changes (a Deleted tag is removed).
    virtual bool Save(TStream* AStream, TQEMFileEdits& AEdits) { return false; }
    // The format text shown for the file: by default the extension ("MP3").
    virtual UnicodeString GetFileFormat() const;
    // Cleared, then the file's name, size and stream information, then the
    // tags merged from the last created to the first.
    virtual void GetMergedInfo(TKUBCustomFileInfo* AInfo) const;
    virtual void Rename(const UnicodeString& ANewFileName);
    // Writes the tags into the file: in place when every edit keeps its
    // size, else through a new file renamed over it. False, with the old
    // bytes kept, when there is no file name, the format cannot save, the
    // file cannot be read or written, or the save fails.
    virtual bool SaveChanges();

    // EInvalidOperation with the class name for a virtual format.
    void LoadFromStream(TStream* AStream);
    template <class T>
    T* AddTag()
    {
        auto* tag = new T();
        FTags.Add(tag);
        return tag;
    }
    Integer GetTagCount() const { return FTags.Count(); }
    TQEMTag* GetTagItem(Integer AIndex) const { return static_cast<TQEMTag*>(FTags.GetItem(AIndex)); }
    Int64 GetTagsSize() const;

    const TQEMTagsContainerClass* Class() const { return FClass; }
    const UnicodeString& FileName() const { return FFileName; }
    Int64 FileSize() const { return FFileSize; }
    Cardinal Flags() const { return FFlags; }
    bool Loaded() const { return FLoaded; }

    TKUBStreamInfo StreamInfo;
    TQEMProgressEvent OnProgress; // the callers here never assign it

protected:
    explicit TQEMTagsContainer(const TQEMTagsContainerClass* AClass) : FClass(AClass) {}

private:
    const TQEMTagsContainerClass* FClass;
    TNUXObjectList FTags;
    UnicodeString FFileName;
    Int64 FFileSize = 0;
    Cardinal FFlags = 0;
    bool FLoaded = false;
};

class TQEMTagsManager : public TNUXUnknownObject {
    DECLARE_CLASS(TQEMTagsManager, TNUXUnknownObject)
public:
    // Registration order is the order in which Find tries the formats.
    void RegisterContainer(const TQEMTagsContainerClass* AClass) { FClasses.push_back(AClass); }
    void RegisterTag(const UnicodeString& AName);
    const std::vector<UnicodeString>& TagNames() const { return FTagNames; }

    // The first format that loads the file; nil and False when none does.
    bool Find(const UnicodeString& AFileName, std::unique_ptr<TQEMTagsContainer>& AContainer,
              Cardinal AFlags = 0) const;
    // The same on an open stream; AFileName only gives the extension. A
    // stream without a name is also given to the formats that cannot check
    // by content when AAllowProbeWithoutName is set.
    bool Find(TStream* AStream, std::unique_ptr<TQEMTagsContainer>& AContainer, bool AAllowProbeWithoutName,
              const UnicodeString& AFileName, Cardinal AFlags = 0) const;
    // The container's merged information; the caller owns the tag.
    bool GetInfo(const UnicodeString& AFileName, std::unique_ptr<TQEMTag>& ATag) const;
    bool GetInfo(TStream* AStream, std::unique_ptr<TQEMTag>& ATag, const UnicodeString& AFileName) const;

private:
    using TCreate = std::function<std::unique_ptr<TQEMTagsContainer>(const TQEMTagsContainerClass*)>;
    bool FindCore(const UnicodeString& AFileName, bool AProbeOthers, const TCreate& ACreate,
                  std::unique_ptr<TQEMTagsContainer>& AContainer) const;

    std::vector<const TQEMTagsContainerClass*> FClasses;
    std::vector<UnicodeString> FTagNames; // sorted, ignoring case
};

// Made on first use; freed by QEMCoreUnit's shutdown.
TQEMTagsManager* TagsManager();
extern const TUnit QEMCoreUnit;

inline constexpr Integer QEMGenreCount = StandardGenreCount;
// Empty outside 0..147.
UnicodeString GetGenreName(Integer AIndex);
// The first genre equal to the text ignoring case; -1 when none.
Integer FindGenre(std::u16string_view AName);

// 8-bit text in the library's ANSI code page, trimmed of characters below 33
// and cut at its first control character other than TAB, LF and CR.
UnicodeString DecodeAnsiField(std::string_view ABytes);
// The lines (each trimmed when asked) joined with CR LF.
UnicodeString NormalizeLines(const UnicodeString& AText, bool ATrimLines);

// Up to ACount bytes at AOffset; fewer when the stream ends first, none
// outside it.
AnsiString ReadStreamBytes(TStream* AStream, Int64 AOffset, Int64 ACount);
// The bytes before the first zero byte.
std::string_view UpToZero(std::string_view ABytes);

} // namespace v3
