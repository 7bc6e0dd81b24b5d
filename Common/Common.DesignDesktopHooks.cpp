/*
 * Decides whether a hooked key or wheel event concerns a design desktop. The focus test compares
 * top-level windows; the wheel routine rebuilds the message from the hook data and sends it
 * straight to the desktop's window.
 */
#include "Common/Common.DesignDesktopHooks.h"

#include "platform/vcl/StdCtrls.h"
#include "platform/win/Input.h"
#include "platform/win/MessageCore.h"
#include "platform/win/WindowTree.h"

bool FocusInDesignDesktop(TWinControl* ADesktop)
{
    const HWND focus = GetFocus();
    if (!focus || !ADesktop->HandleAllocated() || dynamic_cast<TCustomEdit*>(FindControl(focus)))
        return false;
    return GetAncestor(focus, GA_ROOT) == GetAncestor(ADesktop->WindowHandle(), GA_ROOT);
}

bool SendWheelToDesignDesktop(TWinControl* ADesktop, int ACode, WPARAM AMessage, LPARAM AInfo)
{
    const auto* info = reinterpret_cast<const MOUSEHOOKSTRUCTEX*>(AInfo);
    // IsChild is false for the desktop's own window, so a wheel event already meant for it takes
    // the normal path.
    if (ACode != HC_ACTION || AMessage != WM_MOUSEWHEEL || !ADesktop->HandleAllocated() ||
        !IsChild(ADesktop->WindowHandle(), info->hwnd))
        return false;
    // The hook data carries no modifier keys, while WM_MOUSEWHEEL expects them in the low word
    // below the wheel delta.
    WORD keys = 0;
    if (GetKeyState(VK_SHIFT) < 0)
        keys |= WORD(MK_SHIFT);
    if (GetKeyState(VK_CONTROL) < 0)
        keys |= WORD(MK_CONTROL);
    SendMessage(ADesktop->WindowHandle(), WM_MOUSEWHEEL, MAKEWPARAM(keys, HIWORD(info->mouseData)),
                MAKELPARAM(WORD(info->pt.x), WORD(info->pt.y)));
    return true;
}
