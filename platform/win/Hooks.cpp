/*
 * Keeps one process-wide list of hooks and calls their procedures when messages are sent or taken
 * from a queue. RunCallWndProcHooks and RunInputHooks start only the newest hook of the right kind
 * for the calling thread; older ones run when a procedure passes on through CallNextHookEx. The
 * lock covers the list and is released before a procedure runs, so a procedure may itself install,
 * remove or pass on hooks.
 */
#include "platform/win/Hooks.h"

#include <algorithm>
#include <cerrno>

#include "platform/classes/Threads.h"
#include "platform/win/ThreadQueue.h"

namespace {
struct THook {
    HHOOK Handle;
    int Kind;
    DWORD ThreadId;
    HOOKPROC Proc;
};

// Count follows the length of Chain, so the two Run functions can return without taking the lock
// while no hook exists.
struct THooks {
    std::mutex Lock;
    std::vector<THook> Chain; // newest first
    std::atomic<int> Count{0};
};

// Allocated once and not freed, so the list still exists while static objects are destroyed at
// exit.
THooks& Hooks()
{
    static THooks* hooks = new THooks;
    return *hooks;
}

// The first hook of the kind and thread after `after` (0: from the start).
HOOKPROC NextHook(int kind, DWORD threadId, HHOOK after, HHOOK& found)
{
    THooks& hooks = Hooks();
    std::lock_guard guard(hooks.Lock);
    auto it = hooks.Chain.begin();
    if (after) {
        it = std::find_if(hooks.Chain.begin(), hooks.Chain.end(),
                          [after](const THook& h) { return h.Handle == after; });
        // A hook removed in the meantime has no place in the chain any more, so nothing follows
        // it.
        if (it == hooks.Chain.end())
            return nullptr;
        ++it;
    }
    it = std::find_if(it, hooks.Chain.end(),
                      [kind, threadId](const THook& h) { return h.Kind == kind && h.ThreadId == threadId; });
    if (it == hooks.Chain.end())
        return nullptr;
    found = it->Handle;
    return it->Proc;
}
} // namespace

HHOOK SetWindowsHookEx(int idHook, HOOKPROC proc, HINSTANCE module, DWORD threadId)
{
    if ((idHook != WH_CALLWNDPROC && idHook != WH_KEYBOARD && idHook != WH_MOUSE) || !proc || module) {
        errno = EINVAL;
        return 0;
    }
    THooks& hooks = Hooks();
    const HHOOK handle = NewHandleValue();
    std::lock_guard guard(hooks.Lock);
    // Thread 0 is replaced by the caller's id here because NextHook compares ids exactly.
    hooks.Chain.insert(hooks.Chain.begin(), THook{handle, idHook, threadId ? threadId : GetCurrentThreadId(), proc});
    ++hooks.Count;
    return handle;
}

BOOL UnhookWindowsHookEx(HHOOK hook)
{
    THooks& hooks = Hooks();
    std::lock_guard guard(hooks.Lock);
    if (!std::erase_if(hooks.Chain, [hook](const THook& h) { return h.Handle == hook; })) {
        errno = EINVAL;
        return 0;
    }
    --hooks.Count;
    return 1;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam)
{
    // Kind and thread are copied out because NextHook takes the same non-recursive mutex. An
    // unknown handle leaves threadId 0, and the answer is 0.
    DWORD threadId = 0;
    int kind = 0;
    {
        THooks& hooks = Hooks();
        std::lock_guard guard(hooks.Lock);
        for (const THook& h : hooks.Chain)
            if (h.Handle == hook) {
                threadId = h.ThreadId;
                kind = h.Kind;
            }
    }
    HHOOK next = 0;
    HOOKPROC proc = threadId ? NextHook(kind, threadId, hook, next) : nullptr;
    return proc ? proc(code, wParam, lParam) : 0;
}

void RunCallWndProcHooks(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam, bool sentByThisThread)
{
    if (Hooks().Count.load() == 0)
        return;
    HHOOK first = 0;
    if (HOOKPROC proc = NextHook(WH_CALLWNDPROC, GetCurrentThreadId(), 0, first)) {
        // The struct lives on this stack frame, so a hook must not keep the pointer after it
        // returns.
        CWPSTRUCT call{lParam, wParam, msg, wnd};
        proc(HC_ACTION, sentByThisThread ? 1 : 0, reinterpret_cast<LPARAM>(&call));
    }
}

bool RunInputHooks(const MSG& msg, bool removed)
{
    if (Hooks().Count.load() == 0)
        return false;
    const int code = removed ? HC_ACTION : HC_NOREMOVE;
    HHOOK first = 0;
    if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) {
        // The key range also holds character messages, which go to no hook.
        if (msg.message != WM_KEYDOWN && msg.message != WM_KEYUP && msg.message != WM_SYSKEYDOWN &&
            msg.message != WM_SYSKEYUP)
            return false;
        HOOKPROC proc = NextHook(WH_KEYBOARD, GetCurrentThreadId(), 0, first);
        // A peeked message still runs the hook, but its answer counts only on removal.
        return proc && proc(code, msg.wParam, msg.lParam) != 0 && removed;
    }
    if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) {
        HOOKPROC proc = NextHook(WH_MOUSE, GetCurrentThreadId(), 0, first);
        if (!proc)
            return false;
        MOUSEHOOKSTRUCTEX info{};
        info.pt = msg.pt;
        info.hwnd = msg.hwnd;
        info.wHitTestCode = HTCLIENT;
        // Drops the key flags from the low word: wParam 0x00780008 becomes 0x00780000.
        info.mouseData = msg.message == WM_MOUSEWHEEL || msg.message == WM_MOUSEHWHEEL ? DWORD(msg.wParam & 0xFFFF0000u) : 0;
        return proc(code, msg.message, reinterpret_cast<LPARAM>(&info)) != 0 && removed;
    }
    return false;
}
