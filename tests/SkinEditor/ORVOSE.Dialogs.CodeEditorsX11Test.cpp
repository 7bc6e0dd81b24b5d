// The script editor and the text-field editor on a real display. ctest runs
// them as the entry SkinEditorDialogsX11 on the display ORVO_TEST_DISPLAY
// names; by hand:
//   ORVO_BACKEND=x11 DISPLAY=:99 ORVO_SCREENSHOT_DIR=/tmp/shots
//   test_SkinEditor --gtest_filter='ORVOSECodeEditorsX11Test.*'
// (one command line). Elsewhere they skip.
#include <gtest/gtest.h>

#include "Core/ORVO.Core.Config.h"
#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Base/NUX.Utils.Shell.h"
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Controls/NUX.UI.Labels.BB.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Forms.h"
#include "NUX/UI/NUX.UI.Labels.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.ScriptEditor.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.TextFieldEditor.h"
#include "SkinEditor/ORVOSE.SkinRuntime.Manager.h"
#include "SkinEngine/Providers/PYX.Binding.h"
#include "SkinEngine/Providers/PYX.Providers.Custom.Operators.h"
#include "SkinEngine/Runtime/PYX.Graphics.h"
#include "SkinEngine/Runtime/PYX.Manager.Classes.h"
#include "SkinEngine/Runtime/PYX.Manager.h"
#include "SkinEngine/Runtime/PYX.Scripts.h"
#include "platform/codeedit/CodeCompletion.h"
#include "platform/codeedit/CodeEdit.h"
#include "platform/vcl/Forms.h"
#include "platform/win/WindowTree.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/support/TestFolder.h"
#include "tests/support/X11TestSupport.h"

namespace {

// Runs the editors on top of a started skin engine, with a runtime manager and configuration kept
// in a test folder.
class ORVOSECodeEditorsX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        ORVO_SKIP_WITHOUT_X11();
        StartUnits({&X11Unit, &FormsUnit, &NUXUtilsCommonUnit, &NUXClassesMessageWindowUnit, &NUXClassesTimerUnit,
                    &NUXThreadingUnit, &NUXObjectLinksUnit, &NUXUIResourcesUnit, &NUXUIAnimationUnit,
                    &NUXUIBaseControlsUnit, &NUXUIFormsUnit, &NUXUtilsShellUnit, &NUXMUIUnit, &NUXUIPopupMenuUnit,
                    &NUXUIButtonsUnit, &NUXUIDialogsUnit, &PYXGraphicsUnit, &PYXBindingUnit, &PYXLayoutUnit,
                    &PYXControlsUnit, &PYXSceneUnit, &PYXManagerUnit, &PYXProvidersCustomOperatorsUnit,
                    &PYXScriptsUnit, &ORVOSEDialogsTextFieldEditorUnit});
        // The configuration is set up in the test's own folder before the runtime manager is
        // created, and is finalized after that manager is gone.
        CoreConfigInitialize(Folder.Dir());
        Runtime = std::make_unique<TORVOSESkinRuntimeManager>(SkinEngineManager());
        // Registers a plain pointer, while Runtime keeps the ownership.
        SetORVOSESkinRuntime(Runtime.get());
        Script.Install();
    }
    void TearDown() override
    {
        // TearDown also runs for a skipped test, in which none of the objects below were created.
        if (!IsUnitStarted(&X11Unit))
            return;
        Application->SetOnIdle({});
        SkinEngineManager()->Clear();
        // The global pointer is cleared before the manager is destroyed, so that nobody can reach
        // a dead object through it.
        SetORVOSESkinRuntime(nullptr);
        Runtime.reset();
        CoreConfigFinalize();
        StopUnits();
    }

    // Members are destroyed in reverse order, so the folder outlasts Runtime and Script.
    TTestFolder Folder;
    std::unique_ptr<TORVOSESkinRuntimeManager> Runtime;
    TX11TestScript Script;
};

TEST_F(ORVOSECodeEditorsX11Test, TheScriptEditorHighlightsCompletesAndShowsTheError)
{
    // Registers the name that completion has to offer inside FindObject( later on.
    SkinEngineManager()->AddCustomProvider(u"PlayCounter", TPYXLogicalOperatorCounter::StaticClass());
    TComponent* owner = New<TComponent>(nullptr);
    owner->SetName(u"OnPlay");
    TPYXScript* script = New<TPYXScript>(owner);
    script->SetSourceCode(u"{ Counts the plays }\r\nprocedure Execute(Sender: TComponent);\r\nvar\r\n"
                          u"  I: Integer; // the count\r\nbegin\r\n  I := $10 + 2;\r\n"
                          u"  OutputDebugString('Plays: ' + IntToStr(I));\r\n  Undeclared;\r\nend;");
    TORVOSEScriptEditorForm* editor = nullptr;
    bool popupShown = false;
    UnicodeString inserted;
    Script.Steps = {
        [&] {
            // The pointer is stored outside the step because the later steps reuse it. Until the
            // form is active and visible the step returns false and is repeated.
            editor = dynamic_cast<TORVOSEScriptEditorForm*>(Screen->ActiveForm());
            if (!editor || !editor->Visible())
                return false;
            editor->Compile();
            return true;
        },
        [&] {
            X11Screenshot("script-editor-error");
            TCodeEdit* memo = editor->synMemo;
            memo->SetFocus();
            memo->SetCaretXY({2, 7});
            memo->SetSelText(u"I := I + FindObject");
            // The bracket is posted as a character message, not inserted as text, so it passes
            // through the editor's normal key handling, which opens the completion list.
            PostMessage(memo->Handle(), WM_CHAR, u'(', 1);
            return true;
        },
        [&] {
            TCodeCompletionProposal* proposal = editor->synAutoComplite;
            // The list opens some time after the message was posted, so the step waits until it is
            // active and has a window.
            if (!proposal->Active() || !proposal->Form())
                return false;
            popupShown = IsWindowVisible(proposal->Form()->Handle());
            X11Screenshot("script-editor-completion");
            // Return goes to the memo, not to the list, because the memo keeps the keyboard focus
            // while the list is open.
            PostKey(VK_RETURN, editor->synMemo->Handle());
            return true;
        },
        [&] {
            // The line may be read only after the list has closed, since the choice is inserted on
            // the way.
            if (editor->synAutoComplite->Active())
                return false;
            inserted = editor->synMemo->Line(7);
            X11Screenshot("script-editor-inserted");
            editor->btnClose->Click();
            return true;
        },
    };
    EXPECT_FALSE(TORVOSEScriptEditorForm::Edit(0, script, u"OnPlay"));
    EXPECT_FALSE(Script.RanOut);
    EXPECT_TRUE(popupShown);
    // The accepted entry is the provider's name in quotes. No closing bracket is added, and the
    // old "Undeclared;" follows directly.
    EXPECT_EQ(inserted, u"  I := I + FindObject('PlayCounter'Undeclared;");
    // The script was created with owner as its owner, so it is freed first. The other way round,
    // the owner would already have destroyed it.
    Free(script);
    Free(owner);
}

TEST_F(ORVOSECodeEditorsX11Test, TheTextFieldEditorColoursTagsAndPreviewsThem)
{
    SkinEngineManager()->CustomLocalizations()->SetDefaultLanguage(u"English.lng");
    // Entry 1 of the custom texts is what the tag @Lng:1; stands for. The language is applied only
    // after the text has been written.
    SkinEngineManager()->CustomLocalizations()->Add(u"English")->WriteString(u"SkinCustoms", u"1", u"Now playing");
    SkinEngineManager()->ApplyLocalizations();
    TORVOSETextFieldEditorDialog* editor = nullptr;
    UnicodeString preview;
    bool popupShown = false;
    Script.Steps = {
        [&] {
            editor = dynamic_cast<TORVOSETextFieldEditorDialog*>(Screen->ActiveForm());
            if (!editor || !editor->Visible())
                return false;
            editor->SynEdit->SetFocus();
            // Selects the first 7 characters of the first line, which are exactly "@Lng:1;".
            editor->SynEdit->SetSelection({0, 0}, {7, 0});
            editor->SynCompletionProposal->Execute();
            return true;
        },
        [&] {
            if (!editor->SynCompletionProposal->Form())
                return false;
            popupShown = IsWindowVisible(editor->SynCompletionProposal->Form()->Handle());
            X11Screenshot("text-field-editor-completion");
            editor->SynCompletionProposal->SetPosition(3); // Underline
            // Choosing the entry wraps the selection in its tag pair and does not replace it,
            // which turns the start of the text into [U]@Lng:1;[/U].
            editor->SynCompletionProposal->Choose();
            return true;
        },
        [&] {
            preview = editor->lbFormattedPreview->Text();
            X11Screenshot("text-field-editor");
            editor->btnOK->Click();
            return true;
        },
    };
    // The text is both input and output: Execute writes the edited version back on OK. The rest of
    // it carries other tags and topics to be coloured, and must come back unchanged.
    UnicodeString text = u"@Lng:1; [B]bold[/B] [COLOR=#C02020]red[/COLOR] [URL=?help.index]help[/URL] see ?topic.";
    EXPECT_TRUE(TORVOSETextFieldEditorDialog::Execute(0, u"Template", true, text));
    EXPECT_FALSE(Script.RanOut);
    EXPECT_TRUE(popupShown);
    EXPECT_EQ(text, u"[U]@Lng:1;[/U] [B]bold[/B] [COLOR=#C02020]red[/COLOR] [URL=?help.index]help[/URL] see ?topic.");
    // The preview shows the localized text in place of the tag: 3 characters of [U], 11 of "Now
    // playing" and 4 of [/U] make the 18 compared.
    EXPECT_EQ(preview.substr(0, 18), u"[U]Now playing[/U]");
    SkinEngineManager()->RestoreLocalizations();
}

} // namespace
