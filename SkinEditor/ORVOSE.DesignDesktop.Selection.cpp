#include "SkinEditor/ORVOSE.DesignDesktop.Selection.h"

#include <cstdlib>

#include "SkinEditor/ORVOSE.DesignDesktop.Guidelines.h"
#include "SkinEditor/ORVOSE.DesignDesktop.h"
#include "platform/gfx/Region.h"
#include "platform/rtl/Geometry.h"
#include "platform/win/Input.h"
#include "platform/win/Layered.h"

IMPLEMENT_CLASS(TORVOSEDesignDesktopDragHelper)
IMPLEMENT_CLASS(TORVOSEDesignDesktopSelection)
IMPLEMENT_CLASS(TORVOSEDesignDesktopSceneFrame)

namespace {

// Guidelines are searched this far ahead of a moving edge.
constexpr Integer SnapDistance = 10;

bool MovesLeftEdge(TORVOSEDesignerDragMode AMode)
{
    return AMode == ddmLeft || AMode == ddmLeftTop || AMode == ddmLeftBottom;
}
bool MovesTopEdge(TORVOSEDesignerDragMode AMode)
{
    return AMode == ddmTop || AMode == ddmLeftTop || AMode == ddmRightTop;
}
bool MovesRightEdge(TORVOSEDesignerDragMode AMode)
{
    return AMode == ddmRight || AMode == ddmRightTop || AMode == ddmRightBottom;
}
bool MovesBottomEdge(TORVOSEDesignerDragMode AMode)
{
    return AMode == ddmBottom || AMode == ddmLeftBottom || AMode == ddmRightBottom;
}

struct TSizingPointKind {
    TORVOSEDesignerDragMode Mode;
    TCursor Cursor;
};
constexpr TSizingPointKind SizingPointKinds[TORVOSEDesignDesktopSelection::SizingPointCount] = {
    {ddmLeft, crSizeWE},        {ddmLeftTop, crSizeNWSE},     {ddmTop, crSizeNS},
    {ddmRightTop, crSizeNESW},  {ddmRight, crSizeWE},         {ddmRightBottom, crSizeNWSE},
    {ddmLeftBottom, crSizeNESW}, {ddmBottom, crSizeNS}};

} // namespace

// --- TORVOSEDesignDesktopDragHelper -------------------------------------------------

TORVOSEDesignDesktopDragHelper::TORVOSEDesignDesktopDragHelper(TORVOSEDesignDesktop* ADesktop) : FDesktop(ADesktop) {}

TORVOSEDesignDesktopFormGuidelines* TORVOSEDesignDesktopDragHelper::Guidelines() const
{
    return FDesktop->CurrentFormGuidelines();
}

void TORVOSEDesignDesktopDragHelper::ReadShiftState()
{
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    if (shift != FMoveAlongAxes)
        FMoveAlongAxesMode = maamUndefined;
    FMoveAlongAxes = shift;
}

void TORVOSEDesignDesktopDragHelper::DragStart(const TPoint& P, TORVOSEDesignerDragMode AMode, TPYXControl* AControl,
                                               bool AImmediately)
{
    if (!AControl) {
        FDragState = ddsNone;
        return;
    }
    FControl = AControl;
    FPrevPlace.reset(New<TPYXPlaceInfo>());
    FPrevPlace->Assign(AControl->PlaceInfo());
    FMoveAlongAxes = GetKeyState(VK_SHIFT) < 0;
    FMoveAlongAxesMode = maamUndefined;
    FPrevBounds = AControl->BoundsRect();
    FDragPoint = P;
    FDragMode = AMode;
    FDragState = AImmediately ? ddsDragging : ddsCaptured;
}

Integer TORVOSEDesignDesktopDragHelper::SnapAdjustment(Integer ADelta, bool AHorizontalAxis) const
{
    TORVOSEDesignDesktopFormGuidelines* guidelines = Guidelines();
    if (ADelta == 0 || !guidelines || !guidelines->Visible() || !guidelines->Owner()->Visible())
        return 0;
    const Integer sign = ADelta > 0 ? 1 : -1;
    const TScrollBarKind kind = AHorizontalAxis ? sbVertical : sbHorizontal;
    // The leading edge first, then the trailing one; control bounds are in
    // the form's content, guidelines on the desktop.
    const TPoint edges[] = {
        AHorizontalAxis ? TPoint{FPrevBounds.Left + ADelta, FPrevBounds.Top}
                        : TPoint{FPrevBounds.Left, FPrevBounds.Top + ADelta},
        AHorizontalAxis ? TPoint{FPrevBounds.Right + ADelta, FPrevBounds.Bottom}
                        : TPoint{FPrevBounds.Right, FPrevBounds.Bottom + ADelta}};
    for (const TPoint& edge : edges) {
        const TPoint p = FDesktop->ContentToDesktop(FControl->GetContainer(), edge);
        for (Integer i = 0; i < SnapDistance; ++i) {
            const TPoint probe = AHorizontalAxis ? TPoint{p.X + sign * i, p.Y} : TPoint{p.X, p.Y + sign * i};
            TORVOSEDesignDesktopFormGuideline* guideline = nullptr;
            if (guidelines->HitTest(probe, kind, guideline))
                return sign * (i + (AHorizontalAxis ? guideline->Width() : guideline->Height()) / 2);
        }
    }
    return 0;
}

void TORVOSEDesignDesktopDragHelper::DragMove(const TPoint& P)
{
    if (FDragState == ddsCaptured && TPYXScreenHelper::CanStartDragging(P, FDragPoint))
        FDragState = ddsDragging;
    if (FDragState != ddsDragging)
        return;
    Integer dx = P.X - FDragPoint.X, dy = P.Y - FDragPoint.Y;
    if (FMoveAlongAxes) {
        if (FMoveAlongAxesMode == maamUndefined)
            FMoveAlongAxesMode = std::abs(dy) < std::abs(dx) ? maamHorizontal : maamVertical;
        (FMoveAlongAxesMode == maamHorizontal ? dy : dx) = 0;
    }
    const Integer snapX = SnapAdjustment(dx, true);
    const Integer snapY = SnapAdjustment(dy, false);
    Apply(dx + snapX, dy + snapY);
}

void TORVOSEDesignDesktopDragHelper::Apply(Integer DX, Integer DY)
{
    const TPYXConstraints constraints = FControl->GetConstraints();
    if (MovesLeftEdge(FDragMode)) {
        const Integer w = FPrevBounds.Width();
        DX = w - constraints.CheckWidth(w - DX);
    }
    if (MovesTopEdge(FDragMode)) {
        const Integer h = FPrevBounds.Height();
        DY = h - constraints.CheckHeight(h - DY);
    }
    Integer left = 0, top = 0, right = 0, bottom = 0;
    if (FDragMode == ddmMove || MovesLeftEdge(FDragMode))
        left = DX;
    if (FDragMode == ddmMove || MovesTopEdge(FDragMode))
        top = DY;
    if (MovesRightEdge(FDragMode))
        right = DX;
    if (MovesBottomEdge(FDragMode))
        bottom = DY;
    if (MovesLeftEdge(FDragMode))
        right = -DX;
    if (MovesTopEdge(FDragMode))
        bottom = -DY;
    TPYXCustomVisualItem* parent = FControl->Parent();
    const TRect parentBounds = parent ? parent->GetBoundsRectForChildren() : FPrevBounds;
    TPYXPlaceHelper::CalculatePlaceInfo(
        FControl->PlaceInfo(), parentBounds, TPoint{FPrevBounds.Left + left, FPrevBounds.Top + top},
        TSize{FPrevBounds.Width() + right, FPrevBounds.Height() + bottom}, constraints, FControl->ScaleFactor());
    FControl->Invalidate();
}

void TORVOSEDesignDesktopDragHelper::DragEnd()
{
    FDragState = ddsNone;
    FControl = nullptr;
}

void TORVOSEDesignDesktopDragHelper::DragCancel()
{
    if (!Active())
        return;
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
    ReadShiftState();
}

void TORVOSEDesignDesktopDragHelper::KeyUp(Word) { ReadShiftState(); }

// --- TORVOSEDesignDesktopSelection --------------------------------------------------

TORVOSEDesignDesktopSelection::TORVOSEDesignDesktopSelection(TORVOSEDesignDesktop* ADesktop)
    : TCustomControl(nullptr), FDesktop(ADesktop)
{
    FDragHelper = New<TORVOSEDesignDesktopDragHelper>(ADesktop);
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
    const Integer w = ClientWidth(), h = ClientHeight();
    const Integer cx = (w - FSize) / 2, cy = (h - FSize) / 2;
    const TRect all[SizingPointCount] = {
        {0, cy, FSize, cy + FSize},          {0, 0, FSize, FSize},
        {cx, 0, cx + FSize, FSize},          {w - FSize, 0, w, FSize},
        {w - FSize, cy, w, cy + FSize},      {w - FSize, h - FSize, w, h},
        {0, h - FSize, FSize, h},            {cx, h - FSize, cx + FSize, h}};
    const bool width = FSizeTypes.Contains(fstWidth), height = FSizeTypes.Contains(fstHeight);
    for (Integer i = 0; i < SizingPointCount; ++i) {
        const bool middleX = i == 0 || i == 4, middleY = i == 2 || i == 7;
        const bool shown = middleX ? width : middleY ? height : width && height;
        FSizingPointBounds[size_t(i)] = shown ? all[i] : TRect{};
    }
}

Integer TORVOSEDesignDesktopSelection::SizingPointAt(const TPoint& P) const
{
    for (Integer i = 0; i < SizingPointCount; ++i)
        if (!IsEmptyRect(FSizingPointBounds[size_t(i)]) && PtInRect(FSizingPointBounds[size_t(i)], P))
            return i;
    return -1;
}

void TORVOSEDesignDesktopSelection::UpdateRegion()
{
    if (!HandleAllocated())
        return;
    const Integer grow = (FSize - 1) / 2;
    const Integer w = ClientWidth(), h = ClientHeight();
    // The dotted ring and the sizing points; the mouse passes everywhere else.
    HRGN region = CreateRectRgn(grow, grow, w - grow, h - grow);
    HRGN inside = CreateRectRgn(grow + 1, grow + 1, w - grow - 1, h - grow - 1);
    CombineRgn(region, region, inside, RGN_DIFF);
    DeleteObject(inside);
    for (const TRect& point : FSizingPointBounds)
        if (!IsEmptyRect(point)) {
            HRGN part = CreateRectRgn(point.Left, point.Top, point.Right, point.Bottom);
            CombineRgn(region, region, part, RGN_OR);
            DeleteObject(part);
        }
    SetWindowRgn(WindowHandle(), region, true);
}

void TORVOSEDesignDesktopSelection::Resize()
{
    TCustomControl::Resize();
    CalculateSizingPoints();
    UpdateRegion();
}

void TORVOSEDesignDesktopSelection::Paint()
{
    TCanvas* canvas = Canvas();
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
        const TPoint p = ScreenToClient({Integer(int16_t(Message.LParam & 0xFFFF)),
                                         Integer(int16_t((Message.LParam >> 16) & 0xFFFF))});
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
    FDragHelper->DragStart(ClientToScreen({X, Y}), SizingPointKinds[point].Mode, FControl, true);
}

void TORVOSEDesignDesktopSelection::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    TCustomControl::MouseMove(Shift, X, Y);
    if (FDragHelper->Active()) {
        FDragHelper->DragMove(ClientToScreen({X, Y}));
        return;
    }
    const Integer point = SizingPointAt({X, Y});
    TControl::SetCursor(point >= 0 ? SizingPointKinds[point].Cursor : crDefault);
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
