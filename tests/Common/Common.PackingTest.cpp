#include <gtest/gtest.h>

#include <random>
#include <string>

#include "Common/Common.Packing.h"
#include "tests/support/TestErrors.h"

namespace {

std::string Packed(const std::string& AText, const Cardinal* AKey)
{
    TBytesStream source(TBytes(AText.begin(), AText.end()));
    TMemoryStream target;
    DeflateStreamScrambled(&source, &target, AKey);
    return std::string(static_cast<const char*>(target.Memory()), size_t(target.Size()));
}

std::string Unpacked(const std::string& APacked, const Cardinal* AKey, Int64 ASize)
{
    TBytesStream source(TBytes(APacked.begin(), APacked.end()));
    std::unique_ptr<TMemoryStream> inflated = InflateStreamScrambled(&source, AKey, ASize);
    return std::string(static_cast<const char*>(inflated->Memory()), size_t(inflated->Size()));
}

// Without a stored size the output grows as it inflates: sizes around the
// first room's and its doublings, from text that packs little or a lot,
// scrambled or not, come back whole; a stream cut short is an unpack error.
TEST(CommonPackingTest, AStreamWithoutItsSizeInflatesWhole)
{
    std::mt19937 random(5);
    const Cardinal key = 0x1234ABCD;
    for (size_t length : {size_t(0), size_t(1), size_t(65535), size_t(65537), size_t(300000)})
        for (bool noise : {false, true})
            for (const Cardinal* k : {static_cast<const Cardinal*>(nullptr), &key}) {
                std::string text(length, 'a');
                if (noise)
                    for (char& c : text)
                        c = char(random());
                const std::string packed = Packed(text, k);
                EXPECT_EQ(Unpacked(packed, k, 0), text) << length << " noise " << noise;
                EXPECT_EQ(Unpacked(packed, k, Int64(length)), text) << length;
                if (length > 0) {
                    EXPECT_EQ(ErrorOf<EUnpackError>([&] { Unpacked(packed.substr(0, packed.size() / 2), k, 0); }),
                              u"Unpack Error")
                        << length;
                }
            }
}

} // namespace
