// The main window editing a template project that runs in the skin engine:
// the inspector, the desktop's events and the structure tree in step, the
// structure pop-up's layout items, the player-state selector, the desktop
// colour and the tool bar.
#include "NUX/Controls/NUX.UI.Editors.ComboBox.Image.h"
#include "NUX/Controls/NUX.UI.Editors.Spin.h"
#include "NUX/Controls/NUX.UI.ObjectInspector.PropertyEditors.h"
#include "NUX/Controls/NUX.UI.ObjectInspector.h"
#include "NUX/Controls/NUX.UI.TreeList.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Groups.h"
#include "NUX/UI/NUX.UI.ImageList.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.Forms.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.Guideline.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.Localizations.h"
#include "SkinEditor/ORVOSE.DesignDesktop.Guidelines.h"
#include "SkinEditor/ORVOSE.DesignDesktop.h"
#include "SkinEditor/ORVOSE.Helpers.h"
#include "SkinEditor/ORVOSE.SkinRuntime.Manager.h"
#include "SkinEditor/ORVOSE.StructureTree.h"
#include "SkinEngine/Controls/PYX.Controls.Buttons.h"
#include "SkinEngine/Controls/PYX.Controls.Text.h"
#include "SkinEngine/Runtime/PYX.Layout.Container.h"
#include "SkinEngine/Runtime/PYX.Layout.SplitView.h"
#include "SkinEngine/Runtime/PYX.Manager.h"
#include "tests/NUX/Controls/DialogTestSupport.h"
#include "tests/SkinEditor/ORVOSE.MainTestSupport.h"
#include "tools/project-templates/ProjectTemplates.h"

namespace {

// Runs the main window on a skin runtime of its own instead of the base fixture's Runtime. SetUp
// installs that runtime, makes the window and then a project from a template, so a test starts
// with a current form on the design desktop. TearDown undoes this in reverse order.
class TMainEditingTest : public TMainFormTest {
protected:
    void SetUp() override
    {
        // The order counts: the runtime has to be installed before MakeForm, and the window has to
        // exist before its project manager can make a project.
        TMainFormTest::SetUp();
        StartProjectTemplateUnits();
        SkinRuntime = std::make_unique<TORVOSESkinRuntimeManager>(SkinEngineManager());
        SetORVOSESkinRuntime(SkinRuntime.get());
        MakeForm();
        Form->ProjectManager()->New(0);
        // A fatal failure here makes the test framework skip the test's body, so the tests use
        // CurrentForm without checking it again. TearDown still runs.
        ASSERT_NE(Form->DesignDesktop->CurrentForm(), nullptr);
    }
    void TearDown() override
    {
        // The window goes first, while the runtime it was made with is still installed, then the
        // engine's forms. The global runtime is put back to the base fixture's before SkinRuntime
        // is destroyed, which happens with the fixture object, after TearDown.
        FreeForm();
        SkinEngineManager()->Clear();
        SetORVOSESkinRuntime(&Runtime);
        TMainFormTest::TearDown();
    }
    // Searches the whole structure tree, nested levels included, for the node that carries
    // AObject, and gives null if there is none. The tests call it again after a change instead of
    // keeping the node, because a change can rebuild the tree.
    TNUXTreeListNode* Node(TObject* AObject) const { return Form->tvStructure->RootNode()->Find(AObject, true); }

    // Owns the manager, while the global setter gets a bare pointer to it, so TearDown must have
    // replaced that pointer before this member is destroyed.
    std::unique_ptr<TORVOSESkinRuntimeManager> SkinRuntime;
};

TEST_F(TMainEditingTest, TheTemplatesMainFormRunsOnTheDesktop)
{
    TPYXForm* main = Form->DesignDesktop->CurrentForm();
    EXPECT_EQ(main->Name(), u"ORVOMainForm");
    EXPECT_EQ(main->Parent(), Form->DesignDesktop);
    // Its window was made while the skin loaded, before the desktop took it.
    EXPECT_TRUE(IsChild(Form->DesignDesktop->Handle(), main->Handle())) << "a child window, not a popup";
    EXPECT_TRUE(main->Visible());
}

TEST_F(TMainEditingTest, AnInspectorEditChangesTheProjectAndTheNamesShown)
{
    // The object is found by its name once. The pointer stays good through the renames below, as
    // these change the object's name and not the object.
    auto* title = RunningSkinItem<TPYXTextDisplay>(u"Title");
    ASSERT_NE(title, nullptr);
    Form->SetSelectedObject(title);
    // Selecting an object is no edit. This is the baseline for the check after the rename, where
    // Modified has to be true.
    EXPECT_FALSE(Form->ProjectManager()->Modified());
    TNUXObjectInspectorNode* row = Form->tvObjectInspector->FindItem(u"Name");
    ASSERT_NE(row, nullptr);
    // Goes through the row's property editor, as typing in the inspector does, so the window's own
    // change handling updates the tree, the panel's caption and the modified flag. A plain
    // SetName, as further down, is followed by an explicit notice.
    row->PropertyEditor()->SetValue(u"Heading");
    EXPECT_EQ(title->Name(), u"Heading");
    ASSERT_NE(Node(title), nullptr);
    EXPECT_EQ(Node(title)->Values(0), u"Heading") << "the tree's caption follows";
    EXPECT_EQ(Form->dpInspector->Caption(), u"Heading: TPYXTextDisplay");
    EXPECT_TRUE(Form->ProjectManager()->Modified());

    // A rename the desktop reports reaches the tree too.
    title->SetName(u"Banner");
    Form->DesignDesktop->NotifyNameChanged(title);
    EXPECT_EQ(Node(title)->Values(0), u"Banner");
    EXPECT_EQ(Form->dpInspector->Caption(), u"Banner: TPYXTextDisplay");
}

TEST_F(TMainEditingTest, TreeCheckBoxesAndTheDesktopsVisibilityStayInStep)
{
    auto* play = RunningSkinItem<TPYXButton>(u"Play");
    ASSERT_NE(play, nullptr);
    TNUXTreeListNode* node = Node(play);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->Checked());
    // First direction, from the tree to the desktop: clearing the check box hides the control
    // itself.
    node->SetChecked(false);
    EXPECT_FALSE(play->Visible()) << "unchecked hides";
    // Second direction, from the desktop to the tree. The node is looked up again afterwards and
    // not taken from the variable above.
    Form->DesignDesktop->ChangeVisibility(play, cvmShow);
    EXPECT_TRUE(play->Visible());
    EXPECT_TRUE(Node(play)->Checked()) << "the desktop's change checks the node";
    TNUXTreeListNode* formNode = Node(Form->DesignDesktop->CurrentForm());
    ASSERT_NE(formNode, nullptr);
    EXPECT_FALSE(formNode->CheckMarkEnabled()) << "a form's node has no say";
}

TEST_F(TMainEditingTest, DraggingANodeMovesItsObjectThroughTheHelper)
{
    auto* play = RunningSkinItem<TPYXButton>(u"Play");
    auto* stop = RunningSkinItem<TPYXButton>(u"Stop");
    ASSERT_TRUE(play && stop);
    TNUXTreeList* tree = Form->tvStructure;
    ASSERT_TRUE(Node(play) && Node(stop));
    // Finds the node at the time of the call, so the same lambda gives the positions before and
    // after the drop, although the drop rebuilds the tree.
    const auto index = [&](TObject* AObject) { return Node(AObject)->Index(); };
    ASSERT_LT(index(play), index(stop));
    // The drag handlers receive the target node and the drop mode but not the dragged node, which
    // is the tree's focused one. Focusing Stop therefore makes it the node that is dragged.
    tree->SetFocusedNode(Node(stop));
    bool allowed = false, handled = false;
    // Both flags start as false, so a true can have come from nowhere but the handlers. Stop,
    // which lay after Play, is dropped before it, and the order of the two turns round.
    tree->OnDragSortingNodeOver()(tree, Node(play), dtimBefore, allowed);
    EXPECT_TRUE(allowed);
    tree->OnDragSortingNodeDrop()(tree, Node(play), dtimBefore, handled);
    EXPECT_TRUE(handled);
    EXPECT_LT(index(stop), index(play)) << "the rebuilt tree shows the new order";

    // Here the flag starts as true, the reverse of the first case, so that the refusal has to be
    // the handler's own act.
    allowed = true;
    tree->SetFocusedNode(Node(Form->DesignDesktop->CurrentForm()));
    tree->OnDragSortingNodeOver()(tree, Node(play), dtimInto, allowed);
    EXPECT_FALSE(allowed) << "a form does not move into a control";
}

TEST_F(TMainEditingTest, ThePopupAddsLayoutItemsUnderTheSelection)
{
    auto* body = RunningSkinItem<TPYXLayoutContainer>(u"Body");
    ASSERT_NE(body, nullptr);
    Form->SetSelectedObject(body);
    // The handler is called directly, without a menu on the screen. It shows, hides and enables
    // the items to suit the current selection, so it has to run again after the selection or the
    // skin's forms have changed.
    Form->pmMain->OnPopup()(Form->pmMain);
    for (TMenuItem* item : {Form->miAddTexture, Form->miAddContainer, Form->miAddTabbedGroup, Form->miAddSplitView,
                            Form->miAddScrollView})
        EXPECT_TRUE(item->Visible()) << StringToUtf8(item->Name());
    EXPECT_TRUE(Form->miGroup->Enabled());
    EXPECT_FALSE(Form->miAddDockSite->Visible()) << "no form to dock";

    // An added item becomes a child of the selected one and then the selection itself. The cast
    // checks its type as well, since a wrong type gives null.
    Form->miAddContainer->Click();
    auto* added = dynamic_cast<TPYXLayoutContainer*>(Form->SelectedObject());
    ASSERT_NE(added, nullptr) << "the new item is the selection";
    EXPECT_EQ(added->Parent(), body);
    EXPECT_NE(Node(added), nullptr);

    // The container just added is now selected. Without going back to Body the split view would be
    // put inside that container.
    Form->SetSelectedObject(body);
    Form->miAddSplitView->Click();
    auto* split = dynamic_cast<TPYXLayoutSplitView*>(Form->SelectedObject());
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(split->Parent(), body);

    // Grouping puts a new item between the selection and its parent: Body > added becomes Body >
    // group > added, and the group is selected afterwards.
    Form->SetSelectedObject(added);
    Form->miGroup->Click();
    auto* group = dynamic_cast<TPYXLayoutCustomItem*>(Form->SelectedObject());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(added->Parent(), group);
    EXPECT_EQ(group->Parent(), body);

    // A form of the skin can be docked in the selection.
    SkinEngineManager()->AddCustomForm(u"Side");
    // The form Side was added after the menu was last prepared, so the handler runs again to list
    // it. As the only custom form it gives exactly one sub-item.
    Form->pmMain->OnPopup()(Form->pmMain);
    ASSERT_TRUE(Form->miAddDockSite->Visible());
    ASSERT_EQ(Form->miAddDockSite->Count(), 1);
    Form->miAddDockSite->Items(0)->Click();
    auto* site = dynamic_cast<TPYXLayoutCustomItem*>(Form->SelectedObject());
    ASSERT_NE(site, nullptr);
    // The selection was still the group from the step before, so the dock site lands there and not
    // directly in Body.
    EXPECT_EQ(site->Parent(), group);
    Form->pmMain->OnPopup()(Form->pmMain);
    EXPECT_FALSE(Form->miAddDockSite->Visible()) << "a docked form is offered no more";
}

TEST_F(TMainEditingTest, ThePlayerStateSelectorDrivesThePreviewsPlayer)
{
    ASSERT_NE(Form->PlayerEmulator(), nullptr);
    // Setting the index from code is followed by a direct call of OnSelect, which stands for the
    // user's choice. The positions pair with the player's states as 0 stop, 1 pause and 2 play.
    Form->icbPlayerState->SetItemIndex(2);
    Form->icbPlayerState->OnSelect()(Form->icbPlayerState);
    EXPECT_EQ(Form->PlayerEmulator()->GetState(), opsPlay);
    // The other direction: the player changes by itself, and the selector moves from 2 to 1
    // without a call from the test.
    Form->PlayerEmulator()->ChangeState(opsPause);
    EXPECT_EQ(Form->icbPlayerState->ItemIndex(), 1) << "the player's state event moves it back in step";
    Form->icbPlayerState->SetItemIndex(0);
    Form->icbPlayerState->OnSelect()(Form->icbPlayerState);
    EXPECT_EQ(Form->PlayerEmulator()->GetState(), opsStop);
}

TEST_F(TMainEditingTest, TheColourButtonPicksTheDesktopColourAndShowsIt)
{
    // A colour set from code has to reach the button too, not just one picked through the button.
    Form->DesignDesktop->SetColor(TColor(0x00204060));
    EXPECT_EQ(Form->btnDesktopColor->Style()->ColorContent1()->AsColor(), TColor(0x00204060));
    // The test's window answers with PickAnswer instead of showing a colour dialog, and notes in
    // PickedFrom the colour it was opened with. The picker works with an alpha value, here 255,
    // while the desktop keeps a plain TColor, so 0x00808000 comes back without alpha.
    Form->PickAnswer = AlphaColorFromColor(0x00808000, 255);
    Form->btnDesktopColor->Click();
    ASSERT_EQ(Form->PickedFrom.size(), 1u);
    EXPECT_EQ(Form->PickedFrom[0], AlphaColorFromColor(0x00204060, 255)) << "opened on the desktop's colour, opaque";
    EXPECT_EQ(Form->DesignDesktop->Color(), TColor(0x00808000));
    EXPECT_EQ(Form->btnDesktopColor->Style()->ColorContent1()->AsColor(), TColor(0x00808000));
}

TEST_F(TMainEditingTest, TheToolBarHoldsTheCommandsInTheirGroups)
{
    // The bar is found by its component name. A missing component and one of another type both end
    // as null.
    auto* bar = dynamic_cast<TDockToolBar*>(Form->FindComponent(u"bmToolBar"));
    ASSERT_NE(bar, nullptr);
    std::vector<UnicodeString> names;
    // A button without an action is a separator and is noted as a bar sign, so a single comparison
    // covers the order and the grouping: nine commands and three separators, the last of them at
    // the end.
    for (Integer i = 0; i < bar->ButtonCount(); ++i)
        names.push_back(bar->ButtonAction(i) ? bar->ButtonAction(i)->Name() : u"|");
    EXPECT_EQ(names, (std::vector<UnicodeString>{u"acOpen", u"acSave", u"acOptions", u"|", u"acForms",
                                                 u"acEditLocalizations", u"acCustomProviders",
                                                 u"acResourceRepository", u"|", u"acBuild", u"acBuildAndRun",
                                                 u"|"}));
    // Image-only buttons: every command on the bar has its icon.
    ASSERT_EQ(bar->Images(), Form->ilActions);
    // Actions refer to their icons by position. An image inserted or removed before the end of the
    // list shifts the ones behind it, which the fixed indices below would show.
    EXPECT_EQ(Form->ilActions->Count(), 41);
    for (Integer i = 0; i < bar->ButtonCount(); ++i)
        if (TCustomAction* action = bar->ButtonAction(i)) {
            EXPECT_GE(action->ImageIndex(), 0) << StringToUtf8(action->Name());
            EXPECT_LT(action->ImageIndex(), Form->ilActions->Count());
            // An image-only button is no wider than it is high, or than 28 pixels if it is lower
            // than that: one 24 high may be 28 wide, one 36 high may be 36 wide. A caption would
            // push it past this limit.
            EXPECT_LE(bar->ButtonRect(i).Width(), std::max(bar->ButtonRect(i).Height(), 16 + 12)) << "no caption";
        }
    EXPECT_EQ(Form->acOpen->ImageIndex(), 0);
    EXPECT_EQ(Form->acBuildAndRun->ImageIndex(), 9);
    EXPECT_EQ(Form->icbPlayerState->Images(), Form->ilActions);
    EXPECT_EQ(Form->tvStructure->OptionsView()->Nodes()->Images(), Form->ilStructure);
    // The structure images are indexed by the osi constants, so the list has to end exactly at
    // osiScrollView. A new constant after it needs an image and a change here.
    EXPECT_EQ(Form->ilStructure->Count(), osiScrollView + 1);
    EXPECT_EQ(Form->tlLog->OptionsView()->Nodes()->Images(), Form->Images);
    EXPECT_EQ(Form->Images->Count(), 1) << "the debug log's row image";
}

TEST_F(TMainEditingTest, CtrlCAndCtrlVOnTheDesktopCopyAndPasteAControlsProperties)
{
    auto* play = RunningSkinItem<TPYXButton>(u"Play");
    auto* stop = RunningSkinItem<TPYXButton>(u"Stop");
    ASSERT_TRUE(play && stop);
    // The mouse and key input below goes through real windows, so the form has to be on the screen
    // first.
    ShowForm();
    // Clicks the middle of the control: bounds from 10 to 50 give 30, turned from the form's
    // content coordinates into screen ones. The fatal assertion at the end leaves just this
    // lambda, and the test itself goes on.
    const auto click = [this](TPYXControl* AControl) {
        const TRect r = AControl->BoundsRect();
        ClickAt(Form->DesignDesktop->CurrentForm()->ContentToScreen({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}));
        Pump();
        Advance(1000); // no double click
        ASSERT_EQ(Form->DesignDesktop->SelectedObject(), AControl);
    };
    // Through the application's loop, which offers keys to the shortcuts.
    const auto ctrl = [](UINT AKey) {
        // Ctrl goes down before the key and up after it, so that the pair can match a shortcut.
        // ProcessMessages then lets the application's loop handle the input.
        Headless().PressKey(VK_CONTROL);
        Headless().TypeKey(AKey);
        Headless().ReleaseKey(VK_CONTROL);
        Application->ProcessMessages();
    };
    // Gives the source a hint of its own, so that the paste has something to show. The target's
    // bounds are kept beforehand for the comparison at the end.
    play->SetHint(u"Plays");
    const TRect at = stop->BoundsRect();
    click(play);
    ctrl('C');
    click(stop);
    ctrl('V');
    EXPECT_EQ(stop->Hint(), u"Plays");
    EXPECT_EQ(stop->Name(), u"Stop") << "the target keeps its name";
    EXPECT_EQ(stop->BoundsRect(), at) << "and its place";
}

TEST_F(TMainEditingTest, F11OpensTheFormsDialogOnTheSkinsOwnForms)
{
    // The pointer serves as the key by which the dialog's row is found, so the check does not rest
    // on the form's name alone.
    TPYXScene* extra = TORVOSEFormsHelper::CreateForm(u"Extra");
    ShowForm();
    EXPECT_TRUE(Form->acForms->Enabled());
    TDialogScript script;
    // The dialog is modal, so ProcessMessages below does not return before it is closed. The steps
    // therefore run from the idle handler, inside the dialog's own loop.
    Application->SetOnIdle(TIdleEvent(&script, &TDialogScript::Idle));
    // Declared outside the step, so that the test can tell afterwards whether the step ran and
    // found the row. Once the dialog is closed the pointer is just compared with null and not
    // followed.
    TNUXTreeListNode* row = nullptr;
    script.Steps = {[&] {
        auto* dialog = TDialogScript::Modal<TORVOSEFormsEditorDialog>();
        ASSERT_NE(dialog, nullptr);
        row = dialog->lvTable->RootNode()->Find(extra, false);
        EXPECT_TRUE(row && row->Values(0) == u"Extra");
        dialog->btnClose->Click();
    }};
    // The function keys are numbered in sequence, so F1 plus 10 is F11.
    Headless().TypeKey(VK_F1 + 10);
    Application->ProcessMessages();
    // The handler points at the local script and has to be taken off before that goes out of
    // scope.
    Application->SetOnIdle({});
    EXPECT_NE(row, nullptr) << "the dialog showed";
    EXPECT_FALSE(script.RanOut);
}

TEST_F(TMainEditingTest, MakeVisiblePullsAControlBackIntoItsParent)
{
    auto* play = RunningSkinItem<TPYXControl>(u"Play");
    ASSERT_NE(play, nullptr);
    // Anchored left and top with a left margin of -500, the control lies far outside its parent's
    // left edge, which is the state the command has to mend.
    play->PlaceInfo()->SetAnchors({akLeft, akTop});
    play->PlaceInfo()->Margins()->SetValue({-500, 0, 0, 0});
    Form->SetSelectedObject(play);
    Form->pmMain->OnPopup()(Form->pmMain);
    ASSERT_TRUE(Form->acMakeVisible->Visible());
    EXPECT_TRUE(Form->acChangeParent->Enabled());
    Form->acMakeVisible->Execute();
    // Both rectangles are in the form's coordinates, so their left edges can be compared directly.
    EXPECT_GE(play->BoundsRect().Left, play->Parent()->BoundsRect().Left);

    Form->SetSelectedObject(Form->DesignDesktop->CurrentForm());
    Form->pmMain->OnPopup()(Form->pmMain);
    EXPECT_FALSE(Form->acMakeVisible->Visible()) << "for controls only";
}

TEST_F(TMainEditingTest, GuidelinesAreAddedMovedAndRemovedThroughTheirDialog)
{
    TORVOSEDesignDesktopFormGuidelines* guidelines = Form->DesignDesktop->CurrentFormGuidelines();
    ASSERT_NE(guidelines, nullptr);
    TDialogScript script;
    Application->SetOnIdle(TIdleEvent(&script, &TDialogScript::Idle));
    // Prepares the answer to the next guideline dialog: it rewinds the script and gives it two
    // steps, one that fills in the fields and one that presses OK. The first step captures the
    // arguments by value, because it runs after this lambda has returned. It has to be called
    // before the command that opens the dialog, since that command does not return until the
    // dialog is closed.
    const auto answer = [&script](Integer AOffset, bool AVertical) {
        script.Next = 0;
        script.Steps = {[=] {
                            auto* dialog = TDialogScript::Modal<TORVOSEGuidelineEditorDialog>();
                            dialog->seOffset->SetValue(AOffset);
                            (AVertical ? dialog->R2 : dialog->R1)->SetChecked(true);
                        },
                        [] { TDialogScript::Modal<TORVOSEGuidelineEditorDialog>()->btnOk->Click(); }};
    };
    answer(40, true);
    // The desktop menu's handler brings the action's enabled state up to date before it is
    // checked.
    Form->pmDesktop->OnPopup()(Form->pmDesktop);
    ASSERT_TRUE(Form->acGuidelinesAdd->Enabled()) << "while guidelines show";
    Form->acGuidelinesAdd->Execute();
    ASSERT_EQ(guidelines->Count(), 1);
    TORVOSEDesignDesktopFormGuideline* line = guidelines->Items(0);
    EXPECT_EQ(line->Kind(), sbVertical);
    EXPECT_EQ(line->PositionRelative(), 40);

    // Asks for the other orientation on purpose. The position goes from 40 to 65, but the line
    // stays vertical.
    answer(65, false);
    // The menu's commands act on its popup component, so this tells them which guideline is meant.
    // The removal further down uses the same setting.
    Form->pmGuideline->SetPopupComponent(line);
    Form->miGuidelineMove->Click();
    EXPECT_EQ(line->PositionRelative(), 65);
    EXPECT_EQ(line->Kind(), sbVertical) << "moving keeps the orientation";

    Application->SetOnIdle({});

    // Removed once the menu that asked for it has returned.
    Form->miGuidelineRemove->Click();
    EXPECT_EQ(guidelines->Count(), 1);
    Application->ProcessMessages();
    EXPECT_EQ(guidelines->Count(), 0);
}

TEST_F(TMainEditingTest, ALineEditedInTheLocalizationsEditorShowsInTheSkinOnApply)
{
    auto* display = RunningSkinItem<TPYXTextDisplay>(u"Display");
    ASSERT_NE(display, nullptr);
    display->SetTemplate(u"@Lng:1;");
    // The editor dialog reads and writes through this global. It is set before the dialog is made
    // and cleared after the dialog has been freed.
    SetORVOSESkinLocalizations(SkinRuntime.get());
    TORVOSELocalizationsEditorDialog* dialog = New<TORVOSELocalizationsEditorDialog>(nullptr);
    dialog->LoadFromRunningSkin();
    ASSERT_TRUE(dialog->AddLanguage(u"Deutsch"));
    dialog->AddLine();
    TNUXTreeListNode* line = dialog->tlTable->RootNode()->Children(0);
    EXPECT_EQ(line->Values(0), u"1");
    // A language has a column of its own, whose index is looked up by the language's name and not
    // assumed.
    line->SetValues(dialog->LanguageColumn(u"Deutsch")->Index(), u"Gestoppt");
    // Chooses Deutsch as the language, so that the text entered just above is the one the display
    // has to resolve to.
    dialog->cbLanguages->SetText(u"Deutsch");
    dialog->Apply();
    Free(dialog);
    SetORVOSESkinLocalizations(nullptr);
    // Lets the skin window repaint. The resolved text and the text last drawn are two separate
    // checks below.
    Pump();
    EXPECT_EQ(display->DisplayText(), u"Gestoppt");
    EXPECT_EQ(display->ShownText(), u"Gestoppt") << "the skin window repainted it";
}

} // namespace
