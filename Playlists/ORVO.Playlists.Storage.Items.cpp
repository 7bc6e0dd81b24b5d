// Entries, entry lists and groups of a playlist.
#include <algorithm>
#include <unordered_set>

#include "Media/ORVO.FileManager.FileURI.h"
#include "Media/ORVO.FileManager.h"
#include "NUX/Base/NUX.Hashes.h"
#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "Playlists/ORVO.Playlists.Storage.Helpers.h"
#include "Playlists/ORVO.Playlists.Storage.h"

// Holds a playlist's entries in list order, ties them to groups and answers lookups by position,
// file name and playback queue index. An entry belongs to its storage's list and points to at most
// one group, whose own list only refers back to it; both sides are kept in step when an entry
// changes group. Changes to an entry go up to the storage as change sets, while list changes pass
// through the list's notification, which marks the lookup caches stale so the next query rebuilds
// them. Once entries have been regrouped or reordered, the group list has to be validated to drop
// empty groups and restore their order.
IMPLEMENT_CLASS(TORVOPlaylistItem, [](TClassBuilder<TORVOPlaylistItem>& c) { c.Implements<INUXObjectLinksSupport>(); })
IMPLEMENT_CLASS(TORVOPlaylistItems)
IMPLEMENT_CLASS(TORVOPlaylistGroup, [](TClassBuilder<TORVOPlaylistGroup>& c) {
    c.Implements<INUXObjectLinksSupport>();
})
IMPLEMENT_CLASS(TORVOPlaylistGroups)

namespace {
// Lists this short are searched directly rather than through an index.
constexpr Integer PlaylistIndexedListMinimum = 32;
} // namespace

// --- Entry ----------------------------------------------------------------------

TORVOPlaylistItem::TORVOPlaylistItem(TORVOPlaylistStorage* AStorage) : FStorage(AStorage) {}

// The storage and the manager hear of the removal while the entry still has its group and file
// name; only then does it leave the group's links, which would otherwise keep a dangling pointer.
void TORVOPlaylistItem::BeforeDestruction()
{
    TNUXObjectLinks::Release(this);
    FStorage->ObjectRemoving(this);
    FStorage->FManager->DoItemRemoving(this);
    SetGroup(nullptr);
    TORVOPlaylistCustomItem::BeforeDestruction();
}

void TORVOPlaylistItem::Report(TORVOPlaylistStorageChanges AChanges)
{
    if (!IsMainThread())
        return;
    // Group keys are made from entry data, so changed track information may place the entry in
    // another group.
    if (AChanges.Contains(pscTrackInfo))
        FStorage->IncludeState({pssRegroupNeeded});
    FStorage->Changed(AChanges);
}

void TORVOPlaylistItem::DoChanged()
{
    // A tag scan writes entries from its pool thread; the line caches belong
    // to the main thread, and the scan's end refreshes them.
    if (!IsMainThread())
        return;
    // Flushed before the report, so that whoever reacts to it by asking for a line gets newly
    // formatted text.
    FlushFormattingCache();
    Report({pscTrackInfo});
}

// When the attributes can't be read, both dates keep the values the caller passed in.
void TORVOPlaylistItem::DoGetFileDates(TDateTime& ACreation, TDateTime& AModification)
{
    TORVOFileAttributes attrs;
    if (FileManagerAssigned() && FileManagerInstance()->FileGetAttrs(FileName(), attrs)) {
        ACreation = attrs.TimeCreation;
        AModification = attrs.TimeLastWrite;
    }
}

void TORVOPlaylistItem::FileNameChanged()
{
    TORVOPlaylistCustomItem::FileNameChanged();
    SetFlag(pifIsRemoteFile, IsURL() && ORVOIsRemoteFile(FileName()));
    // A negative mark means not read yet, so the next ReadMark asks for the mark of the new file.
    FMark = -1;
}

// Flags other than these two, such as the remote flag set in FileNameChanged, change without a
// report.
void TORVOPlaylistItem::FlagChanged(TORVOPlaylistItemFlag AFlag)
{
    if (AFlag == pifIsActive)
        Report({pscSwitch});
    else if (AFlag == pifIsDead)
        Report({pscDeadState});
}

void TORVOPlaylistItem::FlushFormattingCache()
{
    FMainLineText.clear();
    FSecondaryLineText.clear();
}

void TORVOPlaylistItem::SetFocus()
{
    FStorage->Bracket([&] {
        // The old selection has to go before SetSelected below, or it would be wiped together with
        // this entry's own.
        FStorage->ClearSelection();
        FStorage->SetFocusedObject(this);
        FStorage->Changed({pscFocus, pscMakeVisible});
        SetSelected(true);
    });
}

void TORVOPlaylistItem::UpdateInfoNeeded()
{
    StreamInfo.Duration = 0;
    SetFileSize(0);
}

Integer TORVOPlaylistItem::AbsoluteIndex() const { return FStorage->FItems->IndexOf(const_cast<TORVOPlaylistItem*>(this)); }

void TORVOPlaylistItem::SetAbsoluteIndex(Integer AValue) { FStorage->MoveItem(this, AValue); }

// Moves the entry between groups and keeps FGroup and the groups' links in agreement. The entry is
// appended to the new group's links whatever its list position; setting the same group again
// returns early and so keeps its place there.
void TORVOPlaylistItem::SetGroup(TORVOPlaylistGroup* AValue)
{
    if (FGroup == AValue)
        return;
    if (FGroup) {
        // Entries leave from the end far more often than from the front.
        TORVOPlaylistItems* links = FGroup->Links();
        for (Integer i = links->Count() - 1; i >= 0; --i)
            if (links->Items(i) == this) {
                links->Delete(i);
                break;
            }
    }
    FGroup = AValue;
    if (FGroup)
        FGroup->Links()->Add(this);
}

Integer TORVOPlaylistItem::GroupIndex() const { return FGroup ? FGroup->Index() : -1; }

// An entry without a group counts by its position in the whole playlist.
Integer TORVOPlaylistItem::IndexInGroup() const
{
    return FGroup ? FGroup->Links()->IndexOf(const_cast<TORVOPlaylistItem*>(this)) : AbsoluteIndex();
}

bool TORVOPlaylistItem::IsFirstInGroup() const { return FGroup && FGroup->Links()->First() == this; }

bool TORVOPlaylistItem::IsLastInGroup() const { return FGroup && FGroup->Links()->Last() == this; }

// Without a cursor nothing plays, whatever the entry's queue index.
bool TORVOPlaylistItem::IsPlayingItem() const
{
    // An unqueued entry has queue index -1, which would equal a cursor of -1 if the cursor were
    // not tested first.
    return FStorage->PlaybackCursor() >= 0 && FPlaybackQueueIndex == FStorage->PlaybackCursor();
}

bool TORVOPlaylistItem::IsVisible() const { return !FGroup || FGroup->Expanded(); }

Integer TORVOPlaylistItem::PaintingIndex() const
{
    return FStorage->Settings()->AbsoluteNumeration() ? AbsoluteIndex() : IndexInGroup();
}

void TORVOPlaylistItem::SetPlaybackQueueIndex(Integer AValue)
{
    if (FPlaybackQueueIndex == AValue)
        return;
    FPlaybackQueueIndex = AValue;
    // Goes to the playlist's own list alone; a group's links are not told, which is why
    // QueueLookup never keeps its table for them.
    FStorage->FItems->PlaybackQueueChanged();
}

void TORVOPlaylistItem::SetSelected(bool AValue)
{
    if (FSelected == AValue)
        return;
    FSelected = AValue;
    // A collapsed group is selected as a whole or not at all, so selecting a single entry opens
    // its group first.
    if (AValue && FGroup && !FGroup->Expanded())
        FGroup->SetExpanded(true);
    Report({pscSelection});
}

// Hands the entry over to another playlist, at the end of its list and without a group. Null or
// the present storage changes nothing.
void TORVOPlaylistItem::SetStorage(TORVOPlaylistStorage* AValue)
{
    if (!AValue || AValue == FStorage)
        return;
    // The group belongs to the old storage, so the entry leaves it before FStorage changes.
    SetGroup(nullptr);
    FStorage->ObjectRemoving(this);
    // Extract takes the entry out without freeing it, as the list owns its entries; ownership
    // passes to the new list with Add.
    FStorage->FItems->Extract(this);
    FStorage = AValue;
    FStorage->FItems->Add(this);
}

void TORVOPlaylistItem::ReadMark()
{
    if (FMark >= 0)
        return;
    TORVOFileMark mark;
    if (!FileManagerAssigned() || !FileManagerInstance()->FileGetMark(FileName(), mark))
        mark = TORVOFileMark();
    // A failed read stores the default mark as well, so the file is not asked again on every call.
    FMark = mark.Value;
    FMarkIsAutoSet = mark.ValueIsAutoSet;
}

Single TORVOPlaylistItem::Mark()
{
    // Returns before ReadMark, so FMark stays unread and the real mark can still be fetched once a
    // music library is there.
    if (!FileManagerAssigned() || !FileManagerInstance()->MusicLibrary())
        return 0;
    ReadMark();
    return FMark;
}

bool TORVOPlaylistItem::MarkIsAutoSet()
{
    // Called for its side effect: reading the mark also fills FMarkIsAutoSet.
    Mark();
    return FMarkIsAutoSet;
}

void TORVOPlaylistItem::SetMark(Single AValue)
{
    if (FileManagerAssigned())
        FileManagerInstance()->FileSetMark(FileName(), AValue);
}

// Formats on first use and keeps the text until the cache is flushed. Empty text counts as not
// cached, so a template that yields nothing is evaluated at each call. The reference points into
// the entry and its text changes with the next flush and read.
const UnicodeString& TORVOPlaylistItem::MainLineText()
{
    if (FMainLineText.empty())
        FMainLineText = FormatItem(FStorage->Settings()->FormatMainLine(), this, {fsFormatValues});
    return FMainLineText;
}

const UnicodeString& TORVOPlaylistItem::SecondaryLineText()
{
    static const UnicodeString NotFound = u"< not found >";
    // The dead and remote cases come before the cache and are not stored in it, so a change of
    // either state shows without a flush. A dead remote entry shows as not found.
    if (IsDead())
        return NotFound;
    if (IsRemoteFile())
        return FileName();
    if (FSecondaryLineText.empty())
        FSecondaryLineText = FormatItem(FStorage->Settings()->FormatSecondLine(), this, {fsFormatValues});
    return FSecondaryLineText;
}

UnicodeString TORVOPlaylistItem::TimeColumnData() const
{
    const Integer duration = Integer(StreamInfo.Duration);
    if (duration > 0)
        return TNUXTimeFormat::Format(duration, {ftpSeconds, ftpMinutes, ftpHours, ftpDays}, true);
    // A URL without a known duration is shown as a radio stream; a plain file without one leaves
    // the column empty.
    return IsURL() ? UnicodeString(u"Radio") : UnicodeString();
}

// --- Entry list -----------------------------------------------------------------

TORVOPlaylistItems::TORVOPlaylistItems(bool AOwnsObjects) : TNUXObjectList<TORVOPlaylistItem>(AOwnsObjects)
{
    UpdateNotificationFlag();
}

void TORVOPlaylistItems::UpdateNotificationFlag()
{
    // Every change reaches Notify, which keeps the indexes honest.
    FNotifications = true;
}

void TORVOPlaylistItems::Notify(TORVOPlaylistItem* const& AItem, TListNotification AAction)
{
    // The caches are marked stale and OnChanged is called before the base class acts, because that
    // is where an owning list frees a deleted entry.
    ListChanged();
    inherited::Notify(AItem, AAction);
}

void TORVOPlaylistItems::ListChanged()
{
    // Only flags are cleared here; the tables are rebuilt at the next lookup, so a long run of
    // changes costs one rebuild.
    FPositionsValid = false;
    FQueueLookupValid = false;
    CallNotifyEvent(this, OnChanged);
}

TORVOPlaylistItem* TORVOPlaylistItems::GetItem(Integer AIndex) const
{
    return AIndex >= 0 && AIndex < Count() ? Items(AIndex) : nullptr;
}

// Gives the first position of the entry, or -1. Longer lists use a table from entry to position,
// rebuilt here when stale, so even this const call may write to the list's caches.
Integer TORVOPlaylistItems::IndexOf(TORVOPlaylistItem* const& AItem) const
{
    if (Count() < PlaylistIndexedListMinimum)
        return inherited::IndexOf(AItem);
    if (!FPositionsValid) {
        FPositions.clear();
        FPositions.reserve(size_t(Count()));
        // The first position of an entry listed twice.
        for (Integer i = Count() - 1; i >= 0; --i)
            FPositions[Items(i)] = i;
        FPositionsValid = true;
    }
    auto it = FPositions.find(AItem);
    return it == FPositions.end() ? -1 : it->second;
}

void TORVOPlaylistItems::Append(const TORVOPlaylistItems* AList)
{
    // Room for both lists is made once, so the Adds below need not grow the storage repeatedly; a
    // larger existing capacity is kept.
    SetCapacity(std::max(Capacity(), Count() + AList->Count()));
    for (TORVOPlaylistItem* item : *AList)
        Add(item);
}

// Finds the folder shared by all entries, false if there is none or the list is empty. Entries in
// C:\Music\A and C:\Music\B give C:\Music. For an entry inside a container file, the container's
// own name stands for the folder, so tracks of one container have that container in common.
bool TORVOPlaylistItems::CalcCommonPath(UnicodeString& APath) const
{
    APath.clear();
    auto folderOf = [](TORVOPlaylistItem* AItem) {
        UnicodeString container;
        if (TORVOFileURI::TryExtractContainerFileName(AItem->FileName(), container))
            return container;
        return WideExtractFilePath(AItem->FileName());
    };
    if (Count() == 0)
        return false;
    APath = folderOf(First());
    for (Integer i = 1; i < Count() && !APath.empty(); ++i)
        WideReduceToCommonPath(APath, folderOf(Items(i)));
    return !APath.empty();
}

// Lists the queued entries by queue index, then by list position. Queue indexes 5, -1 and 2 at
// positions 0, 1 and 2 give the pairs (2, 2) and (5, 0); the entry with -1 is not in the queue and
// is left out.
const std::vector<TORVOPlaylistItems::TQueueEntry>& TORVOPlaylistItems::QueueLookup() const
{
    if (!FQueueLookupValid || !OwnsObjects()) {
        FQueueLookup.clear();
        for (Integer i = 0; i < Count(); ++i)
            if (Items(i)->PlaybackQueueIndex() != -1)
                FQueueLookup.push_back({Items(i)->PlaybackQueueIndex(), i, Items(i)});
        std::sort(FQueueLookup.begin(), FQueueLookup.end());
        // Only the playlist's own list hears of every queue index change.
        FQueueLookupValid = OwnsObjects();
    }
    return FQueueLookup;
}

TORVOPlaylistItem* TORVOPlaylistItems::GetByPlaybackQueueIndex(Integer AIndex) const
{
    if (AIndex < 0)
        return nullptr;
    const auto& lookup = QueueLookup();
    // Position -1 sorts before every real one, so among entries sharing the index the search lands
    // on the earliest in the list.
    auto it = std::lower_bound(lookup.begin(), lookup.end(), TQueueEntry{AIndex, -1, nullptr});
    return it != lookup.end() && it->QueueIndex == AIndex ? it->Item : nullptr;
}

// Finds the nearest entry after the given index, skipping gaps: with indexes 2, 5 and 9, a current
// index of 5 gives the target 6 and the entry at 9. A current index of -1 starts at the front of
// the queue.
TORVOPlaylistItem* TORVOPlaylistItems::GetNextInPlaybackQueue(Integer ACurrentIndex) const
{
    const Int64 target = Int64(ACurrentIndex) + 1;
    if (target < -1)
        return nullptr;
    const auto& lookup = QueueLookup();
    // The first entry at or above the target, which follows the last answer
    // when that lies below the target.
    size_t next = FLastNextPosition + 1;
    // Playing straight through asks for each successor in turn, so the slot after the last answer
    // is tried first. Both neighbours are checked against the target, so an outdated
    // FLastNextPosition only leads to the binary search.
    if (!(next < lookup.size() && lookup[next - 1].QueueIndex < target && lookup[next].QueueIndex >= target))
        next = size_t(std::lower_bound(lookup.begin(), lookup.end(), TQueueEntry{Integer(target), -1, nullptr}) -
                      lookup.begin());
    if (next == lookup.size())
        return nullptr;
    FLastNextPosition = next;
    return lookup[next].Item;
}

// Mirrors the forward search. With indexes 2, 5, 5 and 9 and a current index of 9, the target is
// 8, the last index not above it is 5, and the earlier of the two entries at 5 is returned. From
// index 0 there is nothing before, hence null.
TORVOPlaylistItem* TORVOPlaylistItems::GetPrevInPlaybackQueue(Integer ACurrentIndex) const
{
    const Int64 target = Int64(ACurrentIndex) - 1;
    if (target < -1)
        return nullptr;
    const auto& lookup = QueueLookup();
    // The last queue index not above the target, then its earliest entry.
    auto it = std::upper_bound(lookup.begin(), lookup.end(), TQueueEntry{Integer(target), INT32_MAX, nullptr});
    if (it == lookup.begin())
        return nullptr;
    const Integer found = std::prev(it)->QueueIndex;
    return std::lower_bound(lookup.begin(), it, TQueueEntry{found, -1, nullptr})->Item;
}

Integer TORVOPlaylistItems::GetMaxPlaybackQueue() const
{
    // Stays -1 for an empty list or one without queued entries, so result + 1 is a free index
    // either way.
    Integer result = -1;
    for (TORVOPlaylistItem* item : *this)
        result = std::max(result, item->PlaybackQueueIndex());
    return result;
}

Integer TORVOPlaylistItems::Find(const UnicodeString& AFileName, Integer AStartIndex) const
{
    // Hashed once for the whole search. A caller can go on to the next duplicate by passing the
    // found index + 1; a negative start means the beginning.
    const Cardinal hash = TORVOPlaylistCustomItem::CalculateFileNameHash(AFileName);
    for (Integer i = std::max(AStartIndex, 0); i < Count(); ++i)
        if (Items(i)->IsFileNameEqual(AFileName, hash))
            return i;
    return -1;
}

TORVOPlaylistItem* TORVOPlaylistItems::Find(const UnicodeString& AFileName) const
{
    return GetItem(Find(AFileName, 0));
}

void TORVOPlaylistItems::FlushFormattingCaches()
{
    for (TORVOPlaylistItem* item : *this)
        item->FlushFormattingCache();
}

void TORVOPlaylistItems::FlushFileDatesAndMarks()
{
    for (TORVOPlaylistItem* item : *this) {
        item->FlushFileDateCache();
        item->FlushMark();
    }
}

void TORVOPlaylistItems::MoveItem(Integer ACurIndex, Integer ANewIndex)
{
    Move(ACurIndex, ANewIndex);
    // Moving takes no entry in or out, so the caches are marked stale by hand.
    ListChanged();
}

// AOrder must hold exactly the entries of this list, each once: an entry left out would drop from
// the list without being freed or reported.
void TORVOPlaylistItems::Rearrange(const std::vector<TORVOPlaylistItem*>& AOrder)
{
    // Written without notifications: no entry leaves the list.
    FNotifications = false;
    for (Integer i = 0; i < Count(); ++i)
        SetItem(i, AOrder[size_t(i)]);
    FNotifications = true;
    ListChanged();
}

// Removes many entries in one pass instead of shifting the tail for each. AItems should name only
// entries of this list, each once, because every non-null pointer in it is reported as deleted,
// which frees it in an owning list.
void TORVOPlaylistItems::DeleteItems(const std::vector<TORVOPlaylistItem*>& AItems)
{
    const std::unordered_set<const TORVOPlaylistItem*> doomed(AItems.begin(), AItems.end());
    std::vector<TORVOPlaylistItem*> kept;
    kept.reserve(size_t(Count()));
    for (TORVOPlaylistItem* item : *this)
        if (!doomed.contains(item))
            kept.push_back(item);
    // None of the given entries is in the list, so nothing is written or reported.
    if (kept.size() == size_t(Count()))
        return;
    FNotifications = false;
    // The kept entries slide to the front and the leftover tail is cut off: A, B, C, D without B
    // becomes A, C, D, D and then, with a count of 3, A, C, D.
    for (size_t i = 0; i < kept.size(); ++i)
        SetItem(Integer(i), kept[i]);
    SetCount(Integer(kept.size()));
    FNotifications = true;
    // Reported only after the list has its final content, so handlers and the entries' own
    // destruction no longer find the deleted entries in it.
    for (TORVOPlaylistItem* item : AItems)
        if (item)
            Notify(item, lnDeleted);
}

// --- Group ----------------------------------------------------------------------

TORVOPlaylistGroup::TORVOPlaylistGroup(TORVOPlaylistGroups* AOwner)
    : FLinks(New<TORVOPlaylistItems>(false)), FOwner(AOwner)
{
    FLinks->SetOnNotify(TORVOPlaylistItems::TItemNotifyEvent(this, &TORVOPlaylistGroup::LinksChanged));
}

void TORVOPlaylistGroup::BeforeDestruction()
{
    TNUXObjectLinks::Release(this);
    FOwner->Storage()->ObjectRemoving(this);
    TNUXUnknownObject::BeforeDestruction();
}

TORVOPlaylistGroup::~TORVOPlaylistGroup()
{
    // FGroup is cleared directly, as SetGroup would delete from the very links being walked.
    for (TORVOPlaylistItem* item : *FLinks)
        item->FGroup = nullptr;
    Free(FLinks);
}

TORVOPlaylistStorage* TORVOPlaylistGroup::Storage() const { return FOwner->Storage(); }

Integer TORVOPlaylistGroup::Index() const { return FOwner->IndexOf(const_cast<TORVOPlaylistGroup*>(this)); }

// Deletes the group's entries through the storage; the group object itself goes when ValidateState
// finds it empty.
void TORVOPlaylistGroup::Delete()
{
    Storage()->Delete([this](const UnicodeString&, TORVOPlaylistItem* AItem) { return AItem->Group() == this; },
                      false, true);
}

Int64 TORVOPlaylistGroup::Duration()
{
    if (FDuration < 0) {
        // Negative marks a sum not yet made, so counting starts from 0 rather than from the
        // marker.
        FDuration = 0;
        for (TORVOPlaylistItem* item : *FLinks)
            FDuration += item->StreamInfo.Duration;
    }
    return FDuration;
}

void TORVOPlaylistGroup::SetExpanded(bool AValue)
{
    if (FExpanded == AValue)
        return;
    FExpanded = AValue;
    // Collapsing a partly selected group clears its selection, so that no single selected entry is
    // hidden inside it.
    if (!AValue && !Selected())
        SetSelected(false);
    Storage()->VisibleItemsChanged();
}

// True for a group without entries as well, since no entry contradicts it.
bool TORVOPlaylistGroup::Selected() const
{
    return std::all_of(FLinks->begin(), FLinks->end(), [](TORVOPlaylistItem* AItem) { return AItem->Selected(); });
}

void TORVOPlaylistGroup::SetSelected(bool AValue)
{
    TORVOPlaylistStorage* storage = Storage();
    storage->Bracket([&] {
        // Written straight to the field: this gives one report instead of one per entry, and it
        // leaves a collapsed group collapsed, where the entry's SetSelected would open it.
        for (TORVOPlaylistItem* item : *FLinks)
            item->FSelected = AValue;
        storage->Changed({pscSelection});
    });
}

void TORVOPlaylistGroup::SetSwitchState(bool AValue)
{
    Storage()->Bracket([&] {
        for (TORVOPlaylistItem* item : *FLinks)
            item->SetIsActive(AValue);
    });
}

// One active and one inactive entry give the mixed state; a group without entries counts as
// unchecked.
TORVOPlaylistSwitchState TORVOPlaylistGroup::SwitchStateEx() const
{
    bool active = false, inactive = false;
    for (TORVOPlaylistItem* item : *FLinks)
        (item->IsActive() ? active : inactive) = true;
    if (active && inactive)
        return pssMixed;
    return active ? pssChecked : pssUnchecked;
}

UnicodeString TORVOPlaylistGroup::Title() const
{
    // The group's first entry stands for the whole group, so the title can change when another
    // entry becomes first.
    TORVOPlaylistItem* first = FLinks->First();
    return first ? FormatItem(Storage()->Settings()->GroupFormatLine(), first, {fsShortPaths, fsFormatValues})
                 : UnicodeString();
}

// --- Group list -----------------------------------------------------------------

Integer TORVOPlaylistGroups::NameHashOf(const UnicodeString& AName)
{
    return Integer(ElfHash(AName.data(), Integer(AName.size()), true));
}

TORVOPlaylistGroup* TORVOPlaylistGroups::Add(const UnicodeString& AName, Integer ANameHash)
{
    auto* group = New<TORVOPlaylistGroup>(this);
    group->FName = AName;
    // A hash of 0 means the caller has none and it is worked out here. Names already present are
    // not looked for; that is up to Find.
    group->FNameHash = ANameHash != 0 ? ANameHash : NameHashOf(AName);
    inherited::Add(group);
    return group;
}

// The hash must come from NameHashOf for the same name. Unlike in Add, 0 is not replaced here and
// would simply match no group with another hash.
TORVOPlaylistGroup* TORVOPlaylistGroups::Find(const UnicodeString& AName, Integer ANameHash) const
{
    for (TORVOPlaylistGroup* group : *this)
        if (group->FNameHash == ANameHash && WideSameText(group->FName, AName))
            return group;
    return nullptr;
}

void TORVOPlaylistGroups::Clear()
{
    for (TORVOPlaylistGroup* group : *this) {
        // The entries outlive their groups, so their back pointers are cleared before the groups
        // go.
        for (TORVOPlaylistItem* item : *group->FLinks)
            item->FGroup = nullptr;
        group->FLinks->Clear();
    }
    inherited::Clear();
    ValidateState();
}

void TORVOPlaylistGroups::CollapseExpandAll(bool AValue)
{
    FStorage->Bracket([&] {
        for (Integer i = 0; i < Count(); ++i)
            Items(i)->SetExpanded(AValue);
    });
}

void TORVOPlaylistGroups::ResetInfo()
{
    for (TORVOPlaylistGroup* group : *this)
        group->ResetInfo();
}

bool TORVOPlaylistGroups::HasCollapsed() const
{
    return std::any_of(begin(), end(), [](TORVOPlaylistGroup* AGroup) { return !AGroup->Expanded(); });
}

bool TORVOPlaylistGroups::HasExpanded() const
{
    return std::any_of(begin(), end(), [](TORVOPlaylistGroup* AGroup) { return AGroup->Expanded(); });
}

// Drops empty groups and sorts the rest by where their first entry stands in the playlist. Entries
// of groups B, A, B give B the position 0 and A the position 1, so B comes first.
void TORVOPlaylistGroups::ValidateState()
{
    // Runs from the end, so a deletion doesn't shift the groups still to be checked.
    for (Integer i = Count() - 1; i >= 0; --i)
        if (Items(i)->FLinks->Count() == 0)
            Delete(i);
    for (TORVOPlaylistGroup* group : *this)
        group->FSortingData = -1;
    // Each group's first entry, found in one walk over the playlist.
    TORVOPlaylistItems* items = FStorage->Items();
    for (Integer i = 0; i < items->Count(); ++i) {
        TORVOPlaylistGroup* group = items->Items(i)->Group();
        // Only the first hit counts; later entries of the same group find the position already
        // set.
        if (group && group->FSortingData < 0)
            group->FSortingData = i;
    }
    std::vector<TORVOPlaylistGroup*> order(begin(), end());
    std::stable_sort(order.begin(), order.end(), [](TORVOPlaylistGroup* a, TORVOPlaylistGroup* b) {
        return a->FSortingData < b->FSortingData;
    });
    // Written in place without notifications: no group leaves the list.
    FNotifications = false;
    for (Integer i = 0; i < Count(); ++i)
        SetItem(i, order[size_t(i)]);
    UpdateNotificationFlag();
}
