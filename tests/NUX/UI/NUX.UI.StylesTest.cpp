/*
 * Checks how a style finds the values of its resources: by ID, in a collection assigned to it or
 * else in the default one. The fixture stores the same ID as black in the default collection and
 * as red in a private one, so the value read shows which of them answered. Changes in a collection
 * travel through the style's resources to its owner, which counts the notices. The last test
 * instead draws a content style into a bitmap and reads the pixels back.
 */
#include "NUX/UI/NUX.UI.Styles.h"

#include "tests/NUX/UI/NUX.UI.ResourcesTestSupport.h"

namespace {

class TTestStyle : public TNUXStyle {
    DECLARE_CLASS(TTestStyle, TNUXStyle)
public:
    explicit TTestStyle(TPersistent* AOwner) : TNUXStyle(AOwner) {}
    TNUXResourceColor* Text() { return GetColor(0); }

protected:
    // Sets up exactly one colour, font, texture and integer, each at index 0. The enumeration and
    // DPI tests rely on these four and no more, so another resource here changes their expected
    // lists.
    void InitializeResources() override
    {
        GetColor(0)->InitailizeDefaults(u"Test.Style.Text", false);
        GetFont(0)->InitailizeDefaults(u"Test.Style.Font");
        GetTexture(0)->InitailizeDefaults(u"Test.Style.Texture");
        Integers().GetOrCreate(0)->InitailizeDefaults(u"Test.Style.Integer");
    }
};

} // namespace

// The property goes through the base's indexed accessors with index 0, the slot that Text() reads,
// and leaves the decision on storing it to IsColorStored(0).
IMPLEMENT_CLASS(TTestStyle, [](TClassBuilder<TTestStyle>& c) {
    c.Property(u"Text", &TNUXStyle::GetColor, &TNUXStyle::SetColor).Index(0).Stored(&TNUXStyle::IsColorStored);
})

namespace {

class TStyleTest : public TResourcesTest {
protected:
    // The default colour is added before the style is made, so the style's ID can be resolved from
    // the start. The red collection is only prepared here; a test that needs it attaches it with
    // SetCollection.
    void SetUp() override
    {
        Default = DefaultResourceCollection();
        Default->Items()->AddColor(u"Test.Style.Text", clBlack);
        Owner = Make<TCountingOwner>();
        Style = Make<TTestStyle>(Owner.get());
        Collection = Make<TNUXResourceCollection>(nullptr);
        Collection->Items()->AddColor(u"Test.Style.Text", clRed);
    }
    // The style goes first, while the default collection still has the item it refers to. The
    // collection is not owned by the fixture, so the added item must be taken out by hand. The
    // loop runs backwards because Delete(i) moves the items after i.
    void TearDown() override
    {
        Style.reset();
        for (Integer i = Default->Items()->Count() - 1; i >= 0; --i)
            if (Default->Items()->GetItem(i)->ID() == u"Test.Style.Text")
                Default->Items()->Delete(i);
    }
    // Borrowed, not owned: the pointer comes from DefaultResourceCollection() and is not freed
    // here.
    TNUXResourceCollection* Default = nullptr;
    TOwned<TCountingOwner> Owner;
    TOwned<TTestStyle> Style;
    TOwned<TNUXResourceCollection> Collection;
};

TEST_F(TStyleTest, ResolvesInTheDefaultCollectionThenInItsOwn)
{
    EXPECT_EQ(Owner->Notices, 0); // building the resources is silent
    EXPECT_EQ(Style->Text()->Value(), 0xFF000000u);
    EXPECT_FALSE(Style->Text()->IsAlphaSupported());

    Style->SetCollection(Collection.get());
    // clRed is 0x0000FF in blue-green-red order, which as an opaque ARGB value is 0xFFFF0000.
    EXPECT_EQ(Style->Text()->Value(), 0xFFFF0000u);
    EXPECT_EQ(Owner->Notices, 1);

    auto* shared = static_cast<TNUXResourceColor*>(Collection->Items()->GetResource(u"Test.Style.Text", nullptr));
    // This changes the collection's item and not the style's own colour, so the next check passes
    // only if the style follows the shared resource.
    shared->SetValue(0xFF00FF00);
    EXPECT_EQ(Style->Text()->Value(), 0xFF00FF00u);
    EXPECT_GE(Owner->Notices, 2);
}

TEST_F(TStyleTest, FreeingTheCollectionFallsBackToTheDefault)
{
    Style->SetCollection(Collection.get());
    // The style is still attached at this point, so it must notice the collection's end and drop
    // its pointer instead of keeping it.
    Collection.reset();
    EXPECT_EQ(Style->Collection(), nullptr);
    EXPECT_EQ(Style->Text()->Value(), 0xFF000000u);
}

TEST_F(TStyleTest, TargetDPIReachesEveryResource)
{
    Style->SetTargetDPI(96);
    // 96 is the DPI the style already has, so setting it must not count as a change.
    EXPECT_EQ(Owner->Notices, 0);
    Style->SetTargetDPI(144);
    std::vector<Integer> dpis;
    Style->EnumResources([&](TNUXResource* r) { dpis.push_back(r->TargetDPI()); });
    // One entry for each of the four resources made in InitializeResources.
    EXPECT_EQ(dpis, (std::vector<Integer>{144, 144, 144, 144}));
    // Resources asked for later follow the style's DPI too.
    EXPECT_EQ(Style->GetMargins(3)->TargetDPI(), 144);
}

TEST_F(TStyleTest, EnumResourcesGoesByKind)
{
    std::vector<UnicodeString> kinds;
    Style->EnumResources([&](TNUXResource* r) { kinds.push_back(r->TypeName()); });
    // The order is that of the kinds, not of creation: InitializeResources makes the texture
    // before the integer, yet the integer is listed first.
    EXPECT_EQ(kinds, (std::vector<UnicodeString>{u"Color", u"Font", u"Integer", u"Texture"}));
}

TEST_F(TStyleTest, AssignCopiesCollectionAndResourcesAtItsOwnDPI)
{
    Style->SetCollection(Collection.get());
    // Colour 2 has no ID from InitializeResources, so it carries a value of its own; the alpha of
    // 0x80 shows that the whole ARGB value is carried over.
    Style->GetColor(2)->SetValue(0x80112233);
    auto target = Make<TTestStyle>(nullptr);
    // Set before Assign, so that the checks for 120 show that the target's DPI survives the copy.
    target->SetTargetDPI(120);
    target->Assign(Style.get());
    EXPECT_EQ(target->Collection(), Collection.get());
    EXPECT_EQ(target->Text()->Value(), 0xFFFF0000u);
    EXPECT_EQ(target->GetColor(2)->Value(), 0x80112233u);
    EXPECT_EQ(target->GetColor(2)->TargetDPI(), 120);
    EXPECT_EQ(target->Text()->TargetDPI(), 120);
}

TEST_F(TStyleTest, ChangesInsideAnUpdateBracketGiveOneNotice)
{
    Style->SetCollection(Collection.get());
    // SetCollection has already given notices of its own, which must not count here.
    Owner->Notices = 0;
    auto* shared = static_cast<TNUXResourceColor*>(Collection->Items()->GetResource(u"Test.Style.Text", nullptr));
    Style->BeginUpdate();
    shared->SetValue(0xFF000001);
    // The bracket has to hold back both sources of change: the shared colour in the collection and
    // this colour, which belongs to the style.
    Style->GetColor(1)->SetValue(0xFF000002);
    shared->SetValue(0xFF000003);
    EXPECT_EQ(Owner->Notices, 0);
    Style->EndUpdate();
    EXPECT_EQ(Owner->Notices, 1);
}

TEST_F(TStyleTest, ResetRebuildsTheDefaultsAndStoredRulesFollowThem)
{
    EXPECT_FALSE(Style->IsColorStored(0));
    // A value set by hand no longer matches the defaults, so the colour now has to be stored.
    // Reset must bring back the ID, and with it the black of the default collection, as no other
    // is attached in this test.
    Style->Text()->SetValue(0xFF123456);
    EXPECT_TRUE(Style->IsColorStored(0));
    Style->Reset();
    EXPECT_EQ(Style->Text()->ID(), u"Test.Style.Text");
    EXPECT_EQ(Style->Text()->Value(), 0xFF000000u);
    EXPECT_FALSE(Style->IsColorStored(0));
}

TEST_F(TStyleTest, ContentStyleDrawsItsCollectionsColours)
{
    TNUXResourceCollectionItems* items = Collection->Items();
    items->AddColor(u"Common.Colors.Border1", clRed);
    items->AddColor(u"Common.Colors.Border2", clBlue);
    items->AddColor(u"Common.Colors.Background1", clLime);
    static_cast<TNUXResourceColor*>(items->Add(u"Common.Colors.Background2", TNUXResourceColor::StaticClass()))
        ->SetValue(TAlphaColorNone);
    auto content = Make<TNUXStyleContent>(nullptr);
    content->SetCollection(Collection.get());
    EXPECT_FALSE(content->ColorText()->IsAlphaSupported());

    auto bitmap = Make<TNUXBitmap>(10, 10, pf32bit);
    content->DrawContent(bitmap->Canvas(), TRect{0, 0, 10, 10});
    // Drawn after the content because it paints over it. The left border is two pixels wide here:
    // Border1 at x = 0 and Border2 at x = 1.
    content->DrawBorder(bitmap->Canvas(), TRect{0, 0, 10, 10}, TNUXBorders{mLeft});
    HDC dc = bitmap->Canvas()->Handle();
    EXPECT_EQ(GetPixel(dc, 0, 5), COLORREF(clRed));
    EXPECT_EQ(GetPixel(dc, 1, 5), COLORREF(clBlue));
    EXPECT_EQ(GetPixel(dc, 5, 5), COLORREF(clLime)); // no second colour: solid
    EXPECT_EQ(GetPixel(dc, 5, 0), COLORREF(clLime)); // only the left border
}

} // namespace
