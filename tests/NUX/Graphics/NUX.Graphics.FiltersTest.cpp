/*
 * Checks the pixel arithmetic of layer blending and Gaussian blur against hand-computed values,
 * and checks that splitting the work does not alter the outcome. A fixture starts the filters unit
 * and supplies fill and compare helpers. The blending tests go from the per-channel mode function
 * up to whole layers, with an opacity from 0 to 255 as the last argument. The tests share one
 * global state, the forced CPU count, which the fixture puts back after each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "NUX/Graphics/NUX.Graphics.Filters.h"
#include "platform/os/SystemInfo.h"

namespace {

// Tests that touch layers or pixels build their data with Fill or FillRandom and compare single
// pixels with Same.
class FiltersTest : public testing::Test {
protected:
    void SetUp() override { StartUnits({&NUXGraphicsFiltersUnit}); }
    // Without this, a CPU count forced by one test would carry over into the next.
    void TearDown() override { SetCPUCountForTests(0); }

    static void Fill(TNUXAlphaLayer& layer, TRGBQuad q)
    {
        std::fill(layer.Colors(), layer.Colors() + layer.Pixels(), q);
    }
    // Valid premultiplied pixels.
    static void FillRandom(TRGBQuad* p, Integer count, unsigned seed)
    {
        // A fixed seed makes mt19937 deliver the same sequence on each run, so a failure can be
        // repeated.
        std::mt19937 gen(seed);
        for (Integer i = 0; i < count; ++i) {
            Byte a = Byte(gen());
            // In premultiplied pixels no colour exceeds alpha. The remainder by a + 1 gives 0 to
            // a, and for a = 0 it divides by 1 and gives 0. Alpha has to be drawn first, as it
            // limits the others.
            p[i] = {Byte(gen() % (a + 1)), Byte(gen() % (a + 1)), Byte(gen() % (a + 1)), a};
        }
    }
    static bool Same(const TRGBQuad& a, const TRGBQuad& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
};

} // namespace

TEST_F(FiltersTest, ModeFunctions)
{
    // The values fit products divided by 256, not 255: multiply gives 255 x 255 / 256 = 254, and
    // screen of 0 and 0 gives 255 - 254 = 1. Overlay switches on T: 2 x 100 x 50 / 256 = 39 for
    // the dark one, 255 - 2 x 155 x 55 / 256 = 189 for the light one. Divide fits T x 256 / (S +
    // 1), capped at 255: 64 x 256 / 128 = 128.
    const struct {
        TNUXBlendingMode Mode;
        Integer S, T, Expected;
    } cases[] = {
        {bmMultiply, 255, 255, 254}, {bmMultiply, 200, 100, 78},   {bmScreen, 0, 0, 1},
        {bmScreen, 255, 10, 255},    {bmOverlay, 100, 50, 39},     {bmOverlay, 100, 200, 189},
        {bmAddition, 255, 255, 255}, {bmSubstract, 200, 100, 0},   {bmSubstract, 100, 200, 100},
        {bmDifference, 30, 200, 170}, {bmDivide, 0, 1, 255},       {bmDivide, 0, 0, 0},
        {bmDivide, 127, 64, 128},    {bmLighten, 3, 9, 9},         {bmDarken, 3, 9, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TNUXBlendingFilter::ModeValue(c.Mode, c.S, c.T), c.Expected)
            << int(c.Mode) << " " << c.S << " " << c.T;
}

TEST_F(FiltersTest, BlendLayers)
{
    TNUXAlphaLayer target(4, 2), source(4, 2);
    const TRGBQuad t{100, 50, 10, 255};
    Fill(target, t);
    Fill(source, {200, 200, 200, 255});
    // Opacity 0 must leave the target exactly as it was, without a rounding step.
    TNUXBlendingFilter::Apply(&target, &source, bmMultiply, 0);
    EXPECT_TRUE(Same(target.Colors()[0], t));

    TNUXBlendingFilter::Apply(&target, &source, bmMultiply, 255);
    // Per channel 200 x 100 / 256 = 78, 200 x 50 / 256 = 39 and 200 x 10 / 256 = 7, truncated.
    // Index 7 is the last of the 4 x 2 pixels.
    EXPECT_TRUE(Same(target.Colors()[7], (TRGBQuad{78, 39, 7, 255})));

    // Where the target is transparent the source shows unchanged.
    Fill(target, {});
    Fill(source, {40, 80, 120, 255});
    // Darken makes the case visible: taking the smaller value against an empty target would give 0
    // instead of the source.
    TNUXBlendingFilter::Apply(&target, &source, bmDarken, 255);
    EXPECT_TRUE(Same(target.Colors()[3], (TRGBQuad{40, 80, 120, 255})));

    // A transparent source leaves the target.
    Fill(target, t);
    Fill(source, {});
    TNUXBlendingFilter::Apply(&target, &source, bmScreen, 255);
    EXPECT_TRUE(Same(target.Colors()[0], t));
}

TEST_F(FiltersTest, GrayscaleKeepsTheColourKey)
{
    TNUXAlphaLayer target(2, 1), source(2, 1);
    // Full blue and full red without green is the colour key and survives; the pure red pixel next
    // to it turns grey.
    target.Colors()[0] = {255, 0, 255, 255};
    target.Colors()[1] = {0, 0, 255, 255};
    Fill(source, {0, 0, 0, 255});
    TNUXBlendingFilter::Apply(&target, &source, bmGrayscale, 255);
    EXPECT_TRUE(Same(target.Colors()[0], (TRGBQuad{255, 0, 255, 255})));
    EXPECT_TRUE(Same(target.Colors()[1], (TRGBQuad{28, 28, 28, 255})));
}

TEST_F(FiltersTest, SizesMustMatch)
{
    TNUXAlphaLayer target(4, 4), source(3, 4);
    try {
        TNUXBlendingFilter::Apply(&target, &source, bmMultiply, 255);
        // Reached only if Apply did not throw.
        FAIL();
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), u"TNUXBlendingFilter");
    }
    Fill(source, {0, 0, 255, 255});
    TNUXBlendingFilter::Apply(&target, &source, bmNormal, 255); // blends at (0, 0) whatever the sizes
    EXPECT_EQ(target.Colors()[0].rgbRed, 255);
    // The source is 3 pixels wide, so column 3 of the target is not covered and keeps its 0.
    EXPECT_EQ(target.Colors()[3].rgbRed, 0);
}

TEST_F(FiltersTest, BlurRadius)
{
    TNUXGaussianBlurFilter blur;
    EXPECT_EQ(blur.Size(), 19); // the weight that lifts the tail over half a step goes too
    blur.SetRadius(1);
    EXPECT_EQ(blur.Size(), 2);
    blur.SetRadius(0);
    EXPECT_EQ(blur.Size(), 0);

    TRGBQuad pixels[4] = {{1, 2, 3, 4}, {200, 0, 0, 255}, {0, 0, 0, 0}, {9, 9, 9, 9}};
    TRGBQuad copy[4];
    std::memcpy(copy, pixels, sizeof pixels);
    // With size 0 the filter has no weights to apply, and the pixels must come back byte for byte.
    blur.ApplyTo(pixels, 2, 2);
    EXPECT_EQ(std::memcmp(copy, pixels, sizeof pixels), 0);
}

TEST_F(FiltersTest, BlurOfOneColourStaysWithinAStep)
{
    TNUXGaussianBlurFilter blur;
    blur.SetRadius(1.5);
    // Truncation may cost up to 2 per channel. Border pixels are checked too: if neighbours beyond
    // the edge counted as black, they would fall well below 198.
    std::vector<TRGBQuad> pixels(30 * 20, TRGBQuad{200, 100, 7, 77});
    blur.ApplyTo(pixels.data(), 30, 20);
    for (const TRGBQuad& q : pixels) {
        EXPECT_GE(q.rgbBlue, 198);
        EXPECT_LE(q.rgbBlue, 200);
        EXPECT_GE(q.rgbGreen, 98);
        EXPECT_LE(q.rgbGreen, 100);
        EXPECT_EQ(q.rgbReserved, 77); // alpha is not blurred
    }
}

// One chunk or many on the pool: the same pixels.
TEST_F(FiltersTest, ChunkingDoesNotChangeResults)
{
    const Integer W = 300, H = 260;
    TNUXAlphaLayer source(W, H), one(W, H), many(W, H);
    FillRandom(source.Colors(), source.Pixels(), 1);
    FillRandom(one.Colors(), one.Pixels(), 2);
    // Both targets must start from identical pixels, otherwise the comparison says nothing about
    // chunking.
    std::memcpy(many.Colors(), one.Colors(), size_t(one.Pixels()) * 4);

    // The modes are applied on top of each other, so a difference in one mode also shows up in the
    // following ones.
    for (TNUXBlendingMode mode : {bmOverlay, bmDivide, bmGrayscale}) {
        SetCPUCountForTests(1);
        TNUXBlendingFilter::Apply(&one, &source, mode, 180);
        SetCPUCountForTests(4);
        TNUXBlendingFilter::Apply(&many, &source, mode, 180);
        EXPECT_EQ(std::memcmp(one.Colors(), many.Colors(), size_t(one.Pixels()) * 4), 0) << int(mode);
    }

    TNUXGaussianBlurFilter blur;
    blur.SetRadius(3);
    SetCPUCountForTests(1);
    blur.ApplyTo(&one);
    // The blur runs on the blended layers, which are equal only if the loop above passed.
    SetCPUCountForTests(3);
    blur.ApplyTo(&many);
    EXPECT_EQ(std::memcmp(one.Colors(), many.Colors(), size_t(one.Pixels()) * 4), 0);
}
