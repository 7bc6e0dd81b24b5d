/*
 * Loads and saves the tags of Monkey's Audio, OptimFROG and True Audio files and decodes their
 * stream headers. The common container reads the tags at both ends of the file, places the stream
 * behind any ID3v2 tag and calls the format's ReadStreamInfo, whose result decides whether the
 * file is accepted. Saving is the same for the three formats: an edit for the head where the ID3v2
 * tag asks for one and an edit for the tail, with the audio between them left alone.
 */
#include "Media/QEM.FileFormats.Common.h"

#include <algorithm>

#include "Common/Common.Bytes.h"

IMPLEMENT_CLASS(TQEMTagsContainerCommon)
IMPLEMENT_CLASS(TQEMTagsContainerAPE)
IMPLEMENT_CLASS(TQEMTagsContainerOptimFROG)
IMPLEMENT_CLASS(TQEMTagsContainerTTA)

namespace {

constexpr TQEMTagsContainerSupportedFields CommonFields{tcfAlbumArt, tcfCueSheet, tcfLyrics, tcfCustom};

template <class T>
TQEMTagsContainerClass CommonContainerClass(const char16_t* AName, const char16_t* AExts)
{
    return {AName, [] { return new T(&T::ContainerClass); }, {tcaCanCheckByContent}, AExts, CommonFields};
}

bool ReadCommonHeader(TStream* AStream, Byte* AHeader, Integer ASize, const char* AMagic)
{
    // ASize must be at least 4 for the comparison. On success the stream stands right behind these
    // bytes, where the Monkey's Audio reader goes on reading.
    return AStream->Read(AHeader, ASize) == ASize && std::memcmp(AHeader, AMagic, 4) == 0;
}

} // namespace

TQEMFileEdit QEMTailEdit(TStream* AStream, TQEMTagAPEv2* AAPE, TQEMTagID3v1* AID3v1)
{
    // The old tail is copied to memory, the tags are written into the copy, and the whole copy
    // replaces the old tail in one edit. The file's own stream is only read.
    TQEMTagAPEv2Footer footer;
    const Int64 size = AStream->Size();
    const Int64 id3v1Start = size - TQEMTagID3v1::GetTagSize(AStream);
    // Without an APEv2 footer the tail is just the ID3v1 block. In a file of 10000 bytes with a
    // 128-byte ID3v1 block it starts at 9872; with neither tag it is empty and starts at the end
    // of the file.
    const Int64 tailStart = TQEMTagAPEv2::ReadFooter(AStream, footer) ? footer.TagStart() : id3v1Start;
    TMemoryStream tail;
    AStream->SetPosition(tailStart);
    if (size > tailStart) // a count of 0 would copy the whole stream
        tail.CopyFrom(AStream, size - tailStart);
    // Both tags write to the same copy, one after the other, so the ID3v1 tag meets the copy with
    // the APEv2 tag already updated.
    AAPE->Write(&tail);
    if (AID3v1)
        AID3v1->Write(&tail);
    return {tailStart, size - tailStart,
            std::string(static_cast<const char*>(tail.Memory()), static_cast<size_t>(tail.Size()))};
}

// --- Common container ----------------------------------------------------------------

TQEMTagsContainerCommon::TQEMTagsContainerCommon(const TQEMTagsContainerClass* AClass) : TQEMTagsContainer(AClass)
{
    FID3v1 = AddTag<TQEMTagID3v1>();
    FID3v2 = AddTag<TQEMTagID3v2>();
    FAPE = AddTag<TQEMTagAPEv2>();
}

bool TQEMTagsContainerCommon::DoLoad(TStream* AStream)
{
    FAPE->Read(AStream);
    FID3v1->Read(AStream);
    FID3v2->Read(AStream, 0);
    // Comes after the three reads, which fill in the tag sizes, and before ReadStreamInfo, whose
    // bit rate is worked out from this size.
    FileInfo.Size = AStream->Size() - TagsSize();
    // The tag reads moved the stream, so the position is set afresh; ReadStreamInfo reads from
    // where it stands.
    AStream->SetPosition(TQEMTagID3v2::GetTagSize(AStream, 0));
    return ReadStreamInfo(AStream);
}

bool TQEMTagsContainerCommon::DoSave(TStream* AStream, TQEMFileEdits& AEdits)
{
    TQEMFileEdit head;
    // False means the head needs no edit. The tail edit below is added in either case, after this
    // one, so the edits run in file order.
    if (FID3v2->GetEdit(AStream, head))
        AEdits.push_back(std::move(head));
    AEdits.push_back(QEMTailEdit(AStream, FAPE, FID3v1));
    return true;
}

// --- Monkey's Audio --------------------------------------------------------------------

const TQEMTagsContainerClass TQEMTagsContainerAPE::ContainerClass =
    CommonContainerClass<TQEMTagsContainerAPE>(u"TQEMTagsContainerAPE", u"*.ape;*.mac;");

bool TQEMTagsContainerAPE::ReadStreamInfo(TStream* AStream)
{
    Byte head[6];
    if (!ReadCommonHeader(AStream, head, 6, "MAC "))
        return false;
    const Cardinal version = ReadLE16(head + 4);
    // Both header layouts fill these six values. Each frame but the last holds blocksPerFrame
    // samples and the last holds finalBlocks: 3 frames of 73728 with 1000 final blocks make 2 *
    // 73728 + 1000 = 148456 samples.
    Cardinal channels, sampleRate, totalFrames, finalBlocks, blocksPerFrame, bits;
    // Versions below 3980 have one header right after the version number; later ones put a
    // descriptor in front of it. Offsets into h count from byte 6 of the format's data here.
    if (version < 3980) {
        Byte h[26];
        if (AStream->Read(h, 26) != 26)
            return false;
        const Cardinal compression = ReadLE16(h), flags = ReadLE16(h + 2);
        channels = ReadLE16(h + 4);
        sampleRate = ReadLE32(h + 6);
        totalFrames = ReadLE32(h + 18);
        finalBlocks = ReadLE32(h + 22);
        bits = (flags & 1) ? 8 : (flags & 8) ? 24 : 16;
        // Between 3800 and 3899 the frame size depends on the compression level too: version 3850
        // gives 73728 at level 4000 and 9216 at other levels.
        blocksPerFrame = version >= 3950                                        ? 294912
                         : version >= 3900 || (version >= 3800 && compression == 4000) ? 73728
                                                                                 : 9216;
    } else {
        Byte d[46];
        if (AStream->Read(d, 46) != 46)
            return false;
        // The header follows the descriptor, whose size the file states; a
        // descriptor shorter than the fields just read is no descriptor.
        const Cardinal descriptorBytes = ReadLE32(d + 2);
        // The 6 bytes of the common header and these 46 make 52. The lower bound is tested first
        // because the unsigned subtraction would wrap below it.
        if (descriptorBytes < 52 || descriptorBytes - 52 > AStream->Size() - AStream->Position())
            return false;
        AStream->Seek(descriptorBytes - 52, soCurrent);
        Byte h[24];
        if (AStream->Read(h, 24) != 24)
            return false;
        blocksPerFrame = ReadLE32(h + 4);
        finalBlocks = ReadLE32(h + 8);
        totalFrames = ReadLE32(h + 12);
        bits = ReadLE16(h + 16);
        channels = ReadLE16(h + 18);
        sampleRate = ReadLE32(h + 20);
    }
    // Below 2^64 in unsigned arithmetic; far past any real file in signed.
    const Int64 samples =
        totalFrames > 0
            ? Int64(std::min<UInt64>(UInt64(totalFrames - 1) * blocksPerFrame + finalBlocks, UInt64(INT64_MAX)))
            : 0;
    // A header that states no frames has 0 samples and is refused here as well.
    if (bits < 1 || sampleRate < 1 || samples < 1 || channels < 1)
        return false;
    // The last three digits are padded with zeros: 3990 gives "3.990", and 4005 gives "4.005"
    // rather than "4.5".
    const UnicodeString minor = IntToStr(Integer(version % 1000));
    FileInfo.Codec = u"Monkey's Audio v" + IntToStr(Integer(version / 1000)) + u"." +
                     UnicodeString(3 - minor.size(), u'0') + minor;
    FileInfo.Channels = static_cast<TChannels>(channels);
    FileInfo.SampleRate = sampleRate;
    FileInfo.BitDepth.Put(static_cast<Word>(bits), false);
    TKUBStreamInfoUtils::CalcDuration(FileInfo, samples);
    TKUBStreamInfoUtils::CalcBitrate(FileInfo);
    return true;
}

// --- OptimFROG ---------------------------------------------------------------------------

const TQEMTagsContainerClass TQEMTagsContainerOptimFROG::ContainerClass =
    CommonContainerClass<TQEMTagsContainerOptimFROG>(u"TQEMTagsContainerOptimFROG", u"*.ofr;*.ofs;");

bool TQEMTagsContainerOptimFROG::ReadStreamInfo(TStream* AStream)
{
    static const char16_t* const modes[] = {u"fast",   u"normal", u"high",    u"extra",    u"best",
                                            u"ultra",  u"insane", u"highnew", u"extranew", u"bestnew"};
    static const Word depths[] = {8, 8, 16, 16, 24, 24, 32, 32, 32, 32, 32};
    Byte h[23];
    if (!ReadCommonHeader(AStream, h, 23, "OFR "))
        return false;
    // A 48-bit count, its low 32 bits at byte 8 and its high 16 bits at byte 12.
    const UInt64 total = ReadLE32(h + 8) | UInt64(ReadLE16(h + 12)) << 32;
    const Byte sampleType = h[14], configuration = h[15], compression = h[22];
    const Cardinal sampleRate = ReadLE32(h + 16);
    // These limits also keep the lookups below inside their tables: 11 sample types in depths and
    // 10 names in modes. A compression byte of 16 selects entry 2, "high"; 79 is the highest one
    // accepted.
    if (sampleRate == 0 || sampleType > 10 || configuration > 1 || compression / 8 >= 10)
        return false;
    FileInfo.Channels = configuration + 1;
    FileInfo.SampleRate = sampleRate;
    FileInfo.BitDepth.Put(depths[sampleType], sampleType >= 8);
    FileInfo.Codec = UnicodeString(u"OptimFROG (") + modes[compression / 8] + u")";
    // The total counts the samples of both channels, so stereo (configuration 1) halves it: 88200
    // become 44100 per channel.
    TKUBStreamInfoUtils::CalcDuration(FileInfo, static_cast<Int64>(total >> configuration));
    TKUBStreamInfoUtils::CalcBitrate(FileInfo);
    return true;
}

// --- True Audio ----------------------------------------------------------------------------

const TQEMTagsContainerClass TQEMTagsContainerTTA::ContainerClass =
    CommonContainerClass<TQEMTagsContainerTTA>(u"TQEMTagsContainerTTA", u"*.tta;");

bool TQEMTagsContainerTTA::ReadStreamInfo(TStream* AStream)
{
    Byte h[22];
    // The four magic bytes and a complete 22-byte header decide whether the file is accepted; the
    // fields are then taken as they stand.
    if (!ReadCommonHeader(AStream, h, 22, "TTA1"))
        return false;
    FileInfo.Channels = static_cast<TChannels>(ReadLE16(h + 6));
    FileInfo.BitDepth.Put(static_cast<Word>(ReadLE16(h + 8)), false);
    FileInfo.SampleRate = ReadLE32(h + 10);
    TKUBStreamInfoUtils::CalcDuration(FileInfo, ReadLE32(h + 14));
    TKUBStreamInfoUtils::CalcBitrate(FileInfo);
    return true;
}

// Registering and unregistering pass the address of the same static object, so Class must have a
// static ContainerClass. The lambdas capture nothing.
#define QEM_CONTAINER_UNIT(Unit, Name, Class)                                                          \
    const TUnit Unit = {Name, [] { TagsManager()->RegisterContainer(&Class::ContainerClass); },            \
                        [] { TagsManager()->UnregisterContainer(&Class::ContainerClass); }};

QEM_CONTAINER_UNIT(QEMFileFormatsAPEUnit, "QEM.FileFormats.APE", TQEMTagsContainerAPE)
QEM_CONTAINER_UNIT(QEMFileFormatsOptimFROGUnit, "QEM.FileFormats.OptimFROG", TQEMTagsContainerOptimFROG)
QEM_CONTAINER_UNIT(QEMFileFormatsTTAUnit, "QEM.FileFormats.TTA", TQEMTagsContainerTTA)
#undef QEM_CONTAINER_UNIT
