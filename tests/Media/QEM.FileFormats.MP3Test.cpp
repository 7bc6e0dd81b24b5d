/*
 * Builds small MP3 streams in memory and checks how headers are decoded, how bitrate and duration
 * are worked out, how far the search for the first frame goes and what a save leaves in the file.
 * The frame builder takes its length from the decoder under test, so the header test pins that
 * length to fixed numbers. Containers loaded in one test share a stream that each load overwrites,
 * so one is checked before the next is loaded. The saving test goes through the manager instead,
 * first with a file and then with a memory stream.
 */
#include "Media/QEM.FileFormats.MP3.h"

#include <gtest/gtest.h>

#include "Media/QEM.Tags.APEv2.h"
#include "tests/support/MediaTestSupport.h"
#include "tests/support/TestBytes.h"

namespace {

// MPEG-1 Layer III, 44100 Hz, stereo; the bitrate index and padding given.
std::string Frame(Byte bitrateIndex = 9, bool padding = false, char fill = '\x55')
{
    const Byte header[] = {0xFF, 0xFB, Byte(bitrateIndex << 4 | (padding ? 2 : 0)), 0x00};
    const TMP3FrameHeader h = TMP3FrameHeader::Decode(header, 0);
    std::string frame(reinterpret_cast<const char*>(header), 4);
    // ContentSize counts the four header bytes too. For index 9 without padding it is 144 * 128000
    // / 44100 = 417.96, cut to 417.
    frame.resize(h.ContentSize(), fill);
    return frame;
}

std::string Frames(int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += Frame(9, false, char('A' + i % 26));
    return out;
}


std::unique_ptr<TQEMTagsContainer> Load(const std::string& bytes, TBytesStream& stream)
{
    // Emptied first, or a shorter file would keep the tail of a longer one loaded before it.
    stream.SetSize(0);
    stream.SetPosition(0);
    stream.WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
    return TQEMTagsContainer::Create(&TQEMTagsContainerMP3::ContainerClass, &stream, nullptr);
}

} // namespace

TEST(MP3, FrameHeaders)
{
    EXPECT_EQ(Frame(9, false).size(), 417u);
    EXPECT_EQ(Frame(9, true).size(), 418u);
    // Layer II allows 32 kbit/s for mono alone, so the same header is refused as stereo and
    // accepted with the mono mode bits 0xC0.
    const Byte layer2Stereo32[] = {0xFF, 0xFD, 0x10, 0x00};
    EXPECT_FALSE(TMP3FrameHeader::Decode(layer2Stereo32, 0).IsValid());
    const Byte layer2Mono32[] = {0xFF, 0xFD, 0x10, 0xC0};
    EXPECT_TRUE(TMP3FrameHeader::Decode(layer2Mono32, 0).IsValid());
    const Byte freeFormat[] = {0xFF, 0xFB, 0x00, 0x00};
    EXPECT_FALSE(TMP3FrameHeader::Decode(freeFormat, 0).IsValid());
}

TEST(MP3, ConstantBitrateAndXingFiles)
{
    TBytesStream stream;
    auto cbr = Load(Frames(300), stream);
    ASSERT_TRUE(cbr->Valid());
    EXPECT_EQ(cbr->FileInfo.BitRate, 128u);
    EXPECT_EQ(cbr->FileInfo.SampleRate, 44100u);
    EXPECT_EQ(cbr->FileInfo.Channels, 2);
    EXPECT_EQ(cbr->FileInfo.Size, 300 * 417);
    // 125100 * 8 / 128 = 7818.75, rounded to 7819. Counting frames instead would give 300 * 1152 /
    // 44100 s, about 7837 ms.
    EXPECT_EQ(cbr->FileInfo.Duration, 7819u); // 125100 bytes at 128 kbit/s
    EXPECT_FALSE(cbr->IsVBR());

    std::string xing = Frame();
    // The Xing block starts behind the 4 header bytes and the 32 bytes of side information of an
    // MPEG-1 stereo frame. Flags 3 announce a frame count and a byte count, and the expected
    // values follow from these, not from the 20 frames behind: 1000 * 1152 / 44100 s is 26122 ms.
    xing.replace(4 + 32, 16, "Xing" + BE32(3) + BE32(1000) + BE32(400000));
    auto vbr = Load(xing + Frames(20), stream);
    ASSERT_TRUE(vbr->Valid());
    EXPECT_EQ(vbr->FileInfo.Duration, 26122u);
    EXPECT_EQ(vbr->FileInfo.BitRate, 123u); // 400000 bytes over 26122 ms
    EXPECT_TRUE(vbr->IsVBR());

    std::string mixed = Frames(10) + Frame(11) + Frames(10);
    auto average = Load(mixed, stream);
    EXPECT_TRUE(average->IsVBR());
    EXPECT_EQ(average->FileInfo.BitRate, (20 * 128 + 192) / 21u);
}

TEST(MP3, SyncAfterTooMuchGarbageIsNotFound)
{
    TBytesStream stream;
    // The search limit lies somewhere between the two garbage lengths tried here, 1000 and 300000
    // bytes.
    EXPECT_FALSE(Load(std::string(300000, '\0') + Frames(5), stream)->Valid());
    EXPECT_TRUE(Load(std::string(1000, '\0') + Frames(5), stream)->Valid());
    EXPECT_FALSE(Load("", stream)->Valid());
    EXPECT_FALSE(Load(std::string(3, '\xFF'), stream)->Valid());
}

TEST(MP3, SavingRewritesTagsAndKeepsTheFrames)
{
    TTempDir dir;
    const UnicodeString file = dir.File("song.mp3");
    const std::string audio = Frames(50);
    // An APEv2 tag behind the audio goes on saving.
    const std::string ape = std::string("APETAGEX") + std::string("\xD0\x07\0\0\x20\0\0\0\0\0\0\0\0\0\0\0", 16) +
                            std::string(8, '\0');
    // The APEv2 bytes are a footer alone: version 2000, size 32, no items.
    WriteBytes(file, audio + ape);
    TQEMTagsManager manager;
    manager.RegisterContainer(&TQEMTagsContainerMP3::ContainerClass);
    std::unique_ptr<TQEMTagsContainer> container;
    ASSERT_TRUE(manager.Find(file, container));
    auto* mp3 = static_cast<TQEMTagsContainerMP3*>(container.get());
    mp3->ID3v2()->SetTitle(u"Title");
    mp3->ID3v2()->SetArtist(u"Artist");
    mp3->ID3v1()->SetTitle(u"Title");
    ASSERT_TRUE(container->SaveChanges());
    std::string saved = ReadBytes(file);
    // The ID3v2 tag is padded to 4096 bytes; with 50 * 417 = 20850 bytes of frames and 128 of
    // ID3v1 that makes 25074, and none of the 32 APEv2 bytes remain.
    ASSERT_EQ(saved.size(), 4096 + audio.size() + 128);
    EXPECT_EQ(saved.substr(4096, audio.size()), audio);
    EXPECT_EQ(saved.substr(saved.size() - 128, 3), "TAG");

    // The tag keeps its size: in place.
    mp3->ID3v2()->SetTitle(u"Other title");
    ASSERT_TRUE(container->SaveChanges());
    saved = ReadBytes(file);
    EXPECT_EQ(saved.substr(4096, audio.size()), audio);
    std::unique_ptr<TQEMTag> info;
    ASSERT_TRUE(manager.GetInfo(file, info));
    // The ID3v1 tag still says "Title", so this also shows that the ID3v2 value is preferred.
    EXPECT_EQ(info->Title(), u"Other title");
    EXPECT_EQ(info->Artist(), u"Artist");
    EXPECT_EQ(info->StreamInfo.BitRate, 128u);

    // Into a memory stream, as the fuzz target does.
    TBytesStream memory(TBytes(saved.begin(), saved.end()));
    std::unique_ptr<TQEMTagsContainer> again;
    ASSERT_TRUE(manager.Find(&memory, again, nullptr, u"mp3", false));
    static_cast<TQEMTagsContainerMP3*>(again.get())->ID3v2()->SetDeleteTagOnSaving(true);
    // The stream is source and target at once and has to shrink by 4096 bytes; old bytes left at
    // its end would fail the comparison.
    ASSERT_TRUE(again->SaveToStream(&memory));
    const TBytes bytes = memory.Bytes();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), audio + saved.substr(saved.size() - 128));
}
