/*
 * Runs the playlist's two background jobs. The adding task extends the file scanner: its overrides
 * collect the found files and track which one gets the focus, and the last step hands the list to
 * the playlist on the main thread. The tag scan walks the entries by index, fills them from the
 * music library or the file manager, and reports begin, progress and end. Both hold the playlist
 * by a plain pointer, so the adding task listens for the playlist's removal, while the playlist
 * stops the tag scan before it changes its list.
 */
#include "Playlists/ORVO.Playlists.Storage.Tasks.h"

#include "Media/ORVO.FileManager.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "Playlists/ORVO.FilesScanner.Dialog.h"
#include "platform/rtl/Format.h"

IMPLEMENT_CLASS(TORVOPlaylistStorageAsyncFileAddingTask,
                [](TClassBuilder<TORVOPlaylistStorageAsyncFileAddingTask>& c) {
                    c.Implements<IORVOPlaylistStorageRemoveListener>();
                })
IMPLEMENT_CLASS(TORVOPlaylistStorageTagsScanTask)

namespace {
constexpr Integer AddingCaptionMessage = 93;
constexpr Integer AddingListCapacity = 10000;
constexpr Cardinal TagsScanProgressInterval = 500; // ms

TComPtr<IORVOFilesScannerReceiver> CreateAddingProgress(TORVOPlaylistStorage* AStorage)
{
    return TComPtr<IORVOFilesScannerReceiver>(New<TfrmFilesScannerDialogHelper>(
        Format(u"%s - %s", {AStorage->Name(), ReadLocalizedMessage(AddingCaptionMessage)})));
}
} // namespace

// --- Adding -------------------------------------------------------------------------

TORVOPlaylistStorageAsyncFileAddingTask::TORVOPlaylistStorageAsyncFileAddingTask(
    TORVOPlaylistStorage* AStorage, TNUXStringList* AObjectsList, Integer AInsertToIndex, Integer AFileIndexToFocus,
    TORVOFileManagerExpandAttributes* AAttributes, TORVOPlaylistStorageAddingOptions AOptions)
    : TORVOFilesScanner(CreateAddingProgress(AStorage).Get(), AObjectsList, AAttributes),
      FExpandedFiles(New<TNUXStringList>()), FFileIndexToFocus(AFileIndexToFocus), FInsertToIndex(AInsertToIndex),
      FOptions(AOptions), FStorage(AStorage)
{
    FExpandedFiles->SetCapacity(AddingListCapacity);
    FStorage->Listeners()->Add(static_cast<IORVOPlaylistStorageRemoveListener*>(this));
}

TORVOPlaylistStorageAsyncFileAddingTask::~TORVOPlaylistStorageAsyncFileAddingTask()
{
    // The playlist's listeners were given a plain pointer to this task, so it must be taken out of
    // them before the task is gone.
    if (FStorage)
        TNUXMainThread::RunImmediately([this] { Unregister(); });
    Free(FExpandedFiles);
}

// Calling it again does nothing, as FStorage is null after the first call. That null also tells
// Complete that there is no playlist left to add to.
void TORVOPlaylistStorageAsyncFileAddingTask::Unregister()
{
    if (FStorage)
        FStorage->Listeners()->Remove(static_cast<IORVOPlaylistStorageRemoveListener*>(this));
    FStorage = nullptr;
}

void TORVOPlaylistStorageAsyncFileAddingTask::StorageRemoved(TORVOPlaylistStorage* AStorage)
{
    if (AStorage != FStorage)
        return;
    Unregister();
    // Not from inside the playlist's notification: cancelling serves the
    // task's last calls, after which it is freed, while the notification
    // still holds it.
    TNUXMainThread::RunPostponed([handle = Handle()] { TaskDispatcher()->Cancel(handle, false); });
}

void TORVOPlaylistStorageAsyncFileAddingTask::StepFind()
{
    FFileIndexToFocusWasSet = false;
    TORVOFilesScanner::StepFind();
}

void TORVOPlaylistStorageAsyncFileAddingTask::StepProcess()
{
    // After the find step the index counts in FFoundFiles. Clearing the flag lets CheckFile
    // translate it once more, into a position in FExpandedFiles: object 2 may become found file 5
    // and then expanded file 9. If nothing matched, -1 means that no file gets the focus.
    if (!FFileIndexToFocusWasSet)
        FFileIndexToFocus = -1;
    FFileIndexToFocusWasSet = false;
    TORVOFilesScanner::StepProcess();
}

bool TORVOPlaylistStorageAsyncFileAddingTask::CheckFile(const UnicodeString& AFileName, IKUBFileInfo* AFileInfo)
{
    if (!TORVOFilesScanner::CheckFile(AFileName, AFileInfo))
        return false;
    // The n-th dropped object's focus goes to the first file that came from it.
    if (!FFileIndexToFocusWasSet && FCurrentFileIndex == FFileIndexToFocus) {
        // The count before the file is added equals the index it will have.
        FFileIndexToFocus = (FStep == fssFinding ? FFoundFiles : FExpandedFiles)->Count();
        FFileIndexToFocusWasSet = true;
    }
    return true;
}

void TORVOPlaylistStorageAsyncFileAddingTask::NotifyFile(const UnicodeString& AFileName, IKUBFileInfo* AFileInfo)
{
    FExpandedFiles->Add(AFileName, nullptr, AFileInfo);
}

void TORVOPlaylistStorageAsyncFileAddingTask::GetFileInfo(const UnicodeString& AFileURI,
                                                          TComPtr<IKUBFileInfo>& AFileInfo)
{
    // Tags are read later by the tag scan.
    if (FileManagerAssigned())
        AFileInfo = FileManagerInstance()->FileGetInfo(AFileURI, {fgioAskCache});
}

void TORVOPlaylistStorageAsyncFileAddingTask::Complete()
{
    TORVOFilesScanner::Complete();
    if (!FFileIndexToFocusWasSet)
        FFileIndexToFocus = -1;
    TNUXMainThread::RunImmediately([this] {
        // The progress window belongs to the main thread.
        FReceiver = nullptr;
        // psaoSortItems is taken out because FFileIndexToFocus counts in the unsorted list;
        // sorting again would move the focus to another file.
        if (FStorage && !Canceled())
            FStorage->AddNoExpand(FExpandedFiles, FOptions - TORVOPlaylistStorageAddingOptions{psaoSortItems},
                                  FInsertToIndex, FFileIndexToFocus);
        Unregister();
    });
}

// --- Tag scan -------------------------------------------------------------------------

TORVOPlaylistStorageTagsScanTask::TORVOPlaylistStorageTagsScanTask(TORVOPlaylistStorageScanMode AMode,
                                                                   TORVOPlaylistStorage* AStorage)
    : FFileTag(new TKUBFileInfo()), FMode(AMode), FStorage(AStorage)
{
    if (FileManagerAssigned())
        FMusicLibrary = FileManagerInstance()->MusicLibrary();
}

TORVOPlaylistStorageTagsScanTask::~TORVOPlaylistStorageTagsScanTask() { delete FFileTag; }

void TORVOPlaylistStorageTagsScanTask::Execute()
{
    TNUXMainThread::RunImmediately([this] {
        FStorage->ScanningBegin();
        FProgressHandler = TNUXTimer::CreateEx(TNotifyEvent(this, &TORVOPlaylistStorageTagsScanTask::ProgressTick),
                                               TagsScanProgressInterval);
    });
    // Runs after a normal end and after an error alike, so that a scan that began also reports its
    // end. The timer goes first, so no progress tick follows the end.
    auto finish = [this] {
        TNUXMainThread::RunImmediately([this] {
            FreeAndNil(FProgressHandler);
            FStorage->ScanningEnd(FHasChanges, Canceled());
        });
    };
    try {
        // The playlist stops this scan, waiting for it, before it changes its list.
        for (FItemIndex = 0; !Canceled() && FItemIndex < FStorage->ItemsCount(); ++FItemIndex) {
            TORVOPlaylistItem* item = FStorage->GetItem(FItemIndex);
            if (FMode == pssmReloadAll || item->NeedUpdateInfo())
                ScanItem(item);
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

// In smart mode the music library is asked first, and its answer saves the call to the file
// manager. The other modes read through the file manager and write the result back with
// FileUpdate. An entry ends up dead only if no source knew it, it is not remote and its file
// cannot be confirmed to exist.
void TORVOPlaylistStorageTagsScanTask::ScanItem(TORVOPlaylistItem* AItem)
{
    const UnicodeString fileName = AItem->FileName();
    FFileTag->Clear();
    AItem->SetIsDead(false);
    bool found = false;
    if (FMode == pssmSmart && FMusicLibrary && FMusicLibrary->FileGetInfo(fileName, FFileTag)) {
        FFileTag->SetFileName(fileName);
        AItem->Assign(FFileTag);
        found = true;
    } else if (FileManagerAssigned() && FileManagerInstance()->FileGetInfo(fileName, FFileTag, fgioAll)) {
        FFileTag->SetFileName(fileName);
        AItem->Assign(FFileTag);
        if (FMode != pssmSmart)
            FileManagerInstance()->FileUpdate(FFileTag);
        found = true;
    }
    if (!found && !AItem->IsRemoteFile())
        AItem->SetIsDead(!(FileManagerAssigned() && FileManagerInstance()->IsFileExists(fileName)));
    FHasChanges = true;
}

void TORVOPlaylistStorageTagsScanTask::ProgressTick(TObject*)
{
    // An empty list would divide by zero. Index 30 of 120 entries gives 25. FItemIndex is atomic
    // because the task raises it while the timer reads it.
    if (const Integer count = FStorage->ItemsCount(); count > 0)
        FStorage->SetScanningProgressValue(Single(FItemIndex.load() * 100 / count));
    FStorage->ScanningProgress();
}
