// Skinned scroll bars over the "Action" pin's scroll service: their size from
// the skin, the enabled state from the range, the thumb's kind, and lines
// scrolled by the buttons and the wheel.
#include <gtest/gtest.h>

#include "tests/version3/SkinEngine/PYX.AnimatedControlsTestSupport.h"
#include "version3/SkinEngine/PYX.Controls.ScrollBar.h"

namespace v3 {
namespace {

class PYXScrollBarTest : public TPYXAnimatedControlsTest {
protected:
    // A vertical bar 12 wide at scene (200, 10), 100 high: 12 x 12 buttons
    // labelled from 100 and 150, a 12 x 16 thumb from 200.
    template <class T = TPYXScrollBar>
    T* AddBar(const TRect& R = {200, 10, 212, 110})
    {
        T* bar = Add<T>(R);
        const bool vertical = bar->GetKind() == 1;
        FillStrip(bar->Skin(), 1, vertical ? 12 : 20, vertical ? 20 : 12);
        FillStrip(bar->SkinButtonUp(), 4, 12, 12, 100);
        FillStrip(bar->SkinButtonDown(), 4, 12, 12, 150);
        FillStrip(bar->SkinThumb(), 4, vertical ? 12 : 16, vertical ? 16 : 12, 200);
        Link(bar, u"Scroll", u"Action");
        return bar;
    }
    TFakeScrollService* Scroll() const { return Provider->Scroll; }
    void SetRange(Integer AMin, Integer AMax, Integer APage, Integer APosition = 0)
    {
        Scroll()->Min = AMin;
        Scroll()->Max = AMax;
        Scroll()->PageSize = APage;
        Scroll()->Position = APosition;
        Provider->Notify(u"Scroll");
    }
};

TEST_F(PYXScrollBarTest, SizedByTheSkin)
{
    auto* vertical = AddBar();
    TPYXConstraints c;
    vertical->GetConstraints(c);
    EXPECT_EQ(c.MinWidth, 12);
    EXPECT_EQ(c.MaxWidth, 12);
    EXPECT_EQ(c.MinHeight, 0);
    EXPECT_EQ(c.MaxHeight, 0);
    EXPECT_EQ(vertical->PlaceInfo()->Size().cx, 12);
    EXPECT_EQ(vertical->GetButtonUpSize(), 12);
    EXPECT_EQ(vertical->GetThumbMinSize(), 16);
    vertical->SetSkinThumbOffsets({0, 3, 0, 2});
    EXPECT_EQ(vertical->GetThumbMinSize(), 11);

    auto* horizontal = AddBar<TPYXScrollBarHorizontal>({10, 150, 110, 162});
    horizontal->GetConstraints(c);
    EXPECT_EQ(c.MinHeight, 12);
    EXPECT_EQ(c.MaxHeight, 12);
    EXPECT_EQ(c.MaxWidth, 0);
    EXPECT_EQ(horizontal->GetThickness(), 12);
    EXPECT_EQ(horizontal->GetThumbMinSize(), 16);
}

TEST_F(PYXScrollBarTest, EnabledWhileTheRangeExceedsThePage)
{
    auto* bar = AddBar();
    struct TCase {
        Integer Min, Max, Page;
        bool Enabled;
    };
    const TCase cases[] = {{0, 100, 10, true}, {0, 10, 10, false}, {0, 9, 10, false}, {5, 16, 10, true}, {0, 0, 0, false}};
    for (const TCase& c : cases) {
        SetRange(c.Min, c.Max, c.Page);
        EXPECT_EQ(bar->Enabled(), c.Enabled) << c.Min << " " << c.Max << " " << c.Page;
    }
    // A disabled bar draws every part in its first frame.
    SetRange(0, 10, 10);
    Host->MouseMove({206, 15});
    EXPECT_EQ(TPicture(bar).Blue(6, 6), FrameLabel(0, 100));
    Host->Click({206, 15});
    EXPECT_TRUE(Scroll()->Sets.empty());
}

// A fixed thumb keeps its size and moves over Max - Page; a stretchable one
// shows the page.
TEST_F(PYXScrollBarTest, ThumbKinds)
{
    auto* bar = AddBar();
    SetRange(0, 100, 10, 30);
    EXPECT_EQ(bar->ViewInfo()->ScrollInfo().Max, 90);
    EXPECT_EQ(bar->ViewInfo()->ScrollInfo().Page, 0);
    EXPECT_EQ(bar->ViewInfo()->ScrollInfo().Position, 30);
    EXPECT_EQ(bar->ViewInfo()->Thumbnail()->Bounds().Height(), 16);

    bar->SkinThumb()->SetMargins({0, 4, 0, 4});
    SetRange(0, 100, 10, 30);
    EXPECT_EQ(bar->ViewInfo()->ScrollInfo().Max, 99);
    EXPECT_EQ(bar->ViewInfo()->ScrollInfo().Page, 10);
}

TEST_F(PYXScrollBarTest, ButtonsAndWheelScrollLines)
{
    auto* bar = AddBar();
    SetRange(0, 100, 10, 20);
    Scroll()->LineSize = 3;
    Provider->Notify(u"Scroll");
    EXPECT_EQ(bar->ViewInfo()->SmallChange(), 3);

    EXPECT_EQ(TPicture(bar).Blue(6, 6), FrameLabel(0, 100));
    Host->MouseMove({206, 104});
    Host->MouseDown(mbLeft, {206, 104});
    EXPECT_EQ(Scroll()->Position, 23);
    EXPECT_EQ(TPicture(bar).Blue(6, 94), FrameLabel(2, 150)) << "pressed";
    Host->MouseUp(mbLeft, {206, 104});

    Host->MouseWheel(-120, {206, 50});
    EXPECT_EQ(Scroll()->Position, 26) << "down for a negative delta";
    EXPECT_TRUE(Host->MouseWheel(120, {206, 50}));
    EXPECT_EQ(Scroll()->Position, 23);
}

} // namespace
} // namespace v3
