#pragma once
// Styled popup menus. TNUXPopupMenu shows the platform's menu-item tree in
// menu windows of its own (TNUXMenuPopupWindow), one window per open level,
// drawn with the menu style and scaled to the DPI of the control that opened
// it. The windows are driven by one modal loop (TNUXMenuCustomBar) that runs
// in the root window: it pumps the thread's queue itself, hands keys to the
// innermost window, opens submenus after the system's show delay and keeps
// the open windows on a stack. The chosen item's command is posted to the
// platform's popup list, so its click runs after the popup has returned.
//
// A menu level is described by a client collection (TNUXMenuClients) built
// from the menu items when the level opens; each client item has one
// windowless item control on the level's window.
#include <functional>
#include <vector>

#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.Geometry.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "NUX/UI/NUX.UI.Styles.h"
#include "platform/classes/Units.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Hooks.h"

// Start-up registers TNUXMenuItem and TNUXMenuItemLink for streams.
extern const TUnit NUXUIPopupMenuUnit;

class TNUXMenuClientItem;
class TNUXMenuClients;
class TNUXMenuCustomBar;
class TNUXMenuCustomControl;
class TNUXMenuPopupWindow;
class TNUXMenuStack;
class TNUXPopupMenu;

// Private messages between item controls and their window (LParam: the
// item control).
inline constexpr UINT CM_NUXMENUITEMSELECTED = 2325;
inline constexpr UINT CM_NUXMENUITEMCLICKED = 2326;
inline constexpr UINT CM_NUXMENUITEMKEYED = 2327;

DECLARE_ENUM(TNUXMenuItemLinkExpandMode, lemExpandHere, lemExpandInSubMenu, lemNoExpand)

using TNUXMenuItemEnumProc = std::function<void(TMenuItem* AItem)>;

// --- Interfaces ------------------------------------------------------------------

// The glyph of an object that shows one (nil or empty: none).
struct INUXGlyph : virtual IUnknown {
    DECLARE_INTERFACE(INUXGlyph, IUnknown, "{5C3A43E4-0C5B-4F7E-9E57-2B0D6A8C1F31}")
    virtual TNUXGlyph* GetGlyph() = 0;
};

struct INUXMenuItem : virtual IUnknown {
    DECLARE_INTERFACE(INUXMenuItem, IUnknown, "{82B0E75A-647F-43C9-B05A-54E34D0EBD85}")
    // Called before the item's children are listed.
    virtual void DoShow() = 0;
};

struct INUXMenuItemLink : virtual IUnknown {
    DECLARE_INTERFACE(INUXMenuItemLink, IUnknown, "{FA490A1C-3C9F-46AB-B388-DE7416715E2B}")
    virtual void EnumItems(const TNUXMenuItemEnumProc& AProc) = 0;
    virtual TNUXMenuItemLinkExpandMode GetExpandMode() = 0;
    virtual bool HasItems() = 0;
};

// --- Style -------------------------------------------------------------------------

class TNUXStyleMenu : public TNUXStyle {
    DECLARE_CLASS(TNUXStyleMenu, TNUXStyle)
public:
    explicit TNUXStyleMenu(TPersistent* AOwner) : TNUXStyle(AOwner) {}

    // The gutter part of R (ItemGutterWidth wide) and the content part.
    void DrawBackground(TCanvas* ACanvas, const TRect& R, bool ASelected);
    void DrawBorder(TCanvas* ACanvas, const TRect& R);
    void DrawSeparator(TCanvas* ACanvas, const TRect& R);
    void DrawItem(TCanvas* ACanvas, const TRect& R, bool AEnabled, bool AIsDefault, bool ASelected,
                  TShortCut AShortCut, const UnicodeString& AText);
    // The check or radio mark, else the item's glyph, bitmap or image-list
    // image, centred in the gutter rectangle R.
    void DrawItemImage(TCanvas* ACanvas, const TRect& R, bool ASelected, TMenuItem* AItem);
    void AssignFontParams(TCanvas* ACanvas, bool ASelected, bool AEnabled, bool AIsDefault);
    // One line, left-aligned, vertically centred, with an end ellipsis.
    virtual void DrawText(TCanvas* ACanvas, const TRect& R, const UnicodeString& AText);

    // At least 1.
    Integer ItemHeight();
    Integer ItemGutterWidth() { return TextureGutter()->FrameWidth(); }
    Integer SeparatorHeight() { return TextureSeparator()->FrameHeight(); }

    TNUXResourceMargins* Borders() { return GetMargins(0); }
    TNUXResourceColor* ColorBorder1() { return GetColor(0); }
    TNUXResourceColor* ColorBorder2() { return GetColor(1); }
    TNUXResourceFont* Font() { return GetFont(0); }
    TNUXResourceFont* FontDisabled() { return GetFont(1); }
    TNUXResourceFont* FontSelected() { return GetFont(2); }
    TNUXResourceTexture* Texture() { return GetTexture(0); }
    TNUXResourceTexture* TextureGutter() { return GetTexture(1); }
    TNUXResourceTexture* TextureSeparator() { return GetTexture(2); }

protected:
    void InitializeResources() override;
};

class TNUXPopupStyle : public TNUXStyleMenu {
    DECLARE_CLASS(TNUXPopupStyle, TNUXStyleMenu)
public:
    explicit TNUXPopupStyle(TPersistent* AOwner) : TNUXStyleMenu(AOwner) {}
    // BB-code text while AllowBBCodes is set.
    void DrawText(TCanvas* ACanvas, const TRect& R, const UnicodeString& AText) override;

    bool AllowBBCodes() const { return FAllowBBCodes; }
    void SetAllowBBCodes(bool Value);

protected:
    void DoAssign(TPersistent* Source) override;
    void DoReset() override;

private:
    bool FAllowBBCodes = false;
};

// --- Menu items --------------------------------------------------------------------

class TNUXMenuItem : public TMenuItem,
                     public virtual INUXScaleFactor,
                     public virtual INUXMenuItem,
                     public virtual INUXGlyph {
    DECLARE_CLASS(TNUXMenuItem, TMenuItem)
public:
    explicit TNUXMenuItem(TComponent* AOwner);
    ~TNUXMenuItem() override;

    // The factor of the menu that owns the root item, else the system's.
    TNUXScaleFactor* GetScaleFactor() override;
    // Fires OnShow.
    void DoShow() override;
    TNUXGlyph* GetGlyph() override { return FGlyph; }

    TNUXGlyph* Glyph() const { return FGlyph; }
    void SetGlyph(TNUXGlyph* Value) { FGlyph->Assign(Value); }
    const TNotifyEvent& OnShow() const { return FOnShow; }
    void SetOnShow(const TNotifyEvent& Value) { FOnShow = Value; }

private:
    bool IsGlyphStored() const { return !FGlyph->Empty(); }

    TNUXGlyph* FGlyph;
    TNotifyEvent FOnShow;
};

// An item that stands for the items of another menu or menu item.
class TNUXMenuItemLink : public TNUXMenuItem, public virtual INUXMenuItemLink {
    DECLARE_CLASS(TNUXMenuItemLink, TNUXMenuItem)
public:
    using TNUXMenuItem::TNUXMenuItem;
    void BeforeDestruction() override;

    // While enabled: a menu item target once, a popup menu's top-level items
    // (after their DoShow).
    void EnumItems(const TNUXMenuItemEnumProc& AProc) override;
    TNUXMenuItemLinkExpandMode GetExpandMode() override { return FExpandMode; }
    bool HasItems() override;
    // The target's DoShow (a popup menu target sees the owning menu's
    // PopupComponent meanwhile), then OnShow.
    void DoShow() override;

    TComponent* Link() const { return FLink; }
    void SetLink(TComponent* Value);
    TNUXMenuItemLinkExpandMode ExpandMode() const { return FExpandMode; }
    void SetExpandMode(TNUXMenuItemLinkExpandMode Value) { FExpandMode = Value; }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TComponent* FLink = nullptr;
    TNUXMenuItemLinkExpandMode FExpandMode = lemExpandHere;
};

// Made while a menu is shown for each plain item without action.
class TNUXMenuAction : public TCustomAction {
    DECLARE_CLASS(TNUXMenuAction, TCustomAction)
public:
    using TCustomAction::TCustomAction;
    // The item's OnClick when assigned; always true.
    bool Execute() override;

    TMenuItem* MenuItem = nullptr;
};

// --- Popup menu ---------------------------------------------------------------------

class TNUXPopupMenu : public TPopupMenu,
                      public virtual INUXScaleFactor,
                      public virtual INUXPopup,
                      public virtual INUXObjectLinksSupport,
                      public virtual INUXMenuItem {
    DECLARE_CLASS(TNUXPopupMenu, TPopupMenu)
public:
    explicit TNUXPopupMenu(TComponent* AOwner);
    ~TNUXPopupMenu() override;
    void AfterConstruction() override;
    void BeforeDestruction() override;

    // Opens with the top-left at (X, Y + 1) when there is room below.
    void Popup(Integer X, Integer Y) override;
    void Popup(const TPoint& P) { Popup(P.X, P.Y); }
    // Returns when the menu has closed; nothing while shown.
    void PopupUnderControl(const TRect& ControlRect) override;
    // OnPopup, the scale factor (popup component, owner, else the DPI at the
    // popup point) and the top-level items' actions.
    void DoShow() override;
    TNUXScaleFactor* GetScaleFactor() override { return FScaleFactor; }

    bool AutoScale() const { return FAutoScale; }
    void SetAutoScale(bool Value) { FAutoScale = Value; }
    const UnicodeString& Hint() const { return FHint; }
    void SetHint(const UnicodeString& Value) { FHint = Value; }
    TNUXPopupStyle* Style() const { return FStyle; }
    void SetStyle(TNUXPopupStyle* Value) { FStyle->Assign(Value); }
    TNUXScaleFactor* ScaleFactor() const { return FScaleFactor; }
    // Followed with a free notification.
    void SetPopupComponent(TComponent* Value);
    bool IsShown() const { return FPopupWindow != nullptr; }
    // Exist only while shown.
    TNUXMenuPopupWindow* PopupWindow() const { return FPopupWindow; }
    TCustomActionList* ActionList() const { return FActionList; }

protected:
    friend class TNUXMenuPopupWindow;
    virtual TNUXMenuPopupWindow* CreatePopupWindow();
    virtual TNUXPopupStyle* CreateStyle();
    // Posts the item's command to the popup list's window.
    virtual void DoSelect(TMenuItem* MenuItem);
    virtual void ShowPopup(const TRect& R);

    TMenuItem* CreateMenuItem() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void ScaleFactorChanged(TObject* Sender);

    TCustomActionList* FActionList = nullptr;
    bool FAutoScale = true;
    UnicodeString FHint;
    TNUXMenuPopupWindow* FPopupWindow = nullptr;
    TNUXScaleFactor* FScaleFactor;
    TNUXPopupStyle* FStyle = nullptr;
};

// --- Menu-building routines -----------------------------------------------------------

TMenuItem* AddMenuItem(TMenuItem* AParent, const UnicodeString& ACaption, const UnicodeString& AHint,
                       TShortCut AShortCut, const TNotifyEvent& AOnClick, Integer ATag);
TMenuItem* AddMenuItem(TMenuItem* AParent, const UnicodeString& ACaption, Integer ATag, TShortCut AShortCut,
                       const TNotifyEvent& AOnClick);
TMenuItem* AddMenuItem(TMenuItem* AParent, const UnicodeString& ACaption, TShortCut AShortCut,
                       const TNotifyEvent& AOnClick);
TMenuItem* AddMenuSeparator(TMenuItem* AParent);
// A menu window exists.
bool IsMenuActive();
bool MenuItemHasSubMenu(TMenuItem* AItem);
bool MenuItemHasVisibleItems(TMenuItem* AItem);
TMenuItem* MenuItemDefaultChild(TMenuItem* AItem);
TMenu* MenuItemOwnerMenu(TMenuItem* AItem);
// False when ACandidate is ATarget or one of its ancestors.
bool MenuItemCanBeParentOf(TMenuItem* ATarget, TMenuItem* ACandidate);
void MenuItemShowChildren(TMenuItem* AItem);
bool IsMenuDropShadowEnabled();

// --- Client collections ----------------------------------------------------------------

// What one menu entry (or a whole level) shows.
class TNUXMenuClient : public TCollectionItem {
    DECLARE_CLASS(TNUXMenuClient, TCollectionItem)
public:
    explicit TNUXMenuClient(TCollection* ACollection) : TCollectionItem(ACollection) {}
    ~TNUXMenuClient() override;

    // The window that shows this client's items (set by the window).
    TNUXMenuCustomBar* Bar() const { return FBar; }
    void SetBar(TNUXMenuCustomBar* Value) { FBar = Value; }
    // The window of this entry's open submenu.
    TNUXMenuCustomBar* ChildBar() const { return FChildBar; }
    void SetChildBar(TNUXMenuCustomBar* Value) { FChildBar = Value; }
    // Made on first use.
    TNUXMenuClients* Items();
    bool HasItems() const;
    bool Visible() const { return FVisible; }
    virtual void SetVisible(bool Value);
    virtual TCustomActionList* ActionManager() const;
    // Bar, else ChildBar.
    TNUXMenuCustomBar* ItemsWindow() const { return FBar ? FBar : FChildBar; }

private:
    TNUXMenuCustomBar* FBar = nullptr;
    TNUXMenuCustomBar* FChildBar = nullptr;
    TNUXMenuClients* FItems = nullptr;
    bool FVisible = true;
};

class TNUXMenuCustomClients : public TOwnedCollection {
    DECLARE_CLASS(TNUXMenuCustomClients, TOwnedCollection)
public:
    TNUXMenuCustomClients(TCustomActionList* AActionManager, TClass AItemClass)
        : TOwnedCollection(AActionManager, AItemClass)
    {
    }
    TCustomActionList* ActionManager() const { return static_cast<TCustomActionList*>(GetOwner()); }
};

class TNUXMenuClients : public TNUXMenuCustomClients {
    DECLARE_CLASS(TNUXMenuClients, TNUXMenuCustomClients)
public:
    explicit TNUXMenuClients(TNUXMenuClient* AParentItem);

    TNUXMenuClientItem* Add();
    TNUXMenuClientItem* Items(Integer Index) const;
    TNUXMenuClient* ParentItem() const { return FParentItem; }
    Integer VisibleCount() const;

protected:
    void Notify(TCollectionItem* Item, TCollectionNotification Action) override;

private:
    TNUXMenuClient* FParentItem;
};

// The root client of one popup.
class TNUXMenuBar : public TNUXMenuClient {
    DECLARE_CLASS(TNUXMenuBar, TNUXMenuClient)
public:
    explicit TNUXMenuBar(TCustomActionList* AActionManager)
        : TNUXMenuClient(nullptr), FActionManager(AActionManager)
    {
    }
    // Shows or hides the window too.
    void SetVisible(bool Value) override;
    TCustomActionList* ActionManager() const override { return FActionManager; }

private:
    TCustomActionList* FActionManager;
};

class TNUXMenuClientItem : public TNUXMenuClient {
    DECLARE_CLASS(TNUXMenuClientItem, TNUXMenuClient)
public:
    explicit TNUXMenuClientItem(TCollection* ACollection) : TNUXMenuClient(ACollection) {}
    ~TNUXMenuClientItem() override;

    // Calls the menu item's OnClick.
    void Execute();
    // Updates the action link.
    void InitiateAction();
    // The control measures itself again.
    void Refresh();
    // Makes the control again on the parent client's window.
    void CreateControl();
    // The item control dies: it leaves the client.
    void ControlDestroyed() { FControl = nullptr; }

    TBasicAction* Action() const { return FActionLink ? FActionLink->Action() : nullptr; }
    void SetAction(TBasicAction* Value);
    TActionLink* ActionLink() const { return FActionLink; }
    TNUXMenuCustomControl* Control() const { return FControl; }
    void SetControl(TNUXMenuCustomControl* Value) { FControl = Value; }
    TMenuItem* MenuItem() const { return FMenuItem; }
    void SetMenuItem(TMenuItem* Value) { FMenuItem = Value; }
    TNUXMenuClient* ParentItem() const;
    void SetVisible(bool Value) override;

    UnicodeString Caption() const { return FMenuItem ? FMenuItem->Caption() : UnicodeString(); }
    bool Default() const { return FMenuItem && FMenuItem->Default(); }
    bool Separator() const { return FMenuItem && FMenuItem->IsLine(); }
    TShortCut ShortCut() const { return FMenuItem ? FMenuItem->ShortCut() : 0; }
    UnicodeString ShortCutText() const { return ShortCutToText(ShortCut()); }

private:
    void ActionChanged(TObject* Sender);

    TActionLink* FActionLink = nullptr;
    TNUXMenuCustomControl* FControl = nullptr;
    TMenuItem* FMenuItem = nullptr;
};

// The open windows of one loop, root first.
class TNUXMenuStack : public TObject {
    DECLARE_CLASS(TNUXMenuStack, TObject)
public:
    // Pushes the menu.
    explicit TNUXMenuStack(TNUXMenuCustomBar* AMenu);
    // Frees what was popped and every window above the root.
    ~TNUXMenuStack() override;

    void Push(TNUXMenuCustomBar* ABar) { FItems.push_back(ABar); }
    TNUXMenuCustomBar* Peek() const { return FItems.empty() ? nullptr : FItems.back(); }
    // The top window leaves its client and is freed once the loop is past
    // the message it is handling.
    void Pop();
    Integer Count() const { return Integer(FItems.size()); }
    TNUXMenuCustomBar* Items(Integer Index) const { return FItems[size_t(Index)]; }
    Integer IndexOf(const TNUXMenuCustomBar* ABar) const;
    // Frees the popped windows.
    void FreePopped();

private:
    TNUXMenuCustomBar* FMenu;
    std::vector<TNUXMenuCustomBar*> FItems;
    std::vector<TNUXMenuCustomBar*> FPopped;
};

// --- Menu bar base ----------------------------------------------------------------------

using TNUXMenuPopupEvent = TEvent<void(TNUXMenuCustomBar* Sender, TNUXMenuCustomControl* Control)>;

class TNUXMenuCustomBar : public TCustomControl {
    DECLARE_CLASS(TNUXMenuCustomBar, TCustomControl)
public:
    explicit TNUXMenuCustomBar(TComponent* AOwner);
    ~TNUXMenuCustomBar() override;
    void AfterConstruction() override;
    void BeforeDestruction() override;

    // The client item whose control is visible and has AChar as hotkey.
    TNUXMenuClientItem* FindAccelItem(char16_t AChar);
    TNUXMenuClientItem* FindFirstVisibleItem();
    TNUXMenuClientItem* FindLastVisibleItem();
    // Frees an existing control and makes a new one for the item.
    TNUXMenuCustomControl* CreateControl(TNUXMenuClientItem* AItem);
    // Scrolls: the index of the first item shown, kept in range.
    void SetVisibleIndex(Integer AValue);
    Integer VisibleIndex() const { return FFirstVisibleIndex; }
    Integer VisibleItemCount() const { return FVisibleCount; }
    // Scrolls so that the item's control is in view.
    void MakeVisible(TNUXMenuClientItem* AItem);
    // The item control whose submenu waits for the delay, of the root.
    void StartSubMenuDelay(TNUXMenuCustomControl* AControl);
    // The root's control under the mouse (nil: none).
    void SetMouseControl(TNUXMenuCustomControl* AControl);
    // Whether the control lies on a window of the root's stack.
    bool IsStackControl(TNUXMenuCustomControl* AControl) const;
    // The selected item control, or nil.
    TNUXMenuCustomControl* SelectedControl() const;
    // The mouse left: a selected item without open submenu is deselected.
    void MouseLeft();
    // Only a popup window closes when the mouse presses outside the menu.
    virtual bool IsPopupWindow() const { return false; }

    TNUXMenuClient* Client() const { return FClient; }
    TCustomActionList* ActionManager() const { return FActionManager; }
    void SetActionManager(TCustomActionList* Value);
    bool AutoFocus() const { return FAutoFocus; }
    void SetAutoFocus(bool Value) { FAutoFocus = Value; }
    bool InMenuLoop() const { return FInMenuLoop; }
    void SetInMenuLoop(bool Value) { FInMenuLoop = Value; }
    TNUXMenuCustomControl* ParentControl() const { return FParentControl; }
    TNUXMenuStack* PopupStack() const { return FPopupStack; }
    TNUXMenuCustomBar* RootMenu() const { return FRootMenu; }
    TNUXMenuCustomBar* ParentMenu() const { return FParentMenu; }
    TNUXMenuCustomBar* ChildMenu() const { return FChildMenu; }
    TNUXMenuClientItem* SelectedItem() const { return FSelectedItem; }
    Integer Spacing() const { return FSpacing; }
    bool ItemKeyed() const { return FItemKeyed; }
    // Where the pointer was when the loop started or a window closed.
    const TPoint& LastMousePos() const { return FLastMousePos; }
    bool AnimatePopups() const { return FAnimatePopups; }
    const TNUXMenuPopupEvent& OnPopup() const { return FOnPopup; }
    void SetOnPopup(const TNUXMenuPopupEvent& Value) { FOnPopup = Value; }

    // Frees the item controls and releases the client.
    virtual void ClearItems();
    virtual void CreateControls();
    virtual TNUXMenuClientItem* FindLast();
    virtual TNUXMenuClientItem* FindNext(TNUXMenuClientItem* AItem, bool AWrap);
    virtual TNUXMenuClientItem* FindPrevious(TNUXMenuClientItem* AItem, bool AWrap);
    virtual TNUXMenuCustomControl* GetActionControl(Integer AIndex);
    virtual TClass GetControlClass() = 0;
    virtual Integer GetItemCount();
    virtual void SetClient(TNUXMenuClient* Value);
    virtual void SetSpacing(Integer Value);
    // Opens the control's submenu on top of the stack.
    virtual void PopupSubMenu(TNUXMenuCustomControl* AControl);
    // The chosen client item, or nil when the control opened a submenu.
    virtual TNUXMenuClientItem* DoItemClicked(TNUXMenuCustomControl* AControl);
    virtual TNUXMenuClientItem* DoItemKeyed(TNUXMenuCustomControl* AControl);
    virtual TClass GetPopupClass() = 0;
    virtual Integer GetScrollButtonHeight() { return 20; }
    // A new popup window owned by this bar, or the cached one.
    virtual TNUXMenuCustomBar* GetPopupBar();
    virtual void DoMenuLoop();
    virtual void DoPopupEvent(TNUXMenuCustomControl* AControl);
    virtual void ExecAction(TNUXMenuClientItem* AItem) = 0;
    virtual void ProcessMouseMessage(MSG& Msg);
    virtual void ProcessMouseWheel(MSG& Msg);
    virtual TRect GetBorders() { return {}; }
    virtual void DrawScrollButton(TCanvas* ACanvas, const TRect& R, bool AUp, bool AEnabled);
    virtual void DrawScrollButtons(TCanvas* ACanvas);
    virtual TNUXMenuClientItem* FindFirst();
    virtual void CloseMenu();
    virtual void RecreateControls();
    virtual void TrackMenu();

    const TRect& ScrollUpRect() const { return FScrollUpRect; }
    const TRect& ScrollDownRect() const { return FScrollDownRect; }
    const TRect& RestRect() const { return FRestRect; }

protected:
    friend class TNUXMenuStack;
    friend class TNUXMenuPopupWindow;
    // The scroll layout: strips, visible range and the controls' places.
    void AlignControls(TControl* AControl, TRect& Rect) override;
    void Paint() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void Dispatch(TMessage& Message) override;
    void WndProc(TMessage& Message) override;
    void CMEnabledChanged(TMessage& Message) override;
    void WMEraseBkgnd(TMessage& Message) override;
    void WMMouseMove(TMessage& Message) override;
    void CMMouseLeave(TMessage& Message) override;
    // Keys of the loop; false when the key goes on to the base handling.
    virtual bool KeyInLoop(Word Key, bool ASysKey);
    // Selects and shows the item.
    void SelectItem(TNUXMenuClientItem* AItem);
    // The next item whose control is visible and is not a separator.
    TNUXMenuClientItem* FindSelectable(TNUXMenuClientItem* AFrom, bool AForward);
    // Closes every stacked window above the root.
    void CloseSubMenus();
    // Pops windows until ABar is on top.
    void PopUntil(TNUXMenuCustomBar* ABar);
    // Dispatches what is waiting, up to a keyboard message (dropped).
    void FlushPendingMessages();
    void Detach();

    TNUXMenuClient* FClient = nullptr;
    TCustomActionList* FActionManager = nullptr;
    bool FAutoFocus = true;
    bool FInMenuLoop = false;
    TNUXMenuCustomControl* FParentControl = nullptr;
    TNUXMenuStack* FPopupStack = nullptr;
    TNUXMenuCustomBar* FRootMenu = nullptr;
    TNUXMenuCustomBar* FParentMenu = nullptr;
    TNUXMenuCustomBar* FChildMenu = nullptr;
    TNUXMenuClientItem* FSelectedItem = nullptr;
    Integer FSpacing = 0;
    TNUXMenuPopupEvent FOnPopup;

    TNUXMenuCustomControl* FDelayItem = nullptr;
    TNUXMenuCustomControl* FMouseControl = nullptr;
    TPoint FLastMousePos{-1, -1};
    bool FItemKeyed = false;
    bool FAnimatePopups = true;
    Integer FFirstVisibleIndex = 0;
    Integer FVisibleCount = 0;
    Integer FScrollDirection = 0;
    TRect FScrollUpRect;
    TRect FScrollDownRect;
    TRect FRestRect;
    TNUXTimer* FScrollTimer = nullptr;
    TNUXTimer* FPopupTimer = nullptr;

private:
    void Idle();
    void PopupTimerTick(TObject* Sender);
    void ScrollTimerTick(TObject* Sender);
    void UpdateScrollTimer(const TPoint& AClientPoint);
    // Whether the loop handled the message itself.
    bool LoopMessage(MSG& Msg, bool& ACheckTop);
};

// The bars that exist, the thread hook that closes a popup menu when any
// window is activated, and the bar whose loop runs.
class TNUXMenuController {
public:
    TNUXMenuController() = delete;
    static void Register(TNUXMenuCustomBar* ABar);
    static void Unregister(TNUXMenuCustomBar* ABar);
    static bool Active() { return FBars != nullptr; }
    static TNUXMenuCustomBar* ActiveMenu() { return FActiveMenu; }
    static void SetActiveMenu(TNUXMenuCustomBar* Value) { FActiveMenu = Value; }

private:
    static LRESULT CallWndProc(int Code, WPARAM WParam, LPARAM LParam);

    static inline std::vector<TNUXMenuCustomBar*>* FBars = nullptr;
    static inline HHOOK FHook = 0;
    static inline TNUXMenuCustomBar* FActiveMenu = nullptr;
};

// --- Item controls -----------------------------------------------------------------------

class TNUXMenuCustomControl : public TGraphicControl {
    DECLARE_CLASS(TNUXMenuCustomControl, TGraphicControl)
public:
    explicit TNUXMenuCustomControl(TComponent* AOwner);
    void BeforeDestruction() override;

    TNUXMenuClientItem* Client() const { return FClient; }
    bool Selected() const { return FSelected; }
    Integer Spacing() const { return FSpacing; }
    void SetSpacing(Integer Value) { FSpacing = Value; }
    const TRect& TextBounds() const { return FTextBounds; }
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value) { FTransparent = Value; }
    TNUXMenuCustomBar* Bar() const;
    UnicodeString Caption() const { return FClient ? FClient->Caption() : UnicodeString(); }
    // The client's action as a custom action, or nil.
    TCustomAction* CustomAction() const;

    virtual void UpdateTextBounds() {}
    virtual bool IsChecked();
    virtual bool IsGrouped();
    virtual bool GetSeparator();
    virtual bool GetShowShortCut();
    virtual void SetClient(TNUXMenuClientItem* Value) { FClient = Value; }
    virtual void SetSelected(bool Value);
    virtual void CalcBounds() {}
    virtual void Keyed();

protected:
    void Dispatch(TMessage& Message) override;
    // Checks a grouped custom action that is not auto-check.
    void ApplyGroupCheck();

    TNUXMenuClientItem* FClient = nullptr;
    bool FSelected = false;
    Integer FSpacing = 0;
    TRect FTextBounds;
    bool FTransparent = false;
};

class TNUXMenuItemCustomControl : public TNUXMenuCustomControl {
    DECLARE_CLASS(TNUXMenuItemCustomControl, TNUXMenuCustomControl)
public:
    explicit TNUXMenuItemCustomControl(TComponent* AOwner);

    TNUXMenuCustomBar* Menu() const { return Bar(); }
    bool MouseSelected() const { return FMouseSelected; }
    void SetSelected(bool Value) override;
    void Keyed() override;

protected:
    void CMMouseEnter(TMessage& Message) override;
    void CMMouseLeave(TMessage& Message) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void Click() override;
    void CMHintShow(TMessage& Message) override;

    bool FMouseSelected = false;
};

class TNUXMenuItemControl : public TNUXMenuItemCustomControl {
    DECLARE_CLASS(TNUXMenuItemControl, TNUXMenuItemCustomControl)
public:
    using TNUXMenuItemCustomControl::TNUXMenuItemCustomControl;
    void BeforeDestruction() override;

    TNUXMenuPopupWindow* Menu() const;
    TMenuItem* MenuItem() const { return FClient ? FClient->MenuItem() : nullptr; }
    TNUXStyleMenu* Style() const;
    const TRect& ShortCutBounds() const { return FShortCutBounds; }
    // The menu item has children (also when disabled, which opens none).
    bool HasSubMenu() const;

    void CalcBounds() override;
    void SetSelected(bool Value) override;

protected:
    void Paint() override;
    void CMTextChanged(TMessage& Message) override;
    void CMFontChanged(TMessage& Message) override;

private:
    TRect FShortCutBounds;
};

// --- Popup window -------------------------------------------------------------------------

class TNUXMenuPopupWindow : public TNUXMenuCustomBar {
    DECLARE_CLASS(TNUXMenuPopupWindow, TNUXMenuCustomBar)
public:
    // Hidden; takes the action list of an owning bar, or becomes the window
    // of an owning popup menu.
    explicit TNUXMenuPopupWindow(TComponent* AOwner);

    // Loads the item tree under the rectangle and runs the menu.
    void PopupEx(TMenuItem* AMenuItem, const TRect& AControlRect);
    void Popup(Integer X, Integer Y);
    void CloseMenu() override;
    void AddMenuItem(TNUXMenuClients* AClients, TMenuItem* AMenuItem);
    void LoadMenu(TNUXMenuClients* AClients, TMenuItem* AMenuItem);

    // The root window's popup menu.
    TNUXPopupMenu* PopupBar() const;
    const TRect& ControlRect() const { return FControlRect; }
    TNUXStyleMenu* Style() const;
    TNUXScaleFactor* ScaleFactor() const;

    bool IsPopupWindow() const override { return true; }
    TClass GetControlClass() override;
    TClass GetPopupClass() override;
    Integer GetScrollButtonHeight() override;
    void DoPopupEvent(TNUXMenuCustomControl* AControl) override;
    void ExecAction(TNUXMenuClientItem* AItem) override;
    TRect GetBorders() override;
    void DrawScrollButtons(TCanvas* ACanvas) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void VisibleChanging() override;
    void Dispatch(TMessage& Message) override;
    bool KeyInLoop(Word Key, bool ASysKey) override;

private:
    // The size of the items and the place inside the monitor.
    TRect CalcBounds();
    // A submenu blends or slides in as the system's menu animation says.
    void AnimatePopup();
    void PaintBorder(HDC DC);

    TNUXPopupMenu* FPopupBar = nullptr;
    TRect FControlRect;
    std::vector<TMenuItem*> FExpanding; // links being expanded in place
};
