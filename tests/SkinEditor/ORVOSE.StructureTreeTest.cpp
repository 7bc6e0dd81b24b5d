/*
 * Builds the structure tree from two linked skin forms and checks the nodes, their check marks,
 * and what survives a rebuild. The fixture makes the forms and an empty tree whose check and focus
 * handlers count into Events; the tests call Build with the wanted object types and then look
 * nodes up by their object. Since a build replaces the tree's content, nodes are looked up again
 * after each one instead of being kept.
 */
#include <gtest/gtest.h>

#include <functional>

#include "SkinEditor/ORVOSE.StructureTree.h"
#include "SkinEngine/Controls/PYX.Controls.Buttons.h"
#include "SkinEngine/Controls/PYX.Controls.Standalone.h"
#include "SkinEngine/Runtime/PYX.Graphics.h"
#include "SkinEngine/Runtime/PYX.Layout.Container.h"
#include "SkinEngine/Runtime/PYX.Layout.DockSite.h"
#include "SkinEngine/Runtime/PYX.Scene.h"
#include "tests/NUX/UI/UITestSupport.h"

namespace {

// Main: Body (container) with the buttons Play and an unnamed one, and the
// panel Group holding Stop; Back (texture, hidden); the dock site Site for
// Playlist. Playlist: a child form with the button Close. A button owned by
// Main without a parent.
class ORVOSEStructureTreeTest : public TNUXUITest {
public:
    // Both handlers share one counter, so a test can tell that a build fired neither of them.
    void Checked(TObject*, TNUXTreeListNode*) { ++Events; }
    void FocusChanged(TObject*) { ++Events; }

protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        StartUnits({&NUXObjectLinksUnit, &PYXGraphicsUnit, &PYXBindingUnit, &PYXLayoutUnit, &PYXControlsUnit,
                    &PYXLayoutContainerUnit, &PYXSceneUnit, &PYXLayoutDockSiteUnit});
        MakeHost(300, 400);
        Tree = New<TNUXTreeList>(Host);
        Tree->SetParent(Host);
        Tree->SetBounds(0, 0, 300, 400);
        Tree->Columns()->Add(u"Name");
        // Check boxes show whether an object is visible; the hidden Back is expected unchecked.
        Tree->OptionsView()->SetCheckBoxes(true);
        Tree->SetOnNodeChecked(TNUXTreeListNodeEvent(this, &ORVOSEStructureTreeTest::Checked));
        Tree->SetOnFocusedNodeChanged(TNotifyEvent(this, &ORVOSEStructureTreeTest::FocusChanged));
        // Passed to the builder as the component to be told when shown objects are freed.
        Notifier = New<TComponent>(nullptr);

        Main = MakeScene(u"Main", u"Main window");
        Playlist = MakeScene(u"Playlist", u"Playlist window");
        // This link brings Playlist into the tree when the tests build from Main alone.
        Playlist->SetMasterForm(Main);
        auto* body = Item<TPYXLayoutContainer>(Main->Layout(), u"Body");
        Play = Control<TPYXButton>(Main, body, u"Play");
        Control<TPYXButton>(Main, body, u"");
        auto* group = Control<TPYXPanel>(Main, body, u"Group");
        Control<TPYXButton>(Main, group, u"Stop");
        Item<TPYXLayoutTexture>(Main->Layout(), u"Back")->SetVisible(false);
        Item<TPYXLayoutDockSite>(Main->Layout(), u"Site")->SetControlName(u"Playlist");
        Control<TPYXButton>(Playlist, Item<TPYXLayoutContainer>(Playlist->Layout(), u"Client"), u"Close");
        // Owned by Main but never given a parent, so no layout item leads to it; the builder has
        // to find it through its owner.
        Loose = New<TPYXButton>(Main);
        Loose->SetName(u"Loose");
    }
    void TearDown() override
    {
        // The forms and the notifier were made without an owner, so they are freed here. Playlist
        // goes before Main, its master form.
        Free(Playlist);
        Free(Main);
        Free(Notifier);
        TNUXUITest::TearDown();
    }

    TPYXScene* MakeScene(const UnicodeString& AName, const UnicodeString& ACaption)
    {
        auto* scene = New<TPYXScene>(nullptr, 0);
        scene->SetName(AName);
        scene->SetCaption(ACaption);
        return scene;
    }
    template <class T>
    static T* Item(TPYXLayoutCustomItem* AParent, const UnicodeString& AName)
    {
        // Made without an owner; the parent set below ties the item to the form's layout.
        auto* item = New<T>(nullptr);
        item->SetName(AName);
        item->SetParent(AParent);
        return item;
    }
    template <class T>
    static T* Control(TComponent* AOwner, TPYXCustomVisualItem* AParent, const UnicodeString& AName)
    {
        // Owner and parent differ: the form owns the control, while the parent decides where it
        // stands in the tree.
        auto* control = New<T>(AOwner);
        control->SetName(AName);
        control->SetParent(AParent);
        return control;
    }
    void Build(TORVOSEDesignObjectTypes ATypes, TPYXForm* AForm)
    {
        TORVOSEStructureBuilder(Tree, ATypes).Build(AForm, Notifier);
    }
    // Each node as depth, text and image, depth first.
    std::vector<std::tuple<Integer, std::string, Integer>> Nodes()
    {
        std::vector<std::tuple<Integer, std::string, Integer>> nodes;
        // A std::function, because the lambda has to call itself by name. The root itself is not
        // listed; the walk starts with its children.
        std::function<void(TNUXTreeListNode*)> walk = [&](TNUXTreeListNode* ANode) {
            for (Integer i = 0; i < ANode->ChildrenCount(); ++i) {
                TNUXTreeListNode* child = ANode->Children(i);
                nodes.emplace_back(child->Level(), StringToUtf8(child->Values(0)), child->ImageIndex());
                walk(child);
            }
        };
        walk(Tree->RootNode());
        return nodes;
    }
    // Searches the whole tree by the node's object and gives null when the object is not shown,
    // which the tests use to prove absence.
    TNUXTreeListNode* NodeOf(TObject* AObject) { return Tree->RootNode()->Find(AObject, true); }

    TNUXTreeList* Tree = nullptr;
    TComponent* Notifier = nullptr;
    TPYXScene* Main = nullptr;
    TPYXScene* Playlist = nullptr;
    TPYXButton* Play = nullptr;
    TPYXButton* Loose = nullptr;
    int Events = 0;
};

using TStructureNodes = std::vector<std::tuple<Integer, std::string, Integer>>;

TEST_F(ORVOSEStructureTreeTest, ShowsFormsLayoutItemsAndControls)
{
    Build({dotLayoutItem, dotControl}, Main);
    // Levels are compared relative to Main's node, so the test does not depend on the number the
    // tree gives its top level.
    const Integer top = NodeOf(Main)->Level();
    // Playlist stands beside Main and not below Site, which just names it. An unnamed control
    // shows its class name in angle brackets, and Loose comes last at the top level.
    EXPECT_EQ(Nodes(), (TStructureNodes{{top, "Main window", 0},
                                        {top + 1, "Body", 4},
                                        {top + 2, "Play", 1},
                                        {top + 2, "<TPYXButton>", 1},
                                        {top + 2, "Group", 7},
                                        {top + 3, "Stop", 1},
                                        {top + 1, "Back", 3},
                                        {top + 1, "Site - Playlist", 6},
                                        {top, "Playlist window", 0},
                                        {top + 1, "Client", 4},
                                        {top + 2, "Close", 1},
                                        {top, "Loose", 8}}));
    EXPECT_FALSE(NodeOf(Main)->CheckMarkEnabled());
    EXPECT_TRUE(NodeOf(Main)->Checked());
    // Index 1 because Body, Back and Site were added to the layout in that order.
    EXPECT_FALSE(NodeOf(Main->Layout()->GetItem(1))->Checked()) << "Back is hidden";
    EXPECT_TRUE(NodeOf(Play)->Checked());
    // The builder sets check marks while the handlers are attached to the tree, yet none of that
    // may reach them.
    EXPECT_EQ(Events, 0);
}

TEST_F(ORVOSEStructureTreeTest, ControlsOnlyStandAtTheLevelOfTheirLayoutItem)
{
    Build({dotControl}, Main);
    const Integer top = NodeOf(Main)->Level();
    // Body is left out here, so Play moves up from top + 2 to the level Body had and hangs
    // directly below Main.
    EXPECT_EQ(NodeOf(Play)->Level(), top + 1);
    EXPECT_EQ(NodeOf(Play)->Parent(), NodeOf(Main));
    EXPECT_EQ(NodeOf(Main->Layout()->GetItem(0)), nullptr);

    // The same tree is built again with the other type, so the control nodes of the first build
    // must be gone.
    Build({dotLayoutItem}, Main);
    EXPECT_EQ(NodeOf(Play), nullptr);
    EXPECT_EQ(NodeOf(Loose), nullptr);
}

TEST_F(ORVOSEStructureTreeTest, RebuildKeepsExpansionAndFocusWithoutEvents)
{
    Build({dotLayoutItem, dotControl}, Main);
    TPYXLayoutCustomItem* body = Main->Layout()->GetItem(0);
    NodeOf(Main)->SetExpanded(true);
    NodeOf(body)->SetExpanded(true);
    Tree->SetFocusedNode(NodeOf(Play));
    // Expanding and focusing by hand may raise events; the count starts again so that it covers
    // the rebuild alone.
    Events = 0;

    Build({dotLayoutItem, dotControl}, Main);
    EXPECT_TRUE(NodeOf(Main)->Expanded());
    EXPECT_TRUE(NodeOf(body)->Expanded());
    // Never expanded, so this shows that the state is kept per object and not simply set for all
    // nodes.
    EXPECT_FALSE(NodeOf(Playlist)->Expanded());
    ASSERT_NE(Tree->FocusedNode(), nullptr);
    // Compared by object, since the focused node after the rebuild need not be the node focused
    // before.
    EXPECT_EQ(Tree->FocusedNode()->Data(), Play);
    EXPECT_EQ(Events, 0);
    // The handlers are back.
    NodeOf(Play)->SetChecked(false);
    EXPECT_EQ(Events, 1);
}

TEST_F(ORVOSEStructureTreeTest, NoFormGivesAnEmptyTreeAndFreedObjectsAreNotified)
{
    Build({dotLayoutItem, dotControl}, Main);
    EXPECT_GT(Tree->RootNode()->ChildrenCount(), 0);
    Build({dotLayoutItem, dotControl}, nullptr);
    EXPECT_EQ(Tree->RootNode()->ChildrenCount(), 0);

    EXPECT_EQ(ORVOSEDisplayName(nullptr), u"<unassigned>");
    // The notifier hears of a shown object's end.
    struct TWatcher : TComponent {
        using TComponent::TComponent;
        TComponent* Removed = nullptr;
        void Notification(TComponent* AComponent, TOperation AOperation) override
        {
            TComponent::Notification(AComponent, AOperation);
            if (AOperation == opRemove)
                Removed = AComponent;
        }
    };
    // Takes the place of the fixture's notifier for this build, so that the removal can be seen.
    auto* watcher = New<TWatcher>(nullptr);
    TORVOSEStructureBuilder(Tree, {dotControl}).Build(Main, watcher);
    // Freed ahead of its owner Main; Loose is then used just as an address to compare, never
    // dereferenced.
    Free(Loose);
    EXPECT_EQ(watcher->Removed, Loose);
    Free(watcher);
}

} // namespace
