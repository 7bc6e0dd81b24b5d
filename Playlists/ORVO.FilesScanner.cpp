/*
 * Scans folders and files in a task and reports each match to a receiver. The options hold the
 * filters, search folders and excluded folders, and load and save them in an INI section. The
 * scanner copies what it needs and makes two passes: one collects candidate files without opening
 * containers, the other expands each candidate, applies the filters with full file information and
 * reports the result. The file manager does the expanding and calls back through ReceivePath and
 * ReceiveFile. The UI receiver moves these reports to the main thread and thins out the progress.
 */
#include "Playlists/ORVO.FilesScanner.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "Media/ORVO.FileManager.h"
#include "NUX/Base/NUX.FileFormats.INI.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "NUX/Controls/NUX.UI.TreeList.Options.h"
#include "platform/os/Clock.h"

IMPLEMENT_CLASS(TORVOFilesScannerFilter)
IMPLEMENT_CLASS(TORVOFilesScannerSearchPaths)
IMPLEMENT_CLASS(TORVOFilesScannerOptions)
IMPLEMENT_CLASS(TORVOFilesScanner, [](TClassBuilder<TORVOFilesScanner>& c) {
    c.Implements<IORVOFileManagerPathReceiver>();
    c.Implements<IORVOFileManagerFilesReceiver>();
})
IMPLEMENT_CLASS(TORVOFilesScannerUIReceiver,
                [](TClassBuilder<TORVOFilesScannerUIReceiver>& c) { c.Implements<IORVOFilesScannerReceiver>(); })

namespace {
constexpr Cardinal ScannerProgressInterval = 100; // ms
constexpr Integer ScannerListCapacity = 4096;
} // namespace

// --- Options ------------------------------------------------------------------------

void TORVOFilesScannerFilter::Assign(TPersistent* ASource)
{
    // Copies the switch and the value but not FDefaultValue, which stays each filter's own.
    if (auto* source = dynamic_cast<TORVOFilesScannerFilter*>(ASource)) {
        FEnabled = source->FEnabled;
        FValue = source->FValue;
    } else
        TPersistent::Assign(ASource);
}

void TORVOFilesScannerFilter::ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection,
                                         const UnicodeString& AKey)
{
    // The switch is stored under the key itself and the limit under the key plus "Value", for
    // example DurationFilter and DurationFilterValue. A missing limit reads as FDefaultValue.
    FEnabled = AConfig->ReadBool(ASection, AKey, false);
    FValue = Cardinal(AConfig->ReadInt64(ASection, AKey + u"Value", FDefaultValue));
}

void TORVOFilesScannerFilter::ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection,
                                         const UnicodeString& AKey) const
{
    // The last arguments repeat the defaults that ConfigLoad reads with; the two must change
    // together.
    AConfig->WriteBool(ASection, AKey, FEnabled, false);
    AConfig->WriteInt64(ASection, AKey + u"Value", FValue, FDefaultValue);
}

TORVOFilesScannerSearchPaths::TORVOFilesScannerSearchPaths() : FExcluded(New<TNUXStringList>()) {}

TORVOFilesScannerSearchPaths::~TORVOFilesScannerSearchPaths() { Free(FExcluded); }

void TORVOFilesScannerSearchPaths::DoAssign(TPersistent* ASource)
{
    TNUXShellTreePaths::DoAssign(ASource);
    if (auto* source = dynamic_cast<TORVOFilesScannerSearchPaths*>(ASource))
        FExcluded->Assign(source->FExcluded);
}

// Replaces both lists with the stored ones. Entries are numbered from 0, so a count of 2 reads
// SearchPath0 and SearchPath1; an empty entry is skipped without ending the loop.
void TORVOFilesScannerSearchPaths::ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection)
{
    BeginUpdate();
    try {
        Clear();
        FExcluded->Clear();
        const Integer count = AConfig->ReadInteger(ASection, u"SearchPathCount", 0);
        for (Integer i = 0; i < count; ++i) {
            const UnicodeString key = u"SearchPath" + IntToStr(i);
            if (const UnicodeString path = AConfig->ReadString(ASection, key, u""); !path.empty())
                Add(path, AConfig->ReadBool(ASection, key + u".Recursive", true));
        }
        const Integer excluded = AConfig->ReadInteger(ASection, u"ExcludedPathCount", 0);
        for (Integer i = 0; i < excluded; ++i)
            if (const UnicodeString path = AConfig->ReadString(ASection, u"ExcludedPath" + IntToStr(i), u"");
                !path.empty())
                FExcluded->Add(path);
    } catch (...) {
        // Closes the update on failure as well, or the list would stay locked in its updating
        // state.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TORVOFilesScannerSearchPaths::ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection) const
{
    // The count decides what ConfigLoad reads. If an earlier save left higher-numbered keys in the
    // section, they are ignored.
    AConfig->WriteInteger(ASection, u"SearchPathCount", Count());
    for (Integer i = 0; i < Count(); ++i) {
        const UnicodeString key = u"SearchPath" + IntToStr(i);
        AConfig->WriteString(ASection, key, Paths(i));
        AConfig->WriteBool(ASection, key + u".Recursive", Recursive(i), true);
    }
    AConfig->WriteInteger(ASection, u"ExcludedPathCount", FExcluded->Count());
    for (Integer i = 0; i < FExcluded->Count(); ++i)
        AConfig->WriteString(ASection, u"ExcludedPath" + IntToStr(i), FExcluded->Strings(i));
}

// Ticks the stored folders in the tree and unticks the excluded ones, relying on the tree to pass
// each tick down to the children.
void TORVOFilesScannerSearchPaths::RestoreTo(TNUXShellTreeView* AView)
{
    std::vector<std::pair<UnicodeString, bool>> folders; // folder, ticked
    for (Integer i = 0; i < FExcluded->Count(); ++i)
        folders.emplace_back(FExcluded->Strings(i), false);
    for (Integer i = 0; i < Count(); ++i)
        folders.emplace_back(Paths(i), true);
    // A parent sorts before its subfolders, so the exception is applied after the rule. C:\Music
    // is ticked with everything below it, then C:\Music\Live is unticked; the other way round the
    // parent would tick Live again. The sort is stable and excluded folders were added first, so a
    // folder in both lists ends up ticked.
    std::stable_sort(folders.begin(), folders.end(), [](const auto& A, const auto& B) {
        return WideCompareLogical(A.first, B.first, false) < 0;
    });
    TNUXShellTreeViewSubClass* tree = AView->SubClass();
    TNUXShellTreeViewOptionsBehavior* behavior = AView->OptionsBehavior();
    const bool autoCheck = behavior->AutoCheckChildren();
    // Needed for the ticks to reach the children, whatever the view is set to; the view's own
    // setting is put back on both ways out.
    behavior->SetAutoCheckChildren(true);
    try {
        detail::TreeListUpdate(tree, [&] {
            for (const auto& [folder, ticked] : folders) {
                // Selecting the path moves the focus to the folder's node, which is how the node
                // is then obtained.
                tree->SetSelectedPath(folder);
                if (TNUXTreeListNode* node = tree->FocusedNode())
                    node->SetChecked(ticked);
            }
        });
    } catch (...) {
        behavior->SetAutoCheckChildren(autoCheck);
        throw;
    }
    behavior->SetAutoCheckChildren(autoCheck);
}

// The reverse of RestoreTo: reduces the ticks of the whole tree to the folders where the state
// changes.
void TORVOFilesScannerSearchPaths::StoreFrom(TNUXShellTreeView* AView)
{
    TNUXShellTreeViewSubClass* tree = AView->SubClass();
    BeginUpdate();
    try {
        Clear();
        FExcluded->Clear();
        std::function<void(TNUXTreeListNode*, bool)> walk = [&](TNUXTreeListNode* AParent, bool AParentTicked) {
            TNUXTreeListNodeList* children = AParent->SubNodes();
            for (Integer i = 0; children && i < children->Count(); ++i) {
                TNUXTreeListNode* node = children->Items(i);
                const bool ticked = node->Checked();
                // Only a node that differs from its parent is stored. If Music is ticked,
                // Music\Live is not and Music\Live\2020 is, then Music and 2020 become search
                // folders and Live an excluded one, while a ticked Music\Studio adds nothing.
                if (ticked != AParentTicked)
                    if (const UnicodeString path = tree->GetFullPath(node); !path.empty())
                        ticked ? Add(path, true) : FExcluded->Add(path);
                walk(node, ticked);
            }
        };
        // The root counts as unticked, so a ticked top-level folder is a difference and gets
        // stored.
        walk(tree->RootNode(), false);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// The two numbers are in the units that CheckFile passes to the filters: the duration divided by
// 1000 and the file size divided by 1024.
TORVOFilesScannerOptions::TORVOFilesScannerOptions()
    : FFilterDuration(New<TORVOFilesScannerFilter>(15)), FFilterSize(New<TORVOFilesScannerFilter>(100)),
      FSearchPaths(New<TORVOFilesScannerSearchPaths>())
{
}

TORVOFilesScannerOptions::~TORVOFilesScannerOptions()
{
    Free(FSearchPaths);
    Free(FFilterSize);
    Free(FFilterDuration);
}

void TORVOFilesScannerOptions::Assign(TPersistent* ASource)
{
    auto* source = dynamic_cast<TORVOFilesScannerOptions*>(ASource);
    if (!source)
        return TPersistent::Assign(ASource);
    ExtList = source->ExtList;
    IgnoredExts = source->IgnoredExts;
    Recursive = source->Recursive;
    // The sub-objects are copied by content, not by pointer, so each options object keeps and
    // frees its own.
    FFilterDuration->Assign(source->FFilterDuration);
    FFilterSize->Assign(source->FFilterSize);
    FSearchPaths->Assign(source->FSearchPaths);
}

void TORVOFilesScannerOptions::ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection)
{
    FSearchPaths->ConfigLoad(AConfig, ASection);
    FFilterDuration->ConfigLoad(AConfig, ASection, u"DurationFilter");
    FFilterSize->ConfigLoad(AConfig, ASection, u"FileSizeFilter");
    ExtList = AConfig->ReadString(ASection, u"Extensions", u"");
    IgnoredExts = AConfig->ReadString(ASection, u"IgnoredExtensions", u"");
    Recursive = AConfig->ReadBool(ASection, u"ScanRecursive", true);
}

void TORVOFilesScannerOptions::ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection) const
{
    AConfig->WriteString(ASection, u"IgnoredExtensions", IgnoredExts, u"");
    AConfig->WriteString(ASection, u"Extensions", ExtList, u"");
    AConfig->WriteBool(ASection, u"ScanRecursive", Recursive, true);
    FFilterDuration->ConfigSave(AConfig, ASection, u"DurationFilter");
    FFilterSize->ConfigSave(AConfig, ASection, u"FileSizeFilter");
    FSearchPaths->ConfigSave(AConfig, ASection);
}

// --- Scanner ------------------------------------------------------------------------

TORVOFilesScanner::TORVOFilesScanner(IORVOFilesScannerReceiver* AReceiver)
    : FAttributes(New<TORVOFileManagerExpandAttributes>()), FExcludedPaths(New<TNUXSortedStrings>()),
      FFoundFiles(New<TNUXStringList>()), FReceiver(AReceiver), FSearchPaths(New<TNUXStringList>())
{
    FFoundFiles->SetCapacity(ScannerListCapacity);
}

// For a caller that has its files and attributes ready. No excluded folders are set, so
// ReceivePath turns no folder away.
TORVOFilesScanner::TORVOFilesScanner(IORVOFilesScannerReceiver* AReceiver, TNUXStringList* AFiles,
                                     TORVOFileManagerExpandAttributes* AAttributes)
    : TORVOFilesScanner(AReceiver)
{
    FAttributes->Assign(AAttributes);
    FSearchPaths->Assign(AFiles);
}

TORVOFilesScanner* TORVOFilesScanner::CreateEx(IORVOFilesScannerReceiver* AReceiver,
                                               TORVOFilesScannerOptions* AOptions, TNUXStringList* AFiles)
{
    // Copies everything out of the options, so later edits to them do not affect a scan under way.
    auto* scanner = New<TORVOFilesScanner>(AReceiver);
    scanner->FAttributes->Add(AOptions->SearchPaths(), AOptions->Recursive, AOptions->ExtList,
                              FileManagerAssigned() ? FileManagerInstance()->KnownFormats() : nullptr);
    // Folders compare with their trailing delimiter, as the expansion names them.
    TNUXStringList* excluded = AOptions->SearchPaths()->Excluded();
    for (Integer i = 0; i < excluded->Count(); ++i)
        scanner->FExcludedPaths->Add(WideIncludeTrailingPathDelimiter(excluded->Strings(i)));
    scanner->FFilterDuration.Assign(AOptions->FilterDuration());
    scanner->FFilterSize.Assign(AOptions->FilterSize());
    scanner->FIgnoredExts = AOptions->IgnoredExts;
    // A given list replaces the options' folders, even when it is empty, in which case nothing is
    // scanned. Only null falls back to the search folders.
    if (AFiles)
        scanner->FSearchPaths->Assign(AFiles);
    else {
        // The path list is made for this call, and the pointer frees it once its content has been
        // copied.
        std::unique_ptr<TNUXStringList, void (*)(TObject*)> folders(AOptions->SearchPaths()->CreatePathList(), &Free);
        scanner->FSearchPaths->Assign(folders.get());
    }
    return scanner;
}

TORVOFilesScanner::~TORVOFilesScanner()
{
    Free(FSearchPaths);
    Free(FFoundFiles);
    Free(FExcludedPaths);
    Free(FAttributes);
}

// Once the start has been reported, the finish is reported too, also when a step throws, so a
// receiver can undo there what it set up at the start. After an exception without a cancel the
// receiver gets false.
void TORVOFilesScanner::Execute()
{
    NotifyStarted(Handle());
    try {
        StepFind();
        StepProcess();
    } catch (...) {
        NotifyFinished(Canceled());
        throw;
    }
    NotifyFinished(Canceled());
}

// Feeds each list entry to the file manager, which answers through ReceivePath and ReceiveFile on
// this object. Both passes use it, with different lists and attributes. The loop stops when a
// callback asks for it or the task is cancelled.
void TORVOFilesScanner::Walk(TNUXStringList* AList, TORVOFileManagerExpandAttributes* AAttributes,
                             bool AReportProgress)
{
    if (!FileManagerAssigned())
        return;
    bool terminated = false;
    for (FCurrentFileIndex = 0; FCurrentFileIndex < AList->Count() && !terminated && !Canceled();
         ++FCurrentFileIndex) {
        const UnicodeString name = AList->Strings(FCurrentFileIndex);
        TComPtr<IKUBFileInfo> info;
        // In the second pass this picks up file information that the first pass stored with the
        // name; without any, info stays null.
        Supports(AList->Interfaces(FCurrentFileIndex).Get(), info);
        // Positions count from 1, so the first of 200 files is reported as 1 of 200.
        if (AReportProgress)
            NotifyProgress(name, FCurrentFileIndex + 1, AList->Count());
        FileManagerInstance()->AddObject(name, info.Get(), this, AAttributes, terminated);
    }
}

// First pass: finds the candidates. Its progress is not reported, because the number of files is
// not known until it ends.
void TORVOFilesScanner::StepFind()
{
    // Must be set before Walk, since ReceiveFile chooses its branch by it.
    FStep = fssFinding;
    std::unique_ptr<TORVOFileManagerExpandAttributes, void (*)(TObject*)> attributes(
        New<TORVOFileManagerExpandAttributes>(), &Free);
    // Changes a copy, so that FAttributes keeps the caller's container setting for the second
    // pass.
    attributes->Assign(FAttributes);
    attributes->Add(u"fmaExpandContainers", false);
    Walk(FSearchPaths, attributes.get(), false);
}

// Second pass: its total is the number of files found, not of the tracks that containers may
// expand to.
void TORVOFilesScanner::StepProcess()
{
    FStep = fssProcessing;
    Walk(FFoundFiles, FAttributes, true);
}

void TORVOFilesScanner::ReceivePath(const UnicodeString& APath, bool& AExcluded, bool& ATerminated)
{
    AExcluded = FExcludedPaths->Count() > 0 && FExcludedPaths->IndexOf(WideIncludeTrailingPathDelimiter(APath)) >= 0;
    ATerminated = Canceled();
}

void TORVOFilesScanner::ReceiveFile(const UnicodeString& AFileName, IUnknown* AFileInfo, bool& ATerminated)
{
    TComPtr<IKUBFileInfo> info;
    Supports(AFileInfo, info);
    // The first pass does not fetch missing information, so there such a file is judged by its
    // extension alone. The second pass fetches it and checks again, this time with duration and
    // size.
    if (FStep == fssFinding) {
        if (CheckFile(AFileName, info.Get()))
            FFoundFiles->Add(AFileName, nullptr, info.Get());
    } else {
        if (!info)
            GetFileInfo(AFileName, info);
        if (CheckFile(AFileName, info.Get()))
            NotifyFile(AFileName, info.Get());
    }
    ATerminated = Canceled();
}

// Returns whether the file passes the filters. Without information the duration and size filters
// are skipped, not failed.
bool TORVOFilesScanner::CheckFile(const UnicodeString& AFileName, IKUBFileInfo* AFileInfo)
{
    if (AFileInfo) {
        const TKUBCustomFileInfo* data = AFileInfo->GetData();
        // The size is clamped before the cast to 32 bits: a file of 4 TiB is 4294967296 units of
        // 1024 bytes, which would wrap to 0 but is passed as 0xFFFFFFFF. Division drops the
        // remainder, so 150000 bytes count as 146.
        if (!FFilterDuration.Check(data->StreamInfo.Duration / 1000) ||
            !FFilterSize.Check(Cardinal(std::min<Int64>(data->FileSize() / 1024, 0xFFFFFFFF))))
            return false;
    }
    if (FIgnoredExts.empty())
        return true;
    // A name with a double extension is tested in both forms, and a match of either one rejects
    // the file.
    return !WideIsMaskListContainsExt(FIgnoredExts, WideExtractFileExt(AFileName)) &&
           !(WideHasDoubleExt(AFileName) &&
             WideIsMaskListContainsExt(FIgnoredExts, WideExtractFileExt(AFileName, true)));
}

void TORVOFilesScanner::GetFileInfo(const UnicodeString& AFileURI, TComPtr<IKUBFileInfo>& AFileInfo)
{
    // Without a file manager the information stays null, and CheckFile then goes by the extension
    // only.
    if (FileManagerAssigned())
        AFileInfo = FileManagerInstance()->FileGetInfo(AFileURI, fgioAll);
}

void TORVOFilesScanner::NotifyFinished(bool ACanceled)
{
    // The receiver is optional, so each notification checks for null first.
    if (FReceiver)
        FReceiver->ScanFinished(ACanceled);
}

void TORVOFilesScanner::NotifyFile(const UnicodeString& AFileName, IKUBFileInfo* AFileInfo)
{
    if (FReceiver)
        FReceiver->ScanFile(AFileName, AFileInfo);
}

void TORVOFilesScanner::NotifyProgress(const UnicodeString& AFileName, Integer APosition, Integer ATotal)
{
    if (FReceiver)
        FReceiver->ScanProgress(AFileName, APosition, ATotal);
}

void TORVOFilesScanner::NotifyStarted(TNUXTaskHandle ATaskHandle)
{
    if (FReceiver)
        FReceiver->ScanStarted(ATaskHandle);
}

// --- UI receiver ----------------------------------------------------------------------

void TORVOFilesScannerUIReceiver::ScanStarted(TNUXTaskHandle ATaskHandle)
{
    // Starts the interval, so the first progress report comes more than 100 ms after the start.
    FPrevTickCount = GetTickCount();
    // Capturing by reference works because the call returns only after the main thread has run the
    // closure; a postponed call would need copies.
    TNUXMainThread::RunImmediately([&] { DoScanStarted(ATaskHandle); });
}

void TORVOFilesScannerUIReceiver::ScanFile(const UnicodeString& AFileName, IKUBFileInfo* AFileInfo)
{
    // Checked on the scan's thread, so a receiver that wants no files costs no switch to the main
    // thread.
    if (FCallProcess)
        TNUXMainThread::RunImmediately([&] { DoScanFile(AFileName, AFileInfo); });
}

void TORVOFilesScannerUIReceiver::ScanProgress(const UnicodeString& AFileName, Integer APosition, Integer ATotal)
{
    // Reports inside the interval are dropped, not queued: at 100 ms nothing is sent, at 101 ms it
    // is. The report for the last file can be among the dropped ones, so the end of the scan has
    // to be taken from ScanFinished.
    if (!FCallProgress || GetTickCount() - FPrevTickCount <= ScannerProgressInterval)
        return;
    TNUXMainThread::RunImmediately([&] { DoScanProgress(AFileName, APosition, ATotal); });
    // Read again after the call, so time spent in the main thread does not count and a slow window
    // still leaves the scan a full interval.
    FPrevTickCount = GetTickCount();
}

void TORVOFilesScannerUIReceiver::ScanFinished(bool ACanceled)
{
    // Not subject to the progress interval or the two switches, so the end gets through whenever
    // it is notified.
    TNUXMainThread::RunImmediately([&] { DoScanFinished(ACanceled); });
}
