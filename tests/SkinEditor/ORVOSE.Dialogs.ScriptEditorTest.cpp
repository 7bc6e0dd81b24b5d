// The script editor and its completion over the skin engine's manager,
// headless.
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.ScriptEditor.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "NUX/Base/NUX.Utils.Strings.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Labels.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "SkinEditor/ORVOSE.SkinRuntime.Manager.h"
#include "SkinEngine/Providers/PYX.Binding.h"
#include "SkinEngine/Providers/PYX.Providers.Custom.Operators.h"
#include "SkinEngine/Runtime/PYX.Manager.h"
#include "SkinEngine/Runtime/PYX.Scripts.h"
#include "platform/codeedit/CodeCompletion.h"
#include "platform/codeedit/CodeEdit.h"
#include "platform/ole/Clipboard.h"
#include "platform/os/CodePages.h"
#include "platform/script/ScriptEngine.h"
#include "platform/vcl/ActnList.h"
#include "tests/NUX/Controls/DialogTestSupport.h"
#include "tests/support/TestFolder.h"

namespace {

// Tests of the dialog load steps with RunScript and then call Edit, which blocks while the idle
// event plays the steps. The last step closes the dialog with btnApply or btnClose, and that
// choice decides whether Edit returns true. Tests of the completion helper and the file functions
// work without a dialog.
class ORVOSEScriptEditorTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        StartUnits({&NUXMUIUnit, &NUXUIButtonsUnit, &PYXGraphicsUnit, &PYXBindingUnit, &PYXLayoutUnit,
                    &PYXControlsUnit, &PYXSceneUnit, &PYXManagerUnit, &PYXProvidersCustomOperatorsUnit,
                    &PYXScriptsUnit});
        // The runtime wraps the engine's global manager, so it is made after the units have
        // started. That manager is shared between tests, which is why TearDown clears it.
        Runtime = std::make_unique<TORVOSESkinRuntimeManager>(SkinEngineManager());
        SetORVOSESkinRuntime(Runtime.get());
        Application->SetOnIdle(TIdleEvent(&Script, &TDialogScript::Idle));
        Owner = New<TComponent>(nullptr);
        Owner->SetName(u"Handler");
        Edited = New<TPYXScript>(Owner);
    }
    void TearDown() override
    {
        Application->SetOnIdle({});
        // The script is freed before the component it was created with. The runtime pointer is
        // reset while the runtime itself still exists, since Runtime is destroyed along with the
        // fixture.
        Free(Edited);
        Free(Owner);
        SkinEngineManager()->Clear();
        SetORVOSESkinRuntime(nullptr);
        TNUXUITest::TearDown();
    }
    void RunScript(std::vector<std::function<void()>> ASteps)
    {
        // Rewinding matters when a test runs more than one script. Nothing is played here; the
        // steps wait for the next modal dialog.
        Script.Next = 0;
        Script.RanOut = false;
        Script.Steps = std::move(ASteps);
    }
    // The form exists only while Edit is running, so steps fetch it afresh instead of holding a
    // pointer from outside.
    static TORVOSEScriptEditorForm* Dialog() { return TDialogScript::Modal<TORVOSEScriptEditorForm>(); }
    // The entries the completion lists for the options, as "kind:text".
    static std::vector<std::string> Entries(TAutoCompleteOptions AOptions, Integer AKind)
    {
        // The kinds used in these tests are 0 for plain text, 1 for objects and resources, 2 for
        // functions, 3 for types and 4 for keywords.
        TAutoCompleteList list;
        TAutoCompleteHelper::Populate(list, AOptions);
        std::vector<std::string> entries;
        for (const TAutoCompleteItem& item : list)
            if (item.Kind == AKind)
                entries.push_back(StringToUtf8(item.Text));
        return entries;
    }

    std::unique_ptr<TORVOSESkinRuntimeManager> Runtime;
    TDialogScript Script;
    TComponent* Owner = nullptr;
    TPYXScript* Edited = nullptr;
};

TEST_F(ORVOSEScriptEditorTest, OptionsFollowThePreviousToken)
{
    const TAutoCompleteOptions objects{acoObjects}, resources{acoResources}, types{acoTypes},
        functions{acoFunctions}, empty{acoFunctions, acoTypes, acoKeywords};
    // Case is ignored, but "FindObjects" is not taken for "FindObject" and falls back to
    // functions. The shorter "bindingsgetdataas" already counts as asking for objects. A colon at
    // the end asks for types, even after "FindResource", while ":=" does not.
    const std::pair<const char16_t*, TAutoCompleteOptions> cases[] = {
        {u"FindObject", objects},      {u"findOBJECT", objects},        {u"BindingsGetDataAsText", objects},
        {u"bindingsgetdataas", objects}, {u"FindResource", resources},  {u"findresource", resources},
        {u"Value:", types},            {u"FindResource:", types},        {u"FindObjects", functions},
        {u"Sender", functions},        {u":=", functions},               {u"", empty},
    };
    for (const auto& [token, options] : cases)
        EXPECT_EQ(TAutoCompleteHelper::GetOptions(token), options) << StringToUtf8(token);
}

TEST_F(ORVOSEScriptEditorTest, ObjectsOnceAndResourcesSorted)
{
    TPYXManager* manager = SkinEngineManager();
    manager->AddCustomProvider(u"zTimer", TPYXLogicalOperatorTimer::StaticClass());
    manager->AddCustomProvider(u"Counter", TPYXLogicalOperatorCounter::StaticClass());
    // A provider owner that is also the manager's component is listed once.
    auto* shared = New<TComponent>(manager);
    shared->SetName(u"aShared");
    // The component now has two ways into the list, as an owner of providers and as a component of
    // the manager, and must still give a single entry.
    BindingProviderOwners()->Add(shared);
    New<TComponent>(manager); // unnamed: left out
    manager->SkinTheme()->Items()->AddColor(u"Color10", clRed);
    manager->SkinTheme()->Items()->AddColor(u"Color2", clBlue);
    const std::vector<std::string> objects = Entries({acoObjects}, 1);
    EXPECT_EQ(std::count(objects.begin(), objects.end(), "aShared"), 1);
    // Capitals sort before small letters in this order, so "Counter" comes before "aShared" and
    // "aShared" before "zTimer".
    EXPECT_TRUE(std::is_sorted(objects.begin(), objects.end())) << "case-sensitive order";
    EXPECT_NE(std::find(objects.begin(), objects.end(), "zTimer"), objects.end());
    EXPECT_NE(std::find(objects.begin(), objects.end(), "Counter"), objects.end());
    EXPECT_EQ(std::find(objects.begin(), objects.end(), "Color2"), objects.end()) << "resources not asked for";
    // Names are compared character by character and not as numbers: "Color10" comes first because
    // '1' is less than '2'. Resources share kind 1 with objects, so the options decide which of
    // the two are listed.
    EXPECT_EQ(Entries({acoResources}, 1), (std::vector<std::string>{"Color10", "Color2"}));
    // The list of owners is global, so the entry is taken out before TearDown clears the manager
    // that owns the component.
    BindingProviderOwners()->Remove(shared);
}

TEST_F(ORVOSEScriptEditorTest, AnEmptyTokenOffersFunctionsTypesAndKeywords)
{
    TAutoCompleteList list;
    TAutoCompleteHelper::Populate(list, TAutoCompleteHelper::GetOptions(u""));
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.front().Kind, 2) << "functions first";
    EXPECT_EQ(list.back().Kind, 4);
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end(), [](const TAutoCompleteItem& a, const TAutoCompleteItem& b) {
        // The kind decides first, and the full text orders the entries within a kind.
        return a.Kind != b.Kind ? a.Kind < b.Kind : a.Text < b.Text;
    }));
    // The exact number of keywords offered; adding or removing a keyword means changing this
    // figure too.
    EXPECT_EQ(std::count_if(list.begin(), list.end(), [](const auto& item) { return item.Kind == 4; }), 39);
    EXPECT_EQ(std::count_if(list.begin(), list.end(), [](const auto& item) { return item.Kind == 1; }), 0);
    auto max = std::find_if(list.begin(), list.end(), [](const auto& item) { return item.Name == u"Max"; });
    ASSERT_NE(max, list.end());
    // Name is the bare word, while Text is the row of the list: the word, a column mark and then
    // the declaration. A type shows the word "type" in place of a declaration.
    EXPECT_EQ(max->Text, u"Max\\column{}function Max(V1, V2: Variant): Variant;");
    auto integer = std::find_if(list.begin(), list.end(), [](const auto& item) { return item.Name == u"Integer"; });
    ASSERT_NE(integer, list.end());
    EXPECT_EQ(integer->Text, u"Integer\\column{}type");
}

TEST_F(ORVOSEScriptEditorTest, ValuesByKind)
{
    // The list entries keep pointers to these two functions, so they are declared before the list
    // and have to outlive it.
    const TScriptFunction two = ParseScriptFunction(u"function Max(V1, V2: Variant): Variant;");
    const TScriptFunction none = ParseScriptFunction(u"procedure Beep;");
    const TAutoCompleteList list{{0, u"text", u"text", nullptr},     {1, u"PlayButton", u"PlayButton", nullptr},
                                 {2, u"Max", u"Max", &two},           {2, u"Beep", u"Beep", &none},
                                 {3, u"TComponent", u"TComponent", nullptr}, {4, u"begin", u"begin", nullptr}};
    // Texts and objects are inserted in single quotes. A function's parameters become placeholders
    // of the form name{type}, with the shared type repeated for V1 and V2, and a routine without
    // parameters gets no brackets. Types and keywords go in unchanged.
    const char16_t* const values[] = {u"'text'", u"'PlayButton'", u"Max(V1{Variant}, V2{Variant})", u"Beep",
                                      u"TComponent", u"begin"};
    for (Integer i = 0; i < Integer(list.size()); ++i)
        EXPECT_EQ(TAutoCompleteHelper::GetValue(list, i), values[i]);
}

TEST_F(ORVOSEScriptEditorTest, CompletionInsertsObjectsAndSelectsTheFirstParameter)
{
    SkinEngineManager()->AddCustomProvider(u"PlayCounter", TPYXLogicalOperatorCounter::StaticClass());
    RunScript({[&] {
                   TCodeEdit* memo = Dialog()->synMemo;
                   memo->SetText(u"x := FindObject");
                   // Columns count from 0 and the text has 15 characters, so this is the end of
                   // the line, right after "FindObject".
                   memo->SetCaretXY({15, 0});
                   memo->SetFocus();
                   // The bracket arrives like typed text, which is why the memo takes the focus
                   // first. Typing it opens the list, and the next step finds the list active.
                   Headless().CommitText(u"(");
               },
               [&] {
                   TCodeCompletionProposal* proposal = Dialog()->synAutoComplite;
                   ASSERT_TRUE(proposal->Active());
                   for (const TAutoCompleteItem& item : Dialog()->CompletionItems())
                       EXPECT_EQ(item.Kind, 1) << "only objects after FindObject(";
                   const auto& items = proposal->ItemList();
                   auto at = std::find(items.begin(), items.end(), u"PlayCounter");
                   ASSERT_NE(at, items.end());
                   const auto& visible = proposal->VisibleItems();
                   // VisibleItems holds indices into ItemList, while SetPosition expects a place
                   // among the visible ones. The name is therefore looked up in the full list
                   // first and its index then in the visible list.
                   proposal->SetPosition(Integer(std::find(visible.begin(), visible.end(),
                                                           Integer(at - items.begin())) - visible.begin()));
                   proposal->Choose();
                   // The quoted name follows the typed bracket; no closing bracket is added.
                   EXPECT_EQ(Dialog()->synMemo->Text(), u"x := FindObject('PlayCounter'");
               },
               [&] {
                   TCodeEdit* memo = Dialog()->synMemo;
                   memo->SetText(u"y := Ma");
                   memo->SetCaretXY({7, 0});
                   TCodeCompletionProposal* proposal = Dialog()->synAutoComplite;
                   // Opens the list by request, with no trigger character typed. The caret stands
                   // after the seven characters of "y := Ma", so "Ma" is the word being completed.
                   proposal->Execute();
                   ASSERT_TRUE(proposal->Active());
                   const auto& items = proposal->ItemList();
                   for (Integer i = 0; i < Integer(proposal->VisibleItems().size()); ++i)
                       if (items[size_t(proposal->VisibleItems()[size_t(i)])].starts_with(u"Max\\column"))
                           proposal->SetPosition(i);
                   proposal->Choose();
                   EXPECT_EQ(memo->Text(), u"y := Max(V1{Variant}, V2{Variant})");
                   // The first placeholder is left selected, so that typing replaces it with the
                   // real argument.
                   EXPECT_EQ(memo->SelText(), u"V1{Variant}");
                   Dialog()->btnClose->Click();
               }});
    TORVOSEScriptEditorForm::Edit(0, Edited, u"Handler");
    EXPECT_FALSE(Script.RanOut);
}

TEST_F(ORVOSEScriptEditorTest, CompileErrorShowsItsPlaceThenTheFixIsSaved)
{
    const UnicodeString broken = u"\r\n\r\nprocedure Execute(Sender: TComponent);\r\nbegin\r\n  Foo;\r\nend;";
    const UnicodeString fixed = u"procedure Execute(Sender: TComponent);\r\nbegin\r\n  OutputDebugString(IntToStr(1));\r\nend;";
    Edited->SetSourceCode(broken);
    RunScript({[&] {
                   TORVOSEScriptEditorForm* dialog = Dialog();
                   EXPECT_TRUE(dialog->btnCompile->Enabled());
                   // Puts the text in with its two leading blank lines. In the trimmed source
                   // "Foo" stands in row 2, counted from 0; adding the two lines gives row 4 in
                   // the memo, and the caret has to go there.
                   dialog->synMemo->SetText(broken);
                   // An edit alone gives a warning, since the new text has not been compiled yet.
                   EXPECT_EQ(dialog->lbValidationStatus->Icon(), vliWarning);
                   dialog->Compile();
                   EXPECT_EQ(dialog->lbValidationStatus->Icon(), vliError);
                   EXPECT_NE(dialog->lbValidationStatus->Caption().find(u"Foo"), UnicodeString::npos);
                   // "Foo" stands in the memo's row 4, column 2: two blank
                   // lines before the source that the script trims away.
                   EXPECT_EQ(dialog->synMemo->CaretXY(), (TPoint{2, 4}));
                   // After an error the button stays enabled for another try; a successful compile
                   // disables it, as the next step checks.
                   EXPECT_TRUE(dialog->btnCompile->Enabled());
               },
               [&] {
                   TORVOSEScriptEditorForm* dialog = Dialog();
                   dialog->synMemo->SetText(fixed);
                   dialog->Compile();
                   EXPECT_EQ(dialog->lbValidationStatus->Icon(), vliSuccess);
                   EXPECT_FALSE(dialog->btnCompile->Enabled());
                   dialog->btnApply->Click();
               }});
    // Applying makes Edit return true and hands over both the source and its compiled state.
    EXPECT_TRUE(TORVOSEScriptEditorForm::Edit(0, Edited, u"Handler"));
    EXPECT_EQ(Edited->SourceCode(), fixed);
    EXPECT_EQ(Edited->State(), assCompiled);
}

TEST_F(ORVOSEScriptEditorTest, CancelLeavesTheScriptAfterACompile)
{
    const UnicodeString before = u"procedure Execute(Sender: TComponent);\r\nbegin\r\nend;";
    Edited->SetSourceCode(before);
    RunScript({[&] {
        TORVOSEScriptEditorForm* dialog = Dialog();
        dialog->synMemo->SetText(before + u"\r\n// changed");
        // The dialog works on a script of its own. Its state goes from modified to compiled here,
        // while Edited stays as it was.
        EXPECT_EQ(dialog->Script()->State(), assModified);
        dialog->Compile();
        EXPECT_EQ(dialog->Script()->State(), assCompiled);
        dialog->btnClose->Click();
    }});
    EXPECT_FALSE(TORVOSEScriptEditorForm::Edit(0, Edited, u"Handler"));
    EXPECT_EQ(Edited->SourceCode(), before);
    // Still modified from SetSourceCode above: the compile inside the dialog reached only the
    // dialog's script.
    EXPECT_EQ(Edited->State(), assModified);
}

TEST_F(ORVOSEScriptEditorTest, TheTemplateStaysEmpty)
{
    bool parametersShown = true;
    RunScript({[&] {
        TORVOSEScriptEditorForm* dialog = Dialog();
        // Edited has no source, so the memo shows the template. Applying it unchanged still
        // returns true but stores nothing, so the script goes on counting as empty.
        EXPECT_EQ(dialog->synMemo->Text(), Edited->SourceCodeTemplate());
        EXPECT_NE(dialog->Caption().find(u"Handler"), UnicodeString::npos);
        // Read inside the step because the form is gone once Edit has returned.
        parametersShown = dialog->btnParams->Visible();
        dialog->btnApply->Click();
    }});
    EXPECT_TRUE(TORVOSEScriptEditorForm::Edit(0, Edited, u"Handler"));
    EXPECT_FALSE(parametersShown) << "no settings command given";
    EXPECT_TRUE(Edited->SourceCode().empty());
    EXPECT_TRUE(Edited->IsEmpty());
}

TEST_F(ORVOSEScriptEditorTest, ParametersAndContextMenu)
{
    HWND settingsOwner = 0;
    RunScript({[&] {
        TORVOSEScriptEditorForm* dialog = Dialog();
        EXPECT_TRUE(dialog->btnParams->Visible());
        dialog->btnParams->Click();
        // The settings callback gets the dialog's window handle, so that its own window can be
        // placed over the dialog.
        EXPECT_EQ(settingsOwner, dialog->Handle());
        // With an empty clipboard and no selection, cut, copy and paste all start out disabled.
        SetClipboardText(u"");
        dialog->synMemo->SetText(u"abc");
        dialog->UpdateContextActions();
        EXPECT_FALSE(dialog->acCut->Enabled());
        EXPECT_FALSE(dialog->acCopy->Enabled());
        EXPECT_FALSE(dialog->acPaste->Enabled());
        // Columns 0 to 2 of row 0 cover "ab" out of "abc", the text expected on the clipboard.
        dialog->synMemo->SetSelection({0, 0}, {2, 0});
        dialog->UpdateContextActions();
        dialog->acCopy->Execute();
        // The copy has filled the clipboard, but the actions take their state from an explicit
        // update, so paste becomes enabled only after this call.
        dialog->UpdateContextActions();
        EXPECT_TRUE(dialog->acCut->Enabled());
        EXPECT_TRUE(dialog->acPaste->Enabled());
        EXPECT_EQ(ClipboardText(), u"ab");
        dialog->btnClose->Click();
    }});
    // Passing a settings command is what makes btnParams visible; without one the button stays
    // hidden.
    TORVOSEScriptEditorForm::Edit(0, Edited, u"Handler", [&](HWND AOwner) { settingsOwner = AOwner; });
    EXPECT_FALSE(Script.RanOut);
}

TEST_F(ORVOSEScriptEditorTest, ScriptFilesKeepEveryLanguagesLiterals)
{
    TTestFolder folder;
    const UnicodeString text = u"procedure Execute(Sender: TComponent);\r\nbegin\r\n  OutputDebugString('Привет, мир');\r\nend;";
    const UnicodeString exported = folder.Path("out.script");
    ORVOSESaveScriptFile(exported, text);
    {
        // Binary mode leaves the line ends alone, so the bytes can be compared exactly, including
        // the three-byte UTF-8 mark the export puts in front.
        std::ifstream in(folder.Native("out.script"), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes, "\xEF\xBB\xBF" + StringToUtf8(text));
    }
    // Files written elsewhere: with a mark of UTF-16, plain UTF-8, and the
    // language's code page.
    const Cardinal savedCodePage = DefaultCodePage.load();
    // The setting is global, so it is saved before and put back after the loop. 1251 is the
    // Cyrillic code page in which the last of the files is written.
    DefaultCodePage = 1251;
    std::string utf16 = "\xFF\xFE";
    for (char16_t c : text)
        utf16 += {char(c & 0xFF), char(c >> 8)};
    const std::pair<const char*, std::string> files[] = {
        {"utf16.script", utf16}, {"utf8.script", StringToUtf8(text)}, {"ansi.script", UnicodeToAnsi(text, 1251)}};
    for (const auto& [name, bytes] : files) {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before it is loaded.
        std::ofstream(folder.Native(name), std::ios::binary) << bytes;
        // The two files without a mark need telling apart by content. In code page 1251 the
        // literal starts with the bytes CF F0, which is not valid UTF-8, so that file has to be
        // read through the code page.
        EXPECT_EQ(ORVOSELoadScriptFile(folder.Path(name)), text) << name;
    }
    DefaultCodePage = savedCodePage;
    EXPECT_EQ(ORVOSELoadScriptFile(exported), text);
    EXPECT_THROW(ORVOSELoadScriptFile(folder.Path("missing.script")), Exception);

    // Through the dialog: import runs the change handling.
    RunScript({[&] {
        TORVOSEScriptEditorForm* dialog = Dialog();
        // Compiling first moves the script out of the modified state, so finding it modified
        // afterwards is the work of the import.
        dialog->Compile();
        dialog->ImportFile(exported);
        EXPECT_EQ(dialog->synMemo->Text(), text);
        EXPECT_EQ(dialog->Script()->State(), assModified);
        EXPECT_THROW(dialog->ImportFile(folder.Path("missing.script")), Exception);
        EXPECT_EQ(dialog->synMemo->Text(), text) << "a failed import changes nothing";
        dialog->ExportFile(folder.Path("again.script"));
        dialog->btnClose->Click();
    }});
    TORVOSEScriptEditorForm::Edit(0, Edited, u"Handler");
    // The exported text comes from the memo after the failed import, so this also shows that the
    // memo kept the earlier content.
    EXPECT_EQ(ORVOSELoadScriptFile(folder.Path("again.script")), text);
}

} // namespace
