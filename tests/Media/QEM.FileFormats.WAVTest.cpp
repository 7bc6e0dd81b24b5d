/*
 * Builds small RIFF/WAVE files in memory and checks what TQEMTagsContainerWave reads from them and
 * writes back. WaveChunk makes the chunks, WaveFile wraps them, and LoadWave parses the result
 * from a TBytesStream. The saving test writes into the stream it loaded from and reloads that same
 * stream, so its steps depend on their order.
 */
#include "Media/QEM.FileFormats.WAV.h"

#include <gtest/gtest.h>

#include "Common/Common.Bytes.h"
#include "Media/QEM.Tags.ID3v2.h"
#include "tests/support/MediaTestSupport.h"
#include "tests/support/TestBytes.h"

namespace {

// The size field holds the content length without the pad byte: three bytes of content store 3 but
// occupy 12 bytes with header and pad. With pad set to false, an odd chunk is followed directly by
// the next one, a byte earlier than its size implies.
std::string WaveChunk(const char* id, const std::string& content, bool pad = true)
{
    return std::string(id, 4) + LE32(Cardinal(content.size())) + content +
           (pad && content.size() % 2 ? std::string(1, '\0') : "");
}

std::string WaveFmt(Word tag, Word channels, Cardinal rate, Word bits)
{
    // Two channels of 16 bits give 4 bytes per frame, and 44100 such frames give the byte rate
    // 176400, which turns a data size into a duration.
    const Word align = Word(channels * bits / 8);
    return WaveChunk("fmt ", LE16(tag) + LE16(channels) + LE32(rate) + LE32(rate * align) + LE16(align) + LE16(bits));
}

std::string WaveFile(const std::string& chunks)
{
    // The added 4 covers the word WAVE; the first 8 bytes of the file are not counted.
    return "RIFF" + LE32(Cardinal(chunks.size() + 4)) + "WAVE" + chunks;
}

std::string WaveInfo(const std::string& subChunks)
{
    return WaveChunk("LIST", "INFO" + subChunks);
}

std::string WaveID3(const char* title)
{
    TQEMTagID3v2 tag;
    tag.SetTitle(Utf8ToString(title));
    return tag.BuildBytes(0, false);
}

// An odd number of 8-bit samples, a tenth of a second at 8000 Hz.
const std::string OddWaveData(801, '\x80');

std::unique_ptr<TQEMTagsContainer> LoadWave(TBytesStream& stream)
{
    return TQEMTagsContainer::Create(&TQEMTagsContainerWave::ContainerClass, &stream, nullptr);
}

// The identifiers of the chunks and whether each starts on an even offset.
std::string WaveChunkIDs(const std::string& file)
{
    std::string ids;
    for (size_t p = 12; p + 8 <= file.size();) {
        const Cardinal size = ReadLE32(file.data() + p + 4);
        ids += file.substr(p, 4) + (p % 2 ? "(odd)" : "") + "|";
        // The step skips the pad byte of odd chunks. If a writer left that byte out, the walk
        // would land one byte too far and the collected identifiers would no longer match.
        p += 8 + size + (size & 1);
    }
    return ids;
}

} // namespace

TEST(WAV, StreamInformationFromFmtAndData)
{
    struct {
        Word tag, bits;
        const char16_t* codec;
        bool isFloat;
    } cases[] = {{1, 16, u"WAVE (PCM)", false}, {3, 32, u"WAVE (IEEE Float)", true}, {0xFFFE, 16, u"WAVE (Unknown)", false}};
    for (const auto& c : cases) {
        // The data chunk is a bare header, so the duration has to come from its declared size:
        // 44100 * 16 / 2 = 352800 bytes at 176400 bytes a second is 2000 ms.
        TBytesStream stream(Bytes(WaveFile(WaveFmt(c.tag, 2, 44100, c.bits) + "data" + LE32(44100 * c.bits / 2))));
        auto container = LoadWave(stream);
        ASSERT_TRUE(container->Valid());
        EXPECT_EQ(container->FileInfo.Codec, c.codec);
        EXPECT_EQ(container->FileInfo.BitDepth.IsFloat(), c.isFloat);
        EXPECT_EQ(container->FileInfo.Duration, 2000u);
    }
    TBytesStream stream(Bytes(WaveFile(WaveFmt(1, 2, 44100, 16) + "data" + LE32(1764000))));
    EXPECT_EQ(LoadWave(stream)->FileInfo.Duration, 10000u);
    // No data chunk, no fmt chunk, and zero channels, which makes the byte rate 0 and leaves
    // nothing to divide by.
    for (const std::string& bad : {WaveFile(WaveFmt(1, 2, 44100, 16)), WaveFile(WaveChunk("data", "x")),
                                   WaveFile(WaveFmt(1, 0, 44100, 16) + WaveChunk("data", "xx"))}) {
        TBytesStream s(Bytes(bad));
        EXPECT_FALSE(LoadWave(s)->Valid());
    }
}

TEST(WAV, MetadataAfterOddChunksUnderBothSpellings)
{
    // The literals convert to std::string up to their first zero byte, so IART holds the 9 bytes
    // of " Someone " and gets a pad byte. The expected artist has lost the surrounding spaces.
    const std::string info = WaveInfo(WaveChunk("INAM", "List title\0", true) + WaveChunk("IART", " Someone \0"));
    struct {
        std::string chunks;
        const char16_t* title;
        const char16_t* artist;
    } cases[] = {
        {WaveChunk("data", OddWaveData) + WaveChunk("id3 ", WaveID3("Lower")), u"Lower", u""},
        {WaveChunk("data", OddWaveData) + WaveChunk("ID3 ", WaveID3("Upper")) + info, u"Upper", u""},
        // A writer that left out the pad byte: found again nearby.
        {WaveChunk("data", OddWaveData, false) + info, u"List title", u"Someone"},
        {WaveChunk("data", OddWaveData + "e") + info, u"List title", u"Someone"},
    };
    for (const auto& c : cases) {
        TBytesStream stream(Bytes(WaveFile(WaveFmt(1, 1, 8000, 8) + c.chunks)));
        auto container = LoadWave(stream);
        ASSERT_TRUE(container->Valid());
        TQEMTag* tag = container->GetTagItem(0);
        EXPECT_EQ(tag->Title(), c.title);
        // The second case has an artist in its INFO list but expects none: once an ID3 chunk is
        // read, the list does not fill the gaps.
        EXPECT_EQ(tag->Artist(), c.artist);
    }
}

TEST(WAV, SavingMovesTheAudioDownAndAppendsPaddedMetadata)
{
    const std::string labels = WaveChunk("LIST", "adtllabl");
    const std::string chunks = WaveFmt(1, 1, 8000, 8) + WaveInfo(WaveChunk("INAM", "Old\0")) + labels +
                               WaveChunk("data", OddWaveData) + WaveChunk("id3 ", WaveID3("Old"));
    TBytesStream stream(Bytes(WaveFile(chunks)));
    auto container = LoadWave(stream);
    ASSERT_TRUE(container->Valid());
    TQEMTag* tag = container->GetTagItem(0);
    EXPECT_EQ(tag->Title(), u"Old");
    tag->SetTitle(u"New");
    tag->SetArtist(u"Odd");
    ASSERT_TRUE(container->SaveToStream(&stream));
    const std::string saved = Text(stream);
    // The old INFO list in front of the audio is gone and a new one follows it; the first LIST is
    // the label list, which must survive.
    EXPECT_EQ(WaveChunkIDs(saved), "fmt |LIST|data|LIST|ID3 |");
    EXPECT_NE(saved.find(labels), std::string::npos);
    EXPECT_NE(saved.find(WaveChunk("INAM", std::string("New\0", 4)) + WaveChunk("IART", std::string("Odd\0", 4))),
              std::string::npos);
    // The RIFF size must follow the new file length, less the 8 bytes in front of what it counts.
    EXPECT_EQ(ReadLE32(saved.data() + 4), saved.size() - 8);
    auto reloaded = LoadWave(stream);
    EXPECT_EQ(reloaded->GetTagItem(0)->Title(), u"New");

    // An empty record leaves no metadata chunk.
    reloaded->GetTagItem(0)->Clear();
    ASSERT_TRUE(reloaded->SaveToStream(&stream));
    const std::string cleared = Text(stream);
    EXPECT_EQ(WaveChunkIDs(cleared), "fmt |LIST|data|");
    EXPECT_EQ(ReadLE32(cleared.data() + 4), cleared.size() - 8);
}
