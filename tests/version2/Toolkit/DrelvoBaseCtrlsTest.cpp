/*
 * Checks closing on Escape, wheel forwarding, placement on the desktop, hint windows and popups
 * with real forms on a headless 1920 x 1080 screen. A test shows a form, sends input through
 * Headless(), and lets ProcessMessages or Pump deliver it before looking at the result; without
 * that step the input would still be waiting. Small subclasses answer protected hooks or count
 * calls. Forms made with New are freed by the test that made them, while controls made with plain
 * new are left to their parents.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/vcl/ControlMessages.h"
#include "tests/version2/Toolkit/DrelvoToolkitTestSupport.h"
#include "version2/Toolkit/DrelvoBaseCtrls.h"

namespace v2 {
namespace {

// A form whose answer to CloseOnEscape is chosen by the test.
class TShownForm : public TMyForm {
public:
    TShownForm(bool ACloseOnEscape) : TMyForm(nullptr, 0), FCloseOnEscape(ACloseOnEscape)
    {
        // With poDesigned the form appears at the bounds set here instead of being placed anew
        // when shown.
        SetPosition(poDesigned);
        SetBounds(300, 300, 200, 150);
    }
    // Runs at the end of DoShow. It is the way to act on a modal form, since ShowModal does not
    // return until the form closes.
    std::function<void()> WhenShown;

protected:
    bool CloseOnEscape() override { return FCloseOnEscape; }
    void DoShow() override
    {
        TMyForm::DoShow();
        if (WhenShown)
            WhenShown();
    }

private:
    bool FCloseOnEscape;
};

class V2DrelvoBaseCtrlsTest : public TDrelvoToolkitTest {};

TEST_F(V2DrelvoBaseCtrlsTest, EscapeClosesModalFormsAndThoseThatAskForIt)
{
    {
        SCOPED_TRACE("modeless");
        auto* form = New<TShownForm>(false);
        form->Show();
        Application->ProcessMessages();
        Headless().TypeKey(VK_ESCAPE);
        Application->ProcessMessages();
        EXPECT_TRUE(form->Visible());
        Free(form);
    }
    {
        SCOPED_TRACE("modeless, closing on Escape");
        auto* form = New<TShownForm>(true);
        form->Show();
        Application->ProcessMessages();
        Headless().TypeKey(VK_ESCAPE);
        Application->ProcessMessages();
        EXPECT_FALSE(form->Visible());
        Free(form);
    }
    {
        SCOPED_TRACE("modal");
        auto* form = New<TShownForm>(false);
        // The key is typed while the form is being shown, and the modal loop then handles it.
        // CloseOnEscape answers false here, so the mrCancel comes from the form being modal.
        form->WhenShown = [] { Headless().TypeKey(VK_ESCAPE); };
        TWatchdog watchdog(form);
        EXPECT_EQ(form->ShowModal(), mrCancel);
        Free(form);
    }
}

// A windowless list that scrolls by the wheel.
class TWheelList : public TGraphicControl {
public:
    TWheelList(TWinControl* AParent, const TRect& ABounds) : TGraphicControl(AParent)
    {
        SetParent(AParent);
        SetBoundsRect(ABounds);
    }
    Integer Turns = 0;

protected:
    // Returning true marks the turn as handled, so it is not offered to the parent.
    bool DoMouseWheel(TShiftState, Integer, const TPoint&) override
    {
        ++Turns;
        return true;
    }
};

// The list has no window of its own and the focus is on a button outside the panel. The turn can
// reach the list only by the mouse position.
TEST_F(V2DrelvoBaseCtrlsTest, TheWheelScrollsTheListUnderTheMouseWhateverHasTheFocus)
{
    auto* form = New<TShownForm>(false);
    auto* focused = new TTestButton(form, {10, 10, 60, 30});
    auto* panel = new TTestPanel(form, {10, 40, 190, 140});
    auto* list = new TWheelList(panel, {10, 10, 100, 80});
    form->Show();
    Application->ProcessMessages();
    focused->SetFocus();
    MoveTo(Centre(list));
    // One notch of the wheel towards the user.
    Headless().TurnWheel(-120);
    Application->ProcessMessages();
    EXPECT_EQ(list->Turns, 1);

    // The mouse has not moved, so the flag is the only difference from the first turn.
    form->ForwardMouseWheel = false;
    Headless().TurnWheel(-120);
    Application->ProcessMessages();
    EXPECT_EQ(list->Turns, 1) << "without forwarding the panel's window keeps the turn";
    Free(form);
}

// Without clipping a form keeps its size and is shifted: 1800..2000 passes the right edge by 80
// and becomes 1720..1920, and 1150 passes the bottom by 70, so the top goes from 1000 to 930. With
// clipping a side longer than the desktop is cut to it. In the last case only the height of 1200
// is too large, so the left edge stays at 100.
TEST_F(V2DrelvoBaseCtrlsTest, FormsAreMovedOntoTheDesktop)
{
    auto* form = New<TShownForm>(false);
    const struct {
        TRect Bounds;
        bool Clip;
        TRect Expected;
    } cases[] = {
        {{1800, 1000, 2000, 1150}, false, {1720, 930, 1920, 1080}},
        {{-50, -20, 150, 130}, false, {0, 0, 200, 150}},
        {{100, 100, 2500, 1300}, true, {0, 0, 1920, 1080}},
        {{100, 100, 300, 1300}, true, {100, 0, 300, 1080}},
    };
    for (const auto& c : cases) {
        form->SetBoundsRect(c.Bounds);
        FitFormToDesktop(form, c.Clip);
        EXPECT_EQ(form->BoundsRect(), c.Expected) << c.Bounds.Left;
    }
    Free(form);
}

TEST_F(V2DrelvoBaseCtrlsTest, HintsWrapAt250PixelsAndStayOnTheScreen)
{
    auto* hint = New<TMyHintWindow>(nullptr);
    const TSize oneLine = hint->MeasureHint(u"Play");
    UnicodeString words;
    for (Integer i = 0; i < 40; ++i)
        words += u"wrap me ";
    const TSize wrapped = hint->MeasureHint(words);
    // The text wraps at 250 pixels; the other 16 are the most that the space around it may add.
    EXPECT_LE(wrapped.cx, 250 + 16);
    // Taking 10 pixels off the single-line height discounts the space around the text, so the
    // comparison is roughly with three bare lines.
    EXPECT_GT(wrapped.cy, 3 * (oneLine.cy - 10)) << "a 600-pixel text takes several lines";

    const TSize size = hint->MeasureHint(u"Play");
    // Past the left or right edge the hint is pushed back just far enough. Near the bottom it goes
    // above the point instead, with its lower edge 32 pixels higher than the point, so it does not
    // cover it.
    const struct {
        TPoint At;
        TPoint Expected;
    } cases[] = {
        {{100, 100}, {100, 100}},
        {{-30, 100}, {0, 100}},
        {{1910, 100}, {1920 - size.cx, 100}},
        {{100, 1075}, {100, 1075 - size.cy - 32}},
    };
    for (const auto& c : cases) {
        hint->ShowHintAt(u"Play", c.At);
        EXPECT_EQ(hint->BoundsRect(), (TRect{c.Expected.X, c.Expected.Y, c.Expected.X + size.cx, c.Expected.Y + size.cy}))
            << c.At.X << "," << c.At.Y;
        EXPECT_TRUE(IsWindowVisible(hint->Handle()));
    }
    Free(hint);
}

// A control whose wide hint comes from itself, as the Drelvo controls give it.
class THintedControl : public TGraphicControl, public virtual IDrelvoHintProvider {
public:
    explicit THintedControl(TWinControl* AParent) : TGraphicControl(AParent)
    {
        SetParent(AParent);
        SetBounds(10, 10, 80, 30);
        // Differs from the text of GetHint, so the test can tell which of the two was shown.
        SetHint(u"plain");
        SetShowHint(true);
    }
    // The note sign lies outside Latin-1 and would be lost if the text passed through a narrow
    // string.
    void GetHint(UnicodeString& AText) override { AText = u"Lautst\u00e4rke \u266a"; }

protected:
    void Dispatch(TMessage& Message) override
    {
        // In the VCL, HintData travels with the hint to the hint window. It is set before the
        // inherited handler sees the message.
        if (Message.Msg == CM_HINTSHOW) {
            auto* info = reinterpret_cast<THintInfo*>(Message.LParam);
            info->HintData = info;
        }
        TGraphicControl::Dispatch(Message);
    }
};

TEST_F(V2DrelvoBaseCtrlsTest, TheInstalledHintWindowShowsTheControlsWideText)
{
    // The class must be installed before the hint is activated, as the cast below expects the
    // window to be of that class.
    InstallMyHintWindow();
    MakeHost();
    auto* control = new THintedControl(Host);
    MoveTo(Centre(control));
    Pump();
    Application->ActivateHint(Centre(control));
    Pump();
    auto* hint = dynamic_cast<TMyHintWindow*>(Application->HintWindow());
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->HintText(), u"Lautst\u00e4rke \u266a");
    EXPECT_TRUE(IsWindowVisible(hint->Handle()));
    // The hint window class is a setting of the shared Application, so the standard one is put
    // back for the tests that follow.
    Application->SetHintWindowClass(THintWindow::StaticClass());
}

// Counts its own closings: Closed has the signature of OnClosePopup, and a test connects the two.
class TTestPopup : public TDrelvoCustomPopupForm {
public:
    TTestPopup() : TDrelvoCustomPopupForm(nullptr) { SetBounds(0, 0, 100, 120); }
    Integer Closes = 0;
    void Closed(TDrelvoCustomPopupForm*) { ++Closes; }

protected:
    TControl* CreateContent() override { return New<TMyCustomControl>(nullptr); }
};

TEST_F(V2DrelvoBaseCtrlsTest, PopupsOpenBelowTheControlOrAboveNearTheBottom)
{
    MakeHost(400, 980);
    auto* combo = new TTestPanel(Host, {50, 40, 150, 60});
    auto* low = new TTestPanel(Host, {50, 900, 150, 920});
    auto* popup = New<TTestPopup>();
    ASSERT_NE(popup->Content(), nullptr);
    EXPECT_EQ(popup->Content()->Align(), alClient);
    // Wider than the popup's own 100 pixels, so the expected rectangles are 160 wide.
    popup->Constraints()->SetMinWidth(160);
    // The host's client area starts at 100, 100 on the screen, so combo covers 150..250 and ends
    // at 160; the popup's top is 160 + 2. Right-aligned it starts at 250 - 160 = 90, centred at
    // 200 - 80 = 120. Below low it would end at 1020 + 2 + 120 = 1142, past 1080, so it opens
    // above, at 1000 - 2 - 120 = 878.
    const struct {
        TControl* Anchor;
        Integer Alignment;
        TRect Expected;
    } cases[] = {
        {combo, 0, {150, 162, 310, 282}},   // 2 pixels below, at least 160 wide
        {combo, 1, {90, 162, 250, 282}},    // right edges together
        {combo, 2, {120, 162, 280, 282}},   // centred
        {low, 0, {150, 878, 310, 998}},     // would pass the bottom: above
    };
    for (const auto& c : cases) {
        popup->PopupAt(c.Anchor, c.Alignment);
        EXPECT_TRUE(popup->Showing());
        EXPECT_EQ(popup->BoundsRect(), c.Expected) << c.Alignment;
        popup->ClosePopup();
    }
    Free(popup);
}

TEST_F(V2DrelvoBaseCtrlsTest, PopupsCloseOnEscapeAndWhenTheProgramIsLeft)
{
    MakeHost();
    auto* combo = new TTestPanel(Host, {50, 40, 150, 60});
    auto* popup = New<TTestPopup>();
    popup->OnClosePopup = TDrelvoPopupFormEvent(popup, &TTestPopup::Closed);

    popup->PopupAt(combo, 0);
    Application->ProcessMessages();
    // Keys go to the active window, so Escape would prove nothing if the popup were not active.
    ASSERT_TRUE(popup->Active());
    Headless().TypeKey(VK_ESCAPE);
    Application->ProcessMessages();
    EXPECT_FALSE(popup->Showing());
    EXPECT_FALSE(popup->Visible());
    // One closing must raise the event once, even though hiding the popup also takes its
    // activation away.
    EXPECT_EQ(popup->Closes, 1);

    // The same popup opens again after closing, so the count goes on from 1.
    popup->PopupAt(combo, 0);
    Application->ProcessMessages();
    Headless().DeactivateProgram();
    Application->ProcessMessages();
    EXPECT_FALSE(popup->Showing());
    EXPECT_EQ(popup->Closes, 2);
    Free(popup);
}

} // namespace
} // namespace v2
