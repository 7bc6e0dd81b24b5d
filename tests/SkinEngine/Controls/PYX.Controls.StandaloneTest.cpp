// The panel, the gauge and the animator in a layout container.
#include "SkinEngine/Controls/PYX.Controls.Standalone.h"

#include "tests/SkinEngine/Controls/PYX.SkinControlsTestSupport.h"

namespace {
// Every test gets its controls through Place on the fixture's root and drives time with Advance,
// so motion, painting and hit tests give the same result on each run.
class PYXStandaloneControlsTest : public PYXSkinControlsTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, and the units of the three controls then start on top of
        // it.
        PYXSkinControlsTest::SetUp();
        StartUnits({&PYXControlsPanelUnit, &PYXControlsGaugeUnit, &PYXControlsAnimatorUnit});
    }
};
} // namespace

TEST_F(PYXStandaloneControlsTest, GaugeMovesAtItsReactionSpeeds)
{
    auto* gauge = Place<TPYXGauge>(TSize{100, 10});
    gauge->SetName(u"Level");
    gauge->SetPosition(55);
    EXPECT_EQ(gauge->Position(), 55) << "speed 100 jumps at once";
    gauge->SetPosition(0);
    // Index 0 is the speed for falling and index 1 the one for rising. With 10 in both, a full
    // sweep of 0..100 takes ten steps either way.
    gauge->SetReactionSpeed(0, 10);
    gauge->SetReactionSpeed(1, 10);
    gauge->SetPosition(100);
    // Position() reports the level shown, not the one asked for, so it stays at 0 until the clock
    // has moved. Each 30 units of the clock then bring one step of 10.
    EXPECT_EQ(gauge->Position(), 0);
    for (Integer tick = 1; tick <= 10; ++tick) {
        Advance(30);
        EXPECT_DOUBLE_EQ(gauge->Position(), tick * 10.0) << tick;
    }
    EXPECT_FALSE(gauge->Moving());
    auto ticks = [](Integer ACount) {
        for (Integer i = 0; i < ACount; ++i)
            Advance(30);
    };
    gauge->SetPosition(0);
    ticks(9);
    EXPECT_DOUBLE_EQ(gauge->Position(), 10);
    ticks(1);
    EXPECT_EQ(gauge->Position(), 0);
    gauge->SetPosition(250);
    ticks(10);
    EXPECT_EQ(gauge->Position(), 100) << "kept within 0..100";

    // A speed is held within 0.1..100: 0 and -3 both become 0.1, 150 becomes 100, and 42.5 passes
    // unchanged. Spelling out std::pair in the first entry gives the whole list its element type.
    for (auto [asked, stored] : {std::pair{0.0, 0.1}, {150.0, 100.0}, {-3.0, 0.1}, {42.5, 42.5}}) {
        gauge->SetReactionSpeed(1, asked);
        EXPECT_EQ(gauge->ReactionSpeed(1), stored) << asked;
    }
    gauge->SetReactionSpeed(0, 100);
    // 150 is cut to 100, so both speeds now hold the value that saving leaves out. Setting 0
    // further down stores 0.1, which does appear in the saved text.
    gauge->SetReactionSpeed(1, 150);
    const std::string saved = RoundTripControl(SaveControl(gauge));
    EXPECT_EQ(saved.find("ReactionSpeed"), std::string::npos) << "100 is not stored: " << saved;
    gauge->SetReactionSpeed(1, 0);
    EXPECT_NE(RoundTripControl(SaveControl(gauge)).find("\"ReactionSpeedLevelUp\" value=\"0.1\""),
              std::string::npos);
}

TEST_F(PYXStandaloneControlsTest, GaugeAtAFractionalSpeedStopsAtItsTarget)
{
    auto* gauge = Place<TPYXGauge>(TSize{100, 10});
    gauge->SetReactionSpeed(1, 0.1);
    // Adding 0.1 ten times in doubles gives slightly less than 1. The gauge has to treat that as
    // arrival, or Moving() would still be true after the tenth step.
    gauge->SetPosition(1);
    for (Integer tick = 1; tick <= 10; ++tick)
        Advance(30);
    EXPECT_NEAR(gauge->Position(), 1, 1e-12);
    EXPECT_FALSE(gauge->Moving()) << "ten steps of 0.1 reach 1 but for a rounding error";
}

TEST_F(PYXStandaloneControlsTest, GaugeDrawsFramesSequencesAndColours)
{
    auto* gauge = Place<TPYXGauge>(TSize{110, 10});
    gauge->ColorProgress()->SetValue(0xFF00FF00);
    gauge->Color()->SetValue(0xFF0000FF);
    // 30 percent of 110 pixels is 33, so the two samples at 32 and 34 lie on either side of the
    // edge. Mirrored, the edge is at 110 - 33 = 77, between 75 and 78.
    gauge->SetPosition(30);
    PaintRoot();
    EXPECT_EQ((std::pair{Pixel(32, 5), Pixel(34, 5)}), (std::pair{0xFF00FF00u, 0xFF0000FFu})) << "colours without texture";
    gauge->SetKind(gkHorizontalI);
    PaintRoot();
    EXPECT_EQ((std::pair{Pixel(75, 5), Pixel(78, 5)}), (std::pair{0xFF0000FFu, 0xFF00FF00u})) << "filled from the right";

    FillFrameTexture(gauge->Skin(), 11, TSize{110, 10});
    gauge->SetKind(gkSequence);
    // Eleven frames have indexes 0 to 10, one for every ten units of position. 55 lies halfway
    // between two of them and shows frame 5, not 6.
    for (auto [position, frame] : {std::pair{55.0, 5}, {100.0, 10}, {0.0, 0}}) {
        gauge->SetPosition(position);
        PaintRoot();
        EXPECT_EQ(Pixel(50, 5), SkinTestFrameColor(frame)) << position;
    }
    // Outside gkSequence the same texture serves as a pair: frame 1 is the filled part and frame 0
    // the rest. Half of 110 puts the edge at 55.
    gauge->SetKind(gkHorizontal);
    gauge->SetPosition(50);
    PaintRoot();
    EXPECT_EQ((std::pair{Pixel(54, 5), Pixel(56, 5)}), (std::pair{SkinTestFrameColor(1), SkinTestFrameColor(0)}));
    // The vertical gauge fills from the bottom: at 50 percent of 10 pixels, row 2 is still empty
    // and row 7 is filled.
    gauge->SetKind(gkVertical);
    PaintRoot();
    EXPECT_EQ((std::pair{Pixel(5, 2), Pixel(5, 7)}), (std::pair{SkinTestFrameColor(0), SkinTestFrameColor(1)}));
}

TEST_F(PYXStandaloneControlsTest, AnimatorCyclesItsFramesOnTheClock)
{
    auto* animator = Place<TPYXAnimator>(TSize{10, 10});
    FillFrameTexture(animator->Skin(), 3, TSize{10, 10});
    Advance(1000);
    EXPECT_EQ(animator->FrameIndex(), 0) << "interval 0 never advances";
    animator->SetFrameIndex(9);
    EXPECT_EQ(animator->FrameIndex(), 2) << "beyond the last frame shows the last";
    TComPtr<IPYXBindingServiceDataInteger> frame;
    ASSERT_TRUE(animator->GetService(u"AnimationFrameIndex", IPYXBindingServiceDataInteger::IID, reinterpret_cast<void**>(&frame)));
    animator->SetAnimationInterval(50);
    ASSERT_NE(animator->Timer(), nullptr);
    EXPECT_TRUE(animator->Timer()->HiResolution());
    // High-resolution ticks run on their own thread's clock: fired by hand.
    auto tick = [&] { animator->Timer()->OnTimer()(animator->Timer()); };
    // The index stands at 2 after the clamping above, so this tick wraps to 0 and the next gives
    // 1. Reversed, two ticks go from 1 to 0 and then wrap back to 2.
    tick();
    EXPECT_EQ(frame->DataGetAsInteger(), 0);
    tick();
    EXPECT_EQ(animator->FrameIndex(), 1);
    animator->SetAnimationReversed(true);
    tick();
    tick();
    EXPECT_EQ(animator->FrameIndex(), 2);
    PaintRoot();
    EXPECT_EQ(Pixel(5, 5), SkinTestFrameColor(2));
    // A tick that arrives while the control is disabled must leave the frame alone.
    animator->SetEnabled(false);
    tick();
    EXPECT_EQ(animator->FrameIndex(), 2);
    animator->SetAnimationInterval(-4);
    EXPECT_EQ(animator->AnimationInterval(), 0);
}

TEST_F(PYXStandaloneControlsTest, PanelHoldsPaintsAndHitTestsItsChildren)
{
    auto* panel = Place<TPYXPanel>(TSize{100, 50});
    panel->PlaceInfo()->Margins()->SetValue(TRect{20, 10, 0, 0});
    panel->Color()->SetValue(0xFF0000FF);
    auto* child = New<TPYXGauge>(nullptr);
    // Anchored left and top, the child keeps its own size, and its margins count from the panel's
    // corner: 20 + 5 and 10 + 5. BoundsRect is therefore in the root's coordinates, the same ones
    // used for pixels and hit points below.
    child->PlaceInfo()->SetAnchors({akLeft, akTop});
    child->PlaceInfo()->Margins()->SetValue(TRect{5, 5, 0, 0});
    child->PlaceInfo()->Size()->SetValue(TSize{10, 10});
    child->Color()->SetValue(0xFFFF0000);
    child->SetParent(panel);
    EXPECT_EQ(child->BoundsRect(), (TRect{25, 15, 35, 25}));
    PaintRoot();
    EXPECT_EQ((std::pair{Pixel(30, 20), Pixel(50, 30)}), (std::pair{0xFFFF0000u, 0xFF0000FFu}));

    auto hitAt = [&](Integer x, Integer y) {
        TPYXHitTestInfo info;
        info.HitPoint = TPoint{x, y};
        Root->HitTest(info);
        return info.HitObject;
    };
    EXPECT_EQ(hitAt(30, 20), child);
    EXPECT_EQ(hitAt(60, 30), panel);
    // The child at (30, 20) is still hit, while (60, 30), which belongs to the panel alone, no
    // longer returns the panel.
    panel->SetHitTestByChildren(true);
    EXPECT_EQ(hitAt(30, 20), child);
    EXPECT_NE(hitAt(60, 30), panel) << "between its children clicks fall through";

    TComPtr<IPYXBindingServiceDataBoolean> active;
    ASSERT_TRUE(panel->GetService(u"IsActive", IPYXBindingServiceDataBoolean::IID, reinterpret_cast<void**>(&active)));
    panel->MouseEnter();
    EXPECT_TRUE(active->DataGetAsBoolean());
    panel->MouseLeave();
    EXPECT_FALSE(active->DataGetAsBoolean());

    child->SetName(u"Inner");
    panel->SetName(u"Box");
    const std::string saved = RoundTripControl(SaveControl(panel));
    EXPECT_NE(saved.find("<controls><control class=\"Gauge\" name=\"Inner\">"), std::string::npos) << saved;
    EXPECT_NE(saved.find("HitTestByChildren"), std::string::npos);
}
