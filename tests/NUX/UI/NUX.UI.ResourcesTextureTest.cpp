/*
 * Checks texture resources from image choice to drawn pixels, using small generated bitmaps with a
 * red border round a green centre. The bitmaps go into an image set, the set into a collection as
 * a master texture, and a texture linked by identifier reads its image, frames and margins from
 * there. The target DPI decides which image of the set is used and how far it is scaled. Other
 * tests give a texture its own set and check that editing, clearing or resetting it leaves the
 * master as it was.
 */
#include "tests/NUX/UI/NUX.UI.ResourcesTestSupport.h"

#include <vector>

#include "NUX/Graphics/NUX.Graphics.Layers.h"

namespace {

// TRGBQuad lists blue, green, red and then the reserved byte, which carries alpha here; 255 makes
// both colours opaque.
constexpr TRGBQuad Red{0, 0, 255, 255};
constexpr TRGBQuad Green{0, 255, 0, 255};

// w x h pixels, `frames` frames stacked; a 4-pixel red frame round green.
TNUXSkinImageSetImage* NewFramedImage(Integer dpi, Integer w, Integer h, Integer frames = 1)
{
    // The height covers all frames together: 10 x 40 with 4 frames gives frames of 10 x 10. The
    // red border runs round the whole bitmap, so inner frames have it only at the sides. Callers
    // pass the result straight to a set and do not free it.
    auto* image = New<TNUXSkinImageSetImage>(dpi);
    std::vector<TRGBQuad> bits(size_t(w * h));
    for (Integer y = 0; y < h; ++y)
        for (Integer x = 0; x < w; ++x)
            bits[size_t(y * w + x)] = x < 4 || y < 4 || x >= w - 4 || y >= h - 4 ? Red : Green;
    image->LoadFromBits(bits.data(), w, h);
    image->SetLayout(ilVertical);
    image->SetFrameCount(frames);
    return image;
}

// Alpha is compared as well, so a pixel that was left transparent matches neither Red nor Green.
bool Same(const TRGBQuad& a, const TRGBQuad& b)
{
    return a.rgbBlue == b.rgbBlue && a.rgbGreen == b.rgbGreen && a.rgbRed == b.rgbRed &&
           a.rgbReserved == b.rgbReserved;
}

class TTextureTest : public TResourcesTest {
protected:
    void SetUp() override
    {
        Collection = Make<TNUXResourceCollection>(nullptr);
        Owner = Make<TProvidingOwner>(Collection.get());
    }
    // The master has to be in the collection already, since the identifier is resolved through
    // Owner as it is set.
    TOwned<TNUXResourceTexture> LinkedTexture(const UnicodeString& id)
    {
        auto texture = Make<TNUXResourceTexture>(Owner.get());
        texture->SetID(id);
        return texture;
    }
    // Declared before Owner, which keeps a raw pointer to it, so that it is destroyed after Owner.
    TOwned<TNUXResourceCollection> Collection;
    TOwned<TProvidingOwner> Owner;
};

TEST_F(TTextureTest, PicksTheImageForTheTargetDPIAndScalesIt)
{
    auto set = Make<TNUXSkinImageSet>();
    set->Add(NewFramedImage(96, 10, 20, 2));
    set->Add(NewFramedImage(120, 12, 24, 2));
    set->Add(NewFramedImage(144, 15, 30, 2));
    Collection->Items()->AddTexture(u"T", set.get());

    auto texture = LinkedTexture(u"T");
    EXPECT_FALSE(texture->Overriden());
    EXPECT_EQ(texture->Image()->DPI(), 96);
    EXPECT_EQ(texture->FrameSize(), (TSize{10, 10}));

    // For 130 the 120 image is chosen and scaled by 130 / 120, reduced to 13 / 12. Its frames are
    // 12 x 12, since 24 rows hold two of them, and so become 13 x 13.
    texture->SetTargetDPI(130);
    EXPECT_EQ(texture->Image()->DPI(), 120);
    EXPECT_EQ(texture->ImageScaleFactor()->Numerator(), 13);
    EXPECT_EQ(texture->ImageScaleFactor()->Denominator(), 12);
    EXPECT_EQ(texture->FrameWidth(), 13);
    EXPECT_EQ(texture->FrameHeight(), 13);
    EXPECT_EQ(texture->FrameCount(), 2);

    // Turning scaling off leaves the choice of image alone: the 120 image is still used, now at
    // its own 12 pixels.
    texture->SetScalable(nuxFalse);
    EXPECT_FALSE(texture->ActualScalable());
    EXPECT_EQ(texture->Image()->DPI(), 120);
    EXPECT_EQ(texture->FrameWidth(), 12);
}

TEST_F(TTextureTest, DrawWithSomeBordersPutsTheOthersOutsideTheRectangle)
{
    auto set = Make<TNUXSkinImageSet>();
    TNUXSkinImageSetImage* image = NewFramedImage(96, 12, 12);
    // Margins as wide as the red border keep it 4 pixels thick when the 12 x 12 image is stretched
    // over 16 x 16; only the 4 x 4 green centre grows.
    image->SetMargins(TRect{4, 4, 4, 4});
    set->Add(image);
    Collection->Items()->AddTexture(u"T", set.get());
    auto texture = LinkedTexture(u"T");
    ASSERT_EQ(texture->Margins(), (TRect{4, 4, 4, 4}));

    auto draw = [&](TNUXBorders borders) {
        auto layer = Make<TNUXAlphaLayer>(20, 20);
        texture->Draw(layer->Handle(), TRect{2, 2, 18, 18}, 0, borders);
        // The layer is freed when the lambda returns, so its 20 x 20 pixels are copied out first.
        return std::vector<TRGBQuad>(layer->Colors(), layer->Colors() + 400);
    };
    auto at = [](const std::vector<TRGBQuad>& p, int x, int y) { return p[size_t(y * 20 + x)]; };

    // Without right and bottom borders those red strips fall beyond the rectangle and are clipped.
    // Column 17, the last one inside, then shows the centre; with all four borders, columns 14 to
    // 17 are red.
    const auto some = draw(TNUXBorders{mLeft, mTop});
    EXPECT_TRUE(Same(at(some, 2, 10), Red));   // left edge
    EXPECT_TRUE(Same(at(some, 10, 2), Red));   // top edge
    EXPECT_TRUE(Same(at(some, 17, 10), Green)); // no right edge
    EXPECT_TRUE(Same(at(some, 10, 17), Green)); // no bottom edge
    EXPECT_EQ(at(some, 19, 10).rgbReserved, 0); // clipped to the rectangle

    const auto all = draw(TNUXBorders{mLeft, mTop, mRight, mBottom});
    EXPECT_TRUE(Same(at(all, 17, 10), Red));
    EXPECT_TRUE(Same(at(all, 10, 17), Red));
}

TEST_F(TTextureTest, FramesAndText)
{
    // With no identifier there is no master, so the texture counts as overridden even though it
    // has no image yet.
    auto texture = Make<TNUXResourceTexture>(Owner.get());
    EXPECT_TRUE(texture->Empty());
    EXPECT_EQ(texture->ToString(), u"No Image");
    EXPECT_TRUE(texture->Overriden());

    auto set = Make<TNUXSkinImageSet>();
    set->Add(NewFramedImage(96, 10, 40, 4));
    texture->Assign(set.get());
    // Valid frames run from 0 to FrameCount - 1, here 0 to 3. The text below gives the size of one
    // frame, not of the 10 x 40 bitmap.
    EXPECT_FALSE(texture->HasFrame(-1));
    EXPECT_TRUE(texture->HasFrame(3));
    EXPECT_FALSE(texture->HasFrame(texture->FrameCount()));
    EXPECT_EQ(texture->ToString(), u"Image: 10x10");
}

TEST_F(TTextureTest, GlyphFrameIndexStaysWithinTheFrames)
{
    auto glyph = Make<TNUXGlyph>(Owner.get());
    // With no frames there is no upper limit yet, so the index is kept as given and limited once
    // an image arrives.
    glyph->SetFrameIndex(7);
    EXPECT_EQ(glyph->FrameIndex(), 7); // no image yet
    auto set = Make<TNUXSkinImageSet>();
    set->Add(NewFramedImage(96, 10, 40, 4));
    glyph->Assign(set.get());
    EXPECT_EQ(glyph->FrameIndex(), 3); // the change re-applied it
    glyph->SetFrameIndex(7);
    EXPECT_EQ(glyph->FrameIndex(), 3);
    glyph->SetFrameIndex(-2);
    EXPECT_EQ(glyph->FrameIndex(), 0);

    auto layer = Make<TNUXAlphaLayer>(10, 10);
    // The third argument, false, asks for the disabled look. The index is 0 by now, so the first
    // pixel comes from the red corner, where blue is 0 and red 255; equal channels show that it
    // was turned grey, with alpha kept.
    glyph->Draw(layer->Handle(), TRect{0, 0, 10, 10}, false, 255);
    const TRGBQuad p = layer->Colors()[0];
    EXPECT_EQ(p.rgbBlue, p.rgbRed); // greyed
    EXPECT_EQ(p.rgbReserved, 255);
}

TEST_F(TTextureTest, MakeUniqueAndClearUnlinkWithoutTouchingTheMaster)
{
    auto set = Make<TNUXSkinImageSet>();
    set->Add(NewFramedImage(96, 10, 10));
    TNUXResourceTexture* master = Collection->Items()->AddTexture(u"T", set.get());
    auto texture = LinkedTexture(u"T");
    // The texture gets an image set of its own with the same content and gives up its identifier.
    // This is what lets Clear below empty it while the master keeps its image.
    texture->MakeUnique();
    EXPECT_TRUE(texture->Overriden());
    EXPECT_EQ(texture->ID(), u"");
    EXPECT_NE(texture->ImageSet(), master->ImageSet());
    EXPECT_TRUE(texture->EqualsValues(master));

    texture->Clear();
    EXPECT_TRUE(texture->Empty());
    EXPECT_FALSE(master->Empty());

    texture->SetOverriden(false); // back to the default identifier: none here
    EXPECT_EQ(texture->ID(), u"");
}

TEST_F(TTextureTest, ResetRelinksToTheDefaultIdentifier)
{
    auto set = Make<TNUXSkinImageSet>();
    set->Add(NewFramedImage(96, 10, 10));
    TNUXResourceTexture* master = Collection->Items()->AddTexture(u"Default.Texture", set.get());
    auto texture = Make<TNUXResourceTexture>(Owner.get());
    // The default identifier is resolved at once, so the texture is linked without a call to
    // SetID.
    texture->InitailizeDefaults(u"Default.Texture");
    EXPECT_EQ(texture->Master(), master);
    // Overriding breaks the link, so the identifier now differs from the default and has to be
    // stored. Reset restores the default identifier, and the texture shares the master's image set
    // again instead of holding a copy.
    texture->SetOverriden(true);
    EXPECT_TRUE(texture->Overriden());
    EXPECT_TRUE(texture->IsIDStored());
    texture->Reset();
    EXPECT_EQ(texture->Master(), master);
    EXPECT_EQ(texture->ImageSet(), master->ImageSet());
}

} // namespace
