#pragma once
// Monkey's Audio files ("*.ape;*.mac;"): the "MAC " header of the old layout
// (below version 3980) or the descriptor and header of the newer one.
#include "version3/Services/Tags/QEM.FileFormats.Common.h"

namespace v3 {

class TQEMTagsContainerAPE : public TQEMTagsContainerCommon {
    DECLARE_CLASS(TQEMTagsContainerAPE, TQEMTagsContainerCommon)
public:
    static const TQEMTagsContainerClass ContainerClass;
    explicit TQEMTagsContainerAPE(const TQEMTagsContainerClass* AClass) : TQEMTagsContainerCommon(AClass) {}

protected:
    bool ReadStreamInfo(TStream* AStream) override;
};

extern const TUnit QEMFileFormatsAPEUnit;

} // namespace v3
