#pragma once
// The Vorbis comment block that FLAC, Ogg Vorbis and Opus files carry: a
// vendor text and "NAME=value" comments, every length 32-bit little-endian;
// and the FLAC picture structure its album art is stored in.
#include <string>
#include <string_view>

#include "version3/Services/Tags/QEM.Core.h"

namespace v3 {

class TQEMTagVorbisComments : public TQEMTag {
    DECLARE_CLASS(TQEMTagVorbisComments, TQEMTag)
public:
    TQEMTagVorbisComments();

    // The block's body; a later comment overwrites an earlier one of the
    // same field. Every count and length is bounded by the bytes: reading
    // ends at the first one that does not fit, keeping what came before.
    void Read(std::string_view ABlock);
    // The block's body (no framing bit); without the album art when
    // AWithAlbumArt is unset.
    std::string Write(bool AWithAlbumArt = true) const;

    // The picture structure's image; nil when the structure is damaged.
    static TComPtr<IKUBImageContainer> DecodePictureBlock(std::string_view ABlock);
    // Picture type 3 with the image's MIME type; empty for an empty image.
    static std::string EncodePictureBlock(IKUBImageContainer* AImage);

    AnsiString Vendor;

protected:
    TKUBCustomFileInfo* CreateNew() const override { return new TQEMTagVorbisComments(); }
    void DoAssign(const TKUBCustomFileInfo* ASource) override;

    virtual AnsiString GetDefaultVendor() const { return {}; }
    // The field a comment's name stands for, ignoring case; else a custom field.
    virtual void SetFieldValue(std::string_view AName, std::string_view AValue);
    // "NAME=value" when the value is not empty.
    virtual void WriteField(std::string& ABlock, std::string_view AName, Cardinal& ACount,
                            std::string_view AValue) const;
    virtual void WriteReplayGain(std::string& ABlock, Cardinal& ACount) const;
    // The written names of AlbumArtist, DiskTotal and TrackTotal.
    virtual const char* AlbumArtistName() const { return "ALBUM ARTIST"; }
    virtual const char* DiskTotalName() const { return "TOTALDISCS"; }
    virtual const char* TrackTotalName() const { return "TOTALTRACKS"; }
};

// Reads AlbumArtist, DiscTotal and TrackTotal as second names and writes them.
class TQEMTagFLAC : public TQEMTagVorbisComments {
    DECLARE_CLASS(TQEMTagFLAC, TQEMTagVorbisComments)
protected:
    TKUBCustomFileInfo* CreateNew() const override { return new TQEMTagFLAC(); }
    AnsiString GetDefaultVendor() const override { return "reference libFLAC 1.1.0 20030126"; }
    void SetFieldValue(std::string_view AName, std::string_view AValue) override;
    const char* AlbumArtistName() const override { return "ALBUMARTIST"; }
    const char* DiskTotalName() const override { return "DISCTOTAL"; }
    const char* TrackTotalName() const override { return "TRACKTOTAL"; }
};

// Its gains live in the stream's header and R128_TRACK_GAIN, so no
// replay-gain comment is written.
class TQEMTagOpus : public TQEMTagVorbisComments {
    DECLARE_CLASS(TQEMTagOpus, TQEMTagVorbisComments)
protected:
    TKUBCustomFileInfo* CreateNew() const override { return new TQEMTagOpus(); }
    AnsiString GetDefaultVendor() const override { return "libopus 1.1"; }
    void WriteReplayGain(std::string&, Cardinal&) const override {}
};

// Registers the tag name "Vorbis".
extern const TUnit QEMTagsVorbisCommentsUnit;

} // namespace v3
