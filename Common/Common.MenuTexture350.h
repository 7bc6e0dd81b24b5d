#pragma once
// The pictures that lifting a skin from 350.0 to 350.1 makes, as straight
// 32-bit pixels (0xAARRGGBB, top-down rows): the context menu's one texture
// cut into gutter, item and separator images, and the playlist header's
// background. Each generation reads and writes its own images around them.
#include <optional>
#include <vector>

#include "platform/rtl/Types.h"

struct TArgbPicture {
    Integer Width = 0;
    Integer Height = 0;
    std::vector<Cardinal> Pixels;

    TArgbPicture() = default;
    // Cleared to 0.
    TArgbPicture(Integer AWidth, Integer AHeight);
    Cardinal& At(Integer X, Integer Y) { return Pixels[size_t(Y) * size_t(Width) + size_t(X)]; }
    Cardinal At(Integer X, Integer Y) const { return Pixels[size_t(Y) * size_t(Width) + size_t(X)]; }
};

// The source rectangle stretched onto the target one, nearest neighbour:
// each target pixel takes the source pixel under its centre. Pixels outside
// either picture are neither read nor written.
void StretchArgbPixels(const TArgbPicture& ASource, const TRect& AFrom, TArgbPicture& ATarget, const TRect& ATo);

// One image cut from the menu texture, with what its skin image keeps: a
// vertical frame layout, these margins and frames, saved as "ContextMenu."
// + Property and named by the menu's property Property.
struct TMenuTexturePart {
    const char16_t* Property;
    TArgbPicture Picture;
    TRect Margins;
    Integer Frames;
};

// "TextureGutter", "Texture" and "TextureSeparator", in that order; none
// when the texture is lower than the 45 rows the cut reads or not wider
// than its gutter (20 columns for a texture 45 high, else 25), so that it
// keeps its old form.
std::vector<TMenuTexturePart> CutMenuTexture350(const TArgbPicture& ATexture);

// The 10 x 10 header background in ABackground, its row 8 in ALine when
// there is one: two frames, bottom margin 3.
TArgbPicture PlaylistHeaderBackground350(Cardinal ABackground, std::optional<Cardinal> ALine);
