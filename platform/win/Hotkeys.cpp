/*
 * Keeps the table of hotkeys this program holds and turns a press into WM_HOTKEY. A registration
 * is checked against the table, then grabbed from the back end, then recorded; HotkeyPressed later
 * looks the combination up and posts to the window or thread found. One lock guards the table.
 */
#include "platform/win/Hotkeys.h"

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <vector>

#include "platform/classes/Threads.h"
#include "platform/win/Backend.h"
#include "platform/win/MessageCore.h"
#include "platform/win/WindowSystem.h"

namespace {
// Other bits in modifiers are stored with the entry but take no part in matching or grabbing.
constexpr UINT KeyModifiers = MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN;

struct THotkey {
    HWND Wnd;
    int Id;
    UINT Modifiers;
    UINT VirtualKey;
    DWORD ThreadId; // where the messages of window 0 go
};

struct THotkeys {
    std::mutex Lock;
    std::vector<THotkey> Keys;
};

THotkeys& Hotkeys()
{
    static THotkeys* hotkeys = new THotkeys;
    return *hotkeys;
}
} // namespace

BOOL RegisterHotKey(HWND wnd, int id, UINT modifiers, UINT virtualKey)
{
    if ((wnd && !IsWindow(wnd)) || !virtualKey || virtualKey > 0xFF) {
        errno = EINVAL;
        return 0;
    }
    THotkeys& hotkeys = Hotkeys();
    std::lock_guard guard(hotkeys.Lock);
    const UINT keyModifiers = modifiers & KeyModifiers;
    // Window 0 counts as one owner, so two threads cannot both use the same id with it.
    for (const THotkey& k : hotkeys.Keys)
        if ((k.Wnd == wnd && k.Id == id) ||
            ((k.Modifiers & KeyModifiers) == keyModifiers && k.VirtualKey == virtualKey)) {
            errno = EEXIST;
            return 0;
        }
    // Grabbing comes before recording, so a refusal leaves the table unchanged.
    if (!WindowBackend().GrabHotkey(keyModifiers, virtualKey)) {
        errno = EBUSY;
        return 0;
    }
    hotkeys.Keys.push_back(THotkey{wnd, id, modifiers, virtualKey, GetCurrentThreadId()});
    return 1;
}

BOOL UnregisterHotKey(HWND wnd, int id)
{
    THotkeys& hotkeys = Hotkeys();
    std::lock_guard guard(hotkeys.Lock);
    auto it = std::find_if(hotkeys.Keys.begin(), hotkeys.Keys.end(),
                           [&](const THotkey& k) { return k.Wnd == wnd && k.Id == id; });
    if (it == hotkeys.Keys.end()) {
        errno = ENOENT;
        return 0;
    }
    // With no back end there is nothing to release, but the entry still goes.
    if (IWindowBackend* backend = BackendIfAny())
        backend->UngrabHotkey(it->Modifiers & KeyModifiers, it->VirtualKey);
    hotkeys.Keys.erase(it);
    return 1;
}

void HotkeyPressed(UINT modifiers, UINT virtualKey)
{
    // A copy is taken because another thread may remove the entry once the lock is released.
    THotkey found{};
    {
        THotkeys& hotkeys = Hotkeys();
        std::lock_guard guard(hotkeys.Lock);
        auto it = std::find_if(hotkeys.Keys.begin(), hotkeys.Keys.end(), [&](const THotkey& k) {
            return (k.Modifiers & KeyModifiers) == modifiers && k.VirtualKey == virtualKey;
        });
        if (it == hotkeys.Keys.end())
            return;
        found = *it;
    }
    // For Ctrl (0x0002) with key 0x74, lParam is 0x00740002.
    const LPARAM lParam = MAKELPARAM(WORD(modifiers), WORD(virtualKey));
    if (found.Wnd)
        PostMessage(found.Wnd, WM_HOTKEY, WPARAM(found.Id), lParam);
    else
        PostThreadMessage(found.ThreadId, WM_HOTKEY, WPARAM(found.Id), lParam);
}
