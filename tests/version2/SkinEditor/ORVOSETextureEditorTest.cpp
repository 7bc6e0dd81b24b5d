// The texture editor's guides: kept inside the picture, and found under the
// pointer in their order.
#include "version2/SkinEditor/ORVOSETextureEditor.h"

#include <gtest/gtest.h>

namespace v2 {
namespace {

TEST(V2TextureGuidesTest, MarginsStayInsideThePicture)
{
    struct TCase {
        TRect Margins, Clamped;
    };
    // A picture of 100 x 50; fields are left, top, right, bottom.
    const TCase cases[] = {
        {{10, 5, 20, 5}, {10, 5, 20, 5}},
        {{120, 0, 0, 0}, {100, 0, 0, 0}},    // left stops at the right edge
        {{70, 0, 50, 0}, {70, 0, 30, 0}},    // left + right never exceed the width
        {{0, 40, 0, 30}, {0, 40, 0, 10}},    // top + bottom never exceed the height
        {{-5, -1, -3, -2}, {0, 0, 0, 0}},
    };
    for (const TCase& c : cases) {
        const TRect got = ClampMargins(c.Margins, 100, 50);
        EXPECT_EQ(got, c.Clamped) << c.Margins.Left << "," << c.Margins.Top << "," << c.Margins.Right << ","
                                  << c.Margins.Bottom;
    }
    EXPECT_EQ(ClampMargins({10, 10, 10, 10}, 0, 0), (TRect{0, 0, 0, 0})) << "an empty picture";
}

TEST(V2TextureGuidesTest, LaterGuidesOverrideEarlierOnesAndHiddenPartsHaveNone)
{
    const TSize size{100, 50};
    const TRect margins{10, 10, 10, 10};
    const TORVOTileSpans spans{0, 30, 60, 30};
    const TORVOTextureParts all{true, true, true};
    struct TCase {
        TPoint At;
        TORVOTextureParts Parts;
        TORVOTextureGuide Hit;
    };
    const TCase cases[] = {
        {{20, 25}, all, tgLeftTile},
        {{70, 25}, all, tgRightTile},
        {{45, 25}, all, tgNone},
        {{12, 25}, all, tgLeftMargin},       // 2 pixels of slack, over the left tile
        {{50, 8}, all, tgTopMargin},
        {{91, 25}, all, tgRightMargin},
        {{50, 41}, all, tgBottomMargin},
        {{10, 40}, all, tgBottomMargin},     // the left and bottom guides cross: bottom is tested last
        {{10, 10}, all, tgLeftMargin},       // left after top
        {{90, 40}, all, tgBottomMargin},
        {{97, 47}, all, tgSizeGrip},         // the grip overrides everything
        {{97, 47}, {false, true, true}, tgNone},   // no grip without the view parameters
        {{12, 25}, {true, true, false}, tgLeftTile},
        {{12, 25}, {}, tgNone},              // a plain picture: no guides, no grip
        {{99, 49}, {}, tgNone},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(HitTestGuides(c.At, size, margins, spans, c.Parts), c.Hit) << c.At.X << "," << c.At.Y;
}

} // namespace
} // namespace v2
