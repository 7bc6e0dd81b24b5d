/*
 * Checks single resources against a small collection that stands in for a style: which value a
 * resource reports, when that value counts as stored, and who hears of a change. An identifier set
 * on a resource goes to its owner, which looks it up in the collection; the resource found becomes
 * the master, and the linked one reads through it until it gets a value of its own. Changes travel
 * the other way, from master to linked resource to owner, where a counter records them. Later
 * tests cover fonts, margins, recolouring, the walk over published resources, the class list and
 * the parsing of colour identifiers.
 */
#include "tests/NUX/UI/NUX.UI.ResourcesTestSupport.h"

#include "NUX/Graphics/NUX.Utils.DPIAware.h"
#include "platform/rtl/NumberText.h"

// The classes are declared in the shared support header, so their registration sits in one source
// file; repeating it in another test file would define it twice.
IMPLEMENT_CLASS(TCountingOwner, [](TClassBuilder<TCountingOwner>& c) { c.Implements<INUXResourceChangeListener>(); })
IMPLEMENT_CLASS(TProvidingOwner, [](TClassBuilder<TProvidingOwner>& c) { c.Implements<INUXResourceProvider>(); })

namespace {

// Gives each test a fresh collection and an owner that resolves identifiers against it, so no link
// or notice count carries over from one test to the next.
class TResourceTest : public TResourcesTest {
protected:
    void SetUp() override
    {
        Collection = Make<TNUXResourceCollection>(nullptr);
        Owner = Make<TProvidingOwner>(Collection.get());
    }
    // The identifier resolves through Owner, so the master has to be in the collection before this
    // call; otherwise the result starts out unlinked.
    template <class T>
    TOwned<T> Linked(const UnicodeString& id)
    {
        auto r = Make<T>(Owner.get());
        r->SetID(id);
        return r;
    }

    // Owner holds a raw pointer to Collection. Members are destroyed in reverse order, so
    // declaring Collection first keeps it alive until Owner has gone.
    TOwned<TNUXResourceCollection> Collection;
    TOwned<TProvidingOwner> Owner;
};

TEST_F(TResourceTest, ColorValueFallsBackToDefaultAndStoresOnlyOwnValues)
{
    auto color = Make<TNUXResourceColor>(Owner.get());
    color->InitailizeDefaults(u"", TAlphaColor(0xFF112233));
    EXPECT_EQ(color->Value(), 0xFF112233u);
    EXPECT_FALSE(color->IsValueStored());

    color->SetValue(TAlphaColorDefault); // Default reads as the default value
    EXPECT_EQ(color->Value(), 0xFF112233u);
    EXPECT_FALSE(color->IsValueStored());
    // Storing depends on a comparison with the default, not on whether a setter ran: writing
    // 0xFF112233 over an equal default still leaves nothing to store.
    color->SetValue(0xFF112233);
    EXPECT_FALSE(color->IsValueStored());
    color->SetValue(0xFF445566);
    EXPECT_TRUE(color->IsValueStored());
    EXPECT_FALSE(color->IsDefault());
    color->Reset();
    EXPECT_EQ(color->Value(), 0xFF112233u);
    EXPECT_TRUE(color->IsDefault());
}

TEST_F(TResourceTest, WritingValueOfLinkedColorUnlinksIt)
{
    // All three channels are equal, so the result does not depend on TColor and TAlphaColor
    // ordering them differently; only the opaque alpha is added, giving 0xFF010101.
    Collection->Items()->AddColor(u"A", TColor(0x010101));
    auto color = Linked<TNUXResourceColor>(u"A");
    ASSERT_NE(color->Master(), nullptr);
    EXPECT_EQ(color->Value(), 0xFF010101u);
    EXPECT_FALSE(color->IsValueStored());

    // A colour is either linked or has its own value. Writing one therefore clears the identifier
    // along with the master, unlike a font, which can override one attribute and stay linked.
    color->SetValue(0xFF0000FF);
    EXPECT_EQ(color->ID(), u"");
    EXPECT_EQ(color->Master(), nullptr);
    EXPECT_EQ(color->Value(), 0xFF0000FFu);
}

TEST_F(TResourceTest, ConstructionAndDefaultsNeverNotifyButChangesDo)
{
    auto color = Make<TNUXResourceColor>(Owner.get());
    // This overload takes a flag for alpha support instead of a default colour. The identifier
    // matches nothing in the collection, so the resource stays unlinked and the write below
    // changes its own value.
    color->InitailizeDefaults(u"Missing", false);
    EXPECT_EQ(Owner->Notices, 0);
    EXPECT_FALSE(color->IsAlphaSupported());
    color->SetValue(0xFF000001);
    EXPECT_EQ(Owner->Notices, 1);
    // Two changes inside one update block end in a single notice, sent by the time EndUpdate
    // returns: the count goes from 1 to 2, not to 3.
    color->BeginUpdate();
    color->SetValue(0xFF000002);
    color->SetAllowColoration(false);
    color->EndUpdate();
    EXPECT_EQ(Owner->Notices, 2);
}

TEST_F(TResourceTest, MasterChangeReachesLinkedResourceAndItsOwner)
{
    // Add returns the base type; the cast holds because the class passed in is the one cast to.
    // The collection owns the object, so this pointer must not be freed here.
    auto* master = static_cast<TNUXResourceColor*>(Collection->Items()->Add(u"M", TNUXResourceColor::StaticClass()));
    auto color = Linked<TNUXResourceColor>(u"M");
    // Zeroed after linking, so that the count below covers the master's change alone, whatever
    // setting the identifier may have sent.
    Owner->Notices = 0;
    master->SetValue(0xFF00FF00);
    EXPECT_EQ(color->Value(), 0xFF00FF00u);
    EXPECT_EQ(Owner->Notices, 1);
}

TEST_F(TResourceTest, FreedMasterLeavesTheResourceUnlinked)
{
    auto* master = static_cast<TNUXResourceColor*>(Collection->Items()->Add(u"M", TNUXResourceColor::StaticClass()));
    master->SetValue(0xFF00FF00);
    auto color = Linked<TNUXResourceColor>(u"M");
    ASSERT_EQ(color->Master(), master);
    // Clear frees the master, so from here on the local pointer dangles and must not be used. The
    // linked resource drops its pointer but keeps the identifier, which is what makes a later
    // relink possible.
    Collection->Items()->Clear();
    EXPECT_EQ(color->Master(), nullptr);
    EXPECT_EQ(color->ID(), u"M");
    EXPECT_EQ(color->Value(), TAlphaColorDefault);
    // Added again, the identifier links once more when links are resolved.
    Collection->Items()->AddColor(u"M", clRed);
    // Adding the item does not by itself have to reach the unlinked resource; this call makes it
    // resolve its identifier again. clRed has red in the low byte while TAlphaColor has it in bits
    // 16 to 23, hence 0xFFFF0000.
    color->ResourceChanged(nullptr);
    EXPECT_EQ(color->Value(), 0xFFFF0000u);
}

TEST_F(TResourceTest, TargetDPIIsNeverBelow80)
{
    auto margins = Make<TNUXResourceMargins>(Owner.get());
    EXPECT_EQ(margins->TargetDPI(), 96);
    // A value under the floor is raised to it and not refused: 50 gives 80, not the previous 96.
    margins->SetTargetDPI(50);
    EXPECT_EQ(margins->TargetDPI(), 80);
    margins->SetTargetDPI(144);
    EXPECT_EQ(margins->TargetDPI(), 144);
}

TEST_F(TResourceTest, MarginsSidesAndAll)
{
    auto margins = Make<TNUXResourceMargins>(Owner.get());
    margins->SetSide(0, -3);
    EXPECT_EQ(margins->Left(), 0);
    // All answers the common value when the four sides agree and 0 when they differ, so 0 can also
    // mean that the sides are mixed.
    margins->SetValue(TRect{1, 1, 1, 2});
    EXPECT_EQ(margins->All(), 0);
    // Sides are numbered in TRect order, so 3 is the bottom. It turns 1,1,1,2 into 1,1,1,1, and
    // All then answers 1.
    margins->SetSide(3, 1);
    EXPECT_EQ(margins->All(), 1);
    margins->SetAll(5);
    EXPECT_EQ(margins->Value(), (TRect{5, 5, 5, 5}));
    EXPECT_EQ(margins->ToString(), u"5,5,5,5");
}

TEST_F(TResourceTest, ToStringAndTypeName)
{
    auto color = Make<TNUXResourceColor>(Owner.get());
    color->SetValue(0xFF102030);
    EXPECT_EQ(color->ToString(), u"FF102030");
    color->InitailizeDefaults(u"A", TAlphaColor(0xFF102030)); // the ID; the value stays
    EXPECT_EQ(color->ToString(), u"A - FF102030");

    // The type name is the class name without its TNUXResource prefix. TNUXGlyph lacks that prefix
    // and comes back whole. A null owner is enough here, since nothing is linked.
    struct {
        TOwned<TNUXResource> Resource;
        const char16_t* Name;
    } cases[] = {
        {TOwned<TNUXResource>(New<TNUXResourceColor>(nullptr)), u"Color"},
        {TOwned<TNUXResource>(New<TNUXResourceMargins>(nullptr)), u"Margins"},
        {TOwned<TNUXResource>(New<TNUXResourceFont>(nullptr)), u"Font"},
        {TOwned<TNUXResource>(New<TNUXResourceInteger>(nullptr)), u"Integer"},
        {TOwned<TNUXResource>(New<TNUXResourceTexture>(nullptr)), u"Texture"},
        {TOwned<TNUXResource>(New<TNUXGlyph>(nullptr)), u"TNUXGlyph"},
    };
    for (auto& c : cases)
        EXPECT_EQ(c.Resource->TypeName(), c.Name);
}

TEST_F(TResourceTest, LinksThatWouldFormALoopAreRefused)
{
    auto* a = Collection->Items()->Add(u"A", TNUXResourceColor::StaticClass());
    auto* b = Collection->Items()->Add(u"B", TNUXResourceColor::StaticClass());
    // The first link is accepted because B has no master yet. The second would lead from B through
    // A back to B, so B stays unlinked and a read of A ends at B's default value.
    a->SetID(u"B");
    b->SetID(u"A");
    EXPECT_EQ(a->Master(), b);
    EXPECT_EQ(b->Master(), nullptr);
    EXPECT_EQ(static_cast<TNUXResourceColor*>(a)->Value(), TAlphaColorDefault);

    // A chain far longer than any style needs is cut.
    Collection->Items()->Clear();
    // Added from the far end, so that each target but L200, which does not exist, is already there
    // when its link is made. Uncut, the walk from L0 to L199 would count 199 links.
    for (int i = 199; i >= 0; --i)
        Collection->Items()->AddRemap(u"L" + IntToStr(i), u"L" + IntToStr(i + 1), TNUXResourceColor::StaticClass());
    int depth = 0;
    for (TNUXResource* r = Collection->Items()->GetResource(u"L0", nullptr); r->Master(); r = r->Master())
        ++depth;
    EXPECT_GT(depth, 0);
    EXPECT_LE(depth, 65);
}

TEST_F(TResourceTest, FontLinkedWithOnlyColorAssigned)
{
    auto* master = static_cast<TNUXResourceFont*>(Collection->Items()->Add(u"F", TNUXResourceFont::StaticClass()));
    master->SetName(u"Arial");
    master->SetHeight(-15);
    master->SetStyle(TFontStyles{fsBold});
    master->SetQuality(fqClearType);
    master->SetColor(0xFF00FF00);

    auto font = Linked<TNUXResourceFont>(u"F");
    // A font tracks its assigned attributes one by one. This marks the colour alone, so name,
    // height, style and quality still come from the master and the identifier stays.
    font->SetColor(0xFFFF0000);
    EXPECT_EQ(font->Name(), u"Arial");
    EXPECT_EQ(font->Height(), -15);
    EXPECT_EQ(font->Style(), TFontStyles{fsBold});
    EXPECT_EQ(font->Quality(), fqClearType);
    EXPECT_EQ(font->Color(), 0xFFFF0000u);
    EXPECT_TRUE(font->IsColorStored());
    EXPECT_FALSE(font->IsNameStored());
    EXPECT_EQ(font->ID(), u"F");

    // Emptying the set is enough to bring back the master's colour; the link was never broken, so
    // nothing has to be resolved again.
    font->SetAssignedValues({});
    EXPECT_EQ(font->Color(), 0xFF00FF00u);
    EXPECT_FALSE(font->IsValueStored());
}

TEST_F(TResourceTest, FontSizeAndHeight)
{
    auto font = Make<TNUXResourceFont>(Owner.get());
    // Negative heights are character heights in pixels. At 96 DPI, 11 x 72 / 96 is 8.25, shown as
    // 8 points, and 9 points give 9 x 96 / 72 = 12 pixels.
    EXPECT_EQ(font->Height(), -11);
    EXPECT_EQ(font->Size(), 8);
    font->SetSize(9);
    EXPECT_EQ(font->Height(), -12);
    font->SetHeight(-11);
    EXPECT_EQ(font->Size(), 8);
    EXPECT_EQ(font->ToString(), font->Name() + u", 8pt");
}

TEST_F(TResourceTest, FontToAndFromPlatformFont)
{
    auto font = Make<TNUXResourceFont>(Owner.get());
    auto platform = Make<TFont>();
    platform->SetName(u"Arial");
    platform->SetHeight(-13);
    platform->SetColor(clRed);
    font->Assign(platform.get());
    // Assigning a platform font marks all five attributes as the resource's own, including quality
    // and style, which the test never set on the source.
    EXPECT_EQ(font->AssignedValues(),
              (TNUXResourceFontAssignedValues{rfavName, rfavColor, rfavHeight, rfavQuality, rfavStyle}));
    EXPECT_EQ(font->Color(), 0xFFFF0000u);

    // The platform font receives plain fqClearType for this quality, so a round trip through TFont
    // does not preserve it.
    font->SetQuality(fqClearTypeNatural);
    font->SetTargetDPI(144);
    auto out = Make<TFont>();
    font->AssignTo(out.get());
    EXPECT_EQ(out->Name(), u"Arial");
    EXPECT_EQ(out->Color(), clRed);
    EXPECT_EQ(out->Quality(), fqClearType);
    // The expected height comes from the scaling helper and not from a literal, because -13 x 144
    // / 96 is -19.5 and leaves the rounding open. The last check makes sure that scaling took
    // place at all.
    auto expected = Make<TFont>();
    SetFontHeightScaled(expected.get(), -13, 144);
    EXPECT_EQ(out->Height(), expected->Height());
    EXPECT_NE(out->Height(), -13);
}

TEST_F(TResourceTest, AssignCopiesLinkOrValueOfTheSameClassOnly)
{
    Collection->Items()->AddColor(u"A", clBlue);
    auto source = Linked<TNUXResourceColor>(u"A");
    auto target = Make<TNUXResourceColor>(Owner.get());
    // A linked source hands over its identifier, which the target resolves through its own owner.
    target->Assign(source.get());
    EXPECT_EQ(target->ID(), u"A");
    EXPECT_EQ(target->Value(), 0xFF0000FFu);

    // Writing the value unlinks the source, so the next Assign copies a plain value. The target
    // has to drop the identifier it took before, or it would go on reading the blue master.
    source->SetValue(0x80102030);
    source->SetAllowColoration(false);
    target->Assign(source.get());
    EXPECT_EQ(target->ID(), u"");
    EXPECT_EQ(target->Value(), 0x80102030u);
    EXPECT_FALSE(target->AllowColoration());
    EXPECT_TRUE(target->EqualsValues(source.get()));

    auto margins = Make<TNUXResourceMargins>(Owner.get());
    target->Assign(margins.get()); // ignored
    EXPECT_EQ(target->Value(), 0x80102030u);
    EXPECT_FALSE(target->EqualsValues(margins.get()));
}

TEST_F(TResourceTest, ColorSchemaRecoloursOnlyOwnColorableValues)
{
    const TNUXColorSchema schema = TNUXColorSchema::Create(100, 100);
    TAlphaColor expected = 0xFFFF0000;
    TNUXPixel::ApplyColorSchema(expected, schema);
    // Guards the test itself: if the schema left red unchanged, the checks below could not tell a
    // recoloured value from an untouched one.
    ASSERT_NE(expected, 0xFFFF0000u);

    auto own = Make<TNUXResourceColor>(Owner.get());
    own->SetValue(0xFFFF0000);
    own->ApplyColorSchema(schema);
    EXPECT_EQ(own->Value(), expected);

    // Applying the schema replaced the stored value, so red has to be set again before trying the
    // case with coloration off.
    own->SetValue(0xFFFF0000);
    own->SetAllowColoration(false);
    own->ApplyColorSchema(schema);
    EXPECT_EQ(own->Value(), 0xFFFF0000u);
}

TEST_F(TResourceTest, EnumObjectResourcesWalksPersistentsButNotComponents)
{
    std::vector<TNUXResource*> found;
    auto item = Collection->Items()->Add(u"X", TNUXResourceColor::StaticClass());
    // Add returned the resource, while GetItem answers the collection item that holds it. The walk
    // starts at the item and reaches the resource through it.
    EnumObjectResources(Collection->Items()->GetItem(0), [&](TNUXResource* r) { found.push_back(r); });
    EXPECT_EQ(found, std::vector<TNUXResource*>{item});
    found.clear();
    EnumObjectResources(Collection.get(), [&](TNUXResource* r) { found.push_back(r); });
    EXPECT_TRUE(found.empty()); // Items is a collection: not a published resource path
}

TEST_F(TResourceTest, ClassRepositoryListsTheKindsInRegistrationOrder)
{
    std::vector<UnicodeString> names;
    TNUXResourceClassRepository::Enum([&](TClass c) { names.push_back(c->ClassName()); });
    // Has to stop the test on failure, because the range built below reads five elements. Only the
    // first five are compared, so classes registered later may follow them.
    ASSERT_GE(names.size(), 5u);
    EXPECT_EQ(std::vector<UnicodeString>(names.begin(), names.begin() + 5),
              (std::vector<UnicodeString>{u"TNUXResourceColor", u"TNUXResourceFont", u"TNUXResourceMargins",
                                          u"TNUXResourceTexture", u"TNUXResourceInteger"}));
    EXPECT_EQ(GetClass(u"TNUXResourceFont"), TNUXResourceFont::StaticClass());
}

TEST(NUXAlphaColorIdentTest, StreamIdentifiers)
{
    // Two forms are accepted: cla with a known colour name, or x with eight hex digits in alpha,
    // red, green, blue order and either case. Six digits, non-hex digits, an unknown name and a
    // missing prefix or name are refused.
    struct {
        const char16_t* Ident;
        bool Ok;
        TAlphaColor Color;
    } cases[] = {
        {u"claDimgray", true, 0xFF696969}, {u"claNull", true, 0x00000000}, {u"claWhite", true, 0xFFFFFFFF},
        {u"x80FF0000", true, 0x80FF0000},  {u"xFFef6800", true, 0xFFEF6800}, {u"x80FF00", false, 0},
        {u"xGGFF0000", false, 0},          {u"claNoSuch", false, 0},         {u"cla", false, 0},
        {u"Dimgray", false, 0},
    };
    for (auto& c : cases) {
        // Starts from a value that no case expects, so a success that wrote nothing would show.
        // After a refusal the colour is not checked.
        TAlphaColor color = 0x12345678;
        EXPECT_EQ(IdentToAlphaColor(c.Ident, color), c.Ok) << StringToUtf8(c.Ident);
        if (c.Ok) {
            EXPECT_EQ(color, c.Color) << StringToUtf8(c.Ident);
        }
    }
}

} // namespace
