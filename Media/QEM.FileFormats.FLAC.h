#pragma once
// Native FLAC files: "fLaC", STREAMINFO and the metadata blocks (a last
// flag, a 7-bit type, a 24-bit big-endian length), with the comments and
// album art rewritten in front of the unchanged audio frames.
#include "Media/QEM.Tags.VorbisComments.h"

class TQEMTagFLAC : public TQEMTagVorbisComments {
    DECLARE_CLASS(TQEMTagFLAC, TQEMTagVorbisComments)
public:
    std::string DefaultVendor() const override { return "reference libFLAC 1.1.0 20030126"; }
    void AdjustMap(TQEMTagMappedFiler* AFiler, bool AWriting) override;

protected:
    TKUBCustomFileInfo* CreateNew() const override { return new TQEMTagFLAC(); }
};

enum TFlacBlockType : Byte { fbtStreamInfo, fbtPadding, fbtApplication, fbtSeekTable, fbtVorbisComment, fbtCueSheet,
                             fbtPicture };

struct TFlacMetaBlock {
    Byte Type = 0;
    std::string Body;
};

// The metadata of a file as it stands: what follows any ID3v2 tag up to the
// first audio frame.
struct TFlacLayout {
    Int64 Start = 0;          // where "fLaC" stands
    std::string Header;       // "fLaC", the STREAMINFO header and body
    std::vector<TFlacMetaBlock> Blocks; // the blocks after STREAMINFO in file order
    Int64 AudioOffset = 0;
    Integer AlbumArtBlock = -1; // the PICTURE block that is the album art

    // False without "fLaC"; a block reaching past the stream raises.
    bool Read(TStream* AStream);
};

class TQEMTagsContainerFLAC : public TQEMTagsContainer {
    DECLARE_CLASS(TQEMTagsContainerFLAC, TQEMTagsContainer)
public:
    static const TQEMTagsContainerClass ContainerClass;
    TQEMTagFLAC* Tag() const { return FTag; }

protected:
    explicit TQEMTagsContainerFLAC(const TQEMTagsContainerClass* AClass);
    bool DoLoad(TStream* AStream) override;
    bool DoSave(TStream* AStream, TQEMFileEdits& AEdits) override;

private:
    TQEMTagFLAC* FTag;
    // The album art as loaded: while the record holds it, its block is kept.
    TComPtr<IKUBImageContainer> FLoadedAlbumArt;
};

extern const TUnit QEMFileFormatsFLACUnit;
