// The control bases: padding storage, the lockable persistent's reports,
// hover from the 50 ms tracker under real mouse moves, the cursor a window
// shows, style binding and the container's layout and painting.
#include "version3/Controls/NUX.Controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TestEvents.h"
#include "tests/version3/Controls/ControlsTestSupport.h"
#include "version3/Controls/NUX.HintWindow.h"

namespace v3 {
namespace {

// Records hover notices in one log shared by several probes, and answers a
// chosen cursor.
struct TProbeLog {
    std::vector<std::string> Events;
};

// Adds recording to a windowed or a windowless base. Name and Log are filled in after
// construction, and with Log null hover isn't recorded, so tests that don't care about it can
// leave both out.
template <class TBase>
class TProbe : public TBase {
public:
    explicit TProbe(TComponent* AOwner) : TBase(AOwner) {}
    void MouseEnter() override
    {
        if (Log)
            Log->Events.push_back(Name + " enter");
        TBase::MouseEnter();
    }
    void MouseLeave() override
    {
        if (Log)
            Log->Events.push_back(Name + " leave");
        TBase::MouseLeave();
    }
    // Answers without asking the base, so the base's own cursor choice plays no part in these
    // tests.
    TCursor GetCursor(const TPoint& P) override
    {
        LastCursorPoint = P;
        return CursorAnswer;
    }
    void ResourceChanged() override
    {
        ++ResourceChanges;
        TBase::ResourceChanged();
    }

    std::string Name;
    TProbeLog* Log = nullptr;
    TCursor CursorAnswer = crDefault;
    TPoint LastCursorPoint{-1, -1};
    int ResourceChanges = 0;
};

class TWinProbe : public TProbe<TNUXCustomControl> {
public:
    // Lets the probe hold children, which the cursor and style tests give it.
    explicit TWinProbe(TComponent* AOwner) : TProbe(AOwner)
    {
        SetControlStyle(ControlStyle() | TControlStyle{csAcceptsControls});
    }
    int FocusChanges = 0;

protected:
    void FocusChanged() override { ++FocusChanges; }
};
using TGraphicProbe = TProbe<TNUXGraphicControl>;

// Reports its change kinds; Throw makes its assignment fail.
class TOptions : public TNUXLockablePersistent {
public:
    std::vector<TNUXPersistentChanges> Reports;
    bool Throw = false;

protected:
    // Reports its kind before it throws, so a failing assignment leaves something collected under
    // the lock.
    void DoAssign(TPersistent*) override
    {
        Changed(2);
        if (Throw)
            throw EInvalidOperation(u"refused");
    }
    void DoChanged(TNUXPersistentChanges AChanges) override { Reports.push_back(AChanges); }
};

class V3ControlsTest : public TV3ControlsTest {
protected:
    // The parent is also the owner here. The requires test lets types without a Name field be
    // added through the same helper.
    template <class T>
    T* Add(TWinControl* AParent, const TRect& R, const char* AName = "")
    {
        T* control = New<T>(AParent);
        control->SetParent(AParent);
        control->SetBoundsRect(R);
        if constexpr (requires { control->Name; })
            control->Name = AName;
        return control;
    }
    static TPoint At(TControl* AControl, TPoint P) { return AControl->ClientToScreen(P); }
};

} // namespace

// --- Padding and the lockable persistent ---------------------------------------------------------

TEST(V3Padding, StoresAllOnlyWhenTheFourAgreeAndSidesOnlyWhenTheyDiffer)
{
    // The default applies to each side. In the second row the sides differ, so all four are
    // stored, the three fives too, because the default is 0. In the third row the default is 5 and
    // only Top, at 6, is stored. In the last row everything equals the default, so nothing is
    // stored.
    struct {
        Integer Default;
        Integer Bottom, Left, Right, Top;
        std::vector<std::u16string> Stored;
    } cases[] = {
        {0, 5, 5, 5, 5, {u"All"}},
        {0, 5, 5, 5, 6, {u"Bottom", u"Left", u"Right", u"Top"}},
        {5, 5, 5, 5, 6, {u"Top"}}, // the three at the default stay out
        {5, 0, 0, 0, 0, {u"All"}},
        {3, 3, 3, 3, 3, {}},
    };
    for (const auto& c : cases) {
        TNUXPadding* p = New<TNUXPadding>(c.Default);
        p->SetBottom(c.Bottom);
        p->SetLeft(c.Left);
        p->SetRight(c.Right);
        p->SetTop(c.Top);
        std::vector<std::u16string> stored;
        // The names run in the order the expected lists use, as the vectors are compared element
        // by element.
        for (const char16_t* name : {u"All", u"Bottom", u"Left", u"Right", u"Top"})
            if (IsStoredProp(p, GetPropInfo(p, name)))
                stored.push_back(name);
        EXPECT_EQ(stored, c.Stored) << c.Default << ": " << c.Bottom << c.Left << c.Right << c.Top;
        EXPECT_EQ(p->IsStored(), !c.Stored.empty());
        EXPECT_EQ(p->GetRect(), (TRect{c.Left, c.Top, c.Right, c.Bottom}));
        Free(p);
    }
}

TEST(V3Padding, ReportsOnlyRealChangesButEveryAssignment)
{
    TNUXPadding* p = New<TNUXPadding>(0);
    TNUXPadding* q = New<TNUXPadding>(0);
    TEventCounter changes;
    p->OnChanged = changes.Event();
    // Four sides change but one report comes, and the two writes after it change nothing: the
    // count stays 1.
    p->SetAll(4);
    EXPECT_EQ(p->All(), 4);
    p->SetAll(4);
    p->SetLeft(4);
    EXPECT_EQ(changes.Count, 1) << "writes of the value it has";
    p->SetLeft(7);
    // 0 stands for no common value, so All alone can't tell this from four sides of 0.
    EXPECT_EQ(p->All(), 0) << "the sides differ";
    EXPECT_EQ(changes.Count, 2);

    q->SetAll(4);
    q->SetLeft(7);
    // Both paddings have 7 on the left and 4 elsewhere at this point, so no side changes, yet the
    // assignment reports once.
    p->Assign(q);
    EXPECT_EQ(changes.Count, 3) << "an equal padding assigned still reports";
    TPersistent other;
    p->Assign(&other);
    EXPECT_EQ(changes.Count, 3) << "other sources are ignored";
    Free(q);
    Free(p);
}

TEST(V3LockablePersistent, ReportsCollectedKindsOnceWhenTheOutermostLockGoes)
{
    TOptions options;
    options.BeginUpdate();
    options.EndUpdate();
    EXPECT_TRUE(options.Reports.empty()) << "nothing collected, nothing reported";

    // Kinds are bits. 1 and 2 are collected under nested locks, the inner EndUpdate still leaves
    // one lock, 4 joins them, and the outer EndUpdate reports 1 | 2 | 4 = 7 in a single call.
    options.BeginUpdate();
    options.Changed(1);
    options.BeginUpdate();
    options.Changed(2);
    options.EndUpdate();
    EXPECT_TRUE(options.Reports.empty());
    options.Changed(4);
    options.EndUpdate();
    EXPECT_EQ(options.Reports, (std::vector<TNUXPersistentChanges>{7}));

    options.Changed(2);
    EXPECT_EQ(options.Reports.back(), 2) << "unlocked: at once";

    // An assignment reports under its lock, which goes also when it fails.
    TOptions source;
    options.Reports.clear();
    options.Assign(&source);
    // DoAssign calls Changed(2) under the lock, so the list has this one report and no second for
    // the assignment itself.
    EXPECT_EQ(options.Reports, (std::vector<TNUXPersistentChanges>{2}));
    options.Throw = true;
    EXPECT_THROW(options.Assign(&source), EInvalidOperation);
    EXPECT_EQ(options.Reports.back(), 2) << "the lock goes also when the assignment fails";
    // Reported at once only if no lock is left over from the failed assignment.
    options.Changed(1);
    EXPECT_EQ(options.Reports.back(), 1);

    // An EndUpdate too many does not hold back the reports that follow.
    options.EndUpdate();
    options.Changed(4);
    EXPECT_EQ(options.Reports.back(), 4);
}

// --- Hover ------------------------------------------------------------------------------------------

TEST_F(V3ControlsTest, HoverEntersAtTheFirstMoveAndLeavesAtTheNextTick)
{
    TForm* host = MakeHost();
    TProbeLog log;
    TWinProbe* a = Add<TWinProbe>(host, {0, 0, 100, 100}, "a");
    TWinProbe* b = Add<TWinProbe>(host, {100, 0, 200, 100}, "b");
    TGraphicProbe* c = Add<TGraphicProbe>(host, {0, 150, 100, 250}, "c");
    TGraphicProbe* d = Add<TGraphicProbe>(host, {100, 150, 200, 250}, "d");
    for (auto* p : std::initializer_list<TProbeLog**>{&a->Log, &b->Log, &c->Log, &d->Log})
        *p = &log;
    Pump();

    // The steps build on each other, with the pointer staying where the last one put it. Entering
    // comes with the mouse move, leaving with the tracker's tick, so with a wait of 0 the old
    // control is still hovered: at 150, 50 b enters, and a leaves one step later. In the fifth
    // step the tick comes within the step, so c enter stands before b leave.
    struct {
        TPoint To; // host client coordinates
        UInt64 Wait;
        std::vector<std::string> Events; // new since the step before
    } steps[] = {
        {{50, 50}, 0, {"a enter"}},
        {{60, 50}, 50, {}},                  // still there at the tick
        {{150, 50}, 0, {"b enter"}},         // straight to the neighbour: enters at once
        {{151, 50}, 50, {"a leave"}},        // the first leaves at the next tick
        {{50, 200}, 50, {"c enter", "b leave"}},
        {{150, 200}, 0, {"d enter"}},        // windowless neighbours alike
        {{150, 200}, 50, {"c leave"}},
        {{350, 280}, 50, {"d leave"}},       // over the bare form
        {{1000, 900}, 50, {}},               // off the form: nothing is tracked
    };
    size_t seen = 0;
    for (const auto& s : steps) {
        MoveTo(At(host, s.To));
        Pump();
        if (s.Wait)
            Advance(s.Wait);
        // Compares only the events past seen, so an extra notice fails at the step that caused it.
        EXPECT_EQ(std::vector<std::string>(log.Events.begin() + Integer(seen), log.Events.end()), s.Events)
            << s.To.X << "," << s.To.Y;
        seen = log.Events.size();
    }
    EXPECT_FALSE(a->IsHovered() || b->IsHovered() || c->IsHovered() || d->IsHovered());
    EXPECT_EQ(GetMouseTracking()->Count(), 0);
}

TEST_F(V3ControlsTest, AWindowlessControlFiresItsEventsWithTheFlagSetAndKeepsHoverWhileHoldingTheCapture)
{
    TForm* host = MakeHost();
    TGraphicProbe* g = Add<TGraphicProbe>(host, {10, 10, 60, 60});
    std::vector<bool> flagAtEvents;
    // Notes the hover flag at the moment an event fires, as reading it afterwards wouldn't show on
    // which side of the event it changed.
    struct TWatcher {
        TGraphicProbe* Control;
        std::vector<bool>* Flags;
        void Fired(TObject*) { Flags->push_back(Control->IsHovered()); }
    } watcher{g, &flagAtEvents};
    g->SetOnMouseEnter(TNotifyEvent(&watcher, &TWatcher::Fired));
    g->SetOnMouseLeave(TNotifyEvent(&watcher, &TWatcher::Fired));
    Pump();
    MoveTo(At(host, {30, 30}));
    Pump();
    // The 100 ms below give the tracker two ticks in which it could drop the control while the
    // pointer is far outside. Once the capture is released, one tick is enough to end the hover.
    SetCaptureControl(g);
    MoveTo(At(host, {300, 250}));
    Advance(100);
    EXPECT_TRUE(g->IsHovered()) << "the capture holder is hovered anywhere";
    SetCaptureControl(nullptr);
    Advance(50);
    EXPECT_FALSE(g->IsHovered());
    EXPECT_EQ(flagAtEvents, (std::vector<bool>{true, true})) << "set before OnMouseEnter, cleared after OnMouseLeave";
}

TEST_F(V3ControlsTest, AControlFreedWhileHoveredLeavesTheTrackerWithoutMouseLeave)
{
    TForm* host = MakeHost();
    TProbeLog log;
    TWinProbe* a = Add<TWinProbe>(host, {0, 0, 100, 100}, "a");
    a->Log = &log;
    Pump();
    MoveTo(At(host, {50, 50}));
    Pump();
    ASSERT_TRUE(GetMouseTracking()->Contains(a));
    // Freed while the tracker still lists it. The entry has to go during destruction, since the
    // tick after the next move would otherwise reach a freed control.
    Free(a);
    EXPECT_EQ(GetMouseTracking()->Count(), 0);
    MoveTo(At(host, {300, 250}));
    Advance(50);
    EXPECT_EQ(log.Events, (std::vector<std::string>{"a enter"}));
}

// --- Cursor ------------------------------------------------------------------------------------------

TEST_F(V3ControlsTest, TheCursorComesFromTheScreenThenTheChildUnderThePointerThenTheControl)
{
    TForm* host = MakeHost();
    TWinProbe* c = Add<TWinProbe>(host, {0, 0, 200, 200});
    TGraphicProbe* child = Add<TGraphicProbe>(c, {10, 10, 50, 50});
    TGraphicProbe* plain = Add<TGraphicProbe>(c, {60, 10, 100, 50});
    Pump();
    // The pointer ends at 20, 25 of the control, which is 10, 15 of the child placed at 10, 10. A
    // point of -1, -1 means that the probe must not be asked at all: the child isn't when it is
    // disabled, the parent isn't when the child has an answer, and neither is when the screen has
    // a cursor.
    struct {
        TCursor ScreenCursor, ChildAnswer, ControlAnswer;
        bool ChildEnabled;
        TCursor Shown; // crDefault: left to the default handling
        TPoint ChildPoint, ControlPoint;
    } cases[] = {
        {crDefault, crHandPoint, crIBeam, true, crHandPoint, {10, 15}, {-1, -1}},
        {crDefault, crDefault, crIBeam, true, crIBeam, {10, 15}, {20, 25}}, // no own cursor: the parent decides
        {crDefault, crHandPoint, crIBeam, false, crIBeam, {-1, -1}, {20, 25}}, // disabled children are passed over
        {crHourGlass, crHandPoint, crIBeam, true, crHourGlass, {-1, -1}, {-1, -1}}, // the screen's wins
        {crDefault, crDefault, crDefault, true, crDefault, {10, 15}, {20, 25}},
    };
    for (const auto& k : cases) {
        Screen->SetCursor(k.ScreenCursor);
        child->CursorAnswer = k.ChildAnswer;
        child->SetEnabled(k.ChildEnabled);
        c->CursorAnswer = k.ControlAnswer;
        // The asked points are cleared and a cursor that no row expects is set, so what is read
        // afterwards comes from this row.
        child->LastCursorPoint = c->LastCursorPoint = {-1, -1};
        ::SetCursor(Screen->Cursors(crSizeAll));
        // Two moves, because each row ends at the same place and a move to where the pointer
        // already is might ask for no cursor.
        MoveTo(At(host, {21, 26}));
        MoveTo(At(host, {20, 25}));
        Pump();
        // crDefault leaves the choice to the default handling, so there is no exact cursor to
        // compare with, only two that must not show.
        if (k.Shown != crDefault)
            EXPECT_EQ(GetCursor(), Screen->Cursors(k.Shown)) << Integer(&k - cases);
        else
            EXPECT_TRUE(GetCursor() != Screen->Cursors(crHandPoint) && GetCursor() != Screen->Cursors(crIBeam));
        EXPECT_EQ(child->LastCursorPoint, k.ChildPoint) << Integer(&k - cases);
        EXPECT_EQ(c->LastCursorPoint, k.ControlPoint) << Integer(&k - cases);
    }
    Screen->SetCursor(crDefault);

    // A windowless child without a cursor provider answers its Cursor.
    plain->SetCursor(crCross);
    TGraphicControl* bare = CreateControl<TGraphicControl>(c, {110, 10, 150, 50});
    bare->SetCursor(crSizeNS);
    EXPECT_EQ(TNUXControlsHelper::GetControlCursor(bare, At(c, {120, 20})), crSizeNS);
    MoveTo(At(c, {120, 20}));
    Pump();
    EXPECT_EQ(GetCursor(), Screen->Cursors(crSizeNS));
    // Another window's cursor request is not the control's.
    TMessage other{WM_SETCURSOR, WPARAM(host->Handle()), MAKELPARAM(WORD(HTCLIENT), 0), 0};
    // The message names host as the window under the pointer although it is given to c, so the
    // helper must leave it unhandled.
    EXPECT_FALSE(TNUXControlsHelper::ProcessMessage(c, other));
}

// --- Touch gestures ------------------------------------------------------------------------------

namespace {
// Records the gesture ids it takes with their client points ("260 30,30").
template <class TBase>
class TGestureProbe : public TBase {
public:
    explicit TGestureProbe(TComponent* AOwner) : TBase(AOwner) {}
    std::vector<std::string> Events;

protected:
    void DoGesture(const TGestureEventInfo& EventInfo, bool& Handled) override
    {
        Events.push_back(std::to_string(EventInfo.GestureID) + " " + std::to_string(EventInfo.Location.X) + "," +
                         std::to_string(EventInfo.Location.Y));
        Handled = true;
    }
};
} // namespace

TEST_F(V3ControlsTest, TouchGesturesGoToTheControlUnderTheFingerOrThroughToItsParent)
{
    TForm* host = MakeHost();
    auto* panel = Add<TGestureProbe<TNUXContainer>>(host, {0, 0, 300, 200});
    auto* swatch = Add<TGestureProbe<TNUXGraphicControl>>(panel, {20, 30, 120, 130});
    Pump();
    const TPoint origin = At(panel, {0, 0});
    // Puts the fingers down in order, moves only the last, lifts it first and then the others
    // where they went down. Points are in the panel's client coordinates. downs must not be empty,
    // as its last entry is taken without a check. Messages are pumped only at the end.
    auto touch = [&](std::initializer_list<std::pair<UINT, TPoint>> downs, TPoint moveSecondBy) {
        for (const auto& [finger, p] : downs)
            Headless().TouchDown(finger, POINT{origin.X + p.X, origin.Y + p.Y});
        const auto& [last, lastAt] = *(downs.end() - 1);
        const POINT moved{origin.X + lastAt.X + moveSecondBy.X, origin.Y + lastAt.Y + moveSecondBy.Y};
        Headless().TouchMove(last, moved);
        Headless().TouchUp(last, moved);
        for (const auto& [finger, p] : downs)
            if (finger != last)
                Headless().TouchUp(finger, POINT{origin.X + p.X, origin.Y + p.Y});
        PumpPending();
    };
    using TEvents = std::vector<std::string>;

    // A vertical pan on the child: its own gestures, in its client points,
    // the window's ids moved up by 256.
    swatch->Touch().InteractiveGestures = {igPan};
    swatch->Touch().InteractiveGestureOptions = {igoPanSingleFingerVertical};
    // The finger goes down at 50, 60 of the panel, which is 30, 30 of the child at 20, 30, and
    // moves 30 down. 257 begins the gesture, 260 is the pan and 258 ends it.
    touch({{1, {50, 60}}}, {0, 30});
    EXPECT_EQ(swatch->Events, (TEvents{"257 30,30", "260 30,30", "260 30,60", "260 30,60", "258 30,60"}));
    EXPECT_TRUE(panel->Events.empty());

    // Two fingers spreading on the child that passes through: the parent's
    // zoom, begin and end included.
    swatch->Events.clear();
    panel->Touch().InteractiveGestures = {igZoom};
    swatch->Touch().InteractiveGestureOptions = {igoParentPassthrough};
    // The fingers start at 40 and 80, so the zoom is centred on 60; the second goes on to 110 and
    // the centre moves to 75. Begin and end carry the first finger's place. The points are the
    // panel's, since it is the one that takes the gesture.
    touch({{1, {40, 50}}, {2, {80, 50}}}, {30, 0});
    EXPECT_EQ(panel->Events, (TEvents{"257 40,50", "259 60,50", "259 75,50", "259 75,50", "258 40,50"}));
    EXPECT_TRUE(swatch->Events.empty());

    // Beside the child the control itself is the target.
    panel->Events.clear();
    panel->Touch().InteractiveGestureOptions = {igoPanSingleFingerHorizontal};
    panel->Touch().InteractiveGestures = {igPan};
    // 200, 150 lies to the right of and below the child, which ends at 120, 130.
    touch({{1, {200, 150}}}, {40, 0});
    EXPECT_EQ(panel->Events, (TEvents{"257 200,150", "260 200,150", "260 240,150", "260 240,150", "258 240,150"}));
    EXPECT_EQ(TNUXControlsHelper::GestureTarget(), nullptr) << "the end of a gesture forgets its target";

    // A target freed while its finger pans is forgotten, not reached.
    panel->Events.clear();
    // Single-finger panning is given back without the passthrough option, so the child is the
    // target again.
    swatch->Touch().InteractiveGestureOptions = {igoPanSingleFingerVertical};
    Headless().TouchDown(1, POINT{origin.X + 50, origin.Y + 60});
    Headless().TouchMove(1, POINT{origin.X + 50, origin.Y + 90});
    PumpPending();
    // The begin and two pans have arrived. The finger is still down, so the gesture has a live
    // target when the child is freed.
    ASSERT_EQ(swatch->Events.size(), 3u);
    Free(swatch);
    Headless().TouchMove(1, POINT{origin.X + 50, origin.Y + 120});
    Headless().TouchUp(1, POINT{origin.X + 50, origin.Y + 120});
    PumpPending();
    EXPECT_TRUE(panel->Events.empty());
    EXPECT_EQ(TNUXControlsHelper::GestureTarget(), nullptr);
}

// --- Focus -----------------------------------------------------------------------------------------

TEST_F(V3ControlsTest, AClickFocusesOnlyAControlThatAsksForIt)
{
    TForm* host = MakeHost();
    TWinProbe* asks = Add<TWinProbe>(host, {0, 0, 100, 100});
    TWinProbe* other = Add<TWinProbe>(host, {150, 0, 250, 100});
    asks->SetFocusOnClick(true);
    Pump();
    ClickAt(At(asks, {50, 50}));
    Pump();
    EXPECT_TRUE(asks->Focused());
    // Counted on gaining and on losing: asks goes to 1 here and to 2 when other takes the focus.
    EXPECT_EQ(asks->FocusChanges, 1);
    ClickAt(At(other, {50, 50}));
    Pump();
    EXPECT_TRUE(asks->Focused()) << "a control without FocusOnClick leaves the focus where it is";
    other->SetFocus();
    Pump();
    EXPECT_EQ(asks->FocusChanges, 2) << "losing the focus runs FocusChanged too";
    EXPECT_EQ(other->FocusChanges, 1);
}

// --- Styles -----------------------------------------------------------------------------------------

TEST_F(V3ControlsTest, WindowlessControlsHearTheDefaultSourceWindowedOnesOnlyTheirOwn)
{
    TForm* host = MakeHost();
    TWinProbe* windowed = Add<TWinProbe>(host, {0, 0, 100, 100});
    TGraphicProbe* windowless = Add<TGraphicProbe>(windowed, {10, 10, 50, 50});
    TNUXStyleSource* own = New<TNUXStyleSource>(nullptr);
    auto changeDefault = [] { DefaultStyleSource()->StyleContent()->SetColor(1, clRed); };

    // Counts from here: making and parenting them told them of fonts.
    windowed->ResourceChanges = windowless->ResourceChanges = 0;
    changeDefault();
    EXPECT_EQ(windowless->ResourceChanges, 1);
    EXPECT_EQ(windowed->ResourceChanges, 0) << "no explicit source: it does not listen";
    EXPECT_EQ(windowed->GetStyleSource(), DefaultStyleSource());

    windowed->SetStyleSource(own);
    EXPECT_EQ(windowed->ResourceChanges, 1) << "a new source redraws";
    EXPECT_EQ(windowed->GetStyleSource(), own);
    own->StyleContent()->SetColor(1, clBlue);
    EXPECT_EQ(windowed->ResourceChanges, 2);
    EXPECT_EQ(windowless->ResourceChanges, 1) << "the windowless child listens to the default source only";

    // The windowless control draws with its owner's source.
    TGraphicProbe* owned = New<TGraphicProbe>(windowed);
    EXPECT_EQ(owned->GetStyleSource(), own);
    EXPECT_FALSE(owned->IsDefaultStyleSource());
    Free(owned);

    Free(own);
    EXPECT_EQ(windowed->StyleSource(), nullptr) << "a freed source is let go";
    EXPECT_EQ(windowed->GetStyleSource(), DefaultStyleSource());
    // Taken after the source is freed, as letting go of it may redraw the control too.
    const int before = windowed->ResourceChanges;
    changeDefault();
    EXPECT_EQ(windowed->ResourceChanges, before);
    // The default source is shared beyond this test, so its colour is put back.
    DefaultStyleSource()->StyleContent()->SetColor(1, clDefault);
}

// --- Container and painting ---------------------------------------------------------------------------

TEST_F(V3ControlsTest, TheContainerLaysOutInsideItsBordersAndPaddingAndPaintsItsStyle)
{
    TForm* host = MakeHost();
    TNUXContainer* box = Add<TNUXContainer>(host, {0, 0, 100, 100});
    TWinProbe* child = Add<TWinProbe>(box, {0, 0, 10, 10});
    // With the borders as they are by default, 2 pixels go from each side of 100. With only the
    // top border left, 2 remain at the top, and a left padding of 5 then moves the left edge to 5.
    child->SetAlign(alClient);
    EXPECT_EQ(child->BoundsRect(), (TRect{2, 2, 98, 98}));
    box->SetBorders({mTop});
    EXPECT_EQ(child->BoundsRect(), (TRect{0, 2, 100, 100}));
    box->Padding()->SetLeft(5);
    EXPECT_EQ(child->BoundsRect(), (TRect{5, 2, 100, 100})) << "the padding re-aligns the children";
    // Hidden so that the pixel in the middle shows the container's own background.
    child->SetVisible(false);

    // The background is the content style's, the border on the chosen sides.
    box->Style()->SetColor(1, clLime);
    // With both colours lime the background pixels are lime whichever of the two is drawn there.
    box->Style()->SetColor(2, clLime);
    Pump();
    // Row takes y and the index takes x, so rows 0 and 99 are the top and bottom edges at x = 50.
    // The box lies at the host's corner, so the coordinates agree.
    const auto image = Headless().WindowImage(host->Handle());
    EXPECT_EQ(image.Row(50)[50], Shown(RGB(0, 255, 0)));
    EXPECT_NE(image.Row(0)[50], Shown(RGB(0, 255, 0))) << "the top border";
    EXPECT_EQ(image.Row(99)[50], Shown(RGB(0, 255, 0))) << "no bottom border";
    EXPECT_TRUE(box->ControlStyle().Contains(csOpaque));
    box->SetTransparent(true);
    EXPECT_FALSE(box->ControlStyle().Contains(csOpaque));
}

TEST_F(V3ControlsTest, AWindowedControlFillsItsColourWithOrWithoutDoubleBuffering)
{
    TForm* host = MakeHost();
    host->SetColor(clBlue);
    TWinProbe* c = Add<TWinProbe>(host, {10, 10, 50, 50});
    c->SetColor(clRed);
    // Both ways of painting must give the same picture: 30, 30 lies inside the control and 5, 5 on
    // the host beside it.
    for (bool buffered : {false, true}) {
        c->SetDoubleBuffered(buffered);
        c->Invalidate();
        Pump();
        const auto image = Headless().WindowImage(host->Handle());
        EXPECT_EQ(image.Row(30)[30], Shown(RGB(255, 0, 0))) << buffered;
        EXPECT_EQ(image.Row(5)[5], Shown(RGB(0, 0, 255))) << buffered;
    }
}

// --- Image list ----------------------------------------------------------------------------------

namespace {
// Two 4 x 4 images side by side: red with a magenta left half, then green.
TBitmap* MakeStrip(TPixelFormat AFormat)
{
    // The caller frees the strip. Red is drawn over the whole first image and magenta then over
    // its left half, so the order of the fills matters.
    TBitmap* strip = New<TBitmap>();
    strip->SetPixelFormat(AFormat);
    strip->SetSize(8, 4);
    HDC dc = strip->Canvas()->Handle();
    FillRectWithColor(dc, TRect{0, 0, 4, 4}, clRed);
    FillRectWithColor(dc, TRect{0, 0, 2, 4}, clFuchsia);
    FillRectWithColor(dc, TRect{4, 0, 8, 4}, clLime);
    return strip;
}

// Image AIndex drawn on blue; the colours of the points (1, 1) and (3, 1).
std::vector<TColor> DrawnOnBlue(TCustomImageList* AList, Integer AIndex, bool AEnabled)
{
    TBitmap* target = New<TBitmap>();
    target->SetPixelFormat(pf32bit);
    target->SetSize(4, 4);
    FillRectWithColor(target->Canvas()->Handle(), TRect{0, 0, 4, 4}, clBlue);
    AList->Draw(target->Canvas(), 0, 0, AIndex, AEnabled);
    // Rows have 4 bytes a pixel, blue first, so x = 3 is read from bytes 14, 13 and 12 as red,
    // green and blue. x = 1 falls in the magenta half of the first image and x = 3 in the red
    // half.
    const auto* row = static_cast<const uint8_t*>(target->ScanLine(1));
    std::vector<TColor> colours;
    for (Integer x : {1, 3})
        colours.push_back(TColor(RGB(row[4 * x + 2], row[4 * x + 1], row[4 * x])));
    Free(target);
    return colours;
}
} // namespace

TEST_F(V3ControlsTest, TheImageListDrawsThroughAnAlphaLayerWithMagentaTransparent)
{
    // 255 * 0.3 is 76.5, cut to 76.
    const TColor grey = TColor(RGB(76, 76, 76)); // red at 0.3
    TNUXImageList* list = New<TNUXImageList>(nullptr);
    list->SetSize(4, 4);
    TBitmap* strip = MakeStrip(pf24bit);
    list->LoadFromBitmap(strip);
    EXPECT_EQ(list->Count(), 2);
    EXPECT_EQ(list->ColorDepth(), cd32Bit);
    EXPECT_FALSE(list->Masked());
    // At x = 1 the magenta is left out and the blue target shows through.
    EXPECT_EQ(DrawnOnBlue(list, 0, true), (std::vector<TColor>{clBlue, clRed}));
    EXPECT_EQ(DrawnOnBlue(list, 1, true), (std::vector<TColor>{clLime, clLime}));
    EXPECT_EQ(DrawnOnBlue(list, 0, false), (std::vector<TColor>{clBlue, grey}))
        << "disabled: grey, magenta still clear";

    // A list of fewer bits keys magenta as it draws, enabled or not.
    TNUXImageList* plain = New<TNUXImageList>(nullptr);
    plain->SetSize(4, 4);
    plain->SetColorDepth(cd24Bit);
    plain->Add(strip);
    EXPECT_EQ(DrawnOnBlue(plain, 0, true), (std::vector<TColor>{clBlue, clRed}));
    EXPECT_EQ(DrawnOnBlue(plain, 0, false), (std::vector<TColor>{clBlue, grey}));

    // An empty bitmap leaves the list empty.
    TBitmap* empty = New<TBitmap>();
    // The list still holds two images, so the load also has to remove what was there.
    list->LoadFromBitmap(empty);
    EXPECT_EQ(list->Count(), 0);
    Free(empty);
    Free(strip);
    Free(plain);
    Free(list);
}

// --- Hints and routines ---------------------------------------------------------------------------------

TEST_F(V3ControlsTest, HintsShowInTheStyledHintWindowWithTheTextOnGetHintGives)
{
    TForm* host = MakeHost();
    // Appends to the hint already set and uses the point it is given, so the text shows which
    // coordinates the control passed.
    struct THintSource {
        void GetHint(TObject*, Integer X, Integer Y, UnicodeString& AHint)
        {
            AHint += u" at " + IntToStr(X) + u"," + IntToStr(Y);
        }
    } source;
    TWinProbe* windowed = Add<TWinProbe>(host, {0, 0, 50, 50});
    TGraphicProbe* windowless = Add<TGraphicProbe>(host, {100, 0, 130, 30});
    struct {
        TControl* Control;
        TPoint At; // client coordinates
    } cases[] = {{windowed, {10, 20}}, {windowless, {5, 6}}};
    windowed->SetOnGetHint(TNUXGetHintEvent(&source, &THintSource::GetHint));
    windowless->SetOnGetHint(TNUXGetHintEvent(&source, &THintSource::GetHint));
    for (const auto& c : cases) {
        c.Control->SetHint(u"Tip");
        c.Control->SetShowHint(true);
        // Ends the hint of the previous control, so the next one has to open after its own pause.
        Application->CancelHint();
        MoveTo(At(c.Control, c.At));
        Pump();
        Advance(UInt64(Application->HintPause()) + 20);
        auto* hint = dynamic_cast<TNUXHintWindow*>(Application->HintWindow());
        ASSERT_NE(hint, nullptr) << c.At.X;
        EXPECT_TRUE(hint->HandleAllocated() && IsWindowVisible(hint->WindowHandle()));
        // For the windowless control at 100, 0 the text must end in 5,6, its own point, and not in
        // 105,6 of the host.
        EXPECT_EQ(hint->Caption(), u"Tip at " + IntToStr(c.At.X) + u"," + IntToStr(c.At.Y));
    }
}

TEST_F(V3ControlsTest, RoutinesMakeControlsMoveImageListsAndKnowTheDropDownKeys)
{
    TForm* host = MakeHost();
    TNUXContainer* c = CreateControl<TNUXContainer>(host, {1, 2, 31, 42}, alNone, {akRight, akBottom});
    EXPECT_EQ(c->Owner(), host);
    EXPECT_EQ(c->Parent(), host);
    EXPECT_EQ(c->BoundsRect(), (TRect{1, 2, 31, 42}));
    EXPECT_EQ(c->Anchors(), (TAnchors{akRight, akBottom}));

    TCustomImageList* first = New<TCustomImageList>(nullptr);
    TCustomImageList* second = New<TCustomImageList>(nullptr);
    TChangeLink* link = New<TChangeLink>();
    TEventCounter changes;
    link->OnChange = changes.Event();
    // Going from null to first fires the link once, the same list again doesn't, and second makes
    // it two. A change of first then adds nothing, a change of second makes three and null makes
    // four.
    TCustomImageList* field = nullptr;
    SetImageListReference(first, field, link, c);
    SetImageListReference(first, field, link, c);
    EXPECT_EQ(changes.Count, 1) << "the same list again changes nothing";
    SetImageListReference(second, field, link, c);
    EXPECT_EQ(field, second);
    first->Change();
    EXPECT_EQ(changes.Count, 2) << "the old list no longer reaches the link";
    second->Change();
    EXPECT_EQ(changes.Count, 3);
    SetImageListReference(nullptr, field, link, c);
    EXPECT_EQ(changes.Count, 4) << "nil fires the link too";
    Free(link);
    Free(second);
    Free(first);

    // F4 counts alone and Down only with Alt; a further Shift spoils either, and Ctrl spoils F4.
    // ssLeft is a mouse button, not a key, and doesn't count against F4.
    struct {
        Word Key;
        TShiftState Shift;
        bool DropDown;
    } keys[] = {{VK_F4, {}, true},           {VK_DOWN, {ssAlt}, true},        {VK_F4, {ssShift}, false},
                {VK_F4, {ssCtrl}, false},    {VK_DOWN, {ssAlt, ssShift}, false}, {VK_DOWN, {}, false},
                {VK_F4, {ssLeft}, true}};
    for (const auto& k : keys)
        EXPECT_EQ(IsDropDownShortcut(k.Key, k.Shift), k.DropDown) << k.Key << " " << k.Shift.Bits();
}

} // namespace v3
