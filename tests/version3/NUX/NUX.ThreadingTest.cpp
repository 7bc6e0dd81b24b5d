#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <thread>
#include <vector>

#include "platform/os/SystemInfo.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NumberText.h"
#include "version3/NUX/NUX.Classes.h"
#include "version3/NUX/NUX.Threading.Sorting.h"
#include "version3/NUX/NUX.Threading.h"

namespace v3 {
namespace {

TEST(V3NUXThreadingTest, CriticalSectionIsReentrantAndOwned)
{
    TNUXCriticalSection lock;
    Integer counter = 0;
    lock.Enter();
    lock.Enter();
    std::thread stranger([&] { lock.Leave(); }); // not the owner: ignored
    stranger.join();
    lock.Leave();
    std::thread waiter([&] {
        lock.Enter();
        ++counter;
        lock.Leave();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(counter, 0) << "still held once";
    lock.Leave();
    waiter.join();
    EXPECT_EQ(counter, 1);

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) {
                lock.Enter();
                ++counter;
                lock.Leave();
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(counter, 4001);

    TNUXEvent event(true, false);
    EXPECT_FALSE(event.WaitFor(0));
    event.SetEvent();
    EXPECT_TRUE(event.WaitFor(0));
    event.ResetEvent();
    EXPECT_FALSE(event.WaitFor(10));
}

class V3NUXSorterTest : public testing::Test {
protected:
    void TearDown() override { SetCPUCountForTests(0); }
};

TEST_F(V3NUXSorterTest, SortsInChunksOnThePool)
{
    std::mt19937 random(5);
    for (Integer cpus : {1, 2, 4}) {
        SetCPUCountForTests(cpus);
        for (size_t count : {0u, 1u, 100u, 101u, 5000u}) {
            std::vector<Integer> items(count);
            for (Integer& item : items)
                item = Integer(random() % 1000);
            std::vector<Integer> expected = items;
            std::sort(expected.begin(), expected.end());
            TNUXMultiThreadArraySorter<Integer>(items, [](Integer a, Integer b) { return a - b; }).Sort(true);
            EXPECT_EQ(items, expected) << cpus << " processors, " << count << " items";
        }
    }
    EXPECT_EQ(TNUXCustomMultiThreadSorter::ChunkCount(), 16);
}

TEST_F(V3NUXSorterTest, AJobsExceptionReachesTheCaller)
{
    SetCPUCountForTests(4);
    std::vector<Integer> items(1000);
    std::iota(items.rbegin(), items.rend(), 0);
    auto failing = [](Integer a, Integer b) {
        if (a == 500 || b == 500)
            throw EConvertError(u"cannot compare");
        return a - b;
    };
    EXPECT_THROW(TNUXMultiThreadArraySorter<Integer>(items, failing).Sort(true), EConvertError);
}

TEST_F(V3NUXSorterTest, StringListSortsInParallel)
{
    SetCPUCountForTests(4);
    TNUXStringList list;
    for (Integer i = 0; i < 300; ++i)
        list.AddEx(u"item" + IntToStr((i * 97) % 300));
    list.SortLogical();
    for (Integer i = 0; i < 300; ++i)
        ASSERT_EQ(list.GetString(i), u"item" + IntToStr(i));
}

} // namespace
} // namespace v3
