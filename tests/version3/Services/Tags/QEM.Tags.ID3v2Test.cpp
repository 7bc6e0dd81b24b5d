/*
 * Checks the ID3v2 tag at the start of a file: text decoding, the frames of versions 2.2, 2.3 and
 * 2.4, damaged input, and the 2.3 tag that a save writes. Tags are put together from Frame,
 * Frame22 and ID3Tag and read through ReadTag; Build gives the new tag's bytes, while Write turns
 * them into edits of the file. Frames without a property of their own are kept as raw bytes in
 * CustomFields and written back from there, so many tests build, read again and compare both
 * places. TagLib and zlib serve as independent judges of the format.
 */
#include "version3/Services/Tags/QEM.Tags.ID3v2.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>

#include "platform/rtl/Exceptions.h"
#include "tests/support/MediaTestSupport.h"
#include "tests/version3/Services/Tags/TagTestSupport.h"

namespace v3 {
namespace {

using test::Edited;
using test::Frame;
using test::Frame22;
using test::ID3Tag;
using test::Latin1Text;
using test::TTagBytes;

const std::string MpegAudio = "\xFF\xFB\x90\x64" + std::string(2000, '\x55');

// size includes the four signature bytes, so it must be at least 4: size - 4 is unsigned and would
// wrap around below that.
std::string Jpeg(size_t size, char fill)
{
    return "\xFF\xD8\xFF\xE0" + std::string(size - 4, fill);
}

// The length 19 is spelled out because the zeros inside would end a plain literal: 1 encoding
// byte, 10 for the MIME type, a zero, the picture type 3, 5 for "Cover" and a zero. The literal is
// split because "C" is a hex digit and would join \x03.
std::string Picture(const std::string& image)
{
    return std::string("\0image/jpeg\0\x03" "Cover\0", 19) + image;
}

// The stream is gone when this returns, so whatever the tests ask of the tag must have been read
// by the constructor.
std::unique_ptr<TQEMTagID3v2> ReadTag(const std::string& bytes)
{
    TTagBytes stream(bytes);
    return std::make_unique<TQEMTagID3v2>(&stream);
}

TEST(V3ID3v2EncodingTest, DecodesByTheEncodingByte)
{
    // Cut tells whether the text ends at its first zero. Without it the zeros stay as separators
    // between values, and a byte order mark that follows one is dropped: "A", zero, mark, "B"
    // gives three characters. Leading spaces are trimmed in both modes. A control character such
    // as \x01 ends the text, but a tab does not.
    struct Case {
        std::string Data;
        bool Cut;
        std::u16string Text;
    } cases[] = {
        {std::string("\0Caf\xE9", 5), true, u"Café"},
        {std::string("\0Caf\xC3\xA9", 6), true, u"Café"},                  // UTF-8 without saying so
        {std::string("\x01\xFF\xFE" "C\0a\0f\0\xE9\0", 11), true, u"Café"},
        {std::string("\x01\xFE\xFF\0C\0a", 7), true, u"Ca"},
        {std::string("\x01" "C\0a\0", 5), true, u"Ca"},                     // no BOM: little-endian
        {std::string("\x02\0C\0a\0\0\0x", 9), true, u"Ca"},
        {std::string("\x03" "Caf\xC3\xA9", 6), true, u"Café"},
        {std::string("\x03 One\0Two", 9), true, u"One"},
        {std::string("\x03 One\0Two", 9), false, std::u16string(u"One\0Two", 7)},
        {std::string("\x01\xFF\xFE" "A\0\0\0\xFF\xFE" "B\0", 11), false, std::u16string(u"A\0B", 3)},
        {std::string("\0\0\xFF\xFE" "B\0", 6), true, u"B"},                // a BOM after a zero byte
        {std::string("\x03" "A\tB\x01" "C", 6), true, u"A\tB"},
        {"", true, u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TID3v2Encoding::Decode(c.Data, c.Cut), c.Text) << c.Data;
    // Encoding uses UTF-16 with a little-endian mark and adds no zero at the end: 1 + 2 + 2 * 2 =
    // 7 bytes.
    EXPECT_EQ(TID3v2Encoding::Encode(u"Aé"), std::string("\x01\xFF\xFE" "A\0\xE9\0", 7));
}

TEST(V3ID3v2Test, MapsTheFramesOfEachVersion)
{
    const std::string v23 = ID3Tag(
        Frame("TIT2", Latin1Text("First")) + Frame("TIT2", Latin1Text("Second")) + Frame("TPE1", Latin1Text("Artist")) +
            Frame("TALB", TID3v2Encoding::Encode(u"Albüm")) + Frame("TRCK", Latin1Text("3/12")) +
            Frame("TPOS", Latin1Text("1/2")) + Frame("TYER", Latin1Text("2021")) + Frame("TBPM", Latin1Text("120")) +
            Frame("COMM", std::string("\x01" "eng\xFF\xFE" "d\0\0\0\xFF\xFE" "H\0i\0", 16)) +
            Frame("USLT", std::string("\0eng\0line 1\nline 2 ", 18)) +
            Frame("WXXX", std::string("\0\0http://xn--bcher-kva.example/", 31)) +
            Frame("TXXX", std::string("\0REPLAYGAIN_TRACK_GAIN\0-6.30 dB", 31)) +
            Frame("TXXX", std::string("\0replaygain_album_peak\0" "0.988553", 31)) +
            Frame("TXXX", std::string("\0MusicBrainz Id\0abc", 19)) + Frame("TXXX", std::string("\0no zero", 8)) +
            Frame("PRIV", "owner") + Frame("POPM", std::string("a@b\0\xC0", 5)),
        3, 100);
    auto tag = ReadTag(v23 + MpegAudio);
    // The 100 bytes of padding count as part of the tag.
    EXPECT_EQ(tag->TagSize, Integer(v23.size()));
    // The first frame of a kind wins, unlike in the APEv2 tag, where the later item does.
    EXPECT_EQ(tag->Title(), u"First");
    EXPECT_EQ(tag->Artist(), u"Artist");
    EXPECT_EQ(tag->Album(), u"Albüm");
    EXPECT_EQ(tag->Track(), u"3/12");
    EXPECT_EQ(tag->Disk(), u"1/2");
    EXPECT_EQ(tag->Date(), u"2021");
    EXPECT_EQ(tag->BPM(), 120);
    EXPECT_EQ(tag->Comment(), u"Hi");
    EXPECT_EQ(tag->Lyrics(), u"line 1\r\nline 2");
    EXPECT_EQ(tag->Link(), u"http://bücher.example/");
    EXPECT_FLOAT_EQ(tag->TrackGain(), -6.3f);
    EXPECT_FLOAT_EQ(tag->AlbumPeak(), 0.988553f);
    EXPECT_EQ(tag->Rating(), 4);
    // Seventeen frames leave two custom fields. The ReplayGain TXXX frames went to properties, the
    // TXXX without a zero has no description to split off and is dropped, and the second TIT2 is
    // not kept either. What stays is the whole frame body, encoding byte included.
    ASSERT_EQ(tag->CustomFields().Count(), 2);
    EXPECT_EQ(tag->CustomFields().GetItem(0)->Name, "TXXX");
    EXPECT_EQ(tag->CustomFields().GetItem(0)->Value, std::string("\0MusicBrainz Id\0abc", 19));
    EXPECT_EQ(tag->CustomFields().GetItem(1)->Name, "PRIV");

    const std::string v22 = ID3Tag(Frame22("TT2", Latin1Text("Old")) + Frame22("TP1", Latin1Text("Band")) +
                                       Frame22("TCO", Latin1Text("(17)")) + Frame22("TXT", Latin1Text("x")),
                                   2);
    tag = ReadTag(v22 + MpegAudio);
    EXPECT_EQ(tag->Title(), u"Old");
    EXPECT_EQ(tag->Artist(), u"Band");
    EXPECT_EQ(tag->Genre(), u"Rock");
    ASSERT_EQ(tag->CustomFields().Count(), 1);
    // A version 2.2 frame keeps its three letter ID, which is why Build has to leave it out of a
    // 2.3 tag later.
    EXPECT_EQ(tag->CustomFields().GetItem(0)->Name, "TXT");
}

TEST(V3ID3v2Test, GenresAndRatings)
{
    // Each index in parentheses adds a name, joined by "; ", but text after them replaces them
    // all: "(4)(17)Eurodisco" gives just "Eurodisco". 255 adds nothing, so "(4)(255)" is "Disco".
    // A doubled parenthesis stands for a single one and stops the reading of an index.
    struct GenreCase {
        const char* Text;
        const char16_t* Genre;
    } genres[] = {{"(255)", u""}, {"(13)", u"Pop"}, {"(17)Rock", u"Rock"}, {"Rock", u"Rock"},
                   // Lists, the words of version 2.4, escaped parentheses and bare numbers.
                   {"(4)(17)", u"Disco; Rock"}, {"(RX)(CR)", u"Remix; Cover"}, {"(4)(17)Eurodisco", u"Eurodisco"},
                   {"((17) is not an index", u"(17) is not an index"}, {"(x)", u"(x)"}, {"17", u"Rock"},
                   {"(67)", u"Psychadelic"}, {"(4)(255)", u"Disco"}};
    for (const GenreCase& c : genres)
        EXPECT_EQ(ReadTag(ID3Tag(Frame("TCON", Latin1Text(c.Text))))->Genre(), c.Genre) << c.Text;
    // Version 2.4 separates its values with zeros, in any encoding.
    EXPECT_EQ(ReadTag(ID3Tag(Frame("TCON", std::string("\x03" "17\0Synthpop\0(13)", 17), 4), 4))->Genre(),
              u"Rock; Synthpop; Pop");
    // "1\0" and "7" are separate literals because \07 would be read as one octal escape. The
    // second value has a byte order mark of its own, which must not end up in the number.
    EXPECT_EQ(ReadTag(ID3Tag(Frame("TCON", std::string("\x01\xFF\xFE" "1\0" "7\0\0\0\xFF\xFE" "8\0", 13), 4), 4))->Genre(),
              u"Rock; Jazz");
    // The rating byte follows the zero after the owner. 0x3E still gives 1 star and 0x3F gives 2;
    // a rating byte of zero counts as 1, while a frame without that byte gives 0.
    struct RatingCase {
        std::string Data;
        Integer Rating;
    } ratings[] = {{std::string("a\0\0", 3), 1}, {std::string("a\0\x3E", 3), 1}, {std::string("a\0\x3F", 3), 2},
                   {std::string("a\0\xFF", 3), 5}, {"no zero", 0}, {std::string("a\0", 2), 0}};
    for (const RatingCase& c : ratings)
        EXPECT_EQ(ReadTag(ID3Tag(Frame("POPM", c.Data)))->Rating(), c.Rating) << c.Data;
}

// Broken tags: what is read before the damage stays, nothing crashes.
TEST(V3ID3v2Test, RepairsOrRefusesDamagedTags)
{
    const std::string title(200, 't');
    // Version 2.4 with plain sizes above 127: the next header decides.
    const std::string plain = std::string("ID3\x04\0\0", 6) + test::Syncsafe(600) +
                              Frame("TIT2", Latin1Text(title)) + Frame("TPE1", Latin1Text(std::string(150, 'a')));
    auto tag = ReadTag(plain + std::string(600 - (plain.size() - 10), '\0') + MpegAudio);
    EXPECT_EQ(tag->Title(), UnicodeString(200, u't'));
    EXPECT_EQ(tag->Artist(), UnicodeString(150, u'a'));

    // A frame that runs past the body is cut at the body's end.
    tag = ReadTag(ID3Tag(Frame("TIT2", Latin1Text("ok")) + "TPE1" + BE32(1000000) + std::string(2, '\0') + Latin1Text("Band")));
    EXPECT_EQ(tag->Title(), u"ok");
    EXPECT_EQ(tag->Artist(), u"Band");

    // A 2.4 frame flagged unsynchronised is undone; an unknown ID ends the frame list.
    tag = ReadTag(ID3Tag(Frame("TIT2", std::string("\0A\xFF\0B", 5), 4, 2) + Frame("TPE1", Latin1Text("Band"), 4), 4));
    EXPECT_EQ(tag->Title(), u"A\u00FFB");
    EXPECT_EQ(tag->Artist(), u"Band");
    tag = ReadTag(ID3Tag(Frame("ZZZZ", "x") + Frame("TIT2", Latin1Text("never"))));
    // 10 for the header, 11 for ZZZZ and 16 for TIT2. The size is that of the whole tag although
    // no frame was taken from it, so a later save can still replace all of it.
    EXPECT_EQ(tag->TagSize, 37);
    EXPECT_TRUE(tag->IsEmpty());

    // TagSize 0 means that the start of the file is not treated as a tag at all, in contrast to a
    // valid header around unreadable frames.
    struct Refused {
        const char* Why;
        std::string Bytes;
    } refused[] = {
        {"larger than the stream", std::string("ID3\x03\0\0", 6) + test::Syncsafe(100000) + Frame("TIT2", Latin1Text("x"))},
        {"version 5", ID3Tag(Frame("TIT2", Latin1Text("x")), 5)},
        {"no ID3", "ID4" + ID3Tag(Frame("TIT2", Latin1Text("x"))).substr(3)},
        {"short", "ID3\x03"},
    };
    for (const Refused& c : refused) {
        tag = ReadTag(c.Bytes);
        EXPECT_EQ(tag->TagSize, 0) << c.Why;
        EXPECT_TRUE(tag->IsEmpty()) << c.Why;
    }
    // An extended header larger than the tag leaves no frames to read.
    tag = ReadTag(ID3Tag(BE32(100) + std::string(2, '\0'), 3, 0, '\x40'));
    EXPECT_EQ(tag->TagSize, 16);
    EXPECT_TRUE(tag->IsEmpty());
}

// What taggers write with all their options: the frames behind extended
// headers, unsynchronisation and compression are read, encrypted ones never
// shown.
std::string Unsynchronised(const std::string& AData)
{
    std::string result;
    for (char c : AData) {
        result += c;
        // The cast matters: where char is signed, '\xFF' is -1 and would not equal 0xFF.
        if (Byte(c) == 0xFF)
            result += '\0';
    }
    return result;
}

std::string Zlib(const std::string& AData)
{
    // size is the room available on the way in and the packed length on the way out, so the string
    // is cut to it afterwards.
    uLongf size = compressBound(uLong(AData.size()));
    std::string packed(size, '\0');
    EXPECT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(AData.data()),
                       uLong(AData.size())),
              Z_OK);
    packed.resize(size);
    return packed;
}

TEST(V3ID3v2Test, ReadsEveryLayoutOfTheFrames)
{
    // The picture is filled with FF, so unsynchronisation puts a zero after nearly every byte. A
    // zero that is left in or a byte too many removed shows in the data size of 3000.
    const std::string image = Jpeg(3000, '\xFF');
    const std::string title = std::string("\0\xFF\xE9t\xE9", 5); // "ÿété", FF before E9
    // The layouts differ in how they count. A 2.3 extended header leaves its own four size bytes
    // out (6, or 10 with the CRC), while the 2.4 one includes them: 4 + 8 = 12. The length in
    // front of packed or unsynchronised data is that of the original, 5 for the title with its
    // encoding byte; it is a plain number in 2.3 and syncsafe in 2.4. A grouped frame has one
    // extra byte before its data.
    struct Case {
        const char* What;
        std::string Tag;
    } cases[] = {
        {"2.3 tag-level unsynchronisation",
         ID3Tag(Unsynchronised(Frame("TIT2", title) + Frame("APIC", Picture(image))), 3, 0, '\x80')},
        {"2.2 tag-level unsynchronisation",
         ID3Tag(Unsynchronised(Frame22("TT2", title) + Frame22("PIC", std::string("\0JPG\x03\0", 6) + image)), 2, 0,
                '\x80')},
        {"2.4 frames unsynchronised",
         ID3Tag(Frame("TIT2", Unsynchronised(title), 4, 0x02) + Frame("APIC", Unsynchronised(Picture(image)), 4, 0x02), 4)},
        {"2.4 frames unsynchronised with their data length",
         ID3Tag(Frame("TIT2", test::Syncsafe(5) + Unsynchronised(title), 4, 0x03) +
                    Frame("APIC", test::Syncsafe(std::uint32_t(Picture(image).size())) + Unsynchronised(Picture(image)), 4, 0x03),
                4)},
        {"2.4 tag unsynchronised", ID3Tag(Frame("TIT2", Unsynchronised(title), 4, 0x02) +
                                              Frame("APIC", Unsynchronised(Picture(image)), 4, 0x02),
                                          4, 0, '\x80')},
        {"2.3 extended header", ID3Tag(BE32(6) + std::string(6, '\0') + Frame("TIT2", title) + Frame("APIC", Picture(image)),
                                       3, 20, '\x40')},
        {"2.3 extended header with its CRC",
         ID3Tag(BE32(10) + std::string("\x80\0\0\0\0\0\x12\x34\x56\x78", 10) + Frame("TIT2", title) +
                    Frame("APIC", Picture(image)),
                3, 0, '\x40')},
        {"2.4 extended header with its CRC",
         ID3Tag(test::Syncsafe(12) + std::string("\x01\x20\x05\x01\x02\x03\x04\x05", 8) + Frame("TIT2", title, 4) +
                    Frame("APIC", Picture(image), 4),
                4, 0, '\x40')},
        {"2.3 compressed", ID3Tag(Frame("TIT2", BE32(5) + Zlib(title), 3, '\x80') +
                                  Frame("APIC", BE32(std::uint32_t(Picture(image).size())) + Zlib(Picture(image)), 3, '\x80'))},
        {"2.4 compressed", ID3Tag(Frame("TIT2", test::Syncsafe(5) + Zlib(title), 4, 0x09) +
                                      Frame("APIC", test::Syncsafe(std::uint32_t(Picture(image).size())) + Zlib(Picture(image)),
                                            4, 0x09),
                                  4)},
        {"2.3 grouped", ID3Tag(Frame("TIT2", "\x07" + title, 3, 0x20) + Frame("APIC", "\x07" + Picture(image), 3, 0x20))},
    };
    for (const Case& c : cases) {
        auto tag = ReadTag(c.Tag + MpegAudio);
        EXPECT_EQ(tag->Title(), u"\u00FF\u00E9t\u00E9") << c.What;
        ASSERT_NE(tag->AlbumArt(), nullptr) << c.What;
        EXPECT_EQ(tag->AlbumArt()->GetDataSize(), 3000) << c.What;
        EXPECT_EQ(tag->CustomFields().Count(), 0) << c.What;
    }
    // Encrypted frames are skipped; so is a compressed one that does not inflate.
    for (const std::string& frames :
         {Frame("TALB", "\x01" + Latin1Text("cipher"), 3, 0x40) + Frame("TALB", Latin1Text("Plain")),
          Frame("TALB", "\x01" + Latin1Text("cipher"), 4, 0x04) + Frame("TALB", Latin1Text("Plain"), 4),
          Frame("TALB", BE32(6) + "not zlib", 3, '\x80') + Frame("TALB", Latin1Text("Plain"))}) {
        // Byte 9 is the second flag byte of the first frame, after 4 bytes of ID, 4 of size and
        // the first flag byte. 0x04 there is the encryption flag of version 2.4, and the other two
        // cases do not set it, so it tells which version the tag needs.
        const int version = frames[9] == 0x04 ? 4 : 3;
        auto tag = ReadTag(ID3Tag(frames, version));
        EXPECT_EQ(tag->Album(), u"Plain") << version;
        EXPECT_EQ(tag->CustomFields().Count(), 0);
    }
}

TEST(V3ID3v2Test, ReadsTheBigEndianTextOfVersion24)
{
    // Each of these letters begins with a zero byte, so a search for a single zero would end the
    // descriptions before their first letter. The terminator is a pair of zeros. In the TXXX frame
    // the 52 bytes are 21 letters, the terminator and the 4 characters of "-2.5", two bytes each.
    const std::string hello = std::string("\0H\0e\0l\0l\0\xF6", 10);
    auto tag = ReadTag(ID3Tag(Frame("TIT2", "\x02" + hello, 4) +
                                  Frame("COMM", "\x02" "eng" + std::string("\0d\0\0", 4) + hello, 4) +
                                  Frame("TXXX", "\x02" + std::string("\0r\0e\0p\0l\0a\0y\0g\0a\0i\0n\0_\0t\0r\0a\0c\0k"
                                                                     "\0_\0g\0a\0i\0n\0\0\0-\0" "2\0.\0" "5", 52),
                                        4) +
                                  Frame("USLT", "\x02" "eng" + std::string("\0\0", 2) + hello, 4),
                              4));
    EXPECT_EQ(tag->Title(), u"Hellö");
    EXPECT_EQ(tag->Comment(), u"Hellö");
    EXPECT_EQ(tag->Lyrics(), u"Hellö");
    EXPECT_FLOAT_EQ(tag->TrackGain(), -2.5f);
}

TEST(V3ID3v2Test, LargestPictureWinsAndTheOthersAreKept)
{
    const std::string small = Jpeg(10240, 's'), large = Jpeg(40960, 'L');
    // Both orders are tried because the cover is chosen by size: when the larger picture comes
    // second, the smaller one, already taken, has to move to the custom fields with its whole
    // frame body.
    for (bool largeFirst : {false, true}) {
        const std::string frames = largeFirst ? Frame("APIC", Picture(large)) + Frame("APIC", Picture(small))
                                              : Frame("APIC", Picture(small)) + Frame("APIC", Picture(large));
        auto tag = ReadTag(ID3Tag(frames));
        ASSERT_NE(tag->AlbumArt(), nullptr);
        EXPECT_EQ(tag->AlbumArt()->GetDataSize(), 40960);
        ASSERT_EQ(tag->CustomFields().Count(), 1);
        EXPECT_EQ(tag->CustomFields().GetItem(0)->Value, Picture(small));

        // After an edit both pictures are in the tag again.
        tag->SetTitle(u"Edited");
        // The cover and the kept picture are written from different places, so this shows that
        // neither is lost and neither is written twice.
        auto again = ReadTag(tag->Build(0, true));
        EXPECT_EQ(again->Title(), u"Edited");
        ASSERT_NE(again->AlbumArt(), nullptr);
        EXPECT_EQ(again->AlbumArt()->GetDataSize(), 40960);
        ASSERT_EQ(again->CustomFields().Count(), 1);
        EXPECT_EQ(again->CustomFields().GetItem(0)->Value, Picture(small));
    }
}

TEST(V3ID3v2Test, BuildsVersion23Frames)
{
    TQEMTagID3v2 tag;
    tag.SetComment(u"Hi");
    tag.SetGenre(u"pop");
    tag.SetTitle(u"T");
    tag.SetLink(u"http://bücher.example/");
    tag.SetAlbumGain(-1.5f);
    tag.SetTrackPeak(0.5f);
    tag.SetRating(3);
    tag.SetBPM(90);
    tag.CustomFields().Add("PRIV", "raw");
    // A three letter ID does not fit a 2.3 frame header. The expected bytes below have no trace of
    // it.
    tag.CustomFields().Add("TXT", "v2.2 only");
    auto* art = New<TKUBImageContainer>();
    TComPtr<IKUBImageContainer> keep(static_cast<IKUBImageContainer*>(art));
    const std::string image = Jpeg(16, 'j');
    art->GetData()->WriteBuffer(image.data(), Int64(image.size()));
    tag.SetAlbumArt(art);

    const std::string bytes = tag.Build(0, true);
    // The frames follow the writer's order, with kept frames after the properties and the cover
    // last. The genre goes out as its index, (13), the host name in its ASCII form, and 3 stars as
    // 0x80.
    const std::string frames =
        Frame("COMM", std::string("\x01" "eng\xFF\xFE\0\0\xFF\xFE" "H\0i\0", 14)) + Frame("TCON", std::string("\0(13)", 5)) +
        Frame("TIT2", std::string("\x01\xFF\xFET\0", 5)) +
        Frame("WXXX", std::string("\0\0http://xn--bcher-kva.example/", 31)) +
        Frame("TXXX", std::string("\0replaygain_album_gain\0-1.50 dB\0", 32)) +
        Frame("TXXX", std::string("\0replaygain_track_peak\0" "0.500000\0", 32)) +
        Frame("POPM", std::string("Windows Media Player 9 Series\0\x80", 31)) +
        Frame("TBPM", std::string("\x01\xFF\xFE" "9\0" "0\0", 7)) + Frame("PRIV", "raw") +
        Frame("APIC", std::string("\0image/jpg\0\x03\0", 13) + image);
    EXPECT_EQ(bytes.substr(0, 6), std::string("ID3\x03\0\0", 6));
    // The header states the size without its own 10 bytes, but with the padding that fills the tag
    // up to 4096.
    EXPECT_EQ(bytes.substr(6, 4), test::Syncsafe(4096 - 10));
    ASSERT_EQ(bytes.size(), 4096u);
    EXPECT_EQ(bytes.substr(10, frames.size()), frames);
    EXPECT_EQ(bytes.substr(10 + frames.size()), std::string(4096 - 10 - frames.size(), '\0'));
    // With false as its second argument Build adds no padding, so the tag ends with its last
    // frame.
    EXPECT_EQ(tag.Build(0, false).size(), 10 + frames.size());

    auto back = ReadTag(bytes);
    EXPECT_EQ(back->Comment(), u"Hi");
    EXPECT_EQ(back->Genre(), u"Pop");
    EXPECT_EQ(back->Link(), u"http://bücher.example/");
    EXPECT_FLOAT_EQ(back->AlbumGain(), -1.5f);
    EXPECT_FLOAT_EQ(back->TrackPeak(), 0.5f);
    EXPECT_EQ(back->Rating(), 3);
    EXPECT_EQ(back->BPM(), 90);
}

// Frames of a version 2.4 tag that the record keeps as bytes go into the
// 2.3 tag that a save writes in a text encoding 2.3 has, or not at all.
TEST(V3ID3v2Test, FramesKeptFromVersion24FitVersion23)
{
    const std::string image = Jpeg(64, 'p');
    // Encodings 2 and 3 do not exist in version 2.3, so such texts have to be converted. The PRIV
    // data holds the bytes 3 and 2 as well, but they are plain data there and must come through
    // untouched. The 200 byte picture is the larger one and becomes the cover; the 64 byte one is
    // kept as a frame.
    const std::string frames =
        Frame("TIT1", std::string("\x03Gr\xC3\xBC\xC3\x9F" "e\0Zwei", 13), 4) +
        Frame("TSOP", std::string("\x02\0B\0\xE4", 5), 4) +
        Frame("TXXX", std::string("\x03MusicBrainz Album Id\0\xC3\xA9t\xC3\xA9", 27), 4) +
        Frame("APIC", std::string("\x03image/jpeg\0\x04" "B\xC3\xA4" "ck\0", 19) + image, 4) +
        Frame("APIC", std::string("\x00image/jpeg\0\x03\0", 14) + Jpeg(200, 'c'), 4) +
        Frame("SYLT", std::string("\x03" "eng\x02\x01" "d\0" "la\0\0\0\0\x10", 15), 4) +
        Frame("PRIV", std::string("owner\0\x03\x02", 8), 4);
    // The message about SYLT appears while the tag is read, so the capture has to surround ReadTag
    // and not the later Build.
    testing::internal::CaptureStderr();
    auto tag = ReadTag(ID3Tag(frames, 4) + MpegAudio);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("\"SYLT\" is left out"), std::string::npos) << log;

    TTempDir folder;
    const UnicodeString file = folder.File("saved.mp3");
    WriteBytes(file, tag->Build(0, true) + MpegAudio);
    auto back = ReadTag(ReadBytes(file));
    // TIT1, TSOP, TXXX, PRIV and the smaller picture. SYLT is missing and the larger picture is
    // the album art.
    ASSERT_EQ(back->CustomFields().Count(), 5);
    for (Integer i = 0; i < back->CustomFields().Count(); ++i) {
        const TKUBFileInfoCustomField* field = back->CustomFields().GetItem(i);
        // The value begins with the encoding byte, and 1 is UTF-16 with a byte order mark, which
        // version 2.3 has.
        EXPECT_TRUE(field->Name == "PRIV" || field->Value[0] == '\x01') << field->Name;
    }
    EXPECT_EQ(back->CustomFields().GetItem(3)->Name, "PRIV");
    EXPECT_EQ(back->CustomFields().GetItem(3)->Value, std::string("owner\0\x03\x02", 8));

    // Another reader sees the texts as they were.
    TagLib::MPEG::File saved(StringToUtf8(file).c_str());
    TagLib::ID3v2::Tag* id3 = saved.ID3v2Tag();
    ASSERT_NE(id3, nullptr);
    EXPECT_EQ(id3->header()->majorVersion(), 3u);
    const TagLib::ID3v2::FrameListMap& map = id3->frameListMap();
    auto* grouping = dynamic_cast<TagLib::ID3v2::TextIdentificationFrame*>(map["TIT1"].front());
    ASSERT_NE(grouping, nullptr);
    EXPECT_EQ(grouping->fieldList().front().to8Bit(true), "Grüße");
    ASSERT_FALSE(map["TSOP"].isEmpty());
    EXPECT_EQ(map["TSOP"].front()->toString().to8Bit(true), "Bä");
    auto* user = dynamic_cast<TagLib::ID3v2::UserTextIdentificationFrame*>(map["TXXX"].front());
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->description().to8Bit(true), "MusicBrainz Album Id");
    // TagLib puts the description first in this list, so the value is its last entry.
    EXPECT_EQ(user->fieldList().back().to8Bit(true), "été");
    // The picture is looked up by its description, as the list holds the cover too and its order
    // is not what is tested.
    ASSERT_EQ(map["APIC"].size(), 2u);
    bool found = false;
    for (TagLib::ID3v2::Frame* frame : map["APIC"]) {
        auto* picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(frame);
        ASSERT_NE(picture, nullptr);
        if (picture->description().to8Bit(true) == "Bäck") {
            found = true;
            EXPECT_EQ(picture->picture().size(), 64u);
        }
    }
    EXPECT_TRUE(found);
    EXPECT_TRUE(map["SYLT"].isEmpty());
}

TEST(V3ID3v2Test, PaddingKeepsTheAudioInPlaceBelow100KB)
{
    // An old tag from 4096 bytes up to 102399 keeps its size, so the audio need not move. From
    // 102400, which is 100 * 1024, the tag shrinks back to 4096, and a smaller one of 2000 grows
    // to it.
    struct Case {
        Int64 OldSize;
        size_t NewSize;
    } cases[] = {{0, 4096}, {2000, 4096}, {8000, 8000}, {102399, 102399}, {102400, 4096}, {200000, 4096}};
    for (const Case& c : cases) {
        // The 24 bytes taken off are the tag header (10), the frame header (10) and the encoding
        // byte with "Old" (4). What remains is padding, so the old tag is exactly OldSize bytes
        // long.
        const std::string old = c.OldSize ? ID3Tag(Frame("TIT2", Latin1Text("Old")), 3, size_t(c.OldSize) - 24) : "";
        const std::string file = old + MpegAudio;
        TTagBytes stream(file);
        TQEMTagID3v2 tag(&stream);
        tag.SetTitle(u"New title");
        TQEMFileEdits edits;
        tag.Write(&stream, edits);
        const std::string saved = Edited(file, edits);
        EXPECT_EQ(saved.size(), c.NewSize + MpegAudio.size()) << c.OldSize;
        EXPECT_EQ(saved.substr(c.NewSize), MpegAudio) << c.OldSize;
        EXPECT_EQ(ReadTag(saved)->Title(), u"New title");
    }
}

TEST(V3ID3v2Test, DeletingAndEmptyTags)
{
    const std::string file = ID3Tag(Frame("TIT2", Latin1Text("Old")), 3, 50) + MpegAudio;
    TTagBytes stream(file);
    TQEMTagID3v2 tag(&stream);
    tag.Deleted = true;
    TQEMFileEdits edits;
    tag.Write(&stream, edits);
    EXPECT_EQ(Edited(file, edits), MpegAudio);

    TTagBytes bare(MpegAudio);
    TQEMTagID3v2 empty;
    edits.clear();
    // An empty tag adds nothing to a file that has none, unlike APEv2, where the same save writes
    // a footer.
    empty.Write(&bare, edits);
    EXPECT_TRUE(edits.empty());
}

// A header that states more bytes than the file has is not used to cut it.
TEST(V3ID3v2Test, RefusesToReplaceAnOversizedOldTag)
{
    const std::string file = std::string("ID3\x03\0\0", 6) + test::Syncsafe(1000000) + MpegAudio;
    TTagBytes stream(file);
    // Saving and deleting both rely on the stated size to know where the audio begins. With
    // 1000000 stated in a file of about 2000 bytes that place is unknown, so both raise and leave
    // no edits.
    for (bool deleted : {false, true}) {
        TQEMTagID3v2 tag;
        tag.SetTitle(u"New");
        tag.Deleted = deleted;
        TQEMFileEdits edits;
        EXPECT_THROW(tag.Write(&stream, edits), EInvalidOperation);
        EXPECT_TRUE(edits.empty());
    }
}

TEST(V3ID3v2Test, RefusesATagTooLargeForItsHeader)
{
    TQEMTagID3v2 tag;
    // Four syncsafe bytes hold 28 bits, at most 268435455. The data alone is 268435456 bytes, one
    // more than that, even before its frame header is added.
    tag.CustomFields().Add("PRIV", std::string(size_t(1) << 28, 'x'));
    EXPECT_THROW(tag.Build(0, true), EInvalidOperation);
}

} // namespace
} // namespace v3
