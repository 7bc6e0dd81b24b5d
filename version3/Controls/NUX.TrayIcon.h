#pragma once
// One icon in the desktop's notification area: tooltip, balloon tips,
// clicks told from double clicks, hover events and a context menu. All icons
// of the process share one handler on the library's message window, which
// also adds them again when a notification area appears.
#include <vector>

#include "platform/classes/Component.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Menus.h"
#include "platform/win/DesktopServices.h"
#include "version3/Controls/NUX.Controls.h"
#include "version3/NUX/NUX.Threading.Timers.h"

namespace v3 {

// The callback message of the icons (WM_USER + 1024).
inline constexpr UINT TrayIconCallbackMessage = 0x0800;
// The record's size up to guidItem.
inline constexpr DWORD TrayIconDataSize = 936;

// Balloon icon kinds.
inline constexpr Integer TrayBalloonNone = 0;
inline constexpr Integer TrayBalloonInfo = 1;
inline constexpr Integer TrayBalloonWarning = 2;
inline constexpr Integer TrayBalloonError = 3;

class TNUXTrayIcon : public TComponent, public virtual INUXMouseTracking {
    DECLARE_CLASS(TNUXTrayIcon, TComponent)
public:
    explicit TNUXTrayIcon(TComponent* AOwner);
    ~TNUXTrayIcon() override;

    // Only on an added icon outside design mode; AIconKind 0 to 3.
    void BalloonHint(const UnicodeString& ATitle, const UnicodeString& AText, Integer AIconKind);
    // The popup menu at the cursor, when there is one that pops up by itself.
    void PopupAtCursor();

    // INUXMouseTracking: the cursor still stands where the area last saw it.
    bool IsMouseAtControl() override;
    void MouseEnter() override;
    void MouseLeave() override;

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool AValue);
    const UnicodeString& Hint() const { return FHint; }
    void SetHint(const UnicodeString& AValue);
    TIcon* Icon() const { return FIcon; }
    void SetIcon(TIcon* AValue) { FIcon->Assign(AValue); }
    bool IconVisible() const { return FIconVisible; }
    void SetIconVisible(bool AValue);
    TPopupMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* AValue) { FPopupMenu = AValue; }
    // Registered with the notification area.
    bool Added() const { return FAdded; }
    // The icon's number in the notification area; unique in the process.
    UINT Identity() const { return FIdentity; }
    const NOTIFYICONDATAW& IconData() const { return FIconData; }

    TNotifyEvent OnBallonHintClick;
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseExit;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;

protected:
    virtual void Click();
    virtual void DblClick();
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    virtual void MouseMove(TShiftState Shift, Integer X, Integer Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);

    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TNUXTrayIconHandler;

    void DoubleClickTimerHandler(TObject*);
    void HandleMouseDown(TMouseButton Button, TShiftState Shift, const TPoint& P);
    void HandleMouseMove(TShiftState Shift, const TPoint& P);
    void HandleMouseUp(TMouseButton Button, TShiftState Shift, const TPoint& P);
    void HandleDoubleClick();
    void IconChanged(TObject*) { UpdateIcon(); }
    void NotifyShell(DWORD AMessage);
    void SetAdded(bool AValue);
    void UpdateIcon();
    void UpdateIconData();
    void UpdateVisibility();

    Integer FClickCount = 0;
    bool FSequenceDecided = false;
    TNUXTimer* FDoubleClickTimer = nullptr;
    bool FEnabled = false;
    UnicodeString FHint;
    TIcon* FIcon = nullptr;
    NOTIFYICONDATAW FIconData{};
    bool FIconVisible = false;
    TPoint FLastMousePoint{-1, -1};
    TPopupMenu* FPopupMenu = nullptr;
    bool FAdded = false;
    UINT FIdentity = 0;
};

// The icons' callbacks from the message window. Lives from the first icon
// to the last.
class TNUXTrayIconHandler : public TObject {
    DECLARE_CLASS(TNUXTrayIconHandler, TObject)
public:
    TNUXTrayIconHandler();
    ~TNUXTrayIconHandler() override;

    void Add(TNUXTrayIcon* AIcon) { FIcons.push_back(AIcon); }
    void Remove(TNUXTrayIcon* AIcon);
    bool Contains(TNUXTrayIcon* AIcon) const;
    Integer Count() const { return Integer(FIcons.size()); }

private:
    TNUXTrayIcon* Find(UINT AIdentity) const;
    void WndProc(TMessage& Message, bool& AHandled);

    std::vector<TNUXTrayIcon*> FIcons;
};

// Nil while there is no tray icon.
TNUXTrayIconHandler* TrayIconHandler();
// "TaskbarCreated".
UINT TaskbarCreatedMessage();

} // namespace v3
