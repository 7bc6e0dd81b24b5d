/*
 * Checks a sorter that splits a list into chunks, sorts them on several threads and merges the
 * results. The processor count is forced, so the way the work is divided does not depend on the
 * machine. Results are compared with std::sort, with a single-threaded run or with the sort order
 * itself. Two derived sorters hook QuickSort and Merge to count the chunks and to make a
 * comparison fail in a chosen phase.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <random>
#include <vector>

#include "NUX/Base/NUX.Threading.Sorting.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "platform/os/SystemInfo.h"

namespace {

class NUXSortingTest : public testing::Test {
protected:
    // The forced count is shared by the whole process, so it is reset after each test.
    void TearDown() override { SetCPUCountForTests(0); }
};

// The pointers carry plain integers and are never dereferenced. Comparing instead of subtracting
// avoids a difference that does not fit the result type.
Integer CompareValues(void* a, void* b)
{
    auto x = reinterpret_cast<intptr_t>(a), y = reinterpret_cast<intptr_t>(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

// The same seed gives the same values, so a failure can be repeated. Values lie from 0 to range -
// 1, and a small range forces ties.
std::vector<void*> RandomValues(size_t count, int range, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<void*> values(count);
    for (void*& v : values)
        v = reinterpret_cast<void*>(intptr_t(random() % unsigned(range)));
    return values;
}

TEST_F(NUXSortingTest, PointerListsSortAlikeOnAnyProcessorCount)
{
    for (Integer cpus : {1, 2, 4}) {
        SetCPUCountForTests(cpus);
        // 100 and 101 lie on both sides of the size at which sorting starts to use several chunks;
        // 0 and 1 leave nothing to compare.
        for (size_t count : {0, 1, 2, 100, 101, 1000, 10007}) {
            for (int range : {3, 1 << 30}) { // many ties, then nearly none
                std::vector<void*> values = RandomValues(count, range, unsigned(count));
                std::vector<void*> expected = values;
                std::sort(expected.begin(), expected.end());
                TNUXMultiThreadListSorter::Sort(values.data(), Integer(count), true, &CompareValues);
                // Equal values are identical pointers, so the order of ties cannot cause a
                // difference.
                EXPECT_EQ(values, expected) << cpus << " processors, " << count << " items";
            }
        }
    }
}

TEST_F(NUXSortingTest, SortsClassLibraryLists)
{
    SetCPUCountForTests(4);
    TList list;
    for (void* v : RandomValues(500, 1000, 1))
        list.Add(v);
    // This overload reorders the list object in place, so the check below reads its own storage.
    TNUXMultiThreadListSorter::Sort(&list, &CompareValues, true);
    EXPECT_TRUE(std::is_sorted(list.List(), list.List() + list.Count()));
}

TEST_F(NUXSortingTest, AComparisonWithStateSortsOnEveryThread)
{
    SetCPUCountForTests(4);
    // Sorts indexes into a table of keys, descending.
    std::vector<int> keys(5000);
    std::mt19937 random(3);
    for (int& key : keys)
        key = int(random() % 100000);
    // The items are indexes disguised as pointers; the keys themselves are never moved.
    std::vector<void*> indexes(keys.size());
    for (size_t i = 0; i < indexes.size(); ++i)
        indexes[i] = reinterpret_cast<void*>(i);
    // Atomic because the comparison is called from several threads at once. The key table needs no
    // lock, as it is only read during the sort.
    std::atomic<int> calls{0};
    TNUXMultiThreadListSorter::Sort(indexes.data(), Integer(indexes.size()), true, [&](void* a, void* b) {
        ++calls;
        int x = keys[reinterpret_cast<size_t>(a)], y = keys[reinterpret_cast<size_t>(b)];
        // The operands are swapped: -1 for the larger key puts it first. Keys 9 and 4 come out in
        // that order.
        return Integer(y < x ? -1 : y > x ? 1 : 0);
    });
    EXPECT_GT(calls.load(), 0);
    // The test must be strictly greater, since std::is_sorted needs a strict ordering; equal
    // neighbours then still count as sorted.
    EXPECT_TRUE(std::is_sorted(indexes.begin(), indexes.end(), [&](void* a, void* b) {
        return keys[reinterpret_cast<size_t>(a)] > keys[reinterpret_cast<size_t>(b)];
    }));
}

Integer CompareText(const TNUXStringListItem& a, const TNUXStringListItem& b)
{
    return WideCompare(a.FString, b.FString, false);
}

TEST_F(NUXSortingTest, StringListsKeepItemsWhole)
{
    SetCPUCountForTests(4);
    std::mt19937 random(7);
    TNUXStringList threaded, single;
    for (int i = 0; i < 3000; ++i) {
        // 3000 items share at most 700 texts, so many are equal.
        UnicodeString text = u"item" + AsciiToString(std::to_string(random() % 700));
        // The object names the text it belongs to.
        auto* tag = reinterpret_cast<TObject*>(intptr_t(std::stoi(StringToUtf8(text.substr(4))) + 1));
        threaded.Add(text, tag);
        single.Add(text, tag);
    }
    TNUXMultiThreadStringListSorter::Sort(&threaded, &CompareText, true);
    TNUXMultiThreadStringListSorter::Sort(&single, &CompareText, false);
    for (Integer i = 0; i < threaded.Count(); ++i) {
        ASSERT_EQ(threaded.Strings(i), single.Strings(i)) << i;
        // The number after the four letters of "item", plus 1, must match the object: text and
        // object have to move together.
        ASSERT_EQ(reinterpret_cast<intptr_t>(threaded.Objects(i)),
                  std::stoi(StringToUtf8(threaded.Strings(i).substr(4))) + 1);
        if (i > 0) {
            ASSERT_LE(WideCompare(threaded.Strings(i - 1), threaded.Strings(i), false), 0);
        }
    }
}

// Counts the chunk sorts (the outermost QuickSort of each work item) and the
// merges.
class TCountingSorter : public TNUXMultiThreadListSorter {
public:
    using TNUXMultiThreadListSorter::TNUXMultiThreadListSorter;
    std::mutex Lock;
    std::vector<Integer> ChunkSizes;
    std::atomic<int> Merges{0};

protected:
    void QuickSort(Integer left, Integer right) override
    {
        // One counter per thread: recursive calls see a depth above 0 and are not counted, and
        // chunks sorted at the same time on other threads do not disturb it.
        static thread_local int depth = 0;
        if (depth++ == 0) {
            std::lock_guard lock(Lock);
            // Both bounds are inclusive, hence the added 1.
            ChunkSizes.push_back(right - left + 1);
        }
        TNUXMultiThreadListSorter::QuickSort(left, right);
        --depth;
    }
    void Merge(Integer start, Integer middle, Integer finish) override
    {
        // Merges may run at the same time on different threads, so the counter is atomic.
        ++Merges;
        TNUXMultiThreadListSorter::Merge(start, middle, finish);
    }
};

TEST_F(NUXSortingTest, ChunksFollowTheProcessorCount)
{
    struct Case {
        Integer Cpus, Count;
        bool Threads;
        size_t Chunks;
        int Merges;
    };
    // Four processors give 16 chunks, two give 8, and three give the same as two. Merging in pairs
    // takes one merge less than there are chunks: 16 chunks need 8 + 4 + 2 + 1 = 15. One
    // processor, 100 items or threads turned off leave a single chunk and no merge.
    const Case cases[] = {
        {4, 101, true, 16, 8 + 4 + 2 + 1}, {2, 101, true, 8, 4 + 2 + 1}, {3, 5000, true, 8, 7},
        {1, 5000, true, 1, 0},             {4, 100, true, 1, 0},         {4, 5000, false, 1, 0},
    };
    for (const Case& c : cases) {
        SetCPUCountForTests(c.Cpus);
        std::vector<void*> values = RandomValues(size_t(c.Count), 1000, 3);
        // The sorter is built directly, because the static Sort would not use the overrides.
        TCountingSorter sorter(values.data(), c.Count, &CompareValues);
        sorter.Execute(c.Threads);
        EXPECT_EQ(sorter.ChunkSizes.size(), c.Chunks) << c.Cpus << "/" << c.Count;
        EXPECT_EQ(sorter.Merges, c.Merges) << c.Cpus << "/" << c.Count;
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    }
    // 101 items in 16 chunks: the first five one item longer.
    SetCPUCountForTests(4);
    std::vector<void*> values = RandomValues(101, 1000, 3);
    TCountingSorter sorter(values.data(), 101, &CompareValues);
    sorter.Execute(true);
    // Chunks are recorded in whatever order the threads reach them, so the sizes are sorted first.
    // 16 times 6 is 96, and the remaining five items make five chunks of 7.
    std::sort(sorter.ChunkSizes.begin(), sorter.ChunkSizes.end());
    EXPECT_EQ(sorter.ChunkSizes, (std::vector<Integer>{6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 7, 7, 7, 7, 7}));
}

// A compare procedure that raises once, after a number of calls in the
// phase asked for.
std::atomic<int> CallsUntilFailure{-1};
// Kept for each thread, because one thread may merge while another is still sorting its chunk.
thread_local bool InMerge = false;
// Set before Execute and only read while the threads run, so it needs no lock.
bool FailInMerge = false;

Integer FailingCompare(void* a, void* b)
{
    // Calls in the other phase stop at the first condition and do not count. fetch_sub returns the
    // old value, so from 300 the 301st call throws, and only one thread can see the 0. A start at
    // -1 has already passed it and disarms the failure.
    if (InMerge == FailInMerge && CallsUntilFailure.fetch_sub(1) == 0)
        throw EAbort(u"compare failed");
    return CompareValues(a, b);
}

class TMergeMarkingSorter : public TNUXMultiThreadListSorter {
public:
    using TNUXMultiThreadListSorter::TNUXMultiThreadListSorter;

protected:
    void Merge(Integer start, Integer middle, Integer finish) override
    {
        InMerge = true;
        try {
            TNUXMultiThreadListSorter::Merge(start, middle, finish);
        } catch (...) {
            // Cleared on failure too; a mark left on the thread would make later chunk sorts there
            // look like merges.
            InMerge = false;
            throw;
        }
        InMerge = false;
    }
};

TEST_F(NUXSortingTest, CompareFailuresReachTheCallerWithEveryItemKept)
{
    SetCPUCountForTests(4);
    for (bool threads : {false, true})
        for (bool inMerge : {false, true}) {
            if (inMerge && !threads)
                continue; // one thread never merges
            std::vector<void*> values = RandomValues(2000, 1 << 20, 11);
            std::vector<void*> expected = values;
            std::sort(expected.begin(), expected.end());
            FailInMerge = inMerge;
            // Low enough for 2000 items to reach it in either phase.
            CallsUntilFailure = 300;
            TMergeMarkingSorter sorter(values.data(), Integer(values.size()), &FailingCompare);
            // The comparison may throw on a worker thread, but the exception has to arrive at the
            // caller of Execute.
            EXPECT_THROW(sorter.Execute(threads), EAbort) << threads << inMerge;
            CallsUntilFailure = -1;
            // A failed sort may leave the items in any order, so sorting both sides compares only
            // which items are there.
            std::sort(values.begin(), values.end());
            EXPECT_EQ(values, expected) << "no item lost or doubled: " << threads << inMerge;
        }
}

} // namespace
