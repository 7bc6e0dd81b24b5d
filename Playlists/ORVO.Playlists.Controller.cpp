#include "Playlists/ORVO.Playlists.Controller.h"

#include <cstdlib>
#include <ctime>
#include <mutex>

#include "Media/ORVO.FileManager.h"
#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "Playlists/ORVO.Playlists.Settings.h"
#include "Playlists/ORVO.Playlists.Storage.Helpers.h"
#include "platform/rtl/NumberText.h"

IMPLEMENT_CLASS(TORVOPlaylistController, [](TClassBuilder<TORVOPlaylistController>& c) {
    c.Implements<IORVOPlaylistQueueListener>();
    c.Implements<IORVOPlaylistStorageRemoveListener>();
    c.Implements<IORVOPlaylistStorageChangeListener>();
    c.Implements<IKUBFileChangeNotification>();
})

namespace {
constexpr const char16_t* SectionStorage = u"Playlist.Storage";
constexpr const char16_t* SectionManager = u"Playlist.Manager";
constexpr const char16_t* SectionQueue = u"Playlist.Queue";
constexpr const char16_t* SectionOlderStorage = u"Playlists";
constexpr const char16_t* PlayingStoragePrefix = u"\u00BB ";

// A playlist reference of the configuration: its ID, else its file.
void StorageReferenceStore(TNUXIniFile* AConfig, const UnicodeString& ASection, const UnicodeString& AItemName,
                           TORVOPlaylistController* AController, TORVOPlaylistStorage* AStorage)
{
    if (AController->IsValid(AStorage))
        AConfig->WriteString(ASection, AItemName, AStorage->ID());
    else
        AConfig->DeleteKey(ASection, AItemName);
}

TORVOPlaylistStorage* StorageReferenceRestore(TNUXIniFile* AConfig, const UnicodeString& ASection,
                                              const UnicodeString& AItemName, TORVOPlaylistController* AController)
{
    const UnicodeString value = AConfig->ReadString(ASection, AItemName, u"");
    TORVOPlaylistStorage* storage = nullptr;
    if (!value.empty() && !AController->FindStorageByID(value, storage))
        AController->FindStorageByFileName(AController->ResolveStorageFileName(value), storage);
    return storage;
}
} // namespace

// --- Life ------------------------------------------------------------------------

TORVOPlaylistController::TORVOPlaylistController() : FQueue(New<TORVOPlaylistQueue>()) {}

void TORVOPlaylistController::AfterConstruction()
{
    TORVOPlaylistStorageManager::AfterConstruction();
    FQueue->ListenerAdd(static_cast<IORVOPlaylistQueueListener*>(this));
    FileChangeNotifier()->Listeners()->Add(static_cast<IKUBFileChangeNotification*>(this));
}

void TORVOPlaylistController::BeforeDestruction()
{
    FForceCloseStorages = true;
    FileChangeNotifier()->Listeners()->Remove(static_cast<IKUBFileChangeNotification*>(this));
    FQueue->ListenerRemove(static_cast<IORVOPlaylistQueueListener*>(this));
    TORVOPlaylistStorageManager::BeforeDestruction();
}

TORVOPlaylistController::~TORVOPlaylistController() { Free(FQueue); }

template <class I, class F>
void TORVOPlaylistController::NotifyListeners(F&& ACall)
{
    FListeners.Enum<I>([&](I* AListener) { ACall(AListener); });
}

// --- Finding ---------------------------------------------------------------------

bool TORVOPlaylistController::FindStorage(TORVOPlaylistStorage*& AStorage,
                                          const TORVOPlaylistStorageFindProc& AFindProc) const
{
    for (Integer i = 0; i < StoragesCount(); ++i)
        if (AFindProc(Storages(i))) {
            AStorage = Storages(i);
            return true;
        }
    AStorage = nullptr;
    return false;
}

bool TORVOPlaylistController::FindStorageByFileName(const UnicodeString& AFileName, TORVOPlaylistStorage*& AStorage) const
{
    return FindStorage(AStorage, [&](TORVOPlaylistStorage* s) { return WideSameText(s->FileName(), AFileName); });
}

bool TORVOPlaylistController::FindStorageByID(const UnicodeString& ID, TORVOPlaylistStorage*& AStorage) const
{
    return FindStorage(AStorage, [&](TORVOPlaylistStorage* s) { return s->ID() == ID; });
}

bool TORVOPlaylistController::FindStorageByName(const UnicodeString& AName, TORVOPlaylistStorage*& AStorage) const
{
    return FindStorage(AStorage, [&](TORVOPlaylistStorage* s) { return WideSameText(s->Name(), AName); });
}

bool TORVOPlaylistController::FindStorageByShortFileName(const UnicodeString& AShortFileName,
                                                         TORVOPlaylistStorage*& AStorage) const
{
    return FindStorage(AStorage, [&](TORVOPlaylistStorage* s) { return WideSameText(s->FileNameShort(), AShortFileName); });
}

// --- Adding playlists ------------------------------------------------------------

TORVOPlaylistStorage* TORVOPlaylistController::AddStorage(const UnicodeString& AFileName, const UnicodeString& AName)
{
    if (FSinglePlaylistMode && StoragesCount() > 0) {
        TORVOPlaylistStorage* first = Storages(0);
        if (!first->CanEdit()) {
            if (OnCreateStorageFailed)
                OnCreateStorageFailed(this);
            throw EAbort(u"");
        }
        first->Initialize(AName, AFileName);
        return first;
    }
    auto* storage = New<TORVOPlaylistStorage>(this);
    storage->Listeners()->Add(static_cast<IORVOPlaylistStorageChangeListener*>(this));
    storage->Initialize(AName, AFileName);
    storage->SetPlaybackQueueShuffled(FShuffleMode);
    StorageList()->Add(storage);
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

TORVOPlaylistStorage* TORVOPlaylistController::AddStorageFromFile(const UnicodeString& AFileName, bool AActivate,
                                                                  Integer AInsertToIndex)
{
    TORVOPlaylistStorage* storage = AddStorage(AFileName, WideExtractFileNameWithoutExt(AFileName));
    if (AInsertToIndex >= 0)
        storage->SetIndex(AInsertToIndex);
    if (AActivate)
        SetActiveStorage(storage);
    return storage;
}

TORVOPlaylistStorage* TORVOPlaylistController::AddStoragesFromFiles(TNUXStringList* AFiles, bool AActivate,
                                                                    Integer AInsertToIndex)
{
    TORVOPlaylistStorage* first = nullptr;
    for (Integer i = 0; i < AFiles->Count(); ++i) {
        TORVOPlaylistStorage* storage = AddStorageFromFile(AFiles->Strings(i), AActivate && i == 0, AInsertToIndex);
        if (!first)
            first = storage;
        if (AInsertToIndex >= 0)
            ++AInsertToIndex;
    }
    return first;
}

TORVOPlaylistStorage* TORVOPlaylistController::GetStorage(const UnicodeString& AName, bool AActivate, bool AReset,
                                                          bool ACanCreate)
{
    TORVOPlaylistStorage* storage;
    if (!FindStorageByName(AName, storage) && ACanCreate)
        storage = AddStorage(UnicodeString(), AName);
    if (storage) {
        if (AReset)
            storage->DeleteAll();
        if (AActivate)
            SetActiveStorage(storage);
    }
    return storage;
}

bool TORVOPlaylistController::AddFiles(TNUXStringList* AList, bool AStartPlay, TORVOPlaylistStorage* AStorage,
                                       Integer AInsertToIndex, bool AActivate)
{
    TORVOPlaylistStorage* target = AStorage ? AStorage : ActiveStorage();
    if (!target)
        return false;
    TORVOPlaylistStorageAddingOptions options{psaoRecursiveScan};
    // Files dragged out of one of our own views keep their order.
    if (PlaylistCommonSettings()->SortDroppedList() && !FActiveDragDropSource)
        options.Include(psaoSortItems);
    options.Include(AStartPlay ? psaoStartPlayback : psaoSetFocus);
    const bool result = target->Add(AList, options, AInsertToIndex, 0);
    if (AActivate)
        SetActiveStorage(target);
    return result;
}

void TORVOPlaylistController::DoStorageAdded(TORVOPlaylistStorage* AStorage)
{
    NotifyListeners<IORVOPlaylistStorageContainerListener>([&](auto* l) { l->StorageAdded(AStorage); });
    if (!FActiveStorageAutoChangeDisabled && !ActiveStorage())
        SetActiveStorage(AStorage);
    Update();
}

void TORVOPlaylistController::EnsureDefaultStorage()
{
    if (!IsDestroying() && StoragesCount() == 0)
        SetActiveStorage(AddStorage(UnicodeString(), UnicodeString(u"Default")));
}

// --- Playback --------------------------------------------------------------------

TORVOPlaylistItem* TORVOPlaylistController::PlayingItem() const
{
    return IsValid(FPlayingStorage) ? FPlayingStorage->PlayingItem() : nullptr;
}

bool TORVOPlaylistController::CanInsertAfterCurrentItem(TORVOPlaylistItem* ASourceItem)
{
    if (!IsValid(FPlayingStorage))
        return false;
    TORVOPlaylistItem* playing = FPlayingStorage->PlayingItem();
    TORVOPlaylistSettings* settings = FPlayingStorage->Settings();
    return playing && FPlayingStorage->CanEdit() && !(settings->GroupMode() && settings->MergeGroups()) &&
           IsValid(ASourceItem) && ASourceItem != playing;
}

void TORVOPlaylistController::InsertAfterCurrentItem(TORVOPlaylistItem* ASourceItem)
{
    if (!CanInsertAfterCurrentItem(ASourceItem))
        return;
    TORVOPlaylistStorage* target = FPlayingStorage;
    target->BeginUpdate();
    try {
        TORVOPlaylistItem* playing = target->PlayingItem();
        Integer index = playing->AbsoluteIndex() + 1;
        TORVOPlaylistStorage* source = ASourceItem->Storage();
        if (source->CanEdit()) {
            if (source == target && ASourceItem->AbsoluteIndex() < playing->AbsoluteIndex())
                --index;
            ASourceItem->SetStorage(target);
            target->MoveItem(ASourceItem, index);
        } else
            target->AddNoExpand(ASourceItem->FileName(), {psaoNoThreading}, index);
    } catch (...) {
        target->EndUpdate();
        throw;
    }
    target->EndUpdate();
}

void TORVOPlaylistController::InsertSelectedToQueueBeginning()
{
    TORVOPlaylistStorage* active = ActiveStorage();
    if (!active)
        return;
    std::vector<TORVOPlaylistItem*> selected;
    for (TORVOPlaylistItem* item : *active->Items())
        if (item->Selected())
            selected.push_back(item);
    FQueue->Add(selected, true);
}

void TORVOPlaylistController::NotifyPlayableItemChanged(IORVOPlaybackQueueItemEx* AInfo)
{
    TORVOPlaylistItem* item = AInfo ? AInfo->GetPlaylistItem() : nullptr;
    if (!IsValid(item))
        return;
    FPlayingStorage = item->Storage();
    FPlayingStorage->NotifyPlayableItemChanged(AInfo);
    FQueue->NotifyPlayableItemChanged(AInfo);
    DoChanged({pccPlayingItem});
}

void TORVOPlaylistController::SetShuffleMode(bool AValue)
{
    if (FShuffleMode == AValue)
        return;
    FShuffleMode = AValue;
    for (Integer i = 0; i < StoragesCount(); ++i)
        Storages(i)->SetPlaybackQueueShuffled(AValue);
}

void TORVOPlaylistController::SetSinglePlaylistMode(bool AValue)
{
    if (FSinglePlaylistMode == AValue)
        return;
    FSinglePlaylistMode = AValue;
    if (AValue) {
        FForceCloseStorages = true;
        try {
            CloseOtherStorages();
        } catch (...) {
            FForceCloseStorages = false;
            throw;
        }
        FForceCloseStorages = false;
    }
    DoChanged({pccMode});
}

void TORVOPlaylistController::SetFocus(TORVOPlaylistItem* AItem)
{
    if (!IsValid(AItem))
        return;
    SetActiveStorage(AItem->Storage());
    NotifyListeners<IORVOPlaylistStorageContainerListener2>([&](auto* l) { l->FocusActiveStorage(ActiveStorage()); });
    AItem->SetFocus();
}

// --- Closing ---------------------------------------------------------------------

bool TORVOPlaylistController::CanCloseOtherStorages() const
{
    for (Integer i = 0; i < StoragesCount(); ++i)
        if (Storages(i) != ActiveStorage() && !Storages(i)->ReadOnly())
            return true;
    return false;
}

bool TORVOPlaylistController::CloseActiveStorage()
{
    TORVOPlaylistStorage* active = ActiveStorage();
    if (!active || active->ReadOnly())
        return false;
    CloseStorage(active, cmDefault);
    return true;
}

bool TORVOPlaylistController::CloseOtherStorages()
{
    bool any = false;
    for (Integer i = StoragesCount() - 1; i >= 0; --i)
        if (IsValid(i) && Storages(i) != ActiveStorage()) {
            any = true;
            CloseStorage(Storages(i), cmDefault);
        }
    return any;
}

void TORVOPlaylistController::CloseStorage(TORVOPlaylistStorage* AStorage, TORVOPlaylistClosingMode AMode)
{
    if (!IsValid(AStorage) || (!FForceCloseStorages && AStorage->ReadOnly()))
        return;
    const Integer index = AStorage->Index();
    if (AMode == cmRemove ||
        (AMode == cmDefault &&
         (PlaylistCommonSettings()->DeleteStorageOnClosing() || !AStorage->AllowSaveContent() || AStorage->IsEmpty())))
        AStorage->DeleteStorageFile();
    else
        AStorage->ContentSave();
    StorageList()->Extract(AStorage);
    if (AStorage == ActiveStorage()) {
        if (IsValid(index))
            SetActiveStorage(Storages(index));
        else if (IsValid(index - 1))
            SetActiveStorage(Storages(index - 1));
        else {
            SetActiveStorage(nullptr);
            EnsureDefaultStorage();
        }
    }
    Free(AStorage);
}

void TORVOPlaylistController::CloseStorages(const std::vector<TORVOPlaylistStorage*>& AStorages)
{
    for (auto it = AStorages.rbegin(); it != AStorages.rend(); ++it)
        CloseStorage(*it, cmDefault);
}

// --- Validity --------------------------------------------------------------------

bool TORVOPlaylistController::IsValid(TORVOPlaylistStorage* AStorage) const
{
    return AStorage && StorageList()->IndexOf(AStorage) >= 0;
}

bool TORVOPlaylistController::IsValid(TORVOPlaylistGroup* AGroup) const
{
    // The playlist is found first, so a stale group is never read.
    for (Integer i = 0; AGroup && i < StoragesCount(); ++i)
        if (Storages(i)->Groups()->IndexOf(AGroup) >= 0)
            return true;
    return false;
}

bool TORVOPlaylistController::IsValid(TORVOPlaylistItem* AItem) const
{
    for (Integer i = 0; AItem && i < StoragesCount(); ++i)
        if (Storages(i)->Items()->IndexOf(AItem) >= 0)
            return true;
    return false;
}

// --- Reactions ---------------------------------------------------------------------

void TORVOPlaylistController::DoChanged(TORVOPlaylistControllerChanges AChanges)
{
    if (IsDestroying())
        return;
    NotifyListeners<IORVOPlaylistControllerListener>([&](auto* l) { l->ControllerChanged(AChanges); });
    if (AChanges.Contains(pccPlayingItem))
        if (TORVOPlaylistItem* playing = PlayingItem(); playing && FPlayingStorage != ActiveStorage())
            playing->SetFocus();
    Update();
}

void TORVOPlaylistController::DoActiveStorageChanged()
{
    TORVOPlaylistStorageManager::DoActiveStorageChanged();
    DoChanged({pccActiveStorage});
}

bool TORVOPlaylistController::DoConfirmDeletion(TORVOPlaylistStorage*, TNUXStringList*, bool) { return true; }

void TORVOPlaylistController::DoDeletePlayingItem(bool, TORVOPlaylistItem*, bool&) {}

void TORVOPlaylistController::DoPlaybackRequest(TObject*) {}

void TORVOPlaylistController::DoPlaybackRequestAfterDeletion(TORVOPlaylistStorage*) {}

void TORVOPlaylistController::DoStoragePositionChanged(TORVOPlaylistStorage* AStorage, Integer ANewIndex)
{
    NotifyListeners<IORVOPlaylistStorageContainerListener>([&](auto* l) { l->StoragePositionChanged(AStorage, ANewIndex); });
}

void TORVOPlaylistController::DoAddToQueue(TORVOPlaylistItems* AItems)
{
    FQueue->Add(std::vector<TORVOPlaylistItem*>(AItems->begin(), AItems->end()), false);
}

void TORVOPlaylistController::StorageChanged(TORVOPlaylistStorage* AStorage, TORVOPlaylistStorageChanges AChanges,
                                             NativeInt AData)
{
    NotifyListeners<IORVOPlaylistStorageContainerListener>([&](auto* l) { l->StorageChanged(AStorage, AChanges, AData); });
    if (AChanges.Contains(pscReadOnly) || AChanges.Contains(pscPreimage))
        Update();
    if (AChanges != TORVOPlaylistStorageChanges{pscSelection} && !AChanges.Empty() && OnModified)
        OnModified(this);
}

void TORVOPlaylistController::StorageRemoved(TORVOPlaylistStorage* AStorage)
{
    NotifyListeners<IORVOPlaylistStorageContainerListener>([&](auto* l) { l->StorageRemoved(AStorage); });
    if (FPlayingStorage == AStorage)
        FPlayingStorage = nullptr;
    EnsureDefaultStorage();
    Update();
}

void TORVOPlaylistController::NotifyFileRenamed(const UnicodeString& AOldFileName, const UnicodeString& ANewFileName)
{
    for (Integer i = 0; i < StoragesCount(); ++i)
        for (TORVOPlaylistItem* item : *Storages(i)->Items())
            if (item->FileName() == AOldFileName)
                item->SetFileName(ANewFileName);
}

// --- Configuration -------------------------------------------------------------------

UnicodeString TORVOPlaylistController::ResolveStorageFileName(const UnicodeString& AName) const
{
    if (AName.find(PathDelim) == UnicodeString::npos && AName.find(u'\\') == UnicodeString::npos)
        return StoragesPath() + AName;
    const UnicodeString name = NativePath(AName);
    if (name.starts_with(PathDelim))
        return WideExpandFileName(name);
    return WideExpandFileName(WideExtractFilePath(WideGetApplicationFileName()) + name);
}

UnicodeString TORVOPlaylistController::StorageMenuCaption(TORVOPlaylistStorage* AStorage) const
{
    UnicodeString caption = AStorage == FPlayingStorage ? PlayingStoragePrefix : u"";
    caption += AStorage->Name();
    if (AStorage->ReadOnly())
        caption += UnicodeString(u" [") + SPlaylistLocked + u"]";
    return caption;
}

void TORVOPlaylistController::ConfigLoad(TNUXIniFile* AConfig)
{
    FActiveStorageAutoChangeDisabled = true;
    try {
        if (!AConfig->ExistsSection(SectionStorage) && AConfig->ExistsSection(SectionOlderStorage))
            AConfig->RenameSection(SectionOlderStorage, SectionStorage);
        SetSinglePlaylistMode(AConfig->ReadBool(SectionStorage, u"SinglePlaylistMode", false));
        PlaylistCommonSettings()->ConfigLoad(AConfig, SectionManager);
        const Integer count = AConfig->ReadInteger(SectionStorage, u"Count", 0);
        for (Integer i = 1; i <= count; ++i) {
            const UnicodeString fileName =
                ResolveStorageFileName(AConfig->ReadString(SectionStorage, u"Item" + IntToStr(i), u""));
            if (!FileExists(fileName))
                continue;
            AddStorage(fileName, UnicodeString());
            if (FSinglePlaylistMode)
                break;
        }
        FQueue->ConfigLoad(AConfig, SectionQueue, this);
        TORVOPlaylistStorage* active = StorageReferenceRestore(AConfig, SectionManager, u"ActiveStorage", this);
        SetActiveStorage(active ? active : StoragesCount() > 0 ? Storages(0) : nullptr);
        FPlayingStorage = StorageReferenceRestore(AConfig, SectionManager, u"PlayingStorage", this);
        FRepeatSingleFilePlaylists = AConfig->ReadBool(SectionManager, u"RepeatSingleFilePlaylists", false);
        FPhysicalRemoveConfirmation = AConfig->ReadBool(SectionManager, u"PhysicalRemoveConfirmation", true);
        const Integer mode = AConfig->ReadInteger(SectionManager, u"PlaybackMode", 0);
        FPlaybackMode = mode >= ppmJumpToNext && mode <= ppmStopOnEnd ? TORVOPlaylistPlaybackMode(mode) : ppmJumpToNext;
    } catch (...) {
        FActiveStorageAutoChangeDisabled = false;
        throw;
    }
    FActiveStorageAutoChangeDisabled = false;
    EnsureDefaultStorage();
}

void TORVOPlaylistController::ConfigSave(TNUXIniFile* AConfig)
{
    AConfig->DeleteSection(SectionStorage);
    AConfig->WriteInteger(SectionStorage, u"Count", StoragesCount());
    for (Integer i = 0; i < StoragesCount(); ++i) {
        TORVOPlaylistStorage* storage = Storages(i);
        if ((storage->Preimage() || !storage->IsEmpty()) &&
            (!storage->IsDefault() || PlaylistCommonSettings()->SaveDefaultPlaylist())) {
            storage->ContentSave();
            AConfig->WriteString(SectionStorage, u"Item" + IntToStr(i + 1), storage->FileNameShort());
        } else
            storage->DeleteStorageFile();
    }
    AConfig->WriteBool(SectionStorage, u"SinglePlaylistMode", FSinglePlaylistMode);
    PlaylistCommonSettings()->ConfigSave(AConfig, SectionManager);
    AConfig->WriteBool(SectionManager, u"RepeatSingleFilePlaylists", FRepeatSingleFilePlaylists);
    AConfig->WriteBool(SectionManager, u"PhysicalRemoveConfirmation", FPhysicalRemoveConfirmation);
    AConfig->WriteInteger(SectionManager, u"PlaybackMode", Integer(FPlaybackMode));
    StorageReferenceStore(AConfig, SectionManager, u"ActiveStorage", this, ActiveStorage());
    StorageReferenceStore(AConfig, SectionManager, u"PlayingStorage", this, FPlayingStorage);
    FQueue->ConfigSave(AConfig, SectionQueue);
}

// --- The one controller ------------------------------------------------------------

namespace {
std::mutex ControllerLock;
TORVOPlaylistController* Controller = nullptr;
} // namespace

TORVOPlaylistController* PlaylistControllerInstance()
{
    std::lock_guard guard(ControllerLock);
    if (!Controller)
        Controller = New<TORVOPlaylistController>();
    return Controller;
}

const TUnit ORVOPlaylistsControllerUnit{"ORVO.Playlists.Controller", [] { std::srand(unsigned(std::time(nullptr))); },
                                        [] {
                                            TORVOPlaylistController* controller;
                                            {
                                                std::lock_guard guard(ControllerLock);
                                                controller = std::exchange(Controller, nullptr);
                                            }
                                            Free(controller);
                                        }};
