/*
 * Runs the stream helpers on in-memory streams and checks what they return, which bytes they leave
 * and where the position ends. Load puts a stream into a known state, ready to read from its
 * start, and Bytes takes the whole content back wherever the position stands. Several tests use
 * one stream throughout, so their statements depend on order: a later expectation builds on the
 * bytes and position left by an earlier call.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/rtl/Exceptions.h"
#include "version3/NUX/NUX.StreamUtils.h"

namespace v3 {
namespace {

// The length comes from Size, so zero bytes inside the content are kept.
std::string Bytes(TMemoryStream& AStream)
{
    return std::string(static_cast<const char*>(AStream.Memory()), size_t(AStream.Size()));
}

void Load(TMemoryStream& AStream, std::string_view ABytes)
{
    // Emptied first, or a shorter text would leave the tail of the former content behind it.
    AStream.SetSize(0);
    AStream.WriteBuffer(ABytes.data(), Int64(ABytes.size()));
    AStream.SetPosition(0);
}

TEST(V3NUXStreamUtilsTest, ExactReadsAndWrites)
{
    TMemoryStream stream;
    Load(stream, "abc");
    char buffer[4];
    EXPECT_THROW(StreamReadBuffer(&stream, buffer, 4), EReadError);
    stream.SetPosition(0);
    StreamReadBuffer(&stream, buffer, 0);
    // The read of zero bytes before this left the position at 0. This one moves it to 2, where a
    // single byte remains for the next request of two.
    EXPECT_EQ(StreamReadAnsiString(&stream, 2), "ab");
    EXPECT_THROW(StreamReadAnsiString(&stream, 2), EReadError);
    EXPECT_EQ(StreamWriteZeros(&stream, 0), 0);
    EXPECT_EQ(StreamWriteZeros(&stream, 2), 2);
    // The zeros replace the c, so the failed string read must leave the position at 2; from 3 the
    // result would be abc and two zeros.
    EXPECT_EQ(Bytes(stream), std::string("ab\0\0", 4));

    TMemoryStream target;
    stream.SetPosition(3);
    StreamCopyAll(&target, &stream);
    EXPECT_EQ(Bytes(target), Bytes(stream)) << "the whole source, from its start";
    // Ten bytes are more than the four the source holds, wherever its position is.
    EXPECT_THROW(StreamCopyFrom(&target, &stream, 10, 0), EReadError);
}

TEST(V3NUXStreamUtilsTest, LengthPrefixedStrings)
{
    TMemoryStream stream;
    // Two bytes of count, low byte first, and two for each UTF-16 unit: 2 + 2 * 2 = 6. The count
    // is in units, not bytes.
    EXPECT_EQ(StreamWriteWideStringWithLength(&stream, u"h\u00E9"), 6);
    EXPECT_EQ(Bytes(stream), std::string("\x02\x00h\x00\xE9\x00", 6));
    stream.SetPosition(0);
    EXPECT_EQ(StreamReadWideStringWithLength(&stream), u"h\u00E9");
    // A count that the stream cannot back is an error, not a padded text.
    for (std::string_view bad : {std::string_view("\x05\x00h\x00", 4), std::string_view("\x01", 1)}) {
        // The first text announces five units and holds one; the second ends inside the count
        // itself.
        Load(stream, bad);
        EXPECT_THROW(StreamReadWideStringWithLength(&stream), EReadError);
    }
    // A text beyond 16 bits is refused before anything is written.
    stream.SetSize(0);
    EXPECT_THROW(StreamWriteWideStringWithLength(&stream, UnicodeString(70000, u'x')), EWriteError);
    EXPECT_EQ(stream.Size(), 0);
    // 65535 is the largest count that the two-byte prefix can hold.
    EXPECT_EQ(StreamWriteWideStringWithLength(&stream, UnicodeString(65535, u'x')), 2 + 2 * 65535);
}

TEST(V3NUXStreamUtilsTest, WritesTextInEachEncoding)
{
    struct TCase {
        TNUXTextEncoding Encoding;
        std::string Bytes;
    };
    // The ANSI case has no signature, so its expected bytes are the character alone.
    const TCase cases[] = {
        {teAnsi, "\x80"}, {teUTF8, "\xEF\xBB\xBF\xE2\x82\xAC"}, {teUnicode, std::string("\xFF\xFE\xAC\x20", 4)},
    };
    for (const TCase& c : cases) {
        TMemoryStream stream;
        StreamWriteBOM(&stream, c.Encoding);
        StreamWriteString(&stream, u"\u20AC", c.Encoding);
        EXPECT_EQ(Bytes(stream), c.Bytes) << int(c.Encoding);
        stream.SetPosition(0);
        // The default passed here differs from the encoding written: a signature has to win over
        // it, and text without one has to fall back to ANSI when the default is teNone.
        EXPECT_EQ(StreamReadText(&stream, c.Encoding == teAnsi ? teNone : teAnsi), u"\u20AC");
    }
}

TEST(V3NUXStreamUtilsTest, ReadsText)
{
    // MaxBytes of 0 sets no limit. Position is where the stream must stand afterwards, counted
    // from its start and so including a signature.
    struct TCase {
        std::string Bytes;
        TNUXTextEncoding Default;
        Int64 MaxBytes;
        const char16_t* Text;
        TNUXTextEncoding Encoding;
        Int64 Position;
    };
    // The limit counts bytes after the signature: with 4, ab and two of the three bytes of the
    // last character fit, so the text is ab and the position 3 + 2 = 5.
    const TCase cases[] = {
        // A signature saying UTF-8 keeps the text around a bad sequence.
        {"\xEF\xBB\xBF" "a\xF0\x9F\x98\x80\xFF" "b", teNone, 0, u"a\U0001F600\uFFFDb", teUTF8, 10},
        // Without one, UTF-8 that does not decode is read through the ANSI page.
        {"caf\xE9", teUTF8, 0, u"caf\u00E9", teUTF8, 4},
        // A sequence that the limit cuts is left out, and left unread.
        {"\xEF\xBB\xBF" "ab\xE2\x82\xAC", teNone, 4, u"ab", teUTF8, 5},
        {"ab\xE2\x82\xAC", teUTF8, 3, u"ab", teUTF8, 2},
        {std::string("\xFF\xFEx\x00y", 5), teNone, 0, u"x", teUnicode, 4}, // an odd last byte is not read
        {"plain", teNone, 3, u"pla", teAnsi, 3},
    };
    for (const TCase& c : cases) {
        TMemoryStream stream;
        Load(stream, c.Bytes);
        TNUXTextEncoding encoding{};
        UnicodeString text;
        StreamReadText(&stream, c.Default, encoding, c.MaxBytes, text);
        EXPECT_EQ(text, c.Text) << c.Bytes;
        EXPECT_EQ(encoding, c.Encoding) << c.Bytes;
        EXPECT_EQ(stream.Position(), c.Position) << c.Bytes;
    }
}

TEST(V3NUXStreamUtilsTest, Search)
{
    std::string data(10000, '.');
    data.replace(4094, 4, "TAG2");  // across the first chunk's end
    data.replace(9000, 3, "ID3");
    TMemoryStream stream;
    Load(stream, data);
    stream.SetPosition(10);
    Integer found = -1;
    // The earliest match in the stream wins, not the first pattern in the list. The result is an
    // offset from the stream's start, not from position 10, and found receives the pattern's
    // index.
    EXPECT_EQ(StreamSearch(&stream, {"ID3", "TAG2"}, found, 1 << 20), 4094);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(stream.Position(), 10) << "the position is kept";
    stream.SetPosition(5000);
    // Starting at 5000 leaves TAG2 behind, so ID3 is next; unlike StreamSearch, this call moves
    // the position to the match.
    EXPECT_TRUE(StreamSeekTo(&stream, {"ID3", "TAG2"}, found, 1 << 20));
    EXPECT_EQ(stream.Position(), 9000);
    EXPECT_EQ(found, 0);
    stream.SetPosition(0);
    EXPECT_EQ(StreamSearch(&stream, {"ID3"}, found, 100), -1) << "beyond the limit";
    EXPECT_EQ(StreamSearch(&stream, {"NONE"}, found, 1 << 20), -1);

    // A pattern of 4096 bytes or more still searches.
    const std::string big(5000, 'x');
    Load(stream, std::string(7000, '.') + big);
    EXPECT_EQ(StreamSearch(&stream, {big}, found, 1 << 20), 7000);
}

TEST(V3NUXStreamUtilsTest, ReplacesBlocks)
{
    struct TCase {
        std::string NewData;
        Int64 OldSize;
        std::string Result;
    };
    // The block starts at offset 1. With XYZW and an old size of 2, the digits 1 and 2 go and the
    // rest moves up by two; an old size of 0 inserts.
    const TCase cases[] = {
        {"XY", 2, "0XY3456789"},
        {"XYZW", 2, "0XYZW3456789"},
        {"", 3, "0456789"},
        {"X", 0, "0X123456789"},
    };
    for (const TCase& c : cases) {
        TMemoryStream stream, data;
        Load(stream, "0123456789");
        Load(data, c.NewData);
        std::vector<Double> progress;
        // The callback throws each time it is called, yet the replacement must still be complete
        // and no exception may reach the test.
        StreamReplaceBlock(&stream, &data, [&](Double p) {
            progress.push_back(p);
            throw Exception(u"the display fails");
        }, c.OldSize, 1);
        EXPECT_EQ(Bytes(stream), c.Result) << c.NewData;
        if (c.NewData.size() != size_t(c.OldSize)) {
            EXPECT_FALSE(progress.empty());
        }
    }
}

} // namespace
} // namespace v3
