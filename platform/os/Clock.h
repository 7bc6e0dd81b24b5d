#pragma once
// The monotonic clocks: the millisecond tick count and the performance counter.
// Both run on CLOCK_MONOTONIC, so they never jump with the wall clock.
#include "platform/rtl/System.h"
#include "platform/rtl/WinTypes.h"

// Milliseconds since boot; the 32-bit form wraps after 49.7 days.
DWORD GetTickCount();
UInt64 GetTickCount64();

// The performance counter counts nanoseconds; its frequency is 10^9 per second.
// Both always succeed.
BOOL QueryPerformanceCounter(Int64* count);
BOOL QueryPerformanceFrequency(Int64* frequency);
