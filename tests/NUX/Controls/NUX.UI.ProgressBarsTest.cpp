/*
 * Checks a 200 pixel wide progress bar through its geometry, its property rules and its painted
 * pixels. The fixture puts a new bar on a host for each test, and the filled part is read back
 * from CalculateProgressRects or from the window image. The waiting animation is stepped with
 * Advance, so its position can be checked exactly.
 */
#include <gtest/gtest.h>

#include "NUX/Controls/NUX.UI.ProgressBars.h"
#include "tests/NUX/UI/UITestSupport.h"

namespace {

class NUXProgressBarTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        MakeHost(400, 300);
        Bar = New<TNUXProgressBar>(Host);
        Bar->SetParent(Host);
        Bar->SetBounds(10, 10, 200, 40);
    }
    Integer ProgressWidth()
    {
        TRect r1, r2;
        Bar->CalculateProgressRects(r1, r2);
        return r1.Right - r1.Left;
    }

    TNUXProgressBar* Bar = nullptr;
};

TEST_F(NUXProgressBarTest, HeightIsFixedAndScaled)
{
    EXPECT_EQ(Bar->Height(), 18);
    // 144/96 is a factor of 1.5, so the fixed height of 18 becomes 27, whatever height SetBounds
    // is given.
    Bar->ScaleFactor()->Assign(144, 96);
    Bar->SetBounds(10, 10, 200, 40);
    EXPECT_EQ(Bar->Height(), 27);
}

TEST_F(NUXProgressBarTest, ProgressWidthFollowsTheRange)
{
    struct TCase {
        Single Max, Min, Progress;
        Integer Width;
    };
    // Content width 198: one pixel off each side.
    const TCase cases[] = {{200, 0, 50, 49}, {0, 0, 25, 49}, {0, 0, 100, 198}, {10, 10, 5, 0}};
    for (const TCase& c : cases) {
        // The limits push each other, so the wanted Min is set last, on a Max already in place.
        // Fractions are cut: 50 of 200 gives 198 * 0.25 = 49.5, hence 49. With both limits 0 the
        // progress counts as a percentage.
        Bar->SetMin(0);
        Bar->SetMax(c.Max);
        Bar->SetMin(c.Min);
        Bar->SetProgress(c.Progress);
        EXPECT_EQ(ProgressWidth(), c.Width) << c.Max << " " << c.Min << " " << c.Progress;
    }
}

TEST_F(NUXProgressBarTest, MinAndMaxPushEachOther)
{
    Bar->SetMax(5);
    Bar->SetMin(10);
    EXPECT_EQ(Bar->Max(), 10);
    Bar->SetMax(3);
    EXPECT_EQ(Bar->Min(), 3);
}

TEST_F(NUXProgressBarTest, DisabledBarIgnoresWrites)
{
    Bar->SetEnabled(false);
    Bar->SetProgress(50);
    Bar->SetMax(80);
    EXPECT_EQ(Bar->Progress(), 0);
    EXPECT_EQ(Bar->Max(), 0);
}

TEST_F(NUXProgressBarTest, WaitingChunkRunsAndReentersUntilProgress)
{
    Bar->SetWaitingMode(true);
    for (int i = 0; i < 4; ++i)
        Advance(30);
    EXPECT_EQ(Bar->AnimPosition(), 20);
    // Chunk 60 wide: near the left edge it also re-enters at the right.
    TRect r1, r2;
    Bar->CalculateProgressRects(r1, r2);
    // Position 20 less half the chunk is -10; the second rectangle is the same chunk one bar width
    // further right, -10 + 200 = 190.
    EXPECT_EQ(r1.Left, -10);
    EXPECT_EQ(r1.Right, 50);
    EXPECT_EQ(r2.Left, 190);
    EXPECT_EQ(r2.Right, 250);

    Bar->SetProgress(1);
    EXPECT_FALSE(Bar->WaitingMode());
    for (int i = 0; i < 4; ++i)
        Advance(30);
    EXPECT_EQ(Bar->AnimPosition(), 20);
}

TEST_F(NUXProgressBarTest, Renders)
{
    Bar->SetMax(100);
    Bar->SetProgress(60);
    Pump();
    const TImageData image = Headless().WindowImage(Host->Handle());
    auto pixel = [&](Integer x) { return image.Row(Bar->Top() + Bar->Height() / 2)[x]; };
    // The filled part ends where the progress does; the rest shows the track.
    const Integer end = Bar->Left() + 1 + ProgressWidth();
    const uint32_t fill = pixel(Bar->Left() + 20), track = pixel(Bar->Left() + Bar->Width() - 20);
    EXPECT_NE(fill, track);
    EXPECT_GT(fill >> 16 & 0xFF, fill & 0xFF) << "the warm fill of the light look";
    EXPECT_EQ(pixel(end - 3), fill);
    EXPECT_EQ(pixel(end + 2), track);
    EXPECT_NE(pixel(Bar->Left()), fill) << "the frame";
    EXPECT_EQ(pixel(Bar->Left() - 1), image.Row(image.Height - 1)[image.Width - 1]) << "nothing outside";

    Bar->SetProgress(0);
    Pump();
    const TImageData empty = Headless().WindowImage(Host->Handle());
    EXPECT_EQ(empty.Row(Bar->Top() + Bar->Height() / 2)[Bar->Left() + 20], track);
}

} // namespace
