/*
 * Checks the conversion between byte colours and hue, saturation and lightness held as fractions
 * of one, there and back over a table, then backwards alone for colours without saturation.
 */
#include <gtest/gtest.h>

#include <array>

#include "Common/Common.Colors.h"

namespace {

TEST(CommonColorsTest, HSLOfTheModel)
{
    struct {
        Byte R, G, B;
        Single H, S, L;
    } cases[] = {
        {255, 0, 0, 0, 1, 0.5f},           // red: hue from the red channel
        {0, 255, 0, 1.0f / 3, 1, 0.5f},    // green: + 2
        {0, 0, 255, 2.0f / 3, 1, 0.5f},    // blue: + 4
        {255, 0, 255, 5.0f / 6, 1, 0.5f},  // a negative hue moves into 0..1
        {128, 128, 128, 0, 0, 128 / 255.0f},
        {255, 128, 128, 0, 1, 383 / 510.0f}, // L above 0.5: d / (2 - max - min)
        {100, 50, 50, 0, 50 / 150.0f, 150 / 510.0f},
    };
    for (const auto& c : cases) {
        Single h, s, l;
        RGBToHSL(c.R, c.G, c.B, h, s, l);
        EXPECT_NEAR(h, c.H, 1e-6) << int(c.R) << "," << int(c.G) << "," << int(c.B);
        EXPECT_NEAR(s, c.S, 1e-6) << int(c.R) << "," << int(c.G) << "," << int(c.B);
        EXPECT_NEAR(l, c.L, 1e-6) << int(c.R) << "," << int(c.G) << "," << int(c.B);
        // The computed fractions go back in, not the table's, so their small float error must
        // still round to the exact bytes.
        Byte r, g, b;
        HSLToRGB(h, s, l, r, g, b);
        EXPECT_EQ((std::array{r, g, b}), (std::array{c.R, c.G, c.B}));
    }
}

TEST(CommonColorsTest, NoSaturationIsGreyOfTheLightness)
{
    // Hue must not matter here, so each row has another one. Lightness 0.5 gives 127.5, which has
    // to come out as 128 and not be cut to 127.
    struct {
        Single H, L;
        Byte Grey;
    } cases[] = {{0.3f, 0.5f, 128}, {0.9f, 0, 0}, {0.7f, 1, 255}, {0.1f, 0.2f, 51}};
    for (const auto& c : cases) {
        Byte r, g, b;
        HSLToRGB(c.H, 0, c.L, r, g, b);
        EXPECT_EQ((std::array{r, g, b}), (std::array{c.Grey, c.Grey, c.Grey})) << c.L;
    }
}

} // namespace
