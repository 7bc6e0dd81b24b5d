/*
 * Drives the themed edit, memo and spin controls with simulated keys, clicks and wheel turns, and
 * reads back their text, values, change events and screen pixels. The helpers pair input with a
 * pump of the message queue, so the controls have handled it before a test looks. Time is
 * simulated as well: typing advances the clock by 100 ms a key, which the tests of delays and
 * repeats count on. A second edit on the host takes the focus away when clicked, which triggers
 * what a control does on leaving. The spin tests build on the same fixture.
 */
#include <gtest/gtest.h>

#include "platform/win/Input.h"
#include "tests/support/TestEvents.h"
#include "tests/version2/Toolkit/DrelvoToolkitTestSupport.h"
#include "version2/Toolkit/DrelvoEditors.h"

namespace v2 {
namespace {

class V2DrelvoEditorsTest : public TDrelvoToolkitTest {
protected:
    void SetUp() override
    {
        TDrelvoToolkitTest::SetUp();
        MakeHost();
        Other = New<TDrelvoEdit>(Host);
        Other->SetParent(Host);
        // Far from the spot where Make puts its controls, so a click on one cannot hit the other.
        Other->SetBounds(200, 200, 100, 22);
    }
    // The host owns the control. Each one lands at x 10 with a size of 120 x 22, so two made with
    // the same ATop cover each other unless one is moved.
    template <class C>
    C* Make(Integer ATop = 10)
    {
        auto* control = New<C>(Host);
        control->SetParent(Host);
        control->SetBounds(10, ATop, 120, 22);
        Pump();
        return control;
    }
    // Typed at a person's pace, 100 ms a key.
    static void Type(const UnicodeString& AText)
    {
        for (char16_t ch : AText) {
            // Lower-case letters map to the key code of their capital; digits and backspace are
            // their own code. Minus and dot need the OEM keys, because their character codes 0x2D
            // and 0x2E are those of Insert and Delete.
            UINT key = ch >= u'a' && ch <= u'z' ? UINT(ch - u'a' + 'A') : UINT(ch);
            if (ch == u'-')
                key = VK_OEM_MINUS;
            else if (ch == u'.')
                key = VK_OEM_PERIOD;
            Headless().TypeKey(key, UnicodeString(1, ch));
            Pump();
            Advance(100);
        }
    }
    static void Chord(UINT AKey)
    {
        Headless().PressKey(VK_CONTROL);
        // With Ctrl held a letter key yields a control character: 'A' gives 1, 'C' gives 3, 'V'
        // gives 22. AKey must be a capital letter.
        Headless().TypeKey(AKey, UnicodeString(1, char16_t(AKey - 'A' + 1)));
        Headless().ReleaseKey(VK_CONTROL);
        Pump();
    }
    static void ClickOn(TControl* AControl)
    {
        ClickAt(Centre(AControl));
        Pump();
    }
    // For a windowed control X and Y count from the corner of the whole window, so 0 and 1 fall on
    // its frame; ClientToScreen would start inside the frame. Other controls count from their
    // client origin.
    static uint32_t PixelAt(TControl* AControl, Integer X, Integer Y)
    {
        TPoint at = AControl->ClientToScreen({0, 0});
        if (auto* control = dynamic_cast<TWinControl*>(AControl)) {
            RECT window;
            GetWindowRect(control->Handle(), &window);
            at = {window.left, window.top};
        }
        const TImageData image = Headless().ScreenImage({at.X + X, at.Y + Y, at.X + X + 1, at.Y + Y + 1});
        return image.Row(0)[0] & 0xFFFFFF;
    }
    // Resolves system colours first, then swaps red and blue to match the screen image: 0x0000FF
    // becomes 0xFF0000.
    static uint32_t Rgb(TColor AColor)
    {
        const COLORREF c = ColorToRGB(AColor);
        return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
    }

    TDrelvoEdit* Other = nullptr;
};

// The backspace removes the character before it. In the numeric edit both letters are refused, so
// it takes away the dot and leaves 1-23; had the dot been refused too, the 2 would have gone and
// 1-3 remained. The plain edit loses the b instead.
TEST_F(V2DrelvoEditorsTest, NumericOnlyTakesSignsDigitsAndDots)
{
    for (bool numeric : {true, false}) {
        auto* edit = Make<TDrelvoEdit>();
        edit->SetNumericOnly(numeric);
        ClickOn(edit);
        Type(u"a1-2.b\b3");
        EXPECT_EQ(edit->Text(), numeric ? u"1-23" : u"a1-2.3") << numeric;
        Free(edit);
    }
}

// Each key restarts the 500 ms delay. At the second check 650 ms have passed since the first key
// but 450 since the last, so nothing is told yet; 100 ms more passes the limit. The long wait
// after that shows the timer does not repeat.
TEST_F(V2DrelvoEditorsTest, ASearchEditTellsOnceTypingPaused)
{
    auto* edit = Make<TDrelvoEdit>();
    edit->SetIsSearchEdit(true);
    edit->SetSearchEditChangeDelay(500);
    TEventCounter changes;
    edit->SetOnChange(changes.Event());
    ClickOn(edit);
    Type(u"abc");
    EXPECT_EQ(changes.Count, 0);
    Advance(350); // 450 ms after the last key
    EXPECT_EQ(changes.Count, 0);
    Advance(100);
    EXPECT_EQ(changes.Count, 1);
    Advance(1000);
    EXPECT_EQ(changes.Count, 1);

    edit->SetEnabled(false);
    edit->SetText(u"other");
    Advance(1000);
    EXPECT_EQ(changes.Count, 1) << "a disabled search edit starts no timer";
}

// The prompt is real text of the edit, so Text() returns it while the field lacks the focus.
// Entering clears it, and leaving puts it back even over the typed x. Neither swap fires OnChange;
// the one count comes from the key.
TEST_F(V2DrelvoEditorsTest, ASearchEditShowsItsPromptInSilverWhileNotFocused)
{
    auto* edit = Make<TDrelvoEdit>();
    edit->SetIsSearchEdit(true);
    TEventCounter changes;
    edit->SetOnChange(changes.Event());
    edit->SetSearchEditText(u"Search");
    EXPECT_EQ(edit->Text(), u"Search");
    EXPECT_EQ(edit->Font()->Color(), TColor(0xC0C0C0));

    ClickOn(edit);
    EXPECT_EQ(edit->Text(), u"");
    EXPECT_EQ(edit->Font()->Color(), clBlack);
    Type(u"x");
    EXPECT_EQ(changes.Count, 1); // no delay: at once, and the prompt told nothing
    ClickOn(Other);
    EXPECT_EQ(edit->Text(), u"Search");
    EXPECT_EQ(edit->Font()->Color(), TColor(0xC0C0C0));
    EXPECT_EQ(changes.Count, 1);
}

// The text is typed and copied in the other edit, which has no counter, so the single change comes
// from the paste: one for the whole text, not one per character.
TEST_F(V2DrelvoEditorsTest, PastingTellsAChange)
{
    auto* edit = Make<TDrelvoEdit>();
    TEventCounter changes;
    edit->SetOnChange(changes.Event());
    ClickOn(Other);
    Type(u"xy");
    Chord('A');
    Chord('C');
    ClickOn(edit);
    Chord('V');
    EXPECT_EQ(edit->Text(), u"xy");
    EXPECT_EQ(changes.Count, 1);
}

TEST_F(V2DrelvoEditorsTest, AFramedEditDrawsTwoPixelsInTheNonClientArea)
{
    auto* edit = New<TDrelvoEdit>(Host);
    // Set before the control has a parent, which Make would not allow. The green tells the inner
    // frame line, drawn in the edit's own colour, from the outer one, drawn in the theme's border
    // colour.
    edit->SetColor(TColor(0x00FF00));
    edit->SetParent(Host);
    edit->SetBounds(10, 10, 120, 22);
    Pump();
    // Two pixels on each side make four in each direction.
    EXPECT_EQ(edit->ClientWidth(), edit->Width() - 4);
    EXPECT_EQ(edit->ClientHeight(), edit->Height() - 4);
    const TColor outer = edit->SkinSource()->GetTheme()->GetColor(tcGroupBorder);
    EXPECT_EQ(PixelAt(edit, 0, 5), Rgb(outer));
    EXPECT_EQ(PixelAt(edit, 1, 5), Rgb(TColor(0x00FF00)));

    auto* memo = Make<TDrelvoMemo>(50);
    Pump();
    EXPECT_EQ(memo->ClientWidth(), memo->Width() - 4);
    EXPECT_EQ(PixelAt(memo, 0, 5), Rgb(outer));
    EXPECT_EQ(PixelAt(memo, 1, 5), Rgb(memo->SkinSource()->GetTheme()->GetColor(tcWindowContent)));

    edit->SetBorderStyleNone(true);
    Pump();
    EXPECT_EQ(edit->ClientWidth(), edit->Width());
}

// --- Spin editor ---------------------------------------------------------------------

class V2DrelvoSpinTest : public V2DrelvoEditorsTest {
protected:
    // With both limits 0 the spin is unlimited, as the tests that pass (0, 0) and go on to 31 or
    // -7 show.
    TDrelvoSpin* MakeSpin(Integer AMin, Integer AMax)
    {
        auto* spin = Make<TDrelvoSpin>();
        spin->SetMinValue(AMin);
        spin->SetMaxValue(AMax);
        return spin;
    }
    // Clears the field with the keys it takes (arrows and backspace), then types.
    void TypeInto(TDrelvoSpin* ASpin, const UnicodeString& AText)
    {
        // Eight steps right reach the end and eight backspaces empty the field, so it may hold at
        // most eight characters beforehand.
        ClickOn(ASpin->SpinEdit());
        for (Integer i = 0; i < 8; ++i)
            Headless().TypeKey(VK_RIGHT);
        Type(UnicodeString(8, u'\b') + AText);
    }
};

// Typing is not limited while it goes on: 5000 stays until the focus leaves and then becomes 2000.
// Button(1) counts up and stops at the maximum.
TEST_F(V2DrelvoSpinTest, LeavingTheFieldShowsTheValueWithinTheLimits)
{
    TDrelvoSpin* spin = MakeSpin(1, 2000);
    TypeInto(spin, u"5000");
    EXPECT_EQ(spin->SpinEdit()->Text(), u"5000");
    ClickOn(Other);
    EXPECT_EQ(spin->SpinEdit()->Text(), u"2000");
    ClickOn(spin->Button(1));
    EXPECT_EQ(spin->Value(), 2000);

    TypeInto(spin, u"x7");
    EXPECT_EQ(spin->SpinEdit()->Text(), u"7"); // letters are not taken
}

TEST_F(V2DrelvoSpinTest, CtrlAThenTypingReplacesTheNumberInASpinAndANumericEdit)
{
    TDrelvoSpin* spin = MakeSpin(0, 2000);
    spin->SetValue(150);
    auto* edit = Make<TDrelvoEdit>();
    edit->SetNumericOnly(true);
    edit->SetText(u"32");
    // Make put both controls at the same place, so the edit is moved below the spin to be
    // reachable by a click.
    edit->SetTop(spin->Top() + spin->Height() + 10);
    for (TWinControl* field : {static_cast<TWinControl*>(spin->SpinEdit()), static_cast<TWinControl*>(edit)}) {
        ClickOn(field);
        Headless().PressKey(VK_CONTROL);
        // The chord arrives with the character 1, which is neither digit nor sign, yet must still
        // select all; otherwise old digits would remain beside the 50.
        Headless().TypeKey('A', u"\x01");
        Headless().ReleaseKey(VK_CONTROL);
        Pump();
        Type(u"50");
        EXPECT_EQ(field->Text(), u"50") << WideToUtf8(field->ClassName());
    }
}

// A minimum of 0 does not correct typed text, so -5 survives leaving the field. The button would
// go to -4, and there the minimum does apply, giving 0.
TEST_F(V2DrelvoSpinTest, TheTextHasNoLowerLimitWhenMinIsZeroButButtonsClamp)
{
    TDrelvoSpin* spin = MakeSpin(0, 1000);
    TypeInto(spin, u"-5");
    ClickOn(Other);
    EXPECT_EQ(spin->Value(), -5);
    ClickOn(spin->Button(1));
    EXPECT_EQ(spin->Value(), 0);
}

// The step comes on pressing, not on release. Five ticks of 100 ms bring nothing, the sixth adds
// 10 (1 to 11), and two more reach 31. After release the value stays put, and a short press on
// Button(0) takes off one.
TEST_F(V2DrelvoSpinTest, HoldingAButtonStepsOnceThenByTenEvery100ms)
{
    TDrelvoSpin* spin = MakeSpin(0, 0);
    MoveTo(Centre(spin->Button(1)));
    Headless().PressButton();
    Pump();
    EXPECT_EQ(spin->Value(), 1);
    Tick(5, 100);
    EXPECT_EQ(spin->Value(), 1) << "half a second before repeating";
    Tick(1, 100);
    EXPECT_EQ(spin->Value(), 11);
    Tick(2, 100);
    EXPECT_EQ(spin->Value(), 31);
    Headless().ReleaseButton();
    Pump();
    Tick(5, 100);
    EXPECT_EQ(spin->Value(), 31);

    MoveTo(Centre(spin->Button(0)));
    Headless().PressButton();
    Pump();
    Headless().ReleaseButton();
    Pump();
    EXPECT_EQ(spin->Value(), 30);
}

TEST_F(V2DrelvoSpinTest, TheNumberIsReadFromTheSpanOfDigitsAndSigns)
{
    // In "1-2" the span is the whole text, which is no number, so the result is 0 and not 1. Text
    // without digits gives 0 as well.
    const std::pair<const char16_t*, Integer> cases[] = {
        {u"abc", 0}, {u"", 0}, {u"x12y", 12}, {u"-7 px", -7}, {u"1-2", 0}, {u"  42  ", 42},
    };
    TDrelvoSpin* spin = MakeSpin(0, 0);
    for (const auto& [text, number] : cases) {
        spin->SpinEdit()->SetText(text);
        EXPECT_EQ(spin->Value(), number) << StringToUtf8(text);
    }
}

TEST_F(V2DrelvoSpinTest, SuffixLimitsAndHeight)
{
    TDrelvoSpin* spin = MakeSpin(0, 0);
    spin->SetDisplaySuffix(u" px");
    spin->SetValue(5);
    EXPECT_EQ(spin->SpinEdit()->Text(), u"5 px");
    EXPECT_EQ(spin->Value(), 5);
    EXPECT_EQ(spin->GetText(), u"5");

    spin->SetValue(50);
    // Lowering the maximum corrects the current value at once, 50 to 10, and the field is
    // rewritten with its suffix.
    spin->SetMaxValue(10);
    EXPECT_EQ(spin->Value(), 10);
    EXPECT_EQ(spin->SpinEdit()->Text(), u"10 px");

    // The height asked for is overridden by that of the theme's scroll button. The field fills
    // what two buttons leave: with buttons 20 wide it would get 60 of the 100 pixels.
    spin->SetBounds(0, 0, 100, 60);
    const TSize button = spin->GetTheme()->GetScrollButtonSize();
    EXPECT_EQ(spin->Height(), button.cy);
    EXPECT_EQ(spin->SpinEdit()->Left(), button.cx);
    EXPECT_EQ(spin->SpinEdit()->Width(), 100 - 2 * button.cx);
    EXPECT_EQ(spin->Button(1)->Left(), 100 - button.cx);
}

// One notch is 120. Up goes 0 to 2, then 4 is cut to 3 and stays there; down takes 2 off, giving
// 1. No click comes first: the pointer over the spin is enough.
TEST_F(V2DrelvoSpinTest, TheWheelStepsByIncCountWithinTheLimits)
{
    TDrelvoSpin* spin = MakeSpin(0, 3);
    spin->SetIncCount(2);
    MoveTo(Centre(spin));
    for (Integer expected : {2, 3, 3}) {
        Headless().TurnWheel(120);
        Pump();
        EXPECT_EQ(spin->Value(), expected);
    }
    Headless().TurnWheel(-120);
    Pump();
    EXPECT_EQ(spin->Value(), 1);
}

} // namespace
} // namespace v2
