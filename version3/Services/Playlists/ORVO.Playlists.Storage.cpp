/*
 * Keeps a playlist's items and groups in step: it caches the texts formatted for an item, ties
 * selection to group expansion and rebuilds the groups from formatted keys. A changed item drops
 * its texts and key and marks the playlist for regrouping; Regroup then makes the missing keys and
 * deals the items out to groups. Items and groups point at each other, so an item's FGroup and its
 * group's member list have to change together, and a group has to let its members go before it is
 * freed. Changes are reported through the storage's virtual methods, bracketed where several
 * belong together.
 */
#include "version3/Services/Playlists/ORVO.Playlists.Storage.h"

#include <algorithm>
#include <vector>

#include "Common/Common.SameUnits.h"
#include "Common/Common.UTF8.h"
#include "platform/classes/Threads.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.FileUtils.h"
#include "version3/NUX/NUX.StringsUtils.Encoding.h"
#include "version3/NUX/NUX.StringsUtils.h"
#include "version3/Services/Files/ORVO.FileManager.FileNames.h"
#include "version3/Services/Files/ORVO.FileManager.h"

namespace v3 {

IMPLEMENT_CLASS(TORVOPlaylistItem)
IMPLEMENT_CLASS(TORVOPlaylistItems)
IMPLEMENT_CLASS(TORVOPlaylistGroup)
IMPLEMENT_CLASS(TORVOPlaylistGroups)
IMPLEMENT_CLASS(TORVOCustomPlaylistStorage)

namespace {
// Display options of the playlist item formatter: lines, and group captions.
constexpr Byte LineDisplayOptions = 2;
constexpr Byte CaptionDisplayOptions = 3;

// Brackets a batch of the playlist's changes.
struct TChangesBatch {
    // The destructor ends the batch on every way out of the scope, exceptions included, so
    // BeginChanges and EndChanges stay paired.
    explicit TChangesBatch(TORVOCustomPlaylistStorage* AStorage) : Storage(AStorage) { Storage->BeginChanges(); }
    ~TChangesBatch() { Storage->EndChanges(); }
    TORVOCustomPlaylistStorage* Storage;
};

// The folder an item counts in for the common path, with its delimiter.
UnicodeString FolderOf(const TORVOPlaylistItem* AItem)
{
    UnicodeString name = AItem->FileName();
    // A virtual file counts in the folder of its audio source, which the file manager has to
    // supply; without a manager the name is used as it stands.
    if (FileManagerAssigned() && IsVirtualFileOnDisk(name))
        name = FileManagerInstance()->GetAudioSourcePath(name);
    return WideExtractFilePath(name);
}
// Group names match ignoring case; most that match are the same text.
bool SameGroupName(const UnicodeString& AName, const UnicodeString& AKey)
{
    return SameUnits(AName, AKey) || WideSameText(AName, AKey);
}

// The format holds "%in" (in any case), the item's place in the list.
bool HoldsItemNumber(std::u16string_view AFormat)
{
    // Or-ing 0x20 folds the two letters to lower case: "I" (0x49) becomes 0x69, which is "i", so
    // "%IN" and "%in" both match. The size test comes first and keeps the two reads inside the
    // format when a "%" stands at its end.
    for (size_t at = AFormat.find(u'%'); at != std::u16string_view::npos; at = AFormat.find(u'%', at + 1))
        if (AFormat.size() - at >= 3 && (AFormat[at + 1] | 0x20) == u'i' && (AFormat[at + 2] | 0x20) == u'n')
            return true;
    return false;
}
} // namespace

Cardinal ORVOPlaylistGroupKeyOf(const UnicodeString& AName)
{
    return ElfHash(AName.data(), Integer(AName.size()), true);
}

// --- Item -----------------------------------------------------------------------------------

TORVOPlaylistItem::TORVOPlaylistItem(TORVOCustomPlaylistStorage* AStorage) : FStorage(AStorage) {}

TORVOPlaylistItem::~TORVOPlaylistItem()
{
    // The storage hears of the removal while the item still has its group; leaving the group comes
    // last, so that the group's list keeps no pointer to a freed item. FGroup must therefore be
    // nil or a living group here.
    ReleaseObjectLinks(this);
    Free(ViewData);
    FStorage->ItemRemoving(this);
    SetGroup(nullptr);
}

void TORVOPlaylistItem::DoChanged()
{
    // The check comes before anything is touched, so a call from another thread throws and leaves
    // the caches and the playlist's state as they were.
    if (GetCurrentThreadId() != MainThreadID())
        throw Exception(UnicodeString(ClassName()) + u": Synchronization Error");
    // Texts and key are dropped and the regrouping is asked for before the change is reported, so
    // a listener that asks for a line at once gets a new one.
    FlushFormattingCache();
    FHasGroupKey = false;
    FStorage->AddState(pssRegroupNeeded);
    FStorage->Changed(pscTrackInfo);
}

void TORVOPlaylistItem::StateChanged(Byte AFlag)
{
    // Other flags change without a report from here.
    if (AFlag == pifSwitch)
        FStorage->Changed(pscSwitch);
    else if (AFlag == pifDead)
        FStorage->Changed(pscDeadState);
}

void TORVOPlaylistItem::SetGroup(TORVOPlaylistGroup* AGroup)
{
    // Setting the group the item already has moves it to the end of that group's list.
    if (FGroup)
        FGroup->Items()->Remove(this);
    FGroup = AGroup;
    if (FGroup)
        FGroup->Items()->Add(this);
}

void TORVOPlaylistItem::SetSelected(Integer AMode)
{
    // A mode other than 1 or 2 deselects.
    SetSelectedValue(AMode == 2 ? !FSelected : AMode == 1);
}

void TORVOPlaylistItem::SetSelectedValue(bool AValue)
{
    if (FSelected == AValue)
        return;
    FSelected = AValue;
    // A selected item must not stay hidden in a collapsed group. SetExpanded returns at once when
    // the group is already open.
    if (FSelected && FGroup)
        FGroup->SetExpanded(true);
    FStorage->Changed(pscSelection);
}

void TORVOPlaylistItem::SetFocus()
{
    {
        // This batch closes at the end of the inner block, so losing the old focus and selection
        // is bracketed apart from the new selection below.
        TChangesBatch batch(FStorage);
        FStorage->SetFocusedItem(nullptr);
        FStorage->Items()->ChangeSelection(0);
    }
    TChangesBatch batch(FStorage);
    SetSelected(1);
    FStorage->SetFocusedItem(this);
}

Integer TORVOPlaylistItem::GetIndex() const { return FStorage->Items()->IndexOf(const_cast<TORVOPlaylistItem*>(this)); }

Integer TORVOPlaylistItem::GetVisibleIndex() const { return FStorage->VisibleIndexOf(this); }

Integer TORVOPlaylistItem::GetIndexInGroup() const
{
    return FGroup ? FGroup->Items()->IndexOf(const_cast<TORVOPlaylistItem*>(this)) : GetIndex();
}

Integer TORVOPlaylistItem::GetDisplayIndex() const
{
    return FStorage->Settings()->GetEffectiveFlag(psfContinuousNumbering) ? GetIndex() : GetIndexInGroup();
}

bool TORVOPlaylistItem::IsFirstInGroup() const { return FGroup && FGroup->Items()->First() == this; }

bool TORVOPlaylistItem::IsLastInGroup() const { return FGroup && FGroup->Items()->Last() == this; }

bool TORVOPlaylistItem::IsPlaying() const { return FStorage->PlaybackCursor() == PlaybackIndex; }

void TORVOPlaylistItem::FlushFormattingCache()
{
    FLine1.clear();
    FLine2.clear();
}

void TORVOPlaylistItem::CheckLinesGeneration()
{
    // An item starts at generation 0 and the storage at 1, so the first call on a new item already
    // takes the flushing path. After that, one step of the storage's counter outdates the lines of
    // all its items without visiting them.
    if (FLinesGeneration == FStorage->LinesGeneration())
        return;
    FlushFormattingCache();
    FLinesGeneration = FStorage->LinesGeneration();
}

const UnicodeString& TORVOPlaylistItem::GetLine1Text()
{
    CheckLinesGeneration();
    // An empty text stands for "not made yet", so a format that yields nothing for this item is
    // run again on each call.
    if (FLine1.empty())
        FLine1 = FStorage->FormatItem(FStorage->Settings()->GetEffectiveFormatMainLine(), this, LineDisplayOptions);
    return FLine1;
}

UnicodeString TORVOPlaylistItem::GetLine2Text()
{
    // The dead flag is tested before the URL flag, so a dead URL shows as not found rather than by
    // its address.
    if (HasFlag(pifDead))
        return u"< not found >";
    if (HasFlag(pifURL))
        return FileName();
    CheckLinesGeneration();
    if (FLine2.empty())
        FLine2 = FStorage->FormatItem(FStorage->Settings()->GetEffectiveFormatSecondLine(), this, LineDisplayOptions);
    return FLine2;
}

UnicodeString TORVOPlaylistItem::GetDurationText() const
{
    if (HasFlag(pifURL))
        return u"Radio";
    // An unknown length shows as nothing. Otherwise 400 ms gives max(1.0, 0.4) = 1 second, and
    // 2500 ms is passed on as 2.5.
    if (StreamInfo.Duration == 0)
        return {};
    // Below a second shows as one.
    return TNUXTimeFormat::Format(2 | 4, u":", std::max(1.0, StreamInfo.Duration / 1000.0), false);
}

void TORVOPlaylistItem::ReadMark()
{
    if (FMark >= 0)
        return;
    Single mark = 0;
    bool setByUser = false;
    // A failed read is kept as a mark of 0 not set by the user; as 0 is no longer below 0, the
    // store is not asked again for this item.
    if (!FileManagerInstance()->FileGetMark(FileName(), mark, setByUser))
        mark = 0, setByUser = false;
    FMark = mark;
    FMarkSetByUser = setByUser;
}

Single TORVOPlaylistItem::GetMark()
{
    // Nothing is cached while there is no file manager, so the mark can still be read once one is
    // assigned.
    if (!FileManagerAssigned())
        return 0;
    ReadMark();
    return FMark;
}

bool TORVOPlaylistItem::IsMarkSetByUser()
{
    if (!FileManagerAssigned())
        return false;
    ReadMark();
    return FMarkSetByUser;
}

void TORVOPlaylistItem::SetMarkState(Single AValue, bool ASetByUser)
{
    // A negative value would count as "not read yet" and be replaced by the store's mark at the
    // next GetMark.
    FMark = AValue;
    FMarkSetByUser = ASetByUser;
}

bool TORVOPlaylistItem::SetMark(Single AValue)
{
    // When the store refuses the value, the cached mark stays as it was.
    if (!FileManagerAssigned() || !FileManagerInstance()->FileSetMark(FileName(), AValue))
        return false;
    FMark = -1; // read back as the store keeps it
    return true;
}

// --- Item lists -----------------------------------------------------------------------------

TORVOPlaylistItem* TORVOPlaylistItems::GetItem(Integer AIndex) const
{
    // First and Last rely on the range check: on an empty list Last asks for index -1 and gets
    // nil.
    return IsValid(AIndex) ? static_cast<TORVOPlaylistItem*>(TNUXObjectList::GetItem(AIndex)) : nullptr;
}

void TORVOPlaylistItems::Append(const TORVOPlaylistItems* AItems)
{
    // Room is made once for the whole batch. AItems must be a different list, since its count is
    // read anew on each turn of the loop.
    SetCapacity(Count() + AItems->Count());
    for (Integer i = 0; i < AItems->Count(); ++i)
        Add(AItems->GetItem(i));
}

void TORVOPlaylistItems::ChangeSelection(Integer AMode)
{
    // Each item that changes reports on its own, so callers put a batch around this, as SetFocus
    // does.
    for (Integer i = 0; i < Count(); ++i)
        GetItem(i)->SetSelected(AMode);
}

void TORVOPlaylistItems::FlushFormattingCache()
{
    for (Integer i = 0; i < Count(); ++i)
        GetItem(i)->FlushFormattingCache();
}

bool TORVOPlaylistItems::CalcCommonPath(UnicodeString& APath) const
{
    APath.clear();
    if (Count() == 0)
        return false;
    UnicodeString candidate = FolderOf(GetItem(0));
    // The candidate can only get shorter from item to item, and the first folder that has nothing
    // in common with it ends the search. APath is written on success alone and stays empty
    // otherwise.
    for (Integer i = 1; i < Count(); ++i)
        if (!WideShrinkPathTo(candidate, FolderOf(GetItem(i))))
            return false;
    if (candidate.empty())
        return false;
    APath = candidate;
    return true;
}

TORVOPlaylistItem* TORVOPlaylistItems::GetByPlaybackQueueIndex(Integer AIndex) const
{
    // An index of -1 is let through and finds the first item that is not placed.
    if (AIndex < -1)
        return nullptr;
    for (Integer i = 0; i < Count(); ++i)
        if (TORVOPlaylistItem* item = WalkTo(i); item->PlaybackIndex == AIndex)
            return item;
    return nullptr;
}

TORVOPlaylistItem* TORVOPlaylistItems::GetNextInPlaybackQueue(Integer AIndex) const
{
    // With indices 5, 2, -1, 2 and AIndex 1, the 5 is taken first, the first 2 replaces it, -1 is
    // skipped, and the last 2 loses because it is not smaller.
    TORVOPlaylistItem* next = nullptr;
    for (Integer i = 0; i < Count(); ++i) {
        TORVOPlaylistItem* item = WalkTo(i);
        // Items not placed (-1) never come next.
        if (item->PlaybackIndex != -1 && item->PlaybackIndex > AIndex &&
            (!next || item->PlaybackIndex < next->PlaybackIndex))
            next = item;
    }
    return next;
}

// --- Groups ---------------------------------------------------------------------------------

TORVOPlaylistGroup::TORVOPlaylistGroup(TORVOPlaylistGroups* AGroups)
    : FGroups(AGroups), FItems(New<TORVOPlaylistItems>(false))
{
    // A change of the member list drops the cached duration, so GetDuration adds it up again.
    FItems->OnChanged = [this](TNUXList*) { ResetInfo(); };
}

TORVOPlaylistGroup::~TORVOPlaylistGroup()
{
    ReleaseObjectLinks(this);
    Free(ViewData);
    Free(FItems);
}

TORVOCustomPlaylistStorage* TORVOPlaylistGroup::GetStorage() const { return FGroups->Storage(); }

Integer TORVOPlaylistGroup::GetIndex() const { return FGroups->IndexOf(const_cast<TORVOPlaylistGroup*>(this)); }

Int64 TORVOPlaylistGroup::GetDuration()
{
    // The sum follows changes of the list, not of a member's own duration; after those it needs
    // ResetInfo or the new group a sequential regrouping makes.
    if (FDuration < 0) {
        FDuration = 0;
        for (Integer i = 0; i < FItems->Count(); ++i)
            FDuration += FItems->GetItem(i)->StreamInfo.Duration;
    }
    return FDuration;
}

UnicodeString TORVOPlaylistGroup::GetCaption() const
{
    TORVOPlaylistItem* first = FItems->First();
    if (!first)
        return {};
    return GetStorage()->FormatItem(GetStorage()->Settings()->GetEffectiveGroupFormatLine(), first,
                                    CaptionDisplayOptions);
}

void TORVOPlaylistGroup::SetExpanded(bool AValue)
{
    if (FExpanded == AValue)
        return;
    // The deselection and the new rows reach the view as one change.
    TChangesBatch batch(GetStorage());
    // Collapsing deselects a partly selected group, while a fully selected one keeps its
    // selection. An empty group counts as fully selected and is left alone.
    FExpanded = AValue;
    if (!FExpanded && !IsAllSelected())
        SetSelected(false);
    GetStorage()->UpdateVisibleItems();
}

bool TORVOPlaylistGroup::IsAllSelected() const
{
    for (Integer i = 0; i < FItems->Count(); ++i)
        if (!FItems->GetItem(i)->Selected())
            return false;
    return true;
}

void TORVOPlaylistGroup::SetSelected(bool AValue)
{
    TChangesBatch batch(GetStorage());
    // The field is written directly, past SetSelectedValue, so the members send no reports of
    // their own and selecting a collapsed group does not expand it.
    for (Integer i = 0; i < FItems->Count(); ++i)
        FItems->GetItem(i)->FSelected = AValue;
    GetStorage()->Changed(pscSelection);
}

TORVOPlaylistSwitchState TORVOPlaylistGroup::GetSwitchState() const
{
    bool on = false, off = false;
    // The loop stops once both states have been seen, as the answer is then mixed whatever
    // follows. A group without members is unchecked.
    for (Integer i = 0; i < FItems->Count() && !(on && off); ++i)
        (FItems->GetItem(i)->HasFlag(pifSwitch) ? on : off) = true;
    return on && off ? pssMixed : on ? pssChecked : pssUnchecked;
}

void TORVOPlaylistGroup::SetSwitched(bool AValue)
{
    TChangesBatch batch(GetStorage());
    for (Integer i = 0; i < FItems->Count(); ++i)
        FItems->GetItem(i)->SetFlag(pifSwitch, AValue);
}

void TORVOPlaylistGroup::DetachItems()
{
    // The back pointers are cleared while the list still names the members; after Clear they could
    // no longer be reached from here.
    for (Integer i = 0; i < FItems->Count(); ++i)
        FItems->GetItem(i)->FGroup = nullptr;
    FItems->Clear();
}

TORVOPlaylistGroup* TORVOPlaylistGroups::GetItem(Integer AIndex) const
{
    return IsValid(AIndex) ? static_cast<TORVOPlaylistGroup*>(TNUXObjectList::GetItem(AIndex)) : nullptr;
}

TORVOPlaylistGroup* TORVOPlaylistGroups::Add(const UnicodeString& AName, Cardinal AKey)
{
    auto* group = New<TORVOPlaylistGroup>(this);
    group->Name = AName;
    // Regrouping passes the hash already kept in the item, which saves hashing the name a second
    // time.
    group->Key = AKey != 0 ? AKey : ORVOPlaylistGroupKeyOf(AName);
    TNUXObjectList::Add(group);
    return group;
}

TORVOPlaylistGroup* TORVOPlaylistGroups::Find(const UnicodeString& AName, Cardinal AKey) const
{
    // The hash is compared first because it is cheap; the name still has to match, since different
    // names can share a hash.
    for (Integer i = 0; i < Count(); ++i)
        if (GetItem(i)->Key == AKey && WideSameText(GetItem(i)->Name, AName))
            return GetItem(i);
    return nullptr;
}

void TORVOPlaylistGroups::DetachItems()
{
    for (Integer i = 0; i < Count(); ++i)
        GetItem(i)->DetachItems();
}

void TORVOPlaylistGroups::Clear()
{
    // The members are detached before the groups are freed, or their FGroup would point at freed
    // memory. ValidateState reads the storage's item list, so that list must still exist when the
    // groups are cleared.
    DetachItems();
    TNUXObjectList::Clear();
    ValidateState();
}

void TORVOPlaylistGroups::CollapseExpandAll(bool AExpanded)
{
    FStorage->BeginUpdate();
    // The update ends in a destructor, so it is closed even if expanding a group throws.
    struct TEnd {
        TORVOCustomPlaylistStorage* Storage;
        ~TEnd() { Storage->EndUpdate(); }
    } end{FStorage};
    for (Integer i = 0; i < Count(); ++i)
        GetItem(i)->SetExpanded(AExpanded);
}

void TORVOPlaylistGroups::ResetInfo()
{
    for (Integer i = Count() - 1; i >= 0; --i)
        GetItem(i)->ResetInfo();
}

void TORVOPlaylistGroups::DeleteLeading(Integer ACount)
{
    ACount = std::min(ACount, Count());
    if (ACount <= 0)
        return;
    // Freed as Delete frees them, and the rest moved down once.
    for (Integer i = 0; i < ACount; ++i) {
        TORVOPlaylistGroup* group = GetItem(i);
        // The slot is emptied before the group is freed, so the list holds no pointer to a dead
        // group. Pack then closes all the gaps together: deleting 3 of 8 moves the other 5 once
        // instead of three times.
        List()[i] = nullptr;
        Free(group);
    }
    Pack();
    Changed();
}

void TORVOPlaylistGroups::ValidateState()
{
    // Walking down keeps the indices still to be visited unchanged when a group is deleted.
    for (Integer i = Count() - 1; i >= 0; --i)
        if (GetItem(i)->Items()->Count() == 0)
            Delete(i);
    // Each group's first member is found in one pass over the playlist, not
    // by a search of the playlist per group.
    for (Integer i = 0; i < Count(); ++i)
        GetItem(i)->FSortPosition = -1;
    TORVOPlaylistItems* items = FStorage->Items();
    // The walk ends as soon as every group has its position, which is often well before the end of
    // the playlist when the groups begin early.
    for (Integer i = 0, found = 0; i < items->Count() && found < Count(); ++i) {
        TORVOPlaylistItem* item = items->GetItem(i);
        if (TORVOPlaylistGroup* group = item->Group(); group && group->Items()->First() == item) {
            group->FSortPosition = i;
            ++found;
        }
    }
    // Groups made in playlist order are in order already.
    bool ordered = true;
    // One pair out of order is enough to need the sort, so the check stops there.
    for (Integer i = 1; i < Count() && ordered; ++i)
        ordered = GetItem(i - 1)->FSortPosition < GetItem(i)->FSortPosition;
    if (!ordered)
        Sort([](void* A, void* B) {
            const Integer a = static_cast<TORVOPlaylistGroup*>(A)->FSortPosition;
            const Integer b = static_cast<TORVOPlaylistGroup*>(B)->FSortPosition;
            return a < b ? -1 : a > b ? 1 : 0;
        });
}

// --- Playlist -------------------------------------------------------------------------------

TORVOCustomPlaylistStorage::TORVOCustomPlaylistStorage()
    : FItems(New<TORVOPlaylistItems>(true)), FGroups(New<TORVOPlaylistGroups>(this))
{
    FItems->OnChanged = [this](TNUXList*) { ItemListChanged(); };
}

TORVOCustomPlaylistStorage::~TORVOCustomPlaylistStorage()
{
    // The groups go first, so an item's destructor finds no group to leave.
    FGroups->Clear();
    Free(FGroups);
    FGroups = nullptr;
    // The derived part of the storage is already gone, so virtual calls made by the dying items
    // end in this class, where ItemRemoving does nothing. An item's destructor must not reach one
    // of the pure virtual methods.
    Free(FItems);
}

void TORVOCustomPlaylistStorage::Regroup()
{
    const UnicodeString format = Settings()->GetEffectiveGroupFormatLine();
    // Kept keys were made with the former format, so a different one makes them all stale, even
    // for items that did not change.
    if (!SameUnits(format, FGroupKeysFormat)) {
        for (Integer i = 0; i < FItems->Count(); ++i)
            FItems->GetItem(i)->FHasGroupKey = false;
        FGroupKeysFormat = format;
        // A key holding the item's number goes stale when the list is reordered, though no item
        // reports a change, so such keys are made again at each regrouping.
        FKeepGroupKeys = !HoldsItemNumber(format);
    }
    if (Settings()->GetEffectiveGroupingFlag(psfMergeGroups))
        RegroupMerging(format);
    else
        RegroupSequential(format);
}

void TORVOCustomPlaylistStorage::MakeGroupKey(TORVOPlaylistItem* AItem, const UnicodeString& AFormat)
{
    if (AItem->FHasGroupKey)
        return;
    AItem->FGroupKey = FormatItem(AFormat, AItem, LineDisplayOptions);
    AItem->FGroupKeyHash = ORVOPlaylistGroupKeyOf(AItem->FGroupKey);
    // The key is all ASCII when its ASCII prefix covers its whole length.
    AItem->FGroupKeyASCII = ASCIIPrefixLength(AItem->FGroupKey) == AItem->FGroupKey.size();
    // The key fields are filled either way and serve the current pass; the flag just decides
    // whether the next regrouping may reuse them.
    AItem->FHasGroupKey = FKeepGroupKeys;
}

// How many items ahead a regrouping fetches the group keys it is about to read.
constexpr Integer KeyAhead = 8;

// Runs of equal keys (ignoring case) form groups: equal keys apart from
// each other form groups of their own.
void TORVOCustomPlaylistStorage::RegroupSequential(const UnicodeString& AFormat)
{
    // The old groups let all go at once. Each item still knows its old group
    // until it joins its new one, and a new group takes the expansion of its
    // first member's old group of the same name; the old groups then go
    // together. The new groups are made in playlist order.
    const Integer oldCount = FGroups->Count();
    // Only the member lists are emptied here. FGroup is left pointing at the old groups, which
    // stay alive at the front of the list until DeleteLeading.
    for (Integer g = 0; g < oldCount; ++g)
        FGroups->GetItem(g)->Items()->Clear();
    TORVOPlaylistGroup* current = nullptr;
    TORVOPlaylistItem* head = nullptr; // the current group's first member
    // The index lives outside the try block so that the handler knows where the pass stopped.
    Integer i = 0;
    try {
        for (; i < FItems->Count(); ++i) {
            // The keys' units are fetched too, once their items have come.
            if (i + KeyAhead < FItems->Count()) {
                // WalkTo began fetching this item eight steps earlier, so reading its key pointer
                // should be cheap by now.
                const auto* ahead = static_cast<const TORVOPlaylistItem*>(FItems->List()[i + KeyAhead]);
                __builtin_prefetch(ahead->FGroupKey.data());
            }
            TORVOPlaylistItem* item = FItems->WalkTo(i);
            MakeGroupKey(item, AFormat);
            const UnicodeString& key = item->FGroupKey;
            // ASCII keys that match ignoring case have the same hash.
            const bool apart = head && head->FGroupKeyHash != item->FGroupKeyHash && head->FGroupKeyASCII &&
                               item->FGroupKeyASCII;
            // Keys Rock, ROCK, Jazz, rock give three groups: ROCK matches the current name and
            // joins, Jazz starts the second, and the last rock is compared with Jazz alone and
            // starts a third. Different hashes settle the matter only if both keys are ASCII;
            // otherwise the texts are compared.
            if (!current || apart || !SameGroupName(current->Name, key)) {
                TORVOPlaylistGroup* previous = item->FGroup;
                current = FGroups->Add(key, item->FGroupKeyHash);
                // The position is known here, so this way of grouping needs no ValidateState.
                current->FSortPosition = i;
                head = item;
                if (previous && SameGroupName(previous->Name, key))
                    current->FExpanded = previous->Expanded();
            }
            current->FItems->Add(item);
            // SetGroup is not used, as it would search the old, already emptied list. The pointer
            // is set after Add succeeds; if Add throws, the item still shows its old group and the
            // handler clears it.
            item->FGroup = current;
        }
    } catch (...) {
        // The items not reached belong to no group, as the old groups go.
        for (; i < FItems->Count(); ++i)
            if (TORVOPlaylistItem* item = FItems->GetItem(i); item->FGroup && item->FGroup->Items()->Count() == 0)
                item->FGroup = nullptr;
        // This has to follow the loop above, which still reads the old groups to tell them, by
        // their empty lists, from the new ones.
        FGroups->DeleteLeading(oldCount);
        throw;
    }
    FGroups->DeleteLeading(oldCount);
}

// All items of a key gather in one group, and the items follow the groups.
void TORVOCustomPlaylistStorage::RegroupMerging(const UnicodeString& AFormat)
{
    // The old groups stay in the list without members, so Find can return them and their expansion
    // carries over. Those that get no member back are freed by ValidateState.
    FGroups->DetachItems();
    for (Integer i = 0; i < FItems->Count(); ++i) {
        TORVOPlaylistItem* item = FItems->GetItem(i);
        MakeGroupKey(item, AFormat);
        const UnicodeString& key = item->FGroupKey;
        const Cardinal hash = item->FGroupKeyHash;
        TORVOPlaylistGroup* group = FGroups->Find(key, hash);
        // Items join in playlist order, so a group's first member is also its earliest one in the
        // playlist.
        item->SetGroup(group ? group : FGroups->Add(key, hash));
    }
    // The groups must be in their final order before the items are moved to follow them.
    FGroups->ValidateState();
    Integer position = 0;
    for (Integer g = 0; g < FGroups->Count(); ++g) {
        TORVOPlaylistItems* members = FGroups->GetItem(g)->Items();
        for (Integer m = 0; m < members->Count(); ++m, ++position) {
            // The index is looked up afresh because earlier moves shift the items. With keys A, B,
            // A, the second A is wanted at 1 but stands at 2, so Move(2, 1) gives A, A, B, and B
            // is then already in place. Slots below position are settled, so an item moves towards
            // the front.
            const Integer at = members->GetItem(m)->GetIndex();
            if (at != position)
                FItems->Move(at, position);
        }
    }
    AddState(pssUpdateVisibleItemsNeeded);
}

} // namespace v3
