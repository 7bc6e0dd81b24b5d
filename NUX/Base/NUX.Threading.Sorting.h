#pragma once
// The multi-threaded sorters of pointer lists and string lists. A large list
// is cut into chunks that pool work items sort at the same time; the chunks
// are then merged pairwise, again on the pool, until one run remains. The
// sort is not stable, on one thread or many.
#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <vector>

#include "NUX/Base/NUX.Classes.StringList.h"
#include "NUX/Base/NUX.Threading.h"
#include "platform/classes/Lists.h"
#include "platform/os/ThreadPool.h"

// <0, 0 or >0 as the first pointer sorts before, with or after the second.
using TNUXListCompareProc = Integer (*)(void* item1, void* item2);
// The same with state of its own (called from several threads at once).
using TNUXListCompareFunc = std::function<Integer(void* item1, void* item2)>;

class TNUXCustomMultiThreadSorter : public TObject {
    DECLARE_CLASS(TNUXCustomMultiThreadSorter, TObject)
public:
    explicit TNUXCustomMultiThreadSorter(Integer count) : FCount(count) {}

    // On the calling thread unless threads are allowed, the processors give
    // more than one chunk and the list has more than 100 items. The calling
    // thread waits for the pool without serving main-thread calls, so the
    // compare procedure must be safe on any thread and must not call into
    // the main thread. When it raises, on any thread, the error reaches the
    // caller once the running work is done, and the list still holds every
    // item, in no particular order.
    virtual void Execute(bool multiThreading);

    // 1 with one processor, 8 with two or three, 16 with more.
    static Integer ChunkCount();

protected:
    // Merges the sorted chunks pairwise, pass by pass.
    virtual void MergeChunks();
    // Merges the sorted runs [start, middle] and [middle + 1, finish].
    virtual void Merge(Integer start, Integer middle, Integer finish) = 0;
    virtual void QuickSort(Integer left, Integer right) = 0;

    Integer FCount;

private:
    struct TTask {
        TNUXCustomMultiThreadSorter* Sorter;
        Integer Start, Middle, Finish;
    };
    static DWORD RunChunk(void* context);
    static DWORD RunMerge(void* context);
    void RunTask(const TTask& task, bool merge);
    // Queues one work item per task and waits for all of them; then raises
    // the first error any of them met.
    void RunTasks(std::vector<TTask>& tasks, LPTHREAD_START_ROUTINE routine);

    std::vector<TTask> FChunks;
    std::vector<TTask> FMergeChunks;
    std::atomic<Integer> FActiveThreadCount{0};
    TNUXEvent FEvent;
    std::mutex FErrorLock;
    std::exception_ptr FError;
};

// The sorter over one array of items. The scratch array of the merge phase
// exists only during that phase.
template <class Item, class Compare>
class TNUXMultiThreadSorterOf : public TNUXCustomMultiThreadSorter {
public:
    TNUXMultiThreadSorterOf(Item* list, Integer count, Compare compare)
        : TNUXCustomMultiThreadSorter(count), FList(list), FCompareProc(compare)
    {
    }

protected:
    void MergeChunks() override;
    void Merge(Integer start, Integer middle, Integer finish) override;
    void QuickSort(Integer left, Integer right) override;

    Item* FList;
    std::vector<Item> FTempList;
    Compare FCompareProc;
};

using TNUXListSorterBase = TNUXMultiThreadSorterOf<void*, TNUXListCompareProc>;
using TNUXStringListSorterBase = TNUXMultiThreadSorterOf<TNUXStringListItem, TNUXStringListCompareProc>;
extern template class TNUXMultiThreadSorterOf<void*, TNUXListCompareProc>;
extern template class TNUXMultiThreadSorterOf<TNUXStringListItem, TNUXStringListCompareProc>;
extern template class TNUXMultiThreadSorterOf<void*, TNUXListCompareFunc>;

class TNUXMultiThreadListSorter : public TNUXListSorterBase {
    DECLARE_CLASS(TNUXMultiThreadListSorter, TNUXListSorterBase)
public:
    using TNUXListSorterBase::TNUXListSorterBase;
    // Lists of fewer than 2 items are left alone.
    static void Sort(void** list, Integer count, bool multiThreading, TNUXListCompareProc compare);
    static void Sort(void** list, Integer count, bool multiThreading, const TNUXListCompareFunc& compare);
    static void Sort(TList* list, TNUXListCompareProc compare, bool multiThreading);
};

class TNUXMultiThreadStringListSorter : public TNUXStringListSorterBase {
    DECLARE_CLASS(TNUXMultiThreadStringListSorter, TNUXStringListSorterBase)
public:
    using TNUXStringListSorterBase::TNUXStringListSorterBase;
    // Moves whole items (text, object and interface); lists of fewer than 2
    // items are left alone.
    static void Sort(TNUXStringList* list, TNUXStringListCompareProc compare, bool multiThreading);
};
