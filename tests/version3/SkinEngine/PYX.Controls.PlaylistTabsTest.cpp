// The playlist tabs in a scene on the headless desktop, over the real
// playlist controller: one tab per playlist with its state, stacking and
// caption; scrolling by whole tabs and its ten-step animation on the test
// clock; clicks, wheel, pan and double clicks given as a person gives them;
// tabs dragged to new places, files dropped from outside onto and between
// tabs; the hint and the binding services.
#include "version3/SkinEngine/PYX.Controls.PlaylistTabs.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/win/ClipboardFormats.h"
#include "platform/win/Input.h"
#include "platform/win/headless/HeadlessBackend.h"
#include "tests/platform/vcl/FormTestSupport.h"
#include "tests/support/DialogScript.h"
#include "tests/platform/gfx/GfxTestSupport.h"
#include "tests/version3/SkinEngine/PYX.ControlsTestSupport.h"
#include "tests/version3/SkinEngine/PYX.PlaylistControlsTestSupport.h"
#include "tests/version3/SkinEngine/PYX.SceneTestSupport.h"
#include "version3/Controls/NUX.Controls.h"
#include "version3/Controls/NUX.Dialogs.h"
#include "version3/Controls/NUX.DropTarget.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.MUI.h"
#include "version3/SkinEngine/PYX.Controls.Animation.h"
#include "version3/SkinEngine/PYX.Controls.Playlist.DragState.h"
#include "version3/SkinEngine/PYX.Manager.h"
#include "version3/SkinEngine/PYX.Scene.Controller.h"

namespace v3 {
namespace {

// Tabs 80 x 24 in a 300 x 30 control, 5 and 3 pixels in from its edges:
// three whole tabs and part of a fourth fit the 290-pixel strip.
constexpr Integer TabWidth = 80, TabHeight = 24;
// Left, top, right and bottom insets: 300 - 5 - 5 leaves the 290-pixel strip, and 30 - 3 - 3
// leaves 24, exactly one tab high. A client point is therefore the strip point plus (5, 3) while
// nothing is scrolled.
constexpr TRect Offset{5, 3, 5, 3};

// Drives the tabs with the headless desktop's mouse, wheel, touch and drop input, and moves time
// by hand with Advance. A test calls Make before anything that reads Scene or Tabs: At, TabAt,
// Button and Service dereference them unchecked.
class PYXPlaylistTabsTest : public THostFormTest {
protected:
    void SetUp() override
    {
        THostFormTest::SetUp();
        // The playlist stage is set up between the two starts, so the tabs' unit comes up with a
        // playlist controller already there.
        StartUnits({&NUXClassesLinksUnit, &NUXGraphicsUnit, &NUXControlsUnit, &NUXDropTargetUnit, &PYXSkinsUnit,
                    &PYXSkinsV350Unit, &PYXBindingUnit,
                    &PYXLayoutUnit, &PYXControlsUnit, &PYXFormsPlacementUnit, &PYXSceneControllerUnit,
                    &PYXManagerUnit});
        Playlists = std::make_unique<TPYXPlaylistControllerStage>();
        StartUnits({&PYXControlsPlaylistTabsUnit});
        Controller = PlaylistController();
        // Script runs from the idle event. That lets its steps act inside a modal dialog's own
        // loop, while the test body is still waiting in the Pump that opened the dialog.
        Application->SetOnIdle(TIdleEvent(&Script, &TDialogScript::Idle));
    }
    void TearDown() override
    {
        // The idle event points into Script, a member of this fixture, so it is unhooked first.
        // The skin goes next, taking the tabs with it while the controller they listen to is still
        // running; only then is the playlist stage finished.
        Application->SetOnIdle({});
        SkinEngineManager()->UnloadSkin();
        Playlists->Finish();
        THostFormTest::TearDown();
        CoreFinalize();
    }

    // The playlists "P0" … and the tabs over them in a shown scene.
    void Make(Integer APlaylists, Integer AActive = 0, Integer AWidth = 300)
    {
        // The playlists exist before the control does, so the tabs have to pick them up when they
        // are created, not from change messages.
        for (Integer i = 0; i < APlaylists; ++i)
            Controller->AddStorage(u"P" + IntToStr(i), false);
        // With no playlists there is nothing at AActive to activate. Otherwise AActive must be
        // below APlaylists.
        if (APlaylists)
            Controller->SetActiveStorage(Controller->GetStorage(AActive));
        Scene = SkinEngineManager()->AddCustomForm(u"Main");
        Scene->HandleNeeded();
        auto* body = AddTestItem<TPYXLayoutContainer>(Scene->Layout(), u"Body", laClient, {AWidth, 40});
        // The control is made by its class through the layout container, as a skin does it, and
        // belongs to that container. Anchored left and top in a body that fills the scene, it
        // shares its client origin with the scene, which At relies on.
        Tabs = static_cast<TPYXPlaylistTabs*>(body->CreateControl(TPYXPlaylistTabs::StaticClass()));
        Tabs->PlaceInfo()->SetAnchors(TAnchors{akLeft, akTop});
        Tabs->PlaceInfo()->SetSize({AWidth, 30});
        // The frame size of this image is what gives a tab its 80 x 24 pixels; four frames give
        // the hot states pictures of their own.
        FillTestImage(Tabs->TabsOptions()->Skin(), 4, {TabWidth, TabHeight}, TestButtonColor);
        Tabs->SetTabsOffset(Offset);
        Scene->SetBounds(100, 100, AWidth, 40);
        Scene->Show();
        Pump();
    }
    // Screen point of the control's client point.
    TPoint At(Integer X, Integer Y = 15) const { return Scene->ClientToScreen(TPoint{X, Y}); }
    // The middle of tab AIndex as the strip lies now.
    TPoint TabAt(Integer AIndex, Integer ADX = TabWidth / 2) const
    {
        // Bounds are strip coordinates, which scrolling leaves alone; StripToClient adds the
        // current scroll. Unscrolled, the middle of tab 1 is 5 + 80 + 40 = 125. The point is stale
        // once the strip moves, and for a tab scrolled out of view it lies outside the strip.
        const TRect R = Tabs->ViewInfo()->StripToClient(Tabs->ViewInfo()->Buttons()->GetItem(AIndex)->Bounds);
        return At(R.Left + ADX);
    }
    static void MoveTo(const TPoint& P)
    {
        Headless().MoveMouse(ToPOINT(P));
        Pump();
    }
    static void Press(TPointerButton AButton = TPointerButton::Left)
    {
        Headless().PressButton(AButton);
        Pump();
    }
    static void Release(TPointerButton AButton = TPointerButton::Left)
    {
        Headless().ReleaseButton(AButton);
        Pump();
    }
    void ClickAt(const TPoint& P, TPointerButton AButton = TPointerButton::Left)
    {
        MoveTo(P);
        Press(AButton);
        Release(AButton);
        // Apart from the next click, never a double click.
        Advance(1000);
    }
    // The playlists' names in the controller's order.
    UnicodeString Names() const
    {
        UnicodeString names;
        for (Integer i = 0; i < Controller->GetStorageCount(); ++i)
            names += (i ? u" " : u"") + Controller->GetStorage(i)->Name();
        return names;
    }
    static void DoubleClickAt(const TPoint& P)
    {
        // The clock stands still between the two clicks, so they pair up as a double click. A test
        // that clicked just before has to Advance first, or the earlier click could pair with the
        // first one here.
        Headless().Click(ToPOINT(P));
        Pump();
        Headless().Click(ToPOINT(P));
        Pump();
    }
    template <Interface I>
    TComPtr<I> Service(const UnicodeString& APin) const
    {
        void* p = nullptr;
        TComPtr<I> service;
        // The reference that GetService hands out is taken over by Attach without being counted
        // again. A pin without this interface gives an empty pointer, which callers have to test
        // or be sure of.
        if (Tabs->Provider()->GetService(APin, I::IID, &p))
            service.Attach(static_cast<I*>(p));
        return service;
    }
    // Through the "Scrolling" service, as a bound scroll bar sets it.
    void ScrollTo(Integer AIndex) const { Service<IPYXBindingServiceActionScroll>(PYXPinScrolling)->ScrollInfoSet(AIndex); }
    void FinishAnimation()
    {
        // A scroll needs eleven ticks of 10 ms, so twenty are enough. The limit keeps an animation
        // that does not end from hanging the run.
        for (Integer tick = 0; tick < 20 && Tabs->AnimationController()->IsAnimating(); ++tick)
            Advance(10);
    }
    Integer ActiveIndex() const { return Controller->IndexOf(Controller->ActiveStorage()); }
    // AIndex is the place along the strip, which matches the controller's order, not the stacking
    // order of ZOrderedButtons.
    TPYXPlaylistTabsTabButton* Button(Integer AIndex) const { return Tabs->ViewInfo()->Buttons()->GetItem(AIndex); }
    DWORD DropFiles(const TPoint& AScreen, const std::vector<UnicodeString>& AFiles)
    {
        // Plays a drag from another program that offers a file list and allows copying. The result
        // is the effect the target chose: 0 means it refused the drop.
        return Headless().DropFromOutside(Scene->Handle(), ToPOINT(AScreen), {{FormatHDrop, MakeDropFiles(AFiles)}},
                                          DROPEFFECT_COPY);
    }

    std::unique_ptr<TPYXPlaylistControllerStage> Playlists;
    TORVOPlaylistController* Controller = nullptr;
    TPYXScene* Scene = nullptr;
    TPYXPlaylistTabs* Tabs = nullptr;
    TDialogScript Script;
};

TEST_F(PYXPlaylistTabsTest, OneTabPerPlaylistWithItsStateFrameAndCaption)
{
    Make(3, 1);
    ASSERT_EQ(Tabs->ViewInfo()->Buttons()->Count(), 3);
    for (Integer i = 0; i < 3; ++i) {
        EXPECT_EQ(Button(i)->Storage(), Controller->GetStorage(i));
        EXPECT_EQ(Button(i)->Bounds, Rect(i * TabWidth, 0, (i + 1) * TabWidth, TabHeight));
    }
    EXPECT_EQ(Tabs->ViewInfo()->ClientRect(), Rect(5, 3, 295, 27)) << "the control less the offset";
    // Three tabs take 240 of the 290 pixels, so there is nowhere to scroll to.
    EXPECT_EQ(Tabs->ViewInfo()->GetMaxFirstIndex(), 0) << "all fit";
    EXPECT_EQ(Tabs->FirstVisibleIndex(), 0);

    Controller->SetPlayingStorage(Controller->GetStorage(2));
    // The controller's listeners are told by hand that the playing item changed, before the states
    // are read.
    Controller->DoChanged(pccPlayingItem);
    MoveTo(TabAt(0));
    EXPECT_EQ(Button(0)->State(), ptsHot);
    EXPECT_EQ(Button(1)->State(), ptsActive);
    EXPECT_EQ(Button(2)->State(), ptsPlaying);
    MoveTo(TabAt(1));
    EXPECT_EQ(Button(1)->State(), ptsHot | ptsActive);
    EXPECT_EQ(Button(0)->State(), 0);

    // Fonts by state; frames 0 normal, 1 active, +2 hot only with 4 frames.
    TPYXPlaylistTabsOptions* options = Tabs->TabsOptions();
    // Playing and active choose the font between them, and hot never changes it. Playing has no
    // frame of its own: playing, active and hot together give 1 + 2 = 3 with four frames, and just
    // 1 with two.
    struct TCase {
        Byte State;
        TPYXFont* Font;
        Integer Frame4, Frame2;
    } cases[] = {
        {0, options->Font(), 0, 0},
        {ptsHot, options->Font(), 2, 0},
        {ptsActive, options->FontActive(), 1, 1},
        {ptsHot | ptsActive, options->FontActive(), 3, 1},
        {ptsPlaying, options->FontPlaying(), 0, 0},
        {ptsPlaying | ptsActive | ptsHot, options->FontPlayingActive(), 3, 1},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(options->GetFont(c.State), c.Font) << int(c.State);
        EXPECT_EQ(options->GetSkinFrame(c.State), c.Frame4) << int(c.State);
    }
    // Same tab size but two frames: the hot bit no longer counts, so a hot inactive tab falls back
    // from frame 2 to frame 0.
    FillTestImage(options->Skin(), 2, {TabWidth, TabHeight}, TestButtonColor);
    for (const TCase& c : cases)
        EXPECT_EQ(options->GetSkinFrame(c.State), c.Frame2) << int(c.State);

    // A read-only playlist is marked by a star in the caption only; its name stays "P0".
    Controller->GetStorage(0)->SetReadOnly(true);
    EXPECT_EQ(Button(0)->Caption(), u"*P0");
    EXPECT_EQ(Button(1)->Caption(), u"P1");

    // A new playlist gets its tab at the end, moved ones follow.
    Controller->AddStorage(u"P3", false);
    ASSERT_EQ(Tabs->ViewInfo()->Buttons()->Count(), 4);
    EXPECT_EQ(Button(3)->Storage()->Name(), u"P3");
    // Moving the playlist in the controller is enough: the tabs are put in the new order and their
    // bounds worked out again, so P3 now starts at 0.
    Controller->GetStorage(3)->SetIndex(0);
    EXPECT_EQ(Button(0)->Storage()->Name(), u"P3");
    EXPECT_EQ(Button(0)->Bounds.Left, 0);

    // Stacked downwards, with the background tiled the same way.
    Tabs->SetVerticalLayout(true);
    // The tabs now advance by their height, and each keeps the same left edge.
    EXPECT_EQ(Button(1)->Bounds, Rect(0, TabHeight, TabWidth, 2 * TabHeight));
    EXPECT_EQ(Tabs->Skin()->TilePointMode(), tpmVertical);
}

TEST_F(PYXPlaylistTabsTest, TheTabsAreStoredWithTheSkinAndMadeAgainByClassName)
{
    Make(2);
    Tabs->SetName(u"Tabs");
    Tabs->SetDragDropIndicator(0x00FF00);
    Tabs->SetDragDropIndicatorBorder(0x102030);
    Tabs->SetVerticalLayout(true);
    TPYXPlaylistTabsOptions* options = Tabs->TabsOptions();
    // A negative indent makes neighbours overlap, which also shows that the sign survives being
    // stored.
    options->SetIndentBetweenTabs(-10);
    options->SetTextAlignment(taLeftJustify);
    options->SetTextOffsets({4, 1, 4, 1});
    options->SetZOrderSorting(tctzFromRightToLeft);
    options->FontActive()->SetColor(0x0000FF);
    const std::string package = SaveTestPackage();
    // The old scene goes with the skin, so from here on the test leaves the fixture's Scene and
    // Tabs alone and finds the loaded control through the item named "Body".
    SkinEngineManager()->UnloadSkin();
    TPYXSkin skin;
    ASSERT_TRUE(ReadTestPackage(package, skin));
    SkinEngineManager()->LoadSkin(&skin);
    PumpPending();

    TPYXLayoutCustomItem* item;
    ASSERT_TRUE(SkinEngineManager()->FindLayoutItem(u"Body", item));
    auto* body = static_cast<TPYXLayoutContainer*>(item);
    ASSERT_EQ(body->ControlCount(), 1);
    // The cast proves that the stored class name led back to the real class and not to some base
    // control.
    auto* tabs = dynamic_cast<TPYXPlaylistTabs*>(body->GetControl(0));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->DragDropIndicator(), 0x00FF00);
    EXPECT_EQ(tabs->DragDropIndicatorBorder(), 0x102030);
    EXPECT_EQ(tabs->TabsOffset(), Offset);
    EXPECT_TRUE(tabs->VerticalLayout());
    options = tabs->TabsOptions();
    EXPECT_EQ(options->IndentBetweenTabs(), -10);
    EXPECT_EQ(options->TextAlignment(), taLeftJustify);
    EXPECT_EQ(options->TextOffsets(), Rect(4, 1, 4, 1));
    EXPECT_EQ(options->ZOrderSorting(), tctzFromRightToLeft);
    EXPECT_EQ(options->FontActive()->Color(), 0x0000FF);
    EXPECT_EQ(options->Skin()->GetFrameSize(), (TSize{TabWidth, TabHeight}));
    // The playlists are not part of the skin: the controller kept both through the unload, and the
    // loaded tabs are built from it.
    ASSERT_EQ(tabs->ViewInfo()->Buttons()->Count(), 2) << "the controller's playlists";
    // The loaded layout is vertical with an indent of -10, so tab 1 starts at 24 - 10 = 14 and
    // ends at 38.
    EXPECT_EQ(tabs->ViewInfo()->Buttons()->GetItem(1)->Bounds, Rect(0, TabHeight - 10, TabWidth, 2 * TabHeight - 10));
}

TEST_F(PYXPlaylistTabsTest, TheStackingOrderPutsTheActiveTabOnTopAndCornersFallThrough)
{
    Make(5, 2);
    // Writes the tab indexes from the bottom of the stack to the top, so the last digit is the tab
    // drawn over the others.
    const auto order = [this] {
        UnicodeString text;
        for (Integer i = 0; i < Tabs->ViewInfo()->ZOrderedButtons()->Count(); ++i)
            text += IntToStr(Tabs->ViewInfo()->ZOrderedButtons()->GetItem(i)->Index());
        return text;
    };
    // Tab 2 is active and comes last in every order. "01432" climbs from the left end and then
    // from the right end towards it; the other two run straight through the remaining tabs in one
    // direction.
    struct TCase {
        TPYXPlaylistTabsTabsZOrder Sorting;
        const char16_t* Order;
    } cases[] = {{tctzFromLeftAndRightToMain, u"01432"},
                 {tctzFromLeftToRight, u"01342"},
                 {tctzFromRightToLeft, u"43102"}};
    for (const TCase& c : cases) {
        Tabs->TabsOptions()->SetZOrderSorting(c.Sorting);
        EXPECT_EQ(order(), c.Order);
    }

    // Overlapping by 20 pixels with transparent corners: over a corner of
    // the active tab the click goes to the tab below.
    Tabs->TabsOptions()->SetZOrderSorting(tctzFromLeftAndRightToMain);
    // Each tab now starts 80 - 20 = 60 pixels after the one before: tab 1 covers 60 to 140 and tab
    // 2 covers 120 to 200.
    Tabs->TabsOptions()->SetIndentBetweenTabs(-20);
    EXPECT_EQ(Button(1)->Bounds, Rect(60, 0, 140, TabHeight));
    TNUXSkinImage* skin = Tabs->TabsOptions()->Skin();
    skin->BeginUpdate();
    // The frames lie side by side in one image, so a row is skin->Width() pixels long and frame f
    // starts 80 * f into it. The corner is cleared in all four, so the result does not depend on
    // whether the tab is hot or active.
    for (Integer f = 0; f < 4; ++f)
        for (Integer y = 0; y < 6; ++y)
            for (Integer x = 0; x < 6; ++x)
                skin->Bits()[y * skin->Width() + f * TabWidth + x] = TRGBQuad{0, 0, 0, 0};
    skin->SetHitTestMaskMode(htmMask);
    skin->EndUpdate();
    ASSERT_EQ(Tabs->ActiveButton(), Button(2));
    // Tab 2 starts at 120, tab 1 ends at 140; both client points are +5.
    TPYXPlaylistTabsTabButton* hit = nullptr;
    // Strip point (122, 2) is pixel (2, 2) of tab 2, inside its cleared 6 x 6 corner, and pixel
    // (62, 2) of tab 1, which is opaque. Ten pixels lower, tab 2 is opaque too and wins by being
    // on top.
    ASSERT_TRUE(Tabs->ViewInfo()->HitTest({5 + 122, 3 + 2}, hit));
    EXPECT_EQ(hit, Button(1)) << "the active tab's transparent corner";
    ASSERT_TRUE(Tabs->ViewInfo()->HitTest({5 + 122, 3 + 12}, hit));
    EXPECT_EQ(hit, Button(2));
    // The same point through real input: the click must follow the mask and activate tab 1.
    ClickAt(At(5 + 122, 3 + 2));
    EXPECT_EQ(ActiveIndex(), 1);
}

TEST_F(PYXPlaylistTabsTest, ScrollingGoesByWholeTabsAndAnimatesInTenSteps)
{
    Make(8);
    TPYXPlaylistTabsViewInfo* info = Tabs->ViewInfo();
    // The 290-pixel strip holds three tabs.
    const Integer firstToShow[] = {0, 0, 0, 1, 2, 3, 4, 5};
    for (Integer i = 0; i < 8; ++i)
        EXPECT_EQ(info->GetFirstIndexToShow(i), firstToShow[i]) << i;
    EXPECT_EQ(info->GetMaxFirstIndex(), 5);
    // From tab 0, tab 2 ends at 240 and fits; tab 3 would end at 320, past 290.
    EXPECT_EQ(info->GetLastFullyVisibleIndex(0), 2);
    // An index out of range is brought to the nearest end instead of being refused.
    struct TClamp {
        Integer Asked, Got;
    } clamps[] = {{-3, 0}, {99, 5}, {2, 2}};
    for (const TClamp& c : clamps) {
        ScrollTo(c.Asked);
        EXPECT_EQ(Tabs->FirstVisibleIndex(), c.Got) << c.Asked;
        EXPECT_FALSE(Tabs->AnimationController()->IsAnimating()) << "the scroll service never animates";
    }
    ScrollTo(0);
    // ScrollOffset is where the strip's origin lies in the control, so at rest on tab 0 it equals
    // the left and top insets, and it falls as the strip scrolls forward.
    EXPECT_EQ(info->ScrollOffset(), (TPoint{5, 3}));

    // Tab 6 beyond the right edge becomes the last whole one: first 4.
    Controller->SetActiveStorage(Controller->GetStorage(6));
    // The first index jumps to its goal at once; only ScrollOffset lags behind and is animated
    // towards it.
    EXPECT_EQ(Tabs->FirstVisibleIndex(), 4);
    ASSERT_TRUE(Tabs->AnimationController()->IsAnimating());
    std::vector<Integer> offsets;
    for (Integer tick = 0; tick < 12 && Tabs->AnimationController()->IsAnimating(); ++tick) {
        Advance(10);
        offsets.push_back(info->ScrollOffset().X);
    }
    EXPECT_FALSE(Tabs->AnimationController()->IsAnimating());
    ASSERT_EQ(offsets.size(), 11u) << "ten steps, then the finish";
    // Four tabs are 320 pixels, so each step takes 32: the first lands on -27 and the tenth on
    // -315. The eleventh tick moves nothing and only ends the animation.
    for (Integer step = 0; step < 10; ++step)
        EXPECT_EQ(offsets[size_t(step)], 5 - 32 * (step + 1)) << step;
    EXPECT_EQ(info->ScrollOffset(), (TPoint{5 - 4 * TabWidth, 3})) << "tab 4 at the strip's start";
    EXPECT_TRUE(Button(6)->IsFullyVisible());

    // A tab to the left comes first; a relayout ends a running animation.
    Controller->SetActiveStorage(Controller->GetStorage(1));
    EXPECT_EQ(Tabs->FirstVisibleIndex(), 1);
    Advance(10);
    ASSERT_TRUE(Tabs->AnimationController()->IsAnimating());
    // The new inset makes the control lay itself out in mid-scroll. The offset must land on its
    // goal, 6 - 80 = -74, and not stay between two tabs.
    Tabs->SetTabsOffset({6, 3, 5, 3});
    EXPECT_FALSE(Tabs->AnimationController()->IsAnimating());
    EXPECT_EQ(info->ScrollOffset(), (TPoint{6 - TabWidth, 3}));

    // A finished skin load shows the active tab at once.
    Tabs->SetTabsOffset(Offset);
    ScrollTo(0);
    Controller->SetActiveStorage(Controller->GetStorage(7));
    FinishAnimation();
    // Scrolling through the service leaves the active playlist alone, so the active tab 7 can be
    // put out of sight before the skin message arrives.
    ScrollTo(0);
    ASSERT_FALSE(Button(7)->IsFullyVisible());
    CoreDispatcher()->Send(PYXCoreSkinLoaded, 0, nullptr);
    EXPECT_FALSE(Tabs->AnimationController()->IsAnimating());
    EXPECT_EQ(Tabs->FirstVisibleIndex(), 5);
    EXPECT_TRUE(Button(7)->IsFullyVisible());
}

// Tab 3's part in the strip is painted only while the strip moves.
TEST_F(PYXPlaylistTabsTest, PartlyShownTabsArePaintedOnlyWhileTheStripMoves)
{
    Make(6);
    TTestSurface surface(300, 30);
    // Clears the surface, paints the whole control and tells whether anything but black is at
    // column X of the middle row. Alpha is masked off. The canvas only borrows the surface's DC
    // and lets go of it before it goes out of scope.
    const auto paintedAt = [&](Integer X) {
        std::fill(surface.Bits, surface.Bits + 300 * 30, 0u);
        TCanvas canvas;
        canvas.SetHandle(surface.DC);
        Tabs->Paint(&canvas);
        canvas.SetHandle(0);
        return (surface.Bits[15 * 300 + X] & 0xFFFFFF) != 0;
    };
    EXPECT_TRUE(paintedAt(5 + 200)) << "tab 2";
    // Tab 3 covers 240 to 320, so 50 pixels of it would fit in the strip; at rest they are left
    // unpainted.
    EXPECT_FALSE(paintedAt(5 + 260)) << "tab 3 at rest";
    Tabs->ScrollStep(1);
    Advance(10);
    ASSERT_TRUE(Tabs->AnimationController()->IsAnimating());
    // After one tick the strip has moved 80 / 10 = 8 pixels, so position 270 shows strip pixel
    // 278, still within tab 3.
    EXPECT_TRUE(paintedAt(5 + 270)) << "tab 3 while moving";
    FinishAnimation();
    // Now scrolled by one tab, position 285 is strip pixel 365, in tab 4, which again does not fit
    // whole.
    EXPECT_FALSE(paintedAt(5 + 290 - 5)) << "tab 4 at rest";
}

TEST_F(PYXPlaylistTabsTest, RemovingTheActivePlaylistClearsItsTab)
{
    Make(3, 2);
    ASSERT_EQ(Tabs->ActiveButton(), Button(2));
    Controller->CloseStorage(Controller->GetStorage(2), 0);
    ASSERT_EQ(Tabs->ViewInfo()->Buttons()->Count(), 2);
    EXPECT_EQ(Tabs->ActiveButton(), Button(1)) << "the controller's neighbour";
    // The stacking list is a second list over the same tabs, so it has to lose the closed one too,
    // with the new active tab moved to its end.
    EXPECT_EQ(Tabs->ViewInfo()->ZOrderedButtons()->Count(), 2);
    EXPECT_EQ(Tabs->ViewInfo()->ZOrderedButtons()->GetItem(1), Button(1));
}

TEST_F(PYXPlaylistTabsTest, ClicksActivateCloseAndOpenTheMenuAndTheEmptyStripMovesTheWindow)
{
    Make(3);
    TFakeProvider* player = New<TFakeProvider>(nullptr);
    player->SetName(u"Player");
    Tabs->Bindings()->LinkAdd(player, u"Menu", u"ContextMenu");

    ClickAt(TabAt(1));
    EXPECT_EQ(ActiveIndex(), 1);
    // The menu acts on the active playlist, so the order matters: tab 2 has to be active by the
    // time the menu is shown.
    ClickAt(TabAt(2), TPointerButton::Right);
    EXPECT_EQ(ActiveIndex(), 2) << "a right click activates first";
    ASSERT_EQ(player->Menu->Shown.size(), 1u);
    EXPECT_EQ(player->Menu->Shown[0], mbRight);
    // A middle click closes the playlist under the pointer, although another one is active.
    ClickAt(TabAt(0), TPointerButton::Middle);
    EXPECT_EQ(Names(), u"P1 P2");

    // Past the last tab the press drags the window.
    const TRect before = Scene->BoundsRect();
    // Two tabs are left and end at 5 + 160 = 165, so 250 is empty strip. The point is taken in
    // screen coordinates once, before the drag: At would shift along with the moving window.
    const TPoint grab = At(250);
    MoveTo(grab);
    Press();
    for (Integer step = 1; step <= 4; ++step)
        MoveTo({grab.X + 10 * step, grab.Y + 5 * step});
    Release();
    EXPECT_EQ(Scene->BoundsRect(), RectOffset(before, 40, 20));
    Free(player);
}

TEST_F(PYXPlaylistTabsTest, TheWheelSwitchesPlaylistsAndWithCtrlOnlyScrolls)
{
    Make(6);
    // The rows run in sequence, each from where the last one ended. Turning towards the user, a
    // negative delta, goes forward. In the last row tab 2 is already whole with first index 0, so
    // activating it scrolls nothing.
    struct TCase {
        Integer Delta;
        bool Ctrl;
        Integer Active, First;
    } cases[] = {
        {120, false, 0, 0},   // stops at the first tab
        {-120, false, 1, 0},  // the next playlist
        {-120, true, 1, 1},   // Ctrl: the strip scrolls forward only
        {120, true, 1, 0},
        {-120, false, 2, 0},
    };
    for (const TCase& c : cases) {
        if (c.Ctrl)
            Headless().PressKey(VK_CONTROL);
        MoveTo(At(150));
        Headless().TurnWheel(c.Delta);
        Pump();
        if (c.Ctrl)
            Headless().ReleaseKey(VK_CONTROL);
        // The next row starts with the strip at rest, so one row's scroll cannot run into
        // another's.
        FinishAnimation();
        EXPECT_EQ(ActiveIndex(), c.Active) << c.Delta << c.Ctrl;
        EXPECT_EQ(Tabs->FirstVisibleIndex(), c.First) << c.Delta << c.Ctrl;
    }
    Controller->SetActiveStorage(Controller->GetStorage(5));
    FinishAnimation();
    MoveTo(TabAt(5));
    Headless().TurnWheel(-120);
    Pump();
    EXPECT_EQ(ActiveIndex(), 5) << "stops at the last tab";
}

TEST_F(PYXPlaylistTabsTest, ADoubleClickOnTheEmptyStripAsksForANewPlaylistsName)
{
    Make(2);
    CurrentLocalization()->WriteString(u"MSG", u"1", u"New playlist");
    CurrentLocalization()->WriteString(u"MSG", u"2", u"Name:");
    UnicodeString caption, proposed;
    // The step runs while the dialog is open and stores what it saw for the checks after it. An
    // ASSERT in here leaves only the lambda, not the test.
    Script.Steps = {[&] {
        TNUXInputQueryDialog* dialog = TDialogScript::Modal<TNUXInputQueryDialog>();
        ASSERT_NE(dialog, nullptr);
        caption = dialog->Caption() + u"|" + dialog->Prompt()->Caption();
        proposed = dialog->Edit()->Text();
        // The result is "Typed" alone, so the committed text replaces the proposed name instead of
        // being added to it.
        Headless().CommitText(u"Typed");
        Headless().TypeKey(VK_RETURN);
    }};
    DoubleClickAt(At(250));
    Pump();
    EXPECT_FALSE(Script.RanOut);
    EXPECT_EQ(caption, u"New playlist|Name:");
    EXPECT_TRUE(proposed.starts_with(u"Pls at ")) << StringToUtf8(proposed);
    // Seven characters of "Pls at " and eight of the time.
    EXPECT_EQ(proposed.size(), 15u) << "hh-mm-ss";
    EXPECT_EQ(Names(), u"P0 P1 Typed");
    EXPECT_EQ(ActiveIndex(), 2);

    // Cancelled, nothing is made; on a tab the double click activates it.
    Advance(1000);
    Script.Steps = {[] { Headless().TypeKey(VK_ESCAPE); }};
    // The new step list has to be played from its start; Next still counts the step already run.
    Script.Next = 0;
    // Three tabs now end at 245, so 270 is still empty strip.
    DoubleClickAt(At(270));
    Pump();
    EXPECT_EQ(Names(), u"P0 P1 Typed");
    Advance(1000);
    DoubleClickAt(TabAt(0));
    Pump();
    EXPECT_EQ(ActiveIndex(), 0);
    EXPECT_EQ(Controller->GetStorageCount(), 3);
}

TEST_F(PYXPlaylistTabsTest, DraggingATabPutsItBeforeOrAfterTheTabItIsDroppedOn)
{
    Make(3);
    // The second row undoes the first. Both drops hit the middle of the target, so the direction
    // of the drag decides the side: after a tab to the right, before a tab to the left.
    struct TCase {
        Integer From, To;
        Byte Position;
        const char16_t* Names;
    } cases[] = {{0, 2, ptdAfter, u"P1 P2 P0"}, {2, 0, ptdBefore, u"P0 P1 P2"}};
    for (const TCase& c : cases) {
        MoveTo(TabAt(c.From));
        Press();
        // A move of 20 pixels within the pressed tab does not start sorting; the pointer has to
        // reach another tab.
        MoveTo(TabAt(c.From, 60));
        EXPECT_FALSE(Tabs->IsDragSorting()) << "still on the pressed tab";
        MoveTo(TabAt(c.To));
        ASSERT_TRUE(Tabs->IsDragSorting());
        EXPECT_EQ(Tabs->DropInfo().Button, Button(c.To));
        EXPECT_EQ(Tabs->DropInfo().Position, c.Position);
        const TRect to = Tabs->ViewInfo()->StripToClient(Button(c.To)->Bounds);
        const Integer edge = c.Position == ptdBefore ? to.Left : to.Right;
        // The indicator is six pixels wide and centred on the edge where the tab will go. For tab
        // 2 the right edge is 5 + 240 = 245, so it spans 242 to 248.
        EXPECT_EQ(Tabs->DropInfo().Rect, Rect(edge - 3, to.Top, edge + 3, to.Bottom));
        Release();
        EXPECT_FALSE(Tabs->IsDragSorting());
        EXPECT_EQ(Names(), c.Names);
        Advance(1000);
    }
}

TEST_F(PYXPlaylistTabsTest, HeldInTheEndBandADraggedTabScrollsTheStripEvery200Ms)
{
    Make(6);
    MoveTo(TabAt(0));
    Press();
    MoveTo(TabAt(1));
    ASSERT_TRUE(Tabs->IsDragSorting());
    // The pointer now stays still, so the scrolling has to come from the timer and not from
    // further moves.
    MoveTo(At(290)); // the last 10 pixels of the strip
    Advance(190);
    EXPECT_EQ(Tabs->FirstVisibleIndex(), 0);
    Advance(10);
    EXPECT_EQ(Tabs->FirstVisibleIndex(), 1);
    Advance(200);
    EXPECT_EQ(Tabs->FirstVisibleIndex(), 2);
    Release();
    // With first index 2 the pointer is over strip pixel 445, within tab 5, but that tab is only
    // partly shown and is no drop target, so the order stays.
    EXPECT_EQ(Names(), u"P0 P1 P2 P3 P4 P5") << "released over no tab";
}

// Closing a playlist while its tab is pressed or the drag's target must not
// leave the release with a freed tab.
TEST_F(PYXPlaylistTabsTest, APlaylistClosedDuringATabDragEndsTheDrag)
{
    // The pressed tab and the target; the active playlist, 3, stays.
    for (const Integer closed : {0, 2}) {
        Make(4, 3);
        MoveTo(TabAt(0));
        Press();
        MoveTo(TabAt(2));
        ASSERT_TRUE(Tabs->IsDragSorting());
        // The first round closes the tab under the original press, the second the tab the drag is
        // aimed at. Either one has to end the drag and clear both pointers at once.
        Controller->CloseStorage(Controller->GetStorage(closed), 0);
        EXPECT_FALSE(Tabs->IsDragSorting()) << closed;
        EXPECT_EQ(Tabs->PressedButton(), nullptr);
        EXPECT_EQ(Tabs->DropInfo().Button, nullptr);
        // Taken after the close, so the comparison catches only a move made by the late release.
        const UnicodeString names = Names();
        MoveTo(TabAt(1));
        Release();
        EXPECT_EQ(Names(), names) << closed;
        SkinEngineManager()->UnloadSkin();
        // The skin is gone already, so no tabs follow these closes. The one playlist left becomes
        // tab 0 of the second round, which therefore has five tabs: index 2 is then P1 and the
        // active index 3 is P2.
        while (Controller->GetStorageCount() > 1)
            Controller->CloseStorage(Controller->GetStorage(0), 1);
        Controller->GetStorage(0)->SetName(u"gone");
        Advance(1000);
    }
}

TEST_F(PYXPlaylistTabsTest, FilesDroppedByFifthsGoBeforeIntoOrAfterATab)
{
    Make(2);
    Controller->SetActiveStorage(Controller->GetStorage(1));
    // Tab 0 is 80 wide: its first 16 pixels are before it, its last 16 after.
    struct TCase {
        Integer Tab, DX; // tab -1: the strip past every tab
        const char16_t* Names;
        Integer Active;
    } cases[] = {
        {0, 8, u"Road Songs P0 P1", 0},                      // before P0; the new playlist is active
        {2, 40, u"Road Songs P0 P1", 2},                     // into P1
        {2, 75, u"Road Songs P0 P1 Road Songs", 3},          // after the last tab
        {-1, 0, u"Road Songs P0 P1 Road Songs Road Songs", 4}, // past every tab
    };
    for (const TCase& c : cases) {
        // The last drop may have activated a tab and set the strip moving, and TabAt is right only
        // for the position it was computed at.
        FinishAnimation();
        // By the last row the strip has scrolled by one tab to show tab 3, which ends at 245, so
        // 285 is past every tab.
        const TPoint at = c.Tab >= 0 ? TabAt(c.Tab, c.DX) : At(285);
        EXPECT_NE(DropFiles(at, {u"/music/Road Songs"}), 0u);
        Pump();
        EXPECT_EQ(Names(), c.Names);
        EXPECT_EQ(ActiveIndex(), c.Active);
        EXPECT_TRUE(IsEmptyRect(Tabs->DropInfo().Rect)) << "the indicator goes with the drop";
    }
    // What a playlist view drags goes in without activating.
    FinishAnimation();
    // Between begin and end the drop counts as coming from a playlist view. The files go into tab
    // 2 while tab 4 stays active, unlike the same drop from outside above.
    PlaylistDragBegin(Controller->GetStorage(2), nullptr);
    EXPECT_NE(DropFiles(TabAt(2, 40), {u"/music/Road Songs"}), 0u);
    PlaylistDragEnd();
    EXPECT_EQ(ActiveIndex(), 4);
    EXPECT_EQ(Controller->GetStorageCount(), 5);

    // A read-only playlist refuses files dropped into it.
    Controller->GetStorage(4)->SetReadOnly(true);
    // The middle fifths mean into the tab, so the refusal must be the effect 0, with no playlist
    // made instead.
    EXPECT_EQ(DropFiles(TabAt(4, 40), {u"/music/Road Songs"}), 0u);
    EXPECT_EQ(Controller->GetStorageCount(), 5);
}

TEST_F(PYXPlaylistTabsTest, ATouchPanMovesTheStripAndSnapsToAWholeTab)
{
    Make(8);
    const POINT start = ToPOINT(TabAt(2));
    Headless().TouchDown(1, start);
    Pump();
    bool moved = false;
    for (Integer step = 1; step <= 6; ++step) {
        Headless().TouchMove(1, POINT{start.x - 25 * step, start.y});
        Pump();
        // 5 - ScrollOffset().X is how far the strip has scrolled; a remainder by 80 means it
        // stands between two tabs. One such moment is enough, since some moves may land on a whole
        // tab.
        moved = moved || (Tabs->IsPanning() && (5 - Tabs->ViewInfo()->ScrollOffset().X) % TabWidth != 0);
    }
    // The finger lifts where the last move left it, 150 pixels or nearly two tabs from the start.
    // The test asks only for some whole tab after the first, not for a certain one.
    Headless().TouchUp(1, POINT{start.x - 150, start.y});
    Pump();
    EXPECT_TRUE(moved) << "the strip follows the finger between whole tabs";
    EXPECT_FALSE(Tabs->IsPanning());
    EXPECT_GT(Tabs->FirstVisibleIndex(), 0);
    EXPECT_EQ(Tabs->ViewInfo()->ScrollOffset().X, 5 - TabWidth * Tabs->FirstVisibleIndex());
}

TEST_F(PYXPlaylistTabsTest, TheHintNamesThePlaylistAndTheServicesScroll)
{
    Make(6);
    Controller->GetStorage(1)->SetReadOnly(true);
    MoveTo(TabAt(1));
    UnicodeString hint;
    Tabs->GetHint(hint);
    // The hint has the name on its first line and the statistics after the line break. The lock
    // mark here is a word, unlike the caption's star.
    const size_t br = hint.find(u"\r\n");
    ASSERT_NE(br, UnicodeString::npos);
    EXPECT_EQ(hint.substr(0, br), u"P1 [Locked]");
    EXPECT_TRUE(hint.substr(br + 2).starts_with(u"0 / ")) << "the statistics";
    // Point (3, 1) is inside the control but within the insets, so it is over no tab and the hint
    // is emptied rather than left from before.
    MoveTo(At(3, 1));
    Tabs->GetHint(hint);
    EXPECT_EQ(hint, u"");

    CurrentLocalization()->WriteString(u"Actions", u"Tabs.ScrollUp", u"Next tabs");
    // One pin answers for several interfaces: the scroll-up pin gives the action, its hint and its
    // accessibility.
    const auto up = Service<IPYXBindingServiceAction>(PYXPinScrollUp);
    const auto down = Service<IPYXBindingServiceAction>(PYXPinScrollDown);
    const auto upHint = Service<IPYXBindingServiceHint>(PYXPinScrollUp);
    const auto upAccess = Service<IPYXBindingServiceActionAccessibility>(PYXPinScrollUp);
    const auto downAccess = Service<IPYXBindingServiceActionAccessibility>(PYXPinScrollDown);
    const auto scrolling = Service<IPYXBindingServiceActionScroll>(PYXPinScrolling);
    ASSERT_TRUE(up && down && upHint && upAccess && downAccess && scrolling);
    EXPECT_EQ(upHint->GetHint(), u"Next tabs");
    EXPECT_TRUE(upAccess->IsAccessible()) << "the last tab is not whole";
    EXPECT_FALSE(downAccess->IsAccessible()) << "the first tab is whole";
    // Scrolling up raises the first index, towards the last tab; scrolling down lowers it.
    up->Execute();
    FinishAnimation();
    EXPECT_EQ(Tabs->FirstVisibleIndex(), 1);
    EXPECT_TRUE(downAccess->IsAccessible());
    Integer max, min, page, line, position;
    scrolling->ScrollInfoGet(max, min, page, line, position);
    // Six tabs, three to a page, one to a line. The position is the first visible index, so the
    // largest useful one is 6 - 3 = 3, which the next call sets.
    EXPECT_EQ((std::vector<Integer>{max, min, page, line, position}), (std::vector<Integer>{6, 0, 3, 1, 1}));
    scrolling->ScrollInfoSet(3);
    EXPECT_FALSE(Tabs->AnimationController()->IsAnimating());
    EXPECT_EQ(Tabs->FirstVisibleIndex(), 3);
    EXPECT_FALSE(upAccess->IsAccessible()) << "the last tab is whole now";
    down->Execute();
    FinishAnimation();
    EXPECT_EQ(Tabs->FirstVisibleIndex(), 2);

    // The control's own background frame follows its pin.
    TFakeProvider* player = New<TFakeProvider>(nullptr);
    player->SetName(u"Player");
    // Set before the link is added, so the 2 must be read by linking itself. The later change to 1
    // reaches the control through Notify.
    player->State->Value = 2;
    Tabs->Bindings()->LinkAdd(player, u"State", PYXPinSkinDrawingState);
    EXPECT_EQ(Tabs->SkinDrawingState(), 2);
    player->State->Value = 1;
    player->Notify(u"State");
    EXPECT_EQ(Tabs->SkinDrawingState(), 1);
    Free(player);
}

} // namespace
} // namespace v3
