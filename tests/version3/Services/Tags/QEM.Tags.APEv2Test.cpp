/*
 * Checks how an APEv2 tag is read from, written to and removed from the end of an audio file.
 * Item, Footer and APETag lay out the bytes by hand, so the tag class is measured against data it
 * did not make. Write puts its changes into a TQEMFileEdits list, and Edited applies that list to
 * the original string, whose result is compared or read again. The stream keeps the old bytes
 * meanwhile, so one stream can serve several writes.
 */
#include "version3/Services/Tags/QEM.Tags.APEv2.h"

#include <gtest/gtest.h>

#include "platform/rtl/Exceptions.h"
#include "tests/version3/Services/Tags/TagTestSupport.h"

namespace v3 {
namespace {

using test::Edited;
using test::TTagBytes;

const std::string TagAudio(2000, '\x55');

// The stated size counts the value alone. Item("TITLE", "Song") states 4 but is 4 + 4 + 5 + 1 + 4
// = 18 bytes long.
std::string Item(const std::string& key, const std::string& value, std::uint32_t flags = 0)
{
    return LE32(std::uint32_t(value.size())) + LE32(flags) + key + '\0' + value;
}

// 32 bytes long. size and count are written as given, so a test can state numbers that do not
// match the items.
std::string Footer(std::uint32_t size, std::uint32_t count, std::uint32_t flags = 0)
{
    return "APETAGEX" + LE32(2000) + LE32(size) + LE32(count) + LE32(flags) + std::string(8, '\0');
}

std::string APETag(const std::vector<std::string>& items, std::uint32_t flags = 0)
{
    std::string body;
    for (const std::string& i : items)
        body += i;
    // The size covers the items and the footer: one item of 18 bytes gives 50.
    return body + Footer(std::uint32_t(body.size() + 32), std::uint32_t(items.size()), flags);
}

std::string ID3v1Block()
{
    std::string tag = "TAG" + std::string("V1 Title") + std::string(22, '\0');
    tag.resize(127, '\0');
    return tag + char(255);
}

TEST(V3APEv2Test, MapsItemsByKeyIgnoringCaseTheLaterWinning)
{
    // DISC and DiscNumber both lead to Disk(), so the later "2/2" replaces "1/2". The space after
    // "Song" is trimmed, "fast" is no number and gives BPM 0, and MOOD has no property of its own,
    // so it becomes a custom field.
    TTagBytes stream(TagAudio + APETag({Item("Title", "Song "), Item("DISC", "1/2"), Item("DiscNumber", "2/2"),
                                     Item("ENSEMBLE", "Band"), Item("year", "1999"), Item("BPM", "fast"),
                                     Item("RATING", "4"), Item("replaygain_track_gain", "-6.30 dB"),
                                     Item("replaygain_album_peak", "0.988553"), Item("MOOD", "calm"),
                                     Item("LYRICS", std::string(65535, 'x')), Item("comment", "\xE9t\xE9")}));
    TQEMTagAPEv2 tag(&stream);
    EXPECT_EQ(tag.TagSize, Integer(stream.Size() - TagAudio.size()));
    EXPECT_EQ(tag.Title(), u"Song");
    EXPECT_EQ(tag.Disk(), u"2/2");
    EXPECT_EQ(tag.AlbumArtist(), u"Band");
    EXPECT_EQ(tag.Date(), u"1999");
    EXPECT_EQ(tag.BPM(), 0);
    EXPECT_EQ(tag.Rating(), 4);
    EXPECT_FLOAT_EQ(tag.TrackGain(), -6.3f);
    EXPECT_FLOAT_EQ(tag.AlbumPeak(), 0.988553f);
    EXPECT_EQ(tag.CustomFields().GetValue("MOOD"), "calm");
    EXPECT_EQ(tag.Lyrics(), u""); // 65535 bytes or more are left out
    EXPECT_EQ(tag.Comment(), u"\u00E9t\u00E9"); // not UTF-8: the ANSI reading
}

TEST(V3APEv2Test, TheCoverIsTheValueAfterItsName)
{
    const std::string picture = "\xFF\xD8\xFF\xE0" + std::string(9996, 'p');
    TTagBytes stream(TagAudio + APETag({Item("cover art (front)", "cover.jpg" + std::string(1, '\0') + picture, 2)}));
    TQEMTagAPEv2 tag(&stream);
    ASSERT_NE(tag.AlbumArt(), nullptr);
    EXPECT_EQ(tag.AlbumArt()->GetDataSize(), 10000);

    // The value ends with the zero after the file name, which must give no cover rather than an
    // empty one.
    TTagBytes noPicture(TagAudio + APETag({Item("Cover Art (Front)", "cover.jpg" + std::string(1, '\0'), 2)}));
    EXPECT_EQ(TQEMTagAPEv2(&noPicture).AlbumArt(), nullptr);
}

TEST(V3APEv2Test, FindsTheTagInFrontOfID3v1AndKeepsThatBlock)
{
    const std::string file = TagAudio + APETag({Item("TITLE", "Old")}) + ID3v1Block();
    TTagBytes stream(file);
    TQEMTagAPEv2 tag(&stream);
    EXPECT_EQ(tag.Title(), u"Old");

    tag.SetTitle(u"A new and longer title");
    TQEMFileEdits edits;
    tag.Write(&stream, edits);
    const std::string written = Edited(file, edits);
    EXPECT_EQ(written.substr(0, TagAudio.size()), TagAudio);
    EXPECT_EQ(written.substr(written.size() - 128), ID3v1Block());
    TTagBytes again(written);
    EXPECT_EQ(TQEMTagAPEv2(&again).Title(), u"A new and longer title");

    // The stream still holds the old file, so this removal is worked out from the first tag, not
    // from the longer one written above.
    tag.Deleted = true;
    edits.clear();
    tag.Write(&stream, edits);
    EXPECT_EQ(Edited(file, edits), TagAudio + ID3v1Block());
}

TEST(V3APEv2Test, WritesTheItemsInOrderAndKeepsTheFooterFlags)
{
    // This tag object never reads the stream: the old item is therefore lost on writing, while the
    // flags can come only from the footer in the file.
    TTagBytes stream(TagAudio + APETag({Item("X", "y")}, 0x12345678));
    TQEMTagAPEv2 tag;
    tag.SetGenre(u"Rock");
    tag.SetTitle(u"T\u00EDtulo");
    tag.SetDisk(u"1/2");
    tag.SetBPM(120);
    tag.SetTrackGain(-6.3f);
    tag.SetAlbumPeak(0.5f);
    tag.CustomFields().Add("MOOD", "calm");
    TQEMFileEdits edits;
    tag.Write(&stream, edits);
    ASSERT_EQ(edits.size(), 1u);
    // The genre was set before the title, yet TITLE comes first: the writer has its own order. A
    // gain is written with two decimals and its unit, a peak with six decimals.
    const std::string expected = APETag({Item("TITLE", "T\xC3\xADtulo"), Item("GENRE", "Rock"),
                                         Item("DiscNumber", "1/2"), Item("BPM", "120"), Item("MOOD", "calm"),
                                         Item("replaygain_album_peak", "0.500000"),
                                         Item("replaygain_track_gain", "-6.30 dB")},
                                        0x12345678);
    EXPECT_EQ(edits[0].Offset, Int64(TagAudio.size()));
    EXPECT_EQ(edits[0].NewBytes, expected);
}

TEST(V3APEv2Test, DamagedSizesNeverReachPastTheTag)
{
    const std::string title = Item("TITLE", "Song");
    // Sizes that cannot be right (beyond the file, or 16 where the footer alone takes 32) mean no
    // tag. Where the size fits but the items do not, Read raises. The 27 is 4 + 4 + 17 for the key
    // + 1 + 1, and the 13 is 4 + 4 + 5 with no zero after the key.
    struct Case {
        const char* Name;
        std::string Tag;
        bool Raises;
    } cases[] = {
        {"size beyond the file", title + Footer(0x7FFFFFF0, 1), false},
        {"size below the footer", title + Footer(16, 1), false},
        {"count beyond the items", title + Footer(std::uint32_t(title.size() + 32), 0xFFFFFFFF), true},
        {"value beyond the tag", LE32(0xF0000000) + LE32(0) + "Cover Art (Front)" + '\0' + "x" +
                                     Footer(std::uint32_t(27 + 32), 1),
         true},
        {"key without its end", LE32(0) + LE32(0) + "TITLE" + Footer(std::uint32_t(13 + 32), 1), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TTagBytes stream(TagAudio + c.Tag);
        TQEMTagAPEv2 tag;
        if (c.Raises) {
            EXPECT_THROW(tag.Read(&stream), EReadError);
            continue;
        }
        tag.Read(&stream);
        EXPECT_EQ(tag.TagSize, 0);
        EXPECT_EQ(tag.Title(), u"");
        // A footer whose tag does not fit in front of it is never written over.
        tag.SetTitle(u"New");
        TQEMFileEdits edits;
        EXPECT_THROW(tag.Write(&stream, edits), EInvalidOperation);
        EXPECT_TRUE(edits.empty());
    }
}

TEST(V3APEv2Test, AFileWithoutTagGainsOneAtItsEnd)
{
    TTagBytes stream(TagAudio);
    TQEMTagAPEv2 tag(&stream);
    EXPECT_EQ(tag.TagSize, 0);
    TQEMFileEdits edits;
    // Deleting where there is no tag must leave the list empty, while saving an empty tag still
    // adds 32 bytes.
    tag.Write(&stream, edits); // empty: a footer alone
    tag.Deleted = true;
    TQEMFileEdits none;
    tag.Write(&stream, none);
    EXPECT_TRUE(none.empty());
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(Edited(TagAudio, edits), TagAudio + Footer(32, 0));
}

} // namespace
} // namespace v3
