/*
 * Translates errno values into Windows codes through one switch; the last-error functions read
 * errno at the moment they are called, so a call made in between that changes errno also changes
 * their answer.
 */
#include "platform/os/WinErrors.h"

#include <cerrno>

LONG WinErrorFromErrno(int AErrno)
{
    switch (AErrno) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EPERM:
    case EACCES:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EROFS: return ERROR_WRITE_PROTECT;
    case EBUSY:
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case EEXIST: return ERROR_FILE_EXISTS;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EIO: return ERROR_IO_DEVICE;
    default: return 0;
    }
}

LONG GetLastError() { return WinErrorFromErrno(errno); }

HRESULT HResultFromLastError()
{
    const LONG error = GetLastError();
    // An errno without a Windows code gives 0, which HRESULT_FROM_WIN32 would turn into S_OK.
    return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
}
