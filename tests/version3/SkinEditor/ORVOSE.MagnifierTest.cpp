// The magnifier on the headless desktop: the zoom's clamps, the layer in
// whole cells, the grid's line widths, the colour under the cursor read
// from the screen, and the refresh tick.
#include <gtest/gtest.h>

#include "tests/support/TestEvents.h"
#include "tests/version3/SkinEditor/ORVOSE.EditorTestSupport.h"
#include "version3/SkinEditor/ORVOSE.Magnifier.h"

namespace v3 {
namespace {

constexpr TColor HostColor = TColor(0x336699);
constexpr TColor GridColor = TColor(0x0000FF);

class ORVOSEMagnifierTest : public TV3EditorTest {
protected:
    void SetUp() override
    {
        TV3EditorTest::SetUp();
        MakeHost(700, 300);
        Host->SetColor(HostColor);
        Zoom = New<TORVOSEZoom>(Host);
        Zoom->SetParent(Host);
        Zoom->SetBounds(350, 10, 300, 100);
        // Over the host's plain background, away from the magnifier.
        Headless().MoveMouse({150, 250});
        Pump();
    }
    void Show()
    {
        Zoom->Repaint();
        Pump();
    }
    bool IsGrid(Integer X, Integer Y) const
    {
        const TRGBQuad p = Zoom->Layer()->Bits()[size_t(Y) * size_t(Zoom->Layer()->Width()) + size_t(X)];
        return p.rgbRed == 0xFF && p.rgbGreen == 0 && p.rgbBlue == 0;
    }
    // The width of the grid line that covers X on a row without lines.
    Integer LineWidthAt(Integer X) const
    {
        const Integer row = 5;
        if (!IsGrid(X, row))
            return 0;
        Integer left = X, right = X;
        while (left > 0 && IsGrid(left - 1, row))
            --left;
        while (right + 1 < Zoom->Layer()->Width() && IsGrid(right + 1, row))
            ++right;
        return right - left + 1;
    }

    TORVOSEZoom* Zoom = nullptr;
};

TEST_F(ORVOSEMagnifierTest, ZoomIsClampedAndTheLayerHoldsWholeCells)
{
    const std::pair<Integer, Integer> cases[] = {{1, 2}, {-5, 2}, {2, 2}, {3, 3}, {49, 49}, {50, 50}, {60, 50}};
    for (const auto& [set, expected] : cases) {
        Zoom->SetZoom(set);
        EXPECT_EQ(Zoom->Zoom(), expected) << set;
    }
    Zoom->SetBounds(350, 10, 105, 47);
    Zoom->SetZoom(10);
    EXPECT_EQ(Zoom->Layer()->Width(), 100);
    EXPECT_EQ(Zoom->Layer()->Height(), 40);
}

TEST_F(ORVOSEMagnifierTest, EveryTenthGridLineIsWider)
{
    Zoom->SetCellColor(GridColor);
    Zoom->SetShowCells(true);
    struct TCase {
        Integer Zoom;
        Integer Plain; // width of the line at Zoom
        Integer Tenth; // at 10 x Zoom
    };
    for (const TCase& c : {TCase{10, 1, 3}, TCase{25, 1, 5}, TCase{4, 1, 1}}) {
        Zoom->SetZoom(c.Zoom);
        Show();
        EXPECT_EQ(LineWidthAt(c.Zoom), c.Plain) << c.Zoom;
        if (10 * c.Zoom < Zoom->Layer()->Width()) {
            EXPECT_EQ(LineWidthAt(10 * c.Zoom), c.Tenth) << c.Zoom;
        }
        EXPECT_EQ(LineWidthAt(c.Zoom + 2), 0) << c.Zoom;
    }
    Zoom->SetZoom(2);
    Show();
    for (Integer x = 0; x < Zoom->Layer()->Width(); ++x)
        ASSERT_FALSE(IsGrid(x, 5)) << x;
}

TEST_F(ORVOSEMagnifierTest, ReportsTheColourUnderTheCursorAndRefreshesOnItsTimer)
{
    TEventCounter updates;
    Zoom->OnUpdate = updates.Event();
    Zoom->SetZoom(10);
    Show();
    EXPECT_EQ(Zoom->ColorAtCursor(), HostColor);
    Advance(TORVOSEZoom::RefreshInterval);
    EXPECT_GE(updates.Count, 1);
}

} // namespace
} // namespace v3
