// The standard grouping-tree provider: levels, helpers per field kind, the
// node filters, its XML, and trees over a generated source checked against a
// grouping done by hand.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "MusicLibrary/DataLibrary/YOX.GroupingTree.StandardProvider.h"
#include "platform/os/Locale.h"
#include "platform/rtl/DateTime.h"
#include "tests/MusicLibrary/DataLibrary/YOXMemorySource.h"
#include "tests/support/TestErrors.h"

namespace {
// Compares what a tree built on the provider shows and selects with answers known in advance. A
// test writes rows into the in-memory library, adds levels or filter conditions to the provider,
// and then calls ReloadData so that the nodes reflect both. ByCaption looks nodes up by their
// text, and RowsOf turns a node back into row numbers by running the filter it builds over the
// same rows. The field helpers, the XML and the listeners are tested directly, without reading a
// tree.
struct YOXStandardProviderTest : ::testing::Test {
    // Members are destroyed in reverse order, so the tree goes before the library whose rows its
    // provider reads.
    TYOXTestLibrary Lib;
    TYOXGroupingTree Tree;
    // A plain pointer for calling the provider; SetUp hands the object to the tree through a
    // TComPtr.
    TYOXGroupingTreeDataStandardProvider* Provider = New<TYOXGroupingTreeDataStandardProvider>(Lib.Provider);

    void SetUp() override
    {
        // The tests compare captions as text, so the locale is fixed rather than taken from the
        // machine.
        SetUserLocale(u"en-US");
        Tree.SetProvider(TComPtr<IYOXGroupingTreeDataProvider>(Provider));
    }
    Variant& Cell(size_t row, TYOXField* field) { return Lib.Provider->Rows[row][size_t(field->Index())]; }
    void AddRow(std::initializer_list<std::pair<TYOXField*, Variant>> cells)
    {
        // An empty row goes in first and its cells are then written in place, so a test names just
        // the fields it needs.
        Lib.Provider->AddRow({});
        for (const auto& [field, value] : cells)
            Cell(Lib.Provider->Rows.size() - 1, field) = value;
    }
    // The rows the node's filter selects, by row number.
    std::set<size_t> RowsOf(TYOXGroupingTreeNode* node)
    {
        // The answer comes from the Id cells, not from counting, so a test must give each row an
        // Id equal to its row number. Passing false also takes what lies below the node: in the
        // folder test Music returns 0, 1 and 2, though no file is directly in it.
        TYOXFilter filter(Lib.Provider);
        node->AppendFilter(&filter, false);
        TYOXFields fields;
        fields.Add(Lib.Id);
        std::set<size_t> rows;
        Lib.Provider->PopulateData(
            [&](TYOXDataTableRow*& row) { rows.insert(size_t(row->Cells[size_t(Lib.Id->Index())].AsInt64())); },
            &filter, &fields);
        return rows;
    }
    // Reading Children loads the node if it has not been loaded yet. Two children with the same
    // caption would share one entry, so the size of the map counts distinct captions, not nodes.
    std::map<UnicodeString, TYOXGroupingTreeNode*> ByCaption(TYOXGroupingTreeNode* node)
    {
        std::map<UnicodeString, TYOXGroupingTreeNode*> nodes;
        for (TYOXGroupingTreeNode* child : node->Children())
            nodes[child->Caption()] = child;
        return nodes;
    }
    void Generate(size_t count);
};

// Expects an empty source: Id is the loop counter, and it equals the row number only when the
// first generated row is row 0.
void YOXStandardProviderTest::Generate(size_t count)
{
    // The fixed seed gives the same rows on every run, so a failure can be repeated.
    std::mt19937 random(45);
    const char16_t* const folders[] = {u"/Music/Rock/", u"/Music/Rock/Live/", u"/Music/Pop/", u"/Audio/Books/Deep/",
                                       u"/Music/", u"//server/share/"};
    // Values at or next to the bounds of the ranges, such as 59 and 59.5 or 3600 and 3601. About a
    // third of the rows draw from these lists, since purely random values would seldom hit a
    // bound.
    const Double durations[] = {0, 59, 59.5, 600, 1800, 3600, 3601, 7200};
    const Int64 sizes[] = {0, 3145728, 3145729, 10485760, 52428800, 104857600, 104857601, Int64(5) << 32};
    for (size_t i = 0; i < count; ++i) {
        // The cell holds the index of the name in the list, not the name, which is why the tests
        // compare through display values.
        Integer artist = Lib.Artists.GetIndex(u"Artist " + IntToStr(Integer(random() % 40)));
        Integer album = Lib.Albums.GetIndex(u"Album " + IntToStr(Integer(random() % 6)));
        Double duration = random() % 3 ? Double(random() % 5000) : durations[random() % 8];
        Int64 size = random() % 3 ? Int64(random() % 120000000) : sizes[random() % 8];
        UnicodeString path = folders[random() % 6] + IntToStr(Integer(i)) + u".mp3";
        AddRow({{Lib.Artist, artist},
                {Lib.Album, album},
                {Lib.Duration, duration},
                {Lib.Size, size},
                {Lib.Path, path},
                {Lib.Id, Int64(i)}});
    }
}
} // namespace

TEST_F(YOXStandardProviderTest, LevelsAndSortDirections)
{
    EXPECT_EQ(Provider->GetSortDirection(0), sdDefault); // no levels: nothing to sort
    EXPECT_TRUE(Provider->IsEmpty());
    // A null field adds no level, so the count below is 2 and level 0 is the artist.
    Provider->Add(nullptr, sdAscending);
    Provider->Add(Lib.Artist, sdAscending);
    Provider->Add(Lib.Album, sdDescending);
    EXPECT_EQ(Provider->LevelCount(), 2);
    EXPECT_EQ(Provider->GetSortDirection(0), sdAscending);
    // A level past the last one takes the direction of the last: index 5 answers with the album's,
    // as index 1 would. Trees can go deeper than the levels, because one path level gives nested
    // folders.
    EXPECT_EQ(Provider->GetSortDirection(5), sdDescending);
    // The index field is that of the first level. Artist qualifies, while Duration further down
    // gives null.
    EXPECT_EQ(Provider->GetAlphabeticIndexField(), Lib.Artist);
    TYOXFields fields;
    fields.Add(Lib.Album);
    EXPECT_TRUE(Provider->UsingOneOf(&fields));
    Provider->Clear();
    Provider->Add(Lib.Duration, sdAscending);
    EXPECT_EQ(Provider->GetAlphabeticIndexField(), nullptr);
    EXPECT_TRUE(Provider->CanShowAllData());
}

// A filter alone makes the provider non-empty, yet without a level there is nothing to group by,
// so the root stays without children even though a row matches.
TEST_F(YOXStandardProviderTest, AFilterWithoutLevelsGivesNoChildren)
{
    AddRow({{Lib.Year, 1}});
    Provider->Filter()->Add(Lib.Year, 1, ffoEquals);
    EXPECT_FALSE(Provider->IsEmpty());
    Tree.ReloadData();
    EXPECT_EQ(Tree.Children().Count(), 0);
}

// Alpha has rows 0 and 2 and beta has row 1. Album Two occurs under both artists, so its node
// under Alpha must select row 2 and not row 1, which works only if the artist's condition is part
// of the album's filter.
TEST_F(YOXStandardProviderTest, ArtistThenAlbum)
{
    Integer alpha = Lib.Artists.GetIndex(u"Alpha"), beta = Lib.Artists.GetIndex(u"beta");
    Integer one = Lib.Albums.GetIndex(u"One"), two = Lib.Albums.GetIndex(u"Two");
    AddRow({{Lib.Artist, alpha}, {Lib.Album, one}, {Lib.Id, Int64(0)}});
    AddRow({{Lib.Artist, beta}, {Lib.Album, two}, {Lib.Id, Int64(1)}});
    AddRow({{Lib.Artist, alpha}, {Lib.Album, two}, {Lib.Id, Int64(2)}});
    Provider->Add(Lib.Artist, sdAscending);
    Provider->Add(Lib.Album, sdAscending);
    Tree.ReloadData();
    auto artists = ByCaption(&Tree);
    ASSERT_EQ(artists.size(), 2u);
    TYOXGroupingTreeNode* a = artists[u"Alpha"];
    EXPECT_TRUE(a->HasChildren());
    // Knowing that there are children does not load them; that happens in the ByCaption call
    // below.
    EXPECT_FALSE(a->ChildrenLoaded());
    auto albums = ByCaption(a);
    ASSERT_EQ(albums.size(), 2u);
    EXPECT_FALSE(albums[u"One"]->HasChildren());
    EXPECT_EQ(RowsOf(albums[u"Two"]), std::set<size_t>{2});

    // The conditions of one node arrive as a single AND group, not as separate filters. The node's
    // own condition comes first and the parent's after it, so index 1 is the artist.
    TYOXFilter filter(Lib.Provider);
    albums[u"Two"]->AppendFilter(&filter, false);
    ASSERT_EQ(filter.Count(), 1);
    auto* conditions = dynamic_cast<TYOXFieldFilterGroup*>(filter.Filters(0));
    ASSERT_TRUE(conditions);
    EXPECT_EQ(conditions->Operation, fgoAND);
    ASSERT_EQ(conditions->Count(), 2);
    auto* artistCondition = static_cast<TYOXFieldFilter*>(conditions->Filters(1));
    EXPECT_EQ(artistCondition->Field(), Lib.Artist);
    EXPECT_EQ(artistCondition->Operation(), ffoEquals);
    // The condition compares the stored index of the artist, not its caption.
    EXPECT_EQ(artistCondition->Value, Variant(alpha));

    // The provider's own filter also limits which nodes are made: without album One, Alpha keeps
    // just Two. Nodes are looked up again after the reload instead of reusing the earlier
    // pointers.
    Provider->Filter()->Add(Lib.Album, one, ffoNotEquals);
    Tree.ReloadData();
    EXPECT_EQ(ByCaption(ByCaption(&Tree)[u"Alpha"]).size(), 1u);
    EXPECT_EQ(RowsOf(ByCaption(&Tree)[u"beta"]), std::set<size_t>{1});
}

// RangeOf and AppendFilter each decide where a value belongs, one for building nodes and one for
// selecting rows. They must agree, or a row would be counted under one node and listed under
// another.
TEST_F(YOXStandardProviderTest, RangesPlaceAndSelectBoundsOnce)
{
    TYOXGroupingTreeDataStandardProviderDurationFieldHelper durations(Lib.Duration, nullptr);
    TYOXGroupingTreeDataStandardProviderFileSizeFieldHelper sizes(Lib.Size, nullptr);
    // Upper bounds belong to the lower range: 59 is in range 0 and 600 in range 1, while 59.5 is
    // already past the first bound. Values outside the bounds are not dropped: -3 falls into the
    // first range and 5e12 into the last.
    const std::pair<Variant, Integer> durationCases[] = {{-3, 0}, {59, 0}, {59.5, 1}, {600, 1}, {3600, 3}, {3601, 4},
                                                         {5e12, 4}};
    for (const auto& [value, range] : durationCases)
        EXPECT_EQ(durations.RangeOf(value), range) << StringToUtf8(VarToStr(value));
    // One byte decides here: 3145728 is still in range 0 and 3145729 is in range 1.
    const std::pair<Variant, Integer> sizeCases[] = {{Int64(3145728), 0}, {Int64(3145729), 1},
                                                     {Int64(104857601), 4}};
    for (const auto& [value, range] : sizeCases)
        EXPECT_EQ(sizes.RangeOf(value), range);
    EXPECT_EQ(durations.GetDisplayValue(1), u" 1 - 10 min");

    // Each value passes the filter of its own range only.
    for (const auto& [value, range] : durationCases)
        for (Integer i = 0; i < 5; ++i) {
            // The row is built by hand with just the duration cell set, so the outcome depends on
            // this one condition. Seven values against five ranges must pass exactly seven times,
            // once for each value.
            TYOXFieldFilterGroup group(Lib.Provider);
            durations.AppendFilter(&group, i, false);
            TYOXDataTableRow row(Lib.Provider->FieldCount());
            row.Cells[size_t(Lib.Duration->Index())] = value;
            EXPECT_EQ(group.CanShow(&row), i == range) << StringToUtf8(VarToStr(value)) << " in " << i;
        }
}

TEST_F(YOXStandardProviderTest, DaysOfADateTime)
{
    AddRow({{Lib.Added, EncodeDateTime(2020, 5, 17, 8, 0, 0, 0)}, {Lib.Id, Int64(0)}});
    AddRow({{Lib.Added, EncodeDateTime(2020, 5, 17, 23, 59, 0, 0)}, {Lib.Id, Int64(1)}});
    // Midnight opens its own day. A filter that included the end of the 17th would list this row
    // under both days.
    AddRow({{Lib.Added, EncodeDateTime(2020, 5, 18, 0, 0, 0, 0)}, {Lib.Id, Int64(2)}});
    Provider->Add(Lib.Added, sdAscending);
    Tree.ReloadData();
    EXPECT_EQ(Tree.Count(), 2);
    auto days = ByCaption(&Tree);
    ASSERT_TRUE(days.count(u"2020.05.17"));
    EXPECT_EQ(RowsOf(days[u"2020.05.17"]), (std::set<size_t>{0, 1}));
    EXPECT_EQ(RowsOf(days[u"2020.05.18"]), std::set<size_t>{2});

    // Days before 1899-12-30 count down from 0, with the time as a fraction.
    AddRow({{Lib.Added, -1.25}, {Lib.Id, Int64(3)}});
    // The day is the whole part, cut towards zero. So -1.25 is day -1 at 6:00, and both -0.5 and
    // 0.5 are noon of day 0. Rounding down would put -1.25 on day -2 and split the other two.
    AddRow({{Lib.Added, -0.5}, {Lib.Id, Int64(4)}});
    AddRow({{Lib.Added, 0.5}, {Lib.Id, Int64(5)}});
    Tree.ReloadData();
    days = ByCaption(&Tree);
    ASSERT_TRUE(days.count(u"1899.12.29"));
    EXPECT_EQ(RowsOf(days[u"1899.12.29"]), std::set<size_t>{3});
    EXPECT_EQ(RowsOf(days[u""]), (std::set<size_t>{4, 5})); // day 0 has no caption
}

TEST_F(YOXStandardProviderTest, FoldersOfFileNames)
{
    AddRow({{Lib.Path, u"/Music/Rock/a.mp3"}, {Lib.Id, Int64(0)}});
    AddRow({{Lib.Path, u"/Music/Pop/b.mp3"}, {Lib.Id, Int64(1)}});
    AddRow({{Lib.Path, u"/Music/Pop/c.mp3"}, {Lib.Id, Int64(2)}});
    Provider->Add(Lib.Path, sdAscending);
    Tree.ReloadData();
    // One level on the path field still gives a nested tree: Music on top, with Rock and Pop below
    // it.
    ASSERT_EQ(Tree.Count(), 1);
    TYOXGroupingTreeNode* music = Tree.Children()[0];
    EXPECT_EQ(music->Caption(), u"Music");
    EXPECT_EQ(ByCaption(music).size(), 2u);
    EXPECT_EQ(RowsOf(ByCaption(music)[u"Pop"]), (std::set<size_t>{1, 2}));
    EXPECT_EQ(RowsOf(music), (std::set<size_t>{0, 1, 2}));

    TYOXFilter direct(Lib.Provider);
    // Passing true asks for the folder itself, where RowsOf passes false. The value ends with a
    // slash, and Value2 is 1 in this case.
    music->AppendFilter(&direct, true);
    auto* folder = static_cast<TYOXFieldFilter*>(static_cast<TYOXFieldFilterGroup*>(direct.Filters(0))->Filters(0));
    EXPECT_EQ(folder->Value, Variant(u"/Music/"));
    EXPECT_EQ(folder->Value2(), Variant(1));
}

TEST_F(YOXStandardProviderTest, XMLOfLevelsAndFilter)
{
    Provider->Add(Lib.Artist, sdDescending);
    Provider->Add(Lib.Album, sdAscending);
    Provider->Filter()->Add(Lib.Year, 1970, ffoGreaterThan);
    TNUXXMLDocument document;
    TNUXXMLNode* settings = document.Add("settings");
    Provider->SaveToXML(settings);
    TNUXXMLNode* fields = settings->FindNode("fields");
    ASSERT_TRUE(fields);
    ASSERT_EQ(fields->Count(), 2);
    EXPECT_EQ(fields->Nodes(0)->NodeName(), "field");
    EXPECT_EQ(fields->Nodes(0)->NodeValue(), u"Artist");
    EXPECT_EQ(fields->Nodes(0)->Attributes()->GetValue("sortDirection"), u"Descending");
    // Loading must skip a name it cannot group by and a name that is no field, instead of failing
    // or adding an empty level. Hence two levels are expected from four entries.
    fields->Add("field")->SetNodeValue(u"Comment"); // not groupable
    fields->Add("field")->SetNodeValue(u"Nobody");

    auto* loaded = New<TYOXGroupingTreeDataStandardProvider>(Lib.Provider);
    // Holds a reference for the rest of the test, while the calls go through the plain pointer.
    TComPtr<IYOXGroupingTreeDataProvider> keep(loaded);
    loaded->LoadFromXML(settings);
    EXPECT_EQ(loaded->LevelCount(), 2);
    EXPECT_EQ(loaded->LevelSortDirection(0), sdDescending);
    ASSERT_EQ(loaded->Filter()->Count(), 1);
    EXPECT_EQ(static_cast<TYOXFieldFilter*>(loaded->Filter()->Filters(0))->Operation(), ffoGreaterThan);

    TNUXXMLDocument bare;
    TNUXXMLNode* node = bare.Add("settings");
    // The least a file can hold: a lower-case name still finds its field, and a missing direction
    // means ascending.
    node->Add("fields")->Add("field")->SetNodeValue(u"year");
    loaded->LoadFromXML(node);
    // Loading replaces what was there. The two earlier levels are gone, and the earlier filter is
    // emptied although this XML has no filter at all.
    EXPECT_EQ(loaded->LevelCount(), 1);
    EXPECT_EQ(loaded->LevelSortDirection(0), sdAscending);
    EXPECT_TRUE(loaded->Filter()->IsEmpty());
}

TEST_F(YOXStandardProviderTest, ListenersHearChanges)
{
    struct TListener : TNUXInterfacedObject, IYOXGroupingTreeDataProviderListener {
        Integer Count = 0;
        void ProviderChanged() override { ++Count; }
        HRESULT QueryInterface(const TGUID& iid, void** obj) override
        {
            // Answers for the listener interface and leaves other ids to the base class. The
            // reference is counted before returning, because the caller receives one that it must
            // release.
            if (iid == IYOXGroupingTreeDataProviderListener::IID) {
                *obj = static_cast<IYOXGroupingTreeDataProviderListener*>(this);
                _AddRef();
                return S_OK;
            }
            return TNUXInterfacedObject::QueryInterface(iid, obj);
        }
        // Both bases declare the counting methods, so these overrides send calls through either
        // one to the same counter.
        Integer _AddRef() override { return TNUXInterfacedObject::_AddRef(); }
        Integer _Release() override { return TNUXInterfacedObject::_Release(); }
    };
    TComPtr<TListener> listener(New<TListener>());
    Provider->ListenerAdd(listener.Get());
    Provider->Add(Lib.Artist, sdAscending);
    Provider->Filter()->Add(Lib.Year, 1, ffoEquals);
    // One call for the level and one for the condition, so a change made through Filter() reaches
    // the listeners too.
    EXPECT_EQ(listener->Count, 2);
    Provider->ListenerRemove(listener.Get());
}

// Integers each make one node whatever rows repeat them: negative ones, small
// ones and ones far apart, each with its caption and its rows.
TEST_F(YOXStandardProviderTest, IntegerValuesMakeOneNodeEach)
{
    // Twelve rows with seven different values: 3 is in rows 0, 3 and 8, and 0 is in rows 4 and 11.
    // The pair 65535 and 65536 lies on either side of 16 bits, and 0 must get a node like any
    // other value.
    const Integer years[] = {3, -5, 70000, 3, 0, -5, 1 << 20, 70000, 3, 65535, 65536, 0};
    for (size_t i = 0; i < std::size(years); ++i)
        AddRow({{Lib.Year, years[i]}, {Lib.Id, Int64(i)}});
    Provider->Add(Lib.Year, sdAscending);
    Tree.ReloadData();
    std::map<UnicodeString, std::set<size_t>> expected;
    for (size_t i = 0; i < std::size(years); ++i)
        expected[IntToStr(years[i])].insert(i);
    auto nodes = ByCaption(&Tree);
    ASSERT_EQ(nodes.size(), expected.size());
    // The map alone would hide two nodes with the same caption, so the number of children is
    // checked as well.
    ASSERT_EQ(size_t(Tree.Count()), expected.size());
    for (const auto& [caption, rows] : expected) {
        ASSERT_TRUE(nodes.count(caption)) << StringToUtf8(caption);
        EXPECT_EQ(RowsOf(nodes[caption]), rows) << StringToUtf8(caption);
        EXPECT_FALSE(nodes[caption]->HasChildren());
    }
}

// The trees over a generated source against a grouping done by hand.
TEST_F(YOXStandardProviderTest, GeneratedSourceMatchesGroupingByHand)
{
    const size_t count = 10000;
    Generate(count);
    // Groups by the text a user would see, which is also what the node captions are compared with.
    auto text = [&](size_t row, TYOXField* field) { return field->GetDisplayValue(Cell(row, field)); };

    // Artist -> Album.
    Provider->Add(Lib.Artist, sdAscending);
    Provider->Add(Lib.Album, sdAscending);
    Tree.ReloadData();
    std::map<UnicodeString, std::map<UnicodeString, std::set<size_t>>> albums;
    for (size_t i = 0; i < count; ++i)
        albums[text(i, Lib.Artist)][text(i, Lib.Album)].insert(i);
    auto artists = ByCaption(&Tree);
    ASSERT_EQ(artists.size(), albums.size());
    for (const auto& [artist, byAlbum] : albums) {
        ASSERT_TRUE(artists.count(artist));
        auto nodes = ByCaption(artists[artist]);
        ASSERT_EQ(nodes.size(), byAlbum.size());
        // An artist's node must select the union of its albums' rows, with none lost between the
        // levels.
        std::set<size_t> all;
        for (const auto& [album, rows] : byAlbum) {
            ASSERT_TRUE(nodes.count(album));
            EXPECT_EQ(RowsOf(nodes[album]), rows);
            all.insert(rows.begin(), rows.end());
        }
        EXPECT_EQ(RowsOf(artists[artist]), all);
    }

    // Ranges of durations and sizes.
    for (TYOXField* field : {Lib.Duration, Lib.Size}) {
        Provider->Clear();
        Provider->Add(field, sdAscending);
        Tree.ReloadData();
        auto helper = TYOXGroupingTreeDataStandardProviderFieldHelpers::Create(field, nullptr);
        // The cast relies on both fields in this loop having a ranged helper; another kind of
        // field must not be added to the list. The expected groups use the helper's own RangeOf,
        // so this part checks nodes and filters, while the bounds have their own test.
        auto* ranged = static_cast<TYOXGroupingTreeDataStandardProviderRangedFieldHelper*>(helper.get());
        std::map<UnicodeString, std::set<size_t>> byRange;
        for (size_t i = 0; i < count; ++i)
            byRange[ranged->GetDisplayValue(ranged->RangeOf(Cell(i, field)))].insert(i);
        auto nodes = ByCaption(&Tree);
        ASSERT_EQ(nodes.size(), byRange.size());
        for (const auto& [label, rows] : byRange) {
            ASSERT_TRUE(nodes.count(label)) << StringToUtf8(label);
            EXPECT_EQ(RowsOf(nodes[label]), rows) << StringToUtf8(label);
        }
    }

    // Folders: every node selects the files below its folder, and the folder
    // of every file is found.
    Provider->Clear();
    Provider->Add(Lib.Path, sdAscending);
    Tree.ReloadData();
    std::set<UnicodeString> values;
    // A std::function, because the lambda calls itself by name to go down the tree.
    std::function<void(TYOXGroupingTreeNode*)> visit = [&](TYOXGroupingTreeNode* node) {
        for (TYOXGroupingTreeNode* child : node->Children()) {
            // Node values carry no final slash. It is added so that /Music/Rock could not also
            // match a folder such as /Music/Rocket.
            UnicodeString folder = child->Value.ToString() + u"/";
            std::set<size_t> rows;
            for (size_t i = 0; i < count; ++i)
                if (TYOXFileNames::StartsWith(VarToStr(Cell(i, Lib.Path)), folder))
                    rows.insert(i);
            EXPECT_FALSE(rows.empty()) << StringToUtf8(folder);
            EXPECT_EQ(RowsOf(child), rows) << StringToUtf8(folder);
            // The path text of a node must lead back to that same node, including nodes merged
            // from several folders.
            EXPECT_EQ(Tree.FindByPath(child->ToString()), child);
            values.insert(child->Value.ToString());
            visit(child);
        }
    };
    visit(&Tree);
    std::set<UnicodeString> folders;
    for (size_t i = 0; i < count; ++i) {
        UnicodeString folder = TYOXFileNames::FolderPart(VarToStr(Cell(i, Lib.Path)));
        // FolderPart keeps the final slash and node values do not: /Music/Rock/ becomes
        // /Music/Rock before the two are compared.
        folder.pop_back();
        folders.insert(folder);
        // Searching with the full file name must end at the folder that holds the file, not at one
        // above it.
        TYOXGroupingTreeNode* found = Tree.Find(Lib.Path, Cell(i, Lib.Path));
        ASSERT_TRUE(found) << StringToUtf8(folder);
        EXPECT_EQ(found->Value.ToString(), folder);
    }
    // Checked in one direction only, since a node may stand for a folder with no files of its own.
    for (const UnicodeString& folder : folders)
        EXPECT_TRUE(values.count(folder)) << StringToUtf8(folder);
    auto top = ByCaption(&Tree);
    EXPECT_TRUE(top.count(u"Music"));
    EXPECT_TRUE(top.count(u"Audio/Books/Deep")); // a merged chain
    EXPECT_TRUE(top.count(u"//server/share"));
}
