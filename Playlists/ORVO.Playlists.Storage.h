#pragma once
// One playlist: an owned, ordered list of entries, their groups, the
// playback order and cursor, selection and focus, its own display settings
// and an optional preimage that fills it. Every change is recorded as a set
// of change kinds and reported to the listeners at most once per outermost
// update bracket, always on the main thread, after the playlist has
// regrouped and recomputed its visible entries. The manager owns the
// playlists and decides what a playlist cannot decide alone.
//
// File names compare exactly (two names that differ in letter case are two
// files); group keys ignore case.
#include <functional>
#include <unordered_map>
#include <vector>

#include "NUX/Base/NUX.Classes.Collections.h"
#include "NUX/Base/NUX.Classes.StringList.h"
#include "NUX/Base/NUX.Classes.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Threading.Pool.h"
#include "Playlists/ORVO.Playlists.Settings.h"
#include "Playlists/ORVO.Playlists.Types.h"
#include "platform/rtl/Geometry.h"

class TORVOFileManagerExpandAttributes;
class TORVOPlaylistGroup;
class TORVOPlaylistGroups;
class TORVOPlaylistItems;
class TORVOPlaylistStorage;
class TORVOPlaylistStorageManager;
class TORVOPlaylistFormatCustomWriter;

// The set travels as a 16-bit word: bit = 1 shl ordinal.
enum TORVOPlaylistStorageChange : Byte {
    pscName, pscSelection, pscPlaybackCursor, pscVisibleItems, pscTrackInfo, pscReadOnly, pscSwitch,
    pscDeadState, pscFocus, pscStatistic, pscPreimage, pscModified, pscMakeVisible
};
using TORVOPlaylistStorageChanges = TSet<TORVOPlaylistStorageChange>;
// The kinds that make the content differ from the file (0x47D).
inline constexpr TORVOPlaylistStorageChanges PlaylistModifyingChanges{
    pscName, pscPlaybackCursor, pscVisibleItems, pscTrackInfo, pscReadOnly, pscSwitch, pscPreimage};

enum TORVOPlaylistStorageStates : Byte {
    pssDestroying, pssValidating, pssRemoving, pssScanning, pssRegroupNeeded, pssUpdateVisibleItemsNeeded,
    pssRescanNeeded, pssReading
};
using TORVOPlaylistStorageState = TSet<TORVOPlaylistStorageStates>;

enum TORVOPlaylistStorageAddingOption : Byte {
    psaoStartPlayback, psaoSortItems, psaoRecursiveScan, psaoSetFocus, psaoNoThreading, psaoAddInQueue,
    psaoSkipDuplicates
};
using TORVOPlaylistStorageAddingOptions = TSet<TORVOPlaylistStorageAddingOption>;

enum TORVOPlaylistStorageScanMode : Byte { pssmSmart, pssmReloadAll, pssmReloadRequired };

enum TORVOPlaylistGetFilesOption : Byte {
    gfoCheckExists, gfoCollapseVirtualFiles, gfoExcludeURL, gfoFileInfo, gfoSelected, gfoVisible
};
using TORVOPlaylistGetFilesOptions = TSet<TORVOPlaylistGetFilesOption>;

enum TORVOPlaylistSwitchState : Byte { pssUnchecked, pssChecked, pssMixed, pssUndefined };

enum TORVOPlaylistNextTrackSearchMode : Byte { ntsmNextAfterItem, ntsmNextAfterCursor, ntsmGetFirst };

// --- Entries ----------------------------------------------------------------------

class TORVOPlaylistItem : public TORVOPlaylistCustomItem, public virtual INUXObjectLinksSupport {
    DECLARE_CLASS(TORVOPlaylistItem, TORVOPlaylistCustomItem)
    NUX_NONCOUNTED_UNKNOWN
public:
    explicit TORVOPlaylistItem(TORVOPlaylistStorage* AStorage);
    // Tells the playlist that the entry goes, and leaves its group.
    void BeforeDestruction() override;

    bool CanBeAddedToPlayingQueue() const { return IsActive(); }
    void FlushFormattingCache();
    void FlushMark() { FMark = -1; }
    // A mark known without asking the music library, until the next flush.
    void SetMarkCache(Single AValue, bool AIsAutoSet)
    {
        FMark = AValue;
        FMarkIsAutoSet = AIsAutoSet;
    }
    // Selects the entry alone, focuses it and scrolls it into sight.
    void SetFocus();
    void ToggleSwitch() { SetIsActive(!IsActive()); }
    bool NeedUpdateInfo() const { return StreamInfo.Duration == 0 || StreamInfo.SampleRate == 0; }
    // The next tag scan reads the entry again.
    void UpdateInfoNeeded();

    Integer AbsoluteIndex() const;
    // Moves the entry.
    void SetAbsoluteIndex(Integer AValue);
    TORVOPlaylistGroup* Group() const { return FGroup; }
    void SetGroup(TORVOPlaylistGroup* AValue);
    Integer GroupIndex() const;
    Integer IndexInGroup() const;
    bool IsFirstInGroup() const;
    bool IsLastInGroup() const;
    bool IsPlayingItem() const;
    bool IsRemoteFile() const { return GetFlag(pifIsRemoteFile); }
    bool IsVisible() const;
    Integer PaintingIndex() const;
    Integer PlaybackQueueIndex() const { return FPlaybackQueueIndex; }
    // For the playback order and the loader only.
    void SetPlaybackQueueIndex(Integer AValue);
    bool Selected() const { return FSelected; }
    void SetSelected(bool AValue);
    TORVOPlaylistStorage* Storage() const { return FStorage; }
    // Moves the entry to the end of another playlist.
    void SetStorage(TORVOPlaylistStorage* AValue);
    // From the music library through the file manager, cached.
    Single Mark();
    bool MarkIsAutoSet();
    void SetMark(Single AValue);
    const UnicodeString& MainLineText();
    const UnicodeString& SecondaryLineText();
    UnicodeString TimeColumnData() const;

    // The tie-break key of one sort.
    Integer SortData = 0;

protected:
    void DoChanged() override;
    void DoGetFileDates(TDateTime& ACreation, TDateTime& AModification) override;
    void FileNameChanged() override;
    void FlagChanged(TORVOPlaylistItemFlag AFlag) override;

private:
    friend class TORVOPlaylistGroup;
    friend class TORVOPlaylistGroups;
    friend class TORVOPlaylistStorage;

    // Only from the main thread; reports from other threads are dropped.
    void Report(TORVOPlaylistStorageChanges AChanges);
    void ReadMark();

    TORVOPlaylistGroup* FGroup = nullptr;
    UnicodeString FMainLineText;
    UnicodeString FSecondaryLineText;
    TORVOPlaylistStorage* FStorage;
    Single FMark = -1; // negative: not read
    bool FMarkIsAutoSet = false;
    Integer FPlaybackQueueIndex = -1;
    bool FSelected = false;
};

// A list of entries. The playlist's own list owns them and keeps an index of
// positions and of playback order, so that lookups do not walk the list;
// other lists (group links, selections) own nothing.
class TORVOPlaylistItems : public TNUXObjectList<TORVOPlaylistItem> {
    DECLARE_CLASS(TORVOPlaylistItems, TNUXObjectList<TORVOPlaylistItem>)
public:
    explicit TORVOPlaylistItems(bool AOwnsObjects = false);

    void Append(const TORVOPlaylistItems* AList);
    // The folder all entries share, with its trailing delimiter.
    bool CalcCommonPath(UnicodeString& APath) const;
    // nullptr when out of range.
    TORVOPlaylistItem* First() const { return GetItem(0); }
    TORVOPlaylistItem* Last() const { return GetItem(Count() - 1); }
    TORVOPlaylistItem* GetItem(Integer AIndex) const;
    Integer IndexOf(TORVOPlaylistItem* const& AItem) const override;

    // The entry whose queue index is AIndex; the entry with the smallest
    // queue index above, or the largest below, the current one; nullptr when
    // there is none. Ties go to the earliest entry in list order.
    TORVOPlaylistItem* GetByPlaybackQueueIndex(Integer AIndex) const;
    TORVOPlaylistItem* GetNextInPlaybackQueue(Integer ACurrentIndex) const;
    TORVOPlaylistItem* GetPrevInPlaybackQueue(Integer ACurrentIndex) const;
    Integer GetMaxPlaybackQueue() const;
    // A queue index changed: the playback index is built again when asked.
    void PlaybackQueueChanged() { FQueueLookupValid = false; }

    // The first index at or after AStartIndex with that exact name, or -1.
    Integer Find(const UnicodeString& AFileName, Integer AStartIndex) const;
    TORVOPlaylistItem* Find(const UnicodeString& AFileName) const;
    void FlushFormattingCaches();
    // File dates and marks are read again.
    void FlushFileDatesAndMarks();

    // Moves without freeing, and reports one change.
    void MoveItem(Integer ACurIndex, Integer ANewIndex);
    // The same entries in a new order; one change.
    void Rearrange(const std::vector<TORVOPlaylistItem*>& AOrder);
    // Takes the entries out in one pass, then frees those the list owns in
    // the given order.
    void DeleteItems(const std::vector<TORVOPlaylistItem*>& AItems);

    // Any add, insert, remove, move or clear.
    TNotifyEvent OnChanged;

protected:
    void Notify(TORVOPlaylistItem* const& AItem, TListNotification AAction) override;
    void UpdateNotificationFlag() override;

private:
    struct TQueueEntry {
        Integer QueueIndex;
        Integer Position;
        TORVOPlaylistItem* Item;
        friend bool operator<(const TQueueEntry& a, const TQueueEntry& b)
        {
            return a.QueueIndex != b.QueueIndex ? a.QueueIndex < b.QueueIndex : a.Position < b.Position;
        }
    };
    void ListChanged();
    // The entries with a queue index, by queue index and then position.
    const std::vector<TQueueEntry>& QueueLookup() const;

    mutable std::unordered_map<const TORVOPlaylistItem*, Integer> FPositions;
    mutable bool FPositionsValid = false;
    mutable std::vector<TQueueEntry> FQueueLookup;
    mutable bool FQueueLookupValid = false;
    // Where the last next-entry answer stood in the lookup: a walk through
    // the queue asks for the entry after it.
    mutable size_t FLastNextPosition = 0;
};

// --- Groups -----------------------------------------------------------------------

class TORVOPlaylistGroup : public TNUXUnknownObject, public virtual INUXObjectLinksSupport {
    DECLARE_CLASS(TORVOPlaylistGroup, TNUXUnknownObject)
public:
    explicit TORVOPlaylistGroup(TORVOPlaylistGroups* AOwner);
    void BeforeDestruction() override;
    ~TORVOPlaylistGroup() override;

    // Deletes the group's entries from the playlist (not from disk).
    void Delete();
    void ToggleSelected() { SetSelected(!Selected()); }
    void ToggleSwitch() { SetSwitchState(!SwitchState()); }
    void ToggleExpand() { SetExpanded(!Expanded()); }
    void ResetInfo() { FDuration = -1; }

    // Milliseconds, summed when asked after a change.
    Int64 Duration();
    bool Expanded() const { return FExpanded; }
    void SetExpanded(bool AValue);
    const UnicodeString& Name() const { return FName; }
    Integer NameHash() const { return FNameHash; }
    // True for an empty group.
    bool Selected() const;
    void SetSelected(bool AValue);
    bool SwitchState() const { return SwitchStateEx() == pssChecked; }
    void SetSwitchState(bool AValue);
    TORVOPlaylistSwitchState SwitchStateEx() const;
    UnicodeString Title() const;
    Integer Index() const;
    TORVOPlaylistItems* Links() const { return FLinks; }
    TORVOPlaylistGroups* Owner() const { return FOwner; }
    TORVOPlaylistStorage* Storage() const;

private:
    friend class TORVOPlaylistGroups;
    friend class TORVOPlaylistStorage;
    void LinksChanged(TObject* Sender, TORVOPlaylistItem* const& AItem, TListNotification AAction) { FDuration = -1; }

    Int64 FDuration = -1;
    TORVOPlaylistItems* FLinks;
    TORVOPlaylistGroups* FOwner;
    Integer FSortingData = -1;
    bool FExpanded = true;
    UnicodeString FName;
    Integer FNameHash = 0;
};

class TORVOPlaylistGroups : public TNUXObjectList<TORVOPlaylistGroup> {
    DECLARE_CLASS(TORVOPlaylistGroups, TNUXObjectList<TORVOPlaylistGroup>)
public:
    explicit TORVOPlaylistGroups(TORVOPlaylistStorage* AStorage) : FStorage(AStorage) {}

    // A hash of 0 is computed from the name (ELF, ignoring case).
    TORVOPlaylistGroup* Add(const UnicodeString& AName, Integer ANameHash = 0);
    TORVOPlaylistGroup* Find(const UnicodeString& AName, Integer ANameHash) const;
    TORVOPlaylistGroup* Last() const { return Count() > 0 ? Items(Count() - 1) : nullptr; }
    // Unlinks every entry, frees every group.
    void Clear();
    void CollapseExpandAll(bool AValue);
    void ResetInfo();
    bool HasCollapsed() const;
    bool HasExpanded() const;
    // Frees the groups without entries and orders the rest by their first entry.
    void ValidateState();
    TORVOPlaylistStorage* Storage() const { return FStorage; }

    static Integer NameHashOf(const UnicodeString& AName);

private:
    TORVOPlaylistStorage* FStorage;
};

// --- Playlist ---------------------------------------------------------------------

struct TORVOPlaylistStorageFocusedObjectInfo {
    TObject* ObjectData = nullptr;
    TORVOPlaylistGroup* ObjectAsGroup = nullptr;
    TORVOPlaylistItem* ObjectAsItem = nullptr;
    TORVOPlaylistItem* NearItem = nullptr;
    Integer NearItemIndex = -1;
    bool Selected = false;

    void Reset() { *this = TORVOPlaylistStorageFocusedObjectInfo(); }
};

struct IORVOPlaylistStorageActivateListener : virtual IUnknown {
    DECLARE_INTERFACE(IORVOPlaylistStorageActivateListener, IUnknown, "{B96215CA-0B5F-4BE3-B1EF-E9A3487B1400}")
    virtual void StorageActivated(TORVOPlaylistStorage* AStorage) = 0;
};

struct IORVOPlaylistStorageChangeListener : virtual IUnknown {
    DECLARE_INTERFACE(IORVOPlaylistStorageChangeListener, IUnknown, "{B96215CA-0B5F-4BE3-B1EF-E9A3487B1401}")
    virtual void StorageChanged(TORVOPlaylistStorage* AStorage, TORVOPlaylistStorageChanges AChanges,
                                NativeInt AData) = 0;
};

struct IORVOPlaylistStorageRemoveListener : virtual IUnknown {
    DECLARE_INTERFACE(IORVOPlaylistStorageRemoveListener, IUnknown, "{B96215CA-0B5F-4BE3-B1EF-E9A3487B1402}")
    virtual void StorageRemoved(TORVOPlaylistStorage* AStorage) = 0;
};

struct IORVOPlaylistStorageScanningListener : virtual IUnknown {
    DECLARE_INTERFACE(IORVOPlaylistStorageScanningListener, IUnknown, "{B96215CA-0B5F-4BE3-B1EF-E9A3487B1403}")
    virtual void StorageScanningBegin(TORVOPlaylistStorage* AStorage) = 0;
    virtual void StorageScanningProgress(TORVOPlaylistStorage* AStorage) = 0;
    virtual void StorageScanningEnd(TORVOPlaylistStorage* AStorage, bool AHasChanges, bool ACanceled) = 0;
};

struct IORVOPlaylistStorageUpdateLockListener : virtual IUnknown {
    DECLARE_INTERFACE(IORVOPlaylistStorageUpdateLockListener, IUnknown, "{B96215CA-0B5F-4BE3-B1EF-E9A3487B1404}")
    virtual void StorageUpdateLockChanged(TORVOPlaylistStorage* AStorage) = 0;
};

// A drag source that hands out its selected entries (a new list the caller
// frees); false when it shows no playlist.
struct IORVOPlaylistStorageData : virtual IUnknown {
    DECLARE_INTERFACE(IORVOPlaylistStorageData, IUnknown, "{7720BDA6-F86E-44CB-9320-AEBC6D1C3BE2}")
    virtual bool GetSelection(TORVOPlaylistItems*& AList) = 0;
};

// The player's description of the entry that starts playing.
struct IORVOPlaybackQueueItemEx : virtual IUnknown {
    DECLARE_INTERFACE(IORVOPlaybackQueueItemEx, IUnknown, "{5AE0169F-0729-4922-8BCD-062574E17AB4}")
    virtual TORVOPlaylistItem* GetPlaylistItem() = 0;
    // The queue or the playlist whose order picked it.
    virtual bool WasTakenFrom(TObject* AObject) = 0;
    virtual void MarkAsTakenFromQueue() = 0;
};

class TORVOPlaylistStorageListeners : public TNUXListenerList {
    DECLARE_CLASS(TORVOPlaylistStorageListeners, TNUXListenerList)
public:
    explicit TORVOPlaylistStorageListeners(TORVOPlaylistStorage* AOwner) : FOwner(AOwner) {}
    void NotifyActivated();
    void NotifyChanges(TORVOPlaylistStorageChanges AChanges);
    void NotifyRemoving();
    void NotifyScanningBegins();
    void NotifyScanningProgress();
    void NotifyScanningEnd(bool AHasChanges, bool ACanceled);
    void NotifyUpdateLockChanged();

private:
    TORVOPlaylistStorage* FOwner;
};

// The contract of what fills a playlist automatically.
class TORVOPlaylistStorageAbstractPreimage : public TNUXUnknownPersistent, public virtual INUXObjectLinksSupport {
    DECLARE_CLASS(TORVOPlaylistStorageAbstractPreimage, TNUXUnknownPersistent)
public:
    void BeforeDestruction() override;
    // Same class and IsSameAs.
    bool Equals(TObject* Obj) const;
    virtual bool IsSameAs(TORVOPlaylistStorageAbstractPreimage* APreimage) const = 0;
    virtual void Changed() {}
    virtual void CheckAutoSync() = 0;
    virtual bool IsAutoSync() = 0;
    virtual bool IsEmpty() = 0;
    virtual bool IsReloading() = 0;
    virtual void Reload() = 0;

    TORVOPlaylistStorage* Storage() const { return FStorage; }
    void SetStorage(TORVOPlaylistStorage* AValue);

private:
    TORVOPlaylistStorage* FStorage = nullptr;
};

// Answers whether an entry goes (its file name and the entry).
using TORVOPlaylistStorageFilterProc = std::function<bool(const UnicodeString& AFileName, TORVOPlaylistItem* AItem)>;
// <0, 0 or >0 as the first entry sorts before, with or after the second.
using TORVOPlaylistStorageCompareProc = Integer (*)(TORVOPlaylistItem* AItem1, TORVOPlaylistItem* AItem2,
                                                    void* AUserData);
// Fills the entries' tie-break keys before a sort.
using TORVOPlaylistStoragePrepareSortDataProc = std::function<void(TORVOPlaylistItems* AItems)>;

inline constexpr const char16_t* PlaylistAutoName = u"<AutoName>";
inline constexpr const char16_t* SPlaylistSynchronizationError = u": Synchronization Error";

class TORVOPlaylistStorage : public TNUXUnknownObject,
                             public virtual IORVOPlaylistSettingsListener,
                             public virtual INUXObjectLinksSupport {
    DECLARE_CLASS(TORVOPlaylistStorage, TNUXUnknownObject)
public:
    explicit TORVOPlaylistStorage(TORVOPlaylistStorageManager* AManager);
    void BeforeDestruction() override;
    ~TORVOPlaylistStorage() override;

    // A new playlist without a file name; with one, its content is read on
    // first need.
    void Initialize(const UnicodeString& AName, const UnicodeString& AFileName);

    // --- Identity -----------------------------------------------------------------
    const UnicodeString& ID() const { return FID; }
    void SetID(const UnicodeString& AValue);
    const UnicodeString& Name() const { return FName; }
    // "<AutoName>" names the playlist from its content.
    void SetName(const UnicodeString& AValue);
    bool NameIsAutoSet() const { return FNameIsAutoSet; }
    Integer Index() const;
    void SetIndex(Integer AValue);
    const UnicodeString& FileName() const { return FFileName; }
    UnicodeString FileNameShort() const;
    bool IsActive() const;
    bool IsDefault() const;
    bool IsEmpty() const;
    bool IsInternalPlaylist() const;
    bool IsLocked() const { return FLockCount > 0; }
    bool IsScanning() const { return FState.Contains(pssScanning); }
    bool Loaded() const { return FLoaded; }
    bool Modified() const { return FModified; }
    void SetModified(bool AValue);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool AValue);
    bool CanClose() const { return !FReadOnly; }
    bool CanDelete(bool APhysically);
    bool CanEdit();
    bool AllowSaveContent() const;
    TORVOPlaylistSettings* Settings() const { return FSettings; }
    TORVOPlaylistStorageState State() const { return FState; }
    TORVOPlaylistStorageListeners* Listeners() const { return FListeners; }
    TORVOPlaylistStorageManager* Manager() const { return FManager; }
    TORVOPlaylistGroups* Groups() const { return FGroups; }
    TORVOPlaylistItems* Items() const { return FItems; }
    Integer ItemsCount() const { return FItems->Count(); }
    TORVOPlaylistItem* GetItem(Integer AIndex) const { return FItems->GetItem(AIndex); }

    // --- Update bracket and reporting --------------------------------------------
    void BeginUpdate();
    // The outermost end validates and reports until nothing is left.
    void EndUpdate();
    void Changed(TORVOPlaylistStorageChanges AChanges);
    void IncludeState(TORVOPlaylistStorageState AStates);
    void ValidateState(bool AForce);
    void DispatchChanges();
    // A bracket that also keeps the focus: Store opens it, Restore picks the
    // focus again and closes it. They nest.
    void StoreFocusState();
    void RestoreFocusState();

    // --- Adding ------------------------------------------------------------------
    bool Add(const UnicodeString& AObject, TORVOPlaylistStorageAddingOptions AOptions, Integer AInsertToIndex = -1);
    bool Add(TNUXStringList* AObjects, TORVOPlaylistStorageAddingOptions AOptions, Integer AInsertToIndex,
             Integer AObjectIndexToFocus);
    // Expands folders, shortcuts and playlist files through the file manager.
    bool Add(TNUXStringList* AObjects, TORVOPlaylistStorageAddingOptions AOptions,
             TORVOFileManagerExpandAttributes* AAttributes, Integer AInsertToIndex, Integer AObjectIndexToFocus);
    bool AddNoExpand(const UnicodeString& AFileName, TORVOPlaylistStorageAddingOptions AOptions,
                     Integer AInsertToIndex = -1);
    // Each line may carry an IKUBFileInfo that becomes the entry's info.
    bool AddNoExpand(TNUXStringList* AFiles, TORVOPlaylistStorageAddingOptions AOptions, Integer AInsertToIndex,
                     Integer AFileIndexToFocus);
    bool AddURL(const UnicodeString& URL, const UnicodeString& ADisplayName);
    // Below -1 a random position, -1 the end, else clamped.
    TORVOPlaylistItem* InsertItem(const UnicodeString& AFileName, IKUBFileInfo* AFileInfo, Integer AIndex);

    // --- Deleting ----------------------------------------------------------------
    virtual void Delete(const TORVOPlaylistStorageFilterProc& AFilterProc, bool APhysically, bool AAllowConfirmation);
    // Each line's object is the entry.
    virtual void DoDelete(TNUXStringList* AFiles, bool APhysically, bool AAllowConfirmation);
    virtual void DeleteSelected(bool APhysically);
    void DeleteItem(TORVOPlaylistItem* AItem, bool APhysically);
    void DeleteAll();
    void DeleteDuplicates();
    void DeleteNonActive(bool APhysically);
    void DeleteNonExists();
    void DeleteNonSelected();

    // --- Moving ------------------------------------------------------------------
    void MoveItem(TORVOPlaylistItem* AItem, Integer ANewIndex);
    // Inserts the entries at AIndex, a position before the move.
    void MoveItems(Integer AIndex, TORVOPlaylistItems* AItems);

    // --- Selection and focus --------------------------------------------------------
    void ClearSelection();
    // The caller frees the list.
    TORVOPlaylistItems* GetSelection();
    void GetSelection(TORVOPlaylistItems* AList);
    TObject* FocusedObject() const { return FFocusedObject; }
    // nullptr, an entry or a group of this playlist.
    void SetFocusedObject(TObject* AValue);
    TORVOPlaylistStorageFocusedObjectInfo FocusedObjectInfo() const;
    void ExpandCollapseAll(bool AExpand);
    void SetSwitchState(bool AState, bool ASelectedOnly = true);
    TORVOPlaylistSwitchState GetSwitchState(bool ASelectedOnly);
    void MarkSetToSelected(Single AValue);

    // --- Playback state -------------------------------------------------------------
    Integer PlaybackCursor() const { return FPlaybackCursor; }
    void SetPlaybackCursor(Integer AValue);
    Single PlaybackCursorAutoBookmark() const { return FPlaybackCursorAutoBookmark; }
    void SetPlaybackCursorAutoBookmark(Single AValue);
    bool PlaybackQueueShuffled() const { return FPlaybackQueueShuffled; }
    void SetPlaybackQueueShuffled(bool AValue);
    TORVOPlaylistItem* PlayingItem() const { return FItems->GetByPlaybackQueueIndex(FPlaybackCursor); }
    void SetPlayingItem(TORVOPlaylistItem* AValue);
    Integer PlayingItemIndex() const;
    void SetPlayingItemIndex(Integer AValue);

    // --- Content ----------------------------------------------------------------------
    void ContentNeeded();
    // Writes an internal playlist (one under the manager's StoragesPath) when
    // it is modified or its file is missing. Files outside that folder, and
    // files of other formats in it, are never written or deleted; without a
    // StoragesPath nothing is written.
    void ContentSave();
    // Saves first when there is something to keep, then deletes an empty
    // internal playlist's file or moves a non-empty one's to the trash.
    void DeleteStorageFile();
    // Through the format the extension names, saved atomically; False when
    // no format writes that extension.
    bool ExportToFile(const UnicodeString& AFileName);
    bool ExportToFile(const UnicodeString& AFileName, bool ASaveAbsolutePaths);
    // StoragesPath + the name made safe for a file name + ".orvopl4".
    UnicodeString GetDefaultFileName() const;
    bool FindFile(const UnicodeString& AFileName, TORVOPlaylistItem*& AItem);
    void GetFiles(TNUXStringList* AList, TORVOPlaylistGetFilesOptions AOptions);
    bool CopySelectedToClipBoard();
    bool CalcCommonPath(UnicodeString& APath) const { return FItems->CalcCommonPath(APath); }
    TORVOPlaylistSummary GetSummary();
    TORVOPlaylistStorageContentInfoEx ContentInfo();
    const UnicodeString& SortingTemplate() const { return FSortingTemplate; }

    // --- Naming -----------------------------------------------------------------------
    void CheckAutoName();
    void UpdateAutoName();
    UnicodeString GenerateAutoName();

    // --- Preimage ---------------------------------------------------------------------
    TORVOPlaylistStorageAbstractPreimage* Preimage() const { return FPreimage; }
    // The playlist owns it; the old one is freed.
    void SetPreimage(TORVOPlaylistStorageAbstractPreimage* AValue);
    // The first folder of a folders preimage, else empty.
    UnicodeString PreimageAsFile() const;
    // A folders preimage of that one folder (recursive); none for an empty
    // value or without the folders kind.
    void SetPreimageAsFile(const UnicodeString& AValue);
    bool CanReloadFromPreimage() const { return !FReadOnly && FPreimage; }
    void ReloadFromPreimage();
    // Makes the entries those of the list, in its order (each line may carry
    // an IKUBFileInfo), sorts them by the template and starts a smart scan.
    void SyncWithFileList(TNUXStringList* AFiles, const UnicodeString& ASortTemplate);

    // --- Grouping, sorting and playback order --------------------------------------
    void Regroup();
    // Without a group: the whole playlist in merged mode.
    void MergeGroup(TORVOPlaylistGroup* AGroup);
    // Single-threaded, with the caller's comparison.
    virtual void Sort(TORVOPlaylistStorageCompareProc AProc, void* AData);
    void SortByArtist() { SortByTemplate(u"%R"); }
    void SortByDuration() { SortByTemplate(u"%L"); }
    void SortByFileName() { SortByTemplate(u"%D %DN %TN %F"); }
    void SortByTitle() { SortByTemplate(u"%T"); }
    void SortByTemplate(const UnicodeString& ATemplate);
    void SortInvert();
    void SortRandomize();
    // Equal keys keep their order (the tie-break keys are the list positions
    // unless APrepareSortData fills them).
    void InternalSort(TORVOPlaylistStorageCompareProc ACompareProc, bool AInverted, bool AMultiThreaded, void* AData,
                      const TORVOPlaylistStoragePrepareSortDataProc& APrepareSortData);
    // An empty template only clears the sorting template.
    void InternalSortByTemplate(const UnicodeString& ATemplate);
    TORVOPlaylistItem* FindNext(TORVOPlaylistItem* ACurrentItem, TORVOPlaylistNextTrackSearchMode ASearchMode,
                                bool AForwardSearch);
    void RebuildPlaybackQueue(bool AFullRecreate, bool AKeepCursor);
    void NotifyPlayableItemChanged(IORVOPlaybackQueueItemEx* AInfo);

    // --- Scanning -----------------------------------------------------------------------
    void Scan(TORVOPlaylistStorageScanMode AMode);
    void ScanSelected();
    // Cancels the running scan and waits for it; its last main-thread step
    // may run meanwhile.
    void ScanStop();
    // The scan task's main-thread steps.
    void ScanningBegin();
    void ScanningProgress();
    void ScanningEnd(bool AHasChanges, bool ACanceled);
    Single ScanningProgressValue() const { return FScanningProgress; }
    void SetScanningProgressValue(Single AValue) { FScanningProgress = AValue; }

    // --- Notifications ------------------------------------------------------------------
    void FileMarkChanged(const UnicodeString& AFileName, Cardinal AFileNameHash, Single AMark);
    void FileRenamed(const UnicodeString& AOldFileName, Cardinal AFileNameHash, const UnicodeString& ANewFileName);
    void StatisticsChanged();
    void SettingsChanged(TORVOPlaylistSettingsChanges AChanges) override;

    // Kept for the playlist view.
    TPoint ViewerViewPort;
    bool ViewerViewPortAssigned = false;

protected:
    // The tag scan of one run; nullptr starts none (there is none without a
    // file manager).
    virtual TNUXTask* CreateScanTask(TORVOPlaylistStorageScanMode AMode);
    // What an entry reports; the items list's changes.
    void ItemsListChanged(TObject* Sender);
    // The file's groups, entries, summary, settings and preimage.
    void LoadContentFromFile();
    void SaveContent(TORVOPlaylistFormatCustomWriter* AWriter);
    void VisibleItemsChanged();
    void ClearContent();
    void InsertFiles(TNUXStringList* AFiles, TORVOPlaylistStorageAddingOptions AOptions, Integer AInsertToIndex,
                     Integer AFileIndexToFocus);
    Integer NormalizeInsertIndex(Integer AIndex) const;

private:
    friend class TORVOPlaylistItem;
    friend class TORVOPlaylistGroup;
    friend class TORVOPlaylistGroups;
    friend class TORVOPlaylistStorages;

    struct TFocusState {
        TORVOPlaylistStorageFocusedObjectInfo Info;
        Integer Count;
    };
    // Runs the body inside a bracket or a focus-keeping bracket; after an
    // error the bracket closes and the error passes on.
    template <class F>
    void Bracket(F&& ABody);
    template <class F>
    void FocusBracket(F&& ABody);
    void EndUpdateAfterError();
    void RestoreFocusStateAfterError();
    // An entry or group is going: no focus may point at it any more.
    void ObjectRemoving(TObject* AObject);
    void CheckIsMainThreadForReport() const;
    void RegroupRuns();
    void RegroupMerged();
    // Puts the entries group after group.
    void ArrangeByGroups();
    // After a name change: our own file moves to the new default name (made
    // unique) and keeps the old one when the move fails; any other file name
    // is forgotten, so the next save writes under the new name.
    void RenameStorageFile();

    TORVOPlaylistStorageChanges FChanges;
    UnicodeString FFileName;
    TObject* FFocusedObject = nullptr;
    TORVOPlaylistGroups* FGroups;
    UnicodeString FID;
    TORVOPlaylistStorageListeners* FListeners;
    bool FLoaded = true;
    Integer FLockCount = 0;
    TORVOPlaylistStorageManager* FManager;
    bool FModified = false;
    UnicodeString FName;
    TORVOPlaylistStorageAbstractPreimage* FPreimage = nullptr;
    bool FReadOnly = false;
    TORVOPlaylistSettings* FSettings;
    TORVOPlaylistSummary FSummary;
    TORVOPlaylistItems* FItems;
    bool FNameIsAutoSet = false;
    Integer FPlaybackCursor = -1;
    Single FPlaybackCursorAutoBookmark = 0;
    bool FPlaybackQueueShuffled = false;
    Single FScanningProgress = 0;
    TNUXTaskHandle FScanTask = 0;
    // Calls of the running scan into the main thread now on its stack.
    Integer FScanCallDepth = 0;
    bool FRescanAfterStoppedScan = false;
    UnicodeString FSortingTemplate;
    TORVOPlaylistStorageState FState;
    std::vector<TFocusState> FFocusStates; // innermost last
};

template <class F>
void TORVOPlaylistStorage::Bracket(F&& ABody)
{
    BeginUpdate();
    try {
        ABody();
    } catch (...) {
        EndUpdateAfterError();
        throw;
    }
    EndUpdate();
}

template <class F>
void TORVOPlaylistStorage::FocusBracket(F&& ABody)
{
    StoreFocusState();
    try {
        ABody();
    } catch (...) {
        RestoreFocusStateAfterError();
        throw;
    }
    RestoreFocusState();
}

// --- Manager ----------------------------------------------------------------------

class TORVOPlaylistStorages : public TNUXObjectList<TORVOPlaylistStorage> {
    DECLARE_CLASS(TORVOPlaylistStorages, TNUXObjectList<TORVOPlaylistStorage>)
public:
    TORVOPlaylistStorages() : TNUXObjectList<TORVOPlaylistStorage>(true) {}
    void PrepareForDestroying();
};

// The owner of the playlists and of the decisions a playlist asks for.
class TORVOPlaylistStorageManager : public TNUXUnknownObject {
    DECLARE_CLASS(TORVOPlaylistStorageManager, TNUXUnknownObject)
public:
    TORVOPlaylistStorageManager();
    // Frees every playlist, without saving.
    void BeforeDestruction() override;
    ~TORVOPlaylistStorageManager() override;

    // AID, or new GUID texts while it is empty or another playlist has it.
    UnicodeString MakeUniqueID(const UnicodeString& AID, const TORVOPlaylistStorage* AExcept = nullptr) const;
    TORVOPlaylistStorage* ActiveStorage() const { return FActiveStorage; }
    void SetActiveStorage(TORVOPlaylistStorage* AValue);
    bool IsDestroying() const { return FIsDestroying; }
    Integer StoragesCount() const { return FStorages->Count(); }
    TORVOPlaylistStorage* Storages(Integer AIndex) const { return FStorages->Items(AIndex); }
    TORVOPlaylistStorages* StorageList() const { return FStorages; }
    // With its trailing delimiter; empty: every playlist file is the user's own.
    const UnicodeString& StoragesPath() const { return FStoragesPath; }
    void SetStoragesPath(const UnicodeString& AValue) { FStoragesPath = AValue; }

    // The active playlist's listeners hear that it became active.
    virtual void DoActiveStorageChanged();
    virtual bool DoConfirmDeletion(TORVOPlaylistStorage* AStorage, TNUXStringList* AFiles, bool APhysically) = 0;
    virtual void DoDeletePlayingItem(bool APhysically, TORVOPlaylistItem* AItem, bool& AJumpToNextTrack) = 0;
    // A playlist (play from its start) or an entry.
    virtual void DoPlaybackRequest(TObject* AObject) = 0;
    virtual void DoPlaybackRequestAfterDeletion(TORVOPlaylistStorage* AStorage) = 0;
    virtual void DoStoragePositionChanged(TORVOPlaylistStorage* AStorage, Integer ANewIndex) = 0;
    virtual void DoAddToQueue(TORVOPlaylistItems* AItems) = 0;
    virtual void DoItemRemoving(TORVOPlaylistItem* AItem) = 0;
    virtual void DoStorageClearing(TORVOPlaylistStorage* AStorage) = 0;

private:
    TORVOPlaylistStorage* FActiveStorage = nullptr;
    bool FIsDestroying = false;
    UnicodeString FStoragesPath;
    TORVOPlaylistStorages* FStorages;
};
