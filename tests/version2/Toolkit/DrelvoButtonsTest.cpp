/*
 * Drives buttons, check boxes and radio boxes by simulated mouse and by code, then checks their
 * state, their click count and the pixels they paint. Make hooks each control it creates to one
 * shared counter, so a count is a total over those controls. Tests go from input through Pump,
 * which lets the controls react, to At or InkBox, which read the screen back. These helpers take
 * or return client coordinates and do the step to screen points themselves.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/win/Windows.h"
#include "tests/support/TestEvents.h"
#include "tests/version2/Toolkit/DrelvoToolkitTestSupport.h"
#include "version2/Toolkit/DrelvoButtons.h"
#include "version2/Toolkit/DrelvoContainers.h"
#include "version2/Toolkit/DrelvoImageList.h"

namespace v2 {
namespace {

class V2DrelvoButtonsTest : public TDrelvoToolkitTest {
protected:
    template <class C>
    C* Make(TWinControl* AParent, const TRect& ABounds, const UnicodeString& ACaption = {})
    {
        auto* control = New<C>(Host);
        control->SetParent(AParent);
        control->SetBoundsRect(ABounds);
        control->SetCaption(ACaption);
        control->SetOnClick(Clicked.Event());
        return control;
    }
    static void ClickOn(TControl* AControl, Integer X, Integer Y)
    {
        // Moving the clock on first keeps clicks apart in time; 600 is above Windows' default
        // double-click time of 500 ms, so that two clicks on one spot are not paired.
        Advance(600);
        Headless().Click(ToPOINT(AControl->ClientToScreen({X, Y})));
        Pump();
    }
    static uint32_t At(TControl* AControl, Integer X, Integer Y)
    {
        Pump();
        const TPoint p = AControl->ClientToScreen({X, Y});
        return Headless().ScreenImage({p.X, p.Y, p.X + 1, p.Y + 1}).Row(0)[0] & 0xFFFFFF;
    }
    // The box of the pixels of AControl that pass isInk; left -1 for none.
    static TRect InkBox(TControl* AControl, std::function<bool(uint32_t)> isInk)
    {
        Pump();
        const TPoint p = AControl->ClientToScreen({0, 0});
        const TImageData image =
            Headless().ScreenImage({p.X, p.Y, p.X + AControl->Width(), p.Y + AControl->Height()});
        // Left doubles as the marker for nothing found, which works because x is never negative.
        // Right and Bottom are exclusive: a single pixel at (3, 4) gives {3, 4, 4, 5}.
        TRect box{-1, -1, -1, -1};
        for (Integer y = 0; y < image.Height; ++y)
            for (Integer x = 0; x < image.Width; ++x)
                if (isInk(image.Row(y)[x] & 0xFFFFFF)) {
                    box = box.Left < 0 ? TRect{x, y, x + 1, y + 1}
                                       : TRect{std::min(box.Left, x), std::min(box.Top, y),
                                               std::max(box.Right, x + 1), std::max(box.Bottom, y + 1)};
                }
        return box;
    }
    // Each channel must be below 0x60, so black text passes while 0x808080 grey and a pure red
    // icon do not. The top byte has to be masked off beforehand, since p >> 16 would carry it into
    // the red test.
    static bool Dark(uint32_t p) { return (p & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && (p >> 16) < 0x60; }
    // A list of one red 16 x 16 icon.
    TDrelvoImageList* RedIcon()
    {
        auto* icons = New<TDrelvoImageList>(Host);
        TMyCustomBitmap strip(16, pf24bit, 16);
        strip.SetPixels(TMyPixels(16 * 16, TMyPixel{0, 0, 255, 255}), true);
        icons->SetIconList(&strip);
        return icons;
    }

    Integer Clicks = 0;
    TEventFunction<TNotifyEvent> Clicked{[this](TObject*) { ++Clicks; }};
};

} // namespace

TEST_F(V2DrelvoButtonsTest, AButtonGoesThroughItsStatesByTheMouse)
{
    MakeHost();
    auto* button = Make<TDrelvoButton>(Host, {10, 10, 131, 35}, u"Flat");
    button->SetStyle(sbsFlat);
    button->SetColor(TColor(0xFFFFFF));
    const TPoint away{450, 350};
    // The steps run in order on one button, each starting from the state the last one left. A
    // press holds while the mouse is dragged off and back, and letting go over the button leaves
    // it hot until the mouse moves away.
    const struct {
        const char* Step;
        std::function<void()> Do;
        TMyButtonState State;
        uint32_t Edge;
    } steps[] = {
        {"normal", [] {}, mbsNormal, 0xFFFFFF},
        {"hot", [&] { MoveTo(Centre(button)); }, mbsHot, 0xC0C0C0},
        {"pressed", [] { Headless().PressButton(); }, mbsPressed, 0x808080},
        {"pressed away", [&] { MoveTo(away); }, mbsPressed, 0x808080},
        {"back on it", [&] { MoveTo(Centre(button)); }, mbsPressed, 0x808080},
        {"released", [] { Headless().ReleaseButton(); }, mbsHot, 0xC0C0C0},
        {"left", [&] { MoveTo(away); }, mbsNormal, 0xFFFFFF},
    };
    for (const auto& s : steps) {
        s.Do();
        Pump();
        Advance(50);
        EXPECT_EQ(button->GetState(), s.State) << s.Step;
        EXPECT_EQ(At(button, 0, 10), s.Edge) << s.Step;
    }
    EXPECT_EQ(Clicks, 1) << "released on the button";

    // Released away from the button: no click.
    MoveTo(Centre(button));
    Headless().PressButton();
    Pump();
    MoveTo(away);
    Headless().ReleaseButton();
    Pump();
    Advance(50);
    EXPECT_EQ(Clicks, 1);
    EXPECT_EQ(button->GetState(), mbsNormal);
}

TEST_F(V2DrelvoButtonsTest, ADropDownButtonsArrowOpensItsMenuBelowItAndRunsNoClick)
{
    MakeHost();
    auto* button = Make<TDrelvoButton>(Host, {10, 10, 131, 35}, u"Split");
    button->SetStyle(sbsDropDown);
    Integer dropDowns = 0;
    TEventFunction<TNotifyEvent> droppedDown([&](TObject*) { ++dropDowns; });
    button->DropDownClick = droppedDown.Event();
    auto* menu = New<TPopupMenu>(Host);
    auto* item = New<TMenuItem>(Host);
    item->SetCaption(u"Item");
    menu->Items()->Add(item);
    button->SetDropDownMenu(menu);

    // Pressed on one part, that part looks pressed (its left edge grey).
    const struct {
        // The button is 121 pixels wide and its arrow part begins at column 121 - 15 = 106, so x =
        // 20 hits the main part and x = 115 the arrow.
        Integer X;
        uint32_t MainEdge, ArrowEdge;
    } presses[] = {{20, 0x808080, 0xFFFFFF}, {115, 0xFFFFFF, 0x808080}};
    for (const auto& p : presses) {
        MoveTo(button->ClientToScreen({p.X, 12}));
        Pump();
        Headless().PressButton();
        Pump();
        EXPECT_EQ(At(button, 0, 12), p.MainEdge) << p.X;
        EXPECT_EQ(At(button, 121 - 15, 12), p.ArrowEdge) << p.X;
        // Dragging off before the release lets each press be looked at without a click, which the
        // count of 0 below relies on.
        MoveTo({450, 350});
        Headless().ReleaseButton();
        Pump();
        Advance(50);
    }
    EXPECT_EQ(Clicks, 0);

    ClickOn(button, 20, 12);
    EXPECT_EQ(Clicks, 1);
    EXPECT_EQ(dropDowns, 0);

    // Escape waits for the menu's loop, which ends at once.
    TPoint shownAt;
    TComponent* shownFor = nullptr;
    TEventFunction<TNotifyEvent> popped([&](TObject*) {
        // Both are recorded while the menu shows, because PopupComponent() is null again once
        // ClickOn returns.
        shownAt = menu->PopupPoint();
        shownFor = menu->PopupComponent();
        Headless().TypeKey(VK_ESCAPE);
    });
    menu->SetOnPopup(popped.Event());
    ClickOn(button, 115, 12);
    EXPECT_EQ(Clicks, 1) << "the arrow runs no OnClick";
    EXPECT_EQ(dropDowns, 1);
    EXPECT_EQ(shownAt, button->ClientToScreen({0, button->Height()})) << "at the bottom-left corner";
    EXPECT_EQ(shownFor, button) << "the button is the menu's popup component while it shows";
    EXPECT_EQ(menu->PopupComponent(), nullptr);

    Free(menu);
    EXPECT_EQ(button->DropDownMenu(), nullptr) << "a freed menu is forgotten";
}

TEST_F(V2DrelvoButtonsTest, AButtonWithModalResultClosesItsModalForm)
{
    auto* form = New<TTestForm>(nullptr);
    form->SetBounds(100, 100, 300, 200);
    auto* ok = New<TDrelvoButton>(form);
    ok->SetParent(form);
    ok->SetBounds(10, 10, 121, 25);
    ok->SetModalResult(mrOk);
    // ShowModal does not return until the form is closed, so the click has to come from inside it.
    // No OnClick is set: the modal result alone closes the form.
    form->WhenShown = [&] { Headless().Click(ToPOINT(Centre(ok))); };
    // The watchdog ends a loop that the click left running, on the real clock.
    SetTimerClock(nullptr);
    TWatchdog guard(form);
    EXPECT_EQ(form->ShowModal(), mrOk);
    Free(form);
}

TEST_F(V2DrelvoButtonsTest, ImagesGoAboveTheCaptionOnAToolbarAndLeftOfItElsewhere)
{
    MakeHost();
    TDrelvoImageList* icons = RedIcon();
    auto isRed = [](uint32_t p) { return p == 0xFF0000; };

    auto* tool = Make<TDrelvoButton>(Host, {10, 10, 56, 56}, u"Tool");
    tool->SetStyle(sbsToolBar);
    tool->SetImageList(icons);
    tool->SetImageIndex(0);
    TSize text;
    MeasureTextWithFont(tool->Font()->Handle(), u"Tool", text);
    const TRect image = InkBox(tool, isRed);
    EXPECT_EQ(image.Width(), 16);
    EXPECT_EQ(image.Left, 15) << "centred across";
    // The inner area is 46 - 2 * 2 = 42 high. A text 13 pixels high, for example, would leave 42 -
    // 13 - 16 = 13, halved to 6, for a top of 8.
    EXPECT_EQ(image.Top, 2 + (42 - text.cy - 16) / 2) << "centred above the caption's height";
    const TRect caption = InkBox(tool, Dark);
    EXPECT_GE(caption.Top, image.Bottom);

    auto* plain = Make<TDrelvoButton>(Host, {10, 80, 131, 105}, u"Open");
    plain->SetImageList(icons);
    plain->SetImageIndex(0);
    const TRect left = InkBox(plain, isRed);
    EXPECT_EQ(left.Left, 10);
    // The button is 25 high, and (25 - 16) / 2 is cut to 4.
    EXPECT_EQ(left.Top, 4) << "centred down";
    EXPECT_GE(InkBox(plain, Dark).Left, 10 + 16 + 5);

    plain->SetCaption(u"");
    // The width of 121 gives (121 - 16) / 2, cut to 52.
    EXPECT_EQ(InkBox(plain, isRed).Left, 52) << "without caption the image is centred";
    plain->SetImageIndex(-1);
    // Index -1 paints no image, and InkBox answers -1 when no pixel matches.
    EXPECT_EQ(InkBox(plain, isRed).Left, -1);
}

TEST_F(V2DrelvoButtonsTest, ACheckBoxTogglesOnlyWhenEnabledAndShown)
{
    MakeHost();
    // A box toggles when it is enabled and its square is shown, by mouse and by code alike.
    // OnClick follows another rule: in the third row Click() fires it on a disabled box that stays
    // unchecked.
    const struct {
        bool Enabled, Hide, ByCode;
        bool Checked;
    } cases[] = {
        {true, false, false, true},  {true, false, true, true},  {false, false, true, false},
        {false, false, false, false}, {true, true, false, false}, {true, true, true, false},
    };
    for (const auto& c : cases) {
        auto* box = Make<TDrelvoCheckBox>(Host, {10, 10, 160, 27}, u"Check");
        box->SetEnabled(c.Enabled);
        box->SetHideCheckBox(c.Hide);
        Clicks = 0;
        if (c.ByCode)
            box->Click();
        else
            ClickOn(box, 6, 8);
        EXPECT_EQ(box->Checked(), c.Checked) << c.Enabled << c.Hide << c.ByCode;
        // A disabled control gets no mouse clicks; code clicks always fire.
        EXPECT_EQ(Clicks, c.ByCode || c.Enabled ? 1 : 0) << c.Enabled << c.Hide << c.ByCode;
        Free(box);
    }
}

TEST_F(V2DrelvoButtonsTest, AHiddenCheckSquareLeavesTheTextAtTheLeftEdge)
{
    MakeHost();
    auto* box = Make<TDrelvoCheckBox>(Host, {10, 10, 160, 27}, u"WWW");
    EXPECT_EQ(box->Height(), 17);
    const TRect square = box->CheckRect();
    // The 13 pixel square is centred down in the height of 17: (17 - 13) / 2 = 2.
    EXPECT_EQ(square, TRect(0, 2, 13, 15));
    // Past the square's 13 columns the text starts after a gap of 5.
    EXPECT_EQ(At(box, 6, 8), 0xFFFFFFu) << "the square's white inside";
    const TPoint at = box->ClientToScreen({0, 0});
    const TImageData image = Headless().ScreenImage({at.X, at.Y, at.X + 160, at.Y + 17});
    Integer textLeft = -1;
    // Starting at column 13 keeps the square itself out of the search. The break leaves just the
    // inner loop; the condition on textLeft ends the outer one, so the leftmost column with ink
    // wins.
    for (Integer x = 13; x < image.Width && textLeft < 0; ++x)
        for (Integer y = 0; y < image.Height; ++y)
            if (Dark(image.Row(y)[x] & 0xFFFFFF)) {
                textLeft = x;
                break;
            }
    // 13 + 5 = 18 is the earliest column; the range up to 20 leaves room for blank space at the
    // left of the first letter.
    EXPECT_GE(textLeft, 18);
    EXPECT_LE(textLeft, 20);

    box->SetHideCheckBox(true);
    EXPECT_TRUE(IsEmptyRect(box->CheckRect()));
    EXPECT_LE(InkBox(box, Dark).Left, 1) << "the text from x = 0";
}

TEST_F(V2DrelvoButtonsTest, CheckingARadioBoxUnchecksOnlyItsSiblings)
{
    MakeHost();
    auto* panel = Make<TDrelvoPanel>(Host, {200, 10, 390, 100});
    TDrelvoRadioBox* here[3];
    TDrelvoRadioBox* there[2];
    for (Integer i = 0; i < 3; ++i)
        here[i] = Make<TDrelvoRadioBox>(Host, {10, 10 + 20 * i, 150, 27 + 20 * i}, u"Here");
    // Host owns these two as well, but their parent is the panel, and it is the parent that
    // decides which radio boxes belong together.
    for (Integer i = 0; i < 2; ++i)
        there[i] = Make<TDrelvoRadioBox>(panel, {5, 5 + 20 * i, 150, 22 + 20 * i}, u"There");
    auto* check = Make<TDrelvoCheckBox>(Host, {10, 80, 150, 97}, u"Check");
    check->SetChecked(true);
    there[1]->SetChecked(true);

    ClickOn(here[0], 6, 8);
    EXPECT_TRUE(here[0]->Checked());
    ClickOn(here[2], 6, 8);
    EXPECT_FALSE(here[0]->Checked());
    EXPECT_TRUE(here[2]->Checked());
    EXPECT_TRUE(there[1]->Checked()) << "another parent's radio boxes stay";
    EXPECT_TRUE(check->Checked()) << "a check box is no radio box";

    ClickOn(here[2], 6, 8);
    EXPECT_TRUE(here[2]->Checked()) << "clicking it again keeps it checked";
    // A checked radio box gives up its mark when a sibling is checked, as the next step shows.
    here[2]->SetChecked(false);
    EXPECT_TRUE(here[2]->Checked()) << "so does unchecking by code";
    here[1]->SetCheckedAndClick(true);
    EXPECT_TRUE(here[1]->Checked());
    EXPECT_FALSE(here[2]->Checked());
    // Three mouse clicks, the one on the already checked box included, plus SetCheckedAndClick.
    // The SetChecked calls and the automatic unchecking add nothing.
    EXPECT_EQ(Clicks, 4);
}

} // namespace v2
