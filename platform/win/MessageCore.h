#pragma once
// Message queues: posted and sent messages, the message loop, waits that
// watch the queue, and the hook through which a display back end feeds input.
//
// Each thread that owns windows (or pumps messages) has a queue. A pump takes,
// in this order: messages sent from other threads (always served, whatever
// the filter), posted messages in FIFO order, the back end's input (input
// messages of the window layer), WM_PAINT, WM_QUIT, and finally WM_TIMER of a
// due timer. A thread with nothing to take sleeps in
// one poll() on its signal and the back end's descriptor, until the next timer
// deadline. On the main thread the message loop also serves
// TThread::Synchronize/Queue calls (CheckSynchronize).
#include "platform/os/Sync.h"
#include "platform/win/Messages.h"

// hwnd 0 posts to the calling thread. FALSE for an unknown window or thread.
BOOL PostMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessage(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

// On the window's own thread the procedure is called directly. From another
// thread the sender blocks until the owner has served the message (in any of
// its pumps or message waits), serving messages sent to itself meanwhile.
// 0 for an unknown window or one whose thread ended.
LRESULT SendMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
// As SendMessage, but gives up after `timeout` ms (see SMTO_*); answers 0 on
// failure or time-out, nonzero with the result in *result otherwise. A
// message that timed out before its owner took it is withdrawn.
LRESULT SendMessageTimeout(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeout,
                           LRESULT* result);

// Filters: wnd 0 takes any message, HWND(-1) only thread messages (hwnd 0),
// any other window its own messages and its children's; first..last is an
// inclusive message range, 0..0 means all. WM_QUIT comes only without a
// window filter.
BOOL PeekMessage(MSG* msg, HWND wnd, UINT first, UINT last, UINT removeFlags);
// Waits for a message; 0 for WM_QUIT, -1 for an unknown window filter.
BOOL GetMessage(MSG* msg, HWND wnd, UINT first, UINT last);
// For a WM_KEYDOWN or WM_SYSKEYDOWN taken from the queue, posts the
// WM_CHAR or WM_SYSCHAR of what the key typed; answers whether it did.
BOOL TranslateMessage(const MSG* msg);
// Calls the window procedure (or the timer procedure of a WM_TIMER) on the
// window's thread; 0 for a window of another thread or an unknown one.
LRESULT DispatchMessage(const MSG* msg);
// Waits until a message can be taken.
BOOL WaitMessage();

// Waits for the objects or for queue contents of the kinds in `wakeMask`
// (WAIT_OBJECT_0 + count). Contents already waiting count, so callers take
// or serve what woke them (sent messages: PeekMessage with PM_NOREMOVE).
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                                DWORD wakeMask);

// Waits for `handle` at most `timeout` ms (INFINITE: no limit). Off the main
// thread a plain WaitForSingleObject. On the main thread it serves, while it
// waits, the calls that other threads make into it and wait for (messages
// sent to its windows, TThread::Synchronize and Queue), so a worker doing so
// cannot dead-lock against a main thread waiting for it; posted messages are
// left to the message loop. It sleeps at most 100 ms at a time, counts the
// time served calls take against the time-out, and looks at the handle at
// least once, also for a time-out of 0. WAIT_OBJECT_0, WAIT_TIMEOUT or
// WAIT_FAILED.
DWORD WaitForHandleServingCalls(HANDLE handle, DWORD timeout);

// The same number for the same name (case-insensitive, ASCII) within the
// process, from MinRegisteredMessage up; 0 for an empty name or when the range
// is used up.
UINT RegisterWindowMessage(const char16_t* name);

// A display back end's part in the calling thread's pumps: its descriptor is
// polled while the thread sleeps, Read is called when it is readable, and
// PeekInput offers the back end's own messages (input) after the posted ones.
class IMessageSource {
public:
    virtual ~IMessageSource() = default;
    virtual int PollFd() = 0; // -1 for none
    virtual void Read() = 0;
    virtual bool PeekInput(MSG& msg, HWND wnd, UINT first, UINT last, bool remove) = 0;
};
// nullptr removes the source.
void SetMessageSource(IMessageSource* source);
