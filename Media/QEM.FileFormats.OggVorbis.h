#pragma once
// Ogg Vorbis files: the identification, comment and setup header packets of
// Vorbis I, and the comment packet rewritten through the Ogg layer.
#include "Media/KUB.FileFormats.OGG.h"
#include "Media/QEM.Tags.VorbisComments.h"

// Where a header packet lies.
struct TOggVorbisTrackSectionInfo {
    bool Found = false;
    Cardinal PageIndex = 0;
    Int64 PageOffset = 0;
    Int64 PageContentOffset = 0;
    Cardinal PageSize = 0;
    Int64 SectionOffset = 0;

    void Assign(const TKUBOggPage& APage, Cardinal AOffsetInPage);
};

struct TOggVorbisTrackLocationsInfo {
    TOggVorbisTrackSectionInfo Vorbis1, Vorbis3, Vorbis5;
};

class TQEMOggVorbisTrack : public TKUBOggTrack {
    DECLARE_CLASS(TQEMOggVorbisTrack, TKUBOggTrack)
public:
    using TKUBOggTrack::TKUBOggTrack;
    const TOggVorbisTrackLocationsInfo& LocationInfo() const { return FLocationInfo; }

protected:
    bool HandlePage(TKUBOggStream& AStream) override;
    TKUBFileInfo* CreateTag() override { return new TQEMTagVorbisComments(); }
    Int64 AudioSize() override;
    bool ReadHeaders(TKUBOggStream& AStream) override;
    void FillStreamInfo() override;
    void Reset() override;

private:
    TOggVorbisTrackLocationsInfo FLocationInfo;
    std::string FCommentPacket;
};

class TQEMTagsContainerOggVorbis : public TQEMTagsContainer {
    DECLARE_CLASS(TQEMTagsContainerOggVorbis, TQEMTagsContainer)
public:
    static const TQEMTagsContainerClass ContainerClass;
    TQEMTagVorbisComments* Info() const { return FInfo; }

protected:
    explicit TQEMTagsContainerOggVorbis(const TQEMTagsContainerClass* AClass);
    bool DoLoad(TStream* AStream) override;
    bool DoSave(TStream* AStream, TQEMFileEdits& AEdits) override;

private:
    TQEMTagVorbisComments* FInfo;
};

// Packets of a header collected across pages, never beyond this size.
inline constexpr size_t OggMaxHeaderPacket = 64u << 20;

template <class T>
using TOggTrackPtr = std::unique_ptr<T, void (*)(TKUBOggTrack*)>;
template <class T>
TOggTrackPtr<T> NewOggTrack()
{
    return TOggTrackPtr<T>(New<T>(nullptr), [](TKUBOggTrack* t) { Free(t); });
}

extern const TUnit QEMFileFormatsOggVorbisUnit;
