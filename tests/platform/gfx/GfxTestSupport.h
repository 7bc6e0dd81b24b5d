/*
 * Gives tests a DIB section that GDI can draw on and whose pixels are read straight from memory.
 * The constructor selects the bitmap into its DC, and the destructor puts the old object back
 * first, because GDI does not delete a bitmap that is still selected. The pixel accessors check no
 * bounds and assume 32 bits per pixel.
 */
#pragma once
// A 32-bit bitmap selected into its own memory DC, with direct pixel access.
#include <cstdint>
#include <string>

#include "platform/gfx/Gdi.h"

class TTestSurface {
public:
    TTestSurface(int width, int height, int bitCount = 32) : Width(width), Height(height)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        // A negative height stores the top row first, so y counts downwards in memory.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = WORD(bitCount);
        info.bmiHeader.biCompression = BI_RGB;
        info.bmiColors[1] = RGBQUAD{255, 255, 255, 0}; // black and white for 1 bit
        void* bits = nullptr;
        Bitmap = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits);
        Bits = static_cast<uint32_t*>(bits);
        DC = CreateCompatibleDC(0);
        Old = SelectObject(DC, Bitmap);
    }
    ~TTestSurface()
    {
        SelectObject(DC, Old);
        DeleteDC(DC);
        DeleteObject(Bitmap);
    }
    TTestSurface(const TTestSurface&) = delete;
    TTestSurface& operator=(const TTestSurface&) = delete;

    // Rows of 32-bit pixels need no padding, so a row is exactly Width words.
    uint32_t& At(int x, int y) { return Bits[y * Width + x]; }
    void Fill(uint32_t pixel)
    {
        for (int i = 0; i < Width * Height; ++i)
            Bits[i] = pixel;
    }
    // One character per pixel: '#' where the pixel differs from background.
    std::string Mask(uint32_t background = 0) const
    {
        std::string s;
        for (int y = 0; y < Height; ++y) {
            for (int x = 0; x < Width; ++x)
                s += Bits[y * Width + x] == background ? '.' : '#';
            s += '\n';
        }
        return s;
    }

    int Width, Height;
    HBITMAP Bitmap = 0;
    HDC DC = 0;
    HGDIOBJ Old = 0;
    uint32_t* Bits = nullptr;
};

// Each part must stay within 255, or it spills into its neighbour.
constexpr uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}
