// A painted menu opened from a dock menu bar with a real click, an image of
// a strip's icon, labels, a bevel and a form header, on a real display. ctest runs it as the entry
// V2MenusX11; by hand:
//   ORVO_BACKEND=x11 DISPLAY=:99 ORVO_SCREENSHOT_DIR=/tmp/shots
//   test_v2_Toolkit --gtest_filter='V2DrelvoMenusX11Test.*'
// (one command line). Elsewhere it skips.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/dock/DockBars.h"
#include "platform/win/Windows.h"
#include "tests/support/X11TestInput.h"
#include "tests/version2/Toolkit/DrelvoX11TestSupport.h"
#include "version2/Toolkit/DrelvoImageList.h"
#include "version2/Toolkit/DrelvoLabel.h"
#include "version2/Toolkit/DrelvoMenuPainter.h"

namespace v2 {
namespace {

class V2DrelvoMenusX11Test : public TDrelvoX11Test {
protected:
    void SetUp() override
    {
        TDrelvoX11Test::SetUp();
        // A skip in the base SetUp only ends that function, so control still comes back here when
        // there is no display and nothing was started. The toolkit's units build on the base's, so
        // they start only when the test will really run.
        if (!IsSkipped())
            StartUnits({&DrelvoEngineUnit, &DrelvoMenusUnit});
    }
};

TEST_F(V2DrelvoMenusX11Test, ThePopupOfAMenuBarEntryIsPaintedTheBarIsNot)
{
    TForm* form = New<TForm>(nullptr, 0);
    form->SetPosition(poDesigned);
    form->SetBounds(100, 100, 320, 200);
    form->SetCaption(u"Menus");
    auto* bar = New<TDockMenuBar>(form);
    bar->SetParent(form);
    auto* menu = New<TPopupMenu>(form);
    // The lone dash makes a separator, which is why the lines below address the real entries as 0
    // and 2.
    for (const char16_t* caption : {u"&Open", u"-", u"&Save"}) {
        auto* item = New<TMenuItem>(form);
        item->SetCaption(caption);
        menu->Items()->Add(item);
    }
    menu->Items()->Items(0)->SetShortCut(ShortCut('O', TShiftState{ssCtrl}));
    menu->Items()->Items(2)->SetChecked(true);
    bar->AddMenu(u"&File", menu);
    MenuPainter()->Attach(menu, nullptr);

    // A 24-bit strip of two 16 x 16 icons, red and green, magenta-keyed
    // top rows.
    auto* icons = New<TDrelvoImageList>(form);
    TMyPixels pixels(32 * 16);
    // The channels are stored blue, green, red, alpha: {0, 0, 255, 255} gives the red icon of
    // index 0 in columns 0 to 15, {0, 255, 0, 255} the green one of index 1 in columns 16 to 31.
    for (Integer y = 0; y < 16; ++y)
        for (Integer x = 0; x < 32; ++x)
            pixels[size_t(y * 32 + x)] = y < 2 ? TMyPixel{255, 0, 255, 255}
                                         : x < 16 ? TMyPixel{0, 0, 255, 255}
                                                  : TMyPixel{0, 255, 0, 255};
    TMyCustomBitmap strip(32, pf24bit, 16);
    strip.SetPixels(pixels, true);
    icons->SetIconList(&strip);
    auto* image = New<TDrelvoImage>(form);
    image->SetParent(form);
    image->SetBounds(200, 100, 20, 20);
    // White is the colour that has to show through the keyed rows of the icon.
    image->SetColor(clWhite);
    image->SetBorders(TMyBorders{mLeft, mTop, mRight, mBottom});
    image->SetImageList(icons);
    image->SetImageIndex(1);
    auto* title = New<TDrelvoLabel>(form);
    title->SetParent(form);
    title->SetBounds(10, 40, 150, 50);
    title->SetCaption(u"Header label");
    title->SetUseHeader(true);
    auto* link = New<TDrelvoLabel>(form);
    link->SetParent(form);
    link->SetBounds(10, 100, 150, 18);
    link->SetCaption(u"A shadowed link");
    link->SetURL(u"https://example.org/");
    link->ShadowInfo()->SetShadowSize(1);
    auto* bevel = New<TDrelvoRoundBevel>(form);
    bevel->SetParent(form);
    bevel->SetBounds(170, 40, 120, 40);
    auto* header = New<TDrelvoFormHeader>(form);
    header->SetParent(form);
    header->SetBounds(10, 125, 280, 28);
    header->SetCaption(u"Form header");
    form->Show();

    const TPoint imageAt = image->ClientToScreen({0, 0});
    // The window reaches the screen some time after Show, so the test waits for a green pixel
    // below the keyed rows. The pixel checks that follow read the screen once and rely on this
    // wait.
    ASSERT_TRUE(PumpUntil([&] { return ScreenPixel(imageAt.X + 5, imageAt.Y + 5) == 0x00FF00; }))
        << "the second icon shows inside the borders";
    EXPECT_EQ(ScreenPixel(imageAt.X, imageAt.Y), 0x808080u) << "the border";
    EXPECT_EQ(ScreenPixel(imageAt.X + 3, imageAt.Y + 2), 0xFFFFFFu) << "the icon's keyed row";
    const TPoint bevelAt = bevel->ClientToScreen({0, 0});
    // Ten pixels in from the left, the top row is past the rounded corner.
    EXPECT_EQ(ScreenPixel(bevelAt.X + 10, bevelAt.Y), ScreenRgb(EditorTheme()->GetColor(tcGroupBorder)))
        << "the bevel's rounded frame";
    X11Screenshot("v2-labels");

    TDrelvoMenuPainter* painter = MenuPainter();
    // The colours exist on the screen only while the popup is open, so the steps store them here
    // and the test compares them once the menu has closed.
    struct TSeen {
        uint32_t Gutter = 0, Body = 0, Selected = 0, Frame = 0, Separator = 0;
    } seen;
    gMenuTicks = 0;
    // With no popup the rectangle is empty, so the first step repeats until its right edge is
    // above 0. The later steps can then measure from an open menu.
    gMenuSteps = {
        [] { return ShownMenuRect().right > 0; },
        [&] {
            const RECT r = ShownMenuRect();
            seen.Gutter = ScreenPixel(r.left + 1 + 10, r.top + 1 + 10);
            seen.Body = ScreenPixel(r.left + 1 + 27, r.top + 1 + 3);
            seen.Separator = ScreenPixel(r.left + 1 + 40, r.top + 1 + 22);
            // The key is only posted, and the menu handles it after this step has returned. The
            // next step reads the gutter's point again, 11 right and 11 down, where the colour
            // must turn from GutterColor to SelectedColor.
            PostMessage(FindWindow(PopupMenuWindowClass, nullptr), WM_KEYDOWN, VK_DOWN, 1);
            return true;
        },
        [&] {
            const RECT r = ShownMenuRect();
            seen.Selected = ScreenPixel(r.left + 1 + 10, r.top + 1 + 10);
            seen.Frame = ScreenPixel(r.left + 1, r.top + 1);
            // The highlight may not be painted by this tick. Answering false keeps the step in the
            // list, and the next tick reads both pixels afresh.
            if (seen.Selected != ScreenRgb(painter->SelectedColor))
                return false;
            X11Screenshot("v2-painted-menu");
            PostMessage(FindWindow(PopupMenuWindowClass, nullptr), WM_KEYDOWN, VK_ESCAPE, 1);
            return true;
        },
    };
    // The timer must be running before the click, because the open menu has its own message loop
    // and the steps are run from inside it.
    SetTimer(0, 0, 10, RunMenuSteps);
    const TPoint entry = bar->ClientToScreen({bar->EntryRect(0).Left + 5, 10});
    X11TestClickAt(entry.X, entry.Y);
    // The list also becomes empty when RunMenuSteps gives up, so the wait alone does not show that
    // the steps succeeded; the colour checks below do.
    ASSERT_TRUE(PumpUntil([&] { return gMenuSteps.empty() && bar->OpenIndex() < 0; }));

    EXPECT_EQ(seen.Gutter, ScreenRgb(painter->GutterColor));
    EXPECT_EQ(seen.Body, ScreenRgb(painter->BackColor));
    EXPECT_EQ(seen.Separator, ScreenRgb(ScaleColor(painter->GutterColor, 0.8f)));
    EXPECT_EQ(seen.Selected, ScreenRgb(painter->SelectedColor)) << "Down selects the first item";
    EXPECT_EQ(seen.Frame, ScreenRgb(painter->BorderColor));
    // The bar draws its entries in its own look, untouched by the painter.
    EXPECT_NE(ScreenPixel(entry.X, entry.Y), ScreenRgb(painter->GutterColor));
    Free(form);
}

} // namespace
} // namespace v2
