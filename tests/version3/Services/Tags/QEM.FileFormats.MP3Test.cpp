// MPEG audio files: frames found and measured in bytes we build, and files
// of an encoder tagged by another tag library, saved and read back by TagLib.
#include "version3/Services/Tags/QEM.FileFormats.MP3.h"

#include <gtest/gtest.h>

#include <cmath>

#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>

#include "tests/support/MediaTestSupport.h"
#include "tests/support/TestData.h"
#include "tests/version3/Services/Tags/TagTestSupport.h"
#include "version3/Services/Tags/QEM.FileFormats.AIFF.h"
#include "version3/Services/Tags/QEM.FileFormats.WAV.h"

namespace v3 {
namespace {

using test::Frame;
using test::ID3Tag;
using test::Latin1Text;
using test::TTagBytes;

UnicodeString DataFile(const char* name)
{
    return Utf8ToString(TestDataFolder() + "/media/" + name);
}

// Four header bytes, zeros included.
std::string H(const char (&AHeader)[5])
{
    // The array parameter accepts literals of exactly four characters plus the terminator. The
    // explicit length keeps zeros such as the last byte of "\xFF\xFB\x90\x00", where a plain
    // conversion would stop.
    return std::string(AHeader, 4);
}

// Frames of one header, each its frame length long.
std::string Frames(const std::string& header, size_t length, size_t bytes)
{
    // The length includes the four header bytes and must be at least 4, or the subtraction wraps
    // around to a huge count.
    std::string frame = header + std::string(length - 4, '\0');
    std::string audio;
    while (audio.size() < bytes)
        audio += frame;
    // The last frame is cut off to hit the size asked for: 100000 bytes at 417 are 239 whole
    // frames and 337 bytes of another.
    audio.resize(bytes);
    return audio;
}

// Each test has its own manager that knows just the MP3 container, so a null result means that
// this container refused the bytes.
struct V3MP3Test : testing::Test {
    TQEMTagsManager Manager;
    TTempDir Dir;
    void SetUp() override { Manager.RegisterContainer(&TQEMTagsContainerMP3::ClassInfo); }

    // The container is returned after its stream has ended, so tests read from it what the load
    // has taken in.
    std::unique_ptr<TQEMTagsContainer> Load(const std::string& bytes)
    {
        TTagBytes stream(bytes);
        std::unique_ptr<TQEMTagsContainer> container;
        Manager.Find(&stream, container, false, u"song.mp3");
        return container;
    }
    UnicodeString Copy(const char* name)
    {
        const UnicodeString target = Dir.File(name);
        WriteBytes(target, ReadBytes(DataFile(name)));
        return target;
    }
};

TEST_F(V3MP3Test, FrameHeadersAndStreamParameters)
{
    // The lengths follow from bitrate and sample rate, rounded down. For Layer III of MPEG 1 it is
    // 144 * 128000 / 44100 = 417.9, so 417; MPEG 2 and 2.5 have half the samples in a frame and
    // use 72, as in 72 * 32000 / 22050 = 104.
    struct Case {
        const char* What;
        std::string Header;
        size_t Length;
        Cardinal SampleRate, BitRate, Channels;
    } cases[] = {
        {"MPEG 1 Layer III", H("\xFF\xFB\x90\x00"), 417, 44100, 128, 2},
        {"MPEG 1 Layer III mono", H("\xFF\xFB\x50\xC0"), 208, 44100, 64, 1},
        {"MPEG 2 Layer III", H("\xFF\xF3\x40\xC0"), 104, 22050, 32, 1},
        {"MPEG 2.5 Layer III", H("\xFF\xE3\x80\x00"), 417, 11025, 64, 2},
        {"MPEG 1 Layer II", H("\xFF\xFD\x90\x00"), 522, 44100, 160, 2},
        {"MPEG 1 Layer I", H("\xFF\xFF\x90\x00"), 313, 44100, 288, 2},
    };
    for (const Case& c : cases) {
        const auto* bytes = reinterpret_cast<const Byte*>(c.Header.data());
        ASSERT_TRUE(TMPEGFrames::IsFrameHeader(bytes)) << c.What;
        EXPECT_EQ(TMPEGFrames::FrameLength(TMPEGFrames::DecodeHeader(bytes)), Integer(c.Length)) << c.What;
        // The next header stands exactly one stated length further on, so a wrong frame length
        // would also make the search miss the second frame.
        auto mp3 = Load(Frames(c.Header, c.Length, 100000));
        ASSERT_NE(mp3, nullptr) << c.What;
        EXPECT_EQ(mp3->StreamInfo.SampleRate, c.SampleRate) << c.What;
        EXPECT_EQ(mp3->StreamInfo.BitRate, c.BitRate) << c.What;
        EXPECT_EQ(mp3->StreamInfo.Channels, c.Channels) << c.What;
        EXPECT_EQ(mp3->StreamInfo.BitDepth, 16) << c.What;
    }
    // Free format, bad bitrate, reserved version or rate, emphasis 2.
    for (const std::string& bad : {H("\xFF\xFB\x00\x00"), H("\xFF\xFB\xF0\x00"), H("\xFF\xEB\x90\x00"), H("\xFF\xFB\x9C\x00"),
                            H("\xFF\xFB\x90\x02"), H("\xFF\xF9\x90\x00"), H("\xFE\xFB\x90\x00")})
        EXPECT_FALSE(TMPEGFrames::IsFrameHeader(reinterpret_cast<const Byte*>(bad.data()))) << bad;
}

TEST_F(V3MP3Test, DurationFromXingOrProbes)
{
    // 1000 frames of 1152 samples at 44100 Hz.
    std::string xing = H("\xFF\xFB\x90\x00") + std::string(32, '\0') + "Xing" + BE32(15) + BE32(1000);
    // The count of 1000 sits behind the 4 header bytes, 32 bytes of side information, the ID and
    // the flags. Filling up to 417 bytes makes this a full frame, so that the next header is where
    // the frame length says.
    xing.resize(417, '\0');
    auto mp3 = Load(xing + Frames(H("\xFF\xFB\x90\x00"), 417, 200000));
    ASSERT_NE(mp3, nullptr);
    // 1000 * 1152 / 44100 = 26.122 s. The count in the header decides, not the roughly 480 frames
    // that really follow.
    EXPECT_EQ(mp3->StreamInfo.Duration, 26122u);
    // 200417 * 8 / 26122 = 61.4 kbit/s, rounded to 61: the average comes from size and duration,
    // although the frame headers say 128.
    EXPECT_EQ(mp3->StreamInfo.BitRate, 61u); // 200417 bytes in 26.122 s

    // Constant bitrate: the first probe meets the first frame's bitrate.
    mp3 = Load(Frames(H("\xFF\xFB\x90\x00"), 417, 4000000));
    ASSERT_NE(mp3, nullptr);
    EXPECT_EQ(mp3->StreamInfo.BitRate, 128u);
    // Bits divided by kbit/s give milliseconds: 4000000 * 8 / 128 = 250000.
    EXPECT_EQ(mp3->StreamInfo.Duration, 250000u);
    EXPECT_EQ(mp3->StreamInfo.Size, 4000000);

    // A first probe that meets another bitrate: the probes average them.
    mp3 = Load(Frames(H("\xFF\xFB\x90\x00"), 417, 50000) + Frames(H("\xFF\xFB\x50\x00"), 208, 950000));
    // The first 50000 bytes are at 128 kbit/s and the other 950000 at 64. Trusting the first frame
    // would give 128, so the result has to lie strictly between the two.
    ASSERT_NE(mp3, nullptr);
    EXPECT_GT(mp3->StreamInfo.BitRate, 64u);
    EXPECT_LT(mp3->StreamInfo.BitRate, 128u);
}

TEST_F(V3MP3Test, WhatIsNotMP3)
{
    const std::string frames = Frames(H("\xFF\xFB\x90\x00"), 417, 20000);
    // Valid frames start only four bytes in, yet the signature of another format at the start
    // rules the file out.
    EXPECT_EQ(Load("OggS" + frames), nullptr);
    EXPECT_EQ(Load(std::string(300000, '\0') + frames), nullptr); // beyond the search budget
    // No byte is 0xFF, so there is no sync to find anywhere.
    EXPECT_EQ(Load(std::string(20000, '\x55')), nullptr);
    EXPECT_EQ(Load(""), nullptr);
    // A lone header without a second one a frame further on.
    EXPECT_EQ(Load("\xFF\xFB\x90\x00" + std::string(5000, '\0')), nullptr);
}

// Every position within the search budget is tried, also those in the
// second half of a block: frames every 262,143 bytes over 10 MB are found.
TEST_F(V3MP3Test, FindsTheFirstFrameAnywhereWithinTheBudget)
{
    // Two whole frames and the header of a third, 838 bytes, so both frames can be confirmed by
    // the header that follows them.
    const std::string pair = Frames(H("\xFF\xFB\x90\x00"), 417, 834) + H("\xFF\xFB\x90\x00");
    std::string sparse(10 << 20, '\0');
    // 262143 is one less than 256 KiB, so the position slips back by a byte against any
    // power-of-two block up to that size on every step. 39 groups fit into the 10 MB, and
    // replacing equal lengths keeps the size.
    for (size_t at = 262143; at + pair.size() <= sparse.size(); at += 262143)
        sparse.replace(at, pair.size(), pair);
    auto mp3 = Load(sparse);
    ASSERT_NE(mp3, nullptr);
    EXPECT_EQ(mp3->StreamInfo.SampleRate, 44100u);
    EXPECT_EQ(mp3->StreamInfo.BitRate, 128u);
    // The whole file counts as audio, zeros included: 10485760 * 8 / 128 = 655360 ms.
    EXPECT_EQ(mp3->StreamInfo.Duration, Cardinal(std::llround(double(sparse.size()) * 8 / 128)));
    for (size_t offset : {size_t(2000), size_t(3457), size_t(100000)}) {
        const TMPEGFrameHeader first = [&] {
            TTagBytes stream(std::string(offset, '\0') + pair);
            return TMPEGFrames::FindFirstFrame(&stream);
        }();
        ASSERT_TRUE(first.Found) << offset;
        // The position counts from the start of the stream, not from the block in which the frame
        // was found.
        EXPECT_EQ(first.Position, Int64(offset));
    }
}

TEST_F(V3MP3Test, SecondID3v2TagIsSkippedWhileSearching)
{
    const std::string one = ID3Tag(Frame("TIT2", Latin1Text("One")), 3, 5000);
    const std::string two = ID3Tag(Frame("TIT2", Latin1Text("Two")), 3, 5000);
    auto mp3 = Load(one + two + Frames(H("\xFF\xFB\x90\x00"), 417, 100000));
    ASSERT_NE(mp3, nullptr);
    TQEMTag info;
    mp3->GetMergedInfo(&info);
    // The first of the two tags supplies the title. The second one is just passed over on the way
    // to the audio.
    EXPECT_EQ(info.Title(), u"One");
    EXPECT_EQ(info.StreamInfo.BitRate, 128u);
}

TEST_F(V3MP3Test, ReadsWhatAnotherLibraryWrote)
{
    for (const char* name : {"covers24.mp3", "covers23.mp3"}) {
        std::unique_ptr<TQEMTag> info;
        ASSERT_TRUE(Manager.GetInfo(DataFile(name), info)) << name;
        // The files differ in how a title with two values reads: one gives the first value, the
        // other both, joined by a slash. The name is compared as a std::string so that its
        // characters count.
        EXPECT_EQ(info->Title(), name == std::string("covers24.mp3") ? u"Two Covers" : u"Two Covers/Second Value");
        EXPECT_EQ(info->Artist(), u"Mutagen Artist");
        EXPECT_EQ(info->Album(), u"Album ä");
        EXPECT_EQ(info->Track(), u"4/9");
        EXPECT_EQ(info->Genre(), u"Jazz");
        EXPECT_EQ(info->Comment(), u"A described comment");
        EXPECT_FLOAT_EQ(info->TrackGain(), -6.5f);
        EXPECT_FLOAT_EQ(info->AlbumGain(), 1.25f);
        EXPECT_EQ(info->Rating(), 4);
        ASSERT_NE(info->AlbumArt(), nullptr);
        EXPECT_GT(info->AlbumArt()->GetDataSize(), 30000); // the larger cover
        TSize size;
        // GetInfo returns the image format and fills in the dimensions, so the picture data has to
        // be readable as a JPEG.
        EXPECT_EQ(info->AlbumArt()->GetInfo(size), kifJPEG);
        EXPECT_EQ(size.cx, 160);
        // mutagen's values.
        EXPECT_EQ(info->StreamInfo.SampleRate, 22050u);
        EXPECT_EQ(info->StreamInfo.Channels, 1u);
        EXPECT_EQ(info->StreamInfo.BitRate, 32u);
        EXPECT_NEAR(info->StreamInfo.Duration, 1071, 30);
    }
    std::unique_ptr<TQEMTag> lyrics;
    ASSERT_TRUE(Manager.GetInfo(DataFile("lyrics3.mp3"), lyrics));
    // ID3v1 has room for 30 characters in its title field, so this text can't have come from there
    // alone.
    EXPECT_EQ(lyrics->Title(), u"A title longer than thirty characters");
    EXPECT_EQ(lyrics->Artist(), u"Lyrics Artist");
    EXPECT_EQ(lyrics->Album(), u"Album");
    EXPECT_EQ(lyrics->Track(), u"5");
    EXPECT_EQ(lyrics->Genre(), u"Jazz");
    EXPECT_EQ(lyrics->Lyrics(), u"First line\r\nSecond line");
    EXPECT_EQ(lyrics->StreamInfo.BitRate, 32u);
}

TEST_F(V3MP3Test, SavedTagsReadBackInTagLibWithTheAudioKept)
{
    for (const char* name : {"covers24.mp3", "covers23.mp3", "lyrics3.mp3", "cbr.mp3"}) {
        const UnicodeString file = Copy(name);
        // The bytes and the old tag sizes are taken before the save, as the file is overwritten in
        // place and the audio is compared against them below.
        const std::string original = ReadBytes(file);
        std::unique_ptr<TQEMTagsContainer> container;
        ASSERT_TRUE(Manager.Find(file, container)) << name;
        auto* mp3 = static_cast<TQEMTagsContainerMP3*>(container.get());
        const Integer oldHead = mp3->ID3v2()->TagSize, oldTail = mp3->ID3v1()->TagSize;
        const bool hadCovers = mp3->ID3v2()->AlbumArt() != nullptr;
        mp3->ID3v2()->SetTitle(u"A much longer title than before, ä ö ü, to make the tag grow");
        mp3->ID3v2()->SetTrackGain(-3.25f);
        mp3->ID3v2()->SetRating(5);
        // The two tags get different titles, so that reading them back shows each was written from
        // its own values.
        mp3->ID3v1()->SetTitle(u"Short");
        ASSERT_TRUE(container->SaveChanges()) << name;

        const std::string saved = ReadBytes(file);
        TagLib::MPEG::File ref(StringToUtf8(file).c_str());
        ASSERT_TRUE(ref.isValid()) << name;
        ASSERT_TRUE(ref.hasID3v2Tag()) << name;
        EXPECT_EQ(ref.ID3v2Tag()->title().to8Bit(true), "A much longer title than before, ä ö ü, to make the tag grow");
        EXPECT_EQ(ref.ID3v1Tag()->title().to8Bit(true), "Short") << name;
        // Changing other fields must not lose pictures: files that had covers keep both, and the
        // rest gain none.
        EXPECT_EQ(ref.ID3v2Tag()->frameListMap()["APIC"].size(), hadCovers ? 2u : 0u) << name;
        // The two cover files already hold a track gain and an album gain. The new track gain
        // replaces the old one there, which leaves 2; in the other files it is the sole entry.
        EXPECT_EQ(ref.ID3v2Tag()->frameListMap()["TXXX"].size(), name == std::string("covers24.mp3") || name == std::string("covers23.mp3") ? 2u : 1u) << name;

        TTagBytes after(saved);
        // Both tags are parsed again from the saved bytes, because the head has grown and its new
        // size marks where the audio starts.
        const TQEMTagID3v2 head(&after);
        const TQEMTagID3v1 tail(&after);
        EXPECT_EQ(tail.TagSize, 128) << name; // the Lyrics3 block is not written
        // What lies between the tags must be the same bytes before and after. Each side is cut
        // with its own tag sizes, the old tail being oldTail bytes long and the new one 128.
        EXPECT_EQ(saved.substr(size_t(head.TagSize), saved.size() - size_t(head.TagSize) - 128),
                  original.substr(size_t(oldHead), original.size() - size_t(oldHead) - size_t(oldTail)))
            << name;
        std::unique_ptr<TQEMTag> again;
        ASSERT_TRUE(Manager.GetInfo(file, again));
        EXPECT_FLOAT_EQ(again->TrackGain(), -3.25f);
        EXPECT_EQ(again->Rating(), 5);
    }
}

// The units register the tag names and, in their order, the containers.
TEST(V3TagFormatUnits, RegisterWithTheTagsManager)
{
    // The tag units start before the formats that use them, and the core unit before all. The
    // state is global, so StopUnits has to follow, and the EXPECTs in between let a failing test
    // still reach it.
    StartUnits({&QEMCoreUnit, &QEMTagsID3v1Unit, &QEMTagsID3v2Unit, &QEMFileFormatsAIFFUnit, &QEMFileFormatsMP3Unit,
                &QEMFileFormatsWAVUnit});
    EXPECT_EQ(TagsManager()->TagNames(), (std::vector<UnicodeString>{u"ID3v1", u"ID3v2"}));
    // One file for each of the three containers registered, which shows that the manager can tell
    // them apart with all of them present.
    for (const char* name : {"covers24.mp3", "tone.aiff", "info-list.wav"}) {
        std::unique_ptr<TQEMTag> info;
        EXPECT_TRUE(TagsManager()->GetInfo(DataFile(name), info)) << name;
    }
    StopUnits();
}

} // namespace
} // namespace v3
