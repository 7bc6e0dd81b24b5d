/*
 * Deletes a list of files in a pool task and shows the ones that remain in a dialog on the main
 * thread. The task works through its own copy of the names and strikes out each one that is dealt
 * with, so what is left in the list when Execute ends is the report. Complete then hands that list
 * to the error dialog procedure, which can be replaced at run time.
 */
#include "Playlists/ORVO.FilesRemover.h"

#include <atomic>
#include <memory>
#include <utility>

#include "Media/ORVO.FileManager.FileURI.h"
#include "Media/ORVO.FileManager.h"
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "Playlists/KUB.FileChangeNotifier.h"

IMPLEMENT_CLASS(TORVOFilesRemoverTask)

namespace {
constexpr Integer FilesRemoverMessage = 59;

void ShowFilesRemoverMessageBox(const UnicodeString& AReport, const UnicodeString& ACaption, TComponent*)
{
    NUXMessageBox(0, AReport, ACaption, MB_OK | MB_ICONERROR);
}

// Atomic because it can be replaced on one thread while another reads it. It is never null, since
// the setter turns null into the message box.
std::atomic<TORVOErrorDialogProc> ErrorDialogProc{&ShowFilesRemoverMessageBox};

// The language file's text, else ours.
UnicodeString FilesRemoverText(Integer APart, const char16_t* ADefault)
{
    UnicodeString text = ReadLocalizedMessagePart(FilesRemoverMessage, APart);
    return text.empty() ? UnicodeString(ADefault) : text;
}
} // namespace

void SetFilesRemoverErrorDialog(TORVOErrorDialogProc AProc)
{
    ErrorDialogProc = AProc ? AProc : &ShowFilesRemoverMessageBox;
}

TORVOErrorDialogProc FilesRemoverErrorDialog() { return ErrorDialogProc.load(); }

TORVOFilesRemoverTask::TORVOFilesRemoverTask(TNUXStringList* AFiles, TORVOFilesRemoverOptions AOptions)
    : FFiles(AFiles->Clone()), FOptions(AOptions)
{
}

TORVOFilesRemoverTask::~TORVOFilesRemoverTask() { Free(FFiles); }

void TORVOFilesRemoverTask::Execute()
{
    TKUBFileChangeNotifier* notifier = FileChangeNotifier();
    TORVOFileManager* manager = FileManagerInstance();
    notifier->BatchOperationBegin();
    try {
        Integer i = 0;
        // The index moves only past a name that could not be deleted. With A deleted, B failing
        // and C missing, the list ends as just B and i as 1.
        while (i < FFiles->Count() && !Canceled()) {
            // A copy, because the name is still needed for the notification after its list entry
            // is gone.
            const UnicodeString name = FFiles->Strings(i);
            // A track inside a container is not a file of its own.
            if (TORVOFileURI::IsURI(name) || !manager->IsFileExists(name)) {
                // Dropped without counting as a failure, so it does not appear in the report.
                FFiles->Delete(i);
                continue;
            }
            if (!manager->Delete(name)) {
                ++i;
                continue;
            }
            FFiles->Delete(i);
            if (FOptions.Contains(froSendNotifications))
                notifier->Removed(name);
        }
    } catch (...) {
        // The batch must be closed on the way out of an exception too, so that each begin has its
        // end.
        notifier->BatchOperationEnd();
        throw;
    }
    notifier->BatchOperationEnd();
}

void TORVOFilesRemoverTask::Complete()
{
    TNUXTask::Complete();
    if (FFiles->Count() == 0 || !FOptions.Contains(froShowErrors))
        return;
    // The closure owns the list from here.
    std::shared_ptr<TNUXStringList> files(std::exchange(FFiles, New<TNUXStringList>()), &Free);
    // Runs later, so it captures the list and nothing of the task. The task keeps a new empty
    // list, which leaves Files() and the destructor a valid object.
    TNUXMainThread::RunPostponed([files] {
        const UnicodeString report = FilesRemoverText(1, u"The following files could not be deleted:") + u"\r\n" +
                                     files->GetAsText(u"\r\n", false);
        FilesRemoverErrorDialog()(report, FilesRemoverText(0, u"Error"), nullptr);
    });
}

TNUXTaskHandle TORVOFilesRemover::Execute(TNUXStringList* AFiles)
{
    return Execute(AFiles, {froShowErrors, froSendNotifications});
}

TNUXTaskHandle TORVOFilesRemover::Execute(TNUXStringList* AFiles, TORVOFilesRemoverOptions AOptions)
{
    // The task's constructor clones the names, so the caller may change or free AFiles as soon as
    // this returns.
    return TaskDispatcher()->Run(New<TORVOFilesRemoverTask>(AFiles, AOptions));
}
