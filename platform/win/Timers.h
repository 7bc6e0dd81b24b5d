#pragma once
// Window timers. A timer belongs to the queue of its window's thread (of the
// calling thread for hwnd 0). Its WM_TIMER is made when that thread looks for
// a message and nothing that matches is posted; the next one falls due one
// interval after the last was taken, so missed ticks never pile up.
#include "platform/rtl/System.h"
#include "platform/rtl/WinTypes.h"

using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

inline constexpr UINT USER_TIMER_MINIMUM = 10;
inline constexpr UINT USER_TIMER_MAXIMUM = 0x7FFFFFFF;

// Sets or, for an existing (window, id), restarts a timer; the interval is
// kept within USER_TIMER_MINIMUM..MAXIMUM. With a procedure, DispatchMessage
// calls it instead of the window procedure. For hwnd 0 a new id is made and
// returned; else the answer is nonzero on success.
UINT_PTR SetTimer(HWND wnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND wnd, UINT_PTR id);

// The interval the libraries' timers ask for: window timers run in steps of
// 10 ms, so `interval` is rounded to tens (halves to the even ten), at least 10.
UINT WindowTimerInterval(Cardinal interval);

// The millisecond clock of timer deadlines (GetTickCount64 by default). Tests
// may replace it before they set timers; nullptr restores the default.
using TTimerClock = UInt64 (*)();
UInt64 TimerClock();
void SetTimerClock(TTimerClock clock);
