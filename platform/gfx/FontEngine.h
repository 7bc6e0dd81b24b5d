#pragma once
// Fonts: LOGFONT to a face of a font file, metrics from the file's own tables,
// shaping with HarfBuzz and grayscale glyphs from FreeType. Internal to the
// graphics layer.
//
// Text is deterministic: every face renders with FreeType's light hinting and
// grayscale anti-aliasing, advances are whole pixels, and kerning and
// standard ligatures are off (as in GDI text), so the width of a text is the
// sum of the widths of its characters. Families are found in this order:
// private fonts (from memory or added files), the substitution table of the
// Windows families, the pinned DejaVu files, fontconfig; DejaVu Sans when all
// fail. Bold and italic are synthesised when the family has no such face.
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/GdiTypes.h"

namespace detail {

// A line of shaped text. Positions are whole pixels from the line's start;
// Y offsets are relative to the baseline (downward positive).
struct TTextLine {
    struct TGlyph {
        uint32_t Id;
        int X;
        int Y;
    };
    std::vector<TGlyph> Glyphs;
    // Extent after each UTF-16 unit, in logical order: a cluster's advance
    // belongs to its first unit.
    std::vector<int> Extents;
    int Width = 0;
};

// One byte of coverage per pixel; X and Y place its top-left relative to the
// pen start on the baseline.
struct TCoverage {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    std::vector<Byte> Alpha;
};

// A coverage bitmap of one glyph: Left and Top are the offsets of its top-left
// pixel from the pen position on the baseline (Top upward positive).
struct TGlyphBitmap {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    std::vector<Byte> Coverage;
};

class TFontFace {
public:
    virtual ~TFontFace() = default;
    // Metrics of the face; FontMetrics adds the fields that the LOGFONT sets.
    virtual const TEXTMETRICW& Metrics() const = 0;
    // Shared with the face's store of lines shaped lately: measuring a text
    // and drawing it look at the same line without copying it.
    virtual std::shared_ptr<const TTextLine> Shape(std::u16string_view text) const = 0;
    // The coverage of the text's line without underline or strike-out, kept
    // with the line: a text drawn again is not covered anew.
    virtual std::shared_ptr<const TCoverage> Coverage(std::u16string_view text) const = 0;
    // nullptr for an empty glyph.
    virtual const TGlyphBitmap* Glyph(uint32_t id) const = 0;
    // Underline and strike-out lines: offset of the top from the baseline
    // (downward positive) and thickness.
    virtual int UnderlineOffset() const = 0;
    virtual int StrikeOutOffset() const = 0;
    virtual int LineThickness() const = 0;
};

// The face for a LOGFONT; never nullptr (the default face when nothing else
// can be loaded; a program without any usable font raises EInvalidOperation).
std::shared_ptr<const TFontFace> ResolveFont(const LOGFONTW& font);
TEXTMETRICW FontMetrics(const TFontFace& face, const LOGFONTW& font);

// Registers the fonts of a file held in memory; answers how many faces it
// holds (0: not a font). The id removes them again.
int AddPrivateFont(std::vector<Byte> data, uintptr_t& id);
bool RemovePrivateFont(uintptr_t id);

// The Windows families the substitution table draws with a face of its
// own, in their own spelling ("Tahoma"): font lists offer them, since skins
// name them.
std::vector<std::string> SubstitutedFamilies();

} // namespace detail
