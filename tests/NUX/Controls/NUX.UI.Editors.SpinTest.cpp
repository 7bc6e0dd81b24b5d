/*
 * Drives a spin editor and a time editor inside a headless host window and checks their values,
 * texts and change events. The fixture starts the units, builds the host and then the control,
 * whose change event raises a counter in the fixture. Tests that inject keys, characters, wheel
 * turns or clicks run the pending messages before they read a result. The time fixture extends the
 * spin fixture, so both controls exist side by side and feed the same counter.
 */
#include <gtest/gtest.h>

#include "NUX/Controls/NUX.UI.Editors.Spin.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "platform/rtl/DateTime.h"
#include "tests/NUX/UI/UITestSupport.h"

namespace {

class NUXSpinEditTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        StartUnits({&NUXUIPopupMenuUnit, &NUXUIButtonsUnit});
        MakeHost(400, 300);
        Spin = New<TNUXSpinEdit>(Host);
        Spin->SetParent(Host);
        Spin->SetBounds(10, 10, 100, 20);
        Spin->SetOnChange(TNotifyEvent(this, &NUXSpinEditTest::Changed));
        Pump();
    }
    void Changed(TObject*) { ++Changes; }
    POINT ScreenOf(TNUXSpinButtonSubControl* AButton)
    {
        // The bounds are in the spin editor's client coordinates, while the headless mouse works
        // with screen points, so the middle of the button is converted.
        const TRect& r = AButton->Bounds();
        TPoint p = Spin->ClientToScreen({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
        return {p.X, p.Y};
    }
    static void Keys() { Application->ProcessMessages(); }

    TNUXSpinEdit* Spin = nullptr;
    int Changes = 0;
};

TEST_F(NUXSpinEditTest, LimitsFollowEachOtherAndClampTheValue)
{
    TNUXSpinEditOptionsValue* o = Spin->OptionsValue();
    o->SetMinValue(10);
    // A maximum below the minimum pulls the minimum down with it, from 10 to 5, which leaves a
    // range of one value.
    o->SetMaxValue(5);
    EXPECT_EQ(o->MinValue().AsInteger(), 5);
    EXPECT_EQ(o->MaxValue().AsInteger(), 5);
    // The held value follows the new limits at once.
    EXPECT_EQ(Spin->Value().AsInteger(), 5);
    // The value moves once per limit: up to 10 with the new minimum, then down to 5 with the new
    // maximum.
    EXPECT_EQ(Changes, 2);
    Changes = 0;
    // 7 is clamped to 5, the value already held, so no event may follow.
    Spin->SetValue(7);
    EXPECT_EQ(Spin->Value().AsInteger(), 5);
    EXPECT_EQ(Changes, 0) << "the checked value did not change";
    o->SetIncCount(2);
    EXPECT_EQ(Changes, 0);
}

TEST_F(NUXSpinEditTest, ValuesAreNormalisedByType)
{
    struct TCase {
        TNUXSpinEditValueType Type;
        double In;
        double Out;
    };
    // Integers are rounded, 2.6 to 3, and limited to 2147483647 on both sides; the lower limit is
    // therefore -2147483647, one above the smallest 32-bit integer.
    const TCase cases[] = {{evtInteger, 2.6, 3}, {evtInteger, 1e12, 2147483647}, {evtInteger, -1e12, -2147483647},
                           {evtFloat, 1.5, 1.5}};
    for (const TCase& c : cases) {
        Spin->OptionsValue()->SetValueType(c.Type);
        Spin->SetValue(c.In);
        EXPECT_DOUBLE_EQ(Spin->Value().AsDouble(), c.Out) << c.In;
    }
}

TEST_F(NUXSpinEditTest, TextUsesTheDisplayFormatUnlessFocused)
{
    Spin->OptionsValue()->SetValueType(evtFloat);
    Spin->OptionsValue()->SetDisplayFormat(u"%s px");
    Spin->SetValue(1.5);
    EXPECT_EQ(Spin->Edit()->Text(), u"1.50 px");
    Spin->SetFocus();
    Keys();
    EXPECT_EQ(Spin->Edit()->Text(), u"1.50");
}

TEST_F(NUXSpinEditTest, ClickStepsOnceAndHoldingRepeats)
{
    Spin->OptionsValue()->SetIncCount(5);
    Spin->SetValue(10);
    Headless().Click(ScreenOf(Spin->ButtonRight()));
    Keys();
    EXPECT_EQ(Spin->Value().AsInteger(), 15);

    Spin->SetValue(10);
    Headless().MoveMouse(ScreenOf(Spin->ButtonRight()));
    Headless().PressButton();
    Keys();
    std::vector<int> seen;
    // The clock advances in steps of 100 ms and the value is sampled after each. Nothing happens
    // up to 500 ms; from then on each sample is 50 higher, which is ten steps of 5 per 100 ms.
    for (int t = 100; t <= 1000; t += 100) {
        Advance(100);
        seen.push_back(Spin->Value().AsInteger());
    }
    Headless().ReleaseButton();
    Keys();
    EXPECT_EQ(seen, (std::vector<int>{10, 10, 10, 10, 10, 60, 110, 160, 210, 260}));
    // Releasing the button after a repeat must not add the single step of a click.
    EXPECT_EQ(Spin->Value().AsInteger(), 260);

    Headless().Click(ScreenOf(Spin->ButtonLeft()));
    Keys();
    EXPECT_EQ(Spin->Value().AsInteger(), 255);
}

TEST_F(NUXSpinEditTest, KeysAndWheelStep)
{
    Spin->SetFocus();
    Keys();
    Headless().TypeKey(VK_UP);
    Headless().TypeKey(VK_UP);
    Headless().TypeKey(VK_DOWN);
    Keys();
    EXPECT_EQ(Spin->Value().AsInteger(), 1);
    // The wheel turns over the left button, which steps down when clicked, yet the value rises
    // from 1 to 2: the wheel's direction decides, not the button below it.
    Headless().MoveMouse(ScreenOf(Spin->ButtonLeft()));
    Headless().TurnWheel(120);
    Keys();
    EXPECT_EQ(Spin->Value().AsInteger(), 2);
}

TEST_F(NUXSpinEditTest, CtrlASelectsTheNumberSoTypingReplacesIt)
{
    Spin->OptionsValue()->SetMaxValue(2000);
    Spin->SetValue(150);
    Spin->SetFocus();
    Keys();
    Spin->Edit()->SetSelStart(3); // the caret after the number, as a click leaves it
    Headless().PressKey(VK_CONTROL);
    // The key comes with the control character that Ctrl+A produces, so the editor must select on
    // the key and not insert the character.
    Headless().TypeKey('A', u"\x01");
    Headless().ReleaseKey(VK_CONTROL);
    Headless().CommitText(u"5");
    Headless().CommitText(u"0");
    Keys();
    EXPECT_EQ(Spin->Edit()->Text(), u"50") << "not 15050";
    EXPECT_EQ(Spin->Value().AsInteger(), 50);
}

TEST_F(NUXSpinEditTest, TypingSetsTheValueAndTheTextIsRewrittenLater)
{
    Spin->OptionsValue()->SetMaxValue(20);
    Spin->SetFocus();
    Keys();
    Spin->Edit()->SelectAll();
    Headless().CommitText(u"5");
    Headless().CommitText(u"0");
    Keys();
    // The value is clamped to 20 at once, but the typed 50 stays visible so that the user can go
    // on typing. The text catches up after the pause, here within 760 ms.
    EXPECT_EQ(Spin->Value().AsInteger(), 20);
    EXPECT_EQ(Spin->Edit()->Text(), u"50");
    Advance(760);
    EXPECT_EQ(Spin->Edit()->Text(), u"20");

    // Nothing that cannot make a number gets in.
    Headless().CommitText(u"a");
    Headless().CommitText(u"-");
    Keys();
    EXPECT_EQ(Spin->Edit()->Text(), u"20");
}

class NUXTimeEditTest : public NUXSpinEditTest {
protected:
    void SetUp() override
    {
        NUXSpinEditTest::SetUp();
        Time = New<TNUXTimeEdit>(Host);
        Time->SetParent(Host);
        Time->SetBounds(10, 50, 100, 20);
        // Changed is declared in the base fixture, so its member pointer has the base type and the
        // object is cast to match. It is named through the derived class because a protected
        // member's address cannot be taken through the base here.
        Time->SetOnChange(TNotifyEvent(static_cast<NUXSpinEditTest*>(this), &NUXTimeEditTest::Changed));
        Pump();
        Time->SetFocus();
        Keys();
    }
    TNUXInnerTimeEdit* Inner() { return Time->Edit(); }
    TNUXTimeEdit* Time = nullptr;
};

TEST_F(NUXTimeEditTest, ArrowsStepTheSectionAndWrapTheDay)
{
    Time->SetTime(EncodeTime(23, 59, 59, 0));
    EXPECT_EQ(Inner()->Text(), u"23:59:59");
    // Position 7 lies in the seconds, so Up adds one second and 23:59:59 rolls over to midnight.
    Inner()->SetSelStart(7);
    Headless().TypeKey(VK_UP);
    Keys();
    EXPECT_EQ(Inner()->Text(), u"00:00:00");
    Headless().TypeKey(VK_DOWN);
    Keys();
    // The wrap is expected upwards only: Down at midnight leaves the text as it is.
    EXPECT_EQ(Inner()->Text(), u"00:00:00");
    EXPECT_GT(Changes, 0);
}

TEST_F(NUXTimeEditTest, DigitsOverwriteAndCarry)
{
    struct TCase {
        Integer Caret;
        const char16_t* Digit;
        const char16_t* Text;
        Integer After;
    };
    // A 9 in the tens of minutes gives 90 minutes, carried to 01:30. A caret on the colon at 2
    // writes into position 3 and ends at 4. A 7 in the tens of hours gives 70 hours, and 70 - 2 *
    // 24 = 22.
    const TCase cases[] = {{3, u"9", u"01:30:00", 4}, {2, u"4", u"00:40:00", 4}, {0, u"7", u"22:00:00", 1}}; // 70 hours wrap
    for (const TCase& c : cases) {
        Time->SetTime(0);
        Inner()->SetSelStart(c.Caret);
        Headless().CommitText(c.Digit);
        Keys();
        EXPECT_EQ(Inner()->Text(), c.Text) << c.Caret;
        EXPECT_EQ(Inner()->SelStart(), c.After) << c.Caret;
    }
    Headless().CommitText(u"x");
    Keys();
    EXPECT_EQ(Inner()->Text(), u"22:00:00");
}

} // namespace
