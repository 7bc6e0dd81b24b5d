#pragma once
// The RIFF WAVE reader: the format of "fmt ", the size of "data" and the
// texts of a "LIST" of type "INFO".
#include "version3/Services/Files/KUB.FileInfo.h"

namespace v3 {

struct TKUBWaveFormat {
    Word FormatTag = 0;
    Word Channels = 0;
    Cardinal SampleRate = 0;
    Cardinal BytesPerSecond = 0;
    Word BlockAlign = 0;
    Word BitsPerSample = 0;
};

class TKUBWaveParser {
public:
    TKUBWaveParser() = delete;
    // "RIFF", a size and "WAVE", then the chunks. AFileInfo may be nil.
    static bool ParseFile(TStream* AStream, TKUBStreamInfo& AStreamInfo, TKUBFileInfo* AFileInfo);
    // The chunks from the stream's position; True when the sample rate, the
    // channels and the bitrate are known.
    static bool ParseContent(TStream* AStream, TKUBStreamInfo& AStreamInfo, TKUBFileInfo* AFileInfo);
    // The stream of a "data" chunk of ASize bytes (all ones: the rest of the
    // stream from its position).
    static void ReadStreamInfo(TStream* AStream, const TKUBWaveFormat& AFormat, Cardinal ASize,
                               TKUBStreamInfo& AStreamInfo);
    // "Unknown" for a tag without a name.
    static UnicodeString FormatName(Word AFormatTag);
};

} // namespace v3
