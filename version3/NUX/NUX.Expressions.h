#pragma once
// ORVO3SE's expression engine: a registry of named functions, variables and
// operators, a shunting-yard compiler over TNUXParser that turns a text into a
// tree of elements once, and an optional cache of compiled trees keyed by
// their text. It knows no arithmetic: a dialect (NUX.Expressions.Math)
// registers the entries and scans the tokens.
//
// Quoted text keeps its quotes ('ab' is a text of four chars), trees print
// without blanks (1+(2*3)), and a name is registered once. Constants fold
// only when compiling with Optimize, which Evaluate (text) asks for exactly
// when a cache is used.
//
// Texts come from skins, so the compiler bounds them: at most
// NUXExpressionMaxLength chars and trees at most NUXExpressionMaxDepth
// elements deep (arguments count as one level each), which keeps compiling,
// evaluating, printing and freeing a tree (all recursive) off the end of the
// stack.
#include <string_view>
#include <vector>

#include "Common/Common.ExpressionErrors.h"
#include "platform/classes/Object.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"
#include "version3/NUX/NUX.Classes.h"
#include "version3/NUX/NUX.Parsers.h"

namespace v3 {

// Errors of use: registration, evaluation without a tree.
DECLARE_EXCEPTION(ENUXExpression, Exception);
// Compile errors.
DECLARE_EXCEPTION(ENUXExpressionCompiler, Exception);

using ::NUXExpressionMaxDepth;
using ::NUXExpressionMaxLength;

// The token kinds that dialects add to those of TNUXParser.
inline constexpr Integer ttFunction = 6; // Context: the entry
inline constexpr Integer ttOperator = 7; // Context: the operator entry
inline constexpr Integer ttFloat = 8;
inline constexpr Integer ttInteger = 9;

class TNUXCustomExpression;
class TNUXExpressionElements;

// What an element or an entry is, told once when it is made, so that a walk
// over a tree reads a byte instead of asking each element for its class.
// Dialects number theirs from eekDialect (elements) and efkDialect (entries).
inline constexpr Byte eekOther = 0;
inline constexpr Byte eekConstant = 1;
inline constexpr Byte eekCall = 2;
inline constexpr Byte eekDialect = 3;
inline constexpr Byte efkOther = 0;
inline constexpr Byte efkDialect = 1;

// Evaluates the (unevaluated) parameters it needs and writes the result.
using TNUXExpressionEvalProc = void (*)(TObject* AEvalObject, TNUXExpressionElements* AParams, Variant& AResult);

class TNUXExpressionEvalFunction : public TObject {
    DECLARE_CLASS(TNUXExpressionEvalFunction, TObject)
public:
    // AParamCount -1: any number, unchecked.
    TNUXExpressionEvalFunction(UnicodeString AName, TNUXExpressionEvalProc AEvalProc, TObject* AEvalObject,
                               Integer AParamCount, bool ADependsOnParamsOnly);

    const UnicodeString& Name() const { return FName; }
    TNUXExpressionEvalProc EvalProc() const { return FEvalProc; }
    TObject* EvalObject() const { return FEvalObject; }
    Integer ParamCount() const { return FParamCount; }
    // The result depends on the arguments alone: a call of constants folds.
    bool DependsOnParamsOnly() const { return FDependsOnParamsOnly; }
    Byte Kind() const { return FKind; }
    void Call(TNUXExpressionElements* AParams, Variant& AResult) const { FEvalProc(FEvalObject, AParams, AResult); }

protected:
    UnicodeString FName;
    TNUXExpressionEvalProc FEvalProc;
    TObject* FEvalObject;
    Integer FParamCount;
    bool FDependsOnParamsOnly;
    Byte FKind = efkOther;
};

// Unary operators associate to the right, binary ones to the left.
class TNUXExpressionEvalOperator : public TNUXExpressionEvalFunction {
    DECLARE_CLASS(TNUXExpressionEvalOperator, TNUXExpressionEvalFunction)
public:
    TNUXExpressionEvalOperator(UnicodeString AName, TNUXExpressionEvalProc AEvalProc, TObject* AEvalObject,
                               Integer AParamCount, Integer APriority);

    bool RightAssociative() const { return FParamCount == 1; }
    // Higher binds tighter.
    Integer Priority() const { return FPriority; }

private:
    Integer FPriority;
};

// Yields the variant that the registrant owns, read at every evaluation.
class TNUXExpressionEvalVariable : public TNUXExpressionEvalFunction {
    DECLARE_CLASS(TNUXExpressionEvalVariable, TNUXExpressionEvalFunction)
public:
    TNUXExpressionEvalVariable(UnicodeString AName, const Variant* AValue);

private:
    static void Copy(TObject* AEvalObject, TNUXExpressionElements* AParams, Variant& AResult);
    const Variant* FValue;
};

// Owns its entries, in registration order; names compare with SameTextASCII.
class TNUXExpressionEvalFunctionList : public TNUXObjectList {
    DECLARE_CLASS(TNUXExpressionEvalFunctionList, TNUXObjectList)
public:
    TNUXExpressionEvalFunction* Get(Integer AIndex) const
    {
        return static_cast<TNUXExpressionEvalFunction*>(GetItem(AIndex));
    }
    // The first entry of that name and parameter count, else nullptr.
    TNUXExpressionEvalFunction* FindFunction(std::u16string_view AName, Integer AParamCount) const;
    // The first entry of that name, whatever its parameter count.
    TNUXExpressionEvalFunction* FindByName(std::u16string_view AName) const;
};

class TNUXExpressionElement : public TObject {
    DECLARE_CLASS(TNUXExpressionElement, TObject)
public:
    using TObject::ToString;
    explicit TNUXExpressionElement(Byte AKind = eekOther) : FKind(AKind) {}
    Byte Kind() const { return FKind; }
    virtual bool IsConstant() const = 0;
    virtual void Evaluate(Variant& AResult) = 0;
    virtual void ToString(UnicodeString& AResult) const = 0;
    // 1 for a leaf.
    virtual Integer Depth() const { return 1; }

private:
    const Byte FKind;
};

class TNUXExpressionElementConstant : public TNUXExpressionElement {
    DECLARE_CLASS(TNUXExpressionElementConstant, TNUXExpressionElement)
public:
    explicit TNUXExpressionElementConstant(Variant AValue)
        : TNUXExpressionElement(eekConstant), FValue(std::move(AValue))
    {
    }
    bool IsConstant() const override { return true; }
    void Evaluate(Variant& AResult) override { AResult = FValue; }
    // The value's text in the invariant format.
    void ToString(UnicodeString& AResult) const override;
    const Variant& Value() const { return FValue; }

private:
    Variant FValue;
};

// An ordered list of elements that it owns.
class TNUXExpressionElements : public TObject {
    DECLARE_CLASS(TNUXExpressionElements, TObject)
public:
    TNUXExpressionElements() = default;
    TNUXExpressionElements(const TNUXExpressionElements&) = delete;
    TNUXExpressionElements& operator=(const TNUXExpressionElements&) = delete;
    ~TNUXExpressionElements() override;

    Integer Count() const { return Integer(FList.size()); }
    TNUXExpressionElement* Items(Integer AIndex) const { return FList.at(size_t(AIndex)); }
    // Item AIndex evaluated: the routines' shorthand.
    Variant Value(Integer AIndex) const;
    void Add(TNUXExpressionElement* AElement);
    bool IsConstant() const;
    // The deepest item's depth, 0 without items.
    Integer Depth() const;
    // The items' texts joined by ",".
    UnicodeString Text() const;

private:
    std::vector<TNUXExpressionElement*> FList;
};

class TNUXExpressionElementFunction : public TNUXExpressionElement {
    DECLARE_CLASS(TNUXExpressionElementFunction, TNUXExpressionElement)
public:
    explicit TNUXExpressionElementFunction(TNUXExpressionEvalFunction* AEvalFunction,
                                           Byte AKind = eekCall)
        : TNUXExpressionElement(AKind), FEvalFunction(AEvalFunction)
    {
    }
    bool IsConstant() const override;
    void Evaluate(Variant& AResult) override { FEvalFunction->Call(&FParams, AResult); }
    // The name, then "(" + the arguments' texts joined by "," + ")" when it has any.
    void ToString(UnicodeString& AResult) const override;
    Integer Depth() const override { return FParams.Depth() + 1; }

    TNUXExpressionEvalFunction* EvalFunction() const { return FEvalFunction; }
    void SetEvalFunction(TNUXExpressionEvalFunction* AValue) { FEvalFunction = AValue; }
    TNUXExpressionElements* Params() { return &FParams; }
    const TNUXExpressionElements* Params() const { return &FParams; }

private:
    TNUXExpressionEvalFunction* FEvalFunction;
    TNUXExpressionElements FParams;
};

class TNUXExpressionElementOperator : public TNUXExpressionElementFunction {
    DECLARE_CLASS(TNUXExpressionElementOperator, TNUXExpressionElementFunction)
public:
    using TNUXExpressionElementFunction::TNUXExpressionElementFunction;
    // left + name + right, or name + operand; operands that are operators in
    // brackets.
    void ToString(UnicodeString& AResult) const override;
};

// The compiler's stacks: room for 16 entries that doubles when full.
template <class T>
class TNUXExpressionFastStack {
public:
    // An owner frees the entries still on it.
    explicit TNUXExpressionFastStack(bool AOwnsEntries) : FOwnsEntries(AOwnsEntries) { FEntries.reserve(16); }
    TNUXExpressionFastStack(const TNUXExpressionFastStack&) = delete;
    TNUXExpressionFastStack& operator=(const TNUXExpressionFastStack&) = delete;
    ~TNUXExpressionFastStack()
    {
        if (FOwnsEntries)
            for (T* entry : FEntries)
                Free(entry);
    }

    Integer Count() const { return Integer(FEntries.size()); }
    void Push(T* AEntry) { FEntries.push_back(AEntry); }
    T* Pop()
    {
        T* entry = Peek();
        FEntries.pop_back();
        return entry;
    }
    T* Peek() const
    {
        if (FEntries.empty())
            throw Exception(u"Stack is empty");
        return FEntries.back();
    }

private:
    std::vector<T*> FEntries;
    bool FOwnsEntries;
};

enum TNUXExpressionCompilerSolidTokenType { ecsttNone, ecsttOperand, ecsttOperator };

// Compiles one text for one expression: a new compiler for each text, each
// argument of a call included. Dialects override ReadToken to give the token
// kinds 6 to 9.
class TNUXCustomExpressionCompiler : public TNUXParser {
    DECLARE_CLASS(TNUXCustomExpressionCompiler, TNUXParser)
public:
    explicit TNUXCustomExpressionCompiler(TNUXCustomExpression* AOwner);
    // The tree of the text, which the caller keeps alive; the caller owns the
    // tree. ANesting: how many argument lists the text stands in.
    TNUXExpressionElement* Compile(std::u16string_view AText, bool AOptimize, Integer ANesting = 0);

    TNUXCustomExpression* Owner() const { return FOwner; }
    TNUXExpressionCompilerSolidTokenType PrevSolidToken() const { return FPrevSolidToken; }
    bool Optimize() const { return FOptimize; }

    // The parser settings of the engine.
    static std::u16string_view Delimiters();
    static std::u16string_view Quotes();
    static std::u16string_view Spaces();

protected:
    // For compilers with other parser settings.
    TNUXCustomExpressionCompiler(TNUXCustomExpression* AOwner, std::u16string_view ADelimiters,
                                 std::u16string_view AQuotes, std::u16string_view ASpaces);
    // The element of a function token.
    virtual TNUXExpressionElementFunction* CreateFunctionElement(TNUXExpressionEvalFunction* AEntry);
    // Raises ENUXExpressionCompiler; while text remains after the current
    // token, with that token and the next 16 chars of the text.
    [[noreturn]] void RaiseError(const UnicodeString& AMessage) const;
    // The tree of the initialized text; a dialect with another grammar (the
    // format strings) reads the tokens itself.
    virtual TNUXExpressionElement* CompileTokens();
    // A call of the entry: its arguments when "(" follows, checked against
    // the entry's parameter count, then pushed.
    void ProcessFunction(TNUXExpressionEvalFunction* AEntry);
    // Refuses an element that would stand too deep.
    void PushElement(TNUXExpressionElement* AElement);
    TNUXExpressionFastStack<TNUXExpressionElement>* Elements() const { return FElements; }
    Integer Nesting() const { return FNesting; }
    TNUXParserToken FToken;

private:
    bool ProcessToken();
    bool ProcessDelimiter();
    bool ProcessNumber();
    void ProcessOperator(TNUXExpressionEvalOperator* AEntry);
    void ApplyOperator(TNUXExpressionEvalOperator* AEntry);
    void ReadArguments(TNUXExpressionElementFunction* AFunction);
    TNUXExpressionElement* CompileArgument(const char16_t* AFirst, const char16_t* ALast);
    [[noreturn]] void RaiseTooDeep() const;

    TNUXCustomExpression* FOwner;
    TNUXExpressionFastStack<TNUXExpressionElement>* FElements = nullptr;
    // nullptr stands for an opening bracket.
    TNUXExpressionFastStack<TNUXExpressionEvalOperator>* FOperators = nullptr;
    TNUXExpressionCompilerSolidTokenType FPrevSolidToken = ecsttNone;
    bool FOptimize = false;
    Integer FNesting = 0;
};

class TNUXCustomExpression : public TObject {
    DECLARE_CLASS(TNUXCustomExpression, TObject)
public:
    TNUXCustomExpression();
    TNUXCustomExpression(const TNUXCustomExpression&) = delete;
    TNUXCustomExpression& operator=(const TNUXCustomExpression&) = delete;
    ~TNUXCustomExpression() override;

    // Functions of one name may differ in their parameter counts.
    void RegisterFunction(const UnicodeString& AName, Integer AParamCount, bool ADependsOnParamsOnly,
                          TNUXExpressionEvalProc AEvalProc, TObject* AEvalObject);
    // One unary and one binary operator of a name.
    void RegisterOperator(const UnicodeString& AName, Integer AParamCount, Integer APriority,
                          TNUXExpressionEvalProc AEvalProc, TObject* AEvalObject);
    // AValue stays the caller's and must outlive the evaluations.
    void RegisterVariable(const UnicodeString& AName, const Variant* AValue);

    // Makes the text's tree the current one; after a failure there is none.
    void Compile(const UnicodeString& AText, bool AOptimize);
    void Evaluate(Variant& AResult);
    // Compiles with Optimize exactly when a cache is used.
    void Evaluate(const UnicodeString& AText, Variant& AResult);
    // The current tree's text, or "".
    UnicodeString ToString() const override;

    Byte CacheSize() const { return FCacheSize; }
    void SetCacheSize(Byte AValue);

    virtual TNUXCustomExpressionCompiler* CreateCompiler();
    TNUXExpressionEvalFunctionList* Functions() const { return FFunctions; }
    TNUXExpressionEvalFunctionList* Operators() const { return FOperators; }
    // The longest operator name, for the dialects' scanners.
    Integer MaxOperatorLength() const { return FMaxOperatorLength; }
    // The current tree, or nullptr.
    TNUXExpressionElement* Current() const { return FCurrent; }
    // The text compiled last, also when it failed or has no tree; the cache
    // keeps it where it can, so that it is not copied per compile.
    const UnicodeString& CurrentText() const { return FTextEntry < 0 ? FText : FCache[size_t(FTextEntry)].Text; }

private:
    struct TCacheEntry {
        UnicodeString Text;
        TNUXExpressionElement* Tree;
    };
    TNUXExpressionElement* CompileText(const UnicodeString& AText, bool AOptimize);
    void ForgetCurrent();
    void TrimCache(size_t ACount);

    TNUXExpressionEvalFunctionList* FFunctions;
    TNUXExpressionEvalFunctionList* FOperators;
    std::vector<TCacheEntry> FCache; // oldest first
    TNUXExpressionElement* FCurrent = nullptr;
    bool FCurrentCached = false; // the cache owns FCurrent
    UnicodeString FText;         // CurrentText when no entry holds it
    Integer FTextEntry = -1;
    Byte FCacheSize = 0;
    Integer FMaxOperatorLength = 0;
};

} // namespace v3
