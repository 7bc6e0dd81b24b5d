#pragma once
// The math dialect of the expression engines: its functions and operators
// (names, parameter counts, priorities and routines, in registration order)
// and its token scanner, written once for each generation's engine.
//
// The routines are templates over the engine's parameter list, which must
// answer Items(i)->Evaluate(Variant&) and Value(i) (item i evaluated). Each
// evaluates the parameters it needs, left to right ("IF" the condition and
// one branch only). Arithmetic errors (division by zero, the logarithm of a
// non-positive number, Power(0, negative), a text that is no number) raise,
// except under "=", which gives False for values it cannot compare.
// "Random" alone does not depend on its parameters only, so it is never folded.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <random>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/rtl/RtlMath.h"
#include "platform/rtl/VariantArithmetic.h"

template <class TElements>
using TMathRoutine = void (*)(TElements* AParams, Variant& AResult);

template <class TElements>
struct TMathFunctionRow {
    const char16_t* Name;
    Integer ParamCount;
    bool DependsOnParamsOnly;
    TMathRoutine<TElements> Routine;
};

template <class TElements>
struct TMathOperatorRow {
    const char16_t* Name;
    Integer ParamCount; // 1 or 2
    Integer Priority;   // higher binds tighter
    TMathRoutine<TElements> Routine;
};

namespace MathDialect {

inline Double Real(const Variant& AValue) { return AValue.AsDouble(); }

// Logarithms of non-positive numbers have no real value.
inline Double Logarithm(Double AValue)
{
    if (!(AValue > 0))
        throw EInvalidOp(SInvalidOp);
    return std::log(AValue);
}

inline Double Power(Double ABase, Double AExponent)
{
    if (ABase == 0 && AExponent < 0)
        throw EZeroDivide(SZeroDivide);
    return CheckFloatResult(std::pow(ABase, AExponent));
}

inline Double RandomFraction()
{
    thread_local std::mt19937_64 generator{std::random_device{}()};
    return std::uniform_real_distribution<Double>(0.0, 1.0)(generator);
}

inline Variant Flag(bool AValue) { return ShortInt(AValue ? 1 : 0); }

template <class E> void Abs(E* P, Variant& R) { R = std::fabs(Real(P->Value(0))); }
template <class E> void Cos(E* P, Variant& R) { R = CheckFloatResult(std::cos(Real(P->Value(0)))); }
template <class E> void Exp(E* P, Variant& R) { R = CheckFloatResult(std::exp(Real(P->Value(0)))); }
template <class E> void IF(E* P, Variant& R) { P->Items(P->Value(0).AsBoolean() ? 1 : 2)->Evaluate(R); }
template <class E> void Ln(E* P, Variant& R) { R = Logarithm(Real(P->Value(0))); }

template <class E> void Log10(E* P, Variant& R)
{
    const Double x = Real(P->Value(0));
    Logarithm(x);
    R = std::log10(x);
}

// A base of 1 divides by a zero logarithm.
template <class E> void LogN(E* P, Variant& R)
{
    const Double base = Logarithm(Real(P->Value(0)));
    R = VarDiv(Logarithm(Real(P->Value(1))), base);
}

template <class E> void Max(E* P, Variant& R)
{
    const Double a = Real(P->Value(0)), b = Real(P->Value(1));
    R = a <= b ? b : a;
}

template <class E> void Min(E* P, Variant& R)
{
    const Double a = Real(P->Value(0)), b = Real(P->Value(1));
    R = a < b ? a : b;
}

template <class E> void PowerOf(E* P, Variant& R)
{
    const Double a = Real(P->Value(0)), b = Real(P->Value(1));
    R = Power(a, b);
}

template <class E> void Random(E*, Variant& R) { R = RandomFraction(); }
template <class E> void RoundOf(E* P, Variant& R) { R = ::Round(Real(P->Value(0))); }
template <class E> void Sin(E* P, Variant& R) { R = CheckFloatResult(std::sin(Real(P->Value(0)))); }
template <class E> void TruncOf(E* P, Variant& R) { R = ::Trunc(Real(P->Value(0))); }

template <class E> void Mul(E* P, Variant& R) { R = VarMul(P->Value(0), P->Value(1)); }
template <class E> void Div(E* P, Variant& R) { R = VarDiv(P->Value(0), P->Value(1)); }
template <class E> void IntDiv(E* P, Variant& R) { R = VarIntDiv(P->Value(0), P->Value(1)); }
template <class E> void Mod(E* P, Variant& R) { R = VarMod(P->Value(0), P->Value(1)); }
template <class E> void Neg(E* P, Variant& R) { R = VarNeg(P->Value(0)); }
template <class E> void Sub(E* P, Variant& R) { R = VarSub(P->Value(0), P->Value(1)); }
template <class E> void Add(E* P, Variant& R) { R = VarAdd(P->Value(0), P->Value(1)); }

template <class E> TVariantRelationship Relation(E* P) { return VarCompare(P->Value(0), P->Value(1)); }
template <class E> void Greater(E* P, Variant& R) { R = Flag(Relation(P) == vrGreaterThan); }
template <class E> void Less(E* P, Variant& R) { R = Flag(Relation(P) == vrLessThan); }
template <class E> void NotEqual(E* P, Variant& R) { R = Flag(Relation(P) != vrEqual); }

template <class E> void GreaterOrEqual(E* P, Variant& R)
{
    const TVariantRelationship r = Relation(P);
    R = Flag(r == vrGreaterThan || r == vrEqual);
}

template <class E> void LessOrEqual(E* P, Variant& R)
{
    const TVariantRelationship r = Relation(P);
    R = Flag(r == vrLessThan || r == vrEqual);
}

// The operands' own errors still raise: only the comparison is caught.
template <class E> void Equal(E* P, Variant& R)
{
    const Variant a = P->Value(0), b = P->Value(1);
    try {
        R = Flag(VarCompare(a, b) == vrEqual);
    } catch (const EVariantError&) {
        R = false;
    }
}

// Logical, not bitwise.
template <class E> void Not(E* P, Variant& R) { R = Flag(P->Value(0).AsInteger() == 0); }
template <class E> void And(E* P, Variant& R) { R = P->Value(0).AsInteger() & P->Value(1).AsInteger(); }
template <class E> void Or(E* P, Variant& R) { R = P->Value(0).AsInteger() | P->Value(1).AsInteger(); }
template <class E> void Xor(E* P, Variant& R) { R = P->Value(0).AsInteger() ^ P->Value(1).AsInteger(); }

} // namespace MathDialect

template <class E>
inline constexpr std::array<TMathFunctionRow<E>, 14> MathFunctions{{
    {u"Abs", 1, true, &MathDialect::Abs<E>},
    {u"Cos", 1, true, &MathDialect::Cos<E>},
    {u"Exp", 1, true, &MathDialect::Exp<E>},
    {u"IF", 3, true, &MathDialect::IF<E>},
    {u"Ln", 1, true, &MathDialect::Ln<E>},
    {u"Log10", 1, true, &MathDialect::Log10<E>},
    {u"LogN", 2, true, &MathDialect::LogN<E>},
    {u"Max", 2, true, &MathDialect::Max<E>},
    {u"Min", 2, true, &MathDialect::Min<E>},
    {u"Power", 2, true, &MathDialect::PowerOf<E>},
    {u"Random", 0, false, &MathDialect::Random<E>},
    {u"Round", 1, true, &MathDialect::RoundOf<E>},
    {u"Sin", 1, true, &MathDialect::Sin<E>},
    {u"Trunc", 1, true, &MathDialect::TruncOf<E>},
}};

// Comparisons share priority 9 with "+" and "-", and "^" 10 with "*": such
// chains go from left to right.
template <class E>
inline constexpr std::array<TMathOperatorRow<E>, 18> MathOperators{{
    {u"*", 2, 10, &MathDialect::Mul<E>},
    {u"/", 2, 10, &MathDialect::Div<E>},
    {u"^", 2, 10, &MathDialect::PowerOf<E>},
    {u"div", 2, 10, &MathDialect::IntDiv<E>},
    {u"mod", 2, 10, &MathDialect::Mod<E>},
    {u"-", 1, 9, &MathDialect::Neg<E>},
    {u"-", 2, 9, &MathDialect::Sub<E>},
    {u"+", 2, 9, &MathDialect::Add<E>},
    {u">", 2, 9, &MathDialect::Greater<E>},
    {u">=", 2, 9, &MathDialect::GreaterOrEqual<E>},
    {u"<", 2, 9, &MathDialect::Less<E>},
    {u"<=", 2, 9, &MathDialect::LessOrEqual<E>},
    {u"<>", 2, 9, &MathDialect::NotEqual<E>},
    {u"=", 2, 9, &MathDialect::Equal<E>},
    {u"not", 1, 8, &MathDialect::Not<E>},
    {u"and", 2, 7, &MathDialect::And<E>},
    {u"or", 2, 7, &MathDialect::Or<E>},
    {u"xor", 2, 7, &MathDialect::Xor<E>},
}};

// Calls ARegister(std::integral_constant<size_t, I>) for each row of ATable,
// so that a row's routine is a constant the engine's callback can be made of.
template <const auto& ATable, class TRegister>
void ForEachMathRow(TRegister&& ARegister)
{
    [&]<size_t... I>(std::index_sequence<I...>) {
        (ARegister(std::integral_constant<size_t, I>{}), ...);
    }(std::make_index_sequence<ATable.size()>{});
}

enum TMathTokenKind { mtkBase, mtkOperator, mtkFunction, mtkReal, mtkInteger };

template <class TEntry>
struct TMathToken {
    TMathTokenKind Kind = mtkBase; // mtkBase: the compiler's tokenizer reads it
    Integer Length = 0;
    TEntry* Entry = nullptr; // of an operator or function token
};

// The dialect's scanner over a compiler that answers (to its friend):
//   bool AfterOperand() const                  the last token was an operand
//   bool IsMathDelimiter(char16_t) const       the engine's delimiter set
//   Integer LongestOperatorName() const
//   TEntry* MathOperator(name, arity) const    nullptr when none
//   TEntry* MathName(name) const               a function or variable by name
//   TEntry* MathWordOperator(name) const       an operator by name, any arity
// Operators are the longest run of delimiters that names one of the arity the
// last token asks for (2 after an operand, else 1). Numbers have no sign, no
// exponent and no leading point; a fraction is a run of digits directly after
// the point. Other words name functions, variables or word operators ("div",
// "not"); what it does not take is left to the compiler's tokenizer, which
// reads "1." or an unknown name as a plain word the compiler refuses.
template <class TCompiler>
struct TMathScanner {
    static auto Scan(const TCompiler& C, const char16_t* ACursor, Integer ACount)
    {
        using TEntry = std::remove_pointer_t<decltype(C.MathName(std::u16string_view()))>;
        TMathToken<TEntry> token;
        const Integer arity = C.AfterOperand() ? 2 : 1;
        const Integer longest = std::min(ACount, C.LongestOperatorName());
        for (Integer length = 1; length <= longest && C.IsMathDelimiter(ACursor[length - 1]); ++length)
            if (TEntry* op = C.MathOperator(std::u16string_view(ACursor, size_t(length)), arity))
                token = {mtkOperator, length, op};
        if (token.Kind != mtkBase || ACount <= 0 || C.IsMathDelimiter(*ACursor))
            return token;
        const Integer word = WordLength(C, ACursor, ACount);
        const std::u16string_view name(ACursor, size_t(word));
        if (IsDigits(name)) {
            if (word == ACount || ACursor[word] != u'.')
                return TMathToken<TEntry>{mtkInteger, word, nullptr};
            const Integer fraction = WordLength(C, ACursor + word + 1, ACount - word - 1);
            if (fraction > 0 && IsDigits(std::u16string_view(ACursor + word + 1, size_t(fraction))))
                return TMathToken<TEntry>{mtkReal, word + 1 + fraction, nullptr};
        } else if (TEntry* entry = C.MathName(name)) {
            return TMathToken<TEntry>{mtkFunction, word, entry};
        } else if (TEntry* op = C.MathWordOperator(name)) {
            return TMathToken<TEntry>{mtkOperator, word, op};
        }
        return token;
    }

private:
    static Integer WordLength(const TCompiler& C, const char16_t* ACursor, Integer ACount)
    {
        Integer length = 0;
        while (length < ACount && !C.IsMathDelimiter(ACursor[length]))
            ++length;
        return length;
    }

    static bool IsDigits(std::u16string_view AText)
    {
        for (char16_t c : AText)
            if (c < u'0' || c > u'9')
                return false;
        return !AText.empty();
    }
};
