// The scene input controller on the headless desktop: pointer, keyboard,
// wheel and touch input given as a user gives it reaches the right skin
// control; one focus, hover and capture for the whole program; Tab order
// through containers and docked layouts; hints; drops.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/classes/Units.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/vcl/Docking.h"
#include "platform/ole/DragDrop.h"
#include "platform/win/ClipboardFormats.h"
#include "platform/win/Input.h"
#include "platform/win/headless/HeadlessBackend.h"
#include "tests/platform/vcl/FormTestSupport.h"
#include "tests/support/TestOwned.h"
#include "tests/version3/SkinEngine/PYX.ControlsTestSupport.h"
#include "tests/version3/SkinEngine/PYX.LayoutItemsTestSupport.h"
#include "tests/version3/SkinEngine/PYX.SceneControllerTestSupport.h"
#include "version3/Bridge/Bridge.Desktop.h"
#include "version3/Controls/NUX.Controls.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.Threading.h"
#include "version3/SkinEngine/PYX.Manager.Theme.h"
#include "version3/SkinEngine/PYX.Scene.Controller.h"

namespace v3 {

// Logs what the controller gives it, in control coordinates.
class TPYXInputTestControl : public TPYXControl {
    DECLARE_CLASS(TPYXInputTestControl, TPYXControl)
public:
    using TPYXControl::SetMouseCapabilities;
    using TPYXControl::SetStyle;
    explicit TPYXInputTestControl(TComponent* AOwner) : TPYXControl(AOwner) {}

    void GetHint(UnicodeString& AText) override { AText = Hint; }
    // A double click is logged but not passed to the base class, unlike presses and releases, so
    // the log entry is all that comes of it here.
    void DblClick() override { Log.push_back("dbl"); }
    void MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) override
    {
        // The word double appears only when the shift state carries ssDouble, so the second press
        // of a quick pair at 5,5 reads "down L double 5,5" and an ordinary one "down L 5,5".
        Log.push_back(std::string("down ") + Button(AButton) + (AShift.Contains(ssDouble) ? " double" : "") + " " +
                      Point(X, Y));
        TPYXControl::MouseDown(AButton, AShift, X, Y);
    }
    void MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) override
    {
        Log.push_back(std::string("up ") + Button(AButton) + " " + Point(X, Y));
        // The base class runs last and no member is touched after it, so this stays valid even if
        // handling the release ends with the control being freed, as a menu command may do.
        TPYXControl::MouseUp(AButton, AShift, X, Y);
    }
    void MouseEnter() override { Log.push_back("enter"); }
    void MouseLeave() override { Log.push_back("leave"); }
    void KeyDown(Word& AKey, TShiftState) override { Log.push_back("key " + std::to_string(AKey)); }
    // The character is narrowed to one byte, so the log is exact for ASCII input only.
    void KeyPress(WideChar& AKey) override { Log.push_back("char " + std::string(1, char(AKey))); }
    bool MouseWheel(TShiftState, Integer ADelta, Integer X, Integer Y) override
    {
        Log.push_back("wheel " + std::to_string(ADelta) + " " + Point(X, Y));
        // True reports the wheel as handled; the wheel test relies on it when it checks that
        // WM_MOUSEWHEEL did not fall through to the scene.
        return true;
    }
    void Gesture(const TGestureEventInfo& AEventInfo) override { Gestures.push_back(AEventInfo.GestureID); }
    // Asks for panning with a single finger in both directions, because the touch test drags one
    // contact only.
    void GetGestureOptions(TInteractiveGestures& AGestures, TInteractiveGestureOptions& AOptions) override
    {
        AGestures = {igPan};
        AOptions = {igoPanSingleFingerHorizontal, igoPanSingleFingerVertical};
    }
    // Records the whole WParam of each WM_VSCROLL and passes no message on to the base class, so a
    // scroll request has no effect here beyond the entry in Scrolls.
    void Dispatch(TMessage& AMessage) override
    {
        if (AMessage.Msg == WM_VSCROLL)
            Scrolls.push_back(AMessage.WParam);
    }
    bool CanShowContextMenu(TMouseButton AButton) override { return AButton == mbRight && Menu; }

    // Any button other than left and right is written as M.
    static const char* Button(TMouseButton AButton)
    {
        return AButton == mbLeft ? "L" : AButton == mbRight ? "R" : "M";
    }
    static std::string Point(Integer X, Integer Y) { return std::to_string(X) + "," + std::to_string(Y); }

    UnicodeString Hint;
    // Off by default, so a test that wants a context menu has to switch it on.
    bool Menu = false;
    std::vector<std::string> Log;
    std::vector<Integer> Gestures;
    std::vector<WPARAM> Scrolls;
};
IMPLEMENT_CLASS(TPYXInputTestControl)

// Takes what is dropped on it.
class TPYXDropTestControl : public TPYXInputTestControl, public virtual IPYXDropTarget {
    DECLARE_CLASS(TPYXDropTestControl, TPYXInputTestControl)
public:
    using TPYXInputTestControl::TPYXInputTestControl;
    // The dropped text is fetched from the drop target at the moment of the drop and narrowed unit
    // by unit into the log, so tests should drop ASCII text.
    void Drop(TNUXDropTarget* ADropTarget, const TPoint& APoint) override
    {
        UnicodeString text;
        ADropTarget->GetText(text);
        Log.push_back("drop " + Point(APoint.X, APoint.Y) + " " + std::string(text.begin(), text.end()));
    }
    void DragEnter(TNUXDropTarget*) override { Log.push_back("drag enter"); }
    void DragLeave(TNUXDropTarget*) override { Log.push_back("drag leave"); }
    // Accepts at any point and leaves the proposed action unchanged, so the caller keeps the
    // action it passed in.
    void DragOver(TNUXDropTarget*, TShiftState, bool& AAccept, TNUXDropAction&, const TPoint&) override
    {
        AAccept = true;
    }
};
IMPLEMENT_CLASS(TPYXDropTestControl, [](TClassBuilder<TPYXDropTestControl>& c) { c.Implements<IPYXDropTarget>(); })


namespace {

// A context menu whose command frees the control it came from.
class TFreeingMenuService : public TNUXUnknownObject, public virtual IPYXBindingServiceMenu {
    DECLARE_CLASS(TFreeingMenuService, TNUXUnknownObject)
public:
    TPYXControl* Control = nullptr;
    bool MenuCanShow(TMouseButton AButton) override { return AButton == mbRight; }
    // FreeAndNil also clears the pointer, so a null Control afterwards tells the test that the
    // command really ran.
    void MenuShow(TMouseButton, const TPoint&, const TRect&) override { FreeAndNil(Control); }
};
IMPLEMENT_CLASS(TFreeingMenuService, [](TClassBuilder<TFreeingMenuService>& c) {
    c.Implements<IPYXBindingServiceMenu>();
})

constexpr TPoint SceneOrigin{100, 100};

// Gives each test a shown scene of 300 x 200 at screen position 100,100, with one container along
// its left side and one filling the rest. Input goes through the headless backend, and the helpers
// pump messages before they return, so a test can check the result on the next line.
class PYXSceneControllerTest : public TFormsTest {
protected:
    void SetUp() override
    {
        TFormsTest::SetUp();
        // The clock moves only when a test changes FakeNow. Two clicks with no change between them
        // therefore count as a double click, and a test that wants separate clicks has to advance
        // it.
        FakeNow = 100000;
        SetTimerClock(FakeClock);
        // Hints place themselves through the screen helper: with its units
        // started, the monitors it reads are freed with them.
        StartBridgeUnits();
        StartUnits({&NUXClassesLinksUnit, &NUXThreadingUnit, &NUXGraphicsUnit, &NUXControlsUnit, &NUXDropTargetUnit,
                    &PYXBindingUnit, &PYXLayoutUnit, &PYXSceneControllerUnit});
        Scene = New<TPYXControllerTestScene>(TRect{SceneOrigin.X, SceneOrigin.Y, SceneOrigin.X + 300, SceneOrigin.Y + 200});
        Left = AddContainer(laLeft, {100, 0});
        Client = AddContainer(laClient, {});
        Scene->Show();
        // Messages caused by showing the scene are handled here, so that they don't mix with the
        // first input of the test.
        PumpPending();
    }
    void TearDown() override
    {
        // A test that stops at a failed assertion may leave the button down. It is released and
        // the message delivered while the scene still exists; the scene then goes before the units
        // it was built on are stopped.
        Headless().ReleaseButton(TPointerButton::Left);
        PumpPending();
        Free(Scene);
        TFormsTest::TearDown();
        StopUnits();
    }

    // Without a parent the container goes directly into the scene's root layout; with one it is
    // nested, which the Tab and hover tests use.
    TPYXLayoutContainer* AddContainer(TPYXLayoutAlignment AAlignment, TSize AMinimal,
                                      TPYXLayoutCustomItem* AParent = nullptr)
    {
        auto* container = New<TPYXLayoutContainer>();
        container->SetAlignment(AAlignment);
        container->SetSizeMinimal(AMinimal);
        container->SetParent(AParent ? AParent : Scene->Layout);
        return container;
    }
    // At R in the container, sized by a skin of R's size.
    template <class T = TPYXInputTestControl>
    T* Add(TPYXLayoutContainer* AContainer, const TRect& R, TPYXMouseCapabilities ACapabilities = {mcLeft, mcRight})
    {
        auto* control = New<T>(nullptr);
        control->SetMouseCapabilities(ACapabilities);
        control->Skin()->SetSize(R.Width(), R.Height());
        control->PlaceInfo()->SetAnchors(TAnchors{akLeft, akTop});
        // R's corner becomes the left and top margins and its extent the size: {10, 10, 40, 30}
        // gives margins of 10 and 10 and a control of 30 x 20.
        control->PlaceInfo()->SetMargins({R.Left, R.Top, 0, 0});
        control->PlaceInfo()->SetSize({R.Width(), R.Height()});
        control->SetContainer(AContainer);
        // Laid out at once, so the control has its final bounds before the first pointer move of
        // the test.
        Scene->Layout->Realign(Scene->ClientRect());
        return control;
    }
    // Scene client coordinates to the screen.
    static POINT At(Integer X, Integer Y) { return {SceneOrigin.X + X, SceneOrigin.Y + Y}; }
    void MoveTo(Integer X, Integer Y)
    {
        Headless().MoveMouse(At(X, Y));
        PumpPending();
    }
    // Press and Release are separate so that a test can look at the capture, or move the pointer,
    // while the button is held.
    void Press(TPointerButton AButton = TPointerButton::Left)
    {
        Headless().PressButton(AButton);
        PumpPending();
    }
    void Release(TPointerButton AButton = TPointerButton::Left)
    {
        Headless().ReleaseButton(AButton);
        PumpPending();
    }
    void ClickAt(Integer X, Integer Y, TPointerButton AButton = TPointerButton::Left)
    {
        MoveTo(X, Y);
        Press(AButton);
        Release(AButton);
    }
    // Through the application's message loop, which gives keys to the
    // dialog-key handling and types characters.
    void Key(UINT AKey, const UnicodeString& AText = {})
    {
        Headless().TypeKey(AKey, AText);
        Application->ProcessMessages();
    }
    // Scene->Unhandled collects the messages that nobody took. It keeps growing, so a test that
    // checks for absence should clear it first.
    bool Unhandled(UINT AMessage) const
    {
        return std::find(Scene->Unhandled.begin(), Scene->Unhandled.end(), AMessage) != Scene->Unhandled.end();
    }

    TPYXControllerTestScene* Scene = nullptr;
    TPYXLayoutContainer* Left = nullptr;
    TPYXLayoutContainer* Client = nullptr;
};

using TLog = std::vector<std::string>;

// Runs each button against a control with given capabilities. A control that takes the button must
// hold the capture between press and release; one that doesn't must log nothing but the hover, and
// the message must end up with the scene.
TEST_F(PYXSceneControllerTest, ButtonsCaptureTheControlsThatTakeThem)
{
    struct {
        TPointerButton Pressed;
        TPYXMouseCapabilities Capabilities;
        TLog Expected;
        UINT Message;
        bool Handled;
    } cases[] = {
        {TPointerButton::Left, {mcLeft}, {"enter", "down L 5,6", "up L 5,6"}, WM_LBUTTONDOWN, true},
        {TPointerButton::Left, {mcRight}, {"enter"}, WM_LBUTTONDOWN, false},
        // The right button always: context menus work everywhere.
        {TPointerButton::Right, {mcLeft}, {"enter", "down R 5,6", "up R 5,6"}, WM_RBUTTONDOWN, true},
        {TPointerButton::Middle, {mcLeft, mcRight}, {"enter"}, WM_MBUTTONDOWN, false},
        {TPointerButton::Middle, {mcMiddle}, {"enter", "down M 5,6", "up M 5,6"}, WM_MBUTTONDOWN, true},
    };
    for (const auto& c : cases) {
        TPYXInputTestControl* control = Add(Client, {10, 10, 40, 30}, c.Capabilities);
        Scene->Unhandled.clear();
        // The control starts 10,10 into the container and the pointer goes to 15,16, so the
        // control should log 5,6. The different X and Y would show swapped coordinates.
        const TPoint p{Client->Bounds().Left + 15, Client->Bounds().Top + 16};
        MoveTo(p.X, p.Y);
        Press(c.Pressed);
        // Compares both ways: where the button isn't taken, the control must not have the capture.
        EXPECT_EQ(InputController()->CaptureControl() == control, c.Handled);
        Release(c.Pressed);
        EXPECT_EQ(control->Log, c.Expected);
        EXPECT_EQ(Unhandled(c.Message), !c.Handled);
        EXPECT_EQ(InputController()->CaptureControl(), nullptr);
        // The next case puts its control at the same place, so this one has to go first.
        Free(control);
        // Long enough after for the next press not to be a double click.
        FakeNow += 5000;
    }
}

// Both clicks fall at the same clock time and place. With mcDoubleClick the second press becomes a
// single "dbl", and its release logs no "up"; without it the second press comes as an ordinary
// MouseDown marked double, followed by its own release.
TEST_F(PYXSceneControllerTest, ADoubleClickGoesToDblClickOnlyWhereTheControlTakesIt)
{
    struct {
        TPYXMouseCapabilities Capabilities;
        TLog Expected;
    } cases[] = {
        {{mcLeft, mcDoubleClick}, {"enter", "down L 5,5", "up L 5,5", "dbl"}},
        {{mcLeft}, {"enter", "down L 5,5", "up L 5,5", "down L double 5,5", "up L 5,5"}},
    };
    for (const auto& c : cases) {
        TPYXInputTestControl* control = Add(Left, {10, 10, 40, 30}, c.Capabilities);
        ClickAt(15, 15);
        ClickAt(15, 15);
        EXPECT_EQ(control->Log, c.Expected);
        EXPECT_EQ(InputController()->CaptureControl(), nullptr);
        Free(control);
        FakeNow += 5000;
    }
}

TEST_F(PYXSceneControllerTest, AReleaseOutsideStillReachesThePressedControlButShowsNoMenu)
{
    TPYXInputTestControl* control = Add(Left, {10, 10, 40, 30});
    TPYXInputTestControl* other = Add(Left, {50, 10, 80, 30});
    control->Menu = true;
    MoveTo(15, 15);
    // The press gives the control the capture, which has to last through the move onto its
    // neighbour.
    Press(TPointerButton::Right);
    // While pressed, the pressed control is the only one that hears.
    MoveTo(60, 15);
    EXPECT_TRUE(other->Log.empty());
    // The pointer has left the pressed control and the neighbour may not take the hover yet, so
    // there is none.
    EXPECT_EQ(InputController()->HoverControl(), nullptr);
    Release(TPointerButton::Right);
    // The release is still measured from the pressed control: the pointer at 60 minus the
    // control's left edge at 10 gives 50, which lies outside its width of 30.
    EXPECT_EQ(control->Log, (TLog{"enter", "down R 5,5", "leave", "up R 50,5"}));
    // After the release hover follows the pointer.
    EXPECT_EQ(InputController()->HoverControl(), other);
    EXPECT_EQ(other->Log, (TLog{"enter"}));
}

TEST_F(PYXSceneControllerTest, AMenuCommandMayFreeTheControlItCameFrom)
{
    TOwned<TFakeProvider> provider(New<TFakeProvider>(nullptr));
    auto* menu = New<TFreeingMenuService>();
    provider->Provider()->RegisterService(u"Menu", menu);
    TPYXInputTestControl* control = Add(Left, {10, 10, 40, 30});
    // Links the control's ContextMenu binding to the service registered under Menu, so that the
    // right click below ends in MenuShow, which frees the control.
    control->Bindings()->LinkAdd(provider.get(), u"Menu", u"ContextMenu");
    control->Menu = true;
    menu->Control = control;
    ClickAt(15, 15, TPointerButton::Right);
    EXPECT_EQ(menu->Control, nullptr);
    // The control died in the middle of its own click. The controller must have dropped each of
    // its references, or the next input would use a freed object.
    EXPECT_EQ(InputController()->PopupControl(), nullptr);
    EXPECT_EQ(InputController()->CaptureControl(), nullptr);
    EXPECT_EQ(InputController()->HoverControl(), nullptr);
}

TEST_F(PYXSceneControllerTest, KeysGoToTheFocusedControlAndWithoutOneToTheScene)
{
    TPYXInputTestControl* control = Add(Left, {10, 10, 40, 30});
    // Without csFocusable the click below would not give the control the focus.
    control->SetStyle({csFocusable});
    Key('A');
    EXPECT_TRUE(Unhandled(WM_KEYDOWN));
    EXPECT_TRUE(control->Log.empty());

    ClickAt(15, 15);
    EXPECT_EQ(InputController()->FocusedControl(), control);
    // The click has logged its own enter, down and up, and the first key went to the scene; both
    // lists are cleared so that only the second key counts.
    control->Log.clear();
    Scene->Unhandled.clear();
    Key('B', u"b");
    // The key arrives first as a key code, 66 for B, and then as the typed character.
    EXPECT_EQ(control->Log, (TLog{"key 66", "char b"}));
    EXPECT_FALSE(Unhandled(WM_KEYDOWN));
    EXPECT_FALSE(Unhandled(WM_CHAR));

    // Freed, the control is no longer anyone's focus.
    Free(control);
    EXPECT_EQ(InputController()->FocusedControl(), nullptr);
    EXPECT_EQ(InputController()->HoverControl(), nullptr);
}

// The walk must pass over a control that can't take the focus and one that is hidden, go down into
// nested containers and a docked form, and wrap at the end.
TEST_F(PYXSceneControllerTest, TabWalksContainersNestedItemsAndDockedLayoutsInOrder)
{
    TPYXLayoutContainer* nested = AddContainer(laTop, {0, 40}, Client);
    AddContainer(laClient, {}, Client);
    TPYXInputTestControl* first = Add(Left, {10, 10, 40, 30});
    TPYXInputTestControl* second = Add(Left, {10, 50, 40, 70});
    TPYXInputTestControl* inner = Add(nested, {5, 5, 30, 20});
    TPYXInputTestControl* notFocusable = Add(Client, {10, 60, 40, 80});
    TPYXInputTestControl* hidden = Add(Left, {10, 90, 40, 110});
    for (TPYXInputTestControl* control : {first, second, inner, hidden})
        control->SetStyle({csFocusable});
    // Focusable but invisible, so only its visibility can keep it out of the order.
    hidden->SetVisible(false);
    (void)notFocusable;
    // A docked form's layout comes where its dock site is.
    auto* site = New<TPYXLayoutDockSite>();
    site->SetAlignment(laBottom);
    site->SetParent(Client);
    TOwned<TPYXDockableTestForm> docked(New<TPYXDockableTestForm>(nullptr));
    // The site has to know the form before the form is docked into it.
    site->SetForm(docked.get());
    site->DockControl(docked.get());
    docked->Show();
    Application->ProcessMessages();
    ASSERT_TRUE(site->Visible());

    // The docked form is a window of its own that takes the keyboard when
    // the scene is activated: the walk starts from a focus given here.
    ClickAt(15, 15);
    Application->ProcessMessages();
    InputController()->SetFocusedControl(first);
    std::vector<TPYXControl*> order;
    for (Integer i = 0; i < 4; ++i) {
        Key(VK_TAB);
        order.push_back(InputController()->FocusedControl());
    }
    // Starting from first, four steps visit the second control on the left, the one in the nested
    // container and the docked form's button, then wrap around to first.
    EXPECT_EQ(order, (std::vector<TPYXControl*>{second, inner, docked->Button, first}));
    // Shift+Tab also goes forward.
    Headless().PressKey(VK_SHIFT);
    Key(VK_TAB);
    Headless().ReleaseKey(VK_SHIFT);
    Application->ProcessMessages();
    // The loop ended on first, so one step forward gives second; a step back would have given the
    // docked button.
    EXPECT_EQ(InputController()->FocusedControl(), second);
    // The form is destroyed at the end of this test while the site lives on with the scene until
    // TearDown, so the site must let go of it here.
    site->SetForm(nullptr);
}

TEST_F(PYXSceneControllerTest, TabWithOneFocusableControlKeepsIt)
{
    TPYXInputTestControl* only = Add(Left, {10, 10, 40, 30});
    only->SetStyle({csFocusable});
    ClickAt(15, 15);
    Key(VK_TAB);
    EXPECT_EQ(InputController()->FocusedControl(), only);
    // Tab counts as handled even though the focus had nowhere else to go.
    EXPECT_FALSE(Unhandled(CM_DIALOGKEY));
}

TEST_F(PYXSceneControllerTest, FocusIsParkedWhileAnotherWindowHasIt)
{
    TPYXInputTestControl* control = Add(Left, {10, 10, 40, 30});
    control->SetStyle({csFocusable});
    ClickAt(15, 15);
    TOwned<TForm> other(New<TForm>(nullptr, 0));
    other->SetPosition(poDesigned);
    // Placed well away from the scene, which ends at 400,300 on the screen, so the two windows
    // don't overlap.
    other->SetBounds(600, 600, 100, 100);
    other->Show();
    Headless().ActivateFromOutside(other->Handle());
    PumpPending();
    // The scene's controller gives up the program-wide focus but remembers the control as pending.
    // Activating the scene again moves it back and clears the pending one, so the control is held
    // in one of the two places at a time.
    EXPECT_EQ(InputController()->FocusedControl(), nullptr);
    EXPECT_EQ(Scene->Controller->PendingFocus(), control);
    Headless().ActivateFromOutside(Scene->Handle());
    PumpPending();
    EXPECT_EQ(InputController()->FocusedControl(), control);
    EXPECT_EQ(Scene->Controller->PendingFocus(), nullptr);
}

TEST_F(PYXSceneControllerTest, HoverMakesTheContainersOnTheWayActive)
{
    TPYXLayoutContainer* nested = AddContainer(laTop, {0, 40}, Client);
    // The rest of the client area, so that the scene keeps its height.
    AddContainer(laClient, {}, Client);
    TPYXInputTestControl* inner = Add(nested, {5, 5, 30, 20});
    Add(Left, {10, 10, 40, 30});
    // Ten pixels into the client container lies inside both the nested container, which is 40
    // high, and the inner control, which covers 5 to 30 across and 5 to 20 down.
    const TPoint innerAt{Client->Bounds().Left + 10, Client->Bounds().Top + 10};
    struct {
        TPoint At;
        bool Left, Client, Nested;
    } steps[] = {
        {{15, 15}, true, false, false},
        {innerAt, false, true, true},
        {{Client->Bounds().Left + 50, Client->Bounds().Top + 100}, false, true, false},
        {{15, 150}, true, false, false},
    };
    // The third step is 100 pixels down the client container, below the nested one, so only the
    // outer container stays active. The last is over an empty part of the left container: a
    // container becomes active without a control under the pointer.
    for (const auto& s : steps) {
        MoveTo(s.At.X, s.At.Y);
        EXPECT_EQ(Left->IsActive(), s.Left) << s.At.X << "," << s.At.Y;
        EXPECT_EQ(Client->IsActive(), s.Client) << s.At.X << "," << s.At.Y;
        EXPECT_EQ(nested->IsActive(), s.Nested) << s.At.X << "," << s.At.Y;
    }
    (void)inner;
}

TEST_F(PYXSceneControllerTest, TheWheelGoesToTheControlUnderThePointer)
{
    TPYXInputTestControl* control = Add(Client, {10, 10, 60, 40});
    const TPoint p{Client->Bounds().Left + 20, Client->Bounds().Top + 20};
    MoveTo(p.X, p.Y);
    Headless().TurnWheel(-120);
    PumpPending();
    // Unlike presses, the wheel reports its position in scene client coordinates: the expected
    // point is p itself, not 10,10 within the control.
    EXPECT_EQ(control->Log.back(), "wheel -120 " + TPYXInputTestControl::Point(p.X, p.Y));
    EXPECT_FALSE(Unhandled(WM_MOUSEWHEEL));
}

TEST_F(PYXSceneControllerTest, HintsComeFromTheControlUnderThePointerAndFollowItFivePixels)
{
    TPYXInputTestControl* plain = Add(Left, {10, 10, 40, 30});
    plain->Hint = u"Play";
    TPYXInputTestControl* disabled = Add(Left, {10, 50, 40, 70});
    disabled->Hint = u"Stop";
    // A disabled control must still show its hint.
    disabled->SetEnabled(false);
    TPYXInputTestControl* silent = Add(Left, {10, 90, 40, 110});

    struct {
        TPoint At;
        UnicodeString Hint;
    } cases[] = {{{15, 15}, u"Play"}, {{15, 55}, u"Stop"}};
    for (const auto& c : cases) {
        MoveTo(c.At.X, c.At.Y);
        // ActivateHint takes screen coordinates, while the cases are written in scene client
        // coordinates.
        Application->ActivateHint(TPoint{At(c.At.X, c.At.Y).x, At(c.At.X, c.At.Y).y});
        ASSERT_NE(Application->HintWindow(), nullptr);
        EXPECT_EQ(Application->HintWindow()->ClassType(), TPYXSkinHint::StaticClass());
        EXPECT_EQ(Application->HintWindow()->Caption(), c.Hint);
        EXPECT_TRUE(IsWindowVisible(Application->HintWindow()->Handle()));
    }
    // Four pixels keep the hint, five take it away.
    MoveTo(19, 55);
    EXPECT_TRUE(IsWindowVisible(Application->HintWindow()->Handle()));
    MoveTo(20, 55);
    EXPECT_FALSE(IsWindowVisible(Application->HintWindow()->Handle()));

    // Over a control without hint, the hovered control's hint.
    MoveTo(15, 15);
    THintInfo info;
    info.HintControl = Scene;
    // Asks for a hint over the silent control without moving the pointer, so plain is still the
    // hovered control and its text is used. A result of 0 means the hint may be shown.
    info.CursorPos = {15, 95};
    EXPECT_EQ(Scene->Perform(CM_HINTSHOW, 0, LPARAM(&info)), 0);
    EXPECT_EQ(info.HintStr, u"Play");
    EXPECT_EQ(info.HintData, plain);
    (void)silent;
}

TEST_F(PYXSceneControllerTest, TouchGesturesReachTheControlUnderTheFirstFinger)
{
    TPYXInputTestControl* control = Add(Client, {10, 10, 150, 150});
    const POINT start = At(Client->Bounds().Left + 20, Client->Bounds().Top + 20);
    Headless().TouchDown(1, start);
    PumpPending();
    // The control is chosen when the finger goes down, before any gesture is recognised.
    EXPECT_EQ(InputController()->GestureControl(), control);
    // Five steps of 20 pixels add up to a 100 pixel drag, which ends still inside the 140 pixel
    // wide control.
    for (Integer step = 1; step <= 5; ++step) {
        Headless().TouchMove(1, POINT{start.x + 20 * step, start.y});
        PumpPending();
    }
    Headless().TouchUp(1, POINT{start.x + 100, start.y});
    PumpPending();
    ASSERT_FALSE(control->Gestures.empty());
    EXPECT_EQ(control->Gestures.front(), igiBegin);
    // The number of pan events isn't fixed; what counts is that at least one comes, with the begin
    // first and the end last.
    EXPECT_NE(std::find(control->Gestures.begin(), control->Gestures.end(), igiPan), control->Gestures.end());
    EXPECT_EQ(control->Gestures.back(), igiEnd);
    EXPECT_EQ(InputController()->GestureControl(), nullptr);
}

TEST_F(PYXSceneControllerTest, DropsReachTheControlThatTakesThemAndScrollRequestsRepeat)
{
    auto* target = Add<TPYXDropTestControl>(Client, {10, 10, 100, 100});
    TPYXInputTestControl* refuser = Add(Left, {10, 10, 40, 30});
    const TPoint p{Client->Bounds().Left + 20, Client->Bounds().Top + 30};
    const std::vector<TClipboardItem> items{{FormatUnicodeText, StringToUnicodeText(u"song.mp3")}};
    // The return value is the effect the scene agreed to, so 0 means the drop was refused.
    EXPECT_NE(Headless().DropFromOutside(Scene->Handle(), At(p.X, p.Y), items, DROPEFFECT_COPY), 0u);
    ASSERT_GE(target->Log.size(), 2u);
    EXPECT_EQ(target->Log.front(), "drag enter");
    // The drop point is in scene client coordinates, like that of the wheel. The entry is looked
    // for anywhere in the log, so its place among the other drag entries is left open.
    EXPECT_NE(std::find(target->Log.begin(), target->Log.end(),
                        "drop " + TPYXInputTestControl::Point(p.X, p.Y) + " song.mp3"),
              target->Log.end());
    // Nothing under the pointer takes it: refused.
    EXPECT_EQ(Headless().DropFromOutside(Scene->Handle(), At(15, 15), items, DROPEFFECT_COPY), 0u);
    EXPECT_TRUE(refuser->Log.empty() || refuser->Log == TLog{"enter"});

    // While over the target, scroll requests repeat by their size.
    TNUXDropAction action = daCopy;
    bool allow = false;
    UnicodeString hint;
    // Makes target the current drop control again, since scroll requests go to the control being
    // dragged over. Over takes a screen point, and allow starts as false, so true must have come
    // from the control's answer.
    Scene->Controller->DropTarget()->Over({}, TPoint{At(p.X, p.Y).x, At(p.X, p.Y).y}, action, allow, hint);
    EXPECT_TRUE(allow);
    struct {
        Integer Delta;
        std::vector<WPARAM> Scrolls;
    } scrolls[] = {{-3, {SB_LINEUP, SB_LINEUP, SB_LINEUP}}, {0, {}}, {2, {SB_LINEDOWN, SB_LINEDOWN}}};
    for (const auto& s : scrolls) {
        target->Scrolls.clear();
        // The sign gives the direction and the size the number of messages: -3 sends SB_LINEUP
        // three times, 2 sends SB_LINEDOWN twice and 0 sends nothing.
        Scene->Controller->DropTarget()->DoScroll(s.Delta, p);
        EXPECT_EQ(target->Scrolls, s.Scrolls) << s.Delta;
    }
    Scene->Controller->DropTarget()->Leave();
    EXPECT_EQ(target->Log.back(), "drag leave");
}

} // namespace
} // namespace v3
