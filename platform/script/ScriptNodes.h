#pragma once
// The runnable form of a checked program: expression and statement nodes
// over resolved names (frame slots, routines, registered functions and
// classes). Built by the checker (ScriptChecker.cpp), walked by Exec/Eval.
#include <memory>
#include <vector>

#include "platform/script/ScriptEngine.h"
#include "platform/script/ScriptValues.h"

struct TScriptFrame {
    std::vector<Variant> Slots;
    std::vector<Variant*> Refs;          // var parameters by parameter number
    std::vector<TComPtr<IUnknown>> Keeps; // what the Refs point into
    TScriptFrame* Outer = nullptr;       // the frame of the enclosing routine
};

struct TScriptRun {
    TScriptEngine& Engine;
    TScriptFrame* Frame;
    Int64 Steps = 0;
    Integer Depth = 0;
    // Where the run's stack began: calls also stop before they use more than
    // ScriptMaxStack of it, whatever the depth cap allows on this thread.
    const char* StackBase = static_cast<const char*>(__builtin_frame_address(0));
    static constexpr ptrdiff_t ScriptMaxStack = 1 << 21;

    void Step()
    {
        if (++Steps > Engine.MaxSteps)
            throw EFastScriptLimitError(u"The script ran out of steps (endless loop?)");
    }
    TScriptFrame* FrameAt(Integer hops) const
    {
        TScriptFrame* frame = Frame;
        while (hops-- > 0)
            frame = frame->Outer;
        return frame;
    }
};

struct TScriptExpr {
    virtual ~TScriptExpr() = default;
    virtual Variant Eval(TScriptRun& run) const = 0;
    const TScriptType* Type = &ScriptVariantType();
    bool Constant = false; // a literal or made of literals: folded by the checker
};
using TScriptExprPtr = std::unique_ptr<TScriptExpr>;

// An expression that can be assigned. Addressable places (variables,
// fields, elements) answer a reference, with what keeps its storage alive.
struct TScriptPlace : TScriptExpr {
    bool Addressable = true;
    bool ReadOnly = false;
    virtual Variant* Ref(TScriptRun& run, TComPtr<IUnknown>& keep) const = 0;
    // Stores a value already converted to the place's type.
    virtual void Store(TScriptRun& run, Variant&& value) const
    {
        TComPtr<IUnknown> keep;
        *Ref(run, keep) = std::move(value);
    }
    Variant Eval(TScriptRun& run) const override
    {
        TComPtr<IUnknown> keep;
        return *Ref(run, keep);
    }
};

enum class TScriptFlow { Normal, Break, Continue, Exit };

struct TScriptStmt {
    virtual ~TScriptStmt() = default;
    virtual TScriptFlow Exec(TScriptRun& run) const = 0;
};
using TScriptStmtPtr = std::unique_ptr<TScriptStmt>;

struct TScriptRoutine {
    struct TParamSlot {
        TScriptParamMode Mode;
        const TScriptType* Type;
    };
    TScriptProcedureInfo Info;
    Integer Level = 1;                    // 1 for routines of the program's outermost level
    std::vector<TParamSlot> Params;       // slots 0..n-1
    const TScriptType* ResultType = nullptr;
    Integer ResultSlot = -1;
    std::vector<const TScriptType*> Slots; // every slot's type
    TScriptStmtPtr Body;                   // nil while only declared forward

    // Runs it with the arguments (var ones by reference) in a frame below outer.
    Variant Call(TScriptRun& run, TScriptFrame* outer, std::span<Variant> values,
                 std::span<Variant*> refs, std::vector<TComPtr<IUnknown>>&& keeps) const;
};

struct TScriptProgram {
    TScriptItem Tree;
    std::vector<std::unique_ptr<TScriptType>> Types;
    std::vector<std::unique_ptr<TScriptRoutine>> Routines;
    TScriptRoutine Main; // level 0: its slots are the globals
    TScriptFrame Globals;
};

// Fills a frame's slots with the initial values of their types.
void ScriptInitSlots(std::vector<Variant>& slots, const std::vector<const TScriptType*>& types, size_t first);

// Whether the object is of the registered class (by its class names).
bool ScriptObjectIsA(TObject* object, const TScriptClass& cls);
// The object a value holds for a member access; raises for nil and freed ones.
TObject* ScriptCheckedObject(TScriptRun& run, const Variant& value);

// The node kinds the checker builds.
namespace ScriptNodes {
enum class TBinaryOp { Add, Sub, Mul, Div, IntDiv, Mod, And, Or, Xor, Shl, Shr, Eq, Ne, Lt, Gt, Le, Ge, In };

TScriptExprPtr Constant(const Variant& value, const TScriptType* type);
std::unique_ptr<TScriptPlace> Local(Integer hops, Integer slot, const TScriptType* type);
std::unique_ptr<TScriptPlace> VarParam(Integer hops, Integer index, const TScriptType* type);
TScriptExprPtr Binary(TBinaryOp op, TScriptExprPtr left, TScriptExprPtr right);
TScriptExprPtr Not(TScriptExprPtr operand);
TScriptExprPtr Negate(TScriptExprPtr operand);
TScriptExprPtr SetConstructor(std::vector<std::pair<TScriptExprPtr, TScriptExprPtr>> elements);
TScriptExprPtr Is(TScriptExprPtr object, const TScriptClass* cls);
TScriptExprPtr As(TScriptExprPtr object, const TScriptClass* cls);
std::unique_ptr<TScriptPlace> Field(TScriptExprPtr record, Integer index, const TScriptType* type);
std::unique_ptr<TScriptPlace> Element(TScriptExprPtr array, TScriptExprPtr index, const TScriptType* type);
std::unique_ptr<TScriptPlace> StringChar(TScriptExprPtr text, TScriptExprPtr index);

// A call argument: a value, or a place passed by reference.
struct TArgument {
    TScriptExprPtr Value;
    TScriptPlace* Place = nullptr; // var parameters: Value is this place
    const TScriptType* Type = nullptr;
};
TScriptExprPtr CallRoutine(const TScriptRoutine* routine, Integer hops, std::vector<TArgument> args);
// A registered function, or a method when object is given.
TScriptExprPtr CallHost(const TScriptFunction* function, TScriptExprPtr object, std::vector<TArgument> args,
                        const TScriptType* resultType);
TScriptExprPtr Construct(const TScriptClass* cls, const TScriptFunction* ctor, std::vector<TArgument> args);
std::unique_ptr<TScriptPlace> Property(TScriptExprPtr object, const TScriptProperty* property,
                                       std::vector<TArgument> indexes, const TScriptType* type);
// A member of an object known only at run time.
std::unique_ptr<TScriptPlace> DynamicMember(TScriptExprPtr object, UnicodeString name,
                                            std::vector<TScriptExprPtr> args, bool call);

TScriptStmtPtr Block(std::vector<TScriptStmtPtr> statements);
TScriptStmtPtr Assign(std::unique_ptr<TScriptPlace> place, TScriptExprPtr value);
TScriptStmtPtr Evaluate(TScriptExprPtr expr);
TScriptStmtPtr If(TScriptExprPtr condition, TScriptStmtPtr then, TScriptStmtPtr otherwise);
struct TCaseBranch {
    std::vector<std::pair<Variant, Variant>> Ranges;
    TScriptStmtPtr Statement;
};
TScriptStmtPtr Case(TScriptExprPtr selector, std::vector<TCaseBranch> branches, TScriptStmtPtr otherwise);
TScriptStmtPtr For(std::unique_ptr<TScriptPlace> counter, TScriptExprPtr from, TScriptExprPtr to, bool down,
                   TScriptStmtPtr body);
TScriptStmtPtr While(TScriptExprPtr condition, TScriptStmtPtr body);
TScriptStmtPtr Repeat(TScriptStmtPtr body, TScriptExprPtr condition);
TScriptStmtPtr Flow(TScriptFlow flow);
struct THandler {
    const TScriptClass* Class;
    Integer Slot = -1; // the exception variable's slot in the running frame
    TScriptStmtPtr Statement;
};
TScriptStmtPtr TryExcept(TScriptStmtPtr body, std::vector<THandler> handlers, TScriptStmtPtr otherwise);
TScriptStmtPtr TryFinally(TScriptStmtPtr body, TScriptStmtPtr finally);
TScriptStmtPtr Raise(TScriptExprPtr object); // nil: raise again
TScriptStmtPtr With(std::vector<std::pair<Integer, TScriptExprPtr>> slots, TScriptStmtPtr body);
TScriptStmtPtr IncDec(std::unique_ptr<TScriptPlace> place, TScriptExprPtr by, bool down);
TScriptStmtPtr SetLength(std::unique_ptr<TScriptPlace> place, TScriptExprPtr length);
} // namespace ScriptNodes

namespace ScriptNodes {
// [a, b, c] given for an "array of" parameter: a new array of the values.
TScriptExprPtr ArrayConstructor(const TScriptType* type, std::vector<TScriptExprPtr> elements);
} // namespace ScriptNodes
