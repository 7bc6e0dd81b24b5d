#pragma once
// A small model of the atom (box) tree of an MP4 file: read from a stream,
// changed and written back. Atoms without a class of their own keep their
// bytes, so what is not understood is written back as it was read.
#include <memory>
#include <string_view>
#include <vector>

#include "version3/NUX/NUX.Classes.h"

namespace v3 {

using TMP4AtomID = Cardinal; // the four characters in file order

constexpr TMP4AtomID MP4ID(std::string_view AID)
{
    return Cardinal(Byte(AID[0])) << 24 | Cardinal(Byte(AID[1])) << 16 | Cardinal(Byte(AID[2])) << 8 | Byte(AID[3]);
}

class TMP4Container;

class TMP4Atom : public TObject {
    DECLARE_CLASS(TMP4Atom, TObject)
public:
    TMP4Atom(TMP4Atom* AParent, TMP4AtomID AID) : ID(AID), FParent(AParent) {}

    virtual TMP4Container* GetContainer() { return FParent->GetContainer(); }
    // Children first (when the data reads as a list of them), else its own
    // data; ADepth counts the levels above.
    virtual void Load(TStream* AStream, Int64 ADataSize, Integer ADepth);
    virtual void Save(TStream* AStream);
    virtual Int64 GetDataSize();
    virtual void LoadData(TStream* AStream, Int64 ASize);
    virtual void SaveData(TStream* AStream);
    virtual void Clear();
    // The header and everything below, as Save writes it.
    virtual Int64 CalculateSize();

    // A child of the class the root gives for this parent and ID.
    TMP4Atom* Add(TMP4AtomID AID);
    // Takes the child over; at AIndex, or appended when it is -1.
    TMP4Atom* Insert(std::unique_ptr<TMP4Atom> AChild, Integer AIndex = -1);
    std::unique_ptr<TMP4Atom> Extract(TMP4Atom* AChild);
    bool Find(TMP4AtomID AID, TMP4Atom*& AAtom) const;
    bool FindPath(std::initializer_list<TMP4AtomID> AIDs, TMP4Atom*& AAtom) const;
    // Direct children first, then depth-first.
    bool FindRecursive(TMP4AtomID AID, TMP4Atom*& AAtom) const;
    void Delete(TMP4Atom* AChild);
    void DeleteAt(Integer AIndex);
    void DeletePath(std::initializer_list<TMP4AtomID> AIDs);

    Integer ChildCount() const { return Integer(FChildren.size()); }
    TMP4Atom* Child(Integer AIndex) const { return FChildren[size_t(AIndex)].get(); }
    TMP4Atom* Parent() const { return FParent; }

    // False for an atom that reads nothing of its data.
    virtual bool ReadsData() const { return true; }

    TMP4AtomID ID;
    // Of the header: in the stream for a top-level atom, else in the data of
    // its top-level atom.
    Int64 Position = 0;
    Int64 Size = 0;           // as read, header included
    bool LargeHeader = false; // read with a 64-bit size; written so again

protected:
    // The children over ADataSize bytes at the stream's position; the
    // bytes after the last child are kept as they are.
    bool LoadChildren(TStream* AStream, Int64 ADataSize, Integer ADepth);
    void SaveChildren(TStream* AStream);
    Int64 ChildrenSize();
    // The bytes read as the atom's own data, handed over when it gets its
    // first child (they are kept behind the children).
    virtual AnsiString ReleaseData() { return {}; }

private:
    TMP4Atom* FParent;
    std::vector<std::unique_ptr<TMP4Atom>> FChildren;
    AnsiString FTrailing;
};

class TMP4AtomRaw : public TMP4Atom {
    DECLARE_CLASS(TMP4AtomRaw, TMP4Atom)
public:
    using TMP4Atom::TMP4Atom;
    Int64 GetDataSize() override { return Int64(Data.size()); }
    void LoadData(TStream* AStream, Int64 ASize) override;
    void SaveData(TStream* AStream) override;

    AnsiString Data;

protected:
    AnsiString ReleaseData() override { return std::move(Data); }
};

// "data": 32-bit type, 32-bit locale, then the value.
class TMP4AtomData : public TMP4AtomRaw {
    DECLARE_CLASS(TMP4AtomData, TMP4AtomRaw)
public:
    enum : Cardinal { dtInteger = 0, dtText = 1, dtJPEG = 13, dtSignedInteger = 21 };

    using TMP4AtomRaw::TMP4AtomRaw;
    void Load(TStream* AStream, Int64 ADataSize, Integer ADepth) override { LoadData(AStream, ADataSize); }
    Int64 GetDataSize() override { return 8 + Int64(Value.size()); }
    void LoadData(TStream* AStream, Int64 ASize) override;
    void SaveData(TStream* AStream) override;

    void DataSetAsUnicodeString(const UnicodeString& AValue);
    void DataSetAsAnsiString(const AnsiString& AValue);
    void DataSetAsWord(Word AValue);
    void DataSetAsRaw(Cardinal AType, const AnsiString& AValue);
    // The number for types 0 and 21, else the text parsed (0 when none).
    Integer DataGetAsInteger() const;
    // The number for types 0 and 21, the text for type 1, else empty.
    UnicodeString DataGetAsUnicodeString() const;

    Cardinal DataType = dtText;
    Cardinal Locale = 0;
    AnsiString Value;
};

// "ftyp": the major brand, the minor version and the compatible brands.
class TMP4AtomFTYP : public TMP4Atom {
    DECLARE_CLASS(TMP4AtomFTYP, TMP4Atom)
public:
    using TMP4Atom::TMP4Atom;
    void Load(TStream* AStream, Int64 ADataSize, Integer ADepth) override { LoadData(AStream, ADataSize); }
    Int64 GetDataSize() override { return 8 + 4 * Int64(CompatibleBrands.size()); }
    void LoadData(TStream* AStream, Int64 ASize) override;
    void SaveData(TStream* AStream) override;
    bool HasBrand(std::string_view ABrand) const;

    TMP4AtomID MajorBrand = 0;
    Cardinal MinorVersion = 0;
    std::vector<TMP4AtomID> CompatibleBrands;
};

// "free": only a size; written as zero bytes.
class TMP4AtomFree : public TMP4Atom {
    DECLARE_CLASS(TMP4AtomFree, TMP4Atom)
public:
    using TMP4Atom::TMP4Atom;
    void Load(TStream* AStream, Int64 ADataSize, Integer ADepth) override { DataSize = ADataSize; }
    bool ReadsData() const override { return false; }
    Int64 GetDataSize() override { return DataSize; }
    void LoadData(TStream* AStream, Int64 ASize) override { DataSize = ASize; }
    void SaveData(TStream* AStream) override;

    Int64 DataSize = 0;
};

// "name" and "mean" of a freeform item: version and flags as read, then
// 8-bit text.
class TMP4AtomName : public TMP4Atom {
    DECLARE_CLASS(TMP4AtomName, TMP4Atom)
public:
    using TMP4Atom::TMP4Atom;
    void Load(TStream* AStream, Int64 ADataSize, Integer ADepth) override { LoadData(AStream, ADataSize); }
    Int64 GetDataSize() override { return 4 + Int64(Text.size()); }
    void LoadData(TStream* AStream, Int64 ASize) override;
    void SaveData(TStream* AStream) override;

    Cardinal VersionAndFlags = 0;
    AnsiString Text;
};

// "meta" under "udta": version and flags in front of its children.
class TMP4AtomMeta : public TMP4AtomRaw {
    DECLARE_CLASS(TMP4AtomMeta, TMP4AtomRaw)
public:
    using TMP4AtomRaw::TMP4AtomRaw;
    void Load(TStream* AStream, Int64 ADataSize, Integer ADepth) override;
    void Save(TStream* AStream) override;
    Int64 CalculateSize() override;

    Cardinal VersionAndFlags = 0;
};

// "stco" (32-bit) and "co64" (64-bit): the chunk offsets of a track.
class TMP4AtomSTCO : public TMP4Atom {
    DECLARE_CLASS(TMP4AtomSTCO, TMP4Atom)
public:
    using TMP4Atom::TMP4Atom;
    void Load(TStream* AStream, Int64 ADataSize, Integer ADepth) override { LoadData(AStream, ADataSize); }
    Int64 GetDataSize() override;
    void LoadData(TStream* AStream, Int64 ASize) override;
    void SaveData(TStream* AStream) override;
    // EInvalidOperation when an offset would leave the table's range.
    void AdjustOffsets(Int64 ADelta);

    bool Wide() const { return ID == MP4ID("co64"); }

    Cardinal VersionAndFlags = 0;
    std::vector<Int64> Offsets;
};

// The root: no header of its own, its children over the whole stream.
class TMP4Container : public TMP4Atom {
    DECLARE_CLASS(TMP4Container, TMP4Atom)
public:
    TMP4Container() : TMP4Atom(nullptr, 0) {}
    TMP4Container* GetContainer() override { return this; }
    using TMP4Atom::Load;
    // False, with the tree cleared, when it cannot be read.
    bool Load(TStream* AStream);
    void Save(TStream* AStream) override { SaveChildren(AStream); }
    Int64 CalculateSize() override { return ChildrenSize(); }
    virtual std::unique_ptr<TMP4Atom> GetAtomClass(TMP4Atom* AParent, TMP4AtomID AID);

    // Makes the tree ATargetSize bytes long through "free" atoms where it
    // can; a tree that still grew gets 4096 bytes of reserve. The bytes the
    // tree shrank by (negative when it grew).
    static Int64 AdjustPadding(TMP4Container* ARoot, Int64 ATargetSize);

    // Deeper atoms keep their bytes and are not read as lists of children.
    static constexpr Integer MaxDepth = 24;
};

} // namespace v3
