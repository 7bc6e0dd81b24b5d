#pragma once
// MusePack files, stream versions 7 ("MP+") and 8 ("MPCK" packets), with
// an APEv2 tag and the replay gain of the stream header.
#include "Media/QEM.Tags.APEv2.h"

class TQEMTagsContainerMusePack : public TQEMTagsContainer {
    DECLARE_CLASS(TQEMTagsContainerMusePack, TQEMTagsContainer)
public:
    static const TQEMTagsContainerClass ContainerClass;
    explicit TQEMTagsContainerMusePack(const TQEMTagsContainerClass* AClass);
    TQEMTagAPEv2* APE() const { return FAPE; }

protected:
    bool DoLoad(TStream* AStream) override;
    bool DoSave(TStream* AStream, TQEMFileEdits& AEdits) override;

private:
    TQEMTagAPEv2* FAPE;
};

// A variable-length number of SV8: 7 bits a byte, most significant first,
// at most 10 bytes; False when it does not end within them.
bool MusePackReadNumber(TStream* AStream, UInt64& AValue);

extern const TUnit QEMFileFormatsMusePackUnit;
