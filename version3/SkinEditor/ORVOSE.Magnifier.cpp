/*
 * Shows a live enlargement of the screen around the mouse by painting it into an off-screen layer
 * and copying that to the control. A timer bound to the window handle drives it: a tick raises
 * OnUpdate and then invalidates, and the paint that follows captures the screen and samples the
 * colour. A listener of OnUpdate therefore reads the colour of an earlier paint. The layer's sides
 * are whole multiples of the zoom, which the painting code counts on, so both a new zoom and a new
 * control size rebuild it.
 */
#include "version3/SkinEditor/ORVOSE.Magnifier.h"

#include "platform/win/Backend.h"
#include "platform/win/Timers.h"
#include "version3/Bridge/Bridge.Desktop.h"
#include "version3/NUX/NUX.Styles.h"

namespace v3 {
namespace {

constexpr UINT_PTR RefreshTimerId = 1;
constexpr TColor CrossColor = TColor(0xFF00FF);

// TColor keeps red in the lowest byte: red 0x11, green 0x22 and blue 0x33 give 0x332211.
TColor PixelToColor(const TRGBQuad& P)
{
    return TColor(P.rgbRed | (P.rgbGreen << 8) | (P.rgbBlue << 16));
}

} // namespace

IMPLEMENT_CLASS(TORVOSEZoom, [](TClassBuilder<TORVOSEZoom>& c) {
    using S = TORVOSEZoom;
    c.Property(u"CellColor", &S::CellColor, &S::SetCellColor).Default(0);
    c.Property(u"ShowCells", &S::ShowCells, &S::SetShowCells).Default(false);
    c.Property(u"Zoom", &S::Zoom, &S::SetZoom);
    c.Property(u"OnUpdate", &S::OnUpdate);
})

TORVOSEZoom::TORVOSEZoom(TComponent* AOwner) : TNUXCustomControl(AOwner), FLayer(New<TNUXAlphaLayer>(0, 0))
{
    SetDoubleBuffered(true);
}

TORVOSEZoom::~TORVOSEZoom()
{
    Free(FLayer);
}

void TORVOSEZoom::SetCellColor(TColor AValue)
{
    if (FCellColor == AValue)
        return;
    FCellColor = AValue;
    Invalidate();
}

void TORVOSEZoom::SetShowCells(bool AValue)
{
    if (FShowCells == AValue)
        return;
    FShowCells = AValue;
    Invalidate();
}

void TORVOSEZoom::SetZoom(Integer AValue)
{
    AValue = AValue < ZoomMin + 1 ? ZoomMin : std::min(AValue, ZoomMax);
    if (FZoom == AValue)
        return;
    FZoom = AValue;
    RecreateLayer();
    Invalidate();
}

void TORVOSEZoom::RecreateLayer()
{
    // Integer division drops the part cell: a width of 205 at zoom 10 gives 200. FZoom is never
    // below ZoomMin, so it cannot be zero here.
    FLayer->Resize(Width() / FZoom * FZoom, Height() / FZoom * FZoom);
}

void TORVOSEZoom::Resize()
{
    TNUXCustomControl::Resize();
    RecreateLayer();
}

void TORVOSEZoom::CreateWnd()
{
    TNUXCustomControl::CreateWnd();
    // The timer belongs to the window handle, so it is started again whenever the handle is
    // created anew. It needs the base call first, which makes that handle.
    SetTimer(WindowHandle(), RefreshTimerId, RefreshInterval, nullptr);
}

void TORVOSEZoom::DestroyWnd()
{
    // Stopped while the handle still exists, which the base call ends.
    KillTimer(WindowHandle(), RefreshTimerId);
    TNUXCustomControl::DestroyWnd();
}

void TORVOSEZoom::WndProc(TMessage& Message)
{
    if (Message.Msg == WM_TIMER && Message.WParam == RefreshTimerId) {
        if (OnUpdate)
            OnUpdate(this);
        Invalidate();
        return;
    }
    TNUXCustomControl::WndProc(Message);
}

// Every screen pixel becomes a Zoom x Zoom cell; what the display cannot
// give stays black.
void TORVOSEZoom::PaintLayer(const TPoint& ACursor)
{
    const Integer shownX = Width() / FZoom, shownY = Height() / FZoom;
    const Integer width = FLayer->Width();
    TRGBQuad* out = FLayer->Bits();
    std::fill(out, out + FLayer->PixelCount(), TRGBQuad{0, 0, 0, 255});
    // The right and bottom edges are counted from the left and top, so an odd size loses no pixel:
    // cursor 500 with 21 shown columns gives 490 to 511.
    const RECT area{ACursor.X - shownX / 2, ACursor.Y - shownY / 2, ACursor.X - shownX / 2 + shownX,
                    ACursor.Y - shownY / 2 + shownY};
    std::vector<uint32_t> screen;
    // The size check protects the indexing below, which expects exactly shownX by shownY pixels.
    if (!WindowBackend().CaptureScreen(area, screen) || screen.size() != size_t(shownX) * size_t(shownY))
        return;
    for (Integer y = 0; y < FLayer->Height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(out + size_t(y) * size_t(width));
        // Zoom rows in a row of the layer share one screen row: at zoom 3 the layer's rows 6 to 8
        // all read screen row 2.
        const uint32_t* source = screen.data() + size_t(y / FZoom) * size_t(shownX);
        for (Integer sx = 0; sx < shownX; ++sx)
            std::fill(row + sx * FZoom, row + sx * FZoom + FZoom, source[sx] | 0xFF000000u);
    }
}

// A line at every multiple of Zoom; every tenth is 2 w + 1 wide.
void TORVOSEZoom::DrawCells()
{
    const HDC dc = FLayer->Handle();
    // Gives 0 up to zoom 4, 1 from 5 to 19 and 2 from 20 on, so every tenth line is 1, 3 or 5
    // pixels wide.
    const Integer w = (FZoom >= 20 ? 1 : 0) + (FZoom > 4 ? 1 : 0);
    for (Integer i = 0; i * FZoom < FLayer->Width(); ++i) {
        const Integer g = i % 10 == 0 ? w : 0;
        FillRectWithColor(dc, {i * FZoom - g, 0, i * FZoom + g + 1, FLayer->Height()}, FCellColor);
    }
    for (Integer i = 0; i * FZoom < FLayer->Height(); ++i) {
        const Integer g = i % 10 == 0 ? w : 0;
        FillRectWithColor(dc, {0, i * FZoom - g, FLayer->Width(), i * FZoom + g + 1}, FCellColor);
    }
}

void TORVOSEZoom::Paint()
{
    if (!FLayer->GetEmpty()) {
        PaintLayer(MouseCursorPos());
        if (FShowCells && FZoom > 2)
            DrawCells();
        const Integer x = FZoom * (FLayer->Width() / (2 * FZoom)) - FZoom / 2;
        const Integer y = FZoom * (FLayer->Height() / (2 * FZoom)) - FZoom / 2;
        // Sampled before the cross is drawn over the same point, else the result would be the
        // cross colour. In a very small layer the point can fall outside, as with width 3 at zoom
        // 3, where x is -1; the last colour is then kept.
        if (x >= 0 && y >= 0 && x < FLayer->Width() && y < FLayer->Height())
            FColorAtCursor = PixelToColor(FLayer->Bits()[size_t(y) * size_t(FLayer->Width()) + size_t(x)]);
        const HDC dc = FLayer->Handle();
        FillRectWithColor(dc, {x - 5, y, x + 6, y + 1}, CrossColor);
        FillRectWithColor(dc, {x, y - 5, x + 1, y + 6}, CrossColor);
        FLayer->DrawCopy(Canvas()->Handle(), {0, 0});
    }
    FrameRectWithColor(Canvas()->Handle(), ClientRect(), DefaultStyleSource()->StyleEditor()->GetColor(0));
}

} // namespace v3
