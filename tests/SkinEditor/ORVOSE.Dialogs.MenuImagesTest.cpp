#include "SkinEditor/Dialogs/ORVOSE.Dialogs.MenuImages.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

void LoadPlain(TNUXSkinImage& AImage, Integer AWidth, Integer AHeight)
{
    std::vector<TRGBQuad> bits(size_t(AWidth * AHeight), TRGBQuad{0x40, 0x80, 0xC0, 0xFF});
    AImage.LoadFromBits(bits.data(), AWidth, AHeight);
}

} // namespace

TEST(ORVOSEMenuImagesTest, FramesAreSquareAlongTheLongerSide)
{
    struct TCase {
        Integer Width, Height;
        TNUXSkinImageLayout Layout;
        Integer Frames;
    } cases[] = {
        {16, 864, ilVertical, 54}, {864, 16, ilHorizontal, 54}, {16, 100, ilVertical, 6},
        {100, 16, ilHorizontal, 6}, {16, 16, ilVertical, 1},    {24, 16, ilHorizontal, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height);
        TNUXSkinImage image;
        LoadPlain(image, c.Width, c.Height);
        // Whatever framing the image had before.
        image.SetLayout(c.Layout == ilVertical ? ilHorizontal : ilVertical);
        image.SetFrameCount(2);
        ORVOSERecomputeMenuImageFrames(&image);
        EXPECT_EQ(image.Layout(), c.Layout);
        EXPECT_EQ(image.FrameCount(), c.Frames);
    }
    TNUXSkinImage empty;
    empty.SetFrameCount(3);
    ORVOSERecomputeMenuImageFrames(&empty);
    EXPECT_EQ(empty.FrameCount(), 1) << "an empty image";
}

TEST(ORVOSEMenuImagesTest, ResetLoadsTheProgramsStripOfOneFramePerCommand)
{
    TNUXSkinImage image;
    LoadPlain(image, 10, 10);
    ORVOSEResetMenuImage(&image);
    EXPECT_EQ(image.FrameCount(), ORVOSEMenuItemCount);
    EXPECT_EQ(image.FrameSize(), (TSize{16, 16}));
}
