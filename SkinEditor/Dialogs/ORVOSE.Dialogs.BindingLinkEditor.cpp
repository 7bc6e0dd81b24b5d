/*
 * Runs a modal dialog that edits one expression, optionally with a template, and tries it on
 * sample values. Execute hands over a presenter, which fills the test editors and the clickable
 * hint, then the expression, and reads the controls back after OK. A variable's index ties the
 * parts together: it names the test editor, orders the values gathered by Test and selects the
 * value registered in TestExpression. With the expression switched on, OK closes the dialog only
 * if that test succeeds.
 */
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.BindingLinkEditor.h"

#include <memory>

#include "Media/NUX.Expressions.FormatString.h"
#include "NUX/Base/NUX.Expressions.Math.h"
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Controls/NUX.UI.Editors.Spin.h"
#include "NUX/Controls/NUX.UI.Editors.Text.h"
#include "NUX/Controls/NUX.UI.Labels.BB.h"
#include "NUX/Graphics/NUX.Graphics.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Groups.h"
#include "NUX/UI/NUX.UI.Labels.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.Common.h"
#include "platform/rtl/NumberText.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Input.h"
#include "platform/win/MessageBoxFlags.h"

IMPLEMENT_CLASS(TORVOSEBindingLinkPresenter)
IMPLEMENT_CLASS(TORVOSEBindingLinkMathPresenter)
IMPLEMENT_CLASS(TORVOSEBindingLinkStringPresenter)
IMPLEMENT_CLASS(TORVOSEBindingLinkEditorForm)

namespace {
// Followed by the variable's index this forms the editor's component name, which BuildTestEditors
// assigns and Test searches for, so both must build it alike.
constexpr const char16_t* LinkEditorEditorPrefix = u"edVariable";
constexpr const char16_t* LinkEditorLineBreak = u"\r\n";
} // namespace

// --- Variables ---------------------------------------------------------------------------------

UnicodeString TORVOSEExpVariables::GetListOfPredefinedValues() const
{
    UnicodeString result;
    // Variables with typed values are left out, since their editors already show them. A fixed X
    // of 1.5 gives "X = 1.5" whatever the system's decimal separator, and the closing line break
    // lets Test append its result line directly.
    for (const TORVOSEExpVariable& variable : FItems)
        if (!variable.CustomValue)
            result += variable.Name + u" = " + FloatToStr(variable.Value, InvariantFormatSettings()) +
                      LinkEditorLineBreak;
    return result;
}

UnicodeString TORVOSEExpVariables::ToString() const
{
    UnicodeString result;
    for (const TORVOSEExpVariable& variable : FItems)
        result += (result.empty() ? u"" : u", ") + variable.Name;
    return result;
}

// --- Presenters ----------------------------------------------------------------------------------

Variant TORVOSEBindingLinkPresenter::TestExpression(const UnicodeString& AExpression, std::vector<Variant>& AValues)
{
    // An empty expression passes the first value through; with no values either, the result is an
    // unassigned Variant.
    if (AExpression.empty())
        return AValues.empty() ? Variant() : AValues.front();
    std::unique_ptr<TNUXCustomExpression, void (*)(TObject*)> evaluator(CreateEvaluator(),
                                                                       [](TObject* AObject) { Free(AObject); });
    // Names and values are paired by index, stopping at the shorter list. Registration passes the
    // address of an element, and AValues is not resized before Evaluate, so the addresses stay
    // valid throughout.
    for (Integer i = 0; i < FVariables.Count() && size_t(i) < AValues.size(); ++i)
        evaluator->RegisterVariable(EvaluatorName(FVariables[i].Name), &AValues[size_t(i)]);
    return evaluator->Evaluate(AExpression);
}

TNUXCustomExpression* TORVOSEBindingLinkMathPresenter::CreateEvaluator() { return New<TNUXMathExpression>(); }

// These texts are both shown as links and inserted on a click, where ORVOSEReduceToCallShape
// strips the parameter names: "Max(X, Y)" is inserted as "Max(,)".
bool TORVOSEBindingLinkMathPresenter::EnumAvailableFunctions(const TORVOSEEnumTextProc& AProc)
{
    for (const char16_t* text : {u"If(X, A, B)", u"Abs(X)", u"Ln(X)", u"Log10(X)", u"LogN(Base, X)", u"Power(Base, X)",
                                 u"Exp(X)", u"Round(X)", u"Trunc(X)", u"Max(X, Y)", u"Min(X, Y)"})
        AProc(text);
    return true;
}

bool TORVOSEBindingLinkMathPresenter::EnumAvailableOperators(const TORVOSEEnumTextProc& AProc)
{
    // The spaces around the operators are inserted with them, which keeps them apart from their
    // operands. " () " passes through the reduction unchanged and the caret lands between its
    // brackets.
    for (const char16_t* text : {u" + ", u" - ", u" * ", u" / ", u" () ", u" > ", u" >= ", u" <= ", u" < ", u" = ",
                                 u" <> ", u" AND ", u" XOR ", u" OR ", u" NOT ", u" MOD ", u" DIV "})
        AProc(text);
    return true;
}

TClass TORVOSEBindingLinkMathPresenter::GetVariableEditorClass() { return TNUXSpinEdit::StaticClass(); }

Variant TORVOSEBindingLinkMathPresenter::GetVariableValueFromEditor(TControl* AEditor)
{
    // The unchecked cast relies on GetVariableEditorClass naming the same class; change the two
    // together.
    return static_cast<TNUXSpinEdit*>(AEditor)->Value();
}

TNUXCustomExpression* TORVOSEBindingLinkStringPresenter::CreateEvaluator() { return New<TNUXFormatString>(); }

// Only functions are offered here. The operator enumeration stays the inherited one that returns
// false, so the hint gets no operator section.
bool TORVOSEBindingLinkStringPresenter::EnumAvailableFunctions(const TORVOSEEnumTextProc& AProc)
{
    for (const char16_t* text :
         {u"%Caps(X)", u"%Char(X)", u"%IF(X, A, B)", u"%IFEqual(X1, X2, A, B)", u"%IFGreater(X1, X2, A, B)",
          u"%IFGreaterOrEqual(X1, X2, A, B)", u"%Length(X)", u"%Low(X)", u"%Replace(X, A, B)", u"%StrCopy(X, A, B)",
          u"%StrPos(A, X)", u"%Up(X)"})
        AProc(text);
    return true;
}

TClass TORVOSEBindingLinkStringPresenter::GetVariableEditorClass() { return TNUXEdit::StaticClass(); }

Variant TORVOSEBindingLinkStringPresenter::GetVariableValueFromEditor(TControl* AEditor)
{
    // As in the math presenter, the cast holds only while GetVariableEditorClass returns TNUXEdit.
    return Variant(static_cast<TNUXEdit*>(AEditor)->Text());
}

UnicodeString TORVOSEBindingLinkStringPresenter::EvaluatorName(const UnicodeString& AName)
{
    // Drops the first character without checking what it is: "%Title" is registered as "Title".
    // The empty test is needed because substr(1) throws on an empty string.
    return AName.empty() ? AName : AName.substr(1);
}

// --- Link lists ----------------------------------------------------------------------------------

bool ToLinkList(const TORVOSEEnumTextsProc& AEnum, UnicodeString& AText)
{
    // Cleared first, so the caller's text never keeps items of an earlier list, even when the
    // enumeration offers nothing.
    AText.clear();
    return AEnum([&AText](const UnicodeString& AItem) {
        AText += (AText.empty() ? u"" : u", ") + (u"[URL]" + AItem + u"[/URL]");
    });
}

bool ToLinkList(const TORVOSEExpVariables& AVariables, UnicodeString& AText)
{
    // Wraps the variables as an enumeration so that both overloads share one formatting; no
    // variables counts as nothing offered.
    return ToLinkList(
        [&AVariables](const TORVOSEEnumTextProc& AProc) {
            for (Integer i = 0; i < AVariables.Count(); ++i)
                AProc(AVariables[i].Name);
            return AVariables.Count() > 0;
        },
        AText);
}

UnicodeString ORVOSEReduceToCallShape(const UnicodeString& AText)
{
    // Keeps what stands outside brackets, the outermost brackets and the commas at whatever depth.
    // Lowering depth before the test and raising it after lets the outer pair through: in
    // "f(g(x))" the inner pair is met at depth 1 and dropped, leaving "f()".
    UnicodeString result;
    Integer depth = 0;
    for (char16_t c : AText) {
        if (c == u')')
            --depth;
        if (depth <= 0 || c == u',')
            result += c;
        if (c == u'(')
            ++depth;
    }
    return result;
}

// --- The dialog ----------------------------------------------------------------------------------

TORVOSEBindingLinkEditorForm::TORVOSEBindingLinkEditorForm(TComponent* AOwner) : TNUXLocalizableForm(AOwner, 0)
{
    // RebuildHint looks up its section headings under this name, so renaming the form also changes
    // where they are looked up.
    SetName(u"ORVOSEBindingLinkEditor");
    SetCaption(u"Link Editor");
    SetBorderStyle(bsSingle);
    SetBorderIcons({biSystemMenu});
    SetPosition(poMainFormCenter);
    Constraints()->SetMinWidth(700);
    Constraints()->SetMinHeight(500);
    // The client size has to be set before W and H are read, because the anchored controls below
    // are placed from these numbers. With 700 by 500 and a pad of 8, OK sits at 508, Cancel at
    // 604, both at a top of 467.
    SetClientWidth(700);
    SetClientHeight(500);
    const Integer W = ClientWidth(), H = ClientHeight(), pad = 8;
    TNUXPanel* client = ORVOSECreateDialogClientPanel(this);

    gbTemplate = New<TNUXGroupBox>(this);
    gbTemplate->SetParent(client);
    gbTemplate->SetAlign(alTop);
    gbTemplate->SetHeight(56);
    gbTemplate->SetCaption(u"Template");
    edFormatLine = New<TNUXEdit>(this);
    edFormatLine->SetParent(gbTemplate);
    edFormatLine->SetAlign(alClient);

    btnOK = New<TNUXButton>(this);
    btnOK->SetParent(client);
    btnOK->SetBounds(W - 2 * (88 + pad), H - 25 - pad, 88, 25);
    btnOK->SetAnchors({akRight, akBottom});
    btnOK->SetCaption(u"OK");
    btnOK->SetDefault(true);
    // OK gets no modal result of its own, unlike Cancel: OKClick sets it once the expression is
    // accepted.
    btnOK->SetOnClick(TNotifyEvent(this, &TORVOSEBindingLinkEditorForm::OKClick));
    btnCancel = New<TNUXButton>(this);
    btnCancel->SetParent(client);
    btnCancel->SetBounds(W - 88 - pad, H - 25 - pad, 88, 25);
    btnCancel->SetAnchors({akRight, akBottom});
    btnCancel->SetCaption(u"Cancel");
    btnCancel->SetModalResult(mrCancel);

    gbExpression = New<TNUXGroupBox>(this);
    gbExpression->SetParent(client);
    // Uses the OK button's top, so the buttons must be placed first: 467 - 64 - 8 gives a height
    // of 395.
    gbExpression->SetBounds(pad, 64, W - 2 * pad, btnOK->Top() - 64 - pad);
    gbExpression->SetAnchors({akLeft, akTop, akRight, akBottom});
    gbExpression->SetCaption(u"Expression");
    gbExpression->SetCheckBoxMode(msgcbToggleEnableState);
    gbExpression->SetOnCheckBoxStateChanged(TNotifyEvent(this, &TORVOSEBindingLinkEditorForm::ExpressionCheckChanged));
    const Integer GW = gbExpression->Width(), GH = gbExpression->Height(), testWidth = 240;

    pnlTest = New<TNUXPanel>(this);
    pnlTest->SetParent(gbExpression);
    pnlTest->SetBounds(GW - testWidth - pad, 24, testWidth, 120);
    pnlTest->SetAnchors({akTop, akRight});
    pnlTestEditors = New<TNUXPanel>(this);
    pnlTestEditors->SetParent(pnlTest);
    // A provisional height; BuildTestEditors sizes this panel, the panel around it and the result
    // label for the actual variables.
    pnlTestEditors->SetBounds(0, 0, testWidth - 88 - pad, 30);
    btnTest = New<TNUXButton>(this);
    btnTest->SetParent(pnlTest);
    btnTest->SetBounds(testWidth - 88, 0, 88, 25);
    btnTest->SetCaption(u"Test");
    btnTest->SetOnClick(TNotifyEvent(this, &TORVOSEBindingLinkEditorForm::TestClick));
    lbResult = New<TNUXBBLabel>(this);
    lbResult->SetParent(pnlTest);
    lbResult->SetBounds(0, 34, testWidth, 86);
    lbResult->SetAnchors({akLeft, akTop, akRight, akBottom});
    lbResult->SetWordWrap(true);

    // What the test panel leaves over with three pads: 684 - 240 - 24 = 420, so the text column
    // ends at 428 and the test panel starts at 436.
    const Integer textWidth = GW - testWidth - 3 * pad;
    lbExpression = New<TNUXLabel>(this);
    lbExpression->SetParent(gbExpression);
    lbExpression->SetBounds(pad, 24, textWidth, 18);
    lbExpression->SetCaption(u"Expression:");
    edExpression = New<TNUXEdit>(this);
    edExpression->SetParent(gbExpression);
    edExpression->SetBounds(pad, 44, textWidth, 22);
    edExpression->SetAnchors({akLeft, akTop, akRight});
    L1 = New<TNUXBBLabel>(this);
    L1->SetParent(gbExpression);
    L1->SetBounds(pad, 72, textWidth, GH - 72 - pad);
    L1->SetAnchors({akLeft, akTop, akRight, akBottom});
    L1->SetWordWrap(true);
    L1->SetOnLinkExecute(TNUXBBLabelLinkExecuteEvent(this, &TORVOSEBindingLinkEditorForm::HintLinkExecute));

    auto* actions = New<TActionList>(this);
    acApply = New<TAction>(this);
    acApply->SetShortCut(ShortCut(VK_RETURN, {ssCtrl}));
    acApply->SetActionList(actions);
    acApply->SetOnExecute(TNotifyEvent(this, &TORVOSEBindingLinkEditorForm::ApplyExecute));
}

bool TORVOSEBindingLinkEditorForm::Execute(HWND AOwnerWnd, TORVOSEBindingLinkPresenter* APresenter,
                                           UnicodeString* ATemplate, UnicodeString& AExpression)
{
    // If the handle belongs to no control of this application, Application becomes the owner. The
    // dialog is freed on return in either case.
    TComponent* owner = FindControl(AOwnerWnd);
    std::unique_ptr<TORVOSEBindingLinkEditorForm, void (*)(TObject*)> dialog(
        New<TORVOSEBindingLinkEditorForm>(owner ? owner : Application), [](TObject* AObject) { Free(AObject); });
    // The dialog only borrows the presenter, which remains the caller's to free and must live
    // until Execute returns.
    dialog->SetPresenter(APresenter);
    dialog->gbTemplate->SetVisible(ATemplate != nullptr);
    if (ATemplate)
        dialog->edFormatLine->SetText(*ATemplate);
    dialog->SetExpression(AExpression);
    // Leaving other than by OK returns before either of the caller's strings is written.
    if (dialog->ShowModal() != mrOk)
        return false;
    if (ATemplate)
        *ATemplate = dialog->edFormatLine->Text();
    // With the box unchecked the result is an empty expression, even if text is still in the edit.
    AExpression = dialog->gbExpression->CheckBoxState() ? dialog->edExpression->Text() : UnicodeString();
    return true;
}

void TORVOSEBindingLinkEditorForm::SetPresenter(TORVOSEBindingLinkPresenter* AValue)
{
    FPresenter = AValue;
    BuildTestEditors();
    RebuildHint();
}

void TORVOSEBindingLinkEditorForm::SetExpression(const UnicodeString& AValue)
{
    edExpression->SetText(AValue);
    // An empty expression opens with the group switched off.
    gbExpression->SetCheckBoxState(!AValue.empty());
    // Called directly so that the test panel's visibility is right whether or not setting the
    // state raises the event.
    ExpressionCheckChanged(nullptr);
    RebuildHint();
}

void TORVOSEBindingLinkEditorForm::BuildTestEditors()
{
    // Freeing a control takes it out of its parent, which ends the loop. It also releases the
    // component names, so the same indexes can be used again for a new presenter.
    while (pnlTestEditors->ControlCount() > 0)
        Free(pnlTestEditors->Controls(pnlTestEditors->ControlCount() - 1));
    if (!FPresenter)
        return;
    const TORVOSEExpVariables& variables = FPresenter->Variables();
    Integer top = 0, tabOrder = 0;
    // The index counts fixed variables too, so the editor names can have gaps: typed, fixed, typed
    // gives edVariable0 and edVariable2.
    for (Integer i = 0; i < variables.Count(); ++i) {
        if (!variables[i].CustomValue)
            continue;
        auto* label = New<TNUXLabel>(pnlTestEditors);
        label->SetParent(pnlTestEditors);
        label->SetBounds(0, top, 80, 20);
        label->SetCaption(variables[i].Name + u" = ");
        // The presenter picks the class at run time. The panel becomes the owner, which is what
        // allows Test to find the editor through FindComponent.
        auto* editor = static_cast<TControl*>(FPresenter->GetVariableEditorClass()->Construct(pnlTestEditors));
        editor->SetParent(pnlTestEditors);
        editor->SetName(LinkEditorEditorPrefix + IntToStr(i));
        editor->SetLeft(label->Left() + label->Width());
        editor->SetTop(top);
        // Only windowed controls have a tab order.
        if (auto* windowed = dynamic_cast<TWinControl*>(editor))
            windowed->SetTabOrder(tabOrder);
        label->SetHeight(editor->Height());
        top = editor->Top() + editor->Height() + 4;
        ++tabOrder;
    }
    btnTest->SetTabOrder(tabOrder);
    pnlTestEditors->SetHeight(std::max(top, 30));
    // The result label below the editors shows a line per variable and the result.
    const Integer lines = variables.Count() < 4 ? variables.Count() + 1 : 4;
    // The result gets one line per variable plus one, at most four. Five typed variables with
    // editors 22 high need 5 * 26 = 130, and four lines of 15 bring the panel to 190.
    const Integer height =
        pnlTestEditors->Top() + pnlTestEditors->Height() + MeasureFontTextHeight(Font()) * lines;
    // Taken before the panel is resized, as it needs the old height: from 120 to 190 the form
    // grows by 70. The form is never made smaller here, though the panel may be.
    const Integer grow = height - pnlTest->Height();
    pnlTest->SetHeight(height);
    lbResult->SetBounds(0, pnlTestEditors->Top() + pnlTestEditors->Height(), pnlTest->Width(),
                        height - pnlTestEditors->Top() - pnlTestEditors->Height());
    if (grow > 0)
        SetClientHeight(ClientHeight() + grow);
}

void TORVOSEBindingLinkEditorForm::RebuildHint()
{
    if (!FPresenter)
        return;
    UnicodeString hint, list;
    // Works on list through its reference capture: ToLinkList, evaluated as an argument, has
    // refilled it by the time the body runs. A kind that is not offered, or has no items, leaves
    // no heading behind.
    auto section = [&](const UnicodeString& AKey, bool AOffered) {
        if (AOffered && !list.empty())
            hint += u"[b]" + ReadLocalizedString(Name(), AKey, AKey) + u"[/b]" + LinkEditorLineBreak + list +
                    LinkEditorLineBreak + LinkEditorLineBreak;
    };
    section(u"L2", ToLinkList(FPresenter->Variables(), list));
    section(u"L1", ToLinkList(
                       [this](const TORVOSEEnumTextProc& AProc) { return FPresenter->EnumAvailableOperators(AProc); },
                       list));
    section(u"L3", ToLinkList(
                       [this](const TORVOSEEnumTextProc& AProc) { return FPresenter->EnumAvailableFunctions(AProc); },
                       list));
    L1->SetText(hint);
}

void TORVOSEBindingLinkEditorForm::Localize()
{
    TNUXLocalizableForm::Localize();
    // The headings are localized strings, so the hint is built again. RebuildHint returns at once
    // without a presenter, so this may run before one is set.
    RebuildHint();
}

void TORVOSEBindingLinkEditorForm::InsertLink(const UnicodeString& AText)
{
    // With the focus in the edit, the text goes in at the caret or replaces the selection.
    // Otherwise it is appended.
    if (!edExpression->Focused()) {
        // SetFocus raises an error on a control that cannot take the focus, hence the check. The
        // caret is set afterwards, so it overrides any selection that focusing leaves.
        if (Showing() && edExpression->CanFocus())
            edExpression->SetFocus();
        edExpression->SetSelStart(Integer(edExpression->Text().size()));
    }
    const UnicodeString shape = ORVOSEReduceToCallShape(AText);
    // Read before inserting, since SetSelText moves the caret.
    const Integer start = edExpression->SelStart();
    edExpression->SetSelText(shape);
    const size_t bracket = shape.find(u'(');
    // The caret goes behind the first bracket, ready for the first argument: "If(,,)" inserted at
    // 10 puts it at 13. A text without a bracket leaves it at the end.
    edExpression->SetSelStart(start + Integer(bracket == UnicodeString::npos ? shape.size() : bracket + 1));
}

bool TORVOSEBindingLinkEditorForm::Test()
{
    try {
        TORVOSEExpVariables& variables = FPresenter->Variables();
        std::vector<Variant> values;
        // Every variable adds exactly one value, typed or fixed, because TestExpression matches
        // them by position.
        for (Integer i = 0; i < variables.Count(); ++i) {
            if (variables[i].CustomValue) {
                auto* editor = static_cast<TControl*>(pnlTestEditors->FindComponent(LinkEditorEditorPrefix + IntToStr(i)));
                values.push_back(FPresenter->GetVariableValueFromEditor(editor));
            } else
                values.push_back(Variant(variables[i].Value));
        }
        const Variant result = FPresenter->TestExpression(edExpression->Text(), values);
        lbResult->SetText(variables.GetListOfPredefinedValues() + u"Result = " + VarToStr(result));
        return true;
    } catch (const Exception& E) {
        // The label also carries the error to TestClick and OKClick, which show its text in a
        // message box after a false result.
        lbResult->SetText(E.Message());
        return false;
    }
}

void TORVOSEBindingLinkEditorForm::ExpressionCheckChanged(TObject*)
{
    pnlTest->SetVisible(gbExpression->CheckBoxState());
}

void TORVOSEBindingLinkEditorForm::HintLinkExecute(TObject*, const UnicodeString& AText, const UnicodeString&,
                                                   bool& AHandled)
{
    // Inserts the link's visible text, since the hint's links carry no separate target.
    InsertLink(AText);
    AHandled = true;
}

void TORVOSEBindingLinkEditorForm::TestClick(TObject*)
{
    // Success needs no message, as the result label already shows it.
    if (!Test())
        NUXMessageBox(Handle(), lbResult->Text(), Caption(), MB_OK | MB_ICONWARNING);
}

void TORVOSEBindingLinkEditorForm::OKClick(TObject*)
{
    // A switched-off expression is accepted untested. After a failed test no modal result is set,
    // so the dialog stays open for a correction.
    if (!gbExpression->CheckBoxState() || Test())
        SetModalResult(mrOk);
    else
        NUXMessageBox(Handle(), lbResult->Text(), Caption(), MB_OK | MB_ICONWARNING);
}

// Ctrl+Enter goes through the button's click and so passes the same test as OK.
void TORVOSEBindingLinkEditorForm::ApplyExecute(TObject*) { btnOK->Click(); }
