/*
 * Reads and rewrites the metadata in front of the audio frames of FLAC files. TFlacLayout::Read
 * splits it into the fixed header, the further blocks and the audio offset, and loading and saving
 * each take a new layout from the stream. Loading puts the comments and one chosen picture into a
 * single tag and remembers that picture; saving compares it with the tag's current one to copy the
 * old block or encode a new one. The result is one edit from "fLaC" to the first audio frame.
 */
#include "Media/QEM.FileFormats.FLAC.h"

#include "Common/Common.Bytes.h"
#include "Media/QEM.Tags.ID3v2.h"

IMPLEMENT_CLASS(TQEMTagFLAC)
IMPLEMENT_CLASS(TQEMTagsContainerFLAC)

namespace {

// "fLaC" 4, the block header 4 and the STREAMINFO body 34 bytes.
constexpr Integer FlacHeaderSize = 42;
constexpr Byte FlacLastBlock = 0x80;
// The most a 24-bit length can state.
constexpr Cardinal FlacMaxBlockLength = 0xFFFFFF;
constexpr Integer FlacPaddingSize = 4096;

void AppendFlacBlock(std::string& AOut, Byte AType, std::string_view ABody)
{
    if (ABody.size() > FlacMaxBlockLength)
        throw EWriteError(u"FLAC metadata block is too large");
    const auto n = static_cast<Cardinal>(ABody.size());
    // AType may carry the last-block flag in its top bit. The length follows with its high byte
    // first: 4096 is written as 00 10 00.
    AOut += char(AType);
    AOut += char(n >> 16);
    AOut += char(n >> 8);
    AOut += char(n);
    AOut += ABody;
}

} // namespace

void TQEMTagFLAC::AdjustMap(TQEMTagMappedFiler* AFiler, bool AWriting)
{
    // The names the base class maps for these fields are dropped and the album artist goes under
    // "AlbumArtist". AWriting makes no difference, so a file is read and written with the same
    // names.
    AFiler->Unmap("Album Artist");
    AFiler->Unmap("TotalDiscs");
    AFiler->Unmap("TotalTracks");
    AFiler->Map("AlbumArtist", u"AlbumArtist", true);
}

bool TFlacLayout::Read(TStream* AStream)
{
    *this = TFlacLayout();
    Start = TQEMTagID3v2::GetTagSize(AStream, 0);
    Header.resize(FlacHeaderSize);
    AStream->SetPosition(Start);
    if (AStream->Read(Header.data(), FlacHeaderSize) != FlacHeaderSize || Header.compare(0, 4, "fLaC") != 0)
        return false;
    // Byte 4 is the first byte of the STREAMINFO block header. If its flag is set, no further
    // blocks follow and the audio starts right here.
    bool last = Byte(Header[4]) & FlacLastBlock;
    TQEMAlbumArtType albumArtType = aatUnknown;
    while (!last) {
        Byte head[4];
        AStream->ReadBuffer(head, 4);
        last = head[0] & FlacLastBlock;
        const Cardinal length = ReadBE24(head + 1);
        // Tested before the body is allocated, so a damaged length raises without reserving memory
        // for it.
        if (length > AStream->Size() - AStream->Position())
            throw EReadError(u"FLAC metadata block reaches past the end of the file");
        TFlacMetaBlock& block = Blocks.emplace_back();
        block.Type = head[0] & 0x7F;
        block.Body.resize(length);
        AStream->ReadBuffer(block.Body.data(), length);
        // The first front cover that decodes is final. Until one turns up, each later PICTURE
        // block takes the place of the one before: types other, front, other choose the second.
        if (block.Type == fbtPicture && albumArtType != aatCoverFront) {
            TQEMAlbumArtType type = aatUnknown;
            const bool decoded = TQEMTagVorbisPicture::Decode(block.Body, type) != nullptr;
            AlbumArtBlock = decoded ? static_cast<Integer>(Blocks.size() - 1) : -1;
            albumArtType = decoded ? type : aatUnknown;
        }
    }
    AudioOffset = AStream->Position();
    return true;
}

// --- Container --------------------------------------------------------------------

const TQEMTagsContainerClass TQEMTagsContainerFLAC::ContainerClass{
    u"TQEMTagsContainerFLAC", [] { return new TQEMTagsContainerFLAC(&ContainerClass); }, {tcaCanCheckByContent},
    u"*.flac;*.fla;", {tcfAlbumArt, tcfCueSheet, tcfLyrics, tcfCustom}};

TQEMTagsContainerFLAC::TQEMTagsContainerFLAC(const TQEMTagsContainerClass* AClass) : TQEMTagsContainer(AClass)
{
    FTag = AddTag<TQEMTagFLAC>();
}

bool TQEMTagsContainerFLAC::DoLoad(TStream* AStream)
{
    TFlacLayout layout;
    try {
        if (!layout.Read(AStream))
            return false;
    } catch (const std::exception&) {
        // Loading treats a damaged file as not being FLAC; DoSave lets the same exception through.
        return false;
    }
    Cardinal tagSize = 0;
    FTag->BeginUpdate();
    for (size_t i = 0; i < layout.Blocks.size(); ++i) {
        const TFlacMetaBlock& block = layout.Blocks[i];
        if (block.Type == fbtVorbisComment) {
            FTag->ReadBlock(block.Body);
            // Counts block bodies without their 4-byte headers.
            tagSize += static_cast<Cardinal>(block.Body.size());
        } else if (block.Type == fbtPicture && static_cast<Integer>(i) == layout.AlbumArtBlock) {
            TQEMAlbumArtType type;
            // Decoded a second time, as the layout keeps just the index of the block and not the
            // picture.
            FTag->SetAlbumArt(TQEMTagVorbisPicture::Decode(block.Body, type).Get());
            tagSize += static_cast<Cardinal>(block.Body.size());
        }
    }
    FTag->EndUpdate();
    FTag->SetTagSize(tagSize);
    FLoadedAlbumArt = FTag->AlbumArt();

    // STREAMINFO: 20 bits of sample rate, 3 of channels - 1, 5 of bits per
    // sample - 1 and 36 of total samples, from byte 10 of its body.
    const auto* info = reinterpret_cast<const Byte*>(layout.Header.data() + 8 + 10);
    // Eight bytes as one big-endian number: 20 bits of rate leave 44 below them, 3 of channels
    // leave 41, and 5 of depth leave 36. Stored values of 1 and 15 mean 2 channels and 16 bits.
    const UInt64 bits = UInt64(ReadBE32(info)) << 32 | ReadBE32(info + 4);
    FileInfo.SampleRate = static_cast<Cardinal>(bits >> 44);
    FileInfo.Channels = static_cast<Integer>((bits >> 41) & 7) + 1;
    FileInfo.BitDepth.Put(static_cast<Word>(((bits >> 36) & 31) + 1), false);
    // Counted from the first audio frame, so the metadata does not raise the bit rate.
    FileInfo.Size = AStream->Size() - layout.AudioOffset;
    TKUBStreamInfoUtils::CalcDuration(FileInfo, static_cast<Int64>(bits & 0xFFFFFFFFFull));
    TKUBStreamInfoUtils::CalcBitrate(FileInfo);
    return true;
}

bool TQEMTagsContainerFLAC::DoSave(TStream* AStream, TQEMFileEdits& AEdits)
{
    TFlacLayout layout;
    if (!layout.Read(AStream))
        return false;
    std::string metadata = layout.Header;
    // STREAMINFO may have been the last block; now a comment block and padding follow it.
    metadata[4] = char(Byte(metadata[4]) & ~FlacLastBlock);
    const bool keepsAlbumArt =
        FTag->AlbumArt() && FTag->AlbumArt() == FLoadedAlbumArt.Get() && !FTag->DeleteTagOnSaving();
    // Pictures other than the album art stay as they were, and so does the
    // album art's own block while the record holds the picture loaded.
    for (size_t i = 0; i < layout.Blocks.size(); ++i) {
        const TFlacMetaBlock& block = layout.Blocks[i];
        const bool isAlbumArt = static_cast<Integer>(i) == layout.AlbumArtBlock;
        // Old comments and padding are left out because new ones are appended below. The other
        // blocks keep their order.
        if (block.Type != fbtPadding && block.Type != fbtVorbisComment && (!isAlbumArt || keepsAlbumArt))
            AppendFlacBlock(metadata, block.Type, block.Body);
    }
    if (FTag->AlbumArt() && !keepsAlbumArt && !FTag->DeleteTagOnSaving())
        AppendFlacBlock(metadata, fbtPicture, TQEMTagVorbisPicture::Encode(FTag->AlbumArt()));

    // The comment block carries no picture: that has a block of its own.
    TComPtr<IKUBImageContainer> albumArt = FTag->AlbumArt();
    FTag->BeginUpdate();
    // albumArt holds a reference, so the picture outlives its removal from the tag. It is put back
    // on both paths, and a failed save leaves the tag with its picture.
    FTag->ClearAlbumArt();
    std::string comments;
    try {
        comments = FTag->BlockBytes();
    } catch (...) {
        FTag->SetAlbumArt(albumArt.Get());
        FTag->EndUpdate();
        throw;
    }
    FTag->SetAlbumArt(albumArt.Get());
    FTag->EndUpdate();
    AppendFlacBlock(metadata, fbtVorbisComment, comments);
    // The padding comes last and carries the flag that ends the metadata: 0x01 with 0x80 gives
    // 0x81.
    AppendFlacBlock(metadata, fbtPadding | FlacLastBlock, std::string(FlacPaddingSize, '\0'));
    AEdits.push_back({layout.Start, layout.AudioOffset - layout.Start, std::move(metadata)});
    return true;
}

const TUnit QEMFileFormatsFLACUnit = {
    "QEM.FileFormats.FLAC", [] { TagsManager()->RegisterContainer(&TQEMTagsContainerFLAC::ContainerClass); },
    [] { TagsManager()->UnregisterContainer(&TQEMTagsContainerFLAC::ContainerClass); }};
