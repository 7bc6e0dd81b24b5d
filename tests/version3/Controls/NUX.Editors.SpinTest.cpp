/*
 * Tests the v3 spin edit: its button layout, its value range, the text it shows and the ways to
 * change its value. Each test starts with a spin edit at 0 and a plain edit beside it that can
 * take the focus away. Typed text, keys, the wheel and held buttons go through the simulated
 * input, and messages are handled before the value and the shown text are compared. Timers follow
 * a simulated clock that the tests move on themselves.
 */
#include "version3/Controls/NUX.Editors.Spin.h"

#include <gtest/gtest.h>

#include "platform/ole/Clipboard.h"
#include "platform/rtl/RtlMath.h"
#include "tests/version3/Controls/ControlsTestSupport.h"

namespace v3 {
namespace {

class V3SpinEditTest : public TV3ControlsTest {
protected:
    void SetUp() override
    {
        TV3ControlsTest::SetUp();
        MakeHost(400, 300);
        Spin = New<TNUXSpinEdit>(Host);
        Spin->SetParent(Host);
        Spin->SetBounds(20, 20, 100, 20);
        Other = New<TNUXEdit>(Host);
        Other->SetParent(Host);
        Other->SetBounds(20, 80, 100, 20);
        Pump();
    }
    static POINT At(TControl* AControl, Integer X, Integer Y)
    {
        const TPoint p = AControl->ClientToScreen({X, Y});
        return {p.X, p.Y};
    }
    static void Type(const UnicodeString& AText)
    {
        for (char16_t c : AText) {
            // Digits are sent with their own key code and everything else as the A key, so the
            // filter has to judge by the character and not by the key.
            Headless().TypeKey(c >= u'0' && c <= u'9' ? UINT(c) : UINT('A'), UnicodeString(1, c));
            Application->ProcessMessages();
        }
    }
    // A failed assertion here leaves just this helper; the test that called it goes on.
    void FocusSpin()
    {
        Spin->SetFocus();
        Application->ProcessMessages();
        ASSERT_TRUE(Spin->InnerEdit()->Focused());
    }
    UnicodeString Shown() const { return Spin->InnerSpinEdit()->Text(); }
    static size_t BellCount() { return Headless().Bells().size(); }
    // The window timers run once per pass: time goes on in their steps.
    static void Hold(Integer AMilliseconds)
    {
        // Time moves in whole steps of 100 ms, so a length that is not a multiple of 100 is
        // rounded up: 150 would give 200.
        for (Integer t = 0; t < AMilliseconds; t += 100)
            Advance(100);
    }

    TNUXSpinEdit* Spin = nullptr;
    TNUXEdit* Other = nullptr;
};

TEST_F(V3SpinEditTest, ButtonsAtBothEndsAndTheHeightOfTheirFrame)
{
    const TSize frame = Spin->StyleButton()->GetTexture(0)->GetFrameSize();
    ASSERT_GT(frame.cx, 0);
    // The height of 20 given in SetUp is overruled by the button frame. The width of 100 is kept,
    // and the two buttons and the inner edit share it.
    EXPECT_EQ(Spin->Height(), frame.cy) << "AutoHeight: the button frame, whatever the font";
    EXPECT_EQ(Spin->ButtonDown()->Bounds(), Rect(0, 0, frame.cx, frame.cy));
    EXPECT_EQ(Spin->ButtonUp()->Bounds(), Rect(100 - frame.cx, 0, 100, frame.cy));
    TWinControl* inner = Spin->InnerEdit();
    EXPECT_EQ(inner->Left(), frame.cx);
    EXPECT_EQ(inner->Width(), 100 - 2 * frame.cx);
    EXPECT_EQ(Shown(), u"0");
}

// At 144 DPI the font is half as large again: the frame grows with it, and
// the inner edit's text keeps its room; back at 96 DPI all is as it was.
TEST_F(V3SpinEditTest, ADpiChangeGrowsTheFrameWithTheFont)
{
    const TSize frame = Spin->StyleButton()->GetTexture(0)->GetFrameSize();
    Host->ScaleForPPI(144);
    // 144 to 96 is 3 to 2. MulDiv rounds to the nearest whole number, so a size of 15 would become
    // 23.
    EXPECT_EQ(Spin->Height(), MulDiv(frame.cy, 3, 2));
    EXPECT_EQ(Spin->ButtonDown()->Bounds(), Rect(0, 0, MulDiv(frame.cx, 3, 2), MulDiv(frame.cy, 3, 2)));
    EXPECT_EQ(Spin->ButtonUp()->Bounds().Right, Spin->Width());
    TWinControl* inner = Spin->InnerEdit();
    EXPECT_GE(inner->Top(), 0);
    EXPECT_LE(inner->Top() + inner->Height(), Spin->ClientHeight());
    Host->ScaleForPPI(96);
    EXPECT_EQ(Spin->Height(), frame.cy);
    EXPECT_EQ(Spin->ButtonDown()->Bounds(), Rect(0, 0, frame.cx, frame.cy));
    EXPECT_EQ(inner->Width(), Spin->Width() - 2 * frame.cx);
}

// The width of each row of the button's dark glyph pixels, top to bottom.
std::vector<Integer> GlyphRows(TNUXSpinButtonSubControl* AButton, TControl* AOwner)
{
    const TRect b = AButton->Bounds();
    const TPoint p = AOwner->ClientToScreen({b.Left, b.Top});
    const TImageData shown = Headless().ScreenImage(RECT{p.X, p.Y, p.X + b.Width(), p.Y + b.Height()});
    std::vector<Integer> rows;
    for (Integer y = 0; y < shown.Height; ++y) {
        Integer dark = 0;
        for (Integer x = 0; x < shown.Width; ++x) {
            const uint32_t c = shown.Pixels[y * shown.Width + x];
            dark += ((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)) < 3 * 0x80 ? 1 : 0;
        }
        if (dark > 0)
            rows.push_back(dark);
    }
    return rows;
}

TEST_F(V3SpinEditTest, TheDownButtonPointsDownAndTheUpButtonUp)
{
    const std::vector<Integer> down = GlyphRows(Spin->ButtonDown(), Spin);
    const std::vector<Integer> up = GlyphRows(Spin->ButtonUp(), Spin);
    // With a single row the front and the back would be the same entry, and the comparison of
    // widths would say nothing.
    ASSERT_GE(down.size(), 2u);
    ASSERT_GE(up.size(), 2u);
    EXPECT_GT(down.front(), down.back()) << "a down arrow is widest at the top";
    EXPECT_LT(up.front(), up.back()) << "an up arrow is widest at the bottom";
}

TEST_F(V3SpinEditTest, ValuesAreClampedToTheRangeAndTheLimits)
{
    // Without limits of its own the range is symmetric, from -2147483647 to 2147483647, for floats
    // as well as integers. With limits of 2 and 50, 70 becomes 50 and 1 becomes 2, while 2.25
    // passes unchanged as a float.
    struct Case {
        TNUXEditValueType Type;
        bool Limits;
        double Given, Kept;
    } cases[] = {
        {evtInteger, false, 3000000000.0, 2147483647.0},
        {evtInteger, false, -3000000000.0, -2147483647.0},
        {evtFloat, false, 1e12, 2147483647.0},
        {evtInteger, true, 70, 50},
        {evtInteger, true, 1, 2},
        {evtFloat, true, 2.25, 2.25},
    };
    for (const Case& c : cases) {
        TNUXSpinEdit* spin = New<TNUXSpinEdit>(Host);
        spin->OptionsValue()->SetValueType(c.Type);
        if (c.Limits) {
            spin->OptionsValue()->SetMinValue(2);
            spin->OptionsValue()->SetMaxValue(50);
        }
        spin->SetValue(c.Given);
        EXPECT_EQ(spin->Value().AsDouble(), c.Kept) << c.Given;
        Free(spin);
    }
}

TEST_F(V3SpinEditTest, CrossedLimitsFollowTheLastOneSet)
{
    TNUXSpinEditOptionsValue* options = Spin->OptionsValue();
    Spin->SetValue(30);
    options->SetMinValue(10);
    // The maximum wins because it was set last: the minimum drops from 10 to 5, and the value of
    // 30 ends at 5. Below, the minimum of 8 wins in the same way and lifts both the maximum and
    // the value.
    options->SetMaxValue(5);
    EXPECT_EQ(options->MinValue().AsInteger(), 5) << "a maximum below the minimum lowers it";
    EXPECT_EQ(Spin->Value().AsInteger(), 5) << "the value follows the new limits";
    options->SetMinValue(8);
    EXPECT_EQ(options->MaxValue().AsInteger(), 8);
    EXPECT_EQ(Spin->Value().AsInteger(), 8);
    EXPECT_TRUE(options->AssignedValues().Contains(seavMaxValue));
    // IncCount was never written, so it does not count as assigned, whatever its value is.
    EXPECT_FALSE(options->AssignedValues().Contains(seavIncCount));
    // An empty format would show nothing, so it is replaced by the one that shows the plain value.
    options->SetDisplayFormat(u"");
    EXPECT_EQ(options->DisplayFormat(), u"%s");
}

TEST_F(V3SpinEditTest, PlainTextWhileFocusedAndTheDisplayFormatOtherwise)
{
    Spin->OptionsValue()->SetValueType(evtFloat);
    Spin->OptionsValue()->SetDisplayFormat(u"%s px");
    Spin->SetValue(1.5);
    // A float is shown with at least two decimals, so 1.5 becomes 1.50 before the format adds its
    // unit.
    EXPECT_EQ(Shown(), u"1.50 px");
    FocusSpin();
    EXPECT_EQ(Shown(), u"1.50");
    Spin->SetValue(1.123456789);
    EXPECT_EQ(Shown(), u"1.12345679") << "at most eight decimals";
    EXPECT_EQ(Spin->InplaceGetValue(), u"1.12345679");
    // Leaving the box brings the display format back around the same digits.
    Other->SetFocus();
    Application->ProcessMessages();
    EXPECT_EQ(Shown(), u"1.12345679 px");
}

TEST_F(V3SpinEditTest, TypedTextOutOfRangeIsCorrectedAfterAPauseWithABeep)
{
    Spin->OptionsValue()->SetMinValue(2);
    Spin->OptionsValue()->SetMaxValue(50);
    FocusSpin();
    // Entry has selected the old text, so this replaces the 0. The value is held at 50 while the
    // text still reads 70, which leaves the user time to go on typing.
    Type(u"70");
    EXPECT_EQ(Spin->Value().AsInteger(), 50) << "the value at once";
    EXPECT_EQ(Shown(), u"70") << "the typed text stays";
    const size_t bells = BellCount();
    Advance(700);
    EXPECT_EQ(Shown(), u"70");
    // The correction falls between 700 and 760 ms after the last key. It rewrites the text and
    // beeps once.
    Advance(60);
    EXPECT_EQ(Shown(), u"50");
    EXPECT_EQ(BellCount(), bells + 1);
    Advance(2000);
    EXPECT_EQ(BellCount(), bells + 1) << "one check per change";
}

TEST_F(V3SpinEditTest, KeyFilter)
{
    FocusSpin();
    ASSERT_EQ(Spin->InnerSpinEdit()->SelLength(), 1) << "entry selects all";
    const size_t bells = BellCount();
    Type(u"-");
    EXPECT_EQ(Shown(), u"-") << "a minus over the whole text";
    Type(u"-");
    EXPECT_EQ(Shown(), u"-");
    EXPECT_EQ(BellCount(), bells + 1) << "a second minus beeps";
    // The digit is taken and the x is refused with a beep, the second one after that of the extra
    // minus.
    Type(u"4x");
    EXPECT_EQ(Shown(), u"-4");
    EXPECT_EQ(BellCount(), bells + 2);
    EXPECT_EQ(Spin->Value().AsInteger(), -4);
    // A new value type formats the text again even while the box has the focus, so -4 becomes
    // -4.00.
    Spin->OptionsValue()->SetValueType(evtFloat);
    EXPECT_EQ(Shown(), u"-4.00");
    // Everything is selected first so that the new number replaces -4.00 and is not added to it.
    Spin->InnerSpinEdit()->SelectAll();
    Type(u"2.5.");
    EXPECT_EQ(Shown(), u"2.5") << "one decimal separator";
    EXPECT_EQ(Spin->Value().AsDouble(), 2.5);
}

TEST_F(V3SpinEditTest, ArrowKeysSpinByIncCount)
{
    Spin->OptionsValue()->SetIncCount(5);
    FocusSpin();
    Headless().TypeKey(VK_UP);
    Headless().TypeKey(VK_UP);
    Headless().TypeKey(VK_DOWN);
    Application->ProcessMessages();
    // From 0, two steps up and one down by 5 make 5.
    EXPECT_EQ(Spin->Value().AsInteger(), 5);
    EXPECT_EQ(Shown(), u"5");
}

TEST_F(V3SpinEditTest, PastedLettersLeaveTheValueAndTheWheelSpins)
{
    FocusSpin();
    SetClipboardText(u"abc");
    Headless().PressKey(VK_CONTROL);
    // Ctrl+V arrives with the control character 0x16 as its text, and the key filter must let it
    // through for the paste to happen.
    Headless().TypeKey('V', u"\x16");
    Headless().ReleaseKey(VK_CONTROL);
    Application->ProcessMessages();
    EXPECT_EQ(Shown(), u"0") << "the text is shown again after a paste";
    EXPECT_EQ(Spin->Value().AsInteger(), 0);

    Headless().MoveMouse(At(Spin, 50, 5));
    Headless().TurnWheel(120);
    Headless().TurnWheel(120);
    Headless().TurnWheel(-120);
    Application->ProcessMessages();
    // Each notch of 120 is one step, so two up and one down leave 1.
    EXPECT_EQ(Spin->Value().AsInteger(), 1);
}

TEST_F(V3SpinEditTest, HoldingAButtonRepeatsAfterHalfASecond)
{
    const TRect up = Spin->ButtonUp()->Bounds();
    Headless().MoveMouse(At(Spin, up.Left + 2, 5));
    Headless().PressButton();
    Application->ProcessMessages();
    // Pressing the button changes nothing by itself, and the first five ticks of 100 ms are the
    // delay. The sixth tick adds 10, and each of the next two adds 10 more, up to 30.
    Hold(500);
    EXPECT_EQ(Spin->Value().AsInteger(), 0) << "five ticks of delay";
    Hold(100);
    EXPECT_EQ(Spin->Value().AsInteger(), 10);
    Hold(200);
    EXPECT_EQ(Spin->Value().AsInteger(), 30);
    Headless().ReleaseButton();
    Application->ProcessMessages();
    EXPECT_EQ(Spin->Value().AsInteger(), 31) << "one more on release over the button";
    Hold(1000);
    EXPECT_EQ(Spin->Value().AsInteger(), 31) << "the release stops the repeat";

    const TRect down = Spin->ButtonDown()->Bounds();
    // A short click ends before the delay is over, so it counts as a single step made on release,
    // from 31 to 30.
    Headless().Click(At(Spin, down.Left + 2, 5));
    Application->ProcessMessages();
    EXPECT_EQ(Spin->Value().AsInteger(), 30);
    Headless().MoveMouse(At(Spin, down.Left + 2, 5));
    Headless().PressButton();
    // The pointer leaves the button, and the control too, before the release, which cancels the
    // step.
    Headless().MoveMouse(At(Spin, 50, 200));
    Headless().ReleaseButton();
    Application->ProcessMessages();
    EXPECT_EQ(Spin->Value().AsInteger(), 30) << "no step on a release away from the button";
}

} // namespace
} // namespace v3
