/*
 * Checks the pixel helpers on pictures small enough to read by eye. For rotation, the source
 * pixels carry their own index, so reading the target back shows which source pixel landed in each
 * place. The run search gets one mixed row and one row made up of the key colour.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Common/Common.Drawing.h"

namespace {

// A 3 x 2 picture whose pixels are numbered 0..5 in their blue byte.
std::vector<RGBQUAD> Rotated(TNUXBitmapRotation rotation, bool flip)
{
    std::vector<RGBQUAD> source(6), target(6);
    for (Byte i = 0; i < 6; ++i)
        source[i].rgbBlue = i;
    RotatePixels(source.data(), 3, 2, rotation, flip, target.data());
    return target;
}

std::vector<Byte> Numbers(const std::vector<RGBQUAD>& pixels)
{
    std::vector<Byte> numbers;
    for (const RGBQUAD& q : pixels)
        numbers.push_back(q.rgbBlue);
    return numbers;
}

TEST(CommonDrawingTest, RotatePixelsInAllEightCases)
{
    // 0 1 2
    // 3 4 5
    struct TCase {
        TNUXBitmapRotation Rotation;
        bool Flip;
        std::vector<Byte> Expected; // rows of the result, top-down
    };
    // The result of br90 is 2 wide and 3 high: the right column 2 5 becomes the top row, then 1 4,
    // then 0 3. The flip then reverses the order of the rows: 0 3, 1 4, 2 5.
    const TCase cases[] = {
        {br0, false, {0, 1, 2, 3, 4, 5}},   {br0, true, {3, 4, 5, 0, 1, 2}},
        {br90, false, {2, 5, 1, 4, 0, 3}},  {br90, true, {0, 3, 1, 4, 2, 5}},
        {br180, false, {5, 4, 3, 2, 1, 0}}, {br180, true, {2, 1, 0, 5, 4, 3}},
        {br270, false, {3, 0, 4, 1, 5, 2}}, {br270, true, {5, 2, 4, 1, 3, 0}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Numbers(Rotated(c.Rotation, c.Flip)), c.Expected) << c.Rotation << " flip " << c.Flip;
}

TEST(CommonDrawingTest, PixelRunsSkipTheKeyColourWhateverTheAlpha)
{
    const RGBQUAD key{255, 0, 255, 0}, ink{0, 0, 0, 255}, keyOpaque{255, 0, 255, 255};
    const RGBQUAD pixels[] = {ink, ink, keyOpaque, ink, key, key, key, key};
    // keyOpaque differs from key in alpha alone, yet it splits row 0 into x 0..2 and 3..4. Row 1
    // yields no run.
    const std::vector<TRect> runs = PixelRunsExcept(pixels, 4, 2, key);
    EXPECT_EQ(runs, (std::vector<TRect>{{0, 0, 2, 1}, {3, 0, 4, 1}}));
}

} // namespace
