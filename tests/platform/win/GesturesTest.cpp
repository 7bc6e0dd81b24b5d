/*
 * Checks touch gestures at two levels. The first tests feed scripted touches with made-up times
 * straight to a TGestureRecognizer and compare the steps it gives, written out as text. The later
 * ones touch real probe windows through the headless display: a window picks its gestures while it
 * handles WM_GESTURENOTIFY, then gets them as WM_GESTURE messages whose handles have to be read
 * before they are closed. Time decides between a tap and a press, and whether a pan coasts, so the
 * tests for these set it themselves.
 */
#include <numbers>

#include "platform/win/GestureRecognizer.h"
#include "tests/platform/win/PaintTestSupport.h"
#include "tests/platform/win/WindowingTestSupport.h"

namespace {
// A step as text, to compare whole sequences: "begin", "pan+b 10,20 0",
// "mouse down 5,5".
std::string Text(const TGestureStep& s)
{
    // Begins with a space, so it can be appended straight to a name.
    auto at = [](POINT p) { return " " + std::to_string(p.x) + "," + std::to_string(p.y); };
    // Mouse steps are told apart by Kind and return here; what goes on below is a gesture, told
    // apart by Id.
    switch (s.Kind) {
    case TGestureStep::TKind::MouseMove: return "mouse move" + at(s.Location);
    case TGestureStep::TKind::MouseDown: return "mouse down" + at(s.Location);
    case TGestureStep::TKind::MouseUp: return "mouse up" + at(s.Location);
    default: break;
    }
    if (s.Id == GID_BEGIN)
        return "begin";
    if (s.Id == GID_END)
        return "end";
    // The argument packs the offset from the held finger to the tapping one as two 16-bit halves.
    // They are read as signed because the tap may lie to the left or above: an offset of -10 would
    // otherwise print as 65526.
    if (s.Id == GID_PRESSANDTAP) {
        const DWORD offset = DWORD(s.Arguments);
        return "presstap" + at(s.Location) + " +" + std::to_string(std::int16_t(LOWORD(offset))) + "," +
               std::to_string(std::int16_t(HIWORD(offset)));
    }
    // An id that is not pan, zoom or rotate is written as tap2, so a new kind of gesture needs its
    // own name here.
    std::string name = s.Id == GID_PAN ? "pan" : s.Id == GID_ZOOM ? "zoom" : s.Id == GID_ROTATE ? "rotate" : "tap2";
    // The suffixes are added in a fixed order, so a coasting pan's last step reads pan+i+e and
    // expected texts must keep to that order.
    if (s.Flags & GF_BEGIN)
        name += "+b";
    if (s.Flags & GF_INERTIA)
        name += "+i";
    if (s.Flags & GF_END)
        name += "+e";
    return name + at(s.Location) + " " + std::to_string(s.Arguments);
}

// Each entry 10 ms after the one before, unless it says when (At).
struct TTouchScript {
    // Coast stands for a tick of the timer; it uses neither the finger nor the point.
    enum TAct { Down, Move, Up, Coast };
    TAct Act;
    UINT Finger = 0;
    POINT P{};
    // 0 means that no time was given, so a script cannot place an entry at time 0.
    UInt64 At = 0;
};

// Plays a script into a fresh recognizer and returns its steps as text. A touch starts a sequence
// when none is active and joins the running one otherwise. That includes a pan still coasting with
// no finger down, so the recognizer itself has to end the old sequence and begin the new. A script
// has to lift its fingers and let any coasting finish, or the check for an inactive recognizer
// fails.
std::vector<std::string> Recognise(const TGestureWants& wants, std::initializer_list<TTouchScript> script)
{
    TGestureRecognizer r(4);
    std::vector<TGestureStep> steps;
    UInt64 now = 0;
    for (const TTouchScript& s : script) {
        // The first entry comes at 10. After an entry with a time of its own, the following ones
        // count on from there: 400, then 410 and 420.
        now = s.At ? s.At : now + 10;
        if (s.Act == TTouchScript::Down)
            r.Active() ? r.Down(s.Finger, s.P, now, steps) : r.Start(wants, s.Finger, s.P, now, steps);
        else if (s.Act == TTouchScript::Move)
            r.Move(s.Finger, s.P, now, steps);
        else if (s.Act == TTouchScript::Up)
            r.Up(s.Finger, s.P, now, steps);
        else
            r.Coast(now, steps);
    }
    EXPECT_FALSE(r.Active()) << "every finger lifted ends the sequence";
    std::vector<std::string> out;
    for (const TGestureStep& s : steps)
        out.push_back(Text(s));
    return out;
}

using S = TTouchScript;
// The flags go by position, and this sets the first five. Rotation, pressing and tapping, and
// coasting are tested with the later flags that Turning and VerticalPanCoasting set.
const TGestureWants AllWanted{true, true, true, true, true};
const TGestureWants VerticalPan{true, true, false, false, false};
const TGestureWants Turning{true, false, false, true, true, true, true};
// Differs from VerticalPan in the eighth flag alone, so the two can play similar flicks and show
// what wanting inertia adds.
const TGestureWants VerticalPanCoasting{true, true, false, false, false, false, false, true};
} // namespace

// Nothing but begin is reported until the finger passes the threshold or lifts. What follows then
// starts from the first touch: the pan begins at 10,10 before it goes to 11,30, and the mouse is
// pressed at 10,10. A tap also releases there, dropping the small shift to 12,13. A drag that
// lifts at a new point, 41,12, moves the mouse there before releasing it.
TEST(GestureRecognizer, OneFingerTapsOrPansAlongAWantedAxisAndDragsTheMouseOtherwise)
{
    // A finger that stays within the threshold taps: a click where it touched.
    EXPECT_EQ(Recognise(AllWanted, {{S::Down, 1, {10, 10}}, {S::Move, 1, {12, 13}}, {S::Up, 1, {12, 13}}}),
              (std::vector<std::string>{"begin", "mouse move 10,10", "mouse down 10,10", "mouse up 10,10", "end"}));
    // Vertical single-finger panning wanted: the pan starts where it touched.
    EXPECT_EQ(Recognise(VerticalPan, {{S::Down, 1, {10, 10}}, {S::Move, 1, {11, 30}}, {S::Move, 1, {11, 50}},
                                {S::Up, 1, {11, 50}}}),
              (std::vector<std::string>{"begin", "pan+b 10,10 0", "pan 11,30 0", "pan 11,50 0", "pan+e 11,50 0",
                                        "end"}));
    // Horizontally only vertical panning is wanted: the finger drags the mouse.
    EXPECT_EQ(Recognise(VerticalPan, {{S::Down, 1, {10, 10}}, {S::Move, 1, {30, 12}}, {S::Move, 1, {40, 12}},
                                {S::Up, 1, {41, 12}}}),
              (std::vector<std::string>{"begin", "mouse move 10,10", "mouse down 10,10", "mouse move 30,12",
                                        "mouse move 40,12", "mouse move 41,12", "mouse up 41,12", "end"}));
}

// Two-finger steps are placed at the middle of the pair and carry its distance as their argument,
// while a one-finger pan carries 0. The first finger to lift ends the gesture, and the last one
// ends the sequence.
TEST(GestureRecognizer, TwoFingersZoomByTheirDistancePanTogetherOrTap)
{
    // The fingers start at 100 and 140, so the middle is 120 and the distance 40. Moving the
    // second to 160 gives 130 and 60. The zoom still begins with the old values, so a window can
    // take the ratio 60 / 40.
    EXPECT_EQ(Recognise(AllWanted, {{S::Down, 1, {100, 100}}, {S::Down, 2, {140, 100}}, {S::Move, 2, {160, 100}},
                              {S::Up, 2, {160, 100}}, {S::Up, 1, {100, 100}}}),
              (std::vector<std::string>{"begin", "zoom+b 120,100 40", "zoom 130,100 60", "zoom+e 130,100 60",
                                        "end"}));
    // The fingers arrive one after the other, so the pair is askew in between. With one at 100,120
    // and the other at 140,100 the distance is the root of 40 * 40 + 20 * 20, about 44.7 and given
    // as 45. The middle has moved 10 pixels, more than the distance changed, and the gesture is a
    // pan and not a zoom.
    EXPECT_EQ(Recognise(AllWanted, {{S::Down, 1, {100, 100}}, {S::Down, 2, {140, 100}}, {S::Move, 1, {100, 120}},
                              {S::Move, 2, {140, 120}}, {S::Up, 1, {100, 120}}, {S::Up, 2, {140, 120}}}),
              (std::vector<std::string>{"begin", "pan+b 120,100 40", "pan 120,110 45", "pan 120,120 40",
                                        "pan+e 120,120 40", "end"}));
    // A third finger changes nothing; lifting both without moving taps.
    EXPECT_EQ(Recognise(AllWanted, {{S::Down, 1, {100, 100}}, {S::Down, 2, {140, 100}}, {S::Down, 3, {300, 300}},
                              {S::Move, 3, {400, 400}}, {S::Up, 1, {100, 100}}, {S::Up, 2, {140, 100}},
                              {S::Up, 3, {400, 400}}}),
              (std::vector<std::string>{"begin", "tap2 120,100 40", "end"}));
    // A second finger during a one-finger pan ends it; the two start afresh.
    EXPECT_EQ(Recognise(AllWanted, {{S::Down, 1, {10, 10}}, {S::Move, 1, {10, 30}}, {S::Down, 2, {50, 30}},
                              {S::Move, 1, {10, 50}}, {S::Move, 2, {50, 50}}, {S::Up, 1, {10, 50}},
                              {S::Up, 2, {50, 50}}}),
              (std::vector<std::string>{"begin", "pan+b 10,10 0", "pan 10,30 0", "pan+e 10,30 0",
                                        "pan+b 30,30 40", "pan 30,40 45", "pan 30,50 40", "pan+e 30,50 40",
                                        "end"}));
}

// Once both fingers have moved, the line between them runs from 100,80 to 140,120, an eighth of a
// turn from level, and the middle is back at 120,100. Screen y grows downwards, so this clockwise
// turn counts as negative. The rotation begins with angle 0 and gives the whole turn in its next
// step.
TEST(GestureRecognizer, TwoFingersTurningRotateAndAHeldFingerWithATapPressesAndTaps)
{
    // One finger's step moves the middle as far as it turns the pair: still
    // undecided; the other's turns it on about a still middle.
    EXPECT_EQ(Recognise(Turning, {{S::Down, 1, {100, 100}}, {S::Down, 2, {140, 100}}, {S::Move, 2, {140, 120}},
                            {S::Move, 1, {100, 80}}, {S::Up, 1, {100, 80}}, {S::Up, 2, {140, 120}}}),
              (std::vector<std::string>{"begin", "rotate+b 120,100 " + std::to_string(GestureRotateArgument(0)),
                                        "rotate 120,100 " + std::to_string(GestureRotateArgument(-std::numbers::pi / 4)),
                                        "rotate+e 120,100 " + std::to_string(GestureRotateArgument(-std::numbers::pi / 4)),
                                        "end"}));
    // Angles from two full turns back to two full turns forward are spread over 0 to 65535, with
    // the fraction cut off. No turn lies at half, 32767.5, giving 32767. A turn of -pi/4 lies at
    // 7/16 of the range, 28671.6, giving 28671.
    EXPECT_EQ(GestureRotateArgument(0), 32767u);
    EXPECT_EQ(GestureRotateArgument(-std::numbers::pi / 4), 28671u);
    EXPECT_EQ(GestureRotateArgument(-9), 0u) << "beyond two turns";
    // Two turns are about 12.57, but the end of the range is met at 2 pi, about 6.28, so 9 is held
    // at the top just as -9 is at the bottom.
    EXPECT_EQ(GestureRotateArgument(9), 65535u);

    // What the second finger means depends on how long the first has been down. After 390 ms its
    // tap is a press and tap, placed at the held finger with the offset 130 - 100 and 90 - 100.
    // After 50 ms the two are one tap, placed at their middle 115,95 with the distance 31.6
    // rounded to 32, whichever finger lifts first.
    struct {
        UInt64 SecondAt;     // the second finger's touch, the first one's at 10
        bool SecondLiftsFirst;
        std::string Gesture; // between begin and end
    } cases[] = {
        {400, true, "presstap 100,100 +30,-10"}, // held, then a tap beside it
        {60, true, "tap2 115,95 32"},            // together: a two-finger tap
        {60, false, "tap2 115,95 32"},
        {400, false, ""}, // the held finger lifts first: no tap
    };
    for (const auto& c : cases) {
        // These are finger numbers in the order of lifting, and they also index the points below.
        // The empty entry at 0 is only there because fingers count from 1.
        const UINT first = c.SecondLiftsFirst ? 2 : 1, then = c.SecondLiftsFirst ? 1 : 2;
        const POINT at[] = {{}, {100, 100}, {130, 90}};
        std::vector<std::string> expected{"begin"};
        // An empty Gesture expects begin and end with nothing between them.
        if (!c.Gesture.empty())
            expected.push_back(c.Gesture);
        expected.push_back("end");
        EXPECT_EQ(Recognise(Turning, {{S::Down, 1, {100, 100}, 10}, {S::Down, 2, {130, 90}, c.SecondAt},
                                {S::Up, first, at[first]}, {S::Up, then, at[then]}}),
                  expected)
            << c.SecondAt << (c.SecondLiftsFirst ? " second up first" : " first up first");
    }
}

// At the first tick, 50 ms after the lift, the pan has gone 4/3 * 50 - 0.002 * 50 * 50, about 62
// pixels, from 40 to -22. The second tick at the same time adds no step, as nothing has moved. The
// tick at 1440 is 400 ms after the lift, past the 333 ms at which it stops, so it gives the
// resting place 40 - 222 = -182 and ends the sequence.
TEST(GestureRecognizer, APanLiftedWhileMovingFastCoastsToAStop)
{
    // 40 pixels in the last 30 ms: 4/3 pixels a millisecond upwards, slowing
    // by 0.004 each millisecond, so it stops after 333 ms, 222 pixels on.
    EXPECT_EQ(Recognise(VerticalPanCoasting, {{S::Down, 1, {10, 100}, 1000}, {S::Move, 1, {10, 80}, 1010},
                                              {S::Move, 1, {10, 60}, 1020}, {S::Move, 1, {10, 40}, 1030},
                                              {S::Up, 1, {10, 40}, 1040}, {S::Coast, 0, {}, 1090},
                                              {S::Coast, 0, {}, 1090}, {S::Coast, 0, {}, 1440}}),
              (std::vector<std::string>{"begin", "pan+b 10,100 0", "pan 10,80 0", "pan 10,60 0", "pan 10,40 0",
                                        "pan+i 10,40 0", "pan+i 10,-22 0", "pan+i+e 10,-182 0", "end"}));
    // Held still for a while before the lift: it ends where it is.
    EXPECT_EQ(Recognise(VerticalPanCoasting, {{S::Down, 1, {10, 100}, 1000}, {S::Move, 1, {10, 60}, 1010},
                                              {S::Move, 1, {10, 40}, 1020}, {S::Up, 1, {10, 40}, 1300}}),
              (std::vector<std::string>{"begin", "pan+b 10,100 0", "pan 10,60 0", "pan 10,40 0", "pan+e 10,40 0",
                                        "end"}));
    // Too short a flick to tell its speed, or too slow: no coasting.
    EXPECT_EQ(Recognise(VerticalPanCoasting, {{S::Down, 1, {10, 100}, 1000}, {S::Move, 1, {10, 60}, 1001},
                                              {S::Up, 1, {10, 60}, 1002}}),
              (std::vector<std::string>{"begin", "pan+b 10,100 0", "pan 10,60 0", "pan+e 10,60 0", "end"}));
    // The slow case: 15 pixels in the 150 ms from touch to lift, about a tenth of a pixel each
    // millisecond.
    EXPECT_EQ(Recognise(VerticalPanCoasting, {{S::Down, 1, {10, 100}, 1000}, {S::Move, 1, {10, 90}, 1050},
                                              {S::Move, 1, {10, 85}, 1100}, {S::Up, 1, {10, 85}, 1150}}),
              (std::vector<std::string>{"begin", "pan+b 10,100 0", "pan 10,90 0", "pan 10,85 0", "pan+e 10,85 0",
                                        "end"}));
    // Without inertia wanted it ends as it is lifted.
    EXPECT_EQ(Recognise(VerticalPan, {{S::Down, 1, {10, 100}, 1000}, {S::Move, 1, {10, 60}, 1020},
                                      {S::Move, 1, {10, 20}, 1040}, {S::Up, 1, {10, 20}, 1050}}),
              (std::vector<std::string>{"begin", "pan+b 10,100 0", "pan 10,60 0", "pan 10,20 0", "pan+e 10,20 0",
                                        "end"}));
    // A finger stops it where it is, and begins a sequence of its own.
    EXPECT_EQ(Recognise(VerticalPanCoasting, {{S::Down, 1, {10, 100}, 1000}, {S::Move, 1, {10, 80}, 1010},
                                              {S::Move, 1, {10, 60}, 1020}, {S::Move, 1, {10, 40}, 1030},
                                              {S::Up, 1, {10, 40}, 1040}, {S::Coast, 0, {}, 1090},
                                              {S::Down, 2, {50, 50}, 1100}, {S::Up, 2, {50, 50}, 1110}}),
              (std::vector<std::string>{"begin", "pan+b 10,100 0", "pan 10,80 0", "pan 10,60 0", "pan 10,40 0",
                                        "pan+i 10,40 0", "pan+i 10,-22 0", "pan+i+e 10,-22 0", "end", "begin",
                                        "mouse move 50,50", "mouse down 50,50", "mouse up 50,50", "end"}));
}

namespace {
class GesturesTest : public TWindowingTest {};

// The gesture messages a window got, read and closed as they came.
struct TGestureLog {
    // Infos and Notifies fill separately, so a test may clear one and go on counting in the other.
    std::vector<GESTUREINFO> Infos;
    std::vector<GESTURENOTIFYSTRUCT> Notifies;
    // The returned handler keeps a pointer to this log, so the log has to exist for as long as
    // gestures may reach the window. The optional onNotify gets the target window at the moment
    // its gestures may still be chosen, before the first WM_GESTURE of the sequence.
    TProbe::THandler Handler(std::function<void(HWND)> onNotify = {})
    {
        return [this, onNotify](TMessage& m) {
            if (m.Msg == WM_GESTURENOTIFY) {
                // Copied, because the structure belongs to the sender and is only there while the
                // message is handled.
                Notifies.push_back(*reinterpret_cast<GESTURENOTIFYSTRUCT*>(m.LParam));
                if (onNotify)
                    onNotify(Notifies.back().hwndTarget);
            } else if (m.Msg == WM_GESTURE) {
                GESTUREINFO info;
                EXPECT_TRUE(GetGestureInfo(HGESTUREINFO(m.LParam), &info));
                EXPECT_EQ(info.dwID, DWORD(m.WParam));
                Infos.push_back(info);
                // Having closed the handle, the handler answers true below, which keeps the
                // message from the default procedure; that would close the same handle again.
                // Notifications answer false and do go on to it.
                EXPECT_TRUE(CloseGestureInfoHandle(HGESTUREINFO(m.LParam)));
                GESTUREINFO again;
                EXPECT_FALSE(GetGestureInfo(HGESTUREINFO(m.LParam), &again)) << "a closed handle reads nothing";
                return true;
            }
            return false;
        };
    }
};
} // namespace

TEST_F(GesturesTest, TheWindowUnderTheFingerChoosesItsGesturesAndGetsThemInScreenPoints)
{
    // The child's rectangle is relative to the form, so on the screen it runs from 150 to 350 and
    // the touch at 200,200 falls on it.
    TProbe form(WS_POPUP | WS_VISIBLE, WinRect(100, 100, 400, 400));
    TProbe child(WS_CHILD | WS_VISIBLE, WinRect(50, 50, 250, 250), form.Handle);
    TGestureLog log;
    // The entries apply in order: the first blocks all gestures, the second then lets panning with
    // one finger up and down back in. The other way round nothing would be left.
    child.Handler = log.Handler([](HWND wnd) {
        const GESTURECONFIG configs[] = {{0, 0, GC_ALLGESTURES},
                                         {GID_PAN, GC_PAN | GC_PAN_WITH_SINGLE_FINGER_VERTICALLY, 0}};
        EXPECT_TRUE(SetGestureConfig(wnd, 0, 2, configs, sizeof(GESTURECONFIG)));
    });
    Headless().TouchDown(7, POINT{200, 200});
    Headless().TouchMove(7, POINT{200, 230});
    Headless().TouchUp(7, POINT{200, 240});
    PumpPending();

    ASSERT_EQ(log.Notifies.size(), 1u);
    EXPECT_EQ(log.Notifies[0].hwndTarget, child.Handle) << "the child window under the finger";
    EXPECT_EQ(log.Notifies[0].ptsLocation.x, 200);
    std::vector<std::pair<DWORD, DWORD>> seen;
    // One sequence must keep its target and its instance id from the notification to the last
    // message, so a window can tell one touch from the next.
    for (const GESTUREINFO& i : log.Infos) {
        seen.emplace_back(i.dwID, i.dwFlags);
        EXPECT_EQ(i.hwndTarget, child.Handle);
        EXPECT_EQ(i.dwInstanceID, log.Notifies[0].dwInstanceID);
    }
    EXPECT_EQ(seen, (std::vector<std::pair<DWORD, DWORD>>{
                        {GID_BEGIN, GF_BEGIN}, {GID_PAN, GF_BEGIN}, {GID_PAN, 0}, {GID_PAN, 0}, {GID_PAN, GF_END},
                        {GID_END, GF_END}}));
    // The entries are begin, the pan's start at the touch, the move to 230, and two for the lift
    // at 240, since a lift at a new point first moves the pan there and then ends it. The last is
    // the end of the sequence.
    ASSERT_EQ(log.Infos.size(), 6u);
    EXPECT_EQ(log.Infos[2].ptsLocation.y, 230);
    EXPECT_EQ(log.Infos[4].ptsLocation.y, 240);
    EXPECT_LT(log.Infos[1].dwSequenceID, log.Infos[2].dwSequenceID);
    EXPECT_EQ(child.Count(WM_LBUTTONDOWN), 0) << "a pan is no mouse input";
}

TEST_F(GesturesTest, AFingerOnAWindowWithoutGesturesIsTheMouse)
{
    TProbe form(WS_POPUP | WS_VISIBLE, WinRect(100, 100, 400, 400));
    TGestureLog log;
    form.Handler = log.Handler([](HWND wnd) {
        // With id 0 this blocks every gesture, which turns the finger into the mouse; begin and
        // end still reach the window, as the ids at the end show.
        const GESTURECONFIG block{0, 0, GC_ALLGESTURES};
        SetGestureConfig(wnd, 0, 1, &block, sizeof block);
    });
    Headless().TouchDown(1, POINT{150, 160});
    Headless().TouchUp(1, POINT{150, 160});
    PumpPending();
    EXPECT_EQ(form.Seen({WM_LBUTTONDOWN, WM_LBUTTONUP}), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
    // Mouse messages carry client points: 150 - 100 and 160 - 100. Gestures are given in screen
    // points.
    EXPECT_EQ(form.Last(WM_LBUTTONDOWN)->LParam, MAKELPARAM(50, 60));

    // Only the probe's record is emptied. The log keeps the first touch, which is why two pairs of
    // begin and end are expected below.
    form.Clear();
    Headless().TouchDown(1, POINT{250, 160});
    Headless().TouchMove(1, POINT{250, 200});
    Headless().TouchUp(1, POINT{250, 210});
    PumpPending();
    // The first move leads the mouse to the touch point before the press. The other two are the
    // move to 200 and the lift at 210, which moves before it releases.
    EXPECT_EQ(form.Seen({WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP}),
              (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_MOUSEMOVE, WM_LBUTTONUP}));
    ASSERT_EQ(form.Count(WM_LBUTTONDOWN), 1);
    EXPECT_EQ(form.Last(WM_LBUTTONDOWN)->LParam, MAKELPARAM(150, 60)) << "pressed where it touched";
    EXPECT_EQ(form.Last(WM_LBUTTONUP)->LParam, MAKELPARAM(150, 110));
    std::vector<DWORD> ids;
    for (const GESTUREINFO& i : log.Infos)
        ids.push_back(i.dwID);
    EXPECT_EQ(ids, (std::vector<DWORD>{GID_BEGIN, GID_END, GID_BEGIN, GID_END}));
}

TEST_F(GesturesTest, BadCallsFailAndUnreadGesturesAreClosedByTheDefaultProcedure)
{
    TProbe form(WS_POPUP | WS_VISIBLE, WinRect(100, 100, 400, 400));
    const GESTURECONFIG config{GID_ZOOM, GC_ZOOM, 0};
    // Three refusals, each for one fault: a structure size one byte short, a window that does not
    // exist, and a count of no entries.
    EXPECT_FALSE(SetGestureConfig(form.Handle, 0, 1, &config, sizeof config - 1));
    EXPECT_FALSE(SetGestureConfig(HWND(0x7FFF1234), 0, 1, &config, sizeof config));
    EXPECT_FALSE(SetGestureConfig(form.Handle, 0, 0, &config, sizeof config));
    GESTUREINFO info;
    info.cbSize = 0;
    EXPECT_FALSE(GetGestureInfo(HGESTUREINFO(1), &info));
    EXPECT_FALSE(CloseGestureInfoHandle(HGESTUREINFO(0x7FFFFFFF)));

    std::vector<LPARAM> handles;
    // Only collects the handles and passes the messages on, so that closing them is left to the
    // default procedure.
    form.Handler = [&](TMessage& m) {
        if (m.Msg == WM_GESTURE)
            handles.push_back(m.LParam);
        return false; // to DefWindowProc
    };
    Headless().TouchDown(1, POINT{150, 160});
    Headless().TouchUp(1, POINT{150, 160});
    PumpPending();
    // A finger that touches and lifts in one place gives just begin and end as gestures; the click
    // between them comes as mouse messages.
    ASSERT_EQ(handles.size(), 2u);
    GESTUREINFO read;
    // Read after pumping, when the default procedure has had each message, so the handles must no
    // longer open anything.
    for (LPARAM h : handles)
        EXPECT_FALSE(GetGestureInfo(HGESTUREINFO(h), &read));
}

namespace {
// The clock stands still until a test sets it, so how far a pan has coasted depends on these
// numbers and not on how fast the test runs.
UInt64 GCoastTestNow = 5000;
UInt64 CoastTestClock() { return GCoastTestNow; }
} // namespace

TEST_F(GesturesTest, APanFlickedWithInertiaWantedCoastsOnTheTimerAndANewFingerStopsIt)
{
    TProbe form(WS_POPUP | WS_VISIBLE, WinRect(100, 100, 400, 400));
    TGestureLog log;
    form.Handler = log.Handler([](HWND wnd) {
        const GESTURECONFIG configs[] = {
            {0, 0, GC_ALLGESTURES},
            {GID_PAN, GC_PAN | GC_PAN_WITH_SINGLE_FINGER_VERTICALLY | GC_PAN_WITH_INERTIA, 0}};
        EXPECT_TRUE(SetGestureConfig(wnd, 0, 2, configs, sizeof(GESTURECONFIG)));
    });
    // Installed before the first touch, so that the touches and the coasting are measured by the
    // same clock.
    SetTimerClock(&CoastTestClock);
    // Sets the time before the touch is made, because the speed at the lift is worked out from the
    // times of the touches. Setting it only before pumping would give them all one time.
    auto at = [&](UInt64 ms, auto&& post) {
        GCoastTestNow = 5000 + ms;
        post();
    };
    at(0, [] { Headless().TouchDown(1, POINT{200, 300}); });
    at(10, [] { Headless().TouchMove(1, POINT{200, 280}); });
    at(20, [] { Headless().TouchMove(1, POINT{200, 260}); });
    at(30, [] { Headless().TouchMove(1, POINT{200, 240}); });
    at(40, [] { Headless().TouchUp(1, POINT{200, 240}); });
    PumpPending();
    // Looks the entry up afresh on each call, as pumping adds to the list; it must not be called
    // while the list is empty.
    auto last = [&] { return log.Infos.back(); };
    ASSERT_FALSE(log.Infos.empty());
    EXPECT_EQ(last().dwID, GID_PAN);
    EXPECT_EQ(last().dwFlags, GF_INERTIA) << "lifted, it goes on";

    // 50 ms after the lift at 5040, which is 62 pixels on, the same sum as in the recognizer's own
    // test.
    GCoastTestNow = 5090;
    PumpPending();
    EXPECT_EQ(last().dwFlags, GF_INERTIA);
    EXPECT_EQ(last().ptsLocation.y, 240 - 62);
    // 460 ms after the lift, well past the 333 ms it takes to stop, so the pan rests at 222 pixels
    // and no further.
    GCoastTestNow = 5500;
    PumpPending();
    ASSERT_GE(log.Infos.size(), 2u);
    // The last entry is the end of the sequence, so the pan's own last step is the one before it.
    const GESTUREINFO stopped = log.Infos[log.Infos.size() - 2];
    EXPECT_EQ(stopped.dwFlags, GF_INERTIA | GF_END);
    EXPECT_EQ(stopped.ptsLocation.y, 240 - 222);
    EXPECT_EQ(last().dwID, GID_END);

    // A new finger during the coasting ends it there.
    log.Infos.clear();
    // The same flick a second later, lifted at 6040, so the tick at 6090 again finds it 62 pixels
    // on.
    at(1000, [] { Headless().TouchDown(1, POINT{200, 300}); });
    at(1010, [] { Headless().TouchMove(1, POINT{200, 280}); });
    at(1020, [] { Headless().TouchMove(1, POINT{200, 260}); });
    at(1030, [] { Headless().TouchMove(1, POINT{200, 240}); });
    at(1040, [] { Headless().TouchUp(1, POINT{200, 240}); });
    PumpPending();
    GCoastTestNow = 6090;
    PumpPending();
    at(1100, [] { Headless().TouchDown(2, POINT{150, 150}); });
    PumpPending();
    std::vector<std::pair<DWORD, DWORD>> tail;
    // The new finger closes the old sequence before it opens its own, so the last three messages
    // are the pan's end, the sequence's end and the next begin.
    for (size_t i = log.Infos.size() - 3; i < log.Infos.size(); ++i)
        tail.emplace_back(log.Infos[i].dwID, log.Infos[i].dwFlags);
    EXPECT_EQ(tail, (std::vector<std::pair<DWORD, DWORD>>{
                        {GID_PAN, GF_INERTIA | GF_END}, {GID_END, GF_END}, {GID_BEGIN, GF_BEGIN}}));
    // The pan ends at the place last reported. By 6100 it would have gone about 73 pixels, but the
    // window is not sent that extra distance.
    EXPECT_EQ(log.Infos[log.Infos.size() - 3].ptsLocation.y, 240 - 62) << "where it had come";
    // Notifies was not cleared along with Infos, so it counts the two flicks and the new finger.
    EXPECT_EQ(log.Notifies.size(), 3u) << "the new finger chose afresh";
    // Lifts the finger, so that its sequence is finished before the window goes.
    at(1110, [] { Headless().TouchUp(2, POINT{150, 150}); });
    PumpPending();
}
