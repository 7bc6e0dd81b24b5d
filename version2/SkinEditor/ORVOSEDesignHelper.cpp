/*
 * Draws the frame around the designer's selected element and turns mouse messages into moves and
 * resizes of it. The static helpers hold no state and ask the published designer for the selection
 * on each call. The hook replaces one control's window procedure at a time: a press settles
 * whether the drag is a resize or a move, Track follows the pointer, and ChangeBounds applies the
 * result. FZone, FMoving and FLastPoint carry the drag from one message to the next.
 */
#include "version2/SkinEditor/ORVOSEDesignHelper.h"

#include <algorithm>
#include <cstdlib>

#include "platform/gfx/Gdi.h"
#include "platform/win/Input.h"

namespace v2 {

IMPLEMENT_CLASS(TORVOSEHookHelper)

namespace {

constexpr TColor SelectionPenColor = 0xFF00FF;
constexpr TColor CornerPenColor = 16772761;
constexpr TColor CornerBrushColor = 0x072400;
constexpr Integer CornerSize = 4;
constexpr Integer ZoneWidth = 4;

// The result is borrowed: the smart pointer that fetched it is gone on return, so it is valid only
// while AObject lives. Null when the interface is missing.
IORVOSESkinObject* SkinObjectOf(TObject* AObject)
{
    TComPtr<IORVOSESkinObject> object;
    return Supports(AObject, object) ? object.Get() : nullptr;
}

// The pen, the brush and the mix mode of a canvas, put back when it goes.
class TCanvasStateSaver {
public:
    explicit TCanvasStateSaver(TCanvas* ACanvas)
        : FCanvas(ACanvas), FPenColor(ACanvas->Pen()->Color()), FPenStyle(ACanvas->Pen()->Style()),
          FPenWidth(ACanvas->Pen()->Width()), FBrushColor(ACanvas->Brush()->Color()),
          FBrushStyle(ACanvas->Brush()->Style()), FRop2(GetROP2(ACanvas->Handle()))
    {
    }
    ~TCanvasStateSaver()
    {
        SetROP2(FCanvas->Handle(), FRop2);
        FCanvas->Pen()->SetColor(FPenColor);
        FCanvas->Pen()->SetStyle(FPenStyle);
        FCanvas->Pen()->SetWidth(FPenWidth);
        FCanvas->Brush()->SetColor(FBrushColor);
        FCanvas->Brush()->SetStyle(FBrushStyle);
    }
    TCanvasStateSaver(const TCanvasStateSaver&) = delete;
    TCanvasStateSaver& operator=(const TCanvasStateSaver&) = delete;

private:
    TCanvas* FCanvas;
    TColor FPenColor;
    TPenStyle FPenStyle;
    Integer FPenWidth;
    TColor FBrushColor;
    TBrushStyle FBrushStyle;
    int FRop2;
};

// Leaves the canvas changed; both callers hold a TCanvasStateSaver. Width 1 is needed because GDI
// draws simple dotted pens only at that width, and the clear brush keeps the inside unpainted.
// Under R2_NOT the pen colour has no effect.
void DrawDottedFrame(TCanvas* ACanvas, const TRect& ARect, bool AInverting)
{
    ACanvas->Pen()->SetStyle(psDot);
    ACanvas->Pen()->SetWidth(1);
    ACanvas->Pen()->SetColor(SelectionPenColor);
    ACanvas->Brush()->SetStyle(bsClear);
    SetROP2(ACanvas->Handle(), AInverting ? R2_NOT : R2_COPYPEN);
    ACanvas->Rectangle(ARect);
}

bool ModifierHeld()
{
    return GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_MENU) < 0 || GetKeyState(VK_CONTROL) < 0;
}

} // namespace

// The null test on object matters: without it an object that lacks the interface would equal an
// empty selection.
bool TORVOSEDesignHelper::IsSelected(TObject* AObject)
{
    IORVOSEDesigner* designer = ORVOSEDesigner();
    IORVOSESkinObject* object = SkinObjectOf(AObject);
    return designer && object && designer->GetSelected() == object;
}

void TORVOSEDesignHelper::Select(TObject* AObject)
{
    IORVOSEDesigner* designer = ORVOSEDesigner();
    if (!designer)
        return;
    // Read before SetSelected replaces it, as the old element must repaint too, to lose its frame.
    IORVOSESkinObject* before = designer->GetSelected();
    IORVOSESkinObject* object = SkinObjectOf(AObject);
    designer->SetSelected(object);
    if (before)
        before->Invalidate();
    if (object && object != before)
        object->Invalidate();
}

void TORVOSEDesignHelper::DrawSelection(TCanvas* ACanvas, const TRect& ARect, TObject* AObject)
{
    if (IsSelected(AObject))
        DrawSelectionFrame(ACanvas, ARect);
}

void TORVOSEDesignHelper::DrawSelectionFrame(TCanvas* ACanvas, const TRect& ARect)
{
    if (ARect.Width() <= 0 || ARect.Height() <= 0)
        return;
    TCanvasStateSaver saved(ACanvas);
    DrawDottedFrame(ACanvas, ARect, true);
    // The dotted frame left the inverting mode on, but the corners need their own colours. In a
    // 100 by 50 rectangle at (0, 0) they start at (0, 0), (96, 0), (96, 46) and (0, 46).
    SetROP2(ACanvas->Handle(), R2_COPYPEN);
    ACanvas->Pen()->SetStyle(psSolid);
    ACanvas->Pen()->SetColor(CornerPenColor);
    ACanvas->Brush()->SetStyle(bsSolid);
    ACanvas->Brush()->SetColor(CornerBrushColor);
    const Integer l = ARect.Left, t = ARect.Top, r = ARect.Right, b = ARect.Bottom;
    ACanvas->Rectangle(l, t, l + CornerSize, t + CornerSize);
    ACanvas->Rectangle(r - CornerSize, t, r, t + CornerSize);
    ACanvas->Rectangle(r - CornerSize, b - CornerSize, r, b);
    ACanvas->Rectangle(l, b - CornerSize, l + CornerSize, b);
}

void TORVOSEDesignHelper::DrawTileSelection(TCanvas* ACanvas, const TRect& ARect, TObject* AObject,
                                            const TORVOTileSpans& ASpans)
{
    if (!IsSelected(AObject))
        return;
    TCanvasStateSaver saved(ACanvas);
    DrawDottedFrame(ACanvas, TRect{ASpans.TileLeft, ARect.Top, ASpans.TileLeft + ASpans.TileLeftWidth, ARect.Bottom},
                    false);
    DrawDottedFrame(ACanvas,
                    TRect{ASpans.TileRight, ARect.Top, ASpans.TileRight + ASpans.TileRightWidth, ARect.Bottom}, false);
}

// Each test overwrites the one before, so a corner goes to the later test. On a 100 by 50 control,
// X from 97 to 99 is the right band and 1 to 3 the left; (98, 48) gives szBottom and (2, 2) gives
// szTop.
TORVOSESizingZone SizingZoneAt(TControl* AControl, Integer X, Integer Y)
{
    TComPtr<IORVOSEResizable> resizable;
    if (!Supports(AControl, resizable) || !resizable->IsResizable())
        return szNone;
    const Integer w = AControl->Width(), h = AControl->Height();
    TORVOSESizingZone zone = szNone;
    if (w - ZoneWidth < X && X < w)
        zone = szRight;
    if (h - ZoneWidth < Y && Y < h)
        zone = szBottom;
    if (0 < X && X < ZoneWidth)
        zone = szLeft;
    if (0 < Y && Y < ZoneWidth)
        zone = szTop;
    return zone;
}

TORVOSEHookHelper::~TORVOSEHookHelper()
{
    Attach(nullptr);
}

void TORVOSEHookHelper::Attach(TControl* AControl)
{
    if (AControl == FControl)
        return;
    FZone = szNone;
    FMoving = false;
    if (FControl) {
        FControl->SetCursor(crDefault);
        Unhook();
    }
    FControl = AControl;
    if (FControl) {
        FControl->FreeNotification(this);
        // Read before the hook goes in; afterwards WindowProc would return the hook itself and
        // HookedWndProc would call itself without end.
        FSavedWndProc = FControl->WindowProc();
        FControl->SetWindowProc([this](TMessage& AMessage) { HookedWndProc(AMessage); });
    }
}

void TORVOSEHookHelper::Unhook()
{
    FControl->SetWindowProc(FSavedWndProc);
    FControl->RemoveFreeNotification(this);
    FSavedWndProc = nullptr;
    FControl = nullptr;
    FTracking = false;
    FLastPoint = {};
}

void TORVOSEHookHelper::Notification(TComponent* AComponent, TOperation AOperation)
{
    TComponent::Notification(AComponent, AOperation);
    // A control freed while attached has no procedure left to restore.
    if (AOperation == opRemove && AComponent == FControl) {
        // FZone and FMoving may stay set here; the next Attach to a control resets them before
        // hooking.
        FControl = nullptr;
        FSavedWndProc = nullptr;
        FTracking = false;
        FLastPoint = {};
    }
}

void TORVOSEHookHelper::HookedWndProc(TMessage& AMessage)
{
    // The saved procedure may be the control's last reference to what it
    // runs, and a callback may detach us: keep a copy for this message.
    const TWndMethod own = FSavedWndProc;
    TControl* control = FControl;
    // Where the pointer was when the message was made, not where it is now.
    const TPoint at{GET_X_LPARAM(AMessage.LParam), GET_Y_LPARAM(AMessage.LParam)};
    // Screen coordinates, because a drag moves the control and with it the origin of client
    // coordinates. For messages without a point in LParam the value is not used.
    const TPoint cursor = control ? control->ClientToScreen(at) : TPoint{};
    switch (AMessage.Msg) {
    case WM_WINDOWPOSCHANGED:
        if (OnPositionChanged)
            OnPositionChanged(control);
        break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONUP:
        // Leaves the outer switch, so the message reaches the control and the drag code does not
        // see it.
        if (ModifierHeld())
            break;
        switch (AMessage.Msg) {
        case WM_MOUSEMOVE:
            // The press may have come before this hook was attached, so a move with the button
            // down starts the drag as well.
            if (GetKeyState(VK_LBUTTON) < 0 && !FTracking)
                BeginTracking(cursor);
            Track(cursor);
            break;
        case WM_LBUTTONDOWN: BeginTracking(cursor); break;
        case WM_LBUTTONUP: EndTracking(); break;
        case WM_RBUTTONUP:
            if (OnContextPopup)
                OnContextPopup(control);
            break;
        case WM_LBUTTONDBLCLK:
            if (OnDoubleClick)
                OnDoubleClick(control);
            // A plain double click ends here and is not passed on to the control.
            return;
        }
        break;
    }
    if (own)
        own(AMessage);
}

void TORVOSEHookHelper::BeginTracking(const TPoint& ACursor)
{
    const TPoint p = FControl->ScreenToClient(ACursor);
    FTracking = PtInRect(FControl->ClientRect(), p);
    FZone = SizingZoneAt(FControl, p.X, p.Y);
    // Measured from the press, so a drag moves as far as the pointer did.
    if (FTracking)
        FLastPoint = ACursor;
}

void TORVOSEHookHelper::EndTracking()
{
    if (FControl)
        FControl->SetCursor(crDefault);
    FTracking = false;
    FZone = szNone;
    FMoving = false;
    FLastPoint = {};
}

TPoint TORVOSEHookHelper::DeltaTo(const TPoint& ACursor)
{
    if (FLastPoint == TPoint{}) {
        FLastPoint = ACursor;
        return {};
    }
    return TPoint{ACursor.X - FLastPoint.X, ACursor.Y - FLastPoint.Y};
}

void TORVOSEHookHelper::Track(const TPoint& ACursor)
{
    if (!FControl)
        return;
    if (!FTracking) {
        const TPoint p = FControl->ScreenToClient(ACursor);
        switch (SizingZoneAt(FControl, p.X, p.Y)) {
        case szLeft:
        case szRight: FControl->SetCursor(crSizeWE); break;
        case szTop:
        case szBottom: FControl->SetCursor(crSizeNS); break;
        default: FControl->SetCursor(crDefault); break;
        }
        return;
    }
    if (FZone != szNone) {
        const TPoint delta = DeltaTo(ACursor);
        ResizeBy(delta.X, delta.Y);
        // Takes the whole delta even when ResizeBy stopped at a limit, unlike MoveBy, which takes
        // only the distance moved.
        FLastPoint = TPoint{FLastPoint.X + delta.X, FLastPoint.Y + delta.Y};
        return;
    }
    if (OnCanMove && !OnCanMove(FControl))
        return;
    const TPoint delta = DeltaTo(ACursor);
    if (!FMoving) {
        // FLastPoint stays at the press until one axis passes the threshold, so the first step
        // covers the whole way. With a threshold of 5, pointer offsets of 3 and 5 do nothing and 6
        // moves the control by 6.
        const Integer threshold = Mouse.DragThreshold();
        if (std::abs(delta.X) <= threshold && std::abs(delta.Y) <= threshold)
            return;
        FMoving = true;
    }
    MoveBy(delta.X, delta.Y);
}

void TORVOSEHookHelper::ResizeBy(Integer DX, Integer DY)
{
    TWinControl* parent = FControl->Parent();
    if (!parent)
        return;
    const TRect p = parent->ClientRect();
    TRect r = FControl->BoundsRect();
    // Limited to the parent, and never past the opposite edge.
    switch (FZone) {
    // The inner min and max keep the lower limit at or below the upper one, as std::clamp
    // requires, when the control already lies outside its parent. With Left 10, Right 50 and a
    // parent starting at 0, a DX of -20 gives Left 0 and a DX of 60 gives 50, a width of zero.
    case szLeft: r.Left = std::clamp(r.Left + DX, std::min(p.Left, r.Right), r.Right); break;
    case szTop: r.Top = std::clamp(r.Top + DY, std::min(p.Top, r.Bottom), r.Bottom); break;
    case szRight: r.Right = std::clamp(r.Right + DX, r.Left, std::max(p.Right, r.Left)); break;
    case szBottom: r.Bottom = std::clamp(r.Bottom + DY, r.Top, std::max(p.Bottom, r.Top)); break;
    default: return;
    }
    ChangeBounds(r);
}

void TORVOSEHookHelper::MoveBy(Integer DX, Integer DY)
{
    TWinControl* parent = FControl->Parent();
    if (!parent)
        return;
    const Integer left = FControl->Left(), top = FControl->Top();
    const Integer newLeft = std::clamp(left + DX, 0, std::max(0, parent->ClientWidth() - FControl->Width()));
    const Integer newTop = std::clamp(top + DY, 0, std::max(0, parent->ClientHeight() - FControl->Height()));
    // Only the distance really moved is taken, so after a stop at the border the pointer must come
    // back to its grip before the control follows again. In a parent 200 wide, a control 50 wide
    // at 140 dragged by 30 stops at 150; 10 is taken and 20 stays open.
    FLastPoint = TPoint{FLastPoint.X + newLeft - left, FLastPoint.Y + newTop - top};
    ChangeBounds(TRect{newLeft, newTop, newLeft + FControl->Width(), newTop + FControl->Height()});
}

void TORVOSEHookHelper::ChangeBounds(const TRect& ABounds)
{
    if (ABounds == FControl->BoundsRect())
        return;
    FControl->SetBoundsRect(ABounds);
    // A windowed control hears of its new place from its window; a
    // windowless one is told here, so the owner hears of both alike.
    if (!dynamic_cast<TWinControl*>(FControl))
        FControl->Perform(WM_WINDOWPOSCHANGED, 0, 0);
}

} // namespace v2
