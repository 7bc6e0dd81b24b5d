/*
 * Lists the chunks of a RIFF WAVE stream and derives the stream information from two of them.
 * ParseFile checks the 12-byte file header and lets ParseContent collect chunk headers from there;
 * the contents are skipped. ReadStreamInfo then takes that list and the same stream, and goes back
 * to the "fmt " content by its stored offset.
 */
#include "Media/KUB.FileFormats.WAV.h"

#include <algorithm>
#include <cstring>

#include "Common/Common.Bytes.h"
#include "Common/Common.WaveFormats.h"
#include "NUX/Base/NUX.Utils.Stream.h"

namespace {

constexpr Int64 WaveResyncWindow = 4096;

bool WaveIDChar(char c)
{
    return c == ' ' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

bool TWaveChunkHeader::IsValid() const
{
    return std::all_of(ID, ID + 4, WaveIDChar);
}

// Position is noted before the read, since the content offset and size are counted from it. On
// success the stream stands at the content.
bool TWaveChunkHeader::Read(TStream* AStream)
{
    Position = AStream->Position();
    Byte header[SizeOf];
    if (AStream->Read(header, SizeOf) != SizeOf)
        return false;
    std::memcpy(ID, header, 4);
    ContentSize = ReadLE32(header + 4);
    return true;
}

// With duplicate identifiers the first chunk wins; AHeader stays unchanged when there is none.
bool TKUBWaveChunks::Find(const char* AID, TWaveChunkHeader& AHeader) const
{
    for (const TWaveChunkHeader& chunk : *this)
        if (chunk.Is(AID)) {
            AHeader = chunk;
            return true;
        }
    return false;
}

bool TKUBWaveChunks::Contains(const char* AID) const
{
    TWaveChunkHeader header;
    return Find(AID, header);
}

bool TKUBWaveParser::ParseFile(TStream* AStream, TKUBWaveChunks& AChunks)
{
    char header[12];
    AStream->SetPosition(0);
    if (AStream->Read(header, 12) != 12 || std::memcmp(header, "RIFF", 4) != 0 ||
        std::memcmp(header + 8, "WAVE", 4) != 0)
        return false;
    return ParseContent(AStream, AChunks);
}

bool TKUBWaveParser::ParseContent(TStream* AStream, TKUBWaveChunks& AChunks)
{
    AChunks.clear();
    const Int64 size = AStream->Size();
    // Where the next header stands if no pad byte was written. A chunk at 12 with 5 bytes of
    // content ends at 25, while the padded position is 26.
    Int64 unpadded = AStream->Position();
    TWaveChunkHeader header;
    while (header.Read(AStream)) {
        if (!header.IsValid()) {
            // A writer that left out the pad byte, or junk: the next known
            // chunk nearby, from where an unpadded header would stand.
            static const std::vector<AnsiString> known{"RIFF", "fmt ", "LIST", "data", "ID3 ", "id3 "};
            AnsiString found;
            AStream->SetPosition(unpadded);
            // A chunk found by searching must also fit in the file, because the identifier may
            // turn up by chance in other data.
            if (!StreamSearch(AStream, known, found, WaveResyncWindow) || !header.Read(AStream) ||
                !header.IsValid() || header.ContentOffset() + header.ContentSize > size)
                break;
        }
        AChunks.push_back(header);
        unpadded = header.ContentOffset() + header.ContentSize;
        AStream->SetPosition(header.Position + header.SizeFull());
    }
    return !AChunks.empty();
}

bool TKUBWaveParser::ReadStreamInfo(TStream* AStream, const TKUBWaveChunks& AChunks, TKUBStreamInfo& AInfo)
{
    TWaveChunkHeader fmt, data;
    if (!AChunks.Find("fmt ", fmt) || !AChunks.Find("data", data))
        return false;
    Byte format[16];
    AStream->SetPosition(fmt.ContentOffset());
    AStream->ReadBuffer(format, 16);
    const Word formatTag = static_cast<Word>(ReadLE16(format));
    const Cardinal bytesPerSecond = ReadLE32(format + 8);
    // A size of 0xFFFFFFFF counts as not filled in, and the data then runs to the end of the
    // stream.
    AInfo.Size = data.ContentSize == 0xFFFFFFFF ? AStream->Size() - data.ContentOffset() : data.ContentSize;
    AInfo.Channels = static_cast<TChannels>(ReadLE16(format + 2));
    AInfo.SampleRate = ReadLE32(format + 4);
    AInfo.BitDepth.Put(static_cast<Word>(ReadLE16(format + 14)), formatTag == 3);
    AInfo.Codec = UnicodeString(u"WAVE (") + FormatName(formatTag) + u")";
    if (bytesPerSecond > 0) {
        // Bytes times 1000 over bytes per second: 882,000 bytes at 176,400 a second last 5,000 ms.
        // With a rate of 0 this is skipped, and BitRate keeps the caller's value.
        AInfo.Duration = static_cast<Cardinal>(std::min<Int64>(AInfo.Size * 1000 / bytesPerSecond, 0xFFFFFFFFll));
        TKUBStreamInfoUtils::CalcBitrate(AInfo);
    }
    return AInfo.SampleRate != 0 && AInfo.Channels != 0 && AInfo.BitRate != 0;
}

const char16_t* TKUBWaveParser::FormatName(Word AFormatTag)
{
    return WaveFormatName(AFormatTag);
}
