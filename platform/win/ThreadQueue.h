#pragma once
// Inside the message core: window records, thread queues and what the core's
// files share. Not for use outside platform/win.
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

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
    int Windows = 0; // guarded by the class table's lock
};

struct TWnd {
    HWND Handle = 0;
    DWORD ThreadId = 0;
    std::shared_ptr<TThreadQueue> Queue;
    std::shared_ptr<TWndClassRecord> Class;
    UnicodeString Text;
    HWND Parent = 0;
    bool MessageOnly = false;
    RECT Rect;
    bool Destroying = false; // owner thread only

    std::mutex Lock; // guards the rest: other threads may read and set them
    WNDPROC Proc = nullptr;
    std::shared_ptr<TObjectInstance> Instance; // set when Proc is an object instance
    LONG_PTR UserData = 0;
    DWORD Style = 0;
    DWORD ExStyle = 0;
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

struct TTimer {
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

    // Drops the timers and posted messages of a destroyed window.
    void DropWindow(HWND wnd);
    // At thread exit: fails the senders still waiting and forgets the thread's
    // windows.
    void Shutdown();

private:
    bool DueTimerLocked(const TMessageFilter& filter, UInt64 now, TTimer** found);

    std::mutex FLock;
    std::deque<MSG> FPosted;
    std::deque<std::shared_ptr<TSentMessage>> FSent;
    std::vector<TTimer> FTimers;
    bool FQuitPosted = false;
    int FExitCode = 0;
    bool FDead = false;
};

// The calling thread's queue, made on first use.
const std::shared_ptr<TThreadQueue>& CurrentQueue();
// nullptr when the calling thread has none.
TThreadQueue* CurrentQueueIfAny();

// Window table (Window.cpp).
std::shared_ptr<TWnd> FindWnd(HWND wnd);
// Calls the window's current procedure.
LRESULT CallWnd(TWnd& wnd, UINT msg, WPARAM wParam, LPARAM lParam);
void DropThreadWindows(DWORD threadId);

// Names of classes and registered messages compare without ASCII case.
UnicodeString FoldAscii(std::u16string_view name);
