/*
 * Runs a real tree list control on a headless platform, through its own methods and through
 * simulated keys, clicks and wheel turns. The fixture shows the control in a host form with two
 * columns and 330 nodes; a test changes options or sends input, calls Pump where queued work has
 * to finish, and then reads focus, selection, rows or values. Event handlers are made by Handle,
 * which stores them in the fixture so that they outlive the test body and can be disarmed before
 * the form is freed. The second column counts down while the first counts up, so a sort on it
 * visibly reverses the order.
 */
#include "NUX/Controls/NUX.UI.TreeList.h"

#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "NUX/Controls/NUX.UI.Editors.Text.h"
#include "NUX/Controls/NUX.UI.Editors.h"
#include "NUX/Base/NUX.FileFormats.INI.h"
#include "NUX/Controls/NUX.UI.TreeList.SubClass.Sorter.h"
#include "NUX/Controls/NUX.UI.TreeList.SubClass.ViewInfo.h"
#include "tests/NUX/UI/UITestSupport.h"
#include "tests/support/TestErrors.h"

namespace {

// Events bound to lambdas that capture the test body's locals. The fixture
// disarms them when the body has returned: freeing the form afterwards still
// raises events (every node reports its deletion), and a lambda run then would
// write into a stack frame that is gone.
struct THandlerBase {
    // Handlers deletes the objects through this base, which needs a virtual destructor for that.
    virtual ~THandlerBase() = default;
    virtual void Disarm() = 0;
};
// Left undefined so that only function types, which the specialization below takes apart, can be
// used.
template <class Signature>
struct THandler;
template <class R, class... A>
struct THandler<R(A...)> : THandlerBase {
    std::function<R(A...)> F;
    // Once disarmed, a late event gets a default-constructed result and runs no user code. R() is
    // also valid when R is void.
    R Invoke(A... a) { return F ? F(std::forward<A>(a)...) : R(); }
    void Disarm() override { F = nullptr; }
};
// Finds the signature behind an event type, so Handle needs only the event's name:
// TEvent<void(TObject*)> gives void(TObject*).
template <class E>
struct TEventSignature;
template <class S>
struct TEventSignature<TEvent<S>> {
    using Type = S;
};

// A shown tree list with two columns and 30 top-level nodes "Item 00".."Item
// 29", each with ten children "Child NN.M" (330 nodes).
class TNUXTreeListTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        MakeHost(400, 300);
        Tree = New<TNUXTreeList>(Host);
        Tree->SetParent(Host);
        Tree->SetBounds(0, 0, 300, 250);
        Tree->Columns()->Add(u"Name");
        Tree->Columns()->Add(u"Value");
        // The lock holds back the updates for 330 insertions until EndUpdate.
        Tree->BeginUpdate();
        for (Integer i = 0; i < 30; ++i) {
            // The value is 29 minus the index: "Item 00" carries "29" and "Item 29" carries "00".
            TNUXTreeListNode* node = Tree->RootNode()->AddChild({Name(u"Item ", i), Name(u"", 29 - i)});
            // The inner Name pads the parent's index and the outer one the child's, so i = 3 and j
            // = 4 give "Child 03.04".
            for (Integer j = 0; j < 10; ++j)
                node->AddChild({Name(u"Child " + Name(u"", i) + u".", j), Name(u"", j)});
        }
        Tree->EndUpdate();
        Pump();
    }
    void TearDown() override
    {
        // Has to come before the base TearDown, which frees the form and with it the nodes that
        // raise deletion events.
        for (auto& handler : Handlers)
            handler->Disarm();
        TNUXUITest::TearDown();
    }

    static UnicodeString Name(const UnicodeString& APrefix, Integer AIndex)
    {
        // Two digits make text order equal numeric order for the indexes used here: 7 becomes "07"
        // and 29 stays "29".
        return APrefix + (AIndex < 10 ? u"0" : u"") + Utf8ToString(std::to_string(AIndex));
    }
    TNUXTreeListNode* Top(Integer AIndex) { return Tree->RootNode()->Children(AIndex); }
    TNUXTreeListSubClass* Engine() { return Tree->SubClass(); }
    TNUXTreeListSubClassNavigationController* Navigation() { return Engine()->NavigationController(); }
    // Counts the rows that expanding has opened, whether or not they are scrolled into view.
    Integer RowCount() { return Tree->AbsoluteVisibleNodes()->Count(); }
    // The screen point in the middle of the node's row, at X pixels into it.
    TPoint RowPoint(TObject* AObject, Integer X = 60)
    {
        TNUXTreeListSubClassBaseContentCell* cell = Engine()->ContentViewInfo()->FindCell(AObject);
        // An ASSERT cannot be used in a function that returns a value, so a missing cell is
        // reported here and the empty rectangle below keeps the test from dereferencing null.
        EXPECT_NE(cell, nullptr);
        const TRect r = cell ? cell->Bounds() : TRect{};
        return Tree->ClientToScreen(TPoint{r.Left + X, (r.Top + r.Bottom) / 2});
    }
    TPoint HeaderPoint(Integer AColumn)
    {
        TNUXTreeListSubClassColumnViewInfo* header = nullptr;
        // The header comes back through the second argument, which stays null if the column has
        // none.
        Engine()->ContentViewInfo()->ColumnBarViewInfo()->GetColumnViewInfo(Tree->Columns()->Items(AColumn), header);
        EXPECT_NE(header, nullptr);
        const TRect r = header ? header->Bounds() : TRect{};
        return Tree->ClientToScreen(TPoint{r.Left + 20, (r.Top + r.Bottom) / 2});
    }
    void Key(UINT AKey, const UnicodeString& AText = {})
    {
        // AKey is the virtual key and AText the characters it produces; searching needs both,
        // plain navigation only the key.
        Headless().TypeKey(AKey, AText);
        Pump();
    }
    void WithKey(UINT AModifier, UINT AKey)
    {
        // The modifier is held around the key press alone and is already up when the queue is
        // pumped.
        Headless().PressKey(AModifier);
        Headless().TypeKey(AKey);
        Headless().ReleaseKey(AModifier);
        Pump();
    }
    void Focus()
    {
        Tree->SetFocus();
        Pump();
    }

    template <class E, class F>
    E Handle(F AFunc)
    {
        // The handler lives on the heap because the event keeps its address, which must not change
        // when the vector grows.
        auto handler = std::make_unique<THandler<typename TEventSignature<E>::Type>>();
        handler->F = std::move(AFunc);
        // The event must be built before the handler is moved into the vector, since handler is
        // empty after the move.
        E result(handler.get(), &THandler<typename TEventSignature<E>::Type>::Invoke);
        Handlers.push_back(std::move(handler));
        return result;
    }

    TNUXTreeList* Tree = nullptr;
    std::vector<std::unique_ptr<THandlerBase>> Handlers;
};

TEST_F(TNUXTreeListTest, IsATabStopThatTakesTheFocusAndAsksForArrowsAndCharacters)
{
    EXPECT_TRUE(Tree->TabStop());
    EXPECT_TRUE(Tree->FocusOnClick());
    // The answer is DLGC_WANTARROWS (0x01) combined with DLGC_WANTCHARS (0x80).
    EXPECT_EQ(Tree->Perform(WM_GETDLGCODE), 0x81);
    ClickAt(RowPoint(Top(2)));
    Pump();
    EXPECT_TRUE(Tree->Focused());
    EXPECT_EQ(Tree->FocusedNode(), Top(2));
}

TEST_F(TNUXTreeListTest, ExpandingAndCollapsingFollowsTheVisibleRows)
{
    EXPECT_EQ(RowCount(), 30);
    Top(1)->SetExpanded(true);
    EXPECT_EQ(RowCount(), 40);
    // Rows 0 and 1 are the first two items, so the children of Top(1) take rows 2 to 11.
    EXPECT_EQ(Tree->AbsoluteVisibleNodes()->Items(2), Top(1)->Children(0));
    EXPECT_EQ(Top(1)->Children(9)->AbsoluteVisibleIndex(), 11);
    Top(1)->SetExpanded(false);
    EXPECT_EQ(RowCount(), 30);
}

TEST_F(TNUXTreeListTest, LazyTopLevelLoadsForMakeFirstVisibleFocused)
{
    Integer loads = 0;
    Tree->SetOnGetNodeChildren(Handle<TNUXTreeListNodeEvent>([&](TObject* Sender, TNUXTreeListNode* ANode) {
        // The sender is the engine object inside the control, not the control itself.
        EXPECT_EQ(Sender, Engine());
        ++loads;
        ANode->AddChild({u"Lazy"});
    }));
    Tree->Clear();
    // The root is empty but flagged, so focusing the first visible node has to load the top level
    // first, and do so once.
    Tree->RootNode()->SetHasChildren(true);
    Tree->MakeFirstVisibleFocused();
    EXPECT_EQ(loads, 1);
    ASSERT_NE(Tree->FocusedNode(), nullptr);
    EXPECT_EQ(Tree->FocusedNode()->Caption(), u"Lazy");
}

TEST_F(TNUXTreeListTest, PathsFindTheDeepestExistingNode)
{
    TNUXTreeListNode* child = Top(3)->Children(4);
    // A path closes with a separator, and the root has an empty one.
    EXPECT_EQ(Tree->GetPath(child), u"Item 03\\Child 03.04\\");
    EXPECT_EQ(Tree->GetPath(Tree->RootNode()), u"");
    // Either slash works, the closing one may be missing, and case is ignored when the flag is
    // true. A missing last part falls back to the deepest node that matched, but an unknown first
    // part gives null.
    struct {
        const char16_t* Path;
        TNUXTreeListNode* Expected;
    } cases[] = {
        {u"Item 03\\Child 03.04\\", child},
        {u"Item 03/Child 03.04", child},
        {u"item 03\\CHILD 03.04", child},
        {u"Item 03\\Missing\\", Top(3)},
        {u"", nullptr},
        {u"Nothing", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Engine()->FindByPath(c.Path, true), c.Expected) << StringToUtf8(c.Path);
    // With the flag false the lower-case "i" no longer matches "Item 03".
    EXPECT_EQ(Engine()->FindByPath(u"item 03", false), nullptr);
    // Setting a path focuses the node and expands the parent that hid it.
    Tree->SetPath(u"Item 03\\Child 03.04\\");
    EXPECT_EQ(Tree->FocusedNode(), child);
    EXPECT_TRUE(Top(3)->Expanded());
}

TEST_F(TNUXTreeListTest, SingleSelectionKeepsOneNodeAndFocusedNodeFallsBackToIt)
{
    Top(1)->SetSelected(true);
    Top(4)->SetSelected(true);
    EXPECT_EQ(Tree->SelectedCount(), 1);
    EXPECT_FALSE(Top(1)->Selected());
    // Selecting does not focus. FocusedNode therefore has no focused object to answer with and
    // returns the selected node.
    EXPECT_EQ(Engine()->FocusedObject(), nullptr);
    EXPECT_EQ(Tree->FocusedNode(), Top(4));
    EXPECT_TRUE(Tree->HasSelection());
}

TEST_F(TNUXTreeListTest, FocusedGroupGivesItsFirstNode)
{
    Tree->OptionsBehavior()->SetGroups(true);
    // The first ten nodes form group A and the other twenty group B, which gives two groups.
    Tree->SetOnGetNodeGroup(Handle<TNUXTreeListGetNodeGroupEvent>(
        [](TObject*, TNUXTreeListNode* ANode, UnicodeString& AName) { AName = ANode->Index() < 10 ? u"A" : u"B"; }));
    Tree->Regroup();
    ASSERT_EQ(Tree->GroupCount(), 2);
    Tree->SetFocusedGroup(Tree->Group(1));
    EXPECT_EQ(Tree->FocusedGroup(), Tree->Group(1));
    // The focus is on a group header here, and FocusedNode answers with the first node linked to
    // that group.
    EXPECT_EQ(Tree->FocusedNode(), Tree->Group(1)->Links()->First());
}

TEST_F(TNUXTreeListTest, DeletingTheFocusedNodeMovesTheFocus)
{
    Integer deleted = 0;
    Tree->SetOnNodeDeleted(Handle<TNUXTreeListNodeEvent>([&](TObject*, TNUXTreeListNode*) { ++deleted; }));
    Top(5)->SetExpanded(true);
    TNUXTreeListNode* parent = Top(5);
    Tree->SetFocusedNode(parent->Children(9));
    Free(parent->Children(9));
    EXPECT_EQ(Tree->FocusedNode(), parent->Children(8)); // previous sibling at the end
    // Frees a node without the focus. The next lines then focus the node that slid into index 3.
    Free(parent->Children(3));
    Tree->SetFocusedNode(parent->Children(3));
    // Fetched before the deletion, because the indexes behind the freed node shift down by one.
    TNUXTreeListNode* next = parent->Children(4);
    Free(parent->Children(3));
    EXPECT_EQ(Tree->FocusedNode(), next);
    parent->DeleteChildren();
    // With all siblings gone the focus climbs to the parent.
    EXPECT_EQ(Tree->FocusedNode(), parent);
    // Three single deletions plus the seven children that were left make ten.
    EXPECT_EQ(deleted, 10);
    Tree->Clear();
    TNUXTreeListNode* only = Tree->RootNode()->AddChild({u"Only"});
    Tree->SetFocusedNode(only);
    Free(only);
    // The last node had neither sibling nor a parent that can take the focus, so nothing is
    // focused.
    EXPECT_EQ(Engine()->FocusedObject(), nullptr);
}

TEST_F(TNUXTreeListTest, DeleteSelectedFreesASubtreeOnceAndAsksFirst)
{
    Tree->OptionsSelection()->SetMultiSelect(true);
    Top(2)->SetExpanded(true);
    TNUXTreeListNode* grandChild = Top(2)->Children(1)->AddChild({u"Grand"});
    Top(2)->SetSelected(true);
    // The grandchild is selected along with its ancestor. Freeing the ancestor destroys it too, so
    // the deletion must not come back to it.
    grandChild->SetSelected(true);
    // The handler reads this variable by reference, so the test can first refuse and later permit
    // the deletion.
    bool allow = false;
    Tree->SetOnCanDeleteSelected(
        Handle<TNUXTreeListConfirmationEvent>([&](TObject*, TObject*, bool& AAllow) { AAllow = allow; }));
    Tree->DeleteSelected();
    EXPECT_EQ(Tree->RootNode()->ChildrenCount(), 30);
    Integer deleted = 0;
    Tree->SetOnNodeDeleted(Handle<TNUXTreeListNodeEvent>([&](TObject*, TNUXTreeListNode*) { ++deleted; }));
    allow = true;
    Tree->DeleteSelected();
    EXPECT_EQ(Tree->RootNode()->ChildrenCount(), 29);
    EXPECT_EQ(deleted, 12); // the node, its ten children and the grandchild, each once
    EXPECT_EQ(Tree->SelectedCount(), 0);
}

TEST_F(TNUXTreeListTest, EventsOfOneBatchAreRaisedOnceWithTheEngineAsSender)
{
    Integer selection = 0, focused = 0;
    TObject* sender = nullptr;
    Tree->SetOnSelectionChanged(Handle<TNotifyEvent>([&](TObject*) { ++selection; }));
    Tree->SetOnFocusedNodeChanged(Handle<TNotifyEvent>([&](TObject* Sender) {
        ++focused;
        sender = Sender;
    }));
    // Focusing a node also selects it, so this one call has to raise both events, each once.
    Tree->SetFocusedNode(Top(7));
    EXPECT_EQ(selection, 1);
    EXPECT_EQ(focused, 1);
    EXPECT_EQ(sender, Engine());
    // Focusing the node that already has the focus is no change and raises nothing.
    Tree->SetFocusedNode(Top(7));
    EXPECT_EQ(focused, 1);
}

TEST_F(TNUXTreeListTest, NodeClassIsFixedOnceNodesExist)
{
    auto handler = Handle<TNUXTreeListGetNodeClassEvent>([](TObject*, TNUXTreeListNodeClass& AClass) {
        // A node class is given as a pointer to the function that creates its nodes.
        AClass = &CreateTreeListNode<TNUXTreeListStringNode>;
    });
    EXPECT_EQ(ErrorOf<EInvalidOperation>([&] { Tree->SetOnGetNodeClass(handler); }),
              u"Cannot change class of nodes if nodes are already created");
    // The refused setter must leave the event unassigned and the 30 nodes untouched.
    EXPECT_FALSE(Tree->OnGetNodeClass());
    EXPECT_EQ(Tree->RootNode()->ChildrenCount(), 30);
    Tree->Clear();
    Tree->SetOnGetNodeClass(handler);
    EXPECT_TRUE(Tree->OnGetNodeClass());
    Tree->RootNode()->AddChild({u"A"});
    Tree->SetOnGetNodeClass({}); // nil while nodes exist frees the tree
    EXPECT_EQ(Tree->RootNode()->ChildrenCount(), 0);
}

// --- Keyboard -----------------------------------------------------------------------------

TEST_F(TNUXTreeListTest, ArrowKeysMoveTheFocusRow)
{
    Focus();
    Key(VK_DOWN);
    EXPECT_EQ(Tree->FocusedNode(), Top(0)); // the first key only focuses
    Key(VK_DOWN);
    EXPECT_EQ(Tree->FocusedNode(), Top(1));
    Key(VK_END);
    EXPECT_EQ(Tree->FocusedNode(), Top(29));
    // End has to scroll the last row into view, and Home below has to bring the view back to the
    // top.
    EXPECT_GT(Tree->ViewPortY(), 0);
    Key(VK_HOME);
    EXPECT_EQ(Tree->FocusedNode(), Top(0));
    EXPECT_EQ(Tree->ViewPortY(), 0);
    // Right takes two steps: it expands a collapsed node first and enters the first child only
    // when pressed again. Left does the reverse, going to the parent first and then collapsing it.
    Key(VK_RIGHT);
    EXPECT_TRUE(Top(0)->Expanded());
    Key(VK_RIGHT);
    EXPECT_EQ(Tree->FocusedNode(), Top(0)->Children(0));
    Key(VK_LEFT);
    EXPECT_EQ(Tree->FocusedNode(), Top(0));
    Key(VK_LEFT);
    EXPECT_FALSE(Top(0)->Expanded());
    EXPECT_EQ(Tree->SelectedCount(), 1);
}

TEST_F(TNUXTreeListTest, ShiftSelectsARangeAndCtrlASelectsAll)
{
    Tree->OptionsSelection()->SetMultiSelect(true);
    Focus();
    Tree->SetFocusedNode(Top(2));
    // Shift stays down over both arrows, so the range grows from the starting node 2 to node 4,
    // three nodes in all.
    Headless().PressKey(VK_SHIFT);
    Headless().TypeKey(VK_DOWN);
    Headless().TypeKey(VK_DOWN);
    Headless().ReleaseKey(VK_SHIFT);
    Pump();
    EXPECT_EQ(Tree->SelectedCount(), 3);
    EXPECT_EQ(Tree->FocusedNode(), Top(4));
    EXPECT_TRUE(Top(3)->Selected());
    Headless().PressKey(VK_SHIFT);
    WithKey(VK_CONTROL, 'A'); // Shift held: nothing
    Headless().ReleaseKey(VK_SHIFT);
    Pump();
    EXPECT_EQ(Tree->SelectedCount(), 3);
    WithKey(VK_CONTROL, 'A');
    EXPECT_EQ(Tree->SelectedCount(), 30);
    // Selecting everything leaves the focus where it was.
    EXPECT_EQ(Tree->FocusedNode(), Top(4));
}

TEST_F(TNUXTreeListTest, IncrementalSearchKeepsMatchingTextOnly)
{
    Tree->OptionsBehavior()->SetIncSearchColumnIndex(0);
    Focus();
    // Case is ignored, and as every item starts with "Item" the first row stays the match.
    Key('I', u"i");
    Key('T', u"t");
    Key('E', u"e");
    EXPECT_EQ(Navigation()->IncSearchText(), u"ite");
    EXPECT_EQ(Tree->FocusedNode(), Top(0));
    // No caption starts with "itex", so the letter is dropped and the text that matched is kept.
    Key('X', u"x");
    EXPECT_EQ(Navigation()->IncSearchText(), u"ite");
    Key('M', u"m");
    // During a search the space joins the text; outside one, the same key toggles checks.
    Key(VK_SPACE, u" ");
    Key('2', u"2");
    EXPECT_EQ(Navigation()->IncSearchText(), u"item 2");
    // "Item 20" is the first caption that starts with "item 2".
    EXPECT_EQ(Tree->FocusedNode(), Top(20));
    // The engine claims Escape only while a search is running, as the last check of this test
    // confirms.
    EXPECT_TRUE(Engine()->WantSpecialKey(VK_ESCAPE, {}));
    Key(VK_BACK);
    EXPECT_EQ(Navigation()->IncSearchText(), u"item ");
    Key(VK_ESCAPE);
    EXPECT_FALSE(Navigation()->IncSearchIsActive());
    EXPECT_FALSE(Engine()->WantSpecialKey(VK_ESCAPE, {}));
}

TEST_F(TNUXTreeListTest, IncrementalSearchBeyondTheShownColumnsSearchesColumnZero)
{
    Tree->OptionsBehavior()->SetIncSearchColumnIndex(1);
    EXPECT_TRUE(Navigation()->IncSearch(u"2"));
    EXPECT_EQ(Navigation()->IncSearchColumnIndex(), 1);
    EXPECT_EQ(Tree->FocusedNode(), Top(0)); // "29"
    // The list has columns 0 and 1, so index 5 falls back to column 0, where "item 1" first
    // matches "Item 10".
    Tree->OptionsBehavior()->SetIncSearchColumnIndex(5);
    EXPECT_TRUE(Navigation()->IncSearch(u"item 1"));
    EXPECT_EQ(Navigation()->IncSearchColumnIndex(), 0);
    EXPECT_EQ(Tree->FocusedNode(), Top(10));
}

TEST_F(TNUXTreeListTest, SpaceTogglesTheCheckOfTheSelection)
{
    Tree->OptionsSelection()->SetMultiSelect(true);
    Top(1)->SetSelected(true);
    Top(2)->SetSelected(true);
    Tree->SetFocusedNode(Top(3)); // drops the others
    // With multi-select on, this adds to the focused node's selection, so nodes 3 and 4 are the
    // ones toggled.
    Top(4)->SetSelected(true);
    Focus();
    Key(VK_SPACE);
    EXPECT_TRUE(Top(3)->Checked());
    EXPECT_TRUE(Top(4)->Checked());
    EXPECT_FALSE(Top(1)->Checked());
}

// --- Mouse --------------------------------------------------------------------------------

TEST_F(TNUXTreeListTest, ClicksSelectWithTheMultiSelectRules)
{
    Tree->OptionsSelection()->SetMultiSelect(true);
    ClickAt(RowPoint(Top(1)));
    // While Ctrl is held each click adds a row, giving rows 1, 3 and 5.
    Headless().PressKey(VK_CONTROL);
    ClickAt(RowPoint(Top(3)));
    ClickAt(RowPoint(Top(5)));
    Headless().ReleaseKey(VK_CONTROL);
    Pump();
    EXPECT_EQ(Tree->SelectedCount(), 3);
    // A right click on a selected row keeps the selection.
    Headless().Click(POINT{RowPoint(Top(3)).X, RowPoint(Top(3)).Y}, TPointerButton::Right);
    Pump();
    EXPECT_EQ(Tree->SelectedCount(), 3);
    // A plain press keeps them for a drag; the release reduces them.
    MoveTo(RowPoint(Top(3)));
    // Press and release are sent separately, since the selection must still be whole in between.
    Headless().PressButton();
    Pump();
    EXPECT_EQ(Tree->SelectedCount(), 3);
    Headless().ReleaseButton();
    Pump();
    EXPECT_EQ(Tree->SelectedCount(), 1);
    EXPECT_EQ(Tree->FocusedNode(), Top(3));
    // Moves the clock on, so the next click on the same row is not paired with the previous one.
    Advance(1000); // no double click
    Headless().PressKey(VK_CONTROL);
    ClickAt(RowPoint(Top(3)));
    Headless().ReleaseKey(VK_CONTROL);
    Pump();
    // A Ctrl click on a selected row takes it out of the selection.
    EXPECT_FALSE(Top(3)->Selected());
}

TEST_F(TNUXTreeListTest, HeaderClicksSortAscendingThenDescending)
{
    Integer clicks = 0;
    Tree->SetOnColumnClick(Handle<TNUXTreeListColumnClickEvent>([&](TObject*, Integer AIndex, bool&) {
        EXPECT_EQ(AIndex, 1);
        ++clicks;
    }));
    // Compares the texts of this column as integers.
    Tree->Columns()->Items(1)->SetCompareMode(tlcmInteger);
    ClickAt(HeaderPoint(1));
    Pump();
    // Sorting reorders the nodes themselves, so Children(0) of the root is now the former last
    // node.
    EXPECT_EQ(Top(0)->Values(1), u"00");
    EXPECT_EQ(Tree->Columns()->Items(1)->SortDirection(), sdAscending);
    ClickAt(HeaderPoint(1));
    Pump();
    EXPECT_EQ(Top(0)->Values(1), u"29");
    EXPECT_EQ(Tree->Columns()->Items(1)->SortDirection(), sdDescending);
    // With sorting disabled the click still raises its event, hence three clicks, but the
    // descending order stays.
    Tree->OptionsBehavior()->SetSortingMode(tlsmDisabled);
    ClickAt(HeaderPoint(1));
    Pump();
    EXPECT_EQ(Top(0)->Values(1), u"29");
    EXPECT_EQ(clicks, 3);
}

TEST_F(TNUXTreeListTest, ResortRunsAtOnceUnderTheLockAndGroupByWaits)
{
    Tree->BeginUpdate();
    // Sets up by hand what a header click would do: the column joins the sort list and gets a
    // direction.
    Engine()->Sorter()->SortBy()->Add(Tree->Columns()->Items(1));
    Tree->Columns()->Items(1)->SetSortDirection(sdAscending);
    Tree->Resort();
    // Read before EndUpdate, which shows that Resort did not wait for the lock to end.
    EXPECT_EQ(Top(0)->Values(1), u"00");
    Tree->OptionsBehavior()->SetGroups(true);
    Tree->GroupBy(Tree->Columns()->Items(0), true);
    // Grouping is put off until EndUpdate. Then the 30 distinct names in column 0 give 30 groups.
    EXPECT_EQ(Tree->GroupCount(), 0);
    Tree->EndUpdate();
    EXPECT_EQ(Tree->GroupCount(), 30);
}

TEST_F(TNUXTreeListTest, HitTestColumnViewInfoIsWritableOnNodesOnly)
{
    TNUXTreeListSubClassHitTest* hitTest = Tree->HitTest();
    // UpdateHitTest takes client coordinates, while the point helpers return screen coordinates.
    Tree->UpdateHitTest(Tree->ScreenToClient(HeaderPoint(0)));
    EXPECT_TRUE(hitTest->HitAtColumn());
    EXPECT_EQ(hitTest->Column(), Tree->Columns()->Items(0));
    // The last hit was on a header, where assigning the column is refused with the class name as
    // the message.
    EXPECT_EQ(ErrorOf<EInvalidOperation>([&] { hitTest->SetColumnViewInfo(nullptr); }),
              u"TNUXTreeListSubClassHitTest");
    // 150 pixels into the row lies past the first column, so the hit names the node and the second
    // column.
    Tree->UpdateHitTest(Tree->ScreenToClient(RowPoint(Top(1), 150)));
    EXPECT_EQ(hitTest->Node(), Top(1));
    EXPECT_EQ(hitTest->Column(), Tree->Columns()->Items(1));
}

TEST_F(TNUXTreeListTest, DoubleClickWithAHandlerDoesNotExpand)
{
    Integer clicked = 0;
    Tree->SetOnNodeDblClicked(Handle<TNUXTreeListNodeEvent>([&](TObject*, TNUXTreeListNode*) { ++clicked; }));
    // Taken once, so that both clicks of a pair fall on the same spot.
    const TPoint p = RowPoint(Top(1));
    ClickAt(p);
    // The clock has not moved since the first click, so the two form a double click.
    ClickAt(p);
    Pump();
    EXPECT_EQ(clicked, 1);
    EXPECT_FALSE(Top(1)->Expanded());
    // An empty event removes the handler, and the double click goes back to expanding the node.
    Tree->SetOnNodeDblClicked({});
    // Separates the next pair from the clicks before it.
    Advance(1000);
    ClickAt(p);
    ClickAt(p);
    Pump();
    EXPECT_TRUE(Top(1)->Expanded());
}

// --- In-place editing ---------------------------------------------------------------------

TEST_F(TNUXTreeListTest, EditingStoresOnEnterAndKeepsOnEscape)
{
    Tree->OptionsBehavior()->SetEditing(true);
    // The value is passed by reference, so the handler alters what gets stored: "new" becomes
    // "new!".
    Tree->SetOnEditApply(Handle<TNUXTreeListEditApplyEvent>(
        [](TObject*, Integer AColumn, Integer ARow, UnicodeString& AValue) { AValue += u"!"; }));
    Tree->SetFocusedNode(Top(2));
    Tree->StartEditing(Tree->Columns()->Items(1));
    TNUXTreeListSubClassEditingController* editing = Tree->EditingController();
    ASSERT_TRUE(editing->IsEditing());
    // A null column asks whether any cell of the row is being edited.
    EXPECT_TRUE(editing->IsEditing(Top(2), nullptr));
    EXPECT_FALSE(editing->IsEditing(Top(2), Tree->Columns()->Items(0)));
    // The editor opens with the cell's value, 29 - 2 = 27.
    EXPECT_EQ(editing->EditIntf()->InplaceGetValue(), u"27");
    Pump();
    EXPECT_TRUE(Tree->Focused());
    editing->EditIntf()->InplaceSetValue(u"new");
    Key(VK_RETURN);
    EXPECT_FALSE(editing->IsEditing());
    EXPECT_EQ(Top(2)->Values(1), u"new!");
    Tree->StartEditing(Tree->Columns()->Items(1));
    editing->EditIntf()->InplaceSetValue(u"lost");
    // Escape drops the typed text before it reaches the node, so "new!" from the first edit
    // remains.
    Key(VK_ESCAPE);
    EXPECT_FALSE(editing->IsEditing());
    EXPECT_EQ(Top(2)->Values(1), u"new!");
}

TEST_F(TNUXTreeListTest, ScrollingClosesTheEditorWithoutStoring)
{
    Tree->OptionsBehavior()->SetEditing(true);
    Tree->SetFocusedNode(Top(0));
    Tree->StartEditing(nullptr);
    ASSERT_TRUE(Tree->EditingController()->IsEditing());
    // Text that differs from the caption is needed here, or the check at the end could not tell
    // discarding from storing.
    Tree->EditingController()->EditIntf()->InplaceSetValue(u"lost");
    Tree->SetViewPortY(40);
    EXPECT_FALSE(Tree->EditingController()->IsEditing());
    EXPECT_EQ(Top(0)->Caption(), u"Item 00");
}

TEST_F(TNUXTreeListTest, EditorCreationRules)
{
    TNUXTreeListSubClassEditingController* editing = Tree->EditingController();
    Tree->SetFocusedNode(Top(1));
    Tree->StartEditing(nullptr); // Editing is off
    EXPECT_FALSE(editing->IsEditing());
    Tree->OptionsBehavior()->SetEditing(true);
    // Captured by reference, so the same handler serves both cases below.
    bool handled = true;
    Tree->SetOnEditCreate(Handle<TNUXTreeListEditCreateEvent>(
        [&](TObject*, const TNUXInplaceInfo&, bool& AHandled) -> TComponent* {
            // When handled is true, the null result stands and no editor opens. When it is false,
            // the control creates its own text editor.
            AHandled = handled;
            return nullptr;
        }));
    Tree->StartEditing(nullptr);
    EXPECT_FALSE(editing->IsEditing());
    handled = false;
    Tree->StartEditing(nullptr);
    EXPECT_TRUE(editing->IsEditing());
    EXPECT_NE(dynamic_cast<TNUXEdit*>(editing->Edit()), nullptr);
    // Hiding a column while an editor is open closes the editor.
    Tree->Columns()->Items(1)->SetVisible(false);
    EXPECT_FALSE(editing->IsEditing());
    EXPECT_EQ(ErrorOf<ENUXTreeListException>(
                  [&] { Engine()->StartEditing(Top(1), Tree->Columns()->Items(1)); }),
              u"Cannot edit a hidden cell");
    // The column is fine this time, but the parent is collapsed, so the child has no visible row.
    // That counts as a hidden cell too.
    EXPECT_EQ(ErrorOf<ENUXTreeListException>([&] { Engine()->StartEditing(Top(1)->Children(0), nullptr); }),
              u"Cannot edit a hidden cell");
    EXPECT_FALSE(editing->IsEditing());
}

TEST_F(TNUXTreeListTest, EditorFocusCountsAndArrowsStayInATextEditor)
{
    Tree->OptionsBehavior()->SetEditing(true);
    Tree->SetFocusedNode(Top(1));
    Tree->StartEditing(nullptr);
    Pump();
    TNUXTreeListSubClassEditingController* editing = Tree->EditingController();
    ASSERT_TRUE(editing->IsEditing());
    EXPECT_TRUE(Tree->Focused());
    // The keyboard focus is in a window other than the control's own, yet Tree->Focused() reports
    // true.
    EXPECT_NE(GetFocus(), Tree->WindowHandle());
    // The arrow belongs to the text editor, so it neither ends the edit nor moves the focused row.
    Key(VK_DOWN);
    EXPECT_TRUE(editing->IsEditing());
    EXPECT_EQ(Tree->FocusedNode(), Top(1));
}

TEST_F(TNUXTreeListTest, ConfigSaveWritesOneColumnsDataKey)
{
    TNUXIniFile* ini = New<TNUXIniFile>();
    Tree->ConfigSave(ini, u"Section", u"List");
    std::vector<UnicodeString> keys;
    // ReadKeys hands over the keys one by one. Comparing the full list also proves that nothing
    // else was written to the section.
    ini->ReadKeys(u"Section", [&](const UnicodeString& AKey) { keys.push_back(AKey); });
    EXPECT_EQ(keys, std::vector<UnicodeString>{u"List.ColumnsData"});
    Free(ini);
}

TEST_F(TNUXTreeListTest, ViewPortYIsClampedAfterReloading)
{
    Tree->SetViewPortY(100);
    const Integer saved = Tree->ViewPortY();
    EXPECT_EQ(saved, 100);
    // The check for the root keeps the items themselves without children when the callback runs
    // for them.
    Tree->SetOnGetNodeChildren(Handle<TNUXTreeListNodeEvent>([&](TObject*, TNUXTreeListNode* ANode) {
        if (ANode == Tree->RootNode())
            for (Integer i = 0; i < 12; ++i)
                ANode->AddChild({Name(u"Item ", i)});
    }));
    Tree->ReloadData();
    // Twelve rows still exceed the view but end before offset 100, so the position lands between 0
    // and 100.
    Tree->SetViewPortY(saved);
    EXPECT_GT(Tree->ViewPortY(), 0);
    EXPECT_LT(Tree->ViewPortY(), saved); // the end of the shorter content
    Tree->SetOnGetNodeChildren(Handle<TNUXTreeListNodeEvent>([&](TObject*, TNUXTreeListNode* ANode) {
        if (ANode == Tree->RootNode())
            ANode->AddChild({u"One"});
    }));
    Tree->ReloadData();
    Tree->SetViewPortY(saved);
    // A single row fits the view completely, which leaves no room to scroll.
    EXPECT_EQ(Tree->ViewPortY(), 0);
}

TEST_F(TNUXTreeListTest, ColumnMenuSwitchesVisibility)
{
    Tree->OptionsCustomizing()->SetColumnVisibility(true);
    auto* controller = Engine()->Controller();
    // The using declarations make the controller's members reachable from the test, which fills
    // the menu without opening it.
    struct TOpen : TNUXTreeListSubClassController {
        using TNUXTreeListSubClassController::ColumnsOrderCustomizationMenuClick;
        using TNUXTreeListSubClassController::PopulateColumnsOrderCustomizationMenu;
    };
    static_cast<TOpen*>(controller)->PopulateColumnsOrderCustomizationMenu();
    TNUXPopupMenu* menu = controller->ColumnsOrderCustomizationMenu();
    // One item per column, in column order, with the check showing whether the column is visible.
    ASSERT_EQ(menu->Items()->Count(), 2);
    TMenuItem* item = menu->Items()->Items(1);
    EXPECT_EQ(item->Caption(), u"Value");
    EXPECT_TRUE(item->Checked());
    // Clicking a checked item hides its column.
    item->Click();
    EXPECT_FALSE(Tree->Columns()->Items(1)->Visible());
}

TEST_F(TNUXTreeListTest, HomeWithGroupsGoesToTheFirstNodeOfAnExpandedGroup)
{
    Tree->OptionsBehavior()->SetGroups(true);
    Tree->SetOnGetNodeGroup(Handle<TNUXTreeListGetNodeGroupEvent>(
        [](TObject*, TNUXTreeListNode* ANode, UnicodeString& AName) { AName = ANode->Index() < 10 ? u"A" : u"B"; }));
    Tree->Regroup();
    Focus();
    Tree->SetFocusedNode(Top(5));
    Key(VK_HOME);
    EXPECT_EQ(Tree->FocusedNode(), Top(0));
    // Group A is expanded, so Home passes over its header and lands on its first node. Once
    // collapsed, it has no visible node and the header takes the focus.
    EXPECT_EQ(Tree->FocusedGroup(), nullptr);
    Tree->Group(0)->SetExpanded(false);
    Key(VK_HOME);
    EXPECT_EQ(Tree->FocusedGroup(), Tree->Group(0));
    Tree->OptionsBehavior()->SetGroupsFocus(false);
    Tree->Group(0)->SetExpanded(true);
    Tree->SetFocusedNode(Top(0));
    Key(VK_UP); // the group header above cannot take the focus
    EXPECT_EQ(Tree->FocusedNode(), Top(0));
}

TEST_F(TNUXTreeListTest, DropTargetOptionTakesEffectAtOnce)
{
    TNUXTreeListSubClassDragAndDropController* dragAndDrop = Engine()->DragAndDropController();
    EXPECT_EQ(dragAndDrop->DropTarget(), nullptr);
    Tree->OptionsBehavior()->SetDropTarget(true);
    // Checked straight after the setter with no Pump in between, so the target must be created,
    // and later removed, inside the call.
    EXPECT_NE(dragAndDrop->DropTarget(), nullptr);
    Tree->OptionsBehavior()->SetDropTarget(false);
    EXPECT_EQ(dragAndDrop->DropTarget(), nullptr);
}

TEST_F(TNUXTreeListTest, WheelScrollsRowsAndShiftWheelScrollsSideways)
{
    Tree->OptionsBehavior()->SetMouseWheelScrollLines(2);
    // Calls the engine directly, so no pointer position or message queue is involved.
    Engine()->MouseWheel(mwdDown, {});
    const Integer twoRows = Tree->ViewPortY();
    EXPECT_GT(twoRows, 0);
    Engine()->MouseWheel(mwdUp, {});
    EXPECT_EQ(Tree->ViewPortY(), 0);
    // 600 pixels is wider than the 300 pixel control, which gives the view something to scroll
    // sideways.
    Tree->Columns()->Items(1)->SetWidth(600);
    Engine()->MouseWheel(mwdDown, TShiftState{ssShift});
    EXPECT_GT(Tree->ViewPortX(), 0);
    // With Shift the wheel must leave the vertical position alone.
    EXPECT_EQ(Tree->ViewPortY(), 0);
}

TEST_F(TNUXTreeListTest, RendersRowsHeaderAndFocus)
{
    Tree->OptionsView()->SetCheckBoxes(true);
    Top(0)->SetExpanded(true);
    Tree->SetFocusedNode(Top(0)->Children(2));
    Top(1)->SetChecked(true);
    Pump();
    // Only the size is compared, with the bounds from SetUp. The settings above make the painting
    // pass through check boxes, an expanded node and a focused child.
    const TImageData image = Headless().WindowImage(Tree->WindowHandle());
    EXPECT_EQ(image.Width, 300);
    EXPECT_EQ(image.Height, 250);
}

} // namespace
