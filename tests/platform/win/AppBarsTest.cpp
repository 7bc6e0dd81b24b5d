/*
 * Sends SHAppBarMessage requests to a headless desktop and checks the strip each bar is granted,
 * the work area left on its monitor and the notices other bars receive. A bar is a probe window
 * that has to be registered with ABM_NEW before its position can be queried or set. The granted
 * rectangle comes back in the request's own data and the reserved strip can be read at once, while
 * work areas and notices are read after PumpPending(). Positions build on one another, so the
 * expected numbers depend on the calls before them.
 */
#include "tests/platform/win/WindowingTestSupport.h"

namespace {
// The message the bars register for their notices; the kind of notice comes in its WParam.
constexpr UINT Callback = WM_APP + 40;

// A 1920 x 1080 primary monitor with a 40-pixel panel of another program at
// the bottom, and a second one to its right without.
class AppBarsTest : public TWindowingTest {
protected:
    void SetUp() override
    {
        TWindowingTest::SetUp();
        TMonitorDesc second = THeadlessBackend::DefaultMonitor();
        second.Id = 2;
        second.Name = u"HEADLESS-2";
        // Work area and bounds are equal here, so whatever is missing later was taken by a bar.
        second.Bounds = second.WorkArea = RECT{1920, 0, 3200, 1024};
        second.Primary = false;
        Headless().SetMonitors({THeadlessBackend::DefaultMonitor(), second});
        PumpPending();
    }

    // rc goes both ways: it carries the rectangle asked for and takes the one handed back, also
    // when the request is refused.
    static UINT_PTR Message(DWORD message, HWND wnd, UINT edge, RECT& rc)
    {
        APPBARDATA data;
        data.hWnd = wnd;
        data.uCallbackMessage = Callback;
        data.uEdge = edge;
        data.rc = rc;
        const UINT_PTR result = SHAppBarMessage(message, &data);
        rc = data.rc;
        return result;
    }
    // Takes its rectangle by value and expects success, so it is for registered bars only;
    // refusals are tested through Message. Unlike Set, it reserves nothing.
    static RECT Query(HWND wnd, UINT edge, RECT rc)
    {
        EXPECT_EQ(Message(ABM_QUERYPOS, wnd, edge, rc), 1u);
        return rc;
    }
    static RECT Set(HWND wnd, UINT edge, RECT rc)
    {
        EXPECT_EQ(Message(ABM_SETPOS, wnd, edge, rc), 1u);
        return rc;
    }
    static bool New(HWND wnd)
    {
        RECT none{};
        return Message(ABM_NEW, wnd, 0, none) == 1;
    }
    static bool Remove(HWND wnd)
    {
        RECT none{};
        return Message(ABM_REMOVE, wnd, 0, none) == 1;
    }
    // The point picks the monitor: {0, 0} lies on the primary one, {2000, 0} on the second.
    static RECT WorkArea(POINT at)
    {
        MONITORINFO info;
        GetMonitorInfo(MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST), &info);
        return info.rcWork;
    }
    // An unknown window gives a rectangle no test expects, so it cannot pass for a bar with
    // nothing reserved, which is the empty one.
    static RECT Reserved(HWND wnd)
    {
        THeadlessBackend::TWindowState state;
        return Headless().Window(wnd, state) ? state.ReservedStrip : RECT{1, 1, 1, 1};
    }
    // Counts over the whole record, which is not cleared here, so the tests compare a count from
    // before with one from after.
    static int Notices(TProbe& bar)
    {
        int n = 0;
        for (const auto& m : bar.Record)
            n += m.Msg == Callback && m.WParam == ABN_POSCHANGED;
        return n;
    }
};

TEST_F(AppBarsTest, BarsTakeTheirEdgeInTurnAndTheWorkAreaShrinks)
{
    TProbe first(WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 1080}), second(WS_POPUP | WS_VISIBLE, RECT{0, 0, 80, 1080});
    TProbe top(WS_POPUP | WS_VISIBLE, RECT{0, 0, 1920, 50}), other(WS_POPUP | WS_VISIBLE, RECT{3100, 0, 3200, 1024});
    for (HWND wnd : {first.Handle, second.Handle, top.Handle, other.Handle})
        ASSERT_TRUE(New(wnd));

    // The whole monitor's height asked for: the other program's panel stays.
    EXPECT_EQ(Query(first.Handle, ABE_LEFT, RECT{0, 0, 100, 1080}), (RECT{0, 0, 100, 1040}));
    EXPECT_EQ(Set(first.Handle, ABE_LEFT, RECT{0, 0, 100, 1080}), (RECT{0, 0, 100, 1040}));
    EXPECT_EQ(Reserved(first.Handle), (RECT{0, 0, 100, 1040}));
    PumpPending();
    EXPECT_EQ(WorkArea({0, 0}), (RECT{100, 0, 1920, 1040}));

    // A later bar at the same edge goes inside the earlier one.
    EXPECT_EQ(Set(second.Handle, ABE_LEFT, RECT{0, 0, 80, 1080}), (RECT{100, 0, 180, 1040}));
    // The top bar gets what the left ones leave: it asked for x 0 and starts at 100 + 80 = 180.
    EXPECT_EQ(Set(top.Handle, ABE_TOP, RECT{0, 0, 1920, 50}), (RECT{180, 0, 1920, 50}));
    // A rectangle asked for at the wrong place moves to its edge, its
    // thickness kept.
    EXPECT_EQ(Set(other.Handle, ABE_RIGHT, RECT{2000, 100, 2100, 900}), (RECT{3100, 100, 3200, 900}));
    PumpPending();
    // The left bars take 180 pixels and the top one 50; the bottom stays at 1040 because of the
    // panel.
    EXPECT_EQ(WorkArea({0, 0}), (RECT{180, 50, 1920, 1040}));
    EXPECT_EQ(WorkArea({2000, 0}), (RECT{1920, 0, 3100, 1024})) << "each monitor loses its own bars' strips";
    EXPECT_EQ(Query(first.Handle, ABE_LEFT, RECT{0, 0, 100, 1080}), (RECT{0, 0, 100, 1040}))
        << "an earlier bar keeps its place whatever came after it";
    EXPECT_GT(Notices(first), 0) << "told of the others' changes";

    // The same place again tells nobody.
    PumpPending();
    // The pump above has delivered the earlier notices, so the count can only grow through the
    // next call.
    const int before = Notices(first);
    Set(second.Handle, ABE_LEFT, RECT{100, 0, 180, 1040});
    PumpPending();
    EXPECT_EQ(Notices(first), before);
}

TEST_F(AppBarsTest, RemovedAndClosedBarsGiveTheirStripBackAndTheOthersHearOfIt)
{
    TProbe first(WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 1080}), second(WS_POPUP | WS_VISIBLE, RECT{0, 0, 80, 1080});
    ASSERT_TRUE(New(first.Handle) && New(second.Handle));
    Set(first.Handle, ABE_LEFT, RECT{0, 0, 100, 1080});
    Set(second.Handle, ABE_LEFT, RECT{0, 0, 80, 1080});
    PumpPending();
    const int before = Notices(second);

    ASSERT_TRUE(Remove(first.Handle));
    // The strip is gone at once, before any message is handled.
    EXPECT_EQ(Reserved(first.Handle), RECT{});
    PumpPending();
    EXPECT_GT(Notices(second), before);
    // The bar asks for the place it has and is moved to the free edge, its 80 pixels of thickness
    // kept.
    EXPECT_EQ(Set(second.Handle, ABE_LEFT, RECT{100, 0, 180, 1040}), (RECT{0, 0, 80, 1040})) << "moved out to the edge";
    RECT rc{0, 0, 100, 1080};
    EXPECT_EQ(Message(ABM_QUERYPOS, first.Handle, ABE_LEFT, rc), 0u) << "no longer a bar";

    // Closed without ABM_REMOVE: destroying the window has to end the registration too.
    DestroyWindow(second.Handle);
    PumpPending();
    EXPECT_EQ(WorkArea({0, 0}), (RECT{0, 0, 1920, 1040}));
    EXPECT_TRUE(New(first.Handle)) << "a window can be a bar again";
    EXPECT_EQ(Set(first.Handle, ABE_LEFT, RECT{0, 0, 100, 1080}), (RECT{0, 0, 100, 1040}))
        << "the closed window's bar is gone";
    Remove(first.Handle);
}

TEST_F(AppBarsTest, AWorkAreaChangedFromOutsideMovesEveryBar)
{
    TProbe bar(WS_POPUP | WS_VISIBLE, RECT{0, 0, 1920, 60});
    ASSERT_TRUE(New(bar.Handle));
    // The panel holds 1040 to 1080, so the bar's 60 pixels move up to end at 1040.
    EXPECT_EQ(Set(bar.Handle, ABE_BOTTOM, RECT{0, 1020, 1920, 1080}), (RECT{0, 980, 1920, 1040}));
    PumpPending();
    const int before = Notices(bar);

    TMonitorDesc panelOnTop = THeadlessBackend::DefaultMonitor();
    // The panel changes sides: 30 pixels at the top, nothing at the bottom.
    panelOnTop.WorkArea = RECT{0, 30, 1920, 1080};
    Headless().SetMonitors({panelOnTop});
    PumpPending();
    EXPECT_GT(Notices(bar), before);
    // The notice only tells the bar to act; it gets its new place by setting its position again,
    // now down at the monitor's edge.
    EXPECT_EQ(Set(bar.Handle, ABE_BOTTOM, RECT{0, 980, 1920, 1040}), (RECT{0, 1020, 1920, 1080}));
    PumpPending();
    EXPECT_EQ(WorkArea({0, 0}), (RECT{0, 30, 1920, 1020}));
    Remove(bar.Handle);
}

TEST_F(AppBarsTest, WhatIsNotABarIsTurnedDown)
{
    TProbe wnd(WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100});
    RECT rc{0, 0, 100, 100};
    EXPECT_EQ(Message(ABM_QUERYPOS, wnd.Handle, ABE_LEFT, rc), 0u);
    EXPECT_EQ(Message(ABM_SETPOS, wnd.Handle, ABE_LEFT, rc), 0u);
    EXPECT_FALSE(Remove(wnd.Handle));
    EXPECT_FALSE(New(HWND(0x7FFFFFF0))) << "no such window";
    // Missing data is answered with 0.
    EXPECT_EQ(SHAppBarMessage(ABM_NEW, nullptr), 0u);
    ASSERT_TRUE(New(wnd.Handle));
    EXPECT_FALSE(New(wnd.Handle)) << "registered already";
    // The edges are numbered 0 to 3, so 4 is the first invalid one. The rectangle comes back
    // unchanged.
    EXPECT_EQ(Message(ABM_SETPOS, wnd.Handle, 4, rc), 0u) << "no such edge";
    EXPECT_EQ(rc, (RECT{0, 0, 100, 100}));
    EXPECT_EQ(Message(ABM_GETSTATE, wnd.Handle, 0, rc), 0u) << "no taskbar";
    EXPECT_EQ(Reserved(wnd.Handle), RECT{}) << "nothing reserved before a position is set";
    EXPECT_TRUE(Remove(wnd.Handle));
}
} // namespace
