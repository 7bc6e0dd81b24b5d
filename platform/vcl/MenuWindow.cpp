// The platform's own popup menu (TrackPopupMenuItems of Menus.h): one
// undecorated topmost window that lists one level of items and runs a modal
// loop with the mouse captured until an item is chosen or the menu is closed.
#include <algorithm>

#include "platform/gfx/Gdi.h"
#include "platform/rtl/StringUtils.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Windows.h"

namespace {

constexpr Integer GutterWidth = 24;   // check marks and images
constexpr Integer TextGap = 4;        // gutter to text
constexpr Integer ShortCutGap = 24;   // text to shortcut
constexpr Integer ArrowWidth = 16;    // the submenu arrow's column
constexpr Integer SeparatorHeight = 9;
constexpr Integer ItemPadding = 8;    // added to the font's cell height

class TMenuWindow {
public:
    TMenuWindow(TMenuItem* items, TCustomImageList* images);
    ~TMenuWindow();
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
        return GutterWidth + TextGap + textWidth + (shortCutWidth ? ShortCutGap + shortCutWidth : 0) + ArrowWidth;
    }
    void Paint(HDC dc);
    // Owner-drawn entries draw through their items' events.
    void PaintEntry(HDC dc, const TEntry& entry, bool selected);
    void PaintSubmenuArrow(HDC dc, const TEntry& entry, COLORREF color);
    static COLORREF MenuTextColour(const TMenuItem* item, bool selected);
    Integer EntryAt(POINT client) const;
    void Select(Integer index);
    // The next selectable entry from the selection in direction step (+1, -1),
    // wrapping around; -1 when there is none.
    Integer NextSelectable(Integer from, Integer step) const;
    void Choose(Integer index);
    void Close() { FDone = true; }
    void KeyDown(WPARAM key);
    void Hotkey(char16_t ch);

    TCustomImageList* FImages;
    std::vector<TEntry> FEntries;
    HWND FWnd = 0;
    HFONT FFont = 0;
    HFONT FBoldFont = 0;
    Integer FWidth = 0;
    Integer FHeight = 0;
    Integer FShortCutWidth = 0;
    Integer FSelected = -1;
    bool FPressed = false;
    bool FDone = false;
    Word FResult = 0;
};

bool Selectable(const TMenuItem* item)
{
    return !item->IsLine();
}

TMenuWindow::TMenuWindow(TMenuItem* items, TCustomImageList* images) : FImages(images)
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
    if (FWnd)
        DestroyWindow(FWnd);
    DeleteObject(FFont);
    DeleteObject(FBoldFont);
}

void TMenuWindow::Measure()
{
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, FFont);
    TEXTMETRICW tm;
    GetTextMetrics(dc, &tm);
    const Integer itemHeight = std::max<Integer>(tm.tmHeight + ItemPadding, 16 + 4);
    Integer textWidth = 0, ownerWidth = 0, top = 0;
    for (TEntry& e : FEntries) {
        e.Top = top;
        e.Height = e.Item->IsLine() ? SeparatorHeight : itemHeight;
        Integer width = 0, shortCutWidth = 0;
        if (!e.Item->IsLine()) {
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
            canvas.SetHandle(0);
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

Word TMenuWindow::Track(Integer x, Integer y, TPopupAlignment alignment)
{
    if (FEntries.empty())
        return 0;
    Measure();
    static const bool registered = [] {
        WNDCLASS wc;
        wc.style = CS_SAVEBITS | CS_DROPSHADOW;
        wc.lpfnWndProc = &TMenuWindow::StaticWndProc;
        wc.lpszClassName = PopupMenuWindowClass;
        wc.hCursor = LoadCursor(0, IDC_ARROW);
        return RegisterClass(&wc) != 0;
    }();
    if (!registered)
        return 0;

    // The frame (WS_BORDER) adds a pixel on each side.
    const Integer width = FWidth + 2, height = FHeight + 2;
    if (alignment == paRight)
        x -= width;
    else if (alignment == paCenter)
        x -= width / 2;
    MONITORINFO mi;
    GetMonitorInfo(MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONEAREST), &mi);
    const RECT& area = mi.rcWork;
    // Open to the other side of the point where this side has no room.
    if (x + width > area.right)
        x = alignment == paLeft ? x - width : area.right - width;
    if (y + height > area.bottom)
        y -= height;
    x = std::max<Integer>(area.left, std::min<Integer>(x, area.right - width));
    y = std::max<Integer>(area.top, std::min<Integer>(y, area.bottom - height));

    FWnd = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, PopupMenuWindowClass, u"", WS_POPUP | WS_BORDER, x, y,
                          width, height, GetActiveWindow(), 0, 0, this);
    if (!FWnd)
        return 0;
    SetWindowPos(FWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    SetCapture(FWnd);

    while (!FDone) {
        MSG msg;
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
            if (msg.message == WM_SYSKEYDOWN && msg.wParam == VK_MENU) {
                Close();
                break;
            }
            KeyDown(msg.wParam);
            TranslateMessage(&msg);
            break;
        case WM_CHAR:
        case WM_SYSCHAR:
            Hotkey(char16_t(msg.wParam));
            break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
        case WM_DEADCHAR:
        case WM_SYSDEADCHAR:
            break; // the menu has the keyboard
        default:
            if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST && msg.hwnd != FWnd)
                break; // windows below do not hear the mouse while the menu is open
            if (msg.message == WM_NCLBUTTONDOWN || msg.message == WM_NCRBUTTONDOWN || msg.message == WM_NCMBUTTONDOWN) {
                Close();
                break;
            }
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    if (GetCapture() == FWnd)
        ReleaseCapture();
    ShowWindow(FWnd, SW_HIDE);
    return FResult;
}

LRESULT TMenuWindow::StaticWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        SetWindowLongPtr(wnd, GWLP_USERDATA, LONG_PTR(cs->lpCreateParams));
    }
    auto* self = reinterpret_cast<TMenuWindow*>(GetWindowLongPtr(wnd, GWLP_USERDATA));
    if (!self || !self->FWnd)
        return DefWindowProc(wnd, msg, wParam, lParam);
    return self->WndProc(msg, wParam, lParam);
}

LRESULT TMenuWindow::WndProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    const POINT pt{Integer(int16_t(lParam & 0xFFFF)), Integer(int16_t((lParam >> 16) & 0xFFFF))};
    const bool inside = pt.x >= 0 && pt.y >= 0 && pt.x < FWidth && pt.y < FHeight;
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(FWnd, &ps);
        Paint(dc);
        EndPaint(FWnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_MOUSEMOVE:
        Select(inside ? EntryAt(pt) : -1);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
        if (!inside)
            Close();
        FPressed = inside;
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        if (inside && FPressed)
            Choose(EntryAt(pt));
        FPressed = false;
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
    Integer i = from < 0 ? (step > 0 ? -1 : n) : from;
    for (Integer tried = 0; tried < n; ++tried) {
        i = ((i + step) % n + n) % n;
        if (Selectable(FEntries[size_t(i)].Item))
            return i;
    }
    return -1;
}

void TMenuWindow::Choose(Integer index)
{
    if (index < 0)
        return;
    TMenuItem* item = FEntries[size_t(index)].Item;
    // Disabled items and submenu entries are not commands.
    if (!item->Enabled() || item->Count() > 0)
        return;
    FResult = item->Command();
    Close();
}

void TMenuWindow::KeyDown(WPARAM key)
{
    switch (key) {
    case VK_ESCAPE: Close(); break;
    case VK_UP: Select(NextSelectable(FSelected, -1)); break;
    case VK_DOWN: Select(NextSelectable(FSelected, 1)); break;
    case VK_HOME: Select(NextSelectable(-1, 1)); break;
    case VK_END: Select(NextSelectable(-1, -1)); break;
    case VK_RETURN: Choose(FSelected); break;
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
        Choose(matches[0]);
    } else if (!matches.empty()) {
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
        canvas.SetHandle(0);
        if (item->Count() > 0)
            PaintSubmenuArrow(dc, entry, MenuTextColour(item, selected));
        return;
    }
    if (item->IsLine()) {
        const Integer y = entry.Top + entry.Height / 2;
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
            for (Integer d = 0; d < 2; ++d) {
                MoveToEx(dc, cx - 4, midY - 1 + d, nullptr);
                LineTo(dc, cx - 1, midY + 2 + d);
                LineTo(dc, cx + 5, midY - 4 + d);
            }
        }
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
    return !item->Enabled() ? GetSysColor(COLOR_GRAYTEXT)
           : selected       ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                            : GetSysColor(COLOR_MENUTEXT);
}

void TMenuWindow::PaintSubmenuArrow(HDC dc, const TEntry& entry, COLORREF color)
{
    const Integer midY = entry.Top + entry.Height / 2;
    HBRUSH brush = CreateSolidBrush(color);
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
