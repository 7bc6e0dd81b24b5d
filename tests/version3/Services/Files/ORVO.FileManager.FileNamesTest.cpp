/*
 * Checks the rules that work on file names as text: splitting a virtual name into container and
 * part, telling relative names from absolute ones, expanding and shortening them against a base,
 * and tidying lists of extension masks. Most tests are tables of input and expected result that
 * need no files. Only the on-disk variant of the virtual check creates some, because there the
 * same name can mean a file or a part depending on what exists.
 */
#include "version3/Services/Files/ORVO.FileManager.FileNames.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "tests/support/TestFolder.h"

namespace v3 {

TEST(V3FileNamesTest, VirtualNamesSplitAtTheLastColon)
{
    // Only the last colon counts, so /m/a:b:c splits into /m/a:b and c. Both sides must be
    // non-empty, a drive's colon does not split, a doubled colon is refused, and addresses are
    // never virtual.
    const struct {
        const char16_t* name;
        const char16_t* container; // nullptr: not virtual
        const char16_t* part;
    } cases[] = {
        {u"/music/a.cue:03", u"/music/a.cue", u"03"},
        {u"C:\\x.cue:1", u"C:\\x.cue", u"1"},
        {u"a:b", u"a", u"b"},
        {u"/m/a:b:c", u"/m/a:b", u"c"},
        {u":x", nullptr, nullptr},
        {u"x:", nullptr, nullptr},
        {u"C:\\x", nullptr, nullptr},
        {u"C:/x", nullptr, nullptr},
        {u"a::b", nullptr, nullptr},
        {u"http://host/a:b", nullptr, nullptr},
        {u"/music/a.flac", nullptr, nullptr},
        {u"", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        // Preset texts show that a failed split leaves both outputs alone instead of clearing
        // them.
        UnicodeString container = u"untouched", part = u"untouched";
        const bool isVirtual = c.container != nullptr;
        EXPECT_EQ(IsVirtualFile(c.name), isVirtual) << StringToUtf8(c.name);
        EXPECT_EQ(SplitVirtualFile(c.name, container, part), isVirtual) << StringToUtf8(c.name);
        EXPECT_EQ(container, isVirtual ? c.container : u"untouched");
        EXPECT_EQ(part, isVirtual ? c.part : u"untouched");
        // A name that is not virtual counts as its own container and comes back unchanged, so
        // callers need no check beforehand.
        EXPECT_EQ(GetContainerFileName(c.name), isVirtual ? c.container : c.name);
    }
}

// A name with ":" is a file of its own when it exists, and a part only of a
// regular container file.
TEST(V3FileNamesTest, OnDiskAVirtualNameNeedsARegularContainerAndNoFileOfItsName)
{
    TTestFolder folder("v3-names");
    // This file makes the next name ambiguous: "Artist: Title.mp3" could also be part " Title.mp3"
    // of the existing container Artist. The full name exists as a file too, and that decides
    // against a virtual one.
    std::ofstream(folder.Native("Artist")) << "x";
    std::ofstream(folder.Native("Artist: Title.mp3")) << "x";
    std::ofstream(folder.Native("image.cue")) << "x";
    ASSERT_EQ(mkfifo(folder.Native("pipe").c_str(), 0600), 0);
    EXPECT_FALSE(IsVirtualFileOnDisk(folder.Path("Artist: Title.mp3")));
    EXPECT_TRUE(IsVirtualFileOnDisk(folder.Path("image.cue:02")));
    EXPECT_FALSE(IsVirtualFileOnDisk(folder.Path("missing.cue:02")));
    // The pipe and the folder both exist, so a mere existence check would accept them as
    // containers. Only a regular file may be one.
    EXPECT_FALSE(IsVirtualFileOnDisk(folder.Path("pipe:02")));
    EXPECT_FALSE(IsVirtualFileOnDisk(folder.Dir() + u":02"));
}

TEST(V3FileNamesTest, RelativeNames)
{
    // Relative names are put behind the folder of the base list and their backslashes become
    // slashes, but ".." is kept, not resolved. Drive and server paths keep their backslashes. A
    // name without any delimiter is not treated as relative and is returned as it is.
    const struct {
        const char16_t* name;
        bool relative;
        const char16_t* expanded; // with the base /lists/a.m3u
    } cases[] = {
        {u"Rock/a.mp3", true, u"/lists/Rock/a.mp3"},
        {u"Rock\\a.mp3", true, u"/lists/Rock/a.mp3"},
        {u"../b.mp3", true, u"/lists/../b.mp3"},
        {u"/music/a.mp3", false, u"/music/a.mp3"},
        {u"\\Music\\b.mp3", false, u"/Music/b.mp3"},
        {u"C:\\Music\\b.mp3", false, u"C:\\Music\\b.mp3"},
        {u"\\\\server\\share\\b.mp3", false, u"\\\\server\\share\\b.mp3"},
        {u"http://host/b.mp3", false, u"http://host/b.mp3"},
        {u"a", false, u"a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsRelativeFileName(c.name), c.relative) << StringToUtf8(c.name);
        EXPECT_EQ(ExpandRelativeFileName(u"/lists/a.m3u", c.name), c.expanded) << StringToUtf8(c.name);
    }
}

// Only a leading base that ends at a delimiter is cut: elsewhere in the name
// it names another file.
TEST(V3FileNamesTest, MakeRelativeCutsOnlyALeadingDelimitedBase)
{
    // The base may lack its closing delimiter, but the match must end at one: /music is cut from
    // /music/Rock/a.mp3, not from /music2/a.mp3. Case matters, and an empty base or one from the
    // middle of the path changes nothing.
    const struct {
        const char16_t* name;
        const char16_t* base;
        const char16_t* relative;
    } cases[] = {
        {u"/music/Rock/a.mp3", u"/music/", u"Rock/a.mp3"},
        {u"/music/Rock/a.mp3", u"/music", u"Rock/a.mp3"},
        {u"/mnt/b/home/u/Music/x.mp3", u"/home/u/Music/", u"/mnt/b/home/u/Music/x.mp3"},
        {u"/music2/a.mp3", u"/music", u"/music2/a.mp3"},
        {u"/Music/a.mp3", u"/music/", u"/Music/a.mp3"},
        {u"/music/a.mp3", u"/lists/", u"/music/a.mp3"},
        {u"/music/a.mp3", u"", u"/music/a.mp3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeRelativeFileName(c.name, c.base), c.relative) << StringToUtf8(c.name) << " " << StringToUtf8(c.base);
}

TEST(V3FileNamesTest, ExtensionListsKeepEachMaskOnceWithItsFirstSpelling)
{
    // Masks are compared without regard to case and empty entries are dropped. A non-empty result
    // ends with a semicolon, while an empty list stays empty, so lists can be joined directly.
    EXPECT_EQ(NormalizeExtList(u"*.mp3;*.MP3;*.ogg;"), u"*.mp3;*.ogg;");
    EXPECT_EQ(NormalizeExtList(u"*.mp3;;*.ogg"), u"*.mp3;*.ogg;");
    EXPECT_EQ(NormalizeExtList(u""), u"");
    EXPECT_EQ(EnsureTrailingSemicolon(u"*.mp3"), u"*.mp3;");
    EXPECT_EQ(EnsureTrailingSemicolon(u"*.mp3;"), u"*.mp3;");
}

} // namespace v3
