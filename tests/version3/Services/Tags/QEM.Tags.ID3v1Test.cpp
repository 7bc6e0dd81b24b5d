/*
 * Checks the 128 byte ID3v1 block at the end of a file together with the Lyrics3 block that may
 * stand in front of it. The helpers build both by hand with fixed field widths and decimal sizes.
 * Reading takes the short fields first and lets the longer Lyrics3 texts replace them; writing
 * produces the 128 bytes alone. Saves are judged by applying the edits to the original string, so
 * audio that is cut or moved shows up.
 */
#include "version3/Services/Tags/QEM.Tags.ID3v1.h"

#include <gtest/gtest.h>

#include "tests/version3/Services/Tags/TagTestSupport.h"

namespace v3 {
namespace {

using test::Edited;
using test::TTagBytes;

// Cuts longer text and fills shorter text with zeros, so that the fields after it keep their
// offsets.
std::string Field(const std::string& text, size_t length)
{
    std::string field = text.substr(0, length);
    field.resize(length, '\0');
    return field;
}

// 3 + 30 + 30 + 30 + 4 + 30 + 1 = 128 bytes, which puts the comment at 97 and the genre at 127.
std::string ID3v1(const std::string& title, const std::string& comment30, Byte genre)
{
    return "TAG" + Field(title, 30) + Field("Artist", 30) + Field("Album", 30) + "1999" + Field(comment30, 30) +
           char(genre);
}

// The six digits count "LYRICSBEGIN" and the fields, but neither themselves nor "LYRICS200". A
// reader steps back over those 15 bytes first and then by the number. The buffer has a seventh
// place for the terminator.
std::string Lyrics3(const std::string& fields)
{
    const std::string block = "LYRICSBEGIN" + fields;
    char size[7];
    snprintf(size, sizeof size, "%06zu", block.size());
    return block + size + "LYRICS200";
}

// "EAR" with "Longer Artist" gives "EAR00013Longer Artist": three letters, five digits, then the
// text.
std::string Lyrics3Field(const std::string& id, const std::string& text)
{
    char size[6];
    snprintf(size, sizeof size, "%05zu", text.size());
    return id + size + text;
}

const std::string Audio(3000, '\xAA');

TEST(V3ID3v1Test, ReadsTheFieldsAtTheirOffsets)
{
    // The last two comment bytes decide. Zero and 7 mean track 7 and leave 28 bytes of comment; in
    // the thirty byte comment the byte before the last is not zero, so both belong to the text.
    struct Case {
        std::string Comment30;
        const char16_t* Comment;
        const char16_t* Track;
    } cases[] = {
        {Field("Note", 28) + std::string("\0\x07", 2), u"Note", u"7"},
        // A last comment byte with a zero before it is a track only when not zero.
        {Field("Note", 30), u"Note", u""},
        {Field("A comment of all thirty bytes!", 30), u"A comment of all thirty bytes!", u""},
        {Field("", 28) + std::string("\0\x0C", 2), u"", u"12"},
    };
    for (const Case& c : cases) {
        TTagBytes stream(Audio + ID3v1("Title", c.Comment30, 13));
        TQEMTagID3v1 tag(&stream);
        EXPECT_EQ(tag.TagSize, 128);
        EXPECT_EQ(tag.Title(), u"Title");
        EXPECT_EQ(tag.Artist(), u"Artist");
        EXPECT_EQ(tag.Album(), u"Album");
        EXPECT_EQ(tag.Date(), u"1999");
        EXPECT_EQ(tag.Genre(), u"Pop");
        EXPECT_EQ(tag.Comment(), c.Comment);
        EXPECT_EQ(tag.Track(), c.Track);
    }
    TTagBytes none(Audio);
    EXPECT_EQ(TQEMTagID3v1(&none).TagSize, 0);
}

TEST(V3ID3v1Test, Lyrics3BlockInFrontOfTheTag)
{
    // ETT and EAR replace the short title and artist. No EAL is given, so the album still comes
    // from the ID3v1 block. The lone "\r" in the lyrics becomes "\r\n".
    const std::string lyrics = Lyrics3(Lyrics3Field("IND", "11") + Lyrics3Field("ETT", "A much longer title than thirty bytes") +
                                       Lyrics3Field("EAR", "Longer Artist") + Lyrics3Field("LYR", "one\r\ntwo\rthree"));
    TTagBytes stream(Audio + lyrics + ID3v1("Title", "", 255));
    TQEMTagID3v1 tag(&stream);
    EXPECT_EQ(tag.TagSize, Integer(128 + lyrics.size()));
    EXPECT_EQ(tag.Title(), u"A much longer title than thirty bytes");
    EXPECT_EQ(tag.Artist(), u"Longer Artist");
    EXPECT_EQ(tag.Album(), u"Album");
    EXPECT_EQ(tag.Lyrics(), u"one\r\ntwo\r\nthree");
    EXPECT_EQ(tag.Genre(), u"");

    // An unknown field ends the block; what came before it stays.
    TTagBytes unknown(Audio + Lyrics3(Lyrics3Field("INF", "Info") + Lyrics3Field("XYZ", "no") +
                                      Lyrics3Field("EAL", "Never")) + ID3v1("T", "", 0));
    TQEMTagID3v1 partial(&unknown);
    EXPECT_EQ(partial.Comment(), u"Info");
    EXPECT_EQ(partial.Album(), u"Album");
}

// A footer whose size does not lead to "LYRICSBEGIN" before the tag is no
// block: reading keeps the file's bytes and saving cuts no audio.
TEST(V3ID3v1Test, UntrustedLyrics3SizesAreNoBlock)
{
    const std::string footers[] = {
        "999999LYRICS200",                    // before the file's start
        "000100LYRICS200",                    // into the audio, no "LYRICSBEGIN" there
        "0001x0LYRICS200",                    // not a number
        "000005LYRICS200",                    // too small for "LYRICSBEGIN"
    };
    for (const std::string& footer : footers) {
        // The footer's 15 bytes count as part of the file's content here: they have to survive the
        // save, and just the last 128 bytes may change.
        const std::string file = Audio + footer + ID3v1("Title", "", 1);
        TTagBytes stream(file);
        TQEMTagID3v1 tag(&stream);
        EXPECT_EQ(tag.TagSize, 128) << footer;
        EXPECT_EQ(TQEMTagID3v1::DetectSize(&stream), 128) << footer;
        TQEMFileEdits edits;
        tag.SetTitle(u"New");
        tag.Write(&stream, edits);
        const std::string saved = Edited(file, edits);
        EXPECT_EQ(saved.substr(0, file.size() - 128), file.substr(0, file.size() - 128)) << footer;
        EXPECT_EQ(saved.size(), file.size()) << footer;
    }
}

TEST(V3ID3v1Test, WritesTheBlock)
{
    // "3/12" keeps the 3. "x" is no number and 256 does not fit into a byte, so both leave the
    // track at zero. Genre names match in any case, and an unknown or empty one is written as 255.
    struct Case {
        const char16_t* Track;
        const char16_t* Genre;
        std::string Tail; // bytes 125 to 127
    } cases[] = {
        {u"7", u"Synthpop", std::string("\0\x07\x93", 3)},
        {u"3/12", u"rock", std::string("\0\x03\x11", 3)},
        {u"x", u"Not A Genre", std::string("\0\0\xFF", 3)},
        {u"256", u"", std::string("\0\0\xFF", 3)},
    };
    for (const Case& c : cases) {
        TQEMTagID3v1 tag;
        tag.SetTitle(u"Ünécode title that is longer than thirty");
        tag.SetComment(u"Comment");
        tag.SetDate(u"20210");
        tag.SetTrack(c.Track);
        tag.SetGenre(c.Genre);
        const std::string block = tag.Build();
        ASSERT_EQ(block.size(), 128u);
        // The literal is split after \xE9 because the "c" of "code" would otherwise be read as
        // another hex digit.
        EXPECT_EQ(block.substr(0, 33), "TAG" + Field("\xDCn\xE9" "code title that is longer than thirty", 30));
        EXPECT_EQ(block.substr(93, 4), "2021");
        EXPECT_EQ(block.substr(97, 7), "Comment");
        EXPECT_EQ(block.substr(125), c.Tail) << StringToUtf8(c.Track);
    }
}

TEST(V3ID3v1Test, SavingReplacesOrRemovesTagAndLyrics3)
{
    const std::string old = Audio + Lyrics3(Lyrics3Field("ETT", "Long")) + ID3v1("Old", "", 1);
    TTagBytes stream(old);
    TQEMTagID3v1 tag(&stream);
    tag.SetTitle(u"New");
    TQEMFileEdits edits;
    tag.Write(&stream, edits);
    const std::string saved = Edited(old, edits);
    // The Lyrics3 block goes with the old tag and is not written again; left in place, its longer
    // title would win over the new one on the next read.
    EXPECT_EQ(saved, Audio + tag.Build());

    tag.Deleted = true;
    edits.clear();
    tag.Write(&stream, edits);
    EXPECT_EQ(Edited(old, edits), Audio);

    // A file without a tag gains one at its end.
    TTagBytes bare(Audio);
    TQEMTagID3v1 fresh;
    edits.clear();
    fresh.Write(&bare, edits);
    EXPECT_EQ(Edited(Audio, edits), Audio + fresh.Build());
}

} // namespace
} // namespace v3
