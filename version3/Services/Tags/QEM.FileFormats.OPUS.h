#pragma once
// Ogg Opus files ("*.opus;"): the "OpusHead" page with the output gain, the
// "OpusTags" comment packet, rewritten over the Ogg page layer.
#include "version3/Services/Tags/KUB.FileFormats.OGG.h"
#include "version3/Services/Tags/QEM.FileFormats.OggCodec.h"
#include "version3/Services/Tags/QEM.Tags.VorbisComments.h"

namespace v3 {

// Where one of the stream's pages stands.
struct TOpusSectionInfo {
    Cardinal PageIndex = 0; // its sequence number
    Int64 PageOffset = -1;
    Int64 PageContentOffset = 0;
    Cardinal PageSize = 0;

    void Assign(const TKUBOggPage& APage);
    bool Known() const { return PageOffset >= 0; }
};

class TQEMOpusTrack : public TKUBOggTrack {
    DECLARE_CLASS(TQEMOpusTrack, TKUBOggTrack)
public:
    TQEMTagOpus* Tag() const { return static_cast<TQEMTagOpus*>(FileInfo()); }
    // Adds the edits that write ATag: the output gain into the head page
    // (in place, its size kept) and the comment packet in place of the old
    // one. The track must have been loaded from AStream.
    void SaveTags(TStream* AStream, const TQEMTagOpus* ATag, TQEMFileEdits& AEdits) const;

    SmallInt OutputGain = 0; // 1/256 dB

protected:
    bool ProcessPage(TKUBOggStream& AOggStream) override;
    TKUBFileInfo* CreateFileInfo() const override { return new TQEMTagOpus(); }
    Int64 GetAudioSize() const override;
    bool ReadHeaders(TKUBOggStream& AOggStream) override;
    void UpdateStreamInfo(TStream* AStream) override;
    void Reset() override;

private:
    TOpusSectionInfo FSectionHead, FSectionTags, FSectionData;
};

class TQEMTagsContainerOpus : public TQEMTagsContainerOggCodec<TQEMOpusTrack> {
    DECLARE_CLASS(TQEMTagsContainerOpus, TQEMTagsContainerOggCodec<TQEMOpusTrack>)
public:
    static const TQEMTagsContainerClass ContainerClass;
    explicit TQEMTagsContainerOpus(const TQEMTagsContainerClass* AClass) : TQEMTagsContainerOggCodec(AClass) {}
};

extern const TUnit QEMFileFormatsOPUSUnit;

} // namespace v3
