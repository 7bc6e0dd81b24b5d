#include "SkinEngine/Runtime/PYX.Scene.Mask.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "NUX/Graphics/NUX.Graphics.Layers.h"
#include "platform/gfx/Region.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The first pixel of the row from x on whose alpha is at least (Opaque) or
// below (!Opaque) the sensitivity; w when there is none. A layer is mostly
// long runs of one kind, passed over thirty-two pixels at a time and looked
// at four at a time where the run ends.
template <bool Opaque>
Integer RunEnd(const TRGBQuad* ARow, Integer x, Integer w, Byte ASensitivity)
{
#if defined(__SSE2__)
    const __m128i sensitivity = _mm_set1_epi8(char(ASensitivity));
    constexpr unsigned AlphaBits = 0x8888; // the alpha byte of each of the four pixels
    auto load = [&](Integer at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(ARow + at)); };
    // Each pixel's bytes stay in their lanes: the largest (Opaque) or the
    // smallest alpha of a step is in the alpha lanes of one vector.
    auto extreme = [](__m128i a, __m128i b) { return Opaque ? _mm_max_epu8(a, b) : _mm_min_epu8(a, b); };
    // The lanes at least the sensitivity: where a byte is the larger of the two.
    auto atLeast = [&](__m128i bytes) { return _mm_cmpeq_epi8(_mm_max_epu8(bytes, sensitivity), bytes); };
    for (; w - x >= 32; x += 32) {
        const __m128i lo = extreme(extreme(load(x), load(x + 4)), extreme(load(x + 8), load(x + 12)));
        const __m128i hi = extreme(extreme(load(x + 16), load(x + 20)), extreme(load(x + 24), load(x + 28)));
        const unsigned found = unsigned(_mm_movemask_epi8(atLeast(extreme(lo, hi))));
        if ((Opaque ? found : ~found) & AlphaBits)
            break;
    }
    for (; w - x >= 4; x += 4) {
        unsigned found = unsigned(_mm_movemask_epi8(atLeast(load(x))));
        found = (Opaque ? found : ~found) & AlphaBits;
        if (found)
            return x + Integer(__builtin_ctz(found) / 4);
    }
#endif
    while (x < w && (ARow[x].rgbReserved >= ASensitivity) != Opaque)
        ++x;
    return x;
}

// One region of many rectangles in a single region data block.
HRGN MaskRegionOfRects(const std::vector<RECT>& ARects, Integer W, Integer H)
{
    std::vector<Byte> data(sizeof(RGNDATAHEADER) + ARects.size() * sizeof(RECT));
    auto* header = reinterpret_cast<RGNDATAHEADER*>(data.data());
    header->dwSize = sizeof(RGNDATAHEADER);
    header->iType = RDH_RECTANGLES;
    header->nCount = DWORD(ARects.size());
    header->nRgnSize = DWORD(ARects.size() * sizeof(RECT));
    header->rcBound = {0, 0, W, H};
    std::memcpy(data.data() + sizeof(RGNDATAHEADER), ARects.data(), ARects.size() * sizeof(RECT));
    return ExtCreateRegion(nullptr, DWORD(data.size()), reinterpret_cast<const RGNDATA*>(data.data()));
}

} // namespace

// --- TPYXMaskHelper -----------------------------------------------------------------

HRGN TPYXMaskHelper::CreateLayerMask(const TRGBQuad* APixels, Integer AWidth, Integer AHeight, Byte ASensitivity)
{
    // The runs go into one region data block: OR-ing them one by one costs a
    // pass over the region per run. A row whose runs are those of the row
    // above grows that row's rectangles instead, so a shape's straight sides
    // give one rectangle a run and not one a row: the same region, with far
    // fewer rectangles for the region to sort into bands.
    std::vector<RECT> runs;
    const Integer w = AWidth, h = AHeight;
    const TRGBQuad* pixels = APixels;
    size_t bandStart = 0; // the first run of the row above, and of the rows above it with the same runs
    for (Integer y = 0; y < h && pixels; ++y) {
        const TRGBQuad* row = pixels + size_t(y) * size_t(w);
        const size_t rowStart = runs.size();
        Integer x = 0;
        while (x < w) {
            const Integer start = RunEnd<true>(row, x, w, ASensitivity);
            x = RunEnd<false>(row, start, w, ASensitivity);
            if (x > start)
                runs.push_back({start, y, x, y + 1});
        }
        const size_t count = runs.size() - rowStart;
        const bool sameRuns = count > 0 && rowStart - bandStart == count &&
                              std::equal(runs.begin() + ptrdiff_t(rowStart), runs.end(),
                                         runs.begin() + ptrdiff_t(bandStart), [](const RECT& a, const RECT& b) {
                                             return a.left == b.left && a.right == b.right;
                                         });
        if (sameRuns) {
            for (size_t i = bandStart; i < rowStart; ++i)
                runs[i].bottom = y + 1;
            runs.resize(rowStart);
        } else
            bandStart = rowStart;
    }
    return runs.empty() ? CreateRectRgn(0, 0, 1, 1) : MaskRegionOfRects(runs, w, h);
}

HRGN TPYXMaskHelper::CreateBlurMask(const TRGBQuad* APixels, Integer AWidth, Integer AHeight, Byte ASensitivity)
{
    const Integer w = AWidth, h = AHeight;
    if (w <= 0 || h <= 0 || !APixels)
        return 0;
    const TRGBQuad* pixels = APixels;
    std::vector<bool> collected(size_t(w) * size_t(h));
    auto transparent = [&](Integer x, Integer y) {
        return x >= 0 && y >= 0 && x < w && y < h && pixels[size_t(y) * size_t(w) + size_t(x)].rgbReserved < ASensitivity;
    };
    std::vector<RECT> spans;
    // Seeds pending, taken last in first out; each is pushed in reverse so
    // that the spans are found in the order a recursive fill would take them.
    std::vector<TPoint> seeds{{w - 1, h - 1}, {0, h - 1}, {w - 1, 0}, {0, 0}};
    while (!seeds.empty()) {
        const TPoint p = seeds.back();
        seeds.pop_back();
        if (!transparent(p.X, p.Y) || collected[size_t(p.Y) * size_t(w) + size_t(p.X)])
            continue;
        Integer left = p.X, right = p.X;
        while (transparent(left - 1, p.Y))
            --left;
        while (transparent(right + 1, p.Y))
            ++right;
        for (Integer x = left; x <= right; ++x)
            collected[size_t(p.Y) * size_t(w) + size_t(x)] = true;
        spans.push_back({left, p.Y, right + 1, p.Y + 1});
        const TPoint next[] = {{p.X, p.Y - 1},    {p.X, p.Y + 1},    {left, p.Y - 1},
                               {left, p.Y + 1},   {right, p.Y - 1},  {right, p.Y + 1}};
        for (Integer i = 5; i >= 0; --i)
            seeds.push_back(next[i]);
    }
    HRGN result = CreateRectRgn(0, 0, w, h);
    if (!spans.empty()) {
        HRGN transparentArea = MaskRegionOfRects(spans, w, h);
        const int kind = CombineRgn(result, result, transparentArea, RGN_DIFF);
        DeleteObject(transparentArea);
        if (kind == NULLREGION) {
            DeleteObject(result);
            return 0;
        }
    }
    return result;
}

HRGN TPYXMaskHelper::CreateLayerMask(TNUXAlphaLayer* ALayer, Byte ASensitivity)
{
    return CreateLayerMask(ALayer->Colors(), ALayer->Width(), ALayer->Height(), ASensitivity);
}

HRGN TPYXMaskHelper::CreateBlurMask(TNUXAlphaLayer* ALayer, Byte ASensitivity)
{
    return CreateBlurMask(ALayer->Colors(), ALayer->Width(), ALayer->Height(), ASensitivity);
}
