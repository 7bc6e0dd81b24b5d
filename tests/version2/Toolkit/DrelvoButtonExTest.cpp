/*
 * Checks the extended button the way a user meets it, through simulated mouse input and painted
 * pixels on a headless screen, along with the rectangles and values the button reports. The
 * fixture builds a host window; each test makes buttons on it, pumps messages so that input and
 * painting take effect, then compares. The colour dialog is replaced by a callback that would
 * outlast the test, so it is reset at the end.
 */
#include <gtest/gtest.h>

#include "platform/vcl/Dialogs.h"
#include "tests/version2/Toolkit/DrelvoToolkitTestSupport.h"
#include "version2/Toolkit/DrelvoCtrlsEx.h"
#include "version2/Toolkit/DrelvoGraphics.h"

namespace v2 {
namespace {

class V2DrelvoButtonExTest : public TDrelvoToolkitTest {
protected:
    void SetUp() override
    {
        TDrelvoToolkitTest::SetUp();
        MakeHost(400, 300);
    }
    void TearDown() override
    {
        // A test's presenter captures that test's locals by reference, so it must not stay
        // installed once the test has ended.
        SetColorDialogPresenter({});
        TDrelvoToolkitTest::TearDown();
    }
    TDrelvoButtonEx* Make(TDrelvoButtonExStyle AStyle, const TRect& R)
    {
        auto* button = New<TDrelvoButtonEx>(Host);
        button->SetParent(Host);
        button->SetExStyle(AStyle);
        button->SetBounds(R.Left, R.Top, R.Width(), R.Height());
        Pump();
        return button;
    }
    // The mask drops the top byte and leaves red in the high byte, while a TColor keeps red in the
    // low one. Pure green, 0x00FF00, reads the same in both orders.
    static uint32_t ScreenRgb(const TPoint& P)
    {
        return Headless().ScreenImage({P.X, P.Y, P.X + 1, P.Y + 1}).Row(0)[0] & 0xFFFFFF;
    }
};

TEST_F(V2DrelvoButtonExTest, AColourButtonShowsItsSwatchWithAnArrowOnlyAbove50Pixels)
{
    struct TCase {
        Integer Width;
        bool Arrow;
    };
    for (const TCase c : {TCase{50, false}, TCase{51, true}, TCase{120, true}}) {
        TDrelvoButtonEx* button = Make(sbeColor, {10, 10, 10 + c.Width, 35});
        button->SetColor(TColor(0x00FF00));
        const TRect swatch = button->SwatchRect();
        EXPECT_EQ(swatch.Left, 3);
        // At 51 pixels the margin of 3, the arrow's 15 and a gap of 2 leave a right edge of 31; at
        // 50, without an arrow, it is 47.
        EXPECT_EQ(swatch.Right, c.Arrow ? c.Width - 3 - 15 - 2 : c.Width - 3) << c.Width;
        EXPECT_EQ(IsEmptyRect(button->ArrowRect()), !c.Arrow) << c.Width;
        Pump();
        // The swatch is filled inside its frame; the arrow is black.
        const TPoint inside = button->ClientToScreen({swatch.Left + 3, 12});
        EXPECT_EQ(ScreenRgb(inside), 0x00FF00u) << c.Width;
        if (c.Arrow) {
            const TRect arrow = button->ArrowRect();
            const TPoint tip = button->ClientToScreen({arrow.Left + arrow.Width() / 2, arrow.Top + arrow.Height() / 2});
            EXPECT_EQ(ScreenRgb(tip), 0x000000u) << c.Width;
        }
        Free(button);
    }
    // A caption pushes the swatch 5 pixels past its text.
    TDrelvoButtonEx* button = Make(sbeColor, {10, 10, 130, 35});
    button->SetCaption(u"Colour");
    TRect text;
    button->GetTextRect(text);
    EXPECT_EQ(text.Left, 3);
    EXPECT_GT(text.Width(), 10);
    EXPECT_EQ(button->SwatchRect().Left, text.Right + 5);
    button->SetAutoTextSize(false);
    button->GetTextRect(text);
    // With automatic sizing off the text gets half the width inside the two margins of 3, here 114
    // / 2 = 57.
    EXPECT_EQ(text.Width(), (120 - 6) / 2);
}

TEST_F(V2DrelvoButtonExTest, TheColourDialogIsPresetAndOnClickFiresAfterACancelToo)
{
    TDrelvoButtonEx* button = Make(sbeColor, {10, 10, 110, 35});
    button->SetColor(TColor(0x0000FF));
    Integer clicks = 0;
    struct TCounter : TObject {
        Integer* Count;
        void Clicked(TObject*) { ++*Count; }
    } counter;
    counter.Count = &clicks;
    button->SetOnClick(TNotifyEvent(&counter, &TCounter::Clicked));
    CHOOSECOLORW seen;
    bool confirm = true;
    // Takes the dialog's place: the preset is copied before rgbResult is overwritten, and the
    // return value says whether the user confirmed.
    SetColorDialogPresenter([&](CHOOSECOLORW& AChoice) {
        seen = AChoice;
        AChoice.rgbResult = 0x112233;
        return confirm;
    });
    ClickAt(Centre(button));
    Pump();
    EXPECT_EQ(seen.rgbResult, 0x0000FFu);
    EXPECT_TRUE(seen.Flags & CC_FULLOPEN);
    EXPECT_EQ(button->Color(), TColor(0x112233));
    EXPECT_EQ(clicks, 1);

    // The presenter holds confirm by reference, so the same callback now reports a cancel.
    confirm = false;
    ClickAt(Centre(button));
    Pump();
    EXPECT_EQ(button->Color(), TColor(0x112233)) << "a cancel keeps the colour";
    EXPECT_EQ(clicks, 2);
}

TEST_F(V2DrelvoButtonExTest, TheHelpHintShowsWhileHeldBesideTheButtonByItsQuarter)
{
    struct TCase {
        TRect Bounds;
        bool Right, Below;
    };
    // The host is 400 by 300, so these buttons stand one in each quarter; the hint opens towards
    // the middle, for instance leftwards and upwards from the last one.
    const TCase cases[] = {
        {{10, 10, 90, 35}, false, false},
        {{300, 10, 380, 35}, true, false},
        {{10, 250, 90, 275}, false, true},
        {{300, 250, 380, 275}, true, true},
    };
    for (const TCase& c : cases) {
        TDrelvoButtonEx* button = Make(sbeHelpHint, c.Bounds);
        button->HintItems()->Add(u"First line");
        button->HintItems()->Add(u"Second line");
        Headless().MoveMouse(ToPOINT(Centre(button)));
        Headless().PressButton();
        Pump();
        TDrelvoButtonExHintWindow* hint = button->HintWindow();
        ASSERT_NE(hint, nullptr);
        EXPECT_EQ(hint->HintText(), u"First line\r\nSecond line");
        EXPECT_TRUE(IsWindowVisible(hint->Handle()));
        const TPoint origin = button->ClientToScreen({0, 0});
        // The bounds are copied while the button is held, because HintWindow() is null after the
        // release.
        const TRect r = hint->BoundsRect();
        if (c.Right)
            EXPECT_EQ(r.Right, origin.X + button->Width());
        else
            EXPECT_EQ(r.Left, origin.X);
        if (c.Below)
            EXPECT_EQ(r.Bottom, origin.Y - 5) << "above the button";
        else
            EXPECT_EQ(r.Top, origin.Y + button->Height() + 3);
        Headless().ReleaseButton();
        Pump();
        EXPECT_EQ(button->HintWindow(), nullptr);
        Free(button);
    }
    // Without items the hint is empty.
    TDrelvoButtonEx* button = Make(sbeHelpHint, {10, 10, 90, 35});
    Headless().MoveMouse(ToPOINT(Centre(button)));
    Headless().PressButton();
    Pump();
    ASSERT_NE(button->HintWindow(), nullptr);
    EXPECT_EQ(button->HintWindow()->HintText(), u"");
    Headless().ReleaseButton();
    Pump();
}

} // namespace
} // namespace v2
