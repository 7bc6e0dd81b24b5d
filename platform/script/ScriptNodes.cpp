/*
 * Runs a parsed script as a tree of nodes. Expression nodes give a Variant from Eval, place nodes
 * can also be written through Store or a pointer from Ref, and statement nodes run in Exec and
 * return a TScriptFlow that tells the enclosing block or loop how to go on. The nodes share a
 * TScriptRun, whose current frame holds the variables; TScriptRoutine::Call makes a frame, fills
 * it from the arguments, runs the body and puts the caller's frame back. The functions in
 * ScriptNodes build the nodes and set the Type, Constant and ReadOnly marks before a run starts.
 */
#include "platform/script/ScriptNodes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>

#include "platform/classes/Object.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"
#include "platform/rtl/VariantArithmetic.h"
#include "platform/script/ScriptRuntime.h"

using namespace ScriptNodes;

// Fills the slots from index first on with the default of their type and leaves the earlier ones
// alone. The slots must already be resized to at least types.size(), as this only assigns.
void ScriptInitSlots(std::vector<Variant>& slots, const std::vector<const TScriptType*>& types, size_t first)
{
    for (size_t i = first; i < types.size(); ++i)
        slots[i] = ScriptDefaultValue(*types[i]);
}

namespace {
// Arguments of a call on the stack for the usual few, on the heap beyond.
// Only as many values as the call has are made, each where it stays: calls
// run on every step.
class TArgumentValues {
public:
    // Initial (empty) values.
    explicit TArgumentValues(size_t count)
    {
        // For routine calls: the caller then fills in the by-value arguments, and those given by
        // reference stay empty.
        Make(count, [](size_t) { return Variant(); });
    }
    // The arguments' values, converted to their parameters' types.
    TArgumentValues(TScriptRun& run, const std::vector<TArgument>& args)
    {
        // Evaluates the arguments from left to right, converting one before the next is evaluated.
        // If one throws, Make destroys those already made.
        Make(args.size(), [&](size_t i) {
            Variant value = args[i].Value->Eval(run);
            // An argument without a type is passed on just as it was evaluated.
            if (args[i].Type)
                ScriptCoerceInPlace(*args[i].Type, value, &run.Engine);
            return value;
        });
    }
    ~TArgumentValues()
    {
        // An empty heap vector means that the values, if there are some, lie in FLocal. That is
        // raw storage, so they must be destroyed by hand; the vector destroys its own.
        if (FHeap.empty())
            std::destroy_n(Local(), FCount);
    }
    // A copy would take over the raw bytes of live Variants, which two destructors would then
    // destroy.
    TArgumentValues(const TArgumentValues&) = delete;
    TArgumentValues& operator=(const TArgumentValues&) = delete;
    std::span<Variant> Values() { return {FHeap.empty() ? Local() : FHeap.data(), FCount}; }

private:
    // Six arguments still fit into the object itself; a seventh moves the whole list to the heap.
    static constexpr size_t LocalCount = 6;
    // FLocal is declared as bytes, so launder is needed to reach the Variants that placement new
    // has made there.
    Variant* Local() { return std::launder(reinterpret_cast<Variant*>(FLocal)); }

    // Builds the values by calling valueAt with 0, 1, 2 and so on, in one of the two stores. Both
    // constructors rely on it for cleaning up after a throw, because the destructor does not run
    // for an object whose constructor failed.
    template <class F>
    void Make(size_t count, F valueAt)
    {
        if (count > LocalCount) {
            // Reserving once keeps the vector from moving values while it is filled. On a throw
            // the vector, a finished member, destroys its own elements.
            FHeap.reserve(count);
            for (size_t i = 0; i < count; ++i)
                FHeap.push_back(valueAt(i));
            FCount = count;
            return;
        }
        // FCount goes up after a value is complete. If making the third value throws, FCount is 2
        // and just the first two are destroyed.
        try {
            for (; FCount < count; ++FCount)
                new (Local() + FCount) Variant(valueAt(FCount));
        } catch (...) {
            std::destroy_n(Local(), FCount);
            throw;
        }
    }

    alignas(Variant) std::byte FLocal[LocalCount * sizeof(Variant)];
    std::vector<Variant> FHeap;
    size_t FCount = 0;
};

// Var arguments of host calls go back through their places.
void StoreBack(TScriptRun& run, const std::vector<TArgument>& args, std::span<Variant> values)
{
    // Runs in argument order, so if one variable is given for two var parameters, the later value
    // stays. The value is converted to the place's type first, since Store of a local takes it as
    // it is.
    for (size_t i = 0; i < args.size(); ++i)
        if (args[i].Place)
            args[i].Place->Store(run, ScriptCoerce(*args[i].Place->Type, values[i], &run.Engine));
}

struct TConstant final : TScriptExpr {
    Variant Value;
    Variant Eval(TScriptRun&) const override { return Value; }
};

// A variable in a frame: Hops selects the frame through FrameAt, and Slot is the index into its
// Slots. Store does no conversion, so callers such as TAssign convert to the place's Type
// beforehand.
struct TLocal final : TScriptPlace {
    Integer Hops, Slot;
    Variant* Ref(TScriptRun& run, TComPtr<IUnknown>&) const override { return &run.FrameAt(Hops)->Slots[Slot]; }
    Variant Eval(TScriptRun& run) const override { return run.FrameAt(Hops)->Slots[Slot]; }
    void Store(TScriptRun& run, Variant&& value) const override { run.FrameAt(Hops)->Slots[Slot] = std::move(value); }
};

// A var parameter holds no value of its own. TCallRoutine gets the address of the caller's
// variable, Call puts it into Refs, and Ref hands it on, so writes reach the caller's variable
// directly.
struct TVarParam final : TScriptPlace {
    Integer Hops, Index;
    Variant* Ref(TScriptRun& run, TComPtr<IUnknown>&) const override { return run.FrameAt(Hops)->Refs[Index]; }
};

// Integer shifts in the width of the left operand.
Variant Shift(const Variant& a, const Variant& b, bool left)
{
    if (a.IsNull() || b.IsNull())
        return Null();
    // Only the low six bits of the count matter: a shift by 64 becomes a shift by 0, and one by -1
    // becomes 63. This also keeps the 64-bit C++ shift within its defined range.
    const Integer by = b.AsInteger() & 63;
    const TVarType type = a.VarType();
    if (type == varInt64 || type == varUInt64) {
        // Shifting as unsigned brings in zeros from the left instead of copies of the sign bit.
        const UInt64 x = a.AsUInt64();
        return Int64(left ? x << by : x >> by);
    }
    // Keeps the low 32 bits, unsigned. For example, -1 shr 28 is $FFFFFFFF shr 28, which gives 15.
    const Cardinal x = Cardinal(a.AsInt64());
    // C++ leaves a 32-bit shift by 32 or more undefined. The answer here is 0, so 1 shl 33 gives 0
    // for an Integer but 8589934592 for an Int64.
    if (by > 31)
        return Integer(0);
    return Integer(left ? x << by : x >> by);
}

// Tries sets first, then objects, then the general comparison of Variants. Apply sends the
// operators here that it does not compute itself.
bool Compare(TBinaryOp op, const Variant& a, const Variant& b)
{
    const TScriptSet *sa = ScriptSetOf(a), *sb = ScriptSetOf(b);
    // Equal bits answer True to Eq and False to Ne; comparing the result with the operator covers
    // both.
    if (sa && sb && (op == TBinaryOp::Eq || op == TBinaryOp::Ne))
        return (sa->Bits == sb->Bits) == (op == TBinaryOp::Eq);
    if (a.VarType() == varObject || b.VarType() == varObject) {
        // Objects and nil compare by identity.
        const bool same = (a.VarType() == b.VarType() || a.IsEmpty() || b.IsEmpty()) &&
                          a.AsObject() == b.AsObject() && !a.IsNull() && !b.IsNull();
        // Null is never the same as an object, not even as nil, so Ne gives True for that pair.
        // Other operators on objects go on to VarCompare.
        if (op == TBinaryOp::Eq || op == TBinaryOp::Ne)
            return same == (op == TBinaryOp::Eq);
    }
    const TVariantRelationship r = VarCompare(a, b);
    // A pair that VarCompare finds neither equal, less nor greater satisfies Ne alone. The default
    // branch stands for Ge.
    switch (op) {
    case TBinaryOp::Eq: return r == vrEqual;
    case TBinaryOp::Ne: return r != vrEqual;
    case TBinaryOp::Lt: return r == vrLessThan;
    case TBinaryOp::Gt: return r == vrGreaterThan;
    case TBinaryOp::Le: return r == vrLessThan || r == vrEqual;
    default: return r == vrGreaterThan || r == vrEqual;
    }
}

// Works on the 256 membership bits. Eq and Ne do not come here, as Apply leaves them to Compare;
// operators without a case, such as Lt or Div, throw.
Variant SetOperation(TBinaryOp op, const TScriptSet& a, const TScriptSet& b)
{
    switch (op) {
    case TBinaryOp::Add: return ScriptMakeSet(a.Bits | b.Bits);
    case TBinaryOp::Sub: return ScriptMakeSet(a.Bits & ~b.Bits);
    case TBinaryOp::Mul: return ScriptMakeSet(a.Bits & b.Bits);
    // Le asks whether a is a subset of b: [1] <= [1, 2] leaves no bit of a outside b and gives
    // True. Ge asks the same with the sides exchanged.
    case TBinaryOp::Le: return Variant((a.Bits & ~b.Bits).none());
    case TBinaryOp::Ge: return Variant((b.Bits & ~a.Bits).none());
    default: throw EInvalidOperation(u"Invalid operation on sets");
    }
}

// The left operand is the caller's temporary: a text grows in place.
Variant Apply(TScriptRun& run, TBinaryOp op, Variant&& a, const Variant& b)
{
    // The check of the types is a cheap way past the set lookups for numbers and texts. Two
    // interface values that are not both sets go on to the switch.
    if (a.VarType() == varUnknown && b.VarType() == varUnknown && op != TBinaryOp::Eq && op != TBinaryOp::Ne) {
        const TScriptSet *sa = ScriptSetOf(a), *sb = ScriptSetOf(b);
        if (sa && sb)
            return SetOperation(op, *sa, *sb);
    }
    switch (op) {
    case TBinaryOp::Add:
        if (a.VarType() == varUString && b.VarType() == varUString) {
            // Takes the text out of the temporary, so building up a long text in steps need not
            // copy the left part at each concatenation.
            UnicodeString s = std::move(a).AsString();
            const UnicodeString t = b.AsString();
            // The joined length is checked before the text grows, so a script meets the engine's
            // limit before the memory is asked for.
            run.Engine.CheckLength(s.size() + t.size());
            // The result of += is an lvalue; without the move the joined text would be copied into
            // the Variant.
            return std::move(s += t);
        }
        return VarAdd(a, b);
    case TBinaryOp::Sub: return VarSub(a, b);
    case TBinaryOp::Mul: return VarMul(a, b);
    case TBinaryOp::Div: return VarDiv(a, b);
    case TBinaryOp::IntDiv: return VarIntDiv(a, b);
    case TBinaryOp::Mod: return VarMod(a, b);
    case TBinaryOp::And: return VarAnd(a, b);
    case TBinaryOp::Or: return VarOr(a, b);
    case TBinaryOp::Xor: return VarXor(a, b);
    case TBinaryOp::Shl: return Shift(a, b, true);
    case TBinaryOp::Shr: return Shift(a, b, false);
    case TBinaryOp::In: {
        const TScriptSet* set = ScriptSetOf(b);
        if (!set)
            throw EInvalidOperation(u"Set expected after 'in'");
        const Int64 i = ScriptOrdinal(a);
        // The range test must come before the bit is read. A value outside 0..255 is simply not in
        // the set: 300 in [1..5] is False, not an error.
        return Variant(i >= 0 && i < 256 && set->Bits[size_t(i)]);
    }
    default: return Variant(Compare(op, a, b));
    }
}

struct TBinary final : TScriptExpr {
    TBinaryOp Op;
    TScriptExprPtr Left, Right;
    Variant Eval(TScriptRun& run) const override
    {
        // and/or of Booleans stop early, as scripts' conditions rely on it.
        if (Op == TBinaryOp::And || Op == TBinaryOp::Or) {
            Variant a = Left->Eval(run);
            // For or the left side decides if it is True, for and if it is False; comparing with
            // Op == Or covers both. Other left values, such as Integers, need both sides, since
            // the result may be bitwise.
            if (a.VarType() == varBoolean && a.AsBoolean() == (Op == TBinaryOp::Or))
                return a;
            const Variant b = Right->Eval(run);
            return Apply(run, Op, std::move(a), b);
        }
        // The left side is evaluated in a statement of its own because C++ does not fix the order
        // of function arguments. Script functions with side effects thus run from left to right.
        Variant a = Left->Eval(run);
        return Apply(run, Op, std::move(a), Right->Eval(run));
    }
};

struct TUnary final : TScriptExpr {
    bool IsNot;
    TScriptExprPtr Operand;
    Variant Eval(TScriptRun& run) const override
    {
        const Variant v = Operand->Eval(run);
        return IsNot ? VarNot(v) : VarNeg(v);
    }
};

// Elements holds pairs of low and high bounds; a null high stands for a single value. [1..3, 7]
// sets the bits 1, 2, 3 and 7.
struct TSetConstructor final : TScriptExpr {
    std::vector<std::pair<TScriptExprPtr, TScriptExprPtr>> Elements;
    Variant Eval(TScriptRun& run) const override
    {
        std::bitset<256> bits;
        for (const auto& [low, high] : Elements) {
            const Int64 from = ScriptOrdinal(low->Eval(run));
            const Int64 to = high ? ScriptOrdinal(high->Eval(run)) : from;
            // These two tests are enough to keep the loop within the bitset. A range that runs
            // backwards, such as 5..3, passes them and adds nothing.
            if (from < 0 || to > 255)
                throw ERangeError(u"Set element out of range (0..255)");
            for (Int64 i = from; i <= to; ++i)
                bits.set(size_t(i));
        }
        return ScriptMakeSet(bits);
    }
};

// Serves both "is" and "as", told apart by Cast. An empty or Null value counts as nil; other
// values that are not objects throw in both uses.
struct TIsAs final : TScriptExpr {
    TScriptExprPtr Object;
    const TScriptClass* Class;
    bool Cast;
    Variant Eval(TScriptRun& run) const override
    {
        const Variant value = Object->Eval(run);
        TObject* object = value.VarType() == varObject ? value.AsObject() : nullptr;
        if (value.VarType() != varObject && !value.IsEmpty() && !value.IsNull())
            throw EInvalidCast(u"Invalid class typecast");
        // This must come before the class test, which looks into the object.
        if (object && run.Engine.IsFreedObject(object))
            throw EInvalidPointer(u"Access to a freed object");
        const bool is = object && ScriptObjectIsA(object, *Class);
        if (!Cast)
            return is;
        // nil passes a cast and stays nil, whereas "is" has already answered False for it.
        if (object && !is)
            throw EInvalidCast(u"Invalid class typecast");
        return Variant(object);
    }
};

// The aggregate a place or value holds; the reference keeps it.
TScriptAggregate* AggregateIn(TScriptRun& run, const TScriptExpr& base, TComPtr<IUnknown>& keep)
{
    // Takes a reference to the aggregate, not a copy of its items: callers write through the
    // pointer returned. An addressable place is read through Ref, other expressions through Eval.
    Variant value;
    if (auto* place = dynamic_cast<const TScriptPlace*>(&base); place && place->Addressable)
        value = *place->Ref(run, keep);
    else
        value = base.Eval(run);
    // For a nested path such as a.b.c, keep held the outer aggregate until now. The inner one is
    // already held by value, so replacing keep here cannot release what is about to be returned.
    keep = value.AsInterface();
    auto* aggregate = ScriptAggregateOf(value);
    if (!aggregate)
        throw EInvalidOperation(u"Record or array expected");
    return aggregate;
}

// The pointer from Ref leads into the record's own Items, so it is valid only as long as the
// caller holds keep.
struct TField final : TScriptPlace {
    TScriptExprPtr Record;
    Integer Index;
    Variant* Ref(TScriptRun& run, TComPtr<IUnknown>& keep) const override
    {
        TScriptAggregate* record = AggregateIn(run, *Record, keep);
        // A Variant given for a var record parameter may hold anything.
        if (record->Type->Kind != TScriptKind::Record || size_t(Index) >= record->Items.size())
            throw EInvalidCast(u"Record expected");
        // The cast to size_t in the check above turns a negative Index into a huge number, so one
        // comparison covers both ends.
        return &record->Items[Index];
    }
};

// An element of an array whose indexes may start at a number other than 0. The pointer returned
// depends on keep, as for a record's field.
struct TElement final : TScriptPlace {
    TScriptExprPtr Array, Index;
    Variant* Ref(TScriptRun& run, TComPtr<IUnknown>& keep) const override
    {
        TScriptAggregate* array = AggregateIn(run, *Array, keep);
        // Other kinds than Array count from 0. With Low = 5 and three items, index 6 reaches
        // Items[1], while 8 gives 8 - 5 = 3 and throws.
        const Int64 low = array->Type->Kind == TScriptKind::Array ? array->Type->Low : 0;
        // The index is evaluated after the array was fetched. Should that expression assign a new
        // array to the variable, keep still holds the one used here.
        const Int64 i = Index->Eval(run).AsInt64();
        if (i < low || i - low >= Int64(array->Items.size()))
            throw ERangeError(u"Index out of bounds (" + IntToStr(i) + u")");
        return &array->Items[size_t(i - low)];
    }
};

// One character of a text. It lies inside the text's Variant and has no Variant of its own, so it
// is not addressable and Ref has nothing to return.
struct TStringChar final : TScriptPlace {
    std::unique_ptr<TScriptExpr> Text;
    TScriptExprPtr Index;
    TStringChar() { Addressable = false; }
    Variant* Ref(TScriptRun&, TComPtr<IUnknown>&) const override { return nullptr; }
    size_t Position(TScriptRun& run, const UnicodeString& s) const
    {
        const Int64 i = Index->Eval(run).AsInt64();
        // Script positions count from 1 and C++ ones from 0: in a text of three characters 1..3
        // become 0..2. An empty text has no valid position.
        if (i < 1 || i > Int64(s.size()))
            throw ERangeError(u"Index out of bounds (" + IntToStr(i) + u")");
        return size_t(i - 1);
    }
    Variant Eval(TScriptRun& run) const override
    {
        const UnicodeString s = Text->Eval(run).AsString();
        return UnicodeString(1, s[Position(run, s)]);
    }
    void Store(TScriptRun& run, Variant&& value) const override
    {
        // The cast relies on the StringChar function, which marks the node read-only unless Text
        // is an addressable, writable place. Store must therefore not be called on a read-only
        // node.
        auto* place = static_cast<const TScriptPlace*>(Text.get());
        TComPtr<IUnknown> keep;
        Variant* slot = place->Ref(run, keep);
        // The change is made in a copy that is moved back at the end, so an index out of bounds
        // leaves the variable's text as it was.
        UnicodeString s = slot->AsString();
        const UnicodeString c = value.AsString();
        // One character is always replaced by one: the first of a longer value, or a zero
        // character for an empty one. The length of the text stays the same.
        s[Position(run, s)] = c.empty() ? u'\0' : c[0];
        *slot = std::move(s);
    }
};

// Calls a routine written in the script. Var arguments travel as pointers in refs and the others
// as values; both lists are indexed by parameter, so an entry unused in one is filled in the
// other.
struct TCallRoutine final : TScriptExpr {
    const TScriptRoutine* Routine;
    Integer Hops;
    std::vector<TArgument> Args;
    Variant Eval(TScriptRun& run) const override
    {
        TArgumentValues values(Args.size());
        std::vector<Variant*> refs(Args.size());
        std::vector<TComPtr<IUnknown>> keeps;
        auto span = values.Values();
        for (size_t i = 0; i < Args.size(); ++i) {
            if (Args[i].Place) {
                // A reference for each var argument keeps the record or array alive that it points
                // into. The vector may move these references as it grows, as refs point to the
                // items and not into keeps.
                keeps.emplace_back();
                refs[i] = Args[i].Place->Ref(run, keeps.back());
            } else {
                // The value is not converted here; Call converts it to the parameter's type.
                span[i] = Args[i].Value->Eval(run);
            }
        }
        // The frame found with Hops becomes the outer frame of the new one, which gives the
        // routine access to the variables around it. The keeps move into the new frame and live as
        // long as the call.
        return Routine->Call(run, run.FrameAt(Hops), span, refs, std::move(keeps));
    }
};

// Calls a function of the host program. Unlike script routines, a handler gets converted values in
// a span, and its changes to var arguments are stored afterwards.
struct TCallHost final : TScriptExpr {
    const TScriptFunction* Function;
    TScriptExprPtr Object;
    std::vector<TArgument> Args;
    Variant Eval(TScriptRun& run) const override
    {
        // The object is evaluated and checked before the arguments. Without an Object expression
        // the handler gets a null self.
        TObject* self = Object ? ScriptCheckedObject(run, Object->Eval(run)) : nullptr;
        TArgumentValues values(run, Args);
        auto span = values.Values();
        run.Step();
        TScriptCall call{run.Engine, self, span};
        Variant result = Function->Handler(call);
        // Reached only if the handler returned, so an exception from it leaves the script's var
        // arguments unchanged.
        StoreBack(run, Args, span);
        return result;
    }
};

struct TConstruct final : TScriptExpr {
    const TScriptFunction* Constructor;
    std::vector<TArgument> Args;
    Variant Eval(TScriptRun& run) const override
    {
        TArgumentValues values(run, Args);
        auto span = values.Values();
        run.Step();
        TScriptCall call{run.Engine, nullptr, span};
        Variant result = Constructor->Handler(call);
        // The new object goes to the engine before the var arguments are stored. StoreBack can
        // throw, and the engine must know the object by then.
        if (result.VarType() == varObject && result.AsObject())
            run.Engine.AdoptObject(result.AsObject());
        StoreBack(run, Args, span);
        return result;
    }
};

// Reads and writes go through the host's getter and setter, so there is no Variant to point to and
// the node is not addressable.
struct TProperty final : TScriptPlace {
    TScriptExprPtr Object;
    const TScriptProperty* Property;
    std::vector<TArgument> Indexes;
    TProperty() { Addressable = false; }
    Variant* Ref(TScriptRun&, TComPtr<IUnknown>&) const override { return nullptr; }
    Variant Eval(TScriptRun& run) const override
    {
        TObject* self = ScriptCheckedObject(run, Object->Eval(run));
        TArgumentValues values(run, Indexes);
        auto span = values.Values();
        return Property->Getter(self, span);
    }
    void Store(TScriptRun& run, Variant&& value) const override
    {
        TObject* self = ScriptCheckedObject(run, Object->Eval(run));
        TArgumentValues values(run, Indexes);
        auto span = values.Values();
        // The Setter is called without a test: the Property function marks the node read-only when
        // there is none.
        Property->Setter(self, span, value);
    }
};

// A member looked up by the object's class when the script runs.
struct TDynamicMember final : TScriptPlace {
    TScriptExprPtr Object;
    UnicodeString Name;
    std::vector<TScriptExprPtr> Args;
    bool Call;
    TDynamicMember() { Addressable = false; }
    Variant* Ref(TScriptRun&, TComPtr<IUnknown>&) const override { return nullptr; }

    // Gives the script class of the object or throws, so that the callers need no null check.
    const TScriptClass& ClassOf(TScriptRun& run, TObject* object) const
    {
        if (const TScriptClass* cls = ScriptClassOf(run.Engine, object))
            return *cls;
        throw EInvalidOperation(u"The object of class " + object->ClassName() + u" has no members for scripts");
    }
    void Evaluate(TScriptRun& run, std::span<Variant> values) const
    {
        // The values stay unconverted, because the parameter types are not known before the member
        // has been found.
        for (size_t i = 0; i < Args.size(); ++i)
            values[i] = Args[i]->Eval(run);
    }
    Variant Eval(TScriptRun& run) const override
    {
        TObject* self = ScriptCheckedObject(run, Object->Eval(run));
        const TScriptClass& cls = ClassOf(run, self);
        TArgumentValues values(Args.size());
        auto span = values.Values();
        // The arguments are evaluated before the member is looked up, so their side effects happen
        // even if the name turns out to be unknown.
        Evaluate(run, span);
        // Methods are searched before properties, so a method wins if both have the name. It also
        // runs when Call is false.
        if (const TScriptFunction* method = cls.FindMethod(Name)) {
            if (span.size() != method->Params.size())
                throw EInvalidOperation(u"Wrong number of arguments for " + method->Name);
            // A parameter whose type name the engine does not know gets its value as it is.
            for (size_t i = 0; i < span.size(); ++i)
                if (const TScriptType* type = run.Engine.FindType(method->Params[i].TypeName))
                    span[i] = ScriptCoerce(*type, span[i], &run.Engine);
            run.Step();
            TScriptCall call{run.Engine, self, span};
            return method->Handler(call);
        }
        if (const TScriptProperty* property = cls.FindProperty(Name); property && !Call) {
            if (span.size() != property->IndexTypes.size())
                throw EInvalidOperation(u"Wrong number of indexes for " + property->Name);
            return property->Getter(self, span);
        }
        throw EInvalidOperation(u"Unknown member " + Name + u" of class " + cls.Name());
    }
    void Store(TScriptRun& run, Variant&& value) const override
    {
        TObject* self = ScriptCheckedObject(run, Object->Eval(run));
        const TScriptClass& cls = ClassOf(run, self);
        const TScriptProperty* property = cls.FindProperty(Name);
        // The tests that the Property function can make in advance have to be made here, as the
        // class is known only now. They come before the index arguments are evaluated.
        if (!property || Call)
            throw EInvalidOperation(u"Unknown property " + Name + u" of class " + cls.Name());
        if (!property->Setter)
            throw EPropReadOnly(u"Property " + property->Name + u" is read-only");
        TArgumentValues values(Args.size());
        auto span = values.Values();
        Evaluate(run, span);
        if (span.size() != property->IndexTypes.size())
            throw EInvalidOperation(u"Wrong number of indexes for " + property->Name);
        property->Setter(self, span, value);
    }
};

// --- Statements -------------------------------------------------------------

struct TBlock final : TScriptStmt {
    std::vector<TScriptStmtPtr> Statements;
    TScriptFlow Exec(TScriptRun& run) const override
    {
        for (const auto& statement : Statements) {
            // Counting a step per statement lets the engine notice a long run even in code without
            // loops or calls.
            run.Step();
            const TScriptFlow flow = statement->Exec(run);
            // The rest of the block is skipped and the flow handed up, until a loop takes a Break
            // or Call ends an Exit.
            if (flow != TScriptFlow::Normal)
                return flow;
        }
        return TScriptFlow::Normal;
    }
};

struct TAssign final : TScriptStmt {
    std::unique_ptr<TScriptPlace> Place;
    TScriptExprPtr Value;
    TScriptFlow Exec(TScriptRun& run) const override
    {
        // The value is evaluated and converted before Store evaluates parts of the target, such as
        // an index. If either fails, the target keeps its old value.
        Variant value = Value->Eval(run);
        ScriptCoerceInPlace(*Place->Type, value, &run.Engine);
        Place->Store(run, std::move(value));
        return TScriptFlow::Normal;
    }
};

struct TEvaluate final : TScriptStmt {
    TScriptExprPtr Expr;
    TScriptFlow Exec(TScriptRun& run) const override
    {
        Expr->Eval(run);
        return TScriptFlow::Normal;
    }
};

struct TIf final : TScriptStmt {
    TScriptExprPtr Condition;
    TScriptStmtPtr Then, Otherwise;
    TScriptFlow Exec(TScriptRun& run) const override
    {
        if (Condition->Eval(run).AsBoolean())
            return Then->Exec(run);
        return Otherwise ? Otherwise->Exec(run) : TScriptFlow::Normal;
    }
};

// Branches are tried in order and the first match wins; later ones are not looked at, even if
// their ranges overlap.
struct TCase final : TScriptStmt {
    TScriptExprPtr Selector;
    std::vector<TCaseBranch> Branches;
    TScriptStmtPtr Otherwise;
    TScriptFlow Exec(TScriptRun& run) const override
    {
        const Variant value = Selector->Eval(run);
        for (const auto& branch : Branches)
            for (const auto& [low, high] : branch.Ranges) {
                const TVariantRelationship a = VarCompare(value, low);
                // An empty high marks a single value. For 3..7 and the value 5, the first
                // comparison gives greater and the second less, so it matches.
                const bool match = high.IsEmpty() ? a == vrEqual
                                                  : (a == vrEqual || a == vrGreaterThan) &&
                                                        (VarCompare(value, high) == vrEqual ||
                                                         VarCompare(value, high) == vrLessThan);
                if (match)
                    return branch.Statement->Exec(run);
            }
        return Otherwise ? Otherwise->Exec(run) : TScriptFlow::Normal;
    }
};

struct TFor final : TScriptStmt {
    std::unique_ptr<TScriptPlace> Counter;
    TScriptExprPtr From, To;
    bool Down;
    TScriptStmtPtr Body;
    TScriptFlow Exec(TScriptRun& run) const override
    {
        // Both bounds are evaluated once, before the first round. Changing their variables in the
        // body does not alter the number of rounds.
        const Int64 from = From->Eval(run).AsInt64(), to = To->Eval(run).AsInt64();
        // The loop counts in its own i and stores it into the counter at each round, so
        // assignments to the counter in the body do not steer the loop. With from = 3 and to = 1,
        // counting up, the counter is not even written.
        for (Int64 i = from; Down ? i >= to : i <= to; Down ? --i : ++i) {
            run.Step();
            Variant value = CounterValue(i);
            ScriptCoerceInPlace(*Counter->Type, value, &run.Engine);
            Counter->Store(run, std::move(value));
            const TScriptFlow flow = Body->Exec(run);
            if (flow == TScriptFlow::Break)
                break;
            // Exit must leave the surrounding loops and blocks too, so it is passed on; Break ends
            // here and becomes Normal. Other flows continue with the next round.
            if (flow == TScriptFlow::Exit)
                return flow;
            // If the bound is the last Int64 value, the loop condition can never become false, and
            // the next step would overflow, which is undefined in C++.
            if (i == (Down ? std::numeric_limits<Int64>::min() : std::numeric_limits<Int64>::max()))
                break;
        }
        return TScriptFlow::Normal;
    }
    // An Integer counter gets an Integer, which its store takes as it is.
    Variant CounterValue(Int64 i) const
    {
        // A value beyond 32 bits, such as 2147483648, stays an Int64 and is left to the conversion
        // in Exec.
        if (Counter->Type->Kind == TScriptKind::Integer && i >= std::numeric_limits<Integer>::min() &&
            i <= std::numeric_limits<Integer>::max())
            return Integer(i);
        return i;
    }
};

struct TWhile final : TScriptStmt {
    TScriptExprPtr Condition;
    TScriptStmtPtr Body;
    TScriptFlow Exec(TScriptRun& run) const override
    {
        while (Condition->Eval(run).AsBoolean()) {
            // Steps are counted per round as well, so a loop with an empty body still counts.
            run.Step();
            const TScriptFlow flow = Body->Exec(run);
            if (flow == TScriptFlow::Break)
                break;
            if (flow == TScriptFlow::Exit)
                return flow;
        }
        return TScriptFlow::Normal;
    }
};

// The body runs at least once, and the loop ends when the condition becomes True, the reverse of
// TWhile. Break and Exit leave without evaluating the condition.
struct TRepeat final : TScriptStmt {
    TScriptStmtPtr Body;
    TScriptExprPtr Condition;
    TScriptFlow Exec(TScriptRun& run) const override
    {
        do {
            run.Step();
            const TScriptFlow flow = Body->Exec(run);
            if (flow == TScriptFlow::Break)
                break;
            if (flow == TScriptFlow::Exit)
                return flow;
        } while (!Condition->Eval(run).AsBoolean());
        return TScriptFlow::Normal;
    }
};

// Does no jump itself: it returns the fixed Flow, and the enclosing blocks and loops act on it.
struct TFlowStmt final : TScriptStmt {
    TScriptFlow Flow;
    TScriptFlow Exec(TScriptRun&) const override { return Flow; }
};

struct TTryExcept final : TScriptStmt {
    TScriptStmtPtr Body;
    std::vector<THandler> Handlers;
    TScriptStmtPtr Otherwise;
    TScriptFlow Exec(TScriptRun& run) const override
    {
        // Call restores run.Frame and run.Depth only when its body returns normally. After an
        // exception from a deeper call they would still describe that call, whose frame is gone,
        // so they are remembered here.
        TScriptFrame* frame = run.Frame;
        const Integer depth = run.Depth;
        try {
            return Body->Exec(run);
        } catch (const EFastScriptLimitError&) {
            // Limit errors pass by the handlers, so a script cannot catch them and run on. This
            // catch has to stand before the one for Exception.
            throw;
        } catch (const Exception& e) {
            // Unwound calls leave their frames.
            run.Frame = frame;
            run.Depth = depth;
            // The first handler that matches runs, so one for a general class hides later ones for
            // its descendants. Handlers run inside the C++ catch block, which is what lets a plain
            // raise in TRaise rethrow the current exception.
            for (const auto& handler : Handlers) {
                if (!ScriptExceptionMatches(run.Engine, e, *handler.Class))
                    continue;
                // A negative Slot means that the handler gives the exception no variable.
                if (handler.Slot < 0)
                    return handler.Statement->Exec(run);
                // The scope object must live until the handler's statement has returned, as it
                // ties the exception to the slot for that time.
                TScriptExceptionScope scope(run, handler.Slot, e);
                return handler.Statement->Exec(run);
            }
            if (Otherwise)
                return Otherwise->Exec(run);
            throw;
        }
    }
};

struct TTryFinally final : TScriptStmt {
    TScriptStmtPtr Body, Finally;
    TScriptFlow Exec(TScriptRun& run) const override
    {
        TScriptFrame* frame = run.Frame;
        const Integer depth = run.Depth;
        TScriptFlow flow;
        try {
            flow = Body->Exec(run);
        } catch (const EFastScriptLimitError&) {
            // A limit error skips the Finally part, so the script runs no more code after reaching
            // a limit.
            throw;
        } catch (const Exception&) {
            run.Frame = frame;
            run.Depth = depth;
            // The Finally part needs the frame of this statement, hence the restoring before it.
            // Its flow is ignored here, because the exception goes on.
            Finally->Exec(run);
            throw;
        }
        const TScriptFlow after = Finally->Exec(run);
        // Finally also runs after a Break or Exit of the body. That flow then continues, unless
        // Finally ends with a flow of its own, which replaces it.
        return after == TScriptFlow::Normal ? flow : after;
    }
};

struct TRaise final : TScriptStmt {
    TScriptExprPtr Object;
    TScriptFlow Exec(TScriptRun& run) const override
    {
        if (!Object)
            throw; // the checker allows this only inside a handler
        ScriptRaiseObject(run, Object->Eval(run));
    }
};

// Evaluates the objects once and keeps them in slots of the current frame for the body. They are
// stored in order, so a later expression can use a slot filled by an earlier one.
struct TWith final : TScriptStmt {
    std::vector<std::pair<Integer, TScriptExprPtr>> Slots;
    TScriptStmtPtr Body;
    TScriptFlow Exec(TScriptRun& run) const override
    {
        for (const auto& [slot, expr] : Slots)
            run.Frame->Slots[slot] = expr->Eval(run);
        return Body->Exec(run);
    }
};

struct TIncDec final : TScriptStmt {
    std::unique_ptr<TScriptPlace> Place;
    TScriptExprPtr By;
    bool Down;
    TScriptFlow Exec(TScriptRun& run) const override
    {
        // Without a By expression the step is 1. The result is converted back to the place's type
        // before it is stored.
        const Variant by = By ? By->Eval(run) : Variant(1);
        const Variant value = Place->Eval(run);
        Place->Store(run, ScriptCoerce(*Place->Type, Down ? VarSub(value, by) : VarAdd(value, by), &run.Engine));
        return TScriptFlow::Normal;
    }
};

struct TSetLength final : TScriptStmt {
    std::unique_ptr<TScriptPlace> Place;
    TScriptExprPtr Length;
    TScriptFlow Exec(TScriptRun& run) const override
    {
        const Int64 length = Length->Eval(run).AsInt64();
        // The test for a negative length must precede the cast to size_t, which would turn -1 into
        // a huge number.
        if (length < 0)
            throw ERangeError(u"Invalid length (" + IntToStr(length) + u")");
        run.Engine.CheckLength(size_t(length));
        const Variant old = Place->Eval(run);
        if (Place->Type->Kind == TScriptKind::String) {
            UnicodeString s = old.AsString();
            s.resize(size_t(length));
            Place->Store(run, std::move(s));
            return TScriptFlow::Normal;
        }
        // A new array each time: references into the old one stay valid.
        Variant array = ScriptMakeAggregate(Place->Type, size_t(length));
        auto* target = ScriptAggregateOf(array);
        const auto* source = ScriptAggregateOf(old);
        // Keeps the old elements that still fit and fills up with defaults: from 3 to 5 elements,
        // 0..2 are copied and 3..4 are new. If the old value was no aggregate, source is null and
        // the whole array gets defaults.
        for (size_t i = 0; i < target->Items.size(); ++i)
            target->Items[i] = source && i < source->Items.size() ? source->Items[i]
                                                                  : ScriptDefaultValue(*Place->Type->Element);
        Place->Store(run, std::move(array));
        return TScriptFlow::Normal;
    }
};

// Makes a node and sets its Type if one is given; null leaves the type the node starts with.
// Statements have no Type, so the assignment is compiled for expressions only.
template <class T>
std::unique_ptr<T> Make(const TScriptType* type = nullptr)
{
    auto node = std::make_unique<T>();
    if constexpr (std::is_base_of_v<TScriptExpr, T>)
        if (type)
            node->Type = type;
    return node;
}
} // namespace

Variant TScriptRoutine::Call(TScriptRun& run, TScriptFrame* outer, std::span<Variant> values,
                             std::span<Variant*> refs, std::vector<TComPtr<IUnknown>>&& keeps) const
{
    // Two limits are needed: the depth counts script calls, but nested expressions can take very
    // different amounts of C++ stack per call. The subtraction assumes a stack that grows
    // downwards from StackBase.
    if (run.Depth >= run.Engine.MaxCallDepth ||
        run.StackBase - static_cast<const char*>(__builtin_frame_address(0)) > TScriptRun::ScriptMaxStack)
        throw EFastScriptLimitError(u"The script's calls nest too deep (endless recursion?)");
    if (!Body)
        throw EFastScriptRunTimeError(u"Routine " + Info.Name + u" is declared but never defined");
    run.Step();
    TScriptFrame frame;
    frame.Outer = outer;
    frame.Slots.resize(Slots.size());
    frame.Refs.resize(Params.size());
    frame.Keeps = std::move(keeps);
    // Parameters take the first slots, under their own index. A var parameter is reached through
    // Refs and leaves its slot unused; a by-value parameter beyond the given values gets its
    // type's default.
    for (size_t i = 0; i < Params.size(); ++i) {
        if (Params[i].Mode == TScriptParamMode::Var)
            frame.Refs[i] = refs[i];
        else
            frame.Slots[i] = i < values.size() ? ScriptCoerce(*Params[i].Type, values[i], &run.Engine)
                                               : ScriptDefaultValue(*Params[i].Type);
    }
    // The remaining slots are the local ones: with two parameters and four slots, 2 and 3 get
    // defaults here.
    ScriptInitSlots(frame.Slots, Slots, Params.size());
    TScriptFrame* caller = run.Frame;
    // The new frame becomes current only after the arguments are converted, so a failed conversion
    // leaves the caller's frame in place. From here on an exception skips the restoring below,
    // which the try statements make up for.
    run.Frame = &frame;
    ++run.Depth;
    // The flow is dropped on purpose of the call boundary: an Exit ends this routine and not its
    // caller.
    Body->Exec(run);
    --run.Depth;
    run.Frame = caller;
    // A negative ResultSlot marks a routine without a result. The value is copied out before the
    // frame goes away.
    return ResultSlot >= 0 ? frame.Slots[ResultSlot] : Variant();
}

namespace ScriptNodes {
// The Constant mark set here is the source of the mark on compound expressions: Binary, Not and
// Negate take it from their operands.
TScriptExprPtr Constant(const Variant& value, const TScriptType* type)
{
    auto node = Make<TConstant>(type);
    node->Value = value;
    node->Constant = true;
    return node;
}

std::unique_ptr<TScriptPlace> Local(Integer hops, Integer slot, const TScriptType* type)
{
    auto node = Make<TLocal>(type);
    node->Hops = hops;
    node->Slot = slot;
    return node;
}

std::unique_ptr<TScriptPlace> VarParam(Integer hops, Integer index, const TScriptType* type)
{
    auto node = Make<TVarParam>(type);
    node->Hops = hops;
    node->Index = index;
    return node;
}

TScriptExprPtr Binary(TBinaryOp op, TScriptExprPtr left, TScriptExprPtr right)
{
    auto node = Make<TBinary>();
    // Constant and Type must be read before the operands are moved into the node further down.
    node->Constant = left->Constant && right->Constant;
    const TScriptType *a = left->Type, *b = right->Type;
    // The tests rely on the order of TBinaryOp: from Eq on the result is Boolean, and up to Mul
    // the operators on two sets give a set. Comparisons are tested first, so two sets compared
    // with Le give a Boolean. Cases not listed keep the node's initial type.
    if (op >= TBinaryOp::Eq)
        node->Type = FindBuiltinScriptType(u"Boolean");
    else if (a->Kind == TScriptKind::Set && b->Kind == TScriptKind::Set && op <= TBinaryOp::Mul)
        node->Type = a;
    else if (op == TBinaryOp::Div)
        node->Type = FindBuiltinScriptType(u"Double");
    else if (a->Kind == TScriptKind::String || b->Kind == TScriptKind::String || a->Kind == TScriptKind::Char)
        node->Type = op == TBinaryOp::Add ? FindBuiltinScriptType(u"string") : &ScriptVariantType();
    node->Op = op;
    node->Left = std::move(left);
    node->Right = std::move(right);
    return node;
}

TScriptExprPtr Not(TScriptExprPtr operand)
{
    // The result has the operand's type, which is read before the operand is moved away.
    auto node = Make<TUnary>(operand->Type);
    node->Constant = operand->Constant;
    node->IsNot = true;
    node->Operand = std::move(operand);
    return node;
}

TScriptExprPtr Negate(TScriptExprPtr operand)
{
    auto node = Make<TUnary>(operand->Type);
    node->Constant = operand->Constant;
    node->IsNot = false;
    node->Operand = std::move(operand);
    return node;
}

TScriptExprPtr SetConstructor(std::vector<std::pair<TScriptExprPtr, TScriptExprPtr>> elements)
{
    auto node = Make<TSetConstructor>();
    node->Elements = std::move(elements);
    return node;
}

TScriptExprPtr Is(TScriptExprPtr object, const TScriptClass* cls)
{
    auto node = Make<TIsAs>(FindBuiltinScriptType(u"Boolean"));
    node->Object = std::move(object);
    node->Class = cls;
    node->Cast = false;
    return node;
}

TScriptExprPtr As(TScriptExprPtr object, const TScriptClass* cls)
{
    // Typed as the target class, so code using the cast sees that class; the check itself happens
    // at run time.
    auto node = Make<TIsAs>(&cls->Type());
    node->Object = std::move(object);
    node->Class = cls;
    node->Cast = true;
    return node;
}

std::unique_ptr<TScriptPlace> Field(TScriptExprPtr record, Integer index, const TScriptType* type)
{
    auto node = Make<TField>(type);
    node->Record = std::move(record);
    node->Index = index;
    return node;
}

std::unique_ptr<TScriptPlace> Element(TScriptExprPtr array, TScriptExprPtr index, const TScriptType* type)
{
    auto node = Make<TElement>(type);
    node->Array = std::move(array);
    node->Index = std::move(index);
    return node;
}

std::unique_ptr<TScriptPlace> StringChar(TScriptExprPtr text, TScriptExprPtr index)
{
    auto node = Make<TStringChar>(FindBuiltinScriptType(u"Char"));
    auto* place = dynamic_cast<TScriptPlace*>(text.get());
    // Decides whether Store may be used, and must run before text is moved. A character of a
    // variable can be written, whereas one of a function's result or of a property cannot.
    node->ReadOnly = !place || !place->Addressable || place->ReadOnly;
    node->Text = std::move(text);
    node->Index = std::move(index);
    return node;
}

TScriptExprPtr CallRoutine(const TScriptRoutine* routine, Integer hops, std::vector<TArgument> args)
{
    // The node only points to the routine, which must outlive it. The body is read at call time,
    // so a call can be built before the routine is defined.
    auto node = Make<TCallRoutine>(routine->ResultType);
    node->Routine = routine;
    node->Hops = hops;
    node->Args = std::move(args);
    return node;
}

TScriptExprPtr CallHost(const TScriptFunction* function, TScriptExprPtr object, std::vector<TArgument> args,
                        const TScriptType* resultType)
{
    auto node = Make<TCallHost>(resultType);
    node->Function = function;
    node->Object = std::move(object);
    node->Args = std::move(args);
    return node;
}

TScriptExprPtr Construct(const TScriptClass* cls, const TScriptFunction* ctor, std::vector<TArgument> args)
{
    auto node = Make<TConstruct>(&cls->Type());
    node->Constructor = ctor;
    node->Args = std::move(args);
    return node;
}

std::unique_ptr<TScriptPlace> Property(TScriptExprPtr object, const TScriptProperty* property,
                                       std::vector<TArgument> indexes, const TScriptType* type)
{
    auto node = Make<TProperty>(type);
    // TProperty::Store depends on this mark, as it calls the Setter unchecked.
    node->ReadOnly = !property->Setter;
    node->Object = std::move(object);
    node->Property = property;
    node->Indexes = std::move(indexes);
    return node;
}

std::unique_ptr<TScriptPlace> DynamicMember(TScriptExprPtr object, UnicodeString name,
                                            std::vector<TScriptExprPtr> args, bool call)
{
    // No type is given, because the member is unknown until the script runs.
    auto node = Make<TDynamicMember>();
    node->Object = std::move(object);
    node->Name = std::move(name);
    node->Args = std::move(args);
    node->Call = call;
    return node;
}

TScriptStmtPtr Block(std::vector<TScriptStmtPtr> statements)
{
    auto node = Make<TBlock>();
    node->Statements = std::move(statements);
    return node;
}

TScriptStmtPtr Assign(std::unique_ptr<TScriptPlace> place, TScriptExprPtr value)
{
    auto node = Make<TAssign>();
    node->Place = std::move(place);
    node->Value = std::move(value);
    return node;
}

TScriptStmtPtr Evaluate(TScriptExprPtr expr)
{
    auto node = Make<TEvaluate>();
    node->Expr = std::move(expr);
    return node;
}

TScriptStmtPtr If(TScriptExprPtr condition, TScriptStmtPtr then, TScriptStmtPtr otherwise)
{
    auto node = Make<TIf>();
    node->Condition = std::move(condition);
    node->Then = std::move(then);
    node->Otherwise = std::move(otherwise);
    return node;
}

TScriptStmtPtr Case(TScriptExprPtr selector, std::vector<TCaseBranch> branches, TScriptStmtPtr otherwise)
{
    auto node = Make<TCase>();
    node->Selector = std::move(selector);
    node->Branches = std::move(branches);
    node->Otherwise = std::move(otherwise);
    return node;
}

TScriptStmtPtr For(std::unique_ptr<TScriptPlace> counter, TScriptExprPtr from, TScriptExprPtr to, bool down,
                   TScriptStmtPtr body)
{
    auto node = Make<TFor>();
    node->Counter = std::move(counter);
    node->From = std::move(from);
    node->To = std::move(to);
    node->Down = down;
    node->Body = std::move(body);
    return node;
}

TScriptStmtPtr While(TScriptExprPtr condition, TScriptStmtPtr body)
{
    auto node = Make<TWhile>();
    node->Condition = std::move(condition);
    node->Body = std::move(body);
    return node;
}

TScriptStmtPtr Repeat(TScriptStmtPtr body, TScriptExprPtr condition)
{
    auto node = Make<TRepeat>();
    node->Body = std::move(body);
    node->Condition = std::move(condition);
    return node;
}

TScriptStmtPtr Flow(TScriptFlow flow)
{
    auto node = Make<TFlowStmt>();
    node->Flow = flow;
    return node;
}

TScriptStmtPtr TryExcept(TScriptStmtPtr body, std::vector<THandler> handlers, TScriptStmtPtr otherwise)
{
    auto node = Make<TTryExcept>();
    node->Body = std::move(body);
    node->Handlers = std::move(handlers);
    node->Otherwise = std::move(otherwise);
    return node;
}

TScriptStmtPtr TryFinally(TScriptStmtPtr body, TScriptStmtPtr finally)
{
    auto node = Make<TTryFinally>();
    node->Body = std::move(body);
    node->Finally = std::move(finally);
    return node;
}

// A null object stands for a raise without operand, which rethrows the exception being handled.
TScriptStmtPtr Raise(TScriptExprPtr object)
{
    auto node = Make<TRaise>();
    node->Object = std::move(object);
    return node;
}

TScriptStmtPtr With(std::vector<std::pair<Integer, TScriptExprPtr>> slots, TScriptStmtPtr body)
{
    auto node = Make<TWith>();
    node->Slots = std::move(slots);
    node->Body = std::move(body);
    return node;
}

TScriptStmtPtr IncDec(std::unique_ptr<TScriptPlace> place, TScriptExprPtr by, bool down)
{
    auto node = Make<TIncDec>();
    node->Place = std::move(place);
    node->By = std::move(by);
    node->Down = down;
    return node;
}

TScriptStmtPtr SetLength(std::unique_ptr<TScriptPlace> place, TScriptExprPtr length)
{
    auto node = Make<TSetLength>();
    node->Place = std::move(place);
    node->Length = std::move(length);
    return node;
}
} // namespace ScriptNodes

namespace {
struct TArrayConstructor final : TScriptExpr {
    std::vector<TScriptExprPtr> Elements;
    Variant Eval(TScriptRun& run) const override
    {
        // The node's own Type describes the array, and its Element the items. Elements are
        // evaluated in order and converted one at a time; if one fails, the unfinished array is
        // released with its Variant.
        Variant array = ScriptMakeAggregate(Type, Elements.size());
        auto* aggregate = ScriptAggregateOf(array);
        for (size_t i = 0; i < Elements.size(); ++i)
            aggregate->Items[i] = ScriptCoerce(*Type->Element, Elements[i]->Eval(run), &run.Engine);
        return array;
    }
};
} // namespace

// The type must be that of an array, since Eval reads its Element for each item. An empty list
// gives an array of length 0.
TScriptExprPtr ScriptNodes::ArrayConstructor(const TScriptType* type, std::vector<TScriptExprPtr> elements)
{
    auto node = Make<TArrayConstructor>(type);
    node->Elements = std::move(elements);
    return node;
}
