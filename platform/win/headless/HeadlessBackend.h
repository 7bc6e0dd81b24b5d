#pragma once
// The back end without a display, the default for tests: native windows only
// record what they are told, their pixels stay in the window layer's
// surfaces (readable here and savable as PNG), input is scripted, monitors
// are virtual and the clipboard lives in memory.
//
// Scripted input is stamped with TimerClock(), so tests that set the clock
// (SetTimerClock) decide what counts as a double click. It is taken by the
// main thread's next pump, like input from a display.
#include <atomic>
#include <map>
#include <set>
#include <mutex>
#include <optional>

#include "platform/classes/Units.h"
#include "platform/gfx/Codecs.h"
#include "platform/win/Backend.h"

class THeadlessBackend final : public IWindowBackend {
public:
    // One 1920 x 1080 monitor at 96 DPI with a 40-pixel panel at the bottom.
    THeadlessBackend();
    static TMonitorDesc DefaultMonitor();

    std::unique_ptr<INativeWindow> CreateNativeWindow(const TNativeWindowInfo& info) override;
    void Restack(std::span<INativeWindow* const> topFirst) override;
    std::vector<TMonitorDesc> Monitors() override;
    bool QueryPointer(POINT& pos) override;
    void WarpPointer(POINT pos) override;
    void GrabPointer(INativeWindow* window) override;
    void SetCursor(TCursorShape shape, const TCursorPicture* picture) override;
    IClipboardStore& Clipboard() override;
    void SetDropSink(IDropSink* sink) override;
    // Answers what SetDragOutResult scripted (0 at first) and keeps the
    // formats dragged.
    DWORD DragOut(IDragData& data, DWORD allowed) override;
    // ScreenImage.
    bool CaptureScreen(const RECT& area, std::vector<uint32_t>& pixels) override;
    // Rings always; Bells keeps what rang (frequency, duration).
    bool Bell(DWORD frequency, DWORD durationMs) override;
    // Every key is free unless HoldHotkeyElsewhere took it.
    bool GrabHotkey(UINT modifiers, UINT virtualKey) override;
    void UngrabHotkey(UINT modifiers, UINT virtualKey) override;
    // False until SetComposited.
    bool Composited() override { return FComposited; }
    // nullptr until SetTrayPresent.
    std::unique_ptr<INativeTrayIcon> CreateTrayIcon(HWND owner, UINT id) override;

    // What the native window of a top-level window was last told.
    struct TWindowState {
        TNativeWindowInfo Info;
        bool Visible = false;
        RECT Bounds;
        TNativeState State = TNativeState::Normal;
        UnicodeString Title;
        TNativeLook Look;
        HBITMAP Surface = 0; // as last presented
        int Presents = 0;
        int Activations = 0; // Activate calls
        HICON IconBig = 0;   // as SetIcons gave them
        HICON IconSmall = 0;
        UINT ReservedEdge = 0; // ReserveEdge's
        RECT ReservedStrip{};
    };
    // False when the window has no native window.
    bool Window(HWND wnd, TWindowState& state) const;
    // Shown native windows, top first.
    std::vector<HWND> Stacking() const;
    TCursorShape Cursor() const;
    // The picture SetCursor gave with the shape shown; none for a system shape.
    std::optional<TCursorPicture> CursorPicture() const;
    HWND PointerGrab() const; // 0: none

    // Replaces the monitors (the window layer hears of it at its next pump).
    // Their work areas are what other programs' panels leave; the strips
    // that windows reserve (ReserveEdge) come off them as a window manager
    // takes struts off, each measured from its screen edge.
    void SetMonitors(std::vector<TMonitorDesc> monitors);

    // Input as a user would give it; the pointer stays where it was moved.
    void MoveMouse(POINT screen);
    void PressButton(TPointerButton button = TPointerButton::Left);
    void ReleaseButton(TPointerButton button = TPointerButton::Left);
    void Click(POINT screen, TPointerButton button = TPointerButton::Left);
    void TurnWheel(int delta, bool horizontal = false);
    // A finger (any number, unique while it touches) on the screen; the
    // pointer follows it.
    void TouchDown(UINT finger, POINT screen) { Touch(TBackendEventKind::TouchDown, finger, screen); }
    void TouchMove(UINT finger, POINT screen) { Touch(TBackendEventKind::TouchMove, finger, screen); }
    void TouchUp(UINT finger, POINT screen) { Touch(TBackendEventKind::TouchUp, finger, screen); }
    void LeavePointer();
    // text: what the key types (TranslateMessage's WM_CHAR); empty gives the
    // plain character of letters, digits, space, Enter, Tab, Backspace and
    // Escape (letters in capitals while Shift is down).
    void PressKey(UINT virtualKey, const UnicodeString& text = {});
    void ReleaseKey(UINT virtualKey);
    void TypeKey(UINT virtualKey, const UnicodeString& text = {});
    void CommitText(const UnicodeString& text); // from an input method
    // The window manager's doings.
    void ActivateFromOutside(HWND wnd);
    void DeactivateProgram();
    void RequestClose(HWND wnd);
    std::vector<std::pair<DWORD, DWORD>> Bells() const;
    bool HotkeyGrabbed(UINT modifiers, UINT virtualKey) const;
    // Another program holds the key (or lets it go).
    void HoldHotkeyElsewhere(UINT modifiers, UINT virtualKey, bool held = true);
    // The user presses a key that this program grabbed (nothing otherwise).
    void PressHotkey(UINT modifiers, UINT virtualKey);
    // A notification area comes (announced as one does) or goes (its icons
    // with it).
    void SetTrayPresent(bool present);
    // A compositing manager starts or stops (windows hear nothing of it).
    // A change reaches every top-level window as WM_DWMCOMPOSITIONCHANGED.
    void SetComposited(bool composited);
    struct TTrayState {
        HICON Icon = 0;
        UnicodeString Tip;
    };
    // False when (owner, id) has no icon in the notification area.
    bool TrayIcon(HWND owner, UINT id, TTrayState& state) const;
    // The pointer does `what` (WM_LBUTTONDOWN, ...) on the icon.
    void PointAtTrayIcon(HWND owner, UINT id, UINT what);
    // Another program drags data over a window (at a screen point) and drops
    // it there; answers the effect the sink took (0 without a sink or when
    // the window refuses it).
    DWORD DropFromOutside(HWND wnd, POINT screen, std::vector<TClipboardItem> items, DWORD allowed);
    void SetDragOutResult(DWORD effect);
    std::vector<UnicodeString> DraggedOutFormats() const;

    // The window (a child: its part of its top-level window) as the screen
    // shows it, straight alpha: opaque unless it has per-pixel alpha. Empty
    // when nothing was presented.
    TImageData WindowImage(HWND wnd) const;
    void SaveWindowImage(HWND wnd, const UnicodeString& fileName) const;
    // The shown windows composed bottom to top over black, with their shapes,
    // colour keys and alpha, as the screen shows them.
    TImageData ScreenImage(const RECT& area) const;

private:
    class TNative;
    friend class TNative;
    class TClipboard final : public IClipboardStore {
    public:
        bool SetContent(std::vector<TClipboardItem> items) override;
        std::vector<UnicodeString> Formats() override;
        bool GetData(const UnicodeString& format, TBytes& data) override;
        DWORD SequenceNumber() override;

    private:
        std::mutex FLock;
        std::vector<TClipboardItem> FItems;
        DWORD FSequence = 0;
    };

    class TDragItems;
    void Post(TBackendEvent event);
    void Touch(TBackendEventKind kind, UINT finger, POINT screen);

    mutable std::mutex FLock;
    std::map<HWND, TWindowState> FWindows;
    std::vector<HWND> FStack;
    std::vector<TMonitorDesc> FMonitors;
    POINT FPointer{0, 0};
    TCursorShape FCursor = 0;
    std::optional<TCursorPicture> FCursorPicture;
    HWND FGrab = 0;
    TClipboard FClipboard;
    IDropSink* FDropSink = nullptr;
    DWORD FDragOutResult = 0;
    std::vector<UnicodeString> FDraggedOut;
    std::vector<std::pair<DWORD, DWORD>> FBells;
    std::set<std::pair<UINT, UINT>> FHotkeys, FHotkeysElsewhere;
    class TTrayNative;
    bool FTray = false;
    std::atomic<bool> FComposited{false};
    std::map<std::pair<HWND, UINT>, TTrayState> FTrayIcons;
};

// Registers the back end as "headless".
extern const TUnit HeadlessUnit;

// The back end in use, which must be the headless one (EInvalidOperation
// otherwise).
THeadlessBackend& HeadlessBackend();
