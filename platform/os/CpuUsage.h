#pragma once
// System-wide processor usage from /proc/stat.
#include "platform/rtl/System.h"

// Cumulative processor time of all processors, in clock ticks.
struct TCpuTimes {
    UInt64 Idle = 0; // idle and waiting for I/O
    UInt64 Total = 0;
};

// False when /proc/stat cannot be read.
bool GetCpuTimes(TCpuTimes& times);

// The busy share of all processors since `previous`, in percent (0..100), and
// `previous` := now. 0 when no time has passed or the times cannot be read.
Integer CpuUsageSince(TCpuTimes& previous);
