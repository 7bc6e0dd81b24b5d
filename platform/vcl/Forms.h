#pragma once
// The class library's forms, the application and the screen.
//
// A form is a top-level window control: its window is owned by the main
// form's window (or the application's hidden window), and it keeps track of
// the control that has the focus inside it. The screen lists the forms in the
// order they were last active (the active one first), the monitors and the
// cursors. The application runs the message loop: keys go to the focused
// control first (CN_KEYDOWN, then CM_DIALOGKEY to its form), idle time
// updates actions and hints, modal forms run a loop of their own.
#include <functional>
#include <vector>

#include "platform/classes/Strings.h"
#include "platform/classes/Units.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/HintWindow.h"

class TForm;
class TCustomForm;
class TMonitor;
class TApplicationEvents;

DECLARE_ENUM(TFormBorderStyle, bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin)
DECLARE_ENUM(TBorderIcon, biSystemMenu, biMinimize, biMaximize, biHelp)
using TBorderIcons = TSet<TBorderIcon>;
DECLARE_ENUM(TFormStyle, fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop)
DECLARE_ENUM(TPosition, poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter,
             poDesktopCenter, poMainFormCenter, poOwnerFormCenter)
DECLARE_ENUM(TDefaultMonitor, dmDesktop, dmPrimary, dmMainForm, dmActiveForm)
DECLARE_ENUM(TWindowState, wsNormal, wsMinimized, wsMaximized)
DECLARE_ENUM(TCloseAction, caNone, caHide, caFree, caMinimize)
DECLARE_ENUM(TFormStateItem, fsCreating, fsVisible, fsShowing, fsModal, fsActivated)
using TFormState = TSet<TFormStateItem>;
DECLARE_ENUM(TMonitorDefaultTo, mdNearest, mdNull, mdPrimary)

using TModalResult = Integer;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;
inline constexpr TModalResult mrClose = 8;
inline constexpr TModalResult mrHelp = 9;
inline constexpr TModalResult mrTryAgain = 10;
inline constexpr TModalResult mrContinue = 11;
inline constexpr TModalResult mrAll = 12;
inline constexpr TModalResult mrNoToAll = 13;
inline constexpr TModalResult mrYesToAll = 14;

using TCloseEvent = TEvent<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = TEvent<void(TObject* Sender, bool& CanClose)>;
using TIdleEvent = TEvent<void(TObject* Sender, bool& Done)>;
using TExceptionEvent = TEvent<void(TObject* Sender, Exception& E)>;
using TShowHintEvent = TEvent<void(UnicodeString& HintStr, bool& CanShow, THintInfo& HintInfo)>;
// Msg is the WM_KEYDOWN or WM_SYSKEYDOWN; Handled keeps it from the form.
using TShortCutEvent = TEvent<void(TMessage& Msg, bool& Handled)>;

inline constexpr const char16_t* SCannotShowModal = u"Cannot make a visible window modal";
inline constexpr const char16_t* SVisibleChanged = u"Cannot change Visible in OnShow or OnHide";
inline constexpr const char16_t* SInvalidHintWindowClass = u"Hint window class must descend from THintWindow";

// --- Forms ---------------------------------------------------------------------

class TCustomForm : public TScrollingWinControl {
    DECLARE_CLASS(TCustomForm, TScrollingWinControl)
public:
    // Reads the form resources of its classes (RCDATA named after each class
    // from TForm's child down) once constructed; without one the form is new.
    explicit TCustomForm(TComponent* AOwner);
    // A form without form resource.
    TCustomForm(TComponent* AOwner, Integer Dummy);
    ~TCustomForm() override;
    void AfterConstruction() override;
    void BeforeDestruction() override;

    // Window.
    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle value);
    TBorderIcons BorderIcons() const { return FBorderIcons; }
    void SetBorderIcons(TBorderIcons value);
    TFormStyle FormStyle() const { return FFormStyle; }
    void SetFormStyle(TFormStyle value);
    // Where the form goes each time it shows (centred on a monitor, the
    // desktop, the main or owner form), on the monitor DefaultMonitor picks.
    TPosition Position() const { return FPosition; }
    void SetPosition(TPosition value) { FPosition = value; }
    TDefaultMonitor DefaultMonitor() const { return FDefaultMonitor; }
    void SetDefaultMonitor(TDefaultMonitor value) { FDefaultMonitor = value; }
    TWindowState WindowState() const;
    void SetWindowState(TWindowState value);
    TFormState FormState() const { return FFormState; }
    bool KeyPreview() const { return FKeyPreview; }
    void SetKeyPreview(bool value) { FKeyPreview = value; }
    // The monitor the form lies on.
    TMonitor* Monitor();
    // What the title bar and the task bar show; while empty, the
    // application's icon.
    TIcon* Icon() const { return FIcon; }
    void SetIcon(TIcon* value) { FIcon->Assign(value); }

    // Layered window: constant alpha and a colour key.
    bool AlphaBlend() const { return FAlphaBlend; }
    void SetAlphaBlend(bool value);
    Byte AlphaBlendValue() const { return FAlphaBlendValue; }
    void SetAlphaBlendValue(Byte value);
    bool TransparentColor() const { return FTransparentColor; }
    void SetTransparentColor(bool value);
    TColor TransparentColorValue() const { return FTransparentColorValue; }
    void SetTransparentColorValue(TColor value);

    // Showing and closing. Visible set while the form resource is read
    // takes effect once the form is complete.
    void SetVisible(bool value) override;
    // A top-level form that gets a parent gives up its window, which is
    // made again as a child of the parent.
    void SetParent(TWinControl* AParent) override;
    void Show();
    void Hide();
    // Modal forms set ModalResult mrCancel; others ask CloseQuery and
    // OnClose, then hide, minimize or free themselves (the main form ends
    // the application).
    void Close();
    virtual bool CloseQuery();
    // Frees the form once the messages queued for it are handled.
    void Release();
    // Disables the other windows of the program and runs the message loop
    // until ModalResult is set (or the form hides or the application
    // terminates), then hides the form and answers ModalResult.
    virtual Integer ShowModal();
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult value) { FModalResult = value; }
    // Pulls the form inside the monitor (its own when null).
    void MakeFullyVisible(TMonitor* AMonitor = nullptr);

    // Focus inside the form.
    bool Active() const { return FActive; }
    TWinControl* ActiveControl() const { return FActiveControl; }
    void SetActiveControl(TWinControl* control);
    // Called when a control of the form gets the focus: keeps ActiveControl,
    // sends CM_EXIT and CM_ENTER along the way and tells the screen.
    virtual bool SetFocusedControl(TWinControl* Control);
    void FocusControl(TWinControl* Control);
    // The focus to the active control, or the form itself; an inactive
    // form must be visible and enabled.
    void SetFocus() override;
    void DefocusControl(TWinControl* Control, bool Removing);
    // A key (WM_KEYDOWN or WM_SYSKEYDOWN) that a shortcut of the form's
    // action lists takes; the application asks before the focused control
    // sees the key.
    virtual bool IsShortCut(TMessage& Message);

    // While the form resource is read, the client size and the pixels per
    // inch are only remembered; ReadState applies them at the end.
    void SetClientWidth(Integer value);
    void SetClientHeight(Integer value);

    // DPI.
    Integer PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(Integer value);
    bool Scaled() const { return FScaled; }
    void SetScaled(bool value) { FScaled = value; }
    // Scales the controls and the client area (not the position) to the DPI,
    // with alignment off; the same DPI or one below 30 changes nothing.
    void ScaleForPPI(Integer NewPPI) override;

    // Events.
    const TNotifyEvent& OnActivate() const { return FOnActivate; }
    void SetOnActivate(const TNotifyEvent& e) { FOnActivate = e; }
    const TNotifyEvent& OnDeactivate() const { return FOnDeactivate; }
    void SetOnDeactivate(const TNotifyEvent& e) { FOnDeactivate = e; }
    const TNotifyEvent& OnShow() const { return FOnShow; }
    void SetOnShow(const TNotifyEvent& e) { FOnShow = e; }
    const TNotifyEvent& OnHide() const { return FOnHide; }
    void SetOnHide(const TNotifyEvent& e) { FOnHide = e; }
    const TNotifyEvent& OnCreate() const { return FOnCreate; }
    void SetOnCreate(const TNotifyEvent& e) { FOnCreate = e; }
    const TNotifyEvent& OnDestroy() const { return FOnDestroy; }
    void SetOnDestroy(const TNotifyEvent& e) { FOnDestroy = e; }
    const TCloseEvent& OnClose() const { return FOnClose; }
    void SetOnClose(const TCloseEvent& e) { FOnClose = e; }
    const TCloseQueryEvent& OnCloseQuery() const { return FOnCloseQuery; }
    void SetOnCloseQuery(const TCloseQueryEvent& e) { FOnCloseQuery = e; }

    // Reads with alignment off; a resource made at another DPI is scaled to
    // the screen's.
    void ReadState(TReader* Reader) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Loaded() override;
    void ChangeScale(Integer M, Integer D, bool IsDpiChange) override;
    virtual void DoShow();
    virtual void DoHide();
    virtual void DoClose(TCloseAction& Action);
    virtual void DoCreate();
    virtual void DoDestroy();
    virtual void Activate();
    virtual void Deactivate();
    void Dispatch(TMessage& Message) override;

    virtual void CMActivate(TMessage& Message);
    virtual void CMDeactivate(TMessage& Message);
    void CMDialogKey(TMessage& Message) override;
    virtual void CMIconChanged(TMessage& Message);
    virtual void CMRelease(TMessage& Message);
    void CMShowingChanged(TMessage& Message) override;
    virtual void CMUpdateActions(TMessage& Message);
    virtual void WMActivate(TMessage& Message);
    virtual void WMClose(TMessage& Message);
    virtual void WMDpiChanged(TMessage& Message);
    void WMSize(TMessage& Message) override;

private:
    void InitializeNewForm();
    void ApplyLayered();
    void PlaceOnShow();
    void SetActive(bool value);
    void SetWindowFocus();
    void CloseModal();
    void IconChanged(TObject* Sender);

    TIcon* FIcon;
    TFormBorderStyle FBorderStyle = bsSizeable;
    TBorderIcons FBorderIcons{biSystemMenu, biMinimize, biMaximize};
    TFormStyle FFormStyle = fsNormal;
    TPosition FPosition = poDefaultPosOnly;
    TDefaultMonitor FDefaultMonitor = dmActiveForm;
    TWindowState FWindowState = wsNormal;
    TFormState FFormState;
    bool FKeyPreview = false;
    bool FAlphaBlend = false;
    Byte FAlphaBlendValue = 255;
    bool FTransparentColor = false;
    TColor FTransparentColorValue = clBlack;
    TModalResult FModalResult = mrNone;
    bool FActive = false;
    bool FReadResource = false;
    Integer FFocusCount = 0;
    Integer FLoadedClientWidth = 0;
    Integer FLoadedClientHeight = 0;
    Integer FLoadedPixelsPerInch = 0;
    TWinControl* FActiveControl = nullptr;
    TWinControl* FFocusedControl = nullptr;
    Integer FPixelsPerInch = 96;
    bool FScaled = true;
    TNotifyEvent FOnActivate, FOnDeactivate, FOnShow, FOnHide, FOnCreate, FOnDestroy;
    TCloseEvent FOnClose;
    TCloseQueryEvent FOnCloseQuery;
};

class TForm : public TCustomForm {
    DECLARE_CLASS(TForm, TCustomForm)
public:
    using TCustomForm::TCustomForm;
};

// The form that holds the control, or null.
TCustomForm* GetParentForm(TControl* Control, bool TopForm = true);
// The caption's hotkey (after a single "&") is the character, ignoring case.
bool IsAccel(Word VK, const UnicodeString& Str);

// --- Screen --------------------------------------------------------------------

// A monitor of the screen; its numbers are read when asked, so they follow
// changes of the display.
class TMonitor : public TObject {
    DECLARE_CLASS(TMonitor, TObject)
public:
    TMonitor(HMONITOR handle, Integer num) : FHandle(handle), FMonitorNum(num) {}
    HMONITOR Handle() const { return FHandle; }
    Integer MonitorNum() const { return FMonitorNum; }
    // Empty when the monitor is gone.
    TRect BoundsRect() const;
    TRect WorkareaRect() const;
    Integer Left() const { return BoundsRect().Left; }
    Integer Top() const { return BoundsRect().Top; }
    Integer Width() const { return BoundsRect().Width(); }
    Integer Height() const { return BoundsRect().Height(); }
    bool Primary() const;
    Integer PixelsPerInch() const;

private:
    friend class TScreen;
    HMONITOR FHandle;
    Integer FMonitorNum;
};

class TScreen : public TComponent {
    DECLARE_CLASS(TScreen, TComponent)
public:
    explicit TScreen(TComponent* AOwner);
    ~TScreen() override;

    // Forms, the last active first.
    Integer FormCount() const { return Integer(FForms.size()); }
    TForm* Forms(Integer index) const { return FForms.at(index); }
    Integer CustomFormCount() const { return Integer(FCustomForms.size()); }
    TCustomForm* CustomForms(Integer index) const { return FCustomForms.at(index); }
    TCustomForm* ActiveCustomForm() const { return FActiveCustomForm; }
    TForm* ActiveForm() const { return FActiveForm; }
    TWinControl* ActiveControl() const { return FActiveControl; }
    TCustomForm* FocusedForm() const { return FFocusedForm; }
    const TNotifyEvent& OnActiveControlChange() const { return FOnActiveControlChange; }
    void SetOnActiveControlChange(const TNotifyEvent& e) { FOnActiveControlChange = e; }
    const TNotifyEvent& OnActiveFormChange() const { return FOnActiveFormChange; }
    void SetOnActiveFormChange(const TNotifyEvent& e) { FOnActiveFormChange = e; }

    // The cursor of the whole program: anything but crDefault overrides the
    // controls' cursors.
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor value);
    // The cursor handle of a cursor number: the system's shapes for the
    // predefined numbers, what SetCursors stored for others, else the arrow.
    HCURSOR Cursors(Integer index) const;
    void SetCursors(Integer index, HCURSOR handle);

    // Monitors, re-read when the display changed.
    Integer MonitorCount();
    TMonitor* Monitors(Integer index);
    TMonitor* PrimaryMonitor();
    TMonitor* MonitorFromPoint(const TPoint& point, TMonitorDefaultTo defaultTo = mdNearest);
    TMonitor* MonitorFromRect(const TRect& rect, TMonitorDefaultTo defaultTo = mdNearest);
    TMonitor* MonitorFromWindow(HWND wnd, TMonitorDefaultTo defaultTo = mdNearest);
    // All monitors together, and the primary monitor's work area and size.
    TRect DesktopRect();
    Integer DesktopLeft() { return DesktopRect().Left; }
    Integer DesktopTop() { return DesktopRect().Top; }
    Integer DesktopWidth() { return DesktopRect().Width(); }
    Integer DesktopHeight() { return DesktopRect().Height(); }
    TRect WorkAreaRect();
    Integer WorkAreaLeft() { return WorkAreaRect().Left; }
    Integer WorkAreaTop() { return WorkAreaRect().Top; }
    Integer WorkAreaWidth() { return WorkAreaRect().Width(); }
    Integer WorkAreaHeight() { return WorkAreaRect().Height(); }
    Integer Width() const;
    Integer Height() const;
    Integer PixelsPerInch() const;

    // System fonts (as the desktop's settings give them) and installed font
    // families.
    TFont* HintFont() const { return FHintFont; }
    TFont* MenuFont() const { return FMenuFont; }
    TFont* IconFont() const { return FIconFont; }
    TStrings* Fonts();

    // A control is being freed: it is no longer the active control.
    void ControlDestroyed(TControl* control);

private:
    friend class TCustomForm;
    void AddForm(TCustomForm* form);
    void RemoveForm(TCustomForm* form);
    // The form comes to the front of the lists.
    void MoveToFront(TCustomForm* form);
    // Fires the change events when the active form or control changed.
    void UpdateLastActive();
    void RefreshMonitors();
    TMonitor* FindMonitor(HMONITOR handle);

    std::vector<TForm*> FForms;
    std::vector<TCustomForm*> FCustomForms;
    TCustomForm* FActiveCustomForm = nullptr;
    TForm* FActiveForm = nullptr;
    TWinControl* FActiveControl = nullptr;
    TCustomForm* FFocusedForm = nullptr;
    TCustomForm* FLastActiveCustomForm = nullptr;
    TWinControl* FLastActiveControl = nullptr;
    TNotifyEvent FOnActiveControlChange, FOnActiveFormChange;
    TCursor FCursor = crDefault;
    std::vector<std::pair<Integer, HCURSOR>> FCursors;
    std::vector<TMonitor*> FMonitors;
    TFont* FHintFont;
    TFont* FMenuFont;
    TFont* FIconFont;
    TStrings* FFonts = nullptr;
};

// --- Application ---------------------------------------------------------------

class TApplication : public TComponent {
    DECLARE_CLASS(TApplication, TComponent)
public:
    explicit TApplication(TComponent* AOwner);
    ~TApplication() override;

    void Initialize() {}
    // Creates a form owned by the application; the first one becomes the
    // main form.
    template <class T>
    void CreateForm(T*& reference)
    {
        reference = New<T>(this);
        FormCreated(reference);
    }
    // Shows the main form and runs the message loop until Terminate or the
    // main form closes.
    void Run();
    TForm* MainForm() const { return FMainForm; }
    bool MainFormOnTaskBar() const { return FMainFormOnTaskBar; }
    void SetMainFormOnTaskBar(bool value) { FMainFormOnTaskBar = value; }
    // The hidden window that owns the forms when the main form is not on the
    // taskbar.
    HWND Handle() const { return FHandle; }
    const UnicodeString& Title() const { return FTitle; }
    void SetTitle(const UnicodeString& value);
    // The forms without an icon of their own show this one.
    TIcon* Icon() const { return FIcon; }
    void SetIcon(TIcon* value) { FIcon->Assign(value); }

    // Hooks see every message of the application's window, the last hooked
    // first, before its own handling; one answering true ends the message
    // there. A hook is removed with the method it was hooked with.
    using TWindowHook = TEvent<bool(TMessage& Message)>;
    void HookMainWindow(const TWindowHook& Hook);
    void UnhookMainWindow(const TWindowHook& Hook);

    // The message loop. Posts WM_QUIT; loops end when they see it.
    void Terminate();
    bool Terminated() const { return FTerminated; }
    // Handles every queued message, then returns.
    void ProcessMessages();
    // Handles one message, or runs the idle step and waits for one.
    void HandleMessage();
    const TIdleEvent& OnIdle() const { return FOnIdle; }
    void SetOnIdle(const TIdleEvent& e) { FOnIdle = e; }
    // > 0: actions are updated that many ms after the idle step, not at once.
    Integer ActionUpdateDelay() const { return FActionUpdateDelay; }
    void SetActionUpdateDelay(Integer value) { FActionUpdateDelay = value; }

    // Called in a catch block: the error being handled goes to OnException,
    // else to ShowException.
    void HandleException(TObject* Sender);
    // Through the show-exception hook when one is set, else the message goes
    // to the standard error (there is no system message box).
    void ShowException(const Exception& E);
    using TShowExceptionHook = std::function<void(const Exception& E)>;
    // Replaces the hook of every application object; empty removes it.
    static void SetShowExceptionHook(TShowExceptionHook AHook);
    const TExceptionEvent& OnException() const { return FOnException; }
    void SetOnException(const TExceptionEvent& e) { FOnException = e; }

    // Actions ask the application before their own handlers: OnActionExecute
    // and OnActionUpdate may handle them.
    bool ExecuteAction(TBasicAction* Action);
    bool UpdateAction(TBasicAction* Action);
    const TActionEvent& OnActionExecute() const { return FOnActionExecute; }
    void SetOnActionExecute(const TActionEvent& e) { FOnActionExecute = e; }
    const TActionEvent& OnActionUpdate() const { return FOnActionUpdate; }
    void SetOnActionUpdate(const TActionEvent& e) { FOnActionUpdate = e; }

    // Modal loops of forms and others.
    void ModalStarted();
    void ModalFinished();
    Integer ModalLevel() const { return FModalLevel; }
    const TNotifyEvent& OnModalBegin() const { return FOnModalBegin; }
    void SetOnModalBegin(const TNotifyEvent& e) { FOnModalBegin = e; }
    const TNotifyEvent& OnModalEnd() const { return FOnModalEnd; }
    void SetOnModalEnd(const TNotifyEvent& e) { FOnModalEnd = e; }

    // The program has the keyboard.
    bool Active() const { return FActive; }
    const TNotifyEvent& OnActivate() const { return FOnActivate; }
    void SetOnActivate(const TNotifyEvent& e) { FOnActivate = e; }
    const TNotifyEvent& OnDeactivate() const { return FOnDeactivate; }
    void SetOnDeactivate(const TNotifyEvent& e) { FOnDeactivate = e; }
    void Minimize();
    void Restore();
    bool IsMinimized() const { return FMinimized; }
    void BringToFront();

    // Hints.
    const UnicodeString& Hint() const { return FHint; }
    void SetHint(const UnicodeString& value);
    const TNotifyEvent& OnHint() const { return FOnHint; }
    void SetOnHint(const TNotifyEvent& e) { FOnHint = e; }
    const TShowHintEvent& OnShowHint() const { return FOnShowHint; }
    void SetOnShowHint(const TShowHintEvent& e) { FOnShowHint = e; }
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool value);
    Integer HintPause() const { return FHintPause; }
    void SetHintPause(Integer value) { FHintPause = value; }
    Integer HintShortPause() const { return FHintShortPause; }
    void SetHintShortPause(Integer value) { FHintShortPause = value; }
    Integer HintHidePause() const { return FHintHidePause; }
    void SetHintHidePause(Integer value) { FHintHidePause = value; }
    TColor HintColor() const { return FHintColor; }
    void SetHintColor(TColor value);
    bool HintShortCuts() const { return FHintShortCuts; }
    void SetHintShortCuts(bool value) { FHintShortCuts = value; }
    TClass HintWindowClass() const { return FHintWindowClass; }
    // A THintWindow descendant (EInvalidOperation otherwise).
    void SetHintWindowClass(TClass value);
    // Shows the hint of the control under the cursor now.
    void ActivateHint(const TPoint& CursorPos);
    // Hides the hint; the next one waits HintPause again.
    void CancelHint();
    void HideHint();
    // The hint window being shown, or null.
    THintWindow* HintWindow() const { return FHintWindow; }
    // Controls hand their mouse messages here (the hint follows the mouse).
    void HintMouseMessage(TControl* Control, TMessage& Message);

    // A message taken from the queue that hides the hint and is kept from
    // the window, as the message loops of menus ask.
    bool IsHintMsg(MSG& Msg);
    // A control is being freed.
    void ControlDestroyed(TControl* Control);
    // The idle step of a menu's own message loop: the hint becomes AHint (the
    // selected item's), then OnIdle, the action updates, the queued
    // main-thread calls and, while AInLoop stays set, the wait for the next
    // message, as in Idle.
    void MenuLoopIdle(const UnicodeString& AHint, const bool& AInLoop);

private:
    friend class TCustomForm;
    enum class THintTimer : Byte { None, Show, Hide, Reshow };
    void FormCreated(TCustomForm* form);
    bool ProcessMessage(MSG& Msg);
    bool IsKeyMsg(MSG& Msg);
    // The application events' shortcut handlers, until one takes the key.
    bool IsShortCut(TMessage& Message);
    void Idle();
    // OnIdle, the action updates, the queued calls, then the wait (unless
    // AKeepWaiting is given and cleared meanwhile).
    void IdleHandlers(const bool* AKeepWaiting);
    void UpdateActions();
    void WndProc(TMessage& Message);
    void SetActive(bool value);
    void StartHintTimer(Integer interval, THintTimer mode);
    void StopHintTimer();
    void HintTimerExpired();
    void ActionTimerExpired();
    void IconChanged(TObject* Sender);
    void Notification(TComponent* AComponent, TOperation Operation) override;
    friend class TApplicationEvents;
    // Calls that event of every TApplicationEvents after the application's own.
    void NotifyEvents(TNotifyEvent TApplicationEvents::*event);

    HWND FHandle = 0;
    WNDPROC FObjectInstance = nullptr;
    TIcon* FIcon;
    std::vector<TApplicationEvents*> FEvents;
    std::vector<TWindowHook> FWindowHooks;
    TForm* FMainForm = nullptr;
    bool FMainFormOnTaskBar = false;
    UnicodeString FTitle;
    bool FTerminated = false;
    bool FActive = false;
    bool FMinimized = false;
    Integer FModalLevel = 0;
    Integer FActionUpdateDelay = 0;
    bool FActionTimerRunning = false;
    TIdleEvent FOnIdle;
    TExceptionEvent FOnException;
    TNotifyEvent FOnModalBegin, FOnModalEnd, FOnActivate, FOnDeactivate, FOnHint;
    TShowHintEvent FOnShowHint;
    TActionEvent FOnActionExecute, FOnActionUpdate;

    UnicodeString FHint;
    bool FShowHint = true;
    Integer FHintPause = 500;
    Integer FHintShortPause = 50;
    Integer FHintHidePause = 2500;
    TColor FHintColor = clInfoBk;
    bool FHintShortCuts = true;
    TClass FHintWindowClass;
    THintWindow* FHintWindow = nullptr;
    TControl* FHintControl = nullptr;
    TControl* FMouseControl = nullptr; // the control under the mouse, for OnHint
    TRect FHintCursorRect;
    bool FHintActive = false; // a hint shows or is about to
    THintTimer FHintTimerMode = THintTimer::None;
};

// Hears the application's activation and modal loops beside every other
// listener: each instance's events run after the application's own handlers.
class TApplicationEvents : public TComponent {
    DECLARE_CLASS(TApplicationEvents, TComponent)
public:
    explicit TApplicationEvents(TComponent* AOwner);
    ~TApplicationEvents() override;

    const TNotifyEvent& OnActivate() const { return FOnActivate; }
    void SetOnActivate(const TNotifyEvent& e) { FOnActivate = e; }
    const TNotifyEvent& OnDeactivate() const { return FOnDeactivate; }
    void SetOnDeactivate(const TNotifyEvent& e) { FOnDeactivate = e; }
    const TNotifyEvent& OnModalBegin() const { return FOnModalBegin; }
    void SetOnModalBegin(const TNotifyEvent& e) { FOnModalBegin = e; }
    const TNotifyEvent& OnModalEnd() const { return FOnModalEnd; }
    void SetOnModalEnd(const TNotifyEvent& e) { FOnModalEnd = e; }
    // Every key pressed in the program's windows, before their forms see it.
    const TShortCutEvent& OnShortCut() const { return FOnShortCut; }
    void SetOnShortCut(const TShortCutEvent& e) { FOnShortCut = e; }

private:
    friend class TApplication;
    TNotifyEvent FOnActivate, FOnDeactivate, FOnModalBegin, FOnModalEnd;
    TShortCutEvent FOnShortCut;
};

// Made by the start-up routine of the unit; freed by its shutdown.
extern TApplication* Application;
extern TScreen* Screen;

// The window the desktop shows for the program: the main form's when the
// main form is on the task bar, else the application's hidden window; 0
// without an application.
HWND ApplicationDesktopWindow();
// Whether the program stands minimized in that window.
bool IsApplicationDesktopWindowMinimized();

extern const TUnit FormsUnit;
