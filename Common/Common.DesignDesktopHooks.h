#pragma once
// The thread hooks of both editors' design desktops, one desktop at a time:
// the wheel over any window inside the desktop scrolls the desktop, and an
// Alt key while the focus lies in the desktop's window switches the
// desktop's mode that lets clicks reach the skin controls.
#include "platform/vcl/Controls.h"
#include "platform/win/Hooks.h"

// The focus lies in ADesktop's top-level window, but not in an edit.
bool FocusInDesignDesktop(TWinControl* ADesktop);

// A hooked WM_MOUSEWHEEL (HC_ACTION) over a window inside ADesktop, sent on
// to ADesktop with the Shift and Ctrl states. Whether it was.
bool SendWheelToDesignDesktop(TWinControl* ADesktop, int ACode, WPARAM AMessage, LPARAM AInfo);

// Each instantiation hooks its own desktop class: IsAltKey picks the keys,
// SetAltMode takes whether the key went down.
template <class TDesktop, bool (*IsAltKey)(WPARAM), void (TDesktop::*SetAltMode)(bool)>
class TDesignDesktopHooks {
public:
    TDesignDesktopHooks() = delete;

    // Nothing while another desktop is hooked.
    static void Hook(TDesktop* ADesktop)
    {
        if (FDesktop)
            return;
        FDesktop = ADesktop;
        FKeyboard = SetWindowsHookEx(WH_KEYBOARD, KeyboardProc, 0, 0);
        FMouse = SetWindowsHookEx(WH_MOUSE, MouseProc, 0, 0);
    }

    static void Unhook(TDesktop* ADesktop)
    {
        if (FDesktop != ADesktop)
            return;
        UnhookWindowsHookEx(FKeyboard);
        UnhookWindowsHookEx(FMouse);
        FDesktop = nullptr;
    }

private:
    static LRESULT KeyboardProc(int ACode, WPARAM AKey, LPARAM AFlags)
    {
        if (ACode == HC_ACTION && FDesktop && IsAltKey(AKey) && FocusInDesignDesktop(FDesktop)) {
            (FDesktop->*SetAltMode)((AFlags & LPARAM(0x80000000u)) == 0);
            return 1;
        }
        return CallNextHookEx(FKeyboard, ACode, AKey, AFlags);
    }

    static LRESULT MouseProc(int ACode, WPARAM AMessage, LPARAM AInfo)
    {
        if (FDesktop && SendWheelToDesignDesktop(FDesktop, ACode, AMessage, AInfo))
            return 1;
        return CallNextHookEx(FMouse, ACode, AMessage, AInfo);
    }

    static inline TDesktop* FDesktop = nullptr;
    static inline HHOOK FKeyboard = 0;
    static inline HHOOK FMouse = 0;
};
