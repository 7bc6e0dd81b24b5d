/*
 * Checks the file-system helpers on plain strings and on real files: splitting, changing,
 * validating and comparing names, then querying, copying, renaming and enumerating the entries of
 * a temporary folder. The fixture turns a short name into a path in that folder and creates files,
 * folders and links there. A derived fixture adds a fixed tree with a FIFO, a broken link and a
 * link back to the top, over which the find-first/find-next calls, the callback listing and the
 * recursive walk are run.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "platform/os/Files.h"
#include "platform/os/Locale.h"
#include "platform/rtl/DateTime.h"
#include "tests/support/TestFolder.h"

namespace {

// A fresh folder per test, removed afterwards.
class NUXUtilsFileSystemTest : public testing::Test {
protected:
    // Pins the user locale, so that results depending on it do not vary with the machine.
    void SetUp() override { SetUserLocale(u"en-US"); }

    UnicodeString Path(const UnicodeString& name) const { return FDir + name; }
    // The default content is one byte long, and FindsAcceptableEntries counts on that when it
    // expects a file size of 1.
    void Make(const UnicodeString& name, std::string_view bytes = "x") const
    {
        SaveFileAtomically(Path(name), bytes);
    }
    // A gtest ASSERT returns from the function it stands in, so helpers that use one must return
    // void.
    void MakeDir(const UnicodeString& name) const { ASSERT_TRUE(ForceDirectories(Path(name))); }
    // The target is stored as given, and a relative one is resolved from the link's own folder:
    // ".." in sub/up means the folder above sub.
    void Link(const char* target, const UnicodeString& name) const
    {
        ASSERT_EQ(symlink(target, StringToUtf8(Path(name)).c_str()), 0);
    }

    TTestFolder FFolder{"nuxfs"};
    // Taken from FFolder, which therefore has to be declared first.
    const UnicodeString FDir = FFolder.Dir();
};

// Directory entries come in no fixed order, so lists of names are sorted before they are compared.
std::vector<UnicodeString> Sorted(std::vector<UnicodeString> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(NUXUtilsFileSystemTest, SplitsPaths)
{
    struct Case {
        const char16_t* Name;
        const char16_t* Path;
        const char16_t* FileName;
        const char16_t* Ext;
        // The extension when a double one is asked for; the same as Ext where the name has only
        // one.
        const char16_t* DoubleExt;
        // The path without its last delimiter, except where that would change its meaning, as for
        // "/" and "C:/", or where the delimiter is doubled.
        const char16_t* Dir;
    };
    // A leading dot starts an extension like any other, so ".bashrc" is all extension.
    const Case cases[] = {
        {u"/a/b.txt", u"/a/", u"b.txt", u".txt", u".txt", u"/a"},
        {u"/a.b/c", u"/a.b/", u"c", u"", u"", u"/a.b"},       // the dot is the folder's
        {u"/x.tar.gz", u"/", u"x.tar.gz", u".gz", u".tar.gz", u"/"}, // the root keeps its delimiter
        {u"C:x", u"C:", u"x", u"", u"", u"C:"},               // a drive prefix
        {u"C:/x", u"C:/", u"x", u"", u"", u"C:/"},
        {u"a\\b:c.txt", u"", u"a\\b:c.txt", u".txt", u".txt", u""}, // ordinary characters here
        {u"a//b", u"a//", u"b", u"", u"", u"a//"},
        {u"/my file.t x", u"/", u"my file.t x", u"", u"", u"/"}, // a blank ends the search
        {u"/.bashrc", u"/", u".bashrc", u".bashrc", u".bashrc", u"/"},
        {u"", u"", u"", u"", u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Name));
        EXPECT_EQ(WideExtractFilePath(c.Name), c.Path);
        EXPECT_EQ(WideExtractFileName(c.Name), c.FileName);
        EXPECT_EQ(WideExtractFileExt(c.Name), c.Ext);
        EXPECT_EQ(WideExtractFileExt(c.Name, true), c.DoubleExt);
        // The expected answer follows from the table: ".gz" against ".tar.gz" means a double
        // extension, two equal columns mean none.
        EXPECT_EQ(WideHasDoubleExt(c.Name), std::u16string_view(c.Ext) != c.DoubleExt);
        EXPECT_EQ(WideExtractFileDir(c.Name), c.Dir);
    }
    EXPECT_EQ(WideExtractFileDrive(u"C:/x"), u"C:");
    EXPECT_EQ(WideExtractFileDrive(u"//server/share/x"), u"") << "no network paths here";
    EXPECT_EQ(WideExtractFileNameWithoutExt(u"/a.b/song.mp3"), u"song");
    // The format is the extension in upper case without its dot.
    EXPECT_EQ(WideExtractFileFormat(u"/a/song.mp3"), u"MP3");
    EXPECT_EQ(WideExtractLastPathPart(u"/a/B/"), u"B");
    EXPECT_EQ(WideExtractFileDirName(u"/a/b/c.txt"), u"b");
    // An empty path stays empty, because a delimiter added to it would name the root.
    EXPECT_EQ(WideIncludeTrailingPathDelimiter(u""), u"");
    EXPECT_EQ(WideIncludeTrailingPathDelimiter(u"/a"), u"/a/");
    // Positions count from 1, and 0 means not found: the dot is the fourth character of "a/b.c".
    EXPECT_EQ(WideLastDelimiter(u"/.", u"a/b.c"), 4);
    EXPECT_EQ(WideLastDelimiter(u"/", u"abc"), 0);
}

TEST_F(NUXUtilsFileSystemTest, ChangesExtensions)
{
    // The last argument makes the whole ".tar.gz" give way; without it only ".gz" does.
    EXPECT_EQ(WideChangeFileExt(u"/d/x.tar.gz", u".zip", true), u"/d/x.zip");
    EXPECT_EQ(WideChangeFileExt(u"/d/x.tar.gz", u".zip"), u"/d/x.tar.zip");
    // The dot belongs to the folder, so there is nothing to replace and ".zip" is appended.
    EXPECT_EQ(WideChangeFileExt(u"/d.e/x", u".zip"), u"/d.e/x.zip");
    EXPECT_EQ(WideChangeFileExt(u"/d/x.txt", u""), u"/d/x");
}

TEST_F(NUXUtilsFileSystemTest, RecognisesURLsAndMaskLists)
{
    EXPECT_EQ(WideExtractURLScheme(u"http://host/"), u"http");
    // A scheme has to begin at the first character, and a slash cannot be part of it.
    EXPECT_EQ(WideExtractURLScheme(u"/http://host/"), u"");
    // Without the C++ escapes this is a1:\\share, with two equal slashes after the colon. C:\x
    // below has only one and is a drive path.
    EXPECT_TRUE(WideIsURL(u"a1:\\\\share"));
    EXPECT_FALSE(WideIsURL(u"C:\\x"));
    EXPECT_FALSE(WideIsURL(u"ab:/\\x")) << "the slashes differ";
    EXPECT_FALSE(WideIsURL(u"://x"));

    EXPECT_TRUE(WideIsMaskListContainsExt(u"*.mp3;*.OGG;", u".ogg"));
    EXPECT_FALSE(WideIsMaskListContainsExt(u"*.mp3;*.OGG", u".ogg")) << "every entry ends in ;";
    // An entry's extension starts at its first dot here, so "*.tar.gz" does not stand for ".gz"
    // alone.
    EXPECT_FALSE(WideIsMaskListContainsExt(u"*.tar.gz;", u".gz"));
    EXPECT_FALSE(WideIsMaskListContainsExt(u"*;", u""));
}

// A name is made absolute and normalised only where "./" stands in it; the
// pair is looked for eight places a step, so it is put at every place of
// names of up to three steps, beside the pair the other way round.
TEST_F(NUXUtilsFileSystemTest, ExpandsANameOnlyWhereItHoldsADotSlash)
{
    for (size_t size = 2; size <= 26; ++size)
        for (size_t at = 1; at < size; ++at) {
            // "./" as a folder of its own ("/./"), or a leading one.
            UnicodeString name(size, u'x');
            // With at = 1 the dot below overwrites this slash and the name begins with "./"; with
            // at = 2 it doubles as the slash in front of the dot.
            name[0] = u'/';
            if (at >= 2)
                name[at - 2] = u'/';
            name[at - 1] = u'.';
            name[at] = u'/';
            const UnicodeString expanded = ExpandFileName(name);
            // Makes sure the plain function does change this name; otherwise the next check could
            // pass without any expansion.
            ASSERT_NE(expanded, name);
            EXPECT_EQ(WideExpandFileName(UnicodeString(name)), expanded) << StringToUtf8(name);
            // Swapping the two characters leaves "/.", and such a name has to come back as it is,
            // even where the swap puts two slashes side by side.
            std::swap(name[at - 1], name[at]);
            EXPECT_EQ(WideExpandFileName(UnicodeString(name)), name) << StringToUtf8(name);
        }
}

TEST_F(NUXUtilsFileSystemTest, ValidatesAndComparesNames)
{
    // The quote turns into an apostrophe, the other forbidden characters into the given one, each
    // for itself: ">:" gives two underscores.
    EXPECT_EQ(WideValidateFileName(u"a\"b<c>:d/e\\f", u'_'), u"a'b_c__d_e_f");
    EXPECT_EQ(WideValidateFileName(u"..", u'_'), u"__") << "never the parent folder";
    // Replacing the dot by the dot asked for would give "." again, so "_" is expected instead.
    EXPECT_EQ(WideValidateFileName(u".", u'.'), u"_");
    EXPECT_EQ(WideValidateFileName(u"..a", u'_'), u"..a");

    // Runs of digits compare as numbers, so 2 comes before 10.
    EXPECT_LT(WideCompareFileNames(u"/a/file2", u"/a/file10"), 0);
    EXPECT_LT(WideCompareFileNames(u"/a/z", u"/b/a"), 0) << "folders first";
    EXPECT_NE(WideCompareFileNames(u"/a/x", u"/a/X"), 0) << "names are exact";
    EXPECT_EQ(WideCompareFileNames(u"/a/x", u"/a/x"), 0);

    UnicodeString path = u"/music/rock/";
    // The path is cut back in place to the last folder both names share.
    EXPECT_TRUE(WideReduceToCommonPath(path, u"/music/pop/x.mp3"));
    EXPECT_EQ(path, u"/music/");
    // The comparison is exact, so "Music" and "music" differ and only the root is left.
    path = u"/Music/";
    EXPECT_TRUE(WideReduceToCommonPath(path, u"/music/x"));
    EXPECT_EQ(path, u"/");
    // With nothing in common, not even a root, the call returns false and empties the path.
    path = u"a/b/";
    EXPECT_FALSE(WideReduceToCommonPath(path, u"c/d"));
    EXPECT_EQ(path, u"");
}

TEST_F(NUXUtilsFileSystemTest, QueriesFiles)
{
    Make(u"Song.mp3", "12345");
    Make(u"a");
    Make(u"ab", "123");
    EXPECT_TRUE(WideFileExists(Path(u"Song.mp3")));
    EXPECT_FALSE(WideFileExists(Path(u"song.mp3")));
    EXPECT_TRUE(WideDirectoryExists(FDir));
    EXPECT_EQ(WideFileSize(Path(u"Song.mp3")), 5);
    EXPECT_EQ(WideFileSize(Path(u"none")), 0);
    EXPECT_EQ(WideFileGetAttr(Path(u"none")), faInvalid);
    EXPECT_EQ(WideFileGetAttr(u""), faInvalid);
    Integer attrs = 0;
    EXPECT_TRUE(WideFileGetAttr(Path(u"a"), attrs));
    EXPECT_TRUE(attrs & faArchive);

    UnicodeString name;
    Int64 size = 0;
    // The last part of the path may be just the beginning of a name: "So" finds "Song.mp3", and
    // both outputs describe the entry found.
    EXPECT_TRUE(WideGetFileInfo(Path(u"So"), &name, &size));
    EXPECT_EQ(name, u"Song.mp3");
    EXPECT_EQ(size, 5);
    EXPECT_TRUE(WideGetFileInfo(Path(u"a"), &name, &size));
    EXPECT_EQ(name, u"a") << "the exact name before longer ones";
    EXPECT_FALSE(WideGetFileInfo(Path(u"zz"), &name));
}

TEST_F(NUXUtilsFileSystemTest, OperatesOnFiles)
{
    Make(u"a.txt");
    Make(u"a (2).txt");
    // "a (2).txt" is taken, so counting goes on to 3. A name that is still free comes back
    // unchanged, as "b.txt" does.
    EXPECT_EQ(WideGetUniqueFileName(Path(u"a.txt")), Path(u"a (3).txt"));
    EXPECT_EQ(WideGetUniqueFileName(Path(u"b.txt")), Path(u"b.txt"));
    MakeDir(u"c");
    EXPECT_EQ(WideGetUniqueFileName(Path(u"c")), Path(u"c (2)")) << "a folder takes the name too";

    EXPECT_FALSE(WideRenameFile(Path(u"a.txt"), Path(u"a (2).txt"))) << "never replaces";
    EXPECT_TRUE(WideRenameFile(Path(u"a.txt"), Path(u"c/a.txt")));
    // The last argument forbids overwriting: the first copy creates d.txt, and the second fails
    // because it is there.
    EXPECT_TRUE(WideCopyFile(Path(u"c/a.txt"), Path(u"d.txt"), true));
    EXPECT_FALSE(WideCopyFile(Path(u"c/a.txt"), Path(u"d.txt"), true));
    EXPECT_TRUE(WideDeleteFile(Path(u"d.txt")));
    EXPECT_FALSE(WideDeleteFile(Path(u"d.txt")));

    EXPECT_FALSE(WideForceDirectories(u""));
    // Creates the missing parents as well and accepts the trailing delimiter.
    EXPECT_TRUE(WideForceDirectories(Path(u"x/y/z/")));
    EXPECT_TRUE(WideDirectoryExists(Path(u"x/y/z")));

    // The "." drops out and ".." takes back "b". The folders need not exist for this.
    EXPECT_EQ(WideExpandFileName(u"/a/./b/../c"), u"/a/c");
    EXPECT_EQ(WideExpandFileName(u"/a/x~1"), u"/a/x~1");
    EXPECT_EQ(WideGetCurrentDir().back(), u'/');

    // The call creates the file as well as naming it, so the test has to delete it at the end.
    UnicodeString temp = WideGetTempFileName(u"nuxtest");
    EXPECT_TRUE(WideFileExists(temp));
    EXPECT_EQ(WideExtractFilePath(temp), WideGetTempPath());
    EXPECT_TRUE(WideExtractFileName(temp).starts_with(u"nux"));
    EXPECT_TRUE(temp.ends_with(u".tmp"));
    WideDeleteFile(temp);

    EXPECT_TRUE(WideFileExists(WideGetApplicationFileName()));
    EXPECT_EQ(WideGetApplicationPath(), WideExtractFilePath(WideGetApplicationFileName()));
}

// a.mp3, b.OGG, c.txt, .hidden.mp3, a FIFO, a broken link, sub/d.mp3 and a
// link from sub back to the top.
class NUXUtilsFileSystemEnumTest : public NUXUtilsFileSystemTest {
protected:
    void SetUp() override
    {
        // The override replaces the base SetUp, so the locale is set only if it is called here.
        NUXUtilsFileSystemTest::SetUp();
        // The folder comes first because the loop below writes sub/d.mp3 into it.
        MakeDir(u"sub");
        for (const char16_t* name : {u"a.mp3", u"b.OGG", u"c.txt", u".hidden.mp3", u"sub/d.mp3"})
            Make(name);
        // The FIFO and the broken link end in .mp3 so that the mask would let them through; only
        // their kind keeps them out.
        ASSERT_EQ(mkfifo(StringToUtf8(Path(u"pipe.mp3")).c_str(), 0600), 0);
        Link("nowhere", u"broken.mp3");
        Link("..", u"sub/up");
    }

    std::vector<UnicodeString> Find(const UnicodeString& exts, TNUXFindFileObjects objects)
    {
        std::vector<UnicodeString> names;
        TNUXFindFileInfo* info = nullptr;
        // A search run to its end sets info back to nullptr by itself, as checked below. One that
        // is left early is closed with WideFindClose.
        for (bool found = WideFindFirst(FDir, exts, objects, info); found; found = WideFindNext(info)) {
            EXPECT_EQ(info->FullFileName(), FDir + info->FileName());
            names.push_back(info->FileName());
        }
        EXPECT_EQ(info, nullptr);
        return Sorted(names);
    }

    // The same through the listing, with folders marked by a trailing "/".
    std::vector<UnicodeString> List(const UnicodeString& exts, TNUXFindFileObjects objects)
    {
        std::vector<UnicodeString> names;
        EXPECT_TRUE(WideListFolder(FDir, exts, objects, [&](const UnicodeString& name, TNUXFindFileObject kind) {
            names.push_back(kind == ffoFolder ? name + u"/" : name);
        }));
        return Sorted(names);
    }
};

TEST_F(NUXUtilsFileSystemEnumTest, FindsAcceptableEntries)
{
    using V = std::vector<UnicodeString>;
    struct Case {
        const char16_t* Exts;
        TNUXFindFileObjects Objects;
        // The entries expected from Find and from List, which differ only in the "/" that List
        // adds to folders.
        V Found, Listed;
    };
    // FIFOs and broken links are system entries; folders are never filtered
    // by extension.
    const Case cases[] = {
        {u"*.mp3;*.ogg;", {ffoFile}, {u".hidden.mp3", u"a.mp3", u"b.OGG"}, {u".hidden.mp3", u"a.mp3", u"b.OGG"}},
        {u"*.mp3;", {ffoFile, ffoFolder}, {u".hidden.mp3", u"a.mp3", u"sub"}, {u".hidden.mp3", u"a.mp3", u"sub/"}},
        {u"", {ffoFolder}, {u"sub"}, {u"sub/"}},
        {u"", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Exts));
        EXPECT_EQ(Find(c.Exts, c.Objects), c.Found);
        EXPECT_EQ(List(c.Exts, c.Objects), c.Listed);
    }
    // A folder that does not exist gives false, which tells it apart from an empty one.
    EXPECT_FALSE(WideListFolder(Path(u"missing/"), {}, {ffoFile}, [](const UnicodeString&, TNUXFindFileObject) {}));

    TNUXFindFileInfo* info = nullptr;
    ASSERT_TRUE(WideFindFirst(FDir, u"*.txt;", {ffoFile}, info));
    EXPECT_EQ(info->FileObject(), ffoFile);
    EXPECT_EQ(info->FileSize(), 1);
    EXPECT_GT(info->FileLastWriteTime(), 0);
    // Ends the search after its first match and resets the caller's pointer.
    WideFindClose(info);
    EXPECT_EQ(info, nullptr);
    EXPECT_FALSE(WideFindFirst(Path(u"missing/"), {ffoFile}, info));
    EXPECT_EQ(info, nullptr);
}

TEST_F(NUXUtilsFileSystemEnumTest, EnumeratesSubFoldersFirstAndOnce)
{
    std::vector<UnicodeString> names;
    WideEnumFiles(FDir, u"*.mp3;", true, {ffoFile}, [&](TNUXFindFileInfo* info) {
        // Cuts off the top folder, so "sub/d.mp3" is left of the full name.
        names.push_back(info->FullFileName().substr(FDir.size()));
    });
    // sub/up leads back to the top, which was entered already.
    ASSERT_EQ(names.size(), 3u);
    // The sub-folder's file is reported before the top folder's own, whose order among themselves
    // is open; hence the sort of the last two.
    EXPECT_EQ(names[0], u"sub/d.mp3");
    EXPECT_EQ(Sorted({names[1], names[2]}), (std::vector<UnicodeString>{u".hidden.mp3", u"a.mp3"}));

    names.clear();
    WideEnumFiles(FDir, u"", false, {ffoFolder}, [&](TNUXFindFileInfo* info) { names.push_back(info->FileName()); });
    EXPECT_EQ(names, std::vector<UnicodeString>{u"sub"});

    // An exception from the callback stops the walk and reaches the caller unchanged.
    EXPECT_THROW(WideEnumFiles(FDir, u"", false, {ffoFile}, [](TNUXFindFileInfo*) { throw EAbort(u"stop"); }),
                 EAbort);
}

TEST_F(NUXUtilsFileSystemTest, ReadsFileDates)
{
    Make(u"f");
    const TDateTime stamp = EncodeDateTime(2021, 6, 5, 14, 30, 7, 500);
    ASSERT_TRUE(FileSetDate(Path(u"f"), stamp));
    // DOS times count seconds in twos, so 7.5 seconds is cut to 3 * 2 = 6.
    EXPECT_EQ(TNUXFileDateTimeHelper::GetLastEditingTime(Path(u"f")), EncodeDateTime(2021, 6, 5, 14, 30, 6, 0))
        << "2-second steps";
    TWin32FindData data;
    EXPECT_TRUE(TNUXFileDateTimeHelper::GetFileData(Path(u"f"), data));
    EXPECT_EQ(data.FileName, u"f");
    EXPECT_FALSE(TNUXFileDateTimeHelper::GetFileData(FDir, data)) << "folders do not count";
    EXPECT_EQ(TNUXFileDateTimeHelper::GetCreationTime(Path(u"none")), 0);
    // DOS dates run from 1980 to 2107. The day before and the day after that range both decode to
    // 0.
    EXPECT_EQ(TNUXFileDateTimeHelper::DecodeTime(EncodeDate(1979, 12, 31)), 0) << "before DOS dates";
    EXPECT_EQ(TNUXFileDateTimeHelper::DecodeTime(EncodeDate(2108, 1, 1)), 0);
}

} // namespace
