#include <gtest/gtest.h>

#include <random>
#include <string>

#include "Common/Common.ByteFind.h"

namespace {

// Against the plain search, over texts dense in the sought bytes and their
// neighbours (a borrow of a match must not flag the byte above it).
TEST(CommonByteFindTest, FindsTheFirstOfTheBytesAsThePlainSearchDoes)
{
    std::mt19937 random(7);
    const std::string alphabet = "<=>;!\"#a\x80\xff";
    for (int round = 0; round < 2000; ++round) {
        std::string text(random() % 40, ' ');
        for (char& c : text)
            c = random() % 4 ? alphabet[random() % alphabet.size()] : char(random());
        const size_t from = text.empty() ? 0 : random() % (text.size() + 1);
        EXPECT_EQ((FindFirstOfBytes<'"', '>'>(text, from)), text.find_first_of("\">", from)) << text;
        EXPECT_EQ(FindFirstOfBytes<'<'>(text, from), text.find('<', from)) << text;
        EXPECT_EQ(FindByteNear(text, '=', from), text.find('=', from)) << text;
    }
}

} // namespace
