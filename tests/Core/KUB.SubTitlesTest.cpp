/*
 * Takes the subtitle model through its LRC, SRT and plain text formats, in both directions for the
 * first two, and then through files and streams. Loaded parts are flattened to strings of start,
 * finish and text, so one comparison covers times, text and order; a finish of -1 means an open
 * end. Later checks cover the search by time, the lookup of formats by extension and the choice of
 * text encoding. The formats' unit is started before a test and stopped after it.
 */
#include "Core/KUB.SubTitles.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/classes/Stream.h"
#include "platform/os/Files.h"
#include "tests/support/TestFolder.h"

namespace {
class KUBSubTitlesTest : public testing::Test {
protected:
    void SetUp() override { StartUnits({&KUBSubTitlesUnit}); }
    void TearDown() override { StopUnits(); }

    // "start-finish:text" per part.
    static std::vector<std::string> Parts(TKUBSubTitles& ASubTitles)
    {
        std::vector<std::string> parts;
        for (Integer i = 0; i < ASubTitles.Count(); ++i) {
            const TKUBSubTitlesPart& part = ASubTitles.Part(i);
            parts.push_back(std::to_string(part.TimeStart) + "-" + std::to_string(part.TimeFinish) + ":" +
                            StringToUtf8(part.Text));
        }
        return parts;
    }
    static std::vector<std::string> Lrc(const UnicodeString& AText)
    {
        // A fresh model per call keeps tags and parts of one case out of the next.
        TKUBSubTitles subtitles;
        subtitles.LoadFromText(AText, KUBSubTitlesFormatLRC());
        return Parts(subtitles);
    }
    using P = std::vector<std::string>;
};
} // namespace

TEST_F(KUBSubTitlesTest, LrcTimeTagsNamedTagsAndWordTiming)
{
    // A part ends where the next one starts, and the last stays open. Two fraction digits count
    // hundredths, so 12.34 gives 12340, while one or three are taken as milliseconds: 01.5 gives
    // 1005. Text before the first time tag starts at 0, and a tag that is no valid time stays in
    // the text. The largest time here is 35791 * 60000 + 23640 = 2147483640, just inside 32 bits.
    struct {
        const char16_t* Text;
        P Parts;
    } cases[] = {
        {u"[00:12.34]Hello", {"12340--1:Hello"}},
        {u"[00:01.00][00:05.00]Chorus", {"1000-5000:Chorus", "5000--1:Chorus"}},
        {u"[00:01.00]Word [00:01.50]by word", {"1000--1:Word by word"}},
        {u"[Chorus]\r\n[00:02]Go", {"0-2000:[Chorus]", "2000--1:Go"}},
        {u"[00:01]One\r\n[00:10.00]\r\n[00:12]Two", {"1000-10000:One", "10000-12000:", "12000--1:Two"}},
        {u"[00:01.5]a\n[00:02.500]b  \n", {"1005-2500:a", "2500--1:b"}},
        {u"[00:01]first\nuntagged\n[00:03]third", {"1000-3000:first\nuntagged", "3000--1:third"}},
        {u"[00:60.00]bad seconds", {"0--1:[00:60.00]bad seconds"}},
        {u"[35792:00.00]beyond 32 bits", {"0--1:[35792:00.00]beyond 32 bits"}},
        {u"[35791:23.64]last ms", {"2147483640--1:last ms"}},
        {u"[[[[ ]] no time", {"0--1:[[[[ ]] no time"}},
        {u"[00:01 no close", {"0--1:[00:01 no close"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Lrc(c.Text), c.Parts) << StringToUtf8(c.Text);

    TKUBSubTitles subtitles;
    // Tag names match by case: [Ti:case] comes after [ti:Song] and still leaves the title alone.
    subtitles.LoadFromText(u"[ti:Song]\r\n[ar:Someone]\r\n[offset:+250]\r\n[xx:ignored]\r\n[Ti:case]\r\n[00:01]x",
                           KUBSubTitlesFormatLRC());
    EXPECT_EQ(subtitles.Title, u"Song");
    EXPECT_EQ(subtitles.Lyricist, u"Someone");
    EXPECT_EQ(subtitles.Offset, 250);
    EXPECT_EQ(Parts(subtitles), (P{"1000--1:x"})) << "named tags leave no text, whatever their name";
}

TEST_F(KUBSubTitlesTest, LrcWritesTagsTimesAndTheEndsThatAreNotTheNextStart)
{
    TKUBSubTitles subtitles;
    subtitles.Title = u"A [b]";
    subtitles.Offset = -100;
    subtitles.Creator = u"me";
    // LRC writes hundredths, so 61234 becomes 01:01.23 and reads back as 61230. "One" ends where
    // "Two" starts and needs no end tag; "Two" ends at 63000, a second before "Three", so an empty
    // line tagged 01:03.00 marks the gap.
    subtitles.Add(u"One", 61234, 62000);
    subtitles.Add(u"Two", 62000, 63000);
    subtitles.Add(u"Three", 64000, 65000);
    const UnicodeString text = subtitles.SaveToText(KUBSubTitlesFormatLRC());
    EXPECT_EQ(text, u"[ti:A _b_]\r\n[offset:-100]\r\n[by:me]\r\n[01:01.23]One\r\n[01:02.00]Two\r\n[01:03.00]\r\n"
                    u"[01:04.00]Three\r\n[01:05.00]\r\n");
    // The round trip does not restore the same list: the empty end tags come back as parts of
    // their own, the last of them open.
    TKUBSubTitles again;
    again.LoadFromText(text, KUBSubTitlesFormatLRC());
    EXPECT_EQ(Parts(again), (P{"61230-62000:One", "62000-63000:Two", "63000-64000:", "64000-65000:Three",
                               "65000--1:"}));
    TKUBSubTitles long_;
    // Minutes are not carried into hours, and an open end writes no closing tag.
    long_.Add(u"late", 100 * 60000, -1);
    EXPECT_EQ(long_.SaveToText(KUBSubTitlesFormatLRC()), u"[100:00.00]late\r\n");
}

TEST_F(KUBSubTitlesTest, SrtBlocksReadAndWrite)
{
    TKUBSubTitles subtitles;
    // The second block is expected first because its start reads as 0 and parts are kept in order
    // of start. Lines within a block are joined by a bare carriage return.
    subtitles.LoadFromText(u"\r\n1\r\n00:00:01,500 --> 00:00:03,000\r\nHello\r\nthere\r\n\r\n\n"
                           u"2\n00:01:00.000 --> 01:00:00,001\nlast",
                           KUBSubTitlesFormatSRT());
    EXPECT_EQ(Parts(subtitles), (P{"0-3600001:last", "1500-3000:Hello\rthere"}))
        << "a full stop before the milliseconds reads 0; the last character stays";

    // 999 hours are 3596400000 ms and do not fit, while 596:31:23,647 is exactly 2147483647.
    // Loading also replaces the two parts read before.
    subtitles.LoadFromText(u"1\n999:00:00,000 --> 596:31:23,647\ntext\n", KUBSubTitlesFormatSRT());
    EXPECT_EQ(Parts(subtitles), (P{"0-2147483647:text"})) << "beyond 32 bits reads 0";

    TKUBSubTitles written;
    // Writing trims the text, numbers the blocks from 0 and repeats the start as the finish of an
    // open part, as SRT has no open end. 3723004 ms is 1 h, 2 min, 3 s and 4 ms.
    written.Add(u"  first \r\n", 1500, 3000);
    written.Add(u"open", 3723004, -1);
    EXPECT_EQ(written.SaveToText(KUBSubTitlesFormatSRT()),
              u"0\r\n00:00:01,500 --> 00:00:03,000\r\nfirst\r\n\r\n"
              u"1\r\n01:02:03,004 --> 01:02:03,004\r\nopen\r\n\r\n");
}

TEST_F(KUBSubTitlesTest, ModelFindsOrdersAndAssigns)
{
    TKUBSubTitles subtitles;
    // Plain text becomes a single part from 0 to 0, which holds time 0 and nothing later, and does
    // not count as synced.
    subtitles.LoadFromText(u"just text\r\nin two lines", KUBSubTitlesFormatTXT());
    EXPECT_EQ(Parts(subtitles), (P{"0-0:just text\r\nin two lines"}));
    EXPECT_FALSE(subtitles.IsSynced());
    EXPECT_EQ(subtitles.Find(0), 0);
    EXPECT_EQ(subtitles.Find(1), -1);

    subtitles.Clear();
    // Add places a part by its start, not at the end of the list, so "first" moves to the front
    // although it is added last.
    subtitles.Add(u"b", 1000, -1);
    subtitles.Add(u"a", 1000, 2000);
    subtitles.Add(u"first", 0, 999);
    EXPECT_EQ(Parts(subtitles), (P{"0-999:first", "1000--1:b", "1000-2000:a"})) << "equal starts keep their order";
    EXPECT_TRUE(subtitles.IsSynced());
    // The offset is added to the time asked for: 1000 + 500 = 1500, which both the open part 1 and
    // part 2 contain.
    subtitles.Offset = 500;
    EXPECT_EQ(subtitles.Find(1000), 2) << "1500 lies in the last part that holds it";
    EXPECT_EQ(subtitles.ToString(), u"first\r\nb\r\na\r\n");

    TKUBSubTitles copy;
    copy.Assign(&subtitles);
    EXPECT_EQ(Parts(copy), Parts(subtitles));
    EXPECT_EQ(copy.Offset, 500);
}

TEST_F(KUBSubTitlesTest, RepositoryAndFiles)
{
    EXPECT_EQ(TKUBSubTitlesFormatRepository::GetExts(), u"*.lrc;*.srt;*.txt;");
    // The addresses are compared, so the lookup must hand out the one shared format object,
    // whatever the case of the extension.
    EXPECT_EQ(&TKUBSubTitlesFormatRepository::GetFormatByExt(u".LRC"), &KUBSubTitlesFormatLRC());
    try {
        TKUBSubTitlesFormatRepository::GetFormatByExt(u".ass");
        ADD_FAILURE() << "no such format";
    } catch (const ENotSupportedException& E) {
        EXPECT_EQ(E.Message(), u"The .ass was not supported");
    }

    TTestFolder folder{"kub-subtitles"};
    TKUBSubTitles subtitles;
    subtitles.Add(u"Привет", 1000, -1);
    subtitles.SaveToFile(folder.Path("song.lrc"));
    // The raw bytes are read past the model's own loader, which would not show whether the
    // byte-order mark was written.
    std::ifstream saved(folder.Native("song.lrc"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(saved)), {});
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    TKUBSubTitles loaded(folder.Path("song.lrc"));
    EXPECT_EQ(Parts(loaded), (P{"1000--1:Привет"}));

    std::ofstream(folder.Native("plain.srt"), std::ios::binary) << "1\n00:00:02,000 --> 00:00:03,000\n\xD0\xB4\xD0\xB0\n";
    loaded.LoadFromFile(folder.Path("plain.srt"));
    EXPECT_EQ(Parts(loaded), (P{"2000-3000:да"})) << "UTF-8 without a byte-order mark";
    // E9 opens a multi-byte sequence that never follows, so the bytes are not UTF-8. The length
    // alone is checked, as the character itself depends on the machine's code page.
    std::ofstream(folder.Native("ansi.txt"), std::ios::binary) << "caf\xE9";
    loaded.LoadFromFile(folder.Path("ansi.txt"));
    ASSERT_EQ(loaded.Count(), 1);
    EXPECT_EQ(loaded.Part(0).Text.size(), 4u) << "not UTF-8: the ANSI code page";

    TMemoryStream huge;
    // One byte over the limit. The part added next joins the one from the ANSI file, so a count of
    // 2 afterwards shows the size is refused before the old parts are cleared.
    huge.SetSize(KUBSubTitlesMaxTextSize + 1);
    loaded.Add(u"kept", 0, -1);
    EXPECT_THROW(loaded.LoadFromStream(&huge, KUBSubTitlesFormatLRC()), EReadError);
    EXPECT_EQ(loaded.Count(), 2) << "a refused text changes nothing";
}
