#pragma once
// The container of the formats that carry ID3v1, ID3v2 and APEv2 tags around
// a stream header of their own (Monkey's Audio, Musepack, WavPack): it reads
// and writes the three tags, each format its header.
#include "version3/Services/Tags/QEM.Tags.APEv2.h"
#include "version3/Services/Tags/QEM.Tags.ID3v1.h"
#include "version3/Services/Tags/QEM.Tags.ID3v2.h"

namespace v3 {

class TQEMTagsContainerCommon : public TQEMTagsContainer {
    DECLARE_CLASS(TQEMTagsContainerCommon, TQEMTagsContainer)
public:
    bool Load(TStream* AStream) override;
    // All three tags are written; a Deleted one is removed.
    bool Save(TStream* AStream, TQEMFileEdits& AEdits) override;

    TQEMTagID3v1* ID3v1() const { return FID3v1; }
    TQEMTagID3v2* ID3v2() const { return FID3v2; }
    TQEMTagAPEv2* APE() const { return FAPE; }

protected:
    // The tags in merge order: APEv2 first, then ID3v2, then ID3v1.
    explicit TQEMTagsContainerCommon(const TQEMTagsContainerClass* AClass);
    // From just after any ID3v2 tag; whether the stream is of the format.
    virtual bool ReadStreamInfo(TStream* AStream) = 0;
    // The stream's bytes that no tag takes.
    Int64 AudioSize(TStream* AStream) const { return AStream->Size() - GetTagsSize(); }

private:
    TQEMTagID3v1* FID3v1;
    TQEMTagID3v2* FID3v2;
    TQEMTagAPEv2* FAPE;
};

} // namespace v3
