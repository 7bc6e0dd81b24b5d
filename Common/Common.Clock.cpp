#include "Common/Common.Clock.h"

#include <cmath>

#include "platform/os/Clock.h"

Int64 GetExactTickCount()
{
    Int64 count;
    return QueryPerformanceCounter(&count) ? count : Int64(GetTickCount64());
}

Int64 TimeToTickCount(Int64 milliseconds)
{
    Int64 frequency;
    if (!QueryPerformanceFrequency(&frequency))
        return milliseconds;
    // Whole counts per millisecond need no rounding; others round half away.
    if (frequency % 1000 == 0)
        return milliseconds * (frequency / 1000);
    return Int64(std::llround(Extended(milliseconds) * Extended(frequency) / 1000.0));
}
