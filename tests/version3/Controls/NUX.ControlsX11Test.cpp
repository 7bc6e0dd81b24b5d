// A form of ORVO3SE's controls on a real display: push buttons (one default,
// one split), check and radio boxes in their states, labels with effects, a
// line and a link, the validation icons, a bevel and two progress bars, with
// the split button's drop-down menu open. ctest runs it as the entry
// V3ControlsX11; by hand:
//   ORVO_BACKEND=x11 DISPLAY=:99 ORVO_SCREENSHOT_DIR=/tmp/shots
//   test_v3_Controls --gtest_filter='V3ControlsX11Test.*'
// (one command line). Elsewhere it skips.
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <vector>

#include "platform/win/Timers.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/support/ScreenPixel.h"
#include "tests/support/X11TestInput.h"
#include "tests/support/X11TestSupport.h"
#include "tests/version3/Controls/ControlsX11Support.h"
#include "version3/Bridge/Bridge.Desktop.h"
#include "version3/Controls/NUX.Animation.h"
#include "version3/Controls/NUX.Buttons.h"
#include "version3/Controls/NUX.Controls.h"
#include "version3/Controls/NUX.Editors.Memo.h"
#include "version3/Controls/NUX.Editors.Spin.h"
#include "version3/Controls/NUX.Groups.h"
#include "version3/Controls/NUX.Labels.h"
#include "version3/Controls/NUX.PopupMenu.h"
#include "version3/Controls/NUX.ProgressBar.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.GdiPlus.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.StringsUtils.h"
#include "version3/NUX/NUX.SysUtils.h"
#include "version3/NUX/NUX.Threading.h"

namespace v3 {
namespace {

// Steps run from a timer inside the open menu's loop; a step that answers
// false is tried again on the next tick, for at most 3 s in all.
std::vector<std::function<bool()>> gMenuSteps;
// Counts the timer ticks of one menu run. It is a global that outlives the run, so the test sets
// it back to 0 before starting the timer; a leftover count would use up the next run's time limit.
Integer gMenuTicks = 0;
// Not owned here. It must be set before the timer starts, because RunMenuSteps closes the menu
// through it when time runs out.
TNUXPopup* gMenu = nullptr;
// At most one step finishes per tick: the front step is called and is removed only once it answers
// true, so later steps can rely on what earlier ones waited for.
void RunMenuSteps(HWND, UINT, UINT_PTR AId, DWORD)
{
    // With the 10 ms timer, 300 ticks make the 3 s. Dropping the steps and closing the menu lets
    // the waiting test go on to its checks instead of hanging in the menu's loop.
    if (++gMenuTicks > 300 && !gMenuSteps.empty()) {
        gMenuSteps.clear();
        gMenu->CloseMenu();
    }
    if (!gMenuSteps.empty() && gMenuSteps.front()())
        gMenuSteps.erase(gMenuSteps.begin());
    // Tested after the erase, so the tick that finishes the last step also stops the timer. The
    // timer has no window, so it can only be killed by the id passed to the callback.
    if (gMenuSteps.empty())
        KillTimer(0, AId);
}

class V3ControlsX11Test : public TV3ControlsX11Test {
protected:
    // Creates a control with AParent as both constructor argument and parent. R holds left, top,
    // right and bottom in the parent's coordinates, so {20, 20, 135, 45} is 115 by 25 pixels. An
    // empty caption leaves the control's own caption untouched.
    template <class T>
    static T* Place(TWinControl* AParent, const TRect& R, const UnicodeString& ACaption = {})
    {
        T* control = New<T>(AParent);
        control->SetParent(AParent);
        control->SetBoundsRect(R);
        if (!ACaption.empty())
            control->SetCaption(ACaption);
        return control;
    }
};

TEST_F(V3ControlsX11Test, AFormOfControlsWithAnOpenDropDownMenu)
{
    TForm* form = New<TForm>(nullptr, 0);
    form->SetPosition(poDesigned);
    form->SetBounds(60, 60, 560, 330);
    form->SetCaption(u"Controls");
    form->SetColor(clWhite);

    // Placed before the other controls, since the check further down expects it to hold the focus
    // as first in the tab order.
    TNUXButton* ok = Place<TNUXButton>(form, {20, 20, 135, 45}, u"&OK");
    ok->SetDefault(true);
    Place<TNUXButton>(form, {145, 20, 260, 45}, u"Cancel");
    TNUXButton* options = Place<TNUXButton>(form, {270, 20, 385, 45}, u"Options");
    options->SetKind(sbkDropDownButton);
    TNUXButton* disabled = Place<TNUXButton>(form, {395, 20, 510, 45}, u"Disabled");
    disabled->SetEnabled(false);

    auto* menu = New<TNUXPopup>(form);
    for (const char16_t* caption : {u"&Open", u"&Save", u"-", u"E&xit"})
        AddMenuItem(menu->Items(), caption, 0, {});
    options->SetDropDownMenu(menu);

    Place<TNUXCheckBox>(form, {20, 60, 200, 80}, u"Checked")->SetChecked(true);
    Place<TNUXCheckBox>(form, {20, 85, 200, 105}, u"Unchecked");
    Place<TNUXCheckBox>(form, {20, 110, 200, 130}, u"Grayed")->SetState(cbGrayed);
    TNUXCheckBox* off = Place<TNUXCheckBox>(form, {20, 135, 200, 155}, u"Disabled");
    off->SetEnabled(false);
    Place<TNUXRadioBox>(form, {20, 160, 200, 180}, u"First choice")->SetChecked(true);
    Place<TNUXRadioBox>(form, {20, 185, 200, 205}, u"Second choice");

    Place<TNUXLabel>(form, {220, 60, 540, 80}, u"Section")->Style()->SetShowLine(true);
    TNUXLabel* contour = Place<TNUXLabel>(form, {220, 85, 400, 110}, u"Contour effect");
    contour->Style()->SetEffect(sleContour);
    contour->Style()->SetEffectSize(1);
    TNUXLabel* shadow = Place<TNUXLabel>(form, {400, 85, 540, 110}, u"Shadow effect");
    shadow->Style()->SetEffect(sleShadow);
    shadow->Style()->SetEffectSize(2);
    Place<TNUXLabel>(form, {220, 115, 400, 135}, u"A link to example.org")->SetURL(u"https://example.org/");
    const TNUXValidationLabelIcon icons[] = {vliSuccess, vliWarning, vliError, vliCriticalWarning};
    const char16_t* texts[] = {u"Success", u"Warning", u"Error", u"Critical"};
    // The index pairs each text with its icon, so both arrays need four entries in the same order.
    // The left edges are 220, 300, 380 and 460, each label 75 wide with a gap of 5; the last ends
    // at 535.
    for (Integer i = 0; i < 4; ++i)
        Place<TNUXValidationLabel>(form, {220 + i * 80, 140, 295 + i * 80, 162}, texts[i])->SetIcon(icons[i]);
    TNUXBevel* bevel = Place<TNUXBevel>(form, {220, 170, 540, 210});
    bevel->Style()->SetBorderStyle(bbsRounded);

    TNUXProgressBar* bar = Place<TNUXProgressBar>(form, {20, 230, 260, 248});
    bar->SetMax(100);
    bar->SetProgress(60);
    TNUXProgressBar* waiting = Place<TNUXProgressBar>(form, {280, 230, 540, 248});
    waiting->SetWaitingMode(true);
    form->Show();

    // Half the bar's height of 18, so the samples stay clear of its top and bottom edges. At 60 of
    // 100 the fill should end near pixel 144 of 240, between the samples at 100 and 200.
    const TPoint barAt = bar->ClientToScreen({0, 9});
    ASSERT_TRUE(PumpUntil([&] { return ScreenPixel(barAt.X + 100, barAt.Y) == 0x06B025; }))
        << "60 of 100: the bar is filled at 100 of 240 pixels";
    EXPECT_NE(ScreenPixel(barAt.X + 200, barAt.Y), 0x06B025u) << "and not at 200";
    const TPoint bevelAt = bevel->ClientToScreen({0, 0});
    // Sampled 100 pixels along the top edge, well away from the rounded corners. The expected
    // colour is read from the style, so the check follows a change of the default.
    EXPECT_EQ(ScreenPixel(bevelAt.X + 100, bevelAt.Y), ScreenRgb(bevel->Style()->GetColor(0)))
        << "the bevel's rounded frame";
    EXPECT_TRUE(ok->Focused()) << "the first in the tab order";
    EXPECT_EQ(ok->MainPart()->State(), msbsActive);

    // The drop-down part, clicked as a person does, opens the menu under
    // the button.
    const TPoint arrow = options->ClientToScreen({options->Width() - 5, 12});
    // Filled by the second step while the menu is still open, and compared with the button's
    // position after it has closed.
    TRect shownMenu;
    gMenu = menu;
    gMenuTicks = 0;
    // The steps capture the test's locals by reference, so they must be gone before it returns.
    // The first waits for a visible popup window; the second measures it, takes the picture and
    // closes the menu.
    gMenuSteps = {
        [&] { return menu->IsShown() && IsWindowVisible(menu->PopupWindow()->Handle()); },
        [&] {
            GetWindowRect(menu->PopupWindow()->Handle(), reinterpret_cast<RECT*>(&shownMenu));
            usleep(300000); // the opening animation
            X11Screenshot("v3-controls");
            menu->CloseMenu();
            return true;
        },
    };
    // Started before the click, because the click leads into the menu's own loop and from there
    // only the timer can run the steps.
    SetTimer(0, 0, 10, RunMenuSteps);
    X11TestClickAt(arrow.X, arrow.Y);
    // The list is not empty at the start, so this cannot succeed before the menu has been opened
    // and handled.
    ASSERT_TRUE(PumpUntil([&] { return gMenuSteps.empty() && !menu->IsShown(); }));
    const TPoint corner = options->ClientToScreen({0, 0});
    EXPECT_EQ(shownMenu.Left, corner.X);
    EXPECT_GE(shownMenu.Top, corner.Y + options->Height()) << "under the button";
    EXPECT_LE(shownMenu.Top, corner.Y + options->Height() + 1);
    Free(form);
}

TEST_F(V3ControlsX11Test, AFormOfEditsGroupsAndACategory)
{
    TForm* form = New<TForm>(nullptr, 0);
    form->SetPosition(poDesigned);
    form->SetBounds(60, 60, 560, 330);
    form->SetCaption(u"Editors");
    form->SetColor(clWhite);

    TNUXEdit* path = Place<TNUXEdit>(form, {20, 20, 260, 41});
    path->SetText(u"C:\\Skins\\Default");
    path->Buttons()->Add(u"...");
    path->Buttons()->Add(u"X");
    TNUXEdit* search = Place<TNUXEdit>(form, {20, 50, 260, 71});
    search->SetTextHint(u"Search");
    search->SearchMode()->SetActive(true);
    TNUXSpinEdit* zoom = Place<TNUXSpinEdit>(form, {20, 80, 120, 100});
    zoom->OptionsValue()->SetDisplayFormat(u"%s %%");
    zoom->SetValue(150);
    TNUXMemo* memo = Place<TNUXMemo>(form, {20, 120, 260, 260});
    UnicodeString text;
    // Thirty lines, numbered 0 to 29, overfill the memo's 140 pixels of height, which the check
    // for an enabled vertical scroll bar needs.
    for (Integer i = 0; i < 30; ++i)
        text += u"A rather long line of the memo, number " + IntToStr(i) + u"\r\n";
    memo->SetText(text);
    memo->SetScrollBars(sstBoth);

    TNUXGroupBox* group = Place<TNUXGroupBox>(form, {280, 20, 540, 130});
    group->SetCaption(u"Shadow");
    group->SetCheckBoxMode(msgcbToggleEnableState);
    Place<TNUXEdit>(group, {15, 35, 200, 56})->SetText(u"Inside the group");
    // Unchecking the box in this mode should disable the group's children; the check on
    // Controls(0), the edit placed above, relies on it.
    group->SetCheckBoxState(false);
    TNUXCategory* category = Place<TNUXCategory>(form, {280, 145, 540, 260});
    category->SetCaption(u"Layout");
    Place<TNUXEdit>(category, {10, 40, 200, 61})->SetText(u"In the category");
    form->Show();

    // The leftmost pixel column, about halfway down the 21 pixel high edit, where only the border
    // is drawn.
    const TPoint pathAt = path->ClientToScreen({0, 10});
    ASSERT_TRUE(PumpUntil([&] { return ScreenPixel(pathAt.X, pathAt.Y) == ScreenRgb(path->Style()->GetColor(0)); }))
        << "the edit's border";
    ASSERT_TRUE(memo->VertScrollBar()->Visible() && memo->HorzScrollBar()->Visible());
    EXPECT_TRUE(memo->VertScrollBar()->Enabled()) << "thirty lines do not fit";
    // The display format turns 150 into "150 %": %s takes the value and %% gives one percent sign.
    EXPECT_EQ(zoom->InnerSpinEdit()->Text(), u"150 %");
    EXPECT_GE(category->HeaderRect().Height(), 22);
    EXPECT_FALSE(group->Controls(0)->Enabled());
    usleep(300000);
    X11Screenshot("v3-editors");
    Free(form);
}

} // namespace
} // namespace v3
