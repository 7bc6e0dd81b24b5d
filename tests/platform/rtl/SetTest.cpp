/*
 * Checks a set type that keeps its members as bits of a 64-bit mask, bit n standing for the
 * element with ordinal n, so the set operators act on masks and iteration runs in ordinal order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/rtl/Set.h"

namespace {
enum TPart : Byte { pRed, pGreen, pBlue, pAlpha, pLast = 63 };
using TPartSet = TSet<TPart>;
} // namespace

TEST(SetTest, OperationsWorkOnTheMask)
{
    constexpr TPartSet rgb{pRed, pGreen, pBlue};
    static_assert(rgb.Bits() == 0b111);
    TPartSet s{pBlue, pLast};
    EXPECT_EQ(s.Bits(), (UInt64(1) << 63) | 0b100);
    EXPECT_TRUE(s.Contains(pLast));
    EXPECT_FALSE(s.Contains(pRed));

    s.Include(pRed).Exclude(pLast);
    EXPECT_EQ(s, (TPartSet{pRed, pBlue}));
    EXPECT_EQ(s | TPartSet{pAlpha}, (TPartSet{pRed, pBlue, pAlpha}));
    EXPECT_EQ((rgb & TPartSet{pBlue, pAlpha}), TPartSet{pBlue});
    EXPECT_EQ(rgb - s, TPartSet{pGreen});
    EXPECT_TRUE((s - rgb).Empty());
    EXPECT_EQ(rgb.Count(), 3);
    EXPECT_EQ(TPartSet::FromBits(0b1010), (TPartSet{pGreen, pAlpha}));

    std::vector<TPart> members;
    // Members arrive by rising ordinal (0, 3, 63), not in the order of the initializer list.
    for (TPart p : TPartSet{pAlpha, pRed, pLast})
        members.push_back(p);
    EXPECT_EQ(members, (std::vector<TPart>{pRed, pAlpha, pLast}));
}

TEST(SetTest, OrdinalsPastTheMaskRaise)
{
    TPartSet s;
    // Ordinal 64 has no bit in the mask; Include raises and leaves the set empty, while Contains
    // just answers false.
    EXPECT_THROW(s.Include(static_cast<TPart>(64)), ERangeError);
    EXPECT_FALSE(s.Contains(static_cast<TPart>(200)));
    EXPECT_TRUE(s.Empty());
}
