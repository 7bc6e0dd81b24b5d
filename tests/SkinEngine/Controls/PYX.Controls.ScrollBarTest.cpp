// Skin scroll bars over a scroll service, without a window.
#include <gtest/gtest.h>

#include "SkinEngine/Controls/PYX.Controls.ScrollBar.h"
#include "SkinEngine/Runtime/PYX.Layout.Container.h"
#include "tests/SkinEngine/Controls/PYX.ControlFramesTestSupport.h"
#include "tests/SkinEngine/Controls/PYX.SkinControlsTestSupport.h"

namespace {
// A provider owner with a scroll service "Scroll" that keeps what it is told.
class TScrollBarSource : public TSkinTestProviderOwner {
    DECLARE_CLASS(TScrollBarSource, TSkinTestProviderOwner)
public:
    using TSkinTestProviderOwner::TSkinTestProviderOwner;
    void AfterConstruction() override;
    // Plain fields that tests change directly. The bar learns of a change only after
    // NotifyPinChanged, so a test can set several fields and announce them once.
    Integer Max = 99, Min = 0, Page = 10, Line = 3, Position = 0;
    // Positions written by the bar, in order; tests clear it before the step they measure.
    std::vector<Integer> Set;
};

// Holds no state of its own: reads and writes go through to the owning source, so a test sees and
// steers the values there.
class TScrollBarSourceService : public TPYXBindingProviderCustomService, public virtual IPYXBindingServiceActionScroll {
    DECLARE_CLASS(TScrollBarSourceService, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    // The cast relies on the owner being a TScrollBarSource, which holds because the service is
    // created in that class's AfterConstruction with itself as owner.
    TScrollBarSource* Source() const { return static_cast<TScrollBarSource*>(FOwner); }
    void ScrollInfoGet(Integer& AMax, Integer& AMin, Integer& APage, Integer& ALine, Integer& APosition) override
    {
        AMax = Source()->Max, AMin = Source()->Min, APage = Source()->Page, ALine = Source()->Line;
        APosition = Source()->Position;
    }
    // The position is passed by reference, so a service could correct it; this one accepts it as
    // it is.
    void ScrollInfoSet(Integer& APosition) override
    {
        Source()->Set.push_back(APosition);
        Source()->Position = APosition;
    }
};

// Defined after the service class, since New needs the complete type.
void TScrollBarSource::AfterConstruction()
{
    TSkinTestProviderOwner::AfterConstruction();
    Provider->RegisterService(u"Scroll", New<TScrollBarSourceService>(this));
}
} // namespace

IMPLEMENT_CLASS(TScrollBarSource)
IMPLEMENT_CLASS(TScrollBarSourceService,
                [](TClassBuilder<TScrollBarSourceService>& c) { c.Implements<IPYXBindingServiceActionScroll>(); })

namespace {
class PYXScrollBarTest : public PYXControlTreeTest {
protected:
    void SetUp() override
    {
        StartTree({&PYXControlsScrollBarUnit}, TSize{200, 100});
        Source = New<TScrollBarSource>(nullptr);
    }
    void TearDown() override
    {
        // The tree goes down before Source is freed, because its bars are linked to Source's
        // provider.
        PYXControlTreeTest::TearDown();
        Free(Source);
    }
    // 100 x 10 at the top left: buttons of 10, a thumb of at least 10.
    TPYXScrollBarHorizontal* AddBar()
    {
        auto* bar = New<TPYXScrollBarHorizontal>(nullptr);
        bar->PlaceInfo()->SetAnchors({akLeft, akTop});
        // The height of 30 is deliberately not the track's 10, so a test can see the texture
        // override it.
        bar->PlaceInfo()->Size()->SetValue(TSize{100, 30});
        // A separate colour for each part and frame lets one painted pixel tell which part was
        // drawn and in which state. Button and thumb frames are in the order normal, hover,
        // pressed.
        FillTextureFrames(bar->Skin(), TSize{4, 10}, {0xFF000080});
        FillTextureFrames(bar->SkinButtonUp(), TSize{10, 10}, {0xFF100000, 0xFF110000, 0xFF120000});
        FillTextureFrames(bar->SkinButtonDown(), TSize{10, 10}, {0xFF200000, 0xFF210000, 0xFF220000});
        FillTextureFrames(bar->SkinThumb(), TSize{10, 10}, {0xFF300000, 0xFF310000, 0xFF320000});
        bar->SkinThumb()->Image()->SetMargins(TRect{2, 0, 2, 0});
        bar->SetParent(Container);
        return bar;
    }

    TScrollBarSource* Source = nullptr;
};
} // namespace

TEST_F(PYXScrollBarTest, TheTrackTextureSetsTheThicknessAcrossTheBar)
{
    TPYXScrollBarHorizontal* bar = AddBar();
    EXPECT_EQ(bar->BoundsRect(), (TRect{0, 0, 100, 10})) << "the track's frame height";
    EXPECT_EQ(bar->PlaceInfo()->Size()->Value(), (TSize{100, 10}));
    bar->ScaleFactor()->Assign(3, 2);
    // 10 * 3 / 2 = 15.
    EXPECT_EQ(bar->Height(), 15) << "the stored thickness is at 96 DPI";

    auto* vertical = New<TPYXScrollBarVertical>(nullptr);
    vertical->PlaceInfo()->SetAnchors({akRight, akTop, akBottom});
    vertical->SetParent(Container);
    // Here the texture arrives after the parent is set, the reverse of AddBar, so the thickness
    // has to follow a later change of the skin too.
    FillTextureFrames(vertical->Skin(), TSize{12, 4}, {0xFF000080});
    // Anchored right with a thickness of 12, the bar starts at 200 - 12 = 188 and takes the
    // container's full height.
    EXPECT_EQ(vertical->BoundsRect(), (TRect{188, 0, 200, 100})) << "free along its axis";
    EXPECT_EQ(vertical->GetConstraints().MinW, 12);
    // A maximum of 0 sets no limit, as the height of 100 above shows.
    EXPECT_EQ(vertical->GetConstraints().MaxH, 0);
}

TEST_F(PYXScrollBarTest, TheServiceSetsRangeAndEnabling)
{
    TPYXScrollBarHorizontal* bar = AddBar();
    Source->Position = 45;
    // Position was set before the link and nothing is announced, so linking alone must fetch the
    // values.
    bar->Bindings()->LinkAdd(Source, u"Scroll", u"Action");
    EXPECT_TRUE(bar->Enabled());
    EXPECT_EQ(bar->ViewInfo()->ScrollInfo().Position, 45);
    EXPECT_EQ(bar->ViewInfo()->ScrollInfo().Page, 10);
    EXPECT_EQ(bar->ViewInfo()->SmallChange(), 3);

    struct {
        // A bar stays enabled while the page is not larger than Max - Min. Each range is tried at
        // that edge and one past it: 99 and 100 for 0 to 99, then 40 and 41 for 10 to 50.
        Integer Max, Min, Page;
        bool Enabled;
    } cases[] = {{99, 0, 99, true}, {99, 0, 100, false}, {50, 10, 40, true}, {50, 10, 41, false}};
    for (const auto& c : cases) {
        Source->Max = c.Max, Source->Min = c.Min, Source->Page = c.Page;
        Source->Provider->NotifyPinChanged(u"Scroll");
        EXPECT_EQ(bar->Enabled(), c.Enabled) << c.Max << " " << c.Min << " " << c.Page;
    }
}

TEST_F(PYXScrollBarTest, ButtonsWheelAndThumbDriveTheService)
{
    TPYXScrollBarHorizontal* bar = AddBar();
    Source->Position = 50;
    bar->Bindings()->LinkAdd(Source, u"Scroll", u"Action");
    // One notch is 120, and up means towards the minimum: 50 - 3 = 47. The -240 that follows is
    // two notches and gives two writes, 50 and 53, not a single jump by 6.
    bar->MouseWheel(TShiftState{}, 120, TPoint{});
    bar->MouseWheel(TShiftState{}, -240, TPoint{});
    EXPECT_EQ(Source->Set, (std::vector<Integer>{47, 50, 53})) << "one line per notch";

    Source->Set.clear();
    bar->MouseDown(mbLeft, TShiftState{}, 95, 5); // the down button
    bar->MouseUp(mbLeft, TShiftState{}, 95, 5);
    ASSERT_FALSE(Source->Set.empty());
    // The wheel left the position at 53, and one line of 3 makes 56. Only the first write is
    // pinned down.
    EXPECT_EQ(Source->Set.front(), 56);

    // While the thumb is dragged the service's changes do not move it.
    Source->Set.clear();
    // The bounds are read only now, since the steps before have moved the thumb; its middle is
    // sure to hit it.
    const TRect thumb = bar->ViewInfo()->Thumbnail()->Bounds();
    const Integer x = (thumb.Left + thumb.Right) / 2;
    bar->MouseDown(mbLeft, TShiftState{}, x, 5);
    bar->MouseMove(TShiftState{}, x - 20, 5);
    const Integer dragged = bar->ViewInfo()->ScrollInfo().Position;
    EXPECT_LT(dragged, 56);
    // The service moves away behind the drag. Without the hold, the thumb would jump to 90 under
    // the pointer.
    Source->Position = 90;
    Source->Provider->NotifyPinChanged(u"Scroll");
    EXPECT_EQ(bar->ViewInfo()->ScrollInfo().Position, dragged);
    bar->MouseUp(mbLeft, TShiftState{}, x - 20, 5);
    ASSERT_FALSE(Source->Set.empty());
    // The release writes the dragged position over the service's 90, so Source->Position equals
    // the dragged value from here on.
    EXPECT_EQ(Source->Set.back(), dragged);
    Source->Provider->NotifyPinChanged(u"Scroll");
    EXPECT_EQ(bar->ViewInfo()->ScrollInfo().Position, Source->Position) << "released, it follows again";
}

TEST_F(PYXScrollBarTest, PartsPaintTheFrameOfTheirState)
{
    TPYXScrollBarHorizontal* bar = AddBar();
    Source->Position = 0;
    bar->Bindings()->LinkAdd(Source, u"Scroll", u"Action");
    TPaintedLayout canvas(200, 100);
    canvas.Paint(Root);
    EXPECT_EQ(canvas.Pixel(5, 5), 0x100000u) << "line up, normal";
    EXPECT_EQ(canvas.Pixel(95, 5), 0x200000u) << "line down, normal";
    // The up button ends at 10 and the thumb is at least 10 wide, so at position 0 it covers 15.
    EXPECT_EQ(canvas.Pixel(15, 5), 0x300000u) << "the thumb at the start";
    EXPECT_EQ(canvas.Pixel(60, 5), 0x000080u) << "the page area shows the track";

    bar->MouseEnter();
    bar->MouseMove(TShiftState{}, 95, 5);
    canvas.Paint(Root);
    EXPECT_EQ(canvas.Pixel(95, 5), 0x210000u) << "hover";
    // Painted while the button is still held, because the pressed frame ends with the release.
    bar->MouseDown(mbLeft, TShiftState{}, 95, 5);
    canvas.Paint(Root);
    EXPECT_EQ(canvas.Pixel(95, 5), 0x220000u) << "pressed";
    bar->MouseUp(mbLeft, TShiftState{}, 95, 5);

    // A page of 200 is larger than the range of 99, which disables the bar.
    Source->Page = 200;
    Source->Provider->NotifyPinChanged(u"Scroll");
    ASSERT_FALSE(bar->Enabled());
    canvas.Paint(Root);
    EXPECT_EQ(canvas.Pixel(5, 5), 0x100000u) << "a disabled part shows frame 0";
    // The pointer is still over this button, yet being disabled wins over hover.
    EXPECT_EQ(canvas.Pixel(95, 5), 0x200000u);
}

TEST_F(PYXScrollBarTest, CreatedByClassNameAndStoredThroughItsProperties)
{
    const std::string text =
        "<layout><items><item class=\"LayoutContainer\" name=\"Main\"><properties>"
        "<property name=\"Alignment\" value=\"laClient\"/></properties><controls>"
        "<control class=\"ScrollBarVertical\" name=\"Bar\"><properties>"
        "<property name=\"Hint\" value=\"Scroll\"/>"
        "<property name=\"PlaceInfo\" anchors=\"0,1,1,1\" margins=\"0,0,0,0\" Size=\"8,0\"/>"
        "</properties></control>"
        "<control class=\"ScrollBarHorizontal\" name=\"Across\"/>"
        "</controls></item></items></layout>";
    TPYXControls* controls = LoadLayout(text);
    ASSERT_NE(controls, nullptr);
    // Stops the test when the count is wrong, as the items are fetched by index below.
    ASSERT_EQ(controls->Count(), 2);
    // Layout class names carry no TPYX prefix; the casts prove that each name created the right
    // type, in the order of the text.
    auto* bar = dynamic_cast<TPYXScrollBarVertical*>(controls->GetItem(0));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->Hint(), u"Scroll");
    EXPECT_NE(dynamic_cast<TPYXScrollBarHorizontal*>(controls->GetItem(1)), nullptr);
    const std::string saved = SavedLayout();
    EXPECT_NE(saved.find("class=\"ScrollBarVertical\""), std::string::npos) << saved;
}
