// Sliders through the host's scripted input over the fake slider and scroll
// services: the thumb's geometry, drags that change at once or on release,
// Escape, snapping, the wheel and its hint, the right-click default, the
// masked slider's mask and the scroll adapter's formulas.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/win/Input.h"
#include "tests/version3/SkinEngine/PYX.AnimatedControlsTestSupport.h"
#include "version3/SkinEngine/PYX.Controls.Sliders.h"

namespace v3 {
namespace {

class PYXSlidersTest : public TPYXAnimatedControlsTest {
protected:
    // 100 x 10 at scene (10, 10): background, fill, hot background, hot
    // fill; a 10 x 10 thumb of four frames labelled from 100.
    template <class T = TPYXSliderHorizontal>
    T* AddSlider(const TRect& R = {10, 10, 110, 20}, Integer AThumb = 10)
    {
        T* slider = Add<T>(R);
        FillStrip(slider->Skin(), 4, R.Width(), R.Height());
        FillStrip(slider->SkinThumb(), 4, AThumb, std::is_same_v<T, TPYXSliderVertical> ? AThumb : R.Height(), 100);
        Link(slider, u"Slider", u"Action");
        return slider;
    }
    TFakeSliderService* Service() const { return Provider->Slider; }
    std::vector<Integer> MoveStates() const
    {
        std::vector<Integer> states;
        for (const auto& move : Service()->Moves)
            states.push_back(move.State);
        return states;
    }
    // Scene coordinates of a point of the slider at scene (10, 10).
    static TPoint At(Integer X, Integer Y = 5) { return {10 + X, 10 + Y}; }
};

TEST_F(PYXSlidersTest, ThumbGeometry)
{
    struct TCase {
        Integer Width, Thumb, X;
        Single Progress;
    };
    const TCase cases[] = {
        {100, 10, 5, 0},   {100, 10, 95, 100}, {100, 10, 50, 50}, {100, 10, -20, 0},
        {100, 10, 150, 100}, {100, 11, 6, Single(0.5 * 100 / 89)}, {10, 10, 7, 0}, {8, 10, 7, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Width << " wide, thumb " << c.Thumb << ", X " << c.X);
        auto* slider = AddSlider({10, 10, 10 + c.Width, 20}, c.Thumb);
        Single progress = -1;
        EXPECT_TRUE(slider->ProgressFromPoint(c.X, 5, progress));
        EXPECT_FLOAT_EQ(progress, c.Progress);
        Free(slider);
    }
    auto* slider = AddSlider({10, 10, 110, 20}, 11);
    EXPECT_EQ(slider->PositionFromProgress(0), 5);
    EXPECT_EQ(slider->PositionFromProgress(100), 94);
    EXPECT_EQ(slider->GetThumbRect(50), (TRect{45, 0, 56, 10}));
    slider->SetSegmentation(-3);
    EXPECT_EQ(slider->Segmentation(), 0);
    slider->SetSegmentation(10);
    EXPECT_EQ(slider->GetProgressRect(37), (TRect{0, 0, 30, 10}));

    // The vertical slider counts from the bottom.
    auto* vertical = AddSlider<TPYXSliderVertical>({150, 10, 160, 110}, 10);
    Single progress;
    vertical->ProgressFromPoint(5, 5, progress);
    EXPECT_FLOAT_EQ(progress, 100);
    vertical->ProgressFromPoint(5, 95, progress);
    EXPECT_FLOAT_EQ(progress, 0);
    EXPECT_EQ(vertical->PositionFromProgress(100), 5);
    EXPECT_EQ(vertical->GetThumbRect(95), (TRect{0, 90, 10, 100}));
    vertical->SetSegmentation(10);
    EXPECT_EQ(vertical->GetProgressRect(4), (TRect{0, 10, 10, 100}));
    EXPECT_EQ(vertical->GetProgressRect(37), (TRect{0, 40, 10, 100}));
    TPYXConstraints constraints;
    vertical->GetConstraints(constraints);
    EXPECT_EQ(constraints.MaxWidth, 10);
    EXPECT_EQ(constraints.MaxHeight, 0);
}

// What a provider answers is clamped where it is read: NaN is 0 and the
// thumb stays inside the control.
TEST_F(PYXSlidersTest, StrayProgressIsClamped)
{
    auto* slider = AddSlider();
    struct TCase {
        Single Given, Read;
    };
    const TCase cases[] = {{std::numeric_limits<Single>::quiet_NaN(), 0}, {-40, 0}, {250, 100},
                           {std::numeric_limits<Single>::infinity(), 100}, {42, 42}};
    for (const TCase& c : cases) {
        Service()->Progress = c.Given;
        EXPECT_FLOAT_EQ(slider->GetProgress(), c.Read) << c.Given;
        const TRect thumb = slider->GetThumbRect(slider->PositionFromProgress(slider->GetProgress()));
        EXPECT_GE(thumb.Left, 0);
        EXPECT_LE(thumb.Right, slider->Width());
        TPicture picture(slider);
        EXPECT_GE(picture.Blue(thumb.Left, 5), FrameLabel(0, 100));
    }
    Service()->Progress = std::numeric_limits<Single>::quiet_NaN();
    Host->MouseWheel(120, At(50));
    ASSERT_FALSE(Service()->Sets.empty());
    EXPECT_FLOAT_EQ(Service()->Sets.back(), 5);
}

TEST_F(PYXSlidersTest, ImmediateDrag)
{
    auto* slider = AddSlider();
    Host->MouseMove(At(50));
    Host->MouseDown(mbLeft, At(50));
    EXPECT_TRUE(slider->States().Contains(assMoving));
    EXPECT_FLOAT_EQ(Service()->Progress, 50);
    Host->MouseMove(At(77));
    EXPECT_FLOAT_EQ(Service()->Progress, 80);
    Host->MouseMove(At(300));
    EXPECT_FLOAT_EQ(Service()->Progress, 100);
    Host->MouseUp(mbLeft, At(300));
    EXPECT_FALSE(slider->States().Contains(assMoving));
    EXPECT_EQ(MoveStates(), (std::vector<Integer>{0, 1, 1, 1, 2}));
    EXPECT_EQ(Service()->Moves.front().Progress, 0);
}

// The value stays until release; the pointer's place shows as a translucent
// pressed thumb over the real one's track.
TEST_F(PYXSlidersTest, DeferredDragAndEscape)
{
    auto* slider = AddSlider();
    Service()->Immediate = false;
    Service()->Progress = 20;
    Host->MouseMove(At(70));
    Host->MouseDown(mbLeft, At(70));
    Host->MouseMove(At(72));
    EXPECT_TRUE(Service()->Sets.empty());
    EXPECT_NEAR(slider->DragProgress(), (72 - 5) * 100.0 / 90, 1e-4);
    {
        TPicture picture(slider);
        const Integer current = slider->PositionFromProgress(20);
        // Neither hot nor pressed: over a hot track that is frame 3.
        EXPECT_EQ(picture.Blue(current, 5), FrameLabel(3, 100)) << "the real thumb, opaque";
        const Byte under = FrameLabel(2), pressedThumb = FrameLabel(2, 100);
        const Byte mixed = picture.Blue(72, 5);
        EXPECT_GT(mixed, under);
        EXPECT_LT(mixed, pressedThumb);
    }
    Host->MouseUp(mbLeft, At(72));
    ASSERT_EQ(Service()->Sets.size(), 1u);
    EXPECT_NEAR(Service()->Sets[0], (72 - 5) * 100.0 / 90, 1e-4);

    // Escape, polled every 100 ms, ends the drag without a change.
    Service()->Sets.clear();
    Host->MouseDown(mbLeft, At(30));
    Host->MouseMove(At(40));
    Headless().PressKey(VK_ESCAPE);
    Advance(100);
    Headless().ReleaseKey(VK_ESCAPE);
    EXPECT_FALSE(slider->States().Contains(assMoving));
    Host->MouseUp(mbLeft, At(40));
    EXPECT_TRUE(Service()->Sets.empty());
    EXPECT_EQ(MoveStates().back(), 2);
}

TEST_F(PYXSlidersTest, SnapsToTheDefaultExceptOnTheWheel)
{
    auto* slider = AddSlider();
    Service()->HasDefault = true;
    Service()->Default = 50;
    struct TCase {
        Integer X;
        bool Snaps;
    };
    // 10 / 9 points a pixel: X 54 is 54.4, X 55 is 55.6.
    const TCase cases[] = {{54, true}, {55, false}, {46, true}, {45, false}, {50, true}, {70, false}};
    for (const TCase& c : cases) {
        Service()->Progress = 0;
        Host->MouseDown(mbLeft, At(c.X));
        Host->MouseUp(mbLeft, At(c.X));
        EXPECT_FLOAT_EQ(Service()->Progress, c.Snaps ? 50 : Single((c.X - 5) * 100.0 / 90)) << c.X;
    }
    // Deferred: the drag position snaps too, and so does the release.
    Service()->Immediate = false;
    Service()->Progress = 0;
    Host->MouseDown(mbLeft, At(52));
    EXPECT_FLOAT_EQ(slider->DragProgress(), 50);
    Host->MouseUp(mbLeft, At(52));
    EXPECT_FLOAT_EQ(Service()->Progress, 50);

    Service()->Progress = 46;
    Host->MouseWheel(120, At(50));
    EXPECT_FLOAT_EQ(Service()->Progress, 51) << "no snapping on the wheel";
}

TEST_F(PYXSlidersTest, RightClickResetsToTheDefault)
{
    AddSlider();
    Service()->Progress = 80;
    Host->Click(At(20), mbRight);
    EXPECT_TRUE(Service()->Sets.empty()) << "no default, no change";
    Service()->HasDefault = true;
    Service()->Default = 50;
    Host->Click(At(20), mbRight);
    EXPECT_FLOAT_EQ(Service()->Progress, 50);
}

// The value hint comes with the first notch and goes 500 ms after the last.
TEST_F(PYXSlidersTest, WheelStepsAndHint)
{
    auto* slider = AddSlider();
    Service()->Progress = 50;
    EXPECT_TRUE(Host->MouseWheel(120, At(50)));
    EXPECT_FLOAT_EQ(Service()->Progress, 55);
    EXPECT_TRUE(slider->WheelHint());
    Ticks(5);
    Host->MouseWheel(-120, At(50));
    EXPECT_FLOAT_EQ(Service()->Progress, 50);
    EXPECT_EQ(MoveStates(), (std::vector<Integer>{0, 1, 1}));
    Ticks(9);
    EXPECT_TRUE(slider->WheelHint());
    Advance(50);
    EXPECT_FALSE(slider->WheelHint());
    EXPECT_EQ(MoveStates().back(), 2);
    EXPECT_FALSE(AnimationManager()->Enabled());

    // Without a service: small change 3, nothing written, nothing raised.
    auto* bare = Add<TPYXSliderHorizontal>({10, 40, 110, 50});
    EXPECT_FLOAT_EQ(bare->GetProgressSmallChange(), 3);
    EXPECT_TRUE(bare->MouseWheel({}, 120, 50, 45));
    EXPECT_FLOAT_EQ(bare->GetProgress(), 0);

    // Disabled: the wheel is taken but changes nothing.
    slider->SetEnabled(false);
    Service()->Sets.clear();
    EXPECT_TRUE(slider->MouseWheel({}, 120, 60, 15));
    EXPECT_TRUE(Service()->Sets.empty());
    EXPECT_EQ(TPicture(slider).Blue(slider->PositionFromProgress(50), 5), FrameLabel(0)) << "no thumb";
}

TEST_F(PYXSlidersTest, DisablingEndsADrag)
{
    auto* slider = AddSlider();
    Host->MouseDown(mbLeft, At(30));
    slider->SetEnabled(false);
    EXPECT_FALSE(slider->States().Contains(assMoving));
    EXPECT_EQ(MoveStates().back(), 2);
}

TEST_F(PYXSlidersTest, HotPartsPickTheFrames)
{
    auto* slider = AddSlider();
    Service()->Progress = 50;
    const Integer thumb = slider->PositionFromProgress(50);
    EXPECT_EQ(TPicture(slider).Blue(10, 5), FrameLabel(1)) << "fill";
    EXPECT_EQ(TPicture(slider).Blue(80, 5), FrameLabel(0)) << "track";
    Host->MouseMove(At(80));
    EXPECT_EQ(slider->HotParts(), TPYXSliderHotParts{shpSlider});
    TPicture hot(slider);
    EXPECT_EQ(hot.Blue(10, 5), FrameLabel(3));
    EXPECT_EQ(hot.Blue(80, 5), FrameLabel(2));
    EXPECT_EQ(hot.Blue(thumb, 5), FrameLabel(3, 100));
    Host->MouseMove(At(thumb));
    EXPECT_EQ(TPicture(slider).Blue(thumb, 5), FrameLabel(1, 100));
    Host->MouseDown(mbLeft, At(thumb));
    EXPECT_EQ(TPicture(slider).Blue(thumb, 5), FrameLabel(2, 100));
    Host->MouseUp(mbLeft, At(thumb));
    Host->MouseMove({300, 150});
    EXPECT_TRUE(slider->HotParts().Empty());

    // Replace fills only outside the progress with the track.
    slider->SetProgressFillingMode(pfmReplace);
    EXPECT_EQ(TPicture(slider).Blue(10, 5), FrameLabel(1));
}

// N value frames and a mask: the mask's brightness is the value where it is
// at least half opaque.
TEST_F(PYXSlidersTest, MaskedSlider)
{
    auto* slider = Add<TPYXSliderMasked>({10, 10, 30, 30});
    Link(slider, u"Slider", u"Action");
    TNUXSkinImage* skin = slider->Skin();
    FillStrip(skin, 5, 20, 20);
    // The mask (frame 4): white on the left half, black on the right, the
    // bottom rows transparent.
    for (Integer y = 0; y < 20; ++y)
        for (Integer x = 0; x < 20; ++x) {
            const Byte v = x < 10 ? 255 : 0;
            skin->Bits()[y * 100 + 80 + x] = y < 15 ? TRGBQuad{v, v, v, 255} : TRGBQuad{0, 0, 0, 100};
        }
    TPYXConstraints constraints;
    slider->GetConstraints(constraints);
    EXPECT_EQ(constraints.MinWidth, 20);
    EXPECT_EQ(constraints.MaxWidth, 20);

    Host->Click({13, 13});
    EXPECT_FLOAT_EQ(Service()->Progress, 100);
    Host->Click({25, 13});
    EXPECT_FLOAT_EQ(Service()->Progress, 0);
    Service()->Sets.clear();
    Host->Click({13, 27});
    EXPECT_TRUE(Service()->Sets.empty()) << "the mask is more than half transparent there";

    struct TCase {
        Single Progress;
        Integer Frame;
    };
    const TCase cases[] = {{0, 0}, {24.9f, 0}, {25, 1}, {60, 2}, {99.9f, 3}, {100, 3}};
    for (const TCase& c : cases) {
        Service()->Progress = c.Progress;
        EXPECT_EQ(slider->ShownFrame(), c.Frame) << c.Progress;
        EXPECT_EQ(TPicture(slider).Blue(3, 3), FrameLabel(c.Frame));
    }
    slider->SetEnabled(false);
    EXPECT_EQ(slider->ShownFrame(), 0);
}

TEST_F(PYXSlidersTest, ScrollAdapter)
{
    TFakeScrollService* scroll = Provider->Scroll;
    TComPtr<IPYXBindingServiceActionSlider> adapter(New<TPYXBindingActionScrollToSliderAdapter>(scroll));
    scroll->Min = 10;
    scroll->Max = 120;
    scroll->PageSize = 10;
    scroll->LineSize = 4;
    scroll->Position = 35;
    EXPECT_TRUE(adapter->GetImmediatePositionChanging());
    Single def;
    EXPECT_FALSE(adapter->GetProgressDefault(def));
    EXPECT_FLOAT_EQ(adapter->GetProgress(), 25);
    EXPECT_FLOAT_EQ(adapter->GetProgressSmallChange(), 4);
    struct TCase {
        Single Progress;
        Integer Position;
    };
    // Halves go to the even neighbour.
    const TCase cases[] = {{33.5f, 44}, {32.5f, 42}, {0, 10}, {100, 110}};
    for (const TCase& c : cases) {
        adapter->SetProgress(c.Progress);
        EXPECT_EQ(scroll->Position, c.Position) << c.Progress;
    }

    // An empty range reads 0 and takes no change.
    scroll->Sets.clear();
    scroll->Max = 20;
    EXPECT_FLOAT_EQ(adapter->GetProgress(), 0);
    EXPECT_FLOAT_EQ(adapter->GetProgressSmallChange(), 0);
    adapter->SetProgress(50);
    EXPECT_TRUE(scroll->Sets.empty());

    // A slider bound to a scroll service drives it through the adapter.
    scroll->Min = 0;
    scroll->Max = 100;
    scroll->PageSize = 10;
    scroll->Position = 0;
    auto* slider = Add<TPYXSliderHorizontal>({10, 10, 110, 20});
    FillStrip(slider->Skin(), 2, 100, 10);
    FillStrip(slider->SkinThumb(), 1, 10, 10);
    Link(slider, u"Scroll", u"Action");
    Host->Click(At(50));
    EXPECT_EQ(scroll->Position, 45);
}

} // namespace
} // namespace v3
