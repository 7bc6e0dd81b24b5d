// The component palette and its infos: every info's defaults as placed on a
// container, the palette's layout with its separators, pending and cursor
// buttons under real clicks, the exact-class lookup, and the committed
// pictures against their generator.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/classes/Resources.h"
#include "platform/gfx/Codecs.h"
#include "tests/support/TestEvents.h"
#include "tests/version3/SkinEditor/ORVOSE.EditorTestSupport.h"
#include "tests/version3/SkinEngine/PYX.SceneTestSupport.h"
#include "tools/editor-pictures/EditorPictures.h"
#include "version3/SkinEditor/ORVOSE.ComponentPalette.h"
#include "version3/SkinEngine/PYX.Controls.Displays.h"
#include "version3/SkinEngine/PYX.Controls.Gauge.h"
#include "version3/SkinEngine/PYX.Controls.PlaylistTabs.h"
#include "version3/SkinEngine/PYX.Controls.ScrollBar.h"

namespace v3 {
namespace {

// Tests that need the palette call MakeBar for a filled bar and pass items to Centre for the click
// point. Tests that only need controls or an empty bar call MakeHost themselves.
class ORVOSEComponentPaletteTest : public TV3EditorTest {
protected:
    // Creates the host as well, so a test calls this instead of MakeHost, not after it. The height
    // of 40 less the inset of 6 at top and bottom gives the 28-pixel button side that the layout
    // test expects.
    TORVOSEComponentBar* MakeBar(Integer AWidth = 700)
    {
        MakeHost(800, 200);
        auto* bar = New<TORVOSEComponentBar>(Host);
        bar->SetParent(Host);
        bar->SetBounds(0, 0, AWidth, 40);
        // The order of the entries matters: a separator appears wherever an item's group differs
        // from that of the item before it.
        for (const TORVOSEComponentPaletteEntry& entry : ORVOSEComponentPaletteEntries())
            bar->AddComponentInfo(entry.Info, entry.Group);
        Pump();
        return bar;
    }
    // The screen point at the middle of a button.
    static POINT Centre(TORVOSEComponentBar* ABar, TORVOSEComponentBarItem* AItem)
    {
        // The rectangle is in the bar's client area while the simulated mouse takes screen points,
        // hence the conversion. For the cursor button at {6, 6, 34, 34} the client point is (20,
        // 20).
        const TRect& r = AItem->ButtonRect();
        const TPoint p = ABar->ClientToScreen(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
        return {p.X, p.Y};
    }
};

// One table drives the checks that apply to every kind of control. Properties that only some kinds
// have are read afterwards from freshly created controls.
TEST_F(ORVOSEComponentPaletteTest, InfosGiveTheirDefaults)
{
    MakeHost();
    TPYXScene* scene = SkinEngineManager()->AddCustomForm(u"Main");
    // All controls of this test go into this one container and stay there, stacked at the same
    // place. That does no harm, because the anchors are left and top and each control is checked
    // by its own properties.
    auto* body = AddTestItem<TPYXLayoutContainer>(scene->Layout(), u"Body", laClient, {300, 300});
    struct TCase {
        TORVOSEComponentInfoClass Info;
        TSize Size;          // {0, 0}: the place keeps no size
        Integer Frames;      // of the control's picture; 0: none
        bool Vertical;
        TRect Margins;
        std::vector<const char16_t*> Bindings; // provider.source>target
    };
    // A row with 0 frames expects an empty picture, so its Vertical and Margins values are never
    // compared. An empty Size stands for {0, 0}.
    const TCase cases[] = {
        {TORVOSEComponentAnimatorInfo::Class(), {}, 12, false, {}, {}},
        {TORVOSEComponentButtonInfo::Class(), {}, 4, true, {4, 4, 4, 4}, {}},
        {TORVOSEComponentCoverArtInfo::Class(), {200, 200}, 0, false, {}, {u"prvPlayingFileInfo.CoverArt>DisplayValue"}},
        {TORVOSEComponentDigitsDisplayInfo::Class(), {}, 13, true, {}, {}},
        {TORVOSEComponentTimeDisplayInfo::Class(), {}, 13, true, {}, {}},
        {TORVOSEComponentEQDisplayInfo::Class(), {}, 1, false, {}, {u"prvEqualizer.Curve>Action"}},
        {TORVOSEComponentGaugeInfo::Class(), {}, 2, true, {}, {}},
        {TORVOSEComponentPlaylistBoxInfo::Class(), {100, 21}, 0, false, {}, {}},
        {TORVOSEComponentPlaylistTabsInfo::Class(), {250, 23}, 0, false, {}, {}}, // its picture: below
        {TORVOSEComponentRatingInfo::Class(), {}, 4, false, {},
         {u"prvPlayingFileInfo.Mark>DisplayValue", u"prvPlayingFileInfo.MarkAvailable>Visibility"}},
        {TORVOSEComponentRunningLineInfo::Class(), {}, 2, true, {}, {}},
        {TORVOSEComponentScrollBarInfo::Class(), {16, 40}, 1, false, {}, {}},
        {TORVOSEComponentScrollBarHorzInfo::Class(), {40, 16}, 1, false, {}, {}},
        {TORVOSEComponentSliderHInfo::Class(), {}, 2, true, {2, 2, 2, 2}, {}},
        {TORVOSEComponentSliderMInfo::Class(), {}, 9, true, {}, {}},
        {TORVOSEComponentSliderVInfo::Class(), {}, 2, true, {2, 2, 2, 2}, {}},
        {TORVOSEComponentSpectrumInfo::Class(), {100, 50}, 0, false, {},
         {u"prvVisual.ContextMenu>ContextMenu", u"prvVisual.DisplayValue>DisplayValue"}},
        {TORVOSEComponentSpectrogramDisplayInfo::Class(), {100, 50}, 0, false, {}, {u"prvVisual.DisplayValue>DisplayValue"}},
        {TORVOSEComponentWaveFormDisplayInfo::Class(), {100, 50}, 0, false, {}, {u"prvVisual.DisplayValue>DisplayValue"}},
        {TORVOSEComponentSwitchInfo::Class(), {}, 8, true, {}, {}},
        {TORVOSEComponentTextDisplayInfo::Class(), {120, 20}, 0, false, {}, {}},
        {TORVOSEComponentVisualDisplayInfo::Class(), {}, 1, false, {}, {u"prvVisual.DisplayValue>DisplayValue"}},
    };
    for (const TCase& c : cases) {
        // The position becomes the left and top margins: {30, 40} is expected back as {30, 40, 0,
        // 0}. Two different numbers make swapped axes show up.
        TPYXControl* control = CreateComponentFromInfo(c.Info, body, {30, 40});
        const std::string name = StringToUtf8(control->ClassName());
        EXPECT_EQ(control->ClassType(), c.Info->ComponentClass()) << name;
        EXPECT_EQ(control->Container(), body) << name;
        EXPECT_EQ(control->PlaceInfo()->Anchors(), (TAnchors{akLeft, akTop})) << name;
        EXPECT_EQ(control->PlaceInfo()->Margins(), (TRect{30, 40, 0, 0})) << name;
        EXPECT_EQ(control->PlaceInfo()->Size(), c.Size) << name;
        TNUXSkinImage* skin = control->Skin();
        if (c.Frames == 0) {
            EXPECT_TRUE(skin->GetEmpty()) << name;
        } else {
            // Fatal, unlike most checks here: a missing picture ends the whole test, and the rows
            // after it are not reached.
            ASSERT_FALSE(skin->GetEmpty()) << name;
            EXPECT_EQ(skin->FrameCount(), c.Frames) << name;
            // The layout tells which dimension holds the frames. Four vertical frames need a
            // height divisible by 4, while twelve horizontal ones need a width divisible by 12.
            EXPECT_EQ(skin->Layout(), c.Vertical ? mbslVertical : mbslHorizontal) << name;
            EXPECT_EQ(skin->Margins(), c.Margins) << name;
            // The picture splits into whole frames.
            EXPECT_EQ((c.Vertical ? skin->Height() : skin->Width()) % c.Frames, 0) << name;
        }
        TPYXBindings* bindings = control->Bindings();
        // This has to be fatal because the loop below runs to the control's link count but indexes
        // the expected list. One link too many would read past its end.
        ASSERT_EQ(bindings->GetLinkCount(), Integer(c.Bindings.size())) << name;
        for (Integer i = 0; i < bindings->GetLinkCount(); ++i) {
            // No provider runs here: the pins are what the info set.
            const UnicodeString expected = c.Bindings[size_t(i)];
            // The expected text is cut after its first dot, so
            // "prvVisual.DisplayValue>DisplayValue" is compared as "DisplayValue>DisplayValue".
            // The provider's name in the table is therefore only for the reader. Links are matched
            // by position, so their order counts: the rating's Mark comes before MarkAvailable.
            const UnicodeString pins = bindings->GetLink(i)->SourcePin() + u">" + bindings->GetLink(i)->TargetPin();
            EXPECT_EQ(expected.substr(expected.find(u'.') + 1), pins) << name;
        }
    }
    // Colours and the rest that only one kind has.
    auto* eq = static_cast<TPYXEqualizerDisplay*>(CreateComponentFromInfo(TORVOSEComponentEQDisplayInfo::Class(), body, {}));
    EXPECT_EQ(eq->ColorPreamp(), TColor(0x003676));
    EXPECT_EQ(eq->ColorCurve(), TColor(0x2360D0));
    auto* bar = static_cast<TPYXCustomScrollBar*>(CreateComponentFromInfo(TORVOSEComponentScrollBarInfo::Class(), body, {}));
    EXPECT_EQ(bar->SkinButtonUp()->FrameCount(), 4);
    EXPECT_EQ(bar->SkinButtonDown()->Layout(), mbslVertical);
    // The thumb's fixed margins lie along the scrolling direction: 4 at top and bottom here, 4 at
    // left and right for the horizontal bar below.
    EXPECT_EQ(bar->SkinThumb()->Margins(), (TRect{0, 4, 0, 4}));
    auto* horz = static_cast<TPYXCustomScrollBar*>(
        CreateComponentFromInfo(TORVOSEComponentScrollBarHorzInfo::Class(), body, {}));
    EXPECT_EQ(horz->SkinThumb()->Margins(), (TRect{4, 0, 4, 0}));
    EXPECT_EQ(CreateComponentFromInfo(TORVOSEComponentRunningLineInfo::Class(), body, {})->Font()->Color(), clWhite);
    TPYXPlaylistTabsOptions* tabs =
        static_cast<TPYXPlaylistTabs*>(CreateComponentFromInfo(TORVOSEComponentPlaylistTabsInfo::Class(), body, {}))
            ->TabsOptions();
    // The tabs keep their picture in their options and not in the control's own skin, which is why
    // their table row expects 0 frames.
    ASSERT_FALSE(tabs->Skin()->GetEmpty());
    EXPECT_EQ(tabs->Skin()->FrameCount(), 2);
    EXPECT_EQ(tabs->Skin()->Layout(), mbslVertical);
    EXPECT_EQ(tabs->Skin()->Height() % 2, 0);
    EXPECT_EQ(tabs->Font()->Color(), TColor(0x808080));
    EXPECT_EQ(tabs->FontActive()->Color(), TColor(0x366CC7));
}

TEST_F(ORVOSEComponentPaletteTest, GroupsArePartedBySeparatorsAndButtonsFollowWithoutGaps)
{
    TORVOSEComponentBar* bar = MakeBar();
    // Inset 6: buttons are 28 pixels square, the first 8 after the cursor.
    EXPECT_EQ(bar->CursorButton()->ButtonRect(), (TRect{6, 6, 34, 34}));
    // The cursor button ends at 34, and a gap of 8 puts the first component button at 42.
    EXPECT_EQ(bar->Item(0)->ButtonRect().Left, 42);
    const Integer separator = 2; // the separator picture's width
    Integer separators = 0;
    // Starts at 1 because each item is compared with its predecessor. The first item, which has
    // none, is checked after the loop.
    for (Integer i = 1; i < bar->ItemCount(); ++i) {
        const TORVOSEComponentBarItem* item = bar->Item(i);
        const Integer previousRight = bar->Item(i - 1)->ButtonRect().Right;
        if (item->Group() == bar->Item(i - 1)->Group()) {
            EXPECT_TRUE(IsEmptyRect(item->SeparatorRect())) << i;
            EXPECT_EQ(item->ButtonRect().Left, previousRight) << i;
        } else {
            ++separators;
            // If a group ends with a button whose right edge is 70, the separator spans 72 to 74
            // and the next button starts at 76: two pixels of space on either side of a two-pixel
            // line.
            EXPECT_EQ(item->SeparatorRect(), (TRect{previousRight + 2, 6, previousRight + 2 + separator, 34})) << i;
            EXPECT_EQ(item->ButtonRect().Left, previousRight + 2 + separator + 2) << i;
        }
    }
    // Counts changes of group between neighbours, so the entries form five runs. A new group in
    // the palette, or one group split into two runs, changes this number.
    EXPECT_EQ(separators, 4);
    EXPECT_TRUE(IsEmptyRect(bar->Item(0)->SeparatorRect()));
}

TEST_F(ORVOSEComponentPaletteTest, ClicksMakeAButtonPendingAndTheCursorButtonCancels)
{
    TORVOSEComponentBar* bar = MakeBar();
    TEventCounter changes;
    bar->OnPendingChanged = changes.Event();
    // Looked up by class and not by index, so reordering the palette leaves this test alone.
    TORVOSEComponentBarItem* button = bar->FindItemForClass(TPYXButton::StaticClass());
    ASSERT_NE(button, nullptr);
    Headless().Click(Centre(bar, button));
    Pump();
    EXPECT_EQ(bar->Pending(), button);
    EXPECT_EQ(bar->Hint(), u"TPYXButton");
    // A second click on the pending button does not toggle it off. It changes nothing, so the
    // change event has still fired only once.
    Headless().Click(Centre(bar, button));
    Pump();
    EXPECT_EQ(bar->Pending(), button);
    EXPECT_EQ(changes.Count, 1);
    Headless().Click(Centre(bar, bar->CursorButton()));
    Pump();
    EXPECT_EQ(bar->Pending(), nullptr);
    EXPECT_EQ(bar->Hint(), u"");
    // Empty space clears it too.
    bar->SetPending(button);
    // With a bar 700 wide this is x = 690, level with the buttons but to the right of the last
    // one. It counts as empty only while the row of buttons ends before that point.
    const TPoint empty = bar->ClientToScreen(TPoint{bar->Width() - 10, 20});
    Headless().Click({empty.X, empty.Y});
    Pump();
    EXPECT_EQ(bar->Pending(), nullptr);
}

// The desktop's next left click places the pending kind through the palette.
TEST_F(ORVOSEComponentPaletteTest, TheDesktopPlacesThePendingKind)
{
    TORVOSEComponentBar* bar = MakeBar();
    // The calls below go through the interface the desktop uses, while the clicks and the checks
    // on Pending use the bar itself. Both pointers refer to the same object.
    IORVOSEDesignDesktopPalette* palette = bar;
    TPYXScene* scene = SkinEngineManager()->AddCustomForm(u"Main");
    auto* body = AddTestItem<TPYXLayoutContainer>(scene->Layout(), u"Body", laClient, {300, 300});
    EXPECT_FALSE(palette->HasPendingComponent());
    // With nothing pending, a request to create yields null, which a caller has to expect.
    EXPECT_EQ(palette->CreatePendingComponent(body, {5, 6}), nullptr);
    Headless().Click(Centre(bar, bar->FindItemForClass(TPYXGauge::StaticClass())));
    Pump();
    ASSERT_TRUE(palette->HasPendingComponent());
    TPYXControl* control = palette->CreatePendingComponent(body, {5, 6});
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->ClassType(), TPYXGauge::StaticClass());
    EXPECT_EQ(control->PlaceInfo()->Margins(), (TRect{5, 6, 0, 0}));
    // Clearing is a call of its own in the interface, made here after the control has been placed.
    palette->ClearPending();
    EXPECT_EQ(bar->Pending(), nullptr);
    EXPECT_EQ(palette->PaletteComponent(), bar);
}

TEST_F(ORVOSEComponentPaletteTest, FindsTheButtonOfTheExactClass)
{
    TORVOSEComponentBar* bar = MakeBar();
    // The time display derives from the digits display.
    TORVOSEComponentBarItem* time = bar->FindItemForClass(TPYXTimeDisplay::StaticClass());
    // Checked before use because the lookup returns null for a class without a button, as the last
    // line of this test shows.
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->Info(), TORVOSEComponentTimeDisplayInfo::Class());
    EXPECT_EQ(bar->FindItemForClass(TPYXDigitsDisplay::StaticClass())->Info(),
              TORVOSEComponentDigitsDisplayInfo::Class());
    // The buttons' controls all derive from this class, so a lookup that accepted descendants
    // would return one of them here.
    EXPECT_EQ(bar->FindItemForClass(TPYXControl::StaticClass()), nullptr);
}

TEST_F(ORVOSEComponentPaletteTest, ButtonsThatDoNotFitAreNeitherHotNorPending)
{
    TORVOSEComponentBar* bar = MakeBar();
    TORVOSEComponentBarItem* last = bar->Item(bar->ItemCount() - 1);
    // Made pending while the bar still has its full height, so that the loss of the button's
    // rectangle is what ends it.
    bar->SetPending(last);
    // Shrunk until the inset rectangle has no height: every button is empty.
    bar->SetBounds(0, 0, 700, 12);
    Pump();
    EXPECT_EQ(bar->Pending(), nullptr);
}

// An info without an icon shows the no-icon image.
class TNoIconInfo : public TORVOSEComponentInfo {
public:
    // The only override, so whatever concerns the icon comes from the base class.
    TClass ComponentClass() const override { return TPYXButton::StaticClass(); }
};

TEST_F(ORVOSEComponentPaletteTest, AnInfoWithoutIconShowsTheNoIconImage)
{
    MakeHost();
    auto* bar = New<TORVOSEComponentBar>(Host);
    // Static, so the object whose address goes to the bar outlives the test body and the bar on
    // the host.
    static const TNoIconInfo noIcon;
    bar->AddComponentInfo(&noIcon, 0);
    bar->AddComponentInfo(TORVOSEComponentButtonInfo::Class(), 0);
    // Images are numbered in the order they are needed: the cursor takes 0, the no-icon image 1
    // and the button's own icon 2, which makes three in all.
    EXPECT_EQ(bar->CursorButton()->ImageIndex(), 0);
    EXPECT_EQ(bar->Item(0)->ImageIndex(), 1);
    EXPECT_EQ(bar->Item(1)->ImageIndex(), 2);
    EXPECT_EQ(bar->Images()->Count(), 3);
}

// The committed pictures are what the generator draws today
// (cmake --build <dir> --target editor_pictures_resources rewrites them).
TEST_F(ORVOSEComponentPaletteTest, CommittedPicturesMatchTheGenerator)
{
    for (const TEditorPicture& picture : DrawV3EditorPictures()) {
        const std::string name = StringToUtf8(picture.ResourceName);
        TMemoryStream expected;
        EncodeImage(picture.Image, u"image/bmp", &expected);
        const auto committed = FindResourceData(HInstance, picture.ResourceName, RT_BITMAP);
        ASSERT_TRUE(committed.has_value()) << name;
        // Fatal because the comparison below reads this many bytes from both buffers, and a
        // shorter generated picture would be overrun.
        ASSERT_EQ(committed->size(), size_t(expected.Size())) << name;
        // Whole encoded files are compared, not pixels, so a change in how the bitmap is encoded
        // also counts as a difference.
        EXPECT_EQ(std::memcmp(committed->data(), expected.Memory(), committed->size()), 0) << name;
    }
}

} // namespace
} // namespace v3
