// Fetching the grouping tree and the table rows in background tasks. At most
// one task of each kind is held; a newer request cancels the held one and
// waits for it (the wait serves the main-thread calls of the task), and the
// table always follows the tree: a tree request holds the table lock until
// its completion.
#include <exception>

#include "MusicLibrary/DataLibrary/YOX.DataController.h"

IMPLEMENT_CLASS(TYOXDataControllerCustomTask)
IMPLEMENT_CLASS(TYOXDataControllerFetchDataTask)
IMPLEMENT_CLASS(TYOXDataControllerFetchGroupingTreeTask)

namespace {
// Drops the handle when it is still the task's own.
void YOXReleaseTaskHandle(TNUXTaskHandle& handle, const TNUXTask* task)
{
    if (handle == task->Handle())
        handle = 0;
}
} // namespace

// --- Tasks -------------------------------------------------------------------------

TYOXDataControllerListeners* TYOXDataControllerCustomTask::Listeners() const { return FDataController->Listeners(); }

void TYOXDataControllerCustomTask::Synchronize(const TNUXThreadProc& proc)
{
    std::exception_ptr error;
    TNUXMainThread::Run(
        [&] {
            try {
                proc();
            } catch (...) {
                error = std::current_exception();
            }
        },
        true, FDataController);
    if (error)
        std::rethrow_exception(error);
}

TYOXDataControllerFetchDataTask::TYOXDataControllerFetchDataTask(TYOXDataController* controller,
                                                                 TYOXDataControllerFetchDataRequest request)
    : TYOXDataControllerCustomTask(controller), FRequest(request)
{
}

TYOXDataControllerFetchDataTask::~TYOXDataControllerFetchDataTask()
{
    Free(FResult);
    Free(FFilter);
}

TYOXDataControllerTableData* TYOXDataControllerFetchDataTask::DataForTable() const
{
    return DataController()->DataForTable();
}

void TYOXDataControllerFetchDataTask::Execute()
{
    std::exception_ptr error;
    try {
        Synchronize([this] { Prepare(); });
    } catch (...) {
        error = std::current_exception();
    }
    if (!FPrepared)
        return; // cancelled before it began: it reports nothing
    if (!error && FFieldsToRead.Count() > 0)
        try {
            // Only the task's own filter, fields and rows are touched here.
            DataController()->Provider()->PopulateData(FResult, FFilter, &FFieldsToRead, CancelCallback());
        } catch (...) {
            error = std::current_exception();
        }
    try {
        Synchronize([this] { Finish(); });
    } catch (...) {
        if (!error)
            error = std::current_exception();
    }
    if (error)
        std::rethrow_exception(error);
}

void TYOXDataControllerFetchDataTask::Prepare()
{
    TYOXDataController* controller = DataController();
    if (Canceled() || controller->IsDestroying()) {
        YOXReleaseTaskHandle(controller->FFetchDataForTableTaskHandle, this);
        return;
    }
    FPrepared = true;
    Listeners()->DoGetRequiredFieldsForTable(&FFieldsToRead);
    for (TYOXField* field : *controller->Provider()->Fields())
        if (field->Attributes().Contains(dfaRequired))
            FFieldsToRead.Add(field);
    FFieldsToRead.Pack();
    FFieldsToRead.RemoveDuplicates();
    Listeners()->DoFetchTableDataStarted(FRequest);

    TYOXDataControllerTableData* table = DataForTable();
    if (FRequest == fdrNew)
        table->ClearData();
    // Built here, where the state it reads lives, and owned by the task.
    FFilter = controller->CreateTableFilter();
    FStartIndex = table->RowCount();
    FResult = New<TYOXDataTable>(controller->Provider());
    FResult->PageOffset = table->PageOffset;
}

void TYOXDataControllerFetchDataTask::Finish()
{
    TYOXDataController* controller = DataController();
    TYOXDataControllerTableData* table = DataForTable();
    if (FResult && FFieldsToRead.Count() > 0) {
        table->SetFields(&FFieldsToRead);
        table->Message = FResult->Message;
        table->PageOffset = FResult->PageOffset;
        table->PageSize = FResult->PageSize;
        table->MoveRowsFrom(FResult);
    }
    const bool canceled = Canceled();
    if (canceled)
        table->PageSize = 0; // paging is off after a cancelled fetch
    if (FStartIndex < table->RowCount()) {
        Listeners()->DoFetchTableDataProgress(FStartIndex, table->RowCount() - 1);
        FStartIndex = table->RowCount();
    }
    YOXReleaseTaskHandle(controller->FFetchDataForTableTaskHandle, this);
    Listeners()->DoFetchTableDataFinished(canceled);
    if (FFieldsToRead.Count() > 0)
        controller->FChanges.Exclude(dccTableData);
}

void TYOXDataControllerFetchGroupingTreeTask::Execute()
{
    FExecuted = true;
    TYOXDataControllerTreeData* tree = DataController()->DataForGroupingTree();
    try {
        tree->ReloadData();
    } catch (const std::exception&) {
        // The tree keeps what was loaded.
    }
    if (!FAlphabeticIndexAvailable)
        tree->AlphabeticIndex().Clear();
}

void TYOXDataControllerFetchGroupingTreeTask::Complete()
{
    Synchronize([this] { DataController()->GroupingTreeFetched(this); });
    inherited::Complete();
}

// --- Requests ----------------------------------------------------------------------

void TYOXDataController::FetchGroupingTreeData()
{
    CheckIsMainThread();
    FChanges.Include(dccGroupData);
    if (FFetchDataForGroupingTreeLock > 0)
        return;
    ++FFetchDataForTableLock; // the tree's completion releases it
    try {
        // A listener woken inside a wait may have asked again: nothing older
        // than this request may stay.
        while (FFetchDataForGroupingTreeTaskHandle || FFetchDataForTableTaskHandle) {
            CancelFetchGroupingTreeData(true);
            CancelFetchDataForTable(true);
        }
        FListeners->DoFetchGroupingTreeDataStarted();
        FGroupingFilter->Clear();
        FGroupingFilter->Operation = fgoAND;
        FDataForGroupingTree->Clear();
        TYOXDataStorageGroupingTreePreset* preset = GroupingTreePreset();
        FDataForGroupingTree->SetProvider(preset ? preset->Provider() : nullptr);
        FDataForGroupingTree->CombineSingleLevels = FGroupingTreeCombineSingleLevels;
    } catch (...) {
        --FFetchDataForTableLock;
        throw;
    }
    if (IsDestroying())
        return;
    // From here the task's completion releases the table lock, also for a
    // task the pool refuses (before Run raises).
    FFetchDataForGroupingTreeTaskHandle =
        Dispatcher()->Run(New<TYOXDataControllerFetchGroupingTreeTask>(this, FAlphabeticIndexAvailable));
}

void TYOXDataController::FetchDataForTable(TYOXDataControllerFetchDataRequest request)
{
    CheckIsMainThread();
    if (request == fdrNextPortion && FDataForTable->IsFullyLoaded())
        return;
    FChanges.Include(dccTableData);
    if (FFetchDataForTableLock > 0)
        return;
    while (FFetchDataForTableTaskHandle)
        CancelFetchDataForTable(true);
    if (!Provider() || IsDestroying())
        return;
    FFetchDataForTableTaskHandle = Dispatcher()->Run(New<TYOXDataControllerFetchDataTask>(this, request));
}

void TYOXDataController::CancelTask(TNUXTaskHandle& handle, bool waitFor)
{
    CheckIsMainThread();
    const TNUXTaskHandle held = handle;
    if (!held)
        return;
    // Without waiting, a running task keeps its handle until its own
    // main-thread step drops it, so that the next request still waits.
    if (Dispatcher()->Cancel(held, waitFor ? INFINITE : DWORD(0)) != wrTimeout && handle == held)
        handle = 0;
}

void TYOXDataController::CancelFetchGroupingTreeData(bool waitFor)
{
    CancelTask(FFetchDataForGroupingTreeTaskHandle, waitFor);
}

void TYOXDataController::CancelFetchDataForTable(bool waitFor) { CancelTask(FFetchDataForTableTaskHandle, waitFor); }

void TYOXDataController::LockFetchData()
{
    CheckIsMainThread();
    ++FFetchDataForGroupingTreeLock;
    ++FFetchDataForTableLock;
    CancelFetchGroupingTreeData(true);
    CancelFetchDataForTable(true);
}

void TYOXDataController::UnlockFetchData()
{
    CheckIsMainThread();
    if (FFetchDataForGroupingTreeLock > 0)
        --FFetchDataForGroupingTreeLock;
    if (FFetchDataForTableLock > 0)
        --FFetchDataForTableLock;
    ProcessPendingChanges();
}

void TYOXDataController::ProcessPendingChanges()
{
    if (IsDestroying())
        return;
    if (FChanges.Contains(dccGroupData))
        FetchGroupingTreeData();
    else if (FChanges.Contains(dccTableData))
        FetchDataForTable(fdrNew);
}

// --- The tree's completion ------------------------------------------------------------

void TYOXDataController::GroupingTreeFetched(TYOXDataControllerFetchGroupingTreeTask* task)
{
    YOXReleaseTaskHandle(FFetchDataForGroupingTreeTaskHandle, task);
    // A task that never ran (cancelled while queued, refused by the pool)
    // loaded nothing.
    const bool canceled = task->Canceled() || !task->Executed();
    try {
        if (canceled)
            FListeners->DoFetchGroupingTreeDataFinished(true);
        else {
            FChanges.Exclude(dccGroupData);
            FChanges.Include(dccTableData);
            const std::vector<char16_t>& letters = FDataForGroupingTree->AlphabeticIndex().Letters();
            if (std::find(letters.begin(), letters.end(), FAlphabeticIndex) == letters.end())
                FAlphabeticIndex = 0;
            FListeners->DoAlphabeticIndexChanged();
            FListeners->DoGroupingDataChanged();
            FListeners->DoFetchGroupingTreeDataFinished(false);
            SetGroupingFilter(FDataForGroupingTree->FindByPath(FGroupingFilterPath),
                              FGroupingFilterPathExcludeChildren);
        }
    } catch (...) {
        if (FFetchDataForTableLock > 0)
            --FFetchDataForTableLock;
        throw;
    }
    if (FFetchDataForTableLock > 0)
        --FFetchDataForTableLock;
    // Whoever cancelled the tree goes on by itself: a newer request, a lock
    // whose end runs the pending changes, the controller's end, or a user
    // who wants it stopped. A fetch started here would run beside the newer
    // request's or restart what was stopped.
    if (!canceled)
        ProcessPendingChanges();
}
