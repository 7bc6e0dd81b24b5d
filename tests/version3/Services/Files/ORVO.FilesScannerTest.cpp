// The files scanner on a real tree through the file manager: collecting
// before expanding, the filters, cancelling, the thinned progress, and the
// progress window that opens only for scans longer than a second.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "tests/version3/Controls/ControlsTestSupport.h"
#include "tests/version3/Services/Files/FileManagerTestSupport.h"
#include "tests/version3/Services/Files/FilesScannerTestSupport.h"

namespace v3 {

IMPLEMENT_CLASS(TSteppingInfoProvider,
                [](TClassBuilder<TSteppingInfoProvider>& c) { c.Implements<IORVOExtensionFileInfoProvider>(); })
IMPLEMENT_CLASS(TScanRecorder)

namespace {

// Tells when the scan it shows has finished.
class TTestDialogHelper : public TfrmFilesScannerDialogHelper {
    DECLARE_CLASS(TTestDialogHelper, TfrmFilesScannerDialogHelper)
public:
    using TfrmFilesScannerDialogHelper::TfrmFilesScannerDialogHelper;
    // Set once the scan has ended; tests wait on it before they read Canceled or Task().
    TNUXEvent Finished{true, false};
    bool Canceled = false;

protected:
    void DoScanFinished(bool ACanceled) override
    {
        // The base class finishes its own work first, so a test woken by Finished already finds
        // Task() null.
        TfrmFilesScannerDialogHelper::DoScanFinished(ACanceled);
        // Stored before the event is set, so whoever wakes on Finished reads the final value.
        Canceled = ACanceled;
        Finished.SetEvent();
    }
};
IMPLEMENT_CLASS(TTestDialogHelper)

class V3FilesScannerTest : public TV3ControlsTest {
protected:
    // The environment is built only after the base fixture is set up, which is why Env is an
    // optional and not a plain member.
    void SetUp() override
    {
        TV3ControlsTest::SetUp();
        Env.emplace();
    }

    // Turns names relative to the test folder into full paths and makes a recursive scanner for
    // them. The list is a local passed by address and is gone when the caller gets the scanner, so
    // the constructor has to take what it needs from it. The caller hands the result to Env->Run
    // or the task dispatcher and may still set filters or excluded paths before that.
    TORVOFilesScanner* NewScanner(IORVOFilesScannerReceiver* AReceiver, const std::vector<std::string>& ANames)
    {
        TNUXStringList paths;
        for (const std::string& name : ANames)
            paths.Add(Env->Folder.Path(name));
        TORVOFileManagerExpandAttributes attributes;
        attributes.Add(u"Recursive", true);
        return New<TORVOFilesScanner>(AReceiver, attributes, &paths);
    }
    // Searches the application's open forms instead of asking the helper, so it also works after
    // the helper has been released. Gives null when no scanner window exists.
    static TForm* ScannerWindow()
    {
        for (Integer i = 0; i < Screen->FormCount(); ++i)
            if (dynamic_cast<TfrmFilesScannerDialog*>(Screen->Forms(i)))
                return Screen->Forms(i);
        return nullptr;
    }

    std::optional<TFilesScannerEnvironment> Env;
};

TEST_F(V3FilesScannerTest, FoldersAreWalkedFirstThenEachEntryIsExpandedAndReportedWithItsInformation)
{
    namespace fs = std::filesystem;
    fs::create_directories(Env->Folder.Native("Music/sub"));
    Env->Write("Music/a.mp3", "A");
    Env->Write("Music/sub/b.mp3", "B");
    Env->Write("Music/notes.txt", "not audio");
    Env->Write("Music/image.cue", "cue");
    // The link leads from Music/sub back to Music. A walk that followed it would meet a.mp3 and
    // b.mp3 again, or never end.
    fs::create_directory_symlink("..", Env->Folder.Native("Music/sub/loop"));
    // Opening a FIFO for reading normally blocks until a writer comes, and none does here, so a
    // scanner that tried to read it would hang the test.
    ASSERT_EQ(mkfifo(Env->Folder.Native("Music/pipe.mp3").c_str(), 0600), 0);
    // Without this format the walk would pass image.cue by, as it does notes.txt. Once collected,
    // it is one entry that the container expander turns into two reported files.
    FileManagerInstance()->KnownFormats()->Add(u"Demo CUE", u"*.cue;", ffcAudio);
    TComPtr<TTestContainerExpander> containers(New<TTestContainerExpander>());
    FileManagerInstance()->RegisterExtension(static_cast<IORVOExtensionFileExpander*>(containers.Get()));

    TComPtr<TScanRecorder> recorder(New<TScanRecorder>());
    // The walk passes FIFOs by; one named itself is taken as a file.
    Env->Run(NewScanner(recorder.Get(), {"Music", "Music/pipe.mp3"}), recorder.Get());

    // The order in which a folder lists its files depends on the file system, so the result is
    // sorted before it is compared.
    std::sort(recorder->Files.begin(), recorder->Files.end());
    EXPECT_EQ(recorder->Files, (std::vector<std::string>{"a.mp3 A 4", "b.mp3 B 4", "image.cue:01 Part 01 1234",
                                                         "image.cue:02 Part 02 1234", "pipe.mp3 -"}))
        << "a FIFO is reported without information and never blocks the scan";
    EXPECT_EQ(containers->Calls, 4) << "containers are asked only for the four collected entries, not by the walk";
    EXPECT_EQ(recorder->Log.front(), "started");
    EXPECT_EQ(recorder->Log.back(), "finished");
    const auto progress = std::count_if(recorder->Log.begin(), recorder->Log.end(), [](const std::string& AEntry) {
        return AEntry.starts_with("progress ");
    });
    EXPECT_GE(progress, 1);
    // The total is settled before expanding begins: a.mp3, b.mp3, image.cue and pipe.mp3 make 4.
    // It stays 4 although five files are reported, because image.cue counts once. How many
    // progress entries there are depends on timing, so only their total is checked.
    for (const std::string& entry : recorder->Log) {
        if (entry.starts_with("progress ")) {
            EXPECT_TRUE(entry.ends_with("/4")) << entry << ": four entries were collected";
        }
    }
}

TEST_F(V3FilesScannerTest, AnExcludedFolderIsLeftOutWithItsSubfolders)
{
    namespace fs = std::filesystem;
    fs::create_directories(Env->Folder.Native("Music/Podcasts/Old"));
    Env->Write("Music/a.mp3", "A");
    Env->Write("Music/Podcasts/p.mp3", "P");
    Env->Write("Music/Podcasts/Old/o.mp3", "O");
    TComPtr<TScanRecorder> recorder(New<TScanRecorder>());
    TORVOFilesScanner* scanner = NewScanner(recorder.Get(), {"Music"});
    // Added before the scan is run, since the walk is what leaves the folder out. The path ends in
    // a delimiter, and both p.mp3 directly inside and o.mp3 one level deeper must be missing.
    scanner->ExcludedPaths()->Add(Env->Folder.Path("Music/Podcasts/"));
    Env->Run(scanner, recorder.Get());
    EXPECT_EQ(recorder->Files, (std::vector<std::string>{"a.mp3 A 4"}));
}

TEST_F(V3FilesScannerTest, FiltersPassOnlyFilesAboveTheirMinimum)
{
    // The third argument is the duration in milliseconds and the fourth the size in bytes, while
    // the filters take their minimum in whole seconds and KB. 101 * 1024 bytes are 101 KB and pass
    // a minimum of 100; 31000 ms are 31 s and pass a minimum of 30.
    Env->Write("100k.mp3", "", 0, 100 * 1024);
    Env->Write("101k.mp3", "", 0, 101 * 1024);
    Env->Write("30s.mp3", "", 30999);
    Env->Write("31s.mp3", "", 31000);
    const struct {
        bool Size, Duration;
        std::vector<std::string> Files;
    } cases[] = {
        {true, false, {"101k.mp3"}}, // exactly 100 KB is not above 100
        {false, true, {"31s.mp3"}},  // 30.999 s is 30 whole seconds
        {false, false, {"100k.mp3", "101k.mp3", "30s.mp3", "31s.mp3"}},
    };
    for (const auto& c : cases) {
        TComPtr<TScanRecorder> recorder(New<TScanRecorder>());
        TORVOFilesScanner* scanner = NewScanner(recorder.Get(), {"100k.mp3", "101k.mp3", "30s.mp3", "31s.mp3"});
        // Both minimums are set in each case, so the enabled flags alone decide. In the third case
        // both are off and all four files pass in spite of the minimums.
        scanner->FileSizeFilter()->SetMinValue(100);
        scanner->FileSizeFilter()->SetEnabled(c.Size);
        scanner->DurationFilter()->SetMinValue(30);
        scanner->DurationFilter()->SetEnabled(c.Duration);
        Env->Run(scanner, recorder.Get());
        std::vector<std::string> names;
        // An entry begins with the file name, followed by a space and its information. Cutting at
        // the first space works because these names hold none.
        for (const std::string& file : recorder->Files)
            names.push_back(file.substr(0, file.find(' ')));
        EXPECT_EQ(names, c.Files) << "size " << c.Size << " duration " << c.Duration;
    }
}

TEST_F(V3FilesScannerTest, CancellingStopsAfterTheCurrentEntryAndStillFinishes)
{
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i) {
        names.push_back(std::to_string(i) + ".mp3");
        Env->Write(names.back(), "T");
    }
    TComPtr<TScanRecorder> recorder(New<TScanRecorder>());
    // The recorder cancels while the first file is being reported, so the other 19 entries are
    // dropped. The receiver must still be told of the end, marked as canceled.
    recorder->CancelOnFirstFile = true;
    Env->Run(NewScanner(recorder.Get(), names), recorder.Get());
    EXPECT_EQ(recorder->Files.size(), 1u);
    EXPECT_EQ(recorder->Log.back(), "finished canceled");
}

TEST_F(V3FilesScannerTest, ProgressIsPassedOnAtMostEvery100Milliseconds)
{
    TComPtr<TScanRecorder> recorder(New<TScanRecorder>());
    // No scan runs here: the recorder is called directly and ScanNow serves as the clock.
    recorder->ScanStarted(nullptr);
    // The clock reaches 50, 101, 150, 202, 302 and 303 ms after the start. 101 passes because more
    // than 100 ms have gone by, 150 is only 49 later, and 202 is 101 later. 302 is exactly 100
    // after 202 and is still held back; 303 passes.
    for (const UInt64 step : {50, 51, 49, 52, 100, 1}) {
        ScanNow += step;
        recorder->Progress(u"/m/a.mp3", Integer(ScanNow - 1000), 1000);
    }
    EXPECT_EQ(recorder->Log, (std::vector<std::string>{"started", "progress 101/1000", "progress 202/1000",
                                                       "progress 303/1000"}));
    recorder->SetReportProgress(false);
    recorder->SetReportFiles(false);
    // Enough time has passed for another progress entry, so only the switches can keep the log at
    // its four entries.
    ScanNow += 500;
    recorder->Progress(u"/m/a.mp3", 1, 1);
    recorder->FileFound(u"/m/a.mp3", nullptr);
    EXPECT_EQ(recorder->Log.size(), 4u);
}

TEST_F(V3FilesScannerTest, AScanLongerThanASecondShowsItsProgressAndClosingTheWindowCancelsIt)
{
    std::vector<std::string> names;
    for (int i = 1; i <= 20; ++i) {
        names.push_back((i < 10 ? "0" : "") + std::to_string(i) + ".mp3");
        Env->Write(names.back(), "T");
    }
    TTestFolder langs("v3-scanner-langs");
    LangFilesFolder = langs.Dir();
    std::ofstream(langs.Native("German.lng")) << "[CommonDialogs]\nB2=Abbrechen\n";

    // Each file's information takes 150 ms; the eighth waits.
    Env->Provider->HoldAt = 8;
    TComPtr<TTestDialogHelper> helper(New<TTestDialogHelper>(u"Adding files"));
    TaskDispatcher()->Run(NewScanner(helper.Get(), names));
    // The provider signals when the eighth file is asked for. Seven files are done by then: 7 *
    // 150 = 1050 ms, just past the second after which the window opens, and 7 of 20 gives the
    // bar's 35. As the scan stands still, these values can't change while they are checked.
    ASSERT_TRUE(Env->Provider->Held.WaitFor(10000));
    // The window appears only while this thread serves its messages, so the test has to serve them
    // until the dialog is there.
    ASSERT_TRUE(ServeUntil([&] { return helper->Dialog() != nullptr; }));
    TfrmFilesScannerDialog* dialog = helper->Dialog();
    EXPECT_EQ(ScannerWindow(), dialog);
    EXPECT_TRUE(dialog->Visible());
    EXPECT_EQ(dialog->Caption(), u"[7/20] Adding files");
    EXPECT_EQ(dialog->ProgressBar()->Progress(), 35);
    EXPECT_EQ(dialog->FileName(), Env->Folder.Path("07.mp3"));
    EXPECT_EQ(dialog->ClientWidth(), 502);
    EXPECT_EQ(dialog->ClientHeight(), 87);
    EXPECT_EQ(dialog->BorderStyle(), bsToolWindow);
    EXPECT_EQ(dialog->CancelButton()->Caption(), u"Cancel");
    CurrentLocalization()->LoadFromFile(u"German.lng");
    EXPECT_EQ(dialog->CancelButton()->Caption(), u"Abbrechen") << "read again when the language changes";

    // Must come before Released is set; otherwise the scan could go on to the ninth file before it
    // sees the cancel. The disabled button shows that the request was taken.
    dialog->Close();
    EXPECT_TRUE(dialog->Visible()) << "closing cancels instead";
    EXPECT_FALSE(dialog->CancelButton()->Enabled());
    Env->Provider->Released.SetEvent();
    ASSERT_TRUE(helper->Finished.WaitFor(10000));
    EXPECT_TRUE(helper->Canceled);
    EXPECT_EQ(Env->Provider->Calls, 8) << "the scan ends after the current entry";

    // The window goes only as messages are served, hence the wait below instead of a direct check.
    helper.Reset();
    EXPECT_TRUE(ServeUntil([] { return ScannerWindow() == nullptr; })) << "the receiver's end releases the window";
}

TEST_F(V3FilesScannerTest, AScanShorterThanASecondShowsNoWindow)
{
    std::filesystem::create_directory(Env->Folder.Native("Fast"));
    // Six files of 150 ms each end at 900 ms.
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3", "d.mp3", "e.mp3", "f.mp3"})
        Env->Write(std::string("Fast/") + name, "T");
    TComPtr<TTestDialogHelper> helper(New<TTestDialogHelper>(u"Adding files"));
    // A folder is given this time, so the six files come from the walk and not from the list of
    // names.
    TaskDispatcher()->Run(NewScanner(helper.Get(), {"Fast"}));
    ASSERT_TRUE(helper->Finished.WaitFor(10000));
    EXPECT_FALSE(helper->Canceled);
    EXPECT_EQ(helper->Task(), nullptr) << "the finished task is forgotten: the dispatcher frees it";
    EXPECT_EQ(Env->Provider->Calls, 6);
    // Serves what is still queued, so that a window requested late would be open by now and be
    // noticed.
    Application->ProcessMessages();
    EXPECT_EQ(helper->Dialog(), nullptr);
    EXPECT_EQ(ScannerWindow(), nullptr);
}

} // namespace
} // namespace v3
