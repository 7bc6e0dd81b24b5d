#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "NUX/Base/NUX.Threading.h"

namespace {

// Runs `body` on a second thread and waits for it.
template <class F>
void OnOtherThread(F body)
{
    std::thread thread(body);
    thread.join();
}

void ExpectLeaveRaises(TNUXCriticalSection& section, const char16_t* message)
{
    try {
        section.Leave();
        ADD_FAILURE() << "Leave did not raise";
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), message);
    }
}

TEST(NUXThreadingTest, MainThreadIsTheProcessFirstThread)
{
    EXPECT_TRUE(IsMainThread());
    EXPECT_NO_THROW(CheckIsMainThread());
    bool other = true;
    UnicodeString message;
    OnOtherThread([&] {
        other = IsMainThread();
        try {
            CheckIsMainThread();
        } catch (const Exception& e) {
            message = e.Message();
        }
    });
    EXPECT_FALSE(other);
    EXPECT_EQ(message, u"Must be called from main thread only");
}

TEST(NUXThreadingTest, ReentryCountsAndTheOwnerIsClearedOnTheLastLeave)
{
    TNUXCriticalSection section(nullptr, u"TaskLock");
    section.Enter();
    section.Enter();
    section.Leave();
    bool taken = true;
    OnOtherThread([&] { taken = section.TryEnter(0); });
    EXPECT_FALSE(taken) << "still held once";
    section.Leave();
    // The owner was cleared, so a further Leave finds no owner, not a count.
    ExpectLeaveRaises(section, u"Section is not owned");
    OnOtherThread([&] {
        taken = section.TryEnter(0);
        section.Leave();
    });
    EXPECT_TRUE(taken);
}

TEST(NUXThreadingTest, OnlyTheOwnerMayLeave)
{
    TNUXCriticalSection section;
    section.Enter();
    OnOtherThread([&] { ExpectLeaveRaises(section, u"Section is not owned"); });
    EXPECT_NO_THROW(section.Leave()) << "the failed Leave changed nothing";
}

TEST(NUXThreadingTest, TryEnterByTheOwnerCountsUp)
{
    TNUXCriticalSection section;
    ASSERT_TRUE(section.TryEnter(0));
    ASSERT_TRUE(section.TryEnter(0));
    section.Leave();
    section.Leave();
    ExpectLeaveRaises(section, u"Section is not owned");
}

TEST(NUXThreadingTest, TryEnterGivesUpAfterItsTries)
{
    TNUXCriticalSection section;
    section.Enter();
    bool taken = true;
    OnOtherThread([&] { taken = section.TryEnter(2); });
    EXPECT_FALSE(taken);
    section.Leave();
}

TEST(NUXThreadingTest, ExcludesOtherThreads)
{
    TNUXCriticalSection section;
    Integer counter = 0; // guarded by the section alone
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                section.Enter();
                section.Enter();
                ++counter;
                section.Leave();
                section.Leave();
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(counter, 8000);
}

} // namespace
