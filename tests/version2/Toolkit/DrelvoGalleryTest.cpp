// The gallery form on the headless desktop: its controls' states, the hint,
// a popup form and the painted menu of its menu bar, read back from the
// screen.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/win/Windows.h"
#include "tests/version2/Toolkit/DrelvoGallery.h"
#include "tests/version2/Toolkit/DrelvoToolkitTestSupport.h"

namespace v2 {
namespace {

// Takes a picture of a single pixel and drops its top byte, so the result compares directly with
// 0xRRGGBB.
uint32_t HeadlessPixel(Integer AX, Integer AY)
{
    return Headless().ScreenImage({AX, AY, AX + 1, AY + 1}).Row(0)[0] & 0xFFFFFF;
}

// Steps run one a tick inside the open menu's loop.
std::vector<std::function<void()>> gGallerySteps;
void RunGalleryStep(HWND, UINT, UINT_PTR id, DWORD)
{
    // The timer ends itself on the first tick that finds no steps left.
    if (gGallerySteps.empty()) {
        KillTimer(0, id);
        return;
    }
    // The step is copied and taken off the list before it runs, so a tick that arrives while it is
    // running cannot start it again.
    auto step = gGallerySteps.front();
    gGallerySteps.erase(gGallerySteps.begin());
    step();
}

class V2DrelvoGalleryTest : public TDrelvoToolkitTest {
protected:
    void SetUp() override
    {
        TDrelvoToolkitTest::SetUp();
        StartUnits({&DrelvoMenusUnit});
        UseBuiltInTheme();
    }
    void TearDown() override
    {
        // The steps hold references to a test's local variables. After a test that ended early
        // they must not run any more; a late tick then finds the list empty and stops its timer.
        gGallerySteps.clear();
        SetEditorThemeClass(nullptr);
        TDrelvoToolkitTest::TearDown();
    }
};

} // namespace

TEST_F(V2DrelvoGalleryTest, EveryControlShowsItsStatesWithAHintAPopupAndAPaintedMenu)
{
    TDrelvoGallery g = MakeDrelvoGallery();
    g.Form->Show();
    Pump();
    // Messages are handled before each read, so pending painting is on the screen first.
    ExpectGalleryStates(g, [](TControl* c, Integer x, Integer y) {
        Pump();
        const TPoint p = c->ClientToScreen({x, y});
        return HeadlessPixel(p.X, p.Y);
    });

    const TGalleryOverlays shown = ShowGalleryOverlays(g);
    Pump();
    const TPoint hintAt = shown.HintAt;
    const uint32_t hintTop = HeadlessPixel(hintAt.X + 3, hintAt.Y + 2);
    EXPECT_GE(hintTop & 0xFF, 0xF8u) << "the hint's light top";
    // Only the blue byte is compared: it must fall from the top of the hint to its bottom.
    EXPECT_LT(HeadlessPixel(hintAt.X + 3, hintAt.Y + shown.Hint->Height() - 3) & 0xFF, hintTop & 0xFF);
    TSize oneLine;
    MeasureTextWithFont(Screen->HintFont()->Handle(), u"The hint", oneLine);
    EXPECT_EQ(shown.Hint->Height(), 2 * oneLine.cy + 10) << "wrapped onto two lines at 250 pixels, and room for both";
    EXPECT_EQ(HeadlessPixel(shown.PopupAt.X + 70, shown.PopupAt.Y + 35), 0xC0E0FFu) << "the popup below its control";
    shown.Popup->ClosePopup();
    Free(shown.Popup);
    Free(shown.Hint);

    // The bar's menu, opened by a click, is painted; read inside its loop on
    // the real clock.
    SetTimerClock(nullptr);
    TDrelvoMenuPainter* painter = MenuPainter();
    uint32_t gutter = 0, body = 0;
    // The empty first step leaves the menu one more tick to appear. The second reads two points
    // inside the 1 pixel border and then types Escape, without which the menu's loop would go on.
    gGallerySteps = {
        [] {},
        [&] {
            RECT r{};
            GetWindowRect(FindWindow(PopupMenuWindowClass, nullptr), &r);
            gutter = HeadlessPixel(r.left + 1 + 10, r.top + 1 + 10);
            body = HeadlessPixel(r.left + 1 + 60, r.top + 1 + 3);
            Headless().TypeKey(VK_ESCAPE);
        },
    };
    // Started before the click, since the open menu runs a loop of its own and the steps have to
    // be reached from there.
    SetTimer(0, 0, 20, RunGalleryStep);
    const TPoint entry = g.Bar->ClientToScreen({g.Bar->EntryRect(0).Left + 5, 10});
    Headless().Click(ToPOINT(entry));
    // Waits for at most 100 rounds of 10 ms, so a menu that never opens fails the test instead of
    // hanging it.
    for (Integer i = 0; i < 100 && !gGallerySteps.empty(); ++i) {
        Pump();
        usleep(10000);
    }
    EXPECT_TRUE(gGallerySteps.empty());
    EXPECT_EQ(gutter, ScreenRgb(painter->GutterColor));
    EXPECT_EQ(body, ScreenRgb(painter->BackColor));
    EXPECT_LT(g.Bar->OpenIndex(), 0) << "closed by Escape";
    Free(g.Form);
}

} // namespace v2
