/*
 * Sorts an array in place, on the calling thread or split over pool work items. Execute hands
 * FChunks to RunTasks, which queues one item per entry and blocks; each item passes through
 * RunChunk or RunMerge into RunTask, which calls the virtual QuickSort or Merge. MergeChunks uses
 * RunTasks again, once per pass. The items need no lock on the array, because their index ranges
 * never overlap. The static Sort methods keep the sorter on the stack, so RunTasks must outwait
 * all started items.
 */
#include "NUX/Base/NUX.Threading.Sorting.h"

#include <algorithm>
#include <utility>

#include "platform/os/SystemInfo.h"

IMPLEMENT_CLASS(TNUXCustomMultiThreadSorter)
IMPLEMENT_CLASS(TNUXMultiThreadListSorter)
IMPLEMENT_CLASS(TNUXMultiThreadStringListSorter)

// --- TNUXCustomMultiThreadSorter ------------------------------------------

Integer TNUXCustomMultiThreadSorter::ChunkCount()
{
    // The counts are powers of two because MergeChunks halves the number of runs in each pass;
    // with 6, for instance, a run would stay unmerged.
    Integer processors = CPUCount();
    return processors <= 1 ? 1 : processors <= 3 ? 8 : 16;
}

void TNUXCustomMultiThreadSorter::Execute(bool multiThreading)
{
    Integer chunks = ChunkCount();
    if (!multiThreading || chunks <= 1 || chunks >= FCount || FCount <= 100) {
        QuickSort(0, FCount - 1);
        return;
    }
    FChunks.resize(size_t(chunks));
    // The remainder goes to the first chunks, one item each: 101 items in 16 chunks give five
    // chunks of 7 and eleven of 6.
    Integer size = FCount / chunks, longer = FCount % chunks, start = 0;
    for (Integer k = 0; k < chunks; ++k) {
        Integer length = size + (k < longer ? 1 : 0);
        FChunks[size_t(k)] = {this, start, 0, start + length - 1};
        start += length;
    }
    RunTasks(FChunks, &RunChunk);
    MergeChunks();
}

void TNUXCustomMultiThreadSorter::MergeChunks()
{
    // Eight chunks take three passes, of 4, 2 and 1 merges. Each pass needs the finished runs of
    // the one before.
    for (size_t pairs = FChunks.size() / 2; pairs >= 1; pairs /= 2) {
        FMergeChunks.resize(pairs);
        for (size_t i = 0; i < pairs; ++i)
            FMergeChunks[i] = {this, FChunks[2 * i].Start, FChunks[2 * i].Finish, FChunks[2 * i + 1].Finish};
        RunTasks(FMergeChunks, &RunMerge);
        for (size_t i = 0; i < pairs; ++i)
            FChunks[i] = {this, FMergeChunks[i].Start, 0, FMergeChunks[i].Finish};
    }
}

DWORD TNUXCustomMultiThreadSorter::RunChunk(void* context)
{
    auto* task = static_cast<TTask*>(context);
    task->Sorter->RunTask(*task, false);
    return 0;
}

DWORD TNUXCustomMultiThreadSorter::RunMerge(void* context)
{
    auto* task = static_cast<TTask*>(context);
    task->Sorter->RunTask(*task, true);
    return 0;
}

void TNUXCustomMultiThreadSorter::RunTask(const TTask& task, bool merge)
{
    // An error must not leave a pool work item, so the first one is stored, before the countdown,
    // for RunTasks to raise in the calling thread.
    try {
        if (merge)
            Merge(task.Start, task.Middle, task.Finish);
        else
            QuickSort(task.Start, task.Finish);
    } catch (...) {
        std::lock_guard lock(FErrorLock);
        if (!FError)
            FError = std::current_exception();
    }
    if (FActiveThreadCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        FEvent.Signal();
}

void TNUXCustomMultiThreadSorter::RunTasks(std::vector<TTask>& tasks, LPTHREAD_START_ROUTINE routine)
{
    FEvent.Reset();
    // The full count is set before anything is queued; otherwise a quick first item could reach
    // zero and end the wait too early.
    FActiveThreadCount.store(Integer(tasks.size()), std::memory_order_release);
    std::exception_ptr queueError;
    for (size_t k = 0; k < tasks.size(); ++k) {
        try {
            RunInThread(routine, &tasks[k]);
        } catch (...) {
            // The items that never started count as done, so the wait ends
            // once the started ones are; they use this object until then.
            queueError = std::current_exception();
            // When queueing fails at k = 5 of 8, three items are missing. If the five started ones
            // have already ended, the count stands at 3 and the signal has to come from here.
            Integer missing = Integer(tasks.size() - k);
            if (FActiveThreadCount.fetch_sub(missing, std::memory_order_acq_rel) == missing)
                FEvent.Signal();
            break;
        }
    }
    FEvent.WaitForNoSynchronize(INFINITE);
    std::exception_ptr error;
    {
        std::lock_guard lock(FErrorLock);
        error = std::exchange(FError, nullptr);
    }
    if (error)
        std::rethrow_exception(error);
    if (queueError)
        std::rethrow_exception(queueError);
}

// --- TNUXMultiThreadSorterOf ----------------------------------------------

template <class Item, class Compare>
void TNUXMultiThreadSorterOf<Item, Compare>::MergeChunks()
{
    // A merge uses the same indexes here as in the list, so the merges of one pass share this
    // array without touching each other's part.
    FTempList.resize(size_t(FCount));
    try {
        TNUXCustomMultiThreadSorter::MergeChunks();
    } catch (...) {
        std::vector<Item>().swap(FTempList);
        throw;
    }
    std::vector<Item>().swap(FTempList);
}

template <class Item, class Compare>
void TNUXMultiThreadSorterOf<Item, Compare>::Merge(Integer start, Integer middle, Integer finish)
{
    Item* list = FList;
    Item* temp = FTempList.data();
    std::move(list + start, list + finish + 1, temp + start);
    Integer i = start, j = middle + 1, out = start;
    // Whatever is left of both runs follows the merged part, also when the
    // compare procedure raises: no item is ever lost or doubled.
    auto appendRest = [&] {
        Item* rest = std::move(temp + i, temp + middle + 1, list + out);
        std::move(temp + j, temp + finish + 1, rest);
    };
    try {
        // The indexes move only after the comparison has returned, so when it raises, appendRest
        // still finds both compared items in temp.
        while (i <= middle && j <= finish) {
            // Ties take the right item first.
            if (FCompareProc(temp[i], temp[j]) < 0)
                list[out++] = std::move(temp[i++]);
            else
                list[out++] = std::move(temp[j++]);
        }
    } catch (...) {
        appendRest();
        throw;
    }
    appendRest();
}

template <class Item, class Compare>
void TNUXMultiThreadSorterOf<Item, Compare>::QuickSort(Integer left, Integer right)
{
    Item* list = FList;
    while (left < right) {
        // For 3, 1, 2 the pivot is the 1 at index 1: the swap gives 1, 3, 2 and moves the pivot to
        // 0, then i = 1 and j = 0 end the pass, and the loop continues with indexes 1 to 2.
        Integer i = left, j = right;
        Integer pivot = Integer((Cardinal(left) + Cardinal(right)) >> 1);
        do {
            // Neither scan tests the bounds; the pivot or an item already swapped stops it. This
            // requires a compare procedure with a consistent order that answers 0 for an item
            // against itself.
            while (FCompareProc(list[i], list[pivot]) < 0)
                ++i;
            while (FCompareProc(list[j], list[pivot]) > 0)
                --j;
            if (i <= j) {
                if (i != j) {
                    std::swap(list[i], list[j]);
                    // The pivot is compared where it went.
                    if (pivot == i)
                        pivot = j;
                    else if (pivot == j)
                        pivot = i;
                }
                ++i;
                --j;
            }
        } while (i <= j);
        // The smaller part recursively and the larger one in this loop, so
        // the depth stays logarithmic; the parts are disjoint, so the order of
        // the work does not change the result.
        if (j - left < right - i) {
            if (left < j)
                QuickSort(left, j);
            left = i;
        } else {
            if (i < right)
                QuickSort(i, right);
            right = j;
        }
    }
}

// The template bodies are in this source file, so a further pair of item and compare types needs
// its instantiation here and an extern declaration in the header.
template class TNUXMultiThreadSorterOf<void*, TNUXListCompareProc>;
template class TNUXMultiThreadSorterOf<TNUXStringListItem, TNUXStringListCompareProc>;
template class TNUXMultiThreadSorterOf<void*, TNUXListCompareFunc>;

// --- Entry points ---------------------------------------------------------

void TNUXMultiThreadListSorter::Sort(void** list, Integer count, bool multiThreading, TNUXListCompareProc compare)
{
    if (count < 2)
        return;
    TNUXMultiThreadListSorter sorter(list, count, compare);
    sorter.Execute(multiThreading);
}

void TNUXMultiThreadListSorter::Sort(void** list, Integer count, bool multiThreading,
                                     const TNUXListCompareFunc& compare)
{
    if (count < 2)
        return;
    // The template is used directly because TNUXMultiThreadListSorter is bound to the plain
    // function pointer type.
    TNUXMultiThreadSorterOf<void*, TNUXListCompareFunc> sorter(list, count, compare);
    sorter.Execute(multiThreading);
}

void TNUXMultiThreadListSorter::Sort(TList* list, TNUXListCompareProc compare, bool multiThreading)
{
    Sort(list->List(), list->Count(), multiThreading, compare);
}

void TNUXMultiThreadStringListSorter::Sort(TNUXStringList* list, TNUXStringListCompareProc compare,
                                           bool multiThreading)
{
    if (list->Count() < 2)
        return;
    TNUXMultiThreadStringListSorter sorter(list->List(), list->Count(), compare);
    sorter.Execute(multiThreading);
}
