/*
 * Declares the tag, the track reader and the container for Opus files. The track records in three
 * TOpusSectionInfo where the head, comment and first data pages lie, and its tag is a TQEMTagOpus
 * filled from the collected comments. The container keeps a tag of its own between loading and
 * saving.
 */
#pragma once
// Ogg Opus files (RFC 7845): "OpusHead" with its output gain, the
// "OpusTags" comments, and both rewritten through the Ogg layer.
#include "Media/QEM.FileFormats.OggVorbis.h"

// Where a page lies in the stream; the other fields mean something just when Found is set.
struct TOpusSectionInfo {
    bool Found = false;
    Cardinal PageIndex = 0;
    Int64 PageOffset = 0;
    Int64 PageContentOffset = 0;
    // Length of the whole page, its header included.
    Cardinal PageSize = 0;

    void Assign(const TKUBOggPage& APage);
};

class TQEMTagOpus : public TQEMTagVorbisComments {
    DECLARE_CLASS(TQEMTagOpus, TQEMTagVorbisComments)
public:
    std::string DefaultVendor() const override { return "libopus 1.1"; }
    // Gains live in the header's output gain and R128_TRACK_GAIN, never
    // in replay-gain comments.
    void AdjustMap(TQEMTagMappedFiler* AFiler, bool AWriting) override;

protected:
    TKUBCustomFileInfo* CreateNew() const override { return new TQEMTagOpus(); }
};

class TQEMOpusTrack : public TKUBOggTrack {
    DECLARE_CLASS(TQEMOpusTrack, TKUBOggTrack)
public:
    using TKUBOggTrack::TKUBOggTrack;
    const TOpusSectionInfo& SectionHead() const { return FSectionHead; }
    const TOpusSectionInfo& SectionTags() const { return FSectionTags; }
    const TOpusSectionInfo& SectionData() const { return FSectionData; }
    SmallInt OutputGain() const { return FOutputGain; }

protected:
    bool HandlePage(TKUBOggStream& AStream) override;
    // Must stay a TQEMTagOpus, since FillStreamInfo casts FTag to it.
    TKUBFileInfo* CreateTag() override { return new TQEMTagOpus(); }
    Int64 AudioSize() override;
    bool ReadHeaders(TKUBOggStream& AStream) override;
    void FillStreamInfo() override;
    void Reset() override;

private:
    TOpusSectionInfo FSectionHead, FSectionTags, FSectionData;
    // As stored in the header, in 1/256 dB and without the 5 dB shift.
    SmallInt FOutputGain = 0;
    // The comment packet with its magic, gathered by HandlePage and emptied by FillStreamInfo.
    std::string FTagsPacket;
};

class TQEMTagsContainerOpus : public TQEMTagsContainer {
    DECLARE_CLASS(TQEMTagsContainerOpus, TQEMTagsContainer)
public:
    static const TQEMTagsContainerClass ContainerClass;
    TQEMTagOpus* Info() const { return FInfo; }

protected:
    explicit TQEMTagsContainerOpus(const TQEMTagsContainerClass* AClass);
    bool DoLoad(TStream* AStream) override;
    bool DoSave(TStream* AStream, TQEMFileEdits& AEdits) override;

private:
    TQEMTagOpus* FInfo;
};

extern const TUnit QEMFileFormatsOPUSUnit;
