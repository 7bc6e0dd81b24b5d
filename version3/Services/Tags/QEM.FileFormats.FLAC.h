#pragma once
// FLAC files ("*.flac;*.fla;"): "fLaC", the STREAMINFO block and the other
// metadata blocks (4-byte header: last flag, type, 24-bit big-endian size)
// in front of the audio, behind an optional ID3v2 tag.
#include <string>
#include <vector>

#include "version3/Services/Tags/QEM.Tags.VorbisComments.h"

namespace v3 {

class TQEMTagsContainerFLAC : public TQEMTagsContainer {
    DECLARE_CLASS(TQEMTagsContainerFLAC, TQEMTagsContainer)
public:
    static const TQEMTagsContainerClass ContainerClass;
    explicit TQEMTagsContainerFLAC(const TQEMTagsContainerClass* AClass);

    // False without "fLaC" or with a block that runs past the stream.
    bool Load(TStream* AStream) override;
    // The whole metadata is written anew: the kept blocks, the album art's
    // picture, the comments and 4096 bytes of padding.
    bool Save(TStream* AStream, TQEMFileEdits& AEdits) override;
    TQEMTagFLAC* Tag() const { return FInfo; }

private:
    struct TBlock {
        Byte Type;
        std::string Data;
    };
    // The picture that became the album art, when it is still the same image.
    bool AlbumArtUnchanged() const;

    TQEMTagFLAC* FInfo;
    std::string FHeader;          // "fLaC", the STREAMINFO header and its 34 bytes
    std::vector<TBlock> FBlocks;  // kept in file order: every block but padding and comments
    Integer FAlbumArtBlock = -1;  // the picture in FBlocks that the album art came from
};

extern const TUnit QEMFileFormatsFLACUnit;

} // namespace v3
