/*
 * Tests the adapters that let the texture editor work on different kinds of value through a
 * private TPYXTexture, together with the helper functions and the scale factor dialog around them.
 * Get chooses an adapter by the value's exact class, edits go to the adapter's Data after
 * PrepareToEdit, and Apply or ApplyTo writes them back. The fixture sets up an active theme with
 * the shared resource "Skin.Shared", so that linked textures can be resolved and their unlinking
 * observed. The strips are painted in a different grey per frame, which lets a pixel tell which
 * frame it came from.
 */
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.TextureEditor.Adapters.h"

#include <gtest/gtest.h>

#include <vector>

#include "NUX/Base/NUX.Classes.ByteBuffer.h"
#include "NUX/Controls/NUX.UI.Editors.ComboBox.h"
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "SkinEngine/Document/PYX.Skins.h"
#include "SkinEngine/Runtime/PYX.Manager.Theme.h"
#include "tests/NUX/Controls/DialogTestSupport.h"
#include "tests/support/TestErrors.h"
#include "tests/support/TestEvents.h"

// A skin texture of a class of its own, which no adapter serves.
class TAdaptersTestTexture : public TPYXTexture {
    // The class needs its own run-time class, since the lookup compares exact classes. Without it
    // the object would pass for a plain TPYXTexture and get that adapter.
    DECLARE_CLASS(TAdaptersTestTexture, TPYXTexture)
public:
    using TPYXTexture::TPYXTexture;
};
IMPLEMENT_CLASS(TAdaptersTestTexture)

namespace {

// An opaque strip whose frame i is filled with the grey 10 * (i + 1).
void FillAdaptersTestStrip(TNUXSkinImage* AImage, Integer AWidth, Integer AHeight, Integer AFrames,
                           TNUXSkinImageLayout ALayout)
{
    // The size has to be a multiple of the frame count along the layout's direction. A width of 10
    // with 3 frames gives 3 pixels per frame, and x = 9 would then fall into a fourth one.
    std::vector<TRGBQuad> bits(size_t(AWidth * AHeight));
    for (Integer y = 0; y < AHeight; ++y)
        for (Integer x = 0; x < AWidth; ++x) {
            // For a strip 64 wide with 4 frames a frame is 16 wide, so x = 20 lies in frame 1 and
            // gets the grey 20.
            const Integer frame = ALayout == ilHorizontal ? x / (AWidth / AFrames) : y / (AHeight / AFrames);
            // The grey fits into a byte for up to 25 frames, where it reaches 250.
            const Byte v = Byte(10 * (frame + 1));
            bits[size_t(y * AWidth + x)] = TRGBQuad{v, v, v, 0xFF};
        }
    AImage->LoadFromBits(bits.data(), AWidth, AHeight);
    AImage->SetLayout(ALayout);
    AImage->SetFrameCount(AFrames);
}

Byte AdaptersTestGrey(TNUXSkinImage* AImage, Integer X, Integer Y)
{
    // Red stands for the whole pixel, as the strips have three equal channels. The zeroed start
    // value is a grey that no frame uses.
    TRGBQuad p{};
    AImage->GetPixel(X, Y, p);
    return p.rgbRed;
}

class ORVOSETextureAdaptersTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        StartUnits({&NUXMUIUnit, &NUXUIButtonsUnit, &NUXUIDialogsUnit, &PYXGraphicsUnit});
        Theme = New<TPYXSkinTheme>(nullptr);
        // The theme has to be active for a texture to find its resource by ID, which the linking
        // tests rely on.
        SetActiveSkinTheme(Theme);
        auto* shared = static_cast<TPYXTexture*>(Theme->Items()->Add(u"Skin.Shared", TPYXTexture::StaticClass()));
        // The resource has four frames of 16 x 16. Tests compare against this count of 4 to show
        // that the shared images were left alone.
        FillAdaptersTestStrip(shared->ImageSet()->Items(0), 64, 16, 4, ilHorizontal);
        Shared = shared;
    }
    void TearDown() override
    {
        // The global reference is cleared before the theme is freed, so nothing can look up a
        // resource in a deleted theme.
        SetActiveSkinTheme(nullptr);
        Free(Theme);
        TNUXUITest::TearDown();
    }

    TPYXSkinTheme* Theme = nullptr;
    TPYXTexture* Shared = nullptr;
};

TEST_F(ORVOSETextureAdaptersTest, TheExactClassChoosesTheAdapter)
{
    TPYXObjectPtr<TNUXGlyph> glyph(New<TNUXGlyph>(nullptr));
    TPYXObjectPtr<TNUXResourceTexture> texture(New<TNUXResourceTexture>(nullptr));
    TPYXObjectPtr<TPYXTexture> skinTexture(New<TPYXTexture>(nullptr));
    TPYXObjectPtr<TNUXSkinImageSet> set(New<TNUXSkinImageSet>());
    TPYXObjectPtr<TBitmap> bitmap(New<TBitmap>());
    struct {
        TPersistent* Value;
        TClass Adapter;
    } cases[] = {
        {glyph.get(), TORVOSETextureEditorResourceTextureValueAdapter::StaticClass()},
        {texture.get(), TORVOSETextureEditorResourceTextureValueAdapter::StaticClass()},
        {skinTexture.get(), TORVOSETextureEditorTextureValueAdapter::StaticClass()},
        {set.get(), TORVOSETextureEditorSkinImageSetValueAdapter::StaticClass()},
        {bitmap.get(), TORVOSETextureEditorBitmapValueAdapter::StaticClass()},
    };
    for (const auto& c : cases) {
        TPYXObjectPtr<TORVOSETextureEditorValueAdapter> adapter(TORVOSETextureEditorValueAdapters::Get(c.Value));
        EXPECT_EQ(adapter->ClassType(), c.Adapter) << StringToUtf8(c.Value->ClassName());
        // The glyph and the two textures are resources and report their own class. For the image
        // set and the bitmap the cast gives null, and so must the adapter.
        EXPECT_EQ(adapter->ResourceClass(), dynamic_cast<TNUXResource*>(c.Value) ? c.Value->ClassType() : nullptr);
    }

    // Being derived from a supported class is not enough: the lookup raises for such values
    // instead of falling back to the adapter of the base class.
    TPYXObjectPtr<TPYXTextureImageSet> derivedSet(New<TPYXTextureImageSet>());
    TPYXObjectPtr<TAdaptersTestTexture> derivedTexture(New<TAdaptersTestTexture>(nullptr));
    // The casts give the list one common element type. Free inside the call releases an adapter if
    // one is returned after all, as the caller owns what Get returns.
    for (TPersistent* value : {static_cast<TPersistent*>(derivedSet.get()), static_cast<TPersistent*>(derivedTexture.get())})
        EXPECT_EQ(ErrorOf<EInvalidArgument>([&] { Free(TORVOSETextureEditorValueAdapters::Get(value)); }),
                  u"TORVOSETextureEditorValueAdapters")
            << StringToUtf8(value->ClassName());
}

TEST_F(ORVOSETextureAdaptersTest, CapabilitiesFollowTheValue)
{
    TPYXObjectPtr<TNUXGlyph> glyph(New<TNUXGlyph>(nullptr));
    TPYXObjectPtr<TORVOSETextureEditorValueAdapter> glyphAdapter(TORVOSETextureEditorValueAdapters::Get(glyph.get()));
    // The glyph's set has no mask, cover or hit test, unlike the theme's texture below.
    EXPECT_EQ(glyphAdapter->Capabilities(),
              (TORVOSETextureValueCapabilities{tvcMultiFrames, tvcSizingParams, tvcContentOffsets, tvcScalable}));

    // A theme's texture resource has the mask, cover and hit test.
    TPYXObjectPtr<TORVOSETextureEditorValueAdapter> themeAdapter(TORVOSETextureEditorValueAdapters::Get(Shared));
    EXPECT_TRUE(themeAdapter->Capabilities().Contains(tvcMask));
    EXPECT_TRUE(themeAdapter->Capabilities().Contains(tvcCover));
    EXPECT_TRUE(themeAdapter->Capabilities().Contains(tvcHitTest));

    TPYXObjectPtr<TNUXSkinImageSet> set(New<TNUXSkinImageSet>());
    TPYXObjectPtr<TORVOSETextureEditorValueAdapter> setAdapter(TORVOSETextureEditorValueAdapters::Get(set.get()));
    // An image set can have several frames but carries no sizing parameters of its own for the
    // editor, and a plain bitmap offers nothing beyond the picture.
    EXPECT_EQ(setAdapter->Capabilities(), TORVOSETextureValueCapabilities{tvcMultiFrames});
    TPYXObjectPtr<TBitmap> bitmap(New<TBitmap>());
    TPYXObjectPtr<TORVOSETextureEditorValueAdapter> bitmapAdapter(TORVOSETextureEditorValueAdapters::Get(bitmap.get()));
    EXPECT_EQ(bitmapAdapter->Capabilities(), TORVOSETextureValueCapabilities{});
}

TEST_F(ORVOSETextureAdaptersTest, EditsStayPrivateUntilApplyAndUnlinkTheResource)
{
    TPYXObjectPtr<TComponent> owner(New<TComponent>(nullptr));
    TPYXObjectPtr<TPYXTexture> value(New<TPYXTexture>(Theme));
    // Setting the ID links the texture to the theme's resource, which then serves as its master.
    value->SetID(u"Skin.Shared");
    ASSERT_EQ(value->Master(), Shared);

    TPYXObjectPtr<TORVOSETextureEditorValueAdapter> adapter(TORVOSETextureEditorValueAdapters::Get(value.get()));
    TEventCounter changes;
    adapter->SetOnChanged(changes.Event());
    // Data is the adapter's working copy. It takes over the link at first, so a value that is only
    // looked at stays linked.
    TPYXTexture* data = adapter->Data();
    EXPECT_EQ(data->ID(), u"Skin.Shared");
    EXPECT_EQ(data->Master(), Shared) << "resolved through the running skin's theme";

    adapter->BeginUpdate();
    // This call cuts the link and has to come before the first change, or the frame count below
    // would be set on the images shared with the theme. The surrounding update block joins the
    // notifications into one.
    adapter->PrepareToEdit();
    data->Image()->SetFrameCount(2);
    data->Image()->SetMargins({3, 0, 3, 0});
    adapter->EndUpdate();
    EXPECT_EQ(changes.Count, 1) << "one report for the whole edit";
    EXPECT_TRUE(data->ID().empty());
    EXPECT_EQ(data->Master(), nullptr);
    EXPECT_EQ(Shared->Image()->FrameCount(), 4) << "the theme's images are not touched";
    EXPECT_EQ(value->Master(), Shared) << "nothing written before Apply";

    // Apply carries over the cut link as well as the images: the value loses its ID and keeps its
    // own two-frame image from here on.
    adapter->Apply();
    EXPECT_TRUE(value->ID().empty());
    EXPECT_EQ(value->Master(), nullptr);
    EXPECT_EQ(value->Image()->FrameCount(), 2);
    EXPECT_EQ(value->Image()->Margins(), (TRect{3, 0, 3, 0}));
    EXPECT_EQ(Shared->Image()->FrameCount(), 4);
}

TEST_F(ORVOSETextureAdaptersTest, ApplyingToAnotherClassRaisesAndLeavesTheTargetAlone)
{
    TPYXObjectPtr<TNUXResourceTexture> value(New<TNUXResourceTexture>(nullptr));
    TPYXObjectPtr<TORVOSETextureEditorValueAdapter> adapter(TORVOSETextureEditorValueAdapters::Get(value.get()));
    adapter->PrepareToEdit();
    FillAdaptersTestStrip(adapter->Data()->Image(), 8, 8, 1, ilHorizontal);
    TPYXObjectPtr<TNUXGlyph> glyph(New<TNUXGlyph>(nullptr));
    // The target has to be of the class the adapter was made for. The test is made before anything
    // is written, so the glyph is still empty afterwards.
    EXPECT_EQ(ErrorOf<EInvalidOperation>([&] { adapter->ApplyTo(glyph.get()); }),
              u"TORVOSETextureEditorResourceTextureValueAdapter.ApplyTo");
    EXPECT_TRUE(glyph->Empty());
    TPYXObjectPtr<TNUXResourceTexture> other(New<TNUXResourceTexture>(nullptr));
    adapter->ApplyTo(other.get());
    EXPECT_EQ(other->Image()->Width(), 8);
    EXPECT_TRUE(value->Empty()) << "ApplyTo writes only the target";
}

TEST_F(ORVOSETextureAdaptersTest, BitmapsAndImageSetsRoundTrip)
{
    TPYXObjectPtr<TNUXSkinImageSet> set(New<TNUXSkinImageSet>());
    FillAdaptersTestStrip(set->Items(0), 30, 10, 3, ilHorizontal);
    TPYXObjectPtr<TORVOSETextureEditorValueAdapter> setAdapter(TORVOSETextureEditorValueAdapters::Get(set.get()));
    // PrepareToEdit gives the adapter images of its own, so the new frame count reaches the set
    // with Apply and not before.
    setAdapter->PrepareToEdit();
    setAdapter->Data()->Image()->SetFrameCount(1);
    EXPECT_EQ(set->Items(0)->FrameCount(), 3) << "the set's image is shared until written";
    setAdapter->Apply();
    EXPECT_EQ(set->Items(0)->FrameCount(), 1);

    TPYXObjectPtr<TBitmap> bitmap(New<TBitmap>());
    bitmap->SetPixelFormat(pf32bit);
    bitmap->SetSize(5, 4);
    TPYXObjectPtr<TORVOSETextureEditorValueAdapter> bitmapAdapter(TORVOSETextureEditorValueAdapters::Get(bitmap.get()));
    EXPECT_EQ(bitmapAdapter->Data()->Image()->Width(), 5);
    bitmapAdapter->PrepareToEdit();
    // The new picture is larger than the 5 x 4 bitmap, so Apply has to resize the bitmap as well
    // as copy the pixels.
    FillAdaptersTestStrip(bitmapAdapter->Data()->Image(), 12, 6, 1, ilHorizontal);
    bitmapAdapter->Apply();
    EXPECT_EQ(bitmap->Width(), 12);
    EXPECT_EQ(bitmap->Height(), 6);
}

TEST(ORVOSETextureEditorHelperTest, SwapOrderKeepsTheFrameOrder)
{
    TNUXSkinImage image;
    // The picture has four frames of 64 x 64 side by side. Swapping stacks them, so 256 x 64
    // becomes 64 x 256 and the frame size stays.
    FillAdaptersTestStrip(&image, 256, 64, 4, ilHorizontal);
    ASSERT_TRUE(TORVOSETextureEditorHelper::CanSwapOrder(&image));
    TORVOSETextureEditorHelper::SwapOrder(&image);
    EXPECT_EQ(image.Width(), 64);
    EXPECT_EQ(image.Height(), 256);
    EXPECT_EQ(image.Layout(), ilVertical);
    EXPECT_EQ(image.FrameCount(), 4);
    // The sample rows are 5, 69, 133 and 197, one inside each stacked frame. The greys 10 to 40 in
    // that order show that the frames were moved and not mixed up.
    for (Integer i = 0; i < 4; ++i)
        EXPECT_EQ(AdaptersTestGrey(&image, 10, i * 64 + 5), 10 * (i + 1)) << i;
    // A second swap leads back to the horizontal strip, with the frames still in order.
    TORVOSETextureEditorHelper::SwapOrder(&image);
    EXPECT_EQ(image.Width(), 256);
    for (Integer i = 0; i < 4; ++i)
        EXPECT_EQ(AdaptersTestGrey(&image, i * 64 + 5, 10), 10 * (i + 1)) << i;

    image.SetFrameCount(1);
    EXPECT_FALSE(TORVOSETextureEditorHelper::CanSwapOrder(&image));
}

TEST(ORVOSETextureEditorHelperTest, UndefinedScaleFactorsLeaveOutTheSetsDPIs)
{
    TPYXObjectPtr<TNUXSkinImageSet> set(New<TNUXSkinImageSet>());
    // A new set already holds an image for 96 dpi, and 192 dpi is the factor 200%. Of the twelve
    // factors from 100% to 500% this leaves ten.
    set->Add(192);
    const TORVOSEScaleFactorList factors = TORVOSETextureEditorHelper::GetUndefinedScaleFactors(set.get());
    ASSERT_EQ(factors.size(), 10u);
    EXPECT_EQ(factors[0].first, u"125% / 120 dpi");
    EXPECT_EQ(factors[0].second, sf125);
    for (const auto& f : factors)
        EXPECT_TRUE(f.second != sf100 && f.second != sf200) << StringToUtf8(f.first);
    EXPECT_EQ(factors.back().first, u"500% / 480 dpi");

    // Get can return an image of another DPI, so a non-null result does not prove that the factor
    // is present. The DPI is compared too, because Add raises for one the set already holds.
    for (Integer f = sf100; f <= sf500; ++f)
        if (!set->Get(ScalingFactorToDPI(TPYXScalingFactor(f))) ||
            set->Get(ScalingFactorToDPI(TPYXScalingFactor(f)))->DPI() != ScalingFactorToDPI(TPYXScalingFactor(f)))
            set->Add(ScalingFactorToDPI(TPYXScalingFactor(f)));
    EXPECT_FALSE(TORVOSETextureEditorHelper::HasUndefinedScaleFactors(set.get()));
}

TEST_F(ORVOSETextureAdaptersTest, ImageSetListEnablesAddWhileAFactorIsMissingAndDeleteWithTwoImages)
{
    // The two buttons have to exist before the list is filled, as PopulateImageSet switches them
    // by position: 0 adds an image and 1 deletes one.
    TNUXComboBox* combo = New<TNUXComboBox>(Host);
    combo->Buttons()->Add(u"+");
    combo->Buttons()->Add(u"-");
    TPYXObjectPtr<TNUXSkinImageSet> set(New<TNUXSkinImageSet>());
    TORVOSETextureEditorHelper::PopulateImageSet(combo, set.get());
    EXPECT_EQ(combo->Items()->Count(), 1);
    EXPECT_EQ(combo->Items()->Objects(0), set->Items(0));
    EXPECT_TRUE(combo->Buttons()->GetItem(0)->Enabled());
    // The set's single image cannot be deleted. A second one, added below, enables the button.
    EXPECT_FALSE(combo->Buttons()->GetItem(1)->Enabled());
    set->Add(144);
    TORVOSETextureEditorHelper::PopulateImageSet(combo, set.get());
    EXPECT_EQ(combo->Items()->Count(), 2);
    EXPECT_EQ(combo->Items()->Strings(1), set->Items(1)->ToString());
    EXPECT_TRUE(combo->Buttons()->GetItem(1)->Enabled());
}

TEST_F(ORVOSETextureAdaptersTest, ScaleFactorSelectorReturnsTheChosenFactorAndTheBox)
{
    TDialogScript script;
    Application->SetOnIdle(TIdleEvent(&script, &TDialogScript::Idle));
    TPYXObjectPtr<TNUXSkinImageSet> set(New<TNUXSkinImageSet>());
    UnicodeString caption;
    Integer listed = 0;
    script.Steps = {[&] {
        auto* dialog = TDialogScript::Modal<TORVOSETextureScaleFactorSelector>();
        ASSERT_NE(dialog, nullptr);
        caption = dialog->Caption();
        listed = dialog->GetComboBox()->Items()->Count();
        // The list leaves out 100%, which the set has, so it begins with 125%, 150% and 175%, and
        // index 2 means sf175.
        dialog->GetComboBox()->SetItemIndex(2);
        dialog->AutoAdjustBox()->SetChecked(true);
        dialog->SetModalResult(mrOk);
    }};
    // Both start values differ from the expected results, so the assertions show that Execute
    // really wrote them.
    TPYXScalingFactor factor = sfAuto;
    bool autoAdjust = false;
    EXPECT_TRUE(TORVOSETextureScaleFactorSelector::Execute(u"Texture Property", set.get(), factor, autoAdjust));
    // The script is a local variable, so the idle event must not keep pointing to it after the
    // test.
    Application->SetOnIdle({});
    EXPECT_EQ(caption, u"Texture Property");
    // Twelve factors less the 96 dpi image of the new set leave eleven.
    EXPECT_EQ(listed, 11);
    EXPECT_EQ(factor, sf175);
    EXPECT_TRUE(autoAdjust);
}

} // namespace
