/*
 * Checks conversions between raw bytes or Unicode text and their hexadecimal, Base64, Punycode and
 * Latin transliterated forms. Most tests walk a table of inputs and expected results, and several
 * feed a result back through the opposite conversion. The stream tests look at content as well as
 * position, because the position decides where the next read or write lands. The Punycode tables
 * go through one helper that asks for the length first and fills a buffer second.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "NUX/Base/NUX.Utils.Strings.Transcode.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/TestBytes.h"

namespace {

// Takes the buffer from its start and leaves the position alone, so a test can look at the content
// and still check the position afterwards. The explicit size keeps zero bytes, at which a plain C
// string would end.
std::string Contents(TMemoryStream& stream)
{
    return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}

// A stream that claims 10 bytes more than the two it delivers.
class TShortStream : public TStream {
public:
    Int64 Read(void* buffer, Int64 count) override { return FData.Read(buffer, count); }
    Int64 Write(const void* buffer, Int64 count) override { return FData.Write(buffer, count); }
    Int64 Seek(Int64 offset, TSeekOrigin origin) override { return FData.Seek(offset, origin); }
    // With two bytes stored this reports 12. A reader that relies on the size asks for more than
    // Read can deliver, and that shortage is what must surface as EReadError.
    Int64 GetSize() override { return FData.Size() + 10; }

private:
    TMemoryStream FData;
};

// --- Hexadecimal ----------------------------------------------------------

TEST(NUXTranscodeTest, HexEncodes)
{
    // 0x0F and 0x00 need their leading zero digit, since without it the digits behind them would
    // no longer pair up into bytes.
    const Byte bytes[] = {0x0F, 0xA0, 0x00, 0xFF};
    EXPECT_EQ(TNUXHexcode::Encode(bytes, 4), u"0FA000FF");
    EXPECT_EQ(TNUXHexcode::Encode(bytes, 0), u"");
    char16_t c1, c2;
    TNUXHexcode::Encode(0xC5, c1, c2);
    EXPECT_EQ(UnicodeString({c1, c2}), u"C5");
    EXPECT_EQ(TNUXHexcode::EncodeString(u"\u00E9"), u"C3A9") << "UTF-8 bytes";

    TMemoryStream memory;
    memory.WriteBuffer(bytes, 2);
    // WriteBuffer left the position at 2, so encoding from the current position would give empty
    // text.
    EXPECT_EQ(TNUXHexcode::Encode(&memory), u"0FA0") << "from position 0";
    TShortStream shortStream;
    shortStream.WriteBuffer(bytes, 2);
    EXPECT_THROW(TNUXHexcode::Encode(&shortStream), EReadError);
}

TEST(NUXTranscodeTest, HexEncodesFiles)
{
    // mkstemp replaces the six X characters in place, so the name has to be a writable array.
    char name[] = "/tmp/nuxhexXXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "\x01\xAB", 2), 2);
    close(fd);
    EXPECT_EQ(TNUXHexcode::EncodeFile(AsciiToString(name)), u"01AB");
    // The same path worked a moment ago, so the error that follows can only come from the file
    // being gone.
    unlink(name);
    EXPECT_THROW(TNUXHexcode::EncodeFile(AsciiToString(name)), EFOpenError);
}

TEST(NUXTranscodeTest, HexDecodes)
{
    struct Case {
        const char16_t* Code;
        bool Ok;
        std::string_view Bytes;
    };
    // The expected bytes 00 FF carry an explicit length because the literal would otherwise end at
    // its first zero. An odd digit count, empty text and a non-digit are failures. U+0130 has the
    // low byte 0x30, the digit 0, so cutting chars down to bytes would wrongly accept it.
    const Case cases[] = {
        {u"0fa0", true, "\x0F\xA0"},  {u"0FA0", true, "\x0F\xA0"}, {u"00ff", true, std::string_view("\0\xFF", 2)},
        {u"0FA", false, ""},          {u"", false, ""},           {u"0G", false, ""},
        {u"4\u0130", false, ""}, // a char whose low byte is a digit
    };
    for (const Case& c : cases) {
        TMemoryStream stream;
        EXPECT_EQ(TNUXHexcode::Decode(c.Code, &stream), c.Ok) << StringToUtf8(c.Code);
        EXPECT_EQ(Contents(stream), c.Bytes) << StringToUtf8(c.Code);
    }
    EXPECT_FALSE(TNUXHexcode::Decode(u"00", nullptr));

    Byte value = 7;
    // The first char is the high half: 15 * 16 + 14 = 254, or 0xFE.
    EXPECT_TRUE(TNUXHexcode::Decode(u'f', u'E', value));
    EXPECT_EQ(value, 0xFE);
    EXPECT_FALSE(TNUXHexcode::Decode(u'x', u'0', value));
    // This form has no separate result for failure, so 0 stands for bad digits too.
    EXPECT_EQ(TNUXHexcode::Decode(u'x', u'0'), 0);
    EXPECT_EQ(TNUXHexcode::DecodeString(u"C3A9"), u"\u00E9");
    // One bad digit empties the whole result, although C3 before it is valid.
    EXPECT_EQ(TNUXHexcode::DecodeString(u"C3Z9"), u"");
}

TEST(NUXTranscodeTest, HexDecodeKeepsTheStreamAroundIt)
{
    TMemoryStream stream;
    stream.WriteBuffer("XYZW", 4);
    stream.SetPosition(1);
    // The pair 41 is valid, so a decoder that wrote while reading would have put A over Y before
    // it met zz. The text has to be judged as a whole before the first write.
    EXPECT_FALSE(TNUXHexcode::Decode(u"41zz", &stream));
    EXPECT_EQ(Contents(stream), "XYZW") << "bad text changes nothing";
    EXPECT_EQ(stream.Position(), 1);

    // 41 42 is "AB", written over Y and Z from position 1, which moves the position to 1 + 2 = 3.
    // The next call goes on from there, replaces W and extends the stream by two bytes.
    EXPECT_TRUE(TNUXHexcode::Decode(u"4142", &stream));
    EXPECT_EQ(Contents(stream), "XABW");
    EXPECT_EQ(stream.Position(), 3);
    EXPECT_TRUE(TNUXHexcode::Decode(u"434445", &stream));
    EXPECT_EQ(Contents(stream), "XABCDE") << "grows past the end";
}

// --- Base64 ---------------------------------------------------------------

TEST(NUXTranscodeTest, MimeEncodes)
{
    // One leftover byte gives two chars and two "=", two leftover bytes give three chars and one
    // "=". FF FE splits into the six-bit values 63, 63 and 56, which covers "/", the last char of
    // the alphabet.
    const std::pair<std::string_view, const char16_t*> cases[] = {
        {"", u""},         {"a", u"YQ=="}, {"ab", u"YWI="}, {"abc", u"YWJj"},
        {"abcd", u"YWJjZA=="}, {"\xFF\xFE", u"//4="},
    };
    for (auto [bytes, text] : cases)
        EXPECT_EQ(TNUXMimecode::EncodeBytes(Bytes(bytes)), text) << bytes;

    TMemoryStream stream;
    stream.WriteBuffer("=", 1);
    // The result counts the chars written by this call, and they go behind the "=" already in the
    // stream.
    EXPECT_EQ(TNUXMimecode::EncodeString(RawByteString("abc"), &stream), 4);
    // The UTF-16 form encodes both bytes of the code unit, 61 00, hence YQA= and not YQ==.
    EXPECT_EQ(TNUXMimecode::EncodeString(u"a", &stream), 4) << "UTF-16 code units";
    EXPECT_EQ(Contents(stream), "=YWJjYQA=");
    EXPECT_EQ(TNUXMimecode::Encode("abc", 0, &stream), 0);

    // Without a target stream the encoder returns a new one, rewound to 0, which the caller has to
    // free.
    TMemoryStream* fresh = TNUXMimecode::Encode("abcd", 4);
    EXPECT_EQ(Contents(*fresh), "YWJjZA==");
    EXPECT_EQ(fresh->Position(), 0);
    Free(fresh);
}

TEST(NUXTranscodeTest, MimeDecodes)
{
    struct Case {
        std::string_view Text;
        NativeInt Result;
        std::string_view Bytes;
    };
    // Result is the number of decoded bytes, or -1 for bad text, which keeps bad text apart from
    // valid text that holds no byte. Line breaks and blanks are bad text here and are not skipped.
    const Case cases[] = {
        {"YQ==", 1, "a"},
        {"YWI=", 2, "ab"},
        {"YWJj", 3, "abc"},
        {"YWJjZA", 4, "abcd"}, // unpadded
        {"", 0, ""},
        {"Y", 0, ""},           // a lone char carries no byte
        {"YQ=A", 3, std::string_view("a\0\0", 3)}, // "=" inside reads as 0
        {"YWJj\r\nZA==", -1, ""},
        {"YW Jj", -1, ""},
        {"YW\xC3\xA9", -1, ""},
        {std::string_view("YW\0j", 4), -1, ""},
    };
    for (const Case& c : cases) {
        TMemoryStream stream;
        EXPECT_EQ(TNUXMimecode::Decode(c.Text.data(), NativeInt(c.Text.size()), &stream), c.Result) << c.Text;
        EXPECT_EQ(Contents(stream), c.Bytes) << c.Text;
        // DecodeBytes has no result code, so the rows with -1 and those with 0 both give an empty
        // array.
        EXPECT_EQ(TNUXMimecode::DecodeBytes(RawByteString(c.Text)), Bytes(c.Bytes)) << c.Text;
    }
    EXPECT_EQ(TNUXMimecode::DecodeBytes(u"YWJj"), Bytes("abc"));
    EXPECT_EQ(TNUXMimecode::DecodeBytes(u"YW\u0102j"), TBytes());

    TMemoryStream stream;
    stream.WriteBuffer("old data", 8);
    EXPECT_FALSE(TNUXMimecode::Decode(RawByteString("Y!=="), &stream));
    EXPECT_EQ(Contents(stream), "old data");
    stream.SetPosition(0);
    // The eight old bytes give way to two, so the stream is cut to the new size and rewound. The
    // hex decoder differs: it overwrites at the position and keeps what lies around it.
    EXPECT_TRUE(TNUXMimecode::Decode(RawByteString("YWI="), &stream));
    EXPECT_EQ(Contents(stream), "ab") << "the stream holds the decoded bytes";
    EXPECT_EQ(stream.Position(), 0);
}

TEST(NUXTranscodeTest, MimeRoundTripsEveryLength)
{
    // The fixed seed gives the same bytes in each run, so a failing length can be reproduced.
    std::mt19937 random(5);
    TBytes bytes;
    for (int length = 0; length < 200; ++length) {
        UnicodeString text = TNUXMimecode::EncodeBytes(bytes);
        // Each started group of three bytes takes four chars. For length 4 this is (4 + 2) / 3 * 4
        // = 8, and the integer division has to come before the multiplication.
        ASSERT_EQ(text.size(), size_t((length + 2) / 3 * 4));
        ASSERT_EQ(TNUXMimecode::DecodeBytes(text), bytes) << length;
        // Growing after the checks keeps the array at exactly length bytes, starting with the
        // empty one.
        bytes.push_back(Byte(random()));
    }
    // Across the encoder's internal blocks.
    bytes.resize(200000);
    for (Byte& b : bytes)
        b = Byte(random());
    TMemoryStream stream;
    NativeInt chars = TNUXMimecode::Encode(bytes.data(), NativeInt(bytes.size()), &stream);
    EXPECT_EQ(chars, stream.Size());
    EXPECT_EQ(TNUXMimecode::DecodeBytes(RawByteString(Contents(stream))), bytes);
}

// --- Punycode -------------------------------------------------------------

struct TPunyCase {
    const char16_t* Text;
    const char16_t* Code;
};

// The table is used in both directions, so Code has to be exactly what the encoder writes: ASCII
// chars first, then "-", then the digits. Pure ASCII keeps the trailing "-". The delta 99429 is
// (0x4E2D - 0x80) * 5 + 4, as four chars are already placed.
const TPunyCase PunyCases[] = {
    {u"m\u00FCnchen", u"mnchen-3ya"},
    {u"abcd\u4E2D", u"abcd-3f5f"}, // a first delta of 99429
    {u"\u4E2D\u6587", u"fiq228c"},
    {u"\U0001F600a", u"a-iv3s"}, // a code point beyond 16 bits
    {u"abc", u"abc-"},
    {u"", u""},
    {u"\u0644\u064A\u0647\u0645\u0627\u0628\u062A\u0643\u0644\u0645\u0648\u0634\u0639\u0631\u0628\u064A\u061F",
     u"egbpdaj6bu4bxfgehfvwxn"},
    {u"\u4ED6\u4EEC\u4E3A\u4EC0\u4E48\u4E0D\u8BF4\u4E2D\u6587", u"ihqwcrb4cv8a8dqg056pqjye"},
};

// Runs the codec twice. The pass with a null buffer only reports the length needed, the second
// fills a buffer of that size. If the first pass fails, its status is kept and the text is empty.
// The length argument works both ways: capacity going in, chars used coming out.
UnicodeString PunyRun(bool encode, std::u16string_view input, TNUXPunycodeStatus& status)
{
    auto run = [encode](const char16_t* in, Integer n, char16_t* out, Integer& len) {
        return encode ? TNUXPunycode::Encode(in, n, out, len) : TNUXPunycode::Decode(in, n, out, len);
    };
    Integer length = 0;
    status = run(input.data(), Integer(input.size()), nullptr, length);
    if (status != apcOK)
        return {};
    UnicodeString output(size_t(length), u'\0');
    status = run(input.data(), Integer(input.size()), output.data(), length);
    output.resize(size_t(length));
    return output;
}

TEST(NUXTranscodeTest, PunycodeCore)
{
    for (const TPunyCase& c : PunyCases) {
        TNUXPunycodeStatus status;
        EXPECT_EQ(PunyRun(true, c.Text, status), c.Code);
        EXPECT_EQ(status, apcOK);
        EXPECT_EQ(PunyRun(false, c.Code, status), c.Text) << StringToUtf8(c.Code);
        EXPECT_EQ(status, apcOK);
    }
    TNUXPunycodeStatus status;
    // Only the digits 3YA ignore case. The basic chars keep theirs, so capitals surround a small
    // u-umlaut.
    EXPECT_EQ(PunyRun(false, u"MNCHEN-3YA", status), u"M\u00FCNCHEN") << "digits in either case";

    // In "a-9" the 9 stands for 35, which is not below the first threshold of 1, so another digit
    // would have to follow.
    const std::pair<const char16_t*, TNUXPunycodeStatus> bad[] = {
        {u"abc-!", apcErrorBadInput},
        {u"\u00E9-abc", apcErrorBadInput}, // the basic part must be ASCII
        {u"a-9", apcErrorBadInput},        // a number that never ends
        {u"99999999999", apcErrorOverflow},
        {u"en32g", apcErrorOverflow},     // U+110000, beyond the last code point
    };
    for (auto [code, expected] : bad) {
        PunyRun(false, code, status);
        EXPECT_EQ(status, expected) << StringToUtf8(code);
    }

    char16_t small[3];
    Integer length = 3;
    EXPECT_EQ(TNUXPunycode::Encode(u"m\u00FCnchen", 7, small, length), apcErrorInsufficientBuffer);
    // The call above may have changed length, so the capacity has to be set again.
    length = 3;
    EXPECT_EQ(TNUXPunycode::Decode(u"mnchen-3ya", 10, small, length), apcErrorInsufficientBuffer);
}

TEST(NUXTranscodeTest, PunycodeOverflowFailsTheEncoding)
{
    // 4000 basic chars before the last code point need a delta beyond 32 bits.
    UnicodeString label(4000, u'a');
    // The delta is (0x10FFFF - 0x80) * 4001 + 4000 = 4457049983, above the 32-bit limit of
    // 4294967295.
    label += u"\U0010FFFF";
    TNUXPunycodeStatus status;
    PunyRun(true, label, status);
    EXPECT_EQ(status, apcErrorOverflow);
    AnsiString code;
    // The text forms return no status, so overflow becomes an exception, also when only one label
    // of a domain is affected.
    EXPECT_THROW(TNUXPunycode::Encode(label, code), EConvertError);
    EXPECT_THROW(TNUXPunycode::EncodeDomain(u"www." + label + u".com"), EConvertError);
}

TEST(NUXTranscodeTest, PunycodeTextForms)
{
    AnsiString code;
    EXPECT_TRUE(TNUXPunycode::Encode(u"\u4E2D\u6587", code));
    EXPECT_EQ(code, "fiq228c");
    // False means that nothing needed encoding. The text is then copied without the trailing "-"
    // that the core form adds to plain ASCII.
    EXPECT_FALSE(TNUXPunycode::Encode(u"plain", code));
    EXPECT_EQ(code, "plain");
    EXPECT_EQ(TNUXPunycode::Encode(u"m\u00FCnchen"), "mnchen-3ya");

    EXPECT_EQ(TNUXPunycode::Decode("mnchen-3ya"), u"m\u00FCnchen");
    EXPECT_EQ(TNUXPunycode::Decode("a-!"), u"a-!") << "bad input comes back unchanged";

    // Labels are encoded one by one, and only a label with non-ASCII chars gets the xn-- prefix.
    // An empty label in the middle keeps its dot.
    const std::pair<const char16_t*, const char*> domains[] = {
        {u"www.m\u00FCnchen.de", "www.xn--mnchen-3ya.de"},
        {u"example.com", "example.com"},
        {u".a.b", "a.b"}, // a leading empty label disappears
        {u"a..b", "a..b"},
        {u"", ""},
    };
    for (auto [text, ascii] : domains)
        EXPECT_EQ(TNUXPunycode::EncodeDomain(text), ascii) << ascii;
    // The prefix is recognised in either case, and it needs both hyphens, so xn-a below is an
    // ordinary label.
    EXPECT_EQ(TNUXPunycode::DecodeDomain("www.XN--mnchen-3ya.de"), u"www.m\u00FCnchen.de");
    EXPECT_EQ(TNUXPunycode::DecodeDomain("xn-a.com"), u"xn-a.com");
}

// --- Transliteration ------------------------------------------------------

TEST(NUXTranscodeTest, Transliterates)
{
    // A capital letter that maps to several Latin ones gets only the first as a capital, even
    // within a word in capitals: ЩУКА gives SchUKA. Text outside the alphabet passes through.
    const std::pair<const char16_t*, const char16_t*> encodes[] = {
        {u"Щука", u"Schuka"}, {u"ЩУКА", u"SchUKA"}, {u"Ёжик", u"Yozhik"}, {u"мышь", u"mysh'"},
        {u"Йод", u"I'od"},    {u"abc 1", u"abc 1"},
    };
    for (auto [cyrillic, latin] : encodes)
        EXPECT_EQ(TNUXTranslit::Encode(cyrillic), latin) << StringToUtf8(latin);

    // The longest Latin group wins, so Sch becomes one letter, while shch is read from the left as
    // sh and ch. YO is accepted beside the Yo that the encoder writes. Letters without a
    // counterpart stay as they are.
    const std::pair<const char16_t*, const char16_t*> decodes[] = {
        {u"Schuka", u"Щука"}, {u"e", u"е"},        {u"mysh'", u"мышь"}, {u"YOzh", u"Ёж"},
        {u"shch", u"шч"},     {u"i'", u"й"},      {u"qwx", u"qwx"},    {u"", u""},
    };
    for (auto [latin, cyrillic] : decodes)
        EXPECT_EQ(TNUXTranslit::Decode(latin), cyrillic) << StringToUtf8(latin);
}

} // namespace
