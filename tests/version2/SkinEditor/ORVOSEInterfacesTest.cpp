/*
 * Creates two test designers in turn and follows which one ORVOSEDesigner returns: the newer
 * replaces the older, and withdrawing or destroying one clears the pointer only if it is the
 * published one.
 */
#include "version2/SkinEditor/ORVOSEInterfaces.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/version2/SkinEditor/DesignerTestSupport.h"

namespace v2 {
namespace {

TEST(V2DesignerInterfaces, OnlyThePublishedDesignerWithdrawsIt)
{
    EXPECT_EQ(ORVOSEDesigner(), nullptr);
    {
        TTestDesigner first;
        EXPECT_EQ(ORVOSEDesigner(), &first);
        auto second = std::make_unique<TTestDesigner>();
        EXPECT_EQ(ORVOSEDesigner(), second.get());
        // The first one going away leaves the second one published.
        WithdrawDesigner(&first);
        EXPECT_EQ(ORVOSEDesigner(), second.get());
        second.reset();
        // The first designer is still alive but is not published again.
        EXPECT_EQ(ORVOSEDesigner(), nullptr);
    }
    EXPECT_EQ(ORVOSEDesigner(), nullptr);
}

} // namespace
} // namespace v2
