/*
 * Walks the metadata blocks in front of the audio, on loading to collect them and on saving to
 * find the region to replace. Load passes the comments to the tag and keeps the other blocks
 * except padding in FBlocks, which Save writes back together with fresh comments and padding. Save
 * therefore needs an earlier Load of the same file. FAlbumArtBlock links the two: it tells Save
 * which kept block may have to give way to a new picture.
 */
#include "version3/Services/Tags/QEM.FileFormats.FLAC.h"

#include <cstring>

#include "Common/Common.Bytes.h"
#include "platform/rtl/Exceptions.h"
#include "version3/Services/Tags/QEM.Tags.ID3v2.h"

namespace v3 {

IMPLEMENT_CLASS(TQEMTagsContainerFLAC)

namespace {

enum : Byte { blockStreamInfo = 0, blockPadding = 1, blockComment = 4, blockCueSheet = 5, blockPicture = 6 };
constexpr Byte LastBlockFlag = 0x80;
// 4 bytes of "fLaC", a 4-byte block header and 34 bytes of STREAMINFO.
constexpr Integer HeaderSize = 42;
constexpr Integer PaddingSize = 4096;
constexpr Cardinal MaxBlockSize = 0xFFFFFF;

// What WalkBlocks finds. AudioStart is set only when the walk succeeds.
struct TWalk {
    Int64 MetadataStart = 0; // behind a leading ID3v2 tag
    Int64 AudioStart = 0;
    std::string Header;
};

// The metadata blocks from behind the header to the last one, each given to
// AVisit; false without "fLaC" or for a block past the stream's end.
template <class TVisit>
bool WalkBlocks(TStream* AStream, TWalk& AWalk, TVisit&& AVisit)
{
    char id3[10] = {};
    AStream->SetPosition(0);
    AStream->Read(id3, 10);
    AWalk.MetadataStart = TQEMTagID3v2::GetTagSize(std::string_view(id3, 10));
    AWalk.Header = ReadStreamBytes(AStream, AWalk.MetadataStart, HeaderSize);
    if (AWalk.Header.size() != size_t(HeaderSize) || AWalk.Header.compare(0, 4, "fLaC") != 0)
        return false;
    Int64 at = AWalk.MetadataStart + HeaderSize;
    // STREAMINFO can itself be the last block; then the loop is skipped and the audio starts right
    // behind the header.
    bool last = Byte(AWalk.Header[4]) & LastBlockFlag;
    const Int64 size = AStream->Size();
    while (!last) {
        Byte head[4];
        if (size - at < 4)
            return false;
        // The visitor may have moved the stream, so the position is set anew for each block.
        AStream->SetPosition(at);
        AStream->ReadBuffer(head, 4);
        const Cardinal length = ReadBE24(head + 1);
        if (Int64(length) > size - at - 4)
            return false;
        last = head[0] & LastBlockFlag;
        AVisit(Byte(head[0] & 0x7F), at + 4, length);
        // A block at 42 with 100 bytes of data puts the next one at 146.
        at += 4 + Int64(length);
    }
    AWalk.AudioStart = at;
    return true;
}

void AppendBlock(std::string& AMetadata, Byte AType, std::string_view AData, bool ALast = false)
{
    AMetadata += char(AType | (ALast ? LastBlockFlag : 0));
    // Only the low 24 bits of the size are stored. Save checks new data against MaxBlockSize
    // first; blocks read from a file fit already.
    AMetadata += {char(AData.size() >> 16), char(AData.size() >> 8), char(AData.size())};
    AMetadata += AData;
}

} // namespace

const TQEMTagsContainerClass TQEMTagsContainerFLAC::ContainerClass = {
    u"TQEMTagsContainerFLAC", [] { return new TQEMTagsContainerFLAC(&ContainerClass); }, {tcaCanCheckByContent},
    u"*.flac;*.fla;"};

TQEMTagsContainerFLAC::TQEMTagsContainerFLAC(const TQEMTagsContainerClass* AClass) : TQEMTagsContainer(AClass)
{
    FInfo = AddTag<TQEMTagFLAC>();
}

bool TQEMTagsContainerFLAC::Load(TStream* AStream)
{
    FBlocks.clear();
    FAlbumArtBlock = -1;
    TWalk walk;
    std::string cueSheet;
    TComPtr<IKUBImageContainer> art;
    bool pictures = false;
    FInfo->BeginUpdate();
    bool loaded = false;
    try {
        FInfo->Clear();
        loaded = WalkBlocks(AStream, walk, [&](Byte AType, Int64 AAt, Cardinal ALength) {
            if (AType == blockPadding)
                return;
            std::string data = ReadStreamBytes(AStream, AAt, ALength);
            if (AType == blockComment) {
                FInfo->Read(data);
                return;
            }
            if (AType == blockCueSheet && cueSheet.empty())
                cueSheet = data;
            if (AType == blockPicture) {
                // A later picture replaces an earlier one as the album art;
                // the earlier ones stay blocks of the file.
                art = TQEMTagVorbisComments::DecodePictureBlock(data);
                // The index is taken before the push below, so it is the place this block will
                // get. A picture that does not decode leaves no album art, even after an earlier
                // good one.
                FAlbumArtBlock = art ? Integer(FBlocks.size()) : -1;
                pictures = true;
            }
            FBlocks.push_back({AType, std::move(data)});
        });
        // The comments may follow the pictures.
        if (art)
            FInfo->SetAlbumArt(art.Get());
        else if (pictures)
            FInfo->ClearAlbumArt();
        if (loaded && FInfo->CueSheet().empty() && !cueSheet.empty())
            FInfo->SetCueSheet(DecodeUTF8(cueSheet));
    } catch (...) {
        FInfo->EndUpdate();
        throw;
    }
    FInfo->EndUpdate();
    if (!loaded)
        return false;
    FHeader = walk.Header;
    const auto* info = reinterpret_cast<const Byte*>(FHeader.data());
    StreamInfo.Clear();
    // The rate has 20 bits, channels less one 3 bits, depth less one 5 bits. The bytes 0A C4 42 F0
    // give 0xAC44 = 44100 Hz, 1 + 1 = 2 channels and 15 + 1 = 16 bits.
    StreamInfo.Channels = ((info[20] >> 1) & 7) + 1;
    StreamInfo.SampleRate = Cardinal(info[18]) << 12 | Cardinal(info[19]) << 4 | info[20] >> 4;
    StreamInfo.SetBitDepth(Word(((info[20] & 1) << 4 | info[21] >> 4) + 1), false);
    StreamInfo.Size = AStream->Size() - walk.AudioStart;
    TKUBStreamInfoUtils::CalcDuration(StreamInfo, ReadBE32(info + 22));
    TKUBStreamInfoUtils::CalcBitrate(StreamInfo);
    return true;
}

bool TQEMTagsContainerFLAC::AlbumArtUnchanged() const
{
    // Without a source block or a current image there is nothing to keep, and Save then writes a
    // new picture if there is one.
    if (FAlbumArtBlock < 0 || !FInfo->AlbumArt())
        return false;
    TComPtr<IKUBImageContainer> read = TQEMTagVorbisComments::DecodePictureBlock(FBlocks[size_t(FAlbumArtBlock)].Data);
    IKUBImageContainer* now = FInfo->AlbumArt();
    return read && read->GetDataSize() == now->GetDataSize() &&
           std::memcmp(read->GetDataPtr(), now->GetDataPtr(), size_t(now->GetDataSize())) == 0;
}

bool TQEMTagsContainerFLAC::Save(TStream* AStream, TQEMFileEdits& AEdits)
{
    TWalk walk;
    // Just the header and the extent of the metadata come from this walk; the other blocks are
    // those of the last Load.
    if (!WalkBlocks(AStream, walk, [](Byte, Int64, Cardinal) {}))
        throw EInvalidOperation(u"The file is no longer a FLAC stream");
    std::string metadata = walk.Header;
    // Blocks follow STREAMINFO in any case, so its last flag is cleared; the padding block at the
    // end carries it instead.
    metadata[4] = char(Byte(metadata[4]) & ~LastBlockFlag);
    // The album art's own block stays as it was read while the image is the
    // same, so its type and description are kept.
    const bool keepArtBlock = AlbumArtUnchanged();
    for (size_t i = 0; i < FBlocks.size(); ++i)
        if (Integer(i) != FAlbumArtBlock || keepArtBlock)
            AppendBlock(metadata, FBlocks[i].Type, FBlocks[i].Data);
    // An image that was removed or is empty gets no block, and its old one was left out by the
    // loop above.
    if (!keepArtBlock && FInfo->AlbumArt() && FInfo->AlbumArt()->GetDataSize() > 0) {
        const std::string picture = TQEMTagVorbisComments::EncodePictureBlock(FInfo->AlbumArt());
        if (picture.size() > MaxBlockSize)
            throw EInvalidOperation(u"The album art is too large for a FLAC metadata block");
        AppendBlock(metadata, blockPicture, picture);
    }
    const std::string comments = FInfo->Write(false);
    if (comments.size() > MaxBlockSize)
        throw EInvalidOperation(u"The comments are too large for a FLAC metadata block");
    AppendBlock(metadata, blockComment, comments);
    AppendBlock(metadata, blockPadding, std::string(PaddingSize, '\0'), true);
    // The edit starts behind a leading ID3v2 tag, which stays untouched, and ends where the audio
    // begins.
    AEdits.push_back({walk.MetadataStart, walk.AudioStart - walk.MetadataStart, std::move(metadata)});
    return true;
}

const TUnit QEMFileFormatsFLACUnit = {
    "v3.QEM.FileFormats.FLAC", [] { TagsManager()->RegisterContainer(&TQEMTagsContainerFLAC::ContainerClass); },
    nullptr};

} // namespace v3
