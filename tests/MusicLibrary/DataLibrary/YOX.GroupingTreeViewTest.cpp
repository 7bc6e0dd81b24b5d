// The grouping-tree view on a form of the headless desktop, bound to a
// controller over the generated library: what its nodes show under the
// letter and a search text, what a selected node fetches, its bookmark
// across rebinding and reloads, and the lenient Null rule of its unit.
#include "tests/MusicLibrary/DataLibrary/YOXDataViewUITest.h"
#include "tests/support/TestErrors.h"

namespace {
// Binds the grouping tree to the controller, changes the focused node, letter, search text or
// binding, and checks the top-level captions and the table rows that follow. Fetches run through
// Dispatcher, so a test waits with Settle or WaitIdle before it reads their results, unless it
// holds the dispatcher on purpose. Recorder collects the controller's events, and Take clears it
// so that a later count covers one step alone. Unbinding empties the view and stores its bookmark
// in the controller, where the next Bind finds it.
class YOXGroupingTreeViewTest : public YOXDataViewUITest {
protected:
    void SetUp() override
    {
        YOXDataViewUITest::SetUp();
        View = Place<TYOXGroupingTreeView>(0, 300);
    }
    TYOXGroupingTreeViewSubClass* Tree() const { return View->SubClass(); }
    // Null unbinds the view. Settle lets the loading and the layout finish, so callers can look at
    // nodes at once.
    void Bind(TYOXDataController* controller)
    {
        Tree()->SetDataController(controller);
        Settle();
    }
    // The texts of the view's top-level nodes.
    std::vector<UnicodeString> TopLevel()
    {
        std::vector<UnicodeString> texts;
        TNUXTreeListNode* root = Tree()->RootNode();
        for (Integer i = 0; i < root->ChildrenCount(); ++i)
            texts.push_back(root->Children(i)->Caption());
        return texts;
    }
    // Searches the top level by exact caption and gives null when a filter hides the node. Look
    // nodes up again after a rebinding or reload instead of keeping the pointer.
    TNUXTreeListNode* TopNode(const UnicodeString& text)
    {
        TNUXTreeListNode* root = Tree()->RootNode();
        for (Integer i = 0; i < root->ChildrenCount(); ++i)
            if (root->Children(i)->Caption() == text)
                return root->Children(i);
        return nullptr;
    }

    TYOXGroupingTreeView* View = nullptr;
};
} // namespace

TEST_F(YOXGroupingTreeViewTest, ANodeSelectedInTheViewFetchesItsRows)
{
    Bind(Controller);
    const std::vector<UnicodeString> shown = TopLevel();
    ASSERT_EQ(shown.size(), size_t(TYOXGeneratedSource::ArtistCount) + 1);
    EXPECT_EQ(shown[0], u"(ALL)") << "the provider offers all the data";
    EXPECT_EQ(shown[1], u"A Artist 0") << "in natural order";
    EXPECT_EQ(Tree()->FocusedNode(), Tree()->RootNode()->Children(0)) << "nothing selected: the first node";

    const Integer started = Dispatcher->Started();
    Tree()->SetFocusedNode(TopNode(TYOXGeneratedSource::ArtistName(7)));
    Dispatcher->WaitIdle();
    EXPECT_EQ(Dispatcher->Started() - started, 1);
    // The path is built from keys that start at 1, so artist 7 has the key 8.
    EXPECT_EQ(Controller->GroupingFilterPath(), u"8\\");
    EXPECT_EQ(TableRows(), RowsWhere([](Integer i) { return i % TYOXGeneratedSource::ArtistCount == 7; }));

    // Drops the events of the steps above, so that the check below sees what the second binding
    // alone would raise.
    Recorder->Take();
    Tree()->SetDataController(Controller);
    EXPECT_TRUE(Recorder->Events.empty()) << "binding the bound controller does nothing";
}

TEST_F(YOXGroupingTreeViewTest, TheLetterFiltersTheTopLevelAndTheTable)
{
    Bind(Controller);
    Controller->SetAlphabeticIndex(u'C');
    Dispatcher->WaitIdle();
    Pump();
    const std::vector<UnicodeString> shown = TopLevel();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown, (std::vector<UnicodeString>{u"(ALL)", u"C Artist 2", u"C Artist 28", u"C Artist 54"}));
    // A row's number gives its artist, and the artist's number gives the letter: row 28 belongs to
    // artist 28, and 28 % 26 = 2 is C.
    EXPECT_EQ(TableRows(), RowsWhere([](Integer i) { return i % TYOXGeneratedSource::ArtistCount % 26 == 2; }));
}

TEST_F(YOXGroupingTreeViewTest, ASearchKeepsMatchingPathsAndLoadedDescendants)
{
    Bind(Controller);
    TNUXTreeListNode* artist1 = TopNode(TYOXGeneratedSource::ArtistName(1));
    artist1->ChildrenNeeded(); // its albums are loaded, the others' are not
    Tree()->SetSearchString(u"album 61");
    ASSERT_EQ(TopLevel(), (std::vector<UnicodeString>{u"(ALL)", TYOXGeneratedSource::ArtistName(1)}))
        << "a match only in unloaded children hides its node";
    EXPECT_TRUE(TopNode(TYOXGeneratedSource::ArtistName(1))->Expanded()) << "found below: shown expanded";

    // The case of the search text does not matter. One node for (ALL), one for artist 4 and ten
    // for 40 to 49 make 12.
    Tree()->SetSearchString(u"ARTIST 4");
    const std::vector<UnicodeString> shown = TopLevel();
    ASSERT_EQ(shown.size(), 12u) << "(ALL), artists 4 and 40..49";
    EXPECT_FALSE(TopNode(TYOXGeneratedSource::ArtistName(4))->Expanded()) << "found in the path: collapsed";
}

TEST_F(YOXGroupingTreeViewTest, TheBookmarkKeepsTheViewAcrossRebindingAndIgnoresDamage)
{
    Bind(Controller);
    TopNode(TYOXGeneratedSource::ArtistName(3))->SetExpanded(true);
    Tree()->SetSearchString(u"Artist");
    Pump();
    // Unbinding is the step that writes the bookmark, with the expanded nodes and the search text
    // as they stand, before the nodes go.
    Bind(nullptr);
    EXPECT_EQ(Tree()->RootNode()->ChildrenCount(), 0);
    ASSERT_NE(Controller->Bookmarks()->Get(u"TYOXGroupingTreeViewSubClass"), nullptr);

    // Clears the text while nothing is bound, so that finding "Artist" again below proves it came
    // from the bookmark.
    Tree()->SetSearchString(u"");
    Bind(Controller);
    EXPECT_EQ(Tree()->SearchString(), u"Artist");
    EXPECT_TRUE(TopNode(TYOXGeneratedSource::ArtistName(3))->Expanded());
    EXPECT_FALSE(TopNode(TYOXGeneratedSource::ArtistName(4))->Expanded());

    // A reload of the tree keeps it too.
    Controller->Refresh();
    Dispatcher->WaitIdle();
    Pump();
    EXPECT_TRUE(TopNode(TYOXGeneratedSource::ArtistName(3))->Expanded());

    // A damaged bookmark leaves the view as it was reloaded.
    Bind(nullptr);
    auto* damaged = New<TMemoryStream>();
    // The length is passed explicitly because the data holds a zero byte, which would end a C
    // string early.
    damaged->WriteBuffer("\x02\x00xy\xFF\xFF\xFF\x7F", 8);
    Controller->Bookmarks()->Add(u"TYOXGroupingTreeViewSubClass", damaged);
    Bind(Controller);
    EXPECT_EQ(TopLevel().size(), size_t(TYOXGeneratedSource::ArtistCount) + 1);
}

TEST_F(YOXGroupingTreeViewTest, AnEmptyViewKeepsTheStoredBookmark)
{
    Bind(Controller);
    // Holding the dispatcher keeps the tree's fetch from finishing, so the view is still empty
    // when it is unbound below. With nodes in it, unbinding would store a new bookmark over the
    // one placed here.
    Dispatcher->Hold();
    Controller->FetchGroupingTreeData(); // the view is empty while the tree loads
    EXPECT_EQ(Tree()->RootNode()->ChildrenCount(), 0);
    auto* stored = New<TMemoryStream>();
    stored->WriteBuffer("\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 10);
    Controller->Bookmarks()->Add(u"TYOXGroupingTreeViewSubClass", stored);
    Tree()->SetDataController(nullptr);
    // Compares the pointers, not the content: the very stream that was added must still be there.
    EXPECT_EQ(Controller->Bookmarks()->Get(u"TYOXGroupingTreeViewSubClass"), stored);
}

TEST_F(YOXGroupingTreeViewTest, F5RefreshesTheTreeAndThenTheTable)
{
    Bind(Controller);
    // Binding has already fetched once, and those events would spoil the counts of one below.
    Recorder->Take();
    // The typed key goes to the focused window, so the view needs the focus first.
    View->SetFocus();
    Pump();
    // The function keys have consecutive codes, so this is F5.
    Headless().TypeKey(VK_F1 + 4);
    Pump();
    Dispatcher->WaitIdle();
    EXPECT_EQ(Recorder->Count("FetchGroupingTreeDataStarted"), 1u);
    EXPECT_EQ(Recorder->Count("FetchTableDataStarted new"), 1u);
    EXPECT_EQ(TopLevel().size(), size_t(TYOXGeneratedSource::ArtistCount) + 1);
}

TEST_F(YOXGroupingTreeViewTest, TheViewsUnitMakesNullConvertLeniently)
{
    const Variant null = Null();
    EXPECT_EQ(null.AsInteger(), 0);
    EXPECT_FALSE(null.AsBoolean());
    EXPECT_EQ(null.AsString(), u"");
    EXPECT_EQ(null.AsDouble(), 0.0);
    // The switch is global and also changes how the variant made above converts. It must be turned
    // off again at the end, or tests that run later would meet the strict rule.
    SetNullStrictConvert(true);
    EXPECT_EQ(ErrorOf<EVariantTypeCastError>([&] { null.AsInteger(); }),
              u"Could not convert variant of type (Null) into type (Integer)");
    // Checks only that text conversion fails too; the wording is covered by the Integer case
    // above.
    EXPECT_NE(ErrorOf<EVariantTypeCastError>([&] { null.AsString(); }), u"none");
    SetNullStrictConvert(false);
}
