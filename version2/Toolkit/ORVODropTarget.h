#pragma once
// Files dropped on a window control from other programs: the component is
// the window's drop target, reads the shell's file-drop format, reports
// entering, moving, dropping and leaving through its events, and scrolls
// the target while the pointer is held near its top or bottom edge.
#include "platform/classes/Component.h"
#include "platform/classes/Units.h"
#include "platform/ole/DragDrop.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/ExtCtrls.h"
#include "version2/Toolkit/ORVOClasses.h"

namespace v2 {

// Starts OLE for the main thread; stopping ends it.
extern const TUnit ORVODropTargetUnit;

DECLARE_ENUM(TORVODropTargetScrollKind, tskNone, tskUp, tskDown)

using TORVODropTargetEvent =
    TEvent<void(TObject* Sender, TShiftState ShiftState, const TPoint& Point, Integer& Effect)>;
using TORVODropTargetScroll = TEvent<void(TObject* Sender, TORVODropTargetScrollKind Kind, Integer Accel)>;

class TORVODropTarget : public TComponent, public virtual IDropTarget {
    DECLARE_CLASS(TORVODropTarget, TComponent)
public:
    explicit TORVODropTarget(TComponent* AOwner);
    ~TORVODropTarget() override;

    TWinControl* Target() const { return FTarget; }
    // The previous target is released; the control's window takes drops.
    void SetTarget(TWinControl* AControl);
    TORVOStringListW* Files() const { return FFiles; }
    // Auto-scrolling reports through OnListScroll instead of scrolling.
    bool ListScroll = false;

    TORVODropTargetEvent OnDragOver;
    TORVODropTargetEvent OnDrop;
    TORVODropTargetEvent OnEnter;
    TNotifyEvent OnLeave;
    TORVODropTargetScroll OnListScroll;
    TNotifyEvent OnScroll;

    // Copy; copy and scroll within 16 pixels of the target's top or bottom.
    virtual Integer GetEffect(TShiftState Shift, const TPoint& Point, Integer Effect);
    // The names of the drag's file-drop block; false unless it came in
    // global memory. A damaged block gives no names.
    virtual bool ReadFiles();
    virtual void ClearFiles() { FFiles->Clear(); }

    HRESULT DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;
    HRESULT DragOver(DWORD keyState, POINTL point, DWORD* effect) override;
    HRESULT DragLeave() override;
    HRESULT Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;

    // One auto-scroll step from the last point (the timer's, every 50 ms).
    void AutoScroll();
    // The kind and the lines per step at a client point of the target.
    void ScrollKindAt(const TPoint& APoint, TORVODropTargetScrollKind& AKind, Integer& AAccel) const;

protected:
    void Notification(TComponent* AComponent, TOperation AOperation) override;

private:
    void ReleaseTarget();
    void DropData();
    TPoint ClientPoint(POINTL APoint) const;
    void TimerTick(TObject*) { AutoScroll(); }

    TWinControl* FTarget = nullptr;
    HWND FRegisteredWindow = 0;
    IDataObject* FDataObject = nullptr;
    TORVOStringListW* FFiles;
    TPoint FLastPoint;
    TTimer* FTimer;
};

} // namespace v2
