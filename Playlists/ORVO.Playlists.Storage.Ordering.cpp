// The three orders of a playlist: groups, the list order (sorting) and the
// playback order.
#include <memory>
#include <unordered_map>

#include "NUX/Base/NUX.Threading.Sorting.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "Playlists/ORVO.Playlists.Storage.Helpers.h"
#include "Playlists/ORVO.Playlists.Storage.h"

// --- Grouping -------------------------------------------------------------------------

void TORVOPlaylistStorage::Regroup()
{
    // The bracket holds back the report until all links are rebuilt. Without MergeGroups a name
    // can own several groups, one per run; with it, equal names share one group wherever they
    // stand in the list.
    Bracket([&] {
        if (!FSettings->GroupMode())
            FGroups->Clear();
        else if (!FSettings->MergeGroups())
            RegroupRuns();
        else
            RegroupMerged();
        Changed({pscVisibleItems});
    });
}

// Makes one group per run of neighbouring entries with the same formatted name and leaves the list
// order alone. Entries formatted as Rock, Rock, Jazz, Rock give three groups: Rock, Jazz, Rock.
void TORVOPlaylistStorage::RegroupRuns()
{
    const UnicodeString line = FSettings->GroupFormatLine();
    // The old links go in one step; each entry still knows its old group.
    for (TORVOPlaylistGroup* group : *FGroups)
        group->FLinks->Clear();
    TORVOPlaylistGroup* current = nullptr;
    for (TORVOPlaylistItem* item : *FItems) {
        const UnicodeString key = FormatItem(line, item, {fsFormatValues});
        if (!current || !WideSameText(current->FName, key)) {
            current = FGroups->Add(key);
            // item->FGroup still points to the old group here, so a new run can take over its
            // expanded state when the name is unchanged. The link may be overwritten only after
            // this.
            if (item->FGroup && WideSameText(item->FGroup->FName, key))
                current->FExpanded = item->FGroup->FExpanded;
        }
        item->FGroup = current;
        current->FLinks->Add(item);
    }
    FGroups->ValidateState();
}

// Gives each name a single group and then brings the entries of a group together: A1, B1, A2
// become A1, A2, B1. Existing groups are reused by name, while RegroupRuns adds a new one for each
// run.
void TORVOPlaylistStorage::RegroupMerged()
{
    const UnicodeString line = FSettings->GroupFormatLine();
    // Groups by name hash, old ones first, so that their Expanded survives.
    std::unordered_map<Integer, std::vector<TORVOPlaylistGroup*>> byHash;
    for (TORVOPlaylistGroup* group : *FGroups) {
        group->FLinks->Clear();
        byHash[group->FNameHash].push_back(group);
    }
    for (TORVOPlaylistItem* item : *FItems) {
        const UnicodeString key = FormatItem(line, item, {fsFormatValues});
        const Integer hash = TORVOPlaylistGroups::NameHashOf(key);
        std::vector<TORVOPlaylistGroup*>& candidates = byHash[hash];
        // The hash only narrows the search, since different names can share one, so the text
        // decides. A name that is not found goes into FGroups and the map together, and the next
        // entry with it finds the same group.
        auto it = std::find_if(candidates.begin(), candidates.end(),
                               [&](TORVOPlaylistGroup* AGroup) { return WideSameText(AGroup->FName, key); });
        TORVOPlaylistGroup* group = it != candidates.end() ? *it : candidates.emplace_back(FGroups->Add(key, hash));
        item->FGroup = group;
        group->FLinks->Add(item);
    }
    FGroups->ValidateState();
    ArrangeByGroups();
    FState.Include(pssUpdateVisibleItemsNeeded);
}

// Joins the links of the groups in group order. Nothing moves if the counts differ, for instance
// because an entry has no link, or if the order is already right. The size check must come first,
// because std::equal reads as many entries from FItems as order holds.
void TORVOPlaylistStorage::ArrangeByGroups()
{
    std::vector<TORVOPlaylistItem*> order;
    order.reserve(size_t(ItemsCount()));
    for (TORVOPlaylistGroup* group : *FGroups)
        order.insert(order.end(), group->FLinks->begin(), group->FLinks->end());
    if (order.size() == size_t(ItemsCount()) && !std::equal(order.begin(), order.end(), FItems->begin()))
        FItems->Rearrange(order);
}

// Joins the entries of all groups with AGroup's name into AGroup; null merges every name through
// RegroupMerged. A group that is not in FGroups is refused.
void TORVOPlaylistStorage::MergeGroup(TORVOPlaylistGroup* AGroup)
{
    if (!CanEdit() || (AGroup && FGroups->IndexOf(AGroup) < 0))
        return;
    Bracket([&] {
        if (!AGroup) {
            RegroupMerged();
            Changed({pscVisibleItems});
            return;
        }
        // The group's entries and those of its namesakes, in list order.
        std::vector<TORVOPlaylistItem*> members;
        bool namesakes = false;
        for (TORVOPlaylistItem* item : *FItems) {
            TORVOPlaylistGroup* group = item->FGroup;
            if (group == AGroup || (group && WideSameText(group->FName, AGroup->FName))) {
                members.push_back(item);
                namesakes = namesakes || group != AGroup;
            }
        }
        if (!namesakes)
            return;
        // FGroup still names the old group until the loop below relinks the members. A namesake
        // with several members is cleared repeatedly, which changes nothing.
        for (TORVOPlaylistItem* item : members) {
            if (item->FGroup != AGroup)
                item->FGroup->FLinks->Clear();
        }
        AGroup->FLinks->Clear();
        for (TORVOPlaylistItem* item : members) {
            item->FGroup = AGroup;
            AGroup->FLinks->Add(item);
        }
        FGroups->ValidateState();
        ArrangeByGroups();
        Changed({pscVisibleItems});
    });
}

// --- Sorting --------------------------------------------------------------------------

void TORVOPlaylistStorage::Sort(TORVOPlaylistStorageCompareProc AProc, void* AData)
{
    if (CanEdit())
        InternalSort(AProc, false, false, AData, {});
}

void TORVOPlaylistStorage::SortByTemplate(const UnicodeString& ATemplate)
{
    if (CanEdit())
        InternalSortByTemplate(ATemplate);
}

// Without a compare function the order falls back to SortData, the old position, and the inversion
// turns that into the reverse order.
void TORVOPlaylistStorage::SortInvert()
{
    if (CanEdit())
        InternalSort(nullptr, true, true, nullptr, {});
}

void TORVOPlaylistStorage::SortRandomize()
{
    if (!CanEdit())
        return;
    InternalSort(nullptr, true, true, nullptr, [](TORVOPlaylistItems* AItems) {
        PlaylistRandomize();
        // Five times the count makes equal keys rarer: 1000 entries draw from a range of 5000. The
        // product is computed in Int64 and capped, as it would overflow Integer for very long
        // lists.
        const Integer range = Integer(std::min<Int64>(Int64(AItems->Count()) * 5, INT32_MAX));
        for (TORVOPlaylistItem* item : *AItems)
            item->SortData = PlaylistRandom(range);
    });
}

// Sorts a copy of the pointers and hands the finished order to FItems in one step. SortData breaks
// ties after ACompareProc; by default it is the old position, which keeps equal entries in their
// former order. AInverted turns the tie break round as well.
void TORVOPlaylistStorage::InternalSort(TORVOPlaylistStorageCompareProc ACompareProc, bool AInverted,
                                        bool AMultiThreaded, void* AData,
                                        const TORVOPlaylistStoragePrepareSortDataProc& APrepareSortData)
{
    ContentNeeded();
    FocusBracket([&] {
        // The tag scan reads entries by index from its own task, so it has to stop before the list
        // is reordered.
        ScanStop();
        if (APrepareSortData)
            APrepareSortData(FItems);
        else
            for (Integer i = 0; i < ItemsCount(); ++i)
                GetItem(i)->SortData = i;
        std::vector<void*> list(FItems->begin(), FItems->end());
        TNUXMultiThreadListSorter::Sort(list.data(), Integer(list.size()), AMultiThreaded, [&](void* A1, void* A2) {
            auto* item1 = static_cast<TORVOPlaylistItem*>(A1);
            auto* item2 = static_cast<TORVOPlaylistItem*>(A2);
            Integer result = ACompareProc ? ACompareProc(item1, item2, AData) : 0;
            if (result == 0)
                result = Integer(item1->SortData > item2->SortData) - Integer(item1->SortData < item2->SortData);
            return AInverted ? -result : result;
        });
        std::vector<TORVOPlaylistItem*> order;
        order.reserve(list.size());
        for (void* item : list)
            order.push_back(static_cast<TORVOPlaylistItem*>(item));
        FItems->Rearrange(order);
        FState.Include(pssRegroupNeeded);
    });
}

void TORVOPlaylistStorage::InternalSortByTemplate(const UnicodeString& ATemplate)
{
    if (!ATemplate.empty()) {
        std::unique_ptr<TORVOPlaylistStorageSortByTemplateHelper, void (*)(TObject*)> helper(
            New<TORVOPlaylistStorageSortByTemplateHelper>(this), &Free);
        helper->Initialize(ATemplate);
        InternalSort(&TORVOPlaylistStorageSortByTemplateHelper::CompareByTemplate, false, true, helper.get(),
                     [&](TORVOPlaylistItems* AItems) { helper->PrepareSortData(AItems); });
    }
    // Written after the sort, because a list change reported through ItemsListChanged clears the
    // template. An empty template sorts nothing and is just recorded.
    FSortingTemplate = ATemplate;
}

// --- Playback order -------------------------------------------------------------------

void TORVOPlaylistStorage::RebuildPlaybackQueue(bool AFullRecreate, bool AKeepCursor)
{
    // A pending regroup goes first, since merging groups can reorder the list the queue is built
    // from. The flag is cleared before the call so that nested calls do not repeat it; during
    // validation ValidateState does this work itself.
    if (FState.Contains(pssRegroupNeeded) && !FState.Contains(pssValidating)) {
        FState.Exclude(pssRegroupNeeded);
        Regroup();
    }
    if (FPlaybackQueueShuffled)
        TORVOPlaylistStoragePlaybackQueueHelper::BuildIndexesForShuffleMode(FItems, FPlaybackCursor, AFullRecreate,
                                                                            AKeepCursor);
    else
        TORVOPlaylistStoragePlaybackQueueHelper::BuildIndexesForNormalMode(FItems, FPlaybackCursor);
}

TORVOPlaylistItem* TORVOPlaylistStorage::FindNext(TORVOPlaylistItem* ACurrentItem,
                                                  TORVOPlaylistNextTrackSearchMode ASearchMode, bool AForwardSearch)
{
    ContentNeeded();
    // Pending changes are not validated inside a bracket yet.
    if (IsLocked())
        RebuildPlaybackQueue(false, true);
    Integer start = -1;
    switch (ASearchMode) {
    case ntsmNextAfterItem: start = ACurrentItem ? ACurrentItem->PlaybackQueueIndex() : -1; break;
    case ntsmNextAfterCursor: start = FPlaybackCursor; break;
    case ntsmGetFirst: start = AForwardSearch ? -1 : 1073741823; break;
    }
    if (AForwardSearch && ASearchMode == ntsmGetFirst && FPlaybackQueueShuffled)
        RebuildPlaybackQueue(true, false);
    return AForwardSearch ? FItems->GetNextInPlaybackQueue(start) : FItems->GetPrevInPlaybackQueue(start);
}

// Moves the cursor to the entry in AInfo and ignores entries of other playlists. In shuffle mode
// an entry that was not taken from this playlist is first fitted in at the cursor; if the cursor
// has no successor by then, the queue is rebuilt from the start.
void TORVOPlaylistStorage::NotifyPlayableItemChanged(IORVOPlaybackQueueItemEx* AInfo)
{
    TORVOPlaylistItem* item = AInfo ? AInfo->GetPlaylistItem() : nullptr;
    if (!item || item->Storage() != this)
        return;
    if (!AInfo->WasTakenFrom(this) && FPlaybackQueueShuffled) {
        if (item->PlaybackQueueIndex() != FPlaybackCursor && !FItems->GetNextInPlaybackQueue(FPlaybackCursor)) {
            FPlaybackCursor = -1;
            RebuildPlaybackQueue(true, true);
        }
        TORVOPlaylistStoragePlaybackQueueHelper::ReindexCursorInShuffleMode(FItems, FPlaybackCursor, item);
    }
    // The index is read only now, because the rebuild and the reindexing above can change it.
    SetPlaybackCursor(item->PlaybackQueueIndex());
}
