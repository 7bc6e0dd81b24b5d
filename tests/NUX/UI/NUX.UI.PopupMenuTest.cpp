// Popup menus on the headless desktop: each test scripts its input from the
// application's idle event, which the menu loop runs whenever its queue is
// empty, one step per idle pass.
#include <functional>
#include <string>
#include <vector>

#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "NUX/UI/NUX.Utils.Desktop.h"
#include "NUX/Graphics/NUX.Utils.DPIAware.h"
#include "platform/rtl/Geometry.h"
#include "tests/NUX/UI/UITestSupport.h"

namespace {

// Each handler casts Sender without a check, so Click may only be attached to menu items, Popup to
// popup menus and Executed to actions. Executed puts "action " before the caption, which keeps an
// action's run apart from an item's own click in the shared Clicks list.
struct TRecorder : TObject {
    std::vector<std::string> Clicks;
    TComponent* SeenPopupComponent = nullptr;
    void Click(TObject* Sender) { Clicks.push_back(StringToUtf8(static_cast<TMenuItem*>(Sender)->Caption())); }
    void Popup(TObject* Sender) { SeenPopupComponent = static_cast<TPopupMenu*>(Sender)->PopupComponent(); }
    void Executed(TObject* Sender) { Clicks.push_back("action " + StringToUtf8(static_cast<TAction*>(Sender)->Caption())); }
};

// Runs one step per idle pass of the menu loop; out of steps, it closes the
// menu so that a fault cannot leave the loop running.
struct TScript : TObject {
    // The steps usually capture a test's locals by reference. That holds because they run while
    // Popup is still on the stack, before those locals go out of scope.
    std::vector<std::function<void()>> Steps;
    size_t Next = 0;
    bool RanOut = false;
    void Idle(TObject*, bool&)
    {
        if (Next < Steps.size()) {
            // Next moves on before the step is called, so a step that throws or re-enters the idle
            // event is not run a second time.
            Steps[Next++]();
            PostMessage(0, WM_NULL, 0, 0); // the next pass comes even without input
        } else if (TNUXMenuCustomBar* menu = TNUXMenuController::ActiveMenu()) {
            // RanOut records that the menu had to be closed from here, and Run turns it into a
            // test failure. A script must therefore close the menu itself in its last step, by a
            // key, a click or an activation.
            RanOut = true;
            menu->CloseMenu();
        }
    }
};

// Fixture with a borderless form covering 100,100 to 700,600 and an ownerless popup menu. The
// default opening point 200,150 lies over the form, so the tests can aim clicks at the menu or at
// the form beside it.
class NUXUIPopupMenuTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        StartUnits({&NUXUtilsDPIAwareUnit, &NUXUtilsDesktopUnit, &NUXUIPopupMenuUnit});
        Form = New<TTestForm>(nullptr);
        Form->SetBorderStyle(bsNone);
        Form->SetBounds(100, 100, 600, 500);
        Form->Show();
        Host = Form; // freed by the base
        Pump();
        Menu = New<TNUXPopupMenu>(nullptr);
        Application->SetOnIdle(TIdleEvent(&Script, &TScript::Idle));
    }
    void TearDown() override
    {
        // The application keeps a pointer to Script, a member of this fixture, so the handler is
        // taken off before the fixture goes away.
        Application->SetOnIdle({});
        // The menu was made without an owner, so nothing else frees it.
        FreeAndNil(Menu);
        TNUXUITest::TearDown();
    }

    // Every item added here logs its caption, ampersand included, when clicked. The item is
    // returned so that a call can be chained, to set a shortcut or to use it as the parent of
    // further items.
    TMenuItem* Add(TMenuItem* parent, const char16_t* caption)
    {
        return AddMenuItem(parent, caption, 0, TNotifyEvent(&Log, &TRecorder::Click));
    }
    // Open, Save (Ctrl+S), a separator, Exit.
    void AddStandardItems()
    {
        Add(Menu->Items(), u"&Open");
        Add(Menu->Items(), u"&Save")->SetShortCut(ShortCut('S', TShiftState{ssCtrl}));
        AddMenuSeparator(Menu->Items());
        Add(Menu->Items(), u"E&xit");
    }
    // Popup returns only when the menu has closed, so the whole script plays inside that one call.
    // Results needed from the open menu must be copied out by the steps. A test passes its own
    // popup function when it opens the menu differently or must act right after it closes.
    void Run(std::vector<std::function<void()>> steps, std::function<void()> popup = {})
    {
        Script.Steps = std::move(steps);
        // Tests call Run several times on one fixture, so the script has to start again at its
        // first step.
        Script.Next = 0;
        if (popup)
            popup();
        else
            Menu->Popup(200, 150);
        Pump(); // the chosen item's command
        EXPECT_FALSE(Script.RanOut) << "the menu stayed open";
        EXPECT_FALSE(IsMenuActive());
    }

    // The innermost open menu: the root while no submenu is open, otherwise the submenu opened
    // last. Like StackCount, it dereferences the active menu and may only be called from a step,
    // while a menu is open.
    static TNUXMenuCustomBar* Top() { return TNUXMenuController::ActiveMenu()->PopupStack()->Peek(); }
    static Integer StackCount() { return TNUXMenuController::ActiveMenu()->PopupStack()->Count(); }
    // Looks the entry up among what the bar shows rather than in the menu's own items. The two
    // differ once a link has put another menu's items in place.
    static TNUXMenuCustomControl* Item(TNUXMenuCustomBar* bar, Integer index)
    {
        return bar->Client()->Items()->Items(index)->Control();
    }
    static POINT CentreOf(TControl* c)
    {
        const TPoint p = c->ClientToScreen(TPoint{c->Width() / 2, c->Height() / 2});
        return ToPOINT(p);
    }
    static RECT BoundsOf(TWinControl* w)
    {
        RECT r;
        GetWindowRect(w->Handle(), &r);
        return r;
    }
    // An empty result means that nothing is selected.
    static std::string SelectedCaption(TNUXMenuCustomBar* bar)
    {
        TNUXMenuCustomControl* c = bar->SelectedControl();
        return c ? StringToUtf8(c->Caption()) : "";
    }

    TTestForm* Form = nullptr;
    TNUXPopupMenu* Menu = nullptr;
    TRecorder Log;
    TScript Script;
};

TEST_F(NUXUIPopupMenuTest, OpensBelowThePointAndAClickRunsTheItemAfterTheMenuClosed)
{
    AddStandardItems();
    RECT bounds{};
    bool nested = false;
    // The window exists only while the menu is open, so its bounds are read in the step and
    // checked after Run.
    Run({[&] {
             bounds = BoundsOf(Top());
             // A second popup while shown does nothing.
             Menu->Popup(10, 10);
             nested = StackCount() != 1;
             Headless().Click(CentreOf(Item(Top(), 1)));
         },
         [&] { ADD_FAILURE() << "the click did not close the menu"; }});
    // The menu opened at 200,150 keeps the left edge and starts one pixel below the point, at 151.
    EXPECT_EQ(bounds.left, 200);
    EXPECT_EQ(bounds.top, 151);
    // Borders 2 + 2, three items of 20 and a separator of 5.
    EXPECT_EQ(bounds.bottom - bounds.top, 4 + 3 * 20 + 5);
    EXPECT_FALSE(nested);
    // The log is compared as a whole, so a second run of the command would fail as well.
    EXPECT_EQ(Log.Clicks, std::vector<std::string>{"&Save"});
    EXPECT_FALSE(Menu->IsShown());
}

TEST_F(NUXUIPopupMenuTest, KeysMoveTheSelectionAndChoose)
{
    struct TCase {
        std::vector<UINT> Keys;
        std::vector<std::string> Clicks;
    };
    // Down three times goes Open, Save, Exit. End followed by Up goes from Exit over the separator
    // to Save. F1 must leave the menu open for the Escape after it.
    const TCase cases[] = {
        {{VK_DOWN, VK_RETURN}, {"&Open"}},
        {{VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, {"E&xit"}}, // the separator is skipped
        {{VK_UP, VK_RETURN}, {"E&xit"}},                     // wraps around
        {{VK_END, VK_UP, VK_RETURN}, {"&Save"}},
        {{'X'}, {"E&xit"}}, // the accelerator chooses at once
        {{VK_F1, VK_ESCAPE}, {}},
        {{VK_ESCAPE}, {}},
    };
    AddStandardItems();
    // The same menu is reopened for each case, so a selection must not carry over. Had Open stayed
    // selected after the first case, three Downs in the second would go Save, Exit, Open and
    // choose the wrong item.
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Keys));
        // The log outlives a single Run, so each case starts with an empty one.
        Log.Clicks.clear();
        Run({[&] {
            for (UINT key : c.Keys)
                Headless().TypeKey(key);
        }});
        EXPECT_EQ(Log.Clicks, c.Clicks);
    }
}

TEST_F(NUXUIPopupMenuTest, KeysInAMenuOfSeparatorsOnlyFindNothingAndReturn)
{
    AddMenuSeparator(Menu->Items());
    AddMenuSeparator(Menu->Items());
    // The search for the next selectable item has to end even though there is none; one that only
    // wrapped around would never return. Escape comes last because no other key here closes the
    // menu.
    Run({[&] {
        for (UINT key : {VK_DOWN, VK_UP, VK_HOME, VK_END, VK_ESCAPE})
            Headless().TypeKey(key);
    }});
    EXPECT_TRUE(Log.Clicks.empty());
}

TEST_F(NUXUIPopupMenuTest, AMouseMoveAtTheOpeningPositionKeepsTheSelection)
{
    AddStandardItems();
    // The menu's top is 151 and its border 2, so the first item spans 153 to 173 and y 160 falls
    // inside it. The pointer rests there before the menu opens, and the step then repeats the same
    // position.
    Headless().MoveMouse(POINT{250, 160}); // over the first item once open
    Pump();
    // The starting value differs from the empty string expected below, so the test cannot pass if
    // the second step never runs.
    std::string selected = "?";
    Run({[&] { Headless().MoveMouse(POINT{250, 160}); },
         [&] {
             selected = SelectedCaption(Top());
             Headless().TypeKey(VK_ESCAPE);
         }});
    EXPECT_EQ(selected, "");
}

TEST_F(NUXUIPopupMenuTest, AClickOutsideClosesTheMenuAndReachesTheWindowBelow)
{
    AddStandardItems();
    for (auto button : {TPointerButton::Left, TPointerButton::Right}) {
        Form->Counts.clear();
        // The point 500,400 is on the form but outside the menu. A count of exactly 1 shows that
        // the press was neither swallowed by the closing menu nor delivered twice.
        Run({[&] { Headless().Click(POINT{500, 400}, button); }});
        EXPECT_EQ(Form->Counts[button == TPointerButton::Left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN], 1);
    }
    EXPECT_TRUE(Log.Clicks.empty());
}

TEST_F(NUXUIPopupMenuTest, ActivatingAnotherWindowClosesTheMenu)
{
    AddStandardItems();
    // The other form is shown after the host, so that activating the host from the step is a real
    // change of the active window. It has no owner and is freed at the end of the test.
    TTestForm* other = New<TTestForm>(nullptr);
    other->SetBounds(900, 100, 100, 100);
    other->Show();
    Pump();
    Run({[&] { SetActiveWindow(Host->Handle()); }});
    EXPECT_TRUE(Log.Clicks.empty());
    Free(other);
}

TEST_F(NUXUIPopupMenuTest, SubmenusOpenAfterTheShowDelayAndLoadOnce)
{
    TMenuItem* sub = Add(Menu->Items(), u"&More");
    Add(sub, u"&A");
    Add(sub, u"&B");
    Add(Menu->Items(), u"&Plain");
    TMenuItem* disabled = Add(Menu->Items(), u"&Disabled");
    // The disabled entry gets a child so that only its disabled state can keep a submenu from
    // opening.
    Add(disabled, u"Never");
    disabled->SetEnabled(false);

    Integer countBeforeDelay = 0, countMovedOn = 0, countOpen = 0, countDisabled = 0;
    RECT subBounds{};
    TPoint entry;
    // The clock is moved in steps of its own. The menu loop then gets a pass to notice the elapsed
    // 400 before the next step counts the open menus. The entry is hovered three times: left too
    // early, then held until it opens, then opened again after the disabled entry closed it.
    Run({[&] { Headless().MoveMouse(CentreOf(Item(Top(), 0))); },
         [&] {
             countBeforeDelay = StackCount();
             Headless().MoveMouse(CentreOf(Item(Top(), 1))); // moving on before the delay
         },
         [&] { FakeNow += 400; },
         [&] {
             countMovedOn = StackCount();
             Headless().MoveMouse(CentreOf(Item(Top(), 0)));
         },
         [&] { FakeNow += 400; },
         [&] {
             countOpen = StackCount();
             // Top is now the submenu, and its parent control is the entry that opened it. The
             // entry's upper right corner in screen coordinates is where the submenu should start.
             TControl* parent = Top()->ParentControl();
             entry = parent->ClientToScreen(TPoint{parent->Width(), 0});
             subBounds = BoundsOf(Top());
             // Onto the disabled entry: its submenu never opens, the open one closes.
             Headless().MoveMouse(CentreOf(Item(Top()->ParentMenu(), 2)));
         },
         [&] { FakeNow += 400; },
         [&] {
             countDisabled = StackCount();
             Headless().MoveMouse(CentreOf(Item(Top(), 0)));
         },
         [&] { FakeNow += 400; },
         [&] { Headless().Click(CentreOf(Item(Top(), 1))); }});
    EXPECT_EQ(countBeforeDelay, 1);
    EXPECT_EQ(countMovedOn, 1);
    EXPECT_EQ(countOpen, 2);
    EXPECT_EQ(countDisabled, 1);
    // Right of its entry, the first item level with it.
    EXPECT_EQ(subBounds.left, entry.X);
    // The submenu starts 2 higher than its entry, the width of its border, which puts its first
    // item level with the entry.
    EXPECT_EQ(subBounds.top, entry.Y - 2);
    // The entry's OnClick (which may fill the submenu) runs on the first
    // opening only; the chosen item's after the menu closed.
    EXPECT_EQ(Log.Clicks, (std::vector<std::string>{"&More", "&B"}));
}

TEST_F(NUXUIPopupMenuTest, AnAcceleratorOpensASubmenuAtOnceWithItsFirstItemSelected)
{
    // The entry has no click handler, so the log shows nothing but the item chosen at the end.
    TMenuItem* sub = AddMenuItem(Menu->Items(), u"&More", 0, TNotifyEvent());
    Add(sub, u"&A");
    Add(sub, u"&B");
    Add(Menu->Items(), u"&Plain");
    Integer afterKey = 0, afterEscape = 0;
    std::string selected;
    // FakeNow is left alone here, so a submenu already counted in the second step cannot have
    // waited for the show delay.
    Run({[&] { Headless().TypeKey('M'); },
         [&] {
             afterKey = StackCount();
             selected = SelectedCaption(Top());
             Headless().TypeKey(VK_ESCAPE); // closes the submenu only
         },
         [&] {
             afterEscape = StackCount();
             // Down lands on Plain only if More is still selected after Escape closed its submenu.
             // With the selection lost, Down would have taken the first item, More.
             Headless().TypeKey(VK_DOWN);
             Headless().TypeKey(VK_RETURN);
         }});
    EXPECT_EQ(afterKey, 2);
    EXPECT_EQ(selected, "&A");
    EXPECT_EQ(afterEscape, 1);
    EXPECT_EQ(Log.Clicks, std::vector<std::string>{"&Plain"});
}

TEST_F(NUXUIPopupMenuTest, AQuitMessageEndsTheMenuAndIsPostedAgain)
{
    TMenuItem* sub = AddMenuItem(Menu->Items(), u"&More", 0, TNotifyEvent());
    Add(sub, u"&A");
    WPARAM exitCode = 0;
    Run({[&] {
            // Met while the click on the entry flushes the queue.
            Headless().Click(CentreOf(Item(Top(), 0)));
            PostQuitMessage(7);
        }},
        [&] {
            // The queue is drained here, right after Popup and before Run pumps, so that the
            // reposted quit message is read by this loop. Its code 7 differs from the initial 0,
            // so a lost message is noticed.
            Menu->Popup(200, 150);
            MSG msg;
            while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
                if (msg.message == WM_QUIT)
                    exitCode = msg.wParam;
        });
    EXPECT_EQ(exitCode, 7u);
}

TEST_F(NUXUIPopupMenuTest, AnEmptyMenuReturnsAtOnce)
{
    // With no steps, a menu that did open would be closed by the idle handler at its first pass,
    // and Run would report it.
    Run({});
    EXPECT_FALSE(Menu->IsShown());
}

TEST_F(NUXUIPopupMenuTest, AnErrorInsideTheLoopLeavesNothingBehind)
{
    struct TThrower : TObject {
        void Click(TObject*) { throw EMenuError(u"filling failed"); }
    } thrower;
    // Clicking the entry opens its submenu, which first calls this handler. The exception
    // therefore starts deep inside the menu loop and has to travel out through Popup.
    TMenuItem* sub = AddMenuItem(Menu->Items(), u"&More", 0, TNotifyEvent(&thrower, &TThrower::Click));
    Add(sub, u"&A");
    // Run is bypassed because the throw must be caught around Popup itself. Next is still 0, as no
    // script has run before in this test.
    Script.Steps = {[&] { Headless().Click(CentreOf(Item(Top(), 0))); }};
    EXPECT_THROW(Menu->Popup(200, 150), EMenuError);
    EXPECT_FALSE(Menu->IsShown());
    EXPECT_FALSE(IsMenuActive());
    // The menu opens again afterwards.
    sub->SetOnClick(TNotifyEvent());
    Run({[&] { Headless().TypeKey(VK_ESCAPE); }});
}

TEST_F(NUXUIPopupMenuTest, ATallMenuIsCutAtTheMonitorAndScrolls)
{
    // Eighty items of 20 need 1600 pixels, more than the monitor's height of 1080.
    for (int i = 0; i < 80; ++i)
        Add(Menu->Items(), Utf8ToString("Item " + std::to_string(i)).c_str());
    RECT bounds{};
    Integer visible = 0, afterWheel = 0, afterWheelUp = 0, afterEnd = 0, afterHome = 0;
    bool lowerStrip = false;
    Run({[&] {
             bounds = BoundsOf(Top());
             visible = Top()->VisibleItemCount();
             lowerStrip = Top()->ScrollDownRect().Height() == 20;
             // The pointer goes to the middle of the menu, away from the scroll strips at its
             // ends, before the wheel turns.
             Headless().MoveMouse(POINT{(bounds.left + bounds.right) / 2, 540});
             Headless().TurnWheel(-120);
         },
         [&] {
             afterWheel = Top()->VisibleIndex();
             // One turn down moved the list by one item, so the second turn up has nowhere left to
             // go and must not make the index negative.
             Headless().TurnWheel(120);
             Headless().TurnWheel(120); // stops at the top
         },
         [&] {
             afterWheelUp = Top()->VisibleIndex();
             Headless().TypeKey(VK_END);
         },
         [&] {
             afterEnd = Top()->VisibleIndex();
             Headless().TypeKey(VK_HOME);
         },
         [&] {
             afterHome = Top()->VisibleIndex();
             Headless().TypeKey(VK_ESCAPE);
         }});
    EXPECT_EQ(bounds.top, 0);
    EXPECT_EQ(bounds.bottom, 1080);
    EXPECT_TRUE(lowerStrip);
    // 1076 pixels inside the borders less two strips of 20.
    EXPECT_EQ(visible, (1076 - 40) / 20);
    EXPECT_EQ(afterWheel, 1);
    EXPECT_EQ(afterWheelUp, 0);
    EXPECT_EQ(afterEnd, 80 - visible);
    EXPECT_EQ(afterHome, 0);
}

TEST_F(NUXUIPopupMenuTest, PlacementStaysInsideTheMonitor)
{
    AddStandardItems();
    // The standard menu is 69 high.
    const Integer height = 4 + 3 * 20 + 5;
    struct TCase {
        const char* Name;
        TRect ControlRect;
        // Set where the menu is pushed left. Its left edge then depends on its width, which the
        // case does not state, so the right edge is compared with 1920 instead.
        bool CheckRight;   // right edge at the monitor's
        Integer Top;
    };
    // Below a control the menu starts one pixel under the bottom edge, 230 giving 231. Near the
    // bottom, 1031 + 69 = 1100 would pass 1080, so the menu goes above, at 1000 - 4 - 69 = 927.
    const TCase cases[] = {
        {"below", {300, 200, 400, 230}, false, 231},
        {"above near the bottom", {300, 1000, 400, 1030}, false, 1000 - 4 - height},
        {"shifted from the right edge", {1900, 100, 1910, 110}, true, 111},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        RECT bounds{};
        Run({[&] {
                 bounds = BoundsOf(Top());
                 Headless().TypeKey(VK_ESCAPE);
             }},
            [&] { Menu->PopupUnderControl(c.ControlRect); });
        EXPECT_EQ(bounds.top, c.Top);
        if (c.CheckRight)
            EXPECT_EQ(bounds.right, 1920);
        else
            EXPECT_EQ(bounds.left, c.ControlRect.Left);
    }
}

TEST_F(NUXUIPopupMenuTest, AMenuOnA144DpiMonitorScalesUnlessAutoScaleIsOff)
{
    TMonitorDesc monitor = THeadlessBackend::DefaultMonitor();
    monitor.Dpi = 144;
    Headless().SetMonitors({monitor});
    Pump();
    AddStandardItems();
    // A check mark, a radio mark, a submenu arrow and a disabled entry are all present, so that
    // taking the window image covers their drawing too.
    Menu->Items()->Items(0)->SetChecked(true);
    Menu->Items()->Items(1)->SetRadioItem(true);
    Menu->Items()->Items(1)->SetChecked(true);
    // The inner call returns More, which makes Sub its child and gives More an arrow.
    Add(Add(Menu->Items(), u"&More"), u"Sub");
    Add(Menu->Items(), u"&Gone")->SetEnabled(false);
    // Off comes first on purpose: switched off, the menu keeps the factor it has, which is still
    // 96 at this point. After a scaled run it would have stayed at 144.
    for (bool autoScale : {false, true}) {
        SCOPED_TRACE(autoScale);
        Menu->SetAutoScale(autoScale);
        Integer itemHeight = 0, border = 0;
        uint32_t selectedRow = 0, plainRow = 0;
        Run({[&] {
                 itemHeight = Item(Top(), 0)->Height();
                 // The distance from the window's top to the first item's client origin is the
                 // border width.
                 border = Item(Top(), 0)->ClientOrigin().Y - BoundsOf(Top()).top;
                 Headless().MoveMouse(CentreOf(Item(Top(), 1)));
             },
             [&] {
                 // Right of the text, left of the submenu arrows.
                 const TImageData image = Headless().WindowImage(Top()->Handle());
                 const Integer x = image.Width - 2 * itemHeight;
                 auto pixel = [&](Integer item) {
                     // The image covers the whole window while an item's Top is relative to the
                     // area inside, so the border is added before taking the middle of the row.
                     const Integer y = border + Item(Top(), item)->Top() + itemHeight / 2;
                     return image.Pixels[size_t(y * image.Width + x)];
                 };
                 selectedRow = pixel(1);
                 plainRow = pixel(3);
                 Headless().TypeKey(VK_ESCAPE);
             }});
        // 144 DPI is one and a half times 96, so 20 becomes 30 and the border of 2 becomes 3.
        EXPECT_EQ(itemHeight, autoScale ? 30 : 20);
        EXPECT_EQ(border, autoScale ? 3 : 2);
        EXPECT_NE(selectedRow, plainRow) << "the hovered item is not highlighted";
        EXPECT_EQ(Menu->ScaleFactor()->Apply(96), autoScale ? 144 : 96); // off: the factor stays
    }
}

TEST_F(NUXUIPopupMenuTest, AMenuTakesTheScaleOfItsPopupComponent)
{
    TNUXCustomControl* control = New<TNUXCustomControl>(Form);
    control->SetParent(Form);
    // A factor of 2 to 1 turns the item height of 20 into 40.
    control->ScaleFactor()->Assign(2, 1);
    Menu->SetPopupComponent(control);
    AddStandardItems();
    Integer itemHeight = 0;
    Run({[&] {
        itemHeight = Item(Top(), 0)->Height();
        Headless().TypeKey(VK_ESCAPE);
    }});
    EXPECT_EQ(itemHeight, 40);
    // The menu follows the component: freeing it clears the reference.
    Free(control);
    EXPECT_EQ(Menu->PopupComponent(), nullptr);
}

TEST_F(NUXUIPopupMenuTest, ALinkExpandsAnotherMenuInPlaceWithTheOuterPopupComponent)
{
    TNUXPopupMenu* other = New<TNUXPopupMenu>(nullptr);
    Add(other->Items(), u"&X");
    Add(other->Items(), u"&Y");
    other->SetOnPopup(TNotifyEvent(&Log, &TRecorder::Popup));
    Add(Menu->Items(), u"&Open");
    TNUXMenuItemLink* link = New<TNUXMenuItemLink>(Menu);
    // The linked menu's items appear in the link's place, so the shown list is Open, X, Y with no
    // entry for the link itself.
    link->SetLink(other);
    Menu->Items()->Add(link);
    Menu->SetPopupComponent(Host);
    std::vector<std::string> captions;
    Run({[&] {
        for (Integer i = 0; i < Top()->Client()->Items()->Count(); ++i)
            captions.push_back(StringToUtf8(Top()->Client()->Items()->Items(i)->Caption()));
        Headless().TypeKey('Y');
    }});
    EXPECT_EQ(captions, (std::vector<std::string>{"&Open", "&X", "&Y"}));
    // While the linked menu's OnPopup ran it saw the outer menu's component. Its own property is
    // empty again afterwards, so the loan lasts only for the popup.
    EXPECT_EQ(Log.SeenPopupComponent, Host);
    EXPECT_EQ(other->PopupComponent(), nullptr);
    EXPECT_EQ(Log.Clicks, std::vector<std::string>{"&Y"});
    // The link forgets a freed target.
    Free(other);
    EXPECT_EQ(link->Link(), nullptr);
}

TEST_F(NUXUIPopupMenuTest, AnItemWithAnActionRunsTheAction)
{
    // The host owns the actions and the menu owns the item. TearDown frees the menu before the
    // base frees the host, so the item goes before the action it refers to.
    TActionList* actions = New<TActionList>(Host);
    TAction* action = New<TAction>(Host);
    action->SetActionList(actions);
    action->SetCaption(u"&Run");
    action->SetOnExecute(TNotifyEvent(&Log, &TRecorder::Executed));
    TMenuItem* item = New<TMenuItem>(Menu);
    item->SetAction(action);
    Menu->Items()->Add(item);
    Run({[&] {
        Headless().TypeKey(VK_DOWN);
        Headless().TypeKey(VK_RETURN);
    }});
    // The item has no click handler of its own, so this entry can only come from the action's
    // OnExecute.
    EXPECT_EQ(Log.Clicks, std::vector<std::string>{"action &Run"});
}

} // namespace
