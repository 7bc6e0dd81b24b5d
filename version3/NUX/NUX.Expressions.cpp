/*
 * Turns expression text into a tree of elements and evaluates it. A compiler puts operands on one
 * stack and operators on another; applying an operator takes its operands off and puts one element
 * back, until a single tree is left. The arguments of a call are cut out of the text and compiled
 * by compilers of their own, with the nesting count handed on. The expression holds the result as
 * its current tree, owned either directly or by a cache that drops its oldest entry first.
 * Elements only point to the registered entries, so a tree can be evaluated or printed only while
 * the registry lives.
 */
#include "version3/NUX/NUX.Expressions.h"

#include <algorithm>
#include <memory>

#include "Common/Common.ExpressionErrors.h"
#include "Common/Common.OperatorStack.h"
#include "Common/Common.SameUnits.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/NumberText.h"
#include "version3/NUX/NUX.StringsUtils.h"

namespace v3 {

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
// Compiling hands objects around while anything may raise.
struct TFreeObject {
    void operator()(TObject* AObject) const { Free(AObject); }
};
using TElementPtr = std::unique_ptr<TNUXExpressionElement, TFreeObject>;
using TCompilerPtr = std::unique_ptr<TNUXCustomExpressionCompiler, TFreeObject>;

UnicodeString TextOf(const TNUXExpressionElement* AElement)
{
    UnicodeString text;
    AElement->ToString(text);
    return text;
}
} // namespace

// --- Entries ---------------------------------------------------------------------------------

TNUXExpressionEvalFunction::TNUXExpressionEvalFunction(UnicodeString AName, TNUXExpressionEvalProc AEvalProc,
                                                       TObject* AEvalObject, Integer AParamCount,
                                                       bool ADependsOnParamsOnly)
    : FName(std::move(AName)), FEvalProc(AEvalProc), FEvalObject(AEvalObject), FParamCount(AParamCount),
      FDependsOnParamsOnly(ADependsOnParamsOnly)
{
}

// The true passed on marks the result as depending on the operands alone, so an operator over
// constants folds when Optimize is set.
TNUXExpressionEvalOperator::TNUXExpressionEvalOperator(UnicodeString AName, TNUXExpressionEvalProc AEvalProc,
                                                       TObject* AEvalObject, Integer AParamCount, Integer APriority)
    : TNUXExpressionEvalFunction(std::move(AName), AEvalProc, AEvalObject, AParamCount, true), FPriority(APriority)
{
}

// The entry is its own eval object, which is how the static Copy finds FValue. The false matters:
// an empty parameter list counts as constant, so with true a variable inside an operator would be
// folded and its value frozen at compile time.
TNUXExpressionEvalVariable::TNUXExpressionEvalVariable(UnicodeString AName, const Variant* AValue)
    : TNUXExpressionEvalFunction(std::move(AName), &Copy, this, 0, false), FValue(AValue)
{
}

void TNUXExpressionEvalVariable::Copy(TObject* AEvalObject, TNUXExpressionElements*, Variant& AResult)
{
    const Variant* value = static_cast<TNUXExpressionEvalVariable*>(AEvalObject)->FValue;
    // A variable registered with nullptr yields a default Variant.
    AResult = value ? *value : Variant();
}

TNUXExpressionEvalFunction* TNUXExpressionEvalFunctionList::FindFunction(std::u16string_view AName,
                                                                         Integer AParamCount) const
{
    // The count must match exactly: an entry registered with -1 is not found by asking for a
    // concrete number of arguments.
    for (Integer i = 0; i < Count(); ++i)
        if (Get(i)->ParamCount() == AParamCount && SameTextASCII(Get(i)->Name(), AName))
            return Get(i);
    return nullptr;
}

TNUXExpressionEvalFunction* TNUXExpressionEvalFunctionList::FindByName(std::u16string_view AName) const
{
    for (Integer i = 0; i < Count(); ++i)
        if (SameTextASCII(Get(i)->Name(), AName))
            return Get(i);
    return nullptr;
}

// --- Elements --------------------------------------------------------------------------------

void TNUXExpressionElementConstant::ToString(UnicodeString& AResult) const
{
    AResult = VarToStr(FValue, InvariantFormatSettings());
}

TNUXExpressionElements::~TNUXExpressionElements()
{
    for (TNUXExpressionElement* element : FList)
        Free(element);
}

// Nothing is remembered: asking twice for one index evaluates that subtree twice. An index out of
// range raises from the vector's at().
Variant TNUXExpressionElements::Value(Integer AIndex) const
{
    Variant value;
    Items(AIndex)->Evaluate(value);
    return value;
}

void TNUXExpressionElements::Add(TNUXExpressionElement* AElement) { FList.push_back(AElement); }

bool TNUXExpressionElements::IsConstant() const
{
    // True for an empty list, so a call without arguments is constant when its entry depends on
    // its parameters only.
    return std::all_of(FList.begin(), FList.end(), [](const TNUXExpressionElement* e) { return e->IsConstant(); });
}

// Walks the whole subtree on each call. For the unfolded 1+(2*3) the operands of + have depths 1
// and 2, so this gives 2 and the + element itself reports 3.
Integer TNUXExpressionElements::Depth() const
{
    Integer depth = 0;
    for (const TNUXExpressionElement* element : FList)
        depth = std::max(depth, element->Depth());
    return depth;
}

UnicodeString TNUXExpressionElements::Text() const
{
    UnicodeString text;
    for (size_t i = 0; i < FList.size(); ++i) {
        if (i > 0)
            text += u',';
        text += TextOf(FList[i]);
    }
    return text;
}

bool TNUXExpressionElementFunction::IsConstant() const
{
    return FEvalFunction->DependsOnParamsOnly() && FParams.IsConstant();
}

void TNUXExpressionElementFunction::ToString(UnicodeString& AResult) const
{
    AResult = FEvalFunction->Name();
    if (FParams.Count() > 0)
        AResult += u"(" + FParams.Text() + u")";
}

void TNUXExpressionElementOperator::ToString(UnicodeString& AResult) const
{
    // The tree does not record the brackets of the source, so an operand that is an operator gets
    // them whatever its priority: 1+2+3 prints as (1+2)+3. The class test also covers operator
    // classes derived by a dialect.
    auto operand = [this](Integer AIndex) {
        const TNUXExpressionElement* element = Params()->Items(AIndex);
        const UnicodeString text = TextOf(element);
        return element->InheritsFrom(TNUXExpressionElementOperator::StaticClass()) ? u"(" + text + u")" : text;
    };
    if (Params()->Count() == 2)
        AResult = operand(0) + EvalFunction()->Name() + operand(1);
    else if (Params()->Count() == 1)
        AResult = EvalFunction()->Name() + operand(0);
    else
        TNUXExpressionElementFunction::ToString(AResult);
}

// --- Compiler --------------------------------------------------------------------------------

TNUXCustomExpressionCompiler::TNUXCustomExpressionCompiler(TNUXCustomExpression* AOwner)
    : TNUXCustomExpressionCompiler(AOwner, Delimiters(), Quotes(), Spaces())
{
}

TNUXCustomExpressionCompiler::TNUXCustomExpressionCompiler(TNUXCustomExpression* AOwner,
                                                           std::u16string_view ADelimiters,
                                                           std::u16string_view AQuotes, std::u16string_view ASpaces)
    : TNUXParser(ADelimiters, AQuotes, ASpaces), FOwner(AOwner)
{
    // Quoted text comes as one token, so commas and brackets inside it neither split arguments nor
    // change the depth. Delimiters must not be skipped, because brackets and commas are recognised
    // from their tokens.
    QuotedTextAsSingleToken = true;
    QuotedTextAsSingleTokenUnquot = false;
    SkipDelimiters = false;
    SkipSpaces = true;
}

std::u16string_view TNUXCustomExpressionCompiler::Delimiters()
{
    static constexpr char16_t delimiters[] = u"%=:+-\\/*;,|(){}<>[].@#$^&?!\"\u201C\u201D' \r\n\t\0_";
    // The length comes from the array, less its terminator. A view made from the pointer alone
    // would stop at the \0 inside and lose that delimiter and the underscore after it.
    return {delimiters, std::size(delimiters) - 1};
}

std::u16string_view TNUXCustomExpressionCompiler::Quotes() { return u"\"'"; }

// The length is given because the fifth character is itself a NUL, where a view made from the
// pointer would end.
std::u16string_view TNUXCustomExpressionCompiler::Spaces() { return {u" \r\n\t\0", 5}; }

TNUXExpressionElement* TNUXCustomExpressionCompiler::Compile(std::u16string_view AText, bool AOptimize,
                                                             Integer ANesting)
{
    // Checked before the size is narrowed to Integer. It throws directly because RaiseError reads
    // the scan position, which Initialize has yet to set for this text.
    if (AText.size() > size_t(NUXExpressionMaxLength))
        throw ENUXExpressionCompiler(
            Format(u"Syntax error: expression is longer than %d characters", {NUXExpressionMaxLength}));
    Initialize(AText.data(), Integer(AText.size()));
    FOptimize = AOptimize;
    FNesting = ANesting;
    FPrevSolidToken = ecsttNone;
    // The element stack owns its entries, so a compile that raises halfway frees the subtrees
    // built so far. The operators belong to the registry, so their stack must not free them.
    TNUXExpressionFastStack<TNUXExpressionElement> elements(true);
    TNUXExpressionFastStack<TNUXExpressionEvalOperator> operators(false);
    FElements = &elements;
    FOperators = &operators;
    // The members point to local stacks. This guard clears them on return and on an exception
    // alike, so that no pointer outlives the stacks.
    struct TDetach {
        TNUXCustomExpressionCompiler* Self;
        ~TDetach() { Self->FElements = nullptr, Self->FOperators = nullptr; }
    } detach{this};
    return CompileTokens();
}

TNUXExpressionElement* TNUXCustomExpressionCompiler::CompileTokens()
{
    // For 1+2*3, with * binding tighter, the text ends with 1, 2, 3 on the element stack and +, *
    // on the operator stack. The loop after this one applies * first and then +, leaving 1+(2*3)
    // as the only element.
    while (GetToken(FToken))
        if (!ProcessToken())
            RaiseError(u"Syntax Error: Unexpected token");
    FToken.Reset();
    while (FOperators->Count() > 0)
        ApplyOperator(FOperators->Pop());
    // A text such as 1 2 leaves two elements and an empty text leaves none; both are refused here.
    if (FElements->Count() != 1)
        RaiseError(u"Syntax Error: too many expressions in the string");
    return FElements->Pop();
}

bool TNUXCustomExpressionCompiler::ProcessToken()
{
    switch (FToken.TokenType) {
    case ttDelimiter: return ProcessDelimiter();
    case ttQuotedText: PushElement(New<TNUXExpressionElementConstant>(FToken.ToString())); break;
    case ttInteger:
    case ttFloat:
        if (!ProcessNumber())
            return false;
        break;
    case ttFunction: ProcessFunction(static_cast<TNUXExpressionEvalFunction*>(FToken.Context)); return true;
    case ttOperator:
        // Cast first to the base entry type, which the math dialect's lookups return, and then
        // down to the operator.
        ProcessOperator(static_cast<TNUXExpressionEvalOperator*>(static_cast<TNUXExpressionEvalFunction*>(FToken.Context)));
        return true;
    default: return false;
    }
    // Reached only by quoted text and numbers. Functions and operators set the state themselves.
    FPrevSolidToken = ecsttOperand;
    return true;
}

// Brackets leave FPrevSolidToken alone. In 2*(-1)-3 the first minus therefore still follows an
// operator and the second follows an operand, which is what a dialect needs to tell unary from
// binary.
bool TNUXCustomExpressionCompiler::ProcessDelimiter()
{
    if (*FToken.Data == u'(') {
        FOperators->Push(nullptr);
        return true;
    }
    if (*FToken.Data == u')') {
        // Applies what was pushed since the matching bracket. The nullptr marker ends the loop and
        // is popped with it, so the bracketed part is now one operand for the operators outside.
        while (TNUXExpressionEvalOperator* op = FOperators->Pop())
            ApplyOperator(op);
        return true;
    }
    return false;
}

bool TNUXCustomExpressionCompiler::ProcessNumber()
{
    const UnicodeString text = FToken.ToString();
    if (FToken.TokenType == ttInteger) {
        Integer value;
        // Digits that do not convert, such as a number beyond the range of Integer, make the token
        // unexpected; they are not tried again as a float.
        if (!TryStrToInt(text, value))
            return false;
        PushElement(New<TNUXExpressionElementConstant>(value));
    } else {
        Extended value;
        // Invariant settings keep the decimal separator the same whatever the user's locale.
        if (!TryStrToFloat(text, value, InvariantFormatSettings()))
            return false;
        PushElement(New<TNUXExpressionElementConstant>(Double(value)));
    }
    return true;
}

// The token's entry is a first choice by name; the number of arguments decides which entry of that
// name is called. The element stays in a smart pointer until it is pushed, since reading the
// arguments may raise.
void TNUXCustomExpressionCompiler::ProcessFunction(TNUXExpressionEvalFunction* AEntry)
{
    TElementPtr element(CreateFunctionElement(AEntry));
    auto* function = static_cast<TNUXExpressionElementFunction*>(element.get());
    // A name without a bracket is a call with no arguments, which is how variables are written.
    if (ScanCount() > 0 && *Scan() == u'(')
        ReadArguments(function);
    const Integer count = function->Params()->Count();
    TNUXExpressionEvalFunction* entry = AEntry;
    // Say f is registered with 1 and then with 2 parameters and the token carries the first. For
    // f(1,2) the count is 2, so the second entry takes over. If none fits, the first stays and the
    // checks below raise with its name. An entry with -1 accepts every count and is not replaced.
    if (entry->ParamCount() != -1 && entry->ParamCount() != count) {
        if (TNUXExpressionEvalFunction* overload = FOwner->Functions()->FindFunction(entry->Name(), count))
            entry = overload;
        function->SetEvalFunction(entry);
    }
    if (entry->ParamCount() != -1 && count < entry->ParamCount())
        RaiseError(Format(u"Syntax error: function \"%s\" has too small arguments", {entry->Name()}));
    if (entry->ParamCount() != -1 && count > entry->ParamCount())
        RaiseError(Format(u"Syntax error: function \"%s\" has too many arguments", {entry->Name()}));
    PushElement(element.release());
    FPrevSolidToken = ecsttOperand;
}

// Splits at commas outside nested brackets up to the ")" that closes the
// call. An argument that ends where the text does is dropped.
void TNUXCustomExpressionCompiler::ReadArguments(TNUXExpressionElementFunction* AFunction)
{
    // Steps over the opening bracket, so that it does not count towards depth and the bracket
    // closing the call is met at depth 0.
    MoveToNextSymbol();
    const char16_t* argument = Scan();
    // One past the ")" that closes a "(" opening the argument: an enclosing
    // pair goes, and only then, so (1)+(2) stays whole.
    const char16_t* pairEnd = nullptr;
    bool opensWithBracket = false;
    Integer depth = 0;
    // A token of its own: FToken keeps the function's name, which RaiseError quotes.
    TNUXParserToken token;
    while (GetToken(token)) {
        if (token.TokenType != ttDelimiter)
            continue;
        const char16_t c = *token.Data;
        if (c == u'(') {
            opensWithBracket = opensWithBracket || token.Data == argument;
            ++depth;
        } else if (c == u')' && depth > 0) {
            if (--depth == 0 && opensWithBracket && !pairEnd)
                pairEnd = token.Data + 1;
        } else if (c == u',' || c == u')') {
            // A comma at a greater depth belongs to an inner call or bracket and is left to that
            // argument's own compiler.
            if (c == u',' && depth > 0)
                continue;
            const bool last = c == u')';
            // In f() the closing bracket stands where the argument would start and nothing came
            // before it, so no argument is added. In f(1,) one is already there, so an empty
            // second one is added.
            if (!last || token.Data != argument || AFunction->Params()->Count() > 0) {
                // In f((1+2),3) the first argument starts at offset 2 and its bracket closes at 6,
                // so pairEnd is 7, where the comma stands. The pair encloses the whole argument,
                // and only 1+2 is compiled.
                const bool enclosed = pairEnd == token.Data;
                AFunction->Params()->Add(CompileArgument(argument + (enclosed ? 1 : 0), token.Data - (enclosed ? 1 : 0)));
            }
            if (last)
                return;
            argument = Scan();
            pairEnd = nullptr;
            opensWithBracket = false;
        }
    }
    if (depth > 0)
        RaiseError(u"Syntax error: Unequal brackets");
}

TNUXExpressionElement* TNUXCustomExpressionCompiler::CompileArgument(const char16_t* AFirst, const char16_t* ALast)
{
    // An empty argument becomes an empty text. Compiling it would raise, since no element would be
    // left on the stack.
    if (AFirst == ALast)
        return New<TNUXExpressionElementConstant>(UnicodeString());
    // Refused before the argument's compiler recurses: even a leaf there
    // would stand too deep.
    if (FNesting + 2 > NUXExpressionMaxDepth)
        RaiseTooDeep();
    // This compiler is still in the middle of its own text and stacks, so the argument needs
    // another. CreateCompiler is virtual, which keeps the argument in the same dialect.
    TCompilerPtr compiler(FOwner->CreateCompiler());
    return compiler->Compile(std::u16string_view(AFirst, size_t(ALast - AFirst)), FOptimize, FNesting + 1);
}

void TNUXCustomExpressionCompiler::ProcessOperator(TNUXExpressionEvalOperator* AEntry)
{
    // Operators already waiting that bind before the new one are applied first. At equal priority
    // associativity decides: in 5-3-1 the first minus is applied before the second is pushed,
    // giving (5-3)-1.
    PopBindingOperators(
        *FOperators, AEntry, AEntry->RightAssociative(),
        [](TNUXExpressionEvalOperator* AOperator) { return AOperator->Priority(); },
        [this](TNUXExpressionEvalOperator* AOperator) { ApplyOperator(AOperator); });
    FOperators->Push(AEntry);
    FPrevSolidToken = ecsttOperator;
}

void TNUXCustomExpressionCompiler::ApplyOperator(TNUXExpressionEvalOperator* AEntry)
{
    // Closing a bracket stops at its marker, so a nullptr popped at the end of the text is a
    // bracket that was never closed.
    if (!AEntry)
        RaiseError(u"Syntax error: Unequal brackets");
    TElementPtr element(New<TNUXExpressionElementOperator>(AEntry));
    auto* op = static_cast<TNUXExpressionElementOperator*>(element.get());
    const Integer count = AEntry->ParamCount();
    // Tested before any operand is popped, so a missing one is reported with the operator's name
    // and not as an empty stack.
    if (FElements->Count() < count)
        RaiseError(Format(u"Syntax error: function \"%s\" has too small arguments", {AEntry->Name()}));
    // The right operand lies on top of the stack, but item 0 must be the left one, as ToString
    // prints it.
    PopOperands(*FElements, count, [op](TNUXExpressionElement* AOperand) { op->Params()->Add(AOperand); });
    // Folding works from the inside out: in 1+2*3 first 2*3 becomes 6, then 1+6 becomes 7. An
    // error in such a calculation is raised while compiling. ProcessFunction does not fold, so a
    // constant call disappears only as an operand of a constant operator.
    if (FOptimize && element->IsConstant()) {
        Variant value;
        element->Evaluate(value);
        element.reset(New<TNUXExpressionElementConstant>(std::move(value)));
    }
    PushElement(element.release());
}

void TNUXCustomExpressionCompiler::PushElement(TNUXExpressionElement* AElement)
{
    // Owned from the first line, so a refused element is freed. The limit counts the argument
    // lists around the text as well: at nesting 3 an element of depth 4 counts as 7. A folded
    // operator arrives as a constant of depth 1.
    TElementPtr element(AElement);
    if (FNesting + element->Depth() > NUXExpressionMaxDepth)
        RaiseTooDeep();
    FElements->Push(element.release());
}

void TNUXCustomExpressionCompiler::RaiseTooDeep() const
{
    RaiseError(Format(u"Syntax error: expression is nested deeper than %d levels", {NUXExpressionMaxDepth}));
}

TNUXExpressionElementFunction* TNUXCustomExpressionCompiler::CreateFunctionElement(TNUXExpressionEvalFunction* AEntry)
{
    return New<TNUXExpressionElementFunction>(AEntry);
}

void TNUXCustomExpressionCompiler::RaiseError(const UnicodeString& AMessage) const
{
    if (ScanCount() <= 0)
        throw ENUXExpressionCompiler(AMessage);
    throw ENUXExpressionCompiler(AMessage + ExpressionScanCursorText(FToken.ToString(), Scan(), ScanCount()));
}

// --- Expression ------------------------------------------------------------------------------

TNUXCustomExpression::TNUXCustomExpression()
    : FFunctions(New<TNUXExpressionEvalFunctionList>()), FOperators(New<TNUXExpressionEvalFunctionList>())
{
}

TNUXCustomExpression::~TNUXCustomExpression()
{
    // The order matters. An uncached current tree is freed first and a cached one only forgotten,
    // to be freed with its entry. The registry goes last because the trees point into it.
    ForgetCurrent();
    TrimCache(0);
    Free(FFunctions);
    Free(FOperators);
}

void TNUXCustomExpression::RegisterFunction(const UnicodeString& AName, Integer AParamCount,
                                            bool ADependsOnParamsOnly, TNUXExpressionEvalProc AEvalProc,
                                            TObject* AEvalObject)
{
    // Only the same name with the same count is refused. Variables are stored here with 0
    // parameters, so a function without parameters cannot take a variable's name.
    if (FFunctions->FindFunction(AName, AParamCount))
        throw ENUXExpression(
            Format(u"The \"%s\" function with %d arguments already registered", {AName, AParamCount}));
    FFunctions->Add(New<TNUXExpressionEvalFunction>(AName, AEvalProc, AEvalObject, AParamCount, ADependsOnParamsOnly));
}

void TNUXCustomExpression::RegisterOperator(const UnicodeString& AName, Integer AParamCount, Integer APriority,
                                            TNUXExpressionEvalProc AEvalProc, TObject* AEvalObject)
{
    // Operators are parsed and printed only as prefix or infix, which leaves no form for other
    // counts.
    if (AParamCount != 1 && AParamCount != 2)
        throw ENUXExpression(u"Operator must have 1 or 2 arguments");
    FOperators->Add(New<TNUXExpressionEvalOperator>(AName, AEvalProc, AEvalObject, AParamCount, APriority));
    FMaxOperatorLength = std::max(FMaxOperatorLength, Integer(AName.size()));
}

void TNUXCustomExpression::RegisterVariable(const UnicodeString& AName, const Variant* AValue)
{
    // Stricter than RegisterFunction: a function of this name blocks the variable whatever its
    // parameter count.
    if (FFunctions->FindByName(AName))
        throw ENUXExpression(Format(u"The \"%s\" variable already registered", {AName}));
    FFunctions->Add(New<TNUXExpressionEvalVariable>(AName, AValue));
}

// The text is compiled before the cache makes room for it, so a text that
// fails evicts nothing and leaves no current tree behind.
void TNUXCustomExpression::Compile(const UnicodeString& AText, bool AOptimize)
{
    // Without a cache the expression owns the tree itself. The old one is dropped before
    // compiling, so a failure leaves no current tree, while FText already holds the new text.
    if (FCacheSize == 0) {
        ForgetCurrent();
        FText = AText;
        FTextEntry = -1;
        FCurrent = CompileText(AText, AOptimize);
        return;
    }
    // Exact texts: quoted text is part of the value.
    for (size_t i = 0; i < FCache.size(); ++i)
        if (SameUnits(FCache[i].Text, AText)) {
            // The text alone is the key: a hit gives the tree as it was compiled, whatever
            // AOptimize says now. The entry keeps its place, so entries leave in the order they
            // came and not by last use.
            ForgetCurrent();
            FCurrent = FCache[i].Tree;
            FCurrentCached = true;
            FTextEntry = Integer(i);
            return;
        }
    ForgetCurrent();
    // A text that fails is still the text compiled last.
    FText = AText;
    // Makes CurrentText read FText while the compiler runs, and afterwards too if it raises.
    FTextEntry = -1;
    TElementPtr tree(CompileText(AText, AOptimize));
    // Leaves room for one more: with a cache size of 2 and two entries, the older goes and the new
    // tree gets index 1.
    TrimCache(size_t(FCacheSize) - 1);
    // The smart pointer lets go of the tree only after the entry is stored, so a push that raises
    // does not lose it.
    FCache.push_back({std::move(FText), tree.get()});
    FText.clear();
    FTextEntry = Integer(FCache.size() - 1);
    FCurrent = tree.release();
    FCurrentCached = true;
}

void TNUXCustomExpression::Evaluate(Variant& AResult)
{
    if (!FCurrent)
        throw ENUXExpression(u"Expression not compiled");
    FCurrent->Evaluate(AResult);
}

void TNUXCustomExpression::Evaluate(const UnicodeString& AText, Variant& AResult)
{
    // Without a cache each call compiles anew, even when the text is the same as before.
    Compile(AText, FCacheSize > 0);
    Evaluate(AResult);
}

UnicodeString TNUXCustomExpression::ToString() const { return FCurrent ? TextOf(FCurrent) : UnicodeString(); }

void TNUXCustomExpression::SetCacheSize(Byte AValue)
{
    // Setting 0 empties the cache. If the current tree was cached it goes too, and Evaluate
    // without a text raises until the next Compile; a tree owned directly stays.
    TrimCache(AValue);
    FCacheSize = AValue;
}

TNUXCustomExpressionCompiler* TNUXCustomExpression::CreateCompiler()
{
    return New<TNUXCustomExpressionCompiler>(this);
}

TNUXExpressionElement* TNUXCustomExpression::CompileText(const UnicodeString& AText, bool AOptimize)
{
    TCompilerPtr compiler(CreateCompiler());
    return compiler->Compile(AText, AOptimize);
}

void TNUXCustomExpression::ForgetCurrent()
{
    // A cached tree belongs to its entry. Freeing it here would leave the cache with a dead
    // pointer.
    if (!FCurrentCached)
        Free(FCurrent);
    FCurrent = nullptr;
    FCurrentCached = false;
}

void TNUXCustomExpression::TrimCache(size_t ACount)
{
    while (FCache.size() > ACount) {
        // Keeps CurrentText right while the entries move down. The text of a dropped entry is
        // saved to FText; otherwise the index follows its entry, so 2 becomes 0 after two drops.
        if (FTextEntry == 0)
            FText = std::move(FCache.front().Text), FTextEntry = -1;
        else if (FTextEntry > 0)
            --FTextEntry;
        // The tree is about to be freed, so it must stop being the current one first.
        if (FCache.front().Tree == FCurrent)
            FCurrent = nullptr, FCurrentCached = false;
        Free(FCache.front().Tree);
        FCache.erase(FCache.begin());
    }
}

} // namespace v3
