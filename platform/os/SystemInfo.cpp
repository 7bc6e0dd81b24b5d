#include "platform/os/SystemInfo.h"

#include <sched.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace {
std::atomic<Integer> gCPUCountOverride{0};
}

Integer CPUCount()
{
    if (Integer count = gCPUCountOverride.load(std::memory_order_relaxed); count > 0)
        return count;
    // The affinity mask counts what the process may really use (containers,
    // taskset); the hardware count is the fallback.
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        if (int count = CPU_COUNT(&set); count > 0)
            return count;
    unsigned count = std::thread::hardware_concurrency();
    return count > 0 ? Integer(count) : 1;
}

void SetCPUCountForTests(Integer count)
{
    gCPUCountOverride.store(count > 0 ? count : 0, std::memory_order_relaxed);
}

UnicodeString GetEnvironmentVariable(const UnicodeString& name)
{
    const char* value = std::getenv(StringToUtf8(name).c_str());
    return value ? Utf8ToString(value) : UnicodeString();
}
