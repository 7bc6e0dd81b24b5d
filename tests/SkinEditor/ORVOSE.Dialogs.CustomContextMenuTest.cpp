// The custom context-menu editor over a menu of the running skin, headless.
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.CustomContextMenu.h"

#include <gtest/gtest.h>

#include <memory>

#include "NUX/Base/NUX.FileFormats.XML.h"
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Controls/NUX.UI.TreeList.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "SkinEditor/ORVOSE.SkinRuntime.Manager.h"
#include "SkinEngine/Controls/PYX.Controls.h"
#include "SkinEngine/Document/PYX.Schema.h"
#include "SkinEngine/Providers/PYX.Providers.Custom.ContextMenu.h"
#include "SkinEngine/Runtime/PYX.Layout.h"
#include "SkinEngine/Runtime/PYX.Manager.Classes.h"
#include "SkinEngine/Runtime/PYX.Manager.h"
#include "SkinEngine/Runtime/PYX.Scene.h"
#include "platform/classes/Stream.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Menus.h"
#include "tests/NUX/Controls/DialogTestSupport.h"

namespace {

// Builds one menu for each test: Play with the children Sub and a link to the menu Other, followed
// by a separator. That makes 2 top-level items and 4 tree nodes, the numbers that the tests count
// on.
class ORVOSECustomContextMenuTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        StartUnits({&NUXMUIUnit, &NUXUIButtonsUnit, &NUXUIDialogsUnit, &PYXGraphicsUnit, &PYXBindingUnit,
                    &PYXLayoutUnit, &PYXControlsUnit, &PYXSceneUnit, &PYXManagerUnit,
                    &PYXProvidersCustomContextMenuUnit});
        Runtime = std::make_unique<TORVOSESkinRuntimeManager>(SkinEngineManager());
        SetORVOSESkinRuntime(Runtime.get());
        Application->SetOnIdle(TIdleEvent(&Script, &TDialogScript::Idle));
        // Created ahead of the main menu because one of its items links to it.
        Other = AddMenu(u"Other");
        Menu = AddMenu(u"Main");
        TPYXCustomContextMenuItem* play = Menu->CreateContextMenuItem();
        play->SetCaption(u"Play");
        Menu->Items()->Add(play);
        TPYXCustomContextMenuItem* sub = play->Add();
        // Sub has a name but no caption, so the tree has to fall back on the name to show it.
        sub->SetName(u"Sub");
        sub->SetRadioGroupIndex(2);
        play->AddLink()->SetLinkMenu(Other);
        TPYXCustomContextMenuItem* rule = Menu->CreateContextMenuItem();
        rule->SetCaption(u"-");
        Menu->Items()->Add(rule);
    }
    void TearDown() override
    {
        Application->SetOnIdle({});
        // Both menus were added to the manager's custom providers and are not freed here one by
        // one, so Menu and Other must not be used after this call.
        SkinEngineManager()->Clear();
        SetORVOSESkinRuntime(nullptr);
        TNUXUITest::TearDown();
    }
    TPYXCustomContextMenu* AddMenu(const UnicodeString& AName)
    {
        auto* menu = New<TPYXCustomContextMenu>(nullptr);
        menu->SetName(AName);
        SkinEngineManager()->CustomProviders()->Add(menu);
        return menu;
    }
    void RunScript(std::vector<std::function<void()>> ASteps)
    {
        Script.Next = 0;
        Script.RanOut = false;
        Script.Steps = std::move(ASteps);
    }
    // Gives null while some other form is on top, so a step that may run at such a moment has to
    // check the result.
    static TORVOSECustomContextMenuEditorDialog* Dialog()
    {
        return TDialogScript::Modal<TORVOSECustomContextMenuEditorDialog>();
    }
    // The menu as the skin's schema writes it.
    std::string MenuXML()
    {
        TNUXXMLDocument document;
        TPYXSchema schema(nullptr);
        // Saves the whole menu with its items into one string. A link is written by the name of
        // its target, so equal strings also mean that links point to menus of the same name.
        schema.SaveObject(Menu, document.Add("item"));
        TMemoryStream stream;
        document.SaveToStream(&stream);
        return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
    }
    // Lists the captions below a node, parents before their children, and adds two spaces per
    // level. The fixture's menu gives "Play", "  Sub", "  [Other]" and "-".
    static std::vector<UnicodeString> Texts(TNUXTreeListNode* ANode)
    {
        std::vector<UnicodeString> texts;
        for (Integer i = 0; i < ANode->ChildrenCount(); ++i) {
            texts.push_back(ANode->Children(i)->Values(0));
            for (const UnicodeString& text : Texts(ANode->Children(i)))
                texts.push_back(u"  " + text);
        }
        return texts;
    }

    std::unique_ptr<TORVOSESkinRuntimeManager> Runtime;
    TDialogScript Script;
    TPYXCustomContextMenu* Other = nullptr;
    TPYXCustomContextMenu* Menu = nullptr;
};

TEST_F(ORVOSECustomContextMenuTest, CloseRestoresTheMenuAsItWasAndSaveKeepsTheEdits)
{
    const std::string before = MenuXML();
    ASSERT_NE(before.find("Other"), std::string::npos) << "the link is stored by name";
    std::vector<UnicodeString> shown;
    Integer itemsWhileOpen = -1;
    // One set of edits is used twice, first to be thrown away and then to be kept: it removes Sub,
    // renames Play to Pause and adds a sub-item.
    auto edit = [&] {
        TORVOSECustomContextMenuEditorDialog* d = Dialog();
        ASSERT_NE(d, nullptr);
        shown = Texts(d->tvStructure->RootNode());
        itemsWhileOpen = Menu->Items()->Count();
        TNUXTreeListNode* play = d->tvStructure->RootNode()->Children(0);
        // Sub is given both the focus and the selection, so the remove command has an unambiguous
        // target.
        d->tvStructure->SetFocusedNode(play->Children(0));
        play->Children(0)->SetSelected(true);
        d->acRemove->Execute();
        static_cast<TPYXCustomContextMenuItem*>(d->ItemOf(play))->SetCaption(u"Pause");
        // The focus returns to Play because the new sub-item is created below the focused node.
        d->tvStructure->SetFocusedNode(play);
        d->acAddSubItem->Execute();
    };
    RunScript({edit, [] { Dialog()->btnCancel->Click(); }});
    EXPECT_FALSE(TORVOSECustomContextMenuEditorDialog::Execute(0, Menu));
    EXPECT_EQ(shown, (std::vector<UnicodeString>{u"Play", u"  Sub", u"  [Other]", u"-"}));
    EXPECT_EQ(itemsWhileOpen, 0) << "the tree holds the items while open";
    EXPECT_EQ(MenuXML(), before);
    // The link is fetched anew from the menu after the dialog has closed. Item pointers taken
    // earlier may be stale, because the menu is restored to its former state.
    auto* link = dynamic_cast<TPYXCustomContextMenuItemLink*>(Menu->Items()->Items(0)->Items(1));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->LinkMenu(), Other) << "the link is resolved again";

    RunScript({[] { Dialog()->btnOK->Click(); }});
    EXPECT_TRUE(TORVOSECustomContextMenuEditorDialog::Execute(0, Menu));
    EXPECT_EQ(MenuXML(), before) << "Save without changes";

    RunScript({edit, [] { Dialog()->btnOK->Click(); }});
    EXPECT_TRUE(TORVOSECustomContextMenuEditorDialog::Execute(0, Menu));
    TMenuItem* play = Menu->Items()->Items(0);
    EXPECT_EQ(static_cast<TPYXCustomContextMenuItem*>(play)->Caption(), u"Pause");
    // Play had two children; Sub was removed and one item added, so there are two again, the link
    // now first.
    ASSERT_EQ(play->Count(), 2);
    EXPECT_NE(dynamic_cast<TPYXCustomContextMenuItemLink*>(play->Items(0)), nullptr) << "Sub was removed";
    // Compares the exact class, so a link item would not pass for a plain one.
    EXPECT_EQ(play->Items(1)->ClassType(), TPYXCustomContextMenuItem::StaticClass()) << "the new sub-item is last";
}

TEST_F(ORVOSECustomContextMenuTest, CommandsFollowTheFocusedItem)
{
    RunScript({[&] {
                   TORVOSECustomContextMenuEditorDialog* d = Dialog();
                   TNUXTreeListNode* play = d->tvStructure->RootNode()->Children(0);
                   // Child 1 of Play is the link, since Sub was added before it.
                   TNUXTreeListNode* link = play->Children(1);
                   EXPECT_EQ(link->ImageIndex(), 2);
                   EXPECT_EQ(d->tvStructure->RootNode()->Children(1)->ImageIndex(), 1) << "separator";
                   d->tvStructure->SetFocusedNode(link);
                   link->SetSelected(true);
                   // A link only refers to another menu, so it cannot take children of its own.
                   // Adding below it is disabled, while removing it stays possible.
                   EXPECT_FALSE(d->acAddSubItem->Enabled());
                   EXPECT_FALSE(d->acAddSubItemLink->Enabled());
                   EXPECT_TRUE(d->acRemove->Enabled());
                   // Each flag starts as the opposite of the expected answer, so the handler has
                   // to set both. Dropping into a link is refused, and dropping before it is
                   // allowed.
                   bool intoLink = true, beforeLink = false;
                   d->tvStructure->OnDragSortingNodeOver()(d->tvStructure, link, dtimInto, intoLink);
                   d->tvStructure->OnDragSortingNodeOver()(d->tvStructure, link, dtimBefore, beforeLink);
                   EXPECT_FALSE(intoLink);
                   EXPECT_TRUE(beforeLink);

                   d->acAdd->Execute(); // beside the link, below Play
                   EXPECT_EQ(d->tvStructure->FocusedNode()->Parent(), play);
                   // A new item has neither caption nor name, so the tree shows its class name in
                   // angle brackets.
                   EXPECT_EQ(d->tvStructure->FocusedNode()->Values(0), u"<TPYXCustomContextMenuItem>");

                   // Selecting the top-level nodes is enough to empty the tree, because children
                   // go with their parent.
                   for (Integer i = 0; i < d->tvStructure->RootNode()->ChildrenCount(); ++i)
                       d->tvStructure->RootNode()->Children(i)->SetSelected(true);
                   d->acRemove->Execute();
                   EXPECT_FALSE(d->btnTest->Enabled()) << "nothing to test";
                   d->btnCancel->Click();
               }});
    TORVOSECustomContextMenuEditorDialog::Execute(0, Menu);
    EXPECT_FALSE(Script.RanOut);
    // All items were removed in the dialog, yet after Cancel both top-level items are back.
    EXPECT_EQ(Menu->Items()->Count(), 2);
}

TEST_F(ORVOSECustomContextMenuTest, TestPopsTheItemsUpAndTheTreeKeepsThemForSave)
{
    const std::string before = MenuXML();
    // Counts the menu's items at the moment it pops up. It derives from TObject so that its method
    // can serve as an event handler.
    struct TPopupSeen : TObject {
        TPYXCustomContextMenu* Menu = nullptr;
        Integer Items = -1;
        void Popup(TObject*) { Items = Menu->Items()->Count(); }
    } seen;
    seen.Menu = Menu;
    Menu->SetOnPopup(TNotifyEvent(&seen, &TPopupSeen::Popup));
    bool shown = false;
    Integer itemsAfterTest = -1, nodesAfterTest = -1;
    // The click runs the menu's own loop and returns once the menu has closed. The next step
    // therefore runs inside this one, and the third after it.
    RunScript({[] { Dialog()->btnTest->Click(); },
               // The menu loop runs the next step while the pop-up is open.
               [&] {
                   TNUXMenuCustomBar* active = TNUXMenuController::ActiveMenu();
                   shown = active != nullptr;
                   if (active)
                       active->CloseMenu();
               },
               [&] {
                   TORVOSECustomContextMenuEditorDialog* d = Dialog();
                   ASSERT_NE(d, nullptr);
                   itemsAfterTest = Menu->Items()->Count();
                   nodesAfterTest = Integer(Texts(d->tvStructure->RootNode()).size());
                   d->btnOK->Click();
               }});
    EXPECT_TRUE(TORVOSECustomContextMenuEditorDialog::Execute(0, Menu));
    // The handler points to a local of this test, so it is removed before that local goes out of
    // scope.
    Menu->SetOnPopup({});
    EXPECT_FALSE(Script.RanOut);
    // The items move from the tree into the menu for the pop-up and back again afterwards: 2
    // during the test, 0 after it.
    EXPECT_EQ(seen.Items, 2) << "the menu pops up with its items";
    EXPECT_TRUE(shown);
    EXPECT_EQ(itemsAfterTest, 0) << "the tree owns them again";
    EXPECT_EQ(nodesAfterTest, 4);
    EXPECT_EQ(MenuXML(), before) << "Save after a test stores every item";
}

TEST_F(ORVOSECustomContextMenuTest, AFailingTestOrSaveLeavesNothingHalfMoved)
{
    const std::string before = MenuXML();
    struct TFailingPopup : TObject {
        void Popup(TObject*) { throw Exception(u"no pop-up"); }
    } failing;
    Menu->SetOnPopup(TNotifyEvent(&failing, &TFailingPopup::Popup));
    bool raised = false;
    Integer itemsAfterTest = -1, nodesAfterTest = -1;
    // A foreign parent item that will take one of the menu's items away below.
    std::unique_ptr<TMenuItem, void (*)(TObject*)> holder(New<TMenuItem>(nullptr), [](TObject* P) { Free(P); });
    RunScript({[&] {
                   TORVOSECustomContextMenuEditorDialog* d = Dialog();
                   try {
                       // Called directly, not through the button, so that the exception from the
                       // pop-up handler arrives in this catch block.
                       d->TestMenu();
                   } catch (const Exception&) {
                       raised = true;
                   }
                   itemsAfterTest = Menu->Items()->Count();
                   nodesAfterTest = Integer(Texts(d->tvStructure->RootNode()).size());
                   // An item that cannot go back into the menu makes Save fail.
                   holder->Add(d->ItemOf(d->tvStructure->RootNode()->Children(1)));
                   d->btnOK->Click();
               }});
    // The error must leave Execute and reach the caller, and the menu has to be whole again by
    // then.
    EXPECT_THROW(TORVOSECustomContextMenuEditorDialog::Execute(0, Menu), EMenuError);
    EXPECT_TRUE(raised);
    EXPECT_EQ(itemsAfterTest, 0) << "the items are taken out again";
    EXPECT_EQ(nodesAfterTest, 4);
    // Removes the handler, which points to a local of this test, before the menu is used again.
    Menu->SetOnPopup({});
    EXPECT_EQ(MenuXML(), before) << "the failed Save restored the backup";
}

} // namespace
