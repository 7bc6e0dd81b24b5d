/*
 * Drives the dialogs that link provider pins to the pins of a target, and checks what they show
 * and what they write back. Modal dialogs block the caller, so a test first queues its steps in
 * Script, then calls Execute; the steps run from the application's idle event while the dialog is
 * open and leave their findings in locals captured by reference. The fixture supplies a provider,
 * Source, and a target, Client, whose bindings are the data under edit. Changes to those bindings
 * are detected by comparing their text form and their schema XML from before and after a dialog.
 */
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.BindingsEditor.h"

#include <gtest/gtest.h>

#include <memory>

#include "NUX/Base/NUX.FileFormats.XML.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Controls/NUX.UI.BindingSurface.h"
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Controls/NUX.UI.Editors.Spin.h"
#include "NUX/Controls/NUX.UI.Editors.Text.h"
#include "NUX/Controls/NUX.UI.Labels.BB.h"
#include "NUX/Controls/NUX.UI.TabControl.h"
#include "NUX/Controls/NUX.UI.TreeList.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Groups.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.BindingLinkEditor.h"
#include "SkinEditor/ORVOSE.ErrorDialog.h"
#include "SkinEngine/Document/PYX.Schema.h"
#include "SkinEngine/Providers/PYX.Binding.h"
#include "platform/classes/Stream.h"
#include "platform/rtl/System.h"
#include "tests/NUX/Controls/DialogTestSupport.h"
#include "tests/SkinEditor/BindingsEditorTestSupport.h"

namespace {

// The deleter type is a plain function pointer taking the base TObject, so one shape of smart
// pointer serves forms, providers and string lists alike.
template <class T>
using TBindingsTestOwned = std::unique_ptr<T, void (*)(TObject*)>;
// Hands an object to a unique_ptr that ends it with Free instead of delete. The object is released
// even when a failed ASSERT leaves the test early. The lambda captures nothing, which is what lets
// it convert to the function pointer.
template <class T>
TBindingsTestOwned<T> BindingsTestOwn(T* AObject)
{
    return {AObject, [](TObject* AValue) { Free(AValue); }};
}

// Creates a fresh provider and target for each test. Neither has an owner, so TearDown has to free
// both.
class ORVOSEBindingsEditorTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        StartUnits({&NUXMUIUnit, &NUXUIButtonsUnit, &NUXUIDialogsUnit, &NUXObjectLinksUnit, &PYXBindingUnit});
        // The handler is installed once and stays for the whole test. Later calls to RunScript
        // only swap the steps that it plays.
        Application->SetOnIdle(TIdleEvent(&Script, &TDialogScript::Idle));
        Source = New<TBindingsEditorSource>(nullptr);
        // This name is part of the expected texts further down, for example "Text <->
        // Player.Title".
        Source->SetName(u"Player");
        Client = New<TBindingsEditorClient>(nullptr);
        Client->SetName(u"Slider1");
    }
    void TearDown() override
    {
        // Script is a member of the fixture and dies with it, while Application lives on, so the
        // handler is detached before anything is freed.
        Application->SetOnIdle({});
        // Client holds the links that refer to Source, so it goes first.
        Free(Client);
        Free(Source);
        TNUXUITest::TearDown();
    }
    TPYXBindings* Bindings() { return Client->Bindings(); }

    // The bindings as the skin's schema writes them.
    std::string SchemaXML()
    {
        TNUXXMLDocument document;
        TNUXXMLNode* node = document.Add("property");
        TPYXSchema schema(nullptr);
        // Looks up the adapter for the bindings object and lets it write into an in-memory
        // document under the name Bindings. Two results can be compared as strings, so a lost
        // link, a changed field or a different order all show up as a difference.
        FindSchemaAdapter(Bindings())->Save(Bindings(), node, &schema, u"Bindings");
        TMemoryStream stream;
        document.SaveToStream(&stream);
        // The length is passed explicitly because the stream's memory is raw bytes with no
        // promised terminator.
        return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
    }
    // Loads the steps for the next modal call and rewinds the player, so that one test can run
    // several dialogs in turn. Call it before Execute, since Execute does not return until the
    // dialog closes.
    void RunScript(std::vector<std::function<void()>> ASteps)
    {
        Script.Next = 0;
        Script.RanOut = false;
        Script.Steps = std::move(ASteps);
    }

    // The steps usually capture test locals by reference. That holds because they run inside
    // Execute, while those locals are still in scope.
    TDialogScript Script;
    TBindingsEditorSource* Source = nullptr;
    TBindingsEditorClient* Client = nullptr;
};

// --- Link editor -------------------------------------------------------------------------------------

TEST_F(ORVOSEBindingsEditorTest, PresentersEvaluateWithTheRealEngines)
{
    TORVOSEBindingLinkMathPresenter math;
    // A custom variable has a name but no value of its own, which is why Value is absent from the
    // predefined list checked below while ScrollDelta appears with 0.25.
    math.Variables().Add(TORVOSEExpVariable::CreateCustom(u"Value"));
    math.Variables().Add(TORVOSEExpVariable::Create(u"ScrollDelta", 0.25));
    EXPECT_EQ(math.Variables().ToString(), u"Value, ScrollDelta");
    EXPECT_EQ(math.Variables().GetListOfPredefinedValues(), u"ScrollDelta = 0.25\r\n");
    // Values are matched to variables by position: 3 belongs to Value and 0.25 to ScrollDelta.
    std::vector<Variant> values{Variant(3), Variant(0.25)};
    EXPECT_EQ(VarToStr(math.TestExpression(u"", values)), u"3") << "an empty expression gives the first value";
    // Max(3, 1) gives 3 and 0.25 * 4 gives 1, so the result is 4.
    EXPECT_EQ(VarToStr(math.TestExpression(u"Max(Value, 1) + ScrollDelta * 4", values)), u"4");
    // Three different ways to fail: an error during evaluation, an expression that breaks off, and
    // a name nobody registered. All must surface as an exception, not as a value.
    for (const char16_t* failing : {u"Value / 0", u"Value +", u"Unknown + 1"})
        EXPECT_THROW(math.TestExpression(failing, values), Exception) << StringToUtf8(failing);

    TORVOSEBindingLinkStringPresenter text;
    text.Variables().Add(TORVOSEExpVariable::CreateCustom(u"%Title"));
    std::vector<Variant> titles{Variant(UnicodeString(u"abc"))};
    // The angle brackets are literal text and pass through, while %Up turns abc into ABC.
    EXPECT_EQ(VarToStr(text.TestExpression(u"<%Up(%Title)>", titles)), u"<ABC>")
        << "the variable is registered without its %";
}

TEST_F(ORVOSEBindingsEditorTest, LinkListsAndCallShapes)
{
    TORVOSEExpVariables variables;
    // Starts with old content to prove that an empty variable list clears the output and does not
    // merely return false.
    UnicodeString list = u"old";
    EXPECT_FALSE(ToLinkList(variables, list));
    EXPECT_EQ(list, u"");
    variables.Add(TORVOSEExpVariable::CreateCustom(u"Value"));
    variables.Add(TORVOSEExpVariable::Create(u"CurrentValue", 0));
    EXPECT_TRUE(ToLinkList(variables, list));
    EXPECT_EQ(list, u"[URL]Value[/URL], [URL]CurrentValue[/URL]");

    // The reduction drops the argument names and the spaces between them but keeps the brackets
    // and commas, so %IFEqual with four arguments keeps three commas. Texts without arguments,
    // such as " + " and " () ", must come back unchanged, outer spaces included.
    const struct {
        const char16_t* Text;
        const char16_t* Shape;
    } cases[] = {{u"If(X, A, B)", u"If(,,)"}, {u"LogN(Base, X)", u"LogN(,)"},  {u"Abs(X)", u"Abs()"},
                 {u" + ", u" + "},            {u" () ", u" () "},            {u"%IFEqual(X1, X2, A, B)", u"%IFEqual(,,,)"}};
    for (const auto& c : cases)
        EXPECT_EQ(ORVOSEReduceToCallShape(c.Text), c.Shape) << StringToUtf8(c.Text);
}

TEST_F(ORVOSEBindingsEditorTest, LinkEditorBuildsEditorsForTypedValuesAndTests)
{
    TORVOSEBindingLinkMathPresenter presenter;
    // The order matters: Value sits at index 1 between two variables with preset values. It is the
    // one variable that gets an editor, yet that editor is named edVariable1, not edVariable0.
    presenter.Variables().Add(TORVOSEExpVariable::Create(u"ScrollDelta", 5));
    presenter.Variables().Add(TORVOSEExpVariable::CreateCustom(u"Value"));
    presenter.Variables().Add(TORVOSEExpVariable::Create(u"CurrentValue", 0));
    auto form = BindingsTestOwn(New<TORVOSEBindingLinkEditorForm>(nullptr));
    // Taken before the presenter is set, because setting it fills the form and may change its
    // height.
    const Integer height = form->ClientHeight();
    form->SetPresenter(&presenter);
    EXPECT_GE(form->ClientHeight(), height) << "the dialog never shrinks";
    ASSERT_EQ(form->pnlTestEditors->ControlCount(), 2) << "a label and an editor for the one typed value";
    // A failed cast gives null here, so this checks both the component's name and that a number is
    // entered through a spin editor.
    auto* editor = dynamic_cast<TNUXSpinEdit*>(form->pnlTestEditors->FindComponent(u"edVariable1"));
    ASSERT_NE(editor, nullptr) << "named by the index in the whole list";

    const UnicodeString hint = form->L1->Text();
    // The searched text spans all three variables with their separators, so it also fixes their
    // order. The offsets found here are compared below to show that variables come before
    // operators and operators before functions.
    const size_t variables = hint.find(u"[URL]ScrollDelta[/URL], [URL]Value[/URL], [URL]CurrentValue[/URL]");
    const size_t operators = hint.find(u"[URL] + [/URL], [URL] - [/URL]");
    const size_t functions = hint.find(u"[URL]If(X, A, B)[/URL], [URL]Abs(X)[/URL]");
    ASSERT_NE(variables, UnicodeString::npos);
    ASSERT_NE(operators, UnicodeString::npos);
    ASSERT_NE(functions, UnicodeString::npos);
    EXPECT_LT(variables, operators);
    EXPECT_LT(operators, functions);
    EXPECT_EQ(hint.substr(0, 3), u"[b]");

    // Setting a non-empty expression must also tick the expression box.
    form->SetExpression(u"Value * 2 + ScrollDelta");
    EXPECT_TRUE(form->gbExpression->CheckBoxState());
    // With Value = 3 and ScrollDelta = 5 the expression gives 3 * 2 + 5 = 11. The result text
    // lists the preset variables first and leaves Value out, since the user typed that one.
    editor->SetValue(3);
    EXPECT_TRUE(form->Test());
    EXPECT_EQ(form->lbResult->Text(), u"ScrollDelta = 5\r\nCurrentValue = 0\r\nResult = 11");
    // CurrentValue is preset to 0, so this divides 3 by 0 and Test has to return false.
    form->edExpression->SetText(u"Value / CurrentValue");
    EXPECT_FALSE(form->Test());
    EXPECT_EQ(form->lbResult->Text().find(u"Result"), UnicodeString::npos) << "the error is shown instead";

    form->edExpression->SetText(u"Value");
    // The caret goes to the end of "Value". InsertLink reduces Max(X, Y) to Max(,) and inserts it
    // there, then puts the caret where the first argument belongs: 5 characters of "Value" plus 4
    // of "Max(" make 9.
    form->edExpression->SetSelStart(5);
    form->InsertLink(u"Max(X, Y)");
    EXPECT_EQ(form->edExpression->Text(), u"ValueMax(,)");
    EXPECT_EQ(form->edExpression->SelStart(), 9) << "between the bracket and the comma";
    // The text is now 11 characters long. An operator has no brackets to step into, so after
    // inserting the 3 characters of " + " the caret ends behind them, at 14.
    form->edExpression->SetSelStart(Integer(form->edExpression->Text().size()));
    form->InsertLink(u" + ");
    EXPECT_EQ(form->edExpression->Text(), u"ValueMax(,) + ");
    EXPECT_EQ(form->edExpression->SelStart(), 14);
}

TEST_F(ORVOSEBindingsEditorTest, LinkEditorWritesBackOnlyOnOKAndRefusesAFailingExpression)
{
    TORVOSEBindingLinkMathPresenter presenter;
    presenter.Variables().Add(TORVOSEExpVariable::CreateCustom(u"Value"));
    UnicodeString expression, textFormat = u"%v";
    // Both flags start as the opposite of what is expected, so the checks fail if the step never
    // gets to set them.
    bool panelShown = true, templateShown = false;
    RunScript({[&] {
        auto* form = TDialogScript::Modal<TORVOSEBindingLinkEditorForm>();
        // A failed ASSERT inside a step returns from that lambda only. The test body still carries
        // on after Execute.
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->Caption(), u"Link Editor");
        EXPECT_FALSE(form->gbExpression->CheckBoxState()) << "no expression: unchecked";
        // With the expression box unchecked the test panel is expected to be hidden, while the
        // template group shows because Execute was given a text format.
        panelShown = form->pnlTest->Visible();
        templateShown = form->gbTemplate->Visible();
        form->edFormatLine->SetText(u"%v s");
        form->btnOK->Click();
    }});
    EXPECT_TRUE(TORVOSEBindingLinkEditorForm::Execute(0, &presenter, &textFormat, expression));
    EXPECT_FALSE(panelShown);
    EXPECT_TRUE(templateShown);
    EXPECT_EQ(expression, u"");
    EXPECT_EQ(textFormat, u"%v s");

    // The expression breaks off after the operator, so pressing OK has to be refused with a
    // warning.
    expression = u"Value +";
    bool stayedOpen = false, warned = false;
    // This click brings up the warning, so the following step runs with the warning on top, before
    // control is back in the editor.
    RunScript({[&] { TDialogScript::Modal<TORVOSEBindingLinkEditorForm>()->btnOK->Click(); },
               [&] {
                   // The warning is up; the editor under it is still open.
                   warned = TDialogScript::Modal<TORVOSEBindingLinkEditorForm>() == nullptr;
                   // Closes whatever form is on top, which at this point is the warning, so that
                   // the editor becomes active again.
                   Screen->ActiveForm()->SetModalResult(mrOk);
               },
               [&] {
                   auto* form = TDialogScript::Modal<TORVOSEBindingLinkEditorForm>();
                   stayedOpen = form != nullptr;
                   if (form)
                       form->edExpression->SetText(u"Value + 1");
                   // The text is valid by now, but the box is unticked. The second OK must
                   // therefore return an empty expression and ignore "Value + 1".
                   if (form)
                       form->gbExpression->SetCheckBoxState(false);
               },
               [&] { TDialogScript::Modal<TORVOSEBindingLinkEditorForm>()->btnOK->Click(); }});
    EXPECT_TRUE(TORVOSEBindingLinkEditorForm::Execute(0, &presenter, nullptr, expression));
    EXPECT_TRUE(warned);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(expression, u"") << "unchecked: the empty expression";

    expression = u"Value";
    // No step presses a button here, and Execute is expected to end with false as for a cancelled
    // dialog.
    RunScript({});
    EXPECT_FALSE(TORVOSEBindingLinkEditorForm::Execute(0, &presenter, nullptr, expression));
    EXPECT_EQ(expression, u"Value") << "cancel writes nothing back";
}

// --- Bindings editor ------------------------------------------------------------------------------

TEST_F(ORVOSEBindingsEditorTest, HelperReadsPinsAndServices)
{
    auto pins = BindingsTestOwn(TORVOSEBindingPropertyEditorHelper::GetTargetPins(Client));
    EXPECT_EQ(pins->Text(), u"DisplayValue\r\nLines\r\nText\r\nVolume\r\n");
    // An object without target pins yields an empty list, not a null pointer, so callers can read
    // Count straight away.
    EXPECT_EQ(BindingsTestOwn(TORVOSEBindingPropertyEditorHelper::GetTargetPins(Source))->Count(), 0);
    using H = TORVOSEBindingPropertyEditorHelper;
    // Services are looked up per pin: Scroll offers two actions, Position one, and Title two kinds
    // of data. An object that is no provider gives an empty set and raises no error.
    EXPECT_EQ(H::EnumServices(Source, u"Scroll"), (TORVOSEProviderServices{apsActionSlider, apsActionScroll}));
    EXPECT_EQ(H::EnumServices(Source, u"Position"), (TORVOSEProviderServices{apsActionSlider}));
    EXPECT_EQ(H::EnumServices(Source, u"Title"), (TORVOSEProviderServices{apsDataInteger, apsDataTextEx}));
    EXPECT_EQ(H::EnumServices(Client, u"Title"), TORVOSEProviderServices{}) << "not a provider";
    // The hint is a localized heading followed by one line per service. The heading is read from
    // the same message so that the test does not depend on the language.
    EXPECT_EQ(H::EnumServicesForHint(Source, u"Title"),
              ReadLocalizedMessagePart(23, 0) + u"\r\n+ Data: Integer\r\n+ Data: Text (Formatting supported)");
}

TEST_F(ORVOSEBindingsEditorTest, EditorShowsWhatItCanAndKeepsTheRestOnOK)
{
    // Six links are set up, and three of them can be drawn: Position, Title on Text, and Scroll.
    // The other three lack a provider pin, a target pin or both ends, and must survive an OK
    // although the surface never shows them.
    Bindings()->LinkAdd(Source, u"Position", u"Volume");
    Bindings()->LinkAdd(Source, u"Title", u"Text")->SetTextFormat(u"%v s");
    Bindings()->LinkAdd(Source, u"Gone", u"Lines"); // the provider no longer lists the pin
    Bindings()->LinkAdd(Source, u"Scroll", u"DisplayValue")->SetExpression(u"Value * 2");
    Bindings()->LinkAdd(Source, u"Title", u"Renamed"); // the target pin was renamed
    Bindings()->LinkAdd();                               // invalid
    // Two snapshots are taken: the XML covers what a skin would store, and the text form gives a
    // readable difference if the check fails.
    const std::string before = SchemaXML();
    const UnicodeString linksBefore = Bindings()->ToString();

    UnicodeString report;
    Integer shownLinks = -1, sourceCards = -1;
    UnicodeString sourceRows;
    RunScript({[&] {
                   // The report opens before the editor becomes usable, so it has to be handled by
                   // the first step. Swapping the two steps would make both casts fail.
                   auto* errors = TDialogScript::Modal<TORVOErrorDialog>();
                   ASSERT_NE(errors, nullptr) << "the links that cannot be shown are reported as it opens";
                   report = errors->Report();
                   errors->SetModalResult(mrOk);
               },
               [&] {
                   auto* editor = TDialogScript::Modal<TORVOSEBindingsEditorForm>();
                   ASSERT_NE(editor, nullptr);
                   shownLinks = editor->vbDisplay->Links()->Count();
                   sourceCards = editor->vbDisplay->Sources()->Count();
                   // All drawn links come from Player, so there is one source card. Its rows list
                   // the pins that the provider offers, including ones without a link.
                   TNUXBindingSurfaceObjectProperties* rows = editor->vbDisplay->Sources()->First()->Data()->Properties();
                   for (Integer i = 0; i < rows->Count(); ++i)
                       sourceRows += rows->Items(i)->Caption() + u" ";
                   editor->btnOK->Click();
               }});
    EXPECT_TRUE(TORVOSEBindingsEditorForm::Execute(Bindings()));
    EXPECT_FALSE(Script.RanOut);
    EXPECT_EQ(shownLinks, 3);
    EXPECT_EQ(sourceCards, 1);
    // Plain text order would put Item10 before Item9, because the character 1 sorts before 9.
    EXPECT_EQ(sourceRows, u"Item9 Item10 Position Scroll Title ") << "numbers in names compared by value";
    EXPECT_NE(report.find(u"Lines <-> Player.Gone"), UnicodeString::npos) << StringToUtf8(report);
    EXPECT_NE(report.find(u"Renamed <-> Player.Title"), UnicodeString::npos) << StringToUtf8(report);
    EXPECT_EQ(Bindings()->ToString(), linksBefore);
    EXPECT_EQ(Bindings()->LinkCount(), 6) << "OK without changes loses no link";
    EXPECT_EQ(SchemaXML(), before);

    // The links that cannot be shown are still in the bindings after the first OK, so the report
    // appears again and needs its own step.
    RunScript({[&] { TDialogScript::Modal<TORVOErrorDialog>()->SetModalResult(mrOk); },
               [&] {
                   auto* editor = TDialogScript::Modal<TORVOSEBindingsEditorForm>();
                   // Delete acts on the surface's selected object, so a link has to be selected
                   // first. The deletion must then vanish with Cancel.
                   editor->vbDisplay->SetSelectedObject(editor->vbDisplay->Links()->First());
                   editor->acDelete->Execute();
                   editor->btnCancel->Click();
               }});
    EXPECT_FALSE(TORVOSEBindingsEditorForm::Execute(Bindings()));
    EXPECT_EQ(SchemaXML(), before) << "cancel leaves the bindings untouched";
}

TEST_F(ORVOSEBindingsEditorTest, EditorDeletesAndAddsLinksOnlyOnOK)
{
    Bindings()->LinkAdd(Source, u"Position", u"Volume");
    Bindings()->LinkAdd(Source, u"Title", u"Text");
    Integer refreshesWhileOpen = -1;
    RunScript({[&] {
        auto* editor = TDialogScript::Modal<TORVOSEBindingsEditorForm>();
        ASSERT_NE(editor, nullptr);
        const Integer refreshes = Client->TextRefreshes;
        // Changes a live link and changes it back while the editor is open. If updates were not
        // held back, the refresh counter would move. Ending on an empty expression keeps the final
        // text comparison free of an extra line.
        Bindings()->GetLink(1)->SetExpression(u"Value");
        Bindings()->GetLink(1)->SetExpression(u"");
        refreshesWhileOpen = Client->TextRefreshes - refreshes;
        EXPECT_FALSE(editor->acEdit->Enabled());
        EXPECT_FALSE(editor->acDelete->Enabled());
        TNUXBindingSurface* surface = editor->vbDisplay;
        TNUXBindingSurfaceLink* volume = nullptr;
        // The link is found by the caption of its target pin, so the test does not rely on the
        // order in which the surface keeps its links.
        for (Integer i = 0; i < surface->Links()->Count(); ++i)
            if (surface->Links()->Items(i)->TargetProperty()->Caption() == u"Volume")
                volume = surface->Links()->Items(i);
        ASSERT_NE(volume, nullptr);
        surface->SetSelectedObject(volume);
        EXPECT_TRUE(editor->acEdit->Enabled());
        editor->PrepareContextMenu();
        EXPECT_TRUE(editor->miEdit->Visible());
        EXPECT_TRUE(editor->miEdit->Default());
        // Deleting also drops the selection. The context menu prepared next must therefore hide
        // Edit and make Add its default item.
        editor->acDelete->Execute();
        editor->PrepareContextMenu();
        EXPECT_FALSE(editor->miEdit->Visible());
        EXPECT_TRUE(editor->miAdd->Default());
        TNUXBindingSurfaceObjectItem* card = surface->Sources()->First();
        // Adds a link straight to the surface, bypassing the dialog for choosing a provider. It
        // joins Scroll to Lines with the expression "Value".
        surface->Links()->Add(card->Data(), surface->Target(),
                              card->Data()->Properties()->GetByCaption(u"Scroll"),
                              surface->Target()->Properties()->GetByCaption(u"Lines"), clDefault, u"Value", u"");
        // The surface has lost one link and gained another, so the count alone would also be 2
        // after the change. The text comparison after Execute shows which links there are.
        EXPECT_EQ(Bindings()->LinkCount(), 2) << "nothing reaches the bindings before OK";
        editor->btnOK->Click();
    }});
    const Integer refreshesBeforeClose = Client->TextRefreshes;
    EXPECT_TRUE(TORVOSEBindingsEditorForm::Execute(Bindings()));
    EXPECT_EQ(refreshesWhileOpen, 0) << "the live skin keeps the old links until the editor closes";
    // Deleting one link and adding another must add up to a single refresh, not one per change.
    EXPECT_EQ(Client->TextRefreshes, refreshesBeforeClose + 1) << "one refresh as it closes";
    // Volume is gone, Text stays, and the new Lines link comes last with its expression on an
    // indented line.
    EXPECT_EQ(Bindings()->ToString(), u"Text <-> Player.Title\r\nLines <-> Player.Scroll\r\n      Expression: Value");
}

TEST_F(ORVOSEBindingsEditorTest, EditingALinkOffersTheVariablesAndTemplateOfItsPins)
{
    Bindings()->LinkAdd(Source, u"Position", u"Volume");
    Bindings()->LinkAdd(Source, u"Title", u"DisplayValue");
    auto editor = BindingsTestOwn(New<TORVOSEBindingsEditorForm>(nullptr));
    // The form is filled but never shown. EditLink is called on it directly, so the link editor is
    // the one modal form the steps have to deal with.
    editor->Fill(Bindings());
    TNUXBindingSurface* surface = editor->vbDisplay;
    // What the link editor offers depends on the pins: Volume brings ScrollDelta and no template,
    // DisplayValue brings CurrentValue and a template. The line break at the end of Variables
    // ensures that no further name follows in the hint.
    const struct {
        const char16_t* TargetPin;
        const char16_t* Variables;
        bool Template;
        const char16_t* Predefined;
    } cases[] = {
        {u"Volume", u"[URL]Value[/URL], [URL]ScrollDelta[/URL]\r\n", false, u"ScrollDelta = 0.25\r\n"},
        {u"DisplayValue", u"[URL]Value[/URL], [URL]CurrentValue[/URL]\r\n", true, u"CurrentValue = 0\r\n"},
    };
    for (const auto& c : cases) {
        TNUXBindingSurfaceLink* link = nullptr;
        for (Integer i = 0; i < surface->Links()->Count(); ++i)
            if (surface->Links()->Items(i)->TargetProperty()->Caption() == c.TargetPin)
                link = surface->Links()->Items(i);
        ASSERT_NE(link, nullptr);
        UnicodeString hint, result;
        bool templateShown = false;
        RunScript({[&] {
            auto* form = TDialogScript::Modal<TORVOSEBindingLinkEditorForm>();
            ASSERT_NE(form, nullptr);
            hint = form->L1->Text();
            templateShown = form->gbTemplate->Visible();
            // The link has no expression yet, so the box starts unticked. Without ticking it, OK
            // would return an empty expression whatever the text says.
            form->gbExpression->SetCheckBoxState(true);
            form->edExpression->SetText(u"Value + 1");
            form->Test();
            result = form->lbResult->Text();
            form->btnOK->Click();
        }});
        EXPECT_TRUE(editor->EditLink(link)) << StringToUtf8(c.TargetPin);
        EXPECT_NE(hint.find(c.Variables), UnicodeString::npos) << "hint lists the variables";
        EXPECT_EQ(templateShown, c.Template) << StringToUtf8(c.TargetPin);
        // The value editor is left as it opened, and the expected result of 1 is 0 + 1. The preset
        // variable is printed on the line before it.
        EXPECT_EQ(result, UnicodeString(c.Predefined) + u"Result = 1");
        EXPECT_EQ(link->Expression(), u"Value + 1");
    }
    TNUXBindingSurfaceLinkDirections directions;
    for (Integer i = 0; i < surface->Links()->Count(); ++i) {
        TNUXBindingSurfaceLink* link = surface->Links()->Items(i);
        // Of the two links, the one on Volume must include the direction back to the source, and
        // the one on DisplayValue must not.
        EXPECT_EQ(link->GetDirection().Contains(ldToSource), link->TargetProperty()->Caption() == u"Volume");
    }
}

TEST_F(ORVOSEBindingsEditorTest, AddProviderDialogSearchesGroupsAndKeepsItsTab)
{
    // Nothing passes these providers to the dialog; it has to find them itself. Together with the
    // fixture's Player there are three, while Slider1 must not be listed because it is no
    // provider.
    auto list = BindingsTestOwn(New<TBindingsEditorSource>(nullptr));
    list->SetName(u"PlayerList");
    auto other = BindingsTestOwn(New<TBindingsEditorSource>(nullptr));
    other->SetName(u"Equalizer");
    // The last tab is shared by all instances of the dialog, so it is set to a known value before
    // the first one is created.
    TORVOSEBindingPropertyEditorAdd::LastTab() = 0;
    auto dialog = BindingsTestOwn(New<TORVOSEBindingPropertyEditorAdd>(nullptr));
    // Joins the captions of the top-level rows, each followed by a space, so an empty string means
    // that no row is shown.
    auto rows = [&] {
        UnicodeString text;
        for (Integer i = 0; i < dialog->lvProviders->RootNode()->ChildrenCount(); ++i)
            text += dialog->lvProviders->RootNode()->Children(i)->Values(0) + u" ";
        return text;
    };
    dialog->Refresh();
    EXPECT_EQ(rows(), u"Equalizer Player PlayerList ");
    EXPECT_TRUE(dialog->lvProviders->OptionsBehavior()->Groups()) << "groups show on the first tab only";
    // Every tab named, with or without a language.
    for (Integer i = 0; i < dialog->tcGroups->Tabs()->Count(); ++i)
        EXPECT_FALSE(dialog->tcGroups->Tabs()->Items(i)->Caption().empty()) << "tab " << i;
    // The search ignores case and matches anywhere in the name: "layer" finds both Player and
    // PlayerList. The first match gets the focus, and without a match nothing is focused and OK is
    // disabled.
    const struct {
        const char16_t* Search;
        const char16_t* Rows;
        TComponent* Focused;
    } cases[] = {{u"PLAYER", u"Player PlayerList ", Source}, {u"list", u"PlayerList ", list.get()},
                 {u"layer", u"Player PlayerList ", Source}, {u"zzz", u"", nullptr}};
    for (const auto& c : cases) {
        dialog->edSearch->SetText(c.Search);
        EXPECT_EQ(rows(), c.Rows) << StringToUtf8(c.Search);
        EXPECT_EQ(dialog->FocusedComponent(), c.Focused) << StringToUtf8(c.Search);
        EXPECT_EQ(dialog->btnOK->Enabled(), c.Focused != nullptr) << StringToUtf8(c.Search);
    }
    dialog->edSearch->SetText(u"");
    dialog->tcGroups->SetActiveIndex(2); // layout items and controls
    EXPECT_EQ(rows(), u"");
    dialog->tcGroups->SetActiveIndex(1); // the rest
    EXPECT_EQ(rows(), u"Equalizer Player PlayerList ");
    EXPECT_FALSE(dialog->lvProviders->OptionsBehavior()->Groups());
    // The dialog is destroyed first, so the check below sees the value that outlives it: 1, the
    // tab that was active last.
    dialog.reset();
    EXPECT_EQ(TORVOSEBindingPropertyEditorAdd::LastTab(), 1);

    TComponent* chosen = nullptr;
    RunScript({[&] {
        auto* add = TDialogScript::Modal<TORVOSEBindingPropertyEditorAdd>();
        ASSERT_NE(add, nullptr);
        EXPECT_EQ(add->tcGroups->ActiveIndex(), 1) << "opens on the tab last used";
        // "equal" leaves Equalizer as the single row, so it takes the focus and OK returns that
        // very object.
        add->edSearch->SetText(u"equal");
        add->btnOK->Click();
    }});
    EXPECT_TRUE(TORVOSEBindingPropertyEditorAdd::Execute(0, chosen));
    EXPECT_EQ(chosen, other.get());
    // Puts the shared value back so that a later test does not open on the tab used here.
    TORVOSEBindingPropertyEditorAdd::LastTab() = 0;
}
} // namespace
