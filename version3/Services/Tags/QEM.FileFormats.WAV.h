#pragma once
// RIFF WAVE files, read only: the stream parameters and the "INFO" texts.
#include "version3/Services/Tags/QEM.Core.h"

namespace v3 {

class TQEMTagsContainerWave : public TQEMTagsContainer {
    DECLARE_CLASS(TQEMTagsContainerWave, TQEMTagsContainer)
public:
    explicit TQEMTagsContainerWave(const TQEMTagsContainerClass* AClass);
    bool Load(TStream* AStream) override;

    static const TQEMTagsContainerClass ClassInfo;

private:
    TQEMTag* FInfo;
};

extern const TUnit QEMFileFormatsWAVUnit;

} // namespace v3
