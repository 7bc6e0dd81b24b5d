// The hint window: its size for a text, its place on the monitor, and how it
// shows.
#include "tests/platform/vcl/FormTestSupport.h"

namespace {

// Adds nothing to TFormsTest and only gives these tests a suite name of their own.
class THintWindowTest : public TFormsTest {};

TEST_F(THintWindowTest, CalcHintRectWrapsAtTheMaximumWidth)
{
    auto* hint = New<THintWindow>(Application);
    const TRect one = hint->CalcHintRect(1000, u"Open", nullptr);
    EXPECT_EQ((TPoint{one.Left, one.Top}), (TPoint{0, 0}));
    EXPECT_GT(one.Width(), 6);
    const TRect two = hint->CalcHintRect(1000, u"Open\nClose", nullptr);
    EXPECT_GT(two.Height(), one.Height());
    const TRect narrow = hint->CalcHintRect(40, u"Open a file from the disk", nullptr);
    // The maximum applies to the text; the window may be 6 wider than that.
    EXPECT_LE(narrow.Width(), 40 + 6);
    EXPECT_GT(narrow.Height(), one.Height());
    Free(hint);
}

TEST_F(THintWindowTest, ActivateHintStaysInsideTheMonitorAndTakesNoFocus)
{
    auto* form = New<TTestForm>(Application);
    form->SetBounds(100, 100, 300, 200);
    // The form is shown first so that there is an active window which the hint could wrongly
    // replace.
    form->Show();
    Application->ProcessMessages();
    auto* hint = New<THintWindow>(Application);
    struct TCase {
        TRect Rect;
        TPoint TopLeft;
    };
    // The rectangle grows by 4 at the bottom.
    for (TCase c : {TCase{{100, 100, 200, 120}, {100, 100}}, TCase{{1850, 1070, 1950, 1090}, {1820, 1056}},
                    TCase{{-30, -10, 70, 10}, {0, 0}}}) {
        // The second case would run past a 1920 by 1080 monitor and is moved back: 1920 - 100 =
        // 1820 across, and 1080 - (20 + 4) = 1056 down, so the extra height counts too. The third
        // is moved in from negative coordinates to (0, 0).
        hint->ActivateHint(c.Rect, u"Text");
        EXPECT_EQ((TPoint{hint->Left(), hint->Top()}), c.TopLeft);
        EXPECT_EQ(hint->Height(), c.Rect.Height() + 4);
        EXPECT_TRUE(IsWindowVisible(hint->Handle()));
        EXPECT_EQ(GetActiveWindow(), form->Handle());
    }
    const DWORD exStyle = DWORD(GetWindowLongPtr(hint->Handle(), GWL_EXSTYLE));
    EXPECT_NE(exStyle & WS_EX_NOACTIVATE, 0u);
    EXPECT_NE(exStyle & WS_EX_TOPMOST, 0u);
    // The mouse passes through it.
    EXPECT_EQ(SendMessage(hint->Handle(), WM_NCHITTEST, 0, 0), HTTRANSPARENT);
    // Its text shows on clInfoBk.
    Application->ProcessMessages();
    const TImageData image = Headless().WindowImage(hint->Handle());
    ASSERT_GT(image.Width, 3);
    const COLORREF infoBk = GetSysColor(COLOR_INFOBK);
    // The second row's last pixel but one, which lies inside the border and clear of the text, so
    // it shows the background.
    EXPECT_EQ(image.Pixels[size_t(image.Width) * 1 + size_t(image.Width) - 2], Shown(infoBk));
    Free(hint);
    Free(form);
}

} // namespace
