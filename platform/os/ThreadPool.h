#pragma once
// The process's thread pool. A work item goes to an idle thread of its lane or,
// when every thread of the lane is busy (running or blocked in a wait), to a
// new one, so work that waits for other work never starves the pool. Threads
// that stay idle for a while end.
//
// Lanes replace re-prioritising pool threads: an unprivileged thread on Linux
// cannot raise its priority again once lowered, so each lane has threads of
// its own whose nice value is set once when they start. Lane threads are made
// by one spawner thread, so they never inherit a lowered priority from the
// thread that queued the work.
#include "platform/rtl/System.h"
#include "platform/rtl/WinTypes.h"

using LPTHREAD_START_ROUTINE = DWORD (*)(void* context);

inline constexpr DWORD WT_EXECUTEDEFAULT = 0x00;
// Accepted for long work; every item may get a thread of its own anyway.
inline constexpr DWORD WT_EXECUTELONGFUNCTION = 0x10;

// Idle: nice 19, for work that should only use spare processor time. High runs
// at the process's own nice value like Normal: going below it needs privilege.
enum class TThreadLane { Idle, Normal, High };

// The lane of a task priority as both generations number them: 0 low
// (Idle), 1 normal, 2 high.
inline TThreadLane ThreadLaneOfPriority(Byte priority)
{
    switch (priority) {
    case 0: return TThreadLane::Idle;
    case 2: return TThreadLane::High;
    default: return TThreadLane::Normal;
    }
}

// Queues `routine(context)` on the pool (Normal lane). FALSE with errno set
// when no thread could be started for it; the item is then not queued.
BOOL QueueUserWorkItem(LPTHREAD_START_ROUTINE routine, void* context, DWORD flags);
BOOL QueueUserWorkItem(LPTHREAD_START_ROUTINE routine, void* context, DWORD flags, TThreadLane lane);
