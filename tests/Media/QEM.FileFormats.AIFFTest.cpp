/*
 * Builds AIFF files in memory, loads them through the AIFF container and checks the sample rate,
 * the duration, the tag chunk and the bytes left by a save. The helpers nest: the extended number
 * goes into the COMM chunk, and the chunks go into the FORM. A save goes back into the stream the
 * container was loaded from, so the tests compare that stream's bytes and then load it again.
 */
#include "Media/QEM.FileFormats.AIFF.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Common/Common.Bytes.h"
#include "tests/support/MediaTestSupport.h"
#include "tests/support/TestBytes.h"

namespace {

// The size field leaves out the pad byte: "odd" gives size 3 but takes four bytes, so the next
// chunk starts at an even offset.
std::string AiffChunk(const char* id, const std::string& content, bool pad = true)
{
    return std::string(id, 4) + BE32(Cardinal(content.size())) + content +
           (pad && content.size() % 2 ? std::string(1, '\0') : "");
}

// The 80-bit extended form of a value.
std::string AiffExtended(long double value)
{
    // frexp leaves the exponent unspecified for infinity, so its bytes are written directly.
    if (std::isinf(value))
        return "\x7F\xFF" + std::string(8, '\0');
    int exponent;
    const long double fraction = std::frexp(value, &exponent);
    const auto mantissa = static_cast<UInt64>(std::ldexp(fraction, 64));
    // The fraction from frexp lies between 0.5 and 1, while the extended form counts from 1, hence
    // the minus one. 44100 has exponent 16, which gives 15 + 16383 = 16398.
    const Word e = Word(exponent - 1 + 16383);
    std::string s{char(e >> 8), char(e)};
    for (int i = 7; i >= 0; --i)
        s += char(mantissa >> (8 * i));
    return s;
}

std::string AiffComm(long double rate, Cardinal frames = 441000)
{
    return AiffChunk("COMM", std::string("\0\x02", 2) + BE32(frames) + std::string("\0\x10", 2) + AiffExtended(rate));
}

// sizeDelta falsifies the FORM size and leaves the chunks' bytes as they are.
std::string AiffFile(const std::string& chunks, Integer sizeDelta = 0)
{
    return "FORM" + BE32(Cardinal(chunks.size() + 4 + sizeDelta)) + "AIFF" + chunks;
}

std::unique_ptr<TQEMTagsContainer> LoadAiff(TBytesStream& stream)
{
    return TQEMTagsContainer::Create(&TQEMFileContainerAIFF::ContainerClass, &stream, nullptr);
}

std::string AiffTag(const char* title)
{
    TQEMTagID3v2 tag;
    tag.SetTitle(Utf8ToString(title));
    return tag.BuildBytes(0, false);
}

} // namespace

TEST(AIFF, SampleRatesFromTheExtendedNumber)
{
    // Halves round to the even neighbour, so 22050.5 gives 22050 and 22051.5 gives 22052. A rate
    // that rounds to zero or does not fit 32 bits reads as 0, and the file stays valid.
    struct {
        long double rate;
        Cardinal expected;
    } cases[] = {{44100, 44100}, {22050.5L, 22050}, {22051.5L, 22052}, {0.25L, 0},
                 {INFINITY, 0},  {1e12L, 0},        {4294967295.0L, 4294967295u}};
    for (const auto& c : cases) {
        SCOPED_TRACE(double(c.rate));
        TBytesStream stream(Bytes(AiffFile(AiffComm(c.rate) + AiffChunk("SSND", "data"))));
        auto container = LoadAiff(stream);
        EXPECT_TRUE(container->Valid());
        EXPECT_EQ(container->FileInfo.SampleRate, c.expected);
        if (c.expected == 0) {
            EXPECT_EQ(container->FileInfo.Duration, 0u);
        }
    }
    // A NaN has the exponent of infinity with a nonzero fraction.
    const std::string nan = "\x7F\xFF\xC0" + std::string(7, '\0');
    EXPECT_EQ(AIFFSampleRate(reinterpret_cast<const Byte*>(nan.data())), 0u);
    TBytesStream stream(Bytes(AiffFile(AiffComm(44100))));
    EXPECT_EQ(LoadAiff(stream)->FileInfo.Duration, 10000u);
}

TEST(AIFF, ChunksWithPadBytesAndTheTagChunk)
{
    const std::string tail = AiffChunk("ID3 ", AiffTag("Title"));
    struct {
        std::string file;
        const char16_t* title;
    } cases[] = {
        {AiffFile(AiffComm(8000) + AiffChunk("ANNO", "odd") + tail), u"Title"},
        {AiffFile(AiffComm(8000) + AiffChunk("id3 ", AiffTag("Lower"))), u""},
        // A chunk reaching past the FORM size is not read.
        {AiffFile(AiffComm(8000) + tail, -10), u""},
    };
    for (const auto& c : cases) {
        TBytesStream stream(Bytes(c.file));
        auto container = LoadAiff(stream);
        EXPECT_TRUE(container->Valid());
        EXPECT_EQ(static_cast<TQEMFileContainerAIFF*>(container.get())->ID3v2()->Title(), c.title);
    }
    // Another form type, a FORM without chunks, and a file that ends after four bytes.
    for (const std::string& bad : {"FORM" + BE32(4) + "WAVE", AiffFile(""), std::string("RIFF")}) {
        TBytesStream stream(Bytes(bad));
        EXPECT_FALSE(LoadAiff(stream)->Valid());
    }
}

TEST(AIFF, SavingRewritesOnlyTheTagChunkAndTheFormSize)
{
    const std::string audio = AiffComm(8000) + AiffChunk("SSND", "sound");
    // No tag and an empty record: only the FORM size, recomputed without the
    // chunk past it.
    TBytesStream plain(Bytes(AiffFile(audio + AiffChunk("JUNK", std::string(20, 'j')), -10)));
    auto container = LoadAiff(plain);
    ASSERT_TRUE(container->SaveToStream(&plain));
    EXPECT_EQ(ReadBE32(Text(plain).data() + 4), audio.size() + 4);

    TBytesStream stream(Bytes(AiffFile(audio)));
    container = LoadAiff(stream);
    auto* tag = static_cast<TQEMFileContainerAIFF*>(container.get())->ID3v2();
    tag->SetTitle(u"Odd");
    ASSERT_TRUE(container->SaveToStream(&stream));
    std::string saved = Text(stream);
    EXPECT_EQ(saved.substr(12, audio.size()), audio);
    EXPECT_EQ(ReadBE32(saved.data() + 4), saved.size() - 8);
    // The tag chunk follows the 12-byte FORM header and the audio chunks; its size sits 4 bytes
    // in. An even size means that no pad byte follows it.
    const Cardinal tagSize = ReadBE32(saved.data() + 12 + audio.size() + 4);
    EXPECT_EQ(tagSize % 2, 0u);
    EXPECT_EQ(12 + audio.size() + 8 + tagSize, saved.size());
    EXPECT_EQ(LoadAiff(stream)->GetTagItem(0)->Title(), u"Odd");

    auto again = LoadAiff(stream);
    static_cast<TQEMFileContainerAIFF*>(again.get())->ID3v2()->SetDeleteTagOnSaving(true);
    ASSERT_TRUE(again->SaveToStream(&stream));
    EXPECT_EQ(Text(stream), AiffFile(audio));
}
