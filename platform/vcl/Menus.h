#pragma once
// The class library's menus: the menu-item tree, menus that own one, popup
// menus, shortcut text, and the popup list that turns the WM_COMMAND of a
// chosen popup item back into the item's click.
//
// Every item has a command number unique among the living items. A popup
// menu shown by the platform (TPopupMenu::Popup) is a plain undecorated
// window that lists one level of items and opens the children of an item in a
// window beside it; choosing a command posts WM_COMMAND with it to the popup
// list's window, so the click runs from the message loop after Popup has
// returned.
#include <vector>

#include "platform/vcl/ActnList.h"
#include "platform/classes/Units.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/win/Window.h"

class TMenu;
class TMenuItem;
class TPopupMenu;

inline constexpr char16_t cHotkeyPrefix = u'&';
inline constexpr const char16_t* cLineCaption = u"-";

inline constexpr const char16_t* SMenuIndexError = u"Menu index out of range";
inline constexpr const char16_t* SMenuReinserted = u"Menu inserted twice";
inline constexpr const char16_t* SMenuNotFound = u"Sub-menu is not in menu";

// Shortcuts: virtual key plus scShift / scCtrl / scAlt.
TShortCut ShortCut(Word Key, TShiftState Shift);
void ShortCutToKey(TShortCut ShortCut, Word& Key, TShiftState& Shift);
// "Ctrl+S", "Shift+Del", "Alt+F4", "Shift+Ctrl+Enter", "F5"; "" for 0 and
// for keys without a name.
UnicodeString ShortCutToText(TShortCut ShortCut);
// The inverse, ignoring case and accepting the modifiers in any order; 0 for
// text that names no key.
TShortCut TextToShortCut(const UnicodeString& Text);
// The caption without its hotkey marks ("&&" stays as one "&").
UnicodeString StripHotkey(const UnicodeString& Text);
// The hotkey character of a caption (after a single "&"), or 0.
char16_t GetHotkey(const UnicodeString& Text);
// The shortcut of a key message (CharCode in WParam, key data in LParam)
// with the modifier keys down now.
TShortCut ShortCutFromMessage(const TMessage& Message);

// A menu item's link to its action: caption, state, image and shortcut
// follow the action while the item does not set its own.
class TMenuActionLink : public TActionLink {
    DECLARE_CLASS(TMenuActionLink, TActionLink)
public:
    using TActionLink::TActionLink;

    bool IsAutoCheckLinked() override;
    bool IsCaptionLinked() override;
    bool IsCheckedLinked() override;
    bool IsEnabledLinked() override;
    bool IsHelpContextLinked() override;
    bool IsHintLinked() override;
    bool IsGroupIndexLinked() override;
    bool IsImageIndexLinked() override;
    bool IsShortCutLinked() override;
    bool IsVisibleLinked() override;
    bool IsOnExecuteLinked() override;

    void SetAutoCheck(bool Value) override;
    void SetCaption(const UnicodeString& Value) override;
    void SetChecked(bool Value) override;
    void SetEnabled(bool Value) override;
    void SetHelpContext(Integer Value) override;
    void SetHint(const UnicodeString& Value) override;
    void SetImageIndex(Integer Value) override;
    void SetShortCut(TShortCut Value) override;
    void SetVisible(bool Value) override;
    void SetOnExecute(const TNotifyEvent& Value) override;

protected:
    void AssignClient(TObject* AClient) override;
    TMenuItem* FClient = nullptr;
};

DECLARE_ENUM(TMenuBreak, mbNone, mbBreak, mbBarBreak)
// How an owner-drawn item stands when it is drawn.
DECLARE_ENUM(TOwnerDrawStateFlag, odSelected, odGrayed, odDisabled, odChecked, odDefault)
using TOwnerDrawState = TSet<TOwnerDrawStateFlag>;
// Width and Height come in as the menu's own measure of the item.
using TMenuMeasureItemEvent = TEvent<void(TObject* Sender, TCanvas* ACanvas, Integer& Width, Integer& Height)>;
// ARect is the item's whole row; the menu has filled it with its background.
using TMenuDrawItemEvent = TEvent<void(TObject* Sender, TCanvas* ACanvas, const TRect& ARect, TOwnerDrawState State)>;
DECLARE_ENUM(TMenuAutoFlag, maAutomatic, maManual, maParent)
DECLARE_ENUM(TFindItemKind, fkCommand, fkHandle, fkShortCut)

class TMenuItem : public TComponent {
    DECLARE_CLASS(TMenuItem, TComponent)
public:
    explicit TMenuItem(TComponent* AOwner);
    // Frees its children, leaves its parent and gives back its command.
    ~TMenuItem() override;
    void BeforeDestruction() override;

    // The children.
    TMenuItem* Items(Integer Index) const;
    Integer Count() const { return Integer(FItems.size()); }
    // Appends; an item that has a parent already raises EMenuError
    // SMenuReinserted.
    void Add(TMenuItem* Item);
    void Add(const std::vector<TMenuItem*>& AItems);
    // Index -1 appends; out of 0..Count raises EMenuError SMenuIndexError.
    void Insert(Integer Index, TMenuItem* Item);
    // Removes the child without freeing it.
    void Delete(Integer Index);
    // EMenuError SMenuNotFound when it is not a child.
    void Remove(TMenuItem* Item);
    // Frees every child.
    void Clear();
    Integer IndexOf(const TMenuItem* Item) const;
    // The child whose caption, without hotkeys, equals ACaption ignoring case.
    TMenuItem* Find(const UnicodeString& ACaption) const;
    TMenuItem* Parent() const { return FParent; }
    // The place among the parent's children (-1 without parent); setting it
    // moves the item.
    Integer MenuIndex() const;
    void SetMenuIndex(Integer Value);
    // The menu whose Items tree holds this item, or nil.
    TMenu* GetParentMenu() const;
    // Hides separators that start or end the visible items or follow another
    // separator, and shows the others; answers whether any changed.
    bool RethinkLines();

    // Runs the action (or OnClick when it differs from the action's
    // OnExecute) when enabled; AutoCheck toggles Checked first.
    virtual void Click();
    // Updates the action link.
    virtual void InitiateAction();
    // The item's caption is "-".
    bool IsLine() const { return FCaption == cLineCaption; }
    bool HasBitmap() const { return FBitmap && !FBitmap->Empty(); }

    const UnicodeString& Caption() const { return FCaption; }
    void SetCaption(const UnicodeString& Value);
    bool Checked() const { return FChecked; }
    // Checking a radio item unchecks the radio items of its group among its
    // siblings.
    void SetChecked(bool Value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    bool Default() const { return FDefault; }
    void SetDefault(bool Value);
    bool RadioItem() const { return FRadioItem; }
    void SetRadioItem(bool Value);
    Byte GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(Byte Value);
    bool AutoCheck() const { return FAutoCheck; }
    void SetAutoCheck(bool Value);
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    Integer ImageIndex() const { return FImageIndex; }
    void SetImageIndex(Integer Value);
    const UnicodeString& Hint() const { return FHint; }
    void SetHint(const UnicodeString& Value);
    Integer HelpContext() const { return FHelpContext; }
    void SetHelpContext(Integer Value) { FHelpContext = Value; }
    TMenuBreak Break() const { return FBreak; }
    void SetBreak(TMenuBreak Value) { FBreak = Value; }
    // Made on first use.
    TBitmap* Bitmap();
    void SetBitmap(TBitmap* Value);
    Word Command() const { return FCommand; }

    TBasicAction* Action() const;
    void SetAction(TBasicAction* Value);
    TMenuActionLink* ActionLink() const { return FActionLink; }

    const TNotifyEvent& OnClick() const { return FOnClick; }
    void SetOnClick(const TNotifyEvent& Value) { FOnClick = Value; }
    // Owner drawing: the popup menu asks an item that has these events for
    // its size and lets it draw itself, separators included; the submenu
    // arrow is still the menu's.
    const TMenuMeasureItemEvent& OnMeasureItem() const { return FOnMeasureItem; }
    void SetOnMeasureItem(const TMenuMeasureItemEvent& Value) { FOnMeasureItem = Value; }
    const TMenuDrawItemEvent& OnDrawItem() const { return FOnDrawItem; }
    void SetOnDrawItem(const TMenuDrawItemEvent& Value) { FOnDrawItem = Value; }

    // Streams: the parent is the parent item, or the menu for top-level items.
    TComponent* GetParentComponent() const override;
    bool HasParent() const override { return true; }
    void SetParentComponent(TComponent* Value) override;
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
    void SetChildOrder(TComponent* Child, Integer Order) override;

protected:
    // Copies what the item follows from a custom action; CheckDefaults only
    // replaces values still at their defaults.
    virtual void ActionChange(TObject* Sender, bool CheckDefaults);
    virtual TClass GetActionLinkClass();
    // Tells the parent menu of a change (Rebuild: the tree changed).
    virtual void MenuChanged(bool Rebuild);
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void Loaded() override;

    bool IsCaptionStored() const;
    bool IsCheckedStored() const;
    bool IsEnabledStored() const;
    bool IsHintStored() const;
    bool IsImageIndexStored() const;
    bool IsShortCutStored() const;
    bool IsVisibleStored() const;
    bool IsOnClickStored() const;

private:
    friend class TMenu;
    friend class TMenuActionLink;
    void DoActionChange(TObject* Sender);
    void TurnSiblingsOff();
    void AssignBitmap(TBitmap* value);

    std::vector<TMenuItem*> FItems;
    TMenuItem* FParent = nullptr;
    TMenu* FMenu = nullptr; // set on the root item of a menu
    UnicodeString FCaption;
    bool FChecked = false;
    bool FEnabled = true;
    bool FDefault = false;
    bool FRadioItem = false;
    Byte FGroupIndex = 0;
    bool FAutoCheck = false;
    TShortCut FShortCut = 0;
    bool FVisible = true;
    Integer FImageIndex = -1;
    UnicodeString FHint;
    Integer FHelpContext = 0;
    TMenuBreak FBreak = mbNone;
    TBitmap* FBitmap = nullptr;
    Word FCommand = 0;
    TMenuActionLink* FActionLink = nullptr;
    TNotifyEvent FOnClick;
    TMenuMeasureItemEvent FOnMeasureItem;
    TMenuDrawItemEvent FOnDrawItem;
};

DECLARE_EXCEPTION(EMenuError, Exception);

using TMenuChangeEvent = TEvent<void(TObject* Sender, TMenuItem* Source, bool Rebuild)>;

class TMenu : public TComponent {
    DECLARE_CLASS(TMenu, TComponent)
public:
    explicit TMenu(TComponent* AOwner);
    // Makes Items through CreateMenuItem.
    void AfterConstruction() override;
    ~TMenu() override;

    // The root item; its children are the menu's top-level items.
    TMenuItem* Items() const { return FItems; }
    TCustomImageList* Images() const { return FImages; }
    void SetImages(TCustomImageList* Value);
    bool OwnerDraw() const { return FOwnerDraw; }
    void SetOwnerDraw(bool Value) { FOwnerDraw = Value; }
    TMenuAutoFlag AutoHotkeys() const { return FAutoHotkeys; }
    void SetAutoHotkeys(TMenuAutoFlag Value) { FAutoHotkeys = Value; }
    TMenuAutoFlag AutoLineReduction() const { return FAutoLineReduction; }
    void SetAutoLineReduction(TMenuAutoFlag Value) { FAutoLineReduction = Value; }

    // The item of the tree with that command (fkCommand) or shortcut
    // (fkShortCut); menus have no handles here, so fkHandle finds nothing.
    TMenuItem* FindItem(Integer Value, TFindItemKind Kind) const;
    // Clicks the item with that command; whether there was one.
    bool DispatchCommand(Word ACommand);
    // A key message (CM_... with CharCode and key data) whose shortcut is
    // that of an enabled, visible item: the item is clicked (its parents
    // initiate their actions first). Whether one was.
    virtual bool IsShortCut(TMessage& Message);

    // Fired when an item of the tree changes.
    TMenuChangeEvent OnChange;

    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
    void SetChildOrder(TComponent* Child, Integer Order) override;

protected:
    // The item class of the tree: the root item and the items that menus make.
    virtual TMenuItem* CreateMenuItem();
    virtual void MenuChanged(TObject* Sender, TMenuItem* Source, bool Rebuild);
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TMenuItem;
    void ImageListChange(TObject* Sender);

    TMenuItem* FItems = nullptr;
    TCustomImageList* FImages = nullptr;
    TChangeLink* FImageChangeLink;
    bool FOwnerDraw = false;
    TMenuAutoFlag FAutoHotkeys = maAutomatic;
    TMenuAutoFlag FAutoLineReduction = maAutomatic;
};

class TMainMenu : public TMenu {
    DECLARE_CLASS(TMainMenu, TMenu)
public:
    using TMenu::TMenu;
};

DECLARE_ENUM(TPopupAlignment, paLeft, paRight, paCenter)
DECLARE_ENUM(TTrackButton, tbRightButton, tbLeftButton)

class TPopupMenu : public TMenu {
    DECLARE_CLASS(TPopupMenu, TMenu)
public:
    // Joins the popup list.
    explicit TPopupMenu(TComponent* AOwner);
    ~TPopupMenu() override;

    // Sets PopupPoint, runs DoPopup, rethinks the separators and shows the
    // platform's popup menu with its top-left at (X, Y), moved to stay on the
    // monitor; returns when it has closed.
    virtual void Popup(Integer X, Integer Y);
    TPoint PopupPoint() const { return FPopupPoint; }
    // The control whose context menu this is; set by whoever shows it.
    TComponent* PopupComponent() const { return FPopupComponent; }
    void SetPopupComponent(TComponent* Value) { FPopupComponent = Value; }

    TPopupAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TPopupAlignment Value) { FAlignment = Value; }
    bool AutoPopup() const { return FAutoPopup; }
    void SetAutoPopup(bool Value) { FAutoPopup = Value; }
    TTrackButton TrackButton() const { return FTrackButton; }
    void SetTrackButton(TTrackButton Value) { FTrackButton = Value; }
    Integer HelpContext() const { return FHelpContext; }
    void SetHelpContext(Integer Value) { FHelpContext = Value; }

    const TNotifyEvent& OnPopup() const { return FOnPopup; }
    void SetOnPopup(const TNotifyEvent& Value) { FOnPopup = Value; }

protected:
    // Fires OnPopup.
    virtual void DoPopup(TObject* Sender);
    void SetPopupPoint(const TPoint& APopupPoint) { FPopupPoint = APopupPoint; }

private:
    TPoint FPopupPoint{-1, -1};
    TComponent* FPopupComponent = nullptr;
    TPopupAlignment FAlignment = paLeft;
    bool FAutoPopup = true;
    TTrackButton FTrackButton = tbRightButton;
    Integer FHelpContext = 0;
    TNotifyEvent FOnPopup;
};

// The living popup menus and the hidden window that receives the WM_COMMAND
// of their chosen items (made with the first popup menu).
class TPopupList : public TObject {
    DECLARE_CLASS(TPopupList, TObject)
public:
    ~TPopupList() override;
    HWND Window();
    Integer Count() const { return Integer(FMenus.size()); }
    TPopupMenu* Items(Integer Index) const { return FMenus[size_t(Index)]; }
    void Add(TPopupMenu* Menu);
    void Remove(TPopupMenu* Menu);

protected:
    // WM_COMMAND: the popup menu that knows the command clicks its item.
    virtual void WndProc(TMessage& Message);

private:
    std::vector<TPopupMenu*> FMenus;
    HWND FWindow = 0;
};

TPopupList* PopupList();

// The window class of the platform's popup menu windows.
inline constexpr const char16_t* PopupMenuWindowClass = u"TPopupMenuWindow";

// Shows the platform's popup menu of the visible children of Items at (X, Y)
// (Alignment moves it left of or around X) and runs its loop until it closes;
// answers the command of the chosen item, or 0. Mouse clicks outside it and
// Escape close it; Up, Down, Home, End, Enter and hotkeys choose. An item with
// children opens them beside it (right, else left) when the pointer rests on
// it for the menu show delay, on a click, Right, Enter or its hotkey; Left and
// Escape close that level only. All levels run in the one loop.
Word TrackPopupMenuItems(TMenuItem* Items, Integer X, Integer Y, TPopupAlignment Alignment,
                         TCustomImageList* Images);

// Unit start-up registers the classes of menus, actions, image lists and
// timers for streams.
extern const TUnit MenusUnit;
