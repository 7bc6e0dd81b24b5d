/*
 * Tests the file record that CheckFileData fills and that callers compare to learn whether a file
 * has changed. Equality has to survive a mere read of the file but break on a difference in any
 * field. State tells whether the record has been read and whether a regular file was found, and a
 * record already marked as read is not filled again.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <fcntl.h>

#include <fstream>
#include <iterator>

#include "Common/Common.FileStat.h"
#include "tests/support/TestFolder.h"

namespace {

TORVOFileFindData StatOf(const UnicodeString& AName)
{
    TORVOFileFindData data;
    CheckFileData(AName, data);
    return data;
}

TEST(CommonFileStatTest, ReadingAFileKeepsItsRecordAndChangingItDoesNot)
{
    TTestFolder dir;
    const std::string name = dir.Native("t.mp3");
    std::ofstream(name, std::ios::binary) << "tags";
    const TORVOFileFindData before = StatOf(Utf8ToString(name));
    EXPECT_EQ(before.State, TORVOFileFindData::StateRead | TORVOFileFindData::StateFound);
    EXPECT_EQ(before.Size, 4);

    // A new access time, as reading the tags gives, is no change. (Setting it
    // by hand also moves the change time, which reading does not.)
    const timespec times[2] = {{before.ModificationTimeNs / 1000000000 + 100, 0}, {0, UTIME_OMIT}};
    // The access time moves to 100 seconds past the modification time, while UTIME_OMIT leaves the
    // modification time alone.
    ASSERT_EQ(utimensat(AT_FDCWD, name.c_str(), times, 0), 0);
    TORVOFileFindData afterRead = StatOf(Utf8ToString(name));
    // With the change time put back, only an effect of the access time could still make the
    // records differ.
    afterRead.ChangeTimeNs = before.ChangeTimeNs;
    EXPECT_EQ(afterRead, before);

    // Appending takes the size from 4 to 8, so the records differ even if the clock is too coarse
    // to show a new time.
    std::ofstream(name, std::ios::binary | std::ios::app) << "more";
    EXPECT_NE(StatOf(Utf8ToString(name)), before);
}

TEST(CommonFileStatTest, RecordsDifferInAnyFieldAndInTheNamesUnits)
{
    TORVOFileFindData base;
    base.State = TORVOFileFindData::StateRead | TORVOFileFindData::StateFound;
    base.Device = 1;
    base.Inode = 2;
    base.Size = 3;
    base.ModificationTimeNs = 4;
    base.ChangeTimeNs = 5;
    base.Mode = 6;
    base.FileName = u"/music/a.mp3";
    // Each function alters one field of a fresh copy. The last two change the name by case only
    // and by length only.
    void (*const changes[])(TORVOFileFindData&) = {
        [](TORVOFileFindData& d) { d.State = TORVOFileFindData::StateRead; },
        [](TORVOFileFindData& d) { d.Device = 7; },
        [](TORVOFileFindData& d) { d.Inode = 7; },
        [](TORVOFileFindData& d) { d.Size = 7; },
        [](TORVOFileFindData& d) { d.ModificationTimeNs = 7; },
        [](TORVOFileFindData& d) { d.ChangeTimeNs = 7; },
        [](TORVOFileFindData& d) { d.Mode = 7; },
        [](TORVOFileFindData& d) { d.FileName = u"/music/A.mp3"; },
        [](TORVOFileFindData& d) { d.FileName = u"/music/a.mp"; },
    };
    // Guards against a comparison that finds everything different, which would pass the loop
    // below.
    EXPECT_EQ(TORVOFileFindData(base), base);
    for (size_t i = 0; i < std::size(changes); ++i) {
        TORVOFileFindData changed = base;
        changes[i](changed);
        EXPECT_NE(changed, base) << "change " << i;
    }
}

TEST(CommonFileStatTest, OnlyRegularFilesAreFoundAndARecordIsReadOnce)
{
    TTestFolder dir;
    const std::string fifo = dir.Native("pipe.mp3");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A folder, a pipe and a missing name all count as read but not found. Opening a pipe to read
    // normally waits for a writer, so the record has to be obtained without doing that.
    for (const std::string& name : {dir.Native(), fifo, dir.Native("missing.mp3")}) {
        const TORVOFileFindData data = StatOf(Utf8ToString(name));
        EXPECT_EQ(data.State, TORVOFileFindData::StateRead) << name;
        EXPECT_EQ(data.Inode, 0u) << name;
    }

    const std::string file = dir.Native("f.mp3");
    std::ofstream(file, std::ios::binary) << "x";
    TORVOFileFindData data;
    data.State = TORVOFileFindData::StateRead; // read already: not found
    // The file exists, but the StateRead bit makes the call return without looking.
    CheckFileData(Utf8ToString(file), data);
    EXPECT_EQ(data.State, TORVOFileFindData::StateRead);
}

} // namespace
