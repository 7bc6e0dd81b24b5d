/*
 * Checks playlist entries and playlist summaries through their public setters, getters and config
 * calls. A small entry subclass counts the notifications that SetFileName triggers, so the entry
 * tests can check both the stored state and whether a change was reported. The summary test saves
 * to an in-memory INI object, loads it back, then goes on to format and combine the same summary,
 * so its later steps depend on the values set earlier.
 */
#include <gtest/gtest.h>

#include "NUX/Base/NUX.FileFormats.INI.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "Playlists/ORVO.Playlists.Types.h"

namespace {
// Counts name changes and still forwards them to the base class, while flag changes are recorded
// without calling the base.
class TTypesTestEntry : public TORVOPlaylistCustomItem {
    DECLARE_CLASS(TTypesTestEntry, TORVOPlaylistCustomItem)
public:
    std::vector<Byte> FlagsChanged;
    int NamesChanged = 0;

protected:
    void FileNameChanged() override
    {
        ++NamesChanged;
        TORVOPlaylistCustomItem::FileNameChanged();
    }
    void FlagChanged(TORVOPlaylistItemFlag AFlag) override { FlagsChanged.push_back(AFlag); }
};
IMPLEMENT_CLASS(TTypesTestEntry)

using TTypesTestEntryPtr = std::unique_ptr<TTypesTestEntry, void (*)(TObject*)>;
// Objects made with New are released through Free, so the pointer carries Free as its deleter
// instead of using delete.
TTypesTestEntryPtr NewTypesTestEntry() { return TTypesTestEntryPtr(New<TTypesTestEntry>(), &Free); }
} // namespace

TEST(PlaylistEntryRecordTest, NamesCompareAndHashExactly)
{
    auto entry = NewTypesTestEntry();
    EXPECT_TRUE(entry->IsActive());
    EXPECT_FALSE(entry->IsDead());
    entry->SetFileName(u"/Music/A.mp3");
    // Kept as the hash of the first name; the rename further down is compared with it.
    const Cardinal hash = entry->FileNameHash();
    EXPECT_EQ(hash, TORVOPlaylistCustomItem::CalculateFileNameHash(u"/Music/A.mp3"));
    EXPECT_NE(hash, TORVOPlaylistCustomItem::CalculateFileNameHash(u"/music/a.mp3"));
    EXPECT_TRUE(entry->IsFileNameEqual(u"/Music/A.mp3", hash));
    // The hash passed in matches the entry's, yet the answer is false: an equal hash alone doesn't
    // make the names equal.
    EXPECT_FALSE(entry->IsFileNameEqual(u"/Music/a.mp3", hash));

    // Another letter case is another file; the same name changes nothing.
    entry->SetFileName(u"/Music/A.mp3");
    EXPECT_EQ(entry->NamesChanged, 1);
    entry->SetFileName(u"/Music/a.mp3");
    EXPECT_EQ(entry->NamesChanged, 2);
    EXPECT_NE(entry->FileNameHash(), hash);
    // Relative parts are resolved; URLs are kept as they are.
    entry->SetFileName(u"/Music/x/../b.mp3");
    EXPECT_EQ(entry->FileName(), u"/Music/b.mp3");
    EXPECT_FALSE(entry->IsURL());
    entry->SetFileName(u"http://radio.example/./live");
    EXPECT_EQ(entry->FileName(), u"http://radio.example/./live");
    EXPECT_TRUE(entry->IsURL());
    // Of all the names set above, only the URL flips the flag, so exactly one notification is
    // expected; setting a flag to the value it already has reports nothing.
    EXPECT_EQ(entry->FlagsChanged, (std::vector<Byte>{pifIsURL}));
}

// The flag is taken from the name as given, before its expansion: the same
// as the stored name's for every kind of name.
TEST(PlaylistEntryRecordTest, TheURLFlagFollowsTheStoredName)
{
    const std::u16string_view names[] = {
        u"/music/./a.mp3", u"./a.mp3", u"a/./b.mp3", u"../x/./y.mp3", u"http://radio.example/./live",
        u"file:///./a.mp3", u"cd:\\./1", u"cd:\\\\./1", u"x:/./a", u"./http://h/a", u"http:/./a", u"a.mp3", u"1a://./b",
        u"-a://./b", u"", u"./"};
    // One entry takes all the names in turn, so a flag left over from an earlier name would show
    // up as a mismatch.
    auto entry = NewTypesTestEntry();
    for (std::u16string_view name : names) {
        entry->SetFileName(UnicodeString(name));
        EXPECT_EQ(entry->IsURL(), WideIsURL(entry->FileName())) << StringToUtf8(UnicodeString(name));
        EXPECT_EQ(entry->IsURL(), WideIsURL(name)) << StringToUtf8(UnicodeString(name));
    }
}

TEST(PlaylistEntryRecordTest, AssigningCopiesTheSwitchAndTheFreeTextOnlyFromEntries)
{
    auto entry = NewTypesTestEntry();
    entry->SetIsActive(false);
    entry->SetIsDead(true);
    entry->SetCustom(u"note");
    entry->SetTitle(u"Song");
    auto copy = NewTypesTestEntry();
    copy->Assign(entry.get());
    EXPECT_FALSE(copy->IsActive());
    // The source was marked dead, but that state stays behind when the entry is assigned.
    EXPECT_FALSE(copy->IsDead());
    EXPECT_EQ(copy->Custom(), u"note");
    EXPECT_EQ(copy->Title(), u"Song");
    // A plain record clone, not an entry.
    std::unique_ptr<TKUBCustomFileInfo, void (*)(TObject*)> clone(entry->Clone(), &Free);
    EXPECT_EQ(clone->ClassType(), TKUBCustomFileInfo::StaticClass());
    EXPECT_EQ(clone->Title(), u"Song");
}

TEST(PlaylistSummaryTest, KeysTextAndSums)
{
    TORVOPlaylistSummary summary;
    EXPECT_EQ(summary.PlaybackCursor, -1);
    summary.ID = u"{ID}";
    summary.Name = u"Mix";
    summary.ContentFiles = 3;
    summary.ContentDuration = 61000;
    summary.ContentSize = 2048;
    summary.PlaybackCursorAutoBookmark = 1.5;
    summary.Preimage = true;
    std::unique_ptr<TNUXIniFile, void (*)(TObject*)> ini(New<TNUXIniFile>(), &Free);
    summary.ConfigSave(ini.get(), u"Summary");
    // The whole section is compared as text, so key order, booleans as 0 or 1 and the absence of a
    // ReadOnly key all matter.
    EXPECT_EQ(ini->GetSectionData(u"Summary"),
              u"ID={ID}\r\nName=Mix\r\nNameIsAutoSet=0\r\nContentDuration=61000\r\nContentFiles=3\r\n"
              u"ContentSize=2048\r\nPlaybackCursor=-1\r\nPlaybackCursorAutoBookmark=1.5\r\nPreimage=1");
    TORVOPlaylistSummary loaded;
    // A value other than the default, so the -1 expected below can only come from loading.
    loaded.PlaybackCursor = 7;
    loaded.ConfigLoad(ini.get(), u"Summary");
    EXPECT_EQ(loaded.ContentDuration, 61000);
    EXPECT_EQ(loaded.PlaybackCursor, -1);
    EXPECT_FLOAT_EQ(loaded.PlaybackCursorAutoBookmark, 1.5f);
    EXPECT_TRUE(loaded.Preimage);
    EXPECT_FALSE(loaded.ReadOnly);
    // Loading from a section that doesn't exist resets the fields: the name "Mix" from the
    // previous load becomes empty.
    loaded.ConfigLoad(ini.get(), u"Missing");
    EXPECT_EQ(loaded.PlaybackCursor, -1);
    EXPECT_TRUE(loaded.Name.empty());

    // Durations are in milliseconds: 61000 is 61 seconds, shown as 01:01 in the last two fields.
    EXPECT_EQ(summary.ToString(), u"3 / 00:00:01:01 / " + FormatFileSize(2048));
    summary.ContentDuration = 500;
    // Half a second shows as one full second, while zero below stays zero.
    EXPECT_EQ(summary.ToString(), u"3 / 00:00:00:01 / " + FormatFileSize(2048));
    summary.ContentDuration = 0;
    summary.ContentSize = 3LL << 30;
    EXPECT_EQ(summary.ToString(), u"3 / 00:00:00:00 / " + FormatFileSize(3LL << 30));
    // 3 << 30 is 3221225472 bytes, too large for a signed 32-bit integer, and is still shown in
    // MB.
    EXPECT_TRUE(FormatFileSize(3LL << 30).ends_with(u" MB"));

    // Starts as a full copy, so Combine has to double the sums (3 + 3 files) and also clear the
    // copied name and Preimage flag.
    TORVOPlaylistSummary total = summary;
    total.Combine(summary);
    EXPECT_EQ(total.ContentFiles, 6);
    EXPECT_EQ(total.ContentSize, 6LL << 30);
    EXPECT_TRUE(total.Name.empty());
    EXPECT_FALSE(total.Preimage);
    EXPECT_EQ(total.PlaybackCursor, -1);
}
