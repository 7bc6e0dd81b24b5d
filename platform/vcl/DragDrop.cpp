// In-process drag and drop: one drag at a time, driven by the source's mouse
// messages while it holds the capture.
#include <cstdlib>

#include "platform/vcl/ControlMessages.h"
#include "platform/vcl/Controls.h"
#include "platform/win/Cursors.h"

// Carries a drag from its start through hover feedback to a drop or a cancel. BeginDrag records
// the source in the shared TDragOperation, and DragFilterMessage then turns later input into
// MoveTo and Done calls on it. MoveTo finds the control under the pointer and asks it through
// DragOver whether it accepts, which also picks the cursor. Done offers the drop only to a target
// whose last answer was yes, then tells the source through DoEndDrag. Source is set from the
// start, Active only once the drag really moves, so a press can still end as a click.
IMPLEMENT_CLASS(TDragObject)
IMPLEMENT_CLASS(TDragControlObject)

TCursor TDragObject::GetDragCursor(bool Accepted, Integer, Integer)
{
    return Accepted ? crDrag : crNoDrop;
}

TCursor TDragControlObject::GetDragCursor(bool Accepted, Integer, Integer)
{
    return Accepted ? FControl->DragCursor() : crNoDrop;
}

// The running drag and the steps that move it on.
class TDragOperation {
public:
    static TDragOperation& Current()
    {
        static TDragOperation operation;
        return operation;
    }

    TControl* Source = nullptr;
    TDragObject* Object = nullptr;
    bool OwnsObject = false;
    bool Active = false; // past the threshold
    Integer Threshold = 0;
    TPoint Start;
    TPoint Pos;
    TControl* Target = nullptr;
    bool Accepted = false;

    void Begin(TControl* source, bool immediate, Integer threshold)
    {
        Source = source;
        Active = false;
        // Zero makes any position count as past the threshold; a negative argument takes the
        // mouse's own setting.
        Threshold = immediate ? 0 : threshold < 0 ? Mouse.DragThreshold() : threshold;
        Start = Pos = Mouse.CursorPos();
        Target = nullptr;
        Accepted = false;
        TDragObject* object = nullptr;
        source->DoStartDrag(object);
        // The start handler can call EndDrag, which clears Source, so going on would revive a
        // finished drag.
        if (Source != source)
            return; // the start handler ended it
        // Only an object created here is freed here; one supplied by the start handler is left to
        // its supplier.
        OwnsObject = !object;
        Object = object ? object : New<TDragControlObject>(source);
        if (!source->MouseCapture())
            source->SetMouseCapture(true);
        // Gives the control under the pointer its enter call at once, without waiting for a mouse
        // move.
        if (immediate)
            MoveTo(Start);
    }

    // What targets see as the source: the dragged control, or the handler's
    // own object.
    TObject* SourceForTargets() const
    {
        if (auto* control = dynamic_cast<TDragControlObject*>(Object))
            return control->Control();
        return Object;
    }

    // Each axis is tested alone, not the true distance: with a threshold of 5 and a start at (100,
    // 100), (104, 104) is still a click but (105, 100) starts the drag.
    bool PastThreshold(const TPoint& screen) const
    {
        return std::abs(screen.X - Start.X) >= Threshold || std::abs(screen.Y - Start.Y) >= Threshold;
    }

    void MoveTo(const TPoint& screen)
    {
        Pos = screen;
        Active = true;
        TControl* target = FindDragTarget(screen, false);
        TDragState state = dsDragMove;
        if (target != Target) {
            // Pos already holds the new point here, so the old target hears where the pointer
            // went, in its own client coordinates.
            LeaveTarget();
            Target = target;
            state = dsDragEnter;
        }
        // Acceptance is asked afresh on every move and never carried over; with no target it stays
        // false and the cursor shows no drop.
        Accepted = false;
        TPoint at = screen;
        if (Target) {
            at = Target->ScreenToClient(screen);
            Target->DragOver(SourceForTargets(), at.X, at.Y, state, Accepted);
        }
        ShowCursor(Object->GetDragCursor(Accepted, at.X, at.Y));
    }

    void LeaveTarget()
    {
        if (!Target)
            return;
        const TPoint at = Target->ScreenToClient(Pos);
        bool ignored = false;
        TControl* target = Target;
        // Cleared before the call, so a handler that ends the drag does not cause a second leave.
        Target = nullptr;
        target->DragOver(SourceForTargets(), at.X, at.Y, dsDragLeave, ignored);
    }

    void Done(bool drop)
    {
        // The state is copied out and reset before the drop and end handlers run, so they find no
        // drag in progress and may begin a new one.
        TControl* source = Source;
        TDragObject* object = Object;
        const bool owned = OwnsObject;
        const bool dropped = drop && Active && Target && Accepted;
        TObject* sourceForTargets = SourceForTargets();
        TControl* target = dropped ? Target : nullptr;
        if (!dropped)
            LeaveTarget();
        Source = nullptr;
        Object = nullptr;
        Target = nullptr;
        Active = Accepted = false;
        source->FControlState.Exclude(csLButtonDown);
        // Source is already null, so messages caused by giving up the capture pass the drag filter
        // untouched.
        if (source->MouseCapture())
            source->SetMouseCapture(false);
        ShowCursor(crDefault);
        TPoint at;
        if (target) {
            at = target->ScreenToClient(Pos);
            target->DragDrop(sourceForTargets, at.X, at.Y);
        }
        // The target is null when nothing was dropped, which is how the source tells a cancel from
        // a drop.
        source->DoEndDrag(target, at.X, at.Y);
        if (owned)
            Free(object);
    }

    // The source is going: the drag ends without telling anyone.
    void Forget()
    {
        if (OwnsObject)
            Free(Object);
        Source = nullptr;
        Object = nullptr;
        Target = nullptr;
        Active = Accepted = false;
    }

private:
    static void ShowCursor(TCursor cursor)
    {
        IControlsApplication* app = ControlsApplication();
        SetCursor(app ? app->CursorHandle(cursor) : DefaultCursorHandle(cursor));
    }
};

void TControl::BeginDrag(bool Immediate, Integer Threshold)
{
    if (!TDragOperation::Current().Source)
        TDragOperation::Current().Begin(this, Immediate, Threshold);
}

void TControl::EndDrag(bool Drop)
{
    if (Dragging())
        TDragOperation::Current().Done(Drop);
}

bool TControl::Dragging() const { return TDragOperation::Current().Source == this; }

void TControl::BeginAutoDrag() { BeginDrag(false); }

void TControl::DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept)
{
    // A control with a handler accepts unless the handler says no; one without a handler refuses.
    Accept = bool(FOnDragOver);
    if (FOnDragOver)
        FOnDragOver(this, Source, X, Y, State, Accept);
}

void TControl::DragDrop(TObject* Source, Integer X, Integer Y)
{
    if (FOnDragDrop)
        FOnDragDrop(this, Source, X, Y);
}

void TControl::DoStartDrag(TDragObject*& DragObject)
{
    if (FOnStartDrag)
        FOnStartDrag(this, DragObject);
}

void TControl::DoEndDrag(TObject* Target, Integer X, Integer Y)
{
    if (FOnEndDrag)
        FOnEndDrag(this, Target, X, Y);
}

// False while a pressed source is still within the threshold, although Dragging is already true
// for it.
bool TMouse::IsDragging() const { return TDragOperation::Current().Active; }

TDragObject* CurrentDragObject() { return TDragOperation::Current().Object; }

namespace detail {
// True means the message was used up by the drag; false lets the control handle it as usual.
bool DragFilterMessage(TControl* control, TMessage& message)
{
    TDragOperation& drag = TDragOperation::Current();
    if (!drag.Source)
        return false;
    switch (message.Msg) {
    case WM_KEYDOWN:
    case CN_KEYDOWN:
        // Escape cancels whichever control receives the key, unlike the mouse cases, which need
        // the source.
        if (message.WParam != VK_ESCAPE)
            return false;
        drag.Done(false);
        message.Result = message.Msg == CN_KEYDOWN;
        return true;
    case WM_MOUSEMOVE: {
        if (control != drag.Source)
            return false;
        const TPoint screen =
            control->ClientToScreen({GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)});
        if (!drag.Active && !drag.PastThreshold(screen))
            return false;
        drag.MoveTo(screen);
        return true;
    }
    case WM_LBUTTONUP:
        if (control != drag.Source)
            return false;
        // A release before the threshold was a plain click: the source hears it.
        if (!drag.Active) {
            drag.Done(false);
            return false;
        }
        drag.Done(true);
        return true;
    case WM_RBUTTONDOWN:
        if (control != drag.Source || !drag.Active)
            return false;
        drag.Done(false);
        return true;
    default:
        return false;
    }
}

void DragControlDestroyed(TControl* control)
{
    TDragOperation& drag = TDragOperation::Current();
    if (drag.Source == control)
        drag.Forget();
    else if (drag.Target == control)
        drag.Target = nullptr;
}
} // namespace detail
