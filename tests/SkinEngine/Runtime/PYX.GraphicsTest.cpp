/*
 * Checks fonts, font lists, textures, slide options, colours and a cached texture layer by setting
 * values on small objects and reading them back. Theme resources sit in a shared collection, and a
 * linked object reaches them through an owner that forwards lookups there, so giving it an ID is
 * enough for it to read its master. The fixture starts the units before it builds the collection
 * and the owner, and tears down in the reverse order. Storage is tested by passing XML nodes
 * through the schema adapter found for the object.
 */
#include <gtest/gtest.h>

#include "tests/support/TestErrors.h"

#include "SkinEngine/Document/PYX.Skins.h"
#include "SkinEngine/Runtime/PYX.Graphics.h"
#include "platform/classes/Units.h"

namespace {
// Links its resources against a collection, as a style does.
class TGraphicsTestOwner : public TNUXUnknownPersistent, public virtual INUXResourceProvider {
    DECLARE_CLASS(TGraphicsTestOwner, TNUXUnknownPersistent)
public:
    explicit TGraphicsTestOwner(TNUXResourceCollection* ACollection = nullptr) : Collection(ACollection) {}
    TObject* GetResource(const UnicodeString& ID, TClass AResourceClass, TObject* ASender) override
    {
        return Collection->GetResource(ID, AResourceClass, ASender);
    }
    // Borrowed from the fixture, which therefore releases the owner before the collection.
    TNUXResourceCollection* Collection;
};
} // namespace

IMPLEMENT_CLASS(TGraphicsTestOwner, [](TClassBuilder<TGraphicsTestOwner>& c) { c.Implements<INUXResourceProvider>(); })

namespace {
template <class T>
using TPtr = TPYXObjectPtr<T>;

// Fills the bitmap with a pattern that changes along the row and from row to row, with alpha kept
// opaque. In row 1 the first pixel's bytes are 1, 8, 15 and 255.
void PaintBitmap(TBitmap* ABitmap, Integer AWidth, Integer AHeight)
{
    ABitmap->SetPixelFormat(pf32bit);
    ABitmap->SetSize(AWidth, AHeight);
    for (Integer y = 0; y < AHeight; ++y) {
        auto* row = static_cast<Byte*>(ABitmap->ScanLine(y));
        for (Integer i = 0; i < AWidth * 4; ++i)
            row[i] = (i % 4 == 3) ? 255 : Byte(i * 7 + y);
    }
}

class TPYXGraphicsTest : public testing::Test {
protected:
    void SetUp() override
    {
        StartUnits({&NUXObjectLinksUnit, &NUXUIResourcesUnit, &PYXGraphicsUnit});
        Collection.reset(New<TNUXResourceCollection>(nullptr));
        Owner.reset(New<TGraphicsTestOwner>(Collection.get()));
    }
    void TearDown() override
    {
        // Owner goes first as it still points at the collection, and the units stop last, once
        // both objects are gone.
        Owner.reset();
        Collection.reset();
        StopUnits();
    }

    // Adds a font under the given ID to the shared collection and returns it. The item stays with
    // the collection, so tests use the pointer without freeing it.
    TPYXFont* ThemeFont(const UnicodeString& AID)
    {
        return static_cast<TPYXFont*>(Collection->Items()->Add(AID, TPYXFont::StaticClass()));
    }

    // The node the schema writes for the property "Font" or "Texture" of the object.
    TNUXXMLNode* Saved(TObject* AObject, TNUXXMLDocument& ADocument)
    {
        TPYXSchema schema(Skin->Resources());
        TNUXXMLNode* root = ADocument.Add("root");
        const TPYXSchemaClassAdapter* adapter = FindSchemaAdapter(AObject);
        TNUXXMLNode* node = root->Add("property");
        adapter->Save(AObject, node, &schema, u"Panel.Texture");
        return node;
    }

    TPtr<TNUXResourceCollection> Collection;
    TPtr<TGraphicsTestOwner> Owner;
    // Made with the fixture object, so it exists before SetUp and outlives TearDown. The tests use
    // it for the resources a schema is built on.
    TPtr<TPYXSkin> Skin{New<TPYXSkin>()};
};

// A linked font without its own shadow reads the master's values live. Once afavShadow is
// assigned, the shadow starts from defaults instead of a copy, so the blur drops from 5 to 0.
TEST_F(TPYXGraphicsTest, ShadowFollowsTheMasterUntilTheFontKeepsItsOwn)
{
    TPYXFont* master = ThemeFont(u"Fonts.Main");
    master->Shadow()->SetBlur(3);
    master->Shadow()->SetAlphaColor(TAlphaColor(0x80102030));
    TPtr<TPYXFont> font(New<TPYXFont>(Owner.get()));
    font->SetID(u"Fonts.Main");
    ASSERT_EQ(font->Master(), master);

    EXPECT_EQ(font->Shadow()->Blur(), 3);
    EXPECT_EQ(font->Shadow()->AlphaColor(), TAlphaColor(0x80102030));
    EXPECT_FALSE(font->AssignedValuesEx().Contains(afavShadow));
    master->Shadow()->SetBlur(5); // the master's later changes show too
    EXPECT_EQ(font->Shadow()->Blur(), 5);

    font->SetAssignedValuesEx({afavShadow, afavSize});
    EXPECT_EQ(font->Shadow()->Blur(), 0);
    EXPECT_EQ(font->AssignedValues(), (TNUXResourceFontAssignedValues{rfavHeight}));
    EXPECT_TRUE(font->AssignedValuesEx().Contains(afavShadow));
    font->Shadow()->SetBlur(1);
    EXPECT_EQ(master->Shadow()->Blur(), 5);
}

// Pairs two equal fonts and compares what they measure, draw and report. A font that has not built
// its shadow object must give the same results as one that has, both with a master and without.
TEST_F(TPYXGraphicsTest, AFontWhoseShadowWasNeverAskedForDrawsAsOneThatFollowsTheMaster)
{
    TPYXFont* master = ThemeFont(u"Fonts.Main");
    master->Shadow()->SetAlphaColor(TAlphaColor(0x80102030));
    master->Shadow()->SetBlur(3);
    master->Shadow()->SetSize(2);
    master->Shadow()->SetDirection(mzClient);
    // Linked to the master, and without one: the second font of each pair
    // has its shadow asked for, the first is only drawn with and compared.
    for (const bool toMaster : {true, false}) {
        const UnicodeString id = toMaster ? u"Fonts.Main" : u"";
        TPtr<TPYXFont> font(New<TPYXFont>(Owner.get()));
        TPtr<TPYXFont> asked(New<TPYXFont>(Owner.get()));
        font->SetID(id);
        asked->SetID(id);
        // The result is not needed; the call alone makes the difference between the two fonts.
        asked->Shadow();
        font->SetTargetDPI(192);
        asked->SetTargetDPI(192);

        EXPECT_EQ(font->GetTextExtends(), asked->GetTextExtends()) << toMaster;
        TPtr<TNUXFont> drawn(New<TNUXFont>());
        TPtr<TNUXFont> drawnAsked(New<TNUXFont>());
        drawn->Assign(font.get());
        drawnAsked->Assign(asked.get());
        EXPECT_EQ(drawn->Shadow()->AlphaColor(), drawnAsked->Shadow()->AlphaColor()) << toMaster;
        EXPECT_EQ(drawn->Shadow()->Blur(), drawnAsked->Shadow()->Blur()) << toMaster;
        EXPECT_EQ(drawn->Shadow()->Size(), drawnAsked->Shadow()->Size()) << toMaster;
        EXPECT_EQ(drawn->Shadow()->Direction(), drawnAsked->Shadow()->Direction()) << toMaster;
        EXPECT_TRUE(font->EqualsValues(asked.get())) << toMaster;
        EXPECT_EQ(font->IsDefault(), asked->IsDefault()) << toMaster;
        EXPECT_FALSE(font->AssignedValuesEx().Contains(afavShadow)) << toMaster;
    }
    TPtr<TPYXFont> linked(New<TPYXFont>(Owner.get()));
    linked->SetID(u"Fonts.Main");
    EXPECT_EQ(linked->GetTextExtends(), (TRect{5, 5, 5, 5})); // size, blur's size, size again, every side
    master->Shadow()->SetBlur(0); // read live, as a made shadow reads its master
    EXPECT_EQ(linked->GetTextExtends(), (TRect{2, 2, 2, 2}));
}

// Converts extended sets to plain ones and back. The shadow flag is lost on the way: {afavColor,
// afavQuality, afavShadow} gives {rfavColor, rfavQuality}, which returns as {afavColor,
// afavQuality}.
TEST_F(TPYXGraphicsTest, AssignedValuesConvertByTheLowFiveBits)
{
    struct {
        TPYXFontAssignedValues Ex;
        TNUXResourceFontAssignedValues Plain;
    } cases[] = {
        {{}, {}},
        {{afavName}, {rfavName}},
        {{afavSize, afavStyle}, {rfavHeight, rfavStyle}},
        {{afavColor, afavQuality, afavShadow}, {rfavColor, rfavQuality}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TPYXFont::Convert(c.Ex), c.Plain);
        TPYXFontAssignedValues back = c.Ex;
        back.Exclude(afavShadow);
        EXPECT_EQ(TPYXFont::Convert(c.Plain), back);
    }
}

// The scaling happens while the values are copied to the drawing font. At 192 DPI a blur of 2 and
// a size of 1 arrive as 4 and 2; the colour passes unchanged.
TEST_F(TPYXGraphicsTest, CopyToADrawingFontScalesTheShadowToTheTargetDpi)
{
    // MulDiv rounds: 3 x 144 / 96 = 4.5 gives 5.
    struct {
        Integer DPI, Blur, Size, ExpectedBlur, ExpectedSize;
    } cases[] = {{96, 2, 1, 2, 1}, {192, 2, 1, 4, 2}, {144, 3, 2, 5, 3}};
    for (const auto& c : cases) {
        TPtr<TPYXFont> font(New<TPYXFont>(nullptr));
        font->SetColor(TAlphaColor(0x7F00FF00));
        font->Shadow()->SetAlphaColor(TAlphaColor(0xFF000000));
        font->Shadow()->SetBlur(c.Blur);
        font->Shadow()->SetSize(c.Size);
        font->SetTargetDPI(c.DPI);
        TPtr<TNUXFont> target(New<TNUXFont>());
        target->Assign(font.get());
        EXPECT_EQ(target->Shadow()->Blur(), c.ExpectedBlur) << c.DPI;
        EXPECT_EQ(target->Shadow()->Size(), c.ExpectedSize) << c.DPI;
        EXPECT_EQ(target->AlphaColor(), TAlphaColor(0x7F00FF00));
        EXPECT_EQ(font->Shadow()->Blur(), c.Blur); // the font keeps its own
    }
}

// Comparison covers the shadow as well as the font's own values, and Assign carries over that the
// shadow was overridden. Reset takes both back: the shadow is no longer overridden and its size
// returns from 3 to 1.
TEST_F(TPYXGraphicsTest, FontValuesCopyAndCompareWithTheShadow)
{
    TPtr<TPYXFont> a(New<TPYXFont>(nullptr));
    TPtr<TPYXFont> b(New<TPYXFont>(nullptr));
    a->SetName(u"Serif");
    a->Shadow()->SetDirection(mzTop);
    EXPECT_FALSE(a->EqualsValues(b.get()));
    b->Assign(a.get());
    EXPECT_TRUE(b->Shadow()->Overriden());
    EXPECT_EQ(b->Shadow()->Direction(), mzTop);
    EXPECT_TRUE(a->EqualsValues(b.get()));
    b->Shadow()->SetSize(3);
    EXPECT_FALSE(a->EqualsValues(b.get()));
    b->Reset();
    EXPECT_FALSE(b->Shadow()->Overriden());
    EXPECT_EQ(b->Shadow()->Size(), 1);
}

TEST_F(TPYXGraphicsTest, ChangesOfTheShadowReachTheFontsHandlers)
{
    TPtr<TPYXFonts> fonts(New<TPYXFonts>(nullptr));
    Integer changes = 0;
    struct TCounter {
        Integer* Count;
        void Changed(TObject*) { ++*Count; }
    };
    // Declared before the list, so it is destroyed after it and the handler's target lasts as long
    // as the list can call it.
    TCounter counter{&changes};
    TPtr<TPYXFonts> counted(New<TPYXFonts>(nullptr, TNotifyEvent(&counter, &TCounter::Changed)));
    TPYXFont* font = counted->GetFont(3);
    EXPECT_EQ(counted->GetFont(3), font);
    changes = 0;
    font->Shadow()->SetBlur(4);
    EXPECT_GT(changes, 0);

    // Assign copies values into fonts of its own. The list holds one font although its index is 3,
    // so Count tells the fonts made, not the highest index.
    fonts->Assign(counted.get());
    EXPECT_EQ(fonts->Count(), 1);
    EXPECT_EQ(fonts->GetFont(3)->Shadow()->Blur(), 4);
    EXPECT_NE(fonts->GetFont(3), font);
    changes = 0;
    counted->Reset();
    EXPECT_EQ(counted->Count(), 0);
    EXPECT_EQ(changes, 1);
}

// Heights are negative here, so the largest font is the one furthest below zero: -40 wins over -11
// and -20, until the third font becomes -60.
TEST_F(TPYXGraphicsTest, MaxFontIsNilWithoutFontsAndTheLargestOtherwise)
{
    TPtr<TPYXFonts> fonts(New<TPYXFonts>(nullptr));
    EXPECT_EQ(fonts->MaxFont(), nullptr);
    fonts->GetFont(0)->SetHeight(-11);
    fonts->GetFont(1)->SetHeight(-40);
    fonts->GetFont(2)->SetHeight(-20);
    EXPECT_EQ(fonts->MaxFont(), fonts->GetFont(1));
    fonts->GetFont(2)->SetHeight(-60); // a change forgets the cached answer
    EXPECT_EQ(fonts->MaxFont(), fonts->GetFont(2));
}

// Version 410 nodes hold the font name in the value and the alpha and shadow parts as separate
// attributes. Missing attributes mean an opaque colour and a shadow of colour clNone, blur 0, size
// 1 and direction mzRightBottom.
TEST_F(TPYXGraphicsTest, OldFontNodesCarryAlphaAndShadowAsAttributes)
{
    TPYXSchema schema(Skin->Resources());
    schema.SetSkinVersion(TPYXSkinVersion::Create(410, 0));
    struct {
        const char* Attributes;
        TColor ShadowColor;
        Byte ShadowAlpha, ColorAlpha;
        Integer Blur, Size;
        TNUXMarginZone Direction;
    } cases[] = {
        {"", clNone, 255, 255, 0, 1, mzRightBottom},
        {R"(ColorAlpha="128" ShadowColor="255" ShadowColorAlpha="64" ShadowBlur="2" ShadowSize="2" ShadowDirection="3")",
         TColor(255), 64, 128, 2, 2, mzTop},
    };
    for (const auto& c : cases) {
        const std::string text = std::string(R"(<property name="Font" value="Tahoma,255,-12,0" )") + c.Attributes +
                                 "/>";
        TNUXXMLDocument document;
        document.LoadFromString(text);
        TPtr<TPYXFont> font(New<TPYXFont>(nullptr));
        FindSchemaAdapter(font.get())->Load(font.get(), document.Nodes(0), &schema);
        EXPECT_EQ(font->Name(), u"Tahoma");
        EXPECT_EQ(AlphaColorGetByte(font->Color(), 3), c.ColorAlpha) << c.Attributes;
        EXPECT_EQ(font->Shadow()->Color(), c.ShadowColor) << c.Attributes;
        EXPECT_EQ(font->Shadow()->ColorAlpha(), c.ShadowAlpha);
        EXPECT_EQ(font->Shadow()->Blur(), c.Blur);
        EXPECT_EQ(font->Shadow()->Size(), c.Size);
        EXPECT_EQ(font->Shadow()->Direction(), c.Direction);
    }
}

// Saves a texture, checks which frame attributes were written, then loads the same node into a new
// texture. An index of -1 means no frame and is left out, while 0 is a real frame and must be
// written.
TEST_F(TPYXGraphicsTest, TextureFramesAreWrittenOnlyWhenSetAndReadBack)
{
    struct {
        Integer Cover, Mask;
        TPYXTextureImageSetMaskMode Mode;
        std::vector<std::string> Attributes;
    } cases[] = {
        {-1, -1, tmmApplyToAll, {}},
        {0, -1, tmmApplyToAll, {"CoverFrame=0"}},
        {2, 1, tmmApplyToContent, {"CoverFrame=2", "MaskFrame=1", "MaskMode=1"}},
    };
    for (const auto& c : cases) {
        TPtr<TPYXTexture> texture(New<TPYXTexture>(nullptr));
        TBitmap bitmap;
        PaintBitmap(&bitmap, 8, 4);
        texture->ImportFromImage(&bitmap, 96);
        texture->ImageSetEx()->SetCoverFrameIndex(c.Cover);
        texture->ImageSetEx()->SetMaskFrameIndex(c.Mask);
        texture->ImageSetEx()->SetMaskMode(c.Mode);
        TNUXXMLDocument document;
        TNUXXMLNode* node = Saved(texture.get(), document);
        std::vector<std::string> attributes;
        // Names are looked up in a fixed order, so the comparison does not depend on the order in
        // which the adapter wrote them.
        for (const char* name : {"CoverFrame", "MaskFrame", "MaskMode"})
            if (node->Attributes()->Contains(name))
                attributes.push_back(std::string(name) + "=" + StringToUtf8(node->Attributes()->GetValue(name)));
        EXPECT_EQ(attributes, c.Attributes);

        TPYXSchema schema(Skin->Resources());
        TPtr<TPYXTexture> back(New<TPYXTexture>(nullptr));
        FindSchemaAdapter(back.get())->Load(back.get(), node, &schema);
        EXPECT_EQ(back->CoverFrameIndex(), c.Cover);
        EXPECT_EQ(back->MaskFrameIndex(), c.Mask);
        EXPECT_EQ(back->MaskMode(), c.Mode);
        EXPECT_TRUE(back->EqualsValues(texture.get()));
        // Cover + 1 differs from the saved value in each case (-1 to 0, 0 to 1, 2 to 3), so
        // equality has to notice the cover frame.
        back->ImageSetEx()->SetCoverFrameIndex(c.Cover + 1);
        EXPECT_FALSE(back->EqualsValues(texture.get()));
    }
}

TEST_F(TPYXGraphicsTest, AMaskModeOutOfRangeIsRefusedByName)
{
    TNUXXMLDocument document;
    document.LoadFromString(R"(<property name="Texture" MaskMode="7"/>)");
    TPYXSchema schema(Skin->Resources());
    TPtr<TPYXTexture> texture(New<TPYXTexture>(nullptr));
    EXPECT_ANY_THROW(FindSchemaAdapter(texture.get())->Load(texture.get(), document.Nodes(0), &schema));
    EXPECT_EQ(texture->MaskMode(), tmmApplyToAll);
}

// The same class behaves by its owner: as a collection item it has the four capabilities, under a
// plain provider it starts with none.
TEST_F(TPYXGraphicsTest, TexturesOfCollectionItemsHaveEveryCapabilityAndReportChanges)
{
    auto* texture = static_cast<TPYXTexture*>(Collection->Items()->Add(u"Tex", TPYXTexture::StaticClass()));
    EXPECT_EQ(texture->Capabilities(), (TPYXTextureCapabilities{ataMask, ataCover, ataHitTest, ataContentOffsets}));
    EXPECT_EQ(texture->TypeName(), u"TextureEx");
    TPtr<TPYXTexture> own(New<TPYXTexture>(Owner.get()));
    EXPECT_TRUE(own->Capabilities().Empty());
    // A linked texture reads the frames of its master's set.
    texture->ImageSetEx()->SetMaskFrameIndex(4);
    own->SetID(u"Tex");
    EXPECT_EQ(own->MaskFrameIndex(), 4);
    Integer changes = 0;
    struct TCounter {
        Integer* Count;
        void Changed(TObject*) { ++*Count; }
    } counter{&changes};
    own->OnChange = TNotifyEvent(&counter, &TCounter::Changed);
    // Overriding cuts the link for the frames: the index falls to the unset -1 and does not keep
    // the master's 4.
    own->SetOverriden(true);
    EXPECT_GT(changes, 0);
    EXPECT_EQ(own->MaskFrameIndex(), -1);
}

// Values are clamped when set: -500 is stored as -200 and 201 as 200, while both limits themselves
// pass unchanged.
TEST_F(TPYXGraphicsTest, PaperSlideOffsetIsKeptWithinTwoHundredPercent)
{
    const std::pair<Integer, Integer> cases[] = {{-500, -200}, {-200, -200}, {-199, -199}, {0, 0},
                                                 {200, 200},   {201, 200},   {300, 200}};
    TPYXPaperSlideAnimationOptions options;
    for (auto [value, stored] : cases) {
        options.SetBackgroundOffsetInPercents(value);
        EXPECT_EQ(options.BackgroundOffsetInPercents(), stored) << value;
    }
    options.SetDirection(samBottomToTop);
    options.SetForegroundOpacity(51);
    TPYXPaperSlideAnimationOptions copy;
    copy.Assign(&options);
    EXPECT_EQ(copy.Direction(), samBottomToTop);
    EXPECT_EQ(copy.ForegroundOpacity(), 51);
    EXPECT_EQ(copy.BackgroundOffsetInPercents(), 200);
}

// The first factory keeps the alpha of its default, here 0x80. The second takes a colour without
// alpha and returns it opaque, with alpha 255.
TEST_F(TPYXGraphicsTest, ColorResourcesDefaultWithOrWithoutAlpha)
{
    TPtr<TNUXResourceColor> alpha(CreateColorResource(TNUXResourceColor::StaticClass(), nullptr, 0x80112233));
    EXPECT_TRUE(alpha->IsAlphaSupported());
    EXPECT_EQ(alpha->Value(), TAlphaColor(0x80112233));
    TPtr<TNUXResourceColor> gdi(CreateGdiColorResource(TNUXResourceColor::StaticClass(), nullptr, TColor(0x0000FF)));
    EXPECT_FALSE(gdi->IsAlphaSupported());
    EXPECT_EQ(gdi->Value(), AlphaColorFromColor(TColor(0x0000FF), 255));
}

// The caller holds the layer between calls. The first call creates it for frame 1; asking for
// frame 0 has to reuse the same object and draw it again.
TEST_F(TPYXGraphicsTest, CachedTextureDrawsAgainOnlyForAnotherFrameOrSize)
{
    TPtr<TPYXTexture> texture(New<TPYXTexture>(nullptr));
    TBitmap bitmap;
    PaintBitmap(&bitmap, 4, 8);
    texture->ImportFromImage(&bitmap, 96);
    // Two frames stacked in a 4 by 8 image are 4 by 4 each, the size of the target.
    texture->ImageSet()->Items(0)->SetFrameCount(2);
    texture->ImageSet()->Items(0)->SetLayout(ilVertical);
    TNUXAlphaLayer target(4, 4);
    TPYXCacheLayer* layer = nullptr;
    DrawCachedTexture(target.Handle(), TRect{0, 0, 4, 4}, texture.get(), layer, 1);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->CachedFrameIndex, 1);
    EXPECT_FALSE(layer->IsDirty());
    TPYXCacheLayer* first = layer;
    DrawCachedTexture(target.Handle(), TRect{0, 0, 4, 4}, texture.get(), layer, 0);
    EXPECT_EQ(layer, first);
    EXPECT_EQ(layer->CachedFrameIndex, 0);
    // The source is opaque throughout, so an alpha above zero shows that the frame reached the
    // target.
    EXPECT_NE(target.Colors()[0].rgbReserved, 0);
    Free(layer);
}
} // namespace
