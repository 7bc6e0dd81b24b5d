// FLAC, Ogg Vorbis and Opus files made by the formats' own tools (flac,
// metaflac, oggenc, opusenc; make-v3-ogg-flac.sh): what we read of them, and
// saves that the tools' checkers pass, that decode to the same audio and
// whose values TagLib reads.
#include <gtest/gtest.h>

#include <taglib/flacfile.h>
#include <taglib/opusfile.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "Common/Common.Bytes.h"
#include "platform/classes/Units.h"
#include "version3/Services/Tags/QEM.FileFormats.FLAC.h"
#include "version3/Services/Tags/QEM.FileFormats.OPUS.h"
#include "version3/Services/Tags/QEM.FileFormats.OggVorbis.h"
#include "tests/support/MediaToolSupport.h"
#include "tests/support/TestData.h"
#include "tests/support/TestFolder.h"
#include "tests/version3/Services/Tags/TagTestSupport.h"

namespace v3 {
namespace {

using test::Edited;
using test::TTagBytes;

using test::Fixture;

// A JPEG header and noise: large enough to spread the comments of an Ogg
// file over two pages.
std::string LargeCover(size_t ASize)
{
    // The fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 random(5);
    std::string bytes("\xFF\xD8\xFF\xE0", 4);
    // The header's four bytes count towards the size: 120000 asked for gives the header and 119996
    // bytes of noise.
    while (bytes.size() < ASize)
        bytes += char(random());
    return bytes;
}

// The image container is built from a stream, so the bytes go into one first. Callers pass on the
// raw pointer of Get() while the returned smart pointer is still alive.
TComPtr<IKUBImageContainer> Image(const std::string& ABytes)
{
    TBytesStream stream(TBytes(ABytes.begin(), ABytes.end()));
    return TComPtr<IKUBImageContainer>(New<TKUBImageContainer>(&stream));
}

// Null art gives an empty string, so a missing cover fails the comparison instead of being
// dereferenced. The size goes along because image data may hold zero bytes, where a C string would
// end.
std::string ArtBytes(IKUBImageContainer* AArt)
{
    return AArt ? std::string(static_cast<const char*>(AArt->GetDataPtr()), size_t(AArt->GetDataSize())) : "";
}

// The decoded samples' MD5, as ffmpeg gives it.
std::string PcmMD5(const std::string& APath)
{
    std::string output;
    // Only the audio is mapped: ffmpeg shows an embedded cover as a video stream, and a hash that
    // took it in would change with the cover.
    EXPECT_EQ(RunMediaTool({"ffmpeg", "-v", "fatal", "-i", APath, "-map", "0:a", "-f", "md5", "-"}, &output), 0)
        << output;
    // Whatever comes before "MD5=" is cut off. Without that mark the whole output is returned, so
    // a failed decode shows its message in the caller's comparison.
    const size_t at = output.find("MD5=");
    return at == std::string::npos ? output : output.substr(at);
}

void ExpectCheckerPasses(const std::string& APath)
{
    // The ending of the path picks the tool, so copies must keep the ending of their format;
    // whatever is neither .flac nor .ogg goes to opusinfo.
    std::vector<std::string> args;
    if (APath.ends_with(".flac"))
        args = {"flac", "-t", "-s", APath};
    else if (APath.ends_with(".ogg"))
        args = {"ogginfo", APath};
    else
        args = {"opusinfo", APath};
    std::string output;
    EXPECT_EQ(RunMediaTool(args, &output), 0) << output;
    // A warning or an error in the text fails the test too, even when the tool exits with 0.
    EXPECT_EQ(output.find("WARNING"), std::string::npos) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
}

class V3OggFlacTest : public ::testing::Test {
protected:
    V3OggFlacTest()
    {
        // Each test gets a manager of its own with just these three classes, so Find and GetInfo
        // work without starting the units.
        for (const TQEMTagsContainerClass* c : {&TQEMTagsContainerFLAC::ContainerClass,
                                                &TQEMTagsContainerOggVorbis::ContainerClass,
                                                &TQEMTagsContainerOpus::ContainerClass})
            Manager.RegisterContainer(c);
    }

    // Saving changes the file in place, so tests that save work on a copy in their own folder and
    // leave the shared one as it is.
    std::string Copy(const std::string& AName)
    {
        const std::string path = Folder.Native(AName);
        std::filesystem::copy_file(TestDataFolder() + "/media/" + AName, path);
        return path;
    }

    // A failed search is reported here but still returns, so callers check the pointer with
    // ASSERT_TRUE before they use it.
    std::unique_ptr<TQEMTagsContainer> Find(const std::string& APath)
    {
        std::unique_ptr<TQEMTagsContainer> container;
        EXPECT_TRUE(Manager.Find(Utf8ToString(APath), container)) << APath;
        return container;
    }

    TQEMTagsManager Manager;
    TTestFolder Folder{"v3-ogg-flac"};
};

TEST_F(V3OggFlacTest, FixturesGiveTheValuesTheirToolsWrote)
{
    // Durations are in milliseconds, an empty track means that none is read, and an art size of 0
    // means no album art. Opus counts granules at 48 kHz, so 312 of them add 6.5 ms to the 3
    // seconds of tone.opus.
    struct {
        const char* File;
        const char16_t* Container;
        const char16_t* Title;
        const char16_t* Artist; // the later of repeated comments
        const char16_t* Track;
        Cardinal Rate, Channels, Duration;
        Integer ArtSize;
    } cases[] = {
        {"tone.flac", u"TQEMTagsContainerFLAC", u"T\u00EDtulo", u"Artist Two", u"3/12", 8000, 1, 1000, 276},
        {"v3-pictures.flac", u"TQEMTagsContainerFLAC", u"Pictures", u"Painter", u"2/9", 8000, 1, 1000, 723},
        {"tone.ogg", u"TQEMTagsContainerOggVorbis", u"T\u00EDtulo", u"Artist One", u"3", 8000, 1, 3000, 0},
        {"v3-repeated.ogg", u"TQEMTagsContainerOggVorbis", u"Repeated", u"Later", u"", 8000, 1, 1000, 0},
        // The duration counts the pre-skip's granules (312 here).
        {"tone.opus", u"TQEMTagsContainerOpus", u"T\u00EDtulo", u"Artist Two", u"3", 48000, 1, 3006, 276},
        {"v3-gain.opus", u"TQEMTagsContainerOpus", u"Gained", u"Loud", u"", 48000, 1, 1006, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        auto container = Find(TestDataFolder() + "/media/" + c.File);
        ASSERT_TRUE(container);
        // The class name shows which of the registered containers took the file; the values alone
        // would not tell.
        EXPECT_EQ(UnicodeString(container->Class()->Name), c.Container);
        TQEMTag info;
        container->GetMergedInfo(&info);
        EXPECT_EQ(info.Title(), c.Title);
        EXPECT_EQ(info.Artist(), c.Artist);
        EXPECT_EQ(info.Track(), c.Track);
        EXPECT_EQ(info.StreamInfo.SampleRate, c.Rate);
        EXPECT_EQ(info.StreamInfo.Channels, c.Channels);
        // One millisecond either way is allowed, as a duration such as 3006.5 ms has to be cut or
        // rounded to a whole number.
        EXPECT_NEAR(info.StreamInfo.Duration, c.Duration, 1.0);
        EXPECT_GT(info.StreamInfo.BitRate, 0u);
        // Missing art counts as size 0, so one comparison covers the files with and without a
        // cover.
        EXPECT_EQ(info.AlbumArt() ? info.AlbumArt()->GetDataSize() : 0, c.ArtSize);
    }
    std::unique_ptr<TQEMTag> flac, pictures, opus, gain;
    // GetInfo goes from the path straight to a filled tag, without a container in the caller's
    // hands. These reads check values that only some of the files have.
    ASSERT_TRUE(Manager.GetInfo(Utf8ToString(TestDataFolder() + "/media/tone.flac"), flac));
    EXPECT_EQ(flac->AlbumArtist(), u"Various");
    EXPECT_FLOAT_EQ(flac->TrackGain(), -6.5f);
    EXPECT_EQ(flac->StreamInfo.BitDepth, 16);
    ASSERT_TRUE(Manager.GetInfo(Utf8ToString(TestDataFolder() + "/media/v3-pictures.flac"), pictures));
    EXPECT_EQ(pictures->AlbumArtist(), u"Gallery");
    // An output gain of 0 shows no gains, whatever R128_TRACK_GAIN says.
    ASSERT_TRUE(Manager.GetInfo(Utf8ToString(TestDataFolder() + "/media/tone.opus"), opus));
    EXPECT_FLOAT_EQ(opus->AlbumGain(), 0);
    EXPECT_FLOAT_EQ(opus->TrackGain(), 0);
    // 256/256 + 5 dB and (-128 + 256)/256 + 5 dB.
    ASSERT_TRUE(Manager.GetInfo(Utf8ToString(TestDataFolder() + "/media/v3-gain.opus"), gain));
    // Both stored gains are in steps of 1/256 dB, and the track gain comes on top of the output
    // gain. An output gain of 256 is 1 dB, so the album has 1 + 5 = 6; a track gain of -128 takes
    // half a dB off, so the track has 5.5.
    EXPECT_FLOAT_EQ(gain->AlbumGain(), 6);
    EXPECT_FLOAT_EQ(gain->TrackGain(), 5.5f);
}

TEST_F(V3OggFlacTest, AfterALongerTitleAndANewCoverTheToolsAgreeAndTheAudioStays)
{
    const std::string cover = Fixture("v3-cover.jpg");
    for (const char* name : {"tone.flac", "v3-pictures.flac", "tone.ogg", "v3-repeated.ogg", "tone.opus", "v3-gain.opus"}) {
        SCOPED_TRACE(name);
        const std::string path = Copy(name);
        // The hash has to be taken before the save, as the copy is overwritten in place.
        const std::string audio = PcmMD5(path);
        auto container = Find(path);
        ASSERT_TRUE(container);
        // The tag belongs to the container. Changes to it reach the file only with SaveChanges, so
        // the container must outlive this pointer.
        TQEMTag* tag = container->GetTagItem(0);
        tag->SetTitle(u"A much longer title than the one before, \u00E4");
        tag->SetArtist(u"K\u00FCnstler");
        tag->SetAlbumArt(Image(cover).Get());
        ASSERT_TRUE(container->SaveChanges());

        ExpectCheckerPasses(path);
        // A longer comment block moves the audio within the file, but the decoded samples must not
        // change.
        EXPECT_EQ(PcmMD5(path), audio);
        std::unique_ptr<TQEMTag> info;
        // The values are read anew from the file, so they show what was written and not what the
        // container still holds in memory.
        ASSERT_TRUE(Manager.GetInfo(Utf8ToString(path), info));
        EXPECT_EQ(info->Title(), u"A much longer title than the one before, \u00E4");
        EXPECT_EQ(info->Artist(), u"K\u00FCnstler");
        EXPECT_TRUE(ArtBytes(info->AlbumArt()) == cover);
        // The container that saved must hold the same stream values as a fresh read, so the larger
        // tag may not shift its bit rate or duration.
        EXPECT_EQ(info->StreamInfo, container->StreamInfo);

        // TagLib's file object owns the comment and the pictures, so these pointers are valid only
        // as long as the file below lives.
        TagLib::Ogg::XiphComment* xiph = nullptr;
        TagLib::List<TagLib::FLAC::Picture*> pictures;
        std::unique_ptr<TagLib::File> file;
        if (std::string(name).ends_with(".flac")) {
            // The typed pointer is kept for the calls that TagLib::File does not offer, while the
            // unique_ptr owns the object and deletes it.
            auto* flac = new TagLib::FLAC::File(path.c_str());
            file.reset(flac);
            xiph = flac->xiphComment();
            pictures = flac->pictureList();
        } else if (std::string(name).ends_with(".ogg")) {
            auto* vorbis = new TagLib::Ogg::Vorbis::File(path.c_str());
            file.reset(vorbis);
            xiph = vorbis->tag();
        } else {
            auto* opus = new TagLib::Ogg::Opus::File(path.c_str());
            file.reset(opus);
            xiph = opus->tag();
        }
        ASSERT_TRUE(file->isValid());
        // TagLib gives null when a FLAC file has no comment block, so this is checked before the
        // first use.
        ASSERT_NE(xiph, nullptr);
        // With true, to8Bit gives UTF-8, where the letter U+00E4 is the two bytes C3 A4.
        EXPECT_EQ(xiph->title().to8Bit(true), "A much longer title than the one before, \xC3\xA4");
        EXPECT_EQ(xiph->artist().to8Bit(true), "K\xC3\xBCnstler");
        // FLAC keeps pictures in metadata blocks of their own. In the Ogg formats they are
        // comments, so the list is still empty here and comes from the comment instead.
        if (pictures.isEmpty())
            pictures = xiph->pictureList();
        ASSERT_FALSE(pictures.isEmpty());
        // The new cover is expected last, after pictures that were kept. EXPECT_TRUE keeps the
        // image bytes out of the failure message.
        EXPECT_TRUE(std::string(pictures.back()->data().data(), pictures.back()->data().size()) == cover);
        if (std::string(name) == "v3-pictures.flac") {
            // The back cover stays as it was; the new cover replaced the front one.
            ASSERT_EQ(pictures.size(), 2u);
            EXPECT_EQ(pictures.front()->type(), TagLib::FLAC::Picture::BackCover);
            EXPECT_EQ(pictures.front()->description().to8Bit(), "Back");
            EXPECT_EQ(pictures.front()->data().size(), 276u);
        }
    }
}

TEST_F(V3OggFlacTest, ASecondSaveOfTheSameTagsRewritesTheSameBytesInPlace)
{
    for (const char* name : {"tone.flac", "v3-pictures.flac", "tone.ogg", "v3-gain.opus"}) {
        SCOPED_TRACE(name);
        const std::string path = Copy(name);
        auto container = Find(path);
        ASSERT_TRUE(container);
        // The first save brings the file into the form this code writes. Only then can a second
        // save be expected to give the same bytes.
        container->GetTagItem(0)->SetTitle(u"Changed");
        ASSERT_TRUE(container->SaveChanges());
        std::ifstream in(path, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        auto again = Find(path);
        ASSERT_TRUE(again);
        TTagBytes stream(bytes);
        TQEMFileEdits edits;
        // Save only lists its edits and leaves the stream as it is; Edited applies them to the
        // bytes in memory.
        ASSERT_TRUE(again->Save(&stream, edits));
        // With an empty list the checks below would pass without testing a save.
        ASSERT_FALSE(edits.empty());
        // An edit as long as the bytes it replaces moves nothing behind it, so the audio need not
        // be rewritten.
        for (const TQEMFileEdit& e : edits)
            EXPECT_EQ(Int64(e.NewBytes.size()), e.OldSize);
        EXPECT_TRUE(Edited(bytes, edits) == bytes);
    }
}

TEST_F(V3OggFlacTest, OpusGainsGoIntoTheHeadPageAndR128TrackGain)
{
    // The output gain is (album - 5) * 256 and R128_TRACK_GAIN is the track's difference from the
    // album, times 256. For 6 and 7 that is 256 and 256; for -2 and -3 it is -7 * 256 = -1792 and
    // -256. Gains of 0 mean none: the output gain is 0, not -1280, and the comment goes away.
    struct {
        Single Album, Track;
        SmallInt OutputGain;
        const char* R128;
    } cases[] = {{6, 7, 256, "256"}, {-2, -3, -1792, "-256"}, {0, 0, 0, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.OutputGain);
        // The gain in the name keeps the copies of the three rounds apart, as copy_file fails when
        // the target exists.
        const std::string path = Folder.Native("gain" + std::to_string(c.OutputGain) + ".opus");
        std::filesystem::copy_file(TestDataFolder() + "/media/v3-gain.opus", path);
        const std::string before = Fixture("v3-gain.opus");
        auto container = Find(path);
        ASSERT_TRUE(container);
        auto* opus = static_cast<TQEMTagsContainerOpus*>(container.get());
        opus->Tag()->SetAlbumGain(c.Album);
        opus->Tag()->SetTrackGain(c.Track);
        ASSERT_TRUE(container->SaveChanges());
        std::ifstream in(path, std::ios::binary);
        const std::string after{std::istreambuf_iterator<char>(in), {}};
        // The head page keeps its size: only the gain and the checksum change.
        const size_t head = 27 + Byte(after[26]);
        // The gain lies 16 bytes into the Opus head, after the 8-byte mark, version, channel
        // count, pre-skip and sample rate. It is signed, so the cast turns 0xF900 back into -1792.
        EXPECT_EQ(SmallInt(ReadLE16(after.data() + head + 16)), c.OutputGain);
        // The page's checksum starts at byte 22, so the flags, position, serial number and page
        // number in front of it must be unchanged.
        EXPECT_EQ(after.compare(0, 22, before, 0, 22), 0);
        auto again = Find(path);
        auto* read = static_cast<TQEMTagsContainerOpus*>(again.get());
        EXPECT_EQ(read->Tag()->CustomFields().GetValue("R128_TRACK_GAIN"), c.R128);
        // Gains are stored in steps of 1/256 dB, about 0.004, so a value read back may be slightly
        // off.
        EXPECT_NEAR(read->Tag()->AlbumGain(), c.Album, 0.01);
        EXPECT_NEAR(read->Tag()->TrackGain(), c.Track, 0.01);
        // The gains may not be stored a second time as ReplayGain comments, where a player could
        // apply them twice.
        EXPECT_EQ(read->Tag()->Write().find("REPLAYGAIN"), std::string::npos);
        ExpectCheckerPasses(path);
    }
}

// An encoder's track gain beside an output gain of 0 is not read as a gain,
// and a save writes it back as it was.
TEST_F(V3OggFlacTest, OpusTrackGainWithoutAnOutputGainIsKept)
{
    const std::string path = Folder.Native("r128.opus");
    const std::string wave = Folder.Native("tone.wav");
    ASSERT_EQ(RunMediaTool({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=d=1", wave}), 0);
    // The value of -512 stands for -2 dB, which would show in the track gain if it were read.
    ASSERT_EQ(RunMediaTool({"opusenc", "--quiet", "--comment", "R128_TRACK_GAIN=-512", wave, path}), 0);
    auto container = Find(path);
    ASSERT_TRUE(container);
    auto* opus = static_cast<TQEMTagsContainerOpus*>(container.get());
    EXPECT_FLOAT_EQ(opus->Tag()->TrackGain(), 0);
    opus->Tag()->SetTitle(u"Renamed");
    ASSERT_TRUE(container->SaveChanges());
    TagLib::Ogg::Opus::File saved(path.c_str());
    ASSERT_TRUE(saved.isValid());
    EXPECT_EQ(saved.tag()->title().to8Bit(true), "Renamed");
    // The check comes first because a missing key gives an empty list, on which front() is not
    // allowed.
    ASSERT_TRUE(saved.tag()->contains("R128_TRACK_GAIN"));
    EXPECT_EQ(saved.tag()->fieldListMap()["R128_TRACK_GAIN"].front().to8Bit(true), "-512");
    std::ifstream in(path, std::ios::binary);
    const std::string after{std::istreambuf_iterator<char>(in), {}};
    // The output gain, at the same place in the head page as in the test above, must still be 0.
    EXPECT_EQ(ReadLE16(after.data() + 27 + Byte(after[26]) + 16), 0);
    ExpectCheckerPasses(path);
}

TEST_F(V3OggFlacTest, ALargerCommentPacketAndBackRenumbersTheAudioPages)
{
    const std::string path = Copy("tone.ogg");
    const std::string audio = PcmMD5(path);
    // The first round grows the packet and the second shrinks the file the first one left. As
    // base64 the cover takes 160000 characters, and a page holds at most 255 * 255 = 65025 bytes,
    // so the comments need at least three pages and the audio pages behind them get new numbers.
    for (size_t coverSize : {120000, 0}) {
        SCOPED_TRACE(coverSize);
        auto container = Find(path);
        ASSERT_TRUE(container);
        if (coverSize)
            container->GetTagItem(0)->SetAlbumArt(Image(LargeCover(coverSize)).Get());
        else
            container->GetTagItem(0)->ClearAlbumArt();
        ASSERT_TRUE(container->SaveChanges());
        ExpectCheckerPasses(path);
        // Both rounds are compared with the audio of the untouched file, so a loss in the first
        // cannot pass as the start of the second.
        EXPECT_EQ(PcmMD5(path), audio);
        auto again = Find(path);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->GetTagItem(0)->AlbumArt() ? again->GetTagItem(0)->AlbumArt()->GetDataSize() : 0,
                  Integer(coverSize));
        // The duration comes from the pages' positions in samples, which new page numbers must
        // leave alone.
        EXPECT_EQ(again->StreamInfo.Duration, 3000u);
    }
}

// A setup header that starts on the comment packet's last page and goes
// on to the next page: it starts a page of its own with its segments kept.
TEST_F(V3OggFlacTest, ASetupHeaderGoingOnToTheNextPageStaysWhole)
{
    TKUBOggPage page;
    page.SerialNumber = 99;
    const std::string identification = std::string("\x01vorbis", 7) + LE32(0) + char(1) + LE32(8000) + std::string(13, '\0');
    // The comment packet is 30 bytes long: the 7-byte mark, the vendor "v" with its length, a
    // count of one, the 9-byte title with its length, and the closing bit.
    const std::string comments = std::string("\x03vorbis", 7) + LE32(1) + "v" + LE32(1) + LE32(9) + "TITLE=Old" + '\1';
    // The setup packet has 607 bytes, 510 for the shared page and 97 for the next.
    const std::string setup = std::string("\x05vorbis", 7) + std::string(600, 's');
    // The second page holds the comments and the setup's first 510 bytes.
    TKUBOggPage shared;
    shared.SerialNumber = 99;
    shared.SegmentCount = 3;
    shared.Segments[0] = Byte(comments.size());
    // A segment of 255 bytes says that the packet goes on. With two of them at the end, the page
    // closes with the setup packet still open, while the 30 bytes of the comments end theirs.
    shared.Segments[1] = shared.Segments[2] = 255;
    // The page whose segments are set by hand passes false here; the others, which set none, pass
    // true.
    const std::string second = shared.Build(comments + setup.substr(0, 510), 1, false, 0);
    const std::string bytes = page.Build(identification, 0, true, oggBeginOfStream) + second +
                              page.Build(setup.substr(510), 2, true, oggContinued) +
                              [&] {
                                  TKUBOggPage last = page;
                                  // A position of 8000 samples at 8000 Hz gives the duration of
                                  // 1000 ms expected below.
                                  last.GranulePosition = 8000;
                                  return last.Build("audio", 3, true, oggEndOfStream);
                              }();
    TTagBytes stream(bytes);
    auto container = TQEMTagsContainer::Create(&TQEMTagsContainerOggVorbis::ContainerClass, &stream, 0);
    ASSERT_TRUE(container->Loaded());
    EXPECT_EQ(container->GetTagItem(0)->Title(), u"Old");
    EXPECT_EQ(container->StreamInfo.Duration, 1000u);
    container->GetTagItem(0)->SetTitle(u"New");
    TQEMFileEdits edits;
    ASSERT_TRUE(container->Save(&stream, edits));
    const std::string after = Edited(bytes, edits);
    TTagBytes edited(after);
    TKUBOggStream ogg(&edited);
    // The list starts with one open packet. Each segment shorter than 255 bytes ends it and opens
    // the next, so an empty one is left over after the last page.
    std::vector<std::string> packets(1);
    Cardinal sequence = 0;
    while (ogg.ReadNextPage(false, true)) {
        // Page numbers must run on from 0 without a gap, as decoders take a gap for lost data.
        EXPECT_EQ(ogg.Page.SequenceNumber, sequence++);
        size_t at = 0;
        for (Integer i = 0; i < ogg.Page.SegmentCount; ++i) {
            packets.back() += ogg.Data.substr(at, ogg.Page.Segments[i]);
            at += ogg.Page.Segments[i];
            if (ogg.Page.Segments[i] < 255)
                packets.emplace_back();
        }
    }
    // Four pages become five: the comments now have a page to themselves, and the setup's first
    // 510 bytes move to a new one before its continued page.
    EXPECT_EQ(sequence, 5u);
    // Four packets and the empty one left over after "audio".
    ASSERT_EQ(packets.size(), 5u);
    EXPECT_EQ(packets[1].substr(0, 7), "\x03vorbis");
    EXPECT_TRUE(packets[2] == setup);
    EXPECT_EQ(packets[3], "audio");
    auto again = TQEMTagsContainer::Create(&TQEMTagsContainerOggVorbis::ContainerClass, &edited, 0);
    ASSERT_TRUE(again->Loaded());
    EXPECT_EQ(again->GetTagItem(0)->Title(), u"New");
}

TEST_F(V3OggFlacTest, DamagedFilesDoNotLoad)
{
    const std::string flac = Fixture("tone.flac"), ogg = Fixture("tone.ogg"), opus = Fixture("tone.opus");
    // The first 42 bytes are the mark, a 4-byte block header and the 34 bytes of stream
    // information. The comment block after them claims 0x7FFFFF bytes, but only one follows.
    std::string pastEnd = flac.substr(0, 42) + std::string("\x04\x7F\xFF\xFF", 4) + "x";
    // Byte 4 holds the first block's type and its last-block flag. Zero clears the flag, so that
    // reading goes on to the bad block.
    pastEnd[4] = 0;
    // The two cases with the wrong codec use whole files; just the class asked to read them
    // differs.
    struct {
        const char* Name;
        std::string Bytes;
        const TQEMTagsContainerClass* Class;
    } cases[] = {
        {"no fLaC", "fLaX" + flac.substr(4), &TQEMTagsContainerFLAC::ContainerClass},
        {"a block past the end", pastEnd, &TQEMTagsContainerFLAC::ContainerClass},
        {"a FLAC cut in its header", flac.substr(0, 30), &TQEMTagsContainerFLAC::ContainerClass},
        {"an Opus stream as Vorbis", opus, &TQEMTagsContainerOggVorbis::ContainerClass},
        {"a Vorbis stream as Opus", ogg, &TQEMTagsContainerOpus::ContainerClass},
        {"an Ogg page cut short", ogg.substr(0, 40), &TQEMTagsContainerOggVorbis::ContainerClass},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTagBytes stream(c.Bytes);
        // Create gives an object even for bytes it cannot read, so Loaded() has to be asked before
        // the tag is used.
        EXPECT_FALSE(TQEMTagsContainer::Create(c.Class, &stream, 0)->Loaded());
    }
    // An ID3v2 tag in front of "fLaC" is passed over, and stays on saving.
    const std::string id3 = test::ID3Tag(test::Frame("TIT2", test::Latin1Text("ID3 title")));
    TTagBytes tagged(id3 + flac);
    auto container = TQEMTagsContainer::Create(&TQEMTagsContainerFLAC::ContainerClass, &tagged, 0);
    ASSERT_TRUE(container->Loaded());
    // The title must come from the FLAC comments, not from the "ID3 title" in front.
    EXPECT_EQ(container->GetTagItem(0)->Title(), u"T\u00EDtulo");
    TQEMFileEdits edits;
    ASSERT_TRUE(container->Save(&tagged, edits));
    ASSERT_EQ(edits.size(), 1u);
    // Offsets count from the start of the stream, so an edit that begins at the length of the
    // ID3v2 tag leaves that tag untouched.
    EXPECT_EQ(edits[0].Offset, Int64(id3.size()));
}

// The units register the tag name and, in their order, the containers.
TEST(V3OggFlacUnits, RegisterWithTheTagsManager)
{
    // This test uses the global manager, which the units fill, and not the one of the class above.
    StartUnits({&QEMCoreUnit, &QEMTagsVorbisCommentsUnit, &QEMFileFormatsFLACUnit, &QEMFileFormatsOggVorbisUnit,
                &QEMFileFormatsOPUSUnit});
    // All three formats share one kind of tag, so its name is listed once.
    EXPECT_EQ(TagsManager()->TagNames(), (std::vector<UnicodeString>{u"Vorbis"}));
    for (const char* name : {"tone.flac", "tone.ogg", "tone.opus"}) {
        std::unique_ptr<TQEMTag> info;
        // EXPECT lets the loop go on after a failure, so StopUnits below is still reached.
        EXPECT_TRUE(TagsManager()->GetInfo(Utf8ToString(TestDataFolder() + "/media/" + name), info)) << name;
    }
    StopUnits();
}

} // namespace
} // namespace v3
