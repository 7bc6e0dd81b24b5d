#pragma once
// What a playlist hands its work to: the playback order for normal and
// shuffled playback, the random source that shuffling and random insert
// positions draw from, the receivers that take a playlist file's header or
// its whole content while the formats manager reads it, and the background
// task that expands and reads files before they are added.
#include <functional>
#include <mutex>

#include "version3/Services/Files/ORVO.FileInfo.Formatter.h"
#include "version3/Services/Files/ORVO.FilesScanner.h"
#include "version3/Services/Playlists/ORVO.Playlists.Controller.h"
#include "version3/Services/Playlists/ORVO.Playlists.Formats.h"
#include "version3/Services/Playlists/ORVO.Playlists.Storage.h"

namespace v3 {

class TORVOPlaylistStorage;

// Turns templates into an item's texts; one call at a time (re-entrant for
// the same thread), as the view and other threads share it.
class TORVOPlaylistItemFormatter : public TORVOFileInfoFormatter {
    DECLARE_CLASS(TORVOPlaylistItemFormatter, TORVOFileInfoFormatter)
public:
    // Items use options 2, group captions 3; a failing template gives "".
    void Format(const UnicodeString& ATemplate, TORVOPlaylistItem* AItem, UnicodeString& AText, Byte AOptions);

    TDateTime GetFileCreationTime() override;
    TDateTime GetFileModificationTime() override;
    // The item's playlist position + 1.
    Integer GetFileNumber() override;
    Single GetMark() override;
    // Without a title the file's name without folder and extension (a URL as
    // it is).
    UnicodeString GetTitle() override;

private:
    TORVOPlaylistItem* Item() const { return static_cast<TORVOPlaylistItem*>(FileInfo()); }
    std::recursive_mutex FLock;
};

// Made on first use; the storage unit's shutdown frees it.
TORVOPlaylistItemFormatter* PlaylistItemFormatter();
extern const TUnit ORVOPlaylistsStorageUnit;

// A uniform draw in 0 .. ARange - 1 (0 for ARange < 2). The process's source
// is seeded from the clock once; a test puts a scripted one in its place
// (nil restores the process's own), which is asked for every pick.
using TORVOPlaylistRandomSource = std::function<Integer(Integer ARange)>;
Integer PlaylistRandom(Integer ARange);
void SetPlaylistRandomSource(TORVOPlaylistRandomSource ASource);
// Seeds the process's source from the clock anew.
void PlaylistRandomize();

// "Index" below is an item's PlaybackIndex.
class TORVOPlaylistStoragePlaybackQueueHelper {
public:
    TORVOPlaylistStoragePlaybackQueueHelper() = delete;
    // Indexes in list order; a cursor whose item went stays on a gap just
    // before the item that came next.
    static void BuildIndexesForNormalMode(TORVOPlaylistItems* AItems, Integer& ACursor);
    // Places the items not yet placed after the cursor (all of them with
    // AReset) in random order, avoiding an item right after its list
    // predecessor; with AReset and AKeepCurrent the current item comes first.
    static void BuildIndexesForShuffleMode(TORVOPlaylistItems* AItems, Integer& ACursor, bool AKeepCurrent,
                                           bool AReset);
    // False when the indexes strictly increase in list order from above -1.
    static bool IsShuffled(TORVOPlaylistItems* AItems);
    static void ReindexCursorInShuffleMode(TORVOPlaylistItems* AItems, Integer APosition, TORVOPlaylistItem* AItem);
};

// What a playlist file's header holds.
struct TORVOPlaylistStorageSummary {
    UnicodeString Summary;
    Integer PlaybackCursor = -1;
    UnicodeString Preimage;
    UnicodeString ID;
    UnicodeString Name;
    bool ReadOnly = false;
};

// Empty when the file has no reader or cannot be read.
TORVOPlaylistStorageSummary ReadPlaylistSummary(const UnicodeString& AFileName);

// Takes a whole file into the playlist: groups, items and the stored
// properties; the "#SortBy" template is set when the read ends, as every
// item added clears it.
class TORVOPlaylistStoragePlaylistLoadingHelper : public TNUXInterfacedObject,
                                                  public virtual IORVOPlaylistReceiver {
    DECLARE_CLASS(TORVOPlaylistStoragePlaylistLoadingHelper, TNUXInterfacedObject)
public:
    explicit TORVOPlaylistStoragePlaylistLoadingHelper(TORVOPlaylistStorage* AStorage) : FStorage(AStorage) {}
    ~TORVOPlaylistStoragePlaylistLoadingHelper() override;

    void OnGroup(const UnicodeString& AName, bool AExpanded) override;
    void OnItem(const UnicodeString& AFileName, Integer APlaybackIndex, IKUBFileInfo* AFileInfo) override;
    void OnCustomData(Integer AIndex, const UnicodeString& AValue) override;

private:
    TORVOPlaylistStorage* FStorage;
    UnicodeString FSortingTemplate;
};

class TORVOPlaylistStorageAsyncFileAddingLink;

// Expands and reads the files on a worker; the playlist gets them at the
// end, in one waiting main-thread call that first checks that the task was
// not cancelled and the playlist is still there (closing it cancels the
// task). The progress window opens when the scan takes longer than a second.
class TORVOPlaylistStorageAsyncFileAddingTask : public TORVOFilesScanner {
    DECLARE_CLASS(TORVOPlaylistStorageAsyncFileAddingTask, TORVOFilesScanner)
public:
    // Main thread. Hears the playlist's controller, when it has one.
    TORVOPlaylistStorageAsyncFileAddingTask(TORVOPlaylistStorage* AStorage, Integer AOptions,
                                            const TORVOFileManagerExpandAttributes& AAttributes, Integer AInsertIndex,
                                            const TNUXStringList* AFiles);
    ~TORVOPlaylistStorageAsyncFileAddingTask() override;

    void Complete() override;

protected:
    void DoFileFound(const UnicodeString& AName, IKUBFileInfo* AFileInfo) override;
    // Only the cache of file information is asked.
    bool ReadFileInfo(const UnicodeString& AName, TComPtr<IKUBFileInfo>& AFileInfo) override;

private:
    // The controller's listener for the task: counted, as the dispatcher may
    // free the task while the controller is telling its listeners.
    TComPtr<TORVOPlaylistStorageAsyncFileAddingLink> FLink;
    Integer FOptions;
    Integer FInsertIndex;
    TNUXStringList FFound; // the worker's until the end step
};

} // namespace v3
