/*
 * Computes integer results from products, quotients and doubles without letting a value that does
 * not fit slip through a cast. Each rounding function first makes an integral double, then hands
 * it to one shared range check that raises EInvalidOp. The floor division pair takes C++'s
 * truncated result and corrects it when the signs differ. The comparisons choose a default
 * tolerance when epsilon is 0.
 */
#include "platform/rtl/RtlMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

[[noreturn]] void InvalidOp() { throw EInvalidOp(u"Invalid floating point operation"); }

// Whether the integral value x fits in T.
template <class T>
bool InRangeOf(double x)
{
    // -2^(n-1) is exact; 2^(n-1) is the first value past the top.
    constexpr double low = static_cast<double>(std::numeric_limits<T>::min());
    return x >= low && x < -low;
}

template <class T>
T ToInteger(double x)
{
    if (!InRangeOf<T>(x)) // NaN fails both comparisons
        InvalidOp();
    return static_cast<T>(x);
}

constexpr double DoubleResolution = 1E-15 * 1000;
constexpr Single SingleResolution = 1E-7f * 1000;

} // namespace

Integer MulDiv(Integer a, Integer b, Integer c)
{
    if (c == 0)
        return -1;
    // Two 32-bit factors give at most 2^62 in magnitude, so this product cannot overflow.
    Int64 n = static_cast<Int64>(a) * b;
    Int64 q = n / c, r = n % c;
    // |r| >= |c| / 2 rounds the magnitude up; r has the sign of n.
    UInt64 ar = r < 0 ? 0 - static_cast<UInt64>(r) : static_cast<UInt64>(r);
    UInt64 ac = c < 0 ? 0 - static_cast<UInt64>(static_cast<Int64>(c)) : static_cast<UInt64>(c);
    // The direction comes from n and c, not from q, which may have truncated to 0: for -1 * 1 / 2,
    // q is 0 and r is -1, and the result is -1.
    if (2 * ar >= ac)
        q += (n < 0) == (c < 0) ? 1 : -1;
    if (q < std::numeric_limits<Integer>::min() || q > std::numeric_limits<Integer>::max())
        return -1;
    return static_cast<Integer>(q);
}

Int64 Round(double x)
{
    double f = std::floor(x);
    double diff = x - f;
    // On a tie an odd floor moves up to the even neighbour: 3.5 has floor 3 and gives 4, while
    // -1.5 has floor -2 and stays. NaN and infinity make diff NaN, skip this step and raise in
    // ToInteger.
    if (diff > 0.5 || (diff == 0.5 && std::fmod(f, 2.0) != 0))
        f += 1;
    return ToInteger<Int64>(f);
}

Int64 Trunc(double x) { return ToInteger<Int64>(std::trunc(x)); }

Integer Ceil(double x) { return ToInteger<Integer>(std::ceil(x)); }

Integer Floor(double x) { return ToInteger<Integer>(std::floor(x)); }

double Frac(double x) { return x - std::trunc(x); }

Int64 FloorDiv(Int64 a, Int64 b)
{
    if (b == 0)
        throw EDivByZero(u"Division by zero");
    // The lowest Int64 divided by -1 has no Int64 result and is undefined in C++, so this divisor
    // never reaches the division below.
    if (b == -1) {
        if (a == std::numeric_limits<Int64>::min())
            throw EIntOverflow(u"Integer overflow");
        return -a;
    }
    Int64 q = a / b;
    // -7 / 2 truncates to -3 with remainder -1; the signs differ, so q becomes -4.
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

Int64 FloorMod(Int64 a, Int64 b)
{
    if (b == 0)
        throw EDivByZero(u"Division by zero");
    if (b == -1)
        return 0;
    Int64 r = a % b;
    // -7 % 2 is -1, and adding 2 gives 1, which matches FloorDiv: -4 * 2 + 1 is -7.
    if (r != 0 && ((r < 0) != (b < 0)))
        r += b;
    return r;
}

bool SameValue(double a, double b, double epsilon)
{
    if (epsilon == 0)
        epsilon = std::max(std::min(std::fabs(a), std::fabs(b)) * DoubleResolution, DoubleResolution);
    return a > b ? a - b <= epsilon : b - a <= epsilon;
}

bool SameValue(Single a, Single b, Single epsilon)
{
    if (epsilon == 0)
        epsilon = std::max(std::min(std::fabs(a), std::fabs(b)) * SingleResolution, SingleResolution);
    return a > b ? a - b <= epsilon : b - a <= epsilon;
}

bool IsZero(double a, double epsilon) { return std::fabs(a) <= (epsilon == 0 ? DoubleResolution : epsilon); }

bool IsZero(Single a, Single epsilon) { return std::fabs(a) <= (epsilon == 0 ? SingleResolution : epsilon); }
