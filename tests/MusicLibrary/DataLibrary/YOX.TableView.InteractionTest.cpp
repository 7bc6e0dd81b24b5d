// The table view's headers, rating cells, short links and banner on the
// headless desktop: where filter buttons sit and what they open, what a
// rating click sets, which hits carry which flags and data, what the banner
// takes and how its links are coloured, and the style's defaults.
#include "MusicLibrary/DataLibrary/YOX.TableView.FilterBox.h"
#include "MusicLibrary/DataLibrary/YOX.TableView.ViewInfo.h"
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Graphics/NUX.Graphics.h"
#include "platform/rtl/NumberText.h"
#include "tests/MusicLibrary/DataLibrary/YOXDataViewUITest.h"
#include "tests/platform/win/WindowingTestSupport.h"
#include "tests/support/TestEvents.h"

namespace {
using THit = TYOXTableViewSubClassHitTest;

// Records the ratings set and the banner runs clicked.
class TYOXMarkRecordingSubClass : public TYOXTableViewSubClass {
    DECLARE_CLASS(TYOXMarkRecordingSubClass, TYOXTableViewSubClass)
public:
    using TYOXTableViewSubClass::TYOXTableViewSubClass;
    // The inherited method is not called, so a click on a rating ends in this list and the row's
    // own rating stays as it was.
    void DoSetNodeMark(TNUXTreeListNode* node, Single mark) override { Marks.push_back({node, mark}); }
    // Here too the run is only noted, so no link is followed. The list keeps bare pointers and
    // does not own the runs.
    void DoBannerLinkClick(TNUXFormatedTextRun* run) override { Runs.push_back(run); }
    std::vector<std::pair<TNUXTreeListNode*, Single>> Marks;
    std::vector<TNUXFormatedTextRun*> Runs;
};

// A view whose only difference is the sub class it creates, which is how the recording methods get
// into a table that otherwise runs as usual.
class TYOXMarkRecordingTable : public TYOXTableView {
    DECLARE_CLASS(TYOXMarkRecordingTable, TYOXTableView)
public:
    using TYOXTableView::TYOXTableView;
    // The cast holds because CreateSubClass below creates no other type for this view.
    TYOXMarkRecordingSubClass* Recording() const { return static_cast<TYOXMarkRecordingSubClass*>(SubClass()); }

protected:
    TNUXCompoundControlSubClass* CreateSubClass() override { return New<TYOXMarkRecordingSubClass>(this); }
};

class YOXTableInteractionTest : public YOXDataViewUITest {
protected:
    // The order matters: the base fixture has to provide the controller and recorder first, and
    // the view must exist before it can be bound. The final Settle lets the first fetch finish, so
    // each test starts with rows in place.
    void SetUp() override
    {
        YOXDataViewUITest::SetUp();
        StartUnits({&NUXUIDialogsUnit});
        View = Place<TYOXMarkRecordingTable>(0, 600);
        // Emptied before the binding, so that the fields fetched are those the view itself asks
        // for.
        Recorder->Required.clear();
        View->SubClass()->SetDataController(Controller);
        Settle();
    }
    // A failed ASSERT leaves a test at once and skips its own key releases. Letting go of both
    // keys here keeps a held Ctrl or Shift from outliving the test.
    void TearDown() override
    {
        Headless().ReleaseKey(VK_CONTROL);
        Headless().ReleaseKey(VK_SHIFT);
        YOXDataViewUITest::TearDown();
    }
    TYOXMarkRecordingSubClass* Table() const { return View->Recording(); }
    TYOXTableViewSubClassController* Control() const
    {
        return static_cast<TYOXTableViewSubClassController*>(Table()->Controller());
    }
    // Stays null when the column bar hands back no view info for the column. The first test checks
    // for that; TextRect and the other callers dereference the result directly, so they need a
    // column that is laid out.
    TYOXTableViewSubClassColumnViewInfo* Header(TYOXField* field) const
    {
        TNUXTreeListSubClassColumnViewInfo* header = nullptr;
        Table()->ContentViewInfo()->ColumnBarViewInfo()->GetColumnViewInfo(Table()->Columns()->FindByField(field),
                                                                           header);
        return static_cast<TYOXTableViewSubClassColumnViewInfo*>(header);
    }
    // The text area of a node's cell in the field's column, in control
    // coordinates.
    TRect TextRect(TNUXTreeListNode* node, TYOXField* field) const
    {
        // The row's cell gives the vertical extent and the column's header the horizontal one.
        // FindCell's result is used unchecked, so the node must have a cell in the current layout.
        // Both are read anew on each call, because scrolling and resizing move them.
        const TRect row = Table()->ContentViewInfo()->FindCell(node)->Bounds();
        const TRect column = Header(field)->Bounds();
        const TRect offsets = Table()->Painter()->GetNodeContentOffsets();
        return {column.Left + offsets.Left, row.Top, column.Right - offsets.Right, row.Bottom};
    }
    // Moves the table's hit test to the point and returns it. Read the flags and values before the
    // next call, which updates the hit test for another point.
    THit* HitAt(const TPoint& p)
    {
        Control()->UpdateHitTest(p);
        return static_cast<THit*>(Table()->HitTest());
    }
    // Calls the sub class's mouse methods directly with control coordinates, so no screen
    // conversion is needed. The shift state never contains Ctrl, even while a test holds that key.
    // Pump then handles whatever the click has posted.
    void Click(const TPoint& p)
    {
        Table()->MouseDown(mbLeft, {ssLeft}, p.X, p.Y);
        Table()->MouseUp(mbLeft, {}, p.X, p.Y);
        Pump();
    }
    TNUXTreeListNode* Row(Integer i) const { return Table()->RootNode()->Children(i); }

    TYOXMarkRecordingTable* View = nullptr;
};
} // namespace

IMPLEMENT_CLASS(TYOXMarkRecordingSubClass)
IMPLEMENT_CLASS(TYOXMarkRecordingTable)

TEST_F(YOXTableInteractionTest, FilterButtonsSitRightInTheHeaderShowTheFilterAndOpenTheDropDown)
{
    TYOXTableViewSubClassColumnViewInfo* year = Header(Source()->Year);
    ASSERT_NE(year, nullptr);
    ASSERT_TRUE(year->IsFilterAvailable());
    const TRect button = year->FilterButtonRect();
    const TSize size = year->Painter()->GetFilterButtonSize();
    EXPECT_EQ(size, (TSize{9, 9})) << "the built-in picture's frame";
    EXPECT_EQ(button.Width(), size.cx);
    // Centred with integer division, so an odd remainder goes below the picture: in a header 24
    // high, (24 - 9) / 2 puts the 9 high button 7 below the top.
    EXPECT_EQ(button.Top - year->Bounds().Top, (year->Bounds().Height() - size.cy) / 2);
    EXPECT_EQ(button.Right, year->Bounds().Right - year->Painter()->GetColumnContentOffsets().Right);
    // The caption's area ends at least 2 pixels before the button, so a long caption cannot run
    // under it.
    EXPECT_LE(year->TextRect().Right, button.Left - 2);

    // Offset 4 is the middle of a 9 by 9 picture, whose pixels run from 0 to 8.
    THit* hit = HitAt({button.Left + 4, button.Top + 4});
    EXPECT_TRUE(hit->GetHitObjectFlag(THit::HitFlagFilterButton));
    EXPECT_EQ(hit->Cursor(), crHandPoint);
    // The button shows the hand cursor but reports no action, unlike a rating cell, which reports
    // both.
    EXPECT_FALSE(hit->HasAction());

    // Frame 0 (grey) while the filter is empty, frame 1 (blue) once it holds values.
    auto funnel = [&] {
        // Repaint and Pump come first, so that the capture shows the current filter state and not
        // an earlier painting.
        View->Repaint();
        Pump();
        // The capture starts at screen point (100, 100) but is indexed with control coordinates
        // below, so the view's top left corner has to lie exactly there, and the button within the
        // first 40 rows.
        const TImageData image = Headless().ScreenImage(RECT{100, 100, 700, 140});
        return image.Row(button.Top + 1)[button.Left + 4];
    };
    EXPECT_EQ(funnel(), Shown(RGB(128, 128, 128)));
    Click({button.Left + 4, button.Top + 4});
    TYOXTableViewFilterBox* box = Control()->FilterBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->Popuped());
    EXPECT_EQ(box->Field(), Source()->Year);
    EXPECT_EQ(box->Left(), View->ClientToScreen(TPoint{year->Bounds().Left, 0}).X) << "left-aligned under the header";
    // The filter holds the values that stay checked, not the one removed: with one of 70 years
    // unchecked, 69 values are expected below.
    box->View()->SubClass()->RootNode()->Children(0)->SetChecked(false);
    box->Apply();
    // Apply starts a fetch that finishes later. The box is gone once it has, so the local pointer
    // is not used after this line.
    Settle();
    EXPECT_EQ(Control()->FilterBox(), nullptr) << "a fresh fetch ends the drop-down";
    EXPECT_EQ(Controller->GetFieldFilter(Source()->Year)->Values().Count(), 69);
    EXPECT_EQ(funnel(), Shown(RGB(0, 102, 204)));
}

TEST_F(YOXTableInteractionTest, ARatingClickSetsItsPositionTimesAFiftieth)
{
    // Wide enough to leave at least 200 pixels of text area after the offsets, so that one percent
    // spans two pixels or more and a position can be aimed at exactly.
    Table()->Columns()->FindByField(Source()->Rating)->SetWidth(240);
    Pump();
    // Scrolled so that the wide column shows whole.
    Table()->SetViewPortX(std::max(0, Header(Source()->Rating)->Bounds().Right - 500));
    Pump();
    TNUXTreeListNode* node = Row(3);
    // Measured only after the scrolling, which shifts the header bounds this rectangle is built
    // from.
    const TRect text = TextRect(node, Source()->Rating);
    ASSERT_GE(text.Width(), 200);
    ASSERT_LE(text.Right, 580);
    const Integer y = (text.Top + text.Bottom) / 2;
    // Positions are percentages of the text area. With a width of 200, the second case lies 74
    // pixels in and gives 37. The last pixel is 199 of 200, or 99.5 percent, and must still count
    // as 100, or a full rating could not be clicked.
    struct {
        Integer X;
        bool HasData;
        Integer Data;
    } cases[] = {
        {text.Left, false, 0},
        {text.Left + MulDiv(text.Width(), 37, 100), true, 37},
        {text.Right - 1, true, 100},
    };
    for (const auto& c : cases) {
        THit* hit = HitAt({c.X, y});
        EXPECT_TRUE(hit->GetHitObjectFlag(THit::HitFlagMark));
        EXPECT_TRUE(hit->HasAction());
        EXPECT_EQ(hit->Cursor(), crHandPoint);
        Integer data = -1;
        // At position 0 the lookup finds no value although the flag and the action are there, so
        // the data is compared only in the other two cases.
        EXPECT_EQ(hit->GetHitObjectValue(u"Mark", data), c.HasData) << c.X;
        if (c.HasData) {
            EXPECT_EQ(data, c.Data);
        }
    }
    Click({text.Right - 1, y});
    Click({text.Left, y});
    // Hovering through HitAt sets nothing, so just the two clicks are recorded. Position 100
    // divided by 50 gives 5.0, and the left edge, which carries no value, counts as 0 and clears
    // the rating.
    ASSERT_EQ(Table()->Marks.size(), 2u);
    EXPECT_EQ(Table()->Marks[0].first, node);
    EXPECT_FLOAT_EQ(Table()->Marks[0].second, 5.0f);
    EXPECT_FLOAT_EQ(Table()->Marks[1].second, 0.0f);
    // A rating column is as wide as the stars when fitted.
    const TRect offsets = Table()->Painter()->GetNodeContentOffsets();
    auto* painter = static_cast<TYOXTableViewSubClassPainter*>(Table()->Painter());
    // Five stars of 12 pixels make 60, to which the left and right content offsets are added.
    EXPECT_EQ(Header(Source()->Rating)->CalculateAutoWidth(),
              painter->GetMarkFieldSize().cx + offsets.Left + offsets.Right);
    EXPECT_EQ(painter->GetMarkFieldSize(), (TSize{5 * 12, 12}));
}

TEST_F(YOXTableInteractionTest, ShortLinksOnlyWhileCtrlAloneIsHeld)
{
    TNUXTreeListNode* node = Row(0);
    const TRect text = TextRect(node, Source()->Artist);
    // Three pixels in is on the first letters of the artist's name, not on the empty rest of the
    // cell.
    const TPoint onText{text.Left + 3, (text.Top + text.Bottom) / 2};
    EXPECT_FALSE(HitAt(onText)->GetHitObjectFlag(THit::HitFlagShortLink));

    Headless().PressKey(VK_CONTROL);
    Headless().PressKey(VK_SHIFT);
    Pump();
    // The state is worked out from the keys held at the moment of this call, so it is called again
    // after each change of keys. Ctrl is down in both rounds, and only the release of Shift makes
    // the difference.
    Control()->UpdateShortLinksState();
    EXPECT_FALSE(Control()->ShortLinks()) << "Ctrl+Shift";
    Headless().ReleaseKey(VK_SHIFT);
    Pump();
    Control()->UpdateShortLinksState();
    ASSERT_TRUE(Control()->ShortLinks());
    EXPECT_TRUE(Table()->OptionsBehavior()->HotTrack());
    THit* hit = HitAt(onText);
    Integer index = -1;
    ASSERT_TRUE(hit->GetHitObjectFlag(THit::HitFlagShortLink));
    ASSERT_TRUE(hit->GetHitObjectValue(u"ShortLinkData", index));
    EXPECT_EQ(index, 0);
    // The link covers the text and not the whole cell, so a point near the right edge is a hit on
    // the same cell without a link.
    EXPECT_FALSE(HitAt({text.Right - 2, onText.Y})->GetHitObjectFlag(THit::HitFlagShortLink))
        << "beyond the text";
    // The Comment field groups nothing: no links there.
    const TRect comment = TextRect(node, Source()->Comment);
    EXPECT_FALSE(HitAt({comment.Left + 1, onText.Y})->GetHitObjectFlag(THit::HitFlagShortLink));

    // A click on the link selects the artist in the grouping filter.
    Click(onText);
    Settle();
    // Ctrl is still held here and released only at the end, so it is not the key that ended the
    // short links.
    EXPECT_FALSE(Control()->ShortLinks());
    // The literal stands for the digit 1 followed by a single backslash.
    EXPECT_EQ(Controller->GroupingFilterPath(), u"1\\");
    Headless().ReleaseKey(VK_CONTROL);
}

TEST_F(YOXTableInteractionTest, TheBannerTakesItsTextHeightPlus16AndReportsItsRuns)
{
    TYOXTableViewSubClassBannerViewInfo* banner =
        static_cast<TYOXTableViewSubClassContentViewInfo*>(Table()->ContentViewInfo())->BannerArea();
    EXPECT_EQ(banner->Bounds().Height(), 0) << "no message, no banner";
    // The message is written straight into the table's data, so the view learns of it only through
    // the ReloadData that follows. The url tags split the text into runs, of which only the middle
    // one has a link.
    Controller->DataForTable()->Message = u"Showing [url=more]more[/url] rows";
    Table()->ReloadData();
    Pump();
    ASSERT_GT(banner->Bounds().Height(), 0);
    EXPECT_EQ(banner->Bounds().Height(), banner->Text()->Layout()->ContentHeight() + 16);
    EXPECT_EQ(Table()->ContentViewInfo()->ViewItemsArea().Top, banner->Bounds().Bottom) << "rows start below it";

    const TRect text = banner->TextBounds();
    // Two pixels in lies on the leading plain run, which is why the link is empty and the cursor
    // stays the default one.
    THit* hit = HitAt({text.Left + 2, (text.Top + text.Bottom) / 2});
    ASSERT_TRUE(hit->GetHitObjectFlag(THit::HitFlagBannerRun));
    auto* run = dynamic_cast<TNUXFormatedTextRun*>(hit->GetHitObjectData(u"run"));
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(run->Link().empty());
    EXPECT_EQ(hit->Cursor(), crDefault);
    Click({text.Left + 2, (text.Top + text.Bottom) / 2});
    // A run without a link is reported as well, so an override of DoBannerLinkClick has to check
    // Link() itself.
    ASSERT_EQ(Table()->Runs.size(), 1u);

    // Links: hue 216 degrees, saturation at least 0.6, lightness 0.4 .. 0.8.
    auto* painter = static_cast<TYOXTableViewSubClassPainter*>(Table()->Painter());
    Single h, s, l;
    TNUXColorSpaceConverter::RGBtoHSL(ColorToRGB(painter->GetBannerLinkColor()), h, s, l);
    // The converter gives the hue as a fraction of the full circle: 216 / 360 = 0.6. The small
    // margins here and below allow for rounding to whole colour channels.
    EXPECT_NEAR(h, 0.6, 0.01);
    EXPECT_GE(s, 0.59f);
    EXPECT_GE(l, 0.39f);
    EXPECT_LE(l, 0.81f);
}

TEST_F(YOXTableInteractionTest, TheStyleKeepsItsDefaultsAndBounds)
{
    auto* style = static_cast<TYOXStyleTableView*>(Table()->StyleTreeList());
    EXPECT_EQ(style->GroupDetailsColor()->ID(), u"YOXTable.Colors.GroupDetails");
    EXPECT_EQ(style->GroupDetailsColor()->AsColor(), TColor(0xF0F0F0));
    EXPECT_EQ(style->GroupDetailsColorText()->AsColor(), TColor(0xFF0000)) << "GDI order: pure blue";
    EXPECT_EQ(style->RowColorHovered()->AsColor(), TColor(clNone));
    EXPECT_EQ(style->GroupDetailsWidth(), 200);
    EXPECT_EQ(style->ThumbnailsCellSpacing(), 8);
    EXPECT_FALSE(style->GroupDetailsAllowResize());
    // A negative spacing is raised to 0, not rejected with an error.
    style->SetThumbnailsCellSpacing(-3);
    EXPECT_EQ(style->ThumbnailsCellSpacing(), 0);
    // Raising the minimum above the current width of 200 lifts the width with it. The later
    // attempt to set 100 is then held at 250, so the rule applies from both setters.
    style->SetGroupDetailsMinWidth(250);
    EXPECT_EQ(style->GroupDetailsWidth(), 250) << "never below the minimum";
    style->SetGroupDetailsWidth(100);
    EXPECT_EQ(style->GroupDetailsWidth(), 250);
    // The minimum has a lower bound of its own, so -1 becomes 0.
    style->SetGroupDetailsMinWidth(-1);
    EXPECT_EQ(style->GroupDetailsMinWidth(), 0);
}

TEST_F(YOXTableInteractionTest, NumbersSortByTheirRawValuesBothWays)
{
    TYOXTableViewColumn* year = Table()->Columns()->FindByField(Source()->Year);
    for (TNUXSortDirection direction : {sdAscending, sdDescending}) {
        Table()->SortBy(year, direction, true);
        Pump();
        TNUXTreeListNode* root = Table()->RootNode();
        ASSERT_EQ(root->ChildrenCount(), 1000);
        // Comparing the 999 neighbouring pairs proves the whole order. Equal years are allowed,
        // since 1000 rows share far fewer years and their order among themselves is left open.
        for (Integer i = 1; i < root->ChildrenCount(); ++i) {
            const Integer a = Table()->GetRawValue(root->Children(i - 1), Source()->Year).AsInteger();
            const Integer b = Table()->GetRawValue(root->Children(i), Source()->Year).AsInteger();
            ASSERT_TRUE(direction == sdAscending ? a <= b : a >= b) << i;
        }
    }
}

TEST_F(YOXTableInteractionTest, TheFilterMenuResetsOnlyWhatCanBeReset)
{
    // Item 0 resets the given field's filter and item 1 the filters of all fields. The items are
    // enabled while the menu is being filled, so it has to be filled again after each filter
    // change.
    TYOXTableViewSubClassPopupMenu* menu = Control()->PopulateFilterMenu(Source()->Year);
    ASSERT_EQ(menu->Items()->Count(), 2);
    EXPECT_FALSE(menu->Items()->Items(0)->Enabled()) << "no active filter";
    EXPECT_FALSE(menu->Items()->Items(1)->Enabled());

    Controller->GetFieldFilter(Source()->Album)->AddValue(3);
    menu = Control()->PopulateFilterMenu(Source()->Year);
    ASSERT_EQ(menu->Items()->Count(), 2) << "refilled, not appended";
    EXPECT_FALSE(menu->Items()->Items(0)->Enabled()) << "the year has none";
    EXPECT_TRUE(menu->Items()->Items(1)->Enabled());

    Controller->GetFieldFilter(Source()->Year)->AddValue(1960);
    menu = Control()->PopulateFilterMenu(Source()->Year);
    ASSERT_TRUE(menu->Items()->Items(0)->Enabled());
    // Clears the year alone: the album filter set above must outlive it, which leaves something
    // for item 1 to reset.
    menu->Items()->Items(0)->Click();
    Settle();
    EXPECT_TRUE(Controller->GetFieldFilter(Source()->Year)->IsEmpty());
    EXPECT_FALSE(Controller->GetFieldFilter(Source()->Album)->IsEmpty());
    Control()->PopulateFilterMenu(Source()->Year)->Items()->Items(1)->Click();
    Settle();
    EXPECT_FALSE(Controller->CanResetFieldFilters());
}

TEST_F(YOXTableInteractionTest, AmongThumbnailsCtrlWheelZoomsByFiveAndAltDownOpensAnAlbum)
{
    Table()->SetViewMode(tvmAlbumThumbnails);
    Settle();
    ASSERT_EQ(Table()->ViewMode(), tvmAlbumThumbnails);
    // Starting at 198 tests the upper limit: 198 + 5 would be 203 and is cut to 200. The step down
    // then gives 195, so it counts from the cut value and not from 203.
    Table()->SetThumbnailZoomFactor(198);
    Table()->MouseWheel(mwdUp, {ssCtrl});
    EXPECT_EQ(Table()->ThumbnailZoomFactor(), 200);
    Table()->MouseWheel(mwdUp, {ssCtrl});
    EXPECT_EQ(Table()->ThumbnailZoomFactor(), 200);
    Table()->MouseWheel(mwdDown, {ssCtrl});
    EXPECT_EQ(Table()->ThumbnailZoomFactor(), 195);
    Table()->MouseWheel(mwdDown, {});
    EXPECT_EQ(Table()->ThumbnailZoomFactor(), 195) << "without Ctrl the list scrolls";

    ASSERT_GT(Table()->GroupCount(), 1);
    TNUXTreeListGroup* group = Table()->Groups(0);
    EXPECT_FALSE(group->Expanded()) << "albums start collapsed";
    // The keys below act on the focused group, so without this line they would have no album to
    // open.
    Table()->SetFocusedGroup(group);
    Word key = VK_DOWN;
    Table()->KeyDown(key, {ssAlt});
    EXPECT_TRUE(group->Expanded());
    // Assigned again, so the test does not depend on what the first call left in the variable.
    // Collapsing needs no Alt.
    key = VK_UP;
    Table()->KeyDown(key, {});
    EXPECT_FALSE(group->Expanded());
}

TEST_F(YOXTableInteractionTest, ARightClickOnARowCellAsksTheHandlerWithTheColumnsField)
{
    TYOXField* asked = nullptr;
    TObject* sender = nullptr;
    TEventFunction<TYOXTableViewNodeContextPopupEvent> handler([&](TObject* Sender, TYOXField* AField, bool& AHandled) {
        sender = Sender;
        asked = AField;
        // This answer travels back through ContextPopup into the local flag, which starts as
        // false, so the true checked below can only come from the call.
        AHandled = true;
    });
    Table()->SetOnNodeContextPopup(handler.Event());
    const TRect text = TextRect(Row(1), Source()->Year);
    bool handled = false;
    Table()->ContextPopup({text.Left + 2, (text.Top + text.Bottom) / 2}, handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(asked, Source()->Year);
    // The sender is the sub class that holds the event, not the view control around it.
    EXPECT_EQ(sender, Table());
}
