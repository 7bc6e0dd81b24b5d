/*
 * Checks the streams over memory, byte arrays, files and raw descriptors, and the transfer calls
 * they share. Read and Write may move fewer bytes than asked and report the count, while
 * ReadBuffer, WriteBuffer and CopyFrom must move the full count or raise. TTrickleStream forces
 * short transfers, so that the repeating code is exercised without real devices. Contents compares
 * a whole memory stream at once, and the StreamFiles tests work inside a test folder of their own.
 * The last tests use a FIFO and a pipe, where a wrong order of open, close and read would hang
 * instead of fail.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/classes/Stream.h"
#include "tests/support/TestFolder.h"

namespace {
// Takes the content from byte 0 whatever the position is, and leaves the position alone. The
// explicit length keeps zero bytes, which several tests expect.
std::string Contents(TCustomMemoryStream& s)
{
    return std::string(static_cast<const char*>(s.Memory()), size_t(s.Size()));
}

// A stream that moves at most two bytes per call and holds at most `limit`.
class TTrickleStream : public TStream {
public:
    // The limit applies to writes alone: data passed in here is taken as it is, even if it is
    // longer.
    explicit TTrickleStream(std::string data = {}, size_t limit = 1 << 20) : FData(std::move(data)), FLimit(limit) {}
    Int64 Read(void* buffer, Int64 count) override
    {
        // The smallest of the request, 2 and what is left: with 10 bytes and FPos at 9, a request
        // for 4 gives 1. If FPos lies past the end, the unsigned difference wraps and becomes
        // negative as Int64, so the call returns 0.
        Int64 n = std::min<Int64>({count, 2, Int64(FData.size() - FPos)});
        if (n <= 0)
            return 0;
        std::memcpy(buffer, FData.data() + FPos, size_t(n));
        FPos += size_t(n);
        return n;
    }
    Int64 Write(const void* buffer, Int64 count) override
    {
        // Appends at the end whatever FPos is, and doesn't move FPos. With a limit of 5 and 3
        // bytes held, a write of 4 takes 2 and the next call takes 0.
        Int64 n = std::min<Int64>({count, 2, Int64(FLimit - FData.size())});
        if (n <= 0)
            return 0;
        FData.append(static_cast<const char*>(buffer), size_t(n));
        return n;
    }
    Int64 Seek(Int64 offset, TSeekOrigin origin) override
    {
        // The target isn't checked against the data, so a position past the end is possible and
        // Read has to cope with it.
        Int64 base = origin == soBeginning ? 0 : origin == soCurrent ? Int64(FPos) : Int64(FData.size());
        FPos = size_t(base + offset);
        return Int64(FPos);
    }
    std::string FData;

private:
    size_t FLimit;
    size_t FPos = 0;
};

class StreamFiles : public testing::Test {
protected:
    UnicodeString Path(const char* name) const { return FFolder.Path(name); }

    TTestFolder FFolder{"orvo-stream"};
    // Bound to what FFolder returns, so FFolder must stay declared above it: members are
    // initialized in the order of declaration.
    const std::string& FDir = FFolder.Native();
};
} // namespace

TEST(StreamTest, ReadsReturnCountsAndExactReadsRaise)
{
    TMemoryStream s;
    s.WriteBuffer("abcdef", 6);
    s.SetPosition(0);
    char buffer[8] = {};
    EXPECT_EQ(s.Read(buffer, 4), 4);
    // Two bytes are left, and they overwrite the front of the buffer, which now starts with
    // "efcd".
    EXPECT_EQ(s.Read(buffer, 4), 2);
    EXPECT_EQ(std::string(buffer, 2), "ef");
    EXPECT_EQ(s.Read(buffer, 4), 0);
    // A negative count moves nothing and isn't an error.
    EXPECT_EQ(s.Read(buffer, -1), 0);

    s.SetPosition(0);
    try {
        s.ReadBuffer(buffer, 7);
        FAIL() << "no EReadError";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), u"Stream Read Error");
    }
    // An exact read of zero bytes must succeed wherever the failed read left the position.
    s.ReadBuffer(buffer, 0);
}

TEST(StreamTest, ExactTransfersRepeatPartialOnes)
{
    TTrickleStream in("0123456789");
    char buffer[10];
    // Takes five reads of two bytes. A ReadBuffer that called Read once would stop after "01".
    in.ReadBuffer(buffer, 10);
    EXPECT_EQ(std::string(buffer, 10), "0123456789");

    TTrickleStream out({}, 5);
    // Goes out as two bytes and then one, which leaves room for two more under the limit of 5.
    out.WriteBuffer("abc", 3);
    EXPECT_EQ(out.FData, "abc");
    try {
        // "de" still fits, then Write returns 0. That must end the repetition with an error, not
        // loop forever.
        out.WriteBuffer("defg", 4);
        FAIL() << "no EWriteError";
    } catch (const EWriteError& e) {
        EXPECT_EQ(e.Message(), u"Stream Write Error");
    }
}

TEST(StreamTest, SeekFromEachOrigin)
{
    struct Case {
        TSeekOrigin origin;
        Int64 offset;
        Int64 expected;
    };
    // Expected values are for position 4 in 10 bytes: 2 from the current place gives 6, and 5 from
    // the end gives 15, past the end and still allowed.
    const Case cases[] = {{soBeginning, 3, 3}, {soCurrent, 2, 6}, {soCurrent, -4, 0},
                          {soEnd, -1, 9},      {soEnd, 0, 10},    {soEnd, 5, 15}};
    TMemoryStream memory;
    memory.SetSize(10);
    for (const Case& c : cases) {
        memory.SetPosition(4);
        EXPECT_EQ(memory.Seek(c.offset, c.origin), c.expected);
        EXPECT_EQ(memory.Position(), c.expected);
    }
    // The last case left the position at 15 of 10 bytes. Reading there gives a count of 0, not an
    // error.
    char byte;
    EXPECT_EQ(memory.Read(&byte, 1), 0); // past the end
}

TEST(StreamTest, MemoryWritePastTheEndFillsTheGapWithZeros)
{
    TMemoryStream s;
    s.WriteBuffer("XXXXXXXX", 8);
    // After the cut to 2, the write at 5 leaves a gap at bytes 2 to 4. The buffer may still hold X
    // there, so the gap has to be cleared and not just skipped.
    s.SetSize(2); // the old bytes must not come back
    s.Seek(5, soBeginning);
    s.WriteBuffer("c", 1);
    EXPECT_EQ(Contents(s), std::string("XX\0\0\0c", 6));

    s.SetSize(8);
    EXPECT_EQ(Contents(s), std::string("XX\0\0\0c\0\0", 8));
    EXPECT_EQ(s.Position(), 6); // kept while inside
    s.SetSize(4);
    EXPECT_EQ(s.Position(), 4); // moved to the new end
}

TEST(StreamTest, MemoryCapacityGrowsInSteps)
{
    TMemoryStream s;
    // Capacity is rounded up to steps of 8192: 1 gives 8192, and a write of 8193 bytes gives
    // 16384. A request below the size falls back to the exact size, 8193, without rounding.
    s.SetCapacity(1);
    EXPECT_EQ(s.Capacity(), 8192);
    std::string block(8193, 'x');
    s.WriteBuffer(block.data(), Int64(block.size()));
    EXPECT_EQ(s.Capacity(), 16384);
    s.SetCapacity(0); // never below the size
    EXPECT_EQ(s.Capacity(), 8193);
    EXPECT_EQ(Contents(s), block);
    s.Clear();
    EXPECT_EQ(s.Size(), 0);
    EXPECT_EQ(s.Capacity(), 0);
    EXPECT_THROW(s.SetSize(-1), EArgumentOutOfRangeException);
}

// Bytes written through Memory() into the capacity become the content as
// they are; the capacity is trimmed to them.
TEST(StreamTest, MemoryWrittenInPlaceBecomesTheContent)
{
    TMemoryStream s;
    s.SetCapacity(20000);
    std::memcpy(s.Memory(), "inflated", 8);
    s.SetPosition(5);
    // Unlike SetSize, which fills new bytes with zeros, this accepts what already lies in the
    // buffer. The position was 5 and is pulled back to the new end, 3.
    s.SetSizeWritten(3);
    EXPECT_EQ(Contents(s), "inf");
    EXPECT_EQ(s.Capacity(), 3);
    EXPECT_EQ(s.Position(), 3);
    // The capacity was trimmed to 3 above, so 4 bytes can't have been written. The refused call
    // must leave the content as it was.
    EXPECT_THROW(s.SetSizeWritten(4), EArgumentOutOfRangeException) << "past the capacity";
    EXPECT_EQ(Contents(s), "inf");
}

TEST(StreamTest, TypedValuesAreLittleEndian)
{
    TMemoryStream s;
    s.WriteValue<Word>(0x0102);
    s.WriteValue<Cardinal>(0x03040506);
    s.WriteValue<Int64>(-2);
    s.WriteValue<Double>(1.5);
    // The first 14 bytes are the Word (2), the Cardinal (4) and the Int64 (8), where -2 is FE
    // followed by seven FF. The Double after them is checked by reading it back.
    EXPECT_EQ(Contents(s).substr(0, 14), std::string("\x02\x01\x06\x05\x04\x03\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 14));
    s.SetPosition(0);
    EXPECT_EQ(s.ReadValue<Word>(), 0x0102);
    EXPECT_EQ(s.ReadValue<Cardinal>(), 0x03040506u);
    EXPECT_EQ(s.ReadValue<Int64>(), -2);
    EXPECT_EQ(s.ReadValue<Double>(), 1.5);
    EXPECT_THROW(s.ReadValue<Byte>(), EReadError);
}

TEST(StreamTest, CopyFrom)
{
    TMemoryStream source;
    source.WriteBuffer("0123456789", 10);
    // A count of 0 must rewind the source, or just "789" would be copied.
    source.SetPosition(7);

    TMemoryStream whole;
    EXPECT_EQ(whole.CopyFrom(&source, 0), 10); // 0: everything, from the start
    EXPECT_EQ(Contents(whole), "0123456789");

    // With a count above 0 the copy starts at the source's position: 3 bytes from 2 give "234" and
    // leave it at 5. Five bytes remain, so asking for 6 must raise.
    source.SetPosition(2);
    TMemoryStream part;
    EXPECT_EQ(part.CopyFrom(&source, 3), 3);
    EXPECT_EQ(Contents(part), "234");
    EXPECT_EQ(source.Position(), 5);
    EXPECT_THROW(part.CopyFrom(&source, 6), EReadError);

    // A source without memory goes through the buffer in pieces.
    std::string big(150000, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = char(i * 7);
    TTrickleStream trickle(big);
    TMemoryStream copy;
    EXPECT_EQ(copy.CopyFrom(&trickle, Int64(big.size())), Int64(big.size()));
    EXPECT_EQ(Contents(copy), big);
    // The trickle stream is at its end after the copy. Rewound, it still holds one byte less than
    // is asked for.
    trickle.SetPosition(0);
    EXPECT_THROW(copy.CopyFrom(&trickle, Int64(big.size()) + 1), EReadError);
}

TEST(StreamTest, BytesStreamStartsWithItsBytes)
{
    TBytesStream s(TBytes{1, 2, 3});
    EXPECT_EQ(s.Position(), 0);
    // The stream starts at position 0, so without this seek the 4 would replace the 1 instead of
    // being appended.
    s.Seek(0, soEnd);
    s.WriteValue<Byte>(4);
    EXPECT_EQ(s.Bytes(), (TBytes{1, 2, 3, 4}));
}

TEST_F(StreamFiles, FileRoundTripAndSize)
{
    UnicodeString name = Path("r\u00E9sum\u00E9.bin");
    {
        // The block ends this stream before the same file is opened for exclusive use below.
        TFileStream out(name, fmCreate);
        out.WriteBuffer("hello world", 11);
        EXPECT_EQ(out.Size(), 11);
    }
    EXPECT_TRUE(std::filesystem::exists(FDir + "/r\xC3\xA9sum\xC3\xA9.bin"));
    {
        TFileStream io(name, fmOpenReadWrite | fmShareExclusive);
        io.Seek(6, soBeginning);
        io.WriteBuffer("WORLD", 5);
        // The write ended at 11. SetSize moves the position to the new end, 13, and the two added
        // bytes read back as zeros.
        io.SetSize(13);
        EXPECT_EQ(io.Position(), 13);
        io.SetPosition(0);
        char buffer[16];
        EXPECT_EQ(io.Read(buffer, 16), 13);
        EXPECT_EQ(std::string(buffer, 13), std::string("hello WORLD\0\0", 13));
        io.SetSize(5);
        EXPECT_EQ(io.Size(), 5);
    }
    TMemoryStream loaded;
    loaded.LoadFromFile(name);
    EXPECT_EQ(Contents(loaded), "hello");
    EXPECT_EQ(loaded.Position(), 0);

    TFileStream reader(name, fmOpenRead | fmShareDenyNone);
    // Writing to a file opened for reading gives a count of 0, as Write reports failure by its
    // count and doesn't raise.
    EXPECT_EQ(reader.Write("x", 1), 0);
    EXPECT_EQ(reader.FileName(), name);
}

TEST_F(StreamFiles, OpenErrorsNameTheFileAndTheReason)
{
    struct Case {
        UnicodeString name;
        Word mode;
        UnicodeString message;
    };
    std::filesystem::create_directory(FDir + "/folder");
    UnicodeString missing = Path("missing.txt");
    UnicodeString inMissingFolder = Path("none/new.txt");
    UnicodeString folder = Path("folder");
    // As a C string this name would end at the zero and create "a". It must be refused whole,
    // which the check after the loop confirms.
    UnicodeString withNul = Path("a") + u'\0' + u"b";
    // The last row pairs a missing file with mode 3, which is refused as such: the message is
    // "Invalid argument", not "No such file or directory".
    const Case cases[] = {
        {missing, fmOpenRead, u"Cannot open file \"" + missing + u"\". No such file or directory"},
        {inMissingFolder, fmCreate, u"Cannot create file \"" + inMissingFolder + u"\". No such file or directory"},
        {folder, fmOpenRead, u"Cannot open file \"" + folder + u"\". Is a directory"},
        {withNul, fmCreate, u"Cannot create file \"" + withNul + u"\". Invalid argument"},
        {missing, 3, u"Cannot open file \"" + missing + u"\". Invalid argument"},
    };
    for (const Case& c : cases) {
        try {
            TFileStream s(c.name, c.mode);
            ADD_FAILURE() << "opened " << StringToUtf8(c.name);
        } catch (const EStreamError& e) {
            EXPECT_EQ(e.Message(), c.message);
            EXPECT_EQ(UnicodeString(e.ClassName()), c.mode == fmCreate ? u"EFCreateError" : u"EFOpenError");
        }
    }
    EXPECT_FALSE(std::filesystem::exists(FDir + "/a"));
}

TEST_F(StreamFiles, FifoNeverBlocksTheOpen)
{
    std::string fifo = FDir + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    {
        // A plain POSIX open of a FIFO for reading waits for a writer, and none ever comes here,
        // so a blocking open would hang the test.
        TFileStream reader(Utf8ToString(fifo), fmOpenRead);
        char byte;
        EXPECT_EQ(reader.Read(&byte, 1), 0); // no writer: the end
    }
    EXPECT_THROW(TFileStream(Utf8ToString(fifo), fmOpenWrite), EFOpenError); // no reader
}

TEST(StreamTest, HandleStreamReadsUntilTheCountArrives)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::string data(100000, '\0');
    // The pattern repeats after 251 bytes, which doesn't divide the 4096-byte pieces, so two
    // neighbouring pieces in the wrong order would show.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = char(i % 251);
    // Runs beside the reader because a pipe holds a limited amount: writing 100000 bytes with
    // nobody reading could block.
    std::thread writer([&] {
        THandleStream out(fds[1]);
        for (size_t at = 0; at < data.size(); at += 4096)
            out.WriteBuffer(data.data() + at, Int64(std::min<size_t>(4096, data.size() - at)));
        // Read asks for 10 bytes more than are sent, so it goes on until the pipe ends. Without
        // this close it would wait forever.
        close(fds[1]);
    });
    THandleStream in(fds[0]);
    std::string got(data.size() + 10, '\0');
    EXPECT_EQ(in.Read(got.data(), Int64(got.size())), Int64(data.size()));
    writer.join();
    close(fds[0]);
    got.resize(data.size());
    EXPECT_EQ(got, data);
}
