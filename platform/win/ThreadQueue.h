#pragma once
// Inside the message core: window records, thread queues and what the core's
// files share. Not for use outside platform/win.
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "platform/gfx/PixRegion.h"
#include "platform/win/Backend.h"
#include "platform/win/MessageCore.h"
#include "platform/win/Timers.h"
#include "platform/win/Window.h"

class TThreadQueue;

struct TObjectInstance {
    TWndMethod Method;
};

struct TWndClassRecord {
    UnicodeString Name; // as registered
    UnicodeString Key;  // folded
    UINT Style;
    WNDPROC Proc;
    HINSTANCE Instance;
    HCURSOR Cursor;
    HBRUSH Background;
    int Windows = 0; // guarded by the class table's lock
};

struct TWnd {
    HWND Handle = 0;
    DWORD ThreadId = 0;
    std::shared_ptr<TThreadQueue> Queue;
    std::shared_ptr<TWndClassRecord> Class;
    std::atomic<HWND> Parent{0}; // of a child window (WS_CHILD); 0 for top-level ones
    bool MessageOnly = false;
    bool Destroying = false; // owner thread only

    std::mutex Lock; // guards these: other threads may read and set them
    WNDPROC Proc = nullptr;
    std::shared_ptr<TObjectInstance> Instance; // set when Proc is an object instance
    LONG_PTR UserData = 0;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    UnicodeString Text;
    UINT CloseState = 0; // MF_GRAYED / MF_DISABLED of the system menu's close command
    HICON IconBig = 0;   // WM_SETICON
    HICON IconSmall = 0;
    // SetGestureConfig's choice: the GC_* wanted for GID_ZOOM to GID_PRESSANDTAP.
    bool GesturesSet = false;
    DWORD Gestures[5] = {};

    // The window system's part, guarded by WindowLock() (WindowSystem.h).
    TWnd* ParentWnd = nullptr;   // the record of Parent
    HWND Owner = 0;              // of a top-level window: the top-level it stays above
    std::vector<TWnd*> Children; // top of the z-order first
    RECT Rect;                   // in the parent's client coordinates; screen for top-level windows
    RECT Client;                 // the client area in window coordinates
    detail::TPixRegion Update;   // what needs painting, client coordinates
    bool EraseNeeded = false;    // WM_ERASEBKGND before the next WM_PAINT
    bool FrameNeeded = false;    // WM_NCPAINT before the next WM_PAINT
    bool InternalPaint = false;  // a WM_PAINT without an update region
    bool PaintCounted = false;   // counted in the queue's PaintPending
    bool RedrawOff = false;      // WM_SETREDRAW FALSE took WS_VISIBLE away
    std::unique_ptr<detail::TPixRegion> Shape; // SetWindowRgn, window coordinates
    BYTE Alpha = 255;            // layered windows: constant alpha
    COLORREF ColorKey = 0;
    DWORD LayeredFlags = 0;      // LWA_* in effect
    bool LayeredContent = false; // the pixels came from UpdateLayeredWindow
    bool PerPixelAlpha = false;  // and are premultiplied BGRA
    HBITMAP Surface = 0;         // top-level windows: the pixels of the whole window
    std::unique_ptr<INativeWindow> Native; // top-level windows once shown
    UINT ReservedEdge = 0;       // of an application bar: its edge and strip (empty: none)
    RECT ReservedStrip{};
    UINT Dpi = 0;                // of the monitor it lies on; 0 until first looked at
    UINT ShowCmd = 1;            // SW_SHOWNORMAL, SW_SHOWMINIMIZED or SW_SHOWMAXIMIZED
    RECT NormalRect;             // the restored rectangle while minimized or maximized
    bool RestoreMaximized = false;
    // AnimateWindow's, while it runs: what the native window shows over the
    // window's own look.
    bool Animating = false;
    BYTE AnimationAlpha = 255;
    RECT AnimationClip;     // native window coordinates
    POINT AnimationShift{}; // of the native window against Rect
};

struct TMessageFilter {
    HWND Wnd = 0;
    UINT First = 0;
    UINT Last = 0;

    bool InRange(UINT msg) const { return (First == 0 && Last == 0) || (msg >= First && msg <= Last); }
    bool Matches(HWND wnd, UINT msg) const
    {
        if (!InRange(msg))
            return false;
        if (Wnd == 0)
            return true;
        if (Wnd == HWND(-1))
            return wnd == 0;
        return wnd == Wnd || IsChild(Wnd, wnd);
    }
};

struct TSentMessage {
    HWND Wnd;
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    std::shared_ptr<TThreadSignal> Sender;
    LRESULT Result = 0;
    bool Delivered = false; // written before Done
    std::atomic<bool> Done{false};
};

// An input message with what TranslateMessage needs of it.
struct TInputMessage {
    MSG Msg;
    UnicodeString Text; // what a key-down types
};

struct TWindowTimer {
    HWND Wnd;
    UINT_PTR Id;
    UINT Elapse;
    UInt64 Due; // on TimerClock
    TIMERPROC Proc;
};

// One thread's queue. The owner thread takes from it; any thread puts into
// it and then wakes the owner through its signal.
class TThreadQueue final : public IThreadInbox {
public:
    explicit TThreadQueue(DWORD threadId);

    const DWORD ThreadId;
    const std::shared_ptr<TThreadSignal> Signal;
    IMessageSource* Source = nullptr; // owner thread only
    std::atomic<UInt64> LastPump;     // GetTickCount64 of the last look at the queue
    std::atomic<bool> WaitingForMessages{false};
    std::atomic<UInt64> TimerChanges{0}; // counts SetTimer calls: sleepers recompute their deadline
    std::atomic<int> PaintPending{0};    // windows of the thread that need a WM_PAINT
    std::deque<TInputMessage> Input;     // input messages made for this thread; owner thread only

    bool Post(const MSG& msg);
    void PostQuit(int exitCode);
    bool PushSent(const std::shared_ptr<TSentMessage>& sent);
    // True when the message was still queued and is now withdrawn.
    bool WithdrawSent(const std::shared_ptr<TSentMessage>& sent);
    bool HasSentMessages() override;
    void ServeSentMessages() override;

    bool TakePosted(MSG& msg, const TMessageFilter& filter, bool remove);
    bool TakeQuit(MSG& msg, const TMessageFilter& filter, bool remove);
    // Can a pump with this filter take something now?
    bool HasMessages(const TMessageFilter& filter);
    // Is there queue content of the QS_* kinds in `mask`?
    bool HasWakeContents(DWORD mask);
    // Too long without looking at its queue (SMTO_ABORTIFHUNG).
    bool IsHung() const;

    // Timers (Timers.cpp).
    bool SetTimer(HWND wnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
    bool KillTimer(HWND wnd, UINT_PTR id);
    bool HasThreadTimer(UINT_PTR id);
    bool TakeTimer(MSG& msg, const TMessageFilter& filter, bool remove);
    bool HasDueTimer(const TMessageFilter& filter);
    // Milliseconds until the first matching timer is due; INFINITE for none.
    DWORD TimeToNextTimer(const TMessageFilter& filter);
    TIMERPROC TimerProc(HWND wnd, UINT_PTR id);

    // Drops the timers and posted messages of a destroyed window. The posted
    // ones go at the queue's next use, with those of every window destroyed
    // until then, in one walk: destroying n windows is not n walks.
    void DropWindow(HWND wnd);
    // At thread exit: fails the senders still waiting and forgets the thread's
    // windows.
    void Shutdown();

private:
    bool DueTimerLocked(const TMessageFilter& filter, UInt64 now, TWindowTimer** found);
    // Under FLock: the posted messages of the dropped windows go.
    void PurgeDroppedLocked();

    std::mutex FLock;
    std::deque<MSG> FPosted;
    std::unordered_set<HWND> FDropped; // windows whose posted messages are still to purge
    std::deque<std::shared_ptr<TSentMessage>> FSent;
    std::vector<TWindowTimer> FTimers;
    bool FQuitPosted = false;
    int FExitCode = 0;
    bool FDead = false;
};

// The calling thread's queue, made on first use.
const std::shared_ptr<TThreadQueue>& CurrentQueue();
// nullptr when the calling thread has none.
TThreadQueue* CurrentQueueIfAny();
// The queue of a thread; nullptr when it has none.
std::shared_ptr<TThreadQueue> QueueOfThread(DWORD threadId);

// Window table (Window.cpp).
std::shared_ptr<TWnd> FindWnd(HWND wnd);
// Calls the window's current procedure.
LRESULT CallWnd(TWnd& wnd, UINT msg, WPARAM wParam, LPARAM lParam);
void DropThreadWindows(DWORD threadId);

// Names of classes and registered messages compare without ASCII case.
UnicodeString FoldAscii(std::u16string_view name);

// The window system's step of a pump (after the back end's own input): input
// messages, then WM_PAINT. Back-end events are translated on the main thread
// only, one at a time as the pump asks (again is then set: the pump looks
// at its posted messages once more); messages for windows of other threads
// are posted to them. Translating sends messages (WM_NCHITTEST, WM_SETCURSOR,
// activation), so waits only ask whether there is something
// (HasWindowSystemMessages, HasWindowSystemContents) and never translate.
bool PeekWindowSystem(TThreadQueue& queue, MSG& msg, const TMessageFilter& filter, bool remove, bool& again);
bool HasWindowSystemMessages(TThreadQueue& queue, const TMessageFilter& filter);
bool HasWindowSystemContents(TThreadQueue& queue, DWORD mask);
// The last pointer position that input reported, packed as in MSG.pt.
POINT LastPointerPos();
// The thread's WH_CALLWNDPROC hooks, for a message sent to one of its windows.
void RunCallWndProcHooks(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam, bool sentByThisThread);
// The keyboard or mouse hooks of a key or mouse message being taken; true
// when a hook dropped the (removed) message.
bool RunInputHooks(const MSG& msg, bool removed);
// Unlinks a window from the tree and frees its pixels (Window.cpp's removal).
void ForgetWindowState(TWnd& wnd);
