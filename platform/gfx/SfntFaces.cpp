/*
 * Reads family names, weight and slant straight from the bytes of an sfnt font. ReadSfntFaces
 * finds where each face's table directory starts, ReadFace checks that directory and picks out the
 * tables, and FamilyNames collects the names. Bounds are checked with Has before the unchecked U16
 * and U32 reads. One unreadable face rejects the whole file.
 */
#include "platform/gfx/SfntFaces.h"

#include <cstdint>

namespace detail {

namespace {

constexpr uint32_t Tag(const char (&s)[5])
{
    // The first character lands in the top byte, matching a tag read by U32: Tag("true") is
    // 0x74727565. Casting to Byte first prevents sign extension.
    return uint32_t(Byte(s[0])) << 24 | uint32_t(Byte(s[1])) << 16 | uint32_t(Byte(s[2])) << 8 | uint32_t(Byte(s[3]));
}

// Big-endian reads that tell when they fall outside the bytes.
struct TBytes {
    const Byte* Data;
    size_t Size;
    // Comparing count with the bytes left, once at is known to be within Size, avoids overflow in
    // at + count.
    bool Has(size_t at, size_t count) const { return at <= Size && count <= Size - at; }
    uint16_t U16(size_t at) const { return uint16_t(Data[at] << 8 | Data[at + 1]); }
    uint32_t U32(size_t at) const { return uint32_t(U16(at)) << 16 | U16(at + 2); }
};

struct TTable {
    size_t Offset = 0, Length = 0;
    bool Found() const { return Length > 0; }
};

constexpr uint16_t NameFamily = 1, NameTypographicFamily = 16;
constexpr uint16_t PlatformUnicode = 0, PlatformMacintosh = 1, PlatformWindows = 3, MacRoman = 0;

// The names of the table's records, each within the table.
std::vector<std::u16string> FamilyNames(const TBytes& table)
{
    std::vector<std::u16string> names;
    if (!table.Has(0, 6))
        return names;
    const size_t count = table.U16(2), strings = table.U16(4);
    for (size_t i = 0; i < count; ++i) {
        const size_t record = 6 + i * 12;
        if (!table.Has(record, 12))
            break;
        // The language at record + 4 is not looked at, so names in all languages are collected,
        // repeats included.
        const uint16_t platform = table.U16(record), encoding = table.U16(record + 2), id = table.U16(record + 6);
        const size_t length = table.U16(record + 8), at = strings + table.U16(record + 10);
        if ((id != NameFamily && id != NameTypographicFamily) || !table.Has(at, length))
            continue;
        std::u16string text;
        if (platform == PlatformWindows || platform == PlatformUnicode) {
            // UTF-16 units take two bytes; an odd last byte is dropped, so length 5 gives two
            // units.
            for (size_t k = 0; k + 1 < length; k += 2)
                text += char16_t(table.U16(at + k));
        } else if (platform == PlatformMacintosh && encoding == MacRoman) {
            for (size_t k = 0; k < length; ++k)
                text += char16_t(table.Data[at + k]);
        }
        if (!text.empty())
            names.push_back(std::move(text));
    }
    return names;
}

// The face whose table directory starts at the offset.
std::optional<TSfntFace> ReadFace(const TBytes& b, size_t offset)
{
    if (!b.Has(offset, 12))
        return std::nullopt;
    const uint32_t version = b.U32(offset);
    if (version != 0x00010000 && version != Tag("true") && version != Tag("OTTO"))
        return std::nullopt;
    TTable name, os2, head, hhea, maxp;
    const size_t tables = b.U16(offset + 4);
    for (size_t i = 0; i < tables; ++i) {
        const size_t record = offset + 12 + i * 16;
        if (!b.Has(record, 16))
            return std::nullopt;
        const TTable table{b.U32(record + 8), b.U32(record + 12)};
        // Offsets count from the start of the file, even within a collection. Checking every table
        // here, used or not, lets the later reads rely on table lengths alone.
        if (!b.Has(table.Offset, table.Length))
            return std::nullopt;
        switch (b.U32(record)) {
        case Tag("name"): name = table; break;
        case Tag("OS/2"): os2 = table; break;
        case Tag("head"): head = table; break;
        case Tag("hhea"): hhea = table; break;
        case Tag("maxp"): maxp = table; break;
        default: break;
        }
    }
    // What a face cannot open without.
    if (head.Length < 54 || !hhea.Found() || !maxp.Found())
        return std::nullopt;
    TSfntFace face;
    // Without a name table this passes zero length, which gives an empty list rather than a
    // failure.
    face.Families = FamilyNames(TBytes{b.Data + name.Offset, name.Length});
    bool bold;
    // The selection flags occupy bytes 62 and 63, hence the minimum of 64; a shorter or absent
    // table falls back to head, whose length was checked above.
    if (os2.Length >= 64) {
        const uint16_t selection = b.U16(os2.Offset + 62); // bits 0 italic, 5 bold, 9 oblique
        bold = selection & 0x20;
        face.Italic = selection & 0x201;
        face.Weight = b.U16(os2.Offset + 4);
    } else {
        const uint16_t style = b.U16(head.Offset + 44); // macStyle: bits 0 bold, 1 italic
        bold = style & 1;
        face.Italic = style & 2;
        face.Weight = 0;
    }
    // Zero means no stated weight, so the bold flag decides.
    if (face.Weight == 0)
        face.Weight = bold ? 700 : 400;
    return face;
}

} // namespace

std::optional<std::vector<TSfntFace>> ReadSfntFaces(const Byte* AData, size_t ASize)
{
    const TBytes b{AData, ASize};
    // A plain font is one face at offset 0; a collection replaces this with its own list.
    std::vector<size_t> offsets{0};
    if (b.Has(0, 12) && b.U32(0) == Tag("ttcf")) {
        const size_t count = b.U32(8);
        // The offsets follow the 12-byte header, four bytes each: three faces need bytes 12 to 23.
        if (count == 0 || !b.Has(12, count * 4))
            return std::nullopt;
        offsets.clear();
        for (size_t i = 0; i < count; ++i)
            offsets.push_back(b.U32(12 + i * 4));
    }
    std::vector<TSfntFace> faces;
    for (size_t offset : offsets) {
        std::optional<TSfntFace> face = ReadFace(b, offset);
        if (!face)
            return std::nullopt;
        faces.push_back(std::move(*face));
    }
    return faces;
}

} // namespace detail
