/*
 * Nearest-neighbour copying between pixel rectangles does most of the work: the menu cut allocates
 * each picture cleared, fills it rectangle by rectangle from the texture, and moves it into the
 * returned list with its margins and frame count. The texture's height alone picks the gutter
 * width and the number of gutter frames. The header background is built apart from this, by plain
 * filling.
 */
#include "Common/Common.MenuTexture350.h"

#include <algorithm>

TArgbPicture::TArgbPicture(Integer AWidth, Integer AHeight)
    : Width(AWidth), Height(AHeight), Pixels(size_t(std::max(AWidth, 0)) * size_t(std::max(AHeight, 0)))
{
}

void StretchArgbPixels(const TArgbPicture& ASource, const TRect& AFrom, TArgbPicture& ATarget, const TRect& ATo)
{
    const Int64 sw = AFrom.Width(), sh = AFrom.Height(), tw = ATo.Width(), th = ATo.Height();
    if (sw <= 0 || sh <= 0 || tw <= 0 || th <= 0)
        return;
    for (Int64 y = 0; y < th; ++y) {
        const Int64 ty = ATo.Top + y, sy = AFrom.Top + (2 * y + 1) * sh / (2 * th);
        if (ty < 0 || ty >= ATarget.Height || sy < 0 || sy >= ASource.Height)
            continue;
        for (Int64 x = 0; x < tw; ++x) {
            // Doubling keeps the half-pixel centre in whole numbers: stretching 20 columns to 25,
            // targets 0 to 4 take sources 0, 1, 2, 2 and 3.
            const Int64 tx = ATo.Left + x, sx = AFrom.Left + (2 * x + 1) * sw / (2 * tw);
            if (tx >= 0 && tx < ATarget.Width && sx >= 0 && sx < ASource.Width)
                ATarget.At(Integer(tx), Integer(ty)) = ASource.At(Integer(sx), Integer(sy));
        }
    }
}

std::vector<TMenuTexturePart> CutMenuTexture350(const TArgbPicture& ATexture)
{
    const Integer W = ATexture.Width, H = ATexture.Height;
    const Integer G = H == 45 ? 20 : 25;
    const Integer F = H == 65 ? 6 : 2;
    if (H < 45 || W <= G)
        return {};

    TArgbPicture gutter(25, F * 20);
    StretchArgbPixels(ATexture, {0, 0, G, 20}, gutter, {0, 0, 25, 20});
    StretchArgbPixels(ATexture, {0, 20, G, 40}, gutter, {0, 20, 25, 40});
    // Four more gutter frames lie side by side from row 45; they are stacked below the first two,
    // at rows 40 to 119. Columns past the texture's right edge stay 0.
    if (H == 65)
        for (Integer k = 0; k < 4; ++k)
            StretchArgbPixels(ATexture, {k * G, 45, (k + 1) * G, 65}, gutter, {0, 40 + 20 * k, 25, 60 + 20 * k});

    TArgbPicture item(W - G, 40);
    StretchArgbPixels(ATexture, {G, 0, W, 20}, item, {0, 0, W - G, 20});
    StretchArgbPixels(ATexture, {G, 20, W, 40}, item, {0, 20, W - G, 40});

    // The separator spans gutter and item, so its first 25 columns match the gutter's width.
    TArgbPicture separator(W - G + 25, 5);
    StretchArgbPixels(ATexture, {0, 40, G, 45}, separator, {0, 0, 25, 5});
    StretchArgbPixels(ATexture, {G, 40, W, 45}, separator, {25, 0, W - G + 25, 5});

    std::vector<TMenuTexturePart> parts;
    parts.push_back({u"TextureGutter", std::move(gutter), {4, 4, 4, 4}, F});
    parts.push_back({u"Texture", std::move(item), {4, 4, 4, 4}, 2});
    parts.push_back({u"TextureSeparator", std::move(separator), {28, 0, 4, 0}, 1});
    return parts;
}

TArgbPicture PlaylistHeaderBackground350(Cardinal ABackground, std::optional<Cardinal> ALine)
{
    TArgbPicture picture(10, 10);
    std::fill(picture.Pixels.begin(), picture.Pixels.end(), ABackground);
    if (ALine)
        for (Integer x = 0; x < picture.Width; ++x)
            picture.At(x, 8) = *ALine;
    return picture;
}
