// The gallery form on a real display: every Drelvo control in its states,
// the hint, a popup form and the painted menu of its menu bar opened by a
// real click. ctest runs it as the entry V2GalleryX11; by hand:
//   ORVO_BACKEND=x11 DISPLAY=:99 ORVO_SCREENSHOT_DIR=/tmp/shots
//   test_v2_Toolkit --gtest_filter='V2DrelvoGalleryX11Test.*'
// (one command line). Elsewhere it skips.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/win/Windows.h"
#include "tests/support/X11TestInput.h"
#include "tests/version2/Toolkit/DrelvoGallery.h"
#include "tests/version2/Toolkit/DrelvoX11TestSupport.h"

namespace v2 {
namespace {

// Steps run from a timer inside the open menu's loop; a step that answers
// false is tried again on the next tick, for at most 3 s in all.
std::vector<std::function<bool()>> gGalleryMenuSteps;
Integer gGalleryMenuTicks = 0;
void RunGalleryMenuSteps(HWND, UINT, UINT_PTR id, DWORD)
{
    if (++gGalleryMenuTicks > 300 && !gGalleryMenuSteps.empty()) {
        gGalleryMenuSteps.clear();
        if (HWND menu = FindWindow(PopupMenuWindowClass, nullptr))
            PostMessage(menu, WM_KEYDOWN, VK_ESCAPE, 1);
    }
    if (!gGalleryMenuSteps.empty() && gGalleryMenuSteps.front()())
        gGalleryMenuSteps.erase(gGalleryMenuSteps.begin());
    if (gGalleryMenuSteps.empty())
        KillTimer(0, id);
}

RECT ShownGalleryMenu()
{
    RECT r{0, 0, 0, 0};
    if (HWND wnd = FindWindow(PopupMenuWindowClass, nullptr); wnd && IsWindowVisible(wnd))
        GetWindowRect(wnd, &r);
    return r;
}

class V2DrelvoGalleryX11Test : public TDrelvoX11Test {
protected:
    void SetUp() override
    {
        TDrelvoX11Test::SetUp();
        if (IsSkipped())
            return;
        StartUnits({&DrelvoEngineUnit, &DrelvoMenusUnit});
        UseBuiltInTheme();
    }
    void TearDown() override
    {
        if (!IsSkipped())
            SetEditorThemeClass(nullptr);
        TDrelvoX11Test::TearDown();
    }
};

} // namespace

TEST_F(V2DrelvoGalleryX11Test, EveryControlShowsItsStatesWithAHintAPopupAndAPaintedMenu)
{
    TDrelvoGallery g = MakeDrelvoGallery();
    g.Form->Show();
    const TPoint gradientAt = g.Gradient->ClientToScreen({0, 20});
    ASSERT_TRUE(PumpUntil([&] { return ScreenPixel(gradientAt.X, gradientAt.Y) == 0x808080; })) << "the gallery shows";
    ExpectGalleryStates(g, [](TControl* c, Integer x, Integer y) {
        const TPoint p = c->ClientToScreen({x, y});
        return ScreenPixel(p.X, p.Y);
    });

    auto* hint = New<TMyHintWindow>(nullptr);
    const TPoint hintAt = g.Form->ClientToScreen({560, 480});
    hint->ShowHintAt(u"The hint of the gallery wraps its text into lines of at most 250 pixels", hintAt);
    auto* popup = New<TGalleryPopup>();
    popup->PopupAt(g.PopupAnchor, 0);
    const TPoint below = g.PopupAnchor->ClientToScreen({0, g.PopupAnchor->Height() + 2});
    EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(below.X + 70, below.Y + 35) == 0xC0E0FF; })) << "the popup";
    EXPECT_TRUE(PumpUntil([&] { return (ScreenPixel(hintAt.X + 3, hintAt.Y + 2) & 0xFF) >= 0xF8; })) << "the hint";
    X11Screenshot("v2-gallery");
    Free(popup);
    Free(hint);

    TDrelvoMenuPainter* painter = MenuPainter();
    uint32_t gutter = 0;
    gGalleryMenuTicks = 0;
    gGalleryMenuSteps = {
        [] { return ShownGalleryMenu().right > 0; },
        [&] {
            const RECT r = ShownGalleryMenu();
            gutter = ScreenPixel(r.left + 1 + 10, r.top + 1 + 10);
            if (gutter != GalleryRgb(painter->GutterColor))
                return false;
            X11Screenshot("v2-gallery-menu");
            PostMessage(FindWindow(PopupMenuWindowClass, nullptr), WM_KEYDOWN, VK_ESCAPE, 1);
            return true;
        },
    };
    SetTimer(0, 0, 10, RunGalleryMenuSteps);
    const TPoint entry = g.Bar->ClientToScreen({g.Bar->EntryRect(0).Left + 5, 10});
    X11TestClickAt(entry.X, entry.Y);
    ASSERT_TRUE(PumpUntil([&] { return gGalleryMenuSteps.empty() && g.Bar->OpenIndex() < 0; }));
    EXPECT_EQ(gutter, GalleryRgb(painter->GutterColor)) << "the bar's menu is painted";
    Free(g.Form);
}

} // namespace v2
