// GDI+ bitmaps: pixel formats, locking, codecs and drawing.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <new>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Codecs.h"
#include "platform/gfx/GdiLimits.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/gfx/GdiPlusObjects.h"

using namespace detail;

namespace detail {

// Gives the pixel with its colour multiplied by its alpha, rounded to the nearest value. Straight
// 0x80FF0000 has alpha 128, so red becomes (255 * 128 + 127) / 255 = 128 and the result is
// 0x80800000.
uint32_t ToPremultiplied(uint32_t p, PixelFormat from)
{
    if (from == PixelFormat32bppPARGB)
        return p;
    // The top byte of an RGB pixel carries no meaning and may hold anything, so it is forced to
    // 255 before Cairo reads it as alpha.
    if (from == PixelFormat32bppRGB)
        return p | 0xFF000000;
    uint32_t a = p >> 24;
    if (a == 255)
        return p;
    auto mul = [&](int shift) { return ((((p >> shift) & 0xFF) * a + 127) / 255) << shift; };
    return (a << 24) | mul(16) | mul(8) | mul(0);
}

// Goes from one stored format to another by way of premultiplied, except where that would lose
// colour.
uint32_t Convert(uint32_t p, PixelFormat from, PixelFormat to)
{
    if (from == to)
        return p;
    // Through premultiplied, a clear red 0x00FF0000 would lose its colour and come out black;
    // taken directly it becomes 0xFFFF0000.
    if (to == PixelFormat32bppRGB && from == PixelFormat32bppARGB)
        return p | 0xFF000000; // the colour as it is, alpha dropped
    return FromPremultiplied(ToPremultiplied(p, from), to);
}

// Undoes ToPremultiplied: for 0x80800000 red is (128 * 255 + 64) / 128 = 255, giving 0x80FF0000.
// At low alpha the round trip loses colour steps.
uint32_t FromPremultiplied(uint32_t p, PixelFormat to)
{
    if (to == PixelFormat32bppPARGB)
        return p;
    uint32_t a = p >> 24;
    // Alpha 255 has nothing to undo, and alpha 0 would divide by zero, so both keep their colour
    // bytes as they are.
    if (a != 255 && a != 0) {
        auto div = [&](int shift) {
            // A channel larger than its alpha, which caller-written pixels can contain, would pass
            // 255 and spill into the next channel; hence the limit.
            return std::min<uint32_t>(255, (((p >> shift) & 0xFF) * 255 + a / 2) / a) << shift;
        };
        p = (a << 24) | div(16) | div(8) | div(0);
    }
    return to == PixelFormat32bppRGB ? p | 0xFF000000 : p;
}

} // namespace detail

namespace {

// All three formats take 4 bytes a pixel. The rest of the code relies on this when it addresses
// rows as uint32_t and counts a row as width * 4 bytes.
bool IsFormat(PixelFormat f)
{
    return f == PixelFormat32bppRGB || f == PixelFormat32bppARGB || f == PixelFormat32bppPARGB;
}

// One row of the codec table below. The text pointers are handed out uncopied by
// GdipGetImageEncoders, so they must stay valid for the whole run, as literals do.
struct TEncoder {
    const WideChar* Mime;
    CLSID Clsid;
    TGUID Format;
    const WideChar* Name;
    const WideChar* Description;
    const WideChar* Extensions;
};

// Mime ties a row to the codecs: it is compared with the type a decoded image reports and passed
// to EncodeImage on saving. The row order is the order in which callers see the encoders.
const TEncoder kEncoders[] = {
    {u"image/bmp", TGUID::FromText("{4F52564F-0002-4A9E-8C3B-000000000002}"), ImageFormatBMP, u"Built-in BMP Codec",
     u"BMP", u"*.BMP;*.DIB;*.RLE"},
    {u"image/jpeg", TGUID::FromText("{4F52564F-0002-4A9E-8C3B-000000000003}"), ImageFormatJPEG, u"Built-in JPEG Codec",
     u"JPEG", u"*.JPG;*.JPEG;*.JPE;*.JFIF"},
    {u"image/gif", TGUID::FromText("{4F52564F-0002-4A9E-8C3B-000000000004}"), ImageFormatGIF, u"Built-in GIF Codec",
     u"GIF", u"*.GIF"},
    {u"image/png", TGUID::FromText("{4F52564F-0002-4A9E-8C3B-000000000005}"), ImageFormatPNG, u"Built-in PNG Codec",
     u"PNG", u"*.PNG"},
};

// A type without a row in the table is reported as an icon, so a further format that is read but
// not written needs its own case here.
TGUID RawFormatOf(std::u16string_view mime)
{
    for (const TEncoder& e : kEncoders)
        if (mime == e.Mime)
            return e.Format;
    return ImageFormatIcon;
}

// Makes a bitmap that owns its pixels, for the calls below that create, decode or clone one.
// Nothing is stored in *bitmap when an argument is refused.
GpStatus NewBitmap(Integer width, Integer height, PixelFormat format, TGpBitmap** bitmap)
{
    // The product is taken in 64 bits because 32 bits can wrap: 65536 * 65536 would come out as 0
    // and pass the limit.
    if (!bitmap || width <= 0 || height <= 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide ||
        Int64(width) * height > kMaxSurfacePixels || !IsFormat(format))
        return InvalidParameter;
    return Guard([&] {
        *bitmap = new TGpBitmap(width, height, format);
        return Ok;
    });
}

} // namespace

// With scan0 the bitmap works on the caller's memory, which must outlive it. Without, it holds
// zeroed pixels of its own and the stride argument is replaced. Sizes are not checked here; the
// callers do that first.
TGpBitmap::TGpBitmap(Integer width, Integer height, PixelFormat format, Byte* scan0, Integer stride)
    : FWidth(width), FHeight(height), FStride(stride), FFormat(format), FScan0(scan0)
{
    if (!FScan0) {
        FOwned.assign(size_t(width) * size_t(height), 0);
        // FScan0 points into FOwned from here on, so FOwned must not be resized later.
        FScan0 = reinterpret_cast<Byte*>(FOwned.data());
        FStride = width * 4;
    }
}

// Gives a Cairo surface of the pixels, still owned by the bitmap. Premultiplied bitmaps are
// wrapped in place; the others are drawn from a converted copy, which is rebuilt when FVersion has
// moved past FCopyVersion.
cairo_surface_t* TGpBitmap::Surface()
{
    if (FFormat == PixelFormat32bppPARGB) {
        if (!FSurfaceOwner)
            FSurfaceOwner.reset(
                cairo_image_surface_create_for_data(FScan0, CAIRO_FORMAT_ARGB32, FWidth, FHeight, FStride));
        return FSurfaceOwner.get();
    }
    // The test for a missing surface makes the first call build the copy whatever the two counters
    // hold.
    if (FCopyVersion != FVersion || !FSurfaceOwner) {
        // The size is the same at each call, so after the first one the buffer stays where it is
        // and the surface made over it remains valid.
        FCopy.resize(size_t(FWidth) * size_t(FHeight));
        for (Integer y = 0; y < FHeight; ++y) {
            const uint32_t* in = Row(y);
            uint32_t* out = &FCopy[size_t(y) * size_t(FWidth)];
            for (Integer x = 0; x < FWidth; ++x)
                out[x] = ToPremultiplied(in[x], FFormat);
        }
        if (!FSurfaceOwner)
            FSurfaceOwner.reset(cairo_image_surface_create_for_data(reinterpret_cast<Byte*>(FCopy.data()),
                                                                    CAIRO_FORMAT_ARGB32, FWidth, FHeight, FWidth * 4));
        // The pixels were changed behind Cairo's back; it must be told, or it may go on using what
        // it derived from the old ones.
        cairo_surface_mark_dirty(FSurfaceOwner.get());
        FCopyVersion = FVersion;
    }
    return FSurfaceOwner.get();
}

// Brings premultiplied pixels, as drawn on the copy, back into the bitmap's own format. The stride
// is in bytes, which is why the row address is worked out on Byte pointers.
void TGpBitmap::StorePremultiplied(const uint32_t* pixels, Integer stride)
{
    for (Integer y = 0; y < FHeight; ++y) {
        const uint32_t* in =
            reinterpret_cast<const uint32_t*>(reinterpret_cast<const Byte*>(pixels) + size_t(y) * size_t(stride));
        uint32_t* out = Row(y);
        for (Integer x = 0; x < FWidth; ++x)
            out[x] = FromPremultiplied(in[x], FFormat);
    }
    // Both counters move together, so the next Surface() call does not convert the stored pixels
    // again over a copy that already matches.
    ++FVersion;
    FCopyVersion = FVersion; // the copy is what was drawn on
}

GpStatus GdipCreateBitmapFromScan0(Integer width, Integer height, Integer stride, PixelFormat format, Byte* scan0,
                                   GpBitmap** bitmap)
{
    // Without caller memory the stride is not used; the new bitmap sets its own.
    if (!scan0) {
        TGpBitmap* made = nullptr;
        GpStatus s = NewBitmap(width, height, format, &made);
        if (s == Ok)
            *bitmap = made;
        return s;
    }
    // Rows must hold the full width and start on a whole pixel: for a width of 10, strides of 40
    // and 44 pass while 36 and 42 do not. Negative strides, for bottom-up memory, are refused too.
    if (!bitmap || width <= 0 || height <= 0 || !IsFormat(format) || stride < width * 4 || stride % 4)
        return InvalidParameter;
    return Guard([&] {
        *bitmap = new TGpBitmap(width, height, format, scan0, stride);
        return Ok;
    });
}

// Copies the pixels, so the new bitmap does not depend on the handle afterwards. The palette is
// not read.
GpStatus GdipCreateBitmapFromHBITMAP(HBITMAP hbm, HPALETTE, GpBitmap** bitmap)
{
    auto src = Find<TGdiBitmap>(hbm);
    if (!src || !bitmap)
        return InvalidParameter;
    TGpBitmap* made = nullptr;
    GpStatus s = NewBitmap(src->Width, src->Height, PixelFormat32bppRGB, &made);
    if (s != Ok)
        return s;
    *bitmap = made;
    for (Integer y = 0; y < src->Height; ++y) {
        uint32_t* row = made->Row(y);
        ReadRow32(*src, 0, y, src->Width, row);
        // Sets the unused top byte to 255, so that a caller who locks the bitmap in its own RGB
        // format finds opaque pixels.
        for (Integer x = 0; x < src->Width; ++x)
            row[x] |= 0xFF000000;
    }
    return Ok;
}

GpStatus GdipCreateBitmapFromStream(TStream* stream, GpBitmap** bitmap)
{
    if (!stream || !bitmap)
        return InvalidParameter;
    // Exceptions from decoding end here and become status codes.
    try {
        TImageData img = DecodeImage(stream);
        TGpBitmap* made = nullptr;
        GpStatus s = NewBitmap(img.Width, img.Height, img.HasAlpha ? PixelFormat32bppARGB : PixelFormat32bppRGB, &made);
        if (s != Ok)
            return s;
        // Copied row by row, as both sides hold 4 bytes a pixel but each has its own way to find a
        // row.
        for (Integer y = 0; y < img.Height; ++y)
            std::memcpy(made->Row(y), img.Row(y), size_t(img.Width) * 4);
        made->RawFormat = RawFormatOf(img.MimeType);
        *bitmap = made;
        return Ok;
    } catch (const EInvalidGraphic& e) {
        // The message text is all that tells unknown data from a damaged image here. It must stay
        // equal to the text raised by the decoder, or callers get GenericError instead.
        return e.Message() == u"Unknown image format" ? UnknownImageFormat : GenericError;
    } catch (const std::bad_alloc&) {
        return OutOfMemory;
    } catch (...) {
        return GenericError;
    }
}

GpStatus GdipDisposeImage(GpImage* image)
{
    delete image;
    return image ? Ok : InvalidParameter;
}

// The clone owns its pixels even when the source lies over caller memory. Rows are copied singly
// because the source's stride may be wider than width * 4. A lock on the source does not carry
// over.
GpStatus GdipCloneImage(GpImage* image, GpImage** clone)
{
    auto* bmp = BitmapOf(image);
    if (!bmp || !clone)
        return InvalidParameter;
    TGpBitmap* copy = nullptr;
    GpStatus s = NewBitmap(bmp->Width(), bmp->Height(), bmp->Format(), &copy);
    if (s != Ok)
        return s;
    for (Integer y = 0; y < bmp->Height(); ++y)
        std::memcpy(copy->Row(y), bmp->Row(y), size_t(bmp->Width()) * 4);
    copy->RawFormat = bmp->RawFormat;
    *clone = copy;
    return Ok;
}

namespace {

// The shared check of the getters below. They pass their output pointers as ready, so f runs with
// both the bitmap and the pointers present and may write through them.
template <class F>
GpStatus WithBitmap(GpImage* image, bool ready, F&& f)
{
    auto* bmp = BitmapOf(image);
    if (!bmp || !ready)
        return InvalidParameter;
    return f(*bmp);
}

// Whether a drawing scaled by the factor K (source pixels a destination
// pixel), with source positions shifted by AShift as in the drawing below,
// meets a source pixel's centre at each destination pixel's centre: the
// centre of destination pixel x (x + 0.5) lands on K * x + K / 2 +
// AShift * (1 - K), which is a centre when K is whole and that less 0.5
// is whole.
bool SamplesAtPixelCentres(double K, double AShift)
{
    // Enlargements (K below 1) and mirrored drawings (K negative) are turned away here, as are
    // broken ratios such as 1.5.
    if (K < 1 || K != std::floor(K))
        return false;
    // With AShift 0.5 each whole K gives 0 and passes. With AShift 0 only odd ones do: K = 3 gives
    // 1, the middle of three pixels, while K = 2 gives 0.5, the edge between two.
    const double offset = K / 2 + AShift * (1 - K) - 0.5;
    return offset == std::floor(offset);
}

// Source pixels taken whole: every Fx-th column and Fy-th row from (SrcX,
// SrcY), each the one whose centre the destination pixel's centre meets.
struct TWholePixels {
    Integer SrcX, SrcY, Fx, Fy;
    bool HalfPixelCentres; // the centre is then the middle one of each step
};

// A source copy of whole pixels into the destination rectangle (user
// space), done by hand where the target allows it. False, drawing nothing,
// where it does not.
bool CopyWholePixels(cairo_t* cr, cairo_surface_t* source, const RECT& dst, const TWholePixels& copy)
{
    // The pixels are read directly as 32-bit premultiplied values, so another kind of surface is
    // refused. So is a bitmap drawn onto itself, where the loop could read pixels it has already
    // overwritten.
    if (cairo_surface_get_type(source) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(source) != CAIRO_FORMAT_ARGB32 || !cairo_image_surface_get_data(source) ||
        cairo_image_surface_get_data(source) == cairo_image_surface_get_data(cairo_get_target(cr)))
        return false;
    const TWholePixelTarget target(cr);
    if (!target.Valid())
        return false;
    // Cairo may still hold drawing back; it must reach memory before the pixels are read directly.
    cairo_surface_flush(source);
    // Cairo gives the stride in bytes; the pointer below steps in pixels of 4 bytes.
    const Integer inStride = cairo_image_surface_get_stride(source) / 4;
    const auto* in = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(source));
    const Integer fx = copy.Fx, fy = copy.Fy;
    // The first pixel to take within each step: for fx = 3 that is column 1, the middle one, with
    // half-pixel centres, and column 0 otherwise.
    const Integer ox = copy.HalfPixelCentres ? (fx - 1) / 2 : 0, oy = copy.HalfPixelCentres ? (fy - 1) / 2 : 0;
    target.ForEachPart(dst, [&](Integer left, Integer top, Integer right, Integer bottom) {
        const Integer n = right - left;
        for (Integer y = top; y < bottom; ++y) {
            // A part may begin inside dst, so the source position is counted from dst's corner.
            // With SrcX = 10, fx = 2, ox = 0 and left 3 pixels into dst, reading starts at column
            // 10 + 3 * 2 = 16.
            const uint32_t* from = in + size_t(copy.SrcY + (y - dst.top) * fy + oy) * size_t(inStride) + copy.SrcX +
                                   (left - dst.left) * fx + ox;
            uint32_t* to = target.At(left, y);
            if (fx == 1)
                std::memcpy(to, from, size_t(n) * 4);
            else if (fx == 2) // the usual zoom; a constant step lets the loop vectorise
                for (Integer x = 0; x < n; ++x)
                    to[x] = from[2 * x];
            else
                for (Integer x = 0; x < n; ++x)
                    to[x] = from[x * fx];
        }
    });
    target.Written();
    return true;
}

} // namespace

GpStatus GdipGetImageWidth(GpImage* image, UINT* width)
{
    return WithBitmap(image, width, [&](TGpBitmap& b) {
        *width = UINT(b.Width());
        return Ok;
    });
}

GpStatus GdipGetImageHeight(GpImage* image, UINT* height)
{
    return WithBitmap(image, height, [&](TGpBitmap& b) {
        *height = UINT(b.Height());
        return Ok;
    });
}

GpStatus GdipGetImageDimension(GpImage* image, REAL* width, REAL* height)
{
    return WithBitmap(image, width && height, [&](TGpBitmap& b) {
        *width = REAL(b.Width());
        *height = REAL(b.Height());
        return Ok;
    });
}

GpStatus GdipGetImagePixelFormat(GpImage* image, PixelFormat* format)
{
    return WithBitmap(image, format, [&](TGpBitmap& b) {
        *format = b.Format();
        return Ok;
    });
}

GpStatus GdipGetImageRawFormat(GpImage* image, TGUID* format)
{
    return WithBitmap(image, format, [&](TGpBitmap& b) {
        *format = b.RawFormat;
        return Ok;
    });
}

// A lock in the bitmap's own format hands out its pixels directly, with the bitmap's stride;
// another format gets a converted buffer. One lock is held at a time, as the bitmap has a single
// LockBuffer and LockRect.
GpStatus GdipBitmapLockBits(GpBitmap* image, const GpRect* rect, UINT flags, PixelFormat format, BitmapData* data)
{
    TGpBitmap* bitmap = BitmapOf(image);

    // The caller must ask for reading, writing or both, and cannot supply a buffer of its own.
    if (!bitmap || !data || !IsFormat(format) || (flags & ImageLockModeUserInputBuf) ||
        !(flags & (ImageLockModeRead | ImageLockModeWrite)))
        return InvalidParameter;
    GpRect r = rect ? *rect : GpRect{0, 0, bitmap->Width(), bitmap->Height()};
    if (r.X < 0 || r.Y < 0 || r.Width <= 0 || r.Height <= 0 || r.X + r.Width > bitmap->Width() ||
        r.Y + r.Height > bitmap->Height())
        return InvalidParameter;
    if (bitmap->Locked)
        return WrongState;
    return Guard([&] {
        data->Width = UINT(r.Width);
        data->Height = UINT(r.Height);
        data->PixelFormat = format;
        // Unlocking reads the flags back from here and the format from PixelFormat, so the caller
        // must return the same data with both fields unchanged.
        data->Reserved = flags;
        if (format == bitmap->Format()) {
            data->Stride = bitmap->Stride();
            data->Scan0 = bitmap->Row(r.Y) + r.X;
            // An empty buffer is the sign, when unlocking, that the caller worked on the bitmap
            // itself and nothing needs copying back.
            bitmap->LockBuffer.clear();
        } else {
            // Another format: a converted copy, written back on unlock.
            bitmap->LockBuffer.resize(size_t(r.Width) * size_t(r.Height));
            // Filled for write-only locks as well, since unlocking writes the whole rectangle
            // back, including pixels the caller left alone.
            for (Integer y = 0; y < r.Height; ++y) {
                const uint32_t* in = bitmap->Row(r.Y + y) + r.X;
                uint32_t* out = &bitmap->LockBuffer[size_t(y) * size_t(r.Width)];
                for (Integer x = 0; x < r.Width; ++x)
                    out[x] = Convert(in[x], bitmap->Format(), format);
            }
            data->Stride = r.Width * 4;
            data->Scan0 = bitmap->LockBuffer.data();
        }
        // Set after the buffer has been allocated, so that a failed allocation leaves the bitmap
        // unlocked.
        bitmap->Locked = true;
        bitmap->LockRect = r;
        return Ok;
    });
}

GpStatus GdipBitmapUnlockBits(GpBitmap* image, BitmapData* data)
{
    TGpBitmap* bitmap = BitmapOf(image);

    if (!bitmap || !data)
        return InvalidParameter;
    if (!bitmap->Locked)
        return WrongState;
    const GpRect& r = bitmap->LockRect;
    // A read-only lock drops its converted buffer, and with it whatever the caller wrote there.
    if ((data->Reserved & ImageLockModeWrite) && !bitmap->LockBuffer.empty()) {
        for (Integer y = 0; y < r.Height; ++y) {
            const uint32_t* in = &bitmap->LockBuffer[size_t(y) * size_t(r.Width)];
            uint32_t* out = bitmap->Row(r.Y + y) + r.X;
            for (Integer x = 0; x < r.Width; ++x)
                out[x] = Convert(in[x], data->PixelFormat, bitmap->Format());
        }
    }
    // Direct locks are reported too: the caller may have changed the pixels in place, and a
    // converted drawing copy would then be out of date.
    if (data->Reserved & ImageLockModeWrite)
        bitmap->Changed();
    bitmap->LockBuffer.clear();
    bitmap->Locked = false;
    return Ok;
}

// Answers in straight alpha whatever the format. A premultiplied bitmap may not return what was
// set: 0x01640000 is stored with red (100 * 1 + 127) / 255 = 0 and reads back as 0x01000000.
GpStatus GdipBitmapGetPixel(GpBitmap* image, Integer x, Integer y, ARGB* color)
{
    TGpBitmap* bitmap = BitmapOf(image);

    if (!bitmap || !color || x < 0 || y < 0 || x >= bitmap->Width() || y >= bitmap->Height())
        return InvalidParameter;
    *color = Convert(bitmap->Row(y)[x], bitmap->Format(), PixelFormat32bppARGB);
    return Ok;
}

GpStatus GdipBitmapSetPixel(GpBitmap* image, Integer x, Integer y, ARGB color)
{
    TGpBitmap* bitmap = BitmapOf(image);

    if (!bitmap || x < 0 || y < 0 || x >= bitmap->Width() || y >= bitmap->Height())
        return InvalidParameter;
    bitmap->Row(y)[x] = Convert(color, PixelFormat32bppARGB, bitmap->Format());
    // Without this, Surface() would go on using the copy converted before the pixel was set.
    bitmap->Changed();
    return Ok;
}

GpStatus GdipCreateHBITMAPFromBitmap(GpBitmap* image, HBITMAP* hbm, ARGB background)
{
    TGpBitmap* bitmap = BitmapOf(image);

    if (!bitmap || !hbm)
        return InvalidParameter;
    BITMAPINFO info{};
    // The negative height asks for a top-down DIB, so its rows run in the bitmap's order. At 32
    // bits they need no padding, which lets out simply count upwards through all rows.
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), bitmap->Width(), -bitmap->Height(), 1, 32, BI_RGB};
    void* bits = nullptr;
    *hbm = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits);
    if (!*hbm)
        return OutOfMemory;
    // Premultiplied once, outside the loop. A fully clear background becomes 0, so the image then
    // keeps its own alpha.
    const uint32_t bg = ToPremultiplied(background, PixelFormat32bppARGB);
    auto* out = static_cast<uint32_t*>(bits);
    for (Integer y = 0; y < bitmap->Height(); ++y) {
        const uint32_t* in = bitmap->Row(y);
        for (Integer x = 0; x < bitmap->Width(); ++x) {
            // Source over background, alpha included: s + bg * (255 - alpha) / 255. Half-clear red
            // 0x80800000 over white has ia = 127, so red is 128 + 127 = 255, green and blue are
            // 127, and the result is 0xFFFF7F7F.
            uint32_t s = ToPremultiplied(in[x], bitmap->Format()), ia = 255 - (s >> 24), o = 0;
            for (int shift = 0; shift < 32; shift += 8)
                o |= std::min<uint32_t>(255, ((s >> shift) & 0xFF) + (((bg >> shift) & 0xFF) * ia + 127) / 255)
                     << shift;
            *out++ = o;
        }
    }
    return Ok;
}

// Called first, to learn how much to allocate for GdipGetImageEncoders; size is in bytes for the
// whole array.
GpStatus GdipGetImageEncodersSize(UINT* count, UINT* size)
{
    if (!count || !size)
        return InvalidParameter;
    *count = UINT(std::size(kEncoders));
    *size = UINT(sizeof(ImageCodecInfo) * std::size(kEncoders));
    return Ok;
}

GpStatus GdipGetImageEncoders(UINT count, UINT size, ImageCodecInfo* encoders)
{
    // The count must be exactly the one reported, while the memory may be larger than needed.
    if (!encoders || count != std::size(kEncoders) || size < sizeof(ImageCodecInfo) * count)
        return InvalidParameter;
    // Values go in the field order of ImageCodecInfo, which has the MIME type last, unlike
    // TEncoder. The strings are not copied, so the caller frees nothing but the array.
    for (const TEncoder& e : kEncoders)
        *encoders++ = ImageCodecInfo{e.Clsid, e.Format, e.Name, e.Description, e.Extensions, e.Mime};
    return Ok;
}

GpStatus GdipSaveImageToStream(GpImage* image, TStream* stream, const CLSID* encoder, const void*)
{
    auto* bmp = BitmapOf(image);
    if (!bmp || !stream || !encoder)
        return InvalidParameter;
    const TEncoder* found = nullptr;
    for (const TEncoder& e : kEncoders)
        if (e.Clsid == *encoder)
            found = &e;
    if (!found)
        return UnknownImageFormat;
    try {
        TImageData img;
        img.SetSize(bmp->Width(), bmp->Height());
        // Both alpha formats are saved as 32-bit with transparency, RGB as 24-bit. The pixels are
        // passed on in straight alpha in each case, with 255 for RGB.
        img.HasAlpha = bmp->Format() != PixelFormat32bppRGB;
        img.BitCount = img.HasAlpha ? 32 : 24;
        for (Integer y = 0; y < img.Height; ++y) {
            const uint32_t* in = bmp->Row(y);
            uint32_t* out = img.Row(y);
            for (Integer x = 0; x < img.Width; ++x)
                out[x] = Convert(in[x], bmp->Format(), PixelFormat32bppARGB);
        }
        EncodeImage(img, found->Mime, stream);
        return Ok;
    } catch (const EStreamError&) {
        return Win32Error;
    } catch (const std::bad_alloc&) {
        return OutOfMemory;
    } catch (...) {
        return GenericError;
    }
}

GpStatus GdipCreateImageAttributes(GpImageAttributes** attributes)
{
    if (!attributes)
        return InvalidParameter;
    return Guard([&] {
        *attributes = new GpImageAttributes;
        return Ok;
    });
}

GpStatus GdipDisposeImageAttributes(GpImageAttributes* attributes)
{
    delete attributes;
    return attributes ? Ok : InvalidParameter;
}

// Reduces the matrix to the single factor Alpha that drawing uses. The adjust type, grey matrix
// and flags are not read, and a refused matrix leaves the earlier Alpha in place.
GpStatus GdipSetImageAttributesColorMatrix(GpImageAttributes* attributes, ColorAdjustType, BOOL enable,
                                           const ColorMatrix* matrix, const ColorMatrix*, ColorMatrixFlags)
{
    if (!attributes || (enable && !matrix))
        return InvalidParameter;
    // Switching off needs no matrix and returns to full opacity.
    if (!enable) {
        attributes->Alpha = 1.0;
        return Ok;
    }
    // Compared exactly: a matrix whose other entries are even slightly off the identity is refused
    // rather than drawn wrongly.
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            if ((i != 3 || j != 3) && matrix->m[i][j] != (i == j ? 1.0f : 0.0f))
                return NotImplemented;
    // Drawing takes factors from 0 to 1, so 1.5 counts as 1 and negative values as 0.
    attributes->Alpha = std::clamp(double(matrix->m[3][3]), 0.0, 1.0);
    return Ok;
}

GpStatus GdipDrawImageRectRectI(GpGraphics* g, GpImage* image, Integer dstX, Integer dstY, Integer dstWidth,
                                Integer dstHeight, Integer srcX, Integer srcY, Integer srcWidth, Integer srcHeight,
                                GpUnit unit, const GpImageAttributes* attributes, void*, void*)
{
    auto* bmp = BitmapOf(image);
    if (!g || !bmp || unit != UnitPixel)
        return InvalidParameter;
    // Empty rectangles succeed without drawing, and the divisions by the destination size below
    // never meet a zero.
    if (dstWidth == 0 || dstHeight == 0 || srcWidth == 0 || srcHeight == 0)
        return Ok;
    return Guard([&] {
        cairo_surface_t* surface = bmp->Surface();
        cairo_t* cr = g->Begin();
        // Source position of a destination point p: src + (p - dst) * scale,
        // shifted so that pixel centres meet where the offset mode puts them.
        const double kx = double(srcWidth) / dstWidth, ky = double(srcHeight) / dstHeight;
        const double shift = g->HalfPixelCentres() ? 0 : 0.5;
        cairo_filter_t filter = CAIRO_FILTER_BILINEAR;
        // At scale 1 the shift * (1 - k) terms below vanish, so pixels fall on pixels. A mirrored
        // drawing has a ratio of -1 and does not qualify.
        if (kx == 1 && ky == 1)
            filter = CAIRO_FILTER_NEAREST;
        else if (g->Interpolation == InterpolationModeNearestNeighbor)
            filter = CAIRO_FILTER_NEAREST;
        else if (g->Interpolation == InterpolationModeHighQualityBicubic)
            filter = CAIRO_FILTER_BEST;
        else if (g->Interpolation == InterpolationModeBicubic || g->Interpolation == InterpolationModeHighQualityBilinear)
            filter = CAIRO_FILTER_GOOD;
        // Bilinear sampling that meets every source pixel it samples at its
        // centre takes that pixel alone: nearest sampling gives the same.
        const bool atCentres = SamplesAtPixelCentres(kx, shift) && SamplesAtPixelCentres(ky, shift);
        if (filter == CAIRO_FILTER_BILINEAR && atCentres)
            filter = CAIRO_FILTER_NEAREST;
        const double alpha = attributes ? attributes->Alpha : 1.0;
        // Such pixels replacing the target's, all from inside the source:
        // a copy.
        if (filter == CAIRO_FILTER_NEAREST && atCentres && alpha == 1.0 &&
            g->Compositing == CompositingModeSourceCopy && dstWidth > 0 && dstHeight > 0 && srcX >= 0 && srcY >= 0 &&
            srcX + srcWidth <= bmp->Width() && srcY + srcHeight <= bmp->Height()) {
            // The integer divisions are exact: atCentres holds only when both ratios are whole and
            // at least 1, such as 200 / 100 = 2.
            const TWholePixels copy{srcX, srcY, srcWidth / dstWidth, srcHeight / dstHeight, g->HalfPixelCentres()};
            if (CopyWholePixels(cr, surface, RECT{dstX, dstY, dstX + dstWidth, dstY + dstHeight}, copy)) {
                // Begin() has already been called, so this early way out must call End() as well.
                g->End();
                return Ok;
            }
        }
        cairo_matrix_t m;
        // Cairo wants the map from destination to source. With srcX 0, dstX 10, kx 2 and shift
        // 0.5, the pixel centre 10.5 goes to 21 - 20 - 0.5 = 0.5, the centre of source pixel 0.
        // With shift 0 it goes to 1.0, between two pixels.
        cairo_matrix_init(&m, kx, 0, 0, ky, srcX - dstX * kx + shift * (1 - kx), srcY - dstY * ky + shift * (1 - ky));
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
        cairo_pattern_set_matrix(pattern, &m);
        cairo_pattern_set_filter(pattern, filter);
        cairo_set_source(cr, pattern);
        // The context holds its own reference to the pattern by now; this gives up ours.
        cairo_pattern_destroy(pattern);
        // Negative sizes mirror the image: dstX 100 with width -20 covers 80 to 100, while the
        // negative kx runs through the source backwards.
        cairo_rectangle(cr, std::min(dstX, dstX + dstWidth), std::min(dstY, dstY + dstHeight), std::abs(dstWidth),
                        std::abs(dstHeight));
        cairo_clip(cr);
        if (alpha < 1.0)
            cairo_paint_with_alpha(cr, alpha);
        else
            cairo_paint(cr);
        g->End();
        return Ok;
    });
}

GpStatus GdipDrawImageRectI(GpGraphics* g, GpImage* image, Integer x, Integer y, Integer width, Integer height)
{
    // Checked here because the size is needed for the call; the graphics is checked by the
    // function called.
    auto* bmp = BitmapOf(image);
    if (!bmp)
        return InvalidParameter;
    return GdipDrawImageRectRectI(g, image, x, y, width, height, 0, 0, bmp->Width(), bmp->Height(), UnitPixel, nullptr);
}

GpStatus GdipDrawImageI(GpGraphics* g, GpImage* image, Integer x, Integer y)
{
    auto* bmp = BitmapOf(image);
    if (!bmp)
        return InvalidParameter;
    // Passing the image's own size makes both ratios 1, which selects the exact copy.
    return GdipDrawImageRectI(g, image, x, y, bmp->Width(), bmp->Height());
}
