/*
 * Lets the user write a link's expression and try it on test values before accepting it. A
 * presenter supplies the variables, the help lists, the editor class for test values and the
 * expression engine, and the dialog only arranges these. Loading stores the presenter first, then
 * builds one editor per input variable and the help text from it. A test collects one value per
 * variable, in list order, and passes them to the presenter, which evaluates the text. OK runs the
 * same test and closes the dialog only when it succeeds. The caller's strings are written only
 * after that.
 */
#include "version3/SkinEditor/ORVOSE.BindingLinkEditor.h"

#include <memory>

#include "platform/rtl/NumberText.h"
#include "platform/vcl/Forms.h"
#include "platform/win/MessageBoxFlags.h"
#include "version3/Controls/NUX.BBLabel.h"
#include "version3/Controls/NUX.Buttons.h"
#include "version3/Controls/NUX.Editors.Spin.h"
#include "version3/Controls/NUX.Editors.h"
#include "version3/Controls/NUX.Groups.h"
#include "version3/Controls/NUX.Labels.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.MUI.h"
#include "version3/NUX/NUX.SysUtils.h"
#include "version3/SkinEngine/PYX.Binding.h"

namespace v3 {

IMPLEMENT_CLASS(TORVOSEBindingLinkPresenter)
IMPLEMENT_CLASS(TORVOSEBindingLinkMathPresenter)
IMPLEMENT_CLASS(TORVOSEBindingLinkEditorForm)

namespace {

// Followed by the variable's index, this is the name under which the test finds an editor again,
// so building and reading must use the same prefix.
constexpr char16_t SVariableEditorPrefix[] = u"edVariable";
constexpr Integer VariableLabelWidth = 75;
constexpr Integer VariableEditorWidth = 90;
constexpr Integer VariableGap = 4;
constexpr Integer MinTestEditorsHeight = 30;
constexpr Integer TestEditorsTop = 4;

template <class T>
T* AddControl(TComponent* AOwner, TWinControl* AParent, const char16_t* AName, TRect ABounds)
{
    auto* control = New<T>(AOwner);
    control->SetName(AName);
    control->SetParent(AParent);
    control->SetBounds(ABounds.Left, ABounds.Top, ABounds.Width(), ABounds.Height());
    return control;
}

// "[u]" title "[/u]", then the body, then a blank line.
UnicodeString HelpBlock(const UnicodeString& ATitle, const UnicodeString& ABody)
{
    return u"[u]" + ATitle + u"[/u]\r\n" + ABody + u"\r\n\r\n";
}

} // namespace

// --- Variables and presenters ---------------------------------------------------------------

UnicodeString TORVOSEExpVariables::ToString() const
{
    UnicodeString text;
    for (const TORVOSEExpVariable& variable : FItems)
        text += (text.empty() ? u"" : u", ") + variable.Name;
    return text;
}

// Each line ends with a line break, the last one too, so a caller can append its own line
// directly. A constant K of 2.5 gives "K = 2.5" and a break; input variables are left out.
UnicodeString TORVOSEExpVariables::GetListOfPredefinedValues() const
{
    UnicodeString text;
    for (const TORVOSEExpVariable& variable : FItems)
        if (!variable.IsInput)
            text += variable.Name + u" = " + FloatToStr(variable.Value, InvariantFormatSettings()) + u"\r\n";
    return text;
}

void TORVOSEBindingLinkPresenter::TestExpression(const UnicodeString& AExpression, const std::vector<Variant>& AValues,
                                                 Variant& AResult)
{
    // An empty text never reaches the engine. With values 7 and 3 the result is 7, and with no
    // values it is an empty Variant.
    if (AExpression.empty()) {
        AResult = AValues.empty() ? Variant() : AValues.front();
        return;
    }
    std::unique_ptr<TNUXCustomExpression> expression(CreateExpression());
    const std::vector<TORVOSEExpVariable>& variables = FVariables.Items();
    // Values are matched to variables by position. If the lists differ in length, the surplus on
    // either side is ignored. The engine receives the address of each value, so AValues must stay
    // unchanged until Evaluate returns.
    for (size_t i = 0; i < variables.size() && i < AValues.size(); ++i)
        expression->RegisterVariable(variables[i].Name, &AValues[i]);
    expression->Evaluate(AExpression, AResult);
}

// The skin's own dialect, so that a tried expression answers as the skin will.
TNUXCustomExpression* TORVOSEBindingLinkMathPresenter::CreateExpression() { return New<TPYXExpression>(); }

bool TORVOSEBindingLinkMathPresenter::EnumAvailableFunctions(UnicodeString& AText)
{
    AText = u"If(X, A, B), Abs(X), Ln(X), Log10(X), LogN(Base, X), Power(Base, X), Exp(X), Round(X), Trunc(X), "
            u"Max(X, Y), Min(X, Y)";
    return true;
}

bool TORVOSEBindingLinkMathPresenter::EnumAvailableOperators(UnicodeString& AText)
{
    // Cleared first because the loop appends and uses the empty text to recognise the first entry:
    // that one becomes "+" in quotes, and later ones get a comma in front. The help text passes
    // the same string to several of these methods, so an override has to replace the old content.
    AText.clear();
    for (const char16_t* op : {u"+", u"-", u"*", u"/", u"()", u">", u">=", u"<=", u"<", u"=", u"<>", u"AND", u"XOR",
                               u"OR", u"NOT", u"MOD", u"DIV"})
        AText += (AText.empty() ? u"\"" : u", \"") + UnicodeString(op) + u"\"";
    return true;
}

TClass TORVOSEBindingLinkMathPresenter::GetVariableEditorClass() { return TNUXSpinEdit::StaticClass(); }

void TORVOSEBindingLinkMathPresenter::GetVariableValueFromEditor(TControl* AEditor, Variant& AValue)
{
    // The cast is unchecked and relies on GetVariableEditorClass naming TNUXSpinEdit. A presenter
    // that overrides one of the two methods must override the other to match.
    AValue = static_cast<TNUXSpinEdit*>(AEditor)->Value();
}

// --- Dialog ---------------------------------------------------------------------------------

TORVOSEBindingLinkEditorForm::TORVOSEBindingLinkEditorForm(TComponent* AOwner) : TNUXLocalizableForm(AOwner, 0)
{
    SetName(u"ORVOSEBindingLinkEditorForm");
    SetCaption(u"Link Editor");
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    // The form sees key presses before the focused control does, which lets Ctrl+Enter work from
    // inside the edits.
    SetKeyPreview(true);
    SetClientWidth(420);
    SetClientHeight(330);

    auto* buttons = AddControl<TNUXPanel>(this, this, u"pnlButtons", {0, 290, 420, 330});
    buttons->SetAlign(alBottom);
    FOk = AddControl<TNUXButton>(this, buttons, u"btnOk", {240, 8, 325, 33});
    FOk->SetCaption(u"OK");
    FOk->SetDefault(true);
    FOk->SetAnchors({akRight, akBottom});
    // Unlike Cancel, this button has no modal result of its own. The click handler sets it after a
    // successful test, so a failing expression keeps the dialog open.
    FOk->SetOnClick(TNotifyEvent(this, &TORVOSEBindingLinkEditorForm::OkClick));
    FCancel = AddControl<TNUXButton>(this, buttons, u"btnCancel", {330, 8, 415, 33});
    FCancel->SetCaption(u"Cancel");
    FCancel->SetModalResult(mrCancel);
    FCancel->SetAnchors({akRight, akBottom});

    FTemplateGroup = AddControl<TNUXGroupBox>(this, this, u"gbTemplate", {0, 0, 420, 52});
    FTemplateGroup->SetCaption(u"Template");
    FTemplateGroup->SetAlign(alTop);
    FFormatLine = AddControl<TNUXEdit>(this, FTemplateGroup, u"edFormatLine", {0, 0, 400, 22});
    FFormatLine->SetAlign(alTop);

    FExpressionGroup = AddControl<TNUXGroupBox>(this, this, u"gbExpression", {0, 52, 420, 290});
    FExpressionGroup->SetCaption(u"Expression");
    FExpressionGroup->SetAlign(alClient);
    FExpressionGroup->SetCheckBoxMode(msgcbToggleEnableState);
    FExpressionGroup->SetOnCheckBoxStateChanged(TNotifyEvent(this, &TORVOSEBindingLinkEditorForm::ExpressionCheckChanged));
    FExpressionCaption = AddControl<TNUXLabel>(this, FExpressionGroup, u"lbExpression", {0, 0, 400, 18});
    FExpressionCaption->SetCaption(u"Expression:");
    FExpressionCaption->SetAlign(alTop);
    FExpression = AddControl<TNUXEdit>(this, FExpressionGroup, u"edExpression", {0, 18, 400, 40});
    FExpression->SetAlign(alTop);
    FTestPanel = AddControl<TNUXPanel>(this, FExpressionGroup, u"pnlTest", {0, 150, 400, 220});
    FTestPanel->SetAlign(alBottom);
    FTestEditors = AddControl<TNUXPanel>(this, FTestPanel, u"pnlTestEditors",
                                         {0, TestEditorsTop, 300, TestEditorsTop + MinTestEditorsHeight});
    FTestEditors->SetAnchors({akLeft, akTop, akRight});
    FTest = AddControl<TNUXButton>(this, FTestPanel, u"btnTest", {310, TestEditorsTop, 400, TestEditorsTop + 25});
    FTest->SetCaption(u"Test");
    FTest->SetAnchors({akTop, akRight});
    FTest->SetOnClick(TNotifyEvent(this, &TORVOSEBindingLinkEditorForm::TestClick));
    FResult = AddControl<TNUXLabel>(this, FTestPanel, u"lbResult", {0, 38, 400, 70});
    FResult->Style()->SetWordWrap(true);
    FResult->SetAnchors({akLeft, akTop, akRight, akBottom});
    FHelp = AddControl<TNUXBBLabel>(this, FExpressionGroup, u"L1", {0, 44, 400, 146});
    FHelp->SetAlign(alClient);
}

bool TORVOSEBindingLinkEditorForm::Execute(TComponent* AOwner, TORVOSEBindingLinkPresenter* APresenter,
                                           UnicodeString* ATemplate, UnicodeString& AExpression)
{
    // The dialog is freed on each way out, including an exception from loading or showing. Its
    // edits are still alive while the results are copied below.
    std::unique_ptr<TORVOSEBindingLinkEditorForm, void (*)(TObject*)> dialog(
        New<TORVOSEBindingLinkEditorForm>(AOwner), [](TObject* AObject) { Free(AObject); });
    dialog->Load(APresenter, ATemplate, AExpression);
    if (dialog->ShowModal() != mrOk)
        return false;
    if (ATemplate)
        *ATemplate = dialog->FFormatLine->Text();
    // An unchecked group means no expression, whatever text is still in the edit. Load does the
    // reverse: an empty expression opens with the group unchecked.
    AExpression = dialog->FExpressionGroup->CheckBoxState() ? dialog->FExpression->Text() : UnicodeString();
    return true;
}

void TORVOSEBindingLinkEditorForm::Load(TORVOSEBindingLinkPresenter* APresenter, const UnicodeString* ATemplate,
                                        const UnicodeString& AExpression)
{
    // Stored before anything else, since building the editors and the help text both read the
    // presenter. It is only borrowed and has to outlive the dialog's use of it.
    FPresenter = APresenter;
    BuildTestEditors();
    FTemplateGroup->SetVisible(ATemplate != nullptr);
    if (ATemplate)
        FFormatLine->SetText(*ATemplate);
    FExpression->SetText(AExpression);
    FExpressionGroup->SetCheckBoxState(!AExpression.empty());
    // Set directly as well as in the check handler, so the panel is right at opening even if
    // setting the check box state raised no event.
    FTestPanel->SetVisible(FExpressionGroup->CheckBoxState());
    BuildHelpText();
}

void TORVOSEBindingLinkEditorForm::BuildTestEditors()
{
    // Editors of an earlier load go first, because the new ones reuse their names and the test
    // looks editors up by name. Freeing a control takes it out of its parent, which is what ends
    // this loop; going from the back avoids shifting the rest.
    while (FTestEditors->ControlCount() > 0)
        Free(FTestEditors->Controls(FTestEditors->ControlCount() - 1));
    Integer top = 0;
    const std::vector<TORVOSEExpVariable>& variables = FPresenter->Variables().Items();
    for (size_t i = 0; i < variables.size(); ++i) {
        if (!variables[i].IsInput)
            continue;
        auto* editor = static_cast<TControl*>(CreateObject(FPresenter->GetVariableEditorClass(), this));
        // Numbered by the whole list, constants too, so that a value is found
        // by its variable's index.
        editor->SetName(SVariableEditorPrefix + IntToStr(Integer(i)));
        editor->SetParent(FTestEditors);
        // The editor keeps the height it was created with, and the next row starts a gap below it.
        // With editors 21 high the rows begin at 0, 25 and 50.
        editor->SetBounds(VariableLabelWidth, top, VariableEditorWidth, editor->Height());
        auto* label = New<TNUXLabel>(this);
        label->SetParent(FTestEditors);
        label->SetCaption(variables[i].Name + u" = ");
        label->SetBounds(0, top, VariableLabelWidth, editor->Height());
        top = editor->BoundsRect().Bottom + VariableGap;
    }
    FTestEditors->SetHeight(std::max(top, MinTestEditorsHeight));
    const Integer oldHeight = FTestPanel->Height();
    // Room for one text line per variable plus one for the result, below the editors. With a text
    // height of 13, five constants and no inputs this is 13 * 6 + 30 + 4 = 112. Inputs are counted
    // too, although the result text lists only constants.
    const Integer height = FontTextHeight(Font()) * (Integer(variables.size()) + 1) + FTestEditors->Height() +
                           FTestEditors->Top();
    FTestPanel->SetHeight(height);
    FResult->SetBounds(0, FTestEditors->BoundsRect().Bottom, FTestPanel->Width(),
                       height - FTestEditors->BoundsRect().Bottom);
    // The form grows by what the test panel gained, so the help text, which fills the remaining
    // space, is not squeezed. A panel going from 70 to 112 adds 42 to the client height. The form
    // is not shrunk when the panel gets smaller.
    if (height > oldHeight)
        SetClientHeight(ClientHeight() + height - oldHeight);
}

void TORVOSEBindingLinkEditorForm::BuildHelpText()
{
    // Localize can run before Load has supplied a presenter. Nothing is lost then, because Load
    // builds the text again.
    if (!FPresenter)
        return;
    const UnicodeString section = GetLangSection();
    UnicodeString text;
    if (FPresenter->Variables().Count() > 0)
        text += HelpBlock(ReadLocalizedString(section, u"L2", u"Variables"), FPresenter->Variables().ToString());
    UnicodeString list;
    // A presenter that returns false has no such list, and its heading is left out along with it.
    if (FPresenter->EnumAvailableOperators(list))
        text += HelpBlock(ReadLocalizedString(section, u"L1", u"Operators"), list);
    if (FPresenter->EnumAvailableFunctions(list))
        text += HelpBlock(ReadLocalizedString(section, u"L3", u"Functions"), list);
    FHelp->SetText(text);
}

void TORVOSEBindingLinkEditorForm::Localize()
{
    TNUXLocalizableForm::Localize();
    BuildHelpText();
}

bool TORVOSEBindingLinkEditorForm::RunTest()
{
    try {
        std::vector<Variant> values;
        const std::vector<TORVOSEExpVariable>& variables = FPresenter->Variables().Items();
        for (size_t i = 0; i < variables.size(); ++i) {
            // Starts with the stored value, which is final for a constant. For an input the
            // editor's value replaces it. Both kinds are added, so positions in values match the
            // variable list. With inputs A and B around a constant, the editors read are those
            // numbered 0 and 2.
            Variant value = variables[i].Value;
            if (variables[i].IsInput) {
                auto* editor = static_cast<TControl*>(FindComponent(SVariableEditorPrefix + IntToStr(Integer(i))));
                FPresenter->GetVariableValueFromEditor(editor, value);
            }
            values.push_back(value);
        }
        Variant result;
        FPresenter->TestExpression(FExpression->Text(), values, result);
        FResult->SetCaption(FPresenter->Variables().GetListOfPredefinedValues() + u"Result = " + result.AsString());
        return true;
    } catch (const Exception& E) {
        // Errors from reading the editors and from evaluating both end here, and the message
        // replaces any earlier result. ShowTestFailure reads its text from this label, so it has
        // to be called before the next test.
        FResult->SetCaption(E.Message());
        return false;
    }
}

void TORVOSEBindingLinkEditorForm::ShowTestFailure()
{
    ShowMessageBox(Handle(), FResult->Caption(), Caption(), MB_ICONWARNING | MB_OK);
}

void TORVOSEBindingLinkEditorForm::TestClick(TObject*)
{
    if (!RunTest())
        ShowTestFailure();
}

void TORVOSEBindingLinkEditorForm::OkClick(TObject*)
{
    // A failing text blocks OK even with the group unchecked.
    if (RunTest())
        SetModalResult(mrOk);
    else
        ShowTestFailure();
}

void TORVOSEBindingLinkEditorForm::ExpressionCheckChanged(TObject*)
{
    FTestPanel->SetVisible(FExpressionGroup->CheckBoxState());
}

void TORVOSEBindingLinkEditorForm::KeyDown(Word& Key, TShiftState Shift)
{
    if (Key == VK_RETURN && Shift == TShiftState{ssCtrl}) {
        // Cleared so that the key is not handled a second time. The click then takes the same
        // route as the mouse, with the test deciding whether the dialog closes.
        Key = 0;
        FOk->Click();
        return;
    }
    TNUXLocalizableForm::KeyDown(Key, Shift);
}

} // namespace v3
