/*
 * Sorts in two phases: the items are cut into nearly equal chunks that are quick-sorted as pool
 * jobs, then neighbouring ranges are merged in rounds until one is left. Each round is a batch
 * that must end completely before the next starts, since a merge needs both its halves sorted.
 * Small inputs are sorted directly in the calling thread. Derived classes supply the sorting and
 * merging, and both are called concurrently on ranges that do not overlap.
 */
#include "version3/NUX/NUX.Threading.Sorting.h"

#include <atomic>
#include <cerrno>
#include <exception>
#include <memory>
#include <mutex>

#include "platform/os/SystemInfo.h"
#include "platform/os/ThreadPool.h"
#include "platform/rtl/Exceptions.h"
#include "version3/NUX/NUX.Threading.h"

namespace v3 {

IMPLEMENT_CLASS(TNUXCustomMultiThreadSorter)

namespace {

// Exactly 100 items are still sorted in the calling thread.
constexpr Integer ParallelThreshold = 100;

// What the jobs of one round share.
struct TJobRound {
    explicit TJobRound(Integer ACount) : Outstanding(ACount) {}

    void Finished()
    {
        // fetch_sub returns the count before the decrement, so 1 marks the last job, and only that
        // one wakes the waiter.
        if (Outstanding.fetch_sub(1, std::memory_order_acq_rel) == 1)
            Done.SetEvent();
    }

    std::atomic<Integer> Outstanding;
    TNUXEvent Done{true, false};
    std::mutex ErrorLock;
    std::exception_ptr FirstError;
};

struct TJob {
    TJobRound* Round;
    std::function<void()> Work;
};

DWORD RunJob(void* AContext)
{
    // Takes over the job, so it is deleted however the work ends.
    std::unique_ptr<TJob> job(static_cast<TJob*>(AContext));
    try {
        job->Work();
    } catch (...) {
        // Jobs may fail at the same moment; the lock lets one exception in and the later ones are
        // dropped.
        std::lock_guard<std::mutex> lock(job->Round->ErrorLock);
        if (!job->Round->FirstError)
            job->Round->FirstError = std::current_exception();
    }
    job->Round->Finished();
    return 0;
}

} // namespace

Integer TNUXCustomMultiThreadSorter::ChunkCount()
{
    const Integer cpus = CPUCount();
    // Both parallel counts are powers of two, so the ranges pair up evenly: 8 chunks take three
    // merge rounds, 16 take four.
    return cpus <= 1 ? 1 : cpus <= 3 ? 8 : 16;
}

void TNUXCustomMultiThreadSorter::RunJobs(const std::vector<std::function<void()>>& AJobs)
{
    // Lives on this stack while the jobs point to it, hence the wait below even after a queueing
    // error. AJobs must not be empty, as then nothing would ever set the event.
    TJobRound round(Integer(AJobs.size()));
    int queueError = 0;
    for (size_t i = 0; i < AJobs.size(); ++i) {
        auto* job = new TJob{&round, AJobs[i]};
        if (!QueueUserWorkItem(&RunJob, job, WT_EXECUTEDEFAULT)) {
            // Read before the delete, which could change errno.
            queueError = errno;
            delete job;
            // The jobs never queued count as ended.
            for (size_t k = i; k < AJobs.size(); ++k)
                round.Finished();
            break;
        }
    }
    round.Done.WaitFor(INFINITE);
    if (queueError)
        RaiseLastOSError(queueError, u"Queueing a sort job");
    if (round.FirstError)
        std::rethrow_exception(round.FirstError);
}

void TNUXCustomMultiThreadSorter::Sort(bool AMultiThreaded)
{
    if (FCount < 2)
        return;
    const Integer chunks = ChunkCount();
    if (!AMultiThreaded || FCount <= ParallelThreshold || chunks <= 1) {
        QuickSort(0, FCount - 1);
        return;
    }
    // Count div k items a chunk, the first Count mod k one more.
    std::vector<std::pair<Integer, Integer>> ranges; // [first, last)
    for (Integer k = 0, first = 0; k < chunks; ++k) {
        // 103 items in 8 chunks give seven of 13 and one of 12. Above the threshold even 16 chunks
        // get at least 6 items each.
        const Integer length = FCount / chunks + (k < FCount % chunks ? 1 : 0);
        ranges.emplace_back(first, first + length);
        first += length;
    }
    std::vector<std::function<void()>> jobs;
    for (const auto& [first, last] : ranges)
        jobs.push_back([this, first = first, last = last] { QuickSort(first, last - 1); });
    RunJobs(jobs);
    while (ranges.size() > 1) {
        std::vector<std::pair<Integer, Integer>> merged;
        jobs.clear();
        for (size_t i = 0; i + 1 < ranges.size(); i += 2) {
            const Integer first = ranges[i].first, middle = ranges[i].second, last = ranges[i + 1].second;
            jobs.push_back([this, first, middle, last] { Merge(first, middle, last); });
            merged.emplace_back(first, last);
        }
        if (ranges.size() % 2)
            merged.push_back(ranges.back());
        RunJobs(jobs);
        ranges.swap(merged);
    }
}

} // namespace v3
