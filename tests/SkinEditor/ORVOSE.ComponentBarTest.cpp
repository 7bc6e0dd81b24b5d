/*
 * Exercises the skin editor's component palette from three sides: the entries that create sample
 * controls, the bar that lays out and selects items, and the bitmap resources compared with
 * freshly drawn pictures. Controls are dropped into a container filling a 400 by 300 layout, which
 * SetUp builds without a window. Bar tests make a host window on demand and drive it with
 * simulated mouse moves and clicks. Providers that a sample should link to have to exist before
 * the sample is created, because the links are checked right after creation.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "SkinEditor/ORVOSE.ComponentBar.h"
#include "SkinEngine/Controls/PYX.Controls.Buttons.h"
#include "SkinEngine/Controls/PYX.Controls.Displays.SignalVisuals.h"
#include "SkinEngine/Controls/PYX.Controls.Displays.h"
#include "SkinEngine/Controls/PYX.Controls.ScrollBar.h"
#include "SkinEngine/Controls/PYX.Controls.TabControl.h"
#include "SkinEngine/Controls/PYX.Controls.Text.h"
#include "SkinEngine/Providers/PYX.Binding.h"
#include "SkinEngine/Runtime/PYX.Graphics.h"
#include "SkinEngine/Runtime/PYX.Layout.Container.h"
#include "platform/classes/Resources.h"
#include "platform/vcl/Menus.h"
#include "tests/NUX/UI/UITestSupport.h"
#include "tests/SkinEditor/SkinOwnerRuntime.h"
#include "tools/editor-pictures/EditorPictures.h"

namespace {

// "prvPlayingFileInfo" of a playing file without rating support.
class TPaletteTestFileInfo : public TNUXComponent {
    // Stands in for a provider component that sample controls find by name. The visualization test
    // reuses the class under another name, so nothing but the name decides which controls link to
    // it.
    DECLARE_CLASS(TPaletteTestFileInfo, TNUXComponent)
public:
    using TNUXComponent::TNUXComponent;
    // The destructor body runs before the base destructor, so the provider goes while this
    // component is still whole.
    ~TPaletteTestFileInfo() override { Free(Provider); }
    void AfterConstruction() override;
    HRESULT QueryInterface(const TGUID& AIID, void** AObj) override
    {
        // Provider is null until AfterConstruction has assigned it, so a query made during the
        // base call or the renaming falls through to the inherited lookup. Once it is set, the
        // binding interface is answered by the inner provider and other interfaces still come from
        // the component.
        if (AIID == IPYXBindingProvider::IID && Provider)
            return Provider->QueryInterface(AIID, AObj);
        return TNUXComponent::QueryInterface(AIID, AObj);
    }
    TPYXBindingProvider* Provider = nullptr;
};

// The constant false behind the "MarkAvailable" pin. A rating control binds its visibility to that
// pin, so this value is what hides it.
class TPaletteTestNoMark : public TPYXBindingProviderCustomService, public virtual IPYXBindingServiceDataBoolean {
    DECLARE_CLASS(TPaletteTestNoMark, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    bool DataGetAsBoolean() override { return false; }
};

// The base step runs first, then the name is set, then the provider is stored, and last its one
// service is registered on it. Registration needs the stored provider, so those two steps can't be
// swapped.
void TPaletteTestFileInfo::AfterConstruction()
{
    TNUXComponent::AfterConstruction();
    SetName(u"prvPlayingFileInfo");
    Provider = New<TPYXBindingProvider>(this);
    Provider->RegisterService(u"MarkAvailable", New<TPaletteTestNoMark>(this));
}

} // namespace

// These macros stand at global scope, which is why the unnamed namespace closes above and opens
// again below. The second one also registers the boolean data interface for the class, in addition
// to the C++ inheritance.
IMPLEMENT_CLASS(TPaletteTestFileInfo)
IMPLEMENT_CLASS(TPaletteTestNoMark,
                [](TClassBuilder<TPaletteTestNoMark>& c) { c.Implements<IPYXBindingServiceDataBoolean>(); })

namespace {

// Root and Container serve the tests that create controls. Bar tests use Host instead, which
// exists only after MakeHost has been called.
class ORVOSEComponentPaletteTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        // Besides the basic units, the text, signal visual and tab control units are started,
        // since the palette's entries create controls of those kinds too.
        StartUnits({&PYXGraphicsUnit, &PYXBindingUnit, &PYXLayoutUnit, &PYXControlsUnit, &PYXLayoutContainerUnit,
                    &PYXControlsTextUnit, &PYXControlsDisplaysSignalVisualsUnit, &PYXControlsTabControlUnit});
        Root = New<TPYXLayout>(nullptr);
        Container = New<TPYXLayoutContainer>(nullptr);
        // With client alignment the container takes the whole root, so the final Resize gives it
        // the 400 by 300 area into which the samples are dropped.
        Container->SetAlignment(laClient);
        Container->SetParent(Root);
        Root->Resize(TRect{0, 0, 400, 300});
    }
    void TearDown() override
    {
        // Root is freed before the base class takes down what its own SetUp started, the reverse
        // of the order in SetUp.
        Free(Root);
        TNUXUITest::TearDown();
    }

    // A bar of 19 + 6 + 6 = 31 pixels high: items 19 pixels square.
    TORVOSEComponentBar* MakeBar(Integer AWidth = 700)
    {
        // The host is wider than the default bar of 700 pixels, so the bar is not cut off by its
        // window.
        MakeHost(800, 100);
        auto* bar = New<TORVOSEComponentBar>(Host);
        bar->SetParent(Host);
        bar->SetBounds(0, 0, AWidth, 31);
        // Adds the real palette in its own order, so an index into ORVOSEComponentEntries() is
        // also an index for GetComponentItem.
        for (const TORVOSEComponentEntry& entry : ORVOSEComponentEntries())
            bar->AddComponent(entry.Info, entry.GroupIndex);
        Pump();
        return bar;
    }
    // Converts the middle of an item to screen coordinates, which ClickAt and MoveTo are given.
    // The first item at (33, 6, 52, 25) has its centre at (42, 15) in the bar, as the halves are
    // cut off.
    TPoint Centre(TORVOSEComponentBar* ABar, TORVOSEComponentBarItem* AItem)
    {
        const TRect& r = AItem->Bounds();
        return ABar->ClientToScreen(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    }

    TPYXLayout* Root = nullptr;
    TPYXLayoutContainer* Container = nullptr;
};

// The committed pictures are what the generator draws today
// (cmake --build <dir> --target editor_pictures_resources rewrites them).
TEST_F(ORVOSEComponentPaletteTest, CommittedPicturesMatchTheGenerator)
{
    // Pictures, icon strips and the default menu icons are joined into one list so that the same
    // comparison covers all three sources.
    std::vector<TEditorPicture> pictures = DrawEditorPictures();
    for (TEditorPicture& icons : DrawEditorIcons())
        pictures.push_back(std::move(icons));
    pictures.push_back(DrawDefaultMenuIcons());
    for (const TEditorPicture& picture : pictures) {
        const std::string name = StringToUtf8(picture.ResourceName);
        TMemoryStream expected;
        // The image is encoded in memory the same way for every picture, so a difference in a
        // single byte counts, not just a visible one.
        EncodeImage(picture.Image, u"image/bmp", &expected);
        const auto committed = FindResourceData(HInstance, picture.ResourceName, RT_BITMAP);
        ASSERT_TRUE(committed.has_value()) << name;
        // Sizes are asserted before the bytes are compared, because memcmp takes the committed
        // length and would read past a shorter expected stream. A missing or wrongly sized picture
        // ends the test, while differing bytes let the loop go on.
        ASSERT_EQ(committed->size(), size_t(expected.Size())) << name;
        EXPECT_EQ(std::memcmp(committed->data(), expected.Memory(), committed->size()), 0) << name;
    }
}

// Every entry makes a control of its class whose sample textures split into
// whole frames of the layout and count it names.
TEST_F(ORVOSEComponentPaletteTest, EveryEntryCreatesItsControlWithWholeFrames)
{
    for (const TORVOSEComponentEntry& entry : ORVOSEComponentEntries()) {
        // The drop point comes back as the left and top margins, (30, 40, 0, 0), and the left and
        // top anchors make those two margins the control's position.
        TPYXControl* control = entry.Info->CreateControl(Container, {30, 40});
        const std::string name = StringToUtf8(entry.Info->GetHint());
        EXPECT_EQ(control->ClassType(), entry.Info->GetControlClass()) << name;
        EXPECT_EQ(control->Parent(), Container) << name;
        EXPECT_EQ(control->PlaceInfo()->Margins()->Value(), (TRect{30, 40, 0, 0})) << name;
        EXPECT_EQ(control->PlaceInfo()->Anchors(), (TAnchors{akLeft, akTop})) << name;
        // Kinds whose skin has no picture, or an empty one, skip the frame checks.
        if (TNUXSkinImage* image = control->Skin()->Image(); image && !image->Empty()) {
            const Integer frames = image->FrameCount();
            // Frames are stacked along the layout's direction, so that side must divide evenly. A
            // vertical strip of four frames that is 82 pixels high would leave a remainder of 2
            // and fail.
            const Integer side = image->Layout() == ilVertical ? image->Height() : image->Width();
            EXPECT_EQ(side % frames, 0) << name;
            // The margins must leave at least one column between them. With margins of 4 left and
            // right, a frame has to be 9 pixels wide or more.
            EXPECT_GT(image->FrameWidth(), image->Margins().Left + image->Margins().Right) << name;
        }
        TNUXSkinImage glyph;
        // The glyph is assigned into a local image, so the check does not depend on a bar having
        // been built.
        entry.Info->AssignGlyph(&glyph);
        EXPECT_EQ(glyph.FrameSize(), (TSize{16, 16})) << name;
    }
}

// The kinds in palette order with their groups: a kind left out, moved or
// put in another group shows here.
TEST_F(ORVOSEComponentPaletteTest, ThePaletteHoldsEveryKindInItsGroup)
{
    // One row per group, in palette order.
    const std::vector<std::vector<const char16_t*>> groups{
        {u"TPYXButton", u"TPYXPanel", u"TPYXRunningLine", u"TPYXSwitch", u"TPYXTextDisplay", u"TPYXTextDisplayEx"},
        {u"TPYXAnimator", u"TPYXBlurredGlass"},
        {u"TPYXCoverArtDisplay", u"TPYXDigitsDisplay", u"TPYXEqualizerDisplay", u"TPYXRating", u"TPYXTimeDisplay"},
        {u"TPYXSpectrogramDisplay", u"TPYXSpectrumDisplay", u"TPYXVisualDisplay", u"TPYXWaveFormDisplay"},
        {u"TPYXGauge", u"TPYXScrollBarHorizontal", u"TPYXScrollBarVertical", u"TPYXSliderHorizontal",
         u"TPYXSliderMasked", u"TPYXSliderVertical"},
        {u"TPYXTabControl", u"TPYXSearchEdit"}};
    // Flattens the rows into (name, group) pairs. The rows hold 6, 2, 5, 4, 6 and 2 names, which
    // makes 25 pairs; pair 6 is TPYXAnimator with group 1.
    std::vector<std::pair<const char16_t*, Integer>> expected;
    for (size_t group = 0; group < groups.size(); ++group)
        for (const char16_t* name : groups[group])
            expected.emplace_back(name, Integer(group));
    const std::vector<TORVOSEComponentEntry>& entries = ORVOSEComponentEntries();
    // Has to be an assertion that stops the test, since the loop indexes both lists with the same
    // i.
    ASSERT_EQ(entries.size(), expected.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        // The hint of an entry is the class name of its control, so comparing hints identifies the
        // kinds.
        EXPECT_EQ(entries[i].Info->GetHint(), expected[i].first) << i;
        EXPECT_EQ(entries[i].GroupIndex, expected[i].second) << i;
    }
}

// The visualizations, the formatted text and the tabs: each dropped onto the
// form becomes its own class with its size and its link to the visual data.
TEST_F(ORVOSEComponentPaletteTest, NewVisualizationsTextAndTabsTakeTheirDefaults)
{
    // Created before the controls so that they can link to it while they are being made. The new
    // name replaces the one AfterConstruction has set.
    auto* visual = New<TPaletteTestFileInfo>(nullptr);
    visual->SetName(u"prvVisual");
    struct TCase {
        TORVOSEComponentInfoClass Info;
        TClass ControlClass;
        // nullopt leaves the size of that kind unchecked; it does not mean that the kind has no
        // size.
        std::optional<TSize> Size;
        bool LinksVisual;
    } cases[] = {
        {TORVOSEComponentTextDisplayExInfo::Class(), TPYXTextDisplayEx::StaticClass(), TSize{120, 20}, false},
        {TORVOSEComponentSpectrogramDisplayInfo::Class(), TPYXSpectrogramDisplay::StaticClass(), TSize{100, 50}, true},
        {TORVOSEComponentSpectrumInfo::Class(), TPYXSpectrumDisplay::StaticClass(), TSize{100, 50}, true},
        {TORVOSEComponentVisualDisplayInfo::Class(), TPYXVisualDisplay::StaticClass(), std::nullopt, true},
        {TORVOSEComponentWaveFormDisplayInfo::Class(), TPYXWaveFormDisplay::StaticClass(), TSize{100, 50}, true},
        {TORVOSEComponentTabControlInfo::Class(), TPYXTabControl::StaticClass(), TSize{250, 23}, false},
    };
    for (const TCase& c : cases) {
        const std::string name = StringToUtf8(c.Info->GetHint());
        TPYXControl* control = c.Info->CreateControl(Container, {7, 9});
        EXPECT_EQ(control->ClassType(), c.ControlClass) << name;
        EXPECT_EQ(control->Parent(), Container) << name;
        if (c.Size) {
            EXPECT_EQ(control->PlaceInfo()->Size()->Value(), *c.Size) << name;
        }
        // Stops the test on a wrong count, because GetLink(0) below needs the link to be there.
        // Kinds that show no visual data must have no link at all.
        ASSERT_EQ(control->Bindings()->LinkCount(), c.LinksVisual ? 1 : 0) << name;
        if (c.LinksVisual) {
            TPYXBindingLink* link = control->Bindings()->GetLink(0);
            EXPECT_EQ(link->Source(), visual) << name;
            EXPECT_EQ(link->SourcePin(), u"DisplayValue") << name;
            EXPECT_EQ(link->TargetPin(), u"DisplayValue") << name;
        }
        // The control goes in the same round, so no control linked to the provider is left when
        // the provider is freed after the loop.
        Free(control);
    }
    Free(visual);

    // The cast is unchecked and relies on the class comparison made for this info in the loop
    // above.
    auto* tabs = static_cast<TPYXTabControl*>(TORVOSEComponentTabControlInfo::Class()->CreateControl(Container, {}));
    TNUXSkinImage* strip = tabs->TabsOptions()->Skin()->Image();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->Layout(), ilVertical);
    EXPECT_EQ(strip->FrameCount(), 2);
    // Two frames share the height, so an odd height would not split into whole frames.
    EXPECT_EQ(strip->Height() % 2, 0);
    EXPECT_EQ(tabs->TabsOptions()->FontAt(0)->Color(), 0xFF808080u);
    EXPECT_EQ(tabs->TabsOptions()->FontAt(2)->Color(), 0xFF366CC7u);
}

// A new visual display takes the skin's "pmDisplay" only when that is a menu.
TEST_F(ORVOSEComponentPaletteTest, NewVisualDisplayTakesTheSkinsDisplayMenu)
{
    // As a local it is destroyed at the end of the test body, before TearDown frees Root.
    TSkinOwnerRuntime runtime;
    TORVOSEComponentInfoClass info = TORVOSEComponentVisualDisplayInfo::Class();
    EXPECT_EQ(info->CreateControl(Container, {})->PopupMenu(), nullptr) << "no pmDisplay";

    // A plain component with the right name shows that the name alone is not enough: the type is
    // checked before it is used as a popup menu.
    New<TComponent>(runtime.FOwner)->SetName(u"pmDisplay");
    EXPECT_EQ(info->CreateControl(Container, {})->PopupMenu(), nullptr) << "pmDisplay is no menu";

    // Starts over with a new owner, which frees the name "pmDisplay" for a real menu. FOwner is
    // read again afterwards, because a pointer kept from before would refer to the old owner.
    runtime.Renew();
    auto* menu = New<TPopupMenu>(runtime.FOwner);
    menu->SetName(u"pmDisplay");
    TPYXControl* display = info->CreateControl(Container, {});
    EXPECT_EQ(display->PopupMenu(), menu);
    // The new control belongs to the running skin's owner, although its parent is the container.
    EXPECT_EQ(display->Owner(), runtime.FOwner);
}

TEST_F(ORVOSEComponentPaletteTest, NewButtonHasAFourStateStripAndNoBindings)
{
    TORVOSEComponentInfoClass info = TORVOSEComponentButtonInfo::Class();
    EXPECT_EQ(info->GetHint(), u"TPYXButton");
    TPYXControl* button = info->CreateControl(Container, {5, 6});
    TNUXSkinImage* image = button->Skin()->Image();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Layout(), ilVertical);
    EXPECT_EQ(image->FrameCount(), 4);
    EXPECT_EQ(image->Margins(), (TRect{4, 4, 4, 4}));
    // The sample button starts unbound, unlike the rating, which comes with two links.
    EXPECT_EQ(button->Bindings()->LinkCount(), 0);
    // Two new buttons do not share one picture.
    TPYXControl* other = info->CreateControl(Container, {5, 6});
    // Both buttons are alive here, so different addresses really mean two image objects and not
    // one address used twice.
    EXPECT_NE(other->Skin()->Image(), image);
}

TEST_F(ORVOSEComponentPaletteTest, NewRatingIsHiddenWithoutRatingSupport)
{
    // Has to exist before the rating is created, as the links are looked at straight after
    // creation.
    auto* fileInfo = New<TPaletteTestFileInfo>(nullptr);
    TPYXControl* rating = TORVOSEComponentRatingInfo::Class()->CreateControl(Container, {0, 0});
    // The order of the links matters to the checks: link 0 comes from the file info, and link 1
    // carries "MarkAvailable" to "Visibility". The service answers false, so Visible() must be
    // false without any further step.
    ASSERT_EQ(rating->Bindings()->LinkCount(), 2);
    EXPECT_EQ(rating->Bindings()->GetLink(0)->Source(), fileInfo);
    EXPECT_EQ(rating->Bindings()->GetLink(1)->SourcePin(), u"MarkAvailable");
    EXPECT_EQ(rating->Bindings()->GetLink(1)->TargetPin(), u"Visibility");
    EXPECT_FALSE(rating->Visible());
    // The rating is freed before the provider it is linked to.
    Free(rating);
    Free(fileInfo);
}

TEST_F(ORVOSEComponentPaletteTest, SamplesTakeTheirSizesAndScrollBarParts)
{
    struct TCase {
        TORVOSEComponentInfoClass Info;
        TSize Size;
    } cases[] = {{TORVOSEComponentPanelInfo::Class(), {100, 100}},
                 {TORVOSEComponentTextDisplayInfo::Class(), {120, 20}},
                 {TORVOSEComponentCoverArtInfo::Class(), {200, 200}},
                 {TORVOSEComponentScrollBarHorzInfo::Class(), {40, 16}},
                 {TORVOSEComponentSearchEditInfo::Class(), {75, 21}}};
    for (const TCase& c : cases)
        EXPECT_EQ(c.Info->CreateControl(Container, {})->PlaceInfo()->Size()->Value(), c.Size)
            << StringToUtf8(c.Info->GetHint());
    auto* bar = static_cast<TPYXCustomScrollBar*>(TORVOSEComponentScrollBarInfo::Class()->CreateControl(Container, {}));
    EXPECT_EQ(bar->SkinButtonDown()->FrameCount(), 4);
    EXPECT_EQ(bar->SkinButtonUp()->Image()->Layout(), ilVertical);
    // The thumb has margins of 4 at the top and bottom and none at the sides.
    EXPECT_EQ(bar->SkinThumb()->Image()->Margins(), (TRect{0, 4, 0, 4}));
}

TEST_F(ORVOSEComponentPaletteTest, LayoutPutsDividersBeforeEachNewGroup)
{
    TORVOSEComponentBar* bar = MakeBar();
    // Walks along the bar from the left. The arrow starts after a margin of 6 and ends at 6 + 19 =
    // 25, and the components begin 8 pixels further on, at 33.
    EXPECT_EQ(bar->DefaultItem()->Bounds(), (TRect{6, 6, 25, 25}));
    // The drop-down is 9 pixels wide and ends 6 pixels before the right edge, so it spans 685 to
    // 694. The component area stops 8 pixels before it, at 677.
    EXPECT_EQ(bar->DropDownItem()->Bounds(), (TRect{700 - 6 - 9, 6, 694, 25}));
    EXPECT_EQ(bar->ComponentsArea(), (TRect{33, 6, 700 - 6 - 9 - 8, 25}));
    EXPECT_EQ(bar->GetComponentItem(0)->Bounds(), (TRect{33, 6, 52, 25}));
    EXPECT_EQ(bar->GetComponentItem(1)->Bounds().Left, 33 + 19 + 4);
    Integer dividers = 0;
    for (Integer i = 0; i < bar->ComponentCount(); ++i) {
        TORVOSEComponentBarItem* item = bar->GetComponentItem(i);
        // The first item never counts as a new group, so no divider is expected between it and the
        // arrow.
        const bool newGroup = i > 0 && item->GroupIndex() != bar->GetComponentItem(i - 1)->GroupIndex();
        EXPECT_EQ(!IsEmptyRect(item->SeparatorBounds()), newGroup) << i;
        if (newGroup) {
            ++dividers;
            const TRect before = bar->GetComponentItem(i - 1)->Bounds();
            // The divider is 2 pixels wide and starts 8 after the previous item. The first group's
            // last item ends at 33 + 5 * 23 + 19 = 167, so its divider spans 175 to 177 and the
            // next item starts at 181.
            EXPECT_EQ(item->SeparatorBounds(), (TRect{before.Right + 8, 6, before.Right + 10, 25}));
            EXPECT_EQ(item->Bounds().Left, before.Right + 4 + 4 + 2 + 4);
        }
    }
    EXPECT_EQ(dividers, 5);
}

TEST_F(ORVOSEComponentPaletteTest, SixGroupsGiveFiveDividers)
{
    MakeHost(800, 100);
    auto* bar = New<TORVOSEComponentBar>(Host);
    bar->SetParent(Host);
    bar->SetBounds(0, 0, 700, 31);
    // All 24 items are of the same class, so the dividers can come only from the change in group
    // index, not from a change in kind. Adding one class many times is allowed.
    for (Integer group = 0; group < 6; ++group)
        for (Integer i = 0; i < 4; ++i)
            bar->AddComponent(TORVOSEComponentButtonInfo::Class(), group);
    Integer dividers = 0;
    for (Integer i = 0; i < bar->ComponentCount(); ++i)
        dividers += IsEmptyRect(bar->GetComponentItem(i)->SeparatorBounds()) ? 0 : 1;
    EXPECT_EQ(dividers, 5);
    EXPECT_TRUE(IsEmptyRect(bar->GetComponentItem(0)->SeparatorBounds()));
}

TEST_F(ORVOSEComponentPaletteTest, ClicksSelectAndTheArrowClears)
{
    TORVOSEComponentBar* bar = MakeBar();
    // Index 17 is the first item of the fifth group, as the groups before it hold 6 + 2 + 5 + 4 =
    // 17 items.
    TORVOSEComponentBarItem* gauge = bar->GetComponentItem(17);
    ClickAt(Centre(bar, gauge));
    Pump();
    EXPECT_EQ(bar->Selected(), gauge);
    // A second click on the selected item keeps it selected; the items do not work as toggles.
    ClickAt(Centre(bar, gauge));
    Pump();
    EXPECT_EQ(bar->Selected(), gauge);

    // The arrow's face is the pressed frame only while nothing is selected.
    const TPoint arrow = Centre(bar, bar->DefaultItem());
    // Reads one pixel just inside the arrow's corner, at (7, 7). The bar sits at the host's
    // origin, so item bounds serve as window coordinates. The mask drops the top byte and leaves
    // the three colour bytes.
    auto arrowCornerPixel = [&] {
        Pump();
        const TImageData image = Headless().WindowImage(Host->Handle());
        return image.Row(bar->DefaultItem()->Bounds().Top + 1)[bar->DefaultItem()->Bounds().Left + 1] & 0xFFFFFF;
    };
    // The pointer is parked 200 pixels below the arrow for both readings, so the hot look does not
    // enter the comparison and only the selection differs.
    MoveTo({arrow.X, arrow.Y + 200});
    const uint32_t unpressed = arrowCornerPixel();
    ClickAt(arrow);
    Pump();
    MoveTo({arrow.X, arrow.Y + 200});
    EXPECT_EQ(bar->Selected(), nullptr);
    EXPECT_NE(arrowCornerPixel(), unpressed);

    // The drop-down item opens the list and can't become the selection, so the bar stays at the
    // arrow.
    bar->SetSelected(bar->DropDownItem());
    EXPECT_EQ(bar->Selected(), nullptr);
}

TEST_F(ORVOSEComponentPaletteTest, HotItemGivesTheHint)
{
    TORVOSEComponentBar* bar = MakeBar();
    MoveTo(Centre(bar, bar->GetComponentItem(0)));
    Pump();
    EXPECT_EQ(bar->Hot(), bar->GetComponentItem(0));
    EXPECT_EQ(bar->Hint(), u"TPYXButton");
    // The arrow has no component behind it, so the hint of the item that was hot before must be
    // cleared.
    MoveTo(Centre(bar, bar->DefaultItem()));
    Pump();
    EXPECT_EQ(bar->Hint(), u"");
}

TEST_F(ORVOSEComponentPaletteTest, NarrowBarClipsItemsThatStayInTheMenu)
{
    TORVOSEComponentBar* bar = MakeBar(200);
    TORVOSEComponentBarItem* last = bar->GetComponentItem(bar->ComponentCount() - 1);
    // At a width of 200 the area ends at 200 - 6 - 9 - 8 = 177, while the last item still gets its
    // full position, 33 + 24 * 23 + 5 * 10 = 635.
    EXPECT_GT(last->Bounds().Left, bar->ComponentsArea().Right);
    // The point lies inside the item's bounds, yet a clipped item is not hit.
    EXPECT_EQ(bar->HitTest({last->Bounds().Left + 2, 10}), nullptr);

    // The list is rebuilt before its menu is read. It holds one entry per component plus one
    // separator per change of group, 25 + 5 = 30, so the first separator stands at index 6, after
    // the six kinds of group 0.
    bar->RebuildComponentsList();
    TMenuItem* root = bar->ComponentsList()->Items();
    ASSERT_EQ(root->Count(), bar->ComponentCount() + 5);
    EXPECT_EQ(root->Items(0)->Caption(), u"TPYXButton");
    EXPECT_EQ(root->Items(6)->Caption(), u"-");
    // Clicking the last menu entry selects an item that can't be reached with the mouse on the bar
    // itself.
    root->Items(root->Count() - 1)->Click();
    EXPECT_EQ(bar->Selected(), last);
}

TEST_F(ORVOSEComponentPaletteTest, FindItemByClassMatchesExactly)
{
    MakeHost(800, 100);
    auto* bar = New<TORVOSEComponentBar>(Host);
    // Neither a parent nor bounds are set, since the search goes over the items and needs no
    // layout.
    bar->AddComponent(TORVOSEComponentDigitsDisplayInfo::Class(), 0);
    TORVOSEComponentBarItem* item = nullptr;
    EXPECT_TRUE(bar->FindItemByClass(TPYXDigitsDisplay::StaticClass(), item));
    EXPECT_EQ(item, bar->GetComponentItem(0));
    // A failed search also resets the output to null, so the item found before does not linger in
    // it.
    EXPECT_FALSE(bar->FindItemByClass(TPYXTimeDisplay::StaticClass(), item));
    EXPECT_EQ(item, nullptr);
}

} // namespace
