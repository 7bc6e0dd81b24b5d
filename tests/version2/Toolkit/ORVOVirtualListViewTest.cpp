// The virtual list view through its user's paths: column state, layout and
// scrolling, sorting and header clicks, selection by mouse and keys, column
// resize and move, rows dropped by drag and drop, the in-place editor, and
// what is painted.
#include <gtest/gtest.h>

#include <functional>

#include "platform/classes/Stream.h"
#include "platform/gfx/Gdi.h"
#include "platform/win/Input.h"
#include "platform/win/MessageCore.h"
#include "platform/win/Timers.h"
#include "tests/version2/Toolkit/DrelvoToolkitTestSupport.h"
#include "version2/Toolkit/DrelvoMenuPainter.h"
#include "version2/Toolkit/ORVOVirtualListView.h"

namespace v2 {
namespace {

// The list view lies at the host's client origin (screen 100, 100) with its
// 2-pixel frame: its client area starts at screen (102, 102). Three columns
// of 100 pixels, a 20-pixel header and 20-pixel rows: row r spans client y
// 20 + 20r .. 40 + 20r.
class V2ListViewTest : public TDrelvoToolkitTest {
protected:
    // The 2-pixel frame takes 4 from the width and the height, so 304 x 204 leaves a client area
    // of 300 x 200: the three columns fill it exactly, and the 180 pixels under the header hold
    // nine rows.
    void SetUp() override
    {
        TDrelvoToolkitTest::SetUp();
        StartUnits({&DrelvoMenusUnit});
        MakeHost(500, 400);
        View = New<TORVOVirtualListView>(Host);
        View->SetParent(Host);
        View->SetBounds(0, 0, 304, 204);
        for (const char16_t* caption : {u"Name", u"Size", u"Kind"})
            View->Columns()->Add()->SetCaption(caption);
        Pump();
    }
    // One inner list per row, its texts going to columns 0, 1, 2 in turn. An empty list makes a
    // row without any cell text.
    void AddRows(std::initializer_list<std::initializer_list<const char16_t*>> ARows)
    {
        View->BeginUpdate();
        for (auto row : ARows) {
            TORVOVirtualLVItem* item = View->AddItem();
            for (const char16_t* text : row)
                item->AddText(text);
        }
        View->EndUpdate();
    }
    void AddNumberedRows(Integer ACount)
    {
        View->BeginUpdate();
        for (Integer i = 0; i < ACount; ++i)
            View->AddItem()->AddText(IntToStr(i));
        View->EndUpdate();
    }
    std::vector<std::string> Column(Integer AColumn) const
    {
        std::vector<std::string> texts;
        for (Integer i = 0; i < View->ItemCount(); ++i)
            texts.push_back(StringToUtf8(View->GetItem(i)->GetText(AColumn)));
        return texts;
    }
    std::vector<Integer> Selected() const
    {
        std::vector<Integer> rows;
        for (Integer i = 0; i < View->ItemCount(); ++i)
            if (View->GetItem(i)->Selected())
                rows.push_back(i);
        return rows;
    }
    static POINT Screen(Integer X, Integer Y) { return {102 + X, 102 + Y}; }
    // The middle of a row: row 2 is client y 70, screen y 172. It holds while the list is not
    // scrolled and has no group bands above the row; the default X lies in column 0.
    static POINT RowPoint(Integer ARow, Integer X = 50) { return Screen(X, 30 + 20 * ARow); }
    // Pumping after an input step lets the view deal with it before the next one or a check.
    void MoveTo(POINT APoint)
    {
        Headless().MoveMouse(APoint);
        Pump();
    }
    // Press and release are pumped apart, so the view acts on the press before it sees the
    // release. Two such clicks on one spot can count as a double click, so tests that need single
    // ones move away in between.
    void ClickAt(POINT APoint, TPointerButton AButton = TPointerButton::Left)
    {
        MoveTo(APoint);
        Headless().PressButton(AButton);
        Pump();
        Headless().ReleaseButton(AButton);
        Pump();
    }
    // The key stays down, and the view has seen it go down, for as long as the action runs.
    void WithKey(UINT AKey, const std::function<void()>& AAction)
    {
        Headless().PressKey(AKey);
        Pump();
        AAction();
        Headless().ReleaseKey(AKey);
        Pump();
    }
    void TypeKey(UINT AKey)
    {
        Headless().TypeKey(AKey);
        Pump();
    }
    // Pumps first so that a pending paint reaches the screen, then reads one pixel as 0xRRGGBB.
    uint32_t PixelAt(Integer X, Integer Y)
    {
        Pump();
        const POINT p = Screen(X, Y);
        const TImageData image = Headless().ScreenImage({p.x, p.y, p.x + 1, p.y + 1});
        return image.Row(0)[0] & 0xFFFFFF;
    }
    // A COLORREF keeps red in the lowest byte, a screen pixel in the third; TColor(0x0000FF) comes
    // out as 0xFF0000.
    static uint32_t Rgb(TColor AColor)
    {
        const COLORREF c = ColorToRGB(AColor);
        return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
    }

    TORVOVirtualListView* View = nullptr;
};

// --- Column state --------------------------------------------------------------

std::string Hex(std::initializer_list<int> ABytes)
{
    // Two capital digits a byte, high half first: 0x2C gives "2C". The values must lie in 0 to
    // 255.
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (int b : ABytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

TEST_F(V2ListViewTest, ColumnStateRestoresVisibilityWidthAndWholeOrdersOnly)
{
    struct TColumnState {
        Integer Position;
        bool Visible;
        Integer Width;
        bool operator==(const TColumnState&) const = default;
    };
    // A stored column is four bytes: position, visibility, then the width with its low byte first,
    // so 0x2C, 1 is 0x012C = 300. Positions count as a whole: if two columns share a slot or one
    // lies past the end, the old order stays while visibility and width are still taken. Five
    // bytes make one full record, and the odd byte changes nothing.
    struct TCase {
        const char* Name;
        std::string Stored;
        std::vector<TColumnState> Expected;
    };
    // Column 1 cannot be resized: its width never comes from the store.
    const TCase cases[] = {
        {"a whole order", Hex({2, 1, 50, 0, 0, 0, 0x2C, 1, 1, 1, 70, 0}),
         {{2, true, 50}, {0, false, 100}, {1, true, 70}}},
        {"0xFF keeps the position", Hex({0xFF, 1, 40, 0, 0xFF, 1, 40, 0, 0xFF, 0, 40, 0}),
         {{0, true, 40}, {1, true, 100}, {2, false, 40}}},
        {"a short value leaves the rest", Hex({0, 0, 30, 0, 1}), {{0, false, 30}, {1, true, 100}, {2, true, 100}}},
        {"two columns on one slot keep the order", Hex({1, 1, 60, 0, 1, 1, 60, 0, 0, 1, 60, 0}),
         {{0, true, 60}, {1, true, 100}, {2, true, 60}}},
        {"a slot past the end keeps the order", Hex({0, 1, 60, 0, 1, 1, 60, 0, 7, 1, 60, 0}),
         {{0, true, 60}, {1, true, 100}, {2, true, 60}}},
        {"no value", "", {{0, true, 100}, {1, true, 100}, {2, true, 100}}},
    };
    View->ColumnOptions()->ColumnPositionCustomize = true;
    View->Columns()->Items(1)->SetCanResize(false);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Puts back the starting state, since a case that keeps the order or a width would
        // otherwise show what the case before it left.
        for (Integer i = 0; i < 3; ++i) {
            TORVOVirtualListViewColumn* column = View->Columns()->Items(i);
            column->SetPositionDirect(i);
            column->SetVisible(true);
            column->SetWidth(100);
        }
        auto ini = std::unique_ptr<TORVOIniFileW>(New<TORVOIniFileW>(u"", false));
        ini->WriteString(u"View", u"Columns", Utf8ToString(c.Stored));
        View->Columns()->LoadFromIni(ini.get(), u"View", u"Columns");
        std::vector<TColumnState> got;
        for (Integer i = 0; i < 3; ++i) {
            TORVOVirtualListViewColumn* column = View->Columns()->Items(i);
            got.push_back({column->Position(), column->Visible(), column->Width()});
        }
        EXPECT_EQ(got, c.Expected);
        EXPECT_EQ(View->Columns()->DisplayOrder().size(), 3u) << "every column keeps a display slot";
    }
}

TEST_F(V2ListViewTest, ColumnStateSavedIsReadBack)
{
    View->ColumnOptions()->ColumnPositionCustomize = true;
    // Moving column 0 to slot 2 shifts the others down, which gives the positions 2, 0, 1 seen in
    // the stored text.
    View->Columns()->Items(0)->SetPosition(2);
    View->Columns()->Items(1)->SetVisible(false);
    View->Columns()->Items(2)->SetWidth(300);
    auto ini = std::unique_ptr<TORVOIniFileW>(New<TORVOIniFileW>(u"", false));
    View->Columns()->SaveToIni(ini.get(), u"View", u"Columns");
    UnicodeString stored;
    ini->ReadString(u"View", u"Columns", stored, false, u"");
    EXPECT_EQ(StringToUtf8(stored), Hex({2, 1, 100, 0, 0, 0, 100, 0, 1, 1, 0x2C, 1}));

    // Changes the three settings back, so that the values checked after loading can come only from
    // the store.
    View->Columns()->Items(0)->SetPosition(0);
    View->Columns()->Items(1)->SetVisible(true);
    View->Columns()->Items(2)->SetWidth(100);
    View->Columns()->LoadFromIni(ini.get(), u"View", u"Columns");
    EXPECT_EQ(View->Columns()->Items(0)->Position(), 2);
    EXPECT_FALSE(View->Columns()->Items(1)->Visible());
    EXPECT_EQ(View->Columns()->Items(2)->Width(), 300);
}

// --- Model, layout and scrolling ---------------------------------------------------

TEST_F(V2ListViewTest, SizesAreClampedAndTextsFoundFromTheEnd)
{
    View->SetItemHeight(10);
    EXPECT_EQ(View->ItemHeight(), 16);
    View->ColumnOptions()->SetColumnHeight(200);
    EXPECT_EQ(View->ColumnOptions()->ColumnHeight(), 100);
    View->ColumnOptions()->SetColumnHeight(1);
    EXPECT_EQ(View->ColumnOptions()->ColumnHeight(), 5);
    EXPECT_TRUE(View->ViewInfo()->AllChecked) << "an empty list is all checked";

    AddRows({{u"alpha"}, {u"ALPHA"}, {}});
    // Two rows match without regard to case; the search runs from the end, so the later one wins.
    EXPECT_EQ(View->IndexOfText(u"Alpha"), 1);
    EXPECT_EQ(View->GetItem(2)->GetText(5), u"") << "a missing cell reads empty";
    View->GetItem(2)->SetText(5, u"x");
    EXPECT_EQ(View->GetItem(2)->TextCount(), 0) << "and is not written";

    // The client width is shared out evenly: (304 - 4) / 3 = 100, then (154 - 4) / 3 = 50, the 4
    // being the frame on both sides.
    View->ColumnOptions()->SetAutoWidth(true);
    for (const Integer width : {304, 154}) {
        View->SetWidth(width);
        for (Integer i = 0; i < 3; ++i)
            EXPECT_EQ(View->Columns()->Items(i)->Width(), (width - 4) / 3) << "AutoWidth at " << width;
    }
}

TEST_F(V2ListViewTest, ScrollRangesFitSixteenBitsAndFocusCentresTheRow)
{
    AddNumberedRows(100000);
    // 180 pixels under the header: 9 rows.
    const SCROLLINFO& v = View->ScrollInfo(sbVertical);
    // The thumb position is sent in 16 bits, so the bar counts in units of k rows: 3 + 1 = 4 here.
    // The page is 9 / 4 = 2 units and the range 99999 / 4 = 24999, well inside 32767.
    const Integer k = 100000 / 32767 + 1; // round(3.05) + 1
    EXPECT_EQ(v.nPage, UINT(9 / k));
    EXPECT_EQ(v.nMax, (100000 - 9 + 9 - 1) / k);
    EXPECT_LE(v.nMax, 32767);

    // Half of the client height in rows, 200 / 40 = 5, goes above the focused row, so row 4995 is
    // on top. The header's 20 pixels are counted in.
    View->SetItemIndex(5000);
    EXPECT_EQ(View->TopIndex(), 5000 - 200 / 40) << "the row lands in the middle";
    View->SetTopIndex(200000);
    EXPECT_EQ(View->TopIndex(), 100000 - 9) << "no further than the last page";
    View->Perform(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 100), 0);
    EXPECT_EQ(View->TopIndex(), 400) << "k times the thumb position";
    MoveTo(RowPoint(2));
    Headless().TurnWheel(-WHEEL_DELTA);
    Pump();
    EXPECT_EQ(View->TopIndex(), 401) << "a wheel notch is one row";
}

TEST_F(V2ListViewTest, GroupsLayOutBandsAndSortUngroupedFirst)
{
    // Returning false leaves a row ungrouped; here that is the row with an empty third cell.
    struct TGroupByKind {
        bool Name(TObject*, TORVOVirtualLVItem* AItem, UnicodeString& AName)
        {
            AName = AItem->GetText(2);
            return !AName.empty();
        }
    } grouping;
    View->OnGetItemGroupName = TORVOOnGetItemGroupName(&grouping, &TGroupByKind::Name);
    AddRows({{u"b", u"2", u"Pic"}, {u"a", u"1", u""}, {u"c", u"3", u"pic"}, {u"d", u"4", u"Font"}});
    View->Sort(0, true);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"a", "d", "b", "c"}))
        << "ungrouped first, then the groups by name, \"pic\" joining \"Pic\"";
    // Descending turns the rows inside a group, c before b, while Font stays ahead of Pic and the
    // ungrouped row stays first.
    View->Sort(0, false);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"a", "d", "c", "b"})) << "the group order keeps its direction";
    EXPECT_EQ(View->Groups().Count(), 2);

    // Rows: a (20), d with a band (40), c with a band (40).
    Integer index;
    // The band belongs to the first row of its group. After the header, a takes y 20 to 40, d's
    // band 40 to 60 and its text 60 to 80, c's band 80 to 100 and its text 100 to 120; b follows
    // without a band at 120 to 140.
    EXPECT_EQ(View->ViewInfo()->HitTest(50, 45, index), lvhtGroup);
    EXPECT_EQ(View->ViewInfo()->HitTest(50, 65, index), lvhtRow);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(View->ViewInfo()->GetRowHeight(2), 40);
    EXPECT_EQ(View->ViewInfo()->GetRowHeight(3), 20);

    View->SelectionOptions()->MultiSelect = true;
    ClickAt(Screen(50, 85)); // the band of "Pic"
    EXPECT_EQ(Selected(), (std::vector<Integer>{2, 3})) << "a band click selects its group";
    EXPECT_EQ(View->ItemIndex(), 2);
    WithKey(VK_CONTROL, [&] { ClickAt(Screen(60, 85)); });
    EXPECT_TRUE(Selected().empty()) << "Ctrl on a fully selected group unselects it";
}

TEST_F(V2ListViewTest, HeaderClicksSortUpThenDownThenUp)
{
    View->SortAvailable = true;
    // Compared as integers, 9 comes before 10, which as text it would not; the empty cell sorts
    // lowest and "12abc" after 10.
    View->Columns()->Items(1)->SetSortType(vlstInteger);
    AddRows({{u"x", u"10"}, {u"y", u"9"}, {u"z", u"12abc"}, {u"w", u""}});
    const std::vector<std::vector<std::string>> expected = {
        {"", "9", "10", "12abc"}, {"12abc", "10", "9", ""}, {"", "9", "10", "12abc"}};
    Integer x = 130;
    for (const auto& order : expected) {
        ClickAt(Screen(x, 10));
        EXPECT_EQ(Column(1), order);
        x = x == 130 ? 170 : 130; // no double click
    }
    EXPECT_TRUE(View->SortAscending());
}

// --- Selection -----------------------------------------------------------------------

TEST_F(V2ListViewTest, MouseSelectionFollowsModifiersAndKeepsABlockForDragging)
{
    View->SelectionOptions()->MultiSelect = true;
    AddNumberedRows(8);
    ClickAt(RowPoint(1));
    WithKey(VK_SHIFT, [&] { ClickAt(RowPoint(3)); });
    EXPECT_EQ(Selected(), (std::vector<Integer>{1, 2, 3}));

    // Done in separate steps instead of ClickAt to look at the selection between press and
    // release: the block has to survive the press so that it can be dragged.
    MoveTo(RowPoint(2));
    Headless().PressButton();
    Pump();
    EXPECT_EQ(Selected(), (std::vector<Integer>{1, 2, 3})) << "pressing a selected row keeps the block";
    Headless().ReleaseButton();
    Pump();
    EXPECT_EQ(Selected(), (std::vector<Integer>{2})) << "releasing reduces it to that row";

    WithKey(VK_CONTROL, [&] { ClickAt(RowPoint(5)); });
    EXPECT_EQ(Selected(), (std::vector<Integer>{2, 5}));
    WithKey(VK_CONTROL, [&] { ClickAt(RowPoint(2)); });
    EXPECT_EQ(Selected(), (std::vector<Integer>{5})) << "Ctrl toggles only that row";

    WithKey(VK_CONTROL, [&] { ClickAt(RowPoint(6)); });
    ClickAt(RowPoint(6), TPointerButton::Right);
    EXPECT_EQ(Selected(), (std::vector<Integer>{5, 6})) << "a right click on a selected row keeps the selection";
    ClickAt(RowPoint(1), TPointerButton::Right);
    EXPECT_EQ(Selected(), (std::vector<Integer>{1})) << "on an unselected row it selects only that row";
}

TEST_F(V2ListViewTest, KeysMoveTheFocusAndExtendFromTheShiftAnchor)
{
    View->SelectionOptions()->MultiSelect = true;
    AddNumberedRows(30);
    View->SetFocus();
    Pump();
    WithKey(VK_CONTROL, [&] { TypeKey('A'); });
    EXPECT_EQ(View->ItemIndex(), 0) << "Ctrl+A without a focused row focuses row 0";
    EXPECT_EQ(Integer(Selected().size()), 30);

    ClickAt(RowPoint(2));
    // Shift stays down over both steps, so the range grows from row 2 to 4. The plain Down after
    // it drops the range and moves on from row 4 to 5.
    WithKey(VK_SHIFT, [&] {
        TypeKey(VK_DOWN);
        TypeKey(VK_DOWN);
    });
    EXPECT_EQ(Selected(), (std::vector<Integer>{2, 3, 4})) << "the anchor is the row focused when Shift went down";
    TypeKey(VK_DOWN);
    EXPECT_EQ(Selected(), (std::vector<Integer>{5}));
    // A page is the client height over the row height, 200 / 20 = 10 rows with the header counted
    // in, so the focus goes from 5 to 15.
    TypeKey(VK_NEXT);
    EXPECT_EQ(View->ItemIndex(), 5 + 200 / 20);
    TypeKey(VK_END);
    EXPECT_EQ(View->ItemIndex(), 29);
    TypeKey(VK_HOME);
    EXPECT_EQ(View->ItemIndex(), 0);

    WithKey(VK_CONTROL, [&] { TypeKey(VK_ADD); });
    TSize size;
    // The text has to be measured in the view's font to match. A column becomes as wide as its
    // widest cell text plus 4 pixels on each side; column 1 has no texts and gets 8, so captions
    // do not count.
    View->Canvas()->Font()->Assign(View->Font());
    MeasureText(View->Canvas()->Handle(), u"29", size);
    EXPECT_EQ(View->Columns()->Items(0)->Width(), 4 + size.cx + 4) << "Ctrl+keypad plus sizes every column";
    EXPECT_EQ(View->Columns()->Items(1)->Width(), 8);

    View->Columns()->Items(1)->SetVisible(false);
    ClickAt(RowPoint(0, 5));
    TypeKey(VK_RIGHT);
    EXPECT_EQ(View->FocusedColumn(), 2) << "a hidden column is skipped";
    TypeKey(VK_RIGHT);
    EXPECT_EQ(View->FocusedColumn(), 2);
    TypeKey(VK_LEFT);
    EXPECT_EQ(View->FocusedColumn(), 0);
}

TEST_F(V2ListViewTest, DeletingTheFocusedRowLeavesNoFocus)
{
    AddNumberedRows(4);
    View->SetItemIndex(2);
    View->DeleteItem(2);
    // The focus does not slide to the row that takes the deleted one's place: index and selection
    // are both cleared.
    EXPECT_EQ(View->ItemIndex(), -1);
    EXPECT_TRUE(Selected().empty());
    View->SetItemIndex(2);
    View->DeleteItem(0);
    EXPECT_EQ(View->ItemIndex(), 2) << "the focus passes to the following item";
}

TEST_F(V2ListViewTest, CheckBoxesAndTheCheckAllBoxFollowClicks)
{
    View->SetCheckBoxes(true);
    View->ColumnOptions()->SetShowCheckBoxAtColumn(true);
    AddNumberedRows(3);
    EXPECT_FALSE(View->ViewInfo()->AllChecked);
    ClickAt(Screen(4 + 6, 30 + 20)); // row 1's box
    EXPECT_TRUE(View->GetItem(1)->Checked());
    ClickAt(Screen(4 + 6, 10)); // the check-all box
    EXPECT_TRUE(View->GetItem(0)->Checked() && View->GetItem(2)->Checked());
    EXPECT_TRUE(View->ViewInfo()->AllChecked);
    // This click lands beside the box: it gives row 2 the focus and leaves its check alone, so
    // Space has a checked row to clear.
    ClickAt(RowPoint(2));
    TypeKey(VK_SPACE);
    EXPECT_FALSE(View->GetItem(2)->Checked()) << "Space toggles the focused row";
    EXPECT_FALSE(View->ViewInfo()->AllChecked);
}

// An editor of the owner's: a plain edit that offers the editor interface.
class TOwnEditor : public TCustomEdit, public virtual IMyInplaceControl {
public:
    using TCustomEdit::TCustomEdit;
    // These pass the interface's calls on to the edit. The calls in SetFocus and SetText name
    // TCustomEdit because an unqualified call would come back to the same override and never end.
    UnicodeString GetText() override { return Text(); }
    void SetFocus() override { TCustomEdit::SetFocus(); }
    void SetText(const UnicodeString& AText) override { TCustomEdit::SetText(AText); }
};

TEST_F(V2ListViewTest, AnOwnersEditorTakesTheCellTextAndTheFocus)
{
    // Keeps a copy of the parameters, so the test can later call OnApply as an editor would. The
    // editor is owned by the list view and placed in it at the cell's bounds.
    struct TFactory {
        TMyInplaceParams Params;
        TWinControl* Create(TObject*, const TMyInplaceParams& AParams, bool&)
        {
            Params = AParams;
            auto* editor = New<TOwnEditor>(AParams.ParentView);
            editor->SetParent(AParams.ParentView);
            editor->SetBoundsRect(AParams.Bounds);
            return editor;
        }
    } factory;
    View->OnEditCreate = TORVOVirtualListViewCreateEditEvent(&factory, &TFactory::Create);
    View->EditOptions()->SetEnabled(true);
    AddRows({{u"a", u"b", u"cell"}});
    ClickAt(RowPoint(0, 250));
    View->EditOptions()->EditFocusedCell();
    auto* editor = dynamic_cast<TOwnEditor*>(View->EditOptions()->Editor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(factory.Params.RowIndex, 0);
    EXPECT_EQ(factory.Params.ColumnIndex, 2);
    EXPECT_EQ(factory.Params.ParentView, View);
    EXPECT_EQ(editor->Text(), u"cell");
    EXPECT_TRUE(editor->Focused());
    editor->SetText(u"typed");
    // Applying stores the text, but the editor is freed only when a posted message arrives, so
    // that it is not destroyed during its own call. The Pump delivers the message, and editor must
    // not be used afterwards.
    factory.Params.OnApply(editor);
    Pump();
    EXPECT_EQ(View->EditOptions()->Editor(), nullptr) << "freed when the posted message arrives";
    EXPECT_EQ(View->GetItem(0)->GetText(2), u"typed");
}

// --- Column resize and move ------------------------------------------------------------

TEST_F(V2ListViewTest, HeaderEdgesResizeAndCellsMoveColumns)
{
    struct TCase {
        const char* Name;
        // The edge between columns 0 and 1 is at 100: a press at 97 or 98 grabs it, one at 94 does
        // not.
        Integer PressX; // in the header
        Integer ReleaseX;
        bool CanResize;
        // The new width is the release position less the column's left edge, which is 0: pressed
        // at 97 and released at 150 gives 150, not 153. The lowest is 22.
        Integer Width0;
    };
    const TCase cases[] = {
        {"the edge widens", 97, 150, true, 150},
        {"never below 22", 98, 5, true, 22},
        {"not without CanResize", 98, 150, false, 100},
        {"6 pixels from the edge is no edge", 94, 150, true, 100},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        View->Columns()->Items(0)->SetWidth(100);
        View->Columns()->Items(0)->SetCanResize(c.CanResize);
        ClickAt(Screen(250, 150)); // no double click with the last case
        MoveTo(Screen(c.PressX, 10));
        Headless().PressButton();
        Pump();
        MoveTo(Screen((c.PressX + c.ReleaseX) / 2, 10));
        MoveTo(Screen(c.ReleaseX, 10));
        Headless().ReleaseButton();
        Pump();
        EXPECT_EQ(View->Columns()->Items(0)->Width(), c.Width0);
    }

    View->Columns()->Items(0)->SetWidth(100);
    View->ColumnOptions()->ColumnPositionCustomize = true;
    MoveTo(Screen(30, 10));
    Headless().PressButton();
    Pump();
    MoveTo(Screen(60, 10));
    MoveTo(Screen(250, 10));
    EXPECT_EQ(View->ViewInfo()->DragHelper()->Target(), 2);
    Headless().ReleaseButton();
    Pump();
    EXPECT_EQ(View->Columns()->Items(0)->Position(), 2);
    EXPECT_EQ(View->Columns()->Items(1)->Position(), 0) << "the columns in between shift";
    EXPECT_EQ(View->Columns()->Items(2)->Position(), 1);
    EXPECT_EQ(View->ItemCount(), 0);
    EXPECT_EQ(View->SortColumn(), -1) << "a move is no header click";
}

TEST_F(V2ListViewTest, ADoubleClickOnAnEdgeAutoSizesTheColumn)
{
    AddRows({{u"a very long name of a file"}, {u"b"}});
    MoveTo(Screen(98, 10));
    // The two clicks on the edge make one double click; the width follows the longer cell text
    // with 4 pixels on each side.
    Headless().Click(Screen(98, 10));
    Headless().Click(Screen(98, 10));
    Pump();
    TSize size;
    View->Canvas()->Font()->Assign(View->Font());
    MeasureText(View->Canvas()->Handle(), u"a very long name of a file", size);
    EXPECT_EQ(View->Columns()->Items(0)->Width(), 4 + size.cx + 4);
}

// A timer procedure gets no user data, so the script comes in through this global.
std::function<void()> gMenuScript;
void RunMenuScript(HWND, UINT, UINT_PTR id, DWORD)
{
    // Stops the timer first: the script runs once, even if the menu it drives goes on handling
    // messages.
    KillTimer(0, id);
    if (gMenuScript)
        gMenuScript();
}

TEST_F(V2ListViewTest, TheHeaderMenuChoosesColumns)
{
    SetTimerClock(nullptr); // the menu's own loop waits for real time
    View->ColumnOptions()->ColumnCustomize = true;
    bool checkedWhenShown = false;
    // Runs while the menu is open, since Perform does not return before the menu closes. The first
    // Down goes to item 0, the second to item 1, and Return picks it.
    gMenuScript = [&] {
        checkedWhenShown = View->ColumnChooser()->Items()->Items(1)->Checked();
        Headless().TypeKey(VK_DOWN);
        Headless().TypeKey(VK_DOWN);
        Headless().TypeKey(VK_RETURN);
    };
    // Has to be set before the menu opens, because the next call blocks. With no window given the
    // system picks the timer's id, which is why the procedure kills the id it receives.
    SetTimer(0, 0, 10, RunMenuScript);
    View->Perform(WM_CONTEXTMENU, WPARAM(View->Handle()), MAKELPARAM(102 + 150, 102 + 10));
    Pump();
    // The script refers to this test's locals, so it must not be left behind.
    gMenuScript = nullptr;
    TPopupMenu* menu = View->ColumnChooser();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->Items()->Count(), 3);
    EXPECT_TRUE(checkedWhenShown);
    EXPECT_TRUE(menu->OwnerDraw()) << "the menu painter draws it";
    EXPECT_FALSE(View->Columns()->Items(1)->Visible()) << "the second item unchecked its column";
}

// --- Rows by drag and drop -------------------------------------------------------------

TEST_F(V2ListViewTest, DroppedRowsLandAfterOrBeforeTheTarget)
{
    // Block holds neighbouring rows, dragged as one. Dropped on a row below, it lands after it: 1,
    // 2 on 4 gives 0, 3, 4, 1, 2, 5. Dropped on a row above, it lands before it, and 3, 4 on 1
    // gives the same order.
    struct TCase {
        const char* Name;
        std::vector<Integer> Block;
        Integer Target;
        std::vector<std::string> Expected;
    };
    const TCase cases[] = {
        {"below its place", {1, 2}, 4, {"0", "3", "4", "1", "2", "5"}},
        {"above its place", {3, 4}, 1, {"0", "3", "4", "1", "2", "5"}},
    };
    View->SelectionOptions()->MultiSelect = true;
    View->ViewStyle()->DragAllow = true;
    View->ViewStyle()->DragDropSorting = true;
    struct TDone {
        Integer Count = 0;
        void Done(TObject*) { ++Count; }
    } done;
    View->OnDragDropSortingDone = TNotifyEvent(&done, &TDone::Done);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        View->Clear();
        AddNumberedRows(6);
        ClickAt(RowPoint(c.Block.front()));
        WithKey(VK_SHIFT, [&] { ClickAt(RowPoint(c.Block.back())); });
        MoveTo(RowPoint(c.Block.front()));
        Headless().PressButton();
        Pump();
        // The press on a selected row has kept both rows selected; one step towards the target
        // then starts the drag, from 1 to 2 or from 3 to 2.
        MoveTo(RowPoint(c.Block.front() + (c.Target > c.Block.front() ? 1 : -1)));
        EXPECT_TRUE(View->Dragging());
        MoveTo(RowPoint(c.Target));
        Headless().ReleaseButton();
        Pump();
        EXPECT_EQ(Column(0), c.Expected);
        EXPECT_EQ(Integer(Selected().size()), 2) << "the selection moves along";
    }
    EXPECT_EQ(done.Count, 2);
}

// --- In-place editing ----------------------------------------------------------------------

TEST_F(V2ListViewTest, TheEditorAppliesOnEnterAndCancelsOnEscape)
{
    struct TUpper {
        // Adds "!" to the text rather than changing its case. The value comes by reference, so
        // what is left in it here is what the cell gets.
        void Apply(TObject*, Integer, Integer, UnicodeString& AValue) { AValue += u"!"; }
    } adjust;
    View->OnEditApply = TORVOVirtualListViewValidateValue(&adjust, &TUpper::Apply);
    AddRows({{u"a", u"old"}, {u"b", u"old"}});
    struct TCase {
        const char* Name;
        bool Enabled;
        UINT Key;
        const char* Expected;
    };
    const TCase cases[] = {
        {"Enter stores the adjusted text", true, VK_RETURN, "new!"},
        {"Escape leaves the cell", true, VK_ESCAPE, "old"},
        {"no editor unless enabled", false, VK_RETURN, "old"},
    };
    // Notes whether the editor still exists while its own key event is being handled; the list may
    // drop it only after that.
    struct TKeys {
        TORVOVirtualCustomListView* View;
        bool EditorKeptInHandler = false;
        void Down(TObject*, Word&, TShiftState) { EditorKeptInHandler = View->EditOptions()->Editor() != nullptr; }
    } keys{View};
    View->OnEditKeyDown = TKeyEvent(&keys, &TKeys::Down);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        View->GetItem(0)->SetText(1, u"old");
        View->EditOptions()->SetEnabled(c.Enabled);
        ClickAt(RowPoint(1, 250)); // away from the double click below
        MoveTo(RowPoint(0, 150));
        Headless().Click(RowPoint(0, 150));
        Headless().Click(RowPoint(0, 150));
        Pump();
        TWinControl* editor = View->EditOptions()->Editor();
        if (!c.Enabled) {
            EXPECT_EQ(editor, nullptr);
            continue;
        }
        ASSERT_NE(editor, nullptr);
        auto* inplace = dynamic_cast<IMyInplaceControl*>(editor);
        EXPECT_EQ(inplace->GetText(), u"old");
        EXPECT_EQ(editor->BoundsRect(), (TRect{99, 19, 199, 39})) << "moved up and left by a pixel";
        inplace->SetText(u"new");
        keys.EditorKeptInHandler = false;
        Headless().PressKey(c.Key);
        Pump();
        EXPECT_TRUE(keys.EditorKeptInHandler) << "not freed inside its own handler";
        Headless().ReleaseKey(c.Key);
        Pump();
        EXPECT_EQ(View->EditOptions()->Editor(), nullptr);
        EXPECT_EQ(StringToUtf8(View->GetItem(0)->GetText(1)), c.Expected);
        EXPECT_TRUE(View->Focused());
    }
}

TEST_F(V2ListViewTest, ScrollingClosesTheEditorWithoutApplying)
{
    View->EditOptions()->SetEnabled(true);
    AddNumberedRows(40);
    ClickAt(RowPoint(1));
    View->SetFocusedColumn(0);
    View->EditOptions()->EditFocusedCell();
    ASSERT_NE(View->EditOptions()->Editor(), nullptr);
    dynamic_cast<IMyInplaceControl*>(View->EditOptions()->Editor())->SetText(u"changed");
    // Closes the editor at once, without a pump, and drops the typed text.
    View->SetTopIndex(5);
    EXPECT_EQ(View->EditOptions()->Editor(), nullptr);
    EXPECT_EQ(View->GetItem(1)->GetText(0), u"1");
}

TEST_F(V2ListViewTest, TheDefaultEditorIsFramedInTheThemesBorderColour)
{
    View->EditOptions()->SetEnabled(true);
    AddRows({{u"a", u"old"}});
    ClickAt(RowPoint(0, 150));
    Headless().Click(RowPoint(0, 150));
    Pump();
    ASSERT_NE(View->EditOptions()->Editor(), nullptr);
    // The editor spans client (99, 19) .. (199, 39); its edit starts 2 pixels in.
    TDrelvoCustomTheme* theme = View->GetTheme();
    // The rectangle ends before y 39, so 38 is its last line. In the next check x 100 is the
    // second pixel in, between the frame at 99 and the edit at 101.
    EXPECT_EQ(PixelAt(150, 38), Rgb(theme->GetColor(tcBorder))) << "the bottom of the frame";
    EXPECT_EQ(PixelAt(100, 29), Rgb(theme->GetColor(tcWindowContent))) << "a plain fill inside it";
}

// --- Painting ----------------------------------------------------------------------------

TEST_F(V2ListViewTest, RowsPaintZebraSelectionAndGridLinesBelowTheLastItem)
{
    View->ViewStyle()->OddColor = TColor(0xEEEEEE);
    AddNumberedRows(2);
    View->SetItemIndex(1);
    View->Invalidate();
    struct TCase {
        const char* Name;
        TORVOVirtualListCells Cells;
        bool RowLine, ColumnLine;
    };
    const TCase cases[] = {
        {"both", vlcBoth, true, true},
        {"vertical", vlcVert, false, true},
        {"horizontal", vlcHoriz, true, false},
        {"none", vlcNone, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        View->ViewStyle()->Cells = c.Cells;
        View->Invalidate();
        // Stripes go by position: y 95 is in stripe (95 - 20) / 20 = 3, an odd one, though there
        // are just two items. Its bottom line is y 99.
        EXPECT_EQ(PixelAt(150, 25), Rgb(View->ViewStyle()->EvenColor)) << "row 0";
        EXPECT_EQ(PixelAt(150, 45), Rgb(View->ViewStyle()->SelColor)) << "the selected row 1";
        EXPECT_EQ(PixelAt(150, 95), Rgb(TColor(0xEEEEEE))) << "the stripes go on past the items";
        const uint32_t cell = Rgb(View->ViewStyle()->CellColor);
        EXPECT_EQ(PixelAt(150, 99) == cell, c.RowLine) << "a stripe's bottom line";
        EXPECT_EQ(PixelAt(99, 95) == cell, c.ColumnLine) << "column 0's right edge";
    }
}

TEST_F(V2ListViewTest, TheFocusedRowHasADottedFrameAndTurnedCaptionsReadDownwards)
{
    View->SelectionOptions()->SetFocus(lvsfRow);
    View->ViewStyle()->Cells = vlcNone;
    View->ViewStyle()->SelColor = View->ViewStyle()->EvenColor; // the frame alone
    AddNumberedRows(2);
    View->SetItemIndex(0);
    Pump();
    const TImageData top = Headless().ScreenImage({102, 102 + 20, 102 + 300, 102 + 21});
    const uint32_t background = Rgb(View->ViewStyle()->EvenColor);
    // Dots at 0, 3, 6 and so on up to 297 make 100 in the 298 pixels looked at.
    Integer dots = 0;
    bool adjacent = false, previous = false;
    for (Integer x = 0; x < 298; ++x) { // the top side, short of the right one at 299
        const bool dot = (top.Row(0)[x] & 0xFFFFFF) != background;
        adjacent = adjacent || (dot && previous);
        dots += dot;
        previous = dot;
    }
    EXPECT_EQ(dots, 100) << "one pixel in three";
    EXPECT_FALSE(adjacent);

    View->ColumnOptions()->SetColumnHeight(100);
    View->Columns()->Items(0)->SetWidth(30);
    View->Columns()->Items(0)->SetCaption(u"MMMMMM");
    View->Columns()->Items(0)->SetRotateText(true);
    Pump();
    const TImageData header = Headless().ScreenImage({102, 102, 102 + 30, 102 + 100});
    // Bounds of the dark pixels, started inside out so that the first one found sets them; if none
    // is found, right stays below left. The outer 2 pixels at either side of the cell are left
    // out, to keep its edges from counting as text.
    Integer left = 30, right = -1, topInk = 100, bottom = -1;
    for (Integer y = 0; y < 100; ++y)
        for (Integer x = 2; x < 28; ++x) {
            const uint32_t p = header.Row(y)[x] & 0xFFFFFF;
            if ((p & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && (p >> 16) < 0x60) {
                left = std::min(left, x);
                right = std::max(right, x);
                topInk = std::min(topInk, y);
                bottom = std::max(bottom, y);
            }
        }
    ASSERT_GE(right, left) << "the caption shows";
    EXPECT_GT(bottom - topInk, 3 * (right - left)) << "six letters stand one below the other";
}

TEST_F(V2ListViewTest, AHandlerThatDrawsTheRowLeavesBackgroundAndLine)
{
    // Line draws a mark of its own and then empties R, which tells the view that the row's content
    // is done: no text follows and Cell is not asked, while the background and the row line still
    // appear.
    struct TDrawer {
        Integer Cells = 0;
        void Line(TCanvas* ACanvas, TRect& R, Integer, TORVOVirtualLVItem*)
        {
            FillRectWithColor(ACanvas->Handle(), {R.Left + 10, R.Top + 2, R.Left + 20, R.Top + 8}, TColor(0x0000FF));
            R = {};
        }
        bool Cell(TObject*, const TRect&, Integer, Integer)
        {
            ++Cells;
            return true;
        }
    } drawer;
    View->OnDrawLine = TORVOOnDrawItem(&drawer, &TDrawer::Line);
    View->OnDrawCell = TORVOOnDrawCell(&drawer, &TDrawer::Cell);
    AddRows({{u"XXXXXXXX"}});
    View->Invalidate();
    EXPECT_EQ(PixelAt(15, 25), 0xFF0000u) << "what the handler drew";
    EXPECT_EQ(PixelAt(50, 30), Rgb(View->ViewStyle()->EvenColor)) << "no text";
    EXPECT_EQ(PixelAt(50, 39), Rgb(View->ViewStyle()->CellColor)) << "the row line";
    EXPECT_EQ(drawer.Cells, 0);
}

TEST_F(V2ListViewTest, TheFixedBandStaysWhileTheOthersScrollUnderIt)
{
    View->ColumnOptions()->SetFixedBandMode(true);
    // A client width of 200 for 300 pixels of columns leaves 100 to scroll.
    View->SetWidth(204);
    AddRows({{u"", u"", u""}});
    // A step is 5 pixels, so ten make 50; the twenty below would reach 150 and are held at 100.
    for (Integer i = 0; i < 10; ++i)
        View->Perform(WM_HSCROLL, SB_LINERIGHT, 0);
    EXPECT_EQ(View->ViewInfo()->HorzOffset, 50);
    EXPECT_EQ(View->Columns()->Items(0)->HeaderRect.Left, 0);
    // Column 1 starts at 100 and moves by the offset: 100 - 50 = 50, later 100 - 100 = 0, where
    // the fixed column 0 already lies.
    EXPECT_EQ(View->Columns()->Items(1)->HeaderRect.Left, 50);
    for (Integer i = 0; i < 20; ++i)
        View->Perform(WM_HSCROLL, SB_LINERIGHT, 0);
    EXPECT_EQ(View->ViewInfo()->HorzOffset, 100) << "no further than the total width less the client width";
    EXPECT_EQ(View->Columns()->Items(0)->HeaderRect.Left, 0);
    EXPECT_EQ(View->Columns()->Items(1)->HeaderRect.Left, 0) << "column 1 passes under the band";
}

TEST_F(V2ListViewTest, LeavingTheViewEndsHotTrackingAndTheHint)
{
    View->HintAvailable = true;
    View->ViewStyle()->HotTrackSelection = true;
    AddRows({{u"a text far too long for a column of one hundred pixels"}});
    MoveTo(RowPoint(0, 40));
    ASSERT_EQ(View->ViewInfo()->HotRow, 0);
    ASSERT_TRUE(View->ViewInfo()->Hint()->Showing());
    MoveTo(Screen(350, 250)); // on the host, beside the view
    Tick(2, 100);
    EXPECT_EQ(View->ViewInfo()->HotRow, -1);
    EXPECT_FALSE(View->ViewInfo()->Hint()->Showing());
}

TEST_F(V2ListViewTest, AHintShowsATruncatedCellForTenTicks)
{
    View->HintAvailable = true;
    AddRows({{u"a text far too long for a column of one hundred pixels"}, {u"short"}});
    MoveTo(RowPoint(1, 40));
    EXPECT_FALSE(View->ViewInfo()->Hint()->Showing());
    MoveTo(RowPoint(0, 40));
    ASSERT_TRUE(View->ViewInfo()->Hint()->Showing());
    EXPECT_EQ(View->ViewInfo()->Hint()->Text(), View->GetItem(0)->GetText(0));
    // Ten ticks of 300 ms are 3 seconds with the hint still up; the eleventh takes it away.
    Tick(10, 300);
    EXPECT_TRUE(View->ViewInfo()->Hint()->Showing());
    Tick(1, 300);
    EXPECT_FALSE(View->ViewInfo()->Hint()->Showing()) << "about 3 seconds";

    View->Columns()->Items(1)->SetCaption(u"A caption that is far too long for its column");
    MoveTo(Screen(150, 10));
    ASSERT_TRUE(View->ViewInfo()->Hint()->Showing()) << "a header cell";
    EXPECT_EQ(View->ViewInfo()->Hint()->Text(), View->Columns()->Items(1)->Caption());
    MoveTo(Screen(250, 10));
    EXPECT_FALSE(View->ViewInfo()->Hint()->Showing()) << "\"Kind\" fits";
}

TEST_F(V2ListViewTest, AMovedHeaderShowsAsAGhostOverTheOthers)
{
    View->ColumnOptions()->ColumnPositionCustomize = true;
    // Taken before the drag, as both the blend and the state after the drop are measured against
    // it.
    const uint32_t before = PixelAt(200, 0);
    // The grab is 30 pixels into the cell, so with the pointer at 230 the ghost starts at 200.
    MoveTo(Screen(30, 10));
    Headless().PressButton();
    Pump();
    MoveTo(Screen(60, 10));
    MoveTo(Screen(230, 10)); // the ghost's left edge at 200: its black frame over column 2's cell
    const uint32_t shown = PixelAt(200, 0);
    // A black pixel laid over the header with weights 205 and 50 out of 256, channel by channel: a
    // background of 255 gives 12750 / 256 = 49.
    for (int shift = 0; shift <= 16; shift += 8)
        EXPECT_EQ((shown >> shift) & 0xFF, (0 * 205 + ((before >> shift) & 0xFF) * 50) / 256) << "channel " << shift;
    EXPECT_EQ(PixelAt(299, 5), Rgb(View->GetTheme()->GetColor(5))) << "the insertion line at the target's right";
    Headless().ReleaseButton();
    Pump();
    EXPECT_EQ(PixelAt(200, 0), before) << "gone after the drop";
}

} // namespace
} // namespace v2
