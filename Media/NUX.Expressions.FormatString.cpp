/*
 * Turns templates, plain text mixed with macros and function calls, into a tree of parts and
 * evaluates that tree to text or to a Variant. The compiler splits the template into tokens, makes
 * constants of plain text and call elements of macros, and compiles each parameter with a compiler
 * of its own one nesting level deeper. Evaluation walks the tree and lets parts append to one
 * shared text where their kind allows it; other parts go through a Variant. Functions have to be
 * registered before a template that names them is compiled, which happens in AfterConstruction.
 * When there is no tree, evaluation answers the template text itself.
 */
#include "Media/NUX.Expressions.FormatString.h"

#include <algorithm>
#include <memory>

#include "Common/Common.SameUnits.h"
#include "NUX/Base/NUX.Utils.Strings.Transcode.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/NumberText.h"

IMPLEMENT_CLASS(TNUXFormatStringConcatenateFunction)
IMPLEMENT_CLASS(TNUXFormatStringFunction)
IMPLEMENT_CLASS(TNUXFormatStringMacroEvalFunction)
IMPLEMENT_CLASS(TNUXFormatStringBranchEvalFunction)
IMPLEMENT_CLASS(TNUXFormatStringCompiler)
IMPLEMENT_CLASS(TNUXFormatString)

namespace {
// Elements are released through Free. The pointer holds an element only while the tree is being
// built, so an error raised halfway frees the parts made so far.
struct TFormatStringElementFree {
    void operator()(TNUXExpressionElement* e) const { Free(e); }
};
using TFormatStringElementPtr = std::unique_ptr<TNUXExpressionElement, TFormatStringElementFree>;

// The most UTF-16 units of the remaining template that an error message quotes.
constexpr Integer FormatStringScanCursorLength = 16;
constexpr Byte FormatStringCacheSize = 10;
// Blanks are tokens of their own and quotes plain delimiters; the macro
// delimiter is added per object.
constexpr char16_t FormatStringDelimiters[] = u"%=:+-\\/*;,|(){}<>[].@#$^&?!\"\u201C\u201D\u00AB\u00BB' \r\n\t\0";

// A value's text as VarToStr gives it, a held text copied or moved out
// without the general conversion.
UnicodeString FormatStringValueText(Variant&& AValue)
{
    return AValue.IsNull() ? UnicodeString() : std::move(AValue).AsString();
}

UnicodeString FormatStringText(TNUXExpressionElements* P, Integer AIndex)
{
    return FormatStringValueText(P->Value(AIndex));
}


// Empty texts and zero numbers are false.
bool FormatStringIsTrue(const Variant& AValue)
{
    // Only emptiness counts for a text, so the text "0" is true while the number 0 is false.
    switch (AValue.VarType()) {
    case varEmpty:
    case varNull: return false;
    case varUString: return !AValue.StringIf()->empty();
    // Tested as a double because a fraction such as 0.25 would become 0 as a whole number and
    // count as false.
    case varDouble: return AValue.AsDouble() != 0;
    default: return AValue.AsInt64() != 0;
    }
}

// The macro a part calls; nullptr for any other part.
TNUXFormatStringMacroEvalFunction* FormatStringMacroOf(TNUXExpressionElement* APart)
{
    // The kind has to be checked before the cast: only a call element has an FEvalFunc to look at.
    if (APart->Kind() != eekCall)
        return nullptr;
    TNUXExpressionEvalFunction* entry = static_cast<TNUXExpressionElementFunction*>(APart)->FEvalFunc;
    return entry->FKind == efkFormatStringMacro ? static_cast<TNUXFormatStringMacroEvalFunction*>(entry) : nullptr;
}

// Declared ahead because it and FormatStringAppendChosen call each other: a chosen parameter may
// itself be a branch.
void FormatStringAppendPart(TNUXExpressionElement* APart, UnicodeString& AText);

// A part that writes no text of its own: through its value. Out of line, so
// that the dispatch below keeps no frame for the Variant.
[[gnu::noinline]] void FormatStringAppendValue(TNUXExpressionElement* APart, UnicodeString& AText)
{
    Variant value;
    APart->Evaluate(value);
    FormatStringAppend(AText, FormatStringValueText(std::move(value)));
}

// IF and its kin: only the chosen parameter is evaluated.
[[gnu::noinline]] void FormatStringAppendChosen(TNUXExpressionElementFunction* ACall, UnicodeString& AText)
{
    auto* branch = static_cast<TNUXFormatStringBranchEvalFunction*>(ACall->FEvalFunc);
    // FChoose answers an index into the parameters, not a truth value. The chosen parameter is
    // appended as a part, so nested branches and macros still write straight into the caller's
    // text.
    FormatStringAppendPart(ACall->FParams.Items(branch->FChoose(&ACall->FParams)), AText);
}

// Appends the text of one part of a template, the text its value gives.
// Macros, text constants, joined parts and the chosen branch of IF and its
// kin write into the caller's text; anything else goes through its value.
// The kinds decide without a virtual call: this runs for every part of every text.
void FormatStringAppendPart(TNUXExpressionElement* APart, UnicodeString& AText)
{
    switch (APart->Kind()) {
    case eekCall: {
        auto* call = static_cast<TNUXExpressionElementFunction*>(APart);
        const Byte entryKind = call->FEvalFunc->FKind;
        // AText may already hold the text of earlier parts, so a macro procedure has to append to
        // it and must not assign or clear it.
        if (entryKind == efkFormatStringMacro)
            return static_cast<TNUXFormatStringMacroEvalFunction*>(call->FEvalFunc)->FMacroProc(AText);
        if (entryKind == efkFormatStringBranch)
            return FormatStringAppendChosen(call, AText);
        break;
    }
    case eekFormatStringConcatenation:
        return static_cast<TNUXFormatStringConcatenateFunction*>(APart)->AppendText(AText);
    case eekConstant:
        // A constant that holds no text, such as a folded number, leaves the switch and is
        // converted by the general path below.
        if (const UnicodeString* text = static_cast<TNUXExpressionElementConstant*>(APart)->FValue.StringIf()) {
            AText += *text;
            return;
        }
        break;
    }
    FormatStringAppendValue(APart, AText);
}

// A macro's value is its text: true when not empty. The text is written
// into a buffer kept for the next test; a macro that evaluates a template
// meanwhile finds the buffer in use and makes its own.
bool FormatStringPartIsTrue(TNUXExpressionElement* APart)
{
    if (TNUXFormatStringMacroEvalFunction* macro = FormatStringMacroOf(APart)) {
        static thread_local UnicodeString spare;
        static thread_local bool spareInUse = false;
        // For example, a macro under test evaluates a template with an IF on another macro: that
        // inner test gets here while the outer one is still writing into the spare buffer.
        if (spareInUse) {
            UnicodeString text;
            macro->FMacroProc(text);
            return !text.empty();
        }
        // Released by a destructor, so the flag is also reset when the macro raises; otherwise
        // this thread would go on making a new buffer for each later test. The return value is
        // worked out before the release runs.
        struct TSpareRelease {
            ~TSpareRelease() { spareInUse = false; }
        } release;
        spareInUse = true;
        spare.clear();
        macro->FMacroProc(spare);
        return !spare.empty();
    }
    Variant value;
    APart->Evaluate(value);
    return FormatStringIsTrue(value);
}

Integer FormatStringCompare(TNUXExpressionElements* P)
{
    // The sign tells how parameter 0 stands to parameter 1. Both are turned into text first, so
    // numbers are compared through their texts as well.
    return WideCompareLogical(FormatStringText(P, 0), FormatStringText(P, 1), true);
}

// A code point as UTF-16; none for negatives, surrogates and values past the last plane.
UnicodeString FormatStringCodePoint(Int64 ACode)
{
    if (ACode < 0 || ACode > 0x10FFFF || (ACode >= 0xD800 && ACode <= 0xDFFF))
        return {};
    if (ACode <= 0xFFFF)
        return UnicodeString(1, char16_t(ACode));
    // Splits the 20 bits left after the subtraction into two halves of ten. For 0x1F600 c is
    // 0xF600, its high half 0x3D and its low half 0x200, which gives the pair D83D DE00.
    const auto c = UInt64(ACode) - 0x10000;
    return {char16_t(0xD800 + (c >> 10)), char16_t(0xDC00 + (c & 0x3FF))};
}
} // namespace

// Takes over the part's buffer only when the text is empty and has too little room. A text with
// enough room reserved is appended to instead, since a move would throw that room away just before
// the next parts need it.
void FormatStringAppend(UnicodeString& AText, UnicodeString&& APart)
{
    if (AText.empty() && AText.capacity() < APart.size())
        AText = std::move(APart);
    else
        AText += APart;
}

// --- Elements ---------------------------------------------------------------

void TNUXFormatStringConcatenateFunction::Optimize()
{
    // Comes first, so that parameters which are constants after folding can take part in the
    // joining below.
    FParams.Fold();
    for (Integer i = 0; i + 1 < FParams.Count(); ++i) {
        // A constant with no constant after it stays as it is, without being converted to text.
        if (!FParams.Items(i)->IsConstant() || !FParams.Items(i + 1)->IsConstant())
            continue;
        // Joins a whole run of constants into one. The parts "a", "-", macro, "b" become "a-",
        // macro, "b". The text is collected before Delete and Replace let go of the elements it
        // comes from.
        UnicodeString joined = VarToStr(FParams.Value(i));
        while (i + 1 < FParams.Count() && FParams.Items(i + 1)->IsConstant()) {
            joined += VarToStr(FParams.Value(i + 1));
            // The next part moves into place i + 1, so the inner loop goes on without advancing an
            // index.
            FParams.Delete(i + 1);
        }
        FParams.Replace(i, New<TNUXExpressionElementConstant>(std::move(joined)));
    }
}

void TNUXFormatStringConcatenateFunction::Evaluate(Variant& AResult)
{
    UnicodeString text;
    AppendText(text);
    AResult = std::move(text);
}

void TNUXFormatStringConcatenateFunction::AppendText(UnicodeString& AText)
{
    // Only a text that starts empty belongs to this element alone. Then the length of the last
    // result is a good guess for the room needed, and one reservation replaces the growth in
    // steps.
    const bool alone = AText.empty();
    if (alone)
        AText.reserve(FLastLength);
    for (TNUXExpressionElement* part : FParams)
        FormatStringAppendPart(part, AText);
    // Skipped when the caller's text already held something, because the size would then count
    // text that other parts wrote.
    if (alone)
        FLastLength = AText.size();
}

UnicodeString TNUXFormatStringConcatenateFunction::ToString(const TNUXCustomExpression* AOwner) const
{
    UnicodeString s;
    // Needs no separators: blanks and delimiters outside macros are constant parts themselves.
    for (Integer i = 0; i < FParams.Count(); ++i)
        s += FParams.Items(i)->ToString(AOwner);
    return s;
}

bool TNUXFormatStringConcatenateFunction::Uses(const TNUXExpressionEvalFunction* AEntry) const
{
    for (Integer i = 0; i < FParams.Count(); ++i)
        if (FParams.Items(i)->Uses(AEntry))
            return true;
    return false;
}

Integer TNUXFormatStringConcatenateFunction::Depth() const
{
    // An element without parts has depth 1; with parts of depth 1 and 3 it has depth 4.
    Integer depth = 0;
    for (Integer i = 0; i < FParams.Count(); ++i)
        depth = std::max(depth, FParams.Items(i)->Depth());
    return depth + 1;
}

UnicodeString TNUXFormatStringFunction::ToString(const TNUXCustomExpression* AOwner) const
{
    // The cast requires that a format string owns the element, as the delimiter settings are read
    // from it.
    const auto* owner = static_cast<const TNUXFormatString*>(AOwner);
    UnicodeString s = UnicodeString(1, owner->MacroDelimiter) + FEvalFunc->FName;
    // A call with parameters ends at its bracket and gets no closing delimiter, as CompileMacro
    // expects it. With % on both sides this gives %Name% but %Name(x). Empty brackets are not
    // written back.
    if (FParams.Count() > 0)
        return s + u"(" + FParams.ToString(AOwner) + u")";
    if (owner->MacroDelimiterOnBothSides)
        s += owner->MacroDelimiter;
    return s;
}

TNUXFormatStringMacroEvalFunction::TNUXFormatStringMacroEvalFunction(UnicodeString AName, Byte ACategory,
                                                                     TNUXFormatStringMacroProc AMacroProc)
    : TNUXExpressionEvalFunction(std::move(AName), {}, 0, false, ACategory), FMacroProc(AMacroProc)
{
    // The kind lets the append and truth paths call FMacroProc directly. FProc serves the general
    // evaluation, and since it is bound to this object, the entry has to stay where it was
    // created.
    FKind = efkFormatStringMacro;
    FProc = TNUXExpressionEvalProc(this, &TNUXFormatStringMacroEvalFunction::EvaluateMacro);
}

void TNUXFormatStringMacroEvalFunction::EvaluateMacro(TNUXExpressionElements*, Variant& AResult)
{
    UnicodeString text;
    FMacroProc(text);
    AResult = std::move(text);
}

TNUXFormatStringBranchEvalFunction::TNUXFormatStringBranchEvalFunction(UnicodeString AName, Integer AParamsCount,
                                                                       Byte ACategory,
                                                                       TNUXFormatStringBranchProc AChoose)
    : TNUXExpressionEvalFunction(std::move(AName), {}, AParamsCount, true, ACategory), FChoose(AChoose)
{
    FKind = efkFormatStringBranch;
    FProc = TNUXExpressionEvalProc(this, &TNUXFormatStringBranchEvalFunction::EvaluateBranch);
}

void TNUXFormatStringBranchEvalFunction::EvaluateBranch(TNUXExpressionElements* AParams, Variant& AResult)
{
    // Hands on the Variant of the chosen parameter as it is, so a number stays a number here,
    // while the append path makes text of it.
    AParams->Items(FChoose(AParams))->Evaluate(AResult);
}

// --- Compiler ---------------------------------------------------------------

TNUXFormatStringCompiler::TNUXFormatStringCompiler(TNUXFormatString* AOwner, Integer ADepth)
    : TNUXCustomExpressionCompiler(AOwner, ADepth), FFormatString(AOwner), FNesting(ADepth),
      FDelimiters(FormatStringDelimiters, std::size(FormatStringDelimiters) - 1)
{
    // The set was copied by length, which keeps the \0 in it as a delimiter. The macro delimiter
    // has to be added before SetCharSets takes the set, or it would not come out as a token of its
    // own.
    FDelimiters += AOwner->MacroDelimiter;
    SetCharSets(FDelimiters, {}, NUXParserDefaultSpaces);
    // With these three settings quotes, delimiters and blanks all arrive as tokens, so that text
    // outside macros reaches the result unchanged.
    SetQuotedTextAsSingleToken(false);
    SetSkipDelimiters(false);
    SetSkipSpaces(false);
}

TNUXExpressionElement* TNUXFormatStringCompiler::DoCompile()
{
    std::vector<TFormatStringElementPtr> parts;
    try {
        while (GetToken(FCurrent)) {
            // A delimiter at the very end has no name after it and is plain text: with % as the
            // delimiter, "50%" gives the parts "50" and "%".
            if (FCurrent.DataLength == 1 && *FCurrent.Data == FFormatString->MacroDelimiter && ScanCount() > 0)
                parts.emplace_back(CompileMacro());
            else
                parts.emplace_back(New<TNUXExpressionElementConstant>(FCurrent.ToString()));
        }
    } catch (const ENUXExpressionCompiler&) {
        // Parameters raise to the template that holds them, which cuts itself there.
        if (FFormatString->FShowCompileErrors || FNesting > 0)
            throw;
    }
    // An empty template has no element; CompileParameter puts an empty constant in its place.
    if (parts.empty())
        return nullptr;
    // A single part is returned bare, which also keeps the type of its value: a lone call to
    // Length stays a number instead of becoming joined text.
    if (parts.size() == 1)
        return parts.front().release();
    TFormatStringElementPtr concatenation(New<TNUXFormatStringConcatenateFunction>());
    for (auto& part : parts)
        static_cast<TNUXFormatStringConcatenateFunction*>(concatenation.get())->FParams.Add(part.release());
    return concatenation.release();
}

TNUXExpressionElement* TNUXFormatStringCompiler::CompileMacro()
{
    // DoCompile has checked that something follows the delimiter, so there is a token to read as
    // the name.
    GetToken(FCurrent);
    TNUXExpressionEvalFunction* entry;
    if (!Owner()->KnownFunctions()->Find(FCurrent.View(), entry))
        RaiseTokenError(u"Syntax Error: Unknown function");
    // Limits the recursion of parameter compilers. A parameter at the deepest level may still hold
    // plain text, but no further macro, not even one without parameters.
    if (FNesting + 1 > NUXExpressionMaxDepth)
        RaiseTokenError(Format(u"Syntax error: template is nested deeper than %d levels", {NUXExpressionMaxDepth}));
    // The bracket has to follow the name directly. In "%Name (live)" the blank ends the macro, and
    // the bracket is plain text.
    const bool hasParameters = ScanCount() > 0 && *Scan() == u'(';
    if (FFormatString->MacroDelimiterOnBothSides && !hasParameters) {
        if (ScanCount() <= 0 || *Scan() != FFormatString->MacroDelimiter)
            RaiseTokenError(u"Syntax Error: macro closing tag is missing");
        // Steps over the closing delimiter, which DoCompile would otherwise take for the start of
        // another macro.
        MoveToNextSymbol();
    }
    // Held by the smart pointer, so that an error in the parameters or in their count frees the
    // element with the parameters added so far.
    TFormatStringElementPtr element(CreateFunctionElement(entry));
    auto* function = static_cast<TNUXExpressionElementFunction*>(element.get());
    if (hasParameters)
        ReadParameters(function);
    const Integer count = function->FParams.Count();
    TNUXExpressionEvalFunction* overload;
    // The name alone may have found an entry with another number of parameters, so one that fits
    // the count is looked for. If there is none, entry is kept and the checks below raise with its
    // name. A negative FParamsCount, as Case has, accepts any number.
    if (entry->FParamsCount >= 0 && entry->FParamsCount != count &&
        Owner()->KnownFunctions()->Find(entry->FName, count, overload))
        entry = overload;
    function->FEvalFunc = entry;
    if (entry->FParamsCount >= 0 && count < entry->FParamsCount)
        RaiseTokenError(Format(u"Syntax error: function \"%s\" has too small arguments", {entry->FName}));
    if (entry->FParamsCount >= 0 && count > entry->FParamsCount)
        RaiseTokenError(Format(u"Syntax error: function \"%s\" has too many arguments", {entry->FName}));
    return element.release();
}

void TNUXFormatStringCompiler::ReadParameters(TNUXExpressionElementFunction* AFunction)
{
    // Steps over the opening bracket. From here on only the limits of each parameter are searched;
    // its text is compiled by CompileParameter.
    MoveToNextSymbol();
    const char16_t* parameter = Scan();
    Integer depth = 0;
    while (GetToken(FCurrent)) {
        // Brackets and commas are delimiters and come as tokens of one unit, so longer tokens
        // cannot end a parameter.
        if (FCurrent.DataLength != 1)
            continue;
        const char16_t c = *FCurrent.Data;
        // Brackets inside a parameter are counted so that their commas do not split it: in
        // (%Up(a),b) the first ")" only brings the depth back to 0. Quotes give no such
        // protection.
        if (c == u'(') {
            ++depth;
        } else if (c == u')' && depth > 0) {
            --depth;
        } else if (c == u',' && depth == 0) {
            AFunction->FParams.Add(CompileParameter(parameter, FCurrent.Data));
            // The comma has been read, so the next parameter begins at the current scan position.
            parameter = Scan();
        } else if (c == u')') {
            // "()" adds no parameter, but an empty one after a comma counts: "(a,)" has two and
            // "(,)" has two empty ones.
            if (FCurrent.Data != parameter || AFunction->FParams.Count() > 0)
                AFunction->FParams.Add(CompileParameter(parameter, FCurrent.Data));
            return;
        }
    }
    // The template ended before the closing bracket was found.
    RaiseTokenError(u"Syntax error: Unequal brackets");
}

TNUXExpressionElement* TNUXFormatStringCompiler::CompileParameter(const char16_t* AFirst, const char16_t* ALast)
{
    // Made by the owner, so a class that supplies another compiler gets it for parameters too. The
    // deeper nesting makes errors in a parameter rise to the outermost template even when messages
    // are hidden.
    std::unique_ptr<TNUXCustomExpressionCompiler, void (*)(TObject*)> compiler(
        Owner()->CreateCompiler(FNesting + 1), &Free);
    compiler->Initialize(AFirst, Integer(ALast - AFirst));
    TNUXExpressionElement* element = AFirst == ALast ? nullptr : compiler->Compile();
    // An empty parameter still takes its place as an empty text; without it, later parameters
    // would move to wrong indexes and the count would be too small.
    return element ? element : New<TNUXExpressionElementConstant>(UnicodeString());
}

TNUXExpressionElementFunction* TNUXFormatStringCompiler::CreateFunctionElement(TNUXExpressionEvalFunction* AEntry)
{
    return New<TNUXFormatStringFunction>(AEntry);
}

void TNUXFormatStringCompiler::RaiseTokenError(const UnicodeString& AMessage) const
{
    // At the end of the template there is nothing left to quote, so the message goes out alone.
    if (ScanCount() <= 0)
        throw ENUXExpressionCompiler(AMessage);
    const UnicodeString rest(Scan(), size_t(std::min(ScanCount(), FormatStringScanCursorLength)));
    throw ENUXExpressionCompiler(AMessage + u"\r\n" +
                                 Format(u"Token: \"%s\", Scan Cursor: \"%s\"", {FCurrent.ToString(), rest}));
}

// --- Format string ----------------------------------------------------------

TNUXFormatString::TNUXFormatString() { SetCacheSize(FormatStringCacheSize); }

void TNUXFormatString::AfterConstruction()
{
    TNUXCustomExpression::AfterConstruction();
    // Not done in the constructor, where a virtual call would not reach an override in a derived
    // class.
    RegisterFunctions();
}

TNUXCustomExpressionCompiler* TNUXFormatString::CreateCompiler(Integer ADepth)
{
    return New<TNUXFormatStringCompiler>(this, ADepth);
}

void TNUXFormatString::Compile(const UnicodeString& S)
{
    // Keeps the tree when the text has not changed, so evaluating one template for many records
    // compiles it once. Without a tree the base class is asked again, even for the same text.
    if (Compiled() && SameUnits(S, CompiledText()))
        return;
    try {
        TNUXCustomExpression::Compile(S);
    } catch (const ENUXExpressionCompiler&) {
        // Only the length limit gets here with errors hidden.
        if (FShowCompileErrors)
            throw;
    }
}

Variant TNUXFormatString::Evaluate()
{
    if (!Compiled())
        return CompiledText();
    return TNUXCustomExpression::Evaluate();
}

UnicodeString TNUXFormatString::EvaluateText()
{
    // One text returned on every path: it is built in the caller's place.
    UnicodeString text;
    // Starts with an empty text, so a concatenation at the root can reserve its last length. Apart
    // from the types, the result follows the same rule as Evaluate: no tree gives the template
    // text.
    if (TNUXExpressionElement* tree = Compiled())
        FormatStringAppendPart(tree, text);
    else
        text = CompiledText();
    return text;
}

Variant TNUXFormatString::Evaluate(const UnicodeString& S)
{
    // With messages hidden, compile errors do not leave Compile, and the next line evaluates
    // whatever tree there is, or gives the text back.
    Compile(S);
    return Evaluate();
}

UnicodeString TNUXFormatString::ToString() const
{
    return Compiled() ? TNUXCustomExpression::ToString() : CompiledText();
}

UnicodeString TNUXFormatString::MacroText(const TNUXExpressionEvalFunction* AFunction) const
{
    UnicodeString text = MacroDelimiter + AFunction->ToString();
    // Only an entry without parameters is closed, as in the templates themselves. The count -1 of
    // Case is not 0, so it gets no closing delimiter.
    if (MacroDelimiterOnBothSides && AFunction->FParamsCount == 0)
        text += MacroDelimiter;
    return text;
}

void TNUXFormatString::EnumMacros(const TNUXFormatStringEnumMacrosProc& AProc)
{
    std::vector<TNUXExpressionEvalFunction*> functions;
    for (Integer i = 0; i < KnownFunctions()->Count(); ++i)
        if (IsMacroVisible(KnownFunctions()->Items(i)))
            functions.push_back(KnownFunctions()->Items(i));
    // Sorted by category, then by name. The sort is stable, so overloads of one name stay in the
    // order in which KnownFunctions() lists them.
    std::stable_sort(functions.begin(), functions.end(), [](const auto* a, const auto* b) {
        if (a->FCategory != b->FCategory)
            return a->FCategory < b->FCategory;
        return WideCompare(a->FName, b->FName, false) < 0;
    });
    for (TNUXExpressionEvalFunction* function : functions)
        AProc(MacroText(function), function);
}

void TNUXFormatString::RegisterMacro(const UnicodeString& AName, Byte ACategory, TNUXFormatStringMacroProc AMacroProc)
{
    AddFunction(CreateMacroFunction(AName, ACategory, AMacroProc));
}

TNUXExpressionEvalFunction* TNUXFormatString::CreateMacroFunction(const UnicodeString& AName, Byte ACategory,
                                                                  TNUXFormatStringMacroProc AMacroProc)
{
    return New<TNUXFormatStringMacroEvalFunction>(AName, ACategory, AMacroProc);
}

void TNUXFormatString::RegisterFunctions()
{
    using P = TNUXExpressionEvalProc;
    // The number after the procedure is the parameter count and the last one the category, by
    // which EnumMacros groups the entries.
    RegisterFunction(u"Caps", P(this, &TNUXFormatString::DoCaps), 1, true, 1);
    RegisterFunction(u"Caps2", P(this, &TNUXFormatString::DoCaps2), 1, true, 1);
    RegisterFunction(u"Low", P(this, &TNUXFormatString::DoLow), 1, true, 1);
    RegisterFunction(u"Up", P(this, &TNUXFormatString::DoUp), 1, true, 1);
    // -1 allows any number of parameters.
    RegisterFunction(u"Case", P(this, &TNUXFormatString::DoCase), -1, true, 2);
    using TChoose = Integer (TNUXFormatString::*)(TNUXExpressionElements*);
    // Registers entries that choose a parameter instead of computing a value. The count has to
    // cover the indexes the chooser answers: 1 and 2 for IF, 2 and 3 for the comparisons.
    auto branch = [this](const char16_t* AName, Integer AParamsCount, TChoose AChoose) {
        AddFunction(
            New<TNUXFormatStringBranchEvalFunction>(AName, AParamsCount, 2, TNUXFormatStringBranchProc(this, AChoose)));
    };
    branch(u"IF", 3, &TNUXFormatString::ChooseIF);
    branch(u"IFEqual", 4, &TNUXFormatString::ChooseIFEqual);
    branch(u"IFGreater", 4, &TNUXFormatString::ChooseIFGreater);
    branch(u"IFGreaterOrEqual", 4, &TNUXFormatString::ChooseIFGreaterOrEqual);
    RegisterFunction(u"Char", P(this, &TNUXFormatString::DoChar), 1, true, 3);
    RegisterFunction(u"Format", P(this, &TNUXFormatString::DoFormat), 2, true, 3);
    RegisterFunction(u"Length", P(this, &TNUXFormatString::DoLength), 1, true, 3);
    RegisterFunction(u"Replace", P(this, &TNUXFormatString::DoReplace), 3, true, 3);
    RegisterFunction(u"StrCopy", P(this, &TNUXFormatString::DoStrCopy), 3, true, 3);
    RegisterFunction(u"StrLeft", P(this, &TNUXFormatString::DoStrLeft), 2, true, 3);
    RegisterFunction(u"StrPos", P(this, &TNUXFormatString::DoStrPos), 2, true, 3);
    RegisterFunction(u"StrRight", P(this, &TNUXFormatString::DoStrRight), 2, true, 3);
    RegisterFunction(u"StrTrim", P(this, &TNUXFormatString::DoStrTrim), 1, true, 3);
    RegisterFunction(u"Detransliterate", P(this, &TNUXFormatString::DoDetransliterate), 1, true, 3);
    RegisterFunction(u"Transliterate", P(this, &TNUXFormatString::DoTransliterate), 1, true, 3);
}

void TNUXFormatString::DoCaps(TNUXExpressionElements* P, Variant& R) { R = WideCapitalize(FormatStringText(P, 0)); }

void TNUXFormatString::DoCaps2(TNUXExpressionElements* P, Variant& R)
{
    R = WideCapitalize(FormatStringText(P, 0), true);
}

void TNUXFormatString::DoLow(TNUXExpressionElements* P, Variant& R) { R = WideLowerCase(FormatStringText(P, 0)); }
void TNUXFormatString::DoUp(TNUXExpressionElements* P, Variant& R) { R = WideUpperCase(FormatStringText(P, 0)); }

void TNUXFormatString::DoCase(TNUXExpressionElements* P, Variant& R)
{
    // The result when there are no parameters at all.
    R = UnicodeString();
    for (Integer i = 0; i < P->Count(); ++i) {
        // Stops at the first true value and leaves the later parameters unevaluated. When none is
        // true, the value of the last one remains in R.
        P->Items(i)->Evaluate(R);
        if (FormatStringIsTrue(R))
            return;
    }
}

// A parameter that is just a call to Length is tested as a number, and 0 selects index 2. With a
// blank before the call the parameter is joined text, " 0", which is not empty and selects index
// 1.
Integer TNUXFormatString::ChooseIF(TNUXExpressionElements* P) { return FormatStringPartIsTrue(P->Items(0)) ? 1 : 2; }
// Parameters 0 and 1 are compared; index 2 is the answer when the condition holds and 3 when it
// does not. The other comparisons follow the same layout.
Integer TNUXFormatString::ChooseIFEqual(TNUXExpressionElements* P) { return FormatStringCompare(P) == 0 ? 2 : 3; }
Integer TNUXFormatString::ChooseIFGreater(TNUXExpressionElements* P) { return FormatStringCompare(P) > 0 ? 2 : 3; }

Integer TNUXFormatString::ChooseIFGreaterOrEqual(TNUXExpressionElements* P)
{
    return FormatStringCompare(P) >= 0 ? 2 : 3;
}

void TNUXFormatString::DoChar(TNUXExpressionElements* P, Variant& R)
{
    Int64 code;
    if (!TryStrToInt64(FormatStringText(P, 0), code))
        code = 0;
    // 65 gives "A", while 55296, which is 0xD800 and a surrogate, gives an empty text.
    R = FormatStringCodePoint(code);
}

void TNUXFormatString::DoFormat(TNUXExpressionElements* P, Variant& R)
{
    const UnicodeString x = FormatStringText(P, 1);
    Extended value;
    // Tries the current settings first and the invariant ones second, so that "1.5" is also read
    // where the decimal separator is a comma. Text that is no number comes back unchanged, and the
    // format is then not evaluated.
    if (!TryStrToFloat(x, value) && !TryStrToFloat(x, value, InvariantFormatSettings())) {
        R = x;
        return;
    }
    try {
        R = FormatFloat(FormatStringText(P, 0), value);
    } catch (const Exception&) {
        // A format that FormatFloat rejects leaves the text as it was, so one bad pattern does not
        // stop the whole template.
        R = x;
    }
}

void TNUXFormatString::DoLength(TNUXExpressionElements* P, Variant& R)
{
    // Counts UTF-16 units: a character beyond U+FFFF counts as two.
    R = Integer(FormatStringText(P, 0).size());
}

void TNUXFormatString::DoReplace(TNUXExpressionElements* P, Variant& R)
{
    // An empty search text leaves the text as it is.
    R = WideReplace(FormatStringText(P, 0), FormatStringText(P, 1), FormatStringText(P, 2));
}

void TNUXFormatString::DoStrCopy(TNUXExpressionElements* P, Variant& R)
{
    const UnicodeString x = FormatStringText(P, 0);
    // The position counts from 1, and anything below is taken as 1 without shortening the count.
    // For "abcdef", 2 and 3, start is 1 and the result "bcd"; with -2 as the position it is "abc".
    const Int64 start = std::max<Int64>(P->Value(1).AsInteger(), 1) - 1;
    const Int64 count = P->Value(2).AsInteger();
    // The start has to be checked because substr raises when it lies past the end. A count that
    // reaches beyond the end is cut by substr itself.
    if (count <= 0 || start >= Int64(x.size()))
        R = UnicodeString();
    else
        R = x.substr(size_t(start), size_t(count));
}

void TNUXFormatString::DoStrLeft(TNUXExpressionElements* P, Variant& R)
{
    const UnicodeString x = FormatStringText(P, 0);
    const Integer count = P->Value(1).AsInteger();
    // A negative count has to be caught before the cast, which would turn it into a huge length
    // and give the whole text.
    R = count <= 0 ? UnicodeString() : x.substr(0, size_t(count));
}

void TNUXFormatString::DoStrPos(TNUXExpressionElements* P, Variant& R)
{
    R = WidePos(FormatStringText(P, 0), FormatStringText(P, 1));
}

void TNUXFormatString::DoStrRight(TNUXExpressionElements* P, Variant& R)
{
    const UnicodeString x = FormatStringText(P, 0);
    const Integer count = P->Value(1).AsInteger();
    if (count <= 0)
        R = UnicodeString();
    else
        R = size_t(count) >= x.size() ? x : x.substr(x.size() - size_t(count));
}

void TNUXFormatString::DoStrTrim(TNUXExpressionElements* P, Variant& R) { R = WideTrim(FormatStringText(P, 0)); }

void TNUXFormatString::DoDetransliterate(TNUXExpressionElements* P, Variant& R)
{
    R = TNUXTranslit::Decode(FormatStringText(P, 0));
}

void TNUXFormatString::DoTransliterate(TNUXExpressionElements* P, Variant& R)
{
    R = TNUXTranslit::Encode(FormatStringText(P, 0));
}

bool TNUXFormatString::IsSameCacheText(const UnicodeString& ACached, const UnicodeString& S) const
{
    // The same test as in Compile, so the cache and the check for an unchanged template agree on
    // which texts are equal.
    return SameUnits(ACached, S);
}
