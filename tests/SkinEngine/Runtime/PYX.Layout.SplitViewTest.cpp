// Split views over two layout items, without a window: the mouse points the
// splitter gets are its screen points too.
#include <gtest/gtest.h>

#include "NUX/Base/NUX.FileFormats.INI.h"
#include "SkinEngine/Runtime/PYX.Layout.SplitView.h"
#include "tests/SkinEngine/Controls/PYX.ControlFramesTestSupport.h"

namespace {
// Opaque here, while the painted pixels are compared without the alpha, as 0x00FF00.
constexpr uint32_t SplitTestSplitterColor = 0xFF00FF00u;

// Answers nothing; only makes the engine think an editor runs.
struct TSplitTestDesignDesktop : IPYXDesignDesktop {
    HRESULT QueryInterface(const TGUID&, void**) override { return E_NOINTERFACE; }
    // The desktop lives on a test's stack, so references are not counted and releasing one must
    // not delete it.
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }
    void Invalidate(const TRect&, bool) override {}
    TWinControl* GetContainer() override { return nullptr; }
    void RealignForm(TObject*) override {}
};

// The view fills a 300 by 200 tree and starts without items; tests add them and lay out the tree
// before they read bounds. StartTree comes first, since Container is needed as the parent.
class PYXSplitViewTest : public PYXControlTreeTest {
protected:
    void SetUp() override
    {
        StartTree({&PYXLayoutSplitViewUnit}, TSize{300, 200});
        View = New<TPYXLayoutSplitView>(nullptr);
        View->SetName(u"Split");
        View->SetAlignment(laClient);
        View->SetParent(Container);
    }
    // Alignment and limits are in place before the item joins the view. An empty minimum or
    // maximum sets no limit.
    TPYXLayoutContainer* AddItem(TPYXLayoutAlignment AAlignment, TSize AMinimal = {}, TSize AMaximal = {})
    {
        auto* item = New<TPYXLayoutContainer>(nullptr);
        item->SetAlignment(AAlignment);
        item->SizeMinimal()->SetValue(AMinimal);
        item->SizeMaximal()->SetValue(AMaximal);
        item->SetParent(View);
        return item;
    }
    // A splitter texture of one frame, AThickness across the split axis.
    void SetSplitter(TSize AFrame) { FillTextureFrames(View->TextureSplitter(), AFrame, {SplitTestSplitterColor}); }
    void Layout(TSize ASize) { Root->Resize(TRect{0, 0, ASize.cx, ASize.cy}); }
    // Presses the splitter and moves the mouse by ADelta with the left button down.
    void Drag(TPoint ADelta)
    {
        // Press, move and release all go to the splitter, starting at (1, 1), so just the
        // difference matters. ssLeft in the move marks the button as still down; without it the
        // drag would end.
        TPYXLayoutSplitViewSplitter* splitter = View->Splitter();
        splitter->MouseDown(mbLeft, TShiftState{}, 1, 1);
        splitter->MouseMove(TShiftState{ssLeft}, 1 + ADelta.X, 1 + ADelta.Y);
        splitter->MouseUp(mbLeft, TShiftState{}, 1 + ADelta.X, 1 + ADelta.Y);
    }

    TPYXLayoutSplitView* View = nullptr;
};
} // namespace

// Splitting needs exactly two visible items, at least one of them with laClient. One client and
// one side item give lsmSide, two clients lsmClients; in the other cases the view lays its items
// out by ordinary docking and hides the splitter.
TEST_F(PYXSplitViewTest, OnlyTwoVisibleItemsWithAClientAreSplit)
{
    SetSplitter(TSize{4, 4});
    struct {
        const char* Name;
        std::vector<TPYXLayoutAlignment> Alignments;
        Integer Hidden;
        TPYXLayoutSplitMode Mode;
    } cases[] = {
        {"three children", {laLeft, laClient, laRight}, -1, lsmNone},
        {"one of two hidden", {laLeft, laClient}, 0, lsmNone},
        {"two side items", {laLeft, laRight}, -1, lsmNone},
        {"side and client", {laLeft, laClient}, -1, lsmSide},
        {"two clients", {laClient, laClient}, -1, lsmClients},
    };
    for (const auto& c : cases) {
        View->Clear();
        for (TPYXLayoutAlignment alignment : c.Alignments)
            AddItem(alignment, TSize{50, 50});
        if (c.Hidden >= 0)
            View->GetItem(c.Hidden)->SetVisible(false);
        Layout(TSize{300, 200});
        EXPECT_EQ(View->SplitMode(), c.Mode) << c.Name;
        EXPECT_EQ(View->Splitter()->Visible(), c.Mode != lsmNone) << c.Name;
        if (c.Mode == lsmNone && c.Alignments[0] == laLeft && c.Hidden < 0) {
            EXPECT_EQ(View->GetItem(0)->BoundsRect(), (TRect{0, 0, 50, 200})) << c.Name << ": ordinary docking";
        }
    }
    EXPECT_EQ(View->GetControls()->Count(), 0) << "the splitter is no control of the view";
    View->Clear();
    EXPECT_EQ(View->SplittedItemSide(), nullptr) << "no pointer to a removed child";
}

// At scale 3/2 the minimum of 100 becomes 150 and a value of 75 is stored as 50. The side item
// gets 150 + 75 = 225, the splitter starts there, and the client takes the rest up to 400.
TEST_F(PYXSplitViewTest, TheSideItemTakesItsMinimumAndTheScaledValue)
{
    SetSplitter(TSize{4, 4});
    TPYXLayoutContainer* side = AddItem(laLeft, TSize{100, 0});
    TPYXLayoutContainer* client = AddItem(laClient);
    View->ScaleFactor()->Assign(3, 2);
    Layout(TSize{400, 200});
    ASSERT_EQ(View->SplitMode(), lsmSide);
    EXPECT_FALSE(View->IsVerticalLayout());
    View->SetSplitValue(75);
    EXPECT_EQ(View->SplitValue(), 75) << "read scaled, stored as 50";
    const Integer splitter = View->TextureSplitter()->FrameWidth();
    EXPECT_EQ(side->BoundsRect(), (TRect{0, 0, 150 + 75, 200}));
    EXPECT_EQ(View->Splitter()->BoundsRect(), (TRect{225, 0, 225 + splitter, 200}));
    EXPECT_EQ(client->BoundsRect(), (TRect{225 + splitter, 0, 400, 200}));
    EXPECT_EQ(View->Splitter()->Cursor(), crHSplit);

    TNUXIniFile ini;
    View->DoConfigSave(&ini, u"Form.Layout.Split");
    EXPECT_EQ(ini.ReadInteger(u"Form.Layout.Split", u"SplitValue", 0), 50) << "settings hold 96-DPI pixels";
}

// The value is what the side item has beyond its minimum. Its limit is the view less both minimums
// and the splitter: 200 - 40 - 4 - 60 = 96 in height, 300 - 40 - 4 - 60 = 196 in width. Bottom and
// right items grow when dragged up or left, so the sign turns.
TEST_F(PYXSplitViewTest, DragsStopAtTheFreeExtentAndAtTheMinimum)
{
    SetSplitter(TSize{4, 4});
    struct {
        TPYXLayoutAlignment Alignment;
        TPoint Delta;
        Integer Value;
    } cases[] = {
        {laTop, {0, 30}, 30},
        {laTop, {0, 500}, 200 - 40 - 4 - 60},
        {laTop, {0, -500}, 0},
        {laBottom, {0, -30}, 30},
        {laBottom, {0, 500}, 0},
        {laLeft, {25, 0}, 25},
        {laRight, {-500, 0}, 300 - 40 - 4 - 60},
    };
    for (const auto& c : cases) {
        View->Clear();
        AddItem(laClient, TSize{60, 60});
        AddItem(c.Alignment, TSize{40, 40});
        Layout(TSize{300, 200});
        // Starts each drag from the minimum, whatever value the previous case left in the view.
        View->SetSplitValue(0);
        Drag(c.Delta);
        EXPECT_EQ(View->SplitValue(), c.Value) << c.Alignment << " by " << c.Delta.X << "," << c.Delta.Y;
        EXPECT_EQ(View->Splitter()->Cursor(), View->IsVerticalLayout() ? crVSplit : crHSplit);
    }
    // A move after the button went up no longer drags.
    View->Splitter()->MouseDown(mbLeft, TShiftState{}, 1, 1);
    // This move comes without ssLeft, which has to end the press even though no MouseUp was sent.
    View->Splitter()->MouseMove(TShiftState{}, -20, 1);
    EXPECT_FALSE(View->Splitter()->Pressed());
}

// With two clients the value is a percentage from the middle, -100 to 100, of half the free
// extent. At height 204 the free extent is 200: 0 gives 100 each, 100 asks for 200 but the second
// item's minimum of 20 leaves 180.
TEST_F(PYXSplitViewTest, TwoClientItemsShareTheSpace)
{
    SetSplitter(TSize{4, 4});
    View->SetLayoutDirection(ldVertical);
    TPYXLayoutContainer* first = AddItem(laClient, TSize{0, 20});
    TPYXLayoutContainer* second = AddItem(laClient, TSize{0, 20});
    struct {
        Integer Height;
        Integer Value;
        Integer FirstHeight;
    } cases[] = {
        {105, 0, 50},        // 50.5 rounds to the even 50
        {107, 0, 52},        // 51.5 rounds to the even 52
        {204, 0, 100},       // an even split
        {204, 100, 180},     // everything but the second item's minimum
        {204, -100, 20},     // the first item's minimum
        {204, 500, 180},     // limited to 100
    };
    for (const auto& c : cases) {
        Layout(TSize{300, c.Height});
        View->SetSplitValue(c.Value);
        ASSERT_EQ(View->SplitMode(), lsmClients);
        ASSERT_TRUE(View->IsVerticalLayout());
        EXPECT_EQ(first->Height(), c.FirstHeight) << c.Height << " at " << c.Value;
        EXPECT_EQ(View->Splitter()->Top(), first->BoundsRect().Bottom);
        EXPECT_EQ(second->BoundsRect(), (TRect{0, c.FirstHeight + 4, 300, c.Height}));
    }
    // Back to the middle at 100, so a drag by 50 puts the splitter at 150, halfway from the middle
    // to the end.
    View->SetSplitValue(0);
    Layout(TSize{300, 204});
    Drag(TPoint{0, 50});
    EXPECT_EQ(View->SplitValue(), 50) << "the splitter at 150 of 200";
    first->SizeMaximal()->SetValue(TSize{0, 60});
    Drag(TPoint{0, 200});
    EXPECT_EQ(first->Height(), 60) << "the first item's maximum";
}

// A height of 4 less a splitter of 4 leaves no free extent to take a percentage of, so the drag
// has to end in 0 instead of keeping 40.
TEST_F(PYXSplitViewTest, ADragWithoutRoomForTheItemsGivesZero)
{
    SetSplitter(TSize{4, 4});
    View->SetLayoutDirection(ldVertical);
    AddItem(laClient);
    AddItem(laClient);
    Layout(TSize{300, 4});
    ASSERT_EQ(View->Height(), 4);
    View->SetSplitValue(40);
    Drag(TPoint{0, 3});
    EXPECT_EQ(View->SplitValue(), 0) << "the view is no thicker than its splitter";
}

// A splitter of 2 is widened for the mouse by 2 on both sides, from 100..102 to 98..104. The right
// edge is outside, so 103 still hits and 104 does not.
TEST_F(PYXSplitViewTest, TheSplitterIsGrabbedAroundItsMiddleExceptWhileDesigning)
{
    SetSplitter(TSize{2, 2});
    AddItem(laClient);
    AddItem(laLeft, TSize{100, 0});
    Layout(TSize{300, 200});
    EXPECT_EQ(View->Splitter()->BoundsRect(), (TRect{100, 0, 102, 200}));
    EXPECT_EQ(View->Splitter()->GrabRect(), (TRect{98, 0, 104, 200}));
    for (Integer x : {98, 103}) {
        TPYXHitTestInfo hit;
        hit.HitPoint = TPoint{x, 50};
        EXPECT_TRUE(View->HitTest(hit)) << x;
        EXPECT_EQ(hit.HitObject, View->Splitter()) << x;
    }
    TPYXHitTestInfo outside;
    outside.HitPoint = TPoint{104, 50};
    View->HitTest(outside);
    EXPECT_NE(outside.HitObject, View->Splitter());

    TSplitTestDesignDesktop desktop;
    // The desktop is global, so it is set just for this one hit test and cleared before the check
    // and before the local object goes away.
    DesignDesktop = &desktop;
    TPYXHitTestInfo designing;
    designing.HitPoint = TPoint{100, 50};
    View->HitTest(designing);
    DesignDesktop = nullptr;
    EXPECT_NE(designing.HitObject, View->Splitter()) << "hits go to what lies below";
}

// Execute switches the visibility, and the same service name gives the flag's current value. The
// minimum height drops from 30 + 40 + 6 = 76 to 70, and the largest split value becomes 200 - 30 -
// 40 = 130, with no thickness taken off.
TEST_F(PYXSplitViewTest, HidingTheSplitterThroughItsServiceGivesBackItsThickness)
{
    SetSplitter(TSize{6, 6});
    TPYXLayoutContainer* side = AddItem(laTop, TSize{0, 30});
    AddItem(laClient, TSize{0, 40});
    Layout(TSize{300, 200});
    EXPECT_EQ(View->GetConstraints().MinH, 30 + 40 + 6);
    TComPtr<IPYXBindingServiceAction> action;
    TComPtr<IPYXBindingServiceDataBoolean> data;
    ASSERT_TRUE(View->Provider()->GetService(u"SplitterVisibility", action));
    ASSERT_TRUE(View->Provider()->GetService(u"SplitterVisibility", data));
    EXPECT_TRUE(data->DataGetAsBoolean());
    action->Execute();
    EXPECT_FALSE(View->ShowSplitter());
    EXPECT_FALSE(data->DataGetAsBoolean());
    Layout(TSize{300, 200});
    EXPECT_EQ(View->GetConstraints().MinH, 30 + 40);
    EXPECT_FALSE(View->Splitter()->Visible());
    EXPECT_EQ(View->GetItem(1)->Top(), side->BoundsRect().Bottom) << "the client follows the side item";
    EXPECT_EQ(View->LimitSplitValue(1000), 200 - 30 - 40);

    View->SetShowSplitter(true);
    View->StoreSize();
    EXPECT_EQ(View->SizeStored().cy, 200 - 6) << "the stored size is the two items'";
}

// A zero value and a visible splitter are defaults and leave no keys. Stored values are free of
// scale: 40 loads as 80 at scale 2 and is saved as 40 again.
TEST_F(PYXSplitViewTest, SettingsAtTheirDefaultsAreNotWritten)
{
    AddItem(laLeft, TSize{10, 0});
    AddItem(laClient);
    Layout(TSize{300, 200});
    const UnicodeString section = u"Form.Layout.Split";
    TNUXIniFile ini;
    View->DoConfigSave(&ini, section);
    EXPECT_FALSE(ini.ExistsKey(section, u"SplitValue"));
    EXPECT_FALSE(ini.ExistsKey(section, u"Splitter"));

    ini.WriteInteger(section, u"SplitValue", 40);
    ini.WriteBool(section, u"Splitter", false);
    View->ScaleFactor()->Assign(2, 1);
    View->DoConfigLoad(&ini, section);
    EXPECT_EQ(View->SplitValue(), 80);
    EXPECT_FALSE(View->ShowSplitter());
    // A second, empty file holds just what this save writes; the defaults passed to the reads
    // differ from the expected values, so a missing key would fail.
    TNUXIniFile saved;
    View->DoConfigSave(&saved, section);
    EXPECT_EQ(saved.ReadInteger(section, u"SplitValue", 0), 40);
    EXPECT_FALSE(saved.ReadBool(section, u"Splitter", true));
}

// Samples the pixels on both sides of each edge of the splitter. The scale factors are 3/2 and 3,
// so a frame of 4 is 6 and then 12 wide, and the side item's colour has to stop right where the
// green begins.
TEST_F(PYXSplitViewTest, PaintsTheSplitterBetweenTheItems)
{
    for (Integer scale : {1, 2}) {
        View->Clear();
        View->ScaleFactor()->Assign(scale * 3, 2);
        FillTextureFrames(View->TextureSplitter(), TSize{4, 4}, {SplitTestSplitterColor});
        TPYXLayoutContainer* side = AddItem(laLeft, TSize{40, 0});
        TPYXLayoutContainer* client = AddItem(laClient);
        side->Color()->SetValue(0xFF0000FFu);
        client->Color()->SetValue(0xFFFF0000u);
        Layout(TSize{300, 200});
        const Integer edge = side->BoundsRect().Right;
        const Integer thickness = View->TextureSplitter()->FrameWidth();
        EXPECT_EQ(thickness, 4 * scale * 3 / 2);
        TPaintedLayout painted(300, 200);
        painted.Paint(Root);
        EXPECT_EQ(painted.Pixel(edge - 1, 100), 0x0000FFu) << scale;
        EXPECT_EQ(painted.Pixel(edge, 100), 0x00FF00u) << scale;
        EXPECT_EQ(painted.Pixel(edge + thickness - 1, 100), 0x00FF00u) << scale;
        EXPECT_EQ(painted.Pixel(edge + thickness, 100), 0xFF0000u) << scale;
    }
}

// Loads a side item and a client from text, which is enough to give lsmSide. Saved again, the
// layout holds neither the splitter nor its default settings.
TEST_F(PYXSplitViewTest, CreatedByClassNameAndStored)
{
    const std::string text =
        "<layout><items><item class=\"LayoutContainer\" name=\"Main\"><items>"
        "<item class=\"LayoutSplitView\" name=\"Panes\"><properties>"
        "<property name=\"Alignment\" value=\"laClient\"/></properties><items>"
        "<item class=\"LayoutContainer\" name=\"Tree\"><properties>"
        "<property name=\"Alignment\" value=\"laLeft\"/></properties></item>"
        "<item class=\"LayoutContainer\" name=\"List\"><properties>"
        "<property name=\"Alignment\" value=\"laClient\"/></properties></item>"
        "</items></item></items></item></items></layout>";
    LoadLayout(text);
    View = nullptr;
    TPYXLayoutCustomItem* found = nullptr;
    ASSERT_TRUE(Root->Find(u"Panes", found));
    auto* view = dynamic_cast<TPYXLayoutSplitView*>(found);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->SplitMode(), lsmSide);
    const std::string saved = SavedLayout();
    EXPECT_EQ(saved.find("ShowSplitter"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("SplitValue"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("control"), std::string::npos) << "the splitter is not stored: " << saved;
}
