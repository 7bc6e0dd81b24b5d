#include <gtest/gtest.h>

#include "version2/Toolkit/ORVOUtils.h"

namespace v2 {
namespace {

TEST(V2ORVOUtilsTest, ElfHashOfNames)
{
    struct Case {
        std::u16string_view text;
        bool ignoreCase;
        Cardinal hash;
    };
    for (const Case& c : {Case{u"", true, 0}, Case{u"a", true, 0x41}, Case{u"A", false, 0x41},
                          Case{u"a", false, 0x61}, Case{u"AB", false, 0x452}, Case{u"ab", true, 0x452},
                          Case{std::u16string_view(u"AB\0C", 4), false, 0x452}}) {
        EXPECT_EQ(ElfHash(c.text, c.ignoreCase), c.hash) << c.text.size();
        const std::string bytes(c.text.begin(), c.text.end());
        EXPECT_EQ(ElfHashA(bytes, c.ignoreCase), c.hash) << bytes;
    }
    const UnicodeString longName = UnicodeString(255, u'x') + u"tail";
    EXPECT_EQ(ElfHash(longName, false), ElfHash(longName.substr(0, 255), false));
    EXPECT_NE(ElfHash(longName.substr(0, 255), false), ElfHash(longName.substr(0, 254), false));
    EXPECT_EQ(ElfHashA("\xe9t\xe9", true), ElfHashA("\xc9T\xc9", false)) << "upper-cased in the ANSI page";
}

} // namespace
} // namespace v2
