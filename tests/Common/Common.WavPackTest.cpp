/*
 * Checks how sample rate, bit depth and codec name are derived from WavPack header values, with
 * plain calls that share no state.
 */
#include <gtest/gtest.h>

#include <string_view>
#include <utility>

#include "Common/Common.WavPack.h"

namespace {

TEST(CommonWavPackTest, RatesByIndexAndOnlyThere)
{
    // Index 0 and those from 15 up give 0, meaning no known rate.
    const std::pair<Cardinal, Cardinal> rates[] = {{0, 0},      {1, 8000},    {2, 9600}, {9, 44100},
                                                   {10, 48000}, {14, 192000}, {15, 0},   {31, 0}};
    for (auto [index, rate] : rates)
        EXPECT_EQ(WavPackSampleRate(index), rate) << index;
}

TEST(CommonWavPackTest, DepthAndCodecFromTheFlags)
{
    EXPECT_EQ(WavPackBitDepth(0), 8);
    EXPECT_EQ(WavPackBitDepth(1), 16);
    // The low two bits hold the bytes per sample less one, so 3 gives 32 bits whatever the mono
    // flag says.
    EXPECT_EQ(WavPackBitDepth(3 | WavPackFlagMono), 32);
    EXPECT_EQ(std::u16string_view(WavPackCodecName(WavPackFlagHybrid)), u"WavPack (Hybrid Lossy)");
    EXPECT_EQ(std::u16string_view(WavPackCodecName(WavPackFlagMono)), u"WavPack (Lossless)");
}

} // namespace
