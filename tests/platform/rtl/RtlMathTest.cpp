/*
 * Drives the numeric helpers with operands and expected results, concentrating on ties, signs and
 * the ends of the Integer and Int64 ranges. The rounding rules differ between helpers: MulDiv
 * sends halves away from zero, while Round sends them to the even neighbour. A result that cannot
 * be represented shows up as -1 from MulDiv and as an exception from the rounding functions and
 * FloorDiv.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/rtl/RtlMath.h"

TEST(RtlMathTest, MulDivRoundsHalvesAwayFromZero)
{
    // 10*3/4 is 7.5 and gives 8, while -5*1/2 is -2.5 and gives -3. A zero divisor gives -1, and
    // so does a quotient outside Integer, such as minI * -1. maxI*maxI/maxI must still give maxI,
    // so the full product has to survive until the division.
    constexpr Integer maxI = std::numeric_limits<Integer>::max(), minI = std::numeric_limits<Integer>::min();
    const struct {
        Integer A, B, C, Result;
    } cases[] = {
        {10, 3, 4, 8},   {5, 1, 2, 3},    {-5, 1, 2, -3},   {5, -1, 2, -3},       {-5, -1, 2, 3},
        {5, 1, -2, -3},  {7, 1, 3, 2},    {8, 1, 3, 3},     {-8, 1, 3, -3},       {0, 5, 7, 0},
        {1, 1, 0, -1},   {maxI, 2, 1, -1}, {minI, 1, 1, minI}, {maxI, maxI, maxI, maxI}, {minI, minI, minI, minI},
        {minI, -1, 1, -1}, {96, 144, 96, 144}, {100, 120, 96, 125},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MulDiv(c.A, c.B, c.C), c.Result) << c.A << "*" << c.B << "/" << c.C;
}

TEST(RtlMathTest, RoundIsHalfToEven)
{
    // 0.49999999999999994 and 4503599627370497 defeat the shortcut of adding 0.5 and flooring: the
    // sum itself rounds up, giving 1 and 4503599627370498.
    const struct {
        double Value;
        Int64 Result;
    } cases[] = {{0.5, 0},  {1.5, 2},  {2.5, 2},   {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {3.5, 4},
                 {2.6, 3},  {-2.6, -3}, {0.49999999999999994, 0}, {4503599627370497.0, 4503599627370497},
                 {-9223372036854775808.0, std::numeric_limits<Int64>::min()}};
    for (const auto& c : cases)
        EXPECT_EQ(Round(c.Value), c.Result) << c.Value;
    EXPECT_THROW(Round(std::nan("")), EInvalidOp);
    // The double 2^63 is one past the Int64 maximum, whereas -2^63 in the table above is the
    // minimum and fits.
    EXPECT_THROW(Round(9223372036854775808.0), EInvalidOp);
    EXPECT_THROW(Round(-std::numeric_limits<double>::infinity()), EInvalidOp);
}

TEST(RtlMathTest, TruncCeilFloorFrac)
{
    EXPECT_EQ(Trunc(-1.7), -1);
    EXPECT_EQ(Trunc(1.7), 1);
    EXPECT_EQ(Ceil(-1.5), -1);
    EXPECT_EQ(Ceil(1.2), 2);
    EXPECT_EQ(Floor(-1.5), -2);
    EXPECT_EQ(Floor(1.9), 1);
    EXPECT_EQ(Frac(-1.25), -0.25);
    EXPECT_EQ(Frac(2.75), 0.75);
    EXPECT_EQ(Floor(-2147483648.0), std::numeric_limits<Integer>::min());
    EXPECT_THROW(Floor(-2147483648.5), EInvalidOp);
    EXPECT_THROW(Ceil(3e9), EInvalidOp);
    EXPECT_THROW(Trunc(1e19), EInvalidOp);
}

TEST(RtlMathTest, FloorDivisionGoesTowardMinusInfinity)
{
    const struct {
        Int64 A, B, Div, Mod;
    } cases[] = {{-7, 2, -4, 1}, {7, -2, -4, -1}, {-7, -2, 3, -1}, {7, 2, 3, 1}, {-8, 2, -4, 0}, {0, -3, 0, 0},
                 {std::numeric_limits<Int64>::min(), 1, std::numeric_limits<Int64>::min(), 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(FloorDiv(c.A, c.B), c.Div) << c.A << "/" << c.B;
        EXPECT_EQ(FloorMod(c.A, c.B), c.Mod) << c.A << "%" << c.B;
    }
    // The quotient would be 2^63 and overflow, but the remainder is 0 and needs no exception.
    EXPECT_EQ(FloorMod(std::numeric_limits<Int64>::min(), -1), 0);
    EXPECT_THROW(FloorDiv(1, 0), EDivByZero);
    EXPECT_THROW(FloorMod(1, 0), EDivByZero);
    EXPECT_THROW(FloorDiv(std::numeric_limits<Int64>::min(), -1), EIntOverflow);
}

TEST(RtlMathTest, SameValueUsesScaledDefaultTolerance)
{
    EXPECT_TRUE(SameValue(1.0, 1.0 + 1e-13));
    EXPECT_FALSE(SameValue(1.0, 1.0 + 1e-11));
    // The tolerance grows with the operands: a difference of 1e-7 passes at 1e6, though 1e-11
    // already fails at 1.0.
    EXPECT_TRUE(SameValue(1e6, 1e6 + 1e-7));
    EXPECT_FALSE(SameValue(1e6, 1e6 + 1e-5));
    EXPECT_TRUE(SameValue(0.0, 1e-13));
    EXPECT_FALSE(SameValue(0.0, 1e-11));
    EXPECT_TRUE(SameValue(1.0, 1.1, 0.2));
    EXPECT_FALSE(SameValue(1.0, 1.3, 0.2));
    EXPECT_TRUE(SameValue(1.0f, 1.00005f));
    EXPECT_FALSE(SameValue(1.0f, 1.001f));
    EXPECT_TRUE(IsZero(1e-13));
    EXPECT_FALSE(IsZero(1e-11));
    EXPECT_TRUE(IsZero(0.5, 1.0));
    EXPECT_TRUE(IsZero(1e-5f));
    EXPECT_FALSE(IsZero(1e-3f));
}

TEST(RtlMathTest, MinMaxRangeSign)
{
    EXPECT_EQ(Min(3, Int64(2)), 2);
    static_assert(std::is_same_v<decltype(Min(3, Int64(2))), Int64>);
    EXPECT_EQ(Max(-1.5, 2), 2.0);
    EXPECT_EQ(EnsureRange(15, 0, 10), 10);
    EXPECT_EQ(EnsureRange(-3, 0, 10), 0);
    EXPECT_EQ(EnsureRange(0.5, 0.0, 1.0), 0.5);
    EXPECT_EQ(Sign(-3.0), -1);
    EXPECT_EQ(Sign(0), 0);
    EXPECT_EQ(Sign(Int64(7)), 1);
}
