#pragma once
// Arithmetic routines of the Delphi run-time and the Windows MulDiv.
#include <concepts>
#include <type_traits>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/System.h"

// A float that has no integer value in range (NaN, infinity, too large).
DECLARE_EXCEPTION(EInvalidOp, EMathError);

// a * b / c with a 64-bit intermediate, rounded half away from zero; -1 when
// c is 0 or the result does not fit in 32 bits.
Integer MulDiv(Integer a, Integer b, Integer c);

// Half to even: Round(2.5) is 2, Round(-1.5) is -2. These raise EInvalidOp
// for values out of range.
Int64 Round(double x);
Int64 Trunc(double x);
Integer Ceil(double x);
Integer Floor(double x);
double Frac(double x); // x - Trunc(x), with the sign of x

// Integer division toward minus infinity; FloorMod has the sign of b.
// A zero divisor raises EDivByZero.
Int64 FloorDiv(Int64 a, Int64 b);
Int64 FloorMod(Int64 a, Int64 b);

// Epsilon 0 means the default tolerance: 1E-12 (1E-4 for Single) scaled by the
// smaller magnitude, and at least that.
bool SameValue(double a, double b, double epsilon = 0);
bool SameValue(Single a, Single b, Single epsilon = 0);
bool IsZero(double a, double epsilon = 0);
bool IsZero(Single a, Single epsilon = 0);

// Min, Max and EnsureRange take operands of one signedness, so that the
// comparison is the one written.
template <class A, class B>
concept SameSignedness = std::is_arithmetic_v<A> && std::is_arithmetic_v<B> &&
                         std::is_signed_v<A> == std::is_signed_v<B>;

template <class A, class B>
    requires SameSignedness<A, B>
constexpr std::common_type_t<A, B> Min(A a, B b)
{
    return b < a ? b : a;
}

template <class A, class B>
    requires SameSignedness<A, B>
constexpr std::common_type_t<A, B> Max(A a, B b)
{
    return a < b ? b : a;
}

template <class T, class L, class H>
    requires SameSignedness<T, L> && SameSignedness<T, H>
constexpr std::common_type_t<T, L, H> EnsureRange(T value, L low, H high)
{
    using R = std::common_type_t<T, L, H>;
    R r = value;
    if (r < static_cast<R>(low))
        r = low;
    if (r > static_cast<R>(high))
        r = high;
    return r;
}

// -1, 0 or 1.
template <class T>
    requires std::is_arithmetic_v<T>
constexpr Integer Sign(T value)
{
    return value > T(0) ? 1 : value < T(0) ? -1 : 0;
}
