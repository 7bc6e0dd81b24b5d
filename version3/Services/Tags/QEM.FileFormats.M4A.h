#pragma once
// MP4 audio files (M4A, MP4, M4B, M4R): the metadata list under
// "moov"/"udta"/"meta"/"ilst", the parameters of the first audio track, and
// the rewrite of the movie atom, kept at its size through "free" atoms
// where it can so the audio stays where it is.
#include "version3/Services/Tags/KUB.FileFormats.MP4.h"
#include "version3/Services/Tags/QEM.Core.h"

namespace v3 {

// The audio data and every other top-level atom but "ftyp" and "moov": only
// their place is read, and they are never written.
class TQEMM4ATrackDataAtom : public TMP4Atom {
    DECLARE_CLASS(TQEMM4ATrackDataAtom, TMP4Atom)
public:
    using TMP4Atom::TMP4Atom;
    void Load(TStream* AStream, Int64 ADataSize, Integer ADepth) override { FDataSize = ADataSize; }
    bool ReadsData() const override { return false; }
    Int64 GetDataSize() override { return FDataSize; }

private:
    Int64 FDataSize = 0;
};

class TQEMM4AContainer : public TMP4Container {
    DECLARE_CLASS(TQEMM4AContainer, TMP4Container)
public:
    std::unique_ptr<TMP4Atom> GetAtomClass(TMP4Atom* AParent, TMP4AtomID AID) override;
};

// Finds or makes "moov"/"udta"/"meta"/"ilst" and changes its items.
class TQEMM4ABuildHelper {
public:
    // EInvalidOperation when the tree has no "moov".
    explicit TQEMM4ABuildHelper(TMP4Atom* ARoot);

    // Removes every item of the ID.
    void Delete(TMP4AtomID AID);
    // A new item with one "data" child, appended.
    TMP4AtomData* Add(TMP4AtomID AID);
    void AddText(TMP4AtomID AID, const UnicodeString& AValue);
    void AddPair(TMP4AtomID AID, const UnicodeString& ANumber, const UnicodeString& ATotal);
    // Replaces the first freeform item of the name (ignoring case).
    void SetFreeform(std::string_view AName, const AnsiString& AValue);
    // The first "covr" value becomes the image; the values after it stay.
    void SetCover(IKUBImageContainer* AImage);

    TMP4Atom* Ilst() const { return FIlst; }

private:
    TMP4Atom* FIlst;
};

class TQEMTagM4A : public TQEMTag {
    DECLARE_CLASS(TQEMTagM4A, TQEMTag)
public:
    TQEMTagM4A();

    // The items of "ilst"; TagSize is the sum of their sizes.
    void Read(TMP4Atom* AIlst);
    // Into the tree: the items this tag writes, all other items untouched.
    void Write(TMP4Atom* ARoot) const;

protected:
    TKUBCustomFileInfo* CreateNew() const override { return new TQEMTagM4A(); }

private:
    void ReadItem(TMP4Atom* AItem, TMP4AtomData* AData);
};

class TQEMTagsContainerM4A : public TQEMTagsContainer {
    DECLARE_CLASS(TQEMTagsContainerM4A, TQEMTagsContainer)
public:
    explicit TQEMTagsContainerM4A(const TQEMTagsContainerClass* AClass);
    bool Load(TStream* AStream) override;
    bool Save(TStream* AStream, TQEMFileEdits& AEdits) override;

    TQEMTagM4A* Tag() const { return FTag; }

    static const TQEMTagsContainerClass ClassInfo;

private:
    void ReadTrack(TMP4Atom* AMoov);

    TQEMTagM4A* FTag;
};

extern const TUnit QEMFileFormatsM4AUnit;

} // namespace v3
