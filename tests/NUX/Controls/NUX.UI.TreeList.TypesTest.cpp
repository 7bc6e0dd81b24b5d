/*
 * Checks the behaviour of tree list nodes against the fixture's fake tree, with no control on
 * screen. Each test builds nodes under Root, changes them, and reads the result from the nodes or
 * from what the tree recorded: lock counters, checked nodes, value changes and pending change
 * flags. Building nodes leaves records too, so tests that assert on them first empty them with
 * TakeChanges or clear(). A node detached from its parent, or created without one, is freed by the
 * test itself.
 */
#include <limits>
#include <stdexcept>

#include "tests/NUX/Controls/TreeListModelTestSupport.h"
#include "tests/support/TestErrors.h"

namespace {
// A node class that stores no values.
class TValuelessNode : public TNUXTreeListNode {
    DECLARE_CLASS(TValuelessNode, TNUXTreeListNode)
public:
    using TNUXTreeListNode::TNUXTreeListNode;
    // Neither override touches SetValue, so a write reaches the inherited one, whose refusal
    // StringNodeValues checks.
    UnicodeString GetValue(Integer) override { return {}; }
    Integer GetValuesCount() override { return 0; }
};
IMPLEMENT_CLASS(TValuelessNode)

UnicodeString Captions(TNUXTreeListNodeList* AList)
{
    // The captions are joined without a separator, so the order of a list can be compared as one
    // string such as "abc".
    UnicodeString s;
    for (TNUXTreeListNode* node : *AList)
        s += node->Caption();
    return s;
}
} // namespace

using TNUXTreeListNodeTest = TTreeListModelTest;

TEST_F(TNUXTreeListNodeTest, LazyChildrenLoadOnceAndAnEmptyLoadMakesALeaf)
{
    TNUXTreeListNode* node = Root->AddChild({u"a"});
    // Sets the flag while no child exists, which is the state that makes the first access to the
    // children call Populate.
    node->SetHasChildren(true);
    Integer populated = 0;
    // Adds no node, so the load ends empty. The counters show that the callback runs inside
    // exactly one lock and one long operation.
    Tree->Populate = [&](TNUXTreeListNode* ANode) {
        ++populated;
        EXPECT_EQ(1, Tree->Locks);
        EXPECT_EQ(1, Tree->LongOperations);
    };

    // Searching and iterating never load.
    TNUXTreeListNode* found = nullptr;
    // The predicate accepts whatever it is given, so a false result means that no child was
    // examined.
    EXPECT_FALSE(node->Find(found, [](TNUXTreeListNode*) { return true; }, true));
    Integer visited = 0;
    node->ForEach([&](TNUXTreeListNode*) { ++visited; }, true);
    EXPECT_EQ(0, populated);
    EXPECT_EQ(0, visited);

    // The first count triggers the load. The second must be answered without one, so populated
    // stays at 1.
    EXPECT_EQ(0, node->ChildrenCount());
    EXPECT_EQ(0, node->ChildrenCount());
    EXPECT_EQ(1, populated);
    // An empty load drops the flag, and with it the reason to ask again.
    EXPECT_FALSE(node->ChildrenLoaded());
    EXPECT_FALSE(node->HasChildren());

    // Loaded children come back after DeleteChildren, which keeps the flag.
    TNUXTreeListNode* other = Root->AddChild({u"b"});
    other->SetHasChildren(true);
    Tree->Populate = [](TNUXTreeListNode* ANode) { ANode->AddChild({u"child"}); };
    EXPECT_EQ(1, other->ChildrenCount());
    EXPECT_TRUE(other->ChildrenLoaded());
    other->DeleteChildren();
    EXPECT_TRUE(other->HasChildren());
    // The children were deleted but the flag stayed, so this access runs Populate a second time
    // and gets a new "child".
    EXPECT_EQ(u"child", other->Children(0)->Caption());
}

TEST_F(TNUXTreeListNodeTest, AFailingLoadReleasesTheLocksAndLeavesALeaf)
{
    TNUXTreeListNode* node = Root->AddChild();
    node->SetHasChildren(true);
    Tree->Populate = [](TNUXTreeListNode*) { throw Exception(u"no children"); };
    // The exception must pass through ChildrenCount to the caller, yet both counters have to be
    // back at zero afterwards, or the tree would stay locked.
    EXPECT_EQ(u"no children", ErrorOf<Exception>([&] { node->ChildrenCount(); }));
    EXPECT_EQ(0, Tree->Locks);
    EXPECT_EQ(0, Tree->LongOperations);
    EXPECT_FALSE(node->HasChildren());
}

TEST_F(TNUXTreeListNodeTest, ParentsDeriveTheirCheckStateFromTheirChildren)
{
    Tree->AutoCheckParents = true;
    TNUXTreeListNode* parent = Root->AddChild();
    TNUXTreeListNode* a = parent->AddChild();
    TNUXTreeListNode* b = parent->AddChild();
    a->SetChecked(true);
    // One of two children is checked, which gives the mixed state; Checked() is true for a full
    // check only.
    EXPECT_EQ(cbGrayed, parent->CheckState());
    EXPECT_FALSE(parent->Checked());

    // A grayed child counts as not checked.
    b->AddChild()->SetChecked(true);
    b->AddChild();
    EXPECT_EQ(cbGrayed, b->CheckState());
    // This leaves b as the single child. b is grayed, with one of its two children checked, so the
    // parent becomes unchecked and not grayed.
    a->SetParent(nullptr);
    EXPECT_EQ(cbUnchecked, parent->CheckState());
    Free(a);

    // Setting the shown value again reports nothing.
    b->Children(0)->SetChecked(false);
    EXPECT_EQ(cbUnchecked, parent->CheckState());
    // Both records are emptied here so that anything found below can come only from the repeated
    // SetChecked(false).
    Tree->Checked.clear();
    Tree->TakeChanges();
    parent->SetChecked(false);
    EXPECT_TRUE(Tree->Checked.empty());
    EXPECT_EQ(0u, Tree->TakeChanges());
}

TEST_F(TNUXTreeListNodeTest, CheckingCascadesToLoadedChildrenBeforeTheParentIsReported)
{
    Tree->AutoCheckChildren = true;
    TNUXTreeListNode* parent = Root->AddChild();
    TNUXTreeListNode* child = parent->AddChild();
    TNUXTreeListNode* grandChild = child->AddChild();
    // A disabled check mark does not stop the cascade from a parent, whereas the list's
    // SetCheckState in the next test does skip such a node.
    grandChild->SetCheckMarkEnabled(false);
    Tree->TakeChanges();

    parent->SetChecked(true);
    EXPECT_TRUE(grandChild->Checked());
    // The order is deepest first: a handler told about the parent already sees its descendants in
    // their final state.
    EXPECT_EQ((std::vector<TNUXTreeListNode*>{grandChild, child, parent}), Tree->Checked);
    // Three nodes changed, but the tree processed them as one batch.
    EXPECT_EQ(std::vector<TNUXTreeListChanges>{tlcCheckStates}, Tree->Processed);

    // A moved node takes its new parent's state.
    TNUXTreeListNode* moved = Root->AddChild();
    moved->SetParent(parent);
    EXPECT_TRUE(moved->Checked());
}

TEST_F(TNUXTreeListNodeTest, ListCheckStateSkipsDisabledNodesAndIgnoresGrayedAndEmpty)
{
    auto nodes = AddNodes({u"a", u"b", u"c"});
    nodes[1]->SetCheckMarkEnabled(false);
    TNUXTreeListNodeList* list = Root->SubNodes();
    list->SetCheckState(cbChecked);
    // a and c took the check and b was skipped, so two of three are checked and the list is mixed.
    EXPECT_EQ(cbGrayed, list->CheckState());
    EXPECT_FALSE(nodes[1]->Checked());
    Integer checked, unchecked;
    // The disabled node still counts, here as the one unchecked node.
    list->GetCheckUncheckInfo(checked, unchecked);
    EXPECT_EQ(2, checked);
    EXPECT_EQ(1, unchecked);

    // Grayed is a derived state and cannot be assigned, so the nodes keep their checks.
    list->SetCheckState(cbGrayed);
    EXPECT_TRUE(nodes[0]->Checked());
    // This list belongs to no node, so the test frees it.
    TNUXTreeListNodeList* empty = New<TNUXTreeListNodeList>();
    empty->SetCheckState(cbChecked);
    EXPECT_EQ(cbUnchecked, empty->CheckState());
    EXPECT_EQ(u"List index out of bounds (0)", ErrorOf<EListError>([&] { empty->First(); }));
    Free(empty);
}

TEST_F(TNUXTreeListNodeTest, StringNodeValues)
{
    TNUXTreeListNode* node = Root->AddChild();
    // Adding nothing yields -1, while AddValue yields the index of the new value, 0 for the first.
    EXPECT_EQ(-1, node->AddValues({}));
    EXPECT_EQ(0, node->ValuesCount());
    EXPECT_EQ(0, node->AddValue(u"a"));
    node->AddValue(u"b");
    Tree->ValueChanges.clear();
    // With two values present, writing index 5 fills 2 to 4 with empty strings and brings the
    // count to 6. Reading past the end, as with index 9, gives an empty string and no error.
    node->SetValue(5, u"f");
    EXPECT_EQ(6, node->ValuesCount());
    EXPECT_EQ(u"", node->GetValue(3));
    EXPECT_EQ(u"", node->GetValue(9));
    // A negative index is ignored and an equal value is no change, so ValueChanges ends up with
    // the single entry 5.
    node->SetValue(-1, u"x");
    node->SetValue(5, u"f");
    // The last index would leave no count after it.
    EXPECT_EQ(u"List index out of bounds (2147483647)",
              ErrorOf<EListError>([&] { node->SetValue(std::numeric_limits<Integer>::max(), u"x"); }));
    EXPECT_EQ(6, node->ValuesCount());
    EXPECT_EQ(std::vector<Integer>{5}, Tree->ValueChanges);

    // An empty value keeps its column, so the ones after it stay in place.
    TNUXTreeListNode* other = Root->AddChild({u"", u"second"});
    EXPECT_EQ(2, other->ValuesCount());
    EXPECT_EQ(u"second", other->GetValue(1));

    other->DeleteValues();
    // Index -1 reports that the values changed as a whole and not in one column.
    EXPECT_EQ(-1, Tree->ValueChanges.back());
    EXPECT_EQ(0, other->ValuesCount());

    TValuelessNode* valueless = New<TValuelessNode>(Tree);
    EXPECT_EQ(u"TValuelessNode.SetValue", ErrorOf<ENotSupportedException>([&] { valueless->SetValue(0, u"x"); }));
    Free(valueless);
}

TEST_F(TNUXTreeListNodeTest, MovingKeepsTheTreeConsistent)
{
    auto nodes = AddNodes({u"a", u"b", u"c"});
    TNUXTreeListNode* child = nodes[0]->AddChild({u"a1"});
    // Three kinds of parent are refused: a descendant, the node itself, and a node of another
    // tree, the last in both directions.
    EXPECT_EQ(u"Invalid Parent", ErrorOf<ENUXTreeListException>([&] { nodes[0]->SetParent(child); }));
    EXPECT_EQ(u"Invalid Parent", ErrorOf<ENUXTreeListException>([&] { nodes[0]->SetParent(nodes[0]); }));
    TFakeTreeList* otherTree = New<TFakeTreeList>();
    TNUXTreeListNode* foreign = otherTree->GetRootNode()->AddChild({u"x"});
    EXPECT_EQ(u"Invalid Parent", ErrorOf<ENUXTreeListException>([&] { nodes[0]->SetParent(foreign); }));
    EXPECT_EQ(u"Invalid Parent", ErrorOf<ENUXTreeListException>([&] { foreign->SetParent(nodes[0]); }));
    // Must be read before otherTree is freed, because foreign belongs to that tree.
    EXPECT_EQ(otherTree->GetRootNode(), foreign->Parent());
    Free(otherTree);
    EXPECT_EQ(Root, nodes[0]->Parent());
    EXPECT_EQ(u"abc", Captions(Root->SubNodes()));

    EXPECT_EQ(u"Index out of range (3).  Must be >= 0 and < 3",
              ErrorOf<ENUXTreeListException>([&] { nodes[0]->SetIndex(3); }));
    Tree->TakeChanges();
    // Setting the index a node already has still reports a structure change.
    nodes[1]->SetIndex(1);
    EXPECT_EQ(tlcNodeStruct, Tree->TakeChanges());
    // Moving c to the front shifts the others back, so "abc" becomes "cab".
    nodes[2]->SetIndex(0);
    EXPECT_EQ(u"cab", Captions(Root->SubNodes()));

    child->SetParent(nodes[1]);
    EXPECT_EQ(0, nodes[0]->ChildrenCount());
    EXPECT_EQ(1, child->Level());
    EXPECT_EQ(nodes[1], child->TopLevel());
    EXPECT_TRUE(Root->IsChild(child));
    EXPECT_FALSE(nodes[0]->IsChild(child));
    // The order is now c, a, b, so nodes[2] comes first and is followed by nodes[0].
    EXPECT_EQ(nodes[0], nodes[2]->NextSibling());
    EXPECT_EQ(nullptr, nodes[2]->PrevSibling());
    child->SetParent(nullptr);
    EXPECT_EQ(nullptr, child->Parent());
    EXPECT_EQ(0, child->Level());
    EXPECT_EQ(0, nodes[1]->ChildrenCount());
    Free(child);
}

TEST_F(TNUXTreeListNodeTest, ExpandingReportsRowsOnlyWhenTheyCanBeShown)
{
    TNUXTreeListNode* parent = Root->AddChild();
    TNUXTreeListNode* child = parent->AddChild();
    child->SetHasChildren(true);
    Tree->Populate = [](TNUXTreeListNode* ANode) { ANode->AddChild(); };
    Tree->TakeChanges();

    child->SetExpanded(true);
    EXPECT_TRUE(child->ChildrenLoaded());
    // The children are loaded by now. Collapsing and emptying the flags lets the next expansion be
    // judged without the load.
    child->SetExpanded(false);
    Tree->TakeChanges();
    child->SetExpanded(true);
    // The parent is still collapsed, so the child's rows cannot appear and nothing is reported
    // until the parent opens.
    EXPECT_EQ(0u, Tree->TakeChanges());
    parent->SetExpanded(true);
    EXPECT_EQ(tlcStruct, Tree->TakeChanges());
}

TEST_F(TNUXTreeListNodeTest, SelectionGoesThroughTheEngine)
{
    TNUXTreeListNode* node = Root->AddChild();
    node->SetSelected(true);
    EXPECT_TRUE(node->Selected());
    node->SetSelected(false);
    // The tree now turns selection down, and the node must follow that answer without raising an
    // error.
    Tree->RefuseSelection = true;
    node->SetSelected(true);
    EXPECT_FALSE(node->Selected());
}

TEST_F(TNUXTreeListNodeTest, AssignCopiesTheSubtreeButNotTheViewState)
{
    TNUXTreeListNode* source = Root->AddChild({u"s0", u"s1"});
    source->SetTag(7);
    // Any address would do here; the test only compares the pointer later.
    source->SetData(&Tree);
    source->SetImageIndex(3);
    source->SetChecked(true);
    source->SetCheckMarkEnabled(false);
    source->SetSelected(true);
    source->AddChild({u"c"})->AddChild({u"g"});
    source->SetExpanded(true);

    TNUXTreeListNode* copy = Root->AddChild({u"old"});
    copy->AddChild({u"old child"});
    // Assign replaces the old content: "old child" is gone and the one child left is the copied
    // "c" with its own child "g".
    copy->Assign(source);
    EXPECT_EQ(u"s0", copy->GetValue(0));
    EXPECT_EQ(u"s1", copy->GetValue(1));
    EXPECT_EQ(7, copy->Tag());
    EXPECT_EQ(&Tree, copy->Data());
    EXPECT_EQ(3, copy->ImageIndex());
    EXPECT_TRUE(copy->Checked());
    EXPECT_TRUE(copy->Expanded());
    // The source had its check mark disabled and was selected. Neither is carried over, unlike the
    // check and the expanded state.
    EXPECT_TRUE(copy->CheckMarkEnabled());
    EXPECT_FALSE(copy->Selected());
    ASSERT_EQ(1, copy->ChildrenCount());
    EXPECT_EQ(u"g", copy->Children(0)->Children(0)->Caption());

    // Its own subtree would be freed by the clearing.
    EXPECT_EQ(u"Cannot assign a node from its own subtree",
              ErrorOf<ENUXTreeListException>([&] { copy->Assign(copy->Children(0)); }));
    // The refusal comes before anything is cleared, so the child is still there.
    EXPECT_EQ(1, copy->ChildrenCount());
    copy->Assign(copy);
    EXPECT_EQ(u"s0", copy->Caption());
    // Assigning null empties the node of values and children.
    copy->Assign(nullptr);
    EXPECT_EQ(0, copy->ValuesCount());
    EXPECT_EQ(0, copy->ChildrenCount());
}

TEST_F(TNUXTreeListNodeTest, FindTestsALevelBeforeTheNext)
{
    auto nodes = AddNodes({u"a", u"b"});
    TNUXTreeListNode* deep = nodes[0]->AddChild({u"x"});
    TNUXTreeListNode* shallow = nodes[1]->AddChild({u"X"});
    TNUXTreeListNode* found = nullptr;
    int tag = 0;
    shallow->SetData(&tag);
    shallow->SetTag(42);

    // Without recursion only the top level is searched, and "x" lies one level lower.
    EXPECT_EQ(nullptr, Root->Find(u"x", 0, false));
    // Case is ignored, so both "x" and "X" match; the one under the first parent is met first.
    EXPECT_EQ(deep, Root->Find(u"X", 0, true));
    EXPECT_EQ(nodes[1], Root->Find(u"B", 0, false));
    EXPECT_EQ(shallow, Root->Find(&tag, true));
    // The cast picks the overload that compares tags, while the pointer overload above compares
    // Data.
    EXPECT_TRUE(Root->Find(found, NativeInt(42), true));
    EXPECT_EQ(shallow, found);
    EXPECT_FALSE(Root->Find(found, NativeInt(43), true));
    // A failed search resets the result, so the node found before does not linger.
    EXPECT_EQ(nullptr, found);

    UnicodeString order;
    Root->ForEach([&](TNUXTreeListNode* ANode) { order += ANode->Caption(); }, true);
    // Both top-level nodes come before their children; going depth first would give "axbX".
    EXPECT_EQ(u"abxX", order);
}

TEST_F(TNUXTreeListNodeTest, DestructionClearsWeakReferences)
{
    TNUXTreeListNode* node = Root->AddChild();
    TNUXTreeListNode* child = node->AddChild();
    TNUXTreeListNode* weak = nullptr;
    TNUXObjectLinks::Bind(child, weak);
    // The child goes down with its parent, and its destruction sets the bound pointer to null.
    Free(node);
    EXPECT_EQ(nullptr, weak);
    EXPECT_EQ(0, Root->ChildrenCount());
}
