// Touch gestures in the class library: the control under a touch chooses the
// window's gestures, and the gestures reach it (or its parent, by
// pass-through) in client coordinates.
#include <numbers>

#include "tests/platform/vcl/FormTestSupport.h"

namespace {

// Records the gestures it handles ("260 b 30,40 0").
class TGestureSwatch : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    std::vector<std::string> Events;
    // Infos keeps the whole event next to its string in Events, for fields that the string leaves
    // out, such as Angle and TapLocation.
    std::vector<TGestureEventInfo> Infos;
    // DoGesture answers with this value in Handled.
    bool Handles = true;

protected:
    void DoGesture(const TGestureEventInfo& EventInfo, bool& Handled) override
    {
        // A gesture with both flags set is noted as " b", because gfBegin is looked at first; a
        // step with neither flag gets no letter.
        std::string flags = EventInfo.Flags.Contains(gfBegin) ? " b" : EventInfo.Flags.Contains(gfEnd) ? " e" : "";
        Events.push_back(std::to_string(EventInfo.GestureID) + flags + " " + std::to_string(EventInfo.Location.X) +
                         "," + std::to_string(EventInfo.Location.Y) + " " + std::to_string(EventInfo.Distance));
        Infos.push_back(EventInfo);
        Handled = Handles;
    }
};

// Notes only the ids and claims each gesture that reaches it, so an empty Ids shows that nothing
// was passed on from the swatch.
class TGestureForm : public TTestForm {
public:
    using TTestForm::TTestForm;
    std::vector<Integer> Ids;

protected:
    void DoGesture(const TGestureEventInfo& EventInfo, bool& Handled) override
    {
        Ids.push_back(EventInfo.GestureID);
        Handled = true;
    }
};

class TGestureTest : public TFormsTest {
protected:
    // The base SetUp has to come first, since it starts the forms unit with the Application that
    // owns the form. The swatch sits at (20, 30) in the form, so a form point (50, 60) is (30, 30)
    // for the swatch.
    void SetUp() override
    {
        TFormsTest::SetUp();
        Form = New<TGestureForm>(Application);
        Form->SetBoundsRect(TRect{100, 100, 500, 400});
        Swatch = New<TGestureSwatch>(Form);
        Swatch->SetBounds(20, 30, 200, 150);
        Swatch->SetParent(Form);
        Form->Show();
        PumpPending();
    }
    // The path is in the form's client points and must not be empty, as its last point is also
    // where the finger lifts. The first point is the touch down and the others are moves, so a
    // path of one point is a touch in place. Messages are pumped only after the finger is up.
    void Swipe(UINT finger, std::initializer_list<TPoint> clientPath)
    {
        std::vector<TPoint> path(clientPath);
        for (size_t i = 0; i < path.size(); ++i) {
            const TPoint at = Form->ClientToScreen(path[i]);
            i == 0 ? Headless().TouchDown(finger, POINT{at.X, at.Y}) : Headless().TouchMove(finger, POINT{at.X, at.Y});
        }
        const TPoint end = Form->ClientToScreen(path.back());
        Headless().TouchUp(finger, POINT{end.X, end.Y});
        PumpPending();
    }

    TGestureForm* Form = nullptr;
    TGestureSwatch* Swatch = nullptr;
};
} // namespace

TEST_F(TGestureTest, TheControlUnderTheTouchGetsItsGesturesInClientPoints)
{
    Swatch->Touch().InteractiveGestures = {igPan};
    Swatch->Touch().InteractiveGestureOptions = {igoPanSingleFingerVertical};
    // The finger goes 30 down and only 2 across, which counts as vertical. It starts at (50 - 20,
    // 60 - 30) = (30, 30) and ends at (52 - 20, 90 - 30) = (32, 60) in the swatch; 257 and 258
    // bracket the 260 steps.
    Swipe(1, {TPoint{50, 60}, TPoint{52, 90}});
    EXPECT_EQ(Swatch->Events, (std::vector<std::string>{"257 b 30,30 0", "260 b 30,30 0", "260 32,60 0",
                                                        "260 e 32,60 0", "258 e 32,60 0"}));
    EXPECT_TRUE(Form->Ids.empty());

    // Across, only vertical single-finger panning is wanted: the mouse.
    Swatch->Events.clear();
    // Now it goes 40 across and 2 down, so the bracket arrives with no 260 inside it.
    Swipe(1, {TPoint{50, 60}, TPoint{90, 62}});
    EXPECT_EQ(Swatch->Events, (std::vector<std::string>{"257 b 30,30 0", "258 e 70,32 0"}));
}

TEST_F(TGestureTest, PassThroughHandsWhatAControlDoesNotTakeToItsParent)
{
    // Each control wants a different gesture, so a zoom that starts on the swatch is one the
    // swatch itself did not ask for.
    Form->Touch().InteractiveGestures = {igZoom};
    Swatch->Touch().InteractiveGestures = {igPan};
    Swatch->Touch().InteractiveGestureOptions = {igoParentPassthrough};
    // Two fingers spread on the swatch: the form's zoom, with the distance.
    const TPoint a = Form->ClientToScreen(TPoint{60, 80}), b = Form->ClientToScreen(TPoint{100, 80});
    Headless().TouchDown(1, POINT{a.X, a.Y});
    Headless().TouchDown(2, POINT{b.X, b.Y});
    // The fingers start 40 apart and end 80 apart. The touches are sent directly because Swipe
    // lifts its finger before it returns.
    Headless().TouchMove(2, POINT{b.X + 40, b.Y});
    Headless().TouchUp(2, POINT{b.X + 40, b.Y});
    Headless().TouchUp(1, POINT{a.X, a.Y});
    PumpPending();
    EXPECT_EQ(Form->Ids, (std::vector<Integer>{igiBegin, igiZoom, igiZoom, igiZoom, igiEnd}))
        << "begin and end pass on too";
    EXPECT_TRUE(Swatch->Events.empty());

    // Without pass-through nothing reaches the form.
    Form->Ids.clear();
    // With no gestures and no options the swatch still gets the begin and end of a plain touch,
    // which shows that these two do not depend on InteractiveGestures.
    Swatch->Touch().InteractiveGestureOptions = {};
    Swatch->Touch().InteractiveGestures = {};
    Swipe(1, {TPoint{50, 60}});
    EXPECT_EQ(Swatch->Events, (std::vector<std::string>{"257 b 30,30 0", "258 e 30,30 0"}));
    EXPECT_TRUE(Form->Ids.empty());
}

namespace {
// Time for the gesture test stands still unless the test adds to it.
UInt64 GGestureTestNow = 1000;
UInt64 GestureTestClock() { return GGestureTestNow; }
} // namespace

TEST_F(TGestureTest, TurningFingersGiveTheAngleInRadiansAndPressAndTapTheSecondPoint)
{
    Swatch->Touch().InteractiveGestures = {igRotate, igPressAndTap};
    SetTimerClock(&GestureTestClock);
    // Each call also moves the clock on by 10, so every touch has a later time than the one before
    // it.
    auto screen = [&](Integer X, Integer Y) {
        const TPoint at = Form->ClientToScreen(TPoint{X, Y});
        GGestureTestNow += 10;
        return POINT{at.X, at.Y};
    };
    Headless().TouchDown(1, screen(60, 80));
    Headless().TouchDown(2, screen(100, 80));
    // After both moves the line between the fingers runs from (60, 60) to (100, 100), having
    // started level. That is 45 degrees clockwise on the screen, and clockwise angles are
    // negative. The middle (80, 80) is (60, 50) in the swatch.
    Headless().TouchMove(2, screen(100, 100));
    Headless().TouchMove(1, screen(60, 60));
    Headless().TouchUp(1, screen(60, 60));
    Headless().TouchUp(2, screen(100, 100));
    PumpPending();
    std::vector<Integer> ids;
    for (const TGestureEventInfo& e : Swatch->Infos)
        ids.push_back(e.GestureID);
    EXPECT_EQ(ids, (std::vector<Integer>{igiBegin, igiRotate, igiRotate, igiRotate, igiEnd}));
    // Stops the test here on a wrong count, since the lines below index into Infos.
    ASSERT_EQ(Swatch->Infos.size(), 5u);
    EXPECT_NEAR(Swatch->Infos[1].Angle, 0, 1e-3) << "nothing turned at the begin";
    EXPECT_NEAR(Swatch->Infos[2].Angle, -std::numbers::pi / 4, 1e-3) << "a quarter of a half turn clockwise";
    EXPECT_EQ(Swatch->Infos[2].Location, (TPoint{60, 50})) << "about the middle, in the swatch's points";

    // A finger held while another taps beside it.
    Swatch->Infos.clear();
    Headless().TouchDown(1, screen(60, 80));
    // The first finger rests for 300, and 10 more from the next screen call, before the second one
    // comes down.
    GGestureTestNow += 300;
    Headless().TouchDown(2, screen(90, 70));
    Headless().TouchUp(2, screen(90, 70));
    Headless().TouchUp(1, screen(60, 80));
    PumpPending();
    ASSERT_EQ(Swatch->Infos.size(), 3u);
    EXPECT_EQ(Swatch->Infos[1].GestureID, igiPressAndTap);
    // Location is the held finger, (60 - 20, 80 - 30), and TapLocation the tapping one, (90 - 20,
    // 70 - 30).
    EXPECT_EQ(Swatch->Infos[1].Location, (TPoint{40, 50}));
    EXPECT_EQ(Swatch->Infos[1].TapLocation, (TPoint{70, 40}));
    SetTimerClock(nullptr);
}
