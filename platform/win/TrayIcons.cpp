// The notification area: icons through the back end's tray, balloon tips as
// a small pop-up of our own beside the icon.
#include <algorithm>
#include <map>
#include <mutex>
#include <set>

#include "platform/gfx/DC.h"
#include "platform/gfx/DrawText.h"
#include "platform/gfx/Paint.h"
#include "platform/gfx/Text.h"
#include "platform/win/Backend.h"
#include "platform/win/DesktopServices.h"
#include "platform/win/Cursors.h"
#include "platform/win/Messages.h"
#include "platform/win/Monitors.h"
#include "platform/win/Painting.h"
#include "platform/win/SystemSettings.h"
#include "platform/win/Timers.h"
#include "platform/win/Window.h"
#include "platform/win/WindowSystem.h"

namespace {
constexpr const char16_t* BalloonClass = u"OrvoTrayBalloon";
constexpr UINT BalloonTimeoutMs = 10000;
constexpr int BalloonWidth = 280, BalloonPadding = 8;

struct TTrayIcon {
    UINT CallbackMessage = 0;
    HICON Icon = 0;
    std::unique_ptr<INativeTrayIcon> Native;
};

// Main thread only, as the shell's calls are.
struct TTray {
    std::map<std::pair<HWND, UINT>, TTrayIcon> Icons;
    std::set<HWND> Waiting; // owners whose icon found no notification area
    // 0 while no balloon is up. BalloonOf and the texts keep their last values after it closes, so
    // test this one first.
    HWND Balloon = 0;
    std::pair<HWND, UINT> BalloonOf{};
    UnicodeString BalloonTitle, BalloonText;
};

TTray& Tray()
{
    // Made on first use and never destroyed, so no icon is torn down by static destruction at
    // exit.
    static TTray* tray = new TTray;
    return *tray;
}

// A field filled to its last character has no terminator; the search then ends at N and the whole
// array is taken.
template <size_t N>
UnicodeString TextOf(const char16_t (&field)[N])
{
    return UnicodeString(field, std::find(field, field + N, u'\0') - field);
}

// The caller owns the font and must delete it, after selecting it out of its DC.
HFONT BalloonFont(bool bold)
{
    LOGFONTW font{};
    SystemParametersInfo(SPI_GETICONTITLELOGFONT, sizeof font, &font, 0);
    if (bold)
        font.lfWeight = 700;
    return CreateFontIndirect(&font);
}

// Title and text laid out in the balloon's width, client coordinates.
void LayOut(HDC dc, const TTray& tray, RECT& title, RECT& text)
{
    // The title starts with no height and grows downward when measured. If it is 16 high it ends
    // at 24 and the text starts at 28; with no title the text starts at 8.
    title = RECT{BalloonPadding, BalloonPadding, BalloonWidth - BalloonPadding, BalloonPadding};
    HFONT bold = BalloonFont(true), plain = BalloonFont(false);
    HGDIOBJ old = SelectObject(dc, bold);
    if (!tray.BalloonTitle.empty())
        DrawText(dc, tray.BalloonTitle.c_str(), -1, &title, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    text = RECT{BalloonPadding, title.bottom + (tray.BalloonTitle.empty() ? 0 : 4), BalloonWidth - BalloonPadding, 0};
    text.bottom = text.top;
    SelectObject(dc, plain);
    DrawText(dc, tray.BalloonText.c_str(), -1, &text, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    DeleteObject(bold);
    DeleteObject(plain);
}

void HideBalloon()
{
    TTray& tray = Tray();
    // Cleared before the call because DestroyWindow sends messages: code they reach finds no
    // balloon and cannot destroy it twice.
    if (HWND balloon = std::exchange(tray.Balloon, HWND(0)))
        DestroyWindow(balloon);
}

// Posts rather than sends, so the owner reacts from its own message loop, not in the middle of the
// tray's work. An icon deleted meanwhile, or one without a callback message, is skipped.
void Notify(std::pair<HWND, UINT> key, UINT what)
{
    auto it = Tray().Icons.find(key);
    if (it != Tray().Icons.end() && it->second.CallbackMessage)
        PostMessage(key.first, it->second.CallbackMessage, WPARAM(key.second), LPARAM(what));
}

LRESULT BalloonProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    TTray& tray = Tray();
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(wnd, &ps);
        RECT client, title, text;
        GetClientRect(wnd, &client);
        HBRUSH back = CreateSolidBrush(GetSysColor(COLOR_INFOBK));
        FillRect(dc, &client, back);
        DeleteObject(back);
        HBRUSH edge = CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME));
        FrameRect(dc, &client, edge);
        DeleteObject(edge);
        // Measured again with the routine that sized the window in ShowBalloon, so the text fits
        // its height.
        LayOut(dc, tray, title, text);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
        HFONT bold = BalloonFont(true), plain = BalloonFont(false);
        HGDIOBJ old = SelectObject(dc, bold);
        DrawText(dc, tray.BalloonTitle.c_str(), -1, &title, DT_WORDBREAK | DT_NOPREFIX);
        SelectObject(dc, plain);
        DrawText(dc, tray.BalloonText.c_str(), -1, &text, DT_WORDBREAK | DT_NOPREFIX);
        SelectObject(dc, old);
        DeleteObject(bold);
        DeleteObject(plain);
        EndPaint(wnd, &ps);
        return 0;
    }
    case WM_LBUTTONUP:
        Notify(tray.BalloonOf, NIN_BALLOONUSERCLICK);
        HideBalloon();
        return 0;
    // Timers repeat, but this one fires once: closing the balloon destroys its window and the
    // timer with it.
    case WM_TIMER:
        Notify(tray.BalloonOf, NIN_BALLOONTIMEOUT);
        HideBalloon();
        return 0;
    default: return DefWindowProc(wnd, msg, wParam, lParam);
    }
}

// Beside the icon, inside the work area; the work area's corner while the
// tray has not placed the icon.
void ShowBalloon(std::pair<HWND, UINT> key, const NOTIFYICONDATAW& data)
{
    // The static registers the class once, at the first balloon; a second RegisterClass would fail
    // with EEXIST.
    static const bool registered = [] {
        WNDCLASS wc;
        wc.lpfnWndProc = BalloonProc;
        wc.lpszClassName = BalloonClass;
        wc.hCursor = LoadCursor(0, IDC_ARROW);
        return RegisterClass(&wc) != 0;
    }();
    (void)registered;
    // One balloon at a time: the old one goes before its texts are overwritten, and also when the
    // new text turns out empty.
    HideBalloon();
    TTray& tray = Tray();
    tray.BalloonOf = key;
    tray.BalloonTitle = TextOf(data.szInfoTitle);
    tray.BalloonText = TextOf(data.szInfo);
    if (tray.BalloonText.empty()) // an empty text takes the balloon away
        return;
    HDC dc = GetDC(0);
    RECT title, text;
    LayOut(dc, tray, title, text);
    ReleaseDC(0, dc);
    // text.bottom already counts the top padding: a title 16 high and a text 32 high give 8 + 16 +
    // 4 + 32 = 60, and 68 with the lower padding.
    const int height = int(text.bottom) + BalloonPadding;
    RECT work{0, 0, 1920, 1080};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    // The key must be present, as operator[] would otherwise add an entry with a null Native. The
    // caller has checked.
    const RECT at = tray.Icons[key].Native->Bounds();
    LONG x = work.right - BalloonWidth, y = work.bottom - height;
    if (at.right > at.left) {
        // Centred on the icon, then pushed inside the work area. An icon from 1880 to 1904 in an
        // area 1920 wide asks for 1752 and gets 1640.
        x = std::clamp<LONG>(at.left + (at.right - at.left) / 2 - BalloonWidth / 2, work.left, work.right - BalloonWidth);
        // Below an icon in the upper half, else above it.
        y = at.top < (work.top + work.bottom) / 2 ? at.bottom + 2 : at.top - 2 - height;
    }
    tray.Balloon = CreateWindowEx(WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, BalloonClass, u"", WS_POPUP,
                                  int(x), int(y), BalloonWidth, height, 0, 0, 0, nullptr);
    if (!tray.Balloon)
        return;
    ShowWindow(tray.Balloon, SW_SHOWNA);
    SetTimer(tray.Balloon, 1, BalloonTimeoutMs, nullptr);
    Notify(key, NIN_BALLOONSHOW);
}

// Only the fields flagged in uFlags are taken; the rest keep their values, which lets NIM_MODIFY
// change one thing. Native must be set.
void Apply(TTrayIcon& icon, const NOTIFYICONDATAW& data)
{
    if (data.uFlags & NIF_MESSAGE)
        icon.CallbackMessage = data.uCallbackMessage;
    if (data.uFlags & NIF_ICON)
        icon.Native->SetIcon(icon.Icon = data.hIcon);
    if (data.uFlags & NIF_TIP)
        icon.Native->SetTip(TextOf(data.szTip));
}
} // namespace

BOOL Shell_NotifyIconW(DWORD message, NOTIFYICONDATAW* data)
{
    // An owner deletes its icons while its window lives: once the handle is dead every message is
    // refused, NIM_DELETE included.
    if (!data || !IsWindow(data->hWnd))
        return 0;
    TTray& tray = Tray();
    const std::pair<HWND, UINT> key{data->hWnd, data->uID};
    auto it = tray.Icons.find(key);
    switch (message) {
    case NIM_ADD: {
        if (it != tray.Icons.end())
            return 0;
        TTrayIcon icon;
        icon.Native = WindowBackend().CreateTrayIcon(key.first, key.second);
        if (!icon.Native) {
            // Remembered so that TrayAppeared can tell this owner to try again.
            tray.Waiting.insert(key.first);
            return 0;
        }
        Apply(icon, *data);
        tray.Icons.emplace(key, std::move(icon));
        return 1;
    }
    case NIM_MODIFY:
        if (it == tray.Icons.end())
            return 0;
        Apply(it->second, *data);
        if (data->uFlags & NIF_INFO)
            ShowBalloon(key, *data);
        return 1;
    case NIM_DELETE:
        if (it == tray.Icons.end())
            return 0;
        if (tray.Balloon && tray.BalloonOf == key)
            HideBalloon();
        tray.Icons.erase(it);
        return 1;
    default: return 0;
    }
}

void TrayIconMouse(HWND owner, UINT id, UINT what) { Notify({owner, id}, what); }

void TrayAppeared()
{
    // Icons of a tray that went away are gone with it; their owners add
    // them again on "TaskbarCreated", as do those that found none.
    TTray& tray = Tray();
    // A set, so an owner with several icons hears once. A moved-from set has no promised content,
    // hence the clear.
    std::set<HWND> owners = std::move(tray.Waiting);
    tray.Waiting.clear();
    for (auto& [key, icon] : tray.Icons)
        owners.insert(key.first);
    // Emptied before the owners are told: a leftover entry would make their NIM_ADD fail as a
    // duplicate.
    tray.Icons.clear();
    HideBalloon();
    const UINT created = RegisterWindowMessage(u"TaskbarCreated");
    for (HWND owner : owners)
        if (IsWindow(owner))
            PostMessage(owner, created, 0, 0);
}
