#include "version3/Services/Tags/KUB.FileFormats.WAV.h"

#include <algorithm>
#include <limits>

#include "Common/Common.Bytes.h"
#include "Common/Common.WaveFormats.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringUtils.h"
#include "version3/NUX/NUX.StreamUtils.h"
#include "version3/Services/Tags/QEM.Core.h"

namespace v3 {

namespace {

constexpr Integer ResyncLimit = 4096;
constexpr Cardinal SizeUnknown = 0xFFFFFFFF;

// Four characters out of blank, digits and letters.
bool IsChunkID(std::string_view AID)
{
    return AID.size() == 4 && std::all_of(AID.begin(), AID.end(), [](char c) {
               return c == ' ' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
           });
}

bool ValidHeaderAt(TStream* AStream, Int64 AAt, AnsiString& AHeader)
{
    AHeader = ReadStreamBytes(AStream, AAt, 8);
    if (AHeader.size() < 8 || !IsChunkID(std::string_view(AHeader).substr(0, 4)))
        return false;
    AStream->SetPosition(AAt + 8);
    return true;
}

// The header after a chunk: after its pad byte (APadded), or right at the
// end of its data when a writer left the pad byte out, else where a known
// ID follows within 4096 bytes. The search starts behind the chunk's data,
// so no ID is taken from inside it.
bool ReadChunkHeader(TStream* AStream, Int64 AUnpadded, Int64 APadded, AnsiString& AHeader)
{
    // A pad byte is zero; a first letter of an ID there means it is missing.
    const bool unpaddedFirst = APadded != AUnpadded && ReadStreamBytes(AStream, AUnpadded, 1) != AnsiString(1, '\0');
    const Int64 first = unpaddedFirst ? AUnpadded : APadded, second = unpaddedFirst ? APadded : AUnpadded;
    if (ValidHeaderAt(AStream, first, AHeader) || (first != second && ValidHeaderAt(AStream, second, AHeader)))
        return true;
    static const std::vector<AnsiString> known = {"RIFF", "fmt ", "INFO", "LIST", "data",
                                                  "IPRD", "IART", "IGNR", "INAM", "ITRK"};
    AStream->SetPosition(AUnpadded);
    Integer pattern = -1;
    const Int64 found = StreamSearch(AStream, known, pattern, ResyncLimit);
    return found >= 0 && ValidHeaderAt(AStream, found, AHeader);
}

// The field of an "INFO" text; -1 for other chunks.
Integer InfoField(std::string_view AID)
{
    static constexpr std::pair<std::string_view, TKUBFileInfoField> fields[] = {
        {"IART", fiArtist}, {"IGNR", fiGenre}, {"INAM", fiTitle}, {"IPRD", fiAlbum}, {"ITRK", fiTrack}};
    for (const auto& [id, field] : fields)
        if (AID == id)
            return field;
    return -1;
}

} // namespace

bool TKUBWaveParser::ParseFile(TStream* AStream, TKUBStreamInfo& AStreamInfo, TKUBFileInfo* AFileInfo)
{
    const AnsiString header = ReadStreamBytes(AStream, 0, 12);
    if (header.size() < 12 || !header.starts_with("RIFF") || header.compare(8, 4, "WAVE") != 0)
        return false;
    AStream->SetPosition(12);
    return ParseContent(AStream, AStreamInfo, AFileInfo);
}

bool TKUBWaveParser::ParseContent(TStream* AStream, TKUBStreamInfo& AStreamInfo, TKUBFileInfo* AFileInfo)
{
    TKUBWaveFormat format;
    AnsiString header;
    Int64 unpadded = AStream->Position(), padded = unpadded;
    while (ReadChunkHeader(AStream, unpadded, padded, header)) {
        const std::string_view id = std::string_view(header).substr(0, 4);
        const Cardinal size = ReadLE32(header.data() + 4);
        const Int64 data = AStream->Position();
        unpadded = data + size;
        padded = unpadded + (size & 1);
        if (id == "data") {
            ReadStreamInfo(AStream, format, size, AStreamInfo);
            break;
        }
        // A chunk in front of the audio that runs past the file is damage:
        // the audio it would hide is nowhere.
        if (size > AStream->Size() - data)
            throw EInvalidOperation(u"The WAVE chunk \"" + AnsiToWideString(id) + u"\" states more bytes than the file has");
        if (id == "fmt ") {
            const AnsiString bytes = ReadStreamBytes(AStream, data, 16);
            if (bytes.size() < 16)
                break;
            format = {Word(ReadLE16(bytes.data())), Word(ReadLE16(bytes.data() + 2)), ReadLE32(bytes.data() + 4),
                      ReadLE32(bytes.data() + 8), Word(ReadLE16(bytes.data() + 12)), Word(ReadLE16(bytes.data() + 14))};
        } else if (id == "LIST") {
            // The sub-chunks of "INFO" are read as the next chunks.
            if (ReadStreamBytes(AStream, data, 4) == "INFO")
                unpadded = padded = data + 4;
        } else if (const Integer field = InfoField(id); AFileInfo && field >= 0) {
            AFileInfo->SetFieldText(field, Trim(AnsiToWideString(ReadStreamBytes(AStream, data, size))));
        }
    }
    return AStreamInfo.SampleRate > 0 && AStreamInfo.Channels > 0 && AStreamInfo.BitRate > 0;
}

void TKUBWaveParser::ReadStreamInfo(TStream* AStream, const TKUBWaveFormat& AFormat, Cardinal ASize,
                                    TKUBStreamInfo& AStreamInfo)
{
    AStreamInfo.Size = ASize == SizeUnknown ? std::max<Int64>(AStream->Size() - AStream->Position(), 0) : ASize;
    AStreamInfo.Channels = AFormat.Channels;
    AStreamInfo.SampleRate = AFormat.SampleRate;
    AStreamInfo.SetBitDepth(AFormat.BitsPerSample, AFormat.FormatTag == 3);
    AStreamInfo.Codec = u"WAVE (" + FormatName(AFormat.FormatTag) + u")";
    if (AFormat.BytesPerSecond > 0) {
        // A rate far below the data's size would give more milliseconds than
        // the duration holds.
        const double milliseconds = double(AStreamInfo.Size) / AFormat.BytesPerSecond * 1000;
        AStreamInfo.Duration = Cardinal(std::min(milliseconds, double(std::numeric_limits<Cardinal>::max())));
        TKUBStreamInfoUtils::CalcBitrate(AStreamInfo);
    }
}

UnicodeString TKUBWaveParser::FormatName(Word AFormatTag)
{
    return WaveFormatName(AFormatTag);
}

} // namespace v3
