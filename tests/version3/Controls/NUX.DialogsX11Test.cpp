// ORVO3SE's combo boxes, a BB-code label and the input dialog on a real
// display. ctest runs it in the entry V3ControlsX11; by hand:
//   ORVO_BACKEND=x11 DISPLAY=:99 ORVO_SCREENSHOT_DIR=/tmp/shots
//   test_v3_Controls --gtest_filter='V3DialogsX11Test.*'
// (one command line). Elsewhere it skips.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "tests/support/DialogScript.h"
#include "tests/support/ScreenPixel.h"
#include "tests/support/X11TestInput.h"
#include "tests/version3/Controls/ControlsX11Support.h"
#include "tests/support/X11TestSupport.h"
#include "version3/Bridge/Bridge.Desktop.h"
#include "version3/Controls/NUX.Animation.h"
#include "version3/Controls/NUX.BBLabel.h"
#include "version3/Controls/NUX.Dialogs.h"
#include "version3/Controls/NUX.Editors.DropDown.h"

namespace v3 {
namespace {

// Supplies forms at a fixed place on the screen and controls on them, so that the tests can turn
// control coordinates into screen pixels to read and points to click.
class V3DialogsX11Test : public TV3ControlsX11Test {
protected:
    // White, at (60, 60), not yet shown.
    static TForm* MakeForm(const UnicodeString& ACaption, Integer AWidth, Integer AHeight)
    {
        TForm* form = New<TForm>(nullptr, 0);
        // Keeps the form at the bounds set next instead of letting it choose its own position.
        form->SetPosition(poDesigned);
        form->SetBounds(60, 60, AWidth, AHeight);
        form->SetCaption(ACaption);
        form->SetColor(clWhite);
        return form;
    }
    // The parent is also the control's owner, so the tests free only the form and its controls go
    // with it.
    template <class T>
    static T* Place(TWinControl* AParent, const TRect& R)
    {
        T* control = New<T>(AParent);
        control->SetParent(AParent);
        control->SetBoundsRect(R);
        return control;
    }
};

TEST_F(V3DialogsX11Test, CombosAndABBLabel)
{
    TForm* form = MakeForm(u"Combo boxes", 520, 260);

    auto* fonts = Place<TNUXComboBox>(form, {20, 20, 220, 41});
    for (const char16_t* name : {u"Arial", u"Courier New", u"Tahoma"})
        fonts->Items()->Add(name);
    fonts->SetText(u"Courier New");
    auto* modes = Place<TNUXComboBox>(form, {20, 55, 220, 76});
    modes->SetMode(cbmList);
    for (const char16_t* name : {u"Tile", u"Stretch", u"Center"})
        modes->Items()->Add(name);
    modes->SetItemIndex(1);
    auto* sets = Place<TNUXCheckComboBox>(form, {20, 90, 220, 111});
    for (const char16_t* name : {u"Left", u"Top", u"Right", u"Bottom"})
        sets->Items()->Add(name);
    // Given without a closing semicolon, the text is read back below as "Top;Bottom;", with one
    // after each checked item.
    sets->SetText(u"Top;Bottom");
    auto* off = Place<TNUXComboBox>(form, {20, 125, 220, 146});
    off->SetText(u"Disabled");
    off->SetEnabled(false);

    auto* label = Place<TNUXBBLabel>(form, {240, 20, 500, 220});
    // The doubled backslash hands the label a backslash and an n, not a line feed; the label's own
    // markup has to turn it into a line break.
    label->SetText(u"The link opens [B]the address[/B] you type, [I]for example[/I] "
                   u"https://example.org/skins or [Url=mailto:someone@example.org]a mail address[/Url].\\n"
                   u"[Color=Red]Red[/Color], [U]underlined[/U] and [S]struck out[/S] text wrap at word breaks.");
    form->Show();

    // The drop-down button's dark arrow glyph, wider at its top.
    const TRect button = fonts->DropDownButton()->Bounds();
    const TPoint buttonAt = fonts->ClientToScreen({button.Left, button.Top});
    // Counts the dark pixels in one row of the button. The mask keeps the top bit of each colour
    // channel, so a pixel counts only if all three channels are below 128: 0x404040 counts,
    // 0x4040C0 does not.
    auto darkInRow = [&](Integer y) {
        Integer dark = 0;
        for (Integer x = 0; x < button.Width(); ++x)
            dark += (ScreenPixel(buttonAt.X + x, buttonAt.Y + y) & 0x808080) == 0 ? 1 : 0;
        return dark;
    };
    // Read until the button is painted (before the window shows, the dark
    // root fills every row) and two readings agree (one taken while the
    // button paints sees part of the glyph).
    std::vector<Integer> rows, last;
    auto painted = [&] {
        return std::any_of(rows.begin(), rows.end(), [&](Integer ADark) { return ADark < button.Width(); });
    };
    // Gives up after 300 rounds of 10 ms, about three seconds; the checks below then fail on
    // whatever was read last.
    for (int i = 0; i < 300 && (!painted() || rows != last); ++i) {
        Application->ProcessMessages();
        usleep(10000);
        // Moves the previous reading to last and leaves rows empty for the new one.
        last = std::exchange(rows, {});
        // Rows without a dark pixel are left out, so the first entry is the top of the arrow and
        // the last its tip, wherever it sits in the button.
        for (Integer y = 0; y < button.Height(); ++y)
            if (Integer dark = darkInRow(y))
                rows.push_back(dark);
    }
    // Stops the test here if nothing was found, since front and back need a list that is not
    // empty.
    ASSERT_GE(rows.size(), 2u) << "the drop-down button shows its arrow";
    EXPECT_GT(rows.front(), rows.back());
    EXPECT_EQ(sets->Text(), u"Top;Bottom;");
    EXPECT_FALSE(label->ScrollBar()->Visible());
    usleep(300000);
    X11Screenshot("v3-combos");
    Free(form);
}

TEST_F(V3DialogsX11Test, AnOpenComboList)
{
    TForm* form = MakeForm(u"Combo list", 320, 300);
    auto* fonts = Place<TNUXComboBox>(form, {20, 20, 220, 41});
    fonts->SetMode(cbmList);
    for (const char16_t* name : {u"Arial", u"Calibri", u"Cambria", u"Consolas", u"Courier New", u"Georgia",
                                 u"Segoe UI", u"Tahoma", u"Times New Roman", u"Verdana"})
        fonts->Items()->Add(name);
    // Index 2 is Cambria, the row expected to be highlighted when the list opens.
    fonts->SetItemIndex(2);
    form->Show();
    // Handles messages for about 0.3 seconds (30 rounds of 10 ms), so that painting is finished
    // before pixels are read or clicks are sent.
    auto settle = [] {
        for (int i = 0; i < 30; ++i) {
            Application->ProcessMessages();
            usleep(10000);
        }
    };
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(form->Handle()) != 0; }));
    settle();
    // The point lies in the text part of the box, not on its button: in list mode a click there
    // opens the list as well.
    const TPoint box = fonts->ClientToScreen({40, 10});
    X11TestClickAt(box.X, box.Y);
    // The drop-down form exists only while the list is open, so the pointer is tested before its
    // handle is asked for.
    ASSERT_TRUE(PumpUntil([&] { return fonts->DropDownForm() && IsWindowVisible(fonts->DropDownForm()->Handle()); }));
    auto* popup = static_cast<TNUXCustomComboBoxDropDownForm*>(fonts->DropDownForm());
    TNUXListView* list = popup->ListView();
    // Eight rows of 20 pixels and 4 more make 164. Ten rows do not fit into that, which is why a
    // vertical scroll bar is expected below.
    EXPECT_EQ(popup->Height(), 8 * 20 + 4) << "eight rows of ten";
    EXPECT_EQ(popup->BoundsRect().Left, fonts->ClientToScreen({0, 0}).X);
    ASSERT_NE(list->Table()->VertScrollBar(), nullptr);

    // The selected row shows another colour than its neighbour.
    auto rowPixel = [&](Integer ARow) {
        const TRect r = list->Items()->GetItem(ARow)->GetContentRect();
        const TPoint p = list->ClientToScreen({r.Right - 10, (r.Top + r.Bottom) / 2});
        return ScreenPixel(p.X, p.Y);
    };
    settle();
    EXPECT_NE(rowPixel(2), rowPixel(4));
    const TRect selected = list->Items()->GetItem(2)->GetContentRect();
    // This point is close to the left edge, where the name is drawn; had the text its own
    // background, the colour would differ from the one at the right end.
    const TPoint behindText = list->ClientToScreen({selected.Left + 6, selected.Top + 4});
    EXPECT_EQ(ScreenPixel(behindText.X, behindText.Y), rowPixel(2)) << "the texts are drawn without a background";
    X11Screenshot("v3-combo-list");

    // Row 4 is Courier New, the text the box must show after the click.
    const TRect row = list->Items()->GetItem(4)->GetContentRect();
    const TPoint pick = list->ClientToScreen({(row.Left + row.Right) / 2, (row.Top + row.Bottom) / 2});
    X11TestClickAt(pick.X, pick.Y);
    // Picking a row closes the list, so popup and list must not be used from here on.
    EXPECT_TRUE(PumpUntil([&] { return fonts->DropDownForm() == nullptr; }));
    EXPECT_EQ(fonts->Text(), u"Courier New");
    Free(form);
}

TEST_F(V3DialogsX11Test, TheInputDialog)
{
    TForm* host = New<TForm>(nullptr, 0);
    host->SetPosition(poDesigned);
    host->SetBounds(60, 60, 500, 300);
    host->SetCaption(u"Host");
    host->Show();
    // Sits on the stack and is called from the idle event, so the event is cleared again before
    // the test ends.
    TX11TestScript script;
    TRect editBounds;
    // Answers false as long as the dialog is not on the screen, and true once it has been captured
    // and told to close.
    script.Steps = {[&] {
        auto* dialog = TDialogScript::Modal<TNUXInputQueryDialog>();
        if (!dialog || !IsWindowVisible(dialog->Handle()))
            return false;
        // Gives the display time to paint, then handles what has arrived, so that the screenshot
        // shows the finished dialog.
        usleep(300000);
        Application->ProcessMessages();
        editBounds = dialog->Edit()->BoundsRect();
        X11Screenshot("v3-input-dialog");
        // Closes the dialog as if OK had been chosen without touching the text, which is why the
        // name comes back unchanged.
        dialog->SetModalResult(mrOk);
        return true;
    }};
    script.Install();
    UnicodeString name = u"Default skin";
    EXPECT_TRUE(InputQuery(u"Rename", u"The skin's new name:", name, host));
    Application->SetOnIdle({});
    EXPECT_FALSE(script.RanOut);
    EXPECT_EQ(editBounds.Left, 10);
    EXPECT_EQ(name, u"Default skin");
    Free(host);
}

} // namespace
} // namespace v3
