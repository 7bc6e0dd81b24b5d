// The layout editor driven as a user does: nodes of its tree clicked, its
// tool buttons pressed, closed with its button or Esc; the edited box then
// holds what the copy held.
#include "version2/SkinEditor/ORVOSELayoutEditor.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/support/DialogScript.h"
#include "tests/version2/SkinEditor/ElementsTestSupport.h"
#include "version2/SkinEditor/ORVOSECustomObjects.h"
#include "version2/SkinEditor/ORVOSEFrames.h"
#include "version2/SkinEditor/ORVOSELayoutBox.h"
#include "version2/Toolkit/DrelvoButtons.h"
#include "version2/Toolkit/DrelvoCtrlsEx.h"
#include "version2/Toolkit/ORVOVirtualTreeView.h"

namespace v2 {
namespace {

// A fixed panel on top, one on the left and the client one.
constexpr const char* FixedPanels = R"(<layout>)"
                                    R"(<item Align="top" Control="TopPanel"/>)"
                                    R"(<item Align="left" Control="LeftPanel"/>)"
                                    R"(<item Align="client" Control="MainFrame"/>)"
                                    R"(</layout>)";

// Runs the modal layout editor on a box with three registered panels. EditLayout does not return
// until the form closes, so the clicks come from a script that the application's idle handler
// works through while the form is up. A test hands its steps to Edit and afterwards compares the
// box's tree as text.
class V2LayoutEditorTest : public TElementsTest {
protected:
    void SetUp() override
    {
        TElementsTest::SetUp();
        Application->SetOnIdle(TIdleEvent(&Script, &TDialogScript::Idle));
        Host->SetBounds(0, 0, 600, 400);
        Box = Make<TORVOSELayoutBox>(u"MainLayoutBox");
        Box->SetBounds(0, 0, 500, 350);
        Box->FriendlyTitle = u"Main Window";
        // The items refer to their controls by name, so the panels are named, given their parent
        // and registered before the layout is loaded.
        for (const char16_t* name : {u"TopPanel", u"LeftPanel", u"MainFrame"}) {
            auto* panel = New<TORVOSEPanel>(Box);
            panel->SetName(name);
            panel->SetParent(Box);
            SkinContainers()->Add(name, panel);
        }
        Box->LoadLayout(FixedPanels);
    }
    void TearDown() override
    {
        // The handler points at Script, a member of this fixture, so it is taken off before the
        // fixture goes away.
        Application->SetOnIdle({});
        TElementsTest::TearDown();
    }

    // Each step runs while the editor is shown, the last one closes it.
    void Edit(std::vector<std::function<void(TORVOSELayoutEditForm*)>> ASteps)
    {
        Script.Steps.clear();
        for (auto& step : ASteps)
            Script.Steps.push_back([step] {
                auto* form = TDialogScript::Modal<TORVOSELayoutEditForm>();
                ASSERT_TRUE(form);
                step(form);
            });
        Script.Next = 0;
        Script.RanOut = false;
        // True is expected after Esc as well as after the button, so the result does not tell
        // whether the layout was written back.
        EXPECT_TRUE(EditLayout(Box));
        EXPECT_EQ(Script.Next, Script.Steps.size()) << "every step ran inside the editor";
    }
    // Finds the first node with this caption, parents before children, and clicks its row.
    // Captions can repeat: "Custom" gives the layout's root, since that comes before any unnamed
    // group below it.
    static void ClickNode(TORVOSELayoutEditForm* AForm, const UnicodeString& ACaption)
    {
        TORVOVirtualTreeView* tree = AForm->TreeView();
        TORVOVirtualTreeViewNode* found = nullptr;
        std::function<void(TORVOVirtualTreeViewNode*)> walk = [&](TORVOVirtualTreeViewNode* ANode) {
            if (!found && ANode->Text() == ACaption)
                found = ANode;
            for (Integer i = 0; i < ANode->ChildCount(); ++i)
                walk(ANode->Children(i));
        };
        walk(tree->Root());
        ASSERT_TRUE(found) << WideToUtf8(ACaption);
        const TRect& row = found->Rect();
        Click(tree->ClientToScreen(TPoint{row.Right - 4, (row.Top + row.Bottom) / 2}));
        // Confirms that the click reached the row, so that later steps do not act on another
        // selection.
        ASSERT_EQ(tree->Selected(), found);
    }
    static void Click(TPoint APoint)
    {
        Press(APoint);
        Release(APoint);
    }
    static void Click(TControl* AControl) { Click(Centre(AControl)); }
    static void Close(TORVOSELayoutEditForm* AForm) { Click(AForm->OkButton()); }

    // Each item as "align:name" ("" for a group), children in brackets.
    static std::string Tree(TORVOLayoutCustomItem* AItem)
    {
        // Indexed by the item's alignment, so the order of the words has to follow that of the
        // alignment values.
        static const char* aligns[] = {"top", "bottom", "left", "right", "client"};
        auto* item = dynamic_cast<TORVOLayoutItem*>(AItem);
        // An unnamed item leaves nothing after the colon, so a group reads
        // "left:[left:LeftPanel,client:Container1]". The box's root shows as "client:".
        std::string text = std::string(aligns[AItem->Align()]) + ":" + WideToUtf8(item->GetControlName());
        if (AItem->GetCount() == 0)
            return text;
        text += "[";
        for (Integer i = 0; i < AItem->GetCount(); ++i)
            text += (i ? "," : "") + Tree(AItem->GetChild(i));
        return text + "]";
    }
    std::string BoxTree() const { return Tree(Box->Engine()->Root()); }

    TORVOSELayoutBox* Box = nullptr;
    TDialogScript Script;
};

TEST_F(V2LayoutEditorTest, TheEditorShowsTheBoxsItemsAndStartsWithNothingSelected)
{
    Edit({[](TORVOSELayoutEditForm* AForm) {
        EXPECT_EQ(AForm->Caption(), u"ORVO2: Layout Editor [Main Window]");
        EXPECT_EQ(AForm->ClientWidth(), 667);
        EXPECT_EQ(AForm->ClientHeight(), 542);
        // The box's root holds the document's item, which holds the panels.
        TORVOVirtualTreeViewNode* root = AForm->TreeView()->Root()->Children(0);
        EXPECT_EQ(root->Text(), u"Custom") << "the root places nothing";
        ASSERT_EQ(root->ChildCount(), 1);
        ASSERT_EQ(root->Children(0)->ChildCount(), 3);
        EXPECT_EQ(root->Children(0)->Children(1)->Text(), u"LeftPanel");
        EXPECT_TRUE(root->Children(0)->Expanded());
        // With nothing selected, the commands and the alignment list are all off.
        EXPECT_FALSE(AForm->AddContainerButton()->Enabled());
        EXPECT_FALSE(AForm->RemoveContainerButton()->Enabled());
        EXPECT_FALSE(AForm->AlignmentList()->Enabled());
        ClickNode(AForm, u"LeftPanel");
        EXPECT_TRUE(AForm->AddContainerButton()->Enabled());
        EXPECT_FALSE(AForm->RemoveContainerButton()->Enabled()) << "a fixed element is no custom container";
        EXPECT_EQ(AForm->AlignmentList()->Items()->Strings(AForm->AlignmentList()->ItemIndex()), u"Left");
        // The tree and the layout copy each hold a selection, and the editor keeps them on the
        // same item.
        EXPECT_EQ(AForm->LayoutBox()->SelectedItem(), AForm->SelectedItem()) << "the layout follows the tree";
        Close(AForm);
    }});
}

TEST_F(V2LayoutEditorTest, ItemsNamedLikeTheEditorsOwnControlsLeaveThemInPlace)
{
    // The playlist's container is "Container", as is the editor's panel
    // around its layout; the copy places neither.
    for (const char16_t* name : {u"Container", u"TreeView"}) {
        // These panels are children of the edited box and share their names with controls of the
        // editor form.
        auto* panel = New<TORVOSEPanel>(Box);
        panel->SetName(name);
        panel->SetParent(Box);
    }
    Box->LoadLayout(R"(<layout><item Align="top" Control="TreeView"/><item Align="client" Control="Container"/></layout>)");
    Edit({[this](TORVOSELayoutEditForm* AForm) {
        TControl* container = AForm->LayoutBox()->Parent();
        EXPECT_EQ(container->Name(), u"Container");
        // The editor's own panel keeps its place. Had the copy taken it for the item's control,
        // the layout would have moved it.
        EXPECT_EQ(container->BoundsRect(), (TRect{225, 56, 659, 488}));
        EXPECT_EQ(AForm->TreeView()->BoundsRect(), (TRect{8, 56, 217, 433}));
        EXPECT_EQ(AForm->TreeView()->Parent(), AForm);
        EXPECT_EQ(AForm->LayoutBox()->SaveLayout(), Box->SaveLayout()) << "the copy still names them";
        Close(AForm);
    }});
}

TEST_F(V2LayoutEditorTest, AddContainerWrapsTheSelectedItemOrAppendsToTheRoot)
{
    struct TCase {
        const char16_t* Selected;
        const char* Tree;
    };
    const TCase cases[] = {
        // The root: a top item after the document's one (siblings sorted by alignment).
        {u"Custom", "client:[top:Container1,client:[top:TopPanel,left:LeftPanel,client:MainFrame]]"},
        {u"LeftPanel", "client:[client:[top:TopPanel,left:[left:LeftPanel,client:Container1],client:MainFrame]]"},
        {u"MainFrame", "client:[client:[top:TopPanel,left:LeftPanel,client:[top:Container1,client:MainFrame]]]"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.Selected));
        // The case before has changed the box, so each one starts from the same three panels.
        Box->LoadLayout(FixedPanels);
        Edit({[&](TORVOSELayoutEditForm* AForm) {
            ClickNode(AForm, c.Selected);
            Click(AForm->AddContainerButton());
            Close(AForm);
        }});
        EXPECT_EQ(BoxTree(), c.Tree);
        TWinControl* container = SkinContainers()->Find(u"Container1");
        ASSERT_TRUE(container);
        // The container made in the editor ends up as a child of the edited box and not of the
        // copy.
        EXPECT_EQ(container->Parent(), Box);
        EXPECT_EQ(GetVirtualKind(container), vkVirtualContainer);
        // Frees the name, so that the next case gets Container1 again.
        RemoveCustomContainer(container);
    }
}

TEST_F(V2LayoutEditorTest, TheGroupTakesTheWrappedItemsPlaceAmongItsSiblings)
{
    // Two left items with different levels, so that the place of the new group among equals can be
    // told.
    Box->LoadLayout(R"(<layout><item Align="left" Level="0" Control="TopPanel"/>)"
                    R"(<item Align="left" Level="1" Control="LeftPanel"/>)"
                    R"(<item Align="client" Control="MainFrame"/></layout>)");
    Edit({[&](TORVOSELayoutEditForm* AForm) {
        ClickNode(AForm, u"LeftPanel");
        Click(AForm->AddContainerButton());
        Close(AForm);
    }});
    // The group takes the wrapped item's place: second of the left items.
    EXPECT_EQ(BoxTree(), "client:[client:[left:TopPanel,left:[left:LeftPanel,client:Container1],client:MainFrame]]");
    // The group has taken level 1 from the wrapped item. With level 0 it would compete with
    // TopPanel for the first place.
    EXPECT_EQ(Box->Engine()->Root()->GetChild(0)->GetChild(1)->Level(), 1);
}

TEST_F(V2LayoutEditorTest, RemoveContainerOnlyForCustomContainersAndALoneChildTakesItsGroupsPlace)
{
    Edit({[](TORVOSELayoutEditForm* AForm) {
              ClickNode(AForm, u"LeftPanel");
              Click(AForm->AddContainerButton());
          },
          [](TORVOSELayoutEditForm* AForm) {
              // The group the command made has no name.
              TORVOVirtualTreeViewNode* group = AForm->TreeView()->Root()->Children(0)->Children(0)->Children(1);
              ASSERT_EQ(group->Text(), u"Custom");
              // Selected directly, since ClickNode would find the box's root first under the
              // caption "Custom".
              AForm->TreeView()->Select(group);
              EXPECT_FALSE(AForm->RemoveContainerButton()->Enabled());
              ClickNode(AForm, u"Container1");
              EXPECT_TRUE(AForm->RemoveContainerButton()->Enabled());
              Click(AForm->RemoveContainerButton());
          },
          [](TORVOSELayoutEditForm* AForm) {
              // Without the container the group has one child left and is dissolved, so the
              // document's item has three direct children again.
              EXPECT_EQ(AForm->TreeView()->Root()->Children(0)->Children(0)->ChildCount(), 3);
              Headless().TypeKey(VK_ESCAPE);
          }});
    EXPECT_EQ(BoxTree(), "client:[client:[top:TopPanel,left:LeftPanel,client:MainFrame]]")
        << "the lone child took the group's place";
    EXPECT_FALSE(SkinContainers()->Find(u"Container1"));
    // Neither the container registry nor the list of virtual objects keeps a trace of the removed
    // container.
    EXPECT_EQ(VirtualObjects()->Count(), 0);
}

// Esc leaves the layout as it was, the container made meanwhile gone; Close
// writes the copy back.
TEST_F(V2LayoutEditorTest, EscapeLeavesTheLayoutAndCloseWritesItBack)
{
    const std::string before = BoxTree();
    auto addToTop = [](TORVOSELayoutEditForm* AForm) {
        // The first child of the document's item, which is TopPanel.
        TORVOLayoutCustomItem* top = AForm->LayoutBox()->Engine()->Root()->GetChild(0)->GetChild(0);
        const TRect r = top->Rect;
        // Clicks in the layout copy and not in the tree, so the selection has to travel the other
        // way, from the layout to the tree.
        Click(AForm->LayoutBox()->ClientToScreen(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}));
        ASSERT_TRUE(AForm->TreeView()->Selected());
        EXPECT_EQ(AForm->TreeView()->Selected()->Text(), u"TopPanel");
        Click(AForm->AddContainerButton());
    };
    Edit({[&](TORVOSELayoutEditForm* AForm) {
        addToTop(AForm);
        Headless().TypeKey(VK_ESCAPE);
    }});
    EXPECT_EQ(BoxTree(), before);
    // Esc also takes back the container made during the session. The second round relies on this,
    // as it expects the name Container1 again.
    EXPECT_FALSE(SkinContainers()->Find(u"Container1"));
    EXPECT_EQ(VirtualObjects()->Count(), 0);
    Edit({[&](TORVOSELayoutEditForm* AForm) {
        addToTop(AForm);
        Close(AForm);
    }});
    // The top item is wrapped in a top group, where it keeps its alignment and the container
    // becomes the client.
    EXPECT_EQ(BoxTree(), "client:[client:[top:[top:TopPanel,client:Container1],left:LeftPanel,client:MainFrame]]");
}

} // namespace
} // namespace v2
