#pragma once
// The template language of playlist lines, titles and hints: literal text
// with macros and functions after the macro char, "%IF(%R,%R - %T,%T)".
// Everything that is not a call is literal text, blanks and quotes included;
// a macro char not followed by a word stays as it is. A call's arguments are
// templates of their own, split at the commas outside nested brackets.
//
// Templates come from playlist files and settings, so compiling keeps the
// expression engine's bounds (length and nesting depth); with ShowErrors
// false a template too deep stops there like any other error.
#include <vector>

#include "version3/NUX/NUX.Expressions.h"

namespace v3 {

class TNUXFormatString;

// Appends the macro's text for the data it was registered with.
using TNUXFormatStringMacroProc = void (*)(TObject* AData, UnicodeString& AText);

// The engine's kinds of the format string's elements and macro entries,
// which evaluating reads instead of asking each part for its class.
inline constexpr Byte eekFormatStringParts = eekDialect;
inline constexpr Byte eekFormatStringCall = eekDialect + 1;
inline constexpr Byte efkFormatStringMacro = efkDialect;

// The parts of a template with more than one, joined in order.
class TNUXFormatStringConcatenateFunction : public TNUXExpressionElement {
    DECLARE_CLASS(TNUXFormatStringConcatenateFunction, TNUXExpressionElement)
public:
    using TNUXExpressionElement::ToString;
    TNUXFormatStringConcatenateFunction() : TNUXExpressionElement(eekFormatStringParts) {}
    bool IsConstant() const override { return false; }
    void Evaluate(Variant& AResult) override;
    void ToString(UnicodeString& AResult) const override;
    Integer Depth() const override { return FParts.Depth() + 1; }
    TNUXExpressionElements* Parts() { return &FParts; }
    void AddPart(TNUXExpressionElement* APart);

private:
    TNUXExpressionElements FParts;
};

// A call: prints itself with the owner's macro char.
class TNUXFormatStringFunction : public TNUXExpressionElementFunction {
    DECLARE_CLASS(TNUXFormatStringFunction, TNUXExpressionElementFunction)
public:
    TNUXFormatStringFunction(TNUXExpressionEvalFunction* AEntry, const TNUXFormatString* AOwner);
    using TNUXExpressionElementFunction::ToString;
    void ToString(UnicodeString& AResult) const override;

private:
    const TNUXFormatString* FOwner;
};

// A value of the record being formatted: no parameters, never folded.
class TNUXFormatStringMacroEvalFunction : public TNUXExpressionEvalFunction {
    DECLARE_CLASS(TNUXFormatStringMacroEvalFunction, TNUXExpressionEvalFunction)
public:
    TNUXFormatStringMacroEvalFunction(UnicodeString AName, TNUXFormatStringMacroProc AMacroProc, TObject* AData);
    void AppendText(UnicodeString& AText) const { FMacroProc(FData, AText); }

private:
    static void Evaluate(TObject* AEvalObject, TNUXExpressionElements* AParams, Variant& AResult);
    TNUXFormatStringMacroProc FMacroProc;
    TObject* FData;
};

class TNUXFormatStringCompiler : public TNUXCustomExpressionCompiler {
    DECLARE_CLASS(TNUXFormatStringCompiler, TNUXCustomExpressionCompiler)
public:
    explicit TNUXFormatStringCompiler(TNUXFormatString* AOwner);
    // The engine's delimiters without the underscore, plus the macro char.
    static UnicodeString DelimitersFor(char16_t AMacroChar);

protected:
    TNUXExpressionElement* CompileTokens() override;
    TNUXExpressionElementFunction* CreateFunctionElement(TNUXExpressionEvalFunction* AEntry) override;

private:
    void CompileCall();
    void AddText(const UnicodeString& AText);
    TNUXExpressionElement* TakeParts();

    TNUXFormatString* FFormatString;
};

class TNUXFormatString : public TNUXCustomExpression {
    DECLARE_CLASS(TNUXFormatString, TNUXCustomExpression)
public:
    using TNUXCustomExpression::Compile;
    using TNUXCustomExpression::Evaluate;

    TNUXFormatString();
    void AfterConstruction() override;
    TNUXCustomExpressionCompiler* CreateCompiler() override;

    // An equal template (exactly) keeps the current tree.
    void Compile(const UnicodeString& ATemplate);
    // The template's value; the template itself when it has no tree.
    void Evaluate(const UnicodeString& ATemplate, Variant& AResult);
    // Appends the value of the template compiled last, as text.
    void AppendText(UnicodeString& AText);
    UnicodeString ToString() const override;

    void RegisterMacro(const UnicodeString& AName, TNUXFormatStringMacroProc AMacroProc, TObject* AData);

    const UnicodeString& Template() const { return CurrentText(); }
    char16_t MacroChar = u'%';
    // False: compiling stops silently at the first error, keeping the parts
    // compiled before it.
    bool ShowErrors = true;
    // A macro without arguments must be closed by a second macro char.
    bool MacroClosingRequired = false;

protected:
    virtual TNUXExpressionEvalFunction* CreateMacro(const UnicodeString& AName, TNUXFormatStringMacroProc AMacroProc,
                                                    TObject* AData);
    virtual void RegisterFunctions();

private:
    bool FHasTemplate = false;
};

} // namespace v3
