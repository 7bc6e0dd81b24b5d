// One window on a real X display with a grouping-tree view and a table view
// bound to one data controller over a generated library of 1,000 rows. ctest
// runs it as the entry DataViewsX11 on the display ORVO_TEST_DISPLAY names;
// by hand:
//   ORVO_BACKEND=x11 DISPLAY=:99 ORVO_SCREENSHOT_DIR=/tmp/shots
//   test_MusicLibrary_DataLibrary --gtest_filter='YOXDataViewsX11Test.*'
// (one command line). Each step is written to ORVO_SCREENSHOT_DIR when set.
#include <gtest/gtest.h>

#include "MusicLibrary/DataLibrary/YOX.GroupingTreeView.AlphabeticIndex.h"
#include "MusicLibrary/DataLibrary/YOX.GroupingTreeView.h"
#include "MusicLibrary/DataLibrary/YOX.TableView.AlbumThumbnails.h"
#include "MusicLibrary/DataLibrary/YOX.TableView.FilterBox.h"
#include "MusicLibrary/DataLibrary/YOX.TableView.ViewInfo.h"
#include "MusicLibrary/DataLibrary/YOX.TableView.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Controls/NUX.UI.TreeList.SubClass.ContentCells.h"
#include "NUX/Controls/NUX.UI.TreeList.SubClass.ViewInfo.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.Forms.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "platform/vcl/Forms.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/MusicLibrary/DataLibrary/YOXDataViewTestFixture.h"
#include "tests/support/X11TestSupport.h"

namespace {
// Puts both views in one window on one controller and drives them by mouse messages posted to
// their handles. After each action Settle lets the fetches and the painting finish, and only then
// does the test look at nodes, columns or cells.
class YOXDataViewsX11Test : public testing::Test, public TYOXDataViewParts {
protected:
    void SetUp() override
    {
        ORVO_SKIP_WITHOUT_X11();
        StartUnits({&X11Unit, &FormsUnit, &NUXUtilsCommonUnit, &NUXClassesMessageWindowUnit, &NUXClassesTimerUnit,
                    &NUXThreadingUnit, &NUXObjectLinksUnit, &NUXUIResourcesUnit, &NUXUIAnimationUnit,
                    &NUXUIBaseControlsUnit, &NUXUIFormsUnit, &NUXMUIUnit, &NUXUIDialogsUnit, &YOXGroupingTreeViewUnit});
        StartParts();
        Make({.Rows = 1000});
        Recorder->Required.clear(); // the table view asks for its fields
        Window = New<TForm>(nullptr, 0);
        // With poDesigned the form keeps the bounds set next instead of choosing its own place, so
        // the screenshots are alike from run to run.
        Window->SetPosition(poDesigned);
        Window->SetBounds(50, 50, 900, 560);
        Window->SetCaption(u"Data views");
        Tree = New<TYOXGroupingTreeView>(Window);
        Tree->SetParent(Window);
        Tree->SetBounds(0, 0, 280, 560);
        Table = New<TYOXTableView>(Window);
        Table->SetParent(Window);
        // The views share the width of 900: 280 for the tree, a gap of 4, and 616 for the table.
        Table->SetBounds(284, 0, 616, 560);
        Window->Show();
        // Both views get the same Controller, which is their only link: a click in the tree
        // changes the filter there, and the table shows the rows that result.
        Tree->SubClass()->SetDataController(Controller);
        Table->SubClass()->SetDataController(Controller);
        LoadDefaults();
        Settle();
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even when SetUp ended early by a skip. Window is still null
        // then, and there is nothing to take down.
        if (!Window)
            return;
        // The window owns both views and frees them with itself, while the controller they are
        // bound to still exists. The parts and then the units follow, in the reverse order of
        // SetUp.
        FreeAndNil(Window);
        StopParts();
        StopUnits();
    }
    // The fetches end and the window is painted.
    void Settle()
    {
        // A finished fetch may post a message, and handling that message may start another fetch,
        // so one pass is not enough. The 20 rounds sleep at least 200 ms in all; the loop has a
        // fixed length and does not check that everything is done.
        for (int i = 0; i < 20; ++i) {
            Dispatcher->WaitIdle();
            Application->ProcessMessages();
            Sleep(10);
        }
    }
    // A left click in the middle of the node's row, as the display delivers it.
    void Click(TYOXGroupingTreeView* view, TNUXTreeListNode* node)
    {
        TNUXTreeListSubClassBaseContentCell* cell = view->SubClass()->ContentViewInfo()->FindCell(node);
        // A fatal assertion leaves only this helper. The test body goes on after the failure is
        // recorded.
        ASSERT_NE(cell, nullptr);
        const TRect r = cell->Bounds();
        // The point is 40 pixels from the row's left edge and halfway down its height.
        const LPARAM at = MAKELPARAM(r.Left + 40, (r.Top + r.Bottom) / 2);
        // The messages are posted, not sent, so they pass through the message queue and are
        // handled inside Settle. The release carries 0 because its flags name the buttons still
        // held.
        PostMessage(view->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessage(view->Handle(), WM_LBUTTONUP, 0, at);
        Settle();
    }
    // A left click at a point of the control, as the display delivers it.
    void ClickAt(TWinControl* control, const TPoint& p)
    {
        const LPARAM at = MAKELPARAM(p.X, p.Y);
        // The move comes first, so a control that tracks the item under the pointer knows it
        // before the press.
        PostMessage(control->Handle(), WM_MOUSEMOVE, 0, at);
        PostMessage(control->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessage(control->Handle(), WM_LBUTTONUP, 0, at);
        Settle();
    }
    // A picture of one colour with a lighter frame.
    static TComPtr<IKUBImage> Picture(COLORREF color)
    {
        std::vector<TRGBQuad> bits(64 * 64);
        for (Integer y = 0; y < 64; ++y)
            for (Integer x = 0; x < 64; ++x) {
                // The frame is four pixels wide on each side: columns and rows 0 to 3 and 60 to
                // 63.
                const bool frame = x < 4 || y < 4 || x >= 60 || y >= 60;
                const COLORREF c = frame ? RGB(230, 230, 230) : color;
                // Rows lie one after another, 64 pixels each, and a pixel stores blue first, hence
                // the order of the three Get calls.
                bits[size_t(y * 64 + x)] = TRGBQuad{GetBValue(c), GetGValue(c), GetRValue(c), 255};
            }
        TComPtr<IKUBImage> image(New<TKUBImage>());
        image->LoadFromBits(bits.data(), 64, 64);
        return image;
    }
    TNUXTreeListNode* TopNode(const UnicodeString& text)
    {
        TNUXTreeListNode* root = Tree->SubClass()->RootNode();
        // Only the root's direct children are searched; the first matching caption wins, and
        // without a match the result is null.
        for (Integer i = 0; i < root->ChildrenCount(); ++i)
            if (root->Children(i)->Caption() == text)
                return root->Children(i);
        return nullptr;
    }
    // The artists of the table's nodes, as their row numbers modulo 60.
    std::vector<Integer> TableArtists()
    {
        std::vector<Integer> artists;
        TYOXTableViewSubClass* table = Table->SubClass();
        TNUXTreeListNode* root = table->RootNode();
        // Artist keys start at 1 and the generated numbers at 0, so 1 is taken off: key 8 is
        // artist 7.
        for (Integer i = 0; i < root->ChildrenCount(); ++i)
            artists.push_back(table->GetRawValue(root->Children(i), Source()->Artist).AsInteger() - 1);
        return artists;
    }
    UnicodeString VisibleColumns()
    {
        UnicodeString names;
        TYOXTableViewColumns* columns = Table->SubClass()->Columns();
        // The columns are taken in drawing order, so the string checks their order as well as
        // their visibility.
        for (Integer i = 0; i < columns->Count(); ++i)
            if (TNUXTreeListColumn* column = columns->GetDrawingItem(i); column->Visible())
                names += static_cast<TYOXTableViewColumn*>(column)->Field()->Name() + u";";
        return names;
    }

    TForm* Window = nullptr;
    TYOXGroupingTreeView* Tree = nullptr;
    TYOXTableView* Table = nullptr;
};
} // namespace

// One long run in which each step starts from the state the step before left behind, so moving or
// removing a step changes what the later ones see.
TEST_F(YOXDataViewsX11Test, TheViewsOfOneControllerFollowEachOther)
{
    TYOXTableViewSubClass* table = Table->SubClass();
    ASSERT_EQ(table->RootNode()->ChildrenCount(), 1000);
    // The extra node is the (ALL) entry above the artists.
    ASSERT_EQ(Tree->SubClass()->RootNode()->ChildrenCount(), TYOXGeneratedSource::ArtistCount + 1);
    X11Screenshot("dataviews-1-bound");

    // A click on a node fetches the table to that node's rows.
    Click(Tree, TopNode(TYOXGeneratedSource::ArtistName(7)));
    // Artist 7 has key 8, and the path is that key with a closing backslash.
    EXPECT_EQ(Controller->GroupingFilterPath(), u"8\\");
    std::vector<Integer> artists = TableArtists();
    // 1000 / 60 is 16 with 40 left over, so artists 0 to 39 have one row more: artist 7 has 17.
    // The count also matters for the next check, since all_of is true for an empty list.
    EXPECT_EQ(artists.size(), 1000u / 60 + 1);
    EXPECT_TRUE(std::all_of(artists.begin(), artists.end(), [](Integer a) { return a == 7; }));
    X11Screenshot("dataviews-2-node");

    // A letter of the strip filters both.
    TYOXGroupingTreeViewSubClassAlphabeticIndexViewInfo* strip = Tree->SubClass()->AlphabeticIndexViewInfo();
    ASSERT_NE(strip, nullptr);
    TNUXCompoundControlSubClassCustomViewInfo* letterC = nullptr;
    // The strip may hold children of other kinds, so each is cast dynamically and only a value
    // cell with the letter C is taken.
    for (Integer i = 0; i < strip->ChildCount(); ++i)
        if (auto* cell = dynamic_cast<TYOXGroupingTreeViewSubClassAlphabeticIndexValueCellViewInfo*>(strip->GetChild(i));
            cell && cell->Value() == u'C')
            letterC = cell;
    ASSERT_NE(letterC, nullptr);
    const TRect c = letterC->Bounds();
    ClickAt(Tree, {(c.Left + c.Right) / 2, (c.Top + c.Bottom) / 2});
    EXPECT_EQ(Controller->AlphabeticIndex(), u'C');
    // Initials repeat every 26 artists, so C stands for the numbers 2, 28 and 54; with (ALL) that
    // makes four nodes.
    EXPECT_EQ(Tree->SubClass()->RootNode()->ChildrenCount(), 4) << "(ALL) and three C artists";
    artists = TableArtists();
    ASSERT_FALSE(artists.empty());
    EXPECT_TRUE(std::all_of(artists.begin(), artists.end(), [](Integer a) { return a % 26 == 2; }));
    X11Screenshot("dataviews-3-letter");

    // The Year header's filter button opens the drop-down; its OK button
    // restricts the table.
    TNUXTreeListSubClassColumnViewInfo* header = nullptr;
    ASSERT_TRUE(table->ContentViewInfo()->ColumnBarViewInfo()->GetColumnViewInfo(
        table->Columns()->FindByField(Source()->Year), header));
    const TRect button = static_cast<TYOXTableViewSubClassColumnViewInfo*>(header)->FilterButtonRect();
    ClickAt(Table, {(button.Left + button.Right) / 2, (button.Top + button.Bottom) / 2});
    TYOXTableViewFilterBox* box = static_cast<TYOXTableViewSubClassController*>(table->Controller())->FilterBox();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->Popuped());
    TNUXTreeListNode* values = box->View()->SubClass()->RootNode();
    // With a single value in the list, choosing 1952 would restrict nothing.
    ASSERT_GT(values->ChildrenCount(), 1);
    // All marks are cleared first, so that 1952 is the only value left checked when the button
    // applies the choice.
    values->SetChildrenCheckState(cbUnchecked);
    for (Integer i = 0; i < values->ChildrenCount(); ++i)
        if (static_cast<TYOXTableViewFilterBoxNode*>(values->Children(i))->FilterHandle.AsInteger() == 1952)
            values->Children(i)->SetChecked(true);
    Settle();
    X11Screenshot("dataviews-4-column-filter-open");
    // BoundsRect is relative to the button's parent, while ClickAt wants a point inside the button
    // itself. So only half the width and height are used, without Left and Top.
    const TRect ok = box->ButtonApply()->BoundsRect();
    ClickAt(box->ButtonApply(), {ok.Width() / 2, ok.Height() / 2});
    EXPECT_EQ(Controller->GetFieldFilter(Source()->Year)->Values().Count(), 1);
    TNUXTreeListNode* root = table->RootNode();
    // The loop below would pass on an empty table, so rows are required first.
    ASSERT_GT(root->ChildrenCount(), 0);
    for (Integer i = 0; i < root->ChildrenCount(); ++i)
        EXPECT_EQ(table->GetRawValue(root->Children(i), Source()->Year).AsInteger(), 1952);
    X11Screenshot("dataviews-4-column-filter");
    // Both filters are taken back, because the group count below expects all artists again.
    Controller->ResetFieldFilters();
    Controller->SetAlphabeticIndex(0);
    Settle();

    // Each mode restores its own column layout.
    table->Columns()->FindByField(Source()->Comment)->SetVisible(false);
    table->SetViewMode(tvmGroupDetails);
    Settle();
    EXPECT_EQ(table->GroupCount(), TYOXGeneratedSource::ArtistCount);
    // These changes come after the switch of mode, so they belong to the group details layout.
    // They are the reverse of the default one, where Comment is hidden and Rating shown, and a
    // layout leaking from one mode to the other would show up.
    table->Columns()->FindByField(Source()->Comment)->SetVisible(true);
    table->Columns()->FindByField(Source()->Rating)->SetVisible(false);
    // The first two groups get pictures, as a library's album art would.
    for (Integer i = 0; i < 2; ++i) {
        auto* group = static_cast<TYOXTableViewGroup*>(table->Groups(i));
        group->Preview = Picture(i == 0 ? RGB(200, 60, 40) : RGB(40, 120, 200));
        group->PreviewState = gpsAssigned;
    }
    // The pictures were put straight into the groups, so a repaint is asked for here.
    table->Invalidate();
    Settle();
    X11Screenshot("dataviews-5-group-details");
    table->SetViewMode(tvmAlbumThumbnails);
    Settle();
    X11Screenshot("dataviews-6-album-thumbnails");
    // Fetched after the switch of mode: the cast succeeds only while the table shows the
    // thumbnails, and gives null otherwise.
    auto* grid = dynamic_cast<TYOXTableViewSubClassAlbumThumbnailsContentViewInfo*>(table->ContentViewInfo());
    ASSERT_NE(grid, nullptr);
    // A cell's data is either a group, for a thumbnail, or a row of an opened album. Nothing is
    // open yet, so the second cell must be a group.
    auto* album = dynamic_cast<TNUXTreeListGroup*>(grid->Cell(1)->Data());
    ASSERT_NE(album, nullptr);
    album->SetExpanded(true);
    Settle();
    EXPECT_EQ(grid->Cell(2)->Data(), album->Links()->Items(0)) << "the opened album's rows follow its thumbnail";
    X11Screenshot("dataviews-6-album-opened");
    album->SetExpanded(false);
    table->SetViewMode(tvmDefault);
    Settle();
    // Back in the default mode Rating is there and Comment is not, although the group details mode
    // had set the opposite in between.
    EXPECT_EQ(VisibleColumns(), u"Artist;Album;Title;Year;Duration;Rating;");
    table->SetViewMode(tvmGroupDetails);
    Settle();
    EXPECT_EQ(VisibleColumns(), u"Artist;Album;Title;Year;Duration;Comment;");

    // The view state survives rebinding.
    const UnicodeString path = Controller->GroupingFilterPath();
    Tree->SubClass()->SetDataController(nullptr);
    Table->SubClass()->SetDataController(nullptr);
    // The detached views are left to settle before they are bound again, so the test covers a real
    // time without a controller and not just two assignments in a row.
    Settle();
    Tree->SubClass()->SetDataController(Controller);
    Table->SubClass()->SetDataController(Controller);
    Settle();
    EXPECT_EQ(table->ViewMode(), tvmGroupDetails);
    EXPECT_EQ(VisibleColumns(), u"Artist;Album;Title;Year;Duration;Comment;");
    EXPECT_EQ(Controller->GroupingFilterPath(), path);
    X11Screenshot("dataviews-7-rebound");
}
