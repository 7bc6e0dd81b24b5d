/*
 * Adjusts how forms, hints and drop-downs react to window messages, on top of the VCL classes. A
 * form offers the wheel to the control under the mouse and keeps its own handling as the fallback.
 * A hint takes two steps: its text is stored first, then showing it measures, places and paints
 * that stored text. A popup is driven by one showing flag, set before the window appears and
 * cleared before it hides, so that the activation messages in between are read correctly.
 */
#include "version2/Toolkit/DrelvoBaseCtrls.h"

#include <algorithm>

#include "platform/gfx/DrawText.h"
#include "platform/gfx/Region.h"
#include "platform/win/Input.h"
#include "platform/win/Layered.h"
#include "platform/win/MessageCore.h"
#include "platform/win/WindowTree.h"
#include "version2/Toolkit/DrelvoEngine.h"
#include "version2/Toolkit/DrelvoGraphics.h"

namespace v2 {

IMPLEMENT_CLASS(TMyCustomControl)
IMPLEMENT_CLASS(TMyForm)
IMPLEMENT_CLASS(TMyHintWindow)
IMPLEMENT_CLASS(TDrelvoCustomPopupForm)

namespace {

constexpr Integer HintTextWidth = 250;
constexpr TColor HintBottomColor = 0xE6E6E6;

// GetKeyState sets the high bit while a key is down, which makes the value negative; 0 or more
// means the key is up.
bool IsPlainEscape(const TMessage& Message)
{
    return Message.WParam == VK_ESCAPE && GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0 &&
           GetKeyState(VK_MENU) >= 0;
}

} // namespace

void SetControlOpaque(TControl* AControl, bool AOpaque)
{
    TControlStyle style = AControl->ControlStyle();
    if (AOpaque)
        style.Include(csOpaque);
    else
        style.Exclude(csOpaque);
    AControl->SetControlStyle(style);
}

// --- Form ---------------------------------------------------------------------------

bool TMyForm::IsShortCut(TMessage& Message)
{
    if (IsPlainEscape(Message) && (FormState().Contains(fsModal) || CloseOnEscape())) {
        Close();
        return true;
    }
    return TForm::IsShortCut(Message);
}

void TMyForm::Dispatch(TMessage& Message)
{
    // The turn reaches the form from its own window or up from a child
    // window's controls; the control under the mouse gets it first. Its
    // answer climbs back up here, which then takes the form's own way.
    if ((Message.Msg == WM_MOUSEWHEEL || Message.Msg == CM_MOUSEWHEEL) && ForwardMouseWheel && !FForwardingWheel) {
        const TPoint pos{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
        TControl* target = FindDragTarget(pos, false);
        if (target && target != this) {
            // While the flag is set, a message that climbs back from the target skips this block;
            // otherwise it would be forwarded to the same target without end.
            FForwardingWheel = true;
            const LRESULT answer = target->Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam);
            FForwardingWheel = false;
            // Any answer but 1 counts as not handled and falls through to the form's own handling.
            if (answer == 1) {
                Message.Result = 1;
                return;
            }
        }
    }
    TForm::Dispatch(Message);
}

void TMyForm::WMActivate(TMessage& Message)
{
    TForm::WMActivate(Message);
    // Only the low word tells the activation state; the high word of WM_ACTIVATE carries the
    // minimised flag.
    if (LOWORD(Message.WParam) == WA_INACTIVE || !FormState().Contains(fsModal))
        return;
    BringToFront();
    SetForegroundWindow(Handle());
    SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void FitFormToDesktop(TCustomForm* AForm, bool AClipSize)
{
    const TRect desktop = Screen->DesktopRect();
    const TRect bounds = AForm->BoundsRect();
    // The outer max wins, so a form larger than the desktop keeps its top-left corner visible.
    // With a desktop from 0 to 1920, a form 400 wide at 1800 moves to 1520, while one 2000 wide
    // goes to 0 and is cut to 1920 only with AClipSize.
    const Integer top = std::max(desktop.Top, std::min(bounds.Top, desktop.Bottom - bounds.Height()));
    const Integer left = std::max(desktop.Left, std::min(bounds.Left, desktop.Right - bounds.Width()));
    TRect r = RectOffset(bounds, left - bounds.Left, top - bounds.Top);
    if (AClipSize) {
        r.Right = std::min(r.Right, desktop.Right);
        r.Bottom = std::min(r.Bottom, desktop.Bottom);
    }
    AForm->SetBoundsRect(r);
}

// --- Hint window --------------------------------------------------------------------

void TMyHintWindow::CreateParams(TCreateParams& Params)
{
    THintWindow::CreateParams(Params);
    // Paint draws the frame itself, so the system border would be a second one.
    Params.Style &= ~WS_BORDER;
}

TRect TMyHintWindow::CalcHintRect(Integer MaxWidth, const UnicodeString& AHint, void* AData)
{
    const TRect r = THintWindow::CalcHintRect(MaxWidth, AHint, AData);
    // The plain hint is stored first as the fallback; a provider may then replace it. AData must
    // be null or point to a THintInfo, as the cast checks nothing.
    FHintText = AHint;
    // The Drelvo controls pass their hint information as the data, so the
    // wide text comes from the control itself.
    auto* info = static_cast<THintInfo*>(AData);
    if (info && info->HintStr == AHint)
        if (auto* provider = dynamic_cast<IDrelvoHintProvider*>(info->HintControl))
            provider->GetHint(FHintText);
    return r;
}

// The text argument is ignored: what appears is FHintText, so CalcHintRect has to run before this.
void TMyHintWindow::ActivateHint(TRect Rect, const UnicodeString&) { ShowAt({Rect.Left, Rect.Top}); }

void TMyHintWindow::ActivateHintData(TRect Rect, const UnicodeString& AHint, void*) { ActivateHint(Rect, AHint); }

void TMyHintWindow::ShowHintAt(const UnicodeString& AText, const TPoint& APoint)
{
    FHintText = AText;
    ShowAt({std::max(APoint.X, 0), APoint.Y});
}

TSize TMyHintWindow::MeasureHint(const UnicodeString& AText)
{
    // The DC takes the font when asked for after it: measured in another
    // font, the painted text would wrap past the window's bottom.
    Canvas()->Font()->Assign(Screen->HintFont());
    HDC dc = Canvas()->Handle();
    RECT r{0, 0, HintTextWidth, 0};
    DrawTextW(dc, AText.c_str(), Integer(AText.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    // Paint insets the text by 8 at each side and 4 at top and bottom, which takes 16 x 8 of this;
    // 2 pixels of height are spare.
    return {Integer(r.right - r.left) + 16, Integer(r.bottom - r.top) + 10};
}

void TMyHintWindow::ShowAt(const TPoint& APoint)
{
    const TSize size = MeasureHint(FHintText);
    TPoint p = APoint;
    const Integer desktopWidth = Screen->DesktopWidth(), desktopHeight = Screen->DesktopHeight();
    // On a desktop 1080 high, a hint 40 high at 1060 would end at 1100, so it moves to 988 and
    // ends at 1028, 32 above the given point.
    if (p.Y + size.cy > desktopHeight)
        p.Y -= size.cy + 32;
    if (p.X + size.cx > desktopWidth)
        p.X = desktopWidth - size.cx;
    SetBounds(p.X, p.Y, size.cx, size.cy);
    // Shows the window above the others without taking the activation from the window the user
    // works in.
    SetWindowPos(Handle(), HWND_TOPMOST, p.X, p.Y, size.cx, size.cy, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // A new text of the same size at the same place would otherwise leave the old one on screen.
    Invalidate();
}

void TMyHintWindow::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight)
{
    THintWindow::SetBounds(ALeft, ATop, AWidth, AHeight);
    // A region does not follow the window's size, so each resize needs a new one. The system owns
    // it after the call, so it must not be deleted here. The extra 1 is there because a region
    // leaves out its right and bottom edges.
    if (HandleAllocated())
        SetWindowRgn(Handle(), CreateRoundRectRgn(0, 0, AWidth + 1, AHeight + 1, 3, 3), 1);
}

void TMyHintWindow::Paint()
{
    TCanvas* canvas = Canvas();
    const TRect client = ClientRect();
    FillGradientV(canvas, client, 0xFFFFFF, HintBottomColor);
    // With a clear brush RoundRect draws only its outline and the gradient stays visible.
    canvas->Brush()->SetStyle(bsClear);
    canvas->Pen()->SetColor(0x000000);
    canvas->RoundRect(client.Left, client.Top, client.Right - 1, client.Bottom - 1, 6, 6);
    canvas->RoundRect(client.Left, client.Top, client.Right - 1, client.Bottom - 1, 3, 3);
    canvas->Font()->Assign(Screen->HintFont());
    canvas->Brush()->SetStyle(bsClear);
    WideDrawText(canvas->Handle(), FHintText, RectInflate(client, -8, -4), DT_WORDBREAK | DT_NOPREFIX);
}

void TMyHintWindow::Dispatch(TMessage& Message)
{
    // Paint covers the whole client area, so erasing first would only flicker.
    if (Message.Msg == WM_ERASEBKGND) {
        Message.Result = 1;
        return;
    }
    THintWindow::Dispatch(Message);
}

void InstallMyHintWindow()
{
    Application->SetHintWindowClass(TMyHintWindow::StaticClass());
    Application->SetHintColor(0xFFFFFF);
    Screen->HintFont()->SetColor(0x000000);
}

// --- Popup form ---------------------------------------------------------------------

TDrelvoCustomPopupForm::TDrelvoCustomPopupForm(TComponent* AOwner) : TMyForm(AOwner, 0) { Init(); }

TDrelvoCustomPopupForm::TDrelvoCustomPopupForm(HWND AParentWindow, TComponent* AOwner)
    : TMyForm(AOwner, 0), FParentWindow(AParentWindow)
{
    Init();
}

void TDrelvoCustomPopupForm::Init()
{
    SetBorderStyle(bsNone);
    SetFormStyle(fsStayOnTop);
    SetDefaultMonitor(dmDesktop);
    // Owned by the form, which frees it.
    FApplicationEvents = new TApplicationEvents(this);
    FApplicationEvents->SetOnDeactivate(TNotifyEvent(this, &TDrelvoCustomPopupForm::ApplicationDeactivated));
}

// The content is made here and not in Init, because a virtual call from the constructor would not
// reach a derived class's CreateContent.
void TDrelvoCustomPopupForm::AfterConstruction()
{
    TMyForm::AfterConstruction();
    FContent = CreateContent();
    if (FContent) {
        FContent->SetParent(this);
        FContent->SetAlign(alClient);
    }
}

void TDrelvoCustomPopupForm::BeforeDestruction()
{
    // Before the form frees its children: the content is ours.
    if (FContent) {
        FContent->SetParent(nullptr);
        FreeAndNil(FContent);
    }
    TMyForm::BeforeDestruction();
}

void TDrelvoCustomPopupForm::CreateParams(TCreateParams& Params)
{
    TMyForm::CreateParams(Params);
    if (FParentWindow)
        Params.WndParent = FParentWindow;
}

void TDrelvoCustomPopupForm::AdjustRect(TRect& ARect)
{
    ARect.Right = ARect.Left + std::max(ARect.Width(), Constraints()->MinWidth());
    ARect.Bottom = ARect.Top + std::max(ARect.Height(), Constraints()->MinHeight());
}

void TDrelvoCustomPopupForm::Popup(const TRect& ARect)
{
    TRect r = ARect;
    AdjustRect(r);
    SetBoundsRect(r);
    // Set before Show: WMActivate ignores the activation that Show brings unless the flag is
    // already up.
    FShowing = true;
    Show();
}

void TDrelvoCustomPopupForm::PopupAt(TControl* AControl, Integer AAlignment)
{
    const TPoint origin = AControl->ClientToScreen(TPoint{0, 0});
    // As wide as the control and as high as the form is now, before the minimum size is applied.
    TRect r{0, 0, AControl->Width(), Height()};
    AdjustRect(r);
    Integer left = origin.X;
    // For a control 100 wide at 500 and a popup 160 wide, right alignment gives 440 and centring
    // 470.
    if (AAlignment == 1)
        left = origin.X + AControl->Width() - r.Width();
    else if (AAlignment == 2)
        left = origin.X + (AControl->Width() - r.Width()) / 2;
    r = RectOffset(r, left, origin.Y + AControl->Height() + 2);
    // A control at 900, 20 high, puts a popup 200 high at 922. If that passes the bottom it moves
    // up by 224 to 698 and ends at 898, 2 pixels above the control.
    if (r.Bottom > Screen->DesktopRect().Bottom)
        r = RectOffset(r, 0, -(r.Height() + AControl->Height() + 4));
    Popup(r);
}

void TDrelvoCustomPopupForm::ClosePopup()
{
    // Cleared before Hide, since hiding deactivates the form and Deactivate would close it again
    // and raise OnClosePopup twice.
    FShowing = false;
    Hide();
    if (OnClosePopup)
        OnClosePopup(this);
}

bool TDrelvoCustomPopupForm::IsShortCut(TMessage& Message)
{
    if (TMyForm::IsShortCut(Message))
        return true;
    // Reached when the base did not take the key, as for a popup that is not modal.
    if (FShowing && IsPlainEscape(Message)) {
        ClosePopup();
        return true;
    }
    return false;
}

void TDrelvoCustomPopupForm::Deactivate()
{
    TMyForm::Deactivate();
    if (FShowing)
        ClosePopup();
}

void TDrelvoCustomPopupForm::WMActivate(TMessage& Message)
{
    TMyForm::WMActivate(Message);
    if (!FShowing || LOWORD(Message.WParam) == WA_INACTIVE)
        return;
    // The owner's caption stays active while its drop-down is open.
    FActiveWindow = HWND(Message.LParam);
    if (FActiveWindow)
        SendMessage(FActiveWindow, WM_NCACTIVATE, 1, 0);
}

void TDrelvoCustomPopupForm::ApplicationDeactivated(TObject*)
{
    if (!FShowing)
        return;
    // The remembered window may have been destroyed meanwhile. Its caption was kept active by
    // hand, so it has to be turned inactive by hand too.
    if (FActiveWindow && IsWindow(FActiveWindow))
        SendMessage(FActiveWindow, WM_NCACTIVATE, 0, 0);
    ClosePopup();
}

} // namespace v2
