#pragma once
// MPEG audio files (MPEG-1, 2 and 2.5, Layers I to III): stream information
// from the frame headers and a Xing or VBRI header, with the ID3v1 and ID3v2
// tags.
#include "Media/QEM.Tags.ID3v1.h"
#include "Media/QEM.Tags.ID3v2.h"

enum TMP3ChannelMode { Stereo, JointStereo, DualChannel, Mono };
enum TMP3Layer { Layer1, Layer2, Layer3, LayerReserved };
enum TMP3Version { MPEG25, MPEGReserved, MPEG2, MPEG1 };

struct TMP3FrameHeader {
    Byte BitrateIndex = 0;
    TMP3ChannelMode ChannelMode = Stereo;
    bool CRC = false;
    TMP3Layer Layer = LayerReserved;
    bool LSF = false;
    Byte PaddingSize = 0;
    Int64 Position = 0;
    Byte SampleRateIndex = 0;
    TMP3Version Version = MPEGReserved;

    static constexpr Integer Size = 4;
    // From the four header bytes.
    static TMP3FrameHeader Decode(const Byte* AHeader, Int64 APosition);
    Cardinal Bitrate() const;
    Cardinal SampleRate() const;
    Integer Channels() const { return ChannelMode == Mono ? 1 : 2; }
    Cardinal Samples() const;
    Cardinal ContentSize() const;
    bool IsValid() const;
};

struct TMP3VBRInfo {
    Int64 NumBytes = 0;
    Cardinal NumFrames = 0;
};

class TMP3Parser {
public:
    TMP3Parser() = delete;
    static constexpr Integer MaxProbes = 262144;
    // In ABuffer from AOffset, at most AProbes positions (the count left is
    // passed back); AHeader.Position is the offset in the buffer plus ABase.
    static bool FindFrame(std::string_view ABuffer, size_t& AOffset, Int64 ABase, TMP3FrameHeader& AHeader,
                          Integer& AProbes);
    static bool FindFrame(TStream* AStream, TMP3FrameHeader& AHeader);
    static bool FindVBR(TStream* AStream, const TMP3FrameHeader& AHeader, TMP3VBRInfo& AInfo);
};

class TQEMTagsContainerMP3 : public TQEMTagsContainer {
    DECLARE_CLASS(TQEMTagsContainerMP3, TQEMTagsContainer)
public:
    static const TQEMTagsContainerClass ContainerClass;
    TQEMTagID3v1* ID3v1() const { return FID3v1; }
    TQEMTagID3v2* ID3v2() const { return FID3v2; }

protected:
    explicit TQEMTagsContainerMP3(const TQEMTagsContainerClass* AClass);
    bool DoLoad(TStream* AStream) override;
    bool DoSave(TStream* AStream, TQEMFileEdits& AEdits) override;

private:
    TQEMTagID3v1* FID3v1;
    TQEMTagID3v2* FID3v2;
};

extern const TUnit QEMFileFormatsMP3Unit;
