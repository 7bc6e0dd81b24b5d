#pragma once
// The background scan of files and folders: a first pass finds the files
// (folders walked, containers left whole), a second reports each with its
// information (containers expanded), both filtered by duration, size and
// ignored extensions. The UI receiver carries the reports to the main thread.
#include "Media/KUB.FileInfo.h"
#include "Media/ORVO.FileManager.Expanders.h"
#include "NUX/Base/NUX.Classes.StringList.h"
#include "NUX/Base/NUX.Threading.Pool.h"
#include "NUX/Controls/NUX.UI.ShellTreeView.h"

class TNUXIniFile;

// Passes a value above its own; always passes while disabled.
class TORVOFilesScannerFilter : public TPersistent {
    DECLARE_CLASS(TORVOFilesScannerFilter, TPersistent)
public:
    explicit TORVOFilesScannerFilter(Cardinal ADefaultValue) : FDefaultValue(ADefaultValue), FValue(ADefaultValue) {}

    bool Check(Cardinal AValue) const { return !FEnabled || AValue > FValue; }
    void ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection, const UnicodeString& AKey);
    void ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection, const UnicodeString& AKey) const;

    Cardinal DefaultValue() const { return FDefaultValue; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool AValue) { FEnabled = AValue; }
    Cardinal Value() const { return FValue; }
    void SetValue(Cardinal AValue) { FValue = AValue; }

    void Assign(TPersistent* ASource) override;

private:
    Cardinal FDefaultValue;
    bool FEnabled = false;
    Cardinal FValue;
};

// Search folders with the folders left out of them.
class TORVOFilesScannerSearchPaths : public TNUXShellTreePaths {
    DECLARE_CLASS(TORVOFilesScannerSearchPaths, TNUXShellTreePaths)
public:
    TORVOFilesScannerSearchPaths();
    ~TORVOFilesScannerSearchPaths() override;

    void ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection);
    void ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection) const;
    // Ticks the search folders and unticks the excluded ones, parents first,
    // with the children ticked along meanwhile.
    void RestoreTo(TNUXShellTreeView* AView);
    // A ticked folder under an unticked parent is searched (with its
    // subfolders), an unticked one under a ticked parent left out; only the
    // folders the view has loaded count.
    void StoreFrom(TNUXShellTreeView* AView);

    TNUXStringList* Excluded() const { return FExcluded; }

protected:
    void DoAssign(TPersistent* ASource) override;

private:
    TNUXStringList* FExcluded;
};

class TORVOFilesScannerOptions : public TPersistent {
    DECLARE_CLASS(TORVOFilesScannerOptions, TPersistent)
public:
    TORVOFilesScannerOptions();
    ~TORVOFilesScannerOptions() override;

    void ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection);
    void ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection) const;

    UnicodeString ExtList;
    UnicodeString IgnoredExts;
    bool Recursive = true;
    TORVOFilesScannerFilter* FilterDuration() const { return FFilterDuration; }
    void SetFilterDuration(TORVOFilesScannerFilter* AValue) { FFilterDuration->Assign(AValue); }
    TORVOFilesScannerFilter* FilterSize() const { return FFilterSize; }
    void SetFilterSize(TORVOFilesScannerFilter* AValue) { FFilterSize->Assign(AValue); }
    TORVOFilesScannerSearchPaths* SearchPaths() const { return FSearchPaths; }
    void SetSearchPaths(TORVOFilesScannerSearchPaths* AValue) { FSearchPaths->Assign(AValue); }

    void Assign(TPersistent* ASource) override;

private:
    TORVOFilesScannerFilter* FFilterDuration;
    TORVOFilesScannerFilter* FFilterSize;
    TORVOFilesScannerSearchPaths* FSearchPaths;
};

struct IORVOFilesScannerReceiver : virtual IUnknown {
    DECLARE_INTERFACE(IORVOFilesScannerReceiver, IUnknown, "{33FB71C2-5597-4D01-B8A3-7930BED9A86A}")
    virtual void ScanFinished(bool ACanceled) = 0;
    virtual void ScanFile(const UnicodeString& AFileName, IKUBFileInfo* AFileInfo) = 0;
    virtual void ScanProgress(const UnicodeString& AFileName, Integer APosition, Integer ATotal) = 0;
    virtual void ScanStarted(TNUXTaskHandle ATaskHandle) = 0;
};

class TORVOFilesScanner : public TNUXTask,
                          public virtual IORVOFileManagerPathReceiver,
                          public virtual IORVOFileManagerFilesReceiver {
    DECLARE_CLASS(TORVOFilesScanner, TNUXTask)
public:
    enum TORVOFilesScannerStep : Byte { fssFinding, fssProcessing };

    explicit TORVOFilesScanner(IORVOFilesScannerReceiver* AReceiver);
    // The storage's form: the names as given, nothing excluded, no filter.
    TORVOFilesScanner(IORVOFilesScannerReceiver* AReceiver, TNUXStringList* AFiles,
                      TORVOFileManagerExpandAttributes* AAttributes);
    // From options; without files the search folders are scanned.
    static TORVOFilesScanner* CreateEx(IORVOFilesScannerReceiver* AReceiver, TORVOFilesScannerOptions* AOptions,
                                       TNUXStringList* AFiles);
    ~TORVOFilesScanner() override;

    void ReceivePath(const UnicodeString& APath, bool& AExcluded, bool& ATerminated) override;
    void ReceiveFile(const UnicodeString& AFileName, IUnknown* AFileInfo, bool& ATerminated) override;

    TORVOFilesScannerStep Step() const { return FStep; }
    TNUXStringList* FoundFiles() const { return FFoundFiles; }
    TNUXStringList* SearchPaths() const { return FSearchPaths; }

protected:
    void Execute() override;
    virtual void StepFind();
    virtual void StepProcess();
    virtual bool CheckFile(const UnicodeString& AFileName, IKUBFileInfo* AFileInfo);
    virtual void NotifyFinished(bool ACanceled);
    virtual void NotifyFile(const UnicodeString& AFileName, IKUBFileInfo* AFileInfo);
    virtual void NotifyProgress(const UnicodeString& AFileName, Integer APosition, Integer ATotal);
    virtual void NotifyStarted(TNUXTaskHandle ATaskHandle);
    virtual void GetFileInfo(const UnicodeString& AFileURI, TComPtr<IKUBFileInfo>& AFileInfo);

    TORVOFileManagerExpandAttributes* FAttributes;
    Integer FCurrentFileIndex = 0;
    TNUXSortedStrings* FExcludedPaths;
    TORVOFilesScannerFilter FFilterDuration{0};
    TORVOFilesScannerFilter FFilterSize{0};
    TNUXStringList* FFoundFiles;
    UnicodeString FIgnoredExts;
    TComPtr<IORVOFilesScannerReceiver> FReceiver;
    TNUXStringList* FSearchPaths;
    TORVOFilesScannerStep FStep = fssFinding;

private:
    // Each name of the list through the file manager, until cancelled.
    void Walk(TNUXStringList* AList, TORVOFileManagerExpandAttributes* AAttributes, bool AReportProgress);
};

// Runs each report on the main thread and waits for it: files only while
// FCallProcess, progress only while FCallProgress and at most every 100 ms.
class TORVOFilesScannerUIReceiver : public TNUXInterfacedObject, public virtual IORVOFilesScannerReceiver {
    DECLARE_CLASS(TORVOFilesScannerUIReceiver, TNUXInterfacedObject)
public:
    void ScanFinished(bool ACanceled) override;
    void ScanFile(const UnicodeString& AFileName, IKUBFileInfo* AFileInfo) override;
    void ScanProgress(const UnicodeString& AFileName, Integer APosition, Integer ATotal) override;
    void ScanStarted(TNUXTaskHandle ATaskHandle) override;

    TNUXTaskHandle TaskHandle() const { return FTaskHandle; }

protected:
    virtual void DoScanFinished(bool ACanceled) {}
    virtual void DoScanFile(const UnicodeString& AFileName, IKUBFileInfo* AFileInfo) {}
    virtual void DoScanProgress(const UnicodeString& AFileName, Integer APosition, Integer ATotal) {}
    virtual void DoScanStarted(TNUXTaskHandle ATaskHandle) { FTaskHandle = ATaskHandle; }

    bool FCallProcess = true;
    bool FCallProgress = true;
    std::atomic<Cardinal> FPrevTickCount{0};
    TNUXTaskHandle FTaskHandle = 0;
};
