/*
 * Checks a progress bar by its stored values and by the pixels it paints. A test sets the bar's
 * properties, then compares one row of the screen, read as text by Row, with the text Filled
 * builds from a start and a width. Row repaints and pumps before it reads, so a change can be
 * compared at once. The waiting mode is driven through Advance, one timer period at a time.
 */
#include <gtest/gtest.h>

#include <climits>

#include "tests/version3/Controls/ControlsTestSupport.h"
#include "version3/Controls/NUX.ProgressBar.h"

using namespace v3;

namespace {

// The default style's bar colour.
constexpr COLORREF BarGreen = RGB(0x06, 0xB0, 0x25);

class V3ProgressBarTest : public TV3ControlsTest {
protected:
    void SetUp() override
    {
        TV3ControlsTest::SetUp();
        MakeHost(400, 300);
        Bar = New<TNUXProgressBar>(Host);
        Bar->SetParent(Host);
        Bar->SetBounds(10, 10, 200, 18);
        Pump();
    }
    // The bar's middle row: 'g' where the filled bar shows.
    std::string Row()
    {
        Bar->Repaint();
        Pump();
        const TPoint p = Bar->ClientToScreen({0, 9});
        // The strip is one pixel high and as wide as the bar. The map's last character is dropped,
        // which leaves one character per column, the form Filled gives.
        std::string row = ScreenMap(RECT{p.X, p.Y, p.X + Bar->Width(), p.Y + 1}, {{BarGreen, 'g'}});
        row.pop_back();
        return row;
    }
    // The result stays ATotal long only while ALeft + AWidth lies within it; past that, replace
    // would lengthen the string.
    static std::string Filled(int ALeft, int AWidth, int ATotal = 200)
    {
        std::string row(size_t(ATotal), '?');
        row.replace(size_t(ALeft), size_t(AWidth), size_t(AWidth), 'g');
        return row;
    }

    TNUXProgressBar* Bar = nullptr;
};

TEST_F(V3ProgressBarTest, TheBarFollowsProgressInItsRange)
{
    // The content rectangle is 198 pixels wide, from x = 1.
    const struct {
        const char* Name;
        Integer Min, Max, Progress;
        // Rounded down: 100 of 400 gives 198 * 100 / 400 = 49.5, so 49 columns.
        int Green;
    } cases[] = {
        {"Min = Max = 0 means a range of 100", 0, 0, 50, 99},
        {"a quarter", 0, 400, 100, 49},
        {"below Min", 10, 20, 5, 0},
        {"above Max, cut at the content's edge", 0, 100, 150, 198},
        {"an empty range", 7, 7, 7, 0},
        {"a value far above Max", 0, 1, INT_MAX, 198},
        {"the widest range", INT_MIN, INT_MAX, INT_MAX, 198},
        {"a value far below Min", 0, 1, INT_MIN, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Min goes to the lowest value first, so no Max of the table can lie below it and push it.
        Bar->SetMin(INT_MIN);
        Bar->SetMax(c.Max);
        Bar->SetMin(c.Min);
        Bar->SetProgress(c.Progress);
        EXPECT_EQ(Bar->Progress(), c.Progress) << "stored as it is";
        EXPECT_EQ(Row(), Filled(1, c.Green));
    }
}

TEST_F(V3ProgressBarTest, MinAndMaxKeepTheirOrder)
{
    // A bound that passes the other takes it along: Min 80 lifts Max from 50, then Max 20 pulls
    // Min down from 80.
    Bar->SetMax(50);
    Bar->SetMin(80);
    EXPECT_EQ(Bar->Max(), 80);
    Bar->SetMax(20);
    EXPECT_EQ(Bar->Min(), 20);
}

TEST_F(V3ProgressBarTest, ADisabledBarIgnoresValuesAndShowsOnlyItsBackground)
{
    Bar->SetMax(100);
    Bar->SetProgress(60);
    Bar->SetEnabled(false);
    Bar->SetProgress(30);
    Bar->SetMax(10);
    EXPECT_EQ(Bar->Progress(), 60);
    EXPECT_EQ(Bar->Max(), 100);
    // On an enabled bar the stored 60 of 100 would fill 118 columns.
    EXPECT_EQ(Row(), std::string(200, '?'));
}

TEST_F(V3ProgressBarTest, TheHeightIsAlways18)
{
    Bar->SetHeight(40);
    EXPECT_EQ(Bar->Height(), 18);
    Bar->SetBounds(20, 30, 150, 5);
    EXPECT_EQ(Bar->BoundsRect(), (TRect{20, 30, 170, 48}));
}

TEST_F(V3ProgressBarTest, WaitingModeRunsABlockThatWrapsAround)
{
    // 200 wide: a block of 60, 5 pixels every 30 ms, restarting past 200.
    Bar->SetWaitingMode(true);
    EXPECT_TRUE(Bar->Timer()->Enabled());
    const struct {
        int Ticks; // since the last row
        Integer Position;
        // The main piece of the block, which is centred on the position and cut to columns 1 to
        // 198: at 5 it spans -25 to 35, which leaves 34 columns from x = 1.
        std::string Row;
    } cases[] = {
        {0, 0, Filled(1, 29)},
        {1, 5, Filled(1, 34)},
        {19, 100, Filled(70, 60)},
        {15, 175, Filled(145, 54)},
        {5, 200, Filled(170, 29)},
        {1, 0, Filled(1, 29)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Position);
        for (int i = 0; i < c.Ticks; ++i)
            Advance(30);
        EXPECT_EQ(Bar->WaitingPosition(), c.Position);
        std::string expected = c.Row;
        // What runs out at one side comes in at the other.
        if (c.Position == 0 || c.Position == 5)
            expected.replace(size_t(170 + c.Position), size_t(29 - c.Position), size_t(29 - c.Position), 'g');
        // The block spans 145 to 205. The 5 pixels past 200 come back at 0 to 5, and column 0 is
        // border, so 4 show.
        if (c.Position == 175)
            expected.replace(1, 4, 4, 'g');
        if (c.Position == 200)
            expected.replace(1, 29, 29, 'g');
        EXPECT_EQ(Row(), expected);
    }
    Bar->SetWaitingMode(false);
    EXPECT_FALSE(Bar->Timer()->Enabled());
    // Ten periods, which would move a running block by 50.
    Advance(300);
    Bar->SetWaitingMode(true);
    EXPECT_EQ(Bar->WaitingPosition(), 0) << "the block keeps its place";
}

} // namespace
