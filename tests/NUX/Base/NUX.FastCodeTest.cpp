/*
 * Checks FastMove against a copy made through a separate buffer, for ranges that overlap from
 * below and from above.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "NUX/Base/NUX.FastCode.h"

namespace {

TEST(NUXFastCodeTest, MovesOverlappingRangesBothWays)
{
    for (NativeInt count : {0, 1, 7, 36, 37, 2048, 5000}) {
        for (NativeInt shift : {-3, 3, -64, 64}) {
            std::vector<Byte> data(6000), expected;
            std::iota(data.begin(), data.end(), Byte(0));
            expected = data;
            NativeInt from = 100, to = from + shift;
            // The buffer in between keeps the expected bytes right when source and target overlap,
            // which a direct std::copy could not promise.
            std::vector<Byte> moved(data.begin() + from, data.begin() + from + count);
            std::copy(moved.begin(), moved.end(), expected.begin() + to);
            FastMove(data.data() + from, data.data() + to, count);
            EXPECT_EQ(data, expected) << "count " << count << ", shift " << shift;
        }
    }
}

} // namespace
