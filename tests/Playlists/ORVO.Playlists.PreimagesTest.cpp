/*
 * Tests for playlists that are filled from a source of files. A small test kind lists one folder
 * through a factory registered in the repository. Giving a preimage to a playlist creates a
 * background task, and its result becomes the playlist's entries while the main thread waits for
 * the task. Time comes from a fake clock that Advance moves, so delayed reloads are driven by the
 * tests, but file system changes arrive in real time and need a real wait first. The gate, the
 * last task handle and the reload count are static and shared by all preimages of the test kind.
 * The later tests run the folders kind through the same storage and playlist steps.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>

#include "Media/ORVO.FileManager.Services.Adapters.h"
#include "Media/ORVO.FileManager.h"
#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "Playlists/ORVO.Playlists.Preimages.Folders.h"
#include "Playlists/ORVO.Playlists.Preimages.h"
#include "platform/classes/Stream.h"
#include "platform/win/Windows.h"
#include "tests/Playlists/PlaylistTestSupport.h"
#include "tests/support/TestGuard.h"

namespace {
// Test time in milliseconds. No test sets it back, so it goes on growing from one test to the next
// and timers never see it step backwards.
std::atomic<UInt64> gPreimageNow{9000000};
UInt64 PreimageTestClock() { return gPreimageNow.load(); }

// A folders-style kind for tests: the files of one folder, sorted by name,
// collected once the gate opens; watches the folder when asked.
class TTestFolderPreimage : public TORVOPlaylistCustomAutoSyncPreimage {
    DECLARE_CLASS(TTestFolderPreimage, TORVOPlaylistCustomAutoSyncPreimage)
public:
    using TORVOPlaylistCustomAutoSyncPreimage::TORVOPlaylistCustomAutoSyncPreimage;
    bool IsEmpty() override { return Folder.empty(); }
    TNUXTask* CreateTask() override;
    // Announces the new folder through Changed(). NewPreimage and the clone test write Folder
    // directly instead, which sends no such notice.
    void SetFolder(const UnicodeString& AFolder)
    {
        Folder = AFolder;
        Changed();
    }

    UnicodeString Folder;
    // Points to an event on a test's own stack, which is why SetUp clears it before the next test
    // can create a task.
    static inline TNUXEvent* Gate = nullptr; // the task waits for it when set
    // Written by the task's constructor, so WaitForReload waits for the newest task, whichever
    // preimage created it.
    static inline TNUXTaskHandle LastTask = 0;
    // Counts tasks created, not tasks finished: a task still held at the gate is already included.
    static inline Integer Reloads = 0;

protected:
    // Binds the watcher to this preimage's FileSystemChanged, so a change in the folder reaches
    // the object that has to reload. Folder is read here, when the watch is made; writing the
    // field later does not move an existing watch.
    void CreateSyncTask(TComPtr<INUXFileSystemWatcherTask>& ATask) override
    {
        ATask = FileSystemWatcher()->Add(Folder, TNUXFileSystemWatcherNotifyEvent(this, &TTestFolderPreimage::FileSystemChanged),
                                         true, {fscFiles}, true);
    }
    // The cast is unchecked, so the source has to be of this same class. Folder is the one field
    // this kind adds to its base and so the one copied here.
    void DoAssignData(TORVOPlaylistCustomAutoSyncPreimage* ASource) override
    {
        Folder = static_cast<TTestFolderPreimage*>(ASource)->Folder;
    }
    void DoLoadData(TNUXXMLNode* ANode) override { Folder = ANode->Attributes()->GetValue("Folder"); }
    // The base writes first, so its attributes come before Folder. The stored form test relies on
    // this: it looks for SortTemplate directly after class.
    void DoSave(TNUXXMLNode* ANode) const override
    {
        TORVOPlaylistCustomAutoSyncPreimage::DoSave(ANode);
        ANode->Attributes()->SetValue("Folder", Folder);
    }
};
IMPLEMENT_CLASS(TTestFolderPreimage)

class TTestFolderPreimageTask : public TORVOPlaylistCustomPreimageTask {
    DECLARE_CLASS(TTestFolderPreimageTask, TORVOPlaylistCustomPreimageTask)
public:
    // Copies the folder while still on the creating thread, so Execute does not have to read the
    // preimage from a worker. The handle and the count are also set here, which lets a test check
    // them as soon as the reload was requested.
    TTestFolderPreimageTask(TTestFolderPreimage* APreimage)
        : TORVOPlaylistCustomPreimageTask(APreimage), FFolder(APreimage->Folder)
    {
        TTestFolderPreimage::LastTask = Handle();
        ++TTestFolderPreimage::Reloads;
    }

protected:
    void Execute() override
    {
        // Holds the task here so that a test can act while a reload is certain to be running.
        // Without a gate the task goes straight to the listing.
        if (TTestFolderPreimage::Gate)
            TTestFolderPreimage::Gate->WaitForNoSynchronize(Guard);
        WideEnumFiles(WideIncludeTrailingPathDelimiter(FFolder), u"", FFiles);
        // A directory listing comes in no fixed order. Sorting makes the expected names the same
        // on every file system.
        FFiles->Sort();
    }

private:
    UnicodeString FFolder;
};
IMPLEMENT_CLASS(TTestFolderPreimageTask)

TNUXTask* TTestFolderPreimage::CreateTask() { return New<TTestFolderPreimageTask>(this); }

// The ID can be chosen, so two registered factories can produce the same class under different
// IDs. The tests use this to tell a difference in factory from a difference in content.
class TTestFolderPreimageFactory : public TORVOPlaylistPreimageFactory {
    DECLARE_CLASS(TTestFolderPreimageFactory, TORVOPlaylistPreimageFactory)
public:
    explicit TTestFolderPreimageFactory(UnicodeString AID = u"TTestFolderPreimage") : FID(std::move(AID)) {}
    // Passes itself to the preimage, which is how Factory() on the preimage can later lead back
    // here.
    TORVOPlaylistCustomPreimage* CreatePreimage() override { return New<TTestFolderPreimage>(this); }
    UnicodeString GetID() override { return FID; }
    UnicodeString GetName() override { return u"Test folder"; }

private:
    UnicodeString FID;
};
IMPLEMENT_CLASS(TTestFolderPreimageFactory)

void MakeEmptyFile(const std::string& name) { close(open(name.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600)); }

class PreimageTest : public PlaylistTest {
protected:
    // The fake clock goes in before any unit starts, so timers created during the start already
    // run on test time. The static fields are reset as well, because they outlive the fixture of
    // the previous test.
    void SetUp() override
    {
        SetTimerClock(&PreimageTestClock);
        PlaylistTest::SetUp();
        StartUnits({&NUXClassesMessageWindowUnit, &NUXClassesTimerUnit, &NUXUtilsFileSystemWatcherUnit,
                    &ORVOFileManagerServicesAdaptersUnit, &ORVOFileManagerUnit, &ORVOPlaylistsPreimagesUnit});
        Factory = New<TTestFolderPreimageFactory>();
        // The fixture keeps the pointer to create preimages with but does not free the factory
        // itself.
        TORVOPlaylistPreimageRepository::Register(Factory);
        TTestFolderPreimage::Gate = nullptr;
        TTestFolderPreimage::Reloads = 0;
        // Created out of name order, so that "a b c" in a playlist shows the sorting and not the
        // order of creation.
        for (const char* name : {"b.mp3", "a.mp3", "c.mp3"})
            MakeEmptyFile(Files.Native(name));
    }
    // The clock is given back last, so whatever the base shuts down still runs on test time.
    void TearDown() override
    {
        PlaylistTest::TearDown();
        SetTimerClock(nullptr);
    }
    // The caller has to hand the result to a storage, which then frees it, or free it with Free.
    TTestFolderPreimage* NewPreimage()
    {
        auto* preimage = static_cast<TTestFolderPreimage*>(Factory->CreatePreimage());
        preimage->Folder = Files.Dir();
        return preimage;
    }
    // A failed ASSERT leaves just this helper. The test goes on with its next line, so later
    // failures there may stem from a wait that failed here.
    static void WaitForReload() { ASSERT_TRUE(TaskDispatcher()->WaitFor(TTestFolderPreimage::LastTask)); }
    // Moves test time in one jump and then handles the waiting messages, so that timers which have
    // become due can act on this thread. No real time passes, so changes the watcher is still
    // collecting are not waited for.
    static void Advance(UInt64 ms)
    {
        gPreimageNow += ms;
        MSG msg;
        // PeekMessage does not block, so the loop ends as soon as the queue is empty.
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
    }
    UnicodeString Stored(TORVOPlaylistCustomPreimage* APreimage)
    {
        TMemoryStream stream;
        TORVOPlaylistPreimageRepository::Save(APreimage, &stream);
        return Utf8ToString(std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size())));
    }

    TTestFolderPreimageFactory* Factory = nullptr;
    TTestFolder Files{"orvo-preimage"};
};
} // namespace

TEST_F(PreimageTest, ReloadFillsThePlaylistInTheListsOrder)
{
    // Has to come before SetPreimage: for a playlist that is not active, a needed reload is merely
    // noted, as the next test shows.
    Manager->SetActiveStorage(Storage);
    TTestFolderPreimage* preimage = NewPreimage();
    Storage->SetPreimage(preimage); // reloads at once
    EXPECT_TRUE(preimage->IsReloading());
    WaitForReload();
    EXPECT_FALSE(preimage->IsReloading());
    EXPECT_EQ(Names(), u"a b c");
    // One file is added in front and one removed from the middle, so the reload has to insert,
    // delete and keep the order: "a b c" becomes "0 a c".
    MakeEmptyFile(Files.Native("0.mp3"));
    std::filesystem::remove(Files.Native("b.mp3"));
    preimage->Reload();
    WaitForReload();
    EXPECT_EQ(Names(), u"0 a c");
}

TEST_F(PreimageTest, InactivePlaylistReloadsWhenItsContentIsNeeded)
{
    // A second playlist takes the active place, which leaves Storage in the background.
    TORVOPlaylistStorage* active = Manager->AddStorage();
    Manager->SetActiveStorage(active);
    TTestFolderPreimage* preimage = NewPreimage();
    Storage->SetPreimage(preimage);
    WaitForReload();
    // In the background this just marks the preimage as changed. ContentNeeded below turns the
    // mark into a running reload.
    preimage->ReloadNeeded();
    EXPECT_FALSE(preimage->IsReloading());
    EXPECT_TRUE(preimage->HasChanges());
    Storage->ContentNeeded();
    EXPECT_TRUE(preimage->IsReloading());
    WaitForReload();
    EXPECT_EQ(Names(), u"a b c");
}

TEST_F(PreimageTest, ChangeDuringAReloadStaysPending)
{
    Manager->SetActiveStorage(Storage);
    TNUXEvent gate;
    TTestFolderPreimage::Gate = &gate;
    TTestFolderPreimage* preimage = NewPreimage();
    Storage->SetPreimage(preimage);
    // The request comes while the first task may already have read the folder. It must not be
    // lost, so it stays as HasChanges after that task has ended.
    preimage->ReloadNeeded(); // while the task waits at the gate
    EXPECT_EQ(TTestFolderPreimage::Reloads, 1) << "no second task while one runs";
    // One Signal has to serve both tasks: the second one, started by CheckAutoSync, passes the
    // same gate without another signal.
    gate.Signal();
    WaitForReload();
    EXPECT_TRUE(preimage->HasChanges());
    EXPECT_EQ(Names(), u"a b c");
    preimage->CheckAutoSync();
    EXPECT_EQ(TTestFolderPreimage::Reloads, 2);
    // The gate is a local variable and the second task still uses it, so the test must not return
    // before that task is done.
    WaitForReload();
}

TEST_F(PreimageTest, CancelledReloadChangesNoEntry)
{
    Manager->SetActiveStorage(Storage);
    AddEntries({u"kept"});
    TNUXEvent gate;
    TTestFolderPreimage::Gate = &gate;
    TTestFolderPreimage* preimage = NewPreimage();
    Storage->SetPreimage(preimage);
    // Opened before the preimage is freed, because freeing waits for the task on this very thread
    // and no one could open the gate after that. The task may even finish its listing, yet its
    // result must not replace "kept".
    gate.Signal();
    Storage->SetPreimage(nullptr); // frees it, cancelling and waiting
    EXPECT_EQ(Names(), u"kept");
}

TEST_F(PreimageTest, CloneIsEqualAndOrphansCannotBeCloned)
{
    TTestFolderPreimage* preimage = NewPreimage();
    // A setting of the base class, so the comparison covers the base's data as well as Folder.
    preimage->SetSortTemplate(u"%T");
    TORVOPlaylistCustomPreimage* copy = preimage->Clone();
    EXPECT_TRUE(preimage->Equals(copy));
    static_cast<TTestFolderPreimage*>(copy)->Folder = u"/elsewhere/";
    EXPECT_FALSE(preimage->Equals(copy));
    Free(copy);

    auto* other = New<TTestFolderPreimageFactory>(u"Other");
    TORVOPlaylistPreimageRepository::Register(other);
    TORVOPlaylistCustomPreimage* foreign = other->CreatePreimage();
    // Folder and sort template are made equal on purpose. The factory is then the one difference
    // left that IsSameAs can find.
    static_cast<TTestFolderPreimage*>(foreign)->Folder = preimage->Folder;
    foreign->SetSortTemplate(u"%T");
    EXPECT_FALSE(preimage->IsSameAs(foreign)) << "another factory";

    TORVOPlaylistPreimageFactory* gone = Factory;
    // Takes the pointer by reference and sets it to null. Preimages made by that factory live on
    // with a null Factory() and can no longer be cloned, while those of the other factory are
    // unaffected.
    TORVOPlaylistPreimageRepository::Unregister(gone);
    EXPECT_EQ(gone, nullptr);
    EXPECT_EQ(preimage->Factory(), nullptr);
    EXPECT_EQ(preimage->Clone(), nullptr);
    EXPECT_NE(foreign->Factory(), nullptr);
    // Neither preimage was given to a storage, so the test has to free both.
    Free(preimage);
    Free(foreign);
}

TEST_F(PreimageTest, StoredFormRoundTripsAndUnknownKindsGiveNothing)
{
    TTestFolderPreimage* preimage = NewPreimage();
    preimage->SetSortTemplate(u"%A - %T");
    preimage->SetAutoSyncOnStartup(true);
    const UnicodeString text = Stored(preimage);
    // The searched text stops after SortTemplate because the attributes that follow include
    // Folder, whose path depends on the machine.
    EXPECT_NE(text.find(u"<preimage class=\"TTestFolderPreimage\" SortTemplate=\"%A - %T\""), UnicodeString::npos)
        << StringToUtf8(text);

    TMemoryStream stream;
    TORVOPlaylistPreimageRepository::Save(preimage, &stream);
    // Saving leaves the position behind the written text, so a load has to start from the
    // beginning again.
    stream.SetPosition(0);
    TORVOPlaylistCustomPreimage* loaded = TORVOPlaylistPreimageRepository::Load(Storage, &stream);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->SortTemplate(), u"%A - %T");
    EXPECT_EQ(static_cast<TTestFolderPreimage*>(loaded)->Folder, preimage->Folder);
    Free(loaded);

    struct TCase {
        const char* Text;
        bool Loads;
    };
    // The element name is matched without regard to case, the class ID exactly. An unknown ID or
    // another root element yields null, not an exception.
    const TCase cases[] = {
        {"<PREIMAGE class=\"TTestFolderPreimage\" SortTemplate=\"x\"/>", true},
        {"<preimage class=\"ttestfolderpreimage\"/>", false},
        {"<preimage class=\"Nobody\"/>", false},
        {"<other class=\"TTestFolderPreimage\"/>", false},
    };
    for (const TCase& c : cases) {
        const std::string_view text = c.Text;
        TBytesStream input(TBytes(text.begin(), text.end()));
        TORVOPlaylistCustomPreimage* result = TORVOPlaylistPreimageRepository::Load(Storage, &input);
        EXPECT_EQ(result != nullptr, c.Loads) << c.Text;
        // Also reached with null, in the three cases that load nothing.
        Free(result);
    }

    auto* other = New<TTestFolderPreimageFactory>(u"Other");
    TORVOPlaylistPreimageRepository::Register(other);
    TORVOPlaylistCustomPreimage* foreign = other->CreatePreimage();
    foreign->SetSortTemplate(u"kept");
    // The stream still holds the text of the first kind. Loading it into a preimage of the factory
    // "Other" must fail and leave the target's sort template as it was.
    stream.SetPosition(0);
    EXPECT_FALSE(TORVOPlaylistPreimageRepository::Load(foreign, &stream));
    EXPECT_EQ(foreign->SortTemplate(), u"kept");
    Free(foreign);
    Free(preimage);
}

TEST_F(PreimageTest, WatchedFolderReloadsOnceAfterABurst)
{
    Manager->SetActiveStorage(Storage);
    TTestFolderPreimage* preimage = NewPreimage();
    Storage->SetPreimage(preimage);
    WaitForReload();
    preimage->SetAutoSyncOnChanges(true);
    ASSERT_TRUE(preimage->IsAutoSync());
    WaitForReload(); // arming it marked it, and the playlist is active
    EXPECT_EQ(TTestFolderPreimage::Reloads, 2);
    EXPECT_EQ(Names(), u"a b c");
    // Ten changes, 100 ms of test time apart and 1000 ms in all. Each comes before the previous
    // one has settled, so the burst must not start a reload midway.
    for (int i = 0; i < 10; ++i) {
        MakeEmptyFile(Files.Native("n" + std::to_string(i) + ".mp3"));
        Advance(100);
    }
    // The watcher's threads hand their changes over while the main thread waits.
    TNUXEvent().WaitFor(200);
    // Together with the next step this brackets the delay: 1500 ms after the last changes were
    // handed over nothing has started, and at 1500 + 2100 = 3600 ms exactly one reload has.
    Advance(1500);
    EXPECT_EQ(TTestFolderPreimage::Reloads, 2);
    Advance(2100);
    EXPECT_EQ(TTestFolderPreimage::Reloads, 3);
    WaitForReload();
    EXPECT_EQ(Names(), u"a b c n0 n1 n2 n3 n4 n5 n6 n7 n8 n9");
}

namespace {

// Runs on the folders kind of preimage instead of the test kind, so Gate, LastTask and Reloads say
// nothing about its reloads.
class FoldersPreimageTest : public PreimageTest {
protected:
    // Registers the formats that the folder tests use. Cue is among them, so that a cue file
    // missing from a playlist can be put down to the ignored extensions and not to an unknown
    // format.
    void SetUp() override
    {
        PreimageTest::SetUp();
        StartUnits({&ORVOPlaylistsPreimagesFoldersUnit});
        FileManagerInstance()->KnownFormats()->Add(u"Audio", u"*.mp3;*.flac;", ffcAudio);
        FileManagerInstance()->KnownFormats()->Add(u"Cue", u"*.cue;", ffcCompactDisk);
    }
    // Gives null when the playlist has no preimage or one of another kind.
    static TORVOPlaylistFoldersPreimage* Folders(TORVOPlaylistStorage* AStorage)
    {
        return dynamic_cast<TORVOPlaylistFoldersPreimage*>(AStorage->Preimage());
    }
    // Serves the reload's calls until it is done.
    void WaitForFolders()
    {
        // Nobody signals this event. Waiting on it lets the main thread serve calls from the task
        // in steps of 5 ms, at most 2000 times, so a stuck reload fails after about ten seconds
        // instead of hanging.
        TNUXEvent never;
        for (int i = 0; i < 2000 && Folders(Storage)->IsReloading(); ++i)
            never.WaitFor(5);
        EXPECT_FALSE(Folders(Storage)->IsReloading());
    }
};

} // namespace

TEST_F(FoldersPreimageTest, StoredFormKeepsFoldersFlagsAndIgnoredExtensionsAndReadsEitherNodeName)
{
    TORVOPlaylistPreimageFactory* factory = nullptr;
    ASSERT_TRUE(TORVOPlaylistPreimageRepository::FindByID(u"TORVOPlaylistFoldersPreimage", factory));
    // The deleter is the library's Free, so the object is released even when an ASSERT leaves the
    // test early.
    std::unique_ptr<TORVOPlaylistCustomPreimage, void (*)(TObject*)> preimage(factory->CreatePreimage(), &Free);
    auto* folders = static_cast<TORVOPlaylistFoldersPreimage*>(preimage.get());
    folders->Paths()->Add(u"/music/rock", true);
    folders->Paths()->Add(u"/music/jazz", false);
    folders->SetIgnoredExts(u"*.CUE;");
    folders->SetAutoSyncOnChanges(true);
    folders->SetSortTemplate(u"%F");
    TMemoryStream stream;
    TORVOPlaylistPreimageRepository::Save(folders, &stream);
    const std::string text(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
    EXPECT_NE(text.find("class=\"TORVOPlaylistFoldersPreimage\""), std::string::npos) << text;
    EXPECT_NE(text.find("ignoredExts=\"*.CUE;\""), std::string::npos) << text;
    EXPECT_NE(text.find("autoSyncOnChanges=\"1\""), std::string::npos) << text;
    // The folder was added without a slash at its end and is stored with one.
    EXPECT_NE(text.find("recursive=\"0\">/music/jazz/<"), std::string::npos) << text;

    stream.SetPosition(0);
    // The cast picks the overload that creates a preimage for a storage; a bare nullptr would fit
    // the one that loads into an existing preimage too. No storage is needed to read the stored
    // form.
    std::unique_ptr<TORVOPlaylistCustomPreimage, void (*)(TObject*)> loaded(
        TORVOPlaylistPreimageRepository::Load(static_cast<TORVOPlaylistStorage*>(nullptr), &stream), &Free);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->IsSameAs(folders));

    // Children of any name; "recursive" absent is not recursive.
    const std::string other = "<preimage class=\"TORVOPlaylistFoldersPreimage\"><Paths><folder>/a</folder>"
                              "<x recursive=\"1\">/b</x></Paths></preimage>";
    TBytesStream bytes(TBytes(other.begin(), other.end()));
    std::unique_ptr<TORVOPlaylistCustomPreimage, void (*)(TObject*)> read(
        TORVOPlaylistPreimageRepository::Load(static_cast<TORVOPlaylistStorage*>(nullptr), &bytes), &Free);
    auto* readFolders = dynamic_cast<TORVOPlaylistFoldersPreimage*>(read.get());
    ASSERT_NE(readFolders, nullptr);
    ASSERT_EQ(readFolders->Paths()->Count(), 2);
    EXPECT_FALSE(readFolders->Paths()->Recursive(0));
    EXPECT_TRUE(readFolders->Paths()->Recursive(1));
    EXPECT_FALSE(readFolders->AutoSyncOnChanges());
}

// A damaged playlist file can name folders that start or end with control
// codes; what is saved of them loads back the same.
TEST_F(FoldersPreimageTest, FolderNamesWithControlCodesAtTheirEndsLoadBackTheSame)
{
    TORVOPlaylistPreimageFactory* factory = nullptr;
    ASSERT_TRUE(TORVOPlaylistPreimageRepository::FindByID(u"TORVOPlaylistFoldersPreimage", factory));
    std::unique_ptr<TORVOPlaylistCustomPreimage, void (*)(TObject*)> preimage(factory->CreatePreimage(), &Free);
    auto* folders = static_cast<TORVOPlaylistFoldersPreimage*>(preimage.get());
    // The explicit length of 7 keeps the two null characters inside the name, where a plain
    // literal would end at the first of them.
    const UnicodeString names[] = {UnicodeString(u"\x01\0\0ths>", 7), u"\x1f/music/rock"};
    for (const UnicodeString& name : names)
        folders->Paths()->Add(name, false);
    TMemoryStream stream;
    TORVOPlaylistPreimageRepository::Save(folders, &stream);
    stream.SetPosition(0);
    std::unique_ptr<TORVOPlaylistCustomPreimage, void (*)(TObject*)> loaded(
        TORVOPlaylistPreimageRepository::Load(static_cast<TORVOPlaylistStorage*>(nullptr), &stream), &Free);
    auto* loadedFolders = dynamic_cast<TORVOPlaylistFoldersPreimage*>(loaded.get());
    ASSERT_NE(loadedFolders, nullptr);
    ASSERT_EQ(loadedFolders->Paths()->Count(), 2);
    // Compared with what the first list holds, not with the names above, because adding a folder
    // may already change its name, as with the slash at the end.
    for (Integer i = 0; i < 2; ++i)
        EXPECT_EQ(loadedFolders->Paths()->Paths(i), folders->Paths()->Paths(i)) << i;
    EXPECT_TRUE(loaded->Equals(folders));
}

TEST_F(FoldersPreimageTest, AFolderBoundPlaylistFillsItselfLeavingIgnoredExtensionsOut)
{
    for (const char* name : {"sub/d.mp3", "sub/e.CUE", "sub/f.flac"}) {
        std::filesystem::create_directories(Files.Native("sub"));
        MakeEmptyFile(Files.Native(name));
    }
    Manager->SetActiveStorage(Storage);
    Storage->SetPreimageAsFile(Files.Path("sub"));
    ASSERT_NE(Folders(Storage), nullptr);
    EXPECT_EQ(Storage->PreimageAsFile(), Files.Path("sub/"));
    // The path is given again without its final slash, so the comparison has to work on the
    // completed form. Keeping the same object also keeps its settings.
    TORVOPlaylistStorageAbstractPreimage* same = Storage->Preimage();
    Storage->SetPreimageAsFile(Files.Path("sub"));
    EXPECT_EQ(Storage->Preimage(), same) << "the same folder keeps the preimage";
    Folders(Storage)->SetIgnoredExts(u"*.CUE;");
    WaitForFolders();
    // The load begun by SetPreimageAsFile may have started before the ignored extensions were set.
    // It is allowed to finish, and this second one is sure to use them.
    Folders(Storage)->Reload();
    WaitForFolders();
    EXPECT_TRUE(Names() == u"d f.flac" || Names() == u"f.flac d") << StringToUtf8(Names()); // in walk order

    Storage->SetPreimageAsFile(u"");
    EXPECT_EQ(Storage->Preimage(), nullptr);
}

TEST_F(FoldersPreimageTest, AnAutoSyncedFolderFollowsItsFilesOncePerBurst)
{
    Manager->SetActiveStorage(Storage);
    std::filesystem::create_directories(Files.Native("tree/deep"));
    MakeEmptyFile(Files.Native("tree/one.mp3"));
    Storage->SetPreimageAsFile(Files.Path("tree"));
    WaitForFolders();
    Folders(Storage)->SetAutoSyncOnChanges(true);
    ASSERT_TRUE(Folders(Storage)->IsAutoSync());
    WaitForFolders();
    EXPECT_EQ(Names(), u"one");

    // Added, renamed and removed in one burst: one reload after it.
    MakeEmptyFile(Files.Native("tree/deep/two.mp3"));
    Advance(100);
    std::filesystem::rename(Files.Native("tree/one.mp3"), Files.Native("tree/uno.mp3"));
    Advance(100);
    MakeEmptyFile(Files.Native("tree/three.mp3"));
    // A file that comes and goes within the burst must leave no entry behind.
    std::filesystem::remove(Files.Native("tree/three.mp3"));
    TNUXEvent().WaitFor(200);
    // The same bracket as in the test of the watched folder: 1500 ms is too short for the burst to
    // settle, another 2100 ms is enough.
    Advance(1500);
    EXPECT_FALSE(Folders(Storage)->IsReloading());
    EXPECT_EQ(Names(), u"one") << "nothing before the burst has settled";
    Advance(2100);
    WaitForFolders();
    const UnicodeString names = Names();
    EXPECT_TRUE(names == u"uno two" || names == u"two uno") << StringToUtf8(names);
}

