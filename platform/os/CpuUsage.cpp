/*
 * Parses the first line of /proc/stat into cumulative idle and total ticks, and turns the
 * difference between two such samples into a busy percentage; the caller keeps the earlier sample
 * between calls.
 */
#include "platform/os/CpuUsage.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

bool GetCpuTimes(TCpuTimes& times)
{
    int fd = open("/proc/stat", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[512];
    ssize_t size = read(fd, buffer, sizeof buffer - 1);
    close(fd);
    if (size < 4)
        return false;
    buffer[size] = '\0';
    if (std::strncmp(buffer, "cpu ", 4) != 0)
        return false;
    // "cpu  user nice system idle iowait irq softirq steal guest guest_nice";
    // guest time is already counted in user time.
    char* p = buffer + 3;
    // Fields that the line lacks stay 0, because the loop stops at the first one without a number.
    UInt64 fields[8] = {};
    for (UInt64& field : fields) {
        char* end;
        field = std::strtoull(p, &end, 10);
        if (end == p)
            break;
        p = end;
    }
    times.Idle = fields[3] + fields[4];
    times.Total = 0;
    for (UInt64 field : fields)
        times.Total += field;
    return true;
}

Integer CpuUsageSince(TCpuTimes& previous)
{
    TCpuTimes now;
    if (!GetCpuTimes(now))
        return 0;
    const UInt64 total = now.Total - previous.Total;
    const UInt64 idle = now.Idle - previous.Idle;
    previous = now;
    // An idle count that fell while the total grew wraps to a huge unsigned value and is caught
    // here. Otherwise 200 ticks with 150 idle give 25.
    if (total == 0 || idle > total)
        return 0;
    return Integer((total - idle) * 100 / total);
}
