#pragma once
// RIFF WAVE files: the chunk list (word-aligned chunks of a 4-character
// identifier and a 32-bit little-endian size) and the stream information
// from "fmt " and "data".
#include <cstring>
#include <vector>

#include "Media/KUB.AudioTypes.h"
#include "platform/classes/Stream.h"

struct TWaveChunkHeader {
    char ID[4] = {};
    Cardinal ContentSize = 0;
    Int64 Position = 0;

    static constexpr Integer SizeOf = 8;
    Int64 ContentOffset() const { return Position + SizeOf; }
    // With the pad byte that follows an odd content.
    Int64 SizeFull() const { return Int64(ContentSize) + SizeOf + (ContentSize & 1); }
    bool Is(const char* AID) const { return std::memcmp(ID, AID, 4) == 0; }
    // Blanks, digits and ASCII letters only.
    bool IsValid() const;
    bool Read(TStream* AStream);
    void Reset() { *this = TWaveChunkHeader(); }
};

class TKUBWaveChunks : public std::vector<TWaveChunkHeader> {
public:
    bool Find(const char* AID, TWaveChunkHeader& AHeader) const;
    bool Contains(const char* AID) const;
};

class TKUBWaveParser {
public:
    TKUBWaveParser() = delete;
    // "RIFF", a size and "WAVE", then the chunks.
    static bool ParseFile(TStream* AStream, TKUBWaveChunks& AChunks);
    static bool ParseContent(TStream* AStream, TKUBWaveChunks& AChunks);
    static bool ReadStreamInfo(TStream* AStream, const TKUBWaveChunks& AChunks, TKUBStreamInfo& AInfo);
    // The codec name of a "fmt " format tag; "Unknown" for others.
    static const char16_t* FormatName(Word AFormatTag);
};
