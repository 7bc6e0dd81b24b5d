#pragma once
// The Vorbis comment block (vendor, count, NAME=value comments, lengths
// 32-bit little-endian) and the picture structure of album art, stored as a
// FLAC PICTURE block or as a Base64 comment.
#include "Media/QEM.Tags.h"

class TQEMTagVorbisComments : public TQEMTag {
    DECLARE_CLASS(TQEMTagVorbisComments, TQEMTag)
public:
    TQEMTagVorbisComments();
    static std::unique_ptr<TQEMTagVorbisComments> CreateFromStream(TStream* AStream);
    virtual std::string DefaultVendor() const { return {}; }
    // The block body from the stream's position to its end.
    void Read(TStream* AStream);
    void ReadBlock(std::string_view ABlock);
    // The block body at the stream's position.
    void Write(TStream* AStream);
    std::string BlockBytes();
    const std::string& Vendor() const { return FVendor; }
    // What the formats that embed the block change of the key map.
    virtual void AdjustMap(TQEMTagMappedFiler* AFiler, bool AWriting) {}

protected:
    TKUBCustomFileInfo* CreateNew() const override { return new TQEMTagVorbisComments(); }
    void DoAssign(const TKUBCustomFileInfo* ASource) override;

    std::string FVendor;
    friend class TQEMTagVorbisCommentsReader;
};

class TQEMTagVorbisCommentsFiler : public TQEMTagMappedFiler {
    DECLARE_CLASS(TQEMTagVorbisCommentsFiler, TQEMTagMappedFiler)
public:
    using TQEMTagMappedFiler::TQEMTagMappedFiler;
    void AfterConstruction() override;
};

class TQEMTagVorbisCommentsReader : public TQEMTagVorbisCommentsFiler {
    DECLARE_CLASS(TQEMTagVorbisCommentsReader, TQEMTagVorbisCommentsFiler)
public:
    using TQEMTagVorbisCommentsFiler::TQEMTagVorbisCommentsFiler;
    void Read(std::string_view ABlock);
    // One NAME=value comment.
    void SetFieldValue(std::string_view AData);
    using TQEMTagVorbisCommentsFiler::SetFieldValue;
    void SetFieldValue(const std::string& AFieldName, const std::string& AValue) override;

private:
    TQEMAlbumArtType FAlbumArtType = aatUnknown;
    // The comment of the picture that is the album art, kept as a custom
    // field when another picture takes its place.
    std::string FAlbumArtComment;
};

class TQEMTagVorbisCommentsWriter : public TQEMTagVorbisCommentsFiler {
    DECLARE_CLASS(TQEMTagVorbisCommentsWriter, TQEMTagVorbisCommentsFiler)
public:
    using TQEMTagVorbisCommentsFiler::TQEMTagVorbisCommentsFiler;
    void Write();
    void WriteFields(std::string& ABlock);

private:
    Cardinal FFieldCount = 0;
};

// The picture structure: type, MIME type, description, width, height,
// depth, colour count, data; numbers 32-bit big-endian.
class TQEMTagVorbisPicture {
public:
    TQEMTagVorbisPicture() = delete;
    // False when the structure is broken or its data reaches past ABlock;
    // else the picture's type and its bytes within ABlock.
    static bool Parse(std::string_view ABlock, TQEMAlbumArtType& AType, std::string_view& AData);
    // Nil when Parse fails.
    static TComPtr<IKUBImageContainer> Decode(std::string_view ABlock, TQEMAlbumArtType& AType);
    static TComPtr<IKUBImageContainer> DecodeMime(std::string_view S, TQEMAlbumArtType& AType);
    // A front cover without description; empty for an empty picture.
    static std::string Encode(IKUBImageContainer* AImage);
    static std::string EncodeToMime(IKUBImageContainer* AImage);
};

extern const TUnit QEMTagsVorbisCommentsUnit;
