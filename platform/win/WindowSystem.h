#pragma once
// Inside the window layer: the lock over the window tree, geometry, painting
// and input state, and what the layer's files share. Not for use outside
// platform/win.
//
// Rules: tree and geometry are read and changed under WindowLock(); no window
// procedure runs and nothing is posted while it is held (posting takes queue
// locks that pumps hold while they test window relations).
#include <cerrno>
#include <mutex>
#include <vector>

#include "platform/win/ThreadQueue.h"
#include "platform/win/WindowTree.h"

using detail::TPixRegion;

// Sets errno to the error and returns the failed call's result.
template <class T>
T Fail(int error, T result = T())
{
    errno = error;
    return result;
}

inline int Width(const RECT& r) { return r.right - r.left; }
inline int Height(const RECT& r) { return r.bottom - r.top; }
inline bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

std::recursive_mutex& WindowLock();
using TWindowGuard = std::unique_lock<std::recursive_mutex>;

// A window record, or nullptr for 0 and unknown handles.
std::shared_ptr<TWnd> Lookup(HWND wnd);

DWORD StyleOf(TWnd& wnd);
DWORD ExStyleOf(TWnd& wnd);
void SetStyleBits(TWnd& wnd, DWORD bits, bool on);

// Region handles and regions. 0 and unknown handles read as empty.
TPixRegion RegionOf(HRGN rgn);
void StoreRegion(HRGN rgn, const TPixRegion& region);
HRGN NewRegion(const TPixRegion& region);

// --- Tree (lock held) ---
std::vector<TWnd*>& TopLevels(); // top of the z-order first, topmost ones before the rest
std::vector<TWnd*>& Siblings(TWnd& wnd);
TWnd& RootOf(TWnd& wnd);
bool IsDescendant(TWnd& ancestor, TWnd& wnd); // or the same window
// Inserts into the parent's children (0: the top-level windows) at the top or
// the bottom of the z-order.
void LinkWindow(TWnd& wnd, TWnd* parent, bool atTop);
void UnlinkWindow(TWnd& wnd);
// WS_VISIBLE on the window and all its parents.
bool IsShown(TWnd& wnd);
// Shown and its top-level window is not minimized: it can be seen.
bool IsOnScreen(TWnd& wnd);
// Showing it (or raising it without SWP_NOACTIVATE) activates it.
bool ActivatesOnShow(TWnd& wnd);

// Windows under a screen point in the order the mouse tries them (children
// before their parent, top-level windows top first): the first whose
// WM_NCHITTEST is not HTTRANSPARENT gets it. Takes the lock itself.
std::vector<HWND> WindowsUnderPoint(POINT point);

// --- Geometry (lock held) ---
POINT ScreenOrigin(TWnd& wnd); // the window's top-left corner on the screen
RECT ScreenRectOf(TWnd& wnd);
RECT ScreenClientOf(TWnd& wnd);
POINT OriginInRoot(TWnd& wnd); // the window's top-left corner in its top-level window
// The part of the window (client area only or whole) that it can paint on,
// in coordinates of its top-level window: inside its parents' client areas,
// less the siblings above it (WS_CLIPSIBLINGS) and, with clipChildren, its
// children.
TPixRegion VisibleRegion(TWnd& wnd, bool client, bool clipChildren);
// The frame widths that the styles give (WS_BORDER, WS_EX_CLIENTEDGE, ...).
RECT FrameOf(DWORD style, DWORD exStyle);

// --- Painting (Painting.cpp; lock held) ---
// Adds rgn (client coordinates) to the window's update region, and to its
// children's where they lie in it when allChildren.
void InvalidateLocked(TWnd& wnd, const TPixRegion& rgn, bool erase, bool allChildren);
// rgn in the window's parent's client coordinates (screen for 0): the area a
// window left or uncovered.
void InvalidateExposed(TWnd* parent, const TPixRegion& rgn);
void ValidateLocked(TWnd& wnd, const TPixRegion* rgn, bool allChildren);
// The WM_PAINT a pump of this thread takes next, if any.
bool FindPaint(TThreadQueue& queue, MSG& msg, const TMessageFilter& filter);
// Keeps the queue's count of windows that wait for a WM_PAINT.
void UpdatePaintState(TWnd& wnd);
// The top-level window's surface, made or resized to the window's size;
// a new one left uncleared when the caller writes all of it (overwritten).
HBITMAP EnsureSurface(TWnd& root, bool overwritten = false);
// Tells the native window that area (top-level window coordinates) changed.
void PresentLocked(TWnd& root, const RECT& area);
void PushNativeLook(TWnd& root);
// Where the native window of a top-level window stands: Rect, or where an
// animation moved it.
RECT NativeBounds(const TWnd& root);

// --- Layered windows (Layered.cpp) ---
// After SetWindowLongPtr(GWL_EXSTYLE): the window's look follows the
// layered and pass-through bits.
void LayeredStyleChanged(TWnd& wnd, DWORD oldExStyle, DWORD newExStyle);

// --- Back end (Backend.cpp) ---
// The back end when one exists; never makes one.
IWindowBackend* BackendIfAny();
// Shows the window's state on its native window, making the native window
// when the window is shown for the first time (lock held).
void SyncNative(TWnd& root);
// GWLP_HWNDPARENT of a top-level window: the old owner.
HWND SetWindowOwner(HWND wnd, HWND owner);
void RestackNatives();
// Takes the next back-end event, false when there is none.
bool TakeBackendEvent(TBackendEvent& event);
bool HasBackendEvents();

// Flags of WINDOWPOS that DefWindowProc reads: the client area did not move
// or change size, the show state changed.
inline constexpr UINT SWP_NOCLIENTSIZE = 0x0800;
inline constexpr UINT SWP_NOCLIENTMOVE = 0x1000;
inline constexpr UINT SWP_STATECHANGED = 0x8000;

// --- Hotkeys (Hotkeys.cpp); not under the lock ---
// Posts WM_HOTKEY for the registration of this combination, if any.
void HotkeyPressed(UINT modifiers, UINT virtualKey);

// --- The notification area (TrayIcons.cpp); main thread ---
// The pointer did `what` (WM_MOUSEMOVE, WM_LBUTTONDOWN, ...) on an icon.
void TrayIconMouse(HWND owner, UINT id, UINT what);
void TrayAppeared();

// --- Input (Input.cpp, Focus.cpp); not under the lock ---
// Who has activation, focus, capture and the pointer; guarded by WindowLock().
struct TInputState {
    HWND Active = 0;
    bool AppActive = false;
    // Activations of ours under way: the display hears of them at their end.
    int Activating = 0;
    HWND Focus = 0;
    HWND Capture = 0;
    HWND Tracked = 0; // TrackMouseEvent(TME_LEAVE)
    HWND Pointer = 0; // the window under the pointer at the last mouse input
    LRESULT PointerHit = 0;
    // The last press, for double clicks.
    HWND ClickWnd = 0;
    TPointerButton ClickButton = TPointerButton::Left;
    UInt64 ClickTime = 0;
    POINT ClickPos;
    bool ClickWasDouble = false;
    Byte Keys[256] = {}; // as the input messages are made
    // Keys held as the active window changed: pressed for the window before,
    // their repeats and release do not reach the next one.
    bool HeldForEarlierWindow[256] = {};
    // The last key-down handed out, for TranslateMessage.
    MSG KeyDown{};
    UnicodeString KeyText;
};
TInputState& InputState();

// Makes wnd (a top-level window, or 0) the active window with the messages
// that go with it; how is WA_ACTIVE or WA_CLICKACTIVE.
void Activate(HWND wnd, WORD how, bool fromBackend);
// The display activated wnd. A disabled window (the owner of a modal one)
// takes no keyboard: the activation, and the display's focus, go to the
// topmost enabled window it owns.
void ActivateFromBackend(HWND wnd);
// A window hidden, minimized or being destroyed: activation (to the next
// window), capture and mouse tracking leave it and its children, and when it
// is destroyed the focus (to its parent).
void WindowGoingAway(HWND wnd, bool destroyed);
// A disabled window: as above, and it loses the focus, but stays active.
void WindowDisabled(HWND wnd);
// Keeps GetAsyncKeyState (called as the back end posts an event).
void NoteBackendEvent(const TBackendEvent& event);
// Translates one back-end event into messages (main thread).
void HandleBackendEvent(TThreadQueue& queue, const TBackendEvent& event);
// The window that mouse input at a screen point goes to (no capture); 0 over nothing.
HWND MouseWindowAt(POINT screen);
// An input message for a window (posted when another thread owns it).
void DeliverInput(TThreadQueue& queue, const MSG& msg);
// Touch points (Gestures.cpp): gesture messages and the mouse input of one finger.
void HandleTouch(TThreadQueue& queue, const TBackendEvent& event);

// --- Monitors (Monitors.cpp) ---
UINT DpiAtRect(const RECT& screen);
// Re-reads the back end's monitors and sends the change notices.
void MonitorsChanged();
// Where the monitor's application bars go (its work area less other
// programs' panels); false for no such monitor.
bool MonitorWorkAreaForBars(HMONITOR monitor, RECT& area);

// --- Application bars (AppBars.cpp); main thread ---
// A work area changed: every bar hears ABN_POSCHANGED; bars whose window is
// gone are dropped.
void AppBarsWorkAreaChanged();
// Tells every top-level window that a compositing manager came or went.
void CompositionChanged();
// Sends WM_DPICHANGED when the top-level window now lies on a monitor of
// another DPI. Not under the lock.
void CheckWindowDpi(HWND wnd);

// --- Caret (Caret.cpp) ---
// Takes the caret off the surface while the window paints, puts it back after.
void HideCaretForPaint(TWnd& root);
void ShowCaretAfterPaint(TWnd& root);
// The caret of the window or one of its children goes with it.
void DropCaretOf(TWnd& wnd);
