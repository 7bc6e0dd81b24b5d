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
    // The pointer off the gallery, so that no button turns hot under it.
    X11TestClickAt(1900, 1060);
    TDrelvoGallery g = MakeDrelvoGallery();
    g.Form->Show();
    const TPoint gradientAt = g.Gradient->ClientToScreen({0, 20});
    ASSERT_TRUE(PumpUntil([&] { return ScreenPixel(gradientAt.X, gradientAt.Y) == 0x808080; })) << "the gallery shows";
    ExpectGalleryStates(g, [](TControl* c, Integer x, Integer y) {
        const TPoint p = c->ClientToScreen({x, y});
        return ScreenPixel(p.X, p.Y);
    });

    const TGalleryOverlays shown = ShowGalleryOverlays(g);
    EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(shown.PopupAt.X + 70, shown.PopupAt.Y + 35) == 0xC0E0FF; }))
        << "the popup";
    EXPECT_TRUE(PumpUntil([&] { return (ScreenPixel(shown.HintAt.X + 3, shown.HintAt.Y + 2) & 0xFF) >= 0xF8; }))
        << "the hint";
    X11Screenshot("v2-gallery");
    Free(shown.Popup);
    Free(shown.Hint);

    TDrelvoMenuPainter* painter = MenuPainter();
    uint32_t gutter = 0;
    gMenuTicks = 0;
    gMenuSteps = {
        [] { return ShownMenuRect().right > 0; },
        [&] {
            const RECT r = ShownMenuRect();
            gutter = ScreenPixel(r.left + 1 + 10, r.top + 1 + 10);
            if (gutter != ScreenRgb(painter->GutterColor))
                return false;
            X11Screenshot("v2-gallery-menu");
            PostMessage(FindWindow(PopupMenuWindowClass, nullptr), WM_KEYDOWN, VK_ESCAPE, 1);
            return true;
        },
    };
    SetTimer(0, 0, 10, RunMenuSteps);
    const TPoint entry = g.Bar->ClientToScreen({g.Bar->EntryRect(0).Left + 5, 10});
    X11TestClickAt(entry.X, entry.Y);
    ASSERT_TRUE(PumpUntil([&] { return gMenuSteps.empty() && g.Bar->OpenIndex() < 0; }));
    EXPECT_EQ(gutter, ScreenRgb(painter->GutterColor)) << "the bar's menu is painted";
    Free(g.Form);
}

} // namespace v2
