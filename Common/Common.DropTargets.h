#pragma once
// What the drag and drop of both generations does alike: the action an
// effect stands for, the actions a drag source allows, the shift state of a
// drag's key state, the auto-scroll near the top and bottom of a target, the
// drag protocol of a window's drop-target hook, the hooks by control, and
// the parts of a drag source that drags never use, and the input a drag
// thread shares.
#include <map>

#include "platform/ole/DataObject.h"
#include "platform/ole/DragDrop.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"

DECLARE_ENUM(TNUXDropAction, daCopy, daMove, daLink)

// The events of a drop target; P is in the target control's client
// coordinates.
using TNUXDropTargetDropEvent = TEvent<void(TObject* Sender, TShiftState Shift, const TPoint& P, TNUXDropAction Action)>;
using TNUXDropTargetOverEvent = TEvent<void(TObject* Sender, TShiftState Shift, const TPoint& P, UnicodeString& Hint,
                                            bool& Allow, TNUXDropAction& Action)>;
using TNUXDropTargetScrollEvent = TEvent<void(TObject* Sender, const TPoint& P, Integer ASpeed, bool& AHandled)>;

// Exactly move or link gives that action; anything else copies.
TNUXDropAction DropEffectToDropAction(DWORD AEffect);
DWORD DropActionToDropEffect(TNUXDropAction AAction);

DECLARE_ENUM(TNUXDropSourceAction, dsaCopy, dsaMove, dsaLink)
// The bits are the drop effects copy (1), move (2) and link (4).
using TNUXDropSourceActions = TSet<TNUXDropSourceAction>;
// Bits other than those three are dropped.
TNUXDropSourceActions DropEffectToDropSourceActions(DWORD AEffect);
DWORD DropSourceActionsToDropEffect(TNUXDropSourceActions AActions);

// The mouse keys with Alt.
TShiftState DragKeysToShiftState(DWORD AKeyState);

// Lines per drag-over for a client point in R: -4 within 8 pixels of the
// top, -1 within 16, 4 and 1 near the bottom, else 0.
Integer GetVScrollSpeed(const TPoint& P, const TRect& R);
// |ALines| line scrolls of the control, up for a negative count.
void ScrollByLines(TControl* AControl, Integer ALines);

// ADropTarget's control AField becomes AValue: the old control's hook goes
// (ADetach) before its free notification; the new control gets the
// notification, then its hook (AAttach).
template <class TDetach, class TAttach>
void SetDropTargetControl(TComponent* ADropTarget, TWinControl*& AField, TWinControl* AValue,
                          const TDetach& ADetach, const TAttach& AAttach)
{
    if (AValue == AField)
        return;
    if (AField) {
        ADetach();
        AField->RemoveFreeNotification(ADropTarget);
        AField = nullptr;
    }
    if (AValue) {
        AField = AValue;
        AField->FreeNotification(ADropTarget);
        AAttach();
    }
}

// A drag's auto-scroll by ASpeed lines (up for a negative count): AOnScroll
// may take it, else ATarget (when given) scrolls by |ASpeed| lines.
template <class TScrollEvent>
void AutoScrollDropTarget(const TScrollEvent& AOnScroll, TObject* ASender, TControl* ATarget, const TPoint& P,
                          Integer ASpeed)
{
    bool handled = false;
    if (AOnScroll)
        AOnScroll(ASender, P, ASpeed, handled);
    if (!handled && ATarget)
        ScrollByLines(ATarget, ASpeed);
}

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

// The data object and drop source of a drag, without what drags never ask
// for: no data into a medium of the caller's, no canonical formats, no
// advise connections; the default cursors.
class TDragSourceObject : public virtual IDataObject, public virtual IDropSource {
public:
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
    HRESULT GetCanonicalFormatEtc(FORMATETC* AFormat, FORMATETC* ACanonical) override;
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT EnumDAdvise(IEnumSTATDATA** AEnumerator) override;
    HRESULT GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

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

// The drag protocol of the one registered drop target of a window, whose
// targets the generation keeps. A drag-over asks the target under the
// pointer for the action, whether to allow it and a hint; no target, or one
// that does not allow it, answers no effect and shows no hint. A drop at the
// point of entry first gets the drag-over it had none of. The source learns
// what was done: nothing when no target took it. Every event answers
// success, its exceptions going to the application.
class TDropTargetDrag : public virtual IDropTarget {
public:
    HRESULT DragEnter(IDataObject* AData, DWORD AKeyState, POINTL APoint, DWORD* AEffect) override;
    HRESULT DragOver(DWORD AKeyState, POINTL APoint, DWORD* AEffect) override;
    HRESULT DragLeave() override;
    HRESULT Drop(IDataObject* AData, DWORD AKeyState, POINTL APoint, DWORD* AEffect) override;

    // The data object of the drag in progress, or nil.
    IDataObject* DataObject() const { return FDataObject.Get(); }
    // From DragEnter to the end of the drag.
    bool Dragging() const { return FDragging; }

protected:
    // The target under P (screen coordinates) becomes the current one and is
    // asked; false when there is none (any more).
    virtual bool OverTarget(TShiftState AShift, const TPoint& P, TNUXDropAction& AAction, bool& AAllow,
                            UnicodeString& AHint) = 0;
    // False when no target is current.
    virtual bool DropOnTarget(TShiftState AShift, const TPoint& P, TNUXDropAction AAction) = 0;
    // No target is current any more.
    virtual void LeaveTarget() = 0;
    // Beside the cursor; an empty text hides it.
    virtual void ShowDropHint(const UnicodeString& AText) = 0;

private:
    TObject* Sender();
    void Over(DWORD AKeyState, const TPoint& P, DWORD& AEffect);
    DWORD DropEffect(DWORD AKeyState, const TPoint& P, DWORD AEffect);
    void Leave();

    TComPtr<IDataObject> FDataObject;
    bool FDragging = false;
    bool FOverSinceEnter = false;
};

// The hook of each window control that has one, while any stands; each
// hook class has its own.
template <class THook>
class TControlHooks {
public:
    TControlHooks() = delete;
    static THook* Find(TWinControl* AControl)
    {
        if (!FHooks)
            return nullptr;
        auto it = FHooks->find(AControl);
        return it == FHooks->end() ? nullptr : it->second;
    }
    static void Add(TWinControl* AControl, THook* AHook)
    {
        if (!FHooks)
            FHooks = new std::map<TWinControl*, THook*>;
        (*FHooks)[AControl] = AHook;
    }
    static void Remove(TWinControl* AControl)
    {
        if (!FHooks)
            return;
        FHooks->erase(AControl);
        if (FHooks->empty()) {
            delete FHooks;
            FHooks = nullptr;
        }
    }

private:
    static inline std::map<TWinControl*, THook*>* FHooks = nullptr;
};
