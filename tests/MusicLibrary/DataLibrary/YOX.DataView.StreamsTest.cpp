// The stored forms of the views' states: the value stream byte for byte,
// and the two records over damaged settings (counts beyond the bytes, cut
// data), which fail with what they read so far kept.
#include <gtest/gtest.h>

#include <cstring>

#include "MusicLibrary/DataLibrary/YOX.DataView.Streams.h"
#include "tests/support/TestBytes.h"
#include "tests/support/TestErrors.h"
#include "tests/support/TestStreams.h"

using namespace std::string_literals;

namespace {
// Joins two LE32 halves, low half first, so the eight bytes are little-endian throughout: LE64(5)
// is 05 followed by seven zero bytes.
std::string LE64(UInt64 v) { return LE32(std::uint32_t(v)) + LE32(std::uint32_t(v >> 32)); }
std::string DoubleBytes(Double v)
{
    UInt64 bits;
    // Copying the bytes gives the exact bit pattern of the number, whereas a cast to UInt64 would
    // round 2.5 to 2 and a pointer cast would break the aliasing rules.
    std::memcpy(&bits, &v, sizeof bits);
    return LE64(bits);
}

std::string Written(const Variant& value)
{
    TMemoryStream stream;
    YOXWriteValue(&stream, value);
    return StreamText(stream);
}

// The caller owns the stream, and the tests hold it in a unique_ptr. Writing leaves the position
// behind the last byte, so it is set back to 0; otherwise the first read would find the end at
// once.
TMemoryStream* StreamOf(const std::string& bytes)
{
    auto* stream = New<TMemoryStream>();
    stream->WriteBuffer(bytes.data(), Int64(bytes.size()));
    stream->SetPosition(0);
    return stream;
}

Variant Read(const std::string& bytes)
{
    std::unique_ptr<TMemoryStream> stream(StreamOf(bytes));
    return YOXReadValue(stream.get());
}

UnicodeString ReadError(const std::string& bytes)
{
    return ErrorOf<EReadError>([&] { Read(bytes); });
}

// The length counts UTF-8 bytes, not characters: "d\xC3\xBCr" is three characters but four bytes,
// so its prefix is 04 00. The prefix has 16 bits, so this helper suits texts up to 65,535 bytes.
std::string Utf8Field(const std::string& bytes) { return LE16(Word(bytes.size())) + bytes; }
} // namespace

TEST(YOXValueStreamTest, EachKindHasItsCodeAndComesBack)
{
    struct Case {
        const char* What;
        Variant Value;
        std::string Bytes;
        Variant Read; // Empty: the value itself
    };
    // Integers take the shortest signed form: 100 and -128 fit one byte (02), 200 needs two (03),
    // and 40000 is above 32767 and needs four (04). A list is 01, its count as a coded integer,
    // then each element with its own code, so {1, 300} gives 01, 02 02, 02 01, 03 2C 01. The s
    // suffix matters where a literal holds a zero byte: without it the string would end there, and
    // the null case would expect no bytes.
    const Case cases[] = {
        {"null", Null(), "\x00"s, {}},
        {"false", false, "\x08", {}},
        {"true", true, "\x09", {}},
        {"100", 100, "\x02\x64", {}},
        {"-128", -128, "\x02\x80", {}},
        {"200", 200, "\x03" + LE16(200), {}},
        {"-200", -200, "\x03" + LE16(Word(-200)), {}},
        {"40000", 40000, "\x04" + LE32(40000), {}},
        {"a small unsigned", Cardinal(5), "\x02\x05", Integer(5)},
        {"an unsigned beyond 32 signed bits", Cardinal(0xF0000000u), "\x13" + LE64(0xF0000000u),
         Int64(0xF0000000u)},
        {"a 64-bit integer, also when small", Int64(5), "\x13" + LE64(5), {}},
        {"a double", 2.5, "\x05" + DoubleBytes(2.5), {}},
        {"a text", u"a\u00E9", "\x06" + LE16(2) + "a\x00\xE9\x00"s, {}},
        {"a one-element array is its element", Variant::IntegerArray({7}), "\x02\x07", 7},
        {"a list", Variant::IntegerArray({1, 300}), "\x01\x02\x02\x02\x01\x03" + LE16(300), {}},
        {"an empty list", Variant::IntegerArray({}), "\x01\x02\x00"s, {}},
    };
    for (const Case& c : cases) {
        const std::string bytes = Written(c.Value);
        EXPECT_EQ(bytes, c.Bytes) << c.What;
        const Variant read = Read(bytes);
        const Variant& expected = c.Read.IsEmpty() ? c.Value : c.Read;
        // The type is compared as well as the value, since an Integer 5 and an Int64 5 differ in
        // nothing but their type.
        EXPECT_EQ(read.VarType(), expected.VarType()) << c.What;
        EXPECT_EQ(VarCompareValue(read, expected), vrEqual) << c.What;
    }
    // Unassigned and Null have separate codes, 0D and 00, so the difference between them survives
    // storing.
    EXPECT_TRUE(Read(Written(Unassigned())).IsEmpty());
    EXPECT_EQ(Written(Unassigned()), "\x0D");
}

TEST(YOXValueStreamTest, KindsWithoutAVariantReadAsDouble)
{
    // 1.5 is exact in both single and double, so the widened value can be compared without a
    // tolerance.
    const Single single = 1.5f;
    std::string singleBytes(4, '\0');
    std::memcpy(singleBytes.data(), &single, 4);
    EXPECT_EQ(Read("\x0F" + singleBytes).AsDouble(), 1.5);
    EXPECT_EQ(Read("\x11" + DoubleBytes(45000.25)).AsDouble(), 45000.25);
    // Currency is one form both ways: 8 bytes of 1/10000, the rest unaffected.
    std::unique_ptr<TMemoryStream> stream(StreamOf("\x10" + LE64(UInt64(-123456)) + "\x09"));
    // -123456 / 10000 is -12.3456, which has no exact binary form, hence the comparison with a
    // tolerance.
    EXPECT_DOUBLE_EQ(YOXReadValue(stream.get()).AsDouble(), -12.3456);
    // The trailing 09 reads as true only if the currency before it took its code and exactly eight
    // bytes.
    EXPECT_TRUE(YOXReadValue(stream.get()).AsBoolean());
}

TEST(YOXValueStreamTest, DamagedStreamsRaiseReadErrors)
{
    struct Case {
        const char* What;
        std::string Bytes;
        const char16_t* Error;
    };
    // Two failures are told apart. Missing bytes and impossible counts, such as FF read as -1 or
    // 0x7FFFFFFF with two bytes left, are read errors. A code that is unknown or not allowed in
    // its place is an unsupported type: a count must be an integer, and list elements must be
    // integers within 32 bits, so 1 << 40 is refused although it is valid as a single value.
    const Case cases[] = {
        {"an unknown code", "\x07", u"Unsupported Variant Type"},
        {"no code", "", u"Stream Read Error"},
        {"a cut integer", "\x04\x01\x00", u"Stream Read Error"},
        {"a cut text", "\x06" + LE16(5) + "a\x00"s, u"Stream Read Error"},
        {"a list longer than the bytes left", "\x01\x04" + LE32(0x7FFFFFFF) + "\x02\x01", u"Stream Read Error"},
        {"a negative count", "\x01\x02\xFF\x02\x01", u"Stream Read Error"},
        {"a count that is no integer", "\x01\x06" + LE16(0), u"Unsupported Variant Type"},
        {"a list of texts", "\x01\x02\x02\x06" + LE16(0) + "\x06" + LE16(0), u"Unsupported Variant Type"},
        {"a list in a list", "\x01\x02\x01\x01\x02\x00\x02\x01"s, u"Unsupported Variant Type"},
        {"an element beyond 32 bits", "\x01\x02\x02\x13" + LE64(1ull << 40) + "\x02\x01", u"Unsupported Variant Type"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadError(c.Bytes), c.Error) << c.What;

    TMemoryStream stream;
    EXPECT_EQ(ErrorOf<EWriteError>([&] { YOXWriteValue(&stream, Variant(static_cast<TObject*>(&stream))); }),
              u"Unsupported Variant Type");
    // 1 << 63 is one more than the largest Int64, so not even the 64-bit form under code 13 can
    // hold it.
    EXPECT_EQ(ErrorOf<EWriteError>([&] { YOXWriteValue(&stream, UInt64(1) << 63); }), u"Unsupported Variant Type");
}

TEST(YOXViewStateTest, GroupingTreeBookmark)
{
    TYOXGroupingTreeViewBookmark bookmark;
    bookmark.SearchString = u"d\u00FCr";
    bookmark.ExpandedPaths = {u"1\\", u"1\\4\\"};
    bookmark.HorzPos = -3;
    bookmark.VertPos = 40000; // beyond the 16 bits it is stored in
    TMemoryStream stream;
    bookmark.SaveToStream(&stream);
    // The record is the search text, a 32-bit path count, the paths, then two signed 16-bit
    // positions. 40000 is limited to 32767; plain truncation would have stored -25536.
    EXPECT_EQ(StreamText(stream), Utf8Field("d\xC3\xBCr") + LE32(2) + Utf8Field("1\\") + Utf8Field("1\\4\\") +
                                      LE16(Word(-3)) + LE16(32767));
    stream.SetPosition(0);
    TYOXGroupingTreeViewBookmark read;
    read.LoadFromStream(&stream);
    EXPECT_EQ(read.SearchString, bookmark.SearchString);
    EXPECT_EQ(read.ExpandedPaths, bookmark.ExpandedPaths);
    EXPECT_EQ(read.HorzPos, -3);
    EXPECT_EQ(read.VertPos, 32767);

    // A count beyond the bytes left fails before anything is allocated and
    // keeps the search text read before it.
    std::unique_ptr<TMemoryStream> damaged(StreamOf(Utf8Field("abc") + LE32(0x40000000) + Utf8Field("x")));
    // A fresh bookmark, so "abc" can only have come from the damaged stream. The count claims
    // 0x40000000 paths while the three bytes of "x" are left.
    TYOXGroupingTreeViewBookmark partial;
    EXPECT_EQ(ErrorOf<EReadError>([&] { partial.LoadFromStream(damaged.get()); }), u"Stream Read Error");
    EXPECT_EQ(partial.SearchString, u"abc");
    EXPECT_TRUE(partial.ExpandedPaths.empty());
}

TEST(YOXViewStateTest, TableViewStateRecord)
{
    TYOXTableViewState state;
    state.HasSelection = true;
    state.FocusedKey = 300;
    state.FocusOnGroup = true;
    state.SelectedKeys = {300, u"k"};
    state.Groups = {{u"Album 1", true}, {u"", false}};
    state.ViewportX = 5;
    state.ViewportY = 70000;
    TMemoryStream stream;
    state.SaveToStream(&stream);
    // Keys are written as coded values, so 300 and u"k" may stand in one list, the text as UTF-16
    // under code 06. Captions are UTF-8 fields, each followed by its expanded flag. The viewport
    // has 32 bits per coordinate, so 70000 is kept whole here.
    EXPECT_EQ(StreamText(stream), "\x01\x03" + LE16(300) + "\x01" + LE32(2) + "\x03" + LE16(300) + "\x06" + LE16(1) +
                                      "k\x00"s + LE32(2) + Utf8Field("Album 1") + "\x01" + Utf8Field("") + "\x00"s +
                                      LE32(5) + LE32(70000));
    stream.SetPosition(0);
    TYOXTableViewState read;
    read.LoadFromStream(&stream);
    EXPECT_TRUE(read.HasSelection);
    EXPECT_EQ(read.FocusedKey.AsInteger(), 300);
    EXPECT_TRUE(read.FocusOnGroup);
    ASSERT_EQ(read.SelectedKeys.size(), 2u);
    EXPECT_EQ(read.SelectedKeys[1].AsString(), u"k");
    ASSERT_EQ(read.Groups.size(), 2u);
    EXPECT_EQ(read.Groups[0].Caption, u"Album 1");
    EXPECT_TRUE(read.Groups[0].Expanded);
    EXPECT_EQ(read.Groups[1].Caption, u"");
    EXPECT_EQ(read.ViewportY, 70000);

    TYOXTableViewState none;
    TMemoryStream empty;
    none.SaveToStream(&empty);
    // Without a selection the flag 00 is followed directly by the group count and the viewport;
    // focused key, group flag and key count are left out, which makes 13 bytes.
    EXPECT_EQ(StreamText(empty), "\x00"s + LE32(0) + LE32(0) + LE32(0)) << "no selection: no keys";

    // Counts beyond the bytes left fail, keeping what came before.
    std::unique_ptr<TMemoryStream> keys(StreamOf("\x01\x02\x07\x00"s + LE32(0x10000000) + "\x02\x01"));
    TYOXTableViewState partial;
    EXPECT_EQ(ErrorOf<EReadError>([&] { partial.LoadFromStream(keys.get()); }), u"Stream Read Error");
    EXPECT_EQ(partial.FocusedKey.AsInteger(), 7);
    std::unique_ptr<TMemoryStream> groups(StreamOf("\x00"s + LE32(0x7FFFFFFF) + Utf8Field("") + "\x01"));
    EXPECT_EQ(ErrorOf<EReadError>([&] { partial.LoadFromStream(groups.get()); }), u"Stream Read Error");
    // One whole group does follow the count, an empty caption and its flag, yet it is not added,
    // because the count is refused first.
    EXPECT_TRUE(partial.Groups.empty());
}

TEST(YOXViewStateTest, LongCaptionsAreCutAtACodePoint)
{
    // 65,534 bytes of "a" and a three-byte sign: the cut may not split it.
    TYOXTableViewState state;
    // The caption needs 65,537 bytes but its length field holds at most 65,535. A plain cut there
    // would keep one byte of the sign, so the cut falls back to 65,534.
    state.Groups = {{UnicodeString(65534, u'a') + u"\u20AC", true}};
    TMemoryStream stream;
    state.SaveToStream(&stream);
    stream.SetPosition(0);
    TYOXTableViewState read;
    read.LoadFromStream(&stream);
    ASSERT_EQ(read.Groups.size(), 1u);
    EXPECT_EQ(read.Groups[0].Caption, UnicodeString(65534, u'a'));
    // The flag lies directly behind the caption, so reading it correctly shows that the stored
    // length matches the bytes written.
    EXPECT_TRUE(read.Groups[0].Expanded);
}
