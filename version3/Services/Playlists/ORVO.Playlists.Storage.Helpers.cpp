/*
 * Supports playlist storages with item texts, random picks, playback order, file loading and
 * background adding. Playback order is kept in the items' PlaybackIndex, where -1 means unplaced,
 * and the builders renumber those indexes and adjust the caller's cursor to match. Loading is
 * driven by callbacks: the format reader reports groups, items and custom data to a receiver,
 * which fills a summary or a storage. Background adding collects files in a task and hands them to
 * the playlist on the main thread, through a link that forgets the playlist when its controller
 * removes it.
 */
#include "version3/Services/Playlists/ORVO.Playlists.Storage.Helpers.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <random>
#include <unordered_map>

#include "version3/NUX/NUX.FileUtils.h"
#include "version3/NUX/NUX.MUI.h"
#include "version3/NUX/NUX.Threading.h"
#include "version3/Services/Files/ORVO.FileManager.h"
#include "version3/Services/Files/ORVO.FilesScanner.Dialog.h"
#include "version3/Services/Playlists/ORVO.Playlists.Storage.Playlist.h"

namespace v3 {

// --- Item formatter -----------------------------------------------------------------------

namespace {
TORVOPlaylistItemFormatter* GItemFormatter = nullptr;
// Guards the creation and freeing of the formatter; its use is guarded by the formatter's own
// FLock.
std::mutex GItemFormatterLock;
} // namespace

TORVOPlaylistItemFormatter* PlaylistItemFormatter()
{
    std::lock_guard guard(GItemFormatterLock);
    if (!GItemFormatter)
        GItemFormatter = New<TORVOPlaylistItemFormatter>();
    return GItemFormatter;
}

const TUnit ORVOPlaylistsStorageUnit{"v3.ORVO.Playlists.Storage", nullptr, [] {
                                         std::lock_guard guard(GItemFormatterLock);
                                         FreeAndNil(GItemFormatter);
                                     }};

void TORVOPlaylistItemFormatter::Format(const UnicodeString& ATemplate, TORVOPlaylistItem* AItem,
                                        UnicodeString& AText, Byte AOptions)
{
    // The formatter is shared and keeps Options as state while it evaluates, so the lock must span
    // both steps. Otherwise a second caller could change the options halfway through a text.
    std::lock_guard guard(FLock);
    Options = AOptions;
    Evaluate(ATemplate, AItem, -1, AText);
}

TDateTime TORVOPlaylistItemFormatter::GetFileCreationTime() { return Item()->GetFileCreationDate(); }
TDateTime TORVOPlaylistItemFormatter::GetFileModificationTime() { return Item()->GetFileModificationDate(); }
// The item's index counts from zero and the displayed number from one: index 0 gives 1.
Integer TORVOPlaylistItemFormatter::GetFileNumber() { return Item()->GetIndex() + 1; }
Single TORVOPlaylistItemFormatter::GetMark() { return Item()->GetMark(); }

UnicodeString TORVOPlaylistItemFormatter::GetTitle()
{
    // The title from the file's tags wins. Without one the file name stands in, less its
    // extension, while an item flagged pifURL keeps its whole name.
    UnicodeString title = TORVOFileInfoFormatter::GetTitle();
    if (!title.empty())
        return title;
    const UnicodeString& name = Item()->FileName();
    return Item()->HasFlag(pifURL) ? name : WideExtractFileNameWithoutExt(name);
}

IMPLEMENT_CLASS(TORVOPlaylistItemFormatter)

// --- Random source ----------------------------------------------------------------------

namespace {
// Lock covers the generator and the source alike, since a pick may come from any thread and
// drawing a number changes the generator.
struct TPlaylistRandomState {
    std::mutex Lock;
    std::mt19937 Generator{std::mt19937::result_type(std::chrono::steady_clock::now().time_since_epoch().count())};
    TORVOPlaylistRandomSource Source;
};

TPlaylistRandomState& RandomState()
{
    // Built on the first call, which C++ makes thread-safe for a local static; the generator gets
    // its clock seed at that moment.
    static TPlaylistRandomState state;
    return state;
}

Integer ParsedInteger(const UnicodeString& AValue)
{
    // Parsed as 64 bits first, so that a number too large for Integer is noticed rather than cut:
    // 3000000000 gives 0, as unreadable text does. A bad read-only value therefore counts as
    // false.
    Int64 value = 0;
    return TryParsePlaylistInteger(AValue, value) && value >= INT32_MIN && value <= INT32_MAX ? Integer(value) : 0;
}
} // namespace

Integer PlaylistRandom(Integer ARange)
{
    // The result lies in 0 to ARange - 1. An empty range also gives 0, so a caller that indexes
    // with it must check for emptiness itself.
    if (ARange < 1)
        return 0;
    TPlaylistRandomState& state = RandomState();
    // Held while a scripted source runs. The mutex is not recursive, so a source must not call
    // PlaylistRandom, PlaylistRandomize or SetPlaylistRandomSource.
    std::lock_guard guard(state.Lock);
    // A scripted source sees every pick, also the ones with one choice.
    if (state.Source)
        return std::clamp(state.Source(ARange), 0, ARange - 1);
    if (ARange < 2)
        return 0;
    return std::uniform_int_distribution<Integer>(0, ARange - 1)(state.Generator);
}

void SetPlaylistRandomSource(TORVOPlaylistRandomSource ASource)
{
    TPlaylistRandomState& state = RandomState();
    std::lock_guard guard(state.Lock);
    // An empty source puts the generator back in charge.
    state.Source = std::move(ASource);
}

void PlaylistRandomize()
{
    TPlaylistRandomState& state = RandomState();
    std::lock_guard guard(state.Lock);
    // An installed source stays in force; the new seed shows once picks come from the generator
    // again.
    state.Generator.seed(std::mt19937::result_type(std::chrono::steady_clock::now().time_since_epoch().count()));
}

// --- Playback order --------------------------------------------------------------------------

void TORVOPlaylistStoragePlaybackQueueHelper::BuildIndexesForNormalMode(TORVOPlaylistItems* AItems, Integer& ACursor)
{
    // An unplaced item has index -1: a cursor of -1 has no current item.
    TORVOPlaylistItem* current = ACursor >= 0 ? AItems->GetByPlaybackQueueIndex(ACursor) : nullptr;
    // Set when the cursor's own item is missing and the one after it serves as the landmark
    // instead.
    bool onlyNext = false;
    if (!current) {
        current = AItems->GetNextInPlaybackQueue(ACursor);
        onlyNext = current != nullptr;
    }
    Integer n = 0;
    for (Integer i = 0; i < AItems->Count(); ++i) {
        TORVOPlaylistItem* item = AItems->WalkTo(i);
        if (item == current) {
            // The cursor follows its item to the new number. If just the next item is known, one
            // number is left free for the cursor: with A at 0, C at 2 and the cursor at 1, A gets
            // 0, the cursor stays at 1 and C gets 2, so C is still next.
            ACursor = n;
            if (onlyNext)
                ++n;
        }
        item->PlaybackIndex = n++;
    }
    // Nothing follows the cursor, so it goes past the last item: with three items it becomes 3. A
    // cursor of -1 is left alone.
    if (!current && ACursor >= 0)
        ACursor = n;
}

void TORVOPlaylistStoragePlaybackQueueHelper::BuildIndexesForShuffleMode(TORVOPlaylistItems* AItems, Integer& ACursor,
                                                                         bool AKeepCurrent, bool AReset)
{
    const Integer count = AItems->Count();
    if (count == 0)
        return;
    // Without a reset the existing order is kept as long as each item has a place; a single
    // unplaced item causes a new draw of the part behind the cursor.
    if (!AReset) {
        bool allPlaced = true;
        for (Integer i = 0; i < count && allPlaced; ++i)
            allPlaced = AItems->GetItem(i)->PlaybackIndex != -1;
        if (allPlaced)
            return;
    }
    // Looked up before the cursor is reset and the indexes are rewritten, since neither would lead
    // to this item afterwards.
    TORVOPlaylistItem* current = ACursor >= 0 ? AItems->GetByPlaybackQueueIndex(ACursor) : nullptr;
    if (AReset)
        ACursor = -1;
    // The first index to hand out. Items up to the cursor keep their places: with the cursor at 2,
    // indexes 0 to 2 stay, and later or unplaced items are numbered from 3. After a reset it is 0
    // and the whole list is drawn.
    Integer b = ACursor + 1;
    std::vector<Integer> remaining; // list positions
    for (Integer i = 0; i < count; ++i) {
        const Integer index = AItems->GetItem(i)->PlaybackIndex;
        if (index < 0 || index >= b)
            remaining.push_back(i);
    }
    Integer previous = -1;
    while (!remaining.empty()) {
        size_t pick = 0;
        // Tries not to play list neighbours in a row. After position 4, a pick of 5 is drawn
        // again, at most twice; the third draw is accepted as it is, so the loop also ends when 5
        // is the sole item left.
        for (Integer attempt = 1; attempt <= 3; ++attempt) {
            pick = size_t(PlaylistRandom(Integer(remaining.size())));
            if (previous < 0 || attempt == 3 || remaining[pick] != previous + 1)
                break;
        }
        previous = remaining[pick];
        AItems->GetItem(previous)->PlaybackIndex = b++;
        // Fills the gap with the last entry rather than shifting the rest. The order of the
        // remaining positions need not be kept.
        remaining[pick] = remaining.back();
        remaining.pop_back();
    }
    if (AReset && AKeepCurrent && current) {
        // Position -1 moves the current item to index 0. If it was drawn at 3, the items at 0, 1
        // and 2 move to 1, 2 and 3, and the cursor can then point at 0.
        ReindexCursorInShuffleMode(AItems, -1, current);
        ACursor = 0;
    }
}

bool TORVOPlaylistStoragePlaybackQueueHelper::IsShuffled(TORVOPlaylistItems* AItems)
{
    Integer previous = -1;
    for (Integer i = 0; i < AItems->Count(); ++i) {
        const Integer index = AItems->GetItem(i)->PlaybackIndex;
        // In list order the indexes must rise strictly. Gaps are allowed, so 0, 2, 3 is not
        // shuffled, but an unplaced item makes the answer true, even in first place. An empty list
        // gives false.
        if (index <= previous)
            return true;
        previous = index;
    }
    return false;
}

void TORVOPlaylistStoragePlaybackQueueHelper::ReindexCursorInShuffleMode(TORVOPlaylistItems* AItems,
                                                                         Integer APosition, TORVOPlaylistItem* AItem)
{
    // Saved first, because the loop below also shifts AItem's own index. The item ends up directly
    // behind the entry that stood at APosition. Moving from 1 to position 3, the entries at 2 and
    // 3 drop to 1 and 2 and the item gets 3; moving from 5 to position 2, the entries at 3 and 4
    // rise to 4 and 5 and the item gets 3. If both are equal nothing changes. A cursor held by the
    // caller is not adjusted here.
    const Integer old = AItem->PlaybackIndex;
    for (Integer i = 0; i < AItems->Count(); ++i) {
        Integer& index = AItems->GetItem(i)->PlaybackIndex;
        if (old < APosition && index >= old && index <= APosition)
            --index;
        else if (APosition < old && index >= APosition + 1 && index <= old)
            ++index;
    }
    // Replaces the value the loop left in AItem, which was shifted along with its neighbours.
    if (old < APosition)
        AItem->PlaybackIndex = APosition;
    else if (APosition < old)
        AItem->PlaybackIndex = APosition + 1;
}

// --- Summary ------------------------------------------------------------------------------------

namespace {
// Owned by its caller, not counted.
class TSummaryReceiver : public TNUXUnknownObject, public virtual IORVOPlaylistReceiver {
public:
    // Groups and items are dropped; a summary is built from custom data alone.
    void OnGroup(const UnicodeString&, bool) override {}
    void OnItem(const UnicodeString&, Integer, IKUBFileInfo*) override {}
    void OnCustomData(Integer AIndex, const UnicodeString& AValue) override
    {
        switch (AIndex) {
        case pcdName: Summary.Name = AValue; break;
        case pcdCursor: Summary.PlaybackCursor = ParsedInteger(AValue); break;
        case pcdReadOnly: Summary.ReadOnly = ParsedInteger(AValue) != 0; break;
        case pcdSummary: Summary.Summary = AValue; break;
        case pcdPreimage: Summary.Preimage = AValue; break;
        case pcdID: Summary.ID = AValue; break;
        default: break;
        }
    }
    HRESULT QueryInterface(const TGUID& AIID, void** AObject) override
    {
        if (AIID == IORVOPlaylistReceiver::IID) {
            *AObject = static_cast<IORVOPlaylistReceiver*>(this);
            // No reference is counted for the pointer handed out. The receiver is a local of
            // ReadPlaylistSummary, so the pointer must not be used after that call ends.
            return S_OK;
        }
        return TNUXUnknownObject::QueryInterface(AIID, AObject);
    }
    TORVOPlaylistStorageSummary Summary;
};
} // namespace

TORVOPlaylistStorageSummary ReadPlaylistSummary(const UnicodeString& AFileName)
{
    TSummaryReceiver receiver;
    // Asks for the custom data part alone. A field the file does not report keeps its initial
    // value in the summary.
    PlaylistFormats()->Load(AFileName, &receiver, PlaylistLoadCustomData);
    return receiver.Summary;
}

// --- Loading -----------------------------------------------------------------------------------

TORVOPlaylistStoragePlaylistLoadingHelper::~TORVOPlaylistStoragePlaylistLoadingHelper()
{
    // The sorting template is held back until the helper goes, after the items have been added
    // through it. The storage must therefore outlive the helper.
    FStorage->SetSortingTemplate(FSortingTemplate);
}

void TORVOPlaylistStoragePlaylistLoadingHelper::OnGroup(const UnicodeString& AName, bool AExpanded)
{
    FStorage->Groups()->Add(AName, 0)->SetExpanded(AExpanded);
}

void TORVOPlaylistStoragePlaylistLoadingHelper::OnItem(const UnicodeString& AFileName, Integer APlaybackIndex,
                                                       IKUBFileInfo* AFileInfo)
{
    TORVOPlaylistItem* item = FStorage->AddItem(AFileName, AFileInfo, -1);
    // Replaces whatever playback index adding the item gave it with the one stored in the file.
    item->PlaybackIndex = APlaybackIndex;
    // An item arrives without a group name and joins the group added last, so its group has to be
    // reported before it.
    item->SetGroup(FStorage->Groups()->Last());
}

void TORVOPlaylistStoragePlaylistLoadingHelper::OnCustomData(Integer AIndex, const UnicodeString& AValue)
{
    // Flags and templates go straight into the settings without a change report, so loading does
    // not notify their listeners. Indexes not listed below are ignored.
    TORVOPlaylistSettings* settings = FStorage->Settings();
    switch (AIndex) {
    case pcdName: FStorage->SetName(AValue); break;
    case pcdCursor: FStorage->LoadPlaybackCursor(ParsedInteger(AValue)); break;
    case pcdReadOnly: FStorage->SetReadOnly(ParsedInteger(AValue) != 0); break;
    case pcdFlags: settings->LoadFlags(ParsedInteger(AValue)); break;
    case pcdPreimage: FStorage->SetPreimage(AValue); break;
    case pcdFormatGroup: settings->GroupFormatLine = AValue; break;
    case pcdFormatLine1: settings->FormatMainLine = AValue; break;
    case pcdFormatLine2: settings->FormatSecondLine = AValue; break;
    case pcdSortBy: FSortingTemplate = AValue; break;
    case pcdID: FStorage->SetID(AValue); break;
    default: break;
    }
}

IMPLEMENT_CLASS(TORVOPlaylistStoragePlaylistLoadingHelper,
                [](TClassBuilder<TORVOPlaylistStoragePlaylistLoadingHelper>& c) {
                    c.Implements<IORVOPlaylistReceiver>();
                })

// --- Background adding ------------------------------------------------------------------------

namespace {
constexpr Integer FoundCapacity = 10000;

IORVOFilesScannerReceiver* NewAddingProgressWindow(TORVOPlaylistStorage* AStorage)
{
    // Runs as an argument of the task's base constructor, before the task's own members exist, so
    // what it needs has to come from AStorage.
    return New<TfrmFilesScannerDialogHelper>(AStorage->Name() + u" - " + ReadLocalizedMessage(93));
}
} // namespace

// Forgets the playlist and cancels the task when the controller removes it.
class TORVOPlaylistStorageAsyncFileAddingLink : public TNUXInterfacedObject,
                                                public virtual IORVOPlaylistStorageContainerListener {
    DECLARE_CLASS(TORVOPlaylistStorageAsyncFileAddingLink, TNUXInterfacedObject)
public:
    TORVOPlaylistStorageAsyncFileAddingLink(TORVOPlaylistStorageAsyncFileAddingTask* ATask,
                                            TORVOPlaylistStorage* AStorage)
        : FTask(ATask), FStorage(AStorage), FController(dynamic_cast<TORVOPlaylistController*>(AStorage->EventsHandler()))
    {
    }
    // Main thread, after construction.
    void Listen()
    {
        // Kept apart from the constructor so that the controller does not receive a link that is
        // still being built. Without a controller there is nothing to listen to.
        if (FController)
            FController->ListenerAdd(static_cast<IORVOPlaylistStorageContainerListener*>(this));
    }
    // The task's end, on any thread. The controller is freed on the main
    // thread, so the link leaves it there: a worker's removal could reach a
    // controller that is being freed.
    void Detach()
    {
        {
            std::lock_guard lock(FLock);
            // From here on StorageRemoved can no longer cancel a task that is being destroyed.
            FTask = nullptr;
        }
        // The task's reference goes away with the task; this one keeps the link alive until the
        // queued call has run.
        TComPtr<TORVOPlaylistStorageAsyncFileAddingLink> self(this);
        RunInMainThread(
            [self] {
                TORVOPlaylistController* controller;
                {
                    std::lock_guard lock(self->FLock);
                    // Taking the pointer out means that the link unregisters once, either here or
                    // in StorageRemoved, whichever comes first.
                    controller = std::exchange(self->FController, nullptr);
                }
                // Outside the lock: the controller calls in holding its list's lock.
                if (controller)
                    controller->ListenerRemove(static_cast<IORVOPlaylistStorageContainerListener*>(self.Get()));
            },
            false);
    }
    // Main thread: nil once the playlist went.
    TORVOPlaylistStorage* Storage()
    {
        // The lock covers just the read. The pointer stays usable afterwards because playlists go
        // on the main thread too, so it must be used within the same main-thread call.
        std::lock_guard lock(FLock);
        return FStorage;
    }

    void StorageAdded(TORVOPlaylistStorage*) override {}
    void StorageChanged(TORVOPlaylistStorage*, TORVOPlaylistChanges, Integer) override {}
    void StoragePositionChanged(TORVOPlaylistStorage*, Integer) override {}
    void StorageRemoved(TORVOPlaylistStorage* AStorage) override
    {
        std::lock_guard lock(FLock);
        // The controller reports the removal of any of its playlists; others are of no concern to
        // this task.
        if (AStorage != FStorage)
            return;
        // Cleared before the task is cancelled, so that an adding call already waiting for the
        // main thread finds no playlist.
        FStorage = nullptr;
        if (TORVOPlaylistController* controller = std::exchange(FController, nullptr))
            controller->ListenerRemove(static_cast<IORVOPlaylistStorageContainerListener*>(this));
        // A task not started yet is freed here, and detaches on this thread.
        if (FTask)
            TaskDispatcher()->Cancel(FTask, false);
    }

private:
    // Recursive because StorageRemoved holds it while cancelling, and a task freed by that calls
    // Detach, which locks again on the same thread.
    std::recursive_mutex FLock;
    TORVOPlaylistStorageAsyncFileAddingTask* FTask;
    TORVOPlaylistStorage* FStorage;
    TORVOPlaylistController* FController;
};

IMPLEMENT_CLASS(TORVOPlaylistStorageAsyncFileAddingLink,
                [](TClassBuilder<TORVOPlaylistStorageAsyncFileAddingLink>& c) {
                    c.Implements<IORVOPlaylistStorageContainerListener>();
                })

TORVOPlaylistStorageAsyncFileAddingTask::TORVOPlaylistStorageAsyncFileAddingTask(
    TORVOPlaylistStorage* AStorage, Integer AOptions, const TORVOFileManagerExpandAttributes& AAttributes,
    Integer AInsertIndex, const TNUXStringList* AFiles)
    : TORVOFilesScanner(NewAddingProgressWindow(AStorage), AAttributes, AFiles),
      FLink(New<TORVOPlaylistStorageAsyncFileAddingLink>(this, AStorage)), FOptions(AOptions),
      FInsertIndex(AInsertIndex)
{
    FFound.SetCapacity(FoundCapacity);
    // Comes last, when FLink and the list are ready, because a removal can be reported from this
    // point on.
    FLink->Listen();
}

// The link may live on after the task, as its queued unregistering holds a reference to it.
TORVOPlaylistStorageAsyncFileAddingTask::~TORVOPlaylistStorageAsyncFileAddingTask() { FLink->Detach(); }

void TORVOPlaylistStorageAsyncFileAddingTask::Complete()
{
    TORVOFilesScanner::Complete();
    // A cancelled scan adds nothing, not even the files found so far.
    if (IsCanceled())
        return;
    // Tested and added in one call: the playlist cannot go in between.
    RunInMainThread(
        [this] {
            // Both conditions are tested again here, since a cancel or the playlist's removal may
            // have come before the main thread reached this call. The sort bit is masked out of
            // the options for this addition. The lambda uses the task directly, so the task must
            // live until it has run.
            if (TORVOPlaylistStorage* storage = FLink->Storage(); storage && !IsCanceled())
                storage->AddNoExpand(&FFound, FOptions & ~psaoSortItems, FInsertIndex);
        },
        true);
}

void TORVOPlaylistStorageAsyncFileAddingTask::DoFileFound(const UnicodeString& AName, IKUBFileInfo* AFileInfo)
{
    // Collects only; the playlist is not touched until Complete.
    FFound.Add(AName, nullptr, AFileInfo);
}

bool TORVOPlaylistStorageAsyncFileAddingTask::ReadFileInfo(const UnicodeString& AName,
                                                           TComPtr<IKUBFileInfo>& AFileInfo)
{
    // The keeper wraps the record before it is filled, and the raw pointer is used just for this
    // one query.
    auto* record = new TKUBFileInfo();
    AFileInfo = TComPtr<IKUBFileInfo>(New<TKUBFileInfoKeeper>(record));
    if (FileManagerInstance()->FileGetInfo(AName, record, {fgioAskCache}))
        return true;
    // On failure the caller gets a null pointer rather than a record that was not filled.
    AFileInfo.Reset();
    return false;
}

IMPLEMENT_CLASS(TORVOPlaylistStorageAsyncFileAddingTask)

} // namespace v3
