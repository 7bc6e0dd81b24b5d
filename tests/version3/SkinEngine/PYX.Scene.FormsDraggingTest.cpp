// Moving and resizing skin windows with the pointer on the two monitors:
// snapping to other forms, the glued forms that move with the main form, a
// move that ends as a toolbar at a screen edge, a maximized form dragged
// out under the cursor, the resize outline at the minimum and at the work
// area's edge, gluing put back after a reload, and the toolbar menu.
#include <gtest/gtest.h>

#include "platform/rtl/RtlMath.h"
#include "tests/version3/SkinEngine/PYX.Scene.FormsTestSupport.h"
#include "version3/SkinEngine/PYX.Scene.DragImage.h"
#include "version3/NUX/NUX.MUI.h"
#include "version3/SkinEngine/PYX.Scene.FormsDragging.h"
#include "version3/SkinEngine/PYX.Scene.FormsPopup.h"

namespace v3 {
namespace {

using PYXFormDraggingTest = TPlacedFormsTest;

TEST_F(PYXFormDraggingTest, AFormSnapsToAnotherWithinSixPixelsAndNotAtSeven)
{
    struct TCase {
        Integer Gap;
        Integer Left;
    } cases[] = {{6, 300}, {7, 307}, {-6, 300}};
    for (const TCase& c : cases) {
        MakeForm(u"Main", {100, 100, 300, 200});
        TPYXForm* moved = MakeForm(u"Moved", {400, 400, 600, 500});
        // Grabbed at (50, 50); its left edge is brought to the main form's
        // right edge plus the gap, overlapping it vertically.
        DragBy({450, 450}, {300 + c.Gap + 50, 150 + 50});
        EXPECT_EQ(moved->BoundsRect(), Rect(c.Left, 150, c.Left + 200, 250)) << c.Gap;
        EXPECT_EQ(moved->Dragger(), nullptr);
        for (TPYXForm* form : Forms)
            Free(form);
        Forms.clear();
    }
}

TEST_F(PYXFormDraggingTest, TheMainFormCarriesEveryFormTouchingIt)
{
    TPYXForm* main = MakeForm(u"Main", {500, 300, 700, 400});
    TPYXForm* right = MakeForm(u"Right", {700, 300, 800, 400});  // touches the main form
    TPYXForm* below = MakeForm(u"Below", {720, 400, 800, 450});  // touches the right one only
    TPYXForm* apart = MakeForm(u"Apart", {1200, 300, 1300, 400}); // touches none
    TPYXForm* hidden = MakeForm(u"Hidden", {400, 300, 500, 400}, false);

    DragBy({600, 350}, {700, 400});
    EXPECT_EQ(main->BoundsRect(), Rect(600, 350, 800, 450));
    EXPECT_EQ(right->BoundsRect(), Rect(800, 350, 900, 450));
    EXPECT_EQ(below->BoundsRect(), Rect(820, 450, 900, 500));
    EXPECT_EQ(apart->BoundsRect(), Rect(1200, 300, 1300, 400));
    EXPECT_EQ(hidden->BoundsRect(), Rect(400, 300, 500, 400)) << "a hidden form never snaps";

    // Another form than the main one moves alone.
    DragBy({850, 400}, {950, 400});
    EXPECT_EQ(right->BoundsRect(), Rect(900, 350, 1000, 450));
    EXPECT_EQ(below->BoundsRect(), Rect(820, 450, 900, 500));
}

TEST_F(PYXFormDraggingTest, AMoveToAScreenEdgePreviewsAndMakesAToolbar)
{
    TPYXForm* form = MakeForm(u"Bar", {400, 400, 600, 500});
    Headless().MoveMouse({500, 450});
    Pump();
    Headless().PressButton();
    Pump();
    for (const TPoint& P : {TPoint{300, 450}, TPoint{100, 450}, TPoint{3, 450}}) {
        Headless().MoveMouse(ToPOINT(P));
        Pump();
    }
    auto* dragger = dynamic_cast<TPYXFormCustomDragger*>(form->Dragger());
    ASSERT_NE(dragger, nullptr);
    ASSERT_TRUE(dragger->DragImage()->ImageShown()) << "within 5 pixels of the edge";
    EXPECT_EQ(dragger->DragImage()->BoundsRect(), Rect(0, 0, 200, 1040));
    Headless().MoveMouse({100, 450});
    Pump();
    EXPECT_FALSE(dragger->DragImage()->ImageShown()) << "away from the edge";
    Headless().MoveMouse({3, 450});
    Pump();
    Headless().ReleaseButton();
    Pump();

    TPYXFormPlacement* placement = PlacementOf(form);
    ASSERT_TRUE(placement->IsToolbar());
    EXPECT_EQ(placement->ToolBar()->Zone(), (TPYXToolbarZone{0, tsLeft}));
    EXPECT_EQ(form->BoundsRect(), Rect(0, 0, 200, 1040));

    // Dragged off the edge it floats again at its normal size.
    DragBy({100, 500}, {700, 500});
    EXPECT_FALSE(placement->IsToolbar());
    EXPECT_EQ(form->Width(), 200);
    EXPECT_EQ(form->Height(), 100);
}

TEST_F(PYXFormDraggingTest, AFormFreedDuringTheMoveIsNotPlaced)
{
    TPYXForm* form = MakeForm(u"Bar", {400, 400, 600, 500});
    Headless().MoveMouse({500, 450});
    Pump();
    Headless().PressButton();
    Pump();
    Headless().MoveMouse({300, 450});
    Pump();
    Headless().MoveMouse({3, 450});
    Pump();
    ASSERT_NE(form->Dragger(), nullptr);
    std::erase(Forms, form);
    Free(form); // a skin reload while the button is held
    Headless().ReleaseButton();
    Pump();
    EXPECT_EQ(SkinEngineManager()->ToolbarForms()->Count(), 0);
    EXPECT_EQ(SkinEngineManager()->Forms()->Count(), 0);
}

TEST_F(PYXFormDraggingTest, AMaximizedFormIsRestoredUnderTheCursorAtTheSameRelativePoint)
{
    TPYXForm* form = MakeForm(u"Main", {300, 300, 700, 600});
    PlacementOf(form)->Maximize();
    Pump();
    ASSERT_EQ(PlacementOf(form)->GetState(), PYXPlacementMaximized);
    const TRect maximized = form->BoundsRect();
    const TPoint press{maximized.Left + RectWidth(maximized) / 2, maximized.Top + RectHeight(maximized) / 4};
    const TPoint grab{press.X - maximized.Left, press.Y - maximized.Top};

    DragBy(press, {press.X + 100, press.Y + 60});
    EXPECT_EQ(PlacementOf(form)->GetState(), PYXPlacementNormal);
    EXPECT_EQ(form->Width(), 400);
    EXPECT_EQ(form->Height(), 300);
    const TPoint relative{MulDiv(grab.X, 400, RectWidth(maximized)), MulDiv(grab.Y, 300, RectHeight(maximized))};
    EXPECT_EQ(form->Left(), press.X + 100 - relative.X);
    EXPECT_EQ(form->Top(), press.Y + 60 - relative.Y);
}

TEST_F(PYXFormDraggingTest, APressBelowTheDragThresholdMovesNothing)
{
    TPYXForm* form = MakeForm(u"Main", {400, 400, 600, 500});
    DragBy({500, 450}, {504, 447});
    EXPECT_EQ(form->BoundsRect(), Rect(400, 400, 600, 500));
    DragBy({500, 450}, {505, 450});
    EXPECT_EQ(form->BoundsRect(), Rect(405, 400, 605, 500)) << "the threshold reached";
}

TEST_F(PYXFormDraggingTest, ResizingStopsAtTheMinimumAndSnapsToTheWorkArea)
{
    TPYXForm* form = MakeForm(u"Main", {400, 400, 600, 500});
    form->Constraints()->SetMinHeight(80);
    form->Constraints()->SetMinWidth(120);

    // Up from the bottom edge by 50: the outline stops at the minimum, the
    // form keeps its size until the release.
    Headless().MoveMouse({500, 498});
    Pump();
    Headless().PressButton();
    Pump();
    Headless().MoveMouse({500, 470});
    Pump();
    Headless().MoveMouse({500, 448});
    Pump();
    TPYXFormResizeHelper* resize = FormResizeHelper();
    ASSERT_TRUE(resize->Active());
    EXPECT_EQ(resize->Bounds(), Rect(400, 400, 600, 480));
    ASSERT_TRUE(resize->Outline()->ImageShown());
    EXPECT_EQ(resize->Outline()->BoundsRect(), Rect(400, 400, 600, 480));
    EXPECT_EQ(form->BoundsRect(), Rect(400, 400, 600, 500));
    Headless().ReleaseButton();
    Pump();
    EXPECT_FALSE(resize->Active());
    EXPECT_EQ(form->BoundsRect(), Rect(400, 400, 600, 480));

    struct TCase {
        Integer CursorY;
        Integer Bottom;
    } cases[] = {{1034, 1040}, {1031, 1033}, {1040, 1040}}; // the bottom goes 2 below the cursor
    for (const TCase& c : cases) {
        form->SetBoundsRect(Rect(400, 400, 600, 480));
        Pump();
        DragBy({599, 478}, {599 + 30, c.CursorY}); // the bottom-right corner
        EXPECT_EQ(form->BoundsRect(), Rect(400, 400, 630, c.Bottom)) << c.CursorY;
    }
    // Held at the maximum, a snap past it is not taken.
    form->Constraints()->SetMaxHeight(635);
    form->SetBoundsRect(Rect(400, 400, 600, 480));
    Pump();
    FakeNow += 1000;
    Headless().MoveMouse({599, 478});
    Pump();
    Headless().PressButton();
    Pump();
    Headless().MoveMouse({629, 1034});
    Pump();
    EXPECT_EQ(resize->Bounds(), Rect(400, 400, 630, 1035)) << "the outline too";
    Headless().ReleaseButton();
    Pump();
    EXPECT_EQ(form->BoundsRect(), Rect(400, 400, 630, 1035));
}

TEST_F(PYXFormDraggingTest, AFormMovedNearAnEdgeStaysThereWhenTheMonitorShrinks)
{
    TPYXForm* form = MakeForm(u"Main", {1500, 400, 1700, 500});
    DragBy({1600, 450}, {1810, 450}); // 10 pixels from the work area's right edge
    ASSERT_EQ(form->BoundsRect(), Rect(1710, 400, 1910, 500));

    SetMonitors({HeadlessMonitor(1, RECT{0, 0, 960, 1080}, true), SmallMonitor});
    SendMessage(form->WindowHandle(), PYX_WM_NOTIFY, PYXNotifyReanchor, 0);
    EXPECT_EQ(form->BoundsRect(), Rect(755, 400, 955, 500)) << "5 pixels from the right of half the width";
}

TEST_F(PYXFormDraggingTest, GluedFormsArePutBackAgainstTheirPartnersAfterAReload)
{
    TPYXForm* main = MakeForm(u"Main", {500, 300, 700, 400});
    MakeForm(u"Right", {700, 300, 800, 400});
    MakeForm(u"Below", {500, 400, 700, 450});
    TPYXGluedForms glued;
    glued.Initialize(main);
    ASSERT_EQ(glued.Count(), 2);

    // The skin comes again: new forms of the same names, one of them gone.
    for (TPYXForm* form : Forms)
        Free(form);
    Forms.clear();
    TPYXForm* newMain = MakeForm(u"Main", {100, 100, 300, 200});
    TPYXForm* newRight = MakeForm(u"Right", {900, 900, 1000, 1000});
    glued.FixupReferences([](const UnicodeString& AName) { return SkinEngineManager()->Forms()->Find(AName); });
    ASSERT_EQ(glued.Count(), 1) << "the entry of the form that is gone is dropped";
    EXPECT_EQ(glued.GetItem(0)->Form, newRight);
    EXPECT_EQ(glued.GetItem(0)->Kind, gkRightOf);
    glued.FixupBounds();
    EXPECT_EQ(newRight->BoundsRect(), Rect(300, 900, 400, 1000)) << "against the main form's right edge";
    EXPECT_TRUE(glued.Contains(newMain));
}

TEST_F(PYXFormDraggingTest, TheToolbarMenuOffersWhatThePlacementAllows)
{
    StartUnits({&NUXMUIUnit});
    CurrentLocalization()->WriteString(u"Actions", u"Form.DockTo", u"Dock to");
    CurrentLocalization()->WriteString(u"Actions", u"Form.DockToEdges", u"Left|Right|Top|Bottom");
    CurrentLocalization()->WriteString(u"Actions", u"Form.Pin", u"Pin");
    CurrentLocalization()->WriteString(u"Actions", u"Form.DoMaximize", u"Maximize");
    CurrentLocalization()->WriteString(u"Actions", u"Form.Undock", u"Undock");
    TPYXForm* form = MakeForm(u"Main", {400, 400, 600, 500});
    form->Constraints()->SetMaxHeight(300);
    TPYXFormToolBarPopup* popup = FormToolBarPopup();
    popup->SetForm(form);
    popup->BuildMenu();
    // No left and right sides, no maximize with a maximum height.
    TMenuItem* root = popup->Items();
    ASSERT_EQ(root->Count(), 2);
    TMenuItem* dockTo = root->Items(0);
    EXPECT_EQ(dockTo->Caption(), u"Dock to");
    ASSERT_EQ(dockTo->Count(), 4);
    EXPECT_EQ(dockTo->Items(0)->Caption(), u"Top");
    EXPECT_EQ(dockTo->Items(0)->Tag(), tsTop);
    EXPECT_EQ(dockTo->Items(1)->Caption(), u"Bottom");
    EXPECT_TRUE(dockTo->Items(1)->RadioItem());
    EXPECT_FALSE(dockTo->Items(3)->Enabled()) << "no pin outside toolbar mode";
    EXPECT_EQ(root->Items(1)->Caption(), u"Undock");
    EXPECT_TRUE(root->Items(1)->Checked());

    dockTo->Items(1)->Click(); // bottom of the monitor holding the form
    TPYXFormPlacement* placement = PlacementOf(form);
    ASSERT_TRUE(placement->IsToolbar());
    EXPECT_EQ(placement->ToolBar()->Zone(), (TPYXToolbarZone{0, tsBottom}));
    popup->BuildMenu(); // built again for the new state
    dockTo = popup->Items()->Items(0);
    EXPECT_TRUE(dockTo->Items(1)->Checked());
    EXPECT_TRUE(dockTo->Items(3)->Enabled());
    dockTo->Items(3)->Click();
    EXPECT_TRUE(placement->ToolBar()->Pinned());
    popup->Items()->Items(1)->Click();
    EXPECT_FALSE(placement->IsToolbar());
    EXPECT_EQ(form->BoundsRect(), Rect(400, 400, 600, 500));

    // A locked form has no menu at all.
    form->Constraints()->SetMaxHeight(0);
    TPYXForm* master = MakeForm(u"Master", {800, 400, 1000, 500});
    form->SetMasterForm(master);
    placement->PinnedToMaster()->SetPinned(true);
    popup->BuildMenu();
    EXPECT_EQ(popup->Items()->Count(), 0);
    CurrentLocalization()->Clear();
}

} // namespace
} // namespace v3
