/*
 * Builds small WAVE files in memory and checks what the parser reads from them: stream figures,
 * codec name and INFO texts. RiffChunk and Format make chunks, Riff wraps them in the file header,
 * and Parse hands the bytes over through a stream that lives for that one call. Three outcomes are
 * told apart: true, false for input that is no usable WAVE, and an exception for a chunk that
 * claims more than the file holds. The container test at the end goes through a tags manager and
 * sample files on disk instead.
 */
#include "version3/Services/Tags/KUB.FileFormats.WAV.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/rtl/Exceptions.h"

#include "tests/support/TestData.h"
#include "tests/support/MediaTestSupport.h"
#include "tests/version3/Services/Tags/TagTestSupport.h"
#include "tests/version3/Services/Tags/TagToolSupport.h"
#include "version3/Services/Tags/QEM.FileFormats.WAV.h"

namespace v3 {
namespace {

using test::TTagBytes;

// The size counts the data alone, without the 8 header bytes. No pad byte is added after odd data:
// a caller that wants a well-formed odd chunk appends '\0' itself, and one that leaves it out
// tests how the parser recovers.
std::string RiffChunk(const std::string& id, const std::string& data)
{
    return id + LE32(std::uint32_t(data.size())) + data;
}

std::string Format(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits)
{
    // Bytes per sample frame: 2 channels of 16 bits give 4, so at 44100 Hz the byte rate written
    // below is 176400.
    const std::uint16_t align = std::uint16_t(channels * bits / 8);
    return RiffChunk("fmt ", LE16(tag) + LE16(channels) + LE32(rate) + LE32(rate * align) + LE16(align) + LE16(bits));
}

std::string Riff(const std::string& chunks)
{
    // The RIFF size covers the four letters "WAVE" as well as the chunks, hence the 4.
    return "RIFF" + LE32(std::uint32_t(chunks.size() + 4)) + "WAVE" + chunks;
}

bool Parse(const std::string& bytes, TKUBStreamInfo& info, TKUBFileInfo* tags = nullptr)
{
    TTagBytes stream(bytes);
    return TKUBWaveParser::ParseFile(&stream, info, tags);
}

TEST(V3WaveParserTest, FormatsAndSizes)
{
    // Duration is in milliseconds and BitRate in thousands of bits a second: 176400 data bytes at
    // 176400 bytes a second last 1000, and 1411200 bits a second become 1411. A negative BitDepth
    // marks float samples. In the odd LIST case the 5 data bytes end at offset 49, where the next
    // header starts, while the pad-byte rule alone would look for it at 50.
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
    // A rate of one byte a second under 5 MB of data: the longest duration
    // there is, not a number past it (the bit rate of 0 then refuses it).
    TKUBStreamInfo slow;
    // 5000000 seconds are 5000000000 milliseconds, more than the 4294967295 a 32-bit Cardinal
    // holds, so the duration has to be clamped and must not wrap.
    Parse(Riff(Format(1, 1, 1, 8) + "data" + LE32(0xFFFFFFFF) + std::string(5000000, '\0')), slow);
    EXPECT_EQ(slow.Duration, std::numeric_limits<Cardinal>::max());
    struct Refused {
        const char* What;
        std::string Bytes;
    } refused[] = {
        {"no fmt", Riff(RiffChunk("data", std::string(100, '\0')))},
        {"no data", Riff(Format(1, 1, 8000, 8))},
        {"not RIFF", "RIFX" + Riff(Format(1, 1, 8000, 8)).substr(4)},
        {"garbage", Riff(Format(1, 1, 8000, 8) + std::string(5000, '\x01'))},
        {"short", "RIFF"},
    };
    // These inputs have to be answered with false; an exception from Parse would fail the test as
    // well.
    for (const Refused& c : refused) {
        TKUBStreamInfo info;
        EXPECT_FALSE(Parse(c.Bytes, info)) << c.What;
    }
    // A chunk in front of the audio that runs past the file hides it: a
    // damaged file, refused with what is wrong.
    for (const char* id : {"JUNK", "LIST", "INAM"}) {
        TKUBStreamInfo info;
        TKUBFileInfo tags;
        // The false size, 0xFFFFFFF0, lies just under the all-ones value that stands for the rest
        // of the stream, so it has to count as an overrun. An intact INFO list without texts comes
        // before it.
        const std::string bytes = Riff(Format(1, 1, 8000, 8) + RiffChunk("LIST", "INFO") + id + LE32(0xFFFFFFF0) +
                                       "INFO" + RiffChunk("data", std::string(800, '\0')));
        try {
            Parse(bytes, info, &tags);
            ADD_FAILURE() << id << " accepted";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), u"The WAVE chunk \"" + Utf8ToString(id) + u"\" states more bytes than the file has");
        }
        // The parser had this object in hand when it raised, so no title may have been left in it.
        EXPECT_EQ(tags.Title(), u"");
    }
    EXPECT_EQ(TKUBWaveParser::FormatName(85), u"MPEG Layer 3");
    EXPECT_EQ(TKUBWaveParser::FormatName(8193), u"DTS2");
}

TEST(V3WaveParserTest, InfoTexts)
{
    // INAM carries two zero bytes after its text, which must not reach the title, and "Artist "
    // loses its trailing blank. IART, IPRD and ITRK have odd lengths and no pad byte, so the next
    // ID follows their text directly.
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
}

TEST(V3WaveParserTest, OddTextsKeepTheirPadBytes)
{
    // An odd text with its pad byte, then texts that hold chunk IDs: the
    // chunks follow the pad-byte rule, and no ID is taken from a text.
    const std::string info = RiffChunk("LIST", "INFO" + RiffChunk("INAM", "abc") + '\0' +
                                                   RiffChunk("ICMT", "LIST\xFF\xFF\xFF\x7F data fmt ") +
                                                   RiffChunk("IART", "Who") + '\0' + RiffChunk("IPRD", "data LIST"));
    // IPRD has 9 bytes and no pad, which makes the LIST data 71 bytes long and puts the data
    // header at offset 115. The duration of 1000 comes out only if that header is found there, and
    // not in the ICMT text, which imitates a LIST chunk of 0x7FFFFFFF bytes.
    const std::string bytes = Riff(Format(1, 1, 8000, 8) + info + RiffChunk("data", std::string(8000, '\0')));
    TKUBStreamInfo stream;
    TKUBFileInfo tags;
    ASSERT_TRUE(Parse(bytes, stream, &tags));
    EXPECT_EQ(tags.Title(), u"abc");
    EXPECT_EQ(tags.Artist(), u"Who");
    EXPECT_EQ(tags.Album(), u"data LIST");
    EXPECT_EQ(stream.Duration, 1000u);
    // The same texts lacking their pad bytes are still found.
    TKUBFileInfo unpadded;
    ASSERT_TRUE(Parse(Riff(Format(1, 1, 8000, 8) + RiffChunk("LIST", "INFO" + RiffChunk("INAM", "abc") +
                                                                          RiffChunk("IART", "Who")) +
                           RiffChunk("data", std::string(8000, '\0'))),
                      stream, &unpadded));
    EXPECT_EQ(unpadded.Title(), u"abc");
    EXPECT_EQ(unpadded.Artist(), u"Who");
}

TEST(V3WaveParserTest, ReadsWhatAnEncoderWrote)
{
    if (!test::HasMediaTool("ffmpeg"))
        GTEST_SKIP() << "ffmpeg not installed";
    TTempDir folder;
    const UnicodeString file = folder.File("info.wav");
    // One second of mono 8-bit sound at 8000 Hz is 8000 data bytes, hence the duration of 1000
    // below. The comment holds chunk IDs, so the rule that no ID is taken from a text is tried on
    // a real encoder's layout too.
    ASSERT_EQ(RunMediaTool({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "anullsrc=r=8000:cl=mono", "-t", "1",
                            "-c:a", "pcm_u8", "-metadata", "title=abc", "-metadata", "comment=LIST data fmt ",
                            "-metadata", "artist=Who", StringToUtf8(file)}),
              0);
    TTagBytes stream(ReadBytes(file));
    TKUBStreamInfo info;
    TKUBFileInfo tags;
    ASSERT_TRUE(TKUBWaveParser::ParseFile(&stream, info, &tags));
    EXPECT_EQ(tags.Title(), u"abc");
    EXPECT_EQ(tags.Artist(), u"Who");
    EXPECT_EQ(info.Duration, 1000u);
}

TEST(V3WaveContainerTest, ReadOnlyAndFoundByContent)
{
    TQEMTagsManager manager;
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
    // The same pointer is filled again, so the checks after this call concern the second file.
    ASSERT_TRUE(manager.GetInfo(Utf8ToString(TestDataFolder() + "/media/odd-id3.wav"), info));
    EXPECT_EQ(info->StreamInfo.Duration, 250u);
    EXPECT_EQ(info->StreamInfo.Channels, 1u);

    std::unique_ptr<TQEMTagsContainer> wave;
    ASSERT_TRUE(manager.Find(Utf8ToString(TestDataFolder() + "/media/info-list.wav"), wave));
    // The title changes in memory only: the read-only attribute makes SaveChanges answer false,
    // and the shared sample file stays as it is.
    wave->GetTagItem(0)->SetTitle(u"Changed");
    EXPECT_FALSE(wave->SaveChanges());
}

} // namespace
} // namespace v3
