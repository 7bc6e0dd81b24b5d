/*
 * Builds small WAVE files in memory and checks what the parser reads from them, then checks the
 * tags container on stored media files. The builders nest: a chunk is wrapped from its data, the
 * format chunk is made from sound parameters, and the whole is put behind a RIFF header. Parse
 * runs the result through TKUBWaveParser and fills the stream information and, if asked, the tags.
 * The last test goes through the tags manager instead, so there the container is chosen and opened
 * as a caller would do it.
 */
#include "version3/Services/KUB.FileFormats.WAV.h"

#include <gtest/gtest.h>

#include "tests/support/TestData.h"
#include "tests/version3/Services/TagTestSupport.h"
#include "version3/Services/QEM.FileFormats.WAV.h"

namespace v3 {
namespace {

using test::TTagBytes;

// A chunk is its four-letter id, the data size as 32 bits in little-endian order, and the data. No
// pad byte is added after data of odd length, although RIFF asks for one; the "odd LIST" case and
// the odd texts in InfoTexts rely on this.
std::string RiffChunk(const std::string& id, const std::string& data)
{
    return id + LE32(std::uint32_t(data.size())) + data;
}

// Writes the 16-byte format body and derives the two dependent fields. For 2 channels of 16 bits a
// sample frame is 2 * 16 / 8 = 4 bytes, and at 44100 Hz that gives 176400 bytes per second.
std::string Format(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits)
{
    const std::uint16_t align = std::uint16_t(channels * bits / 8);
    return RiffChunk("fmt ", LE16(tag) + LE16(channels) + LE32(rate) + LE32(rate * align) + LE16(align) + LE16(bits));
}

// The RIFF size leaves out the id and the size field itself but counts the four letters "WAVE",
// hence the 4.
std::string Riff(const std::string& chunks)
{
    return "RIFF" + LE32(std::uint32_t(chunks.size() + 4)) + "WAVE" + chunks;
}

// With tags left null only the stream information is asked for.
bool Parse(const std::string& bytes, TKUBStreamInfo& info, TKUBFileInfo* tags = nullptr)
{
    TTagBytes stream(bytes);
    return TKUBWaveParser::ParseFile(&stream, info, tags);
}

TEST(V3WaveParserTest, FormatsAndSizes)
{
    // Duration is in milliseconds and follows from the data size: 96000 bytes at 48000 * 4 =
    // 192000 bytes per second are 500 ms. BitRate is in whole kilobits: 176400 * 8 / 1000 = 1411.2
    // becomes 1411. A negative BitDepth marks float samples. An unknown format tag is no failure;
    // only the codec name shows it.
    struct Case {
        const char* What;
        std::string Bytes;
        Cardinal Channels, SampleRate, Duration, BitRate;
        SmallInt BitDepth;
        const char16_t* Codec;
    } cases[] = {
        {"PCM", Riff(Format(1, 2, 44100, 16) + RiffChunk("data", std::string(176400, '\0'))), 2, 44100, 1000, 1411, 16,
         u"WAVE (PCM)"},
        {"float", Riff(Format(3, 1, 48000, 32) + RiffChunk("data", std::string(96000, '\0'))), 1, 48000, 500, 1536, -32,
         u"WAVE (IEEE Float)"},
        {"unknown tag", Riff(Format(0x7777, 1, 8000, 8) + RiffChunk("data", std::string(8000, '\0'))), 1, 8000, 1000, 64,
         8, u"WAVE (Unknown)"},
        // A size of all ones: the rest of the stream.
        {"open-ended data", Riff(Format(1, 1, 8000, 8) + "data" + LE32(0xFFFFFFFF) + std::string(4000, '\0')), 1,
         8000, 500, 64, 8, u"WAVE (PCM)"},
        // An odd chunk without its pad byte: the next header is found again.
        {"odd LIST", Riff(Format(1, 1, 8000, 8) + RiffChunk("LIST", "abcde") + RiffChunk("data", std::string(8000, '\0'))), 1,
         8000, 1000, 64, 8, u"WAVE (PCM)"},
    };
    for (const Case& c : cases) {
        TKUBStreamInfo info;
        EXPECT_TRUE(Parse(c.Bytes, info)) << c.What;
        EXPECT_EQ(info.Channels, c.Channels) << c.What;
        EXPECT_EQ(info.SampleRate, c.SampleRate) << c.What;
        EXPECT_EQ(info.Duration, c.Duration) << c.What;
        EXPECT_EQ(info.BitRate, c.BitRate) << c.What;
        EXPECT_EQ(info.BitDepth, c.BitDepth) << c.What;
        EXPECT_EQ(info.Codec, c.Codec) << c.What;
    }
    // A file needs both a format and a data chunk to be accepted. "not RIFF" swaps only the first
    // four letters of an otherwise well-formed header. In "huge chunk" the JUNK size reaches far
    // past the end, so the letters "data" behind it must not be taken for a chunk.
    struct Refused {
        const char* What;
        std::string Bytes;
    } refused[] = {
        {"no fmt", Riff(RiffChunk("data", std::string(100, '\0')))},
        {"no data", Riff(Format(1, 1, 8000, 8))},
        {"not RIFF", "RIFX" + Riff(Format(1, 1, 8000, 8)).substr(4)},
        {"garbage", Riff(Format(1, 1, 8000, 8) + std::string(5000, '\x01'))},
        {"huge chunk", Riff(Format(1, 1, 8000, 8) + "JUNK" + LE32(0xFFFFFFF0) + "data")},
        {"short", "RIFF"},
    };
    for (const Refused& c : refused) {
        TKUBStreamInfo info;
        EXPECT_FALSE(Parse(c.Bytes, info)) << c.What;
    }
    EXPECT_EQ(TKUBWaveParser::FormatName(85), u"MPEG Layer 3");
    EXPECT_EQ(TKUBWaveParser::FormatName(8193), u"DTS2");
}

TEST(V3WaveParserTest, InfoTexts)
{
    // The name carries two zero bytes and the artist a trailing space; both must be gone from the
    // tags. The length 5 is needed because a string made from the bare literal would end at the
    // first zero.
    const std::string info = RiffChunk("LIST", "INFO" + RiffChunk("INAM", std::string("Name\0", 5) + '\0') +
                                               RiffChunk("IART", "Artist ") + RiffChunk("IPRD", "Product") +
                                               RiffChunk("IGNR", "Rock") + RiffChunk("ITRK", "7") + RiffChunk("ICMT", "skipped"));
    const std::string bytes = Riff(Format(1, 1, 8000, 8) + info + RiffChunk("data", std::string(800, '\0')));
    TKUBStreamInfo stream;
    TKUBFileInfo tags;
    ASSERT_TRUE(Parse(bytes, stream, &tags));
    EXPECT_EQ(tags.Title(), u"Name");
    EXPECT_EQ(tags.Artist(), u"Artist");
    EXPECT_EQ(tags.Album(), u"Product");
    EXPECT_EQ(tags.Genre(), u"Rock");
    EXPECT_EQ(tags.Track(), u"7");
    // A text larger than the file is not read, and ends the chunks.
    TKUBFileInfo none;
    TKUBStreamInfo nothing;
    // The data chunk behind the oversized text is never reached, so the parse fails just as it
    // does without one.
    EXPECT_FALSE(Parse(Riff(Format(1, 1, 8000, 8) + "INAM" + LE32(1000000) + "x" + RiffChunk("data", std::string(800, '\0'))),
                       nothing, &none));
    EXPECT_EQ(none.Title(), u"");
}

TEST(V3WaveContainerTest, ReadOnlyAndFoundByContent)
{
    TQEMTagsManager manager;
    // Only this container is registered, so GetInfo and Find can give no other.
    manager.RegisterContainer(&TQEMTagsContainerWave::ClassInfo);
    EXPECT_EQ(TQEMTagsContainerWave::ClassInfo.Attributes, (TQEMTagsContainerAttributes{tcaCanCheckByContent, tcaReadOnly}));
    std::unique_ptr<TQEMTag> info;
    ASSERT_TRUE(manager.GetInfo(Utf8ToString(TestDataFolder() + "/media/info-list.wav"), info));
    EXPECT_EQ(info->Title(), u"Info Title");
    EXPECT_EQ(info->Artist(), u"Info Artist");
    EXPECT_EQ(info->Album(), u"Info Album");
    EXPECT_EQ(info->StreamInfo.Codec, u"WAVE (PCM)");
    EXPECT_EQ(info->StreamInfo.SampleRate, 8000u);
    EXPECT_EQ(info->StreamInfo.Duration, 1000u);
    ASSERT_TRUE(manager.GetInfo(Utf8ToString(TestDataFolder() + "/media/odd-id3.wav"), info));
    EXPECT_EQ(info->StreamInfo.Duration, 250u);
    EXPECT_EQ(info->StreamInfo.Channels, 1u);

    std::unique_ptr<TQEMTagsContainer> wave;
    ASSERT_TRUE(manager.Find(Utf8ToString(TestDataFolder() + "/media/info-list.wav"), wave));
    // The item in memory accepts the new title, but saving must be refused. The stored media file
    // is opened directly and not as a copy, so a save that went through would change the test data
    // for later runs.
    wave->GetTagItem(0)->SetTitle(u"Changed");
    EXPECT_FALSE(wave->SaveChanges());
}

} // namespace
} // namespace v3
