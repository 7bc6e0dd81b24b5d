#pragma once
// The owner of every playlist of the process: the playing playlist, the
// playback queue, the modes, closing rules (at least one playlist always
// exists), the configuration, and the listeners of the user interface.
#include <functional>

#include "NUX/Base/NUX.Classes.Collections.h"
#include "NUX/Base/NUX.FileFormats.INI.h"
#include "Playlists/KUB.FileChangeNotifier.h"
#include "Playlists/ORVO.Playlists.Queue.h"
#include "Playlists/ORVO.Playlists.Storage.h"
#include "platform/classes/Units.h"

DECLARE_ENUM(TORVOPlaylistControllerChange, pccActiveStorage, pccQueue, pccPlayingItem, pccMode)
using TORVOPlaylistControllerChanges = TSet<TORVOPlaylistControllerChange>;
DECLARE_ENUM(TORVOPlaylistClosingMode, cmDefault, cmRemove, cmUnload)
DECLARE_ENUM(TORVOPlaylistPlaybackMode, ppmJumpToNext, ppmRepeat, ppmStopOnEnd)

struct IORVOPlaylistControllerListener : virtual IUnknown {
    DECLARE_INTERFACE(IORVOPlaylistControllerListener, IUnknown, "{A88E4244-0B0B-42CF-8279-D79183F37321}")
    virtual void ControllerChanged(TORVOPlaylistControllerChanges AChanges) = 0;
};

struct IORVOPlaylistStorageContainerListener : virtual IUnknown {
    DECLARE_INTERFACE(IORVOPlaylistStorageContainerListener, IUnknown, "{FF743E68-EE74-4335-9F2B-E99A2610AEA3}")
    virtual void StorageAdded(TORVOPlaylistStorage* AStorage) = 0;
    virtual void StorageChanged(TORVOPlaylistStorage* AStorage, TORVOPlaylistStorageChanges AChanges,
                                NativeInt AData) = 0;
    virtual void StoragePositionChanged(TORVOPlaylistStorage* AStorage, Integer ANewIndex) = 0;
    virtual void StorageRemoved(TORVOPlaylistStorage* AStorage) = 0;
};

struct IORVOPlaylistStorageContainerListener2 : virtual IORVOPlaylistStorageContainerListener {
    DECLARE_INTERFACE(IORVOPlaylistStorageContainerListener2, IORVOPlaylistStorageContainerListener,
                      "{CA9F3563-B8FA-47F9-A0A5-B23AE91CD72A}")
    virtual void FocusActiveStorage(TORVOPlaylistStorage* AStorage) = 0;
};

using TORVOPlaylistStorageFindProc = std::function<bool(TORVOPlaylistStorage* AStorage)>;

class TORVOPlaylistController : public TORVOPlaylistStorageManager,
                                public virtual IORVOPlaylistQueueListener,
                                public virtual IORVOPlaylistStorageRemoveListener,
                                public virtual IORVOPlaylistStorageChangeListener,
                                public virtual IKUBFileChangeNotification {
    DECLARE_CLASS(TORVOPlaylistController, TORVOPlaylistStorageManager)
public:
    TORVOPlaylistController();
    void AfterConstruction() override;
    // Frees every playlist without saving.
    void BeforeDestruction() override;
    ~TORVOPlaylistController() override;

    // --- Finding -----------------------------------------------------------------
    bool FindStorage(TORVOPlaylistStorage*& AStorage, const TORVOPlaylistStorageFindProc& AFindProc) const;
    bool FindStorageByFileName(const UnicodeString& AFileName, TORVOPlaylistStorage*& AStorage) const;
    bool FindStorageByID(const UnicodeString& ID, TORVOPlaylistStorage*& AStorage) const;
    bool FindStorageByName(const UnicodeString& AName, TORVOPlaylistStorage*& AStorage) const;
    bool FindStorageByShortFileName(const UnicodeString& AShortFileName, TORVOPlaylistStorage*& AStorage) const;

    // --- Adding playlists --------------------------------------------------------
    // In single-playlist mode the first playlist is initialised again.
    virtual TORVOPlaylistStorage* AddStorage(const UnicodeString& AFileName, const UnicodeString& AName);
    TORVOPlaylistStorage* AddStorage(const UnicodeString& AName, bool AActivate);
    TORVOPlaylistStorage* AddStorageFromFile(const UnicodeString& AFileName, bool AActivate, Integer AInsertToIndex);
    TORVOPlaylistStorage* AddStoragesFromFiles(TNUXStringList* AFiles, bool AActivate, Integer AInsertToIndex);
    TORVOPlaylistStorage* GetStorage(const UnicodeString& AName, bool AReset) { return GetStorage(AName, false, AReset, true); }
    TORVOPlaylistStorage* GetStorage(const UnicodeString& AName, bool AActivate, bool AReset, bool ACanCreate);
    TORVOPlaylistStorage* GetStorageDefault(bool AActivate, bool AReset, bool ACanCreate)
    {
        return GetStorage(u"Default", AActivate, AReset, ACanCreate);
    }
    // Into AStorage, else the active playlist; False without either.
    bool AddFiles(TNUXStringList* AList, bool AStartPlay, TORVOPlaylistStorage* AStorage = nullptr,
                  Integer AInsertToIndex = -1, bool AActivate = false);

    // --- Playback ----------------------------------------------------------------
    TORVOPlaylistItem* PlayingItem() const;
    TORVOPlaylistStorage* PlayingStorage() const { return FPlayingStorage; }
    void SetPlayingStorage(TORVOPlaylistStorage* AValue) { FPlayingStorage = AValue; }
    bool CanInsertAfterCurrentItem(TORVOPlaylistItem* ASourceItem);
    void InsertAfterCurrentItem(TORVOPlaylistItem* ASourceItem);
    void InsertSelectedToQueueBeginning();
    void NotifyPlayableItemChanged(IORVOPlaybackQueueItemEx* AInfo);
    bool ShuffleMode() const { return FShuffleMode; }
    void SetShuffleMode(bool AValue);
    bool SinglePlaylistMode() const { return FSinglePlaylistMode; }
    void SetSinglePlaylistMode(bool AValue);
    TORVOPlaylistPlaybackMode PlaybackMode() const { return FPlaybackMode; }
    void SetPlaybackMode(TORVOPlaylistPlaybackMode AValue) { FPlaybackMode = AValue; }
    bool RepeatSingleFilePlaylists() const { return FRepeatSingleFilePlaylists; }
    void SetRepeatSingleFilePlaylists(bool AValue) { FRepeatSingleFilePlaylists = AValue; }
    bool PhysicalRemoveConfirmation() const { return FPhysicalRemoveConfirmation; }
    void SetPhysicalRemoveConfirmation(bool AValue) { FPhysicalRemoveConfirmation = AValue; }
    TORVOPlaylistQueue* Queue() const { return FQueue; }
    // The playlist view that drags entries now; set and cleared by the view.
    IUnknown* ActiveDragDropSource() const { return FActiveDragDropSource; }
    void SetActiveDragDropSource(IUnknown* AValue) { FActiveDragDropSource = AValue; }

    // --- Focus -------------------------------------------------------------------
    void SetFocus(TORVOPlaylistItem* AItem);
    bool CanSetFocusToPlayingItem() const { return IsValid(PlayingItem()); }
    void SetFocusToPlayingItem() { SetFocus(PlayingItem()); }

    // --- Closing -----------------------------------------------------------------
    bool CanCloseOtherStorages() const;
    bool CloseActiveStorage();
    bool CloseOtherStorages();
    // Refused for a read-only playlist unless closing is forced.
    void CloseStorage(TORVOPlaylistStorage* AStorage, TORVOPlaylistClosingMode AMode);
    void CloseStorages(const std::vector<TORVOPlaylistStorage*>& AStorages);

    // --- Validity ----------------------------------------------------------------
    bool IsValid(TORVOPlaylistStorage* AStorage) const;
    bool IsValid(Integer AStorageIndex) const { return AStorageIndex >= 0 && AStorageIndex < StoragesCount(); }
    bool IsValid(TORVOPlaylistGroup* AGroup) const;
    bool IsValid(TORVOPlaylistItem* AItem) const;

    // --- Listeners and configuration ---------------------------------------------
    void ListenerAdd(IUnknown* AListener) { FListeners.Add(AListener); }
    void ListenerRemove(IUnknown* AListener) { FListeners.Remove(AListener); }
    void ConfigLoad(TNUXIniFile* AConfig);
    void ConfigSave(TNUXIniFile* AConfig);
    // A name without a delimiter lies in StoragesPath.
    UnicodeString ResolveStorageFileName(const UnicodeString& AName) const;
    // "» " for the playing playlist, the name, " [Locked]" when read-only.
    UnicodeString StorageMenuCaption(TORVOPlaylistStorage* AStorage) const;

    // --- What playlists ask and tell -------------------------------------------------
    void DoActiveStorageChanged() override;
    bool DoConfirmDeletion(TORVOPlaylistStorage* AStorage, TNUXStringList* AFiles, bool APhysically) override;
    void DoDeletePlayingItem(bool APhysically, TORVOPlaylistItem* AItem, bool& AJumpToNextTrack) override;
    void DoPlaybackRequest(TObject* AObject) override;
    void DoPlaybackRequestAfterDeletion(TORVOPlaylistStorage* AStorage) override;
    void DoStoragePositionChanged(TORVOPlaylistStorage* AStorage, Integer ANewIndex) override;
    void DoAddToQueue(TORVOPlaylistItems* AItems) override;
    void DoItemRemoving(TORVOPlaylistItem* AItem) override { FQueue->Delete(AItem, false); }
    void DoStorageClearing(TORVOPlaylistStorage* AStorage) override { FQueue->Delete(AStorage); }
    void StorageChanged(TORVOPlaylistStorage* AStorage, TORVOPlaylistStorageChanges AChanges, NativeInt AData) override;
    void StorageRemoved(TORVOPlaylistStorage* AStorage) override;
    void QueueContentChanged() override { DoChanged({pccQueue}); }
    void QueueStateChanged() override { DoChanged({pccQueue}); }
    void NotifyFileLocked(const UnicodeString&) override {}
    void NotifyFileRenamed(const UnicodeString& AOldFileName, const UnicodeString& ANewFileName) override;
    void NotifyFileUnlocked(const UnicodeString&) override {}

    // Extension points; nothing assigns them in this system.
    TNotifyEvent OnCreateStorageFailed;
    TNotifyEvent OnModified;
    TNotifyEvent OnUpdate;

protected:
    void DoChanged(TORVOPlaylistControllerChanges AChanges);
    void DoStorageAdded(TORVOPlaylistStorage* AStorage);
    void EnsureDefaultStorage();

private:
    template <class I, class F>
    void NotifyListeners(F&& ACall);
    void Update() { if (OnUpdate) OnUpdate(this); }

    IUnknown* FActiveDragDropSource = nullptr;
    bool FActiveStorageAutoChangeDisabled = false;
    TORVOPlaylistStorage* FPlayingStorage = nullptr;
    TORVOPlaylistQueue* FQueue;
    bool FPhysicalRemoveConfirmation = true;
    TORVOPlaylistPlaybackMode FPlaybackMode = ppmJumpToNext;
    bool FRepeatSingleFilePlaylists = false;
    bool FShuffleMode = false;
    bool FSinglePlaylistMode = false;
    bool FForceCloseStorages = false;
    TNUXListenerList FListeners;
};

// The process's controller, made on the first call.
TORVOPlaylistController* PlaylistControllerInstance();

// Frees the controller at shutdown (before the settings and the notifier).
extern const TUnit ORVOPlaylistsControllerUnit;
