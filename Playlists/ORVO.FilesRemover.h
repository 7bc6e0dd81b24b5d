#pragma once
// Deletes media files (to the trash, through the file manager) on a pool
// thread, tells every instance of each deleted file, and reports the files
// it could not delete.
#include "NUX/Base/NUX.Classes.StringList.h"
#include "NUX/Base/NUX.Threading.Pool.h"
#include "platform/classes/Component.h"
#include "platform/rtl/Set.h"

enum TORVOFilesRemoverOption : Byte { froShowErrors, froSendNotifications };
using TORVOFilesRemoverOptions = TSet<TORVOFilesRemoverOption>;

// Shows a report modally. The editor puts its error dialog here; until then
// a message box shows it.
using TORVOErrorDialogProc = void (*)(const UnicodeString& AReport, const UnicodeString& ACaption, TComponent* AOwner);
void SetFilesRemoverErrorDialog(TORVOErrorDialogProc AProc);
TORVOErrorDialogProc FilesRemoverErrorDialog();

class TORVOFilesRemoverTask : public TNUXTask {
    DECLARE_CLASS(TORVOFilesRemoverTask, TNUXTask)
public:
    // Works on a copy of the names.
    TORVOFilesRemoverTask(TNUXStringList* AFiles, TORVOFilesRemoverOptions AOptions);
    ~TORVOFilesRemoverTask() override;

    // Hands the names left undeleted to the main thread's report.
    void Complete() override;
    // After the run: the names left undeleted.
    TNUXStringList* Files() const { return FFiles; }

protected:
    void Execute() override;

private:
    TNUXStringList* FFiles;
    TORVOFilesRemoverOptions FOptions;
};

class TORVOFilesRemover {
public:
    TORVOFilesRemover() = delete;
    // With errors shown and notifications sent.
    static TNUXTaskHandle Execute(TNUXStringList* AFiles);
    // Queues the work and returns at once.
    static TNUXTaskHandle Execute(TNUXStringList* AFiles, TORVOFilesRemoverOptions AOptions);
};
