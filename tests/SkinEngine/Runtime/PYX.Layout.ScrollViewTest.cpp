// Scroll views over layout items and controls, without a window.
#include <gtest/gtest.h>

#include "SkinEngine/Runtime/PYX.Layout.ScrollView.h"
#include "tests/SkinEngine/Controls/PYX.ControlFramesTestSupport.h"

namespace {
// The view fills a 100 by 200 tree, so content larger than that scrolls. StartTree has to run
// first, since SetUp puts the view into Container.
class PYXScrollViewTest : public PYXControlTreeTest {
protected:
    void SetUp() override
    {
        StartTree({&PYXLayoutScrollViewUnit}, TSize{100, 200});
        View = New<TPYXLayoutScrollView>(nullptr);
        View->SetAlignment(laClient);
        View->SetParent(Container);
        Root->Resize(TRect{0, 0, 100, 200});
    }
    // Sets the anchors, margins and size before the parent, so the view first meets a finished
    // control. Freeing the control takes its size out of the content again.
    TPYXControl* AddControl(TAnchors AAnchors, TRect AMargins, TSize ASize)
    {
        auto* control = New<TPYXControl>(nullptr);
        control->PlaceInfo()->SetAnchors(AAnchors);
        control->PlaceInfo()->Margins()->SetValue(AMargins);
        control->PlaceInfo()->Size()->SetValue(ASize);
        control->SetParent(View);
        return control;
    }
    TComPtr<IPYXBindingServiceActionScroll> Bar(const char16_t* AName)
    {
        TComPtr<IPYXBindingServiceActionScroll> service;
        EXPECT_TRUE(View->Provider()->GetService(AName, service));
        return service;
    }

    TPYXLayoutScrollView* View = nullptr;
};
} // namespace

// The largest offset is content minus view, 300 - 200 = 100, so a request for 150 is written back
// to the caller as 100. The range is given as 0 to 299 with a page of 200, which ends at the same
// 100.
TEST_F(PYXScrollViewTest, TheOffsetStaysWithinTheContent)
{
    TPYXControl* tall = AddControl({akLeft, akTop}, {}, TSize{50, 300});
    EXPECT_EQ(View->ContentSize().MinH, 300);
    EXPECT_TRUE(View->IsScrollable());
    TComPtr<IPYXBindingServiceActionScroll> vertical = Bar(u"ScrollBarVert");
    Integer position = 150;
    vertical->ScrollInfoSet(position);
    EXPECT_EQ(position, 100) << "content 300 in a view of 200";
    EXPECT_EQ(View->ContentOffset(), (TPoint{0, 100}));
    EXPECT_EQ(tall->BoundsRect(), (TRect{0, -100, 50, 200})) << "the children move by the offset";
    Integer max, min, page, line;
    vertical->ScrollInfoGet(max, min, page, line, position);
    EXPECT_EQ((std::vector<Integer>{max, min, page, line, position}), (std::vector<Integer>{299, 0, 200, 14, 100}));
    View->SetContentOffset(TPoint{-5, -5});
    EXPECT_EQ(View->ContentOffset(), (TPoint{0, 0}));

    // The view is now taller than the content, so nothing is left to scroll and an offset of 50
    // has to fall back to 0.
    Root->Resize(TRect{0, 0, 100, 400});
    EXPECT_FALSE(View->IsScrollable());
    EXPECT_FALSE(View->MouseWheel(TShiftState{}, -120, TPoint{})) << "the wheel goes elsewhere";
    EXPECT_FALSE(Supports<IPYXHandlersMouse>(static_cast<TObject*>(View))) << "no content dragging";
    View->SetContentOffset(TPoint{0, 50});
    EXPECT_EQ(View->ContentOffset(), (TPoint{0, 0}));
}

// A left-anchored control needs margin plus width, 10 + 50 = 60, or 120 at scale 2. One anchored
// on both sides stretches, so just its margins count, 10 + 30 = 40; one anchored right alone adds
// nothing.
TEST_F(PYXScrollViewTest, ContentSizeFromAnchoredControls)
{
    struct {
        TAnchors Anchors;
        TRect Margins;
        TSize Size;
        Integer Numerator;
        Integer Width;
    } cases[] = {
        {{akLeft}, {10, 0, 0, 0}, {50, 10}, 1, 60},
        {{akLeft}, {10, 0, 0, 0}, {50, 10}, 2, 120},
        {{akRight}, {0, 0, 30, 0}, {50, 10}, 1, 0},
        {{akLeft, akRight}, {10, 0, 30, 0}, {50, 10}, 1, 40},
    };
    for (const auto& c : cases) {
        View->ScaleFactor()->Assign(c.Numerator, 1);
        TPYXControl* control = AddControl(c.Anchors, c.Margins, c.Size);
        EXPECT_EQ(View->ContentSize().MinW, c.Width) << c.Margins.Left << " at " << c.Numerator;
        // Removed so that the next case measures its own control alone.
        Free(control);
    }
    View->ScaleFactor()->Assign(1, 1);
    EXPECT_EQ(View->GetConstraints().MinW, 0) << "the view may be smaller than its content";
}

// An excess of one pixel, 201 in 200, scrolls but leaves the bar inaccessible; at 202 it becomes
// accessible. The wheel step is cut to the single pixel that is left.
TEST_F(PYXScrollViewTest, OnePixelMoreScrollsButTheBarIsNotAccessible)
{
    AddControl({akLeft, akTop}, {}, TSize{50, 201});
    EXPECT_TRUE(View->IsScrollable());
    TComPtr<IPYXBindingServiceAccessibility> accessible;
    ASSERT_TRUE(View->Provider()->GetService(u"ScrollBarVert", accessible));
    EXPECT_FALSE(accessible->IsAccessible());
    EXPECT_TRUE(View->MouseWheel(TShiftState{}, -120, TPoint{}));
    EXPECT_EQ(View->ContentOffset(), (TPoint{0, 1}));
    // Removes the 201 control first, so the content is 202 from the new one. The service fetched
    // earlier then has to report the new state.
    Free(View->GetControls()->GetItem(0));
    AddControl({akLeft, akTop}, {}, TSize{50, 202});
    EXPECT_TRUE(accessible->IsAccessible());
}

// A wheel message moves by one line of 14, whatever its delta: -120 and -480 together give 28. At
// scale 2 the line is 28, so 14 becomes 42. Dragging from (50, 100) to (40, 70) adds 10 and 30 to
// the offset.
TEST_F(PYXScrollViewTest, WheelPanningAndContentDragging)
{
    AddControl({akLeft, akTop}, {}, TSize{300, 500});
    View->MouseWheel(TShiftState{}, -120, TPoint{});
    View->MouseWheel(TShiftState{}, -480, TPoint{});
    EXPECT_EQ(View->ContentOffset(), (TPoint{0, 28})) << "one step per message";
    View->MouseWheel(TShiftState{ssShift}, -120, TPoint{});
    EXPECT_EQ(View->ContentOffset(), (TPoint{14, 28})) << "Shift scrolls across";
    View->MouseWheel(TShiftState{}, 120, TPoint{});
    EXPECT_EQ(View->ContentOffset(), (TPoint{14, 14}));
    View->ScaleFactor()->Assign(2, 1);
    View->MouseWheel(TShiftState{}, -120, TPoint{});
    EXPECT_EQ(View->ContentOffset().Y, 14 + 28);

    TComPtr<IPYXHandlersMouse> mouse;
    ASSERT_TRUE(Supports(static_cast<TObject*>(View), mouse));
    EXPECT_EQ(mouse->MouseGetSupportedButtons(), TMouseButtons{mbLeft});
    const TPoint start = View->ContentOffset();
    mouse->MouseDown(mbLeft, TShiftState{}, 50, 100);
    mouse->MouseMove(TShiftState{}, 40, 70);
    EXPECT_TRUE(View->Touching());
    // A focus request during the pan does not scroll.
    View->MakeRectVisible(TRect{0, 900, 10, 910}, false);
    mouse->MouseUp(mbLeft, TShiftState{}, 40, 70);
    EXPECT_EQ(View->ContentOffset(), (TPoint{start.X + 10, start.Y + 30})) << "the content follows the mouse";
    View->SetScrollByContentDragging(false);
    EXPECT_FALSE(Supports<IPYXHandlersMouse>(static_cast<TObject*>(View)));
}

// Rectangles are relative to the current offset. With the end at 300 in a view of 200 the offset
// becomes 100; a start of -50 then takes it to 50. Centring puts a 20 high rectangle 90 below the
// top, (200 - 20) / 2.
TEST_F(PYXScrollViewTest, BringingRectanglesIntoView)
{
    // Rectangles in layout coordinates, as the children lie now.
    AddControl({akLeft, akTop}, {}, TSize{100, 1000});
    View->MakeRectVisible(TRect{0, 250, 10, 300}, false);
    EXPECT_EQ(View->ContentOffset().Y, 100) << "just enough to show the end";
    View->MakeRectVisible(TRect{0, -50, 10, -40}, false);
    EXPECT_EQ(View->ContentOffset().Y, 50) << "its start when above the view";
    View->MakeRectVisible(TRect{0, 100, 10, 500}, false);
    EXPECT_EQ(View->ContentOffset().Y, 150) << "a rectangle larger than the view aligns its start";
    View->MakeRectVisible(TRect{0, 100, 10, 120}, true);
    EXPECT_EQ(View->ContentOffset().Y, 150 + 100 - 90) << "centred";
    View->MakeRectVisible(TRect{0, 0, 10, 10}, false);
    EXPECT_EQ(View->ContentOffset().Y, 160) << "a visible rectangle stays";

    // A focused control below the visible part.
    View->SetContentOffset(TPoint{});
    // Lies at 400 to 430, so showing its end takes 430 - 200 = 230, which leaves it at 170 to 200.
    TPYXControl* below = AddControl({akLeft, akTop}, {0, 400, 0, 0}, TSize{20, 30});
    below->MakeRectVisible(below->ClientRect(), false);
    EXPECT_EQ(View->ContentOffset().Y, 230);
    EXPECT_EQ(below->BoundsRect(), (TRect{0, 170, 20, 200}));
}

TEST_F(PYXScrollViewTest, CreatedByClassNameAndStored)
{
    const std::string text =
        "<layout><items><item class=\"LayoutContainer\" name=\"Main\"><items>"
        "<item class=\"LayoutScrollView\" name=\"List\"><properties>"
        "<property name=\"Alignment\" value=\"laClient\"/>"
        "<property name=\"ScrollByContentDragging\" value=\"False\"/></properties></item></items></item>"
        "</items></layout>";
    LoadLayout(text);
    // The loaded layout brings its own view, so the fixture's pointer is cleared to keep it from
    // being used.
    View = nullptr;
    TPYXLayoutCustomItem* found = nullptr;
    ASSERT_TRUE(Root->Find(u"List", found));
    auto* view = dynamic_cast<TPYXLayoutScrollView*>(found);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->ScrollByContentDragging());
    // Dragging is on by default, so False is a changed value and has to be written.
    const std::string saved = SavedLayout();
    EXPECT_NE(saved.find("\"ScrollByContentDragging\" value=\"False\""), std::string::npos) << saved;
}
