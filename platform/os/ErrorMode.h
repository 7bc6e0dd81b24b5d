#pragma once
// Error modes: which failures the system would report in a dialog of its own
// (critical errors, faults, files that cannot be opened). Linux shows no such
// dialogs, so the modes are only kept and handed back, for the process and
// for each thread, so that code that switches them off and on again works.
#include "platform/rtl/WinTypes.h"

inline constexpr UINT SEM_FAILCRITICALERRORS = 0x0001;
inline constexpr UINT SEM_NOGPFAULTERRORBOX = 0x0002;
inline constexpr UINT SEM_NOALIGNMENTFAULTEXCEPT = 0x0004;
inline constexpr UINT SEM_NOOPENFILEERRORBOX = 0x8000;

// The process's mode; setting answers the previous one.
UINT SetErrorMode(UINT mode);
UINT GetErrorMode();

// The calling thread's mode, 0 until it sets one. Setting fails (FALSE, errno
// EINVAL, nothing changed) for flags other than SEM_FAILCRITICALERRORS,
// SEM_NOGPFAULTERRORBOX and SEM_NOOPENFILEERRORBOX; `oldMode` may be nullptr.
DWORD GetThreadErrorMode();
BOOL SetThreadErrorMode(DWORD newMode, DWORD* oldMode);
