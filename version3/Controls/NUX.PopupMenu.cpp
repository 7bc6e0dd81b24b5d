/*
 * Shows a tree of menu items as styled popup windows and runs them in a modal message loop of its
 * own. TNUXPopup::Show builds an action manager and a root window; PopupUnder mirrors the menu
 * items into action clients, places and shows the window, and stays in TrackMenu until the menu
 * closes. The root bar holds the state of the loop, namely the stack of open windows, the item
 * waiting for the submenu delay and the chosen item, and submenus reach it through RootMenu.
 * CloseMenu just clears flags, and the loop frees the windows once the current message is done.
 * The chosen item runs after the loop, through a posted WM_COMMAND.
 */
#include "version3/Controls/NUX.PopupMenu.h"

#include <algorithm>

#include "Common/Common.Geometry.h"
#include "Common/Common.PopupPlacement.h"
#include "platform/rtl/StringUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/win/DesktopServices.h"
#include "platform/win/Hooks.h"
#include "platform/win/SystemSettings.h"
#include "platform/win/WindowAnimation.h"
#include "platform/win/Windows.h"
#include "version3/Bridge/Bridge.Desktop.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.SysUtils.h"

namespace v3 {

IMPLEMENT_CLASS(TNUXMenuActionClientItem)
IMPLEMENT_CLASS(TNUXMenuAction)
IMPLEMENT_CLASS(TNUXMenuActionManager)
IMPLEMENT_CLASS(TNUXMenuCustomBar)
IMPLEMENT_CLASS(TNUXMenuCustomPopupWindow)
IMPLEMENT_CLASS(TNUXMenuPopupWindow)
IMPLEMENT_CLASS(TNUXMenuCustomItem)
IMPLEMENT_CLASS(TNUXMenuItemControl)
IMPLEMENT_CLASS(TNUXPopup, [](TClassBuilder<TNUXPopup>& c) {
    c.Property(u"Hint", &TNUXPopup::FHint);
    c.Property(u"Style", &TNUXPopup::Style, &TNUXPopup::SetStyle);
    c.Implements<INUXPopup>();
})

namespace {

// The root window can carry all three timers at once, so the ids must differ. The intervals and
// the animation time below are in milliseconds.
constexpr UINT_PTR SubMenuTimer = 1;
constexpr UINT_PTR ScrollTimer = 2;
constexpr UINT_PTR ActionUpdateTimer = 3;
constexpr UINT ScrollInterval = 125;
constexpr UINT ActionUpdateInterval = 1000;
constexpr DWORD AnimationTime = 150;
constexpr Integer ItemSpacing = 10;

// The top given to items scrolled out of the window. They are moved away rather than hidden
// because ShownControls counts visible controls, and scrolling works on positions in that list.
constexpr Integer OutOfView = -10000;

// Counts the running TNUXPopup::Show calls, so it exceeds one when a popup opens while another is
// still up.
Integer GActiveMenus = 0;
std::vector<TNUXMenuCustomBar*> GBars; // the activation hook lives while any exists
// The bar whose loop runs innermost. TrackMenu keeps the previous one in a local and puts it back
// at the end.
TNUXMenuCustomBar* GActiveMenu = nullptr;
HHOOK GHook = 0;

// Double clicks count as presses too: the popup's window class has CS_DBLCLKS, so the second press
// of a quick pair arrives as a double click message.
bool IsButtonDown(UINT AMsg)
{
    switch (AMsg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
        return true;
    default:
        return false;
    }
}

// Reads a yes or no system setting; a query that fails counts as no.
bool SystemFlag(UINT AAction)
{
    BOOL value = 0;
    return SystemParametersInfo(AAction, 0, &value, 0) && value;
}

// Gives the screen position of a mouse message. SmallInt keeps the sign of each half of LParam,
// since positions left of or above the origin are negative: 0xFFF6 must read as -10, not 65526.
TPoint MessagePoint(const MSG& Msg)
{
    POINT p{SmallInt(LOWORD(Msg.lParam)), SmallInt(HIWORD(Msg.lParam))};
    // Client coordinates, but for the wheel's.
    if (Msg.message != WM_MOUSEWHEEL && Msg.message != WM_MOUSEHWHEEL)
        ClientToScreen(Msg.hwnd, &p);
    return {p.x, p.y};
}

} // namespace

bool IsPopupMenuActive() { return GActiveMenus > 0; }

// --- Client items and mirror actions ---------------------------------------------------------

void TNUXMenuAction::Mirror(TMenuItem* AItem)
{
    // The item is kept so that Execute can pass it on as the sender. The values below are copied
    // as they stand at this call.
    FMenuItem = AItem;
    SetAutoCheck(AItem->AutoCheck());
    SetCaption(AItem->Caption());
    SetChecked(AItem->Checked());
    SetEnabled(AItem->Enabled());
    SetHelpContext(AItem->HelpContext());
    SetGroupIndex(AItem->GroupIndex());
    SetHint(AItem->Hint());
    SetImageIndex(AItem->ImageIndex());
    SetShortCut(AItem->ShortCut());
    SetVisible(AItem->Visible());
    SetOnExecute(AItem->OnClick());
}

// The handler gets the menu item as its sender, not this action. The result is true even when
// there is no handler to run.
bool TNUXMenuAction::Execute()
{
    if (FMenuItem && FMenuItem->OnClick())
        FMenuItem->OnClick()(FMenuItem);
    return true;
}

// The casts to TNUXMenuActionClientItem in LoadMenu, DoPopup, ExecAction and MenuItem rely on the
// clients being of this class.
TClass TNUXMenuActionManager::GetActionClientItemClass() const { return TNUXMenuActionClientItem::StaticClass(); }

// --- TNUXMenuCustomBar ---------------------------------------------------------------------------

TNUXMenuCustomBar::TNUXMenuCustomBar(TComponent* AOwner) : TNUXCustomActionBar(AOwner)
{
    Font()->Assign(Screen->MenuFont());
    if (GBars.empty())
        GHook = SetWindowsHookEx(WH_CALLWNDPROC, &TNUXMenuCustomBar::CallWndProc, 0, 0);
    GBars.push_back(this);
}

TNUXMenuCustomBar::~TNUXMenuCustomBar()
{
    // The hook reads GActiveMenu on every activation message, so the pointer must not outlive the
    // bar.
    if (GActiveMenu == this)
        GActiveMenu = nullptr;
    std::erase(GBars, this);
    if (GBars.empty() && GHook)
        UnhookWindowsHookEx(std::exchange(GHook, HHOOK(0)));
}

// Sees messages sent to windows before their procedures do. When the activation moves, an open
// popup menu is told to close; the message itself goes on to the next hook either way.
LRESULT TNUXMenuCustomBar::CallWndProc(int ACode, WPARAM WParam, LPARAM LParam)
{
    if (ACode == HC_ACTION && GActiveMenu && GActiveMenu->IsPopupWindow()) {
        const auto* info = reinterpret_cast<const CWPSTRUCT*>(LParam);
        if (info->message == WM_ACTIVATE || info->message == WM_ACTIVATEAPP)
            GActiveMenu->CloseMenu();
    }
    return CallNextHookEx(GHook, ACode, WParam, LParam);
}

// Null clears the selection. An item without a control is still remembered as the selected one,
// but there is nothing to highlight.
void TNUXMenuCustomBar::SelectItem(TNUXActionClientItem* AItem)
{
    if (AItem == FSelectedItem)
        return;
    if (FSelectedItem && FSelectedItem->Control())
        FSelectedItem->Control()->SetSelected(false);
    FSelectedItem = AItem;
    if (AItem && AItem->Control())
        AItem->Control()->SetSelected(true);
}

// Clears the flag and frees nothing, so an item may call it from its own message handler. Outside
// a loop it does nothing.
void TNUXMenuCustomBar::CloseMenu()
{
    if (!FInMenuLoop)
        return;
    FInMenuLoop = false;
    PostMessage(0, WM_NULL, 0, 0); // wakes the loop to see it
}

// Called on the root, which owns the stack. Frees windows from the top down until ABar is the top
// one: with root, A, B and C open, CloseAbove(A) frees C and then B. The root itself is never
// freed here, whatever ABar is.
void TNUXMenuCustomBar::CloseAbove(TNUXMenuCustomBar* ABar)
{
    while (!FStack.empty() && FStack.back() != ABar && FStack.back() != this) {
        auto* top = static_cast<TNUXMenuCustomPopupWindow*>(FStack.back());
        FStack.pop_back();
        // The item waiting for the delay timer may sit in the window about to go; forgetting it
        // keeps SubMenuDelayElapsed from using a freed control.
        if (FDelayItem && FDelayItem->Menu() == top)
            FDelayItem = nullptr;
        // The parent must drop its link before the window is freed, since ChildMenu and CloseMenu
        // follow it.
        if (top->FParentMenu)
            top->FParentMenu->FChildMenu = nullptr;
        if (top->HandleAllocated()) {
            KillTimer(top->WindowHandle(), ActionUpdateTimer);
            KillTimer(top->WindowHandle(), ScrollTimer);
            NotifyWinEvent(EVENT_SYSTEM_MENUPOPUPEND, top->WindowHandle(), OBJID_CLIENT, CHILDID_SELF);
        }
        Free(top);
    }
}

// The flag marks the window as wanted: TrackMenu frees a submenu at the top of the stack once it
// is false. From here on the stack is responsible for freeing a submenu. Every open window gets
// its own timer for refreshing its actions.
void TNUXMenuCustomBar::PushMenu(TNUXMenuCustomBar* AWindow)
{
    AWindow->FInMenuLoop = true;
    FStack.push_back(AWindow);
    SetTimer(AWindow->Handle(), ActionUpdateTimer, ActionUpdateInterval, nullptr);
}

void TNUXMenuCustomBar::UpdateItemActions()
{
    for (Integer i = 0; i < ItemCount(); ++i)
        if (TContainedAction* action = ActionClient()->Items()->ActionClients(i)->Action())
            action->Update();
}

// Null means that the handle belongs to none of the windows of this menu.
TNUXMenuCustomBar* TNUXMenuCustomBar::WindowOf(HWND AHandle) const
{
    for (TNUXMenuCustomBar* window : FStack)
        if (window->HandleAllocated() && window->WindowHandle() == AHandle)
            return window;
    return nullptr;
}

// True for an item of one of the open windows. Null, or a control of another kind, fails the cast
// and gives false.
bool TNUXMenuCustomBar::IsStackControl(TControl* AControl) const
{
    auto* item = dynamic_cast<TNUXMenuCustomItem*>(AControl);
    return item && std::find(FStack.begin(), FStack.end(), item->Menu()) != FStack.end();
}

TNUXMenuCustomItem* TNUXMenuCustomBar::ControlOf(TNUXActionClientItem* AItem) const
{
    return AItem ? dynamic_cast<TNUXMenuCustomItem*>(AItem->Control()) : nullptr;
}

// Starts the wait before a submenu opens. Setting a timer with the same id restarts it, so when
// the pointer runs quickly across several items only the last one is acted on. Selections made
// outside the loop, such as before TrackMenu, start nothing.
void TNUXMenuCustomBar::ItemSelected(TNUXCustomActionControl* AControl)
{
    TNUXMenuCustomBar* root = RootMenu();
    if (!root->FInMenuLoop)
        return;
    root->FDelayItem = dynamic_cast<TNUXMenuCustomItem*>(AControl);
    SetTimer(root->Handle(), SubMenuTimer, root->FShowDelay, nullptr);
}

// Passing over a separator keeps the former selection, and moving within the selected item does
// not select it again.
void TNUXMenuCustomBar::ItemHovered(TNUXMenuCustomItem* AControl)
{
    TNUXActionClientItem* client = AControl->ActionClient();
    if (client && !client->Separator() && client != AControl->Menu()->SelectedItem())
        AControl->Menu()->SelectItem(client);
}

// Runs on the root, which owns the timer and FDelayItem. The timer would repeat, so it is stopped
// first. Submenus above the item's window close even if the item has none of its own; that is how
// moving on to a plain item shuts its neighbour's submenu.
void TNUXMenuCustomBar::SubMenuDelayElapsed()
{
    KillTimer(Handle(), SubMenuTimer);
    TNUXMenuCustomItem* control = std::exchange(FDelayItem, nullptr);
    if (!control || control->ChildMenu())
        return;
    TNUXMenuCustomBar* window = control->Menu();
    CloseAbove(window);
    POINT p;
    GetCursorPos(&p);
    // The submenu opens only if the pointer still rests on the item, so a selection moved by
    // keyboard alone does not unfold it. BoundsRect is in the window's client coordinates, hence
    // the conversion of the cursor position.
    if (control->HasSubItems() && PtInRect(control->BoundsRect(), window->ScreenToClient(TPoint{p.x, p.y})))
        window->PopupSubMenu(control, false);
}

// Common to mouse and keyboard, and called on the root because it walks FStack. Returns the item
// to execute, or null when the menu should stay open: a submenu was opened, is already open, or
// the item is disabled.
TNUXActionClientItem* TNUXMenuCustomBar::DoItemClicked(TNUXMenuCustomItem* AControl, bool AKeyed)
{
    TNUXMenuCustomBar* window = AControl->Menu();
    TNUXActionClientItem* client = AControl->ActionClient();
    if (AControl->HasSubItems()) {
        if (AControl->ChildMenu())
            return nullptr;
        window->SelectItem(client);
        // Once a click has opened a submenu, further submenus of this window appear without
        // animation.
        if (window->PopupSubMenu(AControl, AKeyed) && !AKeyed)
            window->FPopupAnimationSuspended = true;
        return nullptr;
    }
    if (!AControl->Enabled())
        return nullptr;
    // A grouped custom action that does not check itself is checked here.
    if (auto* action = dynamic_cast<TCustomAction*>(client->Action());
        action && action->GroupIndex() > 0 && !action->AutoCheck())
        action->SetChecked(true);
    // The chosen item fades out alone.
    if (FStack.size() > 1 && SystemFlag(SPI_GETSELECTIONFADE))
        for (TNUXMenuCustomBar* open : FStack)
            if (open != window && open->HandleAllocated())
                ShowWindow(open->WindowHandle(), SW_HIDE);
    return client;
}

// The release of the mouse button over an item ends here. An item whose submenu is already showing
// is left alone. A choice is only stored in FChosen; PopupUnder executes it when the loop is over.
void TNUXMenuCustomBar::ItemClicked(TNUXMenuCustomItem* AControl)
{
    if (AControl->Separator() || AControl->ChildMenu())
        return;
    TNUXMenuCustomBar* root = RootMenu();
    if (TNUXActionClientItem* chosen = root->DoItemClicked(AControl, false)) {
        root->FChosen = chosen;
        root->CloseMenu();
    }
}

// A plain bar takes no keys; popup windows bring their own handling.
void TNUXMenuCustomBar::KeyDown(WORD AKey, bool ASysKey) {}

// Returns true when the message is used up, and false when TrackMenu should still translate and
// dispatch it.
bool TNUXMenuCustomBar::LoopMessage(MSG& Msg)
{
    const UINT m = Msg.message;
    switch (m) {
    case WM_CONTEXTMENU:
        return IsPopupWindow();
    case WM_CLOSE:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
    case CM_RELEASE:
        // The menu closes, but the message is still dispatched, so a press on a title bar also
        // reaches its window.
        CloseMenu();
        return false;
    case WM_QUIT:
        CloseMenu();
        // The loop has already taken WM_QUIT from the queue. It is posted again with the same exit
        // code so that the message loop outside ends as well.
        PostQuitMessage(int(Msg.wParam));
        return true;
    case WM_MOUSEWHEEL:
        // One wheel message moves the list by one item whatever the size of its delta: 120 scrolls
        // up by one and -120 down by one. ScrollTo keeps the result in range.
        if (auto* top = dynamic_cast<TNUXMenuCustomPopupWindow*>(TopMenu()))
            top->ScrollTo(top->FirstShown() + (SmallInt(HIWORD(Msg.wParam)) > 0 ? -1 : 1));
        return true;
    default:
        break;
    }
    // Any keyboard message makes all open windows show their accelerators. Popup windows do not
    // take the activation, so these messages are addressed to some other window; returning true
    // below keeps the keys from it while the menu is open.
    if (m >= WM_KEYFIRST && m <= WM_KEYLAST) {
        for (TNUXMenuCustomBar* window : FStack)
            window->ShowAccelerators();
        // Pressing Alt leaves the menu and is still passed on to the window it was meant for.
        if (m == WM_SYSKEYDOWN && Msg.wParam == VK_MENU) {
            CloseMenu();
            return false;
        }
        if (Msg.wParam == VK_F1 && KeyboardStateToShiftState() != TShiftState{ssCtrl})
            return true;
        if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN)
            TopMenu()->KeyDown(WORD(Msg.wParam), m == WM_SYSKEYDOWN);
        return true;
    }
    if (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) {
        const TPoint p = MessagePoint(Msg);
        // A window that appears under a resting pointer gets a move message although the mouse has
        // not moved. Dropping moves at the starting point keeps the item there from being
        // selected.
        if (m == WM_MOUSEMOVE && p == FStartMouse)
            return true;
        if (IsButtonDown(m)) {
            TNUXMenuCustomBar* window = WindowOf(WindowFromPoint(POINT{p.X, p.Y}));
            // Only a press on an item keeps the menu open. A press elsewhere, including on a
            // border or scroll arrow, closes it and is swallowed, so the window below does not
            // react to that click.
            if (!window || !IsStackControl(window->ControlAtPos(window->ScreenToClient(p), true))) {
                CloseMenu();
                return true;
            }
        }
    }
    return false;
}

// Runs the modal loop and returns when the menu has closed. A second call on a bar that is already
// in its loop returns at once.
void TNUXMenuCustomBar::TrackMenu()
{
    if (FInMenuLoop)
        return;
    POINT p{-1, -1};
    GetCursorPos(&p);
    FStartMouse = {p.x, p.y};
    UINT delay = 0;
    SystemParametersInfo(SPI_GETMENUSHOWDELAY, 0, &delay, 0);
    // At least one millisecond, also when the setting is zero or could not be read.
    FShowDelay = ComponentState().Contains(csDesigning) ? 1 : std::max<UINT>(delay, 1);
    FStack.clear();
    // Sets FInMenuLoop, without which the loop below would end before its first message.
    PushMenu(this);
    FChosen = nullptr;
    // Hiding the caret is cumulative, so this call needs its counterpart in EndLoop on both ways
    // out.
    HideCaret(0);
    TNUXMenuCustomBar* outer = std::exchange(GActiveMenu, this);
    NotifyWinEvent(EVENT_SYSTEM_MENUSTART, Handle(), OBJID_CLIENT, CHILDID_SELF);
    try {
        while (FInMenuLoop) {
            MSG msg;
            if (!PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
                // With the queue empty, the long hint of the selected item's action is passed on
                // for display. Without a selected item or a custom action, the bar's own hint
                // takes its place.
                auto* action = ControlOf(TopMenu()->SelectedItem()) ? dynamic_cast<TCustomAction*>(TopMenu()->SelectedItem()->Action())
                                                                : nullptr;
                if (Application->ShowHint())
                    Application->CancelHint();
                Application->MenuLoopIdle(action ? GetLongHint(action->Hint()) : Hint(), FInMenuLoop);
                continue;
            }
            if (!LoopMessage(msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
            // Windows leave during a message and close after it, so that
            // none is freed under its own handler.
            while (FStack.size() > 1 && !TopMenu()->FInMenuLoop)
                CloseAbove(FStack[FStack.size() - 2]);
        }
    } catch (...) {
        // CloseMenu has not run when an exception gets here. A flag left set would make the next
        // TrackMenu return immediately.
        FInMenuLoop = false;
        GActiveMenu = outer;
        EndLoop();
        throw;
    }
    GActiveMenu = outer;
    EndLoop();
}

// Undoes what TrackMenu set up, on the normal way out and after an exception. The timers stop
// before the windows go. CloseAbove leaves the root on the stack, hence the separate clear.
// FChosen is not touched, as PopupUnder reads it afterwards.
void TNUXMenuCustomBar::EndLoop()
{
    KillTimer(Handle(), SubMenuTimer);
    KillTimer(Handle(), ActionUpdateTimer);
    FDelayItem = nullptr;
    CloseAbove(this);
    SelectItem(nullptr);
    ShowCaret(0);
    FStack.clear();
    NotifyWinEvent(EVENT_SYSTEM_MENUEND, Handle(), OBJID_CLIENT, CHILDID_SELF);
}

void TNUXMenuCustomBar::Dispatch(TMessage& Message)
{
    if (Message.Msg == WM_TIMER && Message.WParam == SubMenuTimer) {
        SubMenuDelayElapsed();
        return;
    }
    if (Message.Msg == WM_TIMER && Message.WParam == ActionUpdateTimer) {
        UpdateItemActions();
        return;
    }
    TNUXCustomActionBar::Dispatch(Message);
}

// --- TNUXMenuCustomPopupWindow --------------------------------------------------------------------

TNUXMenuCustomPopupWindow::TNUXMenuCustomPopupWindow(TComponent* AOwner) : TNUXMenuCustomBar(AOwner)
{
    // The window stays hidden until Place has given it a size and ShowAnimated brings it up.
    SetVisible(false);
    SetParentWindow(TNUXAppUtils::GetHandle());
}

void TNUXMenuCustomPopupWindow::CreateParams(TCreateParams& Params)
{
    TNUXMenuCustomBar::CreateParams(Params);
    // A window cannot be a child and a popup at once. For a popup the parent handle set in the
    // constructor acts as its owner.
    Params.Style &= ~WS_CHILD;
    Params.Style |= WS_POPUP | WS_CLIPSIBLINGS;
    // Menus never take the activation: an activation closes them.
    Params.ExStyle |= WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TOPMOST;
    // Replaces the inherited class styles rather than adding to them.
    Params.WindowClass.style = CS_SAVEBITS | CS_DBLCLKS | CS_VREDRAW;
    if (SystemFlag(SPI_GETDROPSHADOW))
        Params.WindowClass.style |= CS_DROPSHADOW;
}

void TNUXMenuCustomPopupWindow::CreateWnd()
{
    TNUXMenuCustomBar::CreateWnd();
    SetWindowPos(WindowHandle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Lists the visible controls in item order, those scrolled out of view included. FFirstShown and
// FShownCount are measured in positions of this list, not in item indexes.
std::vector<TNUXCustomActionControl*> TNUXMenuCustomPopupWindow::ShownControls() const
{
    std::vector<TNUXCustomActionControl*> shown;
    for (Integer i = 0; i < ItemCount(); ++i)
        if (TNUXCustomActionControl* control = ActionControls(i); control && control->Visible())
            shown.push_back(control);
    return shown;
}

// Builds the item controls and fits the window to them beside AAnchor, which is in screen
// coordinates. FParentMenu must be set beforehand, because it decides whether the window is placed
// as a submenu or as a root menu. A menu without visible items still gets bounds, so callers check
// ShownControls afterwards.
void TNUXMenuCustomPopupWindow::Place(const TRect& AAnchor)
{
    RecreateControls();
    // Separators neither start nor end a menu.
    std::vector<TNUXCustomActionControl*> shown = ShownControls();
    // If the menu holds nothing but separators, this loop hides them all and the list fetched
    // again below is empty.
    for (auto it = shown.begin(); it != shown.end() && (*it)->Separator(); ++it)
        (*it)->SetVisible(false);
    for (auto it = shown.rbegin(); it != shown.rend() && (*it)->Separator(); ++it)
        (*it)->SetVisible(false);
    shown = ShownControls();

    // The widest item sets the width of all; the heights add up.
    Integer width = 0, height = 0;
    for (TNUXCustomActionControl* control : shown) {
        width = std::max(width, control->Width());
        height += control->Height();
    }
    const TRect borders = Borders();
    const TSize size{width + borders.Left + borders.Right, height + borders.Top + borders.Bottom};
    // Picks the monitor: a submenu goes by the top left corner of its parent item, a root menu by
    // the bottom left corner of the anchor, where it drops down.
    const TPoint reference = FParentMenu ? TPoint{AAnchor.Left, AAnchor.Top} : TPoint{AAnchor.Left, AAnchor.Bottom};
    const TRect bounds = PlaceMenuWindow(size, AAnchor, FParentMenu != nullptr, MonitorGetBoundsByPoint(reference));

    // A window lower than its contents gives up one button height at the top and one at the bottom
    // for scrolling.
    FScrollHeight = bounds.Height() < size.cy ? ScrollButtonHeight() : 0;
    const Integer room = bounds.Height() - borders.Top - borders.Bottom - 2 * FScrollHeight;
    FShownCount = 0;
    // Counts the items that fit whole. With ten items of 20, borders of 2, a window 104 high and
    // scroll buttons of 20, room is 104 - 4 - 40 = 60 and three items show.
    for (Integer used = 0; FShownCount < Integer(shown.size()) && used + shown[size_t(FShownCount)]->Height() <= room;
         ++FShownCount)
        used += shown[size_t(FShownCount)]->Height();
    FFirstShown = 0;
    SetBoundsRect(bounds);
    // Starts the list at the default item, but not so far down that the window would have empty
    // space at its end: with ten items and three shown, a default at position 9 gives a start of
    // 7. When everything fits, the start is 0.
    for (size_t i = 0; i < shown.size(); ++i)
        if (shown[i]->ActionClient()->Default())
            FFirstShown = std::clamp(Integer(i), 0, std::max(0, Integer(shown.size()) - FShownCount));
    Realign();
}

// Stacks the items in view below the upper scroll button and stretches them to the inner width of
// the window. The others keep their size but are moved away.
void TNUXMenuCustomPopupWindow::AlignControls(TControl*, TRect&)
{
    const TRect borders = Borders();
    const std::vector<TNUXCustomActionControl*> shown = ShownControls();
    Integer top = borders.Top + FScrollHeight;
    const Integer width = Width() - borders.Left - borders.Right;
    for (Integer i = 0; i < Integer(shown.size()); ++i) {
        TNUXCustomActionControl* control = shown[size_t(i)];
        if (i >= FFirstShown && i < FFirstShown + FShownCount) {
            control->SetBounds(borders.Left, top, width, control->Height());
            top += control->Height();
        } else {
            control->SetBounds(borders.Left, OutOfView, width, control->Height());
        }
    }
}

// AFirst may lie outside the list, since callers simply add or subtract one. It is clamped, and it
// becomes 0 in a menu without scroll buttons. Nothing is repainted when the position stays the
// same.
void TNUXMenuCustomPopupWindow::ScrollTo(Integer AFirst)
{
    const Integer count = Integer(ShownControls().size());
    const Integer first = FScrollHeight ? std::clamp(AFirst, 0, std::max(0, count - FShownCount)) : 0;
    if (first == FFirstShown)
        return;
    FFirstShown = first;
    Realign();
    Invalidate();
}

// Has no height when the menu does not scroll, and so does its counterpart below.
TRect TNUXMenuCustomPopupWindow::ScrollUpRect() const
{
    const TRect borders = Borders();
    return {borders.Left, borders.Top, Width() - borders.Right, borders.Top + FScrollHeight};
}

TRect TNUXMenuCustomPopupWindow::ScrollDownRect() const
{
    const TRect borders = Borders();
    return {borders.Left, Height() - borders.Bottom - FScrollHeight, Width() - borders.Right, Height() - borders.Bottom};
}

// Also brings the selected item into view with the least scrolling. With three items shown from
// position 0, selecting position 5 makes 3 the first, so that 5 is the last one in view.
void TNUXMenuCustomPopupWindow::SelectItem(TNUXActionClientItem* AItem)
{
    TNUXMenuCustomBar::SelectItem(AItem);
    if (!AItem || !AItem->Control())
        return;
    const std::vector<TNUXCustomActionControl*> shown = ShownControls();
    const auto it = std::find(shown.begin(), shown.end(), AItem->Control());
    const Integer index = Integer(it - shown.begin());
    if (index < FFirstShown)
        ScrollTo(index);
    else if (index >= FFirstShown + FShownCount)
        ScrollTo(index - FShownCount + 1);
}

// The root ends the whole loop; a submenu closes only itself and what hangs below it. The flags of
// all descendants must fall too, because TrackMenu looks at the top window alone and would
// otherwise stop at a child that is still wanted.
void TNUXMenuCustomPopupWindow::CloseMenu()
{
    if (!FParentMenu) {
        TNUXMenuCustomBar::CloseMenu();
        return;
    }
    for (TNUXMenuCustomPopupWindow* window = this; window; window = window->FChildMenu)
        window->FInMenuLoop = false;
    PostMessage(0, WM_NULL, 0, 0);
}

void TNUXMenuCustomPopupWindow::ShowAnimated(bool AAnimate)
{
    HandleNeeded();
    NotifyWinEvent(EVENT_SYSTEM_MENUPOPUPSTART, WindowHandle(), OBJID_CLIENT, CHILDID_SELF);
    if (!ComponentState().Contains(csDesigning))
        PlaySound(u"MenuPopup", 0, SND_ALIAS | SND_ASYNC | SND_NODEFAULT | SND_NOSTOP);
    // Only submenus are animated. If the animation is off or fails, the plain call below shows the
    // window instead.
    bool shown = false;
    if (AAnimate && FParentMenu && SystemFlag(SPI_GETMENUANIMATION)) {
        DWORD flags = AW_BLEND;
        if (!SystemFlag(SPI_GETMENUFADE)) {
            // The slide follows the side on which the window was placed. With the parent item at
            // 500, a window starting at 300 slides upward; one at 497 is within the tolerance of 5
            // and slides down.
            const TPoint item = FParentMenu->ClientToScreen(TPoint{0, FParentControl->Top()});
            const bool upward = Top() < item.Y - 5;
            flags = AW_SLIDE | AW_HOR_POSITIVE | (upward ? AW_VER_NEGATIVE : AW_VER_POSITIVE);
        }
        shown = AnimateWindow(WindowHandle(), AnimationTime, flags) != 0;
    }
    if (!shown)
        SetWindowPos(WindowHandle(), HWND_TOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // The window is already on the screen; this brings the control's own state into line with it.
    SetVisible(true);
}

// Opens the submenu of an item and returns whether it is now showing. The handlers run before
// HasItems is asked, because they may fill or empty the submenu. Until PushMenu the child is freed
// here on failure; after that the stack takes over, so EndLoop cleans up if showing it throws.
bool TNUXMenuCustomPopupWindow::PopupSubMenu(TNUXMenuCustomItem* AControl, bool AKeyed)
{
    if (!AControl->Enabled())
        return false;
    TNUXMenuCustomBar* root = RootMenu();
    root->CloseAbove(this);
    if (FOnPopup)
        FOnPopup(this, AControl);
    DoPopup(AControl);
    TNUXActionClientItem* client = AControl->ActionClient();
    if (!client->HasItems())
        return false;
    TNUXMenuCustomPopupWindow* child = CreatePopup();
    // Both links are needed before Place and ShowAnimated, which use them to choose the side and
    // the direction of the slide.
    child->FParentMenu = this;
    child->FParentControl = AControl;
    try {
        child->SetActionClient(client);
        const TPoint topLeft = ClientToScreen(TPoint{AControl->Left(), AControl->Top()});
        child->Place({topLeft.X, topLeft.Y, topLeft.X + AControl->Width(), topLeft.Y + AControl->Height()});
    } catch (...) {
        Free(child);
        throw;
    }
    // All entries may turn out hidden, and an empty window is not worth showing.
    if (child->ShownControls().empty()) {
        Free(child);
        return false;
    }
    FChildMenu = child;
    root->PushMenu(child);
    child->ShowAnimated(!AKeyed && !FPopupAnimationSuspended);
    // Someone using the keyboard needs a starting point; with the mouse the pointer selects.
    if (AKeyed)
        child->SelectItem(child->FindFirst());
    return true;
}

// LoopMessage hands keys to the topmost window, which may pass them on to its parent or to the
// root.
void TNUXMenuCustomPopupWindow::KeyDown(WORD AKey, bool ASysKey)
{
    TNUXMenuCustomBar* root = RootMenu();
    // The keyboard counterpart of ItemClicked. It opens submenus as keyed, which means without
    // animation and with the first item selected.
    auto keyed = [root](TNUXActionClientItem* AItem) {
        auto* control = AItem ? dynamic_cast<TNUXMenuCustomItem*>(AItem->Control()) : nullptr;
        if (!control)
            return;
        if (TNUXActionClientItem* chosen = root->DoItemClicked(control, true)) {
            root->FChosen = chosen;
            root->CloseMenu();
        }
    };
    // With Alt held, the arrows step along the items of the root, whichever window is on top. Past
    // either end the step continues from the opposite one.
    if (ASysKey && (AKey == VK_LEFT || AKey == VK_RIGHT)) {
        auto* rootBar = static_cast<TNUXMenuCustomPopupWindow*>(root);
        TNUXActionClientItem* from = rootBar->SelectedItem();
        TNUXActionClientItem* item = AKey == VK_LEFT ? rootBar->FindPrevious(from, false) : rootBar->FindNext(from, false);
        keyed(item ? item : AKey == VK_LEFT ? rootBar->FindLast() : rootBar->FindFirst());
        return;
    }
    switch (AKey) {
    case VK_RETURN:
        keyed(SelectedItem());
        return;
    case VK_ESCAPE:
        // In a submenu this goes back one level; in the root it ends the menu.
        CloseMenu();
        return;
    case VK_HOME:
        SelectItem(FindFirst());
        return;
    case VK_END:
        SelectItem(FindLast());
        return;
    case VK_UP:
        SelectItem(FindPrevious(SelectedItem(), true));
        return;
    case VK_DOWN:
        SelectItem(FindNext(SelectedItem(), true));
        return;
    case VK_RIGHT:
        // Opens the submenu of the selected item if there is one to open. Otherwise the root gets
        // the key, unless this window is the root.
        if (auto* control = ControlOf(SelectedItem());
            control && control->HasSubItems() && !control->ChildMenu() && control->Enabled())
            keyed(SelectedItem());
        else if (root != this)
            root->KeyDown(AKey, ASysKey);
        return;
    case VK_LEFT:
        // The topmost window has no child, so it passes the key to its parent. The parent then
        // finds that window as its FChildMenu and closes it, which takes the user back one level.
        if (FChildMenu)
            FChildMenu->CloseMenu();
        else if (FParentMenu)
            FParentMenu->KeyDown(AKey, ASysKey);
        return;
    default:
        break;
    }
    char16_t c = 0;
    // Key codes of letters and digits equal their upper case characters, so they compare directly
    // with the upper case hotkey. The number pad is shifted onto the digits: VK_NUMPAD0 + 5 gives
    // '5'.
    if ((AKey >= 'A' && AKey <= 'Z') || (AKey >= '0' && AKey <= '9'))
        c = char16_t(AKey);
    else if (AKey >= VK_NUMPAD0 && AKey <= VK_NUMPAD9)
        c = char16_t('0' + AKey - VK_NUMPAD0);
    if (!c || KeyboardStateToShiftState().Contains(ssCtrl))
        return;
    for (Integer i = 0; i < ItemCount(); ++i) {
        TNUXActionClientItem* item = ActionClient()->Items()->ActionClients(i);
        // The first selectable item with this hotkey wins; later duplicates are not reached.
        if (IsSelectable(item) && item->Control()->Visible() && UpperAscii(GetHotkey(item->Caption())) == c) {
            keyed(item);
            return;
        }
    }
}

// Starts the scroll timer when the pointer enters a scroll button and stops it when the pointer
// leaves. Moves that keep the direction return early; setting the timer on each of them would keep
// restarting it, and a moving pointer would never scroll.
void TNUXMenuCustomPopupWindow::UpdateScrolling(const TPoint& P)
{
    const Integer direction = !HasScrollButtons()             ? 0
                              : PtInRect(ScrollUpRect(), P)   ? -1
                              : PtInRect(ScrollDownRect(), P) ? 1
                                                              : 0;
    if (direction == FScrollDirection)
        return;
    FScrollDirection = direction;
    if (direction)
        SetTimer(WindowHandle(), ScrollTimer, ScrollInterval, nullptr);
    else
        KillTimer(WindowHandle(), ScrollTimer);
}

void TNUXMenuCustomPopupWindow::WndProc(TMessage& Message)
{
    // Looked at before the base class handles the move, so leaving a scroll button is noticed
    // wherever the pointer goes next in the window.
    if (Message.Msg == WM_MOUSEMOVE)
        UpdateScrolling({SmallInt(LOWORD(Message.LParam)), SmallInt(HIWORD(Message.LParam))});
    TNUXMenuCustomBar::WndProc(Message);
}

void TNUXMenuCustomPopupWindow::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_TIMER:
        if (Message.WParam == ScrollTimer) {
            // At either end of the list ScrollTo finds no change, so the timer may keep running
            // there until the pointer moves off.
            ScrollTo(FFirstShown + FScrollDirection);
            return;
        }
        break;
    case WM_MOUSEACTIVATE:
        // A click must not activate the menu, as CallWndProc closes it when the activation
        // changes.
        Message.Result = MA_NOACTIVATE;
        return;
    case WM_ERASEBKGND:
        // Reports the background as erased, which avoids flicker before the painting.
        Message.Result = 1;
        return;
    default:
        break;
    }
    TNUXMenuCustomBar::Dispatch(Message);
}

// --- TNUXMenuPopupWindow -------------------------------------------------------------------------

TNUXMenuPopupWindow::TNUXMenuPopupWindow(TComponent* AOwner, TNUXPopup* APopup)
    : TNUXMenuCustomPopupWindow(AOwner), FPopup(APopup)
{
    // TrackMenu passes this hint on while no item with a hint of its own action is selected.
    SetHint(APopup->Hint());
}

TNUXStyleMenu* TNUXMenuPopupWindow::Style() const { return FPopup->Style(); }

TClass TNUXMenuPopupWindow::GetControlClass() const { return TNUXMenuItemControl::StaticClass(); }

// Submenus share the popup, and with it the style and the action manager. They have no owner, so
// CloseAbove or PopupSubMenu must free them.
TNUXMenuCustomPopupWindow* TNUXMenuPopupWindow::CreatePopup() { return New<TNUXMenuPopupWindow>(nullptr, FPopup); }

TRect TNUXMenuPopupWindow::Borders() const { return Style()->Borders()->MarginsToRect(); }

Integer TNUXMenuPopupWindow::ScrollButtonHeight() const { return Style()->ItemHeight(); }

// Fills AClients with the visible entries of one level of the menu. The old contents are dropped
// first, and a disabled item leaves the list empty.
void TNUXMenuPopupWindow::LoadMenu(TNUXActionClients* AClients, TMenuItem* AItem)
{
    AClients->Clear();
    if (!AItem->Enabled())
        return;
    AItem->RethinkLines();
    TNUXActionManager* manager = FPopup->ActionManager();
    for (Integer i = 0; i < AItem->Count(); ++i) {
        TMenuItem* sub = AItem->Items(i);
        if (!sub->Visible())
            continue;
        auto* client = static_cast<TNUXMenuActionClientItem*>(AClients->Add());
        client->SetMenuItem(sub);
        client->SetAction(dynamic_cast<TContainedAction*>(sub->Action()));
        client->SetCaption(sub->Caption());
        if (sub->Count() > 0 && sub->Enabled()) {
            // The placeholder makes the client count as having items. It carries no menu item, and
            // by that DoPopup recognises a list that is still to be loaded.
            client->Items()->Add(); // the list is built when the submenu opens
        } else if (!sub->Action() && !sub->Caption().empty() && !sub->IsLine()) {
            // A plain item without an action gets one that mirrors it. The action manager owns it,
            // so it goes when Show frees the manager. A disabled item with entries of its own also
            // gets here, without a placeholder.
            auto* action = New<TNUXMenuAction>(manager);
            action->SetActionList(manager);
            action->Mirror(sub);
            client->SetAction(action);
        }
        // Set after SetAction, so that the values of the menu item are the last ones written.
        client->SetImageIndex(sub->ImageIndex());
        client->SetShortCut(sub->ShortCut());
        client->SetVisible(sub->Visible());
        client->SetCaption(sub->Caption());
        client->SetDefault(sub->Default());
    }
}

void TNUXMenuPopupWindow::DoPopup(TNUXMenuCustomItem* AControl)
{
    auto* client = static_cast<TNUXMenuActionClientItem*>(AControl->ActionClient());
    TNUXActionClients* items = client->Items();
    // A first client with a menu item means that the list was loaded earlier in this showing, so
    // the handler does not run again on reopening. An empty list has nothing to load.
    if (items->Count() == 0 || static_cast<TNUXMenuActionClientItem*>(items->ActionClients(0))->MenuItem())
        return;
    // A handler may fill the item before its submenu first opens.
    TMenuItem* item = client->MenuItem();
    if (item->OnClick())
        item->OnClick()(item);
    // Reads the item after its handler, and replaces the placeholder along the way.
    LoadMenu(items, item);
}

// Loads, places and runs the root menu, returning only once it has closed. False means that there
// was nothing to show and the loop never ran.
bool TNUXMenuPopupWindow::PopupUnder(const TRect& R)
{
    FControlRect = R;
    Clear();
    LoadMenu(ActionClient()->Items(), FPopup->Items());
    Place(R);
    if (ShownControls().empty())
        return false;
    ShowAccelerators();
    ShowAnimated(false);
    TrackMenu();
    // TrackMenu has freed the submenu windows by now, so the choice is executed with no loop
    // running on this menu.
    if (FChosen)
        ExecAction(std::exchange(FChosen, nullptr));
    return true;
}

void TNUXMenuPopupWindow::ExecAction(TNUXActionClientItem* AItem)
{
    if (TMenuItem* item = static_cast<TNUXMenuActionClientItem*>(AItem)->MenuItem())
        FPopup->ExecuteItem(item);
}

void TNUXMenuPopupWindow::Paint()
{
    TNUXStyleMenu* style = Style();
    TCanvas* canvas = Canvas();
    style->DrawBorder(canvas, ClientRect());
    if (HasScrollButtons()) {
        // The arrows take their colour from the canvas font, so the font has to be set up first.
        style->AssignFontParams(canvas, false, false, true);
        DrawArrow(canvas->Handle(), ScrollUpRect(), canvas->Font()->Color(), 2);
        DrawArrow(canvas->Handle(), ScrollDownRect(), canvas->Font()->Color(), 3);
    }
}

void TNUXMenuPopupWindow::Dispatch(TMessage& Message)
{
    // The border belongs to the client area: printing shows it too.
    if (Message.Msg == WM_NCHITTEST) {
        Message.Result = HTCLIENT;
        return;
    }
    TNUXMenuCustomPopupWindow::Dispatch(Message);
}

// --- Item controls ---------------------------------------------------------------------------------

TNUXMenuCustomItem::TNUXMenuCustomItem(TComponent* AOwner) : TNUXCustomActionControl(AOwner)
{
    SetSpacing(ItemSpacing);
    SetBounds(Left(), Top(), Width(), GetSystemMetrics(SM_CYMENU));
}

// A window has one child at most, so the item must also check that the child was opened from it
// and not from a neighbour.
TNUXMenuCustomPopupWindow* TNUXMenuCustomItem::ChildMenu() const
{
    auto* window = dynamic_cast<TNUXMenuCustomPopupWindow*>(Menu());
    return window && window->ChildMenu() && window->ChildMenu()->ParentControl() == this ? window->ChildMenu()
                                                                                          : nullptr;
}

UnicodeString TNUXMenuCustomItem::DisplayCaption() const
{
    return ActionClient() ? StripHotkey(ActionClient()->Caption()) : UnicodeString();
}

// Items act when the button is released; the press is examined in LoopMessage. Handling goes
// through the root because the delay and the choice are kept there.
void TNUXMenuCustomItem::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_MOUSEMOVE:
        FMouseInControl = true;
        Menu()->RootMenu()->ItemHovered(this);
        return;
    case CM_MOUSELEAVE:
        FMouseInControl = false;
        break;
    case WM_LBUTTONUP:
        Menu()->RootMenu()->ItemClicked(this);
        return;
    default:
        break;
    }
    TNUXCustomActionControl::Dispatch(Message);
}

// The cast holds because the clients in these windows come from TNUXMenuActionManager.
TMenuItem* TNUXMenuItemControl::MenuItem() const
{
    return ActionClient() ? static_cast<TNUXMenuActionClientItem*>(ActionClient())->MenuItem() : nullptr;
}

TNUXStyleMenu* TNUXMenuItemControl::Style() const { return static_cast<TNUXMenuPopupWindow*>(Menu())->Style(); }

void TNUXMenuItemControl::CalcBounds()
{
    TNUXStyleMenu* style = Style();
    if (Separator()) {
        FTextBounds = FShortCutBounds = {};
        // No width of its own, so a separator does not widen the menu; AlignControls stretches it
        // later.
        SetBounds(Left(), Top(), 0, style->SeparatorHeight());
        return;
    }
    const Integer height = style->ItemHeight();
    // The widest look: the styles of all three fonts, bold for the default.
    TCanvas* canvas = ScreenCanvas();
    style->Font()->AssignTo(canvas->Font());
    TFontStyles fontStyle = canvas->Font()->Style() | style->FontDisabled()->Style() | style->FontSelected()->Style();
    if (ActionClient()->Default())
        fontStyle.Include(fsBold);
    canvas->Font()->SetStyle(fontStyle);
    TSize caption{}, shortCut{};
    WideTextExtent(canvas->Handle(), DisplayCaption(), caption);
    if (HasShortCut())
        WideTextExtent(canvas->Handle(), ShortCutToText(ActionClient()->ShortCut()), shortCut);
    FTextBounds = {0, 0, caption.cx, caption.cy};
    FShortCutBounds = {0, 0, shortCut.cx, shortCut.cy};
    // Besides the texts, the width holds the gutter, a square of the item's height for the submenu
    // arrow, the spacing and 4 more. Caption 100, shortcut 40, gutter 24, height 22 and spacing 10
    // give 200.
    SetBounds(Left(), Top(), caption.cx + shortCut.cx + style->GutterWidth() + height + Spacing() + 4, height);
}

void TNUXMenuItemControl::Paint()
{
    TNUXStyleMenu* style = Style();
    TCanvas* canvas = Canvas();
    const TRect r = ClientRect();
    if (Separator()) {
        style->DrawSeparator(canvas, r);
        return;
    }
    TMenuItem* item = MenuItem();
    // The menu item's state counts before the control's, which serves only when no menu item is
    // attached.
    const bool enabled = item ? item->Enabled() : Enabled();
    style->DrawBackground(canvas, r, Selected() ? 1 : 0);
    style->DrawItem(canvas, r, ActionClient()->Caption(), ActionClient()->ShortCut(), Selected(),
                    ActionClient()->Default(), enabled);
    // The style hides the prefixes; once the menu shows its accelerators
    // their underlines go over the caption in the same font.
    if (Menu()->AcceleratorsShown())
        WideDrawText(canvas->Handle(), ActionClient()->Caption(), style->ItemTextRect(r),
                     DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOCLIP | DT_PREFIXONLY);
    const TRect gutter{r.Left, r.Top, r.Left + style->GutterWidth(), r.Bottom};
    TCustomImageList* images = Menu()->ActionManager() ? Menu()->ActionManager()->Images() : nullptr;
    // The gutter holds one mark: a check mark comes before the item's own bitmap, and that before
    // an image from the list.
    if (item && item->Checked()) {
        style->DrawCheckMark(canvas, gutter, item->RadioItem(), enabled ? (Selected() ? 1 : 0) : 3);
    } else if (item && item->HasBitmap()) {
        TBitmap* bitmap = item->Bitmap();
        const TRect place = RectCenter(gutter, bitmap->Width(), bitmap->Height());
        canvas->Draw(place.Left, place.Top, bitmap);
    } else if (images && ActionClient()->ImageIndex() >= 0) {
        const TRect place = RectCenter(gutter, images->Width(), images->Height());
        images->Draw(canvas, place.Left, place.Top, ActionClient()->ImageIndex(), enabled);
    }
    // The arrow fills a square at the right end, the room CalcBounds added for it.
    if (HasSubItems())
        DrawArrow(canvas->Handle(), {r.Right - r.Height(), r.Top, r.Right, r.Bottom}, canvas->Font()->Color(), 0);
}

// --- TNUXPopup ---------------------------------------------------------------------------

TNUXPopup::TNUXPopup(TComponent* AOwner) : TPopupMenu(AOwner), FStyle(New<TNUXStyleMenu>(this)) {}

TNUXPopup::~TNUXPopup() { Free(FStyle); }

// An empty rectangle makes the point itself the anchor.
void TNUXPopup::Popup(Integer X, Integer Y) { PopupUnderControl({X, Y, X, Y}); }

// Takes a rectangle in screen coordinates and does nothing while the menu is showing. The popup
// handler runs first because it may change the items, which are then updated, have their
// separators sorted out and are shown.
void TNUXPopup::PopupUnderControl(const TRect& AControlRect)
{
    if (IsShown())
        return;
    SetPopupPoint({AControlRect.Left, AControlRect.Bottom});
    DoPopup(this);
    if (!ComponentState().Contains(csDesigning))
        InitiateActions();
    Items()->RethinkLines();
    Show(AControlRect);
}

// Covers the first level only, not the entries of submenus.
void TNUXPopup::InitiateActions()
{
    for (Integer i = 0; i < Items()->Count(); ++i)
        Items()->Items(i)->InitiateAction();
}

// Posted rather than called, so the handler starts from a later message instead of inside the code
// that is still taking the menu down.
void TNUXPopup::ExecuteItem(TMenuItem* AItem)
{
    PostMessage(PopupList()->Window(), WM_COMMAND, WPARAM(AItem->Command()), 0);
}

// Blocks until the menu has closed. The window and the action manager exist for one showing only,
// and endShowing removes them both normally and after an exception.
void TNUXPopup::Show(const TRect& R)
{
    FActionManager = New<TNUXMenuActionManager>(nullptr);
    FActionManager->SetImages(Images());
    TNUXActionBarItem* bar = FActionManager->ActionBars()->Add();
    bar->SetAutoSize(false);
    FPopupWindow = New<TNUXMenuPopupWindow>(nullptr, this);
    ++GActiveMenus;
    auto endShowing = [this] {
        --GActiveMenus;
        if (FPopupWindow->HandleAllocated())
            NotifyWinEvent(EVENT_SYSTEM_MENUPOPUPEND, FPopupWindow->WindowHandle(), OBJID_CLIENT, CHILDID_SELF);
        // The window goes before the manager, since its items and clients come from there.
        FreeAndNil(FPopupWindow);
        FreeAndNil(FActionManager);
    };
    try {
        // Connects the window to its clients; PopupUnder loads the menu into them.
        bar->SetActionBar(FPopupWindow);
        FPopupWindow->PopupUnder(R);
    } catch (...) {
        endShowing();
        throw;
    }
    endShowing();
}

// Ends the whole menu, submenus included. The window remains until Show has returned from its
// loop, and without a window there is nothing to do.
void TNUXPopup::CloseMenu()
{
    if (FPopupWindow)
        FPopupWindow->TNUXMenuCustomBar::CloseMenu();
}

// --- Building menus ----------------------------------------------------------------------

TMenuItem* AddMenuItem(TMenuItem* AParent, const UnicodeString& ACaption, const UnicodeString& AHint, Integer ATag,
                       const TNotifyEvent& AOnClick, TShortCut AShortCut)
{
    // The parent owns the new item, so callers need not free the result.
    auto* item = New<TMenuItem>(AParent);
    item->SetShortCut(AShortCut);
    item->SetCaption(ACaption);
    item->SetOnClick(AOnClick);
    item->SetTag(ATag);
    item->SetHint(AHint);
    AParent->Add(item);
    return item;
}

TMenuItem* AddMenuItem(TMenuItem* AParent, const UnicodeString& ACaption, Integer ATag, const TNotifyEvent& AOnClick,
                       TShortCut AShortCut)
{
    return AddMenuItem(AParent, ACaption, UnicodeString(), ATag, AOnClick, AShortCut);
}

TMenuItem* AddMenuItem(TMenuItem* AParent, const UnicodeString& ACaption, TShortCut AShortCut,
                       const TNotifyEvent& AOnClick)
{
    return AddMenuItem(AParent, ACaption, UnicodeString(), 0, AOnClick, AShortCut);
}

TMenuItem* AddMenuSeparator(TMenuItem* AParent)
{
    // The special caption is what makes the item a line.
    return AddMenuItem(AParent, cLineCaption, UnicodeString(), 0, TNotifyEvent(), 0);
}

// Looks at direct children only and returns the first default, or null if there is none.
TMenuItem* FindDefaultItem(TMenuItem* AParent)
{
    for (Integer i = 0; i < AParent->Count(); ++i)
        if (AParent->Items(i)->Default())
            return AParent->Items(i);
    return nullptr;
}

} // namespace v3
