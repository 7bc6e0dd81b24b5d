#pragma once
// An icon with a tooltip in the taskbar's notification area: balloon tips,
// the shell's mouse notifications as click, double-click, enter, leave and
// mouse events, its popup menu on a right click, and coming back when the
// taskbar is recreated. Without a notification area on the desktop nothing
// shows, while the component keeps its state and handles the notifications
// its window is sent; it adds its icon when one appears ("TaskbarCreated").
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.Classes.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "platform/classes/Units.h"
#include "platform/vcl/Menus.h"
#include "platform/win/DesktopServices.h"

// Start-up registers the "TaskbarCreated" message.
extern const TUnit NUXUITrayIconUnit;

DECLARE_ENUM(TNUXTrayBalloonIcon, bitNone, bitInfo, bitWarning, bitError)

// The shell's callback message to the icon's window.
inline constexpr UINT WM_NUX_TRAYICON_CALLBACK = 2048;
// Zero until the unit has started.
UINT TaskbarCreatedMessage();

class TNUXTrayIcon : public TNUXComponent, public virtual INUXMouseTracking, public virtual INUXScaleFactor {
    DECLARE_CLASS(TNUXTrayIcon, TNUXComponent)
public:
    // Its hidden window needs the main thread.
    explicit TNUXTrayIcon(TComponent* AOwner);
    ~TNUXTrayIcon() override;
    void BeforeDestruction() override;

    void BalloonHint(const UnicodeString& ATitle, const UnicodeString& AText, TNUXTrayBalloonIcon AIconType);
    void PopupAtCursor();

    // INUXMouseTracking: the cursor is where the last move was reported.
    bool IsMouseAtControl() override;
    void MouseEnter() override;
    void MouseLeave() override;
    // INUXScaleFactor: the system's.
    TNUXScaleFactor* GetScaleFactor() override;

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool AValue);
    HWND Handle() const { return FHandle; }
    const UnicodeString& Hint() const { return FHint; }
    void SetHint(const UnicodeString& AValue);
    TIcon* Icon() const { return FIcon; }
    void SetIcon(TIcon* AValue) { FIcon->Assign(AValue); }
    // The structure as last sent to the shell.
    const NOTIFYICONDATAW& IconData() const { return FIconData; }
    bool IconVisible() const { return FIconVisible; }
    void SetIconVisible(bool AValue);
    const UnicodeString& ID() const { return FID; }
    void SetID(const UnicodeString& AValue);
    TPopupMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* AValue);
    // Whether the icon is in the notification area.
    bool Visible() const { return FVisible; }
    bool WantDoubleClicks() const { return FWantDoubleClicks; }
    void SetWantDoubleClicks(bool AValue) { FWantDoubleClicks = AValue; }

    const TNotifyEvent& OnBallonHintClick() const { return FOnBallonHintClick; }
    void SetOnBallonHintClick(const TNotifyEvent& e) { FOnBallonHintClick = e; }
    const TNotifyEvent& OnClick() const { return FOnClick; }
    void SetOnClick(const TNotifyEvent& e) { FOnClick = e; }
    const TNotifyEvent& OnDblClick() const { return FOnDblClick; }
    void SetOnDblClick(const TNotifyEvent& e) { FOnDblClick = e; }
    const TMouseEvent& OnMouseDown() const { return FOnMouseDown; }
    void SetOnMouseDown(const TMouseEvent& e) { FOnMouseDown = e; }
    const TNotifyEvent& OnMouseEnter() const { return FOnMouseEnter; }
    void SetOnMouseEnter(const TNotifyEvent& e) { FOnMouseEnter = e; }
    const TNotifyEvent& OnMouseExit() const { return FOnMouseExit; }
    void SetOnMouseExit(const TNotifyEvent& e) { FOnMouseExit = e; }
    const TMouseMoveEvent& OnMouseMove() const { return FOnMouseMove; }
    void SetOnMouseMove(const TMouseMoveEvent& e) { FOnMouseMove = e; }
    const TMouseEvent& OnMouseUp() const { return FOnMouseUp; }
    void SetOnMouseUp(const TMouseEvent& e) { FOnMouseUp = e; }

protected:
    virtual void Click();
    virtual void DblClick();
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    virtual void MouseMove(TShiftState Shift, Integer X, Integer Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    // Builds the structure and sends the command; the answer is ignored.
    virtual void NotifyShell(DWORD AMessage, UINT AExtraFlags = 0);

    void Notification(TComponent* AComponent, TOperation Operation) override;

    NOTIFYICONDATAW FIconData;

private:
    void BuildIconData();
    void ClickTimerHandler(TObject* Sender);
    void IconChanged(TObject* Sender);
    void MouseButtonUp(TMouseButton AButton, TShiftState AShift, const TPoint& P);
    void UpdateIcon();
    void UpdateVisibility();
    void WndProc(TMessage& Message);

    TNUXTimer* FClickTimer = nullptr;
    Integer FClickCount = 0;
    bool* FDestroyedFlag = nullptr;
    bool FEnabled = false;
    HWND FHandle = 0;
    UnicodeString FHint;
    TIcon* FIcon = nullptr;
    bool FIconVisible = false;
    UnicodeString FID;
    TPoint FLastMousePos;
    TPopupMenu* FPopupMenu = nullptr;
    bool FVisible = false;
    bool FWantDoubleClicks = true;
    TNotifyEvent FOnBallonHintClick;
    TNotifyEvent FOnClick;
    TNotifyEvent FOnDblClick;
    TMouseEvent FOnMouseDown;
    TNotifyEvent FOnMouseEnter;
    TNotifyEvent FOnMouseExit;
    TMouseMoveEvent FOnMouseMove;
    TMouseEvent FOnMouseUp;
};
