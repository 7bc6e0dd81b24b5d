/*
 * Exercises the tree view control in a headless window: mouse, key and scroll input goes in, and
 * row rectangles, selection, scroll position and screen pixels are read back. The fixture puts a
 * tree on a host form, and its helpers turn a node into a screen point, send the input and pump
 * messages so that the results are in place before an assertion looks. Nodes are added between
 * BeginUpdate and EndUpdate, and their rectangles are read after that. Incremental search and
 * double clicks depend on time, so those tests move the clock with Advance instead of waiting.
 */
#include <gtest/gtest.h>

#include "platform/win/Input.h"
#include "platform/win/MessageCore.h"
#include "tests/support/TestEvents.h"
#include "tests/version2/Toolkit/DrelvoToolkitTestSupport.h"
#include "version2/Toolkit/ORVOVirtualTreeView.h"

namespace v2 {
namespace {

class V2VirtualTreeViewTest : public TDrelvoToolkitTest {
protected:
    void SetUp() override
    {
        TDrelvoToolkitTest::SetUp();
        MakeHost();
        Tree = New<TORVOVirtualTreeView>(Host);
        Tree->SetParent(Host);
        Tree->SetBounds(10, 10, 200, 182);
        Pump();
    }
    // Captions at the top level, in one update as owners add them.
    std::vector<TORVOVirtualTreeViewNode*> AddRows(std::initializer_list<const char16_t*> ACaptions)
    {
        std::vector<TORVOVirtualTreeViewNode*> nodes;
        Tree->BeginUpdate();
        for (const char16_t* caption : ACaptions)
            nodes.push_back(Tree->AddNode(caption, nullptr));
        Tree->EndUpdate();
        return nodes;
    }
    void AddManyRows(Integer ACount)
    {
        Tree->BeginUpdate();
        for (Integer i = 0; i < ACount; ++i)
            Tree->AddNode(u"row", nullptr);
        Tree->EndUpdate();
    }
    // Gives the screen point ADX pixels from the row's left edge at half its height. The default
    // of 40 lies beyond the sign and the check box, which ends 27 pixels in, while 20 lands on the
    // check box. The node must already be laid out, because its current rectangle is used.
    TPoint RowPoint(TORVOVirtualTreeViewNode* ANode, Integer ADX = 40)
    {
        return Tree->ClientToScreen(TPoint{ANode->Rect().Left + ADX, ANode->Rect().Top + ANode->Rect().Height() / 2});
    }
    void ClickRow(TORVOVirtualTreeViewNode* ANode, Integer ADX = 40)
    {
        ClickAt(RowPoint(ANode, ADX));
        Pump();
    }
    // The key is not addressed to the tree, so a test that types clicks a row first. AText is the
    // character the key produces and stays empty for keys such as the arrows.
    static void Key(UINT AKey, const UnicodeString& AText = {})
    {
        Headless().TypeKey(AKey, AText);
        Pump();
    }
    // Sends the message straight to the tree, so it arrives even when no scroll bar is shown. The
    // position travels in the high word, which limits it to 16 bits.
    void Scroll(WORD ACode, WORD APosition = 0)
    {
        SendMessage(Tree->Handle(), WM_VSCROLL, MAKEWPARAM(ACode, APosition), 0);
        Pump();
    }
    // Takes client coordinates and grabs a one-pixel screen image there. The mask drops the top
    // byte, so callers compare 24-bit colours.
    uint32_t Pixel(Integer X, Integer Y)
    {
        const TPoint at = Tree->ClientToScreen({X, Y});
        return Headless().ScreenImage({at.X, at.Y, at.X + 1, at.Y + 1}).Row(0)[0] & 0xFFFFFF;
    }

    TORVOVirtualTreeView* Tree = nullptr;
};

TEST_F(V2VirtualTreeViewTest, RowsAreLaidOutIndentedWithSignAndCheckBox)
{
    Tree->BeginUpdate();
    TORVOVirtualTreeViewNode* a = Tree->AddNode(u"A", nullptr);
    TORVOVirtualTreeViewNode* a1 = Tree->AddNode(u"A1", a);
    TORVOVirtualTreeViewNode* b = Tree->AddNode(u"B", nullptr);
    a->SetExpanded(true);
    Tree->EndUpdate();
    Tree->ViewStyle()->SetShowCheckBoxes(true);

    // The right margin equals the left one of 6 pixels.
    const Integer right = Tree->ClientWidth() - 6;
    // Rows are 18 pixels high and start at 2, so the tops are 2, 20 and 38. A child is indented by
    // 15, from 6 to 21, and its check box starts 14 pixels further in: 21 + 14 = 35, ending at 48.
    EXPECT_EQ(a->Rect(), (TRect{6, 2, right, 20}));
    EXPECT_EQ(a1->Rect(), (TRect{21, 20, right, 38}));
    EXPECT_EQ(b->Rect(), (TRect{6, 38, right, 56}));
    EXPECT_EQ(a->SignRect(), (TRect{6, 2, 17, 20}));
    EXPECT_EQ(a1->CheckRect(), (TRect{35, 20, 48, 38}));
    EXPECT_EQ(Tree->VisibleRowCount(), 3);
    EXPECT_EQ(Tree->NextVisible(a), a1);

    Integer hit = tvhNone;
    // The point (8, 10) lies in the sign's span of 6 to 17, and (40, 30) in the check box's span
    // of 35 to 48.
    EXPECT_EQ(Tree->NodeAt(8, 10, hit), a);
    EXPECT_EQ(hit, tvhSign);
    EXPECT_EQ(Tree->NodeAt(40, 30, hit), a1);
    EXPECT_EQ(hit, tvhCheck);
    EXPECT_EQ(Tree->NodeAt(100, 45, hit), b);
    EXPECT_EQ(hit, tvhRow);
    // The last row ends at 56, so there is no node at 100, and the hit kind must be reset from the
    // tvhRow left by the previous call.
    EXPECT_EQ(Tree->NodeAt(100, 100, hit), nullptr);
    EXPECT_EQ(hit, tvhNone);
}

TEST_F(V2VirtualTreeViewTest, RowsThatFitShowNoScrollBarAndStayAtTheTop)
{
    AddRows({u"a", u"b", u"c"});
    EXPECT_FALSE(Tree->ScrollBarShown());
    Scroll(SB_LINEDOWN);
    Scroll(SB_BOTTOM);
    EXPECT_EQ(Tree->TopRow(), 0);
}

TEST_F(V2VirtualTreeViewTest, AnEmptyTreeIgnoresTheThumb)
{
    std::vector<UnicodeString> errors;
    // An exception raised while a scroll message is handled would reach the application's handler
    // and not this test, so the messages are collected here.
    TEventFunction<TExceptionEvent> report([&](TObject*, Exception& E) { errors.push_back(E.Message()); });
    Application->SetOnException(report.Event());
    for (WORD code : {SB_THUMBTRACK, SB_THUMBPOSITION, SB_LINEDOWN, SB_BOTTOM}) {
        for (WORD position : {0, 5}) {
            Scroll(code, position);
            EXPECT_EQ(Tree->TopRow(), 0) << code;
        }
    }
    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(errors.empty()) << StringToUtf8(errors.front());
}

TEST_F(V2VirtualTreeViewTest, TheThumbScalesToAtMost16384Steps)
{
    struct Case {
        Integer Rows;
        WORD Position;
        Integer Top;
        Integer RangeMax;
    };
    // With 100 rows one thumb step is one row. With 20000 rows the scale is 16384 / 20000 =
    // 0.8192, so position 8192 means row 8192 / 0.8192 = 10000. RangeMax is the last step counted
    // from zero.
    const Case cases[] = {
        {100, 50, 50, 99},
        {20000, 8192, 10000, 16383}, // scale 0.8192
    };
    for (const Case& c : cases) {
        Tree->Clear();
        AddManyRows(c.Rows);
        EXPECT_TRUE(Tree->ScrollBarShown());
        EXPECT_EQ(Tree->VertScrollInfo().nMax, c.RangeMax);
        Scroll(SB_THUMBTRACK, c.Position);
        EXPECT_EQ(Tree->TopRow(), c.Top);
        // All rows are at the top level, so the top row's number is also its child index under the
        // root.
        EXPECT_EQ(Tree->Root()->Children(c.Top)->Rect().Top, 2) << "the top row is laid out at the top";
        Scroll(SB_BOTTOM);
        // The bottom position leaves a full last page, and one page up then moves by exactly
        // RowsPerPage.
        EXPECT_EQ(Tree->TopRow(), c.Rows - Tree->RowsPerPage());
        Scroll(SB_PAGEUP);
        EXPECT_EQ(Tree->TopRow(), c.Rows - 2 * Tree->RowsPerPage());
    }
}

TEST_F(V2VirtualTreeViewTest, TypingFindsCaptionsFromTheSelectionAndWrapsAround)
{
    std::vector<TORVOVirtualTreeViewNode*> rows = AddRows({u"Alpha", u"Beta", u"(3) Bravo", u"Charlie", u"beta two"});
    struct Step {
        const char16_t* Typed;
        UInt64 PauseBefore;
        Integer Selected;
    };
    // The search ignores case. In the last step it starts at Charlie, passes "beta two" and wraps
    // round to Alpha.
    const Step steps[] = {
        {u"b", 0, 4},    // from Charlie onwards: "beta two"
        {u"r", 300, 2},  // "br" within a second, wrapping: "(3) Bravo" read as "Bravo"
        {u"c", 1100, 3}, // after a pause a new search
        {u"x", 100, 3},  // "cx" finds nothing: the selection stays
        {u"a", 1100, 0},
    };
    ClickRow(rows[3]);
    ASSERT_EQ(Tree->Selected(), rows[3]);
    for (const Step& s : steps) {
        Advance(s.PauseBefore);
        // Virtual key codes of letters equal their upper-case character codes, so 'b' becomes 'B'.
        // This holds for the lower-case letters a to z.
        const UINT key = UINT(s.Typed[0] - u'a' + 'A');
        Key(key, s.Typed);
        EXPECT_EQ(Tree->Selected(), rows[size_t(s.Selected)]) << StringToUtf8(s.Typed);
    }
}

TEST_F(V2VirtualTreeViewTest, KeysMoveExpandAndCollapse)
{
    Tree->BeginUpdate();
    TORVOVirtualTreeViewNode* a = Tree->AddNode(u"A", nullptr);
    TORVOVirtualTreeViewNode* a1 = Tree->AddNode(u"A1", a);
    TORVOVirtualTreeViewNode* b = Tree->AddNode(u"B", nullptr);
    Tree->EndUpdate();
    ClickRow(a);

    // The node is collapsed and its parent is the root, so there is nowhere to go.
    Key(VK_LEFT);
    EXPECT_EQ(Tree->Selected(), a) << "the root is never selected";
    EXPECT_FALSE(a->Expanded());
    // The first press opens the node and the second steps to its first child. Left mirrors this:
    // from the child to its parent, then closing the parent.
    Key(VK_RIGHT);
    EXPECT_TRUE(a->Expanded());
    Key(VK_RIGHT);
    EXPECT_EQ(Tree->Selected(), a1);
    Key(VK_LEFT);
    EXPECT_EQ(Tree->Selected(), a);
    Key(VK_LEFT);
    EXPECT_FALSE(a->Expanded());
    // The node is collapsed again, so the next visible row is B and not A1.
    Key(VK_DOWN);
    EXPECT_EQ(Tree->Selected(), b);
    Key(VK_HOME);
    EXPECT_EQ(Tree->Selected(), a);
    Key(VK_ADD);
    EXPECT_TRUE(a->Expanded());
    Key(VK_END);
    EXPECT_EQ(Tree->Selected(), b);
    // Three rows fit on one page, so a page up from the last row reaches the first.
    Key(VK_PRIOR);
    EXPECT_EQ(Tree->Selected(), a);
}

TEST_F(V2VirtualTreeViewTest, ADoubleClickOnTheSelectedRowTogglesUnlessHandled)
{
    Tree->BeginUpdate();
    TORVOVirtualTreeViewNode* a = Tree->AddNode(u"A", nullptr);
    Tree->AddNode(u"A1", a);
    Tree->EndUpdate();
    // Selects the row beforehand. The pause after it keeps this click from pairing with the next
    // one as a double click.
    ClickRow(a);
    Advance(1000);
    bool handle = false;
    Integer asked = 0;
    TEventFunction<TORVOVirtualTreeViewNodeDblClick> dblClick([&](TObject*, TORVOVirtualTreeViewNode*, bool& AHandled) {
        ++asked;
        AHandled = handle;
    });
    Tree->OnNodeDblClick = dblClick.Event();
    for (bool handled : {false, true}) {
        handle = handled;
        const bool before = a->Expanded();
        ClickRow(a);
        ClickRow(a);
        // An unhandled double click flips the state, and a handled one leaves it alone.
        EXPECT_EQ(a->Expanded(), handled ? before : !before) << handled;
        Advance(1000);
    }
    EXPECT_EQ(asked, 2);

    // Two quick right clicks are no double click.
    const TPoint p = RowPoint(a, 40);
    const bool before = a->Expanded();
    for (int i = 0; i < 2; ++i)
        Headless().Click({p.X, p.Y}, TPointerButton::Right);
    Pump();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(a->Expanded(), before);
}

TEST_F(V2VirtualTreeViewTest, DottedLinesEveryThirdPixelUnlessNone)
{
    Tree->BeginUpdate();
    TORVOVirtualTreeViewNode* a = Tree->AddNode(u"A", nullptr);
    TORVOVirtualTreeViewNode* a1 = Tree->AddNode(u"A1", a);
    a->SetExpanded(true);
    Tree->EndUpdate();
    Pump();
    // The line to a leaf runs at its row's centre from the parent's left + 7.
    const Integer y = a1->Rect().Top + a1->Rect().Height() / 2;
    // The parent's left is 6, so the samples are at x = 13, 14 and 16: a dot, a gap and the next
    // dot.
    const Integer x = a->Rect().Left + 7;
    EXPECT_EQ(Pixel(x, y), 0xC0C0C0u);
    EXPECT_NE(Pixel(x + 1, y), 0xC0C0C0u);
    EXPECT_EQ(Pixel(x + 3, y), 0xC0C0C0u);

    Tree->ViewStyle()->SetTreeLines(clDrelvoNone);
    Pump();
    EXPECT_NE(Pixel(x, y), 0xC0C0C0u);
    EXPECT_NE(Pixel(x + 3, y), 0xC0C0C0u);
}

TEST_F(V2VirtualTreeViewTest, AHintShowsOnlyForCaptionsWiderThanTheControl)
{
    std::vector<TORVOVirtualTreeViewNode*> rows =
        AddRows({u"short", u"a caption far too long to fit into two hundred pixels of tree"});
    Tree->SetShowHint(true);
    MoveTo(RowPoint(rows[0]));
    Pump();
    // Before a hint is needed the window may be missing or may exist without a handle, and both
    // count as not shown.
    EXPECT_TRUE(!Tree->HintWindow() || !Tree->HintWindow()->HandleAllocated());
    MoveTo(RowPoint(rows[1]));
    Pump();
    ASSERT_TRUE(Tree->HintWindow());
    EXPECT_TRUE(Tree->HintWindow()->HandleAllocated());
    EXPECT_EQ(Tree->HintWindow()->HintText(), rows[1]->Text());
    MoveTo(RowPoint(rows[0]));
    Pump();
    // Hiding the hint releases the handle, but the window object remains.
    EXPECT_FALSE(Tree->HintWindow()->HandleAllocated());
}

TEST_F(V2VirtualTreeViewTest, ChecksReachChildrenAndDeletingTheSelectionClearsIt)
{
    Tree->BeginUpdate();
    TORVOVirtualTreeViewNode* a = Tree->AddNode(u"A", nullptr);
    TORVOVirtualTreeViewNode* a1 = Tree->AddNode(u"A1", a);
    a->SetExpanded(true);
    Tree->EndUpdate();
    Tree->ViewStyle()->SetShowCheckBoxes(true);
    Tree->ViewStyle()->AutoCheckChildItems = true;
    ClickRow(a, 20); // on the check box
    EXPECT_TRUE(a->Checked());
    EXPECT_TRUE(a1->Checked());
    // Space acts on the selected node. The click on the check box toggled it without selecting the
    // row, so nothing changes here.
    Key(VK_SPACE);
    EXPECT_TRUE(a->Checked()) << "no node selected yet";

    ClickRow(a1);
    Key(VK_SPACE);
    EXPECT_FALSE(a1->Checked());
    // The tree must drop its selection when the node goes, or Selected would point at freed
    // memory.
    Free(a1);
    EXPECT_EQ(Tree->Selected(), nullptr);
}

TEST_F(V2VirtualTreeViewTest, NodesAreFoundByDataSortedByCaptionAndExpandedTogether)
{
    TObject data;
    Tree->BeginUpdate();
    TORVOVirtualTreeViewNode* a = Tree->AddNode(u"A", nullptr);
    for (const char16_t* caption : {u"b", u"C", u"a", u"B"})
        Tree->AddNode(caption, a);
    // Child 2 is "a", as the captions were added in the order b, C, a, B. Only the address of data
    // matters, since FindNode looks for that pointer.
    Tree->AddNode(u"deep", a->Children(2))->Data = &data;
    Tree->EndUpdate();
    EXPECT_EQ(Tree->FindNode(&data), a->Children(2)->Children(0));

    a->SortChildren();
    std::vector<UnicodeString> order;
    for (Integer i = 0; i < a->ChildCount(); ++i)
        order.push_back(a->Children(i)->Text());
    EXPECT_EQ(order, (std::vector<UnicodeString>{u"B", u"C", u"a", u"b"})); // by code units

    Tree->ExpandAll(true);
    // The six rows are A, its four children and "deep".
    EXPECT_EQ(Tree->VisibleRowCount(), 6);
    Tree->MakeVisible(Tree->FindNode(&data));
    Tree->ExpandAll(false);
    EXPECT_EQ(Tree->VisibleRowCount(), 1);
    Tree->MakeVisible(Tree->FindNode(&data));
    EXPECT_TRUE(a->Expanded()) << "its ancestors open";
    // "deep" directly follows its parent only if that parent was opened as well as A.
    EXPECT_EQ(Tree->NextVisible(Tree->FindNode(&data)->Parent()), Tree->FindNode(&data));
}

TEST_F(V2VirtualTreeViewTest, DraggingMoreThanARowStartsTheAutomaticDrag)
{
    std::vector<TORVOVirtualTreeViewNode*> rows = AddRows({u"a", u"b", u"c", u"d"});
    for (bool enabled : {false, true}) {
        Tree->DragEnabled = enabled;
        MoveTo(RowPoint(rows[0]));
        Headless().PressButton();
        Pump();
        const TPoint start = RowPoint(rows[0]);
        // The distance from the press counts, not the row under the pointer: 10 pixels is less
        // than the row height of 18, while the centre of the third row is 36 away.
        MoveTo({start.X, start.Y + 10});
        Pump();
        EXPECT_FALSE(Tree->Dragging()) << "within a row";
        MoveTo(RowPoint(rows[2]));
        Pump();
        EXPECT_EQ(Tree->Dragging(), enabled);
        // Releasing ends the drag, so the next pass starts from a clean state.
        Headless().ReleaseButton();
        Pump();
        EXPECT_FALSE(Tree->Dragging());
    }
}

} // namespace
} // namespace v2
