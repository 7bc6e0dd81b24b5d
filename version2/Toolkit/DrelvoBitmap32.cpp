/*
 * Holds a 32-bit picture with frames, margins and alpha, reads and writes it, and draws it blended
 * onto a device context. Drawing calls pass through DrawPass, which opens the mixer's buffer over
 * the target, lets DrawPart add one or more parts, and closes it again. DrawPart cuts a part by
 * the margins, CopyRect maps target pixels to source pixels, and PutRow blends or copies each row,
 * with vector steps where the processor has them. Whether the picture has alpha is found out on
 * first need, and that analysis may itself rewrite the alpha bytes.
 */
#include "version2/Toolkit/DrelvoBitmap32.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NumberText.h"
#include "version2/Toolkit/ORVOUtils.h"

namespace v2 {

IMPLEMENT_CLASS(TDrelvoBitmap32)

namespace {

// Five bytes without a closing zero, so they are compared and copied by size, not as a string.
constexpr char Signature[5] = {'b', 'm', 'p', '3', '2'};
constexpr Single Version = 1.0f;
constexpr Int64 HeaderSize = 40;

#pragma pack(push, 1)
// Read and written as raw bytes, so the layout is the file format: 5 + 4 + 3 + 12 + 16 = 40.
// Without the packing the compiler would insert padding before Version.
struct TBmp32Header {
    char Signature[5];
    Single Version;
    Byte HasAlpha;
    Byte FrameDirection;
    Byte StretchMode;
    Integer Width;
    Integer Height;
    Integer FrameCount;
    Integer Margins[4];
};
#pragma pack(pop)
static_assert(sizeof(TBmp32Header) == HeaderSize);

constexpr TMyPixel Magenta{255, 0, 255, 0};

} // namespace

// --- Mixer -------------------------------------------------------------------------

void TDrelvoBitmap32Mixer::Begin(HDC DC, const TRect& ADest)
{
    FArea = std::make_unique<TMyAreaBuffer>(DC, ADest);
    // The buffer covers only ADest, so DrawPart uses this corner to turn target coordinates into
    // buffer coordinates.
    FOrigin = {ADest.Left, ADest.Top};
}

void TDrelvoBitmap32Mixer::End()
{
    // DrawPart does nothing from here until the next Begin.
    FArea.reset();
}

void TDrelvoBitmap32Mixer::DrawPart(const TRect& ADest, const TRect& ASrc, Integer AAlpha)
{
    if (!FArea || !FArea->Valid())
        return;
    const TRect src = RectIntersect(ASrc, {0, 0, FBitmap->Width(), FBitmap->Height()});
    if (IsEmptyRect(src))
        return;
    FOpacity = Byte(std::clamp(AAlpha, 0, 255));
    // HasAlpha may run the analysis and change alpha bytes, so it has to come before any pixel is
    // read. An opaque picture at full opacity needs no blending and is copied.
    FBlending = FBitmap->HasAlpha() || FOpacity < 255;
    const TRect dest = RectOffset(ADest, -FOrigin.X, -FOrigin.Y);
    // Margins come from skins: a negative one leaves an empty part, and no
    // part reaches beyond the source.
    const TRect& given = FBitmap->Margins;
    const TRect m{std::max(given.Left, 0), std::max(given.Top, 0), std::max(given.Right, 0),
                  std::max(given.Bottom, 0)};
    const Byte mode = FBitmap->StretchMode;
    // The part is copied whole when there is nothing to cut or the target is too small for its
    // margins: with 10 left and 10 right, a target 15 wide has no room for both. The sums are
    // 64-bit because margins read from a file could overflow 32 bits.
    if (mode == 0 || IsRectNull(m) || RectWidth(dest) < Int64(m.Left) + m.Right ||
        RectHeight(dest) < Int64(m.Top) + m.Bottom || ADest == src) {
        CopyRect(dest, src, mode);
        return;
    }
    // Both rectangles are cut by the same margins, so corners have equal sizes and stay unscaled
    // while the edges and the middle stretch or tile.
    const auto srcParts = NineParts(src, m), destParts = NineParts(dest, m);
    for (size_t i = 0; i < 9; ++i)
        CopyRect(destParts[i], RectIntersect(srcParts[i], src), mode);
}

namespace {

// S over D at coverage C (0 to 255): (D * (255 - C) + S * C) >> 8 per colour.
void BlendPixel(TMyPixel& D, const TMyPixel& S, Integer C)
{
    // With D 200, S 100 and C 128 this is (25400 + 12800) >> 8 = 149. The shift divides by 256,
    // not 255, so even C = 0 would turn 200 into 199; callers therefore skip source pixels of
    // alpha 0.
    D.rgbBlue = Byte((D.rgbBlue * (255 - C) + S.rgbBlue * C) >> 8);
    D.rgbGreen = Byte((D.rgbGreen * (255 - C) + S.rgbGreen * C) >> 8);
    D.rgbRed = Byte((D.rgbRed * (255 - C) + S.rgbRed * C) >> 8);
}

Integer Coverage(const TMyPixel& S, Byte AOpacity)
{
    // Full opacity is a case of its own because (255 * 255) >> 8 would give 254. Opacity 128 with
    // alpha 200 gives 100.
    return AOpacity > 254 ? S.rgbReserved : (AOpacity * S.rgbReserved) >> 8;
}

#ifdef __SSE2__
// Four pixels at once, with the arithmetic of BlendPixel in 16-bit lanes (no
// sum exceeds 255 * 255); a source pixel of alpha 0 leaves its target as it is.
void BlendFour(TMyPixel* D, const TMyPixel* S, Byte AOpacity)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(S));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(D));
    const __m128i alpha = _mm_srli_epi32(s, 24);
    // A 16-bit multiply is enough: the product is at most 65025 and the upper half of each lane is
    // 0.
    const __m128i c = AOpacity > 254 ? alpha : _mm_srli_epi32(_mm_mullo_epi16(alpha, _mm_set1_epi32(AOpacity)), 8);
    // The coverage is copied into both halves of its lane, then each lane is doubled, so that all
    // four channels of a pixel are multiplied by the same value.
    const __m128i pairs = _mm_or_si128(c, _mm_slli_epi32(c, 16));
    const __m128i cLow = _mm_unpacklo_epi32(pairs, pairs), cHigh = _mm_unpackhi_epi32(pairs, pairs);
    const __m128i full = _mm_set1_epi16(255);
    auto blend = [&](__m128i dd, __m128i ss, __m128i cc) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(dd, _mm_sub_epi16(full, cc)), _mm_mullo_epi16(ss, cc)), 8);
    };
    const __m128i mixed = _mm_packus_epi16(blend(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero), cLow),
                                           blend(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero), cHigh));
    // The test is on the source alpha, not on the coverage, as in the loop of PutRow; both ways
    // must give the same pixels.
    const __m128i keep = _mm_cmpeq_epi32(alpha, zero);
    const __m128i result = _mm_or_si128(_mm_and_si128(keep, d), _mm_andnot_si128(keep, mixed));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(D), _mm_or_si128(result, _mm_set1_epi32(Integer(0xFF000000))));
}

// The whole groups of four of a row; answers how many pixels it blended.
size_t BlendFours(TMyPixel* D, const TMyPixel* S, size_t ACount, Byte AOpacity)
{
    size_t i = 0;
    for (; i + 4 <= ACount; i += 4)
        BlendFour(D + i, S + i, AOpacity);
    // Up to three pixels at the end are left to the caller.
    return i;
}
#endif

#if defined(__x86_64__)
// Eight pixels a step where the processor has the instructions: each 128-bit
// half is BlendFour's.
__attribute__((target("avx2"))) size_t BlendEights(TMyPixel* D, const TMyPixel* S, size_t ACount, Byte AOpacity)
{
    // Only this function is compiled for AVX2, so it may be called only after the processor check
    // in BlendStepsOfThisProcessor.
    const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi16(255);
    const __m256i opaque = _mm256_set1_epi32(Integer(0xFF000000)), opacity = _mm256_set1_epi32(AOpacity);
    size_t i = 0;
    for (; i + 8 <= ACount; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(S + i));
        __m256i* at = reinterpret_cast<__m256i*>(D + i);
        const __m256i d = _mm256_loadu_si256(at);
        const __m256i alpha = _mm256_srli_epi32(s, 24);
        const __m256i c = AOpacity > 254 ? alpha : _mm256_srli_epi32(_mm256_mullo_epi16(alpha, opacity), 8);
        // The 256-bit unpack and pack instructions work within each 128-bit half, so packing low
        // and high together restores the pixel order without a permute.
        const __m256i pairs = _mm256_or_si256(c, _mm256_slli_epi32(c, 16));
        const __m256i cLow = _mm256_unpacklo_epi32(pairs, pairs), cHigh = _mm256_unpackhi_epi32(pairs, pairs);
        const __m256i low = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero),
                                                                                  _mm256_sub_epi16(full, cLow)),
                                                               _mm256_mullo_epi16(_mm256_unpacklo_epi8(s, zero), cLow)),
                                              8);
        const __m256i high = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero),
                                                                                   _mm256_sub_epi16(full, cHigh)),
                                                                _mm256_mullo_epi16(_mm256_unpackhi_epi8(s, zero), cHigh)),
                                               8);
        const __m256i mixed = _mm256_packus_epi16(low, high);
        const __m256i keep = _mm256_cmpeq_epi32(alpha, zero);
        _mm256_storeu_si256(at, _mm256_or_si256(_mm256_blendv_epi8(mixed, d, keep), opaque));
    }
    // The rest goes on in fours: of 15 pixels, 8 and then 4 are blended, and the answer 12 leaves
    // three to PutRow.
    return i + BlendFours(D + i, S + i, ACount - i, AOpacity);
}
#endif

using TBlendSteps = size_t (*)(TMyPixel* D, const TMyPixel* S, size_t ACount, Byte AOpacity);

// The widest steps this processor blends in; none without SSE2.
TBlendSteps BlendStepsOfThisProcessor()
{
#if defined(__x86_64__)
    // Static, so the processor is asked once and not for every row.
    static const TBlendSteps steps = __builtin_cpu_supports("avx2") ? BlendEights : BlendFours;
    return steps;
#elif defined(__SSE2__)
    return BlendFours;
#else
    return nullptr;
#endif
}

} // namespace

// Has three cases: blending, plain copying, and blending at opacity 0, where the target keeps its
// colours. In each of them the target's alpha ends at 255.
void TDrelvoBitmap32Mixer::PutRow(TMyPixel* D, const TMyPixel* S, size_t ACount) const
{
    size_t i = 0;
    if (FBlending && FOpacity > 0) {
        if (const TBlendSteps steps = BlendStepsOfThisProcessor())
            i = steps(D, S, ACount, FOpacity);
        // Goes on where the vector steps stopped, or does the whole row when there are none.
        for (; i < ACount; ++i) {
            if (S[i].rgbReserved != 0)
                BlendPixel(D[i], S[i], Coverage(S[i], FOpacity));
            D[i].rgbReserved = 255;
        }
        return;
    }
    if (!FBlending)
        std::memcpy(D, S, ACount * sizeof(TMyPixel));
    for (; i < ACount; ++i)
        D[i].rgbReserved = 255;
}

void TDrelvoBitmap32Mixer::CopyRect(const TRect& ADest, const TRect& ASrc, Byte AMode)
{
    // Parts from a skin's margins may be empty or inverted: they copy nothing,
    // and a tile never has a width of 0 to wrap after.
    const Integer dw = RectWidth(ADest), dh = RectHeight(ADest), sw = RectWidth(ASrc), sh = RectHeight(ASrc);
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0)
        return;
    const Integer bw = FArea->Width(), bh = FArea->Height();
    // Maps a target column to a source column. Tiling wraps around; stretching takes the nearest
    // column and limits it, since rounding can pass the end: from 4 columns to 8, column 7 gives
    // 3.5, rounds to 4 and is held at 3.
    auto sourceColumn = [&](Integer j) {
        if (AMode == 2)
            return j % sw;
        if (AMode == 1 && dw != sw)
            return std::min(Integer(std::nearbyint(double(j) * sw / dw)), sw - 1);
        return j;
    };
    auto sourceRow = [&](Integer i) {
        if (AMode == 2)
            return i % sh;
        if (AMode == 1 && dh != sh)
            return std::min(Integer(std::nearbyint(double(i) * sh / dh)), sh - 1);
        return i;
    };
    // Without scaling only the common size is drawn: a source 30 wide in a target 50 wide leaves
    // 20 columns untouched.
    const bool unscaled = AMode != 1 && AMode != 2;
    const Integer w = unscaled ? std::min(dw, sw) : dw, h = unscaled ? std::min(dh, sh) : dh;
    // Only what lies inside the buffer is touched.
    const Integer x0 = std::max(0, -ADest.Left), x1 = std::min(w, bw - ADest.Left);
    const Integer y0 = std::max(0, -ADest.Top), y1 = std::min(h, bh - ADest.Top);
    // Returning here also keeps the column count below positive; a negative one would become a
    // huge size_t. An empty range of rows needs no test, as the loop does not run.
    if (x0 >= x1)
        return;
    // Rows whose columns are the source's own are read where they lie;
    // scaled and tiled ones are gathered first.
    const bool sameColumns = unscaled || (AMode == 1 && dw == sw);
    std::vector<Integer> columns;
    if (!sameColumns) {
        // The mapping is worked out once and then used for every row. Its entries already include
        // x0, while the direct path has to add x0 to the source itself.
        columns.resize(size_t(x1 - x0));
        for (Integer j = x0; j < x1; ++j)
            columns[size_t(j - x0)] = sourceColumn(j);
        FRow.resize(columns.size());
    }
    const TMyPixel* pixels = FBitmap->Pixels();
    for (Integer i = y0; i < y1; ++i) {
        const TMyPixel* srcRow = pixels + size_t(ASrc.Top + sourceRow(i)) * size_t(FBitmap->Width()) + ASrc.Left;
        TMyPixel* destRow = FArea->Row(ADest.Top + i) + ADest.Left + x0;
        if (sameColumns) {
            PutRow(destRow, srcRow + x0, size_t(x1 - x0));
            continue;
        }
        for (size_t k = 0; k < columns.size(); ++k)
            FRow[k] = srcRow[columns[k]];
        PutRow(destRow, FRow.data(), FRow.size());
    }
}

// --- Bitmap ------------------------------------------------------------------------

void TDrelvoBitmap32::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TDrelvoBitmap32::SetFrameCount(Integer ACount)
{
    // Never below 1, even for an empty picture, because GetFrameRect divides by it. The limit is
    // the current width, so the size must be set first.
    const Integer count = std::max(std::min(ACount, FWidth), 1);
    if (count == FFrameCount)
        return;
    FFrameCount = count;
    Changed();
}

bool TDrelvoBitmap32::HasAlpha()
{
    if (!FAnalysed)
        AnalyseAlpha();
    return FHasAlpha;
}

void TAlphaUse::Add(const TMyPixel* APixels, size_t ACount)
{
    // The flags stay set between calls, so a picture can be added in pieces; the scan stops as
    // soon as the answer is known.
    for (size_t i = 0; i < ACount && !Used(); ++i) {
        const Byte alpha = APixels[i].rgbReserved;
        if (alpha == 0)
            FZero = true;
        else if (alpha == 255)
            FFull = true;
        else
            FBetween = true;
    }
}

void TDrelvoBitmap32::AnalyseAlpha()
{
    // Set before the work, so later HasAlpha calls do not scan again.
    FAnalysed = true;
    TAlphaUse use;
    use.Add(FPixels.data(), FPixels.size());
    FHasAlpha = use.Used();
    // Pictures without a usable alpha channel are keyed by magenta.
    if (!FHasAlpha)
        MakeColorTransparent(TColor(RGB(Magenta.rgbRed, Magenta.rgbGreen, Magenta.rgbBlue)));
}

void TDrelvoBitmap32::MakeColorTransparent(TColor AColor)
{
    const COLORREF rgb = ColorToRGB(AColor);
    // A COLORREF has red in its lowest byte, while the pixel starts with blue.
    const TMyPixel key{GetBValue(rgb), GetGValue(rgb), GetRValue(rgb), 0};
    bool any = false;
    for (TMyPixel& p : FPixels) {
        const bool keyed = SameRGB(p, key);
        // Overwrites every alpha byte, whether or not the colour occurs. FHasAlpha is only ever
        // raised here, so without a match it keeps its value.
        p.rgbReserved = keyed ? 0 : 255;
        any = any || keyed;
    }
    if (any)
        FHasAlpha = true;
}

void TDrelvoBitmap32::Colorize(Integer AHue, Integer ASaturationPercent)
{
    if (AHue == 0)
        return;
    // Turns a hue of 0 to 255 and a percentage into fractions: 51 becomes 0.2 and 50 percent 0.5.
    for (TMyPixel& p : FPixels)
        ColorizePixel(p, ASaturationPercent / 100.0f, AHue / 255.0f);
}

Byte TDrelvoBitmap32::GetAlpha(Integer X, Integer Y)
{
    // A picture without alpha answers 255 even for points outside it; the 0 for outside points
    // applies only to pictures with alpha.
    if (!HasAlpha())
        return 255;
    if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight)
        return 0;
    return FPixels[size_t(Y) * size_t(FWidth) + size_t(X)].rgbReserved;
}

void TDrelvoBitmap32::Clear()
{
    FWidth = FHeight = 0;
    // The next picture has to be analysed anew. Frame count, margins and stretch mode stay as they
    // are.
    FAnalysed = false;
    FPixels = TMyPixels();
    Changed();
}

// Drops the old pixels and fills with zeros; negative sizes count as 0. It does not raise
// OnChange, so callers do that once the pixels are in place.
void TDrelvoBitmap32::SetSize(Integer AWidth, Integer AHeight)
{
    FWidth = std::max(AWidth, 0);
    FHeight = std::max(AHeight, 0);
    FPixels.assign(size_t(FWidth) * size_t(FHeight), TMyPixel{});
}

void TDrelvoBitmap32::Assign(const TDrelvoBitmap32* ASource)
{
    // Only the size and the pixels are taken over; frames, margins and stretch mode stay the
    // target's own.
    FWidth = ASource->FWidth;
    FHeight = ASource->FHeight;
    FPixels = ASource->FPixels;
    Changed();
}

void TDrelvoBitmap32::LoadFromFile(const UnicodeString& AFileName)
{
    TFileStreamW stream(AFileName, fmOpenRead | fmShareDenyNone);
    // A file that cannot be opened leaves the picture as it was, without an exception.
    if (stream.Handle() >= 0)
        LoadFromStream(&stream);
}

void TDrelvoBitmap32::LoadFromStream(TStream* AStream)
{
    TBitmap bitmap;
    bitmap.LoadFromStream(AStream);
    AssignFromBitmap(&bitmap);
}

void TDrelvoBitmap32::AssignFromBitmap(TBitmap* ABitmap)
{
    Clear();
    SetSize(ABitmap->Width(), ABitmap->Height());
    if (!Empty()) {
        BITMAPINFO info{};
        // The negative height asks for rows from the top down, the order in which FPixels is
        // indexed.
        info.bmiHeader = InitBitmapInfoHeader32(FWidth, -FHeight);
        GetDIBits(0, ABitmap->Handle(), 0, UINT(FHeight), FPixels.data(), &info, DIB_RGB_COLORS);
    }
    Changed();
}

void TDrelvoBitmap32::AssignToBitmap(TBitmap* ABitmap)
{
    ABitmap->SetSize(FWidth, FHeight);
    if (Empty())
        return;
    // Before the copy, because the analysis may key magenta pixels and the bitmap should receive
    // the result.
    AnalyseAlpha();
    ABitmap->SetPixelFormat(pf32bit);
    // Row by row, since a bitmap's lines need not lie in memory from the top down.
    for (Integer y = 0; y < FHeight; ++y)
        std::memcpy(ABitmap->ScanLine(y), FPixels.data() + size_t(y) * size_t(FWidth), size_t(FWidth) * 4);
    if (!FHasAlpha)
        TMyBitmapFX::SetOpaque(ABitmap);
}

void TDrelvoBitmap32::ReadData(TStream* AStream)
{
    TBmp32Header header;
    AStream->ReadBuffer(&header, HeaderSize);
    // Data of another kind leaves the picture unchanged, but the header's 40 bytes have been read
    // from the stream by then.
    if (std::memcmp(header.Signature, Signature, sizeof(Signature)) != 0 || header.Version != Version)
        return;
    // The sizes come from a file: they must be what the stream still holds.
    const bool hasPixels = header.Width != 0 && header.Height != 0;
    const Int64 left = AStream->Size() - AStream->Position();
    // The bytes left are divided by 4 instead of multiplying the product, which could overflow
    // even 64 bits. With 100 bytes left, 5 x 5 passes and 13 x 2 throws. The test comes before
    // Clear, so a refused stream leaves the old picture whole.
    if (header.Width < 0 || header.Height < 0 ||
        (hasPixels && Int64(header.Width) * Int64(header.Height) > left / 4))
        throw EReadError(u"The bmp32 sizes " + IntToStr(header.Width) + u" x " + IntToStr(header.Height) +
                         u" exceed the data");
    Clear();
    FrameDirection = header.FrameDirection;
    StretchMode = header.StretchMode;
    Margins = {header.Margins[0], header.Margins[1], header.Margins[2], header.Margins[3]};
    // The stored flag takes the place of the analysis, so a picture read here is not keyed by
    // magenta.
    FHasAlpha = header.HasAlpha != 0;
    FAnalysed = true;
    SetSize(header.Width, header.Height);
    // After SetSize, as the count is limited by the new width. A changed count raises OnChange
    // here already, before the pixels are read.
    SetFrameCount(header.FrameCount);
    if (hasPixels)
        AStream->ReadBuffer(FPixels.data(), Int64(FPixels.size()) * 4);
    Changed();
}

void TDrelvoBitmap32::WriteData(TStream* AStream)
{
    TBmp32Header header{};
    std::memcpy(header.Signature, Signature, sizeof(Signature));
    header.Version = Version;
    // May analyse and key the picture, so it has to come before the pixels are written; flag and
    // alpha bytes then agree.
    header.HasAlpha = HasAlpha() ? 1 : 0;
    header.FrameDirection = FrameDirection;
    header.StretchMode = StretchMode;
    header.Width = FWidth;
    header.Height = FHeight;
    header.FrameCount = FFrameCount;
    // Left, top, right, bottom: ReadData relies on the same order.
    header.Margins[0] = Margins.Left;
    header.Margins[1] = Margins.Top;
    header.Margins[2] = Margins.Right;
    header.Margins[3] = Margins.Bottom;
    AStream->WriteBuffer(&header, HeaderSize);
    if (!Empty())
        AStream->WriteBuffer(FPixels.data(), Int64(FPixels.size()) * 4);
}

TRect TDrelvoBitmap32::GetFrameRect(Integer AIndex) const
{
    const Integer index = std::clamp(AIndex, 0, FFrameCount - 1);
    if (FrameDirection == 0) {
        // The division drops the remainder: 100 pixels in 3 frames give 33 each, and the last
        // column belongs to no frame.
        const Integer w = FWidth / FFrameCount;
        return {w * index, 0, w * index + w, FHeight};
    }
    if (FrameDirection == 1) {
        const Integer h = FHeight / FFrameCount;
        return {0, h * index, FWidth, h * index + h};
    }
    return ClientRect();
}

void TDrelvoBitmap32::Draw(HDC DC, const TRect& ADest)
{
    DrawRectAlpha(DC, ADest, 255, ClientRect());
}

void TDrelvoBitmap32::DrawRect(HDC DC, const TRect& ADest, const TRect& ASrc)
{
    DrawRectAlpha(DC, ADest, 255, ASrc);
}

void TDrelvoBitmap32::DrawAlpha(HDC DC, const TRect& ADest, Integer AAlpha)
{
    DrawRectAlpha(DC, ADest, AAlpha, ClientRect());
}

template <class TParts>
void TDrelvoBitmap32::DrawPass(HDC DC, const TRect& ADest, TParts AParts)
{
    if (Empty())
        return;
    // Closes the mixer's buffer on leaving the function, even when AParts throws.
    struct TEnd {
        TDrelvoBitmap32Mixer& Mixer;
        ~TEnd() { Mixer.End(); }
    };
    FMixer.Begin(DC, ADest);
    TEnd end{FMixer};
    AParts();
}

void TDrelvoBitmap32::DrawRectAlpha(HDC DC, const TRect& ADest, Integer AAlpha, const TRect& ASrc)
{
    DrawPass(DC, ADest, [&] { FMixer.DrawPart(ADest, ASrc, AAlpha); });
}

void TDrelvoBitmap32::DrawFrame(HDC DC, const TRect& ADest, Integer AIndex)
{
    DrawRectAlpha(DC, ADest, 255, GetFrameRect(AIndex));
}

void TDrelvoBitmap32::DrawFrameBlend(HDC DC, const TRect& ADest, Integer AAlpha, Integer AFrameA, Integer AFrameB)
{
    DrawPass(DC, ADest, [&] {
        // Frame B goes down in full and frame A over it at AAlpha, both into the same buffer. At
        // 255 only A is drawn and at 0 only B, so the ends of a fade show a single frame.
        if (AAlpha < 255)
            FMixer.DrawPart(ADest, GetFrameRect(AFrameB), 255);
        if (AAlpha > 0)
            FMixer.DrawPart(ADest, GetFrameRect(AFrameA), AAlpha);
    });
}

} // namespace v2
