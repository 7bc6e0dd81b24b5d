// The menu popup window and its windowless item controls.
#include <algorithm>

#include "Common/Common.PopupPlacement.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Graphics/NUX.Graphics.h"
#include "NUX/Graphics/NUX.Utils.DPIAware.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "NUX/UI/NUX.Utils.Desktop.h"
#include "platform/gfx/Gdi.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Geometry.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Windows.h"

// --- Item controls -------------------------------------------------------------------

TNUXMenuCustomControl::TNUXMenuCustomControl(TComponent* AOwner) : TGraphicControl(AOwner)
{
    // csOpaque tells the VCL that the control fills its whole rectangle, so nothing behind it is
    // painted first. The 22 by 22 size only holds until a CalcBounds sets the real one.
    SetControlStyle(ControlStyle() | TControlStyle{csOpaque});
    SetBounds(0, 0, 22, 22);
    SetParentShowHint(true);
}

void TNUXMenuCustomControl::BeforeDestruction()
{
    // FClient is emptied before the call, so code reached from ControlDestroyed already finds this
    // control without a client. Overrides that need the client must use it before they call this
    // method.
    if (TNUXMenuClientItem* client = std::exchange(FClient, nullptr))
        client->ControlDestroyed();
    TGraphicControl::BeforeDestruction();
}

TNUXMenuCustomBar* TNUXMenuCustomControl::Bar() const
{
    return dynamic_cast<TNUXMenuCustomBar*>(Parent());
}

TCustomAction* TNUXMenuCustomControl::CustomAction() const
{
    return FClient ? dynamic_cast<TCustomAction*>(FClient->Action()) : nullptr;
}

bool TNUXMenuCustomControl::IsChecked()
{
    TCustomAction* action = CustomAction();
    return action && action->Checked();
}

bool TNUXMenuCustomControl::IsGrouped()
{
    TCustomAction* action = CustomAction();
    // A GroupIndex of 0 means that the action belongs to no group.
    return action && action->GroupIndex() > 0;
}

bool TNUXMenuCustomControl::GetSeparator()
{
    return FClient && FClient->Separator();
}

bool TNUXMenuCustomControl::GetShowShortCut()
{
    return FClient && FClient->ShortCut() != 0;
}

// Selecting does not write FSelected here when there is a parent. The broadcast reaches every
// control of the bar, this one included, and each sets its own flag in Dispatch. Deselecting, or
// selecting without a parent, changes this control alone.
void TNUXMenuCustomControl::SetSelected(bool Value)
{
    if (FSelected == Value)
        return;
    if (Value && Parent()) {
        // Every sibling takes whether it is the one named, so one is selected.
        TMessage message{CM_NUXMENUITEMSELECTED, 0, LPARAM(this), 0};
        Parent()->Broadcast(message);
    } else {
        FSelected = Value;
        Invalidate();
    }
    if (!Value)
        return;
    if (Application) {
        TCustomAction* action = CustomAction();
        Application->SetHint(action ? GetLongHint(action->Hint()) : UnicodeString());
    }
    // Accessibility child numbers start at 1, because 0 is CHILDID_SELF and means the menu itself.
    // The item with index 0 is therefore reported as child 1.
    if (Parent() && Parent()->HandleAllocated() && FClient)
        NotifyWinEvent(EVENT_OBJECT_FOCUS, Parent()->Handle(), OBJID_CLIENT, FClient->Index() + 1);
}

void TNUXMenuCustomControl::Dispatch(TMessage& Message)
{
    if (Message.Msg == CM_NUXMENUITEMSELECTED) {
        // LParam is the address of the control to select. The comparison turns one message into a
        // selection for that control and a deselection for its siblings, and only a control whose
        // state changes is repainted.
        const bool selected = Message.LParam == LPARAM(this);
        if (selected != FSelected) {
            FSelected = selected;
            Invalidate();
        }
        // A VCL broadcast stops at the first control that leaves a result other than zero, so zero
        // is needed for the siblings behind this one to hear the message.
        Message.Result = 0;
        return;
    }
    TGraphicControl::Dispatch(Message);
}

// Checks a grouped action at the moment it is chosen. Actions with AutoCheck are left alone here,
// and so are those outside a group.
void TNUXMenuCustomControl::ApplyGroupCheck()
{
    TCustomAction* action = CustomAction();
    if (action && IsGrouped() && !action->AutoCheck())
        action->SetChecked(true);
}

void TNUXMenuCustomControl::Keyed()
{
    // The message is posted, not sent, so the bar handles it from its queue after this method has
    // returned, with the selection and the group check already done.
    SetSelected(true);
    ApplyGroupCheck();
    if (Parent())
        PostMessage(Parent()->Handle(), CM_NUXMENUITEMKEYED, 0, LPARAM(this));
}

IMPLEMENT_CLASS(TNUXMenuCustomControl)

TNUXMenuItemCustomControl::TNUXMenuItemCustomControl(TComponent* AOwner) : TNUXMenuCustomControl(AOwner)
{
    // Without csCaptureMouse a pressed button does not tie the mouse to the first item, so the
    // items that the pointer is dragged over still get their own enter and button-up messages.
    SetControlStyle(ControlStyle() - TControlStyle{csCaptureMouse});
    SetSpacing(10);
}

void TNUXMenuItemCustomControl::SetSelected(bool Value)
{
    TNUXMenuCustomControl::SetSelected(Value);
    if (!Value)
        FMouseSelected = false;
}

void TNUXMenuItemCustomControl::Keyed()
{
    SetSelected(true);
    // SetSelected(true) leaves this flag as it was, so it is cleared here. Otherwise an item first
    // selected by the mouse would still count as mouse-selected after a key chose it.
    FMouseSelected = false;
    ApplyGroupCheck();
    if (Parent())
        PostMessage(Parent()->Handle(), CM_NUXMENUITEMKEYED, 0, LPARAM(this));
}

void TNUXMenuItemCustomControl::CMMouseEnter(TMessage& Message)
{
    TNUXMenuCustomControl::CMMouseEnter(Message);
    // The pointer has not moved since the menu opened: a window appearing
    // under it selects nothing.
    TNUXMenuCustomBar* root = Bar() ? Bar()->RootMenu() : nullptr;
    POINT p{0, 0};
    GetCursorPos(&p);
    // LastMousePos is kept on the root menu and written by CloseMenu of the popup windows, so the
    // position is shared by the whole chain of open menus.
    if (root && root->InMenuLoop() && ToPoint(p) == root->LastMousePos())
        return;
    // Set before SetSelected, because selecting can go on to StartSubMenuDelay, and by then the
    // flag must tell that the mouse did it.
    FMouseSelected = true;
    SetSelected(true);
    if (TNUXMenuCustomBar* bar = Bar())
        bar->SetMouseControl(this);
}

void TNUXMenuItemCustomControl::CMMouseLeave(TMessage& Message)
{
    TNUXMenuCustomControl::CMMouseLeave(Message);
    if (TNUXMenuCustomBar* bar = Bar()) {
        // The bar forgets the control before MouseLeft runs. The selection itself is not touched
        // here.
        bar->SetMouseControl(nullptr);
        bar->MouseLeft();
    }
}

void TNUXMenuItemCustomControl::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TNUXMenuCustomControl::MouseUp(Button, Shift, X, Y);
    TMenuItem* item = FClient ? FClient->MenuItem() : nullptr;
    // An entry whose submenu is open, or which is disabled, posts nothing, so letting go of the
    // button over it does not choose it.
    if (!item || FClient->ChildBar() || !item->Enabled())
        return;
    ApplyGroupCheck();
    if (!GetSeparator() && Parent())
        PostMessage(Parent()->Handle(), CM_NUXMENUITEMCLICKED, 0, LPARAM(this));
}

void TNUXMenuItemCustomControl::Click()
{
    TNUXMenuCustomControl::Click();
    TNUXMenuCustomBar* bar = Bar();
    TNUXMenuCustomBar* root = bar ? bar->RootMenu() : nullptr;
    if (root && root->AutoFocus())
        if (TCustomForm* form = GetParentForm(root); form && form->CanFocus())
            form->SetFocus();
}

void TNUXMenuItemCustomControl::CMHintShow(TMessage& Message)
{
    TCustomAction* action = CustomAction();
    if (!action) {
        TNUXMenuCustomControl::CMHintShow(Message);
        return;
    }
    // For a hint "Open|Opens a file" and the shortcut Ctrl+O, GetShortHint gives "Open" and the
    // text becomes "Open (Ctrl+O)". DoHint gets this finished text. When it returns false, the
    // result 1 tells the VCL to show no hint.
    auto* info = reinterpret_cast<THintInfo*>(Message.LParam);
    UnicodeString hint = GetShortHint(action->Hint());
    if (Application && Application->HintShortCuts() && action->ShortCut() != 0)
        hint = Format(u"%s (%s)", {hint, ShortCutToText(action->ShortCut())});
    if (!action->DoHint(hint)) {
        Message.Result = 1;
        return;
    }
    info->HintStr = hint;
    Message.Result = 0;
}

IMPLEMENT_CLASS(TNUXMenuItemCustomControl)

TNUXMenuPopupWindow* TNUXMenuItemControl::Menu() const
{
    return dynamic_cast<TNUXMenuPopupWindow*>(Parent());
}

TNUXStyleMenu* TNUXMenuItemControl::Style() const
{
    TNUXMenuPopupWindow* menu = Menu();
    return menu ? menu->Style() : nullptr;
}

// Asks the menu item and not the client's child list. A disabled entry gets no children there, yet
// it still shows its arrow because of this.
bool TNUXMenuItemControl::HasSubMenu() const
{
    TMenuItem* item = MenuItem();
    return item && MenuItemHasSubMenu(item);
}

void TNUXMenuItemControl::BeforeDestruction()
{
    // Its open submenu closes on the next pass of the loop.
    if (FClient && FClient->ChildBar())
        FClient->ChildBar()->SetInMenuLoop(false);
    // Comes last, because the inherited method empties FClient, which the lines above need to
    // reach the submenu.
    TNUXMenuItemCustomControl::BeforeDestruction();
}

void TNUXMenuItemControl::CalcBounds()
{
    TNUXStyleMenu* style = Style();
    if (!style || !FClient)
        return;
    Integer height;
    Integer width = 0;
    if (GetSeparator()) {
        // A separator keeps the width 0, so it never decides how wide the window becomes.
        height = style->SeparatorHeight();
    } else {
        height = style->ItemHeight();
        // The widest look: the styles of all three fonts, bold for the default.
        TCanvas* canvas = ScreenCanvas();
        canvas->Font()->Assign(style->Font());
        TFontStyles fontStyle = canvas->Font()->Style() | style->FontDisabled()->Style() | style->FontSelected()->Style();
        if (FClient->Default())
            fontStyle.Include(fsBold);
        canvas->Font()->SetStyle(fontStyle);
        HDC dc = canvas->Handle();
        const UnicodeString caption = Caption();
        RECT r{0, 0, 0, 0};
        ::DrawText(dc, caption.c_str(), int(caption.size()), &r, DT_CALCRECT | DT_SINGLELINE);
        // DT_CALCRECT only measures. As DT_NOPREFIX is not given, the hotkey mark adds no width,
        // which fits the plain drawing that strips it.
        FTextBounds = ToRect(r);
        Integer shortCutWidth = 0;
        if (GetShowShortCut()) {
            TSize size;
            MeasureText(dc, FClient->ShortCutText(), size);
            shortCutWidth = size.cx;
        }
        // Both text rectangles start at 0, 0 and carry only sizes, not a place within the item.
        // With a gutter of 24, a height of 22, the spacing of 10, a caption of 80 and a shortcut
        // of 40, the width is 24 + 4 + 22 + 10 + 80 + 40 = 180.
        FShortCutBounds = {0, 0, shortCutWidth, height};
        // The height term keeps a square for the submenu arrow.
        width = style->ItemGutterWidth() + 4 + height + Spacing() + FTextBounds.Width() + shortCutWidth;
    }
    SetBounds(Left(), Top(), width, height);
}

void TNUXMenuItemControl::SetSelected(bool Value)
{
    // Must be read before the inherited call, after which Selected() already gives the new state.
    // Selecting an item again therefore does not restart the submenu delay.
    const bool selecting = Value && !Selected();
    TNUXMenuItemCustomControl::SetSelected(Value);
    if (!selecting)
        return;
    // The path to an open submenu stays highlighted.
    if (TNUXMenuPopupWindow* menu = Menu()) {
        if (TNUXMenuCustomControl* parent = menu->ParentControl())
            parent->SetSelected(true);
        menu->StartSubMenuDelay(this);
    }
}

void TNUXMenuItemControl::Paint()
{
    TNUXStyleMenu* style = Style();
    TMenuItem* item = MenuItem();
    if (!style || !item)
        return;
    TCanvas* canvas = Canvas();
    const TRect r = ClientRect();
    if (GetSeparator()) {
        style->DrawSeparator(canvas, r);
        return;
    }
    style->DrawBackground(canvas, r, Selected());
    style->DrawItem(canvas, r, item->Enabled(), item->Default(), Selected(), item->ShortCut(), Caption());
    style->DrawItemImage(canvas, TRect{r.Left, r.Top, r.Left + style->ItemGutterWidth(), r.Bottom}, Selected(), item);
    if (HasSubMenu()) {
        style->AssignFontParams(canvas, Selected(), Enabled(), false);
        // The arrow gets a square as wide as the item is high at the right edge. CalcBounds
        // reserves this room with its height term, so the two must be changed together.
        DrawArrow(canvas->Handle(), TRect{r.Right - r.Height(), r.Top, r.Right, r.Bottom}, canvas->Font()->Color(), 1,
                  Menu()->ScaleFactor());
    }
}

void TNUXMenuItemControl::CMTextChanged(TMessage& Message)
{
    TNUXMenuItemCustomControl::CMTextChanged(Message);
    if (TNUXMenuCustomBar* bar = Bar())
        bar->Realign();
}

void TNUXMenuItemControl::CMFontChanged(TMessage& Message)
{
    TNUXMenuItemCustomControl::CMFontChanged(Message);
    CalcBounds();
}

IMPLEMENT_CLASS(TNUXMenuItemControl)

// --- Popup window -----------------------------------------------------------------------

TNUXMenuPopupWindow::TNUXMenuPopupWindow(TComponent* AOwner) : TNUXMenuCustomBar(AOwner)
{
    // The window stays hidden until Popup makes it visible. That change runs VisibleChanging,
    // which builds and measures the item controls.
    SetVisible(false);
    SetControlStyle(ControlStyle() | TControlStyle{csNoDesignVisible});
    // The owner tells the two kinds apart. A window owned by another bar is a submenu and shares
    // its action manager. One owned by a TNUXPopupMenu is the root, and only there FPopupBar is
    // set.
    if (auto* bar = dynamic_cast<TNUXMenuCustomBar*>(AOwner)) {
        SetActionManager(bar->ActionManager());
    } else if (auto* menu = dynamic_cast<TNUXPopupMenu*>(AOwner)) {
        FPopupBar = menu;
        SetActionManager(menu->ActionList());
    }
}

TNUXPopupMenu* TNUXMenuPopupWindow::PopupBar() const
{
    // Submenus have no FPopupBar of their own, so the search climbs the parent menus up to the
    // window that has one. Style and ScaleFactor go through here, which gives all levels the same
    // look.
    for (const TNUXMenuCustomBar* bar = this; bar; bar = bar->ParentMenu())
        if (auto* window = dynamic_cast<const TNUXMenuPopupWindow*>(bar); window && window->FPopupBar)
            return window->FPopupBar;
    return nullptr;
}

TNUXStyleMenu* TNUXMenuPopupWindow::Style() const
{
    TNUXPopupMenu* menu = PopupBar();
    return menu ? menu->Style() : nullptr;
}

TNUXScaleFactor* TNUXMenuPopupWindow::ScaleFactor() const
{
    TNUXPopupMenu* menu = PopupBar();
    return menu ? menu->ScaleFactor() : SystemScaleFactor();
}

TClass TNUXMenuPopupWindow::GetControlClass()
{
    return TNUXMenuItemControl::StaticClass();
}

TClass TNUXMenuPopupWindow::GetPopupClass()
{
    return TNUXMenuPopupWindow::StaticClass();
}

Integer TNUXMenuPopupWindow::GetScrollButtonHeight()
{
    TNUXStyleMenu* style = Style();
    return style ? style->ItemHeight() : TNUXMenuCustomBar::GetScrollButtonHeight();
}

TRect TNUXMenuPopupWindow::GetBorders()
{
    TNUXStyleMenu* style = Style();
    // The client area, the border painting and the window size all use this value. They have to
    // agree, or the items would be cut off or leave a gap.
    return style ? ScaleFactor()->Apply(style->Borders()->Value()) : TRect{};
}

void TNUXMenuPopupWindow::PopupEx(TMenuItem* AMenuItem, const TRect& AControlRect)
{
    // Stored before Popup, because CalcBounds places the root window against this rectangle. The
    // coordinates given to Popup only set a first position, from which the monitor is found. A
    // menu opened at 100, 50 has the rectangle 100, 50, 100, 50 and passes 100, 51.
    FControlRect = AControlRect;
    if (!Client())
        return;
    Client()->Items()->Clear();
    LoadMenu(Client()->Items(), AMenuItem);
    Popup(AControlRect.Left, AControlRect.Bottom + 1);
}

void TNUXMenuPopupWindow::Popup(Integer X, Integer Y)
{
    if (!Client() || !Client()->HasItems())
        return;
    SetParentWindow(TNUXAppUtils::GetHandle());
    FRootMenu = this;
    SetBounds(X, Y, Width(), Height());
    SetVisible(true);
    // The window is freed as soon as PopupEx returns to ShowPopup, so the menu lives no longer
    // than this call.
    TrackMenu();
}

void TNUXMenuPopupWindow::CloseMenu()
{
    Hide();
    // Hiding a submenu can bring the items under it to a pointer that has not moved. CMMouseEnter
    // compares with the position stored here and then leaves the selection as it is.
    POINT p{0, 0};
    GetCursorPos(&p);
    (FRootMenu ? FRootMenu : this)->FLastMousePos = {p.x, p.y};
    TNUXMenuCustomBar::CloseMenu();
}

void TNUXMenuPopupWindow::LoadMenu(TNUXMenuClients* AClients, TMenuItem* AMenuItem)
{
    AClients->Clear();
    if (!AMenuItem || !AMenuItem->Enabled())
        return; // a disabled parent shows no children
    // The order matters: OnShow handlers may change captions or visibility, then RethinkLines
    // settles the separators, and only then are the items read.
    MenuItemShowChildren(AMenuItem);
    AMenuItem->RethinkLines();
    TComPtr<INUXMenuItemLink> link;
    // A link in submenu mode lists the items of its target in place of its own children.
    if (Supports(AMenuItem, link) && link->GetExpandMode() == lemExpandInSubMenu) {
        link->EnumItems([&](TMenuItem* item) { AddMenuItem(AClients, item); });
        return;
    }
    for (Integer i = 0; i < AMenuItem->Count(); ++i)
        AddMenuItem(AClients, AMenuItem->Items(i));
}

void TNUXMenuPopupWindow::AddMenuItem(TNUXMenuClients* AClients, TMenuItem* AMenuItem)
{
    if (!AMenuItem->Visible())
        return;
    TComPtr<INUXMenuItemLink> link;
    if (Supports(AMenuItem, link)) {
        // A link without anything to show gets no entry, whatever its expand mode.
        if (!link->HasItems())
            return;
        if (link->GetExpandMode() == lemExpandHere) {
            // A link that leads back to itself would expand for ever.
            if (std::find(FExpanding.begin(), FExpanding.end(), AMenuItem) != FExpanding.end())
                return;
            // The list holds the links being expanded at this moment. If link L in a menu points
            // to that same menu, expanding L meets L again and skips it. Two separate links to one
            // menu both expand, since the first is removed when it is done. The removal is needed
            // after an exception too.
            FExpanding.push_back(AMenuItem);
            try {
                link->EnumItems([&](TMenuItem* item) { AddMenuItem(AClients, item); });
            } catch (...) {
                FExpanding.pop_back();
                throw;
            }
            FExpanding.pop_back();
            return;
        }
    }
    TNUXMenuClientItem* client = AClients->Add();
    client->SetMenuItem(AMenuItem);
    if (auto* action = dynamic_cast<TContainedAction*>(AMenuItem->Action()))
        client->SetAction(action);
    if (AMenuItem->Enabled() && MenuItemHasSubMenu(AMenuItem)) {
        // The added child has no menu item. It makes HasItems true, and DoPopupEvent knows by the
        // missing menu item that the real children are still to be loaded.
        client->Items()->Add(); // the entry shows as a submenu; loaded when it opens
    } else if (!AMenuItem->Action() && !AMenuItem->Caption().empty() && !AMenuItem->IsLine() && ActionManager()) {
        // Items without an action get one that copies their state as it is now, so later changes
        // to the item do not reach the open menu. Separators and items without a caption get none.
        TNUXMenuAction* action = New<TNUXMenuAction>(ActionManager());
        action->MenuItem = AMenuItem;
        action->SetActionList(ActionManager());
        action->SetAutoCheck(AMenuItem->AutoCheck());
        action->SetCaption(AMenuItem->Caption());
        action->SetChecked(AMenuItem->Checked());
        action->SetEnabled(AMenuItem->Enabled());
        action->SetOnExecute(AMenuItem->OnClick());
        action->SetHelpContext(AMenuItem->HelpContext());
        action->SetGroupIndex(AMenuItem->GroupIndex());
        action->SetImageIndex(AMenuItem->ImageIndex());
        action->SetShortCut(AMenuItem->ShortCut());
        action->SetVisible(AMenuItem->Visible());
        client->SetAction(action);
    }
}

void TNUXMenuPopupWindow::DoPopupEvent(TNUXMenuCustomControl* AControl)
{
    TNUXMenuCustomBar::DoPopupEvent(AControl);
    TNUXMenuClientItem* client = AControl->Client();
    // HasItems is tested first, so that Items(0) exists. A first child with a menu item means that
    // the submenu is already filled, and OnClick is not run a second time.
    if (!client || !client->HasItems() || client->Items()->Items(0)->MenuItem())
        return; // loaded before in this popup
    // OnClick of a submenu entry may fill the submenu.
    if (TMenuItem* item = client->MenuItem()) {
        if (item->OnClick())
            item->OnClick()(item);
        LoadMenu(client->Items(), item);
    }
}

void TNUXMenuPopupWindow::ExecAction(TNUXMenuClientItem* AItem)
{
    // The choice climbs from menu to menu up to the root, which alone knows the popup component
    // and hands the item to DoSelect.
    if (ParentMenu())
        ParentMenu()->ExecAction(AItem);
    else if (FPopupBar && AItem->MenuItem())
        FPopupBar->DoSelect(AItem->MenuItem());
}

void TNUXMenuPopupWindow::DrawScrollButtons(TCanvas* ACanvas)
{
    TNUXStyleMenu* style = Style();
    if (!style) {
        TNUXMenuCustomBar::DrawScrollButtons(ACanvas);
        return;
    }
    const Integer strip = GetScrollButtonHeight();
    if (RestRect().Height() > 0) {
        HDC dc = ACanvas->Handle();
        // The clip is limited to the rest area while its top strip is filled, and must be restored
        // before the scroll buttons are drawn outside that area.
        const Integer saved = SaveDC(dc);
        IntersectClipRectByRect(dc, RestRect());
        style->DrawBackground(ACanvas, TRect{RestRect().Left, RestRect().Top, RestRect().Right, RestRect().Top + strip},
                              false);
        RestoreDC(dc, saved);
    }
    auto drawStrip = [&](const TRect& r, bool up, bool enabled) {
        if (r.Height() <= 0)
            return;
        style->DrawBackground(ACanvas, r, false);
        style->AssignFontParams(ACanvas, false, enabled, false);
        DrawArrow(ACanvas->Handle(), r, ACanvas->Font()->Color(), up ? 2 : 3, ScaleFactor());
    };
    // With 20 items and 10 visible, the down arrow is enabled at index 5, as 15 is less than 20,
    // and greyed at index 10. The up arrow is greyed only at index 0.
    drawStrip(ScrollUpRect(), true, VisibleIndex() > 0);
    drawStrip(ScrollDownRect(), false, VisibleIndex() + VisibleItemCount() < GetItemCount());
}

void TNUXMenuPopupWindow::CreateParams(TCreateParams& Params)
{
    TNUXMenuCustomBar::CreateParams(Params);
    // Unless it is placed on a form, the menu becomes a top-level popup window, since a child
    // window would be cut off at the edges of its parent.
    if (!dynamic_cast<TCustomForm*>(Parent())) {
        Params.Style &= ~WS_CHILD;
        Params.Style |= WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    }
    Params.WindowClass.style = CS_SAVEBITS | CS_DBLCLKS | CS_VREDRAW;
    if (IsMenuDropShadowEnabled())
        Params.WindowClass.style |= CS_DROPSHADOW;
}

void TNUXMenuPopupWindow::CreateWnd()
{
    TNUXMenuCustomBar::CreateWnd();
    // Puts the menu above other windows without activating it, so the window in use keeps the
    // activation.
    SetWindowPos(WindowHandle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Hidden controls still count for the width but not for the height. Three visible items of 22 with
// the widest at 180 and borders of 2 on each side give a window of 184 by 70.
TRect TNUXMenuPopupWindow::CalcBounds()
{
    const TRect borders = GetBorders();
    Integer width = 0, height = 0;
    for (Integer i = 0; i < GetItemCount(); ++i) {
        TNUXMenuCustomControl* control = GetActionControl(i);
        if (!control)
            continue;
        control->CalcBounds();
        width = std::max(width, control->Width());
        if (control->Visible())
            height += control->Height();
    }
    width += borders.Left + borders.Right;
    height += borders.Top + borders.Bottom;
    const TPoint origin = ParentControl() ? ParentControl()->ClientOrigin() : TPoint{Left(), Top()};
    const TRect monitor = MonitorGetBoundsAt(origin);
    if (!ParentControl())
        return PlaceMenuWindow({width, height}, FControlRect, false, monitor);
    // Right of the parent item, the first item level with it.
    const TRect item{origin.X, origin.Y - borders.Top, origin.X + ParentControl()->Width(),
                     origin.Y + ParentControl()->Height() - borders.Top};
    // With a top border of 2 and a parent item at Y 300, the rectangle starts at 298. A window
    // whose top is there has its first item at 300, level with the parent.
    return PlaceMenuWindow({width, height}, item, true, monitor);
}

void TNUXMenuPopupWindow::VisibleChanging()
{
    TNUXMenuCustomBar::VisibleChanging();
    // This runs before the property changes, so a window that is not visible yet is about to be
    // shown.
    const bool showing = !Visible();
    if (!showing) {
        if (HandleAllocated() && IsWindowVisible(WindowHandle()) && RootMenu() != this)
            NotifyWinEvent(EVENT_SYSTEM_MENUPOPUPEND, WindowHandle(), OBJID_CLIENT, CHILDID_SELF);
        return;
    }
    NotifyWinEvent(EVENT_SYSTEM_MENUPOPUPSTART, WindowHandle(), OBJID_CLIENT, CHILDID_SELF);
    // Actions update themselves before the controls are created, so that the sizes are measured
    // from the current captions and states.
    for (Integer i = 0; i < GetItemCount(); ++i)
        Client()->Items()->Items(i)->InitiateAction();
    if (Client()) {
        // Holds back alignment while controls are created, hidden and resized. Each way out must
        // call EnableAlign, or the bar would never be aligned again.
        DisableAlign();
        try {
            RecreateControls();
            // Separators do not start or end the visible items.
            for (TNUXMenuClientItem* item : {FindFirstVisibleItem(), FindLastVisibleItem()})
                if (item && item->Separator())
                    item->Control()->Hide();
            // Follows the hiding of the outer separators, so their height is not counted.
            SetBoundsRect(CalcBounds());
            HandleNeeded(); // alignment needs the window
        } catch (...) {
            EnableAlign();
            throw;
        }
        EnableAlign();
        Realign();
        for (Integer i = 0; i < GetItemCount(); ++i)
            if (TNUXMenuClientItem* item = Client()->Items()->Items(i); item->Default()) {
                MakeVisible(item);
                break;
            }
    }
    if (ParentMenu())
        AnimatePopup();
    // Stops a sound of this program that is still playing. With SND_NOSTOP the new sound would
    // otherwise give way to it. SND_NODEFAULT keeps Windows silent when no menu sound is set.
    PlaySound(nullptr, 0, SND_PURGE);
    PlaySound(u"MenuPopup", 0, SND_ALIAS | SND_ASYNC | SND_NODEFAULT | SND_NOSTOP);
}

// Submenus opened with the keyboard appear at once.
void TNUXMenuPopupWindow::AnimatePopup()
{
    BOOL animate = 0, fade = 0;
    if ((RootMenu() && RootMenu()->ItemKeyed()) || !ParentMenu()->AnimatePopups() ||
        !SystemParametersInfo(SPI_GETMENUANIMATION, 0, &animate, 0) || !animate || !HandleAllocated())
        return;
    constexpr DWORD Duration = 150;
    if (SystemParametersInfo(SPI_GETMENUFADE, 0, &fade, 0) && fade) {
        AnimateWindow(WindowHandle(), Duration, AW_BLEND);
        return;
    }
    // A submenu normally starts above its parent item by the top border, so a small difference
    // does not count as opening upward. For an item at Y 300, a top of 298 slides down and one of
    // 200 slides up.
    const bool upward = ParentControl() && Top() < ParentControl()->ClientOrigin().Y - 5;
    AnimateWindow(WindowHandle(), Duration, AW_SLIDE | AW_HOR_POSITIVE | (upward ? AW_VER_NEGATIVE : AW_VER_POSITIVE));
}

void TNUXMenuPopupWindow::PaintBorder(HDC DC)
{
    TNUXStyleMenu* style = Style();
    if (!style || !HandleAllocated())
        return;
    RECT window;
    GetWindowRect(WindowHandle(), &window);
    const TRect whole{0, 0, window.right - window.left, window.bottom - window.top};
    const Integer saved = SaveDC(DC);
    // DrawBorder fills the whole rectangle, so the inside is taken out of the clip first. Without
    // that the fill would cover the items.
    ExcludeClipRectByRect(DC, RectShrinkByMargins(whole, GetBorders()));
    TCanvas canvas;
    canvas.SetHandle(DC);
    style->DrawBorder(&canvas, whole);
    // The canvas only borrows the DC. It lets go before the DC is restored and goes back to the
    // caller.
    canvas.SetHandle(0);
    RestoreDC(DC, saved);
}

void TNUXMenuPopupWindow::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_NCCALCSIZE: {
        // Windows passes a plain rectangle when WParam is 0 and a structure whose first rectangle
        // is the window otherwise. Both are changed in place to become the client area.
        RECT& r = Message.WParam ? reinterpret_cast<NCCALCSIZE_PARAMS*>(Message.LParam)->rgrc[0]
                                 : *reinterpret_cast<RECT*>(Message.LParam);
        const TRect borders = GetBorders();
        r.left += borders.Left;
        r.top += borders.Top;
        // The limits keep the client area from turning inside out. A window 3 wide with borders of
        // 2 gets its left edge at 2 and its right edge at 2, not 1.
        r.right = std::max(r.left, r.right - borders.Right);
        r.bottom = std::max(r.top, r.bottom - borders.Bottom);
        Message.Result = 0;
        return;
    }
    case WM_NCPAINT: {
        HDC dc = GetWindowDC(WindowHandle());
        PaintBorder(dc);
        ReleaseDC(WindowHandle(), dc);
        Message.Result = 0;
        return;
    }
    // AnimateWindow has the window draw itself through this message, so the border must be painted
    // here as well to be seen during the animation.
    case WM_PRINT:
        TNUXMenuCustomBar::Dispatch(Message);
        if (Message.LParam & PRF_NONCLIENT)
            PaintBorder(HDC(Message.WParam));
        return;
    default:
        TNUXMenuCustomBar::Dispatch(Message);
    }
}

// Left closes the open submenu of this window. Without one, the key goes to the parent menu, whose
// open submenu is this window, and so closes it. In a root menu without a submenu the inherited
// handling takes over, as it does for Right when there is nothing to open.
bool TNUXMenuPopupWindow::KeyInLoop(Word Key, bool ASysKey)
{
    if (Key == VK_LEFT && !ASysKey) {
        if (TNUXMenuCustomBar* child = ChildMenu()) {
            child->SetInMenuLoop(false); // closes on the next pass of the loop
            FChildMenu = nullptr;
            return true;
        }
        if (ParentMenu())
            return static_cast<TNUXMenuPopupWindow*>(ParentMenu())->KeyInLoop(Key, ASysKey);
    } else if (Key == VK_RIGHT && !ASysKey) {
        TNUXMenuCustomControl* selected = SelectedControl();
        if (selected && selected->Client() && selected->Client()->HasItems() && !selected->Client()->ChildBar() &&
            selected->Enabled()) {
            selected->Keyed();
            return true;
        }
    }
    return TNUXMenuCustomBar::KeyInLoop(Key, ASysKey);
}

IMPLEMENT_CLASS(TNUXMenuPopupWindow)
