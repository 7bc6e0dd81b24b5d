// ORVO3SE's list view on a real display: columns with a sorted one and the
// check-all box, groups with their headers, check boxes, a selection and a
// cell editor open on the selected row, then a header dragged. ctest runs it as
// the entry V3ControlsX11; by hand:
//   ORVO_BACKEND=x11 DISPLAY=:99 ORVO_SCREENSHOT_DIR=/tmp/shots
//   test_v3_Controls --gtest_filter='V3ListViewX11Test.*'
// (one command line). Elsewhere it skips.
#include <gtest/gtest.h>

#include <unistd.h>

#include "tests/support/ScreenPixel.h"
#include "tests/support/TestEvents.h"
#include "tests/version3/Controls/ControlsX11Support.h"
#include "version3/Controls/NUX.ListView.h"

namespace v3 {
namespace {

using V3ListViewX11Test = TV3ControlsX11Test;

TEST_F(V3ListViewX11Test, AGroupedSortedListWithACellEditorOpen)
{
    TForm* form = New<TForm>(nullptr, 0);
    form->SetPosition(poDesigned);
    form->SetBounds(60, 60, 520, 380);
    form->SetCaption(u"List view");
    form->SetColor(clWhite);

    auto* list = New<TNUXListView>(form);
    list->SetParent(form);
    list->SetBounds(20, 20, 480, 320);
    list->OptionsView()->SetCheckBoxes(true);
    list->OptionsSelection()->SetMultiSelect(true);
    list->OptionsSelection()->SetFocus(lvsfCell);
    list->OptionsBehavior()->SetSortingMode(vlsmSingle);
    list->OptionsBehavior()->SetInplaceEditing(true);
    for (const char16_t* caption : {u"Element", u"Kind", u"Size"})
        list->Columns()->Add()->SetCaption(caption);
    list->Columns()->Items(0)->SetWidth(180);
    list->Columns()->Items(2)->SetSortType(vlstInteger);
    TEventFunction<TNUXListViewGetItemGroupNameEvent> groupOf([](TObject*, TNUXListViewItem* AItem, UnicodeString& AName) {
        AName = AItem->Text(1);
        return true;
    });
    list->OnGetItemGroupName = groupOf.Event();
    struct Row {
        const char16_t *Name, *Kind, *Size;
    } rows[] = {{u"Play button", u"Buttons", u"48"},   {u"Stop button", u"Buttons", u"9"},
                {u"Volume", u"Sliders", u"120"},       {u"Seek bar", u"Sliders", u"16"},
                {u"Main window", u"Windows", u"2048"}, {u"Playlist window", u"Windows", u"512"}};
    list->BeginUpdate();
    for (const Row& row : rows) {
        TNUXListViewItem* item = list->AddItem();
        item->Add(row.Name);
        item->Add(row.Kind);
        item->Add(row.Size);
    }
    list->Items()->GetItem(0)->SetChecked(true);
    list->Items()->GetItem(2)->SetChecked(true);
    list->EndUpdate();
    list->Columns()->Items(2)->SetSortDirection(1, {});
    form->Show();
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(form->Handle()); }));
    for (int i = 0; i < 30; ++i) {
        Application->ProcessMessages();
        usleep(10000);
    }

    // Sorted by size inside each group: 9 before 48.
    EXPECT_EQ(list->Items()->GetItem(0)->Text(0), u"Stop button");
    // The row clicked as a person does.
    TRect cell;
    list->Table()->GetCellRect(0, 0, cell);
    const TPoint first = list->ClientToScreen({cell.Left + 60, (cell.Top + cell.Bottom) / 2});
    X11TestClickAt(first.X, first.Y);
    ASSERT_TRUE(PumpUntil([&] { return list->HasSelection(); }));
    // A double click on the focused row's name opens its cell editor.
    X11TestClickAt(first.X, first.Y);
    usleep(50000);
    X11TestClickAt(first.X, first.Y);
    ASSERT_TRUE(PumpUntil([&] { return list->IsEditing(); })) << "a double click on a cell";
    for (int i = 0; i < 20; ++i) {
        Application->ProcessMessages();
        usleep(10000);
    }

    EXPECT_EQ(list->EditingController()->EditedItem(), list->Items()->GetItem(0));
    const TRect selected = list->Items()->GetItem(0)->GetContentRect();
    const TPoint selectedAt = list->ClientToScreen({selected.Right - 20, selected.Top + 4});
    EXPECT_EQ(ScreenPixel(selectedAt.X, selectedAt.Y), ScreenRgb(list->StyleTable()->GetRowColorSelected(false)))
        << "the selected row beside the editor, which has the focus";
    X11Screenshot("v3-listview");

    // The "Size" header held and dragged, as a person does, towards "Element".
    list->OptionsColumns()->SetCustomizationPosition(true);
    const TRect size = list->ColumnBar()->Columns(2)->Bounds();
    const TRect element = list->ColumnBar()->Columns(0)->Bounds();
    const TPoint grip = list->ClientToScreen({size.Left + 30, size.Top + 8});
    X11TestMoveTo(grip.X, grip.Y);
    X11TestLeftButton(true);
    for (Integer x = grip.X; x > list->ClientToScreen({element.Left + 60, 0}).X; x -= 20) {
        X11TestMoveTo(x, grip.Y + 2);
        for (int i = 0; i < 5; ++i) {
            Application->ProcessMessages();
            usleep(10000);
        }
    }
    TNUXListViewColumnDragger* dragger = list->ColumnBar()->Dragger();
    ASSERT_TRUE(PumpUntil([&] { return dragger->Arrows() && IsWindowVisible(dragger->Arrows()->Handle()); }));
    const TRect arrows = dragger->Arrows()->BoundsRect();
    EXPECT_EQ(arrows.Left, list->ClientToScreen({element.Left, 0}).X - 5) << "before the header under the pointer";
    const uint32_t stem = ScreenPixel(arrows.Left + 4, arrows.Top + 2);
    EXPECT_NE(stem, ScreenRgb(clFuchsia)) << "the key colour never shows";
    X11Screenshot("v3-listview-header-drag");
    X11TestLeftButton(false);
    ASSERT_TRUE(PumpUntil([&] { return !dragger->Dragging(); }));
    EXPECT_EQ(list->Columns()->Items(2)->DrawIndex(), 0);
    Free(form);
}

} // namespace
} // namespace v3
