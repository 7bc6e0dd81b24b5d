// Monkey's Audio, OptimFROG, MusePack and TAK files (header fixtures built
// from the formats' layouts, their values as mutagen reads them) and WavPack
// blocks.
#include <gtest/gtest.h>

#include "Common/Common.Bytes.h"
#include "Media/QEM.FileFormats.MusePack.h"
#include "Media/QEM.FileFormats.TAK.h"
#include "Media/QEM.FileFormats.WavPack.h"
#include "tests/support/MediaTestSupport.h"
#include "tests/support/TestBytes.h"
#include "tests/support/TestData.h"

namespace {

// The caller names the container class; it is not picked from the stream's contents.
std::unique_ptr<TQEMTagsContainer> LoadLossless(const TQEMTagsContainerClass* AClass, TBytesStream& AStream)
{
    return TQEMTagsContainer::Create(AClass, &AStream, nullptr);
}

// Reads a whole fixture from the media folder of the test data, so the tests can cut or change the
// copy in memory.
std::string LosslessFixture(const char* name)
{
    return ReadBytes(Utf8ToString(TestDataFolder() + "/media/" + name));
}

// A WavPack block: the header, then one sub-block, then audio.
std::string WavPackBlock(Cardinal totalSamples, Cardinal blockSamples, Cardinal flags, const std::string& sub = "")
{
    // The closing sub-block has a size of 2, counted in 16-bit words, which covers the four bytes
    // "abcd".
    const std::string body = sub + std::string("\x0A\x02", 2) + "abcd";
    // The block size leaves out the first 8 bytes. The header has 32, so 24 of them are counted
    // together with the body.
    return "wvpk" + LE32(Cardinal(24 + body.size())) + LE16(0x410) + std::string(2, '\0') + LE32(totalSamples) +
           LE32(0) + LE32(blockSamples) + LE32(flags) + LE32(0) + body;
}

} // namespace

TEST(Lossless, HeaderFixturesShowWhatMutagenReads)
{
    struct {
        const char* file;
        const TQEMTagsContainerClass* cls;
        Cardinal rate;
        TChannels channels;
        Integer bits;
        Cardinal duration;
        const char16_t* codec;
    } cases[] = {
        {"v3990.ape", &TQEMTagsContainerAPE::ContainerClass, 44100, 2, 16, 15069, u"Monkey's Audio v3.990"},
        {"v3970.ape", &TQEMTagsContainerAPE::ContainerClass, 44100, 2, 16, 13386, u"Monkey's Audio v3.970"},
        {"stereo.ofr", &TQEMTagsContainerOptimFROG::ContainerClass, 44100, 2, 16, 22676, u"OptimFROG (extra)"},
        {"sv8.mpc", &TQEMTagsContainerMusePack::ContainerClass, 44100, 2, 16, 10000, u""},
        // mutagen takes off the decoder's delay of 576 samples (2388 ms).
        {"sv7.mpc", &TQEMTagsContainerMusePack::ContainerClass, 48000, 2, 16, 2400, u""},
        {"stereo.tak", &TQEMTagsContainerTAK::ContainerClass, 44100, 2, 16, 2000, u""},
    };
    // The trace names the fixture in a failure message. A file that is not valid ends the whole
    // test here, because the values behind it would mean nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TBytesStream stream(Bytes(LosslessFixture(c.file)));
        auto container = LoadLossless(c.cls, stream);
        ASSERT_TRUE(container->Valid());
        EXPECT_EQ(container->FileInfo.SampleRate, c.rate);
        EXPECT_EQ(container->FileInfo.Channels, c.channels);
        EXPECT_EQ(container->FileInfo.BitDepth.ToInteger(), c.bits);
        EXPECT_EQ(container->FileInfo.Duration, c.duration);
        EXPECT_EQ(container->FileInfo.Codec, c.codec);
        // The merged info is a new object that the caller has to free. Its title contains the
        // fixture's file name, which shows that the tags came from this very file.
        std::unique_ptr<TKUBFileInfo> info(container->GetMergedInfo());
        EXPECT_EQ(info->Title(), u"Header " + Utf8ToString(c.file));
        EXPECT_EQ(info->Artist(), u"Maker");
    }
}

TEST(Lossless, HostileHeadersAreNotValid)
{
    const std::string ape = LosslessFixture("v3990.ape");
    std::string shortDescriptor = ape, badFrog = LosslessFixture("stereo.ofr");
    WriteLE32(shortDescriptor.data() + 8, 20); // a descriptor shorter than its own fields
    badFrog[15] = 2;                           // no such channel configuration
    // Besides the two changed headers there is a file cut off after 40 bytes, a TAK block whose
    // 24-bit size runs far past the end, and a MusePack packet size with ten continuation bytes in
    // a row.
    struct {
        std::string bytes;
        const TQEMTagsContainerClass* cls;
    } cases[] = {
        {shortDescriptor, &TQEMTagsContainerAPE::ContainerClass},
        {badFrog, &TQEMTagsContainerOptimFROG::ContainerClass},
        {ape.substr(0, 40), &TQEMTagsContainerAPE::ContainerClass},
        {"tBaK" + std::string("\x01\xFF\xFF\xFF", 4), &TQEMTagsContainerTAK::ContainerClass},
        {"MPCK" + std::string("SH\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x01", 13), &TQEMTagsContainerMusePack::ContainerClass},
    };
    for (const auto& c : cases) {
        TBytesStream stream(Bytes(c.bytes));
        std::unique_ptr<TQEMTagsContainer> container;
        // Throwing is an accepted answer to such a header; the container then stays null.
        // Returning one that is not valid, or one with a duration of 0, passes as well.
        try {
            container = LoadLossless(c.cls, stream);
        } catch (const std::exception&) {
        }
        EXPECT_TRUE(!container || !container->Valid() || container->FileInfo.Duration == 0);
        // Whatever the outcome, loading must not have written to the stream.
        EXPECT_EQ(Text(stream), c.bytes);
    }
}

TEST(Lossless, WavPackBlocksAndSubBlocks)
{
    // 44100 Hz (index 9), 16 bits, stereo; total samples not given.
    const Cardinal flags = 9u << 23 | 1;
    // The first block gives its total as 0xFFFFFFFF, meaning unknown, so the length has to come
    // from adding up the blocks: 4096 + 4096 + 1000 = 9192 samples.
    TBytesStream stream(Bytes(WavPackBlock(0xFFFFFFFF, 4096, flags) + WavPackBlock(0, 4096, flags) +
                              WavPackBlock(0, 1000, flags)));
    auto container = LoadLossless(&TQEMTagsContainerWavePack4::ContainerClass, stream);
    ASSERT_TRUE(container->Valid());
    EXPECT_EQ(container->FileInfo.Duration, TKUBStreamInfoUtils::CalcDuration(9192, 44100));
    EXPECT_EQ(container->FileInfo.Codec, u"WavPack (Lossless)");

    // A sample rate of its own (index 15) in a sub-block; a sub-block whose
    // size passes the block ends the walk.
    const std::string rate = std::string("\x67\x02", 2) + std::string("\x40\x1F\0", 3) + '\0';
    // Id 0x67 is 0x27 with the odd-size bit: two words less one byte leave 40 1F 00, little-endian
    // for 8000, and the last zero is padding. In the flags 8 means hybrid and 4 means mono.
    TBytesStream custom(Bytes(WavPackBlock(8000, 8000, 15u << 23 | 8 | 4, rate)));
    container = LoadLossless(&TQEMTagsContainerWavePack4::ContainerClass, custom);
    EXPECT_EQ(container->FileInfo.SampleRate, 8000u);
    EXPECT_EQ(container->FileInfo.Channels, 1);
    EXPECT_EQ(container->FileInfo.Codec, u"WavPack (Hybrid Lossy)");
    // Id 0xA7 is the same sub-block with a three-byte size. Index 15 gives no rate by itself, so
    // the rate stays 0 when the sub-block can't be read.
    TBytesStream broken(Bytes(WavPackBlock(8000, 8000, 15u << 23, std::string("\xA7\xFF\xFF\xFF", 4))));
    EXPECT_EQ(LoadLossless(&TQEMTagsContainerWavePack4::ContainerClass, broken)->FileInfo.SampleRate, 0u);
}

TEST(Lossless, SavingWritesTheTagsAndTheMusePackGains)
{
    // An empty APEv2 record still writes a footer, in front of the ID3v1 block.
    const std::string id3v1 = "TAG" + std::string(125, '\0');
    // Cutting the fixture to 100 bytes leaves a known place for the new tag, which has to start at
    // offset 100.
    TBytesStream ape(Bytes(LosslessFixture("v3990.ape").substr(0, 100) + id3v1));
    auto container = LoadLossless(&TQEMTagsContainerAPE::ContainerClass, ape);
    static_cast<TQEMTagsContainerCommon*>(container.get())->ID3v1()->SetTitle(u"T");
    ASSERT_TRUE(container->SaveToStream(&ape));
    const std::string saved = Text(ape);
    EXPECT_EQ(saved.substr(100, 8), "APETAGEX");
    // The size field counts the items and the footer but no header, so an empty record gives 32.
    // The file then has 100 bytes of audio, 32 of footer and 128 of ID3v1.
    EXPECT_EQ(ReadLE32(saved.data() + 100 + 12), 32u);
    EXPECT_EQ(saved.size(), 100 + 32 + 128u);

    TBytesStream mpc(Bytes(LosslessFixture("sv8.mpc")));
    container = LoadLossless(&TQEMTagsContainerMusePack::ContainerClass, mpc);
    auto* tag = static_cast<TQEMTagsContainerMusePack*>(container.get())->APE();
    EXPECT_EQ(tag->TrackGain(), u"-3.50 dB");
    EXPECT_EQ(tag->AlbumGain(), u""); // a stored 0 sets nothing
    tag->SetTrackGain(u"-6.00 dB");
    ASSERT_TRUE(container->SaveToStream(&mpc));
    const std::string gains = Text(mpc);
    const size_t rg = gains.find("RG");
    ASSERT_NE(rg, std::string::npos);
    // The gain is stored as 64.82 dB less the tag's value, in steps of 1/256 dB: 70.82 * 256 =
    // 18129.92, cut to 18129. It lies behind the two-letter key, a size byte and a version byte.
    EXPECT_EQ(SmallInt(ReadBE16(gains.data() + rg + 4)), SmallInt((64.82 + 6.0) * 256));
    EXPECT_EQ(ReadBE16(gains.data() + rg + 8), 0u); // the empty album gain
    auto reloaded = LoadLossless(&TQEMTagsContainerMusePack::ContainerClass, mpc);
    EXPECT_EQ(static_cast<TQEMTagsContainerMusePack*>(reloaded.get())->APE()->TrackGain(), u"-6.00 dB");

    std::string notTak = LosslessFixture("stereo.tak");
    TBytesStream tak(Bytes(notTak));
    container = LoadLossless(&TQEMTagsContainerTAK::ContainerClass, tak);
    ASSERT_TRUE(container->Valid());
    // The container was loaded from a good file, so this shows that saving checks the signature of
    // the target stream again.
    notTak[0] = 'X';
    TBytesStream changed(Bytes(notTak));
    EXPECT_FALSE(container->SaveToStream(&changed));
}
