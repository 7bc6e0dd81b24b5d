// The custom providers' editors on a real display, run by ctest in the entry
// SkinEditorDialogsX11; by hand:
//   ORVO_BACKEND=x11 DISPLAY=:99 ORVO_SCREENSHOT_DIR=/tmp/shots
//   test_SkinEditor --gtest_filter='ORVOSECustomProvidersX11Test.*'
// (one command line). Elsewhere it skips.
#include <gtest/gtest.h>

#include <memory>

#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Base/NUX.Utils.Shell.h"
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Controls/NUX.UI.ObjectInspector.h"
#include "NUX/Controls/NUX.UI.TreeList.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Forms.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "NUX/Graphics/NUX.Graphics.SkinImageSet.h"
#include "SkinEditor/Dialogs/ORVOSE.ContextMenu.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.CustomContextMenu.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.CustomProviders.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.MenuImages.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.ScriptEditor.h"
#include "SkinEngine/Runtime/PYX.Manager.Theme.h"
#include "SkinEditor/ORVOSE.SkinRuntime.Manager.h"
#include "SkinEngine/Providers/PYX.Providers.Custom.ContextMenu.h"
#include "SkinEngine/Providers/PYX.Providers.Custom.Operators.h"
#include "SkinEngine/Providers/PYX.Providers.Custom.Scriptable.h"
#include "SkinEngine/Runtime/PYX.Manager.Classes.h"
#include "SkinEngine/Runtime/PYX.Manager.h"
#include "platform/codeedit/CodeEdit.h"
#include "platform/vcl/Forms.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/support/X11TestSupport.h"

namespace {

// Fixture that drives modal editors from idle time. A test puts a step into Script and then opens
// the editor. The step runs while the editor is up and returns false to be asked again later, or
// true once it has read what it needs and clicked the editor shut. Results are kept in locals of
// the test, because the editor has closed by the time the expectations run.
class ORVOSECustomProvidersX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        // Leaves SetUp before a unit is started when there is no display. Google Test still calls
        // TearDown after that, which is why TearDown checks for X11Unit first.
        ORVO_SKIP_WITHOUT_X11();
        StartUnits({&X11Unit, &FormsUnit, &NUXUtilsCommonUnit, &NUXClassesMessageWindowUnit, &NUXClassesTimerUnit,
                    &NUXThreadingUnit, &NUXObjectLinksUnit, &NUXUIResourcesUnit, &NUXUIAnimationUnit,
                    &NUXUIBaseControlsUnit, &NUXUIFormsUnit, &NUXUtilsShellUnit, &NUXMUIUnit, &NUXUIPopupMenuUnit,
                    &NUXUIButtonsUnit, &NUXUIDialogsUnit, &PYXGraphicsUnit, &PYXBindingUnit, &PYXLayoutUnit,
                    &PYXControlsUnit, &PYXSceneUnit, &PYXManagerUnit, &PYXScriptsUnit, &PYXProvidersCustomOperatorsUnit,
                    &PYXProvidersCustomScriptableUnit, &PYXProvidersCustomContextMenuUnit});
        // Built after the units, since it takes the manager that SkinEngineManager() returns.
        Runtime = std::make_unique<TORVOSESkinRuntimeManager>(SkinEngineManager());
        SetORVOSESkinRuntime(Runtime.get());
        Script.Install();
    }
    void TearDown() override
    {
        if (!IsUnitStarted(&X11Unit))
            return;
        // The idle handler goes first, so that no step can run while the manager is being cleared
        // and the units stop.
        Application->SetOnIdle({});
        SkinEngineManager()->Clear();
        SetORVOSESkinRuntime(nullptr);
        StopUnits();
    }
    std::unique_ptr<TORVOSESkinRuntimeManager> Runtime;
    TX11TestScript Script;
};

TEST_F(ORVOSECustomProvidersX11Test, TheProvidersDialogShowsTheGroupedList)
{
    TPYXManager* manager = SkinEngineManager();
    manager->AddCustomProvider(u"Switch", TPYXLogicalOperatorCommutator::StaticClass());
    manager->AddCustomProvider(u"Tick", TPYXLogicalOperatorTimer::StaticClass());
    auto* counter = static_cast<TPYXLogicalOperatorCounter*>(
        manager->AddCustomProvider(u"Cycle", TPYXLogicalOperatorCounter::StaticClass()));
    // No provider called "Missing" is added, so this link has no source. The list must still show
    // the counter's row, which the count of 3 checks.
    counter->Bindings()->LinkAdd(u"Missing", u"Result", u"Value1");
    Integer rows = 0, groups = 0, waits = 0;
    Script.Steps = {[&] {
        auto* dialog = TORVOSECustomProvidersEditorDialog::Instance();
        // The order of the conditions matters: waits grows only on passes where the dialog is
        // already visible. Passes 1 to 4 return false and the fifth goes on, which gives the
        // window time to draw before the screenshot.
        if (!dialog || !dialog->Visible() || ++waits < 5)
            return false;
        rows = dialog->lvTable->RootNode()->ChildrenCount();
        groups = dialog->lvTable->GroupCount();
        X11Screenshot("custom-providers");
        dialog->btnClose->Click();
        return true;
    }};
    // The rows and groups compared below are filled by the step, so this test relies on Execute
    // not returning before btnClose has been clicked.
    TORVOSECustomProvidersEditorDialog::Execute(0);
    EXPECT_FALSE(Script.RanOut);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(groups, 3) << "one group per kind";
}
TEST_F(ORVOSECustomProvidersX11Test, AScriptableCounterOpensItsScriptWithTheParametersCommand)
{
    auto* counter = static_cast<TPYXScriptableOperatorCounter*>(
        SkinEngineManager()->AddCustomProvider(u"Steps", TPYXScriptableOperatorCounter::StaticClass()));
    // The text is stored before the editor opens, and the editor's memo is later compared with it
    // through SourceCode().
    counter->Script()->SetSourceCode(u"procedure Execute(var State: Integer);\r\nbegin\r\n  State := State + 2;\r\nend;");
    bool parameters = false;
    UnicodeString text;
    Integer waits = 0;
    Script.Steps = {[&] {
        // The cast gives nullptr while there is no active form or another kind of form is active,
        // so the step just waits for the script editor.
        auto* editor = dynamic_cast<TORVOSEScriptEditorForm*>(Screen->ActiveForm());
        if (!editor || !editor->Visible() || ++waits < 5)
            return false;
        parameters = editor->btnParams->Visible();
        text = editor->synMemo->Text();
        X11Screenshot("custom-providers-script");
        editor->btnClose->Click();
        return true;
    }};
    // The editor is reached as the skin editor reaches it, through the repository entry that
    // matches the provider's class, so this also covers the entry being registered.
    const TORVOSECustomProviderInfo* info = ORVOSECustomProvidersRepository().GetProviderInfoClass(counter);
    ASSERT_NE(info, nullptr);
    // Closing with btnClose and no edit must report that nothing changed.
    EXPECT_FALSE(info->Edit(counter));
    EXPECT_FALSE(Script.RanOut);
    EXPECT_TRUE(parameters);
    EXPECT_EQ(text, counter->Script()->SourceCode());
}

TEST_F(ORVOSECustomProvidersX11Test, TheContextMenuEditorShowsTheItemTree)
{
    auto* menu = New<TPYXCustomContextMenu>(nullptr);
    menu->SetName(u"Menu");
    // The menu is created and added by hand instead of through AddCustomProvider, so its name has
    // to be set here.
    SkinEngineManager()->CustomProviders()->Add(menu);
    TPYXCustomContextMenuItem* play = menu->CreateContextMenuItem();
    play->SetCaption(u"Play");
    menu->Items()->Add(play);
    play->Add()->SetCaption(u"From Start");
    // The link points back to the menu that contains it. Code that builds the tree by following
    // links would not come to an end, so a link has to stay a single row.
    play->AddLink()->SetLinkMenu(menu);
    TPYXCustomContextMenuItem* rule = menu->CreateContextMenuItem();
    rule->SetCaption(u"-");
    menu->Items()->Add(rule);
    Integer rows = 0, waits = 0;
    bool inspected = false;
    Script.Steps = {[&] {
        auto* editor = dynamic_cast<TORVOSECustomContextMenuEditorDialog*>(Screen->ActiveForm());
        if (!editor || !editor->Visible())
            return false;
        // Passes 1 and 2 let the dialog settle, pass 3 focuses the first node, which is Play, and
        // passes 4 and 5 let the object inspector follow. Pass 6 reads the result. The test for
        // equality makes the focus change happen just once.
        if (++waits == 3)
            editor->tvStructure->SetFocusedNode(editor->tvStructure->RootNode()->Children(0));
        if (waits < 6)
            return false;
        inspected = editor->tvObjectInspector->InspectedObject() == play;
        // Two levels are added up: Play and the "-" item at the top, plus From Start and the link
        // under Play, so 2 + 2 = 4.
        rows = editor->tvStructure->RootNode()->ChildrenCount() + editor->tvStructure->RootNode()->Children(0)->ChildrenCount();
        X11Screenshot("custom-context-menu");
        editor->btnCancel->Click();
        return true;
    }};
    // The step ends with btnCancel, so Execute must return false.
    EXPECT_FALSE(TORVOSECustomContextMenuEditorDialog::Execute(0, menu));
    EXPECT_FALSE(Script.RanOut);
    EXPECT_EQ(rows, 4);
    EXPECT_TRUE(inspected) << "the focused item is inspected";
    EXPECT_EQ(menu->Items()->Count(), 2) << "Close restored the items";
}
} // namespace

namespace {

TEST_F(ORVOSECustomProvidersX11Test, TheMenuIconsEditorAndTheContextMenuPreview)
{
    TNUXSkinImageSet* icons = SkinEngineManager()->SkinTheme()->MenuIcons();
    // Fills the 96 DPI image with the program's default strip, so the editor has one frame per
    // menu command to show and frames can be compared with ORVOSEMenuItemCount.
    ORVOSEResetMenuImage(icons->Get(96));
    Integer frames = 0, waits = 0;
    Script.Steps = {[&] {
        auto* form = dynamic_cast<TORVOSEPropertyEditorMenuImagesForm*>(Screen->ActiveForm());
        if (!form || !form->Visible() || ++waits < 5)
            return false;
        // Read inside the step, while the form and its image still exist.
        frames = form->Image()->FrameCount();
        X11Screenshot("menu-icons-editor");
        form->btnCancel->Click();
        return true;
    }};
    EXPECT_FALSE(TORVOSEPropertyEditorMenuImagesForm::Execute(icons));
    EXPECT_FALSE(Script.RanOut);
    EXPECT_EQ(frames, ORVOSEMenuItemCount);

    auto* preview = New<TORVOSEContextMenu>(SkinEngineManager());
    // The height is taken from the preview's own minimum, so the extra 60 is kept whatever that
    // minimum is.
    preview->SetBounds(200, 150, 320, preview->Constraints()->MinHeight() + 60);
    preview->Show();
    // The preview is not modal, so no script runs and the test has to pump messages itself. The
    // fixed 20 rounds give the window time to appear and paint, and the loop still ends if it does
    // not.
    for (Integer i = 0; i < 20; ++i) {
        Application->ProcessMessages();
        preview->Update();
    }
    X11Screenshot("context-menu-preview");
    EXPECT_TRUE(preview->Visible());
    // Freed here although the manager was passed as its owner, so the window is gone before
    // TearDown clears the manager.
    Free(preview);
}

} // namespace
