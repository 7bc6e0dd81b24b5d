#pragma once
// The display back ends under the window layer (see docs/windowing.md).
//
// Only top-level windows reach the back end: one native window each, showing
// the window's pixels (a 32-bit surface that the window layer paints). Child
// windows, focus, capture, clipping, z-order and painting are the window
// layer's own, the same on every back end. The back end reports what happens
// on the display (input, activation, moves, monitor changes) with
// PostBackendEvent; the window layer turns that into window messages.
//
// The window layer calls a back end on one thread at a time (under its lock)
// and never from inside a window procedure. Coordinates are screen pixels.
#include <memory>
#include <span>
#include <vector>

#include "platform/gfx/GdiTypes.h"
#include "platform/rtl/System.h"
#include "platform/rtl/WinTypes.h"
#include "platform/win/Window.h"

// A monitor as the back end sees it. Id stays the same for the same monitor
// while the process lives; a new Id is a new monitor (and a new HMONITOR).
struct TMonitorDesc {
    UInt64 Id = 0;
    UnicodeString Name;
    RECT Bounds;
    RECT WorkArea; // Bounds less the panels and docks
    // WorkArea less only other programs' panels: where this program's
    // application bars go. Empty: WorkArea.
    RECT WorkAreaForBars;
    UINT Dpi = 96;
    bool Primary = false;
};

// How a native window shows: what SetWindowPos, ShowWindow, SetWindowRgn,
// SetLayeredWindowAttributes and UpdateLayeredWindow gave the window.
struct TNativeLook {
    bool Topmost = false;         // stays above windows that are not topmost
    bool PerPixelAlpha = false;   // the surface is premultiplied BGRA (UpdateLayeredWindow with alpha)
    BYTE Alpha = 255;             // constant alpha over the whole window
    bool ColorKey = false;        // pixels of KeyColor are not shown
    COLORREF KeyColor = 0;
    bool PassThrough = false;     // the mouse goes through to what lies beneath
    bool Shaped = false;          // only Shape shows and takes the mouse
    std::vector<RECT> Shape;      // window coordinates
};

enum class TNativeState : Byte { Normal, Minimized, Maximized };

// What the back end needs to make a native window.
struct TNativeWindowInfo {
    HWND Wnd = 0;
    DWORD Style = 0;   // WS_*; see IsPopupWindow
    DWORD ExStyle = 0; // WS_EX_*
    HWND Owner = 0;    // a top-level window whose native window exists, or 0
    RECT Bounds;
    UnicodeString Title;
};

// Menus, hints, drop-downs and drag images: a pop-up without a caption. The
// back end shows them without decorations and places them itself (no window
// manager placement, no taskbar entry); WS_EX_NOACTIVATE ones never take the
// keyboard.
constexpr bool IsPopupWindow(DWORD style) { return (style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION; }

class INativeWindow {
public:
    virtual ~INativeWindow() = default;
    virtual void SetBounds(const RECT& bounds) = 0;
    // Mapped or not; a window is shown only after its first Present.
    virtual void SetVisible(bool visible) = 0;
    virtual void SetState(TNativeState state) = 0;
    virtual void SetTitle(const UnicodeString& title) = 0;
    virtual void SetLook(const TNativeLook& look) = 0;
    // A top-level window whose native window exists, or 0.
    virtual void SetOwner(HWND owner) = 0;
    // The pixels in area (window coordinates) changed. surface is a 32-bit
    // top-down DIB section of the window's size; it is replaced (a new handle)
    // when the window's size changes, and stays valid until the next Present
    // or the native window's end.
    virtual void Present(HBITMAP surface, const RECT& area) = 0;
    // Asks for the keyboard and raises the window.
    virtual void Activate() = 0;
    // What the window manager and the task bar show for the window: 32-bit
    // premultiplied DIB sections (HICON), either may be 0.
    virtual void SetIcons(HICON big, HICON small) {}
    // Keeps strip (screen coordinates) at a screen edge (ABE_LEFT, ABE_TOP,
    // ABE_RIGHT, ABE_BOTTOM) for this window, out of every monitor's work
    // area (an application bar). An empty strip gives it back.
    virtual void ReserveEdge(UINT edge, const RECT& strip) {}
};

// What the mouse cursor looks like: an IDC_* number of a system cursor, 0 for
// no cursor, or from FirstOwnCursorShape up a cursor of the program's own
// (a cursor resource), whose picture comes with it.
using TCursorShape = UINT_PTR;
inline constexpr TCursorShape FirstOwnCursorShape = 0x10000;

// The picture of a cursor of the program's own: premultiplied BGRA
// (0xAARRGGBB), rows top-down; Hotspot, the point that clicks, lies inside.
struct TCursorPicture {
    int Width = 0;
    int Height = 0;
    POINT Hotspot;
    std::vector<uint32_t> Pixels;
};

// The clipboard of the display: sets of named formats. platform/ole names the
// formats and converts to and from the Windows clipboard formats; an X11
// store offers them as selection targets under the same names.
struct TClipboardItem {
    UnicodeString Format;
    TBytes Data;
};

class IClipboardStore {
public:
    virtual ~IClipboardStore() = default;
    // Replaces the content with these formats (none: the clipboard is empty).
    virtual bool SetContent(std::vector<TClipboardItem> items) = 0;
    // The formats offered now, by this program or another.
    virtual std::vector<UnicodeString> Formats() = 0;
    // False when the format is not offered or could not be read.
    virtual bool GetData(const UnicodeString& format, TBytes& data) = 0;
    // Grows with every new content.
    virtual DWORD SequenceNumber() = 0;
};

// Drag and drop with other programs, beneath platform/ole's DoDragDrop and
// RegisterDragDrop. Effects are DROPEFFECT bits (1 copy, 2 move, 4 link),
// keys MK_* flags. Formats are named as on the clipboard.
class IDragData {
public:
    virtual ~IDragData() = default;
    virtual std::vector<UnicodeString> Formats() = 0;
    virtual bool GetData(const UnicodeString& format, TBytes& data) = 0;
};

// platform/ole's: called on the main thread while something is dragged over
// a window of this program (from another program, or by DragOut).
class IDropSink {
public:
    virtual ~IDropSink() = default;
    // The effect the window would take; 0: none.
    virtual DWORD DragOver(HWND wnd, POINT screen, DWORD allowed, DWORD keys, IDragData& data) = 0;
    virtual void DragLeave(HWND wnd) = 0;
    // The effect it took.
    virtual DWORD Drop(HWND wnd, POINT screen, DWORD allowed, DWORD keys, IDragData& data) = 0;
};

// An icon in the desktop's notification area (a system tray). What the user
// does with the pointer on it comes as TrayMouse events.
class INativeTrayIcon {
public:
    virtual ~INativeTrayIcon() = default;
    // A 32-bit premultiplied DIB section (HICON), or 0: the icon shows nothing.
    virtual void SetIcon(HICON icon) = 0;
    virtual void SetTip(const UnicodeString& tip) = 0;
    // Where it shows on the screen; empty while the tray has not placed it.
    virtual RECT Bounds() = 0;
};

class IWindowBackend {
public:
    virtual ~IWindowBackend() = default;
    virtual std::unique_ptr<INativeWindow> CreateNativeWindow(const TNativeWindowInfo& info) = 0;
    // The native windows that are shown, top of the stack first.
    virtual void Restack(std::span<INativeWindow* const> topFirst) = 0;
    virtual std::vector<TMonitorDesc> Monitors() = 0;
    // False when the pointer position is not known.
    virtual bool QueryPointer(POINT& pos) = 0;
    virtual void WarpPointer(POINT pos) = 0;
    // All pointer input goes to this window (nullptr: grab released).
    virtual void GrabPointer(INativeWindow* window) = 0;
    // picture: the own cursor's (nullptr for a system shape or none). An own
    // shape keeps its picture while the process lives, so the back end may
    // keep what it made of it until its end.
    virtual void SetCursor(TCursorShape shape, const TCursorPicture* picture) = 0;
    virtual IClipboardStore& Clipboard() = 0;
    // nullptr: no window of the program takes drops.
    virtual void SetDropSink(IDropSink* sink) = 0;
    // Drags data out from under the pointer until the user drops it or
    // cancels (Escape); answers the effect the target took, 0 when cancelled
    // or refused. Targets of this program are reached through the sink.
    virtual DWORD DragOut(IDragData& data, DWORD allowed) = 0;
    // The screen's pixels in area: opaque BGRA, rows top-down. False when the
    // display cannot be read (the default).
    virtual bool CaptureScreen(const RECT& area, std::vector<uint32_t>& pixels) { return false; }
    // Rings the display's bell: its own sound for frequency 0, else a tone of
    // that many hertz for durationMs. False when there is no bell.
    virtual bool Bell(DWORD frequency, DWORD durationMs) { return false; }
    // The process of another program's top-level window whose class is
    // `className`; 0 when there is none.
    virtual DWORD ForeignWindowProcess(const UnicodeString& className) { return 0; }
    // Takes a key (a virtual key with MOD_ALT, MOD_CONTROL, MOD_SHIFT and
    // MOD_WIN modifiers) from the whole display, whatever has the keyboard:
    // its presses come as Hotkey events. False when another program holds it
    // or the display has no such key.
    virtual bool GrabHotkey(UINT modifiers, UINT virtualKey) { return false; }
    virtual void UngrabHotkey(UINT modifiers, UINT virtualKey) {}
    // True while a compositing manager shows windows' opacity.
    virtual bool Composited() { return false; }
    // An icon in the notification area for (owner, id); nullptr while the
    // desktop has no notification area.
    virtual std::unique_ptr<INativeTrayIcon> CreateTrayIcon(HWND owner, UINT id) { return nullptr; }
};

// What the back end reports. Input has a screen point (mouse) or a key; the
// window layer finds the window it goes to.
enum class TBackendEventKind : Byte {
    MouseMove,
    ButtonDown,
    ButtonUp,
    Wheel,        // Delta: 120 per notch, positive away from the user
    HWheel,       // Delta: positive to the right
    PointerLeft,  // the pointer left all windows of the program
    KeyDown,      // VirtualKey, ScanCode, Extended; Text: what the key types (for TranslateMessage)
    KeyUp,
    Text,         // Text committed by an input method, without a key
    Activated,    // Wnd got the keyboard from the window manager
    Deactivated,  // the program lost the keyboard to another program
    CloseRequest, // the user asked to close Wnd
    Moved,        // the window manager moved or sized Wnd to Rect
    StateChanged, // the window manager minimized, maximized or restored Wnd (State)
    Exposed,      // Rect of Wnd (window coordinates) must be shown again
    MonitorsChanged,
    CompositionChanged, // a compositing manager came or went
    Hotkey,       // a key taken with GrabHotkey was pressed (VirtualKey, Modifiers)
    TrayMouse,    // Message (WM_MOUSEMOVE, WM_xBUTTONDOWN, ...) on the tray icon of Wnd and Id
    TrayAppeared, // a notification area came (again): icons are to be added anew
    TouchDown,    // a finger (Id, unique while it touches) touched the screen at Point
    TouchMove,
    TouchUp,
};

enum class TPointerButton : Byte { Left, Right, Middle, X1, X2 };

struct TBackendEvent {
    TBackendEventKind Kind = TBackendEventKind::MouseMove;
    UInt64 Time = 0; // TimerClock() milliseconds
    POINT Point;
    TPointerButton Button = TPointerButton::Left;
    int Delta = 0;
    UINT VirtualKey = 0;
    UINT ScanCode = 0;
    bool Extended = false;
    UnicodeString Text;
    HWND Wnd = 0;
    RECT Rect;
    TNativeState State = TNativeState::Normal;
    UINT Modifiers = 0; // MOD_* of a Hotkey
    UINT Message = 0;   // of TrayMouse
    UINT Id = 0;       // of TrayMouse and the Touch events
};

// Any thread; the main thread's pumps take the events in order.
void PostBackendEvent(const TBackendEvent& event);

// The back end in use, made on first use on the main thread: the one that
// the environment variable ORVO_BACKEND names ("headless" or "x11"), else x11
// when DISPLAY is set and an x11 back end is registered, else headless when
// registered. Raises EInvalidOperation for a name that no back end answers to
// and when none is registered.
IWindowBackend& WindowBackend();
using TBackendFactory = std::unique_ptr<IWindowBackend> (*)();
// Called by a back end library's unit start-up, before the first window.
void RegisterWindowBackend(const UnicodeString& name, TBackendFactory factory);
