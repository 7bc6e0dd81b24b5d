/*
 * Tests a tree view through headless keys, mouse, wheel, touch and drag input, and through direct
 * calls on its nodes. The fixture makes an empty tree, and Fill gives it a small known shape whose
 * nodes the tests hold by pointer. Screen positions come from the tree's own row rectangles and
 * from a single node view info that is recalculated for whichever node is asked about. The search,
 * double-click and hover-expand tests depend on elapsed time, which they move on themselves.
 */
#include "version3/Controls/NUX.TreeView.h"

#include <gtest/gtest.h>

#include "platform/ole/Clipboard.h"
#include "platform/ole/DataObject.h"
#include "platform/ole/GlobalMemory.h"
#include "platform/win/ClipboardFormats.h"
#include "platform/win/Timers.h"
#include "tests/support/TestEvents.h"
#include "tests/version3/Controls/ControlsTestSupport.h"
#include "version3/Controls/NUX.ScrollBar.h"

namespace v3 {
namespace {

class V3TreeViewTest : public TV3ControlsTest {
protected:
    void SetUp() override
    {
        TV3ControlsTest::SetUp();
        MakeHost(400, 400);
        Tree = New<TNUXTreeView>(Host);
        Tree->SetParent(Host);
        Tree->SetBounds(10, 10, 200, 300);
        // Connected before any node exists, so each check event a test causes is recorded.
        Tree->OnChecked = OnChecked.Event();
        Pump();
    }
    // Alpha (Apple, Banana (Berry), Blue), Bravo, Charlie
    void Fill()
    {
        // Only Alpha is expanded. Banana stays closed, so Berry exists but has no row, and six of
        // the seven nodes are visible.
        Tree->BeginUpdate();
        Alpha = Tree->AddNode(u"Alpha");
        Apple = Tree->AddNode(u"Apple", Alpha);
        Banana = Tree->AddNode(u"Banana", Alpha);
        Berry = Tree->AddNode(u"Berry", Banana);
        Blue = Tree->AddNode(u"Blue", Alpha);
        Bravo = Tree->AddNode(u"Bravo");
        Charlie = Tree->AddNode(u"Charlie");
        Alpha->SetExpanded(true);
        Tree->EndUpdate();
        Pump();
    }
    // Captions of the rows in display order; children of a closed node are missing from it.
    std::vector<UnicodeString> Visible() const
    {
        std::vector<UnicodeString> captions;
        for (TNUXTreeViewNode* node : Tree->VisibleNodes())
            captions.push_back(node->Caption());
        return captions;
    }
    // AText is the character the key produces and is what the caption search works on. Navigation
    // keys leave it empty.
    void Key(UINT AKey, const UnicodeString& AText = {})
    {
        Headless().TypeKey(AKey, AText);
        Application->ProcessMessages();
    }
    // AX is a client coordinate, while y is the middle of the node's row, so the node needs a row
    // on screen. With ADouble the second click follows without a pump or any advance of time in
    // between.
    void ClickAt(TNUXTreeViewNode* ANode, Integer AX, bool ADouble = false,
                 TPointerButton AButton = TPointerButton::Left)
    {
        const TRect r = Tree->NodeClientRect(ANode);
        const POINT p = ToPOINT(Tree->ClientToScreen(TPoint{AX, (r.Top + r.Bottom) / 2}));
        Headless().Click(p, AButton);
        if (ADouble)
            Headless().Click(p, AButton);
        Pump();
    }
    TRect PartOf(TNUXTreeViewNode* ANode, const TRect& (TNUXTreeViewNodeViewInfo::*APart)() const)
    {
        // One view info serves all nodes and holds the figures of the node calculated last. The
        // rectangle is therefore returned as a copy, which a later Calculate for another node
        // cannot change.
        Tree->ViewInfo()->NodeViewInfo()->Calculate(ANode);
        return (Tree->ViewInfo()->NodeViewInfo()->*APart)();
    }

    TNUXTreeView* Tree = nullptr;
    // Null until Fill runs. They are not cleared when a node is freed, so a test must not use one
    // after its node or an ancestor is gone.
    TNUXTreeViewNode *Alpha = nullptr, *Apple = nullptr, *Banana = nullptr, *Berry = nullptr, *Blue = nullptr,
                     *Bravo = nullptr, *Charlie = nullptr;
    // Captions in the order the check events fire, which is how the tests see the order of
    // propagation.
    std::vector<UnicodeString> Checked;
    TEventFunction<TNUXTreeViewItemState> OnChecked{
        [this](TObject*, TNUXTreeViewNode* AItem) { Checked.push_back(AItem->Caption()); }};
};

TEST_F(V3TreeViewTest, ARootAloneShowsNothingAndIgnoresKeys)
{
    Tree->SetFocus();
    Key(VK_DOWN);
    Key(VK_UP);
    EXPECT_TRUE(Tree->VisibleNodes().empty());
    EXPECT_EQ(Tree->Selected(), nullptr);
    EXPECT_EQ(Tree->ScrollBar(), nullptr);
    // The root object exists even in an empty tree, but it has no row and cannot be selected.
    Tree->SetSelected(Tree->Root());
    EXPECT_EQ(Tree->Selected(), nullptr) << "the root counts as no selection";
}

TEST_F(V3TreeViewTest, KeysWalkTheVisibleNodesAndWrap)
{
    Fill();
    EXPECT_EQ(Visible(), (std::vector<UnicodeString>{u"Alpha", u"Apple", u"Banana", u"Blue", u"Bravo", u"Charlie"}));
    Tree->SetFocus();
    Key(VK_DOWN);
    EXPECT_EQ(Tree->Selected(), Alpha) << "from no selection to the first";
    Key(VK_UP);
    EXPECT_EQ(Tree->Selected(), Charlie) << "up from the first wraps to the last";
    Key(VK_DOWN);
    EXPECT_EQ(Tree->Selected(), Alpha) << "down from the last wraps to the first";
    Key(VK_RIGHT);
    EXPECT_EQ(Tree->Selected(), Apple) << "an expanded node moves to its first child";
    Key(VK_LEFT);
    EXPECT_EQ(Tree->Selected(), Alpha) << "a leaf moves to its parent";
    Key(VK_LEFT);
    EXPECT_FALSE(Alpha->Expanded());
    EXPECT_EQ(Visible().size(), 3u);
    Key(VK_ADD);
    EXPECT_TRUE(Alpha->Expanded());
    Key(VK_END);
    EXPECT_EQ(Tree->Selected(), Charlie);
    Key(VK_HOME);
    EXPECT_EQ(Tree->Selected(), Alpha);
    // The six rows take up less than a page, so a page down from Alpha would pass the end and
    // stops at Charlie, without the wrap that the arrow keys make.
    Key(VK_NEXT);
    EXPECT_EQ(Tree->Selected(), Charlie) << "a page further, clamped to the last";
    Tree->SetSelected(Banana);
    Key(VK_SPACE);
    EXPECT_TRUE(Banana->Expanded()) << "without check boxes Space expands";
}

TEST_F(V3TreeViewTest, TypedLettersSearchCaptionsAndANoMatchEnds)
{
    Fill();
    Tree->SetFocus();
    // The search passes Alpha and Apple and stops at the first visible caption with that letter.
    Key('B', u"b");
    EXPECT_EQ(Tree->Selected(), Banana);
    Key('B', u"b");
    EXPECT_EQ(Tree->SearchText(), u"bb") << "within a second the text grows";
    EXPECT_EQ(Tree->Selected(), Banana) << "no caption starts with bb";
    // More than a second goes by, so the next letter starts a new search text instead of making it
    // longer.
    Advance(1100);
    // The search goes on from Banana. Berry comes next in the tree but has no row while Banana is
    // closed, so Blue is found.
    Key('B', u"b");
    EXPECT_EQ(Tree->Selected(), Blue) << "after a pause one letter moves on";
    // Typed without a pause, so the text becomes br. The selected Blue does not match it, and the
    // search goes on to Bravo.
    Key('R', u"r");
    EXPECT_EQ(Tree->SearchText(), u"br");
    EXPECT_EQ(Tree->Selected(), Bravo);
    Key(VK_BACK);
    EXPECT_EQ(Tree->SearchText(), u"b");

    // The selection is cleared and the old text left to expire, so the search starts fresh with z
    // and must stop after visiting each node without a match.
    Tree->SetSelected(nullptr);
    Advance(1100);
    Key('Z', u"z");
    EXPECT_EQ(Tree->Selected(), nullptr) << "one round of the nodes, then the search gives up";
}

TEST_F(V3TreeViewTest, CheckingRunsDownToTheChildrenAndUpToTheParents)
{
    Fill();
    Tree->OptionsBehavior()->SetShowCheckBoxes(true);
    Tree->OptionsBehavior()->SetAutoCheckChildItems(true);
    Alpha->SetExpanded(true);
    Banana->SetExpanded(true);
    Pump();
    // Two pixels inside the left edge of the box, so that the click hits the box and not the
    // caption.
    ClickAt(Alpha, PartOf(Alpha, &TNUXTreeViewNodeViewInfo::CheckBoxRect).Left + 2);
    EXPECT_TRUE(Alpha->Checked());
    EXPECT_TRUE(Berry->Checked());
    // Children come before their parent at each level: Berry fires before Banana, and Alpha, where
    // the click was, comes last.
    EXPECT_EQ(Checked, (std::vector<UnicodeString>{u"Apple", u"Berry", u"Banana", u"Blue", u"Alpha"}))
        << "each descendant fires, then the clicked node";
    TNUXTreeViewNodeViewInfo* info = Tree->ViewInfo()->NodeViewInfo();
    // The shared view info may hold another node by now, so it is calculated for Alpha before its
    // state is read. State 1 means the node and its children are all checked.
    info->Calculate(Alpha);
    EXPECT_EQ(info->GetCheckState(), 1);

    Tree->SetSelected(Apple);
    Checked.clear();
    Tree->SetFocus();
    // With check boxes on, Space toggles the box, where otherwise it would expand the node.
    Key(VK_SPACE);
    EXPECT_FALSE(Apple->Checked());
    EXPECT_EQ(Checked, (std::vector<UnicodeString>{u"Apple"}));
    info->Calculate(Alpha);
    EXPECT_EQ(info->GetCheckState(), 2) << "partly checked";
    // Banana and Blue are still checked, so Alpha keeps its own check and just shows the partial
    // state.
    EXPECT_TRUE(Alpha->Checked());
}

TEST_F(V3TreeViewTest, AGroupNodeFollowsItsChildren)
{
    TNUXTreeViewNode* group = Tree->AddNode(u"Group");
    TNUXTreeViewNode* one = Tree->AddNode(u"One", group);
    TNUXTreeViewNode* two = Tree->AddNode(u"Two", group);
    // The test does not turn on AutoCheckChildItems; being a group is what ties this node to its
    // children in both directions.
    group->SetGroup(true);
    one->SetChecked(true);
    EXPECT_TRUE(group->Checked()) << "one checked child is enough";
    EXPECT_FALSE(two->Checked());
    TNUXTreeViewNodeViewInfo* info = Tree->ViewInfo()->NodeViewInfo();
    info->Calculate(group);
    // One of two children is checked, which gives the partial state 2 although the group itself
    // counts as checked.
    EXPECT_EQ(info->GetCheckState(), 2);
    one->SetChecked(false);
    EXPECT_FALSE(group->Checked());
    group->SetChecked(true);
    EXPECT_TRUE(one->Checked() && two->Checked()) << "and drives them";
}

TEST_F(V3TreeViewTest, TheMouseSelectsTogglesAndDoubleClicksExpand)
{
    Fill();
    ClickAt(Bravo, 60);
    EXPECT_EQ(Tree->Selected(), Bravo);
    EXPECT_TRUE(Tree->Focused());
    // The click lands on the expand button, which closes Alpha but leaves the selection on Bravo.
    ClickAt(Alpha, PartOf(Alpha, &TNUXTreeViewNodeViewInfo::ExpandButtonRect).Left + 2);
    EXPECT_FALSE(Alpha->Expanded()) << "the expand button";
    EXPECT_EQ(Tree->Selected(), Bravo);
    // Lets the double-click time pass, so the next click is not paired with the one before it.
    Advance(1000);
    ClickAt(Alpha, 60, true);
    EXPECT_EQ(Tree->Selected(), Alpha);
    EXPECT_TRUE(Alpha->Expanded()) << "a double click on the selected node";

    // Setting AHandled tells the tree to leave the node alone. Alpha is expanded by now, so the
    // default action would close it.
    TEventFunction<TNUXTreeViewNodeDblClick> handled(
        [](TObject*, TNUXTreeViewNode*, bool& AHandled) { AHandled = true; });
    Tree->OnNodeDblClick = handled.Event();
    Advance(1000);
    ClickAt(Alpha, 60, true);
    EXPECT_TRUE(Alpha->Expanded()) << "a handler that took it";

    // Two quick right clicks select, and are no double click.
    Integer doubleClicks = 0;
    // Counts the call and also marks it handled, since the count is at least 1 after the
    // increment. A right double click wrongly reported would show up in the count.
    TEventFunction<TNUXTreeViewNodeDblClick> counted(
        [&](TObject*, TNUXTreeViewNode*, bool& AHandled) { AHandled = ++doubleClicks > 0; });
    Tree->OnNodeDblClick = counted.Event();
    Advance(1000);
    ClickAt(Bravo, 60, true, TPointerButton::Right);
    EXPECT_EQ(Tree->Selected(), Bravo);
    EXPECT_EQ(doubleClicks, 0);
    EXPECT_TRUE(Alpha->Expanded());
}

TEST_F(V3TreeViewTest, ACutCaptionShowsWholeInAHintWhileThePointerIsOnIt)
{
    Tree->SetShowHint(true);
    TNUXTreeViewNode* shortOne = Tree->AddNode(u"Short");
    TNUXTreeViewNode* longOne = Tree->AddNode(u"A caption far too long for a tree of this width");
    Pump();
    // Looks for the hint by its window class. A hint window that exists but is hidden counts as no
    // hint.
    auto hint = [] {
        const HWND wnd = FindWindow(u"TNUXHintWindow", nullptr);
        return wnd && IsWindowVisible(wnd);
    };
    // Points at x = 80 in the middle of the node's row, which lies on the caption.
    auto hover = [&](TNUXTreeViewNode* ANode) {
        const TRect r = Tree->NodeClientRect(ANode);
        Headless().MoveMouse(ToPOINT(Tree->ClientToScreen(TPoint{80, (r.Top + r.Bottom) / 2})));
        Pump();
    };
    hover(shortOne);
    EXPECT_FALSE(hint());
    hover(longOne);
    EXPECT_TRUE(hint());
    // Moving to a row whose caption fits must take the hint down, and not just leave the old one
    // standing.
    hover(shortOne);
    EXPECT_FALSE(hint()) << "elsewhere it goes";
    Tree->SetShowHint(false);
    hover(longOne);
    EXPECT_FALSE(hint()) << "only with ShowHint";
}

TEST_F(V3TreeViewTest, RemovingNodesForgetsThemAndMovingIntoTheOwnSubtreeIsRefused)
{
    Fill();
    Tree->SetSelected(Berry);
    EXPECT_TRUE(Banana->Expanded()) << "selecting expands the ancestors";
    // Berry goes with its parent, and it was the selected node, so the selection has to be
    // cleared. The fixture's Banana and Berry pointers are dead from here on.
    Free(Banana);
    EXPECT_EQ(Tree->Selected(), nullptr) << "a removed subtree takes the selection";
    EXPECT_EQ(Alpha->ChildCount(), 2);
    // An index past the last child gives null instead of an error.
    EXPECT_EQ(Alpha->Children(5), nullptr);

    // Apple is a child of Alpha, so this move would close a loop in the tree. The call leaves
    // Alpha where it was.
    Alpha->SetParent(Apple);
    EXPECT_EQ(Alpha->Parent(), Tree->Root()) << "its own descendant";
    Bravo->SetParent(Alpha);
    // After Banana went, Apple and Blue hold 0 and 1, so the moved node is appended at 2.
    EXPECT_EQ(Alpha->Children(2), Bravo);
    // No node has data yet, so null matches the root, where the search begins.
    EXPECT_EQ(Tree->FindNodeByData(nullptr), Tree->Root());
    Charlie->SetData(Tree);
    EXPECT_EQ(Tree->FindNodeByData(Tree), Charlie);
    // Bravo now lies under Alpha, so the search from the root has to go below the direct children.
    // The lower-case text shows that case is ignored.
    EXPECT_EQ(Tree->Root()->FindChild(u"bravo", true), Bravo);
}

TEST_F(V3TreeViewTest, ATallTreeScrollsWithItsBarTheWheelAndTheSelection)
{
    Tree->BeginUpdate();
    for (Integer i = 0; i < 40; ++i)
        Tree->AddNode(u"Node " + IntToStr(i));
    Tree->EndUpdate();
    Pump();
    ASSERT_NE(Tree->ScrollBar(), nullptr);
    EXPECT_EQ(Tree->ScrollBar()->Parent(), Tree);
    // The content stops 2 pixels short of the bar, so the rows do not run under it.
    EXPECT_EQ(Tree->ViewInfo()->ContentRect().Right, Tree->ScrollBar()->Left() - 2);

    Headless().MoveMouse(ToPOINT(Tree->ClientToScreen(TPoint{50, 50})));
    // A negative delta turns the wheel towards the user and scrolls down.
    Headless().TurnWheel(-WHEEL_DELTA);
    Pump();
    EXPECT_EQ(Tree->TopIndex(), 3) << "three lines a notch";
    Tree->SetSelected(Tree->Root()->Children(39));
    const TRect row = Tree->NodeClientRect(Tree->Selected());
    // The selected last row ends exactly at the lower edge, so the tree scrolled no further than
    // it had to.
    EXPECT_EQ(row.Bottom, Tree->ViewInfo()->ContentRect().Bottom) << "scrolled just into view";
    // There are 40 rows, so 1000 is far out of range; the offset is held at the content height
    // less the visible height, which leaves no empty space below the last row.
    Tree->SetTopIndex(1000);
    EXPECT_EQ(Tree->ViewInfo()->ScrollOffset().Y,
              Tree->ViewInfo()->ContentHeight() - Tree->ViewInfo()->ContentRect().Height());

    // A finger moved up by four rows scrolls the content with it.
    Tree->SetTopIndex(0);
    // The finger goes from y = 200 to 128 in two moves of 36. With rows of 18 pixels, the 72
    // pixels are four rows, and the offset follows the finger one to one.
    const TPoint origin = Tree->ClientToScreen(TPoint{50, 200});
    Headless().TouchDown(1, ToPOINT(origin));
    Headless().TouchMove(1, POINT{origin.X, origin.Y - 36});
    Headless().TouchMove(1, POINT{origin.X, origin.Y - 72});
    Headless().TouchUp(1, POINT{origin.X, origin.Y - 72});
    PumpPending();
    EXPECT_EQ(Tree->ViewInfo()->ScrollOffset().Y, 72);

    Tree->Clear();
    Pump();
    EXPECT_EQ(Tree->ScrollBar(), nullptr) << "only while the content is taller";

    // Its form frees the bar with the other child controls, once.
    for (Integer i = 0; i < 40; ++i)
        Tree->AddNode(u"Node " + IntToStr(i));
    Pump();
    ASSERT_NE(Tree->ScrollBar(), nullptr);
    // Done while the bar exists, because the tree and its form both have a hand in the bar and it
    // must be destroyed a single time. Host is null afterwards and Tree must not be used.
    FreeAndNil(Host);
}

TEST_F(V3TreeViewTest, ADragOfFilesExpandsAHoveredNodeAndDropsOnIt)
{
    Fill();
    // Closed first, so that hovering over it during the drag has something to expand.
    Alpha->SetExpanded(false);
    Tree->OptionsDragDrop()->SetDropTarget(true);
    Tree->OptionsDragDrop()->SetDropTargetCanDropToNewSubNode(true);
    std::vector<std::pair<UnicodeString, bool>> drops;
    // Stores the target with the first file name, and whether a new sub node was asked for.
    TEventFunction<TNUXTreeViewDropEvent> onDrop([&](TObject*, TNUXTreeViewNode* ANode, bool ANew, TNUXStringList* AFiles) {
        drops.push_back({ANode->Caption() + u":" + AFiles->GetString(0), ANew});
    });
    Tree->OnDrop = onDrop.Event();
    Pump();

    TComPtr<IDataObject> data(New<TDataObject>());
    FORMATETC format;
    format.cfFormat = CF_HDROP;
    STGMEDIUM medium;
    medium.tymed = TYMED_HGLOBAL;
    const TBytes files = MakeDropFiles({u"/tmp/skin.png"});
    medium.hGlobal = GlobalAllocCopy(files.data(), files.size());
    // Passing true hands the memory over to the data object, which releases it; the test must not
    // free it after this call.
    ASSERT_EQ(data->SetData(&format, &medium, true), S_OK);
    TNUXDropTargetHook* hook = TNUXDropTargetHookManager::Find(Tree);
    ASSERT_NE(hook, nullptr);
    // Drop targets are given screen coordinates, so the row's client position is converted.
    auto at = [&](TNUXTreeViewNode* ANode, Integer AX) {
        const TRect r = Tree->NodeClientRect(ANode);
        const TPoint p = Tree->ClientToScreen(TPoint{AX, (r.Top + r.Bottom) / 2});
        return POINTL{p.X, p.Y};
    };
    DWORD effect = DROPEFFECT_COPY;
    hook->DragEnter(data.Get(), MK_LBUTTON, at(Alpha, 60), &effect);
    hook->DragOver(MK_LBUTTON, at(Alpha, 60), &effect);
    EXPECT_EQ(Tree->DragDropController()->DropNode(), Alpha);
    EXPECT_NE(effect, DWORD(DROPEFFECT_NONE));
    // 900 ms is still short of the delay. The next 200 bring the total to 1100 and pass it without
    // the drag moving.
    Advance(900);
    EXPECT_FALSE(Alpha->Expanded());
    Advance(200);
    EXPECT_TRUE(Alpha->Expanded()) << "after 1000 ms over it";

    const TRect button = PartOf(Alpha, &TNUXTreeViewNodeViewInfo::AddSubNodeButtonRect);
    ASSERT_FALSE(IsEmptyRect(button)) << "the drop handler allowed a new sub node";
    // The effect goes in as what the source allows and comes back as what the target chose, so it
    // is set again before the next call.
    effect = DROPEFFECT_COPY;
    // Still the same row, but now over the add button, which turns the drop from one on the node
    // into one for a new child.
    hook->DragOver(MK_LBUTTON, at(Alpha, (button.Left + button.Right) / 2), &effect);
    EXPECT_TRUE(Tree->DragDropController()->DropToNewSubNode());
    hook->Drop(data.Get(), MK_LBUTTON, at(Alpha, (button.Left + button.Right) / 2), &effect);
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0], (std::pair<UnicodeString, bool>{u"Alpha:/tmp/skin.png", true}));
    // The drop ends the drag, so no target may stay marked.
    EXPECT_EQ(Tree->DragDropController()->DropNode(), nullptr);
}

TEST_F(V3TreeViewTest, ANodeDraggedInsideTheTreeDropsWithoutFiles)
{
    Fill();
    Tree->OptionsDragDrop()->SetDragStyle(tvdsVCL);
    // A drag inside the tree needs an accepting OnDragOver; this one accepts everywhere.
    TEventFunction<TDragOverEvent> accept(
        [](TObject*, TObject*, Integer, Integer, TDragState, bool& AAccept) { AAccept = true; });
    Tree->SetOnDragOver(accept.Event());
    std::vector<UnicodeString> drops;
    TEventFunction<TNUXTreeViewDropEvent> onDrop([&](TObject*, TNUXTreeViewNode* ANode, bool, TNUXStringList* AFiles) {
        // No file list comes with a dragged node, so AFiles has to be tested before use.
        drops.push_back(ANode->Caption() + (AFiles ? u" with files" : u""));
    });
    Tree->OnDrop = onDrop.Event();
    auto at = [&](TNUXTreeViewNode* ANode) {
        const TRect r = Tree->NodeClientRect(ANode);
        return ToPOINT(Tree->ClientToScreen(TPoint{60, (r.Top + r.Bottom) / 2}));
    };
    Headless().MoveMouse(at(Apple));
    Headless().PressButton();
    Pump();
    // One row down from Apple is still too short a move to begin a drag, so a slightly unsteady
    // click does not become one.
    Headless().MoveMouse(at(Banana));
    Pump();
    EXPECT_FALSE(Tree->DragDropController()->Dragging()) << "not past one row yet";
    // Bravo is three rows below Apple, with Banana and Blue between, which is far enough to start.
    Headless().MoveMouse(at(Bravo));
    Pump();
    EXPECT_TRUE(Tree->DragDropController()->Dragging());
    Headless().MoveMouse(at(Charlie));
    Pump();
    EXPECT_EQ(Tree->DragDropController()->DropNode(), Charlie);
    Headless().ReleaseButton();
    Pump();
    // A single drop, on the node last pointed at and not on the one where the drag began to count.
    EXPECT_EQ(drops, (std::vector<UnicodeString>{u"Charlie"}));
    EXPECT_EQ(Tree->DragDropController()->DropNode(), nullptr);
    EXPECT_FALSE(Tree->DragDropController()->Dragging());
}

} // namespace
} // namespace v3
