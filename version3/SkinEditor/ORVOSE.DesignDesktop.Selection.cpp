/*
 * Lays a window over the selected element, cut down to an outline and its sizing handles, and
 * turns a drag of a handle into a new placement of the control. The frame's mouse methods drive
 * the drag helper in screen coordinates: press begins, move updates, release ends. The helper
 * works out each move from the bounds and point saved at the start, never from the previous step,
 * and keeps a copy of the placement for CancelDrag. One set of handle rectangles serves hit
 * testing, region and painting.
 */
#include "version3/SkinEditor/ORVOSE.DesignDesktop.Selection.h"

#include <algorithm>
#include <cstdlib>

#include "Common/Common.DesignDesktopDrag.h"
#include "platform/gfx/Region.h"
#include "platform/rtl/Geometry.h"
#include "platform/win/Input.h"
#include "platform/win/Layered.h"
#include "platform/win/SystemSettings.h"
#include "version3/SkinEditor/ORVOSE.DesignDesktop.h"

namespace v3 {

IMPLEMENT_CLASS(TORVOSEDesignDesktopDragHelper)
IMPLEMENT_CLASS(TORVOSEDesignDesktopSelection)

// The kinds stand in the order Common.DesignDesktopDrag counts them.
static_assert(Integer(dkBottomRight) == 8 && Integer(dkLeft) == 3);

// --- drag helper ------------------------------------------------------------------------

TORVOSEDesignDesktopDragHelper::~TORVOSEDesignDesktopDragHelper() { Free(FSavedPlace); }

void TORVOSEDesignDesktopDragHelper::BeginDrag(const TPoint& P, TORVOSEDragKind AKind, bool AImmediate,
                                               TPYXControl* AControl)
{
    // Drops the copy a previous drag may have left, so a new one can't leak it; with no control
    // the helper then stays idle.
    EndDrag();
    if (!AControl)
        return;
    FSavedPlace = New<TPYXPlaceInfo>();
    // A copy, because Apply changes the control's own place info during the drag.
    FSavedPlace->Assign(AControl->PlaceInfo());
    // GetKeyState sets the high bit while a key is down, which makes the result negative.
    FAxisLock.Start(GetKeyState(VK_SHIFT) < 0);
    FControl = AControl;
    FStartBounds = AControl->Bounds();
    FStartPoint = P;
    FKind = AKind;
    // A handle drag starts at once; otherwise the pointer must first move past the drag threshold.
    FState = AImmediate ? dsDragging : dsPressed;
}

void TORVOSEDesignDesktopDragHelper::UpdateShiftState() { FAxisLock.SetShift(GetKeyState(VK_SHIFT) < 0); }

TORVOSEDragAxis TORVOSEDesignDesktopDragHelper::Axis() const
{
    // Converts by number, so both axis enums must keep the same order.
    return TORVOSEDragAxis(Integer(FAxisLock.Axis()));
}

void TORVOSEDesignDesktopDragHelper::DragTo(const TPoint& P)
{
    if (FState == dsIdle)
        return;
    Integer dx = P.X - FStartPoint.X, dy = P.Y - FStartPoint.Y;
    if (FState == dsPressed) {
        // At a system drag width of 4, a move of 3 pixels is still a click and 4 starts the drag.
        // Once started, coming back near the start point doesn't stop it.
        if (std::max(std::abs(dx), std::abs(dy)) < GetSystemMetrics(SM_CXDRAG))
            return;
        FState = dsDragging;
    }
    FAxisLock.Apply(dx, dy);
    // Snap returns a correction, not a position: a delta of 37 with a guideline 3 pixels further
    // on becomes 40.
    if (FDesktop->GuidelinesShown()) {
        dx += Snap(dx, false);
        dy += Snap(dy, true);
    }
    Apply(dx, dy);
}

Integer TORVOSEDesignDesktopDragHelper::Snap(Integer ADelta, bool AVertical) const
{
    // Probes lie where the moved edges would be on the desktop, from the
    // form's own place there.
    TPYXLayoutContainer* container = FControl->Container();
    auto* form = container ? dynamic_cast<TPYXForm*>(container->GetScene()) : nullptr;
    // Without a form there is no place on the desktop to compare with the guidelines, so the delta
    // stays as it is.
    if (!form)
        return 0;
    return GuidelineSnapAdjustment(FDesktop->FormToDesktop(form, FStartBounds), ADelta, !AVertical,
                                   [this, AVertical](const TPoint& P, Integer& AThickness) {
                                       return FDesktop->Guidelines()->HitTest(P, AVertical, AThickness);
                                   });
}

void TORVOSEDesignDesktopDragHelper::Apply(Integer DX, Integer DY)
{
    TPYXConstraints limits;
    FControl->GetConstraints(limits);
    // Width and height are clamped while the place is worked out, so the top left corner is found
    // together with the permitted size.
    const TDraggedPlace place = DraggedPlace(
        FStartBounds, Integer(FKind), DX, DY, [&](Integer AWidth) { return ClampWidth(limits, AWidth); },
        [&](Integer AHeight) { return ClampHeight(limits, AHeight); });
    TPYXLayoutContainer* container = FControl->Container();
    if (!container)
        return;
    TPYXPlaceHelper::CalculatePlaceInfo(FControl->PlaceInfo(), container->Bounds(), limits, place.Size,
                                        place.TopLeft);
}

// Leaves the control where the drag put it, which makes this the normal finish. The pointer is
// cleared with the copy, so a second call or the destructor finds nothing to free.
void TORVOSEDesignDesktopDragHelper::EndDrag()
{
    FState = dsIdle;
    FControl = nullptr;
    FreeAndNil(FSavedPlace);
}

void TORVOSEDesignDesktopDragHelper::CancelDrag()
{
    if (FState != dsDragging)
        return;
    // Restored before EndDrag, which frees the copy and forgets the control.
    FControl->PlaceInfo()->Assign(FSavedPlace);
    EndDrag();
}

// --- selection frame --------------------------------------------------------------------

TORVOSEDesignDesktopSelection::TORVOSEDesignDesktopSelection(TORVOSEDesignDesktop* ADesktop)
    : TCustomControl(ADesktop), FDesktop(ADesktop), FDragHelper(New<TORVOSEDesignDesktopDragHelper>(ADesktop))
{
}

TORVOSEDesignDesktopSelection::~TORVOSEDesignDesktopSelection() { Free(FDragHelper); }

void TORVOSEDesignDesktopSelection::CreateParams(TCreateParams& Params)
{
    TCustomControl::CreateParams(Params);
    Params.Style |= WS_CLIPSIBLINGS;
}

void TORVOSEDesignDesktopSelection::CreateWnd()
{
    TCustomControl::CreateWnd();
    // A region belongs to one window handle, so a recreated window needs it set again.
    UpdateRegion();
}

void TORVOSEDesignDesktopSelection::Show(const TRect& ABounds, TComponent* AElement)
{
    FElement = AElement;
    if (!AElement) {
        SetVisible(false);
        return;
    }
    FHandleGroups = 0;
    // Elements that are no controls, and desktops that don't allow sizing, get the outline without
    // handles.
    if (auto* control = dynamic_cast<TPYXControl*>(AElement); control && FDesktop->AllowUseSizingPoints()) {
        TPYXConstraints limits;
        control->GetConstraints(limits);
        if (IsWidthSizable(limits))
            FHandleGroups |= SideHandles;
        if (IsHeightSizable(limits))
            FHandleGroups |= TopBottomHandles;
    }
    // Makes room for handles centred on the element's edge. If grow is 3, an element from 10 to
    // 110 gets a window from 7 to 113, and Paint draws the outline 3 further in, on the edge
    // again.
    const Integer grow = (HandleSize - 1) / 2;
    const TRect r = RectInflate(ABounds, grow, grow);
    SetBounds(r.Left, r.Top, r.Width(), r.Height());
    // Called here as well as in Resize: an element of the same size may bring no resize, yet have
    // other handles.
    CalculateHandles();
    UpdateRegion();
    SetVisible(true);
    BringToFront();
    Invalidate();
}

void TORVOSEDesignDesktopSelection::Resize()
{
    TCustomControl::Resize();
    CalculateHandles();
    UpdateRegion();
}

void TORVOSEDesignDesktopSelection::CalculateHandles()
{
    FHandles = SizingHandleRects(ClientWidth(), ClientHeight(), HandleSize, FHandleGroups & SideHandles,
                                 FHandleGroups & TopBottomHandles);
}

void TORVOSEDesignDesktopSelection::UpdateRegion()
{
    // Before the handle exists there is nothing to cut; CreateWnd catches up. After SetWindowRgn
    // succeeds the system owns the region, so it is not deleted here.
    if (HandleAllocated())
        SetWindowRgn(WindowHandle(), SelectionFrameRegion(ClientWidth(), ClientHeight(), HandleSize, FHandles), true);
}

Integer TORVOSEDesignDesktopSelection::HandleAt(const TPoint& P) const { return SizingHandleAt(FHandles, P); }

TORVOSEDragKind TORVOSEDesignDesktopSelection::HandleKind(Integer AIndex)
{
    return TORVOSEDragKind(SizingHandleKind(AIndex).DragKind);
}

TCursor TORVOSEDesignDesktopSelection::HandleCursor(Integer AIndex) { return SizingHandleKind(AIndex).Cursor; }

// The dotted outline over white stays this desktop's: version 4's frame
// draws its dots alone, as its own selection frame does.
void TORVOSEDesignDesktopSelection::Paint()
{
    TCanvas* canvas = Canvas();
    const Integer grow = (HandleSize - 1) / 2;
    canvas->Pen()->SetColor(clBlack);
    canvas->Brush()->SetColor(clWhite);
    canvas->Brush()->SetStyle(bsSolid);
    // The dotted outline's gaps are the brush's white: black dots alone
    // vanish on a dark skin. The window's region keeps the fill to the
    // outline and the handles.
    canvas->FillRect(ClientRect());
    canvas->Pen()->SetStyle(psDot);
    canvas->Rectangle(RectInflate(ClientRect(), -grow, -grow));
    canvas->Pen()->SetStyle(psSolid);
    // Empty rectangles stand for handles that are not offered and are skipped.
    for (const TRect& r : FHandles)
        if (!IsEmptyRect(r))
            canvas->Rectangle(r);
}

void TORVOSEDesignDesktopSelection::WndProc(TMessage& Message)
{
    if (Message.Msg == WM_NCHITTEST) {
        // The message packs signed 16-bit screen coordinates: 0xFFF6 is -10, on a monitor left of
        // the main one. Without the int16_t casts it would read 65526.
        const TPoint p = ScreenToClient(
            {Integer(int16_t(Message.LParam & 0xFFFF)), Integer(int16_t((Message.LParam >> 16) & 0xFFFF))});
        // HTTRANSPARENT passes the mouse on to the window below. During a drag the frame keeps
        // answering HTCLIENT even when the pointer is off the handles.
        Message.Result = HandleAt(p) >= 0 || FDragHelper->State() != dsIdle ? HTCLIENT : HTTRANSPARENT;
        return;
    }
    TCustomControl::WndProc(Message);
}

void TORVOSEDesignDesktopSelection::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
    const Integer handle = HandleAt({X, Y});
    if (Button != mbLeft || handle < 0)
        return;
    // Capture keeps the moves and the release coming when the pointer leaves the narrow frame.
    SetMouseCapture(true);
    // Where the message says: the pointer may be elsewhere by now.
    FDragHelper->BeginDrag(ClientToScreen({X, Y}), HandleKind(handle), true, dynamic_cast<TPYXControl*>(FElement));
}

void TORVOSEDesignDesktopSelection::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    TCustomControl::MouseMove(Shift, X, Y);
    if (FDragHelper->State() != dsIdle) {
        // Screen coordinates, because the frame may move with the control while client coordinates
        // count from the frame.
        FDragHelper->DragTo(ClientToScreen({X, Y}));
        return;
    }
    const Integer handle = HandleAt({X, Y});
    SetCursor(handle >= 0 ? HandleCursor(handle) : crDefault);
}

void TORVOSEDesignDesktopSelection::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TCustomControl::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft)
        return;
    // Also right when no drag is running: the helper just stays idle.
    FDragHelper->EndDrag();
    SetMouseCapture(false);
}

} // namespace v3
