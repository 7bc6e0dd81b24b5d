// The platform's own popup menu (TrackPopupMenuItems of Menus.h): a chain of
// undecorated topmost windows, one per open level, the first of which runs the
// one modal loop with the mouse captured until an item is chosen or the chain
// is closed. The loop hands the mouse to the level under the pointer and the
// keys to the last level.
#include <algorithm>
#include <memory>

#include "platform/gfx/Gdi.h"
#include "platform/rtl/StringUtils.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Windows.h"

namespace {

// Runs a popup menu as a chain of windows, each owning the next through FChild. Track measures and
// shows the first level, captures the mouse and pumps messages until FDone is set. RouteMouse
// finds the level under the pointer, deepest first, while keys go to Deepest. Both end in Select,
// which closes the submenu of the entry left, and Choose, which opens a submenu or stores the
// command and closes the chain. FDone, FResult and FPressed count only in the root, so deeper
// levels reach them through Root. A level must be measured before it is shown.
constexpr Integer GutterWidth = 24;   // check marks and images
constexpr Integer TextGap = 4;        // gutter to text
constexpr Integer ShortCutGap = 24;   // text to shortcut
constexpr Integer ArrowWidth = 16;    // the submenu arrow's column
constexpr Integer SeparatorHeight = 9;
constexpr Integer ItemPadding = 8;    // added to the font's cell height
constexpr UINT_PTR SubmenuTimer = 1;  // the pointer rests on an item with children

class TMenuWindow {
public:
    // A level: the children of items; parent is the level it opened from.
    TMenuWindow(TMenuItem* items, TCustomImageList* images, TMenuWindow* parent = nullptr);
    ~TMenuWindow();
    // The first level: shows it and runs the loop.
    Word Track(Integer x, Integer y, TPopupAlignment alignment);

private:
    struct TEntry {
        TMenuItem* Item;
        Integer Top;
        Integer Height;
    };

    static LRESULT StaticWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam);
    // Measures every entry; owner-drawn ones through their items' events.
    void Measure();
    // The width of a row with that caption and shortcut text.
    static Integer RowWidth(Integer textWidth, Integer shortCutWidth)
    {
        // A caption of 80 with a shortcut of 40 needs 24 + 4 + 80 + 24 + 40 + 16 = 188 pixels;
        // without the shortcut its gap goes too, leaving 124.
        return GutterWidth + TextGap + textWidth + (shortCutWidth ? ShortCutGap + shortCutWidth : 0) + ArrowWidth;
    }
    // The measured window, frame (WS_BORDER: a pixel each side) included.
    Integer OuterWidth() const { return FWidth + 2; }
    Integer OuterHeight() const { return FHeight + 2; }
    static RECT WorkAreaAt(POINT point);
    bool Show(Integer x, Integer y);
    void Paint(HDC dc);
    // Owner-drawn entries draw through their items' events.
    void PaintEntry(HDC dc, const TEntry& entry, bool selected);
    void PaintSubmenuArrow(HDC dc, const TEntry& entry, COLORREF color);
    static COLORREF MenuTextColour(const TMenuItem* item, bool selected);
    Integer EntryAt(POINT client) const;
    // Selecting another entry closes the submenu of the one before.
    void Select(Integer index);
    // The next selectable entry from the selection in direction step (+1, -1),
    // wrapping around; -1 when there is none.
    Integer NextSelectable(Integer from, Integer step) const;
    bool HasSubmenu(Integer index) const;
    // A command closes the chain; an item with children opens them.
    void Choose(Integer index, bool selectFirst);
    // Beside the selected entry: right of this level, left where the work
    // area ends.
    void OpenSubmenu(bool selectFirst);
    void CloseSubmenu();
    TMenuWindow* Root() { return FParent ? FParent->Root() : this; }
    TMenuWindow* Deepest() { return FChild ? FChild->Deepest() : this; }
    void Close() { Root()->FDone = true; }
    // A mouse message of the loop: to the level under the pointer; a press
    // outside every level closes the chain.
    void RouteMouse(const MSG& msg);
    void Mouse(UINT msg, POINT client);
    void KeyDown(WPARAM key);
    void Hotkey(char16_t ch);

    TCustomImageList* FImages;
    // Not owned, null for the first level. The parent owns this level through FChild and so
    // outlives it.
    TMenuWindow* FParent;
    std::unique_ptr<TMenuWindow> FChild;
    // The items visible when the level was built; selection indexes count these, not the positions
    // in the menu item.
    std::vector<TEntry> FEntries;
    HWND FWnd = 0;
    HFONT FFont = 0;
    HFONT FBoldFont = 0;
    Integer FWidth = 0;
    Integer FHeight = 0;
    Integer FShortCutWidth = 0;
    // Index into FEntries, or -1 for none. An open FChild belongs to this entry.
    Integer FSelected = -1;
    // The first level's: a press inside the chain, the loop's end, the command.
    bool FPressed = false;
    bool FDone = false;
    Word FResult = 0;
};

bool Selectable(const TMenuItem* item)
{
    // Disabled items can be selected too, but Choose refuses them; only separator lines are passed
    // over.
    return !item->IsLine();
}

TMenuWindow::TMenuWindow(TMenuItem* items, TCustomImageList* images, TMenuWindow* parent)
    : FImages(images), FParent(parent)
{
    NONCLIENTMETRICSW metrics;
    SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    FFont = CreateFontIndirect(&metrics.lfMenuFont);
    LOGFONTW bold = metrics.lfMenuFont;
    bold.lfWeight = FW_BOLD;
    FBoldFont = CreateFontIndirect(&bold);
    for (Integer i = 0; i < items->Count(); ++i)
        if (items->Items(i)->Visible())
            FEntries.push_back({items->Items(i), 0, 0});
}

TMenuWindow::~TMenuWindow()
{
    // Deeper levels go first, while this one is still whole: their window procedures can reach the
    // root through FParent as their windows are destroyed.
    FChild.reset();
    if (FWnd)
        DestroyWindow(FWnd);
    DeleteObject(FFont);
    DeleteObject(FBoldFont);
}

// Lays the entries out from top to bottom and sets the size of the client area. Captions and
// shortcuts are maximised separately, so the shortcuts line up in a column of their own even when
// the longest caption has none.
void TMenuWindow::Measure()
{
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, FFont);
    TEXTMETRICW tm;
    GetTextMetrics(dc, &tm);
    // At least 20 pixels, so a 16-pixel image keeps 2 above and below. A font cell of 11 gives 20,
    // one of 16 gives 24.
    const Integer itemHeight = std::max<Integer>(tm.tmHeight + ItemPadding, 16 + 4);
    Integer textWidth = 0, ownerWidth = 0, top = 0;
    for (TEntry& e : FEntries) {
        e.Top = top;
        e.Height = e.Item->IsLine() ? SeparatorHeight : itemHeight;
        Integer width = 0, shortCutWidth = 0;
        if (!e.Item->IsLine()) {
            // Default items are drawn bold and have to be measured bold, or their captions could
            // outgrow the row.
            SelectObject(dc, e.Item->Default() ? FBoldFont : FFont);
            RECT r{0, 0, 0, 0};
            DrawText(dc, e.Item->Caption().c_str(), int(e.Item->Caption().size()), &r, DT_SINGLELINE | DT_CALCRECT);
            width = r.right;
            const UnicodeString shortCut = ShortCutToText(e.Item->ShortCut());
            if (!shortCut.empty()) {
                SIZE size;
                GetTextExtentPoint32(dc, shortCut.c_str(), int(shortCut.size()), &size);
                shortCutWidth = size.cx;
            }
        }
        if (e.Item->OnMeasureItem()) {
            // The item measures itself from the size it would have alone.
            Integer ownWidth = RowWidth(width, shortCutWidth);
            TCanvas canvas;
            canvas.SetHandle(dc);
            e.Item->OnMeasureItem()(e.Item, &canvas, ownWidth, e.Height);
            // Detaches the canvas before it is destroyed; the DC is still needed for the next
            // entries and is deleted below.
            canvas.SetHandle(0);
            // The handler may have set any height. A negative one would make later entries overlap
            // the earlier ones.
            e.Height = std::max<Integer>(e.Height, 0);
            ownerWidth = std::max(ownerWidth, ownWidth);
        } else {
            textWidth = std::max(textWidth, width);
            FShortCutWidth = std::max(FShortCutWidth, shortCutWidth);
        }
        top += e.Height;
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    FWidth = std::max(RowWidth(textWidth, FShortCutWidth), ownerWidth);
    FHeight = top;
}

RECT TMenuWindow::WorkAreaAt(POINT point)
{
    MONITORINFO mi;
    GetMonitorInfo(MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST), &mi);
    return mi.rcWork;
}

bool TMenuWindow::Show(Integer x, Integer y)
{
    // The class is registered once, on the first menu shown, and the result is kept: if it failed,
    // later calls fail as well.
    static const bool registered = [] {
        WNDCLASS wc;
        wc.style = CS_SAVEBITS | CS_DROPSHADOW;
        wc.lpfnWndProc = &TMenuWindow::StaticWndProc;
        wc.lpszClassName = PopupMenuWindowClass;
        wc.hCursor = LoadCursor(0, IDC_ARROW);
        return RegisterClass(&wc) != 0;
    }();
    if (!registered)
        return false;
    // Passes this object along for StaticWndProc to store. The no-activate style, here and when
    // showing, leaves the activation with the window that opened the menu.
    FWnd = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, PopupMenuWindowClass, u"", WS_POPUP | WS_BORDER, x, y,
                          OuterWidth(), OuterHeight(), GetActiveWindow(), 0, 0, this);
    if (!FWnd)
        return false;
    SetWindowPos(FWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    return true;
}

// Returns the chosen item's command, or 0 when the menu is empty, cannot be shown or is closed
// without a choice.
Word TMenuWindow::Track(Integer x, Integer y, TPopupAlignment alignment)
{
    if (FEntries.empty())
        return 0;
    Measure();
    const Integer width = OuterWidth(), height = OuterHeight();
    if (alignment == paRight)
        x -= width;
    else if (alignment == paCenter)
        x -= width / 2;
    const RECT area = WorkAreaAt(POINT{x, y});
    // Open to the other side of the point where this side has no room.
    if (x + width > area.right)
        x = alignment == paLeft ? x - width : area.right - width;
    if (y + height > area.bottom)
        y -= height;
    // The left and top edges are applied last and win, so a menu larger than the work area still
    // shows its beginning.
    x = std::max<Integer>(area.left, std::min<Integer>(x, area.right - width));
    y = std::max<Integer>(area.top, std::min<Integer>(y, area.bottom - height));
    if (!Show(x, y))
        return 0;
    // With the capture, mouse messages arrive even when the pointer is outside the menu, which is
    // how a press elsewhere can close it. Losing the capture closes the chain through
    // WM_CAPTURECHANGED.
    SetCapture(FWnd);

    while (!FDone) {
        MSG msg;
        // The loop takes the messages of all the thread's windows, so the program's other windows
        // go on painting and getting their timers while the menu is open.
        if (!PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            WaitMessage();
            continue;
        }
        switch (msg.message) {
        case WM_QUIT:
            // The quit is for the loop outside.
            PostQuitMessage(int(msg.wParam));
            Close();
            break;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            // Alt on its own closes the menu; Alt with a letter still comes through as WM_SYSCHAR
            // and works as a hotkey.
            if (msg.message == WM_SYSKEYDOWN && msg.wParam == VK_MENU) {
                Close();
                break;
            }
            Deepest()->KeyDown(msg.wParam);
            // Turns the key press into the character message that Hotkey is fed from. KeyDown may
            // have destroyed the level it ran on, so that level must not be used here.
            TranslateMessage(&msg);
            break;
        case WM_CHAR:
        case WM_SYSCHAR:
            Deepest()->Hotkey(char16_t(msg.wParam));
            break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
        case WM_DEADCHAR:
        case WM_SYSDEADCHAR:
            break; // the menu has the keyboard
        default:
            if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) {
                RouteMouse(msg); // windows below do not hear the mouse while the menu is open
                break;
            }
            if (msg.message == WM_NCLBUTTONDOWN || msg.message == WM_NCRBUTTONDOWN || msg.message == WM_NCMBUTTONDOWN) {
                Close();
                break;
            }
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    // FDone ends the loop but leaves the submenus open; they are destroyed here, before the
    // capture is given back.
    CloseSubmenu();
    // Another window may have taken the capture, which is one way the loop ends; it must not lose
    // it here.
    if (GetCapture() == FWnd)
        ReleaseCapture();
    ShowWindow(FWnd, SW_HIDE);
    return FResult;
}

void TMenuWindow::RouteMouse(const MSG& msg)
{
    if (msg.message == WM_MOUSEWHEEL || msg.message == WM_MOUSEHWHEEL)
        return;
    bool ours = false;
    // Messages for windows outside the chain are dropped, not passed on.
    for (TMenuWindow* level = this; level; level = level->FChild.get())
        ours = ours || level->FWnd == msg.hwnd;
    if (!ours)
        return;
    // The coordinates are signed 16-bit values: with the capture held, a pointer left of or above
    // the window gives negative ones, which would turn into large positive numbers without the
    // cast.
    POINT screen{Integer(int16_t(msg.lParam & 0xFFFF)), Integer(int16_t((msg.lParam >> 16) & 0xFFFF))};
    ClientToScreen(msg.hwnd, &screen);
    // The last level lies on top of the ones it opened from.
    std::vector<TMenuWindow*> levels;
    for (TMenuWindow* level = this; level; level = level->FChild.get())
        levels.insert(levels.begin(), level);
    for (TMenuWindow* level : levels) {
        RECT r;
        GetWindowRect(level->FWnd, &r);
        if (screen.x >= r.left && screen.x < r.right && screen.y >= r.top && screen.y < r.bottom) {
            POINT client = screen;
            ScreenToClient(level->FWnd, &client);
            level->Mouse(msg.message, client);
            return;
        }
    }
    switch (msg.message) {
    case WM_MOUSEMOVE:
        // Outside the chain only the deepest level loses its selection. The levels above keep
        // theirs, and with them the open submenus.
        levels.front()->Select(-1);
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
        Close();
        break;
    default:
        // A button released outside ends the press without choosing, so a user can drag off the
        // menu to change their mind.
        FPressed = false;
    }
}

void TMenuWindow::Mouse(UINT msg, POINT client)
{
    // The window rectangle that RouteMouse tests includes the frame; on the frame no entry is hit.
    const bool inside = client.x >= 0 && client.y >= 0 && client.x < FWidth && client.y < FHeight;
    const Integer at = inside ? EntryAt(client) : -1;
    switch (msg) {
    case WM_MOUSEMOVE:
        // Moving within an entry must not go on, or each move would restart the submenu delay.
        if (at == FSelected)
            return;
        Select(at);
        if (HasSubmenu(at)) {
            // Used as it stands if the system setting cannot be read.
            UINT delay = 400;
            SystemParametersInfo(SPI_GETMENUSHOWDELAY, 0, &delay, 0);
            SetTimer(FWnd, SubmenuTimer, delay, nullptr);
        }
        return;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
        Root()->FPressed = true;
        return;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        // Releasing a button chooses only after a press inside the chain, so letting go of the
        // click that opened the menu chooses nothing.
        if (Root()->FPressed) {
            Select(at);
            Choose(at, false);
        }
        Root()->FPressed = false;
        return;
    default:
        return;
    }
}

LRESULT TMenuWindow::StaticWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        // WM_NCCREATE carries the pointer given to CreateWindowEx; storing it lets later messages
        // find their level.
        SetWindowLongPtr(wnd, GWLP_USERDATA, LONG_PTR(cs->lpCreateParams));
    }
    auto* self = reinterpret_cast<TMenuWindow*>(GetWindowLongPtr(wnd, GWLP_USERDATA));
    // FWnd stays 0 until CreateWindowEx returns, so messages sent during creation get the default
    // handling; WndProc needs the handle.
    if (!self || !self->FWnd)
        return DefWindowProc(wnd, msg, wParam, lParam);
    return self->WndProc(msg, wParam, lParam);
}

LRESULT TMenuWindow::WndProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(FWnd, &ps);
        Paint(dc);
        EndPaint(FWnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        // Paint fills the whole client area, so erasing first would only flicker.
        return 1;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_TIMER:
        if (wParam == SubmenuTimer) {
            // A window timer repeats until killed, and the submenu is to open once.
            KillTimer(FWnd, SubmenuTimer);
            OpenSubmenu(false);
        }
        return 0;
    case WM_CAPTURECHANGED:
    case WM_CANCELMODE:
        Close();
        return 0;
    default:
        return DefWindowProc(FWnd, msg, wParam, lParam);
    }
}

Integer TMenuWindow::EntryAt(POINT client) const
{
    for (size_t i = 0; i < FEntries.size(); ++i)
        if (client.y >= FEntries[i].Top && client.y < FEntries[i].Top + FEntries[i].Height)
            return Selectable(FEntries[i].Item) ? Integer(i) : -1;
    return -1;
}

void TMenuWindow::Select(Integer index)
{
    if (index == FSelected)
        return;
    // A submenu delay still running belongs to the entry being left and would otherwise open the
    // new one's submenu too early.
    KillTimer(FWnd, SubmenuTimer);
    // Before FSelected changes, because the open child belongs to the old selection.
    CloseSubmenu();
    auto invalidate = [this](Integer i) {
        if (i < 0)
            return;
        const RECT r{0, FEntries[size_t(i)].Top, FWidth, FEntries[size_t(i)].Top + FEntries[size_t(i)].Height};
        InvalidateRect(FWnd, &r, 0);
    };
    invalidate(FSelected);
    FSelected = index;
    invalidate(FSelected);
}

Integer TMenuWindow::NextSelectable(Integer from, Integer step) const
{
    const Integer n = Integer(FEntries.size());
    // Without a selection the search starts just outside the list: going down, the first step
    // lands on 0, going up on n - 1.
    Integer i = from < 0 ? (step > 0 ? -1 : n) : from;
    for (Integer tried = 0; tried < n; ++tried) {
        // The second modulo keeps the index from going negative: with 5 entries, up from 0 gives
        // (-1 + 5) % 5 = 4. After n steps the search is back at its start, so a lone selectable
        // entry finds itself.
        i = ((i + step) % n + n) % n;
        if (Selectable(FEntries[size_t(i)].Item))
            return i;
    }
    return -1;
}

bool TMenuWindow::HasSubmenu(Integer index) const
{
    if (index < 0)
        return false;
    const TMenuItem* item = FEntries[size_t(index)].Item;
    return item->Enabled() && item->Count() > 0;
}

void TMenuWindow::Choose(Integer index, bool selectFirst)
{
    if (index < 0)
        return;
    TMenuItem* item = FEntries[size_t(index)].Item;
    if (!item->Enabled())
        return;
    if (item->Count() > 0) {
        OpenSubmenu(selectFirst);
        return;
    }
    // The command goes to the root, whose Track returns it. Close only sets a flag, so this level
    // still exists when the callers continue.
    Root()->FResult = item->Command();
    Close();
}

// Opens the selected entry's submenu, or keeps the one already open; with selectFirst, its first
// selectable entry is selected if it has no selection yet. The keyboard asks for that, the mouse
// does not.
void TMenuWindow::OpenSubmenu(bool selectFirst)
{
    if (!HasSubmenu(FSelected))
        return;
    KillTimer(FWnd, SubmenuTimer);
    if (!FChild) {
        const TEntry& entry = FEntries[size_t(FSelected)];
        entry.Item->RethinkLines();
        auto child = std::make_unique<TMenuWindow>(entry.Item, FImages, this);
        // The item has children, but none is visible; nothing opens.
        if (child->FEntries.empty())
            return;
        child->Measure();
        RECT own;
        GetWindowRect(FWnd, &own);
        const Integer width = child->OuterWidth(), height = child->OuterHeight();
        // The child's first item beside the entry.
        const Integer top = own.top + 1 + entry.Top - 1;
        const RECT area = WorkAreaAt(POINT{own.right, top});
        Integer x = own.right;
        if (x + width > area.right)
            x = own.left - width;
        // Moved up just as far as needed to fit, not flipped above the entry as the first level
        // is.
        Integer y = std::min<Integer>(top, area.bottom - height);
        x = std::max<Integer>(area.left, std::min<Integer>(x, area.right - width));
        y = std::max<Integer>(area.top, y);
        if (!child->Show(x, y))
            return;
        // The child joins the chain only once its window exists, since RouteMouse asks every level
        // for its rectangle. If showing fails, it is destroyed on return.
        FChild = std::move(child);
    }
    if (selectFirst && FChild->FSelected < 0)
        FChild->Select(FChild->NextSelectable(-1, 1));
}

void TMenuWindow::CloseSubmenu()
{
    // Destroying the child also destroys the levels it opened in turn.
    FChild.reset();
}

void TMenuWindow::KeyDown(WPARAM key)
{
    switch (key) {
    case VK_ESCAPE:
        if (FParent)
            FParent->CloseSubmenu();
        else
            Close();
        break;
    case VK_LEFT:
        if (FParent)
            FParent->CloseSubmenu();
        break;
    case VK_RIGHT: OpenSubmenu(true); break;
    case VK_UP: Select(NextSelectable(FSelected, -1)); break;
    case VK_DOWN: Select(NextSelectable(FSelected, 1)); break;
    case VK_HOME: Select(NextSelectable(-1, 1)); break;
    case VK_END: Select(NextSelectable(-1, -1)); break;
    case VK_RETURN: Choose(FSelected, true); break;
    default: break;
    }
}

void TMenuWindow::Hotkey(char16_t ch)
{
    // One item with the hotkey is chosen; several take turns being selected.
    auto upper = [](char16_t c) { return UpperCase(std::u16string_view(&c, 1)); };
    const UnicodeString wanted = upper(ch);
    std::vector<Integer> matches;
    for (size_t i = 0; i < FEntries.size(); ++i) {
        const char16_t hot = GetHotkey(FEntries[i].Item->Caption());
        if (hot && upper(hot) == wanted && FEntries[i].Item->Enabled())
            matches.push_back(Integer(i));
    }
    if (matches.size() == 1) {
        Select(matches[0]);
        Choose(matches[0], true);
    } else if (!matches.empty()) {
        // The matches are in ascending order, so this finds the first one after the selection.
        // With matches 1, 4 and 6, a selection of 4 moves to 6, and 6 wraps to 1; with nothing
        // selected it starts at 1.
        auto next = std::upper_bound(matches.begin(), matches.end(), FSelected);
        Select(next == matches.end() ? matches[0] : *next);
    }
}

void TMenuWindow::Paint(HDC dc)
{
    const RECT all{0, 0, FWidth, FHeight};
    FillRect(dc, &all, GetSysColorBrush(COLOR_MENU));
    SetBkMode(dc, TRANSPARENT);
    for (size_t i = 0; i < FEntries.size(); ++i)
        PaintEntry(dc, FEntries[i], Integer(i) == FSelected);
}

void TMenuWindow::PaintEntry(HDC dc, const TEntry& entry, bool selected)
{
    TMenuItem* item = entry.Item;
    const RECT r{0, entry.Top, FWidth, entry.Top + entry.Height};
    if (item->OnDrawItem()) {
        TOwnerDrawState state;
        if (selected)
            state.Include(odSelected);
        if (!item->Enabled())
            state.Include(odGrayed).Include(odDisabled);
        if (item->Checked())
            state.Include(odChecked);
        if (item->Default())
            state.Include(odDefault);
        TCanvas canvas;
        canvas.SetHandle(dc);
        item->OnDrawItem()(item, &canvas, Rect(r.left, r.top, r.right, r.bottom), state);
        // The DC belongs to the paint cycle, so the canvas lets go of it before it is destroyed.
        canvas.SetHandle(0);
        if (item->Count() > 0)
            PaintSubmenuArrow(dc, entry, MenuTextColour(item, selected));
        return;
    }
    if (item->IsLine()) {
        const Integer y = entry.Top + entry.Height / 2;
        // Two one-pixel lines make an engraved groove: with a height of 9 the dark one is at Top +
        // 3 and the light one at Top + 4.
        const RECT shadow{GutterWidth, y - 1, FWidth - 2, y}, light{GutterWidth, y, FWidth - 2, y + 1};
        FillRect(dc, &shadow, GetSysColorBrush(COLOR_BTNSHADOW));
        FillRect(dc, &light, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
        return;
    }
    if (selected)
        FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    const COLORREF color = MenuTextColour(item, selected);
    SetTextColor(dc, color);
    const Integer midY = entry.Top + entry.Height / 2;

    // The gutter: a check mark or radio dot, else the image.
    if (item->Checked()) {
        HBRUSH brush = CreateSolidBrush(color);
        HPEN pen = CreatePen(PS_SOLID, 1, color);
        HGDIOBJ oldBrush = SelectObject(dc, brush), oldPen = SelectObject(dc, pen);
        const Integer cx = GutterWidth / 2;
        if (item->RadioItem()) {
            const POINT dot[] = {{cx, midY - 3}, {cx + 3, midY}, {cx, midY + 3}, {cx - 3, midY}};
            Polygon(dc, dot, 4);
        } else {
            // The tick is drawn twice, one pixel apart, which makes it two pixels thick.
            for (Integer d = 0; d < 2; ++d) {
                MoveToEx(dc, cx - 4, midY - 1 + d, nullptr);
                LineTo(dc, cx - 1, midY + 2 + d);
                LineTo(dc, cx + 5, midY - 4 + d);
            }
        }
        // The old objects go back in before the deletes, because GDI objects must not be deleted
        // while selected into a DC.
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(brush);
        DeleteObject(pen);
    } else if (item->HasBitmap() || (FImages && item->ImageIndex() >= 0 && item->ImageIndex() < FImages->Count())) {
        TCanvas canvas;
        canvas.SetHandle(dc);
        if (item->HasBitmap()) {
            TBitmap* bmp = item->Bitmap();
            canvas.Draw((GutterWidth - bmp->Width()) / 2, midY - bmp->Height() / 2, bmp);
        } else {
            FImages->Draw(&canvas, (GutterWidth - FImages->Width()) / 2, midY - FImages->Height() / 2,
                          item->ImageIndex(), item->Enabled());
        }
        canvas.SetHandle(0);
    }

    HGDIOBJ oldFont = SelectObject(dc, item->Default() ? FBoldFont : FFont);
    // Caption and shortcut share this rectangle, one drawn from the left, the other from the
    // right. The gap counted in RowWidth keeps them apart.
    RECT text{GutterWidth + TextGap, entry.Top, FWidth - ArrowWidth, entry.Top + entry.Height};
    DrawText(dc, item->Caption().c_str(), int(item->Caption().size()), &text, DT_SINGLELINE | DT_VCENTER);
    const UnicodeString shortCut = ShortCutToText(item->ShortCut());
    if (!shortCut.empty())
        DrawText(dc, shortCut.c_str(), int(shortCut.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
    SelectObject(dc, oldFont);

    if (item->Count() > 0)
        PaintSubmenuArrow(dc, entry, color);
}

COLORREF TMenuWindow::MenuTextColour(const TMenuItem* item, bool selected)
{
    // Disabled is tested first, so a disabled entry stays grey even while it is highlighted.
    return !item->Enabled() ? GetSysColor(COLOR_GRAYTEXT)
           : selected       ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                            : GetSysColor(COLOR_MENUTEXT);
}

void TMenuWindow::PaintSubmenuArrow(HDC dc, const TEntry& entry, COLORREF color)
{
    const Integer midY = entry.Top + entry.Height / 2;
    HBRUSH brush = CreateSolidBrush(color);
    // Without a pen the polygon is filled but not outlined. The pen is a stock object and is not
    // deleted.
    HGDIOBJ oldBrush = SelectObject(dc, brush), oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    const Integer ax = FWidth - ArrowWidth / 2 - 2;
    const POINT arrow[] = {{ax, midY - 4}, {ax + 4, midY}, {ax, midY + 4}};
    Polygon(dc, arrow, 3);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(brush);
}

} // namespace

Word TrackPopupMenuItems(TMenuItem* Items, Integer X, Integer Y, TPopupAlignment Alignment, TCustomImageList* Images)
{
    if (!Items)
        return 0;
    TMenuWindow window(Items, Images);
    return window.Track(X, Y, Alignment);
}
