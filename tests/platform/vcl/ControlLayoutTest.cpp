// Alignment, margins, anchors, auto-size and scaling of control trees.
#include "tests/platform/vcl/ControlsTestSupport.h"

namespace {

class ControlLayoutTest : public TControlsTest {};

// Places alCustom controls in a row from the right edge.
class TRightRow : public TPanel {
public:
    using TPanel::TPanel;

protected:
    // AlignRect is the room still free, and shrinking it is what puts the next control to the left
    // of this one. In a row 300 wide a control of 50 lands at 250, and the next one of 30 at 220.
    // Width and height stay as they were.
    void CustomAlignPosition(TControl* Control, Integer& NewLeft, Integer& NewTop, Integer& NewWidth,
                             Integer& NewHeight, TRect& AlignRect, const TAlignInfo& AlignInfo) override
    {
        NewLeft = AlignRect.Right - NewWidth;
        NewTop = AlignRect.Top;
        AlignRect.Right = NewLeft;
    }
    // Lower tags come first and so end up further right. The comparison is strict, so equal tags
    // put neither control before the other.
    bool CustomAlignInsertBefore(TControl* C1, TControl* C2) override { return C1->Tag() < C2->Tag(); }
};

} // namespace

TEST_F(ControlLayoutTest, AlignmentFillsTheSidesInOrderAndTheRestGoesToTheClient)
{
    TPanel* root = MakeRoot(300, 200);
    // Added first but placed last, from what the sides leave. The tops take 20 and 15 and the
    // bottom 30, which leaves a height of 135; left takes 40 and right 50, which leaves a width of
    // 210.
    auto* client = Add<TPanel>(root, u"Client", Bounds(0, 0, 10, 10), alClient);
    auto* right = Add<TBox>(root, u"Right", Bounds(0, 0, 50, 10), alRight);
    auto* left = Add<TPanel>(root, u"Left", Bounds(0, 0, 40, 10), alLeft);
    auto* bottom = Add<TBox>(root, u"Bottom", Bounds(0, 0, 10, 30), alBottom);
    // Its top of 100 does not last: as the only top control it moves to 0. Top1 then arrives at 0
    // as well, and that is the tie which the newcomer wins.
    auto* top2 = Add<TPanel>(root, u"Top2", Bounds(0, 100, 10, 15), alTop);
    auto* top1 = Add<TPanel>(root, u"Top1", Bounds(0, 0, 10, 20), alTop);

    EXPECT_EQ(top1->BoundsRect(), Bounds(0, 0, 300, 20)) << "the one asking wins the tie";
    EXPECT_EQ(top2->BoundsRect(), Bounds(0, 20, 300, 15));
    EXPECT_EQ(bottom->BoundsRect(), Bounds(0, 170, 300, 30));
    EXPECT_EQ(left->BoundsRect(), Bounds(0, 35, 40, 135));
    EXPECT_EQ(right->BoundsRect(), Bounds(250, 35, 50, 135));
    EXPECT_EQ(client->BoundsRect(), Bounds(40, 35, 210, 135));

    // The one asking wins ties only: a lower control that grows stays below.
    top2->SetHeight(25);
    EXPECT_EQ(top1->BoundsRect(), Bounds(0, 0, 300, 20));
    EXPECT_EQ(top2->BoundsRect(), Bounds(0, 20, 300, 25));
    top2->SetHeight(15);

    // Hidden controls give up their room; margins take room around a control.
    top2->Hide();
    left->SetAlignWithMargins(true);
    // With top2 hidden the free room starts at 20 and is 150 high. The control sits at 2 and 20 +
    // 3 = 23, with height 150 - 3 - 5 = 142. The client starts at 2 + 40 + 4 = 46 and is 250 - 46
    // = 204 wide.
    left->Margins()->SetBounds(2, 3, 4, 5);
    EXPECT_EQ(left->BoundsRect(), Bounds(2, 23, 40, 142));
    EXPECT_EQ(client->BoundsRect(), Bounds(46, 20, 204, 150));

    // Padding shrinks the room of all.
    root->Padding()->SetBounds(10, 10, 10, 10);
    EXPECT_EQ(top1->BoundsRect(), Bounds(10, 10, 280, 20));
    EXPECT_EQ(bottom->BoundsRect(), Bounds(10, 160, 280, 30));
}

TEST_F(ControlLayoutTest, CustomAlignmentAsksTheParentForOrderAndPlace)
{
    auto* row = MakeRoot<TRightRow>(300, 100);
    auto* b = Add<TBox>(row, u"B", Bounds(0, 0, 30, 20), alCustom);
    b->SetTag(2);
    auto* a = Add<TBox>(row, u"A", Bounds(0, 0, 50, 20), alCustom);
    a->SetTag(1);
    // Done once both tags are set, so that the order follows them. B was added first but has the
    // higher tag, so it comes second.
    row->Realign();
    EXPECT_EQ(a->BoundsRect(), Bounds(250, 0, 50, 20));
    EXPECT_EQ(b->BoundsRect(), Bounds(220, 0, 30, 20));
}

TEST_F(ControlLayoutTest, AnchorsFollowTheParentsNewSize)
{
    TPanel* root = MakeRoot(300, 200);
    auto* stretch = Add<TBox>(root, u"Stretch", Bounds(10, 10, 100, 20));
    stretch->SetAnchors({akLeft, akTop, akRight});
    auto* corner = Add<TPanel>(root, u"Corner", Bounds(250, 150, 40, 40));
    corner->SetAnchors({akRight, akBottom});
    auto* centred = Add<TBox>(root, u"Centred", Bounds(130, 90, 40, 20));
    // Without anchors the control keeps its relative centre. That is (150, 100), half of 300 by
    // 200, and becomes (200, 130) in 400 by 260; less half its size this gives (180, 120).
    centred->SetAnchors({});
    auto* fixed = Add<TBox>(root, u"Fixed", Bounds(5, 180, 10, 10));

    // The root grows by 100 and 60. Stretch is tied to both sides and gets 100 wider, Corner moves
    // by the full growth, and Fixed stays with its default anchors.
    root->SetBounds(0, 0, 400, 260);
    EXPECT_EQ(stretch->BoundsRect(), Bounds(10, 10, 200, 20));
    EXPECT_EQ(corner->BoundsRect(), Bounds(350, 210, 40, 40));
    EXPECT_EQ(centred->BoundsRect(), Bounds(180, 120, 40, 20)) << "the centre keeps its proportion";
    EXPECT_EQ(fixed->BoundsRect(), Bounds(5, 180, 10, 10));

    // Moving a control by hand makes its place the new rule.
    corner->SetLeft(300);
    root->SetBounds(0, 0, 300, 200);
    EXPECT_EQ(corner->BoundsRect(), Bounds(200, 150, 40, 40));
}

TEST_F(ControlLayoutTest, AutoSizeFitsTheChildrenAndTheConstraintsLimitIt)
{
    TPanel* root = MakeRoot(300, 200);
    auto* panel = Add<TPanel>(root, u"Panel", Bounds(10, 10, 100, 100));
    auto* child = Add<TBox>(panel, u"Child", Bounds(10, 10, 50, 20));
    // The size runs to the child's far edges, 10 + 50 = 60 and 10 + 20 = 30. The gap to the left
    // of and above the child is kept.
    panel->SetAutoSize(true);
    EXPECT_EQ(panel->BoundsRect(), Bounds(10, 10, 60, 30));

    child->SetBounds(20, 40, 80, 20);
    EXPECT_EQ(panel->BoundsRect(), Bounds(10, 10, 100, 60)) << "a child's move asks the parent again";

    panel->Constraints()->SetMaxWidth(90);
    EXPECT_EQ(panel->Width(), 90);
    child->Hide();
    // With nothing visible to fit, the height could fall to this minimum of 25; it has to stay at
    // 60 instead.
    panel->Constraints()->SetMinHeight(25);
    panel->AdjustSize();
    EXPECT_EQ(panel->Height(), 60) << "without visible children the size stays";

    panel->SetAutoSize(false);
    panel->Constraints()->SetMinWidth(120);
    EXPECT_EQ(panel->Width(), 120) << "constraints apply without auto-size too";
    EXPECT_EQ(panel->Constraints()->MaxWidth(), 120) << "a minimum past the maximum takes it along";
}

TEST_F(ControlLayoutTest, ScalingTo144DpiScalesBoundsFontsMarginsAndConstraints)
{
    TPanel* root = MakeRoot(300, 200);
    // Odd numbers make the rounding visible. The top edge goes from 11 to 16.5 and so 17, the
    // bottom edge from 62 to 93, which gives a height of 76. Scaling the height itself, 51 to
    // 76.5, would have given 77.
    auto* panel = Add<TPanel>(root, u"Panel", Bounds(10, 11, 101, 51));
    panel->SetParentFont(false);
    panel->Font()->SetHeight(-11);
    panel->Constraints()->SetMinWidth(100);
    panel->Padding()->SetBounds(2, 2, 2, 2);
    auto* box = Add<TBox>(panel, u"Box", Bounds(3, 3, 20, 20));
    auto* anchored = Add<TBox>(root, u"Anchored", Bounds(250, 10, 40, 20));
    anchored->SetAnchors({akTop, akRight});
    ASSERT_EQ(root->CurrentPPI(), 96);

    root->ScaleForPPI(144);
    EXPECT_EQ(root->CurrentPPI(), 144);
    EXPECT_EQ(box->CurrentPPI(), 144);
    EXPECT_EQ(root->BoundsRect(), Bounds(0, 0, 450, 300));
    EXPECT_EQ(panel->BoundsRect(), Bounds(15, 17, 152, 76)) << "edges scale, the size follows them";
    EXPECT_EQ(panel->Font()->Height(), -17) << "-16.5 rounds away from zero";
    EXPECT_EQ(panel->Font()->PixelsPerInch(), 144);
    EXPECT_TRUE(box->ParentFont());
    EXPECT_EQ(box->Font()->Height(), -17) << "children with the parent's font follow it";
    EXPECT_EQ(panel->Margins()->Left(), 5) << "4.5 rounds away from zero";
    EXPECT_EQ(panel->Padding()->Left(), 3);
    EXPECT_EQ(panel->Constraints()->MinWidth(), 150);
    // Both edges are rounded here: 3 becomes 4.5 and so 5, 23 becomes 34.5 and so 35, which leaves
    // 30.
    EXPECT_EQ(box->BoundsRect(), Bounds(5, 5, 30, 30));
    EXPECT_EQ(anchored->BoundsRect(), Bounds(375, 15, 60, 30)) << "anchors do not move it a second time";

    // After scaling the right gap is 450 - 375 - 60 = 15, so at 500 the control moves to 500 - 15
    // - 60 = 425.
    root->SetBounds(0, 0, 500, 300);
    EXPECT_EQ(anchored->Left(), 425) << "the anchor rules hold at the new scale";

    root->ScaleForPPI(144);
    EXPECT_EQ(root->Width(), 500) << "the same PPI again changes nothing";
}

TEST_F(ControlLayoutTest, AlignmentWaitsWhileDisabled)
{
    TPanel* root = MakeRoot(300, 200);
    auto* top = Add<TBox>(root, u"Top", Bounds(0, 0, 10, 20), alTop);
    root->DisableAlign();
    // The calls are counted, so each needs its own EnableAlign and the first one below releases
    // nothing.
    root->DisableAlign();
    top->SetHeight(40);
    root->SetBounds(0, 0, 200, 100);
    // The control's own height has changed, but its width still belongs to the old root of 300
    // until alignment runs.
    EXPECT_EQ(top->Width(), 300);
    root->EnableAlign();
    EXPECT_EQ(top->Width(), 300);
    root->EnableAlign();
    EXPECT_EQ(top->BoundsRect(), Bounds(0, 0, 200, 40));
}
