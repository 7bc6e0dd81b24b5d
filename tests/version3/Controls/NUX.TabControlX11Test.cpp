// A page control of three tabs beside a tree view with check boxes and
// expanded nodes, on a real display. ctest runs it in the entry
// V3ControlsX11; by hand:
//   ORVO_BACKEND=x11 DISPLAY=:99 ORVO_SCREENSHOT_DIR=/tmp/shots
//   test_v3_Controls --gtest_filter='V3TabsAndTreeX11Test.*'
// (one command line). Elsewhere it skips.
#include <gtest/gtest.h>

#include "tests/support/ScreenPixel.h"
#include "tests/support/X11TestInput.h"
#include "tests/support/X11TestSupport.h"
#include "tests/version3/Controls/ControlsX11Support.h"
#include "version3/Controls/NUX.Buttons.h"
#include "version3/Controls/NUX.TabControl.h"
#include "version3/Controls/NUX.TreeView.h"

namespace v3 {
namespace {

using V3TabsAndTreeX11Test = TV3ControlsX11Test;

// Builds the form, waits until it is drawn, samples two pixels against the style colours, saves a
// screenshot and then clicks a tab through the display.
TEST_F(V3TabsAndTreeX11Test, APageControlAndATreeWithCheckBoxes)
{
    TForm* form = New<TForm>(nullptr, 0);
    // Keeps the position given in the next line instead of letting the form choose one.
    form->SetPosition(poDesigned);
    form->SetBounds(60, 60, 600, 340);
    form->SetCaption(u"Tabs and tree");
    form->SetColor(clWhite);

    auto* pages = New<TNUXPageControl>(form);
    pages->SetParent(form);
    pages->SetBounds(10, 10, 300, 300);
    for (const char16_t* caption : {u"General", u"Fonts", u"Colors"}) {
        auto* page = New<TNUXPageControlPage>(form);
        page->SetParent(pages);
        page->SetCaption(caption);
        auto* button = New<TNUXButton>(form);
        button->SetParent(page);
        button->SetBounds(10, 10, 120, 25);
        button->SetCaption(UnicodeString(u"On ") + caption);
    }
    // Starts on the middle page, so the click on the first tab at the end has a change to make.
    pages->SetActiveIndex(1);

    auto* tree = New<TNUXTreeView>(form);
    tree->SetParent(form);
    tree->SetBounds(330, 10, 250, 300);
    tree->OptionsBehavior()->SetShowCheckBoxes(true);
    tree->OptionsBehavior()->SetAutoCheckChildItems(true);
    // The nodes, checks and expansions are set up inside one update, so the tree can settle once
    // at EndUpdate.
    tree->BeginUpdate();
    TNUXTreeViewNode* skin = tree->AddNode(u"Skin");
    TNUXTreeViewNode* main = tree->AddNode(u"Main form", skin);
    tree->AddNode(u"Play button", main)->SetChecked(true);
    tree->AddNode(u"Stop button", main);
    tree->AddNode(u"Volume slider", main)->SetChecked(true);
    TNUXTreeViewNode* playlist = tree->AddNode(u"Playlist form", skin);
    tree->AddNode(u"Track list", playlist);
    TNUXTreeViewNode* group = tree->AddNode(u"Visible parts", skin);
    group->SetGroup(true);
    TNUXTreeViewNode* cover = tree->AddNode(u"Cover", group);
    tree->AddNode(u"Spectrum", group);
    cover->SetChecked(true); // the group shows partly checked
    skin->SetExpanded(true);
    main->SetExpanded(true);
    group->SetExpanded(true);
    tree->EndUpdate();
    tree->SetSelected(main);
    form->Show();

    const TRect frame = pages->FrameRect();
    // The point lies 20 pixels in from the lower left of the frame, far below the button at the
    // top of the page, so it shows plain content colour. Drawing reaches the display with a delay,
    // hence the wait.
    const TPoint inside = pages->ClientToScreen(TPoint{frame.Left + 20, frame.Bottom - 20});
    ASSERT_TRUE(PumpUntil([&] { return ScreenPixel(inside.X, inside.Y) == ScreenRgb(pages->Style()->GetColor(1)); }))
        << "the content colour on the active page";
    const TRect row = tree->NodeClientRect(main);
    // Five pixels in from the right end keeps clear of the short caption and hits the row's fill.
    const TPoint selected = tree->ClientToScreen(TPoint{row.Right - 5, (row.Top + row.Bottom) / 2});
    EXPECT_EQ(ScreenPixel(selected.X, selected.Y), ScreenRgb(tree->StyleTree()->GetColor(0)))
        << "the selected row";
    // Gives the display 200 ms to finish before the picture is taken.
    usleep(200000);
    X11Screenshot("v3-tabs-tree");

    // A click on a tab chooses it, as a person does.
    const TRect first = pages->ViewItems()[0].Bounds;
    const TPoint tab = pages->ClientToScreen(TPoint{(first.Left + first.Right) / 2, (first.Top + first.Bottom) / 2});
    X11TestClickAt(tab.X, tab.Y);
    // The click travels through the display server and comes back as an event, so the index is
    // polled and not read at once.
    EXPECT_TRUE(PumpUntil([&] { return pages->ActiveIndex() == 0; }));
    // The form was created without an owner, so the test frees it, and the controls it owns go
    // with it.
    Free(form);
}

} // namespace
} // namespace v3
