/*
 * Drives the texture editor form from opening a picture to writing the result back. Some tests
 * open the form directly and work on its controls, while others run the modal Execute and act from
 * a script on the idle event. Edits collect in the form's adapter, and Value changes when Apply or
 * OK is used. The fixture keeps the configuration in a test folder and an active theme in place,
 * because the form stores its view flags when it is freed and looks up linked resources by ID.
 */
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.TextureEditor.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Core/ORVO.Core.Config.h"
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Controls/NUX.UI.Editors.ComboBox.h"
#include "NUX/Controls/NUX.UI.Editors.Spin.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Groups.h"
#include "SkinEditor/ORVOSE.ImagePreview.h"
#include "SkinEngine/Document/PYX.Skins.h"
#include "SkinEngine/Runtime/PYX.Manager.Theme.h"
#include "tests/NUX/Controls/DialogTestSupport.h"
#include "tests/support/TestFolder.h"

namespace {

// A grey picture file of that size.
UnicodeString WriteTextureEditorPicture(const TTestFolder& AFolder, const char* AName, Integer AWidth, Integer AHeight)
{
    // The picture is one opaque colour, since the tests that use it depend on its size alone: the
    // form derives layout and frame count from width and height.
    TNUXSkinImage image;
    std::vector<TRGBQuad> bits(size_t(AWidth * AHeight), TRGBQuad{0x60, 0x70, 0x80, 0xFF});
    image.LoadFromBits(bits.data(), AWidth, AHeight);
    const UnicodeString name = AFolder.Path(AName);
    ORVOSESaveImageAsPNGFile(&image, name);
    return name;
}

class ORVOSETextureEditorTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        StartUnits({&NUXMUIUnit, &NUXUIButtonsUnit, &NUXUIDialogsUnit, &PYXGraphicsUnit});
        // The configuration is directed to the test's own folder, so view flags stored by one test
        // cannot change the defaults of another.
        CoreConfigInitialize(Folder.Dir());
        Theme = New<TPYXSkinTheme>(nullptr);
        SetActiveSkinTheme(Theme);
        Value = New<TPYXTexture>(Theme);
    }
    void TearDown() override
    {
        // The form goes first, as it still works on Value and writes its view flags to the
        // configuration when freed. That is why CoreConfigFinalize comes after it. In tests that
        // use Execute the pointer is still null here.
        FreeAndNil(Form);
        // Value was created with the theme and may be linked to one of its resources, so it is
        // freed before the theme.
        Free(Value);
        SetActiveSkinTheme(nullptr);
        Free(Theme);
        CoreConfigFinalize();
        TNUXUITest::TearDown();
    }
    TORVOSETextureEditorForm* Open(TPersistent* AValue = nullptr)
    {
        // The new form replaces the pointer without freeing an earlier form. A test that opens a
        // second one has to free the first before.
        Form = New<TORVOSETextureEditorForm>(nullptr);
        // Without an argument the fixture's empty, unlinked Value is edited.
        Form->LoadValue(TORVOSETextureEditorValueAdapters::Get(AValue ? AValue : Value));
        return Form;
    }
    // The image is asked for anew at each use, because adding or selecting another scale factor
    // changes which one is current.
    TNUXSkinImageSetImage* Image() const { return Form->CurrentImage(); }
    // The theme's texture "Skin.Back": one frame of 64 x 16.
    TPYXTexture* AddThemeBack()
    {
        auto* texture = static_cast<TPYXTexture*>(Theme->Items()->Add(u"Skin.Back", TPYXTexture::StaticClass()));
        std::vector<TRGBQuad> bits(64 * 16, TRGBQuad{1, 2, 3, 0xFF});
        texture->ImageSet()->Items(0)->LoadFromBits(bits.data(), 64, 16);
        return texture;
    }

    TTestFolder Folder;
    TPYXSkinTheme* Theme = nullptr;
    TPYXTexture* Value = nullptr;
    TORVOSETextureEditorForm* Form = nullptr;
};

TEST_F(ORVOSETextureEditorTest, OpeningAPictureIntoAnEmptyImageLaysOutItsFrames)
{
    Open();
    EXPECT_FALSE(Form->Modified());
    EXPECT_FALSE(Form->bCopy->Enabled());
    // The picture is wider than high and 400 is a multiple of 100, so it is read as four square
    // frames in a row.
    Form->LoadImageFile(WriteTextureEditorPicture(Folder, "strip.png", 400, 100));
    EXPECT_EQ(Image()->Layout(), ilHorizontal);
    EXPECT_EQ(Image()->FrameCount(), 4);
    EXPECT_EQ(Form->seFramesTotal->Value().AsInteger(), 4);
    // The preview is as wide as one frame, 400 / 4 = 100.
    EXPECT_EQ(Form->siPreview->Width(), 100) << "the preview shows one frame";
    EXPECT_TRUE(Form->Modified());
    EXPECT_TRUE(Form->btnApply->Enabled());
    EXPECT_TRUE(Form->bCopy->Enabled());
    EXPECT_TRUE(Value->Empty()) << "nothing written before Apply";

    // Into a non-empty image: frame count, layout, margins and modes stay.
    Form->EditMargins({3, 0, 3, 0});
    // This picture is higher than wide and would be stacked in an empty image. Here the existing
    // settings win, so it stays horizontal with four frames.
    Form->LoadImageFile(WriteTextureEditorPicture(Folder, "tall.png", 100, 250));
    EXPECT_EQ(Image()->Layout(), ilHorizontal);
    EXPECT_EQ(Image()->FrameCount(), 4);
    EXPECT_EQ(Image()->Margins(), (TRect{3, 0, 3, 0}));

    // Into an empty one: stacked, and 250 is no multiple of 100.
    Form->btnClear->Click();
    // The count is set back to 1 explicitly, so the four frames used before have no part in the
    // result.
    Form->seFramesTotal->SetValue(1);
    Form->LoadImageFile(WriteTextureEditorPicture(Folder, "tall.png", 100, 250));
    // The direction follows from the height being larger, even though no whole number of square
    // frames fits: 250 / 100 leaves a rest, so the picture counts as one frame.
    EXPECT_EQ(Image()->Layout(), ilVertical);
    EXPECT_EQ(Image()->FrameCount(), 1);
}

TEST_F(ORVOSETextureEditorTest, TheFirstEditUnlinksATextureFromItsThemeResource)
{
    TPYXTexture* shared = AddThemeBack();
    Value->SetID(u"Skin.Back");
    Open();
    EXPECT_EQ(Form->cbResources->Text(), u"Skin.Back");
    // Index 0 is the empty entry, which stands for a texture without a link, so a resource is
    // found at 1 or later.
    EXPECT_GE(Form->cbResources->Items()->IndexOf(u"Skin.Back"), 1) << "after the empty entry";
    EXPECT_TRUE(Form->gbResources->Visible());

    // Changing the spin edit is enough to unlink. The texture keeps a copy of the resource's 64 x
    // 16 image, and the new count applies to that copy.
    Form->seFramesTotal->SetValue(2);
    EXPECT_TRUE(Form->cbResources->Text().empty());
    EXPECT_TRUE(Form->Value()->Data()->ID().empty());
    EXPECT_EQ(Image()->FrameCount(), 2);
    EXPECT_EQ(shared->Image()->FrameCount(), 1) << "the resource keeps its images";
    Form->Apply();
    EXPECT_TRUE(Value->ID().empty());
    EXPECT_EQ(Value->Image()->FrameCount(), 2);
    // The width shows that the picture itself came over from the resource and was not lost with
    // the link.
    EXPECT_EQ(Value->Image()->Width(), 64);
    EXPECT_FALSE(Form->Modified());
}

TEST_F(ORVOSETextureEditorTest, OpenTakesOnlyAPictureFileThatExistsAndACancelKeepsTheLink)
{
    AddThemeBack();
    Value->SetID(u"Skin.Back");
    Open();
    TDialogScript script;
    Application->SetOnIdle(TIdleEvent(&script, &TDialogScript::Idle));
    // Escape closes the file dialog without a choice, and the link has to survive that.
    script.Steps = {[] { Headless().TypeKey(VK_ESCAPE); }};
    Form->bOpen->Click();
    EXPECT_EQ(Form->Value()->Data()->ID(), u"Skin.Back") << "nothing was chosen";

    const UnicodeString picture = WriteTextureEditorPicture(Folder, "strip.png", 120, 40);
    bool warned = false;
    // Three steps follow one click. The missing name brings up a message, Enter closes it, and the
    // file dialog is still open to take the second name.
    script.Steps = {FileDialogNameStep(Folder.Path("missing.png")),
                    [&] {
                        // Modal returns null when the window on top is of another class. Null
                        // therefore means that a message covers the file dialog.
                        warned = TDialogScript::Modal<TNUXFileDialogForm>() == nullptr; // "does not exist"
                        Headless().TypeKey(VK_RETURN);
                    },
                    FileDialogNameStep(picture)};
    // The first click already used up a step, and assigning Steps does not move the position back.
    // It has to be reset for the new list.
    script.Next = 0;
    Form->bOpen->Click();
    Application->SetOnIdle({});
    EXPECT_FALSE(script.RanOut);
    EXPECT_TRUE(warned);
    EXPECT_EQ(Image()->Width(), 120);
    // A picture of 120 x 40 would give three frames in an empty image. This one held the
    // resource's image with one frame, and that count stays.
    EXPECT_EQ(Image()->FrameCount(), 1) << "the image had the resource's settings";
    EXPECT_TRUE(Form->Value()->Data()->ID().empty()) << "a loaded picture unlinks";
}

TEST_F(ORVOSETextureEditorTest, ALinkToAThemeResourceSurvivesApplyAndOK)
{
    AddThemeBack();
    const UnicodeString own = WriteTextureEditorPicture(Folder, "own.png", 30, 30);
    TDialogScript script;
    Application->SetOnIdle(TIdleEvent(&script, &TDialogScript::Idle));
    // The two ways to a link: picking a resource, or making one of the texture
    // (its name query takes the proposed name).
    const struct {
        const char* Way;
        std::function<void(TORVOSETextureEditorForm*)> Link;
        bool AsksForAName;
        UnicodeString ID;
        // The width tells whose images are shown: 64 is the theme's "Skin.Back", 30 is the picture
        // loaded into the texture, which the new resource takes over.
        Integer Width;
    } ways[] = {
        {"picked",
         [](TORVOSETextureEditorForm* AForm) {
             // The variant with notification runs the combo box's change handler, which does the
             // linking.
             AForm->cbResources->SetItemIndexWithNotify(AForm->cbResources->Items()->IndexOf(u"Skin.Back"), true);
         },
         false, u"Skin.Back", 64},
        {"made", [](TORVOSETextureEditorForm* AForm) { AForm->cbResources->Buttons()->GetItem(0)->OnClick()(AForm); },
         true, Theme->GenerateResourceID(TPYXTexture::StaticClass()), 30},
    };
    // The expected ID of the second way was generated while the table was built, before any
    // resource was added. It is the same name the dialog then proposes.
    for (const auto& way : ways) {
        SCOPED_TRACE(way.Way);
        // Both ways have to start from an unlinked texture with a picture of its own, so the link
        // left by the first way is removed here.
        Value->SetID(u"");
        Value->ImportFromImageFile(own, 96);
        UnicodeString idAfterApply, shownAfterApply;
        script.Steps = {[&] {
            auto* form = TDialogScript::Modal<TORVOSETextureEditorForm>();
            ASSERT_NE(form, nullptr);
            way.Link(form);
        }};
        // Making a resource opens a name query above the form. Its extra step has to stand between
        // the one that links and the one that applies.
        if (way.AsksForAName)
            script.Steps.push_back([] { Headless().TypeKey(VK_RETURN); });
        script.Steps.push_back([&] {
            auto* form = TDialogScript::Modal<TORVOSETextureEditorForm>();
            ASSERT_NE(form, nullptr);
            // OK follows right after Apply, so the value is written twice. The second write must
            // not unlink it again.
            form->btnApply->Click();
            idAfterApply = Value->ID();
            shownAfterApply = form->cbResources->Text();
            form->btnOk->Click();
        });
        script.Next = 0;
        EXPECT_TRUE(TORVOSETextureEditorForm::Execute(Value));
        EXPECT_FALSE(script.RanOut);
        EXPECT_EQ(idAfterApply, way.ID);
        EXPECT_EQ(shownAfterApply, way.ID);
        EXPECT_EQ(Value->ID(), way.ID) << "after OK";
        // The ID alone could be a name that leads nowhere. The master shows that it was resolved
        // to a resource in the theme.
        ASSERT_NE(Value->Master(), nullptr);
        EXPECT_EQ(Value->Image()->Width(), way.Width) << "the resource's images";
    }
    Application->SetOnIdle({});
}

TEST_F(ORVOSETextureEditorTest, MarginsAndTileSectionsAreClampedInOrder)
{
    Open();
    // The picture opens as four frames of 32 x 32. Two frames, set below, make them 64 x 32, the
    // limits for the margins.
    Form->LoadImageFile(WriteTextureEditorPicture(Folder, "frames.png", 128, 32));
    ASSERT_EQ(Image()->FrameWidth(), 32);
    Form->seFramesTotal->SetValue(2);
    ASSERT_EQ(Image()->FrameWidth(), 64);
    // Left and top are limited first, right and bottom get what remains. Left 500 becomes 64,
    // which leaves 0 of the 9 for the right. Top 10 stays, and bottom 40 becomes 32 - 10 = 22.
    Form->EditMargins({500, 10, 9, 40});
    EXPECT_EQ(Image()->Margins(), (TRect{64, 10, 0, 22}));
    EXPECT_EQ(Form->seMargineLeft->Value().AsInteger(), 64) << "the spin edits are refilled";

    // From the preview: the dialog decides.
    TRect proposal{-5, 0, 0, 0};
    // The preview passes its proposal through the event, and the handler applies the same limits
    // as the spin edits, so -5 becomes 0.
    Form->siPreview->OnEditMargins()(Form->siPreview, proposal);
    EXPECT_EQ(Image()->Margins().Left, 0);

    struct {
        // The four numbers are start and width of section 1, then start and width of section 2.
        // They are clamped in that order against the picture's width of 128. In the first case
        // section 1 ends at 10 + 20 = 30, so the start of section 2 moves from 5 to 30. In the
        // second, section 1 fills all 128, and section 2 is left at 128 with no width. In the
        // last, the end is 10 - 5 = 5, and section 2 starts there.
        TNUXSkinImageTilePoint In, Out;
    } cases[] = {
        {{10, 20, 5, 10}, {10, 20, 30, 10}},      // section 2 before section 1's end moves behind it
        {{-4, 300, 0, 8}, {0, 128, 128, 0}},      // start at 0, widths within the extent
        {{200, 5, 0, 0}, {128, 0, 128, 0}},       // nothing left beyond the extent
        {{10, -5, 0, 0}, {10, -5, 5, 0}},         // no lower limit for the width
    };
    for (const auto& c : cases) {
        Form->EditTilePoint(c.In);
        EXPECT_EQ(Image()->TilePoint(), c.Out) << c.In.Part1TileStart << "," << c.In.Part2TileStart;
    }
}

TEST_F(ORVOSETextureEditorTest, ApplyPullsFrameIndexesBackToTheLastFrame)
{
    // The test needs a texture of the theme, since the adapter offers mask, cover and hit test for
    // such a resource.
    auto* themed = static_cast<TPYXTexture*>(Theme->Items()->Add(u"Skin.Themed", TPYXTexture::StaticClass()));
    Open(themed);
    Form->LoadImageFile(WriteTextureEditorPicture(Folder, "four.png", 160, 40));
    ASSERT_EQ(Image()->FrameCount(), 4);
    EXPECT_TRUE(Form->cbFrameLayout->Buttons()->GetItem(0)->Enabled());
    Form->gbCover->SetCheckBoxState(true);
    // The spin edits count frames from 1 and the stored indexes from 0, so 4 is stored as 3.
    Form->seCoverLayer->SetValue(4);
    Form->gbMask->SetCheckBoxState(true);
    Form->seMaskLayer->SetValue(3);
    Form->cbbHitTestMode->SetItemIndexWithNotify(ihtmMask, true);
    Form->seHitTestMask->SetValue(4);
    EXPECT_EQ(Form->CurrentImageSet()->CoverFrameIndex(), 3);
    EXPECT_EQ(Image()->HitTestMaskFrameIndex(), 3);

    // Reducing the frame count leaves the indexes pointing past the single remaining frame. Apply
    // pulls them back to 0, the last valid index.
    Form->seFramesTotal->SetValue(1);
    EXPECT_FALSE(Form->cbFrameLayout->Buttons()->GetItem(0)->Enabled()) << "one frame cannot swap";
    EXPECT_FALSE(Form->seFrame->Enabled()) << "one frame to choose";
    Form->Apply();
    EXPECT_EQ(themed->CoverFrameIndex(), 0);
    EXPECT_EQ(themed->MaskFrameIndex(), 0);
    EXPECT_EQ(themed->Image()->HitTestMaskFrameIndex(), 0);
}

TEST_F(ORVOSETextureEditorTest, FrameSpinFollowsTheAllFramesBox)
{
    Open();
    // The picture of 90 x 30 gives three frames of 30 x 30, so there is a frame to choose.
    Form->LoadImageFile(WriteTextureEditorPicture(Folder, "strip.png", 90, 30));
    ASSERT_EQ(Image()->FrameCount(), 3);
    EXPECT_TRUE(Form->seFrame->Enabled());
    Form->seFrame->SetValue(2);
    EXPECT_EQ(Form->siPreview->FrameIndex(), 1) << "shown 1-based";
    // With all frames shown there is no single frame to pick, so the spin edit is disabled and the
    // preview grows from 30 to the full 90.
    Form->cbPreviewAllFrames->SetStateWithNotify(true);
    EXPECT_FALSE(Form->seFrame->Enabled());
    EXPECT_EQ(Form->siPreview->Width(), 90);
}

TEST_F(ORVOSETextureEditorTest, CancelKeepsWhatAnEarlierApplyWrote)
{
    TDialogScript script;
    Application->SetOnIdle(TIdleEvent(&script, &TDialogScript::Idle));
    const UnicodeString picture = WriteTextureEditorPicture(Folder, "strip.png", 200, 50);
    script.Steps = {[&] {
                        auto* form = TDialogScript::Modal<TORVOSETextureEditorForm>();
                        ASSERT_NE(form, nullptr);
                        form->LoadImageFile(picture);
                        form->btnApply->Click();
                        // This change comes after Apply and is never applied. The four frames
                        // found in Value at the end show that Cancel dropped it.
                        form->seFramesTotal->SetValue(1);
                    },
                    [&] { TDialogScript::Modal<TORVOSETextureEditorForm>()->SetModalResult(mrCancel); }};
    // The result is false although Value has changed, so a caller cannot take false to mean that
    // the value is as before.
    EXPECT_FALSE(TORVOSETextureEditorForm::Execute(Value));
    Application->SetOnIdle({});
    EXPECT_EQ(Value->Image()->Width(), 200);
    EXPECT_EQ(Value->Image()->FrameCount(), 4);
}

TEST_F(ORVOSETextureEditorTest, AnAutoAdjustedImageIsScaledFromThe96DPIOne)
{
    Open();
    // The picture gives two frames of 20 x 20 at 96 dpi, the base for the scaled numbers below.
    Form->LoadImageFile(WriteTextureEditorPicture(Folder, "two.png", 40, 20));
    ASSERT_EQ(Image()->FrameCount(), 2);
    Form->EditMargins({4, 2, 3, 1});
    Form->seContentOffsetLeft->SetValue(5);
    // The factor 150% means 144 dpi, so sizes are multiplied by 144 and divided by 96. A frame
    // grows from 20 to 30, the right margin from 3 to 4.5, rounded to 5, and the left content
    // offset from 5 to 7.5, rounded to 8.
    Form->AddImageForScaleFactor(sf150, true);
    TNUXSkinImageSetImage* image = Image();
    EXPECT_EQ(image->DPI(), 144);
    EXPECT_EQ(image->FrameSize(), (TSize{30, 30}));
    EXPECT_EQ(image->Margins(), (TRect{6, 3, 5, 2})) << "multiply, then divide, rounded";
    EXPECT_EQ(image->ContentOffsets().Left, 8);
    EXPECT_EQ(Form->cbImageSet->Items()->Count(), 2);
    // The added image becomes the current one at once, and with two images in the set the delete
    // button is enabled.
    EXPECT_EQ(Form->cbImageSet->ItemIndex(), 1);
    EXPECT_TRUE(Form->cbImageSet->Buttons()->GetItem(1)->Enabled());

    Form->SelectImage(0);
    EXPECT_EQ(Image()->DPI(), 96);
    // Without automatic adjustment the new image is not scaled from the 96 dpi one. It starts
    // empty and just carries its DPI.
    Form->AddImageForScaleFactor(sf200, false);
    EXPECT_TRUE(Image()->Empty());
    EXPECT_EQ(Image()->DPI(), 192);
    EXPECT_THROW(Form->AddImageForScaleFactor(sf200, false), Exception) << "the set refuses a DPI it holds";
}

TEST_F(ORVOSETextureEditorTest, KeepsTheViewFlagsInItsSection)
{
    Open();
    EXPECT_TRUE(Form->siPreview->ShowGrid());
    EXPECT_FALSE(Form->siPreview->ShowAllFrames());
    Form->cbShowGrid->SetChecked(false);
    Form->cbPreviewAllFrames->SetChecked(true);
    // The flags are written when the form is freed, so this has to come before the configuration
    // is read.
    FreeAndNil(Form);
    // The default passed here is the opposite of the expected value, so a missing entry would fail
    // the test instead of passing unnoticed.
    EXPECT_FALSE(CoreConfigFile()->ReadBool(u"ORVOSETextureEditorForm", u"PreviewShowGrid", true));
    EXPECT_TRUE(CoreConfigFile()->ReadBool(u"ORVOSETextureEditorForm", u"PreviewShowAllFrames", false));
    Open();
    EXPECT_FALSE(Form->siPreview->ShowGrid());
    EXPECT_TRUE(Form->siPreview->ShowAllFrames());
}

TEST_F(ORVOSETextureEditorTest, GlyphsShowNeitherMaskNorCoverNorHitTest)
{
    TPYXObjectPtr<TNUXGlyph> glyph(New<TNUXGlyph>(nullptr));
    Open(glyph.get());
    // The visible groups follow the capabilities of the adapter. A glyph has sizing parameters and
    // is a resource, so those two groups are shown.
    EXPECT_FALSE(Form->pnlRight->Visible());
    EXPECT_TRUE(Form->gbSizingParams->Visible());
    EXPECT_TRUE(Form->gbResources->Visible());
    TPYXObjectPtr<TBitmap> bitmap(New<TBitmap>());
    FreeAndNil(Form);
    Open(bitmap.get());
    // A bitmap has no capabilities and no resource class, so the groups for frames, sizing and
    // resources are all hidden.
    EXPECT_FALSE(Form->gbFrames->Visible());
    EXPECT_FALSE(Form->gbSizingParams->Visible());
    EXPECT_FALSE(Form->gbResources->Visible());
}

} // namespace
