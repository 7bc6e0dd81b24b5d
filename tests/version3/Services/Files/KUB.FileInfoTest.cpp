/*
 * Exercises the record that holds a file's tags, and the stream arithmetic and number-to-text
 * helpers beside it. Most tests run a table of cases, build a fresh record for each one, drive it
 * through its setters or through Assign, Merge, Generalize and Clone, and compare the outcome with
 * literals. Records made with another class stand in where the behaviour depends on the source's
 * encoding or on being inside Assign. There is no fixture and no state shared between tests, so
 * they can run in any order.
 */
#include "version3/Services/Files/KUB.FileInfo.h"

#include <gtest/gtest.h>

#include "platform/classes/TypeInfo.h"

namespace v3 {
namespace {

UnicodeString Repeated(char16_t AChar, size_t ACount)
{
    return UnicodeString(ACount, AChar);
}

// Bound to a record's OnChange; it ignores the sender and only counts the calls.
struct TChangeCounter {
    int Count = 0;
    void Changed(TObject*) { ++Count; }
};

// A source that reports an ANSI encoding. Merge asks the source for this, and it decides whether
// the source's text may count as wide.
class TAnsiSourceInfo : public TKUBFileInfo {
public:
    TNUXTextEncoding GetTextEncoding() const override { return teAnsi; }
};

TEST(V3FileInfoTest, TextsAreCutToTheirLimitOutsideAssign)
{
    struct Case {
        Integer Field;
        size_t Length;
        size_t Stored;
    };
    // The pairs sit at and just past the limit: a title of 256 units stays whole, a link of 257
    // loses one. A comment of 300 shows that not every field has the short limit, and lyrics stop
    // at 65535.
    const Case cases[] = {
        {fiTitle, 300, 256}, {fiTitle, 256, 256}, {fiLink, 257, 256},     {fiComment, 300, 300},
        {fiLyrics, 70000, 65535}, {fiCueSheet, 65535, 65535}, {fiPublisher, 1000, 256},
    };
    for (const Case& c : cases) {
        TKUBFileInfo info;
        info.SetFieldText(c.Field, Repeated(u'x', c.Length));
        EXPECT_EQ(info.GetFieldText(c.Field).size(), c.Stored) << StringToUtf8(KUBFileInfoFieldName(c.Field)) << " " << c.Length;
    }
}

TEST(V3FileInfoTest, ACutNeverSplitsASurrogatePair)
{
    TKUBFileInfo info;
    // A plain cut at 256 would keep only the first half of the pair and leave invalid UTF-16, so
    // the cut moves back by one and 255 units remain.
    info.SetTitle(Repeated(u'a', 255) + u"\U0001F3B5tail"); // the pair takes units 256 and 257
    EXPECT_EQ(info.Title(), Repeated(u'a', 255));
    // 254 units and the two of the pair make exactly 256, so only "tail" is dropped.
    info.SetTitle(Repeated(u'a', 254) + u"\U0001F3B5tail"); // the pair fits whole
    EXPECT_EQ(info.Title(), Repeated(u'a', 254) + u"\U0001F3B5");
}

// Stores its texts while assigning, as a record filled inside Assign does.
class TRawTextInfo : public TKUBFileInfo {
public:
    // Must be filled before Assign is called, because DoAssign reads it.
    UnicodeString Raw;

protected:
    void DoAssign(const TKUBCustomFileInfo* ASource) override
    {
        // The base copy comes first: it takes over the source's texts and would overwrite an
        // artist set before it.
        inherited::DoAssign(ASource);
        SetArtist(Raw);
    }
};

TEST(V3FileInfoTest, TabsAndNulsBecomeBlanksExceptInsideAssign)
{
    TKUBFileInfo info;
    // The length is given because the literal holds a NUL; without it the string would end after
    // "A\tB" and the NUL would not be tested.
    info.SetArtist(UnicodeString(u"A\tB\0C", 5));
    EXPECT_EQ(info.Artist(), u"A B C");

    TRawTextInfo raw;
    // 303 units with a tab among them, so both blanking and cutting would show in the comparison
    // below.
    raw.Raw = u"A\tB" + Repeated(u'x', 300);
    TKUBFileInfo empty;
    raw.Assign(&empty);
    TKUBFileInfo copy;
    copy.Assign(&raw);
    EXPECT_EQ(copy.Artist(), raw.Raw); // neither blanked nor cut
    // An empty source gives Merge nothing to take, and the raw text that is already there must not
    // be normalised on the way.
    copy.Merge(&empty, true);
    EXPECT_EQ(copy.Artist(), raw.Raw);
}

// A setter takes a view: one of the field's own text, or of a longer text
// that goes on past it, gives just the units it shows.
TEST(V3FileInfoTest, TextsAreSetFromViewsAlsoOfThemselves)
{
    TKUBFileInfo info;
    const UnicodeString source = u"Title|Artist";
    info.SetTitle(std::u16string_view(source).substr(0, 5));
    EXPECT_EQ(info.Title(), u"Title");
    info.SetTitle(u"ab\tcdef");
    // The view points into the text being replaced, so the setter has to read it before it
    // overwrites or releases that storage. The stored text is "ab cdef", and four units from index
    // 1 are "b cd".
    info.SetTitle(std::u16string_view(info.Title()).substr(1, 4));
    EXPECT_EQ(info.Title(), u"b cd");
    info.SetComment(Repeated(u'x', 200) + u"\t" + Repeated(u'y', 200));
    // The same with a long text: 401 units less the first 100 leave 100 x, the blank and 200 y.
    info.SetComment(std::u16string_view(info.Comment()).substr(100));
    EXPECT_EQ(info.Comment(), Repeated(u'x', 100) + u" " + Repeated(u'y', 200));
    // Here the view belongs to another field of the same record, and the cut applies as well: of
    // the 300 units 256 stay, which is 100 x, the blank and 155 y.
    info.SetTitle(std::u16string_view(info.Comment()).substr(0, 300));
    EXPECT_EQ(info.Title(), Repeated(u'x', 100) + u" " + Repeated(u'y', 155));
}

// The number is what stands before the first slash and the total is everything after it. Setting
// one part keeps the other, so "2/3/4" with the total 10 becomes "2/10". A number that brings its
// own slash replaces the whole text, and an empty total takes the slash away too.
TEST(V3FileInfoTest, TrackAndDiskParts)
{
    struct Case {
        const char16_t* Track;
        const char16_t* Part;
        const char16_t* Value;
        const char16_t* Result;
    };
    const Case cases[] = {
        {u"1/12", u"number", u"3", u"3/12"},   {u"2/3/4", u"total", u"10", u"2/10"},
        {u"1/12", u"number", u"5/9", u"5/9"},  {u"7", u"total", u"9", u"7/9"},
        {u"7/9", u"total", u"", u"7"},         {u"", u"number", u"4", u"4"},
    };
    for (const Case& c : cases) {
        TKUBFileInfo info;
        info.SetTrack(c.Track);
        info.SetDisk(c.Track);
        // Compared as a string, since == on two char16_t pointers would compare addresses.
        if (UnicodeString(c.Part) == u"number") {
            info.SetTrackNumber(c.Value);
            info.SetDiskNumber(c.Value);
        } else {
            info.SetTrackTotal(c.Value);
            info.SetDiskTotal(c.Value);
        }
        EXPECT_EQ(info.Track(), c.Result) << StringToUtf8(c.Track);
        EXPECT_EQ(info.Disk(), c.Result) << StringToUtf8(c.Track);
    }
    TKUBFileInfo info;
    info.SetTrack(u"2/3/4");
    EXPECT_EQ(info.TrackNumber(), u"2");
    EXPECT_EQ(info.TrackTotal(), u"3/4");
}

// With the check on, the longer text wins among texts of the same kind, but a wide text, one that
// the ANSI code page can't hold, beats a narrow one of any length. So the 4 units of "Реки"
// replace the 17 of "Rivers of Babylon", and not the other way round. With the check off, Merge
// only fills empty fields.
TEST(V3FileInfoTest, MergeWithTheEncodingAndLengthCheck)
{
    struct Case {
        const char16_t* Own;
        const char16_t* Source;
        bool AnsiSource;
        bool Check;
        const char16_t* Result;
    };
    const Case cases[] = {
        {u"River", u"Rivers", false, true, u"Rivers"},
        {u"Rivers", u"River", false, true, u"Rivers"},
        {u"River", u"River", false, true, u"River"},
        {u"Rivers of Babylon", u"Реки", false, true, u"Реки"},   // wide beats narrow, even shorter
        {u"Rivers of Babylon", u"Реки", true, true, u"Rivers of Babylon"}, // an ANSI tag's text is never wide
        {u"Реки", u"Rivers of Babylon", false, true, u"Реки"},
        {u"Żółw", u"Żółwie", false, true, u"Żółwie"},            // in code page 1250: not wide
        {u"River", u"Rivers", false, false, u"River"},            // without the check: only into empty
        {u"", u"Rivers", false, false, u"Rivers"},
        {u"River", u"", false, true, u"River"},
    };
    for (const Case& c : cases) {
        TKUBFileInfo own;
        own.SetTitle(c.Own);
        std::unique_ptr<TKUBFileInfo> source(c.AnsiSource ? new TAnsiSourceInfo() : new TKUBFileInfo());
        source->SetTitle(c.Source);
        own.Merge(source.get(), c.Check);
        EXPECT_EQ(own.Title(), c.Result) << StringToUtf8(c.Own) << " <- " << StringToUtf8(c.Source);
    }
}

// The length check passed as true has no say here: a number or rating that is already set stays,
// and the source only fills those still at zero.
TEST(V3FileInfoTest, MergeTakesNumbersRatingAndArtOnlyWhereNone)
{
    TKUBFileInfo own, source;
    own.SetTrackGain(-3.5f);
    own.SetRating(2);
    source.SetTrackGain(-6.3f);
    source.SetAlbumGain(-7.0f);
    source.SetBPM(120);
    source.SetRating(5);
    TComPtr<IKUBImageContainer> art(static_cast<IKUBImageContainer*>(New<TKUBImageContainer>()));
    source.SetAlbumArt(art.Get());
    own.Merge(&source, true);
    EXPECT_EQ(own.TrackGain(), -3.5f);
    EXPECT_EQ(own.AlbumGain(), -7.0f);
    EXPECT_EQ(own.BPM(), 120);
    EXPECT_EQ(own.Rating(), 2);
    // The container itself is shared between the records, not copied, hence the comparison of
    // pointers.
    EXPECT_EQ(own.AlbumArt(), art.Get());
}

TEST(V3FileInfoTest, ChangesAreReportedOncePerOutermostBracket)
{
    TKUBFileInfo info;
    TChangeCounter counter;
    int& changes = counter.Count;
    info.OnChange = TNotifyEvent(&counter, &TChangeCounter::Changed);
    info.SetTitle(u"a");
    EXPECT_EQ(changes, 1);
    info.SetTitle(u"a"); // the same text
    // A negative BPM is raised to 0, which is the value already held, so nothing is reported.
    info.SetBPM(-5);     // stays 0
    EXPECT_EQ(changes, 1);

    info.BeginUpdate();
    info.BeginUpdate();
    info.SetArtist(u"b");
    info.SetRating(3);
    info.CustomFields().Add("MOOD", "calm");
    // Closes only the inner bracket; the changes collected so far wait for the outer one.
    info.EndUpdate();
    EXPECT_EQ(changes, 1);
    info.EndUpdate();
    EXPECT_EQ(changes, 2);

    info.BeginUpdate();
    info.EndUpdate(); // nothing changed
    EXPECT_EQ(changes, 2);

    TKUBFileInfo other;
    other.SetTitle(u"x");
    other.SetGenre(u"Rock");
    // Assign acts as a bracket of its own: a new title, a new genre and the lost artist give one
    // report.
    info.Assign(&other);
    EXPECT_EQ(changes, 3);
    // Assigning null clears the record and reports that once.
    info.Assign(nullptr);
    EXPECT_EQ(changes, 4);
    EXPECT_TRUE(info.IsEmpty());
}

TEST(V3FileInfoTest, AssignAndCloneCopyEverything)
{
    TKUBFileInfo source;
    source.SetFileName(u"/music/a.mp3");
    source.SetFileSize(1234);
    source.SetTitle(u"T");
    source.SetTrackPeak(0.98f);
    source.SetBPM(90);
    source.SetRating(4);
    source.CustomFields().Add("A", "1");
    source.StreamInfo.Codec = u"MPEG";
    source.StreamInfo.SampleRate = 44100;
    TComPtr<IKUBImageContainer> art(static_cast<IKUBImageContainer*>(New<TKUBImageContainer>()));
    source.SetAlbumArt(art.Get());

    std::unique_ptr<TKUBCustomFileInfo> clone(source.Clone());
    // Clone answers the base class and the caller owns the result. The cast shows that the copy
    // has the full class, and the assertion ends the test before a null pointer is used.
    auto* copy = dynamic_cast<TKUBFileInfo*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->FileName(), u"/music/a.mp3");
    EXPECT_EQ(copy->FileSize(), 1234);
    EXPECT_EQ(copy->Title(), u"T");
    EXPECT_EQ(copy->TrackPeak(), 0.98f);
    EXPECT_EQ(copy->BPM(), 90);
    EXPECT_EQ(copy->Rating(), 4);
    // Added as "A" and found as "a": names are matched without regard to case.
    EXPECT_EQ(copy->CustomFields().GetValue("a"), "1");
    EXPECT_TRUE(copy->StreamInfo == source.StreamInfo);
    EXPECT_EQ(copy->AlbumArt(), art.Get());
}

// Copies share their texts until one of them writes: every write, clear,
// generalisation and merge of one leaves the others as they were, also
// with more texts than a record's first block holds.
TEST(V3FileInfoTest, CopiesChangeApart)
{
    // Every field gets its own letter and length, so a mixed-up field shows at once: field 12, the
    // title, holds 22 times "m".
    TKUBFileInfo source;
    for (Integer i = 0; i < KUBFileInfoFieldCount; ++i)
        source.SetFieldText(i, Repeated(char16_t(u'a' + i), size_t(10 + i)));
    const std::u16string_view title = source.Title(); // a read of the source, kept across the copies' writes
    auto expectSource = [&] {
        for (Integer i = 0; i < KUBFileInfoFieldCount; ++i)
            EXPECT_EQ(source.GetFieldText(i), Repeated(char16_t(u'a' + i), size_t(10 + i))) << i;
        // Reads through the view taken before the copies were made. It stays valid only if the
        // writes to the copies leave the source's storage in place.
        EXPECT_EQ(title, source.Title());
    };

    TKUBFileInfo copy;
    copy.Assign(&source);
    std::unique_ptr<TKUBCustomFileInfo> clone(source.Clone());
    copy.SetTitle(copy.Artist());
    copy.SetComment(Repeated(u'z', 1000));
    EXPECT_EQ(copy.Title(), source.Artist());
    EXPECT_EQ(copy.Comment(), Repeated(u'z', 1000));
    EXPECT_EQ(clone->Title(), title);
    expectSource();

    TKUBFileInfo other;
    other.SetAlbum(source.Album());
    // Only the album is set in the other record, so it is the one text the clone keeps.
    clone->Generalize(&other);
    EXPECT_EQ(clone->Album(), source.Album());
    EXPECT_EQ(clone->Title(), u"");
    expectSource();

    TKUBFileInfo merged;
    // The merged record starts out as a copy of the other one, so texts taken from the source must
    // not appear there.
    merged.Assign(&other);
    merged.Merge(&source, false);
    EXPECT_EQ(merged.Title(), title);
    EXPECT_EQ(other.Title(), u"");

    copy.Assign(&source);
    copy.Clear();
    EXPECT_TRUE(copy.IsEmpty());
    copy.SetTitle(u"again");
    EXPECT_EQ(copy.Title(), u"again");
    expectSource();
    source.Clear();
    EXPECT_TRUE(source.IsEmpty());
    // Spelled out instead of using the title view, because the source it points into has just been
    // cleared.
    EXPECT_EQ(merged.Title(), Repeated(u'm', 22));
}

// Texts are compared without regard to case and the record's own spelling stays. Whatever differs
// falls back to an empty text or zero.
TEST(V3FileInfoTest, GeneralizeKeepsWhatBothShare)
{
    TKUBFileInfo own, other;
    own.SetArtist(u"ABBA");
    other.SetArtist(u"abba");
    own.SetTitle(u"One");
    other.SetTitle(u"Two");
    own.SetAlbumGain(-6.0f);
    other.SetAlbumGain(-6.0f);
    own.SetTrackGain(-1.0f);
    other.SetTrackGain(-2.0f);
    own.SetBPM(100);
    other.SetBPM(101);
    own.SetRating(3);
    other.SetRating(3);
    own.Generalize(&other);
    EXPECT_EQ(own.Artist(), u"ABBA");
    EXPECT_EQ(own.Title(), u"");
    EXPECT_EQ(own.AlbumGain(), -6.0f);
    EXPECT_EQ(own.TrackGain(), 0.0f);
    EXPECT_EQ(own.BPM(), 0);
    EXPECT_EQ(own.Rating(), 3);
}

// Gains are compared with a tolerance, so 0.00005 still counts as none while 0.001 does not. A
// rating alone makes the record non-empty.
TEST(V3FileInfoTest, IsEmptyToleratesTinyGains)
{
    TKUBFileInfo info;
    EXPECT_TRUE(info.IsEmpty());
    info.SetTrackGain(0.00005f);
    EXPECT_TRUE(info.IsEmpty());
    info.SetTrackGain(0.001f);
    EXPECT_FALSE(info.IsEmpty());
    info.Clear();
    info.SetRating(1);
    EXPECT_FALSE(info.IsEmpty());
}

// Add never replaces an entry: "Rating" and "RATING" both stay, and a search that ignores case
// finds the later one. Remove takes away just that one, which brings the value "1" back into view.
TEST(V3FileInfoTest, CustomFieldsFindTheNewestOfAName)
{
    TKUBFileInfo info;
    TKUBFileInfoCustomFields& fields = info.CustomFields();
    fields.Add("Rating", "1");
    fields.Add("MOOD", "calm");
    fields.Add("RATING", "2");
    EXPECT_EQ(fields.GetValue("rating"), "2");
    fields.Remove("rating");
    EXPECT_EQ(fields.GetValue("RATING"), "1");
    EXPECT_EQ(fields.GetValue("none"), "");
    TKUBFileInfoCustomField* field = nullptr;
    EXPECT_FALSE(fields.Find("none", field));
    EXPECT_TRUE(fields.Find("mood", field));
    EXPECT_EQ(field->Value, "calm");
}

// Without a title the artist is not used either: the result is the file name without its folder
// but with its extension.
TEST(V3FileInfoTest, FileTitle)
{
    struct Case {
        const char16_t* Artist;
        const char16_t* Title;
        const char16_t* Result;
    };
    const Case cases[] = {
        {u"Artist", u"Title", u"Artist - Title"},
        {u"", u"Title", u"Title"},
        {u"Artist", u"", u"track 01.mp3"},
        {u"", u"", u"track 01.mp3"},
    };
    for (const Case& c : cases) {
        TKUBFileInfo info;
        info.SetFileName(u"/home/u/Music/track 01.mp3");
        info.SetArtist(c.Artist);
        info.SetTitle(c.Title);
        EXPECT_EQ(TKUBFileInfoUtils::GetFileTitle(&info), c.Result);
    }
}

TEST(V3FileInfoTest, TextsArePublishedUnderTheirNames)
{
    TKUBFileInfo info;
    // In the order of the field numbers, because the loop uses one index for both the name and
    // GetFieldText.
    const char16_t* names[] = {u"Album",  u"AlbumArtist", u"Artist", u"Comment", u"Composer", u"Copyright",
                               u"Date",   u"Encoder",     u"Genre",  u"CueSheet", u"Link",    u"Lyrics",
                               u"Title",  u"Track",       u"Disk",   u"Publisher"};
    for (Integer i = 0; i < KUBFileInfoFieldCount; ++i) {
        const TPropInfo* prop = GetPropInfo(&info, names[i]);
        ASSERT_NE(prop, nullptr) << StringToUtf8(names[i]);
        // Each property is given its own name as its value, so one that is wired to another field
        // fails the comparison.
        SetStrProp(&info, prop, names[i]);
        EXPECT_EQ(info.GetFieldText(i), names[i]);
        EXPECT_EQ(GetStrProp(&info, prop), names[i]);
    }
    for (const char16_t* name : {u"TrackNumber", u"TrackTotal", u"DiskNumber", u"DiskTotal", u"AlbumGain",
                                 u"AlbumPeak", u"TrackGain", u"TrackPeak", u"BPM", u"FileName", u"FileSize"})
        EXPECT_NE(GetPropInfo(&info, name), nullptr) << StringToUtf8(name);
}

TEST(V3StreamInfoTest, Arithmetic)
{
    TKUBStreamInfo info;
    info.Size = 4000000;
    info.Duration = 200000;
    // 4000000 bytes are 32000000 bits; over 200000 ms that is 160 bits per ms, or 160 kbit/s.
    TKUBStreamInfoUtils::CalcBitrate(info);
    EXPECT_EQ(info.BitRate, 160u);

    struct Case {
        Int64 Size;
        Cardinal Duration;
        Cardinal BitRate;
    };
    // Halves round to the even neighbour: 5 * 8 / 16 = 2.5 gives 2, while 7 * 8 / 16 = 3.5 gives
    // 4. A duration of zero gives 0 instead of a division by zero.
    const Case halves[] = {{5, 16, 2}, {7, 16, 4}, {1, 16, 0}, {100, 0, 0}}; // 2.5, 3.5, 0.5; no duration
    for (const Case& c : halves) {
        info.Size = c.Size;
        info.Duration = c.Duration;
        TKUBStreamInfoUtils::CalcBitrate(info);
        EXPECT_EQ(info.BitRate, c.BitRate) << c.Size << "/" << c.Duration;
    }

    info.SampleRate = 44100;
    // 441000 samples at 44100 per second last 10 s, which is 10000 ms. A rate of zero gives 0.
    TKUBStreamInfoUtils::CalcDuration(info, 441000);
    EXPECT_EQ(info.Duration, 10000u);
    info.SampleRate = 0;
    TKUBStreamInfoUtils::CalcDuration(info, 441000);
    EXPECT_EQ(info.Duration, 0u);
    // 16 bits in 2 channels make a block of 4 bytes, so 1764000 bytes are 441000 blocks, again 10
    // s.
    EXPECT_EQ(TKUBStreamInfoUtils::CalcDuration(16, 2, 44100, 1764000), 10000u);
    EXPECT_EQ(TKUBStreamInfoUtils::CalcDuration(4, 1, 44100, 1764000), 0u); // a block under one byte
    // 150 * 1000 / 100 = 1500; a zero as the second argument gives 0.
    EXPECT_EQ(TKUBStreamInfoUtils::CalcFileSize(150, 100, 1000), 1500);
    EXPECT_EQ(TKUBStreamInfoUtils::CalcFileSize(150, 0, 1000), 0);

    info.SetBitDepth(1000, true);
    // With true the depth is stored as a negative number, and its size is limited to 512.
    EXPECT_EQ(info.BitDepth, -512);
    info.SetBitDepth(24, false);
    EXPECT_EQ(info.BitDepth, 24);
    info.Clear();
    EXPECT_TRUE(info == TKUBStreamInfo());
}

TEST(V3StreamInfoTest, TextForms)
{
    // Counts without a name of their own, such as 5 and 0, are shown as plain numbers.
    const std::pair<Integer, const char16_t*> channels[] = {
        {1, u"Mono"}, {2, u"Stereo"}, {4, u"Quadro"}, {6, u"5.1 Surround"}, {8, u"7.1 Surround"}, {5, u"5"}, {0, u"0"}};
    for (auto [n, text] : channels)
        EXPECT_EQ(ChannelsToText(n), text);

    EXPECT_EQ(GainToText(-6.3f), u"-6.30 dB");
    EXPECT_EQ(GainToTextA(-6.3f), "-6.30 dB");
    // Too small to count as a gain, so the text is empty rather than "0.00 dB".
    EXPECT_EQ(GainToText(0.00005f), u"");
    EXPECT_EQ(PeakToText(0.988553f), u"0.988553");
    EXPECT_EQ(PeakToText(0), u"");
    EXPECT_EQ(PeakToTextA(-1), "");

    EXPECT_FLOAT_EQ(TextToFloat(UnicodeString(u"-6.30 dB")), -6.3f);
    EXPECT_FLOAT_EQ(TextToFloat(AnsiString("0.5")), 0.5f);
    // Only a point is taken as the decimal separator. Text that can't be read, like this or the
    // non-ASCII byte below, gives 0 and no exception.
    EXPECT_EQ(TextToFloat(UnicodeString(u"-6,30 dB")), 0.0f);
    EXPECT_EQ(TextToFloat(AnsiString("\xE9 dB")), 0.0f);
    // Amplitude decibels: 10 to the power of 20/20 is 10, and the next line goes back.
    EXPECT_FLOAT_EQ(GainToLinear(20), 10.0f);
    EXPECT_FLOAT_EQ(LinearToGain(10), 20.0f);
}

} // namespace
} // namespace v3
