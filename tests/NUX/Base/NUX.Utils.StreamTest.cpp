/*
 * Checks the stream helpers: counted strings, block copies, chunks, texts with byte order marks,
 * pattern search, block replacement and buffered files. Most cases write through one helper into a
 * memory stream and compare the exact bytes or read them back, so returned counts, contents and
 * the final position are tested together. Three small streams cover what memory cannot: fixed
 * input bytes, positions of gigabytes without storage, and a source without size or position. The
 * remaining cases use real temporary files and remove them at the end.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "NUX/Base/NUX.Utils.Stream.h"
#include "tests/support/TestStreams.h"

namespace {

// The view carries its own length, so zero bytes inside the data survive. A bare literal would end
// at its first zero byte, which is why such input is passed with an explicit size.
TBytesStream Over(std::string_view bytes)
{
    return TBytesStream(TBytes(reinterpret_cast<const Byte*>(bytes.data()), bytes.size()));
}

// Positions and sizes without storage, for chunks of gigabytes; remembers the
// last u32 written at position 4.
class TSizeOnlyStream : public TStream {
public:
    Int64 Read(void*, Int64) override { return 0; }
    Int64 Write(const void* buffer, Int64 count) override
    {
        // The chunk begins at 0, so its four identifier bytes fill 0 to 3 and the four bytes
        // written at 4 are the size field.
        if (FPosition == 4 && count == 4)
            std::memcpy(&SizeField, buffer, 4);
        FPosition += count;
        FSize = std::max(FSize, FPosition);
        return count;
    }
    Int64 Seek(Int64 offset, TSeekOrigin origin) override
    {
        // Seeking behind the end is allowed and leaves FSize alone; only a write extends the size.
        // This lets a chunk of about 2 GiB be pretended without writing it.
        FPosition = (origin == soBeginning ? 0 : origin == soCurrent ? FPosition : FSize) + offset;
        return FPosition;
    }
    Cardinal SizeField = 0;

private:
    Int64 FPosition = 0, FSize = 0;
};

// A stream that cannot tell its size or position, like a pipe.
class TPipeStream : public TStream {
public:
    explicit TPipeStream(std::string bytes) : FBytes(std::move(bytes)) {}
    Int64 Read(void* buffer, Int64 count) override
    {
        // At the end fewer bytes than asked for are returned, and then 0, as the contract of Read
        // has it.
        Int64 n = std::min<Int64>(count, Int64(FBytes.size() - FAt));
        std::memcpy(buffer, FBytes.data() + FAt, size_t(n));
        FAt += size_t(n);
        return n;
    }
    Int64 Write(const void*, Int64) override { return 0; }
    // Each seek fails with -1, so a reader that relies on the size to check its count gets no help
    // here and has to notice the end while reading.
    Int64 Seek(Int64, TSeekOrigin) override { return -1; }

private:
    std::string FBytes;
    size_t FAt = 0;
};

TEST(NUXUtilsStreamTest, WritesAndReadsCountedStrings)
{
    TMemoryStream stream;
    // A two-byte count of characters comes first, then two bytes per character: 2 + 3 * 2 = 8. An
    // empty string is its count alone, and the byte string needs 2 + 2 = 4.
    EXPECT_EQ(StreamWriteWideStringWithLength(&stream, u"abc"), 8);
    EXPECT_EQ(StreamWriteWideStringWithLength(&stream, u""), 2);
    EXPECT_EQ(StreamWriteAnsiStringWithLength(&stream, "ab"), 4);
    EXPECT_EQ(StreamText(stream), std::string("\x03\0a\0b\0c\0\0\0\x02\0ab", 14));

    stream.SetPosition(0);
    UnicodeString text = u"old";
    // The result is the count of characters, not of bytes, and the old value of text is replaced.
    EXPECT_EQ(StreamReadWideStringWithLength(&stream, text), 3);
    EXPECT_EQ(text, u"abc");
    EXPECT_EQ(StreamReadWideStringWithLength(&stream), u"");
    AnsiString bytes = "old";
    EXPECT_EQ(StreamReadAnsiStringWithLength(&stream, bytes), 2);
    EXPECT_EQ(bytes, "ab");
}

TEST(NUXUtilsStreamTest, ShortStringsFailAndKeepTheValue)
{
    // The first case announces three characters and holds one and a half, the second breaks off
    // inside the count, and the third announces five bytes and holds three.
    const char* cases[] = {"\x03\0a\0b", "\x03", "\x05\0abc"};
    const size_t sizes[] = {5, 1, 5};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto stream = Over(std::string_view(cases[i], sizes[i]));
        // The value set beforehand must survive the exception, so the helpers may assign only
        // after the whole string has been read.
        UnicodeString text = u"kept";
        AnsiString bytes = "kept";
        if (i < 2)
            EXPECT_THROW(StreamReadWideStringWithLength(&stream, text), EReadError);
        else
            EXPECT_THROW(StreamReadAnsiStringWithLength(&stream, bytes), EReadError);
        EXPECT_EQ(text, u"kept");
        EXPECT_EQ(bytes, "kept");
    }
}

TEST(NUXUtilsStreamTest, LargeCountsAreCheckedBeforeAllocating)
{
    auto small = Over("0123456789");
    AnsiString bytes;
    // The count asks for almost 2 GiB while ten bytes exist. It has to end as a read error, not as
    // a huge allocation, also for the pipe whose size is unknown.
    EXPECT_THROW(StreamReadAnsiString(&small, 0x7FFFFFFF, bytes), EReadError);
    TPipeStream pipe("0123456789");
    EXPECT_THROW(StreamReadAnsiString(&pipe, 0x7FFFFFFF, bytes), EReadError);

    TPipeStream enough(std::string(200000, 'x'));
    // A large count that the pipe can really serve still has to succeed, so an unknown size alone
    // is no reason to refuse.
    StreamReadAnsiString(&enough, 150000, bytes);
    EXPECT_EQ(bytes, std::string(150000, 'x'));
    // A negative count counts as nothing to read: the string becomes empty and no error is raised.
    StreamReadAnsiString(&enough, -1, bytes);
    EXPECT_EQ(bytes, "");

    TMemoryStream target;
    auto source = Over("0123456789");
    EXPECT_THROW(StreamCopy(&target, &source, Int64(1) << 40), EReadError);
    EXPECT_LT(target.Capacity(), 0x10000) << "grown for what the source holds only";
}

TEST(NUXUtilsStreamTest, CutsStringsThatTheCountCannotHold)
{
    TMemoryStream stream;
    UnicodeString text(70000, u'a');
    // The count can hold 65535 characters, which would keep the first half of this pair at index
    // 65534 and drop the second. The writer therefore stops one earlier, at 65534 characters or 2
    // + 131068 bytes.
    text[65534] = u'\xD83D'; // a pair split by the limit
    text[65535] = u'\xDE00';
    EXPECT_EQ(StreamWriteWideStringWithLength(&stream, text), 2 + 2 * 65534);
    // Single bytes have no pairs to protect, so the full 65535 are written.
    EXPECT_EQ(StreamWriteAnsiStringWithLength(&stream, AnsiString(70000, 'b')), 2 + 65535);
    stream.SetPosition(0);
    EXPECT_EQ(StreamReadWideStringWithLength(&stream), text.substr(0, 65534));
    AnsiString bytes;
    EXPECT_EQ(StreamReadAnsiStringWithLength(&stream, bytes), 65535);
    // Both cut strings were consumed exactly: had a count been written uncut or wrapped around,
    // the second read would start at the wrong place.
    EXPECT_EQ(stream.Position(), stream.Size());
}

TEST(NUXUtilsStreamTest, WritesBlocks)
{
    TMemoryStream stream;
    EXPECT_EQ(StreamWriteZeros(&stream, 5000), 5000);
    // A negative count is handed back as it is and writes nothing, so the size stays at 5000.
    EXPECT_EQ(StreamWriteZeros(&stream, -3), -3);
    EXPECT_EQ(stream.Size(), 5000);
    EXPECT_EQ(StreamText(stream), std::string(5000, '\0'));
    // The accented letter takes two bytes in UTF-8, hence 3. Without an encoding the next call
    // writes two bytes per character, low byte first.
    EXPECT_EQ(StreamWriteString(&stream, u"A\u00E9", TEncoding::UTF8()), 3);
    EXPECT_EQ(StreamWriteString(&stream, u"A"), 2);
    EXPECT_EQ(StreamWriteBytes(&stream, TBytes{1, 2}), 2);
    EXPECT_EQ(StreamWriteAnsiString(&stream, "xy"), 2);
    EXPECT_EQ(StreamText(stream).substr(5000), std::string("A\xC3\xA9" "A\0\x01\x02xy", 9));

    stream.SetPosition(5000);
    // From 5000 the skip leads to 5003, reading two bytes to 5005, and the negative skip back to
    // 5003.
    StreamSkip(&stream, 3);
    AnsiString bytes;
    StreamReadAnsiString(&stream, 2, bytes);
    EXPECT_EQ(bytes, std::string("A\0", 2));
    StreamSkip(&stream, -2);
    EXPECT_EQ(stream.Position(), 5003);
    char buffer[8];
    // Only 6 of the 9 bytes behind the zeros are left from 5003 on, so asking for 8 has to throw
    // rather than return a part.
    EXPECT_THROW(StreamReadBuffer(&stream, buffer, 8), EReadError);

    TMemoryStream target;
    // The last argument is the start in the source, so the copy does not depend on where the
    // failed read left the position.
    StreamCopy(&target, &stream, 4, 5003);
    EXPECT_EQ(StreamText(target), std::string("A\0\x01\x02", 4));
    // StreamCopyAll takes the source from its beginning, whatever its position, and appends to the
    // target: 4 bytes are there and the whole size is added.
    StreamCopyAll(&target, &stream);
    EXPECT_EQ(target.Size(), 4 + stream.Size());
}

TEST(NUXUtilsStreamTest, FramesChunks)
{
    TMemoryStream stream;
    Int64 outer, inner, data;
    // The header is four identifier bytes and a four-byte size. The position behind it comes back
    // in data, and the matching end call needs it to find the size field.
    StreamBeginWriteChunk(&stream, ChunkIdentifier("bits"), data);
    EXPECT_EQ(data, 8);
    StreamWriteZeros(&stream, 10);
    // The size is filled in afterwards as position minus data, 18 - 8 = 10 or 0x0A, and the
    // position returns to the end so that writing can go on.
    StreamEndWriteChunk(&stream, data);
    EXPECT_EQ(stream.Size(), 18);
    EXPECT_EQ(stream.Position(), 18);
    EXPECT_EQ(StreamText(stream).substr(0, 8), std::string("bits\x0A\0\0\0", 8));

    StreamBeginWriteChunk(&stream, ChunkIdentifier("list"), outer);
    StreamBeginWriteChunk(&stream, ChunkIdentifier("none"), inner);
    StreamEndWriteChunk(&stream, inner);
    StreamEndWriteChunk(&stream, outer);
    // The inner chunk is empty, but its 8 header bytes are content of the outer one, so the sizes
    // are 8 and 0.
    EXPECT_EQ(StreamText(stream).substr(18), std::string("list\x08\0\0\0none\0\0\0\0", 16));
    // A start behind the current position would make the size negative and is refused.
    EXPECT_THROW(StreamEndWriteChunk(&stream, stream.Size() + 1), EInvalidOperation);
}

TEST(NUXUtilsStreamTest, ChunksHaveAnUpperSize)
{
    TSizeOnlyStream stream;
    Int64 data;
    StreamBeginWriteChunk(&stream, ChunkIdentifier("bits"), data);
    // Exactly the maximum is still allowed; one byte more is tried below.
    stream.Seek(MaxChunkSize, soCurrent);
    StreamEndWriteChunk(&stream, data);
    EXPECT_EQ(stream.SizeField, Cardinal(MaxChunkSize));

    // Cleared so that the last check can show that the refused call did not touch the size field.
    stream.SizeField = 0;
    stream.SetPosition(data + MaxChunkSize + 1);
    try {
        StreamEndWriteChunk(&stream, data);
        FAIL();
    } catch (const EInvalidOperation& e) {
        // The numbers are size, position and start of the data: 2147483655 - 8 = 2147483647, one
        // more than MaxChunkSize.
        EXPECT_EQ(e.Message(), u"StreamEndWriteChunk: 2147483647, 2147483655, 8");
    }
    EXPECT_EQ(stream.SizeField, 0u) << "nothing written";
}

TEST(NUXUtilsStreamTest, ReadsTextsByTheirMark)
{
    // Default applies only to bytes without a mark, and a null default then means ANSI. Encoding
    // is the one actually used, compared by pointer, as each named encoding is one shared object.
    struct Case {
        std::string_view Bytes;
        TEncoding* Default;
        const char16_t* Text;
        TEncoding* Encoding;
    };
    // Marks are not part of the resulting text. In the first case the fifth byte, "B", is half a
    // character and is dropped.
    const Case cases[] = {
        {std::string_view("\xFF\xFE" "A\0B", 5), nullptr, u"A", TEncoding::Unicode()},
        {"\xEF\xBB\xBF" "A", nullptr, u"A", TEncoding::UTF8()},
        {std::string_view("\xFE\xFF\0A", 4), nullptr, u"A", TEncoding::BigEndianUnicode()},
        {"AB", nullptr, u"AB", TEncoding::ANSI()},
        {"A\xC3\xA9", TEncoding::UTF8(), u"A\u00E9", TEncoding::UTF8()},
        {"", TEncoding::UTF8(), u"", TEncoding::UTF8()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Bytes);
        auto stream = Over(c.Bytes);
        TEncoding* encoding = nullptr;
        UnicodeString text = u"old";
        StreamReadText(&stream, c.Default, encoding, text);
        EXPECT_EQ(text, c.Text);
        EXPECT_EQ(encoding, c.Encoding);
    }
    // Invalid UTF-8 behind its mark comes out as ANSI text.
    auto broken = Over("\xEF\xBB\xBF\xC3(");
    UnicodeString text;
    StreamReadText(&broken, nullptr, text);
    EXPECT_EQ(text, TEncoding::ANSI()->GetString(TByteView(reinterpret_cast<const Byte*>("\xC3("), 2)));
}

TEST(NUXUtilsStreamTest, WritesTextsWithMark)
{
    TMemoryStream stream;
    // A null encoding writes UTF-16 with its mark, 2 + 2 bytes. UTF-8 with its mark adds 3 + 1 and
    // the last call a single byte, 9 in all.
    EXPECT_TRUE(StreamWriteText(&stream, u"A", nullptr, true));
    EXPECT_TRUE(StreamWriteText(&stream, u"B", TEncoding::UTF8(), true));
    EXPECT_TRUE(StreamWriteText(&stream, u"C", TEncoding::UTF8(), false));
    EXPECT_EQ(StreamText(stream), std::string("\xFF\xFE" "A\0\xEF\xBB\xBF" "BC", 9));
}

TEST(NUXUtilsStreamTest, SearchesForPatterns)
{
    // A match across the first two reads (4,096 - 4 bytes each).
    std::string data(20000, 'x');
    // The first read covers 0 to 4091, so "ab" lies at its end and "c" starts the second read. The
    // search has to carry the tail of one read over to the next.
    data.replace(4090, 3, "abc");
    data.replace(15000, 3, "abz");
    auto stream = Over(data);
    AnsiString found = "old";
    EXPECT_TRUE(StreamSearch(&stream, {"zzz", "abc"}, found, 8000));
    EXPECT_EQ(found, "abc");
    EXPECT_EQ(stream.Position(), 4090);

    // Starting one behind the match, 4096 bytes reach only to about 8187, far short of 15000. A
    // failed search empties found and restores the position; with 12000 bytes the pattern is
    // within reach.
    stream.SetPosition(4091);
    EXPECT_FALSE(StreamSearch(&stream, {"abz"}, found, 4096)) << "beyond the limit";
    EXPECT_EQ(found, "");
    EXPECT_EQ(stream.Position(), 4091);
    EXPECT_TRUE(StreamSearch(&stream, "abz", 12000));
    EXPECT_EQ(stream.Position(), 15000);

    // Equal offsets: the pattern listed first.
    stream.SetPosition(0);
    EXPECT_TRUE(StreamSearch(&stream, {"ab", "abc"}, found, 8000));
    EXPECT_EQ(found, "ab");
    // No patterns, or only an empty one, find nothing, rather than matching at the start.
    EXPECT_FALSE(StreamSearch(&stream, std::vector<AnsiString>{}, found, 8000));
    EXPECT_FALSE(StreamSearch(&stream, {""}, found, 8000));
}

TEST(NUXUtilsStreamTest, SearchesOnlyTheStreamFromItsPosition)
{
    auto stream = Over(std::string_view("\0xyz", 4));
    stream.SetPosition(1);
    // Only x, y and z follow position 1. The pattern with its leading zero must match neither
    // through the byte at 0 nor through zeros that a search buffer may hold ahead of the data.
    EXPECT_FALSE(StreamSearch(&stream, std::string("\0x", 2), 100)) << "bytes before the start are not searched";
    EXPECT_EQ(stream.Position(), 1);
    stream.SetPosition(0);
    EXPECT_TRUE(StreamSearch(&stream, std::string("\0x", 2), 100));

    // A pattern as long as the window or longer.
    std::string data(30000, 'x');
    std::string pattern(5000, 'p');
    // The pattern of 5000 bytes is longer than one read of about 4 KiB, so the window has to grow
    // with it. Replacing equal lengths keeps the data at 30000 bytes.
    data.replace(17000, pattern.size(), pattern);
    auto large = Over(data);
    EXPECT_TRUE(StreamSearch(&large, pattern, 30000));
    EXPECT_EQ(large.Position(), 17000);
}

// The parameter is the size of the new block, which decides whether the tail moves forward,
// backward or not at all.
class NUXUtilsStreamReplaceTest : public testing::TestWithParam<Int64> {};

// Old block [100, 100 + 50) of a stream of 2.5 MiB, so that the tail moves in
// several blocks, replaced by a new block of the given size.
TEST_P(NUXUtilsStreamReplaceTest, ReplacesBlocks)
{
    // The bytes repeat with period 251, which shares no factor with powers of two. A tail block
    // moved to a wrong offset would therefore not look right by chance.
    std::string data(2621440, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = char(i % 251);
    TMemoryStream stream;
    stream.WriteBuffer(data.data(), Int64(data.size()));
    TMemoryStream newData;
    std::string block(size_t(GetParam()), 'N');
    newData.WriteBuffer(block.data(), Int64(block.size()));

    struct TListener : TObject {
        // The value is noted before the exception. Since the handler throws each time, the
        // replacement has to go on regardless, or the data would be left half moved.
        void Progress(TObject* sender, Single progress)
        {
            Values.push_back(progress);
            throw EAbort(u"ignored");
        }
        std::vector<Single> Values;
    } listener;
    StreamReplaceBlock(&stream, &newData, &listener, 100, 50, TNUXProgressEvent(&listener, &TListener::Progress));

    std::string expected = data.substr(0, 100) + block + data.substr(150);
    // Compared as a truth value, so a mismatch does not print two strings of megabytes.
    EXPECT_EQ(StreamText(stream) == expected, true);
    EXPECT_EQ(stream.Size(), Int64(expected.size()));
    if (GetParam() == 50) {
        EXPECT_TRUE(listener.Values.empty()) << "nothing moves";
    } else {
        // The tail of 2621440 - 150 = 2621290 bytes moves in blocks, with three reports of
        // progress that never fall.
        EXPECT_EQ(listener.Values.size(), 3u);
        EXPECT_TRUE(std::is_sorted(listener.Values.begin(), listener.Values.end()));
    }
}

// The old block has 50 bytes, so these sizes shift the tail by +3, -50, 0 and +1999950. Old and
// new place of the tail overlap in each case, so growing has to move it from its end and shrinking
// from its front.
INSTANTIATE_TEST_SUITE_P(Sizes, NUXUtilsStreamReplaceTest, testing::Values<Int64>(53, 0, 50, 2000000));

TEST(NUXUtilsStreamTest, ReplacesBlocksInBufferedFiles)
{
    // Growing by more than the tail's length: the file must grow first, as a
    // buffered stream cannot be positioned behind its end.
    UnicodeString name = WideGetTempFileName(u"nux");
    SaveFileAtomically(name, "0123456789");
    {
        auto file = CreateBufferedFileForWriting(name);
        StreamWriteAnsiString(file.get(), "0123456789");
        TMemoryStream block;
        block.WriteBuffer("ABCDEFGHIJKLMNOPQRST", 20);
        // One byte, "2", gives way to twenty, so the tail of 7 bytes moves by 19, wholly behind
        // the old end of the file. The result has 10 - 1 + 20 = 29 bytes.
        StreamReplaceBlock(file.get(), &block, nullptr, 2, 1, nullptr);
        file->Flush();
    }
    EXPECT_EQ(LoadTextFromFile(name), u"01ABCDEFGHIJKLMNOPQRST3456789");
    // A negative offset is refused with an exception, before the null block matters.
    EXPECT_THROW(StreamReplaceBlock(OpenBufferedFileForReading(name).get(), nullptr, nullptr, -1, 0, nullptr),
                 EArgumentOutOfRangeException);
    DeleteFile(name);
}

TEST(NUXUtilsStreamTest, OpensAndSavesFiles)
{
    UnicodeString name = WideGetTempFileName(u"nux");
    SaveFileAtomically(name, "\xEF\xBB\xBF" "caf\xC3\xA9");
    EXPECT_EQ(LoadTextFromFile(name), u"caf\u00E9");

    std::unique_ptr<TNUXBufferedFileStream> stream;
    EXPECT_TRUE(TryOpenBufferedFileForReading(name, stream));
    ASSERT_TRUE(stream);
    // Three bytes of mark and five of text: the stream shows the raw file, while LoadTextFromFile
    // removes the mark.
    EXPECT_EQ(stream->Size(), 8);
    // A failed attempt also resets the pointer, which closes the file opened just before.
    EXPECT_FALSE(TryOpenBufferedFileForReading(name + u".none", stream));
    EXPECT_FALSE(stream);
    EXPECT_THROW(LoadTextFromFile(name + u".none"), EFOpenError);
    EXPECT_FALSE(TryCreateBufferedFileForWriting(name + u".none/x", stream));

    // A failed save leaves the old file as it was.
    EXPECT_THROW(SaveBufferedFile(name,
                                  [](TStream* s) {
                                      // Some bytes are written before the failure, so the old
                                      // content can survive only if the target is not overwritten
                                      // until the writer has finished.
                                      StreamWriteAnsiString(s, "partial");
                                      throw EWriteError(SWriteError);
                                  }),
                 EWriteError);
    // The Try form reports the missing folder as false instead of throwing.
    EXPECT_FALSE(TrySaveBufferedFile(name + u".none/x", [](TStream*) {}));
    EXPECT_EQ(LoadTextFromFile(name), u"caf\u00E9");
    SaveBufferedFile(name, [](TStream* s) { StreamWriteText(s, u"new", TEncoding::UTF8(), true); });
    EXPECT_EQ(LoadTextFromFile(name), u"new");
    DeleteFile(name);

    EXPECT_FALSE(ResourceExists(HInstance, u"NO-SUCH-RESOURCE", RT_RCDATA));
}

} // namespace
