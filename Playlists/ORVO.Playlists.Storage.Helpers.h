#pragma once
// What the playlist delegates to: the entry formatter behind display lines,
// group keys and sort keys, the comparison of template sorts, the index
// arithmetic of the playback order, the deletion filters, automatic naming,
// and the random numbers of shuffles.
#include <unordered_set>
#include <vector>

#include "Media/ORVO.FileInfo.Formatter.h"
#include "Media/ORVO.FileManager.Expanders.h"
#include "NUX/Base/NUX.Threading.h"
#include "Playlists/ORVO.Playlists.Storage.h"
#include "platform/classes/Units.h"

// Display texts of the playlists.
inline constexpr const char16_t* SPlaylistNewName = u"New Playlist";
inline constexpr const char16_t* SPlaylistAutoNameText = u"autoname";
inline constexpr const char16_t* SPlaylistLoading = u"Loading...";
inline constexpr const char16_t* SPlaylistLocked = u"Locked";
inline constexpr const char16_t* SPlaylistHasPreimage = u"Has preimage";

// The player formatter over entries: "Custom" shows the entry's free text,
// the file number is the entry's position + 1, the mark is the entry's, and
// an entry without a title shows its file name. Every Evaluate and Compare
// holds the formatter's own lock.
class TORVOPlaylistItemFormatter : public TORVOFileInfoFormatter {
    DECLARE_CLASS(TORVOPlaylistItemFormatter, TORVOFileInfoFormatter)
public:
    TORVOPlaylistItemFormatter() = default;

    UnicodeString Evaluate(const UnicodeString& ATemplate, TORVOPlaylistItem* AItem,
                           TKUBFileInfoFormatterSettings ASettings);
    // By the template compiled last, with raw values.
    Integer Compare(TORVOPlaylistItem* AInfo1, TORVOPlaylistItem* AInfo2);
    // Compile and fold, under the lock.
    void Prepare(const UnicodeString& ATemplate);
    // The key Compare compares, with raw values.
    std::vector<UnicodeString> SortKey(TORVOPlaylistItem* AItem);

protected:
    void RegisterFunctions() override;
    Integer GetFileNumber() override;
    Single GetFileMark() override;
    void AppendTitle(UnicodeString& AText) override;

private:
    TORVOPlaylistItem* Item() const;
    void MacroCustom(UnicodeString& AText);

    TNUXCriticalSection FLock{this, u"TORVOPlaylistItemFormatter"};
};

// The shared formatter's text for the entry; empty once it is gone.
UnicodeString FormatItem(const UnicodeString& ATemplate, TORVOPlaylistItem* AItem,
                         TKUBFileInfoFormatterSettings ASettings);

// Creates the shared entry formatter; shutdown frees it.
extern const TUnit ORVOPlaylistsStorageHelpersUnit;

// Collects what the file manager's expansion reports: each name with its
// file information.
class TORVOPlaylistStorageFileAddingHelper : public TInterfacedObject, public virtual IORVOFileManagerFilesReceiver {
    DECLARE_CLASS(TORVOPlaylistStorageFileAddingHelper, TInterfacedObject)
public:
    explicit TORVOPlaylistStorageFileAddingHelper(TNUXStringList* AList);
    void ReceiveFile(const UnicodeString& AFileName, IUnknown* AFileInfo, bool& ATerminated) override;

private:
    TNUXStringList* FList;
};

class TORVOPlaylistStorageCustomHelper : public TNUXUnknownObject {
    DECLARE_CLASS(TORVOPlaylistStorageCustomHelper, TNUXUnknownObject)
public:
    explicit TORVOPlaylistStorageCustomHelper(TORVOPlaylistStorage* AStorage) : FStorage(AStorage) {}
    TORVOPlaylistStorage* Storage() const { return FStorage; }

protected:
    TORVOPlaylistStorage* FStorage;
};

// Sorts by a template with a formatter of its own. Each entry's key is
// evaluated once, when the tie-break keys are filled; the comparison then
// only compares keys, so it runs on any number of threads at once.
class TORVOPlaylistStorageSortByTemplateHelper : public TORVOPlaylistStorageCustomHelper {
    DECLARE_CLASS(TORVOPlaylistStorageSortByTemplateHelper, TORVOPlaylistStorageCustomHelper)
public:
    explicit TORVOPlaylistStorageSortByTemplateHelper(TORVOPlaylistStorage* AStorage);
    ~TORVOPlaylistStorageSortByTemplateHelper() override;

    void Initialize(const UnicodeString& ATemplate);
    // Tie-break keys := list positions; the entries' keys in that order.
    void PrepareSortData(TORVOPlaylistItems* AItems);
    // AData is the helper.
    static Integer CompareByTemplate(TORVOPlaylistItem* AItem1, TORVOPlaylistItem* AItem2, void* AData);

private:
    TORVOPlaylistItemFormatter* FFormatter;
    std::vector<std::vector<UnicodeString>> FKeys; // by tie-break key
    std::vector<bool> FReversed;
};

class TORVOPlaylistStoragePlaybackQueueHelper {
public:
    TORVOPlaylistStoragePlaybackQueueHelper() = delete;
    // Queue indexes in list order; a cursor whose entry went stays on a gap
    // just before the entry that followed it.
    static void BuildIndexesForNormalMode(TORVOPlaylistItems* AList, Integer& ACursor);
    static void BuildIndexesForShuffleMode(TORVOPlaylistItems* AList, Integer& ACursor, bool AFullRecreate,
                                           bool AKeepCursor);
    // False when the queue indexes strictly increase in list order.
    static bool IsShuffled(TORVOPlaylistItems* AList);
    // The entry becomes the one right at or after the cursor; the others keep
    // their order.
    static void ReindexCursorInShuffleMode(TORVOPlaylistItems* AList, Integer ACurrentCursor,
                                           TORVOPlaylistItem* ANewCursorItem);
};

// The filters of the deleting operations.
class TORVOPlaylistStorageRemovingHelper {
public:
    static bool FilterDeleteNonActive(const UnicodeString&, TORVOPlaylistItem* AItem) { return !AItem->IsActive(); }
    static bool FilterDeleteNonExists(const UnicodeString& AFileName, TORVOPlaylistItem*);
    static bool FilterDeleteNonSelected(const UnicodeString&, TORVOPlaylistItem* AItem) { return !AItem->Selected(); }
    static bool FilterDeleteSelected(const UnicodeString&, TORVOPlaylistItem* AItem) { return AItem->Selected(); }
    // Every name seen before, exactly.
    bool FilterDeleteDuplicates(const UnicodeString& AFileName, TORVOPlaylistItem*)
    {
        return !FSortedList.insert(AFileName).second;
    }

private:
    std::unordered_set<UnicodeString> FSortedList;
};

class TORVOPlaylistStorageAutoNameHelper {
public:
    TORVOPlaylistStorageAutoNameHelper() = delete;
    static UnicodeString Calculate(TORVOPlaylistStorage* AStorage);
    static bool AutoNameByCommonTags(TORVOPlaylistStorage* AStorage, UnicodeString& AName);
    static bool AutoNameByCommonPath(TORVOPlaylistStorage* AStorage, UnicodeString& AName);
    static UnicodeString AutoNameByFileURI(const UnicodeString& AFileURI);
};

// Uniform in 0 .. ARange - 1 (0 for ARange < 2), from one generator that is
// seeded from the clock on first use and by PlaylistRandomize.
Integer PlaylistRandom(Integer ARange);
void PlaylistRandomize();
// The clock the seeds come from (nullptr: the real one); tests fix it.
using TORVOPlaylistClock = UInt64 (*)();
void SetPlaylistRandomClock(TORVOPlaylistClock AClock);
