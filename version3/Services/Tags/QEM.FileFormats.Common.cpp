/*
 * Loads and saves the three tags and leaves the stream header to the derived format.
 */
#include "version3/Services/Tags/QEM.FileFormats.Common.h"

#include <algorithm>

namespace v3 {

IMPLEMENT_CLASS(TQEMTagsContainerCommon)

TQEMTagsContainerCommon::TQEMTagsContainerCommon(const TQEMTagsContainerClass* AClass) : TQEMTagsContainer(AClass)
{
    FID3v1 = AddTag<TQEMTagID3v1>();
    FID3v2 = AddTag<TQEMTagID3v2>();
    FAPE = AddTag<TQEMTagAPEv2>();
}

bool TQEMTagsContainerCommon::Load(TStream* AStream)
{
    FAPE->Read(AStream);
    FID3v1->Read(AStream);
    FID3v2->Read(AStream, 0);
    // The ID3v2 tag must be read before this, as its TagSize is the offset where ReadStreamInfo
    // starts; 0 means the stream's start.
    AStream->SetPosition(FID3v2->TagSize);
    return ReadStreamInfo(AStream);
}

bool TQEMTagsContainerCommon::Save(TStream* AStream, TQEMFileEdits& AEdits)
{
    FID3v2->Write(AStream, AEdits);
    FAPE->Write(AStream, AEdits);
    FID3v1->Write(AStream, AEdits);
    return true;
}

} // namespace v3
