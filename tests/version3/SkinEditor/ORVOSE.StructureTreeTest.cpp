// The structure tree of the test skin (Main masters List): the nodes of each
// mode with their images, names and check boxes, a rebuild that keeps expanded nodes, the
// top row and the selection, the watch that hears of a removed object, and
// the rules of dropping one node on another.
#include <gtest/gtest.h>

#include <string>

#include "tests/version3/SkinEditor/ORVOSE.EditorTestSupport.h"
#include "tests/version3/SkinEngine/PYX.SceneTestSupport.h"
#include "version3/SkinEditor/ORVOSE.StructureTree.h"

namespace v3 {
namespace {

// Checks the structure tree against a small running skin, from building the nodes to dropping one
// on another. SetUp puts a tree view on a host form, builds the test skin and finds its Main form;
// Build then fills the tree from that form in one mode and registers the shown objects with Watch.
// Shape turns the result into a string to compare, and Node finds the node of a named object by
// the object pointer stored in it. The tests look nodes up again after a rebuild instead of
// keeping node pointers across it.
class ORVOSEStructureTreeTest : public TV3EditorTest {
protected:
    void SetUp() override
    {
        TV3EditorTest::SetUp();
        // The tree is kept low on purpose of scrolling: the rebuild test needs more rows than fit,
        // as it asserts a top row above 0.
        MakeHost(300, 120);
        Tree = New<TNUXTreeView>(Host);
        Tree->SetParent(Host);
        Tree->SetBounds(0, 0, 300, 120);
        Watch = New<TORVOSEStructureWatch>();
        BuildTestSkin(nullptr);
        Main = dynamic_cast<TPYXScene*>(SkinEngineManager()->FindForm(u"Main"));
    }
    void TearDown() override
    {
        // The watch has no owner, so it is freed here. It goes first because a test's OnRemoved
        // may refer to that test's local variables, which are gone by now.
        Free(Watch);
        TV3EditorTest::TearDown();
    }
    void Build(Integer AMode)
    {
        TORVOSEStructureBuilder(Tree, AMode, Watch).Build(Main);
        Pump();
    }
    // "caption:image" per node, children in brackets.
    static std::string Shape(TNUXTreeViewNode* ANode)
    {
        // Works down the tree by calling itself: Body with two buttons gives "Body:4[Play:1
        // Seek:1]". The node passed in is not printed itself, so a call with the root starts at
        // the form.
        std::string out;
        for (Integer i = 0; i < ANode->ChildCount(); ++i) {
            TNUXTreeViewNode* child = ANode->Children(i);
            if (!out.empty())
                out += " ";
            out += StringToUtf8(child->Caption()) + ":" + std::to_string(child->ImageIndex());
            if (child->ChildCount() > 0)
                out += "[" + Shape(child) + "]";
        }
        return out;
    }
    // Layout items are tried first, then the controls of Body. A control in another container,
    // such as Add in Items, is not found, and an unknown name gives null.
    TNUXTreeViewNode* Node(const UnicodeString& AName)
    {
        TPYXLayoutCustomItem* item;
        if (SkinEngineManager()->FindLayoutItem(AName, item))
            return Tree->FindNodeByData(item);
        TObject* control = FindSkinControl(u"Body", AName);
        return control ? Tree->FindNodeByData(control) : nullptr;
    }

    TNUXTreeView* Tree = nullptr;
    TORVOSEStructureWatch* Watch = nullptr;
    TPYXScene* Main = nullptr;
};

TEST_F(ORVOSEStructureTreeTest, EachModeShowsItsKindsOfObjects)
{
    // A caption unlike the form's name shows that the top node is labelled by the caption.
    Main->SetCaption(u"Main window");
    // The controls mode leaves out the layout items, so Play and Seek move up from Body to stand
    // directly under the form. List is a form and stays in each mode.
    const std::pair<Integer, std::string> modes[] = {
        {StructureModeAll,
         "Main window:0[Body:4[Play:1 Seek:1] Tabs:2[PageA:4 PageB:4] EqSite - Eq:6 List:0[Items:4[Add:1]]]"},
        {StructureModeLayout, "Main window:0[Body:4 Tabs:2[PageA:4 PageB:4] EqSite - Eq:6 List:0[Items:4]]"},
        {StructureModeControls, "Main window:0[Play:1 Seek:1 List:0[Add:1]]"},
    };
    for (const auto& [mode, shape] : modes) {
        Build(mode);
        EXPECT_EQ(Shape(Tree->Root()), shape) << mode;
    }
    // The check boxes are the Visible flags; a master's child forms follow
    // its layout.
    TPYXLayoutCustomItem* tabs;
    ASSERT_TRUE(SkinEngineManager()->FindLayoutItem(u"Tabs", tabs));
    tabs->SetVisible(false);
    // The flag was changed on the item, not in the tree, so the tree is built again before the
    // boxes are read.
    Build(StructureModeAll);
    EXPECT_FALSE(Node(u"Tabs")->Checked());
    EXPECT_TRUE(Node(u"Body")->Checked());
}

TEST_F(ORVOSEStructureTreeTest, DisplayNamesOfUnnamedObjectsAndNothing)
{
    // Made without an owner, so the test frees it itself.
    auto* unnamed = New<TPYXButton>(nullptr);
    EXPECT_EQ(StructureDisplayName(unnamed), u"<TPYXButton>");
    EXPECT_EQ(StructureDisplayName(nullptr), u"<unassigned>");
    Free(unnamed);
}

TEST_F(ORVOSEStructureTreeTest, ARebuildKeepsExpandedNodesTheTopRowAndTheSelection)
{
    Build(StructureModeAll);
    Tree->Root()->Children(0)->SetExpanded(true);
    Node(u"Body")->SetExpanded(true);
    Node(u"Tabs")->SetExpanded(true);
    Pump();
    Tree->SetSelected(Node(u"PageB"));
    Tree->SetTopIndex(2);
    Pump();
    // The row is read back because the later check compares with what the tree accepted. A top row
    // of 0 would prove nothing, since a fresh tree starts there too.
    const Integer top = Tree->TopIndex();
    ASSERT_GT(top, 0);
    // A new control in Body is a structure change.
    AddTestControl<TPYXButton>(static_cast<TPYXLayoutContainer*>(Node(u"Body")->Data()), u"Stop", {0, 0, 10, 10},
                               TestButtonColor);
    Build(StructureModeAll);
    EXPECT_TRUE(Node(u"Body")->Expanded());
    EXPECT_TRUE(Node(u"Tabs")->Expanded());
    // PageA was not expanded before, so this catches a rebuild that simply expands whatever it
    // finds.
    EXPECT_FALSE(Node(u"PageA")->Expanded());
    ASSERT_NE(Tree->Selected(), nullptr);
    // The node is looked up anew, so the selection has to follow the object and not an old node.
    EXPECT_EQ(Tree->Selected(), Node(u"PageB"));
    EXPECT_EQ(Tree->TopIndex(), top);
    EXPECT_NE(Node(u"Stop"), nullptr);
}

TEST_F(ORVOSEStructureTreeTest, TheWatchHearsOfEachShownObjectThatGoes)
{
    std::vector<TComponent*> removed;
    // The list is a local captured by reference, so the handler is good only while this test's
    // body runs.
    Watch->OnRemoved = [&](TComponent* AComponent) { removed.push_back(AComponent); };
    Build(StructureModeAll);
    TPYXControl* seek = FindSkinControl(u"Body", u"Seek");
    EXPECT_TRUE(Watch->IsWatched(seek));
    Free(seek);
    ASSERT_EQ(removed.size(), 1u);
    // The control is already freed, so its pointer serves only as an address to compare and must
    // not be dereferenced.
    EXPECT_EQ(removed[0], seek);
    Build(StructureModeAll);
    EXPECT_EQ(Node(u"Seek"), nullptr);
    // Rebuilding often does not tell twice.
    Build(StructureModeAll);
    // The tree has been built three times by now. If each build registered Play again, its removal
    // would be told more than once and the count would pass 2: one for Seek, one for Play.
    Free(FindSkinControl(u"Body", u"Play"));
    EXPECT_EQ(removed.size(), 2u);
}

TEST_F(ORVOSEStructureTreeTest, DropRules)
{
    Build(StructureModeAll);
    // The tree's root is a holder above the visible rows; the form is its first child.
    TNUXTreeViewNode* form = Tree->Root()->Children(0);
    struct TCase {
        const char* What;
        TNUXTreeViewNode* Source;
        TNUXTreeViewNode* Target;
        bool Allowed;
    };
    // The table holds node pointers, so it is used up before the drops below change the skin.
    const TCase cases[] = {
        {"a control onto another container", Node(u"Play"), Node(u"PageA"), true},
        {"a control onto its own container", Node(u"Play"), Node(u"Body"), false},
        {"a control onto a control", Node(u"Play"), Node(u"Seek"), false},
        {"a control onto a grouping item", Node(u"Play"), Node(u"Tabs"), false},
        {"an item onto another item", Node(u"Body"), Node(u"PageA"), true},
        {"an item onto its parent", Node(u"PageA"), Node(u"Tabs"), false},
        {"an item onto itself", Node(u"Body"), Node(u"Body"), false},
        {"an item onto its own child", Node(u"Tabs"), Node(u"PageA"), false},
        {"an item onto a dock site", Node(u"Body"), Node(u"EqSite"), false},
        {"an item onto the form", Node(u"Body"), form, false},
        {"the form onto an item", form, Node(u"Body"), false},
        {"nothing", nullptr, Node(u"Body"), false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TORVOSEDragDropHelper::CanDrop(c.Source, c.Target), c.Allowed) << c.What;

    // The objects are taken from their nodes before the drop, so the checks look at the skin's own
    // container and parent, not at the tree.
    auto* play = static_cast<TPYXControl*>(Node(u"Play")->Data());
    ASSERT_TRUE(TORVOSEDragDropHelper::Drop(Node(u"Play"), Node(u"PageA")));
    EXPECT_EQ(play->Container(), Node(u"PageA")->Data());
    auto* body = static_cast<TPYXLayoutCustomItem*>(Node(u"Body")->Data());
    ASSERT_TRUE(TORVOSEDragDropHelper::Drop(Node(u"Body"), Node(u"PageB")));
    EXPECT_EQ(body->Parent(), Node(u"PageB")->Data());
    // Drop applies the same rule as CanDrop: a dock site takes no item, and the call reports
    // false.
    EXPECT_FALSE(TORVOSEDragDropHelper::Drop(Node(u"Body"), Node(u"EqSite")));
}

} // namespace
} // namespace v3
