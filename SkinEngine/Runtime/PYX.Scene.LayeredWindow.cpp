/*
 * Collects invalid content rectangles in FUpdateRegion, paints them into a memory layer and brings
 * that layer to the screen. Invalidate passes a rectangle up to a host window or records it, then
 * updates at once, waits for WM_PAINT or posts a message. UpdateLayer sizes, clears and paints the
 * layer and stretches it into the zoom layer if there is one. In per-pixel mode the last EndOutput
 * lets OutputLayer hand the pixels to the system; otherwise PaintMessage copies them and
 * UpdateWindowRegion shapes the window. BeginOutput and EndOutput must stay paired, also when an
 * exception passes.
 */
#include "SkinEngine/Runtime/PYX.Scene.LayeredWindow.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "SkinEngine/Runtime/PYX.Scene.Host.h"
#include "platform/gfx/Blit.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/Region.h"
#include "platform/rtl/Geometry.h"
#include "platform/win/DesktopServices.h"
#include "platform/win/Layered.h"
#include "platform/win/MessageCore.h"
#include "platform/win/Painting.h"
#include "platform/win/WindowTree.h"

IMPLEMENT_CLASS(TPYXLayeredWindow, [](TClassBuilder<TPYXLayeredWindow>& c) {
    c.Implements<IPYXRenderer>();
    c.Implements<IPYXCoordsConverter>();
})

namespace {
// Non-client theme drawing that would paint over a shaped window.
constexpr UINT WM_NCUAHDRAWCAPTION = 0xAE;
constexpr UINT WM_NCUAHDRAWFRAME = 0xAF;
constexpr UINT WM_SYNCPAINT_MESSAGE = 0x88;

// Posted once per batch of invalidations in per-pixel mode, where the layer
// gets no WM_PAINT.
UINT LayerUpdateMessage()
{
    static const UINT message = RegisterWindowMessage(u"PYX.LayeredWindow.UpdateLayer");
    return message;
}

TPoint PointOfLParam(LPARAM AValue)
{
    // Each half is sign-extended, so a word of 0xFFF6 is -10, as for screen points left of the
    // primary monitor.
    return {Integer(int16_t(AValue & 0xFFFF)), Integer(int16_t((AValue >> 16) & 0xFFFF))};
}

} // namespace

// --- TPYXLayeredWindow --------------------------------------------------------------

TPYXLayeredWindow::TPYXLayeredWindow(TComponent* AOwner, Integer Dummy) : TNUXForm(AOwner, Dummy) {}

TPYXLayeredWindow::~TPYXLayeredWindow()
{
    Free(FUpdateRegion);
    Free(FLayerForZoom);
    Free(FLayer);
    Free(FZoom);
}

void TPYXLayeredWindow::BeforeCreate()
{
    TNUXForm::BeforeCreate();
    FAlphaBlendValue = 255;
    FUpdateRegion = New<TNUXRegion>();
    // Starts without a size; UpdateLayer sees that it differs from the content and resizes it.
    FLayer = New<TNUXAlphaLayer>(0, 0);
    FZoom = New<TNUXScaleFactor>();
}

bool TPYXLayeredWindow::PerPixelMode()
{
    BOOL composited = 0;
    // Nothing is cached: the host's setting or the composition can change between two calls, so
    // the mode is asked for again wherever it matters.
    return PYXSceneHost().AllowPerPixelTransparency() && DwmIsCompositionEnabled(&composited) == S_OK && composited;
}

void TPYXLayeredWindow::CreateParams(TCreateParams& Params)
{
    TNUXForm::CreateParams(Params);
    // With WS_CLIPCHILDREN the area under visible child windows would be cut out of this window's
    // painting.
    Params.Style &= ~(WS_CLIPCHILDREN | WS_THICKFRAME);
}

void TPYXLayeredWindow::SetAlphaBlendValue(Byte AValue)
{
    if (AValue == FAlphaBlendValue)
        return;
    FAlphaBlendValue = AValue;
    // By default this repaints the content, which clears FLayerOutputted; otherwise OutputLayer
    // would skip the unchanged layer and never pass on the new alpha.
    AlphaBlendValueChanged();
}

void TPYXLayeredWindow::SetContentOffset(const TPoint& P)
{
    if (P == FContentOffset)
        return;
    FContentOffset = P;
    // The offset is part of the painted pixels, so moving the content means making the whole layer
    // again.
    InvalidateAndUpdate();
}

// At a zoom of 3/2 a client area of 300 by 150 holds content of 200 by 100.
TRect TPYXLayeredWindow::GetContentRect() { return FZoom->Revert(ClientRect()); }

bool TPYXLayeredWindow::CanUpdateLayer()
{
    // In per-pixel mode a window with a parent updates its layer only while csPaintCopy is set.
    return !(Parent() && PerPixelMode() && !ControlState().Contains(csPaintCopy));
}

// --- invalidation -------------------------------------------------------------------

void TPYXLayeredWindow::Invalidate() { Invalidate(GetContentRect(), false); }

// The empty rectangle adds nothing to the region, so only what was already pending is painted.
void TPYXLayeredWindow::Update() { Invalidate(TRect{}, true); }

void TPYXLayeredWindow::InvalidateAndUpdate() { Invalidate(GetContentRect(), true); }

void TPYXLayeredWindow::Invalidate(const TRect& R, bool AUpdateNow)
{
    if (!HandleAllocated())
        return;
    TComPtr<IPYXRenderer> hostRenderer;
    // The rectangle moves into the parent's content: {0, 0, 10, 10} in a window at (20, 30)
    // becomes {20, 30, 30, 40}. Nothing is recorded here, since the parent does the painting.
    if (Parent() && Supports(static_cast<TObject*>(Parent()), hostRenderer)) {
        hostRenderer->Invalidate(RectOffset(R, Left(), Top()), AUpdateNow);
        return;
    }
    if (!IsEmptyRect(R)) {
        // A layer without pixels or not of the content's size is painted
        // whole at its next update: the region then only says that one is
        // due, kept to one rectangle, as a region of many small ones costs
        // more with each one added.
        if (FLayer->Handle() && FLayer->ClientRect() == LayerRectForContent())
            FUpdateRegion->Combine(R, rcmOr);
        else {
            // An empty region has empty bounds; a rectangle inside them
            // changes nothing.
            const TRect was = FUpdateRegion->Bounds();
            if (IsEmptyRect(was))
                SetRectRgn(FUpdateRegion->Handle(), R.Left, R.Top, R.Right, R.Bottom);
            else if (R.Left < was.Left || R.Top < was.Top || R.Right > was.Right || R.Bottom > was.Bottom)
                SetRectRgn(FUpdateRegion->Handle(), std::min(was.Left, R.Left), std::min(was.Top, R.Top),
                           std::max(was.Right, R.Right), std::max(was.Bottom, R.Bottom));
        }
        // FUpdateRegion counts in content units but the system in client pixels, so only this
        // rectangle is zoomed.
        const TRect zoomed = FZoom->Apply(R);
        const RECT r{zoomed.Left, zoomed.Top, zoomed.Right, zoomed.Bottom};
        InvalidateRect(WindowHandle(), &r, true);
    }
    if (!PerPixelMode()) {
        // UpdateWindow sends WM_PAINT straight away, which reaches UpdateLayer through
        // PaintMessage. While output is locked, the area waits for the normal paint cycle.
        if (AUpdateNow && FOutputLockCount == 0)
            UpdateWindow(WindowHandle());
        return;
    }
    // A window with per-pixel alpha gets no WM_PAINT: it updates its layer
    // itself, now or once the loop comes round.
    if (AUpdateNow && FOutputLockCount == 0)
        UpdateLayer(false);
    else if (!FUpdateRegion->Empty())
        PostLayerUpdate();
}

void TPYXLayeredWindow::PostLayerUpdate()
{
    // The flag is set only when the post succeeded, so after a failure the next invalidation tries
    // again. WndProc clears it.
    if (!FLayerUpdatePosted && PostMessage(WindowHandle(), LayerUpdateMessage(), 0, 0))
        FLayerUpdatePosted = true;
}

void TPYXLayeredWindow::UpdateCursor()
{
    TPYXLayeredWindow* root = GetRootWindow();
    // The system sends this message when the mouse moves; sending it here changes the cursor under
    // a mouse at rest.
    if (root->HandleAllocated())
        SendMessage(root->WindowHandle(), WM_SETCURSOR, WPARAM(root->WindowHandle()), HTCLIENT);
}

// --- coordinates --------------------------------------------------------------------

TPoint TPYXLayeredWindow::ClientToContent(const TPoint& P)
{
    if (FDocked)
        throw EPYXInvalidOperation();
    return FZoom->Revert(P);
}

TPoint TPYXLayeredWindow::ClientToContent(LPARAM APackedPoint) { return ClientToContent(PointOfLParam(APackedPoint)); }

TPoint TPYXLayeredWindow::ContentToClient(const TPoint& P)
{
    if (FDocked)
        throw EPYXInvalidOperation();
    return FZoom->Apply(P);
}

TPoint TPYXLayeredWindow::ClientToScreen(const TPoint& P)
{
    return FDocked ? ContentToScreen(P) : TControl::ClientToScreen(P);
}

TPoint TPYXLayeredWindow::ScreenToClient(const TPoint& P)
{
    return FDocked ? ScreenToContent(P) : TControl::ScreenToClient(P);
}

TPoint TPYXLayeredWindow::ContentToScreen(const TPoint& P)
{
    // Each docked level adds its position and only the root applies its zoom. In a window docked
    // at (10, 20), point (5, 5) is (15, 25) in the host, and at a root zoom of 2/1 client point
    // (30, 50).
    if (FDocked)
        return static_cast<TPYXLayeredWindow*>(Parent())->ContentToScreen({P.X + Left(), P.Y + Top()});
    return TControl::ClientToScreen(FZoom->Apply(P));
}

TPoint TPYXLayeredWindow::ScreenToContent(const TPoint& P)
{
    if (FDocked) {
        // The reverse order of ContentToScreen: the host removes the zoom first, then this
        // window's position comes off.
        const TPoint inHost = static_cast<TPYXLayeredWindow*>(Parent())->ScreenToContent(P);
        return {inHost.X - Left(), inHost.Y - Top()};
    }
    return ClientToContent(TControl::ScreenToClient(P));
}

TPoint TPYXLayeredWindow::ScreenToContent(LPARAM APackedPoint) { return ScreenToContent(PointOfLParam(APackedPoint)); }

TPYXLayeredWindow* TPYXLayeredWindow::GetRootWindow(TPoint* AOffset)
{
    TPYXLayeredWindow* window = this;
    while (window->FDocked) {
        if (AOffset) {
            AOffset->X += window->Left();
            AOffset->Y += window->Top();
        }
        window = static_cast<TPYXLayeredWindow*>(window->Parent());
    }
    return window;
}

// --- the layer ----------------------------------------------------------------------

void TPYXLayeredWindow::EndOutput()
{
    // Nested locks count down, so going from 2 to 1 shows nothing; a call without a lock is
    // ignored.
    if (FOutputLockCount > 0 && --FOutputLockCount == 0)
        OutputLayer();
}

void TPYXLayeredWindow::ReleaseLayerMemory()
{
    // The window region comes from the output layer. A separate zoom layer keeps its pixels here,
    // so the region made from it still matches.
    if (GetOutputLayer() == FLayer)
        FRegionOfLayer = 0;
    FLayer->Resize(0, 0);
}

TRect TPYXLayeredWindow::LayerRectForContent()
{
    // Built from the client area and not from the virtual GetContentRect, so an override of that
    // leaves the layer's size alone.
    const TRect content = FZoom->Revert(ClientRect());
    return {0, 0, content.Width(), content.Height()};
}

void TPYXLayeredWindow::UpdateLayer(bool AForce)
{
    // Returning here keeps the pending region for a later update.
    if (!CanUpdateLayer())
        return;
    // Holds back output that code called during the paint might otherwise trigger from a
    // half-finished layer.
    BeginOutput();
    // A new zoomed layer is wholly replaced by the stretch below, unless the
    // content offset shifts it; until then its pixels are unwritten.
    bool zoomUnwritten = false;
    try {
        bool wholeLayer = false;
        // The zoom layer has the window's size, the other layer the content's. ScaleForPPI creates
        // it at 0 by 0, so its first update comes through here.
        if (FLayerForZoom && (FLayerForZoom->Width() != Width() || FLayerForZoom->Height() != Height())) {
            zoomUnwritten = FContentOffset == TPoint{0, 0};
            if (zoomUnwritten)
                FLayerForZoom->ResizeForOverwrite(TRect{0, 0, Width(), Height()});
            else
                FLayerForZoom->Resize(Width(), Height());
            FRegionOfLayer = 0;
            wholeLayer = true;
            FLayerOutputted = false;
            AForce = true;
        }
        // Layer pixels under an opaque first coat need no clearing. The layer
        // at 1/1 is painted moved by the content offset.
        auto coveredOpaquely = [this](const TRect& ALayerRect) {
            // With an offset of (0, -20) and no zoom layer, layer rectangle {0, 0, 100, 50} is {0,
            // 20, 100, 70} in paint coordinates.
            const TPoint shift = FLayerForZoom ? TPoint{0, 0} : FContentOffset;
            return PaintCoversOpaquely(RectOffset(ALayerRect, -shift.X, -shift.Y));
        };
        // A new layer comes transparent black: it needs no clearing either.
        bool cleared = false;
        if (const TRect layer = LayerRectForContent(); FLayer->ClientRect() != layer) {
            if (coveredOpaquely(layer))
                FLayer->ResizeForOverwrite(layer);
            else
                FLayer->Resize(layer);
            FRegionOfLayer = 0;
            AForce = true;
            cleared = true;
        }
        if (AForce)
            FUpdateRegion->Combine(FLayer->ClientRect(), rcmOr);
        const TRect dirty = FUpdateRegion->Bounds();
        const bool painted = !FUpdateRegion->Empty() && FLayer->Handle();
        if (painted) {
            HDC dc = FLayer->Handle();
            // The clip and the origin set below hold for this paint only; RestoreDC removes both
            // before the layer is stretched or shown.
            const int saved = SaveDC(dc);
            SelectClipRgn(dc, FUpdateRegion->Handle());
            // Without clearing, half-transparent drawing would blend with the old pixels and grow
            // denser at each repaint.
            if (!cleared && !coveredOpaquely(RectIntersect(dirty, FLayer->ClientRect())))
                FLayer->Reset(dirty);
            if (!FLayerForZoom)
                SetWindowOrgEx(dc, -FContentOffset.X, -FContentOffset.Y, nullptr);
            FRegionOfLayer = 0;
            // WndProc answers by calling PaintWindow. It must be sent and not posted, because the
            // DC is prepared only until RestoreDC.
            SendMessage(WindowHandle(), PYX_WM_PAINTTODC, WPARAM(dc), 0);
            // This tests the bounds and not the region itself, so small rectangles in two opposite
            // corners also count as the whole layer.
            wholeLayer = dirty.Left <= 0 && dirty.Top <= 0 && dirty.Right >= FLayer->Width() &&
                         dirty.Bottom >= FLayer->Height();
            FLayerOutputted = false;
            RestoreDC(dc, saved);
        }
        // Only a painted layer is stretched again (a window shaped by a
        // region shows no output, so it is never "outputted"). A stretch
        // clipped to the painted part rounds the pixels at the layer's edge
        // by where its clip lies, one level of alpha off the whole stretch:
        // invisible with per-pixel alpha, but a region is made from these
        // pixels by a threshold, so there each stretch is the whole one.
        if (FLayerForZoom && painted) {
            FRegionOfLayer = 0;
            // The layer was painted unshifted, so the offset enters here through the zoom layer's
            // origin, which is put back afterwards.
            if (FContentOffset != TPoint{0, 0}) {
                HDC zoomDC = FLayerForZoom->Handle();
                POINT old;
                SetWindowOrgEx(zoomDC, -FContentOffset.X, -FContentOffset.Y, &old);
                FLayer->StretchTo(FLayerForZoom);
                SetWindowOrgEx(zoomDC, old.x, old.y, nullptr);
            } else if (!FLayer->Empty()) {
                if (PerPixelMode())
                    FLayer->StretchTo(FLayerForZoom, dirty);
                else
                    FLayer->StretchTo(FLayerForZoom);
                zoomUnwritten = false;
            }
        }
        // Still set if no stretch took place, as with an empty layer; the zoom layer would then
        // show whatever its memory held.
        if (zoomUnwritten)
            FLayerForZoom->Reset();
        // In region mode this is where the window gets its shape from the new pixels.
        if (wholeLayer)
            UpdateLayerState();
    } catch (...) {
        if (zoomUnwritten)
            FLayerForZoom->Reset();
        FUpdateRegion->Reset();
        // The lock must be given back before the exception travels on, or output would stay held.
        EndOutput();
        throw;
    }
    // Must come before EndOutput, because OutputLayer refuses to show a layer while a region is
    // pending.
    FUpdateRegion->Reset();
    EndOutput();
}

void TPYXLayeredWindow::OutputLayer()
{
    // FLayerOutputted means the system already has these pixels. If another condition stops the
    // output, the flag stays as it was and a later EndOutput can try again.
    if (FOutputLockCount != 0 || !PerPixelMode() || FDocked || !HandleAllocated() || IsIconic(WindowHandle()) ||
        !FUpdateRegion->Empty() || FLayerOutputted)
        return;
    HWND wnd = WindowHandle();
    const LONG_PTR exStyle = GetWindowLongPtr(wnd, GWL_EXSTYLE);
    if (!(exStyle & WS_EX_LAYERED))
        SetWindowLongPtr(wnd, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
    TNUXAlphaLayer* layer = GetOutputLayer();
    const TRect bounds = BoundsRect();
    const POINT position{bounds.Left, bounds.Top};
    const SIZE size{bounds.Width(), bounds.Height()};
    const POINT source{0, 0};
    // The window's alpha multiplies that of each pixel: 128 with a blend value of 128 gives about
    // 64. AC_SRC_ALPHA expects premultiplied colours.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, FAlphaBlendValue, AC_SRC_ALPHA};
    if (layer->Handle() && UpdateLayeredWindow(wnd, 0, &position, &size, layer->Handle(), &source, 0, &blend, ULW_ALPHA))
        FLayerOutputted = true;
}

// --- presentation state -------------------------------------------------------------

void TPYXLayeredWindow::UpdateLayerState()
{
    UpdateLayeredStyle();
    UpdateBlurBehind();
    UpdateWindowRegion();
}

void TPYXLayeredWindow::UpdateLayeredStyle()
{
    if (!HandleAllocated())
        return;
    HWND wnd = WindowHandle();
    const LONG_PTR exStyle = GetWindowLongPtr(wnd, GWL_EXSTYLE);
    const bool wanted = PerPixelMode() && !Parent();
    if (bool(exStyle & WS_EX_LAYERED) != wanted) {
        SetWindowLongPtr(wnd, GWL_EXSTYLE, wanted ? exStyle | WS_EX_LAYERED : exStyle & ~LONG_PTR(WS_EX_LAYERED));
        if (wanted)
            FLayerOutputted = false; // a new layered window shows nothing yet
    }
    // The style is read back, so the state records what the window really has and not what was
    // wanted.
    if (GetWindowLongPtr(wnd, GWL_EXSTYLE) & WS_EX_LAYERED)
        FLayerState.Include(lsLayered);
    else
        FLayerState.Exclude(lsLayered);
}

void TPYXLayeredWindow::UpdateBlurBehind()
{
    // The compositor blurs behind windows only on the one system version
    // whose rule never holds here; the description still switches it off.
    BOOL composited = 0;
    FLayerState.Exclude(lsBlurBehind);
    if (!HandleAllocated() || DwmIsCompositionEnabled(&composited) != S_OK || !composited)
        return;
    DWM_BLURBEHIND blur;
    blur.dwFlags = DWM_BB_ENABLE | DWM_BB_BLURREGION;
    blur.fEnable = false;
    DwmEnableBlurBehindWindow(WindowHandle(), &blur);
}

// Per-pixel mode removes a region left over from region mode, which would go on cutting the
// window. In region mode the threshold of 128 leaves a pixel of alpha 127 outside and takes one of
// 128 in; after SetWindowRgn the system owns the region.
void TPYXLayeredWindow::UpdateWindowRegion()
{
    if (!HandleAllocated())
        return;
    if (PerPixelMode()) {
        if (FLayerState.Contains(lsMasked))
            SetWindowRgn(WindowHandle(), 0, true);
        FLayerState.Exclude(lsMasked);
        FRegionOfLayer = 0;
        return;
    }
    // A resize before the layer repaints at the new size would make the same
    // region again from the same pixels.
    if (FRegionOfLayer != WindowHandle())
        SetWindowRgn(WindowHandle(), TPYXMaskHelper::CreateLayerMask(GetOutputLayer(), 128), true);
    // The handle is the mark, so a window with a new handle gets its region even if the pixels are
    // the same.
    FRegionOfLayer = WindowHandle();
    RedrawWindow(WindowHandle(), nullptr, 0, RDW_INVALIDATE | RDW_ALLCHILDREN);
    FLayerState.Include(lsMasked);
}

// Clears the visible bit directly, without hiding the window through ShowWindow, so that the host
// alone draws it. Showing the window sets the bit again, which is why several messages call this.
void TPYXLayeredWindow::UpdateDockedStyle()
{
    if (!FDocked || !HandleAllocated())
        return;
    const LONG_PTR style = GetWindowLongPtr(WindowHandle(), GWL_STYLE);
    if (style & WS_VISIBLE)
        SetWindowLongPtr(WindowHandle(), GWL_STYLE, style & ~LONG_PTR(WS_VISIBLE));
}

// --- docking and scaling ------------------------------------------------------------

void TPYXLayeredWindow::SetParent(TWinControl* AParent)
{
    // The casts of Parent() in the other methods rely on this test; a null parent gives false.
    FDocked = dynamic_cast<TPYXLayeredWindow*>(AParent) != nullptr;
    TNUXForm::SetParent(AParent);
    if (!IsDestroying()) {
        ScaleForCurrentDpi();
        UpdateDockedStyle();
        ReleaseLayerMemory();
    }
}

void TPYXLayeredWindow::ScaleForCurrentDpi()
{
    if (!FDocked) {
        // A floating window without a window yet takes its DPI when shown.
        if (HandleAllocated() || Parent())
            TNUXForm::ScaleForCurrentDpi();
        return;
    }
    // A host factor of 3/2 scales the docked window for 144.
    TNUXScaleFactor* hostFactor = static_cast<TPYXLayeredWindow*>(Parent())->ScaleFactor();
    ScaleForPPI(hostFactor->Apply(96), nullptr);
}

void TPYXLayeredWindow::DPIChanged()
{
    TNUXForm::DPIChanged();
    // Docked children take their DPI from this window's factor, so they follow once it has
    // changed.
    for (Integer i = 0; i < ControlCount(); ++i)
        if (auto* child = dynamic_cast<TPYXLayeredWindow*>(Controls(i)))
            child->ScaleForCurrentDpi();
}

void TPYXLayeredWindow::ScaleForPPI(Integer ADPI, const TRect* AWindowRect)
{
    BeginOutput();
    try {
        Integer target = ADPI, numerator = 1, denominator = 1;
        PYXSceneHost().CalculateScaling(ADPI, target, numerator, denominator);
        // For a docked window a target of 144 with a zoom of 3/2 becomes 96 at 1/1.
        if (FDocked) {
            // Docked windows render at the skin's own DPI; the host zooms them.
            target = MulDiv(target, denominator, numerator);
            numerator = denominator = 1;
        }
        // Declared outside the block because AWindowRect may point to it until the inherited call.
        TRect scaled;
        // The rectangle was measured for ADPI: from 144 to a target of 96, a width of 300 becomes
        // 200, with the top left corner kept.
        if (AWindowRect && target != ADPI && ADPI > 0) {
            scaled = *AWindowRect;
            scaled.Right = scaled.Left + MulDiv(AWindowRect->Width(), target, ADPI);
            scaled.Bottom = scaled.Top + MulDiv(AWindowRect->Height(), target, ADPI);
            AWindowRect = &scaled;
        }
        FZoom->Assign(numerator, denominator);
        FreeAndNil(FLayerForZoom);
        FRegionOfLayer = 0;
        if (FZoom->Assigned())
            FLayerForZoom = New<TNUXAlphaLayer>(0, 0);
        TNUXForm::ScaleForPPI(target, AWindowRect);
        DPIChanged();
        // Forces a full repaint even if the content size came out the same.
        ReleaseLayerMemory();
    } catch (...) {
        EndOutput();
        Invalidate();
        throw;
    }
    EndOutput();
    Invalidate();
}

// --- messages -----------------------------------------------------------------------

void TPYXLayeredWindow::PaintMessage(TMessage& Message)
{
    if (Message.Msg == WM_PAINT && Message.WParam == 0) {
        PAINTSTRUCT ps;
        // Needed even when nothing is drawn, as for a docked window: BeginPaint validates the
        // area, and without it WM_PAINT would keep coming.
        HDC dc = BeginPaint(WindowHandle(), &ps);
        UpdateDockedStyle();
        if (PerPixelMode())
            UpdateLayer(false);
        else if (!FDocked) {
            UpdateLayer(false);
            GetOutputLayer()->Draw(dc, TPoint{0, 0});
        }
        EndPaint(WindowHandle(), &ps);
        return;
    }
    if (FDocked)
        return;
    UpdateLayer(false);
    GetOutputLayer()->Draw(HDC(Message.WParam), TPoint{0, 0});
}

void TPYXLayeredWindow::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case PYX_WM_PAINTTODC:
        PaintWindow(HDC(Message.WParam));
        return;
    case WM_ERASEBKGND: Message.Result = 1; return;
    // Zero makes the whole window client area, so no system frame takes space from the layer.
    case WM_NCCALCSIZE: Message.Result = 0; return;
    case WM_NCHITTEST:
        UpdateDockedStyle();
        // HTTRANSPARENT passes the mouse on to the window beneath in the same thread, such as the
        // host.
        Message.Result = FDocked ? HTTRANSPARENT : HTCLIENT;
        return;
    case WM_PAINT:
    case WM_PRINT:
    case WM_PRINTCLIENT: PaintMessage(Message); return;
    case WM_DWMCOMPOSITIONCHANGED:
        TNUXForm::WndProc(Message);
        // The mode may have changed; a forced update ends in UpdateLayerState, which swaps layered
        // style and region.
        UpdateLayer(true);
        return;
    case WM_SIZE:
        TNUXForm::WndProc(Message);
        UpdateWindowRegion();
        return;
    case WM_WINDOWPOSCHANGED: {
        TNUXForm::WndProc(Message);
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(Message.LParam);
        if (pos && (pos->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)))
            UpdateDockedStyle();
        return;
    }
    default: break;
    }
    // The test for zero keeps WM_NULL from being taken for this message if its registration
    // failed.
    if (Message.Msg == LayerUpdateMessage() && Message.Msg != 0) {
        // Cleared first, so that an invalidation during the update can post again.
        FLayerUpdatePosted = false;
        UpdateLayer(false);
        return;
    }
    TNUXForm::WndProc(Message);
    switch (Message.Msg) {
    case WM_NCPAINT:
    case WM_NCACTIVATE:
    case WM_SYNCPAINT_MESSAGE:
    case WM_NCUAHDRAWCAPTION:
    case WM_NCUAHDRAWFRAME:
        // The inherited handling may have drawn a frame or caption, which the content now has to
        // cover.
        if (!PerPixelMode())
            InvalidateAndUpdate();
        break;
    default: break;
    }
}
