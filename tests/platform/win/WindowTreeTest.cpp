/*
 * Tests how windows relate to each other and to the screen: parents, owners, stacking order,
 * coordinates, hit testing, show states and grouped moves. Each test builds a small tree of TProbe
 * windows, changes it through the window functions, and then compares three views of the result:
 * what the functions report, which messages the probes received, and what the headless back end
 * holds for the native window. Probes also receive messages while being created, so tests that
 * check messages call Clear first or look at the last one of a kind.
 */
#include "tests/platform/win/PaintTestSupport.h"
#include "tests/platform/win/WindowingTestSupport.h"

namespace {
class WindowTreeTest : public TWindowingTest {};

// Lists the direct children from top to bottom in stacking order; grandchildren are not included.
std::vector<HWND> Children(HWND parent)
{
    std::vector<HWND> list;
    for (HWND w = GetWindow(parent, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
        list.push_back(w);
    return list;
}

// Gives the stacking order, topmost first, of just the windows asked about, so that other
// top-level windows can't disturb a comparison. The order of the argument has no effect.
std::vector<HWND> Stack(std::initializer_list<HWND> among)
{
    std::vector<HWND> order;
    for (HWND w = GetTopWindow(0); w; w = GetWindow(w, GW_HWNDNEXT))
        if (std::find(among.begin(), among.end(), w) != among.end())
            order.push_back(w);
    return order;
}
} // namespace

TEST_F(WindowTreeTest, ChildrenGoBelowTheirSiblingsAndPopupsAreOwnedNotChildren)
{
    TProbe top(WS_POPUP, WinRect(0, 0, 100, 100));
    TProbe first(WS_CHILD, WinRect(0, 0, 10, 10), top.Handle);
    TProbe second(WS_CHILD, WinRect(0, 0, 10, 10), top.Handle);
    // The owner is given as a child window, but ownership goes to that child's top-level window,
    // as the checks on GetParent and GW_OWNER show.
    TProbe owned(WS_POPUP, WinRect(0, 0, 10, 10), second.Handle);

    EXPECT_EQ(Children(top.Handle), (std::vector<HWND>{first.Handle, second.Handle}));
    EXPECT_EQ(GetParent(second.Handle), top.Handle);
    EXPECT_EQ(GetParent(owned.Handle), top.Handle) << "a pop-up's parent is its owner, the top-level window";
    EXPECT_EQ(GetWindow(owned.Handle, GW_OWNER), top.Handle);
    EXPECT_FALSE(IsChild(top.Handle, owned.Handle));
    EXPECT_EQ(GetAncestor(second.Handle, GA_ROOT), top.Handle);
    // An owned window lies above its owner.
    EXPECT_EQ(Stack({top.Handle, owned.Handle}), (std::vector<HWND>{owned.Handle, top.Handle}));

    SetWindowPos(second.Handle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(Children(top.Handle), (std::vector<HWND>{second.Handle, first.Handle}));
    // The second argument names the window to be placed behind, so second goes directly below
    // first.
    SetWindowPos(second.Handle, first.Handle, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(Children(top.Handle), (std::vector<HWND>{first.Handle, second.Handle}));

    EXPECT_EQ(CreateWindowEx(0, ProbeClassName(), u"", WS_CHILD, 0, 0, 1, 1, 0, 0, 0, nullptr), 0u)
        << "a child needs a parent";
}

TEST_F(WindowTreeTest, DestroyingAnOwnerDestroysWhatItOwnsFirst)
{
    TProbe owner(WS_POPUP, WinRect(0, 0, 100, 100));
    TProbe owned(WS_POPUP, WinRect(0, 0, 10, 10), owner.Handle);
    std::vector<HWND> order;
    // The returned handler refers to both the list and the probe, so both must outlive the
    // windows' destruction. Handlers are attached only once both probes exist.
    auto log = [&order](TProbe& probe) {
        return [&order, &probe](TMessage& m) {
            if (m.Msg == WM_DESTROY)
                order.push_back(probe.Handle);
            return false;
        };
    };
    owner.Handler = log(owner);
    owned.Handler = log(owned);
    DestroyWindow(owner.Handle);
    EXPECT_FALSE(IsWindow(owned.Handle));
    // An owned window is gone before its owner gets WM_DESTROY. Children differ: there the parent
    // hears of it first.
    EXPECT_EQ(order, (std::vector<HWND>{owned.Handle, owner.Handle}));
}

TEST_F(WindowTreeTest, SetWindowPosAsksFirstThenReportsMoveAndSize)
{
    TProbe wnd(WS_POPUP, WinRect(10, 10, 110, 60));
    wnd.Handler = [](TMessage& m) {
        // The message carries a pointer to the pending position, so writing to it changes the move
        // before it is applied. Returning false still lets the default procedure see the message.
        if (m.Msg == WM_WINDOWPOSCHANGING)
            reinterpret_cast<WINDOWPOS*>(m.LParam)->cx = 300; // the window insists on its width
        return false;
    };
    // Drops what creation sent, so that the sequence below comes from this one call.
    wnd.Clear();
    ASSERT_TRUE(SetWindowPos(wnd.Handle, 0, 20, 30, 200, 100, SWP_NOZORDER | SWP_NOACTIVATE));
    EXPECT_EQ(wnd.Seen({WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}),
              (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}));
    RECT r;
    GetWindowRect(wnd.Handle, &r);
    // The requested width of 200 gave way to the handler's 300: 20 + 300 = 320 on the right, while
    // the height stays as asked, 30 + 100 = 130.
    EXPECT_EQ(r, WinRect(20, 30, 320, 130));
    // WM_SIZE carries the client size, which equals the window size here because this pop-up has
    // no frame.
    EXPECT_EQ(wnd.Last(WM_SIZE)->LParam, MAKELPARAM(300, 100));
    EXPECT_EQ(wnd.Last(WM_MOVE)->LParam, MAKELPARAM(20, 30));

    wnd.Clear();
    // SWP_NOSIZE makes the zero width and height count for nothing. The handler writes 300 again,
    // which is the width already, so only a move is left to report, and the frame needs no new
    // calculation.
    SetWindowPos(wnd.Handle, 0, 25, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(wnd.Count(WM_MOVE), 1);
    EXPECT_EQ(wnd.Count(WM_SIZE), 0) << "moved, not sized";
    EXPECT_EQ(wnd.Count(WM_NCCALCSIZE), 0);
}

TEST_F(WindowTreeTest, CoordinatesGoThroughParentsAndFrames)
{
    TProbe top(WS_POPUP | WS_BORDER, WinRect(100, 50, 300, 250));
    TProbe child(WS_CHILD | WS_VISIBLE, WinRect(10, 20, 110, 120), top.Handle, TProbe::NoFill, WS_EX_CLIENTEDGE);
    TProbe inner(WS_CHILD | WS_VISIBLE, WinRect(5, 5, 25, 25), child.Handle);

    RECT r;
    GetClientRect(top.Handle, &r);
    // The window is 200 wide and high, and the border takes one pixel from each side: 200 - 2 =
    // 198.
    EXPECT_EQ(r, WinRect(0, 0, 198, 198)) << "one pixel of border on each side";
    GetClientRect(child.Handle, &r);
    EXPECT_EQ(r, WinRect(0, 0, 96, 96)) << "two pixels of client edge";
    GetWindowRect(inner.Handle, &r);
    // 100 + 1 (border) + 10 + 2 (edge) + 5
    EXPECT_EQ(r, WinRect(118, 78, 138, 98));

    POINT p{0, 0};
    ClientToScreen(inner.Handle, &p);
    EXPECT_EQ(p, (POINT{118, 78}));
    // The child's client area starts at 113, 73 on the screen, so 118, 78 becomes 5, 5, the place
    // inner was created at.
    ScreenToClient(child.Handle, &p);
    EXPECT_EQ(p, (POINT{5, 5}));
    POINT pts[2] = {{0, 0}, {1, 1}};
    // The top window's client area starts at 101, 51, so each point moves by 118 - 101 = 17 and 78
    // - 51 = 27. The result packs that shift, with x in the low word and y in the high word.
    const int offset = MapWindowPoints(inner.Handle, top.Handle, pts, 2);
    EXPECT_EQ(pts[0], (POINT{17, 27}));
    EXPECT_EQ(pts[1], (POINT{18, 28}));
    EXPECT_EQ(offset, MAKELONG(17, 27));

    RECT frame = WinRect(0, 0, 96, 96);
    // Goes the other way from GetClientRect: it grows the wanted client area by the two-pixel
    // edge, so the origin turns negative.
    AdjustWindowRectEx(&frame, WS_CHILD, 0, WS_EX_CLIENTEDGE);
    EXPECT_EQ(frame, WinRect(-2, -2, 98, 98));
}

TEST_F(WindowTreeTest, WindowFromPointFindsTheDeepestWindowThatTakesTheMouse)
{
    TProbe back(WS_POPUP | WS_VISIBLE, WinRect(0, 0, 200, 200));
    TProbe front(WS_POPUP | WS_VISIBLE, WinRect(150, 150, 300, 300));
    TProbe panel(WS_CHILD | WS_VISIBLE, WinRect(10, 10, 110, 110), back.Handle);
    TProbe button(WS_CHILD | WS_VISIBLE, WinRect(10, 10, 30, 30), panel.Handle);
    TProbe hidden(WS_CHILD, WinRect(40, 40, 60, 60), panel.Handle);
    TProbe disabled(WS_CHILD | WS_VISIBLE | WS_DISABLED, WinRect(70, 70, 90, 90), panel.Handle);
    TProbe glass(WS_CHILD | WS_VISIBLE, WinRect(0, 50, 100, 60), panel.Handle);
    // Answering HTTRANSPARENT sends the search on to whatever lies beneath, which is the panel
    // here.
    glass.Handler = [](TMessage& m) {
        if (m.Msg != WM_NCHITTEST)
            return false;
        m.Result = HTTRANSPARENT;
        return true;
    };

    struct TCase {
        POINT Point;
        HWND Expected;
    };
    // Points are in screen coordinates, while children were placed relative to their parents. The
    // button starts at 10 + 10 = 20 and ends at 40, so 25, 25 hits it and 15, 15 only the panel.
    // At 160, 160 both pop-ups overlap and the upper one wins; at 400, 400 there is no window,
    // which gives 0.
    const TCase cases[] = {
        {{25, 25}, button.Handle},   {{15, 15}, panel.Handle},    {{55, 45}, panel.Handle} /* hidden */,
        {{85, 85}, panel.Handle} /* disabled: to the parent */,    {{50, 65}, panel.Handle} /* transparent */,
        {{160, 160}, front.Handle},  {{5, 5}, back.Handle},       {{400, 400}, 0},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(WindowFromPoint(c.Point), c.Expected) << c.Point.x << "," << c.Point.y;

    // These functions take points in the parent's client area, not on the screen, and look at
    // direct children only.
    EXPECT_EQ(ChildWindowFromPoint(panel.Handle, POINT{45, 45}), hidden.Handle) << "hidden children count";
    EXPECT_EQ(ChildWindowFromPointEx(panel.Handle, POINT{45, 45}, CWP_SKIPINVISIBLE), panel.Handle);
    // The point lies in the disabled child, which spans 70 to 90. With that one skipped, the
    // answer is the parent itself; 0 is kept for points outside the parent.
    EXPECT_EQ(ChildWindowFromPointEx(panel.Handle, POINT{75, 75}, CWP_SKIPDISABLED), panel.Handle);
    EXPECT_EQ(ChildWindowFromPoint(panel.Handle, POINT{500, 5}), 0u) << "outside the parent";

    HRGN round = CreateRectRgn(0, 0, 10, 10);
    // The region counts from the window's corner, so the shape covers 150 to 160 on the screen.
    // The window takes the region over, so the test does not delete it.
    SetWindowRgn(front.Handle, round, 1);
    EXPECT_EQ(WindowFromPoint(POINT{155, 155}), front.Handle);
    EXPECT_EQ(WindowFromPoint(POINT{170, 170}), back.Handle) << "outside the shape the mouse goes through";
}

TEST_F(WindowTreeTest, TopmostWindowsStayAboveAndOwnedOnesAboveTheirOwner)
{
    TProbe owner(WS_POPUP | WS_VISIBLE, WinRect(0, 0, 100, 100));
    TProbe owned(WS_POPUP | WS_VISIBLE, WinRect(0, 0, 50, 50), owner.Handle);
    TProbe onTop(WS_POPUP | WS_VISIBLE, WinRect(0, 0, 20, 20));
    SetWindowPos(onTop.Handle, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Created after onTop was made topmost, yet it has to go in below it: a new window lands on
    // top of the ordinary ones only.
    TProbe other(WS_POPUP | WS_VISIBLE, WinRect(0, 0, 30, 30));

    EXPECT_EQ(Stack({owner.Handle, owned.Handle, onTop.Handle, other.Handle}),
              (std::vector<HWND>{onTop.Handle, other.Handle, owned.Handle, owner.Handle}));
    EXPECT_TRUE(GetWindowLongPtr(onTop.Handle, GWL_EXSTYLE) & WS_EX_TOPMOST);
    THeadlessBackend::TWindowState state;
    ASSERT_TRUE(Headless().Window(onTop.Handle, state));
    EXPECT_TRUE(state.Look.Topmost) << "the back end keeps it above";

    // Raises owner and owned past other, still in their own order, but not past the topmost
    // window.
    BringWindowToTop(owner.Handle);
    EXPECT_EQ(Stack({owner.Handle, owned.Handle, onTop.Handle, other.Handle}),
              (std::vector<HWND>{onTop.Handle, owned.Handle, owner.Handle, other.Handle}))
        << "the owned window came along, the topmost one stayed above";
    EXPECT_EQ(Headless().Stacking().front(), onTop.Handle) << "the back end shows the same order";

    // Leaving the topmost group must clear the style bit and reach the back end as well.
    SetWindowPos(onTop.Handle, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_FALSE(GetWindowLongPtr(onTop.Handle, GWL_EXSTYLE) & WS_EX_TOPMOST);
    ASSERT_TRUE(Headless().Window(onTop.Handle, state));
    EXPECT_FALSE(state.Look.Topmost);
}

TEST_F(WindowTreeTest, ShowStatesAndPlacement)
{
    TProbe form(WS_POPUP | WS_CAPTION, WinRect(100, 100, 500, 400));
    // Returns whether the window was visible before, not whether the call worked, so the first
    // show gives false.
    EXPECT_FALSE(ShowWindow(form.Handle, SW_SHOWMAXIMIZED));
    EXPECT_TRUE(IsZoomed(form.Handle));
    RECT r;
    GetWindowRect(form.Handle, &r);
    EXPECT_EQ(r, WinRect(0, 0, 1920, 1040)) << "the work area";
    EXPECT_EQ(form.Last(WM_SIZE)->WParam, SIZE_MAXIMIZED);

    WINDOWPLACEMENT placement;
    ASSERT_TRUE(GetWindowPlacement(form.Handle, &placement));
    EXPECT_EQ(placement.showCmd, UINT(SW_SHOWMAXIMIZED));
    // The placement keeps the rectangle from before maximizing, and SW_RESTORE returns to it
    // later.
    EXPECT_EQ(placement.rcNormalPosition, WinRect(100, 100, 500, 400));

    ShowWindow(form.Handle, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(form.Handle));
    // A minimized window still counts as visible; only hiding it changes that.
    EXPECT_TRUE(IsWindowVisible(form.Handle));
    GetWindowPlacement(form.Handle, &placement);
    // Notes that the window was maximized when it was minimized, which is why the next restore
    // leads back to maximized and only the one after it to the normal rectangle.
    EXPECT_EQ(placement.flags, WPF_RESTORETOMAXIMIZED);
    EXPECT_EQ(form.Last(WM_SIZE)->WParam, SIZE_MINIMIZED);
    THeadlessBackend::TWindowState state;
    ASSERT_TRUE(Headless().Window(form.Handle, state));
    EXPECT_EQ(state.State, TNativeState::Minimized);

    ShowWindow(form.Handle, SW_RESTORE);
    EXPECT_TRUE(IsZoomed(form.Handle)) << "back to where it was minimized from";
    ShowWindow(form.Handle, SW_RESTORE);
    GetWindowRect(form.Handle, &r);
    EXPECT_EQ(r, WinRect(100, 100, 500, 400));

    placement.rcNormalPosition = WinRect(10, 20, 210, 120);
    placement.showCmd = SW_SHOWNORMAL;
    // The structure still holds the flag from the earlier query; cleared, it asks for nothing
    // beyond the normal state.
    placement.flags = 0;
    SetWindowPlacement(form.Handle, &placement);
    GetWindowRect(form.Handle, &r);
    EXPECT_EQ(r, WinRect(10, 20, 210, 120));
    EXPECT_TRUE(ShowWindow(form.Handle, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(form.Handle));
}

TEST_F(WindowTreeTest, TextAndStyleChangesGoThroughMessages)
{
    TProbe wnd(WS_POPUP | WS_VISIBLE, WinRect(0, 0, 10, 10));
    ASSERT_TRUE(SetWindowText(wnd.Handle, u"Caption"));
    // Holds three characters and the terminator, so the copy is cut to "Cap", while
    // GetWindowTextLength still reports all 7.
    char16_t buffer[4];
    EXPECT_EQ(GetWindowText(wnd.Handle, buffer, 4), 3);
    EXPECT_EQ(UnicodeString(buffer), u"Cap");
    EXPECT_EQ(GetWindowTextLength(wnd.Handle), 7);
    THeadlessBackend::TWindowState state;
    ASSERT_TRUE(Headless().Window(wnd.Handle, state));
    EXPECT_EQ(state.Title, u"Caption");

    wnd.Clear();
    SetWindowLongPtr(wnd.Handle, GWL_EXSTYLE, WS_EX_TOOLWINDOW);
    // A style change is announced before it is applied and confirmed afterwards, even when only
    // the extended style is set.
    EXPECT_EQ(wnd.Seen({WM_STYLECHANGING, WM_STYLECHANGED}), (std::vector<UINT>{WM_STYLECHANGING, WM_STYLECHANGED}));
}

TEST_F(WindowTreeTest, DeferredPositionsApplyTogether)
{
    TProbe top(WS_POPUP, WinRect(0, 0, 100, 100));
    TProbe a(WS_CHILD, WinRect(0, 0, 10, 10), top.Handle);
    TProbe b(WS_CHILD, WinRect(0, 0, 10, 10), top.Handle);
    HDWP info = BeginDeferWindowPos(2);
    // The handle is taken anew from each call, because DeferWindowPos may return a different one.
    info = DeferWindowPos(info, a.Handle, 0, 5, 5, 20, 20, SWP_NOZORDER);
    info = DeferWindowPos(info, b.Handle, 0, 30, 5, 20, 20, SWP_NOZORDER);
    EXPECT_EQ(a.Count(WM_MOVE), 0) << "nothing moved yet";
    ASSERT_TRUE(EndDeferWindowPos(info));
    RECT r;
    GetWindowRect(b.Handle, &r);
    // The top window sits at 0, 0 without a frame, so the child's position is also its screen
    // position: 30 + 20 = 50 and 5 + 20 = 25.
    EXPECT_EQ(r, WinRect(30, 5, 50, 25));
    EXPECT_FALSE(EndDeferWindowPos(info)) << "used up";
}

TEST_F(WindowTreeTest, TheOwnerOfATopLevelWindowChangesThroughItsParentSlot)
{
    TProbe owner(WS_POPUP | WS_VISIBLE, WinRect(0, 0, 100, 100));
    TProbe child(WS_CHILD, WinRect(0, 0, 10, 10), owner.Handle);
    TProbe bar(WS_POPUP | WS_VISIBLE, WinRect(0, 0, 50, 20), owner.Handle);
    Pump();
    EXPECT_EQ(GetWindowLongPtr(bar.Handle, GWLP_HWNDPARENT), LONG_PTR(owner.Handle));
    EXPECT_EQ(GetWindowLongPtr(child.Handle, GWLP_HWNDPARENT), LONG_PTR(owner.Handle)) << "a child answers its parent";
    THeadlessBackend::TWindowState state;

    // For a top-level window this slot holds the owner. Setting it returns the previous owner, and
    // 0 leaves the window without one.
    EXPECT_EQ(SetWindowLongPtr(bar.Handle, GWLP_HWNDPARENT, 0), LONG_PTR(owner.Handle));
    EXPECT_EQ(GetWindow(bar.Handle, GW_OWNER), HWND(0));
    ASSERT_TRUE(Headless().Window(bar.Handle, state));
    EXPECT_EQ(state.Info.Owner, HWND(0)) << "the native window follows";

    // Returns 0 because the step before removed the owner. The value given is a child, so its
    // top-level window becomes the owner instead.
    EXPECT_EQ(SetWindowLongPtr(bar.Handle, GWLP_HWNDPARENT, LONG_PTR(child.Handle)), 0);
    EXPECT_EQ(GetWindow(bar.Handle, GW_OWNER), owner.Handle) << "the root of the value owns it";
    ASSERT_TRUE(Headless().Window(bar.Handle, state));
    EXPECT_EQ(state.Info.Owner, owner.Handle);

    // Owner already owns bar, so the reverse link would close a loop and is refused. The 0 could
    // also be read as "no previous owner", so the GetWindow check after it is what proves that
    // nothing changed.
    EXPECT_EQ(SetWindowLongPtr(owner.Handle, GWLP_HWNDPARENT, LONG_PTR(bar.Handle)), 0) << "no cycle";
    EXPECT_EQ(GetWindow(owner.Handle, GW_OWNER), HWND(0));
    EXPECT_EQ(SetWindowLongPtr(child.Handle, GWLP_HWNDPARENT, 0), 0) << "a child has no owner";
    // The refused call must leave the child attached to its parent.
    EXPECT_EQ(GetParent(child.Handle), owner.Handle);
}
