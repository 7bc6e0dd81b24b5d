#pragma once
// ORVO3SE's sorter that splits a large array into chunks, quick-sorts them on
// the thread pool and merges neighbouring ranges in parallel rounds. It is
// not stable: equal items may change places.
#include <functional>
#include <utility>
#include <vector>

#include "platform/classes/Object.h"
#include "platform/rtl/System.h"

namespace v3 {

class TNUXCustomMultiThreadSorter : public TObject {
    DECLARE_CLASS(TNUXCustomMultiThreadSorter, TObject)
public:
    // In parallel when AMultiThreaded, above 100 items and with more than one
    // chunk; else in the calling thread. The first exception of a job is
    // raised again here once every job has ended, so a failed sort is never
    // taken for a sorted list.
    void Sort(bool AMultiThreaded);
    // 1 for one processor, 8 for two or three, 16 for more.
    static Integer ChunkCount();

protected:
    explicit TNUXCustomMultiThreadSorter(Integer ACount) : FCount(ACount) {}
    // [AFirst, AMiddle) and [AMiddle, ALast) into one range.
    virtual void Merge(Integer AFirst, Integer AMiddle, Integer ALast) = 0;
    // [AFirst, ALast], both included.
    virtual void QuickSort(Integer AFirst, Integer ALast) = 0;

private:
    // Runs the jobs on the pool and waits for all of them.
    void RunJobs(const std::vector<std::function<void()>>& AJobs);

    Integer FCount;
};

// Sorts a vector of items with a comparison (negative, 0, positive).
template <class T>
class TNUXMultiThreadArraySorter : public TNUXCustomMultiThreadSorter {
public:
    using TCompare = std::function<Integer(const T&, const T&)>;
    TNUXMultiThreadArraySorter(std::vector<T>& AItems, TCompare ACompare)
        : TNUXCustomMultiThreadSorter(Integer(AItems.size())), FItems(AItems), FCompare(std::move(ACompare)),
          FTemporary(AItems.size())
    {
    }

protected:
    void Merge(Integer AFirst, Integer AMiddle, Integer ALast) override
    {
        for (Integer i = AFirst; i < ALast; ++i)
            FTemporary[size_t(i)] = std::move(FItems[size_t(i)]);
        Integer left = AFirst, right = AMiddle;
        for (Integer out = AFirst; out < ALast; ++out) {
            // The left item only while it is strictly lower.
            const bool takeLeft = right >= ALast ||
                                  (left < AMiddle && FCompare(FTemporary[size_t(left)], FTemporary[size_t(right)]) < 0);
            FItems[size_t(out)] = std::move(FTemporary[size_t(takeLeft ? left++ : right++)]);
        }
    }

    // Hoare partition around the middle item; recursion left, loop right.
    void QuickSort(Integer AFirst, Integer ALast) override
    {
        while (AFirst < ALast) {
            const T pivot = FItems[size_t(AFirst + (ALast - AFirst) / 2)];
            Integer i = AFirst, j = ALast;
            while (i <= j) {
                while (FCompare(FItems[size_t(i)], pivot) < 0)
                    ++i;
                while (FCompare(FItems[size_t(j)], pivot) > 0)
                    --j;
                if (i <= j)
                    std::swap(FItems[size_t(i++)], FItems[size_t(j--)]);
            }
            if (AFirst < j)
                QuickSort(AFirst, j);
            AFirst = i;
        }
    }

private:
    std::vector<T>& FItems;
    TCompare FCompare;
    std::vector<T> FTemporary;
};

} // namespace v3
