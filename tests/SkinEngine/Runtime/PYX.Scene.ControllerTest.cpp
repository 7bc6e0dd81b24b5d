// The scene controller: window messages of a floating scene reach the items
// under the mouse or holding the focus; focus, hover and capture changes
// tell each item once; context menus, Tab order and dialog codes.
#include <gtest/gtest.h>

#include "NUX/Base/NUX.Utils.Clipboard.h"
#include "NUX/UI/NUX.Utils.Desktop.h"
#include "SkinEngine/Runtime/PYX.Manager.Theme.h"
#include "platform/win/ClipboardFormats.h"
#include "platform/win/Gestures.h"
#include "NUX/Base/NUX.FileFormats.INI.h"
#include "SkinEngine/Controls/PYX.Controls.TabControl.h"
#include "SkinEngine/Providers/PYX.Binding.TabControl.h"
#include "SkinEngine/Runtime/PYX.Graphics.h"
#include "SkinEngine/Runtime/PYX.Layout.Container.h"
#include "SkinEngine/Runtime/PYX.Layout.ScrollView.h"
#include "SkinEngine/Runtime/PYX.Scene.Controller.h"
#include "SkinEngine/Runtime/PYX.Scene.Host.h"
#include "SkinEngine/Runtime/PYX.Scene.h"
#include "tests/NUX/UI/UITestSupport.h"
#include "tests/SkinEngine/Controls/PYX.SkinControlsTestSupport.h"
#include "tests/SkinEngine/Runtime/PYX.SceneHostTestSupport.h"

namespace {

// Counts what the controller tells it.
class TPYXRecordingControl : public TPYXControl, public virtual IPYXHandlersFocus {
    DECLARE_CLASS(TPYXRecordingControl, TPYXControl)
public:
    using TPYXControl::TPYXControl;
    // The callback carries no direction, so gaining and losing the focus each add one: an item
    // that is focused and then loses the focus ends at 2.
    void FocusChanged() override { ++FocusChanges; }
    void MouseHover(bool AEnter) override { (AEnter ? Enters : Leaves)++; }
    void MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) override { ++Downs; }
    void MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) override { ++Ups; }
    // With OwnMenu left false the control denies having a menu, so the controller has to look
    // further; only tests that set the flag see Menus rise.
    bool HasContextMenu(TMouseButton AButton) override { return AButton == mbRight && OwnMenu; }
    void ShowContextMenu(TMouseButton AButton, const TPoint& P) override { ++Menus; }

    bool OwnMenu = false;
    Integer FocusChanges = 0, Enters = 0, Leaves = 0, Downs = 0, Ups = 0, Menus = 0;
};

// Pans by itself and keeps the gestures it gets.
class TPYXPanControl : public TPYXRecordingControl {
    DECLARE_CLASS(TPYXPanControl, TPYXRecordingControl)
public:
    using TPYXRecordingControl::TPYXRecordingControl;
    void GetGestureInfo(TInteractiveGestures& AGestures, TInteractiveGestureOptions& AOptions) override
    {
        // A single gesture with a single option, fewer than the scroll view reports, so a test can
        // tell which of the two supplied the answer.
        AGestures = {igPan};
        AOptions = {igoPanSingleFingerVertical};
    }
    void Gesture(const TGestureEventInfo& AEventInfo) override { Ids.push_back(AEventInfo.GestureID); }
    std::vector<Integer> Ids;
};

// Takes dragged text while Active.
class TPYXDropControl : public TPYXRecordingControl, public virtual IPYXDropTarget2 {
    DECLARE_CLASS(TPYXDropControl, TPYXRecordingControl)
public:
    using TPYXRecordingControl::TPYXRecordingControl;
    void DragDrop(TNUXDropTarget* ASource, const TPoint& P) override
    {
        Log.push_back("drop");
        // The text is read while the source is still at hand, inside the call; the test compares
        // the copy afterwards.
        ASource->GetText(Dropped);
        DropPoint = P;
    }
    void DragEnter(TNUXDropTarget*) override { Log.push_back("enter"); }
    void DragLeave(TNUXDropTarget*) override { Log.push_back("leave"); }
    void DragOver(TNUXDropTarget*, TShiftState, bool& AAccept, TNUXDropAction&, const TPoint&) override
    {
        // Every point is accepted, so a refused drop over this control comes from
        // IsDropTargetActive and not from here.
        AAccept = true;
    }
    bool IsDropTargetActive() override { return Active; }
    // Takes the place of the normal dispatch and passes nothing on. The WParam of whatever message
    // arrives is kept, not just that of scroll messages, so a test comparing Scrolls must know
    // that nothing else was dispatched to the control.
    void Dispatch(TMessage& AMessage) override { Scrolls.push_back(AMessage.WParam); }

    bool Active = true;
    std::vector<std::string> Log;
    std::vector<WPARAM> Scrolls;
    UnicodeString Dropped;
    TPoint DropPoint;
};

// Answers the wheel with the point it got.
class TPYXWheelControl : public TPYXRecordingControl {
    DECLARE_CLASS(TPYXWheelControl, TPYXRecordingControl)
public:
    using TPYXRecordingControl::TPYXRecordingControl;
    bool MouseWheel(TShiftState, Integer ADelta, const TPoint& P) override
    {
        Deltas.push_back(ADelta);
        At = P;
        // True marks the wheel as handled; the test sees it as the result 1 of the window message,
        // against 0 where no item takes the wheel.
        return true;
    }
    std::vector<Integer> Deltas;
    TPoint At;
};

// A control that uses the right button itself.
class TPYXRightClickControl : public TPYXRecordingControl, public virtual IPYXHandlersSpecialActionOnRMC {
    DECLARE_CLASS(TPYXRightClickControl, TPYXRecordingControl)
public:
    using TPYXRecordingControl::TPYXRecordingControl;
};

// Two sheets that take files unless Refuse; records every drop.
class TPYXDropSheets : public TPYXBindingProviderCustomTabControlService {
    DECLARE_CLASS(TPYXDropSheets, TPYXBindingProviderCustomTabControlService)
public:
    using TPYXBindingProviderCustomTabControlService::TPYXBindingProviderCustomTabControlService;
    TObject* GetActiveSheet() override { return nullptr; }
    void GetSheetCaption(TObject*, UnicodeString& ACaption) override { ACaption = u"Sheet"; }
    void SetActiveSheet(TObject*) override {}
    // One switch for both sheets; the argument is ignored, so refusal can't be tested for one
    // sheet alone.
    bool CanDropFiles(TObject*) override { return !Refuse; }
    void DropFiles(TObject* ASheet, TStrings* AFiles) override
    {
        // The sheet is known by its address. Anything other than the first element is logged as
        // "sheet 1", a null pointer included.
        Drops.emplace_back(ASheet == &Sheets[0] ? u"sheet 0" : u"sheet 1", AFiles->Text());
    }
    void DropFilesToNewSheet(Integer AIndex, TStrings* AFiles, const UnicodeString& ACaption) override
    {
        // Index and caption share one string. An empty caption leaves the space behind: index 0
        // without a name gives "new at 0 ", which the expected value must repeat.
        Drops.emplace_back(u"new at " + IntToStr(AIndex) + u" " + ACaption, AFiles->Text());
    }
    void EnumSheets(const TPYXSheetEnumProc& AProc) override
    {
        // By reference, because the addresses handed out are the sheets' identity: a copy in the
        // loop would give pointers that DropFiles couldn't match and that die with each round.
        for (TObject& sheet : Sheets)
            AProc(&sheet);
    }

    TObject Sheets[2];
    bool Refuse = false;
    std::vector<std::pair<UnicodeString, UnicodeString>> Drops;
};

} // namespace

IMPLEMENT_CLASS(TPYXDropSheets)
IMPLEMENT_CLASS(TPYXRecordingControl, [](TClassBuilder<TPYXRecordingControl>& c) { c.Implements<IPYXHandlersFocus>(); })
IMPLEMENT_CLASS(TPYXDropControl, [](TClassBuilder<TPYXDropControl>& c) {
    // The class names only IPYXDropTarget2 as its base, yet the registration lists both
    // interfaces.
    c.Implements<IPYXDropTarget>();
    c.Implements<IPYXDropTarget2>();
})
IMPLEMENT_CLASS(TPYXWheelControl)
IMPLEMENT_CLASS(TPYXPanControl)
IMPLEMENT_CLASS(TPYXRightClickControl,
                [](TClassBuilder<TPYXRightClickControl>& c) { c.Implements<IPYXHandlersSpecialActionOnRMC>(); })

namespace {

// Builds one visible scene whose panel fills the client area, so the position given to a control
// is also its place in the client coordinates that tests send. Controls added later need a Pump
// before their bounds can be relied on for hit tests.
class PYXSceneControllerTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        // The clipboard unit starts OLE: scene windows register as drop targets when they are made.
        StartUnits({&NUXUtilsClipboardUnit, &NUXUtilsDesktopUnit, &NUXObjectLinksUnit, &PYXBindingUnit, &PYXLayoutUnit, &PYXControlsUnit,
                    &PYXLayoutContainerUnit, &PYXLayoutScrollViewUnit, &PYXSceneUnit, &PYXSceneControllerUnit});
        Scene = New<TPYXScene>(nullptr, 0);
        Scene->SetName(u"Main");
        Scene->SetBoundsRect({100, 100, 400, 300});
        // Automatic sizing is off here and on the panel, so the few small controls a test adds
        // can't shrink the area; points such as 250,150 stay inside the scene but on no control.
        Scene->Layout()->SetAutoSize(false);
        Panel = New<TPYXLayoutContainer>(nullptr);
        Panel->SetAlignment(laClient);
        Panel->SetAutoSize(false);
        Panel->SetParent(Scene->Layout());
        // The hook is called before and after a message is handled. Acting only on the first call
        // counts each menu once, and returning true there keeps the message from the scene; false
        // lets every other message through untouched.
        Scene->HookAdd([this](TMessage& AMessage, bool ABefore) {
            if (!ABefore || AMessage.Msg != WM_CONTEXTMENU)
                return false;
            ++FormMenus; // counted instead of shown: the menu would wait for a choice
            AMessage.Result = 1;
            return true;
        });
        Scene->SetVisible(true);
        Pump();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the scene goes first, while what the base fixture set up is
        // still there.
        Free(Scene);
        TNUXUITest::TearDown();
    }
    // Places a 40 by 30 control by its left and top margins: at 10,10 it covers x 10 to 49 and y
    // 10 to 39. The parent is set last, so the control joins the panel with its place already
    // known. The type defaults to the recording control.
    template <class T = TPYXRecordingControl>
    T* AddControl(Integer X, Integer Y)
    {
        auto* control = New<T>(nullptr);
        control->PlaceInfo()->SetAnchors({akLeft, akTop});
        control->PlaceInfo()->Margins()->SetValue(TRect{X, Y, 0, 0});
        control->PlaceInfo()->Size()->SetValue(TSize{40, 30});
        control->SetParent(Panel);
        return control;
    }
    // Sends synchronously, so effects can be checked on the next line. The point is in client
    // coordinates; wheel messages carry screen coordinates and therefore don't go through here.
    LRESULT Send(UINT AMessage, WPARAM AWParam, Integer X, Integer Y)
    {
        return SendMessage(Scene->Handle(), AMessage, AWParam, MAKELPARAM(X, Y));
    }
    // Press and release have points of their own so that a test can let go outside the pressed
    // item. The release carries no button flag because no button is down any more.
    void RightClick(Integer X, Integer Y, Integer UpX, Integer UpY)
    {
        Send(WM_RBUTTONDOWN, MK_RBUTTON, X, Y);
        Send(WM_RBUTTONUP, 0, UpX, UpY);
    }

    // A scroll view filling the panel, painted so that the window takes
    // input all over it (transparent pixels are no part of a skin window),
    // with a strip across its top and content 500 pixels high.
    TPYXLayoutScrollView* AddScrollView()
    {
        auto* view = New<TPYXLayoutScrollView>(nullptr);
        view->SetAlignment(laClient);
        view->SetAutoSize(false);
        view->Color()->SetValue(0xFF102030);
        view->SetParent(Panel);
        auto* strip = New<TPYXLayoutContainer>(nullptr);
        strip->SetAlignment(laTop);
        strip->SetAutoSize(false);
        // Only the height matters: alignment to the top stretches the strip across the view. It
        // covers y 0 to 39 until the content is scrolled, which is where a test touches it.
        strip->SizeMinimal()->SetValue(TSize{0, 40});
        strip->Color()->SetValue(0xFF405060);
        strip->SetParent(view);
        auto* tall = New<TPYXControl>(nullptr);
        tall->PlaceInfo()->SetAnchors({akLeft, akTop});
        // The top margin of 60 plus the height of 440 makes the 500 pixels of content. At x 240
        // the control keeps clear of the points the tests touch, which lie at 150 or less.
        tall->PlaceInfo()->Margins()->SetValue(TRect{240, 60, 0, 0});
        tall->PlaceInfo()->Size()->SetValue(TSize{40, 440});
        tall->SetParent(view);
        return view;
    }
    // Like AddControl, but inside a given container: the position counts from that container's
    // content, so scrolling moves the control on the screen.
    template <class T = TPYXRecordingControl>
    T* AddControlTo(TPYXLayoutContainer* AParent, Integer X, Integer Y)
    {
        auto* control = New<T>(nullptr);
        control->PlaceInfo()->SetAnchors({akLeft, akTop});
        control->PlaceInfo()->Margins()->SetValue(TRect{X, Y, 0, 0});
        control->PlaceInfo()->Size()->SetValue(TSize{40, 30});
        control->SetParent(AParent);
        return control;
    }
    // The scene's WM_GESTURENOTIFY for a touch at the client point.
    void NotifyTouch(Integer X, Integer Y)
    {
        const TPoint at = Scene->ClientToScreen(TPoint{X, Y});
        GESTURENOTIFYSTRUCT notify;
        notify.hwndTarget = Scene->Handle();
        notify.ptsLocation = POINT{at.X, at.Y};
        SendMessage(Scene->Handle(), WM_GESTURENOTIFY, 0, LPARAM(&notify));
    }
    POINT ScreenAt(Integer X, Integer Y) const
    {
        const TPoint at = Scene->ClientToScreen(TPoint{X, Y});
        return POINT{at.X, at.Y};
    }

    TPYXScene* Scene = nullptr;
    TPYXLayoutContainer* Panel = nullptr;
    // Counts the WM_CONTEXTMENU messages that reach the scene; a click whose menu an item shows
    // itself must leave it unchanged.
    Integer FormMenus = 0;
};

TEST_F(PYXSceneControllerTest, RightClicksOpenTheNearestMenuOrTheFormsOwn)
{
    TPYXRecordingControl* plain = AddControl(10, 10);
    TPYXRecordingControl* owner = AddControl(100, 10);
    owner->OwnMenu = true;
    // Its OwnMenu stays false, as for the plain control. The difference shows in FormMenus: a
    // right click on the plain one raises it, a click here doesn't.
    TPYXRightClickControl* special = AddControl<TPYXRightClickControl>(10, 100);
    Pump();

    RightClick(20, 20, 20, 20);
    EXPECT_EQ(FormMenus, 1) << "no item has a menu: the form's own";
    EXPECT_EQ(plain->Downs, 1);
    EXPECT_EQ(plain->Ups, 1);

    RightClick(110, 20, 110, 20);
    EXPECT_EQ(owner->Menus, 1);
    EXPECT_EQ(FormMenus, 1);

    RightClick(20, 110, 20, 110);
    EXPECT_EQ(special->Menus, 0);
    EXPECT_EQ(FormMenus, 1) << "an item with its own right-click action opens nothing";

    // Pressed inside the owner, which ends at x 139 and y 39, and released far outside it. Ups
    // becomes 2 because the first click on the owner already counted one.
    RightClick(110, 20, 250, 150);
    EXPECT_EQ(owner->Ups, 2) << "the release reaches the capture";
    EXPECT_EQ(owner->Menus, 1) << "but outside its bounds opens no menu";
    EXPECT_EQ(SkinEngineController()->MouseCapture(), nullptr);
}

TEST_F(PYXSceneControllerTest, HoverAndFocusChangesTellEachItemOnce)
{
    TPYXRecordingControl* a = AddControl(10, 10);
    TPYXRecordingControl* b = AddControl(100, 10);
    Pump();
    Send(WM_MOUSEMOVE, 0, 20, 20);
    // Still inside the first control, so this move must not count as a second entry.
    Send(WM_MOUSEMOVE, 0, 22, 22);
    Send(WM_MOUSEMOVE, 0, 110, 20);
    EXPECT_EQ(a->Enters, 1);
    EXPECT_EQ(a->Leaves, 1);
    EXPECT_EQ(b->Enters, 1);
    EXPECT_EQ(b->Leaves, 0);
    EXPECT_EQ(SkinEngineController()->HoveredItem(), b);

    Send(WM_LBUTTONDOWN, MK_LBUTTON, 110, 20);
    Send(WM_LBUTTONUP, 0, 110, 20);
    EXPECT_EQ(SkinEngineController()->FocusedItem(), b);
    EXPECT_EQ(b->FocusChanges, 1);
    // One change tells two items: b loses the focus and goes from 1 to 2, a gains it and goes from
    // 0 to 1.
    SkinEngineController()->SetFocusedItem(a);
    EXPECT_EQ(b->FocusChanges, 2);
    EXPECT_EQ(a->FocusChanges, 1);
    // The controller is reached through a global function and not made by the test, so the focus
    // is taken back before the items go away.
    SkinEngineController()->SetFocusedItem(nullptr);
}

TEST_F(PYXSceneControllerTest, TabCyclesTheFocusableItems)
{
    // The items are expected in the order they are added, so the index in this array is also the
    // place in the Tab order.
    TPYXRecordingControl* items[] = {AddControl(10, 10), AddControl(60, 10), AddControl(110, 10)};
    Pump();
    TPYXController* c = SkinEngineController();
    auto tab = [&](bool AShift) {
        if (AShift) {
            // The dialog key message carries only VK_TAB. Shift has to be held on the headless
            // keyboard, and the queue pumped, before the message is performed; the release is
            // pumped too, so the next plain Tab doesn't run backwards.
            Headless().PressKey(VK_SHIFT);
            Pump();
        }
        Scene->Perform(CM_DIALOGKEY, VK_TAB, 0);
        if (AShift)
            Headless().ReleaseKey(VK_SHIFT);
        Pump();
    };
    // The whole run is none, 2, 0, 1, 2, 0, 2: it wraps at both ends, and each step starts from
    // the focus the step before left.
    tab(true);
    EXPECT_EQ(c->FocusedItem(), items[2]) << "Shift+Tab from no focus starts at the last";
    tab(false);
    EXPECT_EQ(c->FocusedItem(), items[0]);
    tab(false);
    EXPECT_EQ(c->FocusedItem(), items[1]);
    tab(false);
    EXPECT_EQ(c->FocusedItem(), items[2]);
    tab(false);
    EXPECT_EQ(c->FocusedItem(), items[0]);
    tab(true);
    EXPECT_EQ(c->FocusedItem(), items[2]);
    c->SetFocusedItem(nullptr);
}

TEST_F(PYXSceneControllerTest, DialogCodeAndDoubleClicks)
{
    TPYXRecordingControl* control = AddControl(10, 10);
    Pump();
    EXPECT_EQ(Send(WM_GETDLGCODE, 0, 0, 0), 0) << "no focused item";
    SkinEngineController()->SetFocusedItem(control);
    EXPECT_EQ(Send(WM_GETDLGCODE, 0, 0, 0), 133);
    SkinEngineController()->SetFocusedItem(nullptr);

    control->SetEnabled(false);
    // Handed straight to the controller, because what counts is whether it reports the message as
    // handled, and the result of a sent message wouldn't show that.
    TMessage dbl{WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(20, 20), 0};
    ASSERT_NE(Scene->Controller(), nullptr);
    EXPECT_TRUE(Scene->Controller()->ProcessMessage(dbl)) << "a disabled control swallows it";
    // No item lies at 250,150, so the double click is left for the scene to handle.
    TMessage empty{WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(250, 150), 0};
    EXPECT_FALSE(Scene->Controller()->ProcessMessage(empty));
}

TEST_F(PYXSceneControllerTest, TheSizingBorderHitsNoItem)
{
    // Placed at x 0 so that the control reaches under the sizing border: it covers x 0 to 39 and y
    // 40 to 69, and both points tested below lie within it.
    TPYXRecordingControl* control = AddControl(0, 40);
    Pump();
    ASSERT_NE(Scene->Controller(), nullptr);
    // Makes sure that 2,50 really is on the border; otherwise the missing hit below would prove
    // nothing about it.
    ASSERT_NE(Scene->GetSizingHitTest(2, 50), stNone);
    EXPECT_EQ(Scene->Controller()->HitTest(TPoint{2, 50}, {}).HitObject, nullptr);
    EXPECT_EQ(Scene->Controller()->HitTest(TPoint{20, 50}, {}).HitObject, control);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 2, 50);
    EXPECT_EQ(control->Downs, 0);
    Send(WM_LBUTTONUP, 0, 2, 50);
}

TEST_F(PYXSceneControllerTest, HintsComeFromTheItemUnderTheCursorThenDisabledThenHovered)
{
    TPYXRecordingControl* plain = AddControl(10, 10);
    plain->SetHint(u"plain");
    TPYXRecordingControl* disabled = AddControl(100, 10);
    disabled->SetHint(u"disabled");
    disabled->SetEnabled(false);
    Pump();
    auto hintAt = [&](Integer X, Integer Y, THintInfo& AInfo) {
        AInfo.CursorPos = TPoint{X, Y};
        return Scene->Perform(CM_HINTSHOW, 0, LPARAM(&AInfo));
    };
    // A fresh structure for each query, so a hint left by the query before can't pass for an
    // answer.
    THintInfo info;
    // No mouse move has been sent yet, so this hint and the next can come only from the position
    // in the structure, not from a hovered item.
    hintAt(20, 20, info);
    EXPECT_EQ(info.HintStr, u"plain");
    EXPECT_EQ(info.HintData, static_cast<void*>(plain));
    EXPECT_EQ(info.HintWindowClass, TPYXSkinHintWindow::StaticClass());
    THintInfo fromDisabled;
    hintAt(110, 20, fromDisabled);
    EXPECT_EQ(fromDisabled.HintStr, u"disabled") << "a disabled control still has its hint";

    // Makes the plain control the hovered one before asking at an empty point, which leaves the
    // hover as the only source of a hint.
    Send(WM_MOUSEMOVE, 0, 20, 20);
    THintInfo empty;
    hintAt(250, 150, empty);
    EXPECT_EQ(empty.HintStr, u"plain") << "the hovered item's hint";
}

TEST_F(PYXSceneControllerTest, TheWheelGoesToTheItemUnderTheCursorInContentCoordinates)
{
    auto* wheel = AddControl<TPYXWheelControl>(50, 40);
    Pump();
    const TPoint at = Scene->ClientToScreen(TPoint{60, 50});
    // The delta travels in the high word and must be read back as signed: -120 is stored as 65416.
    // The position is in screen coordinates.
    EXPECT_EQ(SendMessage(Scene->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, -120), MAKELPARAM(at.X, at.Y)), 1);
    EXPECT_EQ(wheel->Deltas, std::vector<Integer>{-120});
    // The control starts at 50,40, so conversion to its own coordinates would have given 10,10.
    EXPECT_EQ(wheel->At, (TPoint{60, 50})) << "not converted to the item";
    const TPoint outside = Scene->ClientToScreen(TPoint{250, 150});
    EXPECT_EQ(SendMessage(Scene->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(outside.X, outside.Y)), 0);
    EXPECT_EQ(wheel->Deltas.size(), 1u);
}

TEST_F(PYXSceneControllerTest, DraggedDataGoesToTheActiveDropTargetUnderTheMouse)
{
    auto* target = AddControl<TPYXDropControl>(10, 10);
    auto* inactive = AddControl<TPYXDropControl>(100, 10);
    inactive->Active = false;
    Pump();
    auto dropAt = [&](Integer X, Integer Y) {
        const TPoint at = Scene->ClientToScreen(TPoint{X, Y});
        return Headless().DropFromOutside(Scene->Handle(), POINT{at.X, at.Y},
                                          {{FormatUnicodeText, StringToUnicodeText(u"a.mp3")}}, DROPEFFECT_COPY);
    };
    EXPECT_EQ(dropAt(25, 30), DWORD(DROPEFFECT_COPY));
    // The leave follows the drop, so a target that tidies up in DragLeave is told after a drop as
    // well.
    EXPECT_EQ(target->Log, (std::vector<std::string>{"enter", "drop", "leave"}));
    EXPECT_EQ(target->Dropped, u"a.mp3");
    // The control starts at 10,10, so the drop at 25,30 arrives as 15,20.
    EXPECT_EQ(target->DropPoint, (TPoint{15, 20})) << "in the item's client coordinates";

    EXPECT_EQ(dropAt(110, 20), DWORD(DROPEFFECT_NONE)) << "an inactive target takes nothing";
    EXPECT_TRUE(inactive->Log.empty());
    EXPECT_EQ(dropAt(250, 150), DWORD(DROPEFFECT_NONE)) << "nothing under the mouse";

    ASSERT_NE(Scene->Controller(), nullptr);
    // Set by hand, so the scroll handler has a target without a drag being under way.
    Scene->Controller()->SetDropTarget(target);
    bool handled = false;
    // A distance of -2 means two lines up, delivered as two separate SB_LINEUP messages that
    // Dispatch records; the sign gives the direction.
    Scene->Controller()->DropController()->OnScroll()(nullptr, TPoint{}, -2, handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(target->Scrolls, (std::vector<WPARAM>{SB_LINEUP, SB_LINEUP}));
    Free(target);
    EXPECT_EQ(Scene->Controller()->DropTarget(), nullptr) << "a freed target is forgotten";
}

TEST_F(PYXSceneControllerTest, HoveringTheSceneLiftsItsFadeUntilTheMouseLeaves)
{
    // The host is never passed to anything; it only has to exist while the test runs, and it asks
    // for half opacity.
    struct THalfHost : TPYXTestSceneHost {
        Integer AlphaBlendPercentage() override { return 50; }
    } half;
    // The window is shaped by what it paints.
    auto* strip = New<TPYXLayoutTexture>(nullptr);
    strip->SetAlignment(laTop);
    strip->SetAutoSize(false);
    strip->SizeMinimal()->SetValue(TSize{0, 100});
    strip->Color()->SetValue(0xFF203040);
    strip->SetParent(Scene->Layout());
    TPYXFormAlphaBlendAnimation* fade = Scene->AlphaBlendAnimation();
    fade->SetBehavior({aboDisableIfHover});
    fade->Update(); // as the manager does on a change of the behaviour
    Pump();
    EXPECT_EQ(Scene->AlphaBlendValue(), 135);
    const TPoint over = Scene->ClientToScreen(TPoint{50, 50});
    // The headless mouse is moved instead of sending WM_MOUSEMOVE, because the test also needs the
    // mouse to leave the window. The point 50,50 lies on the painted strip, which is 100 pixels
    // high.
    Headless().MoveMouse(POINT{over.X, over.Y});
    Pump();
    EXPECT_EQ(Scene->AlphaBlendValue(), 255);
    Headless().MoveMouse(POINT{1500, 900});
    Pump();
    EXPECT_EQ(Scene->AlphaBlendValue(), 135);
}

} // namespace

TEST_F(PYXSceneControllerTest, FilesDroppedOnATabControlGoToATabOrANewSheetNamedByTheDraggedPlaylist)
{
    StartUnits({&PYXGraphicsUnit});
    auto* source = New<TSkinTestSource>(nullptr);
    // The source is given as the owner, so the end of the test frees only the tabs and the source.
    auto* sheets = New<TPYXDropSheets>(source);
    source->Provider->RegisterService(u"Sheets", sheets);
    auto* tabs = AddControl<TPYXTabControl>(10, 10);
    // Replaces the default size: the control now covers x 10 to 289 and y 10 to 29, and the drops
    // at y 20 run through its middle.
    tabs->PlaceInfo()->Size()->SetValue(TSize{280, 20});
    FillFrameTexture(tabs->TabsOptions()->Skin(), 2, TSize{100, 20});
    // The link finds the service by name, so "Sheets" must match the name it was registered under
    // just above.
    tabs->Bindings()->LinkAdd(source, u"Sheets", u"Action");
    Pump();
    ASSERT_EQ(tabs->ViewInfo()->Tabs().size(), 2u);

    TNUXIniFile playlist;
    playlist.WriteString(u"ORVO:Playlists", u"Name", u"Road trip");
    TMemoryStream stream;
    playlist.SaveToStream(&stream);
    const auto* begin = static_cast<const Byte*>(stream.Memory());
    const TClipboardItem config{u"NUX.CFG", TBytes(begin, begin + stream.Size())};
    const TClipboardItem files{FormatHDrop, MakeDropFiles({u"/music/a.mp3", u"/music/b.mp3"})};
    // The string list ends every line with a break, the last one too, so the expected text does
    // the same.
    const UnicodeString filesText = UnicodeString(u"/music/a.mp3") + sLineBreak + u"/music/b.mp3" + sLineBreak;
    auto dropAt = [&](Integer X, std::vector<TClipboardItem> AItems) {
        const TPoint at = Scene->ClientToScreen(TPoint{X, 20});
        return Headless().DropFromOutside(Scene->Handle(), POINT{at.X, at.Y}, std::move(AItems), DROPEFFECT_COPY);
    };

    // With tabs 100 pixels wide from x 10, the second covers 110 to 209 and has its middle at 160;
    // 260 lies past both, and 20 is near the left edge of the first.
    EXPECT_EQ(dropAt(160, {files, config}), DWORD(DROPEFFECT_COPY));
    EXPECT_EQ(dropAt(260, {files, config}), DWORD(DROPEFFECT_COPY));
    EXPECT_EQ(dropAt(20, {files}), DWORD(DROPEFFECT_COPY));
    // Index -1 stands for a drop beside the tabs, 0 for one before the first. The playlist name is
    // used only for a new sheet: the first drop carries it too, but goes to an existing sheet.
    EXPECT_EQ(sheets->Drops, (std::vector<std::pair<UnicodeString, UnicodeString>>{
                                 {u"sheet 1", filesText}, {u"new at -1 Road trip", filesText}, {u"new at 0 ", filesText}}))
        << "on the second tab's middle, beside the tabs, before the first tab without a name";
    EXPECT_FALSE(tabs->Dragging());

    sheets->Drops.clear();
    dropAt(260, {config});
    sheets->Refuse = true;
    // 60 is the middle of the first tab. A refusal there must not turn into a new sheet instead.
    EXPECT_EQ(dropAt(60, {files}), DWORD(DROPEFFECT_NONE));
    EXPECT_TRUE(sheets->Drops.empty()) << "no files, or a sheet that refuses them, adds nothing";
    EXPECT_FALSE(tabs->Dragging());
    // The tabs are linked to the source, so they go first.
    Free(tabs);
    Free(source);
}

TEST_F(PYXSceneControllerTest, TheTouchGoesToTheFirstItemUpFromTheTouchedOneThatTakesGestures)
{
    TPYXLayoutScrollView* view = AddScrollView();
    TPYXRecordingControl* plain = AddControlTo(view, 20, 100);
    TPYXPanControl* own = AddControlTo<TPYXPanControl>(view, 100, 100);
    Pump();
    // The touches below expect the view to take gestures as a scrollable one, so this is checked
    // before them.
    ASSERT_TRUE(view->IsScrollable());
    TPYXController* c = SkinEngineController();
    ASSERT_EQ(Scene->Controller()->HitTest(TPoint{30, 110}, {}).HitObject, plain);

    NotifyTouch(30, 110);
    EXPECT_EQ(c->TouchItem(), view) << "a control that takes no gestures passes the touch to its parent";
    NotifyTouch(110, 110);
    EXPECT_EQ(c->TouchItem(), own) << "the first that takes any";
    // The point is on the strip. The expected item is the one left by the touch before, so the
    // order of these touches matters.
    NotifyTouch(30, 20);
    EXPECT_EQ(c->TouchItem(), own) << "an item without gesture handling ends the search and keeps the touch item";
    NotifyTouch(150, 170);
    EXPECT_EQ(c->TouchItem(), view) << "the view itself";
    TInteractiveGestures gestures;
    TInteractiveGestureOptions options;
    // The touch item is now the view, so these are the view's options; the pan control would have
    // given just the vertical one.
    ASSERT_TRUE(Scene->Controller()->GetGestureOptions(gestures, options));
    EXPECT_EQ(gestures, TInteractiveGestures{igPan});
    EXPECT_EQ(options, (TInteractiveGestureOptions{igoPanSingleFingerHorizontal, igoPanSingleFingerVertical,
                                                   igoPanInertia}));

    // Gestures go to the touch item, which the end forgets.
    c->SetTouchItem(own);
    TGestureEventInfo pan;
    pan.GestureID = igiPan;
    Scene->Perform(CM_GESTURE, 0, LPARAM(&pan));
    pan.GestureID = igiEnd;
    Scene->Perform(CM_GESTURE, 0, LPARAM(&pan));
    // The end is in the list, so it is delivered to the item before the controller forgets it.
    EXPECT_EQ(own->Ids, (std::vector<Integer>{igiPan, igiEnd}));
    EXPECT_EQ(c->TouchItem(), nullptr);
    EXPECT_FALSE(Scene->Controller()->GetGestureOptions(gestures, options)) << "no touch item";
}

TEST_F(PYXSceneControllerTest, AFingerPansTheScrollViewAndATapClicksWhatItTouches)
{
    TPYXLayoutScrollView* view = AddScrollView();
    TPYXRecordingControl* plain = AddControlTo(view, 20, 100);
    Pump();
    ASSERT_TRUE(view->IsScrollable());
    // The finger starts below the control, which covers y 100 to 129, and travels from 150 to 90;
    // those 60 pixels up become the content offset of 60.
    Headless().TouchDown(1, ScreenAt(30, 150));
    Headless().TouchMove(1, ScreenAt(30, 120));
    Headless().TouchMove(1, ScreenAt(30, 90));
    Headless().TouchUp(1, ScreenAt(30, 90));
    Pump();
    EXPECT_EQ(view->ContentOffset(), (TPoint{0, 60})) << "the content follows the finger up";
    EXPECT_FALSE(view->Touching());
    EXPECT_EQ(SkinEngineController()->TouchItem(), nullptr);
    EXPECT_EQ(plain->Downs, 0) << "a pan clicks nothing";

    // The control now lies 60 pixels higher; a finger that stays clicks there.
    Headless().TouchDown(1, ScreenAt(30, 50));
    Headless().TouchUp(1, ScreenAt(30, 50));
    Pump();
    EXPECT_EQ(plain->Downs, 1);
    EXPECT_EQ(plain->Ups, 1);
    EXPECT_EQ(view->ContentOffset(), (TPoint{0, 60}));
}
