// Skin forms on the headless desktop: magnets and glued groups, screen and
// toolbar geometry, anchors and the layout file, pinned ports, dragging and
// resizing with scripted mouse input.
#include <gtest/gtest.h>

#include "NUX/Base/NUX.FileFormats.INI.h"
#include "NUX/UI/NUX.Utils.Desktop.h"
#include "SkinEngine/Runtime/PYX.Scene.Forms.h"
#include "SkinEngine/Runtime/PYX.Scene.Host.h"
#include "platform/classes/Stream.h"
#include "platform/rtl/Geometry.h"
#include "platform/win/DesktopServices.h"
#include "platform/win/SystemSettings.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/Region.h"
#include "platform/win/Layered.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Docking.h"
#include "tests/NUX/UI/UITestSupport.h"
#include "tests/SkinEngine/Runtime/PYX.SceneHostTestSupport.h"

namespace {

// Opaque all over, so that its whole window takes the mouse.
class TPYXOpaqueForm : public TPYXForm {
public:
    using TPYXForm::TPYXForm;

protected:
    // Writes 255 as the fourth byte of each layer pixel, so that the tests can grab a form in its
    // middle as well as near its edges. The colour itself plays no part in them.
    void PaintWindow(HDC DC) override
    {
        TNUXAlphaLayer* layer = Layer();
        for (Integer i = 0; i < layer->Pixels(); ++i)
            layer->Colors()[i] = TRGBQuad{200, 100, 50, 255};
    }
};

// MagnetToRect moves D against a side of S and returns which side it was; mtBottom means that D
// now hangs below S. The distance must be less than 7 px times the scale: at scale 1 a gap of 6
// snaps and 7 does not, at scale 2 a gap of 13 snaps and 14 does not.
TEST(PYXMagnetTest, RectanglesSnapStrictlyWithinTheScaledDistance)
{
    struct Case {
        TRect D;
        TRect S;
        Integer Numerator; // scale numerator over 1
        TPYXFormMagnetType Expected;
        // D after the call. A snap shifts the rectangle and keeps its size: top 206 with height 44
        // becomes 200 to 244. For mtNone it equals D.
        TRect Moved;
    };
    const TRect S{100, 100, 200, 200};
    const Case cases[] = {
        {{100, 206, 200, 250}, S, 1, mtBottom, {100, 200, 200, 244}},   // 6 px below
        {{100, 207, 200, 250}, S, 1, mtNone, {100, 207, 200, 250}},     // 7 px: no
        {{100, 213, 200, 250}, S, 2, mtBottom, {100, 200, 200, 237}},   // 13 px at 200 %
        {{100, 214, 200, 250}, S, 2, mtNone, {100, 214, 200, 250}},
        {{103, 40, 160, 96}, S, 1, mtTop, {100, 44, 157, 100}},         // left edges aligned too
        {{150, 95, 196, 99}, S, 1, mtTop, {154, 96, 200, 100}},        // right edges aligned
        {{205, 120, 260, 150}, S, 1, mtRight, {200, 120, 255, 150}},
        {{40, 150, 96, 205}, S, 1, mtLeft, {44, 145, 100, 200}},       // bottoms aligned
        {{201, 203, 250, 250}, S, 1, mtNone, {201, 203, 250, 250}},     // no overlap along the edge
        {{200, 203, 250, 250}, S, 1, mtBottom, {200, 200, 250, 247}},   // meeting at a corner counts
    };
    for (const Case& c : cases) {
        TNUXScaleFactor scale;
        scale.Assign(c.Numerator, 1);
        // A copy, because MagnetToRect changes its first argument in place and the messages below
        // still print the original position.
        TRect D = c.D;
        EXPECT_EQ(TPYXMagnet::MagnetToRect(D, c.S, &scale), c.Expected) << c.D.Left << "," << c.D.Top;
        EXPECT_EQ(D, c.Moved) << c.D.Left << "," << c.D.Top;
    }
}

// MagnetToEdges gets the position apart from the width and height. At X 3 with width 1915 the left
// edge is 3 px away and the right side, at 1918, is 2 px short of 1920, so X becomes 5. With width
// 100 just the left edge is near and X becomes 0.
TEST(PYXMagnetTest, TheFarEdgeWinsWhenBothAreNear)
{
    TNUXScaleFactor scale;
    TPoint P{3, 500};
    TPYXMagnet::MagnetToEdges(P, 1915, 100, TRect{0, 0, 1920, 1080}, &scale);
    EXPECT_EQ(P.X, 5) << "the right edge";
    P = {3, 500};
    TPYXMagnet::MagnetToEdges(P, 100, 100, TRect{0, 0, 1920, 1080}, &scale);
    EXPECT_EQ(P, (TPoint{0, 500}));
    // X is as near to the left edge as before, but Y 2000 lies below the rectangle's bottom at
    // 1080, so the edge does not attract.
    P = {3, 2000};
    TPYXMagnet::MagnetToEdges(P, 100, 100, TRect{0, 0, 1920, 1080}, &scale);
    EXPECT_EQ(P, (TPoint{3, 2000})) << "off the edge rectangle's rows";
}

// The shadow offsets are the part of the bounds that may hang over the screen. In the first case
// the size is 150 by 200 and the body may end at 1000 and 800, so the bounds end at 1010 and 810
// and start at 860 and 610.
TEST(PYXScreenHelperTest, MakeFullyVisibleKeepsTheBodyOnTheScreen)
{
    const TRect screen{0, 0, 1000, 800};
    const TRect shadow{10, 10, 10, 10};
    EXPECT_EQ(TPYXScreenHelper::MakeFullyVisible(screen, {950, 700, 1100, 900}, shadow), (TRect{860, 610, 1010, 810}));
    EXPECT_EQ(TPYXScreenHelper::MakeFullyVisible(screen, {-50, -50, 50, 50}, shadow), (TRect{-10, -10, 90, 90}));
    // With a width of 1200 on a screen of 1000 both sides cannot fit. The right side is given up
    // and the rectangle starts at 0, while the vertical place, which fits already, stays.
    EXPECT_EQ(TPYXScreenHelper::MakeFullyVisible(screen, {100, 100, 1300, 200}, {}), (TRect{0, 100, 1200, 200}))
        << "wider than the screen: the left edge stays on it";
}

// Zones are measured from the work area, which ends at 1040 on a monitor 1080 high, and the
// distance is inclusive: X 5 is found with a distance of 5, X 6 is not. The bounds take the full
// length of the edge and only the thickness from the given size.
TEST(PYXToolbarHelperTest, ZonesAndStripsFollowTheWorkArea)
{
    struct Case {
        TPoint P;
        bool Found;
        // Compared only when Found is true; the value in the other rows is a filler.
        TPYXFormToolbarPosition Position;
    };
    const Case cases[] = {{{2, 500}, true, tpLeft},   {{1917, 500}, true, tpRight}, {{900, 2}, true, tpTop},
                          {{900, 1037}, true, tpBottom}, {{900, 500}, false, tpLeft}, {{5, 500}, true, tpLeft},
                          {{6, 500}, false, tpLeft}};
    for (const Case& c : cases) {
        TPYXToolbarZone zone;
        EXPECT_EQ(TPYXToolbarHelper::DetectZone(c.P, 5, zone), c.Found) << c.P.X << "," << c.P.Y;
        if (c.Found) {
            EXPECT_EQ(zone.Position, c.Position) << c.P.X << "," << c.P.Y;
        }
    }
    EXPECT_EQ(TPYXToolbarHelper::CalculateBounds({0, tpTop}, {}, tbmFloat, {300, 60}), (TRect{0, 0, 1920, 60}));
    // The offsets push the bounds outwards so that the body meets the edges: with 2 px around, the
    // bottom goes to 1042 and the sides to -2 and 1922. The thickness of 60 includes the offsets,
    // which puts the top at 982.
    EXPECT_EQ(TPYXToolbarHelper::CalculateBounds({0, tpBottom}, {2, 2, 2, 2}, tbmAutoHide, {300, 60}),
              (TRect{-2, 982, 1922, 1042}));
    EXPECT_EQ(TPYXToolbarHelper::CalculateBounds({0, tpBottom}, {2, 2, 2, 2}, tbmFixed, {300, 60}),
              (TRect{0, 1020, 1920, 1080})) << "fixed: the monitor's bounds";
    EXPECT_EQ(TPYXToolbarHelper::CalculateBounds({7, tpRight}, {}, tbmFloat, {50, 60}), (TRect{1870, 0, 1920, 1040}))
        << "an unknown monitor means the primary";
}

// Fixture for tests that need real form windows on the headless desktop. MakeForm records each
// form in Forms and TearDown frees what is still listed, so a test that frees a form by other
// means must take it off the list.
class PYXFormsTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        StartUnits({&NUXUtilsDesktopUnit});
        // The screen helper is read again after the desktop unit has started, so that the geometry
        // in the tests rests on the headless monitor.
        ScreenHelper()->Refresh();
    }
    void TearDown() override
    {
        // The loop walks a copy, so it does not depend on Forms staying unchanged while a form is
        // being freed. The forms go before the base class takes its part of the environment down.
        for (TPYXForm* form : std::vector<TPYXForm*>(Forms))
            Free(form);
        Forms.clear();
        TNUXUITest::TearDown();
    }
    // Makes a form with a minimum size of 50 by 40, numbers that come back in the expected bounds
    // of pinned, resized and newly placed forms. With AShow false the form stays hidden, which the
    // layout tests need to see whether loading changes the visibility.
    TPYXForm* MakeForm(const UnicodeString& AName, const TRect& R, bool AShow = true)
    {
        auto* form = New<TPYXOpaqueForm>(nullptr, 0);
        form->SetName(AName);
        form->SetBoundsRect(R);
        form->Constraints()->SetMinWidth(50);
        form->Constraints()->SetMinHeight(40);
        Forms.push_back(form);
        if (AShow) {
            form->SetVisible(true);
            Pump();
        }
        return form;
    }
    // Replaces the monitors by a single one with the given bounds and work area. The messages are
    // pumped before the screen helper is refreshed; without the refresh the helper could still
    // answer with the former geometry.
    static void SetWorkArea(const RECT& bounds, const RECT& work)
    {
        TMonitorDesc m = THeadlessBackend::DefaultMonitor();
        m.Bounds = bounds;
        m.WorkArea = work;
        Headless().SetMonitors({m});
        Pump();
        ScreenHelper()->Refresh();
    }
    // Plays a whole drag in screen coordinates: press at from, move over the midpoint to the
    // target, release. Each step is pumped on its own, so that the form handles the press before
    // the first move and has a second move to follow once the drag has begun.
    static void DragMouse(const TPoint& from, const TPoint& to)
    {
        Advance(1000); // no double click
        Headless().MoveMouse(POINT{from.X, from.Y});
        Pump();
        Headless().PressButton();
        Pump();
        const TPoint mid{(from.X + to.X) / 2, (from.Y + to.Y) / 2};
        Headless().MoveMouse(POINT{mid.X, mid.Y});
        Pump();
        Headless().MoveMouse(POINT{to.X, to.Y});
        Pump();
        Headless().ReleaseButton();
        Pump();
    }
    // Returns the keys of a section in the order in which ReadKeys reports them, so the callers
    // check the order of writing as well as the names.
    static std::vector<UnicodeString> SectionKeys(TNUXIniFile* ini, const UnicodeString& section)
    {
        std::vector<UnicodeString> keys;
        ini->ReadKeys(section, [&](const UnicodeString& key) { keys.push_back(key); });
        return keys;
    }

    // Forms that TearDown will free. An entry must still be alive at that point, otherwise it
    // would be freed twice.
    std::vector<TPYXForm*> Forms;
};

// A becomes master of B and B of C, so making C the master of A would close a circle. The call is
// refused without an error and A keeps no master; the same holds for A as its own master. Children
// lists direct followers only, so C does not appear under A.
TEST_F(PYXFormsTest, AMasterCannotComeFromItsOwnChain)
{
    TPYXForm* a = MakeForm(u"A", {100, 100, 300, 300});
    TPYXForm* b = MakeForm(u"B", {400, 100, 600, 300});
    TPYXForm* c = MakeForm(u"C", {700, 100, 900, 300});
    b->SetMasterForm(a);
    c->SetMasterForm(b);
    a->SetMasterForm(c);
    EXPECT_EQ(a->MasterForm(), nullptr);
    a->SetMasterForm(a);
    EXPECT_EQ(a->MasterForm(), nullptr);
    EXPECT_EQ(a->Children(), std::vector<TPYXForm*>{b});
}

// Visible is the form's own wish, RealVisible what comes out once the master is taken into
// account. Hiding the master turns off only the child's RealVisible, which lets the child return
// with the master, while a child hidden by its own Visible stays hidden.
TEST_F(PYXFormsTest, ChildrenFollowTheirMastersVisibilityAndAlpha)
{
    TPYXForm* master = MakeForm(u"Master", {100, 100, 300, 300});
    TPYXForm* child = MakeForm(u"Child", {400, 100, 600, 300});
    TPYXForm* hiddenChild = MakeForm(u"Hidden", {700, 100, 900, 300}, false);
    child->SetMasterForm(master);
    hiddenChild->SetMasterForm(master);
    EXPECT_TRUE(child->RealVisible());
    master->SetVisible(false);
    EXPECT_FALSE(child->RealVisible());
    EXPECT_TRUE(child->Visible());
    master->SetVisible(true);
    EXPECT_TRUE(child->RealVisible());
    EXPECT_FALSE(hiddenChild->RealVisible()) << "its own Visible is false";
    master->SetAlphaBlendValue(120);
    EXPECT_EQ(child->AlphaBlendValue(), 120);
    // The child hands out the very animation object of its master, so a change to the fade through
    // either form concerns both.
    EXPECT_EQ(child->AlphaBlendAnimation(), master->AlphaBlendAnimation());

    // The two notifications bracket a skin change. Between them a form without master reports
    // itself as not visible, and the second one brings it back without another call to SetVisible.
    master->Perform(PYX_WM_NOTIFY, PYX_NOTIFY_SKINUNLOADING, 0);
    EXPECT_FALSE(master->RealVisible()) << "while the skin loads a form without master is not visible";
    master->Perform(PYX_WM_NOTIFY, PYX_NOTIFY_SKINLOADINGFINISHED, 0);
    EXPECT_TRUE(master->RealVisible());
}

// The points are relative to the form, which is 200 by 200. Near two edges at once the corner
// wins, as at 1, 1. A band width of 0 turns sizing off even at the outermost pixel.
TEST_F(PYXFormsTest, TheSizingHitTestFollowsTheBandAndTheToolbarEdge)
{
    TPYXForm* form = MakeForm(u"F", {100, 100, 300, 300});
    struct Case {
        TPoint P;
        TPYXFormSizingHitTest Expected;
    };
    const Case cases[] = {{{1, 100}, stLeft},       {{198, 100}, stRight},      {{100, 1}, stTop},
                          {{100, 197}, stBottom},   {{1, 1}, stTopLeft},        {{199, 199}, stBottomRight},
                          {{198, 2}, stTopRight},   {{2, 198}, stBottomLeft},   {{100, 100}, stNone}};
    for (const Case& c : cases)
        EXPECT_EQ(form->GetSizingHitTest(c.P.X, c.P.Y), c.Expected) << c.P.X << "," << c.P.Y;
    form->SetSizingHitTestAreaWidth(0);
    EXPECT_EQ(form->GetSizingHitTest(0, 0), stNone);
    form->SetSizingHitTestAreaWidth(5);
    form->Placement()->MakeToolbar({0, tpLeft});
    ASSERT_EQ(form->Placement()->State(), afwsToolbar);
    // The width is read after MakeToolbar, since the toolbar state sets new bounds. The point lies
    // 2 px inside the right edge, within the band of 5.
    const Integer right = form->Width() - 2;
    EXPECT_EQ(form->GetSizingHitTest(right, 100), stRight) << "a left toolbar widens from its right edge";
    EXPECT_EQ(form->GetSizingHitTest(1, 100), stNone);
    EXPECT_EQ(form->GetSizingHitTest(100, 1), stNone);
}

// StoreBounds notes the edges a form is near together with the distance, measured in the work area
// of that moment; RestoreBounds works out the bounds for the present one. The distance grows with
// the work area, while a form held at one edge keeps its size.
TEST_F(PYXFormsTest, AnchorsKeepAFormAtTheEdgesItWasNear)
{
    SetWorkArea({0, 0, 1000, 800}, {0, 0, 1000, 800});
    TPYXForm* nearRight = MakeForm(u"R", {790, 300, 990, 400});  // 10 px from the right
    TPYXForm* middle = MakeForm(u"M", {400, 300, 500, 400});
    // Near both sides, so both distances are kept and the width gives way: 5 px at each side of
    // 1000 become 10 px at each side of 2000, and the form grows from 990 to 1980.
    TPYXForm* stretched = MakeForm(u"S", {5, 300, 995, 400});
    // The bounds must be stored before the work area changes, as the distances are taken relative
    // to it.
    for (TPYXForm* form : {nearRight, middle, stretched})
        form->Placement()->Anchors()->StoreBounds(form->BoundsRect());
    EXPECT_EQ(nearRight->Placement()->Anchors()->Anchors(), TAnchors{akRight});
    EXPECT_EQ(middle->Placement()->Anchors()->Anchors(), TAnchors{});
    TPYXForm* minimized = MakeForm(u"Min", {790, 100, 990, 200});
    // Stored while the form still has its normal bounds. The anchors are then reapplied in the
    // minimised state, and the result shows once the form is restored: 10 px from the right at
    // 1000 become 20 at 2000.
    minimized->Placement()->Anchors()->StoreBounds(minimized->BoundsRect());
    minimized->SetWindowState(wsMinimized);
    Pump();
    SetWorkArea({0, 0, 2000, 800}, {0, 0, 2000, 800});
    minimized->Placement()->ReapplyAnchors();
    minimized->SetWindowState(wsNormal);
    Pump();
    EXPECT_EQ(minimized->BoundsRect(), (TRect{1780, 100, 1980, 200})) << "a minimised form comes back anchored";
    EXPECT_EQ(nearRight->Placement()->Anchors()->RestoreBounds(nearRight->BoundsRect()), (TRect{1780, 300, 1980, 400}))
        << "10 px on 1000 become 20 on 2000";
    EXPECT_EQ(middle->Placement()->Anchors()->RestoreBounds(middle->BoundsRect()), middle->BoundsRect());
    EXPECT_EQ(stretched->Placement()->Anchors()->RestoreBounds(stretched->BoundsRect()), (TRect{10, 300, 1990, 400}));
    // A work area of 40 px is narrower than the minimum width of 50, so stretching between the two
    // edges gives way to the constraint.
    SetWorkArea({0, 0, 40, 800}, {0, 0, 40, 800});
    EXPECT_EQ(stretched->Placement()->Anchors()->RestoreBounds(stretched->BoundsRect()).Width(), 50)
        << "never below the minimum width";
}

// The first set of forms writes the file and is freed, then forms with the same names read it. The
// name of the form is its section, so the names must match for the entries to be found again.
TEST_F(PYXFormsTest, TheLayoutFileWrittenByOneFormSetIsReadByAnother)
{
    TNUXIniFile ini;
    {
        TPYXForm* main = MakeForm(u"Main", {300, 200, 700, 500});
        // The right side at 1910 is 10 px from the work area's end at 1920. That is what the third
        // place of PositionMagnets and PositionMagnetOffsets holds below; the places run left,
        // top, right, bottom.
        TPYXForm* custom = MakeForm(u"Custom", {1700, 100, 1910, 300});
        custom->SetIsCustomForm(true);
        custom->SetStayOnTop(true);
        main->Placement()->PinnedToMaster()->SetDefaultPortByUser(dhpLeft);
        main->ConfigSave(&ini);
        custom->ConfigSave(&ini);
        EXPECT_EQ(SectionKeys(&ini, u"Main"),
                  (std::vector<UnicodeString>{u"Docked", u"Position", u"StayOnTop", u"ToolbarMode", u"DPI", u"WindowState",
                                              u"DefaultPort", u"PositionMagnets", u"PositionMagnetOffsets",
                                              u"ScreenSize", u"ScreenIndex"}));
        // Counted from 0, the place straight after WindowState. The list for Main above has
        // DefaultPort there and no Visible at all, since Main is not a custom form.
        EXPECT_EQ(SectionKeys(&ini, u"Custom")[6], u"Visible");
        EXPECT_EQ(ini.ReadString(u"Main", u"Position", {}), u"300,200,700,500");
        EXPECT_EQ(ini.ReadString(u"Custom", u"PositionMagnets", {}), u"0,0,1,0");
        EXPECT_EQ(ini.ReadString(u"Custom", u"PositionMagnetOffsets", {}), u"0,0,10,0");
        EXPECT_EQ(ini.ReadString(u"Custom", u"ScreenSize", {}), u"0,0,1920,1040");
        // Freed here so that no two forms share a name when the second set is made. The list is
        // cleared afterwards, because TearDown would free the same forms again.
        for (TPYXForm* form : std::vector<TPYXForm*>(Forms))
            Free(form);
        Forms.clear();
    }
    // Both forms start hidden and with other bounds than the stored ones, so each value checked
    // below must come from the file.
    TPYXForm* main = MakeForm(u"Main", {0, 0, 100, 100}, false);
    TPYXForm* custom = MakeForm(u"Custom", {0, 0, 100, 100}, false);
    custom->SetIsCustomForm(true);
    main->ConfigLoad(&ini);
    custom->ConfigLoad(&ini);
    EXPECT_EQ(main->BoundsRect(), (TRect{300, 200, 700, 500}));
    EXPECT_EQ(main->Placement()->PinnedToMaster()->DefaultPortByUser(), dhpLeft);
    EXPECT_EQ(custom->BoundsRect(), (TRect{1700, 100, 1910, 300}));
    EXPECT_TRUE(custom->StayOnTop());
    EXPECT_TRUE(custom->Visible());
    EXPECT_FALSE(main->Visible()) << "only custom forms keep their visibility";
}

// A section may be incomplete or hold values that cannot be used for scaling. Each form here takes
// what it can from its section and falls back for the rest.
TEST_F(PYXFormsTest, DamagedOrRestrictedLayoutEntriesLoadSafely)
{
    TNUXIniFile ini;
    ini.WriteString(u"Zero", u"Position", u"100,100,400,300");
    // The DPI and the screen size are values to scale by, and a stored 0 gives no ratio. Size and
    // offset are then taken as they stand: 300 by 200, and 100 px from the left edge.
    ini.WriteInteger(u"Zero", u"DPI", 0);
    ini.WriteString(u"Zero", u"PositionMagnets", u"1,0,0,0");
    ini.WriteString(u"Zero", u"PositionMagnetOffsets", u"100,0,0,0");
    ini.WriteString(u"Zero", u"ScreenSize", u"0,0,0,0");
    ini.WriteInteger(u"Max", u"WindowState", 3);
    ini.WriteString(u"Max", u"Position", u"100,100,400,300");
    ini.WriteInteger(u"Big", u"DPI", 192);
    ini.WriteString(u"Big", u"Position", u"100,100,500,300");
    TPYXForm* zero = MakeForm(u"Zero", {0, 0, 100, 100}, false);
    zero->ConfigLoad(&ini);
    EXPECT_EQ(zero->BoundsRect(), (TRect{100, 100, 400, 300})) << "a DPI of 0 keeps the size, a zero screen the offsets";
    TPYXForm* max = MakeForm(u"Max", {0, 0, 100, 100}, false);
    // A maximum width rules out the maximised state, so the stored WindowState is not taken over
    // and the form loads as a normal one.
    max->Constraints()->SetMaxWidth(500);
    max->ConfigLoad(&ini);
    EXPECT_EQ(max->Placement()->State(), afwsNormal) << "a form that cannot be maximised";
    TPYXForm* big = MakeForm(u"Big", {0, 0, 100, 100}, false);
    big->ConfigLoad(&ini);
    // Only the size is converted: 400 by 200 at 192 DPI become 200 by 100 at 96, while the upper
    // left corner stays at 100, 100.
    EXPECT_EQ(big->BoundsRect(), (TRect{100, 100, 300, 200})) << "stored at 192 DPI, read at 96";
    TPYXForm* fresh = MakeForm(u"Fresh", {0, 0, 100, 100}, false);
    fresh->ConfigLoad(&ini);
    // The size is 50 by 40. It is centred on the whole monitor and not on the work area: (1080 -
    // 40) / 2 gives the top of 520, where 1040 would have given 500.
    EXPECT_EQ(fresh->BoundsRect(), (TRect{935, 520, 985, 560})) << "no entry: the minimum size centred";
}

TEST_F(PYXFormsTest, APinnedFormFlipsAtTheScreenEdgeAndHonoursThePreference)
{
    // Pinned forms take their minimum size, stretched along the master.
    TPYXForm* master = MakeForm(u"Master", {1700, 300, 1900, 500});
    // The size of 200 by 100 does not survive pinning. Beside the master the form becomes 50 wide,
    // its minimum, and as high as the master; below or above it becomes 40 high and as wide as the
    // master.
    TPYXForm* pinned = MakeForm(u"Pinned", {0, 0, 200, 100});
    pinned->SetMasterForm(master);
    TPYXFormPlacementPinnedToMaster* pin = pinned->Placement()->PinnedToMaster();
    // As the bounds below show, the ports are 0 for left, 1 for above, 2 for right and 3 for
    // below. On the right the form would span 1900 to 1950, beyond the screen's end at 1920, so it
    // changes to port 0.
    pin->SetDefaultPort(2);
    pin->SetPinned(true);
    EXPECT_EQ(pinned->BoundsRect(), (TRect{1650, 300, 1700, 500})) << "no room on the right: flipped left";
    EXPECT_EQ(pin->CurrentPort(), 0);
    // Allowed to leave the screen, the form goes to its default port at once; the setter places it
    // again without a further call.
    pin->SetPreventExceedScreenEdges(false);
    EXPECT_EQ(pinned->BoundsRect(), (TRect{1900, 300, 1950, 500}));
    master->SetBoundsRect({600, 300, 800, 500});
    // The user's choice replaces the default port of 2, so the form sits left of the master
    // although there is room on the right. It is a choice between the sides and has no say once
    // the default port is above or below.
    pin->SetDefaultPortByUser(dhpLeft);
    EXPECT_EQ(pinned->BoundsRect(), (TRect{550, 300, 600, 500})) << "the user's side, following the master";
    pin->SetDefaultPort(3);
    EXPECT_EQ(pinned->BoundsRect(), (TRect{600, 500, 800, 540})) << "below ignores the preference";
    // The limit of 100 is less than the master's 200, so the form cannot be stretched along it. It
    // keeps its minimum width of 50, not the maximum, and is centred: the master's middle at 700
    // minus 25 gives 675.
    pinned->Constraints()->SetMaxWidth(100);
    pin->SetDefaultPort(1);
    EXPECT_EQ(pinned->BoundsRect(), (TRect{675, 260, 725, 300})) << "a maximum width: centred, not stretched";
    EXPECT_FALSE(pinned->CanMagnetToUs());
    EXPECT_FALSE(pinned->Placement()->CanMove());
}

// Initialize starts at the main form and collects the forms that touch it, then those that touch
// these, each with the form it hangs on. Below touches the main form, Further touches only Below,
// and Apart touches neither and is left out.
TEST_F(PYXFormsTest, GluedFormsFormTheClosureFromTheMainFormAndReattachAfterAReload)
{
    TPYXForm* main = MakeForm(u"Main", {400, 300, 800, 500});
    TPYXForm* below = MakeForm(u"Below", {500, 500, 700, 600});  // at 25 % of the width
    TPYXForm* further = MakeForm(u"Further", {500, 600, 700, 650});
    MakeForm(u"Apart", {1200, 300, 1400, 500});
    TPYXGluedForms glued;
    glued.Initialize(main);
    ASSERT_EQ(glued.Count(), 2);
    EXPECT_EQ(glued.Items(0)->Form(), below);
    EXPECT_EQ(glued.Items(0)->MagnetType(), mtBottom);
    EXPECT_EQ(glued.Items(1)->Form(), further);
    EXPECT_EQ(glued.Items(1)->FormMaster(), below);

    // Move shifts the given form together with the glued ones by an offset, not to a position.
    glued.Move(main, {10, 20});
    EXPECT_EQ(main->BoundsRect(), (TRect{410, 320, 810, 520}));
    EXPECT_EQ(below->BoundsRect(), (TRect{510, 520, 710, 620}));
    EXPECT_EQ(further->BoundsRect(), (TRect{510, 620, 710, 670}));

    main->SetBoundsRect({410, 320, 1210, 620}); // the new skin's main form is larger
    // The entries are matched to forms by name through the callback. Returning nullptr for Further
    // stands for a form that the new skin no longer has.
    glued.FixupReferences([&](const UnicodeString& name) -> TComponent* {
        for (TPYXForm* form : Forms)
            if (form->Name() == name && name != u"Further")
                return form;
        return nullptr;
    });
    ASSERT_EQ(glued.Count(), 1) << "the entry whose form is gone is dropped";
    // Runs after the references are settled, since it places the forms that were found. Below
    // keeps its relative place: 100 of 400 is 25 %, and 25 % of the new width of 800 is 200, so
    // its left side goes to 410 + 200 = 610 and its top to the main form's new bottom at 620.
    glued.FixupBounds();
    EXPECT_EQ(below->BoundsRect(), (TRect{610, 620, 810, 720})) << "below again, at 25 % of the new width";
}

TEST_F(PYXFormsTest, DraggingSnapsToAnotherFormAndDropsAtTheScreenEdgeAsAToolbar)
{
    TPYXForm* still = MakeForm(u"Still", {400, 300, 600, 500});
    TPYXForm* moving = MakeForm(u"Moving", {700, 300, 800, 400});
    // A movement of 3 px across and 4 px up is still taken for a click.
    DragMouse({750, 350}, {747, 346});
    EXPECT_EQ(moving->BoundsRect(), (TRect{700, 300, 800, 400})) << "below the threshold nothing moves";
    // The cursor alone would bring the form to 604, 295. That is 4 px from the other form's right
    // side and 5 px from its top line, both within the magnet distance, so it ends at 600, 300.
    DragMouse({750, 350}, {654, 345});
    EXPECT_EQ(moving->BoundsRect(), (TRect{600, 300, 700, 400})) << "snapped right of the other form, tops aligned";
    EXPECT_EQ(still->BoundsRect(), (TRect{400, 300, 600, 500}));
    // Released 1 px from the right edge, the form becomes a toolbar there, keeping its width of
    // 100 and taking the height of the work area.
    DragMouse({650, 350}, {1919, 500});
    EXPECT_EQ(moving->Placement()->State(), afwsToolbar);
    EXPECT_EQ(moving->Placement()->ToolBar()->Zone().Position, tpRight);
    EXPECT_EQ(moving->BoundsRect(), (TRect{1820, 0, 1920, 1040}));
    // Restore returns to the bounds from before the drag that made the toolbar, not to the place
    // where the form was dropped.
    moving->Placement()->Restore();
    EXPECT_EQ(moving->BoundsRect(), (TRect{600, 300, 700, 400})) << "back to the bounds it had";
}

// A fixed toolbar registers with the system as an application bar, which takes its strip out of
// the work area. Two bars on the same edge show how they line up and how the remaining one moves
// when the other goes.
TEST_F(PYXFormsTest, AFixedToolbarReservesItsEdgeBesideTheOtherBars)
{
    // Asks the system itself, so that the reserved strip is checked independently of the screen
    // helper.
    auto workArea = [] {
        RECT work;
        SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
        return ToRect(work);
    };
    TPYXForm* first = MakeForm(u"First", {300, 300, 400, 500});
    first->SetMagnetRectOffsets({4, 4, 4, 4}); // a shadow around a 92-pixel body
    TPYXForm* second = MakeForm(u"Second", {600, 300, 680, 500});
    first->Placement()->MakeToolbar({0, tpLeft});
    first->Placement()->ToolBar()->SetMode(tbmFixed);
    Pump();
    TPYXFormPlacementToolBar* bar = first->Placement()->ToolBar();
    ASSERT_TRUE(bar->Registered());
    // The form is 100 wide with 4 px of shadow on each side. It hangs out to -4 on the left, and
    // its body from 0 to 92 is what the work area loses.
    EXPECT_EQ(first->BoundsRect(), (TRect{-4, -4, 96, 1044})) << "the body at the edge, the panel left free";
    EXPECT_EQ(workArea(), (TRect{92, 0, 1920, 1040})) << "the work area lost the body's strip";
    EXPECT_NE(GetWindowLongPtr(first->Handle(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);

    second->Placement()->MakeToolbar({0, tpLeft});
    second->Placement()->ToolBar()->SetMode(tbmFixed);
    Pump();
    EXPECT_EQ(second->BoundsRect(), (TRect{92, 0, 172, 1040})) << "beside the first bar";
    EXPECT_EQ(workArea(), (TRect{172, 0, 1920, 1040}));

    // The system proposes another place: the bar keeps its own.
    SetWindowPos(second->Handle(), 0, 500, 500, 300, 300, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(second->BoundsRect(), (TRect{92, 0, 172, 1040}));

    // Leaving the toolbar state gives up the registration, and the pump lets the second bar handle
    // the notice of the change. It then moves from 92 to 0 and keeps its width of 80.
    first->Placement()->Restore();
    Pump();
    EXPECT_FALSE(bar->Registered());
    EXPECT_EQ(first->BoundsRect(), (TRect{300, 300, 400, 500}));
    EXPECT_EQ(GetWindowLongPtr(first->Handle(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0) << "its own style again";
    EXPECT_EQ(second->BoundsRect(), (TRect{0, 0, 80, 1040})) << "told, the other bar moved out to the edge";

    // Hiding does not end the toolbar state: the form only gives up its registration and takes it
    // again when it is shown.
    second->SetVisible(false);
    Pump();
    EXPECT_FALSE(second->Placement()->ToolBar()->Registered()) << "a hidden bar gives its edge back";
    EXPECT_EQ(workArea(), (TRect{0, 0, 1920, 1040}));
    second->SetVisible(true);
    Pump();
    EXPECT_TRUE(second->Placement()->ToolBar()->Registered());
    EXPECT_EQ(workArea(), (TRect{80, 0, 1920, 1040}));
}

TEST_F(PYXFormsTest, AFixedToolbarTheSystemTurnsDownTakesItsStrip)
{
    TPYXForm* form = MakeForm(u"F", {300, 300, 400, 500});
    APPBARDATA data;
    data.hWnd = form->Handle();
    // The test registers the form's window itself. The system accepts a window only once, so the
    // form's own attempt must fail.
    ASSERT_EQ(SHAppBarMessage(ABM_NEW, &data), 1u); // taken already: the form's registration fails
    form->Placement()->MakeToolbar({0, tpRight});
    form->Placement()->ToolBar()->SetMode(tbmFixed);
    EXPECT_FALSE(form->Placement()->ToolBar()->Registered());
    EXPECT_EQ(form->Placement()->ToolBar()->Mode(), tbmFixed);
    // Without a registration the form still becomes a fixed toolbar, but on the monitor's full
    // height of 1080 instead of the 1040 of the work area.
    EXPECT_EQ(form->BoundsRect(), (TRect{1820, 0, 1920, 1080})) << "the monitor's strip";
    // Takes back the registration made by the test, as the form does not regard it as its own.
    SHAppBarMessage(ABM_REMOVE, &data);
}

TEST_F(PYXFormsTest, ResizingStopsAtTheMinimumAndSnapsToTheScreenBottom)
{
    TPYXForm* form = MakeForm(u"F", {300, 300, 500, 500});
    // Grabbed 2 px above the bottom side, which therefore follows at 1037. That is 3 px from the
    // end of the work area and snaps to 1040.
    DragMouse({400, 498}, {400, 1035});
    EXPECT_EQ(form->BoundsRect(), (TRect{300, 300, 500, 1040})) << "within 7 px of the work area's bottom";
    // The cursor would take the bottom side above the form's top. The top stays at 300 and the
    // height stops at 40.
    DragMouse({400, 1038}, {400, 100});
    EXPECT_EQ(form->BoundsRect(), (TRect{300, 300, 500, 340})) << "the minimum height";
    form->Constraints()->SetMaxWidth(260);
    // Y 320 is the middle of the 40 px that are left, away from the corners, so just the right
    // side is dragged. It would reach 902 and stops at 300 + 260.
    DragMouse({498, 320}, {900, 320});
    EXPECT_EQ(form->BoundsRect(), (TRect{300, 300, 560, 340})) << "the maximum width";
}

TEST_F(PYXFormsTest, AWheelNothingTakesGoesOnToTheMaster)
{
    TPYXForm* master = MakeForm(u"M", {100, 100, 300, 300});
    TPYXForm* child = MakeForm(u"C", {400, 100, 500, 200});
    std::vector<LPARAM> reached;
    // The hook runs before the form's own handling when ABefore is true. Returning true marks the
    // message as dealt with, so the Result set here is what the sender gets.
    master->HookAdd([&](TMessage& AMessage, bool ABefore) {
        if (!ABefore || AMessage.Msg != WM_MOUSEWHEEL)
            return false;
        reached.push_back(AMessage.LParam);
        AMessage.Result = 1;
        return true;
    });
    // Without a master nobody takes the wheel and the answer is 0. The same message below, sent
    // once the master is set, comes back with the hook's 1.
    EXPECT_EQ(SendMessage(child->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(450, 150)), 0);
    child->SetMasterForm(master);
    EXPECT_EQ(SendMessage(child->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(450, 150)), 1);
    EXPECT_EQ(reached, std::vector<LPARAM>{MAKELPARAM(450, 150)}) << "the same screen point";
}

TEST_F(PYXFormsTest, TheAlphaFadeReachesItsTargetIn200Milliseconds)
{
    TPYXForm* form = MakeForm(u"F", {300, 300, 500, 500});
    TPYXFormAlphaBlendAnimation* fade = form->AlphaBlendAnimation();
    fade->SetBehavior({aboAnimation});
    fade->SetEnabled(true);
    EXPECT_EQ(fade->TargetAlpha(), 255) << "100 %";
    // Lowers the percentage the fade aims at. The target follows when Update is called.
    struct THalfHost : TPYXTestSceneHost {
        Integer AlphaBlendPercentage() override { return 50; }
    } half;
    fade->Update();
    EXPECT_EQ(fade->TargetAlpha(), 135);
    // After 100 ms the fade is under way, strictly between start and target. A further 150 ms go
    // past its end at 200 ms, where it must stand exactly on the target and have stopped.
    Advance(100);
    EXPECT_GT(form->AlphaBlendValue(), 135);
    EXPECT_LT(form->AlphaBlendValue(), 255);
    Advance(150);
    EXPECT_EQ(form->AlphaBlendValue(), 135);
    EXPECT_FALSE(fade->Running());
    // Without aboAnimation in the set a change of alpha needs no time, and an active application
    // turns the transparency off: the value is 255 straight after the call.
    fade->SetBehavior({aboDisableIfActive});
    fade->ActivateApp(true);
    EXPECT_EQ(form->AlphaBlendValue(), 255) << "without animation at once";
}

// A clock that moves on 5 ms at every look, and a timer that frees the form
// whose slide runs.
UInt64 PYXFormsSteppingClock()
{
    // The slide runs to its end inside one call, during which no test code can advance the time.
    // At 5 ms a look, 250 ms have passed after 50 looks.
    FakeNow += 5;
    return FakeNow;
}
// A global, because a timer procedure is handed no pointer of the caller's own. It also tells the
// test whether the timer fired, as FreeAndNil leaves it null.
TPYXForm* GPYXFormToFree = nullptr;
void PYXFormsFreeOnTimer(HWND wnd, UINT, UINT_PTR id, DWORD)
{
    // Stopped first, so that the timer fires once and cannot come back for a form that is gone.
    KillTimer(wnd, id);
    FreeAndNil(GPYXFormToFree);
}

// RunShowHideAnimation returns when the slide is over, and messages and timers are handled
// meanwhile. A handler may therefore free the form in the middle of it, and the loop has to notice
// that before it touches the form again.
TEST_F(PYXFormsTest, ASlideStepsTheContentOffsetAndStopsWhenAHandlerFreesTheForm)
{
    Headless().SetComposited(true);
    TPYXForm* form = MakeForm(u"Sliding", {300, 300, 500, 400}, false);
    Forms.clear(); // freed by the timer below
    SetTimerClock(PYXFormsSteppingClock);
    // Showing ends with the content at its normal place, an offset of 0, 0.
    form->RunShowHideAnimation(true, lwaScrollTop, 250);
    EXPECT_TRUE(form->RealVisible());
    EXPECT_EQ(form->ContentOffset(), (TPoint{0, 0}));

    GPYXFormToFree = form;
    TForm* timerHost = MakeHost(10, 10);
    // The timer belongs to another window, so it does not hang on the handle of the form that it
    // frees. At 20 ms it is due early in the slide of 250 ms.
    SetTimer(timerHost->Handle(), 7, 20, PYXFormsFreeOnTimer);
    // From here on form points to a freed object; the check that follows uses only the global.
    form->RunShowHideAnimation(false, lwaScrollTop, 250); // must not touch the freed form
    EXPECT_EQ(GPYXFormToFree, nullptr);
    // The usual clock and the desktop state are put back, as later tests count on a time that
    // moves only when they advance it.
    SetTimerClock(FakeClock);
    Headless().SetComposited(false);
}


// --- docking, drag previews, the resize frame, the float arrow, the form menu -------

// A dock site that takes a form into its host's window at a fixed place.
class TPYXTestDockSite : public TInterfacedObject, public virtual IPYXDockSite {
public:
    // APlace is in the host's content coordinates. The host is held by a plain pointer and must
    // outlive the site.
    TPYXTestDockSite(TPYXForm* AHost, const TRect& APlace) : FHost(AHost), FPlace(APlace) {}
    void DockForm(TPYXForm* AForm) override
    {
        // Docked first and placed second: once the form has its parent, the bounds count from the
        // host's content and no longer from the screen.
        ManualDock(AForm, FHost);
        AForm->SetBoundsRect(FPlace);
    }
    // The same place in screen coordinates, which the drag preview uses. For a host at 400, 300
    // the place 20, 20, 220, 120 becomes 420, 320, 620, 420.
    TRect GetScreenRect() override
    {
        const TPoint origin = FHost->ContentToScreen({FPlace.Left, FPlace.Top});
        return {origin.X, origin.Y, origin.X + FPlace.Width(), origin.Y + FPlace.Height()};
    }
    TPYXForm* GetHostForm() override { return FHost; }
    bool GetInitialDocked() override { return true; }
    void SetHighlighted(bool AValue) override { Highlights.push_back(AValue); }

    // One entry for each call, in order, so a test sees both that the highlight came on and that
    // it was taken back.
    std::vector<bool> Highlights;

private:
    TPYXForm* FHost;
    TRect FPlace;
};

// Offers one dock site to every other form.
class TPYXHostForm : public TPYXOpaqueForm {
public:
    using TPYXOpaqueForm::TPYXOpaqueForm;
    // Answers with the same site whoever asks; without a site it returns false and leaves the
    // pointer empty.
    bool GetDockSite(TPYXForm* AChildForm, TComPtr<IPYXDockSite>& ADockSite) override
    {
        ADockSite = Site;
        return Site != nullptr;
    }
    // Holds a reference to the site, whose pointer back to the host holds none, so the two do not
    // keep each other alive.
    TComPtr<IPYXDockSite> Site;
    TPYXTestDockSite* SiteObject() { return dynamic_cast<TPYXTestDockSite*>(Site.Get()); }
};

class PYXFormsDockingTest : public PYXFormsTest {
protected:
    TPYXHostForm* MakeHostForm(const TRect& R)
    {
        auto* form = New<TPYXHostForm>(nullptr, 0);
        form->SetName(u"Host");
        form->SetBoundsRect(R);
        Forms.push_back(form);
        // Set after the form exists, as the site needs the host's pointer, and before the form is
        // shown.
        form->Site = MakeCom<TPYXTestDockSite>(form, TRect{20, 20, 220, 120});
        form->SetVisible(true);
        Pump();
        return form;
    }
    // The engine notifications a form's hooks see.
    static std::shared_ptr<std::vector<WPARAM>> RecordNotifications(TPYXForm* AForm)
    {
        // Shared between the test and the hook. The form is freed in TearDown, after the test's
        // own variables are gone, and the hook may still be called until then.
        auto codes = std::make_shared<std::vector<WPARAM>>();
        AForm->HookAdd([codes](TMessage& AMessage, bool ABefore) {
            if (ABefore && AMessage.Msg == PYX_WM_NOTIFY &&
                (AMessage.WParam == PYX_NOTIFY_DOCKING || AMessage.WParam == PYX_NOTIFY_DOCKED))
                codes->push_back(AMessage.WParam);
            // The hook only listens; returning false lets the form handle the notification as
            // usual.
            return false;
        });
        return codes;
    }
    // Mouse input straight to a form's window procedure, the cursor where
    // the screen point is (a docked form's window lets the mouse through).
    static void PressAt(TPYXForm* AForm, const TPoint& AScreen)
    {
        Advance(1000);
        Headless().MoveMouse(POINT{AScreen.X, AScreen.Y});
        // The message carries content coordinates while the cursor is set in screen coordinates,
        // so both describe the same point.
        const TPoint P = AForm->ScreenToContent(AScreen);
        AForm->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(P.X, P.Y));
    }
    static void MoveTo(TPYXForm* AForm, const TPoint& AScreen, bool AButton = true)
    {
        Headless().MoveMouse(POINT{AScreen.X, AScreen.Y});
        const TPoint P = AForm->ScreenToContent(AScreen);
        AForm->Perform(WM_MOUSEMOVE, AButton ? MK_LBUTTON : 0, MAKELPARAM(P.X, P.Y));
    }
    // Does not move the cursor itself: AScreen must be the point of the last MoveTo, or the
    // message and the cursor would disagree.
    static void ReleaseAt(TPYXForm* AForm, const TPoint& AScreen)
    {
        const TPoint P = AForm->ScreenToContent(AScreen);
        AForm->Perform(WM_LBUTTONUP, 0, MAKELPARAM(P.X, P.Y));
        Pump();
    }
    // Null when no drag is running, which the tests use to check that a press has begun one.
    static TPYXFormCustomDragger* DraggerOf(TPYXForm* AForm) { return dynamic_cast<TPYXFormCustomDragger*>(AForm->Dragger()); }
};

// Follows one form through a full round: docked by call, pulled out, dropped over the host, and
// pulled out again at another scale. Docking and floating each send the same pair of
// notifications, DOCKING before and DOCKED after.
TEST_F(PYXFormsDockingTest, ADockedFormIsPulledOutToTheDropPlaceAndDocksBackOverTheHighlightedSite)
{
    TPYXHostForm* host = MakeHostForm({400, 300, 800, 600});
    TPYXForm* child = MakeForm(u"Child", {1000, 300, 1200, 400});
    auto codes = RecordNotifications(child);
    child->DockToDockSite(host->Site.Get());
    ASSERT_TRUE(child->Docked());
    EXPECT_EQ(child->Parent(), host);
    EXPECT_EQ(HostDockSite(child), host);
    EXPECT_EQ(*codes, (std::vector<WPARAM>{PYX_NOTIFY_DOCKING, PYX_NOTIFY_DOCKED}));
    EXPECT_EQ(child->ContentToScreen({0, 0}), (TPoint{420, 320}));

    // Grabbed 50, 40 inside; the form stays docked while the preview follows.
    PressAt(child, {470, 360});
    ASSERT_NE(DraggerOf(child), nullptr);
    EXPECT_NE(dynamic_cast<TPYXFormDraggerDocked*>(child->Dragger()), nullptr);
    MoveTo(child, {1300, 700});
    MoveTo(child, {1310, 710});
    TPYXFormCustomDragger* dragger = DraggerOf(child);
    ASSERT_NE(dragger->DragZone(), nullptr);
    EXPECT_TRUE(dragger->DragZone()->ImageShown());
    // The grip of 50, 40 is kept: the cursor at 1310, 710 puts the corner at 1260, 670, with the
    // form's 200 by 100.
    EXPECT_EQ(dragger->DragZone()->BoundsRect(), (TRect{1260, 670, 1460, 770})) << "the form's size under the cursor";
    EXPECT_TRUE(child->Docked());
    // The preview lies under the cursor during the whole drag. HTTRANSPARENT keeps it from
    // catching the mouse that the window below should get.
    EXPECT_EQ(SendMessage(dragger->DragZone()->Handle(), WM_NCHITTEST, 0, MAKELPARAM(1300, 700)), HTTRANSPARENT);
    codes->clear();
    ReleaseAt(child, {1310, 710});
    EXPECT_FALSE(child->Docked());
    EXPECT_EQ(HostDockSite(child), nullptr);
    EXPECT_EQ(child->BoundsRect(), (TRect{1260, 670, 1460, 770}));
    EXPECT_EQ(*codes, (std::vector<WPARAM>{PYX_NOTIFY_DOCKING, PYX_NOTIFY_DOCKED}));
    EXPECT_TRUE(child->RealVisible());

    // Floating, dragged over the host: its site lights up and takes the form.
    Advance(1000);
    Headless().MoveMouse(POINT{1300, 700});
    Pump();
    Headless().PressButton();
    Pump();
    Headless().MoveMouse(POINT{1000, 600});
    Pump();
    // The point lies over the host but below the site's place, which ends at 420. Being over the
    // host form is enough, as the host is asked for its site.
    Headless().MoveMouse(POINT{600, 450});
    Pump();
    EXPECT_EQ(host->SiteObject()->Highlights, std::vector<bool>{true});
    // Fetched anew, since the dragger from the first drag does not serve this one.
    dragger = DraggerOf(child);
    ASSERT_NE(dragger, nullptr);
    EXPECT_EQ(dragger->HighlightedDockSite(), host->Site.Get());
    EXPECT_EQ(dragger->HighlightedDockSitePrevBounds(), host->BoundsRect());
    ASSERT_NE(dragger->DragZone(), nullptr);
    EXPECT_EQ(dragger->DragZone()->BoundsRect(), (TRect{420, 320, 620, 420})) << "the site's place on the screen";
    Headless().ReleaseButton();
    Pump();
    EXPECT_TRUE(child->Docked());
    EXPECT_EQ(child->Parent(), host);
    EXPECT_EQ(host->SiteObject()->Highlights, (std::vector<bool>{true, false}));

    // Where the skin is laid out at twice the monitor's DPI the preview and
    // the floated form are twice the docked size.
    struct TDoubleHost : TPYXSceneHost {
        void CalculateScaling(Integer ADPI, Integer& ATargetDPI, Integer& ANumerator, Integer& ADenominator) override
        {
            ATargetDPI = ADPI * 2;
            ANumerator = ADenominator = 1;
        }
    } doubled;
    // The scene host is a local object, so it must be taken out again before the test ends.
    PYXSetSceneHost(&doubled);
    PressAt(child, {470, 360});
    MoveTo(child, {1000, 500});
    MoveTo(child, {1010, 510});
    ASSERT_NE(DraggerOf(child), nullptr);
    ASSERT_NE(DraggerOf(child)->DragZone(), nullptr);
    // Only the size is doubled, from 200 by 100 to 400 by 200. The grip stays at 50, 40, so the
    // corner is at 1010 - 50 and 510 - 40.
    EXPECT_EQ(DraggerOf(child)->DragZone()->BoundsRect(), (TRect{960, 470, 1360, 670}));
    ReleaseAt(child, {1010, 510});
    PYXSetSceneHost(nullptr);
    EXPECT_FALSE(child->Docked()); // a host would free the forms docked in it
    EXPECT_EQ(child->BoundsRect(), (TRect{960, 470, 1360, 670}));
}

// Near an edge the preview shows the strip the toolbar would take, while the form itself goes on
// following the cursor. Moving away hides the preview, and a release there leaves an ordinary
// move.
TEST_F(PYXFormsDockingTest, APreviewShowsOnlyForEdgesTheFormSupportsAndAFreeDropLeavesTheFormWhereItMoved)
{
    TPYXForm* form = MakeForm(u"F", {700, 300, 800, 400});
    Advance(1000);
    Headless().MoveMouse(POINT{750, 350});
    Pump();
    Headless().PressButton();
    Pump();
    Headless().MoveMouse(POINT{1300, 350});
    Pump();
    Headless().MoveMouse(POINT{1918, 350});
    Pump();
    TPYXFormCustomDragger* dragger = DraggerOf(form);
    ASSERT_NE(dragger, nullptr);
    ASSERT_NE(dragger->DragZone(), nullptr);
    EXPECT_TRUE(dragger->DragZone()->ImageShown());
    EXPECT_EQ(dragger->DragZone()->BoundsRect(), (TRect{1820, 0, 1920, 1040})) << "the right toolbar's strip";
    EXPECT_TRUE(dragger->DragZone()->AlphaBlend());
    EXPECT_EQ(dragger->DragZone()->AlphaBlendValue(), 150);
    Headless().MoveMouse(POINT{1000, 350});
    Pump();
    EXPECT_FALSE(dragger->DragZone()->ImageShown()) << "away from the edge";
    Headless().ReleaseButton();
    Pump();
    EXPECT_EQ(form->Placement()->State(), afwsNormal);
    EXPECT_EQ(form->BoundsRect(), (TRect{950, 300, 1050, 400})) << "it moved with the cursor, nothing more";

    // A toolbar at a side takes the full height of 1040, which a form limited to 120 cannot have,
    // so the same drag must not offer the right edge.
    form->Constraints()->SetMaxHeight(120);
    Advance(1000);
    Headless().MoveMouse(POINT{1000, 350});
    Pump();
    Headless().PressButton();
    Pump();
    Headless().MoveMouse(POINT{1500, 350});
    Pump();
    Headless().MoveMouse(POINT{1918, 350});
    Pump();
    dragger = DraggerOf(form);
    ASSERT_NE(dragger, nullptr);
    // Both outcomes count: no preview window was made, or there is one that stays hidden.
    EXPECT_TRUE(!dragger->DragZone() || !dragger->DragZone()->ImageShown())
        << "with a maximum height no side toolbar";
    Headless().ReleaseButton();
    Pump();
    EXPECT_EQ(form->Placement()->State(), afwsNormal);
}

// While the button is down only a frame changes size; the form gets its new bounds at the release.
TEST_F(PYXFormsDockingTest, TheResizeFrameShowsTheNewBodyUntilTheButtonIsReleased)
{
    TPYXForm* form = MakeForm(u"F", {300, 300, 500, 500});
    form->SetMagnetRectOffsets({4, 4, 4, 4});
    Advance(1000);
    // The shadow of 4 px puts the body's bottom at 496, so Y 494 is 2 px inside the body. Moving
    // by 106 takes the bounds to 606 and the body, which the frame shows, to 602.
    Headless().MoveMouse(POINT{400, 494});
    Pump();
    Headless().PressButton();
    Pump();
    Headless().MoveMouse(POINT{400, 600});
    Pump();
    TPYXFormResizeHelper& resize = TPYXFormResizeHelper::Instance();
    ASSERT_EQ(resize.Form(), form);
    TPYXDragImage* frame = resize.SizeImage();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->ImageShown());
    EXPECT_FALSE(frame->DockZone());
    EXPECT_EQ(frame->BoundsRect(), (TRect{304, 304, 496, 602})) << "the body of the new bounds";
    EXPECT_EQ(form->BoundsRect(), (TRect{300, 300, 500, 500})) << "the form itself waits for the release";
    // GetWindowRgn copies into an existing region, so an empty one is made first; the test owns it
    // and deletes it below.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(frame->Handle(), region), ERROR);
    EXPECT_TRUE(PtInRegion(region, 1, 100)) << "the border";
    EXPECT_FALSE(PtInRegion(region, 50, 100)) << "hollow inside";
    DeleteObject(region);
    Headless().ReleaseButton();
    Pump();
    EXPECT_EQ(resize.SizeImage(), nullptr);
    EXPECT_EQ(form->BoundsRect(), (TRect{300, 300, 500, 606}));
}

// Commands are told apart by Tag, and the checks and enabled states are set when the menu is
// built. The test therefore builds it again after a click before it reads them.
TEST_F(PYXFormsDockingTest, TheFormMenuOffersThePlacementCommandsTheFormAllows)
{
    TPYXForm* form = MakeForm(u"F", {300, 300, 500, 500});
    TPYXFormToolBarPopup* menu = form->FormMenu();
    menu->BuildMenu();
    TMenuItem* root = menu->Items();
    ASSERT_EQ(root->Count(), 5);
    TMenuItem* dock = root->Items(0);
    EXPECT_EQ(dock->Tag(), -1);
    std::vector<NativeInt> tags;
    for (Integer i = 0; i < dock->Count(); ++i)
        tags.push_back(dock->Items(i)->Tag());
    // The first four entries are the edges. The last three are the toolbar's modes, which have
    // nothing to act on while the form is in its normal state.
    EXPECT_EQ(tags, (std::vector<NativeInt>{0, 1, 2, 3, 0, 9, 7, 8}));
    EXPECT_FALSE(dock->Items(5)->Enabled()) << "the modes only in toolbar state";
    EXPECT_EQ(root->Items(1)->Tag(), 5);
    EXPECT_EQ(root->Items(2)->Tag(), 10);
    EXPECT_TRUE(root->Items(2)->Checked()) << "normal state";
    EXPECT_EQ(root->Items(4)->Tag(), 6);

    dock->Items(1)->Click(); // the right edge
    EXPECT_EQ(form->Placement()->State(), afwsToolbar);
    EXPECT_EQ(form->Placement()->ToolBar()->Zone().Position, tpRight);
    menu->BuildMenu();
    // Fetched again after BuildMenu, because the submenu from the earlier build may no longer
    // exist.
    dock = menu->Items()->Items(0);
    EXPECT_TRUE(dock->Items(1)->Checked());
    EXPECT_TRUE(dock->Items(6)->Checked()) << "auto-hide";
    dock->Items(7)->Click();
    EXPECT_EQ(form->Placement()->ToolBar()->Mode(), tbmFixed);
    menu->BuildMenu();
    menu->Items()->Items(4)->Click();
    EXPECT_TRUE(form->StayOnTop());
    // The entry that was checked in the normal state now ends the toolbar state and brings back
    // the bounds from before it.
    menu->Items()->Items(2)->Click();
    EXPECT_EQ(form->Placement()->State(), afwsNormal);
    EXPECT_EQ(form->BoundsRect(), (TRect{300, 300, 500, 500}));

    // Pinned: neither edges nor maximising, so no restore either.
    TPYXForm* master = MakeForm(u"M", {800, 300, 1000, 500});
    form->SetMasterForm(master);
    form->Placement()->PinnedToMaster()->SetPinned(true);
    menu->BuildMenu();
    ASSERT_EQ(menu->Items()->Count(), 2);
    EXPECT_EQ(menu->Items()->Items(1)->Tag(), 6);
}

// The watcher keeps a list of the forms in toolbar state and looks at the cursor on each tick.
// When the cursor is at the edge of a hidden toolbar, it offers the arrow, and a click on the
// arrow shows the form.
TEST_F(PYXFormsDockingTest, TheFloatArrowBringsBackAHiddenToolbarAtItsEdge)
{
    TPYXForm* form = MakeForm(u"F", {300, 300, 400, 500});
    form->Placement()->MakeToolbar({0, tpLeft});
    ASSERT_EQ(TPYXToolbarEdgeWatcher::Forms(), std::vector<TPYXForm*>{form});
    form->Perform(PYX_WM_ACTIVATEAPP, 0, 0);
    Pump();
    ASSERT_FALSE(form->RealVisible()) << "an auto-hidden toolbar hides with the application";
    Headless().MoveMouse(POINT{600, 500});
    TPYXToolbarEdgeWatcher::Check();
    // In the middle of the screen there is nothing to offer; the arrow may not have been made yet
    // or may be hidden.
    EXPECT_TRUE(!TPYXToolbarEdgeWatcher::FloatArrow() || !TPYXToolbarEdgeWatcher::FloatArrow()->ArrowShown());
    Headless().MoveMouse(POINT{0, 500});
    Advance(100); // the watcher's tick
    TPYXFloatArrow* arrow = TPYXToolbarEdgeWatcher::FloatArrow();
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->Form(), form);
    EXPECT_TRUE(arrow->ArrowShown());
    // The arrow must not take the activation from the program the user is working in when it
    // appears.
    EXPECT_NE(GetWindowLongPtr(arrow->Handle(), GWL_EXSTYLE) & WS_EX_NOACTIVATE, 0);
    arrow->Click();
    EXPECT_TRUE(form->RealVisible());
    TPYXToolbarEdgeWatcher::Check();
    EXPECT_FALSE(arrow->ArrowShown()) << "the form is back";

    // Without the arrow the form comes back by itself after a second.
    struct TNoArrowHost : TPYXSceneHost {
        bool SettingBool(const UnicodeString& AName, bool ADefault) override
        {
            return AName == u"DockEngineShowFloatArrow" ? false : ADefault;
        }
    } noArrow;
    PYXSetSceneHost(&noArrow);
    form->HideForm();
    Pump();
    // The cursor still rests at the edge, so this look starts the wait: the arrow object is bound
    // to the form but stays hidden. After 500 ms the form is still away, after 1100 ms it has
    // returned.
    TPYXToolbarEdgeWatcher::Check();
    EXPECT_EQ(arrow->Form(), form);
    EXPECT_FALSE(arrow->ArrowShown());
    Advance(500);
    EXPECT_FALSE(form->RealVisible());
    Advance(600);
    EXPECT_TRUE(form->RealVisible());
    PYXSetSceneHost(nullptr);

    // Not over a full-screen program in the foreground.
    form->HideForm();
    arrow->Hide();
    TForm* fullScreen = MakeHost(10, 10);
    // Covers the monitor including the panel's 40 px. The cursor has not left the edge, so the
    // foreground window is what holds the arrow back.
    fullScreen->SetBoundsRect({0, 0, 1920, 1080});
    SetForegroundWindow(fullScreen->Handle());
    Pump();
    TPYXToolbarEdgeWatcher::Check();
    EXPECT_FALSE(arrow->ArrowShown());
    // Leaving the toolbar state takes the form off the watcher's list. With the list empty the
    // arrow is destroyed, and the local pointer must not be used any more.
    form->Placement()->Restore();
    EXPECT_TRUE(TPYXToolbarEdgeWatcher::Forms().empty());
    EXPECT_EQ(TPYXToolbarEdgeWatcher::FloatArrow(), nullptr) << "gone with the last toolbar";
}

} // namespace
