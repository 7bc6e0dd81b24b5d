// The layout tree: alignment levels, constraints, docking, client children,
// auto-hide, hit testing, invalidation up to the scene, the XML form and the
// configuration sections.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/classes/Units.h"
#include "tests/platform/vcl/FormTestSupport.h"
#include "tests/support/TestOwned.h"
#include "tests/version3/SkinEngine/PYX.ControlsTestSupport.h"
#include "version3/NUX/NUX.XML.h"
#include "version3/SkinEngine/PYX.Layout.h"
#include "version3/SkinEngine/PYX.Schema.h"
#include "version3/SkinEngine/PYX.Skins.h"

namespace v3 {

// Counts how often its bounds were set and which sections it was asked for.
class TPYXTestItem : public TPYXLayoutItem {
    DECLARE_CLASS(TPYXTestItem, TPYXLayoutItem)
public:
    using TPYXLayoutItem::TPYXLayoutItem;
    Integer BoundsSet = 0;
    std::vector<UnicodeString> Loaded;
    std::vector<UnicodeString> Saved;
    // The count rises once per call, whether or not the rectangle differs: in
    // ALeafChangeRelaysOutItsChainOnly the client item counts 1 though it is laid out in the same
    // place again.
    void BoundsChanged() override
    {
        ++BoundsSet;
        TPYXLayoutItem::BoundsChanged();
    }
    void ConfigLoad(TNUXIniFile*, const UnicodeString& ASection) override { Loaded.push_back(ASection); }
    void ConfigSave(TNUXIniFile*, const UnicodeString& ASection) override { Saved.push_back(ASection); }
};
IMPLEMENT_CLASS(TPYXTestItem)

namespace {

class PYXLayoutTest : public TFormsTest {
protected:
    void SetUp() override
    {
        TFormsTest::SetUp();
        StartUnits({&PYXLayoutUnit});
        // SchemaLoad creates items from the class attribute, where this class is written TestItem,
        // without its TPYX prefix. It must be registered before a test loads XML that names it.
        RegisterClass(TPYXTestItem::StaticClass());
        Host = std::make_unique<TPYXTestHost>();
    }
    void TearDown() override
    {
        Host.reset();
        UnRegisterClass(TPYXTestItem::StaticClass());
        TFormsTest::TearDown();
        StopUnits();
    }

    TPYXLayout* Root() const { return Host->Layout(); }

    // The parent's Count already includes the new item, so the level asked for at the end lies
    // past the last one of its side and is cut back to it. A third child of the root asks for 3
    // and, if it is the first on its side, gets 0.
    TPYXTestItem* Add(TPYXLayoutAlignment AAlignment, TSize AMinimal = {}, TPYXLayoutCustomItem* AParent = nullptr,
                        const UnicodeString& AName = {})
    {
        auto* item = New<TPYXTestItem>(nullptr);
        item->SetName(AName);
        item->SetAlignment(AAlignment);
        item->SetSizeMinimal(AMinimal);
        item->SetParent(AParent ? AParent : Root());
        // A new item starts at level 0, before the siblings already numbered
        // above it; the tests add each side in list order.
        item->SetAlignmentLevel(item->Parent()->Count());
        return item;
    }
    // The root laid out in (0, 0, W, H).
    void Layout(Integer W, Integer H) { Root()->Realign({0, 0, W, H}); }

    std::unique_ptr<TPYXTestHost> Host;
};

// Stored levels may have gaps. The list keeps the document's order, so GetItem(0) is the item
// stored at 5, while the levels close up to 1 and 0. Docking goes by level, so Level1 takes 0 to
// 10 and Level5 takes 10 to 20.
TEST_F(PYXLayoutTest, LevelsOrderDockingAndAreRenumberedAfterLoading)
{
    // Two top items stored with levels 5 and 1, the first in the list at 5.
    TOwned<TNUXXMLNode> node(New<TNUXXMLNode>(nullptr));
    TNUXXMLNode* items = node->Add("items");
    for (Integer level : {5, 1}) {
        TNUXXMLNode* item = items->Add("item");
        item->Attributes()->Add("class", UnicodeString(u"TestItem"));
        item->Attributes()->Add("name", u"Level" + IntToStr(level));
        TNUXXMLNode* properties = item->Add("properties");
        SchemaAddProperty(properties, u"AlignmentLevel", level);
        SchemaAddProperty(properties, u"SizeMinimal", u"10,10");
    }
    TPYXSchema schema;
    Root()->SchemaLoad(node.get(), &schema);
    ASSERT_EQ(Root()->Count(), 2);
    TPYXLayoutCustomItem* five = Root()->GetItem(0);
    TPYXLayoutCustomItem* one = Root()->GetItem(1);
    EXPECT_EQ(five->Name(), u"Level5");
    EXPECT_EQ(five->AlignmentLevel(), 1);
    EXPECT_EQ(one->AlignmentLevel(), 0);
    Layout(100, 100);
    EXPECT_EQ(one->Bounds(), (TRect{0, 0, 100, 10}));
    EXPECT_EQ(five->Bounds(), (TRect{0, 10, 100, 20}));
}

TEST_F(PYXLayoutTest, SetLevelMovesAnItemAmongItsSideOnly)
{
    TPYXTestItem* first = Add(laLeft, {10, 0});
    TPYXTestItem* second = Add(laLeft, {10, 0});
    TPYXTestItem* lone = Add(laTop, {0, 10});
    EXPECT_EQ(first->AlignmentLevel(), 0);
    EXPECT_EQ(second->AlignmentLevel(), 1);
    // On a side of two, a request for 10 is cut back to the last level, 1, and second moves down
    // to 0 to fill the place. A negative request, as below, is raised to 0.
    first->SetAlignmentLevel(10);
    EXPECT_EQ(first->AlignmentLevel(), 1);
    EXPECT_EQ(second->AlignmentLevel(), 0);
    Layout(100, 100);
    EXPECT_EQ(second->Bounds().Left, 0);
    EXPECT_EQ(first->Bounds().Left, 10);
    // The only top item keeps its level, whatever is asked.
    lone->SetAlignmentLevel(3);
    EXPECT_EQ(lone->AlignmentLevel(), 0);
    first->SetAlignmentLevel(-4);
    EXPECT_EQ(first->AlignmentLevel(), 0);
    EXPECT_EQ(second->AlignmentLevel(), 1);
}

TEST_F(PYXLayoutTest, ANewSideAsksForLevelZero)
{
    TPYXTestItem* topA = Add(laTop, {0, 10});
    TPYXTestItem* topB = Add(laTop, {0, 10});
    TPYXTestItem* bottom = Add(laBottom, {0, 10});
    // Level 1 on the top side becomes the first bottom item.
    topB->SetAlignment(laBottom);
    EXPECT_EQ(topB->AlignmentLevel(), 0);
    EXPECT_EQ(bottom->AlignmentLevel(), 1);
    // Level 0 stays 0: the two bottom items at level 0 ... are then ordered by
    // the list, where topA comes first.
    topA->SetAlignment(laBottom);
    // Collect returns one side's items in docking order: by level, then by list position where
    // levels are equal. topA and topB both stand at 0, and topA is earlier in the list.
    const auto order = TPYXLayoutAlignHelper::Collect(Root(), laBottom, false);
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], topA);
    EXPECT_EQ(order[1], topB);
    EXPECT_EQ(order[2], bottom);
}

TEST_F(PYXLayoutTest, DockedItemsTakeTheirMinimalSizeWithTheirMargins)
{
    struct TCase {
        TPYXLayoutAlignment Alignment;
        TRect Want;
    };
    // In a 100 by 100 root, a margin of 2 and a size of 20 put the top item at 2 to 22 and the
    // bottom item at 100 - 2 - 20 = 78 to 98. Across the docking direction the item stretches
    // between its margins, 2 to 98.
    const TCase cases[] = {
        {laTop, {2, 2, 98, 22}},
        {laBottom, {2, 78, 98, 98}},
        {laLeft, {2, 2, 22, 98}},
        {laRight, {78, 2, 98, 98}},
    };
    for (const TCase& c : cases) {
        TPYXTestItem* item = Add(c.Alignment, {20, 20});
        item->SetAlignmentMargins({2, 2, 2, 2});
        TPYXTestItem* client = Add(laClient);
        Layout(100, 100);
        EXPECT_EQ(item->Bounds(), c.Want) << int(c.Alignment);
        // The free area ends right at the docked item's outer margin.
        const TRect free = c.Alignment == laTop      ? TRect{0, 24, 100, 100}
                           : c.Alignment == laBottom ? TRect{0, 0, 100, 76}
                           : c.Alignment == laLeft   ? TRect{24, 0, 100, 100}
                                                     : TRect{0, 0, 76, 100};
        EXPECT_EQ(client->Bounds(), free) << int(c.Alignment);
        // Both items go before the next case, which would otherwise share the root with them.
        Free(client);
        Free(item);
    }
}

// Client items divide the free length in proportion to their minimal sizes. Minima of 10, 20 and
// 30 in a width of 120 are scaled by 120 / 60 = 2 to 20, 40 and 60. In the stacked pair below, 10
// and 30 in a height of 80 become 20 and 60.
TEST_F(PYXLayoutTest, ClientChildrenShareTheRestByTheirMinimalSizes)
{
    TPYXTestItem* a = Add(laClient, {10, 5});
    TPYXTestItem* b = Add(laClient, {20, 5});
    TPYXTestItem* c = Add(laClient, {30, 5});
    Layout(120, 50);
    EXPECT_EQ(a->Bounds(), (TRect{0, 0, 20, 50}));
    EXPECT_EQ(b->Bounds(), (TRect{20, 0, 60, 50}));
    EXPECT_EQ(c->Bounds(), (TRect{60, 0, 120, 50}));

    // Inside a left item they are stacked from the top.
    TPYXTestItem* side = Add(laLeft, {40, 0});
    TPYXTestItem* upper = Add(laClient, {0, 10}, side);
    TPYXTestItem* lower = Add(laClient, {0, 30}, side);
    Layout(200, 80);
    EXPECT_EQ(upper->Bounds(), (TRect{0, 0, 40, 20}));
    EXPECT_EQ(lower->Bounds(), (TRect{0, 20, 40, 80}));
}

// The threshold is inclusive: a parent 300 wide shows the item, one 299 wide hides it and gives
// its 30 back to the client item. The width of 250 comes after a shown state, so the item is also
// seen going away again.
TEST_F(PYXLayoutTest, AutoHideFollowsTheParentsSize)
{
    TPYXTestItem* side = Add(laLeft, {30, 0});
    side->SetAutoHide(true);
    side->SetAutoHideParentSizeThreshold(300);
    TPYXTestItem* client = Add(laClient);
    struct TCase {
        Integer Width;
        bool Visible;
        Integer ClientLeft;
    };
    for (const TCase& c : {TCase{299, false, 0}, TCase{300, true, 30}, TCase{250, false, 0}}) {
        Layout(c.Width, 100);
        EXPECT_EQ(side->Visible(), c.Visible) << c.Width;
        EXPECT_EQ(client->Bounds().Left, c.ClientLeft) << c.Width;
    }
    // An auto-hide child does not make its parent's minimum.
    EXPECT_EQ(Root()->GetConstraints().MinWidth, 0);
    side->SetAutoHideParentSizeThreshold(-5);
    EXPECT_EQ(side->AutoHideParentSizeThreshold(), 0);
}

// A hidden item keeps its index in the parent, 1 here, while layout, constraints and hit tests
// pass it over. So the client starts at 10, not 20, and the root's minimal height is 10.
TEST_F(PYXLayoutTest, HiddenItemsKeepTheirPlaceButTakeNoRoomNorHits)
{
    TPYXTestItem* top = Add(laTop, {0, 10});
    TPYXTestItem* hidden = Add(laTop, {0, 10});
    TPYXTestItem* client = Add(laClient);
    hidden->SetVisible(false);
    Layout(100, 100);
    EXPECT_EQ(hidden->ZOrder(), 1);
    EXPECT_EQ(client->Bounds().Top, 10);
    EXPECT_EQ(Root()->GetConstraints().MinHeight, 10);
    TPYXHitTestInfo info;
    info.Point = {50, 50};
    // Plain items answer no but report themselves.
    EXPECT_FALSE(Root()->HitTest(info));
    EXPECT_EQ(info.HitObject, client);
    // The record is reset so that the client found by the first test cannot pass for the answer of
    // the second. Height 15 is where the hidden item would lie if shown, from 10 to 20.
    info = {};
    info.Point = {50, 15};
    Root()->HitTest(info);
    EXPECT_EQ(info.HitObject, client);
    // Hidden, it stored its size for when it comes back.
    EXPECT_EQ(hidden->StoredSize(), (TSize{0, 0}));
    top->SetVisible(false);
    Layout(100, 100);
    EXPECT_EQ(client->Bounds().Top, 0);
}

// Items docked in one direction add their sizes along it, and the largest minimum counts across
// it. A maximum of 0 means no limit: docked items cap their own direction at the size they take,
// and an open client item lifts that cap.
TEST_F(PYXLayoutTest, ConstraintsAddUpAlongAndAcrossTheGroups)
{
    struct TChild {
        TPYXLayoutAlignment Alignment;
        TSize Minimal;
        TSize Maximal;
    };
    struct TCase {
        const char* Name;
        std::vector<TChild> Children;
        bool AutoSize;
        TPYXConstraints Want;
    };
    // For the two tops, 10 + 20 gives 30 as both minimal and maximal height, and the width is the
    // larger of 30 and 50. With an open client the minimal height is 10 + 5 = 15 and both maxima
    // stay 0.
    const TCase cases[] = {
        {"empty", {}, true, {0, 0, 0, 0}},
        {"tops add heights, widest wins", {{laTop, {30, 10}, {}}, {laTop, {50, 20}, {}}}, true, {50, 30, 0, 30}},
        {"lefts add widths", {{laLeft, {30, 10}, {}}, {laLeft, {20, 25}, {}}}, true, {50, 25, 50, 0}},
        {"client open along both", {{laTop, {0, 10}, {}}, {laClient, {40, 5}, {}}}, true, {40, 15, 0, 0}},
        {"client bounded", {{laClient, {10, 10}, {60, 70}}}, true, {10, 10, 60, 70}},
        {"own size off opens", {{laLeft, {30, 10}, {}}}, false, {30, 10, 0, 0}},
    };
    for (const TCase& c : cases) {
        TPYXTestItem* parent = Add(laClient);
        parent->SetAutoSize(c.AutoSize);
        for (const TChild& child : c.Children) {
            TPYXTestItem* item = Add(child.Alignment, child.Minimal, parent);
            item->SetSizeMaximal(child.Maximal);
        }
        const TPYXConstraints got = parent->GetConstraints();
        EXPECT_EQ(got.MinWidth, c.Want.MinWidth) << c.Name;
        EXPECT_EQ(got.MinHeight, c.Want.MinHeight) << c.Name;
        EXPECT_EQ(got.MaxWidth, c.Want.MaxWidth) << c.Name;
        EXPECT_EQ(got.MaxHeight, c.Want.MaxHeight) << c.Name;
        Free(parent);
    }
}

// Margins count towards an item's limits: 3 + 20 + 4 gives the minimal width 27, and 1 + 10 + 1
// the minimal height 12. The maximal width starts from that 27 and has the 7 added once more,
// which makes 34.
TEST_F(PYXLayoutTest, AlignmentMarginsAndResizeFlagsShapeAnItemsOwnLimits)
{
    TPYXTestItem* side = Add(laLeft, {20, 10});
    side->SetAlignmentMargins({3, 1, 4, 1});
    const TPYXConstraints& c = side->GetConstraints();
    EXPECT_EQ(c.MinWidth, 27);
    EXPECT_EQ(c.MinHeight, 12);
    // The width copied from the minimum before the margins came again.
    EXPECT_EQ(c.MaxWidth, 34);
    TPYXTestItem* client = Add(laClient, {10, 10});
    client->SetSizeMaximal({50, 60});
    // With resizing by height off, the maximal height drops to the minimal 10 in place of the 60
    // set above.
    client->SetAllowResizeByHeight(false);
    EXPECT_EQ(client->GetConstraints().MaxWidth, 50);
    EXPECT_EQ(client->GetConstraints().MaxHeight, 10);
}

TEST_F(PYXLayoutTest, RealignKeepsTheRootInsideItsLimits)
{
    Add(laLeft, {200, 0});
    TPYXTestItem* client = Add(laClient);
    client->SetSizeMaximal({100, 90});
    Root()->Realign({5, 5, 155, 50});
    // Width widened to the minimum; the height capped by the client's maximum.
    EXPECT_EQ(Root()->Bounds(), (TRect{5, 5, 205, 50}));
    // The left item is fixed at 200 and the client may grow to 100, so the root stops at a width
    // of 300; its height stops at the client's 90.
    Root()->Realign({0, 0, 400, 400});
    EXPECT_EQ(Root()->Bounds(), (TRect{0, 0, 300, 90}));
    // Nothing while updating.
    Root()->BeginUpdate();
    Root()->Realign({0, 0, 250, 50});
    // A Realign made during an update is dropped, not put off: ending the update leaves the bounds
    // of the earlier call.
    Root()->EndUpdate();
    EXPECT_EQ(Root()->Bounds(), (TRect{0, 0, 300, 90}));
}

TEST_F(PYXLayoutTest, ALeafChangeRelaysOutItsChainOnly)
{
    TPYXTestItem* left = Add(laLeft, {20, 0});
    TPYXTestItem* client = Add(laClient);
    TPYXTestItem* leaf = Add(laTop, {0, 10}, client);
    TPYXTestItem* sibling = Add(laClient, {}, client);
    Layout(100, 100);
    left->BoundsSet = client->BoundsSet = leaf->BoundsSet = sibling->BoundsSet = 0;
    leaf->SetSizeMinimal({0, 15});
    Layout(100, 100);
    EXPECT_EQ(leaf->Bounds(), (TRect{20, 0, 100, 15}));
    EXPECT_EQ(sibling->Bounds(), (TRect{20, 15, 100, 100}));
    // The left item is outside the changed chain and is left alone. The client is laid out again
    // although its rectangle stays the same, and the sibling because the leaf above it grew from
    // 10 to 15.
    EXPECT_EQ(left->BoundsSet, 0);
    EXPECT_EQ(client->BoundsSet, 1);
    EXPECT_EQ(leaf->BoundsSet, 1);
    EXPECT_EQ(sibling->BoundsSet, 1);
}

// Add and SetSizeMinimal change several properties, yet their notices are held back until the
// outermost EndUpdate and merge into one. The later SetAutoHide runs outside an update and reports
// at once.
TEST_F(PYXLayoutTest, OneChangeNoticeAfterTheOutermostUpdate)
{
    Integer notices = 0;
    Root()->OnChanged = [&](TPYXLayout*) { ++notices; };
    Root()->BeginUpdate();
    TPYXTestItem* item = Add(laTop, {0, 10});
    item->SetSizeMinimal({0, 12});
    EXPECT_EQ(notices, 0);
    Root()->EndUpdate();
    EXPECT_EQ(notices, 1);
    item->SetAutoHide(true);
    EXPECT_EQ(notices, 2);
}

TEST_F(PYXLayoutTest, ParentsRefuseLoopsAndNamesAreFoundInTheTree)
{
    TPYXTestItem* outer = Add(laClient, {}, nullptr, u"Outer");
    TPYXTestItem* inner = Add(laClient, {}, outer, u"Inner");
    // An item cannot go under itself or its own descendant; such a call leaves the tree as it was.
    // Otherwise the branch would be cut off from the root and form a ring.
    outer->SetParent(inner);
    outer->SetParent(outer);
    EXPECT_EQ(outer->Parent(), Root());
    EXPECT_EQ(inner->Parent(), outer);
    TPYXLayoutCustomItem* found = nullptr;
    EXPECT_TRUE(Root()->FindItem(u"inner", found));
    EXPECT_EQ(found, inner);
    EXPECT_FALSE(Root()->FindItem(u"Missing", found));
    // Moving the last child out frees the list and renumbers the rest.
    inner->SetParent(Root());
    EXPECT_EQ(outer->Count(), 0);
    EXPECT_EQ(inner->ZOrder(), 1);
    inner->SetZOrder(0);
    EXPECT_EQ(Root()->GetItem(0), inner);
    // An index past the end is ignored, unlike a level, which is cut back to the last one: with
    // two children, 7 leaves inner at 0.
    inner->SetZOrder(7);
    EXPECT_EQ(Root()->GetItem(0), inner);
}

TEST_F(PYXLayoutTest, HitTestingClipsChildrenOnlyWhenAsked)
{
    TPYXTestItem* box = Add(laLeft, {20, 0});
    // A child whose bounds reach outside its parent's.
    TPYXTestItem* child = Add(laClient, {}, box);
    Layout(100, 50);
    // The bounds are set by hand after the layout, which had kept the child within its parent's 20
    // pixels. The point at 40 is now inside the child but outside the box.
    child->SetBounds({0, 0, 60, 50});
    TPYXHitTestInfo info;
    info.Point = {40, 10};
    EXPECT_FALSE(box->HitTest(info));
    EXPECT_EQ(info.HitObject, nullptr);
    box->SetClipChildrens(false);
    info = {};
    info.Point = {40, 10};
    box->HitTest(info);
    EXPECT_EQ(info.HitObject, child);
    // A plain item that is hit reports itself though the answer is false.
    info = {};
    info.Point = {10, 10};
    child->SetVisible(false);
    EXPECT_FALSE(box->HitTest(info));
    EXPECT_EQ(info.HitObject, box);
}

TEST_F(PYXLayoutTest, InvalidationReachesTheSceneWhileVisible)
{
    TPYXTestItem* item = Add(laTop, {0, 10});
    Layout(100, 100);
    Host->Scene()->Invalidated.clear();
    item->InvalidateRect({1, 2, 3, 4}, false);
    ASSERT_FALSE(Host->Scene()->Invalidated.empty());
    EXPECT_EQ(Host->Scene()->Invalidated.back(), (TRect{1, 2, 3, 4}));
    Host->Scene()->Invalidated.clear();
    item->SetVisible(false);
    // Hiding repaints the parent; the hidden item then sends nothing.
    EXPECT_FALSE(Host->Scene()->Invalidated.empty());
    Host->Scene()->Invalidated.clear();
    item->InvalidateRect({1, 2, 3, 4}, false);
    EXPECT_TRUE(Host->Scene()->Invalidated.empty());

    // A scene that is no IPYXScene has its window region invalidated, and
    // nothing happens before it has a handle.
    TOwned<TForm> plain(New<TForm>(nullptr, 0));
    TOwned<TPYXLayout> layout(New<TPYXLayout>(plain.get()));
    layout->InvalidateRect({0, 0, 10, 10}, false);
    EXPECT_FALSE(plain->HandleAllocated());
}

TEST_F(PYXLayoutTest, TheXMLFormRoundTripsAndSkipsUnknownClasses)
{
    TPYXTestItem* top = Add(laTop, {0, 12}, nullptr, u"Header");
    top->SetAlignmentMargins({1, 2, 3, 4});
    Add(laClient, {}, top, u"Title");
    TPYXTestItem* side = Add(laRight, {40, 0}, nullptr, u"Side");
    side->SetAutoHide(true);
    side->SetAutoHideParentSizeThreshold(250);

    TPYXSchema schema;
    TNUXXMLDocument document;
    TNUXXMLNode* layoutNode = document.Add("layout");
    Root()->SchemaSave(layoutNode, &schema);
    // The root's node is read into a layout that already exists, so it carries no class; the items
    // below need one to be created from.
    EXPECT_EQ(layoutNode->Attributes()->GetValue("class"), u"");
    TNUXXMLNode* items = layoutNode->FindNode("items");
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(items->Count(), 2);
    EXPECT_EQ(items->Nodes(0)->Attributes()->GetValue("class"), u"TestItem");
    EXPECT_EQ(items->Nodes(0)->Attributes()->GetValue("name"), u"Header");
    // An item of a class nobody registered is skipped.
    TNUXXMLNode* unknown = items->Add("item");
    unknown->Attributes()->Add("class", UnicodeString(u"NoSuchItem"));

    // The second host takes its state from the XML alone, so each value checked below was both
    // written and read back. Of the three nodes now under items, two become items.
    TPYXTestHost other;
    other.Layout()->SchemaLoad(layoutNode, &schema);
    ASSERT_EQ(other.Layout()->Count(), 2);
    TPYXLayoutCustomItem* header = other.Layout()->GetItem(0);
    EXPECT_EQ(header->Name(), u"Header");
    EXPECT_EQ(header->AlignmentMargins(), (TRect{1, 2, 3, 4}));
    EXPECT_EQ(header->SizeMinimal(), (TSize{0, 12}));
    ASSERT_EQ(header->Count(), 1);
    EXPECT_EQ(header->GetItem(0)->Alignment(), laClient);
    TPYXLayoutCustomItem* loadedSide = other.Layout()->GetItem(1);
    EXPECT_EQ(loadedSide->Alignment(), laRight);
    EXPECT_TRUE(loadedSide->AutoHide());
    EXPECT_EQ(loadedSide->AutoHideParentSizeThreshold(), 250);
    EXPECT_FALSE(loadedSide->State().Contains(lisLoading));
}

TEST_F(PYXLayoutTest, AFailedLoadStillNormalizesAndReleasesTheLock)
{
    TOwned<TNUXXMLNode> node(New<TNUXXMLNode>(nullptr));
    TNUXXMLNode* items = node->Add("items");
    // The order matters: Good is loaded before the second name, which is not a valid component
    // name, makes the load throw.
    for (const char16_t* name : {u"Good", u"not a name"}) {
        TNUXXMLNode* item = items->Add("item");
        item->Attributes()->Add("class", UnicodeString(u"TestItem"));
        item->Attributes()->Add("name", UnicodeString(name));
        SchemaAddProperty(item->Add("properties"), u"AlignmentLevel", 9);
    }
    TPYXSchema schema;
    EXPECT_ANY_THROW(Root()->SchemaLoad(node.get(), &schema));
    // The update lock and the loading state must be given back when the load throws. A count left
    // above zero would make later Realign calls do nothing.
    EXPECT_EQ(Root()->UpdateCount(), 0);
    EXPECT_FALSE(Root()->State().Contains(lisLoading));
    // The item loaded before the failure stays and the failing one does not. The survivor's level
    // 9 is still closed up to 0.
    ASSERT_EQ(Root()->Count(), 1);
    EXPECT_EQ(Root()->GetItem(0)->AlignmentLevel(), 0);
}

TEST_F(PYXLayoutTest, ConfigurationSectionsAreNamedAfterEachItem)
{
    TPYXTestItem* named = Add(laTop, {}, nullptr, u"Panel");
    TPYXTestItem* inner = Add(laClient, {}, named, u"Inner");
    TPYXTestItem* unnamed = Add(laClient);
    TOwned<TNUXIniFile> ini(New<TNUXIniFile>());
    Root()->ConfigLoadTree(ini.get(), u"Main");
    Root()->ConfigSaveTree(ini.get(), u"Main");
    // The prefix does not grow with depth: Inner lies under Panel, yet its section is Main.Inner
    // and not Main.Panel.Inner. Two items of the same name anywhere in the tree would thus share a
    // section.
    EXPECT_EQ(inner->Loaded, std::vector<UnicodeString>{u"Main.Inner"});
    EXPECT_EQ(named->Loaded, std::vector<UnicodeString>{u"Main.Panel"});
    EXPECT_EQ(named->Saved, std::vector<UnicodeString>{u"Main.Panel"});
    EXPECT_TRUE(unnamed->Loaded.empty());
}

TEST_F(PYXLayoutTest, TheSkinKeepsALayoutUnderItsScenesName)
{
    Add(laLeft, {30, 0}, nullptr, u"Side");
    // The name must be set before saving, because the file in the skin is named after the scene,
    // here MainScene.xml.
    Host->Scene()->SetName(u"MainScene");
    TPYXSkinResources resources(2);
    TPYXSchema schema(&resources);
    Root()->SaveToResources(&schema);
    TPYXSkinFile* file = nullptr;
    EXPECT_TRUE(resources.Files()->Find(u"MainScene.xml", file));

    TPYXTestHost other;
    other.Scene()->SetName(u"MainScene");
    other.Layout()->LoadFromResources(&schema);
    ASSERT_EQ(other.Layout()->Count(), 1);
    EXPECT_EQ(other.Layout()->GetItem(0)->Name(), u"Side");
    EXPECT_EQ(other.Layout()->GetItem(0)->Alignment(), laLeft);
    // A scene without a document keeps what it has.
    other.Scene()->SetName(u"Elsewhere");
    other.Layout()->LoadFromResources(&schema);
    EXPECT_EQ(other.Layout()->Count(), 1);
}

TEST_F(PYXLayoutTest, SizesFromASkinNeverOverflow)
{
    constexpr Integer huge = 2000000000;
    TPYXTestItem* first = Add(laTop, {huge, huge});
    first->SetAlignmentMargins({huge, huge, huge, huge});
    Add(laTop, {huge, huge});
    TPYXTestItem* side = Add(laLeft, {huge, 0});
    // With its margins the first item alone needs 3 * 2000000000, far beyond a 32-bit Integer. The
    // sums stop at the largest value, 2147483647, instead of wrapping round to a negative one.
    EXPECT_EQ(Root()->GetConstraints().MinHeight, std::numeric_limits<Integer>::max());
    EXPECT_EQ(Root()->GetConstraints().MinWidth, std::numeric_limits<Integer>::max());
    Root()->Realign({-huge, -huge, 100, 100});
    EXPECT_LE(side->Bounds().Left, side->Bounds().Right);
}

} // namespace
} // namespace v3
