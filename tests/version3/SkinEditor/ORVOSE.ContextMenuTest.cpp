// The context-menu form and its icon dialog on the template project: the
// minimum size follows the menu style at once, an empty form paints nothing,
// and the icon dialog's buttons, Reset to the 52 built-in icons and what OK
// and Esc write back; the committed icon strip is the generator's.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/classes/Resources.h"
#include "platform/classes/Stream.h"
#include "platform/gfx/Codecs.h"
#include "tools/editor-pictures/EditorPictures.h"
#include "tests/version3/SkinEditor/ORVOSE.EditorTestSupport.h"
#include "version3/SkinEditor/ORVOSE.ContextMenuPreview.h"
#include "version3/SkinEditor/ORVOSE.PropertyEditors.MenuImages.h"

namespace v3 {
namespace {

// Every test starts with the template project loaded, so the running theme already has a menu
// style. The tests change that live style rather than a copy, which is how a change made through
// the theme can reach an open form.
class ORVOSEContextMenuTest : public TORVOSEEditorTest {
protected:
    void SetUp() override
    {
        TORVOSEEditorTest::SetUp();
        LoadTemplateProject();
    }
    // Item frames of AHeight pixels for the running theme's menu.
    static void SetItemHeight(Integer AHeight)
    {
        TBitmap picture;
        picture.SetPixelFormat(pf32bit);
        picture.SetSize(8, AHeight);
        // The picture goes in as texture 0 of the theme's menu style. Its height is what the
        // minimum size test counts as one item row; the width of 8 enters none of the expected
        // values.
        SkinEngineManager()->Theme()->GetMenuStyle()->GetTexture(0)->LoadFromBitmap(&picture);
    }
};

TEST_F(ORVOSEContextMenuTest, TheMinimumSizeFollowsTheMenuStyleAtOnce)
{
    auto* form = New<TORVOSEContextMenu>(nullptr);
    TNUXStyleMenu* style = form->Menu();
    // The form works on the theme's own style object. SetItemHeight goes through the theme, so the
    // rest of this test relies on both being the same pointer.
    ASSERT_EQ(style, SkinEngineManager()->Theme()->GetMenuStyle());
    // Read once before the item pictures change: the expected heights below take the separator as
    // unaffected by the item height.
    const Integer separator = style->SeparatorHeight();
    for (Integer height : {21, 30}) {
        SetItemHeight(height);
        // Room for 19 item rows and two separators. At 21 pixels that is 399 plus the separators,
        // at 30 it is 570 plus the separators.
        const Integer minHeight = 19 * height + 2 * separator;
        EXPECT_EQ(form->Constraints()->MinHeight(), minHeight) << height;
        // The width is three quarters of the height. MulDiv rounds to the nearest integer, so 570
        // alone would give 427.5 and hence 428, where a plain integer division would give 427.
        EXPECT_EQ(form->Constraints()->MinWidth(), MulDiv(minHeight, 3, 4)) << height;
        TPYXConstraints limits;
        form->GetConstraints(limits);
        EXPECT_EQ(limits.MinHeight, minHeight) << "the scene sees the same limits";
    }
    Free(form);
    // The style outlives the form. Changing it after the Free would call into a freed object if
    // the form had left its handler behind.
    SetItemHeight(25);
    EXPECT_FALSE(style->OnChanged) << "a freed form is no longer told";
}

TEST_F(ORVOSEContextMenuTest, AFormWithoutAreaPaintsNothingAndTheSampleCoversTheClient)
{
    auto* form = New<TORVOSEContextMenu>(nullptr);
    TBitmap target;
    target.SetPixelFormat(pf32bit);
    target.SetSize(400, 600);
    // Fills the bitmap with a marker colour, paints the form over it and counts the samples that
    // no longer show the marker. Every fifth pixel is read on both axes, 80 by 120 samples, so a
    // change that falls between them goes unseen. The mask drops the top byte, which is no part of
    // the RGB value.
    auto paintedPixels = [&] {
        FillRectWithColor(target.Canvas()->Handle(), {0, 0, 400, 600}, TColor(0x123456));
        form->Paint(target.Canvas());
        Integer changed = 0;
        for (Integer y = 0; y < 600; y += 5)
            for (Integer x = 0; x < 400; x += 5)
                changed += (GetPixel(target.Canvas()->Handle(), x, y) & 0xFFFFFF) != 0x123456;
        return changed;
    };
    // The minimum size has to go first, otherwise the constraints would keep SetBounds from
    // reaching a width or height of zero.
    form->Constraints()->SetMinWidth(0);
    form->Constraints()->SetMinHeight(0);
    for (TSize size : {TSize{0, 300}, TSize{200, 0}}) {
        form->SetBounds(0, 0, size.cx, size.cy);
        EXPECT_EQ(paintedPixels(), 0) << size.cx << " x " << size.cy;
    }
    form->SetBounds(0, 0, 200, 300);
    EXPECT_GT(paintedPixels(), 0);
    // Reads the bitmap as the last paintedPixels call left it. At x 250 the point lies beyond the
    // 200 pixel wide client, while y 100 is well inside its height of 300.
    EXPECT_EQ(GetPixel(target.Canvas()->Handle(), 250, 100) & 0xFFFFFF, 0x123456u) << "nothing right of the client";
    Free(form);
}

TEST_F(ORVOSEContextMenuTest, TheIconDialogResetsTo52IconsAndWritesBackOnlyOnOK)
{
    TBitmap strip;
    // The steps are queued before Execute, because Execute returns only once the dialog has
    // closed. The first checks the empty dialog and presses Reset, the second looks at the result,
    // the third closes it with AKey. The first step's checks need an empty strip on entry.
    auto openAndReset = [&](UINT AKey) {
        Answer({[] {
                    auto* dialog = TDialogScript::Modal<TORVOSEPropertyEditorMenuImagesForm>();
                    ASSERT_NE(dialog, nullptr);
                    EXPECT_FALSE(dialog->bImlSave->Enabled()) << "no icons to save";
                    EXPECT_FALSE(dialog->bImlRemove->Enabled());
                    EXPECT_FALSE(dialog->sbScroll->Enabled());
                    Click(dialog->bImlReset);
                },
                [] {
                    auto* dialog = TDialogScript::Modal<TORVOSEPropertyEditorMenuImagesForm>();
                    EXPECT_EQ(MenuImageCount(dialog->Image()->Width(), dialog->Image()->Height()), 52);
                    EXPECT_EQ(dialog->Image()->Height(), 16);
                    EXPECT_TRUE(dialog->bImlSave->Enabled());
                    EXPECT_TRUE(dialog->bImlRemove->Enabled());
                    EXPECT_TRUE(dialog->sbScroll->Enabled()) << "52 rows are higher than the preview";
                },
                [AKey] { Headless().TypeKey(AKey); }});
        return TORVOSEPropertyEditorMenuImagesForm::Execute(&strip);
    };
    // Esc has to come before Enter: it leaves the strip empty, so the second run again opens on a
    // dialog without icons.
    EXPECT_FALSE(openAndReset(VK_ESCAPE));
    EXPECT_TRUE(strip.Empty()) << "Esc keeps the empty strip";
    EXPECT_TRUE(openAndReset(VK_RETURN));
    EXPECT_FALSE(Script.RanOut);
    EXPECT_EQ(strip.Width(), 52 * 16);
    EXPECT_EQ(strip.Height(), 16);

    // Remove empties the strip again.
    Answer({[] { Click(TDialogScript::Modal<TORVOSEPropertyEditorMenuImagesForm>()->bImlRemove); },
            [] {
                auto* dialog = TDialogScript::Modal<TORVOSEPropertyEditorMenuImagesForm>();
                EXPECT_FALSE(dialog->bImlSave->Enabled());
                Headless().TypeKey(VK_RETURN);
            }});
    // This run starts from the 52 icons written back above, so Remove has something to take away
    // and OK must write back the empty strip.
    EXPECT_TRUE(TORVOSEPropertyEditorMenuImagesForm::Execute(&strip));
    EXPECT_TRUE(strip.Empty());
}

// The committed strip is what the generator draws today
// (cmake --build <dir> --target editor_pictures_resources rewrites it).
TEST_F(ORVOSEContextMenuTest, TheCommittedIconStripIsTheGenerators)
{
    const TEditorPicture picture = DrawV3DefaultMenuIcons();
    EXPECT_EQ(picture.Image.Width, 52 * 16);
    TMemoryStream expected;
    EncodeImage(picture.Image, u"image/bmp", &expected);
    const auto committed = FindResourceData(HInstance, picture.ResourceName, RT_BITMAP);
    ASSERT_TRUE(committed.has_value());
    // The sizes must agree before the memcmp, which reads committed->size() bytes from both
    // blocks.
    ASSERT_EQ(committed->size(), size_t(expected.Size()));
    EXPECT_EQ(std::memcmp(committed->data(), expected.Memory(), committed->size()), 0);
}

} // namespace
} // namespace v3
