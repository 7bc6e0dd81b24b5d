/*
 * Magnifies the screen around the pointer into the control, driven by a timer that lives as long
 * as the window handle. Each tick calls OnUpdate and invalidates the control, and the Paint that
 * follows captures a small screen block, copies it into FSource and stretches it by the zoom
 * factor. The grid and the cross are drawn over that picture, so they must come after the stretch.
 */
#include "version2/SkinEditor/ORVOSEZoom.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/Gdi.h"
#include "platform/rtl/RtlMath.h"
#include "platform/win/Backend.h"
#include "platform/win/Timers.h"

namespace v2 {

IMPLEMENT_CLASS(TORVOSEZoom)

namespace {

constexpr UINT_PTR LensTimer = 1;
constexpr UINT LensInterval = 33;
constexpr Integer MinZoom = 2;
constexpr Integer MaxZoom = 10;

} // namespace

TORVOSEZoom::TORVOSEZoom(TComponent* AOwner) : TCustomControl(AOwner), FSource(New<TBitmap>())
{
    SetDoubleBuffered(true);
    FSource->SetPixelFormat(pf32bit);
}

TORVOSEZoom::~TORVOSEZoom()
{
    Free(FSource);
}

void TORVOSEZoom::SetZoom(Integer AValue)
{
    AValue = std::clamp(AValue, MinZoom, MaxZoom);
    if (AValue == FZoom)
        return;
    FZoom = AValue;
    Invalidate();
}

void TORVOSEZoom::SetShowCells(bool AValue)
{
    FShowCells = AValue;
}

TColor TORVOSEZoom::GetColorAtCursor()
{
    const TPoint p = Mouse.CursorPos();
    std::vector<uint32_t> pixel;
    if (!WindowBackend().CaptureScreen(RECT{p.X, p.Y, p.X + 1, p.Y + 1}, pixel) || pixel.size() != 1)
        return clBlack;
    // The captured pixel holds red in bits 16 to 23 while RGB puts red lowest, so 0x00FF8000
    // becomes the colour 0x000080FF.
    return TColor(RGB(Byte(pixel[0] >> 16), Byte(pixel[0] >> 8), Byte(pixel[0])));
}

void TORVOSEZoom::CreateWnd()
{
    TCustomControl::CreateWnd();
    SetTimer(Handle(), LensTimer, LensInterval, nullptr);
}

void TORVOSEZoom::DestroyWnd()
{
    // The timer belongs to this handle, so it is stopped before the base class destroys the
    // window.
    KillTimer(Handle(), LensTimer);
    TCustomControl::DestroyWnd();
}

void TORVOSEZoom::Dispatch(TMessage& AMessage)
{
    if (AMessage.Msg == WM_TIMER && AMessage.WParam == LensTimer) {
        if (OnUpdate)
            OnUpdate(this);
        Invalidate();
        return;
    }
    TCustomControl::Dispatch(AMessage);
}

void TORVOSEZoom::Paint()
{
    const Integer z = FZoom;
    const Integer w = Integer(Round(double(Width()) / z));
    const Integer h = Integer(Round(double(Height()) / z));
    TCanvas* canvas = Canvas();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clBlack);
    canvas->FillRect(TRect{0, 0, w * z, h * z});

    const TPoint cursor = Mouse.CursorPos();
    // The origin moves in steps of z screen pixels. With z 4, w 50 and cursor.X 103, left is 100 -
    // 25 = 75, and the cross lands at (103 - 75) * 4 = 112.
    const Integer left = cursor.X / z * z - w / 2;
    const Integer top = cursor.Y / z * z - h / 2;
    if (w > 0 && h > 0 && WindowBackend().CaptureScreen(RECT{left, top, left + w, top + h}, FScreen) &&
        FScreen.size() == size_t(w) * size_t(h)) {
        if (FSource->Width() != w || FSource->Height() != h)
            FSource->SetSize(w, h);
        for (Integer y = 0; y < h; ++y)
            std::memcpy(FSource->ScanLine(y), FScreen.data() + size_t(y) * size_t(w), size_t(w) * 4);
        StretchBlt(canvas->Handle(), 0, 0, w * z, h * z, FSource->Canvas()->Handle(), 0, 0, w, h, SRCCOPY);
    }

    if (z > 2 && FShowCells) {
        canvas->Brush()->SetColor(clBlack);
        for (Integer i = 0; i < Width() / z; ++i)
            canvas->FillRect(TRect{i * z, 0, i * z + 1, Height()});
        for (Integer i = 0; i < Height() / z; ++i)
            canvas->FillRect(TRect{0, i * z, Width(), i * z + 1});
    }

    const Integer x = (cursor.X - left) * z, y = (cursor.Y - top) * z;
    canvas->Pen()->SetStyle(psSolid);
    canvas->Pen()->SetColor(clBlack);
    const int mode = SetROP2(canvas->Handle(), R2_NOT);
    // LineTo leaves out its end point, so each arm covers 11 pixels, from -5 to +5. R2_NOT inverts
    // what is beneath, which keeps the cross visible on light and dark pictures.
    canvas->MoveTo(x - 5, y);
    canvas->LineTo(x + 6, y);
    canvas->MoveTo(x, y - 5);
    canvas->LineTo(x, y + 6);
    SetROP2(canvas->Handle(), mode);
}

} // namespace v2
