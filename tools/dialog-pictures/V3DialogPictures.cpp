/*
 * Paints two pictures pixel by pixel: a gradient band with a glow that fades to the right, and an
 * icon cut from the front of the strip that DrawMessageIcons returns.
 */
#include "tools/dialog-pictures/V3DialogPictures.h"

#include <algorithm>
#include <cmath>

#include "tools/dialog-pictures/DialogIcons.h"

namespace {

constexpr Integer HeaderWidth = 330, HeaderHeight = 50, HeaderGlowWidth = 320;

uint32_t Opaque(double r, double g, double b)
{
    auto channel = [](double v) { return uint32_t(std::clamp(std::lround(v), 0L, 255L)); };
    return 0xFF000000u | (channel(r) << 16) | (channel(g) << 8) | channel(b);
}

} // namespace

TImageData DrawV3DialogHeader()
{
    TImageData image;
    image.SetSize(HeaderWidth, HeaderHeight);
    image.BitCount = 24;
    for (Integer y = 0; y < HeaderHeight; ++y) {
        // Dividing by the height less one makes t run from exactly 0 in row 0 to 1 in row 49.
        const double t = double(y) / (HeaderHeight - 1);
        // A slate band, lighter at the top; a highlight row above, a dark row below.
        double r = 70 - 34 * t, g = 98 - 42 * t, b = 142 - 50 * t;
        if (y == 0)
            r += 40, g += 40, b += 40;
        if (y == HeaderHeight - 1)
            r -= 20, g -= 20, b -= 20;
        uint32_t* row = image.Row(y);
        for (Integer x = 0; x < HeaderWidth; ++x) {
            // A glow on the left that has faded out where the tiled columns begin.
            const double fade = x < HeaderGlowWidth ? 1.0 - double(x) / HeaderGlowWidth : 0.0;
            // Squaring makes the glow fall off fast: in row 0 it adds 46 at column 0 but 11.5 at
            // column 160.
            const double glow = 46 * fade * fade * (1.0 - 0.5 * t);
            row[x] = Opaque(r + glow, g + glow, b + glow);
        }
    }
    return image;
}

TImageData DrawV3WarningIcon()
{
    const TImageData strip = DrawMessageIcons();
    // The strip's height serves as the width of its first, square frame, which the loop below
    // copies.
    const Integer side = strip.Height;
    TImageData icon;
    icon.SetSize(side, side);
    icon.HasAlpha = strip.HasAlpha;
    icon.BitCount = strip.BitCount;
    for (Integer y = 0; y < side; ++y)
        std::copy_n(strip.Row(y), side, icon.Row(y));
    return icon;
}
