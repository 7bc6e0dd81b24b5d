#pragma once
// The playlist's background work: adding dropped files, folders and playlist
// files after expanding them, and reading the entries' tags. Both run on the
// task dispatcher and hand every change to the main thread, waiting for it.
#include "Media/KUB.FileInfo.h"
#include "Playlists/ORVO.FilesScanner.h"
#include "Playlists/ORVO.Playlists.Storage.h"

class TNUXTimer;
struct IORVOMusicLibrary;

// The scanner whose processed files become entries of the playlist at the
// end; it forgets a playlist that goes and cancels itself.
class TORVOPlaylistStorageAsyncFileAddingTask : public TORVOFilesScanner,
                                                public virtual IORVOPlaylistStorageRemoveListener {
    DECLARE_CLASS(TORVOPlaylistStorageAsyncFileAddingTask, TORVOFilesScanner)
public:
    // Main thread only.
    TORVOPlaylistStorageAsyncFileAddingTask(TORVOPlaylistStorage* AStorage, TNUXStringList* AObjectsList,
                                            Integer AInsertToIndex, Integer AFileIndexToFocus,
                                            TORVOFileManagerExpandAttributes* AAttributes,
                                            TORVOPlaylistStorageAddingOptions AOptions);
    ~TORVOPlaylistStorageAsyncFileAddingTask() override;

    void Complete() override;
    void StorageRemoved(TORVOPlaylistStorage* AStorage) override;

protected:
    void StepFind() override;
    void StepProcess() override;
    bool CheckFile(const UnicodeString& AFileName, IKUBFileInfo* AFileInfo) override;
    void NotifyFile(const UnicodeString& AFileName, IKUBFileInfo* AFileInfo) override;
    void GetFileInfo(const UnicodeString& AFileURI, TComPtr<IKUBFileInfo>& AFileInfo) override;

private:
    void Unregister();

    TNUXStringList* FExpandedFiles;
    Integer FFileIndexToFocus;
    bool FFileIndexToFocusWasSet = false;
    Integer FInsertToIndex;
    TORVOPlaylistStorageAddingOptions FOptions;
    TORVOPlaylistStorage* FStorage;
};

// Reads the tags of the entries that need it (all of them when reloading),
// marks missing files dead, and lets the playlist report once at the end.
class TORVOPlaylistStorageTagsScanTask : public TNUXTask {
    DECLARE_CLASS(TORVOPlaylistStorageTagsScanTask, TNUXTask)
public:
    TORVOPlaylistStorageTagsScanTask(TORVOPlaylistStorageScanMode AMode, TORVOPlaylistStorage* AStorage);
    ~TORVOPlaylistStorageTagsScanTask() override;

    TKUBFileInfo* FileTag() const { return FFileTag; }
    TORVOPlaylistStorageScanMode Mode() const { return FMode; }
    IORVOMusicLibrary* MusicLibrary() const { return FMusicLibrary.Get(); }
    TORVOPlaylistStorage* Storage() const { return FStorage; }

protected:
    void Execute() override;

private:
    void ScanItem(TORVOPlaylistItem* AItem);
    void ProgressTick(TObject*);

    TKUBFileInfo* FFileTag;
    bool FHasChanges = false;
    std::atomic<Integer> FItemIndex{0};
    TORVOPlaylistStorageScanMode FMode;
    TComPtr<IORVOMusicLibrary> FMusicLibrary;
    TNUXTimer* FProgressHandler = nullptr;
    TORVOPlaylistStorage* FStorage;
};
