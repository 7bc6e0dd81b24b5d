/*
 * Checks the track record: its text fields, number and gain forms, change notifications, custom
 * fields, and the ways records are copied, merged and cleared. Field texts are read as views into
 * the record, and copies may share storage until one of them changes, so many tests write from the
 * record's own reads or change one copy and look at the others. The fixture counts notifications
 * through OnChanged; the later tests use plain local records, some with an override that alters
 * validation or encoding.
 */
#include "Media/KUB.FileInfo.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/rtl/NumberText.h"

namespace {

// Counts the record's change notifications.
struct TChangeCounter : TObject {
    int Count = 0;
    void Changed(TObject*) { ++Count; }
};

struct FileInfoTest : testing::Test {
    TKUBFileInfo Info;
    TChangeCounter Counter;
    // Hooked up before each test body, so the count starts at 0 with the first change the test
    // makes.
    void SetUp() override { Info.OnChanged = TNotifyEvent(&Counter, &TChangeCounter::Changed); }
};

} // namespace

TEST_F(FileInfoTest, SettingTextNormalisesAndNotifies)
{
    const UnicodeString raw = UnicodeString(u"  Hello\tWorld") + u'\0' + u" ";
    Info.SetTitle(raw);
    EXPECT_EQ(Info.Title(), u"Hello World");
    EXPECT_EQ(Counter.Count, 1);
    // The raw text differs from the stored "Hello World", so it counts as a change although it
    // normalises to the same text; the exact stored text below doesn't.
    Info.SetTitle(raw);
    EXPECT_EQ(Counter.Count, 2);
    Info.SetTitle(u"Hello World");
    EXPECT_EQ(Counter.Count, 2);
    // A text taken from the field itself.
    Info.SetTitle(u" Hello World  ");
    // Title() gives a view into the record, so these writes read from the storage they are
    // changing. The second keeps what follows the 6 units of "Hello ", which is "World".
    Info.SetFieldText(fiArtist, Info.Title());
    Info.SetFieldText(fiTitle, std::u16string_view(Info.Title()).substr(6));
    EXPECT_EQ(Info.Title(), u"World");
    EXPECT_EQ(Info.Artist(), u"Hello World");
}

TEST(FileInfo, TabsAndNullsBecomeSpacesAtAnyLengthAndPlace)
{
    // Texts of every length around the steps the check takes, with one unit
    // at each place: tabs and nulls become spaces (trimmed at either end),
    // units that only share a byte with them stay.
    for (const char16_t unit : {u'\0', u'\t', u'\u0909', u'\u0900', u'\n'})
        for (size_t size = 1; size <= 24; ++size)
            for (size_t at = 0; at < size; ++at) {
                UnicodeString text(size, u'a');
                text[at] = unit;
                UnicodeString expected = text;
                if (unit == u'\0' || unit == u'\t')
                    expected[at] = u' ';
                // Every other unit is a letter, so at most one unit can be trimmed; at size 1 the
                // text becomes empty.
                if (expected[at] <= u' ' && (at == 0 || at == size - 1))
                    expected.erase(at, 1);
                TKUBFileInfo info;
                info.SetArtist(text);
                EXPECT_EQ(info.Artist(), expected) << "unit " << int(unit) << ", size " << size << ", at " << at;
            }
}

TEST_F(FileInfoTest, CapsAndReplayGainForms)
{
    // The album is cut at 256 units and the link at 2048, while 300 units of lyrics stay whole.
    Info.SetAlbum(UnicodeString(300, u'a'));
    Info.SetLink(UnicodeString(3000, u'b'));
    Info.SetLyrics(UnicodeString(300, u'c'));
    EXPECT_EQ(Info.Album().size(), 256u);
    EXPECT_EQ(Info.Link().size(), 2048u);
    EXPECT_EQ(Info.Lyrics().size(), 300u);
    // Gains are parsed and written again with two decimals and " dB", so a plus sign is lost and
    // an unreadable text turns into 0.00 dB. A peak of 0 is stored as no peak.
    Info.SetTrackGain(u"-7.1234 dB");
    EXPECT_EQ(Info.TrackGain(), u"-7.12 dB");
    EXPECT_NEAR(Info.TrackGainAsSingle(), -7.12f, 1e-5);
    Info.SetAlbumGain(u"+3.21 dB");
    EXPECT_EQ(Info.AlbumGain(), u"3.21 dB");
    Info.SetAlbumGain(u"loud");
    EXPECT_EQ(Info.AlbumGain(), u"0.00 dB");
    Info.SetTrackPeak(u"0");
    EXPECT_EQ(Info.TrackPeak(), u"");
    Info.SetTrackPeakAsSingle(0.98765432f);
    EXPECT_EQ(Info.TrackPeak(), u"0.987654");
}

TEST_F(FileInfoTest, UpdateBracketReportsOnce)
{
    Info.BeginUpdate();
    for (int i = 0; i < 10; ++i)
        Info.SetComment(u"c" + IntToStr(i));
    // Ten changes inside the bracket give one notification at its end; the empty bracket that
    // follows gives none.
    Info.EndUpdate();
    EXPECT_EQ(Counter.Count, 1);
    Info.BeginUpdate();
    Info.EndUpdate();
    // The count stays at 1, so a rating is set without notifying.
    Info.SetRating(5);
    EXPECT_EQ(Counter.Count, 1);
    // A negative tempo is raised to 0, which it already is, so nothing has changed and nothing is
    // reported.
    Info.SetBPM(-4);
    EXPECT_EQ(Info.BPM(), 0);
    EXPECT_EQ(Counter.Count, 1);
}

TEST_F(FileInfoTest, TrackAndDiskViews)
{
    Info.SetTrack(u"10/21");
    EXPECT_EQ(Info.TrackNumber(), u"10");
    EXPECT_EQ(Info.TrackTotal(), u"21");
    // An empty total takes the slash with it, so "10/21" becomes "10" and not "10/".
    Info.SetTrackTotal(u"");
    EXPECT_EQ(Info.Track(), u"10");
    Info.SetTrackNumber(u" 7 ");
    EXPECT_EQ(Info.Track(), u"7");
    Info.SetTrackTotal(u"9");
    Info.SetTrackNumber(u"3");
    EXPECT_EQ(Info.Track(), u"3/9");
    // A number that brings its own slash replaces the whole text, and the old total of 9 is gone.
    Info.SetTrackNumber(u"4/5");
    EXPECT_EQ(Info.Track(), u"4/5");
    Info.SetDisk(u"1/12");
    Info.SetDiskNumber(u"");
    // The slash stays when only the number is missing; without it 12 would read as the number
    // instead of the total.
    EXPECT_EQ(Info.Disk(), u"/12");
    Info.SetDiskTotal(u"");
    EXPECT_EQ(Info.Disk(), u"");
    UnicodeString n, t;
    TKUBFileInfoTrackNumbersHelper::Decode(u"10/21/5", n, t);
    EXPECT_EQ(n, u"10");
    // The split is at the first slash and the rest belongs to the total, slashes included.
    EXPECT_EQ(t, u"21/5");
    EXPECT_EQ(TKUBFileInfoTrackNumbersHelper::Encode(u"3/9", u"12"), u"3/9");
}

TEST_F(FileInfoTest, AssignCopiesWithoutNormalising)
{
    // A record that stores texts as they come, as a tag of another form may.
    struct TRawInfo : TKUBFileInfo {
        // False leaves the text as it was given, so the padding survives in this record.
        bool DoValidateFieldText(Integer, std::u16string_view, UnicodeString&) override { return false; }
    } other;
    other.SetTitle(u"  padded  ");
    other.SetFileName(u"/music/a.mp3");
    other.CustomFields().Add("NAME", "value");
    other.SetPartOfCompilation(true);
    other.StreamInfo.BitRate = 128;
    Info.Assign(&other);
    // The target's own setter would have trimmed this; Assign takes over stored texts as they are.
    EXPECT_EQ(Info.Title(), u"  padded  ");
    EXPECT_EQ(Info.FileName(), u"/music/a.mp3");
    EXPECT_EQ(Info.CustomFields().GetValue("name"), "value");
    EXPECT_TRUE(Info.PartOfCompilation());
    EXPECT_EQ(Info.StreamInfo.BitRate, 128u);
    // The whole copy, with several fields, custom fields and stream data, is reported once.
    EXPECT_EQ(Counter.Count, 1);

    std::unique_ptr<TKUBCustomFileInfo> clone(Info.Clone());
    ASSERT_NE(dynamic_cast<TKUBFileInfo*>(clone.get()), nullptr);
    EXPECT_EQ(clone->Title(), u"  padded  ");
    // release() gives up the clone, so from here the keeper holds the record and clone is null.
    TComPtr<IKUBFileInfo> keeper(New<TKUBFileInfoKeeper>(clone.release()));
    EXPECT_EQ(keeper->GetData()->FileName(), u"/music/a.mp3");
}

// Fields hold their texts only once written: each reads as its own, the
// others as empty, a text's reference lasts while the others are written,
// and a field written empty is the same as one never written.
TEST(FileInfo, FieldsReadTheSameWhetherWrittenOrNot)
{
    auto textOf = [](Integer AField) { return u"Text of field " + IntToStr(AField); };
    for (Integer field = 0; field < KUBFileInfoFieldCount; ++field) {
        if (field == fiAlbumGain || field == fiAlbumPeak || field == fiTrackGain || field == fiTrackPeak)
            continue; // numbers, normalised
        TKUBFileInfo info;
        info.SetFieldText(field, textOf(field));
        for (Integer other = 0; other < KUBFileInfoFieldCount; ++other)
            EXPECT_EQ(info.GetFieldText(other), other == field ? textOf(field) : u"") << field << " " << other;
        // A view, not a copy: writing the other fields below must neither move nor overwrite the
        // text it points to.
        const std::u16string_view text = info.GetFieldText(field);
        for (Integer other = 0; other < KUBFileInfoFieldCount; ++other)
            if (other != field)
                info.SetFieldText(other, u"1");
        EXPECT_EQ(text, textOf(field)) << field;
    }
    // Derives from the base record and counts DoChanged directly, with no event attached.
    struct TCountedInfo : TKUBCustomFileInfo {
        int Changes = 0;
        void DoChanged() override { ++Changes; }
    } fresh, emptied;
    emptied.SetTitle(u"A title longer than a short string");
    emptied.SetTitle(u"");
    EXPECT_TRUE(emptied.IsEmpty());
    fresh.Assign(&emptied);
    // Had the emptied title left a trace that differs from an unwritten one, Assign would have
    // seen a change here.
    EXPECT_EQ(fresh.Changes, 0) << "the same texts";
}

// A record of every field, written in an order of its own: each field
// reads its own text, in the record, a copy changed apart and a record
// cleared and written again.
TEST(FileInfo, EveryFieldWrittenReadsItsOwn)
{
    // The expected text comes from a record in which only this field is written, so the gains and
    // peaks are compared in their normalised form without repeating those rules here.
    auto valueOf = [](Integer AField, std::u16string_view AMark) {
        const bool number = AField == fiAlbumGain || AField == fiAlbumPeak || AField == fiTrackGain ||
                            AField == fiTrackPeak;
        TKUBCustomFileInfo alone;
        alone.SetFieldText(AField, number ? u"1" : u"Field " + IntToStr(AField) + u" " + UnicodeString(AMark));
        return UnicodeString(alone.GetFieldText(AField));
    };
    auto expectAll = [&](const TKUBCustomFileInfo& AInfo, std::u16string_view AMark, const char* AWhat) {
        for (Integer field = 0; field < KUBFileInfoFieldCount; ++field)
            EXPECT_EQ(AInfo.GetFieldText(field), valueOf(field, AMark)) << AWhat << " " << field;
    };
    TKUBFileInfo info;
    for (Integer step = 0; step < KUBFileInfoFieldCount; ++step) {
        // Gives 3, 10, 17, 24, 6, 13 and so on. Should the field count become a multiple of 7,
        // some fields would be written twice and others not at all.
        const Integer field = (step * 7 + 3) % KUBFileInfoFieldCount; // 7 is prime to 25: every field once
        info.SetFieldText(field, valueOf(field, u"first"));
    }
    expectAll(info, u"first", "written");
    TKUBFileInfo copy;
    copy.Assign(&info);
    // The title is changed and then put back, so the copy has storage of its own by the time both
    // records are checked in full.
    copy.SetFieldText(fiTitle, valueOf(fiTitle, u"copy"));
    EXPECT_EQ(copy.Title(), valueOf(fiTitle, u"copy"));
    copy.SetTitle(valueOf(fiTitle, u"first"));
    expectAll(copy, u"first", "copy");
    expectAll(info, u"first", "source");
    info.Clear();
    EXPECT_TRUE(info.IsEmpty());
    // Written backwards this time, so the order of the cleared layout can't help the fields land
    // in the right place.
    for (Integer field = KUBFileInfoFieldCount - 1; field >= 0; --field)
        info.SetFieldText(field, valueOf(field, u"again"));
    expectAll(info, u"again", "written again");
}

// Texts written from the record's own reads, and texts that grow past
// their place and past the block's own room, read whole and leave the
// other fields alone.
TEST(FileInfo, TextsWrittenFromTheRecordsOwnReads)
{
    const UnicodeString longText(300, u'x');
    TKUBFileInfo info;
    info.SetTitle(u"Title of the track");
    info.SetAlbum(u"The album");
    info.SetArtist(info.Title());                  // another field's text
    // "Title of " is 9 units, so the source overlaps the text it replaces and starts inside it.
    info.SetTitle(info.Title().substr(9));         // its own, shorter
    info.SetAlbum(UnicodeString(info.Album()) + u" (deluxe edition, remastered)"); // its own, longer
    EXPECT_EQ(info.Artist(), u"Title of the track");
    EXPECT_EQ(info.Title(), u"the track");
    EXPECT_EQ(info.Album(), u"The album (deluxe edition, remastered)");
    for (Integer field = 0; field < KUBFileInfoFieldCount; ++field)
        if (field != fiAlbumGain && field != fiAlbumPeak && field != fiTrackGain && field != fiTrackPeak &&
            field != fiTitle && field != fiAlbum && field != fiArtist)
            info.SetFieldText(field, longText.substr(0, 200 + field));
    info.SetComment(info.Lyrics()); // a text of a room of its own, into another
    info.SetTitle(longText);        // past its place: moves
    info.SetTitle(u"Short again");  // back into the moved place
    EXPECT_EQ(info.Title(), u"Short again");
    EXPECT_EQ(info.Artist(), u"Title of the track");
    EXPECT_EQ(info.Album(), u"The album (deluxe edition, remastered)");
    EXPECT_EQ(info.Comment(), longText.substr(0, 200 + fiLyrics));
    EXPECT_EQ(info.Conductor(), longText.substr(0, 200 + fiConductor));
    TKUBFileInfo copy;
    copy.Assign(&info);
    copy.SetGenre(copy.Artist()); // the copy's own block made from the shared one
    EXPECT_EQ(copy.Genre(), u"Title of the track");
    // The copy shared its texts with the source until the write above, which must not reach the
    // source.
    EXPECT_EQ(info.Genre(), longText.substr(0, 200 + fiGenre));
}

// A record whose block was made for a few short texts takes more texts,
// longer ones and the longest whole, and its reads last while it does; a
// record that holds texts keeps its block, and a copy changes apart.
TEST(FileInfo, ABlockMadeForAFewTextsTakesMore)
{
    const UnicodeString longest(262144, u'c'), lyrics(70000, u'l');
    // Room for one text is already too little for the title and artist, three is soon outgrown,
    // and the last value has a place for every field.
    for (const Integer texts : {1, 3, KUBFileInfoFieldCount}) {
        TKUBFileInfo info;
        // "Title 1" and "Artist 1" are 7 + 8 = 15 units, just within the 16 asked for, so the
        // texts after them have to find room elsewhere.
        info.ReserveFieldTexts(texts, 16);
        info.SetTitle(u"Title 1");
        info.SetArtist(u"Artist 1");
        // Held across every later write to this record, to show that growing doesn't move a text
        // that isn't itself rewritten.
        const std::u16string_view artist = info.Artist();
        info.ReserveFieldTexts(texts + 1, 100); // holds texts already: keeps them where they are
        info.SetTrackNumber(u"4");
        info.SetGenre(u"A genre past the units the block was made for");
        info.SetComment(longest);
        info.SetLyrics(lyrics);
        info.SetTitle(u"Title");
        EXPECT_EQ(info.Title(), u"Title");
        EXPECT_EQ(artist, u"Artist 1") << texts;
        EXPECT_EQ(info.TrackNumber(), u"4");
        EXPECT_EQ(info.Genre(), u"A genre past the units the block was made for");
        EXPECT_EQ(info.Comment(), longest);
        EXPECT_EQ(info.Lyrics(), lyrics);
        TKUBFileInfo copy;
        copy.Assign(&info);
        copy.SetArtist(u"Artist of the copy");
        EXPECT_EQ(info.Artist(), u"Artist 1");
        EXPECT_EQ(copy.Genre(), info.Genre());
        info.Clear();
        EXPECT_TRUE(info.IsEmpty());
        // The copy still holds its texts after the source has let go of them.
        EXPECT_EQ(copy.Title(), u"Title");
    }
}

TEST(FileInfo, CopiesChangeApart)
{
    // Each way of changing a copy's texts, applied to a copy of one source.
    TKUBFileInfo other;
    other.SetTitle(u"Other title");
    other.SetGenre(u"Other genre");
    // Each change runs on a fresh copy. Merge leaves the title, as "Other title" is the shorter
    // one, and fills the empty genre; generalize drops the title, as the two differ.
    const std::pair<const char*, std::function<void(TKUBFileInfo&)>> changes[] = {
        {"set", [](TKUBFileInfo& A) { A.SetTitle(u"Changed title"); }},
        {"clear", [](TKUBFileInfo& A) { A.Clear(); }},
        {"merge", [&](TKUBFileInfo& A) { A.Merge(&other, true); }},
        {"generalize", [&](TKUBFileInfo& A) { A.Generalize(&other); }},
    };
    for (const auto& [name, change] : changes) {
        TKUBFileInfo source;
        source.SetTitle(u"A title longer than a short string");
        source.SetAlbum(u"An album");
        TKUBFileInfo copy;
        copy.Assign(&source);
        // Cloned from the copy before it changes, so three records can share the same texts when
        // the change comes.
        std::unique_ptr<TKUBCustomFileInfo> clone(copy.Clone());
        change(copy);
        // Makes sure the change did something. Title and genre are tested together because merge
        // alters the genre alone.
        EXPECT_FALSE(copy.Title() == source.Title() && copy.Genre() == source.Genre()) << name;
        for (const TKUBCustomFileInfo* unchanged : std::initializer_list<const TKUBCustomFileInfo*>{&source, clone.get()}) {
            EXPECT_EQ(unchanged->Title(), u"A title longer than a short string") << name;
            EXPECT_EQ(unchanged->Album(), u"An album") << name;
            EXPECT_EQ(unchanged->Genre(), u"") << name;
        }
        // The source changes apart from its copies too.
        source.SetAlbum(u"Another album");
        EXPECT_EQ(clone->Album(), u"An album") << name;
    }
}

TEST(FileInfo, MergeWeighsCharacterRangeThenLength)
{
    // Characters beyond the Latin range win first, so "Привет" stays against the longer "Privet
    // world". Only between texts of the same range does the longer one win, and an empty text
    // never replaces a filled one.
    struct Case {
        const char16_t* own;
        const char16_t* source;
        const char16_t* merged;
    } cases[] = {
        {u"Privet mir", u"Привет mir", u"Привет mir"},
        {u"Привет", u"Privet world", u"Привет"},
        {u"Short", u"Short and long", u"Short and long"},
        {u"Long enough", u"Long", u"Long enough"},
        {u"", u"Fill", u"Fill"},
        {u"Keep", u"", u"Keep"},
    };
    for (const Case& c : cases) {
        TKUBFileInfo own, source;
        own.SetTitle(c.own);
        source.SetTitle(c.source);
        own.Merge(&source, true);
        EXPECT_EQ(own.Title(), c.merged) << StringToUtf8(c.own);
    }
    // A single-byte source only fills empty fields.
    struct TAnsiInfo : TKUBFileInfo {
        // Marks the source as single-byte text, whose characters may have been lost, so its longer
        // title doesn't replace "Short".
        bool IsAnsiEncoding() const override { return true; }
    } ansi;
    ansi.SetTitle(u"Short and longer");
    ansi.SetAlbum(u"Album");
    TKUBFileInfo own;
    own.SetTitle(u"Short");
    own.Merge(&ansi, true);
    EXPECT_EQ(own.Title(), u"Short");
    EXPECT_EQ(own.Album(), u"Album");
}

TEST(FileInfo, GeneralizeKeepsWhatBothShare)
{
    TKUBFileInfo a, b;
    a.SetGenre(u"Rock");
    b.SetGenre(u"ROCK");
    a.SetTitle(u"One");
    b.SetTitle(u"Two");
    a.SetBPM(120);
    b.SetBPM(121);
    a.Generalize(&b);
    // Compared without regard to case, and the record's own spelling is kept.
    EXPECT_EQ(a.Genre(), u"Rock");
    EXPECT_EQ(a.Title(), u"");
    // 120 and 121 differ, so the tempo falls back to 0, the value for none.
    EXPECT_EQ(a.BPM(), 0);
    TComPtr<IKUBImageContainer> art1(New<TKUBImageContainer>()), art2(New<TKUBImageContainer>());
    art1->SetDataSize(4);
    art2->SetDataSize(4);
    a.SetAlbumArt(art1.Get());
    b.SetAlbumArt(art2.Get());
    a.Generalize(&b);
    EXPECT_EQ(a.AlbumArt(), art1.Get()); // the same bytes
    // The record holds the container itself and not a copy, so resizing it here changes what b
    // offers to the next comparison.
    art2->SetDataSize(5);
    a.Generalize(&b);
    EXPECT_EQ(a.AlbumArt(), nullptr);
}

TEST(FileInfo, ClearAndIsEmpty)
{
    TKUBFileInfo info;
    info.SetFileName(u"/x/y.mp3");
    // A file name alone doesn't count as content, and Clear below leaves it in place.
    EXPECT_TRUE(info.IsEmpty());
    info.CustomFields().Add("A", "1");
    EXPECT_FALSE(info.IsEmpty());
    info.SetTitle(u"t");
    info.StreamInfo.BitRate = 1;
    info.Clear();
    EXPECT_TRUE(info.IsEmpty());
    EXPECT_EQ(info.StreamInfo.BitRate, 0u);
    EXPECT_EQ(info.FileName(), u"/x/y.mp3");
}

TEST(FileInfo, CustomFieldsFindTheLastOfAName)
{
    TKUBFileInfo info;
    info.CustomFields().Add("MOOD", "first");
    info.CustomFields().Add("mood", "second");
    EXPECT_EQ(info.CustomFields().Find("Mood"), 1);
    EXPECT_EQ(info.CustomFields().GetValue("MOOD"), "second");
    info.CustomFields().Remove("MOOD");
    // Names match in any case, and only the last match is removed, so the first value comes back
    // into view.
    ASSERT_EQ(info.CustomFields().Count(), 1);
    EXPECT_EQ(info.CustomFields().Items(0).Value, "first");
}

TEST(FileInfo, TitleUtilities)
{
    TKUBFileInfo info;
    info.SetFileName(u"/music/Artist - Song.mp3");
    info.SetTitle(u"my radio");
    EXPECT_TRUE(TKUBFileInfoUtils::IsDefaultTitle(&info));
    // The file's full path counts as a default title in any case, just as the fixed text above
    // does.
    info.SetTitle(u"/MUSIC/artist - song.mp3");
    EXPECT_TRUE(TKUBFileInfoUtils::IsDefaultTitle(&info));
    info.SetTitle(u"Song");
    EXPECT_FALSE(TKUBFileInfoUtils::IsDefaultTitle(&info));
    // With no artist or title to show, the file name without folder and extension is used.
    EXPECT_EQ(TKUBFileInfoUtils::GetFileTitle(u"/m/x.mp3", u"", u""), u"x");
    EXPECT_EQ(TKUBFileInfoUtils::GetFileTitle(u"/m/x.mp3", u"A", u"T"), u"A - T");
    UnicodeString artist, title;
    // The name is split at " - " once the folder and extension are off.
    ASSERT_TRUE(TKUBFileInfoUtils::ExtractArtistAndTitleFromFileName(info.FileName(), artist, title));
    EXPECT_EQ(artist, u"Artist");
    EXPECT_EQ(title, u"Song");
}

TEST(FileInfo, FileDatesOfAMissingFileAreZero)
{
    TKUBFileInfo info;
    info.SetFileName(u"/nonexistent/file.mp3");
    // A file that can't be found gives 0 for both dates, and asking for them doesn't throw.
    EXPECT_EQ(info.FileDateOfModification(), 0);
    EXPECT_EQ(info.FileDateOfCreation(), 0);
}
