#pragma once
// The Windows error codes that the registry, the shell services and the
// file calls answer. The last error of a thread is its errno, seen as the
// Windows code of the same failure.
#include <cstdint>

#include "platform/rtl/Unknown.h"
#include "platform/rtl/WinTypes.h"

inline constexpr LONG ERROR_SUCCESS = 0;
inline constexpr LONG ERROR_FILE_NOT_FOUND = 2;
inline constexpr LONG ERROR_PATH_NOT_FOUND = 3;
inline constexpr LONG ERROR_ACCESS_DENIED = 5;
inline constexpr LONG ERROR_INVALID_HANDLE = 6;
inline constexpr LONG ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr LONG ERROR_TOO_MANY_OPEN_FILES = 4;
inline constexpr LONG ERROR_WRITE_PROTECT = 19;
inline constexpr LONG ERROR_WRITE_FAULT = 29;
inline constexpr LONG ERROR_SHARING_VIOLATION = 32;
inline constexpr LONG ERROR_FILE_EXISTS = 80;
inline constexpr LONG ERROR_DISK_FULL = 112;
inline constexpr LONG ERROR_FILENAME_EXCED_RANGE = 206;
inline constexpr LONG ERROR_IO_DEVICE = 1117;
inline constexpr LONG ERROR_ALREADY_EXISTS = 183;
inline constexpr LONG ERROR_INVALID_PARAMETER = 87;
inline constexpr LONG ERROR_MORE_DATA = 234;
inline constexpr LONG ERROR_NO_MORE_ITEMS = 259;
inline constexpr LONG ERROR_BADDB = 1009;
inline constexpr LONG ERROR_KEY_DELETED = 1018;
inline constexpr LONG ERROR_CANCELLED = 1223;

// The Windows code of an errno value; 0 for 0 and for values without one.
LONG WinErrorFromErrno(int AErrno);
// The calling thread's errno as a Windows code.
LONG GetLastError();
// 0x8007xxxx for a code that is not 0, else S_OK.
constexpr HRESULT HRESULT_FROM_WIN32(LONG AError)
{
    return AError <= 0 ? HRESULT(AError) : HRESULT((std::uint32_t(AError) & 0xFFFF) | 0x80070000u);
}
// HRESULT_FROM_WIN32 of the last error, E_FAIL when there is none.
HRESULT HResultFromLastError();
