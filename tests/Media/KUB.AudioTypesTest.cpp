/*
 * Pins down the arithmetic and text forms of the audio type helpers. Each group mixes ordinary
 * values with edge cases such as zero divisors, unnamed channel counts and unreadable gain texts,
 * where the helpers answer zero, an empty text or the bare number.
 */
#include "Media/KUB.AudioTypes.h"

#include <gtest/gtest.h>

TEST(KUBBitDepth, PutCapsAndNamesFloat)
{
    TKUBBitDepth d;
    // 600 is cut to the limit of 512, and without the float mark Raw is the plain number.
    d.Put(600, false);
    EXPECT_EQ(d.Raw, 512);
    d.Put(24, true);
    EXPECT_EQ(d.ToString(), u"24 bit float");
    EXPECT_EQ(d.ToInteger(), 24);
    d.Put(16, false);
    EXPECT_EQ(d.ToString(), u"16 bit");
    d.Reset();
    EXPECT_EQ(d.ToString(), u"");
}

TEST(KUBStreamInfoUtils, ArithmeticAndZeroDivisors)
{
    // Bytes and milliseconds give kilobits per second: 4000000 * 8 / 250000 = 128.
    EXPECT_EQ(TKUBStreamInfoUtils::CalcBitrate(4000000, 250000), 128u);
    EXPECT_EQ(TKUBStreamInfoUtils::CalcBitrate(4000000, 0), 0u);
    EXPECT_EQ(TKUBStreamInfoUtils::CalcDuration(441000, 44100), 10000u);
    EXPECT_EQ(TKUBStreamInfoUtils::CalcDuration(441000, 0), 0u);
    // 16 bits in 2 channels make blocks of 4 bytes, so 1764000 bytes are 441000 blocks, or 10
    // seconds.
    EXPECT_EQ(TKUBStreamInfoUtils::CalcDuration(1764000, 16, 2, 44100), 10000u);
    // A block of less than one byte has no samples to count.
    EXPECT_EQ(TKUBStreamInfoUtils::CalcDuration(1764000, 4, 1, 44100), 0u);
    EXPECT_EQ(TKUBStreamInfoUtils::CalcDuration(1764000, 16, 0, 44100), 0u);
    EXPECT_EQ(TKUBStreamInfoUtils::CalcFileSize(1000, 0, 500), 0);
    // 1000 * 500 / 2000 = 250; a zero in the middle place gives 0 instead of a division.
    EXPECT_EQ(TKUBStreamInfoUtils::CalcFileSize(1000, 2000, 500), 250);
    // Halves go to even.
    EXPECT_EQ(TKUBStreamInfoUtils::CalcBitrate(5, 16), 2u);
    // 3 * 8 / 16 is 1.5 and goes up to 2, while the 2.5 above goes down to 2.
    EXPECT_EQ(TKUBStreamInfoUtils::CalcBitrate(3, 16), 2u);
}

TEST(KUBStreamInfo, MergeFillsOnlyUnknownFields)
{
    TKUBStreamInfo own, source;
    own.BitRate = 320;
    source.BitRate = 128;
    source.Codec = u"MP3";
    source.SampleRate = 44100;
    own.Merge(source);
    EXPECT_EQ(own.BitRate, 320u);
    EXPECT_EQ(own.Codec, u"MP3");
    EXPECT_EQ(own.SampleRate, 44100u);
    EXPECT_NE(own, source);
    own.Reset();
    EXPECT_EQ(own, TKUBStreamInfo());
}

TEST(KUBAudioTypes, ChannelNamesAndReplayGainText)
{
    const std::pair<Integer, const char16_t*> names[] = {
        {1, u"Mono"}, {2, u"Stereo"}, {3, u"3"}, {4, u"Quad"}, {5, u"5.0 Surround"},
        {6, u"5.1 Surround"}, {7, u"7"}, {8, u"7.1 Surround"}, {0, u"0"}};
    for (auto [n, text] : names)
        EXPECT_EQ(ChannelsToString(n), text) << n;
    EXPECT_FLOAT_EQ(ReplayGainFromString(u"-3.5 dB"), -3.5f);
    EXPECT_EQ(ReplayGainFromString(u""), 0);
    EXPECT_EQ(ReplayGainFromString(u"abc dB"), 0);
    EXPECT_EQ(ReplayGainToString(-6.5f), u"-6.50 dB");
    EXPECT_EQ(ReplayGainPeakToString(-0.1f), u"");
    EXPECT_EQ(ReplayGainPeakToString(0.98765432f), u"0.987654");
    // Halving the amplitude is 20 * log10(0.5), about -6.0206 dB.
    EXPECT_NEAR(GainFromDecibels(-6.0206f), 0.5f, 1e-4);
    EXPECT_NEAR(DecibelsFromGain(0.5f), -6.0206f, 1e-3);
}

TEST(KUBAudioTypes, SampleBuffersAreZeroedAndFreed)
{
    void* p = AllocSampleBuffer(64);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(static_cast<unsigned char*>(p)[63], 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
    FreeSampleBuffer(64, p);
    EXPECT_EQ(p, nullptr);
    // The first call set p to null, so this one shows that freeing null is accepted.
    FreeSampleBuffer(64, p);
}
