/*
 * Tests two controls of the editor on a headless window by their geometry, their reaction to
 * clicks and the pixels they leave. The fixture makes one 600 by 300 host for each test, and a
 * control placed at 0, 0 in it shares the host's coordinates. Painting and clicks take effect
 * through pumped messages: HostPixel pumps by itself, while the tests call Pump after a click
 * before they check what it did.
 */
#include <gtest/gtest.h>

#include "SkinEditor/ORVOSE.EditorControls.h"
#include "tests/NUX/UI/UITestSupport.h"

namespace {

class ORVOSEEditorControlsTest : public TNUXUITest {
public:
    void ItemClicked(TObject*, TORVOSEPickerItem* AItem) { Clicked.push_back(AItem); }

protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        StartUnits({&NUXUITabControlUnit});
        MakeHost(600, 300);
    }
    uint32_t HostPixel(Integer X, Integer Y)
    {
        Pump();
        return Headless().WindowImage(Host->Handle()).Row(Y)[X] & 0xFFFFFF;
    }

    std::vector<TORVOSEPickerItem*> Clicked;
};

TEST_F(ORVOSEEditorControlsTest, DesktopTabsAreAtLeast108PixelsWide)
{
    // The width is the caption plus 8 but not less than 108: 99 gives 107 and is raised to 108,
    // 100 gives exactly 108, and 140 gives 148.
    struct {
        Integer Caption, Tab;
    } cases[] = {{0, 108}, {60, 108}, {99, 108}, {100, 108}, {140, 148}};
    for (const auto& c : cases)
        EXPECT_EQ(TORVOSEDesktopTabs::TabWidthForCaption(c.Caption), c.Tab) << c.Caption;

    auto* tabs = New<TORVOSEDesktopTabs>(Host);
    tabs->SetParent(Host);
    tabs->SetBounds(0, 0, 600, 40);
    int form1 = 0, form2 = 0;
    tabs->Tabs()->Add(u"Main", &form1);
    tabs->Tabs()->Add(u"A much longer caption of a master form", &form2);
    tabs->SetActiveIndex(0);
    Pump();
    ASSERT_EQ(tabs->ViewItems()->Count(), 2);
    TNUXTabViewItem* first = (*tabs->ViewItems())[0];
    TNUXTabViewItem* second = (*tabs->ViewItems())[1];
    EXPECT_EQ(first->Bounds.Width(), 108);
    EXPECT_GT(second->Bounds.Width(), 148);
    EXPECT_EQ(first->Bounds.Left, 4 + 3);
    // The active tab reaches 3 pixels (the strip's bottom border) lower.
    EXPECT_EQ(first->Bounds.Bottom, second->Bounds.Bottom + 3);
    EXPECT_EQ(second->Tab->Data(), &form2);
    // Active and normal tabs use the two frames of the tab picture.
    EXPECT_NE(HostPixel(first->Bounds.Left + 10, 12), HostPixel(second->Bounds.Left + 10, 12));
}

TEST_F(ORVOSEEditorControlsTest, PickerNoteRectanglesAndClicks)
{
    auto* picker = New<TORVOSEPicker>(Host);
    picker->SetParent(Host);
    picker->SetBounds(0, 0, 300, 200);
    picker->OnItemClick = TORVOSEPickerItemEvent(this, &ORVOSEEditorControlsTest::ItemClicked);
    TORVOSEPickerItem* item = picker->Items()->Add();
    item->SetNoteX(100);
    item->SetNoteY(50);
    item->SetPickX(20);
    item->SetPickY(150);
    // Half the size is rounded up: 15 gives 8, so the left edge is 100 - 8 = 92 and the right one
    // 92 + 15 = 107. Size 16 also gives 8, so only the far edges move, to 108 and 58.
    EXPECT_EQ(item->NoteRect(), (TRect{92, 42, 107, 57}));
    item->SetNoteSize(16);
    EXPECT_EQ(item->NoteRect(), (TRect{92, 42, 108, 58}));
    item->SetNoteSize(15);

    // A copy takes the coordinates and the colour.
    TORVOSEPickerItem* copy = picker->Items()->Add();
    item->SetColor(clBlue);
    copy->Assign(item);
    EXPECT_EQ(copy->NoteRect(), item->NoteRect());
    EXPECT_EQ(copy->Color(), clBlue);
    // Moves the copy's note away: it lay exactly over the first one, and the click at 100, 50
    // could have hit either.
    copy->SetNoteX(200);

    ClickAt(picker->ClientToScreen(TPoint{100, 50}));
    Pump();
    ASSERT_EQ(Clicked.size(), 1u);
    EXPECT_EQ(Clicked[0], item);
    EXPECT_EQ(picker->FocusedItem(), item);
    // A point of the connecting line, and a corner of the note square.
    for (TPoint p : {TPoint{60, 100}, TPoint{92, 42}}) {
        // 60, 100 is the midpoint between the note at 100, 50 and the pick point at 20, 150; 92,
        // 42 lies inside NoteRect but off the drawn note. Both count as misses: the focus is
        // dropped and no click is reported.
        ClickAt(picker->ClientToScreen(p));
        Pump();
        EXPECT_EQ(picker->FocusedItem(), nullptr);
    }
    EXPECT_EQ(Clicked.size(), 1u);

    // The note is filled with its own colour; around it the picker's.
    EXPECT_EQ(HostPixel(100, 50), 0x0000FFu);
    EXPECT_EQ(HostPixel(92, 42), HostPixel(5, 5));
}

} // namespace
