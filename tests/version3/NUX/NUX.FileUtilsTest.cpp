/*
 * Exercises path parsing, file streams, file dates, directory routines and file search, partly on
 * plain strings and partly on real files. Except for the temporary stream, the tests that touch
 * the disk make a TTestFolder first, fill it under its Native names, and hand the Path form of the
 * same names to the routines. Streams are held in unique_ptr, so each closes when its scope ends.
 * Within a test the order counts, as later checks build on the files and positions left by earlier
 * ones.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <vector>

#include "platform/os/Files.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Graphics.h"
#include "tests/support/TestFolder.h"
#include "version3/NUX/NUX.FileUtils.h"

namespace v3 {
namespace {

void WriteTestFile(const std::string& AName, std::string_view ABytes)
{
    // The stream is a temporary, so it is flushed and closed when the statement ends, before
    // anything else opens the file. An existing file is emptied first. The folder must already
    // exist, since a failed open goes unreported here.
    std::ofstream(AName, std::ios::binary) << ABytes;
}

TEST(V3NUXFileUtilsTest, FileNames)
{
    EXPECT_EQ(WideExtractFileName(u"/music/a.mp3"), u"a.mp3");
    EXPECT_EQ(WideExtractFilePath(u"/music/a.mp3"), u"/music/");
    EXPECT_EQ(WideExtractFileDir(u"/file.txt"), u"/") << "the root keeps its delimiter";
    EXPECT_EQ(WideExtractFileDir(u"/dir/file.txt"), u"/dir");
    EXPECT_EQ(WideExtractFileExt(u"archive.tar.gz"), u".gz");
    EXPECT_EQ(WideExtractFileExt(u"archive.tar.gz", true), u".tar.gz");
    // The dot belongs to the folder, ahead of the last delimiter, so the name itself has no
    // extension.
    EXPECT_EQ(WideExtractFileExt(u"dir.name/file"), u"");
    // A space right after the dot keeps it from starting an extension.
    EXPECT_EQ(WideExtractFileExt(u"my file. txt"), u"");
    EXPECT_EQ(WideExtractFileExtUpperNoDot(u"a.Ogg"), u"OGG");
    EXPECT_TRUE(WideHasDoubleExt(u"a.tar.gz"));
    EXPECT_FALSE(WideHasDoubleExt(u"a.gz"));
    EXPECT_EQ(WideChangeFileExt(u"a.tar.gz", u".zip", true), u"a.zip");
    EXPECT_EQ(WideChangeFileExt(u"noext", u".ini"), u"noext.ini");
    EXPECT_EQ(WideExtractFileNameWithoutExt(u"/x/song.mp3"), u"song");
    EXPECT_EQ(WideExtractFolderName(u"/a/b/"), u"b");
    EXPECT_EQ(WideExtractParentFolderName(u"/a/b/c.txt"), u"b");
    // An empty path stays empty; adding the delimiter would turn it into the root.
    EXPECT_EQ(WideIncludeTrailingPathDelimiter(u""), u"");
    EXPECT_EQ(WideIncludeTrailingPathDelimiter(u"/a"), u"/a/");
    // Each of the five characters : ? " " / becomes one underscore, so the length stays 9.
    EXPECT_EQ(WideValidateFileName(u"a:b?\"c\"/d"), u"a_b__c__d");
    // Positions count from 1: in a/b.c the dot, the last of either delimiter, is at 4.
    EXPECT_EQ(WideLastDelimiter(u"/.", u"a/b.c"), 4);
    EXPECT_TRUE(WideIsMaskListContainsExt(u"*.mp3;*.ogg;", u".OGG"));
    EXPECT_FALSE(WideIsMaskListContainsExt(u"*.mp3", u".mp3")) << "an entry ends with ;";
    // The extension has to match from its dot on; looking for the tail "mp3;" alone would find it
    // here.
    EXPECT_FALSE(WideIsMaskListContainsExt(u"*.xmp3;", u".mp3"));
    EXPECT_TRUE(WideIsURL(u"http://x"));
    EXPECT_FALSE(WideIsURL(u"/tmp://x"));
    UnicodeString folder = u"/music/rock/live/";
    // Folders compare without regard to case, but the result keeps the first argument's spelling:
    // /music/ is what it shares with /Music/pop/.
    EXPECT_TRUE(WideShrinkPathTo(folder, u"/Music/pop/a.mp3"));
    EXPECT_EQ(folder, u"/music/");
    folder = u"/a/";
    EXPECT_FALSE(WideShrinkPathTo(folder, u"b/c"));
}

TEST(V3NUXFileUtilsTest, FileStreams)
{
    TTestFolder folder;
    // A missing file does not make the constructor throw; callers have to ask IsOpened, while
    // OpenFileForRead signals the same case with a null pointer.
    std::unique_ptr<TNUXFileStream> missing(New<TNUXFileStream>(folder.Path("none"), NUXFileModeRead));
    EXPECT_FALSE(missing->IsOpened());
    EXPECT_EQ(missing->Size(), 0);
    EXPECT_EQ(OpenFileForRead(folder.Path("none")), nullptr);

    WriteTestFile(folder.Native("data"), "0123456789");
    // The clip starts at byte 3 and asks for 100, but the file has 10 bytes, so 10 - 3 = 7 remain.
    std::unique_ptr<TNUXClippedFileStream> clipped(New<TNUXClippedFileStream>(folder.Path("data"), 3, 100));
    EXPECT_EQ(clipped->Size(), 7);
    char buffer[16] = {};
    // Positions are relative to the clip: 5 here is byte 8 of the file, which leaves "89".
    clipped->SetPosition(5);
    EXPECT_EQ(clipped->Read(buffer, 16), 2);
    EXPECT_EQ(std::string(buffer, 2), "89");
    // The clipped stream refuses a write by returning 0, unlike the mapped stream below, which
    // throws.
    EXPECT_EQ(clipped->Write("x", 1), 0);
    // A clip that starts past the end has size 0, not 10 - 20.
    std::unique_ptr<TNUXClippedFileStream> beyond(New<TNUXClippedFileStream>(folder.Path("data"), 20, 5));
    EXPECT_EQ(beyond->Size(), 0);

    std::unique_ptr<TNUXMappedFileStream> mapped(New<TNUXMappedFileStream>(folder.Path("data")));
    mapped->SetPosition(8);
    EXPECT_EQ(mapped->Read(buffer, 16), 2);
    EXPECT_EQ(mapped->Read(buffer, 16), 0) << "the end reads nothing";
    EXPECT_EQ(mapped->Read(buffer, 0), 0);
    EXPECT_THROW(mapped->Write("x", 1), Exception);
    // Cut short behind its back, the file fails a read instead of the process.
    std::unique_ptr<TNUXMappedFileStream> cut(New<TNUXMappedFileStream>(folder.Path("data")));
    // The stream was opened while the file had 10 bytes. The first read gets bytes 2 and 3 of the
    // 4 left; the next starts at 4, within the old size but past the new end, so it throws instead
    // of returning 0 as at an ordinary end.
    ASSERT_EQ(truncate(folder.Native("data").c_str(), 4), 0);
    cut->SetPosition(2);
    EXPECT_EQ(cut->Read(buffer, 4), 2);
    EXPECT_THROW(cut->Read(buffer, 2), Exception);
}

TEST(V3NUXFileUtilsTest, MappedStreamCrossesItsWindow)
{
    TTestFolder folder;
    std::string data(3 << 20, '\0');
    // The pattern repeats every 1280 bytes, which divides neither 4096 nor 1 MiB, so a view mapped
    // one page or one MiB off shows up as wrong data.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = char(i * 7 / 5);
    WriteTestFile(folder.Native("big"), data);
    std::unique_ptr<TNUXMappedFileStream> mapped(New<TNUXMappedFileStream>(folder.Path("big")));
    std::string read(data.size(), '\0');
    mapped->SetPosition(1000);
    // The request is 1000 bytes longer than what is left, so this single read also checks the
    // clipping at the end.
    EXPECT_EQ(mapped->Read(read.data(), Int64(read.size())), Int64(data.size()) - 1000);
    EXPECT_EQ(read.substr(0, data.size() - 1000), data.substr(1000));

    // Each read in turn on one stream, so the views before it are kept or
    // replaced as a reader's seeks leave them.
    struct TCase {
        Int64 Position, Count;
    };
    const TCase cases[] = {
        {10, 4},                        // a small first view
        {20, 40000},                    // beyond that view's end
        {5, 3},                         // back behind the view
        {4090, 12},                     // across a page
        {(1 << 20) - 3, 9},             // across the first MiB
        {100, (1 << 20) - 1},           // just under a whole view, from within one
        {(2 << 20) + 17, (1 << 20) - 1}, // just under a whole view, up to the end
        {Int64(data.size()) - 5, 100},  // clipped at the end
    };
    for (const TCase& c : cases) {
        mapped->SetPosition(c.Position);
        // Only the last two cases are clipped: the final one asks for 100 bytes with 5 left, and
        // the one before it runs 16 bytes past the end.
        const Int64 expected = std::min(c.Count, Int64(data.size()) - c.Position);
        ASSERT_EQ(mapped->Read(read.data(), c.Count), expected) << c.Position;
        EXPECT_EQ(mapped->Position(), c.Position + expected);
        // The buffer is shared by all reads, so just the first expected bytes are compared; those
        // after them are left over from earlier cases.
        EXPECT_EQ(read.compare(0, size_t(expected), data, size_t(c.Position), size_t(expected)), 0) << c.Position;
    }
}

TEST(V3NUXFileUtilsTest, TemporaryFileGoesWithItsStream)
{
    UnicodeString name;
    {
        std::unique_ptr<TNUXTemporaryFileStream> stream(New<TNUXTemporaryFileStream>(u"v3t"));
        // The name is kept outside the block, because it is needed after the stream has been
        // destroyed.
        name = stream->FileName();
        EXPECT_TRUE(stream->IsOpened());
        EXPECT_TRUE(WideFileExists(name));
    }
    EXPECT_FALSE(WideFileExists(name));
}

TEST(V3NUXFileUtilsTest, FileDates)
{
    TTestFolder folder;
    WriteTestFile(folder.Native("f"), "x");
    struct TCase {
        TDateTime Time;
        TDateTime Expected;
    };
    // DOS times count seconds in steps of two and years from 1980. So 7.5 seconds come back as 6,
    // while 1975 cannot be put in that form and keeps its odd second 3.
    const TCase cases[] = {
        {EncodeDateTime(2001, 2, 3, 4, 5, 7, 500), EncodeDateTime(2001, 2, 3, 4, 5, 6, 0)}, // 2 seconds
        {EncodeDateTime(1975, 6, 1, 12, 0, 3, 0), EncodeDateTime(1975, 6, 1, 12, 0, 3, 0)}, // no DOS form
    };
    for (const TCase& c : cases) {
        ASSERT_TRUE(FileSetDate(folder.Path("f"), c.Time));
        // The unit is a day, so 1e-8 is a little under a millisecond: enough for floating-point
        // error, too little to hide a lost second.
        EXPECT_NEAR(TNUXFileDateTimeHelper::GetLastWriteTime(folder.Path("f")), c.Expected, 1e-8);
    }
    // Zero stands for "no date", for an existing folder as well as for a missing file.
    EXPECT_EQ(TNUXFileDateTimeHelper::GetLastWriteTime(folder.Dir()), 0);
    EXPECT_EQ(TNUXFileDateTimeHelper::GetCreationTime(folder.Path("none")), 0);
}

TEST(V3NUXFileUtilsTest, FileSystem)
{
    TTestFolder folder;
    EXPECT_TRUE(WideForceDirectories(folder.Path("a/b")));
    EXPECT_FALSE(WideForceDirectories(u""));
    EXPECT_TRUE(WideDirectoryExists(folder.Path("a/b")));
    WriteTestFile(folder.Native("a/s.txt"), "12345");
    EXPECT_EQ(WideGetFileSize(folder.Path("a/s.txt")), 5);
    // The number goes before the extension and starts at 2; a name not yet taken comes back
    // unchanged.
    EXPECT_EQ(WideMakeUniqueFileName(folder.Path("a/s.txt")), folder.Path("a/s (2).txt"));
    EXPECT_EQ(WideMakeUniqueFileName(folder.Path("a/t.txt")), folder.Path("a/t.txt"));
    EXPECT_TRUE(WideRenameFile(folder.Path("a/s.txt"), folder.Path("a/b/s.txt")));
    EXPECT_TRUE(WideFileExists(folder.Path("a/b/s.txt")));
    EXPECT_TRUE(WideDeleteFile(folder.Path("a/b/s.txt")));
    // A missing file reports 0, the same as an empty one, so the size cannot tell whether a file
    // exists.
    EXPECT_EQ(WideGetFileSize(folder.Path("a/b/s.txt")), 0);
    EXPECT_EQ(WideGetTempPath().back(), u'/');
    EXPECT_FALSE(ApplicationFileName().empty());
    EXPECT_EQ(WideGetApplicationPath().back(), u'/');
    Cardinal serial = 0;
    UnicodeString label;
    EXPECT_FALSE(WideGetVolumeLabel(u'C', serial, label));
    EXPECT_EQ(WideGetDriveDisplayName(u"/media/stick", u"Removable"), u"Removable (/media/stick)");
    EXPECT_EQ(WideGetDriveDisplayName(u"", u"Disk"), u"Disk ()");
}

TEST(V3NUXFileUtilsTest, PathsForDisplayLoseFolderNamesUntilTheyFit)
{
    // The bitmap is here only to supply a canvas that can measure text.
    TBitmap bitmap;
    bitmap.SetSize(10, 10);
    TCanvas* canvas = bitmap.Canvas();
    const UnicodeString path = u"/home/aaaa/bbbb/file.txt";
    // Folder names give way to "..." from the left. In the last case the room is that of a single
    // "/", yet the result stops at the file name and is wider than asked.
    const struct {
        const char16_t* Fits;
        const char16_t* Shown;
    } cases[] = {
        {u"/home/aaaa/bbbb/file.txt", u"/home/aaaa/bbbb/file.txt"},
        {u"/.../aaaa/bbbb/file.txt", u"/.../aaaa/bbbb/file.txt"},
        {u"/.../.../.../file.txt", u"/.../.../.../file.txt"},
        {u"/", u"/.../.../.../file.txt"}, // the file name always stays
    };
    for (const auto& c : cases) {
        UnicodeString shown = path;
        // The room is measured on the same canvas that does the shortening, so the expected
        // strings do not depend on a particular font width. The path is changed in place, hence
        // the fresh copy for each case.
        WideShortenPathForDisplay(canvas, canvas->TextWidth(c.Fits), shown);
        EXPECT_EQ(shown, c.Shown) << "room for " << StringToUtf8(c.Fits);
    }
    UnicodeString bare = u"file.txt";
    WideShortenPathForDisplay(canvas, 1, bare);
    EXPECT_EQ(bare, u"file.txt") << "no folder to cut";
}

TEST(V3NUXFileUtilsTest, FileSearchKeepsKindsAndExtensions)
{
    TTestFolder folder;
    WideForceDirectories(folder.Path("sub.mp3"));
    WriteTestFile(folder.Native("a.MP3"), "123");
    WriteTestFile(folder.Native("b.ogg"), "");
    WriteTestFile(folder.Native(".hidden.mp3"), "");
    // A pipe matches the mask but is neither a regular file nor a folder, so no search below may
    // return it.
    ASSERT_EQ(mkfifo(folder.Native("pipe.mp3").c_str(), 0600), 0);
    const auto names = [&](const UnicodeString& AMasks, Integer AKinds) {
        std::vector<UnicodeString> result;
        WideEnumFiles(folder.Path(""), AMasks, AKinds, [&](const UnicodeString& AName) { result.push_back(AName); });
        // Directory order is not fixed, so names are sorted before they are compared.
        std::sort(result.begin(), result.end());
        return result;
    };
    using TNames = std::vector<UnicodeString>;
    EXPECT_EQ(names(u"*.mp3;", NUXFindFiles), (TNames{folder.Path(".hidden.mp3"), folder.Path("a.MP3")}));
    EXPECT_EQ(names(u"", NUXFindFiles),
              (TNames{folder.Path(".hidden.mp3"), folder.Path("a.MP3"), folder.Path("b.ogg")}));
    // The masks apply to files alone: sub.mp3 is listed although *.ogg; does not fit it.
    EXPECT_EQ(names(u"*.ogg;", NUXFindFolders), (TNames{folder.Path("sub.mp3")}));
    EXPECT_EQ(names(u"*.wav;", NUXFindFiles), TNames{});

    std::unique_ptr<TNUXFindFileInfo> info;
    // Three entries qualify: the two mp3 files and the folder. WideFindFirst takes one and two
    // WideFindNext calls the rest; the third fails and resets info, so no separate close is
    // needed.
    ASSERT_TRUE(WideFindFirst(folder.Path(""), u"*.mp3;", NUXFindFiles | NUXFindFolders, info));
    EXPECT_TRUE(WideFindNext(info));
    EXPECT_TRUE(WideFindNext(info));
    EXPECT_FALSE(WideFindNext(info));
    EXPECT_EQ(info, nullptr);
    EXPECT_FALSE(WideFindFirst(folder.Path("missing"), u"", NUXFindFiles, info));
    EXPECT_EQ(info, nullptr);

    UnicodeString name;
    Int64 size = 0;
    EXPECT_TRUE(WideFindFile(folder.Path("a.MP3"), name, size));
    EXPECT_EQ(name, folder.Path("a.MP3"));
    EXPECT_EQ(size, 3);
    // The name is taken literally: as a mask, ?.MP3 would have found a.MP3.
    EXPECT_FALSE(WideFindFile(folder.Path("?.MP3"), name, size));
    EXPECT_FALSE(WideFindFile(folder.Path("c.mp3"), name, size));
}

} // namespace
} // namespace v3
