/*
 * Checks the file streams on real files: opening by mode, a buffered stream that holds writes in a
 * window until a flush or its destruction, a clipped stream confined to part of a file, and a
 * temporary stream that removes its file. Contents loads the file anew, so a test can tell what
 * has reached the file from what is still buffered. The buffered stream also runs through random
 * operations beside a memory stream that serves as its model.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <random>

#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "tests/support/TestFolder.h"

namespace {

class NUXFileStreamsTest : public testing::Test {
protected:

    UnicodeString Path(const UnicodeString& name) const { return FDir + name; }
    std::string Contents(const UnicodeString& name) const
    {
        TMemoryStream memory;
        memory.LoadFromFile(Path(name));
        return std::string(static_cast<const char*>(memory.Memory()), size_t(memory.Size()));
    }

    TTestFolder FFolder{"nuxstreams"};
    // FFolder has to stay declared before FDir, since members are initialised in that order and
    // FDir is taken from it.
    const UnicodeString FDir = FFolder.Dir();
};

// The i / 251 term keeps the pattern from repeating every 256 bytes, so data from a wrong offset
// shows up: byte 0 is 0, while byte 256 is 1792 + 1, which is 1 as a char.
std::string Numbered(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + i / 251);
    return bytes;
}

TEST_F(NUXFileStreamsTest, OpensByMode)
{
    // Cleared first, so that the ENOENT below must come from the call under test.
    errno = 0;
    EXPECT_EQ(WideFileOpen(Path(u"none"), fmOpenRead | fmShareDenyNone), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(WideFileOpen(FDir, fmOpenRead), -1) << "folders are no files";
    EXPECT_EQ(errno, EISDIR);
    // Mode 3 is refused as a bad argument, not as a missing file, although "x" does not exist
    // either.
    EXPECT_EQ(WideFileOpen(Path(u"x"), 3), -1);
    EXPECT_EQ(errno, EINVAL);

    THandle created = WideFileOpen(Path(u"new"), 0xFF40);
    ASSERT_GE(created, 0);
    TNUXFileStream wrapped(created);
    EXPECT_EQ(wrapped.Write("abc", 3), 3);
    EXPECT_EQ(wrapped.Size(), 3);

    try {
        TNUXFileStream missing(Path(u"none"), fmOpenRead);
        FAIL();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), u"Cannot open file \"" + Path(u"none") + u"\". No such file or directory");
    }
    EXPECT_THROW(TNUXFileStream(THandle(-1)), EFOpenError);
}

TEST_F(NUXFileStreamsTest, BufferedStreamKeepsWritesUntilFreed)
{
    {
        // The inner block ends the stream's life, so its destructor has written the window back
        // before the contents are read below.
        TNUXBufferedFileStream stream(Path(u"f"), fmCreate);
        stream.WriteBuffer("0123456789", 10);
        EXPECT_EQ(stream.Size(), 10);
        EXPECT_EQ(Contents(u"f"), "") << "still in the window";
        EXPECT_EQ(stream.Seek(5, soEnd), 10) << "not past the end";
        EXPECT_EQ(stream.Seek(-20, soCurrent), 0) << "not before the start";
        char head[4] = {};
        EXPECT_EQ(stream.Read(head, 3), 3);
        EXPECT_STREQ(head, "012");
    }
    EXPECT_EQ(Contents(u"f"), "0123456789");

    TNUXBufferedFileStream stream(Path(u"f"), fmOpenReadWrite);
    stream.SetPosition(8);
    stream.WriteBuffer("ab", 2);
    stream.Flush();
    EXPECT_EQ(Contents(u"f"), "01234567ab");
    // The position was 10 after the write, and cutting the file to 4 bytes pulls it back to the
    // new end.
    stream.SetSize(4);
    EXPECT_EQ(stream.Size(), 4);
    EXPECT_EQ(stream.Position(), 4);
    stream.Flush();
    EXPECT_EQ(Contents(u"f"), "0123") << "the window's bytes behind the end do not come back";

    // A write-back writes the changed bytes only: another writer's change
    // elsewhere in the window stays.
    stream.SetPosition(0);
    char first = 0;
    // This read loads the window before the other stream changes byte 3, so the window holds the
    // old "3" when the write-back comes.
    ASSERT_EQ(stream.Read(&first, 1), 1);
    {
        TNUXFileStream other(Path(u"f"), fmOpenReadWrite);
        other.SetPosition(3);
        other.WriteBuffer("X", 1);
    }
    stream.SetPosition(1);
    stream.WriteBuffer("y", 1);
    stream.Flush();
    // Writing the whole window back would give "0y23" and lose the other stream's "X".
    EXPECT_EQ(Contents(u"f"), "0y2X");
}

// Random reads, writes and seeks of every size against a memory stream that
// does the same: on a window small enough to move often, and on one whose
// fills read only part of it.
class NUXBufferedStreamModelTest : public NUXFileStreamsTest, public testing::WithParamInterface<Integer> {};

TEST_P(NUXBufferedStreamModelTest, MatchesMemoryStream)
{
    const Int64 window = GetParam();
    const std::string initial = Numbered(size_t(window * 5));
    SaveFileAtomically(Path(u"f"), initial);
    TMemoryStream model;
    model.WriteBuffer(initial.data(), Int64(initial.size()));
    model.SetPosition(0);
    // The fixed seed repeats the same sequence on each run, so the step number in a failure
    // message can be reached again.
    std::mt19937 random(7);
    {
        TNUXBufferedFileStream stream(Path(u"f"), fmOpenReadWrite, Integer(window));
        std::string buffer, expected;
        for (int step = 0; step < 3000; ++step) {
            // The sizes lie on both sides of the window's edge: for 1024 they include 1023, 1024,
            // 1536 and 3072.
            const Int64 sizes[] = {1, 2, 7, 100, window - 1, window, window * 3 / 2, window * 3};
            Int64 count = sizes[random() % 8];
            switch (random() % 4) {
            case 0: {
                buffer.assign(size_t(count), '\0');
                expected.assign(size_t(count), '\0');
                Int64 got = stream.Read(buffer.data(), count);
                ASSERT_EQ(got, model.Read(expected.data(), count)) << step;
                ASSERT_EQ(buffer.substr(0, size_t(got)), expected.substr(0, size_t(got))) << step;
                break;
            }
            case 1: {
                // The pattern is made step % 50 bytes longer and cut by as much at the front, so
                // the length stays count while the bytes differ from step to step.
                buffer = Numbered(size_t(count) + step % 50).substr(step % 50);
                ASSERT_EQ(stream.Write(buffer.data(), count), count);
                model.WriteBuffer(buffer.data(), count);
                break;
            }
            // Cases 2 and 3 both land here, so about half of the steps are seeks.
            default: {
                // The file starts at five windows and targets run up to nine, so many lie past the
                // end, where the buffered stream must stop at its size.
                Int64 target = Int64(random() % Cardinal(window * 9));
                Int64 clamped = std::min(target, model.Size());
                ASSERT_EQ(stream.Seek(target, soBeginning), clamped) << step;
                model.SetPosition(clamped);
                break;
            }
            }
            ASSERT_EQ(stream.Size(), model.Size()) << step;
            ASSERT_EQ(stream.Position(), model.Position()) << step;
        }
    }
    // The stream is gone by now, so the file must hold all that was still in the window.
    EXPECT_EQ(Contents(u"f"), std::string(static_cast<const char*>(model.Memory()), size_t(model.Size())));
}

INSTANTIATE_TEST_SUITE_P(Windows, NUXBufferedStreamModelTest, testing::Values(1024, 64 * 1024));

TEST_F(NUXFileStreamsTest, FlushReportsWhatTheDestructorCannot)
{
    // On Linux, writing to /dev/full fails for lack of space. The ten bytes go there only on
    // Flush, so WriteBuffer itself succeeds.
    auto* stream = new TNUXBufferedFileStream(u"/dev/full", fmOpenWrite);
    stream->WriteBuffer("0123456789", 10);
    EXPECT_THROW(stream->Flush(), EWriteError);
    EXPECT_NO_THROW(delete stream) << "the destructor swallows the same error";
}

TEST_F(NUXFileStreamsTest, ClippedStreamShowsItsWindowOnly)
{
    SaveFileAtomically(Path(u"f"), Numbered(600));
    // 1000 bytes are asked for from offset 100 of a 600-byte file, so the window shrinks to the
    // 500 that exist.
    TNUXClippedFileStream clip(Path(u"f"), 100, 1000);
    EXPECT_EQ(clip.Offset(), 100);
    EXPECT_EQ(clip.Size(), 500);
    std::string bytes(600, '\0');
    EXPECT_EQ(clip.Read(bytes.data(), 600), 500);
    EXPECT_EQ(bytes.substr(0, 500), Numbered(600).substr(100));
    EXPECT_EQ(clip.Read(bytes.data(), 1), 0);

    // A write is refused by returning 0, without an exception, and the file stays as it was.
    EXPECT_EQ(clip.Write("x", 1), 0);
    EXPECT_EQ(Contents(u"f"), Numbered(600));

    // Positions count from the window's start: -50 is byte 50 of the file, a real place, so the
    // seek succeeds though nothing can be read there. -200 would be byte -100 and fails.
    EXPECT_EQ(clip.Seek(-50, soBeginning), -50);
    EXPECT_EQ(clip.Read(bytes.data(), 10), 0) << "nothing in front of the window";
    EXPECT_EQ(clip.Seek(-200, soBeginning), -1) << "before the file";
    // 500 - 10 = 490, which leaves 10 bytes for the read of 100.
    EXPECT_EQ(clip.Seek(-10, soEnd), 490);
    EXPECT_EQ(clip.Read(bytes.data(), 100), 10);

    TNUXClippedFileStream past(Path(u"f"), 700, 10);
    // An offset past the end is pulled back to the file's size, which leaves an empty window.
    EXPECT_EQ(past.Offset(), 600);
    EXPECT_EQ(past.Size(), 0);
}

TEST_F(NUXFileStreamsTest, TemporaryStreamDeletesItsFile)
{
    UnicodeString name;
    {
        TNUXTemporaryFileStream temp(u"nuxtmp");
        name = temp.FileName();
        EXPECT_TRUE(FileExists(name));
        // Only the first three characters of the prefix "nuxtmp" are relied on.
        EXPECT_TRUE(ExtractFileName(name).starts_with(u"nux"));
        temp.WriteBuffer("abc", 3);
        temp.SetPosition(0);
        char bytes[3];
        temp.ReadBuffer(bytes, 3);
        EXPECT_EQ(std::string(bytes, 3), "abc");
    }
    EXPECT_FALSE(FileExists(name));
}

} // namespace
