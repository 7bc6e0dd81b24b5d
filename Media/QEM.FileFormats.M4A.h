#pragma once
// MP4 audio files: stream information of the first audio track, chapters
// (a chapter list or a text track), the items under 'moov'/'udta'/'meta'/
// 'ilst' and the rating in 'Xtra'; saving rewrites only 'moov' and the
// 'free' atoms behind it.
#include "Media/KUB.FileFormats.MP4.h"
#include "Media/QEM.Tags.h"

class TQEMTagM4A : public TQEMTag {
    DECLARE_CLASS(TQEMTagM4A, TQEMTag)
public:
    TQEMTagM4A();

protected:
    TKUBCustomFileInfo* CreateNew() const override { return new TQEMTagM4A(); }
};

// 'mdat': the audio data, neither loaded nor searched for atoms.
class TQEMM4AAtomTrackData : public TMP4Atom {
    DECLARE_CLASS(TQEMM4AAtomTrackData, TMP4Atom)
public:
    using TMP4Atom::TMP4Atom;

protected:
    void ReadContent(TStream*, Int64, Integer) override {}
};

struct TQEMM4AAtomXtraItem {
    std::string Name;
    std::string Value;
};

// 'Xtra' of 'moov'/'udta': items of size, name length, name and value.
class TQEMM4AAtomXtra : public TMP4Atom {
    DECLARE_CLASS(TQEMM4AAtomXtra, TMP4Atom)
public:
    using TMP4Atom::TMP4Atom;
    void Clear() override;
    std::vector<TQEMM4AAtomXtraItem>& Items() { return FItems; }
    // Names compared ignoring case.
    TQEMM4AAtomXtraItem* FindByName(std::string_view AName);
    void Remove(std::string_view AName);

protected:
    void ReadContent(TStream* AStream, Int64 AContentSize, Integer) override { DataLoad(AStream, AContentSize); }
    Int64 DataGetSize() override;
    void DataLoad(TStream* AStream, Int64 ASize) override;
    void DataSave(TStream* AStream) override;

private:
    std::vector<TQEMM4AAtomXtraItem> FItems;
};

class TQEMM4AContainer : public TMP4Container {
    DECLARE_CLASS(TQEMM4AContainer, TMP4Container)
public:
    TMP4AtomClass GetAtomClass(TMP4AtomID AParentID, TMP4AtomID AAtomID) override;
};

class TQEMTagsContainerM4A : public TQEMTagsContainer {
    DECLARE_CLASS(TQEMTagsContainerM4A, TQEMTagsContainer)
public:
    static const TQEMTagsContainerClass ContainerClass;
    TQEMTagM4A* Info() const { return FInfo; }
    TKUBChapters& Chapters() { return FChapters; }

protected:
    explicit TQEMTagsContainerM4A(const TQEMTagsContainerClass* AClass);
    bool DoLoad(TStream* AStream) override;
    bool DoSave(TStream* AStream, TQEMFileEdits& AEdits) override;

private:
    TQEMTagM4A* FInfo;
    TKUBChapters FChapters;
};

// Edits the items of 'ilst', creating the atoms above it that are missing.
class TQEMM4ATagsBuilder {
public:
    explicit TQEMM4ATagsBuilder(TMP4Container* AContainer);
    TMP4Atom* ListAtom() const { return FListAtom; }
    void AddText(TMP4AtomID AID, std::u16string_view AValue, bool ACheckForMultipleValues);
    void AddGenre(std::u16string_view AValue);
    void AddIndex(TMP4AtomID AID, const UnicodeString& AIndex, const UnicodeString& ATotalCount);
    void AddIndex(TMP4AtomID AID, Integer AIndex, Integer ATotalCount);
    void AddByte(TMP4AtomID AID, Byte AValue);
    void AddWord(TMP4AtomID AID, Word AValue);
    void AddCustom(const std::string& AFieldName, const std::string& AValue);
    void AddCustom(const std::string& AFieldName, std::u16string_view AValue, bool ACheckForMultipleValues);
    void AddAlbumArt(IKUBImageContainer* AAlbumArt);
    void Remove(TMP4AtomID AID);
    void RemoveCustom(const std::string& AFieldName);

private:
    TMP4AtomData* AddItem(TMP4AtomID AID);
    TMP4AtomData* AddCustomItem(const std::string& AFieldName);

    TMP4Atom* FListAtom;
};

// A '----' item's name; empty when it has none.
std::string M4AFreeformName(TMP4Atom* AItem);

extern const TUnit QEMFileFormatsM4AUnit;
