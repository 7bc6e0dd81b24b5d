#pragma once
// TAK files: "tBaK", metadata blocks with the stream information, and an
// APEv2 tag.
#include "Media/QEM.Tags.APEv2.h"

class TQEMTagsContainerTAK : public TQEMTagsContainer {
    DECLARE_CLASS(TQEMTagsContainerTAK, TQEMTagsContainer)
public:
    static const TQEMTagsContainerClass ContainerClass;
    explicit TQEMTagsContainerTAK(const TQEMTagsContainerClass* AClass);
    TQEMTagAPEv2* APE() const { return FAPE; }

protected:
    bool DoLoad(TStream* AStream) override;
    bool DoSave(TStream* AStream, TQEMFileEdits& AEdits) override;

private:
    TQEMTagAPEv2* FAPE;
};

extern const TUnit QEMFileFormatsTAKUnit;
