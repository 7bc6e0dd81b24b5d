// The texture editors' guides kept inside the picture.
#include "Common/Common.TextureGuides.h"

#include <gtest/gtest.h>

TEST(CommonTextureGuidesTest, TileSectionsStayInsideTheSideAndInOrder)
{
    struct TCase {
        TTextureTileSections Sections, Clamped;
    };
    // A side of 100.
    const TCase cases[] = {
        {{10, 50, 60, 20}, {10, 50, 60, 20}},
        {{10, 50, 40, 20}, {10, 50, 60, 20}},  // section 2 starting inside 1 goes to its end
        {{120, 5, 0, 0}, {100, 0, 100, 0}},    // nothing past the end
        {{80, 50, 0, 30}, {80, 20, 100, 0}},
        {{-5, -2, -1, -3}, {0, 0, 0, 0}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ClampTextureTileSections(c.Sections, 100), c.Clamped)
            << c.Sections.Start1 << "/" << c.Sections.Length1 << " " << c.Sections.Start2 << "/" << c.Sections.Length2;
    EXPECT_EQ(ClampTextureTileSections({10, 10, 30, 10}, 0), (TTextureTileSections{})) << "an empty picture";
}

TEST(CommonTextureGuidesTest, MarginsOfAFrameNeverCrossEachOther)
{
    // 100 on a picture 40 wide: left 40, right 0.
    EXPECT_EQ(ClampTextureMargins({100, 0, 100, 0}, 40, 20), (TRect{40, 0, 0, 0}));
    EXPECT_EQ(ClampTextureMargins({5, 15, 5, 15}, 40, 20), (TRect{5, 15, 5, 5}));
}
