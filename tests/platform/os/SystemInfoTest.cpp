/*
 * Checks that the processor count can be overridden, with 0 restoring the real one, and that
 * environment variables are decoded from UTF-8.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/os/SystemInfo.h"

namespace {

TEST(SystemInfoTest, CPUCountAndItsOverride)
{
    Integer real = CPUCount();
    EXPECT_GE(real, 1);
    SetCPUCountForTests(3);
    EXPECT_EQ(CPUCount(), 3);
    SetCPUCountForTests(0);
    EXPECT_EQ(CPUCount(), real);
}

TEST(SystemInfoTest, EnvironmentVariables)
{
    // The literal is split before the e, which would otherwise be read as another hex digit.
    setenv("ORVO_TEST_VALUE", "Gr\xC3\xBC\xC3\x9F" "e", 1);
    EXPECT_EQ(GetEnvironmentVariable(u"ORVO_TEST_VALUE"), u"Gr\u00FC\u00DFe");
    unsetenv("ORVO_TEST_VALUE");
    EXPECT_EQ(GetEnvironmentVariable(u"ORVO_TEST_VALUE"), u"");
}

} // namespace
