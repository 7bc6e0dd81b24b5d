// Sliders and the seek bar: the mouse mapping, DefValue, the wheel and its
// dead zone, the ghost thumb, the wheel hint, clones and the controller.
#include <gtest/gtest.h>

#include "tests/version2/SkinEditor/SkinElementsTestSupport.h"
#include "version2/SkinEditor/ORVO2SkinSliders.h"

namespace v2 {
namespace {

class V2SkinSlidersTest : public TSkinElementsTest {
protected:
    // 100 long with a thumb 10 long, at (10, 10) of the host.
    template <class T = TORVOSlider>
    T* MakeSlider(bool AHorizontal)
    {
        if (!Host)
            MakeHost();
        auto* slider = new T(Host);
        slider->SetParent(Host);
        slider->SetLeft(10);
        slider->SetTop(10);
        SetPicture(slider->Image(), AHorizontal ? 100 : 10, AHorizontal ? 10 : 100);
        SetPicture(slider->Thumb(), 10, 10);
        slider->SetHorizontal(AHorizontal);
        return slider;
    }
    // A press and release at one point along the slider's axis.
    static void ClickAlong(TORVOSlider* ASlider, Integer AAt, TPointerButton AButton = TPointerButton::Left)
    {
        const TPoint p = ASlider->Horizontal() ? At(ASlider, AAt, 5) : At(ASlider, 5, AAt);
        Headless().Click(ToPOINT(p), AButton);
        Pump();
    }
};

TEST_F(V2SkinSlidersTest, ThePressedPointGivesThePosition)
{
    struct {
        bool Horizontal;
        Integer At;
        Single Position;
    } cases[] = {{true, 5, 0}, {true, 50, 50}, {true, 95, 100}, {true, 99, 100}, {true, 0, 0},
                 {false, 95, 0}, {false, 5, 100}, {false, 50, 50}};
    for (const auto& c : cases) {
        auto* slider = MakeSlider(c.Horizontal);
        slider->SetPosition(30);
        ClickAlong(slider, c.At);
        EXPECT_FLOAT_EQ(slider->Position(), c.Position) << c.Horizontal << " at " << c.At;
        FreeAndNil(Host);
    }
    auto* slider = MakeSlider(true);
    EXPECT_EQ(slider->Width(), 100);
    EXPECT_EQ(slider->ThumbCentre(50), 50);
    EXPECT_EQ(slider->ThumbRect(50), (TRect{45, 0, 55, 10}));
    EXPECT_EQ(slider->ThumbCentre(0), 5);
    slider->SetPosition(50);
    EXPECT_EQ(slider->SelectionRect(), (TRect{0, 0, 50, 10}));

    // Dragging past the end keeps 100.
    Press(At(slider, 50, 5));
    MoveTo(At(slider, 150, 5));
    Pump();
    EXPECT_FLOAT_EQ(slider->Position(), 100);
    Release(At(slider, 150, 5));
    EXPECT_FALSE(slider->Tracking());
}

TEST_F(V2SkinSlidersTest, ASliderNoLongerThanItsThumbAnswersZero)
{
    auto* slider = MakeSlider(true);
    SetPicture(slider->Image(), 10, 10);
    EXPECT_FLOAT_EQ(slider->PercentAt(5), 0);
}

TEST_F(V2SkinSlidersTest, DefValueSnapsMouseChangesButNotTheWheel)
{
    auto* slider = MakeSlider(true);
    slider->SetDefValue(50);
    Integer changes = 0;
    TEventFunction<TNotifyEvent> changed([&](TObject*) { ++changes; });
    slider->OnPosChange = changed.Event();

    Press(At(slider, 5 + 54 * 90 / 100, 5));
    EXPECT_FLOAT_EQ(slider->Position(), 50) << "54 is within 5 of 50";
    MoveTo(At(slider, 5 + 56 * 90 / 100, 5));
    Pump();
    EXPECT_NEAR(slider->Position(), 56, 0.6);
    Release(At(slider, 5 + 56 * 90 / 100, 5));
    EXPECT_GT(changes, 0);

    const Integer before = changes;
    slider->SetPosition(48);
    EXPECT_EQ(changes, before) << "a change by the program tells no one";
    Wheel(slider, 120);
    EXPECT_FLOAT_EQ(slider->Position(), 51);
    EXPECT_EQ(changes, before + 1);

    // The right button goes to DefValue, or does nothing without one.
    ClickAlong(slider, 80, TPointerButton::Right);
    EXPECT_FLOAT_EQ(slider->Position(), 50);
    slider->SetDefValue(-1);
    slider->SetPosition(70);
    ClickAlong(slider, 20, TPointerButton::Right);
    EXPECT_FLOAT_EQ(slider->Position(), 70);
}

TEST_F(V2SkinSlidersTest, TheWheelSkipsTheDeadZone)
{
    struct {
        Single From;
        Integer Delta;
        Single To;
    } cases[] = {{21, -120, 0}, {0, 120, 20}, {50, -120, 47}, {99, 120, 100}, {20, -120, 0}, {20, 120, 23}};
    auto* slider = MakeSlider(true);
    slider->SetWheelDeadZone(20);
    for (const auto& c : cases) {
        slider->SetPosition(c.From);
        Wheel(slider, c.Delta);
        EXPECT_FLOAT_EQ(slider->Position(), c.To) << c.From << " by " << c.Delta;
    }
    slider->SetEnabled(false);
    slider->SetPosition(50);
    Wheel(slider, 120);
    EXPECT_FLOAT_EQ(slider->Position(), 50) << "a disabled slider ignores the wheel";
}

TEST_F(V2SkinSlidersTest, TheWheelHintEndsHalfASecondAfterTheLastTurn)
{
    auto* slider = MakeSlider(true);
    std::vector<std::pair<Integer, TMoveType>> moves;
    TEventFunction<TORVOHintMoveEvent> hinted(
        [&](TObject*, Integer APosition, TMoveType AType) { moves.push_back({APosition, AType}); });
    slider->OnHintMove = hinted.Event();
    slider->SetPosition(40);
    Wheel(slider, 120);
    EXPECT_TRUE(slider->HasOption(sofHint));
    EXPECT_TRUE(EffectsTimer()->IsRegistered(slider));
    Tick(5, 50);
    Wheel(slider, 120);
    Tick(9, 50);
    EXPECT_TRUE(slider->HasOption(sofHint)) << "the countdown restarted";
    Advance(50);
    EXPECT_FALSE(slider->HasOption(sofHint));
    EXPECT_FALSE(EffectsTimer()->IsRegistered(slider));
    using P = std::pair<Integer, TMoveType>;
    // The hint starts once the first turn has moved the slider.
    EXPECT_EQ(moves, (std::vector<P>{{43, mtStart}, {43, mtMove}, {46, mtMove}, {46, mtStop}}));
}

TEST_F(V2SkinSlidersTest, TheGhostThumbMovesAndThePositionWaitsForTheRelease)
{
    auto* slider = MakeSlider(true);
    slider->SetNoAlphaThumb(false);
    slider->SetPosition(10);
    std::vector<TMoveType> moves;
    TEventFunction<TORVOHintMoveEvent> hinted([&](TObject*, Integer, TMoveType AType) { moves.push_back(AType); });
    slider->OnHintMove = hinted.Event();
    Press(At(slider, 50, 5));
    MoveTo(At(slider, 95, 5));
    Pump();
    EXPECT_TRUE(slider->Tracking());
    EXPECT_FLOAT_EQ(slider->Position(), 10);
    EXPECT_EQ(slider->GhostCentre(), 95);
    Release(At(slider, 95, 5));
    EXPECT_FLOAT_EQ(slider->Position(), 100);
    EXPECT_EQ(moves.front(), mtStart);
    EXPECT_EQ(moves.back(), mtStop);
}

TEST_F(V2SkinSlidersTest, ClonesFollowTheirSourceAndMoveIt)
{
    auto* source = MakeSlider(true);
    source->SetName(u"Volume");
    source->SetDefValue(50);
    source->SetPosition(30);
    auto* clone = static_cast<TORVOSlider*>(source->MakeClone(u"VolumeClone", nullptr));
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(clone->IsClone());
    EXPECT_FLOAT_EQ(clone->Position(), 30);
    EXPECT_EQ(clone->DefValue(), 50);
    EXPECT_TRUE(clone->Horizontal());
    source->SetPosition(60);
    EXPECT_FLOAT_EQ(clone->Position(), 60);
    clone->SetPosition(20);
    EXPECT_FLOAT_EQ(source->Position(), 20);
    source->SetWheelDelta(5);
    EXPECT_FLOAT_EQ(clone->WheelDelta(), 5);
    EXPECT_EQ(clone->MakeClone(u"Again", nullptr), nullptr);
}

// The status controller as far as the seek bar needs it.
class TFakeController : public TComponent, public IORVO2SkinSeekController {
public:
    using TComponent::TComponent;
    IORVO2SkinStatusElement* Element = nullptr;
    Integer Duration = 0, Position = 0;
    std::vector<bool> Steps;
    std::vector<Single> Percents;
    std::vector<TMoveType> Hints;

    TComponent* ControllerComponent() override { return this; }
    void RegisterElement(IORVO2SkinStatusElement* AElement) override { Element = AElement; }
    void UnregisterElement(IORVO2SkinStatusElement* AElement) override
    {
        if (Element == AElement)
            Element = nullptr;
    }
    Integer TrackDuration() override { return Duration; }
    Integer TrackPosition() override { return Position; }
    void SeekByStep(bool AForward) override { Steps.push_back(AForward); }
    void TrackPositionChanged(Single APercent) override { Percents.push_back(APercent); }
    void SeekBarHintMove(TObject*, Integer, TMoveType AType) override { Hints.push_back(AType); }
    TPopupMenu* MenuSeekBarJumpTo() override { return nullptr; }
};

TEST_F(V2SkinSlidersTest, TheSeekBarFollowsAndDrivesItsController)
{
    auto* seek = MakeSlider<TORVOSeekBar>(true);
    EXPECT_FALSE(seek->NoAlphaThumb());
    seek->SetNoAlphaThumb(true);
    auto* controller = New<TFakeController>(nullptr);
    seek->SetController(controller);
    EXPECT_EQ(controller->Element, seek);

    seek->StatusChanged(scTime);
    EXPECT_FALSE(seek->Enabled()) << "no duration";
    controller->Duration = 200;
    controller->Position = 50;
    seek->StatusChanged(scInfo);
    EXPECT_FALSE(seek->Enabled()) << "only a change of the time counts";
    seek->StatusChanged(scTime | scStates);
    EXPECT_TRUE(seek->Enabled());
    EXPECT_FLOAT_EQ(seek->Position(), 25);
    EXPECT_TRUE(controller->Percents.empty());

    ClickAlong(seek, 50);
    EXPECT_FALSE(controller->Percents.empty());
    EXPECT_FLOAT_EQ(controller->Percents.back(), 50);
    EXPECT_EQ(controller->Hints.front(), mtStart);
    EXPECT_EQ(controller->Hints.back(), mtStop);

    Wheel(seek, 120);
    Wheel(seek, -120);
    EXPECT_EQ(controller->Steps, (std::vector<bool>{true, false}));
    EXPECT_FLOAT_EQ(seek->Position(), 50) << "the wheel seeks through the controller only";

    Free(controller);
    EXPECT_EQ(seek->Controller(), nullptr);
    Wheel(seek, 120);
}

} // namespace
} // namespace v2
