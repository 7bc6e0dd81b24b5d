// JPEG through libjpeg-turbo: grey, YCbCr, RGB and (Adobe) CMYK pictures read
// as opaque BGRA; written as baseline YCbCr at quality 90.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <jpeglib.h>

#include "platform/gfx/Codecs.h"
#include "platform/gfx/GdiLimits.h"

using namespace detail;

namespace {

constexpr const char16_t* kJpegKind = u"JPEG";
// Progressive files can repeat scans without end; a real picture needs few.
constexpr int kMaxScans = 1000;

// libjpeg reports errors by calling error_exit, which must not return: it
// jumps back to the setjmp of the running call. All state lives on the heap
// and nothing with a destructor is made on the stack after setjmp, so the
// jump skips no destructor and reads no changed local.
struct TJpegErrors {
    // Must stay the first member: libjpeg hands back only a pointer to the manager, and the
    // callbacks cast it to TJpegErrors.
    jpeg_error_mgr Manager;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX] = {};
};

// Formats the message into the heap object before jumping, so that the code at setjmp can still
// read it and throw from there.
void OnError(j_common_ptr info)
{
    auto* errors = reinterpret_cast<TJpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->Message);
    std::longjmp(errors->Jump, 1);
}

// Replaces the default output, which prints to stderr. Warnings are dropped here and do not stop
// the decoding.
void OnMessage(j_common_ptr) {}

void InitErrors(TJpegErrors& errors)
{
    // Fills in the whole handler table, so the two replacements must come after it.
    jpeg_std_error(&errors.Manager);
    errors.Manager.error_exit = OnError;
    errors.Manager.output_message = OnMessage;
}

struct TJpegDecoder {
    jpeg_decompress_struct Info;
    TJpegErrors Errors;
    jpeg_progress_mgr Progress;
    std::vector<Byte> Row; // CMYK samples before conversion
    // Set only after the create call has returned; until then the destructor must not hand Info to
    // libjpeg.
    bool Created = false;
    ~TJpegDecoder()
    {
        if (Created)
            jpeg_destroy_decompress(&Info);
    }
};

// libjpeg calls this during its long loops. Scan 1001 ends the decoding through the same jump as a
// library error.
void OnProgress(j_common_ptr info)
{
    auto* d = reinterpret_cast<j_decompress_ptr>(info);
    if (d->is_decompressor && d->input_scan_number > kMaxScans) {
        auto* errors = reinterpret_cast<TJpegErrors*>(info->err);
        std::snprintf(errors->Message, sizeof errors->Message, "too many scans");
        std::longjmp(errors->Jump, 1);
    }
}

struct TJpegEncoder {
    jpeg_compress_struct Info;
    TJpegErrors Errors;
    // Allocated by jpeg_mem_dest with malloc, hence released with free, which accepts null when
    // nothing was allocated.
    unsigned char* Buffer = nullptr;
    unsigned long Size = 0;
    bool Created = false;
    ~TJpegEncoder()
    {
        if (Created)
            jpeg_destroy_compress(&Info);
        std::free(Buffer);
    }
};

class TJpegCodec : public TImageCodec {
public:
    const char16_t* MimeType() const override { return u"image/jpeg"; }

    bool Matches(std::span<const Byte> data) const override
    {
        // The start-of-image marker FF D8, then the FF that opens the next marker.
        return data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
    }

    TImageData Decode(std::span<const Byte> data) const override
    {
        const auto d = std::make_unique<TJpegDecoder>();
        const auto img = std::make_unique<TImageData>();
        jpeg_decompress_struct& info = d->Info;
        info.err = &d->Errors.Manager;
        // Handlers and jump target must be ready before the first libjpeg call, as the create call
        // can already report an error.
        InitErrors(d->Errors);
        if (setjmp(d->Errors.Jump))
            RaiseInvalidGraphic(kJpegKind, Utf8ToString(d->Errors.Message).c_str());
        // Clears the structure except for a few fields such as err, so the memory limit and
        // progress monitor have to be set afterwards.
        jpeg_create_decompress(&info);
        d->Created = true;
        info.mem->max_memory_to_use = 512L * 1024 * 1024;
        d->Progress.progress_monitor = OnProgress;
        info.progress = &d->Progress;
        jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
        jpeg_read_header(&info, TRUE);
        // Checked straight after the header, before SetSize allocates pixels for dimensions the
        // file merely claims. This throw starts in our own frame, so it crosses no libjpeg code.
        if (info.image_width > JDIMENSION(kMaxImageSide) || info.image_height > JDIMENSION(kMaxImageSide))
            throw EInvalidGraphic(u"Image too large");
        // libjpeg converts YCCK to CMYK but neither of them to RGB, so both come out as CMYK and
        // the loop below does the rest.
        const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
        info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
        img->SetSize(Integer(info.image_width), Integer(info.image_height));
        // Records the depth of the source, 8 for a single component and 24 otherwise; the rows in
        // memory are 32-bit either way.
        img->BitCount = info.num_components == 1 ? 8 : 24;
        jpeg_start_decompress(&info);
        d->Row.resize(cmyk ? size_t(info.output_width) * 4 : 0);
        while (info.output_scanline < info.output_height) {
            uint32_t* out = img->Row(Integer(info.output_scanline));
            // Ordinary pictures are decoded straight into the image row, with libjpeg writing
            // alpha 255; CMYK goes through the side buffer. Each read advances output_scanline,
            // which ends the loop.
            JSAMPROW rows[1] = {cmyk ? d->Row.data() : reinterpret_cast<JSAMPROW>(out)};
            jpeg_read_scanlines(&info, rows, 1);
            if (cmyk) // Adobe writes CMYK inverted: each byte is 255 - ink
                for (Integer x = 0; x < img->Width; ++x) {
                    const Byte* p = &d->Row[size_t(x) * 4];
                    // Since the samples are inverted, each colour is the product of its sample and
                    // the black sample, scaled back by 255 with rounding. A cyan sample of 200
                    // with black 128 gives (25600 + 127) / 255 = 100 for red; black 0 gives 0 in
                    // every channel.
                    uint32_t k = p[3];
                    auto channel = [&](uint32_t v) { return (v * k + 127) / 255; };
                    out[x] = 0xFF000000 | channel(p[2]) | (channel(p[1]) << 8) | (channel(p[0]) << 16);
                }
        }
        jpeg_finish_decompress(&info);
        return std::move(*img);
    }

    TBytes Encode(const TImageData& img) const override
    {
        // Rows are passed to libjpeg as raw pointers, so the pixel count must match the dimensions
        // or it would read past the end.
        if (img.Width <= 0 || img.Height <= 0 || img.Pixels.size() != size_t(img.Width) * size_t(img.Height))
            throw EInvalidGraphic(u"Invalid image size");
        const auto e = std::make_unique<TJpegEncoder>();
        jpeg_compress_struct& info = e->Info;
        info.err = &e->Errors.Manager;
        InitErrors(e->Errors);
        if (setjmp(e->Errors.Jump))
            throw EInvalidGraphic(u"JPEG encoding failed: " + Utf8ToString(e->Errors.Message));
        jpeg_create_compress(&info);
        e->Created = true;
        // With a null buffer libjpeg allocates one and enlarges it as needed. Buffer and Size hold
        // the final result only after jpeg_finish_compress.
        jpeg_mem_dest(&info, &e->Buffer, &e->Size);
        info.image_width = JDIMENSION(img.Width);
        info.image_height = JDIMENSION(img.Height);
        info.input_components = 4;
        // The fourth byte of each pixel is skipped, so alpha has no effect on the written picture.
        info.in_color_space = JCS_EXT_BGRX;
        // The defaults depend on in_color_space, which must be set first; the quality call then
        // replaces the default tables. Its TRUE keeps table entries within the 8 bits that
        // baseline allows.
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, 90, TRUE);
        jpeg_start_compress(&info, TRUE);
        while (info.next_scanline < info.image_height) {
            JSAMPROW rows[1] = {
                const_cast<JSAMPROW>(reinterpret_cast<const Byte*>(img.Row(Integer(info.next_scanline))))};
            jpeg_write_scanlines(&info, rows, 1);
        }
        jpeg_finish_compress(&info);
        // Copies the bytes out, since the encoder frees its buffer on return.
        return TBytes(e->Buffer, e->Buffer + e->Size);
    }
};

} // namespace

namespace detail {

const TImageCodec& JpegCodec()
{
    static const TJpegCodec codec;
    return codec;
}

} // namespace detail
