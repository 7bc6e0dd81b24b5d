/*
 * Exercises the file manager from single queries up to the expansion of whole folders, with test
 * doubles that count how often they are asked. Those counts are the main evidence: they show
 * whether an answer came from the cache, from a provider or from a container that was expanded
 * anew. The fixture and the doubles come from a shared support header, and their class
 * registrations stand here. Files are real ones in temporary folders, because caching, virtual
 * names and the refusal of pipes all depend on the state of the disk.
 */
#include "version3/Services/Files/ORVO.FileManager.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <thread>

#include "Media/ORVO.FileManager.h"
#include "tests/version3/Services/Files/FileManagerTestSupport.h"
#include "version3/NUX/NUX.Classes.h"
#include "version3/NUX/NUX.FileUtils.h"

namespace v3 {

// The support header with these classes is also included by the cache tests, so their definitions
// must stand in just one source file of the program. The interface here is the global one, not one
// of the v3 namespace.
IMPLEMENT_CLASS(TTestVirtualFile, [](TClassBuilder<TTestVirtualFile>& c) { c.Implements<::IORVOVirtualFile>(); })
IMPLEMENT_CLASS(TTestContainerExpander, [](TClassBuilder<TTestContainerExpander>& c) {
    c.Implements<IORVOExtensionFileExpander>();
})
IMPLEMENT_CLASS(TTestInfoProvider, [](TClassBuilder<TTestInfoProvider>& c) {
    c.Implements<IORVOExtensionFileInfoProvider>();
})
IMPLEMENT_CLASS(TTestReceiver, [](TClassBuilder<TTestReceiver>& c) { c.Implements<IORVOFileManagerFilesReceiver>(); })

namespace {

// Reading moves the access time where the mount lets it.
void ReadFile(const std::string& AName)
{
    std::ifstream file(AName);
    std::string text;
    std::getline(file, text);
}

} // namespace

TEST_F(V3FileManagerTest, FileGetInfoRefusesURLsAndNamesAMissingFile)
{
    TKUBFileInfo info;
    info.SetTitle(u"kept");
    TComPtr<IUnknown> adapter = NewFileInfoAdapter(&info, false);
    TComPtr<IORVOString> url = CreateString(u"http://host/a.mp3");
    // An address is refused before the record is touched, so the old title survives. The missing
    // file below fails too, but by then the record has been reset and given the new name.
    EXPECT_EQ(Manager->FileGetInfo(url.Get(), u"http://host/a.mp3", fgioAll, adapter.Get()), E_INVALIDARG);
    EXPECT_EQ(info.Title(), u"kept");

    TComPtr<IORVOString> missing = CreateString(u"/no/such/file.mp3");
    const TORVOFileManagerFileGetInfoOptions sources{fgioAskCache, fgioAskVirtuals, fgioAskProviders};
    EXPECT_EQ(Manager->FileGetInfo(missing.Get(), u"/no/such/file.mp3", sources, adapter.Get()), E_FAIL);
    EXPECT_EQ(info.FileName(), u"/no/such/file.mp3");
    EXPECT_EQ(info.Title(), u"");
}

// Unchanged files come from the cache, also after they were read; a file
// written to since is read again.
TEST_F(V3FileManagerTest, TheCacheAnswersUntilTheFileChanges)
{
    TTestFolder folder("v3-fm");
    const std::string name = folder.Native("a.mp3");
    WriteFile(name, "First");
    auto provider = RegisterProvider();
    TKUBFileInfo info;
    ASSERT_TRUE(Manager->FileGetInfo(Utf8ToString(name), &info));
    EXPECT_EQ(info.Title(), u"First");
    // Reading may change the access time. The cache must not take that for a modification, or the
    // next query would ask the provider again.
    ReadFile(name);
    TKUBFileInfo again;
    ASSERT_TRUE(Manager->FileGetInfo(Utf8ToString(name), &again));
    EXPECT_EQ(again.Title(), u"First");
    EXPECT_EQ(provider->AskedFor(name), 1);

    WriteFile(name, "Second");
    TKUBFileInfo changed;
    ASSERT_TRUE(Manager->FileGetInfo(Utf8ToString(name), &changed));
    EXPECT_EQ(changed.Title(), u"Second");
    EXPECT_EQ(provider->AskedFor(name), 2);
}

// A record is filled from the cache past its adapter: it must hold what the
// adapter's reset, assignment and file name give, and report one change,
// from a fresh item as from a stale one that is read again.
TEST_F(V3FileManagerTest, ARecordFilledFromTheCacheEqualsOneFilledThroughItsAdapter)
{
    TTestFolder folder("v3-fm");
    const std::string name = folder.Native("a.mp3");
    const UnicodeString path = Utf8ToString(name);
    WriteFile(name, "First");
    auto provider = RegisterProvider();
    TKUBFileInfo primed;
    ASSERT_TRUE(Manager->FileGetInfo(path, &primed));

    // A record with old values in several kinds of fields, so that anything the fill fails to
    // reset shows up. It also counts its change notifications.
    struct TFilled {
        TKUBFileInfo Info;
        int Changes = 0;
        TFilled()
        {
            Info.SetTitle(u"old");
            Info.SetArtist(u"old");
            Info.SetFileName(u"/elsewhere.mp3");
            Info.SetRating(3);
            Info.CustomFields().Add("KEY", "value");
            Info.StreamInfo.BitRate = 128;
            // Set last, so the assignments above are not counted. The handler is bound to this
            // object's address, which is why the records are used in place and through pointers.
            Info.OnChange = TNotifyEvent(this, &TFilled::Changed);
        }
        void Changed(TObject*) { ++Changes; }
    };
    // The empty text leaves the file alone, so the first round is answered by the item cached
    // above. The second round rewrites the file and makes that item stale.
    for (const char* written : {"", "Second"}) {
        SCOPED_TRACE(written);
        if (*written)
            WriteFile(name, written);
        // Taken after the write and before both queries, so the counts below measure only what
        // this round asks.
        const int asked = provider->AskedFor(name);
        TFilled direct, adapted;
        ASSERT_TRUE(Manager->FileGetInfo(path, &direct.Info));
        EXPECT_EQ(provider->AskedFor(name), asked + (*written ? 1 : 0));
        ASSERT_TRUE(Manager->FileGetInfo(path, NewFileInfoAdapter(&adapted.Info, false).Get()));
        // Same count as after the direct query: in the second round that one already read the file
        // again and renewed the item, so the adapter's query is served from the cache.
        EXPECT_EQ(provider->AskedFor(name), asked + (*written ? 1 : 0));
        for (const TFilled* filled : {&direct, &adapted}) {
            EXPECT_EQ(filled->Info.Title(), *written ? u"Second" : u"First");
            EXPECT_EQ(filled->Info.Artist(), u"");
            EXPECT_EQ(filled->Info.FileName(), path);
            EXPECT_EQ(filled->Info.Rating(), 0);
            EXPECT_EQ(filled->Info.CustomFields().Count(), 0);
            EXPECT_EQ(filled->Info.StreamInfo.BitRate, 0u);
            // Resetting, assigning and naming must be bundled into one notification, not reported
            // step by step.
            EXPECT_EQ(filled->Changes, 1);
        }
    }
}

TEST_F(V3FileManagerTest, TheLastRegisteredProviderIsAskedFirst)
{
    TTestFolder folder("v3-fm");
    const std::string name = folder.Native("a.mp3");
    WriteFile(name, "Title");
    auto first = RegisterProvider();
    auto second = RegisterProvider();
    TKUBFileInfo info;
    // Restricting the sources to providers keeps the cache and the virtual files from answering.
    // The second provider succeeds, so the first is never reached.
    ASSERT_TRUE(Manager->FileGetInfo(Utf8ToString(name), &info, {fgioAskProviders}));
    EXPECT_EQ(second->AskedFor(name), 1);
    EXPECT_EQ(first->AskedFor(name), 0);
}

// Information is read only from regular files: a FIFO would block.
TEST_F(V3FileManagerTest, OnlyRegularFilesAreRead)
{
    TTestFolder folder("v3-fm");
    // Opening a pipe for reading waits for a writer, and none ever comes here, so a wrong attempt
    // would hang the test instead of failing it.
    ASSERT_EQ(mkfifo(folder.Native("pipe.mp3").c_str(), 0600), 0);
    auto provider = RegisterProvider();
    TKUBFileInfo info;
    EXPECT_FALSE(Manager->FileGetInfo(folder.Path("pipe.mp3"), &info));
    EXPECT_FALSE(Manager->FileGetInfo(folder.Dir(), &info));
    // The refusal comes before any provider is called, so providers need not check the kind of
    // file themselves.
    EXPECT_TRUE(provider->Asked.empty());
}

TEST_F(V3FileManagerTest, StreamsOnFilesAndWindows)
{
    TTestFolder folder("v3-fm");
    const std::string name = folder.Native("a.bin");
    std::ofstream(name) << std::string(300, 'x');
    TComPtr<IUnknown> stream;
    // The mode 2 cannot be combined with a window, and 1 and 4 exclude each other. Mode 0 opens
    // the given window, here 100 of the 300 bytes, while mode 4 with a zero window opens the whole
    // file.
    EXPECT_EQ(Manager->CreateStreamForFile(Utf8ToString(name), 2, 0, 100, stream), E_INVALIDARG);
    EXPECT_EQ(Manager->CreateStreamForFile(Utf8ToString(name), 1 | 4, 0, 0, stream), E_INVALIDARG);
    ASSERT_EQ(Manager->CreateStreamForFile(Utf8ToString(name), 0, 0, 100, stream), S_OK);
    EXPECT_EQ(CoreStreamWrapper(stream.Get())->GetSize(), 100);
    ASSERT_EQ(Manager->CreateStreamForFile(Utf8ToString(name), 4, 0, 0, stream), S_OK);
    EXPECT_EQ(CoreStreamWrapper(stream.Get())->GetSize(), 300);
    // The code is the standard one for a file that was not found. The variable still holds the
    // stream of the previous call, and the failure must clear it.
    EXPECT_EQ(Manager->CreateStreamForFile(folder.Path("missing"), 0, 0, 0, stream), HRESULT(0x80070002));
    EXPECT_FALSE(stream);
}

TEST_F(V3FileManagerTest, VirtualFilesResolveThroughTheirContainer)
{
    TTestFolder folder("v3-fm");
    WriteFile(folder.Native("image.cue"), "cue");
    WriteFile(folder.Native("bad.cue"), "cue");
    auto containers = RegisterContainers();
    const UnicodeString part = folder.Path("image.cue:02");
    TKUBFileInfo info;
    ASSERT_TRUE(Manager->FileGetInfo(part, &info));
    EXPECT_EQ(info.Title(), u"Part 02");
    EXPECT_EQ(info.FileName(), part);
    // The audio of a part lies in another file than the container that lists it: image.cue:02
    // leads to image.flac.
    EXPECT_EQ(Manager->GetAudioSourcePath(part), folder.Path("image.flac"));
    EXPECT_EQ(Manager->FileGetFormat(part), u"CUEPART");
    EXPECT_TRUE(Manager->IsFileExists(part));
    // Four different queries about one part have been made by now, yet the container was expanded
    // once, so the later ones reuse the first result.
    EXPECT_EQ(containers->Calls, 1);

    TComPtr<IUnknown> file;
    // Failure is remembered for the container and not for the part: the request for part 02 is
    // turned down without a new attempt, which brings the total from 1 to 2.
    EXPECT_FALSE(Manager->GetVirtualFile(folder.Path("bad.cue:01"), file));
    EXPECT_FALSE(Manager->GetVirtualFile(folder.Path("bad.cue:02"), file));
    EXPECT_EQ(containers->Calls, 2) << "a container that failed is not tried again";
    // When a part cannot be resolved, the path falls back to the container file itself.
    EXPECT_EQ(Manager->GetAudioSourcePath(folder.Path("bad.cue:01")), folder.Path("bad.cue"));
}

// Two threads resolving virtual files at once share the failed list.
TEST_F(V3FileManagerTest, WorkersResolveVirtualFilesAtOnce)
{
    TTestFolder folder("v3-fm");
    for (int i = 0; i < 20; ++i)
        WriteFile(folder.Native("bad" + std::to_string(i) + ".img"), "img");
    auto containers = RegisterContainers();
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&] {
            TComPtr<IUnknown> file;
            for (int i = 0; i < 20; ++i)
                EXPECT_FALSE(Manager->GetVirtualFile(folder.Path("bad" + std::to_string(i) + ".img:01"), file));
        });
    for (auto& worker : workers)
        worker.join();
    // Four workers times twenty names gives at most 80 attempts. Fewer are usual but not certain,
    // as several workers may try the same container before its failure is noted.
    EXPECT_LE(containers->Calls, 80);
    TComPtr<IUnknown> file;
    // With the workers joined, every failure is on the list, so one more request must leave the
    // count as it is.
    const int calls = containers->Calls;
    EXPECT_FALSE(Manager->GetVirtualFile(folder.Path("bad3.img:01"), file));
    EXPECT_EQ(containers->Calls, calls);
}

// The first accepted part names the container; parts of another container
// (names differing in case are other files) and names that are not virtual
// are left out, a part named again replaces the older one.
TEST_F(V3FileManagerTest, AContainerKeepsThePartsOfItsFirstContainerName)
{
    TComPtr<IORVOObjectList> list(New<TORVOObjectListAdapter>());
    // The first name is not virtual and the second sets the container /m/a.cue. The third and
    // fourth belong to other containers, the fifth is added, and the sixth replaces the second in
    // its place, which leaves two parts in their original order.
    for (const char16_t* name : {u"/m/plain.flac", u"/m/a.cue:01", u"/m/b.cue:01", u"/M/A.CUE:02", u"/m/a.cue:02", u"/m/a.cue:01"}) {
        TComPtr<::IORVOVirtualFile> file(New<TTestVirtualFile>(name, u"/m/a.flac", S_OK));
        list->Add(file.Get());
    }
    TComPtr<IORVOFileContainer> container(New<TORVOFileContainer>(list.Get()));
    EXPECT_EQ(container->GetFileName(), u"/m/a.cue");
    ASSERT_EQ(container->GetCount(), 2);
    EXPECT_EQ(container->GetName(0), u"/m/a.cue:01");
    EXPECT_EQ(container->GetName(1), u"/m/a.cue:02");
    IUnknown* raw = nullptr;
    // Index 5 is the last entry, the second object named 01. Comparing it with what Find returns
    // proves that the newer object replaced the older one, which the name alone could not show.
    ASSERT_EQ(list->GetObject(5, IUnknown::IID, reinterpret_cast<void**>(&raw)), S_OK);
    TComPtr<IUnknown> newest, found;
    newest.Attach(raw);
    ASSERT_TRUE(container->Find(u"01", found));
    EXPECT_EQ(found.Get(), newest.Get());
    EXPECT_FALSE(container->Find(u"03", found));
}

TEST_F(V3FileManagerTest, AChangedVirtualFileIsExpandedAgain)
{
    TTestFolder folder("v3-fm");
    WriteFile(folder.Native("image.cue"), "cue");
    auto containers = RegisterContainers();
    // The first file obtained reports that it no longer matches its source, so the checked query
    // has to expand the container a second time. That makes two calls for one request.
    containers->FailFirstSynchronize = true;
    TComPtr<IUnknown> file;
    ASSERT_TRUE(Manager->GetVirtualFileChecked(folder.Path("image.cue:01"), file));
    EXPECT_EQ(containers->Calls, 2);
}

TEST_F(V3FileManagerTest, StatisticsNeedALibrary)
{
    // Preset to values other than zero and false, while the test relies on the return values
    // alone: without a library each query reports failure, and the short form gives a mark of 0.
    Single mark = 1;
    bool isSet = true;
    TORVOFileStatistics statistics;
    EXPECT_FALSE(Manager->FileGetMark(u"/m/a.mp3", mark, isSet));
    EXPECT_EQ(Manager->FileGetMark(u"/m/a.mp3"), 0);
    EXPECT_FALSE(Manager->FileGetStats(u"/m/a.mp3", statistics));
    EXPECT_FALSE(Manager->FileSetMark(u"/m/a.mp3", 3));
}

// A folder of audio files, a link back to the folder, a FIFO, a name with
// ":" and a container: each file arrives once and nothing blocks; the
// information is the tag container's merged one, from the cache the second
// time, also after the files were read; a file written to is read again.
TEST_F(V3FileManagerTest, AFolderExpandsOnceAndItsFilesAreCached)
{
    TTestFolder folder("v3-fm");
    namespace fs = std::filesystem;
    fs::create_directories(folder.Native("Music/sub"));
    const std::vector<std::string> audio = {"Music/a.mp3", "Music/sub/b.mp3", "Music/Artist: Title.mp3"};
    for (const std::string& name : audio)
        WriteTags(folder.Native(name), "Title of " + name, "Artist of " + name);
    // Makes "Artist: Title.mp3" look like a part of an existing container. It must still arrive as
    // the ordinary file it is.
    WriteFile(folder.Native("Music/Artist"), "not a container");
    WriteFile(folder.Native("Music/image.cue"), "cue");
    // The target is relative to the link's own folder, so it points back to Music. Following it
    // without a check would never end or deliver files twice.
    fs::create_directory_symlink("..", folder.Native("Music/sub/loop"));
    ASSERT_EQ(mkfifo(folder.Native("Music/pipe.mp3").c_str(), 0600), 0);
    // Only .mp3 is registered, so Artist without an extension is left out. The .cue file comes in
    // through its container, as its two parts and not as itself.
    Manager->KnownFormats()->Add(u"Demo MP3", u"*.mp3;", ffcAudio);
    auto containers = RegisterContainers();

    TComPtr<TTestReceiver> receiver(New<TTestReceiver>());
    TORVOFileManagerExpandAttributes attributes;
    attributes.Add(u"Recursive", true);
    TNUXStringList list;
    list.Add(folder.Path("Music"));
    Manager->AddObjects(&list, receiver.Get(), &attributes);

    std::vector<std::string> files = receiver->Files;
    // The order in which a file system lists a folder is not fixed, so the names are sorted first.
    // Capitals sort before small letters, which puts Artist at the head of the expected list.
    std::sort(files.begin(), files.end());
    const std::string music = folder.Native("Music/");
    EXPECT_EQ(files, (std::vector<std::string>{music + "Artist: Title.mp3", music + "a.mp3", music + "image.cue:01",
                                               music + "image.cue:02", music + "sub/b.mp3"}));
    EXPECT_FALSE(::FileManagerAssigned()) << "ORVOSE's file manager is never made";

    // The first pass reads each of the three files once and the second must be served from the
    // cache, although ReadFile has touched every file in between.
    for (int pass = 0; pass < 2; ++pass)
        for (const std::string& name : audio) {
            const UnicodeString path = Utf8ToString(folder.Native(name));
            TKUBFileInfo info;
            ASSERT_TRUE(Manager->FileGetInfo(path, &info)) << name;
            // A second, independent load of the same tags gives the values to compare with. It
            // raises the shared load counter as well, which is why one is taken off again below.
            std::unique_ptr<TTestTagsContainer> container(new TTestTagsContainer(&TagsClass));
            TNUXFileStream stream(path, NUXFileModeRead);
            ASSERT_TRUE(container->Load(&stream));
            TKUBFileInfo merged;
            container->GetMergedInfo(&merged);
            EXPECT_EQ(info.Title(), merged.Title()) << name;
            EXPECT_EQ(info.Artist(), merged.Artist()) << name;
            EXPECT_EQ(info.Title(), Utf8ToString("Title of " + name));
            TTestTagsContainer::Loads -= 1; // the comparison's own load
            ReadFile(folder.Native(name));
        }
    EXPECT_EQ(TTestTagsContainer::Loads, 3) << "the second pass comes from the cache";

    // Only this file is written again, so just one further load is due: 3 + 1 = 4.
    WriteTags(folder.Native(audio[0]), "New title", "Someone");
    TKUBFileInfo info;
    ASSERT_TRUE(Manager->FileGetInfo(Utf8ToString(folder.Native(audio[0])), &info));
    EXPECT_EQ(info.Title(), u"New title");
    EXPECT_EQ(TTestTagsContainer::Loads, 4);
}

TEST_F(V3FileManagerTest, AddObjectTakesOnlyKnownFormatsUnlessToldNotToCheck)
{
    Manager->KnownFormats()->Add(u"Demo MP3", u"*.mp3;", ffcAudio);
    TComPtr<TTestReceiver> receiver(New<TTestReceiver>());
    bool terminated = false;
    // The check goes by the name alone, so these files need not exist. The text file is dropped
    // without an error and the call for the next file works as usual.
    Manager->AddObject(u"/m/a.txt", nullptr, terminated, nullptr, receiver.Get());
    Manager->AddObject(u"/m/a.mp3", nullptr, terminated, nullptr, receiver.Get());
    TORVOFileManagerExpandAttributes unchecked;
    // Switches off the check of the extension for this one call, so b.txt arrives although its
    // format is unknown.
    unchecked.Add(u"CheckExt", false);
    Manager->AddObject(u"/m/b.txt", nullptr, terminated, &unchecked, receiver.Get());
    EXPECT_EQ(receiver->Files, (std::vector<std::string>{"/m/a.mp3", "/m/b.txt"}));
}

// Written without the fixture, whose running units would provide an instance. Here none has been
// started, so access must throw instead of creating one on demand.
TEST(V3FileManagerLifeTest, TheInstanceExistsOnlyWhileItsUnitRuns)
{
    EXPECT_FALSE(FileManagerAssigned());
    try {
        FileManagerInstance();
        // Reached only if the call above returns normally, so a missing exception fails the test
        // instead of passing unnoticed.
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), SFileManagerIsNil);
    }
}

} // namespace v3
