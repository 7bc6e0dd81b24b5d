/*
 * Reads an MP4 file into a tree of atoms, lets callers change it and writes it back. LoadChildren
 * asks GetAtomClass for an object per header and lets that object load its content, which may call
 * LoadChildren again one level down. When saving, CalculateSize first adds up the sizes from
 * below, because a header precedes its content; GetDataSize and SaveData of a class must therefore
 * agree to the byte. AdjustPadding evens out a changed length through "free" atoms, and
 * AdjustOffsets moves the entries of a chunk table.
 */
#include "version3/Services/Tags/KUB.FileFormats.MP4.h"

#include <algorithm>

#include "Common/Common.Bytes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"

namespace v3 {

IMPLEMENT_CLASS(TMP4Atom)
IMPLEMENT_CLASS(TMP4AtomRaw)
IMPLEMENT_CLASS(TMP4AtomData)
IMPLEMENT_CLASS(TMP4AtomFTYP)
IMPLEMENT_CLASS(TMP4AtomFree)
IMPLEMENT_CLASS(TMP4AtomName)
IMPLEMENT_CLASS(TMP4AtomMeta)
IMPLEMENT_CLASS(TMP4AtomSTCO)
IMPLEMENT_CLASS(TMP4Container)

namespace {

constexpr Int64 HeaderSize = 8;
constexpr Int64 LargeHeaderSize = 16;
constexpr Int64 ReservePadding = 4096;

bool ValidIDChar(Byte C)
{
    return (C >= 32 && C <= 122) || C == 169;
}

UInt64 ReadBE64(const char* P)
{
    return UInt64(ReadBE32(P)) << 32 | ReadBE32(P + 4);
}

void WriteBE32(TStream* AStream, Cardinal AValue)
{
    const Byte b[4] = {Byte(AValue >> 24), Byte(AValue >> 16), Byte(AValue >> 8), Byte(AValue)};
    AStream->WriteBuffer(b, 4);
}

void WriteBE64(TStream* AStream, UInt64 AValue)
{
    WriteBE32(AStream, Cardinal(AValue >> 32));
    WriteBE32(AStream, Cardinal(AValue));
}

AnsiString ReadData(TStream* AStream, Int64 ASize)
{
    AnsiString data(size_t(ASize), '\0');
    AStream->ReadBuffer(data.data(), ASize);
    return data;
}

[[noreturn]] void RaiseAtomSize(const TMP4Atom* AAtom, const char16_t* AWhat)
{
    throw Exception(AAtom->ClassName() + AWhat);
}

} // namespace

// --- TMP4Atom ----------------------------------------------------------------

void TMP4Atom::Load(TStream* AStream, Int64 ADataSize, Integer ADepth)
{
    const Int64 start = AStream->Position();
    // Children are tried first. When not one is found, the position goes back to the start so that
    // LoadData gets the whole content. From MaxDepth on the attempt is left out, which bounds the
    // recursion.
    if (ADepth < TMP4Container::MaxDepth && LoadChildren(AStream, ADataSize, ADepth))
        return;
    AStream->SetPosition(start);
    LoadData(AStream, ADataSize);
}

void TMP4Atom::Save(TStream* AStream)
{
    const Int64 size = CalculateSize();
    if (LargeHeader) {
        // A 1 in the 32-bit field announces that the real size follows the ID in 64 bits.
        WriteBE32(AStream, 1);
        WriteBE32(AStream, ID);
        WriteBE64(AStream, UInt64(size));
    } else {
        if (size > Int64(0xFFFFFFFF))
            throw EInvalidOperation(u"The atom is too large for its header");
        WriteBE32(AStream, Cardinal(size));
        WriteBE32(AStream, ID);
    }
    // CalculateSize chooses between data and children by the same test; the two must stay alike,
    // or the size in the header would not fit what follows it.
    if (FChildren.empty())
        SaveData(AStream);
    else
        SaveChildren(AStream);
}

Int64 TMP4Atom::GetDataSize()
{
    // The base class holds no data of its own. A class that GetAtomClass gives out has to override
    // this method, LoadData and SaveData.
    throw Exception(u"not implemented");
}

void TMP4Atom::LoadData(TStream*, Int64)
{
    throw Exception(u"not implemented");
}

void TMP4Atom::SaveData(TStream*)
{
    throw Exception(u"not implemented");
}

void TMP4Atom::Clear()
{
    FChildren.clear();
    FTrailing.clear();
}

Int64 TMP4Atom::CalculateSize()
{
    // 100 bytes of data make 108 with the short header and 116 with the large one.
    return (LargeHeader ? LargeHeaderSize : HeaderSize) + (FChildren.empty() ? GetDataSize() : ChildrenSize());
}

bool TMP4Atom::LoadChildren(TStream* AStream, Int64 ADataSize, Integer ADepth)
{
    Int64 position = AStream->Position();
    const Int64 end = position + ADataSize;
    char header[LargeHeaderSize];
    while (end - position >= HeaderSize) {
        // Set anew for each child, as a child may leave the stream anywhere: a "free" atom reads
        // nothing at all.
        AStream->SetPosition(position);
        AStream->ReadBuffer(header, HeaderSize);
        Int64 size = ReadBE32(header);
        Int64 headerSize = HeaderSize;
        if (size == 1) { // the 64-bit form
            if (end - position < LargeHeaderSize)
                break;
            AStream->ReadBuffer(header + HeaderSize, HeaderSize);
            const UInt64 large = ReadBE64(header + HeaderSize);
            // A size beyond the parent's end becomes 0 before the cast to Int64 could make it
            // negative; the test below then ends the list.
            size = large > UInt64(end - position) ? 0 : Int64(large);
            headerSize = LargeHeaderSize;
        }
        // Below a header the list would not move on; past the parent's end
        // it is not a list.
        if (size < headerSize || size > end - position ||
            !std::all_of(header + 4, header + 8, [](char c) { return ValidIDChar(Byte(c)); }))
            break;
        TMP4Atom* child = Add(ReadBE32(header + 4));
        child->Position = position;
        child->Size = size;
        child->LargeHeader = headerSize == LargeHeaderSize;
        if (ADepth == 0 && child->ReadsData()) {
            // A top-level atom is read whole, then parsed in memory.
            TBytesStream content(TBytes(size_t(size - headerSize), 0));
            // The buffer ends with this block, so an atom has to copy what it keeps, as ReadData
            // does.
            AStream->ReadBuffer(content.Memory(), size - headerSize);
            child->Load(&content, size - headerSize, ADepth + 1);
        } else {
            child->Load(AStream, size - headerSize, ADepth + 1);
        }
        position += size;
    }
    if (FChildren.empty())
        return false;
    // The rest starts where the last accepted child ended: children of 60 and 36 bytes in 100
    // bytes of content leave 4, which SaveChildren writes back behind them.
    AStream->SetPosition(position);
    FTrailing = ReadData(AStream, end - position);
    return true;
}

void TMP4Atom::SaveChildren(TStream* AStream)
{
    for (const auto& child : FChildren)
        child->Save(AStream);
    AStream->WriteBuffer(FTrailing.data(), Int64(FTrailing.size()));
}

Int64 TMP4Atom::ChildrenSize()
{
    Int64 size = Int64(FTrailing.size());
    for (const auto& child : FChildren)
        size += child->CalculateSize();
    return size;
}

TMP4Atom* TMP4Atom::Add(TMP4AtomID AID)
{
    // The root is asked for the class, so a derived container can bring its own classes for the
    // whole tree.
    return Insert(GetContainer()->GetAtomClass(this, AID));
}

TMP4Atom* TMP4Atom::Insert(std::unique_ptr<TMP4Atom> AChild, Integer AIndex)
{
    AChild->FParent = this;
    // Save writes either data or children, so at the first child the atom's own data moves into
    // FTrailing; it would be lost from the output otherwise. The test has to come before the
    // insertion, while FChildren is still empty.
    if (FChildren.empty() && FTrailing.empty())
        FTrailing = ReleaseData();
    // An index past the end is cut to the child count: 9 among 3 children appends.
    const auto at = AIndex < 0 ? FChildren.end() : FChildren.begin() + std::min<Integer>(AIndex, ChildCount());
    return FChildren.insert(at, std::move(AChild))->get();
}

std::unique_ptr<TMP4Atom> TMP4Atom::Extract(TMP4Atom* AChild)
{
    const auto it = std::find_if(FChildren.begin(), FChildren.end(), [&](const auto& c) { return c.get() == AChild; });
    if (it == FChildren.end())
        return nullptr;
    // Moved out before the erase, which would otherwise destroy the atom. Its FParent stays as it
    // was until Insert sets it.
    std::unique_ptr<TMP4Atom> child = std::move(*it);
    FChildren.erase(it);
    return child;
}

bool TMP4Atom::Find(TMP4AtomID AID, TMP4Atom*& AAtom) const
{
    for (const auto& child : FChildren)
        if (child->ID == AID) {
            AAtom = child.get();
            return true;
        }
    AAtom = nullptr;
    return false;
}

bool TMP4Atom::FindPath(std::initializer_list<TMP4AtomID> AIDs, TMP4Atom*& AAtom) const
{
    const TMP4Atom* atom = this;
    for (TMP4AtomID id : AIDs) {
        TMP4Atom* child;
        // Only the first child with each ID is followed. When its branch lacks the next ID, the
        // search fails without trying a later child of the same ID.
        if (!atom->Find(id, child)) {
            AAtom = nullptr;
            return false;
        }
        atom = child;
    }
    AAtom = const_cast<TMP4Atom*>(atom);
    return true;
}

bool TMP4Atom::FindRecursive(TMP4AtomID AID, TMP4Atom*& AAtom) const
{
    if (Find(AID, AAtom))
        return true;
    for (const auto& child : FChildren)
        if (child->FindRecursive(AID, AAtom))
            return true;
    return false;
}

void TMP4Atom::Delete(TMP4Atom* AChild)
{
    // The returned pointer is dropped at once, which destroys the child and everything below it.
    // An atom that is not a direct child is left alone.
    Extract(AChild);
}

void TMP4Atom::DeleteAt(Integer AIndex)
{
    // AIndex must lie between 0 and ChildCount() - 1.
    FChildren.erase(FChildren.begin() + AIndex);
}

void TMP4Atom::DeletePath(std::initializer_list<TMP4AtomID> AIDs)
{
    TMP4Atom* atom;
    // An empty path finds the atom itself, which is not to be deleted here.
    if (FindPath(AIDs, atom) && atom != this)
        atom->Parent()->Delete(atom);
}

// --- TMP4AtomRaw -------------------------------------------------------------

void TMP4AtomRaw::LoadData(TStream* AStream, Int64 ASize)
{
    Data = ReadData(AStream, ASize);
}

void TMP4AtomRaw::SaveData(TStream* AStream)
{
    AStream->WriteBuffer(Data.data(), Int64(Data.size()));
}

// --- TMP4AtomData ------------------------------------------------------------

void TMP4AtomData::LoadData(TStream* AStream, Int64 ASize)
{
    // Type and locale take 8 bytes. Raising here makes the container's Load drop the whole tree
    // and return false.
    if (ASize < 8)
        RaiseAtomSize(this, u": Invalid atom Size");
    const AnsiString data = ReadData(AStream, ASize);
    DataType = ReadBE32(data.data());
    Locale = ReadBE32(data.data() + 4);
    Value = data.substr(8);
}

void TMP4AtomData::SaveData(TStream* AStream)
{
    WriteBE32(AStream, DataType);
    WriteBE32(AStream, Locale);
    AStream->WriteBuffer(Value.data(), Int64(Value.size()));
}

void TMP4AtomData::DataSetAsUnicodeString(const UnicodeString& AValue)
{
    DataSetAsRaw(dtText, StringToUtf8(AValue));
}

void TMP4AtomData::DataSetAsAnsiString(const AnsiString& AValue)
{
    DataSetAsRaw(dtText, AValue);
}

void TMP4AtomData::DataSetAsWord(Word AValue)
{
    // High byte first: 300 becomes the bytes 1 and 44.
    DataSetAsRaw(dtSignedInteger, AnsiString{char(AValue >> 8), char(AValue)});
}

void TMP4AtomData::DataSetAsRaw(Cardinal AType, const AnsiString& AValue)
{
    DataType = AType;
    Locale = 0;
    Value = AValue;
}

Integer TMP4AtomData::DataGetAsInteger() const
{
    // This method and DataGetAsUnicodeString call each other without looping: the number types
    // return here before the text is asked for, and for the other types the text is made without
    // the number.
    if (DataType == dtInteger || DataType == dtSignedInteger)
        return Value.size() >= 2 ? Integer(ReadBE16(Value.data())) : 0;
    return StrToIntDef(Trim(DataGetAsUnicodeString()), 0);
}

UnicodeString TMP4AtomData::DataGetAsUnicodeString() const
{
    if (DataType == dtInteger || DataType == dtSignedInteger)
        return IntToStr(DataGetAsInteger());
    return DataType == dtText ? Utf8ToString(Value) : UnicodeString();
}

// --- TMP4AtomFTYP ------------------------------------------------------------

void TMP4AtomFTYP::LoadData(TStream* AStream, Int64 ASize)
{
    if (ASize < 8)
        RaiseAtomSize(this, u": AtomSize is invalid");
    const AnsiString data = ReadData(AStream, ASize);
    MajorBrand = ReadBE32(data.data());
    MinorVersion = ReadBE32(data.data() + 4);
    CompatibleBrands.clear();
    // Takes whole brands only: 20 bytes give those at 8, 12 and 16, and an odd 1 to 3 bytes at the
    // end are skipped.
    for (size_t at = 8; at + 4 <= data.size(); at += 4)
        CompatibleBrands.push_back(ReadBE32(data.data() + at));
}

void TMP4AtomFTYP::SaveData(TStream* AStream)
{
    WriteBE32(AStream, MajorBrand);
    WriteBE32(AStream, MinorVersion);
    for (TMP4AtomID brand : CompatibleBrands)
        WriteBE32(AStream, brand);
}

bool TMP4AtomFTYP::HasBrand(std::string_view ABrand) const
{
    // MP4ID reads four characters, so a shorter brand has to be passed with its blank, as in "M4A
    // ".
    const TMP4AtomID brand = MP4ID(ABrand);
    return MajorBrand == brand ||
           std::find(CompatibleBrands.begin(), CompatibleBrands.end(), brand) != CompatibleBrands.end();
}

// --- TMP4AtomFree ------------------------------------------------------------

void TMP4AtomFree::SaveData(TStream* AStream)
{
    // DataSize must not be negative, as size_t would make it huge; the values AdjustPadding sets
    // are 0 or above.
    const AnsiString zeros(size_t(DataSize), '\0');
    AStream->WriteBuffer(zeros.data(), DataSize);
}

// --- TMP4AtomName ------------------------------------------------------------

void TMP4AtomName::LoadData(TStream* AStream, Int64 ASize)
{
    const AnsiString data = ReadData(AStream, ASize);
    if (data.size() < 4)
        RaiseAtomSize(this, u": Invalid atom Size");
    VersionAndFlags = ReadBE32(data.data());
    Text = data.substr(4);
}

void TMP4AtomName::SaveData(TStream* AStream)
{
    WriteBE32(AStream, VersionAndFlags);
    AStream->WriteBuffer(Text.data(), Int64(Text.size()));
}

// --- TMP4AtomMeta ------------------------------------------------------------

void TMP4AtomMeta::Load(TStream* AStream, Int64 ADataSize, Integer ADepth)
{
    if (ADataSize < 4)
        RaiseAtomSize(this, u": Invalid atom Size");
    char flags[4];
    // The flags stand before the first child and would be taken for its size, so they are read
    // here and the base gets only the ADataSize - 4 bytes behind them.
    AStream->ReadBuffer(flags, 4);
    VersionAndFlags = ReadBE32(flags);
    TMP4AtomRaw::Load(AStream, ADataSize - 4, ADepth);
}

void TMP4AtomMeta::Save(TStream* AStream)
{
    WriteBE32(AStream, Cardinal(CalculateSize()));
    WriteBE32(AStream, ID);
    WriteBE32(AStream, VersionAndFlags);
    if (ChildCount() == 0)
        SaveData(AStream);
    else
        SaveChildren(AStream);
}

Int64 TMP4AtomMeta::CalculateSize()
{
    // The 4 bytes are the version and flags, which the base's sum of header and content leaves
    // out.
    return TMP4AtomRaw::CalculateSize() + 4;
}

// --- TMP4AtomSTCO ------------------------------------------------------------

Int64 TMP4AtomSTCO::GetDataSize()
{
    return 8 + Int64(Offsets.size()) * (Wide() ? 8 : 4);
}

void TMP4AtomSTCO::LoadData(TStream* AStream, Int64 ASize)
{
    const AnsiString data = ReadData(AStream, ASize);
    const size_t width = Wide() ? 8 : 4;
    // The 8 bytes are tested first because the unsigned subtraction would wrap below them. The
    // count must then fit the bytes present before Offsets is resized to it: 24 bytes of "stco"
    // hold (24 - 8) / 4 = 4 entries, and a count of 5 raises.
    if (data.size() < 8 || (data.size() - 8) / width < ReadBE32(data.data() + 4))
        RaiseAtomSize(this, u": Invalid atom Size");
    VersionAndFlags = ReadBE32(data.data());
    Offsets.resize(ReadBE32(data.data() + 4));
    for (size_t i = 0; i < Offsets.size(); ++i) {
        const char* p = data.data() + 8 + i * width;
        Offsets[i] = Wide() ? Int64(ReadBE64(p)) : Int64(ReadBE32(p));
    }
}

void TMP4AtomSTCO::SaveData(TStream* AStream)
{
    WriteBE32(AStream, VersionAndFlags);
    WriteBE32(AStream, Cardinal(Offsets.size()));
    for (Int64 offset : Offsets)
        Wide() ? WriteBE64(AStream, UInt64(offset)) : WriteBE32(AStream, Cardinal(offset));
}

void TMP4AtomSTCO::AdjustOffsets(Int64 ADelta)
{
    const Int64 limit = Wide() ? INT64_MAX : Int64(0xFFFFFFFF);
    for (Int64& offset : Offsets) {
        // Compares with limit - ADelta so that the sum itself cannot overflow. In a 32-bit table a
        // delta of 4096 accepts offsets up to 4294963199.
        if ((ADelta < 0 && offset + ADelta < 0) || (ADelta > 0 && offset > limit - ADelta))
            throw EInvalidOperation(u"A chunk offset leaves the range of its table");
        offset += ADelta;
    }
}

// --- TMP4Container -----------------------------------------------------------

bool TMP4Container::Load(TStream* AStream)
{
    Clear();
    try {
        AStream->SetPosition(0);
        LoadChildren(AStream, AStream->Size(), 0);
        return true;
    } catch (const Exception&) {
        // An exception from any level ends up here. The half-read tree is cleared so that it
        // cannot be saved in place of the file's content.
        Clear();
        return false;
    }
}

std::unique_ptr<TMP4Atom> TMP4Container::GetAtomClass(TMP4Atom* AParent, TMP4AtomID AID)
{
    // The parent counts as well as the ID: "name" and "mean" have the version-and-text form only
    // below "----", and "meta" is read with leading flags only below "udta". Elsewhere they become
    // raw atoms. An override has to keep TMP4AtomFree for "free", as AdjustPadding casts to it
    // unchecked.
    switch (AID) {
    case MP4ID("data"): return std::make_unique<TMP4AtomData>(AParent, AID);
    case MP4ID("ftyp"): return std::make_unique<TMP4AtomFTYP>(AParent, AID);
    case MP4ID("free"): return std::make_unique<TMP4AtomFree>(AParent, AID);
    case MP4ID("name"):
    case MP4ID("mean"):
        if (AParent->ID == MP4ID("----"))
            return std::make_unique<TMP4AtomName>(AParent, AID);
        break;
    case MP4ID("stco"):
    case MP4ID("co64"): return std::make_unique<TMP4AtomSTCO>(AParent, AID);
    case MP4ID("meta"):
        if (AParent->ID == MP4ID("udta"))
            return std::make_unique<TMP4AtomMeta>(AParent, AID);
        break;
    }
    return std::make_unique<TMP4AtomRaw>(AParent, AID);
}

Int64 TMP4Container::AdjustPadding(TMP4Container* ARoot, Int64 ATargetSize)
{
    for (;;) {
        // Each pass either ends the loop or deletes one "free" atom, so it comes to an end; the
        // size is taken anew because a deletion changes it.
        const Int64 difference = ATargetSize - ARoot->CalculateSize();
        TMP4Atom* atom;
        if (difference == 0 || !ARoot->FindRecursive(MP4ID("free"), atom)) {
            // A new atom needs 8 bytes for its header, so a gap of 1 to 7 bytes stays open and is
            // returned.
            if (difference >= HeaderSize)
                static_cast<TMP4AtomFree*>(ARoot->Add(MP4ID("free")))->DataSize = difference - HeaderSize;
            break;
        }
        auto* free = static_cast<TMP4AtomFree*>(atom);
        // One atom takes the whole difference if some data remains: 500 bytes of padding in a tree
        // 100 bytes too long become 400. With only 50 the atom is deleted, which gains 58 bytes,
        // and the loop goes on with the 42 still missing.
        if (free->DataSize + difference > 0) {
            free->DataSize += difference;
            break;
        }
        free->Parent()->Delete(free);
    }
    // Reached with a tree still too long only when no "free" atom is left. At 1042 bytes for a
    // target of 1000, the reserve makes 1042 + 8 + 4096 = 5146, and the result is -4146.
    if (ARoot->CalculateSize() > ATargetSize)
        static_cast<TMP4AtomFree*>(ARoot->Add(MP4ID("free")))->DataSize = ReservePadding;
    return ATargetSize - ARoot->CalculateSize();
}

} // namespace v3
