// Painting of window controls and their windowless children; the graphic
// and custom controls.
#include <algorithm>

#include "platform/gfx/Gdi.h"
#include "platform/vcl/Controls.h"
#include "platform/win/Painting.h"

IMPLEMENT_CLASS(TGraphicControl)
IMPLEMENT_CLASS(TCustomControl)

// --- Painting ----------------------------------------------------------------

void TWinControl::Invalidate()
{
    Perform(CM_INVALIDATE);
}

void TWinControl::CMInvalidate(TMessage& Message)
{
    // An opaque control fills its whole area itself, so the background is not erased first, which
    // would only flicker. Without a window there is nothing to mark.
    if (FHandle)
        InvalidateRect(FHandle, nullptr, !FControlStyle.Contains(csOpaque));
}

void TWinControl::Update()
{
    if (FHandle)
        UpdateWindow(FHandle);
}

void TWinControl::Repaint()
{
    // The order matters: UpdateWindow paints at once, but only if part of the window is already
    // marked as invalid.
    Invalidate();
    Update();
}

void TWinControl::PaintWindow(HDC DC)
{
    // The device context travels in wParam, where the default handling of a WM_PAINT sent by the
    // program looks for it.
    TMessage message{WM_PAINT, WPARAM(DC), 0, 0};
    DefaultHandler(message);
}

void TWinControl::PaintControls(HDC DC, TControl* First)
{
    auto it = FControls.begin();
    // Painting starts at First and goes on to the end of the list. A First that is not a child
    // gives the end iterator, so nothing is painted.
    if (First)
        it = std::find(FControls.begin(), FControls.end(), First);
    for (; it != FControls.end(); ++it) {
        TControl* c = *it;
        // At design time hidden controls are painted too, unless their style forbids it.
        if (!(c->FVisible || (c->ComponentState().Contains(csDesigning) &&
                              !c->FControlStyle.Contains(csNoDesignVisible))))
            continue;
        const RECT r = ToRECT(c->BoundsRect());
        if (!RectVisible(DC, &r))
            continue;
        const int saved = SaveDC(DC);
        // Moves the origin so that the child draws from 0, 0. For a child at 10, 20 the window
        // origin shifts by -10, -20 and its point 0, 0 lands on 10, 20. The clip is set afterwards
        // because its rectangle is in the child's coordinates, and RestoreDC undoes both for the
        // next child.
        OffsetWindowOrgEx(DC, -c->FLeft, -c->FTop, nullptr);
        IntersectClipRect(DC, 0, 0, c->FWidth, c->FHeight);
        c->Perform(WM_PAINT, WPARAM(DC), 0);
        RestoreDC(DC, saved);
    }
}

void TWinControl::PaintHandler(TMessage& Message)
{
    HDC dc = HDC(Message.WParam);
    PAINTSTRUCT ps;
    // A context in wParam belongs to the caller. Only one obtained here by BeginPaint is ended
    // below.
    if (!dc)
        dc = BeginPaint(FHandle, &ps);
    // Opaque windowless children cover what the window would paint.
    const int saved = SaveDC(dc);
    // Starts as a non-empty region, so that a window without opaque children is still painted.
    // NULLREGION means the children cover everything and PaintWindow can be skipped.
    int clip = SIMPLEREGION;
    for (TControl* c : FControls)
        if (c->FVisible && c->FControlStyle.Contains(csOpaque)) {
            clip = ExcludeClipRect(dc, c->FLeft, c->FTop, c->FLeft + c->FWidth, c->FTop + c->FHeight);
            if (clip == NULLREGION)
                break;
        }
    if (clip != NULLREGION)
        PaintWindow(dc);
    // Must come before PaintControls, or the areas just excluded would stay clipped and the opaque
    // children would not show.
    RestoreDC(dc, saved);
    PaintControls(dc, nullptr);
    if (!Message.WParam)
        EndPaint(FHandle, &ps);
}

void TWinControl::WMPaint(TMessage& Message)
{
    if (!FDoubleBuffered || Message.WParam) {
        // Only a control without children and without custom painting can leave everything to the
        // default handler, since that handler knows nothing of windowless children.
        if (!FControlState.Contains(csCustomPaint) && FControls.empty())
            DefaultHandler(Message);
        else
            PaintHandler(Message);
        return;
    }
    // Double-buffered: the whole client area into a bitmap, then in one copy.
    const TRect client = ClientRect();
    HDC screen = GetDC(0);
    // Made from the screen's context because a new memory context holds a monochrome bitmap, and a
    // bitmap compatible with that would have no colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, client.Right, client.Bottom);
    ReleaseDC(0, screen);
    HDC memDC = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(memDC, bitmap);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(FHandle, &ps);
    // Passing the buffer in both parameters is the sign by which WMEraseBkgnd knows that it may
    // fill.
    Perform(WM_ERASEBKGND, WPARAM(memDC), LPARAM(memDC));
    Message.WParam = WPARAM(memDC);
    // This second pass has a context in wParam, so it takes the first branch and paints into the
    // buffer instead of making another one.
    WMPaint(Message);
    Message.WParam = 0;
    BitBlt(dc, 0, 0, client.Right, client.Bottom, memDC, 0, 0, SRCCOPY);
    EndPaint(FHandle, &ps);
    // The bitmap has to be out of the context before it can be deleted.
    SelectObject(memDC, old);
    DeleteDC(memDC);
    DeleteObject(bitmap);
}

void TWinControl::WMEraseBkgnd(TMessage& Message)
{
    // A double-buffered control erases only into its buffer (wParam ==
    // lParam), so the screen never shows the bare background.
    if (!FDoubleBuffered || WPARAM(Message.LParam) == Message.WParam) {
        const RECT r = ToRECT(ClientRect());
        FillRect(HDC(Message.WParam), &r, FBrush->Handle());
    }
    // Reports the background as done even when nothing was filled, so that the system does not
    // erase it.
    Message.Result = 1;
}

void TWinControl::WMPrintClient(TMessage& Message)
{
    // A request already answered, one without a context, or one that asks for visible windows only
    // while this one is hidden goes to the default handler.
    if (Message.Result == 1 || !Message.WParam || ((Message.LParam & PRF_CHECKVISIBLE) && !FVisible)) {
        DefaultHandler(Message);
        return;
    }
    FControlState.Include(csPrintClient);
    TMessage paint{WM_PAINT, Message.WParam, 0, 0};
    try {
        PaintHandler(paint);
    } catch (...) {
        FControlState.Exclude(csPrintClient);
        throw;
    }
    FControlState.Exclude(csPrintClient);
}

void TWinControl::SetDoubleBuffered(bool Value)
{
    // Setting a value directly ends the following of the parent, even if the value does not
    // change.
    FParentDoubleBuffered = false;
    if (FDoubleBuffered == Value)
        return;
    FDoubleBuffered = Value;
    NotifyControls(CM_PARENTDOUBLEBUFFEREDCHANGED);
}

void TWinControl::SetParentDoubleBuffered(bool Value)
{
    if (FParentDoubleBuffered == Value)
        return;
    FParentDoubleBuffered = Value;
    if (FParent && !ComponentState().Contains(csReading))
        Perform(CM_PARENTDOUBLEBUFFEREDCHANGED);
}

void TWinControl::CMParentDoubleBufferedChanged(TMessage& Message)
{
    if (!FParentDoubleBuffered || !FParent)
        return;
    SetDoubleBuffered(FParent->FDoubleBuffered);
    // SetDoubleBuffered has just cleared the flag, so it is set again to keep following the
    // parent.
    FParentDoubleBuffered = true;
}

// --- TGraphicControl, TCustomControl --------------------------------------------


TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner)
{
    auto* canvas = New<TControlCanvas>();
    canvas->SetControl(this);
    FCanvas = canvas;
}

TGraphicControl::~TGraphicControl()
{
    Free(FCanvas);
}

void TGraphicControl::Dispatch(TMessage& Message)
{
    if (Message.Msg == WM_PAINT)
        WMPaint(Message);
    else
        TControl::Dispatch(Message);
}

void TGraphicControl::WMPaint(TMessage& Message)
{
    // A windowless control has no window to begin painting on, so it depends on the context its
    // parent passes in from PaintControls.
    if (!Message.WParam || ComponentState().Contains(csDestroying))
        return;
    // The canvas borrows the parent's context for the length of Paint only. Both the normal and
    // the exception path detach it before unlocking, so the canvas never keeps a context it does
    // not own.
    FCanvas->Lock();
    FCanvas->SetHandle(HDC(Message.WParam));
    try {
        Paint();
    } catch (...) {
        FCanvas->SetHandle(0);
        FCanvas->Unlock();
        throw;
    }
    FCanvas->SetHandle(0);
    FCanvas->Unlock();
}

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner)
{
    auto* canvas = New<TControlCanvas>();
    canvas->SetControl(this);
    FCanvas = canvas;
}

TCustomControl::~TCustomControl()
{
    Free(FCanvas);
}

void TCustomControl::PaintWindow(HDC DC)
{
    FCanvas->Lock();
    FCanvas->SetHandle(DC);
    FControlState.Include(csCustomPaint);
    try {
        Paint();
    } catch (...) {
        FControlState.Exclude(csCustomPaint);
        FCanvas->SetHandle(0);
        FCanvas->Unlock();
        throw;
    }
    FControlState.Exclude(csCustomPaint);
    FCanvas->SetHandle(0);
    FCanvas->Unlock();
}

void TCustomControl::WMPaint(TMessage& Message)
{
    // With this flag set TWinControl::WMPaint goes through PaintHandler, and so reaches
    // PaintWindow and Paint, even when the control has no children.
    FControlState.Include(csCustomPaint);
    try {
        TWinControl::WMPaint(Message);
    } catch (...) {
        FControlState.Exclude(csCustomPaint);
        throw;
    }
    FControlState.Exclude(csCustomPaint);
}
