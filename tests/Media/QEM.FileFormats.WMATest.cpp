/*
 * Assembles ASF files object by object and checks how TQEMTagsContainerWMA reads, repairs around
 * and rewrites them. The builders return byte strings that nest: descriptors go into an attribute
 * object, objects into WMAFile, and the result into the fixture's Load. The fixture owns the
 * stream, and Save writes back into it and returns its bytes, so a round trip is Load, change the
 * tag, Save, Load again. The data object of filler bytes at the end shows whether the audio
 * survived.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Media/QEM.FileFormats.WMA.h"
#include "Media/QEM.Tags.ID3v2.h"

namespace {

const char* const WMAGuidHeader = "{75B22630-668E-11CF-A6D9-00AA0062CE6C}";
const char* const WMAGuidFile = "{8CABDCA1-A947-11CF-8EE4-00C00C205365}";
const char* const WMAGuidStream = "{B7DC0791-A9B7-11CF-8EE6-00C00C205365}";
const char* const WMAGuidExtension = "{5FBF03B5-A92E-11CF-8EE3-00C00C205365}";
const char* const WMAGuidContent = "{75B22633-668E-11CF-A6D9-00AA0062CE6C}";
const char* const WMAGuidExtended = "{D2D0A440-E307-11D2-97F0-00A0C95EA850}";
const char* const WMAGuidLibrary = "{44231C94-9498-49D1-A141-1D134E457054}";
const char* const WMAGuidData = "{75B22636-668E-11CF-A6D9-00AA0062CE6C}";

// Copies the value as it lies in memory, so the result is little-endian only on a little-endian
// machine, which these tests rely on.
template <class T>
std::string WMALE(T v)
{
    return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}

// The bytes are taken from the TGUID in memory, where the first three fields are stored in the
// machine's byte order; the text order of the digits differs from the order in the file.
std::string WMAGuid(const char* text)
{
    const TGUID g = StringToGUID(Utf8ToString(text));
    return std::string(reinterpret_cast<const char*>(&g), 16);
}

// The size counts the object's own 24-byte header, 16 for the GUID and 8 for the size itself. An
// object without content therefore has size 24, and anything smaller is damaged.
std::string WMAObj(const char* guid, const std::string& content)
{
    return WMAGuid(guid) + WMALE<UInt64>(content.size() + 24) + content;
}

std::string WMAWide(const std::u16string& s, bool nul = true)
{
    std::string b(reinterpret_cast<const char*>(s.data()), s.size() * 2);
    return nul ? b + std::string(2, '\0') : b;
}

// Play time is stored in units of 100 ns, hence the factor 10000, while the preroll stays in
// milliseconds: 5000 ms is stored as 50,000,000. The fields between are filler that keeps the
// later ones at their offsets.
std::string WMAFileProps(UInt64 playMs, UInt64 prerollMs, Cardinal maxBitRate)
{
    return WMAObj(WMAGuidFile, std::string(16, 'i') + WMALE<UInt64>(0) + std::string(16, '\0') +
                                   WMALE<UInt64>(playMs * 10000) + WMALE<UInt64>(0) + WMALE<UInt64>(prerollMs) +
                                   std::string(12, '\0') + WMALE<Cardinal>(maxBitRate));
}

// The 54 zero bytes stand in front of the audio format, whose fields follow: format tag, channels,
// sample rate, bytes per second, block align and bits per sample.
std::string WMAStreamProps(Cardinal byteRate)
{
    return WMAObj(WMAGuidStream, std::string(54, '\0') + WMALE<Word>(0x161) + WMALE<Word>(2) + WMALE<Cardinal>(44100) +
                                     WMALE<Cardinal>(byteRate) + WMALE<Word>(4096) + WMALE<Word>(16));
}

// Both lengths are in bytes and include the closing zero character: "Custom" has 6 characters and
// is stored as 14. The 0 between name and value length marks the value as text.
std::string WMAStringDesc(const std::u16string& name, const std::u16string& value)
{
    return WMALE<Word>(static_cast<Word>(name.size() * 2 + 2)) + WMAWide(name) + WMALE<Word>(0) +
           WMALE<Word>(static_cast<Word>(value.size() * 2 + 2)) + WMAWide(value);
}

std::string WMAExtended(const std::vector<std::string>& descriptors)
{
    std::string content = WMALE<Word>(static_cast<Word>(descriptors.size()));
    for (const std::string& d : descriptors)
        content += d;
    return WMAObj(WMAGuidExtended, content);
}

// Nested objects follow 18 fixed bytes and a 32-bit length that covers the nested objects alone.
std::string WMAExtension(const std::string& nested)
{
    return WMAObj(WMAGuidExtension, std::string(16, 'r') + "rr" + WMALE<Cardinal>(static_cast<Cardinal>(nested.size())) + nested);
}

// The short form writes a 16-bit size and a zero word. For pictures under 65536 bytes these are
// the same four bytes as the 32-bit form, and the tests can then overwrite the low word alone.
std::string WMAPictureVal(const std::string& picture, bool shortSize)
{
    return "\3" + (shortSize ? WMALE<Word>(static_cast<Word>(picture.size())) + WMALE<Word>(0)
                             : WMALE<Cardinal>(static_cast<Cardinal>(picture.size()))) +
           WMAWide(u"image/png") + WMAWide(u"") + picture;
}

std::string WMAFile(const std::vector<std::string>& objects, size_t audioSize = 1000)
{
    std::string body;
    for (const std::string& o : objects)
        body += o;
    // The header object's size includes 30 bytes of its own: GUID, size, object count and two
    // closing bytes. The data object comes after it and is counted neither in that size nor in the
    // number of objects.
    return WMAGuid(WMAGuidHeader) + WMALE<UInt64>(body.size() + 30) + WMALE<Cardinal>(static_cast<Cardinal>(objects.size())) +
           "\1\2" + body + WMAObj(WMAGuidData, std::string(audioSize, 'a'));
}

struct WMAContainerTest : testing::Test {
    std::unique_ptr<TQEMTagsContainer> Load(const std::string& bytes)
    {
        // Each call replaces the stream of the one before. Save writes to the current stream, so
        // it must be given the container from the latest Load.
        FStream = std::make_unique<TBytesStream>(TBytes(bytes.begin(), bytes.end()));
        return TQEMTagsContainer::Create(&TQEMTagsContainerWMA::ContainerClass, FStream.get(), nullptr);
    }
    static TQEMTag* Tag(const std::unique_ptr<TQEMTagsContainer>& c)
    {
        // The cast is unchecked and holds because Load creates containers through the WMA class
        // alone.
        return static_cast<TQEMTagsContainerWMA*>(c.get())->Tag();
    }
    std::string Save(const std::unique_ptr<TQEMTagsContainer>& c)
    {
        EXPECT_TRUE(c->SaveToStream(FStream.get()));
        const TBytes b = FStream->Bytes();
        return std::string(b.begin(), b.end());
    }
    std::unique_ptr<TBytesStream> FStream;
};

TComPtr<IKUBImageContainer> WMAPicture(size_t size)
{
    // The total size includes the 8-byte PNG signature, so the tests can hit a size limit to the
    // byte. The rest is filler, not a decodable picture.
    std::string bytes = "\x89PNG\r\n\x1a\n";
    bytes.resize(size, 'p');
    TBytesStream s(TBytes(bytes.begin(), bytes.end()));
    return TComPtr<IKUBImageContainer>(New<TKUBImageContainer>(&s));
}

} // namespace

TEST_F(WMAContainerTest, DurationByEncoderVersion)
{
    struct Case {
        const char16_t* Version; // nullptr: no attribute
        Cardinal MaxBitRate;
        Cardinal ByteRate;
        Cardinal Expected; // ms
    };
    // 120,000 bytes of stream: the header is small against them.
    const Case cases[] = {
        {u"12.0.7601.17514", 128000, 16000, 4500},
        {nullptr, 128000, 16000, 4500}, // another encoder's exact play duration
        {u"8.00.00.4487", 128000, 16000, 0},  // size x 8 / max bit rate
        {u"9.00.00.2980", 192000, 24000, 0},  // (size - 24000) / 24000 - 2
        {u"8.00.00.4487", 0, 24000, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> objects = {WMAFileProps(5000, 500, c.MaxBitRate), WMAStreamProps(c.ByteRate)};
        if (c.Version)
            objects.push_back(WMAExtended({WMAStringDesc(u"WMFSDKVERSION", c.Version)}));
        auto container = Load(WMAFile(objects, 120000));
        ASSERT_TRUE(container->Valid());
        // Taken from the container, because the builders add header bytes to the 120,000 of audio
        // and the estimates below depend on the exact figure.
        const double size = static_cast<double>(container->FileInfo.Size);
        Cardinal expected = c.Expected;
        // Version 8 is estimated from size and bit rate: 120,000 bytes at 128000 bits a second
        // would be 7500 ms. With a maximum bit rate of 0 there is nothing to divide by, so the
        // table's 0 stands.
        if (c.Version && c.Version[0] == u'8' && c.MaxBitRate != 0)
            expected = static_cast<Cardinal>(size * 8 / c.MaxBitRate * 1000);
        else if (c.Version && c.Version[0] == u'9')
            expected = static_cast<Cardinal>(((size - c.MaxBitRate / 8) / c.ByteRate - 2) * 1000);
        EXPECT_EQ(container->FileInfo.Duration, expected) << (c.Version ? StringToUtf8(c.Version) : "none");
        EXPECT_EQ(container->FileInfo.BitRate, c.MaxBitRate / 1000);
        EXPECT_EQ(container->FileInfo.Channels, 2);
        EXPECT_EQ(container->FileInfo.SampleRate, 44100u);
        EXPECT_EQ(container->FileInfo.BitDepth.ToInteger(), 16);
    }
}

TEST_F(WMAContainerTest, ReadsAttributes)
{
    // The content description's title has an odd length: its last byte is skipped, no more.
    const std::string title = WMAWide(u"Odd") + "\0";
    // Five 16-bit lengths stand in front of the strings. Four are zero, so the title is the one
    // string that follows.
    std::string content = WMALE<Word>(static_cast<Word>(title.size())) + WMALE<Word>(0) + WMALE<Word>(0) + WMALE<Word>(0) +
                          WMALE<Word>(0) + title;
    TQEMTagID3v2 id3;
    id3.SetComposer(u"From ID3");
    const std::string id3Bytes = id3.BuildBytes(0, false);
    // This binary attribute (type 1) carries a whole ID3v2 tag. The name length 8 is three
    // characters and the zero character in bytes, and the value length has 16 bits, so the tag is
    // built without padding.
    const std::string id3Descriptor = WMALE<Word>(8) + WMAWide(u"ID3") + WMALE<Word>(1) +
                                      WMALE<Word>(static_cast<Word>(id3Bytes.size())) + id3Bytes;
    const std::string number = WMALE<Word>(20) + WMAWide(u"WM/Track2") + WMALE<Word>(3) + WMALE<Word>(4) + WMALE<Cardinal>(7);
    auto c = Load(WMAFile({WMAObj(WMAGuidContent, content),
                           WMAExtended({WMAStringDesc(u"WM/AlbumTitle", u"Album"), WMAStringDesc(u"WM/Track", u"1"),
                                     WMAStringDesc(u"WM/TrackNumber", u"2"),
                                     WMAStringDesc(u"WM/SharedUserRating", u"99"),
                                     WMAStringDesc(u"Custom", u"Wert ä"), number, id3Descriptor})}));
    ASSERT_TRUE(c->Valid());
    const TQEMTag* tag = Tag(c);
    EXPECT_EQ(tag->Title(), u"Odd");
    EXPECT_EQ(tag->Album(), u"Album");
    EXPECT_EQ(tag->Track(), u"2"); // the later attribute replaces the earlier one
    // A stored 99 reads as the full five stars.
    EXPECT_EQ(tag->Rating(), 5);
    EXPECT_EQ(tag->Composer(), u"From ID3");
    ASSERT_EQ(tag->CustomFields().Count(), 1); // numbers are not kept as custom fields
    EXPECT_EQ(tag->CustomFields().Items(0).Value, "Wert ä");

    // A number of type 3 takes 4 bytes, but this one declares 3. The error leaves Load as an
    // exception, whereas a file that is not ASF merely gives an invalid container.
    const std::string badNumber = WMALE<Word>(4) + WMAWide(u"X") + WMALE<Word>(3) + WMALE<Word>(3) + "abc";
    EXPECT_THROW(Load(WMAFile({WMAExtended({badNumber})})), Exception);
    EXPECT_FALSE(Load("not an ASF file at all, really not")->Valid());
}

TEST_F(WMAContainerTest, DamagedObjectsEndTheWalk)
{
    // A size of 0 would never move the walk forward, so it has to stop here instead of looping.
    const std::string zeroSize = WMAGuid(WMAGuidStream) + WMALE<UInt64>(0) + std::string(16, '\0');
    const std::string pastParent = WMAGuid(WMAGuidStream) + WMALE<UInt64>(100000);
    const std::string title = WMAExtended({WMAStringDesc(u"WM/Title", u"Before")});
    const std::string after = WMAExtended({WMAStringDesc(u"WM/Title", u"After")});
    // In each list the second title sits behind the damage and must not be reached, while the
    // first is kept and the file stays valid. The last list puts the damage inside the Header
    // Extension, whose nested objects are walked by the same rule.
    for (const std::vector<std::string>& objects : {std::vector<std::string>{title, zeroSize, after},
                                                    {title, pastParent, after}, {title, WMAExtension(zeroSize + after)}}) {
        auto c = Load(WMAFile(objects));
        ASSERT_TRUE(c->Valid());
        EXPECT_EQ(Tag(c)->Title(), u"Before");
    }
    // A picture size beyond its value reads no picture.
    const std::string picture = WMAPictureVal("\x89PNG\r\n\x1a\nxx", true);
    std::string tooLarge = picture;
    // Byte 0 is the picture type, so bytes 1 and 2 are the low word of the size. It now claims
    // 5000 bytes where 10 follow.
    tooLarge.replace(1, 2, WMALE<Word>(5000));
    const std::string descriptor = WMALE<Word>(22) + WMAWide(u"WM/Picture") + WMALE<Word>(1) +
                                   WMALE<Word>(static_cast<Word>(tooLarge.size())) + tooLarge;
    auto c = Load(WMAFile({WMAExtended({descriptor})}));
    ASSERT_TRUE(c->Valid());
    EXPECT_EQ(Tag(c)->AlbumArt(), nullptr);
}

TEST_F(WMAContainerTest, WritesAttributesAndPictures)
{
    // A library record differs from a plain descriptor: two words come first, the value length has
    // 32 bits, and the name follows the lengths. The wider length is what lets a library hold
    // pictures that a 16-bit length cannot describe.
    const std::string library =
        WMAObj(WMAGuidLibrary, WMALE<Word>(1) + WMALE<Word>(0) + WMALE<Word>(0) + WMALE<Word>(22) + WMALE<Word>(1) +
                                   WMALE<Cardinal>(static_cast<Cardinal>(WMAPictureVal("\x89PNG\r\n\x1a\nold", false).size())) +
                                   WMAWide(u"WM/Picture") + WMAPictureVal("\x89PNG\r\n\x1a\nold", false));
    const std::string original = WMAFile({WMAFileProps(3000, 0, 128000), WMAExtension(library),
                                          WMAExtended({WMAStringDesc(u"WM/GenreID", u"(Rock)")})});
    auto c = Load(original);
    ASSERT_TRUE(c->Valid());
    ASSERT_NE(Tag(c)->AlbumArt(), nullptr);
    EXPECT_EQ(Tag(c)->AlbumArt()->GetDataSize(), 11);
    TQEMTag* tag = Tag(c);
    tag->SetTitle(u"Title");
    tag->SetGenre(u"Rock");
    tag->SetRating(1);
    // In the layout of WMAPictureVal, 27 bytes surround the picture (1 + 4 + 20 + 2), so the value
    // would have 61465 bytes and still fit a 16-bit length.
    tag->SetAlbumArt(WMAPicture(61438).Get());
    std::string saved = Save(c);
    // The last 1024 bytes are the data object, 24 of header and 1000 of audio, and must come
    // through unchanged although the header in front of them has changed size.
    EXPECT_EQ(saved.substr(saved.size() - 1024), WMAObj(WMAGuidData, std::string(1000, 'a')));
    const std::string genreId = WMAWide(u"WM/GenreID");
    EXPECT_EQ(saved.find(genreId), saved.rfind(genreId)); // written once
    EXPECT_EQ(saved.find(WMAWide(u"WM/Picture")), saved.rfind(WMAWide(u"WM/Picture"))); // the old one is gone
    c = Load(saved);
    tag = Tag(c);
    EXPECT_EQ(tag->Title(), u"Title");
    EXPECT_EQ(tag->Rating(), 1); // written as 0
    ASSERT_NE(tag->AlbumArt(), nullptr);
    EXPECT_EQ(tag->AlbumArt()->GetDataSize(), 61438);
    EXPECT_NE(saved.find(WMAWide(u"image/png")), std::string::npos);

    // One byte more goes into a Metadata Library of the Header Extension.
    tag->SetAlbumArt(WMAPicture(61439).Get());
    tag->SetRating(5);
    saved = Save(c);
    EXPECT_NE(saved.find(WMAGuid(WMAGuidLibrary)), std::string::npos);
    // Rating 5 is written as the text 100, although the reading test shows that 99 gives five
    // stars as well.
    EXPECT_NE(saved.find(WMAWide(u"100")), std::string::npos);
    c = Load(saved);
    ASSERT_NE(Tag(c)->AlbumArt(), nullptr);
    EXPECT_EQ(Tag(c)->AlbumArt()->GetDataSize(), 61439);
    EXPECT_EQ(Tag(c)->Rating(), 5);
    EXPECT_EQ(saved.substr(saved.size() - 1000), std::string(1000, 'a'));

    // Without a Header Extension a large picture is lost; removing the art removes the old picture.
    c = Load(WMAFile({WMAFileProps(3000, 0, 128000)}));
    // 70000 exceeds what a 16-bit value length can state (65535), and this file offers no Header
    // Extension to put a library in. Saving still succeeds.
    Tag(c)->SetAlbumArt(WMAPicture(70000).Get());
    // Save runs before Load replaces the stream, and the temporary container lives until the
    // comparison is done.
    EXPECT_EQ(Tag(Load(Save(c)))->AlbumArt(), nullptr);
    c = Load(original);
    Tag(c)->ClearAlbumArt();
    saved = Save(c);
    EXPECT_EQ(saved.find(WMAWide(u"WM/Picture")), std::string::npos);
    EXPECT_EQ(Tag(Load(saved))->AlbumArt(), nullptr);
}

TEST_F(WMAContainerTest, LongStringsAreCutAtACharacterBoundary)
{
    // A surrogate pair across the last place that fits.
    UnicodeString lyrics(32765, u'l');
    lyrics += u"\U0001F600";
    lyrics += UnicodeString(100, u'm');
    // 32766 characters and the zero character make 65534 bytes, the most an even 16-bit length can
    // state. Cutting there would keep the first half of the pair, so the cut moves back to 32765.
    EXPECT_EQ(WMAFitString(lyrics).size(), 32765u);
    // Without a pair at the edge the full 32766 characters are kept.
    EXPECT_EQ(WMAFitString(UnicodeString(32767, u'x')).size(), 32766u);
    EXPECT_EQ(WMAFitString(u"short"), u"short");

    auto c = Load(WMAFile({WMAFileProps(3000, 0, 128000)}));
    Tag(c)->SetLyrics(lyrics);
    Tag(c)->SetArtist(u"After");
    c = Load(Save(c));
    ASSERT_TRUE(c->Valid());
    EXPECT_EQ(Tag(c)->Lyrics(), UnicodeString(32765, u'l'));
    // A stored length that disagreed with the cut text would misplace whatever attributes come
    // behind it, so a second attribute is checked too.
    EXPECT_EQ(Tag(c)->Artist(), u"After");
}
