// Menu items, their actions and commands, shortcut text, and the platform's
// popup menu on the headless desktop.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/classes/Reader.h"
#include "platform/classes/Units.h"
#include "platform/classes/Writer.h"
#include "platform/vcl/Menus.h"
#include "tests/platform/win/WindowingTestSupport.h"

namespace {

// Shared event sink: its three handlers append to one string, so a test compares the order of
// popups, actions and clicks as well as their number.
struct TClicks : TObject {
    std::string Log;
    // The sender is cast without a check, so this handler belongs on menu items alone. The logged
    // caption keeps its hotkey mark: a click on Two logs "&Two;".
    void Clicked(TObject* sender) { Log += StringToUtf8(static_cast<TMenuItem*>(sender)->Caption()) + ";"; }
    void Executed(TObject* sender) { Log += "action;"; }
    void Popped(TObject* sender) { Log += "popup;"; }
};

// The new item takes its parent's owner, while Add gives it its place in the tree; ownership and
// parentage are separate. The clicks object is held by pointer and must outlive any click on the
// item.
TMenuItem* AddItem(TMenuItem* parent, const UnicodeString& caption, TClicks* clicks = nullptr)
{
    auto* item = New<TMenuItem>(parent->Owner());
    item->SetCaption(caption);
    if (clicks)
        item->SetOnClick(TNotifyEvent(clicks, &TClicks::Clicked));
    parent->Add(item);
    return item;
}

} // namespace

TEST(Menus, ShortCutTextRoundTrips)
{
    // Letters and digits stand for their own key codes, and the function and numpad keys count up
    // from the first of their row: VK_F1 + 4 reads F5, VK_NUMPAD0 + 5 reads Num 5. The modifiers
    // are written in the order Shift, Ctrl, Alt.
    const struct {
        TShortCut ShortCut;
        const char16_t* Text;
    } cases[] = {
        {TShortCut(scCtrl | 'S'), u"Ctrl+S"},
        {TShortCut(scShift | VK_DELETE), u"Shift+Del"},
        {TShortCut(scAlt | VK_F4), u"Alt+F4"},
        {TShortCut(VK_F1 + 4), u"F5"},
        {TShortCut(scShift | scCtrl | VK_RETURN), u"Shift+Ctrl+Enter"},
        {TShortCut(scCtrl | scAlt | '1'), u"Ctrl+Alt+1"},
        {TShortCut(VK_NUMPAD0 + 5), u"Num 5"},
        {TShortCut(scCtrl | VK_OEM_PLUS), u"Ctrl+="},
        {TShortCut(VK_ESCAPE), u"Esc"},
        {TShortCut(scCtrl | (VK_F1 + 11)), u"Ctrl+F12"},
    };
    // Each row is checked in both directions, so the text written for a shortcut must also be one
    // that the parser accepts.
    for (const auto& c : cases) {
        EXPECT_EQ(ShortCutToText(c.ShortCut), c.Text);
        EXPECT_EQ(TextToShortCut(c.Text), c.ShortCut) << StringToUtf8(c.Text);
    }
    EXPECT_EQ(TextToShortCut(u"alt+CTRL+s"), TShortCut(scCtrl | scAlt | 'S')) << "any order, any case";
    EXPECT_EQ(TextToShortCut(u"Ctrl+-"), TShortCut(scCtrl | VK_OEM_MINUS));
    // Nothing at all, a modifier without a key, an unknown key, an unknown modifier and two
    // letters: each gives 0, the value for no shortcut, and does not throw.
    for (const char16_t* bad : {u"", u"Ctrl+", u"Ctrl+Foo", u"Hyper+S", u"SS"})
        EXPECT_EQ(TextToShortCut(bad), 0) << StringToUtf8(bad);
    EXPECT_EQ(ShortCutToText(0), u"");
    EXPECT_EQ(ShortCut(VK_F4, TShiftState{ssAlt}), TShortCut(scAlt | VK_F4));
    Word key = 0;
    TShiftState shift;
    // The reverse of ShortCut above: the key code and the modifier set come back through the last
    // two arguments.
    ShortCutToKey(scShift | scCtrl | 'Q', key, shift);
    EXPECT_EQ(key, 'Q');
    EXPECT_EQ(shift, (TShiftState{ssShift, ssCtrl}));
}

TEST(Menus, HotkeysOfCaptions)
{
    // A doubled ampersand is a literal one and marks nothing, so "Fish && &Chips" keeps one
    // ampersand and has the hotkey C. A single ampersand at the end is dropped, and a hotkey of 0
    // means none.
    const struct {
        const char16_t* Caption;
        const char16_t* Stripped;
        char16_t Hotkey;
    } cases[] = {
        {u"&File", u"File", u'F'},     {u"Save &As...", u"Save As...", u'A'}, {u"Fish && &Chips", u"Fish & Chips", u'C'},
        {u"No hotkey", u"No hotkey", 0}, {u"Trailing&", u"Trailing", 0},      {u"", u"", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StripHotkey(c.Caption), c.Stripped);
        EXPECT_EQ(GetHotkey(c.Caption), c.Hotkey) << StringToUtf8(c.Caption);
    }
}

TEST(Menus, ItemTreesAndTheirCommands)
{
    auto* menu = New<TPopupMenu>(nullptr);
    TMenuItem* root = menu->Items();
    EXPECT_EQ(root->GetParentMenu(), menu);
    TMenuItem* file = AddItem(root, u"&File");
    TMenuItem* open = AddItem(file, u"&Open");
    TMenuItem* save = AddItem(file, u"&Save");
    TMenuItem* edit = New<TMenuItem>(menu);
    // Inserting at 0 pushes File from index 0 to 1, which the MenuIndex check below relies on.
    root->Insert(0, edit);

    EXPECT_EQ(root->Count(), 2);
    EXPECT_EQ(file->MenuIndex(), 1);
    EXPECT_EQ(save->Parent(), file);
    EXPECT_EQ(open->GetParentMenu(), menu);
    EXPECT_EQ(file->Find(u"SAVE"), save) << "without hotkeys, ignoring case";
    EXPECT_EQ(file->Find(u"Close"), nullptr);
    EXPECT_THROW(file->Add(save), EMenuError) << "an item has one parent";
    // File has two children, so position 5 lies past its end. The rejected item has the menu as
    // its owner but no parent.
    EXPECT_THROW(file->Insert(5, New<TMenuItem>(menu)), EMenuError);
    // Save is a grandchild of the root; Remove accepts direct children and does not search deeper.
    EXPECT_THROW(root->Remove(save), EMenuError);
    EXPECT_THROW(root->Items(2), EMenuError);

    // Setting the index moves the item among its siblings: Save goes in front of Open.
    save->SetMenuIndex(0);
    EXPECT_EQ(file->IndexOf(save), 0);

    // Commands are unique and lead back to their items.
    std::vector<Word> commands;
    // The root item takes part too: it has a command number of its own although it is never shown
    // as a line of the menu.
    for (TMenuItem* item : {root, file, open, save, edit}) {
        EXPECT_NE(item->Command(), 0);
        EXPECT_EQ(std::count(commands.begin(), commands.end(), item->Command()), 0);
        commands.push_back(item->Command());
    }
    EXPECT_EQ(menu->FindItem(save->Command(), fkCommand), save);
    open->SetShortCut(scCtrl | 'O');
    EXPECT_EQ(menu->FindItem(scCtrl | 'O', fkShortCut), open);
    // Items without a shortcut hold 0, so a search for 0 must find nothing instead of the first
    // such item.
    EXPECT_EQ(menu->FindItem(0, fkShortCut), nullptr);

    TClicks clicks;
    save->SetOnClick(TNotifyEvent(&clicks, &TClicks::Clicked));
    EXPECT_TRUE(menu->DispatchCommand(save->Command()));
    EXPECT_EQ(clicks.Log, "&Save;");
    // The number is read before Free, because the item cannot be asked for it afterwards.
    const Word freed = open->Command();
    Free(open);
    EXPECT_EQ(file->Count(), 1) << "a freed item leaves its parent";
    EXPECT_FALSE(menu->DispatchCommand(freed));
    // A command number identifies an item only while that item lives: one kept longer may lead to
    // a different item, as Open's old number now leads to this one.
    TMenuItem* again = AddItem(root, u"again");
    EXPECT_EQ(again->Command(), freed) << "the number is given out again";

    // Delete takes the item out of the tree without destroying it, so File is left with no parent
    // and has to be freed by hand.
    root->Delete(root->IndexOf(file));
    EXPECT_EQ(file->Parent(), nullptr);
    Free(file); // with its children
    Free(menu);
}

TEST(Menus, SeparatorsAndRadioItems)
{
    auto* menu = New<TPopupMenu>(nullptr);
    TMenuItem* root = menu->Items();
    TMenuItem* lead = AddItem(root, u"-");
    TMenuItem* a = AddItem(root, u"a");
    TMenuItem* line1 = AddItem(root, u"-");
    TMenuItem* line2 = AddItem(root, u"-");
    TMenuItem* b = AddItem(root, u"b");
    // Hidden before the lines are worked out, so that b counts as the last visible item and the
    // separator after it has nothing to divide.
    TMenuItem* hidden = AddItem(root, u"hidden");
    hidden->SetVisible(false);
    TMenuItem* tail = AddItem(root, u"-");
    EXPECT_TRUE(lead->IsLine());
    // The result tells whether any line changed its visibility: true here, as three separators get
    // hidden, and false on the second call below, when nothing is left to change.
    EXPECT_TRUE(root->RethinkLines());
    EXPECT_FALSE(lead->Visible());
    EXPECT_TRUE(line1->Visible());
    EXPECT_FALSE(line2->Visible()) << "two lines in a row show as one";
    EXPECT_FALSE(tail->Visible()) << "no line after the last visible item";
    EXPECT_FALSE(root->RethinkLines());

    for (TMenuItem* x : {a, b, hidden}) {
        x->SetRadioItem(true);
        x->SetGroupIndex(1);
    }
    // Moved out of group 1 before anything is checked, so that checking a and b cannot clear it.
    hidden->SetGroupIndex(2);
    hidden->SetChecked(true);
    a->SetChecked(true);
    // Checking b clears a, since both are radio items of group 1 under the same parent.
    b->SetChecked(true);
    EXPECT_FALSE(a->Checked());
    EXPECT_TRUE(b->Checked());
    EXPECT_TRUE(hidden->Checked()) << "another group";
    // With AutoCheck a click flips the state even for a radio item that is already checked, so b
    // ends up unchecked and its group has no checked item.
    b->SetAutoCheck(true);
    b->Click();
    EXPECT_FALSE(b->Checked()) << "AutoCheck toggles";
    Free(menu);
}

TEST(Menus, ItemsFollowTheirActions)
{
    // List, menu and actions are owned by this component, so the one Free at the end releases
    // them.
    auto* owner = New<TComponent>(nullptr);
    auto* list = New<TActionList>(owner);
    auto* menu = New<TPopupMenu>(owner);
    TClicks clicks;
    // Makes an action in the shared list whose execution logs "action;", which tells it apart from
    // a click handler that logs a caption.
    auto newAction = [&](const UnicodeString& caption) {
        auto* action = New<TAction>(owner);
        action->SetActionList(list);
        action->SetCaption(caption);
        action->SetOnExecute(TNotifyEvent(&clicks, &TClicks::Executed));
        return action;
    };
    TAction* save = newAction(u"&Save");
    save->SetShortCut(scCtrl | 'S');
    save->SetHint(u"Saves");
    // The item starts without a caption, shortcut or hint, so the values checked next can have
    // come only from the action.
    TMenuItem* item = AddItem(menu->Items(), u"");
    item->SetAction(save);
    EXPECT_EQ(item->Caption(), u"&Save");
    EXPECT_EQ(item->ShortCut(), TShortCut(scCtrl | 'S'));
    EXPECT_EQ(item->Hint(), u"Saves");

    // These changes are made after the link was set up: the item has to follow its action, not
    // just copy it once in SetAction.
    save->SetEnabled(false);
    save->SetChecked(true);
    save->SetVisible(false);
    save->SetCaption(u"Save &all");
    EXPECT_FALSE(item->Enabled());
    EXPECT_TRUE(item->Checked());
    EXPECT_FALSE(item->Visible());
    EXPECT_EQ(item->Caption(), u"Save &all");
    save->SetEnabled(true);
    save->SetVisible(true);

    item->Click();
    EXPECT_EQ(clicks.Log, "action;") << "the item runs its action";
    // With its own OnClick the item no longer runs the action's OnExecute: the log then holds the
    // caption and no "action;".
    item->SetOnClick(TNotifyEvent(&clicks, &TClicks::Clicked));
    clicks.Log.clear();
    item->Click();
    EXPECT_EQ(clicks.Log, "Save &all;") << "a handler of its own wins";

    // Following ends for the caption alone. The item's Enabled still tracks the action, as the
    // OnUpdate check further down shows.
    item->SetCaption(u"Mine");
    save->SetCaption(u"Theirs");
    EXPECT_EQ(item->Caption(), u"Mine") << "a caption of its own stops following";

    // OnUpdate reaches the item through InitiateAction.
    struct TUpdater : TObject {
        // The sender of OnUpdate is the action, not the menu item that started the update, hence
        // the cast to TAction.
        void Update(TObject* sender) { static_cast<TAction*>(sender)->SetEnabled(false); }
    } updater;
    save->SetOnUpdate(TNotifyEvent(&updater, &TUpdater::Update));
    // The path is item, action, OnUpdate, SetEnabled(false) on the action, and from there back to
    // the linked item.
    item->InitiateAction();
    EXPECT_FALSE(item->Enabled());

    // Radio groups of actions: the checked state moves between the items.
    TAction* left = newAction(u"Left");
    TAction* right = newAction(u"Right");
    // The group and AutoCheck are set on the actions, and the items merely reflect them: a click
    // on the right item checks its action, which unchecks the left action and so the left item.
    for (TAction* a : {left, right}) {
        a->SetGroupIndex(1);
        a->SetAutoCheck(true);
    }
    TMenuItem* leftItem = AddItem(menu->Items(), u"");
    TMenuItem* rightItem = AddItem(menu->Items(), u"");
    leftItem->SetAction(left);
    rightItem->SetAction(right);
    leftItem->Click();
    EXPECT_TRUE(leftItem->Checked());
    rightItem->Click();
    EXPECT_TRUE(rightItem->Checked());
    EXPECT_FALSE(leftItem->Checked());

    // Freed ahead of the owner to show that the item drops its pointer to the action and is not
    // left with one to a destroyed object.
    Free(right);
    EXPECT_EQ(rightItem->Action(), nullptr) << "a freed action leaves its items";
    Free(owner);
}

TEST(Menus, ShortCutsOfMenusClickEnabledVisibleItems)
{
    auto* menu = New<TPopupMenu>(nullptr);
    TClicks clicks;
    TMenuItem* file = AddItem(menu->Items(), u"File");
    // Exit sits one level down, so the shortcut search has to go into submenus and not just over
    // the top items.
    TMenuItem* exit = AddItem(file, u"Exit", &clicks);
    exit->SetShortCut(scAlt | 'X');
    // No key is pressed in this test, so Alt has to be taken from the message. WM_SYSKEYDOWN is
    // what Windows sends for a key struck while Alt is held.
    TMessage alt{WM_SYSKEYDOWN, 'X', 0x20000000};
    EXPECT_TRUE(menu->IsShortCut(alt));
    EXPECT_EQ(clicks.Log, "Exit;");
    // A disabled item does not claim its shortcut: IsShortCut answers false, which leaves the key
    // to others.
    exit->SetEnabled(false);
    EXPECT_FALSE(menu->IsShortCut(alt));
    TMessage plain{WM_KEYDOWN, 'X', 0};
    EXPECT_FALSE(menu->IsShortCut(plain));
    Free(menu);
}

// --- The platform's popup menu --------------------------------------------------

namespace {

// What the timer runs while a popup is open. It is global because a timer procedure is a plain
// function and is handed no object.
std::function<void()> gScript;
void RunScript(HWND, UINT, UINT_PTR id, DWORD)
{
    // A Windows timer repeats until it is killed. Killing it before the script runs keeps a script
    // that handles messages from being entered again.
    KillTimer(0, id);
    if (gScript)
        gScript();
}

// The popup window that is open now.
RECT OpenPopupRect()
{
    // Stays all zero when no popup shows.
    RECT r{0, 0, 0, 0};
    // A window of this class may exist while hidden, so finding one does not yet mean that a menu
    // is open.
    if (HWND wnd = FindWindow(PopupMenuWindowClass, nullptr); wnd && IsWindowVisible(wnd))
        GetWindowRect(wnd, &r);
    return r;
}

// Fixture with a blue host window and a four-item popup menu above it. Popup does not return until
// the menu closes, so PopupWith arms a timer beforehand and the test's input is sent from inside
// the menu's own loop.
class MenusPopupTest : public TWindowingTest {
protected:
    void SetUp() override
    {
        TWindowingTest::SetUp();
        Host = std::make_unique<TProbe>(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{100, 100, 600, 500}, 0, RGB(0, 0, 255));
        Pump();
        Menu = New<TPopupMenu>(nullptr);
        Menu->SetOnPopup(TNotifyEvent(&Clicks, &TClicks::Popped));
        // Tests address these by index: 0 One, 1 the separator, 2 Two, 3 Three. ItemCentre also
        // depends on this layout.
        for (const char16_t* caption : {u"&One", u"-", u"&Two", u"T&hree"})
            AddItem(Menu->Items(), caption, &Clicks);
    }
    void TearDown() override
    {
        // RunScript skips an empty script, so a timer that fires late finds nothing to run.
        gScript = nullptr;
        Free(Menu);
        Host.reset();
        TWindowingTest::TearDown();
    }
    // Pops the menu up at (x, y) and runs the script once it shows.
    void PopupWith(Integer x, Integer y, std::function<void()> script)
    {
        gScript = [script] {
            // Measured before the script runs, since most scripts close the menu and the rectangle
            // could not be read afterwards.
            Shown = OpenPopupRect();
            script();
        };
        // Must come before Popup, which holds this thread until the menu closes; the timer fires
        // within that wait.
        SetTimer(0, 0, 10, RunScript);
        Menu->Popup(x, y);
    }
    // The centre of item i of the open popup (its items are 3 alike and a separator).
    static POINT ItemCentre(int i)
    {
        const RECT r = OpenPopupRect();
        // Two pixels go to the border and 9 to the separator, and three items share the rest. For
        // a popup 80 high that is (80 - 2 - 9) / 3 = 23.
        const int itemHeight = ((r.bottom - r.top - 2) - 9) / 3;
        // Item 0 starts below the border; items 2 and 3 start 9 plus one or two item heights
        // further down. With a height of 23 item 2 starts at 1 + 9 + 23 = 33. The index must be 0,
        // 2 or 3, not the separator's 1.
        const int top = r.top + 1 + (i == 0 ? 0 : 9 + (i - 1) * itemHeight);
        return POINT{(r.left + r.right) / 2, top + itemHeight / 2};
    }

    std::unique_ptr<TProbe> Host;
    TPopupMenu* Menu = nullptr;
    TClicks Clicks;
    // Static so that scripts can use it without capturing the fixture. It holds the rectangle of
    // the latest popup.
    static inline RECT Shown{};
};

} // namespace

TEST_F(MenusPopupTest, AChosenItemIsClickedAfterPopupReturns)
{
    // The click closes the menu, but the command it chose is only posted: the log shows no click
    // until Pump delivers it.
    PopupWith(300, 200, [] { Headless().Click(ItemCentre(2)); });
    EXPECT_EQ(Shown.left, 300);
    EXPECT_EQ(Shown.top, 200);
    EXPECT_GT(Shown.bottom - Shown.top, 3 * 9);
    EXPECT_EQ(Clicks.Log, "popup;") << "nothing clicked while the menu is open";
    EXPECT_EQ(Menu->PopupPoint(), (TPoint{300, 200}));
    EXPECT_FALSE(IsWindowVisible(FindWindow(PopupMenuWindowClass, nullptr)));
    Pump();
    EXPECT_EQ(Clicks.Log, "popup;&Two;");
}

TEST_F(MenusPopupTest, OutsideClicksAndEscapeCloseWithoutClicking)
{
    PopupWith(300, 200, [] { Headless().Click(POINT{550, 450}); }); // on the host
    Pump();
    EXPECT_EQ(Clicks.Log, "popup;");
    EXPECT_EQ(Host->Count(WM_LBUTTONDOWN), 0) << "the closing click goes nowhere";

    PopupWith(300, 200, [] { Headless().TypeKey(VK_ESCAPE); });
    Pump();
    EXPECT_EQ(Clicks.Log, "popup;popup;");

    // The separator is not a stop on the way down; a disabled item is not chosen.
    Menu->Items()->Items(3)->SetEnabled(false);
    // Down selects One, Up wraps round to Three, and Return there does nothing and leaves the menu
    // open. The next Up reaches Two, which the last Return chooses.
    PopupWith(300, 200, [] {
        Headless().TypeKey(VK_DOWN);
        Headless().TypeKey(VK_UP);
        Headless().TypeKey(VK_RETURN); // Three: disabled
        Headless().TypeKey(VK_UP);
        Headless().TypeKey(VK_RETURN);
    });
    Pump();
    EXPECT_EQ(Clicks.Log, "popup;popup;popup;&Two;");

    PopupWith(300, 200, [] { Headless().TypeKey('O'); });
    Pump();
    EXPECT_EQ(Clicks.Log, "popup;popup;popup;&Two;popup;&One;") << "a hotkey chooses its item";
}

TEST_F(MenusPopupTest, APopupStaysOnTheMonitor)
{
    // The point is 20 pixels from the right and 10 from the bottom of the work area, too near for
    // the menu to fit. It flips to the other side of the point on both axes; a mere shift would
    // have put its edges at 1920 and 1040.
    PopupWith(1900, 1030, [] { Headless().TypeKey(VK_ESCAPE); });
    const RECT area{0, 0, 1920, 1040}; // the work area
    EXPECT_LE(Shown.right, area.right);
    EXPECT_LE(Shown.bottom, area.bottom);
    EXPECT_EQ(Shown.right, 1900) << "it opens to the left of the point";
    EXPECT_EQ(Shown.bottom, 1030) << "and above it";
}

namespace {

// Owner drawing that fills each item in a colour of its own and logs what the
// menu asked.
struct TOwnerDrawing : TObject {
    std::string Log;
    // Width and height arrive holding the menu's own sizes and are changed in place. The height is
    // logged before it is overwritten, so the log shows what the menu offered.
    void Measure(TObject* sender, TCanvas* canvas, Integer& width, Integer& height)
    {
        auto* item = static_cast<TMenuItem*>(sender);
        Log += "measure " + StringToUtf8(item->Caption()) + " " + std::to_string(height) + ";";
        // A separator sets its height alone and leaves the width as it came; the 200 comes from
        // the other items.
        if (item->IsLine()) {
            height = 5;
        } else {
            width = 200;
            height = 30;
        }
    }
    void Draw(TObject* sender, TCanvas* canvas, const TRect& rect, TOwnerDrawState state)
    {
        auto* item = static_cast<TMenuItem*>(sender);
        Log += "draw " + StringToUtf8(item->Caption()) + " " + std::to_string(rect.Top) + "-" +
               std::to_string(rect.Bottom) + " w" + std::to_string(rect.Width());
        // The order of this table fixes the order of the words in the log, such as "selected
        // checked default", which the tests match literally.
        for (auto [flag, name] : {std::pair{odSelected, " selected"}, {odDisabled, " disabled"},
                                  {odChecked, " checked"}, {odDefault, " default"}})
            if (state.Contains(flag))
                Log += name;
        Log += ";";
        // Blue for a separator, red for the selected item, lime for the rest. The screen map in
        // the test turns these colours into b, r and g.
        canvas->Brush()->SetColor(item->IsLine() ? clBlue : state.Contains(odSelected) ? clRed : clLime);
        canvas->FillRect(rect);
    }
};

// A second timer stage: the script moves the mouse and returns, the menu's loop handles the move,
// and this then looks at the result. It has to be set before its timer starts, as RunLastStep
// calls it unchecked.
std::function<void()> gLastStep;
void RunLastStep(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(0, id);
    gLastStep();
}

} // namespace

TEST_F(MenusPopupTest, OwnerDrawnItemsMeasureAndDrawThemselvesSeparatorsToo)
{
    TOwnerDrawing drawing;
    TMenuItem* line = Menu->Items()->Items(1);
    TMenuItem* two = Menu->Items()->Items(2);
    two->SetChecked(true);
    two->SetDefault(true);
    // One and Three keep the menu's own drawing, so both kinds of item are laid out together in
    // one popup.
    for (TMenuItem* item : {line, two}) {
        item->SetOnMeasureItem(TMenuMeasureItemEvent(&drawing, &TOwnerDrawing::Measure));
        item->SetOnDrawItem(TMenuDrawItemEvent(&drawing, &TOwnerDrawing::Draw));
    }
    // Static because the script has no captures and the last step runs after the script has
    // returned.
    static std::string shownRows;
    static RECT shown;
    PopupWith(300, 200, [] {
        // Hovering the owner-drawn item selects it; it is looked at once the
        // menu has seen the move.
        shown = OpenPopupRect();
        // The 35 is the separator's 5 plus Two's 30. What remains inside the border is shared
        // equally by One and Three.
        const int ownTop = (shown.bottom - shown.top - 2 - 35) / 2; // One's height
        // Down past the border, One and the 5 of the separator, then half of Two's 30.
        Headless().MoveMouse(POINT{shown.left + 50, shown.top + 1 + ownTop + 5 + 15});
        // The value is captured by copy, because the script's locals are gone when this step runs.
        gLastStep = [ownTop] {
            // Paints any pending area at once, so that the pixels read next already show the
            // selection.
            UpdateWindow(FindWindow(PopupMenuWindowClass, nullptr));
            const int top = shown.top + 1 + ownTop;
            // A column one pixel wide just inside the left border: 2 rows of One, 5 of the
            // separator, 30 of Two and 1 of Three, 38 in all.
            shownRows = ScreenMap(RECT{shown.left + 1, top - 2, shown.left + 2, top + 5 + 30 + 1},
                                  {{RGB(0, 0, 255), 'b'}, {RGB(255, 0, 0), 'r'}, {RGB(0, 255, 0), 'g'}});
            // Ends the menu's loop; Popup would not return otherwise.
            Headless().TypeKey(VK_ESCAPE);
        };
        SetTimer(0, 0, 10, RunLastStep);
    });
    const int itemHeight = (shown.bottom - shown.top - 2 - 35) / 2;
    EXPECT_EQ(shown.right - shown.left, 200 + 2) << "the widest measure wins";
    // Everything before the first "draw" is measuring: once for each of the two items, in menu
    // order. The separator is offered 9, and Two the same height as the items the menu draws
    // itself.
    EXPECT_EQ(drawing.Log.substr(0, drawing.Log.find("draw")),
              "measure - 9;measure &Two " + std::to_string(itemHeight) + ";")
        << "the events start from the menu's own sizes";
    // Item rectangles are counted from the top of the item area, without the border. With items 20
    // high the separator is 20-25 and Two 25-55.
    const std::string top = std::to_string(itemHeight), middle = std::to_string(itemHeight + 5),
                      bottom = std::to_string(itemHeight + 35);
    EXPECT_NE(drawing.Log.find("draw - " + top + "-" + middle + " w200;draw &Two " + middle + "-" + bottom +
                               " w200 checked default;"),
              std::string::npos)
        << drawing.Log;
    // Two is drawn again once the mouse is on it, now with the selected state.
    EXPECT_NE(drawing.Log.find("draw &Two " + middle + "-" + bottom + " w200 selected checked default;"),
              std::string::npos)
        << drawing.Log;
    // Two rows of One, the separator, the selected item, a row of Three.
    std::string rows = "?\n?\n";
    // Rows 0 to 4 belong to the separator and 5 to 34 to Two; the question marks stand for colours
    // not named in the map.
    for (int i = 0; i < 35; ++i)
        rows += i < 5 ? "b\n" : "r\n";
    EXPECT_EQ(shownRows, rows + "?\n");
}

// --- Submenus ------------------------------------------------------------------

namespace {

// The clock of the timers: the real one plus what a test skips ahead.
UInt64 gSkipped = 0;
// Steps add to the skipped amount to let the submenu delay pass without waiting for it. They never
// take any away, so the clock does not run backwards within a test.
UInt64 SkippingClock() { return GetTickCount64() + gSkipped; }

// The script's steps run one a tick from a timer inside the menu's loop; a
// step that answers false runs again at the next tick.
std::vector<std::function<bool()>> gSteps;
// Index of the step to run next; equal to the number of steps once the script is done or given up.
size_t gNextStep = 0;
int gTries = 0;
// One step a tick leaves the menu's loop free to handle the input of one step before the next
// looks at the outcome.
void RunSteps(HWND, UINT, UINT_PTR id, DWORD)
{
    if (gNextStep < gSteps.size() && gSteps[gNextStep]()) {
        ++gNextStep;
        gTries = 0;
    } else if (gNextStep < gSteps.size() && ++gTries > 200) {
        // After more than 200 failed tries the step is given up: the failure is recorded, the rest
        // is skipped, and the menu is told to cancel so that Popup can return and the test does
        // not hang.
        ADD_FAILURE() << "stuck at step " << gNextStep;
        gNextStep = gSteps.size();
        if (HWND wnd = FindWindow(PopupMenuWindowClass, nullptr))
            SendMessage(wnd, WM_CANCELMODE, 0, 0);
    }
    // Reached both when the last step succeeds and when the script is given up.
    if (gNextStep >= gSteps.size())
        KillTimer(0, id);
}

// The shown menu windows, first level first.
std::vector<HWND> OpenLevels()
{
    // Walks the windows of the menu class by passing the last one found as the starting point for
    // the next search. Hidden ones are skipped, so the size of the result is the number of open
    // levels.
    std::vector<HWND> levels;
    for (HWND wnd = FindWindowEx(0, 0, PopupMenuWindowClass, nullptr); wnd;
         wnd = FindWindowEx(0, wnd, PopupMenuWindowClass, nullptr))
        if (IsWindowVisible(wnd))
            levels.push_back(wnd);
    return levels;
}

// All zero if that level is not open, so a step should wait with Levels before it measures.
RECT LevelRect(size_t level)
{
    RECT r{0, 0, 0, 0};
    if (const std::vector<HWND> levels = OpenLevels(); level < levels.size())
        GetWindowRect(levels[level], &r);
    return r;
}

// The centre of item i of a submenu level, whose items are alike.
POINT SubItemCentre(size_t level, int i, int count)
{
    const RECT r = LevelRect(level);
    // Works only for a level without separators and with the true item count. A level 42 high with
    // 2 items gives 20 each, so item 1 has its centre 1 + 20 + 10 = 31 below the top.
    const int itemHeight = (r.bottom - r.top - 2) / count;
    return POINT{(r.left + r.right) / 2, r.top + 1 + i * itemHeight + itemHeight / 2};
}

// Adds two levels of children and a script of several steps to the popup fixture. Run drives the
// menu, with Levels as the steps that wait and Act as the steps that do something.
class MenusSubmenuTest : public MenusPopupTest {
protected:
    void SetUp() override
    {
        MenusPopupTest::SetUp();
        // T&hree > &Alpha, &Beta > &Deep, &Gamma
        TMenuItem* three = Menu->Items()->Items(3);
        AddItem(three, u"&Alpha", &Clicks);
        // Beta and Three have click handlers as well as children, so a click that ran them instead
        // of opening their submenu would show up in the log.
        TMenuItem* beta = AddItem(three, u"&Beta", &Clicks);
        AddItem(beta, u"&Deep", &Clicks);
        AddItem(beta, u"&Gamma", &Clicks);
        // Reset before the clock is installed, so that time skipped by an earlier test does not
        // carry over.
        gSkipped = 0;
        SetTimerClock(SkippingClock);
    }
    void TearDown() override
    {
        gSteps.clear();
        MenusPopupTest::TearDown();
    }
    // Pops the menu up at (x, y) and runs the steps; answers what was clicked
    // once the posted command has run.
    std::string Run(Integer x, Integer y, std::vector<std::function<bool()>> steps)
    {
        gSteps = std::move(steps);
        gNextStep = 0;
        gTries = 0;
        const UINT_PTR timer = SetTimer(0, 0, 10, RunSteps);
        Menu->Popup(x, y);
        // If the menu closes early the timer is still alive, and the Pump below would go on
        // running steps with no menu open.
        KillTimer(0, timer);
        EXPECT_EQ(gNextStep, gSteps.size()) << "the menu closed before the script ended";
        EXPECT_TRUE(OpenLevels().empty());
        // Drops the "popup;" entry, so the answer holds just what the posted command logs during
        // Pump.
        Clicks.Log.clear();
        Pump();
        return Clicks.Log;
    }
    // A step that waits: it answers false, and so is tried again, until exactly this many levels
    // show.
    static std::function<bool()> Levels(size_t count)
    {
        return [count] { return OpenLevels().size() == count; };
    }
    // Wraps an action as a step that succeeds at once, so it runs a single time.
    static std::function<bool()> Act(std::function<void()> act)
    {
        return [act] {
            act();
            return true;
        };
    }
};

} // namespace

TEST_F(MenusSubmenuTest, RestingOnAnItemOpensItsChildrenAfterTheDelayBesideIt)
{
    UINT delay = 0;
    SystemParametersInfo(SPI_GETMENUSHOWDELAY, 0, &delay, 0);
    // The script subtracts 100 from this unsigned value, which would wrap round if the delay were
    // smaller.
    ASSERT_GT(delay, 100u);
    static RECT root, child;
    static POINT three, first;
    const std::string clicked = Run(
        300, 200,
        {
            Levels(1),
            Act([] { Headless().MoveMouse(ItemCentre(3)); }),
            Act([delay] { gSkipped += delay - 100; }),
            [] {
                // With a delay of 400 the clock has skipped 300 by now, and the next step brings
                // it to 420. The margin of 100 leaves room for the real time that the ticks take.
                EXPECT_EQ(OpenLevels().size(), 1u) << "not before the delay";
                return true;
            },
            Act([] { gSkipped += 120; }),
            [] {
                // Opening may take another tick, so the step repeats until the child shows. It
                // then measures both levels while they are open.
                if (OpenLevels().size() != 2)
                    return false;
                root = LevelRect(0);
                child = LevelRect(1);
                three = ItemCentre(3);
                first = SubItemCentre(1, 0, 2);
                return true;
            },
            // Another item of the parent closes it at once; back on the item it
            // opens again.
            Act([] { Headless().MoveMouse(ItemCentre(2)); }),
            Levels(1),
            Act([] { Headless().MoveMouse(ItemCentre(3)); }),
            Act([delay] { gSkipped += delay + 20; }),
            Levels(2),
            // On Beta in the child: its own child opens; Deep runs and closes all.
            Act([] { Headless().MoveMouse(SubItemCentre(1, 1, 2)); }),
            Act([delay] { gSkipped += delay + 20; }),
            Levels(3),
            Act([] { Headless().Click(SubItemCentre(2, 0, 2)); }),
        });
    // Three and Beta were opened by resting on them and did not run their own handlers.
    EXPECT_EQ(clicked, "&Deep;");
    EXPECT_EQ(child.left, root.right) << "to the right of the menu";
    EXPECT_EQ(first.y, three.y) << "its first item beside the item";
}

TEST_F(MenusSubmenuTest, KeysOpenAndCloseOneLevelAtATime)
{
    const std::string clicked = Run(
        300, 200,
        {
            Levels(1),
            Act([] {
                Headless().TypeKey(VK_END); // Three
                Headless().TypeKey(VK_RIGHT);
            }),
            Levels(2),
            Act([] {
                Headless().TypeKey(VK_DOWN); // Beta: Alpha was selected
                Headless().TypeKey(VK_RETURN);
            }),
            Levels(3),
            Act([] { Headless().TypeKey(VK_LEFT); }),
            Levels(2),
            Act([] { Headless().TypeKey(VK_ESCAPE); }),
            Levels(1),
            Act([] { Headless().TypeKey(VK_LEFT); }),
            [] {
                EXPECT_EQ(OpenLevels().size(), 1u) << "Left on the first level closes nothing";
                return true;
            },
            Act([] {
                // Both keys go out in the same step, so B has to reach the submenu that H has just
                // opened. It opens Beta's children, the third level.
                Headless().TypeKey('H'); // Three's hotkey opens it
                Headless().TypeKey('B');
            }),
            Levels(3),
            Act([] {
                Headless().TypeKey(VK_DOWN); // Gamma: Deep was selected
                Headless().TypeKey(VK_RETURN);
            }),
        });
    EXPECT_EQ(clicked, "&Gamma;");
}

TEST_F(MenusSubmenuTest, ClicksOpenLevelsAndAClickOutsideClosesTheChain)
{
    // The child is drawn by the events that draw its parent's items.
    static TOwnerDrawing drawing;
    // The object is static and keeps its log between runs of this test in one process.
    drawing.Log.clear();
    // Three and its first child Alpha get the events; Beta stays with the menu's own drawing and
    // height.
    for (TMenuItem* item : {Menu->Items()->Items(3), Menu->Items()->Items(3)->Items(0)}) {
        item->SetOnMeasureItem(TMenuMeasureItemEvent(&drawing, &TOwnerDrawing::Measure));
        item->SetOnDrawItem(TMenuDrawItemEvent(&drawing, &TOwnerDrawing::Draw));
    }
    auto threeCentre = [] {
        // ItemCentre assumes three items of equal height, which no longer holds. Three is the last
        // item, so its centre is taken from the bottom: 1 for the border and half of 30.
        const RECT r = LevelRect(0);
        return POINT{(r.left + r.right) / 2, r.bottom - 1 - 15}; // owner-drawn: 30 high
    };
    const std::string none = Run(300, 200,
                                 {
                                     Levels(1),
                                     Act([threeCentre] { Headless().Click(threeCentre()); }),
                                     Levels(2),
                                     [] {
                                         // Forces the child to paint now, so that Alpha's draw
                                         // call is in the log before the test goes on.
                                         UpdateWindow(OpenLevels()[1]);
                                         return true;
                                     },
                                     // Alpha is 30 high, Beta the menu's own.
                                     Act([] {
                                         const RECT r = LevelRect(1);
                                         // Past the border and Alpha's 30, then 5 pixels into
                                         // Beta.
                                         Headless().Click(POINT{r.left + 20, r.top + 1 + 30 + 5});
                                     }),
                                     Levels(3),
                                     Act([] { Headless().Click(POINT{550, 450}); }),
                                 });
    // The clicks on Three and Beta opened their children without running their handlers, and the
    // outside click chose nothing.
    EXPECT_EQ(none, "");
    EXPECT_EQ(Host->Count(WM_LBUTTONDOWN), 0) << "the closing click goes nowhere";
    // Alpha's rectangle starts at 0 because each level counts from its own window, not from the
    // first level's.
    EXPECT_NE(drawing.Log.find("draw &Alpha 0-30 w200;"), std::string::npos) << drawing.Log;
}

TEST_F(MenusSubmenuTest, AtTheScreensEdgeTheChildOpensToTheLeftAndStaysOnIt)
{
    static RECT root, child;
    // Just 5 pixels remain on either side of the point, so the first level opens to its left and
    // the child finds no room on the right. Two Escapes are needed at the end, one for each level.
    Run(1915, 1035,
        {
            Levels(1),
            Act([] {
                Headless().TypeKey(VK_END);
                Headless().TypeKey(VK_RIGHT);
            }),
            Levels(2),
            [] {
                root = LevelRect(0);
                child = LevelRect(1);
                return true;
            },
            Act([] { Headless().TypeKey(VK_ESCAPE); }),
            Levels(1),
            Act([] { Headless().TypeKey(VK_ESCAPE); }),
        });
    EXPECT_EQ(root.right, 1915);
    EXPECT_EQ(child.right, root.left) << "to the left of the menu";
    EXPECT_EQ(child.bottom, 1040) << "moved up onto the work area";
}

// --- Streams --------------------------------------------------------------------

namespace {

// A root that streams the components it owns that have no other parent.
class TStreamRoot : public TComponent {
    DECLARE_CLASS(TStreamRoot, TComponent)
public:
    using TComponent::TComponent;
    // Items that have a parent component are left out here, as that parent streams them; offering
    // them again would write them twice.
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override
    {
        for (Integer i = 0; i < ComponentCount(); ++i)
            if (!Components(i)->GetParentComponent())
                Proc(Components(i));
    }
};

} // namespace

IMPLEMENT_CLASS(TStreamRoot)

TEST(Menus, MenusAndActionsTravelThroughComponentStreams)
{
    StartUnits({&MenusUnit});
    auto* root = New<TStreamRoot>(nullptr);
    // Names matter here: the components are looked up by name after reading, and a streamed
    // reference such as an item's action is stored by name.
    root->SetName(u"frmMain");
    auto* list = New<TActionList>(root);
    list->SetName(u"alMain");
    auto* open = New<TAction>(root);
    open->SetName(u"actOpen");
    open->SetActionList(list);
    open->SetCaption(u"&Open...");
    open->SetShortCut(scCtrl | 'O');
    auto* menu = New<TPopupMenu>(root);
    menu->SetName(u"pmMain");
    // The items are owned by the root and not by the menu, while Add decides their place in the
    // tree.
    auto add = [root](TMenuItem* parent, const char16_t* name, const char16_t* caption) {
        auto* item = New<TMenuItem>(root);
        item->SetName(name);
        item->SetCaption(caption);
        parent->Add(item);
        return item;
    };
    TMenuItem* file = add(menu->Items(), u"miFile", u"&File");
    // The caption is left empty so that the text found after reading must come from the action.
    add(file, u"miOpen", u"")->SetAction(open);
    add(file, u"N1", u"-");
    TMenuItem* exit = add(file, u"miExit", u"E&xit");
    exit->SetRadioItem(true);
    exit->SetImageIndex(3);

    TMemoryStream stream;
    WriteComponentToStream(&stream, root);
    // The originals are destroyed before reading, so nothing read back can lean on them. Writing
    // left the position at the end, hence the rewind that follows.
    Free(root);
    stream.SetPosition(0);
    auto* read = static_cast<TStreamRoot*>(ReadComponentFromStream(&stream, New<TStreamRoot>(nullptr)));

    auto* readMenu = static_cast<TPopupMenu*>(read->FindComponent(u"pmMain"));
    auto* readOpen = static_cast<TAction*>(read->FindComponent(u"actOpen"));
    // An assertion that stops the test, since both pointers are used right below.
    ASSERT_TRUE(readMenu && readOpen);
    EXPECT_EQ(readOpen->ActionList(), read->FindComponent(u"alMain"));
    ASSERT_EQ(readMenu->Items()->Count(), 1);
    TMenuItem* readFile = readMenu->Items()->Items(0);
    ASSERT_EQ(readFile->Count(), 3);
    EXPECT_EQ(readFile->Caption(), u"&File");
    TMenuItem* readItem = readFile->Items(0);
    // The reference must lead to the action that was read along with the item, so the comparison
    // is of pointers and not of captions.
    EXPECT_EQ(readItem->Action(), readOpen);
    EXPECT_EQ(readItem->Caption(), u"&Open...") << "from the action";
    EXPECT_EQ(readItem->ShortCut(), TShortCut(scCtrl | 'O'));
    EXPECT_TRUE(readFile->Items(1)->IsLine());
    EXPECT_TRUE(readFile->Items(2)->RadioItem());
    EXPECT_EQ(readFile->Items(2)->ImageIndex(), 3);
    Free(read);
}
