#pragma once
// WavPack 4 files: the first "wvpk" block header and its metadata
// sub-blocks; the older container reads RIFF WAVE files as well.
#include "Media/QEM.FileFormats.Common.h"

// The header's reading is Common.WavPack; the classes derive from each generation's own container.
class TQEMTagsContainerWavePack4 : public TQEMTagsContainerCommon {
    DECLARE_CLASS(TQEMTagsContainerWavePack4, TQEMTagsContainerCommon)
public:
    static const TQEMTagsContainerClass ContainerClass;
    explicit TQEMTagsContainerWavePack4(const TQEMTagsContainerClass* AClass) : TQEMTagsContainerCommon(AClass) {}

protected:
    bool ReadStreamInfo(TStream* AStream) override;
};

class TQEMTagsContainerWavePack : public TQEMTagsContainerWavePack4 {
    DECLARE_CLASS(TQEMTagsContainerWavePack, TQEMTagsContainerWavePack4)
public:
    static const TQEMTagsContainerClass ContainerClass;
    using TQEMTagsContainerWavePack4::TQEMTagsContainerWavePack4;

protected:
    bool ReadStreamInfo(TStream* AStream) override;
};

extern const TUnit QEMFileFormatsWavPackUnit;
