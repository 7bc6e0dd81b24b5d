// MP4 and ASF files made by an encoder and tagged by another tag library
// (tests/data/media/make-mp4-asf.sh); what we save still decodes to the same
// audio, lists its atoms in AtomicParsley and reads back in TagLib.
#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>

#include <taglib/asffile.h>
#include <taglib/fileref.h>
#include <taglib/mp4file.h>
#include <taglib/tag.h>

#include "Media/QEM.FileFormats.M4A.h"
#include "Media/QEM.FileFormats.WMA.h"
#include "tests/support/MediaTestSupport.h"
#include "tests/support/TestData.h"

namespace {

UnicodeString MP4ASFDataFile(const char* name)
{
    return Utf8ToString(TestDataFolder() + "/media/" + name);
}

// What a command prints; the exit code in ACode.
std::string MP4ASFRun(const std::string& ACommand, int& ACode)
{
    // The added 2>&1 sends error text down the same pipe, so a failed check can show it. When the
    // command has its own >/dev/null, that comes first and both outputs are silenced.
    std::string output;
    FILE* pipe = popen((ACommand + " 2>&1").c_str(), "r");
    if (!pipe) {
        ACode = -1;
        return output;
    }
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    // pclose gives the wait status, in which an exit code of 1 shows as 256 on Linux. The callers
    // compare it with 0 alone; the -1 above means that the pipe could not be opened.
    ACode = pclose(pipe);
    return output;
}

bool MP4ASFHasTool(const char* ATool)
{
    int code;
    MP4ASFRun(std::string("command -v ") + ATool + " >/dev/null", code);
    return code == 0;
}

// The decoded audio's digest; the paths are the test's own temporary files.
std::string MP4ASFDecodedAudio(const UnicodeString& AFile)
{
    int code;
    // The option -map 0:a leaves out the cover, which ffmpeg lists as a video stream, so a new
    // picture does not change the digest.
    const std::string out = MP4ASFRun("ffmpeg -v error -i '" + StringToUtf8(AFile) + "' -map 0:a -f md5 -", code);
    EXPECT_EQ(code, 0) << out;
    // Messages printed before the digest are cut off; with no digest the whole output is returned.
    const size_t md5 = out.find("MD5=");
    return md5 == std::string::npos ? out : out.substr(md5);
}

// Both container classes are registered for each test, and the tests cast what Find returns
// according to the kind of file they asked for. The saving test goes through Copy, so the shared
// data files keep their bytes.
struct MP4ASFFilesTest : testing::Test {
    TQEMTagsManager Manager;
    TTempDir Dir;
    void SetUp() override
    {
        Manager.RegisterContainer(&TQEMTagsContainerM4A::ContainerClass);
        Manager.RegisterContainer(&TQEMTagsContainerWMA::ContainerClass);
    }
    UnicodeString Copy(const char* name)
    {
        const UnicodeString target = Dir.File(name);
        WriteBytes(target, ReadBytes(MP4ASFDataFile(name)));
        return target;
    }
    // The JPEG cover of the files, grown to the given size by filler behind
    // its end marker.
    static TComPtr<IKUBImageContainer> Picture(size_t ASize)
    {
        // ASize has to be at least the cover's own length, since resize would cut a longer file
        // and lose the end marker. A decoder stops at that marker, so the zero bytes behind it add
        // size without changing the image.
        std::string bytes = ReadBytes(MP4ASFDataFile("cover.jpg"));
        bytes.resize(ASize, '\0');
        TBytesStream s(TBytes(bytes.begin(), bytes.end()));
        return TComPtr<IKUBImageContainer>(New<TKUBImageContainer>(&s));
    }
};

} // namespace

TEST_F(MP4ASFFilesTest, EncoderFilesShowTheirFieldsAndStreams)
{
    std::unique_ptr<TQEMTagsContainer> container;
    ASSERT_TRUE(Manager.Find(MP4ASFDataFile("chapters.m4a"), container));
    auto* m4a = static_cast<TQEMTagsContainerM4A*>(container.get());
    const TQEMTag* tag = m4a->Info();
    EXPECT_EQ(tag->Title(), u"Chapter Song");
    EXPECT_EQ(tag->Artist(), u"Some Artist");
    EXPECT_EQ(tag->Album(), u"Some Album");
    EXPECT_EQ(tag->Date(), u"2020");
    // Track and disc numbers are filled up to two digits: 3 of 12 reads as 03/12.
    EXPECT_EQ(tag->Track(), u"03/12");
    EXPECT_EQ(tag->Genre(), u"Rock");
    EXPECT_EQ(tag->Comment(), u"A comment");
    EXPECT_EQ(container->FileInfo.Codec, u"AAC");
    EXPECT_EQ(container->FileInfo.SampleRate, 22050u);
    EXPECT_EQ(container->FileInfo.Channels, 2); // what the sample entry says
    EXPECT_NEAR(container->FileInfo.Duration, 3046, 5);
    EXPECT_NEAR(container->FileInfo.BitRate, 17, 2);
    // The chapter list wins over the text track.
    ASSERT_EQ(m4a->Chapters().Count(), 3);
    // Items counts from 0, so this is the last of the three chapters; the times below are in
    // seconds.
    EXPECT_EQ(m4a->Chapters().Items(2)->Title(), u"Ende ä");
    EXPECT_DOUBLE_EQ(m4a->Chapters().Items(1)->TimeStart(), 1.0);
    EXPECT_DOUBLE_EQ(m4a->Chapters().Items(1)->TimeFinish(), 2.0);

    // A successful Find replaces the container and destroys the former one with its tags, so m4a
    // and tag must be set again before they are used.
    ASSERT_TRUE(Manager.Find(MP4ASFDataFile("faststart.m4a"), container));
    tag = static_cast<TQEMTagsContainerM4A*>(container.get())->Info();
    EXPECT_EQ(tag->Title(), u"Fast Title");
    EXPECT_EQ(tag->Artist(), u"Fast Artist");
    EXPECT_EQ(tag->AlbumArtist(), u"Album Artist");
    EXPECT_EQ(tag->Composer(), u"Composer");
    EXPECT_EQ(tag->Track(), u"05/09");
    EXPECT_EQ(tag->Disk(), u"01/02");
    EXPECT_EQ(tag->BPM(), 120);
    EXPECT_TRUE(tag->PartOfCompilation());
    EXPECT_EQ(tag->TrackGain(), u"-6.50 dB");
    EXPECT_EQ(tag->Publisher(), u"Label");
    ASSERT_NE(tag->AlbumArt(), nullptr);
    EXPECT_EQ(tag->AlbumArt()->GetDataSize(), 295);
    EXPECT_EQ(container->FileInfo.Channels, 2);
    EXPECT_NEAR(container->FileInfo.Duration, 3046, 5);

    // A numeric genre and 'moov' moved in front of 'mdat' by another tool.
    ASSERT_TRUE(Manager.Find(MP4ASFDataFile("atomicparsley.m4a"), container));
    m4a = static_cast<TQEMTagsContainerM4A*>(container.get());
    tag = m4a->Info();
    EXPECT_EQ(tag->Title(), u"AP Title");
    EXPECT_EQ(tag->Artist(), u"AP Artist");
    EXPECT_EQ(tag->Album(), u"Some Album");
    // The 'gnre' atom holds the ID3v1 genre number plus one: Blues is number 0 and is stored as 1.
    EXPECT_EQ(tag->Genre(), u"Blues");
    EXPECT_EQ(tag->Track(), u"02/05");
    EXPECT_EQ(tag->Disk(), u"01/03");
    EXPECT_EQ(tag->BPM(), 90);
    EXPECT_TRUE(tag->PartOfCompilation());
    ASSERT_NE(tag->AlbumArt(), nullptr);
    EXPECT_EQ(tag->AlbumArt()->GetDataSize(), 295);
    EXPECT_EQ(m4a->Chapters().Count(), 3);

    ASSERT_TRUE(Manager.Find(MP4ASFDataFile("tagged.wma"), container));
    tag = static_cast<TQEMTagsContainerWMA*>(container.get())->Tag();
    EXPECT_EQ(tag->Title(), u"WMA Song");
    EXPECT_EQ(tag->Artist(), u"Some Artist");
    EXPECT_EQ(tag->Album(), u"Some Album");
    EXPECT_EQ(tag->Track(), u"4");
    EXPECT_EQ(tag->Date(), u"2019");
    EXPECT_EQ(tag->Genre(), u"Jazz");
    EXPECT_EQ(tag->Composer(), u"Composer");
    ASSERT_NE(tag->AlbumArt(), nullptr);
    EXPECT_EQ(tag->AlbumArt()->GetDataSize(), 295);
    EXPECT_EQ(container->FileInfo.SampleRate, 22050u);
    EXPECT_EQ(container->FileInfo.Channels, 1);
    EXPECT_EQ(container->FileInfo.BitDepth.ToInteger(), 16);
    EXPECT_EQ(container->FileInfo.Duration, 3018u);
    EXPECT_EQ(container->FileInfo.BitRate, 32u);
}

TEST_F(MP4ASFFilesTest, SavedFilesPlayAndReadBackInTagLib)
{
    if (!MP4ASFHasTool("ffmpeg") || !MP4ASFHasTool("AtomicParsley"))
        GTEST_SKIP() << "ffmpeg or AtomicParsley not installed";
    // A title of 200 characters makes the metadata grow, so audio stored behind it can move. In an
    // MP4 file with 'moov' in front of 'mdat' the chunk offsets then have to move along, or the
    // decoded audio below would differ.
    const UnicodeString longTitle(200, u'T');
    for (const char* name : {"chapters.m4a", "faststart.m4a", "atomicparsley.m4a", "tagged.wma"}) {
        const UnicodeString file = Copy(name);
        // A new file would not usually get this mode, so a save that puts a new file in place
        // without carrying the mode over fails below.
        chmod(StringToUtf8(file).c_str(), 0640);
        const std::string audio = MP4ASFDecodedAudio(file);
        std::unique_ptr<TQEMTagsContainer> container;
        ASSERT_TRUE(Manager.Find(file, container)) << name;
        TQEMTag* tag = container->GetTagItem(0);
        tag->SetTitle(longTitle);
        tag->SetArtist(u"Someone ä");
        tag->SetAlbum(u"Record");
        tag->SetGenre(u"Jazz");
        tag->SetDate(u"1999");
        tag->SetTrack(u"7/9");
        // The length of an ASF descriptor has 16 bits and ends at 65535. The temporary picture
        // pointer is released at the end of this statement, so the tag has to hold the picture
        // itself until the save.
        tag->SetAlbumArt(Picture(70000).Get()); // larger than an ASF descriptor takes
        ASSERT_TRUE(container->SaveChanges()) << name;

        EXPECT_EQ(MP4ASFDecodedAudio(file), audio) << name;
        struct stat st;
        ASSERT_EQ(stat(StringToUtf8(file).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u) << name;
        if (std::string(name).ends_with(".m4a")) {
            int code;
            const std::string atoms = MP4ASFRun("AtomicParsley '" + StringToUtf8(file) + "' -T", code);
            EXPECT_EQ(code, 0) << atoms;
            EXPECT_NE(atoms.find("covr"), std::string::npos) << atoms;
            // Leaving out the first letter lets one search find both "Error" and "error".
            EXPECT_EQ(atoms.find("rror"), std::string::npos) << atoms;
        }
        TagLib::FileRef ref(StringToUtf8(file).c_str());
        ASSERT_FALSE(ref.isNull()) << name;
        EXPECT_EQ(ref.tag()->title().to8Bit(true), StringToUtf8(longTitle)) << name;
        EXPECT_EQ(ref.tag()->artist().to8Bit(true), "Someone ä") << name;
        EXPECT_EQ(ref.tag()->album().to8Bit(true), "Record") << name;
        EXPECT_EQ(ref.tag()->genre().to8Bit(true), "Jazz") << name;
        EXPECT_EQ(ref.tag()->year(), 1999u) << name;
        EXPECT_EQ(ref.tag()->track(), 7u) << name;
        // TagLib picks the file class itself, and the casts tell which one it was. One cover is
        // expected although some of these files had one before: the new picture has to replace the
        // old.
        if (auto* mp4 = dynamic_cast<TagLib::MP4::File*>(ref.file()))
            EXPECT_EQ(mp4->tag()->item("covr").toCoverArtList().size(), 1u);
        else if (auto* asf = dynamic_cast<TagLib::ASF::File*>(ref.file()))
            EXPECT_EQ(asf->tag()->attribute("WM/Picture").size(), 1u);
        else
            ADD_FAILURE() << name;

        // Ours reads back what it saved, the picture included.
        ASSERT_TRUE(Manager.Find(file, container)) << name;
        // The earlier tag pointer belonged to the container just replaced, so it is fetched anew.
        tag = container->GetTagItem(0);
        EXPECT_EQ(tag->Title(), longTitle);
        ASSERT_NE(tag->AlbumArt(), nullptr) << name;
        EXPECT_EQ(tag->AlbumArt()->GetDataSize(), 70000) << name;
    }
}
