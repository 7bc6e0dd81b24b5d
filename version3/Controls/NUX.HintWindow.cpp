/*
 * Measures, places and paints a hint. The floating variants measure the text with CalcHintRect,
 * move that rectangle to its place and pass it to ActivateHint, which sets the bounds and shows
 * the window. Resize cuts the window to the style's shape. Paint reads the text back from
 * Caption(), so the caption carries the hint from activation to drawing.
 */
#include "version3/Controls/NUX.HintWindow.h"

#include "Common/Common.HintPlacement.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/DrawText.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Layered.h"
#include "version3/Bridge/Bridge.Desktop.h"
#include "version3/NUX/NUX.Styles.h"

namespace v3 {

IMPLEMENT_CLASS(TNUXHintWindow)

namespace {

constexpr UINT HintTextFlags = DT_WORDBREAK | DT_NOPREFIX;
constexpr Integer HintIndentHorz = 8;
constexpr Integer HintIndentVert = 4;

TRect MovedTo(const TRect& R, const TPoint& P) { return {P.X, P.Y, P.X + R.Width(), P.Y + R.Height()}; }

} // namespace

TNUXHintWindow::TNUXHintWindow(TComponent* AOwner) : TPlacedHintWindow(AOwner) { SetDoubleBuffered(true); }

TNUXStyleHint* TNUXHintWindow::GetStyle() { return DefaultStyleSource()->StyleHint(); }

// DT_CALCRECT makes DrawText set r to the wrapped text's size without drawing. A text of 100 by 15
// gives 116 by 21, and ActivateHint's 4 more make it 25 high. Paint indents by 8 at the sides and
// by 4 above and below, so the text gets 100 by 17 there; the margins here and those indents have
// to change together.
TRect TNUXHintWindow::CalcHintRect(Integer MaxWidth, const UnicodeString& AHint, void*)
{
    Canvas()->Font()->Assign(Font());
    RECT r{0, 0, MaxWidth, 0};
    DrawText(Canvas()->Handle(), AHint.c_str(), Integer(AHint.size()), &r, HintTextFlags | DT_CALCRECT);
    return {0, 0, r.right + 16, r.bottom + 6};
}

void TNUXHintWindow::ActivateHint(TRect Rect, const UnicodeString& AHint)
{
    // No flicker while the mouse moves over the same item.
    if (AHint == Caption() && HandleAllocated() && IsWindowVisible(WindowHandle()))
        return;
    SetCaption(AHint);
    Rect.Bottom += 4;
    const TRect monitor = MonitorGetBoundsByPoint({Rect.Left, Rect.Top});
    // An empty rectangle means no monitor was found; the hint then keeps its place instead of
    // being moved into nothing.
    const TRect placed = monitor == TRect{} ? Rect : KeepHintInside(Rect, monitor);
    SetBounds(placed.Left, placed.Top, placed.Width(), placed.Height());
    SetWindowPos(Handle(), HWND_TOPMOST, placed.Left, placed.Top, placed.Width(), placed.Height(), SWP_NOACTIVATE);
    ShowWindow(Handle(), SW_SHOWNOACTIVATE);
    Invalidate();
}

TRect TNUXHintWindow::FloatHintRect(const UnicodeString& AHint)
{
    return CalcHintRect(Screen->Width() / 3, AHint, nullptr);
}

void TNUXHintWindow::ShowFloatHint(const UnicodeString& AHint, const TRect& AScreenRect,
                                   TNUXHintWindowHorzAlignment AHorz, TNUXHintWindowVertAlignment AVert)
{
    const TRect r = FloatHintRect(AHint);
    // The alignments are passed as their ordinals, 0 to 2 in declared order, so reordering either
    // enum would move the hints.
    ActivateHint(MovedTo(r, FloatHintOrigin(AScreenRect, {r.Width(), r.Height()}, Integer(AHorz), Integer(AVert))),
                 AHint);
}

void TNUXHintWindow::ShowFloatHint(const UnicodeString& AHint, TControl* AControl, TNUXHintWindowHorzAlignment AHorz,
                                   TNUXHintWindowVertAlignment AVert)
{
    const TRect client = AControl->ClientRect();
    const TPoint topLeft = AControl->ClientToScreen({client.Left, client.Top});
    const TPoint bottomRight = AControl->ClientToScreen({client.Right, client.Bottom});
    ShowFloatHint(AHint, TRect{topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y}, AHorz, AVert);
}

void TNUXHintWindow::ShowFloatHintAt(const UnicodeString& AHint, const TPoint& P)
{
    ActivateHint(MovedTo(FloatHintRect(AHint), P), AHint);
}

void TNUXHintWindow::Resize()
{
    TPlacedHintWindow::Resize();
    // Without a handle there is no window to shape yet. Once the region is set the system owns it,
    // which is why it is not deleted here.
    if (HandleAllocated())
        SetWindowRgn(WindowHandle(), GetStyle()->CreateRegion({0, 0, Width(), Height()}), true);
}

void TNUXHintWindow::Paint()
{
    TNUXStyleHint* style = GetStyle();
    const TRect client = ClientRect();
    Canvas()->Font()->Assign(Font());
    Canvas()->Brush()->SetStyle(bsClear);
    HDC dc = Canvas()->Handle();
    style->Draw(dc, client);
    SetTextColor(dc, ColorToRGB(style->GetColor(3)));
    RECT r{client.Left + HintIndentHorz, client.Top + HintIndentVert, client.Right - HintIndentHorz,
           client.Bottom - HintIndentVert};
    SetBkMode(dc, TRANSPARENT);
    DrawText(dc, Caption().c_str(), Integer(Caption().size()), &r, HintTextFlags);
}

} // namespace v3
