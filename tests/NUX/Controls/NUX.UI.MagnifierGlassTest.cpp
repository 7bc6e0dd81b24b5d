/*
 * Tests a magnifier that copies the screen around the cursor into a buffer, enlarges it and draws
 * a grid over it. The fixture makes the host blue and the grid red, so pixels read from the buffer
 * show where they came from. Tests move the cursor, repaint and then read the buffer or the colour
 * at the cursor.
 */
#include "NUX/Controls/NUX.UI.MagnifierGlass.h"

#include <gtest/gtest.h>

#include "platform/classes/TypeInfo.h"

#include "tests/NUX/UI/UITestSupport.h"

namespace {

class TNUXMagnifierGlassTest : public TNUXUITest {
public:
    void Updated(TObject*) { ++Updates; }

protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        MakeHost(400, 300);
        Host->SetColor(clBlue);
        Glass = New<TNUXMagnifierGlass>(Host);
        Glass->SetParent(Host);
        Glass->SetBounds(0, 0, 220, 220);
        // Without borders the buffer starts at the control's edge, which keeps the pixel
        // arithmetic below simple.
        Glass->SetBorders({});
        Glass->Style()->ColorGridLine()->SetAsColor(clRed);
        Glass->SetOnUpdate(TNotifyEvent(this, &TNUXMagnifierGlassTest::Updated));
        Pump();
    }
    void Repaint()
    {
        Glass->Invalidate();
        Pump();
    }
    uint32_t Pixel(Integer X, Integer Y) const
    {
        // The rows lie one after another, and the alpha byte is forced to opaque so that only the
        // colour is compared.
        return reinterpret_cast<const uint32_t*>(Glass->Buffer()->Colors())[Y * Glass->Buffer()->Width() + X] |
               0xFF000000u;
    }
    // Red pixels of a buffer row from X on.
    Integer RedRun(Integer Y, Integer X) const
    {
        Integer n = 0;
        while (X + n < Glass->Buffer()->Width() && Pixel(X + n, Y) == 0xFFFF0000u)
            ++n;
        return n;
    }

    TNUXMagnifierGlass* Glass = nullptr;
    int Updates = 0;
};

TEST_F(TNUXMagnifierGlassTest, ZoomIsKeptInRange)
{
    struct {
        // Values outside 2 to 50 are moved to the nearer limit.
        Integer Value, Expected;
    } cases[] = {{0, 2}, {1, 2}, {2, 2}, {3, 3}, {50, 50}, {51, 50}};
    for (const auto& c : cases) {
        Glass->SetZoom(c.Value);
        EXPECT_EQ(Glass->Zoom(), c.Expected) << c.Value;
    }
    Glass->SetZoom(3);
    // Only whole cells count: 220 / 3 gives 73, and the buffer is 73 * 3 = 219 pixels wide.
    EXPECT_EQ(Glass->ZoomedSize(), (TSize{73, 73}));
    EXPECT_EQ(Glass->Buffer()->Width(), 219);
}

TEST_F(TNUXMagnifierGlassTest, ShowsTheScreenUnderTheCursor)
{
    MoveTo({450, 250}); // over the blue host, right of the glass
    Glass->SetZoom(5);
    Repaint();
    EXPECT_EQ(Glass->ColorAtPoint(), clBlue);
    MoveTo({1500, 900}); // the empty desktop
    Repaint();
    EXPECT_EQ(Glass->ColorAtPoint(), clBlack);
}

TEST_F(TNUXMagnifierGlassTest, EveryTenthGridLineIsThicker)
{
    // The empty desktop is black, so red pixels can only come from the grid.
    MoveTo({1500, 900});
    struct {
        Integer Zoom, Thin, Thick;
    } cases[] = {{20, 1, 5}, {5, 1, 3}, {4, 1, 1}};
    for (const auto& c : cases) {
        Glass->SetZoom(c.Zoom);
        Repaint();
        const Integer y = c.Zoom + c.Zoom / 2 + 1; // inside the second row of cells
        // A thick line is centred on its cell border. At zoom 20 the tenth border is at 200 and
        // the line is 5 wide, so the run starts at 200 - 2 = 198 and ends at 202.
        const Integer thick = c.Thick / 2;
        EXPECT_EQ(RedRun(y, c.Zoom), c.Thin) << c.Zoom;
        EXPECT_EQ(RedRun(y, 10 * c.Zoom - thick), c.Thick) << c.Zoom;
    }
    Glass->SetShowGridLines(false);
    Repaint();
    // The zoom is still 4 from the last case, so x = 40 is where the tenth line was.
    EXPECT_EQ(RedRun(5, 40), 0);
}

TEST_F(TNUXMagnifierGlassTest, NarrowerThanTheZoomShowsNothing)
{
    MoveTo({450, 250});
    Repaint();
    // The colour must be known to be blue here, or the last check would prove nothing.
    ASSERT_EQ(Glass->ColorAtPoint(), clBlue);
    Glass->SetZoom(50);
    // A width of 40 holds no whole cell of 50, so the buffer is empty, and the colour keeps its
    // last value even after the cursor moves to the black desktop.
    Glass->SetBounds(0, 0, 40, 220);
    EXPECT_TRUE(Glass->Buffer()->Empty());
    MoveTo({1500, 900});
    Repaint();
    EXPECT_EQ(Glass->ColorAtPoint(), clBlue);
}

TEST_F(TNUXMagnifierGlassTest, UpdatesAboutThirtyTimesASecond)
{
    // Thirty updates a second means one about every 33 ms, so each step of 40 ms has room for at
    // least one.
    Advance(40);
    Advance(40);
    EXPECT_GE(Updates, 2);
}

TEST(TNUXMagnifierGlassClass, PublishesWhatStreamsRead)
{
    struct {
        TClass Class;
        const char16_t* Name;
    } cases[] = {
        {TNUXMagnifierGlass::StaticClass(), u"Zoom"},
        {TNUXMagnifierGlass::StaticClass(), u"ShowGridLines"},
        {TNUXStyleMagnifierGlass::StaticClass(), u"ColorGridLine"},
    };
    for (const auto& c : cases)
        EXPECT_NE(GetPropInfo(c.Class, c.Name), nullptr) << StringToUtf8(c.Name);
}

} // namespace
