// BMP files and DIBs: core, info, V2 to V5 headers; 1, 4, 8, 16, 24 and 32
// bits; RLE4, RLE8 and bit fields. Written as 24- or 32-bit BI_RGB with an
// info header, rows bottom-up.
//
// 32-bit pixels and bit fields with an alpha mask carry alpha, unless every
// alpha value is 0 (the reserved byte of plain 32-bit files): such pictures
// are opaque. Pixels that RLE data skips get palette colour 0; palette indexes
// beyond the palette give black.
#include <bit>
#include <cstring>

#include "platform/gfx/Codecs.h"
#include "platform/gfx/GdiObjects.h"

using namespace detail;

namespace {

constexpr const char16_t* kBmpKind = u"BMP";

[[noreturn]] void Fail(const char16_t* reason)
{
    RaiseInvalidGraphic(kBmpKind, reason);
}

// A channel of bit fields: mask, shift and the scale to 8 bits.
struct TField {
    // A mask whose bits adjoin, as in 0x7C00, gives Shift 10 and Max 31. Max 0 marks a channel
    // without a mask.
    uint32_t Mask = 0;
    int Shift = 0;
    uint32_t Max = 0;

    explicit TField(uint32_t mask = 0) : Mask(mask)
    {
        // countr_zero of 0 is 32, and shifting a 32-bit value by 32 is undefined, so an empty mask
        // keeps Shift and Max at 0.
        if (mask) {
            Shift = std::countr_zero(mask);
            Max = mask >> Shift;
        }
    }
    uint32_t Get(uint32_t pixel, uint32_t absent) const
    {
        if (!Max)
            return absent;
        uint32_t v = (pixel & Mask) >> Shift;
        // Rounds to nearest: with Max 31, a value of 16 gives (16 · 255 + 15) / 31 = 132. The
        // product is taken in 64 bits because a wide mask would overflow 32.
        return Max == 255 ? v : uint32_t((uint64_t(v) * 255 + Max / 2) / Max);
    }
};

// The header fields that DecodeDib needs, whichever header version supplied them. ReadHeader
// checks only that the header and its masks are there; DecodeDib judges size, compression and bit
// count.
struct TDibHeader {
    Integer Width = 0;
    Integer Height = 0; // as stored: negative for top-down
    Integer BitCount = 0;
    uint32_t Compression = BI_RGB;
    uint32_t ColorsUsed = 0;
    uint32_t Masks[4] = {}; // red, green, blue, alpha
    bool HasMasks = false;
    size_t HeaderSize = 0;
    size_t MasksSize = 0; // masks stored after a 40-byte header
    size_t EntrySize = 4; // palette entry: 3 bytes in core headers
};

// Chooses the layout by the size in the first four bytes: 12 is the core header, 40 or more the
// info header and its longer successors, which share their first 40 bytes. Other sizes raise.
TDibHeader ReadHeader(std::span<const Byte> data)
{
    TDibHeader h;
    if (data.size() < 4)
        Fail(u"header is truncated");
    h.HeaderSize = Le32(data.data());
    const Byte* p = data.data();
    if (h.HeaderSize == 12) {
        if (data.size() < 12)
            Fail(u"header is truncated");
        // Core headers store unsigned 16-bit sizes, so their height is never negative. Compression
        // and ColorsUsed keep their defaults, which means plain pixels and a full palette.
        h.Width = Le16(p + 4);
        h.Height = Le16(p + 6);
        h.BitCount = Le16(p + 10);
        h.EntrySize = 3;
        return h;
    }
    // Once this passes, the fixed reads below, up to offset 36, lie within the data.
    if (h.HeaderSize < 40 || h.HeaderSize > data.size())
        Fail(h.HeaderSize < 40 ? u"unknown header size" : u"header is truncated");
    h.Width = Integer(Le32(p + 4));
    h.Height = Integer(Le32(p + 8));
    h.BitCount = Le16(p + 14);
    h.Compression = Le32(p + 16);
    h.ColorsUsed = Le32(p + 32);
    if (h.Compression == BI_BITFIELDS || h.Compression == BI_ALPHABITFIELDS) {
        size_t count = h.Compression == BI_ALPHABITFIELDS ? 4 : 3;
        const Byte* masks = p + 40;
        // After a 40-byte header the masks are extra bytes that push the palette back, hence
        // MasksSize. Longer headers contain the masks at the same offset, and MasksSize stays 0.
        if (h.HeaderSize == 40) {
            h.MasksSize = count * 4;
            if (data.size() < 40 + h.MasksSize)
                Fail(u"bit fields are truncated");
        } else if (h.HeaderSize < 40 + count * 4) {
            // The header ends before the last mask: a size of 48 holds (48 − 40) / 4 = 2 masks,
            // and the others stay 0.
            count = (h.HeaderSize - 40) / 4;
        }
        for (size_t i = 0; i < count; ++i)
            h.Masks[i] = Le32(masks + i * 4);
        h.HasMasks = true;
    }
    // BI_BITFIELDS reads three masks above, but headers of 56 bytes or more also hold an alpha
    // mask at offset 52.
    if (h.HeaderSize >= 56 && h.HasMasks)
        h.Masks[3] = Le32(p + 52);
    return h;
}

// Sets opaque alpha when the picture's alpha values are all 0; answers
// whether alpha is used.
bool SettleAlpha(TImageData& img)
{
    // One nonzero alpha byte is enough to keep all values as stored, zeros included.
    for (uint32_t px : img.Pixels)
        if (px >> 24)
            return true;
    for (uint32_t& px : img.Pixels)
        px |= 0xFF000000;
    return false;
}

// Walks the data as byte pairs and writes palette indexes into a buffer that the caller has sized
// and zeroed. It stops at the end-of-bitmap code, past the top row or when the data runs out; only
// a literal run that is cut short raises.
void DecodeRle(std::span<const Byte> bits, const TDibHeader& h, Integer height, std::vector<Byte>& indexes)
{
    const bool four = h.Compression == BI_RLE4;
    Integer x = 0, y = 0; // y counts from the bottom row
    size_t i = 0;
    // Pixels outside the picture are dropped while x still advances, so long runs and position
    // jumps cannot write beyond the buffer.
    auto put = [&](Byte index) {
        if (x < h.Width && y < height)
            indexes[size_t(height - 1 - y) * size_t(h.Width) + size_t(x)] = index;
        ++x;
    };
    while (i + 1 < bits.size() && y < height) {
        Byte count = bits[i], value = bits[i + 1];
        i += 2;
        if (count) {
            // An RLE4 run alternates the two nibbles, high one first: count 5 with value 0x12
            // gives 1, 2, 1, 2, 1.
            for (Byte k = 0; k < count && x < h.Width; ++k)
                put(four ? Byte((k & 1) ? value & 0x0F : value >> 4) : value);
            continue;
        }
        if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            return;
        } else if (value == 2) {
            if (i + 1 >= bits.size())
                return;
            // A jump moves right and up without writing, so the pixels passed over keep index 0.
            x += bits[i];
            y += bits[i + 1];
            i += 2;
        } else {
            // Literal RLE4 pixels are packed two to a byte: 5 pixels take (5 + 1) / 2 = 3 bytes.
            size_t bytes = four ? (size_t(value) + 1) / 2 : value;
            if (i + bytes > bits.size())
                Fail(u"RLE data is truncated");
            for (Byte k = 0; k < value; ++k)
                put(four ? Byte((k & 1) ? bits[i + k / 2] & 0x0F : bits[i + k / 2] >> 4) : bits[i + k]);
            // Literal runs are padded to an even length, so 3 bytes advance i by 4. This may step
            // past the end, which the loop condition catches.
            i += (bytes + 1) & ~size_t(1);
        }
    }
}

} // namespace

namespace detail {

// Validates the header, builds the palette, locates the pixels, then converts them to top-down
// BGRA rows. Alpha is settled before the icon mask is considered, because the mask counts only for
// icons without alpha.
TImageData DecodeDib(std::span<const Byte> data, size_t pixelOffset, bool iconMask)
{
    TDibHeader h = ReadHeader(data);
    const bool rle = h.Compression == BI_RLE8 || h.Compression == BI_RLE4;
    if (h.Compression == BI_JPEG || h.Compression == BI_PNG || h.Compression > BI_ALPHABITFIELDS)
        Fail(u"unsupported compression");
    if ((h.Compression == BI_RLE8 && h.BitCount != 8) || (h.Compression == BI_RLE4 && h.BitCount != 4) ||
        (h.HasMasks && h.BitCount != 16 && h.BitCount != 32))
        Fail(u"compression does not match the bit count");
    // The stride and the pixel switch below rely on these depths; the default case there expects
    // only 16 or 32.
    switch (h.BitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32: break;
    default: Fail(u"unsupported bit count");
    }
    bool topDown = h.Height < 0;
    // INT32_MIN has no positive counterpart, so negating it below would overflow.
    if (h.Height == INT32_MIN || (topDown && rle))
        Fail(u"invalid height");
    Integer height = topDown ? -h.Height : h.Height;
    // Halved before the size checks, so that the header's double height is not measured against
    // the pixel data.
    if (iconMask)
        height /= 2;
    if (h.Width <= 0 || height <= 0)
        Fail(u"invalid size");

    // The palette follows the header (and its masks).
    std::vector<uint32_t> palette;
    size_t offset = h.HeaderSize + h.MasksSize;
    if (h.BitCount <= 8) {
        size_t maxColors = size_t(1) << h.BitCount;
        size_t count = h.ColorsUsed && h.ColorsUsed < maxColors ? h.ColorsUsed : maxColors;
        if (offset + count * h.EntrySize > data.size())
            Fail(u"palette is truncated");
        // Sized for every index the bit count can express, so look-ups need no range check even
        // when the file stores fewer colours.
        palette.resize(maxColors, 0xFF000000);
        for (size_t i = 0; i < count; ++i) {
            const Byte* e = data.data() + offset + i * h.EntrySize;
            // Entries are stored blue, green, red; a fourth byte, if there is one, is ignored and
            // alpha set to 255.
            palette[i] = 0xFF000000 | uint32_t(e[0]) | (uint32_t(e[1]) << 8) | (uint32_t(e[2]) << 16);
        }
        offset += count * h.EntrySize;
    } else if (h.ColorsUsed && h.ColorsUsed < (1u << 24)) {
        offset += size_t(h.ColorsUsed) * h.EntrySize; // an optional palette for display; unused
    }
    if (pixelOffset)
        offset = pixelOffset;
    if (offset > data.size())
        Fail(u"pixel data is missing");
    std::span<const Byte> bits = data.subspan(offset);
    // In 64 bits: DibStride's Integer wraps (to 0 even) for widths beyond the image cap.
    size_t stride = (size_t(h.Width) * size_t(h.BitCount) + 31) / 32 * 4;
    // Dividing avoids an overflow in stride · height, and testing before SetSize means false sizes
    // allocate no pixels. RLE data has no fixed length, so DecodeRle checks it as it goes.
    if (!rle && bits.size() / stride < size_t(height))
        Fail(u"pixel data is truncated");

    TImageData img;
    img.SetSize(h.Width, height);
    img.BitCount = h.BitCount;
    if (rle) {
        std::vector<Byte> indexes(img.Pixels.size(), 0);
        DecodeRle(bits, h, height, indexes);
        for (size_t i = 0; i < indexes.size(); ++i)
            img.Pixels[i] = palette[indexes[i]];
        return img;
    }

    TField fields[4];
    // 16-bit pixels without masks hold 5 bits per channel.
    if (h.BitCount == 16 && !h.HasMasks) {
        fields[0] = TField(0x7C00);
        fields[1] = TField(0x03E0);
        fields[2] = TField(0x001F);
    } else if (h.HasMasks) {
        for (int i = 0; i < 4; ++i)
            fields[i] = TField(h.Masks[i]);
    }
    bool alphaSource = h.BitCount == 32 && (!h.HasMasks || fields[3].Max);
    for (Integer y = 0; y < height; ++y) {
        const Byte* row = bits.data() + size_t(topDown ? y : height - 1 - y) * stride;
        uint32_t* out = img.Row(y);
        for (Integer x = 0; x < h.Width; ++x) {
            switch (h.BitCount) {
            // The leftmost pixel is the highest bit: x = 10 reads bit 5 of byte 1.
            case 1: out[x] = palette[(row[x >> 3] >> (7 - (x & 7))) & 1]; break;
            case 4: out[x] = palette[(x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4]; break;
            case 8: out[x] = palette[row[x]]; break;
            case 24:
                out[x] = 0xFF000000 | row[x * 3] | (uint32_t(row[x * 3 + 1]) << 8) | (uint32_t(row[x * 3 + 2]) << 16);
                break;
            default: {
                uint32_t v = h.BitCount == 16 ? Le16(row + x * 2) : Le32(row + x * 4);
                if (h.BitCount == 32 && !h.HasMasks) {
                    out[x] = v;
                    break;
                }
                out[x] = fields[2].Get(v, 0) | (fields[1].Get(v, 0) << 8) | (fields[0].Get(v, 0) << 16) |
                         (fields[3].Get(v, alphaSource ? 0 : 255) << 24);
            }
            }
        }
    }
    if (alphaSource)
        img.HasAlpha = SettleAlpha(img);

    if (iconMask && !img.HasAlpha) {
        // The AND mask: 1 marks a transparent pixel. Icons with alpha ignore it.
        size_t maskStride = size_t(DibStride(h.Width, 1));
        size_t maskOffset = stride * size_t(height);
        // The subtraction cannot wrap, since the truncation check above made sure that the pixels
        // fit. A mask that is too short is left out.
        if (bits.size() - maskOffset >= maskStride * size_t(height)) {
            for (Integer y = 0; y < height; ++y) {
                const Byte* row = bits.data() + maskOffset + size_t(topDown ? y : height - 1 - y) * maskStride;
                uint32_t* out = img.Row(y);
                for (Integer x = 0; x < h.Width; ++x)
                    if ((row[x >> 3] >> (7 - (x & 7))) & 1)
                        out[x] = 0;
            }
        }
        img.HasAlpha = true;
    }
    return img;
}

} // namespace detail

namespace {

class TBmpCodec : public TImageCodec {
public:
    const char16_t* MimeType() const override { return u"image/bmp"; }

    bool Matches(std::span<const Byte> data) const override
    {
        return data.size() >= 2 && data[0] == 'B' && data[1] == 'M';
    }

    TImageData Decode(std::span<const Byte> data) const override
    {
        if (data.size() < 14 || !Matches(data))
            Fail(u"file header is truncated");
        uint32_t pixelOffset = Le32(data.data() + 10);
        // An offset of at least 26 leaves room for the smallest header. It also stays nonzero
        // after the 14 bytes are taken off, and DecodeDib reads 0 as "right after the palette".
        if (pixelOffset < 14 + 12 || pixelOffset > data.size())
            Fail(u"invalid pixel data offset");
        return DecodeDib(data.subspan(14), pixelOffset - 14, false);
    }

    TBytes Encode(const TImageData& img) const override
    {
        // The loops below trust Width and Height, so a pixel buffer of another size is refused
        // first.
        if (img.Width <= 0 || img.Height <= 0 || img.Pixels.size() != size_t(img.Width) * size_t(img.Height))
            throw EInvalidGraphic(u"Invalid image size");
        const Integer bits = img.BitCount == 32 ? 32 : 24;
        const size_t stride = size_t(DibStride(img.Width, bits));
        const size_t imageSize = stride * size_t(img.Height);
        // Zero filling supplies the fields not written below, such as BI_RGB compression, and the
        // row padding. A 3 x 2 picture of 24 bits has a stride of 12 and takes 54 + 24 = 78 bytes.
        TBytes out(14 + 40 + imageSize, 0);
        Byte* p = out.data();
        auto put16 = [](Byte* at, uint32_t v) {
            at[0] = Byte(v);
            at[1] = Byte(v >> 8);
        };
        auto put32 = [](Byte* at, uint32_t v) {
            for (int i = 0; i < 4; ++i)
                at[i] = Byte(v >> (8 * i));
        };
        p[0] = 'B';
        p[1] = 'M';
        put32(p + 2, uint32_t(out.size()));
        put32(p + 10, 14 + 40);
        put32(p + 14, 40);
        put32(p + 18, uint32_t(img.Width));
        put32(p + 22, uint32_t(img.Height));
        put16(p + 26, 1);
        put16(p + 28, uint32_t(bits));
        put32(p + 34, uint32_t(imageSize));
        put32(p + 38, 3780); // 96 pixels per inch
        put32(p + 42, 3780);
        for (Integer y = 0; y < img.Height; ++y) {
            Byte* row = p + 54 + size_t(img.Height - 1 - y) * stride;
            const uint32_t* in = img.Row(y);
            if (bits == 32) {
                // On a little-endian machine the pixels already lie in memory as blue, green, red,
                // alpha, the order of the file.
                std::memcpy(row, in, size_t(img.Width) * 4);
                continue;
            }
            for (Integer x = 0; x < img.Width; ++x) {
                row[x * 3] = Byte(in[x]);
                row[x * 3 + 1] = Byte(in[x] >> 8);
                row[x * 3 + 2] = Byte(in[x] >> 16);
            }
        }
        return out;
    }
};

} // namespace

namespace detail {

const TImageCodec& BmpCodec()
{
    // Built on first use and kept until exit, so the pointer that ImageCodecs stores stays valid.
    static const TBmpCodec codec;
    return codec;
}

} // namespace detail
