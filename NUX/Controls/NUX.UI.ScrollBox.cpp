/*
 * Scrolls child controls inside a window whose borders and scroll bars lie in the non-client
 * frame. The view info measures the children to get the content size and shifts them when the view
 * scrolls. WM_NCCALCSIZE cuts borders and bars out of the client area, WM_NCPAINT draws them
 * there, and at run time mouse input on the box's own surface reaches the sub-class through
 * non-client messages. A change to the bars or borders therefore has to be followed by
 * RecalcFrame, or the client area keeps its old size.
 */
#include "NUX/Controls/NUX.UI.ScrollBox.h"

#include "NUX/Graphics/NUX.Graphics.Layers.h"
#include "NUX/Graphics/NUX.Graphics.h"
#include "platform/gfx/Region.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/win/Painting.h"
#include "platform/win/WindowTree.h"

IMPLEMENT_CLASS(TNUXScrollBoxSubClassViewInfo)
IMPLEMENT_CLASS(TNUXScrollBoxSubClass)
IMPLEMENT_CLASS(TNUXScrollBox, [](TClassBuilder<TNUXScrollBox>& c) {
    c.Property(u"Borders", &TNUXScrollBox::Borders, &TNUXScrollBox::SetBorders)
        .Default(TNUXBorders{mLeft, mTop, mRight, mBottom});
    c.Property(u"Style", &TNUXScrollBox::Style, &TNUXScrollBox::SetStyle);
    c.Property(u"StyleScrollBox", &TNUXScrollBox::StyleScrollBox, &TNUXScrollBox::SetStyleScrollBox);
    c.Property(u"OnCustomDraw", &TNUXScrollBox::FOnCustomDraw);
})

namespace {

// The object hit code: all mouse input on the box's surface arrives as
// non-client messages, so the sub-class sees the bars wherever they are.
constexpr LRESULT HitObject = 19;
constexpr Integer BorderSize = 2;

// The outer corner of the window in screen coordinates, not that of the client area, because the
// sub-class counts from the frame.
TPoint WindowOrigin(HWND wnd)
{
    RECT r{};
    GetWindowRect(wnd, &r);
    return {r.left, r.top};
}

// The client area follows the borders and the bars.
void RecalcFrame(TWinControl* AControl)
{
    // SWP_FRAMECHANGED makes Windows send WM_NCCALCSIZE although the size stays the same. Without
    // a handle there is no frame to recalculate yet.
    if (AControl->HandleAllocated())
        SetWindowPos(AControl->WindowHandle(), 0, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

// --- TNUXScrollBoxSubClassViewInfo ---------------------------------------------------------

void TNUXScrollBoxSubClassViewInfo::CalculateContentLayout()
{
    TWinControl* box = FSubClass->Container()->GetControl();
    Integer maxRight = 0, maxBottom = 0, sumWidth = 0, sumHeight = 0;
    // Child positions are relative to the scrolled view, so the view port is added back: Left -30,
    // Width 100 and a view port of 50 give a right edge of 120. Children that stretch with the
    // box, by alClient or by anchors on both sides, count on neither axis, since their size
    // follows the box.
    for (Integer i = 0; i < box->ControlCount(); ++i) {
        const TControl* c = box->Controls(i);
        const TAlign align = c->Align();
        const TAnchors anchors = c->Anchors();
        if (align == alRight)
            sumWidth += c->Width();
        else if (align == alLeft || (align == alNone && anchors.Contains(akLeft) && !anchors.Contains(akRight)))
            maxRight = std::max(maxRight, c->Left() + c->Width() + FViewPortX);
        if (align == alBottom)
            sumHeight += c->Height();
        else if (align == alTop || (align == alNone && anchors.Contains(akTop) && !anchors.Contains(akBottom)))
            maxBottom = std::max(maxBottom, c->Top() + c->Height() + FViewPortY);
    }
    // Right- and bottom-aligned children add their size instead of their position, which depends
    // on the box: a left child ending at 300 and a right-aligned one 80 wide give 380.
    FContentSize = {maxRight + sumWidth, maxBottom + sumHeight};
}

void TNUXScrollBoxSubClassViewInfo::ContentScrolled(Integer ADeltaX, Integer ADeltaY)
{
    TWinControl* box = FSubClass->Container()->GetControl();
    // Moving a child would realign the others half-way through.
    box->DisableAlign();
    try {
        for (Integer i = 0; i < box->ControlCount(); ++i) {
            TControl* c = box->Controls(i);
            c->SetBounds(c->Left() + ADeltaX, c->Top() + ADeltaY, c->Width(), c->Height());
        }
    } catch (...) {
        // DisableAlign must be paired on the error path too, or the box would stop aligning its
        // children.
        box->EnableAlign();
        throw;
    }
    box->EnableAlign();
    TNUXCompoundControlSubClassScrollContainerViewInfo::ContentScrolled(ADeltaX, ADeltaY);
}

void TNUXScrollBoxSubClassViewInfo::UpdateScrollBars()
{
    const TNUXVisibleScrollBars visible = GetVisibleScrollBars();
    TNUXCompoundControlSubClassScrollContainerViewInfo::UpdateScrollBars();
    // A bar that appears or goes changes the client size; when the same bars remain, the frame is
    // left alone.
    if (GetVisibleScrollBars() != visible)
        RecalcFrame(FSubClass->Container()->GetControl());
}

// --- TNUXScrollBoxSubClass -----------------------------------------------------------------

TNUXCompoundControlSubClassCustomViewInfo* TNUXScrollBoxSubClass::CreateViewInfo()
{
    return New<TNUXScrollBoxSubClassViewInfo>(this);
}

// --- TNUXScrollBox -------------------------------------------------------------------------

TNUXScrollBox::TNUXScrollBox(TComponent* AOwner) : TNUXCompoundControl(AOwner)
{
    TControlStyle style = ControlStyle();
    // Lets the form designer place other controls inside the box.
    style.Include(csAcceptsControls);
    SetControlStyle(style);
    FStyle = New<TNUXStyleContent>(this);
}

TNUXScrollBox::~TNUXScrollBox()
{
    Free(FStyle);
}

TNUXCompoundControlSubClass* TNUXScrollBox::CreateSubClass()
{
    return New<TNUXScrollBoxSubClass>(this);
}

TRect TNUXScrollBox::BorderMargins() const
{
    return {FBorders.Contains(mLeft) ? BorderSize : 0, FBorders.Contains(mTop) ? BorderSize : 0,
            FBorders.Contains(mRight) ? BorderSize : 0, FBorders.Contains(mBottom) ? BorderSize : 0};
}

void TNUXScrollBox::SetBorders(TNUXBorders Value)
{
    if (FBorders == Value)
        return;
    FBorders = Value;
    // The sub-class bounds and the frame come first, so that Realign works with the new client
    // area.
    UpdateSubClassBounds();
    Realign();
}

void TNUXScrollBox::UpdateSubClassBounds()
{
    if (!SubClass() || ComponentState().Contains(csLoading))
        return;
    // These are window coordinates: the sub-class covers everything inside the borders, including
    // the strip its bars occupy.
    SubClass()->SetBounds(RectShrinkByMargins(TRect{0, 0, Width(), Height()}, BorderMargins()));
    RecalcFrame(this);
}

void TNUXScrollBox::AdjustClientRect(TRect& Rect)
{
    if (!SubClass()) {
        TNUXCompoundControl::AdjustClientRect(Rect);
        return;
    }
    const TPoint vp = ViewPoint();
    const TRect client = ClientRect();
    // Shifting by the view point makes aligned children scroll with the rest: a view point of (0,
    // 40) in a 200 by 100 client gives a top of -40 and a bottom of 60, before the padding is
    // taken off.
    Rect = RectShrinkByMargins(TRect{-vp.X, -vp.Y, client.Width() - vp.X, client.Height() - vp.Y},
                               Padding()->GetScaledMargins(GetScaleFactor()));
}

void TNUXScrollBox::AlignControls(TControl* AControl, TRect& Rect)
{
    if (SubClass()) {
        // The layout is reported and the frame recalculated before the base class positions the
        // children.
        SubClass()->Changed(sccLayout);
        RecalcFrame(this);
    }
    TNUXCompoundControl::AlignControls(AControl, Rect);
}

void TNUXScrollBox::CreateParams(TCreateParams& Params)
{
    TNUXCompoundControl::CreateParams(Params);
    // Clears CS_HREDRAW and CS_VREDRAW among others, so a resize alone does not invalidate the
    // whole client area.
    Params.WindowClass.style = 0;
}

void TNUXScrollBox::MakeVisible(TControl* AControl)
{
    if (!AControl)
        return;
    HandleNeeded();
    TRect r = AControl->BoundsRect();
    // Climbs the parents, adding each one's offset until the rectangle is in the box's client
    // coordinates. A control outside this box runs out of parents and nothing scrolls.
    for (TWinControl* p = AControl->Parent(); p; p = p->Parent()) {
        if (p == this) {
            MakeVisible(r);
            return;
        }
        r = RectOffset(r, p->Left(), p->Top());
    }
}

void TNUXScrollBox::MakeVisible(const TRect& R)
{
    const TRect client = ClientRect();
    TPoint vp = ViewPoint();
    // Each axis scrolls by the least distance that brings the rectangle in: in a client 200 wide,
    // 180 to 240 moves the view by 40. A rectangle as large as the view or larger stays put on
    // that axis, since it could not fit.
    if (!(R.Left < 0 && R.Right > client.Width()) && R.Width() < client.Width()) {
        if (R.Left < 0)
            vp.X += R.Left;
        else if (R.Right > client.Width())
            vp.X += R.Right - client.Width();
    }
    if (!(R.Top < 0 && R.Bottom > client.Height()) && R.Height() < client.Height()) {
        if (R.Top < 0)
            vp.Y += R.Top;
        else if (R.Bottom > client.Height())
            vp.Y += R.Bottom - client.Height();
    }
    SetViewPoint(vp);
}

void TNUXScrollBox::InvalidateRect(const TRect& R)
{
    if (!HandleAllocated())
        return;
    HRGN rgn = CreateRectRgnIndirect(reinterpret_cast<const RECT*>(&R));
    for (Integer i = 0; i < ControlCount(); ++i) {
        const TControl* c = Controls(i);
        if (c->Visible() && c->ControlStyle().Contains(csOpaque)) {
            const TRect b = c->BoundsRect();
            HRGN child = CreateRectRgnIndirect(reinterpret_cast<const RECT*>(&b));
            // Visible opaque children paint their whole area themselves, so cutting them out
            // avoids painting beneath them.
            CombineRgn(rgn, rgn, child, RGN_DIFF);
            DeleteObject(child);
        }
    }
    RedrawWindow(WindowHandle(), nullptr, rgn, RDW_FRAME | RDW_INVALIDATE);
    // RedrawWindow does not take ownership of the region.
    DeleteObject(rgn);
}

bool TNUXScrollBox::IsMouseAtControl()
{
    if (!HandleAllocated() || !IsWindowVisible(WindowHandle()))
        return false;
    POINT p{};
    GetCursorPos(&p);
    const TPoint origin = WindowOrigin(WindowHandle());
    // Tests the whole window, so the pointer over a bar or border still counts as at the control.
    return PtInRect(TRect{0, 0, Width(), Height()}, TPoint{p.x - origin.X, p.y - origin.Y});
}

void TNUXScrollBox::Paint()
{
    // The sub-class paints in the frame, not here.
    TNUXCustomControl::Paint();
    const TRect r = ClientRect();
    if (!CallCustomDrawEvent(this, Canvas(), r, FOnCustomDraw))
        FStyle->DrawContent(Canvas(), r);
}

void TNUXScrollBox::PaintNonClient(HDC DC)
{
    if (Width() == 0 || Height() == 0)
        return;
    const TRect whole{0, 0, Width(), Height()};
    const TRect client = ViewInfo()->ClientBounds();
    // Bars and borders are composed off screen and copied in one step, which avoids flicker.
    auto* layer = New<TNUXAlphaLayer>(whole);
    try {
        TCanvas* canvas = layer->Canvas();
        ExcludeClipRectByRect(canvas->Handle(), client);
        SubClass()->Draw(canvas);
        FStyle->DrawBorder(canvas, whole, FBorders);
        const Integer saved = SaveDC(DC);
        // The client area is excluded on the target as well, so the copy cannot overwrite what
        // Paint and the children drew there.
        ExcludeClipRectByRect(DC, client);
        layer->Draw(DC, TPoint{0, 0});
        RestoreDC(DC, saved);
    } catch (...) {
        Free(layer);
        throw;
    }
    Free(layer);
}

void TNUXScrollBox::NonClientMouse(TMessage& Message)
{
    const TPoint origin = WindowOrigin(WindowHandle());
    // Non-client messages carry signed screen coordinates: 510 with the window's left edge at 500
    // becomes 10. Their WParam holds the hit code and not the key state, so the shift state is
    // read from the keyboard.
    const Integer x = GET_X_LPARAM(Message.LParam) - origin.X;
    const Integer y = GET_Y_LPARAM(Message.LParam) - origin.Y;
    const TShiftState shift = KeyboardStateToShiftState();
    switch (Message.Msg) {
    case WM_NCLBUTTONDOWN: SubClass()->MouseDown(mbLeft, shift, x, y); break;
    case WM_NCLBUTTONUP: SubClass()->MouseUp(mbLeft, shift, x, y); break;
    default:
        GetMouseTracking()->Add(static_cast<INUXMouseTracking*>(this));
        SubClass()->MouseMove(shift, x, y);
    }
    Message.Result = 0;
}

void TNUXScrollBox::Dispatch(TMessage& Message)
{
    if (!SubClass()) {
        TNUXCompoundControl::Dispatch(Message);
        return;
    }
    const bool designing = ComponentState().Contains(csDesigning);
    switch (Message.Msg) {
    case WM_NCCALCSIZE: {
        // With a nonzero WParam the first rectangle of the structure is the proposed window;
        // otherwise LParam points to a plain RECT.
        RECT& r = Message.WParam ? reinterpret_cast<NCCALCSIZE_PARAMS*>(Message.LParam)->rgrc[0]
                                 : *reinterpret_cast<RECT*>(Message.LParam);
        const TRect m = BorderMargins();
        r.left += m.Left;
        r.top += m.Top;
        // The clamp keeps a tiny window from inverting: left 2, right 10, margin 2 and a 17 wide
        // bar would give -9, so right becomes 2 and the client width 0.
        r.right = std::max(r.left, r.right - m.Right - ViewInfo()->ScrollBarVert()->MeasureSize());
        r.bottom = std::max(r.top, r.bottom - m.Bottom - ViewInfo()->ScrollBarHorz()->MeasureSize());
        Message.Result = 0;
        return;
    }
    case WM_NCPAINT: {
        HDC dc = GetWindowDC(WindowHandle());
        PaintNonClient(dc);
        ReleaseDC(WindowHandle(), dc);
        Message.Result = 0;
        return;
    }
    case WM_NCHITTEST:
        // At design time the base class does the hit test and handles the mouse messages below.
        if (!designing) {
            Message.Result = HitObject;
            return;
        }
        break;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONUP:
    case WM_NCMOUSEMOVE:
        if (!designing) {
            NonClientMouse(Message);
            return;
        }
        break;
    case CM_FOCUSCHANGED:
        TNUXCompoundControl::Dispatch(Message);
        // Focus on the box itself scrolls nothing; a focused control elsewhere is ignored by
        // MakeVisible.
        if (auto* focused = reinterpret_cast<TControl*>(Message.LParam); focused && focused != this)
            MakeVisible(focused);
        return;
    }
    TNUXCompoundControl::Dispatch(Message);
}
