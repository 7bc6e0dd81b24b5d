// The scroll bar: its areas, the repeating buttons, the middle-button jump
// and the thumb drag; it reports changes and never moves itself.
#include <gtest/gtest.h>

#include "platform/win/SystemSettings.h"
#include "tests/version2/SkinEditor/SkinElementsTestSupport.h"
#include "version2/SkinEditor/ORVO2SkinScroll.h"

namespace v2 {
namespace {

class V2SkinScrollTest : public TSkinElementsTest {
protected:
    // 10 x AHeight: buttons 10 high, a thumb 20 high; Max 10.
    TORVOScroll* MakeScroll(Integer AHeight = 100)
    {
        MakeHost();
        auto* scroll = new TORVOScroll(Host);
        scroll->SetParent(Host);
        scroll->SetBounds(10, 10, 10, AHeight);
        SetPicture(scroll->Image(), 10, AHeight);
        SetPicture(scroll->TopButton(), 40, 10);
        SetPicture(scroll->BottomButton(), 40, 10);
        SetPicture(scroll->Thumb(), 10, 20);
        scroll->SetMax(10);
        scroll->SetPageSize(4);
        scroll->OnScroll = Scrolled.Event();
        return scroll;
    }
    std::vector<Integer> Reports;
    TEventFunction<TORVOScrollEvent> Scrolled{[this](TObject*, Integer ADelta) { Reports.push_back(ADelta); }};
};

TEST_F(V2SkinScrollTest, AreasAndTheThumb)
{
    TORVOScroll* scroll = MakeScroll();
    EXPECT_EQ(scroll->TrackRect(), (TRect{0, 10, 10, 90}));
    EXPECT_EQ(scroll->ThumbRect(), (TRect{0, 10, 10, 30}));
    struct {
        Integer Position, Y;
        Byte Area;
    } cases[] = {{0, 95, saBottomButton}, {0, 5, saTopButton}, {0, 15, saThumb}, {0, 50, saBelowThumb},
                 {10, 50, saAboveThumb}, {10, 75, saThumb}, {5, 89, saBelowThumb}, {0, 100, saNone}};
    for (const auto& c : cases) {
        scroll->SetPosition(c.Position);
        EXPECT_EQ(scroll->AreaAt({5, c.Y}), c.Area) << c.Position << " at " << c.Y;
    }
    scroll->SetMax(0);
    EXPECT_EQ(scroll->ThumbRect(), (TRect{0, 10, 10, 30})) << "Max 0 keeps the thumb at the top";
}

TEST_F(V2SkinScrollTest, AHeldButtonRepeatsAfterTheDoubleClickTime)
{
    TORVOScroll* scroll = MakeScroll();
    Press(At(scroll, 5, 95));
    EXPECT_EQ(Reports, (std::vector<Integer>{1}));
    Tick(Integer(GetDoubleClickTime() / 100), 100);
    EXPECT_EQ(Reports.size(), 1u);
    Advance(100);
    Advance(100);
    EXPECT_EQ(Reports, (std::vector<Integer>{1, 1, 1}));
    Release(At(scroll, 5, 95));
    Tick(10, 100);
    EXPECT_EQ(Reports.size(), 3u);

    Reports.clear();
    Press(At(scroll, 5, 60));
    Release(At(scroll, 5, 60));
    scroll->SetPosition(10);
    Press(At(scroll, 5, 40));
    Release(At(scroll, 5, 40));
    Press(At(scroll, 5, 4));
    Release(At(scroll, 5, 4));
    EXPECT_EQ(Reports, (std::vector<Integer>{4, -4, -1})) << "pages below and above the thumb, the top button";
    EXPECT_EQ(scroll->Position(), 10) << "the owner moves it";
}

TEST_F(V2SkinScrollTest, TheMiddleButtonJumpsAlongTheShortenedTrack)
{
    TORVOScroll* scroll = MakeScroll();
    scroll->SetPosition(2);
    struct {
        Integer Y, Delta;
    } cases[] = {{50, 3}, {20, -2}, {15, -2}, {85, 8}};
    for (const auto& c : cases) {
        Reports.clear();
        Headless().Click(ToPOINT(At(scroll, 5, c.Y)), TPointerButton::Middle);
        Pump();
        EXPECT_EQ(Reports, (std::vector<Integer>{c.Delta})) << "at " << c.Y;
    }
    Reports.clear();
    Headless().Click(ToPOINT(At(scroll, 5, 95)), TPointerButton::Middle);
    Pump();
    EXPECT_TRUE(Reports.empty()) << "outside the track";
    FreeAndNil(Host);

    // A track no taller than the thumb has nothing to jump along.
    scroll = MakeScroll(40);
    Headless().Click(ToPOINT(At(scroll, 5, 20)), TPointerButton::Middle);
    Pump();
    EXPECT_TRUE(Reports.empty());
}

TEST_F(V2SkinScrollTest, DraggingTheThumbReportsWholeSteps)
{
    TORVOScroll* scroll = MakeScroll();
    Press(At(scroll, 5, 15));
    EXPECT_TRUE(scroll->Dragging());
    struct {
        Integer Y;
        std::vector<Integer> Reports;
    } cases[] = {
        {27, {2}},  // 2.125 and 1.875 both round to 2
        {23, {}},   // 1.625 but 1.375: too close to the step's edge
        {10, {0}},  // at the track top: back to 0
        {95, {10}}, // past the bottom: to Max
    };
    for (const auto& c : cases) {
        Reports.clear();
        MoveTo(At(scroll, 5, c.Y));
        Pump();
        EXPECT_EQ(Reports, c.Reports) << "at " << c.Y;
    }
    Release(At(scroll, 5, 95));
    EXPECT_FALSE(scroll->Dragging());

    scroll->SetMax(0);
    scroll->SetPosition(3);
    Press(At(scroll, 5, 15));
    Reports.clear();
    MoveTo(At(scroll, 5, 50));
    Pump();
    EXPECT_TRUE(Reports.empty()) << "Max 0 ignores drags inside the track";
    MoveTo(At(scroll, 5, 5));
    Pump();
    MoveTo(At(scroll, 5, 99));
    Pump();
    EXPECT_EQ(Reports, (std::vector<Integer>{-3, -3})) << "the edges still jump to 0 and to Max";
    Release(At(scroll, 5, 99));
}

} // namespace
} // namespace v2
