#pragma once
// The container of one Ogg codec's file: a track of the codec, made for each
// load and save, finds the pages; its tag is the container's only tag.
#include <type_traits>

#include "version3/Services/Tags/QEM.Core.h"

namespace v3 {

template <class TTrack>
class TQEMTagsContainerOggCodec : public TQEMTagsContainer {
public:
    using TTag = std::remove_pointer_t<decltype(std::declval<TTrack>().Tag())>;

    bool Load(TStream* AStream) override
    {
        TTrack track;
        if (!track.LoadFromStream(AStream, 0))
            return false;
        FInfo->Assign(track.Tag());
        StreamInfo = track.Tag()->StreamInfo;
        return true;
    }
    bool Save(TStream* AStream, TQEMFileEdits& AEdits) override
    {
        TTrack track;
        if (!track.LoadFromStream(AStream, 0))
            return false;
        track.SaveTags(AStream, FInfo, AEdits);
        return true;
    }
    TTag* Tag() const { return FInfo; }

protected:
    explicit TQEMTagsContainerOggCodec(const TQEMTagsContainerClass* AClass) : TQEMTagsContainer(AClass)
    {
        FInfo = AddTag<TTag>();
    }

private:
    TTag* FInfo;
};

} // namespace v3
