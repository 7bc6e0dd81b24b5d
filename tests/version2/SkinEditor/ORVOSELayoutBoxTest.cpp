/*
 * Drives a layout box with real mouse input and checks the item tree, the rectangles and the
 * pixels that result. The fixture puts one box on a host window. A test loads a small XML layout
 * into it, switches design mode on where items are to be dragged, and finds the items again by
 * control name through the box's engine. Drags use the items' current rectangles, so design mode
 * has to be on and the messages handled before the first press.
 */
#include "version2/SkinEditor/ORVOSELayoutBox.h"

#include <gtest/gtest.h>

#include "platform/win/SystemSettings.h"
#include "tests/version2/SkinEditor/DesignSelectionTestSupport.h"

namespace v2 {
namespace {

// Two sides and the rest: A on top, B on the left, C the client.
constexpr const char* ThreeItems = R"(<layout>)"
                                   R"(<item Align="top" Control="A" ResizeW="1"/>)"
                                   R"(<item Align="left" Control="B"/>)"
                                   R"(<item Align="client" Control="C"/>)"
                                   R"(</layout>)";

class V2LayoutBoxTest : public TSkinElementsTest {
protected:
    void SetUp() override
    {
        TSkinElementsTest::SetUp();
        MakeHost(400, 300);
        Box = MakeBox(u"MainLayoutBox");
    }

    // The host owns each box and is its parent, so a box needs no freeing here. All boxes get the
    // same bounds, which lets a second one load a layout under equal conditions.
    TORVOSELayoutBox* MakeBox(const UnicodeString& AName)
    {
        auto* box = new TORVOSELayoutBox(Host);
        box->SetName(AName);
        box->SetParent(Host);
        box->SetBounds(10, 10, 200, 150);
        return box;
    }
    // Turns the one-letter control names of a layout into names ending in the suffix: "A" becomes
    // "AMainLayoutBox". Only a letter alone between quotes matches, so a name such as "Nothing"
    // and the attribute names stay as they are.
    static AnsiString Named(const char* AText, const UnicodeString& ASuffix)
    {
        std::string text = AText;
        for (const char* name : {"\"A\"", "\"B\"", "\"C\""}) {
            // Takes the opening quote and the letter, then adds the suffix and a closing quote.
            // The search goes on behind the inserted text.
            const std::string with = std::string(name, 2) + WideToAnsi(ASuffix) + "\"";
            for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + with.size()))
                text.replace(at, 3, with);
        }
        return text;
    }
    // Walks the whole tree and returns the item with exactly this control name, or null if there
    // is none. The comparison minds the case, unlike RemoveControl.
    TORVOLayoutCustomItem* ItemOf(TORVOSELayoutBox* ABox, const UnicodeString& AName)
    {
        TORVOLayoutCustomItem* found = nullptr;
        std::function<void(TORVOLayoutCustomItem*)> walk = [&](TORVOLayoutCustomItem* AItem) {
            if (auto* item = dynamic_cast<TORVOLayoutItem*>(AItem); item && item->GetControlName() == AName)
                found = AItem;
            for (Integer i = 0; i < AItem->GetCount(); ++i)
                walk(AItem->GetChild(i));
        };
        walk(ABox->Engine()->Root());
        return found;
    }
    // Computed from the item's rectangle at the time of the call, so it has to be asked again
    // after a drop has moved the items.
    TPoint Centre(TORVOLayoutCustomItem* AItem)
    {
        return At(Box, (AItem->Rect.Left + AItem->Rect.Right) / 2, (AItem->Rect.Top + AItem->Rect.Bottom) / 2);
    }
    void Drag(TPoint AFrom, TPoint ATo)
    {
        Advance(1000);
        Press(AFrom);
        // The pointer moves in four equal steps, each handled before the next. Multiplying before
        // dividing makes the last step land exactly on the target: from 10 to 30 it passes 15, 20,
        // 25 and 30.
        for (Integer i = 1; i <= 4; ++i) {
            MoveTo(TPoint{AFrom.X + (ATo.X - AFrom.X) * i / 4, AFrom.Y + (ATo.Y - AFrom.Y) * i / 4});
            Pump();
        }
        Release(ATo);
    }
    static Cardinal GdiToPixel(COLORREF AColor)
    {
        // A COLORREF keeps red in its low byte, the window image in its high one, so red and blue
        // change places.
        return Cardinal(GetBValue(AColor)) | Cardinal(GetGValue(AColor)) << 8 | Cardinal(GetRValue(AColor)) << 16;
    }
    Cardinal PixelAt(Integer X, Integer Y)
    {
        Box->Repaint();
        Pump();
        const TImageData image = Headless().WindowImage(HWND(Box->Handle()));
        if (X >= image.Width || Y >= image.Height) {
            ADD_FAILURE() << X << "," << Y << " outside " << image.Width << " x " << image.Height;
            // A masked pixel never has its top byte set, so this value cannot equal an expected
            // colour and the caller's check fails too.
            return 0xFFFFFFFFu;
        }
        return image.Pixels[size_t(Y * image.Width + X)] & 0xFFFFFFu;
    }

    TTestDesigner Designer;
    TORVOSELayoutBox* Box = nullptr;
};

TEST_F(V2LayoutBoxTest, DesignModeShowsLeavesAtLeastSixtyPixelsSquare)
{
    Box->LoadLayout(Named(R"(<layout><item Align="top" Control="Nothing" ResizeW="1" ResizeH="1"/><item Align="client" Control="C"/></layout>)",
                          u"MainLayoutBox"));
    TORVOLayoutCustomItem* empty = ItemOf(Box, u"Nothing");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->Rect.Height(), 0);
    // Without controls the layout takes no room outside design mode.
    EXPECT_EQ(Box->Height(), 0);

    Box->SetDesignTimeMode(true);
    Pump();
    EXPECT_EQ(empty->Rect, (TRect{0, 0, 60, 60}));
    // Two leaves of 60 stacked, the top item and the client one.
    EXPECT_EQ(Box->Height(), 120);
    // Filled 14804712 (pixels 0x00RRGGBB), framed black one pixel in, on
    // the button face.
    EXPECT_EQ(PixelAt(30, 20), 0xE8E6E1u);
    EXPECT_EQ(PixelAt(30, 1), 0u);
    EXPECT_EQ(PixelAt(30, 0), GdiToPixel(GetSysColor(COLOR_BTNFACE)));
    // Out of design mode the grown box shows nothing but its face.
    Box->SetDesignTimeMode(false);
    EXPECT_EQ(empty->Rect.Height(), 0);
    EXPECT_EQ(PixelAt(30, 20), GdiToPixel(GetSysColor(COLOR_BTNFACE)));
}

TEST_F(V2LayoutBoxTest, DraggingAnItemTakesTheDropUnderThePointer)
{
    Box->LoadLayout(Named(ThreeItems, u"MainLayoutBox"));
    Box->SetDesignTimeMode(true);
    Pump();
    Integer changes = 0;
    Box->OnAlignmentChanged = [&](TORVOSELayoutBox*) { ++changes; };
    TORVOLayoutCustomItem* a = ItemOf(Box, u"AMainLayoutBox");
    TORVOLayoutCustomItem* b = ItemOf(Box, u"BMainLayoutBox");
    TORVOLayoutCustomItem* c = ItemOf(Box, u"CMainLayoutBox");

    // The client item never moves.
    Drag(Centre(c), At(Box, 3, 3));
    EXPECT_EQ(c->Align(), laClient);
    EXPECT_EQ(changes, 0);
    // The press selects the client item even though it cannot be dragged.
    EXPECT_EQ(Box->SelectedItem(), c);

    // A press moved within the drag threshold is a click: nothing moves.
    Drag(Centre(a), TPoint{Centre(a).X + GetSystemMetrics(SM_CXDRAG), Centre(a).Y + GetSystemMetrics(SM_CYDRAG)});
    EXPECT_EQ(a->Align(), laTop);
    EXPECT_EQ(changes, 0);

    // The top item dropped on the left one becomes left at its level.
    Drag(Centre(a), Centre(b));
    EXPECT_EQ(a->Align(), laLeft);
    // Both are left items now. The dropped one takes level 0, and the one under the pointer is
    // pushed to level 1.
    EXPECT_EQ(a->Level(), 0);
    EXPECT_EQ(b->Level(), 1);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(Box->DragHelper()->Dragging());

    // Dropped on itself, near its parent's edge: nothing changes.
    const TRect root = a->Parent()->Rect;
    Drag(Centre(a), At(Box, root.Left + 10, root.Bottom - 10));
    EXPECT_EQ(a->Align(), laLeft);
    EXPECT_EQ(changes, 1);
    // Near the top edge only, over the client item: top.
    Drag(Centre(a), At(Box, (c->Rect.Left + c->Rect.Right) / 2, c->Rect.Top + 5));
    EXPECT_EQ(a->Align(), laTop);

    // Leaving design mode ends a drag.
    Press(Centre(b));
    // The press alone starts the helper's drag state, before the pointer has moved. The threshold
    // decides only whether anything gets moved.
    EXPECT_TRUE(Box->DragHelper()->Dragging());
    Box->SetDesignTimeMode(false);
    EXPECT_FALSE(Box->DragHelper()->Dragging());
    Release(Centre(b));
}

TEST_F(V2LayoutBoxTest, CollapseAndRemoveControlKeepTheTreeFlat)
{
    // The first item is a group: it names no control and has a single child, A, aligned as client
    // within it.
    Box->LoadLayout(Named(R"(<layout>)"
                          R"(<item Align="top"><item Align="client" Control="A"/></item>)"
                          R"(<item Align="bottom" Level="0" Control="B"/>)"
                          R"(<item Align="client" Control="C"/></layout>)",
                          u"MainLayoutBox"));
    // The document's element is the top item.
    TORVOLayoutCustomItem* root = Box->Engine()->Root()->GetChild(0);
    TORVOLayoutCustomItem* group = root->GetChild(0);
    Box->SelectItem(group);
    Box->Collapse();
    // The group gave its place to its only child, so the count stays at three: A, B and C.
    ASSERT_EQ(root->GetCount(), 3);
    TORVOLayoutCustomItem* a = ItemOf(Box, u"AMainLayoutBox");
    EXPECT_EQ(a->Parent(), root);
    EXPECT_EQ(a->Align(), laTop); // in the group's place
    EXPECT_EQ(Box->SelectedItem(), nullptr);

    // By a control of the item's name (the layout places none here).
    auto* b = new TCustomControl(Host);
    // Lower case on purpose: the item is named BMainLayoutBox, and the match has to ignore case.
    b->SetName(u"bmainlayoutbox");
    Box->RemoveControl(b);
    EXPECT_EQ(ItemOf(Box, u"BMainLayoutBox"), nullptr);
    EXPECT_EQ(root->GetCount(), 2);
}

TEST_F(V2LayoutBoxTest, ALayoutSavedLoadsIntoAnotherBoxAsTheSameTree)
{
    Box->LoadLayout(Named(ThreeItems, u"MainLayoutBox"));
    Integer loaded = 0;
    TORVOSELayoutBox* other = MakeBox(u"Other");
    other->OnLoaded = [&](TORVOSELayoutBox*) { ++loaded; };
    const AnsiString saved = Box->SaveLayout();
    other->LoadLayout(saved);
    EXPECT_EQ(loaded, 1);
    // Comparing the two saved texts compares the whole trees. The names still end in MainLayoutBox
    // although the other box has another name, so loading leaves them alone.
    EXPECT_EQ(other->SaveLayout(), saved);
    EXPECT_NE(saved.find("Align=\"left\""), std::string::npos);

    // Growth decides whether the size is fixed.
    EXPECT_EQ(Box->Constraints()->MaxWidth(), 0);
    EXPECT_EQ(Box->Constraints()->MaxHeight(), 0);
    Box->LoadLayout(Named(R"(<layout><item Align="top" Control="A"/></layout>)", u"MainLayoutBox"));
    EXPECT_EQ(Box->Constraints()->MaxWidth(), Box->Constraints()->MinWidth());
    EXPECT_EQ(Box->Constraints()->MaxHeight(), Box->Constraints()->MinHeight());
}

TEST_F(V2LayoutBoxTest, BoxesRegisterUnderTheirNameUntilFreed)
{
    Box->Loaded();
    EXPECT_EQ(LayoutBoxes()->FindByName(u"mainlayoutbox"), Box);
    // Loading a second time must not register the box twice.
    Box->Loaded();
    EXPECT_EQ(LayoutBoxes()->Count(), 1);
    delete Box;
    // The box was deleted by the test, so the fixture's pointer is cleared and cannot be used
    // again.
    Box = nullptr;
    EXPECT_EQ(LayoutBoxes()->FindByName(u"MainLayoutBox"), nullptr);
}

} // namespace
} // namespace v2
