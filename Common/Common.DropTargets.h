#pragma once
// What the drag and drop of both generations does alike: the action an
// effect stands for, the shift state of a drag's key state, the auto-scroll
// speed near the top and bottom of a target, and the input a drag thread
// shares.
#include "platform/ole/DragDrop.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"

DECLARE_ENUM(TNUXDropAction, daCopy, daMove, daLink)

// Exactly move or link gives that action; anything else copies.
TNUXDropAction DropEffectToDropAction(DWORD AEffect);
DWORD DropActionToDropEffect(TNUXDropAction AAction);

// The mouse keys with Alt.
TShiftState DragKeysToShiftState(DWORD AKeyState);

// Lines per drag-over for a client point in R: -4 within 8 pixels of the
// top, -1 within 16, 4 and 1 near the bottom, else 0.
Integer GetVScrollSpeed(const TPoint& P, const TRect& R);

// The drag events come from the system's drag loop, which must not see
// exceptions: they go to the application as any other event's do.
template <class F>
void GuardDragEvent(TObject* ASender, F&& AProc)
{
    try {
        AProc();
    } catch (...) {
        if (Application)
            Application->HandleException(ASender);
    }
}

// A drag thread's input joined to the thread of the foreground window, else
// of the window under the cursor, else the main thread's; nothing is joined
// when that is the drag thread itself.
class TDragInputAttachment {
public:
    void Attach(HWND (*AWindowFromCursor)());
    // Nothing when nothing is joined.
    void Detach();

private:
    DWORD FAttached = 0;
    DWORD FCurrent = 0;
};
