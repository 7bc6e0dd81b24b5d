// The files scanner: its filters and stored options, its two passes through
// the file manager on a real tree, cancelling, and the progress window that
// appears only for scans longer than a second.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "Media/ORVO.FileManager.Services.Adapters.h"
#include "Media/ORVO.FileManager.h"
#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.FileFormats.INI.h"
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Forms.h"
#include "NUX/UI/NUX.UI.Labels.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "NUX/Base/NUX.Utils.Shell.h"
#include "NUX/Controls/NUX.UI.ShellTreeView.h"
#include "NUX/Controls/NUX.UI.TreeList.Options.h"
#include "Playlists/ORVO.FilesScanner.Dialog.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Windows.h"
#include "tests/Playlists/PlaylistTestSupport.h"
#include "tests/platform/os/XdgTestSupport.h"

namespace {

// The time in milliseconds as the timers see it. It moves when a test calls Advance, so a second
// passes without waiting for it.
std::atomic<UInt64> gScannerNow{0};
UInt64 ScannerTestClock() { return gScannerNow.load(); }

// Every report as text, in order, each checked to arrive on the main thread.
class TScanRecorder : public TORVOFilesScannerUIReceiver {
    DECLARE_CLASS(TScanRecorder, TORVOFilesScannerUIReceiver)
public:
    std::vector<UnicodeString> Log;
    std::vector<UnicodeString> Files;
    bool OffMainThread = false;
    bool CancelOnFirstFile = false;
    TNUXEvent Finished{true, false};

protected:
    void DoScanStarted(TNUXTaskHandle ATaskHandle) override
    {
        // The base has to see the handle first: DoScanFile cancels through FTaskHandle, and Run
        // compares TaskHandle() with the handle of the task it started.
        TORVOFilesScannerUIReceiver::DoScanStarted(ATaskHandle);
        Record(u"started");
    }
    void DoScanFile(const UnicodeString& AFileName, IKUBFileInfo*) override
    {
        Record(u"file");
        // Just the name is kept, so the expected lists do not depend on where the test folder
        // lies.
        Files.push_back(WideExtractFileName(AFileName));
        if (CancelOnFirstFile)
            TaskDispatcher()->Cancel(FTaskHandle, false);
    }
    void DoScanProgress(const UnicodeString&, Integer, Integer) override { Record(u"progress"); }
    void DoScanFinished(bool ACanceled) override
    {
        Record(ACanceled ? u"finished canceled" : u"finished");
        Finished.Signal();
    }

private:
    void Record(const UnicodeString& AText)
    {
        // Stays true once a report has come from another thread, so one check at the end covers
        // the whole scan.
        OffMainThread |= !IsMainThread();
        // Repeated progress reports in a row are folded into one, other texts are kept each time:
        // progress, progress, file, file becomes progress, file, file. The number of progress
        // reports therefore does not matter to a test.
        if (Log.empty() || Log.back() != AText || AText != u"progress")
            Log.push_back(AText);
    }
};
IMPLEMENT_CLASS(TScanRecorder)

// The filters' test seen from outside.
class TCheckingScanner : public TORVOFilesScanner {
    DECLARE_CLASS(TCheckingScanner, TORVOFilesScanner)
public:
    using TORVOFilesScanner::TORVOFilesScanner;
    // The information is built and given to a keeper in either case. With AWithInfo false the
    // filters get null instead, the case of a file about which nothing is known.
    bool Check(const UnicodeString& AFileName, Cardinal ADurationMs, Int64 ASize, bool AWithInfo)
    {
        auto* info = new TKUBCustomFileInfo();
        info->StreamInfo.Duration = ADurationMs;
        info->SetFileSize(ASize);
        TComPtr<IKUBFileInfo> keeper(New<TKUBFileInfoKeeper>(info));
        return CheckFile(AFileName, AWithInfo ? keeper.Get() : nullptr);
    }
    // The tests build this scanner without options, so the three settings CheckFile is tested with
    // are copied in by hand.
    void Configure(TORVOFilesScannerOptions* AOptions)
    {
        FFilterDuration.Assign(AOptions->FilterDuration());
        FFilterSize.Assign(AOptions->FilterSize());
        FIgnoredExts = AOptions->IgnoredExts;
    }

protected:
    // Nothing is scanned: the object serves for direct calls of Check and is not run as a task.
    void Execute() override {}
};
IMPLEMENT_CLASS(TCheckingScanner)

class FilesScannerTest : public PlaylistTest {
protected:
    void SetUp() override
    {
        PlaylistTest::SetUp();
        StartUnits({&FormsUnit, &NUXClassesMessageWindowUnit, &NUXClassesTimerUnit, &NUXUIResourcesUnit,
                    &NUXUIAnimationUnit, &NUXUIBaseControlsUnit, &NUXUIFormsUnit, &NUXMUIUnit, &NUXUIPopupMenuUnit,
                    &NUXUIButtonsUnit, &NUXUIDialogsUnit, &ORVOFileManagerServicesAdaptersUnit,
                    &ORVOFileManagerUnit});
        // Makes the two extensions known as audio before a scan asks the file manager about files.
        FileManagerInstance()->KnownFormats()->Add(u"Audio", u"*.mp3;*.flac;", ffcAudio);
        // The clock is a global and keeps the time of the previous test, so it is set back before
        // the timers get to use it.
        gScannerNow = 0;
        SetTimerClock(&ScannerTestClock);
    }
    void TearDown() override
    {
        // Takes the test clock away before the base class tears down, so that it does not reach
        // into the next test.
        SetTimerClock(nullptr);
        PlaylistTest::TearDown();
    }
    static void Pump()
    {
        MSG msg;
        // Takes messages until the queue is empty and does not block when there are none.
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    static void Advance(UInt64 AMs)
    {
        // The clock jumps first and the messages are served afterwards, so a timer that has become
        // due can fire within this call.
        gScannerNow += AMs;
        Pump();
    }
    void Write(const std::string& AName)
    {
        // A stream creates no folders, so those of a name such as A/Skip/three.mp3 must exist
        // first.
        std::filesystem::create_directories(std::filesystem::path(Folder.Native(AName)).parent_path());
        std::ofstream(Folder.Native(AName)) << "not audio";
    }
    // Runs the scanner and waits for its end, serving its calls meanwhile.
    void Run(TORVOFilesScanner* AScanner, TScanRecorder* ARecorder)
    {
        // No caller frees the scanner, and it is not touched here once it has been passed to the
        // dispatcher.
        const TNUXTaskHandle handle = TaskDispatcher()->Run(AScanner);
        // The recorder's calls arrive on the main thread although that thread is waiting here. A
        // failed ASSERT leaves Run, not the test.
        ASSERT_TRUE(TaskDispatcher()->WaitFor(handle));
        EXPECT_EQ(ARecorder->TaskHandle(), handle);
        EXPECT_FALSE(ARecorder->OffMainThread);
    }
    static TForm* ScannerWindow()
    {
        // Asks the screen and not the helper, so a window is still found after the helper has
        // dropped its pointer to it.
        for (Integer i = 0; i < Screen->FormCount(); ++i)
            if (dynamic_cast<TfrmFilesScannerDialog*>(Screen->Forms(i)))
                return Screen->Forms(i);
        return nullptr;
    }

    TTestFolder Folder{"orvo-files-scanner"};
};

} // namespace

TEST_F(FilesScannerTest, FiltersCompareWholeSecondsAndKibibytesAndIgnoreSingleAndDoubleExtensions)
{
    TORVOFilesScannerOptions options;
    // The cases below depend on these two defaults, 15 seconds and 100 kibibytes, as they just
    // switch the filters on and off.
    EXPECT_EQ(options.FilterDuration()->Value(), 15u);
    EXPECT_EQ(options.FilterSize()->Value(), 100u);
    EXPECT_TRUE(options.Recursive);
    struct Case {
        bool Duration, Size;
        const char16_t* Name;
        Cardinal Ms;
        Int64 Bytes;
        bool WithInfo, Passes;
    };
    // A value must be greater than the limit, not equal to it, after rounding down: 15900 ms gives
    // 15 and is refused, 16000 ms gives 16 and passes; 100 * 1024 bytes give 100 and are refused,
    // 101 * 1024 give 101 and pass.
    const Case cases[] = {
        {true, false, u"/m/a.mp3", 15000, 0, true, false},    // exactly 15 s
        {true, false, u"/m/a.mp3", 15900, 0, true, false},    // 15.9 s is 15 whole seconds
        {true, false, u"/m/a.mp3", 16000, 0, true, true},
        {false, true, u"/m/a.mp3", 0, 100 * 1024, true, false},
        {false, true, u"/m/a.mp3", 1, 101 * 1024, true, true}, // whatever the duration filter's value
        {true, true, u"/m/a.mp3", 0, 0, false, true},          // no information passes both
        {false, false, u"/m/a.gz", 0, 0, true, false},         // last extension ignored
        {false, false, u"/m/a.tar.gz", 0, 0, true, false},
        {false, false, u"/m/a.tar.bz2", 0, 0, true, false},    // only the two together are listed
        {false, false, u"/m/a.bz2", 0, 0, true, true},
        {false, false, u"/m/a.GZ", 0, 0, true, false},
    };
    // One entry is a single extension and the other a double one. a.tar.gz is caught by its last
    // part, while a.bz2 passes because .tar is missing. Case does not count, as a.GZ shows.
    options.IgnoredExts = u"*.gz;*.tar.bz2;";
    for (const Case& c : cases) {
        // The options are shared by the cases, so both switches are set anew each time.
        options.FilterDuration()->SetEnabled(c.Duration);
        options.FilterSize()->SetEnabled(c.Size);
        TCheckingScanner scanner(nullptr);
        scanner.Configure(&options);
        EXPECT_EQ(scanner.Check(c.Name, c.Ms, c.Bytes, c.WithInfo), c.Passes)
            << StringToUtf8(c.Name) << " " << c.Ms << " ms " << c.Bytes << " bytes";
    }
}

TEST_F(FilesScannerTest, OptionsWriteTheirKeysInOrderAndLeaveDefaultsOut)
{
    TNUXIniFile ini;
    TORVOFilesScannerOptions defaults;
    defaults.ConfigSave(&ini, u"Scan");
    // The two counts are written even when they are zero; the other keys appear when they differ
    // from the default.
    EXPECT_EQ(ini.GetSectionData(u"Scan"), u"SearchPathCount=0\r\nExcludedPathCount=0");

    TORVOFilesScannerOptions options;
    options.IgnoredExts = u"*.txt;";
    options.ExtList = u"*.mp3;";
    options.Recursive = false;
    options.FilterDuration()->SetEnabled(true);
    options.FilterDuration()->SetValue(30);
    // 100 is the default, so no key for the size filter is expected, although the value was set
    // explicitly.
    options.FilterSize()->SetValue(100);
    options.SearchPaths()->Add(u"/music", true);
    // The semicolon separates entries in the extension lists, but a path has a key of its own and
    // so stays whole.
    options.SearchPaths()->Add(u"/more;music", false);
    options.SearchPaths()->Excluded()->Add(u"/music/Podcasts");
    // Removes the section written for the defaults, so the text below comes from the second save
    // alone.
    ini.Clear();
    options.ConfigSave(&ini, u"Scan");
    // Search paths gain a trailing slash and excluded ones stay as given. A recursive path has no
    // extra key; the other one gets SearchPath1.Recursive=0.
    EXPECT_EQ(ini.GetSectionData(u"Scan"),
              u"IgnoredExtensions=*.txt;\r\nExtensions=*.mp3;\r\nScanRecursive=0\r\nDurationFilter=1\r\n"
              u"DurationFilterValue=30\r\nSearchPathCount=2\r\nSearchPath0=/music/\r\nSearchPath1=/more;music/\r\n"
              u"SearchPath1.Recursive=0\r\nExcludedPathCount=1\r\nExcludedPath0=/music/Podcasts");

    TORVOFilesScannerOptions loaded;
    loaded.ConfigLoad(&ini, u"Scan");
    TORVOFilesScannerOptions copy;
    copy.Assign(&loaded);
    // The copy was made from the loaded object and not from the original, so a pass covers loading
    // and Assign in turn.
    for (TORVOFilesScannerOptions* o : {&loaded, &copy}) {
        EXPECT_EQ(o->IgnoredExts, u"*.txt;");
        EXPECT_EQ(o->ExtList, u"*.mp3;");
        EXPECT_FALSE(o->Recursive);
        EXPECT_TRUE(o->FilterDuration()->Enabled());
        EXPECT_EQ(o->FilterDuration()->Value(), 30u);
        EXPECT_FALSE(o->FilterSize()->Enabled());
        EXPECT_EQ(o->SearchPaths()->ToString(), options.SearchPaths()->ToString());
        // Text ends each line with a line break, the last one too.
        EXPECT_EQ(o->SearchPaths()->Excluded()->Text(), u"/music/Podcasts\r\n");
    }
}

TEST_F(FilesScannerTest, FindsThenReportsTheFilesOfTheSearchFoldersWithoutTheExcludedOnes)
{
    // Three of the five are to be found: notes.txt has the wrong extension and Skip is excluded,
    // while Deep/four.mp3 is reached because the path is recursive.
    for (const char* name : {"A/one.mp3", "A/two.flac", "A/notes.txt", "A/Skip/three.mp3", "A/Deep/four.mp3"})
        Write(name);
    TORVOFilesScannerOptions options;
    options.ExtList = u"*.mp3;*.flac;";
    options.SearchPaths()->Add(Folder.Path("A"), true);
    options.SearchPaths()->Excluded()->Add(Folder.Path("A/Skip"));
    TComPtr<TScanRecorder> recorder(New<TScanRecorder>());
    TORVOFilesScanner* scanner = TORVOFilesScanner::CreateEx(recorder.Get(), &options, nullptr);
    Run(scanner, recorder.Get());
    // The order in which a folder lists its entries is not fixed, so the names are sorted before
    // comparing.
    std::sort(recorder->Files.begin(), recorder->Files.end());
    EXPECT_EQ(recorder->Files, (std::vector<UnicodeString>{u"four.mp3", u"one.mp3", u"two.flac"}));
    // The start, three files and the end make five; progress reports come on top.
    ASSERT_GE(recorder->Log.size(), 5u);
    EXPECT_EQ(recorder->Log.front(), u"started");
    EXPECT_EQ(recorder->Log.back(), u"finished");
}

TEST_F(FilesScannerTest, CancellingStopsAfterTheCurrentEntryAndStillFinishes)
{
    TNUXStringList files;
    for (int i = 0; i < 20; ++i) {
        Write("many/" + std::to_string(i) + ".mp3");
        files.Add(Folder.Path("many/" + std::to_string(i) + ".mp3"));
    }
    TComPtr<TScanRecorder> recorder(New<TScanRecorder>());
    recorder->CancelOnFirstFile = true;
    TORVOFileManagerExpandAttributes attributes;
    // This constructor gets no options object, so the extension to look for is passed as an
    // attribute.
    attributes.Add(u"ScanForExts", u"*.mp3;");
    Run(New<TORVOFilesScanner>(recorder.Get(), &files, &attributes), recorder.Get());
    // The cancel is sent from within the report of the first file, and none of the other 19 may be
    // reported after it.
    EXPECT_EQ(recorder->Files.size(), 1u);
    EXPECT_EQ(recorder->Log.back(), u"finished canceled");
}

TEST_F(FilesScannerTest, ProgressWindowAppearsAfterASecondAndCancelsTheScan)
{
    TNUXEvent running{true, false};
    // Stands for a long scan: it does nothing but wait to be cancelled, so it ends through the
    // dialog's button and not by itself.
    const TNUXTaskHandle task = TaskDispatcher()->Run([&](const TNUXTaskCancelCallback& ACanceled) {
        running.Signal();
        while (!ACanceled())
            Sleep(1);
    });
    // The helper is to be given a task that is really running, so the signal is awaited first.
    ASSERT_TRUE(running.WaitFor(10000));

    TComPtr<TfrmFilesScannerDialogHelper> helper(New<TfrmFilesScannerDialogHelper>(u"Mix - Adding"));
    helper->ScanStarted(task);
    // 990 ms is just short of the second, and the 20 ms below bring it to 1010.
    Advance(990);
    EXPECT_EQ(ScannerWindow(), nullptr);
    Advance(20);
    ASSERT_NE(helper->Dialog(), nullptr);
    EXPECT_EQ(ScannerWindow(), helper->Dialog());
    EXPECT_TRUE(helper->Dialog()->Visible());
    EXPECT_EQ(helper->Dialog()->TextCaption(), u"Mix - Adding");

    // Progress is passed on at most every 100 ms.
    Sleep(120);
    helper->ScanProgress(u"/music/a.mp3", 3, 10);
    helper->ScanProgress(u"/music/b.mp3", 4, 10);
    // The second call follows within 100 ms and is dropped, so the window still shows 3 of 10 and
    // the first file.
    EXPECT_EQ(helper->Dialog()->Caption(), u"[3/10] Mix - Adding");
    EXPECT_EQ(helper->Dialog()->TextLabel()->Caption(), u"/music/a.mp3");

    helper->Dialog()->CancelButton()->Click();
    // Returns because the click cancelled the task. It must have ended before the test leaves, as
    // it refers to the local event.
    EXPECT_TRUE(TaskDispatcher()->WaitFor(task));
    helper->ScanFinished(true);
    EXPECT_EQ(helper->Dialog(), nullptr);
    // The helper drops the dialog at once, but the screen is asked after pending messages have
    // been served.
    Pump();
    EXPECT_EQ(ScannerWindow(), nullptr);
}

TEST_F(FilesScannerTest, AScanShorterThanASecondShowsNothing)
{
    TComPtr<TfrmFilesScannerDialogHelper> helper(New<TfrmFilesScannerDialogHelper>(u"Mix - Adding"));
    // No task is needed for the handle here, as nothing is cancelled.
    helper->ScanStarted(1);
    Advance(900);
    helper->ScanFinished(false);
    // Goes well past the second, to 2900 ms in total, to show that finishing also stopped the
    // pending timer and no window comes late.
    Advance(2000);
    EXPECT_EQ(helper->Dialog(), nullptr);
    EXPECT_EQ(ScannerWindow(), nullptr);
}

TEST_F(FilesScannerTest, SearchFoldersAndExcludedOnesGoIntoAFolderTreeAndBack)
{
    TXdgSandbox sandbox;
    // The folder tree needs this unit in addition to those of SetUp; it is started after the
    // sandbox has been set up.
    StartUnits({&NUXUtilsShellUnit});
    const std::string work = sandbox.Root + "/home/work";
    for (const char* folder : {"/music/rock/live", "/music/jazz", "/books"})
        std::filesystem::create_directories(work + folder);
    auto path = [&](const char* AName) { return Utf8ToString(work + AName); };
    // The form has no owner and is freed at the end of the test. The tree is owned by the form and
    // goes with it.
    auto* host = New<TForm>(nullptr, 0);
    host->SetBounds(0, 0, 400, 500);
    host->Show();
    auto* tree = New<TNUXShellTreeView>(host);
    tree->SetParent(host);
    tree->SetBounds(0, 0, 400, 500);
    // The check boxes carry the choice of folders, so they are switched on before the paths are
    // restored.
    tree->OptionsView()->SetCheckBoxes(true);
    Pump();

    TORVOFilesScannerSearchPaths paths;
    paths.Add(path("/music/"), true);
    paths.Excluded()->Add(path("/music/rock/"));
    paths.RestoreTo(tree);
    // RestoreTo sets the checks of parents and children itself; the option must be off again
    // afterwards.
    EXPECT_FALSE(tree->OptionsBehavior()->AutoCheckChildren()) << "the view's option comes back";

    // A fresh object, so what it holds can have come from the tree alone.
    TORVOFilesScannerSearchPaths stored;
    stored.StoreFrom(tree);
    // The checked folder comes back as one recursive path. Its subfolder jazz is covered by it and
    // must not appear as a second one.
    ASSERT_EQ(stored.Count(), 1);
    EXPECT_EQ(stored.Paths(0), path("/music/"));
    EXPECT_TRUE(stored.Recursive(0));
    // Likewise rock stands for its whole branch, and live below it is not listed separately.
    EXPECT_EQ(stored.Excluded()->Text(), path("/music/rock/") + u"\r\n");
    Free(host);
}
