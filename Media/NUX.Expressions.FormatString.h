#pragma once
// The template language of display texts: literal text with macros and
// functions after a delimiter, %IF(%Artist,%Artist - %Title,%Title).
// Everything that is not a macro is literal text (blanks and quotes
// included); a function's parameters are templates of their own, split at
// the commas outside nested brackets. Templates come from skins and
// settings, so compiling is bounded by the expression engine's length and
// nesting limits and the cache looks texts up exactly (literal text is
// case-sensitive, macro names are not).
#include <functional>

#include "NUX/Base/NUX.Expressions.h"

class TNUXFormatString;

// The kinds the part dispatch tells apart: concatenations, macros and branch functions.
inline constexpr Byte eekFormatStringConcatenation = eekDialect;
inline constexpr Byte efkFormatStringMacro = efkDialect;
inline constexpr Byte efkFormatStringBranch = efkDialect + 1;

// The parts of a template in order.
class TNUXFormatStringConcatenateFunction : public TNUXExpressionElement {
    DECLARE_CLASS(TNUXFormatStringConcatenateFunction, TNUXExpressionElement)
public:
    using TNUXExpressionElement::ToString;
    TNUXFormatStringConcatenateFunction() : TNUXExpressionElement(eekFormatStringConcatenation) {}
    bool IsConstant() const override { return FParams.IsConstant(); }
    // Folds the parts and joins every run of constant ones into one.
    void Optimize() override;
    void Evaluate(Variant& AResult) override;
    // Appends the parts' texts.
    void AppendText(UnicodeString& AText);
    UnicodeString ToString(const TNUXCustomExpression* AOwner) const override;
    bool Uses(const TNUXExpressionEvalFunction* AEntry) const override;
    Integer Depth() const override;

    TNUXExpressionElements FParams;

private:
    // The length of the last text joined alone: an empty text takes that much room at once.
    size_t FLastLength = 0;
};

// A macro or function call; prints itself with the owner's delimiter.
class TNUXFormatStringFunction : public TNUXExpressionElementFunction {
    DECLARE_CLASS(TNUXFormatStringFunction, TNUXExpressionElementFunction)
public:
    using TNUXExpressionElementFunction::TNUXExpressionElementFunction;
    UnicodeString ToString(const TNUXCustomExpression* AOwner) const override;
};

// Appends the macro's text for the current record.
using TNUXFormatStringMacroProc = TEvent<void(UnicodeString& AText)>;

// Appends APart to AText, taking APart's buffer when AText is empty and too small for it.
void FormatStringAppend(UnicodeString& AText, UnicodeString&& APart);

// A value of the current record: never folded.
class TNUXFormatStringMacroEvalFunction : public TNUXExpressionEvalFunction {
    DECLARE_CLASS(TNUXFormatStringMacroEvalFunction, TNUXExpressionEvalFunction)
public:
    TNUXFormatStringMacroEvalFunction(UnicodeString AName, Byte ACategory, TNUXFormatStringMacroProc AMacroProc);

    TNUXFormatStringMacroProc FMacroProc;

private:
    void EvaluateMacro(TNUXExpressionElements* AParams, Variant& AResult);
};

// The branch functions (IF and its kin): the parameter AChoose names is the
// value, and only that one is evaluated. A template's text appends it directly.
using TNUXFormatStringBranchProc = TEvent<Integer(TNUXExpressionElements* AParams)>;

class TNUXFormatStringBranchEvalFunction : public TNUXExpressionEvalFunction {
    DECLARE_CLASS(TNUXFormatStringBranchEvalFunction, TNUXExpressionEvalFunction)
public:
    TNUXFormatStringBranchEvalFunction(UnicodeString AName, Integer AParamsCount, Byte ACategory,
                                       TNUXFormatStringBranchProc AChoose);

    TNUXFormatStringBranchProc FChoose;

private:
    void EvaluateBranch(TNUXExpressionElements* AParams, Variant& AResult);
};

class TNUXFormatStringCompiler : public TNUXCustomExpressionCompiler {
    DECLARE_CLASS(TNUXFormatStringCompiler, TNUXCustomExpressionCompiler)
public:
    TNUXFormatStringCompiler(TNUXFormatString* AOwner, Integer ADepth);

protected:
    TNUXExpressionElement* DoCompile() override;
    TNUXExpressionElementFunction* CreateFunctionElement(TNUXExpressionEvalFunction* AEntry) override;

private:
    TNUXExpressionElement* CompileMacro();
    void ReadParameters(TNUXExpressionElementFunction* AFunction);
    TNUXExpressionElement* CompileParameter(const char16_t* AFirst, const char16_t* ALast);
    [[noreturn]] void RaiseTokenError(const UnicodeString& AMessage) const;

    TNUXFormatString* FFormatString;
    Integer FNesting;
    UnicodeString FDelimiters;
    TNUXParserToken FCurrent;
};

using TNUXFormatStringEnumMacrosProc =
    std::function<void(const UnicodeString& AText, TNUXExpressionEvalFunction* AFunction)>;

class TNUXFormatString : public TNUXCustomExpression {
    DECLARE_CLASS(TNUXFormatString, TNUXCustomExpression)
public:
    using TNUXCustomExpression::Evaluate;

    TNUXFormatString();
    void AfterConstruction() override;

    TNUXCustomExpressionCompiler* CreateCompiler(Integer ADepth = 0) override;
    // Nothing happens for the text compiled last.
    void Compile(const UnicodeString& S);
    // The template itself when it compiled to nothing or its tree was dropped.
    Variant Evaluate();
    Variant Evaluate(const UnicodeString& S);
    // Evaluate's text, with no Variant on the way where macros make it.
    UnicodeString EvaluateText();
    UnicodeString ToString() const override;

    // The visible functions by category, then by name.
    void EnumMacros(const TNUXFormatStringEnumMacrosProc& AProc);
    void RegisterMacro(const UnicodeString& AName, Byte ACategory, TNUXFormatStringMacroProc AMacroProc);
    // The text of one function as legends list it: %Title, %IF(A,B,C), %Case(..).
    UnicodeString MacroText(const TNUXExpressionEvalFunction* AFunction) const;

    bool FShowCompileErrors = true;
    char16_t MacroDelimiter = u'%';
    bool MacroDelimiterOnBothSides = false;

protected:
    virtual bool IsMacroVisible(const TNUXExpressionEvalFunction* AFunction) const { return true; }
    virtual TNUXExpressionEvalFunction* CreateMacroFunction(const UnicodeString& AName, Byte ACategory,
                                                            TNUXFormatStringMacroProc AMacroProc);
    virtual void RegisterFunctions();
    bool IsSameCacheText(const UnicodeString& ACached, const UnicodeString& S) const override;

private:
    void DoCaps(TNUXExpressionElements* P, Variant& R);
    void DoCaps2(TNUXExpressionElements* P, Variant& R);
    void DoLow(TNUXExpressionElements* P, Variant& R);
    void DoUp(TNUXExpressionElements* P, Variant& R);
    void DoCase(TNUXExpressionElements* P, Variant& R);
    Integer ChooseIF(TNUXExpressionElements* P);
    Integer ChooseIFEqual(TNUXExpressionElements* P);
    Integer ChooseIFGreater(TNUXExpressionElements* P);
    Integer ChooseIFGreaterOrEqual(TNUXExpressionElements* P);
    void DoChar(TNUXExpressionElements* P, Variant& R);
    void DoFormat(TNUXExpressionElements* P, Variant& R);
    void DoLength(TNUXExpressionElements* P, Variant& R);
    void DoReplace(TNUXExpressionElements* P, Variant& R);
    void DoStrCopy(TNUXExpressionElements* P, Variant& R);
    void DoStrLeft(TNUXExpressionElements* P, Variant& R);
    void DoStrPos(TNUXExpressionElements* P, Variant& R);
    void DoStrRight(TNUXExpressionElements* P, Variant& R);
    void DoStrTrim(TNUXExpressionElements* P, Variant& R);
    void DoDetransliterate(TNUXExpressionElements* P, Variant& R);
    void DoTransliterate(TNUXExpressionElements* P, Variant& R);
};
