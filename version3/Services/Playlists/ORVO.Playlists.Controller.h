#pragma once
// The owner of all playlists of the preview: it creates, activates, moves
// and closes them, knows the active and the playing playlist, owns the
// playback queue, answers the playlists as their events handler and passes
// every playlist change on to its own listeners. Main thread only.
#include <functional>
#include <vector>

#include "platform/classes/Units.h"
#include "version3/Bridge/Bridge.Playlists.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/Services/Playlists/ORVO.Playlists.Storage.Playlist.h"

namespace v3 {

// Controller change kinds.
inline constexpr Integer pccActiveStorage = 1, pccQueue = 2, pccPlayingItem = 4;

struct IORVOPlaylistControllerListener : virtual IUnknown {
    DECLARE_INTERFACE(IORVOPlaylistControllerListener, IUnknown, "{A88E4244-0B0B-42CF-8279-D79183F37321}")
    virtual void ControllerChanged(Integer AChanges) = 0;
};

struct IORVOPlaylistStorageContainerListener : virtual IUnknown {
    DECLARE_INTERFACE(IORVOPlaylistStorageContainerListener, IUnknown, "{FF743E68-EE74-4335-9F2B-E99A2610AEA3}")
    virtual void StorageAdded(TORVOPlaylistStorage* AStorage) = 0;
    virtual void StorageChanged(TORVOPlaylistStorage* AStorage, TORVOPlaylistChanges AChanges, Integer AReserved) = 0;
    virtual void StoragePositionChanged(TORVOPlaylistStorage* AStorage, Integer AIndex) = 0;
    virtual void StorageRemoved(TORVOPlaylistStorage* AStorage) = 0;
};

// The program's answer to what the controller cannot decide alone; without
// one, deleting is allowed and nothing else happens.
struct IORVOPlaylistControllerEventsHandler : virtual IUnknown {
    DECLARE_INTERFACE(IORVOPlaylistControllerEventsHandler, IUnknown, "{EC78C649-E030-4C22-9FF8-A58ADCF6CB64}")
    // A playlist was to be added in single-playlist mode while the first one
    // is read-only.
    virtual void SinglePlaylistReadOnly() = 0;
    virtual void CanDeleteFiles(const std::vector<TORVOPlaylistItem*>& AItems, bool& AAllow) = 0;
    // A change other than of the selection.
    virtual void PlaylistChanged(TORVOPlaylistStorage* AStorage) = 0;
    // AIndex -1 plays the playlist as a whole.
    virtual void StartPlayback(TORVOPlaylistStorage* AStorage, Integer AIndex) = 0;
    virtual void PlayingItemDeleting(TORVOPlaylistStorage* AStorage, Integer AFlags, bool& ARestart,
                                     TORVOPlaylistItem* AItem) = 0;
    // The active playlist, the list of playlists, a read-only state or a
    // picture changed.
    virtual void SummaryChanged() = 0;
};

class TORVOPlaylistController : public TNUXUnknownObject,
                                public virtual IORVOPlaylistQueueListener,
                                public virtual IORVOPlaylistStorageContainer,
                                public virtual IORVOPlaylistStorageListener {
    DECLARE_CLASS(TORVOPlaylistController, TNUXUnknownObject)
public:
    TORVOPlaylistController();
    ~TORVOPlaylistController() override;
    void BeforeDestruction() override;

    virtual TORVOPlaylistStorage* AddStorage(const UnicodeString& AFileName, const UnicodeString& AName);
    // A name as a literal is a name, not an activation flag.
    TORVOPlaylistStorage* AddStorage(const UnicodeString& AFileName, const char16_t* AName)
    {
        return AddStorage(AFileName, UnicodeString(AName));
    }
    TORVOPlaylistStorage* AddStorage(const UnicodeString& AName, bool AActivate);
    // Adds to AStorage (the active playlist by default) on a background task:
    // 1 when it took the files, 0 without a playlist or when it refused.
    Integer AddFiles(TNUXStringList* AFiles, bool AStartPlayback, bool AActivate, Integer AInsertIndex,
                     TORVOPlaylistStorage* AStorage = nullptr);
    // AMode 1 deletes the playlist's file, any other non-zero mode saves it,
    // 0 decides by the settings. A read-only playlist stays open.
    void CloseStorage(TORVOPlaylistStorage* AStorage, Integer AMode);

    bool FindStorage(const std::function<bool(TORVOPlaylistStorage*)>& APredicate, TORVOPlaylistStorage*& AStorage);
    TORVOPlaylistStorage* GetStorage(Integer AIndex) const;
    Integer GetStorageCount() const { return Integer(FStorages.size()); }
    bool IsValid(TORVOPlaylistStorage* AStorage) const;
    bool IsValid(Integer AIndex) const { return AIndex >= 0 && AIndex < GetStorageCount(); }
    bool IsValid(TORVOPlaylistItem* AItem) const;

    TORVOPlaylistStorage* ActiveStorage() const { return FActiveStorage; }
    void SetActiveStorage(TORVOPlaylistStorage* AStorage);
    TORVOPlaylistStorage* PlayingStorage() const { return FPlayingStorage; }
    void SetPlayingStorage(TORVOPlaylistStorage* AStorage) { FPlayingStorage = AStorage; }
    TORVOPlaylistItem* GetPlayingItem() const;
    void SetFocus(TORVOPlaylistItem* AItem);
    void SetFocusToPlayingItem() { SetFocus(GetPlayingItem()); }
    TORVOPlaylistQueue* Queue() const { return FQueue; }
    bool ShuffleMode() const { return FShuffleMode; }
    // Adding a playlist reuses the first one.
    bool SinglePlaylistMode() const { return FSinglePlaylistMode; }
    void SetSinglePlaylistMode(bool AValue) { FSinglePlaylistMode = AValue; }
    Byte DeleteConfirmationMask() const { return FDeleteConfirmationMask; }
    void SetDeleteConfirmationMask(Byte AValue) { FDeleteConfirmationMask = AValue; }
    IORVOPlaylistControllerEventsHandler* EventsHandler() const { return FEventsHandler.Get(); }
    void SetEventsHandler(IORVOPlaylistControllerEventsHandler* AHandler) { FEventsHandler = AHandler; }
    // Held for the playlist view while it drags items; not read here.
    IUnknown* DragSource() const { return FDragSource.Get(); }
    void SetDragSource(IUnknown* ASource) { FDragSource = ASource; }

    void ListenerAdd(IUnknown* AListener);
    void ListenerRemove(IUnknown* AListener);
    void DoChanged(Integer AChanges);

    // IORVOPlaylistQueueListener.
    void QueueContentChanged() override { DoChanged(pccQueue); }
    void QueueStateChanged() override { DoChanged(pccQueue); }
    // IORVOPlaylistStorageEventsHandler.
    void AddToPlaybackQueue(const std::vector<TORVOPlaylistItem*>& AItems) override { FQueue->Add(AItems); }
    // The events handler decides when AFlags has a bit of the mask.
    bool CanDeleteFiles(TORVOPlaylistStorage* AStorage, const std::vector<TORVOPlaylistItem*>& AItems,
                        Integer AFlags) override;
    void RemoveFromPlaybackQueue(TORVOPlaylistStorage* AStorage) override { FQueue->DeleteStorage(AStorage); }
    void RemoveFromPlaybackQueue(TORVOPlaylistItem* AItem) override { FQueue->Delete(AItem, false); }
    void PlayingItemDeleting(Integer AFlags, TORVOPlaylistItem* AItem, bool& ARestart) override;
    void StartPlayback(TORVOPlaylistStorage* AStorage) override;
    void StartPlayback(TORVOPlaylistItem* AItem) override;
    // IORVOPlaylistStorageContainer.
    bool FindStorageByID(const UnicodeString& AID, TORVOPlaylistStorage*& AStorage) override;
    Integer IndexOf(TORVOPlaylistStorage* AStorage) override;
    // The profile's "PLS" folder.
    void GetPlaylistsFolder(UnicodeString& AFolder) override;
    void SetStorageIndex(TORVOPlaylistStorage* AStorage, Integer AIndex) override;
    // IORVOPlaylistStorageListener.
    void StorageChanged(TORVOPlaylistStorage* AStorage, TORVOPlaylistChanges AChanges, Integer AReserved) override;

private:
    template <class F>
    void EnumContainerListeners(F AProc);
    void DoStorageAdded(TORVOPlaylistStorage* AStorage);
    void DoSummaryChanged();

    TORVOPlaylistStorage* FActiveStorage = nullptr;
    TORVOPlaylistStorage* FPlayingStorage = nullptr;
    TORVOPlaylistQueue* FQueue;
    std::vector<TORVOPlaylistStorage*> FStorages;
    TNUXListenerList* FListeners;
    bool FShuffleMode = false;
    bool FSinglePlaylistMode = false;
    bool FDestroying = false;
    Byte FDeleteConfirmationMask = 1;
    TComPtr<IORVOPlaylistControllerEventsHandler> FEventsHandler;
    TComPtr<IUnknown> FDragSource;
};

// Made on first use; the unit's shutdown frees it.
TORVOPlaylistController* PlaylistController();
extern const TUnit ORVOPlaylistsControllerUnit;

} // namespace v3
