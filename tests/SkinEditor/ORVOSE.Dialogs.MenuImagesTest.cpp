// The menu icons: square frames along the strip, the program's default
// strip, and the editor of the context-menu preview's icons, headless.
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.MenuImages.h"

#include <gtest/gtest.h>
#include <vector>

#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Controls/NUX.UI.Editors.ComboBox.h"
#include "NUX/Graphics/NUX.Graphics.SkinImageSet.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.ScrollBar.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.TextureEditor.Adapters.h"
#include "SkinEditor/ORVOSE.ImagePreview.h"
#include "SkinEngine/Controls/PYX.Controls.h"
#include "SkinEngine/Document/PYX.Skins.h"
#include "SkinEngine/Providers/PYX.Binding.h"
#include "SkinEngine/Runtime/PYX.Graphics.h"
#include "SkinEngine/Runtime/PYX.Layout.h"
#include "SkinEngine/Runtime/PYX.Manager.Theme.h"
#include "SkinEngine/Runtime/PYX.Manager.h"
#include "SkinEngine/Runtime/PYX.Scene.h"
#include "tests/NUX/Controls/DialogTestSupport.h"
#include "tests/support/TestFolder.h"

namespace {

// Gives the image a given size in one plain colour; the tests look only at sizes and frames. The
// number of pixels is multiplied as Integer, which is ample here: the largest strip is 16 x 864 =
// 13824.
void LoadPlain(TNUXSkinImage& AImage, Integer AWidth, Integer AHeight)
{
    std::vector<TRGBQuad> bits(size_t(AWidth * AHeight), TRGBQuad{0x40, 0x80, 0xC0, 0xFF});
    AImage.LoadFromBits(bits.data(), AWidth, AHeight);
}

} // namespace

TEST(ORVOSEMenuImagesTest, FramesAreSquareAlongTheLongerSide)
{
    // The frame count is the longer side divided by the shorter, rounded down: 864 / 16 = 54, 100
    // / 16 = 6 with 4 pixels left over, and 24 / 16 = 1. Equal sides count as vertical.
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
        // None of the cases expects 2 frames, and the layout is set to the opposite of the
        // expected one, so a recompute that did nothing would fail in all of them.
        image.SetFrameCount(2);
        ORVOSERecomputeMenuImageFrames(&image);
        EXPECT_EQ(image.Layout(), c.Layout);
        EXPECT_EQ(image.FrameCount(), c.Frames);
    }
    // Both sides are 0 here, so there is nothing to divide by. The count must fall back to 1
    // instead of keeping the old 3.
    TNUXSkinImage empty;
    empty.SetFrameCount(3);
    ORVOSERecomputeMenuImageFrames(&empty);
    EXPECT_EQ(empty.FrameCount(), 1) << "an empty image";
}

TEST(ORVOSEMenuImagesTest, ResetLoadsTheProgramsStripOfOneFramePerCommand)
{
    TNUXSkinImage image;
    // The image starts with other content, so the frame count and size below can come only from
    // the reset.
    LoadPlain(image, 10, 10);
    ORVOSEResetMenuImage(&image);
    EXPECT_EQ(image.FrameCount(), ORVOSEMenuItemCount);
    EXPECT_EQ(image.FrameSize(), (TSize{16, 16}));
}

namespace {

// Fixture for the icon editor on the headless back end. Set is the caller's image set, from which
// the editor makes its own copy, and Script plays the user while a dialog is modal.
class ORVOSEMenuImagesFormTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        StartUnits({&NUXMUIUnit, &NUXUIButtonsUnit, &NUXUIDialogsUnit, &PYXGraphicsUnit, &PYXBindingUnit,
                    &PYXLayoutUnit, &PYXControlsUnit, &PYXSceneUnit, &PYXManagerUnit});
        Application->SetOnIdle(TIdleEvent(&Script, &TDialogScript::Idle));
        // A set starts with its 96 DPI image.
        Set = New<TNUXSkinImageSet>();
        // The tests use item 0 as the 96 DPI image, so setup stops here if the set does not start
        // with exactly one.
        ASSERT_EQ(Set->Count(), 1);
        LoadPlain(*Set->Items(0), 16, 16);
    }
    void TearDown() override
    {
        Application->SetOnIdle({});
        FreeAndNil(Set);
        TNUXUITest::TearDown();
    }
    // Prepares the shared script for one more dialog. Next and RanOut keep their values from the
    // previous run, so a test that opens several dialogs has to reset them each time.
    void RunScript(std::vector<std::function<void()>> ASteps)
    {
        Script.Next = 0;
        Script.RanOut = false;
        Script.Steps = std::move(ASteps);
    }
    // Useful only inside a step, while the editor is the modal form; otherwise it may be null.
    static TORVOSEPropertyEditorMenuImagesForm* Form()
    {
        return TDialogScript::Modal<TORVOSEPropertyEditorMenuImagesForm>();
    }

    TDialogScript Script;
    TNUXSkinImageSet* Set = nullptr;
};

TEST_F(ORVOSEMenuImagesFormTest, TheEditorChangesACopyThatOKHandsBack)
{
    // The value -1 cannot be a real result, so it shows that the step did not run.
    Integer framesWhileOpen = -1, sourceWidthWhileOpen = -1;
    const auto reset = [&] {
        TORVOSEPropertyEditorMenuImagesForm* form = Form();
        // A failed ASSERT in a lambda leaves only the lambda. The test goes on, and the -1 values
        // then fail the expectations below.
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->Image()->DPI(), 96);
        form->ResetImage();
        framesWhileOpen = form->Image()->FrameCount();
        // Taken from the caller's set while the editor is open. It must still be 16 after the
        // reset, or the copy would share its images with the original.
        sourceWidthWhileOpen = Set->Items(0)->Width();
    };
    RunScript({reset, [] { Form()->btnCancel->Click(); }});
    EXPECT_FALSE(TORVOSEPropertyEditorMenuImagesForm::Execute(Set));
    EXPECT_EQ(framesWhileOpen, ORVOSEMenuItemCount);
    EXPECT_EQ(sourceWidthWhileOpen, 16) << "the copy's images are its own";
    EXPECT_EQ(Set->Items(0)->Width(), 16) << "Cancel discards the change";

    // The same change again, now ended with OK, which must hand the copy's images back to the set.
    RunScript({reset, [] { Form()->btnOK->Click(); }});
    EXPECT_TRUE(TORVOSEPropertyEditorMenuImagesForm::Execute(Set));
    ASSERT_EQ(Set->Count(), 1);
    EXPECT_EQ(Set->Items(0)->FrameCount(), ORVOSEMenuItemCount);
    EXPECT_EQ(Set->Items(0)->FrameSize(), (TSize{16, 16}));

    RunScript({[] {
                   Form()->RemoveImage();
                   EXPECT_FALSE(Form()->btnSave->Enabled()) << "nothing to save";
                   EXPECT_FALSE(Form()->btnRemove->Enabled());
                   Form()->btnOK->Click();
               }});
    // An emptied image is a valid result: the set keeps its entry, with no picture and a single
    // frame.
    EXPECT_TRUE(TORVOSEPropertyEditorMenuImagesForm::Execute(Set));
    EXPECT_TRUE(Set->Items(0)->Empty());
    EXPECT_EQ(Set->Items(0)->FrameCount(), 1);
}

TEST_F(ORVOSEMenuImagesFormTest, LoadTakesOnlyAPictureFileThatExists)
{
    TTestFolder folder;
    TNUXSkinImage strip;
    // 16 x 48 gives 48 / 16 = 3 frames, which the load is checked against.
    LoadPlain(strip, 16, 48);
    const UnicodeString picture = folder.Path("icons.png");
    ORVOSESaveImageAsPNGFile(&strip, picture);
    // The form is not shown modally here, so the file dialog that btnLoad opens is the modal one
    // the steps act on.
    TPYXObjectPtr<TORVOSEPropertyEditorMenuImagesForm> form(New<TORVOSEPropertyEditorMenuImagesForm>(nullptr));
    form->Load(Set);
    bool warned = false;
    // Three steps for one click on btnLoad: a missing file is entered, the warning is dismissed,
    // and the right name is entered. The last step works only if the file dialog stays open after
    // the warning.
    RunScript({FileDialogNameStep(folder.Path("missing.png")),
               [&] {
                   // If the file dialog is no longer the modal form, the warning lies on top of
                   // it, and Return closes that warning.
                   warned = TDialogScript::Modal<TNUXFileDialogForm>() == nullptr; // "does not exist"
                   Headless().TypeKey(VK_RETURN);
               },
               FileDialogNameStep(picture)});
    form->btnLoad->Click();
    EXPECT_FALSE(Script.RanOut);
    EXPECT_TRUE(warned);
    EXPECT_EQ(form->Image()->Height(), 48);
    EXPECT_EQ(form->Image()->FrameCount(), 3);

    // Cancelled: the shown image stays.
    RunScript({[] { Headless().TypeKey(VK_ESCAPE); }});
    form->btnLoad->Click();
    EXPECT_EQ(form->Image()->Height(), 48);
}

TEST_F(ORVOSEMenuImagesFormTest, ScrollingAndThePerDPIImages)
{
    TPYXObjectPtr<TORVOSEPropertyEditorMenuImagesForm> form(New<TORVOSEPropertyEditorMenuImagesForm>(nullptr));
    form->Load(Set);
    EXPECT_EQ(form->MenuItemCount(), 54);
    // The height of the whole list in pixels, against which the preview's height is compared.
    const Integer rows = ORVOSEMenuItemCount * form->MenuItemHeight();
    form->pbPreview->SetHeight(rows + 10);
    // Called by hand after the height is changed, so the scroll bar is worked out for the new
    // size.
    form->UpdateControls();
    EXPECT_FALSE(form->sbScroll->Enabled()) << "all 54 rows are in sight";
    form->pbPreview->SetHeight(rows / 2);
    form->UpdateControls();
    EXPECT_TRUE(form->sbScroll->Enabled());
    // The range is the full height of the list and the page is the visible part, so half the
    // height leaves the other half to scroll.
    EXPECT_EQ(form->sbScroll->ScrollInfo().Max, rows);
    EXPECT_EQ(form->sbScroll->ScrollInfo().Page, rows / 2);

    // The set holds only its 96 DPI image, which is 100 percent, so that factor must be missing
    // from the offer.
    for (const auto& [name, factor] : TORVOSETextureEditorHelper::GetUndefinedScaleFactors(form->ImageSet()))
        EXPECT_NE(factor, sf100) << "only the factors the set lacks are offered";
    EXPECT_THROW(form->DeleteSelectedImage(), EInvalidOperation) << "the last image stays";
    EXPECT_EQ(form->ImageSet()->Count(), 1);
    // 150 percent of 96 is 144 DPI. The new image is put behind the first one, so the combo box
    // selects index 1.
    form->AddImage(sf150);
    ASSERT_EQ(form->ImageSet()->Count(), 2);
    EXPECT_EQ(form->Image()->DPI(), 144) << "the new image is shown";
    EXPECT_EQ(form->cbImageSet->Items()->Count(), 2);
    EXPECT_EQ(form->cbImageSet->ItemIndex(), 1);
    EXPECT_ANY_THROW(form->AddImage(sf150)) << "the set holds that DPI";
    EXPECT_EQ(form->ImageSet()->Count(), 2);
    // The added image is the selected one, so this takes it away and leaves the 96 DPI image.
    form->DeleteSelectedImage();
    EXPECT_EQ(form->ImageSet()->Count(), 1);
    EXPECT_EQ(Set->Count(), 1) << "only the copy changed";
}

} // namespace
