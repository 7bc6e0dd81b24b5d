/*
 * Loads stored skin image files and compares them with the fixtures that describe them. Each file
 * goes from disk into a memory stream and from there into a fresh image, whose size, frames,
 * layout, margins and pixels are then checked. The trace names the file, so a failure can be
 * traced to its fixture.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "NUX/Graphics/NUX.Graphics.SkinImage.h"
#include "platform/classes/Stream.h"
#include "tests/support/SkinImageFixtures.h"
#include "tests/support/TestData.h"

namespace {

// The skin images that ORVO3SE's writer saved (test_v3_NUX keeps them in step)
// read here to the same pixels and layout.
TEST(NUXSkinImageVersion3Test, ReadsTheFilesOfTheOlderEditor)
{
    for (const TSkinImageFixture& f : SkinImageFixtures) {
        SCOPED_TRACE(f.FileName);
        std::ifstream file(SourceFolder() + "/tests/data/version3/skinimage/" + f.FileName, std::ios::binary);
        std::stringstream bytes;
        bytes << file.rdbuf();
        const std::string data = bytes.str();
        // A file that cannot be opened also ends up here, as empty data.
        ASSERT_FALSE(data.empty());
        TMemoryStream stream;
        stream.WriteBuffer(data.data(), Int64(data.size()));
        stream.SetPosition(0);

        TNUXSkinImage image;
        image.LoadFromStream(&stream);
        // The size must match before the pixel loop may run, since the loop takes its bounds from
        // the fixture.
        ASSERT_EQ(image.Width(), f.Width);
        ASSERT_EQ(image.Height(), f.Height);
        EXPECT_EQ(image.FrameCount(), f.FrameCount);
        EXPECT_EQ(Byte(image.Layout()), f.Layout);
        EXPECT_EQ(Byte(image.StretchMode()), f.StretchMode);
        EXPECT_EQ(image.Margins(), f.Margins);
        EXPECT_EQ(image.ContentOffsets(), f.ContentOffsets);
        for (Integer y = 0; y < f.Height; ++y)
            for (Integer x = 0; x < f.Width; ++x) {
                TRGBQuad pixel;
                ASSERT_TRUE(image.GetPixel(x, y, pixel));
                EXPECT_EQ(pixel, SkinImageFixturePrepared(f, x, y)) << x << ", " << y;
            }
    }
}

} // namespace
