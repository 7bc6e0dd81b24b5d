// The resources of this executable come from tests/data/resources.
#include <gtest/gtest.h>

#include "platform/classes/Resources.h"

namespace {
// Built from pointer and length, so zero bytes inside a resource survive and an empty span gives
// "".
std::string Bytes(std::span<const Byte> data)
{
    return std::string(reinterpret_cast<const char*>(data.data()), data.size());
}
} // namespace

TEST(ResourcesTest, LookupByNameAndTypeIgnoresCase)
{
    struct Case {
        HINSTANCE instance;
        const char16_t* name;
        const char16_t* type;
        // nullopt means that the lookup must fail, while "" means that it must succeed with no
        // bytes. The EMPTY row needs this difference.
        std::optional<std::string> bytes;
    };
    const Case cases[] = {
        {HInstance, u"TESTTEXT", RT_RCDATA, "Hello, resource!\n"},
        {0, u"TestText", u"rcdata", "Hello, resource!\n"},
        {HInstance, u"binary-blob", u"DATA", std::string("\0\1\2\"\\?7\xFF", 8)},
        {HInstance, u"EMPTY", u"DATA", ""},
        {HInstance, u"TESTTEXT", u"DATA", std::nullopt},   // another type
        {HInstance, u"TESTTEX", RT_RCDATA, std::nullopt},  // a prefix
        {HInstance, u"TESTTEXTS", RT_RCDATA, std::nullopt},
        {HInstance, u"", RT_RCDATA, std::nullopt},
        {2, u"TESTTEXT", RT_RCDATA, std::nullopt},         // no such module
    };
    for (const Case& c : cases) {
        auto data = FindResourceData(c.instance, c.name, c.type);
        // Must stop the test on a mismatch, because the body below dereferences c.bytes once data
        // is set.
        ASSERT_EQ(data.has_value(), c.bytes.has_value()) << StringToUtf8(c.name);
        if (data) {
            EXPECT_EQ(Bytes(*data), *c.bytes) << StringToUtf8(c.name);
        }
    }
}

TEST(ResourcesTest, ResourceStreamReadsAndRefusesWrites)
{
    TResourceStream s(HInstance, u"testtext", RT_RCDATA);
    EXPECT_EQ(s.Size(), 17);
    // "Hello, " takes 7 bytes, so the read from 7 covers bytes 7 to 14, "resource". With "!" and
    // the line feed the resource has 17 bytes.
    s.Seek(7, soBeginning);
    char buffer[8] = {};
    s.ReadBuffer(buffer, 8);
    EXPECT_EQ(std::string(buffer, 8), "resource");
    try {
        // A write must raise rather than return a count of 0.
        s.Write("x", 1);
        FAIL() << "written";
    } catch (const EStreamError& e) {
        EXPECT_EQ(e.Message(), u"Can't write to a read-only resource stream");
    }

    try {
        // The name in the message keeps the case it was asked with.
        TResourceStream missing(HInstance, u"NoSuchThing", RT_RCDATA);
        FAIL() << "found";
    } catch (const EResNotFound& e) {
        EXPECT_EQ(e.Message(), u"Resource NoSuchThing not found");
    }
}
