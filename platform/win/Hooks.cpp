#include "platform/win/Hooks.h"

#include <algorithm>
#include <cerrno>

#include "platform/classes/Threads.h"
#include "platform/win/ThreadQueue.h"

namespace {
struct THook {
    HHOOK Handle;
    DWORD ThreadId;
    HOOKPROC Proc;
};

struct THooks {
    std::mutex Lock;
    std::vector<THook> Chain; // newest first
    std::atomic<int> Count{0};
};

THooks& Hooks()
{
    static THooks* hooks = new THooks;
    return *hooks;
}

// The first hook of the thread after `after` (0: from the start).
HOOKPROC NextHook(DWORD threadId, HHOOK after, HHOOK& found)
{
    THooks& hooks = Hooks();
    std::lock_guard guard(hooks.Lock);
    auto it = hooks.Chain.begin();
    if (after) {
        it = std::find_if(hooks.Chain.begin(), hooks.Chain.end(),
                          [after](const THook& h) { return h.Handle == after; });
        if (it == hooks.Chain.end())
            return nullptr;
        ++it;
    }
    it = std::find_if(it, hooks.Chain.end(), [threadId](const THook& h) { return h.ThreadId == threadId; });
    if (it == hooks.Chain.end())
        return nullptr;
    found = it->Handle;
    return it->Proc;
}
} // namespace

HHOOK SetWindowsHookEx(int idHook, HOOKPROC proc, HINSTANCE module, DWORD threadId)
{
    if (idHook != WH_CALLWNDPROC || !proc || module) {
        errno = EINVAL;
        return 0;
    }
    THooks& hooks = Hooks();
    const HHOOK handle = NewHandleValue();
    std::lock_guard guard(hooks.Lock);
    hooks.Chain.insert(hooks.Chain.begin(), THook{handle, threadId ? threadId : GetCurrentThreadId(), proc});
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
    DWORD threadId = 0;
    {
        THooks& hooks = Hooks();
        std::lock_guard guard(hooks.Lock);
        for (const THook& h : hooks.Chain)
            if (h.Handle == hook)
                threadId = h.ThreadId;
    }
    HHOOK next = 0;
    HOOKPROC proc = threadId ? NextHook(threadId, hook, next) : nullptr;
    return proc ? proc(code, wParam, lParam) : 0;
}

void RunCallWndProcHooks(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam, bool sentByThisThread)
{
    if (Hooks().Count.load() == 0)
        return;
    HHOOK first = 0;
    if (HOOKPROC proc = NextHook(GetCurrentThreadId(), 0, first)) {
        CWPSTRUCT call{lParam, wParam, msg, wnd};
        proc(HC_ACTION, sentByThisThread ? 1 : 0, reinterpret_cast<LPARAM>(&call));
    }
}
