// The custom providers' kinds and their dialog over the skin engine's
// manager, headless.
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.CustomProviders.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.ScriptEditor.h"
#include "platform/codeedit/CodeEdit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "NUX/Base/NUX.FileFormats.XML.h"
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Controls/NUX.UI.Editors.Text.h"
#include "NUX/Controls/NUX.UI.TabControl.h"
#include "NUX/Controls/NUX.UI.TreeList.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Groups.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "NUX/Controls/NUX.UI.BindingSurface.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.BindingLinkEditor.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.BindingsEditor.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.CustomContextMenu.h"
#include "SkinEditor/ORVOSE.ErrorDialog.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.EditName.h"
#include "SkinEditor/ORVOSE.Main.h"
#include "SkinEditor/ORVOSE.SkinRuntime.Manager.h"
#include "SkinEngine/Document/PYX.Skins.h"
#include "SkinEngine/Providers/PYX.Binding.h"
#include "SkinEngine/Providers/PYX.Providers.Custom.ContextMenu.h"
#include "SkinEngine/Providers/PYX.Providers.Custom.Operators.h"
#include "SkinEngine/Providers/PYX.Providers.Custom.Scriptable.h"
#include "SkinEngine/Runtime/PYX.Manager.Classes.h"
#include "SkinEngine/Runtime/PYX.Manager.h"
#include "SkinEngine/Runtime/PYX.Scripts.h"
#include "platform/classes/Stream.h"
#include "platform/rtl/StringUtils.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Menus.h"
#include "tests/NUX/Controls/DialogTestSupport.h"
#include "tests/support/TestFolder.h"
#include "Core/ORVO.Core.Config.h"

namespace {

// Not registered: only the exact class has an info.
class TCustomProvidersTestCommutator : public TPYXLogicalOperatorCommutator {
    // The declared name reaches the hint text. With no info for this class the hint reads "Class:
    // TCustomProvidersTestCommutator" in full, whereas kinds with an info show the schema name,
    // such as LogicalOperatorCounter.
    DECLARE_CLASS(TCustomProvidersTestCommutator, TPYXLogicalOperatorCommutator)
public:
    using TPYXLogicalOperatorCommutator::TPYXLogicalOperatorCommutator;
};
IMPLEMENT_CLASS(TCustomProvidersTestCommutator)

class ORVOSECustomProvidersTest : public TNUXUITest {
protected:
    // The order matters: the units start first, then the runtime manager is built over
    // SkinEngineManager() and installed as the global one. The idle handler goes in last, once
    // there is something for a dialog to run on.
    void SetUp() override
    {
        TNUXUITest::SetUp();
        StartUnits({&NUXMUIUnit, &NUXUIButtonsUnit, &NUXUIDialogsUnit, &PYXGraphicsUnit, &PYXBindingUnit,
                    &PYXLayoutUnit, &PYXControlsUnit, &PYXSceneUnit, &PYXManagerUnit,
                    &PYXScriptsUnit, &PYXProvidersCustomOperatorsUnit, &PYXProvidersCustomScriptableUnit,
                    &PYXProvidersCustomContextMenuUnit});
        Runtime = std::make_unique<TORVOSESkinRuntimeManager>(SkinEngineManager());
        SetORVOSESkinRuntime(Runtime.get());
        // Execute of a modal dialog does not return until the dialog closes, so a test body cannot
        // drive it directly. The scripted steps run from the application's idle event inside the
        // modal loop instead.
        Application->SetOnIdle(TIdleEvent(&Script, &TDialogScript::Idle));
        // The grouping flag is global and outlives a dialog. The list test leaves it false, so
        // each test starts by setting it back to true.
        CustomProvidersEditorGroupValues = true;
    }
    void TearDown() override
    {
        // The idle event points into Script, a member of this fixture, so it is detached before
        // anything else is taken down. The skin is then cleared while the runtime is still
        // installed, and the global pointer is reset before Runtime is destroyed along with the
        // fixture.
        Application->SetOnIdle({});
        SkinEngineManager()->Clear();
        SetORVOSESkinRuntime(nullptr);
        TNUXUITest::TearDown();
    }
    // Only arms the script; nothing runs until an Execute call brings up a modal loop that idles.
    // Call it before each Execute. Resetting Next and RanOut lets one test play several scripts in
    // a row, and the tests check afterwards that RanOut stayed false.
    void RunScript(std::vector<std::function<void()>> ASteps)
    {
        Script.Next = 0;
        Script.RanOut = false;
        Script.Steps = std::move(ASteps);
    }
    template <class T>
    T* Add(const UnicodeString& AName)
    {
        // The manager creates the object from the class reference, so the downcast holds because T
        // is that same class. The provider then sits in the manager's CustomProviders list, and
        // the tests do not free it themselves.
        return static_cast<T*>(SkinEngineManager()->AddCustomProvider(AName, T::StaticClass()));
    }
    // Looks the dialog up anew on each call instead of keeping a pointer between steps, because
    // other dialogs open over it and it is freed when closed.
    static TORVOSECustomProvidersEditorDialog* Dialog() { return TDialogScript::Modal<TORVOSECustomProvidersEditorDialog>(); }
    // Takes the first column of the root's direct children in display order. Deeper nodes are not
    // visited.
    static std::vector<UnicodeString> Rows(TNUXTreeList* AList)
    {
        std::vector<UnicodeString> rows;
        for (Integer i = 0; i < AList->RootNode()->ChildrenCount(); ++i)
            rows.push_back(AList->RootNode()->Children(i)->Values(0));
        return rows;
    }
    // The running skin's schema.
    static std::string SchemaXML()
    {
        // Saves the live providers into a temporary skin and returns its schema as raw bytes. Two
        // calls around an action can then be compared as strings, where any difference in content,
        // order or formatting counts.
        TPYXObjectPtr<TPYXSkin> skin(New<TPYXSkin>());
        SkinEngineManager()->SaveSkin(skin.get());
        TPYXObjectPtr<TNUXXMLDocument> schema(skin->Resources()->LoadSchema(u"Schema"));
        TMemoryStream stream;
        schema->SaveToStream(&stream);
        // The length comes from the stream, since its memory is not a terminated string.
        return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
    }

    std::unique_ptr<TORVOSESkinRuntimeManager> Runtime;
    TDialogScript Script;
};

// The order checked here is also what gives the indexes in the creation test their meaning:
// items[1] is the commutator, items[2] the counter and items[8] the visualization handler. A new
// kind sorted in between shifts them.
TEST_F(ORVOSECustomProvidersTest, RepositoryListsTheKindsInOrderAndMatchesExactClasses)
{
    std::vector<UnicodeString> names;
    for (const TORVOSECustomProviderInfo* info : ORVOSECustomProvidersRepository().Items())
        names.push_back(SchemaClassName(info->GetProviderClass()));
    EXPECT_EQ(names, (std::vector<UnicodeString>{
                         u"CustomContextMenu", u"LogicalOperatorCommutator", u"LogicalOperatorCounter",
                         u"LogicalOperatorDelayer", u"LogicalOperatorMultiplexer", u"LogicalOperatorTimer",
                         u"ScriptableEventHandler", u"ScriptableOperatorCounter", u"ScriptableVisualizationHandler",
                         u"StringOperatorConcatenator", u"StringOperatorConcatenatorNotificator"}));

    const auto& repository = ORVOSECustomProvidersRepository();
    auto* counter = Add<TPYXScriptableOperatorCounter>(u"Counter");
    EXPECT_EQ(repository.GetProviderInfoClass(counter)->GetProviderClass(), counter->ClassType())
        << "the scriptable counter is not taken for its base class";
    // A subclass of a registered kind gets no info at all rather than its parent's. GetHint must
    // therefore accept a null info, and it falls back to the name and the class line.
    auto* derived = Add<TCustomProvidersTestCommutator>(u"Derived");
    EXPECT_EQ(repository.GetProviderInfoClass(derived), nullptr);
    EXPECT_EQ(TORVOSECustomProviderInfo::GetHint(nullptr, derived), u"Derived\r\nClass: TCustomProvidersTestCommutator");
}

TEST_F(ORVOSECustomProvidersTest, HintsTellTheSettingsAndBindings)
{
    const auto& repository = ORVOSECustomProvidersRepository();
    auto hint = [&](TComponent* AProvider) {
        return TORVOSECustomProviderInfo::GetHint(repository.GetProviderInfoClass(AProvider), AProvider);
    };
    auto* commutator = Add<TPYXLogicalOperatorCommutator>(u"Switch");
    // The same provider is asked twice, before and after it gets an expression, so the line is
    // shown to depend on the value and not on the kind.
    EXPECT_EQ(hint(commutator).find(u"Expression: "), UnicodeString::npos) << "no expression, no line";
    commutator->SetExpression(u"Value1 + 1");
    EXPECT_NE(hint(commutator).find(u"\r\nExpression: Value1 + 1"), UnicodeString::npos);

    auto* counter = Add<TPYXLogicalOperatorCounter>(u"Cycle");
    counter->SetModule(4);
    counter->Bindings()->LinkAdd(u"Switch", u"Result", u"Value1");
    const UnicodeString counterHint = hint(counter);
    // With a start position of 0, rfind can match only at the very beginning, so this checks a
    // prefix: name, class and module come first and in that order. The bindings text may follow
    // anywhere after it.
    EXPECT_EQ(counterHint.rfind(u"Cycle\r\nClass: LogicalOperatorCounter\r\nModule: 4", 0), 0u);
    EXPECT_NE(counterHint.find(counter->Bindings()->ToString()), UnicodeString::npos);

    auto* delayer = Add<TPYXLogicalOperatorDelayer>(u"Wait");
    delayer->SetInterval(250);
    EXPECT_NE(hint(delayer).find(u"\r\nDelay: 250"), UnicodeString::npos);
    auto* timer = Add<TPYXLogicalOperatorTimer>(u"Tick");
    timer->SetInterval(40);
    EXPECT_NE(hint(timer).find(u"\r\nInterval: 40"), UnicodeString::npos);
    // Lines are joined by CR LF, so a break left after the last setting would make the hint differ
    // from its trimmed form.
    EXPECT_EQ(hint(timer), Trim(hint(timer))) << "no trailing line break";
}

TEST_F(ORVOSECustomProvidersTest, TheAddProviderDialogFilesOnlyTheSkinsOwnProvidersAsCustom)
{
    Add<TPYXLogicalOperatorCommutator>(u"Switch");
    // This provider has the custom base class but is made without a manager and is not added to
    // the CustomProviders list. It shows that the dialog sorts by membership in the skin and not
    // by class.
    TPYXObjectPtr<TPYXCustomProvider> builtIn(New<TPYXCustomProvider>(nullptr));
    builtIn->SetName(u"prvBuiltIn");
    // The tab index is shared between dialogs of this class, so it is set before the dialog is
    // made and put back at the end, or one test's tab would carry over into the next.
    TORVOSEBindingPropertyEditorAdd::LastTab() = 0;
    TPYXObjectPtr<TORVOSEBindingPropertyEditorAdd> dialog(New<TORVOSEBindingPropertyEditorAdd>(nullptr));
    dialog->Refresh();
    // All tabs share the one list, lvProviders, so its rows mean something only after the wanted
    // tab has been made active.
    const auto rows = [&](Integer ATab) {
        dialog->tcGroups->SetActiveIndex(ATab);
        return Rows(dialog->lvProviders);
    };
    const auto has = [](const std::vector<UnicodeString>& ARows, const char16_t* AName) {
        return std::find(ARows.begin(), ARows.end(), AName) != ARows.end();
    };
    EXPECT_EQ(rows(3), (std::vector<UnicodeString>{u"Switch"})) << "the custom providers' tab";
    const std::vector<UnicodeString> others = rows(1);
    EXPECT_TRUE(has(others, u"prvBuiltIn")) << "a built-in provider is no custom one";
    EXPECT_FALSE(has(others, u"Switch"));
    dialog.reset();
    TORVOSEBindingPropertyEditorAdd::LastTab() = 0;
}

// The hints of the bindings editor's cards, where the pointer rests.
TEST_F(ORVOSECustomProvidersTest, TheBindingsEditorsCardsHintTheirProviders)
{
    auto* counter = Add<TPYXLogicalOperatorCounter>(u"Cycle");
    counter->SetModule(4);
    auto* commutator = Add<TPYXLogicalOperatorCommutator>(u"Switch");
    // This link decides the cards: Switch owns the bindings and becomes the target, and Cycle
    // becomes the single source.
    commutator->Bindings()->LinkAdd(u"Cycle", u"Position", u"Value1");
    const auto& repository = ORVOSECustomProvidersRepository();
    // Filled in while the editor is open and compared after Execute has returned, when its surface
    // and cards can no longer be asked.
    UnicodeString overTarget, overTargetPin, overSourceCaption, overSourcePin, sourcePin;
    RunScript({[&] {
        auto* editor = TDialogScript::Modal<TORVOSEBindingsEditorForm>();
        ASSERT_NE(editor, nullptr);
        TNUXBindingSurface* surface = editor->vbDisplay;
        ASSERT_EQ(surface->Sources()->Count(), 1);
        TNUXBindingSurfaceObject* target = surface->Target();
        TNUXBindingSurfaceObject* source = surface->Sources()->First()->Data();
        // Rests the pointer at the middle of a rectangle given in the surface's client
        // coordinates; Left 10 and Right 30 give x = 20. The point is converted to screen
        // coordinates for the mouse, and the messages are processed so that the surface has seen
        // the move before its hint is read.
        const auto hintAt = [surface](const TRect& R) {
            Headless().MoveMouse(ToPOINT(surface->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2})));
            Application->ProcessMessages();
            return surface->GetHintText();
        };
        overTarget = hintAt(target->GetCaptionTextRect());
        overTargetPin = hintAt(target->GetPropertyRect(0));
        overSourceCaption = hintAt(source->GetCaptionTextRect());
        overSourcePin = hintAt(source->GetPropertyRect(0));
        sourcePin = source->Properties()->Items(0)->Caption();
        editor->btnCancel->Click();
    }});
    TORVOSEBindingsEditorForm::Execute(commutator->Bindings());
    EXPECT_FALSE(Script.RanOut);
    const UnicodeString switchHint = TORVOSECustomProviderInfo::GetHint(repository.GetProviderInfoClass(commutator), commutator);
    EXPECT_EQ(overTarget, switchHint);
    EXPECT_EQ(overTargetPin, switchHint) << "anywhere over the target card";
    EXPECT_EQ(overSourceCaption, TORVOSECustomProviderInfo::GetHint(repository.GetProviderInfoClass(counter), counter));
    EXPECT_EQ(overSourcePin, TORVOSEBindingPropertyEditorHelper::EnumServicesForHint(counter, sourcePin))
        << "a pin tells its services";
}

TEST_F(ORVOSECustomProvidersTest, CreatingProposesUniqueNamesAndWiresTheVisualizationHandler)
{
    const auto& items = ORVOSECustomProvidersRepository().Items();
    std::vector<UnicodeString> proposed;
    // Records the name proposed by the dialog before accepting it unchanged. It is used as the
    // step after each CreateProvider call that should succeed.
    auto acceptName = [&] {
        auto* form = TDialogScript::Modal<TORVOSEEditNameForm>();
        ASSERT_NE(form, nullptr);
        proposed.push_back(form->edName->Text());
        form->bOk->Click();
    };
    // CreateProvider opens the name dialog modally, so the step that calls it is still running
    // while the next step answers that dialog. Each creation therefore takes a pair of steps, and
    // reordering them would leave a dialog without its answer.
    RunScript({[&] {
                   ASSERT_NE(Dialog(), nullptr);
                   EXPECT_EQ(Dialog()->pmAdd->Items()->Count(), Integer(items.size()));
                   Dialog()->CreateProvider(items[1]);
               },
               acceptName, [&] { Dialog()->CreateProvider(items[1]); }, acceptName,
               [&] { Dialog()->CreateProvider(items[8]); }, acceptName,
               [&] {
                   EXPECT_EQ(Dialog()->FocusedProvider()->Name(), u"NewScriptableVisualizationHandler");
                   // Cancel in the name dialog creates nothing.
                   Dialog()->CreateProvider(items[2]);
               },
               [] { TDialogScript::Modal<TORVOSEEditNameForm>()->bCancel->Click(); },
               [] { Dialog()->btnClose->Click(); }});
    // The proposals are "New" plus the schema class name. The second commutator finds that name
    // taken and gets the suffix 1.
    TORVOSECustomProvidersEditorDialog::Execute(0);
    EXPECT_FALSE(Script.RanOut);
    EXPECT_EQ(proposed, (std::vector<UnicodeString>{u"NewLogicalOperatorCommutator", u"NewLogicalOperatorCommutator1",
                                                    u"NewScriptableVisualizationHandler"}));
    TPYXCustomProviders* providers = SkinEngineManager()->CustomProviders();
    ASSERT_EQ(providers->Count(), 3);
    // Providers are listed in the order of creation, so index 2 is the visualization handler. It
    // is the one whose creation also adds a link, from DisplayValue to Action; the cancelled
    // counter has left no entry.
    TPYXCustomBindings* bindings = ORVOSEProviderBindings(providers->Items(2));
    ASSERT_NE(bindings, nullptr);
    ASSERT_EQ(bindings->LinkCount(), 1);
    EXPECT_EQ(bindings->GetLink(0)->SourcePin(), u"DisplayValue");
    EXPECT_EQ(bindings->GetLink(0)->TargetPin(), u"Action");
    EXPECT_EQ(TORVOSECustomProvidersEditorDialog::Instance(), nullptr) << "freed when closed";
}

TEST_F(ORVOSECustomProvidersTest, ActionsFollowTheFocusedKindAndEditRunsItsDialog)
{
    auto* multiplexer = Add<TPYXLogicalOperatorMultiplexer>(u"Mux");
    auto* commutator = Add<TPYXLogicalOperatorCommutator>(u"Switch");
    auto* counter = Add<TPYXLogicalOperatorCounter>(u"Cycle");
    // The context menu is made, named and added by hand here rather than through Add.
    auto* menu = New<TPYXCustomContextMenu>(nullptr);
    menu->SetName(u"Menu");
    SkinEngineManager()->CustomProviders()->Add(menu);
    std::vector<UnicodeString> variables;
    RunScript({[&] {
                   TORVOSECustomProvidersEditorDialog* d = Dialog();
                   ASSERT_NE(d, nullptr);
                   EXPECT_FALSE(d->acRename->Enabled()) << "nothing focused";
                   d->lvTable->SetFocusedNode(d->FindRow(multiplexer));
                   // The multiplexer has bindings but no parameters to edit, so links are enabled
                   // and parameters are not. The double click below must then do nothing; had it
                   // opened an editor, the next step would not find this dialog on top.
                   EXPECT_FALSE(d->acParameters->Enabled());
                   EXPECT_TRUE(d->acLinks->Enabled());
                   EXPECT_TRUE(d->acRename->Enabled() && d->acDelete->Enabled());
                   d->lvTable->OnDblClick()(d->lvTable); // nothing opens
               },
               [&] {
                   ASSERT_NE(Dialog(), nullptr) << "no editor opened over the multiplexer";
                   Dialog()->lvTable->SetFocusedNode(Dialog()->FindRow(menu));
                   EXPECT_FALSE(Dialog()->acLinks->Enabled()) << "a menu has no bindings";
                   Dialog()->lvTable->SetFocusedNode(Dialog()->FindRow(commutator));
                   EXPECT_TRUE(Dialog()->acParameters->Enabled());
                   Dialog()->acParameters->Execute();
               },
               [&] {
                   auto* editor = TDialogScript::Modal<TORVOSEBindingLinkEditorForm>();
                   ASSERT_NE(editor, nullptr);
                   // The expression counts only while its group is checked, so the box is ticked
                   // before the text is entered and OK is pressed.
                   editor->gbExpression->SetCheckBoxState(true);
                   editor->edExpression->SetText(u"Value1 * 2");
                   editor->btnOK->Click();
               },
               [&] {
                   Dialog()->lvTable->SetFocusedNode(Dialog()->FindRow(counter));
                   Dialog()->acParameters->Execute();
               },
               [] {
                   auto* query = TDialogScript::Modal<TNUXInputQueryDialog>();
                   ASSERT_NE(query, nullptr);
                   EXPECT_EQ(query->Caption(), u"LogicalOperatorCounter");
                   // Editor 0 is the module and editor 1 the default position, as the checks on 5
                   // and 3 after the dialog show.
                   query->Editor(0)->SetText(u"5");
                   query->Editor(1)->SetText(u"3");
                   query->ButtonOK()->Click();
               },
               [] { Dialog()->btnClose->Click(); }});
    TORVOSECustomProvidersEditorDialog::Execute(0);
    EXPECT_FALSE(Script.RanOut);
    EXPECT_EQ(commutator->Expression(), u"Value1 * 2");
    EXPECT_EQ(counter->Module(), 5);
    EXPECT_EQ(counter->PositionDefault(), 3);
}

// The scriptable kinds open their script; the counter's module and default
// position, edited from the script editor, are kept only on its OK.
TEST_F(ORVOSECustomProvidersTest, ScriptableKindsEditTheirScriptAndTheCounterItsSettings)
{
    auto* handler = Add<TPYXScriptableEventHandler>(u"OnPlay");
    auto* counter = Add<TPYXScriptableOperatorCounter>(u"Steps");
    auto* visual = Add<TPYXScriptableVisualizationHandler>(u"Scope");
    const UnicodeString eventScript = u"procedure Execute(Sender, Arguments: TComponent);\r\nbegin\r\n  OutputDebugString('x');\r\nend;";
    const UnicodeString counterScript = u"procedure Execute(var State: Integer);\r\nbegin\r\n  State := State + 2;\r\nend;";
    // Builds a step that focuses a provider and opens its editor. The pointer is captured by value
    // because the returned step runs long after this call has ended.
    const auto edit = [](TComponent* AProvider) {
        return [AProvider] {
            Dialog()->lvTable->SetFocusedNode(Dialog()->FindRow(AProvider));
            ASSERT_TRUE(Dialog()->acParameters->Enabled()) << StringToUtf8(AProvider->Name());
            Dialog()->acParameters->Execute();
        };
    };
    const auto editor = [] { return TDialogScript::Modal<TORVOSEScriptEditorForm>(); };
    // Builds a step that answers the counter's settings query. It keeps bare pointers, which is
    // sound because the callers pass string literals.
    const auto settings = [](const char16_t* AModule, const char16_t* ADefault) {
        return [AModule, ADefault] {
            auto* query = TDialogScript::Modal<TNUXInputQueryDialog>();
            ASSERT_NE(query, nullptr);
            EXPECT_EQ(query->Caption(), u"ScriptableOperatorCounter");
            query->Editor(0)->SetText(AModule);
            query->Editor(1)->SetText(ADefault);
            query->ButtonOK()->Click();
        };
    };
    RunScript({edit(handler),
               [&] {
                   ASSERT_NE(editor(), nullptr);
                   EXPECT_NE(editor()->Caption().find(u"OnPlay"), UnicodeString::npos);
                   // A provider with no script yet shows its kind's template in the editor. The
                   // settings button is hidden for this kind and appears for the counter.
                   EXPECT_EQ(editor()->synMemo->Text(), TPYXScriptableEventHandler::SourceCodeTemplate());
                   EXPECT_FALSE(editor()->btnParams->Visible());
                   editor()->synMemo->SetText(eventScript);
                   editor()->btnApply->Click();
               },
               edit(counter),
               [&] {
                   ASSERT_NE(editor(), nullptr);
                   EXPECT_TRUE(editor()->btnParams->Visible());
                   editor()->btnParams->Click();
               },
               settings(u"4", u"3"),
               [&] {
                   editor()->synMemo->SetText(counterScript);
                   // Closing without Apply must drop both the script and the settings already
                   // confirmed in the query. The next step checks this through the module, still
                   // 2, and the empty script.
                   editor()->btnClose->Click(); // neither script nor settings
               },
               [&] {
                   EXPECT_EQ(counter->Module(), 2);
                   EXPECT_TRUE(counter->Script()->IsEmpty());
                   // Called at once instead of being queued, so the checks above and the reopening
                   // of the editor form a single step.
                   edit(counter)();
               },
               [&] { editor()->btnParams->Click(); },
               settings(u"4", u"3"),
               [&] {
                   editor()->synMemo->SetText(counterScript);
                   editor()->btnApply->Click();
               },
               edit(visual),
               [&] {
                   ASSERT_NE(editor(), nullptr);
                   EXPECT_EQ(editor()->synMemo->Text(), TPYXScriptableVisualizationHandler::SourceCodeTemplate());
                   // Applying the untouched template must not store it: the script stays empty,
                   // and the skin saved below gets no Scope.script.
                   editor()->btnApply->Click();
               },
               [] { Dialog()->btnClose->Click(); }});
    TORVOSECustomProvidersEditorDialog::Execute(0);
    EXPECT_FALSE(Script.RanOut);
    EXPECT_EQ(handler->Script()->SourceCode(), eventScript);
    EXPECT_EQ(counter->Script()->SourceCode(), counterScript);
    EXPECT_EQ(counter->Module(), 4);
    EXPECT_EQ(counter->PositionDefault(), 3);
    EXPECT_TRUE(visual->Script()->IsEmpty()) << "the template left as it was";
    // The script adds 2 to the state it is given, so 0 becomes 2, which lies within the module of
    // 4 and is kept as it is.
    counter->SetPosition(0);
    EXPECT_EQ(counter->Position(), 2) << "the edited script runs";

    // The skin stores each script beside the schema, named after its provider.
    TPYXObjectPtr<TPYXSkin> skin(New<TPYXSkin>());
    SkinEngineManager()->SaveSkin(skin.get());
    TMemoryStream* stored = nullptr;
    EXPECT_TRUE(skin->Resources()->Files()->Find(u"OnPlay.script", stored));
    EXPECT_TRUE(skin->Resources()->Files()->Find(u"Steps.script", stored));
    // A provider with an empty script writes no stream, so a missing entry stands for "no script"
    // in a saved skin.
    EXPECT_FALSE(skin->Resources()->Files()->Find(u"Scope.script", stored));

    // and the skin loaded back runs them again.
    TTestFolder profile("orvose-scriptable");
    // The configuration is set up on a test folder before the skin is loaded, and finalized after
    // the skin has been cleared.
    CoreConfigInitialize(profile.Dir());
    SkinEngineManager()->LoadSkin(skin.get());
    auto* loaded = dynamic_cast<TPYXScriptableOperatorCounter*>(SkinEngineManager()->FindComponent(u"Steps"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Script()->SourceCode(), counterScript);
    EXPECT_EQ(loaded->Module(), 4);
    // Loading applies the default position through the script: 3 + 2 = 5, and 5 modulo 4 is 1.
    EXPECT_EQ(loaded->Position(), 1) << "the default position 3 went through the script";
    loaded->SetPosition(2);
    // The sum reaches the module exactly: 2 + 2 = 4 wraps to 0.
    EXPECT_EQ(loaded->Position(), 0);
    auto* loadedHandler = dynamic_cast<TPYXScriptableEventHandler*>(SkinEngineManager()->FindComponent(u"OnPlay"));
    ASSERT_NE(loadedHandler, nullptr);
    EXPECT_EQ(loadedHandler->Script()->SourceCode(), eventScript);
    SkinEngineManager()->Clear();
    CoreConfigFinalize();
}

TEST_F(ORVOSECustomProvidersTest, ListIsSortedByKindWhileGroupedAndTheGroupingIsKept)
{
    // The timer is added first and named "a" so that the two orders differ: by kind, both
    // commutators come before it, while by name it leads.
    Add<TPYXLogicalOperatorTimer>(u"a");
    Add<TPYXLogicalOperatorCommutator>(u"B");
    Add<TPYXLogicalOperatorCommutator>(u"c");
    std::vector<UnicodeString> grouped, plain;
    RunScript({[&] {
                   grouped = Rows(Dialog()->lvTable);
                   EXPECT_TRUE(Dialog()->CB1->Checked());
                   // The notifying setter is needed, because the list is rebuilt and the global
                   // flag stored in response to the change of the check box.
                   Dialog()->CB1->SetStateWithNotify(false);
                   plain = Rows(Dialog()->lvTable);
               },
               [] { Dialog()->btnClose->Click(); }});
    TORVOSECustomProvidersEditorDialog::Execute(0);
    EXPECT_EQ(grouped, (std::vector<UnicodeString>{u"B", u"c", u"a"}));
    EXPECT_EQ(plain, (std::vector<UnicodeString>{u"a", u"B", u"c"}));
    EXPECT_FALSE(CustomProvidersEditorGroupValues);

    // Starts as true so that the test fails if the step below does not run. The dialog is a new
    // one, so both its check box and its list must have taken the state from the global flag.
    bool groupedAgain = true;
    RunScript({[&] {
                   groupedAgain = Dialog()->CB1->Checked() || Dialog()->lvTable->OptionsBehavior()->Groups();
                   Dialog()->btnClose->Click();
               }});
    TORVOSECustomProvidersEditorDialog::Execute(0);
    EXPECT_FALSE(groupedAgain);
}

TEST_F(ORVOSECustomProvidersTest, DeletingAfterConfirmationLeavesNoLinkToTheProvider)
{
    auto* commutator = Add<TPYXLogicalOperatorCommutator>(u"Switch");
    auto* counter = Add<TPYXLogicalOperatorCounter>(u"Cycle");
    TPYXBindingLink* link = counter->Bindings()->LinkAdd(commutator, u"Result", u"Value1");
    // Builds the steps for one deletion attempt: request it, answer the confirmation, close the
    // dialog. The answer is captured by value because the parameter is gone by the time the step
    // runs; the commutator is a local of the test and may be captured by reference.
    auto deleteFocused = [&](Integer AAnswer) {
        return std::vector<std::function<void()>>{
            [&] {
                Dialog()->lvTable->SetFocusedNode(Dialog()->FindRow(commutator));
                // The row is selected as well as focused before the delete action runs.
                Dialog()->lvTable->FocusedNode()->SetSelected(true);
                Dialog()->acDelete->Execute();
            },
            [AAnswer] { Screen->ActiveForm()->SetModalResult(AAnswer); },
            [] { Dialog()->btnClose->Click(); }};
    };
    RunScript(deleteFocused(mrCancel));
    TORVOSECustomProvidersEditorDialog::Execute(0);
    EXPECT_EQ(SkinEngineManager()->CustomProviders()->Count(), 2) << "Cancel keeps it";

    bool invalidShown = false;
    auto steps = deleteFocused(mrOk);
    // Goes in before the closing step, so the counter's row is read after the deletion but while
    // the dialog still exists. Image 0 is the one expected for a row whose link has lost its
    // source, and a missing row counts as a failure.
    steps.insert(steps.end() - 1, [&] {
        TNUXTreeListNode* row = Dialog()->FindRow(counter);
        invalidShown = row && row->ImageIndex() == 0;
    });
    RunScript(steps);
    TORVOSECustomProvidersEditorDialog::Execute(0);
    EXPECT_EQ(SkinEngineManager()->CustomProviders()->Count(), 1);
    // The link object itself outlives the deleted provider and stays in the counter's bindings;
    // only its source is cleared, so the pointer kept from LinkAdd can still be read.
    EXPECT_EQ(link->Source(), nullptr);
    EXPECT_TRUE(invalidShown) << "the counter's link lost its source";
}

TEST_F(ORVOSECustomProvidersTest, OpeningAndClosingLeavesTheSchemaEqual)
{
    auto* commutator = Add<TPYXLogicalOperatorCommutator>(u"Switch");
    commutator->SetExpression(u"Value1");
    Add<TPYXLogicalOperatorCounter>(u"Cycle")->Bindings()->LinkAdd(commutator, u"Result", u"Value1");
    const std::string before = SchemaXML();
    // Guards the comparison below: had the expression not reached the schema, two equal strings
    // would prove nothing.
    ASSERT_NE(before.find("Value1"), std::string::npos);
    RunScript({[] { Dialog()->btnClose->Click(); }});
    TORVOSECustomProvidersEditorDialog::Execute(0);
    EXPECT_EQ(SchemaXML(), before);
}

} // namespace

namespace {

// Every editor of the providers, opened and closed with OK (or Save) without
// a change, writes the skin back as it was.
TEST_F(ORVOSECustomProvidersTest, EachEditorClosedWithOKWithoutChangesLeavesTheSchemaEqual)
{
    auto* commutator = Add<TPYXLogicalOperatorCommutator>(u"Switch");
    commutator->SetExpression(u"Value1");
    auto* counter = Add<TPYXLogicalOperatorCounter>(u"Cycle");
    // The provider and its link each get an expression of their own, so that both the bindings
    // editor and the link editor have something they could lose.
    commutator->Bindings()->LinkAdd(counter, u"Position", u"Value1")->SetExpression(u"Value * 2");
    auto* menu = New<TPYXCustomContextMenu>(nullptr);
    menu->SetName(u"Menu");
    SkinEngineManager()->CustomProviders()->Add(menu);
    TPYXCustomContextMenuItem* item = menu->CreateContextMenuItem();
    item->SetCaption(u"Play");
    menu->Items()->Add(item);
    // The item links back to the menu that contains it, so the saved schema also holds a reference
    // from a menu to itself.
    item->AddLink()->SetLinkMenu(menu);
    const std::string before = SchemaXML();
    ASSERT_NE(before.find("Value * 2"), std::string::npos);
    ASSERT_NE(before.find("Play"), std::string::npos);

    // Whatever the bindings editor cannot show is reported first.
    const auto closeErrors = [] {
        // The error dialog may or may not come up. Without one this step does nothing, and the
        // script moves on to the bindings editor.
        if (auto* errors = TDialogScript::Modal<TORVOErrorDialog>())
            errors->SetModalResult(mrOk);
    };
    bool linkEdited = false;
    RunScript({closeErrors,
               [&] {
                   auto* editor = TDialogScript::Modal<TORVOSEBindingsEditorForm>();
                   ASSERT_NE(editor, nullptr);
                   // The link editor, modal over it, is closed by the next step.
                   if (TNUXBindingSurfaceLink* link = editor->vbDisplay->Links()->First())
                       linkEdited = editor->EditLink(link);
               },
               [] {
                   // EditLink in the step before is still waiting in its own modal loop, and it
                   // returns once OK is pressed here. Only then is linkEdited set.
                   if (auto* link = TDialogScript::Modal<TORVOSEBindingLinkEditorForm>())
                       link->btnOK->Click();
               },
               [] { TDialogScript::Modal<TORVOSEBindingsEditorForm>()->btnOK->Click(); }});
    // OK makes Execute return true even though nothing was changed, so the result tells how the
    // dialog was closed and not whether the bindings differ.
    EXPECT_TRUE(TORVOSEBindingsEditorForm::Execute(commutator->Bindings()));
    EXPECT_FALSE(Script.RanOut);
    EXPECT_TRUE(linkEdited);
    EXPECT_EQ(SchemaXML(), before) << "bindings and link editor";

    RunScript({[] { TDialogScript::Modal<TORVOSECustomContextMenuEditorDialog>()->btnOK->Click(); }});
    EXPECT_TRUE(TORVOSECustomContextMenuEditorDialog::Execute(0, menu));
    EXPECT_EQ(SchemaXML(), before) << "context-menu editor";

    // The same reference string serves all three rounds, so a change made by any editor would also
    // show in the later comparisons; the message names the round that fails first.
    RunScript({[] { Dialog()->btnClose->Click(); }});
    TORVOSECustomProvidersEditorDialog::Execute(0);
    EXPECT_EQ(SchemaXML(), before) << "providers editor";
}

} // namespace
