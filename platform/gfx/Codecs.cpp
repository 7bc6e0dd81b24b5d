/*
 * Routes pictures to and from the codecs. Reading picks the first codec whose signature matches
 * the data and then tags the result with its MIME type; writing looks the codec up by MIME type.
 * Both go through the one list that ImageCodecs holds. SetSize is where a picture gets its pixel
 * buffer, and it enforces the size caps before allocating.
 */
#include "platform/gfx/Codecs.h"

#include <algorithm>

#include "platform/gfx/GdiLimits.h"

namespace detail {

void RaiseInvalidGraphic(const char16_t* kind, const char16_t* reason)
{
    throw EInvalidGraphic(UnicodeString(u"Invalid ") + kind + u" image: " + reason);
}

} // namespace detail

void TImageData::SetSize(Integer width, Integer height)
{
    if (width <= 0 || height <= 0)
        throw EInvalidGraphic(u"Invalid image size");
    // Multiplied in 64 bits, so that a large width times height cannot wrap and slip under the
    // cap.
    if (width > kMaxImageSide || height > kMaxImageSide || Int64(width) * height > kMaxImagePixels)
        throw EInvalidGraphic(u"Image too large");
    Width = width;
    Height = height;
    Pixels.assign(size_t(width) * size_t(height), 0);
}

std::span<const TImageCodec* const> ImageCodecs()
{
    // The order matters: FindImageDecoder returns the first match.
    static const TImageCodec* const codecs[] = {&detail::PngCodec(), &detail::JpegCodec(), &detail::GifCodec(),
                                                &detail::BmpCodec(), &detail::IcoCodec()};
    return codecs;
}

const TImageCodec* FindImageCodec(std::u16string_view mimeType)
{
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    for (const TImageCodec* codec : ImageCodecs()) {
        std::u16string_view name(codec->MimeType());
        // Lengths are compared first because std::equal reads as many characters of mimeType as
        // name has.
        if (name.size() == mimeType.size() && std::equal(name.begin(), name.end(), mimeType.begin(),
                                                         [&](char16_t a, char16_t b) { return lower(a) == lower(b); }))
            return codec;
    }
    return nullptr;
}

const TImageCodec* FindImageDecoder(std::span<const Byte> data)
{
    for (const TImageCodec* codec : ImageCodecs())
        if (codec->Matches(data))
            return codec;
    return nullptr;
}

TImageData DecodeImage(std::span<const Byte> data)
{
    const TImageCodec* codec = FindImageDecoder(data);
    if (!codec)
        throw EInvalidGraphic(u"Unknown image format");
    TImageData img = codec->Decode(data);
    img.MimeType = codec->MimeType();
    return img;
}

TImageData DecodeImage(TStream* stream)
{
    // No file format packs pixels tighter than 1 bit; anything beyond that
    // bound is not an image we would decode anyway.
    constexpr Int64 maxBytes = kMaxImagePixels * 4;
    Int64 remaining = stream->Size() - stream->Position();
    if (remaining > maxBytes)
        throw EInvalidGraphic(u"Image too large");
    // A position beyond the end gives a negative remainder, which becomes an empty buffer.
    std::vector<Byte> bytes(size_t(std::max<Int64>(remaining, 0)));
    stream->ReadBuffer(bytes.data(), Int64(bytes.size()));
    return DecodeImage(std::span<const Byte>(bytes));
}

void EncodeImage(const TImageData& image, std::u16string_view mimeType, TStream* stream)
{
    const TImageCodec* codec = FindImageCodec(mimeType);
    if (!codec || !codec->CanEncode())
        throw EInvalidGraphic(u"No encoder for " + UnicodeString(mimeType));
    // Encoding finishes before anything is written, so an encoder that raises leaves the stream
    // untouched.
    TBytes bytes = codec->Encode(image);
    stream->WriteBuffer(bytes.data(), Int64(bytes.size()));
}
