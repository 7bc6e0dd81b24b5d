/*
 * Checks the hash classes against known digests, against each other and at the edges of their
 * input. Short helpers turn bytes into a result in one call, while other tests drive the
 * Initialize, Update and Finalize steps by hand to see how state carries over. Stream tests wrap
 * bytes in a memory stream and look at where reading starts, how the data is cut into blocks and
 * what is reported on the way. Expected numbers depend on these details, so a new block size or
 * starting value breaks them.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <unistd.h>
#include <vector>

#include "NUX/Base/NUX.Hashes.h"

namespace {

Cardinal CRC(std::string_view bytes) { return TNUXHashCRC32::Calculate(RawByteString(bytes)).AsCardinal(); }

// Passes initval in as the starting state. Update takes a pointer and a length here, and this form
// mixes the state even when the length is 0.
Cardinal Jenkins(std::string_view bytes, Cardinal initval = 0)
{
    Cardinal state;
    TNUXHashBobJenkins::Initialize(state, initval);
    TNUXHashBobJenkins::Update(state, bytes.data(), NativeInt(bytes.size()));
    return state;
}

UnicodeString MD5(std::string_view bytes) { return TNUXHashMD5::Calculate(RawByteString(bytes)).AsString(); }

// Collects the progress reports of a hash.
class THashProgressLog : public TObject {
public:
    // Keeps the percentages in order of arrival; the sender is not looked at.
    void Progress(TObject* sender, Single progress) { Reports.push_back(progress); }
    TNUXProgressEvent Event() { return TNUXProgressEvent(this, &THashProgressLog::Progress); }
    std::vector<Single> Reports;
};

// The caller owns the stream. It is rewound after writing because hashing starts at the current
// position and would otherwise find nothing to read.
TMemoryStream* StreamOf(std::string_view bytes)
{
    auto* stream = new TMemoryStream;
    stream->WriteBuffer(bytes.data(), Int64(bytes.size()));
    stream->SetPosition(0);
    return stream;
}

// A stream that claims more bytes than it holds.
class TOversizedStream : public TMemoryStream {
public:
    Int64 GetSize() override { return TMemoryStream::GetSize() + 1000; }
};

TEST(NUXHashesTest, CRC32CheckValues)
{
    // The register starts at 0 and is not inverted at the end, so empty input gives 0.
    EXPECT_EQ(CRC(""), 0u);
    EXPECT_EQ(CRC("123456789"), 0x89A1897Fu);
    EXPECT_EQ(CRC("abc"), 0x2C17398Cu);
    EXPECT_EQ(TNUXHashCRC32::Calculate(RawByteString("abc")).VarType(), varUInt32);
    // In a table that works from the highest bit, entry 1 is the polynomial itself.
    EXPECT_EQ(TNUXHashCRC32::DefaultTable()[1], 0x04C11DB7u);

    TNUXHashCRC32::TState state;
    TNUXHashCRC32::Initialize(state);
    for (char c : std::string_view("abc"))
        TNUXHashCRC32::Update(state, &c, 1);
    EXPECT_EQ(state.Value, 0x2C17398Cu) << "byte by byte as in one call";
    TNUXHashCRC32::Reset(state);
    EXPECT_EQ(state.Value, 0u);
    // The result is the bare register, so a finished CRC can serve as the start for the bytes that
    // follow: "ab" and then "c" equals "abc".
    TNUXHashCRC32::Initialize(state, CRC("ab"));
    TNUXHashCRC32::Update(state, "c", 1);
    EXPECT_EQ(state.Value, 0x2C17398Cu) << "continues from a base";
}

TEST(NUXHashesTest, CRC32FastPathMatchesTheTableLoop)
{
    // A copy of the table takes the plain byte loop.
    const TNUXHashCRC32::TTable copy = TNUXHashCRC32::DefaultTable();
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(3);
    // 4096 bytes plus the largest offset of 3, so the longest case stays inside the buffer.
    std::vector<Byte> data(4099);
    for (Byte& b : data)
        b = Byte(random());
    for (size_t offset : {0, 1, 3}) {
        // The lengths sit around multiples of 8, and the odd offsets start on unaligned addresses.
        // Both are where a loop that takes several bytes at a time could part from the byte loop.
        for (size_t length : {0, 1, 7, 8, 9, 15, 16, 17, 63, 4096}) {
            // Starting from a value other than 0 also checks that the incoming state is folded in.
            Cardinal fast = 0x12345678, slow = 0x12345678;
            TNUXHashCRC32::UpdateCore(fast, data.data() + offset, nullptr, NativeInt(length));
            TNUXHashCRC32::UpdateCore(slow, data.data() + offset, copy.data(), NativeInt(length));
            EXPECT_EQ(fast, slow) << offset << "+" << length;
        }
    }
}

TEST(NUXHashesTest, BobJenkinsIsLookup3)
{
    const std::string_view score = "Four score and seven years ago";
    EXPECT_EQ(Jenkins(""), 0xDEADBEEFu);
    // With no bytes, lookup3 returns its starting constant plus initval: 0xDEADBEEF twice, modulo
    // 2^32, is 0xBD5B7DDE.
    EXPECT_EQ(Jenkins("", 0xDEADBEEF), 0xBD5B7DDEu);
    EXPECT_EQ(Jenkins(score), 0x17770551u);
    EXPECT_EQ(Jenkins(score, 1), 0xCD628161u);
    // lookup3 works in blocks of 12 bytes. These lengths are exactly one block, one byte more, and
    // two full blocks.
    EXPECT_EQ(Jenkins("abcdefghijkl"), 0x4012F87Bu);
    EXPECT_EQ(Jenkins("abcdefghijklm"), 0x928128F9u);
    EXPECT_EQ(Jenkins("abcdefghijklmnopqrstuvwx"), 0x1B631FEAu);

    Variant result = TNUXHashBobJenkins::Calculate(score.data(), NativeInt(score.size()));
    EXPECT_EQ(result.VarType(), varInteger);
    EXPECT_EQ(result.AsInteger(), Integer(0x17770551));
    // Updates chain block results; empty texts add nothing.
    Cardinal state;
    TNUXHashBobJenkins::Initialize(state);
    TNUXHashBobJenkins::Update(state, RawByteString("ab"));
    // Skipping the empty text matters: mixing zero bytes would still add the starting constant to
    // the state.
    TNUXHashBobJenkins::Update(state, u"");
    TNUXHashBobJenkins::Update(state, RawByteString("c"));
    // Each update is a complete hash seeded with the previous result, so "ab" and "c" is not the
    // same as "abc" in one call.
    EXPECT_EQ(state, Jenkins("c", Jenkins("ab")));
    // The state stays at its initial 0 here, unlike the pointer form with length 0, which gives
    // 0xDEADBEEF.
    EXPECT_EQ(TNUXHashBobJenkins::Calculate(u"").AsInteger(), 0);
}

TEST(NUXHashesTest, MD5IsTheStandardDigest)
{
    EXPECT_EQ(MD5(""), u"d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(MD5("abc"), u"900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(MD5("message digest"), u"f96b697d7cb7938d525a2f31aaf161d0");

    TNUXHashMD5::TState state;
    TNUXHashMD5::Initialize(state);
    TNUXHashMD5::Update(state, RawByteString("discarded"));
    // Reset drops what was hashed so far and leaves the state usable without another Initialize.
    TNUXHashMD5::Reset(state);
    TNUXHashMD5::Update(state, RawByteString("abc"));
    TNUXHashMD5::TDigest digest;
    TNUXHashMD5::Finalize(state, digest);
    // The first and last bytes match both ends of the text form of "abc" above, 90 and 72.
    EXPECT_EQ(digest[0], 0x90);
    EXPECT_EQ(digest[15], 0x72);
    EXPECT_EQ(state, nullptr) << "finalizing frees the state";
}

// The base class takes its digest name from the derived class, so an unknown name is enough to
// make the library lookup fail.
class TNoSuchDigest : public TNUXHashCryptoApiBased<TNoSuchDigest> {
public:
    static const char* AlgorithmName() { return "NO-SUCH-DIGEST"; }
};

TEST(NUXHashesTest, CryptoFailuresRaise)
{
    EXPECT_THROW(TNoSuchDigest::Calculate(RawByteString("abc")), EOSError);
}

TEST(NUXHashesTest, TextForms)
{
    // UTF-8 bytes by default; nil encoding: the UTF-16 code units.
    EXPECT_EQ(TNUXHashMD5::Calculate(u"\u00E9").AsString(), MD5("\xC3\xA9"));
    // The explicit length of 2 is needed because the bytes contain a zero, at which a plain
    // literal would end. U+00E9 is E9 00 in little-endian order and 00 E9 in big-endian order.
    EXPECT_EQ(TNUXHashMD5::Calculate(u"\u00E9", nullptr).AsString(), MD5(std::string_view("\xE9\x00", 2)));
    EXPECT_EQ(TNUXHashMD5::Calculate(u"\u00E9", TEncoding::BigEndianUnicode()).AsString(),
              MD5(std::string_view("\x00\xE9", 2)));
    EXPECT_EQ(TNUXHashCRC32::Calculate(TBytes{'a', 'b', 'c'}).AsCardinal(), 0x2C17398Cu);
}

TEST(NUXHashesTest, StreamsHashFromTheirPosition)
{
    std::unique_ptr<TMemoryStream> stream(StreamOf("xx123456789"));
    // Skips the two x bytes, so the result is that of "123456789" alone.
    stream->SetPosition(2);
    EXPECT_EQ(TNUXHashCRC32::Calculate(stream.get()).AsCardinal(), 0x89A1897Fu);

    // Blocks of 256 bytes chain through the Jenkins state.
    std::string data(300, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = char(i * 7);
    stream.reset(StreamOf(data));
    // 300 bytes are hashed as 256 and then 44. Jenkins results depend on where the data is cut, so
    // the block size is part of the expected value.
    EXPECT_EQ(TNUXHashBobJenkins::Calculate(stream.get()).AsInteger(), Integer(0xFEBEF677));
}

TEST(NUXHashesTest, StreamsReportProgressAndEnd)
{
    struct Case {
        size_t Size;
        Int64 Position;
        std::vector<Single> Reports;
    };
    // Reports are percentages after each block: 600 bytes give 256, 512 and 600 read, that is
    // about 42.7, 85.3 and 100. A size that is a multiple of 256 gets no extra step, and an empty
    // stream still reports 100 once.
    const Case cases[] = {
        {600, 0, {256 / 6.0f, 512 / 6.0f, 100}},
        {512, 0, {50, 100}},
        {0, 0, {100}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TMemoryStream> stream(StreamOf(std::string(c.Size, 'x')));
        stream->SetPosition(c.Position);
        THashProgressLog log;
        TNUXHashCRC32::Calculate(stream.get(), log.Event());
        // Stops here on a wrong count, since the loop below indexes both lists.
        ASSERT_EQ(log.Reports.size(), c.Reports.size()) << c.Size;
        for (size_t i = 0; i < c.Reports.size(); ++i)
            EXPECT_FLOAT_EQ(log.Reports[i], c.Reports[i]) << c.Size;
    }
    // Past the end: one empty step, and the loop ends.
    std::unique_ptr<TMemoryStream> stream(StreamOf("0123456789"));
    stream->SetPosition(100);
    THashProgressLog log;
    EXPECT_EQ(TNUXHashCRC32::Calculate(stream.get(), log.Event()).AsCardinal(), 0u);
    EXPECT_EQ(log.Reports.size(), 1u);
    // A stream that ends before its size stops at the short read.
    TOversizedStream oversized;
    // The stream claims 1009 bytes but gives 9, so a loop that trusted GetSize would not finish.
    oversized.WriteBuffer("123456789", 9);
    oversized.SetPosition(0);
    EXPECT_EQ(TNUXHashCRC32::Calculate(&oversized).AsCardinal(), 0x89A1897Fu);
}

TEST(NUXHashesTest, FilesHash)
{
    char name[] = "/tmp/nuxhashXXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "abc", 3), 3);
    close(fd);
    EXPECT_EQ(TNUXHashMD5::CalculateFromFile(AsciiToString(name)).AsString(), u"900150983cd24fb0d6963f7d28e17f72");
    // Removing the file cleans up and also sets up the next check, which needs a name that no
    // longer exists.
    unlink(name);
    EXPECT_THROW(TNUXHashCRC32::CalculateFromFile(AsciiToString(name)), EFOpenError);
}

} // namespace
