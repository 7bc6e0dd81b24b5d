// Window regions cut from a layer's alpha, and straight from a block of
// pixels with no layer around them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "NUX/Graphics/NUX.Graphics.Layers.h"
#include "SkinEngine/Runtime/PYX.Scene.Mask.h"
#include "platform/rtl/Geometry.h"
#include "tests/support/RegionMap.h"

namespace {

// A layer of W x H with the alpha of each pixel from a row of letters:
// '#' opaque, '.' transparent, '-' alpha 100.
TNUXAlphaLayer* MaskTestLayer(std::initializer_list<const char*> rows)
{
    const Integer w = Integer(std::strlen(*rows.begin())), h = Integer(rows.size());
    auto* layer = New<TNUXAlphaLayer>(w, h);
    Integer y = 0;
    for (const char* row : rows) {
        for (Integer x = 0; x < w; ++x) {
            const Byte a = row[x] == '#' ? 255 : row[x] == '-' ? 100 : 0;
            layer->Colors()[y * w + x] = TRGBQuad{0, 0, a, a};
        }
        ++y;
    }
    return layer;
}


TEST(PYXMaskHelperTest, TheLayerMaskHoldsThePixelsAtOrAboveTheSensitivity)
{
    std::unique_ptr<TNUXAlphaLayer, void (*)(TObject*)> layer(
        MaskTestLayer({"..##-", "#-..#", "....."}), [](TObject* o) { Free(o); });
    HRGN strict = TPYXMaskHelper::CreateLayerMask(layer.get(), 128);
    EXPECT_EQ(RegionMap(strict, 5, 3), "..##.\n#...#\n.....\n");
    DeleteObject(strict);
    HRGN loose = TPYXMaskHelper::CreateLayerMask(layer.get(), 100);
    EXPECT_EQ(RegionMap(loose, 5, 3), "..###\n##..#\n.....\n") << "alpha equal to the sensitivity counts";
    DeleteObject(loose);

    std::unique_ptr<TNUXAlphaLayer, void (*)(TObject*)> clear(MaskTestLayer({"...", "..."}),
                                                              [](TObject* o) { Free(o); });
    HRGN none = TPYXMaskHelper::CreateLayerMask(clear.get(), 128);
    RECT box;
    GetRgnBox(none, &box);
    EXPECT_EQ(ToRect(box), (TRect{0, 0, 1, 1})) << "never an empty region";
    DeleteObject(none);
}

TEST(PYXMaskHelperTest, TheLayerMaskFindsRunsOfAnyLengthAnywhereInARow)
{
    // Runs that start and end on either side of every fourth pixel, a row
    // wholly opaque and one opaque only at its last pixel; then rows long
    // enough that runs start and end on either side of every sixteenth.
    const std::initializer_list<const char*> shortRows = {
        "....####.........", "###.....#########", "#################", "................#",
        ".#.#.#.#.#.#.#.#.", "---#####-----####",
    };
    const std::initializer_list<const char*> longRows = {
        "...............##...............#.......", "################.###############.#######",
        "...................................#####", "#######################################.",
        "-----------------####-------------------", "................................#.......",
    };
    for (const auto& rows : {shortRows, longRows}) {
        std::unique_ptr<TNUXAlphaLayer, void (*)(TObject*)> layer(MaskTestLayer(rows), [](TObject* o) { Free(o); });
        for (const Byte sensitivity : {Byte(128), Byte(100)}) {
            std::string expected;
            for (const char* row : rows) {
                for (const char* c = row; *c; ++c)
                    expected += *c == '#' || (*c == '-' && sensitivity <= 100) ? '#' : '.';
                expected += '\n';
            }
            HRGN region = TPYXMaskHelper::CreateLayerMask(layer.get(), sensitivity);
            EXPECT_EQ(RegionMap(region, layer->Width(), layer->Height()), expected) << int(sensitivity);
            DeleteObject(region);
        }
    }
}

TEST(PYXMaskHelperTest, TheLayerMaskHoldsEachPixelAsItsOwnAlphaSays)
{
    // Rows of 1 to 100 pixels (either side of every step of four and of
    // thirty-two) in runs of 1 to 70, the alpha just below, at
    // and above the sensitivity and the colour bytes the opposite of the
    // alpha (white where transparent, black where opaque), so that only
    // the alpha lanes may decide; a third of the rows as the one above;
    // compared pixel by pixel with the rule.
    unsigned seed = 12345;
    auto next = [&](unsigned n) { return (seed = seed * 1103515245u + 12345u) / 65536u % n; };
    for (const Byte sensitivity : {Byte(1), Byte(128), Byte(255)}) {
        for (const Integer w : {1, 4, 17, 31, 32, 33, 63, 64, 65, 100}) {
            const Integer h = 24;
            auto* layer = New<TNUXAlphaLayer>(w, h);
            std::unique_ptr<TNUXAlphaLayer, void (*)(TObject*)> owner(layer, [](TObject* o) { Free(o); });
            std::string expected;
            for (Integer y = 0; y < h; ++y) {
                if (y > 0 && next(3) == 0) { // a row as the one above, which its rectangles may grow over
                    for (Integer x = 0; x < w; ++x)
                        layer->Colors()[y * w + x] = layer->Colors()[(y - 1) * w + x];
                    expected += expected.substr(expected.size() - size_t(w) - 1);
                    continue;
                }
                bool opaque = y == 0 || next(2) == 1; // never the empty mask's one pixel
                for (Integer x = 0; x < w;) {
                    const Integer run = std::min<Integer>(w - x, Integer(1 + next(y % 3 == 0 ? 70 : 6)));
                    for (Integer i = 0; i < run; ++i, ++x) {
                        const int offset = opaque ? int(next(2)) : -1 - int(next(2));
                        const Byte a = Byte(std::clamp(int(sensitivity) + offset, 0, 255));
                        const Byte c = a >= sensitivity ? 0 : 255;
                        layer->Colors()[y * w + x] = TRGBQuad{c, c, c, a};
                        expected += a >= sensitivity ? '#' : '.';
                    }
                    opaque = !opaque;
                }
                expected += '\n';
            }
            HRGN region = TPYXMaskHelper::CreateLayerMask(layer, sensitivity);
            EXPECT_EQ(RegionMap(region, w, h), expected) << "width " << w << ", sensitivity " << int(sensitivity);
            DeleteObject(region);
        }
    }
}

TEST(PYXMaskHelperTest, TheBlurMaskRemovesOnlyTransparencyConnectedToTheCorners)
{
    struct Case {
        std::initializer_list<const char*> Layer;
        const char* Expected; // nullptr: no region
    };
    const Case cases[] = {
        {{"....", "...."}, nullptr},
        {{"####", "####"}, "####\n####\n"},
        {{"#..#", "####"}, "####\n####\n"},                       // corners opaque: nothing reaches in
        {{"#####", "#...#", "#####"}, "#####\n#####\n#####\n"},    // a hole stays inside
        {{"..###", ".####", "####."}, "..###\n.####\n####.\n"},
        {{".#...", ".#.#.", "...#."}, ".#...\n.#.#.\n...#.\n"},    // a winding path from every corner
    };
    for (const Case& c : cases) {
        std::unique_ptr<TNUXAlphaLayer, void (*)(TObject*)> layer(MaskTestLayer(c.Layer), [](TObject* o) { Free(o); });
        HRGN rgn = TPYXMaskHelper::CreateBlurMask(layer.get(), 128);
        if (!c.Expected) {
            EXPECT_EQ(rgn, HRGN(0));
            continue;
        }
        ASSERT_NE(rgn, HRGN(0));
        EXPECT_EQ(RegionMap(rgn, layer->Width(), layer->Height()), c.Expected);
        DeleteObject(rgn);
    }
}

TEST(PYXMaskHelperTest, TheBlurFillNeedsNoDeepStackOnALargeMaze)
{
    // A serpentine of transparent rows: a recursive fill would nest once per pixel.
    const Integer w = 400, h = 400;
    auto* layer = New<TNUXAlphaLayer>(w, h);
    for (Integer y = 0; y < h; ++y)
        for (Integer x = 0; x < w; ++x) {
            const bool wall = y % 2 == 1 && (y % 4 == 1 ? x != w - 1 : x != 0);
            layer->Colors()[y * w + x] = wall ? TRGBQuad{0, 0, 255, 255} : TRGBQuad{};
        }
    HRGN rgn = TPYXMaskHelper::CreateBlurMask(layer, 128);
    ASSERT_NE(rgn, HRGN(0));
    EXPECT_TRUE(PtInRegion(rgn, 5, 1));
    EXPECT_FALSE(PtInRegion(rgn, 5, 0));
    EXPECT_FALSE(PtInRegion(rgn, 5, h - 2));
    DeleteObject(rgn);
    Free(layer);
}

// '#' opaque, '.' clear; one string a row.
std::vector<TRGBQuad> Block(std::initializer_list<const char*> ARows)
{
    std::vector<TRGBQuad> pixels;
    for (const char* row : ARows)
        for (const char* p = row; *p; ++p)
            pixels.push_back(*p == '#' ? TRGBQuad{0, 0, 200, 200} : TRGBQuad{});
    return pixels;
}

TEST(PYXMaskBlockTest, BothMasksReadTheBlockRowByRow)
{
    const auto pixels = Block({"#..#", "....", ".##."});
    HRGN layer = TPYXMaskHelper::CreateLayerMask(pixels.data(), 4, 3, 128);
    EXPECT_EQ(RegionMap(layer, 4, 3), "#..#\n....\n.##.\n");
    DeleteObject(layer);
    // Clear corners go, the clear middle of a ring stays.
    const auto ring = Block({".##.", "#..#", ".##."});
    HRGN blur = TPYXMaskHelper::CreateBlurMask(ring.data(), 4, 3, 128);
    ASSERT_NE(blur, HRGN(0));
    EXPECT_EQ(RegionMap(blur, 4, 3), ".##.\n####\n.##.\n");
    DeleteObject(blur);
}

TEST(PYXMaskBlockTest, AnEmptyBlockGivesTheOnePixelRegionAndNoBlur)
{
    HRGN layer = TPYXMaskHelper::CreateLayerMask(nullptr, 0, 0, 128);
    RECT box;
    GetRgnBox(layer, &box);
    EXPECT_EQ(ToRect(box), (TRect{0, 0, 1, 1}));
    DeleteObject(layer);
    EXPECT_EQ(TPYXMaskHelper::CreateBlurMask(nullptr, 0, 0, 128), HRGN(0));
    EXPECT_EQ(TPYXMaskHelper::CreateBlurMask(nullptr, 5, 5, 128), HRGN(0));
}

} // namespace
