// TScrollBox and its bars.
#include <algorithm>

#include "platform/vcl/Controls.h"
#include "platform/rtl/Geometry.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/SystemSettings.h"

// Scrolls a box by moving its child controls. The position lives in the base class's scroll bar
// objects, and ScrollTo shifts each child that is not a bar by the change. The two drawn bars keep
// no position of their own: they work out the thumb from the box and send WM_HSCROLL or WM_VSCROLL
// back to it, which Dispatch passes to Scroll and on to ScrollTo. Aligning and resizing lead to
// UpdateScrollBars, which measures the content, picks the bars to show and clamps the position.
// FUpdating keeps the moves made on the way from starting that work again.
IMPLEMENT_CLASS(TScrollBoxBar)
IMPLEMENT_CLASS(TScrollBox)

namespace {

// Least thumb length in pixels, so long content still leaves something to grab; a track shorter
// than this wins over it in ThumbRect.
constexpr Integer MinThumb = 10;
constexpr Integer WheelLines = 3;
constexpr TColor TrackColor = TColor(0xF0F0F0);
constexpr TColor ThumbColor = TColor(0xC0C0C0);

// The system width of a vertical bar serves as the thickness of both bars. It is read on each
// call, so a changed setting counts at the next layout.
Integer BarThickness()
{
    return GetSystemMetrics(SM_CXVSCROLL);
}

} // namespace

// --- TScrollBoxBar ------------------------------------------------------------

TScrollBoxBar::TScrollBoxBar(TScrollBox* ABox, TScrollBarKind AKind) : TGraphicControl(ABox), FBox(ABox), FKind(AKind)
{
    SetVisible(false);
}

// Thumb length is to the track as the view is to the whole content, and its start maps 0..max onto
// the free part of the track. With track 100, page 50, max 150 and position 75, the length is 100
// * 50 / 200 = 25 and the start 75 * 75 / 150 = 37. Empty when there is nothing to scroll, which
// callers test for.
TRect TScrollBoxBar::ThumbRect() const
{
    const Integer max = FBox->MaxPosition(FKind);
    const Integer track = TrackLength();
    if (max <= 0 || track <= 0)
        return {};
    const TRect view = FBox->ViewRect();
    const Integer page = FKind == sbHorizontal ? view.Width() : view.Height();
    const Integer range = page + max;
    // The products are taken in Int64 because track times page can pass 32 bits on long content.
    const Integer length = std::min(track, std::max(MinThumb, Integer(Int64(track) * page / range)));
    const Integer position = FKind == sbHorizontal ? FBox->ScrollPosition().X : FBox->ScrollPosition().Y;
    const Integer start = Integer(Int64(track - length) * position / max);
    return FKind == sbHorizontal ? TRect{start, 0, start + length, Height()} : TRect{0, start, Width(), start + length};
}

void TScrollBoxBar::Paint()
{
    Canvas()->Brush()->SetColor(TrackColor);
    Canvas()->FillRect(ClientRect());
    const TRect thumb = ThumbRect();
    if (IsEmptyRect(thumb))
        return;
    Canvas()->Brush()->SetColor(ThumbColor);
    // Shrinks the thumb by 2 pixels on each side across the bar only; its length stays what the
    // mouse code tests against.
    Canvas()->FillRect(RectInflate(thumb, FKind == sbHorizontal ? 0 : -2, FKind == sbHorizontal ? -2 : 0));
}

// A click before or behind the thumb pages the box. A click on it stores the distance from the
// thumb's start in FGrab, so the thumb does not jump under the pointer when the drag begins.
void TScrollBoxBar::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft)
        return;
    const TRect thumb = ThumbRect();
    if (IsEmptyRect(thumb))
        return;
    const Integer at = Along(X, Y);
    const Integer start = FKind == sbHorizontal ? thumb.Left : thumb.Top;
    const Integer end = FKind == sbHorizontal ? thumb.Right : thumb.Bottom;
    const WORD kind = FKind == sbHorizontal ? WM_HSCROLL : WM_VSCROLL;
    if (at < start)
        FBox->Perform(kind, SB_PAGEUP, 0);
    else if (at >= end)
        FBox->Perform(kind, SB_PAGEDOWN, 0);
    else
        FGrab = at - start;
}

// Turns the pointer back into a position, the reverse of ThumbRect. A negative FGrab means no drag
// is on.
void TScrollBoxBar::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    TGraphicControl::MouseMove(Shift, X, Y);
    const TRect thumb = ThumbRect();
    if (FGrab < 0 || IsEmptyRect(thumb))
        return;
    const Integer length = FKind == sbHorizontal ? thumb.Width() : thumb.Height();
    const Integer free = TrackLength() - length;
    // A thumb that fills the track has nowhere to go, and free is the divisor below.
    if (free <= 0)
        return;
    const Integer start = std::clamp(Along(X, Y) - FGrab, 0, free);
    const Integer position = Integer(Int64(start) * FBox->MaxPosition(FKind) / free);
    FBox->Perform(FKind == sbHorizontal ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, position), 0);
}

void TScrollBoxBar::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    // Cleared before the inherited call, so whatever that runs already finds the drag ended.
    // Releasing any button ends it.
    FGrab = -1;
    TGraphicControl::MouseUp(Button, Shift, X, Y);
}

// --- TScrollBox -----------------------------------------------------------------

TScrollBox::TScrollBox(TComponent* AOwner) : TScrollingWinControl(AOwner)
{
    SetControlStyle(ControlStyle() | TControlStyle{csAcceptsControls});
    SetAutoScroll(true);
    SetBounds(0, 0, 185, 41);
    for (TScrollBarKind kind : {sbHorizontal, sbVertical}) {
        FBars[kind] = New<TScrollBoxBar>(this, kind);
        FBars[kind]->SetParent(this);
    }
}

// The client area less the bars now shown; the max calls keep a box smaller than a bar from
// getting a negative size. It depends on the bars' Visible, so it is right only after they have
// been switched.
TRect TScrollBox::ViewRect() const
{
    TRect r = ClientRect();
    if (FBars[sbVertical]->Visible())
        r.Right = std::max(r.Left, r.Right - BarThickness());
    if (FBars[sbHorizontal]->Visible())
        r.Bottom = std::max(r.Top, r.Bottom - BarThickness());
    return r;
}

// The furthest scroll offset: a range of 500 in a view of 200 gives 300. It is 0 when the content
// fits, which also keeps the clamp bounds in ScrollTo in order.
Integer TScrollBox::MaxPosition(TScrollBarKind AKind) const
{
    const TRect view = ViewRect();
    return std::max(0, ScrollBar(AKind)->Range() - (AKind == sbHorizontal ? view.Width() : view.Height()));
}

TPoint TScrollBox::ScrollPosition() const
{
    return {HorzScrollBar()->Position(), VertScrollBar()->Position()};
}

// Callers may pass any position, as it is clamped here. Children move against the scroll: going
// from Y 30 to 50 takes a child from Top 100 to 80. Hidden children move too, so they are in the
// right place when shown.
void TScrollBox::ScrollTo(const TPoint& APosition)
{
    const TPoint to{std::clamp(APosition.X, 0, MaxPosition(sbHorizontal)),
                    std::clamp(APosition.Y, 0, MaxPosition(sbVertical))};
    const TPoint from = ScrollPosition();
    if (to == from)
        return;
    HorzScrollBar()->SetPosition(to.X);
    VertScrollBar()->SetPosition(to.Y);
    // Moving children can trigger alignment, which would come back through UpdateScrollBars. The
    // flag stays set until after EnableAlign, and the earlier value is put back rather than false.
    const bool updating = FUpdating;
    FUpdating = true;
    DisableAlign();
    for (Integer i = 0; i < ControlCount(); ++i)
        if (TControl* child = Controls(i); !IsBar(child))
            child->SetBounds(child->Left() + from.X - to.X, child->Top() + from.Y - to.Y, child->Width(),
                             child->Height());
    EnableAlign();
    FUpdating = updating;
    for (TScrollBoxBar* bar : FBars)
        bar->Invalidate();
}

// Adding the scroll offset undoes the shift made by ScrollTo, so the extent does not change while
// scrolling: a child at Top 80 with scroll 50 counts as 130. Hidden children and the bars take no
// part.
TSize TScrollBox::ContentExtent() const
{
    const TPoint scroll = ScrollPosition();
    TSize extent{};
    for (Integer i = 0; i < ControlCount(); ++i) {
        TControl* child = Controls(i);
        if (IsBar(child) || !child->Visible())
            continue;
        extent.cx = std::max(extent.cx, child->Left() + child->Width() + scroll.X);
        extent.cy = std::max(extent.cy, child->Top() + child->Height() + scroll.Y);
    }
    return extent;
}

void TScrollBox::UpdateScrollBars()
{
    if (FUpdating)
        return;
    FUpdating = true;
    if (AutoScroll()) {
        const TSize extent = ContentExtent();
        HorzScrollBar()->SetRange(extent.cx);
        VertScrollBar()->SetRange(extent.cy);
    }
    // A bar that appears narrows the view, which may call for the other.
    const TRect client = ClientRect();
    // The second pass lets a bar found late affect the other. With a 200 by 100 client, bars of 17
    // and ranges 190 and 150, the first pass finds only the vertical bar; the second compares 190
    // with 183 and shows both.
    bool horz = false, vert = false;
    for (Integer pass = 0; pass < 2; ++pass) {
        horz = HorzScrollBar()->Visible() &&
               HorzScrollBar()->Range() > client.Width() - (vert ? BarThickness() : 0);
        vert = VertScrollBar()->Visible() &&
               VertScrollBar()->Range() > client.Height() - (horz ? BarThickness() : 0);
    }
    FBars[sbHorizontal]->SetVisible(horz);
    FBars[sbVertical]->SetVisible(vert);
    // Runs after SetVisible, since the layout reads ViewRect.
    LayoutBars();
    FUpdating = false;
    // Clamps the old position to the new limits, moving the children if the content shrank or the
    // view grew. The bars are redrawn below even if nothing moved, as the thumb size may differ.
    ScrollTo(ScrollPosition());
    for (TScrollBoxBar* bar : FBars)
        bar->Invalidate();
}

void TScrollBox::LayoutBars()
{
    const TRect view = ViewRect();
    const Integer side = BarThickness();
    FBars[sbHorizontal]->SetBounds(view.Left, view.Bottom, view.Width(), side);
    FBars[sbVertical]->SetBounds(view.Right, view.Top, side, view.Height());
    // Children added later would otherwise lie over the bars.
    for (TScrollBoxBar* bar : FBars)
        bar->BringToFront();
}

// The inherited call places the children first, so that the extent is measured from their final
// bounds.
void TScrollBox::AlignControls(TControl* AControl, TRect& Rect)
{
    TScrollingWinControl::AlignControls(AControl, Rect);
    UpdateScrollBars();
}

// Keeps aligned children out of the strips taken by visible bars.
void TScrollBox::AdjustClientRect(TRect& Rect)
{
    TScrollingWinControl::AdjustClientRect(Rect);
    const TRect view = ViewRect();
    Rect.Right = std::min(Rect.Right, view.Right);
    Rect.Bottom = std::min(Rect.Bottom, view.Bottom);
}

void TScrollBox::Resize()
{
    TScrollingWinControl::Resize();
    UpdateScrollBars();
}

// The inherited handler goes first, and the box scrolls only if that did not deal with the wheel.
// The result is true even at the end of the range.
bool TScrollBox::DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos)
{
    if (!TScrollingWinControl::DoMouseWheelDown(Shift, MousePos))
        WheelScroll(Shift, 1);
    return true;
}

bool TScrollBox::DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos)
{
    if (!TScrollingWinControl::DoMouseWheelUp(Shift, MousePos))
        WheelScroll(Shift, -1);
    return true;
}

// Shift turns the wheel sideways. An increment of 8 gives 3 * 8 = 24 pixels a notch; ScrollTo
// stops it at the ends.
void TScrollBox::WheelScroll(TShiftState AShift, Integer ADirection)
{
    const bool sideways = AShift.Contains(ssShift);
    const Integer step = ADirection * WheelLines * (sideways ? HorzScrollBar() : VertScrollBar())->Increment();
    const TPoint p = ScrollPosition();
    ScrollTo(sideways ? TPoint{p.X + step, p.Y} : TPoint{p.X, p.Y + step});
}

// Targets may lie outside the range, as ScrollTo clamps them. A page is the full view without
// overlap, and codes not listed, such as SB_ENDSCROLL, change nothing.
void TScrollBox::Scroll(TScrollBarKind AKind, WORD ACode, Integer ATrackPos)
{
    const TRect view = ViewRect();
    const Integer page = AKind == sbHorizontal ? view.Width() : view.Height();
    const Integer now = AKind == sbHorizontal ? ScrollPosition().X : ScrollPosition().Y;
    Integer to = now;
    switch (ACode) {
    case SB_LINEUP: to = now - ScrollBar(AKind)->Increment(); break;
    case SB_LINEDOWN: to = now + ScrollBar(AKind)->Increment(); break;
    case SB_PAGEUP: to = now - page; break;
    case SB_PAGEDOWN: to = now + page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: to = ATrackPos; break;
    case SB_TOP: to = 0; break;
    case SB_BOTTOM: to = MaxPosition(AKind); break;
    default: return;
    }
    const TPoint p = ScrollPosition();
    ScrollTo(AKind == sbHorizontal ? TPoint{to, p.Y} : TPoint{p.X, to});
}

void TScrollBox::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_HSCROLL: Scroll(sbHorizontal, LOWORD(Message.WParam), HIWORD(Message.WParam)); break;
    case WM_VSCROLL: Scroll(sbVertical, LOWORD(Message.WParam), HIWORD(Message.WParam)); break;
    default: TScrollingWinControl::Dispatch(Message);
    }
}
