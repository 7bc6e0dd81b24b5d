// The playlist: life, reporting, validation and focus, editing, content
// queries, naming, the preimage slot, scanning and notifications.
#include "Playlists/ORVO.Playlists.Storage.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

#include "Media/ORVO.FileManager.FileURI.h"
#include "Media/ORVO.FileManager.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "Playlists/KUB.FileChangeNotifier.h"
#include "Playlists/ORVO.FilesRemover.h"
#include "Playlists/ORVO.Playlists.Preimages.Folders.h"
#include "Playlists/ORVO.Playlists.Storage.Helpers.h"
#include "Playlists/ORVO.Playlists.Storage.Tasks.h"
#include "platform/rtl/RtlMath.h"

IMPLEMENT_CLASS(TORVOPlaylistStorageListeners)
IMPLEMENT_CLASS(TORVOPlaylistStorageAbstractPreimage, [](TClassBuilder<TORVOPlaylistStorageAbstractPreimage>& c) {
    c.Implements<INUXObjectLinksSupport>();
})
IMPLEMENT_CLASS(TORVOPlaylistStorage, [](TClassBuilder<TORVOPlaylistStorage>& c) {
    c.Implements<IORVOPlaylistSettingsListener>();
    c.Implements<INUXObjectLinksSupport>();
})
IMPLEMENT_CLASS(TORVOPlaylistStorages)
IMPLEMENT_CLASS(TORVOPlaylistStorageManager)

namespace {
// String lists find names ignoring case; file names compare exactly.
Integer IndexOfFileName(TNUXStringList* AList, const UnicodeString& AFileName)
{
    for (Integer i = 0; i < AList->Count(); ++i)
        if (AList->Strings(i) == AFileName)
            return i;
    return -1;
}
} // namespace

// --- Listeners ------------------------------------------------------------------

void TORVOPlaylistStorageListeners::NotifyActivated()
{
    Enum<IORVOPlaylistStorageActivateListener>([&](auto* AListener) { AListener->StorageActivated(FOwner); });
}

void TORVOPlaylistStorageListeners::NotifyChanges(TORVOPlaylistStorageChanges AChanges)
{
    Enum<IORVOPlaylistStorageChangeListener>([&](auto* AListener) { AListener->StorageChanged(FOwner, AChanges, 0); });
}

void TORVOPlaylistStorageListeners::NotifyRemoving()
{
    Enum<IORVOPlaylistStorageRemoveListener>([&](auto* AListener) { AListener->StorageRemoved(FOwner); });
}

void TORVOPlaylistStorageListeners::NotifyScanningBegins()
{
    Enum<IORVOPlaylistStorageScanningListener>([&](auto* AListener) { AListener->StorageScanningBegin(FOwner); });
}

void TORVOPlaylistStorageListeners::NotifyScanningProgress()
{
    Enum<IORVOPlaylistStorageScanningListener>([&](auto* AListener) { AListener->StorageScanningProgress(FOwner); });
}

void TORVOPlaylistStorageListeners::NotifyScanningEnd(bool AHasChanges, bool ACanceled)
{
    Enum<IORVOPlaylistStorageScanningListener>(
        [&](auto* AListener) { AListener->StorageScanningEnd(FOwner, AHasChanges, ACanceled); });
}

void TORVOPlaylistStorageListeners::NotifyUpdateLockChanged()
{
    Enum<IORVOPlaylistStorageUpdateLockListener>([&](auto* AListener) { AListener->StorageUpdateLockChanged(FOwner); });
}

// --- Preimage contract ------------------------------------------------------------

void TORVOPlaylistStorageAbstractPreimage::BeforeDestruction()
{
    // Links are released while the object is still whole, before its destructors run.
    TNUXObjectLinks::Release(this);
    TNUXUnknownPersistent::BeforeDestruction();
}

// The class is compared first, so IsSameAs can count on getting an object of its own class.
bool TORVOPlaylistStorageAbstractPreimage::Equals(TObject* Obj) const
{
    auto* other = dynamic_cast<TORVOPlaylistStorageAbstractPreimage*>(Obj);
    return other && other->ClassType() == ClassType() && IsSameAs(other);
}

// The preimage does not own the playlist; the playlist owns the preimage and passes null here
// before freeing it.
void TORVOPlaylistStorageAbstractPreimage::SetStorage(TORVOPlaylistStorage* AValue)
{
    FStorage = AValue;
    Changed();
}

// --- Life -------------------------------------------------------------------------

TORVOPlaylistStorage::TORVOPlaylistStorage(TORVOPlaylistStorageManager* AManager) : FManager(AManager)
{
    FItems = New<TORVOPlaylistItems>(true);
    FItems->OnChanged = TNotifyEvent(this, &TORVOPlaylistStorage::ItemsListChanged);
    FListeners = New<TORVOPlaylistStorageListeners>(this);
    FSettings = New<TORVOPlaylistSettings>();
    FSettings->ListenerAdd(this);
    FGroups = New<TORVOPlaylistGroups>(this);
    SetID(CreateGUIDString());
}

// Shuts the playlist down while it is still whole. The two flags make ValidateState, Scan and
// UpdateAutoName return at once, the scan stops so that no task reads the entries, and only then
// do the listeners drop their pointers.
void TORVOPlaylistStorage::BeforeDestruction()
{
    FSettings->ListenerRemove(this);
    FState |= {pssValidating, pssRemoving};
    ScanStop();
    FListeners->NotifyRemoving();
    TNUXObjectLinks::Release(this);
    TNUXUnknownObject::BeforeDestruction();
}

TORVOPlaylistStorage::~TORVOPlaylistStorage()
{
    try {
        ClearContent();
    } catch (...) {
        // A listener's error cannot stop the playlist from going.
    }
    // Detached first, so that the preimage does not point to a playlist that is going.
    if (FPreimage)
        FPreimage->SetStorage(nullptr);
    Free(FPreimage);
    Free(FListeners);
    Free(FItems);
    Free(FGroups);
    Free(FSettings);
}

void TORVOPlaylistStorage::Initialize(const UnicodeString& AName, const UnicodeString& AFileName)
{
    FName = AName;
    // A playlist without a file has nothing to read and counts as loaded. With a file FLoaded
    // stays false, and the entries are read by the first ContentNeeded.
    FLoaded = AFileName.empty();
    FFileName = AFileName;
    if (FLoaded)
        SetID(CreateGUIDString());
    else {
        FSummary.Reset();
        FReadOnly = FSummary.ReadOnly;
        if (FName.empty())
            FName = !FSummary.Name.empty() ? FSummary.Name : WideExtractFileNameWithoutExt(AFileName);
        SetID(FSummary.ID);
    }
    if (FName.empty())
        FName = PlaylistAutoName;
    CheckAutoName();
    Changed({pscName});
    ClearContent();
}

// --- Identity -----------------------------------------------------------------------

void TORVOPlaylistStorage::SetID(const UnicodeString& AValue)
{
    if (AValue.empty() || AValue == FID)
        return;
    // MakeUniqueID replaces a value that another playlist already has, so FID can differ from
    // AValue afterwards.
    FID = FManager->MakeUniqueID(AValue, this);
    SetModified(true);
}

// The present name is accepted again only if it was generated: setting a generated "Jazz" by hand
// makes it a chosen name, which UpdateAutoName then leaves alone. CheckAutoName works out the flag
// from the new name. An empty name is ignored.
void TORVOPlaylistStorage::SetName(const UnicodeString& AValue)
{
    if (AValue.empty() || (AValue == FName && !(FNameIsAutoSet && AValue != PlaylistAutoName)))
        return;
    FName = AValue;
    SetModified(true);
    RenameStorageFile();
    CheckAutoName();
    Changed({pscName});
}

Integer TORVOPlaylistStorage::Index() const { return FManager->StorageList()->IndexOf(const_cast<TORVOPlaylistStorage*>(this)); }

// A position outside 0 to StoragesCount() - 1 is ignored, not clamped. The manager is told after
// the move, when Index() already gives the new place.
void TORVOPlaylistStorage::SetIndex(Integer AValue)
{
    const Integer index = Index();
    if (AValue < 0 || AValue >= FManager->StoragesCount() || AValue == index)
        return;
    FManager->StorageList()->Move(index, AValue);
    FManager->DoStoragePositionChanged(this, AValue);
}

bool TORVOPlaylistStorage::IsActive() const { return FManager->ActiveStorage() == this; }

bool TORVOPlaylistStorage::IsDefault() const { return WideSameText(FName, u"Default"); }

bool TORVOPlaylistStorage::IsEmpty() const { return FLoaded && FItems->Count() == 0 && !FPreimage; }

// Only a playlists folder of the program's own makes a file internal.
bool TORVOPlaylistStorage::IsInternalPlaylist() const
{
    const UnicodeString& path = FManager->StoragesPath();
    // Every string starts with an empty one, so without the first check an empty path would make
    // all files internal.
    return !path.empty() && FFileName.starts_with(path);
}

UnicodeString TORVOPlaylistStorage::FileNameShort() const
{
    return IsInternalPlaylist() ? WideExtractFileName(FFileName) : FFileName;
}

// Listeners hear of the change to modified but not of the reset. The notice goes straight to them
// and not through Changed, so DispatchChanges can call this without entering itself again.
void TORVOPlaylistStorage::SetModified(bool AValue)
{
    if (FModified == AValue)
        return;
    FModified = AValue;
    if (AValue)
        FListeners->NotifyChanges({pscModified});
}

void TORVOPlaylistStorage::SetReadOnly(bool AValue)
{
    if (FReadOnly == AValue)
        return;
    // While the content is not loaded, GetSummary and CanEdit look at FSummary, where the new
    // value would not show up.
    ContentNeeded();
    FReadOnly = AValue;
    Changed({pscReadOnly});
}

// Deleting the files themselves is refused only for a read-only playlist. Just taking entries out
// needs CanEdit, which also refuses a playlist that its preimage keeps in step.
bool TORVOPlaylistStorage::CanDelete(bool APhysically) { return APhysically ? !FReadOnly : CanEdit(); }

bool TORVOPlaylistStorage::CanEdit()
{
    if (FReadOnly)
        return false;
    // Before loading there is no preimage object to ask, so the flag in the summary answers. The
    // question thus does not force the content to be read.
    if (FLoaded)
        return !(FPreimage && FPreimage->IsAutoSync());
    return !FSummary.PreimageAutoSync;
}

bool TORVOPlaylistStorage::AllowSaveContent() const
{
    return !IsDefault() || PlaylistCommonSettings()->SaveDefaultPlaylist();
}

// --- Update bracket and reporting -------------------------------------------------

void TORVOPlaylistStorage::BeginUpdate()
{
    // Listeners hear only of the step from 0 to 1. If one of them throws, the count is taken back,
    // so a failed call does not leave the playlist locked.
    if (++FLockCount != 1)
        return;
    try {
        FListeners->NotifyUpdateLockChanged();
    } catch (...) {
        --FLockCount;
        throw;
    }
}

// The outermost call does the pending work while still locked: it validates and reports until no
// new changes turn up. Then it unlocks, tells the listeners and starts a needed rescan, which Scan
// would refuse under the lock. A surplus call is ignored.
void TORVOPlaylistStorage::EndUpdate()
{
    if (FLockCount <= 0)
        return;
    if (FLockCount == 1) {
        // Listeners may change the playlist again while they hear of it.
        FLockCount = 2;
        // A bracket opened by a listener goes from 2 to 3 and back, so its EndUpdate returns
        // early. Its changes gather in FChanges and are handled by the next round of this loop.
        try {
            do {
                ValidateState(true);
                DispatchChanges();
            } while (!FChanges.Empty());
        } catch (...) {
            // After an error the lock is dropped completely, or the playlist would stay locked for
            // good. A second error from the listeners is swallowed in favour of the first.
            FLockCount = 0;
            try {
                FListeners->NotifyUpdateLockChanged();
            } catch (...) {
            }
            throw;
        }
        FLockCount = 1;
    }
    if (--FLockCount > 0)
        return;
    FListeners->NotifyUpdateLockChanged();
    if (FState.Contains(pssRescanNeeded)) {
        // Cleared before the scan, because Scan opens a bracket of its own, whose EndUpdate comes
        // past this check again.
        FState.Exclude(pssRescanNeeded);
        if (PlaylistCommonSettings()->AutoScanPlaylists() && !FScanTask)
            Scan(pssmSmart);
    }
}

void TORVOPlaylistStorage::EndUpdateAfterError()
{
    try {
        EndUpdate();
    } catch (...) {
        // The first error is the one that passes on.
    }
}

// Under a lock the changes are only gathered, so several edits in one bracket reach the listeners
// as one set. Without a lock they are reported at once.
void TORVOPlaylistStorage::Changed(TORVOPlaylistStorageChanges AChanges)
{
    FChanges |= AChanges;
    if (!IsLocked())
        DispatchChanges();
}

void TORVOPlaylistStorage::CheckIsMainThreadForReport() const
{
    if (!IsMainThread())
        throw Exception(UnicodeString(ClassName()) + SPlaylistSynchronizationError);
}

void TORVOPlaylistStorage::DispatchChanges()
{
    if (FChanges.Empty())
        return;
    CheckIsMainThreadForReport();
    if (!(FChanges & PlaylistModifyingChanges).Empty())
        SetModified(true);
    // Caches and queue are renewed before the listeners are called, so that they read fresh texts
    // and playback indexes.
    if (FChanges.Contains(pscVisibleItems)) {
        FItems->FlushFormattingCaches();
        RebuildPlaybackQueue(false, true);
    }
    if (FChanges.Contains(pscTrackInfo) || FChanges.Contains(pscStatistic))
        FGroups->ResetInfo();
    // A regrouping above may have reported them already.
    if (FChanges.Empty())
        return;
    Bracket([&] {
        // The set is copied and emptied before the call, so that changes made by listeners are not
        // lost but lead to another report, sent by the EndUpdate that unlocks.
        const TORVOPlaylistStorageChanges changes = FChanges;
        FChanges = {};
        FListeners->NotifyChanges(changes);
    });
}

// Marks work as due. It is done at once if the playlist is unlocked, otherwise by the outermost
// EndUpdate.
void TORVOPlaylistStorage::IncludeState(TORVOPlaylistStorageState AStates)
{
    FState |= AStates;
    ValidateState(false);
}

// Does the regrouping and the update of visible items that are due. AForce is for EndUpdate, which
// validates with the lock still held. pssValidating keeps a regroup from setting off another one
// through its own list changes; it is removed after an error too, or no later validation would
// run.
void TORVOPlaylistStorage::ValidateState(bool AForce)
{
    if (!AForce && IsLocked())
        return;
    if (FState.Contains(pssValidating) || FState.Contains(pssRemoving))
        return;
    if (!FState.Contains(pssRegroupNeeded) && !FState.Contains(pssUpdateVisibleItemsNeeded))
        return;
    FState.Include(pssValidating);
    try {
        FocusBracket([&] {
            if (FState.Contains(pssRegroupNeeded)) {
                FState.Exclude(pssRegroupNeeded);
                Regroup();
            }
            // RegroupMerged sets the flag for visible items again. The report below covers it, so
            // both flags go.
            FState -= {pssRegroupNeeded, pssUpdateVisibleItemsNeeded};
            Changed({pscVisibleItems});
        });
    } catch (...) {
        FState.Exclude(pssValidating);
        throw;
    }
    FState.Exclude(pssValidating);
}

// A changed list may no longer follow the sort template, so the template is forgotten. During
// validation the regroup itself moves entries, and asking for another one would never settle.
void TORVOPlaylistStorage::ItemsListChanged(TObject*)
{
    FSortingTemplate.clear();
    if (!FState.Contains(pssValidating))
        IncludeState({pssRegroupNeeded, pssUpdateVisibleItemsNeeded});
    Changed({pscStatistic});
}

void TORVOPlaylistStorage::VisibleItemsChanged()
{
    if (!FState.Contains(pssValidating))
        IncludeState({pssUpdateVisibleItemsNeeded});
}

// --- Focus ----------------------------------------------------------------------------

TORVOPlaylistStorageFocusedObjectInfo TORVOPlaylistStorage::FocusedObjectInfo() const
{
    TORVOPlaylistStorageFocusedObjectInfo info;
    info.ObjectData = FFocusedObject;
    // A group is paired with its first entry, so that the focus can fall back to that entry if the
    // group goes. Without a near entry the index is -1.
    if (auto* group = dynamic_cast<TORVOPlaylistGroup*>(FFocusedObject)) {
        info.ObjectAsGroup = group;
        info.NearItem = group->Links()->First();
        info.Selected = group->Selected();
    } else if (auto* item = dynamic_cast<TORVOPlaylistItem*>(FFocusedObject)) {
        info.ObjectAsItem = item;
        info.NearItem = item;
        info.Selected = item->Selected();
    }
    info.NearItemIndex = info.NearItem ? info.NearItem->AbsoluteIndex() : -1;
    return info;
}

// Takes an entry of this playlist, a group in FGroups, or null to clear the focus; anything else
// is ignored without an error.
void TORVOPlaylistStorage::SetFocusedObject(TObject* AValue)
{
    if (AValue == FFocusedObject)
        return;
    if (auto* item = dynamic_cast<TORVOPlaylistItem*>(AValue)) {
        if (item->Storage() != this)
            return;
    } else if (auto* group = dynamic_cast<TORVOPlaylistGroup*>(AValue)) {
        if (FGroups->IndexOf(group) < 0)
            return;
    } else if (AValue)
        return;
    FFocusedObject = AValue;
    Changed({pscFocus});
}

// Opens an update and pushes the present focus. Each call needs one RestoreFocusState or
// RestoreFocusStateAfterError, which closes the update again. The states form a stack, so such
// pairs can nest.
void TORVOPlaylistStorage::StoreFocusState()
{
    BeginUpdate();
    FFocusStates.push_back({FocusedObjectInfo(), ItemsCount()});
}

// Tries in turn the old group if it still has entries, the near entry, the entry now at the stored
// index, and the last entry. With ten entries, the focus at 9 and 7 to 9 deleted, DoDelete lowers
// the index to 7; nothing is there any more, so the new last entry, 6, gets the focus.
void TORVOPlaylistStorage::RestoreFocusState()
{
    const TFocusState state = FFocusStates.back();
    FFocusStates.pop_back();
    try {
        // Pointers of entries and groups that went were cleared.
        TObject* focus = nullptr;
        TORVOPlaylistGroup* group = state.Info.ObjectAsGroup;
        if (group && FGroups->IndexOf(group) >= 0 && group->Links()->Count() > 0)
            focus = group;
        else if (state.Info.NearItem && FItems->IndexOf(state.Info.NearItem) >= 0)
            focus = state.Info.NearItem;
        else if (TORVOPlaylistItem* item = GetItem(state.Info.NearItemIndex))
            focus = item;
        else if (ItemsCount() > 0 && state.Info.NearItemIndex >= 0)
            focus = FItems->Last();
        // An entry that is not visible gives the focus to its group. Its selection is then not
        // restored either, because the focus is no longer the entry.
        auto* item = dynamic_cast<TORVOPlaylistItem*>(focus);
        if (item && !item->IsVisible())
            focus = item->Group();
        SetFocusedObject(focus);
        if (state.Info.Selected && item && focus == item)
            item->SetSelected(true);
    } catch (...) {
        EndUpdateAfterError();
        throw;
    }
    EndUpdate();
}

// Drops the stored focus without applying it. Errors from closing the update are swallowed, so
// that the caller can pass on the first one.
void TORVOPlaylistStorage::RestoreFocusStateAfterError()
{
    FFocusStates.pop_back();
    EndUpdateAfterError();
}

// Has to be called before an entry or group is freed, as the focus and the stored states hold
// plain pointers. The stored indexes stay, so RestoreFocusState can still find a neighbour.
void TORVOPlaylistStorage::ObjectRemoving(TObject* AObject)
{
    if (FFocusedObject == AObject)
        FFocusedObject = nullptr;
    for (TFocusState& state : FFocusStates) {
        TORVOPlaylistStorageFocusedObjectInfo& info = state.Info;
        if (info.ObjectData == AObject)
            info.ObjectData = nullptr;
        if (info.ObjectAsGroup == AObject)
            info.ObjectAsGroup = nullptr;
        if (info.ObjectAsItem == AObject)
            info.ObjectAsItem = nullptr;
        if (info.NearItem == AObject)
            info.NearItem = nullptr;
    }
}

// --- Adding ---------------------------------------------------------------------------

bool TORVOPlaylistStorage::Add(const UnicodeString& AObject, TORVOPlaylistStorageAddingOptions AOptions,
                               Integer AInsertToIndex)
{
    TNUXStringList objects;
    objects.Add(AObject);
    return Add(&objects, AOptions, AInsertToIndex, 0);
}

bool TORVOPlaylistStorage::Add(TNUXStringList* AObjects, TORVOPlaylistStorageAddingOptions AOptions,
                               Integer AInsertToIndex, Integer AObjectIndexToFocus)
{
    std::unique_ptr<TORVOFileManagerExpandAttributes, void (*)(TObject*)> attributes(
        New<TORVOFileManagerExpandAttributes>(), &Free);
    if (FileManagerAssigned())
        attributes->Add(u"ScanForExts", FileManagerInstance()->KnownFormats()->GetExts({ffcAudio, ffcCompactDisk}));
    attributes->Add(u"SortChildren", AOptions.Contains(psaoSortItems));
    attributes->Add(u"Recursive", AOptions.Contains(psaoRecursiveScan));
    return Add(AObjects, AOptions, attributes.get(), AInsertToIndex, AObjectIndexToFocus);
}

// With a file manager and threading allowed, the objects are expanded by a task, and true only
// means that the task was handed over. Otherwise the files are in the list on return. An empty
// list counts as success.
bool TORVOPlaylistStorage::Add(TNUXStringList* AObjects, TORVOPlaylistStorageAddingOptions AOptions,
                               TORVOFileManagerExpandAttributes* AAttributes, Integer AInsertToIndex,
                               Integer AObjectIndexToFocus)
{
    if (!CanEdit())
        return false;
    if (AObjects->Count() == 0)
        return true;
    std::unique_ptr<TNUXStringList, void (*)(TObject*)> objects(AObjects->Clone(), &Free);
    if (AOptions.Contains(psaoSortItems)) {
        // Sorting moves the object that should get the focus, so it is found again by name: for
        // "b", "a" with index 0 the sorted list gives 1.
        const UnicodeString focusName = objects->Strings(AObjectIndexToFocus);
        objects->SortLogical();
        AObjectIndexToFocus = std::max(IndexOfFileName(objects.get(), focusName), 0);
    }
    const UnicodeString focusName = objects->Strings(AObjectIndexToFocus);
    if (FileManagerAssigned() && !AOptions.Contains(psaoNoThreading)) {
        TaskDispatcher()->Run(New<TORVOPlaylistStorageAsyncFileAddingTask>(
            this, objects.get(), AInsertToIndex, AObjectIndexToFocus, AAttributes, AOptions));
        return true;
    }
    std::unique_ptr<TNUXStringList, void (*)(TObject*)> expanded(New<TNUXStringList>(), &Free);
    Bracket([&] {
        if (FileManagerAssigned()) {
            TComPtr<IORVOFileManagerFilesReceiver> receiver(New<TORVOPlaylistStorageFileAddingHelper>(expanded.get()));
            FileManagerInstance()->AddObjects(objects.get(), receiver.Get(), AAttributes);
        } else
            expanded->Append(objects.get());
        // The option is removed because the objects were sorted already. The name looked up is
        // that of the object, so one that was expanded into files of other names, such as a
        // folder, is not found and the first file gets the focus.
        AddNoExpand(expanded.get(), AOptions - TORVOPlaylistStorageAddingOptions{psaoSortItems}, AInsertToIndex,
                    std::max(IndexOfFileName(expanded.get(), focusName), 0));
    });
    return true;
}

bool TORVOPlaylistStorage::AddNoExpand(const UnicodeString& AFileName, TORVOPlaylistStorageAddingOptions AOptions,
                                       Integer AInsertToIndex)
{
    TNUXStringList files;
    files.Add(AFileName);
    return AddNoExpand(&files, AOptions, AInsertToIndex, 0);
}

// Unlike Add, this returns false for an empty list.
bool TORVOPlaylistStorage::AddNoExpand(TNUXStringList* AFiles, TORVOPlaylistStorageAddingOptions AOptions,
                                       Integer AInsertToIndex, Integer AFileIndexToFocus)
{
    if (!CanEdit() || AFiles->Count() == 0)
        return false;
    InsertFiles(AFiles, AOptions, AInsertToIndex, AFileIndexToFocus);
    return true;
}

bool TORVOPlaylistStorage::AddURL(const UnicodeString& URL, const UnicodeString& ADisplayName)
{
    if (!WideIsURL(URL))
        return false;
    auto* info = new TKUBCustomFileInfo();
    info->SetTitle(ADisplayName);
    // The keeper carries the title along the list as an attached interface, from which InsertFiles
    // fills the new entry.
    TComPtr<IKUBFileInfo> keeper(New<TKUBFileInfoKeeper>(info));
    TNUXStringList files;
    files.Add(URL, nullptr, keeper.Get());
    return AddNoExpand(&files, {}, -1, 0);
}

// -1 means the end, lower values a random position, and the rest is clamped. In a list of 10
// entries, -1 and 25 both give 10, and 3 stays 3.
Integer TORVOPlaylistStorage::NormalizeInsertIndex(Integer AIndex) const
{
    const Integer count = ItemsCount();
    if (AIndex < -1)
        return PlaylistRandom(count);
    if (AIndex == -1)
        return count;
    return std::clamp(AIndex, 0, count);
}

TORVOPlaylistItem* TORVOPlaylistStorage::InsertItem(const UnicodeString& AFileName, IKUBFileInfo* AFileInfo,
                                                    Integer AIndex)
{
    std::unique_ptr<TORVOPlaylistItem, void (*)(TObject*)> item(New<TORVOPlaylistItem>(this), &Free);
    if (AFileInfo)
        item->Assign(AFileInfo->GetData());
    // Set after Assign, so that AFileName wins over a name the info may bring. The pointer is
    // released only after the insertion, so an error on the way frees the entry.
    item->SetFileName(AFileName);
    FItems->Insert(NormalizeInsertIndex(AIndex), item.get());
    return item.release();
}

void TORVOPlaylistStorage::InsertFiles(TNUXStringList* AFiles, TORVOPlaylistStorageAddingOptions AOptions,
                                       Integer AInsertToIndex, Integer AFileIndexToFocus)
{
    std::unique_ptr<TNUXStringList, void (*)(TObject*)> sorted(nullptr, &Free);
    if (AOptions.Contains(psaoSortItems)) {
        // A clone is sorted, which leaves the caller's list alone. AFileIndexToFocus then counts
        // in the sorted order.
        sorted.reset(AFiles->Clone());
        sorted->SortLogical();
        AFiles = sorted.get();
    }
    const bool hadItems = ItemsCount() > 0;
    TORVOPlaylistItem* focusItem = nullptr;
    Bracket([&] {
        ScanStop();
        // The stored entries must be present before new ones go in, since positions and the check
        // for duplicates refer to them.
        ContentNeeded();
        FocusBracket([&] {
            std::unique_ptr<TORVOPlaylistItems, void (*)(TObject*)> queue(nullptr, &Free);
            if (AOptions.Contains(psaoAddInQueue))
                queue.reset(New<TORVOPlaylistItems>(false));
            // The entries by exact name, for skipping duplicates.
            std::unordered_map<UnicodeString, TORVOPlaylistItem*> known;
            // Walking from the end to the start lets the first of several equal names win, as
            // later assignments overwrite earlier ones.
            if (AOptions.Contains(psaoSkipDuplicates))
                for (Integer i = ItemsCount() - 1; i >= 0; --i)
                    known[GetItem(i)->FileName()] = GetItem(i);
            Integer index = AInsertToIndex;
            for (Integer i = 0; i < AFiles->Count(); ++i) {
                const UnicodeString name = AFiles->Strings(i);
                TORVOPlaylistItem* item = nullptr;
                if (AOptions.Contains(psaoSkipDuplicates)) {
                    auto it = known.find(name);
                    item = it != known.end() ? it->second : nullptr;
                }
                if (!item) {
                    TComPtr<IKUBFileInfo> info;
                    if (TComPtr<IUnknown> attached = AFiles->Interfaces(i))
                        Supports(attached, info);
                    item = InsertItem(name, info.Get(), index);
                    if (AOptions.Contains(psaoSkipDuplicates))
                        known.emplace(item->FileName(), item);
                }
                if (queue)
                    queue->Add(item);
                if (i == AFileIndexToFocus)
                    focusItem = item;
                // A negative index is kept: -1 appends each new file, and lower values draw a new
                // random place for each.
                if (index >= 0)
                    ++index;
            }
            if (queue)
                FManager->DoAddToQueue(queue.get());
            UpdateAutoName();
            // Makes the outermost EndUpdate start a smart scan, if automatic scanning is on, to
            // read what the new entries lack.
            FState.Include(pssRescanNeeded);
        });
        if (AOptions.Contains(psaoSetFocus) && focusItem)
            focusItem->SetFocus();
    });
    // Asked for after the bracket, so that groups and playback queue are up to date, unless a
    // caller still holds a lock.
    if (AOptions.Contains(psaoStartPlayback)) {
        if (AOptions.Contains(psaoSetFocus) || hadItems)
            FManager->DoPlaybackRequest(focusItem);
        else
            FManager->DoPlaybackRequest(this);
    }
}

// --- Deleting -------------------------------------------------------------------------

void TORVOPlaylistStorage::Delete(const TORVOPlaylistStorageFilterProc& AFilterProc, bool APhysically,
                                  bool AAllowConfirmation)
{
    if (!CanDelete(APhysically))
        return;
    ContentNeeded();
    // Matches are collected first, because deleting during the walk would change the list under
    // the loop.
    TNUXStringList files;
    for (TORVOPlaylistItem* item : *FItems)
        if (AFilterProc(item->FileName(), item))
            files.Add(item->FileName(), item);
    // Taking entries out leaves the rest in order, so the template still holds and is put back
    // after ItemsListChanged has cleared it.
    const UnicodeString sortingTemplate = FSortingTemplate;
    DoDelete(&files, APhysically, AAllowConfirmation);
    FSortingTemplate = sortingTemplate;
}

// Checks neither CanEdit nor CanDelete, so callers must do so where it matters; SyncWithFileList
// relies on this to remove entries from a playlist that users cannot edit.
void TORVOPlaylistStorage::DoDelete(TNUXStringList* AFiles, bool APhysically, bool AAllowConfirmation)
{
    if (AFiles->Count() == 0)
        return;
    if (AAllowConfirmation && !FManager->DoConfirmDeletion(this, AFiles, APhysically))
        return;
    bool jump = false;
    FocusBracket([&] {
        ScanStop();
        // The manager hears of the playing entry while it is still in the list. A jump it asks for
        // waits until the deletion is complete.
        TORVOPlaylistItem* playing = PlayingItem();
        if (playing && AFiles->IndexOfObject(playing) >= 0)
            FManager->DoDeletePlayingItem(APhysically, playing, jump);
        // From the last position to the first, each entry once.
        std::vector<std::pair<Integer, TORVOPlaylistItem*>> doomed;
        std::unordered_set<TORVOPlaylistItem*> seen;
        for (Integer i = 0; i < AFiles->Count(); ++i) {
            auto* item = dynamic_cast<TORVOPlaylistItem*>(AFiles->Objects(i));
            // insert() reports whether the entry is new, so an entry listed twice is deleted once.
            // Repeats, missing objects and entries of other lists all end as -1.
            const Integer position = item && seen.insert(item).second ? FItems->IndexOf(item) : -1;
            if (position >= 0)
                doomed.emplace_back(position, item);
        }
        std::sort(doomed.begin(), doomed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        // Each stored index drops by one for every deleted entry before it. The descending order
        // matters: index 4 with 1, 2 and 3 deleted goes to 3, 2 and 1, while in ascending order it
        // would stop at 2.
        for (TFocusState& state : FFocusStates)
            for (const auto& [position, item] : doomed)
                if (position < state.Info.NearItemIndex)
                    --state.Info.NearItemIndex;
        std::vector<TORVOPlaylistItem*> items;
        for (const auto& [position, item] : doomed)
            items.push_back(item);
        FItems->DeleteItems(items);
        if (APhysically) {
            TNUXStringList names;
            for (Integer i = 0; i < AFiles->Count(); ++i)
                names.Add(AFiles->Strings(i));
            TORVOFilesRemover::Execute(&names);
        }
    });
    if (jump && ItemsCount() > 0)
        FManager->DoPlaybackRequestAfterDeletion(this);
    UpdateAutoName();
}

void TORVOPlaylistStorage::DeleteItem(TORVOPlaylistItem* AItem, bool APhysically)
{
    if (!CanDelete(APhysically) || !AItem || AItem->Storage() != this)
        return;
    TNUXStringList files;
    files.Add(AItem->FileName(), AItem);
    DoDelete(&files, APhysically, true);
}

void TORVOPlaylistStorage::DeleteAll()
{
    if (!CanDelete(false))
        return;
    FocusBracket([&] {
        // Without loading first, the next ContentNeeded would read the stored entries and bring
        // them back.
        ContentNeeded();
        ClearContent();
    });
}

void TORVOPlaylistStorage::DeleteDuplicates()
{
    TORVOPlaylistStorageRemovingHelper helper;
    Delete([&](const UnicodeString& AFileName, TORVOPlaylistItem* AItem) {
        return helper.FilterDeleteDuplicates(AFileName, AItem);
    }, false, true);
}

void TORVOPlaylistStorage::DeleteNonActive(bool APhysically)
{
    Delete(&TORVOPlaylistStorageRemovingHelper::FilterDeleteNonActive, APhysically, true);
}

void TORVOPlaylistStorage::DeleteNonExists() { Delete(&TORVOPlaylistStorageRemovingHelper::FilterDeleteNonExists, false, true); }

void TORVOPlaylistStorage::DeleteNonSelected()
{
    Delete(&TORVOPlaylistStorageRemovingHelper::FilterDeleteNonSelected, false, true);
}

void TORVOPlaylistStorage::DeleteSelected(bool APhysically)
{
    Delete(&TORVOPlaylistStorageRemovingHelper::FilterDeleteSelected, APhysically, true);
}

void TORVOPlaylistStorage::ClearContent()
{
    // Asks for no permission, as Initialize and the destructor use it too. The scan stops and the
    // playing entry is reported before anything is cleared. The jump result is not used, since no
    // entry remains to play.
    FocusBracket([&] {
        ScanStop();
        if (TORVOPlaylistItem* playing = PlayingItem()) {
            bool jump = false;
            FManager->DoDeletePlayingItem(false, playing, jump);
        }
        FManager->DoStorageClearing(this);
        // Unlinked first, so that no entry searches its group as it goes.
        FGroups->Clear();
        FItems->Clear();
        UpdateAutoName();
    });
}

// --- Moving ---------------------------------------------------------------------------

void TORVOPlaylistStorage::MoveItem(TORVOPlaylistItem* AItem, Integer ANewIndex)
{
    if (!CanEdit() || ItemsCount() == 0)
        return;
    const Integer index = FItems->IndexOf(AItem);
    // A target outside the list moves the entry to the nearest end. An entry from elsewhere has
    // index -1 and is ignored.
    ANewIndex = std::clamp(ANewIndex, 0, ItemsCount() - 1);
    if (index < 0 || index == ANewIndex)
        return;
    FocusBracket([&] { FItems->MoveItem(index, ANewIndex); });
}

// AIndex is a position in the list before the move. Moved entries leave empty slots, which keep
// the insertion point in place and are removed last: in A, B, C, D, moving A and B to 3 gives two
// empty slots, C, A, B, D and then C, A, B, D. An entry listed twice moves once, as its slot is
// already empty.
void TORVOPlaylistStorage::MoveItems(Integer AIndex, TORVOPlaylistItems* AItems)
{
    if (!CanEdit() || AIndex < 0 || AIndex > ItemsCount())
        return;
    FocusBracket([&] {
        ScanStop();
        std::vector<TORVOPlaylistItem*> slots(FItems->begin(), FItems->end());
        std::vector<TORVOPlaylistItem*> moved;
        for (TORVOPlaylistItem* item : *AItems) {
            const Integer index = FItems->IndexOf(item);
            if (index >= 0 && slots[size_t(index)]) {
                slots[size_t(index)] = nullptr;
                moved.push_back(item);
            }
        }
        slots.insert(slots.begin() + AIndex, moved.begin(), moved.end());
        std::erase(slots, nullptr);
        FItems->Rearrange(slots);
        Changed({pscVisibleItems});
    });
}

// --- Selection and focus ------------------------------------------------------------

void TORVOPlaylistStorage::ClearSelection()
{
    Bracket([&] {
        for (TORVOPlaylistItem* item : *FItems)
            item->SetSelected(false);
    });
}

TORVOPlaylistItems* TORVOPlaylistStorage::GetSelection()
{
    // The caller must free the list. Made with false, it does not own the entries in it.
    auto* list = New<TORVOPlaylistItems>(false);
    GetSelection(list);
    return list;
}

void TORVOPlaylistStorage::GetSelection(TORVOPlaylistItems* AList)
{
    for (TORVOPlaylistItem* item : *FItems)
        if (item->Selected())
            AList->Add(item);
}

void TORVOPlaylistStorage::ExpandCollapseAll(bool AExpand)
{
    ContentNeeded();
    FGroups->CollapseExpandAll(AExpand);
}

void TORVOPlaylistStorage::SetSwitchState(bool AState, bool ASelectedOnly)
{
    Bracket([&] {
        for (TORVOPlaylistItem* item : *FItems)
            if (!ASelectedOnly || item->Selected())
                item->SetIsActive(AState);
        Changed({pscTrackInfo, pscSwitch});
    });
}

TORVOPlaylistSwitchState TORVOPlaylistStorage::GetSwitchState(bool ASelectedOnly)
{
    bool active = false, inactive = false;
    for (TORVOPlaylistItem* item : *FItems)
        if (!ASelectedOnly || item->Selected())
            (item->IsActive() ? active : inactive) = true;
    // Undefined means that no entry was looked at, because the list is empty or nothing is
    // selected.
    if (active && inactive)
        return pssMixed;
    return active ? pssChecked : inactive ? pssUnchecked : pssUndefined;
}

void TORVOPlaylistStorage::MarkSetToSelected(Single AValue)
{
    for (TORVOPlaylistItem* item : *FItems)
        if (item->Selected())
            item->SetMark(AValue);
}

// --- Playback state ---------------------------------------------------------------

void TORVOPlaylistStorage::SetPlaybackCursor(Integer AValue)
{
    // Values below -1 become -1, which stands for no entry. A real move resets the bookmark, as it
    // belongs to the entry left behind; setting the same index keeps it.
    AValue = std::max(AValue, -1);
    if (AValue == FPlaybackCursor)
        return;
    FPlaybackCursor = AValue;
    FPlaybackCursorAutoBookmark = 0;
    Changed({pscPlaybackCursor});
}

void TORVOPlaylistStorage::SetPlaybackCursorAutoBookmark(Single AValue)
{
    AValue = std::max<Single>(AValue, 0);
    // SameValue compares with a tolerance, so a rounding difference does not mark the playlist as
    // modified.
    if (SameValue(AValue, FPlaybackCursorAutoBookmark))
        return;
    FPlaybackCursorAutoBookmark = AValue;
    SetModified(true);
}

void TORVOPlaylistStorage::SetPlaybackQueueShuffled(bool AValue)
{
    if (AValue == FPlaybackQueueShuffled)
        return;
    FPlaybackQueueShuffled = AValue;
    RebuildPlaybackQueue(true, true);
}

void TORVOPlaylistStorage::SetPlayingItem(TORVOPlaylistItem* AValue)
{
    // The cursor counts in the playback queue, not in the list, so the entry is translated first.
    // SetPlayingItemIndex takes a list position instead.
    SetPlaybackCursor(AValue ? AValue->PlaybackQueueIndex() : -1);
}

Integer TORVOPlaylistStorage::PlayingItemIndex() const
{
    TORVOPlaylistItem* item = PlayingItem();
    return item ? item->AbsoluteIndex() : -1;
}

void TORVOPlaylistStorage::SetPlayingItemIndex(Integer AValue) { SetPlayingItem(GetItem(AValue)); }

// --- Content --------------------------------------------------------------------------

void TORVOPlaylistStorage::ContentNeeded()
{
    // Reads the entries on first use and, with a preimage, checks its automatic sync on each call.
    // FLoaded is set before the reading, so that calls made meanwhile do not load again, and
    // pssReading keeps SetPreimage from reloading the preimage at that time.
    if (FLoaded && !FPreimage)
        return;
    Bracket([&] {
        if (!FLoaded) {
            FState.Include(pssReading);
            FLoaded = true;
            try {
                LoadContentFromFile();
            } catch (...) {
                // A file that cannot be read leaves the playlist empty.
            }
            FState.Exclude(pssReading);
            FState.Include(pssRescanNeeded);
        }
        if (FPreimage)
            FPreimage->CheckAutoSync();
    });
}

bool TORVOPlaylistStorage::FindFile(const UnicodeString& AFileName, TORVOPlaylistItem*& AItem)
{
    ContentNeeded();
    AItem = FItems->Find(AFileName);
    return AItem != nullptr;
}

void TORVOPlaylistStorage::GetFiles(TNUXStringList* AList, TORVOPlaylistGetFilesOptions AOptions)
{
    const bool managed = FileManagerAssigned();
    for (TORVOPlaylistItem* item : *FItems) {
        UnicodeString name = item->FileName();
        if ((AOptions.Contains(gfoExcludeURL) && item->IsURL()) ||
            (AOptions.Contains(gfoSelected) && !item->Selected()) ||
            (AOptions.Contains(gfoVisible) && !item->IsVisible()))
            continue;
        // Virtual files collapse to their audio source, once per source: three URIs with one
        // source add a single name. The check for existence below then looks at the source.
        if (AOptions.Contains(gfoCollapseVirtualFiles) && managed && TORVOFileURI::IsURI(name)) {
            name = FileManagerInstance()->GetAudioSource(name);
            if (IndexOfFileName(AList, name) >= 0)
                continue;
        }
        if (AOptions.Contains(gfoCheckExists) && !(managed && FileManagerInstance()->IsFileExists(name)))
            continue;
        if (AOptions.Contains(gfoFileInfo)) {
            TComPtr<IKUBFileInfo> info(New<TKUBFileInfoKeeper>(item->Clone()));
            AList->Add(name, nullptr, info.Get());
        } else
            AList->Add(name);
    }
}

bool TORVOPlaylistStorage::CopySelectedToClipBoard()
{
    TNUXStringList files;
    GetFiles(&files, {gfoCheckExists, gfoSelected});
    return files.Count() > 0 && FileManagerAssigned() && FileManagerInstance()->CopyToClipboard(&files);
}

TORVOPlaylistSummary TORVOPlaylistStorage::GetSummary()
{
    // Until the content is loaded the stored summary answers, so asking for it reads no entries.
    // Afterwards the values come from the live fields and a walk over the entries.
    if (!FLoaded)
        return FSummary;
    TORVOPlaylistSummary summary;
    summary.ID = FID;
    summary.Name = FName;
    summary.NameIsAutoSet = FNameIsAutoSet;
    summary.PlaybackCursor = FPlaybackCursor;
    summary.PlaybackCursorAutoBookmark = FPlaybackCursorAutoBookmark;
    summary.ReadOnly = FReadOnly;
    const TORVOPlaylistStorageContentInfoEx info = ContentInfo();
    summary.ContentDuration = info.Total.Duration;
    summary.ContentFiles = info.Total.Count;
    summary.ContentSize = info.Total.Size;
    summary.SortingTemplate = FSortingTemplate;
    summary.Preimage = FPreimage != nullptr;
    summary.PreimageAutoSync = FPreimage && FPreimage->IsAutoSync();
    return summary;
}

TORVOPlaylistStorageContentInfoEx TORVOPlaylistStorage::ContentInfo()
{
    ContentNeeded();
    TORVOPlaylistStorageContentInfoEx info;
    info.Total.Count = ItemsCount();
    for (TORVOPlaylistItem* item : *FItems) {
        const Int64 duration = item->StreamInfo.Duration;
        info.Total.Duration += duration;
        info.Total.Size += item->FileSize();
        // The maximum covers the whole list, while the Selected sums count just the selected
        // entries.
        info.MaxDuration = std::max(info.MaxDuration, duration);
        if (item->Selected()) {
            ++info.Selected.Count;
            info.Selected.Duration += duration;
            info.Selected.Size += item->FileSize();
        }
    }
    return info;
}

// --- Naming ---------------------------------------------------------------------------

void TORVOPlaylistStorage::CheckAutoName()
{
    // A name equal to PlaylistAutoName, apart from case, asks for a generated one, which
    // UpdateAutoName sets at once.
    FNameIsAutoSet = WideSameText(FName, PlaylistAutoName);
    UpdateAutoName();
}

// SetName works out the flag again through CheckAutoName, and a generated name usually clears it
// there. That ends the nested call made by CheckAutoName, and it is why the flag is set once more
// at the end.
void TORVOPlaylistStorage::UpdateAutoName()
{
    if (!FNameIsAutoSet || FState.Contains(pssRemoving))
        return;
    // An unchanged name is not set again, so that it reports nothing.
    const UnicodeString name = GenerateAutoName();
    if (name != FName)
        SetName(name);
    FNameIsAutoSet = true;
}

UnicodeString TORVOPlaylistStorage::GenerateAutoName() { return TORVOPlaylistStorageAutoNameHelper::Calculate(this); }

// --- Preimage -------------------------------------------------------------------------

void TORVOPlaylistStorage::SetPreimage(TORVOPlaylistStorageAbstractPreimage* AValue)
{
    // Passing the present preimage changes nothing, which also keeps it from being freed below.
    // Otherwise the playlist takes over AValue and frees the former one after detaching it.
    if (AValue == FPreimage)
        return;
    if (FPreimage) {
        FPreimage->SetStorage(nullptr);
        FreeAndNil(FPreimage);
    }
    FPreimage = AValue;
    if (FPreimage)
        FPreimage->SetStorage(this);
    Changed({pscPreimage});
    if (!FState.Contains(pssReading))
        ReloadFromPreimage();
}

UnicodeString TORVOPlaylistStorage::PreimageAsFile() const
{
    auto* folders = dynamic_cast<TORVOPlaylistFoldersPreimage*>(FPreimage);
    return folders && folders->Paths()->Count() > 0 ? folders->Paths()->Paths(0) : UnicodeString();
}

void TORVOPlaylistStorage::SetPreimageAsFile(const UnicodeString& AValue)
{
    // The folder list keeps its folders with a trailing delimiter.
    const UnicodeString current = PreimageAsFile();
    if (AValue == current || (!AValue.empty() && WideIncludeTrailingPathDelimiter(AValue) == current))
        return;
    TORVOPlaylistPreimageFactory* factory = nullptr;
    TORVOPlaylistCustomPreimage* preimage = nullptr;
    if (!AValue.empty() && TORVOPlaylistPreimageRepository::FindByID(u"TORVOPlaylistFoldersPreimage", factory)) {
        preimage = factory->CreatePreimage();
        if (auto* folders = dynamic_cast<TORVOPlaylistFoldersPreimage*>(preimage))
            folders->Paths()->Add(AValue, true);
    }
    // preimage is still null for an empty value or when no factory was found, and null removes the
    // present preimage.
    SetPreimage(preimage);
}

void TORVOPlaylistStorage::ReloadFromPreimage()
{
    if (FPreimage)
        FPreimage->Reload();
}

// --- Scanning -------------------------------------------------------------------------

void TORVOPlaylistStorage::Scan(TORVOPlaylistStorageScanMode AMode)
{
    // A smart scan leaves a running scan alone, while the other modes stop it and start anew.
    // Under a lock nothing starts; EndUpdate scans later if pssRescanNeeded is set.
    if (FState.Contains(pssRemoving) || IsLocked() || (AMode == pssmSmart && FScanTask) || ItemsCount() == 0 ||
        (FPreimage && FPreimage->IsReloading()))
        return;
    Bracket([&] {
        ScanStop();
        // A scan stopped from inside its own call is still running: the
        // rescan after its end takes over.
        if (FScanTask)
            return;
        if (AMode != pssmSmart && FileManagerAssigned())
            FileManagerInstance()->VirtualFilesCache()->Flush();
        // ScanStop may have set pssRescanNeeded. The EndUpdate of this bracket clears it and
        // starts no second scan, because FScanTask is set by then.
        if (TNUXTask* task = CreateScanTask(AMode))
            FScanTask = TaskDispatcher()->Run(task);
    });
}

TNUXTask* TORVOPlaylistStorage::CreateScanTask(TORVOPlaylistStorageScanMode AMode)
{
    return FileManagerAssigned() ? New<TORVOPlaylistStorageTagsScanTask>(AMode, this) : nullptr;
}

// Marks the entries under a lock and scans after it, as Scan refuses to run while locked. In this
// mode the task reads just the entries that need an update.
void TORVOPlaylistStorage::ScanSelected()
{
    Bracket([&] {
        for (TORVOPlaylistItem* item : *FItems)
            if (item->Selected())
                item->UpdateInfoNeeded();
    });
    Scan(pssmReloadRequired);
}

void TORVOPlaylistStorage::ScanStop()
{
    const TNUXTaskHandle task = FScanTask;
    if (!task)
        return;
    if (FScanCallDepth > 0) {
        // Reached from inside the scan's own call into the main thread (a
        // wait there served this one): the scan cannot end before that call
        // returns, so waiting for it would wait for ever. Cancelled, it
        // touches no entry after the call and reports its end later; the
        // rescan follows that end.
        TaskDispatcher()->Cancel(task, false);
        FRescanAfterStoppedScan = true;
        return;
    }
    // Set before the wait, so that a scan cut short here is made up for when the playlist is next
    // unlocked.
    FState.Include(pssRescanNeeded);
    TaskDispatcher()->Cancel(task, true);
    // The task's last step, run meanwhile, forgot it already; a scan that
    // step started is another one.
    if (FScanTask == task)
        FScanTask = 0;
}

void TORVOPlaylistStorage::ScanningBegin()
{
    // The depth tells ScanStop that it was reached from inside this call and must not wait for the
    // task. The guard lowers it even if a listener throws.
    ++FScanCallDepth;
    struct TDepth {
        Integer& Depth;
        ~TDepth() { --Depth; }
    } depth{FScanCallDepth};
    FState.Include(pssScanning);
    FListeners->NotifyScanningBegins();
    FileChangeNotifier()->BatchOperationBegin();
}

void TORVOPlaylistStorage::ScanningProgress() { FListeners->NotifyScanningProgress(); }

// Last step of a scan, run on the main thread. FScanTask is cleared first, so that ScanStop finds
// nothing to wait for and EndUpdate may start a rescan. BatchOperationEnd answers the begin in
// ScanningBegin, after an error too.
void TORVOPlaylistStorage::ScanningEnd(bool AHasChanges, bool ACanceled)
{
    FScanTask = 0;
    FState.Exclude(pssScanning);
    try {
        Bracket([&] {
            // The wish for a rescan left by ScanStop takes effect only now, when the cancelled
            // scan has really ended.
            if (FRescanAfterStoppedScan) {
                FRescanAfterStoppedScan = false;
                FState.Include(pssRescanNeeded);
            }
            if (!AHasChanges)
                return;
            UpdateAutoName();
            Changed({pscTrackInfo, pscStatistic});
            FState.Include(pssRegroupNeeded);
            if (FPreimage)
                InternalSortByTemplate(FSortingTemplate);
        });
    } catch (...) {
        FileChangeNotifier()->BatchOperationEnd();
        throw;
    }
    FileChangeNotifier()->BatchOperationEnd();
    FListeners->NotifyScanningEnd(AHasChanges, ACanceled);
}

// --- Notifications --------------------------------------------------------------------

void TORVOPlaylistStorage::FileMarkChanged(const UnicodeString& AFileName, Cardinal AFileNameHash, Single AMark)
{
    // A mark of 4 is stored as it is, while 0 or less is stored as -1 and flagged as automatic.
    // Entries that already carry the same chosen mark are skipped, so an unchanged mark reports
    // nothing.
    bool changed = false;
    for (TORVOPlaylistItem* item : *FItems) {
        if (!item->IsFileNameEqual(AFileName, AFileNameHash) || (!item->FMarkIsAutoSet && item->FMark == AMark))
            continue;
        item->FMark = AMark > 0 ? AMark : -1;
        item->FMarkIsAutoSet = item->FMark < 0;
        item->FlushFileDateCache();
        changed = true;
    }
    if (!changed)
        return;
    // A new mark can move entries to other groups only if the group line uses it; otherwise the
    // regroup is spared.
    if (FormatTemplateUsesMark(FSettings->GroupFormatLine()))
        IncludeState({pssRegroupNeeded});
    Changed({pscTrackInfo});
}

void TORVOPlaylistStorage::FileRenamed(const UnicodeString& AOldFileName, Cardinal AFileNameHash,
                                       const UnicodeString& ANewFileName)
{
    // Several entries can stand for the same file, so the whole list is searched. The bracket
    // joins their reports.
    Bracket([&] {
        for (TORVOPlaylistItem* item : *FItems)
            if (item->IsFileNameEqual(AOldFileName, AFileNameHash))
                item->SetFileName(ANewFileName);
    });
}

void TORVOPlaylistStorage::StatisticsChanged()
{
    // The caches go before the regroup, which formats group names from the entries and would
    // otherwise meet old texts.
    FItems->FlushFormattingCaches();
    FItems->FlushFileDatesAndMarks();
    IncludeState({pssRegroupNeeded});
    Changed({pscTrackInfo});
}

void TORVOPlaylistStorage::SettingsChanged(TORVOPlaylistSettingsChanges AChanges)
{
    if (AChanges.Contains(psFormating))
        FItems->FlushFormattingCaches();
    if (AChanges.Contains(psGrouping))
        FState.Include(pssRegroupNeeded);
    // Under a lock this does nothing and the flag waits for EndUpdate. The caches are already
    // empty at this point, so a regroup formats the names anew.
    ValidateState(false);
    SetModified(true);
}

// --- Manager --------------------------------------------------------------------------

void TORVOPlaylistStorages::PrepareForDestroying()
{
    for (TORVOPlaylistStorage* storage : *this)
        storage->FState.Include(pssDestroying);
}

TORVOPlaylistStorageManager::TORVOPlaylistStorageManager() : FStorages(New<TORVOPlaylistStorages>()) {}

void TORVOPlaylistStorageManager::BeforeDestruction()
{
    // The active pointer is dropped before the playlists are cleared, so that it does not point to
    // one that is gone. All of them are flagged before the first goes.
    FIsDestroying = true;
    FActiveStorage = nullptr;
    FStorages->PrepareForDestroying();
    FStorages->Clear();
    TNUXUnknownObject::BeforeDestruction();
}

TORVOPlaylistStorageManager::~TORVOPlaylistStorageManager() { Free(FStorages); }

// Keeps AID if it is free and otherwise draws new GUIDs until one is. AExcept is left out of the
// comparison, so a playlist does not clash with its own ID.
UnicodeString TORVOPlaylistStorageManager::MakeUniqueID(const UnicodeString& AID,
                                                        const TORVOPlaylistStorage* AExcept) const
{
    auto taken = [&](const UnicodeString& AValue) {
        return std::any_of(FStorages->begin(), FStorages->end(), [&](TORVOPlaylistStorage* AStorage) {
            return AStorage != AExcept && AStorage->ID() == AValue;
        });
    };
    UnicodeString id = AID;
    while (id.empty() || taken(id))
        id = CreateGUIDString();
    return id;
}

void TORVOPlaylistStorageManager::SetActiveStorage(TORVOPlaylistStorage* AValue)
{
    if (AValue == FActiveStorage)
        return;
    // Changed before the notice, so that IsActive() already answers for the new playlist when its
    // listeners are called. The former playlist's listeners are not told here.
    FActiveStorage = AValue;
    DoActiveStorageChanged();
}

void TORVOPlaylistStorageManager::DoActiveStorageChanged()
{
    if (FActiveStorage)
        FActiveStorage->Listeners()->NotifyActivated();
}
