// The design desktop over a fixture skin form on the headless desktop:
// placement, selection frame, mouse and keyboard moves, try-out mode,
// scrolling, settings and the quick-access toolbar.
#include "SkinEditor/ORVOSE.DesignDesktop.h"

#include <functional>

#include "SkinEngine/Controls/PYX.Controls.Displays.SignalVisuals.h"
#include "SkinEngine/Controls/PYX.Controls.TabControl.h"
#include "SkinEngine/Controls/PYX.Controls.Text.h"

#include "platform/win/Cursors.h"
#include "tests/SkinEditor/DesignDesktopTestSupport.h"
#include "tests/SkinEditor/SkinOwnerRuntime.h"
#include "tests/support/TestErrors.h"
#include "tests/support/TestEvents.h"

namespace {

// Constraints that fix the height at 20.
class TFixedHeightControl : public TPYXControl {
public:
    using TPYXControl::TPYXControl;
    // Besides the fixed height there is a minimum width of 20, at which the test of the left
    // sizing point expects the drag to stop. The width has no upper limit.
    TPYXConstraints GetConstraints() override { return {20, 20, 0, 20}; }
};

// A control elsewhere in the window that takes the focus.
class TDesktopShortCutFocusTarget : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
};

// Turns a TColor into the value that DesktopPixel is compared with, so expected colours can be
// written as plain colour constants.
uint32_t DesktopColour(TColor AColor) { return Shown(COLORREF(AColor)); }

TEST_F(TORVOSEDesignDesktopTest, TheFormLiesAtTheMarginOnTheDesktopColour)
{
    MakeForm();
    EXPECT_EQ(Form->Parent(), Desktop);
    // These bounds count from the form, while pixels are read in desktop coordinates. The margin
    // of 8 has to be added, which puts the control's first pixel at (48, 38).
    EXPECT_EQ(Control->BoundsRect(), (TRect{40, 30, 100, 70}));
    EXPECT_EQ(Form->BoundsRect(), (TRect{8, 8, 308, 208}));
    EXPECT_EQ(DesktopPixel(4, 4), DesktopColour(TColor(0x515151)));
    EXPECT_EQ(DesktopPixel(8, 8), DesktopColour(DesktopFixtureFormColor));
    // Column 7 is the last one before the form, so this and the pixel at (8, 8) pin its edge
    // exactly.
    EXPECT_EQ(DesktopPixel(7, 100), DesktopColour(TColor(0x515151)));
    EXPECT_EQ(DesktopPixel(8 + 40, 8 + 30), DesktopColour(DesktopFixtureControlColor));
}

TEST_F(TORVOSEDesignDesktopTest, OnlyAMasterFormCanBeCurrent)
{
    MakeForm();
    auto* child = New<TDesktopFixtureForm>(nullptr);
    child->SetMasterForm(Form);
    // The refused call must also leave the current form as it was, which the next check shows.
    EXPECT_EQ(ErrorOf<Exception>([&] { Desktop->SetCurrentForm(child); }), u"Only master form can be set");
    EXPECT_EQ(Desktop->CurrentForm(), Form);
    Free(child);
}

TEST_F(TORVOSEDesignDesktopTest, AClickSelectsAControlAndFramesItWithSizingPoints)
{
    MakeForm();
    ClickAt(FormPoint(50, 40));
    Pump();
    ASSERT_EQ(Desktop->SelectedObject(), Control);
    TORVOSEDesignDesktopSelection* frame = Desktop->Selection();
    ASSERT_TRUE(frame->Visible());
    // The control lies at desktop (48, 38, 108, 78); the frame is 3 larger.
    EXPECT_EQ(frame->BoundsRect(), (TRect{45, 35, 111, 81}));
    // The dotted ring on the frame's inset of 3, which is the control's edge.
    // Dotted: runs of 3 black pixels and 3 gaps take turns along the top edge.
    for (Integer x = 52; x < 66; ++x) {
        const bool black = DesktopPixel(x, 38) == DesktopColour(clBlack);
        // The pixel 3 further on must differ and the one 6 further on must match. That proves a
        // pattern of period 6 without fixing where it starts.
        EXPECT_NE(black, DesktopPixel(x + 3, 38) == DesktopColour(clBlack)) << x;
        EXPECT_EQ(black, DesktopPixel(x + 6, 38) == DesktopColour(clBlack)) << x;
    }
    // Black in either of two neighbouring rows is enough here, since a single row may fall in a
    // gap of the dotted ring.
    EXPECT_EQ(DesktopPixel(48, 45) == DesktopColour(clBlack) || DesktopPixel(48, 46) == DesktopColour(clBlack), true);
    EXPECT_EQ(DesktopPixel(49, 45), DesktopColour(DesktopFixtureControlColor)) << "the inside lets the control show";
    EXPECT_EQ(DesktopPixel(46, 50), DesktopColour(DesktopFixtureFormColor)) << "beside the ring the form shows";
    // A white 7 x 7 point with a black edge at the top-left corner.
    EXPECT_EQ(DesktopPixel(45, 35), DesktopColour(clBlack));
    EXPECT_EQ(DesktopPixel(47, 37), DesktopColour(clWhite));
    // The point covers 45 to 51 across and 35 to 41 down, so this is its last pixel at the
    // opposite corner.
    EXPECT_EQ(DesktopPixel(51, 41), DesktopColour(clBlack));
    // The right middle point, centred on the edge (46 high, centre rounded down).
    EXPECT_EQ(frame->SizingPointBounds(4), (TRect{59, 19, 66, 26}));
    EXPECT_EQ(frame->SizingPointAt({62, 22}), 4);
    // Between the points there is no hit, and -1 says so. Index 0 cannot, as it is a real point.
    EXPECT_EQ(frame->SizingPointAt({30, 22}), -1);
}

TEST_F(TORVOSEDesignDesktopTest, AControlOfFixedHeightHasOnlyTheLeftAndRightPoints)
{
    MakeForm();
    auto* fixed = New<TFixedHeightControl>(nullptr);
    fixed->PlaceInfo()->SetAnchors({akLeft, akTop});
    fixed->PlaceInfo()->Margins()->SetValue(TRect{150, 30, 0, 0});
    fixed->PlaceInfo()->Size()->SetValue(TSize{60, 20});
    fixed->SetParent(Form->Main);
    Desktop->SetSelectedObject(fixed);
    Pump();
    const TORVOSEDesignDesktopSelection* frame = Desktop->Selection();
    // Index 0 is the left middle point and 4 the right middle one. The other points would change
    // the height, which is fixed, so their bounds are empty.
    for (Integer i = 0; i < TORVOSEDesignDesktopSelection::SizingPointCount; ++i)
        EXPECT_EQ(IsEmptyRect(frame->SizingPointBounds(i)), i != 0 && i != 4) << i;
    // The setting acts on the current selection at once, without a new selection or a Pump.
    Desktop->SetAllowUseSizingPoints(false);
    EXPECT_TRUE(IsEmptyRect(frame->SizingPointBounds(0))) << "no sizing points when they are off";
}

TEST_F(TORVOSEDesignDesktopTest, DraggingALeftSizingPointStopsAtTheMinimumWidth)
{
    MakeForm();
    auto* narrow = New<TFixedHeightControl>(nullptr);
    narrow->PlaceInfo()->SetAnchors({akLeft, akTop});
    narrow->PlaceInfo()->Margins()->SetValue(TRect{150, 30, 0, 0});
    narrow->PlaceInfo()->Size()->SetValue(TSize{40, 20});
    narrow->SetParent(Form->Main);
    Desktop->SetSelectedObject(narrow);
    Pump();
    const TRect point = Desktop->Selection()->SizingPointBounds(0);
    // Adding 3 gives the centre of the 7 pixel point. Drag works in screen coordinates, so the
    // frame's own have to be converted.
    const TPoint from = Desktop->Selection()->ClientToScreen({point.Left + 3, point.Top + 3});
    Drag(from, {from.X + 50, from.Y});
    // The control lies from 150 to 190. A left edge moved by 50 would reach 200 and pass the right
    // one. It stops at 170 instead, leaving the minimum width of 20 with the right edge unmoved.
    EXPECT_EQ(narrow->BoundsRect(), (TRect{170, 30, 190, 50}));
}

TEST_F(TORVOSEDesignDesktopTest, AMouseDragMovesTheControlPastTheThresholdOnly)
{
    MakeForm();
    // One pixel each way is too little to count as a drag, so this press only selects the control.
    Drag(FormPoint(50, 40), FormPoint(51, 41));
    EXPECT_EQ(Control->BoundsRect(), (TRect{40, 30, 100, 70})) << "within the drag threshold";
    Advance(1000); // no double click
    Drag(FormPoint(50, 40), FormPoint(80, 65));
    // The control moves by the pointer's whole distance of (30, 25), with the threshold not taken
    // off: 40 + 30 = 70 and 30 + 25 = 55.
    EXPECT_EQ(Control->BoundsRect(), (TRect{70, 55, 130, 95}));
    EXPECT_EQ(Desktop->Selection()->BoundsRect(), (TRect{75, 60, 141, 106})) << "the frame follows";
    // Form point (92, 82) is covered only by the new place, and (45, 35) on the next line only by
    // the old one. Together they show that both areas were repainted.
    EXPECT_EQ(DesktopPixel(100, 90), DesktopColour(DesktopFixtureControlColor));
    EXPECT_EQ(DesktopPixel(8 + 45, 8 + 35), DesktopColour(DesktopFixtureFormColor));
}

// A quick hand: one motion past the threshold, and the messages are handled
// only once the pointer has arrived.
TEST_F(TORVOSEDesignDesktopTest, AQuickDragMovesOrResizesWhatWasPressed)
{
    MakeForm();
    Desktop->SetSelectedObject(Control);
    Pump();
    // The corner is worked out when its case runs and not when the table is built, because the
    // first case has moved the control by then.
    const auto corner = [this] {
        const TRect point = Desktop->Selection()->SizingPointBounds(5);
        return Desktop->Selection()->ClientToScreen({point.Left + 3, point.Top + 3});
    };
    // Each release point lies beside the control.
    const struct {
        const char* Grip;
        std::function<TPoint()> From;
        TRect After;
    } cases[] = {
        {"the control", [this] { return FormPoint(50, 40); }, {100, 70, 160, 110}},
        {"the right bottom sizing point", corner, {100, 70, 220, 150}},
    };
    for (const auto& c : cases) {
        const TPoint from = c.From();
        MoveTo(from);
        Pump();
        // There is no Pump between press and release. When the press is handled the pointer is
        // already at its end point, beside the control, so the drag has to start from where the
        // button went down and not from where the pointer is now.
        Headless().PressButton();
        MoveTo({from.X + 60, from.Y + 40});
        Headless().ReleaseButton();
        Pump();
        // The second case goes on from the first one's result: the control at (100, 70, 160, 110)
        // grows by (60, 40) at its right bottom corner to (220, 150).
        EXPECT_EQ(Control->BoundsRect(), c.After) << c.Grip;
        EXPECT_EQ(Desktop->SelectedObject(), Control) << c.Grip;
        Advance(1000); // no double click
    }
}

TEST_F(TORVOSEDesignDesktopTest, EscapeDuringAMoveOrAResizeRestoresThePlacementExactly)
{
    MakeForm();
    ClickAt(FormPoint(50, 40));
    Pump();
    Advance(1000); // no double click
    // The corner can be taken once for both cases, since each case ends with the control back at
    // its first place.
    const TRect corner = Desktop->Selection()->SizingPointBounds(5);
    const struct {
        const char* Grip;
        TPoint From;
        TRect During;
    } cases[] = {
        {"the control", FormPoint(50, 40), {80, 70, 140, 110}},
        {"the right bottom sizing point", Desktop->Selection()->ClientToScreen({corner.Left + 3, corner.Top + 3}),
         {40, 30, 140, 110}},
    };
    // A copy of the placement is kept as well as the bounds, because different margins and sizes
    // could lead to the same bounds. Cancelling a drag has to bring back the stored values
    // themselves.
    TPYXObjectPtr<TPYXPlaceInfo> before(New<TPYXPlaceInfo>());
    before->Assign(Control->PlaceInfo());
    for (const auto& c : cases) {
        MoveTo(c.From);
        Pump();
        Headless().PressButton();
        Pump();
        MoveTo({c.From.X + 40, c.From.Y + 40});
        Pump();
        // The drag must already have changed the control, or the checks after Escape would prove
        // nothing. Moving by 40 shifts all four edges, while the corner point shifts only the
        // right and bottom ones.
        ASSERT_EQ(Control->BoundsRect(), c.During) << c.Grip;
        // The button is still down here, so Escape cancels the drag. With no drag running the same
        // key would select the control's container.
        Key(VK_ESCAPE);
        EXPECT_EQ(Control->PlaceInfo()->Margins()->Value(), before->Margins()->Value()) << c.Grip;
        EXPECT_EQ(Control->PlaceInfo()->Size()->Value(), before->Size()->Value()) << c.Grip;
        EXPECT_EQ(Control->BoundsRect(), (TRect{40, 30, 100, 70})) << c.Grip;
        // The pointer moves on with the button still held, and the cancelled drag must not pick up
        // again.
        MoveTo({c.From.X + 60, c.From.Y + 50});
        Pump();
        EXPECT_EQ(Control->BoundsRect(), (TRect{40, 30, 100, 70})) << c.Grip << ": the drag is over";
        Headless().ReleaseButton();
        Pump();
        EXPECT_EQ(Desktop->SelectedObject(), Control) << c.Grip << ": the Escape ended the drag, not the selection";
        EXPECT_EQ(Desktop->Selection()->BoundsRect(), (TRect{45, 35, 111, 81})) << c.Grip << ": the frame is back";
        Advance(1000);
    }
}

TEST_F(TORVOSEDesignDesktopTest, ShiftLocksTheDragToItsFirstAxis)
{
    MakeForm();
    MoveTo(FormPoint(50, 40));
    Pump();
    Headless().PressKey(VK_SHIFT);
    Headless().PressButton();
    Pump();
    MoveTo(FormPoint(52, 60)); // mostly vertical
    Pump();
    // The first move of (2, 20) has settled on the vertical axis. Of the whole way of (40, 30)
    // only the 30 counts now: the top goes from 30 to 60 and the left edge stays at 40, although
    // this step is mostly sideways.
    MoveTo(FormPoint(90, 70));
    Pump();
    EXPECT_EQ(Control->BoundsRect(), (TRect{40, 60, 100, 100}));
    // The button goes up before Shift, so the axis is still locked when the drag ends.
    Headless().ReleaseButton();
    Headless().ReleaseKey(VK_SHIFT);
    Pump();
}

TEST_F(TORVOSEDesignDesktopTest, AMoveSnapsToAGuidelineWithinTenPixelsAhead)
{
    MakeForm();
    // A vertical guideline at form x 120 (desktop 128).
    Desktop->CurrentFormGuidelines()->Add(120, sbVertical);
    Pump();
    // The pointer moves by 73, which takes the left edge from 40 to 113. The line at 120 is 7
    // ahead and within reach, so the control goes on to 120.
    Drag(FormPoint(50, 40), FormPoint(123, 40)); // left edge at 113: 7 before the line
    EXPECT_EQ(Control->BoundsRect().Left, 120);
    Advance(1000);
    // The press at 125 is inside the control but clear of the guideline's own three pixels, 119 to
    // 121, which would otherwise take the drag. The control moves by exactly 30.
    Drag(FormPoint(125, 40), FormPoint(155, 40)); // left edge at 150, right edge at 210
    EXPECT_EQ(Control->BoundsRect().Left, 150) << "behind the line nothing snaps";
}

TEST_F(TORVOSEDesignDesktopTest, ArrowKeysMoveAndResizeTheSelectedControl)
{
    MakeForm();
    ClickAt(FormPoint(50, 40));
    Pump();
    // The click has to leave the focus on the desktop, because the keys below are handled there.
    ASSERT_TRUE(Desktop->Focused());
    // Control makes the step 5 pixels instead of 1, and Shift changes the size instead of the
    // place. The bounds carry over from key to key: left 40, 45, then 44; bottom 70, then 71;
    // right 104, then 109 with both modifiers.
    Key(VK_RIGHT, {VK_CONTROL});
    EXPECT_EQ(Control->BoundsRect(), (TRect{45, 30, 105, 70}));
    Key(VK_LEFT);
    EXPECT_EQ(Control->BoundsRect(), (TRect{44, 30, 104, 70}));
    Key(VK_DOWN, {VK_SHIFT});
    EXPECT_EQ(Control->BoundsRect(), (TRect{44, 30, 104, 71}));
    Key(VK_RIGHT, {VK_SHIFT, VK_CONTROL});
    EXPECT_EQ(Control->BoundsRect(), (TRect{44, 30, 109, 71}));
}

TEST_F(TORVOSEDesignDesktopTest, ArrowsWithAModifierMoveTheSelectionFromElsewhereInTheWindow)
{
    MakeForm();
    auto* elsewhere = New<TDesktopShortCutFocusTarget>(Host);
    elsewhere->SetBounds(0, 0, 10, 10);
    elsewhere->SetParent(Host);
    elsewhere->SetTabStop(true);
    Desktop->SetSelectedObject(Control);
    elsewhere->SetFocus();
    Pump();
    // Without this the test would only repeat the case where the desktop has the focus itself.
    ASSERT_FALSE(Desktop->Focused());
    // Through the application's loop, as the program runs.
    auto key = [&](UINT AKey, std::initializer_list<UINT> AModifiers) {
        for (UINT m : AModifiers)
            Headless().PressKey(m);
        Headless().TypeKey(AKey);
        for (UINT m : AModifiers)
            Headless().ReleaseKey(m);
        Application->ProcessMessages();
    };
    key(VK_RIGHT, {VK_CONTROL});
    EXPECT_EQ(Control->BoundsRect(), (TRect{45, 30, 105, 70}));
    key(VK_DOWN, {VK_SHIFT});
    EXPECT_EQ(Control->BoundsRect(), (TRect{45, 30, 105, 71}));
    // Without a modifier the key belongs to whatever has the focus, such as an edit field that
    // moves its caret.
    key(VK_LEFT, {});
    EXPECT_EQ(Control->BoundsRect(), (TRect{45, 30, 105, 71})) << "a plain arrow stays the focused control's";
    Free(elsewhere);
}

TEST_F(TORVOSEDesignDesktopTest, SpaceTogglesTheSelectedControlsVisibility)
{
    MakeForm();
    TComponent* changed = nullptr;
    TEventFunction<TORVOSEDesignDesktopComponentEvent> visibleChanged(
        [&](TObject*, TComponent* AComponent) { changed = AComponent; });
    Desktop->OnVisibleChanged = visibleChanged.Event();
    ClickAt(FormPoint(50, 40));
    Pump();
    Key(VK_SPACE);
    EXPECT_FALSE(Control->Visible());
    // The event names the control that was switched, not the desktop or its container.
    EXPECT_EQ(changed, Control);
    EXPECT_FALSE(Desktop->Selection()->Visible()) << "a hidden control has no frame";
    EXPECT_EQ(DesktopPixel(8 + 50, 8 + 40), DesktopColour(DesktopFixtureFormColor));
    // The control stays selected while it is hidden. Otherwise the second Space would have nothing
    // to show again.
    Key(VK_SPACE);
    EXPECT_TRUE(Control->Visible());
    EXPECT_TRUE(Desktop->Selection()->Visible());
    // The handler is local to this test, so it is taken off before it goes out of scope while the
    // desktop lives on.
    Desktop->OnVisibleChanged = {};
}

TEST_F(TORVOSEDesignDesktopTest, EscapeClimbsFromTheControlToItsContainerAndTheForm)
{
    MakeForm();
    ClickAt(FormPoint(50, 40));
    Pump();
    // No drag is running, so each Escape goes one parent up: from the control to the form's main
    // item, then to the form.
    Key(VK_ESCAPE);
    EXPECT_EQ(Desktop->SelectedObject(), Form->Main);
    Key(VK_ESCAPE);
    EXPECT_EQ(Desktop->SelectedObject(), Form);
}

TEST_F(TORVOSEDesignDesktopTest, TheAllowedObjectTypesDecideWhatAClickSelects)
{
    MakeForm();
    Desktop->SetAllowedObjectTypes({dotLayoutItem});
    ClickAt(FormPoint(50, 40));
    Pump();
    // The click lands on the control, but controls are not allowed, so the selection goes to the
    // nearest parent of an allowed type.
    EXPECT_EQ(Desktop->SelectedObject(), Form->Main) << "the item that holds the control";
    Desktop->SetAllowedObjectTypes({dotControl});
    // This point is on the bare main item, which was selected a moment ago. The null result shows
    // that such a click clears the selection and does not just leave it alone.
    ClickAt(FormPoint(200, 150));
    Pump();
    EXPECT_EQ(Desktop->SelectedObject(), nullptr) << "a layout item selects nothing";
    ClickAt(FormPoint(50, 40));
    Pump();
    EXPECT_EQ(Desktop->SelectedObject(), Control);
}

TEST_F(TORVOSEDesignDesktopTest, AltHidesTheFrameAndLetsClicksReachTheSkin)
{
    MakeForm();
    ClickAt(FormPoint(50, 40));
    Pump();
    // In design mode the skin form must not see the click that selects one of its controls.
    EXPECT_EQ(Form->Presses, 0) << "the desktop took the press";
    Headless().PressKey(VK_MENU);
    Pump();
    EXPECT_TRUE(Desktop->TestMode());
    EXPECT_FALSE(Desktop->Selection()->Visible());
    // In design mode a click here would select the main item. With Alt held it goes to the form,
    // and the selection stays as it was, ready for the frame to come back when Alt is released.
    ClickAt(FormPoint(200, 150));
    Pump();
    EXPECT_EQ(Form->Presses, 1);
    EXPECT_EQ(Desktop->SelectedObject(), Control);
    Headless().ReleaseKey(VK_MENU);
    Pump();
    EXPECT_FALSE(Desktop->TestMode());
    EXPECT_TRUE(Desktop->Selection()->Visible());
}

TEST_F(TORVOSEDesignDesktopTest, TheWheelScrollsTheDesktopAndShiftScrollsSideways)
{
    MakeForm();
    // The form is made larger than the desktop so that there is room to scroll both ways.
    Form->SetBounds(0, 0, 1200, 1000);
    Form->Constraints()->SetMinWidth(1200);
    Form->Constraints()->SetMinHeight(1000);
    Desktop->AdjustLayout();
    Pump();
    MoveTo(FormPoint(300, 300));
    Headless().TurnWheel(-120);
    Pump();
    // One wheel notch of 120 scrolls 8 pixels. That is just the margin, so the form's top moves
    // from 8 to 0.
    EXPECT_EQ(Desktop->ScrollPosition(), (TPoint{0, 8}));
    EXPECT_EQ(Form->Top(), 0);
    Headless().PressKey(VK_SHIFT);
    Headless().TurnWheel(-240);
    Headless().ReleaseKey(VK_SHIFT);
    Pump();
    // Two notches scroll 16 pixels, with Shift to the side, and the vertical position stays at 8.
    EXPECT_EQ(Desktop->ScrollPosition(), (TPoint{16, 8}));
    EXPECT_EQ(Form->Left(), 8 - 16);
    // Ten notches up would be 80 pixels, but only 8 are left, so the position stops at 0. Without
    // Shift the sideways position is not touched.
    Headless().TurnWheel(1200);
    Pump();
    EXPECT_EQ(Desktop->ScrollPosition(), (TPoint{16, 0})) << "not above the top";
}

TEST_F(TORVOSEDesignDesktopTest, SettingsUseTheMainWindowsSection)
{
    TNUXIniFile* ini = New<TNUXIniFile>();
    ini->WriteBool(u"Editor", u"AllowSelectElementsViaRMB", true);
    ini->WriteBool(u"Editor", u"AllowUseShortcuts", false);
    ini->WriteColor(u"Editor", u"GuidelinesColor", 0x0000FF);
    Desktop->ConfigLoad(ini, u"Editor");
    EXPECT_TRUE(Desktop->AllowSelectElementsViaRMB());
    EXPECT_FALSE(Desktop->AllowUseShortcuts());
    // The section has no entry for the sizing points or the desktop colour, so both keep their
    // defaults.
    EXPECT_TRUE(Desktop->AllowUseSizingPoints());
    EXPECT_EQ(Desktop->Color(), TColor(0x515151));
    EXPECT_EQ(Desktop->Guidelines()->Color(), TColor(0x0000FF));
    Free(ini);
    // A new, empty ini shows what ConfigSave writes by itself. The fallbacks passed below, 0 and
    // true, differ from the expected values, so a missing entry fails the test.
    ini = New<TNUXIniFile>();
    Desktop->ConfigSave(ini, u"Editor");
    EXPECT_EQ(ini->ReadColor(u"Editor", u"DesktopColor", 0), 0x515151);
    EXPECT_FALSE(ini->ReadBool(u"Editor", u"AllowUseShortcuts", true));
    Free(ini);
}

} // namespace

namespace {

TEST_F(TORVOSEDesignDesktopTest, TheToolbarHasAButtonPerItemWithAnActionBesideTheFrame)
{
    MakeForm();
    auto* images = New<TImageList>(Host);
    images->SetSize(16, 16);
    auto* edit = New<TAction>(Host);
    auto* bindings = New<TAction>(Host);
    auto* items = New<TORVOSEDesignDesktopQuickAccessToolbarItems>(nullptr);
    items->Add()->SetAction(edit);
    items->Add(); // no action, no button
    items->Add()->SetAction(bindings);
    // The third item becomes the second button, because the item without an action is passed over.
    // Item and button indexes must not be mixed up.
    items->Items(2)->SetImageIndex(1);
    Desktop->SetQuickAccessToolbarImages(images);
    Desktop->SetQuickAccessToolbarItems(items);
    // The desktop keeps items of its own, so the list passed in can be freed right after it is
    // set. Its items are still read at the end of this test.
    Free(items);
    TORVOSEDesignDesktopQuickAccessToolbar* toolbar = Desktop->QuickAccessToolbar();
    ASSERT_EQ(toolbar->ButtonCount(), 2);
    EXPECT_EQ(toolbar->Buttons(1)->ImageIndex(), 1);
    // A button is the 16 pixel image plus 4 pixels, and the buttons stand in one column, so the
    // second one starts at 20.
    EXPECT_EQ(toolbar->Buttons(1)->BoundsRect(), (TRect{0, 20, 20, 40}));
    EXPECT_EQ(toolbar->Width(), 20);
    EXPECT_EQ(toolbar->Height(), 40);
    EXPECT_FALSE(toolbar->Visible()) << "nothing selected";

    Desktop->SetSelectedObject(Control);
    Pump();
    ASSERT_TRUE(toolbar->Visible());
    // The toolbar starts one pixel after the frame's right edge, 111 + 1, and is level with its
    // top at 35.
    EXPECT_EQ(toolbar->BoundsRect(), (TRect{112, 35, 132, 75})) << "right of the frame (45, 35, 111, 81)";
    bindings->SetVisible(false);
    Pump();
    EXPECT_EQ(toolbar->Height(), 20) << "a hidden action's button leaves the column";
    // Freeing an action that is in use must not leave a dangling pointer: the item stays in the
    // list with a null action, and the buttons are made anew without it.
    Free(edit);
    ASSERT_EQ(toolbar->ButtonCount(), 1) << "the freed action's item makes no button";
    EXPECT_EQ(toolbar->Buttons(0)->Action(), bindings);
    EXPECT_EQ(Desktop->QuickAccessToolbarItems()->Items(0)->Action(), nullptr);

    // The toolbar depends on the shortcuts setting as well as on a selection, while the frame
    // depends on the selection alone.
    Desktop->SetAllowUseShortcuts(false);
    EXPECT_FALSE(toolbar->Visible());
    EXPECT_TRUE(Desktop->Selection()->Visible());
}

TEST_F(TORVOSEDesignDesktopTest, ASelectedSceneShowsRedLinesAlongItsBodyAcrossTheDesktop)
{
    MakeForm();
    Desktop->SetSelectedObject(Form);
    Pump();
    EXPECT_FALSE(Desktop->Selection()->Visible()) << "a scene has no frame";
    const uint32_t red = Shown(RGB(255, 0, 0));
    // The form covers 8 to 308 across and 8 to 208 down, so its outermost pixels are 8 and 307,
    // and 8 and 207. The points at 600 and 400 are outside it, where only lines that run on across
    // the desktop can show.
    EXPECT_EQ(DesktopPixel(600, 8), red) << "the top edge runs on";
    EXPECT_EQ(DesktopPixel(600, 207), red);
    EXPECT_EQ(DesktopPixel(8, 400), red);
    EXPECT_EQ(DesktopPixel(307, 400), red);
    EXPECT_EQ(DesktopPixel(600, 100), DesktopColour(TColor(0x515151)));
    Desktop->SetSelectedObject(nullptr);
    Pump();
    EXPECT_EQ(DesktopPixel(600, 8), DesktopColour(TColor(0x515151)));
}

TEST_F(TORVOSEDesignDesktopTest, ASelectedScenesDottedFramesLieOverItsWindowAndLetTheMouseThrough)
{
    MakeForm();
    Form->SetCaptionAreaHeight(20);
    Desktop->SetSelectedObject(Form);
    Pump();
    TORVOSEDesignDesktopSceneFrame* frame = Desktop->SceneFrame();
    ASSERT_TRUE(frame->Visible());
    EXPECT_EQ(frame->BoundsRect(), (TRect{8, 8, 308, 208}));
    // Both frames are given relative to the scene frame, so pixel checks have to add 8.
    EXPECT_EQ(frame->CaptionFrame(), (TRect{0, 0, 300, 20}));
    EXPECT_EQ(frame->SizingFrame(), (TRect{5, 5, 295, 195})) << "shrunk by the sizing width";
    const uint32_t red = Shown(RGB(255, 0, 0));
    // Dotted: along an edge about every other pixel is red.
    auto redAlong = [&](Integer AX0, Integer AY0, Integer ADX, Integer ADY, Integer ACount) {
        Integer count = 0;
        for (Integer i = 0; i < ACount; ++i)
            count += DesktopPixel(AX0 + i * ADX, AY0 + i * ADY) == red;
        return count;
    };
    // The caption frame's bottom row is 8 + 20 - 1 = 27. Half of the 240 pixels should be red,
    // with some room for where the dots begin.
    EXPECT_NEAR(redAlong(20, 27, 1, 0, 240), 120, 6) << "the caption frame's bottom";
    EXPECT_NEAR(redAlong(13, 40, 0, 1, 120), 60, 6) << "the sizing frame's left";
    EXPECT_EQ(redAlong(20, 26, 1, 0, 240), 0) << "beside the lines the form shows";
    EXPECT_EQ(DesktopPixel(150, 100), DesktopColour(DesktopFixtureFormColor));

    // Form point (5, 100) is desktop x 13, right on the sizing frame's left line, so the click
    // would stop there if the frame took the mouse.
    ClickAt(FormPoint(5, 100));
    Pump();
    EXPECT_EQ(Desktop->SelectedObject(), Form->Main) << "a click on a frame line reaches the form";
    EXPECT_FALSE(frame->Visible());
    Desktop->SetSelectedObject(Form);
    Form->SetCaptionAreaHeight(0);
    // The form is already selected when its caption height changes, so the frames have to be
    // worked out anew by hand.
    Desktop->UpdateSelection();
    Pump();
    EXPECT_EQ(frame->CaptionFrame(), TRect{});
    EXPECT_EQ(redAlong(20, 27, 1, 0, 240), 0) << "no caption, no caption frame";
}

TEST_F(TORVOSEDesignDesktopTest, FormsMadeWhileDesigningLieOnTheDesktopAndOnlyTheEditedTreeShows)
{
    MakeForm();
    auto* other = New<TDesktopFixtureForm>(nullptr);
    auto* child = New<TDesktopFixtureForm>(nullptr);
    // The form gets the desktop as its parent without an owner and without being made current.
    EXPECT_EQ(other->Parent(), Desktop) << "as it is made";
    child->SetMasterForm(other);
    other->SetVisible(true);
    child->SetVisible(true);
    // The form is current already. Going through null makes setting it again a real change, after
    // which the visibility of the forms can be checked.
    Desktop->SetCurrentForm(nullptr);
    Desktop->SetCurrentForm(Form);
    EXPECT_TRUE(Form->Visible());
    EXPECT_FALSE(other->Visible());
    EXPECT_FALSE(child->Visible());
    Desktop->SetCurrentForm(other);
    EXPECT_FALSE(Form->Visible());
    EXPECT_TRUE(other->Visible());
    // A child form follows its master, so it shows when the master is the one being edited, though
    // it was never made current itself.
    EXPECT_TRUE(child->Visible());
    // The desktop goes back to its first form before the others are freed, so that it does not
    // hold a freed form as the current one.
    Desktop->SetCurrentForm(Form);
    Free(child);
    Free(other);
}

TEST_F(TORVOSEDesignDesktopTest, BesideAGuidelinesLineTheCursorIsTheSplitCursor)
{
    MakeForm();
    // A horizontal line at desktop y 108, its control 107 to 109.
    Desktop->CurrentFormGuidelines()->Add(100, sbHorizontal);
    Desktop->CurrentFormGuidelines()->Add(200, sbVertical);
    Pump();
    // Row 107 belongs to the guideline's control but not to its line at 108, so the cursor must
    // cover the whole control, which is easier to hit than one pixel.
    const TPoint beside = Desktop->ClientToScreen({150, 107});
    MoveTo(beside);
    Pump();
    EXPECT_EQ(GetCursor(), DefaultCursorHandle(crVSplit));
    // The vertical guideline at 200 has its line at desktop x 208, and 207 is the column beside
    // it.
    MoveTo(Desktop->ClientToScreen({207, 150}));
    Pump();
    EXPECT_EQ(GetCursor(), DefaultCursorHandle(crHSplit));
    // Away from both guidelines neither split cursor may be left over.
    MoveTo(Desktop->ClientToScreen({150, 150}));
    Pump();
    EXPECT_NE(GetCursor(), DefaultCursorHandle(crVSplit));
    EXPECT_NE(GetCursor(), DefaultCursorHandle(crHSplit));
}

TEST_F(TORVOSEDesignDesktopTest, APinnedLeftChildMovesTheMasterRightAndAFreeChildStandsBeside)
{
    MakeForm();
    auto* pinned = New<TDesktopFixtureForm>(nullptr);
    pinned->Constraints()->SetMinWidth(100);
    pinned->Constraints()->SetMinHeight(50);
    pinned->SetMasterForm(Form);
    // The extent of 10 lets the child reach over the master's edge, so it needs 10 pixels less
    // room beside it.
    pinned->Placement()->PinnedToMaster()->SetPortsExtend({10, 0, 0, 0});
    pinned->Placement()->PinnedToMaster()->SetDefaultPort(0);
    pinned->Placement()->PinnedToMaster()->SetPinned(true);
    auto* loose = New<TDesktopFixtureForm>(nullptr);
    loose->SetBounds(0, 0, 80, 60);
    loose->SetMasterForm(Form);
    // The children were attached while the form was current, so it is set again to have the whole
    // tree laid out.
    Desktop->SetCurrentForm(nullptr);
    Desktop->SetCurrentForm(Form);
    Pump();
    // The master makes room for the child at the margin: 8 + 100 - 10 = 98.
    EXPECT_EQ(Form->Left(), 8 + 100 - 10);
    EXPECT_EQ(loose->Parent(), Desktop);
    // A child that is not pinned stands 10 to the right of the master at the top margin, and keeps
    // its size of 80 x 60.
    EXPECT_EQ(loose->BoundsRect(), (TRect{Form->BoundsRect().Right + 10, 8, Form->BoundsRect().Right + 90, 68}));
    // The form is let go as the current one before its children are freed.
    Desktop->SetCurrentForm(nullptr);
    Free(pinned);
    Free(loose);
}

} // namespace

namespace {

TEST_F(TORVOSEDesignDesktopTest, AClickWithAPaletteKindDropsANewControlWithAUniqueName)
{
    MakeForm();
    auto* bar = New<TORVOSEComponentBar>(Host);
    bar->SetParent(Host);
    bar->SetBounds(0, 0, 700, 31);
    bar->SetVisible(false);
    bar->AddComponent(TORVOSEComponentButtonInfo::Class(), 0);
    Desktop->SetComponentBar(bar);
    TORVOSEComponentBarItem* item = nullptr;
    ASSERT_TRUE(bar->FindItemByClass(TPYXButton::StaticClass(), item));
    // The running skin knows the form; "Button" belongs to it elsewhere.
    TSkinOwnerRuntime runtime;
    runtime.FOwner->InsertComponent(Form);
    // This button belongs to the runtime's owner and is not on the form, so a search for a free
    // name that looked only at the form would wrongly offer "Button" again.
    New<TPYXButton>(runtime.FOwner)->SetName(u"Button");
    Control->SetName(u"Button1");
    TEventCounter structure;
    Desktop->OnStructureChanged = structure.Event();

    bar->SetSelected(item);
    ClickAt(FormPoint(150, 100));
    Pump();
    auto* dropped = dynamic_cast<TPYXButton*>(Desktop->SelectedObject());
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(dropped->Name(), u"Button2") << "Button and Button1 are taken";
    EXPECT_EQ(dropped->Parent(), Form->Main);
    EXPECT_EQ(dropped->BoundsRect().Left, 150);
    EXPECT_EQ(dropped->BoundsRect().Top, 100);
    EXPECT_GE(structure.Count, 1);
    EXPECT_EQ(bar->Selected(), nullptr) << "the palette's choice is used once";

    Advance(1000);
    // The palette's choice was used up by the first drop, so this click must not make a second
    // control.
    ClickAt(FormPoint(250, 150));
    Pump();
    EXPECT_EQ(Desktop->SelectedObject(), Form->Main) << "without a kind a click only selects";
    // The two are the fixture's own control and the dropped button.
    EXPECT_EQ(Form->Main->GetControls()->Count(), 2);
    // The counter is local, so the event is cleared before it goes. The form is likewise taken out
    // of the runtime's owner before the runtime ends.
    Desktop->OnStructureChanged = {};
    runtime.FOwner->RemoveComponent(Form);
}

// The visualizations, the formatted text and the tabs land on the form as
// controls of their own class, each at the clicked point.
TEST_F(TORVOSEDesignDesktopTest, TheVisualizationTextAndTabKindsDropOntoTheForm)
{
    StartUnits({&PYXControlsTextUnit, &PYXControlsDisplaysSignalVisualsUnit, &PYXControlsTabControlUnit});
    MakeForm();
    auto* bar = New<TORVOSEComponentBar>(Host);
    bar->SetParent(Host);
    bar->SetBounds(0, 0, 700, 31);
    bar->SetVisible(false);
    const TORVOSEComponentInfoClass kinds[] = {
        TORVOSEComponentTextDisplayExInfo::Class(),    TORVOSEComponentSpectrogramDisplayInfo::Class(),
        TORVOSEComponentSpectrumInfo::Class(),         TORVOSEComponentVisualDisplayInfo::Class(),
        TORVOSEComponentWaveFormDisplayInfo::Class(), TORVOSEComponentTabControlInfo::Class()};
    for (TORVOSEComponentInfoClass kind : kinds)
        bar->AddComponent(kind, 0);
    Desktop->SetComponentBar(bar);
    TSkinOwnerRuntime runtime;
    runtime.FOwner->InsertComponent(Form);

    for (Integer i = 0; i < Integer(std::size(kinds)); ++i) {
        const std::string name = StringToUtf8(kinds[i]->GetHint());
        // The bar got the kinds in the array's order, so the same index fits both. The choice is
        // made in each round because a drop uses it up.
        bar->SetSelected(bar->GetComponentItem(i));
        // Each drop is 20 lower than the last and may land on a control dropped earlier. It still
        // has to become a child of the main item, not of that control.
        ClickAt(FormPoint(150, 60 + i * 20));
        Pump();
        Advance(1000);
        auto* dropped = dynamic_cast<TPYXControl*>(Desktop->SelectedObject());
        ASSERT_NE(dropped, nullptr) << name;
        // The class is compared exactly, since the cast above would let any other skin control
        // through.
        EXPECT_EQ(dropped->ClassType(), kinds[i]->GetControlClass()) << name;
        EXPECT_EQ(dropped->Parent(), Form->Main) << name;
        EXPECT_EQ(dropped->BoundsRect().Left, 150) << name;
        EXPECT_EQ(dropped->BoundsRect().Top, 60 + i * 20) << name;
        // Selecting the main item takes the frame off the dropped control, so that none of its
        // sizing points lies under the next click.
        Desktop->SetSelectedObject(Form->Main);
    }
    // The fixture's own control and the six dropped ones make 7, so no round dropped twice or
    // replaced an earlier control.
    EXPECT_EQ(Form->Main->GetControls()->Count(), 1 + Integer(std::size(kinds)));
    runtime.FOwner->RemoveComponent(Form);
}

} // namespace
