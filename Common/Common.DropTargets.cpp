/*
 * Carries the system's drag calls to the targets a descendant keeps, and converts between drop
 * effects, actions and shift states. DragEnter only stores the data object and resets the state;
 * DragOver asks the target through Over, which writes the answer back as the effect. Drop goes
 * through DropEffect, and both it and DragLeave finish in Leave, which clears the state.
 */
#include "Common/Common.DropTargets.h"

#include <cstdlib>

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

TNUXDropSourceActions DropEffectToDropSourceActions(DWORD AEffect)
{
    // The scroll flag DROPEFFECT_SCROLL is the top bit, so 0x80000003 becomes 3, copy and move.
    return TNUXDropSourceActions::FromBits(AEffect & 7);
}

DWORD DropSourceActionsToDropEffect(TNUXDropSourceActions AActions)
{
    return DWORD(AActions.Bits() & 7);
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
    // With R from 0 to 100, 7 gives -4, 8 gives -1, 16 to 84 give 0, 85 gives 1 and 93 gives 4. In
    // a very low R the top wins.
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

void ScrollByLines(TControl* AControl, Integer ALines)
{
    const WPARAM code = ALines < 0 ? SB_LINEUP : SB_LINEDOWN;
    for (Integer i = 0; i < std::abs(ALines); ++i)
        AControl->Perform(WM_VSCROLL, code, 0);
}

HRESULT TDragSourceObject::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* ACanonical)
{
    if (ACanonical)
        ACanonical->ptd = nullptr;
    return E_NOTIMPL;
}

HRESULT TDragSourceObject::EnumDAdvise(IEnumSTATDATA** AEnumerator)
{
    if (AEnumerator)
        *AEnumerator = nullptr;
    return OLE_E_ADVISENOTSUPPORTED;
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
    // Attach leaves both ids equal when it joined nothing, and zero means already detached.
    if (FAttached && FAttached != FCurrent)
        AttachThreadInput(FCurrent, FAttached, false);
    FAttached = 0;
}

// --- TDropTargetDrag ----------------------------------------------------------------------

TObject* TDropTargetDrag::Sender()
{
    // A cross-cast to the descendant's TObject side; nil when it has none.
    return dynamic_cast<TObject*>(this);
}

HRESULT TDropTargetDrag::DragEnter(IDataObject* AData, DWORD, POINTL, DWORD*)
{
    FDataObject = AData;
    FDragging = true;
    FOverSinceEnter = false;
    return S_OK;
}

HRESULT TDropTargetDrag::DragOver(DWORD AKeyState, POINTL APoint, DWORD* AEffect)
{
    GuardDragEvent(Sender(), [&] { Over(AKeyState, TPoint{APoint.x, APoint.y}, *AEffect); });
    return S_OK;
}

HRESULT TDropTargetDrag::DragLeave()
{
    GuardDragEvent(Sender(), [&] { Leave(); });
    return S_OK;
}

HRESULT TDropTargetDrag::Drop(IDataObject*, DWORD AKeyState, POINTL APoint, DWORD* AEffect)
{
    // A target's drop may take the window, and with it the last reference.
    TComPtr<IDropTarget> keep(this);
    // Stays so when the drop raises an exception, so the source is not told of a move that did not
    // finish.
    DWORD taken = DROPEFFECT_NONE;
    GuardDragEvent(Sender(), [&] { taken = DropEffect(AKeyState, TPoint{APoint.x, APoint.y}, *AEffect); });
    *AEffect = taken;
    // Guarded apart from the drop, so a drop that fails still ends the drag.
    GuardDragEvent(Sender(), [&] { Leave(); });
    return S_OK;
}

void TDropTargetDrag::Over(DWORD AKeyState, const TPoint& P, DWORD& AEffect)
{
    FOverSinceEnter = true;
    TNUXDropAction action = DropEffectToDropAction(AEffect);
    // Read from the effect itself, as the conversion above turns DROPEFFECT_NONE into daCopy.
    bool allow = AEffect != DROPEFFECT_NONE;
    UnicodeString hint;
    const bool found = FDataObject && OverTarget(DragKeysToShiftState(AKeyState), P, action, allow, hint);
    AEffect = DropActionToDropEffect(action);
    if (!allow || !found) {
        AEffect = DROPEFFECT_NONE;
        hint.clear();
    }
    ShowDropHint(hint);
}

DWORD TDropTargetDrag::DropEffect(DWORD AKeyState, const TPoint& P, DWORD AEffect)
{
    if (!FDataObject || AEffect == DROPEFFECT_NONE)
        return DROPEFFECT_NONE;
    DWORD over = AEffect;
    // OverTarget is what makes a target current, and DropOnTarget needs one.
    if (!FOverSinceEnter)
        Over(AKeyState, P, over);
    ShowDropHint({});
    const TNUXDropAction action = DropEffectToDropAction(AEffect);
    if (over == DROPEFFECT_NONE || !DropOnTarget(DragKeysToShiftState(AKeyState), P, action))
        return DROPEFFECT_NONE;
    return DropActionToDropEffect(action);
}

void TDropTargetDrag::Leave()
{
    ShowDropHint({});
    FDragging = false;
    LeaveTarget();
    // Released last, so DataObject() still answers during LeaveTarget, though Dragging() is
    // already false.
    FDataObject.Reset();
}
