/*
 * Turns expression texts into element trees and evaluates them, either by walking the tree or by
 * running a flat list of numeric steps built from it. Compile looks for the text in the cache and
 * otherwise runs a compiler, whose operand and operator stacks leave one root element. Trees hold
 * plain pointers to the registry's entries, so an entry may go only after the trees that use it.
 * FCompiled is the current tree, and FCompiledCached tells whether the cache or the expression
 * itself must free it. Entries have to be registered before a text that names them is compiled,
 * and Evaluate needs a compiled tree.
 */
#include "NUX/Base/NUX.Expressions.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "Common/Common.ExpressionErrors.h"
#include "Common/Common.OperatorStack.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "platform/rtl/Format.h"

// Each generation registers its own engine classes.
IMPLEMENT_CLASS(TNUXExpressionEvalFunction)
IMPLEMENT_CLASS(TNUXExpressionEvalOperator)
IMPLEMENT_CLASS(TNUXExpressionEvalVariable)
IMPLEMENT_CLASS(TNUXExpressionEvalFunctionList)
IMPLEMENT_CLASS(TNUXExpressionElement)
IMPLEMENT_CLASS(TNUXExpressionElementConstant)
IMPLEMENT_CLASS(TNUXExpressionElements)
IMPLEMENT_CLASS(TNUXExpressionElementFunction)
IMPLEMENT_CLASS(TNUXExpressionElementOperator)
IMPLEMENT_CLASS(TNUXCustomExpressionCompiler)
IMPLEMENT_CLASS(TNUXCustomExpression)

namespace {
// Frees an element unless released: compiling hands elements around while
// anything may raise.
struct TElementFree {
    void operator()(TNUXExpressionElement* e) const { Free(e); }
};
using TElementPtr = std::unique_ptr<TNUXExpressionElement, TElementFree>;
} // namespace

// --- Entries ----------------------------------------------------------------

TNUXExpressionEvalFunction::TNUXExpressionEvalFunction(UnicodeString AName, TNUXExpressionEvalProc AProc,
                                                       Integer AParamsCount, bool ADependsFromParametersOnly,
                                                       Byte ACategory)
    : FName(std::move(AName)), FProc(AProc), FCategory(ACategory), FParamsCount(AParamsCount),
      FDependsFromParametersOnly(ADependsFromParametersOnly)
{
}

// Three parameters print as "Name(A,B,C)", a negative count as "Name(..)", and a count of 0 as the
// bare name.
UnicodeString TNUXExpressionEvalFunction::ToString() const
{
    if (FParamsCount == 0)
        return FName;
    UnicodeString s = FName + u"(";
    if (FParamsCount < 0)
        s += u"..";
    for (Integer i = 0; i < FParamsCount; ++i) {
        if (i > 0)
            s += u',';
        // The letters wrap after Z, so the 27th parameter is shown as A again.
        s += char16_t(u'A' + i % 26);
    }
    return s + u")";
}

// Operators are registered as depending on their parameters only, which lets Fold compute them
// when the operands are constant. Associativity follows from the count: one operand groups right
// to left, two group left to right.
TNUXExpressionEvalOperator::TNUXExpressionEvalOperator(UnicodeString AName, TNUXExpressionEvalProc AProc,
                                                       Integer AParamsCount, Integer APriority)
    : TNUXExpressionEvalFunction(std::move(AName), AProc, AParamsCount, true, 0),
      FAssociativity(AParamsCount == 1 ? eoaRightToLeft : eoaLeftToRight), FPriority(APriority)
{
}

// The false flag keeps IsConstant false for the variable and for whatever contains it, so folding
// cannot freeze its current value into a tree.
TNUXExpressionEvalVariable::TNUXExpressionEvalVariable(UnicodeString AName, Variant* AValue)
    : TNUXExpressionEvalFunction(std::move(AName), {}, 0, false, 0), FValue(AValue)
{
    // The proc is bound to this very object, so the entry has to stay at its address for as long
    // as a tree may call it.
    FProc = TNUXExpressionEvalProc(this, &TNUXExpressionEvalVariable::Copy);
}

void TNUXExpressionEvalVariable::Copy(TNUXExpressionElements*, Variant& AResult)
{
    // A variable registered with a null pointer yields an empty Variant instead of being
    // dereferenced.
    AResult = FValue ? *FValue : Variant();
}

bool TNUXExpressionEvalFunctionList::Find(std::u16string_view AName, Integer AParamsCount,
                                          TNUXExpressionEvalFunction*& AFunction) const
{
    for (Integer i = 0; i < Count(); ++i) {
        TNUXExpressionEvalFunction* f = Items(i);
        // The count must match exactly: an entry that takes any number is found here only when the
        // same negative count is asked for.
        if (f->FParamsCount == AParamsCount && SameTextAscii(f->FName, AName)) {
            AFunction = f;
            return true;
        }
    }
    AFunction = nullptr;
    return false;
}

bool TNUXExpressionEvalFunctionList::Find(std::u16string_view AName, TNUXExpressionEvalFunction*& AFunction) const
{
    // Real entries are searched before the remaps, so a registered name hides a remap of the same
    // old name.
    for (Integer i = 0; i < Count(); ++i) {
        if (SameTextAscii(Items(i)->FName, AName)) {
            AFunction = Items(i);
            return true;
        }
    }
    AFunction = nullptr;
    if (FRemap.empty())
        return false;
    // AddRemap stores its keys upper-cased, so the name needs the same conversion before a plain
    // comparison can match.
    const UnicodeString key = WideUpperCase(AName);
    for (const auto& [name, entry] : FRemap) {
        if (name == key) {
            AFunction = entry;
            return true;
        }
    }
    return false;
}

void TNUXExpressionEvalFunctionList::AddRemap(std::u16string_view AOldName, TNUXExpressionEvalFunction* AFunction)
{
    UnicodeString key = WideUpperCase(AOldName);
    // An old name has at most one target: adding it again redirects the existing remap instead of
    // appending a second one that Find would not reach.
    for (auto& remap : FRemap) {
        if (remap.first == key) {
            remap.second = AFunction;
            return;
        }
    }
    FRemap.emplace_back(std::move(key), AFunction);
}

void TNUXExpressionEvalFunctionList::RemoveRemaps(TNUXExpressionEvalFunction* AFunction)
{
    // Several old names may lead to one entry, so the whole list is swept by target rather than by
    // name.
    std::erase_if(FRemap, [&](const auto& remap) { return remap.second == AFunction; });
}

Integer TNUXExpressionEvalFunctionList::MaxNameLength() const
{
    Integer length = 0;
    for (Integer i = 0; i < Count(); ++i)
        length = std::max(length, Integer(Items(i)->FName.size()));
    return length;
}

// --- Elements ---------------------------------------------------------------

UnicodeString TNUXExpressionElementConstant::ToString(const TNUXCustomExpression*) const
{
    // Invariant settings keep the printed constant the same whatever the user's regional decimal
    // separator is.
    return VarToStr(FValue, InvariantFormatSettings());
}

TNUXExpressionElements::~TNUXExpressionElements()
{
    for (TNUXExpressionElement* e : FList)
        Free(e);
}

// Evaluates the element anew on each call, so a proc that needs a value twice should keep the
// result.
Variant TNUXExpressionElements::Value(Integer AIndex) const
{
    Variant v;
    Items(AIndex)->Evaluate(v);
    return v;
}

// Takes ownership: the list frees the element in its destructor, Delete or Replace.
void TNUXExpressionElements::Add(TNUXExpressionElement* AElement) { FList.push_back(AElement); }

void TNUXExpressionElements::Delete(Integer AIndex)
{
    // The checked access raises on a bad index before anything is freed or erased.
    Free(FList.at(size_t(AIndex)));
    FList.erase(FList.begin() + AIndex);
}

void TNUXExpressionElements::Replace(Integer AIndex, TNUXExpressionElement* AElement)
{
    // The slot gets the new element before the old one is freed, so it does not point at freed
    // memory in between.
    Free(std::exchange(FList.at(size_t(AIndex)), AElement));
}

// Works bottom-up: Optimize folds an element's parameters first, then the element itself is
// tested. For 1+2*3 the product becomes the constant 6, then the sum becomes 7. Evaluation may
// raise, in which case the list still owns a complete, partly folded tree.
void TNUXExpressionElements::Fold()
{
    for (TNUXExpressionElement*& slot : FList) {
        slot->Optimize();
        // Skips elements that depend on something outside the tree, and those that are constants
        // already and would only be copied.
        if (!slot->IsConstant() || slot->InheritsFrom(TNUXExpressionElementConstant::StaticClass()))
            continue;
        Variant value;
        slot->Evaluate(value);
        // The constant is created before the slot changes, so a failure here leaves the old
        // element in place.
        TNUXExpressionElement* folded = New<TNUXExpressionElementConstant>(std::move(value));
        Free(std::exchange(slot, folded));
    }
}

bool TNUXExpressionElements::IsConstant() const
{
    // An empty list counts as constant, so a call without parameters is folded or kept purely by
    // its entry's FDependsFromParametersOnly.
    return std::all_of(FList.begin(), FList.end(), [](const TNUXExpressionElement* e) { return e->IsConstant(); });
}

UnicodeString TNUXExpressionElements::ToString(const TNUXCustomExpression* AOwner) const
{
    UnicodeString s;
    for (size_t i = 0; i < FList.size(); ++i) {
        if (i > 0)
            s += u',';
        s += FList[i]->ToString(AOwner);
    }
    return s;
}

TNUXExpressionElementFunction::TNUXExpressionElementFunction(TNUXExpressionEvalFunction* AEvalFunc)
    : TNUXExpressionElement(eekCall), FEvalFunc(AEvalFunc)
{
    if (!FEvalFunc)
        throw ENUXExpressionCompiler(u"EvalFunc not assigned");
}

bool TNUXExpressionElementFunction::IsConstant() const
{
    return FEvalFunc->FDependsFromParametersOnly && FParams.IsConstant();
}

void TNUXExpressionElementFunction::Evaluate(Variant& AResult)
{
    // Parameters are handed over unevaluated, so the proc decides which of them are computed, in
    // what order and how often.
    FEvalFunc->FProc(&FParams, AResult);
}

UnicodeString TNUXExpressionElementFunction::ToString(const TNUXCustomExpression* AOwner) const
{
    if (FParams.Count() == 0)
        return FEvalFunc->FName;
    return FEvalFunc->FName + u"(" + FParams.ToString(AOwner) + u")";
}

// Compares entries by address, not by name, so another overload of the same name does not count as
// used.
bool TNUXExpressionElementFunction::Uses(const TNUXExpressionEvalFunction* AEntry) const
{
    if (FEvalFunc == AEntry)
        return true;
    for (const TNUXExpressionElement* e : FParams.FList)
        if (e->Uses(AEntry))
            return true;
    return false;
}

// One more than the deepest parameter: in 1+2*3 the constants have depth 1, the product 2 and the
// sum 3.
Integer TNUXExpressionElementFunction::Depth() const
{
    Integer depth = 0;
    for (const TNUXExpressionElement* e : FParams.FList)
        depth = std::max(depth, e->Depth());
    return depth + 1;
}

// The tree keeps no brackets from the source, so each operand that is itself an operator gets its
// own pair. The text 1+2*3 prints as "1 + (2 * 3)", which keeps the grouping without consulting
// priorities.
UnicodeString TNUXExpressionElementOperator::ToString(const TNUXCustomExpression* AOwner) const
{
    auto operand = [&](Integer i) {
        const TNUXExpressionElement* e = FParams.Items(i);
        UnicodeString s = e->ToString(AOwner);
        return e->InheritsFrom(TNUXExpressionElementOperator::StaticClass()) ? u"(" + s + u")" : s;
    };
    if (FParams.Count() == 2)
        return operand(0) + u" " + FEvalFunc->FName + u" " + operand(1);
    if (FParams.Count() == 1)
        return FEvalFunc->FName + u" " + operand(0);
    return TNUXExpressionElementFunction::ToString(AOwner);
}

// --- Compiler ---------------------------------------------------------------

TNUXCustomExpressionCompiler::TNUXCustomExpressionCompiler(TNUXCustomExpression* AOwner, Integer ADepth)
    : TNUXParser(GetDelimiters(), GetQuotes(), GetSpaces()), FOwner(AOwner), FDepth(ADepth)
{
    // A quoted text arrives as one token without its quotes, so commas and brackets inside it do
    // not act as syntax. Delimiters must be reported because brackets and commas are handled as
    // tokens, while spaces carry no meaning here.
    SetQuotedTextAsSingleToken(true);
    SetQuotedTextAsSingleTokenUnquot(true);
    SetSkipDelimiters(false);
    SetSkipSpaces(true);
}

std::u16string_view TNUXCustomExpressionCompiler::GetDelimiters()
{
    static constexpr char16_t delimiters[] = u"%=:+-\\/*;,|(){}<>[].@#$^&?!\"\u201C\u201D\u00AB\u00BB' \r\n\t\0_";
    // The list contains a null character, so its length comes from the array size, less the
    // terminator. A view built from the pointer alone would stop at that null.
    return {delimiters, std::size(delimiters) - 1};
}

std::u16string_view TNUXCustomExpressionCompiler::GetQuotes() { return u"\"'"; }

// The length of 5 is given explicitly to include the null character as a space.
std::u16string_view TNUXCustomExpressionCompiler::GetSpaces() { return {u" \r\n\t\0", 5}; }

TNUXExpressionElement* TNUXCustomExpressionCompiler::Compile()
{
    // CompileText passes at most one character over the limit, which is enough to be refused here.
    if (ScanCount() > NUXExpressionMaxLength)
        throw ENUXExpressionCompiler(Format(u"Syntax error: expression is longer than %d characters",
                                            {NUXExpressionMaxLength}));
    // The output stack owns its elements, so a compile that raises frees the finished parts. The
    // operator stack holds registry entries and must not free them.
    TNUXExpressionFastStack<TNUXExpressionElement> output(true);
    TNUXExpressionFastStack<TNUXExpressionEvalOperator> operators(false);
    FOutputBuffer = &output;
    FOperatorStack = &operators;
    // The member pointers refer to stacks local to this call, so they are cleared on each way out,
    // including an exception.
    struct TReset {
        TNUXCustomExpressionCompiler* Self;
        ~TReset() { Self->FOutputBuffer = nullptr, Self->FOperatorStack = nullptr; }
    } reset{this};
    return DoCompile();
}

TNUXExpressionElement* TNUXCustomExpressionCompiler::DoCompile()
{
    FPrevSolidToken = ecsttNone;
    while (GetToken(FToken))
        if (!ProcessToken())
            RaiseError(u"Syntax Error: Unexpected token");
    FToken.Reset();
    // Operators still waiting at the end of the text are output from the top down. An open-bracket
    // sentinel among them reaches OutputOperator as null and is reported there.
    while (FOperatorStack->Count() > 0)
        OutputOperator(FOperatorStack->Pop());
    // A valid text leaves exactly one element. Two operands with no operator between them leave 2
    // and an empty text leaves 0; both are refused.
    if (FOutputBuffer->Count() != 1)
        RaiseError(u"Syntax Error: too many expressions in the string");
    return FOutputBuffer->Pop();
}

// Returns false for a token it cannot use, which DoCompile turns into an error. Operand cases
// leave the switch to set FPrevSolidToken at the end, functions and operators set it themselves,
// and brackets leave it unchanged.
bool TNUXCustomExpressionCompiler::ProcessToken()
{
    switch (FToken.TokenType) {
    case ptkQuotedText: PushOutput(New<TNUXExpressionElementConstant>(FToken.ToString())); break;
    case etkReal: {
        Double value;
        if (!TryStrToFloat(FToken.ToString(), value, InvariantFormatSettings()))
            return false;
        PushOutput(New<TNUXExpressionElementConstant>(value));
        break;
    }
    case etkInteger: {
        Integer value;
        if (!TryStrToInt(FToken.ToString(), value))
            return false;
        PushOutput(New<TNUXExpressionElementConstant>(value));
        break;
    }
    // The dialect's scanner must have put a pointer of exactly this type into Context, since the
    // cast checks nothing.
    case etkFunction: ProcessFunction(reinterpret_cast<TNUXExpressionEvalFunction*>(FToken.Context)); return true;
    case etkOperator: ProcessOperator(reinterpret_cast<TNUXExpressionEvalOperator*>(FToken.Context)); return true;
    case ptkDelimiter: return ProcessDelimiter(FToken);
    default: return false;
    }
    FPrevSolidToken = ecsttOperand;
    return true;
}

bool TNUXCustomExpressionCompiler::ProcessDelimiter(const TNUXParserToken& AToken)
{
    if (AToken.DataLength != 1)
        return false;
    if (*AToken.Data == u'(') {
        FOperatorStack->Push(nullptr); // the open-bracket sentinel
        return true;
    }
    if (*AToken.Data == u')') {
        // Outputs the operators inside the bracket until the null sentinel, which is popped and
        // dropped. In (1+2)*3 the sum is therefore finished before the multiplication sign is
        // read.
        while (TNUXExpressionEvalOperator* op = FOperatorStack->Pop())
            OutputOperator(op);
        return true;
    }
    return false;
}

void TNUXCustomExpressionCompiler::ProcessOperator(TNUXExpressionEvalOperator* AEntry)
{
    // Waiting operators that bind before this one are output first, so that their results become
    // its left operand. Pushing the new operator before this step would make it compete with
    // itself.
    PopBindingOperators(
        *FOperatorStack, AEntry, AEntry->FAssociativity != eoaLeftToRight,
        [](TNUXExpressionEvalOperator* AOperator) { return AOperator->FPriority; },
        [this](TNUXExpressionEvalOperator* AOperator) { OutputOperator(AOperator); });
    FOperatorStack->Push(AEntry);
    FPrevSolidToken = ecsttOperator;
}

// Turns a popped operator into an element that takes its operands from the output stack and goes
// back there as an operand for the next one.
void TNUXCustomExpressionCompiler::OutputOperator(TNUXExpressionEvalOperator* AEntry)
{
    if (!AEntry)
        RaiseError(u"Syntax error: Unequal brackets");
    TElementPtr element(CreateOperatorElement(AEntry));
    auto* op = static_cast<TNUXExpressionElementOperator*>(element.get());
    const Integer count = std::max(AEntry->FParamsCount, 0);
    // The operands must be there before popping starts: the text "2 *" leaves 1 where the operator
    // wants 2.
    if (FOutputBuffer->Count() < count)
        RaiseError(Format(u"Syntax error: function \"%s\" has too small arguments", {AEntry->FName}));
    // The operands now belong to the element's FParams, so if PushOutput raises they are freed
    // together with it.
    PopOperands(*FOutputBuffer, count, [op](TNUXExpressionElement* AOperand) { op->FParams.Add(AOperand); });
    PushOutput(element.release());
}

// Takes ownership of the element at once, so refusing it also frees it. FDepth adds the
// surrounding argument lists: an element of depth 3 inside two nested calls counts as 5.
void TNUXCustomExpressionCompiler::PushOutput(TNUXExpressionElement* AElement)
{
    TElementPtr element(AElement);
    // Counted on the way up, so a deep chain is refused before it gets deeper.
    if (element->Depth() + FDepth > NUXExpressionMaxDepth)
        RaiseError(Format(u"Syntax error: expression is nested deeper than %d levels", {NUXExpressionMaxDepth}));
    FOutputBuffer->Push(element.release());
}

TNUXExpressionElement* TNUXCustomExpressionCompiler::CompileArgument(const char16_t* AFirst, const char16_t* ALast)
{
    // An empty place, as in f(a,,b), still gets an element, so the parameters after it keep their
    // index.
    if (AFirst == ALast)
        return New<TNUXExpressionElementConstant>(UnicodeString());
    // The factory is virtual, so arguments are compiled by the dialect's own compiler class, one
    // nesting level deeper.
    std::unique_ptr<TNUXCustomExpressionCompiler, void (*)(TObject*)> compiler(FOwner->CreateCompiler(FDepth + 1),
                                                                               &Free);
    compiler->Initialize(AFirst, Integer(ALast - AFirst));
    return compiler->Compile();
}

// Splits the argument list at its top-level commas and compiles each piece on its own. In
// Max(1,(2+3)*4) the pieces are "1" and "(2+3)*4", because the inner bracket raises the depth to 1
// until it closes.
void TNUXCustomExpressionCompiler::ProcessFunction(TNUXExpressionEvalFunction* AEntry)
{
    // Checked before going into the arguments: PushOutput measures an element only once its
    // arguments are compiled, too late to limit this recursion.
    if (FDepth + 1 > NUXExpressionMaxDepth)
        RaiseError(Format(u"Syntax error: expression is nested deeper than %d levels", {NUXExpressionMaxDepth}));
    TElementPtr element(CreateFunctionElement(AEntry));
    auto* function = static_cast<TNUXExpressionElementFunction*>(element.get());
    // Only a bracket at the scan position itself opens an argument list; otherwise the entry is
    // used with no parameters, as variables are.
    if (ScanCount() > 0 && *Scan() == u'(') {
        MoveToNextSymbol();
        const char16_t* argument = Scan();
        Integer depth = 0;
        bool closed = false;
        // A separate token is used for the scan so that FToken still holds the function when an
        // error text quotes it.
        TNUXParserToken token;
        while (!closed && GetToken(token)) {
            if (token.TokenType != ptkDelimiter || token.DataLength != 1)
                continue;
            const char16_t c = *token.Data;
            if (c == u'(') {
                ++depth;
            } else if (c == u')' && depth > 0) {
                --depth;
            } else if (c == u',' && depth == 0) {
                function->FParams.Add(CompileArgument(argument, token.Data));
                argument = Scan();
            } else if (c == u')') {
                // Tells f() with no parameters from f(a,) with an empty second one.
                if (token.Data != argument || function->FParams.Count() > 0)
                    function->FParams.Add(CompileArgument(argument, token.Data));
                closed = true;
            }
        }
        if (!closed)
            RaiseError(u"Syntax error: Unequal brackets");
    }
    const Integer count = function->FParams.Count();
    TNUXExpressionEvalFunction* entry = AEntry;
    TNUXExpressionEvalFunction* overload;
    // The scanned entry may be another overload of the name, so a count mismatch looks for the one
    // that fits. If none does, the original entry stays and the checks below report it. A negative
    // count accepts any number and skips this.
    if (entry->FParamsCount >= 0 && entry->FParamsCount != count &&
        FOwner->KnownFunctions()->Find(entry->FName, count, overload))
        entry = overload;
    // The element was created with the scanned entry, so a dialect's CreateFunctionElement sees
    // that one and not the overload chosen here.
    function->FEvalFunc = entry;
    if (entry->FParamsCount >= 0 && count < entry->FParamsCount)
        RaiseError(Format(u"Syntax error: function \"%s\" has too small arguments", {entry->FName}));
    if (entry->FParamsCount >= 0 && count > entry->FParamsCount)
        RaiseError(Format(u"Syntax error: function \"%s\" has too many arguments", {entry->FName}));
    PushOutput(element.release());
    FPrevSolidToken = ecsttOperand;
}

TNUXExpressionElementFunction* TNUXCustomExpressionCompiler::CreateFunctionElement(TNUXExpressionEvalFunction* AEntry)
{
    return New<TNUXExpressionElementFunction>(AEntry);
}

TNUXExpressionElementOperator* TNUXCustomExpressionCompiler::CreateOperatorElement(TNUXExpressionEvalOperator* AEntry)
{
    return New<TNUXExpressionElementOperator>(AEntry);
}

void TNUXCustomExpressionCompiler::RaiseError(const UnicodeString& AMessage) const
{
    // With no text left to show, the message goes out without the position excerpt.
    if (ScanCount() <= 0)
        throw ENUXExpressionCompiler(AMessage);
    throw ENUXExpressionCompiler(AMessage + ExpressionScanCursorText(FToken.ToString(), Scan(), ScanCount()));
}

// --- Expression -------------------------------------------------------------

TNUXCustomExpression::TNUXCustomExpression()
    : FKnownFunctions(New<TNUXExpressionEvalFunctionList>()), FKnownOperators(New<TNUXExpressionEvalFunctionList>())
{
}

TNUXCustomExpression::~TNUXCustomExpression()
{
    // The cache goes first: erasing the current tree's entry also clears FCompiled, so
    // FreeCompiled then frees only a tree that the expression owns itself.
    SetCacheSize(0);
    FreeCompiled();
    Free(FKnownFunctions);
    Free(FKnownOperators);
}

void TNUXCustomExpression::RegisterFunction(const UnicodeString& AName, TNUXExpressionEvalProc AProc, Byte ACategory)
{
    RegisterFunction(AName, AProc, 0, false, ACategory);
}

void TNUXCustomExpression::RegisterFunction(const UnicodeString& AName, TNUXExpressionEvalProc AProc,
                                            Integer AParamsCount, bool ADependsFromParametersOnly, Byte ACategory)
{
    TNUXExpressionEvalFunction* existing;
    // Only the pair of name and count must be unique, which allows overloads such as one name with
    // 1 and with 2 parameters.
    if (FKnownFunctions->Find(AName, AParamsCount, existing))
        throw ENUXExpression(
            Format(u"The \"%s\" function with %d arguments already registered", {AName, AParamsCount}));
    FKnownFunctions->Add(
        New<TNUXExpressionEvalFunction>(AName, AProc, AParamsCount, ADependsFromParametersOnly, ACategory));
}

void TNUXCustomExpression::RegisterFunctionRemap(const UnicodeString& AOldName, const UnicodeString& ANewName)
{
    TNUXExpressionEvalFunction* target;
    // The remap keeps the entry found now, not the new name, so the target has to be registered
    // first.
    if (!FKnownFunctions->Find(ANewName, target))
        throw ENUXExpression(Format(u"The \"%s\" function was not found", {ANewName}));
    FKnownFunctions->AddRemap(AOldName, target);
}

// Names are not checked for duplicates, so a sign can be registered both with one operand and with
// two.
void TNUXCustomExpression::RegisterOperator(const UnicodeString& AName, TNUXExpressionEvalProc AProc,
                                            Integer AParamsCount, Integer APriority)
{
    if (AParamsCount != 1 && AParamsCount != 2)
        throw ENUXExpression(u"Operator must have 1 or 2 arguments");
    FKnownOperators->Add(New<TNUXExpressionEvalOperator>(AName, AProc, AParamsCount, APriority));
    FMaxOperatorLength = std::max(FMaxOperatorLength, Integer(AName.size()));
}

void TNUXCustomExpression::RegisterVariable(const UnicodeString& AName, Variant* AValue)
{
    TNUXExpressionEvalFunction* existing;
    // A known variable is only pointed at the new value. Trees and numeric steps refer to the
    // entry, so they stay valid and read the new value at their next evaluation.
    if (FKnownFunctions->Find(AName, existing)) {
        auto* variable = dynamic_cast<TNUXExpressionEvalVariable*>(existing);
        if (!variable)
            throw ENUXExpression(Format(u"The \"%s\" variable already registered", {AName}));
        variable->FValue = AValue;
        return;
    }
    FKnownFunctions->Add(New<TNUXExpressionEvalVariable>(AName, AValue));
}

// --- Compiled form ------------------------------------------------------------------

// A cached tree in postfix steps over numbers: constants, variables and the
// entries that have numeric kernels. Nothing else has a step.
class TNUXExpressionProgram {
public:
    // Null when some element of the tree has no step.
    static std::unique_ptr<TNUXExpressionProgram> Build(const TNUXExpressionElement* ARoot)
    {
        auto program = std::make_unique<TNUXExpressionProgram>();
        if (!ARoot || !program->Add(ARoot))
            return nullptr;
        // Each step adds at most one value, so one slot per step is enough and Run neither
        // allocates nor checks for overflow.
        program->FStack.resize(program->FSteps.size());
        return program;
    }

    // False when a variable holds no number or a kernel declines.
    bool Run(TNUXExpressionNumber& AResult)
    {
        // For 2*x+1 with x at 5 the steps are 2, x, *, 1, +, and the stack goes 2 | 2 5 | 10 | 10
        // 1 | 11. The stack belongs to the program, so one program cannot serve two runs at once.
        TNUXExpressionNumber* top = FStack.data(); // one past the last value
        for (const TStep& step : FSteps) {
            if (step.Kernel) {
                // The kernel's parameters are the topmost values, and its result replaces the
                // first of them. With an arity of 0 this is the free slot on top, so the result is
                // simply pushed.
                TNUXExpressionNumber* params = top - step.Arity;
                if (!step.Kernel(params, *params))
                    return false;
                top = params + 1;
            } else if (step.Variable) {
                // The variable is read at each run, so its type may change between evaluations; a
                // value that is no number sends this run back to the tree.
                if (!step.Variable->FValue || !ToNumber(*step.Variable->FValue, *top))
                    return false;
                ++top;
            } else {
                *top++ = step.Constant;
            }
        }
        AResult = FStack.front();
        return true;
    }

    // Restores the kind the number was computed with, so callers get the same Variant type from
    // the steps as from the tree.
    static Variant ToVariant(const TNUXExpressionNumber& ANumber)
    {
        switch (ANumber.Kind) {
        case TNUXExpressionNumber::nkInteger: return Integer(ANumber.Int);
        case TNUXExpressionNumber::nkInt64: return ANumber.Int;
        default: return ANumber.Float;
        }
    }

private:
    struct TStep {
        TNUXExpressionNumber Constant;
        const TNUXExpressionEvalVariable* Variable = nullptr;
        TNUXExpressionNumericKernel Kernel = nullptr;
        Integer Arity = 0;
    };

    static bool ToNumber(const Variant& AValue, TNUXExpressionNumber& ANumber)
    {
        switch (AValue.VarType()) {
        case varInteger: ANumber = {TNUXExpressionNumber::nkInteger, AValue.AsInteger(), 0}; return true;
        case varInt64: ANumber = {TNUXExpressionNumber::nkInt64, AValue.AsInt64(), 0}; return true;
        case varDouble: ANumber = {TNUXExpressionNumber::nkDouble, 0, AValue.AsDouble()}; return true;
        default: return false;
        }
    }

    // Appends parameters before the element that consumes them, which gives the postfix order Run
    // expects. On false the steps may be incomplete, and Build discards the whole program.
    bool Add(const TNUXExpressionElement* AElement)
    {
        TStep step;
        // Compares the exact class, so a subclass of the constant element is not mistaken for one.
        if (AElement->ClassType() == TNUXExpressionElementConstant::StaticClass()) {
            if (!ToNumber(static_cast<const TNUXExpressionElementConstant*>(AElement)->FValue, step.Constant))
                return false;
            FSteps.push_back(step);
            return true;
        }
        // Dialects' own element classes may evaluate otherwise.
        if (AElement->ClassType() != TNUXExpressionElementFunction::StaticClass() &&
            AElement->ClassType() != TNUXExpressionElementOperator::StaticClass())
            return false;
        const auto* function = static_cast<const TNUXExpressionElementFunction*>(AElement);
        const Integer count = function->FParams.Count();
        step.Variable = dynamic_cast<const TNUXExpressionEvalVariable*>(function->FEvalFunc);
        if (step.Variable) {
            FSteps.push_back(step);
            return count == 0;
        }
        step.Kernel = function->FEvalFunc->FNumeric;
        step.Arity = count;
        // Requiring the declared count keeps entries with a negative count out, even if they have
        // a kernel.
        if (!step.Kernel || count != function->FEvalFunc->FParamsCount)
            return false;
        for (Integer i = 0; i < count; ++i)
            if (!Add(function->FParams.Items(i)))
                return false;
        FSteps.push_back(step);
        return true;
    }

    std::vector<TStep> FSteps;
    std::vector<TNUXExpressionNumber> FStack;
};

// Removes the first entry of the name, or the target if the name is a remapped old one; an unknown
// name is ignored. Trees go before the entry because they point at it.
void TNUXCustomExpression::UnregisterFunctionOrVariable(const UnicodeString& AName)
{
    TNUXExpressionEvalFunction* entry;
    if (!FKnownFunctions->Find(AName, entry))
        return;
    // A current tree that belongs to the cache is left to the loop below, since freeing it here as
    // well would free it twice.
    if (FCompiled && !FCompiledCached && FCompiled->Uses(entry))
        FreeCompiled();
    for (auto it = FCache.begin(); it != FCache.end();)
        it = it->Tree && it->Tree->Uses(entry) ? EraseCacheEntry(it) : it + 1;
    FKnownFunctions->RemoveRemaps(entry);
    FKnownFunctions->Remove(entry);
}

TNUXExpressionElement* TNUXCustomExpression::CompileText(const UnicodeString& S)
{
    std::unique_ptr<TNUXCustomExpressionCompiler, void (*)(TObject*)> compiler(CreateCompiler(), &Free);
    // Limits the length before the conversion to Integer, keeping one character too many so that
    // Compile still sees an overlong text.
    compiler->Initialize(S.data(), Integer(std::min<size_t>(S.size(), size_t(NUXExpressionMaxLength) + 1)));
    return compiler->Compile();
}

void TNUXCustomExpression::Compile(const UnicodeString& S)
{
    if (FCacheSize == 0) {
        FreeCompiled();
        // The text is recorded before compiling, so after a failure CompiledText names the failed
        // text while FCompiled stays null.
        FText = S;
        FTextEntry = -1;
        FCompiled = CompileText(S);
        FCompiledCached = false;
        return;
    }
    // The same text comes back most often: its bytes find it without asking
    // the dialect. No two entries are the same text to the dialect, so the
    // entry found is the one its own comparison would find.
    for (auto entry = FCache.begin(); entry != FCache.end(); ++entry)
        if (entry->Text.size() == S.size() &&
            std::memcmp(entry->Text.data(), S.data(), S.size() * sizeof(char16_t)) == 0) {
            TakeCacheEntry(entry);
            return;
        }
    CompileIntoCache(S);
}

// Makes a cached tree current without moving its entry, so a hit does not protect the entry from
// being dropped as the oldest.
void TNUXCustomExpression::TakeCacheEntry(std::vector<TCacheEntry>::iterator AEntry)
{
    FreeCompiled();
    FTextEntry = Integer(AEntry - FCache.begin());
    FCompiled = AEntry->Tree;
    FCompiledCached = true;
    FCompiledProgram = AEntry->Program.get();
}

void TNUXCustomExpression::CompileIntoCache(const UnicodeString& S)
{
    // The dialect may see a differently written text as the same. With the base comparison, "X+1"
    // takes the tree of "x+1", and CompiledText then returns the cached spelling.
    auto found = std::find_if(FCache.begin(), FCache.end(),
                              [&](const TCacheEntry& entry) { return IsSameCacheText(entry.Text, S); });
    if (found != FCache.end()) {
        TakeCacheEntry(found);
        return;
    }
    // Makes room for one entry: with a size of 3 and 3 entries, the oldest goes. FCacheSize must
    // not be 0 here, which Compile ensures.
    TrimCache(size_t(FCacheSize) - 1);
    FreeCompiled();
    // A text that fails to compile is still the text compiled last.
    FText = S;
    FTextEntry = -1;
    // The list owns the tree while folding evaluates parts of it and may raise. Folding through a
    // list also allows the root itself to be replaced by a constant.
    TNUXExpressionElements root;
    root.Add(CompileText(S));
    if (root.Items(0))
        root.Fold();
    FCompiled = root.Items(0);
    // Gives up ownership without freeing. Until the entry is in the cache, FCompiledCached is
    // false and the expression owns the tree.
    root.FList.clear();
    FCache.push_back({std::move(FText), FCompiled, TNUXExpressionProgram::Build(FCompiled)});
    FTextEntry = Integer(FCache.size() - 1);
    FCompiledCached = true;
    // The program is a separate allocation held by the entry, so this pointer survives the vector
    // moving its entries.
    FCompiledProgram = FCache.back().Program.get();
}

void TNUXCustomExpression::Optimize()
{
    // With the cache on there is nothing to do, because trees are folded before they enter it.
    if (!FCompiled || FCacheSize != 0)
        return;
    TNUXExpressionElements root;
    root.Add(FCompiled);
    FCompiled = nullptr;
    // Hands the tree back on each way out, also when folding raises. It is declared after root and
    // so destroyed first, emptying the list before root could free the tree. The root is read
    // again because Fold may have replaced it.
    struct TTake {
        TNUXExpressionElements& Root;
        TNUXExpressionElement*& Compiled;
        ~TTake()
        {
            Compiled = Root.Items(0);
            Root.FList.clear();
        }
    } take{root, FCompiled};
    root.Fold();
}

Variant TNUXCustomExpression::Evaluate()
{
    if (!FCompiled)
        throw ENUXExpression(u"Expression not compiled");
    // A declined run leaves nothing behind but scratch values, so the tree evaluates from the
    // start and produces the result or the exception.
    if (TNUXExpressionNumber number; FCompiledProgram && FCompiledProgram->Run(number))
        return TNUXExpressionProgram::ToVariant(number);
    Variant result;
    FCompiled->Evaluate(result);
    return result;
}

Variant TNUXCustomExpression::Evaluate(const UnicodeString& S)
{
    Compile(S);
    return Evaluate();
}

UnicodeString TNUXCustomExpression::ToString() const { return FCompiled ? FCompiled->ToString(this) : UnicodeString(); }

// Compile accepts texts with equal bytes without asking here, so an override can widen the match
// but cannot tell identical texts apart.
bool TNUXCustomExpression::IsSameCacheText(const UnicodeString& ACached, const UnicodeString& S) const
{
    return WideSameText(ACached, S);
}

// Shrinking drops the oldest entries at once, and 0 empties the cache, including the current tree
// if it is a cached one.
void TNUXCustomExpression::SetCacheSize(Byte AValue)
{
    TrimCache(AValue);
    FCacheSize = AValue;
}

TNUXCustomExpressionCompiler* TNUXCustomExpression::CreateCompiler(Integer ADepth)
{
    return New<TNUXCustomExpressionCompiler>(this, ADepth);
}

// A cached tree is only let go, as its cache entry still owns it; a tree outside the cache is
// freed.
void TNUXCustomExpression::FreeCompiled()
{
    if (!FCompiledCached)
        Free(FCompiled);
    FCompiled = nullptr;
    FCompiledCached = false;
    FCompiledProgram = nullptr;
}

void TNUXCustomExpression::TrimCache(size_t ACount)
{
    while (FCache.size() > ACount)
        EraseCacheEntry(FCache.begin());
}

// Returns the iterator after the erased entry, so callers can go on looping. References to the
// entry are settled before its tree is freed.
std::vector<TNUXCustomExpression::TCacheEntry>::iterator
TNUXCustomExpression::EraseCacheEntry(std::vector<TCacheEntry>::iterator AEntry)
{
    // The current tree is about to be freed, so the expression forgets it, and Evaluate raises
    // until the next Compile.
    if (AEntry->Tree == FCompiled)
        FCompiled = nullptr, FCompiledCached = false, FCompiledProgram = nullptr;
    const Integer index = Integer(AEntry - FCache.begin());
    // The last compiled text outlives its entry by moving into FText. An entry further back shifts
    // by one: with FTextEntry at 3, erasing index 1 makes it 2.
    if (FTextEntry == index) {
        FText = std::move(AEntry->Text);
        FTextEntry = -1;
    } else if (FTextEntry > index) {
        --FTextEntry;
    }
    Free(AEntry->Tree);
    return FCache.erase(AEntry);
}
