/*
 * Checks hashes, hexadecimal text, Base64 and Punycode domain names against fixed results. The
 * codecs are run in both directions, and malformed input must be refused or, for a domain label,
 * kept as readable text. Decoders that write to a stream are also checked for the bytes and
 * position they leave there.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/classes/Stream.h"
#include "version3/NUX/NUX.StringsUtils.Encoding.h"

namespace v3 {
namespace {

std::string Bytes(TMemoryStream* AStream)
{
    return std::string(static_cast<const char*>(AStream->Memory()), size_t(AStream->Size()));
}

TEST(V3NUXEncodingTest, Hashes)
{
    EXPECT_EQ(UpdateCrc32("abc", 3, 0), 0x2C17398Cu);
    TBytesStream stream(TBytes(600, Byte('a')));
    // From 100, 500 of the 600 bytes remain to be hashed.
    stream.SetPosition(100);
    EXPECT_EQ(Crc32OfStream(&stream), UpdateCrc32(std::string(500, 'a').data(), 500, 0)) << "from the position";
    // With the flag true, abc must hash as ABC does without it.
    EXPECT_EQ(ElfHash(u"abc", 3, true), ElfHash(u"ABC", 3, false));
}

TEST(V3NUXEncodingTest, Hexcode)
{
    Byte b = 0;
    // The first digit gives the high four bits, and either case is accepted.
    EXPECT_TRUE(TNUXHexcode::Decode(u'a', u'F', b));
    EXPECT_EQ(b, 0xAF);
    EXPECT_FALSE(TNUXHexcode::Decode(u'g', u'0', b));
    EXPECT_EQ(TNUXHexcode::Encode("\x01\xAB\xFF", 3), u"01ABFF");

    TMemoryStream stream;
    stream.WriteBuffer("xy", 2);
    // Writing left the position at 2, so the decoded bytes follow xy.
    EXPECT_TRUE(TNUXHexcode::DecodeString(u"4142", &stream));
    EXPECT_EQ(Bytes(&stream), "xyAB");
    EXPECT_EQ(TNUXHexcode::Encode(&stream), u"78794142") << "a memory stream is read whole";
    // An empty text, an odd number of digits, and a good pair followed by a bad one, whose first
    // byte must not stay either.
    for (const char16_t* bad : {u"", u"414", u"41G2"}) {
        stream.SetPosition(2);
        EXPECT_FALSE(TNUXHexcode::DecodeString(bad, &stream)) << StringToUtf8(bad);
    }
    EXPECT_EQ(Bytes(&stream), "xy") << "a bad pair cuts the stream at the old position";
    EXPECT_FALSE(TNUXHexcode::DecodeString(u"41", nullptr));
}

TEST(V3NUXEncodingTest, Mimicode)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"\xFF\xFE\x00", "//4A"},
    };
    for (const auto& [plain, coded] : cases) {
        // The last case contains a zero byte, at which a C string would end, so its length of 3 is
        // given.
        const std::string bytes = plain[0] == '\xFF' ? std::string(plain, 3) : std::string(plain);
        // The caller owns the stream that Encode returns.
        std::unique_ptr<TMemoryStream> encoded(TNUXMimicode::Encode(bytes.data(), Integer(bytes.size())));
        EXPECT_EQ(Bytes(encoded.get()), coded);
        EXPECT_EQ(encoded->Position(), 0);
        TMemoryStream decoded;
        const std::string text = coded;
        EXPECT_TRUE(TNUXMimicode::Decode(UnicodeString(text.begin(), text.end()), &decoded)) << coded;
        EXPECT_EQ(Bytes(&decoded), bytes);
        EXPECT_EQ(decoded.Position(), 0);
    }
    TMemoryStream decoded;
    EXPECT_TRUE(TNUXMimicode::Decode(u"Zm9v", &decoded)) << "padding may be left out";
    // In turn: a foreign character, a space, a lone character too short for one byte, padding
    // inside the text, and too much padding.
    for (const char16_t* bad : {u"Zm9v!", u"Zm 9v", u"Z", u"Zm9=v", u"Zg==="})
        EXPECT_FALSE(TNUXMimicode::Decode(bad, &decoded)) << StringToUtf8(bad);
}

TEST(V3NUXEncodingTest, Punycode)
{
    struct TCase {
        const char* Ascii;
        const char16_t* Unicode;
    };
    // Labels between dots are converted one by one; plain ASCII and empty ones pass unchanged both
    // ways.
    const TCase cases[] = {
        {"xn--mnchen-3ya.de", u"m\u00FCnchen.de"},
        {"www.xn--bcher-kva.example", u"www.b\u00FCcher.example"},
        {"xn--fiqs8s", u"\u4E2D\u56FD"},
        {"example.com", u"example.com"},
        {"a..b", u"a..b"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(TNUXPunycode::DecodeDomain(c.Ascii), c.Unicode) << c.Ascii;
        EXPECT_EQ(TNUXPunycode::EncodeDomain(c.Unicode), c.Ascii) << c.Ascii;
    }
    // From here on only decoding is checked, since encoding would not give these inputs back: it
    // writes the prefix in lower case and adds none to plain ASCII.
    EXPECT_EQ(TNUXPunycode::DecodeDomain("XN--mnchen-3ya"), u"m\u00FCnchen") << "the prefix ignores case";
    // A label that does not decode is kept without its prefix.
    EXPECT_EQ(TNUXPunycode::DecodeDomain("xn--abc!.de"), u"abc!.de");
    // Code points beyond 16 bits overflow: "xn--ls8h" is U+1F4A9.
    EXPECT_EQ(TNUXPunycode::DecodeDomain("xn--ls8h"), u"ls8h");
}

} // namespace
} // namespace v3
