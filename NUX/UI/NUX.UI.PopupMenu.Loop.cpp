// The menu bar base with its modal loop, and the controller's thread hook.
#include <algorithm>

#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Graphics/NUX.Graphics.h"
#include "NUX/Graphics/NUX.Utils.DPIAware.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "platform/gfx/Gdi.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Windows.h"

namespace {

// The second press of a double click arrives as a DBLCLK message in place of a DOWN, so both kinds
// count as presses.
bool IsMouseDown(UINT Msg)
{
    switch (Msg) {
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

bool IsMenuItemMessage(UINT Msg)
{
    return Msg == CM_NUXMENUITEMSELECTED || Msg == CM_NUXMENUITEMCLICKED || Msg == CM_NUXMENUITEMKEYED;
}

// The top of item controls outside the visible range: far above the window,
// yet far enough from the integer limit that clipping arithmetic on it
// cannot overflow.
constexpr Integer OutOfSight = -0x3FFFFFFF;

} // namespace

// --- Controller ---------------------------------------------------------------------------

void TNUXMenuController::Register(TNUXMenuCustomBar* ABar)
{
    // The first bar creates the list and the hook together, and the last Unregister removes both.
    // A null FBars therefore also means that no hook is set.
    if (!FBars) {
        FBars = new std::vector<TNUXMenuCustomBar*>;
        FHook = SetWindowsHookEx(WH_CALLWNDPROC, &TNUXMenuController::CallWndProc, 0, GetCurrentThreadId());
    }
    FBars->push_back(ABar);
}

void TNUXMenuController::Unregister(TNUXMenuCustomBar* ABar)
{
    // Cleared before the early returns, so the hook procedure cannot reach a bar that is being
    // destroyed.
    if (FActiveMenu == ABar)
        FActiveMenu = nullptr;
    if (!FBars)
        return;
    FBars->erase(std::remove(FBars->begin(), FBars->end(), ABar), FBars->end());
    if (!FBars->empty())
        return;
    if (FHook)
        UnhookWindowsHookEx(std::exchange(FHook, 0));
    delete std::exchange(FBars, nullptr);
}

// The hook runs before the target window gets a sent message. WParam of the message is not
// examined, so a WM_ACTIVATE that reports lost activation closes the popup as well.
LRESULT TNUXMenuController::CallWndProc(int Code, WPARAM WParam, LPARAM LParam)
{
    // Activating any window closes an open popup menu.
    if (Code == HC_ACTION && reinterpret_cast<const CWPSTRUCT*>(LParam)->message == WM_ACTIVATE && FActiveMenu &&
        FActiveMenu->IsPopupWindow())
        FActiveMenu->CloseMenu();
    return CallNextHookEx(FHook, Code, WParam, LParam);
}

// --- Bar -------------------------------------------------------------------------------------

TNUXMenuCustomBar::TNUXMenuCustomBar(TComponent* AOwner) : TCustomControl(AOwner)
{
    SetControlStyle(ControlStyle() | TControlStyle{csClickEvents, csSetCaption, csOpaque, csDoubleClicks});
    SetBounds(Left(), Top(), 150, 50);
    SetDoubleBuffered(true);
    if (Screen)
        Font()->Assign(Screen->MenuFont());
    // Timers start disabled. The scroll timer runs only while the cursor is on a scroll strip, and
    // at 125 ms it moves at most eight entries a second.
    auto makeTimer = [this](Cardinal interval, void (TNUXMenuCustomBar::*tick)(TObject*)) {
        TNUXTimer* timer = New<TNUXTimer>(this);
        timer->SetEnabled(false);
        timer->SetInterval(interval);
        timer->SetOnTimer(TNotifyEvent(this, tick));
        return timer;
    };
    FScrollTimer = makeTimer(125, &TNUXMenuCustomBar::ScrollTimerTick);
}

TNUXMenuCustomBar::~TNUXMenuCustomBar() = default;

void TNUXMenuCustomBar::AfterConstruction()
{
    TCustomControl::AfterConstruction();
    TNUXMenuController::Register(this);
}

void TNUXMenuCustomBar::BeforeDestruction()
{
    // The order matters: the hook must lose sight of the bar first, the stack then pops submenus
    // that are still open, and SetClient(nullptr) frees the item controls. All of it happens while
    // the object is still whole, before the destructors run.
    TNUXMenuController::Unregister(this);
    Detach();
    FreeAndNil(FPopupTimer);
    FreeAndNil(FPopupStack);
    SetClient(nullptr);
    SetActionManager(nullptr);
    TCustomControl::BeforeDestruction();
}

void TNUXMenuCustomBar::Detach()
{
    // Each neighbour's pointer is cleared only if it still names this bar, so a parent that has
    // already opened another submenu keeps its new link.
    if (FParentMenu && FParentMenu->FChildMenu == this)
        FParentMenu->FChildMenu = nullptr;
    if (FChildMenu && FChildMenu->FParentMenu == this)
        FChildMenu->FParentMenu = nullptr;
    FParentMenu = nullptr;
    FChildMenu = nullptr;
    FParentControl = nullptr;
}

void TNUXMenuCustomBar::SetActionManager(TCustomActionList* Value)
{
    if (FActionManager == Value)
        return;
    // The notification moves with the pointer: the old manager stops reporting to this bar and the
    // new one starts, which lets Notification clear FActionManager when the manager is freed.
    if (FActionManager)
        FActionManager->RemoveFreeNotification(this);
    FActionManager = Value;
    if (FActionManager)
        FActionManager->FreeNotification(this);
}

void TNUXMenuCustomBar::Notification(TComponent* AComponent, TOperation Operation)
{
    TCustomControl::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    if (AComponent == FActionManager) {
        FActionManager = nullptr;
        ClearItems();
    }
    // These are plain pointers that own nothing. A removed component must not stay in them, or the
    // popup timer and the idle step would use a dead control.
    if (AComponent == FParentControl)
        FParentControl = nullptr;
    if (AComponent == FDelayItem)
        FDelayItem = nullptr;
    if (AComponent == FMouseControl)
        FMouseControl = nullptr;
}

void TNUXMenuCustomBar::SetClient(TNUXMenuClient* Value)
{
    if (FClient == Value)
        return;
    // ClearItems has to run while FClient still names the old client, because it finds the
    // controls to free through it. No controls are built for the new client here; that is left to
    // CreateControls.
    ClearItems();
    FClient = Value;
    if (FClient)
        FClient->SetBar(this);
}

void TNUXMenuCustomBar::ClearItems()
{
    if (!FClient)
        return;
    // Only the controls are freed; the client and its items stay, as the bar does not own them.
    for (Integer i = 0; i < GetItemCount(); ++i)
        if (TNUXMenuCustomControl* control = GetActionControl(i))
            Free(control);
    // The client may already be shown by another bar, in which case its link is not ours to clear.
    if (FClient->Bar() == this)
        FClient->SetBar(nullptr);
    FClient = nullptr;
    FFirstVisibleIndex = 0;
}

void TNUXMenuCustomBar::CreateControls()
{
    for (Integer i = 0; i < GetItemCount(); ++i)
        CreateControl(FClient->Items()->Items(i));
    // CreateControl does not place anything, so one realign at the end positions the whole set.
    Realign();
}

void TNUXMenuCustomBar::RecreateControls()
{
    for (Integer i = 0; i < GetItemCount(); ++i)
        if (TNUXMenuCustomControl* control = GetActionControl(i))
            Free(control);
    CreateControls();
}

// Builds the control for one entry and replaces any earlier one. The entry ends up enabled only if
// it is no separator, its control is already enabled, and it has either an action or a visible
// child. An entry with no action and two hidden children is therefore disabled.
TNUXMenuCustomControl* TNUXMenuCustomBar::CreateControl(TNUXMenuClientItem* AItem)
{
    if (TNUXMenuCustomControl* old = AItem->Control())
        Free(old);
    auto* control = static_cast<TNUXMenuCustomControl*>(CreateObject(GetControlClass(), this));
    try {
        // Custom alignment leaves the position to AlignControls.
        control->SetAlign(alCustom);
        control->SetParent(this);
        control->SetBiDiMode(BiDiMode());
        control->SetClient(AItem);
        AItem->SetControl(control);
        control->SetShowHint(false);
        control->SetVisible(AItem->Visible());
        // A disabled item has a disabled action: it can be selected, not run.
        control->SetEnabled(!AItem->Separator() && control->Enabled() &&
                            (AItem->Action() || (AItem->HasItems() && AItem->Items()->VisibleCount() > 0)));
    } catch (...) {
        // The item must forget the half-built control before it is freed, or it would keep a
        // dangling pointer. The exception then goes on to the caller.
        AItem->SetControl(nullptr);
        Free(control);
        throw;
    }
    return control;
}

Integer TNUXMenuCustomBar::GetItemCount()
{
    // HasItems is asked first so that counting does not create an empty collection. Without a
    // client the count is 0, which also keeps the index loops away from a null FClient.
    return FClient && FClient->HasItems() ? FClient->Items()->Count() : 0;
}

TNUXMenuCustomControl* TNUXMenuCustomBar::GetActionControl(Integer AIndex)
{
    // FClient is not checked here: the index must lie between 0 and GetItemCount() - 1. The result
    // can be null for an item that has no control yet.
    return FClient->Items()->Items(AIndex)->Control();
}

void TNUXMenuCustomBar::SetSpacing(Integer Value)
{
    if (FSpacing == Value)
        return;
    FSpacing = Value;
    Realign();
}

TNUXMenuClientItem* TNUXMenuCustomBar::FindFirst()
{
    return GetItemCount() > 0 ? FClient->Items()->Items(0) : nullptr;
}

TNUXMenuClientItem* TNUXMenuCustomBar::FindLast()
{
    const Integer n = GetItemCount();
    return n > 0 ? FClient->Items()->Items(n - 1) : nullptr;
}

TNUXMenuClientItem* TNUXMenuCustomBar::FindNext(TNUXMenuClientItem* AItem, bool AWrap)
{
    const Integer n = GetItemCount();
    // With no starting item a wrapping search begins at the first entry. Among three entries index
    // 2 wraps to 0, while a single entry has no next one and gives null.
    if (!AItem)
        return AWrap ? FindFirst() : nullptr;
    if (AItem->Index() + 1 < n)
        return FClient->Items()->Items(AItem->Index() + 1);
    return AWrap && n >= 2 ? FindFirst() : nullptr;
}

TNUXMenuClientItem* TNUXMenuCustomBar::FindPrevious(TNUXMenuClientItem* AItem, bool AWrap)
{
    // The mirror of FindNext: with no starting item it begins at the last entry, and index 0 wraps
    // to the end only if there are at least two.
    const Integer n = GetItemCount();
    if (!AItem)
        return AWrap ? FindLast() : nullptr;
    if (AItem->Index() > 0)
        return FClient->Items()->Items(AItem->Index() - 1);
    return AWrap && n > 1 ? FindLast() : nullptr;
}

TNUXMenuClientItem* TNUXMenuCustomBar::FindAccelItem(char16_t AChar)
{
    for (Integer i = 0; i < GetItemCount(); ++i) {
        TNUXMenuClientItem* item = FClient->Items()->Items(i);
        TNUXMenuCustomControl* control = item->Control();
        // The first match in item order wins, so of two entries with the same accelerator the
        // later one is not reached.
        if (Showing() && control && control->Visible() && item->Visible() && IsAccel(Word(AChar), item->Caption()))
            return item;
    }
    return nullptr;
}

TNUXMenuClientItem* TNUXMenuCustomBar::FindFirstVisibleItem()
{
    // Visible is the control's own flag, not its place on screen: an entry scrolled out of sight
    // still counts, and SelectItem scrolls to it.
    for (Integer i = 0; i < GetItemCount(); ++i)
        if (TNUXMenuCustomControl* control = GetActionControl(i); control && control->Visible())
            return FClient->Items()->Items(i);
    return nullptr;
}

TNUXMenuClientItem* TNUXMenuCustomBar::FindLastVisibleItem()
{
    // An empty window starts at -1, so the loop body does not run.
    for (Integer i = GetItemCount() - 1; i >= 0; --i)
        if (TNUXMenuCustomControl* control = GetActionControl(i); control && control->Visible())
            return FClient->Items()->Items(i);
    return nullptr;
}

TNUXMenuClientItem* TNUXMenuCustomBar::FindSelectable(TNUXMenuClientItem* AFrom, bool AForward)
{
    // At most one round, so a window of separators only ends the search.
    TNUXMenuClientItem* item = AFrom;
    // Wrapping makes a null start work as well. From A in the list A, separator, B, the forward
    // search skips the separator and returns B. If A is the only selectable one of three entries,
    // the third step comes back to A.
    for (Integer tried = 0; tried < GetItemCount(); ++tried) {
        item = AForward ? FindNext(item, true) : FindPrevious(item, true);
        if (!item)
            return nullptr;
        if (item->Control() && item->Control()->Visible() && !item->Separator())
            return item;
    }
    return nullptr;
}

TNUXMenuCustomControl* TNUXMenuCustomBar::SelectedControl() const
{
    // The child list may hold controls that are not menu entries, hence the checked cast.
    for (TControl* control : FControls)
        if (auto* item = dynamic_cast<TNUXMenuCustomControl*>(control); item && item->Selected())
            return item;
    return nullptr;
}

void TNUXMenuCustomBar::SelectItem(TNUXMenuClientItem* AItem)
{
    if (!AItem || !AItem->Control())
        return;
    // Scrolls first, so the selection does not land on an entry that is out of sight.
    MakeVisible(AItem);
    AItem->Control()->SetSelected(true);
}

// Tells whether a control still lies on one of the open windows. AControl is only compared with
// the child lists and not dereferenced, so the test also works for a pointer whose control has
// been freed. Code that keeps or receives such pointers calls this before using them.
bool TNUXMenuCustomBar::IsStackControl(TNUXMenuCustomControl* AControl) const
{
    const TNUXMenuCustomBar* root = FRootMenu ? FRootMenu : this;
    if (!AControl || !root->FPopupStack)
        return false;
    for (Integer i = 0; i < root->FPopupStack->Count(); ++i) {
        const TNUXMenuCustomBar* bar = root->FPopupStack->Items(i);
        if (std::find(bar->FControls.begin(), bar->FControls.end(), AControl) != bar->FControls.end())
            return true;
    }
    return false;
}

void TNUXMenuCustomBar::StartSubMenuDelay(TNUXMenuCustomControl* AControl)
{
    TNUXMenuCustomBar* root = FRootMenu ? FRootMenu : this;
    // The waiting item is kept on the root, which owns the timer. Restarting makes the delay count
    // from the latest entry; outside the loop there is no timer and only the pointer is stored.
    root->FDelayItem = AControl;
    if (root->FPopupTimer) {
        root->FPopupTimer->SetEnabled(true);
        root->FPopupTimer->Restart();
    }
}

// Stored on the root because the loop and its idle step run there, whichever window the mouse is
// over.
void TNUXMenuCustomBar::SetMouseControl(TNUXMenuCustomControl* AControl)
{
    (FRootMenu ? FRootMenu : this)->FMouseControl = AControl;
}

// --- Scrolling -------------------------------------------------------------------------------

void TNUXMenuCustomBar::AlignControls(TControl*, TRect&)
{
    const TRect client = ClientRect();
    const Integer n = GetItemCount();
    // Adding up the visible heights decides whether scroll strips are needed. Five entries of 22
    // in a client height of 100 need 110, so strips appear. With strips of 10 the entries run from
    // 10 to 90: three end at 76, and a fourth would end at 98 and is left out.
    Integer total = 0;
    for (Integer i = 0; i < n; ++i)
        if (TNUXMenuCustomControl* control = GetActionControl(i); control && control->Visible())
            total += control->Height();
    const Integer strip = total > client.Height() ? GetScrollButtonHeight() : 0;
    // When everything fits there is no strip to scroll back with, so an old offset must be
    // dropped.
    if (strip == 0)
        FFirstVisibleIndex = 0;
    FScrollUpRect = {client.Left, client.Top, client.Right, client.Top + strip};
    FScrollDownRect = {client.Left, client.Bottom - strip, client.Right, client.Bottom};
    Integer y = FScrollUpRect.Bottom;
    bool fits = true;
    FVisibleCount = 0;
    for (Integer i = 0; i < n; ++i) {
        TNUXMenuCustomControl* control = GetActionControl(i);
        if (!control)
            continue;
        if (i >= FFirstVisibleIndex && fits) {
            // A hidden entry takes no height but is counted, because FVisibleCount measures a span
            // of indexes. FFirstVisibleIndex + FVisibleCount must be the index just past the shown
            // range for the scrolling code to work.
            if (!control->Visible()) {
                ++FVisibleCount;
                continue;
            }
            if (y + control->Height() <= FScrollDownRect.Top) {
                control->SetBounds(client.Left, y, client.Width(), control->Height());
                y += control->Height();
                ++FVisibleCount;
                continue;
            }
            // Once an entry does not fit, the later ones are out too, even a smaller one that
            // would still have room. The shown range stays unbroken.
            fits = false;
        }
        // Moved away and not hidden, because Visible carries the item's own state and the height
        // is needed for the next total.
        control->SetBounds(client.Left, OutOfSight, client.Width(), control->Height());
    }
    FRestRect = {client.Left, y, client.Right, FScrollDownRect.Top};
}

void TNUXMenuCustomBar::SetVisibleIndex(Integer AValue)
{
    // The upper limit is applied before the lower one, so a negative limit still ends at 0. With
    // 10 entries and 4 shown the largest start is 6.
    AValue = std::min(AValue, GetItemCount() - FVisibleCount);
    AValue = std::max(AValue, 0);
    if (AValue == FFirstVisibleIndex)
        return;
    FFirstVisibleIndex = AValue;
    Realign();
    Invalidate();
}

void TNUXMenuCustomBar::MakeVisible(TNUXMenuClientItem* AItem)
{
    const Integer index = AItem->Index();
    // Scrolls just far enough. If entries 2 to 5 are shown and index 7 is wanted, the start
    // becomes 7 - 4 + 1 = 4, which shows 4 to 7 when the count stays the same.
    if (index < FFirstVisibleIndex)
        SetVisibleIndex(index);
    else if (index >= FFirstVisibleIndex + FVisibleCount)
        SetVisibleIndex(index - FVisibleCount + 1);
}

void TNUXMenuCustomBar::UpdateScrollTimer(const TPoint& AClientPoint)
{
    FScrollDirection = PtInRect(FScrollUpRect, AClientPoint)     ? -1
                       : PtInRect(FScrollDownRect, AClientPoint) ? 1
                                                                 : 0;
    // The timer runs only while there is a direction to scroll in, so leaving the strip stops it.
    FScrollTimer->SetEnabled(FScrollDirection != 0);
}

void TNUXMenuCustomBar::ScrollTimerTick(TObject*)
{
    // The cursor is read anew at each tick, since a resting mouse sends no moves and one that has
    // left the window sends none here.
    UpdateScrollTimer(ScreenToClient(Mouse.CursorPos()));
    if (FScrollDirection != 0)
        SetVisibleIndex(FFirstVisibleIndex + FScrollDirection);
}

void TNUXMenuCustomBar::DrawScrollButton(TCanvas* ACanvas, const TRect& R, bool AUp, bool AEnabled)
{
    DrawArrow(ACanvas->Handle(), R, AEnabled ? clBlack : clGray, AUp ? 2 : 3, SystemScaleFactor());
}

void TNUXMenuCustomBar::DrawScrollButtons(TCanvas* ACanvas)
{
    // A strip without height means that the entries fit, so no button is drawn. A button is drawn
    // disabled at its end of the list: with 10 entries, start 6 and 4 shown, 6 + 4 is not below
    // 10.
    if (FScrollUpRect.Height() > 0)
        DrawScrollButton(ACanvas, FScrollUpRect, true, FFirstVisibleIndex > 0);
    if (FScrollDownRect.Height() > 0)
        DrawScrollButton(ACanvas, FScrollDownRect, false, FFirstVisibleIndex + FVisibleCount < GetItemCount());
}

void TNUXMenuCustomBar::Paint()
{
    DrawScrollButtons(Canvas());
}

// --- Messages --------------------------------------------------------------------------------

void TNUXMenuCustomBar::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_MOUSEACTIVATE:
        // A click must not activate the menu window during the loop. Activation would also reach
        // the thread hook, which closes an open popup.
        if (FInMenuLoop || !FAutoFocus) {
            Message.Result = MA_NOACTIVATE;
            return;
        }
        break;
    case WM_NCHITTEST:
        // The whole window counts as client area, so presses at its edge arrive as ordinary mouse
        // messages.
        Message.Result = HTCLIENT;
        return;
    case WM_PAINT:
        // The flag must cover just this paint, so it is also taken back when painting throws.
        FControlState.Include(csCustomPaint);
        try {
            TCustomControl::WndProc(Message);
        } catch (...) {
            FControlState.Exclude(csCustomPaint);
            throw;
        }
        FControlState.Exclude(csCustomPaint);
        return;
    default:
        break;
    }
    TCustomControl::WndProc(Message);
}

void TNUXMenuCustomBar::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // A key that KeyInLoop does not use goes on to the normal dispatch.
        if (FInMenuLoop && KeyInLoop(Word(Message.WParam), Message.Msg == WM_SYSKEYDOWN))
            return;
        break;
    case CM_NUXMENUITEMCLICKED:
    case CM_NUXMENUITEMKEYED:
        // Outside its loop the bar starts one, which takes the message again.
        if (!FInMenuLoop && Showing()) {
            // Posted before TrackMenu, which does not return until the menu has ended. The new
            // loop then takes the message from the queue and handles it with its stack in place.
            PostMessage(Handle(), Message.Msg, Message.WParam, Message.LParam);
            TrackMenu();
        }
        return;
    case CM_SYSFONTCHANGED:
        if (!ComponentState().Contains(csLoading) && Screen) {
            Font()->Assign(Screen->MenuFont());
            RecreateControls();
        }
        return;
    default:
        break;
    }
    TCustomControl::Dispatch(Message);
}

void TNUXMenuCustomBar::WMEraseBkgnd(TMessage& Message)
{
    // The buffered paint passes its DC in both parameters.
    if (DoubleBuffered() && Message.WParam != WPARAM(Message.LParam)) {
        // A nonzero result tells Windows that the background is done, which avoids flicker before
        // the buffered paint.
        Message.Result = 1;
        return;
    }
    TCustomControl::WMEraseBkgnd(Message);
}

void TNUXMenuCustomBar::CMEnabledChanged(TMessage& Message)
{
    TCustomControl::CMEnabledChanged(Message);
    // Works on a copy, so a handler that adds or removes controls cannot disturb the walk.
    for (TControl* control : std::vector<TControl*>(FControls))
        control->SetEnabled(Enabled());
}

void TNUXMenuCustomBar::WMMouseMove(TMessage& Message)
{
    TCustomControl::WMMouseMove(Message);
    // Each half of LParam is a signed 16-bit coordinate: 0xFFFF means -1 and not 65535.
    UpdateScrollTimer(TPoint{Integer(int16_t(Message.LParam & 0xFFFF)), Integer(int16_t((Message.LParam >> 16) & 0xFFFF))});
}

void TNUXMenuCustomBar::CMMouseLeave(TMessage& Message)
{
    TCustomControl::CMMouseLeave(Message);
    MouseLeft();
}

void TNUXMenuCustomBar::MouseLeft()
{
    if (!HandleAllocated())
        return;
    RECT r;
    GetWindowRect(Handle(), &r);
    // A leave message with the cursor still inside the window rectangle is ignored, as when the
    // mouse passes onto an entry's control.
    if (PtInRect(ToRect(r), Mouse.CursorPos()))
        return;
    TNUXMenuCustomControl* selected = SelectedControl();
    // An entry with an open submenu keeps its selection, so the path to that submenu stays marked.
    if (selected && !(selected->Client() && selected->Client()->ChildBar()))
        selected->SetSelected(false);
}

bool TNUXMenuCustomBar::KeyInLoop(Word Key, bool ASysKey)
{
    TNUXMenuCustomBar* root = FRootMenu ? FRootMenu : this;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    if (!ctrl && ((Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'Z') || (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD9))) {
        // Letter and digit key codes equal their upper-case characters. Numpad codes lie above
        // both and are shifted down: numpad 5 is 5 past VK_NUMPAD0 and becomes '5'.
        const char16_t ch = Key >= VK_NUMPAD0 ? char16_t('0' + Key - VK_NUMPAD0) : char16_t(Key);
        TNUXMenuCustomBar* top = root->FPopupStack ? root->FPopupStack->Peek() : this;
        if (TNUXMenuClientItem* item = top->FindAccelItem(ch); item && item->Control())
            item->Control()->Keyed();
        // A letter or digit is used up even when no entry answers to it.
        return true;
    }
    switch (Key) {
    case VK_RETURN:
        if (TNUXMenuCustomControl* selected = SelectedControl())
            selected->Keyed();
        return true;
    case VK_ESCAPE:
        CloseMenu();
        return true;
    case VK_HOME:
        SelectItem(FindFirstVisibleItem());
        return true;
    case VK_END:
        SelectItem(FindLastVisibleItem());
        return true;
    case VK_UP:
    case VK_DOWN: {
        TNUXMenuCustomControl* selected = SelectedControl();
        // With nothing selected, Down starts at the first selectable entry and Up at the last.
        SelectItem(FindSelectable(selected ? selected->Client() : nullptr, Key == VK_DOWN));
        return true;
    }
    case VK_LEFT:
    case VK_RIGHT:
        if (!ASysKey)
            return false;
        {
            // Alt+Left / Alt+Right key the neighbour in the root.
            TNUXMenuCustomControl* selected = root->SelectedControl();
            // Alt+Right opens the selected root entry's own submenu while that is still closed;
            // only otherwise does it go on to the neighbour.
            if (Key == VK_RIGHT && selected && selected->Client() && selected->Client()->HasItems() &&
                !selected->Client()->ChildBar()) {
                selected->Keyed();
                return true;
            }
            TNUXMenuClientItem* from = selected ? selected->Client() : nullptr;
            // FindSelectable returns only entries that have a control, so Control() needs no test
            // here.
            if (TNUXMenuClientItem* item = root->FindSelectable(from, Key == VK_RIGHT))
                item->Control()->Keyed();
        }
        return true;
    default:
        return false;
    }
}

// --- Submenus --------------------------------------------------------------------------------

TNUXMenuCustomBar* TNUXMenuCustomBar::GetPopupBar()
{
    return static_cast<TNUXMenuCustomBar*>(CreateObject(GetPopupClass(), this));
}

void TNUXMenuCustomBar::DoPopupEvent(TNUXMenuCustomControl* AControl)
{
    if (FOnPopup)
        FOnPopup(this, AControl);
}

void TNUXMenuCustomBar::PopupSubMenu(TNUXMenuCustomControl* AControl)
{
    TNUXMenuCustomBar* root = FRootMenu ? FRootMenu : this;
    if (!FInMenuLoop || !root->FPopupStack || root->FPopupStack->Count() == 0 || !AControl)
        return;
    // The top window already shows this entry's submenu, so a repeated request changes nothing.
    if (AControl == root->FPopupStack->Peek()->FParentControl)
        return;
    TNUXMenuClientItem* client = AControl->Client();
    if (!client || !client->HasItems() || client->Items()->VisibleCount() == 0)
        return;
    // The handler may change the items, which is why the visible count is taken again below.
    DoPopupEvent(AControl);
    root->FDelayItem = nullptr;
    if (client->Items()->VisibleCount() == 0)
        return; // loading found nothing to show
    TNUXMenuCustomBar* bar = GetPopupBar();
    // Pushed before it is set up, so that the stack already holds the window and will free it if a
    // later step throws.
    root->FPopupStack->Push(bar);
    bar->DisableAlign();
    try {
        bar->FRootMenu = root;
        client->SetChildBar(bar);
        bar->Font()->Assign(Font());
        bar->FParentMenu = this;
        FChildMenu = bar;
        // The loop closes a top window whose flag is false, so a new one has to start with true.
        bar->FInMenuLoop = true;
        bar->FParentControl = AControl;
        // The new window hears of the entry's removal and then clears FParentControl in
        // Notification.
        AControl->FreeNotification(bar);
        // The item's visibility is put back after the client is attached. The qualified call is
        // not virtual, so it sets the flag alone and skips the override that shows the control and
        // realigns the bar.
        const bool visible = client->Visible();
        bar->SetClient(client);
        client->TNUXMenuClient::SetVisible(visible);
        bar->SetParentWindow(TNUXAppUtils::GetHandle());
    } catch (...) {
        // Matches DisableAlign on the failing path, so the window is not left with alignment
        // switched off.
        bar->EnableAlign();
        throw;
    }
    bar->EnableAlign();
    bar->Show();
}

void TNUXMenuCustomBar::PopUntil(TNUXMenuCustomBar* ABar)
{
    TNUXMenuCustomBar* root = FRootMenu ? FRootMenu : this;
    // A bar that is not on the stack is ignored; without this test the loop below would look for
    // it past the last entry.
    if (!root->FPopupStack || root->FPopupStack->IndexOf(ABar) < 0)
        return;
    while (root->FPopupStack->Peek() != ABar)
        root->FPopupStack->Pop();
}

void TNUXMenuCustomBar::CloseSubMenus()
{
    PopUntil(FRootMenu ? FRootMenu : this);
}

// Handles a click on an entry of any open window and runs on the root. An entry without children
// closes the menu and is returned, to be executed after the loop. An entry with children opens its
// submenu and gives null.
TNUXMenuClientItem* TNUXMenuCustomBar::DoItemClicked(TNUXMenuCustomControl* AControl)
{
    TNUXMenuCustomBar* window = AControl->Bar();
    if (window == this)
        FDelayItem = nullptr;
    TNUXMenuClientItem* client = AControl->Client();
    if (!client)
        return nullptr;
    if (!client->HasItems()) {
        // The submenus go first, so that CloseMenu finds the root on top and clears its selection.
        CloseSubMenus();
        CloseMenu();
        return client;
    }
    // The delay item may lie on a window popped (and freed) since.
    if (FDelayItem && IsStackControl(FDelayItem))
        PopUntil(FDelayItem->Bar());
    FDelayItem = nullptr;
    // Flushing dispatches waiting messages, which can close windows or move the selection. The
    // state is therefore compared afterwards and the click is dropped if it no longer fits. The
    // stack and the control are tested before the selection.
    TNUXMenuCustomControl* selected = window->SelectedControl();
    FlushPendingMessages();
    if (!FPopupStack || !IsStackControl(AControl) || window->SelectedControl() != selected)
        return nullptr;
    if (window == this && FPopupStack->Count() > 1)
        CloseSubMenus();
    // An entry of a window below the top: the windows above it go first.
    if (FPopupStack->Peek() != window && FPopupStack->Peek()->FParentControl != AControl)
        PopUntil(window);
    // If the submenu of this entry is already on top, PopupSubMenu sees its own parent control and
    // returns.
    FPopupStack->Peek()->PopupSubMenu(AControl);
    // Later submenus in this loop open without animation; the end of the loop turns it on again.
    FAnimatePopups = false;
    return nullptr;
}

TNUXMenuClientItem* TNUXMenuCustomBar::DoItemKeyed(TNUXMenuCustomControl* AControl)
{
    // A changed top after the click means that a submenu opened. Its first visible entry is then
    // selected, so the keyboard can go on from there.
    TNUXMenuCustomBar* before = FPopupStack ? FPopupStack->Peek() : nullptr;
    FItemKeyed = true;
    TNUXMenuClientItem* result;
    try {
        result = DoItemClicked(AControl);
    } catch (...) {
        // The flag must not survive an exception, or later mouse clicks would count as keyed.
        FItemKeyed = false;
        throw;
    }
    FItemKeyed = false;
    if (!result && FPopupStack && FPopupStack->Peek() != before) {
        TNUXMenuCustomBar* top = FPopupStack->Peek();
        top->SelectItem(top->FindFirstVisibleItem());
    }
    return result;
}

void TNUXMenuCustomBar::PopupTimerTick(TObject*)
{
    // One tick for each delay; StartSubMenuDelay enables the timer again.
    FPopupTimer->SetEnabled(false);
    TNUXMenuCustomControl* control = FDelayItem;
    // The stack test comes before any use of the control, which may have been freed during the
    // delay. An entry whose submenu is already open needs nothing.
    if (!control || !IsStackControl(control) || !control->Parent() ||
        (control->Client() && control->Client()->ChildBar()))
        return;
    TNUXMenuCustomBar* window = control->Bar();
    // Deeper submenus close even if the mouse has left the entry since; only the opening below
    // depends on the cursor.
    PopUntil(window);
    const TPoint topLeft = control->ClientToScreen(TPoint{0, 0});
    const TRect bounds{topLeft.X, topLeft.Y, topLeft.X + control->Width(), topLeft.Y + control->Height()};
    if (PtInRect(bounds, Mouse.CursorPos()))
        window->PopupSubMenu(control);
}

// --- Loop ------------------------------------------------------------------------------------

void TNUXMenuCustomBar::TrackMenu()
{
    if (FInMenuLoop)
        return;
    // The bar that starts the loop is the root, and the submenu windows take their FRootMenu from
    // it.
    FRootMenu = this;
    DoMenuLoop();
    // The chosen item runs only after the loop has released its stack and timer, so its action
    // does not run inside the menu. The repaint first shows the bar in its closed state.
    if (FSelectedItem) {
        Repaint();
        ExecAction(FSelectedItem);
    }
}

// Closes one level. Escape with the root and two submenus open pops the top window, and the loop
// goes on because only that window's flag was cleared. Called on the root, it ends the loop, and
// freeing the stack closes the submenus that remain.
void TNUXMenuCustomBar::CloseMenu()
{
    TNUXMenuCustomBar* root = FRootMenu ? FRootMenu : this;
    root->FDelayItem = nullptr;
    root->FMouseControl = nullptr;
    if (FParentMenu)
        FParentMenu->FAnimatePopups = false;
    FInMenuLoop = false;
    if (TNUXMenuStack* stack = root->FPopupStack) {
        if (stack->Peek() == root) {
            if (TNUXMenuCustomControl* selected = root->SelectedControl())
                selected->SetSelected(false);
        } else {
            stack->Pop();
        }
    }
}

void TNUXMenuCustomBar::ProcessMouseMessage(MSG& Msg)
{
    if (IsMouseDown(Msg.message)) {
        // The halves are signed, as client coordinates left of or above the window are negative.
        // The stack windows are compared on screen, hence the conversion.
        POINT p{Integer(int16_t(Msg.lParam & 0xFFFF)), Integer(int16_t((Msg.lParam >> 16) & 0xFFFF))};
        ::ClientToScreen(Msg.hwnd, &p);
        bool overItem = false;
        const HWND target = WindowFromPoint(p);
        for (Integer i = 0; FPopupStack && i < FPopupStack->Count() && !overItem; ++i) {
            TNUXMenuCustomBar* bar = FPopupStack->Items(i);
            if (bar->HandleAllocated() && bar->Handle() == target)
                overItem = dynamic_cast<TNUXMenuCustomControl*>(bar->ControlAtPos(bar->ScreenToClient({p.x, p.y}), true)) != nullptr;
        }
        // A press outside the entries closes a popup menu but not a fixed menu bar. The message is
        // still dispatched below, so the window that was pressed gets it.
        if (!overItem && IsPopupWindow())
            CloseMenu();
    }
    TranslateMessage(&Msg);
    DispatchMessage(&Msg);
}

void TNUXMenuCustomBar::ProcessMouseWheel(MSG& Msg)
{
    TNUXMenuCustomBar* top = FPopupStack ? FPopupStack->Peek() : this;
    // The high word is signed: 0xFF88 is -120 and scrolls down. Each message moves one entry
    // whatever its size, and SetVisibleIndex stops at both ends.
    const auto delta = int16_t((Msg.wParam >> 16) & 0xFFFF);
    if (delta > 0)
        top->SetVisibleIndex(top->FFirstVisibleIndex - 1);
    else if (delta < 0)
        top->SetVisibleIndex(top->FFirstVisibleIndex + 1);
}

void TNUXMenuCustomBar::FlushPendingMessages()
{
    // Item messages wait for the loop, which handles them itself.
    std::vector<MSG> deferred;
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST)
            break;
        if (msg.message == WM_QUIT) {
            PostQuitMessage(int(msg.wParam)); // for the loop to see
            break;
        }
        if (IsMenuItemMessage(msg.message)) {
            // Kept aside until the queue is empty. Posting one back at once would let PeekMessage
            // fetch it again without end.
            deferred.push_back(msg);
            continue;
        }
        if (Application && Application->IsHintMsg(msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    for (const MSG& m : deferred)
        PostMessage(m.hwnd, m.message, m.wParam, m.lParam);
}

// Returns true when the message is used up and false when the caller still has to translate and
// dispatch it. ACheckTop is turned off for messages that cannot close the top window.
bool TNUXMenuCustomBar::LoopMessage(MSG& Msg, bool& ACheckTop)
{
    ACheckTop = true;
    TNUXMenuCustomBar* top = FPopupStack->Peek();
    const UINT m = Msg.message;
    if (m == WM_CONTEXTMENU && IsPopupWindow())
        return true;
    switch (m) {
    case WM_CLOSE:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
    case CM_RELEASE:
    case WM_NCLBUTTONDOWN:
        // These messages end the menu but still belong to their window, so false hands them on
        // after the flush.
        CloseMenu();
        FlushPendingMessages();
        return false;
    case WM_QUIT:
        FInMenuLoop = false;
        // The quit message was taken from the queue, so it is posted again for the message loop
        // outside the menu.
        PostQuitMessage(int(Msg.wParam));
        return true;
    case WM_MOUSEWHEEL:
        ACheckTop = false;
        ProcessMouseWheel(Msg);
        return true;
    case CM_NUXMENUITEMSELECTED:
        // The pointer travelled through the queue and its control may be gone by now, so it is
        // checked against the open windows before use.
        if (auto* control = reinterpret_cast<TNUXMenuCustomControl*>(Msg.lParam); IsStackControl(control))
            FDelayItem = control;
        return true;
    case CM_NUXMENUITEMCLICKED:
    case CM_NUXMENUITEMKEYED:
        if (auto* control = reinterpret_cast<TNUXMenuCustomControl*>(Msg.lParam); IsStackControl(control))
            FSelectedItem = m == CM_NUXMENUITEMCLICKED ? DoItemClicked(control) : DoItemKeyed(control);
        return true;
    default:
        break;
    }
    if (m >= WM_KEYFIRST && m <= WM_KEYLAST) {
        // Alt on its own closes the menu, and the key press still goes through the normal
        // dispatch.
        if (m == WM_SYSKEYDOWN && Msg.wParam == VK_MENU) {
            CloseMenu();
            return false;
        }
        if (Msg.wParam == VK_F1 && !ShiftStateEquals(TShiftState{ssCtrl}, KeyboardStateToShiftState()))
            return true;
        // Keys go to the top menu window and not to the window with the focus, because menu
        // windows are not activated while the loop runs.
        TMessage message{m, Msg.wParam, Msg.lParam, 0};
        top->Dispatch(message);
        return true;
    }
    if (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) {
        // Windows also sends a move when a window appears under a resting cursor. A move at the
        // position noted when the loop started is dropped, so opening a menu does not select an
        // entry by itself.
        if (m == WM_MOUSEMOVE && Mouse.CursorPos() == FLastMousePos) {
            ACheckTop = false;
            return true;
        }
        ProcessMouseMessage(Msg);
        return true;
    }
    return false;
}

void TNUXMenuCustomBar::DoMenuLoop()
{
    if (FInMenuLoop)
        return;
    FLastMousePos = Mouse.CursorPos();
    FSelectedItem = nullptr;
    FDelayItem = nullptr;
    UINT delay = 0;
    SystemParametersInfo(SPI_GETMENUSHOWDELAY, 0, &delay, 0);
    FPopupTimer = New<TNUXTimer>(nullptr);
    FPopupTimer->SetEnabled(false);
    // The delay stays 0 if the system call fails or the user has set it so; the interval is kept
    // at 1 ms or more.
    FPopupTimer->SetInterval(std::max<UINT>(delay, 1));
    FPopupTimer->SetOnTimer(TNotifyEvent(this, &TNUXMenuCustomBar::PopupTimerTick));
    if (FAutoFocus)
        if (TCustomForm* form = GetParentForm(this); form && form->CanFocus())
            form->SetFocus();
    // The stack takes this bar as its root entry on creation, so Peek has a window to return from
    // the first message on.
    FPopupStack = New<TNUXMenuStack>(this);
    FInMenuLoop = true;
    // Hiding the caret is counted by Windows, so it is shown again only if this call really hid
    // it.
    const bool caretHidden = HideCaret(0);
    TNUXMenuController::SetActiveMenu(this);
    NotifyWinEvent(EVENT_SYSTEM_MENUSTART, WindowHandle(), OBJID_CLIENT, CHILDID_SELF);
    // Runs on the normal and on the failing way out, so the caret, the active menu, the timer and
    // the menu end event are settled in both. Freeing the stack closes submenus that are still
    // open.
    auto end = [&] {
        FMouseControl = nullptr;
        TNUXMenuController::SetActiveMenu(nullptr);
        FAnimatePopups = true;
        if (caretHidden)
            ShowCaret(0);
        FreeAndNil(FPopupTimer);
        FreeAndNil(FPopupStack);
        FInMenuLoop = false;
        NotifyWinEvent(EVENT_SYSTEM_MENUEND, WindowHandle(), OBJID_CLIENT, CHILDID_SELF);
    };
    try {
        while (FInMenuLoop) {
            MSG msg;
            if (!PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
                Idle();
                continue;
            }
            bool checkTop = true;
            // A WM_QUIT or a closing call inside LoopMessage clears FInMenuLoop, and the rest of
            // this round still runs before the loop ends.
            if (!LoopMessage(msg, checkTop)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
            if (checkTop && FPopupStack) {
                TNUXMenuCustomBar* top = FPopupStack->Peek();
                // A window can clear its own flag without being popped; CloseMenu then takes it
                // off the stack, or clears the selection if it is the root.
                if (top && !top->FInMenuLoop)
                    top->CloseMenu();
            }
            // The message is done at this point, so the handlers of popped windows have returned
            // and the windows can be freed.
            if (FPopupStack)
                FPopupStack->FreePopped();
        }
    } catch (...) {
        end();
        throw;
    }
    end();
}

void TNUXMenuCustomBar::Idle()
{
    if (!Application) {
        // The main thread first runs calls queued by other threads. It sleeps only if there were
        // none and the menu is still open, as such a call may have closed it.
        if (GetCurrentThreadId() == MainThreadID() && !CheckSynchronize() && FInMenuLoop)
            WaitMessage();
        return;
    }
    // With the mouse over no entry, a hint left from before would stay on screen.
    if (Application->ShowHint() && !FMouseControl)
        Application->CancelHint();
    TNUXMenuCustomBar* top = FPopupStack ? FPopupStack->Peek() : this;
    TNUXMenuCustomControl* selected = top ? top->SelectedControl() : nullptr;
    TCustomAction* action = selected ? selected->CustomAction() : nullptr;
    // The hint comes from the action selected in the top window; without a selection or an action
    // an empty text is passed.
    Application->MenuLoopIdle(action ? GetLongHint(action->Hint()) : UnicodeString(), FInMenuLoop);
}

IMPLEMENT_CLASS(TNUXMenuCustomBar)
