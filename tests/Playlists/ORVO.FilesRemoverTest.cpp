/*
 * Checks what happens to files that are removed through the file manager, on their own or from a
 * playlist, and how the separate elevator program is started. The fixture registers a virtual file
 * system, adds a recorder to the change notifier and replaces the error dialog by a function that
 * keeps its text, so a test can compare the disk with what was announced and reported. A removal
 * runs as a pool task and its report is queued for the main thread, so a test waits for the task
 * and then serves the queue before it looks at results. The elevator test writes a shell script in
 * place of the program and reads back the arguments that script received.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "Media/ORVO.FileManager.Services.Adapters.h"
#include "Media/ORVO.FileManager.h"
#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "Playlists/ORVO.FilesRemover.h"
#include "Playlists/ORVOToolsHelper.h"
#include "tests/Playlists/PlaylistTestSupport.h"
#include "tests/support/TestErrors.h"

namespace {

// Files of the scheme "locked": they exist and cannot be deleted.
class TLockedFileSystem : public TORVOPropertyList,
                          public virtual IORVOExtensionFileSystem,
                          public virtual IORVOFileSystemCommandFileInfo {
    DECLARE_CLASS(TLockedFileSystem, TORVOPropertyList)
public:
    HRESULT GetFileAttrs(IORVOString*, TORVOFileAttributes* AAttrs) override
    {
        *AAttrs = TORVOFileAttributes{0x20, 1, 2, 3, 0, 0, 0};
        return S_OK;
    }
    HRESULT GetFileSize(IORVOString*, Int64* ASize) override
    {
        *ASize = 1;
        return S_OK;
    }
    HRESULT IsFileExists(IORVOString*) override { return S_OK; }

protected:
    // The scheme name is read as the object value with ID 1; other IDs give null.
    TComPtr<IUnknown> DoGetValueAsObject(Integer AID) override
    {
        return AID == 1 ? TComPtr<IUnknown>(ORVOString(u"locked").Get()) : nullptr;
    }
};
IMPLEMENT_CLASS(TLockedFileSystem, [](TClassBuilder<TLockedFileSystem>& c) {
    // Just the extension itself and the file information are offered. No interface for deleting is
    // listed, and that makes a removal fail here although the file exists.
    c.Implements<IORVOExtensionFileSystem>();
    c.Implements<IORVOFileSystemCommandFileInfo>();
})

class TRemovalRecorder : public TNUXInterfacedObject,
                         public virtual IKUBFileChangeBatchNotification,
                         public virtual IKUBFileRemoveNotification {
    DECLARE_CLASS(TRemovalRecorder, TNUXInterfacedObject)
public:
    void NotifyBatchOperationBegin() override { Heard.push_back(u"begin"); }
    void NotifyBatchOperationEnd() override { Heard.push_back(u"end"); }
    void NotifyFileRemoved(const UnicodeString& AFileName) override { Heard.push_back(u"removed " + AFileName); }
    // Keeps the order of arrival, so comparing the whole vector also proves that the removals lie
    // between begin and end.
    std::vector<UnicodeString> Heard;
};
IMPLEMENT_CLASS(TRemovalRecorder, [](TClassBuilder<TRemovalRecorder>& c) {
    c.Implements<IKUBFileChangeBatchNotification>();
    c.Implements<IKUBFileRemoveNotification>();
})

struct TRemoverReport {
    UnicodeString Report, Caption;
    int Shown = 0;
};
TRemoverReport RemoverReport;

// A free function has no object to write to, hence the global RemoverReport, which SetUp clears
// for each test.
void RecordRemoverReport(const UnicodeString& AReport, const UnicodeString& ACaption, TComponent*)
{
    RemoverReport.Report = AReport;
    RemoverReport.Caption = ACaption;
    ++RemoverReport.Shown;
}

class FilesRemoverTest : public PlaylistTest {
protected:
    void SetUp() override
    {
        PlaylistTest::SetUp();
        // The trash lives in the test's own folder.
        Save("XDG_DATA_HOME", Folder.Native("data"));
        std::filesystem::create_directories(Folder.Native("data"));
        StartUnits({&ORVOFileManagerServicesAdaptersUnit, &ORVOFileManagerUnit});
        FileManagerInstance()->RegisterExtension(static_cast<IORVOExtensionFileSystem*>(FileSystem.Get()));
        // Added through its remove interface, yet the tests expect begin and end as well: the
        // notifier has to reach the batch interface from this same object.
        FileChangeNotifier()->Listeners()->Add(static_cast<IKUBFileRemoveNotification*>(Heard.Get()));
        SetFilesRemoverErrorDialog(&RecordRemoverReport);
        RemoverReport = {};
    }
    void TearDown() override
    {
        SetFilesRemoverErrorDialog(nullptr);
        PlaylistTest::TearDown();
        // Replayed in the order of saving, so save a name once per test: a second entry for it
        // would hold the test's own value and would win. A variable that was not set before is
        // unset again, not left empty.
        for (auto& [name, value] : Saved)
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    }
    void Save(const char* AName, const std::string& AValue)
    {
        const char* old = std::getenv(AName);
        // The old value is copied before setenv, which may invalidate the pointer getenv returned.
        Saved.emplace_back(AName, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(AName, AValue.c_str(), 1);
    }
    UnicodeString Write(const char* AName)
    {
        // The temporary stream closes at the end of the statement, so the file is complete when
        // its path is returned.
        std::ofstream(Folder.Native(AName)) << "audio";
        return Folder.Path(AName);
    }
    // Runs the removal and the report it queued for the main thread.
    void Remove(TNUXStringList* AFiles, TORVOFilesRemoverOptions AOptions)
    {
        // A failed ASSERT leaves just this helper; the calling test goes on, without the report
        // having been served.
        ASSERT_TRUE(TaskDispatcher()->WaitFor(TORVOFilesRemover::Execute(AFiles, AOptions)));
        TNUXMainThread::CheckSynchronize();
    }

    TTestFolder Folder{"orvo-remover"};
    TComPtr<TLockedFileSystem> FileSystem{New<TLockedFileSystem>()};
    TComPtr<TRemovalRecorder> Heard{New<TRemovalRecorder>()};
    std::vector<std::pair<std::string, std::optional<std::string>>> Saved;
};

} // namespace

TEST_F(FilesRemoverTest, DeletesToTheTrashTellsOfEachFileAndReportsWhatStayed)
{
    TNUXStringList files;
    const UnicodeString doomed = Write("doomed.mp3");
    files.Add(doomed);
    files.Add(Folder.Path("album.cue:2")); // a track of a container
    // Nothing exists to delete here. The expectations below want such a name neither announced nor
    // reported as a failure.
    files.Add(Folder.Path("missing.mp3"));
    files.Add(u"locked://host/song.mp3");
    Remove(&files, {froShowErrors, froSendNotifications});
    EXPECT_FALSE(WideFileExists(doomed));
    // Under the data folder set in SetUp, a trashed file keeps its name in Trash/files.
    EXPECT_TRUE(std::filesystem::exists(Folder.Native("data/Trash/files/doomed.mp3")));
    EXPECT_EQ(Heard->Heard, (std::vector<UnicodeString>{u"begin", u"removed " + doomed, u"end"}));
    EXPECT_EQ(RemoverReport.Shown, 1);
    EXPECT_EQ(RemoverReport.Caption, u"Error");
    EXPECT_EQ(RemoverReport.Report, u"The following files could not be deleted:\r\nlocked://host/song.mp3");
    EXPECT_EQ(files.Count(), 4) << "the caller's list is its own";

    // Without the options nothing is told and nothing reported.
    Heard->Heard.clear();
    TNUXStringList quiet;
    quiet.Add(Write("quiet.mp3"));
    quiet.Add(u"locked://host/song.mp3");
    Remove(&quiet, {});
    EXPECT_FALSE(WideFileExists(quiet.Strings(0)));
    // Leaving out froSendNotifications silences the notice for the file, but the batch is still
    // bracketed by begin and end.
    EXPECT_EQ(Heard->Heard, (std::vector<UnicodeString>{u"begin", u"end"}));
    // Still the one report of the first removal, as the counter is not reset within a test.
    EXPECT_EQ(RemoverReport.Shown, 1);
}

TEST_F(FilesRemoverTest, APlaylistDeletesFilesPhysicallyOnlyWhenItMayBeEdited)
{
    const UnicodeString song = Write("song.mp3");
    Storage->AddNoExpand(song, {});
    Storage->GetItem(0)->SetSelected(true);
    // The entry leaves the playlist at once while its file goes later, which is why the count is
    // checked before the wait and the disk after it.
    Storage->DeleteSelected(true);
    EXPECT_EQ(Storage->ItemsCount(), 0);
    // The removal runs on the pool; waiting here serves its calls.
    TNUXEvent never;
    // The event is not signalled, so a pass lasts about 10 ms and the loop gives up after roughly
    // 10 s. It waits for end because that comes after the removal notice.
    for (int i = 0; i < 1000 && (Heard->Heard.empty() || Heard->Heard.back() != u"end"); ++i)
        never.WaitFor(10);
    EXPECT_FALSE(WideFileExists(song));
    EXPECT_EQ(Heard->Heard, (std::vector<UnicodeString>{u"begin", u"removed " + song, u"end"}));
    EXPECT_EQ(Manager->Log, std::vector<UnicodeString>{u"confirm 1 physically"});
}

TEST_F(FilesRemoverTest, TheElevatorRunsBesideTheProgramWithOneArgumentAndItsExitCode)
{
    const UnicodeString elevator = TORVOElevator::GetAppFileName();
    EXPECT_TRUE(elevator.ends_with(u"/Elevator"));
    // The answer is remembered for the process, so one from before this test must be dropped
    // first.
    TORVOElevator::ResetAvailability();
    EXPECT_FALSE(TORVOElevator::IsAvailable());
    EXPECT_EQ(ErrorOf<EInvalidOperation>([] { TORVOElevator::Execute({}); }),
              u"Elevator cannot be run with no parameters");

    const std::string native = StringToUtf8(elevator), args = Folder.Native("args");
    // The script lies beside the test program and not in the test folder, so it needs its own
    // removal, also when an exception ends the test.
    struct TRemoveElevator {
        std::string Name;
        ~TRemoveElevator() { std::filesystem::remove(Name); }
    } cleanup{native};
    // Writes one bracketed line per argument, so an argument split at a space would show as two
    // lines. It exits with 0 for /INSTALL= and with 1 otherwise. The stream must be closed before
    // the script is run.
    std::ofstream(native) << "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > '" << args
                          << "'\ncase \"$1\" in /INSTALL=*) exit 0;; esac\nexit 1\n";
    // A file created by a stream is not executable, and the program would not count as available.
    chmod(native.c_str(), 0700);
    EXPECT_FALSE(TORVOElevator::IsAvailable()) << "asked once per process";
    TORVOElevator::ResetAvailability();
    EXPECT_TRUE(TORVOElevator::IsAvailable());

    auto* names = New<TNUXStringList>();
    names->Add(u"/opt/a b/x.so");
    names->Add(u"/opt/y.so");
    // The second argument hands the list over to Install, so it is not freed here.
    EXPECT_TRUE(TORVOElevator::Install(names, true));
    std::ifstream in(args);
    const std::string heard{std::istreambuf_iterator<char>(in), {}};
    // The quotes belong to the argument itself: the two names are quoted, joined by a semicolon
    // and arrive as a single argument, the space in the first one included.
    EXPECT_EQ(heard, "[/INSTALL=\"/opt/a b/x.so\";\"/opt/y.so\"]\n");
    EXPECT_FALSE(TORVOElevator::Execute(u"/UNINSTALL"));

    // A name that could end its quotes never reaches the program.
    std::filesystem::remove(args);
    // The second name has no quote but holds the semicolon that separates names, and is refused
    // too.
    for (const char16_t* name : {u"/opt/x\" /ADMIN \"y.so", u"/opt/a;b.so"}) {
        TNUXStringList unsafe;
        // An acceptable name comes first, to show that one bad name refuses the whole call.
        unsafe.Add(u"/opt/fine.so");
        unsafe.Add(name);
        EXPECT_NE(ErrorOf<EArgumentException>([&] { TORVOElevator::Install(&unsafe, false); }), u"none");
        auto* owned = New<TNUXStringList>();
        owned->Add(name);
        EXPECT_THROW(TORVOElevator::Install(owned, true), EArgumentException); // freed all the same
    }
    // The file was removed before the loop, so its absence proves that the script was not started.
    EXPECT_FALSE(std::filesystem::exists(args));
}
