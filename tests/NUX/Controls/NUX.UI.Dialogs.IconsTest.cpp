/*
 * Draws the message and shell icon strips with the generator and compares them byte for byte with
 * the bitmap resources in the program. It then checks the layout and transparency of the drawn
 * strips.
 */
#include <gtest/gtest.h>

#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "platform/classes/Resources.h"
#include "tools/dialog-pictures/DialogIcons.h"

namespace {

// The committed pictures are what the generator draws today
// (cmake --build <dir> --target dialog_pictures_resources rewrites them).
TEST(NUXDialogIconsTest, CommittedPicturesMatchTheGenerator)
{
    struct TCase {
        const char16_t* Name;
        TImageData Image;
        Integer Count;
    };
    for (const TCase& c : {TCase{MessageIconsResourceName, DrawMessageIcons(), 3},
                           TCase{ShellIconsResourceName, DrawShellIcons(), 2}}) {
        TMemoryStream expected;
        EncodeImage(c.Image, u"image/bmp", &expected);
        const auto committed = FindResourceData(HInstance, c.Name, RT_BITMAP);
        ASSERT_TRUE(committed.has_value()) << StringToUtf8(c.Name);
        // The sizes must agree first, since the comparison below reads that many bytes from both
        // buffers.
        ASSERT_EQ(committed->size(), size_t(expected.Size())) << StringToUtf8(c.Name);
        EXPECT_EQ(std::memcmp(committed->data(), expected.Memory(), committed->size()), 0) << StringToUtf8(c.Name);
        // The pictures are square and stand side by side in one row.
        EXPECT_EQ(c.Image.Width, c.Image.Height * c.Count);
        // Each picture has transparent corners and an opaque middle.
        for (Integer i = 0; i < c.Count; ++i) {
            const Integer side = c.Image.Height, x = i * side;
            // The top byte of a pixel is its alpha. With a side of 32, picture 1 would start at x
            // 32 and have its middle at 48, 16.
            EXPECT_EQ(c.Image.Row(0)[x] >> 24, 0u) << i;
            EXPECT_EQ(c.Image.Row(side / 2)[x + side / 2] >> 24, 0xFFu) << i;
        }
    }
}

} // namespace
