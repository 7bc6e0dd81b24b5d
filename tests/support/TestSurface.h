/*
 * Gives tests a GDI drawing target whose pixels At and Fill reach directly in memory.
 */
#pragma once
// A zero-filled 32-bit DIB section selected into a memory DC, its pixels as
// 0xAARRGGBB values.
#include "platform/gfx/Gdi.h"

class TTestSurface {
public:
    TTestSurface(Integer w, Integer h) : Width(w), Height(h)
    {
        BITMAPINFO info{};
        // The negative height makes the rows run from the top down, so At(0, 0) is the top left
        // pixel; with Width 4, At(1, 2) is Bits[9].
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB};
        Bitmap = CreateDIBSection(0, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&Bits));
        DC = CreateCompatibleDC(0);
        SelectObject(DC, Bitmap);
    }
    ~TTestSurface()
    {
        // The DC goes first, because a bitmap still selected into a DC cannot be deleted.
        DeleteDC(DC);
        DeleteObject(Bitmap);
    }
    TTestSurface(const TTestSurface&) = delete;
    TTestSurface& operator=(const TTestSurface&) = delete;

    Cardinal& At(Integer x, Integer y) const { return Bits[y * Width + x]; }
    void Fill(Cardinal pixel) const
    {
        for (Integer i = 0; i < Width * Height; ++i)
            Bits[i] = pixel;
    }

    Integer Width, Height;
    Cardinal* Bits = nullptr;
    HBITMAP Bitmap;
    HDC DC;
};
