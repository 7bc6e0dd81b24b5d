// Sample blocks: channel clamping, cheap removal from the front, the loads
// and their refusals.
#include <gtest/gtest.h>

#include <numeric>

#include "Media/KUB.AudioTypes.h"
#include "SkinEngine/Providers/GUV.Data.h"
#include "tests/support/TestErrors.h"

namespace {
// Frames whose samples count up from AFirst.
std::vector<Single> CountingFrames(Integer AFrames, Integer AChannels, Single AFirst = 0)
{
    std::vector<Single> v(size_t(AFrames * AChannels));
    // Counting from 0, channel c of frame f holds f * channels + c, so a sample's value shows
    // where it came from.
    std::iota(v.begin(), v.end(), AFirst);
    return v;
}

void Fill(TGUVSamples& ABlock, Integer AFrames, Single AFirst = 0)
{
    const auto frames = CountingFrames(AFrames, ABlock.Channels(), AFirst);
    // LoadFrom takes the frame count by reference and sets it to the number it accepted, so a
    // partial load shows up here.
    Integer n = AFrames;
    ABlock.LoadFrom(frames.data(), n);
    ASSERT_EQ(n, AFrames);
}
} // namespace

TEST(GUVSamplesTest, ChannelsAreClampedAndTheAllocationIsCounted)
{
    // The counter covers all sample buffers, so only its change from this point is compared.
    const Int64 before = SampleBufferBytes();
    for (auto [asked, kept] : {std::pair{0, 1}, {-3, 1}, {12, 8}, {2, 2}}) {
        TGUVSamples block(asked, 100);
        EXPECT_EQ(block.Channels(), kept) << asked;
        EXPECT_EQ(block.BlockSizeInBytes(), 4 * kept);
        // 100 frames plus 50 of slack at 4 bytes a sample: 8 channels give 150 * 4 * 8 = 4800
        // bytes.
        EXPECT_EQ(SampleBufferBytes() - before, 150 * 4 * kept) << "capacity plus half of it";
        EXPECT_EQ(block.Size(), 100);
        EXPECT_EQ(block.Unused(), 100);
        EXPECT_EQ(block.Data()[0], 0);
    }
    EXPECT_EQ(SampleBufferBytes(), before);
    EXPECT_EQ(TGUVSamples(2).Size(), 4096);
    // With the slack this asks for roughly 100 billion bytes, a size that would wrap around in
    // 32-bit arithmetic.
    EXPECT_THROW(TGUVSamples(8, 0x7FFFFFFF), EAbort) << "a block beyond any allocation fails silently";
}

TEST(GUVSamplesTest, RemovalMovesThePointerUntilHalfTheCapacityIsConsumed)
{
    TGUVSamples block(2, 10); // slack 5
    Fill(block, 10);
    // A frame is two samples, so each removal moves the data pointer by 2, and the first sample
    // left equals twice the number of frames removed.
    for (Integer step = 1; step <= 4; ++step) {
        block.Remove(1);
        EXPECT_EQ(block.Data(), block.DataBase() + 2 * step) << "no copy after " << step;
        EXPECT_EQ(block.Data()[0], Single(2 * step));
    }
    // Five frames are now consumed, so the other five are copied back to the base. The first of
    // them begins with sample 5 * 2 = 10.
    block.Remove(1);
    EXPECT_EQ(block.Data(), block.DataBase()) << "the fifth frame reaches the slack";
    EXPECT_EQ(block.Overhead(), 0);
    EXPECT_EQ(block.Used(), 5);
    EXPECT_EQ(block.Data()[0], 10);
    // The new frames follow the five kept ones, so samples 100 to 109 land at indexes 10 to 19.
    Fill(block, 5, 100);
    EXPECT_EQ(block.Used(), 10) << "the full capacity fits again";
    EXPECT_EQ(block.Data()[19], 109);

    // Zero and negative counts change nothing, and a count above what is held simply empties the
    // block.
    block.Remove(0);
    block.Remove(-4);
    EXPECT_EQ(block.Used(), 10);
    block.Remove(50);
    EXPECT_EQ(block.Used(), 0);
}

TEST(GUVSamplesTest, ScaleSkipsAFactorOfOne)
{
    TGUVSamples block(1, 4);
    Fill(block, 4, 1);
    // A factor this close to 1 is skipped as well; multiplying would turn 4 into about 4.00004 and
    // fail the exact comparison.
    for (Single factor : {1.0f, 1.00001f}) {
        block.Scale(0, factor);
        EXPECT_EQ(block.Data()[3], 4) << factor;
    }
    // Scaling starts at position 2 and runs to the end, so 3 and 4 become 6 and 8 while 1 and 2
    // stay.
    block.Scale(2, 2);
    EXPECT_EQ(std::vector<Single>(block.Data(), block.Data() + 4), (std::vector<Single>{1, 2, 6, 8}));
}

TEST(GUVSamplesTest, LoadsTakeWhatFitsAndRefuseOtherShapes)
{
    TGUVSamples target(2, 4), source(2, 8), mono(1, 4);
    Fill(source, 6);
    // The target has room for 4 of the 6 frames. The source keeps the last two, which begin with
    // sample 4 * 2 = 8.
    target.LoadFrom(&source);
    EXPECT_EQ(target.Used(), 4);
    EXPECT_EQ(source.Used(), 2);
    EXPECT_EQ(source.Data()[0], 8) << "moved from the front";
    EXPECT_EQ(ErrorOf<Exception>([&] { target.LoadFrom(&mono); }), u"TGUVSamples.LoadFrom");
    EXPECT_EQ(ErrorOf<Exception>([&] { target.Assign(&mono); }), u"TGUVSamples.Assign");
    // The channels match here, but the source has room for 8 frames and the target for 4. Assign
    // needs both to be equal, while LoadFrom accepts another capacity.
    EXPECT_EQ(ErrorOf<Exception>([&] { target.Assign(&source); }), u"TGUVSamples.Assign") << "another capacity";
    EXPECT_EQ(target.Used(), 4) << "refusals leave the target alone";

    TGUVSamples copy(2, 4);
    copy.Assign(&target);
    EXPECT_EQ(copy.Used(), 4);
    EXPECT_EQ(copy.Data()[7], 7);
    // Passing true also zeroes the samples; sample 7 held a 7 before.
    copy.Flush(true);
    EXPECT_EQ(copy.Used(), 0);
    EXPECT_EQ(copy.Data()[7], 0);

    Integer n = 3;
    const auto frames = CountingFrames(3, 2);
    target.LoadFrom(frames.data(), n);
    EXPECT_EQ(n, 0) << "a full block takes nothing";
}

TEST(GUVSamplesTest, AByteBufferGivesOnlyWholeFrames)
{
    TGUVSamples block(2, 4);
    TGUVBuffer buffer(64);
    const auto frames = CountingFrames(3, 2);
    std::memcpy(buffer.Data(), frames.data(), 24);
    buffer.SetUsed(24 + 4); // three frames and half a frame
    block.LoadFrom(&buffer);
    EXPECT_EQ(block.Used(), 3);
    EXPECT_EQ(block.Data()[5], 5);
    EXPECT_EQ(buffer.Used(), 4) << "the half frame waits for the rest";
    // The 4 bytes left are less than the 8 of a stereo frame, so a second load takes nothing.
    block.LoadFrom(&buffer);
    EXPECT_EQ(block.Used(), 3);
}
