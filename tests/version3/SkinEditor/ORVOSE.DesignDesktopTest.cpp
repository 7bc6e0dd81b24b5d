// The design desktop over live scenes in design mode, driven by scripted
// mouse and keys: hit-test modes, the selection frame and its handles,
// mouse, handle and key drags with axis lock, snapping, size limits and
// cancel, live mode on Alt, wheel forwarding, palette drops and the form
// layout.
#include <gtest/gtest.h>

#include "platform/win/Input.h"
#include "platform/win/MessageCore.h"
#include "platform/win/SystemSettings.h"
#include "platform/classes/Stream.h"
#include "platform/classes/Units.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEvents.h"
#include "tests/version3/SkinEditor/ORVOSE.DesignDesktopTestSupport.h"
#include "version3/Bridge/Bridge.Desktop.h"
#include "version3/Controls/NUX.Controls.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.MUI.h"
#include "version3/NUX/NUX.Threading.h"
#include "version3/SkinEditor/ORVOSE.DesignDesktop.Layout.h"
#include "version3/SkinEditor/ORVOSE.Editing.h"
#include "version3/SkinEditor/ORVOSE.ProjectFormat.h"
#include "version3/SkinEngine/PYX.Binding.h"
#include "version3/SkinEngine/PYX.Skins.v211.h"
#include "version3/SkinEngine/PYX.Skins.v260.h"
#include "version3/SkinEngine/PYX.Skins.v300.h"
#include "version3/SkinEngine/PYX.Skins.v350.h"
#include "version3/SkinEngine/PYX.Layout.DockSite.h"
#include "version3/SkinEngine/PYX.Manager.h"
#include "version3/SkinEngine/PYX.Scene.FormsPlacement.h"

namespace v3 {
namespace {

TPoint Shifted(const TPoint& P, Integer DX, Integer DY) { return {P.X + DX, P.Y + DY}; }

// The screen's colour at P (0xRRGGBB).
uint32_t ScreenColour(const TPoint& P)
{
    // The fallback 0xDEADBEEF has bits above 0xFFFFFF, so it can equal no masked colour: a failed
    // or empty capture fails every comparison with a 24-bit colour instead of passing for black.
    std::vector<uint32_t> pixels;
    const RECT r{P.X, P.Y, P.X + 1, P.Y + 1};
    return Headless().CaptureScreen(r, pixels) && !pixels.empty() ? pixels[0] & 0xFFFFFF : 0xDEADBEEF;
}

// Puts one button into the scene "Main" (300 x 200) and makes the scene current on the desktop.
// The button's rectangle {20, 30, 100, 54} gives it 80 x 24 pixels at (20, 30), and the numbers
// expected in the tests start from that place. The scene itself lies at (8, 8) of the desktop's
// client area.
class ORVOSEDesignDesktopTest : public TDesignDesktopTest {
protected:
    void SetUp() override
    {
        TDesignDesktopTest::SetUp();
        MakeScene(u"Main", {300, 200});
        Button = AddButton({20, 30, 100, 54});
        Desktop->SetCurrentForm(Scene);
        Pump();
    }
    // Modifiers are not part of this: a test holds Shift or Ctrl with PressKey around the call. A
    // test that selected by code rather than by a click calls Desktop->SetFocus() first, so that
    // the desktop gets the key.
    void Press(UINT AKey)
    {
        Headless().TypeKey(AKey);
        Pump();
    }
    // The frame's bounds on the screen.
    TRect FrameOnScreen() const
    {
        // The frame's Left and Top count from the desktop's client area, so the desktop converts
        // them to the screen.
        TORVOSEDesignDesktopSelection* frame = Desktop->SelectionFrame();
        const TPoint p = Desktop->ClientToScreen(TPoint{frame->Left(), frame->Top()});
        return {p.X, p.Y, p.X + frame->Width(), p.Y + frame->Height()};
    }
    // HandleRect counts from the frame's own corner, hence the frame's screen position is added.
    // For handle 4 of an 86 x 30 frame, {79, 11, 86, 18}, the centre is (82, 14) inside the frame.
    // Ask only for a handle that is shown, as a hidden one has an empty rectangle.
    TPoint HandleCentre(Integer AIndex) const
    {
        const TRect r = Desktop->SelectionFrame()->HandleRect(AIndex);
        const TRect f = FrameOnScreen();
        return {f.Left + (r.Left + r.Right) / 2, f.Top + (r.Top + r.Bottom) / 2};
    }
    // Five pixels in from the corner misses the handles even when the control is already selected:
    // the frame starts 3 pixels outside and a handle is 7 wide, so the corner handle covers only
    // the first 4 pixels of the control. The control must be more than 5 pixels wide and high.
    void ClickControl(TPYXControl* AControl)
    {
        const TRect r = ScreenBounds(AControl);
        ClickAt({r.Left + 5, r.Top + 5});
        Pump();
    }
    // Reads the stored margins rather than the bounds. They equal the position in the container as
    // long as the control is anchored left and top.
    static TPoint TopLeft(TPYXControl* AControl)
    {
        return {AControl->PlaceInfo()->Margins().Left, AControl->PlaceInfo()->Margins().Top};
    }

    TTestSkinButton* Button = nullptr;
};

TEST_F(ORVOSEDesignDesktopTest, TheCurrentFormLiesAtTheMarginAndAChildFormIsRefused)
{
    EXPECT_EQ(Scene->Parent(), Desktop);
    EXPECT_EQ((TPoint{Scene->Left(), Scene->Top()}), (TPoint{8, 8}));
    EXPECT_TRUE(Scene->Visible());

    TPYXScene* child = MakeScene(u"Child", {50, 40});
    child->SetMasterForm(Scene);
    // The message is compared too, so the exception is caught here by hand; reaching ADD_FAILURE
    // means that nothing was thrown.
    try {
        Desktop->SetCurrentForm(child);
        ADD_FAILURE() << "a child form became current";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"Only master form can be set");
    }
    // The refused call must leave the earlier form current, not clear it.
    EXPECT_EQ(Desktop->CurrentForm(), Scene);
    Free(child);
}

TEST_F(ORVOSEDesignDesktopTest, AClickSelectsAsTheHitTestModeSays)
{
    // Mode is a set of bits: 1 lets layout items be hit, 2 controls, and 3 both.
    struct TCase {
        const char* Name;
        Byte Mode;
        TPoint At; // in the scene
        TComponent* Expected;
    };
    // The button covers x 20 to 100 and y 30 to 54 of the scene, so (25, 35) lies on it and (200,
    // 150) on the container alone.
    const TCase cases[] = {
        {"both: a control", 3, {25, 35}, Button},
        {"both: the container's empty area", 3, {200, 150}, Container},
        {"items only: a control gives its container", 1, {25, 35}, Container},
        {"controls only: an item's empty area gives nothing", 2, {200, 150}, nullptr},
        {"controls only: a control", 2, {25, 35}, Button},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Every case starts from the scene as selection, which none of them expects, so a click
        // that did nothing cannot pass on the result of the case before. It also shows that a
        // click hitting nothing clears the selection.
        Desktop->Select(Scene);
        Desktop->SetHitTestMode(c.Mode);
        ClickAt(ScreenOf(Scene, c.At));
        Pump();
        EXPECT_EQ(Desktop->Selection(), c.Expected);
    }
    // Beside the forms nothing is hit.
    EXPECT_EQ(Desktop->HitTest({700, 500}), nullptr);
}

TEST_F(ORVOSEDesignDesktopTest, TheFrameSurroundsTheControlGrownByThreeWithHandlesByItsSizeLimits)
{
    ClickControl(Button);
    ASSERT_EQ(Desktop->Selection(), Button);
    TORVOSEDesignDesktopSelection* frame = Desktop->SelectionFrame();
    ASSERT_TRUE(frame->Visible());
    const TRect control = ScreenBounds(Button);
    // The 80 x 24 button with 3 pixels on each side gives a frame of 86 x 30, from which the
    // handle rectangles below follow.
    EXPECT_EQ(FrameOnScreen(), (TRect{control.Left - 3, control.Top - 3, control.Right + 3, control.Bottom + 3}));
    // An 86 x 30 frame: middles at (30 - 7) div 2 = 11 and (86 - 7) div 2 = 39.
    EXPECT_EQ(frame->HandleRect(0), (TRect{0, 11, 7, 18}));
    EXPECT_EQ(frame->HandleRect(2), (TRect{39, 0, 46, 7}));
    EXPECT_EQ(frame->HandleRect(5), (TRect{79, 23, 86, 30}));
    EXPECT_EQ(frame->HandleRect(7), (TRect{39, 23, 46, 30}));

    // Bit 1 of Groups stands for the left and right handles, bit 2 for the top and bottom ones.
    // The corner handles change both sizes and need both bits.
    struct TCase {
        const char* Name;
        TPYXConstraints Limits;
        bool SizingPoints;
        Byte Groups;
    };
    // The limits run minimum width, minimum height, maximum width, maximum height, and 0 sets no
    // limit. A size is fixed when its minimum equals its maximum: {0, 24, 0, 24} holds the height
    // at 24 and leaves only the width to drag.
    const TCase cases[] = {
        {"free", {}, true, 3},
        {"width only", {0, 24, 0, 24}, true, 1},
        {"height only", {80, 0, 80, 0}, true, 2},
        {"fixed", {80, 24, 80, 24}, true, 0},
        {"sizing points off", {}, false, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Button->Limits = c.Limits;
        Desktop->SetAllowUseSizingPoints(c.SizingPoints);
        // The frame works out its handles on this call, after both the limits and the switch have
        // changed.
        Desktop->UpdateSelection();
        EXPECT_EQ(frame->HandleGroups(), c.Groups);
        for (Integer i = 0; i < TORVOSEDesignDesktopSelection::HandleCount; ++i) {
            // The handles run clockwise from the left side only up to 5, the bottom right corner;
            // 6 is the bottom left corner and 7 the bottom. So the sides are 0 and 4, and top and
            // bottom are 2 and 7. With Groups 1, for example, 0 and 4 show and the six others are
            // empty.
            const bool side = i == 0 || i == 4, topBottom = i == 2 || i == 7;
            const bool shown = side ? (c.Groups & 1) : topBottom ? (c.Groups & 2) : c.Groups == 3;
            EXPECT_EQ(!IsEmptyRect(frame->HandleRect(i)), shown) << "handle " << i;
        }
    }
}

TEST_F(ORVOSEDesignDesktopTest, TheHandlesDragByTheirKindsAndCursorsAndTheMousePassesTheFrameElsewhere)
{
    // Both arrays are indexed by handle number and must keep the same order. Opposite corners
    // share a cursor: 1 and 5 the NWSE one, 3 and 6 the NESW one.
    const TORVOSEDragKind kinds[] = {dkLeft, dkTopLeft, dkTop, dkTopRight, dkRight, dkBottomRight, dkBottomLeft,
                                     dkBottom};
    const TCursor cursors[] = {crSizeWE, crSizeNWSE, crSizeNS, crSizeNESW, crSizeWE, crSizeNWSE, crSizeNESW, crSizeNS};
    for (Integer i = 0; i < TORVOSEDesignDesktopSelection::HandleCount; ++i) {
        EXPECT_EQ(TORVOSEDesignDesktopSelection::HandleKind(i), kinds[i]);
        EXPECT_EQ(TORVOSEDesignDesktopSelection::HandleCursor(i), cursors[i]);
    }
    ClickControl(Button);
    // Inside the frame, off the handles, the skin gets the mouse: a click
    // there selects the container through the frame.
    const TRect frame = FrameOnScreen();
    // (20, 15) in the 86 x 30 frame is clear of the handles: at that height only the side handles
    // stand, at x 0 to 7 and 79 to 86.
    EXPECT_EQ(WindowFromPoint(POINT{frame.Left + 20, frame.Top + 15}), Scene->WindowHandle());
    EXPECT_EQ(WindowFromPoint(ToPOINT(HandleCentre(4))), Desktop->SelectionFrame()->WindowHandle());
    // With items only, the click has a visible effect. In the mode for both it would select the
    // button again, which is selected already, and prove nothing.
    Desktop->SetHitTestMode(1);
    ClickAt({frame.Left + 20, frame.Top + 15});
    Pump();
    EXPECT_EQ(Desktop->Selection(), Container);
}

TEST_F(ORVOSEDesignDesktopTest, AMouseDragMovesPastTheThresholdOnlyAndShiftLocksTheFirstAxis)
{
    const Integer threshold = GetSystemMetrics(SM_CXDRAG);
    ClickControl(Button);
    const TRect start = ScreenBounds(Button);
    const TPoint grip{start.Left + 5, start.Top + 5};

    // DragMouse presses at the first point, moves through the others and releases at the last one,
    // unless its second argument is false. One pixel short of the system's drag distance, this
    // still counts as a click.
    DragMouse({grip, Shifted(grip, threshold - 1, threshold - 1)});
    EXPECT_EQ(TopLeft(Button), (TPoint{20, 30})) << "within the threshold nothing moves";

    DragMouse({grip, Shifted(grip, 15, 7)});
    // The whole way from the press counts, with the threshold not taken off: 20 + 15 = 35 and 30 +
    // 7 = 37.
    EXPECT_EQ(TopLeft(Button), (TPoint{35, 37}));
    EXPECT_EQ(Button->Width(), 80);
    EXPECT_EQ(FrameOnScreen().Left, ScreenBounds(Button).Left - 3) << "the frame follows";

    // With Shift the larger first movement (down) wins for the whole drag;
    // a new press chooses again.
    const TPoint grip2 = Shifted(grip, 15, 7);
    Headless().PressKey(VK_SHIFT);
    Pump();
    // The first point past the threshold, (4, 10), goes further down than right and locks the drag
    // to the vertical. The last point is 30 to the right, yet only its 12 down count: 37 + 12 =
    // 49, and X stays 35.
    DragMouse({grip2, Shifted(grip2, 4, 10), Shifted(grip2, 30, 12)});
    EXPECT_EQ(TopLeft(Button), (TPoint{35, 49}));
    // The button moved only down, so the grip follows by 12 in Y and stays 5 pixels inside the
    // button.
    const TPoint grip3 = Shifted(grip2, 0, 12);
    // Now (10, 1) locks the horizontal: 35 + 12 = 47, and the later 30 down are dropped.
    DragMouse({grip3, Shifted(grip3, 10, 1), Shifted(grip3, 12, 30)});
    Headless().ReleaseKey(VK_SHIFT);
    Pump();
    EXPECT_EQ(TopLeft(Button), (TPoint{47, 49}));
}

TEST_F(ORVOSEDesignDesktopTest, KeysStepByOneOrFiveAndResizeWithShiftWithinTheSizeLimits)
{
    ClickControl(Button);
    struct TCase {
        const char* Name;
        UINT Key;
        bool Shift, Ctrl;
        TPoint At;
        TSize Size;
    };
    // The rows build on each other, each starting from the place and size the row before left, so
    // their order matters. Ctrl makes the step 5 instead of 1, and Shift changes the size instead
    // of the place: "shift ctrl down" takes the height from 24 to 29.
    const TCase cases[] = {
        {"right", VK_RIGHT, false, false, {21, 30}, {80, 24}},
        {"ctrl down", VK_DOWN, false, true, {21, 35}, {80, 24}},
        {"left", VK_LEFT, false, false, {20, 35}, {80, 24}},
        {"ctrl up", VK_UP, false, true, {20, 30}, {80, 24}},
        {"shift right grows the width", VK_RIGHT, true, false, {20, 30}, {81, 24}},
        {"shift ctrl down grows the height", VK_DOWN, true, true, {20, 30}, {81, 29}},
        {"shift left narrows", VK_LEFT, true, false, {20, 30}, {80, 29}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Shift)
            Headless().PressKey(VK_SHIFT);
        if (c.Ctrl)
            Headless().PressKey(VK_CONTROL);
        Press(c.Key);
        if (c.Ctrl)
            Headless().ReleaseKey(VK_CONTROL);
        if (c.Shift)
            Headless().ReleaseKey(VK_SHIFT);
        Pump();
        EXPECT_EQ(TopLeft(Button), c.At);
        EXPECT_EQ(Button->PlaceInfo()->Size(), c.Size);
    }
    // A width that cannot change stays, also with the handles switched off.
    Button->Limits = {80, 0, 80, 0};
    // The switch hides the handles but does not stop the keys from resizing, so the size limits
    // alone must hold the width.
    Desktop->SetAllowUseSizingPoints(false);
    Headless().PressKey(VK_SHIFT);
    Press(VK_RIGHT);
    Press(VK_DOWN);
    Headless().ReleaseKey(VK_SHIFT);
    Pump();
    EXPECT_EQ(Button->Width(), 80);
    // The table left the height at 29, and the one step down with Shift is still allowed.
    EXPECT_EQ(Button->Height(), 30);
}

TEST_F(ORVOSEDesignDesktopTest, EscSelectsTheParentAndSpaceTogglesVisibility)
{
    auto* inner = New<TPYXLayoutContainer>();
    inner->SetName(u"Inner");
    inner->SetAlignment(laTop);
    inner->SetSizeMinimal({0, 60});
    inner->SetParent(Container);
    Scene->Realign();
    TTestSkinButton* deep = AddButton({2, 2, 30, 20}, inner);
    Scene->Realign();

    // Select does not click, so the desktop is given the focus explicitly for the keys below.
    Desktop->SetFocus();
    Desktop->Select(deep);
    Press(VK_ESCAPE);
    EXPECT_EQ(Desktop->Selection(), inner);
    Press(VK_ESCAPE);
    EXPECT_EQ(Desktop->Selection(), Container);
    // The container's parent is the layout root, which is passed over in favour of the form.
    Press(VK_ESCAPE);
    EXPECT_EQ(Desktop->Selection(), Scene) << "the layout root's child gives the form";

    Desktop->Select(deep);
    Press(VK_SPACE);
    EXPECT_FALSE(deep->Visible());
    EXPECT_FALSE(Desktop->SelectionFrame()->Visible());
    // Hiding the control takes away the frame but not the selection; otherwise this second press
    // would have nothing to show again.
    Press(VK_SPACE);
    EXPECT_TRUE(deep->Visible());
}

TEST_F(ORVOSEDesignDesktopTest, ADraggedEdgeSnapsToAGuidelineAheadOnlyWhileGuidelinesShow)
{
    // A vertical guideline 3 pixels right of the button's left edge.
    Desktop->Guidelines()->Add(u"Main", {false, 20 + 3});
    Desktop->Guidelines()->UpdateCurrentForm();
    Desktop->Select(Button);
    Desktop->SetFocus();
    // A plain step would end at 21. The guideline at 23 is ahead and near enough to pull the edge
    // over the remaining 2 pixels.
    Press(VK_RIGHT);
    EXPECT_EQ(TopLeft(Button).X, 23) << "one step right lands on the guideline's centre";

    // With the guidelines hidden, two steps count as plain ones, 23 to 25, and carry the edge past
    // the line.
    Desktop->Guidelines()->SetVisible(false);
    Press(VK_RIGHT);
    Press(VK_RIGHT);
    EXPECT_EQ(TopLeft(Button).X, 25);
    Desktop->Guidelines()->SetVisible(true);
    // The step to 24 brings the edge near the line from the other side, and it snaps on to 23.
    Press(VK_LEFT);
    EXPECT_EQ(TopLeft(Button).X, 23) << "moving left, the guideline is ahead again";
}

TEST_F(ORVOSEDesignDesktopTest, ALeftEdgeStopsAtTheMinimumWidthAndEscRestoresThePlaceExactly)
{
    Button->Limits = {60, 0, 0, 0};
    ClickControl(Button);
    const Integer right = ScreenBounds(Button).Right;
    // Moving the left edge by the full 40 would leave a width of 40. The minimum of 60 stops the
    // edge after 20 pixels, and the right edge must not be pushed along.
    DragMouse({HandleCentre(0), Shifted(HandleCentre(0), 40, 0)});
    EXPECT_EQ(Button->Width(), 60);
    EXPECT_EQ(ScreenBounds(Button).Right, right);

    // Anchored right as well: Esc in the middle of handle drags gives all of
    // it back.
    Button->PlaceInfo()->SetAnchors(TAnchors{akLeft, akTop, akRight});
    // Left 40 and right 200 in a container 300 wide leave a width of 60, just the minimum. The
    // bottom side is not anchored, but its margin of 17 must come back from a cancelled drag as
    // well.
    Button->PlaceInfo()->SetMargins({40, 30, 200, 17});
    Desktop->SetFocus();
    for (Integer handle : {5, 1, 7}) {
        SCOPED_TRACE(handle);
        // Taken anew for each handle, before the drag: the anchors, margins and size are all
        // compared, as the same bounds could also come from different values.
        const TAnchors anchors = Button->PlaceInfo()->Anchors();
        const TRect margins = Button->PlaceInfo()->Margins();
        const TSize size = Button->PlaceInfo()->Size();
        // The false keeps the button down, so that Esc arrives in the middle of the drag.
        DragMouse({HandleCentre(handle), Shifted(HandleCentre(handle), 12, 9)}, false);
        // Makes sure that the drag had changed something; without this the checks after Esc could
        // pass on a drag that never began.
        EXPECT_NE(Button->PlaceInfo()->Margins(), margins);
        Press(VK_ESCAPE);
        Headless().ReleaseButton();
        Pump();
        // Outside a drag Esc would have selected the parent. During one it is used up by the
        // cancel, and the later release of the button must not bring the move back.
        EXPECT_EQ(Desktop->Selection(), Button) << "Esc only cancelled";
        EXPECT_EQ(Button->PlaceInfo()->Anchors(), anchors);
        EXPECT_EQ(Button->PlaceInfo()->Margins(), margins);
        EXPECT_EQ(Button->PlaceInfo()->Size(), size);
    }
}

TEST_F(ORVOSEDesignDesktopTest, AltLetsTheSkinHaveTheMouseAndReleasingItShowsTheFrameAgain)
{
    ClickControl(Button);
    EXPECT_EQ(Button->Clicks, 0) << "a designer's click selects";
    Desktop->SetFocus();
    Headless().PressKey(VK_MENU);
    Pump();
    EXPECT_TRUE(Desktop->LiveMode());
    EXPECT_FALSE(Desktop->SelectionFrame()->Visible());
    // The same click that only selected before now reaches the button, which counts it.
    ClickControl(Button);
    EXPECT_EQ(Button->Clicks, 1);
    Headless().ReleaseKey(VK_MENU);
    Pump();
    EXPECT_FALSE(Desktop->LiveMode());
    EXPECT_TRUE(Desktop->SelectionFrame()->Visible());
}

TEST_F(ORVOSEDesignDesktopTest, TheWheelOverASkinScrollsTheDesktopAndCtrlGoesToTheEvent)
{
    // 900 pixels are more than the desktop can show, which gives the vertical scroll bar a range
    // to move in.
    Scene->SetBounds(0, 0, 300, 900);
    Desktop->RecalculateLayout();
    Integer zoomed = 0;
    TEventFunction<TMouseWheelEvent> zoom([&](TObject*, TShiftState, Integer, TPoint, bool& AHandled) {
        ++zoomed;
        // Marking the wheel as handled keeps the desktop from scrolling as well, which the last
        // check of the test relies on.
        AHandled = true;
    });
    Desktop->SetOnMouseWheel(zoom.Event());
    MoveTo(ScreenOf(Scene, {150, 100}));
    Pump();
    // -120 is one notch of the wheel towards the user and scrolls down by one increment. The mouse
    // is over the scene, so the desktop gets the wheel through the skin's window.
    Headless().TurnWheel(-120);
    Pump();
    EXPECT_EQ(Desktop->ScrollPosition(), (TPoint{0, Desktop->VertScrollBar()->Increment()}));
    EXPECT_EQ(Scene->Top(), 8 - Desktop->VertScrollBar()->Increment());
    Headless().PressKey(VK_CONTROL);
    Headless().TurnWheel(120);
    Headless().ReleaseKey(VK_CONTROL);
    Pump();
    // One call in all: the turn without Ctrl did not raise the event.
    EXPECT_EQ(zoomed, 1);
    EXPECT_EQ(Desktop->ScrollPosition().Y, Desktop->VertScrollBar()->Increment());
}

// The palette's pending kind: a button of 30 x 20.
class TTestPalette : public IORVOSEDesignDesktopPalette {
public:
    TComponent Component{nullptr};
    bool Pending = false;
    // Hands out the address of a member, so the palette must outlive the desktop's use of it.
    TComponent* PaletteComponent() override { return &Component; }
    bool HasPendingComponent() override { return Pending; }
    // P is used directly as the left and top margins, so it counts from the container. No name is
    // set here: giving one is left to the desktop, and the test checks that it does.
    TPYXControl* CreatePendingComponent(TPYXLayoutContainer* AContainer, const TPoint& P) override
    {
        auto* control = New<TPYXButton>(AContainer->GetScene());
        control->PlaceInfo()->SetAnchors(TAnchors{akLeft, akTop});
        control->PlaceInfo()->SetMargins({P.X, P.Y, 0, 0});
        control->PlaceInfo()->SetSize({30, 20});
        control->SetContainer(AContainer);
        return control;
    }
    void ClearPending() override { Pending = false; }
};

TEST_F(ORVOSEDesignDesktopTest, APendingPaletteComponentLandsAtTheClickNamedAndSelected)
{
    TTestPalette palette;
    Desktop->SetComponentBar(&palette);
    TEventCounter structure;
    Desktop->OnStructureChanged = structure.Event();
    palette.Pending = true;
    ClickAt(ScreenOf(Scene, {150, 120}));
    Pump();
    auto* created = dynamic_cast<TPYXButton*>(Desktop->Selection());
    // Stops the test here, as the lines below use the pointer.
    ASSERT_TRUE(created);
    EXPECT_EQ(created->Container(), Container);
    EXPECT_EQ((TPoint{created->Bounds().Left, created->Bounds().Top}), (TPoint{150, 120}));
    EXPECT_FALSE(created->Name().empty());
    EXPECT_GE(structure.Count, 1);
    EXPECT_FALSE(palette.Pending);
    // Without a pending kind a click only selects.
    ClickAt(ScreenOf(Scene, {250, 170}));
    Pump();
    EXPECT_EQ(Desktop->Selection(), Container);
    // The palette and the counter are locals of this test, while the desktop lives on into the
    // teardown, so both are taken off it first.
    Desktop->SetComponentBar(nullptr);
    Desktop->OnStructureChanged = {};
}

TEST_F(ORVOSEDesignDesktopTest, ASelectedMasterSceneShowsRedEdgeLinesAcrossTheDesktopAndAFrameInsideItsBorder)
{
    Scene->SetSizingHitTestAreaWidth(4);
    Desktop->Select(Scene);
    EXPECT_FALSE(Desktop->SelectionFrame()->Visible()) << "a master scene has no place information";
    TORVOSEDesignDesktopPlaceInfo info;
    EXPECT_FALSE(Desktop->GetPlaceInfo(info));
    Pump();
    const TPoint origin = Desktop->ClientToScreen(TPoint{0, 0});
    // The last row inside the scene: 8 + 200 - 1 = 207.
    const Integer bottom = 8 + Scene->Height() - 1;
    // The scene ends at x = 308, so a red pixel at 700 can only come from a line drawn across the
    // desktop itself. In the same way (8, 500) below lies well under the scene's bottom.
    EXPECT_EQ(ScreenColour(Shifted(origin, 700, 8)), 0xFF0000u) << "the top edge, far right";
    EXPECT_EQ(ScreenColour(Shifted(origin, 700, bottom)), 0xFF0000u);
    EXPECT_EQ(ScreenColour(Shifted(origin, 8, 500)), 0xFF0000u);
    EXPECT_EQ(ScreenColour(Shifted(origin, 700, 100)), 0x000000u) << "the desktop colour elsewhere";
    EXPECT_EQ(ScreenColour(Shifted(origin, 8 + 4, 8 + 100)), 0xFF0000u) << "the frame inset by the border";
    // One pixel further in is black again: the frame's line is a single pixel thick at 8 + 4 = 12.
    EXPECT_EQ(ScreenColour(Shifted(origin, 8 + 5, 8 + 100)), 0x000000u);
    Desktop->Select(Button);
    Pump();
    EXPECT_EQ(ScreenColour(Shifted(origin, 700, 8)), 0x000000u) << "gone with the selection";
    EXPECT_EQ(ScreenColour(Shifted(origin, 8 + 4, 8 + 100)), 0x000000u);
}

// A ruler window that keeps what the desktop tells it.
class TTestRuler : public TCustomControl, public IORVOSEDesignDesktopRuler {
public:
    using TCustomControl::TCustomControl;
    TWinControl* RulerControl() override { return this; }
    void SetRulerState(const TORVOSERulerState& AState) override { State = AState; }
    TORVOSERulerState State;
};

TEST_F(ORVOSEDesignDesktopTest, RulersCountFromTheSelectionsContainerAndAPressDrawsOutAGuideline)
{
    // The desktop lies 20 pixels right of and below the rulers' corner.
    Desktop->SetBounds(20, 20, 700, 500);
    auto* horz = New<TTestRuler>(Host);
    horz->SetBounds(20, 0, 700, 20);
    horz->SetParent(Host);
    auto* vert = New<TTestRuler>(Host);
    vert->SetBounds(0, 20, 20, 500);
    vert->SetParent(Host);
    Desktop->SetRulerHorz(horz);
    Desktop->SetRulerVert(vert);
    Desktop->RecalculateLayout();
    Pump();

    Desktop->Select(Button);
    MoveTo(ScreenOf(Scene, {50, 40}));
    Pump();
    Desktop->UpdateRulers();
    EXPECT_EQ(Desktop->RulersOrigin(), (TPoint{8, 8})) << "the container fills the scene";
    // The values are the origin, the width left from there, the start and size of the selection in
    // the container, and the cursor: 8, 700 - 8 = 692, 20, 80 and 50. The vertical ruler gets the
    // same for Y, with 500 - 8 = 492.
    EXPECT_EQ(horz->State, (TORVOSERulerState{8, 700 - 8, 20, 80, 50}));
    EXPECT_EQ(vert->State, (TORVOSERulerState{8, 500 - 8, 30, 24, 40}));
    MoveTo(ScreenOf(Scene, {-4, 40}));
    Pump();
    Desktop->UpdateRulers();
    // -1 marks a cursor off the form; it is not the position, which would be -4.
    EXPECT_EQ(horz->State.Cursor, -1) << "off the form";

    // Out of the horizontal ruler comes a vertical guideline at the press.
    const TPoint press = horz->ClientToScreen(TPoint{8 + 60, 10});
    MoveTo(press);
    Pump();
    Headless().PressButton();
    Pump();
    // The ruler is 20 high and was pressed at 10, so 40 down brings the mouse 30 pixels into the
    // desktop.
    MoveTo({press.X + 6, press.Y + 40});
    Pump();
    Headless().ReleaseButton();
    Pump();
    // The line follows the mouse until the release: 60 + 6 = 66, counted from the form's left
    // edge. The false says that it is vertical.
    EXPECT_EQ(Desktop->Guidelines()->FormGuidelines(u"Main"), (std::vector<TORVOSEGuideline>{{false, 66}}));
    Desktop->SetRulerHorz(nullptr);
    // This ruler is detached before it is freed; the vertical one is freed while still set, so
    // there the desktop itself has to drop its pointer.
    Free(horz);
    EXPECT_EQ(Desktop->RulerHorz(), nullptr);
    Free(vert);
    EXPECT_EQ(Desktop->RulerVert(), nullptr) << "a freed ruler is let go";
}

TEST_F(ORVOSEDesignDesktopTest, FormsLieAtTheMarginWithPinnedAndDockedChildrenAndFreeOnesInAColumn)
{
    TPYXScene* pinned = MakeScene(u"Pinned", {40, 100});
    auto* placement = dynamic_cast<TPYXFormPlacement*>(pinned->Placement());
    placement->PinnedToMaster()->SetSide(psLeft);
    placement->PinnedToMaster()->SetOffsets({5, 0, 0, 0});
    placement->PinnedToMaster()->SetPinned(true);
    pinned->SetMasterForm(Scene);
    TPYXScene* first = MakeScene(u"First", {60, 50});
    first->SetMasterForm(Scene);
    TPYXScene* second = MakeScene(u"Second", {70, 30});
    second->SetMasterForm(Scene);
    TPYXScene* dockable = MakeScene(u"Dockable", {50, 40});
    dockable->SetMasterForm(Scene);
    auto* site = New<TPYXLayoutDockSite>();
    site->SetName(u"Site");
    site->SetAlignment(laBottom);
    site->SetParent(Container);
    site->SetForm(dockable);
    // The scene has been current since SetUp. Letting it go and setting it again makes the desktop
    // take up and place the forms added since.
    Desktop->SetCurrentForm(nullptr);
    Desktop->SetCurrentForm(Scene);
    Pump();
    // The pinned form reaches 40 - 5 pixels out of the master's left side;
    // the form with a dock site stands below the master.
    EXPECT_EQ((TPoint{Scene->Left(), Scene->Top()}), (TPoint{8 + 35, 8}));
    EXPECT_EQ(Scene->BoundsRect().Width(), 300);
    // The left edge is the master's, 43, and the top is the master's bottom, 8 + 200 = 208; the
    // form keeps its 50 x 40.
    EXPECT_EQ(dockable->BoundsRect(), (TRect{43, 208, 93, 248}));
    // Margin, master width, the pinned form's reach and a gap of 10 make 353. The reach counts
    // here because it has already moved the master to the right.
    const Integer column = 8 + 300 + 35 + 10;
    EXPECT_EQ(first->BoundsRect(), (TRect{column, 8, column + 60, 58}));
    // Free forms stack without a gap: the first ends at 8 + 50 = 58, where the second starts.
    EXPECT_EQ(second->BoundsRect(), (TRect{column, 58, column + 70, 88}));
    EXPECT_TRUE(pinned->Visible() && first->Visible() && second->Visible() && dockable->Visible());

    Desktop->SetDockChildren(true);
    EXPECT_TRUE(dockable->IsDocked());
    EXPECT_EQ(dockable->Parent(), Scene);
    Desktop->SetDockChildren(false);
    EXPECT_FALSE(dockable->IsDocked());
    EXPECT_EQ(dockable->Parent(), Desktop) << "undocked onto the desktop, not floating outside the editor";
    EXPECT_EQ(dockable->BoundsRect(), (TRect{43, 208, 93, 248})) << "below the master again";

    // Another master form hides this one's tree. The pinned form's slide
    // follows the clock, which stands still here.
    TPYXScene* other = MakeScene(u"Other", {100, 100});
    DockEnginePinnedToMasterAnimation = false;
    Desktop->SetCurrentForm(other);
    // The switch is global, so it is set back at once; otherwise the following tests would run
    // without the animation.
    DockEnginePinnedToMasterAnimation = true;
    Pump();
    EXPECT_TRUE(other->Visible());
    EXPECT_FALSE(Scene->Visible() || first->Visible() || dockable->Visible());
    // The desktop lets go of the current form before that form is freed. Scene is not in the list
    // below, as it belongs to the fixture's setup.
    Desktop->SetCurrentForm(nullptr);
    for (TPYXScene* form : {other, dockable, second, first, pinned})
        Free(form);
}

} // namespace
} // namespace v3

namespace v3 {
namespace {

// Starts the units that the skin formats need, without a design desktop. ConfigureSkinEngine is
// left to the test, so that the list of formats it checks is the result of that call.
class ORVOSEConfigureSkinEngineTest : public THostFormTest {
protected:
    void SetUp() override
    {
        THostFormTest::SetUp();
        StartBridgeUnits();
        StartUnits({&NUXClassesLinksUnit, &NUXThreadingUnit, &NUXGraphicsUnit, &NUXControlsUnit, &NUXMUIUnit,
                    &PYXBindingUnit, &PYXLayoutUnit, &PYXFormsPlacementUnit, &PYXManagerUnit, &PYXSkinsUnit,
                    &PYXSkinsV350Unit, &PYXSkinsV300Unit, &PYXSkinsV260Unit, &PYXSkinsV211Unit});
    }
};

TEST_F(ORVOSEConfigureSkinEngineTest, TheEditorOpensProjectsAndOrvo2PackagesButNoBuiltPackage)
{
    ConfigureSkinEngine();
    // Comparing vectors checks the order as well as the members: the three project formats come
    // first, then the two package formats.
    EXPECT_EQ(SkinManager()->Formats().Items(),
              (std::vector<TPYXSkinFormatClass>{FormatClass<TORVOSEProjectFormatOVK3v1>(),
                                                FormatClass<TORVOSEProjectFormatOVK3v2>(),
                                                FormatClass<TORVOSEProjectFormatOVK3v3>(),
                                                FormatClass<TPYXSkinFormatOVKPv3>(), FormatClass<TPYXSkinFormatOVKPv2>()}));
    struct TCase {
        const char* File;
        bool Opens;
    };
    // The file extension does not decide: skin-p30.ovk2 is refused although two other .ovk2 files
    // open.
    const TCase cases[] = {
        {"project-g3.ovk3proj", true}, {"project-g1.ovk3proj", true}, {"skin-p3.ovk2", true},
        {"skin-p2.ovk2", true},        {"skin-v6.ovk3", false},       {"skin-p30.ovk2", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.File);
        // A new stream and skin for each file keep a refused load from affecting the next one.
        TMemoryStream stream;
        stream.LoadFromFile(Utf8ToString(SourceFolder() + "/tests/data/skins/" + c.File));
        TPYXSkin skin;
        // A file in no registered format must be reported by a false result; an exception would
        // fail the test.
        EXPECT_EQ(SkinManager()->LoadSkin(&stream, &skin), c.Opens);
    }
}

} // namespace
} // namespace v3
