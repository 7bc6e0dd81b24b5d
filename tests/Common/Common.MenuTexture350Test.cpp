// The pictures of the 350.0 to 350.1 step, on plain pixels.
#include "Common/Common.MenuTexture350.h"

#include <gtest/gtest.h>

namespace {

// Each pixel names where it stands: x in the low byte, y in the next.
TArgbPicture Numbered(Integer AWidth, Integer AHeight)
{
    TArgbPicture picture(AWidth, AHeight);
    for (Integer y = 0; y < AHeight; ++y)
        for (Integer x = 0; x < AWidth; ++x)
            picture.At(x, y) = 0xFF000000 | Cardinal(y) << 8 | Cardinal(x);
    return picture;
}

// The value Numbered puts at (X, Y), so an expected pixel can be written as the place it was
// copied from.
Cardinal From(Integer X, Integer Y) { return 0xFF000000 | Cardinal(Y) << 8 | Cardinal(X); }

} // namespace

TEST(CommonMenuTexture350Test, TheCutReadsTheBandsOfTheTexture)
{
    const std::vector<TMenuTexturePart> parts = CutMenuTexture350(Numbered(100, 65));
    ASSERT_EQ(parts.size(), 3u);
    const TMenuTexturePart &gutter = parts[0], &item = parts[1], &separator = parts[2];
    EXPECT_EQ(std::u16string(gutter.Property), u"TextureGutter");
    // Six frames of 20 rows are stacked to 120. Row 100 opens the last one, the fourth of the
    // extra frames, which starts at column 3 * 25 = 75.
    EXPECT_EQ((std::pair{gutter.Picture.Width, gutter.Picture.Height}), (std::pair{25, 120}));
    EXPECT_EQ(gutter.Frames, 6);
    // The four extra frames come from the band below row 45, 25 columns each.
    EXPECT_EQ(gutter.Picture.At(0, 100), From(75, 45));
    // The item begins right of the 25-column gutter, so its column 0 is the texture's column 25.
    EXPECT_EQ(item.Picture.At(0, 39), From(25, 39));
    EXPECT_EQ(item.Margins, (TRect{4, 4, 4, 4}));
    // The separator spans the gutter too, so x stays 25; its row 4 is the texture's row 44, which
    // puts its top on row 40.
    EXPECT_EQ(separator.Picture.At(25, 4), From(25, 44));
    EXPECT_EQ(separator.Margins, (TRect{28, 0, 4, 0}));
    EXPECT_EQ(separator.Frames, 1);

    // 45 rows: a gutter of 20 columns, stretched to 25.
    const std::vector<TMenuTexturePart> low = CutMenuTexture350(Numbered(100, 45));
    ASSERT_EQ(low.size(), 3u);
    EXPECT_EQ(low[0].Picture.At(24, 0), From(19, 0));
    // Column 12 falls on 12 * 20 / 25 = 9.6 and must read 10, not 9; column 24 falls on 19.2 and
    // reads 19.
    EXPECT_EQ(low[0].Picture.At(12, 0), From(10, 0));
    EXPECT_EQ(low[0].Frames, 2);
}

TEST(CommonMenuTexture350Test, ATextureTooSmallIsNotCut)
{
    // 44 rows is one short of the least height. Widths of 20 at 45 rows and 25 at 65 rows hold the
    // gutter and nothing beside it.
    for (const auto& [w, h] : {std::pair{100, 44}, {20, 45}, {25, 65}, {0, 0}})
        EXPECT_TRUE(CutMenuTexture350(Numbered(w, h)).empty()) << w << "x" << h;
}

TEST(CommonMenuTexture350Test, StretchingLeavesWhatLiesOutsideEitherPicture)
{
    TArgbPicture target(5, 4);
    // Both rectangles are 4 by 2, so nothing is scaled: target x 3 reads source x -1, x 4 reads 0,
    // and x 5 lies beyond the target.
    StretchArgbPixels(Numbered(2, 2), {-2, 0, 2, 2}, target, {2, 2, 6, 4});
    EXPECT_EQ(target.At(3, 3), 0u) << "the source column -1 is not read";
    EXPECT_EQ(target.At(4, 3), From(0, 1));
    EXPECT_EQ(target.At(1, 3), 0u);
}

TEST(CommonMenuTexture350Test, TheHeaderBackgroundDrawsItsLineOnRowEight)
{
    const TArgbPicture plain = PlaylistHeaderBackground350(0x80112233, std::nullopt);
    EXPECT_EQ(plain.At(5, 8), 0x80112233u);
    const TArgbPicture lined = PlaylistHeaderBackground350(0, 0xFF0000FF);
    EXPECT_EQ(lined.At(9, 8), 0xFF0000FFu);
    EXPECT_EQ(lined.At(9, 9), 0u);
}
