#pragma once
// TAK files ("*.tak;"): the "tBaK" metadata blocks with their stream
// information, and an APEv2 tag at the end.
#include "version3/Services/Tags/QEM.Tags.APEv2.h"

namespace v3 {

class TQEMTagsContainerTAK : public TQEMTagsContainer {
    DECLARE_CLASS(TQEMTagsContainerTAK, TQEMTagsContainer)
public:
    static const TQEMTagsContainerClass ContainerClass;
    explicit TQEMTagsContainerTAK(const TQEMTagsContainerClass* AClass);

    bool Load(TStream* AStream) override;
    // False for a stream that is not TAK.
    bool Save(TStream* AStream, TQEMFileEdits& AEdits) override;

    TQEMTagAPEv2* APE() const { return FAPE; }

private:
    TQEMTagAPEv2* FAPE;
};

extern const TUnit QEMFileFormatsTAKUnit;

} // namespace v3
