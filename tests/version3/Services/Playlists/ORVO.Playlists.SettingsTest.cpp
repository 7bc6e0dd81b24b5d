/*
 * Checks which settings a playlist takes from the shared defaults, what its listeners hear when
 * either side changes, and how an item caches facts about its file. A settings test changes the
 * fixture's playlist or the object behind PlaylistCommonSettings(), then compares an effective
 * value or the masks a listener recorded. Changes to the defaults reach the listener through the
 * playlist, which filters them by its own flags. The item test at the end uses no fixture and
 * works on a real file in a temporary folder.
 */
#include "version3/Services/Playlists/ORVO.Playlists.Settings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/os/Files.h"
#include "tests/support/TestFolder.h"
#include "version3/Services/Playlists/ORVO.Playlists.Types.h"

namespace v3 {
namespace {

// Keeps the masks as plain bits in their order of arrival, so one comparison checks both how many
// reports came and what was in them. It lives on a test's stack while the playlist lives until
// TearDown, so a test has to call ListenerRemove before it returns.
class TRecordingListener : public TNUXUnknownObject, public virtual IORVOPlaylistSettingsListener {
public:
    void SettingsChanged(TORVOPlaylistSettingsChanges AChanges) override { Heard.push_back(AChanges.Bits()); }
    std::vector<UInt64> Heard;
};

// Deleter that lets a unique_ptr release an object made with New through Free instead of delete.
template <class T>
struct TFree {
    void operator()(T* A) const { Free(A); }
};
template <class T>
using TOwned = std::unique_ptr<T, TFree<T>>;

class V3PlaylistSettingsTest : public testing::Test {
protected:
    void SetUp() override { StartUnits({&ORVOPlaylistsSettingsUnit}); }
    void TearDown() override
    {
        // The playlist is freed while the settings unit is still running, so the order of these
        // two calls matters.
        Playlist.reset();
        StopUnits();
    }
    // The initializer runs with the fixture's construction, thus before SetUp starts the unit.
    TOwned<TORVOPlaylistSettings> Playlist{New<TORVOPlaylistSettings>()};
};

TEST_F(V3PlaylistSettingsTest, DefaultsAndTheEffectiveValues)
{
    TORVOPlaylistCommonSettings* defaults = PlaylistCommonSettings();
    // 2047 is 2^11 - 1: a new playlist has the eleven lowest flags set. psfMergeGroups is not
    // among them, because setting it to true counts as a change in the next test.
    EXPECT_EQ(Playlist->Flags(), 2047u);
    EXPECT_EQ(Playlist->FormatMainLine, u"%IF(%R,%R - %T,%T)");
    EXPECT_EQ(Playlist->FormatSecondLine, u"%E :: %H, %B, %S");
    EXPECT_EQ(Playlist->GroupFormatLine, u"%D");
    EXPECT_TRUE(defaults->IsDefault());
    EXPECT_FALSE(Playlist->IsDefault());

    // Both sides get a different line, so the result shows which one was read. While
    // psfDefaultFormatting is set the playlist's own "%R" is ignored; clearing the flag brings it
    // into force.
    defaults->FormatMainLine = u"%T";
    Playlist->FormatMainLine = u"%R";
    EXPECT_EQ(Playlist->GetEffectiveFormatMainLine(), u"%T");
    Playlist->SetFlag(psfDefaultFormatting, false);
    EXPECT_EQ(Playlist->GetEffectiveFormatMainLine(), u"%R");

    // The defaults now hold the opposite of the playlist's own two flags. View and grouping are
    // switched over by separate flags, so both have to be cleared before the playlist's own values
    // return.
    defaults->SetFlag(psfShowNumbers, false);
    defaults->SetFlag(psfMergeGroups, true);
    EXPECT_FALSE(Playlist->GetEffectiveFlag(psfShowNumbers));
    EXPECT_TRUE(Playlist->GetEffectiveGroupingFlag(psfMergeGroups));
    Playlist->SetFlag(psfDefaultView, false);
    Playlist->SetFlag(psfDefaultGrouping, false);
    EXPECT_TRUE(Playlist->GetEffectiveFlag(psfShowNumbers));
    EXPECT_FALSE(Playlist->GetEffectiveGroupingFlag(psfMergeGroups));
}

TEST_F(V3PlaylistSettingsTest, FlagsReportTheirKindOfChange)
{
    TRecordingListener listener;
    Playlist->ListenerAdd(&listener);
    // The rows run in order on one playlist, so each starts from the state the row before left.
    // View flags report 1, grouping flags 2 and the formatting flag 4. psfAutoName reports nothing
    // although it is set, as the check after the loop shows.
    const struct {
        Cardinal Flag;
        bool Value;
        std::vector<UInt64> Heard;
    } cases[] = {
        {psfShowDuration, false, {1}}, {psfShowDuration, false, {}}, // no change, no report
        {psfGroupItems, false, {2}},   {psfMergeGroups, true, {2}},
        {psfDefaultFormatting, false, {4}}, {psfShowMarks, false, {1}},
        {psfAutoName, true, {}},       {psfShowNumbers | psfShowSwitches, false, {}}, // not one bit of the table
    };
    for (const auto& c : cases) {
        listener.Heard.clear();
        Playlist->SetFlag(c.Flag, c.Value);
        EXPECT_EQ(listener.Heard, c.Heard) << c.Flag;
    }
    EXPECT_TRUE(Playlist->GetFlag(psfAutoName));
    listener.Heard.clear();
    TOwned<TORVOPlaylistSettings> other(New<TORVOPlaylistSettings>());
    // Assigning reports once for everything, 1 | 2 | 4 = 7, and puts the flags changed by the
    // table back to a new playlist's 2047.
    Playlist->Assign(other.get());
    EXPECT_EQ(listener.Heard, std::vector<UInt64>{7});
    EXPECT_EQ(Playlist->Flags(), 2047u);
    Playlist->ListenerRemove(&listener);
}

// A playlist hears only the defaults' changes that it takes from them.
TEST_F(V3PlaylistSettingsTest, ChangesOfTheDefaultsAreFiltered)
{
    TRecordingListener listener;
    Playlist->ListenerAdd(&listener);
    TORVOPlaylistCommonSettings* defaults = PlaylistCommonSettings();
    TOwned<TORVOPlaylistSettings> source(New<TORVOPlaylistSettings>());
    source->FormatMainLine = u"%T";
    const struct {
        Cardinal OwnFlagsCleared;
        UInt64 Heard; // from Assign (7) and then a content and common change (24)
    } cases[] = {
        {0, 7},
        {psfDefaultFormatting, 1 | 2},
        {psfDefaultView | psfDefaultGrouping, 4},
        {psfDefaultView | psfDefaultGrouping | psfDefaultFormatting, 0},
    };
    for (const auto& c : cases) {
        // All three flags are set or cleared in each round, so nothing carries over from the row
        // before. The reports this causes are thrown away by the clear below.
        for (Cardinal flag : {psfDefaultView, psfDefaultGrouping, psfDefaultFormatting})
            Playlist->SetFlag(flag, !(c.OwnFlagsCleared & flag));
        listener.Heard.clear();
        defaults->Assign(source.get());
        defaults->Changed({psContent, psCommon});
        // A report loses the bits the playlist does not take from the defaults: without default
        // formatting, 7 becomes 1 | 2 = 3. If nothing is left, as in the last row, no empty report
        // is sent. The content and common bits, 8 | 16 = 24, pass whatever the flags are.
        std::vector<UInt64> expected;
        if (c.Heard)
            expected.push_back(c.Heard);
        expected.push_back(8 | 16);
        EXPECT_EQ(listener.Heard, expected) << c.OwnFlagsCleared;
    }
    EXPECT_EQ(defaults->FormatMainLine, u"%T");
    Playlist->ListenerRemove(&listener);
}

TEST_F(V3PlaylistSettingsTest, ZoomIsKeptWithinItsRange)
{
    TRecordingListener listener;
    Playlist->ListenerAdd(&listener);
    TORVOPlaylistViewerSettings* viewer = PlaylistCommonSettings()->Viewer();
    int fired = 0;
    struct TCounter {
        int* Fired;
        void Changed(TObject*) { ++*Fired; }
    } counter{&fired};
    // Values outside 0.8 to 3.0 are moved to the nearer limit, not refused: 0.5 becomes 0.8 and 7
    // becomes 3.0.
    viewer->SetZoom(0.5f);
    EXPECT_EQ(viewer->Zoom(), 0.8f);
    viewer->SetZoom(7);
    EXPECT_EQ(viewer->Zoom(), 3.0f);
    EXPECT_EQ(listener.Heard, (std::vector<UInt64>{16, 16})); // the viewer's changes are common ones
    // Set only now, so the two changes above are not counted. The zoom already stands at its upper
    // limit, so asking for 3 or slightly more changes nothing and fires nothing.
    viewer->OnChanged = TNotifyEvent(&counter, &TCounter::Changed);
    viewer->SetZoom(3);
    viewer->SetZoom(3.00001f);
    EXPECT_EQ(fired, 0);
    viewer->SetZoom(1.5f);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(viewer->GetScrollSpeed(0), 2);
    EXPECT_EQ(viewer->GetScrollSpeed(1), 1);
    EXPECT_EQ(viewer->GetScrollSpeed(2), 4);
    Playlist->ListenerRemove(&listener);
}

// Records the two hooks separately: a new file name shows in Changes, a flag that really changed
// in States.
class TCountingItem : public TORVOPlaylistCustomItem {
public:
    int Changes = 0;
    std::vector<Byte> States;

protected:
    void DoChanged() override { ++Changes; }
    void StateChanged(Byte AFlag) override { States.push_back(AFlag); }
};

TEST(V3PlaylistCustomItemTest, NamesFlagsAndCachedDates)
{
    TTestFolder folder;
    const std::string path = folder.Native("Song.mp3");
    std::ofstream(path) << "x";
    TCountingItem item;
    EXPECT_TRUE(item.HasFlag(pifSwitch));
    EXPECT_TRUE(item.HasFlag(pifVisible));
    item.SetFileName(Utf8ToString(path));
    EXPECT_EQ(item.Changes, 1);
    const TDateTime modified = item.GetFileModificationDate();
    EXPECT_GT(modified, 0);
    EXPECT_GT(item.GetFileCreationDate(), 0);
    // The date on disk moves to 2001 but the item still answers with the earlier one, so it does
    // not look at the file again while its name stays the same.
    ASSERT_TRUE(FileSetDate(Utf8ToString(path), EncodeDate(2001, 1, 1)));
    EXPECT_EQ(item.GetFileModificationDate(), modified); // cached
    item.SetFileName(Utf8ToString(path));
    EXPECT_EQ(item.Changes, 1); // the same name
    // Another letter case is another file on this system.
    item.SetFileName(Utf8ToString(folder.Native("song.mp3")));
    EXPECT_EQ(item.Changes, 2);
    // The new name drops the cached date, and no file bears that name, so the answer is 0.
    EXPECT_EQ(item.GetFileModificationDate(), 0);

    const struct {
        const char16_t* Name;
        bool URL;
    } names[] = {{u"http://host/a.mp3", true}, {u"C:\\Music\\a.mp3", false}, {u"ab://", true},
                 {u"://x", false}, {u"1a://x", false}};
    for (const auto& n : names) {
        item.SetFileName(n.Name);
        EXPECT_EQ(item.HasFlag(pifURL), n.URL) << StringToUtf8(n.Name);
    }

    item.SetFlag(pifSwitch, false);
    item.SetFlag(pifSwitch, false);
    item.SetFlag(pifDead, true);
    // The second clearing of pifSwitch changed nothing and left no entry. An entry names the flag
    // only, not whether it was set or cleared.
    EXPECT_EQ(item.States, (std::vector<Byte>{pifSwitch, pifDead}));

    TORVOPlaylistCustomItem copy;
    copy.Assign(&item);
    EXPECT_FALSE(copy.HasFlag(pifSwitch));
    EXPECT_FALSE(copy.HasFlag(pifDead)); // only the switch is copied
    EXPECT_EQ(copy.FileName(), item.FileName());
}

} // namespace
} // namespace v3
