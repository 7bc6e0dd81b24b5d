/*
 * Builds Vorbis comment blocks byte by byte, feeds them to the tag reader and checks the fields,
 * the pictures and the blocks it writes back. The helpers mirror each other: VorbisBlock lays out
 * vendor, count and length-prefixed comments, and WrittenComments walks the same layout to turn
 * written bytes back into strings. Each test starts from a fresh tag, so nothing read in one case
 * can leak into the next.
 */
#include "Media/QEM.Tags.VorbisComments.h"

#include <gtest/gtest.h>

#include "NUX/Base/NUX.Utils.Strings.Transcode.h"
#include "NUX/Graphics/KUB.Images.h"
#include "Common/Common.Bytes.h"
#include "tests/support/MediaTestSupport.h"
#include "tests/support/TestBytes.h"

namespace {

std::string VorbisBlock(const std::vector<std::string>& comments, const std::string& vendor = "v")
{
    // Lengths count bytes, not characters, and are little-endian, while the picture block nested
    // inside a comment uses big-endian ones.
    std::string block = LE32(Cardinal(vendor.size())) + vendor + LE32(Cardinal(comments.size()));
    for (const std::string& c : comments)
        block += LE32(Cardinal(c.size())) + c;
    return block;
}

std::string VorbisPicture(Cardinal type, const std::string& data, const std::string& description = "")
{
    // The 9 is the length of "image/png". The 16 zero bytes stand for four 32-bit fields: width,
    // height, colour depth and palette size.
    return BE32(type) + BE32(9) + "image/png" + BE32(Cardinal(description.size())) + description +
           std::string(16, '\0') + BE32(Cardinal(data.size())) + data;
}

std::string PictureComment(Cardinal type, const std::string& data, const std::string& description = "")
{
    const std::string picture = VorbisPicture(type, data, description);
    return "METADATA_BLOCK_PICTURE=" + StringToUtf8(TNUXMimecode::EncodeBytes(Bytes(picture)));
}

// The comments of a block as written.
std::vector<std::string> WrittenComments(TQEMTagVorbisComments& tag)
{
    const std::string block = tag.BlockBytes();
    // Skips the vendor's 4-byte length and its text, which leaves pos on the comment count.
    size_t pos = 4 + ReadLE32(block.data());
    const Cardinal count = ReadLE32(block.data() + pos);
    pos += 4;
    std::vector<std::string> comments;
    for (Cardinal i = 0; i < count; ++i) {
        const Cardinal n = ReadLE32(block.data() + pos);
        comments.push_back(block.substr(pos + 4, n));
        pos += 4 + n;
    }
    // Walking the declared lengths must end exactly at the end of the block, so a wrong length or
    // stray trailing bytes fail here.
    EXPECT_EQ(pos, block.size());
    return comments;
}

} // namespace

TEST(VorbisComments, ReadsMappedRepeatedAndCustomComments)
{
    TQEMTagVorbisComments tag;
    // Keys match in any case, repeated keys join with ";" and values are trimmed. "NOEQUALSIGN" is
    // dropped, while "X=" survives as a custom field with an empty value.
    const std::string block = VorbisBlock({"ARTIST=A", "artist=B", "TOTALDISCS=2", "NOEQUALSIGN", "X=", "Title= T ",
                                           "Description=words", "YEAR=1999", "UNSYNCEDLYRICS=la"},
                                          "vendor");
    tag.ReadBlock(block);
    EXPECT_EQ(tag.Vendor(), "vendor");
    EXPECT_EQ(tag.Artist(), u"A;B");
    EXPECT_EQ(tag.DiskTotal(), u"2");
    EXPECT_EQ(tag.Title(), u"T");
    EXPECT_EQ(tag.Comment(), u"words");
    EXPECT_EQ(tag.Date(), u"1999");
    EXPECT_EQ(tag.Lyrics(), u"la");
    ASSERT_EQ(tag.CustomFields().Count(), 1);
    EXPECT_EQ(tag.CustomFields().Items(0).Name, "X");
    EXPECT_EQ(tag.CustomFields().Items(0).Value, "");
    EXPECT_EQ(tag.TagSize(), block.size());
}

TEST(VorbisComments, WritesOneCommentPerValueWithTheFirstKey)
{
    TQEMTagVorbisComments tag;
    tag.SetArtist(u"A;B");
    tag.SetDiskTotal(u"2");
    tag.SetTitle(u"Tïtle");
    tag.CustomFields().Add("MINE", "raw");
    EXPECT_EQ(WrittenComments(tag),
              (std::vector<std::string>{"Artist=A", "Artist=B", "TotalDiscs=2", "Title=T\xC3\xAFtle", "MINE=raw"}));
    // Deleting still yields a well-formed block of 8 bytes: an empty vendor and a count of zero.
    tag.SetDeleteTagOnSaving(true);
    EXPECT_EQ(tag.BlockBytes(), LE32(0) + LE32(0));
}

TEST(VorbisComments, PicturesPreferTheFrontCoverAndKeepTheOthers)
{
    const std::string png = "\x89PNG\r\n\x1A\n-front", back = "\x89PNG\r\n\x1A\n-back";
    // The last case cuts a 55-byte picture, 41 bytes of header and 14 of data, to 50, so only 9
    // data bytes remain. It gives neither album art nor a custom field.
    struct {
        std::vector<std::string> comments;
        std::string albumArt;
        Integer kept;
    } cases[] = {
        {{PictureComment(4, back), PictureComment(3, png)}, png, 1},
        {{PictureComment(3, png), PictureComment(4, back)}, png, 1},
        {{PictureComment(0, png, "front"), PictureComment(4, back)}, png, 1},
        // A picture whose data runs past its block is no picture.
        {{"METADATA_BLOCK_PICTURE=" + StringToUtf8(TNUXMimecode::EncodeBytes(
                                          Bytes(VorbisPicture(3, png).substr(0, 50))))},
         "", 0},
    };
    for (const auto& c : cases) {
        TQEMTagVorbisComments tag;
        tag.ReadBlock(VorbisBlock(c.comments));
        IKUBImageContainer* art = tag.AlbumArt();
        // Missing art compares as an empty string, which lets one check serve the broken picture
        // too.
        EXPECT_EQ(art ? std::string(static_cast<const char*>(art->GetDataPtr()), art->GetDataSize()) : "",
                  c.albumArt);
        EXPECT_EQ(tag.CustomFields().Count(), c.kept);
    }

    // Written back: the album art as a front cover, the kept picture as it was.
    TQEMTagVorbisComments tag;
    tag.ReadBlock(VorbisBlock({PictureComment(4, back), PictureComment(3, png)}));
    const std::vector<std::string> written = WrittenComments(tag);
    ASSERT_EQ(written.size(), 2u);
    // The kept picture is written first and must match its input byte for byte. The album art
    // follows and is checked by reading it again.
    EXPECT_EQ(written[0], PictureComment(4, back));
    TQEMTagVorbisComments again;
    again.ReadBlock(VorbisBlock({written[1]}));
    ASSERT_NE(again.AlbumArt(), nullptr);
    EXPECT_EQ(again.AlbumArt()->GetDataSize(), Int64(png.size()));
}

TEST(VorbisComments, HostileLengthsAndCountsStopAtTheBlock)
{
    const std::string good = LE32(9) + "ALBUM=one";
    // As signed 32-bit numbers, 0x80000000 and 0xFFFFFFF0 would be negative, so a signed bounds
    // check could let them through.
    const std::string cases[] = {
        LE32(1) + "v" + LE32(0x7FFFFFFF) + good,                // a count no block can hold
        LE32(1) + "v" + LE32(3) + good + LE32(0x80000000) + "x", // a length beyond the block
        LE32(0xFFFFFFF0) + "v",                                  // the vendor beyond the block
    };
    for (const std::string& block : cases) {
        TQEMTagVorbisComments tag;
        tag.ReadBlock(block);
        EXPECT_LE(tag.TagSize(), block.size());
    }
    TQEMTagVorbisComments tag;
    tag.ReadBlock(cases[1]);
    // Comments read before the bad length are kept.
    EXPECT_EQ(tag.Album(), u"one");
}
