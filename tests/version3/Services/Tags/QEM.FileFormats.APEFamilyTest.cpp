// The containers of the formats that carry APEv2 tags: Monkey's Audio,
// Musepack, WavPack and TAK, and True Audio and OptimFROG through ORVOSE's
// containers; fixtures as mutagen reads them, headers built from the
// formats' layouts, and saves that TagLib reads back.
#include <gtest/gtest.h>

#include <taglib/apefile.h>
#include <taglib/apetag.h>
#include <taglib/mpcfile.h>
#include <taglib/wavpackfile.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "Common/Common.Bytes.h"
#include "version3/Services/Tags/QEM.FileFormats.APE.h"
#include "version3/Services/Tags/QEM.FileFormats.MPC.h"
#include "version3/Services/Tags/QEM.FileFormats.Media.h"
#include "version3/Services/Tags/QEM.FileFormats.TAK.h"
#include "version3/Services/Tags/QEM.FileFormats.WV.h"
#include "tests/support/TestData.h"
#include "tests/support/TestFolder.h"
#include "tests/version3/Services/Tags/TagTestSupport.h"

namespace v3 {
namespace {

using test::Edited;
using test::TTagBytes;

using test::Fixture;

// A file that can't be opened gives an empty string, not an error.
std::string FileBytes(const std::string& APath)
{
    std::ifstream in(APath, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The formats in the order the units register them.
class APEFamilyTest : public ::testing::Test {
protected:
    // Both WavPack classes are registered; the fixture table below expects the .wv files to go to
    // TQEMTagsContainerWavePack, while the block header test creates TQEMTagsContainerWavePack4
    // directly.
    APEFamilyTest()
    {
        for (const TQEMTagsContainerClass* c :
             {&TQEMTagsContainerAPE::ContainerClass, &TQEMTagsContainerMusePack::ContainerClass,
              &TQEMTagsContainerOptimFROG::ContainerClass, &TQEMTagsContainerTAK::ContainerClass,
              &TQEMTagsContainerTTA::ContainerClass, &TQEMTagsContainerWavePack::ContainerClass,
              &TQEMTagsContainerWavePack4::ContainerClass})
            Manager.RegisterContainer(c);
    }

    // Creates the given class without letting the manager choose one, so bytes that don't fit show
    // as Loaded() being false and not as a null container.
    std::unique_ptr<TQEMTagsContainer> Load(const std::string& ABytes, const TQEMTagsContainerClass* AClass)
    {
        TTagBytes stream(ABytes);
        return TQEMTagsContainer::Create(AClass, &stream, 0);
    }

    // Gives the first tag of that name, or null if the container has none. The container keeps the
    // ownership, so the pointer must not be used after it is gone or replaced.
    TQEMTag* TagNamed(TQEMTagsContainer* AContainer, std::u16string_view AName)
    {
        for (Integer i = 0; i < AContainer->GetTagCount(); ++i)
            if (AContainer->GetTagItem(i)->TagName == AName)
                return AContainer->GetTagItem(i);
        return nullptr;
    }

    TQEMTagsManager Manager;
    TTestFolder Folder{"v3-ape-family"};
};

TEST_F(APEFamilyTest, FixturesGiveTheStreamValuesMutagenGives)
{
    // Durations are in milliseconds. The Musepack rows expect a bit depth of 0, and an empty codec
    // stands for a container that names none.
    struct {
        const char* File;
        const char16_t* Container;
        Cardinal Rate, Channels;
        SmallInt Bits;
        Cardinal Duration;
        const char16_t* Codec;
        const char16_t* Title;
    } cases[] = {
        {"v3990.ape", u"TQEMTagsContainerAPE", 44100, 2, 16, 15069, u"Monkey's Audio v3.990", u"Header v3990.ape"},
        {"v3970.ape", u"TQEMTagsContainerAPE", 44100, 2, 16, 13386, u"Monkey's Audio v3.970", u"Header v3970.ape"},
        {"sv8.mpc", u"TQEMTagsContainerMusePack", 44100, 2, 0, 10000, u"", u"Header sv8.mpc"},
        // mutagen takes off the decoder's delay of 576 samples (2388 ms).
        {"sv7.mpc", u"TQEMTagsContainerMusePack", 48000, 2, 0, 2400, u"", u"Header sv7.mpc"},
        {"stereo.tak", u"TQEMTagsContainerTAK", 44100, 2, 16, 2000, u"", u"Header stereo.tak"},
        {"stereo.ofr", u"TQEMTagsContainerOptimFROG", 44100, 2, 16, 22676, u"OptimFROG (extra)", u"Header stereo.ofr"},
        {"tone.tta", u"TQEMTagsContainerTTA", 8000, 1, 16, 1000, u"", u"T\u00EDtulo"},
        {"tone.wv", u"TQEMTagsContainerWavePack", 8000, 1, 16, 1000, u"WavPack (Lossless)", u"T\u00EDtulo"},
        {"hybrid.wv", u"TQEMTagsContainerWavePack", 8000, 1, 16, 1000, u"WavPack (Hybrid Lossy)", u"Hybrid Tone"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        std::unique_ptr<TQEMTagsContainer> container;
        ASSERT_TRUE(Manager.Find(Utf8ToString(TestDataFolder() + "/media/" + c.File), container));
        EXPECT_EQ(UnicodeString(container->Class()->Name), c.Container);
        TQEMTag info;
        container->GetMergedInfo(&info);
        EXPECT_EQ(info.StreamInfo.SampleRate, c.Rate);
        EXPECT_EQ(info.StreamInfo.Channels, c.Channels);
        EXPECT_EQ(info.StreamInfo.BitDepth, c.Bits);
        EXPECT_EQ(info.StreamInfo.Duration, c.Duration);
        EXPECT_EQ(info.StreamInfo.Codec, c.Codec);
        // The stream size is what remains of the file without its tags: 1000 bytes with 200 bytes
        // of tags would give 800.
        EXPECT_EQ(info.StreamInfo.Size, container->FileSize() - container->GetTagsSize());
        EXPECT_EQ(info.Title(), c.Title);
    }
}

// Writes a single 32-byte header with the rate fixed at 1000 Hz, so that a count of samples is
// also a duration in milliseconds. It has no field for the blocks in a frame; the reader must
// derive them from the version and the compression level.
std::string OldMonkeyHeader(Word AVersion, Word ACompression, Cardinal AFrames, Cardinal AFinalBlocks)
{
    return "MAC " + LE16(AVersion) + LE16(ACompression) + LE16(0) + LE16(2) + LE32(1000) + LE32(0) + LE32(0) +
           LE32(AFrames) + LE32(AFinalBlocks) + std::string(64, '\0');
}

// Two parts: a descriptor of 52 bytes, which names its own length and that of the 24-byte header
// behind it. The blocks of the last frame are stored before the number of frames, the reverse of
// the parameter order.
std::string NewMonkeyHeader(Cardinal ABlocksPerFrame, Cardinal AFrames, Cardinal AFinalBlocks, Cardinal ARate)
{
    const std::string descriptor = "MAC " + LE16(3990) + LE16(0) + LE32(52) + LE32(24) + std::string(36, '\0');
    return descriptor + LE16(2000) + LE16(0) + LE32(ABlocksPerFrame) + LE32(AFinalBlocks) + LE32(AFrames) +
           LE16(16) + LE16(2) + LE32(ARate) + std::string(64, '\0');
}

TEST_F(APEFamilyTest, MonkeysAudioCountsItsSamplesIn64Bits)
{
    // The last frame has its own block count, so the total is the blocks a frame times the frames
    // before it, plus that count: 73728 * 9 + 1000 = 664552. Version 3800 shows the choice by
    // level: 73728 blocks at level 4000, but 9216 at level 3000.
    struct {
        const char* Name;
        std::string Header;
        Cardinal Duration; // ms; the rate is 1000 Hz, so also samples
    } cases[] = {
        {"3930: 73728 blocks a frame", OldMonkeyHeader(3930, 2000, 10, 1000), 664552},
        {"3950: 294912 blocks a frame", OldMonkeyHeader(3950, 2000, 10, 1000), 294912 * 9 + 1000},
        {"3800 at level 4000", OldMonkeyHeader(3800, 4000, 2, 5), 73728 + 5},
        {"3800 at level 3000", OldMonkeyHeader(3800, 3000, 2, 5), 9216 + 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto container = Load(c.Header, &TQEMTagsContainerAPE::ContainerClass);
        ASSERT_TRUE(container->Loaded());
        EXPECT_EQ(container->StreamInfo.Duration, c.Duration);
    }
    // 20000 frames of 294912 blocks pass 2^32 samples.
    auto longFile = Load(NewMonkeyHeader(294912, 20000, 100, 10000), &TQEMTagsContainerAPE::ContainerClass);
    ASSERT_TRUE(longFile->Loaded());
    // 5897945188 samples at 10000 Hz are 589794518.8 ms. A 32-bit count would wrap to 1602977892
    // samples and give about 160297789 ms instead.
    EXPECT_EQ(longFile->StreamInfo.Duration, Cardinal((294912ull * 19999 + 100) / 10 + 1)); // 0.8 ms rounds up
    EXPECT_EQ(longFile->StreamInfo.Codec, u"Monkey's Audio v3.990");

    // Refused in turn: a header that ends after its signature, one without frames, one with a rate
    // of 0, by which the duration can't be divided, and a foreign signature.
    for (const std::string& bad : {std::string("MAC "), OldMonkeyHeader(3930, 2000, 0, 0),
                                   NewMonkeyHeader(294912, 1, 100, 0), std::string("FLAC") + std::string(60, 0)})
        EXPECT_FALSE(Load(bad, &TQEMTagsContainerAPE::ContainerClass)->Loaded());
}

// The size counts the two key letters and the size byte itself, hence the 3. It is written as one
// byte, and Musepack uses the high bit of a size byte to say that another follows, so the body may
// hold at most 124 bytes.
std::string Packet(const char* AKey, const std::string& ABody)
{
    return std::string(AKey, 2) + char(ABody.size() + 3) + ABody;
}

std::string MusepackV8(const std::string& AGainValues)
{
    // Four bytes of checksum and the stream version 8 come first. The sample count has 7 bits to a
    // byte, so 81 00 is 128; the next 00 is the silence at the start. The top three bits of 20
    // give rate index 1, 48000 Hz, and the top four of 10 give the channels less one. The explicit
    // length keeps the zero bytes in the string.
    const std::string sh = std::string(4, '\0') + '\x08' + std::string("\x81\x00\x00\x20\x10", 5);
    return "MPCK" + Packet("SH", sh) + Packet("RG", '\x01' + AGainValues) + Packet("AP", std::string(100, 'a'));
}

std::string BE16(Word AValue)
{
    return {char(AValue >> 8), char(AValue)};
}

TEST_F(APEFamilyTest, MusepackHeadersAndReplayGain)
{
    // Bits 16-17 of the second word pick the rate, whatever the low bits hold.
    auto v7 = Load("MP+\x07" + LE32(10) + LE32(0x0001FFFF) + LE32(0) + LE32(0) + LE32(100u << 20) +
                       std::string(64, '\0'),
                   &TQEMTagsContainerMusePack::ContainerClass);
    ASSERT_TRUE(v7->Loaded());
    EXPECT_EQ(v7->StreamInfo.SampleRate, 48000u);
    // 10 * 1152 + 100 = 11620 samples last 242.08 ms at 48000 Hz; the added half makes the cast
    // round to 242.
    EXPECT_EQ(v7->StreamInfo.Duration, Cardinal((10 * 1152 + 100) * 1000 / 48000.0 + 0.5));

    // 128 samples at 48000 Hz, two channels; a track gain of 0 is none, and
    // an album gain whose value a cut would lower at every save.
    const std::string file = MusepackV8(BE16(0) + BE16(0) + BE16(14546) + BE16(0));
    auto v8 = Load(file, &TQEMTagsContainerMusePack::ContainerClass);
    ASSERT_TRUE(v8->Loaded());
    EXPECT_EQ(v8->StreamInfo.SampleRate, 48000u);
    EXPECT_EQ(v8->StreamInfo.Channels, 2u);
    TQEMTag info;
    v8->GetMergedInfo(&info);
    EXPECT_EQ(info.TrackGain(), 0.0f);
    // The packet stores 64.82 less the gain, in steps of 1/256 dB: 14546 / 256 = 56.8203 leaves
    // 7.9997 dB. The 0 of the track gain is not put through this formula, or it would read as
    // 64.82 dB.
    EXPECT_NEAR(info.AlbumGain(), 64.82 - 14546 / 256.0, 0.0001);

    // An unchanged value is written back as it was read.
    {
        TTagBytes same(file);
        TQEMFileEdits edits;
        ASSERT_TRUE(v8->Save(&same, edits));
        // The zeros must come back as zeros. A missing track gain written as a gain of 0 dB would
        // be stored as 16594, which is 64.82 * 256 rounded.
        EXPECT_NE(Edited(file, edits).find(Packet("RG", '\x01' + BE16(0) + BE16(0) +
                                                            BE16(14546) + BE16(0))),
                  std::string::npos);
    }
    // A save writes the merged values back into the packet, in place.
    static_cast<TQEMTagsContainerMusePack*>(v8.get())->APE()->SetTrackGain(-2.25f);
    static_cast<TQEMTagsContainerMusePack*>(v8.get())->APE()->SetTrackPeak(0.5f);
    TTagBytes stream(file);
    TQEMFileEdits edits;
    ASSERT_TRUE(v8->Save(&stream, edits));
    const std::string saved = Edited(file, edits);
    // The audio packet is looked for with its header and whole body, so a replay-gain packet that
    // grew or ran over its neighbour would show here.
    EXPECT_NE(saved.find(Packet("AP", std::string(100, 'a'))), std::string::npos);
    auto again = Load(saved, &TQEMTagsContainerMusePack::ContainerClass);
    TQEMTag savedInfo;
    again->GetMergedInfo(&savedInfo);
    // In steps of 1/256 dB, -2.25 becomes 17170 and reads back as -2.2503, so an exact comparison
    // can't be used for a gain that went through the packet.
    EXPECT_NEAR(savedInfo.TrackGain(), -2.25, 0.01);
    EXPECT_NEAR(savedInfo.TrackPeak(), 0.5, 0.001);
    EXPECT_NEAR(savedInfo.AlbumGain(), 64.82 - 14546 / 256.0, 0.0001);
}

// Makes a 32-byte header and 4 bytes of data. The size field leaves out the first 8 bytes and so
// holds 28; the next block begins at that size plus 8.
std::string WavPackBlock(Cardinal ATotal, Cardinal ABlockSamples, Cardinal AFlags)
{
    return "wvpk" + LE32(24 + 4) + LE16(0x410) + LE16(0) + LE32(ATotal) + LE32(0) + LE32(ABlockSamples) +
           LE32(AFlags) + LE32(0) + "abcd";
}

TEST_F(APEFamilyTest, WavPackBlockHeaders)
{
    // In the flags, bits 23 to 26 are the rate index, the low two bits the bytes a sample less
    // one, 4 is mono and 8 is hybrid. A total of 0xFFFFFFFF means unknown, so the samples of the
    // blocks are added: 22050 + 22050 = 44100, one second. Index 15 names no rate, and with no
    // RIFF header to ask, 44100 Hz, 2 channels and 16 bits are expected, although the flags say
    // mono.
    struct {
        const char* Name;
        std::string File;
        Cardinal Rate, Channels;
        SmallInt Bits;
        Cardinal Duration;
        const char16_t* Codec;
    } cases[] = {
        // Index 9 is 44100 Hz; 2 bytes a sample, mono.
        {"stored count", WavPackBlock(44100, 100, 9u << 23 | 4 | 1), 44100, 1, 16, 1000, u"WavPack (Lossless)"},
        {"counted blocks", WavPackBlock(0xFFFFFFFF, 22050, 9u << 23 | 2 | 8) + WavPackBlock(0xFFFFFFFF, 22050, 0),
         44100, 2, 24, 1000, u"WavPack (Hybrid Lossy)"},
        {"unknown rate without RIFF", std::string(10, 'x') + WavPackBlock(44100, 1, 15u << 23 | 4), 44100, 2, 16,
         1000, u"WavPack (Lossless)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto container = Load(c.File, &TQEMTagsContainerWavePack4::ContainerClass);
        ASSERT_TRUE(container->Loaded());
        EXPECT_EQ(container->StreamInfo.SampleRate, c.Rate);
        EXPECT_EQ(container->StreamInfo.Channels, c.Channels);
        EXPECT_EQ(container->StreamInfo.BitDepth, c.Bits);
        EXPECT_EQ(container->StreamInfo.Duration, c.Duration);
        EXPECT_EQ(container->StreamInfo.Codec, c.Codec);
    }
    // The search for the first block has a limit: 10 foreign bytes in front are passed over above,
    // 5000 are too many.
    EXPECT_FALSE(Load(std::string(5000, 'x') + WavPackBlock(1, 1, 0), &TQEMTagsContainerWavePack4::ContainerClass)
                     ->Loaded());
}

TEST_F(APEFamilyTest, TakNeedsItsSignatureToLoadAndSave)
{
    std::string notTak = Fixture("stereo.tak");
    notTak[0] = 'x';
    EXPECT_FALSE(Load(notTak, &TQEMTagsContainerTAK::ContainerClass)->Loaded());
    auto tak = Load(Fixture("stereo.tak"), &TQEMTagsContainerTAK::ContainerClass);
    ASSERT_TRUE(tak->Loaded());
    // The container was loaded from good bytes, but the stream to save into has lost its
    // signature. Save must therefore look at the stream again and, when it refuses, leave no edits
    // that a caller could apply.
    TTagBytes other(notTak);
    TQEMFileEdits edits;
    EXPECT_FALSE(tak->Save(&other, edits));
    EXPECT_TRUE(edits.empty());
}

// Where the audio ends: at the APEv2 tag with any header in front of it,
// else at the ID3v1 block.
size_t AudioEnd(const std::string& AFile)
{
    TTagBytes stream(AFile);
    const TQEMTagAPEv2Footer footer = TQEMTagAPEv2::ReadFooter(&stream);
    // When no APEv2 footer fits, End is used: the start of the ID3v1 block, or the end of the file
    // without one.
    size_t end = size_t(footer.Fits() ? footer.Start() : footer.End);
    // Start() is taken as the first item, since the size in an APEv2 footer doesn't count the
    // 32-byte header: items at 1032 with a header in front give 1000. The check for 32 keeps the
    // unsigned subtraction from wrapping in a short file.
    if (end >= 32 && AFile.compare(end - 32, 8, "APETAGEX") == 0)
        end -= 32;
    return end;
}

// The audio of a file: after any ID3v2 tag and, in Musepack, from its audio
// packet on (its replay-gain packet is rewritten), up to the tags at the end.
std::string AudioOf(const std::string& AFile)
{
    // The first 10 bytes are the ID3v2 header, which is enough to tell the length of the tag.
    // Without such a tag the audio starts at 0.
    size_t start = AFile.compare(0, 3, "ID3") == 0 ? size_t(TQEMTagID3v2::GetTagSize(AFile.substr(0, 10))) : 0;
    if (AFile.compare(start, 4, "MPCK") == 0)
        start = AFile.find("AP", start);
    return AFile.substr(start, AudioEnd(AFile) - start);
}

TEST_F(APEFamilyTest, AfterASaveTagLibReadsOurValuesAndTheAudioStays)
{
    for (const char* name : {"v3990.ape", "sv8.mpc", "tone.wv", "hybrid.wv", "stereo.tak", "tone.tta", "stereo.ofr"}) {
        SCOPED_TRACE(name);
        // The fixture stays as it is: the test saves to a copy in its own folder and keeps the old
        // bytes for the comparison.
        const std::string path = Folder.Native(name), before = Fixture(name);
        std::filesystem::copy_file(TestDataFolder() + "/media/" + name, path);
        std::unique_ptr<TQEMTagsContainer> container;
        ASSERT_TRUE(Manager.Find(Utf8ToString(path), container));
        TQEMTag* ape = TagNamed(container.get(), u"APE");
        ASSERT_NE(ape, nullptr);
        ape->SetTitle(u"A title of the older generation, longer than before");
        ape->SetArtist(u"K\u00FCnstler");
        ape->SetTrackGain(-4.5f);
        ASSERT_TRUE(container->SaveChanges());

        const std::string after = FileBytes(path);
        // Compared with == inside EXPECT_TRUE, so that a failure doesn't print two whole audio
        // streams.
        EXPECT_TRUE(AudioOf(after) == AudioOf(before));
        std::unique_ptr<TQEMTag> info;
        ASSERT_TRUE(Manager.GetInfo(Utf8ToString(path), info));
        EXPECT_EQ(info->Title(), u"A title of the older generation, longer than before");
        EXPECT_EQ(info->Artist(), u"K\u00FCnstler");
        EXPECT_NEAR(info->TrackGain(), -4.5, 0.01); // Musepack's packet holds 1/256 dB
        // The file has been read anew with a longer tag, so an equal duration shows that the tag's
        // bytes aren't taken for audio.
        EXPECT_EQ(info->StreamInfo.Duration, container->StreamInfo.Duration);

        // The tag belongs to the TagLib file object and is valid just as long as that lives, so
        // the file is kept in a variable outside the branches. It stays null for the formats
        // without a branch.
        TagLib::APE::Tag* tag = nullptr;
        std::unique_ptr<TagLib::File> file;
        if (std::string(name).ends_with(".ape"))
            tag = static_cast<TagLib::APE::File*>((file = std::make_unique<TagLib::APE::File>(path.c_str())).get())
                      ->APETag();
        else if (std::string(name).ends_with(".mpc"))
            tag = static_cast<TagLib::MPC::File*>((file = std::make_unique<TagLib::MPC::File>(path.c_str())).get())
                      ->APETag();
        else if (std::string(name).ends_with(".wv"))
            tag = static_cast<TagLib::WavPack::File*>(
                      (file = std::make_unique<TagLib::WavPack::File>(path.c_str())).get())
                      ->APETag();
        if (!file)
            continue; // TagLib reads no TAK, OptimFROG, nor a True Audio file's APEv2 tag
        ASSERT_TRUE(file->isValid());
        ASSERT_NE(tag, nullptr);
        EXPECT_EQ(tag->title().to8Bit(true), "A title of the older generation, longer than before");
        EXPECT_EQ(tag->artist().to8Bit(true), "K\xC3\xBCnstler");
        // The gain is stored as text with two decimals and its unit, and TagLib lists the keys of
        // APE items in upper case.
        EXPECT_EQ(tag->itemListMap()["REPLAYGAIN_TRACK_GAIN"].toString().to8Bit(), "-4.50 dB");
    }
}

// A True Audio file whose APEv2 tag holds what this generation's record
// cannot: a comment past its caps and Media's own fields.
TEST_F(APEFamilyTest, TrueAudioKeepsMediasLongerTextsAfterATitleEdit)
{
    const std::string tta = Fixture("tone.tta");
    // What follows from this offset on is dropped and replaced by a tag built by hand below, so
    // the audio in front is that of the fixture.
    const size_t apeStart = tta.find("APETAGEX");
    const std::string comment(300, 'c'), link = "http://example.org/" + std::string(1000, 'l');
    std::string items;
    // An item is the length of its value, its flags, the key, a zero byte and the value, which has
    // no end mark: "Title" with "Old" takes 4 + 4 + 5 + 1 + 3 = 17 bytes. The link has 1019
    // characters.
    for (const auto& [key, value] : {std::pair<std::string, std::string>{"Title", "Old"}, {"Comment", comment},
                                     {"URL", link}, {"MOOD", "calm"}, {"ISRC", "XX0000000001"}})
        items += LE32(Cardinal(value.size())) + LE32(0) + key + '\0' + value;
    // The tag ends in a footer without a header in front. Its size counts the items and the 32
    // bytes of the footer, and the 5 must match the number of items in the loop above.
    const std::string file = tta.substr(0, apeStart) + items + "APETAGEX" + LE32(2000) +
                             LE32(Cardinal(items.size() + 32)) + LE32(5) + LE32(0) + std::string(8, '\0');
    const std::string path = Folder.Native("long.tta");
    // The temporary stream is closed at the end of this statement, so the whole file is on disk
    // before the manager reads it.
    std::ofstream(path, std::ios::binary) << file;

    std::unique_ptr<TQEMTagsContainer> container;
    ASSERT_TRUE(Manager.Find(Utf8ToString(path), container));
    TQEMTag* ape = TagNamed(container.get(), u"APE");
    EXPECT_EQ(ape->Comment().size(), 300u);
    EXPECT_EQ(ape->Link().size(), 256u); // this generation's cap
    ape->SetTitle(u"New title");
    ASSERT_TRUE(container->SaveChanges());

    const std::string after = FileBytes(path);
    EXPECT_EQ(after.substr(0, apeStart), tta.substr(0, apeStart));
    TTagBytes saved(after);
    TQEMTagAPEv2 reread(&saved);
    EXPECT_EQ(reread.Title(), u"New title");
    EXPECT_EQ(reread.Comment(), Utf8ToString(comment));
    // The link is looked for in the raw bytes because Link() gives no more than 256 characters. A
    // save that wrote the capped text back would lose the other 763.
    EXPECT_NE(after.find(link), std::string::npos);
    EXPECT_EQ(reread.CustomFields().GetValue("MOOD"), "calm");
    EXPECT_EQ(reread.CustomFields().GetValue("ISRC"), "XX0000000001");
}

TEST_F(APEFamilyTest, DeletingTheTagOfTrueAudioKeepsTheAudio)
{
    const std::string path = Folder.Native("tone.tta"), before = Fixture("tone.tta");
    std::filesystem::copy_file(TestDataFolder() + "/media/tone.tta", path);
    std::unique_ptr<TQEMTagsContainer> container;
    ASSERT_TRUE(Manager.Find(Utf8ToString(path), container));
    // Deleted is a mark that takes effect with SaveChanges; until then the file keeps its tag.
    TagNamed(container.get(), u"APE")->Deleted = true;
    ASSERT_TRUE(container->SaveChanges());
    ASSERT_TRUE(Manager.Find(Utf8ToString(path), container));
    // The container still offers an APE tag when the file has none, so the removal shows in a size
    // of 0 and not in a null pointer.
    EXPECT_EQ(TagNamed(container.get(), u"APE")->TagSize, 0);
    EXPECT_TRUE(AudioOf(FileBytes(path)) == AudioOf(before));
}

} // namespace
} // namespace v3
