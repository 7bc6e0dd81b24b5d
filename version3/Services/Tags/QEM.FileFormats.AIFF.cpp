/*
 * Reads and writes the ID3v2 tag and stream parameters of AIFF and AIFC files, which are a "FORM"
 * header followed by chunks. Load and Save each walk the chunks afresh, so no positions are kept
 * between them and Save works from the file's current layout. Loading needs a "COMM" chunk, while
 * the ID3 chunk is optional. Saving yields at most two edits, the form's size and the ID3 chunk,
 * and leaves the audio data to be carried over unchanged.
 */
#include "version3/Services/Tags/QEM.FileFormats.AIFF.h"

#include <cmath>

#include "Common/Common.Bytes.h"
#include "platform/rtl/Exceptions.h"

namespace v3 {

IMPLEMENT_CLASS(TAIFFChunk)
IMPLEMENT_CLASS(TAIFFChunks)
IMPLEMENT_CLASS(TQEMFileContainerAIFF)

namespace {

constexpr std::string_view ID3ChunkID = "ID3 ";

// The 80-bit extended float of "COMM", rounded; 0 outside 32 bits.
Cardinal ExtendedToRate(const char* AData)
{
    // Sign and exponent take the first two bytes, the mantissa with its explicit top bit the next
    // eight. For 44100 the stored exponent 16398 gives 15, and the mantissa, 44100 shifted left by
    // 48, is scaled by 2 to the power 15 - 63 = -48.
    const auto* b = reinterpret_cast<const Byte*>(AData);
    const Integer exponent = Integer(ReadBE16(b) & 0x7FFF) - 16383;
    const UInt64 mantissa = UInt64(ReadBE32(b + 2)) << 32 | ReadBE32(b + 6);
    if ((b[0] & 0x80) || mantissa == 0 || exponent < -1 || exponent > 31)
        return 0;
    return Cardinal(std::llround(std::ldexp(double(mantissa), exponent - 63)));
}

} // namespace

// --- TAIFFChunk --------------------------------------------------------------

bool TAIFFChunk::Read(TStream* AStream)
{
    Position = AStream->Position();
    char header[8];
    if (AStream->Read(header, 8) != 8)
        return false;
    ID.assign(header, 4);
    Size = ReadBE32(header + 4);
    // Chunks start at even offsets, so an odd size is rounded up to take in the pad byte: 5
    // becomes 6.
    if (Size & 1)
        ++Size;
    return true;
}

AnsiString TAIFFChunk::Header() const
{
    // The data must be padded by the caller before the chunk is made, as Save does.
    if (Size & 1)
        throw EInvalidOperation(u"Chunk size is invalid");
    AnsiString header = ID;
    AppendBE32(header, Size);
    return header;
}

// --- TAIFFChunks -------------------------------------------------------------

bool TAIFFChunks::Read(TStream* AStream)
{
    Clear();
    const AnsiString form = ReadStreamBytes(AStream, 0, 12);
    if (form.size() < 12 || !form.starts_with("FORM") || (form.compare(8, 4, "AIFF") != 0 && form.compare(8, 4, "AIFC") != 0))
        return false;
    const Int64 end = 8 + Int64(ReadBE32(form.data() + 4));
    AStream->SetPosition(12);
    while (AStream->Position() + 8 <= end) {
        auto chunk = std::make_unique<TAIFFChunk>();
        // A chunk that is cut short, is 2 GB or larger, or runs past the form ends the walk; the
        // chunks before it stay usable.
        if (!chunk->Read(AStream) || Integer(chunk->Size) < 0 || chunk->EndPosition() > end)
            break;
        AStream->SetPosition(chunk->EndPosition());
        Add(chunk.release());
    }
    return Count() > 0;
}

TAIFFChunk* TAIFFChunks::Add(TAIFFChunk* AChunk)
{
    TNUXObjectList::Add(AChunk);
    return AChunk;
}

TAIFFChunk* TAIFFChunks::Find(std::string_view AID) const
{
    for (Integer i = 0; i < Count(); ++i)
        if (GetItem(i)->ID == AID)
            return GetItem(i);
    return nullptr;
}

Int64 TAIFFChunks::CalculateSize() const
{
    Int64 size = 0;
    for (Integer i = 0; i < Count(); ++i)
        size += GetItem(i)->TotalSize();
    return size;
}

// --- TQEMFileContainerAIFF ---------------------------------------------------

const TQEMTagsContainerClass TQEMFileContainerAIFF::ClassInfo{
    u"TQEMFileContainerAIFF", [] { return new TQEMFileContainerAIFF(&ClassInfo); }, {tcaCanCheckByContent},
    u"*.aiff;*.aif;"};

// The base class's tag list holds this same object, so merging and GetTagsSize see what Load reads
// through FID3v2.
TQEMFileContainerAIFF::TQEMFileContainerAIFF(const TQEMTagsContainerClass* AClass) : TQEMTagsContainer(AClass)
{
    FID3v2 = AddTag<TQEMTagID3v2>();
}

bool TQEMFileContainerAIFF::Load(TStream* AStream)
{
    TAIFFChunks chunks;
    if (!chunks.Read(AStream))
        return false;
    if (const TAIFFChunk* id3 = chunks.Find(ID3ChunkID))
        FID3v2->Read(AStream, id3->DataPosition());
    const TAIFFChunk* comm = chunks.Find("COMM");
    if (!comm || comm->Size <= 17)
        return false;
    // Channels are at 0, the frame count at 2, the bit depth at 6 and the ten-byte rate at 8,
    // which makes 18 bytes.
    const AnsiString data = ReadStreamBytes(AStream, comm->DataPosition(), 18);
    if (data.size() < 18)
        return false;
    StreamInfo.Channels = ReadBE16(data.data());
    // The limit keeps the value within SmallInt; 65535 would otherwise turn negative.
    StreamInfo.BitDepth = SmallInt(std::min<Cardinal>(ReadBE16(data.data() + 6), 512));
    StreamInfo.SampleRate = ExtendedToRate(data.data() + 8);
    // Depends on the ID3 chunk having been read above, since GetTagsSize adds up the tags'
    // TagSize.
    StreamInfo.Size = std::max<Int64>(AStream->Size() - GetTagsSize(), 0);
    TKUBStreamInfoUtils::CalcDuration(StreamInfo, ReadBE32(data.data() + 2));
    TKUBStreamInfoUtils::CalcBitrate(StreamInfo);
    return true;
}

bool TQEMFileContainerAIFF::Save(TStream* AStream, TQEMFileEdits& AEdits)
{
    TAIFFChunks chunks;
    if (!chunks.Read(AStream))
        return false;
    const TAIFFChunk* id3 = chunks.Find(ID3ChunkID);
    const Int64 oldSize = id3 ? id3->TotalSize() : 0;
    // The form's size also counts its four-byte type, "AIFF" or "AIFC", but not its own first
    // eight bytes.
    Int64 formSize = chunks.CalculateSize() + 4;
    TQEMFileEdit chunkEdit{0, 0, {}};
    if (id3 && FID3v2->Deleted) {
        chunkEdit = {id3->Position, oldSize, {}};
        formSize -= oldSize;
    } else if (id3 || (!FID3v2->Deleted && !FID3v2->IsEmpty())) {
        AnsiString tag = FID3v2->Build(0, false);
        if (tag.size() & 1)
            tag += '\0';
        // A new chunk goes behind the last one with an old size of 0, a pure insertion. The last
        // chunk exists, because Read fails on an empty list.
        const Int64 position = id3 ? id3->Position : chunks.GetItem(chunks.Count() - 1)->EndPosition();
        const TAIFFChunk chunk(AnsiString(ID3ChunkID), Cardinal(tag.size()), position);
        chunkEdit = {position, oldSize, chunk.Header() + tag};
        // Replacing a chunk of 108 bytes in total by one of 58 lowers the form's size by 50.
        formSize += chunk.TotalSize() - oldSize;
    }
    AnsiString form;
    AppendBE32(form, Cardinal(formSize));
    // The size field at offset 4 comes before any chunk, so the edits are in file order.
    AEdits.push_back({4, 4, form});
    if (chunkEdit.OldSize > 0 || !chunkEdit.NewBytes.empty())
        AEdits.push_back(std::move(chunkEdit));
    return true;
}

const TUnit QEMFileFormatsAIFFUnit = {
    "v3.QEM.FileFormats.AIFF", [] { TagsManager()->RegisterContainer(&TQEMFileContainerAIFF::ClassInfo); }, nullptr};

} // namespace v3
