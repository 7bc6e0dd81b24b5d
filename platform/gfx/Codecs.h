#pragma once
// Image codecs behind one registry keyed by MIME type: PNG, JPEG, GIF (first
// frame read; written with a fixed palette when the picture has more than 255
// colours), BMP and ICO (read only).
//
// Decoders check every size against the bytes that remain before they
// allocate, cap dimensions (GdiLimits.h), and raise EInvalidGraphic naming
// what is wrong; they never read outside the data.
#include <span>
#include <vector>

#include "platform/classes/Stream.h"
#include "platform/rtl/Exceptions.h"

DECLARE_EXCEPTION(EInvalidGraphic, Exception);

// A decoded picture: BGRA with straight (not premultiplied) alpha, rows
// top-down, Width x Height pixels.
struct TImageData {
    Integer Width = 0;
    Integer Height = 0;
    std::vector<uint32_t> Pixels;
    // The file carries transparency (an alpha channel or a transparent colour);
    // without it every alpha byte is 255.
    bool HasAlpha = false;
    // Bits per pixel of the file's own pixels (1 to 32). The BMP encoder
    // writes 32 bits for 32 and 24 bits otherwise.
    Integer BitCount = 32;
    // The format it was read from (DecodeImage sets it).
    const char16_t* MimeType = nullptr;

    // Raises EInvalidGraphic for sizes outside the caps.
    void SetSize(Integer width, Integer height);
    uint32_t* Row(Integer y) { return Pixels.data() + size_t(y) * size_t(Width); }
    const uint32_t* Row(Integer y) const { return Pixels.data() + size_t(y) * size_t(Width); }
};

class TImageCodec {
public:
    virtual ~TImageCodec() = default;
    // "image/png"; registry look-ups ignore case.
    virtual const char16_t* MimeType() const = 0;
    // Whether data (its first bytes are enough) carries this codec's signature.
    virtual bool Matches(std::span<const Byte> data) const = 0;
    virtual TImageData Decode(std::span<const Byte> data) const = 0;
    virtual bool CanEncode() const { return true; }
    // Raises ENotSupportedException for codecs that cannot encode.
    virtual TBytes Encode(const TImageData& image) const = 0;
};

// In the order PNG, JPEG, GIF, BMP, ICO.
std::span<const TImageCodec* const> ImageCodecs();
const TImageCodec* FindImageCodec(std::u16string_view mimeType);
// The codec whose signature the data carries; nullptr when none does.
const TImageCodec* FindImageDecoder(std::span<const Byte> data);

// Decodes with the codec that the signature names; raises EInvalidGraphic
// "Unknown image format" when none does.
TImageData DecodeImage(std::span<const Byte> data);
// Reads the stream from its position to its end (at most the image cap).
TImageData DecodeImage(TStream* stream);
// Writes the image in the format of the MIME type; raises EInvalidGraphic
// "No encoder for <mime type>" when there is none.
void EncodeImage(const TImageData& image, std::u16string_view mimeType, TStream* stream);

namespace detail {
// Little-endian reads at an offset known to lie within the data.
inline uint16_t Le16(const Byte* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}
inline uint32_t Le32(const Byte* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
// Raises EInvalidGraphic "Invalid <kind> image: <reason>".
[[noreturn]] void RaiseInvalidGraphic(const char16_t* kind, const char16_t* reason);

const TImageCodec& PngCodec();
const TImageCodec& JpegCodec();
const TImageCodec& GifCodec();
const TImageCodec& BmpCodec();
const TImageCodec& IcoCodec();

// A DIB (a BITMAPINFOHEADER or core header, palette and pixels) as found in
// BMP files after the file header and in icons; data runs from the header to
// the end of the image. pixelOffset is where the pixels start (0: right after
// the palette). Icons carry an AND mask after the pixels and give twice the
// height in the header.
TImageData DecodeDib(std::span<const Byte> data, size_t pixelOffset, bool iconMask);
} // namespace detail
