/*
 * Checks the conversions between Windows clipboard formats and the selection targets that other
 * programs on the desktop exchange. Names are mapped first, in both directions; then the bytes of
 * text, file lists and bitmaps are converted and compared with layouts written out by hand. File
 * lists and bitmaps are also sent there and back, which must return the original block. Malformed
 * blocks have to be refused, and the file parsers must then leave their result empty.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/win/ClipboardFormats.h"
#include "tests/support/TestBytes.h"

namespace {
using TFiles = std::vector<UnicodeString>;

// Builds the 20 byte head of a CF_HDROP block: the offset of the names at byte 0 and the wide
// character flag at byte 16. The drop point and the remaining flag between them stay zero.
TBytes Header(Cardinal offset, Cardinal wide)
{
    TBytes out(20, 0);
    std::memcpy(out.data(), &offset, 4);
    std::memcpy(out.data() + 16, &wide, 4);
    return out;
}
} // namespace

TEST(ClipboardFormatsTest, FormatsAndTargetsMapByName)
{
    // One format can be offered under several targets, and the order of the list is part of what
    // is compared.
    EXPECT_EQ(SelectionTargetsOfFormat(u"CF_UNICODETEXT"), (TFiles{u"UTF8_STRING", u"text/plain;charset=utf-8"}));
    EXPECT_EQ(SelectionTargetsOfFormat(u"CF_HDROP"), (TFiles{u"text/uri-list"}));
    EXPECT_EQ(SelectionTargetsOfFormat(u"PNG"), (TFiles{u"image/png"}));
    EXPECT_EQ(SelectionTargetsOfFormat(u"CF_DIB"), (TFiles{u"image/bmp"}));
    // A name without a target of its own is carried behind the prefix application/x-, unchanged in
    // case.
    EXPECT_EQ(SelectionTargetsOfFormat(u"NUX.CFG"), (TFiles{u"application/x-NUX.CFG"}));
    EXPECT_TRUE(SelectionTargetsOfFormat(u"CF_LOCALE").empty()) << "standard formats without a target";
    EXPECT_TRUE(SelectionTargetsOfFormat(u"").empty());

    // The way back accepts more than the way out offers: plain text/plain is read as Unicode text
    // although the list above does not contain it. An empty format means that the target is not
    // taken.
    const std::pair<const char16_t*, const char16_t*> targets[] = {
        {u"UTF8_STRING", u"CF_UNICODETEXT"},
        {u"text/plain;charset=utf-8", u"CF_UNICODETEXT"},
        {u"text/plain", u"CF_UNICODETEXT"},
        {u"text/uri-list", u"CF_HDROP"},
        {u"image/png", u"PNG"},
        {u"application/x-NUX.CFG", u"NUX.CFG"},
        {u"application/x-CF_HDROP", u""}, // a private target never passes for a standard format
        {u"application/x-", u""},
        {u"TARGETS", u""},
    };
    for (auto [target, format] : targets)
        EXPECT_EQ(FormatOfSelectionTarget(target), format) << StringToUtf8(target);
}

TEST(ClipboardFormatsTest, UnicodeTextIsUtf16WithATerminator)
{
    TBytes out;
    // The block holds a terminator after the é and then a stray x; only the part before the first
    // terminator is converted.
    ASSERT_TRUE(FormatDataToTarget(u"CF_UNICODETEXT", u"UTF8_STRING", StringToUnicodeText(u"h\u00e9") + Bytes(std::string_view("x\0", 2)), out));
    EXPECT_EQ(out, Bytes("h\xC3\xA9")) << "up to the first NUL";
    ASSERT_TRUE(TargetDataToFormat(u"text/plain", u"CF_UNICODETEXT", Bytes("h\xC3\xA9"), out));
    // Three bytes of UTF-8 become two UTF-16 units, low byte first, and a two byte terminator. The
    // explicit length of 6 is needed because a plain literal would end at its first NUL.
    EXPECT_EQ(out, Bytes(std::string_view("h\0\xE9\0\0\0", 6)));
    EXPECT_EQ(UnicodeTextToString(Bytes(std::string_view("a\0b", 3))), u"a") << "an odd last byte is no character";
    EXPECT_FALSE(FormatDataToTarget(u"CF_UNICODETEXT", u"text/uri-list", out, out)) << "not a pair";
}

TEST(ClipboardFormatsTest, DropFilesLayout)
{
    // An empty list is the 20 byte header and the two byte terminator that ends the list.
    EXPECT_EQ(MakeDropFiles({}).size(), 22u);
    const TBytes two = MakeDropFiles({u"a", u"bc"});
    // 20 for the header, 4 for "a" and its NUL, 6 for "bc" and its NUL and 2 for the end of the
    // list make 32. The last four bytes are thus both terminators.
    ASSERT_EQ(two.size(), 32u);
    EXPECT_EQ(two.substr(0, 20), Header(20, Cardinal(-1)));
    EXPECT_EQ(two.substr(28), TBytes(4, 0));

    TFiles files;
    // U+0100 is stored as the bytes 00 01, so a search for the end has to go by whole 16 bit
    // units.
    ASSERT_TRUE(ParseDropFiles(MakeDropFiles({u"\u0100x", u"/b"}), files));
    EXPECT_EQ(files, (TFiles{u"\u0100x", u"/b"})) << "a character with a zero low byte ends nothing";
    files.clear();
    // With the wide flag at 0 the names are single bytes, each closed by one NUL and the list by
    // another.
    ASSERT_TRUE(ParseDropFiles(Header(20, 0) + Bytes(std::string_view("a\0bc\0\0", 6)), files));
    EXPECT_EQ(files, (TFiles{u"a", u"bc"})) << "ANSI names";
    files.clear();
    // The offset of 24 skips the four z's behind the header, so only q is read.
    ASSERT_TRUE(ParseDropFiles(Header(24, 0) + Bytes(std::string_view("zzzzq\0\0", 7)), files));
    EXPECT_EQ(files, (TFiles{u"q"})) << "names start at the offset";

    const TBytes malformed[] = {
        TBytes(19, 0),                                       // shorter than the header
        Header(40, 1) + TBytes(4, 0),                        // offset past the end
        Header(8, 1) + TBytes(4, 0),                         // offset inside the header
        Header(20, 1) + Bytes(std::string_view("a\0b", 3)),  // a name runs past the end
        Header(20, 1) + Bytes(std::string_view("a\0\0", 3)), // the list has no end
        Header(20, 0) + Bytes("abc"),
    };
    // The block must be refused as a whole: a name read before the fault is found may not stay in
    // the list.
    for (const TBytes& data : malformed) {
        files.clear();
        EXPECT_FALSE(ParseDropFiles(data, files)) << data.size();
        EXPECT_TRUE(files.empty());
    }
}

TEST(ClipboardFormatsTest, UriListsCarryLocalFiles)
{
    // Lines may end in CRLF or LF, and blank lines, comments, other schemes and other hosts are
    // passed over as long as one local file remains. The scheme ignores case, trailing blanks are
    // dropped, and a query or fragment is not part of the path.
    const std::pair<const char*, TFiles> good[] = {
        {"file:///tmp/a%20b.txt\r\n", {u"/tmp/a b.txt"}},
        {"file://localhost/home/x\n# a comment\n\nfile:/etc/y\r\n", {u"/home/x", u"/etc/y"}},
        {"http://host/x\r\nfile:///a\r\nfile://otherhost/b", {u"/a"}},
        {"FILE:///A  \r\n", {u"/A"}},
        {"file:///%C3%BC?query#part", {u"/\u00fc"}},
    };
    for (const auto& [text, expected] : good) {
        TFiles files;
        EXPECT_TRUE(ParseUriList(text, files)) << text;
        EXPECT_EQ(files, expected) << text;
    }
    // A list that yields no local file counts as a failure, even when its lines are well formed,
    // as with the lone comment or the other host.
    const char* bad[] = {
        "file:///a%2",   "file:///a%zz",  "file:///a%00b", "file:///%FF", // escapes, NUL, not UTF-8
        "file://",       "file:relative", "",              "# only\r\n",
        "file://otherhost/x",
    };
    for (const char* text : bad) {
        TFiles files;
        EXPECT_FALSE(ParseUriList(text, files)) << text;
        EXPECT_TRUE(files.empty()) << text;
    }

    std::string text;
    // Space, # and % are escaped because they would otherwise end or change the path when read
    // back; ü becomes its two UTF-8 bytes C3 BC. Slashes stay, and each line ends in CRLF, the
    // last one included.
    ASSERT_TRUE(MakeUriList({u"/tmp/a b.txt", u"/\u00fc", u"/a#b%c"}, text));
    EXPECT_EQ(text, "file:///tmp/a%20b.txt\r\nfile:///%C3%BC\r\nfile:///a%23b%25c\r\n");
    EXPECT_FALSE(MakeUriList({u"relative.txt"}, text));
}

TEST(ClipboardFormatsTest, FileListsTravelAsUriLists)
{
    const TFiles files{u"/tmp/a b.txt", u"/home/\u00e9/\u65e5.png"};
    TBytes list, back;
    ASSERT_TRUE(FormatDataToTarget(u"CF_HDROP", u"text/uri-list", MakeDropFiles(files), list));
    ASSERT_TRUE(TargetDataToFormat(u"text/uri-list", u"CF_HDROP", list, back));
    EXPECT_EQ(back, MakeDropFiles(files));
    // Five bytes cannot hold the 20 byte header. The next case fails because no entry in the list
    // is a local file.
    EXPECT_FALSE(FormatDataToTarget(u"CF_HDROP", u"text/uri-list", TBytes(5, 0), list));
    EXPECT_FALSE(TargetDataToFormat(u"text/uri-list", u"CF_HDROP", Bytes("http://host/\r\n"), back));
}

TEST(ClipboardFormatsTest, DibsTravelAsBmpFiles)
{
    // 40 bytes of header and one pixel of 4 bytes make 44. The fields below are written at their
    // offsets: planes at 12, bits per pixel at 14, the first pixel at 40.
    TBytes dib(44, 0); // 1 x 1, 32 bits, no colour table
    const Cardinal header = 40, width = 1, height = 1;
    std::memcpy(dib.data(), &header, 4);
    std::memcpy(dib.data() + 4, &width, 4);
    std::memcpy(dib.data() + 8, &height, 4);
    dib[12] = 1;
    dib[14] = 32;
    dib[40] = 0x11;
    TBytes file, back;
    ASSERT_TRUE(FormatDataToTarget(u"CF_DIB", u"image/bmp", dib, file));
    // The file puts a 14 byte header before the block: 14 + 44 = 58. Its pixel offset, at byte 10,
    // is 14 + 40 = 54.
    ASSERT_EQ(file.size(), 58u);
    EXPECT_EQ(file.substr(0, 2), Bytes("BM"));
    EXPECT_EQ(file[10], 54) << "pixels right after the headers";
    ASSERT_TRUE(TargetDataToFormat(u"image/bmp", u"CF_DIB", file, back));
    EXPECT_EQ(back, dib);

    // Cut within the 40 byte header, so the place of the pixels cannot be worked out.
    TBytes cut = dib.substr(0, 30);
    EXPECT_FALSE(FormatDataToTarget(u"CF_DIB", u"image/bmp", cut, file));
    // The BM signature alone is not enough, since the bytes after it describe no bitmap.
    EXPECT_FALSE(TargetDataToFormat(u"image/bmp", u"CF_DIB", Bytes("BMxxxxxxxxxxxxxx"), back));
}
