// Icons and cursors (read only): the largest picture of the file, the one
// with most bits per pixel among equals. Pictures are DIBs with an AND mask or
// embedded PNGs.
#include "platform/gfx/Codecs.h"

using namespace detail;

namespace {

constexpr const char16_t* kIconKind = u"icon";

class TIcoCodec : public TImageCodec {
public:
    const char16_t* MimeType() const override { return u"image/x-icon"; }

    bool Matches(std::span<const Byte> data) const override
    {
        // The six header bytes are a zero word, a type of 1 (icon) or 2 (cursor), and the number
        // of pictures, which must not be zero.
        return data.size() >= 6 && Le16(data.data()) == 0 &&
               (Le16(data.data() + 2) == 1 || Le16(data.data() + 2) == 2) && Le16(data.data() + 4) > 0;
    }

    TImageData Decode(std::span<const Byte> data) const override
    {
        if (!Matches(data))
            RaiseInvalidGraphic(kIconKind, u"header is truncated");
        const size_t count = Le16(data.data() + 4);
        // Each directory entry takes 16 bytes after the 6-byte header; a 16-bit count cannot
        // overflow this sum.
        if (6 + count * 16 > data.size())
            RaiseInvalidGraphic(kIconKind, u"directory is truncated");
        // The value count is no valid index, so it stands for "nothing chosen yet".
        size_t best = count;
        uint64_t bestScore = 0;
        for (size_t i = 0; i < count; ++i) {
            const Byte* e = data.data() + 6 + i * 16;
            uint32_t size = Le32(e + 8), offset = Le32(e + 12);
            // Subtracting from the data size, after checking the offset, cannot wrap as offset +
            // size could. A bad entry is skipped, so the other pictures can still be used.
            if (offset > data.size() || size > data.size() - offset || size < 8)
                continue;
            // A side is stored in one byte, where 0 means 256.
            uint64_t w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256;
            // The area sits above the low eight bits, so depth decides only between equal areas:
            // 32 x 32 at 32 bits scores 1024 * 256 + 32 = 262176. On a full tie the earlier entry
            // stays.
            uint64_t score = (w * h << 8) | std::min<uint32_t>(Le16(e + 6), 255);
            if (best == count || score > bestScore) {
                best = i;
                bestScore = score;
            }
        }
        if (best == count)
            RaiseInvalidGraphic(kIconKind, u"no picture inside the file");
        const Byte* e = data.data() + 6 + best * 16;
        std::span<const Byte> picture = data.subspan(Le32(e + 12), Le32(e + 8));
        if (PngCodec().Matches(picture)) {
            TImageData img = PngCodec().Decode(picture);
            img.HasAlpha = true;
            return img;
        }
        return DecodeDib(picture, 0, true);
    }

    bool CanEncode() const override { return false; }

    TBytes Encode(const TImageData&) const override { throw ENotSupportedException(u"Icons cannot be written"); }
};

} // namespace

namespace detail {

const TImageCodec& IcoCodec()
{
    static const TIcoCodec codec;
    return codec;
}

} // namespace detail
