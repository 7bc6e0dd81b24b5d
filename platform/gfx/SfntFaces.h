#pragma once
// What the font catalog knows of each face of a TrueType or OpenType font
// file or collection, read from its name, OS/2 and head tables alone.
// Internal to the graphics layer.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/GdiTypes.h"

namespace detail {

struct TSfntFace {
    // The family and typographic family names of the Unicode, Windows and
    // Macintosh Roman records, as stored.
    std::vector<std::u16string> Families;
    int Weight = 400;
    bool Italic = false;
};

// Each face in order; nothing when the bytes are not a plain sfnt font or
// collection with the tables a face needs (other formats are FreeType's).
std::optional<std::vector<TSfntFace>> ReadSfntFaces(const Byte* AData, size_t ASize);

} // namespace detail
