// Blending modes, Gaussian blur and the chunked image processor.
#include "NUX/Graphics/NUX.Graphics.Filters.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

#include "NUX/Base/NUX.Threading.h"
#include "platform/os/SystemInfo.h"
#include "platform/rtl/RtlMath.h"

// Blends one layer onto another, blurs pixels in place, and spreads both jobs over the thread
// pool. A filter cuts its image into chunk objects and passes them to the processor, which
// publishes the routine in the shared state, starts the chunks and waits until a counter of
// unfinished ones reaches zero. That state exists only between the unit's initialisation and
// finalisation, and using it outside that time throws. Blending holds its own lock for the whole
// run and takes the processor's lock inside it, so the two must always be taken in that order.
IMPLEMENT_CLASS(TNUXImageProcessor)
IMPLEMENT_CLASS(TNUXBlendingFilter)
IMPLEMENT_CLASS(TNUXBlendingFilter::TChunk)
IMPLEMENT_CLASS(TNUXGaussianBlurFilter)
IMPLEMENT_CLASS(TNUXGaussianBlurFilter::TChunk)

namespace {

using TBlendTable = std::array<Byte, 65536>;

// Shared by all filter runs. Proc, Pending and Event describe the current run and are set up under
// ProcessorLock; Tables is filled and read by runs that hold BlendingLock.
struct TFiltersState {
    TNUXCriticalSection ProcessorLock;
    TNUXEvent Event{true, false};
    TNUXCriticalSection BlendingLock;
    std::atomic<Integer> Pending{0};
    TNUXImageProcessor::TFilterProc Proc = nullptr;
    // bmMultiply .. bmDarken, built on first use.
    std::array<std::unique_ptr<TBlendTable>, bmDarken - bmMultiply + 1> Tables;
};

TFiltersState* State = nullptr;

// Throws before start-up and after shutdown, when State is null, rather than letting a filter run
// without its locks.
TFiltersState& FiltersState()
{
    if (!State)
        throw EInvalidOperation(u"NUX.Graphics.Filters is not started");
    return *State;
}

void InitializeFilters()
{
    State = new TFiltersState;
}

void FinalizeFilters()
{
    delete State;
    State = nullptr;
}

// Enters in the constructor, leaves in the destructor.
struct TSectionLock {
    explicit TSectionLock(TNUXCriticalSection& s) : Section(s) { Section.Enter(); }
    ~TSectionLock() { Section.Leave(); }
    TNUXCriticalSection& Section;
};

// Thread routine for one chunk. It reads Proc from the shared state, so Execute must have set Proc
// and Pending before any chunk starts.
DWORD RunChunk(void* AChunk)
{
    TFiltersState& state = *State;
    try {
        state.Proc(static_cast<TObject*>(AChunk));
    } catch (...) {
        // a failed chunk leaves its pixels as they are
    }
    // Counted down even after an exception, or the caller would wait for ever. fetch_sub returns
    // the old value: three chunks see 3, 2 and 1 in some order of finishing, and the one that sees
    // 1 wakes the caller.
    if (state.Pending.fetch_sub(1) == 1)
        state.Event.Signal();
    return 0;
}

inline Byte Mul(Byte x, Byte y)
{
    return TNUXPixel::Multiply(x, y);
}

} // namespace

const TUnit NUXGraphicsFiltersUnit = {"NUX.Graphics.Filters", InitializeFilters, FinalizeFilters};

// --- Processor -------------------------------------------------------------------

void TNUXImageProcessor::Execute(TObject* const* AChunks, Integer AChunkCount, TFilterProc AFilterProc)
{
    if (AChunkCount <= 0)
        return;
    TFiltersState& state = FiltersState();
    TSectionLock lock(state.ProcessorLock);
    state.Proc = AFilterProc;
    // Set to the full count before the first chunk starts; counting up while starting them could
    // reach zero early and release the caller too soon.
    state.Pending = AChunkCount;
    if (AChunkCount == 1) {
        RunChunk(AChunks[0]);
        return;
    }
    // The previous run left the event signalled, as a single-chunk run does too, so without this
    // the wait below could end at once.
    state.Event.Reset();
    for (Integer i = 0; i < AChunkCount; ++i) {
        try {
            // When this throws, the inner loop takes over the same i and carries on to the end, so
            // the outer loop finishes as well and Pending still gets its full count.
            RunInThread(&RunChunk, AChunks[i]);
        } catch (...) {
            // The pool refused: the rest runs here.
            for (; i < AChunkCount; ++i)
                RunChunk(AChunks[i]);
        }
    }
    // The caller owns the chunks and their array and may release them on return, so this must not
    // come back while one is still running.
    state.Event.WaitForNoSynchronize(INFINITE);
}

// --- Blending --------------------------------------------------------------------

Byte TNUXBlendingFilter::ModeValue(TNUXBlendingMode AMode, Integer s, Integer t)
{
    Integer v = 0;
    // Results may leave the byte range here and are clamped at the end: addition of 200 and 100
    // gives 300, then 255, and subtracting s = 150 from t = 100 gives -50, then 0. Multiply of 128
    // by 128 is 16384 >> 8 = 64.
    switch (AMode) {
    case bmMultiply: v = (s * t) >> 8; break;
    case bmScreen: v = 255 - (((255 - s) * (255 - t)) >> 8); break;
    case bmOverlay: v = t < 128 ? (2 * s * t) >> 8 : 255 - ((2 * (255 - s) * (255 - t)) >> 8); break;
    case bmAddition: v = s + t; break;
    case bmSubstract: v = t - s; break;
    case bmDifference: v = std::abs(s - t); break;
    // The s + 1 avoids a division by zero and makes s = 255 leave t as it is; s = 127 with t = 100
    // gives 25600 / 128 = 200.
    case bmDivide: v = MulDiv(256, t, s + 1); break;
    case bmLighten: v = std::max(s, t); break;
    case bmDarken: v = std::min(s, t); break;
    default: v = t; break;
    }
    return Byte(std::clamp(v, 0, 255));
}

namespace {

// Builds the 64 KB table of a mode on first use and keeps it until shutdown. Call it with
// BlendingLock held, and only for bmMultiply to bmDarken: another mode would index outside Tables.
const Byte* BlendTable(TFiltersState& AState, TNUXBlendingMode AMode)
{
    std::unique_ptr<TBlendTable>& table = AState.Tables[size_t(AMode - bmMultiply)];
    if (!table) {
        table = std::make_unique<TBlendTable>();
        for (Integer s = 0; s < 256; ++s)
            for (Integer t = 0; t < 256; ++t)
                (*table)[size_t(s * 256 + t)] = TNUXBlendingFilter::ModeValue(AMode, s, t);
    }
    return table->data();
}

void BlendChunk(TObject* AChunk)
{
    auto* chunk = static_cast<TNUXBlendingFilter::TChunk*>(AChunk);
    const Byte* table = chunk->Table;
    const Byte O = chunk->Opacity;
    for (Integer i = 0; i < chunk->Count; ++i) {
        TRGBQuad S = chunk->Source[i];
        TRGBQuad& T = chunk->Target[i];
        // The tables expect plain colour values. S is a copy, so the source layer itself keeps its
        // premultiplied pixels.
        TNUXPixel::Unpremultiply(S);
        const Byte sa = S.rgbReserved, ta = T.rgbReserved;
        auto channel = [&](Byte s, Byte t) -> Byte {
            const Byte f = table[s << 8 | t];
            // Over a translucent target the mode's result counts only as far as the target is
            // covered; the rest is the plain source colour.
            return ta == 255 ? f : Byte(Mul(s, Byte(255 - ta)) + Mul(f, ta));
        };
        TRGBQuad R = {channel(S.rgbBlue, T.rgbBlue), channel(S.rgbGreen, T.rgbGreen), channel(S.rgbRed, T.rgbRed), sa};
        TNUXPixel::Premultiply(R);
        const Byte a = Mul(sa, O);
        // Full source alpha and full opacity replace the target outright, which skips the mixing
        // below.
        if (a == 255 && O == 255) {
            T = R;
            continue;
        }
        const Byte inv = Byte(255 - a);
        // R already carries the source alpha, so it is scaled by the opacity alone, while the
        // target is scaled by what alpha and opacity together leave uncovered.
        T.rgbBlue = Byte(Mul(T.rgbBlue, inv) + Mul(R.rgbBlue, O));
        T.rgbGreen = Byte(Mul(T.rgbGreen, inv) + Mul(R.rgbGreen, O));
        T.rgbRed = Byte(Mul(T.rgbRed, inv) + Mul(R.rgbRed, O));
        T.rgbReserved = Byte(Mul(T.rgbReserved, inv) + Mul(R.rgbReserved, O));
    }
}

// The target greyed where the source covers it.
void GrayChunk(TObject* AChunk)
{
    auto* chunk = static_cast<TNUXBlendingFilter::TChunk*>(AChunk);
    const Byte O = chunk->Opacity;
    for (Integer i = 0; i < chunk->Count; ++i) {
        TRGBQuad& T = chunk->Target[i];
        TRGBQuad G = T;
        if (!TNUXPixel::IsTransparent(T))
            G.rgbBlue = G.rgbGreen = G.rgbRed =
                Byte(Mul(T.rgbBlue, 77) + Mul(T.rgbGreen, 150) + Mul(T.rgbRed, 28));
        // Only the source's alpha is used, as a mask scaled by the opacity; its colours play no
        // part.
        const Byte b = Mul(O, chunk->Source[i].rgbReserved);
        const Byte c = Mul(G.rgbReserved, b);
        if (c == 255 && b == 255) {
            T = G;
            continue;
        }
        const Byte inv = Byte(255 - c);
        T.rgbBlue = Byte(Mul(T.rgbBlue, inv) + Mul(G.rgbBlue, b));
        T.rgbGreen = Byte(Mul(T.rgbGreen, inv) + Mul(G.rgbGreen, b));
        T.rgbRed = Byte(Mul(T.rgbRed, inv) + Mul(G.rgbRed, b));
        T.rgbReserved = Byte(Mul(T.rgbReserved, inv) + Mul(G.rgbReserved, b));
    }
}

} // namespace

void TNUXBlendingFilter::Apply(TNUXAlphaLayer* ATarget, TNUXAlphaLayer* ASource, TNUXBlendingMode AMode,
                               Byte AOpacity)
{
    if (ATarget->Empty() || ASource->Empty())
        return;
    TFiltersState& state = FiltersState();
    TSectionLock lock(state.BlendingLock);
    if (AMode == bmNormal) {
        ASource->DrawAlphaBlend(ATarget->Handle(), Point(0, 0), AOpacity);
        return;
    }
    // Chunks address both layers with the same offsets, so a smaller source would be read past its
    // end.
    if (ATarget->Width() != ASource->Width() || ATarget->Height() != ASource->Height())
        throw EInvalidOperation(StaticClass()->ClassName());
    const Byte* table = AMode == bmGrayscale ? nullptr : BlendTable(state, AMode);
    const Integer pixels = ATarget->Pixels();
    // Up to 65536 pixels run as one chunk on the calling thread, beyond that as one chunk per CPU.
    const Integer n = pixels <= 65536 ? 1 : CPUCount();
    std::vector<TChunk> chunks(static_cast<size_t>(n));
    std::vector<TObject*> refs(static_cast<size_t>(n));
    const Integer each = pixels / n;
    for (Integer i = 0; i < n; ++i) {
        TChunk& c = chunks[size_t(i)];
        // The last chunk takes the remainder: 100003 pixels over 4 chunks give 25000 three times
        // and then 25003.
        c.Count = i == n - 1 ? pixels - each * (n - 1) : each;
        c.Source = ASource->Colors() + size_t(i) * size_t(each);
        c.Target = ATarget->Colors() + size_t(i) * size_t(each);
        c.Table = table;
        c.Opacity = AOpacity;
        // The vector has its final size from the start, so these addresses stay valid.
        refs[size_t(i)] = &c;
    }
    TNUXImageProcessor::Execute(refs.data(), n, table ? &BlendChunk : &GrayChunk);
}

void TNUXBlendingFilter::Apply(HDC ATargetDC, TNUXAlphaLayer* ASource, TNUXBlendingMode AMode,
                               const TPoint& APosition, Byte AOpacity)
{
    if (AMode == bmNormal) {
        ASource->DrawAlphaBlend(ATargetDC, APosition, AOpacity);
        return;
    }
    TNUXAlphaLayer layer(ASource->Width(), ASource->Height());
    if (layer.Empty())
        return;
    // Copies the pixels under ASource into a layer of the same size, which satisfies the size
    // check of the other overload; the blended result is then drawn back to the same place.
    BitBlt(layer.Handle(), 0, 0, layer.Width(), layer.Height(), ATargetDC, APosition.X, APosition.Y, SRCCOPY);
    Apply(&layer, ASource, AMode, AOpacity);
    layer.Draw(ATargetDC, APosition);
}

// --- Gaussian blur ---------------------------------------------------------------

TNUXGaussianBlurFilter::TNUXGaussianBlurFilter() : FWeights(2 * MaxSize + 1)
{
    SetRadius(20);
}

void TNUXGaussianBlurFilter::SetRadius(Double value)
{
    if (SameValue(value, FRadius))
        return;
    FRadius = value;
    // Stays 0 for a radius of 0 or less, which makes ApplyTo return early, so the old weights left
    // in FWeights are not used.
    FSize = 0;
    if (value <= 0)
        return;
    std::array<Double, 2 * MaxSize + 1> w;
    auto normalise = [&w](Integer size) {
        Double sum = 0;
        for (Integer k = -size; k <= size; ++k)
            sum += w[size_t(k + MaxSize)];
        for (Integer k = -size; k <= size; ++k)
            w[size_t(k + MaxSize)] /= sum;
    };
    for (Integer k = -MaxSize; k <= MaxSize; ++k)
        w[size_t(k + MaxSize)] = std::exp(-0.5 * (k / value) * (k / value));
    normalise(MaxSize);
    // Drop the tail whose weight is below half a step of a byte.
    Integer size = MaxSize;
    long double tail = 0;
    // Counts both ends of the kernel at once, hence the factor 2. The lower limit of 1 means that
    // a positive radius still blurs.
    while (tail < 1.0L / 510 && size > 1) {
        tail += 2 * w[size_t(size + MaxSize)];
        --size;
    }
    // The remaining weights must add up to 1 again, or the picture would darken.
    normalise(size);
    for (Integer k = -MaxSize; k <= MaxSize; ++k)
        for (Integer v = 0; v < 256; ++v)
            FWeights[size_t(k + MaxSize)][size_t(v)] = Integer(std::trunc(w[size_t(k + MaxSize)] * 10000 * v));
    FSize = size;
}

TNUXGaussianBlurFilter::TChunk::TChunk(TNUXGaussianBlurFilter* AFilter, Integer AMaxLineSize)
    : FBuffer(size_t(AMaxLineSize + 2 * AFilter->Size() + 1)), FFilter(AFilter)
{
}

void TNUXGaussianBlurFilter::TChunk::ApplyTo()
{
    for (Integer line = Index1; line <= Index2; ++line)
        ApplyTo(Colors + size_t(line) * size_t(LineWidth), ScanCount, ScanStep);
}

void TNUXGaussianBlurFilter::TChunk::ApplyTo(TRGBQuad* AColors, Integer ACount, Integer AStep)
{
    const Integer size = FFilter->Size();
    TRGBQuad* buffer = FBuffer.data();
    // Copies the line with its end pixels repeated, so the kernel needs no edge test and reads
    // original values while results overwrite the line. With size 2 and 5 pixels, pixel 0 stands
    // at index 2 and appears three times. ACount must be at least 1.
    std::fill(buffer, buffer + size, AColors[0]);
    for (Integer i = 0; i < ACount; ++i)
        buffer[size + i] = AColors[size_t(i) * size_t(AStep)];
    std::fill(buffer + size + ACount, buffer + size + ACount + size, AColors[size_t(ACount - 1) * size_t(AStep)]);
    // Skips the rows outside the cut kernel, so weights[0] belongs to k = -size and weights[size]
    // to the pixel itself.
    const auto* weights = FFilter->FWeights.data() + (MaxSize - size);
    for (Integer i = 0; i < ACount; ++i) {
        Integer b = 0, g = 0, r = 0;
        const TRGBQuad* p = buffer + i;
        for (Integer k = 0; k <= 2 * size; ++k) {
            const auto& row = weights[k];
            b += row[p[k].rgbBlue];
            g += row[p[k].rgbGreen];
            r += row[p[k].rgbRed];
        }
        TRGBQuad& q = AColors[size_t(i) * size_t(AStep)];
        q.rgbBlue = Byte(b / 10000);
        q.rgbGreen = Byte(g / 10000);
        q.rgbRed = Byte(r / 10000);
    }
}

void TNUXGaussianBlurFilter::ApplyTo(TRGBQuad* AColors, Integer AWidth, Integer AHeight)
{
    if (FSize == 0 || AWidth <= 0 || AHeight <= 0)
        return;
    // Uses several chunks only if both passes can give each at least 64 lines; with 4 CPUs the
    // shorter side must be 256 or more.
    const Integer n = std::min(AWidth, AHeight) < CPUCount() * 64 ? 1 : CPUCount();
    std::vector<TObject*> chunks;
    // Each chunk has its own line buffer, sized for the longer side so that both passes can share
    // it.
    for (Integer i = 0; i < n; ++i)
        chunks.push_back(New<TChunk>(this, std::max(AWidth, AHeight)));
    auto pass = [&](Integer lines, Integer scanCount, Integer lineWidth, Integer scanStep) {
        Integer first = 0;
        for (Integer i = 0; i < n; ++i) {
            auto* c = static_cast<TChunk*>(chunks[size_t(i)]);
            // The first chunks take one extra line each until the remainder is used up: 10 lines
            // over 4 chunks give 3, 3, 2 and 2.
            const Integer count = lines / n + (i < lines % n ? 1 : 0);
            c->Colors = AColors;
            c->Index1 = first;
            c->Index2 = first + count - 1;
            c->ScanCount = scanCount;
            c->LineWidth = lineWidth;
            c->ScanStep = scanStep;
            first += count;
        }
        TNUXImageProcessor::Execute(chunks.data(), n,
                                    [](TObject* c) { static_cast<TChunk*>(c)->ApplyTo(); });
    };
    try {
        // Rows first, then columns, where neighbours are AWidth pixels apart. The second pass
        // reads the results of the first across all rows, so it must wait for that pass to end.
        pass(AHeight, AWidth, AWidth, 1);
        pass(AWidth, AHeight, 1, AWidth);
    } catch (...) {
        for (TObject* c : chunks)
            Free(c);
        throw;
    }
    for (TObject* c : chunks)
        Free(c);
}

void TNUXGaussianBlurFilter::ApplyTo(TNUXAlphaLayer* ALayer)
{
    ApplyTo(ALayer->Colors(), ALayer->Width(), ALayer->Height());
}

void TNUXGaussianBlurFilter::ApplyTo(TBitmap* ABitmap)
{
    if (FSize == 0)
        return;
    TRGBColors colors;
    GetBitmapColors(ABitmap, colors);
    // Leaves the bitmap unchanged if its pixels were not delivered in full.
    if (colors.size() != size_t(ABitmap->Width()) * size_t(ABitmap->Height()))
        return;
    ApplyTo(colors.data(), ABitmap->Width(), ABitmap->Height());
    SetBitmapColors(ABitmap, colors);
}
