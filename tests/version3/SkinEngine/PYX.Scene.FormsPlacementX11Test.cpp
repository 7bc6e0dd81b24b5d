// Skin window placement on a real X display: a pinned toolbar form is a dock
// window reserving its strip (read back from the window's properties), and
// a pair of glued forms moved by the pointer together. The screenshots that
// ORVO_SCREENSHOT_DIR keeps are for a person to look at. Runs with
// ORVO_BACKEND=x11 on the display ORVO_TEST_DISPLAY names.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/classes/Units.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Window.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/support/ScreenPixel.h"
#include "tests/support/X11TestInput.h"
#include "tests/support/X11TestSupport.h"
#include "version3/Controls/NUX.Controls.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.Threading.h"
#include "version3/SkinEngine/PYX.Scene.FormsPlacement.h"

// Xlib has a type of its own called Screen. The rename lasts for this one include, so that the
// type does not clash with the same name elsewhere.
#define Screen XlibScreen
#include "tests/platform/win/x11/X11TestSupport.h"
#undef Screen

using namespace v3;

namespace {

// Handles messages before each check, since the state waited for often changes only as events are
// processed. It gives up after Guard milliseconds, and the check after the loop still counts a
// condition that came true during the last sleep.
bool PumpUntil(const std::function<bool()>& done)
{
    const UInt64 end = GetTickCount64() + Guard;
    while (GetTickCount64() < end) {
        Application->ProcessMessages();
        if (done())
            return true;
        Sleep(10);
    }
    return done();
}

// Waits without a condition, for at least 200 ms (20 rounds of 10 ms), where a test has nothing
// definite to poll for, as between two pointer moves.
void SettleWindows()
{
    for (int i = 0; i < 20; ++i) {
        Application->ProcessMessages();
        Sleep(10);
    }
}

// One opaque colour all over; repainted after a change of size, as a scene
// is.
class TSolidForm : public TPYXForm {
public:
    TSolidForm(TRGBQuad AColour) : TPYXForm(nullptr, 0), FColour(AColour) {}
    void WndProc(TMessage& Message) override
    {
        // The base class goes first, so the repaint is asked for after it has dealt with the
        // notification.
        TPYXForm::WndProc(Message);
        if (Message.Msg == PYX_WM_NOTIFY && Message.WParam == PYXNotifySettingsChanged)
            InvalidateRect(ClientRect(), true);
    }

protected:
    void PaintWindow(HDC) override { std::fill_n(Layer()->Bits(), size_t(Layer()->Width()) * Layer()->Height(), FColour); }

private:
    TRGBQuad FColour;
};

class PYXFormPlacementX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        if (!X11BackendRequested())
            GTEST_SKIP() << "needs ORVO_BACKEND=x11 and an X display";
        OpenPeer();
        StartUnits({&X11Unit, &FormsUnit, &NUXClassesLinksUnit, &NUXThreadingUnit, &NUXGraphicsUnit, &NUXControlsUnit,
                    &PYXFormsPlacementUnit});
        // Shown at once: the slide would only delay what is looked at.
        DockEngineToolBarAnimation = false;
    }
    void TearDown() override
    {
        // Forms are freed newest first, and before StopUnits, while the units they rely on are
        // still running.
        for (auto it = Forms.rbegin(); it != Forms.rend(); ++it)
            Free(*it);
        Forms.clear();
        DockEngineToolBarAnimation = true;
        // TearDown runs after a skipped SetUp too. No unit was started and no peer opened then,
        // hence this check and the one on gPeer.
        if (IsUnitStarted(&X11Unit))
            StopUnits();
        if (gPeer) {
            XCloseDisplay(gPeer);
            gPeer = nullptr;
        }
    }
    TPYXForm* MakeForm(const UnicodeString& AName, TRGBQuad AColour, const TRect& R)
    {
        auto* form = New<TSolidForm>(AColour);
        // Listed before anything else is done with it, so that TearDown frees the form even if a
        // later step fails the test.
        Forms.push_back(form);
        form->SetName(AName);
        form->SetBoundsRect(R);
        form->Show();
        SettleWindows();
        return form;
    }

    std::vector<TPYXForm*> Forms;
};

TEST_F(PYXFormPlacementX11Test, APinnedToolbarIsADockWindowReservingItsStrip)
{
    TPYXForm* form = MakeForm(u"Bar", {0x20, 0x80, 0xF0, 255}, {300, 300, 460, 400});
    auto* placement = dynamic_cast<TPYXFormPlacement*>(form->Placement());
    ASSERT_NE(placement, nullptr);
    // Read before the pin: a reserved strip can shrink the work area, and the expected bounds are
    // those of the area without it.
    const TRect area = MonitorGetWorkareaAt({500, 500});
    placement->MakeToolbar({0, tsLeft});
    placement->ToggleToolbarPin();
    ASSERT_TRUE(placement->ToolBar()->AppBarRegistered());

    Window xid = 0;
    ASSERT_TRUE(PumpUntil([&] {
        // The native window is looked up again on each poll, so xid ends as the window that was
        // both viewable and carrying the strut.
        return Viewable(xid = X11WindowOf(form->WindowHandle())) &&
               !ReadItems(xid, Intern("_NET_WM_STRUT_PARTIAL")).empty();
    }));
    EXPECT_EQ(ReadItems(xid, Intern("_NET_WM_WINDOW_TYPE")),
              (std::vector<uint32_t>{uint32_t(Intern("_NET_WM_WINDOW_TYPE_DOCK"))}));
    const auto strut = ReadItems(xid, Intern("_NET_WM_STRUT_PARTIAL"));
    ASSERT_EQ(strut.size(), 12u);
    // Entry 0 is the width reserved at the left, here 460 - 300 = 160. Entries 4 and 5 are the
    // strip's first and last rows, both inclusive, hence Bottom - 1.
    EXPECT_EQ(strut[0], 160u) << "the form's width, from the left edge";
    EXPECT_EQ(strut[4], uint32_t(area.Top));
    EXPECT_EQ(strut[5], uint32_t(area.Bottom - 1));
    EXPECT_EQ(form->BoundsRect(), Rect(area.Left, area.Top, area.Left + 160, area.Bottom));
    // Colours are stored blue, green, red, so {0x20, 0x80, 0xF0} reads back as 0xF08020.
    EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(80, area.Top + 200) == 0xF08020; }))
        << std::hex << ScreenPixel(80, area.Top + 200);
    X11Screenshot("v3-pinned-toolbar");

    placement->ToggleToolbarPin();
    EXPECT_TRUE(PumpUntil([&] { return ReadItems(X11WindowOf(form->WindowHandle()), Intern("_NET_WM_STRUT_PARTIAL")).empty(); }))
        << "unpinned, the strip is given back";
}

TEST_F(PYXFormPlacementX11Test, AGluedPairMovesWithTheMainForm)
{
    TPYXForm* main = MakeForm(u"Main", {0x20, 0x80, 0xF0, 255}, {400, 300, 600, 450});
    // Its left edge is the main form's right edge, x = 600, over the same rows 300 to 450: the two
    // touch without a gap.
    TPYXForm* glued = MakeForm(u"Glued", {0xC0, 0x50, 0x30, 255}, {600, 300, 750, 450});
    main->SwitchToForm();
    SettleWindows();

    // A person's drag: press, a few moves, release.
    X11TestMoveTo(500, 375);
    SettleWindows();
    X11TestLeftButton(true);
    SettleWindows();
    for (int step = 1; step <= 5; ++step) {
        X11TestMoveTo(500 + step * 30, 375 + step * 20);
        SettleWindows();
    }
    X11TestLeftButton(false);
    SettleWindows();
    // Five steps of (30, 20) add up to (150, 100), so the left top corner goes from (400, 300) to
    // (550, 400). The glued form must move by the same amount.
    EXPECT_EQ(main->BoundsRect(), Rect(550, 400, 750, 550));
    EXPECT_EQ(glued->BoundsRect(), Rect(750, 400, 900, 550));
    EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(820, 470) == 0x3050C0; })) << std::hex << ScreenPixel(820, 470);
    EXPECT_EQ(ScreenPixel(650, 470), 0xF08020u) << std::hex << ScreenPixel(650, 470);
    X11Screenshot("v3-glued-forms");
}

} // namespace
