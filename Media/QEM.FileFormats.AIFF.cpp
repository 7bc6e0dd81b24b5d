/*
 * Reads and rewrites the ID3v2 tag of AIFF and AIFF-C files and takes the stream parameters from
 * "COMM". Loading and saving both start by walking the chunk headers into a list, stepping over
 * the contents, and then look chunks up by identifier. Saving writes nothing to the stream itself:
 * it changes the list to match the file to come, sums the list for the new FORM size and hands
 * back edits placed by the positions of the old file.
 */
#include "Media/QEM.FileFormats.AIFF.h"

#include <cmath>

#include "Common/Common.Bytes.h"
#include "platform/rtl/RtlMath.h"

IMPLEMENT_CLASS(TAIFFChunk)
IMPLEMENT_CLASS(TQEMFileContainerAIFF)

namespace {

constexpr Cardinal AIFFID3 = AIFFChunkID("ID3 ");
constexpr Cardinal AIFFCOMM = AIFFChunkID("COMM");

// "FORM", its size and "AIFF" or "AIFC", then the chunks within that size.
bool ReadAIFFChunks(TStream* AStream, TAIFFChunks& AChunks)
{
    Byte header[12];
    AStream->SetPosition(0);
    AStream->ReadBuffer(header, 4);
    if (std::memcmp(header, "FORM", 4) != 0)
        return false;
    AStream->ReadBuffer(header + 4, 8);
    if (std::memcmp(header + 8, "AIFF", 4) != 0 && std::memcmp(header + 8, "AIFC", 4) != 0)
        return false;
    // The FORM size counts the four bytes "AIFF" or "AIFC", already read here, so the chunks have
    // 4 bytes less. A size of 4 or below leaves an empty list, and the file is refused.
    AChunks.Read(AStream, Int64(ReadBE32(header + 4)) - 4);
    return AChunks.Count() > 0;
}

std::string AIFFID3Content(TQEMTagID3v2* ATag)
{
    // The pad byte becomes part of the content, as TAIFFChunk::HeaderBytes throws on an odd size.
    std::string tag = ATag->BuildBytes(0, false);
    if (tag.size() & 1)
        tag += '\0';
    return tag;
}

} // namespace

void TAIFFChunk::Read(TStream* AStream)
{
    Position = AStream->Position();
    Byte header[8];
    AStream->ReadBuffer(header, 8);
    // Little-endian, so that the first character lands in the low byte as in AIFFChunkID; the size
    // after it is big-endian.
    ID = ReadLE32(header);
    const Cardinal size = ReadBE32(header + 4);
    // An odd size is rounded up to count the pad byte: 5 becomes 6. 0x7FFFFFFE is the largest even
    // value an Integer holds; a larger size becomes -1, which makes TAIFFChunks::Read drop the
    // chunk.
    ContentSize = size > 0x7FFFFFFE ? -1 : static_cast<Integer>(size + (size & 1));
}

std::string TAIFFChunk::HeaderBytes() const
{
    // Catches the -1 of an oversized chunk as well, since -1 is odd.
    if (ContentSize & 1)
        throw EInvalidOperation(u"Chunk size is invalid");
    std::string header;
    AppendLE32(header, ID);
    AppendBE32(header, static_cast<Cardinal>(ContentSize));
    return header;
}

UnicodeString TAIFFChunk::ToString() const
{
    UnicodeString s;
    for (int i = 0; i < 4; ++i)
        s += char16_t(Byte(ID >> (8 * i)));
    return s;
}

TAIFFChunk* TAIFFChunks::Add()
{
    // The list owns its chunks. The pointer returned stays valid while the vector grows, until the
    // chunk is removed.
    FItems.emplace_back(New<TAIFFChunk>(), [](TAIFFChunk* c) { Free(c); });
    return FItems.back().get();
}

Int64 TAIFFChunks::CalculateSize() const
{
    Int64 size = 0;
    for (const auto& chunk : FItems)
        size += chunk->Size();
    return size;
}

bool TAIFFChunks::Find(Cardinal AID, TAIFFChunk*& AChunk) const
{
    for (const auto& chunk : FItems)
        if (chunk->ID == AID) {
            AChunk = chunk.get();
            return true;
        }
    AChunk = nullptr;
    return false;
}

void TAIFFChunks::Read(TStream* AStream, Int64 ASize)
{
    // With 30 bytes left, a chunk of 18 content bytes takes 26 and leaves 4; the next header takes
    // at least 8, so that chunk is dropped and the walk ends.
    while (ASize > 0) {
        TAIFFChunk* chunk = Add();
        try {
            chunk->Read(AStream);
        } catch (const EReadError&) {
            // The header was cut off by the end of the stream: the half-read entry goes, the
            // chunks before it stay.
            FItems.pop_back();
            return;
        }
        ASize -= chunk->Size();
        // ContentSize needs its own test: at -1, Size() is 7 and ASize may still be positive.
        if (ASize < 0 || chunk->ContentSize < 0) {
            FItems.pop_back();
            return;
        }
        AStream->SetPosition(chunk->EndPosition());
    }
}

void TAIFFChunks::Remove(TAIFFChunk* AChunk)
{
    // Destroys the chunk too, so a caller must take its Position before this.
    std::erase_if(FItems, [&](const auto& c) { return c.get() == AChunk; });
}

Cardinal AIFFSampleRate(const Byte* AExtended)
{
    const Integer exponent = static_cast<Integer>(ReadBE16(AExtended) & 0x7FFF);
    // The mantissa has its integer bit on top, hence the further 63 in the shift below. For 44100
    // the exponent is 16398 and the mantissa 0xAC44 followed by 48 zero bits; 16398 - 16383 - 63 =
    // -48 shifts it back to 44100.
    const UInt64 mantissa = UInt64(ReadBE32(AExtended + 2)) << 32 | ReadBE32(AExtended + 6);
    if ((AExtended[0] & 0x80) || exponent == 0x7FFF || mantissa == 0)
        return 0;
    const double rate = std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
    if (!(rate < 4294967296.0))
        return 0;
    const Int64 rounded = Round(rate);
    // Tested again after rounding: 4294967295.7 passes the test above but rounds to 4294967296.
    return rounded >= 1 && rounded <= 0xFFFFFFFFll ? static_cast<Cardinal>(rounded) : 0;
}

// --- Container --------------------------------------------------------------------

const TQEMTagsContainerClass TQEMFileContainerAIFF::ContainerClass{
    u"TQEMFileContainerAIFF", [] { return new TQEMFileContainerAIFF(&ContainerClass); }, {tcaCanCheckByContent},
    u"*.aiff;*.aif;"};

TQEMFileContainerAIFF::TQEMFileContainerAIFF(const TQEMTagsContainerClass* AClass) : TQEMTagsContainer(AClass)
{
    FID3v2 = AddTag<TQEMTagID3v2>();
}

bool TQEMFileContainerAIFF::DoLoad(TStream* AStream)
{
    TAIFFChunks chunks;
    if (!ReadAIFFChunks(AStream, chunks))
        return false;
    bool result = false;
    TAIFFChunk* chunk;
    // The fields read take 18 bytes: channels 2, frames 4, bit depth 2, sample rate 10. Without
    // them the result stays false, though a tag is still read below.
    if (chunks.Find(AIFFCOMM, chunk) && chunk->ContentSize > 17) {
        Byte comm[18];
        AStream->SetPosition(chunk->ContentPosition());
        AStream->ReadBuffer(comm, 18);
        FileInfo.Channels = static_cast<TChannels>(ReadBE16(comm));
        const Cardinal frames = ReadBE32(comm + 2);
        FileInfo.BitDepth.Put(static_cast<Word>(ReadBE16(comm + 6)), false);
        FileInfo.SampleRate = AIFFSampleRate(comm + 8);
        FileInfo.Size = AStream->Size() - TagsSize();
        TKUBStreamInfoUtils::CalcDuration(FileInfo, frames);
        TKUBStreamInfoUtils::CalcBitrate(FileInfo);
        result = true;
    }
    if (chunks.Find(AIFFID3, chunk))
        FID3v2->Read(AStream, chunk->ContentPosition());
    return result;
}

bool TQEMFileContainerAIFF::DoSave(TStream* AStream, TQEMFileEdits& AEdits)
{
    TAIFFChunks chunks;
    if (!ReadAIFFChunks(AStream, chunks))
        return false;
    TQEMFileEdits tagEdits;
    TAIFFChunk* chunk;
    if (chunks.Find(AIFFID3, chunk)) {
        // Clipped to the stream, as the last chunk may count a pad byte the file lacks: 11 content
        // bytes at the end give a Size() of 20 with only 19 bytes there.
        const Int64 oldSize = std::min(chunk->Size(), AStream->Size() - chunk->Position);
        if (FID3v2->DeleteTagOnSaving()) {
            tagEdits.push_back({chunk->Position, oldSize, {}});
            chunks.Remove(chunk);
        } else {
            const std::string content = AIFFID3Content(FID3v2);
            // Set before HeaderBytes and CalculateSize, which both use it.
            chunk->ContentSize = static_cast<Integer>(content.size());
            tagEdits.push_back({chunk->Position, oldSize, chunk->HeaderBytes() + content});
        }
    } else if (!FID3v2->DeleteTagOnSaving() && !FID3v2->IsEmpty()) {
        const Int64 end = chunks.Items(chunks.Count() - 1)->EndPosition();
        if (end > AStream->Size() + 1)
            return false; // the last chunk is cut short: no place for the tag
        const std::string content = AIFFID3Content(FID3v2);
        TAIFFChunk* added = chunks.Add();
        added->ID = AIFFID3;
        added->Position = end;
        added->ContentSize = static_cast<Integer>(content.size());
        // A last chunk of odd size may lack its pad byte at the end of the file.
        const std::string pad(static_cast<size_t>(std::max<Int64>(end - AStream->Size(), 0)), '\0');
        // If the last chunk should end at 101 but the file has 100 bytes, the edit goes in at 100
        // and starts with one zero byte.
        const Int64 at = std::min(end, AStream->Size());
        tagEdits.push_back({at, 0, pad + added->HeaderBytes() + content});
    }
    // The 4 is the form type. The sum is kept in 64 bits so that the limit below can be checked
    // before the cast.
    const Int64 formSize = chunks.CalculateSize() + 4;
    if (formSize > 0xFFFFFFFFll)
        throw EWriteError(u"AIFF file is too large for its FORM size");
    std::string sizeBytes;
    AppendBE32(sizeBytes, static_cast<Cardinal>(formSize));
    AEdits.push_back({4, 4, sizeBytes});
    AEdits.insert(AEdits.end(), tagEdits.begin(), tagEdits.end());
    return true;
}

const TUnit QEMFileFormatsAIFFUnit = {
    "QEM.FileFormats.AIFF", [] { TagsManager()->RegisterContainer(&TQEMFileContainerAIFF::ContainerClass); },
    [] { TagsManager()->UnregisterContainer(&TQEMFileContainerAIFF::ContainerClass); }};
