/*
 * Keeps one icon in the Windows notification area in step with a component's properties and turns
 * the shell's callback messages into component events. Property setters funnel into
 * UpdateVisibility, which adds or deletes the icon, or UpdateIcon, which modifies it; both rebuild
 * FIconData and send it through NotifyShell. In the other direction a hidden window receives the
 * callbacks, and WndProc sorts them into mouse, click and balloon events. FVisible links the two
 * halves: it records the state last requested, so repeated requests send nothing. At design time
 * that state is tracked but the shell is not called.
 */
#include "NUX/Controls/NUX.UI.TrayIcon.h"

#include <algorithm>

#include "NUX/Base/NUX.Hashes.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Graphics/NUX.Utils.DPIAware.h"
#include "NUX/UI/NUX.Utils.Desktop.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Input.h"
#include "platform/win/MessageCore.h"
#include "platform/win/SystemSettings.h"

// The Default values repeat the field initialisers in the class declaration; change the two
// together.
IMPLEMENT_CLASS(TNUXTrayIcon, [](TClassBuilder<TNUXTrayIcon>& c) {
    using T = TNUXTrayIcon;
    c.Property(u"Enabled", &T::Enabled, &T::SetEnabled).Default(false);
    c.Property(u"Hint", &T::Hint, &T::SetHint);
    c.Property(u"Icon", &T::Icon, &T::SetIcon);
    c.Property(u"IconVisible", &T::IconVisible, &T::SetIconVisible).Default(false);
    c.Property(u"ID", &T::ID, &T::SetID);
    c.Property(u"PopupMenu", &T::PopupMenu, &T::SetPopupMenu);
    c.Property(u"OnBallonHintClick", &T::FOnBallonHintClick);
    c.Property(u"OnClick", &T::FOnClick);
    c.Property(u"OnDblClick", &T::FOnDblClick);
    c.Property(u"OnMouseDown", &T::FOnMouseDown);
    c.Property(u"OnMouseEnter", &T::FOnMouseEnter);
    c.Property(u"OnMouseExit", &T::FOnMouseExit);
    c.Property(u"OnMouseMove", &T::FOnMouseMove);
    c.Property(u"OnMouseUp", &T::FOnMouseUp);
    c.Property(u"WantDoubleClicks", &T::WantDoubleClicks, &T::SetWantDoubleClicks).Default(true).Public();
    c.Implements<INUXMouseTracking, INUXScaleFactor>();
})

namespace {

UINT GTaskbarCreated = 0;

constexpr size_t MaxTipLength = 127;
constexpr size_t MaxInfoLength = 255;
constexpr size_t MaxInfoTitleLength = 63;

// The buffers are zero-filled, so a copy of at most AMax characters stays
// terminated.
template <size_t N>
void CopyText(char16_t (&ATarget)[N], const UnicodeString& AText, size_t AMax)
{
    std::fill(std::begin(ATarget), std::end(ATarget), u'\0');
    // The text is cut without notice: a 300-character balloon text with AMax 255 keeps its first
    // 255. N - 1 also caps the copy should AMax ever exceed the buffer.
    std::copy_n(AText.begin(), std::min({AText.size(), AMax, N - 1}), ATarget);
}

// Triples each ampersand, so "A & B" becomes "A &&& B", 7 characters instead of 5. This runs
// before CopyText cuts the tip, so the added characters count towards MaxTipLength.
UnicodeString EscapeTip(const UnicodeString& AHint)
{
    UnicodeString result;
    result.reserve(AHint.size());
    for (char16_t ch : AHint) {
        if (ch == u'&')
            result += u"&&&";
        else
            result += ch;
    }
    return result;
}

} // namespace

// The message number is assigned by the system at run time, hence a variable rather than a
// constant. Zero means not registered, and WndProc tests for that before comparing.
const TUnit NUXUITrayIconUnit{"NUX.UI.TrayIcon", [] { GTaskbarCreated = RegisterWindowMessage(u"TaskbarCreated"); },
                              [] { GTaskbarCreated = 0; }};

UINT TaskbarCreatedMessage()
{
    return GTaskbarCreated;
}

TNUXTrayIcon::TNUXTrayIcon(TComponent* AOwner) : TNUXComponent(AOwner)
{
    FIcon = New<TIcon>();
    FIcon->OnChange = TNotifyEvent(this, &TNUXTrayIcon::IconChanged);
    FClickTimer = New<TNUXTimer>(nullptr);
    FClickTimer->SetEnabled(false);
    FClickTimer->SetInterval(GetDoubleClickTime());
    FClickTimer->SetOnTimer(TNotifyEvent(this, &TNUXTrayIcon::ClickTimerHandler));
    // The window comes last because WndProc reaches the timer through button messages, so the
    // timer must already exist.
    FHandle = WndCreate(ClassName(), UnicodeString(), [this](TMessage& m) { WndProc(m); });
}

TNUXTrayIcon::~TNUXTrayIcon()
{
    // Set while MouseButtonUp is on the stack: the flag is a local of that call and tells it not
    // to touch the members again.
    if (FDestroyedFlag)
        *FDestroyedFlag = true;
    Free(FClickTimer);
    Free(FIcon);
    WndFree(FHandle);
}

void TNUXTrayIcon::BeforeDestruction()
{
    // Deleting the icon here, not in the destructor, means BuildIconData can still read the icon
    // and window handles, which the destructor releases.
    SetEnabled(false);
    FClickTimer->SetEnabled(false);
    // The tracker was given a pointer to this component on mouse moves, so it must drop it before
    // the object goes.
    if (TNUXMouseTracking* tracking = detail::MouseTrackingIfExists())
        tracking->Remove(this);
    TNUXComponent::BeforeDestruction();
}

TNUXScaleFactor* TNUXTrayIcon::GetScaleFactor()
{
    return SystemScaleFactor();
}

// --- Properties -------------------------------------------------------------------------------------

void TNUXTrayIcon::SetEnabled(bool AValue)
{
    if (FEnabled == AValue)
        return;
    FEnabled = AValue;
    UpdateVisibility();
}

void TNUXTrayIcon::SetIconVisible(bool AValue)
{
    if (FIconVisible == AValue)
        return;
    FIconVisible = AValue;
    UpdateVisibility();
}

void TNUXTrayIcon::SetHint(const UnicodeString& AValue)
{
    if (FHint == AValue)
        return;
    FHint = AValue;
    UpdateIcon();
}

void TNUXTrayIcon::SetID(const UnicodeString& AValue)
{
    if (FID == AValue)
        return;
    FID = AValue;
    UpdateIcon();
}

void TNUXTrayIcon::SetPopupMenu(TPopupMenu* AValue)
{
    UpdateComponentReference(FPopupMenu, this, AValue);
}

void TNUXTrayIcon::Notification(TComponent* AComponent, TOperation Operation)
{
    TNUXComponent::Notification(AComponent, Operation);
    // Clears the pointer when the menu is destroyed first, so a later right click finds no menu
    // instead of a dangling one.
    if (Operation == opRemove && AComponent == FPopupMenu)
        FPopupMenu = nullptr;
}

void TNUXTrayIcon::IconChanged(TObject* Sender)
{
    UpdateIcon();
}

// --- Shell ------------------------------------------------------------------------------------------------

void TNUXTrayIcon::BuildIconData()
{
    // Starting from an empty structure keeps the text and NIF_INFO flag of an earlier balloon from
    // being sent again with the next hint or icon change.
    FIconData = NOTIFYICONDATAW{};
    FIconData.cbSize = IsWinVistaOrLater ? 956 : 936;
    FIconData.hIcon = FIcon->Handle();
    FIconData.hWnd = FHandle;
    FIconData.uCallbackMessage = WM_NUX_TRAYICON_CALLBACK;
    FIconData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    FIconData.uVersion = IsWinVistaOrLater ? 4 : 3;
    // The ID string is hashed, so the same text gives the same identity in every run. From Windows
    // 7 on, the 16-byte MD5 digest fills the GUID; older systems get a CRC32 in uID. With an empty
    // ID, uID stays 0 and no GUID is flagged.
    if (!FID.empty()) {
        const RawByteString bytes = StringToUtf8(FID);
        if (IsWin7OrLater) {
            TNUXHashMD5::TState state;
            TNUXHashMD5::Initialize(state);
            TNUXHashMD5::Update(state, bytes.data(), NativeInt(bytes.size()));
            TNUXHashMD5::TDigest digest;
            TNUXHashMD5::Finalize(state, digest);
            static_assert(sizeof(TGUID) == sizeof(digest));
            std::memcpy(&FIconData.guidItem, digest.data(), digest.size());
            FIconData.uFlags |= NIF_GUID;
        } else {
            TNUXHashCRC32::TState state;
            TNUXHashCRC32::Initialize(state);
            TNUXHashCRC32::Update(state, bytes.data(), NativeInt(bytes.size()));
            FIconData.uID = state.Value;
        }
    }
    CopyText(FIconData.szTip, EscapeTip(FHint), MaxTipLength);
}

void TNUXTrayIcon::NotifyShell(DWORD AMessage, UINT AExtraFlags)
{
    FIconData.uFlags |= AExtraFlags;
    Shell_NotifyIconW(AMessage, &FIconData);
}

void TNUXTrayIcon::UpdateVisibility()
{
    const bool visible = FIconVisible && FEnabled;
    if (visible == FVisible)
        return;
    // Stored before the shell is called and whatever it answers. If no taskbar exists yet, the
    // "TaskbarCreated" branch in WndProc resets it and tries again.
    FVisible = visible;
    if (ComponentState().Contains(csDesigning))
        return;
    BuildIconData();
    NotifyShell(visible ? NIM_ADD : NIM_DELETE);
}

void TNUXTrayIcon::UpdateIcon()
{
    if (!FVisible || ComponentState().Contains(csDesigning))
        return;
    BuildIconData();
    NotifyShell(NIM_MODIFY);
}

void TNUXTrayIcon::BalloonHint(const UnicodeString& ATitle, const UnicodeString& AText,
                               TNUXTrayBalloonIcon AIconType)
{
    if (!FVisible || ComponentState().Contains(csDesigning))
        return;
    BuildIconData();
    CopyText(FIconData.szInfo, AText, MaxInfoLength);
    CopyText(FIconData.szInfoTitle, ATitle, MaxInfoTitleLength);
    FIconData.dwInfoFlags = DWORD(AIconType);
    NotifyShell(NIM_MODIFY, NIF_INFO);
}

void TNUXTrayIcon::PopupAtCursor()
{
    if (!FPopupMenu || !FPopupMenu->AutoPopup())
        return;
    const TPoint p = MouseCursorPos();
    // A position of (-1, -1) is taken as no cursor position, and no menu opens.
    if (p.X == -1 && p.Y == -1)
        return;
    // Windows closes a notification area menu on a click elsewhere only if the program's window
    // was in the foreground when it opened.
    SetForegroundWindow(Application->Handle());
    Application->ProcessMessages();
    FPopupMenu->SetPopupComponent(this);
    FPopupMenu->Popup(p.X, p.Y);
    if (auto* owner = dynamic_cast<TWinControl*>(Owner()))
        PostMessage(owner->Handle(), WM_NULL, 0, 0);
}

// --- The hidden window ----------------------------------------------------------------------------------

void TNUXTrayIcon::WndProc(TMessage& Message)
{
    // Handlers may free the component; the default processing needs only the handle.
    const HWND handle = FHandle;
    if (GTaskbarCreated != 0 && Message.Msg == GTaskbarCreated) {
        // A new taskbar starts without the icon. Without this reset UpdateVisibility would see no
        // change and return; with it the icon is added again, unless it is disabled or hidden.
        FVisible = false;
        UpdateVisibility();
    } else if (Message.Msg == WM_NUX_TRAYICON_CALLBACK) {
        const TPoint p = MouseCursorPos();
        const TShiftState shift = KeyboardStateToShiftState();
        switch (UINT(Message.LParam)) {
        case WM_MOUSEMOVE:
            // Recorded before tracking starts, since IsMouseAtControl compares the cursor with
            // this point. Once the cursor has moved on without a new notification, the two differ
            // and the mouse counts as gone.
            FLastMousePos = p;
            GetMouseTracking()->Add(this);
            MouseMove(shift, p.X, p.Y);
            break;
        case WM_LBUTTONDOWN: MouseDown(mbLeft, shift, p.X, p.Y); break;
        case WM_RBUTTONDOWN: MouseDown(mbRight, shift, p.X, p.Y); break;
        case WM_MBUTTONDOWN: MouseDown(mbMiddle, shift, p.X, p.Y); break;
        case WM_LBUTTONUP: MouseButtonUp(mbLeft, shift, p); break;
        case WM_RBUTTONUP: MouseButtonUp(mbRight, shift, p); break;
        case WM_MBUTTONUP: MouseButtonUp(mbMiddle, shift, p); break;
        case NIN_BALLOONUSERCLICK: FOnBallonHintClick(this); break;
        }
    }
    WndDefaultProc(handle, Message);
}

// A handler may free the component: later steps run only while it exists.
void TNUXTrayIcon::MouseButtonUp(TMouseButton AButton, TShiftState AShift, const TPoint& P)
{
    bool destroyed = false;
    // Calls can nest, for example when a click handler or the popup menu runs its own message
    // loop. The destructor sets only the innermost flag, so each call keeps the outer pointer and
    // passes the news on through alive().
    bool* outer = std::exchange(FDestroyedFlag, &destroyed);
    auto alive = [&] {
        if (destroyed) {
            if (outer)
                *outer = true;
            return false;
        }
        return true;
    };
    if (AButton == mbLeft) {
        // With a double-click handler the click is held back until the timer fires. With an
        // interval of 500 ms, releases at 0 and 200 ms count to 2 and give one DblClick at about
        // 500 ms; a single release gives Click at that time. Otherwise Click runs at once.
        if (FOnDblClick && FWantDoubleClicks) {
            if (!FClickTimer->Enabled()) {
                FClickCount = 0;
                FClickTimer->SetEnabled(true);
            }
            ++FClickCount;
        } else {
            Click();
        }
    } else if (AButton == mbRight) {
        PopupAtCursor();
    }
    if (!alive())
        return;
    MouseUp(AButton, AShift, P.X, P.Y);
    // MouseUp may free the component too, so the member is written back only after a second check.
    if (alive())
        FDestroyedFlag = outer;
}

void TNUXTrayIcon::ClickTimerHandler(TObject* Sender)
{
    // Stopped first, making the timer one-shot. The handlers below may free the component, and
    // nothing here touches a member after they return. Three or more releases in one interval
    // still give a single DblClick.
    FClickTimer->SetEnabled(false);
    if (FClickCount == 1)
        Click();
    else if (FClickCount > 1)
        DblClick();
}

// --- Events ----------------------------------------------------------------------------------------------

void TNUXTrayIcon::Click()
{
    FOnClick(this);
}

void TNUXTrayIcon::DblClick()
{
    // Tested again because the option may have been switched off while the timer was running.
    if (FWantDoubleClicks)
        FOnDblClick(this);
}

void TNUXTrayIcon::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    FOnMouseDown(this, Button, Shift, X, Y);
}

void TNUXTrayIcon::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    FOnMouseMove(this, Shift, X, Y);
}

void TNUXTrayIcon::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    FOnMouseUp(this, Button, Shift, X, Y);
}

bool TNUXTrayIcon::IsMouseAtControl()
{
    return MouseCursorPos() == FLastMousePos;
}

void TNUXTrayIcon::MouseEnter()
{
    FOnMouseEnter(this);
}

void TNUXTrayIcon::MouseLeave()
{
    FOnMouseExit(this);
}
