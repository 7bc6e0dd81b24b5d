/*
 * Tests in-memory bitmap operations: turning, colour changes and drawing through margin zones.
 * Label writes small numbers into the blue bytes and Labels reads them back, so the movement of
 * pixels can be compared as a list of integers in row order. Colours pass through SetBitmapColors,
 * which empties the vector it is given, so each test calls GetBitmapColors to refill it before
 * looking at pixels.
 */
#include <gtest/gtest.h>

#include <vector>

#include "version3/NUX/NUX.Graphics.Bitmaps.h"

namespace v3 {
namespace {

// A 32-bit bitmap whose pixels are labelled by their blue byte, row by row.
void Label(TNUXBitmap& ABitmap, Integer AWidth, Integer AHeight, const std::vector<int>& ALabels)
{
    // Format and size come first, because the colours are written into pixels that must already
    // exist. Callers pass one label per pixel, six for 3 x 2, and each must fit in a byte.
    ABitmap.SetPixelFormat(pf32bit);
    ABitmap.SetSize(AWidth, AHeight);
    TRGBColors colors;
    for (int label : ALabels)
        colors.push_back({Byte(label), 0, 0, 255});
    SetBitmapColors(&ABitmap, colors);
}

std::vector<int> Labels(TBitmap& ABitmap)
{
    TRGBColors colors;
    GetBitmapColors(&ABitmap, colors);
    std::vector<int> labels;
    // Only blue is compared; changes to the other channels do not show in tests built on labels.
    for (const TRGBQuad& c : colors)
        labels.push_back(c.rgbBlue);
    return labels;
}

TEST(V3NUXBitmapsTest, RotatesAndMirrorsInAllEightCases)
{
    // 1 2 3
    // 4 5 6
    struct Case {
        // Angles turn counter-clockwise: br90 brings the right column 3 6 to the top. The flip
        // follows the turn and swaps top and bottom, so 3 6 / 2 5 / 1 4 becomes 1 4 / 2 5 / 3 6.
        TNUXBitmapRotation Rotation;
        bool Flip;
        Integer Width;
        std::vector<int> Expected;
    } cases[] = {
        {br0, false, 3, {1, 2, 3, 4, 5, 6}},    {br0, true, 3, {4, 5, 6, 1, 2, 3}},
        {br90, false, 2, {3, 6, 2, 5, 1, 4}},   {br90, true, 2, {1, 4, 2, 5, 3, 6}},
        {br180, false, 3, {6, 5, 4, 3, 2, 1}},  {br180, true, 3, {3, 2, 1, 6, 5, 4}},
        {br270, false, 2, {4, 1, 5, 2, 6, 3}},  {br270, true, 2, {6, 3, 5, 2, 4, 1}},
    };
    for (const Case& c : cases) {
        // Rotate works in place, so each case starts from a newly labelled bitmap.
        TNUXBitmap bitmap;
        Label(bitmap, 3, 2, {1, 2, 3, 4, 5, 6});
        bitmap.Rotate(c.Rotation, c.Flip);
        EXPECT_EQ(bitmap.Width(), c.Width) << int(c.Rotation) << c.Flip;
        EXPECT_EQ(Labels(bitmap), c.Expected) << int(c.Rotation) << c.Flip;
    }
    TNUXBitmap wide;
    Label(wide, 2, 1, {1, 2});
    wide.Rotate(br90, false);
    EXPECT_EQ(wide.Width(), 1);
    EXPECT_EQ(wide.Height(), 2);
}

TEST(V3NUXBitmapsTest, SizeFromARectangleIsNeverNegative)
{
    TNUXBitmap bitmap;
    // Right lies left of Left, so 4 - 10 = -6 is clamped to 0.
    bitmap.SetSizeEx({10, 0, 4, 3});
    EXPECT_EQ(bitmap.Width(), 0);
    TNUXBitmap made({0, 0, 5, 2}, pf32bit, true);
    EXPECT_EQ(made.GetClientRect(), (TRect{0, 0, 5, 2}));
}

TEST(V3NUXBitmapsTest, AlphaChangesAndTheColourKey)
{
    TNUXBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(2, 1);
    // The bytes are in the order blue, green, red, reserved, so the first pixel equals the key
    // 0x302010 and the second does not.
    TRGBColors colors{{0x30, 0x20, 0x10, 0}, {1, 2, 3, 0}};
    SetBitmapColors(&bitmap, colors);
    bitmap.MakeTransparent(TColor(0x302010)); // R 0x10, G 0x20, B 0x30
    // A 24-bit picture has nowhere to keep alpha, so it is converted. The matching pixel is zeroed
    // entirely, colour included, and the other becomes opaque.
    EXPECT_EQ(bitmap.PixelFormat(), pf32bit);
    GetBitmapColors(&bitmap, colors);
    EXPECT_EQ(colors[0], (TRGBQuad{}));
    EXPECT_EQ(colors[1], (TRGBQuad{1, 2, 3, 255}));
    bitmap.ChangeAlpha(7);
    GetBitmapColors(&bitmap, colors);
    EXPECT_EQ(colors[1].rgbReserved, 7);
    bitmap.Reset();
    GetBitmapColors(&bitmap, colors);
    EXPECT_EQ(colors[1], (TRGBQuad{}));
}

TEST(V3NUXBitmapsTest, ColorSchemaRecoloursAllButMagenta)
{
    TNUXBitmap bitmap;
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetSize(2, 1);
    // Pure red, then magenta, which must come through unchanged.
    TRGBColors colors{{0, 0, 255, 255}, {255, 0, 255, 255}};
    SetBitmapColors(&bitmap, colors);
    bitmap.ApplyColorSchema(0, 50);
    GetBitmapColors(&bitmap, colors);
    EXPECT_EQ(colors[0], (TRGBQuad{0, 0, 255, 255})) << "no hue: nothing changes";
    // Hue 85 is a third of the way round a 255-step colour circle, so red turns into green.
    bitmap.ApplyColorSchema(85, 100);
    GetBitmapColors(&bitmap, colors);
    EXPECT_EQ(colors[0], (TRGBQuad{0, 255, 0, 255}));
    EXPECT_EQ(colors[1], (TRGBQuad{255, 0, 255, 255}));
}

TEST(V3NUXBitmapsTest, ReadsTwentyFourBitRowsOpaque)
{
    TNUXBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    // Two 24-bit pixels take 6 bytes, and rows are padded to a multiple of 4, here 8. Checking the
    // last pixel below shows that the padding is skipped.
    bitmap.SetSize(2, 2);
    TRGBColors colors{{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}, {10, 11, 12, 0}};
    SetBitmapColors(&bitmap, colors);
    EXPECT_TRUE(colors.empty());
    GetBitmapColors(&bitmap, colors);
    EXPECT_EQ(colors[3], (TRGBQuad{10, 11, 12, 255}));
}

TEST(V3NUXBitmapsTest, DrawsThroughMarginZones)
{
    // Columns 1 | 2 | 3 of a 3 x 1 picture, margins of one pixel at each side.
    TNUXBitmap bitmap;
    Label(bitmap, 3, 1, {1, 2, 3});
    // One target serves all three draws without being cleared, as each covers all seven columns
    // with opaque pixels.
    TNUXBitmap target(7, 1, pf32bit, true);
    // The outer columns stay one pixel wide and the middle one stretches over 7 - 2 = 5.
    bitmap.DrawMargins(target.Canvas(), {0, 0, 7, 1}, {1, 0, 1, 0});
    EXPECT_EQ(Labels(target), (std::vector<int>{1, 2, 2, 2, 2, 2, 3}));

    // Tiled without margins.
    bitmap.StretchMode = mbsTile;
    bitmap.DrawMargins(target.Canvas(), {0, 0, 7, 1}, {});
    EXPECT_EQ(Labels(target), (std::vector<int>{1, 2, 3, 1, 2, 3, 1}));

    // Centre: the client keeps its size and the edges stretch.
    bitmap.StretchMode = mbsCenter;
    // The client needs 1 of 7, and the other 6 are shared as 3 and 3.
    bitmap.DrawMargins(target.Canvas(), {0, 0, 7, 1}, {1, 0, 1, 0});
    EXPECT_EQ(Labels(target), (std::vector<int>{1, 1, 1, 2, 3, 3, 3}));
}

} // namespace
} // namespace v3
