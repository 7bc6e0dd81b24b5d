#include "Common/Common.DropTargets.h"

#include "platform/classes/Threads.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"

TNUXDropAction DropEffectToDropAction(DWORD AEffect)
{
    if (AEffect == DROPEFFECT_MOVE)
        return daMove;
    if (AEffect == DROPEFFECT_LINK)
        return daLink;
    return daCopy;
}

DWORD DropActionToDropEffect(TNUXDropAction AAction)
{
    switch (AAction) {
    case daMove:
        return DROPEFFECT_MOVE;
    case daLink:
        return DROPEFFECT_LINK;
    default:
        return DROPEFFECT_COPY;
    }
}

TShiftState DragKeysToShiftState(DWORD AKeyState)
{
    TShiftState shift = MouseKeysToShiftState(AKeyState);
    if (AKeyState & MK_ALT)
        shift.Include(ssAlt);
    return shift;
}

Integer GetVScrollSpeed(const TPoint& P, const TRect& R)
{
    if (P.Y < R.Top + 8)
        return -4;
    if (P.Y < R.Top + 16)
        return -1;
    if (P.Y > R.Bottom - 8)
        return 4;
    if (P.Y > R.Bottom - 16)
        return 1;
    return 0;
}

void TDragInputAttachment::Attach(HWND (*AWindowFromCursor)())
{
    HWND wnd = GetForegroundWindow();
    if (!wnd)
        wnd = AWindowFromCursor();
    FAttached = wnd ? GetWindowThreadProcessId(wnd, nullptr) : MainThreadID();
    FCurrent = GetCurrentThreadId();
    if (FAttached != FCurrent)
        AttachThreadInput(FCurrent, FAttached, true);
}

void TDragInputAttachment::Detach()
{
    if (FAttached && FAttached != FCurrent)
        AttachThreadInput(FCurrent, FAttached, false);
    FAttached = 0;
}
