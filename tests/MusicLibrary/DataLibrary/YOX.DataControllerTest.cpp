// The data controller over a generated library: what the grouping node, the
// letter, the search text and the column filters select, its settings and
// bookmarks, and the rules of its view-side state.
#include <thread>

#include "tests/MusicLibrary/DataLibrary/YOXDataViewTestFixture.h"
#include "tests/support/TestErrors.h"

namespace {
using YOXDataControllerTest = YOXDataViewTest;

constexpr Integer LibraryRows = 50000;

// Joins the key names in the order ReadKeys delivers them, so one comparison checks which keys
// exist, that there are no others, and their order.
UnicodeString KeysOf(TNUXIniFile& ini, const UnicodeString& section)
{
    UnicodeString keys;
    ini.ReadKeys(section, [&](const UnicodeString& key) { keys += key + u";"; });
    return keys;
}
} // namespace

TEST_F(YOXDataControllerTest, EachSelectionEndsInOneTableFetchWithItsRows)
{
    Make({.Rows = LibraryRows});
    LoadDefaults();
    ASSERT_EQ(Controller->DataForTable()->RowCount(), LibraryRows);
    const Integer artists = TYOXGeneratedSource::ArtistCount;

    // Makes one selection, waits for the fetch to end and compares the table with the rows that
    // accept picks by row index. Earlier events are dropped first, so the counts belong to this
    // step. The selections build on each other: whatever a step does not reset still applies in
    // the next one.
    auto expectOneFetch = [&](const char* what, const std::function<void()>& select,
                              const std::function<bool(Integer)>& accept) {
        const Integer started = Dispatcher->Started();
        Recorder->Take();
        select();
        Dispatcher->WaitIdle();
        EXPECT_EQ(Dispatcher->Started() - started, 1) << what;
        EXPECT_EQ(Recorder->Count("FetchTableDataStarted new"), 1u) << what;
        EXPECT_EQ(Recorder->Count("FetchTableDataFinished"), 1u) << what;
        EXPECT_EQ(TableRows(), RowsWhere(accept)) << what;
    };
    // The recorder plays the grouping view: it selects the node again when
    // the grouping data changes.
    Recorder->OnGroupingDataChanged = [&] {
        // The stored path is looked up again in the current tree. This answer from the listener
        // must not cost a second fetch, as each step below still expects exactly one.
        Controller->SetGroupingFilter(
            Controller->DataForGroupingTree()->FindByPath(Controller->GroupingFilterPath()),
            Controller->GroupingFilterPathExcludeChildren());
    };

    // The generated rows go round the artists in turn, so artist 7 owns every row whose index
    // leaves the remainder 7.
    expectOneFetch("a node", [&] { Controller->SetGroupingFilter(ArtistNode(7), false); },
                   [&](Integer i) { return i % artists == 7; });
    expectOneFetch("all", [&] { Controller->SetGroupingFilter(nullptr, false); }, [](Integer) { return true; });
    // The artists' first letters go round the alphabet by artist number. C is the third letter, so
    // it stands for the artists whose number leaves the remainder 2 when divided by 26.
    expectOneFetch("a letter", [&] { Controller->SetAlphabeticIndex(u'C'); },
                   [&](Integer i) { return i % artists % 26 == 2; });
    // Letter 0 means all letters, just as a null node means the whole library.
    expectOneFetch("all letters", [&] { Controller->SetAlphabeticIndex(0); }, [](Integer) { return true; });
    expectOneFetch("a search text", [&] { Controller->SetSearchString(u"1234"); },
                   [](Integer i) { return RowMatches(i, u"1234"); });
    expectOneFetch("no search text", [&] { Controller->SetSearchString(u""); }, [](Integer) { return true; });
    // Several values in one column filter widen it: a row passes when its year is any of the
    // three.
    auto inYears = [](Integer i) {
        const Integer year = TYOXGeneratedSource::YearOf(i);
        return year == 1960 || year == 1961 || year == 2001;
    };
    expectOneFetch(
        "a column filter",
        [&] {
            TYOXFieldFilterByArray* years = Controller->GetFieldFilter(Source()->Year);
            years->AddValue(1960);
            years->AddValue(1961);
            years->AddValue(2001);
            // Adding the values starts nothing, so three additions and one request make the single
            // fetch that the step expects.
            Controller->FetchDataForTable(fdrNew);
        },
        inYears);
    // The node and the column filter narrow each other: a row has to satisfy both.
    expectOneFetch("a node under a column filter", [&] { Controller->SetGroupingFilter(ArtistNode(11), false); },
                   [&](Integer i) { return i % artists == 11 && inYears(i); });
    // Resetting the column filters leaves the node alone, so the rows of artist 11 remain.
    expectOneFetch("filters reset", [&] { Controller->ResetFieldFilters(); },
                   [&](Integer i) { return i % artists == 11; });
}

TEST_F(YOXDataControllerTest, TheSameSelectionFetchesNothingUnlessTableDataIsPending)
{
    Make();
    LoadDefaults();
    TYOXGroupingTreeNode* node = ArtistNode(3);
    Controller->SetGroupingFilter(node, false);
    Dispatcher->WaitIdle();
    const Integer started = Dispatcher->Started();
    Recorder->Take();
    // The same node with the same flag is recognised as no change, so there is neither an event
    // nor a task.
    Controller->SetGroupingFilter(node, false);
    EXPECT_TRUE(Recorder->Events.empty());
    EXPECT_EQ(Dispatcher->Started(), started);

    Controller->SetGroupingFilter(node, true); // excluding deeper levels is another selection
    Dispatcher->WaitIdle();
    // Only the first event is looked at, because those of the table fetch follow it. Artist number
    // 3 has the path "4\\", as the keys of the artists start at 1.
    EXPECT_EQ(Recorder->Take().front(), "GroupingSelectionChanged 4\\");

    std::unique_ptr<TYOXDataChanges> changes(New<TYOXDataChanges>());
    changes->Add(Source()->Title);
    Storage->DoDataChanged(changes.get()); // table data pending, not yet fetched
    EXPECT_EQ(Recorder->Take(), (std::vector<std::string>{"DataChanged Title"}));
    // The node and the flag are unchanged, but the pending table data keeps the call from being
    // skipped. The event is marked as forced to show that the selection itself is the same.
    Controller->SetGroupingFilter(node, true);
    Dispatcher->WaitIdle();
    EXPECT_EQ(Recorder->Take().front(), "GroupingSelectionChanged 4\\ forced");
}

TEST_F(YOXDataControllerTest, ALetterWithoutAnIndexIsOnlyStored)
{
    Make();
    LoadDefaults();
    EXPECT_TRUE(Controller->AlphabeticIndexAvailable());
    // A preset grouped by duration offers no letters, so the controller has no index field while
    // it is current.
    TYOXDataStorageGroupingTreePresetStandard* durations =
        Storage->GroupingTreePresets()->Add({Source()->Duration}, u"", {});
    Storage->SetGroupingTreePreset(durations);
    Dispatcher->WaitIdle();
    EXPECT_FALSE(Controller->AlphabeticIndexAvailable());
    EXPECT_EQ(Controller->AlphabeticIndexField(), nullptr);

    const Integer started = Dispatcher->Started();
    Recorder->Take();
    // The letter is kept as a setting but filters nothing here, so listeners are not told and the
    // table is not fetched.
    Controller->SetAlphabeticIndex(u'B');
    EXPECT_EQ(Controller->AlphabeticIndex(), u'B');
    EXPECT_TRUE(Recorder->Events.empty());
    EXPECT_EQ(Dispatcher->Started(), started);
}

TEST_F(YOXDataControllerTest, FieldFilters)
{
    Make();
    LoadDefaults();
    // Not every field has a column filter. Asking for a missing one raises an error instead of
    // returning null.
    EXPECT_EQ(ErrorOf<EListError>([&] { Controller->GetFieldFilter(Source()->Duration); }), u"Item not found");
    const Integer started = Dispatcher->Started();
    EXPECT_FALSE(Controller->CanResetFieldFilters());
    Controller->ResetFieldFilters();
    Controller->ResetFieldFilter(Source()->Year);
    EXPECT_EQ(Dispatcher->Started(), started) << "empty filters fetch nothing";

    // Both filters get a value without starting a task. The count taken above therefore shows that
    // emptying the two together costs one fetch, not one for each.
    Controller->GetFieldFilter(Source()->Year)->AddValue(1950);
    Controller->GetFieldFilter(Source()->Artist)->AddValue(1);
    EXPECT_TRUE(Controller->CanResetFieldFilter(Source()->Year));
    // Album does have a filter, but it is empty, so there is nothing to reset.
    EXPECT_FALSE(Controller->CanResetFieldFilter(Source()->Album));
    Controller->ResetFieldFilters();
    Dispatcher->WaitIdle();
    EXPECT_EQ(Dispatcher->Started() - started, 1) << "one fetch for all the emptied filters";
    EXPECT_FALSE(Controller->CanResetFieldFilters());
}

TEST_F(YOXDataControllerTest, FilterValuesComeFromTheGroupingFilterAlone)
{
    Make({.Rows = 3000});
    LoadDefaults();
    Controller->SetGroupingFilter(ArtistNode(0), false);
    // This text and the year below match no row, so the table ends up empty. If either of them
    // took part in collecting the filter values, the list of albums would be empty as well.
    Controller->SetSearchString(u"nothing matches this");
    Controller->GetFieldFilter(Source()->Year)->AddValue(1);
    Dispatcher->WaitIdle();
    // The caller owns the returned values.
    std::unique_ptr<TYOXUniqueValues> albums(Controller->FetchDataForFilter(Source()->Album));
    std::vector<Integer> indexes = albums->ToIntegerList();
    EXPECT_EQ(indexes, (std::vector<Integer>{1, 61, 121, 181, 241})) << "the albums of artist 0";
}

TEST_F(YOXDataControllerTest, GoingToAValueMakesAPresetForItsFieldAndSelectsItsNode)
{
    Make({.Rows = 1400});
    LoadDefaults();
    // No preset starts with the year, so one is made and becomes current. The node for 1960 can be
    // selected only once the tree of that preset has been fetched, so the value has to outlast the
    // fetch.
    Controller->SetGroupingFilter(Source()->Year, 1960);
    Dispatcher->WaitIdle();
    ASSERT_NE(Controller->GroupingTreePreset(), nullptr);
    EXPECT_EQ(Controller->GroupingTreePreset()->Name(), u"Year");
    EXPECT_EQ(Controller->GroupingFilterPath(), u"1960\\");
    EXPECT_EQ(TableRows(), RowsWhere([](Integer i) { return TYOXGeneratedSource::YearOf(i) == 1960; }));
}

TEST_F(YOXDataControllerTest, ATableThatLacksAFieldItsListenersNeedIsFetchedAgain)
{
    Make();
    LoadDefaults();
    const Integer started = Dispatcher->Started();
    Controller->RefreshTableFieldsLayout();
    // The table already holds the fields its listeners ask for, so the check ends without a fetch.
    EXPECT_EQ(Dispatcher->Started(), started);
    // The recorder now asks for one more field, which the loaded rows lack. They have to be read
    // again.
    Recorder->Required.push_back(Source()->Year);
    Controller->RefreshTableFieldsLayout();
    Dispatcher->WaitIdle();
    EXPECT_EQ(Dispatcher->Started() - started, 1);
    EXPECT_TRUE(Controller->DataForTable()->HasDataForField(Source()->Year));
}

TEST_F(YOXDataControllerTest, RequestsRefuseOtherThreads)
{
    Make();
    UnicodeString error;
    // The error is caught and turned into text inside the thread, because an exception that leaves
    // a std::thread ends the process. After join the text can be read without a lock.
    std::thread([&] { error = ErrorOf<Exception>([&] { Controller->FetchDataForTable(fdrNew); }); }).join();
    EXPECT_EQ(error, u"Must be called from main thread only");
    // The thread check comes before the request is recorded; otherwise a refused call would leave
    // table data pending.
    EXPECT_FALSE(Controller->Changes().Contains(dccTableData));
    EXPECT_EQ(Dispatcher->Started(), 0);
}

// --- Settings ------------------------------------------------------------------------

TEST_F(YOXDataControllerTest, DefaultsLeaveOnlyTheViewModeAndThePresetName)
{
    Make();
    TNUXIniFile ini;
    // A leftover from an earlier save. The controller has no bookmarks, so saving has to remove
    // this key instead of leaving it to come back on the next load.
    ini.WriteString(u"Lib.Bookmarks", u"Old", u"00");
    Controller->ConfigSave(&ini, u"Lib");
    // Settings at their default value are not written, so a missing key stands for the default
    // when loading.
    EXPECT_EQ(KeysOf(ini, u"Lib"), u"GroupingTreePreset;TableViewMode;");
    EXPECT_EQ(ini.ReadString(u"Lib", u"TableViewMode", {}), u"0");
    EXPECT_EQ(KeysOf(ini, u"Lib.Presets"), u"GroupingTree.Raw;");
    EXPECT_FALSE(ini.ExistsSection(u"Lib.Bookmarks")) << "the section goes before the bookmarks are written";
}

TEST_F(YOXDataControllerTest, SettingsComeBackIntoFreshObjects)
{
    Make({.Rows = LibraryRows});
    LoadDefaults();
    TYOXDataStorageGroupingTreePresetStandard* years =
        Storage->GroupingTreePresets()->Add({Source()->Year, Source()->Artist}, u"Years", {});
    Storage->SetGroupingTreePreset(years);
    Dispatcher->WaitIdle();
    Controller->SetGroupingFilter(Controller->DataForGroupingTree()->FindByPath(u"1953\\"), true);
    // Under a preset that starts with the year the index offers digits. 1953 begins with this one,
    // so the letter and the selected node agree.
    Controller->SetAlphabeticIndex(u'1');
    Controller->SetGroupingTreeCombineSingleLevels(false);
    Controller->SetTableViewMode(tvmAlbumThumbnails);
    Storage->TableFieldsForGroupDetails()->Add(Source()->Rating, fstAverage);
    // The stream goes to the bookmarks with Add, and the test does not free it afterwards.
    auto* mark = New<TMemoryStream>();
    mark->WriteBuffer("\x10\x20", 2);
    Controller->Bookmarks()->Add(u"{B1}", mark);
    Dispatcher->WaitIdle();
    TNUXIniFile ini;
    Controller->ConfigSave(&ini, u"Lib");
    EXPECT_EQ(ini.ReadString(u"Lib.Bookmarks", u"{B1}", {}), u"1020");
    EXPECT_EQ(ini.ReadString(u"Lib", u"GroupingFilter", {}), u"1953\\");
    // The letter is stored as its character code in decimal: 49 is the digit 1.
    EXPECT_EQ(ini.ReadString(u"Lib", u"AlphabeticIndex", {}), u"49");
    EXPECT_EQ(ini.ReadString(u"Lib", u"PackEmptyGroupingLevels", {}), u"0");
    EXPECT_EQ(ini.ReadString(u"Lib", u"GroupingFilterExcludeChildren", {}), u"1");

    // Copied now, because the preset belongs to the storage that the next Make replaces.
    const UnicodeString yearsID = years->ID();
    Make({.Rows = LibraryRows});
    const UnicodeString defaultID = Controller->GroupingTreePreset()->ID(); // built in: made anew
    Load(ini);
    UnicodeString presets;
    for (TYOXDataStorageGroupingTreePreset* preset : *Controller->GroupingTreePresets())
        presets += preset->Name() + u" " + preset->ID() + u";";
    // The user's preset keeps its stored ID. The built-in one is not loaded from the settings, so
    // it has the ID it got when this storage was made.
    EXPECT_EQ(presets, u"Default " + defaultID + u";Years " + yearsID + u";");
    EXPECT_EQ(Controller->GroupingTreePreset()->Name(), u"Years");
    EXPECT_EQ(Controller->GroupingFilterPath(), u"1953\\");
    EXPECT_TRUE(Controller->GroupingFilterPathExcludeChildren());
    EXPECT_EQ(Controller->AlphabeticIndex(), u'1');
    EXPECT_FALSE(Controller->GroupingTreeCombineSingleLevels());
    EXPECT_FALSE(Controller->DataForGroupingTree()->CombineSingleLevels);
    EXPECT_EQ(Controller->TableViewMode(), tvmAlbumThumbnails);
    // The two default fields come first, then the added one. The leading digit is the summary
    // type, here 1 for the average.
    EXPECT_EQ(Storage->TableFieldsForGroupDetails()->ToText(), u"0Artist;0Album;1Rating;");
    ASSERT_NE(Controller->Bookmarks()->Get(u"{B1}"), nullptr);
    EXPECT_EQ(Controller->Bookmarks()->Get(u"{B1}")->Size(), 2);
    EXPECT_EQ(TableRows(), RowsWhere([](Integer i) { return TYOXGeneratedSource::YearOf(i) == 1953; }));

    // Saving what was just loaded has to give the same text in all three sections, so no setting
    // is lost, reordered or rewritten by a round trip.
    TNUXIniFile again;
    Controller->ConfigSave(&again, u"Lib");
    for (const char16_t* section : {u"Lib", u"Lib.Presets", u"Lib.Bookmarks"})
        EXPECT_EQ(again.GetSectionData(section), ini.GetSectionData(section)) << StringToUtf8(section);
}

TEST_F(YOXDataControllerTest, BadSettingValuesAreDropped)
{
    struct Case {
        const char16_t* Letter;
        char16_t Expected;
    };
    // 65 is the code of A. 70000 does not fit a 16-bit character: cutting it down would give 4464,
    // so it has to be dropped instead. Dropped values leave 0, which means all letters.
    for (const Case& c : {Case{u"65", u'A'}, Case{u"70000", 0}, Case{u"-5", 0}, Case{u"x", 0}}) {
        Make();
        TNUXIniFile ini;
        ini.WriteString(u"Lib", u"AlphabeticIndex", c.Letter);
        // Not a known view mode, so the default mode stays.
        ini.WriteString(u"Lib", u"TableViewMode", u"7");
        ini.WriteString(u"Lib.Bookmarks", u"Good", u"0A0B");
        // An odd number of digits, characters that are not hex and an empty value each lose their
        // own bookmark, and the good one beside them still loads.
        ini.WriteString(u"Lib.Bookmarks", u"Odd", u"ABC");
        ini.WriteString(u"Lib.Bookmarks", u"NotHex", u"XY");
        ini.WriteString(u"Lib.Bookmarks", u"Empty", u"");
        Load(ini);
        EXPECT_EQ(Controller->AlphabeticIndex(), c.Expected) << StringToUtf8(c.Letter);
        EXPECT_EQ(Controller->TableViewMode(), tvmDefault);
        EXPECT_EQ(Controller->Bookmarks()->Count(), 1);
        EXPECT_NE(Controller->Bookmarks()->Get(u"Good"), nullptr);
    }
    // Checks the controller of the last round: with its letter dropped, the table shows the whole
    // library.
    EXPECT_EQ(TableRows(), RowsWhere([](Integer) { return true; }));

    // A letter the fetched tree does not offer falls back to all.
    Make();
    TYOXDataStorageGroupingTreePresetStandard* years = Storage->GroupingTreePresets()->Add({Source()->Year}, u"", {});
    TNUXIniFile ini;
    ini.WriteString(u"Lib", u"AlphabeticIndex", u"65");
    ini.WriteString(u"Lib", u"GroupingTreePreset", years->Name());
    // The preset has to be in the settings too, because loading drops user presets that are not
    // stored there. The name written above would then find nothing and select the first preset.
    Storage->GroupingTreePresets()->ConfigSave(&ini, u"Lib.Presets", u"GroupingTree.Raw");
    Load(ini);
    EXPECT_EQ(Controller->GroupingTreePreset()->Name(), u"Year");
    // The letter is a valid code this time, so it passes the load. It is given up once the tree of
    // years, whose index has digits, has arrived.
    EXPECT_EQ(Controller->AlphabeticIndex(), 0);
    EXPECT_EQ(Controller->DataForTable()->RowCount(), Source()->RowCount);
}
