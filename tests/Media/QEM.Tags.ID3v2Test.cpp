/*
 * Checks how TQEMTagID3v2 reads tags of versions 2.2 to 2.4, including irregular ones, and what it
 * builds itself. Frame and Frame22 build single frames, Tag adds the header and padding, and Read
 * parses the bytes through a stream. Many tests put a second frame behind the unusual one: if the
 * first is measured wrongly, the second is not found. The last tests look at the built size and
 * the planned file change without writing a file.
 */
#include "Media/QEM.Tags.ID3v2.h"
#include "tests/support/TestBytes.h"

#include <gtest/gtest.h>

using namespace std::string_literals;

namespace {

// Each byte carries 7 bits and keeps its top bit clear: 201 becomes 0, 0, 1, 73. The largest value
// is 268435455, written as four bytes of 7F.
std::string Syncsafe(Cardinal v)
{
    return {char((v >> 21) & 0x7F), char((v >> 14) & 0x7F), char((v >> 7) & 0x7F), char(v & 0x7F)};
}


// A frame of ID3v2.3 (plain size) or ID3v2.4 (syncsafe size).
std::string Frame(const char* id, const std::string& data, int version = 3, Byte flags2 = 0)
{
    // The size leaves out the 10-byte frame header of identifier, size and two flag bytes. The
    // size encoding is the one difference between the two versions here.
    return id + (version == 4 ? Syncsafe(Cardinal(data.size())) : BE32(Cardinal(data.size()))) + '\0' +
           char(flags2) + data;
}

// Version 2.2 has three-letter identifiers, a plain 3-byte size and no flags, so its frame header
// takes 6 bytes.
std::string Frame22(const char* id, const std::string& data)
{
    const Cardinal n = Cardinal(data.size());
    return id + std::string{char(n >> 16), char(n >> 8), char(n)} + data;
}

// The size in the header is syncsafe in every version and counts frames and padding, but not the
// 10 bytes of the header itself.
std::string Tag(int version, const std::string& frames, Byte flags = 0, size_t padding = 16)
{
    return "ID3" + std::string{char(version), 0, char(flags)} + Syncsafe(Cardinal(frames.size() + padding)) + frames +
           std::string(padding, '\0');
}

std::unique_ptr<TQEMTagID3v2> Read(const std::string& bytes)
{
    TBytesStream stream(TBytes(bytes.begin(), bytes.end()));
    return TQEMTagID3v2::CreateFromStream(&stream);
}

std::string Utf16(const std::u16string& s)
{
    // Encoding byte 1 and a little-endian byte order mark, which is why the low byte of each
    // character comes first below.
    std::string out = "\x01\xFF\xFE";
    for (char16_t c : s)
        out += {char(c & 0xFF), char(c >> 8)};
    return out;
}

// The length is given because of the zero bytes inside; the fifteenth byte is the literal's own
// closing zero. The FF bytes, some already followed by 00, are the ones that unsynchronisation
// changes, so a wrong or repeated removal would damage the picture.
const std::string Jpeg = std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\xFF\x00\xFF", 15);

} // namespace

TEST(ID3v2, ReadsTagsOfOtherWriters)
{
    // ID3v2.4 with UTF-8, TDRC, two artists and replay gain in TXXX.
    const std::string v24 = Tag(4, Frame("TIT2", "\x03" "Caf\xC3\xA9", 4) + Frame("TPE1", "\x03" "A/B", 4) +
                                       Frame("TDRC", "\x03" "2004-05-06", 4) +
                                       Frame("TXXX", std::string("\x03replaygain_track_gain\0-6.5 dB", 29), 4) +
                                       Frame("TCON", "\x00(17)"s, 4) + Frame("TCOM", "\x03X/Y", 4));
    auto tag = Read(v24 + "audio");
    EXPECT_EQ(tag->TagSize(), v24.size());
    EXPECT_EQ(tag->Title(), u"Café");
    // The slash is kept in an artist, where it may belong to the name, but separates composers
    // below.
    EXPECT_EQ(tag->Artist(), u"A/B");
    EXPECT_EQ(tag->Composer(), u"X;Y");
    EXPECT_EQ(tag->Date(), u"2004-05-06");
    // The gain is read as a number and put out with two decimals.
    EXPECT_EQ(tag->TrackGain(), u"-6.50 dB");
    EXPECT_EQ(tag->Genre(), u"Rock");

    // ID3v2.3 with UTF-16 and a comment; ID3v2.2 three-letter frames.
    auto v23 = Read(Tag(3, Frame("TALB", Utf16(u"Альбом")) +
                               Frame("COMM", std::string("\x01" "eng\xFF\xFE\0\0\xFF\xFEh\0i\0", 14))));
    EXPECT_EQ(v23->Album(), u"Альбом");
    // The frame holds language, an empty description and the text, and each of the two strings has
    // its own byte order mark.
    EXPECT_EQ(v23->Comment(), u"hi");
    auto v22 = Read(Tag(2, Frame22("TT2", "\x00Old title"s) + Frame22("TP1", "\x00Old artist"s)));
    EXPECT_EQ(v22->Title(), u"Old title");
    EXPECT_EQ(v22->Artist(), u"Old artist");
}

TEST(ID3v2, GenreTexts)
{
    const std::pair<const char*, const char16_t*> cases[] = {
        {"(17)", u"Rock"}, {"(17)Rock", u"Rock"}, {"Rock (Live)", u"Rock (Live)"}, {"(200)", u""}, {"(x)", u"Blues"}};
    for (auto [text, genre] : cases)
        EXPECT_EQ(Read(Tag(3, Frame("TCON", std::string(1, '\0') + text)))->Genre(), genre) << text;
}

TEST(ID3v2, FrameSizesThatAreNotSyncsafeAreRepaired)
{
    // 200 bytes written as a plain number read as syncsafe are 328 bytes.
    const std::string title(200, 't');
    // The size is 201, the title and its encoding byte. As a plain number its last byte is C9,
    // whose top bit no syncsafe byte may have set. The artist frame is found only if 201 bytes are
    // skipped.
    const std::string frames = "TIT2" + BE32(201) + std::string(2, '\0') + '\0' + title + Frame("TPE1", "\x00"s "Artist", 4);
    auto tag = Read(Tag(4, frames));
    EXPECT_EQ(tag->Title(), UnicodeString(200, u't'));
    EXPECT_EQ(tag->Artist(), u"Artist");
}

TEST(ID3v2, UnsynchronisationAndExtendedHeaders)
{
    // Tag-level unsynchronisation of ID3v2.3 (frame sizes count the bytes
    // before it): the picture comes back whole.
    std::string apic = std::string("\x00image/jpeg\x00\x03\x00", 14) + Jpeg;
    std::string synced;
    // A zero goes in after every FF, as a writer does it. The 29 bytes of the frame hold four of
    // them and grow to 33.
    for (char c : apic) {
        synced += c;
        if (static_cast<unsigned char>(c) == 0xFF)
            synced += '\0';
    }
    // The frame states 29 bytes while 33 are stored, so the inserted zeros must be removed before
    // frames are measured; otherwise TIT2 would be looked for 4 bytes too early. Flag 80 marks the
    // whole tag.
    auto tag = Read(Tag(3, "APIC" + BE32(Cardinal(apic.size())) + std::string(2, '\0') + synced +
                               Frame("TIT2", "\x00T"s), 0x80));
    ASSERT_NE(tag->AlbumArt(), nullptr);
    TMemoryStream* data = tag->AlbumArt()->LockData();
    EXPECT_EQ(std::string(static_cast<const char*>(data->Memory()), data->Size()), Jpeg);
    tag->AlbumArt()->UnlockData();
    EXPECT_EQ(tag->Title(), u"T");
    // Frame-level unsynchronisation of ID3v2.4 (the frame's size counts the
    // bytes as stored).
    auto framed = Read(Tag(4, Frame("APIC", synced, 4, 0x02) + Frame("TIT2", "\x00T4"s, 4)));
    ASSERT_NE(framed->AlbumArt(), nullptr);
    data = framed->AlbumArt()->LockData();
    EXPECT_EQ(std::string(static_cast<const char*>(data->Memory()), data->Size()), Jpeg);
    framed->AlbumArt()->UnlockData();
    EXPECT_EQ(framed->Title(), u"T4");

    // Extended headers of their own sizes: v2.3 counts after its size field.
    const std::string ext3 = BE32(10) + std::string(10, '\0');
    EXPECT_EQ(Read(Tag(3, ext3 + Frame("TIT2", "\x00T3"s), 0x40))->Title(), u"T3");
    // Version 2.4 counts the size field too: 4 + 2 = 6 bytes, against 4 + 10 = 14 for the 2.3
    // header that states 10.
    const std::string ext4 = Syncsafe(6) + std::string("\x01\x00", 2);
    EXPECT_EQ(Read(Tag(4, ext4 + Frame("TIT2", "\x00T4"s, 4), 0x40))->Title(), u"T4");
    // A per-frame data length and grouping byte are skipped, compressed frames too.
    auto flagged = Read(Tag(4, Frame("TIT2", BE32(3) + "\x00T5"s, 4, 0x01) + Frame("TALB", "\x07\x00"s "Al", 4, 0x40) +
                                   Frame("TPE1", "xxxx\x00"s "zz", 4, 0x09)));
    // The frame begins with a 4-byte data length, and the album's with one grouping byte; taking
    // either as text would spoil the encoding byte.
    EXPECT_EQ(flagged->Title(), u"T5");
    EXPECT_EQ(flagged->Album(), u"Al");
    EXPECT_EQ(flagged->Artist(), u"");
}

TEST(ID3v2, BadHeadersReadNothing)
{
    // The header claims 268435455 bytes, far more than the file has, so no tag is reported.
    EXPECT_EQ(Read("ID3\x03\x00\x00\x7F\x7F\x7F\x7F"s + Frame("TIT2", "\x00T"s))->TagSize(), 0u);
    EXPECT_EQ(Read(Tag(5, Frame("TIT2", "\x00T"s)))->Title(), u"");
    EXPECT_EQ(Read("ID3")->TagSize(), 0u);
    // An unknown identifier where a frame should begin ends the walk; one
    // behind a frame whose size points at it is taken into that frame.
    EXPECT_EQ(Read(Tag(3, Frame("ZZZZ", "x") + Frame("TIT2", "\x00T"s)))->Title(), u"");
    auto tag = Read(Tag(3, Frame("TIT2", "\x00T"s) + Frame("ZZZZ", "x") + Frame("TALB", "\x00"s "A")));
    // The swallowed frame's header follows its identifier in the text, so only the beginning is
    // compared. The walk picks up again at TALB.
    EXPECT_EQ(tag->Title().substr(0, 5), u"TZZZZ");
    EXPECT_EQ(tag->Album(), u"A");
    // A frame size past the tag ends at the tag.
    EXPECT_EQ(Read(Tag(3, "TIT2" + BE32(0x7FFFFFF0) + std::string(2, '\0') + "\x00T"s, 0, 0))->Title(), u"T");
}

TEST(ID3v2, BuildsWhatItReadsBack)
{
    TQEMTagID3v2 tag;
    tag.SetTitle(u"Title ü");
    tag.SetArtist(u"A;B");
    tag.SetAlbum(u"Album");
    tag.SetComment(u"Comment");
    tag.SetCatalog(u"CAT-1");
    tag.SetMood(u"Calm");
    tag.SetGenre(u"Rock");
    tag.SetComposer(u"X;Y");
    tag.SetTrack(u"3/12");
    tag.SetDisk(u"1/2");
    tag.SetDate(u"2001");
    tag.SetTrackGain(u"-6.5 dB");
    tag.SetAlbumPeak(u"0.98");
    tag.SetLyrics(u"la\r\nla");
    tag.SetLink(u"http://bücher.example/x");
    tag.SetBPM(120);
    tag.SetPartOfCompilation(true);
    // A TXXX value is kept as raw bytes, encoding byte and separator included, so it must come
    // back exactly as given.
    tag.CustomFields().Add("TXXX", std::string("\x00Other\x00value", 12));
    tag.CustomFields().Add("MYFIELD", "x");
    tag.CustomFields().Add("ABCD", "would hide what follows");
    TBytesStream picture(TBytes(Jpeg.begin(), Jpeg.end()));
    TComPtr<IKUBImageContainer> art(New<TKUBImageContainer>(&picture));
    tag.SetAlbumArt(art.Get());
    // The same tag is built six times; rating 0 is included because it must come back as no
    // rating.
    for (Integer rating = 0; rating <= 5; ++rating) {
        tag.SetRating(rating);
        const std::string bytes = tag.BuildBytes(0, true);
        EXPECT_EQ(bytes.size(), 4096u);
        EXPECT_EQ(bytes.find("ABCD"), std::string::npos);
        // MYFIELD is not a four-letter identifier and cannot name a frame. ABCD could, but the
        // reader does not know it and would stop there.
        EXPECT_EQ(bytes.find("MYFIELD"), std::string::npos);
        EXPECT_NE(bytes.find("image/jpg"), std::string::npos);
        auto back = Read(bytes);
        EXPECT_EQ(back->Rating(), rating);
        EXPECT_EQ(back->Title(), u"Title ü");
        EXPECT_EQ(back->Artist(), u"A;B");
        EXPECT_EQ(back->Comment(), u"Comment");
        EXPECT_EQ(back->Catalog(), u"CAT-1");
        EXPECT_EQ(back->Mood(), u"Calm");
        EXPECT_EQ(back->Genre(), u"Rock");
        EXPECT_EQ(back->Composer(), u"X;Y");
        EXPECT_EQ(back->Track(), u"3/12");
        EXPECT_EQ(back->Disk(), u"1/2");
        EXPECT_EQ(back->TrackGain(), u"-6.50 dB");
        // Peaks are put out with six decimals, so the text changes while the number stays.
        EXPECT_EQ(back->AlbumPeak(), u"0.980000");
        EXPECT_EQ(back->Lyrics(), u"la\r\nla");
        EXPECT_EQ(back->Link(), u"http://bücher.example/x");
        EXPECT_EQ(back->BPM(), 120);
        EXPECT_TRUE(back->PartOfCompilation());
        EXPECT_EQ(back->CustomFields().GetValue("TXXX"), std::string("\x00Other\x00value", 12));
        ASSERT_NE(back->AlbumArt(), nullptr);
        EXPECT_EQ(back->AlbumArt()->GetDataSize(), static_cast<Int64>(Jpeg.size()));
    }
    const std::pair<Integer, Byte> popm[] = {{1, 1}, {2, 64}, {3, 128}, {4, 192}, {5, 255}};
    for (auto [rating, byte] : popm) {
        tag.SetRating(rating);
        const std::string bytes = tag.BuildBytes(0, false);
        // The name has 29 characters and a closing zero, so the rating byte stands 30 bytes after
        // its start. The bytes are checked directly because a round trip would not notice if
        // writer and reader shared a wrong scale.
        const size_t at = bytes.find("Windows Media Player 9 Series");
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(static_cast<Byte>(bytes[at + 30]), byte) << rating;
    }
    EXPECT_EQ(Read(Tag(3, Frame("POPM", std::string("a@b\0\0", 5))))->Rating(), 0);
    // A description that is empty names no field.
    auto empty = Read(Tag(3, Frame("TXXX", "\x00\x00value"s)));
    EXPECT_EQ(empty->AlbumArtist(), u"");
    // The field still is kept unchanged among the custom fields.
    EXPECT_EQ(empty->CustomFields().GetValue("TXXX"), "\x00\x00value"s);
}

TEST(ID3v2, AForgedTagSizeCutsNothingOnSaving)
{
    // The header promises 268435455 bytes, but only 500 follow.
    const std::string file = "ID3\x03\x00\x00\x7F\x7F\x7F\x7F"s + std::string(500, 'a');
    TBytesStream stream(TBytes(file.begin(), file.end()));
    TQEMTagID3v2 tag;
    tag.SetTitle(u"T");
    TQEMFileEdit edit;
    ASSERT_TRUE(tag.GetEdit(&stream, edit));
    EXPECT_EQ(edit.Offset, 0);
    // An old size of 0 makes this an insertion at the start; the forged size would have replaced
    // the audio.
    EXPECT_EQ(edit.OldSize, 0);
}

TEST(ID3v2, PaddingKeepsSmallPreviousSizes)
{
    TQEMTagID3v2 tag;
    tag.SetComment(UnicodeString(990, u'c'));
    // A previous size of 8192 is kept, so the new tag fits exactly where the old one was. 120000
    // is too large to keep and falls back to 4096.
    EXPECT_EQ(tag.BuildBytes(8192, true).size(), 8192u);
    EXPECT_EQ(tag.BuildBytes(120000, true).size(), 4096u);
    // Tag header 10, frame header 10, encoding 1, language 3, empty description 4, byte order mark
    // 2 and 990 characters of 2 bytes make 2010, with no closing zero and no padding.
    EXPECT_EQ(tag.BuildBytes(0, false).size(), 10u + 10 + 1 + 3 + 4 + 2 + 1980);
}
