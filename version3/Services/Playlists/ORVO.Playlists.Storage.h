#pragma once
// The rows of a playlist: its items (one file or URL each, with selection,
// playback index, mark and cached display texts), the lists they stand in,
// the groups of items that share a key, and the two ways of building the
// groups (by runs of equal keys, or merging all equal keys). The playlist
// owns items and groups; what the rows ask of it is the contract of
// TORVOCustomPlaylistStorage. Main thread only.
#include "platform/rtl/Set.h"
#include "version3/NUX/NUX.Classes.h"
#include "version3/Services/Playlists/ORVO.Playlists.Settings.h"
#include "version3/Services/Playlists/ORVO.Playlists.Types.h"

namespace v3 {

class TORVOCustomPlaylistStorage;
class TORVOPlaylistGroup;
class TORVOPlaylistGroups;

// What changed in a playlist, as its listeners hear it.
enum TORVOPlaylistChange : Byte {
    pscName, pscSelection, pscPlaybackCursor, pscVisibleItems, pscTrackInfo, pscReadOnly, pscSwitch,
    pscDeadState, pscFocus, pscStatistic, pscPreimage
};
// What a playlist has left to do when it validates.
enum TORVOPlaylistState : Byte {
    pssRegroupNeeded, pssUpdateVisibleItemsNeeded, pssDestroying, pssValidating, pssRemoving, pssScanning, pssRescanNeeded
};

enum TORVOPlaylistSwitchState : Byte { pssUnchecked, pssChecked, pssMixed };

class TORVOPlaylistItem : public TORVOPlaylistCustomItem {
    DECLARE_CLASS(TORVOPlaylistItem, TORVOPlaylistCustomItem)
public:
    explicit TORVOPlaylistItem(TORVOCustomPlaylistStorage* AStorage);
    ~TORVOPlaylistItem() override;

    TORVOCustomPlaylistStorage* Storage() const { return FStorage; }
    TORVOPlaylistGroup* Group() const { return FGroup; }
    // Leaves the old group's list and joins the new one's; nil leaves only.
    void SetGroup(TORVOPlaylistGroup* AGroup);
    bool Selected() const { return FSelected; }
    // 0 deselects, 1 selects, 2 inverts; a selected item's group expands.
    void SetSelected(Integer AMode);
    // Deselects every item, then selects and focuses this one.
    void SetFocus();
    void ToggleSwitch() { SetFlag(pifSwitch, !HasFlag(pifSwitch)); }

    Integer GetIndex() const;
    Integer GetVisibleIndex() const;
    // The playlist position without a group.
    Integer GetIndexInGroup() const;
    // The shown number minus 1: through the playlist or within the group.
    Integer GetDisplayIndex() const;
    bool IsFirstInGroup() const;
    bool IsLastInGroup() const;
    bool IsPlaying() const;

    void FlushFormattingCache();
    const UnicodeString& GetLine1Text();
    UnicodeString GetLine2Text();
    UnicodeString GetDurationText() const;
    // 0 without a mark store; read from the store once.
    Single GetMark();
    bool IsMarkSetByUser();
    // False without a mark store.
    bool SetMark(Single AValue);
    // The mark as shown, without asking the file manager to store it.
    void SetMarkState(Single AValue, bool ASetByUser);

    Integer PlaybackIndex = -1; // -1: not placed
    // An object the view attaches; freed with the item.
    TObject* ViewData = nullptr;

    // Starts fetching what passes over the items read of this one into the
    // cache: the state flags (just before PlaybackIndex) through the group key.
    void Prefetch() const
    {
        const char* hot = reinterpret_cast<const char*>(&PlaybackIndex);
        __builtin_prefetch(hot - 32);
        __builtin_prefetch(hot + 32);
        __builtin_prefetch(&FGroupKey + 1);
    }

protected:
    TKUBCustomFileInfo* CreateNew() const override { return new TORVOPlaylistItem(FStorage); }
    // File information changed: only on the main thread.
    void DoChanged() override;
    void StateChanged(Byte AFlag) override;

private:
    friend class TORVOPlaylistGroup;
    friend class TORVOCustomPlaylistStorage;
    void SetSelectedValue(bool AValue);
    void ReadMark();
    // Lines made before the playlist's last flush are made again.
    void CheckLinesGeneration();

    // What the regrouping, the visible rows and the playback queue read of
    // every item comes first, beside the state flags and PlaybackIndex: a
    // pass over the items in any order takes one or two cache lines of each.
    TORVOPlaylistGroup* FGroup = nullptr;
    // The group key the last regrouping made, its hash and whether it is all
    // ASCII, until the item changes.
    Cardinal FGroupKeyHash = 0;
    bool FHasGroupKey = false;
    bool FGroupKeyASCII = false;
    bool FSelected = false;
    bool FMarkSetByUser = false;
    UnicodeString FGroupKey;
    TORVOCustomPlaylistStorage* FStorage;
    Single FMark = -1; // -1: not read yet
    // The line texts hold while this is the playlist's lines generation.
    UInt64 FLinesGeneration = 0;
    UnicodeString FLine1, FLine2;
};

// The playlist's own list owns its items, a group's does not; OnChanged is
// the owner's notification.
class TORVOPlaylistItems : public TNUXObjectList {
    DECLARE_CLASS(TORVOPlaylistItems, TNUXObjectList)
public:
    explicit TORVOPlaylistItems(bool AOwnsObjects) : TNUXObjectList(AOwnsObjects) {}

    // Nil out of range.
    TORVOPlaylistItem* GetItem(Integer AIndex) const;
    // The item at AIndex (a valid one) in a walk up the list; the item some
    // places on starts coming into the cache, as a sorted list's items lie
    // anywhere in memory.
    TORVOPlaylistItem* WalkTo(Integer AIndex) const
    {
        void* const* list = List();
        if (AIndex + WalkAhead < Count())
            static_cast<const TORVOPlaylistItem*>(list[AIndex + WalkAhead])->Prefetch();
        return static_cast<TORVOPlaylistItem*>(list[AIndex]);
    }
    TORVOPlaylistItem* First() const { return GetItem(0); }
    TORVOPlaylistItem* Last() const { return GetItem(Count() - 1); }
    void Append(const TORVOPlaylistItems* AItems);
    void ChangeSelection(Integer AMode);
    void FlushFormattingCache();
    // The folder all items share (with its trailing delimiter); False with
    // "" when they share none or the list is empty.
    bool CalcCommonPath(UnicodeString& APath) const;
    // Nil for an index below -1 or one no item has.
    TORVOPlaylistItem* GetByPlaybackQueueIndex(Integer AIndex) const;
    // The smallest playback index from AIndex + 1 on; the first of equal ones.
    TORVOPlaylistItem* GetNextInPlaybackQueue(Integer AIndex) const;

private:
    static constexpr Integer WalkAhead = 16;
};

class TORVOPlaylistGroup : public TObject {
    DECLARE_CLASS(TORVOPlaylistGroup, TObject)
public:
    explicit TORVOPlaylistGroup(TORVOPlaylistGroups* AGroups);
    ~TORVOPlaylistGroup() override;

    // The key as formatted, also the caption's source; Key is its hash.
    UnicodeString Name;
    Cardinal Key = 0;
    TORVOPlaylistItems* Items() const { return FItems; }
    TORVOPlaylistGroups* Groups() const { return FGroups; }
    TORVOCustomPlaylistStorage* GetStorage() const;
    Integer GetIndex() const;

    void ResetInfo() { FDuration = -1; }
    // The members' durations in milliseconds.
    Int64 GetDuration();
    UnicodeString GetCaption() const;

    bool Expanded() const { return FExpanded; }
    // Collapsing a group whose members are not all selected deselects them.
    void SetExpanded(bool AValue);
    void ToggleExpand() { SetExpanded(!FExpanded); }
    bool IsAllSelected() const;
    // Writes every member's selection at once, reported once.
    void SetSelected(bool AValue);
    TORVOPlaylistSwitchState GetSwitchState() const;
    bool IsAllSwitched() const { return GetSwitchState() == pssChecked; }
    void SetSwitched(bool AValue);
    void ToggleSwitch() { SetSwitched(!IsAllSwitched()); }
    // Every member leaves at once.
    void DetachItems();

    // An object the view attaches; freed with the group.
    TObject* ViewData = nullptr;

private:
    friend class TORVOPlaylistGroups;
    friend class TORVOCustomPlaylistStorage;

    TORVOPlaylistGroups* FGroups;
    TORVOPlaylistItems* FItems;
    bool FExpanded = true;
    Int64 FDuration = -1;     // -1: not computed yet
    Integer FSortPosition = -1; // the first member's playlist index
};

// Owns its groups.
class TORVOPlaylistGroups : public TNUXObjectList {
    DECLARE_CLASS(TORVOPlaylistGroups, TNUXObjectList)
public:
    explicit TORVOPlaylistGroups(TORVOCustomPlaylistStorage* AStorage) : FStorage(AStorage) {}

    TORVOCustomPlaylistStorage* Storage() const { return FStorage; }
    TORVOPlaylistGroup* GetItem(Integer AIndex) const;
    TORVOPlaylistGroup* Last() const { return GetItem(Count() - 1); }
    // Appended; a key of 0 is the name's hash.
    TORVOPlaylistGroup* Add(const UnicodeString& AName, Cardinal AKey);
    // The first group of the key whose name equals AName ignoring case.
    TORVOPlaylistGroup* Find(const UnicodeString& AName, Cardinal AKey) const;
    void Clear() override;
    // Every group lets its members go; the groups stay.
    void DetachItems();
    void CollapseExpandAll(bool AExpanded);
    void ResetInfo();
    // Frees the groups without members and orders the others by their first
    // member's position.
    void ValidateState();

private:
    friend class TORVOCustomPlaylistStorage;
    // Frees the first ACount groups (empty ones) and moves the rest down at once.
    void DeleteLeading(Integer ACount);

    TORVOCustomPlaylistStorage* FStorage;
};

// The hash of a group key: ELF over the first 64 characters upper-cased.
Cardinal ORVOPlaylistGroupKeyOf(const UnicodeString& AName);

// What the rows ask of the playlist that owns them; the playlist storage
// implements it.
class TORVOCustomPlaylistStorage : public TNUXUnknownObject {
    DECLARE_CLASS(TORVOCustomPlaylistStorage, TNUXUnknownObject)
public:
    TORVOCustomPlaylistStorage();
    ~TORVOCustomPlaylistStorage() override;

    TORVOPlaylistItems* Items() const { return FItems; }
    TORVOPlaylistGroups* Groups() const { return FGroups; }
    virtual TORVOPlaylistSettings* Settings() const = 0;
    virtual Integer PlaybackCursor() const = 0;
    virtual void BeginChanges() = 0;
    virtual void EndChanges() = 0;
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    virtual void Changed(TORVOPlaylistChange AChange) = 0;
    virtual void AddState(TORVOPlaylistState AState) = 0;
    virtual void SetFocusedItem(TORVOPlaylistItem* AItem) = 0;
    // -1 for an item that is not shown.
    virtual Integer VisibleIndexOf(const TORVOPlaylistItem* AItem) const = 0;
    // A group's expansion changed: the visible rows are rebuilt and reported.
    virtual void UpdateVisibleItems() = 0;
    // An item is about to be freed (also while the playlist is).
    virtual void ItemRemoving(TORVOPlaylistItem* AItem) {}
    // The playlist item formatter with its display options.
    virtual UnicodeString FormatItem(const UnicodeString& ATemplate, TORVOPlaylistItem* AItem,
                                     Byte ADisplayOptions) = 0;

    // Builds the groups by sequence or, with psfMergeGroups, by merging.
    void Regroup();
    // Every item's line texts are made again when next asked: one step for
    // the whole playlist, however many items it has.
    void FlushFormattingCaches() { ++FLinesGeneration; }
    UInt64 LinesGeneration() const { return FLinesGeneration; }

protected:
    // The own list changed: an item added, removed or extracted.
    virtual void ItemListChanged() {}

private:
    void RegroupSequential(const UnicodeString& AFormat);
    void RegroupMerging(const UnicodeString& AFormat);
    // An item's key is made once and kept until the item or the group format
    // changes (a reordering keeps them), unless the format holds the item's
    // number. The item holds the key and its hash.
    void MakeGroupKey(TORVOPlaylistItem* AItem, const UnicodeString& AFormat);

    TORVOPlaylistItems* FItems;
    TORVOPlaylistGroups* FGroups;
    UnicodeString FGroupKeysFormat; // the format the kept keys come from
    bool FKeepGroupKeys = false;
    UInt64 FLinesGeneration = 1;
};

} // namespace v3
