// Files made by other programs: an encoder's MP3 files tagged by another tag
// library, and what we save read back by TagLib.
#include <gtest/gtest.h>

#include <taglib/fileref.h>
#include <taglib/tag.h>

#include "Media/QEM.FileFormats.MP3.h"
#include "Media/QEM.Tags.APEv2.h"
#include "tests/support/MediaTestSupport.h"
#include "tests/support/TestData.h"

namespace {

UnicodeString DataFile(const char* name)
{
    return Utf8ToString(TestDataFolder() + "/media/" + name);
}

// gtest builds a new fixture for each test, so both tests have a folder and a manager of their
// own. With the MP3 container alone registered, Find has no other class to choose.
struct MP3FilesTest : testing::Test {
    TQEMTagsManager Manager;
    TTempDir Dir;
    void SetUp() override { Manager.RegisterContainer(&TQEMTagsContainerMP3::ContainerClass); }
    // A copy in the test's own folder.
    UnicodeString Copy(const char* name)
    {
        // Saving writes to the file that was loaded, so a test that saves works on a copy and the
        // data folder keeps its bytes.
        const UnicodeString target = Dir.File(name);
        WriteBytes(target, ReadBytes(DataFile(name)));
        return target;
    }
};

} // namespace

TEST_F(MP3FilesTest, ReadsTagsOfAnotherLibrary)
{
    std::unique_ptr<TQEMTag> v24;
    ASSERT_TRUE(Manager.GetInfo(DataFile("v24.mp3"), v24));
    EXPECT_EQ(v24->Title(), u"Título");
    // Both artists come back in one string, joined by a semicolon; the v2.3 file below gives a
    // slash between the same two names.
    EXPECT_EQ(v24->Artist(), u"Artist One;Artist Two");
    EXPECT_EQ(v24->Album(), u"Album");
    EXPECT_EQ(v24->Date(), u"2021-03-04");
    EXPECT_EQ(v24->Genre(), u"Rock");
    EXPECT_EQ(v24->Track(), u"3/12");
    EXPECT_EQ(v24->Comment(), u"A comment");
    EXPECT_EQ(v24->TrackGain(), u"-6.50 dB");
    EXPECT_EQ(v24->TrackPeak(), u"0.988586");
    ASSERT_NE(v24->AlbumArt(), nullptr);
    EXPECT_EQ(v24->AlbumArt()->GetDataSize(), 286);
    EXPECT_EQ(v24->StreamInfo.SampleRate, 22050u);
    EXPECT_EQ(v24->StreamInfo.Channels, 1);
    // The length is checked as a range in milliseconds, since an encoder fills whole frames: at
    // 22050 Hz one holds 576 samples, about 26 ms.
    EXPECT_GT(v24->StreamInfo.Duration, 900u);
    EXPECT_LT(v24->StreamInfo.Duration, 1200u);

    std::unique_ptr<TQEMTag> v23;
    ASSERT_TRUE(Manager.GetInfo(DataFile("v23.mp3"), v23));
    EXPECT_EQ(v23->Title(), u"Título");
    EXPECT_EQ(v23->Artist(), u"Artist One/Artist Two"); // the older version's own separator
    EXPECT_EQ(v23->Date(), u"2021");
    EXPECT_EQ(v23->AlbumGain(), u"1.25 dB");
    ASSERT_NE(v23->AlbumArt(), nullptr);
    EXPECT_EQ(v23->StreamInfo.BitRate, 32u);

    // The APEv2 tag is not one of the container's: saving drops it.
    std::unique_ptr<TQEMTag> ape;
    ASSERT_TRUE(Manager.GetInfo(DataFile("ape.mp3"), ape));
    EXPECT_EQ(ape->Title(), u"");
    const UnicodeString file = Copy("ape.mp3");
    std::unique_ptr<TQEMTagsContainer> container;
    ASSERT_TRUE(Manager.Find(file, container));
    // No field was edited, yet the save still has to rewrite the file. The result must equal
    // cbr.mp3 byte for byte, so an added empty tag or padding would fail too.
    ASSERT_TRUE(container->SaveChanges());
    EXPECT_EQ(ReadBytes(file), ReadBytes(DataFile("cbr.mp3")));
}

TEST_F(MP3FilesTest, SavedTagsReadBackInTagLib)
{
    for (const char* name : {"v24.mp3", "v23.mp3", "cbr.mp3"}) {
        const UnicodeString file = Copy(name);
        // Read before the save, which changes this same file; the comparison of the frames below
        // needs the old bytes.
        const std::string original = ReadBytes(file);
        std::unique_ptr<TQEMTagsContainer> container;
        ASSERT_TRUE(Manager.Find(file, container)) << name;
        auto* mp3 = static_cast<TQEMTagsContainerMP3*>(container.get());
        TQEMTagID3v2* tag = mp3->ID3v2();
        tag->SetTitle(u"Neuer Titel ä");
        tag->SetArtist(u"Someone");
        tag->SetAlbum(u"Record");
        tag->SetComment(u"Words");
        tag->SetGenre(u"Jazz");
        tag->SetDate(u"1999");
        tag->SetTrack(u"7/9");
        ASSERT_TRUE(container->SaveChanges()) << name;

        const std::string saved = ReadBytes(file);
        TagLib::FileRef ref(StringToUtf8(file).c_str());
        ASSERT_FALSE(ref.isNull()) << name;
        EXPECT_EQ(ref.tag()->title().to8Bit(true), "Neuer Titel ä") << name;
        EXPECT_EQ(ref.tag()->artist().to8Bit(true), "Someone");
        EXPECT_EQ(ref.tag()->album().to8Bit(true), "Record");
        EXPECT_EQ(ref.tag()->comment().to8Bit(true), "Words");
        EXPECT_EQ(ref.tag()->genre().to8Bit(true), "Jazz");
        EXPECT_EQ(ref.tag()->year(), 1999u);
        // TagLib gives the track as a number, the part in front of the slash: 7 of "7/9".
        EXPECT_EQ(ref.tag()->track(), 7u);

        // The MPEG frames after the tag are the original bytes.
        TBytesStream before(TBytes(original.begin(), original.end()));
        TBytesStream after(TBytes(saved.begin(), saved.end()));
        // The tags may grow or shrink, but what lies between them may not change, so both sizes
        // are cut from each file. With a 4096-byte tag in front and a 128-byte one behind, a file
        // of 25074 bytes leaves 20850 to compare.
        const Integer oldTag = TQEMTagID3v2::GetTagSize(&before, 0);
        const Integer newTag = TQEMTagID3v2::GetTagSize(&after, 0);
        const Integer oldTail = TQEMTagID3v1::GetTagSize(&before);
        const Integer newTail = TQEMTagID3v1::GetTagSize(&after);
        EXPECT_EQ(saved.substr(newTag, saved.size() - newTag - newTail),
                  original.substr(oldTag, original.size() - oldTag - oldTail))
            << name;
    }
}
