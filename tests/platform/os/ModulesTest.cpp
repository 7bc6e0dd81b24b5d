#include "platform/os/Modules.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// 16 MB of heap blocks freed between kept ones (holes the heap keeps),
// then taken and written again: the faults of the second round.
struct THeapHoles {
    static constexpr int Count = 512, Size = 32 * 1024;
    std::vector<std::unique_ptr<char[]>> Kept;

    void Free()
    {
        std::vector<std::unique_ptr<char[]>> holes;
        for (int i = 0; i < Count; ++i) {
            holes.emplace_back(new char[Size]);
            std::memset(holes.back().get(), 1, Size);
            Kept.emplace_back(new char[64]);
        }
    }
    long RefillFaults()
    {
        const long before = MinorFaults();
        std::vector<std::unique_ptr<char[]>> again;
        for (int i = 0; i < Count; ++i) {
            again.emplace_back(new char[Size]);
            std::memset(again.back().get(), 2, Size);
        }
        return MinorFaults() - before;
    }
};

} // namespace

// A trim asked for waits for the idle: memory taken again before it keeps its
// pages, and the idle hands the free pages back.
TEST(Modules, EmptyWorkingSetTrimsAtTheNextIdle)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's heap keeps its own pages; a trim does not reach them";
#endif
    WorkingSetIdle();
    constexpr long Pages = long(THeapHoles::Count) * THeapHoles::Size / 4096;
    THeapHoles before;
    before.Free();
    EmptyWorkingSet();
    EmptyWorkingSet();
    const long kept = before.RefillFaults();

    THeapHoles after;
    after.Free();
    EmptyWorkingSet();
    WorkingSetIdle();
    const long trimmed = after.RefillFaults();
    EXPECT_GT(trimmed, Pages / 2);
    // Before the idle, some blocks may still land on memory an earlier trim
    // gave back; most find their pages.
    EXPECT_LT(kept * 2, trimmed);
}
