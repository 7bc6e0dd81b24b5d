// Component names: plain identifiers of ASCII letters, digits and "_",
// dotted ones only where asked.
#include <gtest/gtest.h>

#include "version3/SkinEditor/ORVOSE.ComponentNames.h"

namespace v3 {
namespace {

struct TNameCase {
    const char16_t* Name;
    bool SkipCharCheck;
    bool AllowDots;
    bool Valid;
};

TEST(ORVOSEComponentNamesTest, Table)
{
    const TNameCase cases[] = {
        {u"Button1", false, false, true},
        {u"_hidden", false, false, true},
        {u"", false, false, false},
        {u"", true, true, false},
        {u"1Button", false, false, false},
        {u"My Button", false, false, false},
        {u"Main.Play", false, false, false},
        {u"Main.Play", false, true, true},
        {u"Main..Play", false, true, false},
        {u"Main.", false, true, false},
        {u".Main", false, true, false},
        {u"Main.1Play", false, true, false},
        {u"Kn\u00f6pfe", false, false, false},
        // Skipping the character check still leaves the identifier rule.
        {u"Kn\u00f6pfe", true, false, false},
        {u"a-b", true, false, false},
    };
    for (const TNameCase& c : cases)
        EXPECT_EQ(IsValidComponentName(c.Name, c.SkipCharCheck, c.AllowDots), c.Valid)
            << StringToUtf8(c.Name) << " skip "
            << c.SkipCharCheck << " dots " << c.AllowDots;
}

} // namespace
} // namespace v3
