/*
 * Keeps one atomic mode for the process and a separate one for each thread; setting either leaves
 * the other alone.
 */
#include "platform/os/ErrorMode.h"

#include <atomic>
#include <cerrno>

namespace {
std::atomic<UINT> gProcessMode{0};
thread_local DWORD tThreadMode = 0;
} // namespace

UINT SetErrorMode(UINT mode) { return gProcessMode.exchange(mode); }

UINT GetErrorMode() { return gProcessMode.load(); }

DWORD GetThreadErrorMode() { return tThreadMode; }

BOOL SetThreadErrorMode(DWORD newMode, DWORD* oldMode)
{
    constexpr DWORD known = SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX;
    // Checked first, so a refused call leaves `oldMode` unwritten too.
    if (newMode & ~known) {
        errno = EINVAL;
        return 0;
    }
    if (oldMode)
        *oldMode = tThreadMode;
    tThreadMode = newMode;
    return 1;
}
