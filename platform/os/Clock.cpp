/*
 * Reads the monotonic clock anew on each call as one nanosecond count, which the performance
 * counter hands out unchanged and the tick counts divide down to milliseconds.
 */
#include "platform/os/Clock.h"

#include <time.h>

namespace {
Int64 MonotonicNanoseconds()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return Int64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}
} // namespace

DWORD GetTickCount() { return DWORD(GetTickCount64()); }

UInt64 GetTickCount64() { return UInt64(MonotonicNanoseconds() / 1000000); }

BOOL QueryPerformanceCounter(Int64* count)
{
    *count = MonotonicNanoseconds();
    return 1;
}

BOOL QueryPerformanceFrequency(Int64* frequency)
{
    *frequency = 1000000000;
    return 1;
}
