#include "platform/gfx/Blit.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/gfx/Paint.h"
#include "platform/gfx/Raster.h"

using namespace detail;

namespace {

struct TPixmanRef {
    pixman_image_t* P = nullptr;
    TPixmanRef() = default;
    explicit TPixmanRef(pixman_image_t* p) : P(p) {}
    TPixmanRef(const TPixmanRef&) = delete;
    TPixmanRef& operator=(TPixmanRef&& o) noexcept
    {
        std::swap(P, o.P);
        return *this;
    }
    ~TPixmanRef()
    {
        if (P)
            pixman_image_unref(P);
    }
};

// A 32-bit pixman image of a rectangle of a bitmap: the bitmap's own memory
// when it has 32 bits and may be used in place, else a copy of the rectangle.
// A view that is sampled gets an image of its own for its transform and
// filter; otherwise the bitmap's kept image serves.
// Pixel (x, y) of the bitmap is (x - Offset.x, y - Offset.y) of the image.
class TView {
public:
    TView(const TGdiBitmap& bmp, const RECT& box, bool copy, bool sampled = false)
    {
        if (bmp.BitCount == 32 && !copy) {
            if (sampled)
                FOwn = TPixmanRef(pixman_image_create_bits(PIXMAN_a8r8g8b8, bmp.Width, bmp.Height,
                                                           reinterpret_cast<uint32_t*>(bmp.Bits), bmp.Stride));
            FImage = sampled ? FOwn.P : bmp.PixmanImage();
            return;
        }
        FWidth = box.right - box.left;
        Integer h = box.bottom - box.top;
        Offset = POINT{box.left, box.top};
        FBuffer.resize(size_t(FWidth) * size_t(h));
        for (Integer y = 0; y < h; ++y)
            ReadRow32(bmp, box.left, box.top + y, FWidth, &FBuffer[size_t(y) * size_t(FWidth)]);
        FOwn = TPixmanRef(pixman_image_create_bits(PIXMAN_a8r8g8b8, FWidth, h, FBuffer.data(), FWidth * 4));
        FImage = FOwn.P;
    }

    pixman_image_t* Image() const { return FImage; }
    bool IsCopy() const { return !FBuffer.empty(); }
    // Writes the copied pixels inside area (bitmap pixels) back.
    void CommitTo(TGdiBitmap& bmp, const TPixRegion& area) const
    {
        for (const pixman_box32_t& b : area.Boxes())
            for (Integer y = b.y1; y < b.y2; ++y)
                WriteRow32(bmp, b.x1, y, b.x2 - b.x1,
                           &FBuffer[size_t(y - Offset.y) * size_t(FWidth) + size_t(b.x1 - Offset.x)]);
    }

    POINT Offset;

private:
    TPixmanRef FOwn;
    pixman_image_t* FImage = nullptr;
    std::vector<uint32_t> FBuffer;
    Integer FWidth = 0;
};

// One axis of a transfer: destination start and length, source start and
// length, and whether the axis is mirrored.
struct TAxis {
    int D, DLen, S, SLen;
    bool Flip = false;
};

// Windows extents: a negative extent runs from its start leftward, covering
// start + extent + 1 .. start.
void NormalizeExtent(int& start, int& len, bool& flip)
{
    if (len < 0) {
        start = start + len + 1;
        len = -len;
        flip = !flip;
    }
}

// Narrows the source to [lo, hi) and the destination with it; false when
// nothing is left.
bool ClampAxis(TAxis& a, int lo, int hi)
{
    int s0 = std::max(a.S, lo), s1 = std::min(a.S + a.SLen, hi);
    if (s0 >= s1)
        return false;
    if (s0 == a.S && s1 == a.S + a.SLen)
        return true;
    double k = double(a.DLen) / a.SLen;
    double f0 = a.Flip ? a.S + a.SLen - s1 : s0 - a.S;
    double f1 = a.Flip ? a.S + a.SLen - s0 : s1 - a.S;
    int d0 = a.D + int(std::lround(f0 * k)), d1 = a.D + int(std::lround(f1 * k));
    a = TAxis{d0, d1 - d0, s0, s1 - s0, a.Flip};
    return a.DLen > 0;
}

bool IsScaled(const TAxis& x, const TAxis& y)
{
    return x.DLen != x.SLen || y.DLen != y.SLen || x.Flip || y.Flip;
}

// Sets the transform and filter that map destination pixels of the transfer
// onto the source view. Destination pixel centres map linearly onto the
// source rectangle.
void SetSampling(pixman_image_t* src, const TView& view, const TAxis& x, const TAxis& y, bool halftone)
{
    double kx = double(x.SLen) / x.DLen, ky = double(y.SLen) / y.DLen;
    double tx = (x.Flip ? x.S + x.SLen : x.S) - view.Offset.x;
    double ty = (y.Flip ? y.S + y.SLen : y.S) - view.Offset.y;
    pixman_transform_t t;
    pixman_transform_init_identity(&t);
    t.matrix[0][0] = pixman_double_to_fixed(x.Flip ? -kx : kx);
    t.matrix[0][2] = pixman_double_to_fixed(tx);
    t.matrix[1][1] = pixman_double_to_fixed(y.Flip ? -ky : ky);
    t.matrix[1][2] = pixman_double_to_fixed(ty);
    pixman_image_set_transform(src, &t);
    pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
    if (!halftone) {
        pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
        return;
    }
    if (kx <= 1 && ky <= 1) {
        pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        return;
    }
    auto kernel = [](double k, pixman_kernel_t& reconstruct, pixman_kernel_t& sample) {
        reconstruct = k > 1 ? PIXMAN_KERNEL_IMPULSE : PIXMAN_KERNEL_LINEAR;
        sample = k > 1 ? PIXMAN_KERNEL_BOX : PIXMAN_KERNEL_IMPULSE;
        return pixman_double_to_fixed(std::max(k, 1.0));
    };
    pixman_kernel_t rx, ry, sx, sy;
    pixman_fixed_t fx = kernel(kx, rx, sx), fy = kernel(ky, ry, sy);
    int n = 0;
    pixman_fixed_t* params = pixman_filter_create_separable_convolution(&n, fx, fy, rx, ry, sx, sy, 4, 4);
    pixman_image_set_filter(src, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, n);
    std::free(params);
}

enum class TBlend { Copy, PerPixel, Constant };

// OVER of a premultiplied pixel, rounded as pixman rounds it: each byte of
// the destination scaled by the source's inverse alpha (t = d * ia + 128,
// (t + t / 256) / 256), then the source's byte added, saturating. The four
// bytes are worked in the 16-bit lanes of one 64-bit word.
uint32_t OverPixel(uint32_t s, uint32_t d)
{
    constexpr uint64_t lanes = 0x00FF00FF00FF00FFull;
    auto spread = [](uint32_t v) { return (uint64_t(v) | (uint64_t(v) << 24)) & lanes; };
    uint64_t t = spread(d) * (255 - (s >> 24)) + 0x0080008000800080ull;
    t = ((t + ((t >> 8) & lanes)) >> 8) & lanes;
    t += spread(s);
    t = (t | (0x0100010001000100ull - ((t >> 8) & lanes))) & lanes; // a sum past 255 stays 255
    return uint32_t(t | (t >> 24));
}

#if defined(__SSE2__)
// Four pixels of OverPixel; (t * 257) / 65536 equals (t + t / 256) / 256 for
// every t a product and its half can give.
__m128i OverPixels(__m128i s, __m128i d)
{
    const __m128i zero = _mm_setzero_si128();
    auto scaled = [&](__m128i d16, __m128i s16) {
        const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
        const __m128i t = _mm_add_epi16(_mm_mullo_epi16(d16, _mm_xor_si128(a, _mm_set1_epi16(0xFF))), _mm_set1_epi16(0x80));
        return _mm_mulhi_epu16(t, _mm_set1_epi16(0x0101));
    };
    const __m128i lo = scaled(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero));
    const __m128i hi = scaled(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero));
    return _mm_adds_epu8(_mm_packus_epi16(lo, hi), s);
}
#endif

// A blank source pixel leaves the destination as it is (d * 255 / 255 is d).
void OverRow(uint32_t* d, const uint32_t* s, Integer n)
{
    Integer i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= n; i += 4) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(sv, _mm_setzero_si128())) == 0xFFFF)
            continue;
        __m128i* at = reinterpret_cast<__m128i*>(d + i);
        _mm_storeu_si128(at, OverPixels(sv, _mm_loadu_si128(at)));
    }
#endif
    for (; i < n; ++i)
        if (s[i])
            d[i] = OverPixel(s[i], d[i]);
}

#if defined(__x86_64__)
// Eight pixels a step where the processor has the instructions, the rest as
// OverRow blends them; each 128-bit half is OverPixels.
__attribute__((target("avx2"))) void OverRowWide(uint32_t* d, const uint32_t* s, Integer n)
{
    const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi16(0xFF);
    const __m256i half = _mm256_set1_epi16(0x80), unit = _mm256_set1_epi16(0x0101);
    Integer i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        if (_mm256_testz_si256(sv, sv))
            continue;
        __m256i* at = reinterpret_cast<__m256i*>(d + i);
        const __m256i dv = _mm256_loadu_si256(at);
        const __m256i slo = _mm256_unpacklo_epi8(sv, zero), shi = _mm256_unpackhi_epi8(sv, zero);
        const __m256i alo = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(slo, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
        const __m256i ahi = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(shi, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
        const __m256i lo = _mm256_mulhi_epu16(
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(dv, zero), _mm256_xor_si256(alo, full)), half), unit);
        const __m256i hi = _mm256_mulhi_epu16(
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(dv, zero), _mm256_xor_si256(ahi, full)), half), unit);
        _mm256_storeu_si256(at, _mm256_adds_epu8(_mm256_packus_epi16(lo, hi), sv));
    }
    OverRow(d + i, s + i, n - i);
}
#endif

using TOverRow = void (*)(uint32_t* d, const uint32_t* s, Integer n);

TOverRow OverRowOfThisProcessor()
{
#if defined(__x86_64__)
    static const TOverRow row = __builtin_cpu_supports("avx2") ? OverRowWide : OverRow;
    return row;
#else
    return OverRow;
#endif
}

// A plain OVER of 32-bit pixels onto 32-bit pixels, one to one: small blends
// (a caption's ink) are mostly pixman's setup, so the rows are blended here.
void OverUnscaled(TGdiDC& dc, const TGdiBitmap& srcBmp, const TAxis& x, const TAxis& y)
{
    TGdiBitmap& dstBmp = *dc.S.Bitmap;
    const RECT d{x.D, y.D, x.D + x.DLen, y.D + y.DLen};
    const TOverRow over = OverRowOfThisProcessor();
    ForEachDrawBox(dc, d, [&](const pixman_box32_t& b) {
        for (Integer row = b.y1; row < b.y2; ++row)
            over(dstBmp.Row32(row) + b.x1, srcBmp.Row32(row - y.D + y.S) + (b.x1 - x.D + x.S), b.x2 - b.x1);
    });
}

// The transfer of source rectangle onto destination rectangle (both bitmap
// pixels, already normalized and clamped to the source bitmap).
void Transfer(TGdiDC& dc, const TGdiBitmap& srcBmp, const TAxis& x, const TAxis& y, TBlend blend, Byte alpha)
{
    TGdiBitmap& dstBmp = *dc.S.Bitmap;
    if (blend == TBlend::PerPixel && alpha == 255 && !IsScaled(x, y) && srcBmp.BitCount == 32 &&
        dstBmp.BitCount == 32 && &srcBmp != &dstBmp) {
        OverUnscaled(dc, srcBmp, x, y);
        return;
    }
    RECT d{x.D, y.D, x.D + x.DLen, y.D + y.DLen};
    TPixRegion area(dc.DrawRegion());
    area.Intersect(d);
    if (area.IsEmpty())
        return;
    bool scaled = IsScaled(x, y);
    bool halftone = scaled && dc.S.StretchMode == HALFTONE;
    RECT s{x.S, y.S, x.S + x.SLen, y.S + y.SLen};
    TView src(srcBmp, s, halftone || &srcBmp == &dstBmp, scaled);
    if (scaled)
        SetSampling(src.Image(), src, x, y, halftone);

    if (blend == TBlend::Constant) {
        // Every byte moves toward the source by the constant alpha: render the
        // source at the destination's size first, then mix.
        std::vector<uint32_t> pixels(size_t(x.DLen) * size_t(y.DLen));
        TPixmanRef tmp(pixman_image_create_bits(PIXMAN_a8r8g8b8, x.DLen, y.DLen, pixels.data(), x.DLen * 4));
        POINT so = scaled ? POINT{0, 0} : POINT{x.S - src.Offset.x, y.S - src.Offset.y};
        pixman_image_composite32(PIXMAN_OP_SRC, src.Image(), nullptr, tmp.P, so.x, so.y, 0, 0, 0, 0, x.DLen, y.DLen);
        const uint32_t a = alpha, ia = 255 - alpha;
        auto mul = [](uint32_t v, uint32_t k) {
            uint32_t t = v * k + 128;
            return (t + (t >> 8)) >> 8;
        };
        std::vector<uint32_t> row;
        for (const pixman_box32_t& b : area.Boxes()) {
            Integer n = b.x2 - b.x1;
            row.resize(size_t(n));
            for (Integer yy = b.y1; yy < b.y2; ++yy) {
                ReadRow32(dstBmp, b.x1, yy, n, row.data());
                const uint32_t* sp = &pixels[size_t(yy - y.D) * size_t(x.DLen) + size_t(b.x1 - x.D)];
                for (Integer i = 0; i < n; ++i) {
                    uint32_t sv = sp[i], dv = row[size_t(i)], out = 0;
                    for (int shift = 0; shift < 32; shift += 8)
                        out |= ((mul((sv >> shift) & 0xFF, a) + mul((dv >> shift) & 0xFF, ia)) & 0xFF) << shift;
                    row[size_t(i)] = out;
                }
                WriteRow32(dstBmp, b.x1, yy, n, row.data());
            }
        }
        return;
    }

    TView dst(dstBmp, d, dstBmp.BitCount != 32);
    TPixRegion clip(area);
    clip.Offset(-dst.Offset.x, -dst.Offset.y);
    pixman_image_set_clip_region32(dst.Image(), clip.Raw());
    TPixmanRef mask;
    if (blend == TBlend::PerPixel && alpha != 255) {
        pixman_color_t c{0, 0, 0, uint16_t(alpha * 257)};
        mask = TPixmanRef(pixman_image_create_solid_fill(&c));
    }
    POINT so = scaled ? POINT{0, 0} : POINT{x.S - src.Offset.x, y.S - src.Offset.y};
    pixman_image_composite32(blend == TBlend::Copy ? PIXMAN_OP_SRC : PIXMAN_OP_OVER, src.Image(), mask.P, dst.Image(),
                             so.x, so.y, 0, 0, x.D - dst.Offset.x, y.D - dst.Offset.y, x.DLen, y.DLen);
    if (dst.IsCopy())
        dst.CommitTo(dstBmp, area);
}

struct TBlitSetup {
    std::shared_ptr<TGdiDC> Dst, Src;
    TAxis X, Y;
};

// Resolves the DCs and maps both rectangles to bitmap pixels.
bool Setup(TBlitSetup& b, HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh)
{
    b.Dst = Find<TGdiDC>(dst);
    b.Src = Find<TGdiDC>(src);
    if (!b.Dst || !b.Src)
        return false;
    b.X = TAxis{b.Dst->DevX(x), w, b.Src->DevX(sx), sw};
    b.Y = TAxis{b.Dst->DevY(y), h, b.Src->DevY(sy), sh};
    return true;
}

} // namespace

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop)
{
    if (rop != SRCCOPY)
        return PatBlt(dst, x, y, width, height, rop);
    return StretchBlt(dst, x, y, width, height, src, srcX, srcY, width, height, rop);
}

BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth, int srcHeight,
                DWORD rop)
{
    if (rop != SRCCOPY)
        return PatBlt(dst, x, y, width, height, rop);
    TBlitSetup b;
    if (!Setup(b, dst, x, y, width, height, src, srcX, srcY, srcWidth, srcHeight))
        return false;
    if (b.X.DLen == 0 || b.Y.DLen == 0 || b.X.SLen == 0 || b.Y.SLen == 0)
        return true;
    NormalizeExtent(b.X.D, b.X.DLen, b.X.Flip);
    NormalizeExtent(b.X.S, b.X.SLen, b.X.Flip);
    NormalizeExtent(b.Y.D, b.Y.DLen, b.Y.Flip);
    NormalizeExtent(b.Y.S, b.Y.SLen, b.Y.Flip);
    const TGdiBitmap& srcBmp = *b.Src->S.Bitmap;
    if (ClampAxis(b.X, 0, srcBmp.Width) && ClampAxis(b.Y, 0, srcBmp.Height))
        Transfer(*b.Dst, srcBmp, b.X, b.Y, TBlend::Copy, 255);
    return true;
}

BOOL AlphaBlend(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth, int srcHeight,
                BLENDFUNCTION blend)
{
    TBlitSetup b;
    if (blend.BlendOp != AC_SRC_OVER || !Setup(b, dst, x, y, width, height, src, srcX, srcY, srcWidth, srcHeight))
        return false;
    if (width < 0 || height < 0 || srcWidth < 0 || srcHeight < 0)
        return false;
    const TGdiBitmap& srcBmp = *b.Src->S.Bitmap;
    if (b.X.S < 0 || b.Y.S < 0 || b.X.S + b.X.SLen > srcBmp.Width || b.Y.S + b.Y.SLen > srcBmp.Height)
        return false;
    if (width == 0 || height == 0 || srcWidth == 0 || srcHeight == 0)
        return true;
    if (blend.AlphaFormat & AC_SRC_ALPHA)
        Transfer(*b.Dst, srcBmp, b.X, b.Y, TBlend::PerPixel, blend.SourceConstantAlpha);
    else
        Transfer(*b.Dst, srcBmp, b.X, b.Y, TBlend::Constant, blend.SourceConstantAlpha);
    return true;
}
