#pragma once
// Alpha layers as test surfaces: pixels as 32-bit values and masks of the
// pixels that differ from a background.
#include <memory>
#include <string>

#include "NUX/Graphics/NUX.Graphics.Layers.h"
#include "platform/win/Windows.h"
#include "tests/support/TestOwned.h"

class TSurface {
public:
    TSurface(Integer w, Integer h) : Layer(New<TNUXAlphaLayer>(w, h)) {}
    HDC DC() const { return Layer->Handle(); }
    Cardinal& At(Integer x, Integer y) const
    {
        return reinterpret_cast<Cardinal*>(Layer->Colors())[y * Layer->Width() + x];
    }
    void Fill(Cardinal pixel) const
    {
        for (Integer i = 0; i < Layer->Pixels(); ++i)
            reinterpret_cast<Cardinal*>(Layer->Colors())[i] = pixel;
    }
    // One character per pixel: '#' where the pixel differs from background.
    std::string Mask(Cardinal background = 0) const
    {
        std::string s;
        for (Integer y = 0; y < Layer->Height(); ++y) {
            for (Integer x = 0; x < Layer->Width(); ++x)
                s += At(x, y) == background ? '.' : '#';
            s += '\n';
        }
        return s;
    }

    TOwned<TNUXAlphaLayer> Layer;
};

// A 32-bit bitmap whose pixel (x, y) is 0xFF000000 | (y << 8) | x.
inline TNUXBitmap* NumberedBitmap(Integer w, Integer h)
{
    auto* bmp = New<TNUXBitmap>(w, h, pf32bit);
    TRGBColors colors(size_t(w * h));
    for (Integer y = 0; y < h; ++y)
        for (Integer x = 0; x < w; ++x)
            colors[size_t(y * w + x)] = TNUXPixel::ToQuad(255, 0, Byte(y), Byte(x));
    SetBitmapColors(bmp, colors);
    return bmp;
}

inline Cardinal Numbered(Integer x, Integer y)
{
    return 0xFF000000u | Cardinal(y << 8) | Cardinal(x);
}
