/*
 * Checks TQEMTagID3v1 on the 128-byte block at the end of a file and on the Lyrics3 block that may
 * stand before it. ID3v1Block, Field and Lyrics3Block build the bytes, with an adjustable size to
 * forge a wrong Lyrics3 length. Reading merges both blocks into one tag, while writing replaces
 * them with a single ID3v1 block or with nothing, and the audio in front must stay the same.
 */
#include "Media/QEM.Tags.ID3v1.h"
#include "tests/support/MediaTestSupport.h"
#include "tests/support/TestBytes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::string ID3v1Block(const char* title, unsigned char b125, unsigned char b126, unsigned char genre)
{
    std::string block(128, '\0');
    std::memcpy(block.data(), "TAG", 3);
    std::memcpy(block.data() + 3, title, std::strlen(title));
    std::memcpy(block.data() + 33, "Artist", 6);
    std::memcpy(block.data() + 93, "1999", 4);
    // The comment fills bytes 97 to 126, so the two bytes set below overwrite its end and must be
    // written after it. A zero at 125 makes 126 the track number; any other value leaves both in
    // the comment.
    std::memcpy(block.data() + 97, "A comment that is thirty bytes", 30);
    block[125] = static_cast<char>(b125);
    block[126] = static_cast<char>(b126);
    block[127] = static_cast<char>(genre);
    return block;
}

// The six digits count LYRICSBEGIN and the fields, but not themselves or the closing LYRICS200, so
// the whole block is 15 bytes longer than they say. A sizeDelta other than 0 makes them lie.
std::string Lyrics3Block(const std::string& fields, int sizeDelta = 0)
{
    const std::string body = "LYRICSBEGIN" + fields;
    char size[7];
    std::snprintf(size, sizeof size, "%06d", static_cast<int>(body.size()) + sizeDelta);
    return body + size + "LYRICS200";
}

std::string Field(const char* id, const std::string& value)
{
    char size[6];
    std::snprintf(size, sizeof size, "%05d", static_cast<int>(value.size()));
    return id + std::string(size) + value;
}


} // namespace

TEST(ID3v1, ReadsVersion1And11Layouts)
{
    TBytesStream v11(Bytes("audio" + ID3v1Block("Title", 0, 7, 17)));
    auto tag = TQEMTagID3v1::CreateFromStream(&v11);
    EXPECT_EQ(tag->TagSize(), 128u);
    EXPECT_EQ(tag->Title(), u"Title");
    EXPECT_EQ(tag->Artist(), u"Artist");
    EXPECT_EQ(tag->Date(), u"1999");
    EXPECT_EQ(tag->Track(), u"07");
    // Two of the thirty bytes were given up for the zero and the track, so 28 remain.
    EXPECT_EQ(tag->Comment(), u"A comment that is thirty byt");
    EXPECT_EQ(tag->Genre(), u"Rock");

    TBytesStream v10(Bytes(ID3v1Block("Title", 'x', 7, 200)));
    tag = TQEMTagID3v1::CreateFromStream(&v10);
    EXPECT_EQ(tag->Track(), u"");
    EXPECT_EQ(tag->Comment(), u"A comment that is thirty bytx"); // byte 126 is a control character
    EXPECT_EQ(tag->Genre(), u"");

    TBytesStream none(Bytes(std::string(200, 'a')));
    EXPECT_EQ(TQEMTagID3v1::CreateFromStream(&none)->TagSize(), 0u);
    // Three bytes are fewer than a block, so looking 128 bytes back from the end is impossible.
    TBytesStream tiny(Bytes("TAG"));
    EXPECT_EQ(TQEMTagID3v1::CreateFromStream(&tiny)->TagSize(), 0u);
}

TEST(ID3v1, Lyrics3FieldsReplaceTheBlocksValues)
{
    const std::string lyrics = Lyrics3Block(Field("IND", "11") + Field("ETT", "A much longer title than thirty") +
                                            Field("LYR", "one\rtwo\r\nthree"));
    TBytesStream stream(Bytes("audio" + lyrics + ID3v1Block("Short", 0, 1, 0)));
    auto tag = TQEMTagID3v1::CreateFromStream(&stream);
    EXPECT_EQ(tag->TagSize(), 128u + lyrics.size());
    EXPECT_EQ(TQEMTagID3v1::GetTagSize(&stream), static_cast<Integer>(128 + lyrics.size()));
    // At 31 characters the title cannot fit the 30-byte field, so it can only come from ETT.
    EXPECT_EQ(tag->Title(), u"A much longer title than thirty");
    // A lone carriage return becomes a full line break, and an existing pair is not doubled.
    EXPECT_EQ(tag->Lyrics(), u"one\r\ntwo\r\nthree");
}

TEST(ID3v1, ForgedLyrics3SizesCutNothing)
{
    const std::string audio(300, 'a');
    // Digits that reach before the file, and digits that do not point at
    // LYRICSBEGIN, are no Lyrics3 block.
    for (int delta : {10000, 40, -3}) {
        const std::string file = audio + Lyrics3Block(Field("ETT", "t"), delta) + ID3v1Block("T", 0, 0, 0);
        TBytesStream stream(Bytes(file));
        EXPECT_EQ(TQEMTagID3v1::GetTagSize(&stream), 128) << delta;
        TQEMTagID3v1 tag;
        tag.SetTitle(u"New");
        tag.Write(&stream);
        // Only the last 128 bytes may change; the block that was not recognised is left in place
        // like audio.
        EXPECT_EQ(Text(stream).substr(0, file.size() - 128), file.substr(0, file.size() - 128)) << delta;
    }
    // A field whose size runs past the block ends the reading with an error.
    const std::string bad = Lyrics3Block("ETT99999abc");
    TBytesStream stream(Bytes(audio + bad + ID3v1Block("T", 0, 0, 0)));
    TQEMTagID3v1 tag;
    EXPECT_THROW(tag.Read(&stream), EReadError);
}

TEST(ID3v1, WritingReplacesBothBlocks)
{
    const std::string audio = "audio bytes";
    TBytesStream stream(Bytes(audio + Lyrics3Block(Field("ETT", "x")) + ID3v1Block("Old", 0, 1, 0)));
    TQEMTagID3v1 tag;
    tag.SetTitle(u"New title");
    tag.SetGenre(u"no such genre");
    tag.SetTrackNumber(u"300");
    tag.SetComment(u"Comment");
    tag.Write(&stream);
    const std::string out = Text(stream);
    // The Lyrics3 block is removed and not written again, so just the 128 bytes remain behind the
    // audio.
    ASSERT_EQ(out.size(), audio.size() + 128);
    EXPECT_EQ(out.substr(0, audio.size()), audio);
    auto back = TQEMTagID3v1::CreateFromStream(&stream);
    EXPECT_EQ(back->Title(), u"New title");
    EXPECT_EQ(back->Genre(), u"");
    // A genre that is not in the list is stored as 255, which reads back as empty.
    EXPECT_EQ(static_cast<unsigned char>(out.back()), 255);
    EXPECT_EQ(back->Track(), u""); // 300 does not fit
    tag.SetTrackNumber(u"5");
    tag.Write(&stream);
    EXPECT_EQ(TQEMTagID3v1::CreateFromStream(&stream)->Track(), u"05");

    // Lyrics alone are no ID3v1 content: the block goes.
    TQEMTagID3v1 lyricsOnly;
    lyricsOnly.SetLyrics(u"la la");
    // The stream still holds the block written above, so this write has to remove it.
    lyricsOnly.Write(&stream);
    EXPECT_EQ(Text(stream), audio);
    TQEMTagID3v1::DeleteFromStream(&stream);
    EXPECT_EQ(Text(stream), audio);
}
