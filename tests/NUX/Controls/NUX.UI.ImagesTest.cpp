/*
 * Checks how an image control finds and replaces its picture class and how it fits a picture into
 * its bounds. The fixture starts the images unit and places a control of 100 by 100 pixels on the
 * host; each test then chooses a picture class and reads the result back.
 */
#include <gtest/gtest.h>

#include "NUX/Controls/NUX.UI.Images.h"
#include "tests/NUX/UI/UITestSupport.h"
#include "tests/support/TestErrors.h"

namespace {

class NUXImageTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        StartUnits({&NUXUIImagesUnit});
        MakeHost(400, 300);
        Image = New<TNUXImage>(Host);
        Image->SetParent(Host);
        Image->SetBounds(0, 0, 100, 100);
    }
    TNUXImage* Image = nullptr;
};

TEST_F(NUXImageTest, KindsAreFoundByExactDescriptionAndByName)
{
    EXPECT_EQ(TNUXImage::GetClassByDescription(u"Glyph"), TNUXImagePictureGlyph::StaticClass());
    // The lookup by description is case-sensitive.
    EXPECT_EQ(TNUXImage::GetClassByDescription(u"glyph"), nullptr);
    EXPECT_EQ(TNUXImage::GetDescriptionByClass(TNUXImagePictureImageList::StaticClass()), u"ImageList");
    EXPECT_EQ(TNUXImage::GetDescriptionByClass(TNUXImage::StaticClass()), u"");

    Image->SetPictureClassName(u"TNUXImagePictureImageList");
    ASSERT_NE(Image->Picture(), nullptr);
    EXPECT_EQ(Image->PictureClass(), TNUXImagePictureImageList::StaticClass());
    EXPECT_TRUE(Image->Picture()->IsEmpty());
    // The name is resolved before the old picture is given up, so the exception leaves the control
    // unchanged.
    EXPECT_EQ(ErrorOf<EClassNotFound>([&] { Image->SetPictureClassName(u"TNoSuchPicture"); }),
              u"Class TNoSuchPicture not found");
    EXPECT_EQ(Image->PictureClass(), TNUXImagePictureImageList::StaticClass()) << "a bad name keeps the picture";
    Image->SetPictureClass(nullptr);
    EXPECT_EQ(Image->PictureClassName(), u"");
}

TEST_F(NUXImageTest, PictureIsFittedAndCentred)
{
    auto* images = New<TNUXImageList>(Host);
    // The list holds no image here; its item size alone determines the picture's size.
    images->SetWidth(32);
    images->SetHeight(16);
    Image->SetPictureClass(TNUXImagePictureImageList::StaticClass());
    auto* picture = static_cast<TNUXImagePictureImageList*>(Image->Picture());
    picture->SetImages(images);
    picture->SetImageIndex(0);
    // 32 by 16 is enlarged by 100 / 32 = 3.125 to 100 by 50, and the remaining 50 rows are split
    // evenly, 25 above and 25 below.
    EXPECT_EQ(Image->ImageRect(), (TRect{0, 25, 100, 75}));
    // The list going away clears the reference.
    Free(images);
    EXPECT_EQ(picture->Images(), nullptr);
    EXPECT_TRUE(picture->IsEmpty());
}

} // namespace
