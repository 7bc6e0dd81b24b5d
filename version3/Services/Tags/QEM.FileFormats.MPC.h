#pragma once
// Musepack files ("*.mpc;*.mp+;"): the stream version 7 header, or the
// packets of version 8 with their replay-gain packet, which a save rewrites.
#include "version3/Services/Tags/QEM.FileFormats.Common.h"

namespace v3 {

// The 16-bit values of a version 8 "RG" packet, big-endian: a gain and its
// peak.
class TMusePackReplayGainHelper {
public:
    TMusePackReplayGainHelper() = delete;
    // 0 reads as 0, not as the reference level.
    static void LoadGain(TStream* AStream, Single& AGain, Single& APeak);
    static void SaveGain(TStream* AStream, Single APeak, Single AGain);
};

class TQEMTagsContainerMusePack : public TQEMTagsContainerCommon {
    DECLARE_CLASS(TQEMTagsContainerMusePack, TQEMTagsContainerCommon)
public:
    static const TQEMTagsContainerClass ContainerClass;
    explicit TQEMTagsContainerMusePack(const TQEMTagsContainerClass* AClass) : TQEMTagsContainerCommon(AClass) {}

    // The tags, then in a version 8 stream the "RG" packet with the merged
    // gains and peaks.
    bool Save(TStream* AStream, TQEMFileEdits& AEdits) override;

protected:
    bool ReadStreamInfo(TStream* AStream) override;

private:
    bool ReadVersion7(TStream* AStream);
    bool ReadVersion8(TStream* AStream);

    Int64 FGainOffset = -1; // the RG packet's values, when there is one
};

extern const TUnit QEMFileFormatsMPCUnit;

} // namespace v3
