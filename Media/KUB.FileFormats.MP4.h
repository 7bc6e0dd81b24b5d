#pragma once
// Files of the ISO base media format (MP4, M4A, M4B, M4R) as a tree of atoms:
// the few atoms the metadata code needs as typed objects, every other one as
// its raw content, written back with recomputed sizes. Also the tracks of
// 'moov' and the sample tables that map a track's samples to file bytes.
#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/classes/Stream.h"

// The four type characters in file order, the first in the lowest byte.
using TMP4AtomID = Cardinal;

constexpr TMP4AtomID MP4AtomID(const char* AName)
{
    Cardinal v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<Cardinal>(static_cast<unsigned char>(AName[i])) << (8 * i);
    return v;
}

class TMP4Atom;
class TMP4Container;
using TMP4AtomClass = TMP4Atom* (*)(TMP4Atom* AParent);

class TMP4Atom : public TObject {
    DECLARE_CLASS(TMP4Atom, TObject)
public:
    explicit TMP4Atom(TMP4Atom* AParent) : FParent(AParent) {}
    ~TMP4Atom() override;

    // A child of the class the container's factory gives, appended last.
    TMP4Atom* Add(TMP4AtomID AChildID);
    virtual void Clear();
    // Header included.
    virtual Int64 CalculateSize();
    bool Delete(TMP4Atom* AAtom);
    bool Delete(Integer AIndex);
    // By path from this atom, deleted from its own parent.
    bool Delete(std::initializer_list<TMP4AtomID> APath);
    bool Find(TMP4AtomID AID, TMP4Atom*& AAtom) const;
    bool Find(std::initializer_list<TMP4AtomID> APath, TMP4Atom*& AAtom) const;
    // The direct children first, then each child's subtree in order.
    bool FindRecursive(TMP4AtomID AID, TMP4Atom*& AAtom) const;

    TMP4Atom* ChildAtom(Integer AIndex) const { return FChildren[AIndex].get(); }
    Integer ChildAtomCount() const { return static_cast<Integer>(FChildren.size()); }
    TMP4Container* Container() { return GetContainer(); }
    TMP4AtomID ID() const { return FID; }
    Integer Index() const;
    std::string Name() const { return std::string(reinterpret_cast<const char*>(&FID), 4); }
    TMP4Atom* Parent() const { return FParent; }
    Int64 Position() const { return FPosition; }
    // As read (the decoded 64-bit size included), or as last written.
    Int64 Size() const { return FSize; }
    // A 64-bit or to-the-end header: the content was skipped, and the atom
    // cannot be written.
    bool Skipped() const { return FSkipped; }

protected:
    friend class TMP4Container;
    virtual TMP4Container* GetContainer();
    virtual void ReadContent(TStream* AStream, Int64 AContentSize, Integer ADepth);
    virtual void WriteContent(TStream* AStream);
    virtual Int64 DataGetSize();
    virtual void DataLoad(TStream* AStream, Int64 ASize);
    virtual void DataSave(TStream* AStream);

    // Reads a level of atoms; False when they do not fill the budget
    // (trailing zero bytes aside), which leaves no child behind.
    bool ReadChildren(TStream* AStream, Int64 ABudget, Integer ADepth);
    void WriteChildren(TStream* AStream);
    Int64 ChildrenSize();

    std::vector<std::unique_ptr<TMP4Atom>> FChildren;
    TMP4AtomID FID = 0;
    TMP4Atom* FParent;
    Int64 FPosition = 0;
    Int64 FSize = 0;
    bool FSkipped = false;
};

// Every type without a class of its own: the content bytes as they are.
class TMP4AtomRaw : public TMP4Atom {
    DECLARE_CLASS(TMP4AtomRaw, TMP4Atom)
public:
    using TMP4Atom::TMP4Atom;
    void Clear() override;
    std::string& Data() { return FData; }

protected:
    Int64 DataGetSize() override { return static_cast<Int64>(FData.size()); }
    void DataLoad(TStream* AStream, Int64 ASize) override;
    void DataSave(TStream* AStream) override;

    std::string FData;
};

// An item value: data type, locale word, the value bytes.
class TMP4AtomData : public TMP4AtomRaw {
    DECLARE_CLASS(TMP4AtomData, TMP4AtomRaw)
public:
    using TMP4AtomRaw::TMP4AtomRaw;
    void Clear() override;
    Cardinal Class1() const { return FClass1; }
    Cardinal Class2() const { return FClass2; }

    void DataSetAs(Cardinal ADataType, const void* AData, Int64 ADataSize);
    void DataSetAsAnsiString(const std::string& AValue);
    void DataSetAsUnicodeString(const UnicodeString& AValue);
    void DataSetAsByte(Byte AValue);
    void DataSetAsWord(Word AValue);
    void DataSetAsRaw(const void* AData, Int64 ADataSize);
    // Integers from their first two bytes; other types as decimal text.
    Integer DataGetAsInteger() const;
    UnicodeString DataGetAsUnicodeString() const;

protected:
    void ReadContent(TStream* AStream, Int64 AContentSize, Integer ADepth) override;
    Int64 DataGetSize() override { return static_cast<Int64>(FData.size()) + 8; }
    void DataLoad(TStream* AStream, Int64 ASize) override;
    void DataSave(TStream* AStream) override;

private:
    Cardinal FClass1 = 0;
    Cardinal FClass2 = 0;
};

class TMP4AtomFTYP : public TMP4Atom {
    DECLARE_CLASS(TMP4AtomFTYP, TMP4Atom)
public:
    using TMP4Atom::TMP4Atom;
    void Clear() override;
    TMP4AtomID MajorBrand() const { return FMajorBrand; }
    const std::vector<TMP4AtomID>& CompatibilityBrands() const { return FCompatibilityBrands; }

protected:
    Int64 DataGetSize() override { return 8 + 4 * static_cast<Int64>(FCompatibilityBrands.size()); }
    void DataLoad(TStream* AStream, Int64 ASize) override;
    void DataSave(TStream* AStream) override;

private:
    TMP4AtomID FMajorBrand = 0;
    Cardinal FMinorVersion = 0; // raw
    std::vector<TMP4AtomID> FCompatibilityBrands;
};

// Padding: its content is never read and written as zeros.
class TMP4AtomFree : public TMP4Atom {
    DECLARE_CLASS(TMP4AtomFree, TMP4Atom)
public:
    using TMP4Atom::TMP4Atom;
    Int64 PaddingSize() const { return FPaddingSize; }
    void SetPaddingSize(Int64 AValue) { FPaddingSize = AValue; }

protected:
    // Never read, not even for children.
    void ReadContent(TStream*, Int64 AContentSize, Integer) override { FPaddingSize = std::max<Int64>(AContentSize, 0); }
    Int64 DataGetSize() override { return FPaddingSize; }
    void DataLoad(TStream* AStream, Int64 ASize) override { FPaddingSize = ASize; }
    void DataSave(TStream* AStream) override;

private:
    Int64 FPaddingSize = 0;
};

// 'mean' and 'name': flags, then the text to the end of the content.
class TMP4AtomName : public TMP4Atom {
    DECLARE_CLASS(TMP4AtomName, TMP4Atom)
public:
    using TMP4Atom::TMP4Atom;
    Cardinal Flags() const { return FFlags; }
    const std::string& Value() const { return FValue; }
    void SetValue(const std::string& AValue) { FValue = AValue; }

protected:
    Int64 DataGetSize() override { return 4 + static_cast<Int64>(FValue.size()); }
    void DataLoad(TStream* AStream, Int64 ASize) override;
    void DataSave(TStream* AStream) override;

private:
    Cardinal FFlags = 0; // raw
    std::string FValue;
};

// 'meta' inside 'udta': version and flags in front of its children.
class TMP4AtomMeta : public TMP4Atom {
    DECLARE_CLASS(TMP4AtomMeta, TMP4Atom)
public:
    using TMP4Atom::TMP4Atom;
    Int64 CalculateSize() override { return inherited::CalculateSize() + 4; }

protected:
    void ReadContent(TStream* AStream, Int64 AContentSize, Integer ADepth) override;
    void WriteContent(TStream* AStream) override;

private:
    Cardinal FVersionAndFlags = 0; // raw
};

// 32-bit chunk offsets.
class TMP4AtomSTCO : public TMP4Atom {
    DECLARE_CLASS(TMP4AtomSTCO, TMP4Atom)
public:
    using TMP4Atom::TMP4Atom;
    // Wrapping at 32 bits.
    void AdjustOffsets(Int64 ADelta);
    const std::vector<Cardinal>& Offsets() const { return FOffsets; }

protected:
    Int64 DataGetSize() override { return 8 + 4 * static_cast<Int64>(FOffsets.size()); }
    void DataLoad(TStream* AStream, Int64 ASize) override;
    void DataSave(TStream* AStream) override;

private:
    Cardinal FVersionAndFlags = 0; // raw
    std::vector<Cardinal> FOffsets;
};

// 'stsd' and 'dref': version and flags, an entry count, the entries as children.
class TMP4AtomTable : public TMP4Atom {
    DECLARE_CLASS(TMP4AtomTable, TMP4Atom)
public:
    using TMP4Atom::TMP4Atom;
    Int64 CalculateSize() override { return inherited::CalculateSize() + 8; }

protected:
    void ReadContent(TStream* AStream, Int64 AContentSize, Integer ADepth) override;
    void WriteContent(TStream* AStream) override;

private:
    Cardinal FVersionAndFlags = 0; // raw
};

enum TMP4TrackType { ttUnknown, ttAudio, ttText };
using TMP4SampleID = Cardinal;

class TMP4Track : public TObject {
    DECLARE_CLASS(TMP4Track, TObject)
public:
    explicit TMP4Track(TMP4Atom* ATrackAtom);
    TMP4Atom* TrackAtom() const { return FTrackAtom; }
    Cardinal ID() const { return FID; }
    Cardinal ChapterID() const { return FChapterID; }
    TMP4TrackType Type() const { return FType; }
    const UnicodeString& Codec() const { return FCodec; }
    Word Channels() const { return FChannels; }
    Word SampleSize() const { return FSampleSize; }
    Cardinal SampleRate() const { return FSampleRate; }
    Int64 Samples() const { return FSamples; }

private:
    TMP4Atom* FTrackAtom;
    Cardinal FID = 0;
    Cardinal FChapterID = 0;
    TMP4TrackType FType = ttUnknown;
    UnicodeString FCodec;
    Word FChannels = 0;
    Word FSampleSize = 0;
    Cardinal FSampleRate = 0;
    Int64 FSamples = 0;
};

using TMP4Tracks = std::vector<std::unique_ptr<TMP4Track>>;

class TMP4TrackSeekTable : public TObject {
    DECLARE_CLASS(TMP4TrackSeekTable, TObject)
public:
    struct TSTSCEntry {
        Cardinal FirstChunk;
        Cardinal SamplesPerChunk;
        Cardinal SampleDescriptionIndex;
        Cardinal FirstSample;
    };
    struct TSTTSEntry {
        Cardinal Count;
        Cardinal Delta;
    };

    explicit TMP4TrackSeekTable(TMP4Track* ATrack);
    Integer GetNumOfSamples() const { return static_cast<Integer>(FSTSZ.size()); }
    TMP4SampleID GetSampleId(Int64 ATimestamp, bool ASyncSample) const;
    void GetSampleTimes(TMP4SampleID ASampleID, Int64& AStartTime, Int64& ADuration) const;
    // ABuffer grows when the sample does not fit; AMaxSize refuses larger samples.
    void ReadSample(TStream* AStream, TMP4SampleID ASampleID, std::string& ABuffer, Int64 AMaxSize = -1) const;
    // The sample's place in the file.
    void GetSampleRange(TMP4SampleID ASampleID, Int64& AOffset, Int64& ASize) const;

    const std::vector<TSTSCEntry>& STSC() const { return FSTSC; }

private:
    [[noreturn]] void Fail() const;

    TMP4Track* FTrack;
    Cardinal FBytesPerSample = 1;
    Cardinal FFixedSampleSize = 0;
    std::vector<TSTSCEntry> FSTSC;
    std::vector<TMP4SampleID> FSTSS;
    std::vector<Cardinal> FSTSZ;
    std::vector<TSTTSEntry> FSTTS;
};

// The tree root: its children are the top-level atoms of the file.
class TMP4Container : public TMP4Atom {
    DECLARE_CLASS(TMP4Container, TMP4Atom)
public:
    // Atoms nested deeper keep their content as bytes.
    static constexpr Integer MaxDepth = 32;

    TMP4Container() : TMP4Atom(nullptr) {}
    // From the current position to the stream's end; a damaged file leaves an
    // empty tree, never an exception.
    void Load(TStream* AStream);
    void Save(TStream* AStream) { WriteChildren(AStream); }
    Int64 CalculateSize() override { return ChildrenSize(); }
    // Balances the tree against the size the region had before with 'free'
    // atoms; what is left over (0 when balanced, negative when grown).
    Int64 AdjustPadding(Int64 APrevTagSize);
    TMP4Tracks ReadTracks();
    virtual TMP4AtomClass GetAtomClass(TMP4AtomID AParentID, TMP4AtomID AAtomID);

protected:
    TMP4Container* GetContainer() override { return this; }
};

// Big-endian numbers out of an atom's content, each read checked against it.
class TMP4ContentReader {
public:
    explicit TMP4ContentReader(std::string_view AData, size_t AOffset = 0) : FData(AData), FPos(AOffset) {}
    Byte U8();
    Word U16();
    Cardinal U32();
    UInt64 U64();
    std::string_view Bytes(size_t ACount);
    void Skip(size_t ACount) { Bytes(ACount); }
    size_t Remaining() const { return FPos <= FData.size() ? FData.size() - FPos : 0; }
    // A count of entries of AEntrySize bytes that must fit what remains.
    Cardinal Count(size_t AEntrySize);

private:
    std::string_view FData;
    size_t FPos;
};

void MP4PutBE16(std::string& S, Word AValue);
void MP4PutBE32(std::string& S, Cardinal AValue);
void MP4PutBE64(std::string& S, UInt64 AValue);
