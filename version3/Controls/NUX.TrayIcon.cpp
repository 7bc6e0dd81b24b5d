// The tray icon component and the handler of the notification area's
// callbacks.
#include "version3/Controls/NUX.TrayIcon.h"

#include <algorithm>

#include "platform/vcl/Forms.h"
#include "platform/win/Input.h"
#include "platform/win/MessageCore.h"
#include "platform/win/SystemSettings.h"
#include "version3/Bridge/Bridge.Desktop.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.StringsUtils.h"
#include "version3/NUX/NUX.SysUtils.h"
#include "version3/NUX/NUX.Threading.h"

namespace v3 {

// Puts icons into the notification area and turns the shell's callbacks into component events.
// Property changes run through UpdateVisibility or UpdateIcon to NotifyShell, which refills
// FIconData before it calls the shell. Callbacks come back through the message window to one
// handler shared by the icons, which finds the icon by its identity number and calls its Handle
// method. The first icon creates that handler and the last one frees it. While OnDblClick is
// assigned, a left click waits for a timer, so that a double click does not raise Click as well.
IMPLEMENT_CLASS(TNUXTrayIcon, [](TClassBuilder<TNUXTrayIcon>& c) {
    using T = TNUXTrayIcon;
    c.Property(u"Enabled", &T::Enabled, &T::SetEnabled).Default(false);
    c.Property(u"Hint", &T::Hint, &T::SetHint);
    c.Property(u"Icon", &T::Icon, &T::SetIcon);
    c.Property(u"IconVisible", &T::IconVisible, &T::SetIconVisible).Default(false);
    c.Property(u"PopupMenu", &T::PopupMenu, &T::SetPopupMenu);
    c.Property(u"OnBallonHintClick", &T::OnBallonHintClick);
    c.Property(u"OnClick", &T::OnClick);
    c.Property(u"OnDblClick", &T::OnDblClick);
    c.Property(u"OnMouseDown", &T::OnMouseDown);
    c.Property(u"OnMouseEnter", &T::OnMouseEnter);
    c.Property(u"OnMouseExit", &T::OnMouseExit);
    c.Property(u"OnMouseMove", &T::OnMouseMove);
    c.Property(u"OnMouseUp", &T::OnMouseUp);
    c.Implements<INUXMouseTracking>();
})
IMPLEMENT_CLASS(TNUXTrayIconHandler)

namespace {

// One less than the szTip, szInfo and szInfoTitle buffers of 128, 256 and 64 characters, which
// leaves room for the closing zero.
inline constexpr Integer TipChars = 127;
inline constexpr Integer InfoChars = 255;
inline constexpr Integer InfoTitleChars = 63;
inline constexpr UINT BalloonTimeout = 20000;

// Main thread only, as the notification area's callbacks are.
TNUXTrayIconHandler* GTrayIconHandler = nullptr;
// Numbers rather than addresses: a pointer cut to 32 bits could name two
// icons alike.
UINT GLastIdentity = 0;

// Maps the bits of GetCurrentShiftState one by one, so held keys and buttons combine: the Ctrl and
// left button bits give ssCtrl and ssLeft together.
TShiftState CurrentShiftState()
{
    const Integer bits = GetCurrentShiftState();
    TShiftState shift;
    const std::pair<Integer, TShiftStateItem> map[] = {
        {NUXShiftStateShift, ssShift}, {NUXShiftStateAlt, ssAlt},     {NUXShiftStateCtrl, ssCtrl},
        {NUXShiftStateLeft, ssLeft},   {NUXShiftStateRight, ssRight}, {NUXShiftStateMiddle, ssMiddle}};
    for (const auto& [bit, item] : map)
        if (bits & bit)
            shift.Include(item);
    return shift;
}

// "&" stands for an accelerator in the tip; three keep one visible.
UnicodeString TipText(const UnicodeString& AHint)
{
    UnicodeString tip;
    for (char16_t c : AHint)
        tip += c == u'&' ? UnicodeString(u"&&&") : UnicodeString(1, c);
    return tip;
}

} // namespace

// Windows gives the same number for the same string throughout a session, so asking again for each
// message still compares equal.
UINT TaskbarCreatedMessage() { return RegisterWindowMessage(u"TaskbarCreated"); }

TNUXTrayIconHandler* TrayIconHandler() { return GTrayIconHandler; }

// --- Tray icon ------------------------------------------------------------------------------------

TNUXTrayIcon::TNUXTrayIcon(TComponent* AOwner) : TComponent(AOwner), FIdentity(++GLastIdentity)
{
    if (!GTrayIconHandler)
        GTrayIconHandler = New<TNUXTrayIconHandler>();
    // Callbacks find an icon through this list, so it must be entered before it can be shown.
    GTrayIconHandler->Add(this);
    FIcon = New<TIcon>();
    FIcon->OnChange = TNotifyEvent(this, &TNUXTrayIcon::IconChanged);
    FDoubleClickTimer = New<TNUXTimer>(nullptr);
    FDoubleClickTimer->SetEnabled(false);
    // The system's double click time, so the timer runs out about when Windows stops taking a
    // second press for a double click.
    FDoubleClickTimer->SetInterval(GetDoubleClickTime());
    FDoubleClickTimer->SetOnTimer(TNotifyEvent(this, &TNUXTrayIcon::DoubleClickTimerHandler));
}

TNUXTrayIcon::~TNUXTrayIcon()
{
    // Comes first, so that a HandleMouseUp still running further up the stack sees through its
    // link that the icon is gone.
    ObjectLinks()->Release(this);
    // Takes the icon out of the notification area. NotifyShell still reads FIcon and the message
    // window here, so this has to precede the frees below.
    SetEnabled(false);
    FDoubleClickTimer->SetEnabled(false);
    MouseTrackingRemove(this);
    GTrayIconHandler->Remove(this);
    if (GTrayIconHandler->Count() == 0)
        FreeAndNil(GTrayIconHandler);
    Free(FDoubleClickTimer);
    Free(FIcon);
}

void TNUXTrayIcon::SetEnabled(bool AValue)
{
    if (FEnabled != AValue) {
        FEnabled = AValue;
        UpdateVisibility();
    }
}

void TNUXTrayIcon::SetIconVisible(bool AValue)
{
    if (FIconVisible != AValue) {
        FIconVisible = AValue;
        UpdateVisibility();
    }
}

void TNUXTrayIcon::SetHint(const UnicodeString& AValue)
{
    if (FHint != AValue) {
        FHint = AValue;
        UpdateIcon();
    }
}

// The icon is shown while both switches are on; turning either one off removes it, and the order
// in which they are set does not matter.
void TNUXTrayIcon::UpdateVisibility() { SetAdded(FIconVisible && FEnabled); }

void TNUXTrayIcon::SetAdded(bool AValue)
{
    // FAdded remembers what the shell was last told, so a repeated request sends no second NIM_ADD
    // or NIM_DELETE.
    if (FAdded != AValue) {
        FAdded = AValue;
        NotifyShell(AValue ? NIM_ADD : NIM_DELETE);
    }
}

void TNUXTrayIcon::UpdateIcon()
{
    // Without an added icon there is nothing to modify; a hint set earlier goes out with the next
    // NIM_ADD, since the data is rebuilt for each call.
    if (FAdded)
        NotifyShell(NIM_MODIFY);
}

void TNUXTrayIcon::UpdateIconData()
{
    // Starting from zeros also drops the NIF_INFO flag and texts of an earlier balloon, which a
    // later hint change would otherwise send again.
    FIconData = {};
    FIconData.cbSize = TrayIconDataSize;
    FIconData.hWnd = MessageWindow() ? MessageWindow()->Handle() : 0;
    // The shell knows the icon by window and number together, and sends this number back as WParam
    // of the callback.
    FIconData.uID = FIdentity;
    FIconData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    FIconData.uCallbackMessage = TrayIconCallbackMessage;
    FIconData.hIcon = FIcon->Handle();
    // The cut comes after the ampersands are tripled, so each "&" in the hint uses three of the
    // 127 characters.
    WideCopyToBuffer(FIconData.szTip, TipText(FHint), TipChars);
    FIconData.uVersion = BalloonTimeout; // the place of uTimeout
}

void TNUXTrayIcon::NotifyShell(DWORD AMessage)
{
    if (IsDesigning(this))
        return;
    UpdateIconData();
    Shell_NotifyIconW(AMessage, &FIconData);
}

void TNUXTrayIcon::BalloonHint(const UnicodeString& ATitle, const UnicodeString& AText, Integer AIconKind)
{
    // A balloon hangs on an icon that is already shown; a request made before that is dropped, not
    // kept for later.
    if (!FAdded || IsDesigning(this))
        return;
    UpdateIconData();
    FIconData.uFlags |= NIF_INFO;
    WideCopyToBuffer(FIconData.szInfo, AText, InfoChars);
    WideCopyToBuffer(FIconData.szInfoTitle, ATitle, InfoTitleChars);
    // Kinds out of range go to the nearest end instead of reaching the shell as unknown flags.
    FIconData.dwInfoFlags = DWORD(std::clamp(AIconKind, TrayBalloonNone, TrayBalloonError));
    Shell_NotifyIconW(NIM_MODIFY, &FIconData);
}

void TNUXTrayIcon::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    // The menu belongs to someone else and may be freed first; clearing the pointer keeps
    // PopupAtCursor from using it.
    if (Operation == opRemove && AComponent == FPopupMenu)
        FPopupMenu = nullptr;
}

void TNUXTrayIcon::Click()
{
    if (OnClick)
        OnClick(this);
}

void TNUXTrayIcon::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

void TNUXTrayIcon::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    if (OnMouseDown)
        OnMouseDown(this, Button, Shift, X, Y);
}

void TNUXTrayIcon::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    if (OnMouseMove)
        OnMouseMove(this, Shift, X, Y);
}

void TNUXTrayIcon::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    if (OnMouseUp)
        OnMouseUp(this, Button, Shift, X, Y);
}

// The pointer counts as over the icon while it rests where the last move callback saw it. With the
// last callback at (1900, 1060) and the cursor now at (1850, 1000), the answer is false.
bool TNUXTrayIcon::IsMouseAtControl() { return MouseCursorPos() == FLastMousePoint; }

void TNUXTrayIcon::MouseEnter()
{
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TNUXTrayIcon::MouseLeave()
{
    if (OnMouseExit)
        OnMouseExit(this);
}

void TNUXTrayIcon::HandleMouseMove(TShiftState Shift, const TPoint& P)
{
    FLastMousePoint = P;
    GetMouseTracking()->Add(this);
    MouseMove(Shift, P.X, P.Y);
}

void TNUXTrayIcon::HandleMouseDown(TMouseButton Button, TShiftState Shift, const TPoint& P)
{
    MouseDown(Button, Shift, P.X, P.Y);
    if (Button == mbRight) {
        PopupAtCursor();
    } else if (Button == mbLeft) {
        // A new press opens a new sequence. With OnDblClick assigned the timer decides it;
        // without, HandleMouseUp raises Click at once and the count is not needed.
        FSequenceDecided = false;
        FDoubleClickTimer->SetEnabled(bool(OnDblClick));
        if (FDoubleClickTimer->Enabled())
            FClickCount = 0;
    }
}

void TNUXTrayIcon::HandleMouseUp(TMouseButton Button, TShiftState Shift, const TPoint& P)
{
    // A handler may free the icon.
    TNUXObjectLink* link = ObjectLinks()->Add(this);
    try {
        // The release that follows a double click arrives with the sequence already decided and
        // must not count as another click.
        if (Button == mbLeft && !FSequenceDecided) {
            if (FDoubleClickTimer->Enabled())
                ++FClickCount;
            else
                Click();
        }
        // The link stops naming this icon once its destructor has run, so no member may be touched
        // before this test.
        if (link->Component() == this)
            MouseUp(Button, Shift, P.X, P.Y);
    } catch (...) {
        ObjectLinks()->Remove(link);
        throw;
    }
    ObjectLinks()->Remove(link);
}

// The messages of a double click are down, up, double click, up. The first release left the count
// at 1; setting 2 and calling the timer's handler directly raises DblClick without waiting.
void TNUXTrayIcon::HandleDoubleClick()
{
    FClickCount = 2;
    DoubleClickTimerHandler(nullptr);
}

void TNUXTrayIcon::DoubleClickTimerHandler(TObject*)
{
    // Set before the events, and the timer stopped, so the sequence is settled once. A count of 1
    // gives Click, 2 gives DblClick, and 0, with the button not yet released, gives nothing.
    FSequenceDecided = true;
    FDoubleClickTimer->SetEnabled(false);
    if (FClickCount == 1)
        Click();
    else if (FClickCount > 1)
        DblClick();
}

void TNUXTrayIcon::PopupAtCursor()
{
    POINT p{};
    if (!FPopupMenu || !FPopupMenu->AutoPopup() || !GetCursorPos(&p))
        return;
    // Windows closes a tray menu on a click elsewhere only if its owner is the foreground window.
    // The WM_NULL posted after Popup belongs to the same known routine.
    SetForegroundWindow(TNUXAppUtils::GetHandle());
    Application->ProcessMessages();
    FPopupMenu->SetPopupComponent(this);
    FPopupMenu->Popup(p.x, p.y);
    if (auto* owner = dynamic_cast<TWinControl*>(Owner()))
        PostMessage(owner->Handle(), WM_NULL, 0, 0);
}

// --- Handler --------------------------------------------------------------------------------------

TNUXTrayIconHandler::TNUXTrayIconHandler()
{
    if (MessageWindow())
        MessageWindow()->HandlerAdd(TNUXMessageHandler(this, &TNUXTrayIconHandler::WndProc));
}

TNUXTrayIconHandler::~TNUXTrayIconHandler()
{
    // Must happen before the handler is gone, or the message window would go on calling a freed
    // object.
    if (MessageWindow())
        MessageWindow()->HandlerRemove(TNUXMessageHandler(this, &TNUXTrayIconHandler::WndProc));
}

void TNUXTrayIconHandler::Remove(TNUXTrayIcon* AIcon) { std::erase(FIcons, AIcon); }

bool TNUXTrayIconHandler::Contains(TNUXTrayIcon* AIcon) const
{
    return std::find(FIcons.begin(), FIcons.end(), AIcon) != FIcons.end();
}

TNUXTrayIcon* TNUXTrayIconHandler::Find(UINT AIdentity) const
{
    for (TNUXTrayIcon* icon : FIcons)
        if (icon->FIdentity == AIdentity)
            return icon;
    return nullptr;
}

void TNUXTrayIconHandler::WndProc(TMessage& Message, bool&)
{
    // The notification area tells the icons' window that it appeared.
    if (Message.Msg == TaskbarCreatedMessage()) {
        // Works on a copy, and Contains checks each icon again, because the list may change while
        // icons are being added.
        const std::vector<TNUXTrayIcon*> icons = FIcons;
        for (TNUXTrayIcon* icon : icons)
            if (Contains(icon)) {
                // The new taskbar knows none of the icons. Without this reset SetAdded would see
                // no change and send no NIM_ADD; icons that are switched off stay out.
                icon->FAdded = false;
                icon->UpdateVisibility();
            }
        return;
    }
    if (Message.Msg != TrayIconCallbackMessage)
        return;
    // A callback may still be waiting when its icon is destroyed; its number then finds nothing
    // and the message is ignored.
    TNUXTrayIcon* icon = Find(UINT(Message.WParam));
    if (!icon)
        return;
    const TShiftState shift = CurrentShiftState();
    const TPoint p = MouseCursorPos();
    // LParam carries the mouse message itself and no position, so the point and shift state were
    // read from the system above.
    switch (Message.LParam) {
    case WM_MOUSEMOVE: icon->HandleMouseMove(shift, p); break;
    case WM_LBUTTONDOWN: icon->HandleMouseDown(mbLeft, shift, p); break;
    case WM_LBUTTONUP: icon->HandleMouseUp(mbLeft, shift, p); break;
    case WM_LBUTTONDBLCLK: icon->HandleDoubleClick(); break;
    case WM_RBUTTONDOWN: icon->HandleMouseDown(mbRight, shift, p); break;
    case WM_RBUTTONUP: icon->HandleMouseUp(mbRight, shift, p); break;
    case WM_MBUTTONDOWN: icon->HandleMouseDown(mbMiddle, shift, p); break;
    case WM_MBUTTONUP: icon->HandleMouseUp(mbMiddle, shift, p); break;
    case NIN_BALLOONUSERCLICK:
        if (icon->OnBallonHintClick)
            icon->OnBallonHintClick(icon);
        break;
    default: break;
    }
}

} // namespace v3
