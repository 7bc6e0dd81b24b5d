#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <utility>
#include <vector>

#include "Common/Common.StableSort.h"

namespace {

// A key and the element's first place: equal keys must keep their places'
// order, which std::stable_sort's result shows.
using TElement = std::pair<int, int>;

std::vector<TElement> Shaped(int AShape, size_t ASize, int AKeys, std::mt19937& ARandom)
{
    std::vector<TElement> elements(ASize);
    for (size_t i = 0; i < ASize; ++i) {
        int key = int(ARandom() % unsigned(AKeys));
        switch (AShape) {
        case 1: key = int(i) % AKeys; break;                   // ascending runs, sawtooth
        case 2: key = AKeys - int(i * AKeys / ASize); break;    // descending with equal stretches
        case 3: key = int(std::min(i, ASize - i)) % AKeys; break; // up then down
        case 4: key = ARandom() % 8 ? int(i) : key; break;     // mostly in order
        }
        elements[i] = {key, int(i)};
    }
    return elements;
}

TEST(CommonStableSortTest, OrdersAsStdStableSortDoes)
{
    std::mt19937 random(11);
    std::vector<size_t> sizes(200);
    std::iota(sizes.begin(), sizes.end(), 0);
    for (size_t size : {255, 256, 257, 1000, 4097, 10000})
        sizes.push_back(size);
    for (size_t size : sizes)
        for (int shape = 0; shape < 5; ++shape)
            for (int keys : {1, 2, 5, 100, 1 << 30}) {
                std::vector<TElement> ours = Shaped(shape, size, keys, random), theirs = ours;
                auto byKey = [](const TElement& A, const TElement& B) { return A.first < B.first; };
                std::stable_sort(theirs.begin(), theirs.end(), byKey);
                StableSortFewerComparisons(ours.data(), ours.data() + ours.size(), byKey);
                ASSERT_EQ(ours, theirs) << "size " << size << ", shape " << shape << ", keys " << keys;
            }
}

// A comparison that is no order at all (a caller's mistake) may give any
// order, but reads and writes only the range and loses no element.
TEST(CommonStableSortTest, AnyComparisonKeepsTheElements)
{
    std::mt19937 random(5);
    for (int answer = 0; answer < 3; ++answer) // at random, always less, never less
        for (size_t size : {2, 33, 64, 65, 500, 3000}) {
            std::vector<int> elements(size);
            std::iota(elements.begin(), elements.end(), 0);
            StableSortFewerComparisons(elements.data(), elements.data() + size,
                                       [&](int, int) { return answer == 0 ? random() % 2 == 0 : answer == 1; });
            std::sort(elements.begin(), elements.end());
            for (size_t i = 0; i < size; ++i)
                ASSERT_EQ(elements[i], int(i)) << "answer " << answer << ", size " << size;
        }
}

} // namespace
