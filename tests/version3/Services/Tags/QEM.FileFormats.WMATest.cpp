// Windows Media Audio files: ASF headers we build, read and rebuilt, and
// files of an encoder tagged by another tag library, saved and checked by
// ffmpeg and TagLib.
#include "version3/Services/Tags/QEM.FileFormats.WMA.h"

#include <gtest/gtest.h>

#include <taglib/asffile.h>
#include <taglib/asfpicture.h>
#include <taglib/asftag.h>

#include "platform/rtl/Exceptions.h"
#include "tests/support/MediaTestSupport.h"
#include "tests/support/TestData.h"
#include "tests/version3/Services/Tags/TagTestSupport.h"
#include "tests/version3/Services/Tags/TagToolSupport.h"

namespace v3 {
namespace {
namespace wma {

using test::Edited;
using test::TTagBytes;

// The file's bytes of a GUID written as text.
std::string GUID(const char* text)
{
    // Reads the two hex digits at a position of the text as one byte.
    auto hex = [&](int at) { return char(std::stoi(std::string(text + at, 2), nullptr, 16)); };
    std::string bytes;
    // The first three groups are stored with their lowest byte first, the last two as written, and
    // the positions step over the dashes. So "75B22630-668E" becomes 30 26 B2 75 8E 66.
    for (int at : {6, 4, 2, 0, 11, 9, 16, 14, 19, 21, 24, 26, 28, 30, 32, 34})
        bytes += hex(at);
    return bytes;
}

// The 16-byte names of the ASF objects. They are built at start-up and must stay below GUID, and
// above the constants and functions that use them.
const std::string HeaderID = GUID("75B22630-668E-11CF-A6D9-00AA0062CE6C");
const std::string FilePropertiesID = GUID("8CABDCA1-A947-11CF-8EE4-00C00C205365");
const std::string StreamPropertiesID = GUID("B7DC0791-A9B7-11CF-8EE6-00C00C205365");
const std::string ContentID = GUID("75B22633-668E-11CF-A6D9-00AA0062CE6C");
const std::string ExtendedID = GUID("D2D0A440-E307-11D2-97F0-00A0C95EA850");
const std::string ExtensionID = GUID("5FBF03B5-A92E-11CF-8EE3-00C00C205365");
const std::string LibraryID = GUID("44231C94-9498-49D1-A141-1D134E457054");
const std::string PaddingID = GUID("1806D474-CADF-4509-A4BA-9AABCB96AAE8");

std::string LE64(std::uint64_t v)
{
    // The low half comes first, as each number in an ASF file has its lowest byte first.
    return LE32(std::uint32_t(v)) + LE32(std::uint32_t(v >> 32));
}

std::string Object(const std::string& id, const std::string& data)
{
    // An object's size includes its own 24 bytes, 16 for the name and 8 for the size, so an object
    // without data has size 24.
    return id + LE64(data.size() + 24) + data;
}

// The closing zero is part of the result, so lengths taken from it count the zero too: u"T" gives
// 4 bytes.
std::string UTF16(const std::u16string& text)
{
    std::string bytes;
    for (char16_t c : text)
        bytes += LE16(c);
    return bytes + LE16(0);
}

// A descriptor stores the value's length in 16 bits, so it can hold 65535 bytes at most. Type 0 is
// text, 1 bytes, 2 a flag and 3 a 32-bit number; the tests combine types and sizes freely to build
// odd values.
std::string Descriptor(const std::u16string& name, std::uint16_t type, const std::string& value)
{
    return LE16(std::uint16_t(UTF16(name).size())) + UTF16(name) + LE16(type) + LE16(std::uint16_t(value.size())) +
           value;
}

std::string Text(const std::u16string& name, const std::u16string& value)
{
    return Descriptor(name, 0, UTF16(value));
}

std::string Extended(const std::vector<std::string>& descriptors)
{
    // The count comes from the list, so it is right here; a test that needs a wrong one builds the
    // object by hand.
    std::string data = LE16(std::uint16_t(descriptors.size()));
    for (const std::string& d : descriptors)
        data += d;
    return Object(ExtendedID, data);
}

std::string Content(const std::u16string& title, const std::u16string& author)
{
    const std::string t = UTF16(title), a = UTF16(author);
    return Object(ContentID,
                  LE16(std::uint16_t(t.size())) + LE16(std::uint16_t(a.size())) + LE16(0) + LE16(0) + LE16(0) + t + a);
}

// Duration 5 s with a preroll of 1000 ms, maximum bitrate as given.
std::string FileProperties(std::uint32_t maxBitrate)
{
    // Times are in units of 100 ns: 60000000 is 6000 ms, and less the preroll of 1000 ms that
    // leaves 5000. The 40 bytes in front hold the file's name, size, date and packet count, and
    // the 12 after the preroll hold the flags and packet sizes.
    return Object(FilePropertiesID, std::string(40, '\0') + LE64(60000000) + LE64(0) + LE64(1000) +
                                        std::string(12, '\0') + LE32(maxBitrate));
}

std::string StreamProperties(std::uint16_t channels, std::uint32_t rate, std::uint32_t averageBytes)
{
    // The 54 bytes are the fixed part of the object. The wave format starts behind them, with its
    // format number, channels, sample rate and bytes per second.
    return Object(StreamPropertiesID, std::string(54, '\0') + LE16(0x161) + LE16(channels) + LE32(rate) +
                                          LE32(averageBytes) + std::string(6, '\0'));
}

// A picture value is its type, the image's length, the MIME type, the description and the image.
// The parts before the image take 1 + 4 + 22 + 2 = 29 bytes. Type 3 is a front cover.
std::string Picture(const std::string& image, char type = 3)
{
    return std::string(1, type) + LE32(std::uint32_t(image.size())) + UTF16(u"image/jpeg") + UTF16(u"") + image;
}

// Unlike a descriptor, a library record gives its data a 32-bit length, so long values fit here.
// The two leading zeros are the language and the stream, 0 meaning the whole file.
std::string LibraryRecord(const std::u16string& name, std::uint16_t type, const std::string& data)
{
    return LE16(0) + LE16(0) + LE16(std::uint16_t(UTF16(name).size())) + LE16(type) + LE32(std::uint32_t(data.size())) +
           UTF16(name) + data;
}

std::string Extension(const std::string& objects)
{
    // The length in front of the objects counts only them, not the 22 bytes of the extension's own
    // fields.
    return Object(ExtensionID, std::string(16, '\x11') + LE16(6) + LE32(std::uint32_t(objects.size())) + objects);
}

// The audio follows the header and has the size of 24 + 4000 = 4024 bytes. Its filler differs from
// that of the images, so searches in a saved file cannot confuse them.
const std::string Audio = "\x36\x26\xB2\x75" + std::string(12, '\0') + LE64(4024) + std::string(4000, '\x42');

// A count of 0 means the true number of objects; another value lets a test lie about it. The size
// includes the header's own 30 bytes: name, size, count and two fixed bytes.
std::string Header(const std::vector<std::string>& objects, std::uint32_t count = 0)
{
    std::string all;
    for (const std::string& o : objects)
        all += o;
    return HeaderID + LE64(all.size() + 30) + LE32(count ? count : std::uint32_t(objects.size())) + "\x01\x02" + all;
}

std::string Jpeg(size_t size)
{
    std::string image = "\xFF\xD8\xFF\xE0";
    // The size includes the four bytes of the JPEG mark, so Jpeg(100) has exactly 100 bytes.
    image.resize(size, '\x33');
    return image;
}

UnicodeString DataFile(const char* name)
{
    return Utf8ToString(TestDataFolder() + "/media/" + name);
}

struct V3WMATest : testing::Test {
    TQEMTagsManager Manager;
    TTempDir Dir;
    void SetUp() override { Manager.RegisterContainer(&TQEMTagsContainerWMA::ClassInfo); }

    // Gives null when no container takes the bytes, which is how the tests see a refused file. The
    // stream ends with this call, so a later save is handed the bytes again.
    std::unique_ptr<TQEMTagsContainer> Load(const std::string& bytes)
    {
        TTagBytes stream(bytes);
        std::unique_ptr<TQEMTagsContainer> container;
        Manager.Find(&stream, container, false, u"");
        return container;
    }
    static TQEMTagsContainerWMA* WMA(const std::unique_ptr<TQEMTagsContainer>& c)
    {
        // The cast holds because the WMA class is the only one registered with this manager. The
        // result belongs to the unique_ptr.
        return static_cast<TQEMTagsContainerWMA*>(c.get());
    }
    // The bytes must be those the container was loaded from, as the edits' offsets refer to them.
    // The container writes nothing itself; the result is the whole new file.
    std::string Save(TQEMTagsContainer* AContainer, const std::string& bytes)
    {
        TTagBytes stream(bytes);
        TQEMFileEdits edits;
        EXPECT_TRUE(AContainer->Save(&stream, edits));
        return Edited(bytes, edits);
    }
    static void SetArt(TQEMTag* ATag, const std::string& AImage)
    {
        auto* image = New<TKUBImageContainer>();
        // The smart pointer holds the image while it is filled and handed over. The typed pointer
        // beside it is needed for GetData.
        TComPtr<IKUBImageContainer> art(static_cast<IKUBImageContainer*>(image));
        // The bytes go in before the tag gets the image, so it never sees an empty one.
        image->GetData()->WriteBuffer(AImage.data(), Int64(AImage.size()));
        ATag->SetAlbumArt(art.Get());
    }
    UnicodeString Copy(const char* name)
    {
        // Tests that save work on a copy, which keeps the shared media file as it is.
        const UnicodeString target = Dir.File(name);
        WriteBytes(target, ReadBytes(DataFile(name)));
        return target;
    }
};

TEST_F(V3WMATest, ReadsTheHeaderObjects)
{
    // Two track fields of different length, a number of a single byte and a name in Cyrillic stand
    // among the plain values, so their special cases are read together with the rest.
    const std::string file =
        Header({FileProperties(128000), StreamProperties(2, 44100, 16000), Content(u"Title", u"Artist"),
                Extended({Text(u"WM/AlbumTitle", u"Album"), Text(u"WM/Track", u"12"), Text(u"WM/TrackNumber", u"3"),
                          Descriptor(u"WM/SharedUserRating", 3, LE32(50)), Text(u"WMFSDKVersion", u"9.00.00.2980"),
                          Text(u"replaygain_track_gain", u"-6.50 dB"), Text(u"Настроение", u"Весёлое"),
                          Descriptor(u"WM/BeatsPerMinute", 3, std::string("\x78", 1)),
                          Descriptor(u"WM/Picture", 1, Picture(Jpeg(100)))})}) +
        Audio;
    auto wma = Load(file);
    ASSERT_NE(wma, nullptr);
    const TQEMTagWMA* tag = WMA(wma)->Tag();
    EXPECT_EQ(tag->Title(), u"Title");
    EXPECT_EQ(tag->Artist(), u"Artist");
    EXPECT_EQ(tag->Album(), u"Album");
    EXPECT_EQ(tag->Track(), u"12"); // the longer text
    EXPECT_EQ(tag->Rating(), 3);
    // The tempo has just one byte, 0x78 = 120, where a number of this type has four. It is read
    // all the same, unlike the rating of three bytes further down.
    EXPECT_EQ(tag->BPM(), 120);
    EXPECT_FLOAT_EQ(tag->TrackGain(), -6.5f);
    EXPECT_EQ(tag->CustomFields().GetValue("Настроение"), "Весёлое");
    ASSERT_NE(tag->AlbumArt(), nullptr);
    EXPECT_EQ(tag->AlbumArt()->GetDataSize(), 100);
    // The tag's size is that of the whole header, from the first byte to the start of the audio.
    EXPECT_EQ(tag->TagSize, Integer(file.size() - Audio.size()));
    EXPECT_EQ(wma->StreamInfo.Channels, 2u);
    EXPECT_EQ(wma->StreamInfo.SampleRate, 44100u);
    // In kbit/s. The maximum of 128000 bits and the average of 16000 bytes per second both give
    // 128.
    EXPECT_EQ(wma->StreamInfo.BitRate, 128u);
    // SDK 9 below 256 kbit/s: from the audio size and the byte rate, less 2 s.
    const double seconds = (double(Audio.size()) - 16000) / 16000 - 2;
    // A negative result counts as 0, since it could not be turned into an unsigned number.
    EXPECT_EQ(wma->StreamInfo.Duration, seconds > 0 ? Cardinal(seconds * 1000) : 0u);
    // This comes from the file properties instead: 6000 ms less the preroll of 1000.
    EXPECT_EQ(WMA(wma)->PlayDuration, 5000);

    // The rows follow stored / 25 + 1 in whole numbers: 99 gives 3 + 1 = 4, and only 100 reaches
    // 5. A stored 0 still reads as 1.
    struct Rating {
        std::uint32_t Stored;
        Integer Read;
    } ratings[] = {{0, 1}, {1, 1}, {25, 2}, {50, 3}, {75, 4}, {99, 4}, {100, 5}};
    for (const Rating& r : ratings) {
        // These headers have no file or stream properties, and the tag is read without them.
        auto rated = Load(Header({Extended({Descriptor(u"WM/SharedUserRating", 3, LE32(r.Stored))})}) + Audio);
        ASSERT_NE(rated, nullptr);
        EXPECT_EQ(WMA(rated)->Tag()->Rating(), r.Read) << r.Stored;
    }
    // A rating with a wrong size makes the whole file unreadable, not just this field.
    EXPECT_EQ(Load(Header({Extended({Descriptor(u"WM/SharedUserRating", 3, std::string(3, '\0'))})}) + Audio), nullptr)
        << "Incorrect Field Size";
}

// Sizes and counts that a crafted header gets wrong end the walk there.
TEST_F(V3WMATest, BoundsEverySizeByItsParent)
{
    // The title stands before the damage in each case, so it must be read whatever follows it.
    const std::string title = Content(u"Kept", u"");
    // Art tells whether a picture is expected in spite of the damage. With too many descriptors
    // counted, the one picture really there is still read; one that claims 5000 bytes but has
    // three is not.
    struct Case {
        const char* Why;
        std::string Bytes;
        bool Art;
    } cases[] = {
        {"an object of size 0 in the extension",
         Header({title, Extension(std::string(16, 'z') + LE64(0) + std::string(8, '\0'))}) + Audio, false},
        {"a count of 2^32 - 1", Header({title}, 0xFFFFFFFF) + Audio, false},
        {"an object past the header", Header({title, ExtendedID + LE64(1 << 20)}) + Audio, false},
        {"a library record past its object",
         Header({title, Extension(Object(LibraryID, LE16(1) + LE16(0) + LE16(0) + LE16(22) + LE16(1) +
                                                        LE32(0xFFFFFF00) + UTF16(u"WM/Picture")))}) +
             Audio,
         false},
        {"a picture longer than its value",
         Header(
             {title, Extended({Descriptor(u"WM/Picture", 1, "\x03" + LE32(5000) + UTF16(u"") + UTF16(u"") + "abc")})}) +
             Audio,
         false},
        {"more descriptors than bytes",
         Header({title, Object(ExtendedID, LE16(0xFFFF) + Descriptor(u"WM/Picture", 1, Picture(Jpeg(10))))}) + Audio,
         true},
        {"a picture in the library",
         Header(
             {title, Extension(Object(LibraryID, LE16(1) + LibraryRecord(u"WM/Picture", 1, Picture(Jpeg(70000)))))}) +
             Audio,
         true},
    };
    for (const Case& c : cases) {
        auto wma = Load(c.Bytes);
        ASSERT_NE(wma, nullptr) << c.Why;
        EXPECT_EQ(WMA(wma)->Tag()->Title(), u"Kept") << c.Why;
        // The pointer is compared with null because only the presence of a picture matters here.
        EXPECT_EQ(WMA(wma)->Tag()->AlbumArt() != nullptr, c.Art) << c.Why;
    }
    // The fixed part of a header has 30 bytes, so 29 are not enough to take the file for WMA.
    EXPECT_EQ(Load(Header({title}).substr(0, 29)), nullptr);
    // The first 24 bytes, name and size, are replaced. The rest keeps the count and the title
    // object.
    const std::string shortHeader = HeaderID + LE64(20) + Header({title}).substr(24);
    ASSERT_NE(Load(shortHeader), nullptr) << "a header shorter than its own 30 bytes";
    // The file loads, but a size of 20 leaves no room for objects, so the title after it is not
    // read.
    EXPECT_EQ(WMA(Load(shortHeader))->Tag()->Title(), u"");
    // A size of 0 is refused outright, unlike the 20 above.
    EXPECT_EQ(Load(HeaderID + LE64(0) + LE32(0) + "\x01\x02" + Audio), nullptr);
}

TEST_F(V3WMATest, BuildsANewHeader)
{
    // The second record has a name the tag does not use as a value of its own; a save has to carry
    // it along.
    const std::string library = Object(LibraryID, LE16(2) + LibraryRecord(u"WM/Picture", 1, Picture(Jpeg(70000))) +
                                                      LibraryRecord(u"WM/Other", 0, UTF16(u"other")));
    // The header has something to replace (the title), something to keep (the text in Cyrillic,
    // the flag, the second picture and the other record) and padding to drop.
    const std::string file = Header({FileProperties(128000), Content(u"Old", u""),
                                     Extended({Text(u"Настроение", u"Весёлое"), Descriptor(u"IsVBR", 2, LE32(1)),
                                               Descriptor(u"WM/Picture", 1, Picture(Jpeg(50), 4))}),
                                     Extension(library + Object(PaddingID, std::string(500, '\0')))}) +
                             Audio;
    auto wma = Load(file);
    ASSERT_NE(wma, nullptr);
    TQEMTagWMA* tag = WMA(wma)->Tag();
    EXPECT_EQ(tag->AlbumArt()->GetDataSize(), 70000); // the later picture
    tag->SetTitle(u"New title");
    tag->SetTrack(u"7");
    tag->SetRating(5);
    const std::string saved = Save(wma.get(), file);
    // The header may grow or shrink, but the audio behind it must be the same to the last byte.
    EXPECT_EQ(saved.substr(saved.size() - Audio.size()), Audio);
    // Images and audio are filled with other bytes, so a run of 500 zeros could only be the
    // padding.
    EXPECT_EQ(saved.find(std::string(500, '\0')), std::string::npos) << "the padding is gone";
    // The track is written under both of its names, one right after the other, so programs that
    // know either find it.
    EXPECT_NE(saved.find(Text(u"WM/Track", u"7") + Text(u"WM/TrackNumber", u"7")), std::string::npos);
    // Five stars are written as the text "100", though the ratings read above were numbers.
    EXPECT_NE(saved.find(Text(u"WM/SharedUserRating", u"100")), std::string::npos);
    // Fields that were not changed keep their type: the flag stays type 2 and does not turn into
    // text.
    EXPECT_NE(saved.find(Descriptor(u"IsVBR", 2, LE32(1))), std::string::npos);
    EXPECT_NE(saved.find(LibraryRecord(u"WM/Other", 0, UTF16(u"other"))), std::string::npos);
    auto again = Load(saved);
    ASSERT_NE(again, nullptr);
    const TQEMTagWMA* read = WMA(again)->Tag();
    // Reading the saved bytes back shows that the new sizes and counts fit together, which
    // searching for single fields cannot.
    EXPECT_EQ(read->Title(), u"New title");
    EXPECT_EQ(read->Rating(), 5);
    EXPECT_EQ(read->CustomFields().GetValue("Настроение"), "Весёлое");
    ASSERT_NE(read->AlbumArt(), nullptr);
    EXPECT_EQ(read->AlbumArt()->GetDataSize(), 70000);
    EXPECT_NE(saved.find(Descriptor(u"WM/Picture", 1, Picture(Jpeg(50), 4))), std::string::npos) << "the other picture";

    // 61438 bytes of art go among the attributes, one more into the library,
    // which a header without an extension does not have.
    for (const size_t size : {size_t(61438), size_t(61439)})
        for (const bool extension : {true, false}) {
            // An empty extension is enough for the library to be added to it; the other header has
            // no objects at all.
            const std::string plain =
                Header(extension ? std::vector<std::string>{Extension("")} : std::vector<std::string>{}) + Audio;
            auto art = Load(plain);
            ASSERT_NE(art, nullptr);
            SetArt(WMA(art)->Tag(), Jpeg(size));
            const std::string out = Save(art.get(), plain);
            // The search takes in the name, type and lengths as well, so an image stored in the
            // other form would not match.
            const bool inDescriptors = out.find(Descriptor(u"WM/Picture", 1, Picture(Jpeg(size)))) != std::string::npos;
            const bool inLibrary = out.find(LibraryRecord(u"WM/Picture", 1, Picture(Jpeg(size)))) != std::string::npos;
            EXPECT_EQ(inDescriptors, size == 61438) << size << extension;
            // With 61439 bytes and no extension both searches must fail: the picture is left out
            // and the save still succeeds. A long text in the same place makes the save throw
            // instead, as the next test shows.
            EXPECT_EQ(inLibrary, size == 61439 && extension) << size << extension;
        }

    // A text too long for an attribute's 16-bit length goes into the library;
    // the genre's number is written once however often it is saved.
    const std::string plain = Header({Extension("")}) + Audio;
    auto lyrics = Load(plain);
    ASSERT_NE(lyrics, nullptr);
    // 40000 characters and the closing zero take 80002 bytes, more than the 65535 a 16-bit length
    // can give.
    WMA(lyrics)->Tag()->SetLyrics(UnicodeString(40000, u'l'));
    WMA(lyrics)->Tag()->SetGenre(u"Jazz");
    const std::string once = Save(lyrics.get(), plain);
    EXPECT_NE(once.find(LibraryRecord(u"WM/Lyrics", 0, UTF16(std::u16string(40000, u'l')))), std::string::npos);
    auto reloaded = Load(once);
    ASSERT_NE(reloaded, nullptr);
    // The second save starts from the output of the first, so a field that were added without
    // replacing the old one would now be there twice.
    const std::string twice = Save(reloaded.get(), once);
    const std::string genreID = Text(u"WM/GenreID", u"(Jazz)");
    // The search goes on one byte after the first hit, so it would find a second copy.
    EXPECT_EQ(twice.find(genreID, twice.find(genreID) + 1), std::string::npos);

    // Deleting drops both descriptions.
    tag->Deleted = true;
    const std::string deleted = Save(wma.get(), file);
    EXPECT_EQ(deleted.find(ContentID), std::string::npos);
    EXPECT_EQ(deleted.find(ExtendedID), std::string::npos);
}

TEST_F(V3WMATest, RefusesHeadersItCannotRebuildWhole)
{
    // The good header is cut after its first 24 bytes where a case needs a size of its own.
    const std::string good = Header({Content(u"T", u"")});
    struct Case {
        const char* Why;
        std::string Bytes;
    } cases[] = {
        {"a header larger than the file", HeaderID + LE64(1 << 20) + good.substr(24)},
        {"objects short of the header", Header({Content(u"T", u""), std::string(10, 'x')}, 1) + Audio},
        {"fewer objects than counted", Header({Content(u"T", u"")}, 2) + Audio},
        {"a long text and no extension", good + Audio},
    };
    for (const Case& c : cases) {
        // All four files load, since reading takes what it can. The refusal comes only with the
        // save, which has to write the whole header anew and would lose what it did not
        // understand.
        auto wma = Load(c.Bytes);
        ASSERT_NE(wma, nullptr) << c.Why;
        WMA(wma)->Tag()->SetLyrics(UnicodeString(40000, u'l')); // too long without an extension
        TTagBytes stream(c.Bytes);
        TQEMFileEdits edits;
        // The refusal is an exception and not a false result, so callers of Save have to be ready
        // for both.
        EXPECT_THROW(wma->Save(&stream, edits), EInvalidOperation) << c.Why;
    }
}

TEST_F(V3WMATest, ReadsTheFilesOfAnotherLibraryAsItReports)
{
    std::unique_ptr<TQEMTag> tagged;
    ASSERT_TRUE(Manager.GetInfo(DataFile("tagged.wma"), tagged));
    EXPECT_EQ(tagged->Title(), u"WMA Song");
    EXPECT_EQ(tagged->Artist(), u"Some Artist");
    EXPECT_EQ(tagged->Album(), u"Some Album");
    EXPECT_EQ(tagged->Track(), u"4");
    EXPECT_EQ(tagged->Date(), u"2019");
    EXPECT_EQ(tagged->Genre(), u"Jazz");
    EXPECT_EQ(tagged->Composer(), u"Composer");
    EXPECT_EQ(tagged->StreamInfo.Channels, 1u);
    EXPECT_EQ(tagged->StreamInfo.SampleRate, 22050u);
    ASSERT_NE(tagged->AlbumArt(), nullptr);
    // The expected size comes from the image file itself, so it need not be written down here.
    EXPECT_EQ(tagged->AlbumArt()->GetDataSize(), Integer(ReadBytes(DataFile("cover.jpg")).size()));
    // The front cover in the library is the album art, the other picture and
    // the attribute in Cyrillic stay fields of the tag.
    std::unique_ptr<TQEMTagsContainer> container;
    ASSERT_TRUE(Manager.Find(DataFile("pictures.wma"), container));
    const TQEMTagWMA* pictures = WMA(container)->Tag();
    ASSERT_NE(pictures->AlbumArt(), nullptr);
    // The cover is larger than the one above and comes from the library, not from the attributes.
    EXPECT_EQ(pictures->AlbumArt()->GetDataSize(), Integer(ReadBytes(DataFile("cover70.jpg")).size()));
    EXPECT_EQ(pictures->CustomFields().GetValue("Настроение"), "Весёлое");
    EXPECT_EQ(pictures->CustomFields().GetValue("WM/Picture").size(), 324u);
}

TEST_F(V3WMATest, SavedFilesStayValidForOtherPrograms)
{
    if (!test::HasMediaTool("ffmpeg"))
        GTEST_SKIP() << "ffmpeg not installed";
    const std::string cover = ReadBytes(DataFile("cover.jpg"));
    for (const char* name : {"tagged.wma", "pictures.wma"}) {
        const UnicodeString file = Copy(name);
        // The hash is taken from the copy before the save overwrites it.
        const std::string audio = test::DecodedAudioMD5(file);
        // TagLib's file object is gone at the end of this statement, so it does not hold the file
        // open during the save. The number is needed later to see that the cover was replaced and
        // not added.
        const unsigned picturesBefore =
            TagLib::ASF::File(StringToUtf8(file).c_str()).tag()->attribute("WM/Picture").size();
        std::unique_ptr<TQEMTagsContainer> container;
        ASSERT_TRUE(Manager.Find(file, container)) << name;
        TQEMTagWMA* tag = WMA(container)->Tag();
        // A header that grows pushes the audio back, which is the harder case for the rest of the
        // file.
        tag->SetTitle(u"A much longer title than before, ä ö ü, to make the header grow");
        tag->SetAlbumArtist(u"Альбом");
        SetArt(tag, cover);
        ASSERT_TRUE(container->SaveChanges()) << name;

        // The audio was moved but may not be changed, so it has to decode to the same samples.
        EXPECT_EQ(test::DecodedAudioMD5(file), audio) << name;
        // TagLib opens the file only now, because it reads the tags when the object is made.
        TagLib::ASF::File ref(StringToUtf8(file).c_str());
        ASSERT_TRUE(ref.isValid()) << name;
        EXPECT_EQ(ref.tag()->title().to8Bit(true), "A much longer title than before, ä ö ü, to make the header grow");
        // Exactly one value is wanted: a second would mean that a save adds fields. The check also
        // makes front() valid in the next line.
        ASSERT_EQ(ref.tag()->attribute("WM/AlbumArtist").size(), 1u) << name;
        EXPECT_EQ(ref.tag()->attribute("WM/AlbumArtist").front().toString().to8Bit(true), "Альбом");
        const TagLib::ASF::AttributeList art = ref.tag()->attribute("WM/Picture");
        // The new cover takes the place of an old one, so the number of pictures stays, also in
        // the file with two.
        EXPECT_EQ(art.size(), picturesBefore) << name;
        // The album art is written as the last picture, and its size tells it from the ones that
        // were there.
        EXPECT_EQ(art.back().toPicture().picture().size(), cover.size()) << name;
        if (std::string(name) == "pictures.wma") {
            // TagLib takes a plain char string for Latin-1, so the name in Cyrillic has to be
            // marked as UTF-8 or it would not be found.
            const TagLib::ASF::AttributeList mood =
                ref.tag()->attribute(TagLib::String("Настроение", TagLib::String::UTF8));
            ASSERT_EQ(mood.size(), 1u);
            EXPECT_EQ(mood.front().toString().to8Bit(true), "Весёлое");
        }
    }
}

TEST(V3WMAUnit, RegistersWithTheTagsManager)
{
    // The core unit comes first and the format's own unit after it. Here the global manager is
    // used, not that of the test class.
    StartUnits({&QEMCoreUnit, &QEMFileFormatsWMAUnit});
    EXPECT_EQ(TagsManager()->TagNames(), (std::vector<UnicodeString>{u"WMA"}));
    std::unique_ptr<TQEMTag> info;
    // EXPECT does not leave the test on failure, so the units are stopped in either case.
    EXPECT_TRUE(TagsManager()->GetInfo(DataFile("tagged.wma"), info));
    StopUnits();
}

} // namespace wma
} // namespace
} // namespace v3
