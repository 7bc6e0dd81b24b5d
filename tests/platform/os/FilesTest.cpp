/*
 * Checks the file functions against a real folder: searching, attributes, dates, copying,
 * temporary files, atomic saving and path text. Each fixture test gets a fresh temporary folder,
 * fills it with small files and links, and compares what the functions report with what is on
 * disk. Where the functions under test might hide something, such as a link or the permission
 * bits, the tests ask the system directly with lstat or stat. Two tests change TMPDIR, which is
 * shared by the whole process, and put it back at their end. The path tests at the end work on
 * text, apart from one that asks for the current folder.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "platform/os/Files.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NumberText.h"

namespace {

// Gives each test its own empty folder and short helpers that take names relative to it.
class FilesTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Asking for a temporary name also creates the file, so it has to be deleted before a
        // folder can take the name. A fatal failure here makes gtest skip the test body.
        FRoot = GetTempFileName(GetTempPath(), u"ft");
        ASSERT_TRUE(DeleteFile(FRoot));
        ASSERT_TRUE(CreateDir(FRoot));
        FRoot += u"/";
    }
    // Links are removed as links and not followed, so their targets outside the folder would
    // survive.
    void TearDown() override { std::filesystem::remove_all(StringToUtf8(FRoot)); }

    UnicodeString Path(const UnicodeString& name) const { return FRoot + name; }
    void Write(const UnicodeString& name, const std::string& bytes) const
    {
        // The stream is a temporary that closes at the end of the statement, so the bytes are
        // written out before the next call looks at the file.
        std::ofstream(StringToUtf8(Path(name)), std::ios::binary) << bytes;
    }
    std::string Read(const UnicodeString& name) const
    {
        std::ifstream in(StringToUtf8(Path(name)), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Collects the names a search yields. A result of 0 means that the record holds an entry, and
    // any other value ends the loop. The set makes the order of the folder irrelevant.
    std::set<UnicodeString> Find(const UnicodeString& mask, Integer attr) const
    {
        std::set<UnicodeString> names;
        TSearchRec rec;
        for (Integer r = FindFirst(Path(mask), attr, rec); r == 0; r = FindNext(rec))
            names.insert(rec.Name);
        FindClose(rec);
        return names;
    }

    // Files, a hidden file, a folder, a FIFO, links to a folder and to a file,
    // and a broken link.
    void MakeEntries() const
    {
        // On this platform the colon and the backslash are ordinary characters in a name, and the
        // last name checks that they are treated so. Ten bytes in each file give the size test a
        // known value.
        for (const char16_t* name : {u"a.txt", u"b.TXT", u"c.txt.bak", u".hidden", u"noext", u"x:y\\z"})
            Write(name, "1234567890");
        ASSERT_TRUE(CreateDir(Path(u"sub")));
        ASSERT_EQ(mkfifo(StringToUtf8(Path(u"pipe")).c_str(), 0600), 0);
        // The targets are relative, so they are resolved from the folder that holds the link and
        // not from the current one.
        ASSERT_EQ(symlink("sub", StringToUtf8(Path(u"link")).c_str()), 0);
        ASSERT_EQ(symlink("a.txt", StringToUtf8(Path(u"alias")).c_str()), 0);
        ASSERT_EQ(symlink("missing", StringToUtf8(Path(u"broken")).c_str()), 0);
    }

    // Ends with a slash, so a path is made by simply appending a name.
    UnicodeString FRoot;
};

TEST_F(FilesTest, EnumeratesWithMasksAndAttributes)
{
    MakeEntries();

    using Names = std::set<UnicodeString>;
    struct Case {
        const char16_t* Mask;
        Integer Attr;
        Names Expected;
    };
    // Attribute 0 yields plain visible files only; folders, hidden and system entries appear when
    // their bit is asked for. Matching is case-sensitive, and "*.*" also takes names without a
    // dot. A link counts as what it points to, so "alias" is listed as a file, while the broken
    // link and the FIFO come only with faAnyFile. The mask ".*" with faHidden leaves out "." and
    // ".." because those are folders.
    const Case cases[] = {
        {u"*.txt", 0, {u"a.txt"}},
        {u"*.TXT", 0, {u"b.TXT"}},
        {u"?.txt", 0, {u"a.txt"}},
        {u"*.txt*", 0, {u"a.txt", u"c.txt.bak"}},
        {u"*.*", 0, {u"a.txt", u"b.TXT", u"c.txt.bak", u"noext", u"x:y\\z", u"alias"}},
        {u"*", faDirectory,
         {u".", u"..", u"a.txt", u"b.TXT", u"c.txt.bak", u"noext", u"x:y\\z", u"sub", u"link", u"alias"}},
        {u"*", faAnyFile,
         {u".", u"..", u".hidden", u"a.txt", u"b.TXT", u"c.txt.bak", u"noext", u"x:y\\z", u"sub", u"link", u"alias",
          u"pipe", u"broken"}},
        {u".*", faHidden, {u".hidden"}},
        {u"noext", 0, {u"noext"}},
        {u"sub", 0, {}},
        {u"missing", faAnyFile, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Mask));
        EXPECT_EQ(Find(c.Mask, c.Attr), c.Expected);
    }

    TSearchRec rec;
    ASSERT_EQ(FindFirst(Path(u"a.txt"), 0, rec), 0);
    EXPECT_EQ(rec.Size, 10);
    EXPECT_EQ(rec.Attr, faArchive);
    EXPECT_EQ(FileGetAttr(Path(u".hidden")), faArchive | faHidden);
    EXPECT_EQ(FileGetAttr(Path(u"sub")), faDirectory);
    // A link carries the attributes of its target plus faSymLink. The broken one has no target to
    // describe and is reported as a system entry.
    EXPECT_EQ(FileGetAttr(Path(u"link")), faDirectory | faSymLink);
    EXPECT_EQ(FileGetAttr(Path(u"broken")), faSysFile | faSymLink);
    EXPECT_EQ(FileGetAttr(Path(u"pipe")) & faSysFile, faSysFile);
    EXPECT_EQ(FileGetAttr(Path(u"nothing")), faInvalid);
    EXPECT_TRUE(FileExists(Path(u"x:y\\z")));
    EXPECT_FALSE(FileExists(Path(u"sub")));
    EXPECT_TRUE(DirectoryExists(Path(u"link")));
    // A system call reads a path up to the first zero, so passing this name on unchecked would
    // find "a.txt".
    EXPECT_FALSE(FileExists(Path(u"a.txt") + u'\0' + u"x")); // no truncation at U+0000
    // A FIFO is never opened: copying it fails at once.
    EXPECT_FALSE(CopyFile(Path(u"pipe"), Path(u"copy"), false));
    EXPECT_FALSE(FileExists(Path(u"copy")));
}

// The listing's kinds are those the attributes of a search give.
TEST_F(FilesTest, ListsFolderKindsAsTheSearchSeesThem)
{
    MakeEntries();
    // The expected kinds are built from search attributes, with the system bit tested before the
    // folder bit. The fixed checks below guard against both sides being wrong in the same way.
    std::map<UnicodeString, TFolderEntryKind> expected;
    TSearchRec rec;
    for (Integer r = FindFirst(Path(u"*"), faAnyFile, rec); r == 0; r = FindNext(rec))
        if (rec.Name != u"." && rec.Name != u"..")
            expected[rec.Name] = rec.Attr & faSysFile ? fekSystem : rec.Attr & faDirectory ? fekFolder : fekFile;
    // Six files, the folder, the FIFO and three links make 11, with "." and ".." left out.
    ASSERT_EQ(expected.size(), 11u);
    EXPECT_EQ(expected[u"alias"], fekFile);
    EXPECT_EQ(expected[u"link"], fekFolder);
    EXPECT_EQ(expected[u"broken"], fekSystem);

    std::map<UnicodeString, TFolderEntryKind> listed;
    // The insertion reports false for a name already present, so an entry that is listed twice
    // fails the test.
    ASSERT_TRUE(ListFolder(FRoot, [&](UnicodeString&& name, TFolderEntryKind kind) {
        EXPECT_TRUE(listed.emplace(std::move(name), kind).second);
    }));
    EXPECT_EQ(listed, expected);

    // Cleared first so that the value checked afterwards can only come from this call. The
    // callbacks fail when run, which shows that a failed listing delivers no entries.
    errno = 0;
    EXPECT_FALSE(ListFolder(Path(u"missing"), [](UnicodeString&&, TFolderEntryKind) { FAIL(); }));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(ListFolder(Path(u"a.txt"), [](UnicodeString&&, TFolderEntryKind) { FAIL(); }));
    EXPECT_FALSE(ListFolder(u"", [](UnicodeString&&, TFolderEntryKind) { FAIL(); }));
}

TEST_F(FilesTest, ReadOnlyAttributeAndSizes)
{
    Write(u"f", "abc");
    EXPECT_EQ(GetFileSize(Path(u"f")), 3);
    // A missing file gives -1, which keeps it apart from an empty file with size 0.
    EXPECT_EQ(GetFileSize(Path(u"none")), -1);
    ASSERT_TRUE(FileSetAttr(Path(u"f"), faReadOnly));
    EXPECT_EQ(FileGetAttr(Path(u"f")), faArchive | faReadOnly);
    ASSERT_TRUE(FileSetAttr(Path(u"f"), faNormal));
    EXPECT_EQ(FileGetAttr(Path(u"f")), faArchive);
}

TEST_F(FilesTest, FileDatesRoundTrip)
{
    Write(u"f", "x");
    // The whole part counts days from 30 December 1899, and the fraction is the time of day: 0.5
    // is noon, and 7 / 86400 adds seven seconds.
    const TDateTime when = 45000.5 + 1.0 / 86400 * 7; // 2023-03-15 12:00:07 local
    ASSERT_TRUE(FileSetDate(Path(u"f"), when));
    TDateTime age = 0;
    ASSERT_TRUE(FileAge(Path(u"f"), age));
    // The tolerance of 1e-8 days is just under a millisecond, so a date that is off by one second
    // fails.
    EXPECT_NEAR(age, when, 1e-8);
    // The search record holds the date in two forms. TimeStamp keeps the odd second, while Time
    // counts years from 1980, so 2023 becomes 43, and halves the seconds, so 7 becomes 3.
    TSearchRec rec;
    ASSERT_EQ(FindFirst(Path(u"f"), 0, rec), 0);
    EXPECT_NEAR(rec.TimeStamp, when, 1e-8);
    // DOS date: 2023-03-15 12:00:06 (two-second steps).
    EXPECT_EQ(Cardinal(rec.Time), (43u << 25) | (3u << 21) | (15u << 16) | (12u << 11) | (0u << 5) | 3u);
    EXPECT_FALSE(FileAge(FRoot, age));
    // Going to local time and back cancels the zone offset, so the check doesn't depend on the
    // machine's time zone.
    EXPECT_EQ(LocalDateTimeToUnixTime(UnixTimeToLocalDateTime(1700000000)), 1700000000);
}

TEST_F(FilesTest, CopyMoveRenameDelete)
{
    Write(u"a", "first");
    Write(u"b", "second");
    // An old date makes it visible that a copy takes over the date of its source; a file just
    // written would carry the current time.
    ASSERT_TRUE(FileSetDate(Path(u"a"), 44000.25));

    // The last argument refuses an existing target when true and allows replacement when false.
    // The refused copy must leave the target's contents as they were.
    EXPECT_FALSE(CopyFile(Path(u"a"), Path(u"b"), true));
    EXPECT_EQ(Read(u"b"), "second");
    ASSERT_TRUE(CopyFile(Path(u"a"), Path(u"b"), false));
    EXPECT_EQ(Read(u"b"), "first");
    TDateTime age = 0;
    ASSERT_TRUE(FileAge(Path(u"b"), age));
    EXPECT_NEAR(age, 44000.25, 1e-8);
    ASSERT_TRUE(CopyFile(Path(u"a"), Path(u"c"), true));
    EXPECT_FALSE(CopyFile(Path(u"none"), Path(u"d"), false));
    EXPECT_FALSE(CopyFile(Path(u"a"), Path(u"nofolder/d"), false));

    EXPECT_FALSE(RenameFile(Path(u"a"), Path(u"b"))); // never replaces
    EXPECT_EQ(Read(u"a"), "first");
    ASSERT_TRUE(RenameFile(Path(u"a"), Path(u"renamed")));
    EXPECT_FALSE(FileExists(Path(u"a")));
    ASSERT_TRUE(MoveFile(Path(u"renamed"), Path(u"moved")));
    EXPECT_EQ(Read(u"moved"), "first");

    // Creates each missing level and accepts a trailing slash. A folder that already exists counts
    // as success.
    ASSERT_TRUE(ForceDirectories(Path(u"x/y/z/")));
    EXPECT_TRUE(DirectoryExists(Path(u"x/y/z")));
    EXPECT_TRUE(ForceDirectories(Path(u"x/y")));
    EXPECT_FALSE(ForceDirectories(u""));
    EXPECT_FALSE(ForceDirectories(Path(u"moved/sub"))); // a file stands in the way
    // Only an empty folder can be removed, and this one still holds "y". The next check, that
    // DeleteFile refuses a folder, has to come before "z" is removed.
    EXPECT_FALSE(RemoveDir(Path(u"x")));
    EXPECT_FALSE(DeleteFile(Path(u"x/y/z")));
    EXPECT_TRUE(RemoveDir(Path(u"x/y/z")));
    EXPECT_TRUE(DeleteFile(Path(u"moved")));
    EXPECT_FALSE(DeleteFile(Path(u"moved")));

    // No temporary files are left behind.
    EXPECT_EQ(Find(u"*.tmp", faAnyFile), std::set<UnicodeString>());
}

TEST_F(FilesTest, ThePrivateTemporaryFolderIsTheUsersOwnOrRefused)
{
    const char* old = std::getenv("TMPDIR");
    // The text is copied because setenv may invalidate the pointer. Afterwards the pointer only
    // tells whether the variable was set at all.
    const std::string saved = old ? old : "";
    setenv("TMPDIR", StringToUtf8(FRoot).c_str(), 1);
    // The effective user id is part of the name, so users who share a temporary folder get
    // separate ones.
    const UnicodeString own = Path(u"app-" + IntToStr(Int64(geteuid())));
    EXPECT_EQ(GetPrivateTempPath(u"app"), own + u"/");
    struct stat info;
    // lstat describes the entry itself, where stat would follow a link and show the mode of its
    // target.
    ASSERT_EQ(lstat(StringToUtf8(own).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(GetPrivateTempPath(u"app"), own + u"/"); // again: the same folder

    // Open to others, or a link planted under the name: never used.
    ASSERT_EQ(chmod(StringToUtf8(own).c_str(), 0755), 0);
    // The folder was accepted a moment ago; only its mode has changed since. It is refused, not
    // tightened again.
    EXPECT_THROW(GetPrivateTempPath(u"app"), EInOutError);
    ASSERT_TRUE(CreateDir(Path(u"elsewhere")));
    // The target belongs to the user and has the right mode, so the link itself is the only
    // possible reason for the refusal.
    ASSERT_EQ(chmod(StringToUtf8(Path(u"elsewhere")).c_str(), 0700), 0);
    const UnicodeString linked = Path(u"link-" + IntToStr(Int64(geteuid())));
    ASSERT_EQ(symlink("elsewhere", StringToUtf8(linked).c_str()), 0);
    EXPECT_THROW(GetPrivateTempPath(u"link"), EInOutError);

    if (old)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

TEST_F(FilesTest, AnExclusiveCreateReplacesTheNameAndWritesThroughNoLink)
{
    // A file, a link to a missing target and a link to a file at the name:
    // each gives way to a new private file, and no target is touched.
    Write(u"victim", "old");
    Write(u"taken", "old");
    ASSERT_EQ(symlink(StringToUtf8(Path(u"missing")).c_str(), StringToUtf8(Path(u"dangling")).c_str()), 0);
    ASSERT_EQ(symlink(StringToUtf8(Path(u"victim")).c_str(), StringToUtf8(Path(u"linked")).c_str()), 0);
    for (const char16_t* name : {u"new", u"taken", u"dangling", u"linked"}) {
        SCOPED_TRACE(StringToUtf8(name));
        // The result is an open descriptor that the caller owns and has to close.
        const int fd = CreateFileExclusive(Path(name));
        ASSERT_GE(fd, 0);
        EXPECT_EQ(write(fd, "new", 3), 3);
        close(fd);
        struct stat info;
        ASSERT_EQ(lstat(StringToUtf8(Path(name)).c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_EQ(Read(name), "new");
    }
    // Writing through the dangling link would have created this file, and writing through the
    // other link would have changed "victim".
    EXPECT_FALSE(FileExists(Path(u"missing")));
    EXPECT_EQ(Read(u"victim"), "old");

    EXPECT_THROW(CreateFileExclusive(Path(u"no/such/folder")), EOSError);
    EXPECT_THROW(CreateFileExclusive(u""), EOSError);
}

TEST_F(FilesTest, TemporaryNamesAreUniqueAndCreated)
{
    std::set<UnicodeString> names;
    for (int i = 0; i < 50; ++i) {
        UnicodeString name = GetTempFileName(FRoot, u"orvo");
        // Only the first three characters of the prefix are used, so "orvo" becomes "orv".
        EXPECT_EQ(name.substr(0, FRoot.size() + 3), FRoot + u"orv");
        EXPECT_EQ(ExtractFileExt(name), u".tmp");
        // The empty file reserves the name. The files stay in place during the loop, so a repeated
        // name would have to collide with one of them.
        EXPECT_EQ(GetFileSize(name), 0);
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 50u);
    EXPECT_THROW(GetTempFileName(Path(u"missing"), u"x"), EOSError);

    const char* old = std::getenv("TMPDIR");
    std::string saved = old ? old : "";
    // The folder "t" doesn't exist. The path is still returned with a slash added, so a caller
    // can't take the result as proof that the folder is there.
    setenv("TMPDIR", StringToUtf8(Path(u"t")).c_str(), 1);
    EXPECT_EQ(GetTempPath(), Path(u"t/"));
    unsetenv("TMPDIR");
    EXPECT_EQ(GetTempPath(), u"/tmp/");
    if (old)
        setenv("TMPDIR", saved.c_str(), 1);
}

TEST_F(FilesTest, AtomicSaveKeepsTheOldFileOnFailure)
{
    Write(u"doc.ini", "old");
    // A mode unlike that of a newly created file shows later whether saving carries the
    // permissions over.
    chmod(StringToUtf8(Path(u"doc.ini")).c_str(), 0640);
    // The writer receives the name of a temporary file, not of the document. Leaving half the data
    // there and raising stands for a full disk in the middle of a save.
    auto failing = [](const UnicodeString& tempName) {
        std::ofstream(StringToUtf8(tempName)) << "partial";
        throw EWriteError(SWriteError);
    };
    EXPECT_THROW(SaveFileAtomically(Path(u"doc.ini"), failing), EWriteError);
    EXPECT_EQ(Read(u"doc.ini"), "old");
    // Removing the folder bit drops "." and "..". Anything left over from the failed save would
    // appear here, whatever its name.
    EXPECT_EQ(Find(u"*", faAnyFile & ~faDirectory), std::set<UnicodeString>{u"doc.ini"});

    SaveFileAtomically(Path(u"doc.ini"), [](const UnicodeString& tempName) {
        std::ofstream(StringToUtf8(tempName)) << "new";
    });
    EXPECT_EQ(Read(u"doc.ini"), "new");
    struct stat st;
    ASSERT_EQ(stat(StringToUtf8(Path(u"doc.ini")).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // Through a link, the linked file is saved and the link stays.
    ASSERT_EQ(symlink("doc.ini", StringToUtf8(Path(u"alias.ini")).c_str()), 0);
    // This overload takes the bytes themselves. Replacing the name as given would turn the link
    // into a regular file, so the link has to be resolved before the save.
    SaveFileAtomically(Path(u"alias.ini"), std::string_view("bytes"));
    EXPECT_EQ(Read(u"doc.ini"), "bytes");
    EXPECT_EQ(FileGetAttr(Path(u"alias.ini")) & faSymLink, faSymLink);

    EXPECT_THROW(SaveFileAtomically(Path(u"missing/doc.ini"), std::string_view("x")), EOSError);
    EXPECT_THROW(SaveFileAtomically(FRoot, std::string_view("x")), EOSError);

    // The backup goes under the same name with the extension .bak. A missing source is reported as
    // false and raises nothing.
    ASSERT_TRUE(BackupFile(Path(u"doc.ini")));
    EXPECT_EQ(Read(u"doc.bak"), "bytes");
    EXPECT_FALSE(BackupFile(Path(u"none.ini")));
    EXPECT_EQ(Find(u"*.tmp", faAnyFile), std::set<UnicodeString>());
}

TEST(FilePathsTest, PathText)
{
    using Fn = UnicodeString (*)(const UnicodeString&);
    struct Case {
        Fn Function;
        const char16_t* Name;
        const char16_t* Input;
        const char16_t* Expected;
    };
    // Only the slash separates folders, so a Windows path is one long file name and there is never
    // a drive. A dot in a folder name starts no extension, but the leading dot of ".config" does.
    // Expanding "/../x/.." stops at the root, since nothing lies above it.
    const Case cases[] = {
        {ExtractFilePath, u"path", u"/a/b.txt", u"/a/"},
        {ExtractFilePath, u"path", u"b.txt", u""},
        {ExtractFileDir, u"dir", u"/a/b.txt", u"/a"},
        {ExtractFileDir, u"dir", u"/b.txt", u"/"},
        {ExtractFileDir, u"dir", u"b.txt", u""},
        {ExtractFileName, u"name", u"/a/b.txt", u"b.txt"},
        {ExtractFileName, u"name", u"C:\\skins\\x.ovk", u"C:\\skins\\x.ovk"},
        {ExtractFileName, u"name", u"/a/", u""},
        {ExtractFileExt, u"ext", u"/a/x.tar.gz", u".gz"},
        {ExtractFileExt, u"ext", u"/a.b/c", u""},
        {ExtractFileExt, u"ext", u"/a/.config", u".config"},
        {ExtractFileDrive, u"drive", u"/a/b", u""},
        {IncludeTrailingPathDelimiter, u"include", u"/a", u"/a/"},
        {IncludeTrailingPathDelimiter, u"include", u"/a/", u"/a/"},
        {IncludeTrailingPathDelimiter, u"include", u"", u""},
        {ExcludeTrailingPathDelimiter, u"exclude", u"/a/", u"/a"},
        {ExcludeTrailingPathDelimiter, u"exclude", u"/a", u"/a"},
        {ExpandFileName, u"expand", u"/a/./b/../c", u"/a/c"},
        {ExpandFileName, u"expand", u"/a//b/", u"/a/b/"},
        {ExpandFileName, u"expand", u"/../x/..", u"/"},
        {NativePath, u"native", u"Skins\\Dark\\a.png", u"Skins/Dark/a.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.Function(c.Input), c.Expected) << StringToUtf8(c.Name) << " of " << StringToUtf8(c.Input);
    EXPECT_EQ(ChangeFileExt(u"/a/x.txt", u".bak"), u"/a/x.bak");
    EXPECT_EQ(ChangeFileExt(u"/a.b/x", u".bak"), u"/a.b/x.bak");
    // A relative name is placed below the current folder before the dots are resolved, so "x/../y"
    // ends as "y" in that folder.
    EXPECT_EQ(ExpandFileName(u"x/../y"), GetCurrentDir() + u"/y");
    EXPECT_TRUE(FileNameMatchesMask(u"abc", u"a*c*"));
    EXPECT_FALSE(FileNameMatchesMask(u"abc", u"a?"));
    EXPECT_TRUE(FileNameMatchesMask(u"noext", u"*.*"));
}

// Names from a file's contents must not reach outside the folder they are
// written into.
TEST(FilePathsTest, PlainFileNamesStayInTheirFolder)
{
    // Two dots are harmless as part of a longer name; only a name that consists of one or two dots
    // alone is refused.
    for (const char16_t* name : {u"Schema.xml", u"a b.png", u"..hidden", u"x..y", u".config"})
        EXPECT_TRUE(IsPlainFileName(name)) << StringToUtf8(name);
    // Backslashes and colons are refused although they are legal here, because they would separate
    // folders or name a drive on Windows.
    for (const char16_t* name : {u"", u".", u"..", u"../up.png", u"a/b.png", u"/etc/passwd", u"a\\b.png",
                                 u"..\\up.png", u"C:x.png", u"Images/"})
        EXPECT_FALSE(IsPlainFileName(name)) << StringToUtf8(name);
}

} // namespace
