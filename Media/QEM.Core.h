/*
 * Sets out what a format has to supply and what it gets in return. A format derives from
 * TQEMTagsContainer, adds its tags, overrides DoLoad and DoSave, and describes itself in a
 * TQEMTagsContainerClass that is registered with the manager. Manager and containers hold that
 * description by bare pointer, so it must outlive them. Its attributes steer the search and decide
 * whether loading and saving run. Containers own their tags, and lookups hand out plain pointers
 * to them.
 */
#pragma once
// The frame of the tag library: the tag record, the tags container that opens
// one audio file, reads its stream information and tags, merges them and
// writes changed tags back, and the tags manager that registers container
// formats and tag names and finds the container for a file or stream.
#include <functional>
#include <memory>
#include <vector>

#include "Common/Common.FileEdits.h"
#include "Media/KUB.FileInfo.h"
#include "platform/classes/Stream.h"
#include "platform/classes/Units.h"
#include "platform/rtl/Set.h"

// The order matches the picture type numbers of ID3v2 and FLAC, 0 to 20, with aatCoverFront at 3;
// moving or inserting entries would break that match.
enum TQEMAlbumArtType {
    aatUnknown, aatIcon32, aatIcon, aatCoverFront, aatCoverBack, aatLeafletPage, aatMedia, aatLeadArtist,
    aatArtist, aatConductor, aatBand, aatComposer, aatLyricist, aatRecordingLocation, aatDuringRecording,
    aatDuringPerformance, aatVideoCapture, aatBrightColouredFish, aatIllustration, aatBandLogo,
    aatPublisherLogo
};

enum TQEMTagAttribute { atoPlacedAtFileBeginning, atoAnsiEncoding, atoAdditionalFields, atoCueSheetField, atoImageField };
using TQEMTagAttributes = TSet<TQEMTagAttribute>;

// tcaCanCheckByContent admits a class to the pass that ignores extensions. tcaReadOnly makes
// SaveChanges and SaveToStream return false unless IsReadOnly is overridden. With tcaVirtual, Save
// returns false and loading from a stream raises.
enum TQEMTagsContainerAttribute { tcaCanCheckByContent, tcaReadOnly, tcaVirtual };
using TQEMTagsContainerAttributes = TSet<TQEMTagsContainerAttribute>;

enum TQEMTagsContainerSupportedField { tcfAlbumArt, tcfCueSheet, tcfLyrics, tcfCustom };
using TQEMTagsContainerSupportedFields = TSet<TQEMTagsContainerSupportedField>;

// One tag of a file as a full information record. Name and attributes have no public setters;
// derived tags set the protected fields.
class TQEMTag : public TKUBFileInfo {
    DECLARE_CLASS(TQEMTag, TKUBFileInfo)
public:
    TQEMTag();
    bool DeleteTagOnSaving() const { return FDeleteTagOnSaving; }
    void SetDeleteTagOnSaving(bool AValue) { FDeleteTagOnSaving = AValue; }
    TQEMTagAttributes Attributes() const { return FAttributes; }
    const UnicodeString& TagName() const { return FTagName; }
    Cardinal TagSize() const { return FTagSize; }
    void SetTagSize(Cardinal AValue) { FTagSize = AValue; }
    bool IsAnsiEncoding() const override { return FAttributes.Contains(atoAnsiEncoding); }

protected:
    // Derived tags that do not override this produce a plain TQEMTag.
    TKUBCustomFileInfo* CreateNew() const override { return new TQEMTag(); }
    void DoAssign(const TKUBCustomFileInfo* ASource) override;

    bool FDeleteTagOnSaving = false;
    // Without atoAnsiEncoding a tag counts as Unicode and is merged in the first round of
    // GetMergedInfo. A tag with single-byte text must add it, or its values could take precedence
    // over Unicode ones.
    TQEMTagAttributes FAttributes{atoAdditionalFields, atoCueSheetField, atoImageField};
    UnicodeString FTagName;
    Cardinal FTagSize = 0;
};

class TQEMTagsContainer;

// The class reference of a container format.
struct TQEMTagsContainerClass {
    const char16_t* Name;
    // The result is a bare pointer that the caller takes over; TQEMTagsContainer::Create wraps it
    // at once.
    std::function<TQEMTagsContainer*()> Create; // a container with its tags, not loaded
    // A class that gives its own set replaces this default, so it must list tcaCanCheckByContent
    // again to keep it.
    TQEMTagsContainerAttributes Attributes{tcaCanCheckByContent};
    // The last entry needs its semicolon too, since both the extension search and the joined lists
    // rely on it.
    const char16_t* SupportedExts = u""; // "*.flac;*.fla;"
    TQEMTagsContainerSupportedFields SupportedFields{tcfAlbumArt, tcfLyrics};
};

class TQEMTagsContainer : public TObject {
    DECLARE_CLASS(TQEMTagsContainer, TObject)
public:
    // Made by the class's factory and loaded from the file or the stream.
    static std::unique_ptr<TQEMTagsContainer> Create(const TQEMTagsContainerClass* AClass,
                                                     const UnicodeString& AFileName, TObject* AUserData);
    static std::unique_ptr<TQEMTagsContainer> Create(const TQEMTagsContainerClass* AClass, TStream* AStream,
                                                     TObject* AUserData);
    ~TQEMTagsContainer() override;

    void Load(const UnicodeString& AFileName);
    void Load(TStream* AStream);
    // Into the file; exceptions pass.
    virtual bool Save();
    // Into a stream holding the whole file (in memory, for example).
    bool SaveToStream(TStream* AStream);
    bool SaveChanges();

    // The order of the calls matters: among tags of the same encoding kind, the earlier one wins
    // in the merge and later ones fill gaps. The returned pointer stays good when more tags are
    // added, because the vector moves only the owning pointers.
    template <class T>
    T* AddTag()
    {
        FTags.push_back(std::make_unique<T>());
        return static_cast<T*>(FTags.back().get());
    }
    // The index is not checked; it must be from 0 to TagsCount() - 1.
    TQEMTag* GetTagItem(Integer AIndex) const { return FTags[AIndex].get(); }
    Integer TagsCount() const { return static_cast<Integer>(FTags.size()); }
    Cardinal TagsSize() const;
    bool GetTagByName(const UnicodeString& AName, TQEMTag*& ATag) const;
    // The caller owns the record.
    TKUBFileInfo* GetMergedInfo();
    virtual void GetMergedInfo(TKUBFileInfo* AFileInfo);
    virtual void Rename(const UnicodeString& ANewFileName);
    virtual bool IsReadOnly() const { return FClass->Attributes.Contains(tcaReadOnly); }
    virtual UnicodeString FormatType() const;
    const TQEMTagsContainerClass* Class() const { return FClass; }

    TKUBStreamInfo FileInfo;
    TNotifyEvent OnSavingProgress; // unused by the formats here
    const UnicodeString& FileName() const { return FFileName; }
    // Leaves the names inside the tags alone; Rename changes both.
    void SetFileName(const UnicodeString& AValue) { FFileName = AValue; }
    Int64 FileSize() const { return FFileSize; }
    bool IsVBR() const { return FIsVBR; }
    TObject* UserData() const { return FUserData; }
    bool Valid() const { return FValid; }

protected:
    // AClass must not be null: the attribute checks read it without a test.
    explicit TQEMTagsContainer(const TQEMTagsContainerClass* AClass) : FClass(AClass) {}
    // Called with the stream at position 0. An override fills FileInfo and its tags before it
    // returns true; false marks the container invalid, and the manager goes on to the next class.
    virtual bool DoLoad(TStream* AStream) { return false; }
    // Reads the file's current bytes from AStream and tells what changes.
    virtual bool DoSave(TStream* AStream, TQEMFileEdits& AEdits) { return false; }

    bool FIsVBR = false;

private:
    const TQEMTagsContainerClass* FClass;
    std::vector<std::unique_ptr<TQEMTag>> FTags;
    UnicodeString FFileName;
    Int64 FFileSize = 0;
    // Kept as given and not freed here; the caller looks after its lifetime.
    TObject* FUserData = nullptr;
    bool FValid = false;
};

class TQEMTagsManager : public TObject {
    DECLARE_CLASS(TQEMTagsManager, TObject)
public:
    // Classes registered earlier are tried earlier within each pass, so a more specific format
    // should come before a general one that accepts the same files.
    void RegisterContainer(const TQEMTagsContainerClass* AClass) { FCollections.push_back(AClass); }
    void UnregisterContainer(const TQEMTagsContainerClass* AClass);
    void RegisterTag(const UnicodeString& AName);

    bool Find(const UnicodeString& AFileName, std::unique_ptr<TQEMTagsContainer>& AContainer,
              TObject* AUserData = nullptr) const;
    bool Find(TStream* AStream, std::unique_ptr<TQEMTagsContainer>& AContainer, TObject* AUserData,
              const UnicodeString& AStreamFormatExt, bool AForceCheckByContent) const;
    bool GetInfo(const UnicodeString& AFileName, std::unique_ptr<TQEMTag>& AInfo) const;
    bool GetInfo(TStream* AStream, std::unique_ptr<TQEMTag>& AInfo, const UnicodeString& AFileFormatExt) const;

    UnicodeString SupportExts() const;
    UnicodeString SupportExtsForEditing() const;
    UnicodeString SupportExtsWithAlbumArtSupport() const;
    UnicodeString SupportExtsWithCueSheetSupport() const;
    UnicodeString TagName(Integer AIndex) const { return FTagNames[AIndex]; }
    Integer TagNameCount() const { return static_cast<Integer>(FTagNames.size()); }

private:
    using TFactory = std::function<std::unique_ptr<TQEMTagsContainer>(const TQEMTagsContainerClass*)>;
    bool FindCore(const UnicodeString& ALookupName, const TFactory& AFactory, bool AForceOthers,
                  std::unique_ptr<TQEMTagsContainer>& AContainer) const;
    UnicodeString JoinExts(const std::function<bool(const TQEMTagsContainerClass*)>& AFilter) const;

    // Not owned; a class object must be unregistered before it goes away.
    std::vector<const TQEMTagsContainerClass*> FCollections;
    std::vector<UnicodeString> FTagNames;
};

TQEMTagsManager* TagsManager();
// Frees the manager; the program's shutdown.
extern const TUnit QEMCoreUnit;

// Trimming works line by line, so a line of spaces becomes an empty line and is not dropped.
UnicodeString NormalizeTagTextLines(const UnicodeString& AText, bool ATrimLines);
UnicodeString AnsiTagText(std::string_view AValue);
UnicodeString ValidateTagText(const UnicodeString& AText);
