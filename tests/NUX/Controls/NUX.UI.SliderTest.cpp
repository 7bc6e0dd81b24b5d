/*
 * Drives a slider through simulated mouse, wheel and keyboard input, then checks its position,
 * thumb rectangle, painted marks, moving hint and change notifications. The fixture places a
 * horizontal slider in a host window and counts change events in one shared counter, and the tests
 * aim the pointer with X positions inside the control. Checks on input come after messages have
 * been pumped, because that is when the slider has reacted. The same arithmetic runs through most
 * expected numbers: half a thumb, 6 pixels, comes off X, and the rest is scaled from the 100-pixel
 * track to the value range.
 */
#include "NUX/Controls/NUX.UI.Slider.h"

#include <gtest/gtest.h>

#include "platform/classes/TypeInfo.h"

#include "tests/NUX/UI/UITestSupport.h"

namespace {

// The built-in thumb is 13 pixels long, so a slider 113 long has L = 100.
class TNUXSliderTest : public TNUXUITest {
public:
    void Changed(TObject*) { ++Changes; }
    void GetHint(TObject*, Integer AValue, UnicodeString& AHint) { AHint = IntToStr(AValue); }

protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        MakeHost(400, 300);
        Slider = New<TNUXSlider>(Host);
        Slider->SetParent(Host);
        Slider->SetOrientation(stHorizontal);
        Slider->SetBounds(10, 10, 113, 30);
        Slider->SetOnChange(TNotifyEvent(this, &TNUXSliderTest::Changed));
        Pump();
    }
    // X counts from the slider's left edge, not from the start of the track, so with the default
    // range At(56) aims at the value 50. Half the height keeps the pointer inside the control.
    TPoint At(Integer X) { return Slider->ClientToScreen(TPoint{X, Slider->Height() / 2}); }

    TNUXSlider* Slider = nullptr;
    int Changes = 0;
};

TEST_F(TNUXSliderTest, PointerToValue)
{
    ASSERT_EQ(Slider->ThumbLength(), 13);
    ASSERT_EQ(Slider->TrackLength(), 100);
    // Half the thumb, 13 / 2 = 6, comes off X first: 56 - 6 = 50. X = 2 gives -4 and is held at 0;
    // X = 200 gives 194 and is held at 100. Inverse counts from the other end: 26 - 6 = 20, and
    // 100 - 20 = 80.
    struct {
        Integer X;
        bool Inverse;
        Single Value;
    } cases[] = {{56, false, 50}, {2, false, 0}, {200, false, 100}, {26, true, 80}};
    for (const auto& c : cases) {
        // Set in each round, so one case's direction does not carry over into the next.
        Slider->Options()->SetInverseHorizontal(c.Inverse);
        EXPECT_EQ(Slider->ValueAtPoint(c.X), c.Value) << c.X;
    }
}

TEST_F(TNUXSliderTest, MagnetCapturesWithinItsDistance)
{
    Slider->Options()->SetValueMax(1000);
    Slider->Options()->SetMagnetActive(true);
    Slider->Options()->SetMagnetValue(500);
    // Capture distance 1000² / 200 / 100 = 50.
    EXPECT_EQ(Slider->ValueAtPoint(48 + 6), 500); // 480
    // One track pixel is worth 10 here, so 54 pixels mean 540. That is 40 from the magnet value
    // and still captured.
    EXPECT_EQ(Slider->ValueAtPoint(54 + 6), 500); // 540
    // 550 is exactly 50 away. The capture distance itself lies outside the magnet, so the plain
    // value comes back.
    EXPECT_EQ(Slider->ValueAtPoint(55 + 6), 550);
}

TEST_F(TNUXSliderTest, DragSetsThePositionAndNotifiesOnChanges)
{
    MoveTo(At(56));
    Headless().PressButton();
    Pump();
    EXPECT_TRUE(Slider->Moving());
    EXPECT_EQ(Slider->Position(), 50);
    MoveTo(At(200)); // captured: beyond the end gives the maximum
    Pump();
    Headless().ReleaseButton();
    Pump();
    EXPECT_EQ(Slider->Position(), 100);
    // The press counts once (0 to 50) and the move once (50 to 100). The release finds the value
    // already at 100 and adds nothing.
    EXPECT_EQ(Changes, 2);
    EXPECT_FALSE(Slider->Moving());
    EXPECT_EQ(Slider->ThumbRect().Left, 100);
}

TEST_F(TNUXSliderTest, JumpOnMouseUpAppliesOnReleaseOnly)
{
    Slider->Options()->SetJumpOnMouseUp(true);
    MoveTo(At(30));
    Headless().PressButton();
    Pump();
    // The press at 30 stood for 24. The value under the pointer at release replaces it, so 24
    // never becomes the position.
    MoveTo(At(56));
    Pump();
    EXPECT_EQ(Slider->Position(), 0);
    EXPECT_EQ(Slider->ThumbRect().Left, 50); // the dragged value shows
    Headless().ReleaseButton();
    Pump();
    EXPECT_EQ(Slider->Position(), 50);
    EXPECT_EQ(Changes, 1);
    ClickAt(At(56)); // no change of value still notifies once
    Pump();
    EXPECT_EQ(Changes, 2);
    // The click left the pointer over the slider, yet in this mode a wheel turn does not change
    // the position.
    Headless().TurnWheel(120);
    Pump();
    EXPECT_EQ(Slider->Position(), 50);
}

TEST_F(TNUXSliderTest, RangeAndRounding)
{
    Slider->Options()->SetValueMax(-5);
    // The maximum is kept at least 1 above the minimum, which is 0 here.
    EXPECT_EQ(Slider->Options()->ValueMax(), 1);
    Slider->Options()->SetValueMax(10);
    Slider->Options()->SetValueMin(20);
    // The same gap holds from the other side: 20 is cut to 10 - 1 = 9, so the range cannot become
    // empty or reversed.
    EXPECT_EQ(Slider->Options()->ValueMin(), 9);
    Slider->Options()->SetValueMin(0);
    Slider->SetPosition(2.5);
    // Halves round to the even neighbour: 2.5 gives 2, while 3.5 below gives 4.
    EXPECT_EQ(Slider->PositionAsInteger(), 2);
    Slider->SetPosition(3.5);
    EXPECT_EQ(Slider->PositionAsInteger(), 4);
    Slider->SetPosition(99);
    EXPECT_EQ(Slider->Position(), 10);
    // The assignments above have notified too, so the test compares with a snapshot instead of a
    // fixed count.
    const int changes = Changes;
    Slider->SetPosition(10);
    EXPECT_EQ(Changes, changes);
}

TEST_F(TNUXSliderTest, WheelStepFollowsTheSizeWithoutDelta)
{
    Slider->SetOrientation(stVertical);
    Slider->SetBounds(10, 10, 30, 200);
    Slider->Options()->SetWheelDelta(0);
    Slider->SetPosition(50);
    Pump();
    MoveTo(Slider->ClientToScreen(TPoint{15, 100}));
    Headless().TurnWheel(120); // away from the user: the thumb goes up
    Pump();
    // The step is 0.5, the range 100 divided by the full height 200, and not by the shorter track.
    EXPECT_FLOAT_EQ(Slider->Position(), 49.5f);
}

TEST_F(TNUXSliderTest, Keys)
{
    Slider->Options()->SetPageSize(10);
    Slider->Options()->SetValueDefault(25);
    Slider->SetFocus();
    Pump();
    // Every case starts from 50. The page keys move by PageSize, the arrows by 1, and Delete goes
    // to ValueDefault.
    struct {
        UINT Key;
        Single Expected;
    } cases[] = {{VK_PRIOR, 40}, {VK_NEXT, 60}, {VK_UP, 51}, {VK_LEFT, 49},
                 {VK_HOME, 0},   {VK_END, 100}, {VK_DELETE, 25}};
    for (const auto& c : cases) {
        Slider->SetPosition(50);
        Headless().TypeKey(c.Key);
        Application->ProcessMessages();
        EXPECT_EQ(Slider->Position(), c.Expected) << c.Key;
    }
    // Inversion swaps the ends for the keys as well, so Home now leads to the maximum.
    Slider->Options()->SetInverseHorizontal(true);
    Headless().TypeKey(VK_HOME);
    Application->ProcessMessages();
    EXPECT_EQ(Slider->Position(), 100);
}

TEST_F(TNUXSliderTest, RightReleaseRestoresTheDefaultInRangeOnly)
{
    Slider->SetPosition(70);
    // 150 lies outside the range 0 to 100, so the right click must not put it into the position.
    Slider->Options()->SetValueDefault(150);
    ClickAt(At(20)); // moves the position, then a right click
    Headless().Click(POINT{At(20).X, At(20).Y}, TPointerButton::Right);
    Pump();
    EXPECT_NE(Slider->Position(), 150);
    Slider->Options()->SetValueDefault(30);
    Headless().Click(POINT{At(20).X, At(20).Y}, TPointerButton::Right);
    Pump();
    EXPECT_EQ(Slider->Position(), 30);
}

TEST_F(TNUXSliderTest, MarksEveryPageAlongBothEdges)
{
    Slider->Options()->SetPageSize(10);
    Slider->Style()->ColorMark()->SetAsColor(clRed);
    Slider->Invalidate();
    Pump();
    const TImageData image = Headless().WindowImage(Slider->Handle());
    ASSERT_EQ(image.Width, 113);
    std::vector<Integer> top, bottom;
    for (Integer x = 0; x < image.Width; ++x) {
        if (image.Row(0)[x] == Shown(RGB(255, 0, 0)))
            top.push_back(x);
        if (image.Row(image.Height - 1)[x] == Shown(RGB(255, 0, 0)))
            bottom.push_back(x);
    }
    // Marks at 0, 10, ... 100 make 11, each shifted by the half thumb: 6, 16, ... 106. The
    // assertion stops the test before front() and back() could be called on an empty vector.
    ASSERT_EQ(top.size(), 11u);
    EXPECT_EQ(top.front(), 6);
    EXPECT_EQ(top.back(), 106);
    EXPECT_EQ(bottom, top);
}

TEST_F(TNUXSliderTest, MovingHintShowsWhileDraggingAndHidesAfterKeys)
{
    Slider->SetOnGetMovingHint(TNUXSliderGetMovingHintEvent(this, &TNUXSliderTest::GetHint));
    MoveTo(At(56));
    Headless().PressButton();
    Pump();
    ASSERT_NE(Slider->MovingHint(), nullptr);
    Headless().ReleaseButton();
    Pump();
    EXPECT_EQ(Slider->MovingHint(), nullptr);
    Slider->SetFocus();
    Headless().TypeKey(VK_RIGHT);
    Application->ProcessMessages();
    ASSERT_NE(Slider->MovingHint(), nullptr);
    // No button release ends a hint raised by a key, so it goes away by time instead.
    Advance(1100);
    EXPECT_EQ(Slider->MovingHint(), nullptr);
}

TEST(TNUXSliderClass, PublishesWhatStreamsRead)
{
    // The properties are looked up by name at run time, so a lost or renamed one shows up here and
    // not at compile time.
    struct {
        TClass Class;
        const char16_t* Name;
    } cases[] = {
        {TNUXSlider::StaticClass(), u"Options"},
        {TNUXSlider::StaticClass(), u"Position"},
        {TNUXSliderOptions::StaticClass(), u"ValueMax"},
        {TNUXSliderStyle::StaticClass(), u"TextureThumb"},
    };
    for (const auto& c : cases)
        EXPECT_NE(GetPropInfo(c.Class, c.Name), nullptr) << StringToUtf8(c.Name);
}

} // namespace
