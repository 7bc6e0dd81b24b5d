// The grouping tree with a scripted provider: find-or-add, lazy loading,
// sorting, paths, merging of folder chains and the alphabetic index.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "MusicLibrary/DataLibrary/YOX.GroupingTree.h"
#include "platform/os/Locale.h"
#include "tests/MusicLibrary/DataLibrary/YOXMemorySource.h"

namespace {
// Tests the tree apart from any real grouping, by letting each test decide what a node contains.
// The provider runs the test's Populate script whenever the tree asks for children and counts
// those requests, which shows when loading happens. A script and a direction must be set before
// ReloadData, because the reload already fills the root. Tests of searching and paths skip the
// script and add nodes to the tree by hand.
class TScriptedTreeProvider : public TYOXGroupingTreeCustomDataProvider {
public:
    using TYOXGroupingTreeCustomDataProvider::TYOXGroupingTreeCustomDataProvider;
    void AppendFilter(TYOXFieldFilterGroup*, const TYOXGroupingTreeNodeValues&, bool) override {}
    bool CanShowAllData() override { return true; }
    bool IsEmpty() override { return false; }
    // The same direction serves every level, so a test sets it once.
    TNUXSortDirection GetSortDirection(Integer level) override { return Direction; }
    void PopulateChildren(TYOXGroupingTreeNode* node) override
    {
        // Counted before the script is looked at, so a request shows up even when no script is
        // set.
        ++Populations;
        if (Populate)
            Populate(node);
    }
    bool UsingOneOf(const TYOXFields*) override { return false; }

    TNUXSortDirection Direction = sdDefault;
    std::function<void(TYOXGroupingTreeNode*)> Populate;
    // Atomic because the test with two threads may reach the provider from either of them.
    std::atomic<Integer> Populations{0};
};

struct YOXGroupingTreeTest : ::testing::Test {
    TYOXTestLibrary Lib;
    TYOXGroupingTree Tree;
    TScriptedTreeProvider* Provider = New<TScriptedTreeProvider>(Lib.Provider);

    void SetUp() override
    {
        SetUserLocale(u"en-US");
        Tree.SetProvider(TComPtr<IYOXGroupingTreeDataProvider>(Provider));
    }
    std::vector<UnicodeString> Captions(TYOXGroupingTreeNode* node)
    {
        std::vector<UnicodeString> captions;
        for (TYOXGroupingTreeNode* child : node->Children())
            captions.push_back(child->Caption());
        return captions;
    }
    // A folder node as the folder helper makes it.
    TYOXGroupingTreeNode* Folder(TYOXGroupingTreeNode* parent, const UnicodeString& path, const UnicodeString& name)
    {
        // The value is the whole path while the caption is just the last part. Standalone marks
        // that the value says everything without the parents, which AppendValues depends on.
        TYOXGroupingTreeNode* node = parent->Add(Lib.Path, path, u'/');
        node->DisplayValue = name;
        node->Standalone = true;
        return node;
    }
};
} // namespace

// A child is identified by field, value and delimiter together. The three calls that differ in one
// of these make three nodes, and the repeated call returns the first.
TEST_F(YOXGroupingTreeTest, FindOrAdd)
{
    TYOXGroupingTreeNode* rock = Tree.Add(Lib.Title, u"Rock", u'\\');
    EXPECT_EQ(Tree.Add(Lib.Title, u"Rock", u'\\'), rock);
    EXPECT_NE(Tree.Add(Lib.Title, u"Rock", u'/'), rock);
    // Fields are told apart as objects: a second field named Title is still another field.
    TYOXStringField other(u"Title");
    EXPECT_NE(Tree.Add(&other, u"Rock", u'\\'), rock);
    EXPECT_EQ(Tree.Count(), 3);
    EXPECT_EQ(rock->Level(), 0);
    EXPECT_EQ(rock->Value.ValueHash, Lib.Title->GetValueHash(u"Rock") ^ Lib.Title->IdentityHash());
    EXPECT_EQ(Tree.Find(Lib.Title, u"Rock"), rock);
    EXPECT_EQ(Tree.Find(Lib.Title, u"Pop"), nullptr);
    // A node without an image of its own asks its field each time, so a later change of the field
    // shows at once.
    EXPECT_EQ(rock->ImageIndex(), 0);
    Lib.Title->SetImageIndex(4);
    EXPECT_EQ(rock->ImageIndex(), 4);
}

// Past the few children a plain search serves, through the index as it grows:
// Integers whose hashes share their low bits, a value whose hash equals
// another's, texts, and delimiters that tell equal values apart.
TEST_F(YOXGroupingTreeTest, FindOrAddAmongManyChildren)
{
    std::vector<std::pair<TYOXField*, Variant>> values;
    // Shifting by 16 leaves the low 16 bits of each value zero, so an index that used just those
    // bits would put all 700 in one place.
    for (Integer i = 0; i < 700; ++i)
        values.push_back({Lib.Year, i << 16});
    values.push_back({Lib.Year, Int64(1) << 32}); // the hash of 0
    for (Integer i = 0; i < 300; ++i)
        values.push_back({Lib.Title, u"Title " + IntToStr(i)});
    std::vector<TYOXGroupingTreeNode*> nodes;
    for (const auto& [field, value] : values)
        nodes.push_back(Tree.Add(field, value, u'\\'));
    // Differs from the first value, Year 0, in the delimiter alone, hence 1001 values and 1002
    // children.
    TYOXGroupingTreeNode* slashed = Tree.Add(Lib.Year, 0, u'/');
    ASSERT_EQ(Tree.Count(), Integer(values.size()) + 1);
    EXPECT_EQ(std::set<TYOXGroupingTreeNode*>(nodes.begin(), nodes.end()).size(), values.size());
    // Adding everything again, last to first, must return the existing nodes. This would fail if
    // growing the index had lost or mixed up an entry.
    for (size_t i = values.size(); i-- > 0;)
        ASSERT_EQ(Tree.Add(values[i].first, values[i].second, u'\\'), nodes[i]) << i;
    EXPECT_EQ(Tree.Add(Lib.Year, 0, u'/'), slashed);
    EXPECT_EQ(Tree.Count(), Integer(values.size()) + 1);
}

TEST_F(YOXGroupingTreeTest, LoadsOnFirstReadOnly)
{
    Provider->Populate = [&](TYOXGroupingTreeNode* node) {
        // Only children of the root are flagged as having children, so the tree ends at the second
        // level.
        for (const char16_t* text : {u"a", u"b"})
            node->Add(Lib.Title, text)->SetHasChildren(node->IsRoot());
    };
    Tree.ReloadData();
    EXPECT_EQ(Provider->Populations, 1);
    TYOXGroupingTreeNode* a = Tree.Children()[0];
    EXPECT_FALSE(a->ChildrenLoaded());
    EXPECT_EQ(a->Children().Count(), 2);
    EXPECT_EQ(Provider->Populations, 2);
    TYOXGroupingTreeNode* leaf = a->Children()[0];
    EXPECT_TRUE(leaf->Children().Count() == 0); // no flag: the provider is not asked
    EXPECT_EQ(Provider->Populations, 2);
    // A reload asks for the root alone: the count rises by one, and the node opened earlier is not
    // filled again until it is read.
    Tree.ReloadData();
    EXPECT_EQ(Provider->Populations, 3);
}

TEST_F(YOXGroupingTreeTest, TwoThreadsLoadANodeOnce)
{
    Provider->Populate = [&](TYOXGroupingTreeNode* node) {
        if (node->IsRoot())
            node->Add(Lib.Title, u"x")->SetHasChildren(true);
        else {
            // Keeps the first load running long enough for the other thread to ask for the same
            // children.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            node->Add(Lib.Title, u"y");
        }
    };
    Tree.ReloadData();
    TYOXGroupingTreeNode* x = Tree.Children()[0];
    Integer counts[2] = {};
    std::thread a([&] { counts[0] = x->Children().Count(); });
    std::thread b([&] { counts[1] = x->Children().Count(); });
    a.join();
    b.join();
    // One request for the root and one for x. Both threads must see the finished list: a count of
    // 0 would mean reading too early, and 2 would mean loading twice.
    EXPECT_EQ(Provider->Populations, 2);
    EXPECT_EQ(counts[0], 1);
    EXPECT_EQ(counts[1], 1);
}

TEST_F(YOXGroupingTreeTest, SortsByCaptionInNaturalOrder)
{
    // Numbers compare by value, so 2 comes before 10, and case is ignored, or Track 2 would come
    // before alpha. The default keeps the order of adding. The input is already in descending
    // order, so it is the ascending case that has to move nodes.
    const std::pair<TNUXSortDirection, std::vector<UnicodeString>> cases[] = {
        {sdDefault, {u"track 10", u"Track 2", u"alpha"}},
        {sdAscending, {u"alpha", u"Track 2", u"track 10"}},
        {sdDescending, {u"track 10", u"Track 2", u"alpha"}},
    };
    for (const auto& [direction, expected] : cases) {
        Provider->Direction = direction;
        Provider->Populate = [&](TYOXGroupingTreeNode* node) {
            for (const char16_t* text : {u"track 10", u"Track 2", u"alpha"})
                node->Add(Lib.Title, text);
        };
        Tree.ReloadData();
        EXPECT_EQ(Captions(&Tree), expected) << int(direction);
    }
}

TEST_F(YOXGroupingTreeTest, AlphabeticIndexOfTheFirstLevel)
{
    Provider->Populate = [&](TYOXGroupingTreeNode* node) {
        for (const char16_t* text : {u"beta", u"Alpha", u"(live)", u"", u"bravo"})
            node->Add(Lib.Title, text);
    };
    Tree.ReloadData();
    // Five captions give three letters: beta and bravo share B, and (live) goes under the
    // exclamation mark. The letters are in order although the nodes were added unsorted.
    EXPECT_EQ(Tree.AlphabeticIndex().Letters(), (std::vector<char16_t>{u'!', u'A', u'B'}));
}

TEST_F(YOXGroupingTreeTest, PathsFindTheirNodes)
{
    TYOXGroupingTreeNode* artist = Tree.Add(Lib.Title, u"Alpha");
    TYOXGroupingTreeNode* album = artist->Add(Lib.Title, u"First");
    TYOXGroupingTreeNode* music = Folder(&Tree, u"/Music", u"Music");
    TYOXGroupingTreeNode* rock = Folder(music, u"/Music/Rock", u"Rock");
    // Each caption is followed by its delimiter, the last one included, and the root adds nothing.
    EXPECT_EQ(album->ToString(), u"Alpha\\First\\");
    EXPECT_EQ(Tree.ToString(), u"");
    for (TYOXGroupingTreeNode* node : {artist, album, music, rock})
        EXPECT_EQ(Tree.FindByPath(node->ToString()), node) << StringToUtf8(node->ToString());
    EXPECT_EQ(Tree.FindByPath(u"alpha\\"), nullptr); // exact
    // A file name leads to the deepest folder that contains it, and the case of the folder must
    // match.
    EXPECT_EQ(Tree.Find(Lib.Path, u"/Music/Rock/a.mp3"), rock);
    EXPECT_EQ(Tree.Find(Lib.Path, u"/Music/b.mp3"), music);
    EXPECT_EQ(Tree.Find(Lib.Path, u"/music/Rock/a.mp3"), nullptr);

    TYOXGroupingTreeNodeValues values;
    rock->AppendValues(values);
    ASSERT_EQ(values.size(), 1u); // standalone: the folder alone
    // Values are appended after those already in the list, the node's own first and then its
    // parent's. That makes 1 + 2 = 3, with First at index 1 and Alpha at index 2.
    album->AppendValues(values);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[1].Value, Variant(u"First"));
    EXPECT_EQ(values[2].Value, Variant(u"Alpha"));
}

TEST_F(YOXGroupingTreeTest, MergesChainsOfDataLessSingleFolders)
{
    // The script captures this by reference, so changing it and reloading gives a different tree.
    bool fileInMusic = false;
    Provider->Populate = [&](TYOXGroupingTreeNode* root) {
        TYOXGroupingTreeNode* drive = Folder(root, u"C:", u"C:");
        TYOXGroupingTreeNode* music = Folder(drive, u"C:/Music", u"Music");
        Folder(music, u"C:/Music/Rock", u"Rock")->HasData = true;
        music->HasData = fileInMusic;
    };
    Tree.ReloadData();
    ASSERT_EQ(Tree.Count(), 1);
    // C: and Music hold no data and have one child each, so all three folders become one node. It
    // takes the value and data flag of the deepest folder and joins the captions with slashes.
    TYOXGroupingTreeNode* merged = Tree.Children()[0];
    EXPECT_EQ(merged->Caption(), u"C:/Music/Rock");
    EXPECT_EQ(merged->Value.Value, Variant(u"C:/Music/Rock"));
    EXPECT_TRUE(merged->HasData);
    EXPECT_EQ(merged->Count(), 0);
    EXPECT_EQ(Tree.FindByPath(merged->ToString()), merged);

    fileInMusic = true;
    Tree.ReloadData();
    merged = Tree.Children()[0];
    // Music now has data of its own, so the merge stops there. Rock stays a separate child, and
    // its parent must be the merged node.
    EXPECT_EQ(merged->Caption(), u"C:/Music");
    ASSERT_EQ(merged->Count(), 1);
    TYOXGroupingTreeNode* rock = merged->Children()[0];
    EXPECT_EQ(rock->Caption(), u"Rock");
    EXPECT_EQ(rock->Parent(), merged);
    EXPECT_EQ(Tree.FindByPath(rock->ToString()), rock);

    // Merging takes place during loading, so the switch needs a reload to show.
    Tree.CombineSingleLevels = false;
    Tree.ReloadData();
    EXPECT_EQ(Captions(&Tree), std::vector<UnicodeString>{u"C:"});
}

TEST_F(YOXGroupingTreeTest, ClearKeepsFlags)
{
    TYOXGroupingTreeNode* node = Tree.Add(Lib.Title, u"x");
    node->SetHasChildren(true);
    node->Standalone = true;
    node->SetImageIndex(3);
    node->DisplayValue = u"X";
    // Clears what the node stands for, its value and caption, but not how it behaves: the
    // standalone mark, its own image and the children flag survive.
    node->Clear();
    EXPECT_TRUE(node->Value.Field == nullptr);
    EXPECT_TRUE(node->DisplayValue.empty());
    EXPECT_TRUE(node->Standalone);
    EXPECT_EQ(node->ImageIndex(), 3);
    EXPECT_TRUE(node->HasChildren());
    // A cleared node has no field, but creating a value without one is refused by an assertion.
    EXPECT_THROW(TYOXGroupingTreeNodeValue::Create(nullptr, 1, 0), EAssertionFailed);
}
