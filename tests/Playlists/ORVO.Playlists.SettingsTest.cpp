/*
 * Tests for playlist settings that come in groups, which a playlist takes either from the global
 * object or from its own values. A flag for each of the layout, grouping and formatting groups
 * decides which source the getters read. Recorders note the change sets sent to listeners as bit
 * masks: 1 for layout, 2 for grouping, 4 for formatting, 8 for saving absolute paths and 16 for
 * sorting dropped lists. The last test covers what is written to and read from an INI section.
 */
#include <gtest/gtest.h>

#include <vector>

#include "NUX/Base/NUX.FileFormats.INI.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "platform/vcl/Controls.h"
#include "Playlists/ORVO.Playlists.Settings.h"

namespace {

// Records the change sets a settings object sends.
class TSettingsRecorder : public TNUXInterfacedObject, public virtual IORVOPlaylistSettingsListener {
    DECLARE_CLASS(TSettingsRecorder, TNUXInterfacedObject)
public:
    // Keeps one number per call, so the tests can check both how often a listener was called and
    // which groups each call named.
    void SettingsChanged(TORVOPlaylistSettingsChanges AChanges) override { Heard.push_back(AChanges.Bits()); }
    std::vector<UInt64> Heard;
};

IMPLEMENT_CLASS(TSettingsRecorder, [](TClassBuilder<TSettingsRecorder>& c) {
    c.Implements<IORVOPlaylistSettingsListener>();
})

class PlaylistSettingsTest : public testing::Test {
protected:
    void SetUp() override { StartUnits({&ORVOPlaylistsSettingsUnit}); }
    void TearDown() override
    {
        // Freed before the units stop, while the global settings the objects read from are still
        // there.
        for (TORVOPlaylistSettings* settings : Own)
            Free(settings);
        StopUnits();
    }
    // A playlist's settings with a recorder subscribed.
    TORVOPlaylistSettings* NewSettings(TSettingsRecorder* ARecorder)
    {
        TORVOPlaylistSettings* settings = New<TORVOPlaylistSettings>();
        settings->ListenerAdd(ARecorder);
        Own.push_back(settings);
        return settings;
    }

    std::vector<TORVOPlaylistSettings*> Own;
};

} // namespace

TEST_F(PlaylistSettingsTest, APlaylistTakesTheGlobalGroupsUntilItsUseGlobalFlagIsCleared)
{
    TORVOPlaylistCommonSettings* global = PlaylistCommonSettings();
    TComPtr<TSettingsRecorder> heard(New<TSettingsRecorder>());
    TORVOPlaylistSettings* own = NewSettings(heard.Get());
    // 2047 is the eleven lowest bits set. The flags for using the global groups are among them, so
    // a new playlist starts out with the global values.
    EXPECT_EQ(own->Flags(), 2047);
    EXPECT_TRUE(own->GroupMode());
    EXPECT_FALSE(own->MergeGroups());
    EXPECT_EQ(own->FormatMainLine(), u"%IF(%Artist,%Artist - %Title,%Title)");
    EXPECT_EQ(own->FormatSecondLine(), u"%FileFormat :: %SampleRate, %BitRate, %FileSize");
    EXPECT_EQ(own->GroupFormatLine(), u"%FileDir");

    // The own bits and strings wait behind the global ones.
    own->SetFlag(psfShowColumnNumbers, false);
    own->SetFormatMainLine(u"%Title");
    // Changes to the own values are reported even while the global ones hide them: 1 for the
    // column numbers, 4 for the main line.
    EXPECT_EQ(heard->Heard, (std::vector<UInt64>{1, 4}));
    EXPECT_TRUE(own->ShowColumnNumbers());
    EXPECT_EQ(own->FormatMainLine(), global->FormatMainLine());
    // Clearing the flag brings out the value set earlier, so ShowColumnNumbers turns false without
    // being set again. The flag's own change is reported as a layout change.
    own->SetFlag(psfUseGlobalLayoutSettings, false);
    EXPECT_EQ(heard->Heard.back(), 1u);
    EXPECT_FALSE(own->ShowColumnNumbers());

    // Global changes reach the playlist only for groups it takes from there.
    heard->Heard.clear();
    global->SetFlag(psfShowColumnMark, false);       // layout: own now
    global->SetFormatSecondLine(u"%FileName");        // formatting: global
    own->SetFlag(psfUseGlobalFormattingSettings, false);
    // Clearing the flag has itself sent a formatting change, which must not mix with the global
    // changes checked next.
    heard->Heard.clear();
    global->SetFormatSecondLine(u"%FileSize");
    global->SetSortDroppedList(false);
    global->SetSaveAbsolutePaths(false);
    global->SetFlag(psfMergeGroups, true);
    // The new second line (4) is missing, since formatting is now the playlist's own. Dropped
    // lists (16), absolute paths (8) and grouping (2), which is still global, arrive in the order
    // they were set.
    EXPECT_EQ(heard->Heard, (std::vector<UInt64>{16, 8, 2}));
    EXPECT_TRUE(own->MergeGroups());
    EXPECT_EQ(own->FormatSecondLine(), PlaylistDefaultFormatSecondLine);
}

TEST_F(PlaylistSettingsTest, ChangesUnderTheLockAreSentOnceAndEqualValuesNever)
{
    TComPtr<TSettingsRecorder> heard(New<TSettingsRecorder>());
    TORVOPlaylistSettings* own = NewSettings(heard.Get());
    // Until EndUpdate the changes are gathered into one set: grouping twice and layout once give 2
    // | 2 | 1 = 3, sent in a single call.
    own->BeginUpdate();
    own->SetFlag(psfGroupMode, false);
    own->SetGroupFormatLine(u"%Album");
    own->SetFlag(psfShowColumnMark, false);
    EXPECT_TRUE(heard->Heard.empty());
    own->EndUpdate();
    EXPECT_EQ(heard->Heard, (std::vector<UInt64>{3}));
    own->SetFlag(psfGroupMode, false);
    own->SetGroupFormatLine(u"%Album");
    EXPECT_EQ(heard->Heard.size(), 1u);

    // Assign copies the own word and strings and reports the three groups.
    TComPtr<TSettingsRecorder> other(New<TSettingsRecorder>());
    TORVOPlaylistSettings* copy = NewSettings(other.Get());
    copy->Assign(own);
    EXPECT_EQ(copy->Flags(), own->Flags());
    // 1 + 2 + 4, one call naming all three groups, whichever of them really differ.
    EXPECT_EQ(other->Heard, (std::vector<UInt64>{7}));
}

TEST_F(PlaylistSettingsTest, StoredKeysAndDefaults)
{
    TORVOPlaylistCommonSettings* global = PlaylistCommonSettings();
    TComPtr<TSettingsRecorder> heard(New<TSettingsRecorder>());
    TORVOPlaylistSettings* own = NewSettings(heard.Get());
    std::unique_ptr<TNUXIniFile, void (*)(TObject*)> ini(New<TNUXIniFile>(), &Free);

    // A load that only changes the flag word reports nothing.
    ini->WriteInteger(u"S", u"Flags", 1 | 4096);
    own->ConfigLoad(ini.get(), u"S");
    EXPECT_TRUE(heard->Heard.empty());
    EXPECT_EQ(own->Flags(), 4097); // unknown bits stay
    own->ConfigSave(ini.get(), u"S");
    EXPECT_EQ(ini->GetSectionData(u"S"),
              u"Flags=4097\r\nFormatMainLine=%IF(%Artist,%Artist - %Title,%Title)\r\n"
              u"FormatSecondLine=%FileFormat :: %SampleRate, %BitRate, %FileSize\r\nGroupFormatLine=%FileDir");

    // A playlist that uses the global formatting saves the global strings.
    own->ConfigLoad(ini.get(), u"Empty");
    global->SetFormatMainLine(u"%Title");
    own->ConfigSave(ini.get(), u"P");
    EXPECT_EQ(ini->ReadString(u"P", u"FormatMainLine", {}), u"%Title");

    ini->SetSectionData(u"G", u"SaveAbsoluteFileNames=0\r\nAutoScanPlaylists=0\r\nScrollSpeedNormal=0\r\n"
                              u"ScrollSpeedFast=7\r\nShowInfoAboutSelectedFiles=0");
    TComPtr<TSettingsRecorder> common(New<TSettingsRecorder>());
    // Subscribed just around the load, so the count below covers the load and nothing else.
    global->ListenerAdd(common.Get());
    global->ConfigLoad(ini.get(), u"G");
    global->ListenerRemove(common.Get());
    EXPECT_EQ(common->Heard.size(), 1u) << "one report for the whole load";
    EXPECT_FALSE(global->SaveAbsolutePaths());
    EXPECT_FALSE(global->AutoScanPlaylists());
    // The section does not name this key or the next two checked, so their defaults apply: false
    // here, true for the other two.
    EXPECT_FALSE(global->DeleteStorageOnClosing());
    EXPECT_TRUE(global->SaveDefaultPlaylist());
    EXPECT_TRUE(global->SortDroppedList());
    EXPECT_FALSE(global->Viewer()->ShowInfoAboutSelected());
    // 0 lines per notch: the system's own setting.
    EXPECT_EQ(TNUXMouseWheel::ScrollLines, 0);
    EXPECT_EQ(TNUXMouseWheel::ScrollLinesAlt, 7);
    EXPECT_EQ(TNUXMouseWheel::ScrollLinesCtrl, 4);
    EXPECT_EQ(TNUXMouseWheel::GetScrollLines({}), Mouse.WheelScrollLines());

    // The main line is the default again although "%Title" was set above: section G has no such
    // key, and the load put the default in its place.
    global->ConfigSave(ini.get(), u"Out");
    EXPECT_EQ(ini->GetSectionData(u"Out"),
              u"Flags=2047\r\nFormatMainLine=%IF(%Artist,%Artist - %Title,%Title)\r\n"
              u"FormatSecondLine=%FileFormat :: %SampleRate, %BitRate, %FileSize\r\nGroupFormatLine=%FileDir\r\n"
              u"AutoScanPlaylists=0\r\nDeleteStorageOnClosing=0\r\nSaveAbsoluteFileNames=0\r\n"
              u"SaveDefaultPlaylist=1\r\nSortDroppedList=1\r\nScrollSpeedNormal=0\r\nScrollSpeedFast=7\r\n"
              u"ScrollSpeedVeryFast=4\r\nShowInfoAboutSelectedFiles=0");
    // These values are static and shared by the whole process, so they are put back for the tests
    // that run later.
    TNUXMouseWheel::ScrollLines = TNUXMouseWheel::ScrollLinesAlt = TNUXMouseWheel::ScrollLinesCtrl = 0;
}
