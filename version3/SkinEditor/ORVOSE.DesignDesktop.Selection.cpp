#include "version3/SkinEditor/ORVOSE.DesignDesktop.Selection.h"

#include <algorithm>
#include <cstdlib>

#include "platform/gfx/Region.h"
#include "platform/rtl/Geometry.h"
#include "platform/win/Input.h"
#include "platform/win/Layered.h"
#include "platform/win/SystemSettings.h"
#include "version3/SkinEditor/ORVOSE.DesignDesktop.h"

namespace v3 {

IMPLEMENT_CLASS(TORVOSEDesignDesktopDragHelper)
IMPLEMENT_CLASS(TORVOSEDesignDesktopSelection)

namespace {

// How far ahead of a moving edge a guideline catches it.
constexpr Integer SnapReach = 10;

bool MovesLeftEdge(TORVOSEDragKind AKind) { return AKind == dkLeft || AKind == dkTopLeft || AKind == dkBottomLeft; }
bool MovesTopEdge(TORVOSEDragKind AKind) { return AKind == dkTop || AKind == dkTopLeft || AKind == dkTopRight; }
bool MovesRightEdge(TORVOSEDragKind AKind)
{
    return AKind == dkRight || AKind == dkTopRight || AKind == dkBottomRight;
}
bool MovesBottomEdge(TORVOSEDragKind AKind)
{
    return AKind == dkBottom || AKind == dkBottomLeft || AKind == dkBottomRight;
}

struct THandleInfo {
    TORVOSEDragKind Kind;
    TCursor Cursor;
};
constexpr THandleInfo Handles[TORVOSEDesignDesktopSelection::HandleCount] = {
    {dkLeft, crSizeWE},        {dkTopLeft, crSizeNWSE},    {dkTop, crSizeNS},      {dkTopRight, crSizeNESW},
    {dkRight, crSizeWE},       {dkBottomRight, crSizeNWSE}, {dkBottomLeft, crSizeNESW}, {dkBottom, crSizeNS},
};

} // namespace

// --- drag helper ------------------------------------------------------------------------

TORVOSEDesignDesktopDragHelper::~TORVOSEDesignDesktopDragHelper() { Free(FSavedPlace); }

void TORVOSEDesignDesktopDragHelper::BeginDrag(const TPoint& P, TORVOSEDragKind AKind, bool AImmediate,
                                               TPYXControl* AControl)
{
    EndDrag();
    if (!AControl)
        return;
    FSavedPlace = New<TPYXPlaceInfo>();
    FSavedPlace->Assign(AControl->PlaceInfo());
    UpdateShiftState();
    FAxis = daFree;
    FControl = AControl;
    FStartBounds = AControl->Bounds();
    FStartPoint = P;
    FKind = AKind;
    FState = AImmediate ? dsDragging : dsPressed;
}

void TORVOSEDesignDesktopDragHelper::UpdateShiftState()
{
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    if (shift != FShift)
        FAxis = daFree;
    FShift = shift;
}

void TORVOSEDesignDesktopDragHelper::DragTo(const TPoint& P)
{
    if (FState == dsIdle)
        return;
    Integer dx = P.X - FStartPoint.X, dy = P.Y - FStartPoint.Y;
    if (FState == dsPressed) {
        if (std::max(std::abs(dx), std::abs(dy)) < GetSystemMetrics(SM_CXDRAG))
            return;
        FState = dsDragging;
    }
    if (FShift) {
        if (FAxis == daFree)
            FAxis = std::abs(dy) < std::abs(dx) ? daHorizontal : daVertical;
        (FAxis == daHorizontal ? dy : dx) = 0;
    }
    if (FDesktop->GuidelinesShown()) {
        dx = Snap(dx, false);
        dy = Snap(dy, true);
    }
    Apply(dx, dy);
}

Integer TORVOSEDesignDesktopDragHelper::Snap(Integer ADelta, bool AVertical) const
{
    // Probes lie where the moved edges would be on the desktop, from the
    // form's own place there.
    TPYXLayoutContainer* container = FControl->Container();
    auto* form = container ? dynamic_cast<TPYXForm*>(container->GetScene()) : nullptr;
    if (!form)
        return ADelta;
    const TRect b = FDesktop->FormToDesktop(form, FStartBounds);
    Integer snapped = ADelta;
    if (!AVertical) {
        if (!ProbeGuideline({b.Left + ADelta, b.Top}, ADelta, false, snapped))
            ProbeGuideline({b.Right + ADelta, b.Bottom}, ADelta, false, snapped);
    } else if (!ProbeGuideline({b.Left, b.Top + ADelta}, ADelta, true, snapped))
        ProbeGuideline({b.Right, b.Bottom + ADelta}, ADelta, true, snapped);
    return snapped;
}

bool TORVOSEDesignDesktopDragHelper::ProbeGuideline(TPoint AProbe, Integer ADelta, bool AVertical,
                                                    Integer& ADeltaOut) const
{
    if (ADelta == 0)
        return false;
    const Integer sign = ADelta > 0 ? 1 : -1;
    for (Integer i = 0; i < SnapReach; ++i) {
        const TPoint p = AVertical ? TPoint{AProbe.X, AProbe.Y + sign * i} : TPoint{AProbe.X + sign * i, AProbe.Y};
        Integer width = 0;
        // Moving along x meets vertical guidelines, along y horizontal ones.
        if (FDesktop->Guidelines()->HitTest(p, AVertical, width)) {
            ADeltaOut = ADelta + sign * (i + width / 2);
            return true;
        }
    }
    return false;
}

void TORVOSEDesignDesktopDragHelper::Apply(Integer DX, Integer DY)
{
    TPYXConstraints limits;
    FControl->GetConstraints(limits);
    const Integer width = FStartBounds.Width(), height = FStartBounds.Height();
    // A left or top edge stops where the size limit holds the other edge.
    if (MovesLeftEdge(FKind))
        DX = width - ClampWidth(limits, width - DX);
    if (MovesTopEdge(FKind))
        DY = height - ClampHeight(limits, height - DY);
    const TPoint topLeft{FStartBounds.Left + (FKind == dkMove || MovesLeftEdge(FKind) ? DX : 0),
                         FStartBounds.Top + (FKind == dkMove || MovesTopEdge(FKind) ? DY : 0)};
    const TSize size{width + (MovesRightEdge(FKind) ? DX : MovesLeftEdge(FKind) ? -DX : 0),
                     height + (MovesBottomEdge(FKind) ? DY : MovesTopEdge(FKind) ? -DY : 0)};
    TPYXLayoutContainer* container = FControl->Container();
    if (!container)
        return;
    TPYXPlaceHelper::CalculatePlaceInfo(FControl->PlaceInfo(), container->Bounds(), limits, size, topLeft);
}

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
    if (auto* control = dynamic_cast<TPYXControl*>(AElement); control && FDesktop->AllowUseSizingPoints()) {
        TPYXConstraints limits;
        control->GetConstraints(limits);
        if (IsWidthSizable(limits))
            FHandleGroups |= SideHandles;
        if (IsHeightSizable(limits))
            FHandleGroups |= TopBottomHandles;
    }
    const Integer grow = (HandleSize - 1) / 2;
    const TRect r = RectInflate(ABounds, grow, grow);
    SetBounds(r.Left, r.Top, r.Width(), r.Height());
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
    const TRect c = ClientRect();
    constexpr Integer s = HandleSize;
    const Integer cy = (c.Top + c.Bottom - s) / 2, cx = (c.Left + c.Right - s) / 2;
    const bool sides = FHandleGroups & SideHandles, topBottom = FHandleGroups & TopBottomHandles;
    const bool corners = sides && topBottom;
    auto handle = [](bool AShown, Integer X, Integer Y) { return AShown ? TRect{X, Y, X + s, Y + s} : TRect{}; };
    FHandles = {
        handle(sides, c.Left, cy),           handle(corners, c.Left, c.Top),         handle(topBottom, cx, c.Top),
        handle(corners, c.Right - s, c.Top), handle(sides, c.Right - s, cy),         handle(corners, c.Right - s, c.Bottom - s),
        handle(corners, c.Left, c.Bottom - s), handle(topBottom, cx, c.Bottom - s),
    };
}

void TORVOSEDesignDesktopSelection::UpdateRegion()
{
    if (!HandleAllocated())
        return;
    // The outline and the handles; elsewhere the mouse reaches the skin.
    const Integer grow = (HandleSize - 1) / 2;
    const TRect inner = RectInflate(ClientRect(), -grow, -grow);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    auto add = [&](const TRect& R) {
        if (IsEmptyRect(R))
            return;
        HRGN part = CreateRectRgn(R.Left, R.Top, R.Right, R.Bottom);
        CombineRgn(region, region, part, RGN_OR);
        DeleteObject(part);
    };
    add({inner.Left, inner.Top, inner.Right, inner.Top + 1});
    add({inner.Left, inner.Bottom - 1, inner.Right, inner.Bottom});
    add({inner.Left, inner.Top, inner.Left + 1, inner.Bottom});
    add({inner.Right - 1, inner.Top, inner.Right, inner.Bottom});
    for (const TRect& r : FHandles)
        add(r);
    SetWindowRgn(WindowHandle(), region, true);
}

Integer TORVOSEDesignDesktopSelection::HandleAt(const TPoint& P) const
{
    for (Integer i = 0; i < HandleCount; ++i)
        if (!IsEmptyRect(FHandles[size_t(i)]) && PtInRect(FHandles[size_t(i)], P))
            return i;
    return -1;
}

TORVOSEDragKind TORVOSEDesignDesktopSelection::HandleKind(Integer AIndex) { return Handles[AIndex].Kind; }

TCursor TORVOSEDesignDesktopSelection::HandleCursor(Integer AIndex) { return Handles[AIndex].Cursor; }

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
    for (const TRect& r : FHandles)
        if (!IsEmptyRect(r))
            canvas->Rectangle(r);
}

void TORVOSEDesignDesktopSelection::WndProc(TMessage& Message)
{
    if (Message.Msg == WM_NCHITTEST) {
        const TPoint p = ScreenToClient(
            {Integer(int16_t(Message.LParam & 0xFFFF)), Integer(int16_t((Message.LParam >> 16) & 0xFFFF))});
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
    SetMouseCapture(true);
    // Where the message says: the pointer may be elsewhere by now.
    FDragHelper->BeginDrag(ClientToScreen({X, Y}), HandleKind(handle), true, dynamic_cast<TPYXControl*>(FElement));
}

void TORVOSEDesignDesktopSelection::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    TCustomControl::MouseMove(Shift, X, Y);
    if (FDragHelper->State() != dsIdle) {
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
    FDragHelper->EndDrag();
    SetMouseCapture(false);
}

} // namespace v3
