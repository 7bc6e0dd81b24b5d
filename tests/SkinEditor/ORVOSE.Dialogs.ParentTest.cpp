// The parent and forms dialogs over the skin engine's manager, headless.
#include <gtest/gtest.h>

#include <memory>

#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Controls/NUX.UI.Editors.Text.h"
#include "NUX/Controls/NUX.UI.TreeList.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.EditName.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.Forms.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.Parent.h"
#include "SkinEditor/ORVOSE.SkinRuntime.Manager.h"
#include "SkinEngine/Runtime/PYX.Layout.Container.h"
#include "SkinEngine/Runtime/PYX.Layout.DockSite.h"
#include "SkinEngine/Runtime/PYX.Scene.Controller.h"
#include "SkinEngine/Runtime/PYX.Scene.h"
#include "tests/NUX/Controls/DialogTestSupport.h"

namespace {

// Fixture for the parent dialog and the forms dialog. Each test starts from a main scene whose
// layout holds the containers Left and Right, with the control Play under Left. Dialogs that are
// loaded without being shown are inspected directly; modal ones are driven by Script, whose steps
// run from the application's idle event while Execute or CreateForm waits.
class ORVOSEParentAndFormsTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        // The engine units are started before the runtime manager and the scene, which both take
        // SkinEngineManager().
        StartUnits({&NUXUIButtonsUnit, &NUXUIDialogsUnit, &PYXGraphicsUnit, &PYXBindingUnit, &PYXLayoutUnit,
                    &PYXControlsUnit, &PYXLayoutContainerUnit, &PYXSceneUnit, &PYXLayoutDockSiteUnit,
                    &PYXSceneControllerUnit, &PYXManagerUnit});
        Runtime = std::make_unique<TORVOSESkinRuntimeManager>(SkinEngineManager());
        // The global gets a raw pointer while Runtime keeps ownership, so TearDown has to clear it
        // before the unique_ptr member is destroyed.
        SetORVOSESkinRuntime(Runtime.get());
        Main = New<TPYXMainScene>(SkinEngineManager(), 0);
        Main->SetName(u"ORVOMainForm");
        Left = AddContainer(u"Left");
        Right = AddContainer(u"Right");
        Control = New<TPYXControl>(Main);
        Control->SetName(u"Play");
        // Left is the parent that the dialog has to find and focus in the tests below.
        Control->SetParent(Left);
        Application->SetOnIdle(TIdleEvent(&Script, &TDialogScript::Idle));
    }
    void TearDown() override
    {
        // The idle handler points into this fixture, so it is detached before the objects its
        // steps could touch are torn down.
        Application->SetOnIdle({});
        SkinEngineManager()->Clear();
        Free(Main);
        SetORVOSESkinRuntime(nullptr);
        TNUXUITest::TearDown();
    }
    // New containers land directly under the main scene's layout; a test that needs a deeper item
    // moves it with SetParent afterwards.
    TPYXLayoutContainer* AddContainer(const UnicodeString& AName)
    {
        auto* item = New<TPYXLayoutContainer>(nullptr);
        item->SetName(AName);
        item->SetParent(Main->Layout());
        return item;
    }
    // Loads a new script and rewinds it. Next starts at 0 again, so after a dialog closes it tells
    // how many steps that run took.
    void Run(std::vector<std::function<void()>> ASteps)
    {
        Script.Steps = std::move(ASteps);
        Script.Next = 0;
        Script.RanOut = false;
    }

    std::unique_ptr<TORVOSESkinRuntimeManager> Runtime;
    TDialogScript Script;
    TPYXMainScene* Main = nullptr;
    TPYXLayoutContainer* Left = nullptr;
    TPYXLayoutContainer* Right = nullptr;
    TPYXControl* Control = nullptr;
};

TEST_F(ORVOSEParentAndFormsTest, OnlyControlsAndLayoutItemsHaveAParentToChoose)
{
    // A bare TComponent is neither a control nor a layout item, so Execute has to refuse it and
    // return false.
    TPYXObjectPtr<TComponent> other(New<TComponent>(nullptr));
    EXPECT_FALSE(TORVOSEParentEditorForm::Execute(nullptr, other.get()));
    EXPECT_EQ(Script.Next, 0u) << "nothing was shown";
}

TEST_F(ORVOSEParentAndFormsTest, TheTreeListsTheCandidatesUnderTheirLayoutAndFocusesTheParent)
{
    TPYXObjectPtr<TORVOSEParentEditorForm> form(New<TORVOSEParentEditorForm>(nullptr));
    TComPtr<IORVOSEParentPropertyCustomAdapter> adapter(New<TORVOSEParentPropertyControlAdapter>(Control));
    // Load fills the tree without showing the form, so the nodes can be checked here without a
    // script.
    form->Load(adapter.Get());
    TNUXTreeListNode* top = form->tvParents->RootNode()->Children(0);
    EXPECT_EQ(top->Caption(), u"ORVOMainForm") << "the layout's own node, without data";
    EXPECT_EQ(top->Data(), nullptr);
    EXPECT_NE(top->Find(Right, true), nullptr);
    // SetUp put the control under Left, so that node is the one focused after loading.
    EXPECT_EQ(form->SelectedParent(), Left);
    EXPECT_TRUE(form->btnOk->Enabled());
    // This node's Data is null, so focusing it leaves no parent to choose and OK goes off.
    form->tvParents->SetFocusedNode(top);
    EXPECT_FALSE(form->btnOk->Enabled()) << "a layout's own node is no parent";
}

TEST_F(ORVOSEParentAndFormsTest, OkMovesTheControlAndALayoutItemMayNotGoBelowItself)
{
    // The first step picks Right in the tree and the second presses OK; both run inside the
    // Execute call below.
    Run({[&] {
             auto* form = TDialogScript::Modal<TORVOSEParentEditorForm>();
             form->tvParents->SetFocusedNode(form->tvParents->RootNode()->Find(Right, true));
         },
         [] { TDialogScript::Modal<TORVOSEParentEditorForm>()->btnOk->Click(); }});
    // By the time Execute returns true the control has already been moved; the caller has nothing
    // left to save.
    EXPECT_TRUE(TORVOSEParentEditorForm::Execute(nullptr, Control));
    EXPECT_EQ(Control->Parent(), Right);

    TPYXLayoutContainer* inner = AddContainer(u"Inner");
    // Moving Inner from the layout to Left makes it a descendant of the item about to be edited.
    // Offering it as a parent would allow a cycle in the layout tree.
    inner->SetParent(Left);
    TPYXObjectPtr<TORVOSEParentEditorForm> form(New<TORVOSEParentEditorForm>(nullptr));
    TComPtr<IORVOSEParentPropertyCustomAdapter> adapter(New<TORVOSEParentPropertyLayoutItemAdapter>(Left));
    form->Load(adapter.Get());
    EXPECT_EQ(form->tvParents->RootNode()->Find(inner, true), nullptr) << "its own child";
    EXPECT_EQ(form->tvParents->RootNode()->Find(Left, true), nullptr) << "itself";
    EXPECT_NE(form->tvParents->RootNode()->Find(Right, true), nullptr);
}

TEST_F(ORVOSEParentAndFormsTest, TheFormsDialogCreatesAndDeletesCustomForms)
{
    SkinEngineManager()->AddCustomForm(u"Playlist")->SetMasterForm(Main);
    TPYXObjectPtr<TORVOSEFormsEditorDialog> dialog(New<TORVOSEFormsEditorDialog>(nullptr));
    ASSERT_EQ(dialog->lvTable->RootNode()->ChildrenCount(), 1) << "the master scene is not listed";
    // Column 1 shows the name of the form's master.
    EXPECT_EQ(dialog->lvTable->RootNode()->Children(0)->Values(1), u"ORVOMainForm");
    EXPECT_FALSE(dialog->btnDelete->Enabled());

    // CreateForm opens the name dialog with NewForm already suggested; the second step accepts it
    // unchanged.
    Run({[] {
             auto* form = TDialogScript::Modal<TORVOSEEditNameForm>();
             EXPECT_EQ(form->edName->Text(), u"NewForm");
         },
         [] { TDialogScript::Modal<TORVOSEEditNameForm>()->bOk->Click(); }});
    EXPECT_TRUE(dialog->CreateForm());
    TPYXForm* created = SkinEngineManager()->FindForm(u"NewForm");
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(created->IsCustomForm());
    // The test never chose a master: the new form gets the main scene by itself.
    EXPECT_EQ(created->MasterForm(), Main);
    TPYXLayoutCustomItem* client = nullptr;
    // The new form comes with a layout item named after it plus "Client", so NewForm gives
    // NewFormClient.
    EXPECT_TRUE(SkinEngineManager()->FindLayoutItem(u"NewFormClient", client));
    EXPECT_EQ(dialog->lvTable->RootNode()->ChildrenCount(), 2);

    // Both rows are selected so that a single DeleteSelected call has two forms to remove.
    for (Integer i = 0; i < 2; ++i)
        dialog->lvTable->RootNode()->Children(i)->SetSelected(true);
    bool asked = false;
    Run({[&asked] {
        // The button is looked up by its caption and may be absent, hence the null test; asked
        // records that the question really appeared.
        if (TNUXButton* ok = DialogButton(TNUXDialogsStrs::ButtonCaptions[mbOK])) {
            asked = true;
            ok->Click();
        }
    }});
    EXPECT_TRUE(dialog->DeleteSelected());
    EXPECT_TRUE(asked);
    EXPECT_EQ(Script.Next, 1u) << "one question for both";
    EXPECT_EQ(SkinEngineManager()->FindForm(u"NewForm"), nullptr);
    EXPECT_EQ(SkinEngineManager()->FindForm(u"Playlist"), nullptr);
    EXPECT_EQ(dialog->lvTable->RootNode()->ChildrenCount(), 0);
}

TEST_F(ORVOSEParentAndFormsTest, ReorderingRefillsOnlyTheCustomFormsSlots)
{
    TPYXForm* a = SkinEngineManager()->AddCustomForm(u"A");
    TPYXForm* b = SkinEngineManager()->AddCustomForm(u"B");
    TPYXObjectPtr<TORVOSEFormsEditorDialog> dialog(New<TORVOSEFormsEditorDialog>(nullptr));
    std::vector<TPYXForm*>& forms = SkinEngineManager()->Forms();
    // The manager's list holds the main scene among the custom forms, so its index is noted before
    // the reordering and compared afterwards.
    const auto mainSlot = std::find(forms.begin(), forms.end(), Main) - forms.begin();
    // The list as a drag leaves it: B above A.
    dialog->lvTable->RootNode()->Children(0)->SetData(b);
    // Only the data behind the two nodes is swapped. ApplyListOrder has to go by that data, and
    // the caption check at the end shows that the rows are brought up to date with it.
    dialog->lvTable->RootNode()->Children(1)->SetData(a);
    dialog->ApplyListOrder();
    const auto posA = std::find(forms.begin(), forms.end(), a) - forms.begin();
    const auto posB = std::find(forms.begin(), forms.end(), b) - forms.begin();
    EXPECT_LT(posB, posA);
    EXPECT_EQ(std::find(forms.begin(), forms.end(), Main) - forms.begin(), mainSlot) << "the master scene stays";
    EXPECT_EQ(dialog->lvTable->RootNode()->Children(0)->Caption(), u"B");
}

} // namespace
