#pragma once
// The skin images that test_v3_NUX writes as ZADEZA32 files under
// tests/data/version3/skinimage and test_NUX_Graphics reads back: their
// parameters and the straight pixel that each point holds.
#include <array>

#include "platform/gfx/GdiTypes.h"
#include "platform/rtl/Types.h"

struct TSkinImageFixture {
    const char* FileName;
    Integer Width;
    Integer Height;
    Integer FrameCount;
    Byte Layout;      // 0 frames side by side, 1 stacked
    Byte StretchMode; // 0 stretch, 1 tile, 2 centre
    Byte Format;      // 0 premultiplied bits, 1 original bits
    TRect Margins;
    TRect ContentOffsets;
};

inline constexpr std::array<TSkinImageFixture, 3> SkinImageFixtures{{
    // Three frames, the last one empty.
    {"frames-premultiplied.zadeza32", 12, 4, 3, 0, 1, 0, {1, 1, 1, 1}, {2, 1, 2, 1}},
    {"stacked-original.zadeza32", 6, 9, 3, 1, 2, 1, {2, 1, 2, 1}, {0, 0, 0, 0}},
    // No alpha of its own: the magenta pixels become transparent.
    {"keyed-opaque.zadeza32", 5, 5, 1, 0, 0, 0, {0, 0, 0, 0}, {0, 3, 0, 3}},
}};

inline RGBQUAD SkinImageFixturePixel(const TSkinImageFixture& f, Integer x, Integer y)
{
    RGBQUAD p;
    p.rgbBlue = Byte(x * 20 + y * 7);
    p.rgbGreen = Byte(255 - x * 11);
    p.rgbRed = Byte(y * 30 + 5);
    if (f.Layout == 0 && f.FrameCount == 3 && x >= f.Width / 3 * 2) {
        p.rgbReserved = 0;
        return p;
    }
    if (f.FileName[0] == 'k') {
        p.rgbReserved = 255;
        if ((x + y) % 3 == 0)
            p = RGBQUAD{255, 0, 255, 255};
        return p;
    }
    static constexpr Byte Alphas[5] = {0, 255, 128, 1, 200};
    p.rgbReserved = Alphas[(x + y * f.Width) % 5];
    return p;
}

// What the straight pixel becomes once drawn: each colour byte times alpha
// over 255, rounded half up; magenta a colour key.
inline RGBQUAD SkinImageFixturePrepared(const TSkinImageFixture& f, Integer x, Integer y)
{
    RGBQUAD p = SkinImageFixturePixel(f, x, y);
    if (f.FileName[0] == 'k')
        return p.rgbBlue == 255 && p.rgbGreen == 0 && p.rgbRed == 255 ? RGBQUAD{} : p;
    auto times = [&](Byte c) { return Byte((c * p.rgbReserved + 127) / 255); };
    return {times(p.rgbBlue), times(p.rgbGreen), times(p.rgbRed), p.rgbReserved};
}
