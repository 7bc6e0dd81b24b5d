/*
 * Checks GUID parsing, printing, byte layout, ordering, hashing and creation. One known value goes
 * from text to fields, to raw memory and back to text, and malformed texts must raise an error
 * that quotes them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <unordered_set>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Guid.h"

TEST(GuidTest, TextRoundTripsInTheUsualLayout)
{
    // Parsing runs at compile time here, so the static_assert below stops the build if a field is
    // wrong.
    constexpr TGUID guid = TGUID::FromText("{7D4A7E68-7D1A-4D48-915D-287DC1D0EE9C}");
    static_assert(guid.D1 == 0x7D4A7E68 && guid.D2 == 0x7D1A && guid.D3 == 0x4D48);
    // D1..D3 little-endian, then D4 as written.
    const Byte expected[16] = {0x68, 0x7E, 0x4A, 0x7D, 0x1A, 0x7D, 0x48, 0x4D,
                               0x91, 0x5D, 0x28, 0x7D, 0xC1, 0xD0, 0xEE, 0x9C};
    EXPECT_EQ(std::memcmp(&guid, expected, 16), 0);
    EXPECT_EQ(GUIDToString(guid), u"{7D4A7E68-7D1A-4D48-915D-287DC1D0EE9C}");
    EXPECT_EQ(StringToGUID(u"{7d4a7e68-7d1a-4d48-915d-287dc1d0ee9c}"), guid);
    EXPECT_EQ(GUIDToString(GUID_NULL), u"{00000000-0000-0000-0000-000000000000}");

    TGUID other = guid;
    // Only the last byte differs, so the ordering has to compare all the way to the end.
    other.D4[7] = 0x9D;
    EXPECT_LT(guid, other);
    std::unordered_set<TGUID> set{guid, other, guid};
    EXPECT_EQ(set.size(), 2u);
}

TEST(GuidTest, MalformedTextRaisesConvertError)
{
    // Each text breaks the layout, for example by missing braces, a digit too few, or a G among
    // the hex digits.
    for (const char16_t* text : {u"", u"7D4A7E68-7D1A-4D48-915D-287DC1D0EE9C", u"{7D4A7E68-7D1A-4D48-915D-287DC1D0EE9}",
                                 u"{7D4A7E68-7D1A-4D48-915D-287DC1D0EE9C}x", u"{7D4A7E68-7D1A-4D48_915D-287DC1D0EE9C}",
                                 u"{7D4A7E68-7D1A-4D48-915D-287DC1D0EG9C}", u"{7D4A7E6 -7D1A-4D48-915D-287DC1D0EE9C}"}) {
        try {
            StringToGUID(text);
            // Reached only when nothing was raised; the loop still goes on to the other texts.
            ADD_FAILURE() << StringToUtf8(text);
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), u"'" + UnicodeString(text) + u"' is not a valid GUID value");
        }
    }
}

TEST(GuidTest, CreatedGuidsAreRandomVersionFour)
{
    const TGUID a = CreateGUID(), b = CreateGUID();
    EXPECT_NE(a, b);
    // The top four bits of D3 hold the version, and the top two bits of D4[0] must be binary 10.
    EXPECT_EQ(a.D3 >> 12, 4);
    EXPECT_EQ(a.D4[0] & 0xC0, 0x80);
}
