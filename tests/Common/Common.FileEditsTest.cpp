/*
 * Tests replacing byte ranges in a stream and in a file on disk. An edit names an offset, the
 * number of bytes to replace and the new bytes, and a list of edits is either applied whole or
 * refused with the old content intact. The file tests also watch what surrounds the bytes:
 * permissions, leftover files and read-only targets.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "Common/Common.FileEdits.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/TestFolder.h"

namespace {

std::string StreamBytes(TMemoryStream& AStream)
{
    return std::string(static_cast<const char*>(AStream.Memory()), size_t(AStream.Size()));
}

void PutBytes(TMemoryStream& AStream, const std::string& ABytes)
{
    // Emptying the stream first keeps the tail of longer earlier content from surviving.
    AStream.SetSize(0);
    AStream.WriteBuffer(ABytes.data(), Int64(ABytes.size()));
}

std::string FileBytes(const std::string& AName)
{
    std::ifstream in(AName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(CommonFileEditsTest, AppliesEditsToAStream)
{
    struct Case {
        const char* Name;
        TQEMFileEdits Edits;
        const char* Result;
    };
    // Offsets count in the original bytes, not in the partly edited result. In "removed and
    // appended" the first edit drops 4 bytes, yet the second still uses 10, the original end, and
    // gives bodytl followed by TAIL.
    const Case cases[] = {
        {"same sizes in place", {{0, 4, "HEAD"}, {8, 2, "xy"}}, "HEADbodyxy"},
        {"a grown tag moves the rest", {{0, 4, "HEADER"}}, "HEADERbodytl"},
        {"a shrunk tag", {{4, 4, "b"}}, "headbtl"},
        {"removed and appended", {{0, 4, ""}, {10, 0, "TAIL"}}, "bodytlTAIL"},
        {"no edits", {}, "headbodytl"},
    };
    for (const Case& c : cases) {
        TMemoryStream stream;
        PutBytes(stream, "headbodytl");
        QEMApplyEditsToStream(&stream, c.Edits);
        EXPECT_EQ(StreamBytes(stream), c.Result) << c.Name;
    }
}

TEST(CommonFileEditsTest, RefusesOverlappingOrOutsideEdits)
{
    const TQEMFileEdits bad[] = {
        {{2, 4, "x"}, {4, 1, "y"}}, // overlap
        {{4, 1, "x"}, {0, 1, "y"}}, // out of order
        {{8, 4, "x"}},              // past the end
        {{0, -1, "x"}},             // negative size
    };
    for (const TQEMFileEdits& edits : bad) {
        TMemoryStream stream;
        PutBytes(stream, "0123456789");
        EXPECT_THROW(QEMApplyEditsToStream(&stream, edits), EInvalidOperation);
        // The bad edit may be the second in the list, so the whole list has to be checked before
        // the first byte is written.
        EXPECT_EQ(StreamBytes(stream), "0123456789");
    }
}

TEST(CommonFileEditsTest, AGrownFileIsReplacedWholeAndKeepsItsPermissions)
{
    TTestFolder dir;
    const std::string name = dir.Native("a.bin");
    std::ofstream(name, std::ios::binary) << "headbody";
    // An unusual mode that a newly created file would hardly get by itself, so finding it
    // afterwards shows it was carried over.
    chmod(name.c_str(), 0604);
    {
        TMemoryStream source;
        PutBytes(source, "headbody");
        // source holds the same bytes as the file; the 4-byte head grows to 11 and pushes the body
        // along.
        QEMApplyEditsToFile(Utf8ToString(name), &source, {{0, 4, "longer head"}});
    }
    EXPECT_EQ(FileBytes(name), "longer headbody");
    struct stat st {};
    ASSERT_EQ(stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0604u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Native()), {}), 1); // nothing left beside
}

TEST(CommonFileEditsTest, AFileThatMayNotBeWrittenIsLeftAlone)
{
    TTestFolder dir;
    const std::string name = dir.Native("r.bin");
    std::ofstream(name, std::ios::binary) << "headbody";
    chmod(name.c_str(), 0444);
    // Root may write to the file despite mode 0444, so the refusal could not be seen.
    if (access(name.c_str(), W_OK) == 0)
        GTEST_SKIP() << "running with rights that ignore the read-only mark";
    // One edit keeps the length and one grows it: the refusal must not depend on whether the size
    // changes.
    for (const TQEMFileEdits& edits : {TQEMFileEdits{{0, 4, "HEAD"}}, TQEMFileEdits{{0, 4, "longer"}}}) {
        TMemoryStream source;
        PutBytes(source, "headbody");
        EXPECT_ANY_THROW(QEMApplyEditsToFile(Utf8ToString(name), &source, edits));
        EXPECT_EQ(FileBytes(name), "headbody");
    }
    struct stat st {};
    ASSERT_EQ(stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
}

} // namespace
