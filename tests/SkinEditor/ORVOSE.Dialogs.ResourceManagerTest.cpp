/*
 * Drives the resource manager form without a user, through listing, filtering, renaming, deleting,
 * creating and auto-populating theme resources and keeping its view in the configuration. Message
 * boxes and dialogs block the call that opens them, so a test loads its answers into Script first,
 * and the application's idle event plays them while the box is open. The fixture supplies what the
 * form works on: an active theme, a skin runtime that owns the controls, and a configuration in a
 * test folder. A property editor with a dialog is registered for colours, which gives that class
 * its tab and its menu item.
 */
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.ResourceManager.h"

#include <gtest/gtest.h>

#include "Core/ORVO.Core.Config.h"
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Controls/NUX.UI.Editors.Text.h"
#include "NUX/Controls/NUX.UI.ObjectInspector.PropertyEditors.h"
#include "NUX/Controls/NUX.UI.TabControl.h"
#include "NUX/Controls/NUX.UI.TreeList.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "SkinEditor/ORVOSE.SkinRuntime.h"
#include "SkinEngine/Document/PYX.Skins.h"
#include "SkinEngine/Runtime/PYX.Graphics.h"
#include "SkinEngine/Runtime/PYX.Manager.Theme.h"
#include "tests/NUX/Controls/DialogTestSupport.h"
#include "tests/SkinEditor/ProjectTestSupport.h"
#include "tests/support/TestFolder.h"

// The dialog of colour resources, counting its runs.
class TResourceManagerTestColorEditor : public TNUXPropertyEditor, public INUXPropertyEditorDialog {
    DECLARE_CLASS(TResourceManagerTestColorEditor, TNUXPropertyEditor)
public:
    using TNUXPropertyEditor::TNUXPropertyEditor;
    void Edit() override { ++Runs; }
    static inline int Runs = 0;
};
IMPLEMENT_CLASS(TResourceManagerTestColorEditor, [](TClassBuilder<TResourceManagerTestColorEditor>& c) {
    c.Implements<INUXPropertyEditorDialog>();
})

// A skin control with one colour, linked through the running skin's theme.
class TResourceManagerTestControl : public TComponent, public virtual INUXResourceProvider {
    DECLARE_CLASS(TResourceManagerTestControl, TComponent)
public:
    explicit TResourceManagerTestControl(TComponent* AOwner) : TComponent(AOwner)
    {
        FColor = New<TNUXResourceColor>(this);
    }
    ~TResourceManagerTestControl() override { Free(FColor); }
    TObject* GetResource(const UnicodeString& ID, TClass AResourceClass, TObject* ASender) override
    {
        return ActiveSkinTheme() ? ActiveSkinTheme()->GetResource(ID, AResourceClass, ASender) : nullptr;
    }
    TNUXResourceColor* Color() const { return FColor; }

private:
    TNUXResourceColor* FColor;
};
IMPLEMENT_CLASS(TResourceManagerTestControl, [](TClassBuilder<TResourceManagerTestControl>& c) {
    c.Property(u"Color", &TResourceManagerTestControl::Color);
    c.Implements<INUXResourceProvider>();
})

namespace {

class ORVOSEResourceManagerTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        StartUnits({&NUXMUIUnit, &NUXUIButtonsUnit, &NUXUIDialogsUnit, &PYXGraphicsUnit});
        // The initialiser of a function-local static runs once, so later tests don't register the
        // same editor again in a registry that outlives them.
        static const bool registered = [] {
            TNUXPropertyEditors::Register(TypeInfo<TNUXResourceColor*>(), TNUXResourceCollectionItem::StaticClass(),
                                          u"Resource", PropertyEditorClassOf<TResourceManagerTestColorEditor>());
            return true;
        }();
        (void)registered;
        // The configuration lives in the test's own folder, so the saved tab and search text stay
        // out of other tests.
        CoreConfigInitialize(Folder.Dir());
        Theme = New<TPYXSkinTheme>(nullptr);
        SetActiveSkinTheme(Theme);
        SetORVOSESkinRuntime(&Runtime);
        // Idle fires inside a modal loop as well, which gives the script control while the call
        // that opened the dialog has not yet returned.
        Application->SetOnIdle(TIdleEvent(&Script, &TDialogScript::Idle));
    }
    void TearDown() override
    {
        // The script is detached first so that no step runs during the teardown. The form goes
        // while the runtime and the theme are still set, and both globals are cleared before the
        // theme is freed. Form is still null in a test that opened none.
        Application->SetOnIdle({});
        FreeAndNil(Form);
        SetORVOSESkinRuntime(nullptr);
        SetActiveSkinTheme(nullptr);
        Free(Theme);
        CoreConfigFinalize();
        TNUXUITest::TearDown();
    }
    // Lists what the theme holds at this moment, so resources are added before the call. It
    // overwrites Form, so a test that needs a second form has to free the first.
    TORVOSEResourceManagerForm* Open()
    {
        Form = New<TORVOSEResourceManagerForm>(nullptr);
        Form->PopulateList();
        return Form;
    }
    TNUXResourceCollectionItem* AddColor(const UnicodeString& AID, const UnicodeString& ADescription)
    {
        // Each colour gets the same value because the tests tell resources apart by ID and
        // description.
        Theme->Items()->AddColor(AID, clRed);
        TNUXResourceCollectionItem* item = Theme->Items()->GetResource(AID);
        item->SetDescription(ADescription);
        return item;
    }
    // Reads column 1, which holds the ID, of the root's direct children in the order shown.
    std::vector<UnicodeString> ListedIDs() const
    {
        std::vector<UnicodeString> ids;
        TNUXTreeListNode* root = Form->tlResources->RootNode();
        for (Integer i = 0; i < root->ChildrenCount(); ++i)
            ids.push_back(root->Children(i)->Values(1));
        return ids;
    }
    // The message box's button of that caption is pressed at the next pass.
    void AnswerWith(const UnicodeString& ACaption, bool* AShown = nullptr)
    {
        // Rewinds the script so that one test can answer several boxes in turn, with one call
        // before each action that asks. AShown is written later, while the box is open, so it has
        // to point to something that lives until then.
        Script.Next = 0;
        Script.RanOut = false;
        Script.Steps = {[ACaption, AShown] {
            // With no such button on screen the step does nothing, and AShown keeps its value to
            // tell the test so.
            if (TNUXButton* button = DialogButton(ACaption)) {
                if (AShown)
                    *AShown = true;
                button->Click();
            }
        }};
    }

    TTestFolder Folder;
    TPYXSkinTheme* Theme = nullptr;
    TTestSkinRuntime Runtime;
    TDialogScript Script;
    TORVOSEResourceManagerForm* Form = nullptr;
};

TEST_F(ORVOSEResourceManagerTest, OnlyClassesWithADialogEditorGetATabAndAMenuItem)
{
    // The editor's own editors may be registered by now (the registry lives
    // for the run): colours always have a dialog, margins never.
    Open();
    const std::vector<TClass> known = TORVOSEResourceManagerForm::EnumKnownResourceClasses();
    // The first tab belongs to no class and carries null as its data, hence one tab more than
    // there are known classes. The add menu has no such entry, so its count matches exactly.
    ASSERT_EQ(Form->tcFilter->Tabs()->Count(), Integer(known.size()) + 1);
    EXPECT_EQ(Form->tcFilter->Tabs()->Items(0)->Data(), nullptr);
    ASSERT_EQ(Form->pmAdd->Items()->Count(), Integer(known.size()));
    bool colour = false;
    for (Integer i = 1; i < Form->tcFilter->Tabs()->Count(); ++i) {
        EXPECT_NE(Form->tcFilter->Tabs()->Items(i)->Data(), TNUXResourceMargins::StaticClass());
        if (Form->tcFilter->Tabs()->Items(i)->Data() == TNUXResourceColor::StaticClass()) {
            colour = true;
            EXPECT_EQ(Form->tcFilter->Tabs()->Items(i)->Caption(), u"Color");
        }
    }
    EXPECT_TRUE(colour);
}

TEST_F(ORVOSEResourceManagerTest, SearchWordsMayMatchTheDescriptionAndTheIDApart)
{
    AddColor(u"Skin.Play", u"button red");
    AddColor(u"Skin.Stop", u"button blue");
    AddColor(u"Skin.Red", u"other");
    // Margins have no tab of their own but still appear under the first tab, which makes four
    // entries.
    Theme->Items()->Add(u"Skin.Margins", TNUXResourceMargins::StaticClass());
    Open();
    EXPECT_EQ(ListedIDs().size(), 4u);
    // The words are separate and case doesn't matter: "red" is found in the description "button
    // red" and "PLAY" in the ID "Skin.Play". "Skin.Red" matches the first word but not the second,
    // so it drops out.
    Form->seFilter->SetText(u"red PLAY");
    Form->PopulateList();
    EXPECT_EQ(ListedIDs(), std::vector<UnicodeString>{u"Skin.Play"});
    Form->seFilter->SetText(u"");
    Form->tcFilter->SetActiveIndex(1);
    Form->PopulateList();
    EXPECT_EQ(ListedIDs().size(), 3u) << "the colour tab lists colours only";
}

TEST_F(ORVOSEResourceManagerTest, RenameRefusesATakenIDIgnoresAnEmptyOneAndFollowsReferences)
{
    TNUXResourceCollectionItem* play = AddColor(u"Skin.Play", u"");
    AddColor(u"Skin.Stop", u"");
    Theme->Items()->AddRemap(u"Skin.Alias", u"Skin.Play", TNUXResourceColor::StaticClass());
    Open();
    bool shown = false;
    // The answer has to be loaded before the rename, which does not return until the message box
    // is closed.
    AnswerWith(TNUXDialogsStrs::ButtonCaptions[mbOK], &shown);
    EXPECT_FALSE(Form->RenameItem(play, u"Skin.Stop"));
    EXPECT_TRUE(shown) << "message 22 was shown";
    EXPECT_EQ(play->ID(), u"Skin.Play");
    // An empty ID counts as success and changes nothing, unlike a taken one, which returns false.
    EXPECT_TRUE(Form->RenameItem(play, u""));
    EXPECT_EQ(play->ID(), u"Skin.Play");
    EXPECT_TRUE(Form->RenameItem(play, u"Skin.Start"));
    EXPECT_EQ(play->ID(), u"Skin.Start");
    // The alias was set up with the old ID, so finding the new one shows that the rename went
    // through the theme's references too.
    EXPECT_EQ(Theme->Items()->GetResource(u"Skin.Alias")->Resource()->ID(), u"Skin.Start");
}

TEST_F(ORVOSEResourceManagerTest, DeletingTheFocusedLastRowFocusesTheNewLastRow)
{
    AddColor(u"Skin.A", u"");
    AddColor(u"Skin.B", u"");
    AddColor(u"Skin.C", u"");
    Open();
    // Row 2 is "Skin.C", the last of three. Once it is deleted that index is out of range, so the
    // focus has to move to row 1, "Skin.B".
    TNUXTreeListNode* last = Form->tlResources->RootNode()->Children(2);
    Form->tlResources->SetFocusedNode(last);
    last->SetSelected(true);
    AnswerWith(TNUXDialogsStrs::ButtonCaptions[mbYes]);
    Form->DeleteSelected();
    EXPECT_EQ(Theme->Items()->Count(), 2);
    EXPECT_EQ(Theme->Items()->GetResource(u"Skin.C"), nullptr);
    ASSERT_NE(Form->FocusedItem(), nullptr);
    EXPECT_EQ(Form->FocusedItem()->ID(), u"Skin.B");

    // The first answer is used up, so the script is loaded again for the second question.
    AnswerWith(TNUXDialogsStrs::ButtonCaptions[mbNo]);
    Form->DeleteSelected();
    EXPECT_EQ(Theme->Items()->Count(), 2) << "No keeps them";
}

TEST_F(ORVOSEResourceManagerTest, AutoPopulateMakesOneThemeColourWhoseRenameFollowsIntoBothControls)
{
    // The form is given no owner to search, so the controls hang under the runtime's owner, and
    // the form reaches them through the runtime set in SetUp.
    auto* play = New<TResourceManagerTestControl>(Runtime.Owner());
    play->SetName(u"Play");
    auto* stop = New<TResourceManagerTestControl>(Runtime.Owner());
    stop->SetName(u"Stop");
    play->Color()->SetValue(0xFF336699);
    stop->Color()->SetValue(0xFF336699);
    Open();
    Form->AutoPopulate();
    EXPECT_EQ(ListedIDs(), std::vector<UnicodeString>{u"Skin.FF336699"});
    // The list shows a single entry for the two equal colours, and both controls must have this
    // item's resource as their master. The same item is renamed below.
    TNUXResourceCollectionItem* item = Theme->Items()->GetResource(u"Skin.FF336699");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(play->Color()->Master(), item->Resource());
    EXPECT_EQ(stop->Color()->Master(), item->Resource());

    EXPECT_TRUE(Form->RenameItem(item, u"Skin.Accent"));
    EXPECT_EQ(play->Color()->ID(), u"Skin.Accent");
    EXPECT_EQ(stop->Color()->ID(), u"Skin.Accent");
    // Reading the value as well shows that the renamed ID still leads to the colour and is not
    // just a changed string.
    EXPECT_EQ(play->Color()->Value(), TAlphaColor(0xFF336699));
}

TEST_F(ORVOSEResourceManagerTest, NewResourceIDsAreProposedAndTakenOnesRefused)
{
    // Takes the first name the dialog would propose, so the proposal has to move on to
    // "Skin.Color.New1".
    AddColor(u"Skin.Color.New", u"");
    UnicodeString proposed;
    bool refused = false;
    // The step writes to locals of the test by reference, which works because the dialog call
    // below returns only after the step has run.
    Script.Steps = {[&] {
        auto* dialog = TDialogScript::Modal<TNUXInputQueryDialog>();
        ASSERT_NE(dialog, nullptr);
        proposed = dialog->Editor(0)->Text();
        // Editor 0 holds the ID and editor 1 the description. The button's state follows the text
        // at once: disabled for the taken ID, enabled again for the free one, so the click at the
        // end takes effect.
        dialog->Editor(0)->SetText(u"Skin.Color.New");
        refused = !dialog->ButtonOK()->Enabled();
        dialog->Editor(0)->SetText(u"Skin.Accent");
        dialog->Editor(1)->SetText(u"Accent colour");
        dialog->ButtonOK()->Click();
    }};
    TNUXResource* resource = nullptr;
    EXPECT_TRUE(TORVOSEResourceManagerForm::ExecuteCreateNewResourceDialogEx(nullptr, TNUXResourceColor::StaticClass(),
                                                                             resource));
    EXPECT_EQ(proposed, u"Skin.Color.New1");
    EXPECT_TRUE(refused);
    ASSERT_NE(resource, nullptr);
    TNUXResourceCollectionItem* item = Theme->Items()->GetResource(u"Skin.Accent");
    ASSERT_NE(item, nullptr);
    // The resource handed back through the reference argument is the one inside the new theme
    // item, not a separate copy.
    EXPECT_EQ(item->Resource(), resource);
    EXPECT_EQ(item->Description(), u"Accent colour");
}

TEST_F(ORVOSEResourceManagerTest, KeepsItsViewTabAndSearchInItsSection)
{
    AddColor(u"Skin.Play", u"");
    Open();
    Form->tcFilter->SetActiveIndex(1);
    Form->seFilter->SetText(u"play");
    Form->ConfigSave();
    // The defaults, 0 and an empty string, differ from the expected values, so a key that was not
    // written fails the test.
    EXPECT_EQ(CoreConfigFile()->ReadInteger(u"ORVOSEResourceManagerForm", u"ActivePage", 0), 1);
    EXPECT_EQ(CoreConfigFile()->ReadString(u"ORVOSEResourceManagerForm", u"SearchString", u""), u"play");
    FreeAndNil(Form);
    Form = New<TORVOSEResourceManagerForm>(nullptr);
    // The first form is gone, so the tab and the search text can come only from the configuration.
    // Loading also fills the list: ListedIDs is checked without a call of PopulateList.
    Form->ConfigLoad();
    EXPECT_EQ(Form->tcFilter->ActiveIndex(), 1);
    EXPECT_EQ(Form->seFilter->Text(), u"play");
    EXPECT_EQ(ListedIDs(), std::vector<UnicodeString>{u"Skin.Play"});
}

} // namespace
