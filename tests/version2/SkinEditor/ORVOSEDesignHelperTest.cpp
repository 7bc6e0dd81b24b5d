#include "version2/SkinEditor/ORVOSEDesignHelper.h"

#include <gtest/gtest.h>

#include "platform/gfx/Gdi.h"
#include "platform/win/Input.h"
#include "tests/version2/SkinEditor/DesignSelectionTestSupport.h"
#include "version2/SkinEditor/ORVOSEZoom.h"

namespace v2 {

IMPLEMENT_CLASS(TTestSkinElement, [](TClassBuilder<TTestSkinElement>& c) {
    c.Implements<IORVOSESkinObject>();
    c.Implements<IORVOSEResizable>();
})

namespace {

class V2DesignSelectionTest : public TSkinElementsTest {
protected:
    void SetUp() override
    {
        TSkinElementsTest::SetUp();
        MakeHost(300, 200);
        Element = new TTestSkinElement(Host, TRect{50, 40, 90, 70});
        Hook = New<TORVOSEHookHelper>();
        Hook->OnPositionChanged = [this](TControl*) { ++PositionChanges; };
        Hook->Attach(Element);
        Mouse.SetDragThreshold(4);
        Pump();
    }
    void TearDown() override
    {
        Free(Hook);
        Mouse.SetDragThreshold(5);
        TSkinElementsTest::TearDown();
    }

    // Presses at a point of the element and moves one pixel at a time, as a
    // hand does, then lets go; a second apart, so no two presses make a
    // double click.
    void Drag(TPoint AFrom, Integer DX, Integer DY)
    {
        Advance(1000);
        const TPoint start = At(Element, AFrom.X, AFrom.Y);
        Press(start);
        const Integer steps = std::max(std::abs(DX), std::abs(DY));
        for (Integer i = 1; i <= steps; ++i) {
            MoveTo(TPoint{start.X + DX * i / steps, start.Y + DY * i / steps});
            Pump();
        }
        Release(TPoint{start.X + DX, start.Y + DY});
    }

    TTestDesigner Designer;
    TTestSkinElement* Element = nullptr;
    TORVOSEHookHelper* Hook = nullptr;
    Integer PositionChanges = 0;
};

TEST_F(V2DesignSelectionTest, SizingZonesAreFourPixelBandsWithTheLaterWinning)
{
    struct Case {
        Integer X, Y;
        TORVOSESizingZone Zone;
    } cases[] = {
        {36, 15, szNone}, {37, 15, szRight}, {39, 15, szRight}, {40, 15, szNone}, {20, 26, szNone},
        {20, 27, szBottom}, {0, 15, szNone}, {1, 15, szLeft}, {3, 15, szLeft}, {20, 3, szTop},
        {2, 2, szTop}, {38, 28, szBottom}, {2, 28, szLeft}, {20, 15, szNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SizingZoneAt(Element, c.X, c.Y), c.Zone) << c.X << "," << c.Y;
    Element->Resizable = false;
    EXPECT_EQ(SizingZoneAt(Element, 38, 15), szNone);
}

TEST_F(V2DesignSelectionTest, AMoveStartsPastTheDragThresholdAndStaysInTheParent)
{
    Drag({20, 15}, 3, 0);
    EXPECT_EQ(Element->BoundsRect(), (TRect{50, 40, 90, 70}));
    EXPECT_EQ(PositionChanges, 0);

    Drag({20, 15}, 5, -5);
    EXPECT_EQ(Element->BoundsRect(), (TRect{55, 35, 95, 65}));
    EXPECT_GT(PositionChanges, 0);

    // Past the right edge it stops on it; coming back, it moves again once
    // the pointer is over the point it was grabbed at.
    Advance(1000);
    const TPoint start = At(Element, 20, 15);
    Press(start);
    for (Integer x = 1; x <= 240; x += 10) {
        MoveTo(TPoint{start.X + x, start.Y});
        Pump();
    }
    EXPECT_EQ(Element->Left(), Host->ClientWidth() - 40);
    const Integer stop = Host->ClientWidth() - 40 - 55;
    MoveTo(TPoint{start.X + stop + 10, start.Y});
    Pump();
    EXPECT_EQ(Element->Left(), Host->ClientWidth() - 40);
    MoveTo(TPoint{start.X + stop - 20, start.Y});
    Pump();
    EXPECT_EQ(Element->Left(), Host->ClientWidth() - 60);
    Release(TPoint{start.X + stop - 20, start.Y});

    // A move the owner forbids does nothing.
    Hook->OnCanMove = [](TControl*) { return false; };
    Drag({20, 15}, -20, 0);
    EXPECT_EQ(Element->Left(), Host->ClientWidth() - 60);
}

TEST_F(V2DesignSelectionTest, BandsResizeWithinTheParent)
{
    Drag({38, 15}, 10, 0);
    EXPECT_EQ(Element->BoundsRect(), (TRect{50, 40, 100, 70}));
    EXPECT_GT(PositionChanges, 0);
    Drag({20, 2}, 0, -60);
    EXPECT_EQ(Element->BoundsRect(), (TRect{50, 0, 100, 70}));
    Drag({2, 20}, 30, 0);
    EXPECT_EQ(Element->BoundsRect(), (TRect{80, 0, 100, 70}));
    // The left edge never passes the right one.
    Drag({2, 20}, 40, 0);
    EXPECT_EQ(Element->BoundsRect(), (TRect{100, 0, 100, 70}));

    Element->SetBoundsRect(TRect{50, 40, 90, 70});
    Element->Resizable = false;
    Drag({38, 15}, 10, 0);
    EXPECT_EQ(Element->BoundsRect(), (TRect{60, 40, 100, 70})); // moved instead
}

TEST_F(V2DesignSelectionTest, ModifierKeysLeaveTheMouseToTheControl)
{
    Headless().PressKey(VK_SHIFT);
    Drag({20, 15}, 10, 0);
    Headless().ReleaseKey(VK_SHIFT);
    EXPECT_EQ(Element->Left(), 50);
    EXPECT_EQ(Element->OwnPresses, 1);

    // The plain press reaches the control too, after the hook began tracking.
    Drag({20, 15}, 10, 0);
    EXPECT_EQ(Element->Left(), 60);
    EXPECT_EQ(Element->OwnPresses, 2);
}

TEST_F(V2DesignSelectionTest, DetachingGivesTheProcedureBack)
{
    Integer popups = 0;
    Hook->OnContextPopup = [&](TControl*) { ++popups; };
    Headless().Click(ToPOINT(At(Element, 20, 15)), TPointerButton::Right);
    Pump();
    EXPECT_EQ(popups, 1);

    Hook->Attach(nullptr);
    EXPECT_EQ(Hook->Attached(), nullptr);
    Drag({20, 15}, 10, 0);
    EXPECT_EQ(Element->Left(), 50);
    Headless().Click(ToPOINT(At(Element, 20, 15)), TPointerButton::Right);
    Pump();
    EXPECT_EQ(popups, 1);

    // A control freed while attached leaves nothing behind.
    Hook->Attach(Element);
    delete Element;
    Element = nullptr;
    EXPECT_EQ(Hook->Attached(), nullptr);
    Pump();
}

TEST_F(V2DesignSelectionTest, SelectionGoesThroughTheDesignerAndFramesTheElement)
{
    auto* other = new TTestSkinElement(Host, TRect{150, 40, 190, 70});
    ClickAt(At(Element, 20, 15));
    Pump();
    EXPECT_TRUE(TORVOSEDesignHelper::IsSelected(Element));
    EXPECT_FALSE(TORVOSEDesignHelper::IsSelected(other));
    const Integer repaints = Element->Repaints;
    TORVOSEDesignHelper::Select(other);
    EXPECT_GT(Element->Repaints, repaints);
    EXPECT_EQ(Designer.GetSelected(), static_cast<IORVOSESkinObject*>(other));
    TORVOSEDesignHelper::Select(nullptr);
    EXPECT_EQ(Designer.GetSelected(), nullptr);

    TORVOSEDesignHelper::Select(Element);
    Element->Repaint();
    Pump();
    const TImageData image = Headless().WindowImage(HWND(Element->Handle()));
    auto at = [&](Integer X, Integer Y) { return image.Pixels[size_t(Y * image.Width + X)] & 0xFFFFFFu; };
    // Corner squares: pen 16772761 around a 0x072400 fill (pixels 0x00RRGGBB).
    EXPECT_EQ(at(0, 0), 0x99EEFFu);
    EXPECT_EQ(at(1, 1), 0x002407u);
    EXPECT_EQ(at(37, 27), 0x002407u);
    // The dotted frame inverts the element's green; its gaps keep it.
    EXPECT_EQ(at(7, 0), ~0x30A030u & 0xFFFFFFu);
    EXPECT_EQ(at(4, 0), 0x30A030u);
    EXPECT_EQ(at(20, 15), 0x30A030u);
    delete other;
}

} // namespace
} // namespace v2

namespace v2 {
namespace {

TEST_F(V2DesignSelectionTest, TheLensMagnifiesTheScreenWithCellsFromZoomThree)
{
    auto* lens = new TORVOSEZoom(Host);
    lens->SetParent(Host);
    lens->SetBounds(200, 100, 30, 30);
    lens->SetShowCells(true);
    // Over the element's green, one pixel left of its right edge: the
    // lens's right part shows the host's face beyond it.
    MoveTo(At(Element, 39, 15));
    auto lensAt = [&](Integer X, Integer Y) {
        Advance(33);
        const TImageData image = Headless().WindowImage(HWND(lens->Handle()));
        return image.Pixels[size_t(Y * image.Width + X)] & 0xFFFFFFu;
    };
    EXPECT_EQ(lensAt(0, 1), 0x30A030u) << "no cells at zoom 2";
    lens->SetZoom(3);
    EXPECT_EQ(lensAt(0, 1), 0u);
    EXPECT_EQ(lensAt(3, 1), 0u);
    EXPECT_EQ(lensAt(1, 1), 0x30A030u);
    EXPECT_EQ(lens->GetColorAtCursor(), TColor(0x30A030));
    lens->SetZoom(40);
    EXPECT_EQ(lens->Zoom(), 10);
    delete lens;
}

} // namespace
} // namespace v2
