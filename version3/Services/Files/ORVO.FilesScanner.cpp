/*
 * Runs a scan in two passes over the file manager, which calls back into the scanner's Add
 * methods. Collect fills the file list from the search paths, and Process then hands each listed
 * entry back for full expansion. The current phase decides whether Add stores a file or reports
 * it, so it is set before the file manager is called. Cancelling takes effect through the
 * ATerminated flag that both Add methods return. Reports go to the receiver, whose UI variant
 * moves them to the main thread.
 */
#include "version3/Services/Files/ORVO.FilesScanner.h"

#include "platform/win/Timers.h"
#include "version3/NUX/NUX.FileUtils.h"
#include "version3/NUX/NUX.Threading.h"
#include "version3/Services/Files/ORVO.FileManager.h"

namespace v3 {

IMPLEMENT_CLASS(TORVOFilesScannerFilter)
IMPLEMENT_CLASS(TORVOFilesScanner, [](TClassBuilder<TORVOFilesScanner>& c) {
    c.Implements<IORVOFileManagerPathReceiver>();
    c.Implements<IORVOFileManagerFilesReceiver>();
})
IMPLEMENT_CLASS(TORVOFilesScannerUIReceiver,
                [](TClassBuilder<TORVOFilesScannerUIReceiver>& c) { c.Implements<IORVOFilesScannerReceiver>(); })

namespace {
constexpr Integer FilesCapacity = 4096;
constexpr UInt64 ProgressInterval = 100; // ms
} // namespace

void TORVOFilesScannerFilter::Assign(TPersistent* ASource)
{
    if (auto* source = dynamic_cast<TORVOFilesScannerFilter*>(ASource)) {
        FEnabled = source->FEnabled;
        FMinValue = source->FMinValue;
    } else
        TPersistent::Assign(ASource);
}

// --- Scanner ------------------------------------------------------------------------------

TORVOFilesScanner::TORVOFilesScanner(IORVOFilesScannerReceiver* AReceiver)
    : FSearchPaths(New<TNUXStringList>()), FFiles(New<TNUXStringList>()), FExcludedPaths(New<TNUXSortedStrings>()),
      FReceiver(AReceiver)
{
    FFiles->SetCapacity(FilesCapacity);
}

// Delegates to the constructor above, so the lists exist before the paths are copied in. A null
// APaths leaves the search list empty.
TORVOFilesScanner::TORVOFilesScanner(IORVOFilesScannerReceiver* AReceiver,
                                     const TORVOFileManagerExpandAttributes& AExpandAttributes,
                                     const TNUXStringList* APaths)
    : TORVOFilesScanner(AReceiver)
{
    FExpandAttributes.Assign(AExpandAttributes);
    if (APaths)
        FSearchPaths->AddStrings(APaths);
}

TORVOFilesScanner::~TORVOFilesScanner()
{
    Free(FExcludedPaths);
    Free(FFiles);
    Free(FSearchPaths);
}

void TORVOFilesScanner::Execute()
{
    DoStarted(this);
    // The receiver gets its finish report even when the scan fails, and the exception then goes on
    // to the caller. The normal report stands outside the try, so an error raised in it does not
    // cause a second one.
    try {
        Collect();
        Process();
    } catch (...) {
        DoFinished(IsCanceled());
        throw;
    }
    DoFinished(IsCanceled());
}

void TORVOFilesScanner::Collect()
{
    FPhase = spCollecting;
    // The container switch is changed on a local copy only. FExpandAttributes must keep its own
    // setting, because Process expands with it.
    TORVOFileManagerExpandAttributes attributes;
    attributes.Assign(FExpandAttributes);
    attributes.Add(u"fmaExpandContainers", false);
    FileManagerInstance()->AddObjects(FSearchPaths, this, &attributes);
}

void TORVOFilesScanner::Process()
{
    FPhase = spProcessing;
    TORVOFileManager* manager = FileManagerInstance();
    bool terminated = false;
    // Add no longer appends to FFiles in this phase, so the count stays fixed while the loop runs
    // and the progress total holds.
    for (Integer i = 0; i < FFiles->Count() && !terminated && !IsCanceled(); ++i) {
        const UnicodeString name = FFiles->GetString(i);
        manager->AddObject(name, FFiles->GetInterface(i), terminated, &FExpandAttributes, this);
        DoProgress(name, i + 1, FFiles->Count());
    }
}

void TORVOFilesScanner::Add(const UnicodeString& APath, bool& ASkip, bool& ATerminated)
{
    // The path is given its trailing delimiter to match the stored form, so "/Music/Old" is looked
    // up as "/Music/Old/". An empty list skips the lookup.
    ASkip = FExcludedPaths->Count() > 0 && FExcludedPaths->IndexOf(WideIncludeTrailingPathDelimiter(APath)) >= 0;
    ATerminated = IsCanceled();
}

void TORVOFilesScanner::Add(const UnicodeString& AFileName, IUnknown* AFileInfo, bool& ATerminated)
{
    TComPtr<IKUBFileInfo> info;
    Supports(AFileInfo, info);
    if (FPhase == spCollecting) {
        // Nothing is read from the file here: an entry without information passes CheckFile and is
        // filtered in the second phase.
        if (CheckFile(AFileName, info.Get()))
            FFiles->Add(AFileName, nullptr, info.Get());
    } else {
        // If reading fails, info stays null, CheckFile lets the file through, and it is reported
        // without information.
        if (!info)
            ReadFileInfo(AFileName, info);
        if (CheckFile(AFileName, info.Get()))
            DoFileFound(AFileName, info.Get());
    }
    ATerminated = IsCanceled();
}

bool TORVOFilesScanner::CheckFile(const UnicodeString&, IKUBFileInfo* AFileInfo)
{
    if (!AFileInfo)
        return true;
    const TKUBCustomFileInfo* data = AFileInfo->GetData();
    // Both filters must pass, and the limit itself does not. With a minimum of 30, a duration of
    // 30500 ms becomes 30 and is refused, while 31000 ms becomes 31 and passes.
    return FDurationFilter.Check(data->StreamInfo.Duration / 1000) && FFileSizeFilter.Check(data->FileSize() / 1024);
}

bool TORVOFilesScanner::ReadFileInfo(const UnicodeString& AName, TComPtr<IKUBFileInfo>& AFileInfo)
{
    // The keeper takes the record over, and the raw pointer is used only while AFileInfo holds the
    // keeper. On failure the reset drops both, so callers test for null.
    auto* record = new TKUBFileInfo();
    AFileInfo = TComPtr<IKUBFileInfo>(New<TKUBFileInfoKeeper>(record));
    if (FileManagerInstance()->FileGetInfo(AName, record, fgioAll))
        return true;
    AFileInfo.Reset();
    return false;
}

void TORVOFilesScanner::DoFinished(bool ACanceled)
{
    if (FReceiver)
        FReceiver->ScanFinished(ACanceled);
}

void TORVOFilesScanner::DoFileFound(const UnicodeString& AName, IKUBFileInfo* AFileInfo)
{
    if (FReceiver)
        FReceiver->FileFound(AName, AFileInfo);
}

void TORVOFilesScanner::DoProgress(const UnicodeString& AName, Integer AIndex, Integer ACount)
{
    if (FReceiver)
        FReceiver->Progress(AName, AIndex, ACount);
}

void TORVOFilesScanner::DoStarted(TNUXTask* ATask)
{
    if (FReceiver)
        FReceiver->ScanStarted(ATask);
}

// --- UI receiver ----------------------------------------------------------------------------

void TORVOFilesScannerUIReceiver::ScanFinished(bool ACanceled)
{
    // Capturing by reference relies on the worker waiting here until the call has run.
    RunInMainThread([&] { DoScanFinished(ACanceled); }, true);
}

void TORVOFilesScannerUIReceiver::FileFound(const UnicodeString& AName, IKUBFileInfo* AFileInfo)
{
    if (FReportFiles)
        RunInMainThread([&] { DoFileFound(AName, AFileInfo); }, true);
}

void TORVOFilesScannerUIReceiver::Progress(const UnicodeString& AName, Integer AIndex, Integer ACount)
{
    // Reports that come too early are dropped, not queued, so the last one of a scan may never
    // arrive. After a stamp of 5000, a report at 5100 is dropped and one at 5101 goes out.
    if (!FReportProgress || TimerClock() - FLastProgress <= ProgressInterval)
        return;
    RunInMainThread([&] { DoProgress(AName, AIndex, ACount); }, true);
    // Stamped after the handler returns, so a slow handler still leaves the worker a full interval
    // before the next report.
    FLastProgress = TimerClock();
}

void TORVOFilesScannerUIReceiver::ScanStarted(TNUXTask* ATask)
{
    RunInMainThread(
        [&] {
            FLastProgress = TimerClock();
            DoScanStarted(ATask);
        },
        true);
}

} // namespace v3
