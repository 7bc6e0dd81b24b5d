#pragma once
// One playlist of the preview: its items with groups, selection, focus and a
// playback order, its settings, name and identifier, and the playlist file
// its content is loaded from on demand and saved to. Every change is
// reported as a set of change kinds once the outermost bracket closes.
// Playback, the queue and the question whether files may go belong to its
// events handler, the controller. Main thread only.
#include <vector>

#include "platform/rtl/Set.h"
#include "version3/Bridge/Bridge.FileManager.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.Threading.Tasks.h"
#include "version3/Services/Playlists/ORVO.Playlists.Settings.h"
#include "version3/Services/Playlists/ORVO.Playlists.Storage.h"

namespace v3 {

class TORVOPlaylistStorage;

// Change kinds as their bits.
using TORVOPlaylistChanges = Word;
inline constexpr TORVOPlaylistChanges ChangeBit(TORVOPlaylistChange AChange) { return Word(1u << AChange); }
// The kinds that make a playlist modified: name, cursor, rows, track
// information, read-only, switch and picture.
inline constexpr TORVOPlaylistChanges PlaylistModifyingChanges = 1149;

struct IORVOPlaylistStorageListener : virtual IUnknown {
    DECLARE_INTERFACE(IORVOPlaylistStorageListener, IUnknown, "{B96215CA-0B5F-4BE3-B1EF-E9A3487B1447}")
    // AReserved is always 0.
    virtual void StorageChanged(TORVOPlaylistStorage* AStorage, TORVOPlaylistChanges AChanges, Integer AReserved) = 0;
};

struct IORVOPlaylistStorageViewer : virtual IUnknown {
    DECLARE_INTERFACE(IORVOPlaylistStorageViewer, IUnknown, "{F1CC5030-6E8A-4CDA-9A94-185245738A4E}")
    virtual void UpdateLockChanged() = 0;
    virtual void ScanningStateChanged() = 0;
};

struct IORVOPlaylistStorageEventsHandler : virtual IUnknown {
    DECLARE_INTERFACE(IORVOPlaylistStorageEventsHandler, IUnknown, "{A4B0BD70-12C8-4358-B017-451F3E2450E2}")
    virtual void AddToPlaybackQueue(const std::vector<TORVOPlaylistItem*>& AItems) = 0;
    virtual bool CanDeleteFiles(TORVOPlaylistStorage* AStorage, const std::vector<TORVOPlaylistItem*>& AItems,
                                Integer AFlags) = 0;
    virtual void RemoveFromPlaybackQueue(TORVOPlaylistStorage* AStorage) = 0;
    virtual void RemoveFromPlaybackQueue(TORVOPlaylistItem* AItem) = 0;
    virtual void PlayingItemDeleting(Integer AFlags, TORVOPlaylistItem* AItem, bool& ARestart) = 0;
    virtual void StartPlayback(TORVOPlaylistStorage* AStorage) = 0;
    virtual void StartPlayback(TORVOPlaylistItem* AItem) = 0;
};

struct IORVOPlaylistStorageContainer : virtual IORVOPlaylistStorageEventsHandler {
    DECLARE_INTERFACE(IORVOPlaylistStorageContainer, IORVOPlaylistStorageEventsHandler,
                      "{67E1DD30-4186-4EA6-AEF5-AADB97239216}")
    virtual bool FindStorageByID(const UnicodeString& AID, TORVOPlaylistStorage*& AStorage) = 0;
    virtual Integer IndexOf(TORVOPlaylistStorage* AStorage) = 0;
    // The folder the program keeps its own playlist files in, "" for none.
    virtual void GetPlaylistsFolder(UnicodeString& AFolder) = 0;
    virtual void SetStorageIndex(TORVOPlaylistStorage* AStorage, Integer AIndex) = 0;
};

// Adding options.
inline constexpr Integer psaoAddInQueue = 1;
inline constexpr Integer psaoNoThreading = 2;
inline constexpr Integer psaoRecursiveScan = 4;
inline constexpr Integer psaoSetFocus = 8;
inline constexpr Integer psaoSortItems = 16;
inline constexpr Integer psaoStartPlayback = 32;

// GetFiles options.
inline constexpr Integer gfoCheckExists = 1;
inline constexpr Integer gfoCollapseVirtualFiles = 2;
inline constexpr Integer gfoExcludeURL = 4;
inline constexpr Integer gfoFileInfo = 8;
inline constexpr Integer gfoSelected = 16;
inline constexpr Integer gfoVisible = 32;

struct TORVOPlaylistStorageStatistics {
    Int64 LongestDuration = 0;
    Integer SelectedCount = 0;
    Int64 SelectedDuration = 0;
    Int64 SelectedSize = 0;
    Integer Count = 0;
    Int64 TotalDuration = 0;
    Int64 TotalSize = 0;
};

// Whether AFileName lies in AFolder: the folder's path, ignoring case, up to
// a delimiter. An empty folder holds nothing.
bool IsInPlaylistsFolder(const UnicodeString& AFileName, const UnicodeString& AFolder);
// AFileName, or with " (2)", " (3)", ... before the extension, that does not exist.
UnicodeString MakeFreeFileName(const UnicodeString& AFileName);
// "#Summary" texts: days:hours:minutes:seconds without the leading zero
// parts (at least one second when not zero), and sizes up to megabytes.
UnicodeString PlaylistDurationText(Int64 AMilliseconds);
UnicodeString PlaylistSizeText(Int64 ABytes);
// "Pls at " and the time as "hh-mm-ss".
UnicodeString PlaylistDefaultName();
// The name a playlist takes from a file or folder name: a playlist file's
// name, the folder of an audio file, the last folder of any other name,
// else the default name.
UnicodeString PlaylistAutoName(const UnicodeString& ASource);

class TORVOPlaylistStorage : public TORVOCustomPlaylistStorage, public virtual IORVOPlaylistSettingsListener {
    DECLARE_CLASS(TORVOPlaylistStorage, TORVOCustomPlaylistStorage)
public:
    explicit TORVOPlaylistStorage(IORVOPlaylistStorageContainer* AEventsHandler);
    ~TORVOPlaylistStorage() override;
    void BeforeDestruction() override;

    void Initialize(const UnicodeString& AName, const UnicodeString& AFileName);

    const UnicodeString& Name() const { return FName; }
    void SetName(const UnicodeString& AValue);
    const UnicodeString& ID() const { return FID; }
    void SetID(const UnicodeString& AValue);
    const UnicodeString& FileName() const { return FFileName; }
    const UnicodeString& Preimage() const { return FPreimage; }
    void SetPreimage(const UnicodeString& AValue);
    const UnicodeString& SortingTemplate() const { return FSortingTemplate; }
    void SetSortingTemplate(const UnicodeString& AValue) { FSortingTemplate = AValue; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool AValue);
    bool CanClose() const { return !FReadOnly; }
    bool IsDefault() const;
    bool AllowSaveContent() const;
    bool Modified() const { return FModified; }
    void SetModified(bool AValue);
    bool ContentLoaded() const { return FContentLoaded; }
    bool OwnFile() const { return FOwnFile; }
    bool Shuffled() const { return FShuffled; }
    void SetShuffled(bool AValue);
    IORVOPlaylistStorageContainer* EventsHandler() const { return FEventsHandler; }
    TSet<TORVOPlaylistState> State() const { return FState; }
    void AddState(TORVOPlaylistState AState) override { FState.Include(AState); }

    // Content.
    void ContentNeeded();
    // Writes the file when modified or missing; Modified clears only when the
    // file was written.
    void ContentSave();
    // True when the writer of the name's format wrote the file.
    bool ExportToFile(const UnicodeString& AFileName);
    bool ExportToFile(const UnicodeString& AFileName, bool AAbsolutePaths);
    // Only a file in the playlists folder goes, to the trash; any other is
    // forgotten.
    void DeleteStorageFile();
    void ClearContent();
    UnicodeString GetDefaultFileName();

    // Expands folders, playlists and containers through the file manager,
    // then adds what they hold: here with psaoNoThreading, else on a
    // background task that adds at its end (True at once). False when
    // read-only.
    bool Add(TNUXStringList* AFiles, Integer AOptions, Integer AInsertIndex);
    bool Add(TNUXStringList* AFiles, Integer AOptions, Integer AInsertIndex,
             TORVOFileManagerExpandAttributes* AAttributes);
    // AFiles' entries may carry an IKUBFileInfo.
    bool AddNoExpand(TNUXStringList* AFiles, Integer AOptions, Integer AInsertIndex);
    // AIndex -1 appends, below -1 a random position, else within 0..count.
    TORVOPlaylistItem* AddItem(const UnicodeString& AFileName, IKUBFileInfo* AFileInfo, Integer AIndex);
    // Stable: items that compare equal keep their order. Nothing when
    // read-only.
    using TORVOPlaylistItemCompare = Integer (*)(TORVOPlaylistItem* AItem1, TORVOPlaylistItem* AItem2, void* AData);
    void Sort(TORVOPlaylistItemCompare ACompare, void* AData);
    // The items go to AIndex in their given order; nothing when read-only or
    // AIndex is outside 0..count.
    void MoveItems(Integer AIndex, const std::vector<TORVOPlaylistItem*>& AItems);
    // The items AFilter answers true for (with AData) go; the sorting
    // template stays.
    using TORVOPlaylistItemFilter = bool (*)(void* AData, TORVOPlaylistItem* AItem);
    void Delete(TORVOPlaylistItemFilter AFilter, void* AData, bool APhysicallyDelete = false);
    void DeleteSelected(bool APhysicallyDelete = false);
    void DeleteList(const std::vector<TORVOPlaylistItem*>& AItems, bool APhysicallyDelete = false);
    void ItemRemoving(TORVOPlaylistItem* AItem) override;

    // 0 deselects, 1 selects, 2 inverts every item; reported once.
    void ChangeSelection(Integer AMode);
    // Appends the items' names in display order, filtered and resolved by
    // the gfo options.
    void GetFiles(TNUXStringList* AList, Integer AOptions);
    // The selected items in display order.
    std::vector<TORVOPlaylistItem*> GetSelection() const;
    // The position among the controller's playlists, -1 without one.
    Integer GetIndex() const { return FEventsHandler ? FEventsHandler->IndexOf(const_cast<TORVOPlaylistStorage*>(this)) : -1; }
    void SetIndex(Integer AIndex)
    {
        if (FEventsHandler)
            FEventsHandler->SetStorageIndex(this, AIndex);
    }

    TObject* Focused() const { return FFocused; }
    void SetFocused(TObject* ATarget);
    void SetFocusedItem(TORVOPlaylistItem* AItem) override { SetFocused(AItem); }
    void SaveFocus();
    void RestoreFocus();

    TORVOPlaylistItem* GetItem(Integer AIndex) const { return Items()->GetItem(AIndex); }
    Integer GetCount() const { return Items()->Count(); }
    Integer GetVisibleCount() const { return Integer(FVisibleItems.size()); }
    // Whether the group, the item or the index belongs to this playlist.
    bool IsValid(const TORVOPlaylistGroup* AGroup) const;
    bool IsValid(const TORVOPlaylistItem* AItem) const;
    bool IsValid(Integer AIndex) const { return AIndex >= 0 && AIndex < GetCount(); }
    const std::vector<TORVOPlaylistItem*>& VisibleItems() const { return FVisibleItems; }
    Integer VisibleIndexOf(const TORVOPlaylistItem* AItem) const override;
    TORVOPlaylistItem* GetPlayingItem() const;
    Integer PlaybackCursor() const override { return FPlaybackCursor; }
    void SetPlaybackCursor(Integer AIndex);
    // The cursor becomes the item's playback index (-1 for none).
    void SetPlayingItem(TORVOPlaylistItem* AItem) { SetPlaybackCursor(AItem ? AItem->PlaybackIndex : -1); }
    // Loading: the cursor without a report.
    void LoadPlaybackCursor(Integer AIndex) { FPlaybackCursor = AIndex; }
    void GetStatistics(TORVOPlaylistStorageStatistics& AStatistics);
    UnicodeString GenerateAutoName();

    // Updates and reports.
    void BeginChanges() override { ++FChangesLockCount; }
    void EndChanges() override;
    void BeginUpdate() override;
    void EndUpdate() override;
    bool IsUpdating() const { return FUpdateCount > 0; }
    void Changed(TORVOPlaylistChange AChange) override { Changed(ChangeBit(AChange)); }
    void Changed(TORVOPlaylistChanges AChanges);
    void ListenerAdd(IUnknown* AListener) { FListeners.Add(AListener); }
    void ListenerRemove(IUnknown* AListener) { FListeners.Remove(AListener); }
    void SetViewer(IORVOPlaylistStorageViewer* AViewer) { FViewer = AViewer; }
    // The view's scroll position when it last let go of this playlist.
    TPoint Viewport{};
    bool ViewportRemembered = false;
    void Validate(bool AForce);
    // Through a validation, deferred while updating.
    void UpdateVisibleItems() override;
    void UpdatePlaybackQueue(bool AReset, bool AKeepCurrent);
    void RegroupItems();

    // Re-reads the tags of the items from AStartIndex on (only those without
    // a duration or a size with AOnlyIncomplete) on a background task; every
    // item is read and written in waiting main-thread calls, and what it
    // changes is reported once, when it ends or is stopped. Nothing while
    // updating or being destroyed.
    void Scan(Integer AStartIndex, bool AOnlyIncomplete);
    // Cancels the running re-scan and waits for it, serving its main-thread
    // calls meanwhile.
    void ScanStop();
    bool IsScanning() const { return FState.Contains(pssScanning); }
    // Nil when no re-scan was started or it ended.
    TNUXTask* ScanTask() const { return FScanTask; }
    Single ScanProgress() const { return FScanProgress; }

    TORVOPlaylistSettings* Settings() const override { return FSettings; }
    void SettingsChanged(TORVOPlaylistSettingsChanges AChanges) override;
    UnicodeString FormatItem(const UnicodeString& ATemplate, TORVOPlaylistItem* AItem, Byte ADisplayOptions) override;

protected:
    void ItemListChanged() override;

private:
    struct TFocusState {
        TObject* Focused = nullptr;
        TORVOPlaylistGroup* Group = nullptr;
        TORVOPlaylistItem* FirstItem = nullptr;
        Integer FirstItemIndex = -1;
        bool Selected = false;
    };
    TFocusState GetFocusState() const;
    void RebuildVisibleItems();
    void ValidateFileName();
    void RenameOwnFile();
    void CheckAutoName();
    void UpdateAutoName();
    bool InPlaylistsFolder(const UnicodeString& AFileName);
    UnicodeString PlaylistsFolder();
    bool TrashFile(const UnicodeString& AFileName);
    // The re-scan's steps, on the main thread.
    void ScanStateChanged(bool AScanning);
    void ScanProgressChanged(Single AProgress);
    void ApplyScannedInfo(Integer AIndex, TORVOPlaylistItem* AItem, TKUBCustomFileInfo* AInfo);
    void ScanFinished(TNUXTask* ATask, bool AChanged);

    IORVOPlaylistStorageContainer* FEventsHandler;
    UnicodeString FName, FFileName, FID, FPreimage, FSortingTemplate;
    bool FReadOnly = false;
    bool FModified = false;
    bool FContentLoaded = true;
    bool FOwnFile = false;
    bool FShuffled = false;
    std::vector<TORVOPlaylistItem*> FVisibleItems;
    TObject* FFocused = nullptr;
    Integer FPlaybackCursor = -1;
    TORVOPlaylistSettings* FSettings;
    TNUXListenerList FListeners;
    IORVOPlaylistStorageViewer* FViewer = nullptr;
    TORVOPlaylistChanges FPendingChanges = 0;
    Integer FUpdateCount = 0;
    Integer FChangesLockCount = 0;
    TSet<TORVOPlaylistState> FState;
    std::vector<TFocusState> FSavedFocus;
    TNUXTask* FScanTask = nullptr;
    Single FScanProgress = 0;
    TORVOPlaylistChanges FScanChanges = 0; // reported when the re-scan ends

    friend class TORVOPlaylistStorageTagsScanTask;
};

} // namespace v3
