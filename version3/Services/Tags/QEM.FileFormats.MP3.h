#pragma once
// MPEG audio files: their ID3v1 and ID3v2 tags, and the stream parameters
// from the first pair of frame headers, a Xing or VBRI header, or a few
// probes through the stream.
#include "version3/Services/Tags/QEM.Tags.ID3v1.h"
#include "version3/Services/Tags/QEM.Tags.ID3v2.h"

namespace v3 {

struct TMPEGFrameHeader {
    Byte Version = 0; // 0 MPEG 2.5, 2 MPEG 2, 3 MPEG 1
    Byte Layer = 0;   // 1 Layer III, 2 Layer II, 3 Layer I
    bool Protection = false;
    Byte BitRateIndex = 0;
    Byte SampleRateIndex = 0;
    bool Padding = false;
    bool Private = false;
    Byte ChannelMode = 0; // 3 mono
    Byte ModeExtension = 0;
    bool Copyright = false;
    bool Original = false;
    Byte Emphasis = 0;

    Int64 Position = 0; // in the scanned block; in the stream after FindFirstFrame
    bool Found = false;
    bool VBRFound = false;
    Cardinal VBRFrames = 0;

    Cardinal BitRate() const;    // kbit/s
    Cardinal SampleRate() const; // Hz
    Cardinal SamplesPerFrame() const;
};

class TMPEGFrames {
public:
    TMPEGFrames() = delete;
    static constexpr Integer BlockSize = 3458;
    static constexpr Integer SearchBudget = 262144;

    static bool IsFrameHeader(const Byte* ABytes);
    static TMPEGFrameHeader DecodeHeader(const Byte* ABytes);
    static Integer FrameLength(const TMPEGFrameHeader& AHeader);
    // The first position of the block whose header and the one a frame
    // further on are both valid.
    static TMPEGFrameHeader FindFrame(std::string_view ABlock);
    // From the stream's position: ID3v2 tags skipped, "OggS" refused.
    static TMPEGFrameHeader FindFirstFrame(TStream* AStream);
};

class TQEMTagsContainerMP3 : public TQEMTagsContainer {
    DECLARE_CLASS(TQEMTagsContainerMP3, TQEMTagsContainer)
public:
    explicit TQEMTagsContainerMP3(const TQEMTagsContainerClass* AClass);
    bool Load(TStream* AStream) override;
    bool Save(TStream* AStream, TQEMFileEdits& AEdits) override;

    TQEMTagID3v1* ID3v1() const { return FID3v1; }
    TQEMTagID3v2* ID3v2() const { return FID3v2; }

    static const TQEMTagsContainerClass ClassInfo;

private:
    TQEMTagID3v1* FID3v1;
    TQEMTagID3v2* FID3v2;
};

extern const TUnit QEMFileFormatsMP3Unit;

} // namespace v3
