#pragma once
// The link editor: the dialog in which a link's expression (and a text
// pin's template) is written and tried out. What the language offers, which
// variables exist and which control types a test value come from a
// presenter, so that the dialog serves any expression engine.
#include <vector>

#include "platform/rtl/Variant.h"
#include "version3/Controls/NUX.Forms.h"
#include "version3/NUX/NUX.Expressions.h"

namespace v3 {

class TNUXBBLabel;
class TNUXButton;
class TNUXEdit;
class TNUXGroupBox;
class TNUXLabel;
class TNUXPanel;

struct TORVOSEExpVariable {
    // Typed in the test area.
    explicit TORVOSEExpVariable(UnicodeString AName) : IsInput(true), Name(std::move(AName)) {}
    // A predefined constant.
    TORVOSEExpVariable(UnicodeString AName, Double AValue) : IsInput(false), Name(std::move(AName)), Value(AValue) {}

    bool IsInput;
    UnicodeString Name;
    Double Value = 0;
};

class TORVOSEExpVariables {
public:
    void Add(const TORVOSEExpVariable& AVariable) { FItems.push_back(AVariable); }
    const std::vector<TORVOSEExpVariable>& Items() const { return FItems; }
    Integer Count() const { return Integer(FItems.size()); }
    // Every name, joined with ", ".
    UnicodeString ToString() const;
    // A "Name = value" line for each constant, the value with "." whatever
    // the locale.
    UnicodeString GetListOfPredefinedValues() const;

private:
    std::vector<TORVOSEExpVariable> FItems;
};

class TORVOSEBindingLinkPresenter : public TObject {
    DECLARE_CLASS(TORVOSEBindingLinkPresenter, TObject)
public:
    TORVOSEExpVariables& Variables() { return FVariables; }

    // The caller frees it.
    virtual TNUXCustomExpression* CreateExpression() = 0;
    // False: the language has no such list.
    virtual bool EnumAvailableFunctions(UnicodeString&) { return false; }
    virtual bool EnumAvailableOperators(UnicodeString&) { return false; }
    virtual TClass GetVariableEditorClass() = 0;
    virtual void GetVariableValueFromEditor(TControl* AEditor, Variant& AValue) = 0;

    // One value per variable, in list order; an empty text gives the first
    // value. The engine's errors pass to the caller.
    void TestExpression(const UnicodeString& AExpression, const std::vector<Variant>& AValues, Variant& AResult);

private:
    TORVOSEExpVariables FVariables;
};

// The skin engine's math dialect, test values in spin edits.
class TORVOSEBindingLinkMathPresenter : public TORVOSEBindingLinkPresenter {
    DECLARE_CLASS(TORVOSEBindingLinkMathPresenter, TORVOSEBindingLinkPresenter)
public:
    TNUXCustomExpression* CreateExpression() override;
    bool EnumAvailableFunctions(UnicodeString& AText) override;
    bool EnumAvailableOperators(UnicodeString& AText) override;
    TClass GetVariableEditorClass() override;
    void GetVariableValueFromEditor(TControl* AEditor, Variant& AValue) override;
};

class TORVOSEBindingLinkEditorForm : public TNUXLocalizableForm {
    DECLARE_CLASS(TORVOSEBindingLinkEditorForm, TNUXLocalizableForm)
public:
    explicit TORVOSEBindingLinkEditorForm(TComponent* AOwner);

    // True on OK. Without ATemplate the template group is hidden; on OK the
    // expression is empty while its group is unchecked.
    static bool Execute(TComponent* AOwner, TORVOSEBindingLinkPresenter* APresenter, UnicodeString* ATemplate,
                        UnicodeString& AExpression);

    // What Execute does before showing.
    void Load(TORVOSEBindingLinkPresenter* APresenter, const UnicodeString* ATemplate,
              const UnicodeString& AExpression);
    // False when it failed: lbResult then holds the error.
    bool RunTest();
    void Localize() override;

    TNUXGroupBox* TemplateGroup() const { return FTemplateGroup; }
    TNUXEdit* FormatLineEdit() const { return FFormatLine; }
    TNUXGroupBox* ExpressionGroup() const { return FExpressionGroup; }
    TNUXEdit* ExpressionEdit() const { return FExpression; }
    TNUXBBLabel* HelpLabel() const { return FHelp; }
    TNUXPanel* TestPanel() const { return FTestPanel; }
    TNUXPanel* TestEditorsPanel() const { return FTestEditors; }
    TNUXLabel* ResultLabel() const { return FResult; }
    TNUXButton* TestButton() const { return FTest; }
    TNUXButton* OkButton() const { return FOk; }
    TNUXButton* CancelButton() const { return FCancel; }

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;

private:
    void BuildTestEditors();
    void BuildHelpText();
    void TestClick(TObject*);
    void OkClick(TObject*);
    void ExpressionCheckChanged(TObject*);
    // lbResult's text in a warning box.
    void ShowTestFailure();

    TORVOSEBindingLinkPresenter* FPresenter = nullptr;
    TNUXGroupBox* FTemplateGroup;
    TNUXEdit* FFormatLine;
    TNUXGroupBox* FExpressionGroup;
    TNUXLabel* FExpressionCaption;
    TNUXEdit* FExpression;
    TNUXBBLabel* FHelp;
    TNUXPanel* FTestPanel;
    TNUXPanel* FTestEditors;
    TNUXButton* FTest;
    TNUXLabel* FResult;
    TNUXButton* FOk;
    TNUXButton* FCancel;
};

} // namespace v3
