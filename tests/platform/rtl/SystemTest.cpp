/*
 * Checks UTF-8 conversion in both directions, including the repair of malformed input, and that
 * exceptions caught as a base type keep their class name, message or error code.
 */
#include <gtest/gtest.h>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/System.h"

TEST(SystemTest, Utf8RoundTripsAndRepairsInvalidInput)
{
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    UnicodeString wide = Utf8ToString(text);
    EXPECT_EQ(wide, u"a\u00E9\u20AC\U0001F600");
    EXPECT_EQ(StringToUtf8(wide), text);
    // Truncated, overlong and surrogate encodings each become one U+FFFD.
    EXPECT_EQ(Utf8ToString("x\xE2\x82"), u"x\uFFFD");
    // C0 AF is a two-byte spelling of '/', which has to be written as one byte.
    EXPECT_EQ(Utf8ToString("\xC0\xAF"), u"\uFFFD");
    EXPECT_EQ(Utf8ToString("\xED\xA0\x80z"), u"\uFFFDz");
    // A lone surrogate has no UTF-8 form, so the bytes of U+FFFD are written.
    EXPECT_EQ(StringToUtf8(u"\xD800"), "\xEF\xBF\xBD");
}

TEST(SystemTest, ExceptionsCarryTheirClassNameAndMessage)
{
    try {
        throw EReadError(SReadError);
    } catch (const EStreamError& e) {
        EXPECT_EQ(std::u16string(e.ClassName()), u"EReadError");
        EXPECT_EQ(e.Message(), u"Stream Read Error");
        EXPECT_STREQ(e.what(), "Stream Read Error");
    }
    try {
        RaiseLastOSError(2, u"Opening x");
    } catch (const EOSError& e) {
        EXPECT_EQ(e.ErrorCode(), 2);
        EXPECT_NE(e.Message().find(u"Opening x: "), UnicodeString::npos);
    }
}
