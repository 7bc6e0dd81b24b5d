#pragma once
// The popup menu of ORVO3SE. TNUXPopup keeps the platform's menu-item tree,
// but shows it in menu windows of its own (TNUXMenuPopupWindow, one per open
// level) drawn with the menu style, and runs its own loop over the thread's
// queue: keys go to the innermost window, submenus open after the system's
// show delay, tall menus scroll, and the chosen item's click runs from the
// message loop after the popup has returned.
#include <vector>

#include "platform/classes/Units.h"
#include "platform/rtl/Unknown.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Menus.h"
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

// One open level of a popup: the visible sub-items of a menu item.
class TNUXMenuPopupWindow : public TCustomControl {
    DECLARE_CLASS(TNUXMenuPopupWindow, TCustomControl)
public:
    // AParentIndex: the item of AParentMenu that opened it (-1 for the root).
    TNUXMenuPopupWindow(TNUXPopup* APopup, TMenuItem* AMenuItem, TNUXMenuPopupWindow* AParentMenu,
                        Integer AParentIndex);

    TMenuItem* MenuItem() const { return FMenuItem; }
    Integer ItemCount() const { return Integer(FItems.size()); }
    TMenuItem* Items(Integer AIndex) const { return FItems[size_t(AIndex)]; }
    TNUXMenuPopupWindow* ParentMenu() const { return FParentMenu; }
    Integer ParentIndex() const { return FParentIndex; }
    TNUXMenuPopupWindow* ChildMenu() const { return FChildMenu; }
    Integer Selected() const { return FSelected; }
    void Select(Integer AIndex);
    // In client coordinates; empty for an item out of view.
    TRect ItemRect(Integer AIndex) const;
    // The item under the client point, or -1.
    Integer ItemAt(const TPoint& P) const;
    bool HasScrollButtons() const { return FScrollHeight > 0; }
    TRect ScrollUpRect() const;
    TRect ScrollDownRect() const;
    Integer FirstShown() const { return FFirstShown; }
    Integer ShownCount() const { return FShownCount; }
    // Kept between 0 and the count of items less those shown.
    void ScrollTo(Integer AFirst);
    bool IsSelectable(Integer AIndex) const;
    bool HasSubMenu(Integer AIndex) const;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Paint() override;
    void Dispatch(TMessage& Message) override;

private:
    friend class TNUXPopup;
    TNUXStyleMenu* Style() const;
    // Lists the items, measures them and places the window inside its
    // monitor.
    void Layout(const TRect& AAnchor);
    void ShowWindowAnimated(bool AAnimate);
    void MouseMoved(const TPoint& P);

    TNUXPopup* FPopup;
    TMenuItem* FMenuItem;
    TNUXMenuPopupWindow* FParentMenu;
    Integer FParentIndex;
    TNUXMenuPopupWindow* FChildMenu = nullptr;
    std::vector<TMenuItem*> FItems;
    std::vector<Integer> FTops; // each item's top, scrolling aside
    std::vector<Integer> FHeights;
    Integer FSelected = -1;
    Integer FFirstShown = 0;
    Integer FShownCount = 0;
    Integer FScrollHeight = 0; // of each scroll button; 0 without
    Integer FScrollDirection = 0;
    TPoint FLastMouse{-1, -1};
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
    bool IsShown() const { return !FStack.empty(); }
    // The open windows, root first (empty when not shown).
    const std::vector<TNUXMenuPopupWindow*>& Windows() const { return FStack; }
    // Ends the loop without choosing anything.
    void CloseMenu();

protected:
    // Every top-level item updates its action.
    virtual void InitiateActions();
    // Posts the item's command to the popup list's window.
    virtual void ExecuteItem(TMenuItem* AItem);
    virtual void Show(const TRect& R);

private:
    friend class TNUXMenuPopupWindow;
    void RunLoop();
    // Whether the loop took the message itself.
    bool LoopMessage(MSG& Msg);
    void KeyDown(WORD AKey, bool ASysKey);
    // Opens the item's submenu, or chooses the item.
    void ItemChosen(TNUXMenuPopupWindow* AWindow, Integer AIndex, bool AKeyed);
    void OpenSubMenu(TNUXMenuPopupWindow* AWindow, Integer AIndex, bool AKeyed);
    // Closes the windows above AWindow.
    void CloseAbove(TNUXMenuPopupWindow* AWindow);
    TNUXMenuPopupWindow* Top() const { return FStack.back(); }
    TNUXMenuPopupWindow* WindowOf(HWND AHandle) const;
    void StartSubMenuDelay(TNUXMenuPopupWindow* AWindow, Integer AIndex);
    void SubMenuDelayElapsed();
    static LRESULT CallWndProc(int ACode, WPARAM WParam, LPARAM LParam);

    TNUXStyleMenu* FStyle;
    UnicodeString FHint;
    TRect FControlRect;
    std::vector<TNUXMenuPopupWindow*> FStack;
    std::vector<TMenuItem*> FFilled; // whose OnClick ran before their submenu opened
    bool FInLoop = false;
    TMenuItem* FChosen = nullptr;
    TNUXMenuPopupWindow* FDelayWindow = nullptr;
    Integer FDelayIndex = -1;
    UINT FShowDelay = 1;
    TPoint FStartMouse{-1, -1};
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
