/*
 * Checks how Ogg pages are read and written, and the Vorbis and Opus tags, chapters and durations
 * that rest on them. OggTestPages walks raw bytes with its own header parsing, so results are
 * judged apart from the page reader, though both sides use OggChecksum. OggTestStream builds a
 * small stream for the page tests, while the container and track tests load sample files, some
 * with header bytes overwritten first. Tests that save write back to the same memory stream, then
 * parse its pages again or load a second container from it.
 */
#include "Media/KUB.FileFormats.OGG.h"

#include <gtest/gtest.h>

#include "Common/Common.Bytes.h"
#include "Media/QEM.FileFormats.OPUS.h"
#include "Media/QEM.FileFormats.OggVorbis.h"
#include "tests/support/MediaTestSupport.h"
#include "tests/support/TestBytes.h"
#include "tests/support/TestData.h"

namespace {

struct TOggTestPage {
    Int64 Position;
    Byte Flags;
    // Signed, so the all-ones value of a page on which no packet ends reads as -1.
    Int64 Granule;
    Cardinal Index;
    // One byte per segment: 255 means the packet goes on in the next segment, and a smaller value,
    // 0 included, ends it.
    std::vector<Byte> Lacing;
    std::string Payload;
    bool ChecksumValid;
};

// Every page of the bytes, in order; stops at the first that is not one.
std::vector<TOggTestPage> OggTestPages(const std::string& bytes)
{
    std::vector<TOggTestPage> pages;
    for (size_t pos = 0; pos + 27 <= bytes.size() && bytes.compare(pos, 4, "OggS") == 0;) {
        // The fixed part of a page header is 27 bytes, little-endian: flags at 5, granule position
        // at 6, page number at 18, checksum at 22 and segment count at 26.
        TOggTestPage page{Int64(pos), Byte(bytes[pos + 5]), Int64(ReadLE64(bytes.data() + pos + 6)),
                          ReadLE32(bytes.data() + pos + 18), {}, {}, false};
        const size_t segments = Byte(bytes[pos + 26]);
        size_t size = 0;
        for (size_t i = 0; i < segments; ++i) {
            page.Lacing.push_back(Byte(bytes[pos + 27 + i]));
            // The header stores no payload length; it is the sum of the lacing values, so 255,
            // 255, 150 makes 660 bytes.
            size += page.Lacing.back();
        }
        std::string whole = bytes.substr(pos, 27 + segments + size);
        page.Payload = whole.substr(27 + segments);
        const Cardinal checksum = ReadLE32(whole.data() + 22);
        // The checksum is defined over the whole page with its own four bytes as zero, so the
        // stored value is taken out first and the field cleared before computing it again.
        WriteLE32(whole.data() + 22, 0);
        page.ChecksumValid = OggChecksum(whole) == checksum;
        pages.push_back(page);
        pos += whole.size();
    }
    return pages;
}

// A stream of one packet per page: a first page, a comment page, a setup
// page and three audio pages, the last flagged.
std::string OggTestStream()
{
    TKUBOggPage page;
    page.Header.Serial = 77;
    std::string stream;
    const char* payloads[] = {"head", "comment", "setup", "audio1", "audio2", "audio3"};
    for (Cardinal i = 0; i < 6; ++i) {
        // Header pages carry position 0 and the audio pages 3000, 4000 and 5000, which is the 5000
        // the tests expect on the last page.
        page.Header.AbsolutePosition = i < 3 ? 0 : i * 1000;
        stream += page.Build(payloads[i], i, i == 0 ? 2 : i == 5 ? 4 : 0, true);
    }
    return stream;
}

UnicodeString OggDataFile(const char* name)
{
    return Utf8ToString(TestDataFolder() + "/media/" + name);
}

} // namespace

TEST(OggPages, ChecksumIsTheOggVariant)
{
    // Ogg takes the CRC-32 polynomial unreflected, from a zero start and with no final inversion,
    // so the usual check string gives another value here than the 0xCBF43926 of zip files.
    EXPECT_EQ(OggChecksum("123456789"), 0x89A1897Fu);
}

TEST(OggPages, ReplacingAHeaderCutsPagesAndRenumbersTheRest)
{
    // A full page holds 200 segments of 255 bytes, 51000 in all. 120000 bytes fill two such pages
    // and leave 18000, which is 70 * 255 + 150, hence the closing 150. Sizes that are a multiple
    // of 255, such as 510 and 102000, need an extra 0 segment to end the packet, and it must go on
    // the last page rather than open a new one.
    struct {
        size_t packetSize;
        std::vector<size_t> pageSizes;
        std::vector<Byte> lastLacing;
    } cases[] = {
        {120000, {51000, 51000, 18000}, {255, 255, 150}},
        {510, {510}, {255, 255, 0}},
        {102000, {51000, 51000}, {255, 255, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.packetSize);
        TBytesStream stream(Bytes(OggTestStream()));
        const std::vector<TOggTestPage> before = OggTestPages(Text(stream));
        TKUBOggStream ogg(&stream);
        TQEMFileEdits edits;
        // The setup page's start goes in before the comment page's start; together they bound the
        // old comment. The change is collected in edits and reaches the stream with the next call.
        ogg.ReplaceData(std::string(c.packetSize, 'c'), nullptr, false, before[2].Position, before[1].Position,
                        edits);
        QEMApplyEditsToStream(&stream, edits);
        const std::vector<TOggTestPage> after = OggTestPages(Text(stream));
        const size_t n = c.pageSizes.size();
        // Six pages less the replaced comment page leave five, plus the n new ones.
        ASSERT_EQ(after.size(), 5 + n);
        for (size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i].Index, i);
            EXPECT_TRUE(after[i].ChecksumValid) << i;
        }
        for (size_t i = 0; i < n; ++i) {
            EXPECT_EQ(after[1 + i].Payload.size(), c.pageSizes[i]);
            EXPECT_EQ(after[1 + i].Flags, i == 0 ? 0 : 1);
            // A page that the packet runs past has no packet end to date, so it carries -1; the
            // page that ends the packet carries 0, as a header packet does.
            EXPECT_EQ(after[1 + i].Granule, i + 1 == n ? 0 : -1);
        }
        const std::vector<Byte>& lacing = after[n].Lacing;
        EXPECT_EQ(std::vector<Byte>(lacing.end() - 3, lacing.end()), c.lastLacing);
        EXPECT_EQ(after[1 + n].Payload, "setup");
        EXPECT_EQ(after.back().Flags, 4);
        EXPECT_EQ(after.back().Granule, 5000);
    }
}

TEST(OggPages, ReadingSkipsACorruptedPageAndFindsTheLastOne)
{
    std::string bytes = OggTestStream();
    const std::vector<TOggTestPage> pages = OggTestPages(bytes);
    // Spoils the OggS mark, so nothing at this offset can be taken for a page.
    bytes[pages[1].Position] = 'X';
    TBytesStream stream(Bytes(bytes));
    TKUBOggStream ogg(&stream);
    ASSERT_TRUE(ogg.ReadNextPage(false, true));
    EXPECT_TRUE(ogg.Page().IsFirst());
    // The stream now stands at the spoiled page, and a read with both arguments false fails there
    // instead of searching on. It shares the stream's position, so the position is set back before
    // the searching read below.
    EXPECT_FALSE(TKUBOggStream(&stream).ReadNextPage(false, false));
    stream.SetPosition(pages[1].Position);
    ASSERT_TRUE(ogg.ReadNextPage(true, true));
    EXPECT_EQ(ogg.PageData(), "setup");
    ogg.SeekToLastPage();
    EXPECT_TRUE(ogg.Page().IsLast());
    EXPECT_EQ(ogg.Page().Header.AbsolutePosition, 5000);
}

TEST(OggTracks, ChaptersEndWhereTheNextOneStarts)
{
    auto track = NewOggTrack<TQEMOggVorbisTrack>();
    ASSERT_TRUE(track->LoadFromFile(OggDataFile("tone.ogg")));
    TKUBFileInfoCustomFields& fields = track->Tag()->CustomFields();
    fields.Add("CHAPTER001", "00:00:00.000");
    fields.Add("CHAPTER001NAME", "Intro");
    fields.Add("CHAPTER002", "00:01:30.500");
    // With no CHAPTER003 the numbering breaks off, so this entry is left out and two chapters
    // remain.
    fields.Add("CHAPTER004", "00:02:00.000");
    TKUBChapters* chapters = track->Chapters();
    ASSERT_EQ(chapters->Count(), 2);
    EXPECT_EQ(chapters->Items(0)->Title(), u"Intro");
    EXPECT_DOUBLE_EQ(chapters->Items(0)->TimeFinish(), 90.5);
    EXPECT_DOUBLE_EQ(chapters->Items(1)->TimeStart(), 90.5);
    EXPECT_DOUBLE_EQ(chapters->Items(1)->TimeFinish(), 3.0); // the track's end
}

TEST(OggVorbis, ALargeCommentGetsPagesOfItsOwnBeforeTheSetupHeader)
{
    const std::string original = ReadBytes(OggDataFile("tone.ogg"));
    const std::vector<TOggTestPage> before = OggTestPages(original);
    TBytesStream stream(Bytes(original));
    auto container = TQEMTagsContainer::Create(&TQEMTagsContainerOggVorbis::ContainerClass, &stream, nullptr);
    ASSERT_TRUE(container->Valid());
    auto* info = static_cast<TQEMTagsContainerOggVorbis*>(container.get())->Info();
    // One byte a letter makes a comment packet of a little over 60000 bytes: past one page of
    // 51000, within two.
    info->SetLyrics(UnicodeString(60000, u'l'));
    ASSERT_TRUE(container->SaveToStream(&stream));
    const std::vector<TOggTestPage> after = OggTestPages(Text(stream));
    // Comment pages 1 and 2, then the setup header alone, then the audio.
    ASSERT_EQ(after.size(), before.size() + 2);
    EXPECT_EQ(after[1].Payload.compare(0, 7, "\x03vorbis"), 0);
    EXPECT_EQ(after[3].Payload.compare(0, 7, "\x05vorbis"), 0);
    // Without the continuation flag, the setup header begins on a page of its own and doesn't
    // share the comment's last page.
    EXPECT_EQ(after[3].Flags, 0);
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].Index, i);
        EXPECT_TRUE(after[i].ChecksumValid);
    }
    EXPECT_EQ(after.back().Payload, before.back().Payload);

    auto reloaded = TQEMTagsContainer::Create(&TQEMTagsContainerOggVorbis::ContainerClass, &stream, nullptr);
    EXPECT_EQ(static_cast<TQEMTagsContainerOggVorbis*>(reloaded.get())->Info()->Lyrics().size(), 60000u);
    EXPECT_EQ(reloaded->FileInfo.Duration, 3000u);
}

TEST(Opus, GainsGoToTheOutputGainAndR128TrackGain)
{
    TBytesStream stream(Bytes(ReadBytes(OggDataFile("tone.opus"))));
    auto container = TQEMTagsContainer::Create(&TQEMTagsContainerOpus::ContainerClass, &stream, nullptr);
    ASSERT_TRUE(container->Valid());
    TQEMTagOpus* info = static_cast<TQEMTagsContainerOpus*>(container.get())->Info();
    EXPECT_EQ(info->CustomFields().GetValue("R128_TRACK_GAIN"), "-512");
    EXPECT_EQ(info->TrackGain(), u"");
    info->SetAlbumGain(u"-2.00 dB");
    info->SetTrackGain(u"-3.00 dB");
    info->SetTrackPeak(u"0.5");
    ASSERT_TRUE(container->SaveToStream(&stream));
    const std::string saved = Text(stream);
    const std::vector<TOggTestPage> pages = OggTestPages(saved);
    // The output gain sits at byte 16 of the Opus head in 1/256 dB, relative to a reference 5 dB
    // below ReplayGain's: -2 - 5 = -7 dB, times 256 is -1792.
    EXPECT_EQ(SmallInt(ReadLE16(pages[0].Payload.data() + 16)), -1792);
    EXPECT_TRUE(pages[0].ChecksumValid);
    // The track gain is stored on top of the output gain: -3 - 5 = -8 dB, less the -7 already
    // applied, leaves -1 dB or -256.
    EXPECT_NE(saved.find("R128_TRACK_GAIN=-256"), std::string::npos);
    EXPECT_EQ(saved.find("replaygain"), std::string::npos);

    auto reloaded = TQEMTagsContainer::Create(&TQEMTagsContainerOpus::ContainerClass, &stream, nullptr);
    TQEMTagOpus* again = static_cast<TQEMTagsContainerOpus*>(reloaded.get())->Info();
    EXPECT_FLOAT_EQ(again->AlbumGainAsSingle(), -2.0f);
    EXPECT_FLOAT_EQ(again->TrackGainAsSingle(), -3.0f);
}

TEST(Opus, NoGranulePositionGivesNoDuration)
{
    std::string bytes = ReadBytes(OggDataFile("tone.opus"));
    const std::vector<TOggTestPage> pages = OggTestPages(bytes);
    // Both halves of the last page's 64-bit position become all ones, the value that stands for no
    // position. The checksum isn't renewed, so the load has to accept the page without a match.
    WriteLE32(bytes.data() + pages.back().Position + 6, 0xFFFFFFFF);
    WriteLE32(bytes.data() + pages.back().Position + 10, 0xFFFFFFFF);
    TBytesStream stream(Bytes(bytes));
    auto container = TQEMTagsContainer::Create(&TQEMTagsContainerOpus::ContainerClass, &stream, nullptr);
    ASSERT_TRUE(container->Valid());
    EXPECT_EQ(container->FileInfo.Duration, 0u);
    EXPECT_EQ(container->FileInfo.BitRate, 0u);
}

TEST(OggVorbis, AHugeGranulePositionGivesTheLongestDuration)
{
    // One sample a second: milliseconds of such a length overflow 64 bits.
    std::string bytes = ReadBytes(OggDataFile("tone.ogg"));
    const std::vector<TOggTestPage> pages = OggTestPages(bytes);
    WriteLE32(bytes.data() + pages.back().Position + 6, 0xFFFFFFFF);
    // The position becomes 2^56 - 1, still positive as a signed number; at one sample a second,
    // times 1000, it is about 7.2e19, past the 1.8e19 that 64 bits hold.
    WriteLE32(bytes.data() + pages.back().Position + 10, 0x00FFFFFF);
    const size_t identification = bytes.find("\x01vorbis");
    ASSERT_NE(identification, std::string::npos);
    // The sample rate follows the 7-byte packet mark, a 4-byte version and a channel byte, so it
    // starts at offset 12.
    WriteLE32(bytes.data() + identification + 12, 1);
    TBytesStream stream(Bytes(bytes));
    auto container = TQEMTagsContainer::Create(&TQEMTagsContainerOggVorbis::ContainerClass, &stream, nullptr);
    ASSERT_TRUE(container->Valid());
    EXPECT_EQ(container->FileInfo.Duration, 0xFFFFFFFFu);
}

namespace {

class TOggTestContainer : public TKUBOggContainer {
public:
    // The container asks this override for a track for each stream it finds, so both halves of a
    // chained file are read as Vorbis.
    TKUBOggTrack* CreateTrack() override { return New<TQEMOggVorbisTrack>(this); }
};

} // namespace

TEST(OggTracks, AChainedFileHoldsOneTrackPerStream)
{
    const std::string one = ReadBytes(OggDataFile("tone.ogg"));
    // The same file twice over makes a chain whose second stream starts exactly at one.size(),
    // with page numbers and positions starting again.
    TBytesStream stream(Bytes(one + one));
    TOggTestContainer container;
    container.LoadFromStream(&stream);
    ASSERT_EQ(container.TrackCount(), 2);
    EXPECT_EQ(container.GetTrack(0)->EndPosition(), Int64(one.size()));
    EXPECT_EQ(container.GetTrack(1)->StartPosition(), Int64(one.size()));
    EXPECT_EQ(container.GetTrack(1)->Index(), 1);
    EXPECT_EQ(container.GetTrack(1)->Tag()->StreamInfo.Duration, 3000u);
}
