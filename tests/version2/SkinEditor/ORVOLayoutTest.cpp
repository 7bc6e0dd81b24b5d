/*
 * Checks how a layout box turns a tree of aligned items into rectangles for controls and a size
 * for its host. The tests build the tree by hand under BeginUpdate and EndUpdate, or load it from
 * XML, and a realign then measures the items, gives the host its bounds and minimum size, and
 * hands each item its slice. TLayoutHost stands on the other side, resolving control names and
 * storing what it is given. Since its Bounds are both the box's input and its output, a test sets
 * them before a realign to offer surplus room and reads them afterwards for the result.
 */
#include "version2/SkinEditor/ORVOLayout.h"

#include <gtest/gtest.h>

#include <map>

#include "tests/platform/vcl/FormTestSupport.h"
#include "tests/support/TestOwned.h"

namespace v2 {
namespace {

// A host that takes what the box asks, as the designer's panel does, with
// optional padding and a record of the constraint.
class TLayoutHost : public TORVOUnknownObject, public IORVOLayoutControl {
public:
    // Names that the box resolves when it loads a document. Items bound directly through
    // SetControl work without an entry here.
    std::map<UnicodeString, TControl*> Controls;
    TRect Padding{};
    // An empty rectangle away from the origin, so a test sees the size come entirely from the
    // layout while the position stays.
    TRect Bounds{10, 20, 10, 20};
    TSize MinSize{};
    Integer Realigns = 0;

    TControl* FindControl(const UnicodeString& AName) override
    {
        // An unknown name answers null; the item then keeps the name without a control.
        auto it = Controls.find(AName);
        return it == Controls.end() ? nullptr : it->second;
    }
    void GetPadding(TRect& APadding) override { APadding = Padding; }
    void GetBoundsRect(TRect& ARect) override { ARect = Bounds; }
    TControl* GetHost() override { return nullptr; }
    void AdjustClientRect(TRect&) override {}
    // Called once for each completed realign, which makes Realigns the measure for locking and
    // disabling.
    void AfterRealign() override { ++Realigns; }
    void SetBoundsRect(const TRect& ARect) override { Bounds = ARect; }
    void SetMinSize(const TSize& ASize) override { MinSize = ASize; }
};

// A control that answers its own smallest size, as the skin panel does.
class TMinSizeControl : public TCustomControl, public IORVOLayoutMinSize {
    DECLARE_CLASS(TMinSizeControl, TCustomControl)
public:
    TMinSizeControl(TWinControl* AParent, TSize AMinSize) : TCustomControl(AParent), FMinSize(AMinSize)
    {
        SetParent(AParent);
        // The control starts at its minimum, but later SetBounds calls leave FMinSize alone, so
        // the current size and the minimum can differ.
        SetBounds(0, 0, AMinSize.cx, AMinSize.cy);
    }
    bool Fails = false;
    void GetMinSize(Integer& AWidth, Integer& AHeight) override
    {
        // Throws in the middle of measuring, which is where a realign asks for the size.
        if (Fails)
            throw Exception(u"broken");
        AWidth = FMinSize.cx;
        AHeight = FMinSize.cy;
    }

private:
    TSize FMinSize;
};
IMPLEMENT_CLASS(TMinSizeControl, [](TClassBuilder<TMinSizeControl>& c) { c.Implements<IORVOLayoutMinSize>(); })

class ORVOLayoutTest : public THostFormTest {
protected:
    void SetUp() override
    {
        THostFormTest::SetUp();
        MakeHost(600, 400);
        Box = New<TORVOLayoutBox>(&Layout);
        Box->Enabled = true;
    }
    void TearDown() override
    {
        // The box goes first, while the host form, the controls bound to its items and the Layout
        // it points to still exist.
        Free(Box);
        THostFormTest::TearDown();
    }
    // A plain control of that size on the host form, found by its name.
    TControl* Control(const UnicodeString& AName, Integer AWidth, Integer AHeight)
    {
        auto* control = New<TTestPanel>(Host, TRect{0, 0, AWidth, AHeight});
        control->SetName(AName);
        Layout.Controls[AName] = control;
        return control;
    }
    // With AFlags left at 0 the item keeps its minimum size, except for a client item, which grows
    // both ways regardless. Outside BeginUpdate these edits can each cause a realign.
    TORVOLayoutItem* Item(TORVOLayoutCustomItem* AParent, TORVOLayoutAlign AAlign, TControl* AControl,
                          Byte AFlags = 0)
    {
        auto* item = static_cast<TORVOLayoutItem*>(AParent->AddChild(AAlign));
        item->SetControl(AControl);
        item->SetFlags(AFlags);
        return item;
    }
    TSize HostSize() const { return {Layout.Bounds.Width(), Layout.Bounds.Height()}; }
    // The document is gone on return, so whatever a test looks at afterwards belongs to the box's
    // own items.
    void LoadXML(std::string_view AText)
    {
        TMyXMLDocument document;
        document.LoadFromString(AText);
        Box->LoadFromXML(&document);
    }

    TLayoutHost Layout;
    TORVOLayoutBox* Box = nullptr;
};

TEST_F(ORVOLayoutTest, EmptyLayoutIsThePadding)
{
    Box->Realign();
    EXPECT_EQ(HostSize(), (TSize{0, 0}));
    Layout.Padding = {3, 4, 5, 6};
    Box->Realign();
    // Padding alone makes the size: 3 + 5 wide and 4 + 6 high.
    EXPECT_EQ(HostSize(), (TSize{8, 10}));
    EXPECT_EQ(Layout.MinSize, (TSize{8, 10}));
    EXPECT_EQ((TPoint{Layout.Bounds.Left, Layout.Bounds.Top}), (TPoint{10, 20})) << "the host keeps its place";
}

TEST_F(ORVOLayoutTest, TopItemsAndClientGiveTheMinimumAndTheirSlices)
{
    Box->BeginUpdate();
    auto* a = Item(Box->Root(), laTop, Control(u"A", 100, 20));
    auto* b = Item(Box->Root(), laTop, Control(u"B", 80, 30));
    // The level orders items of the same alignment, so B comes below A.
    b->SetLevel(1);
    auto* c = Item(Box->Root(), laClient, Control(u"C", 50, 50));
    Box->EndUpdate();
    // Stacked items add their heights, 20 + 30 + 50, and share the largest width, 100.
    EXPECT_EQ(HostSize(), (TSize{100, 100}));
    EXPECT_EQ(a->Rect, (TRect{0, 0, 100, 20}));
    EXPECT_EQ(b->Rect, (TRect{0, 20, 100, 50}));
    EXPECT_EQ(c->Rect, (TRect{0, 50, 100, 100}));
    EXPECT_EQ(c->Control()->BoundsRect(), c->Rect) << "bound controls take their rectangles";
    EXPECT_EQ(c->Flags(), lfResizeW | lfResizeH) << "a client item grows both ways";
    // The client grows, so the host keeps a larger size it is given.
    Layout.Bounds = {0, 0, 300, 250};
    Box->Realign();
    EXPECT_EQ(HostSize(), (TSize{300, 250}));
    // The two top items keep their 50 pixels of height, so the 150 extra go to the client, while
    // all three may use the new width.
    EXPECT_EQ(c->Rect, (TRect{0, 50, 300, 250}));
}

TEST_F(ORVOLayoutTest, ExtraWidthGoesToGrowingItemsAndTheRemainderToNone)
{
    // A is 40 wide and grows only in the second and third case, B is 50 wide
    // and always grows.
    struct TCase {
        Integer Surplus;
        bool BothGrow;
    } cases[] = {{50, false}, {50, true}, {51, true}};
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.Surplus);
        Box->BeginUpdate();
        Box->Root()->Clear();
        // Gives each case its own names, such as A500, A501 and A511. The panels of earlier cases
        // are not freed in this loop, and Controls is keyed by name.
        const UnicodeString suffix = IntToStr(t.Surplus) + IntToStr(Integer(t.BothGrow));
        auto* a = Item(Box->Root(), laLeft, Control(u"A" + suffix, 40, 10), t.BothGrow ? lfResizeW : 0);
        auto* b = Item(Box->Root(), laLeft, Control(u"B" + suffix, 50, 10), lfResizeW);
        b->SetLevel(1);
        // 90 is the minimum of 40 + 50. The surplus is offered while the box is still locked, so
        // the one realign in EndUpdate already sees it.
        Layout.Bounds = {0, 0, 90 + t.Surplus, 10};
        Box->EndUpdate();
        ASSERT_EQ(HostSize().cx, 90 + t.Surplus);
        EXPECT_EQ(a->Rect.Width(), t.BothGrow ? 65 : 40);
        // With a surplus of 50 and B growing alone, B gets 50 + 50 = 100. Shared by two, it is 25
        // each, giving 65 and 75; 51 is divided as whole pixels, so it also gives 25 each and
        // leaves one over.
        EXPECT_EQ(b->Rect.Width(), t.BothGrow ? 75 : 100);
        EXPECT_EQ(b->Rect.Left, a->Rect.Right);
        EXPECT_EQ(Layout.Bounds.Width() - b->Rect.Right, t.Surplus == 51 ? 1 : 0) << "the lost pixel";
    }
}

TEST_F(ORVOLayoutTest, HiddenOrSqueezedItemsGetNoExtraWidth)
{
    Box->BeginUpdate();
    auto* hidden = Control(u"H", 40, 10);
    hidden->Hide();
    auto* a = Item(Box->Root(), laLeft, hidden, lfResizeW);
    auto* b = Item(Box->Root(), laLeft, Control(u"B", 50, 10), lfResizeW);
    b->SetLevel(1);
    Layout.Bounds = {0, 0, 100, 10};
    Box->EndUpdate();
    EXPECT_EQ(a->Rect.Width(), 0) << "a hidden growing item takes no room";
    // The hidden item is not counted among those that share, so B receives all of the 50 surplus
    // pixels and not half.
    EXPECT_EQ(b->Rect, (TRect{0, 0, 100, 10}));
    // A host that keeps itself narrower than the minimum shares out nothing.
    class TNarrowHost : public TLayoutHost {
    public:
        void SetBoundsRect(const TRect& ARect) override
        {
            // Whatever width is asked for, this host takes 30, so the room left over for the item
            // of 50 is negative, -20.
            Bounds = {ARect.Left, ARect.Top, ARect.Left + 30, ARect.Bottom};
        }
    } narrow;
    // Declared after the host, so it is destroyed before it; the box holds a pointer to that host.
    TOwned<TORVOLayoutBox> box(New<TORVOLayoutBox>(&narrow));
    box->Enabled = true;
    box->BeginUpdate();
    auto* c = static_cast<TORVOLayoutItem*>(box->Root()->AddChild(laLeft));
    c->SetControl(Control(u"N", 50, 10));
    c->SetFlags(lfResizeW);
    box->EndUpdate();
    EXPECT_EQ(c->Rect, (TRect{0, 0, 50, 10})) << "its minimum, not less";
}

TEST_F(ORVOLayoutTest, AClientChildTakesAllSurplusAndASecondClientNothing)
{
    Box->BeginUpdate();
    auto* left = Item(Box->Root(), laLeft, Control(u"L", 40, 10), lfResizeW);
    auto* client = Item(Box->Root(), laClient, Control(u"C", 20, 10));
    auto* second = Item(Box->Root(), laClient, Control(u"D", 20, 10));
    // Level 1 puts D behind C, and the first client has already used up the room by then.
    second->SetLevel(1);
    Layout.Bounds = {0, 0, 200, 10};
    Box->EndUpdate();
    EXPECT_EQ(left->Rect.Width(), 40) << "no extra width beside a client";
    // The client gets everything right of L: 200 - 40 = 160, although its own minimum is 20.
    EXPECT_EQ(client->Rect, (TRect{40, 0, 200, 10}));
    EXPECT_EQ(second->Rect, (TRect{}));
}

TEST_F(ORVOLayoutTest, WithoutGrowthTheHostIsExactlyTheMinimum)
{
    Item(Box->Root(), laTop, Control(u"A", 70, 15));
    Layout.Bounds = {5, 5, 500, 500};
    Box->Realign();
    // With no growing item the offered 495 by 495 is given back, and the host shrinks to 70 by 15
    // at its old corner.
    EXPECT_EQ(Layout.Bounds, (TRect{5, 5, 75, 20}));
    // Growing vertically only: the height is kept, the width is the minimum.
    Box->Root()->GetChild(0)->SetFlags(lfResizeH);
    Layout.Bounds = {5, 5, 500, 500};
    Box->Realign();
    EXPECT_EQ(Layout.Bounds, (TRect{5, 5, 75, 500}));
    EXPECT_EQ(Box->Root()->GetChild(0)->Rect.Height(), 15) << "no vertical surplus is handed out";
}

TEST_F(ORVOLayoutTest, NestedItemsGrowOnlyThroughGrowingChildren)
{
    Box->BeginUpdate();
    // The row asks to grow, but both of its children are fixed, and the children decide.
    auto* row = Item(Box->Root(), laTop, nullptr, lfResizeW);
    auto* a = Item(row, laLeft, Control(u"A", 30, 10));
    auto* b = Item(row, laRight, Control(u"B", 20, 12));
    Item(Box->Root(), laTop, Control(u"W", 80, 5));
    Box->EndUpdate();
    EXPECT_EQ(Box->Root()->CountGrowing().Horizontal, 0) << "a row without growing children does not grow";
    // The row needs 30 + 20 by the larger height of 12; W needs 80 by 5. Together that is 80 wide
    // and 12 + 5 = 17 high.
    EXPECT_EQ(HostSize(), (TSize{80, 17}));
    EXPECT_EQ(a->Rect, (TRect{0, 0, 30, 12}));
    // The row is still stretched to the common width of 80. B keeps to its right end, from 60, and
    // the gap from 30 to 60 stays empty.
    EXPECT_EQ(b->Rect, (TRect{60, 0, 80, 12}));
}

TEST_F(ORVOLayoutTest, HiddenControlsTakeNoRoomAndComeBackAtTheirSavedSize)
{
    // This class is needed here because its minimum stays 10 whatever its bounds are, which
    // separates the saved size from the minimum below.
    auto* panel = New<TMinSizeControl>(Host, TSize{10, 10});
    panel->SetName(u"P");
    Box->BeginUpdate();
    auto* item = Item(Box->Root(), laLeft, panel);
    Item(Box->Root(), laLeft, Control(u"F", 30, 10))->SetLevel(1);
    Box->EndUpdate();
    EXPECT_EQ(HostSize().cx, 40);
    panel->Hide();
    EXPECT_EQ(HostSize().cx, 30) << "a hidden control's item takes no space";
    // The size set while hidden goes into the item's SavedSize and does not change the host yet.
    panel->SetBounds(0, 0, 60, 10);
    EXPECT_EQ(item->SavedSize, (TSize{60, 10}));
    panel->Show();
    // The saved 60 plus F's 30; the minimum below still counts the control's own 10, giving 40.
    EXPECT_EQ(HostSize().cx, 90) << "shown again with at least its previous size";
    EXPECT_EQ(Layout.MinSize.cx, 40) << "the constraints are computed without it";
    // A control that was shown again waits in this list for its saved size, and none may remain
    // once the realign is over.
    EXPECT_TRUE(Box->PendingControls().empty());
}

TEST_F(ORVOLayoutTest, AFailingControlIsNamedAndTheLockIsRestored)
{
    auto* panel = New<TMinSizeControl>(Host, TSize{10, 10});
    panel->SetName(u"Broken");
    Box->BeginUpdate();
    Item(Box->Root(), laTop, panel);
    // Set while the box is locked, so the exception comes out of EndUpdate and not out of the
    // edits before it.
    panel->Fails = true;
    try {
        Box->EndUpdate();
        FAIL() << "no exception";
    } catch (const Exception& e) {
        // The control's own text, broken, is replaced by its class name followed by its component
        // name, which tells the user of a large layout where to look.
        EXPECT_EQ(e.Message(), u"TMinSizeControlBroken");
    }
    // If the count stayed up after the exception, the box would count as locked and later realigns
    // would do nothing.
    EXPECT_EQ(Box->UpdateCount(), 0);
    panel->Fails = false;
    Box->Realign();
    EXPECT_EQ(HostSize(), (TSize{10, 10}));
}

TEST_F(ORVOLayoutTest, AFreedControlIsUnbound)
{
    auto* panel = New<TMinSizeControl>(Host, TSize{10, 10});
    panel->SetName(u"P");
    auto* item = Item(Box->Root(), laTop, panel);
    Free(panel);
    // The item outlives its control. It drops the pointer, keeps the name for saving, and takes no
    // room from then on.
    EXPECT_EQ(item->Control(), nullptr);
    EXPECT_EQ(item->GetControlName(), u"P");
    Box->Realign();
    EXPECT_EQ(HostSize(), (TSize{0, 0}));
}

TEST_F(ORVOLayoutTest, TreeEdits)
{
    auto* a = Item(Box->Root(), laTop, nullptr);
    auto* b = Item(Box->Root(), laTop, nullptr);
    auto* c = Item(a, laLeft, nullptr);
    // A move under the item's own descendant would cut a loop out of the tree, so it is refused
    // with false, as are a move onto itself and any move of the root.
    EXPECT_FALSE(a->MoveTo(c)) << "onto its own child";
    EXPECT_FALSE(a->MoveTo(a));
    EXPECT_FALSE(Box->Root()->MoveTo(a));
    EXPECT_TRUE(c->MoveTo(b));
    EXPECT_EQ(c->Parent(), b);
    EXPECT_EQ(a->GetCount(), 0);
    // Levels are renumbered among the siblings of one alignment.
    a->SetLevel(1);
    EXPECT_EQ(b->Level(), 0);
    EXPECT_EQ(a->Level(), 1);
    a->SetLevel(-5);
    EXPECT_EQ(a->Level(), 0);
    EXPECT_EQ(b->Level(), 1);
    a->SetLevel(9);
    EXPECT_EQ(a->Level(), 1);
    // A client item keeps both growth flags whatever it is given.
    a->SetAlign(laClient);
    a->SetFlags(0);
    EXPECT_EQ(a->Flags(), lfResizeW | lfResizeH);
    b->RemoveFromParent();
    EXPECT_EQ(Box->Root()->GetCount(), 1);
}

TEST_F(ORVOLayoutTest, ReadsAlignNamesLevelsFlagsAndControls)
{
    Control(u"Top", 50, 10);
    Control(u"Rest", 20, 20);
    // The elements are deliberately out of order and loosely written: the tag name does not
    // matter, alignment names ignore case, "middle" means client, and "$1" is Pascal notation for
    // hexadecimal 1.
    LoadXML(R"(<layout>
  <x Align="middle" Control="Rest" ResizeW="1"/>
  <item Align="TOP" Level="$1" Control="Missing" ResizeW="1" ResizeH="true"/>
  <item Align="top" Level="0" Control="Top" ResizeH="1">
    <item Align="Client"/>
  </item>
</layout>)");
    // The root gets one child for the document's outer element, and the items hang below that.
    auto* layout = Box->Root()->GetChild(0);
    ASSERT_EQ(layout->GetCount(), 3);
    // Placing sorts the children by alignment and then level.
    auto* top = static_cast<TORVOLayoutItem*>(layout->GetChild(0));
    auto* missing = static_cast<TORVOLayoutItem*>(layout->GetChild(1));
    auto* rest = static_cast<TORVOLayoutItem*>(layout->GetChild(2));
    EXPECT_EQ(top->Control(), Layout.Controls[u"Top"]);
    EXPECT_EQ(top->Flags(), lfResizeH);
    EXPECT_EQ(top->GetChild(0)->Align(), laClient);
    EXPECT_EQ(missing->Level(), 1);
    EXPECT_EQ(missing->Control(), nullptr);
    EXPECT_EQ(missing->GetControlName(), u"Missing");
    EXPECT_EQ(missing->Flags(), lfResizeW) << "only \"1\" sets a flag";
    EXPECT_EQ(rest->Align(), laClient);
    EXPECT_EQ(rest->Control(), Layout.Controls[u"Rest"]);
    // Top is 50 by 10 and Rest 20 by 20, so the size is 50 by 30; the item whose control was not
    // found adds nothing.
    EXPECT_EQ(HostSize(), (TSize{50, 30})) << "loading realigns once";

    TMyXMLDocument saved;
    // Saving writes the normal form: lower-case alignment, decimal level, growth flags only where
    // set, and the control name even when no control was found. Rest therefore gains the ResizeH
    // that its alignment implies.
    Box->SaveToXML(&saved);
    TMemoryStream stream;
    saved.SaveToStream(&stream);
    // The stream's memory has no terminating zero, so the length is passed along.
    const std::string text(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
    EXPECT_NE(text.find(R"(<item Align="top" Level="0" ResizeH="1" Control="Top">)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"(<item Align="top" Level="1" ResizeW="1" Control="Missing"/>)"), std::string::npos)
        << text;
    EXPECT_NE(text.find(R"(<item Align="client" Level="0" ResizeW="1" ResizeH="1" Control="Rest"/>)"),
              std::string::npos)
        << text;
}

TEST_F(ORVOLayoutTest, ADeepDocumentStopsAtTheReadersCap)
{
    std::string text;
    // The elements are never closed and nest twice as deep as the cap allows; loading must still
    // succeed with what lies within it.
    for (Integer i = 0; i < 2 * MaxXMLDepth; ++i)
        text += R"(<item Align="left">)";
    LoadXML(text);
    Integer depth = 0;
    // One child per level, so following the first child down to a leaf gives the depth.
    for (TORVOLayoutCustomItem* item = Box->Root(); item->GetCount() > 0; item = item->GetChild(0))
        ++depth;
    EXPECT_GT(depth, 0);
    EXPECT_LE(depth, MaxXMLDepth);
}

TEST_F(ORVOLayoutTest, ItemAtFindsTheDeepestItem)
{
    Box->BeginUpdate();
    auto* row = Item(Box->Root(), laTop, Control(u"R", 100, 20));
    auto* cell = Item(row, laLeft, Control(u"C", 30, 20));
    Box->EndUpdate();
    // Both items contain (5, 5) and the inner one wins; at x 50 the cell, 30 wide, has ended and
    // just the row is left.
    EXPECT_EQ(Box->ItemAt(5, 5), cell);
    EXPECT_EQ(Box->ItemAt(50, 5), row);
    EXPECT_EQ(Box->ItemAt(500, 500), nullptr);
}

TEST_F(ORVOLayoutTest, ADisabledOrLockedBoxDoesNotRealign)
{
    Box->Enabled = false;
    Item(Box->Root(), laTop, Control(u"A", 10, 10));
    EXPECT_EQ(Layout.Realigns, 0);
    // Enabling does not realign by itself, as the count of 0 after the next edit shows; the first
    // realign comes from EndUpdate.
    Box->Enabled = true;
    Box->BeginUpdate();
    Box->Root()->GetChild(0)->SetFlags(lfResizeW);
    EXPECT_EQ(Layout.Realigns, 0);
    Box->EndUpdate();
    EXPECT_EQ(Layout.Realigns, 1);
}

} // namespace
} // namespace v2
