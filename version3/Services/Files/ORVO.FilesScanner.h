#pragma once
// The background scan that turns files and folders into audio entries: the
// file manager first walks the given paths (containers left whole) and the
// scanner collects what its filters pass, then each collected entry is
// expanded (containers too) and reported with its information. The UI
// receiver carries the reports to the main thread.
#include <atomic>

#include "version3/Bridge/Bridge.FileManager.h"
#include "version3/NUX/NUX.Classes.h"
#include "version3/NUX/NUX.Threading.Tasks.h"
#include "version3/Services/Files/KUB.FileInfo.h"

namespace v3 {

// Passes a value above MinValue; everything while disabled.
class TORVOFilesScannerFilter : public TPersistent {
    DECLARE_CLASS(TORVOFilesScannerFilter, TPersistent)
public:
    explicit TORVOFilesScannerFilter(Integer AMinValue) : FMinValue(AMinValue) {}

    void Assign(TPersistent* ASource) override;
    bool Check(Int64 AValue) const { return !FEnabled || FMinValue < AValue; }

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool AValue) { FEnabled = AValue; }
    Integer MinValue() const { return FMinValue; }
    void SetMinValue(Integer AValue) { FMinValue = AValue; }

private:
    bool FEnabled = false;
    Integer FMinValue;
};

struct IORVOFilesScannerReceiver : virtual IUnknown {
    DECLARE_INTERFACE(IORVOFilesScannerReceiver, IUnknown, "{33FB71C2-5597-4D01-B8A3-7930BED9A86A}")
    virtual void ScanFinished(bool ACanceled) = 0;
    virtual void FileFound(const UnicodeString& AName, IKUBFileInfo* AFileInfo) = 0;
    virtual void Progress(const UnicodeString& AName, Integer AIndex, Integer ACount) = 0;
    virtual void ScanStarted(TNUXTask* ATask) = 0;
};

// A task of the dispatcher, which frees it; the receiver's reports come
// from the worker thread.
class TORVOFilesScanner : public TNUXTask,
                          public virtual IORVOFileManagerPathReceiver,
                          public virtual IORVOFileManagerFilesReceiver {
    DECLARE_CLASS(TORVOFilesScanner, TNUXTask)
public:
    enum TPhase : Byte { spCollecting, spProcessing };

    // Both filters at 0 and disabled, nothing to scan.
    explicit TORVOFilesScanner(IORVOFilesScannerReceiver* AReceiver);
    // Copies the attributes and the paths.
    TORVOFilesScanner(IORVOFilesScannerReceiver* AReceiver, const TORVOFileManagerExpandAttributes& AExpandAttributes,
                      const TNUXStringList* APaths);
    ~TORVOFilesScanner() override;

    // The file manager's questions, from the worker thread.
    void Add(const UnicodeString& APath, bool& ASkip, bool& ATerminated) override;
    void Add(const UnicodeString& AFileName, IUnknown* AFileInfo, bool& ATerminated) override;

    TORVOFilesScannerFilter* DurationFilter() { return &FDurationFilter; } // seconds
    TORVOFilesScannerFilter* FileSizeFilter() { return &FFileSizeFilter; } // kilobytes
    // Folders the walk leaves out, each with its trailing "/".
    TNUXSortedStrings* ExcludedPaths() const { return FExcludedPaths; }
    TORVOFileManagerExpandAttributes& ExpandAttributes() { return FExpandAttributes; }
    TNUXStringList* Files() const { return FFiles; }
    TNUXStringList* SearchPaths() const { return FSearchPaths; }
    TPhase Phase() const { return FPhase; }

protected:
    void Execute() override;

    // True without information; else the duration in whole seconds and the
    // size in whole kilobytes must pass the filters.
    virtual bool CheckFile(const UnicodeString& AName, IKUBFileInfo* AFileInfo);
    virtual void DoFinished(bool ACanceled);
    virtual void DoFileFound(const UnicodeString& AName, IKUBFileInfo* AFileInfo);
    virtual void DoProgress(const UnicodeString& AName, Integer AIndex, Integer ACount);
    virtual void DoStarted(TNUXTask* ATask);
    // A new record filled by the file manager; cleared and false on failure.
    virtual bool ReadFileInfo(const UnicodeString& AName, TComPtr<IKUBFileInfo>& AFileInfo);

private:
    void Collect();
    void Process();

    TORVOFileManagerExpandAttributes FExpandAttributes;
    TNUXStringList* FSearchPaths;
    TNUXStringList* FFiles;
    TORVOFilesScannerFilter FDurationFilter{0};
    TORVOFilesScannerFilter FFileSizeFilter{0};
    TNUXSortedStrings* FExcludedPaths;
    TComPtr<IORVOFilesScannerReceiver> FReceiver;
    std::atomic<TPhase> FPhase{spCollecting};
};

// Each report runs in the main thread while the worker waits: files while
// ReportFiles, progress while ReportProgress and at most every 100 ms.
class TORVOFilesScannerUIReceiver : public TNUXInterfacedObject, public virtual IORVOFilesScannerReceiver {
    DECLARE_CLASS(TORVOFilesScannerUIReceiver, TNUXInterfacedObject)
public:
    void ScanFinished(bool ACanceled) override;
    void FileFound(const UnicodeString& AName, IKUBFileInfo* AFileInfo) override;
    void Progress(const UnicodeString& AName, Integer AIndex, Integer ACount) override;
    void ScanStarted(TNUXTask* ATask) override;

    bool ReportFiles() const { return FReportFiles; }
    void SetReportFiles(bool AValue) { FReportFiles = AValue; }
    bool ReportProgress() const { return FReportProgress; }
    void SetReportProgress(bool AValue) { FReportProgress = AValue; }
    TNUXTask* Task() const { return FTask; }

protected:
    // All in the main thread.
    virtual void DoScanFinished(bool ACanceled) {}
    virtual void DoFileFound(const UnicodeString& AName, IKUBFileInfo* AFileInfo) {}
    virtual void DoProgress(const UnicodeString& AName, Integer AIndex, Integer ACount) {}
    virtual void DoScanStarted(TNUXTask* ATask) { FTask = ATask; }

    std::atomic<TNUXTask*> FTask{nullptr};

private:
    std::atomic<bool> FReportFiles{true};
    std::atomic<bool> FReportProgress{true};
    std::atomic<UInt64> FLastProgress{0}; // TimerClock
};

} // namespace v3
