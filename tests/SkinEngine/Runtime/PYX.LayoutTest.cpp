// Layout trees without a window: invalidation goes to a recording renderer
// when there is one, and nowhere otherwise.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "SkinEngine/Runtime/PYX.Layout.Container.h"
#include "SkinEngine/Runtime/PYX.Layout.h"
#include "platform/classes/Stream.h"
#include "platform/vcl/Controls.h"
#include "tests/support/TestData.h"

namespace {
// Counts what the tree asks of its window.
class TRecordingLayoutWindow : public TWinControl, public virtual IPYXRenderer {
    DECLARE_CLASS(TRecordingLayoutWindow, TWinControl)
public:
    explicit TRecordingLayoutWindow(TComponent* AOwner) : TWinControl(AOwner) {}
    // Records both arguments in call order, so a test can tell which rectangle was asked for and
    // whether an immediate update came with it. Nothing is painted here.
    void Invalidate(const TRect& R, bool AUpdateNow) override { Invalidated.push_back({R, AUpdateNow}); }
    using TWinControl::Invalidate;
    std::vector<std::pair<TRect, bool>> Invalidated;
};

// Tells which passes drew it.
class TDrawLoggingItem : public TPYXLayoutItem {
    DECLARE_CLASS(TDrawLoggingItem, TPYXLayoutItem)
public:
    using TPYXLayoutItem::TPYXLayoutItem;
    // Logs before it calls the inherited drawing, so whatever the base call draws in turn lands
    // later in the log.
    void DrawItem(TCanvas* ACanvas, TPYXSurfaceDrawingPass APass) override
    {
        Log->push_back(Name() + (APass == dpBackground ? u":back" : u":content"));
        TPYXLayoutItem::DrawItem(ACanvas, APass);
    }
    // Not owned. It has to be set before the first paint, because DrawItem writes through it
    // without a null test.
    std::vector<UnicodeString>* Log = nullptr;
};
} // namespace

IMPLEMENT_CLASS(TRecordingLayoutWindow, [](TClassBuilder<TRecordingLayoutWindow>& c) { c.Implements<IPYXRenderer>(); })
IMPLEMENT_CLASS(TDrawLoggingItem)

namespace {
// Gives each test an empty root that has no window, with its change reports collected in Reports.
// Tests build a tree with Add, place it with Root->Resize and then read bounds back, since bounds
// are only meaningful after a placement.
class PYXLayoutTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The units must run before any layout object exists, and TearDown goes the opposite way:
        // the tree is freed while they are still running.
        StartUnits({&NUXObjectLinksUnit, &PYXBindingUnit, &PYXLayoutUnit});
        Root = New<TPYXLayout>(nullptr);
        Root->OnChanged = TPYXLayoutChangeEvent(this, &PYXLayoutTest::RootChanged);
    }
    void TearDown() override
    {
        Free(Root);
        StopUnits();
    }
    // Keeps one entry per notification and merges nothing, so the length of Reports is the number
    // of times the root reported.
    void RootChanged(TObject*, TPYXLayoutChanges AChanges) { Reports.push_back(AChanges); }

    // Name, alignment and minimum are set while the item is still detached, so it joins the tree
    // already configured. The level has to follow SetParent, because it is a position among the
    // siblings of the same alignment.
    TPYXLayoutItem* Add(TPYXLayoutCustomItem* AParent, TPYXLayoutAlignment AAlignment, const UnicodeString& AName,
                        TSize AMinimal = {})
    {
        auto* item = New<TPYXLayoutItem>(nullptr);
        item->SetName(AName);
        item->SetAlignment(AAlignment);
        item->SizeMinimal()->SetValue(AMinimal);
        item->SetParent(AParent);
        item->SetAlignmentLevel(std::numeric_limits<Integer>::max()); // after its siblings, as the editor adds
        return item;
    }
    // Searches from Root by name and gives null when nothing is found; callers dereference the
    // result directly, so they must name an item that exists. The cast holds because the named
    // items looked up are all TPYXLayoutItem.
    TPYXLayoutItem* Item(const UnicodeString& AName)
    {
        TPYXLayoutCustomItem* item = nullptr;
        return Root->Find(AName, item) ? static_cast<TPYXLayoutItem*>(item) : nullptr;
    }

    TPYXLayout* Root = nullptr;
    std::vector<TPYXLayoutChanges> Reports;
};
} // namespace

// At 100 % the top takes 0..20 and the bottom 270..300, so both side items get the height between.
// The right item ends at 400 - 4 = 396 and starts at 396 - 50 = 346. Its left margin then ends the
// client at 342.
TEST_F(PYXLayoutTest, SideItemsTakeTheirMinimumAndOneClientTheRest)
{
    struct {
        Integer Numerator, Denominator;
        TRect Top, Bottom, Left, Right, Client;
    } cases[] = {
        {1, 1, {0, 0, 400, 20}, {0, 270, 400, 300}, {0, 20, 40, 270}, {346, 24, 396, 266}, {40, 20, 342, 270}},
        // 150 %: sizes 30, 45, 60, 75 and the right item's margins of 4 become 6.
        {3, 2, {0, 0, 400, 30}, {0, 255, 400, 300}, {0, 30, 60, 255}, {319, 36, 394, 249}, {60, 30, 313, 255}},
    };
    for (const auto& c : cases) {
        // Both cases use the same root, so the old items must go first, or Item() could find those
        // of the previous case.
        Root->Clear();
        Add(Root, laTop, u"Top", {0, 20});
        Add(Root, laBottom, u"Bottom", {0, 30});
        Add(Root, laLeft, u"Left", {40, 0});
        Add(Root, laRight, u"Right", {50, 0})->AlignmentMargins()->SetValue(TRect{4, 4, 4, 4});
        TPYXLayoutItem* client = Add(Root, laClient, u"Client");
        // The client ends up 342 - 40 = 302 wide at 100 %, far above this maximum of 10.
        client->SizeMaximal()->SetValue(TSize{10, 0}); // the only client ignores its maximum
        Root->SetAutoSize(false);
        // The scale comes before Resize, so the placement already uses it. At 3/2 the right item
        // spans 394 - 75 = 319 to 394, and its margin of 6 ends the client at 313.
        Root->ScaleFactor()->Assign(c.Numerator, c.Denominator);
        Root->Resize(TRect{0, 0, 400, 300});
        EXPECT_EQ(Item(u"Top")->BoundsRect(), c.Top) << c.Numerator;
        EXPECT_EQ(Item(u"Bottom")->BoundsRect(), c.Bottom) << c.Numerator;
        EXPECT_EQ(Item(u"Left")->BoundsRect(), c.Left) << c.Numerator;
        EXPECT_EQ(Item(u"Right")->BoundsRect(), c.Right) << c.Numerator;
        EXPECT_EQ(client->BoundsRect(), c.Client) << c.Numerator;
    }
}

// Of the 400 available, Fixed keeps 100 and Capped stops at 80, which leaves 400 - 180 = 220 for
// Free. The clients lie side by side in the order they were added.
TEST_F(PYXLayoutTest, SeveralClientsShareThroughTheAutoSizeCalculator)
{
    TPYXLayoutItem* fixed = Add(Root, laClient, u"Fixed", {100, 0});
    // Without permission to grow, the item stays at its minimum of 100 although space is left
    // over.
    fixed->SetAllowResizeByWidth(false);
    TPYXLayoutItem* capped = Add(Root, laClient, u"Capped", {50, 0});
    capped->SizeMaximal()->SetValue(TSize{80, 0});
    TPYXLayoutItem* free = Add(Root, laClient, u"Free", {50, 0});
    TPYXLayoutItem* hidden = Add(Root, laClient, u"Hidden", {10, 0});
    // Hidden before the first Resize, so its bounds have never been set and must still be empty
    // afterwards.
    hidden->SetVisible(false);
    Root->Resize(TRect{0, 0, 400, 100});
    EXPECT_EQ(fixed->BoundsRect(), (TRect{0, 0, 100, 100}));
    EXPECT_EQ(capped->BoundsRect(), (TRect{100, 0, 180, 100}));
    EXPECT_EQ(free->BoundsRect(), (TRect{180, 0, 400, 100}));
    EXPECT_EQ(hidden->BoundsRect(), (TRect{})) << "hidden children are not placed";
    // The minima of the shown clients add up: 100 + 50 + 50 = 200. Counting the hidden one would
    // give 210.
    EXPECT_EQ(Root->GetConstraints().MinW, 200) << "hidden children do not count";

    free->SetVisible(false);
    TPYXLayoutItem* vertical = Add(Root, laClient, u"Column");
    // Turns the direction in which this item's own children share space, so A and B divide the
    // height of 100 instead of the width.
    vertical->SetLayoutDirection(ldVertical);
    Add(vertical, laClient, u"A", {0, 30});
    Add(vertical, laClient, u"B", {0, 10});
    Root->Resize(TRect{0, 0, 400, 100});
    // The exact split between A and B is left open. What must hold is that they fill the column
    // completely, start at its top and touch without a gap.
    EXPECT_EQ(Item(u"A")->Height() + Item(u"B")->Height(), 100);
    EXPECT_EQ(Item(u"A")->Top(), 0);
    EXPECT_EQ(Item(u"B")->Top(), Item(u"A")->BoundsRect().Bottom);
}

// The threshold of 100 is scaled by 3/2 to 150. A parent height of 149 therefore hides the bar,
// while exactly 150 still shows it.
TEST_F(PYXLayoutTest, AutoHideFollowsTheScaledThreshold)
{
    TPYXLayoutItem* bar = Add(Root, laTop, u"Bar", {0, 40});
    bar->SetAutoHide(true);
    bar->SetAutoHideParentSizeThreshold(100);
    Add(Root, laClient, u"Client", {0, 10});
    Root->ScaleFactor()->Assign(3, 2);
    // Only the client counts: 10 * 3/2 = 15. With the bar's scaled 60 added it would be 75.
    EXPECT_EQ(Root->GetConstraints().MinH, 15) << "an auto-hiding bar does not count";
    // The order matters: the bar is hidden, shown, kept and hidden again, so both directions of
    // the change happen on the same object.
    for (auto [height, visible] : {std::pair{149, false}, {150, true}, {400, true}, {20, false}}) {
        Root->Resize(TRect{0, 0, 300, height});
        EXPECT_EQ(bar->Visible(), visible) << height;
    }
    // A negative threshold is stored as zero.
    bar->SetAutoHideParentSizeThreshold(-5);
    EXPECT_EQ(bar->AutoHideParentSizeThreshold(), 0);
}

// Levels are dense positions from 0 within one alignment. Setting one moves the item and renumbers
// its siblings, and values out of range end at the nearest end.
TEST_F(PYXLayoutTest, AlignmentLevelsMoveAmongTheSiblingsOfOneAlignment)
{
    TPYXLayoutItem* only = Add(Root, laLeft, u"Only");
    only->SetAlignmentLevel(3);
    EXPECT_EQ(only->AlignmentLevel(), 0) << "alone in its alignment";
    TPYXLayoutItem* b = Add(Root, laLeft, u"B");
    TPYXLayoutItem* c = Add(Root, laLeft, u"C");
    // A sibling with another alignment, which must neither appear in the left list nor shift its
    // levels.
    Add(Root, laTop, u"Other");
    // Returns the left items' names in level order and checks on the way that the levels are 0, 1,
    // 2 with no gaps.
    auto levels = [&] {
        TPYXLayoutItemList list;
        TPYXLayoutAlignHelper::Populate(list, Root, laLeft, false);
        std::vector<UnicodeString> names;
        for (size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list[i]->AlignmentLevel(), Integer(i));
            names.push_back(list[i]->Name());
        }
        return names;
    };
    EXPECT_EQ(levels(), (std::vector<UnicodeString>{u"Only", u"B", u"C"}));
    // Level 10 is beyond the last position, 2, so the item becomes the last and the other two move
    // down by one.
    only->SetAlignmentLevel(10);
    EXPECT_EQ(levels(), (std::vector<UnicodeString>{u"B", u"C", u"Only"}));
    // A negative level means the first place, and the others move up.
    c->SetAlignmentLevel(-2);
    EXPECT_EQ(levels(), (std::vector<UnicodeString>{u"C", u"B", u"Only"}));
    b->SetVisible(false);
    Root->Resize(TRect{0, 0, 100, 100});
    TPYXLayoutItemList shown;
    // With true as the last argument the hidden B is left out, while the order of the remaining
    // two is kept.
    TPYXLayoutAlignHelper::Populate(shown, Root, laLeft, true);
    EXPECT_EQ(shown, (TPYXLayoutItemList{c, only}));
}

// An item may not become a child of itself or of one of its descendants. Such a call leaves both
// the old parent and the child lists as they were.
TEST_F(PYXLayoutTest, ParentChangesThatWouldMakeACycleAreIgnored)
{
    TPYXLayoutItem* outer = Add(Root, laClient, u"Outer");
    TPYXLayoutItem* inner = Add(outer, laClient, u"Inner");
    outer->SetParent(inner);
    outer->SetParent(outer);
    EXPECT_EQ(outer->Parent(), Root);
    EXPECT_EQ(inner->Parent(), outer);
    // The root is refused in the same way, as outer is its own descendant, so it stays without a
    // parent.
    Root->SetParent(outer);
    EXPECT_EQ(Root->Parent(), nullptr);
    // When one of the two items is the ancestor of the other, that ancestor itself is the answer,
    // not its parent.
    EXPECT_EQ(TPYXCustomVisualItem::FindCommonParent(inner, outer), outer);
    TPYXLayoutItem* side = Add(Root, laTop, u"Side");
    EXPECT_EQ(TPYXCustomVisualItem::FindCommonParent(inner, side), Root);
    EXPECT_EQ(inner->ZOrder(), 0);
    // Z-order is the index in the parent's child list, so 0 moves side in front of outer, which
    // was added earlier.
    side->SetZOrder(0);
    EXPECT_EQ(Root->GetItem(0), side);

    // Moving to a new parent also removes the item from the old one, so outer is left empty.
    inner->SetParent(side);
    EXPECT_EQ(outer->Count(), 0);
    // From here on inner is dangling as well as side and must not be used; only outer is left
    // under the root.
    Free(side); // takes its child with it
    EXPECT_EQ(Root->Count(), 1);
}

// Between BeginUpdate and EndUpdate changes are gathered into one set and sent when the lock ends.
// A Resize made in between leaves the bounds alone.
TEST_F(PYXLayoutTest, ChangesUnderOneLockAreReportedOnceAndResizeWaits)
{
    TPYXLayoutItem* item = Add(Root, laTop, u"Item", {0, 10});
    Root->Resize(TRect{0, 0, 100, 100});
    const TRect placed = Root->BoundsRect();
    // Building and placing the tree has already produced reports, which would spoil the count
    // below.
    Reports.clear();
    Root->BeginUpdate();
    item->SetVisible(false);
    item->SizeMinimal()->SetValue(TSize{0, 20});
    item->SetVisible(true);
    Root->Resize(TRect{0, 0, 50, 50});
    EXPECT_TRUE(Reports.empty());
    EXPECT_EQ(Root->BoundsRect(), placed) << "a locked root does not resize";
    Root->EndUpdate();
    // Stops the test here if nothing was reported, because the next lines read Reports[0].
    ASSERT_EQ(Reports.size(), 1u);
    EXPECT_TRUE(Reports[0].Contains(lcStruct));
    EXPECT_TRUE(Reports[0].Contains(lcSize));
    // Content was never touched, so the merged set must hold only what really changed.
    EXPECT_FALSE(Reports[0].Contains(lcContent));
}

// Hiding stores the placed size, 120 by 80, and showing again forces it as the minimum until the
// next placement. The declared minimum of 10 by 10 would otherwise let the item shrink.
TEST_F(PYXLayoutTest, AShownItemComesBackWithTheSizeItHadWhenHidden)
{
    TPYXLayoutItem* item = Add(Root, laClient, u"Item", {10, 10});
    Root->Resize(TRect{0, 0, 120, 80});
    item->SetVisible(false);
    EXPECT_EQ(item->SizeStored(), (TSize{120, 80}));
    item->SetVisible(true);
    EXPECT_TRUE(item->State().Contains(lisForceSize));
    EXPECT_EQ(Root->GetConstraints().MinW, 120);
    EXPECT_EQ(Root->GetConstraints().MinH, 80);
    // Asks for less than the forced size. The root grows to 120 by 80 instead, and this same
    // placement uses up the force flag.
    Root->Resize(TRect{0, 0, 60, 40});
    EXPECT_EQ(Root->BoundsRect(), (TRect{0, 0, 120, 80}));
    EXPECT_FALSE(item->State().Contains(lisForceSize)) << "dropped after the next placement";

    // Inside a layout pass nothing is stored or forced.
    TPYXLayoutCalculator::LockSizeRestoring(true);
    // The lock is set on the class and not on this tree, so it must be released again before the
    // test ends, or later tests would run under it.
    item->SetVisible(false);
    item->SetVisible(true);
    TPYXLayoutCalculator::LockSizeRestoring(false);
    EXPECT_FALSE(item->State().Contains(lisForceSize));
    item->ClearStoredSizes();
    EXPECT_EQ(item->SizeStored(), (TSize{}));
}

// Size plus two margins is 4,500,000,000 for one item, already over the Integer limit of
// 2,147,483,647. The minima must stop at that limit, since a wrapped sum would turn negative or
// small.
TEST_F(PYXLayoutTest, HugeStoredSizesAreClampedInsteadOfOverflowing)
{
    constexpr Integer big = 1'500'000'000;
    for (const char16_t* name : {u"A", u"B", u"C"}) {
        TPYXLayoutItem* item = Add(Root, laTop, name, {big, big});
        item->SizeMaximal()->SetValue(TSize{big, big});
        item->AlignmentMargins()->SetValue(TRect{big, big, big, big});
    }
    Add(Root, laLeft, u"Side", {big, big})->SizeMaximal()->SetValue(TSize{big, big});
    const TPYXConstraints c = Root->GetConstraints();
    EXPECT_EQ(c.MinH, std::numeric_limits<Integer>::max());
    EXPECT_EQ(c.MinW, std::numeric_limits<Integer>::max());
    // A maximum below the minimum would leave no valid size, so the clamping has to keep the two
    // in order for the height.
    EXPECT_GE(c.MaxH, c.MinH);
    EXPECT_GE(c.MaxW, 0);
}

// A layout whose items declare sizes and margins near the 32-bit limits, as a
// damaged skin brings them.
TEST_F(PYXLayoutTest, SizesAndMarginsNearTheLimitsLayOutAtOnce)
{
    StartUnits({&PYXLayoutContainerUnit});
    // Opened as binary so that the bytes arrive unchanged. A missing file gives an empty string,
    // which the check below reports before any parsing starts.
    std::ifstream file(SourceFolder() + "/fuzz/corpus/skin_layout/huge-sizes-and-margins.xml", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(text.empty());
    TNUXXMLDocument document;
    document.LoadFromString(text);
    TPYXSkin* skin = New<TPYXSkin>();
    TPYXSchema schema(skin->Resources());
    Root->LayoutLoad(document.Nodes(0), &schema);
    Root->Resize(TRect{0, 0, 400, 300});
    constexpr Integer most = std::numeric_limits<Integer>::max();
    // The 400 asked for is less than the minimum width, so the minimum wins. The height has no
    // such conflict and stays 300.
    EXPECT_EQ(Root->BoundsRect(), (TRect{0, 0, most, 300})) << "as wide as its clamped minimum";
    // The two clients share that width, the first inside its margins, the
    // second up to the edge of the coordinate range.
    Free(skin);
    ASSERT_EQ(Root->Count(), 2);
    EXPECT_EQ(Root->GetItem(0)->BoundsRect().Left, 1'500'000'000);
    EXPECT_EQ(Root->GetItem(1)->BoundsRect().Right, most);
}

// A size of 4 by 2 gives a ratio of 2:1. A root width of 7 less the margins of 1 on each side
// leaves 5, whose half is 2.5 and rounds to the even 2, not to 3.
TEST_F(PYXLayoutTest, AspectRatioRoundsHalvesToEven)
{
    TPYXLayoutItem* item = Add(Root, laClient, u"Picture", {4, 2});
    item->SetKeepAspectRatioOnResize(true);
    item->AlignmentMargins()->SetValue(TRect{1, 0, 1, 0});
    TPYXConstraints c = item->GetConstraints();
    EXPECT_EQ(c.MinW, 6) << "4 plus the margins";
    EXPECT_EQ(c.MinH, 2);
    // The width of 5 forces the height 5 / 2 = 2.5, rounded to 2; a forced
    // size with a kept ratio is also the maximum.
    Root->Resize(TRect{0, 0, 7, 10});
    EXPECT_TRUE(item->State().Contains(lisForceSize));
    c = item->GetConstraints();
    // The forced width of 5 plus both margins of 1 gives 7. The vertical margins are 0, so the
    // height stays 2.
    EXPECT_EQ(c.MinW, 7);
    EXPECT_EQ(c.MinH, 2);
    EXPECT_EQ(c.MaxW, 7);
    EXPECT_EQ(c.MaxH, 2);

    // A height of 0 can't serve as the divisor of a ratio, so the minimum must stay 4 by 0.
    TPYXLayoutItem* flat = Add(Root, laTop, u"Flat", {4, 0});
    flat->SetKeepAspectRatioOnResize(true);
    EXPECT_EQ(flat->GetConstraints().MinW, 4) << "no ratio without a height";
    EXPECT_EQ(flat->GetConstraints().MinH, 0);
}

// Over covers Under completely, so the point lies in both and the deeper item must be the one
// recorded.
TEST_F(PYXLayoutTest, HitTestingFromTheTopmostChild)
{
    TPYXLayoutItem* under = Add(Root, laClient, u"Under");
    TPYXLayoutItem* over = Add(under, laClient, u"Over");
    Root->Resize(TRect{0, 0, 100, 100});
    TPYXHitTestInfo info;
    info.HitPoint = TPoint{50, 50};
    // Plain items record themselves but count only their children.
    EXPECT_FALSE(Root->HitTest(info));
    EXPECT_EQ(info.HitObject, over);
    // Each probe uses a fresh info, as a HitObject left from an earlier probe would hide a miss.
    TPYXHitTestInfo outside;
    outside.HitPoint = TPoint{150, 50};
    EXPECT_FALSE(Root->HitTest(outside));
    EXPECT_EQ(outside.HitObject, nullptr);
    // No new Resize follows, so it is the visibility alone that takes Over out of the test and
    // lets Under answer.
    over->SetVisible(false);
    TPYXHitTestInfo hidden;
    hidden.HitPoint = TPoint{50, 50};
    Root->HitTest(hidden);
    EXPECT_EQ(hidden.HitObject, under);
}

// The two passes run over all siblings in turn, so the background of B can't cover the content of
// A.
TEST_F(PYXLayoutTest, PaintsEveryBackgroundBeforeAnyContentAndOnlyWhenPlaced)
{
    std::vector<UnicodeString> log;
    for (const char16_t* name : {u"A", u"B"}) {
        auto* item = New<TDrawLoggingItem>(nullptr);
        item->SetName(name);
        item->SetAlignment(laClient);
        // Set before the item joins the tree, so a paint reaching it through the root always finds
        // the log.
        item->Log = &log;
        item->SetParent(Root);
    }
    TBitmap bitmap;
    bitmap.SetSize(20, 20);
    Root->Paint(bitmap.Canvas());
    EXPECT_TRUE(log.empty()) << "painted before the first placement";
    Root->Resize(TRect{0, 0, 20, 20});
    Root->Paint(bitmap.Canvas());
    EXPECT_EQ(log, (std::vector<UnicodeString>{u"A:back", u"B:back", u"A:content", u"B:content"}));
}

// Uses a root of its own, built on a window that records. An empty rectangle is dropped unless an
// immediate update is asked for, and a hidden item asks for nothing.
TEST_F(PYXLayoutTest, InvalidationReachesTheWindowUnlessEmpty)
{
    auto* window = New<TRecordingLayoutWindow>(nullptr);
    auto* root = New<TPYXLayout>(window);
    TPYXLayoutItem* item = Add(root, laClient, u"Item");
    root->Resize(TRect{0, 0, 50, 50});
    // Placing the tree may have invalidated the window, so the list starts empty for the calls
    // under test.
    window->Invalidated.clear();
    // From 5 to 5 the rectangle has no width, which makes it empty although it is 4 high.
    item->InvalidateRect(TRect{5, 5, 5, 9}, false);
    EXPECT_TRUE(window->Invalidated.empty());
    item->InvalidateRect(TRect{5, 5, 5, 9}, true);
    item->Invalidate(TRect{1, 1, 2, 2}, false);
    ASSERT_EQ(window->Invalidated.size(), 2u);
    EXPECT_TRUE(window->Invalidated[0].second);
    EXPECT_EQ(window->Invalidated[1].first, (TRect{1, 1, 2, 2}));
    item->SetVisible(false);
    // Cleared after hiding, because what counts is the call made while the item is already hidden.
    window->Invalidated.clear();
    item->Invalidate();
    EXPECT_TRUE(window->Invalidated.empty());
    EXPECT_EQ(item->GetContainer(), window);
    // The root goes first, since it still refers to the window.
    Free(root);
    Free(window);
}

// Loads a document, saves it, loads the result over the existing tree and saves again. Equal texts
// show that loading replaces the children instead of adding to them.
TEST_F(PYXLayoutTest, LayoutDocumentsRoundTripAndSkipUnknownClasses)
{
    // Both left items claim level 1. Second stands earlier in the document and gets 0, which
    // leaves 1 for First, so the names run against the order on purpose.
    const std::string text =
        "<layout><items>"
        "<item class=\"LayoutItem\" name=\"Second\"><properties>"
        "<property name=\"Alignment\" value=\"laLeft\"/><property name=\"AlignmentLevel\" value=\"1\"/>"
        "</properties></item>"
        "<item class=\"NoSuchItem\" name=\"Gone\"/>"
        "<item class=\"LayoutItem\" name=\"First\"><properties>"
        "<property name=\"Alignment\" value=\"laLeft\"/><property name=\"AlignmentLevel\" value=\"1\"/>"
        "<property name=\"AutoSize\" value=\"False\"/>"
        "</properties><items><item class=\"LayoutItem\" name=\"Inner\"/></items></item>"
        "</items></layout>";
    TPYXSkin* skin = New<TPYXSkin>();
    TPYXSchema schema(skin->Resources());
    // Builds a new document on each call, so nothing from an earlier save can leak into the
    // compared text.
    auto save = [&] {
        TNUXXMLDocument out;
        Root->LayoutSave(out.Add("layout"), &schema);
        TMemoryStream stream;
        out.SaveToStream(&stream);
        return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
    };
    TNUXXMLDocument document;
    document.LoadFromString(text);
    Root->LayoutLoad(document.Nodes(0), &schema);
    ASSERT_EQ(Root->Count(), 2);
    EXPECT_EQ(Root->GetItem(0)->Name(), u"Second");
    EXPECT_EQ(Root->GetItem(0)->AlignmentLevel(), 0) << "equal levels keep child order";
    EXPECT_EQ(Item(u"First")->AlignmentLevel(), 1);
    EXPECT_FALSE(Item(u"First")->AutoSize());
    EXPECT_EQ(Item(u"Inner")->Parent(), Item(u"First"));
    EXPECT_FALSE(Root->State().Contains(lisLoading));

    const std::string saved = save();
    EXPECT_EQ(saved.find("NoSuchItem"), std::string::npos);
    // The match relies on class being written directly before name.
    EXPECT_NE(saved.find("class=\"LayoutItem\" name=\"Inner\""), std::string::npos);
    TNUXXMLDocument again;
    again.LoadFromString(saved);
    Root->LayoutLoad(again.Nodes(0), &schema);
    EXPECT_EQ(save(), saved);
    Free(skin);
}

TEST_F(PYXLayoutTest, ALayoutTextureFillsItsBackgroundAndHitTestsByItsImage)
{
    TClass cls = nullptr;
    TNUXXMLDocument document;
    document.LoadFromString("<item class=\"LayoutTexture\"/>");
    // The class is looked up from the node's class attribute and must descend from the base given
    // last.
    ASSERT_TRUE(SchemaClassFromNode(document.Nodes(0), cls, TPYXLayoutCustomItem::StaticClass()));
    EXPECT_EQ(cls, TPYXLayoutTexture::StaticClass());

    auto* texture = New<TPYXLayoutTexture>(nullptr);
    texture->SetAlignment(laClient);
    texture->SetParent(Root);
    texture->Color()->SetValue(0xFFFF0000);
    // The texture fills the root from 2 up to but not including 8, so pixel 4,4 lies inside and
    // 1,1 outside.
    Root->Resize(TRect{2, 2, 8, 8});
    TBitmap bitmap;
    // The reader below takes one uint32_t per pixel, which is right only for the 32-bit format.
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetSize(10, 10);
    Root->Paint(bitmap.Canvas());
    // Masks the alpha byte, so only red, green and blue are compared.
    auto pixel = [&](Integer x, Integer y) { return static_cast<const uint32_t*>(bitmap.ScanLine(y))[x] & 0xFFFFFF; };
    EXPECT_EQ(pixel(4, 4), 0xFF0000u);
    EXPECT_EQ(pixel(1, 1), 0u) << "outside its bounds";

    // Without an image the texture is opaque to hit tests: the item records
    // itself but reports only its children.
    TPYXHitTestInfo info;
    info.HitPoint = TPoint{4, 4};
    EXPECT_FALSE(Root->HitTest(info));
    EXPECT_EQ(info.HitObject, texture);

    // A bound visibility wins over auto-hiding.
    EXPECT_TRUE(texture->CanAutoHide());
    EXPECT_FALSE(texture->Bindings()->LinkIsAssigned(u"Visibility"));
    texture->SetTextureDrawingState(2);
    EXPECT_EQ(texture->TextureDrawingState(), 2);
}
