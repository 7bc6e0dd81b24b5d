#pragma once
// WavPack files ("*.wv;"): the "wvpk" block header of version 4 streams, and
// for older streams without one the RIFF WAVE header they start with.
#include "version3/Services/Tags/QEM.FileFormats.Common.h"

namespace v3 {

// The header's reading is Common.WavPack; the classes derive from each generation's own container.
class TQEMTagsContainerWavePack4 : public TQEMTagsContainerCommon {
    DECLARE_CLASS(TQEMTagsContainerWavePack4, TQEMTagsContainerCommon)
public:
    static const TQEMTagsContainerClass ContainerClass;
    explicit TQEMTagsContainerWavePack4(const TQEMTagsContainerClass* AClass) : TQEMTagsContainerCommon(AClass) {}

protected:
    bool ReadStreamInfo(TStream* AStream) override;
};

// Tried by extension only: any RIFF WAVE stream would pass.
class TQEMTagsContainerWavePack : public TQEMTagsContainerWavePack4 {
    DECLARE_CLASS(TQEMTagsContainerWavePack, TQEMTagsContainerWavePack4)
public:
    static const TQEMTagsContainerClass ContainerClass;
    explicit TQEMTagsContainerWavePack(const TQEMTagsContainerClass* AClass) : TQEMTagsContainerWavePack4(AClass) {}

protected:
    bool ReadStreamInfo(TStream* AStream) override;
};

// Registers TQEMTagsContainerWavePack, then TQEMTagsContainerWavePack4.
extern const TUnit QEMFileFormatsWVUnit;

} // namespace v3
