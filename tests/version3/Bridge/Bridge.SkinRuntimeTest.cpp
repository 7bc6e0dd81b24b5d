// This generation's layers shaped by the skin runtime's mask helper.
#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/Geometry.h"
#include "tests/support/RegionMap.h"
#include "tests/support/TestOwned.h"
#include "version3/Bridge/Bridge.SkinRuntime.h"

namespace v3 {
namespace {

// '#' opaque, '+' alpha 100, '.' clear.
TOwned<TNUXAlphaLayer> Layer(std::initializer_list<const char*> ARows)
{
    // The first row sets the width, so the list must not be empty and no row may be shorter than
    // the first.
    const Integer w = Integer(std::string(*ARows.begin()).size()), h = Integer(ARows.size());
    TOwned<TNUXAlphaLayer> layer(New<TNUXAlphaLayer>(w, h));
    Integer y = 0;
    for (const char* row : ARows) {
        for (Integer x = 0; x < w; ++x) {
            const Byte alpha = row[x] == '#' ? 255 : row[x] == '+' ? 100 : 0;
            // Red equals alpha, which is full red already multiplied by its alpha.
            layer->Bits()[y * w + x] = TRGBQuad{0, 0, alpha, alpha};
        }
        ++y;
    }
    return layer;
}


TEST(V3BridgeSkinRuntimeTest, LayerMasksByThreshold)
{
    const auto layer = Layer({"#+..", "..##", "+..."});
    struct {
        Byte Threshold;
        // The threshold is inclusive: alpha 100 counts as opaque at 100 but not at 128, and alpha
        // 255 still passes at 255.
        const char* Want;
    } cases[] = {{128, "#...\n..##\n....\n"}, {100, "##..\n..##\n#...\n"}, {255, "#...\n..##\n....\n"}};
    for (const auto& c : cases) {
        HRGN region = TPYXMaskHelper::CreateLayerMask(layer.get(), c.Threshold);
        EXPECT_EQ(RegionMap(region, 4, 3), c.Want) << int(c.Threshold);
        DeleteObject(region);
    }
    const auto clear = Layer({"...", "..."});
    // A layer with nothing opaque still yields a region, whose box is one pixel at the origin, not
    // a null handle.
    HRGN none = TPYXMaskHelper::CreateLayerMask(clear.get(), 1);
    RECT box;
    GetRgnBox(none, &box);
    EXPECT_EQ(ToRect(box), (TRect{0, 0, 1, 1}));
    DeleteObject(none);
}

TEST(V3BridgeSkinRuntimeTest, TheBlurMaskKeepsHolesAndDropsTheOutside)
{
    const auto ring = Layer({"..#..", ".#.#.", "..#.."});
    HRGN region = TPYXMaskHelper::CreateBlurMask(ring.get(), 128);
    ASSERT_NE(region, HRGN(0));
    // The clear pixel in the middle of row 1 is enclosed, so it is filled; the corners reach the
    // edge and stay out.
    EXPECT_EQ(RegionMap(region, 5, 3), "..#..\n.###.\n..#..\n");
    DeleteObject(region);
    const auto clear = Layer({"...", "..."});
    // Unlike CreateLayerMask, a clear layer gives no region here, so there is nothing to delete.
    EXPECT_EQ(TPYXMaskHelper::CreateBlurMask(clear.get(), 128), HRGN(0));
}

} // namespace
} // namespace v3
