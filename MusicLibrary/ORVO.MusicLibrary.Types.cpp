/*
 * Publishes a library's running fetches as cancellable background tasks, and ties each storage to
 * a playlist preimage factory. A data controller adds a task to its storage's list when a fetch
 * starts and removes it by ID when the fetch ends. Each change to the list runs its OnChanged,
 * which the storage passes on to its listeners. The list is changed on the main thread under a
 * lock that readers on other threads share through LockList and UnlockList. File items carry row
 * IDs and file names in two parallel lists.
 */
#include "MusicLibrary/ORVO.MusicLibrary.Types.h"

#include <algorithm>
#include <memory>

#include "MusicLibrary/ORVO.MusicLibrary.Preimage.h"
#include "NUX/Graphics/NUX.MUI.h"

IMPLEMENT_CLASS(TORVOMLBackgroundTask, [](TClassBuilder<TORVOMLBackgroundTask>& c) {
    c.Implements<IORVOMLBackgroundTask>();
})
IMPLEMENT_CLASS(TORVOMLBackgroundTasks)
IMPLEMENT_CLASS(TORVOMLFileItems)
IMPLEMENT_CLASS(TORVOMLCustomDataStorage)
IMPLEMENT_CLASS(TORVOMLCustomDataController, [](TClassBuilder<TORVOMLCustomDataController>& c) {
    c.Implements<IYOXDataControllerFetchDataForTableListener>();
    c.Implements<IYOXDataControllerFetchDataForGroupingTreeListener>();
})

namespace {
constexpr const char16_t* MLFieldCaptionsSection = u"ORVOML";
}

// --- TORVOMLBackgroundTask -----------------------------------------------------------

TORVOMLBackgroundTask::TORVOMLBackgroundTask(Integer AID, TORVOMLCancelProc ACancelProc, const UnicodeString& ACaption)
    : FCancelProc(std::move(ACancelProc)), FCaption(ACaption), FID(AID)
{
}

void TORVOMLBackgroundTask::Cancel()
{
    // The cancel procedure may lead to the task's removal from the list, and with it the last
    // reference. This one keeps the object alive until Cancel returns.
    TComPtr<IORVOMLBackgroundTask> keepAlive(this);
    TORVOMLCancelProc proc;
    {
        std::lock_guard lock(FCancelLock);
        // Taking the procedure out under the lock makes it run once: of two threads calling
        // together, the second gets an empty one. It is called after the lock is released, because
        // the mutex is not recursive and the procedure may come back to CanCancel.
        proc = std::exchange(FCancelProc, nullptr);
    }
    if (proc)
        proc();
}

// Turns false as soon as Cancel has taken the procedure, even if the work itself has not stopped
// yet.
bool TORVOMLBackgroundTask::CanCancel()
{
    std::lock_guard lock(FCancelLock);
    return bool(FCancelProc);
}

// --- TORVOMLBackgroundTasks ----------------------------------------------------------

void TORVOMLBackgroundTasks::Add(IORVOMLBackgroundTask* ATask)
{
    std::lock_guard lock(FLock);
    FData.emplace_back(ATask);
    Changed();
}

void TORVOMLBackgroundTasks::Remove(IORVOMLBackgroundTask* ATask)
{
    std::lock_guard lock(FLock);
    auto it = std::find_if(FData.begin(), FData.end(), [&](const auto& task) { return task.Get() == ATask; });
    // A task that is not in the list changes nothing, so listeners are not told.
    if (it == FData.end())
        return;
    FData.erase(it);
    Changed();
}

void TORVOMLBackgroundTasks::Remove(Integer AID)
{
    std::lock_guard lock(FLock);
    for (auto it = FData.rbegin(); it != FData.rend(); ++it)
        if ((*it)->GetID() == AID) {
            // A reverse iterator's base is one element further on, hence the step before
            // converting. For IDs 1, 2, 1 and AID 1, the search stops at the last element, and
            // erasing it leaves 1, 2.
            FData.erase(std::next(it).base());
            Changed();
            return;
        }
}

// The caller must pair this with UnlockList and not use the reference afterwards. Until then other
// threads cannot change or read the list, so the work in between should be short.
const std::vector<TComPtr<IORVOMLBackgroundTask>>& TORVOMLBackgroundTasks::LockList()
{
    FLock.Enter();
    return FData;
}

void TORVOMLBackgroundTasks::UnlockList() { FLock.Leave(); }

void TORVOMLBackgroundTasks::Changed()
{
    // Callers hold FLock here. A handler can still call LockList on this thread because the lock
    // is re-entrant, but it must not wait for another thread that needs the list.
    CheckIsMainThread();
    if (FOnChanged)
        FOnChanged(this);
}

// --- TORVOMLFileItems ----------------------------------------------------------------

TORVOMLFileItems::TORVOMLFileItems(Integer ACapacity) : FIDList(New<TYOXValues>()), FFiles(New<TNUXStringList>())
{
    SetCapacity(ACapacity);
}

TORVOMLFileItems::~TORVOMLFileItems()
{
    Free(FFiles);
    Free(FIDList);
}

void TORVOMLFileItems::SetCapacity(Integer AValue)
{
    FIDList->SetCapacity(AValue);
    FFiles->SetCapacity(AValue);
}

// Position i in both lists means the same row, so every change has to reach both. Code that edits
// a list obtained from AsIDList or AsFiles must keep them in step itself.
void TORVOMLFileItems::Add(const Variant& AID, const UnicodeString& AFileName)
{
    FIDList->Add(AID);
    FFiles->Add(AFileName);
}

void TORVOMLFileItems::Insert(Integer AIndex, const Variant& AID, const UnicodeString& AFileName)
{
    FIDList->Insert(AIndex, AID);
    FFiles->Insert(AIndex, AFileName, nullptr, nullptr);
}

void TORVOMLFileItems::Delete(Integer AIndex)
{
    FIDList->Delete(AIndex);
    FFiles->Delete(AIndex);
}

void TORVOMLFileItems::Clear()
{
    FIDList->Clear();
    FFiles->Clear();
}

void TORVOMLFileItems::Assign(TORVOMLFileItems* ASource)
{
    Clear();
    // Reserves the room once, before the IDs are added one by one.
    FIDList->SetCapacity(ASource->Count());
    for (const Variant& id : *ASource->FIDList)
        FIDList->Add(id);
    FFiles->Assign(ASource->FFiles);
}

// --- TORVOMLCustomDataStorage --------------------------------------------------------

TORVOMLCustomDataStorage::TORVOMLCustomDataStorage(TComponent* AOwner)
    : TYOXDataStorage(AOwner), FBackgroundTasks(New<TORVOMLBackgroundTasks>())
{
    FBackgroundTasks->SetOnChanged(TNotifyEvent(this, &TORVOMLCustomDataStorage::BackgroundTasksChangeHandler));
}

void TORVOMLCustomDataStorage::AfterConstruction()
{
    inherited::AfterConstruction();
    // Done here and not in the constructor because CreatePreimageFactory is virtual: during
    // construction of this base, an override in a derived storage would not be reached.
    FPreimageFactory = CreatePreimageFactory();
    if (FPreimageFactory)
        TORVOPlaylistPreimageRepository::Register(FPreimageFactory);
}

TORVOMLPlaylistPreimageFactory* TORVOMLCustomDataStorage::CreatePreimageFactory()
{
    return New<TORVOMLPlaylistPreimageFactory>(this);
}

void TORVOMLCustomDataStorage::BeforeDestruction()
{
    inherited::BeforeDestruction();
    // Covers a storage destroyed without the library's earlier call. An override may therefore run
    // twice and must allow for that.
    PrepareForDestroy();
}

TORVOMLCustomDataStorage::~TORVOMLCustomDataStorage()
{
    // Its preimages leave this storage before it goes.
    if (FPreimageFactory) {
        TORVOPlaylistPreimageFactory* factory = FPreimageFactory;
        // Cleared before Unregister, so PreimageFactory() already returns null while the preimages
        // are leaving.
        FPreimageFactory = nullptr;
        TORVOPlaylistPreimageRepository::Unregister(factory);
    }
    Free(FBackgroundTasks);
}

// Preimages are stored with playlists under this ID, so renaming a storage class, or changing what
// an override returns, cuts stored playlists off from their library.
UnicodeString TORVOMLCustomDataStorage::GetID() { return ClassName(); }

void TORVOMLCustomDataStorage::PrepareForDestroy() { FIsDestroying = true; }

void TORVOMLCustomDataStorage::LocalizationChanged()
{
    inherited::LocalizationChanged();
    // The field's name is the key and its present caption the fallback, so the field "FileName" is
    // looked up under that key in section "ORVOML".
    if (TYOXDataProvider* provider = DataProvider())
        for (TYOXField* field : *provider->Fields())
            field->SetCaption(ReadLocalizedString(MLFieldCaptionsSection, field->Name(), field->Caption()));
}

// Runs inside the task list's lock, on the main thread, so listeners should return quickly.
void TORVOMLCustomDataStorage::BackgroundTasksChangeHandler(TObject*)
{
    Listeners()->Enum<IORVOMLListenerBackgroundTasks>(
        [](IORVOMLListenerBackgroundTasks* listener) { listener->BackgroundTasksChanged(); });
}

// --- TORVOMLCustomDataController -----------------------------------------------------

TORVOMLCustomDataController::TORVOMLCustomDataController(TORVOMLCustomDataStorage* ADataStorage)
    : TYOXDataController(ADataStorage), FAlive(std::make_shared<TORVOMLCustomDataController*>(this))
{
    Listeners()->Add(static_cast<IYOXDataControllerFetchDataForTableListener*>(this));
}

// Clearing the inner pointer comes first. FAlive itself lives until the members are destroyed, so
// lock() would still succeed during the rest of this destructor; the null tells cancel procedures
// that the controller is going.
TORVOMLCustomDataController::~TORVOMLCustomDataController()
{
    *FAlive = nullptr;
    Listeners()->Remove(static_cast<IYOXDataControllerFetchDataForTableListener*>(this));
}

void TORVOMLCustomDataController::AddTask(Integer AID, void (TYOXDataController::*ACancel)(bool))
{
    if (!DataStorage())
        return;
    // A reader may keep the task beyond the controller: the cancel then does nothing.
    std::weak_ptr<TORVOMLCustomDataController*> alive = FAlive;
    // The task captures only a weak pointer, so it neither keeps the controller alive nor reaches
    // it after its end. The false passed to ACancel means the caller does not wait for the fetch
    // to stop.
    TComPtr<IORVOMLBackgroundTask> task(New<TORVOMLBackgroundTask>(
        AID,
        [alive, ACancel] {
            if (auto self = alive.lock(); self && *self)
                ((*self)->*ACancel)(false);
        },
        ReadLocalizedMessage(MLBackgroundTaskCaptionMessage)));
    DataStorage()->BackgroundTasks()->Add(task.Get());
}

void TORVOMLCustomDataController::RemoveTask(Integer AID)
{
    // The storage can already be gone when a fetch ends, and its task list with it.
    if (DataStorage())
        DataStorage()->BackgroundTasks()->Remove(AID);
}

void TORVOMLCustomDataController::FetchGroupingTreeDataStarted()
{
    AddTask(MLBackgroundTaskGroupingTree, &TYOXDataController::CancelFetchGroupingTreeData);
}

// The argument is ignored because a canceled fetch leaves the list just like a completed one.
void TORVOMLCustomDataController::FetchGroupingTreeDataFinished(bool) { RemoveTask(MLBackgroundTaskGroupingTree); }

// The kind of request makes no difference: a table fetch is listed under ID 2, and
// FetchTableDataFinished removes the newest task with that ID.
void TORVOMLCustomDataController::FetchTableDataStarted(TYOXDataControllerFetchDataRequest)
{
    AddTask(MLBackgroundTaskTable, &TYOXDataController::CancelFetchDataForTable);
}

void TORVOMLCustomDataController::FetchTableDataFinished(bool) { RemoveTask(MLBackgroundTaskTable); }
