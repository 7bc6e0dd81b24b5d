// Skinned forms on the headless desktop: the layer shown as a layered
// window or as a region, the hit test and sizing zones, fading on the fake
// clock, the slide on a clock that moves with every read, the master chain
// and a skin reload.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/classes/Units.h"
#include "platform/win/SystemSettings.h"
#include "platform/win/Timers.h"
#include "platform/win/headless/HeadlessBackend.h"
#include "tests/platform/vcl/FormTestSupport.h"
#include "version3/Controls/NUX.Controls.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.Threading.h"
#include "version3/SkinEngine/PYX.Scene.Forms.h"

namespace v3 {
namespace {

// What the tests make the placement answer.
struct TPlacementScript {
    // Animate and Direction answer GetShowHideAnimation, the other two answer the toolbar
    // questions. The defaults describe a plain form that appears at once.
    bool Animate = false;
    Integer Direction = 0;
    bool Toolbar = false;
    Integer ToolbarSide = -1;
};
// Global because placements are made inside the service callback, out of a test's reach. It is
// read at each call, so a test can change the answers of a form that already exists.
TPlacementScript GScript;

class TScriptedPlacement : public TPYXCustomFormPlacement {
public:
    using TPYXCustomFormPlacement::TPYXCustomFormPlacement;
    bool GetShowHideAnimation(Integer& ADirection) override
    {
        ADirection = GScript.Direction;
        return GScript.Animate;
    }
    bool IsToolbar() override { return GScript.Toolbar; }
    Integer ToolbarSide() override { return GScript.ToolbarSide; }
};

// Paints its body (the client less 10 pixels a side) opaque blue into the
// layer, at the content offset; counts its paints and what it saw of them.
class TTestForm : public TPYXForm {
public:
    using TPYXForm::TPYXForm;
    // Paints goes up by one and both vectors grow by one entry per PaintWindow call, so equal
    // indexes belong to the same paint.
    Integer Paints = 0;
    std::vector<TPoint> Offsets;
    std::vector<Integer> WindowAnimationDuringPaint;

protected:
    void PaintWindow(HDC DC) override
    {
        ++Paints;
        Offsets.push_back(ContentOffset());
        ANIMATIONINFO info;
        // Reads the system's window animation setting at the moment of painting. The slide test
        // uses it to show that the setting is off during the slide, which can't be seen once Show
        // has returned.
        SystemParametersInfo(SPI_GETANIMATION, sizeof info, &info, 0);
        WindowAnimationDuringPaint.push_back(info.iMinAnimate);
        TNUXAlphaLayer* layer = Layer();
        const TRect body{10 + ContentOffset().X, 10 + ContentOffset().Y, Width() - 10 + ContentOffset().X,
                         Height() - 10 + ContentOffset().Y};
        // Clipped to the layer, because a slide moves the body partly or wholly outside it. With a
        // width of 200 and an offset of 200 the body spans 210 to 390, so the inner loop has
        // nothing to write; unclipped, it would run into other rows or past the end of the pixels.
        for (Integer y = std::max(body.Top, 0); y < std::min(body.Bottom, layer->Height()); ++y)
            for (Integer x = std::max(body.Left, 0); x < std::min(body.Right, layer->Width()); ++x)
                layer->Bits()[size_t(y) * size_t(layer->Width()) + size_t(x)] = TRGBQuad{200, 0, 0, 255};
    }
};

class PYXFormsTest : public THostFormTest {
protected:
    void SetUp() override
    {
        THostFormTest::SetUp();
        StartUnits({&NUXClassesLinksUnit, &NUXThreadingUnit, &NUXGraphicsUnit, &NUXControlsUnit});
        GScript = {};
        // Installed before a form is made, so that forms get the scripted placement.
        PYXFormServices().CreatePlacement = [](TPYXForm* AForm) -> TPYXCustomFormPlacement* {
            return New<TScriptedPlacement>(AForm);
        };
        // A composited desktop and per-pixel transparency together give layered windows, the
        // starting point of these tests. With 100 percent and no behaviour flags forms are fully
        // opaque.
        HeadlessBackend().SetComposited(true);
        SkinEngineManager()->SetPerPixelSemitransparency(true);
        SkinEngineManager()->SetAlphaBlendBehavior({});
        SkinEngineManager()->SetAlphaBlendPercent(100);
    }
    void TearDown() override
    {
        // Forms go first, while the services and the headless desktop they use are still in place.
        for (TTestForm* form : Forms)
            Free(form);
        Forms.clear();
        // Also drops the dragger and sizing callbacks that a single test may have installed.
        PYXFormServices() = {};
        SkinEngineManager()->SetPerPixelSemitransparency(true);
        THostFormTest::TearDown();
    }

    // With AShow false the form stays hidden and no messages are pumped, so that the test can make
    // the first Show itself.
    TTestForm* MakeForm(const TRect& R, bool AShow = true)
    {
        auto* form = New<TTestForm>(nullptr, 0);
        Forms.push_back(form);
        form->SetBoundsRect(R);
        if (AShow) {
            form->Show();
            Pump();
        }
        return form;
    }
    // Gives a snapshot: a test has to call it again after a change. It uses EXPECT because ASSERT
    // does not compile in a function that returns a value.
    static THeadlessBackend::TWindowState Native(TPYXForm* AForm)
    {
        THeadlessBackend::TWindowState state;
        EXPECT_TRUE(HeadlessBackend().Window(AForm->WindowHandle(), state));
        return state;
    }

    std::vector<TTestForm*> Forms;
};

TEST_F(PYXFormsTest, LayeredFormPushesItsLayerOncePerOutermostUnlock)
{
    TTestForm* form = MakeForm({200, 150, 400, 250});
    ASSERT_TRUE(form->Visible());
    const auto shown = Native(form);
    EXPECT_TRUE(shown.Look.PerPixelAlpha);
    EXPECT_FALSE(shown.Look.Shaped);
    EXPECT_EQ(form->Layer()->Width(), 200);
    EXPECT_EQ(form->Layer()->Bits()[0].rgbReserved, 0) << "outside the body stays transparent";
    // Row 20, column 20 of a layer 200 pixels wide, inside the body, which spans 10 to 190 across
    // and 10 to 90 down.
    EXPECT_EQ(form->Layer()->Bits()[20 * 200 + 20].rgbReserved, 255);

    // What one push of the layer gives the native window.
    int before = Native(form).Presents;
    // Measured rather than assumed: one push may count as more than one present, and the check
    // after the unlock needs the exact figure.
    form->UpdateLayer(false);
    const int perPush = Native(form).Presents - before;
    ASSERT_GT(perPush, 0);

    before = Native(form).Presents;
    // While the lock is held, two invalidations and an update must present nothing. The unlock
    // then makes up for all three with a single push.
    form->LockLayer();
    form->InvalidateRect({20, 20, 40, 40}, true);
    form->InvalidateRect({60, 20, 80, 40}, true);
    form->UpdateLayer(true);
    EXPECT_EQ(Native(form).Presents, before);
    form->UnlockLayer();
    EXPECT_EQ(Native(form).Presents, before + perPush);

    form->SetAlphaBlendValue(135);
    EXPECT_EQ(Native(form).Look.Alpha, 135);
}

// A new layer may take the pixels of one freed before it (a skin reloaded):
// what the form does not paint is transparent all the same.
TEST_F(PYXFormsTest, ALayerMadeAgainShowsNothingOfTheOneBefore)
{
    const TRect bounds{100, 100, 523, 411}; // a size of its own, large enough to be kept for reuse
    TTestForm* first = MakeForm(bounds);
    // The form's layer and its window's surface are blocks of one size.
    DIBSECTION surface{};
    // For a DIB section GetObject returns the full size of DIBSECTION. Any other result would mean
    // that bmBits below can't be used.
    ASSERT_EQ(GetObject(Native(first).Surface, sizeof surface, &surface), int(sizeof surface));
    const std::vector<TRGBQuad*> freed{first->Layer()->Bits(), static_cast<TRGBQuad*>(surface.dsBm.bmBits)};
    // Filled with alpha 255 while both blocks are still owned, so that any pixel left over in the
    // second layer would show up as opaque.
    for (TRGBQuad* bits : freed)
        std::fill_n(bits, first->Layer()->PixelCount(), TRGBQuad{1, 2, 3, 255});
    // The list is emptied before the form is freed, or TearDown would free it a second time.
    Forms.clear();
    Free(first);

    TTestForm* second = MakeForm(bounds);
    const TNUXAlphaLayer* layer = second->Layer();
    ASSERT_EQ(layer->Width(), 423);
    // Either of the two blocks will do. Without reuse the transparency checks below would pass on
    // fresh memory and prove nothing.
    EXPECT_NE(std::find(freed.begin(), freed.end(), layer->Bits()), freed.end()) << "freed pixels are taken again";
    // All three points lie outside the body, which spans 10 to 413 across and 10 to 301 down: the
    // first pixel, the last one and one in the left margin.
    for (const TPoint p : {TPoint{0, 0}, TPoint{422, 310}, TPoint{5, 150}})
        EXPECT_EQ(layer->Bits()[size_t(p.Y) * 423 + size_t(p.X)].rgbReserved, 0) << p.X << "," << p.Y;
    EXPECT_EQ(layer->Bits()[150 * 423 + 200].rgbReserved, 255);
}

TEST_F(PYXFormsTest, WithoutLayeringTheWindowIsClippedToTheLayersAlpha)
{
    // Switched off before the form is made, so that its window is never shown layered.
    SkinEngineManager()->SetPerPixelSemitransparency(false);
    TTestForm* form = MakeForm({200, 150, 400, 250});
    form->UpdateLayer(true);
    Pump();
    const auto state = Native(form);
    EXPECT_FALSE(state.Look.PerPixelAlpha);
    ASSERT_TRUE(state.Look.Shaped);
    // Starts inside out, so the first rectangle of the shape replaces all four sides. The union
    // must equal the painted body: 200 by 100 less 10 a side.
    TRect bounds{10000, 10000, -1, -1};
    for (const RECT& r : state.Look.Shape)
        bounds = {std::min<Integer>(bounds.Left, r.left), std::min<Integer>(bounds.Top, r.top),
                  std::max<Integer>(bounds.Right, r.right), std::max<Integer>(bounds.Bottom, r.bottom)};
    EXPECT_EQ(bounds, (TRect{10, 10, 190, 90}));
}

TEST_F(PYXFormsTest, AnswersTheNonClientQuestionsAsAllClient)
{
    TTestForm* form = MakeForm({200, 150, 400, 250});
    // The screen point is (5, 5) in the client, outside the painted body and near a corner. It
    // still counts as client, so resizing rests on the form's own sizing zones and not on the
    // system's border codes.
    EXPECT_EQ(SendMessage(form->WindowHandle(), WM_NCHITTEST, 0, MAKELPARAM(205, 155)), LRESULT(HTCLIENT));
    EXPECT_EQ(SendMessage(form->WindowHandle(), WM_ERASEBKGND, 0, 0), 1);
    // The layout finds its scene window through the interface.
    TComPtr<IPYXScene> scene;
    EXPECT_TRUE(SupportsObjectEx(form, scene));
}

TEST_F(PYXFormsTest, SizingZonesAndTheirCursors)
{
    TTestForm* form = MakeForm({200, 150, 400, 250});
    struct TCase {
        TPoint P;
        Integer Zone;
        TCursor Cursor;
    };
    // Points are in client coordinates of a 200 by 100 form, so 197 and 97 are 3 pixels from the
    // far edges. The last point lies outside the form and must give no zone, although it is beyond
    // the right edge.
    const TCase cases[] = {
        {{100, 50}, PYXSizingNone, crDefault},       {{2, 50}, PYXSizingLeft, crSizeWE},
        {{197, 50}, PYXSizingRight, crSizeWE},       {{100, 2}, PYXSizingTop, crSizeNS},
        {{100, 97}, PYXSizingBottom, crSizeNS},      {{2, 2}, PYXSizingTopLeft, crSizeNWSE},
        {{197, 2}, PYXSizingTopRight, crSizeNESW},   {{2, 97}, PYXSizingBottomLeft, crSizeNESW},
        {{197, 97}, PYXSizingBottomRight, crSizeNWSE}, {{250, 50}, PYXSizingNone, crDefault},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(form->GetSizingZone(c.P.X, c.P.Y), c.Zone) << c.P.X << "," << c.P.Y;
        EXPECT_EQ(form->GetCursor(c.P), c.Cursor) << c.P.X << "," << c.P.Y;
    }

    // With width alone allowed, the top edge gives nothing and the bottom right corner is reduced
    // to its horizontal part, the right edge.
    form->SetSizingMode(PYXSizingWidth);
    EXPECT_EQ(form->GetSizingZone(100, 2), PYXSizingNone);
    EXPECT_EQ(form->GetSizingZone(197, 97), PYXSizingRight);

    form->SetSizingMode(PYXSizingWidth | PYXSizingHeight);
    // Both directions are allowed again, so it is the zero width alone that leaves no zone at any
    // of the points.
    form->SetSizingHitTestAreaWidth(0);
    for (const TCase& c : cases)
        EXPECT_EQ(form->GetSizingZone(c.P.X, c.P.Y), PYXSizingNone) << c.P.X << "," << c.P.Y;

    // A toolbar at the left screen edge resizes at its right edge alone.
    form->SetSizingHitTestAreaWidth(5);
    GScript.Toolbar = true;
    GScript.ToolbarSide = 0;
    EXPECT_EQ(form->GetSizingZone(197, 50), PYXSizingRight);
    EXPECT_EQ(form->GetSizingZone(2, 50), PYXSizingNone);
    EXPECT_EQ(form->GetSizingZone(100, 97), PYXSizingNone);
}

// The expected values lie on a line from 15 at 0 percent to 255 at 100: 15 + 240 * 50 / 100 = 135.
// Even 0 percent leaves a form faintly visible, and aboDisableIfActive puts an active form back to
// 255.
TEST_F(PYXFormsTest, FadingTargetsByActivityAndPercent)
{
    struct TCase {
        Byte Percent;
        TPYXAlphaBlendBehavior Behavior;
        bool Active;
        Byte Alpha;
    };
    const TCase cases[] = {
        {100, {}, false, 255},
        {100, {}, true, 255},
        {50, {aboDisableIfActive}, false, 135},
        {50, {aboDisableIfActive}, true, 255},
        {50, {}, true, 135},
        {0, {}, false, 15},
    };
    TTestForm* form = MakeForm({200, 150, 400, 250});
    for (const TCase& c : cases) {
        SkinEngineManager()->SetAlphaBlendPercent(c.Percent);
        SkinEngineManager()->SetAlphaBlendBehavior(c.Behavior);
        // WParam carries the activity. Without aboAnimation the new value is in place when
        // SendMessage returns.
        SendMessage(form->WindowHandle(), PYX_WM_APPACTIVATE, c.Active, 0);
        EXPECT_EQ(form->AlphaBlendValue(), c.Alpha) << int(c.Percent) << " active " << c.Active;
    }
}

TEST_F(PYXFormsTest, FadingStepsATenthPerTenMilliseconds)
{
    TTestForm* form = MakeForm({200, 150, 400, 250});
    TTestForm* child = MakeForm({400, 150, 500, 250});
    // Linked before the fade starts, so that the child follows the master's steps though it gets
    // no message itself.
    child->SetMasterForm(form);
    SkinEngineManager()->SetAlphaBlendPercent(50);
    SkinEngineManager()->SetAlphaBlendBehavior({aboAnimation, aboDisableIfActive});
    SendMessage(form->WindowHandle(), PYX_WM_APPACTIVATE, 0, 0);
    EXPECT_EQ(form->AlphaBlendValue(), 255) << "nothing moves before the first tick";
    // The way from 255 to 135 is 120, so a tenth of it takes 12 off per tick.
    Advance(10);
    EXPECT_EQ(form->AlphaBlendValue(), 243); // 0.9 * 255 + 0.1 * 135
    EXPECT_EQ(child->AlphaBlendValue(), 243) << "children take the master's value";
    for (int i = 0; i < 8; ++i)
        Advance(10);
    // Nine ticks in all: 0.1 * 255 + 0.9 * 135 = 147.
    EXPECT_EQ(form->AlphaBlendValue(), 147);
    Advance(10);
    EXPECT_EQ(form->AlphaBlendValue(), 135);
    // Ten tenths add up to a hair below 1: the next tick ends the fade.
    Advance(10);
    EXPECT_EQ(form->AlphaBlendValue(), 135);
    EXPECT_FALSE(form->GetAnimation()->Running());
    // The child's messages go to the top master's fading object.
    SendMessage(child->WindowHandle(), PYX_WM_APPACTIVATE, 1, 0);
    EXPECT_TRUE(form->GetAnimation()->Running());
    // Both forms answer with one and the same object, which is why a message to the child is seen
    // as running on the master.
    EXPECT_EQ(child->GetAnimation(), form->GetAnimation());
}

UInt64 GSteppingNow = 0;
// Moves time on by itself at each read, 50 ms a call. A loop that waits for the clock therefore
// ends, where a clock that stands still would hold it forever.
UInt64 SteppingClock() { return GSteppingNow += 50; }

TEST_F(PYXFormsTest, SlideFollowsTheClockWithoutHandlingMessagesAndRestoresTheAnimationSetting)
{
    ANIMATIONINFO on;
    // Set to on beforehand, so that a restored value can be told from the off state used during
    // the slide.
    on.iMinAnimate = 1;
    SystemParametersInfo(SPI_SETANIMATION, sizeof on, &on, 0);
    TTestForm* form = MakeForm({200, 150, 400, 250}, false);
    GScript.Animate = true;
    GScript.Direction = 0;
    // In place for the length of Show only; the rest of the test goes back to the clock that
    // stands still.
    SetTimerClock(SteppingClock);
    GSteppingNow = 0;
    form->Show();
    SetTimerClock(FakeClock);
    // No later show or hide may slide, since nothing would move the clock for it.
    GScript.Animate = false;

    // Every read of the clock is 50 ms on: t = 1/6 .. 6/6 after the start.
    std::vector<Integer> expected{200}; // progress 0: a whole width to the right
    for (int step = 1; step <= 6; ++step) {
        const double t = step / 6.0;
        // The slide slows down towards its end: the offset left is 200 * (t - 1)^2. For t = 1/6
        // that is 200 * 25 / 36 = 138.9, rounded to 139; then follow 89, 50, 22, 6 and 0.
        expected.push_back(Integer(std::lround(200 * (1 - 100 * (1 - (t - 1) * (t - 1)) / 100))));
    }
    // The full repaint on becoming visible comes before the slide starts.
    std::vector<Integer> seen;
    // Paints before the first offset of 200 are passed over, and repeated paints at one offset
    // count once. What remains is the sequence of positions, however often each was drawn.
    for (const TPoint& p : form->Offsets)
        if ((seen.empty() && p.X == 200) || (!seen.empty() && seen.back() != p.X))
            seen.push_back(p.X);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(form->ContentOffset(), (TPoint{0, 0}));
    EXPECT_TRUE(form->Visible());
    for (Integer during : form->WindowAnimationDuringPaint)
        EXPECT_EQ(during, 0) << "switched off while sliding";
    ANIMATIONINFO after;
    SystemParametersInfo(SPI_GETANIMATION, sizeof after, &after, 0);
    EXPECT_EQ(after.iMinAnimate, 1);
    after.iMinAnimate = 0;
    SystemParametersInfo(SPI_SETANIMATION, sizeof after, &after, 0);
}

TEST_F(PYXFormsTest, MasterChainRefusesLoopsAndAHiddenMasterHidesItsChild)
{
    TTestForm* master = MakeForm({200, 150, 400, 250});
    TTestForm* child = MakeForm({400, 150, 500, 250});
    child->SetMasterForm(master);
    ASSERT_EQ(child->MasterForm(), master);
    EXPECT_EQ(master->ChildForms()->Count(), 1);

    master->SetMasterForm(master);
    EXPECT_EQ(master->MasterForm(), nullptr) << "its own master";
    // Refused without a change: with a loop in the chain, a walk up to the top master would never
    // end.
    master->SetMasterForm(child);
    EXPECT_EQ(master->MasterForm(), nullptr) << "the master of its master";

    master->Hide();
    Pump();
    EXPECT_FALSE(master->Visible());
    // UserVisible keeps what was asked of the child itself, while Visible is what its master
    // allows. That is how the child comes back with the master without a Show of its own.
    EXPECT_TRUE(child->UserVisible());
    EXPECT_FALSE(child->Visible());
    master->Show();
    Pump();
    EXPECT_TRUE(child->Visible());

    Free(master);
    // The master was made first, so it is the first entry. It is taken out because TearDown frees
    // whatever is still listed.
    Forms.erase(Forms.begin());
    // Freeing a master must clear the child's link, or the child would keep a pointer to a form
    // that is gone.
    EXPECT_EQ(child->MasterForm(), nullptr);
}

TEST_F(PYXFormsTest, AReloadNeverShowsAMaximizedFormMaximized)
{
    TTestForm* form = MakeForm({200, 150, 400, 250});
    form->SetWindowState(wsMaximized);
    Pump();
    ASSERT_EQ(form->Placement()->GetState(), PYXPlacementMaximized);

    SendMessage(form->WindowHandle(), PYX_WM_NOTIFY, PYXNotifyBeforeUnload, 0);
    EXPECT_TRUE(form->SkinLoading());
    // The maximized state is given up at the unload, before the form is hidden, so it can't come
    // back maximized for a moment when the skin has loaded.
    EXPECT_NE(form->WindowState(), wsMaximized);
    EXPECT_FALSE(form->Visible()) << "no master: hidden while loading";
    const Integer paints = form->Paints;
    form->UpdateLayer(true);
    EXPECT_EQ(form->Paints, paints) << "nothing drawn while the skin loads";

    SendMessage(form->WindowHandle(), PYX_WM_NOTIFY, PYXNotifyLoaded, 0);
    Pump();
    EXPECT_FALSE(form->SkinLoading());
    EXPECT_TRUE(form->Visible());
    // Locks taken for the reload must all be given back: one left over would hold back the layer's
    // pushes from then on.
    EXPECT_EQ(form->LayerLockCount(), 0);
    EXPECT_GT(form->Paints, paints);
}

TEST_F(PYXFormsTest, MaximizedClientRectangleLetsTheMarginsFallOffTheScreen)
{
    TTestForm* form = MakeForm({200, 150, 400, 250});
    // Four different values, so that a mix-up of two sides would show in the results.
    form->SetMagnetRectOffsets({4, 5, 6, 7});
    const TRect normal = form->ClientRect();
    EXPECT_EQ(form->GetContentRect(), (TRect{4, 5, normal.Right - 6, normal.Bottom - 7}));
    form->SetWindowState(wsMaximized);
    Pump();
    const Integer frame = GetSystemMetrics(SM_CXFRAME);
    // The qualified call skips the override and gives the base rectangle that the expected one is
    // built from.
    const TRect inherited = form->TNUXForm::ClientRect();
    // Each side goes in by the frame and back out by its offset. Taking the offset off again, as
    // GetContentRect does, leaves the content exactly one frame inside the inherited rectangle.
    EXPECT_EQ(form->ClientRect(), (TRect{inherited.Left + frame - 4, inherited.Top + frame - 5,
                                         inherited.Right - frame + 6, inherited.Bottom - frame + 7}));
}

TEST_F(PYXFormsTest, HoverKeepsTheFormOpaqueOverItAndItsChildren)
{
    TTestForm* form = MakeForm({200, 150, 400, 250});
    TTestForm* child = MakeForm({400, 150, 500, 250});
    child->SetMasterForm(form);
    SkinEngineManager()->SetAlphaBlendPercent(50);
    SkinEngineManager()->SetAlphaBlendBehavior({aboDisableIfHover});
    // The pointer is parked off both forms first, so that the fade to 135 is not held up by a
    // hover.
    MoveTo({10, 10});
    SendMessage(form->WindowHandle(), PYX_WM_APPACTIVATE, 0, 0);
    ASSERT_EQ(form->AlphaBlendValue(), 135);

    MoveTo({300, 200});
    Pump();
    form->GetAnimation()->Hover();
    EXPECT_EQ(form->AlphaBlendValue(), 255);
    MoveTo({450, 200}); // onto the child form
    // Time has to pass for the hover to be looked at again; the move alone is not what the test
    // relies on.
    Advance(50);
    EXPECT_EQ(form->AlphaBlendValue(), 255) << "the child counts as the form";
    MoveTo({700, 600});
    Advance(50);
    EXPECT_EQ(form->AlphaBlendValue(), 135);
    EXPECT_EQ(child->AlphaBlendValue(), 135);
}

// Records what the form asks of the move and resize helpers.
struct TServiceLog {
    // Points are logged as the form passes them, relative to its client area.
    std::vector<TPoint> DraggerStarts;
    std::vector<TPoint> DragMoves;
    Integer Released = 0;
    std::vector<Integer> SizingZones;
    Integer SizingEnds = 0;
};
TServiceLog GLog;

class TLoggingDragger : public TNUXInterfacedObject, public virtual IPYXFormDragger {
public:
    // Counted in the destructor, so it shows that the form has really let go of its dragger, not
    // merely stopped calling it.
    ~TLoggingDragger() override { ++GLog.Released; }
    void DragMoving(Integer X, Integer Y) override { GLog.DragMoves.push_back({X, Y}); }
    void DragCancel() override {}
};

TEST_F(PYXFormsTest, APressMovesFromTheContentAndResizesFromTheBorder)
{
    GLog = {};
    PYXFormServices().CreateDragger = [](TPYXForm*, Integer X, Integer Y) -> IPYXFormDragger* {
        GLog.DraggerStarts.push_back({X, Y});
        return New<TLoggingDragger>();
    };
    PYXFormServices().SizingBegin = [](TPYXForm*, Integer AZone, const TPoint&) { GLog.SizingZones.push_back(AZone); };
    PYXFormServices().SizingEnd = [](TPYXForm*) { ++GLog.SizingEnds; };
    TTestForm* form = MakeForm({200, 150, 400, 250});

    MoveTo({300, 200});
    HeadlessBackend().PressButton();
    Pump();
    MoveTo({310, 205});
    Pump();
    HeadlessBackend().ReleaseButton();
    Pump();
    // The press at screen (300, 200) is (100, 50) in a form whose corner is at (200, 150).
    EXPECT_EQ(GLog.DraggerStarts, (std::vector<TPoint>{{100, 50}}));
    // Fatal on purpose: back() on an empty vector is undefined.
    ASSERT_FALSE(GLog.DragMoves.empty());
    EXPECT_EQ(GLog.DragMoves.back(), (TPoint{110, 55}));
    EXPECT_EQ(GLog.Released, 1) << "the release ends the move";
    EXPECT_EQ(form->Dragger(), nullptr);

    // This is (198, 98) in the client, 2 pixels from both far edges, and so in the bottom right
    // sizing zone.
    MoveTo({398, 248});
    HeadlessBackend().PressButton();
    Pump();
    HeadlessBackend().ReleaseButton();
    Pump();
    EXPECT_EQ(GLog.SizingZones, (std::vector<Integer>{PYXSizingBottomRight}));
    EXPECT_EQ(GLog.DraggerStarts.size(), 1u) << "no move from the border";
    // At least one end is required; the form may report it more than once for a single press.
    EXPECT_GE(GLog.SizingEnds, 1);
}

} // namespace
} // namespace v3
