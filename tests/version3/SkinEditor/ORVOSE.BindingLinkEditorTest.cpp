// The link editor over the math presenter: the presenter's texts, the test
// editors' layout, the help text, tests run through the skin's expression
// engine, and the modal dialog's OK, Ctrl+Enter and Cancel.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "platform/vcl/Dialogs.h"
#include "platform/win/MessageBoxFlags.h"
#include "tests/version3/Controls/ControlsTestSupport.h"
#include "version3/Controls/NUX.BBLabel.h"
#include "version3/Controls/NUX.Editors.Spin.h"
#include "version3/Controls/NUX.Editors.h"
#include "version3/Controls/NUX.Groups.h"
#include "version3/Controls/NUX.Labels.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/SkinEditor/ORVOSE.BindingLinkEditor.h"
#include "version3/SkinEngine/PYX.Binding.h"

namespace v3 {
namespace {

// Variables as a list of names, "=value" marking a constant.
using TVariableList = std::vector<std::pair<const char16_t*, std::optional<Double>>>;

// Tests use the form in two ways. Open loads it without showing it, so its parts can be checked
// directly; Execute runs it modally, and the steps given to Run act on it from the idle event.
class ORVOSEBindingLinkEditorTest : public TV3ControlsTest {
protected:
    void SetUp() override
    {
        TV3ControlsTest::SetUp();
        MakeHost();
        // Execute does not return until the dialog closes, so the steps that operate it have to
        // run from inside its loop.
        Application->SetOnIdle(TIdleEvent(&Script, &TDialogScript::Idle));
        // Takes the place of the warning box: the text is kept, the answer is OK, and no box waits
        // for a user.
        TCustomTaskDialog::SetPresenter([this](TCustomTaskDialog* ADialog, HWND) {
            Warnings.push_back(ADialog->Text());
            ADialog->SetModalResult(mrOk);
            return true;
        });
    }
    void TearDown() override
    {
        // The presenter holds a pointer to this fixture, so it is taken out before the fixture
        // goes.
        TCustomTaskDialog::SetPresenter({});
        Application->SetOnIdle({});
        // The form was loaded with a plain pointer to Presenter. That member is destroyed after
        // TearDown, so the form goes first.
        Free(Form);
        TV3ControlsTest::TearDown();
    }

    void Present(const TVariableList& AVariables)
    {
        // Replacing the presenter destroys the previous one. A test that opens several forms
        // therefore frees the old form before the next Open.
        Presenter = std::make_unique<TORVOSEBindingLinkMathPresenter>();
        for (const auto& [name, value] : AVariables)
            Presenter->Variables().Add(value ? TORVOSEExpVariable(name, *value) : TORVOSEExpVariable(name));
    }
    TORVOSEBindingLinkEditorForm* Open(const TVariableList& AVariables, const UnicodeString& AExpression,
                                       const UnicodeString* ATemplate = nullptr)
    {
        Present(AVariables);
        Form = New<TORVOSEBindingLinkEditorForm>(nullptr);
        Form->Load(Presenter.get(), ATemplate, AExpression);
        return Form;
    }
    TNUXSpinEdit* Editor(Integer AIndex)
    {
        // AIndex counts the whole variable list, constants included. For a constant there is no
        // such editor and the result is nullptr.
        return dynamic_cast<TNUXSpinEdit*>(Form->FindComponent(u"edVariable" + IntToStr(AIndex)));
    }
    // Gets the expected failure text from the engine itself, with X and Y both 1 as in the failing
    // cases, so that the tests do not repeat the engine's wording.
    static UnicodeString EngineMessage(const UnicodeString& AExpression)
    {
        try {
            TPYXExpression expression;
            // The engine is given the addresses of these values, so they have to live until
            // Evaluate is done.
            const Variant x = 1, y = 1;
            expression.RegisterVariable(u"X", &x);
            expression.RegisterVariable(u"Y", &y);
            Variant result;
            expression.Evaluate(AExpression, result);
        } catch (const Exception& E) {
            return E.Message();
        }
        return u"(no error)";
    }
    void Run(std::vector<std::function<void()>> ASteps)
    {
        // Next and RanOut are reset with the steps, so one test can run several dialogs in turn.
        Script.Steps = std::move(ASteps);
        Script.Next = 0;
        Script.RanOut = false;
    }
    static TORVOSEBindingLinkEditorForm* Dialog() { return TDialogScript::Modal<TORVOSEBindingLinkEditorForm>(); }
    static void CtrlEnter()
    {
        // Control is held down while Enter is typed and released afterwards. Pump then lets the
        // dialog handle the keys.
        Headless().PressKey(VK_CONTROL);
        Headless().TypeKey(VK_RETURN);
        Headless().ReleaseKey(VK_CONTROL);
        Pump();
    }

    std::unique_ptr<TORVOSEBindingLinkPresenter> Presenter;
    TORVOSEBindingLinkEditorForm* Form = nullptr;
    TDialogScript Script;
    std::vector<UnicodeString> Warnings;
};

TEST_F(ORVOSEBindingLinkEditorTest, MathPresenterNamesItsLanguage)
{
    TORVOSEBindingLinkMathPresenter presenter;
    UnicodeString text;
    ASSERT_TRUE(presenter.EnumAvailableFunctions(text));
    EXPECT_EQ(text, u"If(X, A, B), Abs(X), Ln(X), Log10(X), LogN(Base, X), Power(Base, X), Exp(X), Round(X), "
                    u"Trunc(X), Max(X, Y), Min(X, Y)");
    ASSERT_TRUE(presenter.EnumAvailableOperators(text));
    EXPECT_EQ(text, u"\"+\", \"-\", \"*\", \"/\", \"()\", \">\", \">=\", \"<=\", \"<\", \"=\", \"<>\", \"AND\", "
                    u"\"XOR\", \"OR\", \"NOT\", \"MOD\", \"DIV\"");
    EXPECT_EQ(presenter.GetVariableEditorClass(), TNUXSpinEdit::StaticClass());
    presenter.Variables().Add(TORVOSEExpVariable(u"X"));
    presenter.Variables().Add(TORVOSEExpVariable(u"Half", 0.5));
    presenter.Variables().Add(TORVOSEExpVariable(u"Big", 1500));
    EXPECT_EQ(presenter.Variables().ToString(), u"X, Half, Big");
    // X has no value of its own, so it is in the list of names above but not here.
    EXPECT_EQ(presenter.Variables().GetListOfPredefinedValues(), u"Half = 0.5\r\nBig = 1500\r\n");
}

TEST_F(ORVOSEBindingLinkEditorTest, TestEditorsAreNumberedByTheWholeListAndSizeTheTestPanel)
{
    struct TCase {
        TVariableList Variables;
        std::vector<Integer> EditorIndexes;
    };
    // The second column holds the expected edVariable numbers. With Pi, X and Y the constant takes
    // place 0 without an editor, so X and Y get 1 and 2.
    const TCase cases[] = {
        {{}, {}},
        {{{u"Pi", 3.5}, {u"Max", 9}}, {}},
        {{{u"Value", {}}}, {0}},
        {{{u"Pi", 3.5}, {u"X", {}}, {u"Y", {}}}, {1, 2}},
    };
    for (const TCase& c : cases) {
        Open(c.Variables, u"");
        const Integer clientHeight = Form->ClientHeight();
        const Integer panelHeight = Form->TestPanel()->Height();
        TNUXPanel* editors = Form->TestEditorsPanel();
        // An input variable brings two controls to the panel, the spin edit and one more; a
        // constant brings none.
        ASSERT_EQ(editors->ControlCount(), Integer(c.EditorIndexes.size()) * 2);
        Integer top = 0;
        for (Integer index : c.EditorIndexes) {
            TNUXSpinEdit* editor = Editor(index);
            ASSERT_NE(editor, nullptr) << index;
            EXPECT_EQ(editor->Parent(), editors);
            EXPECT_EQ(editor->Left(), 75);
            EXPECT_EQ(editor->Top(), top);
            // Rows stand 4 pixels apart. After the loop top lies 4 below the last editor, which is
            // the panel height expected next, with a minimum of 30.
            top = editor->BoundsRect().Bottom + 4;
        }
        EXPECT_EQ(editors->Height(), std::max(top, 30));
        // The part above the editors takes one text line for each variable, constants included,
        // and one more: four lines for Pi, X and Y.
        const Integer expected = FontTextHeight(Form->Font()) * Integer(c.Variables.size() + 1) + editors->Height() +
                                 editors->Top();
        EXPECT_EQ(panelHeight, expected);
        // Opening again does not grow the form twice.
        Form->Load(Presenter.get(), nullptr, u"");
        EXPECT_EQ(Form->ClientHeight(), clientHeight);
        EXPECT_EQ(Form->TestEditorsPanel()->ControlCount(), Integer(c.EditorIndexes.size()) * 2);
        FreeAndNil(Form);
    }
    // The form grows by what the test panel grew, and never shrinks.
    auto* plain = New<TORVOSEBindingLinkEditorForm>(nullptr);
    // A form that was not loaded gives the heights from which the growth below is measured.
    const Integer before = plain->ClientHeight();
    const Integer panelBefore = plain->TestPanel()->Height();
    Free(plain);
    Open({{u"A", {}}, {u"B", {}}, {u"C", {}}, {u"D", {}}}, u"");
    EXPECT_EQ(Form->ClientHeight() - before, std::max(0, Form->TestPanel()->Height() - panelBefore));
    EXPECT_GT(Form->ClientHeight(), before);
}

TEST_F(ORVOSEBindingLinkEditorTest, HelpTextListsVariablesThenOperatorsThenFunctions)
{
    UnicodeString operators, functions;
    TORVOSEBindingLinkMathPresenter().EnumAvailableOperators(operators);
    TORVOSEBindingLinkMathPresenter().EnumAvailableFunctions(functions);
    const UnicodeString tail = u"[u]Operators[/u]\r\n" + operators + u"\r\n\r\n[u]Functions[/u]\r\n" + functions +
                               u"\r\n\r\n";
    Open({}, u"");
    // Without variables the whole section is left out, heading included.
    EXPECT_EQ(Form->HelpLabel()->Text(), tail);
    FreeAndNil(Form);
    Open({{u"Value", {}}, {u"Pi", 3}}, u"");
    // The constant Pi is listed by name, without its value.
    EXPECT_EQ(Form->HelpLabel()->Text(), u"[u]Variables[/u]\r\nValue, Pi\r\n\r\n" + tail);
}

TEST_F(ORVOSEBindingLinkEditorTest, TestRunsTheSkinEngineOnTheTypedValues)
{
    struct TCase {
        TVariableList Variables;
        std::vector<Integer> Typed; // into the input editors, in order
        const char16_t* Expression;
        bool Passes;
        UnicodeString Result; // empty for a failure: the engine's own message
    };
    // The first case is 3 + 4 * 2 = 11. Constants are printed before the result, as with Half,
    // where 6 * 0.5 = 3. An empty expression returns the first variable of the list, so X gives 5,
    // but with the constant Pi in front the result is 3. The failing cases use 1 for X and Y
    // because EngineMessage does.
    const TCase cases[] = {
        {{{u"X", {}}, {u"Y", {}}}, {3, 4}, u"X + Y * 2", true, u"Result = 11"},
        {{{u"Half", 0.5}, {u"X", {}}}, {6}, u"X * Half", true, u"Half = 0.5\r\nResult = 3"},
        {{{u"X", {}}, {u"Y", {}}}, {7, 1}, u"Max (X, Y) MOD 4", true, u"Result = 3"},
        {{{u"X", {}}}, {5}, u"", true, u"Result = 5"},
        {{{u"Pi", 3}, {u"X", {}}}, {5}, u"", true, u"Pi = 3\r\nResult = 3"},
        {{{u"X", {}}, {u"Y", {}}}, {1, 1}, u"X +", false, {}},
        {{{u"X", {}}, {u"Y", {}}}, {1, 1}, u"X / (Y - Y)", false, {}},
        {{{u"X", {}}, {u"Y", {}}}, {1, 1}, u"Z * 2", false, {}},
    };
    for (const TCase& c : cases) {
        Open(c.Variables, c.Expression);
        // Counts the inputs alone, while i counts the whole list. With Half and X, the first typed
        // value, 6, goes to edVariable1.
        Integer typed = 0;
        for (size_t i = 0; i < c.Variables.size(); ++i)
            if (!c.Variables[i].second)
                Editor(Integer(i))->SetValue(c.Typed[size_t(typed++)]);
        EXPECT_EQ(Form->RunTest(), c.Passes) << StringToUtf8(c.Expression);
        const UnicodeString expected = c.Passes ? c.Result : EngineMessage(c.Expression);
        // Were the engine to accept a case meant to fail, the comparison below would be with this
        // marker, so the test stops here.
        ASSERT_NE(expected, u"(no error)");
        EXPECT_EQ(Form->ResultLabel()->Caption(), expected) << StringToUtf8(c.Expression);
        FreeAndNil(Form);
    }
    // The Test button shows a failure in a warning box.
    Open({{u"X", {}}}, u"X +");
    Form->TestButton()->Click();
    // The three failing RunTest calls above left no warning. The box comes from the button, not
    // from the test run itself.
    ASSERT_EQ(Warnings.size(), 1u);
    EXPECT_EQ(Warnings[0], EngineMessage(u"X +"));
}

TEST_F(ORVOSEBindingLinkEditorTest, OkAppliesOnlyATextThatTestsWellAndCancelKeepsBoth)
{
    UnicodeString templ = u"%v dB";
    UnicodeString expression = u"Value * 2";
    Present({{u"Value", {}}});
    // A failing leftover text blocks OK even with its group unchecked.
    Run({[] {
             ASSERT_NE(Dialog(), nullptr);
             EXPECT_TRUE(Dialog()->TemplateGroup()->Visible());
             EXPECT_EQ(Dialog()->FormatLineEdit()->Text(), u"%v dB");
             EXPECT_TRUE(Dialog()->ExpressionGroup()->CheckBoxState());
             Dialog()->FormatLineEdit()->SetText(u"%v");
             // An expression cut off after its operator, so its test fails when OK is tried.
             Dialog()->ExpressionEdit()->SetText(u"Value /");
             Dialog()->ExpressionGroup()->SetCheckBoxState(false);
             EXPECT_FALSE(Dialog()->TestPanel()->Visible());
             // Ctrl+Enter acts as OK. The refused attempt leaves the dialog open for the next
             // step.
             CtrlEnter();
         },
         [this] {
             ASSERT_NE(Dialog(), nullptr) << "still open";
             // The refused OK gave one warning. Escape then cancels, and both strings keep their
             // old values although the edits were changed.
             EXPECT_EQ(Warnings.size(), 1u);
             Headless().TypeKey(VK_ESCAPE);
         }});
    EXPECT_FALSE(TORVOSEBindingLinkEditorForm::Execute(Host, Presenter.get(), &templ, expression));
    EXPECT_EQ(templ, u"%v dB");
    EXPECT_EQ(expression, u"Value * 2");

    Run({[] {
        Dialog()->FormatLineEdit()->SetText(u"%v");
        Dialog()->ExpressionEdit()->SetText(u"Value + 1");
        ClickAt(Centre(Dialog()->OkButton()));
        Pump();
    }});
    ASSERT_TRUE(TORVOSEBindingLinkEditorForm::Execute(Host, Presenter.get(), &templ, expression));
    EXPECT_FALSE(Script.RanOut);
    // Both changed texts are written back through the references, and the next run starts from
    // this expression.
    EXPECT_EQ(templ, u"%v");
    EXPECT_EQ(expression, u"Value + 1");

    // Unchecked: the expression goes; without a template there is no group.
    Run({[] {
        EXPECT_FALSE(Dialog()->TemplateGroup()->Visible());
        Dialog()->ExpressionGroup()->SetCheckBoxState(false);
        // The edit still holds "Value + 1", which tests well, so the unchecked group does not stop
        // OK and an empty expression is returned.
        CtrlEnter();
    }});
    ASSERT_TRUE(TORVOSEBindingLinkEditorForm::Execute(Host, Presenter.get(), nullptr, expression));
    EXPECT_FALSE(Script.RanOut);
    EXPECT_EQ(expression, u"");
}

} // namespace
} // namespace v3
