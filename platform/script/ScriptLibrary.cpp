// The engine's own library: text, numbers, variants and the root classes.
// Nothing here reaches files, processes, the network, a shell or the
// environment (docs/script.md lists what there is).
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "platform/rtl/Format.h"
#include "platform/rtl/RtlMath.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"
#include "platform/rtl/VariantArithmetic.h"
#include "platform/script/ScriptEngine.h"
#include "platform/script/ScriptRuntime.h"

namespace {
Variant LibLength(const Variant& v)
{
    // Aggregates count their items; any other value is taken as text and counted in UTF-16 units,
    // so a character outside the basic plane counts as two.
    if (const TScriptAggregate* array = ScriptAggregateOf(v))
        return Integer(array->Items.size());
    return Integer(v.AsString().size());
}

// Low and High of an array or a string.
Variant LibBound(const Variant& v, bool high)
{
    if (const TScriptAggregate* array = ScriptAggregateOf(v)) {
        // Only the Array kind carries a declared lower bound; other aggregates start at 0. With
        // Low 3 and five items, High is 3 + 5 - 1 = 7. With no items and a low bound of 0, High is
        // -1, one below Low.
        const Int64 low = array->Type->Kind == TScriptKind::Array ? array->Type->Low : 0;
        return high ? low + Int64(array->Items.size()) - 1 : low;
    }
    // Strings are indexed from 1, so the empty string has Low 1 and High 0.
    return high ? Int64(v.AsString().size()) : Int64(1);
}

// Builds the argument records for the RTL's Format from script values. An aggregate supplies its
// items, a single value counts as a list of one, and an unassigned value means no arguments at
// all.
UnicodeString LibFormat(const UnicodeString& format, const Variant& args)
{
    std::vector<Variant> values;
    if (const TScriptAggregate* array = ScriptAggregateOf(args))
        values = array->Items;
    else if (!args.IsEmpty())
        values.push_back(args);
    // Sized once, before any record is made. Growing it inside the loop could move the strings and
    // leave earlier records pointing at freed memory.
    std::vector<UnicodeString> texts(values.size()); // what string arguments point into
    std::vector<TVarRec> recs;
    for (size_t i = 0; i < values.size(); ++i) {
        const Variant& v = values[i];
        // The type held by each variant decides which record is made, and the casts select the
        // matching TVarRec constructor. Types not listed, strings and Null among them, go in as
        // text.
        switch (v.VarType()) {
        case varBoolean: recs.emplace_back(v.AsBoolean()); break;
        case varShortInt: case varInteger: recs.emplace_back(int(v.AsInteger())); break;
        case varUInt32: case varInt64: recs.emplace_back((long long)v.AsInt64()); break;
        case varUInt64: recs.emplace_back((unsigned long long)v.AsUInt64()); break;
        case varDouble: recs.emplace_back(v.AsDouble()); break;
        default:
            texts[i] = VarToStr(v);
            recs.emplace_back(texts[i]);
        }
    }
    return Format(format, std::span<const TVarRec>(recs), DefaultFormatSettings());
}

Double RealArg(const Variant& v) { return v.AsDouble(); }

// One generator per thread, seeded when that thread first asks for it and shared by all engines
// running there. It is handed out by reference so that each draw advances the same state.
std::mt19937& RandomSource()
{
    thread_local std::mt19937 source{std::random_device{}()};
    return source;
}

// The cast is unchecked: self must really be a TScriptExceptionObject. It serves the Message
// property, which is registered on Exception and not on TObject.
TScriptExceptionObject& ExceptionOf(TObject* self) { return *static_cast<TScriptExceptionObject*>(self); }

void RegisterExceptions(TScriptEngine& library)
{
    struct TExceptionClass {
        const char16_t* Name;
        const char16_t* Parent;
    };
    // Parents stand before their descendants, because AddClass raises an error for a parent that
    // is not registered yet. A new entry has to go below its parent.
    static constexpr TExceptionClass classes[] = {
        {u"Exception", u"TObject"},         {u"EConvertError", u"Exception"},  {u"EVariantError", u"Exception"},
        {u"EMathError", u"Exception"},      {u"EZeroDivide", u"EMathError"},   {u"EOverflow", u"EMathError"},
        {u"EIntError", u"Exception"},       {u"EDivByZero", u"EIntError"},     {u"ERangeError", u"EIntError"},
        {u"EIntOverflow", u"EIntError"},    {u"EInvalidCast", u"Exception"},   {u"EInvalidOperation", u"Exception"},
        {u"EInvalidPointer", u"Exception"}, {u"EPropertyError", u"Exception"}};
    for (const auto& [name, parent] : classes) {
        TScriptClass& cls = library.AddClass(name, parent);
        // A copy of the name for the handler to capture by value, since the handler outlives this
        // loop.
        const UnicodeString className = name;
        // Each class gets its own constructor although the declaration is the same. All of them
        // make the same C++ type, and only the captured name tells an EZeroDivide from an
        // EOverflow; an inherited constructor would stamp the parent's name on the object.
        cls.AddConstructor(u"constructor Create(const Msg: string);", [className](TScriptCall& call) {
            return Variant(New<TScriptExceptionObject>(className, call[0].AsString()));
        });
    }
    // FindClass answers a const pointer, but the class was made by AddClass in the loop above and
    // is not const itself, so the cast is valid. Message is registered once here, and the
    // descendants find it through inheritance.
    const_cast<TScriptClass*>(library.FindClass(u"Exception"))
        ->AddProperty(
            u"Message", u"string", [](TObject* self, std::span<const Variant>) { return Variant(ExceptionOf(self).Message); },
            [](TObject* self, std::span<const Variant>, const Variant& v) { ExceptionOf(self).Message = v.AsString(); });
}

void RegisterLibrary(TScriptEngine& e)
{
    // The root has no parent and must be registered first, since the exception classes are built
    // on it.
    TScriptClass& object = e.AddClass(u"TObject", u"");
    object.AddMethod(u"procedure Free;", [](TScriptCall& call) {
        // Only what a script made is the script's to free.
        call.Engine.FreeObject(call.Self);
        return Variant();
    });
    object.AddMethod(u"function ClassName: string;", [](TScriptCall& call) {
        // Script exceptions share one C++ class, so the name they were created with is answered
        // instead of the host class name.
        if (auto* ex = dynamic_cast<TScriptExceptionObject*>(call.Self))
            return Variant(ex->ExceptionClass);
        return Variant(call.Self->ClassName());
    });
    RegisterExceptions(e);

    // True and False are constants and not keywords: the lexer delivers them as plain names, which
    // are then found by lookup. Null and Unassigned are distinct values, told apart by VarIsNull
    // and VarIsEmpty.
    e.AddConst(u"True", true);
    e.AddConst(u"False", false);
    e.AddConst(u"Null", Null());
    e.AddConst(u"Unassigned", Variant());
    e.AddConst(u"MaxInt", std::numeric_limits<Integer>::max());
    e.AddConst(u"Pi", 3.14159265358979323846);

    // Text
    e.AddFunction(u"function IntToStr(I: Int64): string;", [](TScriptCall& c) { return Variant(IntToStr(c[0].AsInt64())); });
    e.AddFunction(u"function IntToHex(I: Int64; Digits: Integer): string;", [](TScriptCall& c) {
        // Sixteen digits hold any 64-bit value, so the requested width is held to 0..16; asking
        // for 40 gives 16. The unsigned cast shows negative numbers in two's complement, so -1
        // becomes sixteen F digits.
        return Variant(IntToHex(UInt64(c[0].AsInt64()), std::clamp(c[1].AsInteger(), 0, 16)));
    });
    e.AddFunction(u"function StrToInt(const S: string): Integer;", [](TScriptCall& c) { return Variant(StrToInt(c[0].AsString())); });
    e.AddFunction(u"function StrToIntDef(const S: string; Default: Integer): Integer;",
                  [](TScriptCall& c) { return Variant(StrToIntDef(c[0].AsString(), c[1].AsInteger())); });
    e.AddFunction(u"function FloatToStr(F: Double): string;", [](TScriptCall& c) { return Variant(FloatToStr(c[0].AsDouble())); });
    e.AddFunction(u"function StrToFloat(const S: string): Double;", [](TScriptCall& c) { return Variant(Double(StrToFloat(c[0].AsString()))); });
    e.AddFunction(u"function StrToFloatDef(const S: string; Default: Double): Double;", [](TScriptCall& c) {
        // Conversions at run time follow the default format settings, unlike number literals in
        // the source, which the lexer reads with invariant ones.
        return Variant(Double(StrToFloatDef(c[0].AsString(), c[1].AsDouble(), DefaultFormatSettings())));
    });
    e.AddFunction(u"function BoolToStr(B: Boolean): string;", [](TScriptCall& c) { return Variant(BoolToStr(c[0].AsBoolean(), true)); });
    e.AddFunction(u"function VarToStr(const V: Variant): string;", [](TScriptCall& c) { return Variant(VarToStr(c[0])); });
    e.AddFunction(u"function Format(const Fmt: string; const Args: array of Variant): string;",
                  [](TScriptCall& c) { return Variant(LibFormat(c[0].AsString(), c[1])); });
    e.AddFunction(u"function Copy(const S: string; Index, Count: Integer): string;",
                  [](TScriptCall& c) { return Variant(Copy(c[0].AsString(), c[1].AsInteger(), c[2].AsInteger())); });
    e.AddFunction(u"function Pos(const Sub, S: string): Integer;", [](TScriptCall& c) { return Variant(Pos(c[0].AsString(), c[1].AsString())); });
    e.AddFunction(u"procedure Delete(var S: string; Index, Count: Integer);", [](TScriptCall& c) {
        // The edit is made on a copy and assigned back to the argument, since that write is what
        // carries a var parameter to the caller.
        UnicodeString s = c[0].AsString();
        Delete(s, c[1].AsInteger(), c[2].AsInteger());
        c[0] = s;
        return Variant();
    });
    e.AddFunction(u"procedure Insert(const Sub: string; var S: string; Index: Integer);", [](TScriptCall& c) {
        UnicodeString s = c[1].AsString();
        const UnicodeString sub = c[0].AsString();
        // Checked before the text is built, so that an overlong result ends the run without first
        // taking the memory.
        c.Engine.CheckLength(s.size() + sub.size());
        Insert(sub, s, c[2].AsInteger());
        c[1] = s;
        return Variant();
    });
    e.AddFunction(u"function Length(const V: Variant): Integer;", [](TScriptCall& c) { return LibLength(c[0]); });
    e.AddFunction(u"function Low(const V: Variant): Int64;", [](TScriptCall& c) { return LibBound(c[0], false); });
    e.AddFunction(u"function High(const V: Variant): Int64;", [](TScriptCall& c) { return LibBound(c[0], true); });
    e.AddFunction(u"function Trim(const S: string): string;", [](TScriptCall& c) { return Variant(Trim(c[0].AsString())); });
    e.AddFunction(u"function TrimLeft(const S: string): string;", [](TScriptCall& c) { return Variant(TrimLeft(c[0].AsString())); });
    e.AddFunction(u"function TrimRight(const S: string): string;", [](TScriptCall& c) { return Variant(TrimRight(c[0].AsString())); });
    e.AddFunction(u"function UpperCase(const S: string): string;", [](TScriptCall& c) { return Variant(UpperCase(c[0].AsString())); });
    e.AddFunction(u"function LowerCase(const S: string): string;", [](TScriptCall& c) { return Variant(LowerCase(c[0].AsString())); });
    e.AddFunction(u"function SameText(const S1, S2: string): Boolean;", [](TScriptCall& c) { return Variant(SameText(c[0].AsString(), c[1].AsString())); });
    e.AddFunction(u"function CompareText(const S1, S2: string): Integer;", [](TScriptCall& c) { return Variant(CompareText(c[0].AsString(), c[1].AsString())); });
    e.AddFunction(u"function StringReplace(const S, OldPattern, NewPattern: string): string;", [](TScriptCall& c) {
        const UnicodeString s = c[0].AsString(), from = c[1].AsString(), to = c[2].AsString();
        // Only a replacement longer than its pattern can make the text grow, and an empty pattern
        // would divide by zero. Replacing "a" by "bbb" in "aaaa" checks 4 / 1 * 3 = 12.
        if (!from.empty() && to.size() > from.size())
            c.Engine.CheckLength(s.size() / from.size() * to.size());
        return Variant(StringReplace(s, from, to, {rfReplaceAll}));
    });
    e.AddFunction(u"function StringOfChar(C: Char; Count: Integer): string;", [](TScriptCall& c) {
        const Integer count = c[1].AsInteger();
        // A negative count is checked as 0, because its cast to size_t would otherwise be a huge
        // length.
        c.Engine.CheckLength(size_t(std::max(count, 0)));
        const UnicodeString ch = c[0].AsString();
        // The Char argument arrives as a string; an empty one has no first character, so the null
        // character stands in.
        return Variant(StringOfChar(ch.empty() ? u'\0' : ch[0], count));
    });
    e.AddFunction(u"function Chr(X: Integer): Char;", [](TScriptCall& c) { return Variant(UnicodeString(1, char16_t(c[0].AsInteger()))); });
    e.AddFunction(u"function Ord(const V: Variant): Integer;", [](TScriptCall& c) {
        // An empty string has no first character to take the ordinal of, so it is refused before
        // ScriptOrdinal sees it.
        if (c[0].VarType() == varUString && c[0].AsString().empty())
            throw ERangeError(u"Ord of an empty string");
        return Variant(Integer(ScriptOrdinal(c[0])));
    });

    // Numbers
    e.AddFunction(u"function Round(X: Double): Int64;", [](TScriptCall& c) { return Variant(Round(c[0].AsDouble())); });
    e.AddFunction(u"function Trunc(X: Double): Int64;", [](TScriptCall& c) { return Variant(Trunc(c[0].AsDouble())); });
    // Cuts toward zero, as Frac does, so the two parts add up to X: -2.75 splits into -2 and
    // -0.75.
    e.AddFunction(u"function Int(X: Double): Double;", [](TScriptCall& c) { return Variant(std::trunc(RealArg(c[0]))); });
    e.AddFunction(u"function Frac(X: Double): Double;", [](TScriptCall& c) {
        const Double x = RealArg(c[0]);
        return Variant(x - std::trunc(x));
    });
    e.AddFunction(u"function Abs(const X: Variant): Variant;", [](TScriptCall& c) {
        // Works on the variant itself instead of converting to Double, so whole numbers stay
        // whole. Whatever does not compare as less than zero comes back unchanged.
        return VarCompare(c[0], Variant(0)) == vrLessThan ? VarNeg(c[0]) : c[0];
    });
    e.AddFunction(u"function Sqr(const X: Variant): Variant;", [](TScriptCall& c) { return VarMul(c[0], c[0]); });
    // std::sqrt answers NaN for a negative X without raising anything, so the result passes
    // through CheckFloatResult. Exp does the same because a large X overflows to infinity.
    e.AddFunction(u"function Sqrt(X: Double): Double;", [](TScriptCall& c) { return Variant(CheckFloatResult(std::sqrt(RealArg(c[0])))); });
    e.AddFunction(u"function Sin(X: Double): Double;", [](TScriptCall& c) { return Variant(std::sin(RealArg(c[0]))); });
    e.AddFunction(u"function Cos(X: Double): Double;", [](TScriptCall& c) { return Variant(std::cos(RealArg(c[0]))); });
    e.AddFunction(u"function ArcTan(X: Double): Double;", [](TScriptCall& c) { return Variant(std::atan(RealArg(c[0]))); });
    e.AddFunction(u"function Exp(X: Double): Double;", [](TScriptCall& c) { return Variant(CheckFloatResult(std::exp(RealArg(c[0])))); });
    e.AddFunction(u"function Ln(X: Double): Double;", [](TScriptCall& c) {
        // Tested beforehand, since std::log would answer minus infinity for 0 and NaN for a
        // negative number.
        if (RealArg(c[0]) <= 0)
            throw EInvalidOp(SInvalidOp);
        return Variant(std::log(RealArg(c[0])));
    });
    e.AddFunction(u"function Random(Range: Integer): Integer;", [](TScriptCall& c) {
        const Integer range = c[0].AsInteger();
        // The distribution requires its lower bound not to exceed the upper one, so an empty range
        // answers 0 without drawing.
        if (range <= 0)
            return Variant(0);
        // Both bounds are inclusive, hence the - 1: Random(6) answers 0 to 5.
        return Variant(Integer(std::uniform_int_distribution<Integer>(0, range - 1)(RandomSource())));
    });
    e.AddFunction(u"function RandomFloat: Double;", [](TScriptCall&) {
        // The lower bound can occur, while the upper one lies outside the range.
        return Variant(std::uniform_real_distribution<Double>(0, 1)(RandomSource()));
    });
    e.AddFunction(u"procedure Randomize;", [](TScriptCall&) {
        // Reseeds the calling thread's generator only; other threads continue their own sequences.
        RandomSource().seed(std::random_device{}());
        return Variant();
    });

    // Variants and objects
    e.AddFunction(u"function Assigned(const V: Variant): Boolean;", [](TScriptCall& c) {
        // An object variant counts by its pointer, so one that holds nil is not assigned. Other
        // values count unless they are Unassigned or Null; the number 0 and an empty string are
        // therefore assigned.
        return Variant(c[0].VarType() == varObject ? c[0].AsObject() != nullptr : !c[0].IsEmpty() && !c[0].IsNull());
    });
    e.AddFunction(u"function VarIsNull(const V: Variant): Boolean;", [](TScriptCall& c) { return Variant(c[0].IsNull()); });
    e.AddFunction(u"function VarIsEmpty(const V: Variant): Boolean;", [](TScriptCall& c) { return Variant(c[0].IsEmpty()); });
}
} // namespace

const TScriptEngine& TScriptEngine::Library()
{
    // Built on first use; the language guarantees that threads arriving together wait for one
    // initialisation. The engine is held by a plain pointer and never deleted, so it stays usable
    // while other static objects are destroyed at exit.
    static const TScriptEngine* library = [] {
        auto* engine = new TScriptEngine;
        // Set before registration, because looking up parent classes already searches this engine
        // while the static is still being initialised. Entering Library() again from there would
        // be undefined behaviour.
        engine->FIsLibrary = true;
        RegisterLibrary(*engine);
        return engine;
    }();
    return *library;
}
