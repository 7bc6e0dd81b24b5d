/*
 * Reads the stream information from a TAK file's metadata blocks and keeps its tags in an APEv2
 * tag. Loading checks the magic, walks the blocks until one of type 0, then reads the tag and
 * works out the audio size and bitrate. The order matters: the walk starts at the position the
 * magic check leaves behind, and the audio size needs the tag's size. Saving repeats the magic
 * check and adds one edit for the tag.
 */
#include "Media/QEM.FileFormats.TAK.h"

#include "Common/Common.Bytes.h"
#include "Media/QEM.FileFormats.Common.h"

IMPLEMENT_CLASS(TQEMTagsContainerTAK)

namespace {

bool StartsWithTAK(TStream* AStream)
{
    char magic[4];
    AStream->SetPosition(0);
    return AStream->Read(magic, 4) == 4 && std::memcmp(magic, "tBaK", 4) == 0;
}

} // namespace

const TQEMTagsContainerClass TQEMTagsContainerTAK::ContainerClass{
    u"TQEMTagsContainerTAK", [] { return new TQEMTagsContainerTAK(&ContainerClass); }, {tcaCanCheckByContent},
    u"*.tak;", {tcfAlbumArt, tcfCueSheet, tcfLyrics, tcfCustom}};

TQEMTagsContainerTAK::TQEMTagsContainerTAK(const TQEMTagsContainerClass* AClass) : TQEMTagsContainer(AClass)
{
    FAPE = AddTag<TQEMTagAPEv2>();
}

bool TQEMTagsContainerTAK::DoLoad(TStream* AStream)
{
    if (!StartsWithTAK(AStream))
        return false;
    for (;;) {
        Byte head[4];
        AStream->ReadBuffer(head, 4);
        const Byte type = head[0] & 0x7F;
        const Cardinal size = ReadLE24(head + 1);
        if (type == 0)
            break;
        const Int64 next = AStream->Position() + size;
        if (size > AStream->Size() - AStream->Position())
            throw EReadError(u"TAK metadata block reaches past the end of the file");
        if (type == 1) {
            // Bit fields from the least significant bit on: codec, profile and
            // frame size (14 bits), the sample count (35), the data type (3),
            // the sample rate - 6000 (18), the sample bits - 8 (5) and the
            // channels - 1 (4).
            Byte s[10];
            AStream->ReadBuffer(s, 10);
            // 14 + 35 + 3 = 52 bits come before the rate, which puts it at bit 4 of byte 6: a
            // stored 38100 gives 44100.
            FileInfo.SampleRate = ((ReadLE24(s + 6) >> 4) & 0x3FFFF) + 6000;
            FileInfo.Channels = (s[9] & 8) ? 2 : 1;
            // These are the upper two of the five depth bits: a stored 0, 8 or 16 gives k = 0, 1
            // or 2 and so 8, 16 or 24 bits. With k = 3 the depth is left as it was.
            if (const Integer k = (s[9] & 6) / 2; k <= 2)
                FileInfo.BitDepth.Put(static_cast<Word>(8 * (k + 1)), false);
            TKUBStreamInfoUtils::CalcDuration(FileInfo, Int64(ReadLE32(s + 2)) * 4 + (s[1] >> 6));
        }
        // The seek goes by the block's own size, so types without a branch here are stepped over.
        AStream->SetPosition(next);
    }
    FileInfo.Codec.clear();
    FAPE->Read(AStream);
    FileInfo.Size = AStream->Size() - FAPE->TagSize();
    TKUBStreamInfoUtils::CalcBitrate(FileInfo);
    return true;
}

bool TQEMTagsContainerTAK::DoSave(TStream* AStream, TQEMFileEdits& AEdits)
{
    if (!StartsWithTAK(AStream))
        return false;
    AEdits.push_back(QEMTailEdit(AStream, FAPE, nullptr));
    return true;
}

const TUnit QEMFileFormatsTAKUnit = {
    "QEM.FileFormats.TAK", [] { TagsManager()->RegisterContainer(&TQEMTagsContainerTAK::ContainerClass); },
    [] { TagsManager()->UnregisterContainer(&TQEMTagsContainerTAK::ContainerClass); }};
