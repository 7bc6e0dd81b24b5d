#pragma once
// The popup menu of ORVO3SE. TNUXPopup keeps the platform's menu-item tree;
// while shown, an action manager holds the tree as action clients, built
// level by level as submenus open, and menu windows (action bars, one per
// open level) show them as item controls drawn with the menu style. The
// root window runs the loop over the thread's queue: keys go to the
// innermost window, submenus open after the system's show delay, tall menus
// scroll, and the chosen item's click runs from the message loop after the
// popup has returned.
#include <vector>

#include "platform/classes/Units.h"
#include "platform/rtl/Unknown.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Menus.h"
#include "version3/Controls/NUX.ActionBars.h"
#include "version3/NUX/NUX.Styles.h"

namespace v3 {

class TNUXPopup;

// Drops a menu down under a rectangle; drop-down buttons use it when their
// popup component has it.
struct INUXPopup : virtual IUnknown {
    DECLARE_INTERFACE(INUXPopup, IUnknown, "{EDDF3E8C-C4DA-4AE7-9CED-78F068DDB8AE}")
    // Screen coordinates; returns when the menu has closed.
    virtual void PopupUnderControl(const TRect& AControlRect) = 0;
};

// A client item made from a menu item, which it remembers.
class TNUXMenuActionClientItem : public TNUXActionClientItem {
    DECLARE_CLASS(TNUXMenuActionClientItem, TNUXActionClientItem)
public:
    using TNUXActionClientItem::TNUXActionClientItem;
    TMenuItem* MenuItem() const { return FMenuItem; }
    void SetMenuItem(TMenuItem* AValue) { FMenuItem = AValue; }

private:
    TMenuItem* FMenuItem = nullptr;
};

// Stands for a menu item without an action of its own.
class TNUXMenuAction : public TCustomAction {
    DECLARE_CLASS(TNUXMenuAction, TCustomAction)
public:
    using TCustomAction::TCustomAction;
    // Copies the item's state and takes its OnClick as OnExecute.
    void Mirror(TMenuItem* AItem);
    // The menu item's OnClick.
    bool Execute() override;
    TMenuItem* MenuItem() const { return FMenuItem; }

private:
    TMenuItem* FMenuItem = nullptr;
};

class TNUXMenuActionManager : public TNUXActionManager {
    DECLARE_CLASS(TNUXMenuActionManager, TNUXActionManager)
public:
    using TNUXActionManager::TNUXActionManager;
    TClass GetActionClientItemClass() const override;
};

class TNUXMenuCustomItem;

// A menu window is about to open the submenu of AItem.
using TNUXMenuPopupEvent = TEvent<void(TObject* Sender, TNUXCustomActionControl* AItem)>;

// The owner of the menu loop: the root keeps the open windows on a stack
// and hands keys to the innermost; a window that leaves the loop is closed
// by the root once the message at hand is done.
class TNUXMenuCustomBar : public TNUXCustomActionBar {
    DECLARE_CLASS(TNUXMenuCustomBar, TNUXCustomActionBar)
public:
    // The screen's menu font; joins the bars the activation hook serves.
    explicit TNUXMenuCustomBar(TComponent* AOwner);
    ~TNUXMenuCustomBar() override;

    virtual TNUXMenuCustomBar* RootMenu() { return this; }
    bool InMenuLoop() const { return FInMenuLoop; }
    // The open windows, root first (empty outside the loop).
    const std::vector<TNUXMenuCustomBar*>& MenuStack() const { return FStack; }
    TNUXActionClientItem* SelectedItem() const { return FSelectedItem; }
    // Selects the item (nil: none) and shows it.
    virtual void SelectItem(TNUXActionClientItem* AItem);
    // Leaves the loop without choosing anything.
    virtual void CloseMenu();
    // The pointer rests on an item of one of the windows.
    void ItemHovered(TNUXMenuCustomItem* AControl);
    // The mouse was released over an item.
    void ItemClicked(TNUXMenuCustomItem* AControl);

protected:
    // Runs the menu loop; nothing when it already runs.
    virtual void TrackMenu();
    // The chosen client item, or nil when the item opened its submenu.
    virtual TNUXActionClientItem* DoItemClicked(TNUXMenuCustomItem* AControl, bool AKeyed);
    // Opens the control's submenu on top of the stack.
    virtual bool PopupSubMenu(TNUXMenuCustomItem* AControl, bool AKeyed) { return false; }
    virtual void ExecAction(TNUXActionClientItem* AItem) {}
    // The window's own key handling stays in view beside the loop's.
    using TNUXCustomActionBar::KeyDown;
    // Handles a key of the loop in the top window.
    virtual void KeyDown(WORD AKey, bool ASysKey);
    // Closes the windows above ABar at once.
    void CloseAbove(TNUXMenuCustomBar* ABar);
    // Puts AWindow on top of the stack, in the loop.
    void PushMenu(TNUXMenuCustomBar* AWindow);
    // The actions of the shown items update (menu windows are no forms, so
    // the idle broadcast misses them).
    void UpdateItemActions();
    virtual bool IsPopupWindow() const { return false; }
    void ItemSelected(TNUXCustomActionControl* AControl) override;
    void Dispatch(TMessage& Message) override;

    // The root's: the loop runs; a submenu's: it is open and in the loop.
    bool FInMenuLoop = false;
    // Set once a click opened a submenu of this window.
    bool FPopupAnimationSuspended = false;
    std::vector<TNUXMenuCustomBar*> FStack;
    TNUXActionClientItem* FSelectedItem = nullptr;
    TNUXActionClientItem* FChosen = nullptr;

private:
    friend class TNUXMenuCustomPopupWindow;
    // Whether the loop took the message itself.
    bool LoopMessage(MSG& Msg);
    void EndLoop();
    TNUXMenuCustomBar* TopMenu() const { return FStack.back(); }
    TNUXMenuCustomBar* WindowOf(HWND AHandle) const;
    bool IsStackControl(TControl* AControl) const;
    void SubMenuDelayElapsed();
    TNUXMenuCustomItem* ControlOf(TNUXActionClientItem* AItem) const;
    static LRESULT CallWndProc(int ACode, WPARAM WParam, LPARAM LParam);

    TNUXMenuCustomItem* FDelayItem = nullptr;
    UINT FShowDelay = 1;
    TPoint FStartMouse{-1, -1};
};

// One menu window: the items of one client, opened by an item of its parent.
class TNUXMenuCustomPopupWindow : public TNUXMenuCustomBar {
    DECLARE_CLASS(TNUXMenuCustomPopupWindow, TNUXMenuCustomBar)
public:
    explicit TNUXMenuCustomPopupWindow(TComponent* AOwner);

    TNUXMenuCustomBar* RootMenu() override { return FParentMenu ? FParentMenu->RootMenu() : this; }
    TNUXMenuCustomPopupWindow* ParentMenu() const { return FParentMenu; }
    TNUXMenuCustomItem* ParentControl() const { return FParentControl; }
    TNUXMenuCustomPopupWindow* ChildMenu() const { return FChildMenu; }
    void SelectItem(TNUXActionClientItem* AItem) override;
    // A submenu leaves the loop with the windows above it.
    void CloseMenu() override;
    // Fired before a submenu of this window opens.
    const TNUXMenuPopupEvent& OnPopup() const { return FOnPopup; }
    void SetOnPopup(const TNUXMenuPopupEvent& AValue) { FOnPopup = AValue; }

    bool HasScrollButtons() const { return FScrollHeight > 0; }
    TRect ScrollUpRect() const;
    TRect ScrollDownRect() const;
    Integer FirstShown() const { return FFirstShown; }
    Integer ShownCount() const { return FShownCount; }
    // Kept between 0 and the count of items less those shown.
    void ScrollTo(Integer AFirst);

protected:
    bool IsPopupWindow() const override { return true; }
    virtual TRect Borders() const { return {}; }
    virtual Integer ScrollButtonHeight() const { return 20; }
    // Measures the items and places the window inside its monitor (AAnchor:
    // the rectangle of a root, the opening item's of a submenu).
    void Place(const TRect& AAnchor);
    // Plays the system's menu animation unless keyed.
    void ShowAnimated(bool AAnimate);
    bool PopupSubMenu(TNUXMenuCustomItem* AControl, bool AKeyed) override;
    virtual TNUXMenuCustomPopupWindow* CreatePopup() = 0;
    // Before a submenu opens; fills its client list when it has none yet.
    virtual void DoPopup(TNUXMenuCustomItem* AControl) {}
    void KeyDown(WORD AKey, bool ASysKey) override;
    void AlignControls(TControl* AControl, TRect& Rect) override;
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void WndProc(TMessage& Message) override;
    void Dispatch(TMessage& Message) override;

    TNUXMenuCustomPopupWindow* FParentMenu = nullptr;
    TNUXMenuCustomItem* FParentControl = nullptr;
    TNUXMenuCustomPopupWindow* FChildMenu = nullptr;

    // The visible entries (without the separators at the ends once placed).
    std::vector<TNUXCustomActionControl*> ShownControls() const;

private:
    friend class TNUXMenuCustomBar;
    void UpdateScrolling(const TPoint& P);

    TNUXMenuPopupEvent FOnPopup;
    Integer FFirstShown = 0;
    Integer FShownCount = 0;
    Integer FScrollHeight = 0; // of each scroll button; 0 without
    Integer FScrollDirection = 0;
};

// The window class of TNUXPopup.
class TNUXMenuPopupWindow : public TNUXMenuCustomPopupWindow {
    DECLARE_CLASS(TNUXMenuPopupWindow, TNUXMenuCustomPopupWindow)
public:
    // APopup: the popup whose items and style it shows.
    TNUXMenuPopupWindow(TComponent* AOwner, TNUXPopup* APopup);

    TNUXPopup* Popup() const { return FPopup; }
    TNUXStyleMenu* Style() const;
    const TRect& ControlRect() const { return FControlRect; }
    // Builds the root's items under R and runs the loop; false when there
    // was nothing to show.
    bool PopupUnder(const TRect& R);
    // The client list of AItem's visible sub-items.
    void LoadMenu(TNUXActionClients* AClients, TMenuItem* AItem);

protected:
    TClass GetControlClass() const override;
    TNUXMenuCustomPopupWindow* CreatePopup() override;
    void DoPopup(TNUXMenuCustomItem* AControl) override;
    void ExecAction(TNUXActionClientItem* AItem) override;
    TRect Borders() const override;
    Integer ScrollButtonHeight() const override;
    void Paint() override;
    void Dispatch(TMessage& Message) override;

private:
    TNUXPopup* FPopup;
    TRect FControlRect;
};

// A menu entry.
class TNUXMenuCustomItem : public TNUXCustomActionControl {
    DECLARE_CLASS(TNUXMenuCustomItem, TNUXCustomActionControl)
public:
    // Spacing 10, the system menu height.
    explicit TNUXMenuCustomItem(TComponent* AOwner);
    TNUXMenuCustomBar* Menu() const { return static_cast<TNUXMenuCustomBar*>(ActionBar()); }
    bool MouseInControl() const { return FMouseInControl; }
    // Its client has entries (a submenu arrow; the list fills when it opens).
    bool HasSubItems() const { return ActionClient() && ActionClient()->HasItems(); }
    // The open submenu of this item.
    TNUXMenuCustomPopupWindow* ChildMenu() const;
    // Without accelerator ampersands.
    UnicodeString DisplayCaption() const;

protected:
    void Dispatch(TMessage& Message) override;

private:
    bool FMouseInControl = false;
};

// Drawn with the popup's menu style.
class TNUXMenuItemControl : public TNUXMenuCustomItem {
    DECLARE_CLASS(TNUXMenuItemControl, TNUXMenuCustomItem)
public:
    using TNUXMenuCustomItem::TNUXMenuCustomItem;
    TMenuItem* MenuItem() const;
    TNUXStyleMenu* Style() const;
    const TRect& ShortCutBounds() const { return FShortCutBounds; }
    void CalcBounds() override;

protected:
    void Paint() override;

private:
    TRect FShortCutBounds;
};

class TNUXPopup : public TPopupMenu, public INUXPopup {
    DECLARE_CLASS(TNUXPopup, TPopupMenu)
public:
    explicit TNUXPopup(TComponent* AOwner);
    ~TNUXPopup() override;

    // At the empty rectangle at (X, Y).
    void Popup(Integer X, Integer Y) override;
    void PopupAtPoint(const TPoint& P) { Popup(P.X, P.Y); }
    // Nothing while shown.
    void PopupUnderControl(const TRect& AControlRect) override;

    TNUXStyleMenu* Style() const { return FStyle; }
    void SetStyle(TNUXStyleMenu* AValue) { FStyle->Assign(AValue); }
    const UnicodeString& Hint() const { return FHint; }
    void SetHint(const UnicodeString& AValue) { FHint = AValue; }
    // The root window exists.
    bool IsShown() const { return FPopupWindow != nullptr; }
    // Exist only while shown.
    TNUXMenuActionManager* ActionManager() const { return FActionManager; }
    TNUXMenuPopupWindow* PopupWindow() const { return FPopupWindow; }
    // Ends the loop without choosing anything.
    void CloseMenu();

protected:
    // Every top-level item updates its action.
    virtual void InitiateActions();
    // Posts the item's command to the popup list's window.
    virtual void ExecuteItem(TMenuItem* AItem);
    virtual void Show(const TRect& R);

    friend class TNUXMenuPopupWindow;

private:
    TNUXStyleMenu* FStyle;
    UnicodeString FHint;
    TNUXMenuActionManager* FActionManager = nullptr;
    TNUXMenuPopupWindow* FPopupWindow = nullptr;
};

// Some TNUXPopup runs its menu loop.
bool IsPopupMenuActive();

TMenuItem* AddMenuItem(TMenuItem* AParent, const UnicodeString& ACaption, TShortCut AShortCut,
                       const TNotifyEvent& AOnClick);
TMenuItem* AddMenuItem(TMenuItem* AParent, const UnicodeString& ACaption, Integer ATag,
                       const TNotifyEvent& AOnClick, TShortCut AShortCut);
TMenuItem* AddMenuItem(TMenuItem* AParent, const UnicodeString& ACaption, const UnicodeString& AHint, Integer ATag,
                       const TNotifyEvent& AOnClick, TShortCut AShortCut);
TMenuItem* AddMenuSeparator(TMenuItem* AParent);
// The first direct sub-item that is Default, or nil.
TMenuItem* FindDefaultItem(TMenuItem* AParent);

} // namespace v3
