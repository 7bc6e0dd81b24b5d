/*
 * Checks the look and the size of popup menus whose items are measured and drawn by the menu
 * painter. An open popup runs its own message loop, so WhileOpen queues the work as steps, which
 * RunNextStep carries out one by one from timers inside that loop, and ends with Escape to close
 * the menu. Pixels are read in client coordinates through PopupPixel. The steps mostly just
 * collect colours, sizes and the names of failed probes, and the tests judge them once the menu is
 * closed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/classes/Resources.h"
#include "platform/win/Windows.h"
#include "tests/platform/vcl/FormTestSupport.h"
#include "tests/support/TestOwned.h"
#include "version2/Toolkit/DrelvoMenuPainter.h"

namespace v2 {
namespace {

// The new item gets the same owner as its parent, so items at every depth are freed along with the
// menu that owns the first level.
TMenuItem* AddItem(TMenuItem* parent, const UnicodeString& caption)
{
    auto* item = New<TMenuItem>(parent->Owner());
    item->SetCaption(caption);
    parent->Add(item);
    return item;
}

// The steps run one after another inside the open popup's loop, each on its
// own timer so that the menu handles what the step before did.
std::vector<std::function<void()>> gSteps;
void RunNextStep(HWND, UINT, UINT_PTR id, DWORD)
{
    // A Windows timer repeats until it is killed, so it goes first; otherwise it could fire again
    // while the step is running.
    KillTimer(0, id);
    auto step = gSteps.front();
    // The step has been copied and leaves the queue before it runs, so the check below sees just
    // what remains. After the last step no new timer is set.
    gSteps.erase(gSteps.begin());
    step();
    if (!gSteps.empty())
        SetTimer(0, 0, 10, RunNextStep);
}

RECT OpenPopupRect()
{
    // Stays all zero when no popup is visible, so sizes taken from it come out as 0.
    RECT r{0, 0, 0, 0};
    if (HWND wnd = FindWindow(PopupMenuWindowClass, nullptr); wnd && IsWindowVisible(wnd))
        GetWindowRect(wnd, &r);
    return r;
}

// The colour of a pixel of the open popup's client area.
COLORREF PopupPixel(Integer x, Integer y)
{
    const RECT r = OpenPopupRect();
    // The popup's border is one pixel wide, so client (0, 0) is one pixel in from the window's
    // corner. The rectangle covers exactly one pixel.
    const TImageData image = Headless().ScreenImage(RECT{r.left + 1 + x, r.top + 1 + y, r.left + 2 + x, r.top + 2 + y});
    const uint32_t p = image.Row(0)[0];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

class V2DrelvoMenuPainterTest : public TFormsTest {
protected:
    void SetUp() override
    {
        TFormsTest::SetUp();
        // The units are started before the first use of MenuPainter below and stopped at the very
        // end of TearDown, after the menu with the painter's handlers is gone.
        StartUnits({&DrelvoMenusUnit});
        Host = std::make_unique<TProbe>(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{100, 100, 600, 500}, 0, RGB(0, 0, 255));
        Pump();
        // With items 20 high and the separator 5, the client rows are: Open 0 to 19, the separator
        // 20 to 24, Checked 25 to 44 and Radio 45 to 64. The probes of the tests count on this
        // order.
        Menu = New<TPopupMenu>(nullptr);
        Open = AddItem(Menu->Items(), u"&Open");
        Open->SetShortCut(ShortCut('O', TShiftState{ssCtrl}));
        AddItem(Menu->Items(), u"-");
        Checked = AddItem(Menu->Items(), u"&Checked");
        Checked->SetChecked(true);
        Radio = AddItem(Menu->Items(), u"&Radio");
        Radio->SetRadioItem(true);
        Radio->SetChecked(true);
        // Comes after the items have been added; a test that adds another one later attaches the
        // menu again.
        MenuPainter()->Attach(Menu, nullptr);
    }
    void TearDown() override
    {
        gSteps.clear();
        Free(Menu);
        Host.reset();
        TFormsTest::TearDown();
        StopUnits();
    }
    // Opens the menu at (300, 200), runs the steps while it is open and
    // closes it with Escape.
    void WhileOpen(std::vector<std::function<void()>> steps)
    {
        gSteps = std::move(steps);
        // Popup returns only when the menu closes, so without this last step the test would hang.
        gSteps.push_back([] { Headless().TypeKey(VK_ESCAPE); });
        // Has to be set before Popup, as the line after it is not reached until the menu is
        // closed.
        SetTimer(0, 0, 10, RunNextStep);
        Menu->Popup(300, 200);
    }
    // Moves the pointer onto the item whose client row is y.
    static void Hover(Integer y)
    {
        // Row 10 is the middle of the Open item. The x of 60 lies well inside the body, right of
        // the gutter.
        const RECT r = OpenPopupRect();
        Headless().MoveMouse(POINT{r.left + 60, r.top + 1 + y});
    }
    // Paints at once what is still waiting to be painted, so that the reads that follow see the
    // current state.
    static void Paint() { UpdateWindow(FindWindow(PopupMenuWindowClass, nullptr)); }

    std::unique_ptr<TProbe> Host;
    TPopupMenu* Menu = nullptr;
    TMenuItem* Open = nullptr;
    TMenuItem* Checked = nullptr;
    TMenuItem* Radio = nullptr;
};

} // namespace

TEST_F(V2DrelvoMenuPainterTest, AttachingLeavesTheMainMenuBarItsOwnLook)
{
    EXPECT_TRUE(Menu->OwnerDraw());
    for (Integer i = 0; i < Menu->Items()->Count(); ++i)
        EXPECT_TRUE(Menu->Items()->Items(i)->OnDrawItem() && Menu->Items()->Items(i)->OnMeasureItem()) << i;

    TOwned<TMainMenu> main(New<TMainMenu>(nullptr));
    TMenuItem* file = AddItem(main->Items(), u"&File");
    TMenuItem* recent = AddItem(file, u"&Recent");
    TMenuItem* first = AddItem(recent, u"first.ini");
    // Here the root items are passed instead of a popup. Entries directly below the root form the
    // bar and stay untouched; the painter starts one level further down.
    MenuPainter()->Attach(nullptr, main->Items());
    EXPECT_FALSE(file->OnDrawItem()) << "the bar's entry";
    EXPECT_FALSE(file->OnMeasureItem());
    EXPECT_TRUE(recent->OnDrawItem());
    EXPECT_TRUE(first->OnDrawItem() && first->OnMeasureItem()) << "sub-items at any depth";
    EXPECT_FALSE(main->OwnerDraw());
}

TEST_F(V2DrelvoMenuPainterTest, ItemsAreMeasuredFromTheirCaptionsAndShortCuts)
{
    // Never shown; it just lends a canvas on which text can be measured with the painter's font.
    TBitmap scratch(1, 1);
    scratch.Canvas()->Font()->Assign(MenuPainter()->Font());
    // The caption, with its ampersand left in, and the shortcut's text are measured as one string,
    // and the fixed 40 pixels are added.
    const Integer openWidth = scratch.Canvas()->TextWidth(u"&OpenCtrl+O") + 40;
    RECT shown{};
    WhileOpen({[&] { shown = OpenPopupRect(); }});
    EXPECT_EQ(shown.right - shown.left, openWidth + 2) << "the widest item: caption and shortcut plus 40";
    // The 2 is the border, one pixel above and one below, which makes 67 in all; with the 24 pixel
    // images further down it is 79.
    EXPECT_EQ(shown.bottom - shown.top, 2 + 20 + 5 + 20 + 20) << "items 20 high, the separator 5";

    // An image list makes the items at least as high as its images.
    TOwned<TImageList> images(New<TImageList>(nullptr));
    images->SetSize(24, 24);
    Menu->SetImages(images.get());
    WhileOpen({[&] { shown = OpenPopupRect(); }});
    EXPECT_EQ(shown.bottom - shown.top, 2 + 24 + 5 + 24 + 24);
    // The image list is destroyed at the end of this function, before TearDown frees the menu, so
    // the menu has to let go of it here.
    Menu->SetImages(nullptr);
}

TEST_F(V2DrelvoMenuPainterTest, ASubmenuItemLeavesRoomForItsArrowAfterTheText)
{
    TMenuItem* sub = AddItem(Menu->Items(), u"A longer submenu caption");
    AddItem(sub, u"inside");
    // SetUp attached the menu before this item existed; a second call gives the item and its child
    // their handlers.
    MenuPainter()->Attach(Menu, nullptr);
    TBitmap scratch(1, 1);
    scratch.Canvas()->Font()->Assign(MenuPainter()->Font());
    const Integer text = scratch.Canvas()->TextWidth(sub->Caption());
    Integer width = 0, height = 0;
    // The handler is called directly, without opening the menu; it returns its results through
    // width and height.
    sub->OnMeasureItem()(sub, scratch.Canvas(), width, height);
    EXPECT_GE(width, text + 40 + 16) << "the caption's room and the arrow's";
    Integer plain = 0;
    Open->OnMeasureItem()(Open, scratch.Canvas(), plain, height);
    EXPECT_EQ(plain, scratch.Canvas()->TextWidth(u"&OpenCtrl+O") + 40) << "items without children keep their width";

    RECT shown{};
    WhileOpen({[&] { shown = OpenPopupRect(); }});
    EXPECT_EQ(shown.right - shown.left, width + 2) << "the window takes the widest, the submenu item";
}

TEST_F(V2DrelvoMenuPainterTest, PlainColoursGutterSelectionSeparatorAndGlyphs)
{
    TDrelvoMenuPainter* painter = MenuPainter();
    const COLORREF gutter = ColorToRGB(painter->GutterColor), back = ColorToRGB(painter->BackColor);
    const COLORREF border = ColorToRGB(painter->BorderColor), selected = ColorToRGB(painter->SelectedColor);
    // The separator's line is the gutter colour at 80 percent brightness.
    const COLORREF line = ColorToRGB(ScaleColor(painter->GutterColor, 0.8f));
    struct TProbePixel {
        Integer X, Y;
        COLORREF Expected;
        const char* What;
    };
    // The gutter takes columns 0 to 24 and the body starts at 25. Rows count from the top of the
    // menu: 22 is the middle of the separator, 28 is 3 rows into Checked and 54 is 9 rows into
    // Radio.
    std::vector<TProbePixel> probes = {
        {10, 10, gutter, "gutter"},         {24, 2, gutter, "gutter's last column"},
        {25, 2, back, "body"},              {10, 22, gutter, "separator's gutter"},
        {34, 22, back, "before the line"},  {35, 22, line, "the line"},
        {40, 21, back, "above the line"},   {5, 28, border, "check square's corner"},
        {8, 33, border, "tick, first step"}, {13, 33, border, "tick, rising"},
        {8, 31, gutter, "above the tick"},    {9, 54, border, "radio dot"},
        {6, 54, gutter, "inside the radio square"},
    };
    // Holds the names of the failed probes until the menu is closed, so one run reports all of
    // them together.
    std::vector<std::string> failures;
    auto check = [&](const std::vector<TProbePixel>& list) {
        for (const TProbePixel& p : list)
            if (PopupPixel(p.X, p.Y) != p.Expected)
                failures.push_back(p.What);
    };
    Integer width = 0;
    // Three steps: paint, then probe the normal look and move the pointer, then paint and probe
    // the selection. The hover is the last thing in its step, so the menu can handle the move
    // before the next one reads pixels.
    WhileOpen({[&] { Paint(); },
               [&] {
                   check(probes);
                   width = OpenPopupRect().right - OpenPopupRect().left - 2;
                   Hover(10);
               },
               [&] {
                   Paint();
                   check({{0, 0, border, "selection frame"},
                          {width - 1, 19, border, "selection frame's far corner"},
                          {10, 10, selected, "selected gutter"},
                          {width - 2, 10, selected, "selected body"}});
               }});
    EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
}

TEST_F(V2DrelvoMenuPainterTest, ShortCutTextIsRightAlignedAfterTheCaption)
{
    // Columns holding dark text pixels in the Open row.
    std::vector<Integer> ink;
    Integer width = 0;
    WhileOpen({[&] { Paint(); },
               [&] {
                   const RECT r = OpenPopupRect();
                   width = r.right - r.left - 2;
                   // The 20 rows of the Open item without the window's border, so neither the
                   // border nor other items can count as ink.
                   const TImageData image = Headless().ScreenImage(RECT{r.left + 1, r.top + 1, r.right - 1, r.top + 21});
                   for (Integer x = 0; x < image.Width; ++x)
                       for (Integer y = 0; y < image.Height; ++y)
                           if ((image.Row(y)[x] & 0xFF) < 0x60 && ((image.Row(y)[x] >> 8) & 0xFF) < 0x60) {
                               ink.push_back(x);
                               break;
                           }
               }});
    ASSERT_FALSE(ink.empty());
    // The body starts at column 25, so a caption 5 pixels in begins at 30; up to 2 more are
    // allowed for the blank edge of the first letter.
    EXPECT_GE(ink.front(), 30) << "the caption starts 5 pixels into the body";
    EXPECT_LE(ink.front(), 32);
    EXPECT_LT(ink.back(), width - 5) << "the shortcut ends 5 pixels before the edge";
    EXPECT_GE(ink.back(), width - 8);
}

TEST_F(V2DrelvoMenuPainterTest, TheBitmapsBandsAreStretchedToTheItems)
{
    // Each band's outer 4 pixels in a colour of the band, the gutter and
    // body pictures' insides in colours of their own.
    struct TBand {
        Integer Top, Height;
        COLORREF Edge, Gutter, Body;
    } const bands[] = {{0, 20, RGB(10, 0, 0), RGB(20, 0, 0), RGB(30, 0, 0)},
                       {20, 20, RGB(0, 10, 0), RGB(0, 20, 0), RGB(0, 30, 0)},
                       {40, 5, RGB(0, 0, 10), RGB(0, 0, 20), RGB(0, 0, 30)}};
    TMyCustomBitmap* bitmap = MenuPainter()->Bitmap();
    bitmap->SetPixelFormat(pf24bit);
    // A gutter picture of 20 columns and a body picture of 60, by 20 + 20 + 5 rows.
    bitmap->SetSize(80, 45);
    for (const TBand& band : bands)
        for (Integer y = band.Top; y < band.Top + band.Height; ++y)
            for (Integer x = 0; x < 80; ++x) {
                const Integer left = x < 20 ? 0 : 20, right = x < 20 ? 20 : 80;
                // Marks the outer 4 pixels of each picture. In the separator's band of 5 rows each
                // row is within 4 of the top or bottom, so all of it becomes edge and its other
                // two colours are not used.
                const bool edge = y < band.Top + 4 || y >= band.Top + band.Height - 4 || x < left + 4 || x >= right - 4;
                SetPixel(bitmap->Canvas()->Handle(), x, y, edge ? band.Edge : x < 20 ? band.Gutter : band.Body);
            }
    std::vector<std::string> failures;
    auto expect = [&](Integer x, Integer y, COLORREF c, const char* what) {
        if (PopupPixel(x, y) != c)
            failures.push_back(what);
    };
    Integer width = 0;
    WhileOpen({[&] { Paint(); },
               [&] {
                   width = OpenPopupRect().right - OpenPopupRect().left - 2;
                   expect(1, 1, bands[0].Edge, "normal gutter's corner");
                   expect(12, 10, bands[0].Gutter, "normal gutter");
                   // Columns beside the text: the centre stretched across.
                   expect(29, 10, bands[0].Body, "normal body's centre, left");
                   // Margins keep their 4 pixels when the rest is stretched, so the body's centre
                   // runs from column 25 + 4 = 29 to width - 5, and both ends are probed.
                   expect(width - 5, 10, bands[0].Body, "normal body's centre, right");
                   expect(width - 2, 18, bands[0].Edge, "normal body's far corner");
                   expect(12, 22, bands[2].Edge, "separator: its band is all margin");
                   Hover(10);
               },
               [&] {
                   Paint();
                   expect(12, 10, bands[1].Gutter, "selected gutter");
                   expect(29, 10, bands[1].Body, "selected body's centre, left");
                   expect(width - 5, 10, bands[1].Body, "selected body's centre, right");
                   expect(width - 2, 1, bands[1].Edge, "selected body's corner");
               }});
    // This is the painter's own bitmap, so it is emptied again; left filled, it would replace the
    // plain colours in later menus.
    bitmap->SetSize(0, 0);
    EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
}

TEST_F(V2DrelvoMenuPainterTest, TheShippedItemBackgroundsFitTheBands)
{
    TMyCustomBitmap* bitmap = MenuPainter()->Bitmap();
    bitmap->LoadFromResourceName(HInstance, u"DRELVO_VISTA_MENU");
    ASSERT_EQ(bitmap->Width(), 80);
    ASSERT_EQ(bitmap->Height(), 45);
    // Reads the expected colours from the loaded picture itself, so the test checks the mapping
    // from picture to menu and holds no colours of its own.
    auto source = [&](Integer x, Integer y) { return GetPixel(bitmap->Canvas()->Handle(), x, y); };
    std::vector<std::string> failures;
    auto expect = [&](Integer x, Integer y, COLORREF c, const char* what) {
        if (PopupPixel(x, y) != c)
            failures.push_back(what);
    };
    Integer width = 0;
    WhileOpen({[&] { Paint(); },
               [&] {
                   width = OpenPopupRect().right - OpenPopupRect().left - 2;
                   expect(10, 10, source(10, 10), "normal gutter");
                   // The 20 column gutter is widened to 25 with its right margin of 4 unscaled, so
                   // source columns 16 to 19 land on 21 to 24, and 18 on 23.
                   expect(23, 10, source(18, 10), "the gutter's line, kept in its margin");
                   expect(width - 5, 10, source(50, 10), "normal body");
                   // The separator starts at row 20 of the menu and at row 40 of the picture, so
                   // row 22 shows source row 42.
                   expect(40, 22, source(50, 42), "the separator's line");
                   Hover(10);
               },
               [&] {
                   Paint();
                   // The selected band begins 20 rows down in the picture: menu row 10 takes
                   // source row 30, and row 3 takes row 23.
                   expect(10, 10, source(10, 30), "selected gutter");
                   expect(width - 5, 3, source(50, 23), "selected body");
               }});
    bitmap->SetSize(0, 0);
    EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
}

} // namespace v2
