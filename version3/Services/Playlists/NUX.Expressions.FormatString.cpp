/*
 * Compiles a template into a tree of constants, calls and concatenations, and writes the tree's
 * text at the end of a caller's string. The compiler collects literal text and calls on the
 * element stack, and TakeParts turns the stack into one tree. AppendPartText then walks that tree
 * by kind bytes, passing one string down so that parts write straight into it; a Variant is used
 * where a part has no direct text. The functions read their arguments through this walk or as
 * values, and those that branch evaluate the chosen branch only. AppendText uses the tree of the
 * last Compile, or the template's own text when there is no tree.
 */
#include "version3/Services/Playlists/NUX.Expressions.FormatString.h"

#include <memory>

#include "Common/Common.SameUnits.h"
#include "platform/rtl/NumberText.h"
#include "version3/NUX/NUX.StringsUtils.h"

namespace v3 {

IMPLEMENT_CLASS(TNUXFormatStringConcatenateFunction)
IMPLEMENT_CLASS(TNUXFormatStringFunction)
IMPLEMENT_CLASS(TNUXFormatStringMacroEvalFunction)
IMPLEMENT_CLASS(TNUXFormatStringCompiler)
IMPLEMENT_CLASS(TNUXFormatString)

namespace {
constexpr Byte FormatStringCacheSize = 10;

struct TFreeObject {
    void operator()(TObject* AObject) const { Free(AObject); }
};
using TElementPtr = std::unique_ptr<TNUXExpressionElement, TFreeObject>;

// Declared ahead because AppendChosenPart and AppendPartText call each other.
void AppendPartText(TNUXExpressionElement* APart, UnicodeString& AText);

// A value's text as VarToStr gives it, a held text appended where it lies.
void AppendValueText(const Variant& AValue, UnicodeString& AText)
{
    if (const UnicodeString* text = AValue.StringIf())
        AText += *text;
    else
        AText += VarToStr(AValue);
}

// A text is true when it has at least one character, so the text "0" is true while the number 0 is
// false. Empty and null values are false.
bool IsTrue(const Variant& AValue)
{
    switch (AValue.VarType()) {
    case varUString: return !AValue.StringIf()->empty();
    case varEmpty:
    case varNull: return false;
    case varBoolean: return AValue.AsBoolean();
    case varDouble: return AValue.AsDouble() != 0;
    default: return AValue.AsInt64() != 0;
    }
}

// The macro a part calls, else nullptr; the kinds tell without a virtual
// call.
const TNUXFormatStringMacroEvalFunction* MacroOf(TNUXExpressionElement* APart)
{
    // The kind bytes are what make the two static_casts valid: TNUXFormatStringFunction passes
    // eekFormatStringCall to its base, and the macro entry sets efkFormatStringMacro in its
    // constructor. Another class that used either value would break the casts here and in
    // AppendPartText.
    if (APart->Kind() != eekFormatStringCall)
        return nullptr;
    const TNUXExpressionEvalFunction* entry = static_cast<TNUXFormatStringFunction*>(APart)->EvalFunction();
    return entry->Kind() == efkFormatStringMacro ? static_cast<const TNUXFormatStringMacroEvalFunction*>(entry)
                                                 : nullptr;
}

// IF's condition; any error there chooses the else branch. A macro's value
// is its text, true when not empty: it is written at the end of AText, the
// text being made, and taken off again, so no other buffer is needed.
bool ConditionOf(TNUXExpressionElements* P, UnicodeString& AText)
{
    TNUXExpressionElement* condition = P->Items(0);
    // With AText "A - " the end is 4. A macro that appends "Bob" makes the size 7, so the
    // condition is true, and the resize to 4 takes "Bob" off again.
    const size_t end = AText.size();
    try {
        if (const TNUXFormatStringMacroEvalFunction* macro = MacroOf(condition)) {
            macro->AppendText(AText);
            const bool isTrue = AText.size() > end;
            AText.resize(end);
            return isTrue;
        }
        // A literal 0 as the condition is a text and therefore true, but a call to Length that
        // gives the number 0 is false.
        Variant value;
        condition->Evaluate(value);
        return IsTrue(value);
    } catch (const Exception&) {
        // A macro may have written some of its text before it raised. That piece is cut off so the
        // else branch starts at the old end.
        AText.resize(end);
        return false;
    }
}

// Used when IF is asked for a Variant, for example as an argument of a comparison. The local text
// is only scratch space for ConditionOf.
void DoIF(TObject*, TNUXExpressionElements* P, Variant& R)
{
    UnicodeString text;
    P->Items(ConditionOf(P, text) ? 1 : 2)->Evaluate(R);
}

// A part that writes no text of its own, through its value. Out of line, so
// that the dispatch keeps no frame for the variant.
[[gnu::noinline]] void AppendValuePart(TNUXExpressionElement* APart, UnicodeString& AText)
{
    Variant value;
    APart->Evaluate(value);
    AppendValueText(value, AText);
}

// IF: only the chosen branch is evaluated.
[[gnu::noinline]] void AppendChosenPart(TNUXFormatStringFunction* ACall, UnicodeString& AText)
{
    TNUXExpressionElements* P = ACall->Params();
    AppendPartText(P->Items(ConditionOf(P, AText) ? 1 : 2), AText);
}

// Appends a part's text by the kind bytes of the part and of the entry it
// calls: literal text, macros, the parts of a concatenation and IF's chosen
// branch write into AText, anything else goes through its value. This runs
// for every part of every text, so it asks no part for its class.
void AppendPartText(TNUXExpressionElement* APart, UnicodeString& AText)
{
    const Byte kind = APart->Kind();
    if (kind == eekConstant) {
        // A constant that holds no text, such as a number, leaves this branch and is converted by
        // AppendValuePart at the end.
        if (const UnicodeString* text = static_cast<TNUXExpressionElementConstant*>(APart)->Value().StringIf()) {
            AText += *text;
            return;
        }
    } else if (kind == eekFormatStringCall) {
        auto* call = static_cast<TNUXFormatStringFunction*>(APart);
        const TNUXExpressionEvalFunction* entry = call->EvalFunction();
        if (entry->Kind() == efkFormatStringMacro)
            return static_cast<const TNUXFormatStringMacroEvalFunction*>(entry)->AppendText(AText);
        // IF is recognised by the address of DoIF, so the table in RegisterFunctions must go on
        // naming that procedure. Under another procedure IF would still be evaluated, but through
        // a Variant.
        if (entry->EvalProc() == &DoIF)
            return AppendChosenPart(call, AText);
    } else if (kind == eekFormatStringParts) {
        TNUXExpressionElements* parts = static_cast<TNUXFormatStringConcatenateFunction*>(APart)->Parts();
        for (Integer i = 0; i < parts->Count(); ++i)
            AppendPartText(parts->Items(i), AText);
        return;
    }
    AppendValuePart(APart, AText);
}

UnicodeString TextOf(TNUXExpressionElements* P, Integer AIndex)
{
    UnicodeString text;
    AppendPartText(P->Items(AIndex), text);
    return text;
}

// Arguments are texts; where a number is needed, one that is none reads as 0.
Integer IntegerOf(TNUXExpressionElements* P, Integer AIndex)
{
    Integer value;
    // Blanks inside a call's brackets belong to the argument, so a number written after a comma
    // and a blank arrives as " 2" and has to be trimmed first.
    return TryStrToInt(WideTrim(TextOf(P, AIndex)), value) ? value : 0;
}

void DoCaps(TObject*, TNUXExpressionElements* P, Variant& R) { R = WideCapitalize(TextOf(P, 0)); }
void DoLow(TObject*, TNUXExpressionElements* P, Variant& R) { R = WideLowerCase(TextOf(P, 0)); }
void DoUp(TObject*, TNUXExpressionElements* P, Variant& R) { R = WideUpperCase(TextOf(P, 0)); }

void DoChar(TObject*, TNUXExpressionElements* P, Variant& R)
{
    // Only the low 16 bits count: 65 gives "A", and so does 65601, which is 65536 + 65. An
    // argument that is no number gives a text of one zero character, not an empty text.
    R = UnicodeString(1, char16_t(Cardinal(IntegerOf(P, 0)) & 0xFFFF));
}

// Counts UTF-16 units, so a character stored as a surrogate pair counts as 2.
void DoLength(TObject*, TNUXExpressionElements* P, Variant& R) { R = Integer(TextOf(P, 0).size()); }

// The branch the comparison of the first two arguments chooses; any error
// there chooses the else branch.
template <bool (*Chooses)(TVariantRelationship)>
void DoCompare(TObject*, TNUXExpressionElements* P, Variant& R)
{
    bool chosen;
    try {
        chosen = Chooses(VarCompareValue(P->Value(0), P->Value(1)));
    } catch (const Exception&) {
        chosen = false;
    }
    // This is outside the try, so an error in the chosen branch goes to the caller instead of
    // switching to the else branch. Arguments 0 and 1 are compared, 2 is the branch for a match
    // and 3 the else branch.
    P->Items(chosen ? 2 : 3)->Evaluate(R);
}
bool IsEqual(TVariantRelationship A) { return A == vrEqual; }
bool IsGreater(TVariantRelationship A) { return A == vrGreaterThan; }
// A comparison that ends as neither greater nor equal, for whatever reason, chooses the else
// branch.
bool IsGreaterOrEqual(TVariantRelationship A) { return A == vrGreaterThan || A == vrEqual; }

void DoReplace(TObject*, TNUXExpressionElements* P, Variant& R)
{
    const UnicodeString text = TextOf(P, 0);
    const UnicodeString old = TextOf(P, 1);
    // An empty old text is found nowhere.
    if (old.empty()) {
        // Without this return the loop below would not end: an empty text matches at from itself,
        // and from would not advance.
        R = text;
        return;
    }
    const UnicodeString replacement = TextOf(P, 2);
    UnicodeString result;
    size_t from = 0;
    // For "a-b-c" with "-" replaced by "+", the first match at 1 appends "a+" and moves from to 2,
    // the second at 3 appends "b+" and moves it to 4, and the tail "c" follows after the loop. The
    // search runs over the source text, so a replacement that contains the old text is not
    // replaced again.
    for (size_t at; (at = text.find(old, from)) != UnicodeString::npos; from = at + old.size())
        result.append(text, from, at - from).append(replacement);
    R = result.append(text, from);
}

void DoStrCopy(TObject*, TNUXExpressionElements* P, Variant& R)
{
    const UnicodeString text = TextOf(P, 0);
    // Positions count from 1, and a start below 1 reads as 1. For "Hello" with start 2 and count
    // 3, from is 1 and the result is "ell".
    const Int64 from = std::max<Int64>(IntegerOf(P, 1), 1) - 1;
    const Int64 count = IntegerOf(P, 2);
    // A start past the end must be caught here, since substr raises on one. A count larger than
    // what is left gives the rest of the text.
    R = count <= 0 || from >= Int64(text.size()) ? UnicodeString() : text.substr(size_t(from), size_t(count));
}

void DoStrPos(TObject*, TNUXExpressionElements* P, Variant& R)
{
    const UnicodeString sub = TextOf(P, 0);
    // The result counts from 1, and 0 means not found: "lo" in "Hello" is found at 3 and gives 4.
    // With an empty search text the second argument is not evaluated at all.
    const size_t at = sub.empty() ? UnicodeString::npos : TextOf(P, 1).find(sub);
    R = at == UnicodeString::npos ? 0 : Integer(at + 1);
}
} // namespace

// --- Elements -------------------------------------------------------------------------------

void TNUXFormatStringConcatenateFunction::Evaluate(Variant& AResult)
{
    // The object's own kind leads AppendPartText into its loop over the parts, so the result is a
    // text even when a part's value is a number.
    UnicodeString text;
    AppendPartText(this, text);
    AResult = std::move(text);
}

void TNUXFormatStringConcatenateFunction::AddPart(TNUXExpressionElement* APart)
{
    FParts.Add(APart);
}

void TNUXFormatStringConcatenateFunction::ToString(UnicodeString& AResult) const
{
    // Joins the source form of the parts, not their values. The buffer named part is reused for
    // each of them.
    AResult.clear();
    UnicodeString part;
    for (Integer i = 0; i < FParts.Count(); ++i) {
        FParts.Items(i)->ToString(part);
        AResult += part;
    }
}

// The owner is kept as a plain pointer and read on printing, so it must outlive the element.
TNUXFormatStringFunction::TNUXFormatStringFunction(TNUXExpressionEvalFunction* AEntry,
                                                   const TNUXFormatString* AOwner)
    : TNUXExpressionElementFunction(AEntry, eekFormatStringCall), FOwner(AOwner)
{
}


void TNUXFormatStringFunction::ToString(UnicodeString& AResult) const
{
    // A macro R prints as "%R", or as "%R%" when closing is required; a call with arguments ends
    // with its bracket in both modes. The settings are read at the time of printing, not of
    // compiling.
    AResult = FOwner->MacroChar + EvalFunction()->Name();
    if (Params()->Count() > 0)
        AResult += u"(" + Params()->Text() + u")";
    else if (FOwner->MacroClosingRequired)
        AResult += FOwner->MacroChar;
}

TNUXFormatStringMacroEvalFunction::TNUXFormatStringMacroEvalFunction(UnicodeString AName,
                                                                     TNUXFormatStringMacroProc AMacroProc,
                                                                     TObject* AData)
    : TNUXExpressionEvalFunction(std::move(AName), &Evaluate, nullptr, 0, false), FMacroProc(AMacroProc), FData(AData)
{
    // The evaluation reaches the entry through its object.
    FEvalObject = this;
    // Lets AppendPartText and MacroOf reach AppendText directly. Without this kind a macro would
    // still work, but each value would pass through a Variant.
    FKind = efkFormatStringMacro;
}

// The way in when a macro's value is wanted as a Variant, as in the comparison functions. The cast
// relies on FEvalObject having been set to the entry itself.
void TNUXFormatStringMacroEvalFunction::Evaluate(TObject* AEvalObject, TNUXExpressionElements*, Variant& AResult)
{
    UnicodeString text;
    static_cast<TNUXFormatStringMacroEvalFunction*>(AEvalObject)->AppendText(text);
    AResult = std::move(text);
}

// --- Compiler -------------------------------------------------------------------------------

UnicodeString TNUXFormatStringCompiler::DelimitersFor(char16_t AMacroChar)
{
    // With the underscore removed, a name such as A_B stays one token. The macro char has to be a
    // delimiter for CompileTokens to meet it as a token of its own, and it is added only when the
    // set lacks it.
    UnicodeString delimiters(TNUXCustomExpressionCompiler::Delimiters());
    std::erase(delimiters, u'_');
    if (delimiters.find(AMacroChar) == UnicodeString::npos)
        delimiters += AMacroChar;
    return delimiters;
}

// The delimiters are built from MacroChar here, so the owner's MacroChar must be set before the
// compiler is made.
TNUXFormatStringCompiler::TNUXFormatStringCompiler(TNUXFormatString* AOwner)
    : TNUXCustomExpressionCompiler(AOwner, DelimitersFor(AOwner->MacroChar), u"", Spaces()), FFormatString(AOwner)
{
    QuotedTextAsSingleToken = false;
    SkipSpaces = false;
}

TNUXExpressionElement* TNUXFormatStringCompiler::CompileTokens()
{
    try {
        while (GetToken(FToken)) {
            // A call starts only where a word follows the macro char. In "100%" nothing follows
            // and in "% a" a blank does, so both stay text. In "%%R" the first char is followed by
            // a delimiter and becomes text, and the second starts the call of R.
            if (FToken.TokenType == ttDelimiter && *FToken.Data == FFormatString->MacroChar && ScanCount() > 0 &&
                !IsDelimiter(*Scan()) && !IsSpace(*Scan()))
                CompileCall();
            else
                AddText(FToken.ToString());
        }
    } catch (const ENUXExpressionCompiler&) {
        // An argument's error goes up to the template that holds it, which
        // keeps what it compiled before.
        if (FFormatString->ShowErrors || Nesting() > 0)
            throw;
    }
    // Also reached after a swallowed error: "abc%Foo" with Foo unknown and ShowErrors false gives
    // the constant "abc", and whatever follows the error is not read.
    return TakeParts();
}

void TNUXFormatStringCompiler::CompileCall()
{
    // CompileTokens has already seen that a word starts here, so this token is the name.
    GetToken(FToken);
    TNUXExpressionEvalFunction* entry = Owner()->Functions()->FindByName(FToken.ToString());
    if (!entry)
        RaiseError(u"Syntax Error: Unknown function");
    // In this mode "%R%" is complete and the second char is stepped over, while a name followed by
    // a bracket needs no closing char. ScanCount is tested before each look at Scan, so nothing is
    // read past the end of the template.
    if (FFormatString->MacroClosingRequired && (ScanCount() <= 0 || *Scan() != u'(')) {
        if (ScanCount() <= 0 || *Scan() != FFormatString->MacroChar)
            RaiseError(u"Syntax Error: macro closing tag is missing");
        MoveToNextSymbol();
    }
    ProcessFunction(entry);
}

// Literal text next to literal text joins it: the template's value and text
// stay the same, with fewer parts to walk.
void TNUXFormatStringCompiler::AddText(const UnicodeString& AText)
{
    TNUXExpressionFastStack<TNUXExpressionElement>* elements = Elements();
    // Words, blanks and punctuation arrive as separate tokens, so "Hello, world" would otherwise
    // become several constants. Only a constant on top of the stack is joined; after a call a new
    // one starts.
    if (elements->Count() > 0 && elements->Peek()->ClassType() == TNUXExpressionElementConstant::StaticClass()) {
        TElementPtr last(elements->Pop());
        UnicodeString text = VarToStr(static_cast<TNUXExpressionElementConstant*>(last.get())->Value());
        PushElement(New<TNUXExpressionElementConstant>(text + AText));
        return;
    }
    PushElement(New<TNUXExpressionElementConstant>(AText));
}

TNUXExpressionElement* TNUXFormatStringCompiler::TakeParts()
{
    TNUXExpressionFastStack<TNUXExpressionElement>* elements = Elements();
    // A single element is returned as it is, without a concatenation around it. With no element
    // the result is nullptr, and TNUXFormatString then shows the template's own text.
    if (elements->Count() <= 1)
        return elements->Count() == 1 ? elements->Pop() : nullptr;
    std::vector<TNUXExpressionElement*> parts(size_t(elements->Count()));
    // The stack gives the last part first, so the array is filled from its end. For "a %R b" the
    // pops are " b", R and "a ", which land at 2, 1 and 0.
    for (size_t i = parts.size(); i-- > 0;)
        parts[i] = elements->Pop();
    TElementPtr concatenation(New<TNUXFormatStringConcatenateFunction>());
    for (TNUXExpressionElement* part : parts)
        static_cast<TNUXFormatStringConcatenateFunction*>(concatenation.get())->AddPart(part);
    return concatenation.release();
}

// Gives calls the element class whose kind byte AppendPartText and MacroOf look for.
TNUXExpressionElementFunction* TNUXFormatStringCompiler::CreateFunctionElement(TNUXExpressionEvalFunction* AEntry)
{
    return New<TNUXFormatStringFunction>(AEntry, FFormatString);
}

// --- Format string --------------------------------------------------------------------------

TNUXFormatString::TNUXFormatString() { SetCacheSize(FormatStringCacheSize); }

// RegisterFunctions is virtual. Called here, after the constructors have run, it reaches an
// override in a derived class, which a call from the constructor would not.
void TNUXFormatString::AfterConstruction()
{
    TNUXCustomExpression::AfterConstruction();
    RegisterFunctions();
}

TNUXCustomExpressionCompiler* TNUXFormatString::CreateCompiler() { return New<TNUXFormatStringCompiler>(this); }

void TNUXFormatString::Compile(const UnicodeString& ATemplate)
{
    // FHasTemplate is false after a compile that raised, so the same faulty template is compiled
    // and reported again instead of passing as current. Changing MacroChar or ShowErrors alone
    // causes no new compile.
    if (FHasTemplate && SameUnits(ATemplate, CurrentText()))
        return;
    FHasTemplate = false;
    try {
        TNUXCustomExpression::Compile(ATemplate, false);
    } catch (const ENUXExpressionCompiler&) {
        // The engine's length limit refuses before any part is read.
        if (ShowErrors)
            throw;
    }
    // Also set after a swallowed error, so a template that can't be compiled is not tried again
    // for every record.
    FHasTemplate = true;
}

void TNUXFormatString::Evaluate(const UnicodeString& ATemplate, Variant& AResult)
{
    Compile(ATemplate);
    if (Current())
        Current()->Evaluate(AResult);
    else
        AResult = CurrentText();
}

// Compile must have been called before. What AText already holds is kept, though an IF may write
// past its end for a moment and take that off again.
void TNUXFormatString::AppendText(UnicodeString& AText)
{
    TNUXExpressionElement* tree = Current();
    if (!tree) {
        AText += CurrentText();
        return;
    }
    AppendPartText(tree, AText);
}

UnicodeString TNUXFormatString::ToString() const
{
    return Current() ? TNUXCustomExpression::ToString() : CurrentText();
}

// AData is handed to the macro procedure at each evaluation, so it must stay alive as long as the
// macro can be evaluated.
void TNUXFormatString::RegisterMacro(const UnicodeString& AName, TNUXFormatStringMacroProc AMacroProc, TObject* AData)
{
    Functions()->Add(CreateMacro(AName, AMacroProc, AData));
}

TNUXExpressionEvalFunction* TNUXFormatString::CreateMacro(const UnicodeString& AName,
                                                          TNUXFormatStringMacroProc AMacroProc, TObject* AData)
{
    return New<TNUXFormatStringMacroEvalFunction>(AName, AMacroProc, AData);
}

void TNUXFormatString::RegisterFunctions()
{
    // Each count must cover the highest argument index its procedure reads: IF reads 0 to 2 and
    // the comparisons 0 to 3.
    const struct {
        const char16_t* Name;
        Integer ParamCount;
        TNUXExpressionEvalProc Proc;
    } functions[] = {
        {u"Caps", 1, &DoCaps},
        {u"Char", 1, &DoChar},
        {u"IF", 3, &DoIF},
        {u"IFEqual", 4, &DoCompare<IsEqual>},
        {u"IFGreater", 4, &DoCompare<IsGreater>},
        {u"IFGreaterOrEqual", 4, &DoCompare<IsGreaterOrEqual>},
        {u"Length", 1, &DoLength},
        {u"Low", 1, &DoLow},
        {u"Replace", 3, &DoReplace},
        {u"StrCopy", 3, &DoStrCopy},
        {u"StrPos", 2, &DoStrPos},
        {u"Up", 1, &DoUp},
    };
    for (const auto& f : functions)
        RegisterFunction(f.Name, f.ParamCount, true, f.Proc, this);
}

} // namespace v3
