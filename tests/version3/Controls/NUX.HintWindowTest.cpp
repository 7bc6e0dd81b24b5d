// The styled hint window on two headless monitors: its size from the hint
// font, its place inside the monitor it starts on and beside the rectangle
// it explains, the same text left where it is, and its look from the hint
// style.
#include "version3/Controls/NUX.HintWindow.h"

#include <gtest/gtest.h>

#include "platform/gfx/DrawText.h"
#include "platform/win/Window.h"
#include "tests/version3/Controls/ControlsTestSupport.h"

namespace v3 {
namespace {

class V3HintWindowTest : public TV3ControlsTest {
protected:
    void SetUp() override
    {
        TV3ControlsTest::SetUp();
        Headless().SetMonitors(
            {HeadlessMonitor(1, RECT{0, 0, 1920, 1080}, true), HeadlessMonitor(2, RECT{1920, 0, 3200, 1024}, false)});
        PumpPending();
        Hint = New<TNUXHintWindow>(nullptr);
    }
    void TearDown() override
    {
        FreeAndNil(Hint);
        TV3ControlsTest::TearDown();
    }

    bool Showing() const { return Hint->HandleAllocated() && IsWindowVisible(Hint->WindowHandle()); }

    TNUXHintWindow* Hint = nullptr;
};

} // namespace

TEST_F(V3HintWindowTest, TheHintFontsTextWithRoomAroundItSizesTheHint)
{
    const UnicodeString text = u"Opens the skin";
    HDC dc = GetDC(0);
    HGDIOBJ old = SelectObject(dc, Screen->HintFont()->Handle());
    RECT measured{0, 0, 300, 0};
    DrawText(dc, text.c_str(), Integer(text.size()), &measured, DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(0, dc);
    EXPECT_EQ(Hint->CalcHintRect(300, text, nullptr), (TRect{0, 0, measured.right + 16, measured.bottom + 6}));

    // "&" is shown as it is, not as an accelerator.
    EXPECT_GT(Hint->CalcHintRect(300, u"&&&&&&", nullptr).Width(), Hint->CalcHintRect(300, u"&&&", nullptr).Width());

    // A long hint wraps at a third of the screen.
    const UnicodeString words = [] {
        UnicodeString s;
        for (int i = 0; i < 60; ++i)
            s += u"wrapping words ";
        return s;
    }();
    Hint->ShowFloatHintAt(words, {10, 10});
    EXPECT_LE(Hint->Width(), Screen->Width() / 3 + 16);
    EXPECT_GT(Hint->Height(), 3 * Hint->CalcHintRect(1000, u"wrapping", nullptr).Height() / 2) << "several lines";
}

TEST_F(V3HintWindowTest, AHintStaysInsideTheMonitorItStartsOn)
{
    const TRect size = Hint->CalcHintRect(1000, u"Tip", nullptr);
    const Integer w = size.Width(), h = size.Height() + 4; // ActivateHint makes it 4 higher
    struct {
        TPoint At;
        TPoint Expected;
    } cases[] = {
        {{300, 200}, {300, 200}},
        {{1900, 200}, {1920 - w, 200}},           // ends at the right edge of its monitor
        {{500, 1070}, {500, 1080 - h}},           // moved up from the bottom
        {{-40, -30}, {0, 0}},                     // never left of or above
        {{3190, 1020}, {3200 - w, 1024 - h}},     // the second monitor's own edges
        {{1930, 1050}, {1920 - w, 1050}},         // under the shorter monitor, off both: the primary's bounds
    };
    for (const auto& c : cases) {
        Hint->Hide();
        Hint->ActivateHint(TRect{c.At.X, c.At.Y, c.At.X + w, c.At.Y + size.Height()}, u"Tip");
        EXPECT_EQ(Hint->BoundsRect(), (TRect{c.Expected.X, c.Expected.Y, c.Expected.X + w, c.Expected.Y + h}))
            << c.At.X << "," << c.At.Y;
        EXPECT_TRUE(Showing());
    }
}

TEST_F(V3HintWindowTest, FloatingHintsAlignToTheRectangleAndTheSameTextStaysPut)
{
    TForm* host = MakeHost();
    TNUXContainer* c = CreateControl<TNUXContainer>(host, {0, 0, 60, 20}); // screen (100, 100) to (160, 120)
    const TRect size = Hint->CalcHintRect(Screen->Width() / 3, u"Band 3", nullptr);
    const Integer w = size.Width(), h = size.Height();
    struct {
        TNUXHintWindowHorzAlignment Horz;
        TNUXHintWindowVertAlignment Vert;
        TPoint Expected;
    } cases[] = {
        {hwhaLeft, hwvaBelow, {92, 125}},
        {hwhaCenter, hwvaOver, {(260 - w) / 2, (220 - h) / 2}},
        {hwhaRight, hwvaAbove, {160 - w, 100 - h - 5}},
    };
    for (const auto& k : cases) {
        Hint->Hide();
        Hint->ShowFloatHint(u"Band 3", c, k.Horz, k.Vert);
        EXPECT_EQ(Hint->BoundsRect().Left, k.Expected.X) << Integer(k.Horz);
        EXPECT_EQ(Hint->BoundsRect().Top, k.Expected.Y) << Integer(k.Vert);
        EXPECT_EQ(Hint->Height(), h + 4);
    }

    // Shown again while visible: the same text does not move, a new one does.
    const TRect shown = Hint->BoundsRect();
    Hint->ShowFloatHint(u"Band 3", TRect{600, 600, 700, 620}, hwhaLeft, hwvaBelow);
    EXPECT_EQ(Hint->BoundsRect(), shown);
    Hint->ShowFloatHint(u"Band 4", TRect{600, 600, 700, 620}, hwhaLeft, hwvaBelow);
    EXPECT_EQ(Hint->BoundsRect().Left, 592);
    EXPECT_EQ(Hint->BoundsRect().Top, 625);

    // Hiding neither moves nor sizes it, and the text shows again afterwards.
    const TRect before = Hint->BoundsRect();
    Hint->Hide();
    EXPECT_FALSE(Showing());
    EXPECT_EQ(Hint->BoundsRect(), before);
    Hint->ShowFloatHint(u"Band 4", TRect{600, 600, 700, 620}, hwhaLeft, hwvaBelow);
    EXPECT_TRUE(Showing());
}

TEST_F(V3HintWindowTest, ItIsAPlainTopmostPopupPaintedWithTheHintStyle)
{
    TNUXStyleHint* style = DefaultStyleSource()->StyleHint();
    style->SetColor(0, clRed);
    style->SetColor(1, clLime);
    style->SetColor(2, clLime);
    style->SetColor(3, clBlue);
    Hint->ShowFloatHintAt(u"WWWW", {200, 300});
    Pump();
    const HWND wnd = Hint->WindowHandle();
    EXPECT_EQ(DWORD(GetWindowLongPtr(wnd, GWL_STYLE)) & ~DWORD(WS_VISIBLE), DWORD(WS_POPUP)) << "no border";
    const DWORD ex = DWORD(GetWindowLongPtr(wnd, GWL_EXSTYLE));
    EXPECT_TRUE((ex & WS_EX_TOPMOST) && (ex & WS_EX_NOACTIVATE));
    EXPECT_NE(GetActiveWindow(), wnd);

    const auto image = Headless().WindowImage(wnd);
    EXPECT_EQ(image.Row(0)[Hint->Width() / 2], Shown(RGB(255, 0, 0))) << "the border";
    EXPECT_EQ(image.Row(2)[2], Shown(RGB(0, 255, 0))) << "the content";
    bool text = false;
    for (Integer y = 4; y < Hint->Height() - 4; ++y)
        for (Integer x = 8; x < Hint->Width() - 8; ++x)
            text = text || image.Row(y)[x] == Shown(RGB(0, 0, 255));
    EXPECT_TRUE(text) << "the text in ColorText inside the margins";
    for (Integer x = 1; x < 7; ++x)
        EXPECT_NE(image.Row(Hint->Height() / 2)[x], Shown(RGB(0, 0, 255))) << "left margin " << x;
    for (Integer i : {0, 1, 2, 3})
        style->SetColor(i, clDefault);
}

} // namespace v3
