#pragma once
// The expression engine: a registry of named functions, variables and
// operators, a shunting-yard compiler over TNUXParser that turns a text into
// a tree of elements once, constant folding, and an optional cache of
// compiled trees keyed by their text. It knows no arithmetic: a dialect
// (NUX.Expressions.Math) registers the entries and scans the tokens, and may
// give entries numeric kernels, from which a cached tree of numbers gets a
// compiled form that evaluates without building a Variant per element.
//
// Texts come from skins, so the compiler bounds them: at most
// NUXExpressionMaxLength chars and trees at most NUXExpressionMaxDepth
// elements deep, which keeps evaluating, printing and freeing a tree (all
// recursive) off the end of the stack.
#include <memory>
#include <string_view>
#include <vector>

#include "Common/Common.ExpressionErrors.h"
#include "NUX/Base/NUX.Classes.Collections.h"
#include "NUX/Base/NUX.Parsers.h"
#include "platform/classes/Object.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"

DECLARE_EXCEPTION(ENUXExpression, Exception);
DECLARE_EXCEPTION(ENUXExpressionCompiler, Exception);

// The token kinds that dialects add to those of TNUXParser.
inline constexpr Integer etkFunction = 6; // Context: the entry
inline constexpr Integer etkOperator = 7; // Context: the operator entry
inline constexpr Integer etkReal = 8;
inline constexpr Integer etkInteger = 9;

class TNUXCustomExpression;
class TNUXCustomExpressionCompiler;
class TNUXExpressionElement;
class TNUXExpressionElements;

class TNUXExpressionProgram;

// Evaluates the (unevaluated) parameters it needs and writes the result.
using TNUXExpressionEvalProc = TEvent<void(TNUXExpressionElements* AParams, Variant& AResult)>;

// A number of the compiled form, kept with the Variant type that the tree
// gives the same value.
struct TNUXExpressionNumber {
    enum TKind : Byte { nkInteger, nkInt64, nkDouble };
    TKind Kind = nkInteger;
    Int64 Int = 0;
    Double Float = 0;
    Double AsDouble() const { return Kind == nkDouble ? Float : Double(Int); }
};

// An entry's work on evaluated numbers, with the result its proc gives them.
// False where the proc would do otherwise (raise, or give a type the form
// does not carry): the tree then evaluates instead, so kernels must not
// have effects. AResult is AParams[0]: a kernel reads its parameters first.
using TNUXExpressionNumericKernel = bool (*)(const TNUXExpressionNumber* AParams, TNUXExpressionNumber& AResult);

// What an element or an entry is, for the loops that tell a tree's parts apart
// once per part without a virtual call (a dialect's text of a template). A
// class that such a loop knows gives its kind when constructed, and a
// subclass is of its parent's kind. Dialects number their own classes from
// eekDialect (elements) and efkDialect (entries) on.
inline constexpr Byte eekOther = 0;
inline constexpr Byte eekConstant = 1;
inline constexpr Byte eekCall = 2; // evaluates as its entry: functions and operators
inline constexpr Byte eekDialect = 3;
inline constexpr Byte efkOther = 0;
inline constexpr Byte efkDialect = 1;

class TNUXExpressionEvalFunction : public TObject {
    DECLARE_CLASS(TNUXExpressionEvalFunction, TObject)
public:
    TNUXExpressionEvalFunction(UnicodeString AName, TNUXExpressionEvalProc AProc, Integer AParamsCount,
                               bool ADependsFromParametersOnly, Byte ACategory);
    // "Max(A,B)", "Sum(..)", "Pi".
    UnicodeString ToString() const override;

    UnicodeString FName;
    TNUXExpressionEvalProc FProc;
    Byte FCategory;
    Integer FParamsCount; // negative: any number
    bool FDependsFromParametersOnly;
    Byte FKind = efkOther;
    TNUXExpressionNumericKernel FNumeric = nullptr;
};

enum TNUXExpressionEvalOperatorAssociativity { eoaLeftToRight, eoaRightToLeft };

class TNUXExpressionEvalOperator : public TNUXExpressionEvalFunction {
    DECLARE_CLASS(TNUXExpressionEvalOperator, TNUXExpressionEvalFunction)
public:
    TNUXExpressionEvalOperator(UnicodeString AName, TNUXExpressionEvalProc AProc, Integer AParamsCount,
                               Integer APriority);

    TNUXExpressionEvalOperatorAssociativity FAssociativity;
    Integer FPriority; // higher binds tighter
};

// Yields the content of a variant that the registering code owns.
class TNUXExpressionEvalVariable : public TNUXExpressionEvalFunction {
    DECLARE_CLASS(TNUXExpressionEvalVariable, TNUXExpressionEvalFunction)
public:
    TNUXExpressionEvalVariable(UnicodeString AName, Variant* AValue);

    Variant* FValue;

private:
    void Copy(TNUXExpressionElements* AParams, Variant& AResult);
};

// Owns its entries, in registration order; names match ignoring the case of
// ASCII letters only.
class TNUXExpressionEvalFunctionList : public TNUXObjectList<TNUXExpressionEvalFunction> {
    DECLARE_CLASS(TNUXExpressionEvalFunctionList, TNUXObjectList<TNUXExpressionEvalFunction>)
public:
    // The first entry of that name and parameter count; no remaps.
    bool Find(std::u16string_view AName, Integer AParamsCount, TNUXExpressionEvalFunction*& AFunction) const;
    // The first entry of that name, else the remapped one.
    bool Find(std::u16string_view AName, TNUXExpressionEvalFunction*& AFunction) const;
    void AddRemap(std::u16string_view AOldName, TNUXExpressionEvalFunction* AFunction);
    // Drops the remaps to the entry.
    void RemoveRemaps(TNUXExpressionEvalFunction* AFunction);
    // The longest name: dialects scan operator runs no further.
    Integer MaxNameLength() const;

private:
    // Keys are the old names upper-cased.
    std::vector<std::pair<UnicodeString, TNUXExpressionEvalFunction*>> FRemap;
};

class TNUXExpressionElement : public TObject {
    DECLARE_CLASS(TNUXExpressionElement, TObject)
public:
    using TObject::ToString;
    explicit TNUXExpressionElement(Byte AKind = eekOther) : FKind(AKind) {}
    Byte Kind() const { return FKind; }
    virtual bool IsConstant() const = 0;
    // Folds the constant parts below this element.
    virtual void Optimize() {}
    virtual void Evaluate(Variant& AResult) = 0;
    virtual UnicodeString ToString(const TNUXCustomExpression* AOwner) const = 0;
    // Whether the tree refers to the entry.
    virtual bool Uses(const TNUXExpressionEvalFunction* AEntry) const { return false; }
    // 1 for a leaf.
    virtual Integer Depth() const { return 1; }

private:
    const Byte FKind;
};

class TNUXExpressionElementConstant : public TNUXExpressionElement {
    DECLARE_CLASS(TNUXExpressionElementConstant, TNUXExpressionElement)
public:
    explicit TNUXExpressionElementConstant(Variant AValue) : TNUXExpressionElement(eekConstant), FValue(std::move(AValue))
    {
    }
    bool IsConstant() const override { return true; }
    void Evaluate(Variant& AResult) override { AResult = FValue; }
    UnicodeString ToString(const TNUXCustomExpression* AOwner) const override;

    Variant FValue;
};

// An ordered list of elements that it owns.
class TNUXExpressionElements : public TObject {
    DECLARE_CLASS(TNUXExpressionElements, TObject)
public:
    using TObject::ToString;
    TNUXExpressionElements() = default;
    TNUXExpressionElements(const TNUXExpressionElements&) = delete;
    TNUXExpressionElements& operator=(const TNUXExpressionElements&) = delete;
    ~TNUXExpressionElements() override;

    Integer Count() const { return Integer(FList.size()); }
    TNUXExpressionElement* Items(Integer AIndex) const { return FList.at(size_t(AIndex)); }
    TNUXExpressionElement* GetItem(Integer AIndex) const { return Items(AIndex); }
    // The elements in order, for range loops.
    auto begin() const { return FList.begin(); }
    auto end() const { return FList.end(); }
    // Evaluates one parameter: the routines' shorthand.
    Variant Value(Integer AIndex) const;
    void Add(TNUXExpressionElement* AElement);
    // Frees the element at the index (and removes it, or puts AElement there).
    void Delete(Integer AIndex);
    void Replace(Integer AIndex, TNUXExpressionElement* AElement);
    // Replaces every constant sub-tree by one constant element.
    void Fold();
    bool IsConstant() const;
    UnicodeString ToString(const TNUXCustomExpression* AOwner) const;

private:
    friend class TNUXExpressionElementFunction;
    friend class TNUXCustomExpression;
    std::vector<TNUXExpressionElement*> FList;
};

class TNUXExpressionElementFunction : public TNUXExpressionElement {
    DECLARE_CLASS(TNUXExpressionElementFunction, TNUXExpressionElement)
public:
    // Raises ENUXExpressionCompiler "EvalFunc not assigned" without an entry.
    explicit TNUXExpressionElementFunction(TNUXExpressionEvalFunction* AEvalFunc);
    bool IsConstant() const override;
    void Optimize() override { FParams.Fold(); }
    void Evaluate(Variant& AResult) override;
    UnicodeString ToString(const TNUXCustomExpression* AOwner) const override;
    bool Uses(const TNUXExpressionEvalFunction* AEntry) const override;
    Integer Depth() const override;

    TNUXExpressionEvalFunction* FEvalFunc;
    TNUXExpressionElements FParams;
};

class TNUXExpressionElementOperator : public TNUXExpressionElementFunction {
    DECLARE_CLASS(TNUXExpressionElementOperator, TNUXExpressionElementFunction)
public:
    using TNUXExpressionElementFunction::TNUXExpressionElementFunction;
    UnicodeString ToString(const TNUXCustomExpression* AOwner) const override;
};

// The compiler's stacks: an array of 16 slots that doubles when full.
template <class T>
class TNUXExpressionFastStack : public TObject {
public:
    explicit TNUXExpressionFastStack(bool AOwnObjects) : FOwnObjects(AOwnObjects) { FBuffer.reserve(16); }
    TNUXExpressionFastStack(const TNUXExpressionFastStack&) = delete;
    TNUXExpressionFastStack& operator=(const TNUXExpressionFastStack&) = delete;
    ~TNUXExpressionFastStack() override
    {
        if (FOwnObjects)
            FreeObjects();
    }

    Integer Count() const { return Integer(FBuffer.size()); }
    void Push(T* AItem) { FBuffer.push_back(AItem); }
    T* Pop()
    {
        T* item = Peek();
        FBuffer.pop_back();
        return item;
    }
    T* Peek() const
    {
        if (FBuffer.empty())
            throw Exception(u"Stack is empty");
        return FBuffer.back();
    }
    void FreeObjects()
    {
        while (!FBuffer.empty())
            Free(Pop());
    }

private:
    std::vector<T*> FBuffer;
    bool FOwnObjects;
};

enum TNUXExpressionCompilerSolidTokenType { ecsttNone, ecsttOperand, ecsttOperator };

// One compilation at a time. Dialects override ReadToken to produce the
// token kinds 6 to 9.
class TNUXCustomExpressionCompiler : public TNUXParser {
    DECLARE_CLASS(TNUXCustomExpressionCompiler, TNUXParser)
public:
    // ADepth: how deep the argument list being compiled is nested.
    explicit TNUXCustomExpressionCompiler(TNUXCustomExpression* AOwner, Integer ADepth = 0);
    // The root element of the text set by Initialize; the caller owns it.
    virtual TNUXExpressionElement* Compile();

    TNUXCustomExpression* Owner() const { return FOwner; }
    TNUXExpressionCompilerSolidTokenType PrevSolidToken() const { return FPrevSolidToken; }
    const TNUXParserToken& Token() const { return FToken; }

protected:
    static std::u16string_view GetDelimiters();
    static std::u16string_view GetQuotes();
    static std::u16string_view GetSpaces();
    virtual TNUXExpressionElement* DoCompile();
    // The base accepts "(" and ")".
    virtual bool ProcessDelimiter(const TNUXParserToken& AToken);
    // The element classes of function and operator tokens.
    virtual TNUXExpressionElementFunction* CreateFunctionElement(TNUXExpressionEvalFunction* AEntry);
    virtual TNUXExpressionElementOperator* CreateOperatorElement(TNUXExpressionEvalOperator* AEntry);
    // Raises ENUXExpressionCompiler with the token and the next 16 chars of
    // the text when some remain.
    [[noreturn]] void RaiseError(const UnicodeString& AMessage) const;

private:
    bool ProcessToken();
    void ProcessFunction(TNUXExpressionEvalFunction* AEntry);
    void ProcessOperator(TNUXExpressionEvalOperator* AEntry);
    void OutputOperator(TNUXExpressionEvalOperator* AEntry);
    void PushOutput(TNUXExpressionElement* AElement);
    // Compiles one argument's text with a fresh compiler.
    TNUXExpressionElement* CompileArgument(const char16_t* AFirst, const char16_t* ALast);

    TNUXCustomExpression* FOwner;
    Integer FDepth;
    TNUXExpressionFastStack<TNUXExpressionElement>* FOutputBuffer = nullptr;
    TNUXExpressionFastStack<TNUXExpressionEvalOperator>* FOperatorStack = nullptr;
    TNUXExpressionCompilerSolidTokenType FPrevSolidToken = ecsttNone;
    TNUXParserToken FToken;
};

class TNUXCustomExpression : public TObject {
    DECLARE_CLASS(TNUXCustomExpression, TObject)
public:
    TNUXCustomExpression();
    TNUXCustomExpression(const TNUXCustomExpression&) = delete;
    TNUXCustomExpression& operator=(const TNUXCustomExpression&) = delete;
    ~TNUXCustomExpression() override;

    // A function of 0 parameters whose result does not depend on parameters only.
    void RegisterFunction(const UnicodeString& AName, TNUXExpressionEvalProc AProc, Byte ACategory = 0);
    void RegisterFunction(const UnicodeString& AName, TNUXExpressionEvalProc AProc, Integer AParamsCount,
                          bool ADependsFromParametersOnly, Byte ACategory = 0);
    void RegisterFunctionRemap(const UnicodeString& AOldName, const UnicodeString& ANewName);
    void RegisterOperator(const UnicodeString& AName, TNUXExpressionEvalProc AProc, Integer AParamsCount,
                          Integer APriority);
    // AValue stays the caller's; registering a variable again replaces it.
    void RegisterVariable(const UnicodeString& AName, Variant* AValue);
    // Also drops the current and the cached trees that use the entry, so
    // none is left pointing at it.
    void UnregisterFunctionOrVariable(const UnicodeString& AName);

    // A compiler may yield no tree (a text that compiles to nothing).
    void Compile(const UnicodeString& S);
    void Optimize();
    Variant Evaluate();
    Variant Evaluate(const UnicodeString& S);
    // The text form of the compiled tree.
    UnicodeString ToString() const override;

    Byte CacheSize() const { return FCacheSize; }
    void SetCacheSize(Byte AValue);

    virtual TNUXCustomExpressionCompiler* CreateCompiler(Integer ADepth = 0);
    const TNUXExpressionEvalFunctionList* KnownFunctions() const { return FKnownFunctions; }
    // The current tree, or nullptr.
    TNUXExpressionElement* Compiled() const { return FCompiled; }
    // The text compiled last, also when its tree failed or was dropped.
    const UnicodeString& CompiledText() const { return FTextEntry < 0 ? FText : FCache[size_t(FTextEntry)].Text; }
    const TNUXExpressionEvalFunctionList* KnownOperators() const { return FKnownOperators; }
    // The longest operator name, for the dialects' scanners.
    Integer MaxOperatorLength() const { return FMaxOperatorLength; }

protected:
    // Appends an entry that a dialect made (the list owns it).
    void AddFunction(TNUXExpressionEvalFunction* AFunction) { FKnownFunctions->Add(AFunction); }
    // Whether a cached tree belongs to the text; ignores case here.
    virtual bool IsSameCacheText(const UnicodeString& ACached, const UnicodeString& S) const;

private:
    struct TCacheEntry {
        UnicodeString Text;
        TNUXExpressionElement* Tree;
        // nullptr when the tree has elements without a numeric form.
        std::unique_ptr<TNUXExpressionProgram> Program;
    };
    TNUXExpressionElement* CompileText(const UnicodeString& S);
    void TakeCacheEntry(std::vector<TCacheEntry>::iterator AEntry);
    // S by the dialect's comparison, else a new entry: no entry holds its bytes.
    void CompileIntoCache(const UnicodeString& S);
    void FreeCompiled();
    void TrimCache(size_t ACount);
    // Frees the entry's tree; the text compiled last stays when it is the entry's.
    std::vector<TCacheEntry>::iterator EraseCacheEntry(std::vector<TCacheEntry>::iterator AEntry);

    TNUXExpressionEvalFunctionList* FKnownFunctions = nullptr;
    TNUXExpressionEvalFunctionList* FKnownOperators = nullptr;
    TNUXExpressionElement* FCompiled = nullptr;
    // Insertion order; the texts compare ignoring case.
    std::vector<TCacheEntry> FCache;
    // Whether FCompiled belongs to the cache.
    bool FCompiledCached = false;
    // The compiled form of a cached FCompiled, if it has one.
    TNUXExpressionProgram* FCompiledProgram = nullptr;
    // The text compiled last: the entry FTextEntry's text, or FText when
    // no entry holds it (-1). A switch between cached texts copies none.
    UnicodeString FText;
    Integer FTextEntry = -1;
    Byte FCacheSize = 0;
    Integer FMaxOperatorLength = 0;
};
