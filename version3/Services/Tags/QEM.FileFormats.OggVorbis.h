#pragma once
// Ogg Vorbis files ("*.ogg;*.oga;"): the identification (01 "vorbis"),
// comment (03) and setup (05) header packets; the comment packet is
// rewritten over the Ogg page layer.
#include "version3/Services/Tags/KUB.FileFormats.OGG.h"
#include "version3/Services/Tags/QEM.FileFormats.OggCodec.h"
#include "version3/Services/Tags/QEM.Tags.VorbisComments.h"

namespace v3 {

// Where a header packet starts.
struct TOggVorbisTrackSectionInfo {
    Cardinal PageIndex = 0; // the page's sequence number
    Int64 PageOffset = -1;
    Int64 PageContentOffset = 0;
    Cardinal PageSize = 0;
    Int64 SectionOffset = 0; // the packet's first byte

    bool Known() const { return PageOffset >= 0; }
};

class TQEMOggVorbisTrack : public TKUBOggTrack {
    DECLARE_CLASS(TQEMOggVorbisTrack, TKUBOggTrack)
public:
    TQEMTagVorbisComments* Tag() const { return static_cast<TQEMTagVorbisComments*>(FileInfo()); }
    // Adds the edits that put ATag's comment packet in place of the old one;
    // a setup header that shared the old packet's last page starts a page of
    // its own. The track must have been loaded from AStream.
    void SaveTags(TStream* AStream, const TQEMTagVorbisComments* ATag, TQEMFileEdits& AEdits) const;

protected:
    bool ProcessPage(TKUBOggStream& AOggStream) override;
    TKUBFileInfo* CreateFileInfo() const override { return new TQEMTagVorbisComments(); }
    Int64 GetAudioSize() const override;
    bool ReadHeaders(TKUBOggStream& AOggStream) override;
    void UpdateStreamInfo(TStream* AStream) override;
    void Reset() override;

private:
    TOggVorbisTrackSectionInfo FVorbis1, FVorbis3, FVorbis5;
};

class TQEMTagsContainerOggVorbis : public TQEMTagsContainerOggCodec<TQEMOggVorbisTrack> {
    DECLARE_CLASS(TQEMTagsContainerOggVorbis, TQEMTagsContainerOggCodec<TQEMOggVorbisTrack>)
public:
    static const TQEMTagsContainerClass ContainerClass;
    explicit TQEMTagsContainerOggVorbis(const TQEMTagsContainerClass* AClass) : TQEMTagsContainerOggCodec(AClass) {}
};

extern const TUnit QEMFileFormatsOggVorbisUnit;

} // namespace v3
