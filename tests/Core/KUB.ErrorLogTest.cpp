/*
 * Checks the text report an error log builds from a file name, a code, a message and details, and
 * how that state is replaced and cleared. Parts that are empty or zero leave no line behind.
 */
#include <gtest/gtest.h>

#include "Core/KUB.ErrorLog.h"

namespace {

TEST(TKUBErrorLogTest, ReportHoldsTheLinesThatHaveText)
{
    // Codes are printed in decimal and as eight unsigned hex digits, so -2147467259 shows
    // 80004005. The dashed line appears when something stands above the details.
    struct {
        const char16_t* FileName;
        Integer Code;
        const char16_t* Message;
        const char16_t* Details;
        const char16_t* Report;
    } cases[] = {
        {u"", -2147467259, u"", u"", u"Code: -2147467259 (80004005)\r\n"},
        {u"", 0, u"", u"only details", u"only details"},
        {u"a.png", 5, u"Broken", u"more",
         u"File: a.png\r\nCode: 5 (00000005)\r\nMessage: Broken\r\n-------------------------\r\nmore"},
        {u"", 0, u"", u"", u""},
    };
    for (auto& c : cases) {
        TKUBErrorLog log;
        log.SetFileName(c.FileName);
        log.SetInfo(c.Code, c.Message, c.Details);
        EXPECT_EQ(log.MakeReport(), c.Report);
    }
}

TEST(TKUBErrorLogTest, SetInfoAndReset)
{
    TKUBErrorLog log;
    EXPECT_TRUE(log.Empty());
    log.SetInfo(0, u"message", u"details");
    EXPECT_FALSE(log.Empty());
    // Leaving out the details clears the earlier ones instead of keeping them.
    log.SetInfo(3, u"other");
    EXPECT_EQ(log.Details(), u"");
    log.SetFileName(u"f");
    log.Reset();
    EXPECT_TRUE(log.Empty());
    EXPECT_EQ(log.FileName(), u"");
}

} // namespace
