#include <gtest/gtest.h>

#include <vector>

#include "platform/rtl/Set.h"

namespace {
enum TPart : Byte { pRed, pGreen, pBlue, pAlpha, pLast = 63 };
using TParts = TSet<TPart>;
} // namespace

TEST(SetTest, OperationsWorkOnTheMask)
{
    constexpr TParts rgb{pRed, pGreen, pBlue};
    static_assert(rgb.Bits() == 0b111);
    TParts s{pBlue, pLast};
    EXPECT_EQ(s.Bits(), (UInt64(1) << 63) | 0b100);
    EXPECT_TRUE(s.Contains(pLast));
    EXPECT_FALSE(s.Contains(pRed));

    s.Include(pRed).Exclude(pLast);
    EXPECT_EQ(s, (TParts{pRed, pBlue}));
    EXPECT_EQ(s | TParts{pAlpha}, (TParts{pRed, pBlue, pAlpha}));
    EXPECT_EQ((rgb & TParts{pBlue, pAlpha}), TParts{pBlue});
    EXPECT_EQ(rgb - s, TParts{pGreen});
    EXPECT_TRUE((s - rgb).Empty());
    EXPECT_EQ(rgb.Count(), 3);
    EXPECT_EQ(TParts::FromBits(0b1010), (TParts{pGreen, pAlpha}));

    std::vector<TPart> members;
    for (TPart p : TParts{pAlpha, pRed, pLast})
        members.push_back(p);
    EXPECT_EQ(members, (std::vector<TPart>{pRed, pAlpha, pLast}));
}

TEST(SetTest, OrdinalsPastTheMaskRaise)
{
    TParts s;
    EXPECT_THROW(s.Include(static_cast<TPart>(64)), ERangeError);
    EXPECT_FALSE(s.Contains(static_cast<TPart>(200)));
    EXPECT_TRUE(s.Empty());
}
