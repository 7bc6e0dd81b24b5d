/*
 * Holds the open playlists in order, with the active and the playing one, and passes their events
 * on to listeners and to the events handler. A playlist enters through AddStorage and leaves
 * through CloseStorage or the destructor; on both ways out the controller stops listening to it,
 * tells the container listeners and frees it. A change of the active playlist runs through
 * SetActiveStorage to DoChanged, which informs the controller listeners and then has the summary
 * refreshed. The events handler is optional, and without it the requests meant for it are dropped
 * or get a default answer.
 */
#include "version3/Services/Playlists/ORVO.Playlists.Controller.h"

#include <algorithm>

#include "version3/Services/Core/ORVO.Core.Config.h"
#include "version3/Services/Playlists/ORVO.Playlists.Storage.Helpers.h"

namespace v3 {

namespace {
TORVOPlaylistController* GController = nullptr;
} // namespace

// Made on the first request and freed by the unit's final step, so callers must not free it. No
// lock is taken, so the first call must not run in two threads at once.
TORVOPlaylistController* PlaylistController()
{
    if (!GController)
        GController = New<TORVOPlaylistController>();
    return GController;
}

// The shuffled order and random insert positions start from the clock.
const TUnit ORVOPlaylistsControllerUnit{"v3.ORVO.Playlists.Controller", &PlaylistRandomize,
                                        [] { FreeAndNil(GController); }};

TORVOPlaylistController::TORVOPlaylistController()
    : FQueue(New<TORVOPlaylistQueue>([](TORVOPlaylistItem* AItem) { return AItem->Storage(); })),
      FListeners(New<TNUXListenerList>())
{
    // The cast chooses one interface base of the object. The destructor uses the same cast, so the
    // pointer it removes is the one added here.
    FQueue->ListenerAdd(static_cast<IORVOPlaylistQueueListener*>(this));
}

void TORVOPlaylistController::BeforeDestruction()
{
    // While this is set, CloseStorage doesn't ask CanClose and makes no new "Default" playlist.
    // The storages are marked before any of them is freed.
    FDestroying = true;
    for (TORVOPlaylistStorage* storage : FStorages)
        storage->AddState(pssDestroying);
    TNUXUnknownObject::BeforeDestruction();
}

TORVOPlaylistController::~TORVOPlaylistController()
{
    // The queue's events are cut off before the storages go, so none arrives in a half-dismantled
    // controller.
    FQueue->ListenerRemove(static_cast<IORVOPlaylistQueueListener*>(this));
    while (!FStorages.empty()) {
        TORVOPlaylistStorage* storage = FStorages.back();
        // Taken off the list before it is freed, so a lookup made during the freeing no longer
        // finds it.
        FStorages.pop_back();
        storage->ListenerRemove(static_cast<IORVOPlaylistStorageListener*>(this));
        // A background adding for it must not reach it afterwards.
        EnumContainerListeners([&](IORVOPlaylistStorageContainerListener* l) { l->StorageRemoved(storage); });
        Free(storage);
    }
    // Freed after the loop, which still notifies through the list. It is also set to null, so a
    // late ListenerAdd or ListenerRemove finds no list and does nothing.
    FreeAndNil(FListeners);
    Free(FQueue);
}

TORVOPlaylistStorage* TORVOPlaylistController::AddStorage(const UnicodeString& AFileName, const UnicodeString& AName)
{
    // In this mode the first playlist is loaded anew instead of a second being added, and no
    // StorageAdded is sent. When it is read-only the result is nullptr, which callers must expect.
    if (FSinglePlaylistMode && !FStorages.empty()) {
        TORVOPlaylistStorage* first = FStorages.front();
        if (first->ReadOnly()) {
            if (FEventsHandler)
                FEventsHandler->SinglePlaylistReadOnly();
            return nullptr;
        }
        first->Initialize(AName, AFileName);
        return first;
    }
    auto* storage = New<TORVOPlaylistStorage>(this);
    storage->ListenerAdd(static_cast<IORVOPlaylistStorageListener*>(this));
    storage->Initialize(AName, AFileName);
    storage->SetShuffled(FShuffleMode);
    // Listed only once it is set up, but before DoStorageAdded, so listeners told of the new
    // playlist can find it by index.
    FStorages.push_back(storage);
    DoStorageAdded(storage);
    return storage;
}

TORVOPlaylistStorage* TORVOPlaylistController::AddStorage(const UnicodeString& AName, bool AActivate)
{
    TORVOPlaylistStorage* storage = AddStorage(UnicodeString(), AName);
    if (AActivate)
        SetActiveStorage(storage);
    return storage;
}

Integer TORVOPlaylistController::AddFiles(TNUXStringList* AFiles, bool AStartPlayback, bool AActivate,
                                          Integer AInsertIndex, TORVOPlaylistStorage* AStorage)
{
    // Without a given playlist the active one takes the files; with neither, nothing is added and
    // the result is 0.
    TORVOPlaylistStorage* storage = AStorage ? AStorage : FActiveStorage;
    if (!storage)
        return 0;
    Integer options = psaoRecursiveScan | psaoSetFocus;
    if (AStartPlayback)
        options |= psaoStartPlayback;
    if (PlaylistCommonSettings()->SortDroppedList)
        options |= psaoSortItems;
    const bool added = storage->Add(AFiles, options, AInsertIndex);
    if (AActivate)
        SetActiveStorage(storage);
    // The result tells whether the adding was accepted, 1 or 0, and is no count of files. The
    // playlist is activated above even when it was not.
    return added ? 1 : 0;
}

void TORVOPlaylistController::CloseStorage(TORVOPlaylistStorage* AStorage, Integer AMode)
{
    auto it = std::find(FStorages.begin(), FStorages.end(), AStorage);
    // A playlist that is not in the list is ignored, and one that refuses to close stays open.
    // After this return the storage is still alive; past it, the storage is freed on every path.
    if (it == FStorages.end() || (!FDestroying && !AStorage->CanClose()))
        return;
    // Done first, so that deleting or saving the file below raises no events in the controller.
    AStorage->ListenerRemove(static_cast<IORVOPlaylistStorageListener*>(this));
    try {
        // Mode 1 deletes the file and mode 0 leaves it to the settings, deleting also when the
        // content may not be saved. Any other mode saves.
        const bool deleteFile = AMode == 1 || (AMode == 0 && (PlaylistCommonSettings()->DeleteStorageOnClosing ||
                                                              !AStorage->AllowSaveContent()));
        if (deleteFile)
            AStorage->DeleteStorageFile();
        else
            AStorage->ContentSave();
        if (AStorage == FActiveStorage) {
            const size_t index = size_t(it - FStorages.begin());
            // The next playlist takes over, else the one before. With A, B and C open, closing B
            // activates C, closing C activates B, and closing the only one leaves none. This must
            // come before the erase, while the index still holds.
            TORVOPlaylistStorage* neighbour = index + 1 < FStorages.size() ? FStorages[index + 1]
                                              : index > 0                  ? FStorages[index - 1]
                                                                           : nullptr;
            SetActiveStorage(neighbour);
        }
        // Searched again instead of using it, because a listener told of the new active playlist
        // may have changed the list and made the iterator invalid.
        FStorages.erase(std::find(FStorages.begin(), FStorages.end(), AStorage));
        EnumContainerListeners([&](IORVOPlaylistStorageContainerListener* l) { l->StorageRemoved(AStorage); });
        if (AStorage == FPlayingStorage)
            FPlayingStorage = nullptr;
        // Outside destruction the list is not left empty: closing the last playlist opens and
        // activates a new one.
        if (!FDestroying && FStorages.empty())
            AddStorage(u"Default", true);
        DoSummaryChanged();
    } catch (...) {
        // The error may come before or after the erase above. Removing by value does nothing when
        // the storage is already gone from the list.
        FStorages.erase(std::remove(FStorages.begin(), FStorages.end(), AStorage), FStorages.end());
        Free(AStorage);
        throw;
    }
    Free(AStorage);
}

// AStorage is written only on a match, so on false the caller's variable keeps its old value. The
// first match in list order wins.
bool TORVOPlaylistController::FindStorage(const std::function<bool(TORVOPlaylistStorage*)>& APredicate,
                                          TORVOPlaylistStorage*& AStorage)
{
    for (TORVOPlaylistStorage* storage : FStorages)
        if (APredicate(storage)) {
            AStorage = storage;
            return true;
        }
    return false;
}

bool TORVOPlaylistController::FindStorageByID(const UnicodeString& AID, TORVOPlaylistStorage*& AStorage)
{
    return FindStorage([&](TORVOPlaylistStorage* AOne) { return AOne->ID() == AID; }, AStorage);
}

// Gives nullptr for an index that IsValid refuses, so callers need not check it first.
TORVOPlaylistStorage* TORVOPlaylistController::GetStorage(Integer AIndex) const
{
    return IsValid(AIndex) ? FStorages[size_t(AIndex)] : nullptr;
}

bool TORVOPlaylistController::IsValid(TORVOPlaylistStorage* AStorage) const
{
    return std::find(FStorages.begin(), FStorages.end(), AStorage) != FStorages.end();
}

bool TORVOPlaylistController::IsValid(TORVOPlaylistItem* AItem) const
{
    // Only the pointer is compared: a stale item is never read.
    for (TORVOPlaylistStorage* storage : FStorages)
        if (storage->Items()->IndexOf(AItem) >= 0)
            return true;
    return false;
}

Integer TORVOPlaylistController::IndexOf(TORVOPlaylistStorage* AStorage)
{
    auto it = std::find(FStorages.begin(), FStorages.end(), AStorage);
    return it == FStorages.end() ? -1 : Integer(it - FStorages.begin());
}

// Kind 1 is the "PLS" folder in the profile, so the configuration's root must be set before this
// is called.
void TORVOPlaylistController::GetPlaylistsFolder(UnicodeString& AFolder) { AFolder = CoreGetPath(1); }

void TORVOPlaylistController::SetStorageIndex(TORVOPlaylistStorage* AStorage, Integer AIndex)
{
    const Integer current = IndexOf(AStorage);
    if (current < 0 || !IsValid(AIndex) || current == AIndex)
        return;
    // AIndex is the final position, counted after the removal. Moving A to 2 in A, B, C, D leaves
    // B, C, D and then gives B, C, A, D.
    FStorages.erase(FStorages.begin() + current);
    FStorages.insert(FStorages.begin() + AIndex, AStorage);
    EnumContainerListeners([&](IORVOPlaylistStorageContainerListener* l) { l->StoragePositionChanged(AStorage, AIndex); });
}

void TORVOPlaylistController::SetActiveStorage(TORVOPlaylistStorage* AStorage)
{
    if (FActiveStorage == AStorage)
        return;
    // Set before the notification, so listeners that ask for the active playlist get the new one.
    // Null is accepted and means that none is active.
    FActiveStorage = AStorage;
    DoChanged(pccActiveStorage);
}

TORVOPlaylistItem* TORVOPlaylistController::GetPlayingItem() const
{
    return FPlayingStorage ? FPlayingStorage->GetPlayingItem() : nullptr;
}

void TORVOPlaylistController::SetFocus(TORVOPlaylistItem* AItem)
{
    // The item is looked up by its pointer before its storage is read, so a pointer to an item
    // already freed is refused without being touched.
    if (!AItem || !IsValid(AItem))
        return;
    SetActiveStorage(static_cast<TORVOPlaylistStorage*>(AItem->Storage()));
    AItem->SetFocus();
}

void TORVOPlaylistController::ListenerAdd(IUnknown* AListener)
{
    if (FListeners)
        FListeners->Add(AListener);
}

void TORVOPlaylistController::ListenerRemove(IUnknown* AListener)
{
    if (FListeners)
        FListeners->Remove(AListener);
}

// One list holds listeners of different kinds as IUnknown. Each is asked for the interface the
// event needs, and one without it is skipped.
template <class F>
void TORVOPlaylistController::EnumContainerListeners(F AProc)
{
    FListeners->Enum([&](IUnknown* AListener) {
        TComPtr<IORVOPlaylistStorageContainerListener> listener;
        if (Supports(AListener, listener))
            AProc(listener.Get());
    });
}

void TORVOPlaylistController::DoChanged(Integer AChanges)
{
    FListeners->Enum([&](IUnknown* AListener) {
        TComPtr<IORVOPlaylistControllerListener> listener;
        if (Supports(AListener, listener))
            listener->ControllerChanged(AChanges);
    });
    // The playing item shows in its own playlist; the active one stays.
    if ((AChanges & pccPlayingItem) && FPlayingStorage && FPlayingStorage != FActiveStorage)
        if (TORVOPlaylistItem* playing = GetPlayingItem())
            playing->SetFocus();
    // Sent last, when listeners have been told and the playing item has its focus.
    DoSummaryChanged();
}

void TORVOPlaylistController::DoSummaryChanged()
{
    if (FEventsHandler)
        FEventsHandler->SummaryChanged();
}

void TORVOPlaylistController::DoStorageAdded(TORVOPlaylistStorage* AStorage)
{
    // Listeners learn of the playlist before it can become the active one, so they don't meet an
    // active playlist they have not heard of.
    EnumContainerListeners([&](IORVOPlaylistStorageContainerListener* l) { l->StorageAdded(AStorage); });
    if (!FActiveStorage)
        SetActiveStorage(AStorage);
    DoSummaryChanged();
}

void TORVOPlaylistController::StorageChanged(TORVOPlaylistStorage* AStorage, TORVOPlaylistChanges AChanges,
                                             Integer AReserved)
{
    EnumContainerListeners(
        [&](IORVOPlaylistStorageContainerListener* l) { l->StorageChanged(AStorage, AChanges, AReserved); });
    if (AChanges & (ChangeBit(pscReadOnly) | ChangeBit(pscPreimage)))
        DoSummaryChanged();
    // Listeners hear of a pure selection change, but the handler does not. The mask clears that
    // bit, so selection alone gives 0, while selection with another change still gets through.
    if ((AChanges & ~ChangeBit(pscSelection)) && FEventsHandler)
        FEventsHandler->PlaylistChanged(AStorage);
}

bool TORVOPlaylistController::CanDeleteFiles(TORVOPlaylistStorage*, const std::vector<TORVOPlaylistItem*>& AItems,
                                             Integer AFlags)
{
    // Deleting is allowed unless the handler objects. It is asked only when AFlags shares a bit
    // with FDeleteConfirmationMask.
    bool allow = true;
    if ((AFlags & FDeleteConfirmationMask) && FEventsHandler)
        FEventsHandler->CanDeleteFiles(AItems, allow);
    return allow;
}

void TORVOPlaylistController::PlayingItemDeleting(Integer AFlags, TORVOPlaylistItem* AItem, bool& ARestart)
{
    // Without a handler ARestart keeps the value the caller gave it.
    if (FEventsHandler)
        FEventsHandler->PlayingItemDeleting(static_cast<TORVOPlaylistStorage*>(AItem->Storage()), AFlags, ARestart,
                                            AItem);
}

void TORVOPlaylistController::StartPlayback(TORVOPlaylistStorage* AStorage)
{
    // No particular item is asked for here, so -1 stands in place of the index that the overload
    // for an item passes.
    if (FEventsHandler)
        FEventsHandler->StartPlayback(AStorage, -1);
}

void TORVOPlaylistController::StartPlayback(TORVOPlaylistItem* AItem)
{
    if (FEventsHandler)
        FEventsHandler->StartPlayback(static_cast<TORVOPlaylistStorage*>(AItem->Storage()), AItem->GetIndex());
}

IMPLEMENT_CLASS(TORVOPlaylistController, [](TClassBuilder<TORVOPlaylistController>& c) {
    c.Implements<IORVOPlaylistQueueListener>();
    c.Implements<IORVOPlaylistStorageContainer>();
    c.Implements<IORVOPlaylistStorageEventsHandler>();
    c.Implements<IORVOPlaylistStorageListener>();
})

} // namespace v3
