// The Vorbis comment block, the FLAC picture structure and the Ogg page
// layer, on bytes built from the published layouts.
#include <gtest/gtest.h>

#include "Common/Common.Bytes.h"
#include "platform/rtl/Exceptions.h"
#include "version3/NUX/NUX.StringsUtils.Encoding.h"
#include "tests/version3/Services/Tags/TagTestSupport.h"
#include "version3/Services/Tags/KUB.FileFormats.OGG.h"
#include "version3/Services/Tags/QEM.Tags.VorbisComments.h"

namespace v3 {
namespace {

using test::Edited;
using test::TTagBytes;

// Lengths are little-endian and each string stands behind its own. Left at ~0u, ACount becomes the
// real number of comments; another value is written as given, so a test can promise more comments
// than it supplies. No framing bit follows the last comment.
std::string Block(const std::string& AVendor, std::initializer_list<std::string> AComments, std::uint32_t ACount = ~0u)
{
    std::string block = LE32(std::uint32_t(AVendor.size())) + AVendor +
                        LE32(ACount == ~0u ? std::uint32_t(AComments.size()) : ACount);
    for (const std::string& c : AComments)
        block += LE32(std::uint32_t(c.size())) + c;
    return block;
}

// The PNG signature and 24 filler bytes, 32 in all: enough for the type to be recognised, but not
// a decodable image.
const std::string Png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(24, 'p');

// Numbers here are big-endian, unlike those of the comment block that carries the structure. The
// 16 zero bytes fill the width, height, colour depth and palette size, four bytes each.
std::string Picture(std::uint32_t AType, const std::string& AMime, const std::string& ADescription,
                    const std::string& AData)
{
    return BE32(AType) + BE32(std::uint32_t(AMime.size())) + AMime + BE32(std::uint32_t(ADescription.size())) +
           ADescription + std::string(16, '\0') + BE32(std::uint32_t(AData.size())) + AData;
}

std::string Base64(const std::string& ABytes)
{
    // The text is copied out by its size before the unique_ptr frees the stream that Encode
    // returned.
    std::unique_ptr<TMemoryStream> text(TNUXMimicode::Encode(ABytes.data(), Integer(ABytes.size())));
    return std::string(static_cast<const char*>(text->Memory()), size_t(text->Size()));
}

TEST(V3VorbisCommentsTest, NamesMapToFieldsAndALaterCommentWins)
{
    TQEMTagVorbisComments tag;
    // Names are matched without regard to case, so "Artist" replaces "ARTIST". The title carries
    // blanks and a tab to be trimmed, one entry has no equals sign and must be dropped, and the
    // value of BAD is a lone UTF-8 lead byte.
    const std::string block =
        Block("vendor", {"ARTIST=First", "title=  T\xC3\xADtulo \t", "Artist=Later", "ENSEMBLE=Band", "Url=http://x",
                         "TrackNumber=3", "TotalTracks=12", "DiscNumber=1", "TotalDiscs=2", "BPM=120", "RATING=80",
                         "Organization=Label", "replaygain_track_gain=-6.50 dB", "REPLAYGAIN_ALBUM_PEAK=0.5",
                         "no equals sign", "MOOD=calm", "mood=calmer", "BAD=\xC3", "ALBUMARTIST=Not here"});
    tag.Read(block);
    EXPECT_EQ(tag.Vendor, "vendor");
    // TagSize counts the bytes consumed, so a well-formed block is used up to its last byte.
    EXPECT_EQ(tag.TagSize, Integer(block.size()));
    EXPECT_EQ(tag.Artist(), u"Later");
    EXPECT_EQ(tag.Title(), u"T\u00EDtulo");
    EXPECT_EQ(tag.AlbumArtist(), u"Band");
    EXPECT_EQ(tag.Link(), u"http://x");
    // Number and total arrive as separate comments and are joined with a slash; the disc works the
    // same way.
    EXPECT_EQ(tag.Track(), u"3/12");
    EXPECT_EQ(tag.Disk(), u"1/2");
    EXPECT_EQ(tag.BPM(), 120);
    EXPECT_EQ(tag.Rating(), 80);
    EXPECT_EQ(tag.Publisher(), u"Label");
    EXPECT_FLOAT_EQ(tag.TrackGain(), -6.5f);
    EXPECT_FLOAT_EQ(tag.AlbumPeak(), 0.5f);
    // Custom fields keep their raw value; the later one replaces the earlier.
    EXPECT_EQ(tag.CustomFields().Count(), 3);
    EXPECT_EQ(tag.CustomFields().GetValue("MOOD"), "calmer");
    EXPECT_EQ(tag.CustomFields().GetValue("BAD"), "\xC3");
    // Only FLAC knows the joined name.
    EXPECT_EQ(tag.CustomFields().GetValue("ALBUMARTIST"), "Not here");
    TQEMTagFLAC flac;
    flac.Read(block);
    EXPECT_EQ(flac.AlbumArtist(), u"Not here");
}

// Sizes in the file may lie, so reading has to stop at the end of the block and keep what was
// complete. TagSize then tells how far the reader got. In the first case that is 4 + 1 for the
// vendor, 4 for the count and 4 + 10 for "TITLE=Kept", 23 in all, however large the count. In the
// second the next length field is consumed too, giving 27, but its text is not. A bad vendor
// length stops after 4 bytes, and a cut count after the 5 of the vendor.
TEST(V3VorbisCommentsTest, CountsAndLengthsAreBoundedByTheBlock)
{
    struct {
        const char* Name;
        std::string Block;
        const char16_t* Title;
        Integer Size;
    } cases[] = {
        {"a count far above the comments", Block("v", {"TITLE=Kept"}, 0x7FFFFFFF), u"Kept", 23},
        {"a comment longer than the rest", Block("v", {"TITLE=Kept"}, 2) + LE32(0xFFFFFFF0) + "ARTIST=x", u"Kept", 27},
        {"a vendor longer than the block", LE32(1000) + "vendor" + LE32(1), u"", 4},
        {"a cut count", LE32(1) + "v" + "\x01\x00", u"", 5},
        {"nothing", "", u"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TQEMTagVorbisComments tag;
        tag.Read(c.Block);
        EXPECT_EQ(tag.Title(), c.Title);
        EXPECT_EQ(tag.TagSize, c.Size);
    }
}

// The expected order is the writer's, not that of the setter calls: the title is set first but
// comes third. A link goes out twice, as LOCATION and URL, "3/12" is split into TRACKNUMBER and
// TRACKTOTAL, and the custom name is upper-cased. The comparison is of whole blocks, so a change
// of order, spelling or vendor text fails it.
TEST(V3VorbisCommentsTest, WritesTheFieldsInOrderWithTheFormatsNames)
{
    TQEMTagFLAC flac;
    flac.SetTitle(u"T\u00EDtulo");
    flac.SetAlbumArtist(u"Band");
    flac.SetTrack(u"3/12");
    flac.SetLink(u"http://x");
    flac.SetTrackGain(-6.5f);
    flac.SetBPM(90);
    flac.CustomFields().Add("Mood", "calm");
    const std::string expected =
        Block("reference libFLAC 1.1.0 20030126",
              {"ALBUMARTIST=Band", "LOCATION=http://x", "TITLE=T\xC3\xADtulo", "TRACKNUMBER=3", "TRACKTOTAL=12",
               "URL=http://x", "REPLAYGAIN_TRACK_GAIN=-6.50 dB", "BPM=90", "MOOD=calm"});
    EXPECT_EQ(flac.Write(), expected);

    TQEMTagOpus opus;
    // Opus has its own spellings, "ALBUM ARTIST" and TOTALDISCS, and leaves the track gain out
    // when it writes. A total without a disc number is still written, and the empty vendor that
    // was read gives way to the class's own.
    opus.Read(Block("", {"ALBUM ARTIST=Band", "REPLAYGAIN_TRACK_GAIN=-6.50 dB", "TotalDiscs=4"}));
    EXPECT_EQ(opus.Write(), Block("libopus 1.1", {"ALBUM ARTIST=Band", "TOTALDISCS=4"}));
    // A deleted tag is still a valid block: the vendor stays and the count is zero.
    opus.Deleted = true;
    EXPECT_EQ(opus.Write(), Block("libopus 1.1", {}));
}

TEST(V3VorbisCommentsTest, PictureStructureAndItsBase64Comments)
{
    const std::string picture = Picture(4, "image/png", "Back", Png);
    TComPtr<IKUBImageContainer> image = TQEMTagVorbisComments::DecodePictureBlock(picture);
    ASSERT_TRUE(image);
    EXPECT_EQ(std::string(static_cast<const char*>(image->GetDataPtr()), size_t(image->GetDataSize())), Png);
    // Only the image data survives a round trip. The picture type 4 and the description "Back"
    // come back as type 3 and an empty description.
    EXPECT_EQ(TQEMTagVorbisComments::EncodePictureBlock(image.Get()), Picture(3, "image/png", "", Png));
    EXPECT_EQ(TQEMTagVorbisComments::EncodePictureBlock(nullptr), "");

    struct {
        const char* Name;
        std::string Block;
    } damaged[] = {
        {"a MIME type of 255 bytes", Picture(3, std::string(255, 'm'), "", Png)},
        {"no data", Picture(3, "image/png", "", "")},
        {"data past the end", Picture(3, "image/png", "", Png).substr(0, 70)},
        {"a description past the end", BE32(3) + BE32(0) + BE32(0x7FFFFFFF) + "x"},
        {"cut in the MIME type", BE32(3) + BE32(20) + "image"},
    };
    for (const auto& c : damaged) {
        SCOPED_TRACE(c.Name);
        EXPECT_FALSE(TQEMTagVorbisComments::DecodePictureBlock(c.Block));
        // A damaged picture comment clears the art read before it.
        TQEMTagVorbisComments tag;
        tag.Read(Block("v", {"METADATA_BLOCK_PICTURE=" + Base64(picture), "METADATA_BLOCK_PICTURE=" + Base64(c.Block)}));
        EXPECT_EQ(tag.AlbumArt(), nullptr);
    }

    TQEMTagVorbisComments tag;
    // COVERART holds the bare image, with no picture structure around it. The MIME type written
    // later therefore has to come from the image bytes, and the art is saved under the newer name.
    tag.Read(Block("v", {"COVERART=" + Base64(Png)}));
    ASSERT_NE(tag.AlbumArt(), nullptr);
    EXPECT_EQ(tag.AlbumArt()->GetDataSize(), Integer(Png.size()));
    const std::string written = tag.Write();
    EXPECT_NE(written.find("METADATA_BLOCK_PICTURE=" + Base64(Picture(3, "image/png", "", Png))), std::string::npos);
    // Passing false leaves the picture out of the written block.
    EXPECT_EQ(tag.Write(false).find("METADATA_BLOCK_PICTURE"), std::string::npos);
}

// --- Ogg pages -----------------------------------------------------------------

// Three pages of one stream: a head page, a page of one packet, the last.
std::string ThreePages()
{
    TKUBOggPage page;
    page.SerialNumber = 0x1234;
    std::string bytes = page.Build("head", 0, true, oggBeginOfStream);
    bytes += page.Build(std::string(300, 'c'), 1, true, 0);
    // The page object keeps its fields between builds, so only the last page gets this position.
    page.GranulePosition = 4800;
    bytes += page.Build("audio", 2, true, oggEndOfStream);
    return bytes;
}

TEST(V3OggPagesTest, BuiltPagesCarryTheChecksumOfTheOggLayout)
{
    TKUBOggPage page;
    page.SerialNumber = 7;
    const std::string built = page.Build("abc", 5, true, oggBeginOfStream);
    // A fixed header of 27 bytes, one lacing value and the three data bytes. Byte 26 holds the
    // number of lacing values and the table starts at 27.
    ASSERT_EQ(built.size(), 27u + 1 + 3);
    EXPECT_EQ(built.substr(0, 6), std::string("OggS\0\x02", 6));
    EXPECT_EQ(Byte(built[26]), 1);
    EXPECT_EQ(Byte(built[27]), 3);
    // The checksum is the MSB-first CRC-32 from 0 with the field zeroed.
    std::string zeroed = built;
    WriteLE32(zeroed.data() + 22, 0);
    Cardinal crc = 0;
    for (Byte b : zeroed) {
        // Worked out bit by bit here, so that the check does not lean on the code under test.
        crc ^= Cardinal(b) << 24;
        for (int i = 0; i < 8; ++i)
            crc = crc & 0x80000000 ? crc << 1 ^ 0x04C11DB7 : crc << 1;
    }
    EXPECT_EQ(ReadLE32(built.data() + 22), crc);

    struct {
        size_t Length;
        bool EndsPacket;
        size_t Segments;
        int Last;
    } lacing[] = {{0, true, 1, 0}, {254, true, 1, 254}, {255, true, 2, 0}, {255, false, 1, 255},
                  {51000, true, 201, 0}, {51000, false, 200, 255}, {600, true, 3, 90}};
    for (const auto& c : lacing) {
        SCOPED_TRACE(c.Length);
        const std::string p = page.Build(std::string(c.Length, 'x'), 0, true, 0, c.EndsPacket);
        EXPECT_EQ(Byte(p[26]), c.Segments);
        EXPECT_EQ(Byte(p[26 + Byte(p[26])]), c.Last);
    }
    // 70000 bytes would need 275 lacing values, and the count is a single byte.
    EXPECT_THROW(page.Build(std::string(70000, 'x'), 0, true, 0), EInvalidOperation);
}

TEST(V3OggPagesTest, ReadsPagesResyncsAndFindsTheLastOne)
{
    const std::string bytes = "junk" + ThreePages();
    TTagBytes stream(bytes);
    TKUBOggStream ogg(&stream);
    // The first argument allows a search for the next page. Without it a page must start right at
    // the current position, where "junk" stands.
    EXPECT_FALSE(ogg.ReadNextPage(false, true));
    ASSERT_TRUE(ogg.ReadNextPage(true, true));
    EXPECT_EQ(ogg.Page.Position, 4);
    EXPECT_EQ(ogg.Data, "head");
    EXPECT_EQ(ogg.SerialNumber(), 0x1234u);
    ASSERT_TRUE(ogg.ReadNextPage(false, false));
    EXPECT_EQ(ogg.Page.DataLength(), 300u);
    // 300 bytes are laced as 255 and 45.
    EXPECT_EQ(ogg.Page.SegmentCount, 2);
    ogg.SeekToLastPage();
    EXPECT_EQ(ogg.Page.GranulePosition, 4800);
    EXPECT_EQ(ogg.Page.End(), Int64(bytes.size()));
    // A page cut short is no page.
    TTagBytes cut(bytes.substr(0, bytes.size() - 1));
    TKUBOggStream cutOgg(&cut);
    cutOgg.SeekTo(Int64(bytes.size()) - 32);
    EXPECT_FALSE(cutOgg.ReadNextPage(true, true));
}

TEST(V3OggPagesTest, ReplacingAPacketRenumbersTheLaterPagesInTheEditsOnly)
{
    const std::string bytes = ThreePages();
    TTagBytes stream(bytes);
    TKUBOggStream ogg(&stream);
    ASSERT_TRUE(ogg.ReadNextPage(false, false));
    // The end of one page is the start of the next, so these two offsets enclose the middle page,
    // which is the one replaced.
    const Int64 second = ogg.Page.End();
    ASSERT_TRUE(ogg.ReadNextPage(false, false));
    const Int64 third = ogg.Page.End();
    // 51001 bytes take two pages: the later page's number moves by one.
    TQEMFileEdits edits;
    ogg.ReplaceData(std::string(51001, 'n'), nullptr, {}, third, second, edits);
    EXPECT_TRUE(StreamText(stream) == bytes) << "the old bytes stay";
    const std::string after = Edited(bytes, edits);
    TTagBytes edited(after);
    TKUBOggStream check(&edited);
    Cardinal expected = 0;
    std::vector<Byte> flags;
    while (check.ReadNextPage(false, true)) {
        EXPECT_EQ(check.Page.SequenceNumber, expected++);
        // Rebuilding each page from what was read must give the checksum stored in it, which shows
        // that the renumbered last page was given a new one.
        std::string zeroed = check.Page.Build(check.Data, check.Page.SequenceNumber, false, -1);
        EXPECT_EQ(ReadLE32(zeroed.data() + 22), check.Page.Checksum);
        flags.push_back(check.Page.Flags);
    }
    EXPECT_EQ(expected, 4u);
    // The head page is untouched, the new packet takes a page and a continued page, and the old
    // last page moves from number 2 to 3 with its flag kept.
    EXPECT_EQ(flags, (std::vector<Byte>{oggBeginOfStream, 0, oggContinued, oggEndOfStream}));
    EXPECT_EQ(TKUBOggTrack::ReadPackets(&edited, Int64(after.size()) - 32, second), std::string(51001, 'n'));

    // No page at the start: the stream is left alone.
    TQEMFileEdits none;
    try {
        // One byte past the page's start no page begins. The call has to throw before it adds an
        // edit, or a caller could apply half a change.
        ogg.ReplaceData("x", nullptr, {}, third, second + 1, none);
        FAIL() << "no exception";
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), u"Synchronization Error at TKUBOggStream.ReplaceData");
    }
    EXPECT_TRUE(none.empty());
}

} // namespace
} // namespace v3
