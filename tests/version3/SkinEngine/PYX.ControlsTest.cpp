// The skin control base: constraints from the skin, placing and painting in
// a container, clicks by the drag threshold, context menus by button, hint
// sources, pins, focus, visibility and the control list's shared controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/classes/Units.h"
#include "tests/platform/vcl/FormTestSupport.h"
#include "tests/support/TestOwned.h"
#include "tests/version3/SkinEngine/PYX.ControlsTestSupport.h"
#include "version3/Controls/NUX.PopupMenu.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.XML.h"
#include "version3/SkinEngine/PYX.Schema.h"

namespace v3 {

// A control whose style and capabilities a test sets, and that tells when
// it is gone.
class TPYXTestControl : public TPYXControl {
    DECLARE_CLASS(TPYXTestControl, TPYXControl)
public:
    using TPYXControl::SetMouseCapabilities;
    using TPYXControl::SetStyle;
    explicit TPYXTestControl(TComponent* AOwner) : TPYXControl(AOwner) {}
    // The flag belongs to the test, not the control, so it can still be read after the control is
    // gone. It must outlive the control.
    ~TPYXTestControl() override
    {
        if (Freed)
            *Freed = true;
    }
    // Counts the click and still passes it to the base class, which runs the linked action. The
    // click test relies on both effects.
    void Click() override
    {
        ++Clicks;
        TPYXControl::Click();
    }
    // Does not call the base class, so a double click leaves only this count behind.
    void DblClick() override { ++DoubleClicks; }
    void MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) override
    {
        ++Presses;
        TPYXControl::MouseDown(AButton, AShift, X, Y);
    }
    Integer Clicks = 0;
    Integer DoubleClicks = 0;
    Integer Presses = 0;
    bool* Freed = nullptr;
};
IMPLEMENT_CLASS(TPYXTestControl)

// Records where it would pop up instead of running a menu loop.
class TRecordingPopupMenu : public TPopupMenu {
    DECLARE_CLASS(TRecordingPopupMenu, TPopupMenu)
public:
    using TPopupMenu::TPopupMenu;
    // Keeps the screen point it is given, so a test can compare the place as well as the fact that
    // the menu was asked for.
    void Popup(Integer X, Integer Y) override { Shown.push_back({X, Y}); }
    std::vector<TPoint> Shown;
};
IMPLEMENT_CLASS(TRecordingPopupMenu)

namespace {

// Each test gets a borderless scene of 300 by 200 at screen point 100,100, with one container that
// fills it. Container and scene client coordinates are therefore the same, and a screen point is
// the client point plus 100 on both axes.
class PYXControlsTest : public TFormsTest {
protected:
    void SetUp() override
    {
        TFormsTest::SetUp();
        // The units must run before the host, provider and controls are made, and TearDown stops
        // them only after all of these are gone.
        StartUnits({&NUXClassesLinksUnit, &PYXBindingUnit, &PYXLayoutUnit});
        Host = std::make_unique<TPYXTestHost>(TRect{100, 100, 400, 300});
        Provider = New<TFakeProvider>(nullptr);
        Container = Host->AddContainer();
        Host->Realign();
        // The drag threshold is a setting of the whole program, so it is kept here and put back in
        // TearDown for the tests that follow.
        SavedThreshold = Mouse.DragThreshold();
    }
    void TearDown() override
    {
        Mouse.SetDragThreshold(SavedThreshold);
        // The host goes before the provider, so the layout is taken down while the provider its
        // controls are linked to still exists.
        Host.reset();
        Free(Provider);
        TFormsTest::TearDown();
        StopUnits();
    }

    // A control at R with a skin of R's size.
    TPYXTestControl* Add(const TRect& R = {10, 10, 50, 30})
    {
        // The skin's size is the control's least size. Giving it R's size means the control stands
        // exactly at R, but a test that wants it smaller must shrink the skin first.
        auto* control = Host->AddControl<TPYXTestControl>(Container, R);
        control->Skin()->SetSize(R.Width(), R.Height());
        return control;
    }
    void Link(TPYXControl* AControl, const UnicodeString& ASourcePin, const UnicodeString& ATargetPin)
    {
        AControl->Bindings()->LinkAdd(Provider, ASourcePin, ATargetPin);
    }

    std::unique_ptr<TPYXTestHost> Host;
    TFakeProvider* Provider = nullptr;
    TPYXLayoutContainer* Container = nullptr;
    Integer SavedThreshold = 0;
};

TEST_F(PYXControlsTest, ConstraintsFollowTheSkinsFrame)
{
    struct TCase {
        TSize Skin;
        bool Fixed;
        TPYXConstraints Want;
    };
    // The skin's size becomes the minimum, and csFixedSize makes it the maximum too. A maximum of
    // 0 sets no limit: a skin of 30 by 20 without the style gives 30, 20, 0, 0, and such a control
    // may still grow.
    const TCase cases[] = {
        {{0, 0}, false, {0, 0, 0, 0}},
        {{0, 0}, true, {0, 0, 0, 0}},
        {{30, 20}, false, {30, 20, 0, 0}},
        {{30, 20}, true, {30, 20, 30, 20}},
    };
    for (const TCase& c : cases) {
        TOwned<TPYXTestControl> control(New<TPYXTestControl>(nullptr));
        control->SetStyle(c.Fixed ? TPYXControlStyle{csFixedSize} : TPYXControlStyle{});
        control->Skin()->SetSize(c.Skin.cx, c.Skin.cy);
        TPYXConstraints got;
        control->GetConstraints(got);
        EXPECT_EQ(got.MinWidth, c.Want.MinWidth);
        EXPECT_EQ(got.MinHeight, c.Want.MinHeight);
        EXPECT_EQ(got.MaxWidth, c.Want.MaxWidth);
        EXPECT_EQ(got.MaxHeight, c.Want.MaxHeight);
    }
}

TEST_F(PYXControlsTest, PlacedInsideTheContainerAndFollowingIt)
{
    TPYXTestControl* control = Add({10, 10, 50, 30});
    EXPECT_EQ(control->Bounds(), (TRect{10, 10, 50, 30}));
    // Anchored at the right, it follows the container's width.
    Host->Scene()->Invalidated.clear();
    control->PlaceInfo()->SetAnchors(TAnchors{akRight, akTop});
    // The margins run left, top, right, bottom. With the right anchor the right edge is 300 - 5 =
    // 295 and the left edge 295 - 40 = 255; the left margin plays no part.
    control->PlaceInfo()->SetMargins({0, 10, 5, 0});
    EXPECT_EQ(control->Bounds(), (TRect{255, 10, 295, 30}));
    // Both the area it left and the new one are repainted.
    const auto& invalidated = Host->Scene()->Invalidated;
    EXPECT_NE(std::find(invalidated.begin(), invalidated.end(), TRect{10, 10, 50, 30}), invalidated.end());
    EXPECT_NE(std::find(invalidated.begin(), invalidated.end(), TRect{255, 10, 295, 30}), invalidated.end());
    // In a scene 200 wide the right edge becomes 200 - 5 = 195 and the left edge 155. The
    // container takes the new width only at Realign.
    Host->Scene()->SetBounds(100, 100, 200, 200);
    Host->Realign();
    EXPECT_EQ(control->Bounds(), (TRect{155, 10, 195, 30}));
    // The skin decides the least size.
    control->Skin()->SetSize(60, 30);
    // Changed makes the control take up the skin's new size. The minimum of 60 by 30 now outweighs
    // the stored 40 by 20: the right edge stays at 195, so the left moves to 135, and the bottom
    // goes down to 10 + 30 = 40.
    control->Skin()->Changed();
    EXPECT_EQ(control->Bounds(), (TRect{135, 10, 195, 40}));
    // Writes the skin's size into the stored place, so the two agree again.
    control->AdjustToSkin();
    EXPECT_EQ(control->PlaceInfo()->Size(), (TSize{60, 30}));
}

TEST_F(PYXControlsTest, AReadPlaceMovesTheControlOnceToWhereItsFieldsPutIt)
{
    struct TCase {
        const char* Place;
        TRect Want;
    };
    // The anchors run left, top, right, bottom, like the margins. In the third row all four are
    // set, so the margins alone give the place and the size of 0,0 is not used: right 300 - 50 =
    // 250, bottom 200 - 100 = 100. The last row describes the place the control already has.
    const TCase cases[] = {
        {R"(anchors="1,1,0,0" margins="30,40,0,0" Size="60,30")", {30, 40, 90, 70}},
        {R"(anchors="0,1,1,0" margins="0,10,5,0" Size="40,20")", {255, 10, 295, 30}},
        {R"(anchors="1,1,1,1" margins="10,10,50,100" Size="0,0")", {10, 10, 250, 100}},
        {R"(anchors="1,1,0,0" margins="10,10,0,0" Size="40,20")", {10, 10, 50, 30}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Place);
        TPYXTestControl* control = Add({10, 10, 50, 30});
        TNUXXMLDocument document;
        document.LoadFromString(std::string(R"(<p><property name="PlaceInfo" )") + c.Place + "/></p>");
        // Drops the repaint requests made by Add, so the loop below sees only those of the read.
        Host->Scene()->Invalidated.clear();
        TPYXSchema schema;
        schema.LoadObjectProperties(control, document.Nodes(0));
        // A control moved field by field would leave a third rectangle here. In the first row, new
        // margins with the old size would give 30,40,70,60.
        EXPECT_EQ(control->Bounds(), c.Want);
        // Both the area left and the new one are repainted, no area between.
        for (const TRect& r : Host->Scene()->Invalidated)
            EXPECT_TRUE((r == TRect{10, 10, 50, 30} || r == c.Want)) << r.Left << "," << r.Top;
        // Set after the read, a field moves it at once.
        control->PlaceInfo()->SetAnchors(TAnchors{akLeft, akTop});
        control->PlaceInfo()->SetMargins({1, 2, 0, 0});
        // The skin is 40 by 20 and sets no maximum, so the control can take the larger 50 by 30.
        control->PlaceInfo()->SetSize({50, 30});
        EXPECT_EQ(control->Bounds(), (TRect{1, 2, 51, 32}));
    }
}

TEST_F(PYXControlsTest, ALeftReleaseNearerThanTheDragThresholdClicks)
{
    Mouse.SetDragThreshold(4);
    TPYXTestControl* control = Add({10, 10, 50, 30});
    Link(control, u"Action", u"Action");
    struct TCase {
        TMouseButton Button;
        TPoint Release;
        bool Clicks;
    };
    // Every press is at 20,20. The release at 18,18 still clicks although its offsets add up to 4,
    // so the two axes are not summed. A distance equal to the threshold is already a drag.
    const TCase cases[] = {
        {mbLeft, {23, 20}, true},   // 3 to the right
        {mbLeft, {24, 20}, false},  // 4
        {mbLeft, {20, 16}, false},  // 4 up
        {mbLeft, {18, 18}, true},   // 2 and 2
        {mbRight, {20, 20}, false}, // not the left button
    };
    for (const TCase& c : cases) {
        control->Clicks = 0;
        // The provider and its count live through all rows, so each row compares with the count at
        // its start.
        const Integer executed = Provider->Action->Executed;
        Host->MouseDown(c.Button, {20, 20});
        Host->MouseMove(c.Release);
        Host->MouseUp(c.Button, c.Release);
        EXPECT_EQ(control->Clicks, c.Clicks ? 1 : 0) << c.Release.X << "," << c.Release.Y;
        EXPECT_EQ(Provider->Action->Executed - executed, c.Clicks ? 1 : 0);
    }
    // A release outside the control's rectangle never clicks.
    control->Skin()->SetSize(0, 0);
    // With an empty skin the control can shrink to 2 by 2 and covers only the pixels 10 and 11 on
    // each axis. The release at 12,12 is one pixel from the press, well under the threshold, so
    // only the rectangle can refuse the click.
    control->PlaceInfo()->SetSize({2, 2});
    control->Clicks = 0;
    Host->MouseDown(mbLeft, {11, 11});
    Host->MouseUp(mbLeft, {12, 12});
    EXPECT_EQ(control->Clicks, 0);
}

TEST_F(PYXControlsTest, ADoubleClickGoesToDblClickOnlyWhereTheControlTakesIt)
{
    TPYXTestControl* control = Add();
    // The control does not yet have mcDoubleClick, so the host delivers the second press as an
    // ordinary MouseDown.
    Host->MouseDown(mbLeft, {20, 20}, TShiftState{ssLeft, ssDouble});
    EXPECT_EQ(control->Presses, 1);
    EXPECT_EQ(control->DoubleClicks, 0);
    Host->MouseUp(mbLeft, {20, 20});
    // With the capability added, the same press goes to DblClick instead. Presses stays at 1, and
    // no capture is left that would make the control look pressed.
    control->SetMouseCapabilities({mcLeft, mcRight, mcDoubleClick});
    Host->MouseDown(mbLeft, {20, 20}, TShiftState{ssLeft, ssDouble});
    EXPECT_EQ(control->Presses, 1);
    EXPECT_EQ(control->DoubleClicks, 1);
    EXPECT_FALSE(control->GetPressed());
}

TEST_F(PYXControlsTest, ContextMenusByButton)
{
    enum TSource { Popup, MenuForLeft, ContextAction };
    struct TCase {
        TSource Source;
        TMouseButton Button;
        bool Shown;
    };
    // Each source is tried with the button it answers to and with the other one. A popup menu and
    // a linked action react to the right button, while a menu service decides for itself through
    // MenuCanShow.
    const TCase cases[] = {
        {Popup, mbRight, true},          {Popup, mbLeft, false},
        {MenuForLeft, mbLeft, true},     {MenuForLeft, mbRight, false},
        {ContextAction, mbRight, true},  {ContextAction, mbLeft, false},
    };
    for (const TCase& c : cases) {
        TPYXTestControl* control = Add();
        TOwned<TRecordingPopupMenu> popup(New<TRecordingPopupMenu>(nullptr));
        // The fake menu allows the right button by default. Allowing only the left one shows that
        // the service's answer counts, not a fixed button.
        Provider->Menu->Allowed = {mbLeft};
        Provider->Menu->Shown.clear();
        const Integer executed = Provider->Action->Executed;
        if (c.Source == Popup)
            control->SetPopupMenu(popup.get());
        else if (c.Source == MenuForLeft)
            Link(control, u"Menu", u"ContextMenu");
        else
            Link(control, u"Action", u"ContextMenu");
        // The click at client point 20,20 reaches the menus as screen point 120,120, since the
        // scene stands at 100,100.
        Host->Click({20, 20}, c.Button);
        // Each source leaves its own trace, and any trace counts as shown. A menu opened by the
        // wrong source would therefore fail the rows that expect none.
        const bool shown = !popup->Shown.empty() || !Provider->Menu->Shown.empty() ||
                           Provider->Action->Executed != executed;
        EXPECT_EQ(shown, c.Shown) << int(c.Source) << " " << int(c.Button);
        if (c.Shown && c.Source == Popup) {
            EXPECT_EQ(popup->Shown[0], (TPoint{120, 120}));
        }
        if (c.Shown && c.Source == MenuForLeft) {
            EXPECT_EQ(Provider->Menu->ShownAt, (TPoint{120, 120}));
        }
        // Frees the control before the popup menu it may point to, and clears the place so that
        // the next row's control is the one hit.
        Free(control);
    }
}

TEST_F(PYXControlsTest, AFreedPopupMenuIsForgotten)
{
    TPYXTestControl* control = Add();
    auto* popup = New<TRecordingPopupMenu>(nullptr);
    control->SetPopupMenu(popup);
    Free(popup);
    // The control must drop its pointer when the menu dies, or the next right click would use a
    // freed object. With its only source gone it has no menu to show.
    EXPECT_EQ(control->PopupMenu(), nullptr);
    EXPECT_FALSE(control->CanShowContextMenu(mbRight));
}

TEST_F(PYXControlsTest, HintSourcesInTheirOrder)
{
    // Each case adds one more source above the ones before it.
    TPYXTestControl* control = Add();
    // Starts with old text to show that GetHint empties the string when there is no source, rather
    // than leaving it alone.
    UnicodeString hint = u"stale";
    control->GetHint(hint);
    EXPECT_EQ(hint, u"");

    Provider->Menu->Hint = u"menu";
    Link(control, u"Menu", u"ContextMenu");
    control->GetHint(hint);
    EXPECT_EQ(hint, u"menu");

    TOwned<TNUXPopup> popup(New<TNUXPopup>(nullptr));
    popup->SetHint(u"popup");
    control->SetPopupMenu(popup.get());
    control->GetHint(hint);
    EXPECT_EQ(hint, u"popup");

    Provider->Action->Hint = u"action";
    Link(control, u"Action", u"Action");
    control->GetHint(hint);
    EXPECT_EQ(hint, u"action");

    Provider->Text->Value = u"text";
    Link(control, u"Text", u"Hint");
    control->GetHint(hint);
    EXPECT_EQ(hint, u"text");
    // The popup is freed when the test ends, but the control lives until TearDown, so the two are
    // parted here.
    control->SetPopupMenu(nullptr);
}

TEST_F(PYXControlsTest, PinsCarryTheirKindsAndDriveEnabledAndVisible)
{
    TPYXTestControl* control = Add();
    TNUXStringList pins;
    struct TPins : TPYXControlBindings {
        using TPYXControlBindings::EnumPins;
    };
    static_cast<TPins*>(control->Bindings())->EnumPins(&pins);
    ASSERT_EQ(pins.Count(), 5);
    // The pins are expected in alphabetical order, so index 1 is "Action". It alone has kind 1;
    // the other four have kind 0.
    const char16_t* names[] = {u"Accessibility", u"Action", u"ContextMenu", u"Hint", u"Visibility"};
    for (Integer i = 0; i < 5; ++i) {
        EXPECT_EQ(pins.GetString(i), names[i]);
        EXPECT_EQ(TPYXControlBindings::PinKind(&pins, i), i == 1 ? 1 : 0);
    }

    Link(control, u"Action", u"Action");
    Provider->Action->Accessible = false;
    // Changing a fake's value tells nobody. The control reads it again only after the provider
    // announces the pin.
    Provider->Notify(u"Action");
    EXPECT_FALSE(control->Enabled());
    // "Accessibility" comes first when it has a value.
    Provider->Flashing->Value = true;
    // The action still says it is not accessible, so the control can only become enabled if the
    // "Accessibility" pin outranks it.
    Link(control, u"Flashing", u"Accessibility");
    Provider->Notify(u"Flashing");
    EXPECT_TRUE(control->Enabled());

    // The target pin is written in lower case on purpose: "visibility" must find the pin
    // "Visibility".
    Link(control, u"Visible", u"visibility");
    Provider->Visible->Value = false;
    Provider->Notify(u"Visible");
    EXPECT_FALSE(control->Visible());
    // A disabled control takes no click.
    Provider->Flashing->Value = false;
    Provider->Notify(u"Flashing");
    // The control is shown again, so that the refused click below is due to its being disabled and
    // not to its being hidden.
    Provider->Visible->Value = true;
    Provider->Notify(u"Visible");
    const Integer executed = Provider->Action->Executed;
    Host->Click({20, 20});
    EXPECT_EQ(Provider->Action->Executed, executed);
}

TEST_F(PYXControlsTest, HidingRepaintsTheOldAreaOnce)
{
    TPYXTestControl* control = Add({10, 10, 50, 30});
    Host->Scene()->Invalidated.clear();
    control->SetVisible(false);
    const auto& invalidated = Host->Scene()->Invalidated;
    EXPECT_NE(std::find(invalidated.begin(), invalidated.end(), TRect{10, 10, 50, 30}), invalidated.end());
    Host->Scene()->Invalidated.clear();
    // The control is hidden already, so neither hiding it again nor invalidating it may ask for a
    // repaint.
    control->SetVisible(false);
    control->Invalidate();
    EXPECT_TRUE(Host->Scene()->Invalidated.empty());
    EXPECT_EQ(Host->ControlAt({20, 20}), nullptr);
}

TEST_F(PYXControlsTest, ScreenCoordinatesNeedAContainer)
{
    TOwned<TPYXTestControl> detached(New<TPYXTestControl>(nullptr));
    // Without a container there is no scene to convert by, and the answer is -1,-1.
    EXPECT_EQ(detached->ScreenToClient({150, 150}), (TPoint{-1, -1}));
    TPYXTestControl* control = Add({10, 10, 50, 30});
    const TPoint origin = Host->Scene()->ClientToScreen({0, 0});
    // The control's corner is at 10,10 in the scene, so its point 1,2 is the scene's 11,12.
    EXPECT_EQ(control->ClientToScreen({1, 2}), (TPoint{origin.X + 11, origin.Y + 12}));
    EXPECT_EQ(control->ScreenToClient({origin.X + 11, origin.Y + 12}), (TPoint{1, 2}));
    EXPECT_EQ(control->GetScreenRect(), (TRect{origin.X + 10, origin.Y + 10, origin.X + 50, origin.Y + 30}));
    // Puts the mouse 15,17 into the scene, which is 15 - 10 = 5 and 17 - 10 = 7 within the
    // control.
    MoveTo({origin.X + 15, origin.Y + 17});
    EXPECT_EQ(control->GetMouseClientPos(), (TPoint{5, 7}));
}

TEST_F(PYXControlsTest, FocusOnlyForUsableFocusableControls)
{
    enum TRefusal { None, Disabled, Hidden, NotFocusable, Detached };
    // Each round breaks one condition and leaves the others met, so a refusal can have only that
    // cause. The last round breaks none and must get the focus.
    for (TRefusal refusal : {Disabled, Hidden, NotFocusable, Detached, None}) {
        TPYXTestControl* control = Add();
        control->SetStyle(refusal == NotFocusable ? TPYXControlStyle{} : TPYXControlStyle{csFocusable});
        control->SetEnabled(refusal != Disabled);
        control->SetVisible(refusal != Hidden);
        if (refusal == Detached)
            control->SetContainer(nullptr);
        control->SetFocused(true);
        EXPECT_EQ(control->GetFocused(), refusal == None) << int(refusal);
        if (refusal == None) {
            // Hiding it later drops the focus at the next check.
            control->SetVisible(false);
            control->SetContainer(nullptr);
            EXPECT_FALSE(control->GetFocused());
        }
        Free(control);
    }
}

TEST_F(PYXControlsTest, FreeingAContainerLeavesSharedControlsDetached)
{
    bool ordinaryFreed = false, sharedFreed = false;
    TPYXTestControl* ordinary = Add();
    ordinary->Freed = &ordinaryFreed;
    TPYXTestControl* shared = Add({60, 10, 80, 30});
    shared->SetStyle({csSingleton});
    shared->Freed = &sharedFreed;
    EXPECT_EQ(shared->Index(), 1);
    shared->SetIndex(0);
    EXPECT_EQ(shared->Index(), 0);
    // An index beyond the list is ignored. Were it cut to the last place, the index would be 1
    // here.
    shared->SetIndex(5);
    EXPECT_EQ(shared->Index(), 0);

    // The container frees its ordinary controls but only lets go of a csSingleton one, which then
    // has no container and index -1. The test must free that control itself.
    Free(Container);
    EXPECT_TRUE(ordinaryFreed);
    EXPECT_FALSE(sharedFreed);
    EXPECT_EQ(shared->Container(), nullptr);
    EXPECT_EQ(shared->Index(), -1);
    Free(shared);
    EXPECT_TRUE(sharedFreed);
}

TEST_F(PYXControlsTest, ControlsOfNestedItemsAreHitFirst)
{
    TPYXTestControl* below = Add({0, 0, 100, 100});
    TPYXLayoutContainer* inner = Host->AddContainer(laTop, Container);
    inner->SetSizeMinimal({0, 50});
    // The nested container gets its area at the top, 50 high, only now. It has to be laid out
    // before the next control is placed in it.
    Host->Realign();
    auto* above = Host->AddControl<TPYXTestControl>(inner, {0, 0, 40, 40});
    EXPECT_EQ(Host->ControlAt({10, 10}), above);
    // The point 60,10 lies in the nested container but right of its control, so the hit falls
    // through to the control of the outer container.
    EXPECT_EQ(Host->ControlAt({60, 10}), below);
    // A disabled control is passed over, and the one beneath it is hit.
    above->SetEnabled(false);
    EXPECT_EQ(Host->ControlAt({10, 10}), below);
}

TEST_F(PYXControlsTest, PaintingDrawsTheSkinAtTheControlsPlace)
{
    TPYXTestControl* control = Add({10, 10, 20, 20});
    TOwned<TBitmap> picture(New<TBitmap>());
    picture->SetPixelFormat(pf32bit);
    picture->SetSize(10, 10);
    for (Integer y = 0; y < 10; ++y) {
        // The fields of TRGBQuad run blue, green, red, reserved, so each pixel becomes red with
        // the last byte at 255.
        auto* row = static_cast<TRGBQuad*>(picture->ScanLine(y));
        for (Integer x = 0; x < 10; ++x)
            row[x] = TRGBQuad{0, 0, 255, 255};
    }
    control->Skin()->LoadFromBitmap(picture.get());
    TOwned<TBitmap> canvas(New<TBitmap>());
    canvas->SetPixelFormat(pf32bit);
    canvas->SetSize(60, 60);
    Host->Layout()->Paint(canvas->Canvas());
    const auto pixel = [&](Integer X, Integer Y) { return static_cast<TRGBQuad*>(canvas->ScanLine(Y))[X]; };
    EXPECT_EQ(pixel(15, 15).rgbRed, 255);
    EXPECT_EQ(pixel(10, 10).rgbRed, 255);
    // The control covers the pixels 10 to 19. Those at 9 and 20 lie just outside and must stay
    // unpainted.
    EXPECT_EQ(pixel(9, 15).rgbRed, 0);
    EXPECT_EQ(pixel(20, 15).rgbRed, 0);
}

TEST_F(PYXControlsTest, AttachedBeforeTheLayoutRunsAControlKeepsItsStoredPlace)
{
    // As a skin loads: the container has no area yet when its controls come.
    TPYXLayoutContainer* loading = Host->AddContainer(laRight);
    loading->SetSizeMinimal({100, 0});
    auto* control = Host->AddControl<TPYXTestControl>(loading, {30, 40, 70, 60});
    // An unlaid container has no width to fit the control into, so the margins must stay as stored
    // and not be pulled to zero.
    EXPECT_EQ(control->PlaceInfo()->Margins(), (TRect{30, 40, 0, 0}));
    Host->Realign();
    // The container takes the rightmost 100 of 300 pixels and starts at 200, so the left edge is
    // 200 + 30 = 230.
    EXPECT_EQ(control->Bounds(), (TRect{230, 40, 270, 60}));
    // Once laid out, a control that sticks out is pulled back in.
    auto* outside = Host->AddControl<TPYXTestControl>(loading, {90, 0, 130, 20});
    // The control would end at 90 + 40 = 130 in a container 100 wide. It is moved back by 30, so
    // its margin is 60 and its left edge 200 + 60 = 260.
    EXPECT_EQ(outside->PlaceInfo()->Margins().Left, 60);
    EXPECT_EQ(outside->Bounds(), (TRect{260, 0, 300, 20}));
}

} // namespace
} // namespace v3
