/*
 * Does the detailed work behind a playlist: evaluating format templates for entries, collecting
 * added files, sorting by a template, numbering the playback queue, finding missing files and
 * proposing a name. Display strings go through one shared formatter that the unit creates at
 * start-up and frees at shutdown, while each sort helper has its own. Sorting needs a fixed order
 * of calls: Initialize compiles the template, PrepareSortData computes the keys, and
 * CompareByTemplate then reads them. Shuffling draws from a single random generator guarded by a
 * mutex.
 */
#include "Playlists/ORVO.Playlists.Storage.Helpers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <random>

#include "Media/ORVO.FileManager.h"
#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Base/NUX.Utils.Strings.h"

IMPLEMENT_CLASS(TORVOPlaylistItemFormatter)
IMPLEMENT_CLASS(TORVOPlaylistStorageFileAddingHelper, [](TClassBuilder<TORVOPlaylistStorageFileAddingHelper>& c) {
    c.Implements<IORVOFileManagerFilesReceiver>();
})
IMPLEMENT_CLASS(TORVOPlaylistStorageCustomHelper)
IMPLEMENT_CLASS(TORVOPlaylistStorageSortByTemplateHelper)

namespace {
constexpr Byte PlaylistFormatterCategory = 20;
constexpr Byte PlaylistFormatterCacheSize = 16;

// Null before the unit is initialised and after it is finalised; FormatItem then returns an empty
// string.
std::atomic<TORVOPlaylistItemFormatter*> SharedItemFormatter{nullptr};

UInt64 PlaylistRealClock()
{
    return UInt64(std::chrono::system_clock::now().time_since_epoch().count());
}

// One generator for the whole program. Lock guards the other fields, so Seed has to be called with
// it held.
struct TPlaylistRandom {
    std::mutex Lock;
    std::mt19937 Generator;
    bool Seeded = false;
    TORVOPlaylistClock Clock = &PlaylistRealClock;

    void Seed() { Generator.seed(std::mt19937::result_type(Clock())); }
};

TPlaylistRandom& PlaylistRandomState()
{
    static TPlaylistRandom state;
    return state;
}
} // namespace

// --- Random numbers -------------------------------------------------------------

Integer PlaylistRandom(Integer ARange)
{
    // A range of 0 or 1, or a negative one, has no choice to make, and an upper bound below 0
    // would be invalid for the distribution.
    if (ARange < 2)
        return 0;
    TPlaylistRandom& state = PlaylistRandomState();
    std::lock_guard guard(state.Lock);
    // Seeded at the first draw rather than at start-up, so a clock set before then is the one that
    // counts.
    if (!state.Seeded) {
        state.Seed();
        state.Seeded = true;
    }
    // Both bounds are inclusive: a range of 5 gives 0 to 4.
    return std::uniform_int_distribution<Integer>(0, ARange - 1)(state.Generator);
}

void PlaylistRandomize()
{
    TPlaylistRandom& state = PlaylistRandomState();
    std::lock_guard guard(state.Lock);
    state.Seed();
    // Without this the next draw would seed again and discard the seed just set.
    state.Seeded = true;
}

void SetPlaylistRandomClock(TORVOPlaylistClock AClock)
{
    TPlaylistRandom& state = PlaylistRandomState();
    std::lock_guard guard(state.Lock);
    // Null brings back the system clock. Clearing Seeded makes the next draw seed from the new
    // clock, so one that returns a fixed value gives a repeatable sequence.
    state.Clock = AClock ? AClock : &PlaylistRealClock;
    state.Seeded = false;
}

// --- Entry formatter ------------------------------------------------------------

void TORVOPlaylistItemFormatter::RegisterFunctions()
{
    // The base set has to be registered first, since some of its names are then taken out again.
    TORVOFileInfoFormatter::RegisterFunctions();
    RegisterMacro(u"Custom", PlaylistFormatterCategory,
                  TNUXFormatStringMacroProc(this, &TORVOPlaylistItemFormatter::MacroCustom));
    for (const char16_t* name : {u"AlbumGain", u"Catalog", u"Comment", u"Conductor", u"Copyright", u"DiskTotal",
                                 u"EncodedBy", u"ISRC", u"Link", u"Lyrics", u"TrackGain", u"TrackTotal"})
        UnregisterFunctionOrVariable(name);
}

// Null when the formatter works on something other than a playlist entry; the overrides below then
// fall back to the base behaviour or add nothing.
TORVOPlaylistItem* TORVOPlaylistItemFormatter::Item() const { return dynamic_cast<TORVOPlaylistItem*>(Info()); }

void TORVOPlaylistItemFormatter::MacroCustom(UnicodeString& AText)
{
    if (TORVOPlaylistItem* item = Item())
        AText += item->Custom();
}

Integer TORVOPlaylistItemFormatter::GetFileNumber()
{
    TORVOPlaylistItem* item = Item();
    // The index counts from 0, the displayed number from 1.
    return item ? item->AbsoluteIndex() + 1 : TORVOFileInfoFormatter::GetFileNumber();
}

Single TORVOPlaylistItemFormatter::GetFileMark()
{
    TORVOPlaylistItem* item = Item();
    return item ? item->Mark() : TORVOFileInfoFormatter::GetFileMark();
}

void TORVOPlaylistItemFormatter::AppendTitle(UnicodeString& AText)
{
    // An entry without a title tag shows a title made from its file name instead of a blank.
    if (Info()->Title().empty())
        FormatStringAppend(AText, FileNameToTitle(FileName()));
    else
        TORVOFileInfoFormatter::AppendTitle(AText);
}

UnicodeString TORVOPlaylistItemFormatter::Evaluate(const UnicodeString& ATemplate, TORVOPlaylistItem* AItem,
                                                   TKUBFileInfoFormatterSettings ASettings)
{
    // The settings are state of the formatter, so the lock spans setting them and evaluating;
    // otherwise another thread could switch them in between.
    std::lock_guard guard(FLock);
    SetSettings(ASettings);
    return TORVOFileInfoFormatter::Evaluate(ATemplate, AItem, -1, {});
}

Integer TORVOPlaylistItemFormatter::Compare(TORVOPlaylistItem* AInfo1, TORVOPlaylistItem* AInfo2)
{
    std::lock_guard guard(FLock);
    // Resets what an earlier Evaluate may have left, so the order of entries does not depend on
    // display settings.
    SetSettings({});
    return TORVOFileInfoFormatter::Compare(AInfo1, AInfo2, -1, -1);
}

void TORVOPlaylistItemFormatter::Prepare(const UnicodeString& ATemplate)
{
    std::lock_guard guard(FLock);
    Compile(ATemplate);
}

std::vector<UnicodeString> TORVOPlaylistItemFormatter::SortKey(TORVOPlaylistItem* AItem)
{
    // Takes no template: the key follows the one compiled by Prepare, which must have been called
    // before.
    std::lock_guard guard(FLock);
    SetSettings({});
    return TORVOFileInfoFormatter::SortKey(AItem, -1);
}

UnicodeString FormatItem(const UnicodeString& ATemplate, TORVOPlaylistItem* AItem,
                         TKUBFileInfoFormatterSettings ASettings)
{
    TORVOPlaylistItemFormatter* formatter = SharedItemFormatter.load();
    return formatter ? formatter->Evaluate(ATemplate, AItem, ASettings) : UnicodeString();
}

// The finaliser swaps the pointer for null before freeing the object, so a later FormatItem finds
// no formatter rather than a freed one.
const TUnit ORVOPlaylistsStorageHelpersUnit{
    "ORVO.Playlists.Storage.Helpers",
    [] {
        auto* formatter = New<TORVOPlaylistItemFormatter>();
        formatter->SetCacheSize(PlaylistFormatterCacheSize);
        SharedItemFormatter = formatter;
    },
    [] { Free(SharedItemFormatter.exchange(nullptr)); }};

// --- Adding ---------------------------------------------------------------------

TORVOPlaylistStorageFileAddingHelper::TORVOPlaylistStorageFileAddingHelper(TNUXStringList* AList) : FList(AList)
{
    // Room is reserved up front to spare repeated growth when whole folders are added. The list
    // belongs to the caller.
    FList->SetCapacity(10000);
}

void TORVOPlaylistStorageFileAddingHelper::ReceiveFile(const UnicodeString& AFileName, IUnknown* AFileInfo, bool&)
{
    FList->Add(AFileName, nullptr, AFileInfo);
}

// --- Sorting by a template ------------------------------------------------------

TORVOPlaylistStorageSortByTemplateHelper::TORVOPlaylistStorageSortByTemplateHelper(TORVOPlaylistStorage* AStorage)
    : TORVOPlaylistStorageCustomHelper(AStorage), FFormatter(New<TORVOPlaylistItemFormatter>())
{
}

// A formatter of its own keeps the compiled sort template apart from the templates that the shared
// one evaluates.
TORVOPlaylistStorageSortByTemplateHelper::~TORVOPlaylistStorageSortByTemplateHelper() { Free(FFormatter); }

void TORVOPlaylistStorageSortByTemplateHelper::Initialize(const UnicodeString& ATemplate)
{
    FFormatter->Prepare(ATemplate);
    // The direction is part of the template, so it can be read only after Prepare.
    FReversed = FFormatter->SortKeyReversed();
}

void TORVOPlaylistStorageSortByTemplateHelper::PrepareSortData(TORVOPlaylistItems* AItems)
{
    // Each key is computed once here, because a sort compares an entry many times. SortData ties
    // the entry to its key: the entry at position 7 keeps 7 and finds FKeys[7] wherever the sort
    // moves it. SortData must not be changed until the sort is done.
    FKeys.resize(size_t(AItems->Count()));
    for (Integer i = 0; i < AItems->Count(); ++i) {
        TORVOPlaylistItem* item = AItems->Items(i);
        item->SortData = i;
        FKeys[size_t(i)] = FFormatter->SortKey(item);
    }
}

Integer TORVOPlaylistStorageSortByTemplateHelper::CompareByTemplate(TORVOPlaylistItem* AItem1,
                                                                    TORVOPlaylistItem* AItem2, void* AData)
{
    // A plain callback gets the helper through AData. Both entries must come from the list last
    // given to PrepareSortData, or their SortData would index the wrong keys.
    auto* helper = static_cast<TORVOPlaylistStorageSortByTemplateHelper*>(AData);
    return TKUBFileInfoFormatter::CompareSortKeys(helper->FKeys[size_t(AItem1->SortData)],
                                                  helper->FKeys[size_t(AItem2->SortData)], helper->FReversed);
}

// --- Playback order -------------------------------------------------------------

void TORVOPlaylistStoragePlaybackQueueHelper::BuildIndexesForNormalMode(TORVOPlaylistItems* AList, Integer& ACursor)
{
    // Numbers the queue in list order while the cursor keeps its place. The anchor is the entry at
    // the cursor or, if that number is no longer in use, the next one in the queue. A negative
    // cursor has no anchor and stays as it is.
    TORVOPlaylistItem* anchor = nullptr;
    if (ACursor >= 0) {
        anchor = AList->GetByPlaybackQueueIndex(ACursor);
        if (!anchor)
            anchor = AList->GetNextInPlaybackQueue(ACursor);
    }
    const Integer anchorIndex = anchor ? anchor->PlaybackQueueIndex() : -1;
    Integer n = 0;
    for (Integer i = 0; i < AList->Count(); ++i) {
        TORVOPlaylistItem* item = AList->Items(i);
        if (item == anchor) {
            // If the anchor is the cursor's own entry, the cursor takes its new number. If it is
            // the one after, the cursor gets a number of its own that no entry holds, so the
            // anchor is still next. With A, B, C at 0, 2, 3 and the cursor at 1, A gets 0, the
            // cursor stays 1, and B and C get 2 and 3.
            if (anchorIndex == ACursor)
                ACursor = n;
            else if (anchorIndex > ACursor)
                ACursor = n++;
        }
        item->SetPlaybackQueueIndex(n++);
    }
    // Nothing was left to play after the cursor, so it goes behind the last entry: 3 for a list of
    // three.
    if (!anchor && ACursor >= 0)
        ACursor = n;
}

void TORVOPlaylistStoragePlaybackQueueHelper::BuildIndexesForShuffleMode(TORVOPlaylistItems* AList, Integer& ACursor,
                                                                         bool AFullRecreate, bool AKeepCursor)
{
    const Integer count = AList->Count();
    if (count == 0)
        return;
    // An index of -1 marks an entry not yet in the queue. If there is none, the existing order
    // stands, so repeated calls do not reshuffle it.
    if (!AFullRecreate &&
        std::none_of(AList->begin(), AList->end(), [](TORVOPlaylistItem* AItem) { return AItem->PlaybackQueueIndex() == -1; }))
        return;
    // Looked up before the cursor is reset and the numbers are dealt anew, as it could not be
    // found by its old number afterwards.
    TORVOPlaylistItem* cursorItem = AList->GetByPlaybackQueueIndex(ACursor);
    if (AFullRecreate)
        ACursor = -1;

    // Not played in this cycle yet: with their list positions.
    Integer next = ACursor + 1;
    std::vector<std::pair<TORVOPlaylistItem*, Integer>> pool;
    for (Integer i = 0; i < count; ++i) {
        const Integer q = AList->Items(i)->PlaybackQueueIndex();
        // Numbers up to the cursor are kept. With the cursor at 1 and indexes 0, 1, 2, 3, -1, the
        // last three entries are dealt 2 to 4 again. A full rebuild starts at 0 and takes every
        // entry.
        if (q < 0 || q >= next)
            pool.emplace_back(AList->Items(i), i);
    }
    // Neighbours in the list rarely play one after the other.
    Integer previous = -2;
    bool placed = false;
    while (!pool.empty()) {
        size_t pick = 0;
        // A pick that directly follows the previous one in the list is drawn again, twice at most:
        // after position 4, position 5 is refused, but the third draw is accepted whatever it is.
        // This also ends the loop when no other entry is left.
        for (Integer attempt = 1; attempt <= 3; ++attempt) {
            pick = size_t(PlaylistRandom(Integer(pool.size())));
            if (!placed || attempt == 3 || pool[pick].second != previous + 1)
                break;
        }
        pool[pick].first->SetPlaybackQueueIndex(next++);
        previous = pool[pick].second;
        placed = true;
        // The last element fills the gap, which avoids shifting the rest; the order inside the
        // pool does not matter because picks are random.
        pool[pick] = pool.back();
        pool.pop_back();
    }

    if (!AFullRecreate || !cursorItem)
        return;
    // To keep the current entry, it moves to the front: drawn at 3, it gets 0 and the entries at 0
    // to 2 move to 1 to 3. Otherwise a new cycle should not begin with the entry just played, so
    // if it was drawn first it goes behind the highest number: of four entries it changes from 0
    // to 4, and the queue runs from 1.
    if (AKeepCursor) {
        ReindexCursorInShuffleMode(AList, -1, cursorItem);
        ACursor = 0;
    } else if (cursorItem->PlaybackQueueIndex() == 0 && count > 1)
        cursorItem->SetPlaybackQueueIndex(AList->GetMaxPlaybackQueue() + 1);
}

bool TORVOPlaylistStoragePlaybackQueueHelper::IsShuffled(TORVOPlaylistItems* AList)
{
    // The queue counts as unshuffled while its numbers rise strictly along the list. Gaps are
    // fine, as the normal mode can leave one: 0, 2, 3 is false and 0, 2, 1 is true. Equal numbers,
    // such as two entries at -1, count as shuffled.
    for (Integer i = 1; i < AList->Count(); ++i)
        if (AList->Items(i)->PlaybackQueueIndex() <= AList->Items(i - 1)->PlaybackQueueIndex())
            return true;
    return false;
}

void TORVOPlaylistStoragePlaybackQueueHelper::ReindexCursorInShuffleMode(TORVOPlaylistItems* AList,
                                                                         Integer ACurrentCursor,
                                                                         TORVOPlaylistItem* ANewCursorItem)
{
    const Integer q = ANewCursorItem->PlaybackQueueIndex();
    if (ACurrentCursor == q)
        return;
    // Moving up puts the entry right behind the cursor: with the cursor at 1 and the entry at 4,
    // the entries at 2 and 3 become 3 and 4 and it gets 2. Moving down gives it the cursor's
    // number: with the cursor at 3 and the entry at 1, those at 2 and 3 become 1 and 2 and it gets
    // 3. Both ways the numbers stay distinct.
    const bool down = ACurrentCursor > q;
    const Integer low = down ? q : ACurrentCursor + 1, high = down ? ACurrentCursor : q;
    for (TORVOPlaylistItem* item : *AList) {
        const Integer index = item->PlaybackQueueIndex();
        if (item != ANewCursorItem && index >= low && index <= high)
            item->SetPlaybackQueueIndex(down ? index - 1 : index + 1);
    }
    ANewCursorItem->SetPlaybackQueueIndex(down ? ACurrentCursor : ACurrentCursor + 1);
}

// --- Deletion filters -----------------------------------------------------------

bool TORVOPlaylistStorageRemovingHelper::FilterDeleteNonExists(const UnicodeString& AFileName, TORVOPlaylistItem*)
{
    // Without a file manager existence cannot be checked, so no entry is reported as missing.
    return FileManagerAssigned() && !FileManagerInstance()->IsFileExists(AFileName);
}

// --- Automatic naming -----------------------------------------------------------

UnicodeString TORVOPlaylistStorageAutoNameHelper::Calculate(TORVOPlaylistStorage* AStorage)
{
    UnicodeString name;
    if (AStorage->ItemsCount() == 0)
        return SPlaylistNewName;
    // Tags come first because they say more than a folder; the path is tried when the entries
    // share no tag.
    if (AutoNameByCommonTags(AStorage, name) || AutoNameByCommonPath(AStorage, name))
        return name;
    return SPlaylistNewName;
}

bool TORVOPlaylistStorageAutoNameHelper::AutoNameByCommonTags(TORVOPlaylistStorage* AStorage, UnicodeString& AName)
{
    TORVOPlaylistItem* first = AStorage->GetItem(0);
    // The first entry supplies the candidates, and one that differs in any entry is cleared for
    // good. The loop can stop as soon as all three are empty.
    UnicodeString album(first->Album()), albumArtist(first->AlbumArtist()), artist(first->Artist());
    for (TORVOPlaylistItem* item : *AStorage->Items()) {
        for (auto [candidate, value] : {std::pair{&album, item->Album()}, std::pair{&albumArtist, item->AlbumArtist()},
                                        std::pair{&artist, item->Artist()}})
            if (!candidate->empty() && !WideSameText(*candidate, value))
                candidate->clear();
        if (album.empty() && albumArtist.empty() && artist.empty())
            return false;
    }
    // The artist wins over the album artist. With differing artists, the album artist Various and
    // the album Hits, the name is Various - Hits; with one part missing, the other stands alone.
    // The loop has ensured that at least one of them is left.
    const UnicodeString& who = !artist.empty() ? artist : albumArtist;
    AName = !who.empty() && !album.empty() ? who + u" - " + album : who.empty() ? album : who;
    return true;
}

bool TORVOPlaylistStorageAutoNameHelper::AutoNameByCommonPath(TORVOPlaylistStorage* AStorage, UnicodeString& AName)
{
    UnicodeString path;
    if (!AStorage->CalcCommonPath(path))
        return false;
    AName = AutoNameByFileURI(path);
    return true;
}

UnicodeString TORVOPlaylistStorageAutoNameHelper::AutoNameByFileURI(const UnicodeString& AFileURI)
{
    UnicodeString result;
    UnicodeString container;
    // Without a file manager the playlist test is skipped and the remote test uses the general
    // function.
    const bool managed = FileManagerAssigned();
    // The order matters: a playlist file is tested before remoteness, so one at a remote address
    // is named after its file and not Radio.
    if (managed && FileManagerInstance()->KnownFormats()->IsSupported(AFileURI, {ffcPlaylist}))
        result = WideExtractFileNameWithoutExt(AFileURI);
    else if (managed ? FileManagerInstance()->IsRemoteFile(AFileURI) : ORVOIsRemoteFile(AFileURI))
        result = u"Radio";
    else if (TORVOFileURI::TryExtractContainerFileName(AFileURI, container))
        result = WideExtractFileNameWithoutExt(container);
    else if (!AFileURI.empty() && (AFileURI.back() == u'\\' || AFileURI.back() == u'/')) {
        const UnicodeString folder = AFileURI.substr(0, AFileURI.size() - 1);
        result = folder.substr(folder.find_last_of(u":\\/") + 1);
        if (result.empty())
            result = AFileURI;
    } else
        result = WideExtractFileNameWithoutExt(AFileURI);
    return result.empty() ? UnicodeString(SPlaylistNewName) : result;
}
