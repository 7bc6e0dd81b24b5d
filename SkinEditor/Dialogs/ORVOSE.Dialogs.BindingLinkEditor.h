#pragma once
// The link editor: a binding link's expression (and text template) with the
// operators, functions and variables as clickable lists and a test on typed
// sample values. A presenter supplies the language: its evaluator, what the
// lists offer and the control a test value is typed in.
#include <functional>
#include <vector>

#include "NUX/UI/NUX.UI.Forms.h"
#include "platform/rtl/Variant.h"

class TAction;
class TNUXBBLabel;
class TNUXButton;
class TNUXCustomExpression;
class TNUXEdit;
class TNUXGroupBox;
class TNUXLabel;
class TNUXPanel;

struct TORVOSEExpVariable {
    // True: the designer types a test value; false: Value is fixed.
    bool CustomValue = false;
    UnicodeString Name;
    Double Value = 0;

    static TORVOSEExpVariable Create(const UnicodeString& AName, Double AValue) { return {false, AName, AValue}; }
    static TORVOSEExpVariable CreateCustom(const UnicodeString& AName) { return {true, AName, 0}; }
    void Reset() { *this = {}; }
};

class TORVOSEExpVariables {
public:
    void Add(const TORVOSEExpVariable& AVariable) { FItems.push_back(AVariable); }
    void Clear() { FItems.clear(); }
    Integer Count() const { return Integer(FItems.size()); }
    const TORVOSEExpVariable& operator[](Integer AIndex) const { return FItems.at(size_t(AIndex)); }

    // "Name = value" and CR LF per predefined variable, invariant numbers.
    UnicodeString GetListOfPredefinedValues() const;
    // The names joined by ", ".
    UnicodeString ToString() const;

private:
    std::vector<TORVOSEExpVariable> FItems;
};

// Called by the presenter's enumerations once per text.
using TORVOSEEnumTextProc = std::function<void(const UnicodeString& AText)>;
using TORVOSEEnumTextsProc = std::function<bool(const TORVOSEEnumTextProc& AProc)>;

class TORVOSEBindingLinkPresenter : public TObject {
    DECLARE_CLASS(TORVOSEBindingLinkPresenter, TObject)
public:
    TORVOSEBindingLinkPresenter() = default;

    // The caller frees it.
    virtual TNUXCustomExpression* CreateEvaluator() = 0;
    virtual bool EnumAvailableFunctions(const TORVOSEEnumTextProc&) { return false; }
    virtual bool EnumAvailableOperators(const TORVOSEEnumTextProc&) { return false; }
    virtual TClass GetVariableEditorClass() = 0;
    virtual Variant GetVariableValueFromEditor(TControl* AEditor) = 0;
    // The first value for an empty expression; evaluation errors raise.
    virtual Variant TestExpression(const UnicodeString& AExpression, std::vector<Variant>& AValues);

    TORVOSEExpVariables& Variables() { return FVariables; }

protected:
    // The name a variable is registered under with the evaluator.
    virtual UnicodeString EvaluatorName(const UnicodeString& AName) { return AName; }

private:
    TORVOSEExpVariables FVariables;
};

// Numeric expressions of the math dialect, test values in spin edits.
class TORVOSEBindingLinkMathPresenter : public TORVOSEBindingLinkPresenter {
    DECLARE_CLASS(TORVOSEBindingLinkMathPresenter, TORVOSEBindingLinkPresenter)
public:
    TNUXCustomExpression* CreateEvaluator() override;
    bool EnumAvailableFunctions(const TORVOSEEnumTextProc& AProc) override;
    bool EnumAvailableOperators(const TORVOSEEnumTextProc& AProc) override;
    TClass GetVariableEditorClass() override;
    Variant GetVariableValueFromEditor(TControl* AEditor) override;
};

// Text templates of the format string, test values in edits; variables are
// named with their "%", which the format string adds itself.
class TORVOSEBindingLinkStringPresenter : public TORVOSEBindingLinkPresenter {
    DECLARE_CLASS(TORVOSEBindingLinkStringPresenter, TORVOSEBindingLinkPresenter)
public:
    TNUXCustomExpression* CreateEvaluator() override;
    bool EnumAvailableFunctions(const TORVOSEEnumTextProc& AProc) override;
    TClass GetVariableEditorClass() override;
    Variant GetVariableValueFromEditor(TControl* AEditor) override;

protected:
    UnicodeString EvaluatorName(const UnicodeString& AName) override;
};

// The items as "[URL]item[/URL]" joined by ", "; false when none is offered.
bool ToLinkList(const TORVOSEEnumTextsProc& AEnum, UnicodeString& AText);
bool ToLinkList(const TORVOSEExpVariables& AVariables, UnicodeString& AText);
// A function's text as inserted: "If(X, A, B)" gives "If(,,)".
UnicodeString ORVOSEReduceToCallShape(const UnicodeString& AText);

class TORVOSEBindingLinkEditorForm : public TNUXLocalizableForm {
    DECLARE_CLASS(TORVOSEBindingLinkEditorForm, TNUXLocalizableForm)
public:
    explicit TORVOSEBindingLinkEditorForm(TComponent* AOwner);

    // ATemplate nil: no template group. Writes back only on OK.
    static bool Execute(HWND AOwnerWnd, TORVOSEBindingLinkPresenter* APresenter, UnicodeString* ATemplate,
                        UnicodeString& AExpression);

    void SetPresenter(TORVOSEBindingLinkPresenter* AValue);
    void SetExpression(const UnicodeString& AValue);
    void BuildTestEditors();
    void RebuildHint();
    // As a click on a link of the hint.
    void InsertLink(const UnicodeString& AText);
    // The result label shows the result or the error.
    bool Test();

    TNUXGroupBox* gbTemplate;
    TNUXEdit* edFormatLine;
    TNUXGroupBox* gbExpression;
    TNUXLabel* lbExpression;
    TNUXEdit* edExpression;
    TNUXBBLabel* L1;
    TNUXPanel* pnlTest;
    TNUXPanel* pnlTestEditors;
    TNUXButton* btnTest;
    TNUXBBLabel* lbResult;
    TNUXButton* btnOK;
    TNUXButton* btnCancel;
    TAction* acApply;

protected:
    void Localize() override;

private:
    void ExpressionCheckChanged(TObject*);
    void HintLinkExecute(TObject*, const UnicodeString& AText, const UnicodeString& ALink, bool& AHandled);
    void TestClick(TObject*);
    void OKClick(TObject*);
    void ApplyExecute(TObject*);

    TORVOSEBindingLinkPresenter* FPresenter = nullptr;
};
