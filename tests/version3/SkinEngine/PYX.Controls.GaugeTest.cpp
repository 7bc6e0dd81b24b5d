// The gauge: its value follows "DisplayValue" by at most the reaction speed
// a tick, and each kind fills its own part.
#include <gtest/gtest.h>

#include "tests/version3/SkinEngine/PYX.AnimatedControlsTestSupport.h"
#include "version3/SkinEngine/PYX.Controls.Gauge.h"

namespace v3 {
namespace {

// Links a gauge to a state provider and checks three things: how its value moves, what range it
// accepts and what it paints. A test builds one with AddGauge, changes the provider through Show,
// then moves the animation clock on and reads the value or a painted picture. The skin strip's
// frames are labelled, so a pixel's blue tells which frame covers it.
class PYXGaugeTest : public TPYXAnimatedControlsTest {
protected:
    TPYXGauge* AddGauge(Integer AFrames = 2)
    {
        auto* gauge = Add<TPYXGauge>({10, 10, 50, 30});
        FillStrip(gauge->Skin(), AFrames, 40, 20);
        Link(gauge, u"State", u"DisplayValue");
        return gauge;
    }
    void Show(Integer AValue)
    {
        // The value has to be stored before the notification, since that is what makes the linked
        // gauge read it.
        Provider->State->Value = AValue;
        Provider->Notify(u"State");
    }
};

TEST_F(PYXGaugeTest, FollowsTheTargetByTheReactionSpeed)
{
    TPYXGauge* gauge = AddGauge();
    Show(100);
    EXPECT_EQ(gauge->Value(), 100) << "both speeds 100: at once";
    Advance(50);
    EXPECT_FALSE(AnimationManager()->Contains(gauge));

    gauge->SetReactionSpeedLevelDown(5);
    Show(0);
    // The first step comes with the notification itself: 100 becomes 95, eighteen ticks bring 5,
    // and the twentieth step reaches 0.
    EXPECT_EQ(gauge->Value(), 95);
    Ticks(18);
    EXPECT_EQ(gauge->Value(), 5);
    Advance(50);
    EXPECT_EQ(gauge->Value(), 0) << "twenty steps";
    // The gauge stays registered on the tick that reaches the target and leaves on the next.
    EXPECT_TRUE(AnimationManager()->Contains(gauge));
    Advance(50);
    EXPECT_FALSE(AnimationManager()->Contains(gauge));
    EXPECT_FALSE(AnimationManager()->Enabled());

    // A new target mid-way turns round from where the value stands.
    gauge->SetReactionSpeedLevelUp(10);
    Show(100);
    Ticks(2);
    EXPECT_EQ(gauge->Value(), 30);
    Show(20);
    // The turn steps at the down speed, 30 to 25; the ticks after that stop at 20.
    EXPECT_EQ(gauge->Value(), 25);
    Ticks(3);
    EXPECT_EQ(gauge->Value(), 20);
}

TEST_F(PYXGaugeTest, ClampsTargetAndSpeeds)
{
    TPYXGauge* gauge = AddGauge();
    Show(250);
    EXPECT_EQ(gauge->Target(), 100);
    Show(-7);
    EXPECT_EQ(gauge->Target(), 0);
    struct TCase {
        Integer Given, Stored;
    };
    const TCase cases[] = {{0, 1}, {-3, 1}, {1, 1}, {55, 55}, {100, 100}, {101, 100}};
    for (const TCase& c : cases) {
        gauge->SetReactionSpeedLevelDown(c.Given);
        gauge->SetReactionSpeedLevelUp(c.Given);
        EXPECT_EQ(gauge->ReactionSpeedLevelDown(), c.Stored);
        EXPECT_EQ(gauge->ReactionSpeedLevelUp(), c.Stored);
    }
}

TEST_F(PYXGaugeTest, KindsFillTheirPart)
{
    TPYXGauge* gauge = AddGauge();
    Show(50);
    struct TCase {
        TPYXGaugeKind Kind;
        TRect Progress;
        TPoint Filled, Empty;
    };
    const TCase cases[] = {
        {gkHorizontal, {0, 0, 20, 20}, {10, 10}, {30, 10}},
        {gkHorizontalI, {20, 0, 40, 20}, {30, 10}, {10, 10}},
        {gkVertical, {0, 10, 40, 20}, {10, 15}, {10, 5}},
    };
    for (const TCase& c : cases) {
        gauge->SetKind(c.Kind);
        EXPECT_EQ(gauge->GetProgressRect(), c.Progress) << c.Kind;
        TPicture picture(gauge);
        EXPECT_EQ(picture.Blue(c.Filled.X, c.Filled.Y), FrameLabel(1)) << c.Kind;
        EXPECT_EQ(picture.Blue(c.Empty.X, c.Empty.Y), FrameLabel(0)) << c.Kind;
    }

    gauge->SetKind(gkSequence);
    FillStrip(gauge->Skin(), 5, 40, 20);
    // With five frames the expected index is value * 4 / 100, truncated: 99 gives 3, and 100 alone
    // gives the last frame.
    const std::pair<Integer, Integer> sequence[] = {{0, 0}, {24, 0}, {25, 1}, {50, 2}, {99, 3}, {100, 4}};
    for (auto [value, frame] : sequence) {
        Show(value);
        EXPECT_EQ(TPicture(gauge).Blue(20, 10), FrameLabel(frame)) << value;
    }
}

} // namespace
} // namespace v3
