/*
 * Carries out moves and resizes of a skin control and shows what is selected on the desktop.
 * TORVOSEDesignDesktopDragHelper saves the control's placement and bounds in DragStart; each
 * DragMove then works out a new placement from those saved values, by way of the axis lock,
 * guideline snapping and size constraints. DragEnd keeps the result and DragCancel puts the saved
 * placement back. The selection window has a helper of its own for its sizing points and needs
 * PlaceFor whenever the control or its bounds change. The scene frame takes no part in dragging
 * and is purely drawn.
 */
#include "SkinEditor/ORVOSE.DesignDesktop.Selection.h"

#include <cstdlib>

#include "Common/Common.DesignDesktopDrag.h"
#include "SkinEditor/ORVOSE.DesignDesktop.Guidelines.h"
#include "SkinEditor/ORVOSE.DesignDesktop.h"
#include "platform/gfx/Region.h"
#include "platform/rtl/Geometry.h"
#include "platform/win/Input.h"
#include "platform/win/Layered.h"

IMPLEMENT_CLASS(TORVOSEDesignDesktopDragHelper)
IMPLEMENT_CLASS(TORVOSEDesignDesktopSelection)
IMPLEMENT_CLASS(TORVOSEDesignDesktopSceneFrame)

// The modes stand in the order Common.DesignDesktopDrag counts them.
static_assert(Integer(ddmRightBottom) == 8 && Integer(ddmLeft) == 3);

// --- TORVOSEDesignDesktopDragHelper -------------------------------------------------

TORVOSEDesignDesktopDragHelper::TORVOSEDesignDesktopDragHelper(TORVOSEDesignDesktop* ADesktop) : FDesktop(ADesktop) {}

TORVOSEDesignDesktopFormGuidelines* TORVOSEDesignDesktopDragHelper::Guidelines() const
{
    return FDesktop->CurrentFormGuidelines();
}

// GetKeyState returns a negative value while the key is held down, so the toggle state in the low
// bit does not count.
void TORVOSEDesignDesktopDragHelper::ReadShiftState() { FAxisLock.SetShift(GetKeyState(VK_SHIFT) < 0); }

TORVOSEDesignerMoveAlongAxesMode TORVOSEDesignDesktopDragHelper::MoveAlongAxesMode() const
{
    // The cast goes by position, so reordering either enumeration would report the wrong axis
    // without any compile error.
    return TORVOSEDesignerMoveAlongAxesMode(Integer(FAxisLock.Axis()));
}

// Records everything the drag is measured from. Later steps read these saved values and not the
// control's current bounds, so clamping and snapping in one step do not build up in the next.
void TORVOSEDesignDesktopDragHelper::DragStart(const TPoint& P, TORVOSEDesignerDragMode AMode, TPYXControl* AControl,
                                               bool AImmediately)
{
    if (!AControl) {
        // The desktop also calls this when the press selected a form, a layout item or nothing;
        // the idle state then makes DragMove and DragCancel return at once.
        FDragState = ddsNone;
        return;
    }
    FControl = AControl;
    // A copy is needed because Apply rewrites the control's own PlaceInfo during the drag.
    FPrevPlace.reset(New<TPYXPlaceInfo>());
    FPrevPlace->Assign(AControl->PlaceInfo());
    FAxisLock.Start(GetKeyState(VK_SHIFT) < 0);
    FPrevBounds = AControl->BoundsRect();
    FDragPoint = P;
    FDragMode = AMode;
    // A press on a control waits as captured, so that a plain click selects without moving. Sizing
    // points and arrow keys start at once; a key step of 1 pixel could not be relied on to pass
    // the drag threshold.
    FDragState = AImmediately ? ddsDragging : ddsCaptured;
}

// Returns the extra shift to add to ADelta, or 0 when there are no visible guidelines. Movement
// along the horizontal axis is stopped by vertical guidelines and the other way round, hence the
// swapped kind.
Integer TORVOSEDesignDesktopDragHelper::SnapAdjustment(Integer ADelta, bool AHorizontalAxis) const
{
    TORVOSEDesignDesktopFormGuidelines* guidelines = Guidelines();
    if (!guidelines || !guidelines->Visible() || !guidelines->Owner()->Visible())
        return 0;
    // Control bounds are in the form's content, guidelines on the desktop.
    const TScrollBarKind kind = AHorizontalAxis ? sbVertical : sbHorizontal;
    // The lambda answers probes at desktop points, so the saved bounds are converted first. It
    // reports the guideline's extent along the direction of movement: the width of a vertical one,
    // the height of a horizontal one.
    return GuidelineSnapAdjustment(FDesktop->ContentToDesktop(FControl->GetContainer(), FPrevBounds), ADelta,
                                   AHorizontalAxis,
                                   [&](const TPoint& P, Integer& AThickness) {
                                       TORVOSEDesignDesktopFormGuideline* guideline = nullptr;
                                       if (!guidelines->HitTest(P, kind, guideline))
                                           return false;
                                       AThickness = AHorizontalAxis ? guideline->Width() : guideline->Height();
                                       return true;
                                   });
}

void TORVOSEDesignDesktopDragHelper::DragMove(const TPoint& P)
{
    if (FDragState == ddsCaptured && TPYXScreenHelper::CanStartDragging(P, FDragPoint))
        FDragState = ddsDragging;
    if (FDragState != ddsDragging)
        return;
    // The delta is the whole way from the press: a start at (100, 100) and a pointer at (130, 104)
    // give 30 and 4, however many moves came between.
    Integer dx = P.X - FDragPoint.X, dy = P.Y - FDragPoint.Y;
    // The lock changes dx and dy in place, so it must run before snapping, which is worked out
    // from the delta that remains.
    FAxisLock.Apply(dx, dy);
    const Integer snapX = SnapAdjustment(dx, true);
    const Integer snapY = SnapAdjustment(dy, false);
    Apply(dx + snapX, dy + snapY);
}

void TORVOSEDesignDesktopDragHelper::Apply(Integer DX, Integer DY)
{
    const TPYXConstraints constraints = FControl->GetConstraints();
    // The drag mode is passed as a plain number; the static_assert at the top guards that its
    // order agrees. The two lambdas let the control's constraints correct the size while the place
    // is being worked out.
    const TDraggedPlace place = DraggedPlace(
        FPrevBounds, Integer(FDragMode), DX, DY, [&](Integer AWidth) { return constraints.CheckWidth(AWidth); },
        [&](Integer AHeight) { return constraints.CheckHeight(AHeight); });
    TPYXCustomVisualItem* parent = FControl->Parent();
    // Without a parent the control's own saved bounds serve as the area to place it in.
    const TRect parentBounds = parent ? parent->GetBoundsRectForChildren() : FPrevBounds;
    TPYXPlaceHelper::CalculatePlaceInfo(FControl->PlaceInfo(), parentBounds, place.TopLeft, place.Size, constraints,
                                        FControl->ScaleFactor());
    FControl->Invalidate();
}

// Leaves the placement as the last DragMove set it. FControl must not be dereferenced here,
// because the desktop also calls this while that control is being destroyed.
void TORVOSEDesignDesktopDragHelper::DragEnd()
{
    FDragState = ddsNone;
    FControl = nullptr;
}

void TORVOSEDesignDesktopDragHelper::DragCancel()
{
    if (!Active())
        return;
    // The restore has to come before DragEnd, which clears FControl.
    FControl->PlaceInfo()->Assign(FPrevPlace.get());
    FControl->Invalidate();
    DragEnd();
}

void TORVOSEDesignDesktopDragHelper::KeyDown(Word AKey)
{
    if (AKey == VK_ESCAPE) {
        DragCancel();
        return;
    }
    // Pressing Shift in mid-drag changes the lock alone; the control follows at the next DragMove.
    ReadShiftState();
}

void TORVOSEDesignDesktopDragHelper::KeyUp(Word) { ReadShiftState(); }

// --- TORVOSEDesignDesktopSelection --------------------------------------------------

TORVOSEDesignDesktopSelection::TORVOSEDesignDesktopSelection(TORVOSEDesignDesktop* ADesktop)
    : TCustomControl(nullptr), FDesktop(ADesktop)
{
    FDragHelper = New<TORVOSEDesignDesktopDragHelper>(ADesktop);
    // With the mouse captured, moves and the release still arrive after the pointer has left the
    // small sizing point.
    SetControlStyle(ControlStyle() | TControlStyle{csCaptureMouse});
}

TORVOSEDesignDesktopSelection::~TORVOSEDesignDesktopSelection() { Free(FDragHelper); }

void TORVOSEDesignDesktopSelection::CreateParams(TCreateParams& Params)
{
    TCustomControl::CreateParams(Params);
    Params.Style |= WS_CLIPSIBLINGS;
}

void TORVOSEDesignDesktopSelection::PlaceFor(const TRect& AControlBounds, TPYXControl* AControl)
{
    FControl = AControl;
    FSizeTypes = {};
    if (AControl && FDesktop->AllowUseSizingPoints()) {
        const TPYXConstraints constraints = AControl->GetConstraints();
        if (constraints.IsResizableByWidth())
            FSizeTypes.Include(fstWidth);
        if (constraints.IsResizableByHeight())
            FSizeTypes.Include(fstHeight);
    }
    // With FSize 7 the window reaches 3 pixels past the control on each side: bounds 10, 20, 110,
    // 60 become 7, 17, 113, 63.
    const Integer grow = (FSize - 1) / 2;
    const TRect r{AControlBounds.Left - grow, AControlBounds.Top - grow, AControlBounds.Right + grow,
                  AControlBounds.Bottom + grow};
    SetBounds(r.Left, r.Top, r.Width(), r.Height());
    Show();
    // The size types may change without a resize, and the window may be new.
    CalculateSizingPoints();
    UpdateRegion();
    BringToFront();
    Invalidate();
}

void TORVOSEDesignDesktopSelection::CalculateSizingPoints()
{
    FSizingPointBounds = SizingHandleRects(ClientWidth(), ClientHeight(), FSize, FSizeTypes.Contains(fstWidth),
                                           FSizeTypes.Contains(fstHeight));
}

Integer TORVOSEDesignDesktopSelection::SizingPointAt(const TPoint& P) const
{
    return SizingHandleAt(FSizingPointBounds, P);
}

void TORVOSEDesignDesktopSelection::UpdateRegion()
{
    // Once SetWindowRgn succeeds the system owns the region, so it is not deleted here.
    if (HandleAllocated())
        SetWindowRgn(WindowHandle(), SelectionFrameRegion(ClientWidth(), ClientHeight(), FSize, FSizingPointBounds),
                     true);
}

void TORVOSEDesignDesktopSelection::Resize()
{
    TCustomControl::Resize();
    // The region is built from the sizing points, so they must be recalculated first.
    CalculateSizingPoints();
    UpdateRegion();
}

// The dots alone, as the frame has always been drawn here; version 3's
// frame lays them over white.
void TORVOSEDesignDesktopSelection::Paint()
{
    TCanvas* canvas = Canvas();
    // The same inset as in PlaceFor, which puts the dotted line on the control's own bounds.
    const Integer grow = (FSize - 1) / 2;
    canvas->Pen()->SetColor(clBlack);
    canvas->Pen()->SetStyle(psDot);
    canvas->Brush()->SetStyle(bsClear);
    canvas->Rectangle(grow, grow, ClientWidth() - grow, ClientHeight() - grow);
    canvas->Pen()->SetStyle(psSolid);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clWhite);
    for (const TRect& point : FSizingPointBounds)
        if (!IsEmptyRect(point))
            canvas->Rectangle(point);
}

void TORVOSEDesignDesktopSelection::WndProc(TMessage& Message)
{
    if (Message.Msg == WM_NCHITTEST) {
        // The message packs screen coordinates as signed 16-bit halves; without the casts 0xFFF6,
        // which is -10 on a monitor left of the primary one, would read as 65526.
        const TPoint p = ScreenToClient({Integer(int16_t(Message.LParam & 0xFFFF)),
                                         Integer(int16_t((Message.LParam >> 16) & 0xFFFF))});
        // Away from the sizing points the mouse goes through to the window below, so the control
        // can still be pressed and dragged.
        Message.Result = SizingPointAt(p) >= 0 ? HTCLIENT : HTTRANSPARENT;
        return;
    }
    TCustomControl::WndProc(Message);
}

void TORVOSEDesignDesktopSelection::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
    const Integer point = SizingPointAt({X, Y});
    if (Button != mbLeft || point < 0)
        return;
    // The desktop takes the keys of a resize (Escape cancels it), as it does
    // for a press on the control, wherever the control was picked.
    if (TWinControl* desktop = Parent(); desktop && desktop->CanFocus())
        desktop->SetFocus();
    // Screen coordinates are used because this window is itself moved and resized as the control
    // changes, which would shift client coordinates during the drag.
    FDragHelper->DragStart(ClientToScreen({X, Y}), TORVOSEDesignerDragMode(SizingHandleKind(point).DragKind), FControl, true);
}

void TORVOSEDesignDesktopSelection::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    TCustomControl::MouseMove(Shift, X, Y);
    if (FDragHelper->Active()) {
        FDragHelper->DragMove(ClientToScreen({X, Y}));
        return;
    }
    const Integer point = SizingPointAt({X, Y});
    TControl::SetCursor(point >= 0 ? SizingHandleKind(point).Cursor : crDefault);
}

void TORVOSEDesignDesktopSelection::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TCustomControl::MouseUp(Button, Shift, X, Y);
    FDragHelper->DragEnd();
}

// --- TORVOSEDesignDesktopSceneFrame -----------------------------------------------

void TORVOSEDesignDesktopSceneFrame::CreateParams(TCreateParams& Params)
{
    TCustomControl::CreateParams(Params);
    Params.Style |= WS_CLIPSIBLINGS;
}

void TORVOSEDesignDesktopSceneFrame::PlaceFor(const TRect& AContent, Integer ACaptionHeight, Integer ASizingWidth)
{
    FCaptionHeight = ACaptionHeight;
    FSizingWidth = ASizingWidth;
    // The caption height and sizing width are stored before this, since both frames and the region
    // are derived from them.
    SetBounds(AContent.Left, AContent.Top, AContent.Width(), AContent.Height());
    Show();
    UpdateRegion();
    BringToFront();
    Invalidate();
}

TRect TORVOSEDesignDesktopSceneFrame::CaptionFrame() const
{
    return FCaptionHeight > 0 ? TRect{0, 0, ClientWidth(), FCaptionHeight} : TRect{};
}

TRect TORVOSEDesignDesktopSceneFrame::SizingFrame() const
{
    // A client area of 200 by 100 with a sizing width of 4 gives 4, 4, 196, 96. A very small
    // window can give a rectangle without extent, which the ring and Paint both skip.
    return {FSizingWidth, FSizingWidth, ClientWidth() - FSizingWidth, ClientHeight() - FSizingWidth};
}

namespace {

// The 1-pixel ring a pen draws for the rectangle.
void AddSceneFrameRing(HRGN ARegion, const TRect& R)
{
    if (R.Width() <= 0 || R.Height() <= 0)
        return;
    HRGN ring = CreateRectRgn(R.Left, R.Top, R.Right, R.Bottom);
    HRGN inside = CreateRectRgn(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
    // Taking away the rectangle shrunk by one pixel on each side leaves just the outline.
    CombineRgn(ring, ring, inside, RGN_DIFF);
    CombineRgn(ARegion, ARegion, ring, RGN_OR);
    DeleteObject(inside);
    DeleteObject(ring);
}

} // namespace

void TORVOSEDesignDesktopSceneFrame::UpdateRegion()
{
    if (!HandleAllocated())
        return;
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    AddSceneFrameRing(region, CaptionFrame());
    AddSceneFrameRing(region, SizingFrame());
    // The region passes to the system here, unlike the temporary ones in AddSceneFrameRing, which
    // are deleted there.
    SetWindowRgn(WindowHandle(), region, true);
}

void TORVOSEDesignDesktopSceneFrame::Paint()
{
    TCanvas* canvas = Canvas();
    canvas->Pen()->SetColor(clRed);
    canvas->Pen()->SetStyle(psDot);
    canvas->Brush()->SetStyle(bsClear);
    for (const TRect& frame : {CaptionFrame(), SizingFrame()})
        if (frame.Width() > 0 && frame.Height() > 0)
            canvas->Rectangle(frame);
}

void TORVOSEDesignDesktopSceneFrame::WndProc(TMessage& Message)
{
    if (Message.Msg == WM_NCHITTEST) {
        Message.Result = HTTRANSPARENT;
        return;
    }
    TCustomControl::WndProc(Message);
}
