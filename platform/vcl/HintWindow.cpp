// THintWindow: the application's hint pop-up.
#include "platform/vcl/HintWindow.h"

#include <algorithm>

#include "platform/gfx/Gdi.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Painting.h"
#include "platform/win/WindowTree.h"

// Shows a hint in two steps: CalcHintRect measures the text, then ActivateHint takes the placed
// rectangle, keeps it on one monitor and shows the window without activating it. Paint later draws
// the stored caption with the same flags and font used for measuring, so lines wrap alike.
// Dispatch answers hit tests and border painting itself and leaves other messages to the base
// class.
IMPLEMENT_CLASS(THintWindow)

namespace {

constexpr UINT HintTextFlags = DT_LEFT | DT_WORDBREAK | DT_NOPREFIX;

} // namespace

THintWindow::THintWindow(TComponent* AOwner) : TCustomControl(AOwner)
{
    FVisible = false;
    FColor = clInfoBk;
    FParentColor = false;
    FParentFont = false;
    Font()->Assign(Screen->HintFont());
}

void THintWindow::CreateParams(TCreateParams& Params)
{
    TCustomControl::CreateParams(Params);
    Params.Style = WS_POPUP | WS_BORDER;
    // Assigned, not added, so the base class's style bits are dropped; WS_EX_NOACTIVATE keeps the
    // focus where it is when the hint appears.
    Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
    Params.WndParent = 0;
    Params.WindowClass.style |= CS_SAVEBITS | CS_DROPSHADOW;
}

TRect THintWindow::CalcHintRect(Integer MaxWidth, const UnicodeString& AHint, void* AData)
{
    (void)AData;
    Canvas()->Font()->Assign(Font());
    RECT r{0, 0, MaxWidth, 0};
    // DT_CALCRECT draws nothing and sets r to the wrapped text's size; text of 100 by 13 yields a
    // rectangle of 106 by 15.
    DrawText(Canvas()->Handle(), AHint.c_str(), Integer(AHint.size()), &r, HintTextFlags | DT_CALCRECT);
    // Room for the frame and the text's margins.
    return TRect{0, 0, r.right + 6, r.bottom + 2};
}

void THintWindow::ActivateHint(TRect Rect, const UnicodeString& AHint)
{
    SetCaption(AHint);
    Rect.Bottom += 4;
    const Integer width = Rect.Width(), height = Rect.Height();
    const TMonitor* monitor = Screen->MonitorFromPoint(TPoint{Rect.Left, Rect.Top}, mdNearest);
    const TRect m = monitor ? monitor->BoundsRect() : Screen->DesktopRect();
    // The outer max lets the left edge win when the hint is wider than the monitor. On a monitor
    // from 0 to 1920, a hint 200 wide at 1800 moves to 1720.
    Integer left = std::max(std::min(Rect.Left, m.Right - width), m.Left);
    Integer top = std::max(std::min(Rect.Top, m.Bottom - height), m.Top);
    SetBounds(left, top, width, height);
    SetWindowPos(Handle(), HWND_TOPMOST, left, top, width, height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    Invalidate();
}

void THintWindow::ActivateHintData(TRect Rect, const UnicodeString& AHint, void* AData)
{
    (void)AData;
    ActivateHint(Rect, AHint);
}

bool THintWindow::IsHintMsg(const MSG& Msg)
{
    const UINT m = Msg.message;
    // Mouse moves lie below WM_LBUTTONDOWN, so they and the wheel leave the hint up.
    return (m >= WM_KEYFIRST && m <= WM_KEYLAST) ||
           (m >= WM_LBUTTONDOWN && m <= WM_MOUSELAST && m != WM_MOUSEWHEEL && m != WM_MOUSEHWHEEL) ||
           (m >= WM_NCLBUTTONDOWN && m <= WM_NCXBUTTONDBLCLK) || m == WM_ACTIVATE || m == WM_ACTIVATEAPP;
}

void THintWindow::Paint()
{
    RECT r = ToRECT(ClientRect());
    HDC dc = Canvas()->Handle();
    Canvas()->Brush()->SetColor(Color());
    FillRect(dc, &r, Canvas()->Brush()->Handle());
    Canvas()->Font()->Assign(Font());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ColorToRGB(Screen->HintFont()->Color()));
    r.left += 2;
    r.top += 2;
    DrawText(dc, Caption().c_str(), Integer(Caption().size()), &r, HintTextFlags);
}

void THintWindow::NCPaint(HDC DC)
{
    RECT r;
    GetWindowRect(Handle(), &r);
    // A window DC has its origin at the window's corner, so the screen rectangle is shifted to 0,
    // 0.
    r = RECT{0, 0, r.right - r.left, r.bottom - r.top};
    HBRUSH frame = CreateSolidBrush(ColorToRGB(clInfoText));
    FrameRect(DC, &r, frame);
    DeleteObject(frame);
}

void THintWindow::WMNCHitTest(TMessage& Message)
{
    Message.Result = HTTRANSPARENT;
}

void THintWindow::WMNCPaint(TMessage& Message)
{
    (void)Message;
    HDC dc = GetWindowDC(Handle());
    NCPaint(dc);
    ReleaseDC(Handle(), dc);
}

void THintWindow::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_NCHITTEST: WMNCHitTest(Message); break;
    case WM_NCPAINT: WMNCPaint(Message); break;
    default: TCustomControl::Dispatch(Message);
    }
}
