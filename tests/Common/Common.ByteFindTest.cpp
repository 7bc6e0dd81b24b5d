#include <gtest/gtest.h>

#include <algorithm>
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
        const std::string_view rest = std::string_view(text).substr(from);
        EXPECT_EQ(IsAsciiBytes(rest), std::all_of(rest.begin(), rest.end(), [](char c) { return uint8_t(c) < 0x80; }))
            << text;
    }
}

// Against the alternating search it stands for, over texts long enough to
// cross several steps, with quotes left open across a step's end.
TEST(CommonByteFindTest, FindsTheFirstStopOutsideQuotesAsTheAlternatingSearchDoes)
{
    auto plain = [](std::string_view text, size_t from) {
        for (bool quoted = false;; quoted = !quoted, ++from) {
            from = quoted ? text.find('"', from) : text.find_first_of("\">", from);
            if (from == std::string_view::npos || text[from] == '>')
                return from;
        }
    };
    std::mt19937 random(11);
    const std::string alphabet = "\">a ";
    for (int round = 0; round < 3000; ++round) {
        std::string text(random() % 80, ' ');
        for (char& c : text)
            c = random() % 3 ? 'x' : alphabet[random() % alphabet.size()];
        const size_t from = text.empty() ? 0 : random() % (text.size() + 1);
        EXPECT_EQ((FindOutsideQuotes<'"', '>'>(text, from)), plain(text, from)) << text << " from " << from;
    }
}

} // namespace
