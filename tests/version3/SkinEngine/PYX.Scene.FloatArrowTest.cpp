// The arrow that brings back a hidden toolbar form: where it appears, that
// it never takes the focus, the second's wait when it is switched off, and
// the full-screen window that keeps it away.
#include <gtest/gtest.h>

#include "platform/win/Timers.h"
#include "tests/support/TestOwned.h"
#include "tests/version3/SkinEngine/PYX.Scene.FormsTestSupport.h"
#include "platform/win/Window.h"
#include "version3/NUX/NUX.SkinImage.h"
#include "version3/NUX/NUX.Threading.h"
#include "version3/NUX/NUX.Threading.Timers.h"
#include "version3/SkinEngine/PYX.Scene.FloatArrow.h"

namespace v3 {
namespace {

class PYXFloatArrowTest : public TPlacedFormsTest {
protected:
    void SetUp() override
    {
        TPlacedFormsTest::SetUp();
        // Two frames of 12 x 20: the start side's arrow, then the end side's.
        Image.reset(New<TNUXSkinImage>());
        Image->SetSize(24, 20);
        Image->SetFrameCount(2);
        // A toolbar at the left edge, hidden as when the program was left.
        Toolbar = MakeForm(u"Bar", {0, 0, 60, 1040});
        PlacementOf(Toolbar)->MakeToolbar(LeftOfBig);
        Toolbar->Hide();
        User.reset(New<TTestForm>(nullptr));
        User->SetBoundsRect({300, 300, 600, 500});
        User->Show();
        Pump();
        Arrow.reset(New<TPYXFloatArrow>(nullptr));
    }
    void TearDown() override
    {
        Arrow.reset();
        User.reset();
        Image.reset();
        DockEngineShowFloatArrow = true;
        TPlacedFormsTest::TearDown();
    }
    void HoverLeftEdge(Integer Y)
    {
        Headless().MoveMouse({1, Y});
        Pump();
    }
    void FreeToolbar()
    {
        std::erase(Forms, Toolbar);
        Free(Toolbar);
        Toolbar = nullptr;
    }

    static constexpr TPYXToolbarZone LeftOfBig{0, tsLeft};
    TOwned<TNUXSkinImage> Image;
    TPYXForm* Toolbar = nullptr;
    TOwned<TTestForm> User;
    TOwned<TPYXFloatArrow> Arrow;
};

TEST_F(PYXFloatArrowTest, ShownBesideTheCursorWithoutTakingTheFocusAndAClickShowsTheForm)
{
    HoverLeftEdge(400);
    Arrow->ShowAt(Toolbar, LeftOfBig, Image.get(), true);
    Pump();
    ASSERT_TRUE(Arrow->ArrowShown());
    EXPECT_EQ(Arrow->BoundsRect(), TPYXToolbarHelper::CalculateFloatArrowBounds({1, 400}, LeftOfBig, {12, 20}));
    EXPECT_EQ(Arrow->BoundsRect().Width(), 12) << "one frame";
    EXPECT_EQ(GetActiveWindow(), User->Handle()) << "showing takes no focus";
    EXPECT_FALSE(Arrow->Timer()->Enabled());

    const TRect r = Arrow->BoundsRect();
    Headless().Click({r.Left + 4, r.Top + 4});
    Pump();
    EXPECT_TRUE(Toolbar->UserVisible()) << "the click brings the toolbar back";
    EXPECT_NE(GetActiveWindow(), Arrow->Handle()) << "the press did not activate the arrow";
}

TEST_F(PYXFloatArrowTest, SwitchedOffTheFormComesBackAfterTheCursorStayedASecond)
{
    HoverLeftEdge(400);
    DockEngineShowFloatArrow = false;
    Arrow->ShowAtForm(Toolbar); // its zone, the dock engine's switch
    EXPECT_EQ(Arrow->Zone(), LeftOfBig);
    Pump();
    EXPECT_FALSE(Arrow->ArrowShown());
    ASSERT_TRUE(Arrow->Timer()->Enabled());
    EXPECT_EQ(Arrow->Timer()->Interval(), 100u);
    for (int tick = 0; tick < 9; ++tick)
        Advance(100);
    EXPECT_FALSE(Toolbar->UserVisible()) << "0.9 s";
    Advance(100);
    Advance(100);
    EXPECT_TRUE(Toolbar->UserVisible()) << "1 s";
    EXPECT_EQ(GetForegroundWindow(), Toolbar->WindowHandle()) << "switched to";
    EXPECT_FALSE(Arrow->Timer()->Enabled());
    EXPECT_FALSE(Arrow->ArrowShown());
}

TEST_F(PYXFloatArrowTest, NothingWhileAFullScreenWindowCoversTheMonitorOrOnceTheFormIsGone)
{
    TOwned<TTestForm> player(New<TTestForm>(nullptr));
    player->SetBorderStyle(bsNone);
    player->SetBoundsRect({0, 0, 1920, 1080});
    player->Show();
    Pump();
    ASSERT_EQ(GetForegroundWindow(), player->Handle());
    HoverLeftEdge(400);
    for (bool show : {true, false}) {
        Arrow->ShowAt(Toolbar, LeftOfBig, Image.get(), show);
        Pump();
        EXPECT_FALSE(Arrow->ArrowShown()) << show;
        EXPECT_FALSE(Arrow->Timer()->Enabled()) << show;
    }
    // The other monitor's edge is free of it.
    Headless().MoveMouse({2878, 200});
    Pump();
    Arrow->ShowAt(Toolbar, {1, tsRight}, Image.get(), true);
    Pump();
    EXPECT_TRUE(Arrow->ArrowShown());

    Arrow->ShowAt(Toolbar, {1, tsRight}, Image.get(), false);
    FreeToolbar();
    EXPECT_EQ(Arrow->Form(), nullptr);
    EXPECT_FALSE(Arrow->Timer()->Enabled());
    Advance(1100); // the tick finds no form to show
}

} // namespace
} // namespace v3
