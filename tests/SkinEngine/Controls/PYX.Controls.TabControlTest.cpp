// Tab controls over a service of plain sheets: layout and key positions,
// snapping and the animated scroll on the test clock, z-order, frames and
// fonts by state, mouse and wheel, the service's notifications and the
// control's own scroll services.
#include "SkinEngine/Controls/PYX.Controls.TabControl.h"

#include <algorithm>
#include <vector>

#include "NUX/Base/NUX.Classes.StringList.h"
#include "NUX/UI/NUX.UI.DragDrop.Target.h"
#include "SkinEngine/Providers/PYX.Binding.TabControl.h"
#include "SkinEngine/Runtime/PYX.Manager.h"
#include "SkinEngine/Runtime/PYX.Scene.Host.h"
#include "platform/vcl/Controls.h"
#include "tests/SkinEngine/Controls/PYX.SkinControlsTestSupport.h"

namespace {
// Sheets are plain objects; every call is counted.
class TTabTestSheets : public TPYXBindingProviderCustomTabControlService {
    DECLARE_CLASS(TTabTestSheets, TPYXBindingProviderCustomTabControlService)
public:
    // The first ACount sheets are added before a control is linked, so the control finds them
    // through EnumSheets.
    TTabTestSheets(TObject* AOwner, Integer ACount) : TPYXBindingProviderCustomTabControlService(AOwner)
    {
        for (Integer i = 0; i < ACount; ++i)
            Add();
    }
    ~TTabTestSheets() override
    {
        // Frees from Store, not Sheets, because a test may erase entries from Sheets and those
        // objects still have to be released.
        for (TObject* sheet : Store)
            Free(sheet);
    }
    // Adding a sheet tells no control about it. A test that wants a tab for it calls SheetAdded or
    // refreshes the bindings.
    TObject* Add()
    {
        Store.push_back(New<TObject>());
        Sheets.push_back(Store.back());
        return Store.back();
    }
    // Gives the position in the current order, or -1 for a sheet that is no longer listed or for
    // null. The logs below hold these indexes as they were at the time of the call.
    Integer IndexOf(TObject* ASheet) const
    {
        for (size_t i = 0; i < Sheets.size(); ++i)
            if (Sheets[i] == ASheet)
                return Integer(i);
        return -1;
    }
    TObject* GetActiveSheet() override { return Active; }
    TObject* GetHighlightedSheet() override { return Playing; }
    void GetSheetCaption(TObject* ASheet, UnicodeString& ACaption) override
    {
        ACaption = u"Tab " + IntToStr(IndexOf(ASheet));
    }
    // Stores the sheet and sends no notification, so a test calls SheetChanged itself when the
    // control is to read the active sheet again.
    void SetActiveSheet(TObject* ASheet) override { Active = ASheet; }
    void CloseSheet(TObject* ASheet) override { Closed.push_back(IndexOf(ASheet)); }
    void CreateSheet() override { ++Created; }
    bool CanCloseActiveSheetByClick() override { return true; }
    bool CanMoveSheets() override { return true; }
    bool CanDropFiles(TObject* ASheet) override { return ASheet != nullptr; }
    // Logs the old and the new index and leaves the order of Sheets as it was. A drag of the third
    // tab to the front is logged as {2, 0}.
    void MoveSheet(TObject* ASheet, Integer ANewIndex) override { Moved.emplace_back(IndexOf(ASheet), ANewIndex); }
    void DropFiles(TObject* ASheet, TStrings* AFiles) override { Dropped.push_back(IndexOf(ASheet)); }
    void DropFilesToNewSheet(Integer AIndex, TStrings* AFiles, const UnicodeString& ACaption) override
    {
        NewSheets.emplace_back(AIndex, ACaption);
    }
    void EnumSheets(const TPYXSheetEnumProc& AProc) override
    {
        for (TObject* sheet : Sheets)
            AProc(sheet);
    }

    // Store owns the objects; Sheets is the order the control gets to see. Keeping them apart lets
    // a test drop a sheet from the service while the pointer held by its tab stays valid.
    std::vector<TObject*> Store, Sheets;
    TObject* Active = nullptr;
    TObject* Playing = nullptr;
    std::vector<Integer> Closed, Dropped;
    std::vector<std::pair<Integer, Integer>> Moved;
    std::vector<std::pair<Integer, UnicodeString>> NewSheets;
    Integer Created = 0;
};
} // namespace

IMPLEMENT_CLASS(TTabTestSheets)

namespace {
// The engine's scrolling switch as a test sets it.
class TTabTestHost : public TPYXSceneHost {
public:
    bool SettingBool(const UnicodeString& AName, bool ADefault) override
    {
        return AName == u"UseTabCtrlAnimateScrolling" ? AnimateScrolling : ADefault;
    }
    bool AnimateScrolling = false;
};

class PYXTabControlTest : public PYXSkinControlsTest {
protected:
    void SetUp() override
    {
        PYXSkinControlsTest::SetUp();
        StartUnits({&PYXControlsTabControlUnit});
        // The host that was installed before is kept, since Host is a member of the fixture and
        // must not stay installed once the fixture is gone. TearDown puts the old one back before
        // the base class cleans up.
        PreviousHost = PYXSetSceneHost(&Host);
    }
    void TearDown() override
    {
        PYXSetSceneHost(PreviousHost);
        PYXSkinControlsTest::TearDown();
    }
    TTabTestHost Host;
    TPYXSceneHost* PreviousHost = nullptr;
    // ACount tabs of 100 x 20 (frames of the tab skin) in a control AWidth
    // wide.
    TPYXTabControl* MakeTabs(Integer ACount, Integer AWidth, const UnicodeString& APin = u"Sheets")
    {
        Sheets = New<TTabTestSheets>(Source, ACount);
        Source->Provider->RegisterService(APin, Sheets);
        auto* tabs = Place<TPYXTabControl>(TSize{AWidth, 20});
        // The tabs take their size from the skin's frame: five of them span 500 pixels.
        FillFrameTexture(tabs->TabsOptions()->Skin(), 2, TSize{100, 20});
        tabs->Bindings()->LinkAdd(Source, APin, u"Action");
        return tabs;
    }
    static std::vector<Integer> Keys(TPYXTabControl* ATabs) { return ATabs->ViewInfo()->KeyPositions().Items(); }
    // Lists the tabs in painting order by index; the last entry ends up on top of the others.
    static std::vector<Integer> ZOrder(TPYXTabControl* ATabs)
    {
        std::vector<Integer> order;
        for (TPYXTabControlTab* tab : ATabs->ViewInfo()->TabsZOrder())
            order.push_back(tab->Index());
        return order;
    }
    // Whether the control takes files dragged to P.
    static bool DragOver(TPYXTabControl* ATabs, const TPoint& P)
    {
        bool accept = false;
        TNUXDropAction action = daCopy;
        ATabs->DragOver(nullptr, {}, accept, action, P);
        return accept;
    }
    TPYXTabControlTab* Tab(TPYXTabControl* ATabs, Integer AIndex) const
    {
        return ATabs->ViewInfo()->Tabs().at(size_t(AIndex));
    }

    TTabTestSheets* Sheets = nullptr;
};
} // namespace

TEST_F(PYXTabControlTest, KeyPositionsDropWhatTheRestLetsFitAndScrollStepsThroughThem)
{
    // Five tabs of 100 make 500. From 300 on, the remaining 200 fit into 250, so 400 is no key,
    // and the fourth call to Scroll leaves the position at 300.
    TPYXTabControl* tabs = MakeTabs(5, 250);
    ASSERT_EQ(tabs->ViewInfo()->Tabs().size(), 5u);
    EXPECT_EQ(Tab(tabs, 4)->Bounds(), (TRect{400, 0, 500, 20}));
    EXPECT_EQ(Keys(tabs), (std::vector<Integer>{0, 100, 200, 300})) << "from 300 on the rest fits";
    std::vector<Integer> positions;
    for (Integer i = 0; i < 4; ++i) {
        tabs->Scroll(true);
        positions.push_back(tabs->ViewInfo()->ViewportPosition());
    }
    EXPECT_EQ(positions, (std::vector<Integer>{100, 200, 300, 300}));

    // A viewport of 240 gets an end key that shows the last tab exactly.
    tabs->PlaceInfo()->Size()->SetValue(TSize{240, 20});
    EXPECT_EQ(Keys(tabs), (std::vector<Integer>{0, 100, 200, 300}));
    // The last key becomes 500 - 240 = 260, where the last tab ends exactly at the viewport's
    // edge. It replaces 300, which would leave 40 pixels empty.
    tabs->TabsOptions()->SetShowPartiallyVisibleTabs(true);
    EXPECT_EQ(Keys(tabs), (std::vector<Integer>{0, 100, 200, 260}));

    // Snapping keeps the direction of a move.
    tabs->ViewInfo()->SetViewportPosition(0);
    tabs->ViewInfo()->SetViewportPosition(40);
    EXPECT_EQ(tabs->ViewInfo()->ViewportPosition(), 100) << "a small move forward still moves";
    tabs->ViewInfo()->SetViewportPosition(180);
    EXPECT_EQ(tabs->ViewInfo()->ViewportPosition(), 200);
    tabs->ViewInfo()->SetViewportPosition(9999);
    EXPECT_EQ(tabs->ViewInfo()->ViewportPosition(), 260);
}

TEST_F(PYXTabControlTest, AFingerPansTheTabsUnsnappedAndTheyGoToAKeyWhenItLifts)
{
    TPYXTabControl* tabs = MakeTabs(5, 250);
    TInteractiveGestures gestures;
    TInteractiveGestureOptions options;
    tabs->GetGestureInfo(gestures, options);
    EXPECT_EQ(gestures, TInteractiveGestures{igPan});
    EXPECT_EQ(options, TInteractiveGestureOptions{igoPanSingleFingerHorizontal}) << "along the layout axis";
    // Animation is switched on here so that its absence during the touch is due to the finger and
    // not to the setting.
    Host.AnimateScrolling = true;
    auto pan = [&](TInteractiveGestureFlags AFlags, Integer X) {
        TGestureEventInfo info;
        info.GestureID = igiPan;
        info.Flags = AFlags;
        info.Location = TPoint{X, 10};
        tabs->Gesture(info);
    };
    // The pan is measured from where it began: 240 - 200 gives a position of 40, which is not
    // among the keys 0, 100, 200 and 300.
    pan({gfBegin}, 200);
    pan({}, 240);
    EXPECT_EQ(tabs->ViewInfo()->ViewportPosition(), 40) << "the position moves as the finger does, unsnapped";
    EXPECT_TRUE(tabs->Touching());
    EXPECT_TRUE(tabs->ViewInfo()->IsTabDrawable(Tab(tabs, 0))) << "partly shown tabs are drawn while touching";
    tabs->Scroll(true);
    EXPECT_FALSE(tabs->AnimationController()->Active()) << "no animation while touching";
    const Integer touched = tabs->ViewInfo()->ViewportPosition();
    pan({gfEnd}, 240);
    EXPECT_FALSE(tabs->Touching());
    // The check asks for membership in the keys and not for one certain key, so it holds whichever
    // way the snap goes.
    const std::vector<Integer> keys = Keys(tabs);
    EXPECT_NE(std::find(keys.begin(), keys.end(), tabs->ViewInfo()->ViewportPosition()), keys.end())
        << "snapped to a key from " << touched;

    tabs->SetVerticalLayout(true);
    tabs->GetGestureInfo(gestures, options);
    EXPECT_EQ(options, TInteractiveGestureOptions{igoPanSingleFingerVertical});
}

TEST_F(PYXTabControlTest, FillTheWidthAndIndentsPlaceTheTabs)
{
    TPYXTabControl* tabs = MakeTabs(2, 300);
    // Frames of 60 replace those of 100, so the two tabs need 120 of the 300 pixels. The free
    // space is shared out and each becomes 150 wide.
    FillFrameTexture(tabs->TabsOptions()->Skin(), 2, TSize{60, 20});
    tabs->TabsOptions()->SetFillTheWidth(true);
    EXPECT_EQ(Tab(tabs, 0)->Bounds(), (TRect{0, 0, 150, 20}));
    EXPECT_EQ(Tab(tabs, 1)->Bounds(), (TRect{150, 0, 300, 20})) << "both grow until the viewport is full";

    tabs->TabsOptions()->SetFillTheWidth(false);
    tabs->TabsOptions()->SetIndentBetweenTabs(5);
    // The second tab starts at 60 + 5 = 65. Bounds leaves the offset out and BoundsOnDisplay adds
    // it, which gives 75.
    tabs->TabsOffset()->SetValue(TRect{10, 0, 0, 0});
    EXPECT_EQ(Tab(tabs, 1)->Bounds(), (TRect{65, 0, 125, 20}));
    EXPECT_EQ(Tab(tabs, 1)->BoundsOnDisplay(), (TRect{75, 0, 135, 20}));

    tabs->SetVerticalLayout(true);
    EXPECT_EQ(tabs->Skin()->Image()->TilePointMode(), tpmVertical) << "the control's skin tiles along the tabs";
    // Along the vertical axis the tabs are 20 high with a gap of 5, so the second spans 25 to 45
    // and its end is cut off by a control 40 high.
    tabs->PlaceInfo()->Size()->SetValue(TSize{60, 40});
    EXPECT_EQ(Tab(tabs, 1)->Bounds(), (TRect{0, 25, 60, 45})) << "stacked downwards";
    EXPECT_EQ(Tab(tabs, 1)->Visibility(), tctbvPartiallyVisible) << "the viewport is 40 high after the offset";
}

TEST_F(PYXTabControlTest, ScrollingAnimatesOnTheClockUnlessSwitchedOff)
{
    TPYXTabControl* tabs = MakeTabs(5, 250);
    Host.AnimateScrolling = true;
    // Scroll only starts the animation: the position is still 0 right after the call. A step of
    // 100 has covered half the way after 100 units of the clock, and the extra 10 in the second
    // Advance take it safely past the end.
    tabs->Scroll(true);
    EXPECT_TRUE(tabs->AnimationController()->Active());
    EXPECT_EQ(tabs->ViewInfo()->ViewportPosition(), 0);
    Advance(100);
    EXPECT_EQ(tabs->ViewInfo()->ViewportPosition(), 50);
    EXPECT_TRUE(Tab(tabs, 0)->Visibility() == tctbvPartiallyVisible &&
                tabs->ViewInfo()->IsTabDrawable(Tab(tabs, 0)))
        << "partly shown tabs are drawn while scrolling";
    Advance(110);
    EXPECT_EQ(tabs->ViewInfo()->ViewportPosition(), 100);
    EXPECT_FALSE(tabs->AnimationController()->Active());
    // At position 100 the viewport ends at 350, which cuts the tab at 300..400. Now that nothing
    // moves, such a tab is not drawn.
    EXPECT_FALSE(tabs->ViewInfo()->IsTabDrawable(Tab(tabs, 3)));

    // A hidden tab on the left comes back by exactly what was hidden.
    Host.AnimateScrolling = false;
    tabs->Scroll(true);
    tabs->Scroll(true);
    EXPECT_EQ(tabs->ViewInfo()->ViewportPosition(), 300);
    // The tab starts at 100 and the view at 300, so the view goes back by 200 and the tab stands
    // at its left edge.
    tabs->MakeVisible(Tab(tabs, 1));
    EXPECT_EQ(tabs->ViewInfo()->ViewportPosition(), 100) << "jumps at once";
}

TEST_F(PYXTabControlTest, TheActiveTabIsDrawnLast)
{
    TPYXTabControl* tabs = MakeTabs(4, 500);
    Sheets->Active = Sheets->Sheets[1];
    // The service was changed directly, so this call makes the control read the active sheet
    // again.
    tabs->SheetChanged(nullptr);
    ASSERT_EQ(tabs->TabActive(), Tab(tabs, 1));
    // Tab 1 is active and comes last in each order; the sorting arranges the other three. The
    // first case approaches it from both ends: 0 from the left, then 3 and 2 from the right.
    const struct {
        TPYXTabControlTabsZOrder Sorting;
        std::vector<Integer> Order;
    } cases[] = {
        {tctzFromLeftAndRightToMain, {0, 3, 2, 1}},
        {tctzFromLeftToRight, {0, 2, 3, 1}},
        {tctzFromRightToLeft, {3, 2, 0, 1}},
    };
    for (const auto& c : cases) {
        tabs->TabsOptions()->SetZOrderSorting(c.Sorting);
        EXPECT_EQ(ZOrder(tabs), c.Order) << Integer(c.Sorting);
    }
}

TEST_F(PYXTabControlTest, FramesAndFontsFollowTheTabState)
{
    TPYXTabControl* tabs = MakeTabs(1, 100);
    TPYXTabControlOptions* options = tabs->TabsOptions();
    // Frames come in pairs, the even one for an inactive tab and the odd one for the active tab:
    // plain 0 and 1, hovered 2 and 3, playing 4 and 5, playing and hovered 6 and 7. A skin with
    // fewer frames falls back to a pair it has, so six frames ignore the hover of a playing tab
    // and four ignore playing.
    const struct {
        Integer Frames;
        TPYXTabControlTabStates State;
        Integer Frame;
    } cases[] = {
        {2, {}, 0},
        {2, {cbsActive}, 1},
        {2, {cbsHovered}, 0},
        {4, {cbsHovered}, 2},
        {4, {cbsHovered, cbsActive}, 3},
        {6, {cbsPlaying}, 4},
        {6, {cbsPlaying, cbsHovered, cbsActive}, 5},
        {8, {cbsPlaying, cbsHovered}, 6},
        {8, {cbsPlaying, cbsHovered, cbsActive}, 7},
        {4, {cbsPlaying}, 0},
    };
    for (const auto& c : cases) {
        FillFrameTexture(options->Skin(), c.Frames, TSize{100, 20});
        EXPECT_EQ(options->GetSkinFrameIndex(c.State), c.Frame) << c.Frames << " frames";
    }

    // The hot font needs a colour of its own; else the normal one, else Font.
    options->FontAt(0)->SetColor(0xFF000001);
    EXPECT_EQ(options->GetFontForState({cbsActive, cbsHovered}), options->FontAt(0));
    options->FontAt(2)->SetColor(0xFF000002);
    EXPECT_EQ(options->GetFontForState({cbsActive, cbsHovered}), options->FontAt(2));
    options->FontAt(3)->SetColor(0xFF000003);
    EXPECT_EQ(options->GetFontForState({cbsActive, cbsHovered}), options->FontAt(3));
    EXPECT_EQ(options->GetFontForState({cbsActive}), options->FontAt(2));
    options->FontAt(6)->SetColor(0xFF000006);
    EXPECT_EQ(options->GetFontForState({cbsActive, cbsPlaying, cbsHovered}), options->FontAt(6));
    // The fonts for the active tab do have colours by now, yet a playing tab does not borrow them
    // and goes straight to the font at index 0.
    EXPECT_EQ(options->GetFontForState({cbsActive, cbsPlaying}), options->FontAt(0)) << "FontPlayingActive unset";
}

TEST_F(PYXTabControlTest, ClicksActivateCloseAndCreate)
{
    TPYXTabControl* tabs = MakeTabs(3, 300);
    tabs->MouseDown(mbLeft, {}, 150, 10);
    tabs->MouseUp(mbLeft, {}, 150, 10);
    EXPECT_EQ(Sheets->Active, Sheets->Sheets[1]);
    // The middle button closes the tab under the pointer whether it is active or not. The service
    // just logs the index, so all three tabs stay for the steps below.
    tabs->MouseDown(mbMiddle, {}, 250, 10);
    tabs->MouseUp(mbMiddle, {}, 250, 10);
    EXPECT_EQ(Sheets->Closed, std::vector<Integer>{2});

    // Double clicks at the cursor: beside the tabs, on a tab, on the active tab.
    tabs->PlaceInfo()->Size()->SetValue(TSize{400, 20});
    Mouse.SetCursorPos(TPoint{350, 10});
    tabs->MouseDblClick(mbLeft);
    EXPECT_EQ(Sheets->Created, 1);
    Mouse.SetCursorPos(TPoint{50, 10});
    tabs->MouseDblClick(mbMiddle);
    tabs->MouseDblClick(mbLeft);
    EXPECT_EQ(Sheets->Active, Sheets->Sheets[0]);
    // Lets the control learn that tab 0 is active now. The same left double click that activated
    // the tab before then closes it.
    tabs->SheetChanged(nullptr);
    tabs->MouseDblClick(mbLeft);
    EXPECT_EQ(Sheets->Closed, (std::vector<Integer>{2, 0, 0})) << "the middle button, then the active tab";

    tabs->MouseMove({}, 150, 10);
    EXPECT_EQ(tabs->TabHot(), Tab(tabs, 1));
    EXPECT_EQ(tabs->Cursor(), crHandPoint);
    tabs->MouseMove({}, 50, 10);
    EXPECT_EQ(tabs->Cursor(), crDefault) << "over the active tab";
    // Over a tab the control does not offer itself as the menu's component; on the free space it
    // does.
    EXPECT_EQ(tabs->GetPopupMenuComponent(TPoint{50, 10}), nullptr);
    EXPECT_EQ(tabs->GetPopupMenuComponent(TPoint{350, 10}), tabs);
}

TEST_F(PYXTabControlTest, TheTabThatWasHotFadesBack)
{
    TPYXTabControl* tabs = MakeTabs(2, 200, u"Sheets");
    // Four frames are needed here, because with two a hovered tab looks like a plain one and no
    // fade could be seen.
    FillFrameTexture(tabs->TabsOptions()->Skin(), 4, TSize{100, 20});
    tabs->MouseMove({}, 50, 10);
    PaintRoot();
    EXPECT_EQ(Pixel(2, 2), SkinTestFrameColor(2)) << "hot";
    tabs->MouseLeave();
    EXPECT_EQ(tabs->TabHot(), nullptr);
    // After 100 units the fade is still under way, and after 250 it is over. The mixed colour is
    // only compared with both ends, so the exact blend stays open.
    Advance(100);
    PaintRoot();
    const TAlphaColor halfway = Pixel(2, 2);
    EXPECT_NE(halfway, SkinTestFrameColor(2));
    EXPECT_NE(halfway, SkinTestFrameColor(0)) << "between the two frames";
    Advance(150);
    PaintRoot();
    EXPECT_EQ(Pixel(2, 2), SkinTestFrameColor(0));

    tabs->SetAllowFading(false);
    // The hot tab changes from the second to the first. With fading off, the second, sampled at
    // 102, must show its plain frame in the very next paint.
    tabs->MouseMove({}, 150, 10);
    tabs->MouseMove({}, 50, 10);
    PaintRoot();
    EXPECT_EQ(Pixel(102, 2), SkinTestFrameColor(0)) << "without fading at once";
}

TEST_F(PYXTabControlTest, CtrlWheelActivatesTheNeighbourAndTheWheelScrolls)
{
    TPYXTabControl* tabs = MakeTabs(5, 250);
    // With Ctrl, true goes to the tab before and false to the one after. No sheet is active at
    // first, so the search starts from tab 0: nothing lies before it, and the next one is tab 1.
    tabs->MouseWheel(TShiftState{ssCtrl}, true);
    EXPECT_EQ(Sheets->Active, nullptr) << "no tab before the first";
    tabs->MouseWheel(TShiftState{ssCtrl}, false);
    EXPECT_EQ(Sheets->Active, Sheets->Sheets[1]) << "with none active the first counts as active";
    tabs->MouseWheel({}, false);
    EXPECT_EQ(tabs->ViewInfo()->ViewportPosition(), 100);
    tabs->MouseWheel({}, true);
    EXPECT_EQ(tabs->ViewInfo()->ViewportPosition(), 0);
}

TEST_F(PYXTabControlTest, TabsFollowTheServicesNotifications)
{
    TPYXTabControl* tabs = MakeTabs(3, 500);
    TObject* added = Sheets->Add();
    tabs->SheetAdded(added);
    // The same sheet is announced twice on purpose, and the second call must not make another tab.
    tabs->SheetAdded(added);
    ASSERT_EQ(tabs->ViewInfo()->Tabs().size(), 4u) << "one tab per sheet";
    EXPECT_EQ(Tab(tabs, 3)->Bounds().Left, 300);

    Sheets->Active = added;
    Sheets->Playing = Sheets->Sheets[0];
    // One notification refreshes both roles: the control reads the active and the playing sheet
    // from the service again, whichever sheet is passed.
    tabs->SheetChanged(added);
    EXPECT_EQ(tabs->TabActive()->Sheet(), added);
    EXPECT_EQ(tabs->TabPlaying(), Tab(tabs, 0));
    EXPECT_EQ(Tab(tabs, 0)->State(), TPYXTabControlTabStates{cbsPlaying});

    tabs->SheetMoved(added, 0);
    EXPECT_EQ(Tab(tabs, 0)->Sheet(), added);
    EXPECT_EQ(Tab(tabs, 0)->Bounds().Left, 0);
    // The service still names this sheet as active, so the null checked below comes from the
    // control dropping its own reference.
    tabs->SheetRemoved(added);
    EXPECT_EQ(tabs->ViewInfo()->Tabs().size(), 3u);
    EXPECT_EQ(tabs->TabActive(), nullptr) << "a removed tab leaves no reference";

    // Linking again rebuilds the tabs from the service.
    Sheets->Sheets.erase(Sheets->Sheets.begin(), Sheets->Sheets.begin() + 2);
    tabs->Bindings()->FullRefresh();
    ASSERT_EQ(tabs->ViewInfo()->Tabs().size(), 2u);
    EXPECT_EQ(Tab(tabs, 0)->Sheet(), Sheets->Sheets[0]);
}

TEST_F(PYXTabControlTest, DraggingATabShowsWhereItGoesAndMovesItsSheet)
{
    TPYXTabControl* tabs = MakeTabs(3, 300);
    tabs->MouseDown(mbLeft, {}, 250, 10);
    // One pixel is still a click in the making. The drag starts with the longer move to 150, which
    // lands on tab 1.
    tabs->MouseMove({}, 251, 10);
    EXPECT_FALSE(tabs->Dragging()) << "not before the drag threshold";
    tabs->MouseMove({}, 150, 10);
    ASSERT_TRUE(tabs->Dragging());
    EXPECT_EQ(tabs->DragDropInfo().Tab, Tab(tabs, 1));
    EXPECT_EQ(tabs->DragDropInfo().Target, tcdtBeforeTab);
    EXPECT_EQ(tabs->DragDropInfo().Rect, (TRect{96, 0, 104, 20})) << "an 8-pixel bar on the tab's start";
    EXPECT_EQ(tabs->Cursor(), crDrag);
    tabs->MouseMove({}, 250, 10);
    EXPECT_EQ(tabs->DragDropInfo().Tab, nullptr) << "its own tab is no target";
    EXPECT_TRUE(IsEmptyRect(tabs->DragDropInfo().Rect));
    EXPECT_EQ(tabs->Cursor(), crNoDrop);
    // The target is now the start of tab 0, so the bar is centred on 0 and its visible half covers
    // the sampled pixel at 2.
    tabs->MouseMove({}, 50, 10);
    PaintRoot();
    EXPECT_NE(Pixel(2, 10), SkinTestFrameColor(0)) << "the indicator is drawn over the tab";
    tabs->MouseUp(mbLeft, {}, 50, 10);
    // The button goes up over tab 0: the sheet at index 2 moves to index 0, and neither tab is
    // activated.
    EXPECT_EQ(Sheets->Moved, (std::vector<std::pair<Integer, Integer>>{{2, 0}}));
    EXPECT_FALSE(tabs->Dragging());
    EXPECT_EQ(Sheets->Active, nullptr) << "a drag activates nothing";
}

TEST_F(PYXTabControlTest, DroppedFilesGoOntoATabOrIntoANewSheet)
{
    TPYXTabControl* tabs = MakeTabs(2, 300);
    TStringList files;
    files.Add(u"/music/a.mp3");
    tabs->DragEnter(nullptr);
    EXPECT_TRUE(DragOver(tabs, TPoint{50, 10})) << "the middle fifths of a tab";
    EXPECT_EQ(tabs->DragDropInfo().Rect, Tab(tabs, 0)->BoundsOnDisplay());
    // A gap between tabs is not accepted by DragOver, but the target is still recorded for the
    // indicator. 110 lies in the first fifth of the tab at 100..200.
    EXPECT_FALSE(DragOver(tabs, TPoint{110, 10})) << "before the second tab";
    EXPECT_EQ(tabs->DragDropInfo().Target, tcdtBeforeTab);

    // Held over a tab for a second, the tab activates.
    DragOver(tabs, TPoint{150, 10});
    // Both the position and the time count: the pointer rests on tab 1 while the clock runs, with
    // no further DragOver.
    Advance(1000);
    EXPECT_EQ(Sheets->Active, Sheets->Sheets[1]);

    EXPECT_FALSE(DragOver(tabs, TPoint{250, 10}));
    EXPECT_EQ(tabs->DragDropInfo().Rect, (TRect{196, 0, 204, 20})) << "after the last, fully visible tab";
    // The three drops cover the three outcomes. 250 is past all tabs and asks for a new sheet at
    // -1, 50 is the middle of tab 0 and goes onto that sheet, and 190 is the last fifth of tab 1
    // and asks for a new sheet at index 2. A drop ends the drag, so each later one starts with
    // DragEnter.
    tabs->DropFiles(TPoint{250, 10}, &files, u"New list");
    tabs->DragEnter(nullptr);
    tabs->DropFiles(TPoint{50, 10}, &files, u"");
    tabs->DragEnter(nullptr);
    tabs->DropFiles(TPoint{190, 10}, &files, u"");
    EXPECT_EQ(Sheets->NewSheets, (std::vector<std::pair<Integer, UnicodeString>>{{-1, u"New list"}, {2, u""}}));
    EXPECT_EQ(Sheets->Dropped, std::vector<Integer>{0});
    EXPECT_FALSE(tabs->Dragging());
}

TEST_F(PYXTabControlTest, DraggingNearAnEndScrollsThere)
{
    TPYXTabControl* tabs = MakeTabs(5, 250);
    tabs->DragEnter(nullptr);
    // 240 is close to the right end of 250. While the pointer rests there, each 200 units of the
    // clock scroll by one key; near the left end they scroll back the same way.
    DragOver(tabs, TPoint{240, 10});
    Advance(200);
    EXPECT_EQ(tabs->ViewInfo()->ViewportPosition(), 100);
    Advance(200);
    EXPECT_EQ(tabs->ViewInfo()->ViewportPosition(), 200);
    DragOver(tabs, TPoint{10, 10});
    Advance(200);
    EXPECT_EQ(tabs->ViewInfo()->ViewportPosition(), 100);
    tabs->DragLeave(nullptr);
    // Long enough for two more steps, so an unchanged position proves that leaving stopped the
    // scrolling.
    Advance(400);
    EXPECT_EQ(tabs->ViewInfo()->ViewportPosition(), 100);

    // A skin load brings the active tab into view.
    Sheets->Active = Sheets->Sheets[4];
    tabs->SheetChanged(nullptr);
    // Set after the notification, so that the skin message starts from 0 whatever SheetChanged did
    // to the view. The last tab at 400..500 is in view again at the last key, 300.
    tabs->ViewInfo()->SetViewportPosition(0);
    HRESULT result = E_NOTIMPL;
    tabs->CoreMessage(PYXCoreEventSkinChanged, 0, nullptr, result);
    EXPECT_EQ(tabs->ViewInfo()->ViewportPosition(), 300);
}

TEST_F(PYXTabControlTest, TheControlOffersScrollServices)
{
    TPYXTabControl* tabs = MakeTabs(5, 250);
    TComPtr<IPYXBindingServiceAccessibility> down, up;
    ASSERT_TRUE(tabs->Provider()->GetService(u"ScrollDown", down));
    ASSERT_TRUE(tabs->Provider()->GetService(u"ScrollUp", up));
    // ScrollDown leads towards the first tab and ScrollUp towards the last, so at position 0 just
    // the second has somewhere to go.
    EXPECT_FALSE(down->IsAccessible()) << "the first tab is shown";
    EXPECT_TRUE(up->IsAccessible());

    TComPtr<IPYXBindingServiceActionScroll> scrolling;
    ASSERT_TRUE(tabs->Provider()->GetService(u"Scrolling", scrolling));
    Integer max, min, page, line, position = 2;
    scrolling->ScrollInfoSet(position);
    EXPECT_EQ(tabs->ViewInfo()->ViewportPosition(), 200) << "the key at index 2";
    scrolling->ScrollInfoGet(max, min, page, line, position);
    // With aligned tabs the scroll bar counts keys: four of them give 0 to 3, and page and line
    // are one key each.
    EXPECT_EQ((std::vector<Integer>{max, min, page, line, position}), (std::vector<Integer>{3, 0, 1, 1, 2}));
    EXPECT_TRUE(down->IsAccessible());

    tabs->TabsOptions()->SetAutoAlignTabs(false);
    scrolling->ScrollInfoGet(max, min, page, line, position);
    // Without alignment the same call reports pixels: 500 for all tabs, 250 for the viewport and
    // 200 for the position.
    EXPECT_EQ((std::vector<Integer>{max, min, page, line, position}), (std::vector<Integer>{500, 0, 250, 5, 200}));
    TComPtr<IPYXBindingServiceAction> action;
    ASSERT_TRUE(tabs->Provider()->GetService(u"ScrollUp", action));
    action->Execute();
    EXPECT_EQ(tabs->ViewInfo()->ViewportPosition(), 300);
}

TEST_F(PYXTabControlTest, PaintsTabsInTheirFramesAt96And144Dpi)
{
    for (Integer scale : {100, 150}) {
        // Each scale gets a pin of its own, as both services are registered with the same
        // provider.
        TPYXTabControl* tabs = MakeTabs(3, 200, u"Sheets" + IntToStr(scale));
        tabs->ScaleFactor()->Assign(scale, 100);
        FillFrameTexture(tabs->TabsOptions()->Skin(), 2, TSize{60, 20});
        Sheets->Active = Sheets->Sheets[1];
        tabs->SheetChanged(nullptr);
        PaintRoot();
        // The frame width grows with the scale: 60 at 100 and 90 at 150. The samples lie two
        // pixels inside each tab, at 2, 62 and 122 or at 2, 92 and 182.
        const Integer w = 60 * scale / 100;
        EXPECT_EQ(Pixel(2, 2), SkinTestFrameColor(0)) << scale;
        EXPECT_EQ(Pixel(w + 2, 2), SkinTestFrameColor(1)) << "the active tab's frame at " << scale;
        EXPECT_EQ(Pixel(2 * w + 2, 2), SkinTestFrameColor(0)) << scale;
        // Removes the control from the root, so the next scale is painted without the previous
        // one.
        Free(tabs);
    }
}

TEST_F(PYXTabControlTest, RoundTripsThroughTheSchema)
{
    const std::string saved = RoundTripControl(
        "<control class=\"TabControl\" name=\"Tabs\"><properties><property name=\"AllowFading\" value=\"False\"/>"
        "<property name=\"TabsOffset\" value=\"1,2,3,4\"/><property name=\"TabsOptions\">"
        "<property name=\"AutoAlignTabs\" value=\"False\"/><property name=\"IndentBetweenTabs\" value=\"3\"/>"
        "<property name=\"ZOrderSorting\" value=\"tctzFromRightToLeft\"/></property>"
        "<property name=\"VerticalLayout\" value=\"True\"/></properties></control>");
    // Each piece is searched for on its own, so the order of the properties in the saved text does
    // not matter. The nested ones show that the options object is written along with the control.
    for (const char* property :
         {"<property name=\"AllowFading\" value=\"False\"/>", "<property name=\"TabsOffset\" value=\"1,2,3,4\"/>",
          "<property name=\"AutoAlignTabs\" value=\"False\"/>", "<property name=\"IndentBetweenTabs\" value=\"3\"/>",
          "tctzFromRightToLeft", "<property name=\"VerticalLayout\" value=\"True\"/>"})
        EXPECT_NE(saved.find(property), std::string::npos) << property << "\n" << saved;
}
