/*
 * Reads the stream parameters of a TAK file from its leading metadata blocks and leaves its tag to
 * the APEv2 class. Load and Save both check the signature first and return false without it.
 */
#include "version3/Services/Tags/QEM.FileFormats.TAK.h"

#include "Common/Common.Bytes.h"

namespace v3 {

IMPLEMENT_CLASS(TQEMTagsContainerTAK)

namespace {

constexpr Byte StreamInfoBlock = 1;

bool StartsWithTAK(TStream* AStream)
{
    // Zeroed, so a stream shorter than 4 bytes fails the comparison.
    char id[4] = {};
    AStream->SetPosition(0);
    AStream->Read(id, 4);
    return std::memcmp(id, "tBaK", 4) == 0;
}

} // namespace

const TQEMTagsContainerClass TQEMTagsContainerTAK::ContainerClass = {
    u"TQEMTagsContainerTAK", [] { return new TQEMTagsContainerTAK(&ContainerClass); }, {tcaCanCheckByContent},
    u"*.tak;"};

TQEMTagsContainerTAK::TQEMTagsContainerTAK(const TQEMTagsContainerClass* AClass) : TQEMTagsContainer(AClass)
{
    FAPE = AddTag<TQEMTagAPEv2>();
}

bool TQEMTagsContainerTAK::Load(TStream* AStream)
{
    if (!StartsWithTAK(AStream))
        return false;
    FAPE->Read(AStream);
    // Needs the tag to have been read, since TagSize is taken off the file size.
    StreamInfo.Size = AStream->Size() - FAPE->TagSize;
    AStream->SetPosition(4);
    Byte head[4];
    // The low 7 bits of the first byte are the block type, and type 0 ends the list. The next
    // three bytes are the length of the data.
    while (AStream->Read(head, 4) == 4 && (head[0] & 0x7F) != 0) {
        const Int64 next = AStream->Position() + ReadLE24(head + 1);
        if ((head[0] & 0x7F) == StreamInfoBlock) {
            // After one byte: the sample count's low 2 bits (the top of the
            // byte) and a word of its higher bits, the rate less 6000 above
            // 4 bits, and a byte of channels and sample bits.
            Byte s[10];
            AStream->ReadBuffer(s, 10);
            // A rate of 44100 is held as 38100 above the 4 bits.
            StreamInfo.SampleRate = (ReadLE24(s + 6) >> 4) + 6000;
            StreamInfo.Channels = (s[9] & 8) ? 2 : 1;
            // The values 0, 1 and 2 give 8, 16 and 24 bits; 3 leaves the depth unset.
            if (const Cardinal bits = (s[9] >> 1) & 3; bits <= 2)
                StreamInfo.SetBitDepth(Word((bits * 2 + 2) * 4), false);
            TKUBStreamInfoUtils::CalcDuration(StreamInfo, Int64(ReadLE32(s + 2)) * 4 + (s[1] >> 6));
            break;
        }
        AStream->SetPosition(next);
    }
    StreamInfo.Codec.clear();
    TKUBStreamInfoUtils::CalcBitrate(StreamInfo);
    return true;
}

bool TQEMTagsContainerTAK::Save(TStream* AStream, TQEMFileEdits& AEdits)
{
    if (!StartsWithTAK(AStream))
        return false;
    FAPE->Write(AStream, AEdits);
    return true;
}

const TUnit QEMFileFormatsTAKUnit = {
    "v3.QEM.FileFormats.TAK", [] { TagsManager()->RegisterContainer(&TQEMTagsContainerTAK::ContainerClass); },
    nullptr};

} // namespace v3
