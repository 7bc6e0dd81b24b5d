/*
 * Checks in memory how the dialog background is drawn and how long its shared resources live. Most
 * tests put their work between AddRef and Release on DialogResources(), which load and unload the
 * colours, font and picture; one lets TORVOBackground objects do the same by being created and
 * freed. Draw paints into a bitmap whose pixels are compared with colours worked out by hand, and
 * the committed pictures are compared with what the generator draws now.
 */
#include "version3/Services/Core/ORVO.UI.Background.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/classes/Resources.h"
#include "tools/dialog-pictures/V3DialogPictures.h"
#include "version3/NUX/NUX.Graphics.h"

namespace v3 {
namespace {

class V3DialogBackgroundTest : public testing::Test {
protected:
    // Also runs when an ASSERT leaves a test early, before its Release is reached.
    void TearDown() override { ORVOUIBackgroundUnit.Finalize(); }

    // The background's painting into a bitmap, read back as 0xRRGGBB.
    struct TPainted {
        explicit TPainted(Integer AWidth, Integer AHeight)
        {
            Bitmap.SetPixelFormat(pf32bit);
            Bitmap.SetSize(AWidth, AHeight);
            // The fill colour has red in its low byte, while At reads red from the high byte. A
            // pixel that Draw did not touch therefore reads as 0xFF0000, which is Rgb(255, 0, 0).
            FillRectWithColor(Bitmap.Canvas()->Handle(), {0, 0, AWidth, AHeight}, 0x0000FF);
        }
        uint32_t At(Integer X, Integer Y)
        {
            const Cardinal p = static_cast<Cardinal*>(Bitmap.ScanLine(Y))[X];
            return p & 0xFFFFFF;
        }
        TBitmap Bitmap;
    };
};

uint32_t Rgb(Integer R, Integer G, Integer B) { return uint32_t(R << 16 | G << 8 | B); }

// Written by cmake --build <dir> --target dialog_pictures_resources.
TEST_F(V3DialogBackgroundTest, CommittedPicturesMatchTheGenerator)
{
    struct TCase {
        const char16_t* Name;
        const char16_t* Type;
        TImageData Image;
        Integer Width, Height, BitCount;
    };
    for (const TCase& c : {TCase{V3DialogHeaderResourceName, u"DATA", DrawV3DialogHeader(), 330, 50, 24},
                           TCase{V3WarningIconResourceName, RT_BITMAP, DrawV3WarningIcon(), 32, 32, 32}}) {
        TMemoryStream expected;
        EncodeImage(c.Image, u"image/bmp", &expected);
        const auto committed = FindResourceData(HInstance, c.Name, c.Type);
        ASSERT_TRUE(committed.has_value()) << StringToUtf8(c.Name);
        // The sizes must agree before memcmp runs, because it reads the committed length from both
        // buffers.
        ASSERT_EQ(committed->size(), size_t(expected.Size())) << StringToUtf8(c.Name);
        EXPECT_EQ(std::memcmp(committed->data(), expected.Memory(), committed->size()), 0) << StringToUtf8(c.Name);
        const TImageData read = DecodeImage(*committed);
        EXPECT_EQ(read.Width, c.Width);
        EXPECT_EQ(read.Height, c.Height);
        EXPECT_EQ(read.BitCount, c.BitCount);
    }
}

TEST_F(V3DialogBackgroundTest, TheProgramsResourcesGiveColoursFontMarginsAndPicture)
{
    TORVODialogResources* resources = DialogResources();
    resources->AddRef();
    // The colours compared here have equal channels, so the byte order of red and blue doesn't
    // matter: Rgb(185, 185, 185) is 0xB9B9B9 either way.
    EXPECT_EQ(resources->BackgroundColor(), TColor(Rgb(185, 185, 185)));
    EXPECT_EQ(resources->ContentColor(), TColor(Rgb(227, 227, 227)));
    EXPECT_EQ(resources->ContentSeparator(), TColor(Rgb(128, 128, 128)));
    EXPECT_EQ(resources->MenuAreaColor(), TColor(0xFFFFFF));
    EXPECT_EQ(resources->MenuAreaSeparator(), TColor(Rgb(160, 160, 160)));
    EXPECT_EQ(resources->ShadowColor(), TColor(Rgb(141, 141, 141)));
    EXPECT_EQ(resources->CaptionFont()->Name(), u"Tahoma");
    EXPECT_EQ(resources->CaptionFont()->Height(), -15);
    EXPECT_EQ(resources->CaptionFont()->Color(), TColor(0xFFFFFF));
    EXPECT_EQ(resources->CaptionMargins(), TRect(4, 4, 6, 6));
    ASSERT_NE(resources->Picture(), nullptr);
    EXPECT_EQ(resources->Picture()->Width(), 330);
    EXPECT_EQ(resources->Picture()->Height(), 50);
    EXPECT_EQ(resources->Picture()->TilePoint(), TRect(0, 0, 320, 5));
    resources->Release();
}

TEST_F(V3DialogBackgroundTest, TheLastBackgroundGoneUnloadsTheResources)
{
    auto* first = New<TORVOBackground>(nullptr);
    // Two backgrounds share one set of resources: freeing the first leaves it loaded, freeing the
    // second unloads it. The third shows that the set can be loaded again after that.
    auto* second = New<TORVOBackground>(nullptr);
    Free(first);
    EXPECT_TRUE(DialogResources()->Loaded());
    Free(second);
    EXPECT_FALSE(DialogResources()->Loaded());
    EXPECT_EQ(DialogResources()->Picture(), nullptr);
    auto* third = New<TORVOBackground>(nullptr);
    EXPECT_TRUE(DialogResources()->Loaded());
    Free(third);
}

TEST_F(V3DialogBackgroundTest, ClientAreaInsets)
{
    DialogResources()->AddRef();
    // The margin is 10 on each side. A caption adds the 50-pixel header at the top, so 10 becomes
    // 60; a footer takes 42 at the bottom, so 290 becomes 248.
    const struct {
        bool caption, footer;
        TRect client;
    } cases[] = {
        {false, false, {10, 10, 390, 290}},
        {true, false, {10, 60, 390, 290}},
        {false, true, {10, 10, 390, 248}},
        {true, true, {10, 60, 390, 248}},
    };
    for (const auto& c : cases) {
        TRect r{0, 0, 400, 300};
        DialogResources()->AdjustClientRect(r, c.caption, c.footer);
        EXPECT_EQ(r, c.client) << c.caption << c.footer;
    }
    DialogResources()->Release();
}

TEST_F(V3DialogBackgroundTest, PaintsHeaderFooterMenuStripAndGradient)
{
    DialogResources()->AddRef();
    TPainted painted(400, 300);
    // The header takes rows 0 to 49 and the footer starts at 300 - 42 = 258, which leaves rows 50
    // to 257 for the content. A menu width of 241 fills columns 0 to 240 and puts the separator in
    // column 241.
    DialogResources()->Draw(painted.Bitmap.Canvas(), {0, 0, 400, 300}, 241, true, true, u"");
    // An empty caption still shows the picture.
    const TImageData header = DrawV3DialogHeader();
    EXPECT_EQ(painted.At(2, 2), header.Row(2)[2] & 0xFFFFFF);
    EXPECT_EQ(painted.At(200, 40), header.Row(40)[200] & 0xFFFFFF);
    // The footer: the separator, a white line, then the fill.
    EXPECT_EQ(painted.At(100, 258), Rgb(128, 128, 128));
    EXPECT_EQ(painted.At(100, 259), 0xFFFFFFu);
    EXPECT_EQ(painted.At(100, 280), Rgb(185, 185, 185));
    // The menu strip, its separator, and the gradient from the next column.
    EXPECT_EQ(painted.At(240, 100), 0xFFFFFFu);
    EXPECT_EQ(painted.At(241, 100), Rgb(160, 160, 160));
    EXPECT_EQ(painted.At(242, 50), 0xFFFFFFu) << "the gradient's top row";
    // There are 208 content rows, and the last has index 207: 255 + (227 - 255) * 207 / 208 is 255
    // - 27 = 228, so the gradient stops one short of its end colour.
    EXPECT_EQ(painted.At(242, 257), Rgb(228, 228, 228)) << "its bottom row";
    DialogResources()->Release();
}

TEST_F(V3DialogBackgroundTest, WithoutCaptionAndFooterOnlyTheGradientIsPainted)
{
    DialogResources()->AddRef();
    TPainted painted(100, 101);
    DialogResources()->Draw(painted.Bitmap.Canvas(), {0, 0, 100, 101}, 0, false, false, u"Hidden");
    EXPECT_EQ(painted.At(0, 0), 0xFFFFFFu);
    // The integer division drops the fraction: -1400 / 101 gives -13, hence 242. In row 100, -2800
    // / 101 gives -27, hence 228.
    EXPECT_EQ(painted.At(99, 50), Rgb(242, 242, 242)) << "half way: 255 + (227 - 255) * 50 / 101";
    EXPECT_EQ(painted.At(50, 100), Rgb(228, 228, 228));
    DialogResources()->Release();
}

// A header and footer that take the whole height leave no content rows: the
// gradient has nothing to divide among.
TEST_F(V3DialogBackgroundTest, AnEmptyContentAreaDrawsNoGradient)
{
    DialogResources()->AddRef();
    TPainted painted(120, 100);
    // The height of 92 is exactly the header's 50 plus the footer's 42. The next call passes a
    // rectangle without any rows, so row 95 must keep the bitmap's first colour.
    DialogResources()->Draw(painted.Bitmap.Canvas(), {0, 0, 120, 92}, 0, true, true, u"Caption");
    DialogResources()->Draw(painted.Bitmap.Canvas(), {0, 95, 120, 95}, 0, false, false, u"");
    EXPECT_EQ(painted.At(60, 91), Rgb(185, 185, 185));
    EXPECT_EQ(painted.At(60, 95), Rgb(255, 0, 0)) << "untouched below";
    DialogResources()->Release();
}

} // namespace
} // namespace v3
