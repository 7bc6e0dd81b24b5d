/*
 * Checks how the file manager turns folders, links and container files into single files handed to
 * a receiver. The fixture lays out a small tree in a temporary folder, Expand runs AddObjects over
 * one name in it with the shared Attributes, and the receiver records what arrives and can skip
 * folders or stop the run. Its lists keep growing from call to call, so a test that starts over
 * puts a new receiver in place first. The expanded files also serve to check that file info
 * matches the tags manager and is cached.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "tests/Media/FileManagerTestSupport.h"

namespace {

// Collects the files; skips the folders named in Skip, stops after StopAfter files.
class TExpandersReceiver : public TInterfacedObjectEx,
                           public virtual IORVOFileManagerFilesReceiver,
                           public virtual IORVOFileManagerPathReceiver {
    DECLARE_CLASS(TExpandersReceiver, TInterfacedObjectEx)
public:
    void ReceiveFile(const UnicodeString& AFileName, IUnknown*, bool& ATerminated) override
    {
        Files.push_back(AFileName);
        // The name is stored before the comparison, so the size is at least 1 here and a StopAfter
        // of 0 never ends the run. With 2, the flag goes up while the second file is being
        // received.
        if (Files.size() == StopAfter)
            ATerminated = true;
    }
    void ReceivePath(const UnicodeString& APath, bool& ASkip, bool&) override
    {
        Paths.push_back(APath);
        // Folder paths arrive with a closing slash, so Skip has to carry one too, as in "sub2/".
        // Its default must be text that no path ends with, since an empty suffix would match them
        // all. A skipped path has already been recorded in Paths.
        ASkip = APath.ends_with(Skip);
    }
    std::vector<UnicodeString> Files;
    std::vector<UnicodeString> Paths;
    UnicodeString Skip = u"<none>";
    size_t StopAfter = 0;
};

} // namespace

IMPLEMENT_CLASS(TExpandersReceiver, [](TClassBuilder<TExpandersReceiver>& c) {
    c.Implements<IORVOFileManagerFilesReceiver, IORVOFileManagerPathReceiver>();
})

namespace {

class ExpandersTest : public FileManagerTest {
protected:
    void SetUp() override
    {
        // Has to come first, because Manager is asked for its known formats further down.
        FileManagerTest::SetUp();
        namespace fs = std::filesystem;
        // Names are appended to root without a separator, so this relies on Dir.Path() ending with
        // a slash.
        const std::string root = StringToUtf8(Dir.Path());
        for (const char* folder : {"music/sub10", "music/sub2", "elsewhere"})
            fs::create_directories(root + folder);
        // All of these are copies of real media, notes.txt and fake.lnk included, so what keeps a
        // file out of the result is its name or kind and not unreadable content.
        for (const char* name : {"music/b.mp3", "music/a10.mp3", "music/a2.mp3", "music/notes.txt",
                                 "music/sub10/c.flac", "music/sub2/d.mp3", "music/sub2/e:f.mp3",
                                 "elsewhere/z.mp3", "music/fake.lnk"})
            fs::copy_file(StringToUtf8(MediaDataFile(std::string(name).ends_with(".flac") ? "tone.flac" : "v24.mp3")),
                          root + name);
        // This link leads back to the folder being expanded, so following it would list the tree
        // again and again. The next one is a real link to a file outside music, unlike fake.lnk,
        // which is an ordinary file with that extension.
        fs::create_directory_symlink(root + "music", root + "music/sub2/loop");
        fs::create_symlink(root + "elsewhere/z.mp3", root + "music/sub10/z.lnk");
        // GetExts closes its list with a semicolon, so another mask can be appended directly.
        Attributes.Add(u"ScanForExts", Manager->KnownFormats()->GetExts({ffcAudio}) + u"*.lnk;");
        Attributes.Add(u"Recursive", true);
    }

    // Takes the name of a file as well as a folder, and returns a copy of all that the current
    // receiver holds, not just what this call added.
    std::vector<UnicodeString> Expand(const char* AFolder)
    {
        TNUXStringList list;
        list.Add(Dir.File(AFolder));
        Manager->AddObjects(&list, Receiver.Get(), &Attributes);
        return Receiver->Files;
    }

    TTempDir Dir;
    TORVOFileManagerExpandAttributes Attributes;
    TComPtr<TExpandersReceiver> Receiver{New<TExpandersReceiver>()};
};

} // namespace

TEST_F(ExpandersTest, FolderTreeOnceEachWithLinksAndColons)
{
    Attributes.Add(u"SortChildren", true);
    const auto files = Expand("music");
    // Nine files were created: notes.txt has no listed extension and fake.lnk is no link, which
    // leaves seven. z.mp3 lies outside music and gets in through sub10/z.lnk.
    const std::vector<UnicodeString> expected = {
        Dir.File("music/a2.mp3"),     Dir.File("music/a10.mp3"),     Dir.File("music/b.mp3"),
        Dir.File("elsewhere/z.mp3"), // the shortcut's target
        Dir.File("music/sub10/c.flac"), Dir.File("music/sub2/d.mp3"), Dir.File("music/sub2/e:f.mp3")};
    // Files of a folder are sorted, shortcuts resolved where they are met.
    EXPECT_EQ(files.size(), expected.size());
    // Names are compared by count, because just the first three have a position fixed by this
    // test.
    for (const UnicodeString& name : expected)
        EXPECT_EQ(std::count(files.begin(), files.end(), name), 1) << StringToUtf8(name);
    // Comparing character by character would put a10 before a2; natural order compares the numbers
    // 2 and 10.
    EXPECT_EQ(std::vector<UnicodeString>(files.begin(), files.begin() + 3),
              std::vector<UnicodeString>(expected.begin(), expected.begin() + 3));
    // Subfolders in natural order; the link back to the top is not entered.
    ASSERT_EQ(Receiver->Paths.size(), 3u);
    EXPECT_EQ(Receiver->Paths[1], Dir.File("music/sub2/"));
    EXPECT_EQ(Receiver->Paths[2], Dir.File("music/sub10/"));

    // Each file's info is the tags manager's merged information; a second
    // pass comes from the cache, and a touched file is read again.
    auto counter = Register(TComPtr<TFMCountingProvider>(New<TFMCountingProvider>()));
    // The counter was registered after the expansion, so it sees the calls of these loops alone.
    // It must read 1 in both passes: the first asks the provider once for a file, the second not
    // at all.
    for (int pass = 0; pass < 2; ++pass)
        for (const UnicodeString& name : files) {
            TKUBFileInfo record;
            ASSERT_TRUE(Manager->FileGetInfo(name, &record));
            EXPECT_EQ(counter->AskedFor(name), 1);
        }
    // Five seconds ahead is enough for the new write time to differ from the remembered one even
    // where times are kept in coarse steps.
    std::filesystem::last_write_time(StringToUtf8(files[0]), std::filesystem::file_time_type::clock::now() +
                                                                  std::chrono::seconds(5));
    TKUBFileInfo touched;
    ASSERT_TRUE(Manager->FileGetInfo(files[0], &touched));
    EXPECT_EQ(counter->AskedFor(files[0]), 2);
    // The reference is read straight from the tags manager. The name e:f.mp3 is among these files
    // and has to be read as a plain file, not as part f.mp3 of a container e.
    for (const UnicodeString& name : files) {
        TKUBFileInfo record;
        ASSERT_TRUE(Manager->FileGetInfo(name, &record)) << "file " << StringToUtf8(name);
        std::unique_ptr<TQEMTag> merged;
        ASSERT_TRUE(TagsManager()->GetInfo(name, merged));
        EXPECT_EQ(record.Title(), merged->Title());
        EXPECT_EQ(record.StreamInfo, merged->StreamInfo);
    }
}

TEST_F(ExpandersTest, SkipTerminateAndSwitches)
{
    Receiver->Skip = u"sub2/";
    auto files = Expand("music");
    EXPECT_EQ(std::count_if(files.begin(), files.end(), [](const UnicodeString& f) { return f.find(u"sub2") != UnicodeString::npos; }), 0);
    // Leaving out sub2 costs d.mp3 and e:f.mp3, so 7 - 2 = 5 files remain.
    EXPECT_EQ(files.size(), 5u);

    Receiver = New<TExpandersReceiver>();
    Receiver->StopAfter = 2;
    EXPECT_EQ(Expand("music").size(), 2u);

    Receiver = New<TExpandersReceiver>();
    // A switch name followed by a folder path applies to that folder and wins over the general
    // switch: Recursive itself is still true, yet music gives just a2, a10 and b.
    Attributes.Add(u"Recursive" + Dir.File("music"), false);
    EXPECT_EQ(Expand("music").size(), 3u); // no subfolders

    // Without attributes a folder is no object; a .lnk that is no link is checked by extension.
    Receiver = New<TExpandersReceiver>();
    // One flag is passed through all three calls. It stays false because the new receiver has
    // StopAfter at 0, so no call is cut short by an earlier one.
    bool terminated = false;
    Manager->AddObject(Dir.File("music"), nullptr, Receiver.Get(), nullptr, terminated);
    Manager->AddObject(Dir.File("music/fake.lnk"), nullptr, Receiver.Get(), &Attributes, terminated);
    EXPECT_TRUE(Receiver->Files.empty());
    Attributes.Add(u"CheckExt", false);
    Manager->AddObject(Dir.File("music/fake.lnk"), nullptr, Receiver.Get(), &Attributes, terminated);
    EXPECT_EQ(Receiver->Files.size(), 1u);
}

TEST_F(ExpandersTest, ContainersGiveTheirParts)
{
    auto expander = Register(TComPtr<TFMFakeContainerExpander>(New<TFMFakeContainerExpander>()));
    // The content does not matter, because the fake expander supplies the parts T1 and T2.
    WriteBytes(Dir.File("album.cue"), "cue");
    auto files = Expand("album.cue");
    EXPECT_EQ(files, (std::vector<UnicodeString>{Dir.File("album.cue") + u":T1", Dir.File("album.cue") + u":T2"}));
    // With expansion off the container is delivered as a file itself. CheckExt goes off too, so
    // the result does not depend on whether .cue is in the scan list.
    Attributes.Add(u"fmaExpandContainers", false);
    Attributes.Add(u"CheckExt", false);
    Receiver = New<TExpandersReceiver>();
    EXPECT_EQ(Expand("album.cue"), std::vector<UnicodeString>{Dir.File("album.cue")});
}
