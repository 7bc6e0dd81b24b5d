#include "version3/Controls/NUX.PopupMenu.h"

#include <algorithm>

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

IMPLEMENT_CLASS(TNUXMenuPopupWindow)
IMPLEMENT_CLASS(TNUXPopup, [](TClassBuilder<TNUXPopup>& c) {
    c.Property(u"Hint", &TNUXPopup::FHint);
    c.Property(u"Style", &TNUXPopup::Style, &TNUXPopup::SetStyle);
    c.Implements<INUXPopup>();
})

namespace {

constexpr UINT_PTR SubMenuTimer = 1;
constexpr UINT_PTR ScrollTimer = 2;
constexpr UINT ScrollInterval = 125;
constexpr DWORD AnimationTime = 150;
constexpr Integer ItemSpacing = 10;

Integer GActiveMenus = 0;
TNUXPopup* GLoopMenu = nullptr; // whose loop the activation hook serves
HHOOK GHook = 0;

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

bool SystemFlag(UINT AAction)
{
    BOOL value = 0;
    return SystemParametersInfo(AAction, 0, &value, 0) && value;
}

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

// --- TNUXMenuPopupWindow -----------------------------------------------------------------

TNUXMenuPopupWindow::TNUXMenuPopupWindow(TNUXPopup* APopup, TMenuItem* AMenuItem, TNUXMenuPopupWindow* AParentMenu,
                                         Integer AParentIndex)
    : TCustomControl(nullptr), FPopup(APopup), FMenuItem(AMenuItem), FParentMenu(AParentMenu),
      FParentIndex(AParentIndex)
{
    SetVisible(false);
    SetParentWindow(TNUXAppUtils::GetHandle());
}

TNUXStyleMenu* TNUXMenuPopupWindow::Style() const { return FPopup->Style(); }

void TNUXMenuPopupWindow::CreateParams(TCreateParams& Params)
{
    TCustomControl::CreateParams(Params);
    Params.Style &= ~WS_CHILD;
    Params.Style |= WS_POPUP | WS_CLIPSIBLINGS;
    // Menus never take the activation: an activation closes them.
    Params.ExStyle |= WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TOPMOST;
    Params.WindowClass.style = CS_SAVEBITS | CS_DBLCLKS | CS_VREDRAW;
    if (SystemFlag(SPI_GETDROPSHADOW))
        Params.WindowClass.style |= CS_DROPSHADOW;
}

void TNUXMenuPopupWindow::CreateWnd()
{
    TCustomControl::CreateWnd();
    SetWindowPos(WindowHandle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TNUXMenuPopupWindow::Layout(const TRect& AAnchor)
{
    FItems.clear();
    if (FMenuItem->Enabled()) {
        FMenuItem->RethinkLines();
        for (Integer i = 0; i < FMenuItem->Count(); ++i)
            if (FMenuItem->Items(i)->Visible())
                FItems.push_back(FMenuItem->Items(i));
    }
    // Separators neither start nor end a menu.
    while (!FItems.empty() && FItems.front()->IsLine())
        FItems.erase(FItems.begin());
    while (!FItems.empty() && FItems.back()->IsLine())
        FItems.pop_back();

    TNUXStyleMenu* style = Style();
    TCanvas* canvas = ScreenCanvas();
    Integer width = 0, height = 0;
    FTops.clear();
    FHeights.clear();
    for (TMenuItem* item : FItems) {
        const Integer h = item->IsLine() ? style->SeparatorHeight() : style->ItemHeight();
        if (!item->IsLine()) {
            // The widest look: the styles of all three fonts, bold for the default.
            style->Font()->AssignTo(canvas->Font());
            TFontStyles fontStyle =
                canvas->Font()->Style() | style->FontDisabled()->Style() | style->FontSelected()->Style();
            if (item->Default())
                fontStyle.Include(fsBold);
            canvas->Font()->SetStyle(fontStyle);
            TSize caption, shortCut;
            WideTextExtent(canvas->Handle(), StripHotkey(item->Caption()), caption);
            WideTextExtent(canvas->Handle(), ShortCutToText(item->ShortCut()), shortCut);
            width = std::max(width, caption.cx + shortCut.cx + style->GutterWidth() + h + ItemSpacing + 4);
        }
        FTops.push_back(height);
        FHeights.push_back(h);
        height += h;
    }
    const TRect borders = style->Borders()->MarginsToRect();
    const TSize size{width + borders.Left + borders.Right, height + borders.Top + borders.Bottom};
    const TPoint reference = FParentMenu ? TPoint{AAnchor.Left, AAnchor.Top} : TPoint{AAnchor.Left, AAnchor.Bottom};
    const TRect bounds = PlaceMenuWindow(size, AAnchor, FParentMenu != nullptr, MonitorGetBoundsByPoint(reference));
    SetBoundsRect(bounds);

    FScrollHeight = bounds.Height() < size.cy ? style->ItemHeight() : 0;
    const Integer room = bounds.Height() - borders.Top - borders.Bottom - 2 * FScrollHeight;
    FShownCount = 0;
    for (Integer used = 0; FShownCount < ItemCount() && used + FHeights[size_t(FShownCount)] <= room; ++FShownCount)
        used += FHeights[size_t(FShownCount)];
    FFirstShown = 0;
    if (TMenuItem* item = FindDefaultItem(FMenuItem))
        if (auto it = std::find(FItems.begin(), FItems.end(), item); it != FItems.end())
            ScrollTo(Integer(it - FItems.begin()));
}

void TNUXMenuPopupWindow::ScrollTo(Integer AFirst)
{
    const Integer first = FScrollHeight ? std::clamp(AFirst, 0, std::max(0, ItemCount() - FShownCount)) : 0;
    if (first == FFirstShown)
        return;
    FFirstShown = first;
    Invalidate();
}

TRect TNUXMenuPopupWindow::ScrollUpRect() const
{
    const TRect borders = Style()->Borders()->MarginsToRect();
    return {borders.Left, borders.Top, Width() - borders.Right, borders.Top + FScrollHeight};
}

TRect TNUXMenuPopupWindow::ScrollDownRect() const
{
    const TRect borders = Style()->Borders()->MarginsToRect();
    return {borders.Left, Height() - borders.Bottom - FScrollHeight, Width() - borders.Right, Height() - borders.Bottom};
}

TRect TNUXMenuPopupWindow::ItemRect(Integer AIndex) const
{
    if (AIndex < FFirstShown || AIndex >= FFirstShown + FShownCount)
        return {};
    const TRect borders = Style()->Borders()->MarginsToRect();
    const Integer top = borders.Top + FScrollHeight + FTops[size_t(AIndex)] - FTops[size_t(FFirstShown)];
    return {borders.Left, top, Width() - borders.Right, top + FHeights[size_t(AIndex)]};
}

Integer TNUXMenuPopupWindow::ItemAt(const TPoint& P) const
{
    for (Integer i = FFirstShown; i < FFirstShown + FShownCount; ++i)
        if (PtInRect(ItemRect(i), P))
            return i;
    return -1;
}

bool TNUXMenuPopupWindow::IsSelectable(Integer AIndex) const
{
    return AIndex >= 0 && AIndex < ItemCount() && !Items(AIndex)->IsLine();
}

bool TNUXMenuPopupWindow::HasSubMenu(Integer AIndex) const
{
    return IsSelectable(AIndex) && Items(AIndex)->Count() > 0;
}

void TNUXMenuPopupWindow::Select(Integer AIndex)
{
    if (AIndex == FSelected)
        return;
    FSelected = AIndex;
    if (AIndex >= 0) {
        if (AIndex < FFirstShown)
            ScrollTo(AIndex);
        else if (AIndex >= FFirstShown + FShownCount)
            ScrollTo(AIndex - FShownCount + 1);
        NotifyWinEvent(EVENT_OBJECT_FOCUS, WindowHandle(), OBJID_CLIENT, AIndex + 1);
        Application->SetHint(GetLongHint(Items(AIndex)->Hint()));
    }
    Invalidate();
}

void TNUXMenuPopupWindow::ShowWindowAnimated(bool AAnimate)
{
    HandleNeeded();
    NotifyWinEvent(EVENT_SYSTEM_MENUPOPUPSTART, WindowHandle(), OBJID_CLIENT, CHILDID_SELF);
    if (!ComponentState().Contains(csDesigning))
        PlaySound(u"MenuPopup", 0, SND_ALIAS | SND_ASYNC | SND_NODEFAULT | SND_NOSTOP);
    bool shown = false;
    if (AAnimate && SystemFlag(SPI_GETMENUANIMATION)) {
        DWORD flags = AW_BLEND;
        if (!SystemFlag(SPI_GETMENUFADE)) {
            const TRect item = FParentMenu->ItemRect(FParentIndex);
            const bool upward = Top() < FParentMenu->ClientToScreen(TPoint{item.Left, item.Top}).Y - 5;
            flags = AW_SLIDE | AW_HOR_POSITIVE | (upward ? AW_VER_NEGATIVE : AW_VER_POSITIVE);
        }
        shown = AnimateWindow(WindowHandle(), AnimationTime, flags) != 0;
    }
    if (!shown)
        SetWindowPos(WindowHandle(), HWND_TOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    SetVisible(true);
}

void TNUXMenuPopupWindow::Paint()
{
    TNUXStyleMenu* style = Style();
    TCanvas* canvas = Canvas();
    style->DrawBorder(canvas, ClientRect());
    for (Integer i = FFirstShown; i < FFirstShown + FShownCount; ++i) {
        TMenuItem* item = Items(i);
        const TRect r = ItemRect(i);
        if (item->IsLine()) {
            style->DrawSeparator(canvas, r);
            continue;
        }
        const bool selected = i == FSelected;
        style->DrawBackground(canvas, r, selected ? 1 : 0);
        style->DrawItem(canvas, r, item->Caption(), item->ShortCut(), selected, item->Default(), item->Enabled());
        if (item->Checked())
            style->DrawCheckMark(canvas, {r.Left, r.Top, r.Left + style->GutterWidth(), r.Bottom}, item->RadioItem(),
                                 item->Enabled() ? (selected ? 1 : 0) : 3);
        if (item->Count() > 0)
            DrawArrow(canvas->Handle(), {r.Right - r.Height(), r.Top, r.Right, r.Bottom}, canvas->Font()->Color(), 0);
    }
    if (HasScrollButtons()) {
        style->AssignFontParams(canvas, false, false, true);
        DrawArrow(canvas->Handle(), ScrollUpRect(), canvas->Font()->Color(), 2);
        DrawArrow(canvas->Handle(), ScrollDownRect(), canvas->Font()->Color(), 3);
    }
}

void TNUXMenuPopupWindow::MouseMoved(const TPoint& P)
{
    if (P == FLastMouse)
        return;
    FLastMouse = P;
    const Integer direction = !HasScrollButtons()             ? 0
                              : PtInRect(ScrollUpRect(), P)   ? -1
                              : PtInRect(ScrollDownRect(), P) ? 1
                                                              : 0;
    if (direction != FScrollDirection) {
        FScrollDirection = direction;
        if (direction)
            SetTimer(WindowHandle(), ScrollTimer, ScrollInterval, nullptr);
        else
            KillTimer(WindowHandle(), ScrollTimer);
    }
    const Integer index = ItemAt(P);
    if (index < 0 || !IsSelectable(index) || index == FSelected)
        return;
    Select(index);
    FPopup->StartSubMenuDelay(this, index);
}

void TNUXMenuPopupWindow::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_MOUSEMOVE:
        MouseMoved({SmallInt(LOWORD(Message.LParam)), SmallInt(HIWORD(Message.LParam))});
        return;
    case WM_LBUTTONUP: {
        const Integer index = ItemAt({SmallInt(LOWORD(Message.LParam)), SmallInt(HIWORD(Message.LParam))});
        if (IsSelectable(index) && !(FChildMenu && FChildMenu->FParentIndex == index))
            FPopup->ItemChosen(this, index, false);
        return;
    }
    case WM_TIMER:
        if (Message.WParam == ScrollTimer)
            ScrollTo(FFirstShown + FScrollDirection);
        else if (Message.WParam == SubMenuTimer)
            FPopup->SubMenuDelayElapsed();
        return;
    case WM_MOUSEACTIVATE:
        Message.Result = MA_NOACTIVATE;
        return;
    case WM_ERASEBKGND:
        Message.Result = 1;
        return;
    default:
        TCustomControl::Dispatch(Message);
    }
}

// --- TNUXPopup ---------------------------------------------------------------------------

TNUXPopup::TNUXPopup(TComponent* AOwner) : TPopupMenu(AOwner), FStyle(New<TNUXStyleMenu>(this)) {}

TNUXPopup::~TNUXPopup() { Free(FStyle); }

void TNUXPopup::Popup(Integer X, Integer Y) { PopupUnderControl({X, Y, X, Y}); }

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

void TNUXPopup::InitiateActions()
{
    for (Integer i = 0; i < Items()->Count(); ++i)
        Items()->Items(i)->InitiateAction();
}

void TNUXPopup::ExecuteItem(TMenuItem* AItem)
{
    PostMessage(PopupList()->Window(), WM_COMMAND, WPARAM(AItem->Command()), 0);
}

void TNUXPopup::Show(const TRect& R)
{
    FControlRect = R;
    FFilled.clear();
    auto* root = New<TNUXMenuPopupWindow>(this, Items(), nullptr, -1);
    ++GActiveMenus;
    FChosen = nullptr;
    try {
        root->Layout(R);
        if (root->ItemCount() > 0) {
            FStack.push_back(root);
            root->ShowWindowAnimated(false);
            RunLoop();
        }
    } catch (...) {
        --GActiveMenus;
        CloseAbove(nullptr);
        throw;
    }
    --GActiveMenus;
    CloseAbove(nullptr);
    if (root->HandleAllocated() && FStack.empty())
        NotifyWinEvent(EVENT_SYSTEM_MENUPOPUPEND, root->WindowHandle(), OBJID_CLIENT, CHILDID_SELF);
    Free(root);
    if (TMenuItem* chosen = std::exchange(FChosen, nullptr))
        ExecuteItem(chosen);
}

void TNUXPopup::CloseMenu()
{
    if (!FInLoop)
        return;
    FInLoop = false;
    PostMessage(0, WM_NULL, 0, 0); // wakes the loop to see it
}

void TNUXPopup::CloseAbove(TNUXMenuPopupWindow* AWindow)
{
    while (!FStack.empty() && FStack.back() != AWindow) {
        TNUXMenuPopupWindow* top = FStack.back();
        FStack.pop_back();
        if (top == FDelayWindow)
            FDelayWindow = nullptr;
        if (top->FParentMenu) {
            top->FParentMenu->FChildMenu = nullptr;
            if (top->HandleAllocated())
                NotifyWinEvent(EVENT_SYSTEM_MENUPOPUPEND, top->WindowHandle(), OBJID_CLIENT, CHILDID_SELF);
            Free(top); // the root is the showing's to free
        }
    }
}

TNUXMenuPopupWindow* TNUXPopup::WindowOf(HWND AHandle) const
{
    for (TNUXMenuPopupWindow* window : FStack)
        if (window->HandleAllocated() && window->WindowHandle() == AHandle)
            return window;
    return nullptr;
}

void TNUXPopup::StartSubMenuDelay(TNUXMenuPopupWindow* AWindow, Integer AIndex)
{
    FDelayWindow = AWindow;
    FDelayIndex = AIndex;
    SetTimer(FStack.front()->WindowHandle(), SubMenuTimer, FShowDelay, nullptr);
}

void TNUXPopup::SubMenuDelayElapsed()
{
    KillTimer(FStack.front()->WindowHandle(), SubMenuTimer);
    TNUXMenuPopupWindow* window = std::exchange(FDelayWindow, nullptr);
    if (!window || (window->FChildMenu && window->FChildMenu->FParentIndex == FDelayIndex))
        return;
    CloseAbove(window);
    POINT p;
    GetCursorPos(&p);
    if (window->ItemAt(window->ScreenToClient(TPoint{p.x, p.y})) == FDelayIndex && window->HasSubMenu(FDelayIndex))
        OpenSubMenu(window, FDelayIndex, false);
}

void TNUXPopup::OpenSubMenu(TNUXMenuPopupWindow* AWindow, Integer AIndex, bool AKeyed)
{
    TMenuItem* item = AWindow->Items(AIndex);
    if (!item->Enabled())
        return;
    CloseAbove(AWindow);
    // A handler may fill the item before its submenu first opens.
    if (std::find(FFilled.begin(), FFilled.end(), item) == FFilled.end()) {
        FFilled.push_back(item);
        if (item->OnClick())
            item->OnClick()(item);
    }
    auto* child = New<TNUXMenuPopupWindow>(this, item, AWindow, AIndex);
    const TRect r = AWindow->ItemRect(AIndex);
    const TPoint topLeft = AWindow->ClientToScreen(TPoint{r.Left, r.Top});
    child->Layout({topLeft.X, topLeft.Y, topLeft.X + r.Width(), topLeft.Y + r.Height()});
    if (child->ItemCount() == 0) {
        Free(child);
        return;
    }
    AWindow->FChildMenu = child;
    FStack.push_back(child);
    child->ShowWindowAnimated(!AKeyed);
    if (AKeyed)
        for (Integer i = 0; i < child->ItemCount(); ++i)
            if (child->IsSelectable(i)) {
                child->Select(i);
                break;
            }
}

void TNUXPopup::ItemChosen(TNUXMenuPopupWindow* AWindow, Integer AIndex, bool AKeyed)
{
    TMenuItem* item = AWindow->Items(AIndex);
    if (item->Count() > 0) {
        if (AWindow->FChildMenu && AWindow->FChildMenu->FParentIndex == AIndex)
            return;
        AWindow->Select(AIndex);
        OpenSubMenu(AWindow, AIndex, AKeyed);
        return;
    }
    if (!item->Enabled())
        return;
    // A grouped custom action that does not check itself is checked here.
    if (auto* action = dynamic_cast<TCustomAction*>(item->Action());
        action && action->GroupIndex() > 0 && !action->AutoCheck())
        action->SetChecked(true);
    FChosen = item;
    CloseMenu();
}

void TNUXPopup::KeyDown(WORD AKey, bool ASysKey)
{
    TNUXMenuPopupWindow* top = Top();
    TNUXMenuPopupWindow* root = FStack.front();
    const TShiftState shift = KeyboardStateToShiftState();
    auto selectFrom = [top](Integer from, Integer step) {
        const Integer n = top->ItemCount();
        for (Integer k = 1; k <= n; ++k) {
            const Integer i = ((from + step * k) % n + n) % n;
            if (top->IsSelectable(i)) {
                top->Select(i);
                return;
            }
        }
    };
    if (ASysKey && (AKey == VK_LEFT || AKey == VK_RIGHT)) {
        const Integer step = AKey == VK_LEFT ? -1 : 1;
        Integer i = root->Selected() < 0 ? (step > 0 ? 0 : root->ItemCount() - 1) : root->Selected() + step;
        i = (i % root->ItemCount() + root->ItemCount()) % root->ItemCount();
        while (!root->IsSelectable(i))
            i = (i + step + root->ItemCount()) % root->ItemCount();
        ItemChosen(root, i, true);
        return;
    }
    switch (AKey) {
    case VK_RETURN:
        if (top->IsSelectable(top->Selected()))
            ItemChosen(top, top->Selected(), true);
        return;
    case VK_ESCAPE:
        if (top == root)
            CloseMenu();
        else
            CloseAbove(top->FParentMenu);
        return;
    case VK_HOME:
        selectFrom(-1, 1);
        return;
    case VK_END:
        selectFrom(top->ItemCount(), -1);
        return;
    case VK_UP:
        selectFrom(top->Selected() < 0 ? top->ItemCount() : top->Selected(), -1);
        return;
    case VK_DOWN:
        selectFrom(top->Selected(), 1);
        return;
    case VK_RIGHT:
        if (top->HasSubMenu(top->Selected()) && top->Items(top->Selected())->Enabled())
            ItemChosen(top, top->Selected(), true);
        return;
    case VK_LEFT:
        if (top != root)
            CloseAbove(top->FParentMenu);
        return;
    default:
        break;
    }
    char16_t c = 0;
    if ((AKey >= 'A' && AKey <= 'Z') || (AKey >= '0' && AKey <= '9'))
        c = char16_t(AKey);
    else if (AKey >= VK_NUMPAD0 && AKey <= VK_NUMPAD9)
        c = char16_t('0' + AKey - VK_NUMPAD0);
    if (!c || shift.Contains(ssCtrl))
        return;
    for (Integer i = 0; i < top->ItemCount(); ++i)
        if (top->IsSelectable(i) && UpperAscii(GetHotkey(top->Items(i)->Caption())) == c) {
            ItemChosen(top, i, true);
            return;
        }
}

bool TNUXPopup::LoopMessage(MSG& Msg)
{
    const UINT m = Msg.message;
    switch (m) {
    case WM_CONTEXTMENU:
        return true;
    case WM_CLOSE:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
    case CM_RELEASE:
        CloseMenu();
        return false;
    case WM_QUIT:
        CloseMenu();
        PostQuitMessage(int(Msg.wParam));
        return true;
    case WM_MOUSEWHEEL:
        Top()->ScrollTo(Top()->FirstShown() + (SmallInt(HIWORD(Msg.wParam)) > 0 ? -1 : 1));
        return true;
    default:
        break;
    }
    if (m >= WM_KEYFIRST && m <= WM_KEYLAST) {
        if (m == WM_SYSKEYDOWN && Msg.wParam == VK_MENU) {
            CloseMenu();
            return false;
        }
        if (Msg.wParam == VK_F1 && KeyboardStateToShiftState() != TShiftState{ssCtrl})
            return true;
        if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN)
            KeyDown(WORD(Msg.wParam), m == WM_SYSKEYDOWN);
        return true;
    }
    if (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) {
        const TPoint p = MessagePoint(Msg);
        if (m == WM_MOUSEMOVE && p == FStartMouse)
            return true;
        if (IsButtonDown(m)) {
            TNUXMenuPopupWindow* window = WindowOf(WindowFromPoint(POINT{p.X, p.Y}));
            if (!window || window->ItemAt(window->ScreenToClient(p)) < 0) {
                CloseMenu();
                return true;
            }
        }
    }
    return false;
}

void TNUXPopup::RunLoop()
{
    if (FInLoop)
        return;
    POINT p{-1, -1};
    GetCursorPos(&p);
    FStartMouse = {p.x, p.y};
    UINT delay = 0;
    SystemParametersInfo(SPI_GETMENUSHOWDELAY, 0, &delay, 0);
    FShowDelay = ComponentState().Contains(csDesigning) ? 1 : std::max<UINT>(delay, 1);
    TNUXPopup* outer = std::exchange(GLoopMenu, this);
    if (!GHook)
        GHook = SetWindowsHookEx(WH_CALLWNDPROC, &TNUXPopup::CallWndProc, 0, 0);
    FInLoop = true;
    NotifyWinEvent(EVENT_SYSTEM_MENUSTART, FStack.front()->WindowHandle(), OBJID_CLIENT, CHILDID_SELF);
    try {
        while (FInLoop) {
            MSG msg;
            if (!PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
                TNUXMenuPopupWindow* top = Top();
                const Integer selected = top->Selected();
                Application->MenuLoopIdle(selected >= 0 ? GetLongHint(top->Items(selected)->Hint()) : FHint);
                continue;
            }
            if (!LoopMessage(msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        }
    } catch (...) {
        FInLoop = false;
        GLoopMenu = outer;
        throw;
    }
    for (TNUXMenuPopupWindow* window : FStack)
        window->Select(-1);
    NotifyWinEvent(EVENT_SYSTEM_MENUEND, FStack.front()->WindowHandle(), OBJID_CLIENT, CHILDID_SELF);
    GLoopMenu = outer;
    if (!GLoopMenu && GHook)
        UnhookWindowsHookEx(std::exchange(GHook, HHOOK(0)));
}

LRESULT TNUXPopup::CallWndProc(int ACode, WPARAM WParam, LPARAM LParam)
{
    if (ACode == HC_ACTION && GLoopMenu) {
        const auto* info = reinterpret_cast<const CWPSTRUCT*>(LParam);
        if (info->message == WM_ACTIVATE || info->message == WM_ACTIVATEAPP)
            GLoopMenu->CloseMenu();
    }
    return CallNextHookEx(GHook, ACode, WParam, LParam);
}

// --- Building menus ----------------------------------------------------------------------

TMenuItem* AddMenuItem(TMenuItem* AParent, const UnicodeString& ACaption, const UnicodeString& AHint, Integer ATag,
                       const TNotifyEvent& AOnClick, TShortCut AShortCut)
{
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
    return AddMenuItem(AParent, cLineCaption, UnicodeString(), 0, TNotifyEvent(), 0);
}

TMenuItem* FindDefaultItem(TMenuItem* AParent)
{
    for (Integer i = 0; i < AParent->Count(); ++i)
        if (AParent->Items(i)->Default())
            return AParent->Items(i);
    return nullptr;
}

} // namespace v3
