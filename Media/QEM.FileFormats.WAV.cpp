/*
 * Loads the tags of a WAVE file into one tag object and turns that object back into a list of file
 * edits. Loading lets the chunk parser list the chunks, takes the first ID3 chunk if there is one
 * and falls back to the first LIST INFO chunk otherwise. Saving cuts out both kinds, writes both
 * anew behind the last chunk it keeps and corrects the RIFF size. The editor's methods hold no
 * state; the container only passes them its stream information and its tag.
 */
#include "Media/QEM.FileFormats.WAV.h"

#include "Common/Common.Bytes.h"
#include "Media/QEM.Tags.ID3v2.h"
#include "platform/os/CodePages.h"

IMPLEMENT_CLASS(TQEMTagWave)
IMPLEMENT_CLASS(TQEMTagsContainerWave)

namespace {

struct TWaveInfoField {
    char ID[5];
    Integer Field;
};

// In the order they are written.
constexpr TWaveInfoField WaveInfoFields[] = {{"INAM", fiTitle}, {"IPRD", fiAlbum},     {"IART", fiArtist},
                                             {"ICMT", fiComment}, {"ICRD", fiDate},  {"ICOP", fiCopyright},
                                             {"IGNR", fiGenre}, {"ITRK", fiTrack}};
// Read as well: the track number as other programs write it.
constexpr TWaveInfoField WaveInfoTrackAlias = {"IPRT", fiTrack};

bool IsWaveID3Chunk(const TWaveChunkHeader& AChunk)
{
    return AChunk.Is("ID3 ") || AChunk.Is("id3 ");
}

bool IsWaveInfoList(TStream* AStream, const TWaveChunkHeader& AChunk)
{
    char type[4];
    // This moves the stream even when the answer is False, so a caller has to set the position
    // itself before it reads on.
    AStream->SetPosition(AChunk.ContentOffset());
    return AChunk.Is("LIST") && AChunk.ContentSize >= 4 && AStream->Read(type, 4) == 4 &&
           std::memcmp(type, "INFO", 4) == 0;
}

std::string WaveContent(TStream* AStream, const TWaveChunkHeader& AChunk)
{
    // A chunk may claim more than the file holds: with 300 bytes left, a claimed 1000 gives 300.
    // Content that would begin behind the end gives an empty string.
    const Int64 size = std::min<Int64>(AChunk.ContentSize, AStream->Size() - AChunk.ContentOffset());
    std::string content(static_cast<size_t>(std::max<Int64>(size, 0)), '\0');
    AStream->SetPosition(AChunk.ContentOffset());
    AStream->ReadBuffer(content.data(), static_cast<Int64>(content.size()));
    return content;
}

// AList has to hold at least the four bytes of "INFO", or the unsigned subtraction in the loop
// condition wraps. IsWaveInfoList makes sure of that before the content is read.
void ReadWaveInfoList(std::string_view AList, TQEMTag* ATag)
{
    size_t pos = 4; // "INFO"
    while (AList.size() - pos >= 8) {
        TWaveChunkHeader sub;
        std::memcpy(sub.ID, AList.data() + pos, 4);
        if (!sub.IsValid()) {
            // Moving on by a single byte finds the next entry again after stray or surplus padding
            // bytes.
            ++pos;
            continue;
        }
        sub.ContentSize = ReadLE32(AList.data() + pos + 4);
        pos += 8;
        const std::string_view value = AList.substr(pos, sub.ContentSize);
        // Entries of odd size are followed by a pad byte, so a size of 5 moves on by 6. The sum is
        // made in 64 bits because a size of 0xFFFFFFFF plus its pad would wrap to 0, and the
        // minimum keeps pos from passing the end of the list.
        pos += std::min<size_t>(AList.size() - pos, Int64(sub.ContentSize) + (sub.ContentSize & 1));
        for (const TWaveInfoField& f : WaveInfoFields)
            if (sub.Is(f.ID) || (f.Field == fiTrack && sub.Is(WaveInfoTrackAlias.ID))) {
                size_t begin = 0, end = value.size();
                // Trimming takes off bytes up to the space at both ends, which includes the NUL
                // that closes a value.
                while (begin < end && Byte(value[begin]) <= ' ')
                    ++begin;
                while (end > begin && Byte(value[end - 1]) <= ' ')
                    --end;
                ATag->SetFieldText(f.Field, AnsiToUnicode(value.substr(begin, end - begin)));
            }
    }
}

void AppendWaveChunk(std::string& AOut, const char* AID, std::string_view AContent)
{
    AOut.append(AID, 4);
    // The size leaves the pad byte out: content of 3 bytes stores a size of 3 but takes 8 + 3 + 1
    // = 12 bytes.
    AppendLE32(AOut, static_cast<Cardinal>(AContent.size()));
    AOut += AContent;
    if (AContent.size() & 1)
        AOut += '\0';
}

} // namespace

TQEMTagWave::TQEMTagWave()
{
    FTagName = u"Wave";
    FAttributes = {atoPlacedAtFileBeginning, atoAdditionalFields, atoImageField};
}

// --- TQEMWaveEditor ---------------------------------------------------------------

bool TQEMWaveEditor::ReadInfo(TStream* AStream, TKUBStreamInfo& AInfo, TQEMTag* ATag)
{
    TKUBWaveChunks chunks;
    if (!TKUBWaveParser::ParseFile(AStream, chunks) || !TKUBWaveParser::ReadStreamInfo(AStream, chunks, AInfo))
        return false;
    for (const TWaveChunkHeader& chunk : chunks)
        if (IsWaveID3Chunk(chunk)) {
            const std::string content = WaveContent(AStream, chunk);
            TBytesStream stream(TBytes(content.begin(), content.end()));
            // The chunk is parsed as a tag of its own, from a stream in memory, and then merged
            // into ATag. Returning here keeps the INFO list from being read as well.
            TQEMTagID3v2 id3;
            id3.Read(&stream, 0);
            ATag->Merge(&id3, true);
            return true;
        }
    for (const TWaveChunkHeader& chunk : chunks)
        if (IsWaveInfoList(AStream, chunk)) {
            ATag->BeginUpdate();
            ReadWaveInfoList(WaveContent(AStream, chunk), ATag);
            ATag->EndUpdate();
            break;
        }
    return true;
}

std::string TQEMWaveEditor::MetaBytes(TQEMTag* ATag)
{
    std::string info = "INFO";
    for (const TWaveInfoField& f : WaveInfoFields)
        if (const std::u16string_view text = ATag->GetFieldText(f.Field); !text.empty())
            AppendWaveChunk(info, f.ID, UnicodeToAnsi(text) + '\0');
    TQEMTagID3v2 id3;
    id3.Assign(ATag);
    std::string meta;
    AppendWaveChunk(meta, "LIST", info);
    AppendWaveChunk(meta, "ID3 ", id3.BuildBytes(0, true));
    return meta;
}

bool TQEMWaveEditor::GetEdits(TStream* AStream, TQEMTag* ATag, TQEMFileEdits& AEdits)
{
    TKUBWaveChunks chunks;
    if (!TKUBWaveParser::ParseFile(AStream, chunks))
        return false;
    const Int64 size = AStream->Size();
    // Other lists (cue labels and the like) are not ours to drop.
    auto isMeta = [&](const TWaveChunkHeader& c) { return IsWaveID3Chunk(c) || IsWaveInfoList(AStream, c); };
    // 12 bytes are "RIFF", the size and "WAVE". If no chunk is kept, the new metadata follows them
    // directly.
    Int64 end = 12;
    bool needsPad = false;
    for (const TWaveChunkHeader& chunk : chunks)
        if (!isMeta(chunk)) {
            end = std::min(chunk.Position + chunk.SizeFull(), size);
            // Each kept chunk overwrites the flag, so the last one decides. It is set when odd
            // content stops exactly at the end of the file, without its pad byte; the tail then
            // has to begin with that byte.
            needsPad = (chunk.ContentSize & 1) && chunk.ContentOffset() + chunk.ContentSize == size;
        }
    TQEMFileEdits removals;
    for (const TWaveChunkHeader& chunk : chunks)
        if (isMeta(chunk) && chunk.Position < end)
            removals.push_back({chunk.Position, std::min(chunk.SizeFull(), end - chunk.Position), {}});
    Int64 removed = 0;
    for (const TQEMFileEdit& e : removals)
        removed += e.OldSize;
    std::string tail = needsPad ? std::string(1, '\0') : std::string();
    if (!ATag->IsEmpty() && !ATag->DeleteTagOnSaving())
        tail += MetaBytes(ATag);
    // Example: the kept chunks end at 1044, a list of 100 bytes lies before that and the tail has
    // 300 bytes. The new size is 1044 - 100 + 300 = 1244, and the RIFF size 1236, since it leaves
    // out its own first 8 bytes.
    const Int64 newSize = end - removed + static_cast<Int64>(tail.size());
    // This check comes before AEdits is touched, so a file that is too large adds no edits.
    if (newSize - 8 > 0xFFFFFFFFll)
        throw EWriteError(u"WAVE file is too large for its RIFF size");
    std::string riffSize;
    AppendLE32(riffSize, static_cast<Cardinal>(newSize - 8));
    // Positions in the edits refer to the old file, and the edits go from its beginning to its
    // end.
    AEdits.push_back({4, 4, riffSize});
    AEdits.insert(AEdits.end(), removals.begin(), removals.end());
    AEdits.push_back({end, size - end, std::move(tail)});
    return true;
}

// --- Container ---------------------------------------------------------------------

const TQEMTagsContainerClass TQEMTagsContainerWave::ContainerClass{
    u"TQEMTagsContainerWave", [] { return new TQEMTagsContainerWave(&ContainerClass); }, {tcaCanCheckByContent},
    u"*.wav;", {tcfAlbumArt}};

TQEMTagsContainerWave::TQEMTagsContainerWave(const TQEMTagsContainerClass* AClass) : TQEMTagsContainer(AClass)
{
    FInfo = AddTag<TQEMTagWave>();
}

bool TQEMTagsContainerWave::DoLoad(TStream* AStream)
{
    return TQEMWaveEditor::ReadInfo(AStream, FileInfo, FInfo);
}

bool TQEMTagsContainerWave::DoSave(TStream* AStream, TQEMFileEdits& AEdits)
{
    return TQEMWaveEditor::GetEdits(AStream, FInfo, AEdits);
}

const TUnit QEMFileFormatsWAVUnit = {
    "QEM.FileFormats.WAV", [] { TagsManager()->RegisterContainer(&TQEMTagsContainerWave::ContainerClass); },
    [] { TagsManager()->UnregisterContainer(&TQEMTagsContainerWave::ContainerClass); }};
