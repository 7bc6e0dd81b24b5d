/*
 * Checks TQEMTagAPEv2 against tags built byte by byte: reading, rejecting forged footers,
 * rewriting, deleting and storing pictures. Item builds one entry, Tag puts a footer and
 * optionally a header around the entries, and ID3v1 makes the block that may follow the tag. The
 * tag is found from the end of the file, so the tests compare the whole stream to show that the
 * audio and a trailing ID3v1 block stay in place.
 */
#include "Media/QEM.Tags.APEv2.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Media/QEM.Tags.ID3v1.h"
#include "tests/support/MediaTestSupport.h"
#include "tests/support/TestBytes.h"

namespace {

// The size covers the value alone; the key has no length and ends at its zero byte.
std::string Item(const std::string& key, const std::string& value, Cardinal flags = 0)
{
    return LE32(static_cast<Cardinal>(value.size())) + LE32(flags) + key + '\0' + value;
}

// The size field counts the items and the 32-byte footer but not the header. A reader that removes
// a tag with a header must therefore cut 32 bytes more than the field says.
std::string Tag(const std::string& items, Cardinal count, Cardinal flags = 0, bool header = false)
{
    auto block = [&](Cardinal f) {
        return "APETAGEX" + LE32(2000) + LE32(static_cast<Cardinal>(items.size()) + 32) + LE32(count) + LE32(f) +
               std::string(8, '\0');
    };
    return (header ? block(flags | 0x20000000u) : "") + items + block(flags);
}

std::string ID3v1(const char* title)
{
    std::string b(128, '\0');
    std::memcpy(b.data(), "TAG", 3);
    std::memcpy(b.data() + 3, title, std::strlen(title));
    return b;
}


} // namespace

TEST(APEv2, ReadsItemsInFrontOfID3v1)
{
    const std::string items = Item("ARTIST", std::string("A\0B", 3)) + Item("Genre", "Rock") + Item("GENRE", "Pop") +
                              Item("Big", std::string(70000, 'x')) + Item("Title", "T") + Item("Custom", "\x01v");
    TBytesStream stream(Bytes("audio" + Tag(items, 6) + ID3v1("one")));
    auto tag = TQEMTagAPEv2::CreateFromStream(&stream);
    // Neither the ID3v1 block behind the tag nor the audio counts towards the size.
    EXPECT_EQ(tag->TagSize(), items.size() + 32);
    EXPECT_EQ(tag->Artist(), u"A;B");
    // Keys match regardless of case, so two spellings of one key are joined like the
    // zero-separated values of ARTIST.
    EXPECT_EQ(tag->Genre(), u"Rock;Pop");
    EXPECT_EQ(tag->Title(), u"T");
    EXPECT_EQ(tag->CustomFields().GetValue("custom"), "\x01v");
    // The 70000-byte item is left out, yet the items behind it were read, so its size was still
    // used to step over it.
    EXPECT_EQ(tag->CustomFields().Find("Big"), -1);
}

TEST(APEv2, HostileFootersAreNoTag)
{
    const std::string audio(100, 'a');
    auto footer = [](Cardinal size, Cardinal count) {
        return "APETAGEX" + LE32(2000) + LE32(size) + LE32(count) + LE32(0) + std::string(8, '\0');
    };
    // A size reaching before the file, below the footer, and a count that
    // cannot fit; then items whose sizes run past the tag.
    for (const std::string& f : {footer(100000, 0), footer(10, 0), footer(64, 1000)}) {
        TBytesStream stream(Bytes(audio + f));
        EXPECT_EQ(TQEMTagAPEv2::GetTagSize(&stream), 0);
        TQEMTagAPEv2 tag;
        // Even a request to delete must do nothing here: removal relies on the same size that was
        // rejected.
        tag.SetDeleteTagOnSaving(true);
        tag.Write(&stream);
        EXPECT_EQ(Text(stream), audio + f); // nothing is cut
    }
    // The footer around this item is consistent, so the tag is accepted and the item's own size
    // has to be caught.
    const std::string items = LE32(0x7FFFFFFF) + LE32(0) + "Title" + '\0' + "x";
    TBytesStream stream(Bytes(audio + Tag(items, 1)));
    EXPECT_EQ(TQEMTagAPEv2::CreateFromStream(&stream)->Title(), u"");
}

TEST(APEv2, RewritingKeepsID3v1AndDropsTheOldHeader)
{
    const std::string audio = "audio";
    const std::string tail = ID3v1("one");
    TBytesStream stream(Bytes(audio + Tag(Item("TITLE", "Old"), 1, 0x80000000u, true) + tail));
    auto tag = TQEMTagAPEv2::CreateFromStream(&stream);
    tag->SetArtist(u"A;B");
    tag->Write(&stream);
    const std::string out = Text(stream);
    const std::string items = Item("ARTIST", std::string("A\0B", 3)) + Item("TITLE", "Old");
    // The new tag has no header and no flags. TITLE was never set here, so it comes from the old
    // tag. A forgotten old header would show up as 32 extra bytes after the audio.
    EXPECT_EQ(out, audio + Tag(items, 2) + tail);
    auto back = TQEMTagAPEv2::CreateFromStream(&stream);
    EXPECT_EQ(back->Artist(), u"A;B");

    TQEMTagAPEv2::DeleteFromStream(&stream);
    EXPECT_EQ(Text(stream), audio + tail);
    // Deleting again finds no tag and must leave the stream as it is.
    TQEMTagAPEv2::DeleteFromStream(&stream);
    EXPECT_EQ(Text(stream), audio + tail);
}

TEST(APEv2, PicturesRoundTrip)
{
    const std::string jpeg = "\xFF\xD8\xFF\xE0 picture bytes";
    TBytesStream picture(Bytes(jpeg));
    TQEMTagAPEv2 tag;
    TComPtr<IKUBImageContainer> art(New<TKUBImageContainer>(&picture));
    tag.SetAlbumArt(art.Get());
    TBytesStream stream(Bytes("audio"));
    tag.Write(&stream);
    // The picture value starts with a file name and a zero byte, 22 bytes together, and the
    // picture data follows directly.
    EXPECT_NE(Text(stream).find(std::string("Cover Art (Front).jpg\0", 22) + jpeg), std::string::npos);
    auto back = TQEMTagAPEv2::CreateFromStream(&stream);
    ASSERT_NE(back->AlbumArt(), nullptr);
    TMemoryStream* data = back->AlbumArt()->LockData();
    // The bytes are copied into a string while the data is locked; each LockData needs its
    // UnlockData.
    EXPECT_EQ(std::string(static_cast<const char*>(data->Memory()), data->Size()), jpeg);
    back->AlbumArt()->UnlockData();
}
