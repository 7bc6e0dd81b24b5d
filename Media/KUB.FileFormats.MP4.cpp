/*
 * Reads an MP4 file into a tree of atoms, writes the tree back, and finds tracks and samples in
 * it. TMP4Container::Load runs ReadChildren, which creates children through GetAtomClass and lets
 * them read their content, recursively. Writing first asks CalculateSize and then follows the same
 * branches, so sizes and written bytes have to agree class by class. TMP4Track and
 * TMP4TrackSeekTable take their values from the loaded tree and keep pointers into it, so the tree
 * must outlive them.
 */
#include "Media/KUB.FileFormats.MP4.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"

IMPLEMENT_CLASS(TMP4Atom)
IMPLEMENT_CLASS(TMP4AtomRaw)
IMPLEMENT_CLASS(TMP4AtomData)
IMPLEMENT_CLASS(TMP4AtomFTYP)
IMPLEMENT_CLASS(TMP4AtomFree)
IMPLEMENT_CLASS(TMP4AtomName)
IMPLEMENT_CLASS(TMP4AtomMeta)
IMPLEMENT_CLASS(TMP4AtomSTCO)
IMPLEMENT_CLASS(TMP4AtomTable)
IMPLEMENT_CLASS(TMP4Container)
IMPLEMENT_CLASS(TMP4Track)
IMPLEMENT_CLASS(TMP4TrackSeekTable)

namespace {

Cardinal MP4GetBE32(const Byte* p)
{
    return Cardinal(p[0]) << 24 | Cardinal(p[1]) << 16 | Cardinal(p[2]) << 8 | p[3];
}

Cardinal MP4ReadBE32(TStream* AStream)
{
    Byte b[4];
    AStream->ReadBuffer(b, 4);
    return MP4GetBE32(b);
}

void MP4WriteBE32(TStream* AStream, Cardinal AValue)
{
    std::string s;
    MP4PutBE32(s, AValue);
    AStream->WriteBuffer(s.data(), 4);
}

// Raw four-byte fields keep their file order.
Cardinal MP4ReadRaw32(TStream* AStream)
{
    Cardinal v;
    AStream->ReadBuffer(&v, 4);
    return v;
}

bool MP4IsTypeByte(Byte c)
{
    return (c >= 0x20 && c <= 0x7A) || c == 0xA9;
}

template <class T>
TMP4Atom* MP4CreateAtom(TMP4Atom* AParent)
{
    // GetAtomClass returns an instance of this template as a function pointer, so the class is
    // chosen there and the object is made later in Add.
    return new T(AParent);
}

// Whether the next ACount bytes are all zero (they are read).
bool MP4ZeroBytesFollow(TStream* AStream, Int64 ACount)
{
    char buffer[4096];
    while (ACount > 0) {
        const Int64 n = std::min<Int64>(ACount, sizeof buffer);
        // A stream that ends early counts as not zero.
        if (AStream->Read(buffer, n) != n)
            return false;
        if (std::any_of(buffer, buffer + n, [](char c) { return c != 0; }))
            return false;
        ACount -= n;
    }
    return true;
}

} // namespace

void MP4PutBE16(std::string& S, Word AValue)
{
    S += static_cast<char>(AValue >> 8);
    S += static_cast<char>(AValue);
}

void MP4PutBE32(std::string& S, Cardinal AValue)
{
    // The high half goes first: 0x148 is stored as 00 00 01 48.
    MP4PutBE16(S, static_cast<Word>(AValue >> 16));
    MP4PutBE16(S, static_cast<Word>(AValue));
}

void MP4PutBE64(std::string& S, UInt64 AValue)
{
    MP4PutBE32(S, static_cast<Cardinal>(AValue >> 32));
    MP4PutBE32(S, static_cast<Cardinal>(AValue));
}

// --- TMP4ContentReader -----------------------------------------------------------

std::string_view TMP4ContentReader::Bytes(size_t ACount)
{
    // Compared with what remains rather than by adding to FPos, so a huge count cannot overflow
    // the test. The returned view points into the reader's data and lives no longer than that
    // data.
    if (ACount > Remaining())
        throw EReadError(u"Stream Read Error");
    const std::string_view result = FData.substr(FPos, ACount);
    FPos += ACount;
    return result;
}

Byte TMP4ContentReader::U8()
{
    return static_cast<Byte>(Bytes(1)[0]);
}

Word TMP4ContentReader::U16()
{
    const auto* p = reinterpret_cast<const Byte*>(Bytes(2).data());
    return static_cast<Word>(p[0] << 8 | p[1]);
}

Cardinal TMP4ContentReader::U32()
{
    return MP4GetBE32(reinterpret_cast<const Byte*>(Bytes(4).data()));
}

UInt64 TMP4ContentReader::U64()
{
    // Read in its own statement, because the operands of | have no fixed order of evaluation and
    // the high half must be read first.
    const UInt64 high = U32();
    return high << 32 | U32();
}

// Reads an entry count and refuses one that the remaining bytes cannot hold, so callers can size
// their tables by it before reading. With 100 bytes left and 12-byte entries, at most 8 are
// accepted. AEntrySize must not be 0.
Cardinal TMP4ContentReader::Count(size_t AEntrySize)
{
    const Cardinal count = U32();
    if (count > Remaining() / AEntrySize)
        throw EReadError(u"Stream Read Error");
    return count;
}

// --- TMP4Atom ---------------------------------------------------------------------

TMP4Atom::~TMP4Atom() = default;

TMP4Container* TMP4Atom::GetContainer()
{
    // Climbs the parents, so the root, which has none, has to answer for itself.
    return FParent->GetContainer();
}

TMP4Atom* TMP4Atom::Add(TMP4AtomID AChildID)
{
    // The class depends on this atom's id and the child's. The constructor does not see the
    // child's id, which is set only afterwards.
    TMP4AtomClass atomClass = Container()->GetAtomClass(FID, AChildID);
    FChildren.emplace_back(atomClass(this));
    FChildren.back()->FID = AChildID;
    // The child is owned here. The pointer survives the adding of siblings but not Delete or
    // Clear.
    return FChildren.back().get();
}

void TMP4Atom::Clear()
{
    FChildren.clear();
}

Int64 TMP4Atom::ChildrenSize()
{
    Int64 size = 0;
    for (auto& child : FChildren)
        size += child->CalculateSize();
    return size;
}

Int64 TMP4Atom::CalculateSize()
{
    // The 8 bytes are the header, size and type. An atom with children counts only them, and
    // WriteContent must make the same choice.
    return 8 + (FChildren.empty() ? DataGetSize() : ChildrenSize());
}

Integer TMP4Atom::Index() const
{
    if (!FParent)
        return -1;
    for (Integer i = 0; i < FParent->ChildAtomCount(); ++i)
        if (FParent->ChildAtom(i) == this)
            return i;
    return -1;
}

bool TMP4Atom::Delete(TMP4Atom* AAtom)
{
    for (auto it = FChildren.begin(); it != FChildren.end(); ++it)
        if (it->get() == AAtom) {
            // Erasing destroys the atom with its whole subtree; pointers to any of it are dead
            // from here.
            FChildren.erase(it);
            return true;
        }
    return false;
}

bool TMP4Atom::Delete(Integer AIndex)
{
    if (AIndex < 0 || AIndex >= ChildAtomCount())
        return false;
    FChildren.erase(FChildren.begin() + AIndex);
    return true;
}

bool TMP4Atom::Delete(std::initializer_list<TMP4AtomID> APath)
{
    TMP4Atom* atom;
    // An empty path finds nothing and gives false, so an atom cannot delete itself this way.
    return Find(APath, atom) && atom->FParent->Delete(atom);
}

bool TMP4Atom::Find(TMP4AtomID AID, TMP4Atom*& AAtom) const
{
    for (auto& child : FChildren)
        if (child->FID == AID) {
            AAtom = child.get();
            return true;
        }
    AAtom = nullptr;
    return false;
}

// Takes the first match at each level and does not go back to try a later sibling of the same id.
// AAtom is nil whenever the result is false.
bool TMP4Atom::Find(std::initializer_list<TMP4AtomID> APath, TMP4Atom*& AAtom) const
{
    AAtom = nullptr;
    const TMP4Atom* at = this;
    for (TMP4AtomID id : APath) {
        if (!at->Find(id, AAtom))
            return false;
        at = AAtom;
    }
    return AAtom != nullptr;
}

bool TMP4Atom::FindRecursive(TMP4AtomID AID, TMP4Atom*& AAtom) const
{
    // Direct children come before deeper ones; after that the search goes depth first in file
    // order.
    if (Find(AID, AAtom))
        return true;
    for (auto& child : FChildren)
        if (child->FindRecursive(AID, AAtom))
            return true;
    AAtom = nullptr;
    return false;
}

// Reads atoms from the current position until ABudget bytes are used up or something does not look
// like an atom. True means the bytes are accepted as atoms, possibly none, and the stream stands
// at their end. False means they are data: the children are gone and the caller has to set the
// position again.
bool TMP4Atom::ReadChildren(TStream* AStream, Int64 ABudget, Integer ADepth)
{
    const bool topLevel = FParent == nullptr;
    const Int64 end = AStream->Position() + ABudget;
    while (ABudget >= 8) {
        const Int64 start = AStream->Position();
        Byte header[8];
        if (AStream->Read(header, 8) != 8)
            break;
        Int64 size = MP4GetBE32(header);
        TMP4AtomID id;
        std::memcpy(&id, header + 4, 4);
        Integer headerSize = 8;
        bool skipped = false;
        if (size == 1) {
            // A 64-bit size follows; such an atom is only stepped over.
            Byte large[8];
            if (ABudget < 16 || AStream->Read(large, 8) != 8)
                break;
            const UInt64 value = UInt64(MP4GetBE32(large)) << 32 | MP4GetBE32(large + 4);
            // The size includes the 16 header bytes and must stay within the budget. Comparing it
            // unsigned keeps values of 2^63 and above from turning negative and passing.
            if (value < 16 || value > static_cast<UInt64>(ABudget))
                break;
            size = static_cast<Int64>(value);
            headerSize = 16;
            skipped = true;
        } else if (size == 0 && topLevel) {
            size = ABudget; // to the end of the file
            skipped = true;
        }
        // An all-zero type is accepted only after a first atom. Such an atom is read and then
        // deleted below, so it does not reappear when the tree is written.
        const bool typeOk = std::all_of(header + 4, header + 8, MP4IsTypeByte) || (id == 0 && !FChildren.empty());
        if (size < 8 || size > ABudget || !typeOk) {
            // Going back to the header lets the padding test below cover these 8 bytes too;
            // ABudget still includes them.
            AStream->SetPosition(start);
            break;
        }
        TMP4Atom* child = Add(id);
        child->FSize = size;
        child->FPosition = start;
        child->FSkipped = skipped;
        // A skipped atom keeps only its size and position, which is why WriteChildren refuses it.
        if (!skipped)
            child->ReadContent(AStream, size - headerSize, ADepth + 1);
        // Set from the header's size, so the next atom is found however much the child has read.
        AStream->SetPosition(start + size);
        if (id == 0)
            Delete(child);
        ABudget -= size;
    }
    // What the atoms leave uncovered must be padding, else the content is data.
    if (topLevel || ABudget == 0 || MP4ZeroBytesFollow(AStream, ABudget)) {
        AStream->SetPosition(end);
        return true;
    }
    FChildren.clear();
    return false;
}

void TMP4Atom::ReadContent(TStream* AStream, Int64 AContentSize, Integer ADepth)
{
    // Empty content leaves the atom as it was constructed.
    if (AContentSize <= 0)
        return;
    // Tries the content as atoms first. Data is loaded when that fails, yields no child, or would
    // go past MaxDepth, which bounds the recursion on deeply nested files.
    if (ADepth < TMP4Container::MaxDepth && ReadChildren(AStream, AContentSize, ADepth) && !FChildren.empty())
        return;
    // The attempt may have moved the stream. Atoms with a 16-byte header do not get here, so the
    // content starts 8 bytes after the atom.
    AStream->SetPosition(FPosition + 8);
    DataLoad(AStream, AContentSize);
}

void TMP4Atom::WriteChildren(TStream* AStream)
{
    for (auto& child : FChildren) {
        // Its content was not loaded, so writing it would lose the data.
        if (child->FSkipped)
            throw EWriteError(u"An atom of 64-bit size cannot be written: " + Utf8ToString(child->Name()));
        const Int64 size = child->CalculateSize();
        // The header written here has a 32-bit size field. Atoms before this one have already been
        // written when the exception is raised.
        if (size > 0xFFFFFFFFll)
            throw EWriteError(u"Atom too large: " + Utf8ToString(child->Name()));
        child->FSize = size;
        MP4WriteBE32(AStream, static_cast<Cardinal>(size));
        // The id is copied in memory order, as it was read, so it needs no byte swap.
        AStream->WriteBuffer(&child->FID, 4);
        child->WriteContent(AStream);
    }
}

void TMP4Atom::WriteContent(TStream* AStream)
{
    if (FChildren.empty())
        DataSave(AStream);
    else
        WriteChildren(AStream);
}

Int64 TMP4Atom::DataGetSize()
{
    // Reached by a class without children or data of its own; a class that can hold data overrides
    // the three Data methods.
    throw Exception(u"not implemented");
}

void TMP4Atom::DataLoad(TStream*, Int64)
{
    throw Exception(u"not implemented");
}

void TMP4Atom::DataSave(TStream*)
{
    throw Exception(u"not implemented");
}

// --- Typed atoms -------------------------------------------------------------------

void TMP4AtomRaw::Clear()
{
    inherited::Clear();
    FData.clear();
}

void TMP4AtomRaw::DataLoad(TStream* AStream, Int64 ASize)
{
    // The size lies inside the stream: the header test bounded it.
    FData.resize(static_cast<size_t>(ASize));
    AStream->ReadBuffer(FData.data(), ASize);
}

void TMP4AtomRaw::DataSave(TStream* AStream)
{
    AStream->WriteBuffer(FData.data(), static_cast<Int64>(FData.size()));
}

void TMP4AtomData::Clear()
{
    inherited::Clear();
    FClass1 = FClass2 = 0;
}

void TMP4AtomData::ReadContent(TStream* AStream, Int64 AContentSize, Integer)
{
    // Goes straight to the data, since a value such as a picture could by chance look like child
    // atoms.
    if (AContentSize > 0)
        DataLoad(AStream, AContentSize);
}

void TMP4AtomData::DataLoad(TStream* AStream, Int64 ASize)
{
    if (ASize < 8)
        throw Exception(ClassName() + u": Invalid atom Size");
    FClass1 = MP4ReadBE32(AStream);
    FClass2 = MP4ReadBE32(AStream);
    // The two class fields take the first 8 bytes, and the rest is the value.
    inherited::DataLoad(AStream, ASize - 8);
}

void TMP4AtomData::DataSave(TStream* AStream)
{
    MP4WriteBE32(AStream, FClass1);
    MP4WriteBE32(AStream, FClass2);
    inherited::DataSave(AStream);
}

void TMP4AtomData::DataSetAs(Cardinal ADataType, const void* AData, Int64 ADataSize)
{
    // Empties the old value first, so AData must not point into this atom's own data.
    Clear();
    FClass1 = ADataType;
    FData.assign(static_cast<const char*>(AData), static_cast<size_t>(ADataSize));
}

void TMP4AtomData::DataSetAsAnsiString(const std::string& AValue)
{
    // FClass1 tells how the value is read back: 1 is UTF-8 text, while 0 and 21 are integers.
    DataSetAs(1, AValue.data(), static_cast<Int64>(AValue.size()));
}

void TMP4AtomData::DataSetAsUnicodeString(const UnicodeString& AValue)
{
    DataSetAsAnsiString(StringToUtf8(AValue));
}

void TMP4AtomData::DataSetAsByte(Byte AValue)
{
    DataSetAs(21, &AValue, 1);
}

void TMP4AtomData::DataSetAsWord(Word AValue)
{
    std::string s;
    MP4PutBE16(s, AValue);
    DataSetAs(21, s.data(), 2);
}

void TMP4AtomData::DataSetAsRaw(const void* AData, Int64 ADataSize)
{
    DataSetAs(13, AData, ADataSize);
}

Integer TMP4AtomData::DataGetAsInteger() const
{
    if (FClass1 == 0 || FClass1 == 21) {
        if (FData.empty())
            return 0;
        const auto* p = reinterpret_cast<const Byte*>(FData.data());
        // Big-endian and unsigned: one byte stands for itself, longer values give their first two,
        // so 01 2C is 300.
        return FData.size() == 1 ? p[0] : (p[0] << 8 | p[1]);
    }
    Integer value = 0;
    // Other types are read as text holding a number; text that is no number gives 0.
    return TryStrToInt(Utf8ToString(FData), value) ? value : 0;
}

UnicodeString TMP4AtomData::DataGetAsUnicodeString() const
{
    if (FClass1 == 0 || FClass1 == 21)
        return IntToStr(DataGetAsInteger());
    // Types that are neither integer nor text give an empty string.
    return FClass1 == 1 ? Utf8ToString(FData) : UnicodeString();
}

void TMP4AtomFTYP::Clear()
{
    inherited::Clear();
    FMajorBrand = FMinorVersion = 0;
    FCompatibilityBrands.clear();
}

void TMP4AtomFTYP::DataLoad(TStream* AStream, Int64 ASize)
{
    if (ASize < 8)
        throw Exception(ClassName() + u": AtomSize is invalid");
    FMajorBrand = MP4ReadRaw32(AStream);
    FMinorVersion = MP4ReadRaw32(AStream);
    // What follows the two fixed fields is brands of 4 bytes: a content of 24 bytes holds 4. Bytes
    // beyond a whole brand are dropped and will not be written again.
    FCompatibilityBrands.resize(static_cast<size_t>((ASize - 8) / 4));
    AStream->ReadBuffer(FCompatibilityBrands.data(), 4 * static_cast<Int64>(FCompatibilityBrands.size()));
}

void TMP4AtomFTYP::DataSave(TStream* AStream)
{
    AStream->WriteBuffer(&FMajorBrand, 4);
    AStream->WriteBuffer(&FMinorVersion, 4);
    AStream->WriteBuffer(FCompatibilityBrands.data(), 4 * static_cast<Int64>(FCompatibilityBrands.size()));
}

void TMP4AtomFree::DataSave(TStream* AStream)
{
    static const char zeros[4096] = {};
    // Written in blocks: 5000 bytes go out as 4096 and 904.
    for (Int64 left = FPaddingSize; left > 0; left -= sizeof zeros)
        AStream->WriteBuffer(zeros, std::min<Int64>(left, sizeof zeros));
}

void TMP4AtomName::DataLoad(TStream* AStream, Int64 ASize)
{
    if (ASize < 4)
        throw EReadError(u"Stream Read Error");
    FFlags = MP4ReadRaw32(AStream);
    FValue.resize(static_cast<size_t>(std::max<Int64>(ASize - 4, 0)));
    AStream->ReadBuffer(FValue.data(), static_cast<Int64>(FValue.size()));
}

void TMP4AtomName::DataSave(TStream* AStream)
{
    AStream->WriteBuffer(&FFlags, 4);
    AStream->WriteBuffer(FValue.data(), static_cast<Int64>(FValue.size()));
}

void TMP4AtomMeta::ReadContent(TStream* AStream, Int64 AContentSize, Integer ADepth)
{
    if (AContentSize < 4)
        throw EReadError(u"Stream Read Error");
    FVersionAndFlags = MP4ReadRaw32(AStream);
    // Content that holds no atoms asks for own data, which this class has not.
    inherited::ReadContent(AStream, AContentSize - 4, ADepth);
}

void TMP4AtomMeta::WriteContent(TStream* AStream)
{
    // These 4 bytes precede the children, so the size this class reports has to include them.
    AStream->WriteBuffer(&FVersionAndFlags, 4);
    inherited::WriteContent(AStream);
}

void TMP4AtomSTCO::AdjustOffsets(Int64 ADelta)
{
    // For when the media data moves in the file. The sum is cut to 32 bits, so a negative delta
    // works: 5000 with -1000 gives 4000. The caller must keep the results within 32 bits.
    for (Cardinal& offset : FOffsets)
        offset = static_cast<Cardinal>(offset + static_cast<UInt64>(ADelta));
}

void TMP4AtomSTCO::DataLoad(TStream* AStream, Int64 ASize)
{
    std::string content(static_cast<size_t>(ASize), '\0');
    AStream->ReadBuffer(content.data(), ASize);
    TMP4ContentReader reader(content);
    std::memcpy(&FVersionAndFlags, reader.Bytes(4).data(), 4);
    // Count checks the number against the bytes present before the table is sized.
    FOffsets.resize(reader.Count(4));
    for (Cardinal& offset : FOffsets)
        offset = reader.U32();
}

void TMP4AtomSTCO::DataSave(TStream* AStream)
{
    std::string s(reinterpret_cast<const char*>(&FVersionAndFlags), 4);
    MP4PutBE32(s, static_cast<Cardinal>(FOffsets.size()));
    for (Cardinal offset : FOffsets)
        MP4PutBE32(s, offset);
    AStream->WriteBuffer(s.data(), static_cast<Int64>(s.size()));
}

void TMP4AtomTable::ReadContent(TStream* AStream, Int64 AContentSize, Integer ADepth)
{
    if (AContentSize < 8)
        throw EReadError(u"Stream Read Error");
    FVersionAndFlags = MP4ReadRaw32(AStream);
    const Cardinal count = MP4ReadBE32(AStream);
    // A content of exactly 8 bytes is an empty table and has no children to read.
    if (AContentSize > 8 && ADepth < TMP4Container::MaxDepth)
        ReadChildren(AStream, AContentSize - 8, ADepth);
    // ReadChildren clears the children when the content is no valid run of atoms, so that case is
    // caught here as well, unless the count is 0.
    if (count != static_cast<Cardinal>(FChildren.size()))
        throw Exception(u"TMP4AtomTable");
}

void TMP4AtomTable::WriteContent(TStream* AStream)
{
    AStream->WriteBuffer(&FVersionAndFlags, 4);
    MP4WriteBE32(AStream, static_cast<Cardinal>(FChildren.size()));
    WriteChildren(AStream);
}

// --- TMP4Container ------------------------------------------------------------------

TMP4AtomClass TMP4Container::GetAtomClass(TMP4AtomID AParentID, TMP4AtomID AAtomID)
{
    switch (AAtomID) {
    case MP4AtomID("dref"):
    case MP4AtomID("stsd"): return MP4CreateAtom<TMP4AtomTable>;
    case MP4AtomID("mean"):
    case MP4AtomID("name"): return MP4CreateAtom<TMP4AtomName>;
    case MP4AtomID("stco"): return MP4CreateAtom<TMP4AtomSTCO>;
    case MP4AtomID("ftyp"): return MP4CreateAtom<TMP4AtomFTYP>;
    case MP4AtomID("data"): return MP4CreateAtom<TMP4AtomData>;
    case MP4AtomID("meta"):
        // Only under "udta" is "meta" read as version and flags followed by atoms; elsewhere it is
        // treated as raw.
        return AParentID == MP4AtomID("udta") ? MP4CreateAtom<TMP4AtomMeta> : MP4CreateAtom<TMP4AtomRaw>;
    case MP4AtomID("free"): return MP4CreateAtom<TMP4AtomFree>;
    // Unknown atoms become raw ones, which return their bytes unchanged on writing.
    default: return MP4CreateAtom<TMP4AtomRaw>;
    }
}

void TMP4Container::Load(TStream* AStream)
{
    try {
        ReadChildren(AStream, AStream->Size() - AStream->Position(), 0);
    } catch (const std::exception&) {
        // An exception anywhere in the tree leaves the container empty rather than half filled.
        Clear();
    }
}

// Tries to bring the tree back to APrevTagSize by growing, shrinking, removing or adding a "free"
// atom. The result is the old size minus the new one: 0 means the tree fits its old place, and a
// negative value means it now needs more room.
Int64 TMP4Container::AdjustPadding(Int64 APrevTagSize)
{
    while (true) {
        const Int64 diff = APrevTagSize - CalculateSize();
        TMP4Atom* atom;
        if (diff != 0 && FindRecursive(MP4AtomID("free"), atom)) {
            // The cast relies on GetAtomClass making a TMP4AtomFree for this id.
            auto* free = static_cast<TMP4AtomFree*>(atom);
            if (free->PaddingSize() + diff > 0)
                free->SetPaddingSize(free->PaddingSize() + diff);
            else
                free->Parent()->Delete(free);
        } else if (diff >= 8) {
            // The new atom's header takes 8 bytes of the gap: a gap of 100 gets 92 bytes of
            // padding. A gap of 1 to 7 cannot hold a header and is returned as it is.
            static_cast<TMP4AtomFree*>(Add(MP4AtomID("free")))->SetPaddingSize(diff - 8);
        } else {
            // The tree has outgrown its place, so it gets 4096 bytes of spare room for later
            // changes.
            if (diff < 0)
                static_cast<TMP4AtomFree*>(Add(MP4AtomID("free")))->SetPaddingSize(4096);
            break;
        }
    }
    return APrevTagSize - CalculateSize();
}

TMP4Tracks TMP4Container::ReadTracks()
{
    TMP4Tracks tracks;
    TMP4Atom* moov;
    if (Find(MP4AtomID("moov"), moov))
        for (Integer i = 0; i < moov->ChildAtomCount(); ++i)
            if (moov->ChildAtom(i)->ID() == MP4AtomID("trak"))
                tracks.push_back(std::make_unique<TMP4Track>(moov->ChildAtom(i)));
    return tracks;
}

// --- Tracks ---------------------------------------------------------------------------

namespace {

// The content of a raw atom on a path; nil when missing.
const std::string* MP4TrackData(TMP4Atom* ATrack, std::initializer_list<TMP4AtomID> APath)
{
    TMP4Atom* atom;
    if (!ATrack->Find(APath, atom))
        return nullptr;
    // A missing atom is allowed and gives nil; an atom of another class is an error.
    auto* raw = dynamic_cast<TMP4AtomRaw*>(atom);
    if (!raw)
        throw Exception(u"TMP4Track.GetAtom");
    return &raw->Data();
}

TMP4Atom* MP4TrackTable(TMP4Atom* ATrack, std::initializer_list<TMP4AtomID> APath)
{
    TMP4Atom* atom;
    if (!ATrack->Find(APath, atom))
        return nullptr;
    if (!dynamic_cast<TMP4AtomTable*>(atom))
        throw Exception(u"TMP4Track.GetAtom");
    return atom;
}

// Version, flags and the two times in front of what a header atom holds.
void MP4SkipTimes(TMP4ContentReader& AReader)
{
    const Byte version = AReader.U8();
    AReader.Skip(3);
    // The creation and modification times have 8 bytes each in version 1, otherwise 4.
    AReader.Skip(version == 1 ? 16 : 8);
}

} // namespace

// Collects id, chapter track, type, timing and codec from the track's atoms. A missing atom leaves
// its fields at their defaults; one that is too short raises EReadError.
TMP4Track::TMP4Track(TMP4Atom* ATrackAtom) : FTrackAtom(ATrackAtom)
{
    const TMP4AtomID mdia = MP4AtomID("mdia");
    if (const std::string* tkhd = MP4TrackData(ATrackAtom, {MP4AtomID("tkhd")})) {
        TMP4ContentReader r(*tkhd);
        MP4SkipTimes(r);
        FID = r.U32();
    }
    if (const std::string* chap = MP4TrackData(ATrackAtom, {MP4AtomID("tref"), MP4AtomID("chap")}))
        FChapterID = TMP4ContentReader(*chap).U32();
    if (const std::string* hdlr = MP4TrackData(ATrackAtom, {mdia, MP4AtomID("hdlr")})) {
        TMP4ContentReader r(*hdlr, 8);
        const Cardinal handler = r.U32();
        FType = handler == 0x736F756E ? ttAudio : handler == 0x74657874 ? ttText : ttUnknown; // 'soun', 'text'
    }
    if (const std::string* mdhd = MP4TrackData(ATrackAtom, {mdia, MP4AtomID("mdhd")})) {
        TMP4ContentReader r(*mdhd);
        // Looked up before MP4SkipTimes consumes the version byte, as it also sets the width of
        // the duration below.
        const bool v1 = static_cast<Byte>((*mdhd)[0]) == 1;
        MP4SkipTimes(r);
        FSampleRate = r.U32();
        // The 32-bit value passes through Integer, so all ones, the mark of an unknown duration,
        // becomes -1.
        FSamples = v1 ? static_cast<Int64>(r.U64()) : static_cast<Integer>(r.U32());
    }
    TMP4Atom* stsd = MP4TrackTable(ATrackAtom, {mdia, MP4AtomID("minf"), MP4AtomID("stbl"), MP4AtomID("stsd")});
    if (stsd && stsd->ChildAtomCount() > 0) {
        // The first sample description speaks for the whole track.
        TMP4Atom* entry = stsd->ChildAtom(0);
        for (char c : entry->Name())
            FCodec += static_cast<char16_t>(static_cast<unsigned char>(c));
        FCodec = UpperCase(FCodec);
        if (FCodec == u"MP4A")
            FCodec = u"AAC";
        else if (FCodec == u"SAMR")
            FCodec = u"AMR-NB";
        else if (FCodec == u"SAWB")
            FCodec = u"AMR-WB";
        if (FType == ttAudio) {
            auto* raw = dynamic_cast<TMP4AtomRaw*>(entry);
            if (!raw)
                throw Exception(u"TMP4Track.GetAtom");
            // Skips the 8 bytes common to sample entries and 8 more of the sound entry; channels
            // and bits per sample follow.
            TMP4ContentReader r(raw->Data(), 16);
            FChannels = r.U16();
            FSampleSize = r.U16();
        }
    }
}

TMP4TrackSeekTable::TMP4TrackSeekTable(TMP4Track* ATrack) : FTrack(ATrack)
{
    const Cardinal bits = Cardinal(ATrack->Channels()) * ATrack->SampleSize();
    // Two channels of 16 bits give 4. Less than one byte counts as 1, so the sizes below are not
    // multiplied by 0.
    FBytesPerSample = bits <= 7 ? 1 : bits / 8;
    TMP4Atom* trak = ATrack->TrackAtom();
    auto table = [&](const char* AName) {
        return MP4TrackData(trak, {MP4AtomID("mdia"), MP4AtomID("minf"), MP4AtomID("stbl"), MP4AtomID(AName)});
    };
    if (const std::string* stss = table("stss")) {
        // Starts after version and flags, as for the other tables here.
        TMP4ContentReader r(*stss, 4);
        FSTSS.resize(r.Count(4));
        for (TMP4SampleID& id : FSTSS)
            id = r.U32();
    }
    if (const std::string* stsc = table("stsc")) {
        TMP4ContentReader r(*stsc, 4);
        FSTSC.resize(r.Count(12));
        for (size_t i = 0; i < FSTSC.size(); ++i) {
            TSTSCEntry& e = FSTSC[i];
            e.FirstChunk = r.U32();
            e.SamplesPerChunk = r.U32();
            e.SampleDescriptionIndex = r.U32();
            // Chunks and samples count from 1. If the first entry starts at chunk 1 with 10
            // samples per chunk and the next at chunk 4, the next begins with sample 1 + 3 * 10 =
            // 31.
            e.FirstSample = i == 0 ? 1
                                   : FSTSC[i - 1].FirstSample +
                                         (e.FirstChunk - FSTSC[i - 1].FirstChunk) * FSTSC[i - 1].SamplesPerChunk;
        }
    }
    if (const std::string* stsz = table("stsz")) {
        TMP4ContentReader r(*stsz, 4);
        FFixedSampleSize = r.U32();
        // A size of 0 means that samples differ and a table of sizes follows; otherwise FSTSZ
        // stays empty.
        if (FFixedSampleSize == 0) {
            FSTSZ.resize(r.Count(4));
            for (Cardinal& size : FSTSZ)
                size = r.U32();
        }
    }
    if (const std::string* stts = table("stts")) {
        TMP4ContentReader r(*stts, 4);
        FSTTS.resize(r.Count(8));
        for (TSTTSEntry& e : FSTTS) {
            e.Count = r.U32();
            e.Delta = r.U32();
        }
    }
}

void TMP4TrackSeekTable::Fail() const
{
    throw Exception(u"TMP4TrackSeekTable");
}

// Finds the sample playing at a time by walking the runs of equal duration. With 3 samples of 1000
// and 5 of 500, time 3600 leaves 600 in the second run, which starts at sample 4, so the result is
// 5. A time past the end gives the number after the last sample, here 9; an empty table gives 0.
TMP4SampleID TMP4TrackSeekTable::GetSampleId(Int64 ATimestamp, bool ASyncSample) const
{
    if (FSTTS.empty())
        return 0;
    // Unsigned: a span of two 32-bit factors fills 64 bits, and time never
    // passes the target, so neither sum overflows; a time before the start
    // is the first sample.
    const UInt64 target = ATimestamp < 0 ? 0 : UInt64(ATimestamp);
    UInt64 time = 0;
    UInt64 sample = 1;
    for (const TSTTSEntry& e : FSTTS) {
        const UInt64 span = UInt64(e.Count) * e.Delta;
        // A run with Delta 0 has span 0 and fails this test, so the division below is not reached
        // with 0.
        if (target - time < span) {
            sample += (target - time) / e.Delta;
            break;
        }
        time += span;
        sample += e.Count;
    }
    auto result = static_cast<TMP4SampleID>(sample);
    if (ASyncSample && !FSTSS.empty()) {
        // Moves forward to the nearest sync sample, not back, and relies on ascending numbers. It
        // fails when none follows; without a sync table the sample found above stands.
        const auto it = std::find_if(FSTSS.begin(), FSTSS.end(), [&](TMP4SampleID s) { return s >= result; });
        if (it == FSTSS.end())
            Fail();
        result = *it;
    }
    return result;
}

void TMP4TrackSeekTable::GetSampleTimes(TMP4SampleID ASampleID, Int64& AStartTime, Int64& ADuration) const
{
    Int64 time = 0;
    UInt64 first = 1;
    for (const TSTTSEntry& e : FSTTS) {
        if (ASampleID >= first && ASampleID < first + e.Count) {
            ADuration = e.Delta;
            // The reverse of GetSampleId: with 3 samples of 1000 and 5 of 500, sample 5 starts at
            // 3000 + 500 * 1 = 3500 and lasts 500. Sample 0 and numbers past the last one fail.
            AStartTime = time + Int64(e.Delta) * Int64(ASampleID - first);
            return;
        }
        time += Int64(e.Count) * e.Delta;
        first += e.Count;
    }
    Fail();
}

void TMP4TrackSeekTable::GetSampleRange(TMP4SampleID ASampleID, Int64& AOffset, Int64& ASize) const
{
    if (ASampleID == 0 || FSTSC.empty())
        Fail();
    // The last entry has no successor to end it, so it is the choice when no later entry starts
    // beyond the sample.
    auto entry = FSTSC.end() - 1;
    for (auto it = FSTSC.begin(); it != FSTSC.end(); ++it)
        if (it->FirstSample > ASampleID) {
            if (it == FSTSC.begin())
                Fail();
            entry = it - 1;
            break;
        }
    TMP4Atom* trak = FTrack->TrackAtom();
    const TMP4AtomID mdia = MP4AtomID("mdia"), minf = MP4AtomID("minf");
    TMP4Atom* stsd = MP4TrackTable(trak, {mdia, minf, MP4AtomID("stbl"), MP4AtomID("stsd")});
    if (!stsd || entry->SampleDescriptionIndex < 1 ||
        entry->SampleDescriptionIndex > static_cast<Cardinal>(stsd->ChildAtomCount()))
        Fail();
    auto* description = dynamic_cast<TMP4AtomRaw*>(stsd->ChildAtom(static_cast<Integer>(entry->SampleDescriptionIndex - 1)));
    if (!description || description->Data().size() < 8)
        Fail();
    // Bytes 6 and 7 of the description hold the 1-based number of the data reference.
    const Word dataRef = TMP4ContentReader(description->Data(), 6).U16();
    TMP4Atom* dref = MP4TrackTable(trak, {mdia, minf, MP4AtomID("dinf"), MP4AtomID("dref")});
    if (!dref || dataRef < 1 || dataRef > dref->ChildAtomCount())
        Fail();
    auto* reference = dynamic_cast<TMP4AtomRaw*>(dref->ChildAtom(dataRef - 1));
    // Offset 2 reads the low half of version and flags. Bit 0 says that the media data is in this
    // same file; without it the offsets would refer to another one.
    if (!reference || reference->Data().size() < 4 || (TMP4ContentReader(reference->Data(), 2).U16() & 1) == 0)
        Fail();
    TMP4Atom* atom;
    if (!trak->Find({mdia, minf, MP4AtomID("stbl"), MP4AtomID("stco")}, atom))
        Fail();
    auto* stco = dynamic_cast<TMP4AtomSTCO*>(atom);
    if (!stco || entry->SamplesPerChunk == 0)
        Fail();
    // Zero-based index of the chunk. For an entry with first chunk 4, first sample 31 and 10
    // samples per chunk, sample 47 gives 16 / 10 + 4 - 1 = 4, the fifth offset.
    const UInt64 chunk = (ASampleID - entry->FirstSample) / entry->SamplesPerChunk + UInt64(entry->FirstChunk) - 1;
    if (chunk >= stco->Offsets().size())
        Fail();
    // In the same example 31 + (4 + 1 - 4) * 10 = 41, so the sizes of samples 41 to 46 lie between
    // the chunk's start and sample 47.
    const UInt64 firstInChunk = entry->FirstSample + (chunk + 1 - entry->FirstChunk) * entry->SamplesPerChunk;
    auto sizeOf = [&](UInt64 ASample) -> Int64 {
        if (FFixedSampleSize > 0)
            return Int64(FFixedSampleSize) * FBytesPerSample;
        if (ASample < 1 || ASample > FSTSZ.size())
            throw EArgumentOutOfRangeException(u"Argument out of range");
        return Int64(FSTSZ[ASample - 1]) * FBytesPerSample;
    };
    AOffset = stco->Offsets()[chunk];
    // Equal sizes need one multiplication; otherwise the sizes of the samples before it in the
    // chunk are added up.
    if (FFixedSampleSize > 0)
        AOffset += Int64(ASampleID - firstInChunk) * sizeOf(ASampleID);
    else
        for (UInt64 s = firstInChunk; s < ASampleID; ++s)
            AOffset += sizeOf(s);
    ASize = sizeOf(ASampleID);
}

void TMP4TrackSeekTable::ReadSample(TStream* AStream, TMP4SampleID ASampleID, std::string& ABuffer,
                                    Int64 AMaxSize) const
{
    Int64 offset, size;
    GetSampleRange(ASampleID, offset, size);
    // Checked before the buffer grows, so a damaged size does not cause a huge allocation. A
    // negative AMaxSize means no limit.
    if (size > AStream->Size() || (AMaxSize >= 0 && size > AMaxSize))
        Fail();
    // The buffer grows but does not shrink, so it can be reused between calls. Its size may exceed
    // the sample's; the true size comes from GetSampleRange.
    if (static_cast<Int64>(ABuffer.size()) < size)
        ABuffer.resize(static_cast<size_t>(size));
    AStream->SetPosition(offset);
    AStream->ReadBuffer(ABuffer.data(), size);
}
