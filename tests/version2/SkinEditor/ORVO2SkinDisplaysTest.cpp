/*
 * Drives running text, a gauge, an equalizer and a panel on a 600 x 300 host and compares their
 * state with worked-out numbers. Tests create their element through Element, which leaves it owned
 * by the host, and then move it on with 50-ms ticks, direct calls or mouse input. Results are read
 * from getters and events, and for the faded text edges from the pixels on the screen. Mouse steps
 * are followed by Pump, so that one step is handled before the next begins.
 */
#include "version2/SkinEditor/ORVO2SkinDisplays.h"

#include <gtest/gtest.h>

#include "tests/support/TestEvents.h"
#include "tests/version2/Toolkit/DrelvoToolkitTestSupport.h"

namespace v2 {
namespace {

class ORVO2SkinDisplaysTest : public TDrelvoToolkitTest {
protected:
    // The order matters: the base fixture first, then the unit the elements belong to, then the
    // host on which they are created.
    void SetUp() override
    {
        TDrelvoToolkitTest::SetUp();
        StartUnits({&ORVO2SkinElementsUnit});
        MakeHost(600, 300);
    }
    template <class T>
    T* Element(const TRect& ABounds)
    {
        auto* element = New<T>(Host);
        element->SetParent(Host);
        element->SetBoundsRect(ABounds);
        return element;
    }
    // Moves along the line y = 5 of the control. Equal start and end points make it a plain click,
    // which is how the right button is tested.
    static void Drag(TControl* AControl, Integer AFromX, Integer AToX, TPointerButton AButton = TPointerButton::Left)
    {
        MoveTo(AControl->ClientToScreen({AFromX, 5}));
        Pump();
        Headless().PressButton(AButton);
        Pump();
        MoveTo(AControl->ClientToScreen({AToX, 5}));
        Pump();
        Headless().ReleaseButton(AButton);
        Pump();
    }
    // The red channel of one column of a windowed control as the screen shows it.
    static std::vector<Integer> Column(TWinControl* AControl, Integer X)
    {
        // The window's rectangle is in screen coordinates, as ScreenImage needs it. The image
        // asked for is one pixel wide, so a row's single pixel is at index 0.
        RECT window;
        GetWindowRect(AControl->Handle(), &window);
        const TImageData image =
            Headless().ScreenImage({window.left + X, window.top, window.left + X + 1, window.bottom});
        std::vector<Integer> reds;
        for (Integer y = 0; y < window.bottom - window.top; ++y)
            reds.push_back(Integer((image.Row(y)[0] >> 16) & 0xFF));
        return reds;
    }
};

// Follows the whole course of a text wider than its box: it slides in from the left at 2 pixels a
// tick, rests for 20 ticks, then scrolls left by 1.
TEST_F(ORVO2SkinDisplaysTest, RunningTextSlidesInRestsAndScrolls)
{
    auto* text = Element<TORVORunStr>({0, 0, 200, 20});
    text->SetText(UnicodeString(40, u'W'));
    const Integer w = text->TextSize().cx;
    ASSERT_GT(w, 200);
    EXPECT_EQ(text->X1(), -w);
    EXPECT_EQ(text->X2(), w + 50);
    EXPECT_EQ(text->Gap(), 50);
    Integer ticks = 0;
    // The limit of 1000 ticks ends the loop if the text does not arrive.
    while (!text->Looping() && ticks < 1000) {
        const Integer before = text->X1();
        Tick(1, 50);
        ++ticks;
        // The tick that ends the slide is left out, because its step need not be the full two
        // pixels.
        if (!text->Looping()) {
            ASSERT_EQ(text->X1(), before + 2) << "two pixels a tick";
        }
    }
    // Not compared with 0 exactly: from an odd -w, steps of two go from -1 to 1.
    EXPECT_GE(text->X1(), 0);
    EXPECT_EQ(text->Pause(), 20) << "one second of 50-ms ticks";
    const Integer rest = text->X1();
    // These 20 ticks use up the pause without moving the text; the 21st is the first to scroll.
    Tick(20, 50);
    EXPECT_EQ(text->X1(), rest);
    Tick(1, 50);
    EXPECT_EQ(text->X1(), rest - 1) << "then one pixel a tick";
    EXPECT_EQ(text->X2() - text->X1(), w + 50) << "the second copy follows at the gap";

    // A text narrower than the box is spaced by the box instead: the second copy starts at 200 +
    // 50 = 250, so the gap grows to 250 less the text's width.
    text->SetText(u"Wi");
    const Integer shortWidth = text->TextSize().cx;
    ASSERT_LT(shortWidth + 50, 250);
    EXPECT_EQ(text->X2(), 250);
    EXPECT_EQ(text->Gap(), 250 - shortWidth);
    text->SetText(u"Wi");
    EXPECT_EQ(text->X1(), -shortWidth) << "the same text does not restart";
}

// In scroll mode there is no slide: the first copy starts at the right edge, 200, and the text is
// looping at once.
TEST_F(ORVO2SkinDisplaysTest, RunningTextCopiesWrapAround)
{
    auto* text = Element<TORVORunStr>({0, 0, 200, 20});
    text->SetAnimation(raScroll);
    text->SetText(u"Wide enough text");
    const Integer w = text->TextSize().cx;
    EXPECT_EQ(text->X1(), 200);
    EXPECT_EQ(text->X2(), 200 + w + 50);
    EXPECT_TRUE(text->Looping());
    const Integer m = std::max(w, 200);
    // The checks run after each pixel, since an overlap might show for a single step, when a copy
    // is sent back to the right. The distance is taken as an absolute value because the copies
    // take turns at being in front. A copy may pass its turning point by one pixel, hence -m - 1.
    for (Integer i = 0; i < 2000; ++i) {
        text->ScrollBy(1);
        ASSERT_GE(text->X1(), -m - 1);
        ASSERT_GE(text->X2(), -m - 1);
        ASSERT_GE(std::abs(text->X2() - text->X1()), w) << "the copies never overlap, " << i;
    }
}

// The clock is not advanced here, so changes to X1 come from the mouse. A move from 50 to 53 still
// counts as a click and raises OnShowInfo; one from 60 to 50 shifts the text by -10, ends the
// slide-in and raises nothing. A right click raises OnEditInfo.
TEST_F(ORVO2SkinDisplaysTest, DraggingTheTextScrollsItAndSwallowsTheClick)
{
    auto* text = Element<TORVORunStr>({10, 10, 200, 30});
    text->SetText(UnicodeString(40, u'W'));
    Integer shown = 0, edited = 0;
    TEventFunction<TNotifyEvent> onShow([&](TObject*) { ++shown; });
    TEventFunction<TNotifyEvent> onEdit([&](TObject*) { ++edited; });
    text->OnShowInfo = onShow.Event();
    text->OnEditInfo = onEdit.Event();
    const Integer x1 = text->X1();
    Drag(text, 50, 53);
    EXPECT_EQ(text->X1(), x1) << "3 pixels do not drag";
    EXPECT_EQ(shown, 1);
    Drag(text, 60, 50);
    EXPECT_EQ(text->X1(), x1 - 10) << "the text follows the mouse";
    EXPECT_TRUE(text->Looping());
    EXPECT_EQ(shown, 1) << "a drag is no click";
    Drag(text, 50, 50, TPointerButton::Right);
    EXPECT_EQ(edited, 1);
}

TEST_F(ORVO2SkinDisplaysTest, TextEdgesFadeIntoTheBackground)
{
    auto* text = Element<TORVORunStr>({0, 0, 120, 20});
    text->Font()->SetColor(clWhite);
    text->Font()->SetHeight(-16);
    text->SetAnimation(raNone);
    // Full blocks leave no holes between letters, so a column of pixels shows the text's colour,
    // not a chance gap. With raNone the text stays put between the two paintings.
    text->SetText(UnicodeString(30, u'\u2588'));
    Tick(1, 50);
    text->Repaint();
    auto brightest = [](const std::vector<Integer>& AColumn) {
        return *std::max_element(AColumn.begin(), AColumn.end());
    };
    EXPECT_GT(brightest(Column(text, 0)), 200) << "the text covers the edge";
    SharedOptions()->FadeTextEdges = true;
    text->Repaint();
    // With 230 of 255 taken from a dark background, white keeps 255 * 25 / 255 = 25; the limit of
    // 26 allows for rounding.
    EXPECT_LE(brightest(Column(text, 0)), 26) << "230 of 255 is background";
    EXPECT_GT(brightest(Column(text, 60)), 200) << "the middle is untouched";
}

TEST_F(ORVO2SkinDisplaysTest, GaugeFillsItsShareByStyle)
{
    auto* gauge = Element<TORVOGaugeV>({0, 0, 20, 40});
    gauge->SetPosition(25);
    // A quarter of the 20 x 40 gauge: 5 pixels from the left for style 0, 5 from the right for
    // style 1 and 10 from the bottom for style 2.
    const TRect expected[] = {{0, 0, 5, 40}, {15, 0, 20, 40}, {0, 30, 20, 40}};
    for (Byte style = 0; style < 3; ++style) {
        gauge->SetStyle(style);
        EXPECT_EQ(gauge->FilledRect(), expected[style]) << Integer(style);
    }
    // Values beyond the range are clamped to its end, not refused: 250 becomes 100 and style 7
    // becomes 2.
    gauge->SetPosition(250);
    EXPECT_EQ(gauge->Position(), 100);
    gauge->SetStyle(7);
    EXPECT_EQ(gauge->Style(), 2);
}

// The display is 180 x 100, so one of the 18 bands is 10 pixels wide: x = 179 gives 17 + 1 = 18.
// Values run from 100 at the top to 0 at the bottom, and a y above the control counts as the top.
TEST_F(ORVO2SkinDisplaysTest, EqualizerBandsFollowTheMouse)
{
    auto* eq = Element<TORVOEqualizerDisplay>({10, 10, 190, 110});
    EXPECT_EQ(eq->BandAt(0), 1);
    EXPECT_EQ(eq->BandAt(179), 18);
    EXPECT_EQ(eq->ValueAt(0), 100);
    EXPECT_EQ(eq->ValueAt(100), 0);
    EXPECT_EQ(eq->ValueAt(-30), 100);
    EXPECT_EQ(eq->ValueAt(50), 50);
    std::vector<std::pair<Integer, TMoveType>> hints;
    Integer changes = 0;
    TEventFunction<TORVOEqualizerHintMoveEvent> onHint(
        [&](TObject*, Integer ABand, TMoveType AType) { hints.emplace_back(ABand, AType); });
    TEventFunction<TNotifyEvent> onChanged([&](TObject*) { ++changes; });
    eq->OnHintMove = onHint.Event();
    eq->OnChanged = onChanged.Event();
    MoveTo(eq->ClientToScreen({5, 10}));
    Pump();
    Headless().PressButton(TPointerButton::Left);
    Pump();
    // x = 175 falls into band 18 and y = 90 gives 100 - 90 = 10. The press over band 1 sets
    // nothing, so that band keeps 50. The first move with the button down starts the hint, and the
    // release ends it with band -1.
    MoveTo(eq->ClientToScreen({175, 90}));
    Pump();
    Headless().ReleaseButton(TPointerButton::Left);
    Pump();
    EXPECT_EQ(eq->GetBand(18), 10);
    EXPECT_EQ(eq->GetBand(1), 50) << "only moves draw";
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(hints, (std::vector<std::pair<Integer, TMoveType>>{{18, mtStart}, {-1, mtStop}}));
    eq->SetBand(0, 7);
    eq->SetBand(19, 7);
    EXPECT_EQ(eq->GetBand(19), 0) << "bands outside 1..18 are ignored";
}

// The panel is created at 10 x 10 but grows to its 64 x 24 picture. The same size must come back
// through the interface, which is how a caller that knows just the control would ask.
TEST_F(ORVO2SkinDisplaysTest, PanelsAnswerTheirTextureAsTheirSmallestSize)
{
    auto* panel = Element<TORVOPanel>({0, 0, 10, 10});
    TMyCustomBitmap picture({0, 0, 64, 24}, pf24bit);
    panel->Texture()->Assign(&picture);
    EXPECT_EQ(panel->BoundsRect(), (TRect{0, 0, 64, 24})) << "a container takes its texture's size";
    TComPtr<IORVOLayoutMinSize> minSize;
    ASSERT_TRUE(Supports(panel, minSize));
    Integer w = 0, h = 0;
    minSize->GetMinSize(w, h);
    EXPECT_EQ((TSize{w, h}), (TSize{64, 24}));
    EXPECT_TRUE(panel->ControlStyle().Contains(csAcceptsControls));
    EXPECT_TRUE(panel->TabStop());
}

} // namespace
} // namespace v2
