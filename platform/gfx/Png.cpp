// PNG through libpng: any PNG reads as 8-bit BGRA (16-bit samples scaled,
// gamma chunks ignored); pictures with alpha or a transparent colour keep it.
// Written as 8-bit RGBA when the picture has alpha, else RGB.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/gfx/Codecs.h"
#include "platform/gfx/GdiLimits.h"

using namespace detail;

namespace {

constexpr const char16_t* kPngKind = u"PNG";
constexpr Byte kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// libpng reports errors through OnError, which must not return: it jumps
// back to the setjmp of the running call. All state lives on the heap and
// nothing with a destructor is made on the stack after setjmp, so the jump
// skips no destructor and reads no changed local.
struct TPngDecoder {
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    std::span<const Byte> Data;
    size_t Position = 0;
    char Message[200] = "read error";
    ~TPngDecoder()
    {
        if (Png)
            png_destroy_read_struct(&Png, Info ? &Info : nullptr, nullptr);
    }
};

void OnError(png_structp png, png_const_charp message)
{
    auto* d = static_cast<TPngDecoder*>(png_get_error_ptr(png));
    std::snprintf(d->Message, sizeof d->Message, "%s", message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void ReadBytes(png_structp png, png_bytep buffer, size_t count)
{
    auto* d = static_cast<TPngDecoder*>(png_get_io_ptr(png));
    if (count > d->Data.size() - d->Position)
        png_error(png, "data is truncated");
    std::memcpy(buffer, d->Data.data() + d->Position, count);
    d->Position += count;
}

// The simplified interface of libpng, for writing.
struct TPngImage {
    png_image Image;
    TPngImage()
    {
        std::memset(&Image, 0, sizeof Image);
        Image.version = PNG_IMAGE_VERSION;
    }
    ~TPngImage() { png_image_free(&Image); }
    [[noreturn]] void Fail() const { RaiseInvalidGraphic(kPngKind, Utf8ToString(Image.message).c_str()); }
};

class TPngCodec : public TImageCodec {
public:
    const char16_t* MimeType() const override { return u"image/png"; }

    bool Matches(std::span<const Byte> data) const override
    {
        return data.size() >= 8 && std::memcmp(data.data(), kSignature, 8) == 0;
    }

    TImageData Decode(std::span<const Byte> data) const override
    {
        const auto d = std::make_unique<TPngDecoder>();
        const auto img = std::make_unique<TImageData>();
        d->Data = data;
        d->Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, d.get(), OnError, OnWarning);
        if (!d->Png)
            throw EOutOfMemory(SOutOfMemory);
        d->Info = png_create_info_struct(d->Png);
        if (!d->Info)
            throw EOutOfMemory(SOutOfMemory);
        if (setjmp(png_jmpbuf(d->Png)))
            RaiseInvalidGraphic(kPngKind, Utf8ToString(d->Message).c_str());
        png_set_read_fn(d->Png, d.get(), ReadBytes);
        png_set_user_limits(d->Png, kMaxImageSide, kMaxImageSide);
        // Only tRNS of the ancillary chunks is used. libpng reads the others
        // whole into memory, so a forged length would make it allocate up to
        // 2 GB; skipped chunks are read through and dropped instead.
        png_set_keep_unknown_chunks(d->Png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
        png_read_info(d->Png, d->Info);
        png_uint_32 width = 0, height = 0;
        int depth = 0, color = 0, interlace = 0;
        png_get_IHDR(d->Png, d->Info, &width, &height, &depth, &color, &interlace, nullptr, nullptr);
        img->HasAlpha = (color & PNG_COLOR_MASK_ALPHA) || png_get_valid(d->Png, d->Info, PNG_INFO_tRNS);
        img->BitCount = img->HasAlpha ? 32 : 24;
        img->SetSize(Integer(width), Integer(height));
        if (color == PNG_COLOR_TYPE_PALETTE)
            png_set_palette_to_rgb(d->Png);
        if (!(color & PNG_COLOR_MASK_COLOR)) {
            if (depth < 8)
                png_set_expand_gray_1_2_4_to_8(d->Png);
            png_set_gray_to_rgb(d->Png);
        }
        if (png_get_valid(d->Png, d->Info, PNG_INFO_tRNS))
            png_set_tRNS_to_alpha(d->Png);
        if (depth == 16)
            png_set_scale_16(d->Png);
        png_set_bgr(d->Png);
        if (!img->HasAlpha)
            png_set_filler(d->Png, 0xFF, PNG_FILLER_AFTER);
        int passes = png_set_interlace_handling(d->Png);
        png_read_update_info(d->Png, d->Info);
        if (png_get_rowbytes(d->Png, d->Info) != size_t(img->Width) * 4)
            RaiseInvalidGraphic(kPngKind, u"unsupported pixel format");
        for (int pass = 0; pass < passes; ++pass)
            for (Integer y = 0; y < img->Height; ++y)
                png_read_row(d->Png, reinterpret_cast<png_bytep>(img->Row(y)), nullptr);
        return std::move(*img);
    }

    TBytes Encode(const TImageData& img) const override
    {
        if (img.Width <= 0 || img.Height <= 0 || img.Pixels.size() != size_t(img.Width) * size_t(img.Height))
            throw EInvalidGraphic(u"Invalid image size");
        TPngImage png;
        png.Image.width = png_uint_32(img.Width);
        png.Image.height = png_uint_32(img.Height);
        std::vector<Byte> rgb; // without alpha the rows are packed to 3 bytes
        const void* rows = img.Pixels.data();
        png_int_32 stride = png_int_32(img.Width * 4);
        if (img.HasAlpha) {
            png.Image.format = PNG_FORMAT_BGRA;
        } else {
            png.Image.format = PNG_FORMAT_BGR;
            rgb.resize(img.Pixels.size() * 3);
            for (size_t i = 0; i < img.Pixels.size(); ++i) {
                rgb[i * 3] = Byte(img.Pixels[i]);
                rgb[i * 3 + 1] = Byte(img.Pixels[i] >> 8);
                rgb[i * 3 + 2] = Byte(img.Pixels[i] >> 16);
            }
            rows = rgb.data();
            stride = png_int_32(img.Width * 3);
        }
        png_alloc_size_t size = 0;
        if (!png_image_write_to_memory(&png.Image, nullptr, &size, 0, rows, stride, nullptr))
            png.Fail();
        TBytes out(size, 0);
        if (!png_image_write_to_memory(&png.Image, out.data(), &size, 0, rows, stride, nullptr))
            png.Fail();
        out.resize(size);
        return out;
    }
};

} // namespace

namespace detail {

const TImageCodec& PngCodec()
{
    static const TPngCodec codec;
    return codec;
}

} // namespace detail
