// The visualizer's record from a sliding window, the band offsets, the
// setup's checks and a calculation beside a thread that feeds the cache.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <numbers>
#include <thread>

#include "SkinEngine/Providers/GUV.Visualizer.h"

namespace {
// Stereo frames: the left a sine of ABin cycles per window, the right half of
// its negative plus a constant.
std::vector<Single> StereoSine(Integer AFrames, Integer ABin)
{
    std::vector<Single> v;
    for (Integer i = 0; i < AFrames; ++i) {
        // At ABin 64 one cycle takes 2048 / 64 = 32 frames, so frame 8 reaches 1 and frame 24
        // reaches -1. A whole number of cycles per window keeps the tone in one bin.
        const Single s = Single(std::sin(2 * std::numbers::pi * ABin * i / GUVVisualizerWindow));
        v.push_back(s);
        // The right channel runs from -0.25 to 0.75. Its peak of 0.75 falls where the left is -1:
        // -0.5 x -1 + 0.25.
        v.push_back(-0.5f * s + 0.25f);
    }
    return v;
}

void Feed(TGUVVisualizer& AVisualizer, const std::vector<Single>& AFrames)
{
    // Two singles make one frame. The count is a named variable because Feed writes back how many
    // frames it took; this helper ignores the answer, and the tests check Used() instead.
    Integer n = Integer(AFrames.size() / 2);
    AVisualizer.Feed(AFrames.data(), n);
}
} // namespace

TEST(GUVVisualizerTest, OffsetsMapBandsToBins)
{
    std::array<Integer, 20> offsets{};
    // The bin is frequency x bins / rate: 1019 x 256 / 20000 = 13.04, which rounds to 13.
    TGUVVisualizer::CalculateOffsets(offsets.data(), 20, 256, 20000, false);
    EXPECT_EQ(offsets[0], 0);
    EXPECT_EQ(offsets[1], 13) << "1019 Hz of 20000 over 256 bins, rounded";
    EXPECT_EQ(offsets[19], 243);
    TGUVVisualizer::CalculateOffsets(offsets.data(), 20, 256, 20000, true);
    EXPECT_EQ(offsets[0], 0);
    EXPECT_LT(offsets[10], 30) << "logarithmic bands crowd the low bins";
    // Halving the rate doubles every bin number. Band 19, at 243 before, would land near 486, and
    // band 10 is already past the last bin, 255.
    TGUVVisualizer::CalculateOffsets(offsets.data(), 20, 256, 10000, false);
    EXPECT_EQ(offsets[10], -1) << "bins at or above the source size";
    TGUVVisualizer::CalculateOffsets(offsets.data(), 20, 256, 0, false);
    EXPECT_EQ(offsets[5], -1) << "no sample rate";
}

TEST(GUVVisualizerTest, CalculateNeedsAWholeWorkBuffer)
{
    TGUVVisualizer visualizer;
    visualizer.SetSkipCount(512);
    TGUVVisualizerOffsets offsets;
    // Band j shows bin j, so Spectrum can be indexed by bin number below. The last band gets -1 to
    // show that an unmapped band reads as 0.
    for (Integer j = 0; j < 256; ++j)
        offsets[size_t(j)] = j < 255 ? j : -1;
    visualizer.SetOutputOffsets(offsets);
    TORVOVisualData data{};
    // Marker values: Reserved must survive a successful calculation too, while Peaks[0] must
    // survive only the refused one.
    data.Reserved = 7;
    data.Peaks[0] = 42;

    // One frame short of the 2048 that a calculation needs.
    Feed(visualizer, StereoSine(2047, 64));
    EXPECT_FALSE(visualizer.Calculate(&data));
    EXPECT_EQ(data.Peaks[0], 42) << "the record stays untouched";
    EXPECT_EQ(visualizer.Cache()->Used(), 2047);

    Feed(visualizer, StereoSine(2048, 64));
    ASSERT_EQ(visualizer.Cache()->Used(), 4095);
    // Drops exactly the first batch, so the window starts at phase 0 of the second one. With
    // frames from both, the jump at the seam would spread the tone over other bins.
    visualizer.Cache()->Remove(2047);
    Feed(visualizer, {}); // nothing
    ASSERT_EQ(visualizer.Cache()->Used(), 2048);
    ASSERT_TRUE(visualizer.Calculate(&data));
    // A successful calculation takes only the skip count out of the cache, not the whole window,
    // so successive windows overlap.
    EXPECT_EQ(visualizer.Cache()->Used(), 2048 - 512);
    EXPECT_EQ(data.Reserved, 7) << "not written";

    EXPECT_FLOAT_EQ(data.Waveform[0][16], Single(std::sin(2 * std::numbers::pi * 64 * 16 / 2048)));
    EXPECT_FLOAT_EQ(data.Waveform[1][16], -0.5f * data.Waveform[0][16] + 0.25f);
    EXPECT_NEAR(data.Peaks[0], 1, 1e-6);
    EXPECT_NEAR(data.Peaks[1], 0.75, 1e-6);
    // The window's coherent gain is 0.35875: a unit sine gives 2048 / 2 x 0.35875.
    EXPECT_NEAR(data.Spectrum[0][64], 367.36, 0.5);
    // The right sine has half the amplitude, 367.36 / 2. The mix has amplitude (1 - 0.5) / 2 =
    // 0.25, hence 91.84; a sum of magnitudes would not show the opposite signs.
    EXPECT_NEAR(data.Spectrum[1][64], 183.68, 0.5);
    EXPECT_NEAR(data.Spectrum[2][64], 91.84, 0.5) << "(L + R) / 2";
    // A constant is not split between a positive and a negative frequency, so there is no division
    // by 2 as there is for the sine.
    EXPECT_NEAR(data.Spectrum[1][0], 0.25 * 2048 * 0.35875, 0.5) << "the constant in bin 0";
    EXPECT_LT(data.Spectrum[0][80], 0.01);
    EXPECT_EQ(data.Spectrum[0][255], 0) << "offset -1";
}

TEST(GUVVisualizerTest, TheSetupIsCheckedWhenItIsSet)
{
    TGUVVisualizer visualizer;
    // 2047 is one frame less than the window.
    EXPECT_THROW(visualizer.SetBuffers(2, 8192, 2047), EArgumentOutOfRangeException);
    EXPECT_THROW(visualizer.SetRightChannelOffset(2), EArgumentOutOfRangeException);
    EXPECT_THROW(visualizer.SetRightChannelOffset(-1), EArgumentOutOfRangeException);
    TGUVVisualizerOffsets offsets{};
    offsets[3] = 2048;
    EXPECT_THROW(visualizer.SetOutputOffsets(offsets), EArgumentOutOfRangeException);
    // -1 is the valid mark for a band without a bin, so -2 is the first bad value below the range,
    // as 2048 is above it.
    offsets[3] = -2;
    EXPECT_THROW(visualizer.SetOutputOffsets(offsets), EArgumentOutOfRangeException);

    visualizer.SetBuffers(1, 4096, 2048);
    TORVOVisualData data{};
    std::vector<Single> mono(2048, 0.5f);
    Integer n = 2048;
    visualizer.Feed(mono.data(), n);
    ASSERT_TRUE(visualizer.Calculate(&data));
    EXPECT_EQ(data.Waveform[1][0], 0.5f) << "a mono stream is its own right channel";
}

TEST(GUVVisualizerTest, CalculatesWhileAnotherThreadFeedsTheCache)
{
    TGUVVisualizer visualizer;
    // 32 cycles per 2048 frames make 64 frames a cycle, so a block holds four whole cycles and
    // repeated blocks join without a jump. Every full window then contains the peak of 1.
    const auto block = StereoSine(256, 32);
    std::atomic<bool> done{false};
    std::thread feeder([&] {
        // The loop advances by what Feed reports in n, not by the block size. n is set again on
        // each pass because Feed overwrites it; 0 means nothing was taken, and yielding lets the
        // other thread make room.
        for (Integer fed = 0; fed < 100000;) {
            Integer n = 256;
            visualizer.Feed(block.data(), n);
            fed += n;
            if (n == 0)
                std::this_thread::yield();
        }
        done = true;
    });
    Integer calculated = 0;
    TORVOVisualData data{};
    auto calculate = [&] {
        if (!visualizer.Calculate(&data))
            return false;
        ++calculated;
        EXPECT_NEAR(data.Peaks[0], 1, 1e-3);
        return true;
    };
    // Calculating has to go on while the feeder runs: it frees the room in the cache that the
    // feeder waits for.
    while (!done)
        if (!calculate())
            std::this_thread::yield();
    feeder.join();
    // Takes what the feeder left behind after the last check of the flag. It ends when less than a
    // window remains.
    while (calculate()) {
    }
    EXPECT_GT(calculated, 10);
}
