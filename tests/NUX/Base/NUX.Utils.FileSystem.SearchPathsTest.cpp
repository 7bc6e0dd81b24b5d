/*
 * Checks a list of search folders, each with a recursive flag, and the listing of one folder's
 * files by mask. The list is filled by Add or by Assign from a semicolon-separated text, read back
 * through ToString, and asked which paths it contains or overlaps. An event counter handed to the
 * constructor records the changes it reports, so the tests compare the number of notifications
 * along with the contents.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

#include "NUX/Base/NUX.Utils.FileSystem.SearchPaths.h"
#include "tests/support/TestEvents.h"

namespace {
struct TPathsFree {
    void operator()(TObject* obj) const { Free(obj); }
};
} // namespace

TEST(SearchPathsTest, TextFormRoundTripsAndCoversFolders)
{
    TEventCounter counter;
    TNUXSearchPaths paths(counter.Event());
    paths.Add(u"/music", true);
    paths.Add(u"/x/", false);
    paths.Add(u"/odd;name;;/", true);
    EXPECT_EQ(counter.Count, 3);
    EXPECT_EQ(counter.Sender, &paths);
    // A semicolon inside a path is doubled in the text, so "/odd;name;;/" is written as
    // "/odd;;name;;;;/" and a single one still separates entries.
    EXPECT_EQ(paths.ToString(), u"1/music/;0/x/;1/odd;;name;;;;/");

    // Contains looks below a folder only if it is recursive: "/x/sub" is not contained in the flat
    // "/x/" but overlaps it. "/" overlaps because the entries lie beneath it.
    struct {
        const char16_t* path;
        bool contains, overlaps;
    } cases[] = {
        {u"/music", true, true},       {u"/music/a/b", true, true}, {u"/x", true, true},
        {u"/x/sub", false, true},      {u"/Music/a", false, false}, {u"/musical", false, false},
        {u"/", false, true},           {u"/odd;name;;/deep", true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(paths.Contains(c.path), c.contains) << StringToUtf8(c.path);
        EXPECT_EQ(paths.Overlaps(c.path), c.overlaps) << StringToUtf8(c.path);
    }

    TNUXSearchPaths copy;
    copy.Assign(paths.ToString());
    EXPECT_EQ(copy.Count(), 3);
    EXPECT_EQ(copy.Paths(2), u"/odd;name;;/");
    EXPECT_TRUE(copy.Recursive(2));
    EXPECT_FALSE(copy.Recursive(1));
    EXPECT_EQ(copy.ToString(), paths.ToString());

    // Empty entries are skipped; any flag but "0" is recursive.
    copy.Assign(u";x/a;0/b;");
    EXPECT_EQ(copy.ToString(), u"1/a/;0/b/");
}

TEST(SearchPathsTest, ChangesAreReportedOncePerAssignment)
{
    TEventCounter counter;
    TNUXSearchPaths paths(counter.Event());
    paths.Assign(u"1/a/;0/b/;1/c/");
    EXPECT_EQ(counter.Count, 1);
    paths.SetRecursive(0, true); // unchanged
    // Index 7 is past the three entries, so nothing is removed and no event fires.
    paths.Delete(7);
    EXPECT_EQ(counter.Count, 1);
    paths.SetRecursive(1, true);
    paths.SetPaths(0, u"/z");
    paths.Delete(2);
    // SetRecursive, SetPaths and Delete report one change each, which takes the count from 1 to 4.
    EXPECT_EQ(counter.Count, 4);
    EXPECT_EQ(paths.ToString(), u"1/z/;1/b/");
    EXPECT_EQ(paths.Paths(5), u"");

    TNUXSearchPaths other;
    other.Add(u"/o", false);
    paths.Assign(&other);
    EXPECT_EQ(counter.Count, 5);
    EXPECT_EQ(paths.ToString(), u"0/o/");
    std::unique_ptr<TNUXStringList, TPathsFree> list(paths.CreatePathList());
    EXPECT_EQ(list->Text(), u"/o/\r\n");
    paths.Clear();
    EXPECT_EQ(paths.Count(), 0);
    EXPECT_EQ(counter.Count, 6);
}

TEST(SearchPathsTest, EnumFilesListsTheFilesOfOneFolder)
{
    // The process id keeps runs at the same time out of each other's folder.
    auto root = std::filesystem::temp_directory_path() / ("nux-enum-" + std::to_string(getpid()));
    std::filesystem::create_directories(root / "sub");
    for (const char* name : {"a.mp3", "b.MP3", "c.txt", "sub/d.mp3"})
        std::ofstream(root / name) << "x";
    std::unique_ptr<TNUXStringList, TPathsFree> list(New<TNUXStringList>());
    WideEnumFiles(Utf8ToString(root.string()), u"*.mp3;", list.get());
    // A set, because the order of directory entries is not fixed.
    std::set<UnicodeString> names;
    for (Integer i = 0; i < list->Count(); ++i)
        names.insert(list->Strings(i));
    const UnicodeString folder = Utf8ToString(root.string()) + u"/";
    // The mask ignores case, so b.MP3 matches; sub/d.mp3 is missing because this overload does not
    // descend.
    EXPECT_EQ(names, (std::set<UnicodeString>{folder + u"a.mp3", folder + u"b.MP3"}));
    std::filesystem::remove_all(root);
}
