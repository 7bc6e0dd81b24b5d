/*
 * Checks the text encodings byte by byte: UTF-8, both UTF-16 byte orders, preamble detection, and
 * the lifetime of shared and owned encoding objects. Literals pass through a small helper that
 * turns them into byte arrays, and the results are compared with exact texts, counts or object
 * addresses. Comparing addresses works because the standard encodings are shared objects, while
 * those made for a page number belong to the caller. The last test changes the system code page,
 * which is global state, and puts it back before it ends.
 */
#include <gtest/gtest.h>

#include <typeinfo>

#include "platform/os/CodePages.h"
#include "platform/os/Encoding.h"
#include "platform/rtl/Exceptions.h"

namespace {

TBytes Bytes(std::string_view s)
{
    // The length comes from the view, not from a terminator. A plain literal stops at its first
    // zero byte, so data that holds zeros must arrive as a string_view with an explicit size.
    return {reinterpret_cast<const Byte*>(s.data()), s.size()};
}

TEST(EncodingTest, Utf8RaisesOnInvalidInput)
{
    TEncoding* utf8 = TEncoding::UTF8();
    EXPECT_EQ(utf8->GetString(Bytes("a\xC3\xA9\xF0\x9F\x98\x80")), u"a\u00E9\U0001F600");
    // The count is in UTF-16 units, not characters: one for "a", one for U+00E9 and two for the
    // surrogate pair of U+1F600, which gives 4.
    EXPECT_EQ(utf8->GetCharCount(Bytes("a\xC3\xA9\xF0\x9F\x98\x80")), 4);
    EXPECT_EQ(utf8->GetString({}), u"");
    const char* invalid[] = {
        "\xC3",             // cut off
        "a\x80",            // stray continuation byte
        "\xC0\xAF",         // overlong
        "\xE0\x80\xAF",     // overlong
        "\xED\xA0\x80",     // surrogate
        "\xF4\x90\x80\x80", // past U+10FFFF
        "\xE2\x28\xA1",     // bad continuation byte
        "\xFF",
    };
    for (const char* bytes : invalid) {
        SCOPED_TRACE(bytes);
        // Counting reports malformed input as 0, while decoding the same bytes raises. A count of
        // 0 therefore doesn't prove that the input is empty.
        EXPECT_EQ(utf8->GetCharCount(Bytes(bytes)), 0);
        try {
            utf8->GetString(Bytes(bytes));
            ADD_FAILURE() << "no error";
        } catch (const EEncodingError& e) {
            EXPECT_EQ(e.Message(), u"No mapping for the Unicode character exists in the target multi-byte code page.");
        }
    }
    // Encoding never fails: a lone surrogate becomes U+FFFD.
    UnicodeString text = u"\u00E9\U0001F600\xD800";
    EXPECT_EQ(utf8->GetBytes(text), Bytes("\xC3\xA9\xF0\x9F\x98\x80\xEF\xBF\xBD"));
    // Two bytes for U+00E9, four for U+1F600 and three for the replacement character make 9, the
    // same length as the array above.
    EXPECT_EQ(utf8->GetByteCount(text), 9);
}

TEST(EncodingTest, Utf16BothByteOrders)
{
    // The explicit size of 4 keeps the zero high byte of "A"; without it the view would end after
    // one byte.
    EXPECT_EQ(TEncoding::Unicode()->GetBytes(u"A\u20AC"), Bytes(std::string_view("A\0\xAC\x20", 4)));
    EXPECT_EQ(TEncoding::BigEndianUnicode()->GetBytes(u"A\u20AC"), Bytes(std::string_view("\0A\x20\xAC", 4)));
    // An odd last byte is ignored.
    EXPECT_EQ(TEncoding::Unicode()->GetString(Bytes(std::string_view("A\0B", 3))), u"A");
    EXPECT_EQ(TEncoding::BigEndianUnicode()->GetString(Bytes(std::string_view("\x20\xAC\0", 3))), u"\u20AC");
    // Three bytes hold one whole 16-bit unit and a leftover byte, so the count is 3 / 2 = 1.
    EXPECT_EQ(TEncoding::Unicode()->GetCharCount(Bytes("abc")), 1);
}

TEST(EncodingTest, DetectsPreambles)
{
    TEncoding* fallback = TEncoding::UTF8();
    struct Case {
        std::string_view Buffer;
        TEncoding* Default;
        TEncoding* Expected;
        Integer Length;
    };
    // Some literals are split in two because a hex escape takes in every hex digit that follows:
    // "\xBFA" would be read as a single escape.
    const Case cases[] = {
        {"\xEF\xBB\xBF" "A", nullptr, TEncoding::UTF8(), 3},
        {std::string_view("\xFF\xFE" "A\0", 4), nullptr, TEncoding::Unicode(), 2},
        {std::string_view("\xFE\xFF\0A", 4), nullptr, TEncoding::BigEndianUnicode(), 2},
        {"\xFF\xFE", fallback, TEncoding::Unicode(), 2},
        {"\xEF\xBB", fallback, fallback, 0}, // cut-off signature
        {"AB", fallback, fallback, 0},
        {"AB", nullptr, TEncoding::Default(), 0},
        {"", nullptr, TEncoding::Default(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.Buffer)));
        // A null encoding on entry asks for detection among the known preambles, and the default
        // is used when none matches. A non-null one would limit the check to its own preamble.
        TEncoding* encoding = nullptr;
        EXPECT_EQ(TEncoding::GetBufferEncoding(Bytes(c.Buffer), encoding, c.Default), c.Length);
        EXPECT_EQ(encoding, c.Expected);
    }
    // With an encoding given, only its own preamble counts.
    TEncoding* given = TEncoding::UTF8();
    // These bytes are the UTF-16 little-endian mark, yet with UTF-8 given they count as data: the
    // length is 0 and the variable keeps its value.
    EXPECT_EQ(TEncoding::GetBufferEncoding(Bytes("\xFF\xFE"), given), 0);
    EXPECT_EQ(given, TEncoding::UTF8());
    given = TEncoding::Unicode();
    EXPECT_EQ(TEncoding::GetBufferEncoding(Bytes("\xFF\xFE"), given), 2);
    EXPECT_EQ(TEncoding::ANSI()->GetPreamble(), TBytes());
}

TEST(EncodingTest, StandardAndOwnedEncodings)
{
    EXPECT_EQ(TEncoding::ANSI()->CodePage(), 1252u);
    EXPECT_EQ(TEncoding::ASCII()->GetBytes(u"a\u00E9"), Bytes("a?"));
    EXPECT_EQ(TEncoding::ANSI()->GetString(Bytes("\x80")), u"\u20AC");
    for (TEncoding* standard : {TEncoding::ANSI(), TEncoding::ASCII(), TEncoding::UTF8(), TEncoding::Unicode(),
                                TEncoding::BigEndianUnicode(), TEncoding::Default()})
        EXPECT_TRUE(TEncoding::IsStandardEncoding(standard));

    struct Case {
        Cardinal Page;
        // type_info can't be copied, so the case holds a reference; typeid results live until the
        // program ends.
        const std::type_info& Class;
    };
    for (const Case& c : {Case{1200, typeid(TUnicodeEncoding)}, Case{1201, typeid(TBigEndianUnicodeEncoding)},
                          Case{65001, typeid(TUTF8Encoding)}, Case{932, typeid(TMBCSEncoding)}}) {
        // The caller owns this object. It has the same class as the shared one for the page but is
        // a separate instance, so it isn't a standard encoding.
        std::unique_ptr<TEncoding> owned = TEncoding::GetEncoding(c.Page);
        EXPECT_EQ(owned->CodePage(), c.Page);
        EXPECT_EQ(typeid(*owned), c.Class);
        EXPECT_FALSE(TEncoding::IsStandardEncoding(owned.get()));
    }
    EXPECT_THROW(TEncoding::GetEncoding(437), EEncodingError);

    // ANSI follows the system page; the old instance stays usable.
    TEncoding* western = TEncoding::ANSI();
    SetDefaultSystemCodePage(1251);
    TEncoding* cyrillic = TEncoding::ANSI();
    EXPECT_EQ(cyrillic->CodePage(), 1251u);
    EXPECT_EQ(cyrillic->GetString(Bytes("\xC6")), u"\u0416");
    EXPECT_EQ(western->GetString(Bytes("\xC6")), u"\u00C6");
    EXPECT_TRUE(TEncoding::IsStandardEncoding(western));
    // Zero returns to the initial page. The pointer comparison then shows that the earlier
    // instance is found again and not built anew.
    SetDefaultSystemCodePage(0);
    EXPECT_EQ(TEncoding::ANSI(), western);
}

} // namespace
