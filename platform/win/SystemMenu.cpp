// The system menu of top-level windows, kept as the state of its close
// command. A window's system menu handle is its window handle.
#include <cerrno>
#include <mutex>

#include "platform/win/WindowSystem.h"

namespace {

// Answers null for children and message-only windows, so the functions below treat them like
// unknown handles.
std::shared_ptr<TWnd> TopLevelOf(HWND wnd)
{
    std::shared_ptr<TWnd> record = FindWnd(wnd);
    return record && record->Parent == 0 && !record->MessageOnly ? record : nullptr;
}

} // namespace

HMENU GetSystemMenu(HWND wnd, BOOL revert)
{
    std::shared_ptr<TWnd> record = TopLevelOf(wnd);
    if (!record)
        return 0;
    // Reverting enables the close command again and answers 0, not a menu handle.
    if (revert) {
        std::lock_guard guard(record->Lock);
        record->CloseState = MF_ENABLED;
        return 0;
    }
    return HMENU(wnd);
}

BOOL EnableMenuItem(HMENU menu, UINT id, UINT enable)
{
    std::shared_ptr<TWnd> record = TopLevelOf(HWND(menu));
    // Only the close command is kept, and no bits but MF_GRAYED and MF_DISABLED are accepted.
    // Failure is -1, because 0 is a valid previous state (MF_ENABLED).
    if (!record || id != SC_CLOSE || (enable & ~(MF_GRAYED | MF_DISABLED)) != 0) {
        errno = EINVAL;
        return -1;
    }
    std::lock_guard guard(record->Lock);
    const UINT previous = record->CloseState;
    record->CloseState = enable;
    return BOOL(previous);
}

UINT GetMenuState(HMENU menu, UINT id, UINT flags)
{
    std::shared_ptr<TWnd> record = TopLevelOf(HWND(menu));
    if (!record || id != SC_CLOSE || flags != MF_BYCOMMAND)
        return UINT(-1);
    // CloseState is read under the record's own lock, as it is written.
    std::lock_guard guard(record->Lock);
    return record->CloseState;
}
