// The package fixture's frame on a real display, edited with the real
// pointer: a drag moves the button, the property list's drop-down moves the
// label into the other panel, and the frame shows the selection, the zoom
// lens and the layout box in design mode.
// ctest runs it as the entry V2SkinEditorX11; by hand:
//   ORVO_BACKEND=x11 DISPLAY=:99 ORVO_SCREENSHOT_DIR=/tmp/shots
//   test_v2_SkinEditor --gtest_filter='V2DesignFrameX11Test.*'
// (one command line). Elsewhere it skips.
#include <gtest/gtest.h>

#include "tests/support/X11TestInput.h"
#include "tests/version2/SkinEditor/DesignFrameTestSupport.h"
#include "tests/version2/Toolkit/DrelvoX11TestSupport.h"
#include "version2/SkinEditor/ORVOSEDesktopTabs.h"
#include "version2/SkinEditor/ORVOSEPropertyList.h"
#include "version2/SkinEditor/ORVOSEZoom.h"
#include "version2/Toolkit/DrelvoCtrlsEx.h"

namespace v2 {
namespace {

class V2DesignFrameX11Test : public TDrelvoX11Test {
protected:
    // A person's pace: a pause after each step for the window system.
    static void Settle(Integer AMilliseconds = 30)
    {
        for (Integer i = 0; i < AMilliseconds / 10; ++i) {
            Application->ProcessMessages();
            usleep(10000);
        }
    }

    static void MoveAlong(TPoint AFrom, TPoint ATo, Integer ASteps)
    {
        for (Integer i = 1; i <= ASteps; ++i) {
            X11TestMoveTo(AFrom.X + (ATo.X - AFrom.X) * i / ASteps, AFrom.Y + (ATo.Y - AFrom.Y) * i / ASteps);
            Settle(20);
        }
    }

    static void DragOnScreen(TPoint AFrom, TPoint ATo)
    {
        X11TestMoveTo(AFrom.X, AFrom.Y);
        Settle();
        X11TestLeftButton(true);
        Settle();
        MoveAlong(AFrom, ATo, 12);
        X11TestLeftButton(false);
        Settle(100);
    }

    static void ClickOnScreen(TPoint APoint)
    {
        X11TestClickAt(APoint.X, APoint.Y);
        Settle(100);
    }

    void SetUp() override
    {
        TDrelvoX11Test::SetUp();
        if (IsSkipped())
            return;
        StartUnits({&DrelvoEngineUnit, &ORVOSkinRuntimeUnit, &ORVO2SkinElementsUnit, &ORVOSEDesignerUnit});
        ASSERT_NE(X11TestInputDisplay(), nullptr) << "XTest";
        Designer = std::make_unique<THookingDesigner>();
        Designer->DesktopColor = TColor(0x707070);
    }
    void TearDown() override
    {
        // The pointer stays where a test leaves it: away from the next one's windows.
        if (!IsSkipped())
            X11TestMoveTo(1900, 1060);
        if (Designer)
            Designer->SetSelected(nullptr);
        Free(Desktop);
        Designer.reset();
        TDrelvoX11Test::TearDown();
    }

    std::unique_ptr<THookingDesigner> Designer;
    TForm* Desktop = nullptr;
};

TEST_F(V2DesignFrameX11Test, AFrameEditedWithThePointerShowsSelectionLensAndLayout)
{
    TOwned<TORVOSkinPackage> package(New<TORVOSkinPackage>(false));
    ASSERT_TRUE(Loaded(package.get(), DesignFramePackage()));
    Desktop = New<TForm>(nullptr, 0);
    Desktop->SetPosition(poDesigned);
    Desktop->SetBounds(60, 60, 760, 420);
    Desktop->SetCaption(u"Design desktop");
    Desktop->SetColor(TColor(0x707070));
    TTestDesktopFrame* frame = MakeDesignFrame(Desktop);
    frame->LoadFromPackage(package->Info());
    frame->Box->SetDesignTimeMode(true);

    auto* list = New<TORVOSEPropertyListView>(Desktop);
    list->SetParent(Desktop);
    list->SetBounds(400, 10, 340, 140);
    list->Columns()->Items(0)->SetWidth(120);
    list->Columns()->Items(1)->SetWidth(200);
    auto* lens = New<TORVOSEZoom>(Desktop);
    lens->SetParent(Desktop);
    lens->SetBounds(400, 170, 220, 220);
    lens->SetZoom(4);
    lens->SetShowCells(true);
    // The tab strip under the frame: light bands, the active one white.
    auto* tabs = New<TORVOSEDesktopTabs>(Desktop);
    tabs->SetParent(Desktop);
    tabs->SetBounds(10, 260, 380, 26);
    TBitmap bands;
    bands.SetPixelFormat(pf24bit);
    bands.SetSize(4, 3 * 8);
    const TColor bandColours[] = {TColor(0xB0B0B0), TColor(0xFFFFFF), TColor(0xE0D0C0)};
    for (Integer i = 0; i < 3; ++i) {
        bands.Canvas()->Brush()->SetColor(bandColours[i]);
        bands.Canvas()->FillRect({0, i * 8, 4, i * 8 + 8});
    }
    tabs->SetBkgBitmap(&bands);
    tabs->FontSelected()->SetStyle({fsBold});
    Desktop->Show();
    tabs->SetActiveFrame(frame);
    TORVOSEBtnEx* play = frame->PlayBtn;
    TORVOSETextLabel* title = frame->Title;
    ASSERT_TRUE(PumpUntil([&] { return ScreenPixel(play->ClientToScreen({5, 5}).X, play->ClientToScreen({5, 5}).Y) ==
                                       0xD03030u; }))
        << "the button's picture shows";

    // The first click selects; a drag then moves the button.
    ClickOnScreen(play->ClientToScreen({20, 15}));
    ASSERT_EQ(Designer->Hook->Attached(), play);
    Settle(700); // past the double-click time: the press starts a drag
    const TRect before = play->BoundsRect();
    DragOnScreen(play->ClientToScreen({20, 15}), play->ClientToScreen({60, 35}));
    EXPECT_EQ(play->Left(), before.Left + 40);
    EXPECT_EQ(play->Top(), before.Top + 20);

    // The label's Parent drop-down, double-clicked open and chosen with the pointer.
    ClickOnScreen(title->ClientToScreen({30, 9}));
    ASSERT_EQ(Designer->GetSelected(), static_cast<IORVOSESkinObject*>(title));
    list->LoadObject(title);
    Settle(100);
    const TRect parentRow = list->ViewInfo()->GetItemRect(0);
    const TPoint cell = list->ClientToScreen({180, (parentRow.Top + parentRow.Bottom) / 2});
    X11TestClickAt(cell.X, cell.Y);
    X11TestClickAt(cell.X, cell.Y);
    ASSERT_TRUE(PumpUntil([&] { return dynamic_cast<TDrelvoComboBox*>(list->EditOptions()->Editor()) != nullptr; }))
        << "a double click opens the drop-down over the cell";
    auto* combo = static_cast<TDrelvoComboBox*>(list->EditOptions()->Editor());
    ClickOnScreen(combo->ClientToScreen({combo->ButtonRect().Left + 5, combo->Height() / 2}));
    ASSERT_TRUE(PumpUntil([&] { return combo->PopupForm() && combo->PopupForm()->Visible(); }));
    auto* popup = static_cast<TDrelvoComboDropDownForm*>(combo->PopupForm());
    const Integer row = popup->List()->ItemHeight();
    ClickOnScreen(popup->List()->ClientToScreen({20, row + row / 2}));
    ASSERT_TRUE(PumpUntil([&] { return title->Parent() == frame->ClientPanel; }));
    EXPECT_EQ(list->GetItem(0)->GetText(1), u"ClientPanel");

    // The label selected in its new panel, the pointer over it for the lens.
    ClickOnScreen(title->ClientToScreen({30, 9}));
    X11TestMoveTo(title->ClientToScreen({4, 4}).X, title->ClientToScreen({4, 4}).Y);
    Settle(300);
    const TPoint corner = title->ClientToScreen({0, 0});
    EXPECT_NE(ScreenPixel(corner.X, corner.Y), 0xC8C8C8u) << "the selection frame's corner over the panel";
    const TPoint leaf = frame->Box->ClientToScreen({5, 100});
    EXPECT_EQ(ScreenPixel(leaf.X, leaf.Y), 0xE8E6E1u) << "the empty leaf in design mode";
    const TPoint tab = tabs->ClientToScreen({3, 3});
    EXPECT_EQ(ScreenPixel(tab.X, tab.Y), 0xFFFFFFu) << "the active frame's tab";
    X11Screenshot("v2-design-frame");
}

} // namespace
} // namespace v2
