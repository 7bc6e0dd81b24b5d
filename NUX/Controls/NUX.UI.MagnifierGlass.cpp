/*
 * Shows an enlarged, live view of the screen around the mouse pointer. A window timer triggers
 * repaints, and outside the designer each paint captures the screen area into an off-screen layer,
 * adds grid lines and a crosshair, records the colour under the pointer and copies the layer to
 * the canvas. The layer measures a whole number of zoom cells, so a change of size, zoom or DPI
 * has to rebuild it before the next paint.
 */
#include "NUX/Controls/NUX.UI.MagnifierGlass.h"

#include <algorithm>
#include <vector>

#include "NUX/Graphics/NUX.Graphics.h"
#include "NUX/UI/NUX.Utils.Desktop.h"
#include "platform/win/Backend.h"
#include "platform/win/Timers.h"

IMPLEMENT_CLASS(TNUXStyleMagnifierGlass, [](TClassBuilder<TNUXStyleMagnifierGlass>& c) {
    c.Property(u"ColorGridLine", &TNUXStyle::GetColor, &TNUXStyle::SetColor).Index(6).Stored(&TNUXStyle::IsColorStored);
})
IMPLEMENT_CLASS(TNUXMagnifierGlass, [](TClassBuilder<TNUXMagnifierGlass>& c) {
    using M = TNUXMagnifierGlass;
    c.Property(u"Align");
    c.Property(u"ShowGridLines", &M::ShowGridLines, &M::SetShowGridLines).Default(true);
    c.Property(u"Style", &M::Style, &M::SetStyle);
    c.Property(u"Zoom", &M::Zoom, &M::SetZoom).Default(2);
    c.Property(u"OnUpdate", &M::FOnUpdate);
})

namespace {

constexpr UINT_PTR RefreshTimerId = 1;
// In milliseconds, so about 30 refreshes a second.
constexpr UINT RefreshInterval = 33;
constexpr Integer MinZoom = 2;
constexpr Integer MaxZoom = 50;
constexpr Integer CrosshairHalfLength = 6;
constexpr TColor CrosshairColor = 0xFF00FF; // fuchsia

} // namespace

void TNUXStyleMagnifierGlass::InitializeResources()
{
    TNUXStyleContent::InitializeResources();
    ColorGridLine()->InitailizeDefaults(u"Common.Colors.Text", false);
}

TNUXMagnifierGlass::TNUXMagnifierGlass(TComponent* AOwner) : TNUXContainer(AOwner)
{
    SetDoubleBuffered(true);
}

TNUXMagnifierGlass::~TNUXMagnifierGlass()
{
    Free(FBuffer);
}

void TNUXMagnifierGlass::AfterConstruction()
{
    TNUXContainer::AfterConstruction();
    RebuildBuffer();
}

TNUXStyleContent* TNUXMagnifierGlass::CreateStyle()
{
    return New<TNUXStyleMagnifierGlass>(this);
}

Integer TNUXMagnifierGlass::ScaledZoom() const
{
    // At least 1, because the result is used as a divisor.
    return std::max(1, ScaleFactor()->Apply(FZoom));
}

void TNUXMagnifierGlass::SetZoom(Integer AValue)
{
    // Clamps to the range 2 to 50: 1 becomes 2, 3 stays 3 and 80 becomes 50.
    AValue = AValue < MinZoom + 1 ? MinZoom : std::min(AValue, MaxZoom);
    if (FZoom == AValue)
        return;
    FZoom = AValue;
    RebuildBuffer();
    Invalidate();
}

void TNUXMagnifierGlass::SetShowGridLines(bool AValue)
{
    if (FShowGridLines == AValue)
        return;
    FShowGridLines = AValue;
    Invalidate();
}

void TNUXMagnifierGlass::RebuildBuffer()
{
    // At a width of 205 and a cell size of 4, 51 screen pixels fit and the layer is 204 wide; the
    // remaining column is left out.
    const Integer z = ScaledZoom();
    FZoomedSize = {Width() / z, Height() / z};
    Free(FBuffer);
    // Cleared before the new layer is created, so that an exception there does not leave the
    // destructor a pointer to the freed one.
    FBuffer = nullptr;
    FBuffer = New<TNUXAlphaLayer>(Width() - Width() % z, Height() - Height() % z);
}

void TNUXMagnifierGlass::Resize()
{
    TNUXContainer::Resize();
    RebuildBuffer();
}

void TNUXMagnifierGlass::Loaded()
{
    TNUXContainer::Loaded();
    RebuildBuffer();
}

void TNUXMagnifierGlass::SetTargetDPI(Integer AValue)
{
    TNUXContainer::SetTargetDPI(AValue);
    RebuildBuffer();
}

void TNUXMagnifierGlass::CreateWnd()
{
    TNUXContainer::CreateWnd();
    SetTimer(WindowHandle(), RefreshTimerId, RefreshInterval, nullptr);
}

void TNUXMagnifierGlass::DestroyWnd()
{
    // The timer belongs to the window, so it is stopped while the handle still exists.
    KillTimer(WindowHandle(), RefreshTimerId);
    TNUXContainer::DestroyWnd();
}

void TNUXMagnifierGlass::Dispatch(TMessage& Message)
{
    if (Message.Msg == WM_TIMER && Message.WParam == RefreshTimerId) {
        FOnUpdate(this);
        Invalidate();
        return;
    }
    TNUXContainer::Dispatch(Message);
}

// Every screen pixel becomes a Z x Z square; what the display cannot give
// stays black.
void TNUXMagnifierGlass::FillBuffer(const TPoint& ACursor)
{
    const Integer z = ScaledZoom();
    const Integer cx = FZoomedSize.cx, cy = FZoomedSize.cy;
    // With 51 cells and the pointer at X = 100, the area runs from 76 up to but not including 127,
    // which puts the pointer in cell 24. Paint relies on this offset.
    const RECT area{ACursor.X - cx / 2 + 1, ACursor.Y - cy / 2 + 1, ACursor.X - cx / 2 + 1 + cx,
                    ACursor.Y - cy / 2 + 1 + cy};
    std::vector<uint32_t> screen;
    // The size test guards the row arithmetic below: a shorter capture would be read past its end.
    const bool captured = WindowBackend().CaptureScreen(area, screen) && screen.size() == size_t(cx) * size_t(cy);
    auto* out = reinterpret_cast<uint32_t*>(FBuffer->Colors());
    const Integer width = FBuffer->Width();
    for (Integer y = 0; y < FBuffer->Height(); ++y) {
        uint32_t* row = out + size_t(y) * size_t(width);
        if (!captured) {
            std::fill(row, row + width, 0xFF000000u);
            continue;
        }
        const uint32_t* source = screen.data() + size_t(y / z) * size_t(cx);
        for (Integer sx = 0; sx < cx; ++sx)
            std::fill(row + sx * z, row + sx * z + z, source[sx] | 0xFF000000u);
    }
}

void TNUXMagnifierGlass::DrawGridLines(Integer Z)
{
    const HDC dc = FBuffer->Handle();
    const TColor color = Style()->ColorGridLine()->AsColor();
    // Every tenth line is widened by this amount on both sides: cells of 4 pixels or less keep a 1
    // pixel line, cells of 10 get 3 and cells of 20 get 5.
    const Integer a = (Z >= 20 ? 1 : 0) + (Z > 4 ? 1 : 0);
    for (Integer i = 0; i < FBuffer->Width() / Z; ++i) {
        const Integer g = i % 10 == 0 ? a : 0;
        FillRectWithColor(dc, {i * Z - g, 0, i * Z + g + 1, Height()}, color);
    }
    for (Integer i = 0; i < FBuffer->Height() / Z; ++i) {
        const Integer g = i % 10 == 0 ? a : 0;
        FillRectWithColor(dc, {0, i * Z - g, Width(), i * Z + g + 1}, color);
    }
}

void TNUXMagnifierGlass::Paint()
{
    const TPoint cursor = MouseCursorPos();
    if (!FBuffer->Empty()) {
        const Integer z = ScaledZoom();
        const HDC dc = FBuffer->Handle();
        if (ComponentState().Contains(csDesigning))
            FillRectWithColor(dc, FBuffer->ClientRect(), clBtnFace);
        else
            FillBuffer(cursor);
        if (FZoom > 2 && FShowGridLines)
            DrawGridLines(z);
        // The middle of the pointer's cell: a layer 204 wide with cells of 4 gives 204 / 8 * 4 - 2
        // = 98, which lies in cell 24, matching FillBuffer.
        const Integer x = FBuffer->Width() / (2 * z) * z - z / 2;
        const Integer y = FBuffer->Height() / (2 * z) * z - z / 2;
        // Read before the crosshair is drawn, because the crosshair covers this very pixel. When
        // the point falls outside the layer, the last colour stays.
        if (x >= 0 && y >= 0 && x < FBuffer->Width() && y < FBuffer->Height())
            FColorAtPoint = TNUXPixel::ToColor(FBuffer->Colors()[size_t(y) * size_t(FBuffer->Width()) + size_t(x)]);
        const Integer s = ScaleFactor()->Apply(CrosshairHalfLength);
        FillRectWithColor(dc, {x - s + 1, y, x + s, y + 1}, CrosshairColor);
        FillRectWithColor(dc, {x, y - s + 1, x + 1, y + s}, CrosshairColor);
        FBuffer->Draw(Canvas()->Handle(), TPoint{0, 0});
    }
    TNUXContainer::Paint();
}
