/*
 * Checks the base behaviour of windowed and windowless controls: padding and margins, DPI scaling,
 * hover tracking, cursors, hints, painting and the small input helpers. The control tests put
 * probe controls on a host form, feed them messages or mouse moves and then read what the probes
 * recorded. Mouse positions are screen points, and the host's client area starts at (100, 100), so
 * a control at (10, 10) begins at screen (110, 110). Pump delivers waiting messages, while Advance
 * also lets time pass, which the hover check needs before it reports a leave. Padding and helper
 * tests work on plain objects and need no form.
 */
#include "NUX/UI/NUX.UI.BaseControls.h"

#include <gtest/gtest.h>

#include <vector>

#include "NUX/UI/NUX.UI.HintWindow.h"
#include "tests/NUX/UI/UITestSupport.h"
#include "tests/support/TestErrors.h"
#include "tests/support/TestEvents.h"

namespace {

// Counts hover notices and answers a chosen cursor.
class TWinProbe : public TNUXCustomControl {
public:
    explicit TWinProbe(TComponent* AOwner) : TNUXCustomControl(AOwner)
    {
        // Lets the probe be a parent, as several tests place children in it.
        SetControlStyle(ControlStyle() | TControlStyle{csAcceptsControls});
    }
    void MouseEnter() override
    {
        ++Enters;
        // The inherited call keeps the control's own hover handling going; the probe only adds its
        // count.
        TNUXCustomControl::MouseEnter();
    }
    void MouseLeave() override
    {
        ++Leaves;
        TNUXCustomControl::MouseLeave();
    }
    // Records the point it was asked about, in its own client coordinates. An answer of crDefault
    // means no choice, and the search goes on to the next control.
    TCursor GetCursor(const TPoint& P) override
    {
        LastCursorPoint = P;
        return CursorAnswer;
    }
    // Records the value without calling the inherited method, so a test can see that scaling
    // passed the DPI on.
    void SetTargetDPI(Integer AValue) override { TargetDPI = AValue; }

    int Enters = 0, Leaves = 0;
    TCursor CursorAnswer = crDefault;
    TPoint LastCursorPoint;
    Integer TargetDPI = 0;
};

class TGraphicProbe : public TNUXGraphicControl {
public:
    using TNUXGraphicControl::TNUXGraphicControl;
    void MouseEnter() override
    {
        ++Enters;
        TNUXGraphicControl::MouseEnter();
    }
    void MouseLeave() override
    {
        ++Leaves;
        TNUXGraphicControl::MouseLeave();
    }
    TCursor GetCursor(const TPoint& P) override
    {
        LastCursorPoint = P;
        return CursorAnswer;
    }

    int Enters = 0, Leaves = 0;
    TCursor CursorAnswer = crDefault;
    TPoint LastCursorPoint;
};

class TBaseControlsTest : public TNUXUITest {
protected:
    template <class T>
    T* Add(TWinControl* parent, TRect bounds)
    {
        // The parent is also the owner, so the control is freed along with it. Bounds are set
        // after the parent: joining a scaled parent scales the control, and bounds set before
        // would be changed by that.
        T* c = New<T>(parent);
        c->SetParent(parent);
        c->SetBoundsRect(bounds);
        return c;
    }
};

TRect PlatformMargins(TControl* c)
{
    // The qualified call reaches the platform's margins, which hold the values after scaling. The
    // toolkit's own Margins() on these controls is another object and holds the unscaled ones with
    // their Scalable flag.
    TMargins* m = c->TControl::Margins();
    return {m->Left(), m->Top(), m->Right(), m->Bottom()};
}

} // namespace

// --- Padding ---------------------------------------------------------------------

TEST(NUXPadding, AllAndStoredRules)
{
    // The argument is the default for the sides, and the stored rules below compare with it.
    TNUXPadding* p = New<TNUXPadding>(0);
    TEventCounter changes;
    p->SetOnChanged(changes.Event());

    p->SetAll(4);
    EXPECT_EQ(p->All(), 4);
    // With four equal sides the one property All says everything, so the sides are not stored as
    // well.
    EXPECT_TRUE(IsStoredProp(p, GetPropInfo(p, u"All")));
    EXPECT_FALSE(IsStoredProp(p, GetPropInfo(p, u"Left")));
    p->SetAll(4); // unchanged: no notice
    EXPECT_EQ(changes.Count, 1);

    // Now the sides are 7, 4, 4, 4. All has no common value to give and reads 0, so every side is
    // stored in its place, the unchanged ones too.
    p->SetLeft(7);
    EXPECT_EQ(p->All(), 0);
    EXPECT_FALSE(IsStoredProp(p, GetPropInfo(p, u"All")));
    for (const char16_t* side : {u"Left", u"Top", u"Right", u"Bottom"})
        EXPECT_TRUE(IsStoredProp(p, GetPropInfo(p, side))) << StringToUtf8(side);
    EXPECT_TRUE(p->IsStored());

    // Back at the default of 0 nothing needs storing, until Scalable leaves its own default of
    // true.
    p->SetAll(0);
    EXPECT_FALSE(p->IsStored());
    p->SetScalable(false);
    EXPECT_TRUE(p->IsStored());
    Free(p);
}

TEST(NUXPadding, ScaledMarginsRoundHalfToEven)
{
    TNUXScaleFactor* factor = New<TNUXScaleFactor>();
    // A factor of 3/2 puts every odd margin on an exact half. Only the 3 tells the rounding rules
    // apart: 4.5 goes to 4 by half to even, but to 5 by half up.
    factor->Assign(3, 2);
    TNUXMargins* m = New<TNUXMargins>(3);
    m->SetMargins({3, 5, 1, 0});
    // 4.5 -> 4, 7.5 -> 8, 1.5 -> 2.
    EXPECT_EQ(m->GetScaledMargins(factor), (TRect{4, 8, 2, 0}));
    // A margin that is not scalable comes back unchanged, whatever the factor.
    m->SetScalable(false);
    EXPECT_EQ(m->GetScaledMargins(factor), (TRect{3, 5, 1, 0}));
    Free(m);
    Free(factor);
}

TEST(NUXPadding, AssignCopiesValuesNotScalable)
{
    TNUXPadding* a = New<TNUXPadding>(0);
    TNUXPadding* b = New<TNUXPadding>(0);
    a->SetMargins({1, 2, 3, 4});
    a->SetScalable(false);
    b->Assign(a);
    EXPECT_EQ(b->Margins(), (TRect{1, 2, 3, 4}));
    // Only a was made unscalable, so b still has its own default of true.
    EXPECT_TRUE(b->Scalable());
    Free(a);
    Free(b);
}

// --- Scale factor and margins ----------------------------------------------------------

TEST_F(TBaseControlsTest, ControlFollowsParentScale)
{
    TForm* host = MakeHost();
    TWinProbe* parent = Add<TWinProbe>(host, {0, 0, 200, 100});
    // 144 / 96 is reduced to 3/2, the factor that the children below have to take over.
    parent->ScaleForPPI(144);
    ASSERT_EQ(parent->ScaleFactor()->Numerator(), 3);

    TWinProbe* windowed = New<TWinProbe>(host);
    // Bounds come before the parent here, so that joining it has a size to scale: 20 x 3/2 = 30.
    windowed->SetBounds(0, 0, 20, 10);
    windowed->SetParent(parent);
    TGraphicProbe* windowless = New<TGraphicProbe>(host);
    windowless->SetParent(parent);
    TGraphicProbe* fixed = New<TGraphicProbe>(host);
    // Switched off before the control joins, because the margins are worked out when the parent is
    // set.
    fixed->Margins()->SetScalable(false);
    fixed->SetParent(parent);

    for (TNUXScaleFactor* f : {windowed->ScaleFactor(), windowless->ScaleFactor()}) {
        EXPECT_EQ(f->Numerator(), 3);
        EXPECT_EQ(f->Denominator(), 2);
    }
    // The default margin of 3 becomes 4.5 and rounds to the even 4. The fixed control keeps its 3.
    EXPECT_EQ(PlatformMargins(windowed), (TRect{4, 4, 4, 4}));
    EXPECT_EQ(PlatformMargins(windowless), (TRect{4, 4, 4, 4}));
    EXPECT_EQ(PlatformMargins(fixed), (TRect{3, 3, 3, 3}));
    EXPECT_EQ(windowed->TargetDPI, 144);
    EXPECT_EQ(windowed->Width(), 30);
    EXPECT_EQ(windowed->CurrentPPI(), 144);

    // The same parent again changes nothing.
    windowed->SetParent(parent);
    // Scaling a second time would give 45.
    EXPECT_EQ(windowed->Width(), 30);
}

TEST_F(TBaseControlsTest, ScaleBracketsNestAndSaveAutoSizeOnce)
{
    TForm* host = MakeHost();
    TWinProbe* c = Add<TWinProbe>(host, {0, 0, 50, 50});
    c->SetAutoSize(true);
    c->Perform(WM_NUX_SCALECHANGING);
    // The second opening finds AutoSize already off. Saving it again would overwrite the true that
    // the last WM_NUX_SCALECHANGED has to put back.
    c->Perform(WM_NUX_SCALECHANGING);
    EXPECT_FALSE(c->AutoSize());
    EXPECT_TRUE(c->AlignDisabled());
    c->Perform(WM_NUX_SCALECHANGED);
    // One bracket is still open, so AutoSize and aligning stay off until the outer one closes.
    EXPECT_FALSE(c->AutoSize());
    c->Perform(WM_NUX_SCALECHANGED);
    EXPECT_TRUE(c->AutoSize());
    EXPECT_FALSE(c->AlignDisabled());

    // ScaleForPPI nests ChangeScale's bracket inside its own.
    c->ScaleForPPI(120);
    EXPECT_TRUE(c->AutoSize());
    EXPECT_FALSE(c->AlignDisabled());

    // A close without an opening raises, with the class name as its message. The counter has to
    // stay at 0: at -1 the next opening would only bring it back to 0 and the brackets would no
    // longer match.
    EXPECT_EQ(ErrorOf<EInvalidOperation>([&] { c->Perform(WM_NUX_SCALECHANGED); }), u"TNUXCustomControl");
    // The counter is usable again afterwards.
    c->Perform(WM_NUX_SCALECHANGING);
    c->Perform(WM_NUX_SCALECHANGED);
    EXPECT_TRUE(c->AutoSize());
}

TEST_F(TBaseControlsTest, PaddingAndContentShrinkTheClientArea)
{
    TForm* host = MakeHost();
    TWinProbe* c = Add<TWinProbe>(host, {0, 0, 100, 80});
    TWinProbe* child = Add<TWinProbe>(c, {0, 0, 10, 10});
    // With alClient the child's bounds are the client area left after padding, so the checks read
    // the area from them.
    child->SetAlign(alClient);
    c->Padding()->SetAll(5);
    // 100 - 5 = 95 and 80 - 5 = 75. Nothing is pumped in between, so a padding change must realign
    // the children at once.
    EXPECT_EQ(child->BoundsRect(), (TRect{5, 5, 95, 75}));
    c->ScaleForPPI(144);
    // 7.5 -> 8 on each side of the 150 x 120 client.
    EXPECT_EQ(child->BoundsRect(), (TRect{8, 8, 142, 112}));
}

// --- Hover tracking ------------------------------------------------------------------------

TEST_F(TBaseControlsTest, HoverMovesAtOnceAndLeavesAtTheNextTick)
{
    TForm* host = MakeHost();
    TWinProbe* a = Add<TWinProbe>(host, {0, 0, 100, 100});
    TWinProbe* b = Add<TWinProbe>(host, {200, 0, 300, 100});
    Pump();

    // In host coordinates this is (50, 50), the middle of a. The later (350, 150) is (250, 50),
    // inside b.
    MoveTo({150, 150});
    Pump();
    EXPECT_EQ(a->Enters, 1);
    EXPECT_TRUE(a->IsHovered());

    MoveTo({350, 150});
    Pump();
    EXPECT_EQ(b->Enters, 1);
    // The move tells b at once, but a hears of its leave from the timed check, so for a moment
    // both count as hovered.
    EXPECT_EQ(a->Leaves, 0);
    Advance(50);
    EXPECT_EQ(a->Leaves, 1);
    EXPECT_FALSE(a->IsHovered());
    EXPECT_EQ(b->Leaves, 0);

    // Far outside both controls, so b gets no further move of its own and the timed check has to
    // notice.
    MoveTo({1500, 900});
    Advance(50);
    EXPECT_EQ(b->Leaves, 1);
    EXPECT_EQ(a->Enters, 1);
}

TEST_F(TBaseControlsTest, CaptureHolderStaysHovered)
{
    TForm* host = MakeHost();
    TGraphicProbe* g = Add<TGraphicProbe>(host, {10, 10, 60, 60});
    Pump();
    MoveTo({130, 130});
    Pump();
    ASSERT_EQ(g->Enters, 1);
    EXPECT_TRUE(g->MouseInControl());

    // With the capture held the control stays hovered even though (390, 390) lies outside its
    // screen area of 110 to 160.
    SetCaptureControl(g);
    MoveTo({390, 390});
    Advance(50);
    EXPECT_EQ(g->Leaves, 0);
    // The mouse does not move again. The next check alone has to see that the capture has gone and
    // report the leave.
    SetCaptureControl(nullptr);
    Advance(50);
    EXPECT_EQ(g->Leaves, 1);
    EXPECT_FALSE(g->MouseInControl());
}

TEST_F(TBaseControlsTest, FreedControlLeavesTheTrackingList)
{
    TForm* host = MakeHost();
    TWinProbe* a = Add<TWinProbe>(host, {0, 0, 100, 100});
    Pump();
    MoveTo({150, 150});
    Pump();
    // Taken while the control is alive; after the Free it serves only as a key to look up and is
    // not followed.
    INUXMouseTracking* tracked = a;
    ASSERT_TRUE(GetMouseTracking()->Contains(tracked));
    Free(a);
    EXPECT_FALSE(GetMouseTracking()->Contains(tracked));
    MoveTo({1500, 900});
    Advance(50); // must not touch the freed control
}

// --- Cursors ----------------------------------------------------------------------------------

TEST_F(TBaseControlsTest, CursorComesFromTheChildUnderTheMouseThenTheControl)
{
    TForm* host = MakeHost();
    TWinProbe* c = Add<TWinProbe>(host, {0, 0, 200, 200});
    TGraphicProbe* child = Add<TGraphicProbe>(c, {10, 10, 50, 50});
    Pump();
    // Relative to c this is (20, 25), and relative to the child at (10, 10) it is (10, 15). The
    // two recorded points below show that each control is asked in its own coordinates.
    MoveTo({120, 125}); // over the child
    auto setCursor = [&] {
        // wParam names the window that the cursor is in. A result of 1 says the message was
        // handled, which keeps default handling from setting another cursor.
        return c->Perform(WM_SETCURSOR, WPARAM(c->Handle()), MAKELPARAM(WORD(HTCLIENT), WORD(WM_MOUSEMOVE)));
    };

    child->CursorAnswer = crHandPoint;
    EXPECT_EQ(setCursor(), 1);
    EXPECT_EQ(child->LastCursorPoint, (TPoint{10, 15}));
    EXPECT_EQ(GetCursor(), DefaultCursorHandle(crHandPoint));

    // The child has no choice now, so the question passes on to c, whose answer is used.
    child->CursorAnswer = crDefault;
    c->CursorAnswer = crIBeam;
    EXPECT_EQ(setCursor(), 1);
    EXPECT_EQ(c->LastCursorPoint, (TPoint{20, 25}));
    EXPECT_EQ(GetCursor(), DefaultCursorHandle(crIBeam));

    // The screen's cursor wins; another window's message is not handled here.
    Screen->SetCursor(crHourGlass);
    EXPECT_EQ(setCursor(), 1);
    EXPECT_EQ(GetCursor(), DefaultCursorHandle(crHourGlass));
    Screen->SetCursor(crDefault);
    // The host's handle in wParam makes this a message about another window, so the helper must
    // return false and leave it to others.
    TMessage other{WM_SETCURSOR, WPARAM(host->Handle()), MAKELPARAM(WORD(HTCLIENT), 0), 0};
    EXPECT_FALSE(TNUXControlsHelper::ProcessMessage(c, other));
}

// --- Hints ------------------------------------------------------------------------------------

TEST_F(TBaseControlsTest, HintsUseTheToolkitWindowAndOnGetHint)
{
    TForm* host = MakeHost();
    struct THintSource {
        void GetHint(TObject*, Integer X, Integer Y, UnicodeString& AHint)
        {
            // Appends instead of replacing, so the result shows both that the original hint came
            // in and that the change went back through the reference.
            AHint += u" at " + IntToStr(X) + u"," + IntToStr(Y);
        }
    } source;
    TWinProbe* windowed = Add<TWinProbe>(host, {0, 0, 50, 50});
    TGraphicProbe* windowless = Add<TGraphicProbe>(host, {60, 0, 90, 30});
    windowed->SetOnGetHint(TNUXGetHintEvent(&source, &THintSource::GetHint));
    windowless->SetOnGetHint(TNUXGetHintEvent(&source, &THintSource::GetHint));
    for (TControl* c : std::initializer_list<TControl*>{windowed, windowless}) {
        THintInfo info;
        // Starts as the platform's hint class, so the check below proves that the control put in
        // the toolkit's own.
        info.HintWindowClass = THintWindow::StaticClass();
        info.CursorPos = {3, 4};
        info.HintStr = u"Tip";
        // The handler edits info in place: the window class and the text are read back from the
        // same record.
        c->Perform(CM_HINTSHOW, 0, LPARAM(&info));
        EXPECT_EQ(info.HintWindowClass, TNUXHintWindow::StaticClass());
        EXPECT_EQ(info.HintStr, u"Tip at 3,4");
    }
}

// --- Painting -----------------------------------------------------------------------------------

TEST_F(TBaseControlsTest, OpaqueFillsItsColourTransparentShowsTheParent)
{
    TForm* host = MakeHost();
    host->SetColor(clBlue);
    TWinProbe* c = Add<TWinProbe>(host, {10, 10, 50, 50});
    c->SetColor(clRed);
    EXPECT_TRUE(c->ControlStyle().Contains(csOpaque));
    // Both paint paths have to give the same colours, so the whole sequence runs with and without
    // the buffer.
    for (bool buffered : {false, true}) {
        c->SetDoubleBuffered(buffered);
        c->SetTransparent(false);
        host->Invalidate();
        Pump();
        // (30, 30) lies inside the control's 10 to 50, so it is red while the control paints
        // itself and the host's blue once it is transparent.
        EXPECT_EQ(Headless().WindowImage(host->Handle()).Row(30)[30], Shown(RGB(255, 0, 0))) << buffered;
        // No Invalidate follows, so changing the property has to ask for the repaint itself.
        c->SetTransparent(true);
        EXPECT_FALSE(c->ControlStyle().Contains(csOpaque));
        Pump();
        EXPECT_EQ(Headless().WindowImage(host->Handle()).Row(30)[30], Shown(RGB(0, 0, 255))) << buffered;
    }
}

TEST_F(TBaseControlsTest, ScaledContainerOffsetsOnChosenBorders)
{
    TForm* host = MakeHost();
    TNUXContainer* box = Add<TNUXContainer>(host, {0, 0, 100, 100});
    TWinProbe* child = Add<TWinProbe>(box, {0, 0, 10, 10});
    child->SetAlign(alClient);
    // All four borders are on by default and take 2 pixels each: 100 - 2 = 98.
    EXPECT_EQ(child->BoundsRect(), (TRect{2, 2, 98, 98}));
    box->SetBorders({mTop});
    EXPECT_EQ(child->BoundsRect(), (TRect{0, 2, 100, 100}));
    // 192 / 96 doubles everything: the box grows to 200 and the top border from 2 to 4. The sides
    // without a border stay at 0.
    box->ScaleForPPI(192);
    EXPECT_EQ(box->Style()->TargetDPI(), 192);
    EXPECT_EQ(child->BoundsRect(), (TRect{0, 4, 200, 200}));
}

// --- Helpers ---------------------------------------------------------------------------------------

TEST(NUXGeometryTest, RectToMarginsSetsEachSide)
{
    TMargins* margins = New<TMargins>(nullptr);
    RectToMargins(TRect{1, 2, 3, 4}, margins);
    EXPECT_EQ((std::vector<Integer>{margins->Left(), margins->Top(), margins->Right(), margins->Bottom()}),
              (std::vector<Integer>{1, 2, 3, 4}));
    Free(margins);
}

TEST(NUXBaseControlsHelpers, ScrollLines)
{
    struct TCase {
        Integer Plain, Alt, Ctrl;
        TShiftState Shift;
        Integer Expected;
    };
    // Read from the system instead of fixed, since it depends on the machine's settings.
    const Integer system = Mouse.WheelScrollLines();
    // Ctrl wins over Alt when both are down, and Shift picks no value of its own. A chosen value
    // of 0 or -1 falls back to the system setting.
    for (const TCase& t : {TCase{2, 4, 6, {}, 2}, TCase{2, 4, 6, {ssAlt}, 4}, TCase{2, 4, 6, {ssCtrl, ssAlt}, 6},
                           TCase{2, 4, 0, {ssCtrl}, system}, TCase{-1, 4, 6, {ssShift}, system}}) {
        TNUXMouseWheel::ScrollLines = t.Plain;
        TNUXMouseWheel::ScrollLinesAlt = t.Alt;
        TNUXMouseWheel::ScrollLinesCtrl = t.Ctrl;
        EXPECT_EQ(TNUXMouseWheel::GetScrollLines(t.Shift), t.Expected);
    }
    // These settings are static and outlive the test; values left here would reach the tests that
    // run later.
    TNUXMouseWheel::ScrollLines = TNUXMouseWheel::ScrollLinesAlt = TNUXMouseWheel::ScrollLinesCtrl = 0;
}

TEST(NUXBaseControlsHelpers, MakeVisibleDelta)
{
    struct TCase {
        Integer Top, Bottom, ViewTop, ViewBottom, Expected;
    };
    // The delta is what to add to the scroll position. Above the view the tops are aligned: 5 - 20
    // = -15. Below it the bottoms are: 45 - 40 = 5. The range 30..70 is taller than the view, and
    // aligning its bottom by 30 would push its top out, so the top wins with 30 - 20 = 10.
    for (const TCase& t : {TCase{5, 10, 20, 40, -15}, TCase{25, 35, 20, 40, 0}, TCase{35, 45, 20, 40, 5},
                           TCase{30, 70, 20, 40, 10}, TCase{20, 40, 20, 40, 0}})
        EXPECT_EQ(CalcMakeVisibleDelta(t.Top, t.Bottom, t.ViewTop, t.ViewBottom), t.Expected)
            << t.Top << ".." << t.Bottom;
}

TEST(NUXBaseControlsHelpers, KeysShiftsAndDrag)
{
    EXPECT_TRUE(IsDropDownKey(VK_F4, {}));
    // Mouse buttons in the shift state do not count, so Alt+Down with the left button held still
    // opens the list. Alt+F4 must not, as it closes the window.
    EXPECT_TRUE(IsDropDownKey(VK_DOWN, {ssAlt, ssLeft}));
    EXPECT_FALSE(IsDropDownKey(VK_F4, {ssAlt}));
    EXPECT_FALSE(IsDropDownKey(VK_DOWN, {}));
    EXPECT_FALSE(IsDropDownKey(VK_DOWN, {ssAlt, ssCtrl}));
    EXPECT_TRUE(ShiftStateEquals({ssCtrl}, {ssCtrl, ssLeft, ssDouble}));
    EXPECT_FALSE(ShiftStateEquals({ssCtrl}, {ssCtrl, ssShift}));
    // Alt has no MK_ flag and drops out of the result.
    EXPECT_EQ(ShiftStateToMouseKeys({ssShift, ssCtrl, ssLeft, ssRight, ssMiddle, ssAlt}),
              MK_SHIFT | MK_CONTROL | MK_LBUTTON | MK_RBUTTON | MK_MBUTTON);
    const Integer threshold = Mouse.DragThreshold();
    // One pixel short of the threshold on both axes is no drag; reaching it on a single axis, in
    // either direction, is enough.
    EXPECT_FALSE(CheckStartDrag({10, 10}, {10 + threshold - 1, 10 - threshold + 1}));
    EXPECT_TRUE(CheckStartDrag({10, 10}, {10, 10 - threshold}));
}

TEST_F(TBaseControlsTest, CreateControlAndOwnerScaleFactor)
{
    TForm* host = MakeHost();
    TWinProbe* parent = Add<TWinProbe>(host, {0, 0, 100, 100});
    TControl* c = CreateControl(TNUXContainer::StaticClass(), parent, {1, 2, 31, 22}, {akLeft, akRight}, alNone);
    EXPECT_EQ(c->Owner(), parent);
    EXPECT_EQ(c->Parent(), parent);
    EXPECT_EQ(c->BoundsRect(), (TRect{1, 2, 31, 22}));
    EXPECT_EQ(c->Anchors(), (TAnchors{akLeft, akRight}));
    // TComponent is no control, so the class has to be refused with an error.
    EXPECT_EQ(ErrorOf<EInvalidCast>([&] { CreateControl(TComponent::StaticClass(), parent, {}, {}, alNone); }),
              SInvalidCast);

    TComPtr<INUXScaleFactor> found;
    EXPECT_TRUE(TNUXControlsHelper::GetScaleFactor(c, found));
    EXPECT_EQ(found->GetScaleFactor(), static_cast<TNUXCustomControl*>(c)->ScaleFactor());
    // A plain form has no scale factor to offer, so the lookup reports false.
    EXPECT_FALSE(TNUXControlsHelper::GetScaleFactor(host, found));
    // The possible ancestor comes first and any depth counts: c sits in parent, which sits in
    // host. With the two swapped the answer is false.
    EXPECT_TRUE(TNUXControlsHelper::IsChildOrSelf(host, c));
    EXPECT_FALSE(TNUXControlsHelper::IsChildOrSelf(c, parent));
}
